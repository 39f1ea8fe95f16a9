#pragma once
// A mesh uploaded to GL (needs a current context) and a cache of the primitive meshes.
// Meshes are owned by whoever made them (the cache owns its primitives); the renderer only borrows
// them through MeshInstance, so a mesh must outlive the frames that draw it.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/render/MeshData.h"

namespace tb {

class Mesh {
public:
    explicit Mesh(const MeshData& data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    unsigned vertexArray() const { return vao_; }
    int indexCount() const { return indexCount_; }
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }
    bool fillsBounds() const { return fillsBounds_; } // see MeshData::fillsBounds
    bool closed() const { return closed_; }           // see MeshData::closed
    std::uint32_t id() const { return id_; }          // unique per mesh made in this process

private:
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    int indexCount_ = 0;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
    bool fillsBounds_ = false;
    bool closed_ = false;
    std::uint32_t id_ = 0;
};

class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // Built and uploaded at the first request of each kind.
    const Mesh& get(PrimitiveKind kind);
    void clear() {
        for (auto& m : meshes_) m.reset();
    }

private:
    std::array<std::unique_ptr<Mesh>, kPrimitiveKindCount> meshes_;
};

} // namespace tb
