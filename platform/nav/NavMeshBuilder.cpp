#include "platform/nav/NavMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/nav/NavMesh.h"

namespace tb {

namespace {

struct RcDelete {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RcPtr = std::unique_ptr<T, RcDelete>;

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

float cross2(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise in (x, z), collinear points dropped.
std::vector<glm::vec2> convexHull(std::vector<glm::vec2> p) {
    std::sort(p.begin(), p.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    std::vector<glm::vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross2(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross2(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;
}

// Hashing of values whose bytes are well defined (no padding); -0.0 is hashed as 0.0.
struct Hasher {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* p, std::size_t n) { h = navformat::fnv1a(p, n, h); }
    void f(float v) {
        if (v == 0.0f) v = 0.0f;
        bytes(&v, sizeof v);
    }
    void i(std::int64_t v) { bytes(&v, sizeof v); }
};

} // namespace

NavMeshBuilder::NavMeshBuilder(const NavMeshSettings& settings) : settings_(settings) {}

int NavMeshBuilder::addVertex(const glm::vec3& v) {
    vertices_.push_back(v.x);
    vertices_.push_back(v.y);
    vertices_.push_back(v.z);
    return static_cast<int>(vertices_.size() / 3) - 1;
}

void NavMeshBuilder::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, bool walkable) {
    const int ia = addVertex(a), ib = addVertex(b), ic = addVertex(c);
    triangles_.insert(triangles_.end(), {ia, ib, ic});
    areas_.push_back(walkable ? 1 : 0);
}

void NavMeshBuilder::addMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                             bool walkable) {
    addMesh(vertices, indices, glm::mat4(1.0f), walkable);
}

void NavMeshBuilder::addMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                             const glm::mat4& transform, bool walkable) {
    const int base = vertexCount();
    for (const glm::vec3& v : vertices) addVertex(glm::vec3(transform * glm::vec4(v, 1.0f)));
    const bool mirror = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        if (mirror) triangles_.insert(triangles_.end(), {base + int(a), base + int(c), base + int(b)});
        else triangles_.insert(triangles_.end(), {base + int(a), base + int(b), base + int(c)});
        areas_.push_back(walkable ? 1 : 0);
    }
}

void NavMeshBuilder::addQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                             bool walkable) {
    // Newell's normal of the outline; Recast's "up" is cross(b - a, c - a) along +Y.
    const glm::vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
    if (n.y < 0.0f) {
        addTriangle(a, d, c, walkable);
        addTriangle(a, c, b, walkable);
    } else {
        addTriangle(a, b, c, walkable);
        addTriangle(a, c, d, walkable);
    }
}

void NavMeshBuilder::addGroundQuad(const glm::vec3& center, const glm::vec2& size) {
    const float hx = size.x * 0.5f, hz = size.y * 0.5f;
    addQuad(center + glm::vec3(-hx, 0, -hz), center + glm::vec3(-hx, 0, hz), center + glm::vec3(hx, 0, hz),
            center + glm::vec3(hx, 0, -hz));
}

void NavMeshBuilder::addBox(const glm::vec3& center, const glm::vec3& size, bool walkableTop) {
    glm::mat4 m(1.0f);
    m[0][0] = size.x;
    m[1][1] = size.y;
    m[2][2] = size.z;
    m[3] = glm::vec4(center, 1.0f);
    addBox(m, walkableTop);
}

void NavMeshBuilder::addBox(const glm::mat4& transform, bool walkableTop) {
    glm::vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        c[i] = glm::vec3(transform * glm::vec4(local, 1.0f));
    }
    const glm::vec3 centre = glm::vec3(transform * glm::vec4(0, 0, 0, 1));
    // Faces as corner index quads (in order around each face).
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
    int topFace = 0;
    float topY = -1e30f;
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 &a = c[faces[f][0]], &b = c[faces[f][1]], &cc = c[faces[f][2]], &d = c[faces[f][3]];
        const glm::vec3 fc = (a + b + cc + d) * 0.25f;
        glm::vec3 n = glm::cross(b - a, cc - a) + glm::cross(cc - a, d - a);
        const bool outward = glm::dot(n, fc - centre) >= 0.0f;
        if (!outward) n = -n;
        const float ny = glm::length(n) > 0 ? n.y / glm::length(n) : 0.0f;
        if (ny > topY) {
            topY = ny;
            topFace = f;
        }
        if (outward) {
            addTriangle(a, b, cc, walkableTop);
            addTriangle(a, cc, d, walkableTop);
        } else {
            addTriangle(a, d, cc, walkableTop);
            addTriangle(a, cc, b, walkableTop);
        }
    }
    // The volume below the top (all of it when the top is not walkable) is not walkable.
    std::vector<glm::vec2> footprint;
    float minY = c[0].y, maxY = c[0].y;
    for (const glm::vec3& p : c) {
        footprint.emplace_back(p.x, p.z);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    float volumeTop = maxY + settings_.cellHeight;
    if (walkableTop) {
        float lowestTop = maxY;
        for (int k = 0; k < 4; ++k) lowestTop = std::min(lowestTop, c[faces[topFace][k]].y);
        volumeTop = lowestTop - 2.0f * settings_.cellHeight;
    }
    if (volumeTop > minY) addBlockedVolume(footprint, minY - settings_.agentMaxClimb, volumeTop);
}

