#pragma once
// Inside the graphics layer: models and their submodels, the per-device
// render queue that holds models until the device flushes, and the back
// end's reads of a model's transforms.

#include <cstdint>
#include <vector>

#include "base/rtl/array.h"
#include "engine/gr/grcombiner.h"
#include "engine/gr/grint.h"

class CIGrModel;

// Submodel flags read from the material's shader flags.
enum : uint32_t {
  GR_SUBMODEL_SECONDARY_TRANSFORMS = 0x4000,
  GR_SUBMODEL_NEEDS_LIGHTS         = 0x80000,
  GR_SUBMODEL_NO_HIT               = 0x4000000,
};
// Material flag: the colour is drawn halved.
enum : uint32_t { GR_MATERIAL_HALF_COLOR = 0x2000 };
// Ray test flag: skip submodels whose shader asks hit tests to.
enum : uint32_t { GR_RAY_SKIP_NO_HIT = 0x1 };

struct CIGrSubmodel {
  uint32_t     modelId, index;
  uint32_t     dynamicId, geosetId;  // one of them DDI_INVALID_ID
  uint32_t     sortOrder;            // 1 to 16
  float        viewDepth;            // written while binning, never negative
  uint32_t     shaderId, shaderFlags, layerSetId, materialFlags;
  // The values this pass draws with, written while binning: the material's,
  // or those of the device's debug mode standing in for it.
  uint32_t     drawShaderId, drawShaderFlags, drawLayerSetId, drawFlags;
  uint32_t     transformState;       // DDI_INVALID_ID until binned
  uint32_t     color;                // ARGB
  HGrLightZone lightZone;            // the model's, copied while binning
  GrBound      bound;                // copied while binning
  // Material constants of this submodel, sorted by index.
  std::vector<DdiMatConst> constants;
  HandleRec*   render;    // geoset or dynamic source handle
  HandleRec*   hit;       // the geoset again, or none
  HGrMaterial  material;
  uint32_t     enabled;
  bool         lit;       // a geoset, or a dynamic source with normals
  CIGrModel*   model;
};

class CIGrModel : public CIGrIdObject {
 public:
  explicit CIGrModel(unsigned submodelCount);
  ~CIGrModel() override;
  // Runs the combiner when a transform changed (or always, with dynamic
  // geometry and bounds); false when the model has no usable program.
  bool Combine(bool bounds);
  // Builds the combine program for the submodels (keeping the world
  // transforms); false, logged, leaves the model undrawn.
  bool BuildProgram(bool keepTransforms);
  // Takes a geometry handle (geoset or dynamic source) or a material for a
  // submodel, releasing the old one.
  void SetGeometry(unsigned index, HandleRec* handle);
  void SetMaterial(unsigned index, HGrMaterial material);

  uint32_t            m_cachedCount = 0;
  CIGrCombiner        m_combiner;
  uint32_t            m_tag     = 0;
  CIGrTransformState* m_frustum = nullptr;
  HGrLightZone        m_lightZone = nullptr;
  uint32_t            m_layer   = 0;
  CArray<GrMatrix>    m_secondaryTransforms;
  uint32_t            m_renderRefCount = 0;
  CIGrSubmodel*       m_submodel;
  unsigned            m_submodelCount;
  CArray<GrMatrix>    m_textureTransforms;
  bool                m_built = false;  // the combiner holds a program for the submodels
  bool                m_loggedMatrix = false;  // a draw asked for a matrix the model lacks
  // The geoset data each submodel's program was built from (none for
  // dynamic geometry), held so that a geoset given new data leaves it intact.
  std::vector<CIGrGeosetData*> m_partData;
};

// The model of a handle (tag and kind checked).
CIGrModel* IGrModelGet(HGrModel model);
// Fetches into the cache what queuing the model reads, in three stages each
// a few models apart (0: the handle, 1: the model, 2: its first submodel and
// part bounds), so that a pass over thousands of models does not wait on
// each in turn.
void IGrModelPrefetch(HGrModel model, unsigned stage);
// Sets a world transform to the identity (text models).
void IGrModelResetTransform(HGrModel model, unsigned world);

// A binned submodel as the render pass sorts, batches and records it,
// captured while binning: the pass then walks these contiguous entries and
// never reads the models' records again, which with thousands of models no
// longer fit the cache.
struct IGrQueuedDraw {
  uint32_t           modelId, submodel, sourceId, transformState, itemFlags, color;  // as drawn
  const DdiMatConst* constants;
  uint32_t           constantCount;
  float              viewDepth;
  uint32_t           shader, shaderFlags, layers;  // the values this pass draws with
  uint32_t           light;                        // its entry in the lights, when lit
  uint8_t            sortOrder;
  bool               dynamic, lit;
};
// What the light layer needs of a lit queued draw, kept apart as most
// draws never read it.
struct IGrQueuedLight {
  HGrLightZone zone;
  GrBound      bound;
};
// The pass's submodels binned by sort group, reused by every pass.
struct IGrRenderBins {
  CArray<IGrQueuedDraw>  groups[GR_SORTS];
  CArray<IGrQueuedLight> lights;
};

// The render queue. Queuing holds a reference on the model and raises its
// render count until the device's next flush (IGrModelEndRender); visible
// submodels are appended to bins->groups[sortOrder]. The device's triangle counter
// of the model's layer (32 of them) grows by what is appended.
void IGrModelQueueRender(uint32_t deviceId, CIGrModel* model, float* layerTriangles, uint32_t layerMask,
                         uint32_t passFlags, IGrRenderBins* bins);
void IGrModelEndRender(uint32_t deviceId);
enum { GR_LAYERS = 32 };

// The render pass's first half: queues and bins the models, orders each
// sort group and returns the groups chained in ascending order.
const CArray<const IGrQueuedDraw*>& IGrRenderBinAndSort(uint32_t deviceId, float* layerTriangles, unsigned count,
                                                 const HGrModel* models, unsigned flags);

// Back-end reads by model id (callback slots 19 and 39 to 43, and the
// direct 3 x 4 read declared in ddi.h).
uint32_t DdiModelGetTag(uint32_t modelId);
void     DdiModelGetDepthPlanes(uint32_t stateId, uint32_t modelId, uint32_t submodel, const float** out);
void     DdiModelGetTransformRecords(uint32_t modelId, uint32_t submodel, uint32_t* count, const GrMatrix** out);
void     DdiModelGetTransforms4x4(uint32_t modelId, uint32_t submodel, uint32_t* count, const float** out);
void     DdiModelGetPerturbMatrices(uint32_t modelId, uint32_t count, const uint32_t* words, const float** out);
void     DdiModelGetTextureMatrices(uint32_t modelId, uint32_t count, const uint32_t* words, const uint32_t* flags,
                                    const float** out);
