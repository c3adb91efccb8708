// Fuzz target: random overlay operations (creation, release, positions,
// parameters, colours, scales, shapes, drawing) with the map's overlay list
// replaced now and then, as a new map replaces the old while holders keep
// their overlays. The list stays consistent and detached overlays stay
// usable until released (ASan finds any use after free).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/map/mapkinds.h"
#include "engine/map/mapoverlay.h"

namespace {

// Runs the input as a small program against the overlay calls: the low four bits of each operation
// byte pick the call, the next three pick one of eight held slots, and the following bytes are its
// operands. The reader gives zeros once the data ends, so a cut-off operand list still completes.
// After each operation the list's links, reference counts and length are checked. Replacing the
// list leaves the old overlays in their slots, where later operations still reach them.
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() { return n ? (--n, *p++) : 0; }
  // Any bit pattern can come out, so NaN and infinities reach the overlay calls as well.
  float          Float() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= (uint32_t)Byte() << (8 * i);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
};

void Check(const MapOverlayList* list, uint32_t held) {
  uint32_t               count = 0;
  const HMapOverlayRec*  prev  = nullptr;
  for (const HMapOverlayRec* o = list->head; o; prev = o, o = o->next) {
    // One slot holds each listed overlay, hence a reference count of 1. The limit on count also
    // ends the walk if the links form a loop.
    if (o->prev != prev || o->list != list || o->refCount != 1 || ++count > held)
      abort();
  }
  if (list->tail != prev)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096)
    return 0;
  Reader          r{data, size};
  MapOverlayList* list = MapOverlayListCreate();
  HMapOverlay     held[8]{};
  while (r.n) {
    const uint8_t op = r.Byte();
    HMapOverlay&  o  = held[(op >> 4) & 7];
    // An op of 0x35 is case 5 on slot 3.
    switch (op & 15) {
      case 0:
      case 1: {
        if (o)
          MapOverlayDestroy(o);
        // At most 3 layers, so the three flags suffice.
        const uint32_t layers   = r.Byte() % 4;
        uint32_t       flags[3] = {r.Byte(), r.Byte(), r.Byte()};
        if (op & 1) {
          MathRect rect{r.Float(), r.Float(), r.Float(), r.Float()};
          o = MapOverlayCreateRectIn(list, rect, layers, nullptr, flags);
        } else {
          o = MapOverlayCreateIn(list, r.Float(), layers, nullptr, (op & 8) ? flags : nullptr);
        }
        break;
      }
      case 2:
        if (o)
          MapOverlayDestroy(o);
        o = nullptr;
        break;
      case 3: {
        // Braced initializers are evaluated left to right, so the same input gives the same
        // operands with any compiler. They are read before the slot is tested, so an empty slot
        // uses up the same bytes.
        PathPoint p{r.Float(), r.Float(), 0, r.Byte()};
        GrPoint2  d{r.Float(), r.Float()};
        if (o)
          MapOverlaySetPosition(o, p, d);
        break;
      }
      case 4: {
        MapOverlayParam params[2];
        const uint32_t  count = r.Byte() % 3;
        for (uint32_t i = 0; i < count; ++i)
          params[i] = MapOverlayParam{r.Byte() % 5u, r.Byte() % 9u, r.Float()};
        if (o)
          MapOverlaySetParam(o, count, params);
        break;
      }
      case 5: {
        const uint8_t color[4] = {r.Byte(), 0, r.Byte(), r.Byte()};
        if (o)
          MapOverlaySetColor(o, color);
        break;
      }
      case 6:
        if (o)
          MapOverlaySetAlpha(o, r.Byte());
        break;
      case 7: {
        const float s = r.Float();
        if (o)
          MapOverlaySetScale(o, s);
        break;
      }
      case 8:
        if (o)
          (op & 128) ? MapOverlayHide(o) : MapOverlayShow(o);
        break;
      case 9: {
        CArray<HGrModel> models;
        MapOverlayRenderAll(list, (float)r.Byte() / 16, &models);
        if (models.Count())
          abort();  // no map: no geometry
        // With no models to look at, the layer transforms and alphas are computed here directly,
        // at the list's own time.
        for (HMapOverlayRec* v = list->head; v; v = v->next)
          for (uint32_t i = 0; i < v->layers.Count(); ++i) {
            GrMatrix m;
            MapOverlayLayerTransform(v, i, list->time, &m);
            MapOverlayLayerAlpha(v, i, list->time);
          }
        break;
      }
      case 10:
        MapOverlayMarkAllDirty(list);
        break;
      case 11: {
        const float size = r.Float();
        if (o)
          MapOverlaySetRadius(o, size);
        break;
      }
      case 12: {
        MathRect rect{r.Float(), r.Float(), r.Float(), r.Float()};
        if (o)
          MapOverlaySetRect(o, rect);
        break;
      }
      default:
        // A new map: the old list goes, its overlays stay held.
        MapOverlayListDestroy(list);
        list = MapOverlayListCreate();
        break;
    }
    Check(list, 8);
  }
  // Detached overlays are released here too. Releasing a listed overlay must unlink it, so a head
  // that remains afterwards is an error.
  for (HMapOverlay& o : held)
    if (o)
      MapOverlayDestroy(o);
  if (list->head)
    abort();
  MapOverlayListDestroy(list);
  return 0;
}
