/*
 * Ties one agent to a slot in a Detour crowd and keeps what must outlive that slot: position,
 * destination, heading and parameters. While index_ is 0 or more, the slot holds the true
 * position; position_ takes over when the agent leaves. Around each crowd step, beforeCrowdUpdate
 * sets the top speed from the path that is left, and afterCrowdUpdate settles pending requests and
 * turns the heading. The straight path is traced only when something asks for it, and steps that
 * change it set pathDirty_.
 */
#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include "platform/core/Log.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace tb {

namespace {
constexpr float kArriveEpsilon = 0.01f;   // within this of the stopping point counts as arrived
constexpr float kSameDestination = 1e-4f; // a destination this close to the current one is no change
constexpr float kRadToDeg = 57.29577951308232f;

// fmod keeps the sign of its input, so -90 stays -90 and then becomes 270. The last test is for
// tiny negatives: -1e-6 + 360 rounds to 360.0f, which must read as 0 to stay below 360.
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;
}

glm::vec3 v3(const float* p) { return glm::vec3(p[0], p[1], p[2]); }
} // namespace

// Attaches before placing, so the crowd knows the agent even when no mesh is near and can tell it
// when the crowd goes away. If nothing is found, the given position is kept as it is.
NavAgent::NavAgent(NavCrowd& crowd, const glm::vec3& position, const NavAgentParams& params)
        : crowd_(&crowd), params_(params), position_(position) {
    crowd_->attach(this);
    glm::vec3 q;
    if (crowd_->mesh().nearestPolygon(position, crowd_->settings().placementExtents, &q)) position_ = q;
    addToCrowd();
}

NavAgent::~NavAgent() {
    if (!crowd_) return;
    removeFromCrowd();
    crowd_->detach(this);
}

// Runs from the crowd's destructor before the dtCrowd is freed, so the last position can still be
// read from the slot. With crowd_ null and index_ at -1, the other methods take their out-of-crowd
// branches.
void NavAgent::crowdDestroyed() {
    // The dtCrowd goes with the crowd; just forget the slot.
    if (index_ >= 0 && crowd_->detourCrowd()) position_ = v3(crowd_->detourCrowd()->getAgent(index_)->npos);
    index_ = -1;
    crowd_ = nullptr;
    pending_ = false;
    pathDirty_ = true;
}

// ---------------------------------------------------------------------------------------------------
// Crowd membership

void NavAgent::addToCrowd() {
    // Does nothing for a disabled or already placed agent, so callers need not check first.
    if (!crowd_ || !enabled_ || index_ >= 0 || !crowd_->detourCrowd()) return;
    glm::vec3 q;
    if (!crowd_->mesh().nearestPolygon(position_, crowd_->settings().placementExtents, &q)) return;
    position_ = q;
    const dtCrowdAgentParams ap = crowdParams(params_.speed);
    index_ = crowd_->detourCrowd()->addAgent(&q.x, &ap);
    if (index_ < 0) {
        Log::error("navigation: the crowd is full; an agent stays off the mesh");
        return;
    }
    pathDirty_ = true;
    // A destination that was set while out of the crowd, or kept through a disable or a warp, gets
    // its path request here.
    if (hasDestination_) requestPath();
}

// Copies the position out before the slot is freed, since position() reads position_ from then on.
// The destination stays, which lets addToCrowd ask for its path again.
void NavAgent::removeFromCrowd() {
    if (index_ < 0 || !crowd_ || !crowd_->detourCrowd()) return;
    position_ = v3(crowd_->detourCrowd()->getAgent(index_)->npos);
    crowd_->detourCrowd()->removeAgent(index_);
    index_ = -1;
    pending_ = false;
    pathDirty_ = true;
}

void NavAgent::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) addToCrowd();
    else removeFromCrowd();
}

