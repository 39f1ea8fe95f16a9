#include "platform/core/PoseInterpolation.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

namespace tb {
namespace {

PoseInterpolation* g_current = nullptr;

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const Pose&) const = default;
};

Pose poseOf(const GameObject& o) { return {o.transform().position(), o.transform().rotation()}; }

} // namespace

glm::mat4 DrawnOffset::matrix(const glm::mat4& world) const {
    if (identity()) return world;
    glm::mat4 shift = glm::mat4_cast(turn);
    shift[3] = glm::vec4(to - turn * from, 1.0f);
    return shift * world;
}

struct PoseInterpolation::Impl {
    struct Record {
        Ref<GameObject> object;
        Pose atStepStart, previous, latest;
        long startStep = -1;  // the step whose start was seen
        long latestStep = -1; // the step after which `latest` was taken
    };

    Runtime* runtime = nullptr;
    long steps = 0;
    std::vector<Record> records;
    std::unordered_map<const GameObject*, size_t> index;

    void reindex() {
        index.clear();
        for (size_t i = 0; i < records.size(); ++i) index[records[i].object.get()] = i;
    }

    // Drops the records of destroyed objects (their Ref reads as none).
    void prune() {
        const size_t before = records.size();
        std::erase_if(records, [](const Record& r) { return !r.object; });
        if (records.size() != before) reindex();
    }

    const Record* find(const GameObject& o) const {
        auto it = index.find(&o);
        if (it == index.end() || records[it->second].object.get() != &o) return nullptr;
        return &records[it->second];
    }

    // How far the clock has run from the last step towards the next one, 0..1.
    double fraction() const {
        const GameTime& t = runtime->time();
        double f = (t.time - t.fixedTime) / double(GameTime::kFixedDeltaTime);
        return std::clamp(f, 0.0, 1.0);
    }

    bool offsetOf(const GameObject& o, DrawnOffset& out) const {
        const Record* found = find(o);
        if (!found) return false;
        const Record& r = *found;
        // Seen at both ends of the last step, and not moved since.
        if (r.latestStep != steps || r.startStep != steps) return false;
        const Pose now = poseOf(o);
        if (now.position != r.latest.position) return false;
        const float a = float(fraction());
        out.from = now.position;
        out.to = glm::mix(r.previous.position, r.latest.position, a);
        // Turned by code since the step (an enemy's hull facing its path): drawn with that turn,
        // still carried smoothly along its path.
        if (now.rotation != r.latest.rotation) return true;
        glm::quat drawn = glm::slerp(r.previous.rotation, r.latest.rotation, a);
        out.turn = glm::normalize(drawn * glm::inverse(now.rotation));
        return true;
    }
};

PoseInterpolation::PoseInterpolation(Runtime& runtime) : impl_(std::make_unique<Impl>()) {
    impl_->runtime = &runtime;
    g_current = this;
}

PoseInterpolation::~PoseInterpolation() {
    if (g_current == this) g_current = nullptr;
}

PoseInterpolation* PoseInterpolation::current() { return g_current; }

void PoseInterpolation::track(GameObject& object) {
    if (!g_current) return;
    Impl& m = *g_current->impl_;
    m.prune(); // an object destroyed since may have left its address to this one
    if (m.find(object)) return;
    Impl::Record r;
    r.object = Ref<GameObject>(&object);
    m.index[&object] = m.records.size();
    m.records.push_back(std::move(r));
}

void PoseInterpolation::untrack(GameObject& object) {
    if (!g_current) return;
    Impl& m = *g_current->impl_;
    if (!m.find(object)) return;
    std::erase_if(m.records, [&](const Impl::Record& r) { return r.object.get() == &object; });
    m.reindex();
}

bool PoseInterpolation::tracked(const GameObject& object) { return g_current && g_current->impl_->find(object); }

bool PoseInterpolation::ridesTracked(const Transform& t) {
    if (!g_current || g_current->impl_->records.empty()) return false;
    for (const Transform* at = &t; at; at = at->parent())
        if (g_current->impl_->find(at->gameObject())) return true;
    return false;
}

void PoseInterpolation::beforePhysicsStep() {
    Impl& m = *impl_;
    m.prune();
    ++m.steps;
    // Drawn poses only feed the picture: while nothing draws or writes the look, nothing is kept
    // and every object reads as drawn where it stands (its records are a step behind).
    if (!m.runtime->lookSeen()) return;
    for (Impl::Record& r : m.records) {
        if (!r.object->activeInHierarchy()) continue;
        r.atStepStart = poseOf(*r.object);
        r.startStep = m.steps;
    }
}

void PoseInterpolation::afterPhysicsStep() {
    Impl& m = *impl_;
    if (!m.runtime->lookSeen()) return;
    for (Impl::Record& r : m.records) {
        if (!r.object || !r.object->activeInHierarchy()) continue;
        // Where it stood when the step began (a move between steps included) to where it is now.
        r.previous = r.startStep == m.steps ? r.atStepStart : poseOf(*r.object);
        r.latest = poseOf(*r.object);
        r.startStep = m.steps;
        r.latestStep = m.steps;
    }
}

DrawnOffset PoseInterpolation::offsetFor(const Transform& t) {
    DrawnOffset offset;
    if (!g_current || g_current->impl_->records.empty()) return offset;
    for (const Transform* at = &t; at; at = at->parent())
        if (g_current->impl_->offsetOf(at->gameObject(), offset)) return offset;
    return DrawnOffset{};
}

glm::mat4 PoseInterpolation::drawnMatrix(const Transform& t) { return offsetFor(t).matrix(t.localToWorldMatrix()); }
glm::vec3 PoseInterpolation::drawnPosition(const Transform& t) { return offsetFor(t).point(t.position()); }
glm::quat PoseInterpolation::drawnRotation(const Transform& t) { return offsetFor(t).rotation(t.rotation()); }

} // namespace tb
