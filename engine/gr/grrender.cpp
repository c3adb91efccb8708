// The model render pass: bins the submodels of a list of models into the
// sort groups, orders each group by its rule, and records the ordered
// stream as draw batches whose lights fit the device's light slots. State
// records are sent only where the shader or layer set changes.
#include <algorithm>
#include <cmath>

#include "base/rtl/err.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"

namespace {

enum : uint32_t { SORT_NEAR_SHADER = 1, SORT_STATE = 2, SORT_FAR_FIRST = 3 };
constexpr uint8_t s_sortType[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};

// Game thread only; reused by every call.
CArray<CIGrSubmodel*> s_groups[GR_SORTS];
CArray<CIGrSubmodel*> s_stream(256);
// Nearest view depth of this pass per layer-set id and per shader id.
CArray<float> s_layerDepth(64), s_shaderDepth(64);

void Cover(CArray<float>* table, uint32_t id, float fill) {
  while (table->Count() <= id)
    table->Add(fill);
}

void Lower(CArray<float>* table, uint32_t id, float depth) {
  Cover(table, id, INFINITY);
  if (depth < (*table)[id])
    (*table)[id] = depth;
}

bool StateLess(const CIGrSubmodel* a, const CIGrSubmodel* b) {
  if (a->drawShaderId != b->drawShaderId)
    return a->drawShaderId < b->drawShaderId;
  if (a->drawLayerSetId != b->drawLayerSetId)
    return a->drawLayerSetId < b->drawLayerSetId;
  return a->transformState < b->transformState;
}

// Shaders front to back by their nearest submodel, within a shader layer
// sets front to back, then by transform state.
bool NearShaderLess(const CIGrSubmodel* a, const CIGrSubmodel* b) {
  float sa = s_shaderDepth[a->drawShaderId], sb = s_shaderDepth[b->drawShaderId];
  if (sa != sb)
    return sa < sb;
  if (a->drawShaderId != b->drawShaderId)
    return a->drawShaderId < b->drawShaderId;
  float la = s_layerDepth[a->drawLayerSetId], lb = s_layerDepth[b->drawLayerSetId];
  if (la != lb)
    return la < lb;
  if (a->drawLayerSetId != b->drawLayerSetId)
    return a->drawLayerSetId < b->drawLayerSetId;
  return a->transformState < b->transformState;
}

bool FarFirstLess(const CIGrSubmodel* a, const CIGrSubmodel* b) {
  if (a->viewDepth != b->viewDepth)
    return a->viewDepth > b->viewDepth;
  return StateLess(a, b);
}

void SortGroup(unsigned group) {
  CArray<CIGrSubmodel*>& g = s_groups[group];
  switch (s_sortType[group]) {
    case SORT_NEAR_SHADER:
      std::sort(g.begin(), g.end(), NearShaderLess);
      break;
    case SORT_STATE:
      std::sort(g.begin(), g.end(), StateLess);
      break;
    case SORT_FAR_FIRST:
      std::sort(g.begin(), g.end(), FarFirstLess);
      break;
    default:
      ASSERTMSG(false, "No valid case for switch variable 's_sortType[sortGroup]'");
  }
}

// Records stream[first, last) as one batch of byteCount bytes.
void RecordBatch(uint32_t deviceId, size_t first, size_t last, uint32_t byteCount) {
  uint8_t* header = static_cast<uint8_t*>(IGrDeviceQueueAlloc(deviceId, 2, sizeof(DdiCmdDrawBatch)));
  DdiCmdDrawBatch batch{sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH, GrLightGetGlobalAmbient(), byteCount};
  memcpy(header, &batch, sizeof(batch));
  uint32_t lastShader = DDI_INVALID_ID, lastLayers = DDI_INVALID_ID, lastGroup = 0, run = 0;
  for (size_t i = first; i < last; ++i) {
    const CIGrSubmodel* s = s_stream[i];
    if (s->drawShaderId != lastShader) {
      DdiCmdBatchShader r{sizeof(r), DDI_CMD_BATCH_SHADER, s->drawShaderId, s->drawShaderFlags};
      memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(r)), &r, sizeof(r));
      lastShader = s->drawShaderId;
    }
    if (s->drawLayerSetId != lastLayers) {
      DdiCmdBatchLayers r{sizeof(r), DDI_CMD_BATCH_LAYERS, s->drawLayerSetId, s_layerDepth[s->drawLayerSetId]};
      memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(r)), &r, sizeof(r));
      lastLayers = s->drawLayerSetId;
    }
    if (s->sortOrder != lastGroup || s_sortType[s->sortOrder] == SORT_STATE)
      ++run;
    lastGroup = s->sortOrder;
    bool       dynamic = s->dynamicId != DDI_INVALID_ID;
    DdiCmdDraw d{};
    d.size           = sizeof(d);
    d.code           = dynamic ? DDI_CMD_DRAW_DYNAMIC : DDI_CMD_DRAW_GEOSET;
    d.modelId        = s->modelId;
    d.submodel       = s->index;
    d.sourceId       = dynamic ? s->dynamicId : s->geosetId;
    d.transformState = s->transformState;
    d.itemFlags      = s->drawFlags;
    d.color          = s->drawFlags & GR_MATERIAL_HALF_COLOR ? (s->color >> 1) & 0x7F7F7F7F : s->color;
    d.run            = run;
    d.lightMask      = s->lightMask;
    d.constants      = s->constants.empty() ? 0 : (uintptr_t)s->constants.data();
    d.constantCount  = (uint32_t)s->constants.size();
    memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(d)), &d, sizeof(d));
  }
}

}  // namespace

