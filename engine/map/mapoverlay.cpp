// Map overlays: textured decals draped over the ground or a prop's path
// plane, with layers that pulse and rotate. Each map keeps its live overlays
// in a list and draws them in its main pass; an overlay outliving its map
// is detached (no geometry, never drawn) until its holder releases it.
#include "engine/map/mapoverlay.h"

#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"

namespace {

// Indices 0 to 2 describe the alpha pulse and 3 to 5 the size pulse, each with its amount first
// and its frequency last; index 6 is the rotation speed, here pi/4. These values pass Validate, so
// a new overlay starts out valid.
const float kDefaults[MAP_OVERLAY_PARAMS] = {0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f};

void Refuse(const char* what) {
  LogMsg(2, "Map overlay: %s refused", what);
}

bool Finite(float v) { return std::isfinite(v); }

// Packs the bytes stored as blue, green, red, alpha into one word with alpha on top: {1, 2, 3,
// 255} gives 0xFF030201.
uint32_t ArgbOf(const HMapOverlayRec* o) {
  return ((uint32_t)o->color[3] << 24) | ((uint32_t)o->color[2] << 16) | ((uint32_t)o->color[1] << 8) | o->color[0];
}

// A missing neighbour means the record is at an end of the list, so head or tail is moved instead.
// Clearing list makes a second call do nothing, which Free relies on for overlays that outlived
// their list.
void Unlink(HMapOverlayRec* o) {
  MapOverlayList* l = o->list;
  if (!l)
    return;
  (o->prev ? o->prev->next : l->head) = o->next;
  (o->next ? o->next->prev : l->tail) = o->prev;
  o->prev = o->next = nullptr;
  o->list           = nullptr;
}

// The fields are cleared because this can run twice on one record: when its list is destroyed and
// again in Free.
void ReleaseGeometry(HMapOverlayRec* o) {
  HandleRelease(o->model);
  HandleRelease(o->geoset);
  o->model    = nullptr;
  o->geoset   = nullptr;
  o->checksum = 0;
}

// Builds one material from all layers or none at all: without layers, or with any layer lacking a
// texture, material stays null.
void BuildMaterial(HMapOverlayRec* o) {
  HandleRelease(o->material);
  o->material    = nullptr;
  const uint32_t n = o->layers.Count();
  if (!n)
    return;
  CArray<HGrTexture> textures;
  CArray<unsigned>   ops;
  CArray<uint32_t>   flags;
  CArray<int32_t>    stageValues, transforms;
  for (uint32_t i = 0; i < n; ++i) {
    const MapOverlayLayer& l = o->layers[i];
    if (!l.texture) {
      LogMsg(2, "Map overlay: layer %u has no texture, nothing drawn", i);
      return;
    }
    textures.Add(l.texture);
    ops.Add((l.flags & MAP_OVERLAY_LAYER_OPTION) ? 15u : 7u);
    flags.Add((l.flags & MAP_OVERLAY_LAYER_BLEND) ? 0x99Au : 0x980u);
    stageValues.Add(-1);
    // Stage i takes transform i, so the order of the layers is also the order of their texture
    // transforms.
    transforms.Add((int32_t)i);
  }
  o->material = GrMaterialCreate(n, textures.Ptr(), ops.Ptr(), flags.Ptr(), stageValues.Ptr(), transforms.Ptr(), 64, 4);
}

// Appends without clearing, so it suits only a record that has no layers yet; both creators pass
// one fresh from Make.
void SetLayers(HMapOverlayRec* o, uint32_t count, const HGrTexture* textures, const uint32_t* layerFlags) {
  o->scale = 1;
  for (uint32_t i = 0; i < 4; ++i)
    o->color[i] = 0xFF;
  for (uint32_t i = 0; i < count; ++i) {
    MapOverlayLayer l;
    // The overlay holds its own reference to each texture, which Free or a later texture change
    // releases.
    l.texture = textures && textures[i] ? HandleDuplicate(textures[i]) : nullptr;
    l.flags   = layerFlags ? layerFlags[i] : 0;
    for (uint32_t p = 0; p < MAP_OVERLAY_PARAMS; ++p)
      l.params[p] = kDefaults[p];
    o->layers.Add(l);
  }
  BuildMaterial(o);
}

// Needs a size above 0, which both callers ensure. The scale spreads the texture once over the
// full width: size 4 gives 0.125, times 8 units is 1.
void SetCircle(HMapOverlayRec* o, float size) {
  o->flags |= MAP_OVERLAY_CIRCLE | MAP_OVERLAY_REBUILD;
  o->radius      = size;
  o->rect        = MathRect{-size, -size, size, size};
  o->texScale[0] = 0.5f / size;
  o->texScale[1] = 0.5f / size;
}

// False for an empty or non-finite rectangle; one under a unit a side is
// widened to one unit.
bool SetRect(HMapOverlayRec* o, MathRect r) {
  // Checked before anything is written, so a refused rectangle leaves the overlay's old shape in
  // place.
  if (!Finite(r.x0) || !Finite(r.y0) || !Finite(r.x1) || !Finite(r.y1) || !(r.x1 > r.x0) || !(r.y1 > r.y0))
    return false;
  r.x1 = std::fmax(r.x1, r.x0 + 1);
  r.y1 = std::fmax(r.y1, r.y0 + 1);
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  o->flags       = (o->flags & ~MAP_OVERLAY_CIRCLE) | MAP_OVERLAY_REBUILD;
  o->rect        = r;
  // Half the diagonal: a 4 x 2 rectangle gives 0.5 * sqrt(20), about 2.24.
  o->radius      = 0.5f * std::sqrt(w * w + h * h);
  o->texScale[0] = 1 / w;
  // Negative because v runs down the texture while y grows.
  o->texScale[1] = -1 / h;
  return true;
}

// The single reference belongs to the caller; the list links the record without counting one.
HMapOverlayRec* Make(MapOverlayList* list) {
  auto* o     = new HMapOverlayRec;
  o->refCount = 1;
  if (list) {
    o->list = list;
    o->prev = list->tail;
    (list->tail ? list->tail->next : list->head) = o;
    list->tail = o;
  }
  return o;
}

void Free(HMapOverlayRec* o) {
  ReleaseGeometry(o);
  HandleRelease(o->material);
  for (uint32_t i = 0; i < o->layers.Count(); ++i)
    HandleRelease(o->layers[i].texture);
  // Must come before the delete, or the neighbours and the list ends would keep pointing to freed
  // memory.
  Unlink(o);
  delete o;
}

// Comparisons with NaN are false, so p[0] needs no further test; p[2] does, since infinity would
// pass the check against 0.
bool PulseValid(const float* p) { return p[0] > 0 && p[0] <= 1 && p[2] >= 0 && Finite(p[1]) && Finite(p[2]); }

// Layers that pulse their alpha must agree in all three alpha values; comparing each with the
// first one is enough. Pulse values of a layer without the matching flag are not checked, but the
// rotation speed must be finite on every layer.
bool Validate(const HMapOverlayRec* o) {
  const MapOverlayLayer* first = nullptr;
  for (uint32_t i = 0; i < o->layers.Count(); ++i) {
    const MapOverlayLayer& l = o->layers[i];
    if (l.flags & MAP_OVERLAY_LAYER_ALPHA) {
      if (!PulseValid(l.params))
        return false;
      if (first && (first->params[0] != l.params[0] || first->params[1] != l.params[1] ||
                    first->params[2] != l.params[2]))
        return false;
      first = first ? first : &l;
    }
    if ((l.flags & MAP_OVERLAY_LAYER_SIZE) && !PulseValid(l.params + 3))
      return false;
    if (!Finite(l.params[6]))
      return false;
  }
  return true;
}

// Shared entry check of the public calls: a null overlay is logged and refused, while one whose
// count has already dropped to 0 trips the assertion.
HMapOverlayRec* Live(HMapOverlay o, const char* what) {
  if (!o) {
    Refuse(what);
    return nullptr;
  }
  ASSERT(o->refCount > 0);
  return o;
}

}  // namespace

