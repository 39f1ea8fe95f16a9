// A template built on another template: the variant edits the base's children by name, adds its own,
// and every copy's references point inside that copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/AssetPaths.h"
#include "platform/core/Prefab.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneFile.h"

namespace tb {
namespace {

// Holds two plain values and two references. Its defaults, 1 and "grey", differ from what the
// templates state, so a value that was lost and one that was kept can be told apart.
class Part : public Component {
public:
    float size = 1.0f;
    std::string colour = "grey";
    Ref<GameObject> target;
    Ref<Part> other;
    void describe(FieldVisitor& f) override {
        f.field("size", size);
        f.field("colour", colour);
        f.field("target", target);
        f.field("other", other);
    }
};

// Reference paths begin with the template's own root name, "Base". They must still find their
// targets when a variant gives that root another name.
constexpr const char* kBase = R"({"objects": [
  {"name": "Base", "tag": "Thing", "components": [{"type": "Part", "size": 2, "target": "Base/Turret/Muzzle",
                                                   "other": "Base/Hull#Part"}],
   "children": [
     {"name": "Hull", "position": [0, 1, 0], "components": [{"type": "Part", "colour": "green"}]},
     {"name": "Turret", "position": [0, 2, 0], "children": [
       {"name": "Muzzle", "position": [0, 0, 3]}]}]}]})";

// Changes one field of the root, moves and repaints children, scales the turret, adds a part.
constexpr const char* kVariant = R"({"objects": [
  {"template": "Prefabs/VariantTestBase", "name": "Variant",
   "components": [{"type": "Part", "size": 5}],
   "children": [
     {"name": "Hull", "components": [{"type": "Part", "colour": "red"}]},
     {"name": "Turret", "scale": [1, 1, 2], "children": [
       {"name": "Muzzle", "position": [0, 0.5, 3]}]},
     {"name": "Skirt", "components": [{"type": "Part", "target": "Variant/Turret"}]}]}]})";

// Writes the two templates into a temporary asset folder and points the asset root there, so the
// tests go through the real path from file to prefab. Root and cache are global, hence the care in
// setting up and putting back.
class TemplateVariantTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::add<Part>();
        savedRoot_ = assetRoot();
        root_ = std::filesystem::temp_directory_path() / ("template_variants_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Prefabs");
        write("VariantTestBase", kBase);
        write("VariantTestVariant", kVariant);
        setAssetRoot(root_);
        // Cleared after the root has changed, so a prefab cached earlier under the same path
        // cannot be served in place of the files just written.
        AssetCache::clear();
    }
    // Runs even when a test stopped at a failed assertion, so the next test finds the old root and
    // no prefab cached from the temporary folder.
    void TearDown() override {
        AssetCache::clear();
        setAssetRoot(savedRoot_);
        std::filesystem::remove_all(root_);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on file before
        // anyone loads it.
        std::ofstream(root_ / "Prefabs" / (name + ".json")) << text;
    }
    Asset<Prefab> load(const std::string& path) {
        std::string error;
        Asset<Prefab> p = Asset<Prefab>::load(path, error);
        // Reports the loader's message but does not end the test, so an empty asset can be
        // returned. Callers check it before using it.
        EXPECT_TRUE(p) << error;
        return p;
    }
    static GameObject& child(GameObject& o, const char* path) {
        Transform* t = o.transform().find(path);
        // A missing child ends the test with the path in the message, which lets callers use the
        // returned reference without a null check.
        if (!t) throw std::runtime_error(std::string("no child ") + path);
        return t->gameObject();
    }

    Runtime runtime;
    std::filesystem::path savedRoot_, root_;
};

TEST_F(TemplateVariantTest, AVariantEditsTheBaseByNameAndKeepsTheRest) {
    Asset<Prefab> variant = load("Prefabs/VariantTestVariant");
    ASSERT_TRUE(variant);
    GameObject& root = variant->root();
    EXPECT_EQ(root.name(), "Variant");
    EXPECT_EQ(root.tag(), "Thing") << "unstated keys come from the base";
    // Three and not five: entries whose names match children of the base changed those children,
    // and only Skirt was new.
    ASSERT_EQ(root.transform().childCount(), 3) << "Hull and Turret edited, Skirt added";
    auto* part = root.getComponent<Part>();
    ASSERT_TRUE(part);
    // The base says 2 and the variant 5. The first Part found on the root has the new value, so
    // the entry edited the existing component.
    EXPECT_FLOAT_EQ(part->size, 5.0f);

    GameObject& hull = child(root, "Hull");
    EXPECT_EQ(hull.getComponent<Part>()->colour, "red");
    EXPECT_FLOAT_EQ(hull.transform().localPosition().y, 1.0f) << "the position was not stated";
    EXPECT_EQ(child(root, "Turret").transform().localScale(), glm::vec3(1, 1, 2));
    EXPECT_EQ(child(root, "Turret/Muzzle").transform().localPosition(), glm::vec3(0, 0.5f, 3));
    // The variant's own paths start at its new root name and can reach an object that came from
    // the base.
    EXPECT_EQ(child(root, "Skirt").getComponent<Part>()->target.get(), &child(root, "Turret"));

    // The base's own references point at the variant's copies, and two instances stay apart.
    for (float x : {10.0f, 20.0f}) {
        GameObject* tank = runtime.instantiate(*variant, {x, 0, 0}, glm::quat(1, 0, 0, 0));
        auto* p = tank->getComponent<Part>();
        // The base wrote this path as "Base/Turret/Muzzle", yet it must lead to the muzzle of this
        // very instance.
        EXPECT_EQ(p->target.get(), &child(*tank, "Turret/Muzzle"));
        EXPECT_EQ(p->other.get(), child(*tank, "Hull").getComponent<Part>());
        EXPECT_EQ(p->other->colour, "red");
        EXPECT_EQ(child(*tank, "Skirt").getComponent<Part>()->target.get(), &child(*tank, "Turret"));
        // The muzzle is 3 ahead in the turret, stretched to 6 by its scale.
        EXPECT_NEAR(child(*tank, "Turret/Muzzle").transform().position().z, 6.0f, 1e-5f);
        // The offset along x appears only through the instance position, so 10 and 20 show that
        // the two copies are placed independently.
        EXPECT_NEAR(child(*tank, "Turret/Muzzle").transform().position().x, x, 1e-5f);
    }

    // The base itself is unchanged by its variant.
    Asset<Prefab> base = load("Prefabs/VariantTestBase");
    ASSERT_TRUE(base);
    // An edit that leaked into the base would show here as size 5, a red hull or a stretched
    // turret.
    EXPECT_FLOAT_EQ(base->root().getComponent<Part>()->size, 2.0f);
    EXPECT_EQ(child(base->root(), "Hull").getComponent<Part>()->colour, "green");
    EXPECT_EQ(child(base->root(), "Turret").transform().localScale(), glm::vec3(1));
}