bool NavAgent::isOnNavMesh() const {
    // A slot alone is not enough: Detour marks an agent invalid when it has no polygon to stand
    // on.
    if (index_ < 0) return false;
    const dtCrowdAgent* ag = crowd_->detourCrowd()->getAgent(index_);
    return ag->active && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

// ---------------------------------------------------------------------------------------------------
// Parameters

void NavAgent::applyParams() { applyMaxSpeed(params_.speed); }

// Builds Detour's whole parameter block from params_ and the crowd settings. The top speed is
// passed in because braking lowers it for one step without touching params_.speed. Negative values
// are raised to 0 or to a small floor. With the defaults, radius 1.2 gives a query range of 1.2 *
// 6 = 7.2 and a path optimization range of 1.2 * 30 = 36.
dtCrowdAgentParams NavAgent::crowdParams(float maxSpeed) const {
    dtCrowdAgentParams ap;
    std::memset(&ap, 0, sizeof(ap));
    ap.radius = std::max(0.0f, params_.radius);
    ap.height = std::max(0.01f, params_.height);
    ap.maxAcceleration = std::max(0.0f, params_.acceleration);
    ap.maxSpeed = std::max(0.0f, maxSpeed);
    const NavCrowdSettings& crowd = crowd_->settings();
    ap.collisionQueryRange = std::max(0.1f, ap.radius * crowd.collisionQueryRadii);
    ap.pathOptimizationRange = std::max(0.1f, ap.radius * crowd.pathOptimizationRadii);
    ap.separationWeight = 0.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (params_.avoidance != NavAvoidance::None) {
        ap.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Low (1) picks avoidance set 0 and High (4) picks set 3, the four that NavCrowd's
        // constructor fills in.
        ap.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(params_.avoidance) - 1);
    }
    ap.queryFilterType = 0;
    ap.userData = const_cast<NavAgent*>(this);
    return ap;
}

// updateAgentParameters replaces the whole block, so it is rebuilt even when only the speed
// differs. Out of the crowd there is nothing to update, and addToCrowd builds the block from
// params_ later.
void NavAgent::applyMaxSpeed(float maxSpeed) {
    if (index_ < 0) return;
    const dtCrowdAgentParams ap = crowdParams(maxSpeed);
    crowd_->detourCrowd()->updateAgentParameters(index_, &ap);
}

// Pushes the full speed into the slot even when the agent is stopped or braking; the next
// beforeCrowdUpdate lowers it again before the crowd moves.
void NavAgent::setParams(const NavAgentParams& params) {
    params_ = params;
    applyParams();
}
void NavAgent::setSpeed(float v) {
    params_.speed = v;
    applyParams();
}
void NavAgent::setAcceleration(float v) {
    params_.acceleration = v;
    applyParams();
}
void NavAgent::setRadius(float r) {
    params_.radius = r;
    applyParams();
}
void NavAgent::setHeight(float h) {
    params_.height = h;
    applyParams();
}
void NavAgent::setAvoidance(NavAvoidance a) {
    params_.avoidance = a;
    applyParams();
}

void NavAgent::setHeading(float degrees) { heading_ = wrap360(degrees); }

// x comes first in atan2 so that the angle is measured from +Z: (1, 0, 0) gives 90, and (-1, 0, 0)
// gives -90, which wraps to 270.
float NavAgent::headingOf(const glm::vec3& d) {
    if (d.x * d.x + d.z * d.z < 1e-12f) return 0.0f;
    return wrap360(std::atan2(d.x, d.z) * kRadToDeg);
}

float NavAgent::turnHeading(float currentDeg, const glm::vec3& desired, float angularSpeedDeg, float dt) {
    const float current = wrap360(currentDeg);
    // The tests are written as !(x > 0) so that a NaN also leaves the heading as it was.
    if (desired.x * desired.x + desired.z * desired.z < 1e-12f || !(dt > 0.0f) || !(angularSpeedDeg > 0.0f))
        return current;
    const float target = headingOf(desired);
    // Adding 540 keeps fmod's argument positive, since target - current lies between -360 and 360.
    // From 350 to 10 it is -340 + 540 = 200, less 180 is 20, so the turn goes up through 0 and not
    // back by 340.
    float delta = std::fmod(target - current + 540.0f, 360.0f) - 180.0f; // (-180, 180]
    // Directly opposite headings come out as -180 and become +180, so a half turn goes the
    // positive way.
    if (delta <= -180.0f) delta += 360.0f;
    const float step = angularSpeedDeg * dt;
    // Landing on the target itself prevents swinging around it. At 120 degrees per second and dt
    // 0.05 the step is 6, so a gap of 4 closes and a gap of 20 leaves 14.
    if (std::fabs(delta) <= step) return target;
    return wrap360(current + (delta > 0.0f ? step : -step));
}

