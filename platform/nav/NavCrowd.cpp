/*
 * Owns the Detour crowd and steps it for the attached agents: they set their speed limits, Detour
 * moves them together, then they read the results. Agents without a slot stay attached and are
 * skipped by their own checks.
 */
#include "platform/nav/NavCrowd.h"

#include <algorithm>
#include <cmath>

#include <DetourCrowd.h>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"

namespace tb {

NavCrowd::NavCrowd(std::shared_ptr<const NavMesh> mesh, const NavCrowdSettings& settings)
        : mesh_(std::move(mesh)), settings_(settings) {
    settings_.maxAgents = std::max(1, settings_.maxAgents);
    settings_.maxAgentRadius = std::max(0.1f, settings_.maxAgentRadius);
    crowd_ = dtAllocCrowd();
    // On failure crowd_ stays null, which update and NavAgent::addToCrowd test, so nothing moves.
    if (!crowd_ || !mesh_ || !crowd_->init(settings_.maxAgents, settings_.maxAgentRadius, mesh_->detourMesh())) {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return;
    }
    // Four avoidance qualities (NavAvoidance Low .. High), as in Recast's demo.
    dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(0);
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        p.velBias = 0.5f;
        p.adaptiveDivs = levels[i][0];
        p.adaptiveRings = levels[i][1];
        p.adaptiveDepth = levels[i][2];
        crowd_->setObstacleAvoidanceParams(i, &p);
    }
}

NavCrowd::~NavCrowd() {
    // Must come before dtFreeCrowd, because the agents read their last position from it.
    for (NavAgent* a : agents_) a->crowdDestroyed();
    agents_.clear();
    dtFreeCrowd(crowd_);
}

void NavCrowd::attach(NavAgent* agent) { agents_.push_back(agent); }

void NavCrowd::detach(NavAgent* agent) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
}

int NavCrowd::activeAgentCount() const {
    int n = 0;
    for (const NavAgent* a : agents_) n += a->crowdIndex() >= 0 ? 1 : 0;
    return n;
}

void NavCrowd::update(float dt) {
    // !(dt > 0) also turns away NaN; infinity needs its own test.
    if (!crowd_ || !(dt > 0.0f) || !std::isfinite(dt)) return;
    for (NavAgent* a : agents_) a->beforeCrowdUpdate();
    crowd_->update(dt, nullptr);
    for (NavAgent* a : agents_) a->afterCrowdUpdate(dt);
}

} // namespace tb