TEST_F(TemplateVariantTest, EntriesAddObjectsOutsideTemplatesAndForNestedTemplates) {
    // Siblings of one name in a plain object are two objects; an entry naming a template adds an
    // instance even when a child of that name came with the outer template.
    nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Props", "children": [{"name": "Tree", "position": [1, 0, 0]}, {"name": "Tree", "position": [2, 0, 0]}]},
      {"template": "Prefabs/VariantTestBase", "name": "Tank", "children": [
         {"template": "Prefabs/VariantTestBase", "name": "Hull"},
         {"name": "Turret", "children": [{"name": "Muzzle", "components": [{"type": "Part", "size": 7}]}]}]}]})");
    SceneFile::Loaded loaded;
    std::string error;
    ASSERT_TRUE(SceneFile::build(doc, "scene.json", loaded, error)) << error;
    ASSERT_EQ(loaded.roots.size(), 2u);
    GameObject& props = *loaded.roots[0];
    ASSERT_EQ(props.transform().childCount(), 2);
    EXPECT_FLOAT_EQ(props.transform().child(1)->localPosition().x, 2.0f);
    GameObject& tank = *loaded.roots[1];
    // Hull and Turret from the base plus the nested template, which is also named Hull but does
    // not replace or edit the first.
    ASSERT_EQ(tank.transform().childCount(), 3);
    EXPECT_EQ(tank.transform().child(2)->gameObject().tag(), "Thing") << "the nested template was added";
    // The two objects named Hull are told apart by colour: the base's is green, while the nested
    // template's root states none and would be "grey".
    EXPECT_EQ(child(tank, "Hull").getComponent<Part>()->colour, "green") << "the base's hull was left alone";
    // The base's muzzle has no Part, so here the component entry has to create one, where on an
    // existing Part it would edit it.
    auto* muzzle = child(tank, "Turret/Muzzle").getComponent<Part>();
    ASSERT_TRUE(muzzle) << "a component added to an edited child";
    EXPECT_FLOAT_EQ(muzzle->size, 7.0f);
}

// The path in each message uses the instance's name, "T", and the edited child's place below it,
// not the base's root name. An author is thus pointed to the entry in the file that made the edit.
TEST_F(TemplateVariantTest, ABadEditNamesTheFileAndTheEditedChild) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"objects": [{"template": "Prefabs/VariantTestBase", "name": "T", "children": [
            {"name": "Turret", "children": [{"name": "Muzzle", "components": [{"type": "Part", "size": "big"}]}]}]}]})",
         "bad.json: T/Turret/Muzzle: Part.size: expected a number"},
        {R"({"objects": [{"template": "Prefabs/VariantTestBase", "name": "T", "children": [
            {"name": "Hull", "colour": "blue"}]}]})",
         "bad.json: T/Hull: unknown key \"colour\""},
        {R"({"objects": [{"template": "Prefabs/VariantTestBase", "name": "T", "children": [
            {"name": "Hull", "components": [{"type": "Part", "target": "T/Nowhere"}]}]}]})",
         "bad.json: T/Hull: Part.target: no object at \"T/Nowhere\""},
    };
    for (const Case& c : cases) {
        SceneFile::Loaded loaded;
        std::string error;
        EXPECT_FALSE(SceneFile::build(nlohmann::json::parse(c.json), "bad.json", loaded, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A template that builds on itself through a variant is refused, not followed for ever.
    write("VariantTestLoop", R"({"objects": [{"template": "Prefabs/VariantTestLoop"}]})");
    std::string error;
    // The file just written names itself as its template, the shortest possible loop. The load
    // must come back with an empty asset and an error that names the template.
    EXPECT_FALSE(Asset<Prefab>::load("Prefabs/VariantTestLoop", error));
    EXPECT_NE(error.find("VariantTestLoop"), std::string::npos) << error;
}

} // namespace
} // namespace tb
