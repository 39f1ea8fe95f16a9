/*
 * Loads a Detour mesh from a checked byte format and answers queries on it: nearest points, paths,
 * rays and slides along the surface. fromBytes parses the bytes, hands Detour a copy of each tile
 * and sets up the query object last. Paths, rays and slides start at nearestPolygon, which turns a
 * point into a polygon reference and remembers recent answers. Those answers and raycast's polygon
 * buffer change inside const methods, so calls on one mesh must not overlap across threads.
 */
#include "platform/nav/NavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourCommon.h>

namespace tb {

// Points go to Detour as &p.x and whole arrays as &corners[0].x, which works only without padding.
static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "glm::vec3 must be three packed floats");

namespace navformat {

namespace {
constexpr char kMagic[4] = {'T', 'B', 'N', 'V'};
// Magic, version, content hash and checksum make 24 bytes, with the checksum in the last 8, from
// offset 16.
constexpr std::size_t kChecksumEnd = 4 + 4 + 8 + 8; // the checksum covers what follows it

// out must have its full size before the first put, as write arranges; raw copies into it and does
// not grow it.
struct Writer {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    void raw(const void* p, std::size_t n) {
        std::memcpy(out.data() + pos, p, n);
        pos += n;
    }
    template <typename T>
    void put(const T& v) {
        raw(&v, sizeof(T));
    }
};

// Copies with memcpy because a value may start at an address that is not aligned for its type. pos
// never passes the end of in, so the subtraction in get cannot wrap.
struct Reader {
    std::span<const std::uint8_t> in;
    std::size_t pos = 0;
    template <typename T>
    bool get(T& v) {
        if (in.size() - pos < sizeof(T)) return false;
        std::memcpy(&v, in.data() + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }
};

// Rounds up to a multiple of 4: 13 + 3 = 16 stays 16, and 12 + 3 = 15 drops to 12.
int align4(int x) { return (x + 3) & ~3; }

// The size dtCreateNavMeshData gives a tile with this header's counts; addTile trusts them.
std::size_t expectedTileSize(const dtMeshHeader& h) {
    const int headerSize = align4(sizeof(dtMeshHeader));
    const int vertsSize = align4(sizeof(float) * 3 * h.vertCount);
    const int polysSize = align4(sizeof(dtPoly) * h.polyCount);
    const int linksSize = align4(sizeof(dtLink) * h.maxLinkCount);
    const int detailMeshesSize = align4(sizeof(dtPolyDetail) * h.detailMeshCount);
    const int detailVertsSize = align4(sizeof(float) * 3 * h.detailVertCount);
    const int detailTrisSize = align4(sizeof(unsigned char) * 4 * h.detailTriCount);
    const int bvtreeSize = align4(sizeof(dtBVNode) * h.bvNodeCount);
    const int offMeshSize = align4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    // The sections are rounded one by one before they are added, since each starts on its own
    // 4-byte boundary; rounding only the total could give a smaller number.
    return static_cast<std::size_t>(headerSize) + vertsSize + polysSize + linksSize + detailMeshesSize +
           detailVertsSize + detailTrisSize + bvtreeSize + offMeshSize;
}

// Returns false so that a check can report and leave in one statement. A null error means the
// caller wants no text.
bool fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}
} // namespace

// Each byte is mixed in before the multiplication, so the order of bytes matters, and the product
// wraps at 64 bits by the rules of unsigned arithmetic. Size 0 returns the seed; passing an
// earlier result as the seed carries the hash on over another block.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t seed) {
    std::uint64_t h = seed;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

std::vector<std::uint8_t> write(std::uint64_t contentHash, const dtNavMeshParams& params,
                                const std::vector<Tile>& tiles) {
    // This sum must match the puts below field by field, since the buffer is not resized later.
    // With no tiles it is 24 + 20 + 8 + 4 = 56 bytes; each tile adds 8 and its data.
    std::size_t size = kChecksumEnd + 5 * sizeof(float) + 2 * sizeof(std::int32_t) + sizeof(std::uint32_t);
    for (const Tile& t : tiles) size += 2 * sizeof(std::uint32_t) + t.data.size();
    Writer w;
    w.out.resize(size);
    w.raw(kMagic, 4);
    w.put(kVersion);
    w.put(contentHash);
    w.put(std::uint64_t{0}); // checksum, filled below
    for (int i = 0; i < 3; ++i) w.put(params.orig[i]);
    w.put(params.tileWidth);
    w.put(params.tileHeight);
    w.put(static_cast<std::int32_t>(params.maxTiles));
    w.put(static_cast<std::int32_t>(params.maxPolys));
    w.put(static_cast<std::uint32_t>(tiles.size()));
    for (const Tile& t : tiles) {
        w.put(static_cast<std::uint32_t>(t.ref));
        w.put(static_cast<std::uint32_t>(t.data.size()));
        if (!t.data.empty()) w.raw(t.data.data(), t.data.size());
    }
    // Can be taken only once everything behind it is written. The result replaces the zero
    // placeholder just before kChecksumEnd; magic, version and content hash are not part of the
    // sum.
    const std::uint64_t sum = fnv1a(w.out.data() + kChecksumEnd, w.out.size() - kChecksumEnd);
    std::memcpy(w.out.data() + kChecksumEnd - 8, &sum, 8);
    // w.out is a member and not a local variable, so a plain return would copy it.
    return std::move(w.out);
}

// Parses and checks everything but the Detour linking.
static bool read(std::span<const std::uint8_t> bytes, std::uint64_t& hash, dtNavMeshParams& params,
                 std::vector<Tile>& tiles, std::string* error) {
    Reader r{bytes};
    char magic[4];
    std::uint32_t version = 0;
    std::uint64_t checksum = 0;
    // get fails on input that is too short, so an empty file ends here as well.
    if (!r.get(magic) || std::memcmp(magic, kMagic, 4) != 0) return fail(error, "not a navmesh file");
    if (!r.get(version) || version != kVersion) return fail(error, "unsupported navmesh format version");
    if (!r.get(hash) || !r.get(checksum)) return fail(error, "truncated navmesh header");
    // The four reads above have consumed kChecksumEnd bytes, so the size left cannot go below zero
    // here.
    if (fnv1a(bytes.data() + kChecksumEnd, bytes.size() - kChecksumEnd) != checksum)
        return fail(error, "navmesh checksum mismatch");
    std::int32_t maxTiles = 0, maxPolys = 0;
    std::uint32_t count = 0;
    std::memset(&params, 0, sizeof(params));
    if (!r.get(params.orig[0]) || !r.get(params.orig[1]) || !r.get(params.orig[2]) || !r.get(params.tileWidth) ||
        !r.get(params.tileHeight) || !r.get(maxTiles) || !r.get(maxPolys) || !r.get(count))
        return fail(error, "truncated navmesh parameters");
    // More tiles than maxTiles are refused because Detour makes room for that many only. The !(x >
    // 0) form turns down a NaN tile size too.
    if (maxTiles <= 0 || maxPolys <= 0 || count > static_cast<std::uint32_t>(maxTiles) || !(params.tileWidth > 0) ||
        !(params.tileHeight > 0))
        return fail(error, "bad navmesh parameters");
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
    tiles.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t ref = 0, size = 0;
        // The tile's size is compared with what is left, so the position is not advanced by a size
        // that runs past the end.
        if (!r.get(ref) || !r.get(size) || bytes.size() - r.pos < size) return fail(error, "truncated navmesh tile");
        if (size < sizeof(dtMeshHeader)) return fail(error, "navmesh tile too small");
        dtMeshHeader h;
        // Copied out because the tile may start at an address that is not aligned for the header.
        std::memcpy(&h, bytes.data() + r.pos, sizeof(h));
        if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
            return fail(error, "bad navmesh tile header");
        // Negative counts are refused before expectedTileSize multiplies them. The size must then
        // match exactly, since Detour places its pointers into the tile by these counts.
        if (h.vertCount < 0 || h.polyCount < 0 || h.maxLinkCount < 0 || h.detailMeshCount < 0 ||
            h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0 ||
            h.polyCount >= maxPolys || expectedTileSize(h) != size)
            return fail(error, "navmesh tile counts do not match its size");
        Tile t;
        t.ref = ref;
        t.data.assign(bytes.data() + r.pos, bytes.data() + r.pos + size);
        r.pos += size;
        tiles.push_back(std::move(t));
    }
    if (r.pos != bytes.size()) return fail(error, "trailing bytes after navmesh tiles");
    return true;
}

} // namespace navformat

