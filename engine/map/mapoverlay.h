#pragma once
// The map overlays' list and records, for the map facade and the tests.
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/path.h"

enum : uint32_t {
  MAP_OVERLAY_PARAMS        = 7,
  MAP_OVERLAY_CIRCLE        = 1,
  MAP_OVERLAY_REBUILD       = 2,
  MAP_OVERLAY_HIDDEN        = 4,
  MAP_OVERLAY_LAYER_ALPHA   = 1,
  MAP_OVERLAY_LAYER_BLEND   = 2,
  MAP_OVERLAY_LAYER_SIZE    = 4,
  MAP_OVERLAY_LAYER_OPTION  = 8,
  MAP_OVERLAY_LAYER_ROTATE  = 16,
};

struct MapOverlayList;

struct MapOverlayLayer {
  HGrTexture texture = nullptr;
  uint32_t   flags   = 0;
  float      params[MAP_OVERLAY_PARAMS];
};

struct HMapOverlayRec {
  uint32_t                refCount = 0;
  uint32_t                checksum = 0;
  uint8_t                 color[4]{0xFF, 0xFF, 0xFF, 0xFF};  // blue, green, red, alpha
  GrPoint2                direction{0, 1};                  // (s, c)
  uint32_t                flags    = 0;
  HGrGeoset               geoset   = nullptr;
  CArray<MapOverlayLayer> layers;
  HGrMaterial             material = nullptr;
  HGrModel                model    = nullptr;
  PathPoint               position{};
  float                   radius = 0;
  MathRect                rect{};
  float                   texScale[2]{};
  float                   scale = 1;
  MapOverlayList*         list  = nullptr;  // null: detached (no map), never drawn
  HMapOverlayRec*         prev  = nullptr;
  HMapOverlayRec*         next  = nullptr;
  uint32_t                rebuilds = 0;  // geometry builds, for the tests
};

struct MapOverlayList {
  double          time       = 0;
  HMapOverlayRec* head       = nullptr;
  HMapOverlayRec* tail       = nullptr;
  uint32_t        rebuildAll = 0;
};

MapOverlayList* MapOverlayListCreate();
// Detaches the overlays still held (unlinked, no geometry, never drawn):
// their holders may release them later.
void            MapOverlayListDestroy(MapOverlayList* list);
// Creation into a given list (null: a detached overlay).
HMapOverlay MapOverlayCreateIn(MapOverlayList* list, float size, uint32_t layerCount, const HGrTexture* textures,
                               const uint32_t* layerFlags);
HMapOverlay MapOverlayCreateRectIn(MapOverlayList* list, const MathRect& rect, uint32_t layerCount,
                                   const HGrTexture* textures, const uint32_t* layerFlags);
// The texture transform of layer i at time t (the stage transform the model
// gets), and the alpha it draws with.
void    MapOverlayLayerTransform(const HMapOverlayRec* overlay, uint32_t layer, double time, GrMatrix* out);
uint8_t MapOverlayLayerAlpha(const HMapOverlayRec* overlay, uint32_t layer, double time);
