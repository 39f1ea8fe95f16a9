/*
 * Uploads vertex and index data into GL buffers recorded in one vertex array, and makes the
 * primitive meshes on demand through the cache.
 */
#include "platform/render/Mesh.h"

#include <atomic>
#include <cstddef>

#include <epoxy/gl.h>

namespace tb {

namespace {
// Atomic, so meshes made on different threads still get different ids.
std::atomic<std::uint32_t> g_nextMeshId{1};
}

Mesh::Mesh(const MeshData& data)
        : indexCount_(static_cast<int>(data.indices.size())), fillsBounds_(data.fillsBounds), closed_(data.closed),
          id_(g_nextMeshId++) {
    // Bounds are measured from the vertices, so they hold even if computeBounds was not called on
    // the data; an empty mesh keeps zero bounds.
    if (!data.vertices.empty()) {
        boundsMin_ = boundsMax_ = data.vertices.front().position;
        for (const MeshVertex& v : data.vertices) {
            boundsMin_ = glm::min(boundsMin_, v.position);
            boundsMax_ = glm::max(boundsMax_, v.position);
        }
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // Attributes 0 and 1 are position and normal; the vertex shaders must use the same locations.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The vertex array remembers its index buffer, so it is unbound while that buffer is still
    // bound.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Mesh::~Mesh() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

const Mesh& MeshCache::get(PrimitiveKind kind) {
    auto& slot = meshes_[static_cast<std::size_t>(kind)];
    // The returned reference stays valid until clear() destroys the mesh.
    if (!slot) slot = std::make_unique<Mesh>(makePrimitive(kind));
    return *slot;
}

} // namespace tb