MapOverlayList* MapOverlayListCreate() { return new MapOverlayList; }

void MapOverlayListDestroy(MapOverlayList* list) {
  if (!list)
    return;
  // Unlink moves head on, which ends the loop. The records are not freed here: references, layers
  // and material stay until the last MapOverlayDestroy.
  while (HMapOverlayRec* o = list->head) {
    ReleaseGeometry(o);
    Unlink(o);
  }
  delete list;
}

HMapOverlay MapOverlayCreateIn(MapOverlayList* list, float size, uint32_t layerCount, const HGrTexture* textures,
                               const uint32_t* layerFlags) {
  // Has to precede the fmax below, which returns the other operand for NaN and would turn it into
  // a size of 1.
  if (!Finite(size)) {
    Refuse("a size that is not finite");
    return nullptr;
  }
  HMapOverlayRec* o = Make(list);
  SetCircle(o, std::fmax(size, 1.0f));
  SetLayers(o, layerCount, textures, layerFlags);
  return o;
}

HMapOverlay MapOverlayCreateRectIn(MapOverlayList* list, const MathRect& rect, uint32_t layerCount,
                                   const HGrTexture* textures, const uint32_t* layerFlags) {
  // Tries the rectangle on a throwaway record, so that a refusal leaves nothing allocated or
  // linked into the list.
  HMapOverlayRec probe;
  if (!SetRect(&probe, rect)) {
    Refuse("an empty rectangle");
    return nullptr;
  }
  HMapOverlayRec* o = Make(list);
  SetRect(o, rect);
  SetLayers(o, layerCount, textures, layerFlags);
  return o;
}