// Infinity makes a missing path compare as longer than any real one. A path with a single corner
// has length 0.
float NavPath::length() const {
    if (status == NavPathStatus::None) return NavMesh::kInfinity;
    float sum = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}

// Gives back a complete mesh or null. An early return drops nav, whose destructor frees the Detour
// objects allocated so far.
std::shared_ptr<NavMesh> NavMesh::fromBytes(std::span<const std::uint8_t> bytes, std::string* error) {
    std::uint64_t hash = 0;
    dtNavMeshParams params;
    std::vector<navformat::Tile> tiles;
    if (!navformat::read(bytes, hash, params, tiles, error)) return nullptr;

    std::shared_ptr<NavMesh> nav(new NavMesh());
    nav->bytes_.assign(bytes.begin(), bytes.end());
    nav->contentHash_ = hash;
    nav->mesh_ = dtAllocNavMesh();
    if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(&params))) {
        if (error) *error = "Detour could not initialise the navmesh (too many tiles or polygons)";
        return nullptr;
    }
    bool first = true;
    for (navformat::Tile& t : tiles) {
        // DT_TILE_FREE_DATA makes Detour free this buffer itself, so it must come from dtAlloc;
        // the vector's memory would not do.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
        if (!data) {
            if (error) *error = "out of memory loading a navmesh tile";
            return nullptr;
        }
        std::memcpy(data, t.data.data(), t.data.size());
        // Passing the stored reference asks Detour for the tile's former slot, so its polygon
        // references come out as they were when the tile was saved.
        const dtStatus st =
            nav->mesh_->addTile(data, static_cast<int>(t.data.size()), DT_TILE_FREE_DATA, t.ref, nullptr);
        // Detour takes the buffer over only on success, so after a failure it has to be freed
        // here.
        if (dtStatusFailed(st)) {
            dtFree(data);
            if (error) *error = "Detour rejected a navmesh tile";
            return nullptr;
        }
        const auto* h = reinterpret_cast<const dtMeshHeader*>(t.data.data());
        const glm::vec3 lo(h->bmin[0], h->bmin[1], h->bmin[2]), hi(h->bmax[0], h->bmax[1], h->bmax[2]);
        // The first tile sets the bounds outright; merging it with their starting values could
        // stretch the box to a point that no tile covers.
        nav->boundsMin_ = first ? lo : glm::min(nav->boundsMin_, lo);
        nav->boundsMax_ = first ? hi : glm::max(nav->boundsMax_, hi);
        first = false;
    }
    // Needs the finished mesh, so it comes after the last addTile.
    nav->footprints_ = footprintsOf(*nav->mesh_);
    nav->query_ = dtAllocNavMeshQuery();
    // A search that uses up these 4096 nodes ends with the best partial path found so far.
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, 4096))) {
        if (error) *error = "Detour could not initialise the navmesh query";
        return nullptr;
    }
    return nav;
}

