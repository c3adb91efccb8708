#pragma once
// The terrain record of a map.

#include <cstdint>

#include "base/rtl/math.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trnmap.h"
#include "engine/map/terrain/trntask.h"
#include "engine/map/terrain/trntex.h"
#include "engine/map/terrain/trnupdate.h"

enum : uint32_t { TERRAIN_TYPE_CLIENT = 0 };

enum : uint32_t {
  TERRAIN_FLAG_FLOOR         = 0x01,  // the queries treat z = 0 as a floor
  TERRAIN_FLAG_SHINY_PATH    = 0x08,  // the first dependency names the shiny texture
  TERRAIN_FLAG_ALT_MATERIALS = 0x20,
};

struct TrnTerrain {
  uint32_t      type;
  Tiled2dDims   dims;
  Tiled2dDims   chunks;
  uint32_t      flags;
  MathRect      rect;
  TrnMapMgr     mapMgr;
  uint32_t      debugDisplay;
  TrnChunkGrid  chunkGrid;
  TrnTaskMgr    taskMgr;
  TrnTexture    tex;
  TrnUpdateMgr  updateMgr;
};
