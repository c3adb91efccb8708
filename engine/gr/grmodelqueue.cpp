// The model render queue: each device holds the models drawn on it until it
// flushes, and a queued model's visible submodels are culled against the
// transform state it captured and binned by sort group.
#include <cmath>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/grdebug.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"

namespace {

// One row per device id; rows and their storage are reused every frame.
std::vector<std::vector<CIGrModel*>> s_rows;


// Triangles and vertices a submodel draws now.
void Counts(const CIGrSubmodel& s, uint32_t* triangles, uint32_t* vertices) {
  if (s.dynamicId != DDI_INVALID_ID) {
    CIGrDynamicSource* d = IGrDynamicLookup(s.dynamicId);
    uint32_t           i = d->GetIndexCount();
    *vertices            = d->GetVertexCount();
    *triangles           = (i ? i : *vertices) / 3;
  } else {
    const CIGrGeosetData& d = *static_cast<CIGrGeoset*>(IGrIdLookup(DDI_ID_GEOSET, s.geosetId))->m_data;
    *triangles              = d.m_indexCount / 3;
    *vertices               = d.m_activeVertexCount;
  }
}

}  // namespace

void IGrModelQueueRender(uint32_t deviceId, CIGrModel* m, float* layerTriangles, uint32_t layerMask,
                         uint32_t passFlags, IGrRenderBins* bins) {
  if (deviceId >= s_rows.size())
    s_rows.resize(deviceId + 1);
  // The row's reference keeps the model alive until the flush even when its
  // owner closes it first.
  IGrAddRef(m);
  ++m->m_renderRefCount;
  s_rows[deviceId].push_back(m);

  if (!(layerMask >> (m->m_layer & 31) & 1))
    return;
  if (!m->Combine(true))
    return;
  ASSERTMSG(m->m_frustum, "m_frustum");
  uint32_t       stateId;
  const GrPlane* planes;
  const GrPlane* occluders;
  float          depth;
  unsigned       occluderCount;
  IGrTransformStateGetCullData(m->m_frustum, &stateId, &planes, &depth, &occluderCount, &occluders);
  unsigned   quality = IGrDeviceGetShaderQuality(deviceId);
  CIGrDebug* debug   = IGrDeviceGetDebug(deviceId);

  uint32_t drawn = 0, triangleSum = 0, vertexSum = 0;
  for (unsigned i = 0; i < m->m_submodelCount; ++i) {
    CIGrSubmodel& s = m->m_submodel[i];
    if (!s.enabled || !GrMaterialIsRenderable(s.material))
      continue;
    const GrBound& bound = m->m_combiner.GetBound(i);
    float          viewDepth;
    if (!GrBoundCull(bound, planes, depth, occluderCount, occluders, &viewDepth))
      continue;
    s.viewDepth = viewDepth > 0 ? viewDepth : 0;  // NaN too
    if ((passFlags & 2) ? s.sortOrder != 16 : s.sortOrder == 16)
      continue;
    uint32_t triangles, vertices;
    Counts(s, &triangles, &vertices);
    // A dynaset whose vertex lock was refused keeps its indices but has no
    // vertices (logged by the dynaset): nothing to draw.
    if (!triangles || !vertices)
      continue;
    s.transformState = stateId;
    s.lightZone      = m->m_lightZone;
    s.bound          = bound;
    s.drawShaderId    = s.shaderId;
    s.drawShaderFlags = s.shaderFlags;
    s.drawLayerSetId  = s.layerSetId;
    s.drawFlags       = s.materialFlags;
    if (debug)
      IGrDebugSubstitute(debug, &s.drawShaderId, &s.drawShaderFlags, &s.drawLayerSetId, &s.drawFlags);
    ASSERTMSG(s.sortOrder < GR_SORTS, "submodel->sortOrder < GR_SORTS");
    IGrQueuedDraw* q  = bins->groups[s.sortOrder].New();
    q->modelId        = s.modelId;
    q->submodel       = s.index;
    q->dynamic        = s.dynamicId != DDI_INVALID_ID;
    q->sourceId       = q->dynamic ? s.dynamicId : s.geosetId;
    q->transformState = s.transformState;
    q->itemFlags      = s.drawFlags;
    q->color          = s.drawFlags & GR_MATERIAL_HALF_COLOR ? (s.color >> 1) & 0x7F7F7F7F : s.color;
    q->constants      = s.constants.empty() ? nullptr : s.constants.data();
    q->constantCount  = (uint32_t)s.constants.size();
    q->viewDepth      = s.viewDepth;
    q->shader         = s.drawShaderId;
    q->shaderFlags    = s.drawShaderFlags;
    q->layers         = s.drawLayerSetId;
    q->sortOrder      = (uint8_t)s.sortOrder;
    q->lit            = s.lit;
    q->light          = 0;
    if (s.lit) {
      q->light = bins->lights.Count();
      bins->lights.Add(IGrQueuedLight{s.lightZone, bound});
    }
    ++drawn;
    IGrMaterialMarkPreload(s.material, deviceId, quality, s.viewDepth);
    layerTriangles[m->m_layer & 31] += (float)triangles;
    triangleSum += triangles;
    vertexSum += vertices;
  }
  IGrPerfAdd(GR_COUNTER_TRIANGLES, triangleSum);
  IGrPerfAdd(GR_COUNTER_VERTICES, vertexSum);
  IGrPerfAdd(GR_COUNTER_SUBMODELS, m->m_submodelCount);
  IGrPerfAdd(GR_COUNTER_SUBMODELS_DRAWN, drawn);
  IGrPerfAdd(GR_COUNTER_TRANSFORMS, m->m_textureTransforms.Count() + m->m_combiner.GetWorldCount());
}

void IGrModelEndRender(uint32_t deviceId) {
  if (deviceId >= s_rows.size())
    return;
  std::vector<CIGrModel*>& row = s_rows[deviceId];
  // A model whose last reference this was is destroyed here; its
  // destructor may queue records but never queues models.
  for (size_t i = 0; i < row.size(); ++i) {
    if (i + 8 < row.size()) {
      __builtin_prefetch(row[i + 8]);
      __builtin_prefetch(&row[i + 8]->m_renderRefCount);
    }
    CIGrModel* m = row[i];
    ASSERTMSG(m->m_renderRefCount, "m_renderRefCount");
    --m->m_renderRefCount;
    IGrRelease(m);
  }
  row.clear();
}
