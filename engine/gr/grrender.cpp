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

// A submodel's sort keys copied beside it: the sorts compare these
// contiguous entries instead of reaching into submodels scattered over the
// heap, so that sorting thousands of them stays in the cache.
struct SortEntry {
  float         depth;       // the submodel's, or its shader's nearest
  uint32_t      shader;
  float         layerDepth;  // its layer set's nearest
  uint32_t      layers;
  uint32_t      state;
  CIGrSubmodel* submodel;
};
CArray<SortEntry> s_sortEntries(256);

bool StateLess(const SortEntry& a, const SortEntry& b) {
  if (a.shader != b.shader)
    return a.shader < b.shader;
  if (a.layers != b.layers)
    return a.layers < b.layers;
  return a.state < b.state;
}

// Shaders front to back by their nearest submodel, within a shader layer
// sets front to back, then by transform state.
bool NearShaderLess(const SortEntry& a, const SortEntry& b) {
  if (a.depth != b.depth)
    return a.depth < b.depth;
  if (a.shader != b.shader)
    return a.shader < b.shader;
  if (a.layerDepth != b.layerDepth)
    return a.layerDepth < b.layerDepth;
  if (a.layers != b.layers)
    return a.layers < b.layers;
  return a.state < b.state;
}

bool FarFirstLess(const SortEntry& a, const SortEntry& b) {
  if (a.depth != b.depth)
    return a.depth > b.depth;
  return StateLess(a, b);
}

// Sorts the group's entries e[0, count) by the group's rule.
void SortGroup(unsigned group, SortEntry* e, unsigned count) {
  const uint8_t type = s_sortType[group];
  // The same comparisons on the same sequence as sorting the pointers, so
  // the order (of equal keys too) is the same.
  switch (type) {
    case SORT_NEAR_SHADER:
      for (unsigned i = 0; i < count; ++i) {
        e[i].depth      = s_shaderDepth[e[i].shader];
        e[i].layerDepth = s_layerDepth[e[i].layers];
      }
      std::sort(e, e + count, NearShaderLess);
      break;
    case SORT_STATE:
      std::sort(e, e + count, StateLess);
      break;
    case SORT_FAR_FIRST:
      std::sort(e, e + count, FarFirstLess);
      break;
    default:
      ASSERTMSG(false, "No valid case for switch variable 's_sortType[sortGroup]'");
  }
}

// A submodel's draw as the batch records it, gathered while the batch is
// measured so that recording it reads contiguous memory.
struct DrawItem {
  DdiCmdDraw draw;
  uint32_t   shader, shaderFlags, layers, sortOrder;
};
CArray<DrawItem> s_drawItems(256);

void GatherDraw(const CIGrSubmodel* s, DrawItem* item) {
  bool        dynamic = s->dynamicId != DDI_INVALID_ID;
  DdiCmdDraw& d       = item->draw;
  d                   = DdiCmdDraw{};  // packed: no padding left unset
  d.size              = sizeof(d);
  d.code              = dynamic ? DDI_CMD_DRAW_DYNAMIC : DDI_CMD_DRAW_GEOSET;
  d.modelId           = s->modelId;
  d.submodel          = s->index;
  d.sourceId          = dynamic ? s->dynamicId : s->geosetId;
  d.transformState    = s->transformState;
  d.itemFlags         = s->drawFlags;
  d.color             = s->drawFlags & GR_MATERIAL_HALF_COLOR ? (s->color >> 1) & 0x7F7F7F7F : s->color;
  d.lightMask         = s->lightMask;
  d.constants         = s->constants.empty() ? 0 : (uintptr_t)s->constants.data();
  d.constantCount     = (uint32_t)s->constants.size();
  item->shader        = s->drawShaderId;
  item->shaderFlags   = s->drawShaderFlags;
  item->layers        = s->drawLayerSetId;
  item->sortOrder     = s->sortOrder;
}

// Records the gathered draws as one batch of byteCount bytes.
void RecordBatch(uint32_t deviceId, uint32_t byteCount) {
  uint8_t* header = static_cast<uint8_t*>(IGrDeviceQueueAlloc(deviceId, 2, sizeof(DdiCmdDrawBatch)));
  DdiCmdDrawBatch batch{sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH, GrLightGetGlobalAmbient(), byteCount};
  memcpy(header, &batch, sizeof(batch));
  uint32_t lastShader = DDI_INVALID_ID, lastLayers = DDI_INVALID_ID, lastGroup = 0, run = 0;
  for (DrawItem& item : s_drawItems) {
    if (item.shader != lastShader) {
      DdiCmdBatchShader r{sizeof(r), DDI_CMD_BATCH_SHADER, item.shader, item.shaderFlags};
      memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(r)), &r, sizeof(r));
      lastShader = item.shader;
    }
    if (item.layers != lastLayers) {
      DdiCmdBatchLayers r{sizeof(r), DDI_CMD_BATCH_LAYERS, item.layers, s_layerDepth[item.layers]};
      memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(r)), &r, sizeof(r));
      lastLayers = item.layers;
    }
    if (item.sortOrder != lastGroup || s_sortType[item.sortOrder] == SORT_STATE)
      ++run;
    lastGroup      = item.sortOrder;
    item.draw.run  = run;
    memcpy(IGrDeviceQueueAlloc(deviceId, 2, sizeof(item.draw)), &item.draw, sizeof(item.draw));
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
  ASSERTMSG(!s_groups[GR_SORT_DEFAULT].Count(), "!array[GR_SORT_DEFAULT].Count()");

  // One walk over the binned submodels takes the nearest depths per layer
  // set and per shader and copies the sort keys, group after group.
  uint32_t binned = 0;
  for (unsigned g = 1; g < GR_SORTS; ++g)
    binned += s_groups[g].Count();
  s_sortEntries.SetCount(binned);
  if (!(flags & 1)) {
    for (float& d : s_layerDepth)
      d = INFINITY;
    for (float& d : s_shaderDepth)
      d = INFINITY;
  }
  SortEntry* e = s_sortEntries.Ptr();
  for (unsigned g = 1; g < GR_SORTS; ++g)
    for (CIGrSubmodel* s : s_groups[g]) {
      if (!(flags & 1)) {
        Lower(&s_layerDepth, s->drawLayerSetId, s->viewDepth);
        Lower(&s_shaderDepth, s->drawShaderId, s->viewDepth);
      } else {
        Cover(&s_layerDepth, s->drawLayerSetId, 0);
        Cover(&s_shaderDepth, s->drawShaderId, 0);
      }
      *e++ = SortEntry{s->viewDepth, s->drawShaderId, 0, s->drawLayerSetId, s->transformState, s};
    }

  s_stream.SetCount(binned);
  e = s_sortEntries.Ptr();
  for (unsigned g = 1; g < GR_SORTS; ++g) {
    const unsigned n = s_groups[g].Count();
    if (!n)
      continue;
    SortGroup(g, e, n);
    CIGrSubmodel** out = s_stream.Ptr() + (e - s_sortEntries.Ptr());
    for (unsigned i = 0; i < n; ++i)
      out[i] = e[i].submodel;
    e += n;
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
    s_drawItems.SetCount(0);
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
      s_drawItems.SetCount(s_drawItems.Count() + 1);
      GatherDraw(s, &s_drawItems[s_drawItems.Count() - 1]);
    }
    RecordBatch(dev.id, bytes);
    first = last;
  }
}