const CArray<CIGrSubmodel*>& IGrRenderBinAndSort(uint32_t deviceId, float* layerTriangles, unsigned count,
                                                 const HGrModel* models, unsigned flags) {
  for (CArray<CIGrSubmodel*>& g : s_groups) {
    g.SetGrowStep(64);
    g.SetCount(0);
  }
  for (unsigned i = 0; i < count; ++i)
    IGrModelQueueRender(deviceId, IGrModelGet(models[i]), layerTriangles, 0xFFFFFFFF, flags & 0xFF, s_groups);

  // Nearest depths per layer set and per shader.
  if (!(flags & 1)) {
    for (float& d : s_layerDepth)
      d = INFINITY;
    for (float& d : s_shaderDepth)
      d = INFINITY;
    for (unsigned g = GR_SORTS; g-- > 1;)
      for (const CIGrSubmodel* s : s_groups[g]) {
        Lower(&s_layerDepth, s->drawLayerSetId, s->viewDepth);
        Lower(&s_shaderDepth, s->drawShaderId, s->viewDepth);
      }
  } else {
    for (unsigned g = GR_SORTS; g-- > 1;)
      for (const CIGrSubmodel* s : s_groups[g]) {
        Cover(&s_layerDepth, s->drawLayerSetId, 0);
        Cover(&s_shaderDepth, s->drawShaderId, 0);
      }
  }
  ASSERTMSG(!s_groups[GR_SORT_DEFAULT].Count(), "!array[GR_SORT_DEFAULT].Count()");
  s_stream.SetCount(0);
  for (unsigned g = 1; g < GR_SORTS; ++g) {
    if (!s_groups[g].Count())
      continue;
    SortGroup(g);
    s_stream.Add(s_groups[g].Count(), s_groups[g].Ptr());
  }
  return s_stream;
}

void GrDeviceRenderModels(HGrDevice device, unsigned count, const HGrModel* models, unsigned flags) {
  GrRenderDevice dev = IGrDeviceBeginRender(device);
  IGrPerfAdd(GR_COUNTER_RENDER_CALLS, 1);
  IGrPerfAdd(GR_COUNTER_MODELS, count);
  IGrRenderBinAndSort(dev.id, dev.layerTriangles, count, models, flags);

  // Batches: each ends before the submodel whose lights no longer fit the
  // device's slots beside those the batch already uses.
  size_t n = s_stream.Count();
  for (size_t first = 0; first < n;) {
    uint32_t used = 0, bytes = sizeof(DdiCmdDrawBatch);
    uint32_t lastShader = DDI_INVALID_ID, lastLayers = DDI_INVALID_ID;
    size_t   last = first;
    for (; last < n; ++last) {
      CIGrSubmodel* s = s_stream[last];
      s->lightMask    = 0;
      if ((dev.debug || (s->drawShaderFlags & GR_SUBMODEL_NEEDS_LIGHTS)) && s->lit) {
        uint32_t mask = 0;
        if (!GrLightSelect(dev.id, s->lightZone, nullptr, s->bound, true, &mask, &used) && last > first)
          break;
        s->lightMask = mask;
      }
      if (s->drawShaderId != lastShader)
        bytes += sizeof(DdiCmdBatchShader);
      if (s->drawLayerSetId != lastLayers)
        bytes += sizeof(DdiCmdBatchLayers);
      lastShader = s->drawShaderId;
      lastLayers = s->drawLayerSetId;
      bytes += sizeof(DdiCmdDraw);
    }
    RecordBatch(dev.id, first, last, bytes);
    first = last;
  }
}
