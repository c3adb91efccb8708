// The model render pass: bins the submodels of a list of models into the
// sort groups, orders each group by its rule, and records the ordered
// stream as draw batches whose lights fit the device's light slots. State
// records are sent only where the shader or layer set changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"

namespace {

enum : uint32_t { SORT_NEAR_SHADER = 1, SORT_STATE = 2, SORT_FAR_FIRST = 3 };
constexpr uint8_t s_sortType[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};

// Game thread only; reused by every call.
IGrRenderBins                s_bins;
CArray<const IGrQueuedDraw*> s_stream(256);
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

// Each group is sorted in time linear in its size: each key field's
// distinct values (a few shaders, layer sets and transform states against
// thousands of draws) are ranked in the field's order, the ranks packed into
// one integer key per draw, and the keys put in order by a stable radix sort.
// Draws with equal keys keep the order they were binned in.

// Ids are small indices; one beyond this leaves its group to a comparison
// sort rather than grow the rank tables.
constexpr uint32_t RANK_ID_LIMIT = 1u << 20;

// One key field's ranks, indexed by id: rank[id] is valid where stamp[id]
// is the current stamp.
struct FieldRanks {
  CArray<uint32_t> stamp{256}, rank{256};
  CArray<uint32_t> ids{64};  // the distinct ids of the group being sorted
  uint32_t         current = 0;
};
FieldRanks s_ranks[3];  // shader, layer set, transform state

void GrowZeroed(CArray<uint32_t>* table, uint32_t count) {
  uint32_t old = table->Count();
  if (count > old) {
    table->SetCount(count);
    memset(table->Ptr() + old, 0, (size_t)(count - old) * sizeof(uint32_t));
  }
}

// Bits that hold the ranks 0 to distinct - 1.
uint32_t RankBits(uint32_t distinct) {
  uint32_t bits = 0;
  while (bits < 32 && (1u << bits) < distinct)
    ++bits;
  return bits;
}

// Ranks the distinct values field(e[i]) in the order less gives; false when
// an id is too large for the tables.
template <class Field, class Less>
bool RankField(FieldRanks* r, const IGrQueuedDraw* e, unsigned n, Field field, Less less, uint32_t* bits) {
  if (!++r->current) {  // the stamps wrapped: start the table afresh
    memset(r->stamp.Ptr(), 0, r->stamp.Bytes());
    r->current = 1;
  }
  r->ids.SetCount(0);
  for (unsigned i = 0; i < n; ++i) {
    uint32_t id = field(e[i]);
    if (id >= RANK_ID_LIMIT)
      return false;
    if (id >= r->stamp.Count()) {
      GrowZeroed(&r->stamp, id + 1);
      GrowZeroed(&r->rank, id + 1);
    }
    if (r->stamp[id] != r->current) {
      r->stamp[id] = r->current;
      r->ids.Add(id);
    }
  }
  std::sort(r->ids.begin(), r->ids.end(), less);
  for (uint32_t k = 0; k < r->ids.Count(); ++k)
    r->rank[r->ids[k]] = k;
  *bits = RankBits(r->ids.Count());
  return true;
}

uint32_t Shader(const IGrQueuedDraw& q) { return q.shader; }
uint32_t Layers(const IGrQueuedDraw& q) { return q.layers; }
uint32_t State(const IGrQueuedDraw& q) { return q.transformState; }
bool     IdLess(uint32_t a, uint32_t b) { return a < b; }

// The group's rules on the draws themselves, for groups whose keys do not
// pack into 64 bits.
bool StateLess(const IGrQueuedDraw* a, const IGrQueuedDraw* b) {
  if (a->shader != b->shader)
    return a->shader < b->shader;
  if (a->layers != b->layers)
    return a->layers < b->layers;
  return a->transformState < b->transformState;
}

// Shaders front to back by their nearest submodel, within a shader layer
// sets front to back, then by transform state.
bool NearShaderLess(const IGrQueuedDraw* a, const IGrQueuedDraw* b) {
  float da = s_shaderDepth[a->shader], db = s_shaderDepth[b->shader];
  if (da != db)
    return da < db;
  if (a->shader != b->shader)
    return a->shader < b->shader;
  float la = s_layerDepth[a->layers], lb = s_layerDepth[b->layers];
  if (la != lb)
    return la < lb;
  if (a->layers != b->layers)
    return a->layers < b->layers;
  return a->transformState < b->transformState;
}

bool FarFirstLess(const IGrQueuedDraw* a, const IGrQueuedDraw* b) {
  if (a->viewDepth != b->viewDepth)
    return a->viewDepth > b->viewDepth;
  return StateLess(a, b);
}

struct Keyed {
  uint64_t key;
  uint32_t index;
};
CArray<Keyed>    s_keyed(256), s_keyedSwap(256);
CArray<uint32_t> s_counts(2048);

// Stable least-significant-digit radix sort of the n entries of a by keys
// of `bits` bits, b being room for as many; returns the one holding them.
const Keyed* RadixSort(Keyed* a, Keyed* b, uint32_t n, uint32_t bits) {
  if (!bits)
    return a;
  const uint32_t passes = (bits + 10) / 11, digit = (bits + passes - 1) / passes;
  const uint32_t buckets = 1u << digit;
  s_counts.SetCount(buckets);
  uint32_t* count = s_counts.Ptr();
  for (uint32_t p = 0; p < passes; ++p) {
    const uint32_t shift = p * digit;
    memset(count, 0, buckets * sizeof(uint32_t));
    for (uint32_t i = 0; i < n; ++i)
      ++count[(a[i].key >> shift) & (buckets - 1)];
    for (uint32_t d = 0, sum = 0; d < buckets; ++d) {
      uint32_t c = count[d];
      count[d]   = sum;
      sum += c;
    }
    for (uint32_t i = 0; i < n; ++i)
      b[count[(a[i].key >> shift) & (buckets - 1)]++] = a[i];
    std::swap(a, b);
  }
  return a;
}

// Orders the group's draws e[0, n) by the group's rule into out[0, n).
void SortGroup(unsigned group, const IGrQueuedDraw* e, unsigned n, const IGrQueuedDraw** out) {
  const uint8_t type = s_sortType[group];
  ASSERTMSG(type == SORT_NEAR_SHADER || type == SORT_STATE || type == SORT_FAR_FIRST,
            "No valid case for switch variable 's_sortType[sortGroup]'");
  uint32_t bits[3] = {};
  bool     packed;
  if (type == SORT_NEAR_SHADER)
    packed = RankField(&s_ranks[0], e, n, Shader,
                       [](uint32_t a, uint32_t b) {
                         float da = s_shaderDepth[a], db = s_shaderDepth[b];
                         return da != db ? da < db : a < b;
                       },
                       &bits[0]) &&
             RankField(&s_ranks[1], e, n, Layers,
                       [](uint32_t a, uint32_t b) {
                         float da = s_layerDepth[a], db = s_layerDepth[b];
                         return da != db ? da < db : a < b;
                       },
                       &bits[1]);
  else
    packed = RankField(&s_ranks[0], e, n, Shader, IdLess, &bits[0]) &&
             RankField(&s_ranks[1], e, n, Layers, IdLess, &bits[1]);
  packed = packed && RankField(&s_ranks[2], e, n, State, IdLess, &bits[2]);
  const uint32_t tail  = bits[0] + bits[1] + bits[2];
  const uint32_t total = tail + (type == SORT_FAR_FIRST ? 32 : 0);
  if (!packed || total > 64) {
    for (unsigned i = 0; i < n; ++i)
      out[i] = e + i;
    std::stable_sort(out, out + n,
                     type == SORT_NEAR_SHADER ? NearShaderLess : type == SORT_STATE ? StateLess : FarFirstLess);
    return;
  }
  const uint32_t* shaderRank = s_ranks[0].rank.Ptr();
  const uint32_t* layerRank  = s_ranks[1].rank.Ptr();
  const uint32_t* stateRank  = s_ranks[2].rank.Ptr();
  s_keyed.SetCount(n);
  Keyed* k = s_keyed.Ptr();
  for (unsigned i = 0; i < n; ++i) {
    const IGrQueuedDraw& q   = e[i];
    uint64_t             key = ((uint64_t)shaderRank[q.shader] << (bits[1] + bits[2])) |
                   ((uint64_t)layerRank[q.layers] << bits[2]) | stateRank[q.transformState];
    if (type == SORT_FAR_FIRST) {
      // Depths are never negative: their bits rise with them.
      uint32_t depth;
      memcpy(&depth, &q.viewDepth, 4);
      key |= (uint64_t)(0xFFFFFFFFu - depth) << tail;
    }
    k[i] = Keyed{key, i};
  }
  s_keyedSwap.SetCount(n);
  const Keyed* sorted = RadixSort(k, s_keyedSwap.Ptr(), n, total);
  for (unsigned i = 0; i < n; ++i)
    out[i] = e + sorted[i].index;
}

// A draw as the batch records it, gathered in stream order while the batch
// is measured so that recording it reads contiguous memory.
struct DrawItem {
  DdiCmdDraw draw;
  uint32_t   shader, shaderFlags, layers, sortOrder;
};
CArray<DrawItem> s_drawItems(256);

void GatherDraw(const IGrQueuedDraw* q, uint32_t lightMask, DrawItem* item) {
  DdiCmdDraw& d     = item->draw;
  d                 = DdiCmdDraw{};  // packed: no padding left unset
  d.size            = sizeof(d);
  d.code            = q->dynamic ? DDI_CMD_DRAW_DYNAMIC : DDI_CMD_DRAW_GEOSET;
  d.modelId         = q->modelId;
  d.submodel        = q->submodel;
  d.sourceId        = q->sourceId;
  d.transformState  = q->transformState;
  d.itemFlags       = q->itemFlags;
  d.color           = q->color;
  d.lightMask       = lightMask;
  d.constants       = (uintptr_t)q->constants;
  d.constantCount   = q->constantCount;
  item->shader      = q->shader;
  item->shaderFlags = q->shaderFlags;
  item->layers      = q->layers;
  item->sortOrder   = q->sortOrder;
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

const CArray<const IGrQueuedDraw*>& IGrRenderBinAndSort(uint32_t deviceId, float* layerTriangles, unsigned count,
                                                       const HGrModel* models, unsigned flags) {
  for (CArray<IGrQueuedDraw>& g : s_bins.groups) {
    g.SetGrowStep(64);
    g.SetCount(0);
  }
  s_bins.lights.SetCount(0);
  for (unsigned i = 0; i < count; ++i) {
    if (i + 12 < count)
      IGrModelPrefetch(models[i + 12], 0);
    if (i + 8 < count)
      IGrModelPrefetch(models[i + 8], 1);
    if (i + 4 < count)
      IGrModelPrefetch(models[i + 4], 2);
    IGrModelQueueRender(deviceId, IGrModelGet(models[i]), layerTriangles, 0xFFFFFFFF, flags & 0xFF, &s_bins);
  }
  ASSERTMSG(!s_bins.groups[GR_SORT_DEFAULT].Count(), "!array[GR_SORT_DEFAULT].Count()");

  // The nearest depths per layer set and per shader.
  uint32_t binned = 0;
  for (unsigned g = 1; g < GR_SORTS; ++g)
    binned += s_bins.groups[g].Count();
  if (!(flags & 1)) {
    for (float& d : s_layerDepth)
      d = INFINITY;
    for (float& d : s_shaderDepth)
      d = INFINITY;
  }
  for (unsigned g = 1; g < GR_SORTS; ++g)
    for (const IGrQueuedDraw& q : s_bins.groups[g]) {
      if (!(flags & 1)) {
        Lower(&s_layerDepth, q.layers, q.viewDepth);
        Lower(&s_shaderDepth, q.shader, q.viewDepth);
      } else {
        Cover(&s_layerDepth, q.layers, 0);
        Cover(&s_shaderDepth, q.shader, 0);
      }
    }

  s_stream.SetCount(binned);
  const IGrQueuedDraw** out = s_stream.Ptr();
  for (unsigned g = 1; g < GR_SORTS; ++g) {
    const unsigned n = s_bins.groups[g].Count();
    if (!n)
      continue;
    SortGroup(g, s_bins.groups[g].Ptr(), n, out);
    out += n;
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
      const IGrQueuedDraw* q         = s_stream[last];
      uint32_t             lightMask = 0;
      if ((dev.debug || (q->shaderFlags & GR_SUBMODEL_NEEDS_LIGHTS)) && q->lit) {
        uint32_t mask = 0;
        const IGrQueuedLight& l = s_bins.lights[q->light];
        if (!GrLightSelect(dev.id, l.zone, nullptr, l.bound, true, &mask, &used) && last > first)
          break;
        lightMask = mask;
      }
      if (q->shader != lastShader)
        bytes += sizeof(DdiCmdBatchShader);
      if (q->layers != lastLayers)
        bytes += sizeof(DdiCmdBatchLayers);
      lastShader = q->shader;
      lastLayers = q->layers;
      bytes += sizeof(DdiCmdDraw);
      s_drawItems.SetCount(s_drawItems.Count() + 1);
      GatherDraw(q, lightMask, &s_drawItems[s_drawItems.Count() - 1]);
    }
    RecordBatch(dev.id, bytes);
    first = last;
  }
}