// The query refers to the mesh, so it goes first.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

int NavMesh::tileCount() const {
    int n = 0;
    // Detour's non-const getTile is private; the pointer to const selects the public one.
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        // getMaxTiles counts slots, and a slot without a header holds no tile.
        if (t && t->header) ++n;
    }
    return n;
}

int NavMesh::polygonCount() const {
    int n = 0;
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& p) const { return nearestPoint(p, defaultExtents_); }

std::optional<glm::vec3> NavMesh::nearestPoint(const glm::vec3& p, const glm::vec3& halfExtents) const {
    glm::vec3 q;
    if (!nearestPolygon(p, halfExtents, &q)) return std::nullopt;
    return q;
}

// Returns 0 and leaves *nearest untouched when no polygon is found in the box. Recent answers sit
// in a ring, where a new one replaces the oldest once it is full. Misses are stored as well, so
// asking again about a point off the mesh costs no second search.
dtPolyRef NavMesh::nearestPolygon(const glm::vec3& p, const glm::vec3& halfExtents, glm::vec3* nearest) const {
    // The same bits in, the same answer out (a NaN too): compared as bytes.
    for (int i = 0; i < nearestAnswerCount_; ++i) {
        const NearestAnswer& a = nearestAnswers_[static_cast<size_t>(i)];
        if (std::memcmp(&a.point, &p, sizeof p) != 0 || std::memcmp(&a.extents, &halfExtents, sizeof halfExtents) != 0)
            continue;
        if (a.ref && nearest) *nearest = a.nearest;
        return a.ref;
    }
    // Detour's findNearestPoly's answer, without measuring the polygons that cannot be it.
    NavNearestPolygon search(*query_, footprints_, &p.x);
    dtPolyRef ref = 0;
    glm::vec3 q = p;
    // queryPolygons passes the polygons in the box to search, which keeps the nearest one and its
    // point.
    if (dtStatusSucceed(query_->queryPolygons(&p.x, &halfExtents.x, &filter_, &search)) && search.polygon()) {
        ref = search.polygon();
        std::memcpy(&q.x, search.point(), sizeof q);
    }
    nearestAnswers_[static_cast<size_t>(nearestAnswerNext_)] = NearestAnswer{p, halfExtents, q, ref};
    // With a ring of 4, say, the slots go 0, 1, 2, 3 and back to 0, while the count stops at 4.
    nearestAnswerNext_ = (nearestAnswerNext_ + 1) % kNearestAnswers;
    nearestAnswerCount_ = std::min(nearestAnswerCount_ + 1, kNearestAnswers);
    if (ref && nearest) *nearest = q;
    return ref;
}