void NavMeshBuilder::addBlockedVolume(std::span<const glm::vec2> footprintXZ, float minY, float maxY) {
    const std::vector<glm::vec2> hull = convexHull(std::vector<glm::vec2>(footprintXZ.begin(), footprintXZ.end()));
    if (hull.size() < 3 || !(maxY > minY)) return;
    Volume v;
    for (const glm::vec2& p : hull) v.verts.insert(v.verts.end(), {p.x, 0.0f, p.y});
    v.minY = minY;
    v.maxY = maxY;
    volumes_.push_back(std::move(v));
}

void NavMeshBuilder::clear() {
    vertices_.clear();
    triangles_.clear();
    areas_.clear();
    volumes_.clear();
}

glm::vec3 NavMeshBuilder::boundsMin() const {
    if (vertices_.empty()) return glm::vec3(0.0f);
    glm::vec3 lo(vertices_[0], vertices_[1], vertices_[2]);
    for (std::size_t i = 0; i < vertices_.size(); i += 3)
        lo = glm::min(lo, glm::vec3(vertices_[i], vertices_[i + 1], vertices_[i + 2]));
    return lo;
}

glm::vec3 NavMeshBuilder::boundsMax() const {
    if (vertices_.empty()) return glm::vec3(0.0f);
    glm::vec3 hi(vertices_[0], vertices_[1], vertices_[2]);
    for (std::size_t i = 0; i < vertices_.size(); i += 3)
        hi = glm::max(hi, glm::vec3(vertices_[i], vertices_[i + 1], vertices_[i + 2]));
    return hi;
}

std::uint64_t NavMeshBuilder::contentHash() const {
    Hasher h;
    h.bytes("tb-navmesh", 10);
    h.i(navformat::kVersion);
    h.i(DT_NAVMESH_VERSION);
    const NavMeshSettings& s = settings_;
    for (float v : {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                    s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        h.f(v);
    for (int v : {s.regionMinSize, s.regionMergeSize, int(s.partition), s.vertsPerPoly, s.tileSize,
                  int(s.filterLowHangingObstacles), int(s.filterLedgeSpans), int(s.filterWalkableLowHeightSpans)})
        h.i(v);
    // Geometry by triangle (independent of how vertices are shared).
    h.i(static_cast<std::int64_t>(areas_.size()));
    for (std::size_t t = 0; t < areas_.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const int vi = triangles_[t * 3 + k];
            for (int a = 0; a < 3; ++a) h.f(vertices_[vi * 3 + a]);
        }
        h.i(areas_[t]);
    }
    h.i(static_cast<std::int64_t>(volumes_.size()));
    for (const Volume& v : volumes_) {
        h.i(static_cast<std::int64_t>(v.verts.size()));
        for (float f : v.verts) h.f(f);
        h.f(v.minY);
        h.f(v.maxY);
    }
    return h.h;
}

std::string NavMeshBuilder::hashHex(std::uint64_t hash) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) s[i] = digits[hash & 0xf];
    return s;
}

std::vector<std::uint8_t> NavMeshBuilder::buildBytes(std::string* error) const {
    const NavMeshSettings& s = settings_;
    std::vector<std::uint8_t> none;
    if (areas_.empty()) return fail(error, "navmesh input has no triangles"), none;
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.agentMaxClimb < 0 ||
        s.vertsPerPoly < 3 || s.vertsPerPoly > DT_VERTS_PER_POLYGON || s.tileSize < 0 ||
        (s.tileSize > 0 && s.tileSize < 8))
        return fail(error, "bad navmesh settings"), none;

    float bmin[3], bmax[3];
    rcCalcBounds(vertices_.data(), vertexCount(), bmin, bmax);

    // Walkability per triangle: allowed by the caller and not steeper than the slope limit.
    const float walkableThr = std::cos(s.agentMaxSlope / 180.0f * 3.14159265358979f);
    std::vector<std::uint8_t> rcAreas(areas_.size(), RC_NULL_AREA);
    for (std::size_t t = 0; t < areas_.size(); ++t) {
        if (!areas_[t]) continue;
        const float* a = &vertices_[triangles_[t * 3] * 3];
        const float* b = &vertices_[triangles_[t * 3 + 1] * 3];
        const float* c = &vertices_[triangles_[t * 3 + 2] * 3];
        const glm::vec3 n = glm::cross(glm::vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]),
                                       glm::vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
        const float len = glm::length(n);
        if (len > 0 && n.y / len > walkableThr) rcAreas[t] = RC_WALKABLE_AREA;
    }

    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gw, &gh);
    const bool tiled = s.tileSize > 0;
    const int tw = tiled ? (gw + s.tileSize - 1) / s.tileSize : 1;
    const int th = tiled ? (gh + s.tileSize - 1) / s.tileSize : 1;
    const float tileW = tiled ? s.tileSize * s.cellSize : std::max(bmax[0] - bmin[0], s.cellSize);
    const float tileH = tiled ? s.tileSize * s.cellSize : std::max(bmax[2] - bmin[2], s.cellSize);
    const int tileBits = [&] {
        int bits = 0;
        while ((1 << bits) < tw * th) ++bits;
        return bits;
    }();
    if (tileBits > 14) return fail(error, "too many navmesh tiles; raise tileSize"), none;

    std::vector<navformat::Tile> tiles;
    std::string tileError;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            float tmin[3] = {bmin[0] + tx * tileW, bmin[1], bmin[2] + ty * tileH};
            float tmax[3] = {bmin[0] + (tx + 1) * tileW, bmax[1], bmin[2] + (ty + 1) * tileH};
            if (!tiled) {
                std::copy(bmin, bmin + 3, tmin);
                std::copy(bmax, bmax + 3, tmax);
            }
            std::vector<std::uint8_t> data;
            if (!buildTile(tx, ty, tmin, tmax, rcAreas, data, &tileError)) return fail(error, tileError), none;
            if (!data.empty()) tiles.push_back(navformat::Tile{0, std::move(data)});
        }
    }
    if (tiles.empty()) return fail(error, "navmesh bake produced no walkable polygons"), none;

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.orig[0] = bmin[0];
    params.orig[1] = bmin[1];
    params.orig[2] = bmin[2];
    params.tileWidth = tileW;
    params.tileHeight = tileH;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    return navformat::write(contentHash(), params, tiles);
}