// ---------------------------------------------------------------------------------------------------
// Position

glm::vec3 NavAgent::position() const {
    if (index_ >= 0) return v3(crowd_->detourCrowd()->getAgent(index_)->npos);
    return position_;
}

glm::vec3 NavAgent::velocity() const {
    if (index_ >= 0) return v3(crowd_->detourCrowd()->getAgent(index_)->vel);
    return glm::vec3(0.0f);
}

glm::vec3 NavAgent::desiredVelocity() const {
    if (index_ >= 0) return v3(crowd_->detourCrowd()->getAgent(index_)->dvel);
    return glm::vec3(0.0f);
}

// Searches the mesh before touching anything, so a failed warp has no effect. Leaving and
// rejoining gives a fresh slot, which is what drops the velocity and the old corridor. For a
// disabled agent addToCrowd does nothing, and only position_ moves.
bool NavAgent::warp(const glm::vec3& p) {
    if (!crowd_) return false;
    glm::vec3 q;
    if (!crowd_->mesh().nearestPolygon(p, crowd_->settings().placementExtents, &q)) return false;
    removeFromCrowd();
    position_ = q;
    addToCrowd();
    pathDirty_ = true;
    return true;
}

// Edits the slot in place instead of warping, so the corridor and its path survive a push from
// physics. The result may fall short of p at a wall, and the caller should put its body there.
glm::vec3 NavAgent::setPositionFromBody(const glm::vec3& p) {
    if (!crowd_) return position_;
    const NavMesh& mesh = crowd_->mesh();
    if (index_ < 0) {
        if (!enabled_) {
            // Out of the crowd: still only along the surface.
            if (mesh.isOnMesh(position_, 1.0f)) position_ = mesh.moveAlongSurface(position_, p);
            return position_;
        }
        warp(p); // enabled but never placed: try to place it now
        return position();
    }
    dtCrowd* crowd = crowd_->detourCrowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(index_);
    // A squared distance of 1e-8 is 0.0001 units; a body at rest therefore does not dirty the
    // path.
    if (dtSqr(p.x - ag->npos[0]) + dtSqr(p.z - ag->npos[2]) < 1e-8f) return v3(ag->npos); // not moved
    // Without a polygon there is nothing to slide from, so p is taken as it is and addToCrowd
    // looks for the mesh around it.
    const dtPolyRef start = ag->corridor.getFirstPoly();
    if (!start) {
        removeFromCrowd();
        position_ = p;
        addToCrowd();
        return position();
    }
    const dtNavMeshQuery* query = mesh.query();
    const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
    const glm::vec3 from = v3(ag->npos);
    const glm::vec3 to(p.x, from.y, p.z);
    constexpr int kMaxVisited = 256;
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    glm::vec3 reached = from;
    if (dtStatusFailed(
            query->moveAlongSurface(start, &from.x, &to.x, filter, &reached.x, visited, &nvisited, kMaxVisited)) ||
        nvisited == 0)
        return from;
    // visited is in walking order, so its last polygon is the one under the reached point. The
    // slide itself does not follow the surface's height, so y is looked up on that polygon.
    const dtPolyRef last = visited[nvisited - 1];
    reached.y = mesh.surfaceHeight(last, reached);

    // Keep the corridor in step with the move; a move too long for the corridor's own (small) search
    // restarts the corridor at the reached polygon and asks for the path again.
    auto* mutableQuery = const_cast<dtNavMeshQuery*>(query);
    ag->corridor.movePosition(&reached.x, mutableQuery, filter);
    // A gap over 0.001 units (1e-6 squared) between the corridor and the reached point shows that
    // movePosition stopped early.
    if (dtVdist2DSqr(ag->corridor.getPos(), &reached.x) > 1e-6f) {
        ag->corridor.reset(last, &reached.x);
        // After reset the corridor is one polygon with its target at the agent itself, so a
        // position target must be requested again from targetRef and targetPos, which the reset
        // leaves alone. Agents without a target or steered by velocity have none to restore.
        if (ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
            ag->targetRef)
            crowd->requestMoveTarget(index_, ag->targetRef, ag->targetPos);
    }
    dtVcopy(ag->npos, ag->corridor.getPos());
    // The local boundary stays: the crowd refreshes it itself once the agent has moved a quarter of
    // its query range from where it was gathered, or when a polygon in it is no longer valid.
    pathDirty_ = true;
    return v3(ag->npos);
}

