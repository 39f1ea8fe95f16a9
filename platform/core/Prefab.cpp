/*
 * Builds templates from files and stamps out copies of them. Loading hands the built objects to
 * adopt, which marks them as prototypes and gives each its position in the list. cloneTree then
 * makes one copy per prototype in the same order, so that position also finds the matching copy,
 * first for parent links and then, in a second pass, for references between components. Both
 * lookups rely on the list holding the root first and parents before their children.
 */
#include "platform/core/Prefab.h"

#include "platform/core/SceneFile.h"

namespace tb {
// Points references that target the template's own prototypes at the matching copies.
class TemplateRemapVisitor final : public FieldVisitor {
public:
    TemplateRemapVisitor(const Prefab& prefab, const std::vector<std::unique_ptr<GameObject>>& copies)
            : prefab_(prefab), copies_(copies) {}

    void visit(const char*, bool&) override {}
    void visit(const char*, int&) override {}
    void visit(const char*, float&) override {}
    void visit(const char*, std::string&) override {}
    void visit(const char*, glm::vec2&) override {}
    void visit(const char*, glm::vec3&) override {}
    void visit(const char*, glm::vec4&) override {}
    void visit(const char*, glm::quat&) override {}
    void visit(const char*, AssetField&) override {}
    void visit(const char*, RefField& ref) override;
    // Lists and structs can hold references further down, so the same visitor goes into them.
    void visit(const char*, ListField& list) override {
        for (size_t i = 0; i < list.size(); ++i) list.visitElement(i, *this);
    }
    void visit(const char*, StructField& s) override { s.describe(*this); }

private:
    const Prefab& prefab_;
    const std::vector<std::unique_ptr<GameObject>>& copies_;
};

// References to objects outside this template stay as they are. A target with index 3 here is
// replaced by copies_[3].
void TemplateRemapVisitor::visit(const char*, RefField& ref) {
    GameObject* target = ref.targetObject();
    if (!target || target->templateOf_ != &prefab_) return;
    GameObject* copy = copies_[static_cast<size_t>(target->indexInTemplate_)].get();
    if (Component* c = ref.targetComponent()) {
        // Components carry no index, so the match goes by slot: clones are added in the
        // prototype's order, and slot 2 there is slot 2 in the copy.
        auto& protos = target->components();
        for (size_t i = 0; i < protos.size(); ++i)
            if (protos[i].get() == c) {
                ref.assignComponent(copy->components()[i].get());
                return;
            }
        // The target is no longer among its owner's components, so there is no counterpart to
        // point at.
        ref.clear();
    } else {
        ref.assignObject(copy);
    }
}

std::shared_ptr<Prefab> Prefab::loadAsset(const std::string& path, std::string& error) {
    SceneFile::Loaded loaded;
    if (!SceneFile::load(path, loaded, error)) return nullptr;
    if (loaded.roots.size() != 1) {
        error = path + ".json: a template holds exactly one root object";
        return nullptr;
    }
    auto prefab = std::make_shared<Prefab>();
    prefab->adopt(std::move(loaded.objects), path);
    return prefab;
}

void Prefab::adopt(std::vector<std::unique_ptr<GameObject>> objects, std::string path) {
    objects_ = std::move(objects);
    path_ = std::move(path);
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The runtime refuses to wake or destroy objects with this flag; adoptObjects clears it on
        // objects that go live.
        objects_[i]->prototype_ = true;
        objects_[i]->templateOf_ = this;
        objects_[i]->indexInTemplate_ = static_cast<int>(i);
    }
}

Prefab::Tree Prefab::cloneTree() const {
    Tree tree;
    tree.objects.reserve(objects_.size());
    for (auto& proto : objects_) {
        auto copy = std::make_unique<GameObject>(proto->name_);
        copy->tag_ = proto->tag_;
        copy->layer_ = proto->layer_;
        copy->activeSelf_ = proto->activeSelf_;
        Transform& t = copy->transform_;
        t.setLocalPosition(proto->transform_.localPosition());
        t.setLocalRotation(proto->transform_.localRotation());
        t.setLocalScale(proto->transform_.localScale());
        if (Transform* p = proto->transform_.parent()) {
            // The parent's copy already exists because parents come first: a child at 3 with its
            // parent at 1 finds tree.objects[1].
            GameObject* parentCopy = tree.objects[static_cast<size_t>(p->gameObject().indexInTemplate_)].get();
            t.parent_ = &parentCopy->transform_;
            parentCopy->transform_.children_.push_back(&t);
            t.changed();
        }
        copy->components_.reserve(proto->components_.size());
        for (auto& c : proto->components_) {
            auto cc = c->type_->clone(*c);
            cc->owner_ = copy.get();
            cc->type_ = c->type_;
            copy->components_.push_back(std::move(cc));
        }
        tree.objects.push_back(std::move(copy));
    }
    // This waits until the whole tree is copied, since a reference may point to an object later in
    // the list.
    TemplateRemapVisitor remap(*this, tree.objects);
    for (auto& o : tree.objects)
        for (auto& c : o->components_) c->describe(remap);
    tree.root = tree.objects.front().get();
    return tree;
}

} // namespace tb