bool NavMeshBuilder::buildTile(int tx, int ty, const float* tileMin, const float* tileMax,
                               const std::vector<std::uint8_t>& rcAreas, std::vector<std::uint8_t>& out,
                               std::string* error) const {
    const NavMeshSettings& s = settings_;
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    std::copy(tileMin, tileMin + 3, cfg.bmin);
    std::copy(tileMax, tileMax + 3, cfg.bmax);
    if (s.tileSize > 0) {
        cfg.tileSize = s.tileSize;
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
        cfg.bmin[0] -= cfg.borderSize * cfg.cs;
        cfg.bmin[2] -= cfg.borderSize * cfg.cs;
        cfg.bmax[0] += cfg.borderSize * cfg.cs;
        cfg.bmax[2] += cfg.borderSize * cfg.cs;
    } else {
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    }

    // The triangles that touch this tile (all of them for a single tile).
    std::vector<int> tris;
    std::vector<std::uint8_t> areas;
    const int nt = triangleCount();
    tris.reserve(triangles_.size());
    areas.reserve(nt);
    for (int t = 0; t < nt; ++t) {
        if (s.tileSize > 0) {
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int k = 0; k < 3; ++k) {
                const float* v = &vertices_[triangles_[t * 3 + k] * 3];
                lo[0] = std::min(lo[0], v[0]);
                hi[0] = std::max(hi[0], v[0]);
                lo[1] = std::min(lo[1], v[2]);
                hi[1] = std::max(hi[1], v[2]);
            }
            if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2]) continue;
        }
        tris.insert(tris.end(), {triangles_[t * 3], triangles_[t * 3 + 1], triangles_[t * 3 + 2]});
        areas.push_back(rcAreas[t]);
    }
    if (areas.empty()) return true;

    rcContext ctx(false);
    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail(error, "Recast could not create the heightfield");
    if (!rcRasterizeTriangles(&ctx, vertices_.data(), vertexCount(), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
        return fail(error, "Recast could not rasterise the triangles");
    if (s.filterLowHangingObstacles) rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    if (s.filterLedgeSpans) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    if (s.filterWalkableLowHeightSpans) rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail(error, "Recast could not build the compact heightfield");
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail(error, "Recast could not erode");
    for (const Volume& v : volumes_)
        rcMarkConvexPolyArea(&ctx, v.verts.data(), static_cast<int>(v.verts.size() / 3), v.minY, v.maxY, RC_NULL_AREA,
                             *chf);

    bool regions = false;
    switch (s.partition) {
    case NavPartition::Watershed:
        regions = rcBuildDistanceField(&ctx, *chf) &&
                  rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
        break;
    case NavPartition::Monotone:
        regions = rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
        break;
    case NavPartition::Layers: regions = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea); break;
    }
    if (!regions) return fail(error, "Recast could not build regions");

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail(error, "Recast could not build contours");
    if (cset->nconts == 0) return true;
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail(error, "Recast could not build the polygon mesh");
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail(error, "Recast could not build the detail mesh");
    if (pmesh->npolys == 0) return true;

    // Polygon flags must be non-zero for Detour's default filter to accept them.
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = 1;
    }

    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof(p));
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    std::copy(pmesh->bmin, pmesh->bmin + 3, p.bmin);
    std::copy(pmesh->bmax, pmesh->bmax + 3, p.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail(error, "Detour could not create the tile data");
    out.assign(data, data + size);
    dtFree(data);
    return true;
}

std::shared_ptr<NavMesh> NavMeshBuilder::build(std::string* error) const {
    const std::vector<std::uint8_t> bytes = buildBytes(error);
    if (bytes.empty()) return nullptr;
    return NavMesh::fromBytes(bytes, error);
}

} // namespace tb