void MapOverlayDestroy(HMapOverlay overlay) {
  HMapOverlayRec* o = Live(overlay, "destroying no overlay");
  if (o && --o->refCount == 0)
    Free(o);
}

// Touches just the flag; a rebuild mark set before or during hiding stays for when the overlay is
// shown again.
void MapOverlayHide(HMapOverlay overlay) {
  if (HMapOverlayRec* o = Live(overlay, "hiding no overlay"))
    o->flags |= MAP_OVERLAY_HIDDEN;
}

void MapOverlayShow(HMapOverlay overlay) {
  if (HMapOverlayRec* o = Live(overlay, "showing no overlay"))
    o->flags &= ~MAP_OVERLAY_HIDDEN;
}

void MapOverlaySetPosition(HMapOverlay overlay, const PathPoint& point, const GrPoint2& direction) {
  HMapOverlayRec* o = Live(overlay, "positioning no overlay");
  if (!o)
    return;
  if (!Finite(point.x) || !Finite(point.y) || !Finite(direction.x) || !Finite(direction.y)) {
    Refuse("a position that is not finite");
    return;
  }
  // Setting the same place again costs no rebuild. Only x, y and map are compared, so a point
  // differing in nothing else is not stored.
  if (point.x == o->position.x && point.y == o->position.y && point.map == o->position.map &&
      direction.x == o->direction.x && direction.y == o->direction.y)
    return;
  o->position  = point;
  o->direction = direction;
  o->flags |= MAP_OVERLAY_REBUILD;
}