// ---------------------------------------------------------------------------------------------------
// Destination and path

bool NavAgent::setDestination(const glm::vec3& p) {
    if (!crowd_) return false;
    glm::vec3 q;
    if (!crowd_->mesh().nearestPolygon(p, crowd_->settings().destinationExtents, &q)) return false;
    // Compared after snapping, so different inputs that land on the same mesh point count as one.
    // A caller can thus set its goal every frame without restarting the search.
    if (hasDestination_ && glm::distance(q, destination_) <= kSameDestination) {
        // The same destination: keep the current request or path, unless the last search failed.
        bool failed = false;
        // Out of the crowd there is no search that could have failed, so the stored destination
        // simply stands until the agent joins.
        if (index_ >= 0) {
            const int st = crowd_->detourCrowd()->getAgent(index_)->targetState;
            failed = st == DT_CROWDAGENT_TARGET_FAILED || st == DT_CROWDAGENT_TARGET_NONE;
        }
        if (!failed) return true;
    }
    destination_ = q;
    hasDestination_ = true;
    requestPath();
    return true;
}

// Finds the polygon again from the stored point, which already lies on the mesh, so new
// destinations, rejoining and retries can all come through here. requestMoveTarget only queues the
// search; pending_ stays true until afterCrowdUpdate sees the outcome.
void NavAgent::requestPath() {
    pathDirty_ = true;
    if (index_ < 0 || !hasDestination_) return; // asked for again when the agent joins the crowd
    const dtPolyRef ref = crowd_->mesh().nearestPolygon(destination_, crowd_->settings().placementExtents);
    if (!ref || !crowd_->detourCrowd()->requestMoveTarget(index_, ref, &destination_.x)) {
        pending_ = false;
        return;
    }
    pending_ = true;
}

void NavAgent::resetPath() {
    hasDestination_ = false;
    pending_ = false;
    pathDirty_ = true;
    if (index_ >= 0) crowd_->detourCrowd()->resetMoveTarget(index_);
}

bool NavAgent::pathPending() const { return pending_ && index_ >= 0; }

// False while a request is pending, even if the corridor still holds an older path, so that no
// distance is measured towards the former destination.
bool NavAgent::crowdHasPath() const {
    if (index_ < 0 || !hasDestination_ || pending_) return false;
    const int st = crowd_->detourCrowd()->getAgent(index_)->targetState;
    return st != DT_CROWDAGENT_TARGET_NONE && st != DT_CROWDAGENT_TARGET_FAILED && st != DT_CROWDAGENT_TARGET_VELOCITY;
}

bool NavAgent::hasPath() const { return crowdHasPath(); }

// Either sign is enough: Detour's own flag, or a corridor that ends on a polygon other than the
// target's.
bool NavAgent::pathPartial() const {
    if (!crowdHasPath()) return false;
    const dtCrowdAgent* ag = crowd_->detourCrowd()->getAgent(index_);
    return ag->partial || ag->corridor.getLastPoly() != ag->targetRef;
}

// Fills a cache that remainingDistance, steeringTarget and pathCorners share until pathDirty_ is
// set again. The no-path answer, empty corners and infinity, is stored first, so the early returns
// need nothing more.
void NavAgent::refreshPath() const {
    if (!pathDirty_) return;
    pathDirty_ = false;
    corners_.clear();
    remaining_ = kInfinity;
    if (!crowdHasPath()) return;
    const dtCrowdAgent* ag = crowd_->detourCrowd()->getAgent(index_);
    const dtPathCorridor& c = ag->corridor;
    const int n = c.getPathCount();
    if (n <= 0) return;
    // Room for both ends and one corner for each polygon: 3 polygons give 5 points.
    corners_.resize(static_cast<std::size_t>(n) + 2);
    int nc = 0;
    if (dtStatusFailed(crowd_->mesh().query()->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), n,
                                                                &corners_[0].x, nullptr, nullptr, &nc,
                                                                static_cast<int>(corners_.size()), 0)) ||
        nc == 0) {
        corners_.clear();
        return;
    }
    corners_.resize(nc);
    float sum = 0.0f;
    // Corners (0, 0, 0), (3, 0, 0) and (3, 0, 4) give 3 + 4 = 7; a single corner leaves 0.
    for (int i = 1; i < nc; ++i) sum += glm::distance(corners_[i - 1], corners_[i]);
    remaining_ = sum;
}

