#include "platform/nav/NavNearestPolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tb {

NavFootprint NavFootprint::of(const dtMeshTile& tile, const dtPoly& poly) {
    NavFootprint f;
    if (poly.vertCount == 0) return f;
    const float* v = &tile.verts[poly.verts[0] * 3];
    float minX = v[0], maxX = v[0], minZ = v[2], maxZ = v[2];
    for (int j = 1; j < poly.vertCount; ++j) {
        v = &tile.verts[poly.verts[j] * 3];
        minX = std::min(minX, v[0]);
        maxX = std::max(maxX, v[0]);
        minZ = std::min(minZ, v[2]);
        maxZ = std::max(maxZ, v[2]);
    }
    f.minX = minX - kSlack;
    f.maxX = maxX + kSlack;
    f.minZ = minZ - kSlack;
    f.maxZ = maxZ + kSlack;
    return f;
}

NavFootprints footprintsOf(const dtNavMesh& mesh) {
    NavFootprints all(static_cast<std::size_t>(mesh.getMaxTiles()));
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        std::vector<NavFootprint>& polys = all[static_cast<std::size_t>(i)];
        polys.reserve(static_cast<std::size_t>(tile->header->polyCount));
        for (int p = 0; p < tile->header->polyCount; ++p) polys.push_back(NavFootprint::of(*tile, tile->polys[p]));
    }
    return all;
}

NavNearestPolygon::NavNearestPolygon(const dtNavMeshQuery& query, const NavFootprints& footprints, const float* center)
        : query_(query), footprints_(footprints), firstTile_(query.getAttachedNavMesh()->getTile(0)), center_(center),
          best_(FLT_MAX) {}

void NavNearestPolygon::process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) {
    const float cx = center_[0], cz = center_[2];
    const std::vector<NavFootprint>& tileFootprints = footprints_[static_cast<std::size_t>(tile - firstTile_)];
    for (int i = 0; i < count; ++i) {
        // A measure is never below zero, and only a smaller one replaces the best: standing over a
        // polygon within the climb ends the search.
        if (nearest_ && best_ == 0.0f) return;
        const dtPoly& poly = *polys[i];
        if (nearest_ && poly.getType() == DT_POLYTYPE_GROUND && poly.vertCount > 0) {
            const NavFootprint& f = tileFootprints[static_cast<std::size_t>(polys[i] - tile->polys)];
            // How far the centre lies outside the footprint along each axis (0 inside). Both round no
            // higher than the measured point's offsets do, so their squares' sum is no more than the
            // measure Detour would compute.
            const float outX = std::max({0.0f, f.minX - cx, cx - f.maxX});
            const float outZ = std::max({0.0f, f.minZ - cz, cz - f.maxZ});
            if (outX * outX + outZ * outZ >= best_) continue; // no nearer than the best: it cannot be kept
        }
        float closest[3];
        bool over = false;
        query_.closestPointOnPoly(refs[i], center_, closest, &over);
        const float dx = center_[0] - closest[0], dy = center_[1] - closest[1], dz = center_[2] - closest[2];
        float d;
        if (over) {
            // Standing over it: only the height beyond a climb counts.
            d = std::fabs(dy) - tile->header->walkableClimb;
            d = d > 0.0f ? d * d : 0.0f;
        } else {
            d = dx * dx + dy * dy + dz * dz;
        }
        if (d < best_) {
            best_ = d;
            nearest_ = refs[i];
            point_[0] = closest[0];
            point_[1] = closest[1];
            point_[2] = closest[2];
        }
    }
}

} // namespace tb
