// The map overlays on the current map: creation into its list, and the
// frame: geometry draped over the terrain or a prop's path plane, rebuilt
// after changes and camera moves, and the layers' pulses and rotations.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkinds.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/mapquery.h"
#include "engine/map/props.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/model/model.h"

namespace {

// Keeps ground overlays drawn on the current map. The create calls put an overlay on the map's
// list, which is made on first use. Each frame MapOverlayRenderAll advances the list's clock, has
// BuildGeometry redo the overlays marked for it, then sets layer colours and texture matrices on
// each model and adds it to the caller's array. A rebuild replaces the model only when the
// geometry query reports a change.
constexpr double kTwoPi = 6.283185307179586;

// Colour byte 0 lands in the low bits and byte 2 in bits 16 to 23: {1, 2, 3} with alpha 255 gives
// 0xFF030201. c[3] is not read, so a layer can pass its own alpha.
uint32_t Argb(const uint8_t c[4], uint8_t alpha) {
  return ((uint32_t)alpha << 24) | ((uint32_t)c[2] << 16) | ((uint32_t)c[1] << 8) | c[0];
}

void BuildGeometry(HMapOverlayRec* o) {
  // Counts attempts, so the early returns below, which keep the old model, are included.
  ++o->rebuilds;
  MapData* map = MapDataRequired("MapOverlayRenderAll");
  if (!map)
    return;
  bool changed = false;
  const PathPoint& p = o->position;
  if (p.map != 0) {
    uint32_t prop = 0, layer = 0;
    if (!map->path || !map->props || !PathGetProp(map->path, p.map, &prop, &layer))
      return;
    HModel model = PropsGetModel(map->props, prop);
    if (!model)
      return;
    const float z = MapQueryAltitudeSimple(p, o->radius);
    ModelQueryGeoset(model, GrPoint3{p.x, p.y, z}, layer + 1, o->radius, &o->geoset, &o->checksum, &changed);
  } else if (!map->terrain) {
    return;
  } else if (o->flags & MAP_OVERLAY_CIRCLE) {
    // The triangles under the circle itself: the overlay is round, its
    // texture's square corners stay off the ground.
    TerrainQueryGeoCircle(map->terrain, TrnCircle{p.x, p.y, o->radius}, &o->geoset, &o->checksum, &changed);
  } else {
    // direction holds (sine, cosine), so (0, 1) means unrotated. With (1, 0) the corner (2, 1)
    // goes to (-1, 2), a quarter turn.
    const float s = o->direction.x, c = o->direction.y;
    const float xs[4] = {o->rect.x0, o->rect.x0, o->rect.x1, o->rect.x1};
    const float ys[4] = {o->rect.y0, o->rect.y1, o->rect.y1, o->rect.y0};
    TrnQuad q;
    for (int i = 0; i < 4; ++i)
      q.p[i] = GrPoint2{p.x + c * xs[i] - s * ys[i], p.y + s * xs[i] + c * ys[i]};
    TerrainQueryGeoQuad(map->terrain, q, &o->geoset, &o->checksum, &changed);
  }
  if (!changed)
    return;
  // Cleared before the new model is made, so a failure below leaves null, which
  // MapOverlayRenderAll skips, and not a released handle.
  HandleRelease(o->model);
  o->model = nullptr;
  if (!o->geoset || !o->material)
    return;
  const uint32_t colour = Argb(o->color, o->color[3]);
  o->model              = GrModelCreateSimple(1, &o->geoset, &o->material, nullptr, &colour);
  if (!o->model)
    return;
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  // Up is negative z, so this lifts the model half a unit off the surface it was cut from.
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{0, 0, -0.5f});
  GrModelSetTransform(o->model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

static MapOverlayList* CurrentList() {
  MapData* map = MapDataRequired("MapOverlayCreate");
  if (!map)
    return nullptr;
  if (!map->overlays)
    map->overlays = MapOverlayListCreate();
  return map->overlays;
}

HMapOverlay MapOverlayCreate(float size, uint32_t layerCount, const HGrTexture* textures, const uint32_t* layerFlags) {
  return MapOverlayCreateIn(CurrentList(), size, layerCount, textures, layerFlags);
}

HMapOverlay MapOverlayCreateRect(const MathRect& rect, uint32_t layerCount, const HGrTexture* textures,
                                 const uint32_t* layerFlags) {
  return MapOverlayCreateRectIn(CurrentList(), rect, layerCount, textures, layerFlags);
}

uint8_t MapOverlayLayerAlpha(const HMapOverlayRec* o, uint32_t layer, double t) {
  const MapOverlayLayer& l = o->layers[layer];
  if (!(l.flags & MAP_OVERLAY_LAYER_ALPHA))
    return o->color[3];
  const double k = std::cos((t + l.params[1]) * l.params[2] * kTwoPi);
  return (uint8_t)std::lround((1 - (k + 1) * l.params[0] * 0.5) * o->color[3]);
}

void MapOverlayLayerTransform(const HMapOverlayRec* o, uint32_t layer, double t, GrMatrix* out) {
  const MapOverlayLayer& l = o->layers[layer];
  float r0 = o->direction.x, r1 = o->direction.y;
  // A rotating layer turns by params[6] radians per unit of time and ignores the overlay's own
  // direction.
  if (l.flags & MAP_OVERLAY_LAYER_ROTATE) {
    r0 = (float)std::cos(t * l.params[6]);
    r1 = (float)std::sin(t * l.params[6]);
  }
  float sx = o->scale * o->texScale[0], sy = o->scale * o->texScale[1];
  if (l.flags & MAP_OVERLAY_LAYER_SIZE) {
    // The divisor stays at least 1/1024: an amount of 1 peaks at 0.
    const double k = std::cos((l.params[4] + t) * l.params[5] * kTwoPi);
    // With params[3] 0.5 the factor runs from 1 (k = -1) to 2 (k = 1); doubled texture coordinates
    // show the image at half size.
    const double f = 2 / std::fmax(2 - (k + 1) * l.params[3], 1.0 / 1024);
    sx = (float)(sx * f);
    sy = (float)(sy * f);
  }
  GrTransformPush(GR_TRANSFORM_TEXTURE);
  GrTransformIdentity(GR_TRANSFORM_TEXTURE);
  GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{sx, sy, 1}, GrPoint3{0.5f, 0.5f, 0});
  const float row0[4] = {r1, -r0, 0, 0}, row1[4] = {r0, r1, 0, 0}, row2[4] = {0, 0, 1, 0};
  GrTransformMultiply(GR_TRANSFORM_TEXTURE, row0, row1, row2);
  const MathRect& r = o->rect;
  // Moves the centre of the rect to the origin, so that rotation and scale work about it; the 0.5
  // above puts that centre in the middle of the texture.
  GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{-o->position.x - r.x0 - (r.x1 - r.x0) / 2,
                                                      -o->position.y - r.y0 - (r.y1 - r.y0) / 2, 0});
  *out = *GrTransformGetMatrix(GR_TRANSFORM_TEXTURE);
  GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

void MapOverlayMarkAllDirty(MapOverlayList* list) {
  if (list)
    list->rebuildAll = 1;
}

void MapOverlayRenderAll(MapOverlayList* list, float elapsed, CArray<HGrModel>* models) {
  if (!list)
    return;
  // One clock serves all overlays of the list, so layers with equal parameters pulse in step; it
  // restarts from 0 while the list is empty.
  list->time = list->head ? list->time + elapsed : 0;
  for (HMapOverlayRec* o = list->head; o; o = o->next) {
    // A skipped overlay keeps its MAP_OVERLAY_REBUILD flag, so that rebuild happens once it is
    // visible again.
    if ((o->flags & MAP_OVERLAY_HIDDEN) || o->color[3] == 0)
      continue;
    if ((o->flags & MAP_OVERLAY_REBUILD) || list->rebuildAll) {
      o->flags &= ~MAP_OVERLAY_REBUILD;
      BuildGeometry(o);
    }
    if (!o->model)
      continue;
    for (uint32_t i = 0; i < o->layers.Count(); ++i) {
      if (o->layers[i].flags & MAP_OVERLAY_LAYER_ALPHA)
        GrModelSetSubmodelColor(o->model, Argb(o->color, MapOverlayLayerAlpha(o, i, list->time)));
      GrMatrix m;
      MapOverlayLayerTransform(o, i, list->time, &m);
      // GrModelSetTextureTransform takes no matrix: it reads the top of the texture stack, hence
      // the load between push and pop.
      GrTransformPush(GR_TRANSFORM_TEXTURE);
      GrTransformLoadMatrix(GR_TRANSFORM_TEXTURE, m);
      GrModelSetTextureTransform(o->model, i);
      GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    models->Add(o->model);
  }
  // Cleared only after the loop, since every overlay in the list has to see it.
  list->rebuildAll = 0;
}
