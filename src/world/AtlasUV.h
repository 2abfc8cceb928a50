#pragma once
// Shows one cell of a 4 × 4 texture atlas on a shared mesh, so many objects can share one
// texture: `newUV` (made from `originalUV` by RepositionUV) is written to the mesh.
#include "host/Object.h"
#include "host/Render.h"

#include <vector>

class AtlasUV : public host::Behaviour<AtlasUV> {
public:
    static constexpr float kCell = 0.25f;  // one cell of the 4 × 4 atlas

    host::Ref<host::MeshFilter> meshFilter;
    host::Ref<host::SkinnedMeshRenderer> skinnedMesh;
    int xIndex = 0;
    int yIndex = 0;
    std::vector<glm::vec2> originalUV;
    std::vector<glm::vec2> newUV;

    void SetUV();
    void ResetUV();
    void GetUV();
    void RepositionUV();
    void SetMeshFilter();

    void OnEnable() override { SetUV(); }

private:
    host::MeshData* Mesh() const;
};