float NavAgent::remainingDistance() const {
    refreshPath();
    return remaining_;
}

glm::vec3 NavAgent::steeringTarget() const {
    refreshPath();
    // The first corner is the agent's own position, so the next one to steer for is the second.
    if (corners_.size() >= 2) return corners_[1];
    if (!corners_.empty()) return corners_[0];
    return position();
}

const std::vector<glm::vec3>& NavAgent::pathCorners() const {
    refreshPath();
    return corners_;
}

// ---------------------------------------------------------------------------------------------------
// Per update

void NavAgent::beforeCrowdUpdate() {
    if (index_ < 0) return;
    // Stopping and braking both work by lowering the top speed for this step; Detour's
    // acceleration limit then spreads the slowdown over time.
    float maxSpeed = params_.speed;
    if (stopped_) {
        maxSpeed = 0.0f;
    } else if (crowdHasPath() && !farFromBraking()) {
        // The distance left before the stopping point. It is infinite when the trace failed, which
        // leaves the speed at its full value.
        const float slack = remainingDistance() - std::max(0.0f, params_.stoppingDistance);
        if (slack <= kArriveEpsilon) maxSpeed = 0.0f; // arrived: hold here, keeping the path
        else if (params_.autoBraking)
            maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * std::max(0.0f, params_.acceleration) * slack));
    }
    applyMaxSpeed(maxSpeed);
}

// A path is never shorter, across the ground, than the straight line between its ends (the corridor's
// position and target, each on its own end polygon, where the straight path starts and ends). When
// that line alone is well beyond the distance the agent needs to brake, the full speed stands and
// the straight path need not be traced.
bool NavAgent::farFromBraking() const {
    constexpr float kMargin = 0.5f; // for ends nudged onto their polygons' edges and float rounding
    // Without acceleration the braking distance below would divide by zero, so the path is traced
    // instead.
    if (!(params_.acceleration > 0.0f)) return false;
    const dtPathCorridor& c = crowd_->detourCrowd()->getAgent(index_)->corridor;
    const float* from = c.getPos();
    const float* to = c.getTarget();
    const float across = std::sqrt(dtSqr(to[0] - from[0]) + dtSqr(to[2] - from[2]));
    float needed = std::max(0.0f, params_.stoppingDistance) + kArriveEpsilon;
    // With the defaults this adds 3.5 * 3.5 / 16, about 0.77, so the trace is skipped while the
    // ends are more than about 1.78 apart, both margins included.
    if (params_.autoBraking) needed += params_.speed * params_.speed / (2.0f * params_.acceleration);
    return across - kMargin > needed + kMargin;
}

void NavAgent::afterCrowdUpdate(float dt) {
    if (index_ < 0) return;
    // The crowd has just moved the agent and may have changed its corridor, so earlier corners are
    // stale.
    pathDirty_ = true;
    dtCrowd* crowd = crowd_->detourCrowd();
    const dtCrowdAgent* ag = crowd->getAgent(index_);
    const int st = ag->targetState;
    // The other target states mean the search is still under way, so pending_ stays set.
    if (pending_ &&
        (st == DT_CROWDAGENT_TARGET_VALID || st == DT_CROWDAGENT_TARGET_FAILED || st == DT_CROWDAGENT_TARGET_NONE))
        pending_ = false;
    if (st == DT_CROWDAGENT_TARGET_FAILED && hasDestination_) {
        // Detour gives up on a request whose corridor changed while it was searched; ask again
        // (at most once a second), leaving pathPending() alone.
        failedTime_ += dt;
        if (failedTime_ >= 1.0f) {
            failedTime_ = 0.0f;
            const bool wasPending = pending_;
            requestPath();
            pending_ = wasPending;
        }
    } else {
        failedTime_ = 0.0f;
    }
    if (params_.updateRotation) {
        const glm::vec3 v = v3(ag->vel);
        // Below about 0.001 units per second the direction is mostly noise, so the heading is
        // kept.
        if (v.x * v.x + v.z * v.z > 1e-6f) heading_ = turnHeading(heading_, v, params_.angularSpeed, dt);
    }
}

} // namespace tb
