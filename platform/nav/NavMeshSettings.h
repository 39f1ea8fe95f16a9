#pragma once
// How a navigation mesh is baked: the agent it is baked for and the Recast voxel and region sizes.
// World units throughout (metres), angles in degrees. The defaults suit tank-sized agents on a map of
// about 100 x 100 units.
#include <cstdint>

namespace tb {

enum class NavPartition : std::uint8_t {
    Watershed, // best polygons, slowest; Recast's usual choice for precomputed meshes
    Monotone,  // fastest, long thin polygons
    Layers,    // tile-friendly, in between
};

struct NavMeshSettings {
    // The agent the mesh is baked for: walkable areas keep agentRadius away from walls and ledges.
    float agentRadius = 1.2f;
    float agentHeight = 2.0f;    // minimum clearance above a walkable surface
    float agentMaxClimb = 0.4f;  // largest step up or down between walkable spans
    float agentMaxSlope = 45.0f; // steepest walkable surface, degrees from horizontal

    // Voxels: cellSize is horizontal (radius / 4 here), cellHeight vertical (climb / 2 here).
    float cellSize = 0.3f;
    float cellHeight = 0.2f;

    // Regions (in cells): islands smaller than regionMinSize^2 cells are dropped, regions smaller than
    // regionMergeSize^2 cells are merged into neighbours.
    int regionMinSize = 8;
    int regionMergeSize = 20;
    NavPartition partition = NavPartition::Watershed;

    // Polygonisation.
    float edgeMaxLength = 12.0f;       // world units; 0 = unlimited
    float edgeMaxError = 1.3f;         // cells, how far a simplified contour may stray from the raw one
    int vertsPerPoly = 6;              // 3 .. 6
    float detailSampleDistance = 6.0f; // in cells; below 0.9 no detail samples are taken
    float detailSampleMaxError = 1.0f; // in cell heights

    // Tiling: 0 = one tile for the whole input; otherwise the tile's side in cells (e.g. 64).
    int tileSize = 0;

    // Filters (Recast's usual three passes).
    bool filterLowHangingObstacles = true;
    bool filterLedgeSpans = true;
    bool filterWalkableLowHeightSpans = true;
};

} // namespace tb
