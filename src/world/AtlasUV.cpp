/*
 * Whole coordinate arrays are swapped on the mesh: GetUV saves the current ones, RepositionUV
 * derives the cell's version from them, and SetUV writes that version on enabling. GetUV has to
 * come first, since RepositionUV works from originalUV and also writes it back to the mesh.
 */
#include "world/AtlasUV.h"

#include "host/Log.h"

#include <string>

host::MeshData* AtlasUV::Mesh() const {
    if (meshFilter && meshFilter->sharedMesh) return meshFilter->sharedMesh.get();
    if (skinnedMesh && skinnedMesh->sharedMesh) return skinnedMesh->sharedMesh.get();
    return nullptr;
}

void AtlasUV::SetMeshFilter() {
    meshFilter = GetComponent<host::MeshFilter>();
    skinnedMesh = GetComponent<host::SkinnedMeshRenderer>();
}

void AtlasUV::SetUV() {
    if (!meshFilter && !skinnedMesh) SetMeshFilter();
    if (host::MeshData* mesh = Mesh()) mesh->uv = newUV;
}

void AtlasUV::ResetUV() {
    if (host::MeshData* mesh = Mesh()) mesh->uv = originalUV;
}

void AtlasUV::GetUV() {
    if (!meshFilter && !skinnedMesh) SetMeshFilter();
    host::MeshData* mesh = Mesh();
    if (!mesh) return;
    originalUV = mesh->uv;
    host::Log::Info("getUV " + std::to_string(originalUV.size()));
}

void AtlasUV::RepositionUV() {
    ResetUV();
    newUV.clear();
    newUV.reserve(originalUV.size());
    const glm::vec2 cell(static_cast<float>(xIndex), static_cast<float>(yIndex));
    // Shrinks to a quarter, then shifts: (1, 0.5) in cell (2, 1) becomes (0.75, 0.375).
    for (const glm::vec2& uv : originalUV) newUV.push_back(uv * kCell + cell * kCell);
}
