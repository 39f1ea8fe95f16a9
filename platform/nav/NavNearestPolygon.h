#pragma once
// The polygon nearest to a point within a search box, as Detour's findNearestPoly chooses it, found
// for less.
//
// Detour measures every polygon whose box meets the search box (its nearest point, and whether the
// point stands over it) and keeps the first with the smallest measure: over a polygon, the height
// beyond the mesh's climb; beside it, the straight distance. This search walks the same polygons
// in the same order and measures them the same way, but first looks at a polygon's footprint: the
// box of its corners across the ground, widened by a millimetre for rounding. A polygon's nearest
// point lies within its footprint, and the point can only stand over a polygon inside it, so one
// whose footprint alone is already no nearer than the best so far could not be kept and is passed
// over unmeasured; and once the point stands over a polygon within the climb (a measure of zero),
// none after it can be kept. The answer (polygon and point) is the same, bit for bit. The measure
// repeats the one of the Detour we build with; the navigation tests hold this search against
// Detour's own on grids of points at many heights, on polygon corners and edges and on a deck over
// a floor, so a Detour that measured otherwise would show there.
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace tb {

// A polygon's corners' box across the ground (X and Z), widened by kSlack on every side.
struct NavFootprint {
    // Far more than the rounding of a nearest point computed on an edge (a few millionths of a unit
    // on maps a hundred units across), far less than any polygon.
    static constexpr float kSlack = 1e-3f;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;

    static NavFootprint of(const dtMeshTile& tile, const dtPoly& poly);
};

// Every polygon's footprint, by tile (in the mesh's tile order) and polygon index.
using NavFootprints = std::vector<std::vector<NavFootprint>>;
NavFootprints footprintsOf(const dtNavMesh& mesh);

class NavNearestPolygon final : public dtPolyQuery {
public:
    NavNearestPolygon(const dtNavMeshQuery& query, const NavFootprints& footprints, const float* center);

    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override;

    dtPolyRef polygon() const { return nearest_; }
    const float* point() const { return point_; } // meaningful only when polygon() is not 0

private:
    const dtNavMeshQuery& query_;
    const NavFootprints& footprints_;
    const dtMeshTile* firstTile_;
    const float* center_;
    float best_;
    dtPolyRef nearest_ = 0;
    float point_[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace tb