bool NavMesh::isOnMesh(const glm::vec3& p, float maxVerticalDistance) const {
    // Over a polygon, or on its edge to within a centimetre (moveAlongSurface stops on edges).
    constexpr float kEdgeTolerance = 0.01f;
    // The box is slightly larger than both limits, so a point right at a limit is still found; the
    // exact limits are then applied to the result.
    const glm::vec3 ext(0.05f, std::max(maxVerticalDistance, 0.0f) + 0.01f, 0.05f);
    glm::vec3 q = p;
    if (!nearestPolygon(p, ext, &q)) return false;
    const float dx = q.x - p.x, dz = q.z - p.z;
    return dx * dx + dz * dz <= kEdgeTolerance * kEdgeTolerance && std::fabs(q.y - p.y) <= maxVerticalDistance;
}

// Failures return path as it was created; status, polygons and corners are filled in together at
// the end, so none is set without the others.
NavPath NavMesh::findPath(const glm::vec3& start, const glm::vec3& end) const {
    NavPath path;
    glm::vec3 s, e;
    const dtPolyRef sr = nearestPolygon(start, defaultExtents_, &s);
    const dtPolyRef er = nearestPolygon(end, defaultExtents_, &e);
    if (!sr || !er) return path;

    std::vector<dtPolyRef> polys(kMaxPathPolygons);
    int n = 0;
    const dtStatus st = query_->findPath(sr, er, &s.x, &e.x, &filter_, polys.data(), &n, kMaxPathPolygons);
    if (dtStatusFailed(st) || n == 0) return path;
    polys.resize(n);

    glm::vec3 target = e;
    // For an end that cannot be reached Detour still succeeds, with polygons leading as near as it
    // got, so the last polygon tells the two cases apart. A path cut off at kMaxPathPolygons also
    // shows up as partial.
    const bool partial = polys.back() != er;
    // The straight path has to end on the last polygon, so a partial one aims at that polygon's
    // point closest to the wanted end.
    if (partial && dtStatusFailed(query_->closestPointOnPoly(polys.back(), &e.x, &target.x, nullptr))) return path;

    std::vector<glm::vec3> corners(kMaxPathPolygons);
    int nc = 0;
    if (dtStatusFailed(query_->findStraightPath(&s.x, &target.x, polys.data(), n, &corners[0].x, nullptr, nullptr, &nc,
                                                kMaxPathPolygons, 0)) ||
        nc == 0)
        return path;
    corners.resize(nc);
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    path.polygons = std::move(polys);
    path.corners = std::move(corners);
    return path;
}

float NavMesh::pathLength(const glm::vec3& start, const glm::vec3& end) const { return findPath(start, end).length(); }

float NavMesh::surfaceHeight(dtPolyRef ref, const glm::vec3& p) const {
    float h = p.y;
    // The lookup fails when p is not over the polygon; p's own height then stands, whatever h
    // holds.
    if (dtStatusFailed(query_->getPolyHeight(ref, &p.x, &h))) return p.y;
    return h;
}

// Shared by raycast and sightLine, so both stop at the same place. A zero start means the ray
// began off the mesh, and walked is false when Detour's call failed; hit has meaning only past
// those two cases.
NavMesh::RayWalk NavMesh::walkRay(const glm::vec3& start, const glm::vec3& end, dtPolyRef* path, int maxPath) const {
    RayWalk w;
    w.start = nearestPolygon(start, defaultExtents_, &w.from);
    if (!w.start) return w;
    w.hit.path = path;
    w.hit.maxPath = maxPath;
    // Detour casts the ray across the ground and ignores height. Giving both ends the same y keeps
    // points reckoned along it level until a height is looked up.
    w.to = glm::vec3(end.x, w.from.y, end.z);
    w.walked = dtStatusSucceed(query_->raycast(w.start, &w.from.x, &w.to.x, &filter_, 0, &w.hit, 0));
    return w;
}

