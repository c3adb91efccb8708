#pragma once
// Cloth: a triangle mesh whose first vertices ride on a model's bones while
// the others are simulated (Verlet at 30 steps a second, distance
// constraints, collision shapes on bones, inertia against the model's own
// movement) and drawn interpolated between the last two steps. A cloth is a
// dynamic geometry source; every count and index that a model file supplies
// is checked by the call that takes it.

#include <cstdint>

#include "engine/gr/grdynaset.h"
#include "engine/gr/img/imgreg.h"

DECLARE_HANDLE_TYPE(HGrCloth);  // 'grgm'

enum : uint32_t {
  GR_CLOTH_DOUBLE_SIDED     = 1,
  GR_CLOTH_NORMALIZE_NORMALS = 2,
  GR_CLOTH_SOFT_LOCK        = 4,
};
enum : uint32_t {
  GR_CLOTH_COLLIDE_CYLINDER = 0,
  GR_CLOTH_COLLIDE_PLANE    = 1,
  GR_CLOTH_COLLIDE_SPHERE   = 2,
};
// Double-sided cloth indexes its second copy of the vertices with 16 bits.
enum : uint32_t { GR_CLOTH_MAX_VERTICES = 65536, GR_CLOTH_MAX_DOUBLE_SIDED = 32768 };
constexpr float GR_CLOTH_STEP = 1.0f / 30.0f;

// vertices: per vertex its position then texCoordCount (u, v) pairs.
// vertGroups: a bone of the submodel's palette per locked vertex (per vertex
// with GR_CLOTH_SOFT_LOCK), or none for bone 0. The four group arguments go
// to the dynamic source. None, logged, for a description that does not hold.
HGrCloth GrClothCreate(uint32_t texCoordCount, uint32_t vertexCount, const float* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t numLockedVerts, const uint32_t* vertGroups,
                       uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformIndexCount,
                       const uint32_t* transformIndices, uint32_t flags);
// The program-wide switch; while it is off no cloth steps or draws.
void     GrClothEnable(bool enable);
bool     GrClothIsEnabled();
// The setters refuse (false, logged) what does not fit the cloth.
bool     GrClothAddCollision(HGrCloth cloth, uint32_t type, uint32_t bone, const float center[3],
                             const float axis[3], float radius);
bool     GrClothSetConstraints(HGrCloth cloth, uint32_t lod, uint32_t count, const uint16_t* pairs,
                               const float* restLengths);
bool     GrClothAddLod(HGrCloth cloth, uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices,
                       const float* weights, const uint16_t* parents);
void     GrClothSetLod(HGrCloth cloth, uint32_t lod);
bool     GrClothSetSoftLock(HGrCloth cloth, uint32_t count, const float* weights);

// What a step reads of the model that carries the cloth: its user value, the
// submodel's bone palette (locked vertices) and the model's bones (shapes).
struct GrClothPose {
  uint32_t        userValue;
  uint32_t        paletteCount;
  const GrMatrix* palette;
  uint32_t        boneCount;
  const GrMatrix* bones;
};
// One call a frame. False, logged, when the model gives no pose that fits.
bool GrClothUpdate(HGrCloth cloth, float elapsed, uint32_t iterations, HGrModel model, uint32_t submodel,
                   const float force[3], float inertiaDivisor);
bool GrClothStep(HGrCloth cloth, float elapsed, uint32_t iterations, const GrClothPose& pose, const float force[3],
                 float inertiaDivisor);
// The model's pose for a submodel; false when the model gives none.
bool IGrModelGetClothPose(HGrModel model, uint32_t submodel, GrClothPose* out);

// Vertex writers, keyed by {texture-coordinate sets, back face}.
class CGrClothWriter : public IGrRegistryEntry {
 public:
  virtual void Write(uint8_t* dest, uint32_t count, const GrPoint3* positions, const GrPoint3* normals,
                     const float* texCoords) const = 0;

 protected:
  CGrClothWriter(uint32_t texCoordCount, uint32_t backFace);
};
IGrRegistry&          GrClothWriterRegistry();
const CGrClothWriter* GrClothFindWriter(uint32_t texCoordCount, uint32_t backFace);

// Inside: what tests and the back end read.
struct ClothConstraint {
  uint32_t index[2];
  float    restLength;
};
struct ClothCollision {
  uint32_t type;
  uint32_t bone;
  GrPoint3 center;
  GrPoint3 axis;
  float    radius;
};
struct ClothLodWeight {
  float    weight[3];
  uint16_t parent[3];
};
struct ClothPositionSet {
  CArray<GrPoint3>        cur, prev;
  uint32_t                vertexCount = 0;
  CArray<ClothConstraint> constraints;
  CArray<GrPoint3>        lockedRest, lockedWorld;
};

class CIGrCloth : public CIGrDynamicSource {
 public:
  CIGrCloth(uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformIndexCount,
            const uint32_t* transformIndices)
      : CIGrDynamicSource(groupCount, groupTransformCounts, transformIndexCount, transformIndices) {}

  uint32_t GetUserValue() override { return m_modelValue; }
  uint32_t GetVertexFvf() override { return m_fvf; }
  bool     OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                          uint16_t* indices, const GrMatrix* palette, const GrMatrix* view, uint32_t* transformed,
                          uint32_t passThrough) override;
  uint32_t GetIndexCount() override;
  uint32_t GetVertexCount() override;

  void SetUpLevel(uint32_t lod, uint32_t vertexCount, uint32_t stride, const float* source, uint32_t indexCount,
                  const uint16_t* indices);
  bool Step(float elapsed, uint32_t iterations, const GrClothPose& pose, const float force[3], float divisor);
  void ScaleRestLengths(float factor);
  void Relax(ClothPositionSet& c, const GrClothPose& pose);
  void ComputeNormals();

  ClothPositionSet       m_cps[2];
  uint32_t               m_modelValue  = 0;
  uint32_t               m_doubleSided = 0;
  uint32_t               m_needsReset  = 1;
  uint32_t               m_flags       = 0;
  uint32_t               m_fvf         = 0;
  CArray<uint16_t>       m_ib[2];
  GrMatrix               m_transform{};
  GrMatrix               m_prevTransform{};
  float                  m_scale           = 1;
  uint32_t               m_lodLevel        = 0;
  float                  m_timeAccum       = 0;
  CArray<GrPoint3>       m_normals, m_normalsPrev;
  uint32_t               m_numLockedVerts  = 0;
  uint32_t               m_numLodLevels    = 1;
  CArray<ClothCollision> m_collisions;
  uint32_t               m_vertexSize      = 0;
  CArray<float>          m_texCoords;
  uint32_t               m_texCoordCount   = 1;
  CArray<ClothLodWeight> m_lodWeights;
  uint32_t               m_lodVertexCount[2] = {0, 0};
  CArray<uint32_t>       m_vertGroups;
  CArray<GrPoint3>       m_restPositions;
  CArray<float>          m_softLock;
  // Checks against the palette of a step: the largest bone of m_vertGroups,
  // and the palette size of the last step (0 before the first).
  uint32_t               m_maxGroup          = 0;
  uint32_t               m_stepPaletteCount  = 0;
  bool                   m_loggedBone        = false;
};

// The cloth of a handle, or none (logged) for another kind of source.
CIGrCloth* IGrClothGet(HGrCloth cloth);
