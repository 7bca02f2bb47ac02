/*
 * Keeps CPU geometry and copies it to GL buffers lazily. After editing vertices or indices, call
 * MarkChanged, which refreshes the derived data and clears uploaded_; the next Draw then uploads
 * through Upload. A new context also forces an upload, since the old handles are no longer live.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <utility>

namespace engine {

Mesh::~Mesh() {
    // Only names from the current context are deleted. After a context change the same number
    // could belong to some other object.
    if (vertexArray_.Live())
        glDeleteVertexArrays(1, &vertexArray_.id);
    if (vertexBuffer_.Live())
        glDeleteBuffers(1, &vertexBuffer_.id);
    if (indexBuffer_.Live())
        glDeleteBuffers(1, &indexBuffer_.id);
}

void Mesh::MarkChanged() {
    bounds_ = Bounds{};
    if (!vertices.empty()) {
        bounds_.center = vertices[0].position;
        for (const MeshVertex& v : vertices)
            bounds_.Encapsulate(v.position);
    }
    // Stops at the first triangle whose corner normals are not exactly equal. An index out of
    // range also makes the mesh not flat, and an empty mesh is not flat.
    flatFaces_ = !indices.empty();
    for (size_t i = 0; flatFaces_ && i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
            flatFaces_ = false;
        else
            flatFaces_ = vertices[a].normal == vertices[b].normal && vertices[a].normal == vertices[c].normal;
    }
    uploaded_ = false;
}

// Indices must be in range, as they are not checked here. Call this before MarkChanged, because
// swapping indices does not itself schedule an upload.
void Mesh::FixWinding() {
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const MeshVertex& a = vertices[indices[i]];
        const MeshVertex& b = vertices[indices[i + 1]];
        const MeshVertex& c = vertices[indices[i + 2]];
        // For a clockwise front face in a left-handed frame, (b-a)x(c-a)
        // computed with the usual formula points outwards.
        const Vec3 faceNormal = glm::cross(b.position - a.position, c.position - a.position);
        // With normals (0,0,-1) and corners (0,0,0), (1,0,0), (0,1,0), the cross product is
        // (0,0,1) and the dot product -3, so the last two corners swap. Zero-area triangles give 0
        // and are left alone.
        if (glm::dot(faceNormal, a.normal + b.normal + c.normal) < 0)
            std::swap(indices[i + 1], indices[i + 2]);
    }
}

bool Mesh::Upload() const {
    if (!gl::Device::Available() || vertices.empty() || indices.empty())
        return false;
    // The three objects are created together, so testing the vertex array covers the buffers too.
    // Fresh buffers are empty, hence the reset of uploaded_ even when the data is unchanged.
    if (!vertexArray_.Live()) {
        GLuint ids[2] = {0, 0};
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(2, ids);
        vertexArray_.Set(vao);
        vertexBuffer_.Set(ids[0]);
        indexBuffer_.Set(ids[1]);
        uploaded_ = false;
    }
    // Bound before the buffers because the vertex array records the index buffer and attribute
    // layout. It stays bound on success for Draw to use.
    glBindVertexArray(vertexArray_.id);
    if (!uploaded_) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
        uploaded_ = true;
    }
    return true;
}

void Mesh::Draw() const {
    if (!Upload())
        return;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace engine