NavRaycastHit NavMesh::raycast(const glm::vec3& start, const glm::vec3& end) const {
    NavRaycastHit out;
    // The buffer is kept between calls, so later rays need no new allocation. Its contents last
    // only until the next raycast.
    std::vector<dtPolyRef>& visited = raycastPath_;
    visited.resize(kMaxPathPolygons);
    const RayWalk w = walkRay(start, end, visited.data(), kMaxPathPolygons);
    if (!w.start) {
        out.hit = true;
        out.t = 0.0f;
        out.point = start;
        return out;
    }
    if (!w.walked) {
        out.point = w.from;
        return out;
    }
    // The last polygon visited is the one under the stopping point, so it supplies the height
    // there.
    const dtPolyRef last = w.hit.pathCount > 0 ? visited[w.hit.pathCount - 1] : w.start;
    // Detour sets t to FLT_MAX when the ray meets no wall. Otherwise t is a fraction of the way:
    // 0.25 on a ray of 20 units stops it after 5.
    if (w.hit.t == FLT_MAX) {
        out.hit = false;
        out.t = 1.0f;
        out.point = w.to;
    } else {
        out.hit = true;
        out.t = w.hit.t;
        out.point = w.from + (w.to - w.from) * w.hit.t;
        out.normal = glm::vec3(w.hit.hitNormal[0], w.hit.hitNormal[1], w.hit.hitNormal[2]);
    }
    out.point.y = surfaceHeight(last, out.point);
    return out;
}

NavSightLine NavMesh::sightLine(const glm::vec3& start, const glm::vec3& end) const {
    // The same walk as raycast with less to do: no height or normal, only where the line stops
    // across the ground.
    NavSightLine out;
    // No polygon list: Detour then only flags its (absent) buffer as too small; the walk is the same.
    const RayWalk w = walkRay(start, end, nullptr, 0);
    if (!w.start) {
        out.blocked = true;
        out.stop = {start.x, start.z};
        return out;
    }
    if (!w.walked) {
        out.stop = {w.from.x, w.from.z};
        return out;
    }
    if (w.hit.t == FLT_MAX) {
        out.stop = {w.to.x, w.to.z};
    } else {
        out.blocked = true;
        const glm::vec3 at = w.from + (w.to - w.from) * w.hit.t; // as raycast reckons it
        out.stop = {at.x, at.z};
    }
    return out;
}

// Sets reached in each case: to from when that is off the mesh, to the snapped start when the
// slide fails, and otherwise to where the slide ended. It returns the polygon there, or 0 when
// there is none to take a height from. The height in reached is not yet that of the surface.
dtPolyRef NavMesh::walkSurface(const glm::vec3& from, const glm::vec3& to, glm::vec3& reached) const {
    glm::vec3 s;
    const dtPolyRef sr = nearestPolygon(from, defaultExtents_, &s);
    reached = from;
    if (!sr) return 0;
    constexpr int kMaxVisited = 256;
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    reached = s;
    if (dtStatusFailed(
            query_->moveAlongSurface(sr, &s.x, &to.x, &filter_, &reached.x, visited, &nvisited, kMaxVisited)) ||
        nvisited == 0) {
        // Put back because the failed call may already have written to it.
        reached = s;
        return 0;
    }
    return visited[nvisited - 1];
}

glm::vec3 NavMesh::moveAlongSurface(const glm::vec3& from, const glm::vec3& to) const {
    glm::vec3 reached;
    const dtPolyRef last = walkSurface(from, to, reached);
    // Without a polygon the point keeps the height walkSurface gave it.
    if (last) reached.y = surfaceHeight(last, reached);
    return reached;
}

// Gives the same x and z as moveAlongSurface but saves the height lookup, which cannot change
// them.
glm::vec2 NavMesh::moveAcrossSurface(const glm::vec3& from, const glm::vec3& to) const {
    glm::vec3 reached;
    walkSurface(from, to, reached);
    return {reached.x, reached.z};
}

} // namespace tb