void MapOverlaySetParam(HMapOverlay overlay, uint32_t count, const MapOverlayParam* params) {
  HMapOverlayRec* o = Live(overlay, "parameters of no overlay");
  if (!o || !params)
    return;
  // Applied together or not at all.
  CArray<MapOverlayLayer> before;
  // The copies carry the same texture handles without references of their own, which works because
  // this function changes no texture.
  for (uint32_t i = 0; i < o->layers.Count(); ++i)
    before.Add(o->layers[i]);
  // Every entry is checked before the first write: with two layers, an entry for layer 2 also
  // stops a valid one for layer 0.
  for (uint32_t i = 0; i < count; ++i) {
    if (params[i].layer >= o->layers.Count() || params[i].parameter >= MAP_OVERLAY_PARAMS) {
      Refuse("a layer or parameter out of range");
      return;
    }
  }
  for (uint32_t i = 0; i < count; ++i)
    o->layers[params[i].layer].params[params[i].parameter] = params[i].value;
  // Judged after all writes, since alpha layers must match: a new frequency for two such layers
  // has to arrive in one call, as changing one alone is rolled back.
  if (!Validate(o)) {
    for (uint32_t i = 0; i < o->layers.Count(); ++i)
      o->layers[i] = before[i];
    Refuse("pulse parameters");
  }
}

void MapOverlaySetColor(HMapOverlay overlay, const uint8_t color[4]) {
  HMapOverlayRec* o = Live(overlay, "colouring no overlay");
  if (!o || !color || std::memcmp(color, o->color, 4) == 0)
    return;
  std::memcpy(o->color, color, 4);
  // Colour goes straight to an existing model, so no rebuild mark is needed.
  if (o->model)
    GrModelSetSubmodelColor(o->model, ArgbOf(o));
}

void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha) {
  HMapOverlayRec* o = Live(overlay, "fading no overlay");
  if (!o || alpha == o->color[3])
    return;
  o->color[3] = alpha;
  if (o->model)
    GrModelSetSubmodelColor(o->model, ((uint32_t)alpha << 24) | (ArgbOf(o) & 0xFFFFFFu));
}

void MapOverlaySetScale(HMapOverlay overlay, float scale) {
  HMapOverlayRec* o = Live(overlay, "scaling no overlay");
  if (!o)
    return;
  // Written as negated comparisons so that NaN is refused too.
  if (!(scale > 0) || !(scale <= 1.0f)) {
    Refuse("a scale outside (0, 1]");
    return;
  }
  // Stored as the inverse: a scale of 0.5 becomes the factor 2.
  o->scale = 1 / scale;
  o->flags |= MAP_OVERLAY_REBUILD;
}


void MapOverlaySetRect(HMapOverlay overlay, const MathRect& rect) {
  HMapOverlayRec* o = Live(overlay, "reshaping no overlay");
  if (o && !SetRect(o, rect))
    Refuse("an empty rectangle");
}

void MapOverlaySetRadius(HMapOverlay overlay, float size) {
  HMapOverlayRec* o = Live(overlay, "reshaping no overlay");
  if (!o)
    return;
  // Unlike creation, this does not raise small sizes to 1, so 0 must be refused here: SetCircle
  // divides by the size.
  if (!(size > 0) || !Finite(size)) {
    Refuse("a size not above 0");
    return;
  }
  SetCircle(o, size);
}

void MapOverlaySetLayerTexture(HMapOverlay overlay, uint32_t layer, HGrTexture texture) {
  HMapOverlayRec* o = Live(overlay, "texturing no overlay");
  if (!o)
    return;
  if (layer >= o->layers.Count()) {
    Refuse("a layer out of range");
    return;
  }
  HandleRelease(o->layers[layer].texture);
  o->layers[layer].texture = texture ? HandleDuplicate(texture) : nullptr;
  // Rebuilt before the model is updated, because the old material is released inside. Clearing a
  // texture leaves material null, and the model is then not given one.
  BuildMaterial(o);
  if (o->model && o->material)
    GrModelSetAllMaterials(o->model, o->material);
  o->flags |= MAP_OVERLAY_REBUILD;
}

// The caller receives a reference of its own and has to release it. A layer out of range or
// without a texture gives null and logs nothing.
HGrTexture MapOverlayGetLayer(HMapOverlay overlay, uint32_t layer) {
  HMapOverlayRec* o = Live(overlay, "the texture of no overlay");
  if (!o || layer >= o->layers.Count() || !o->layers[layer].texture)
    return nullptr;
  return HandleDuplicate(o->layers[layer].texture);
}
