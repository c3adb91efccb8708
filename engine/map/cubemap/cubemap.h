#pragma once
// The map's cube-map samples (chunk kind 19): positions in the world with a
// cube texture each, read once with the map. Models light their reflections
// with the nearest sample; the first sample may be the map's general cube map.

#include <cstdint>
#include <vector>

#include "engine/gr/gr.h"

enum : uint32_t {
  CUBEMAP_SIGNATURE     = 0x45425543,  // "CUBE"
  CUBEMAP_VERSION       = 2,
  CUBEMAP_SAMPLE_HEADER = 20,          // data size, x, y, z, flags
  CUBEMAP_FLAG_GENERAL  = 0x1,         // on the first sample: the map's general cube map
  CUBEMAP_KIND_GENERAL  = 1,
  CUBEMAP_FALLBACK_ARGB = 0xFF808080,  // without samples
  CUBEMAP_UNREADABLE_ARGB = 0xFFFFFFFF,  // for a sample whose image cannot be read
};

struct CubeMapSample {
  float          x, y, z;
  HGrTextureCube texture;
  uint32_t       flags;
};

struct CubeMapSet {
  std::vector<CubeMapSample> samples;
  HGrTextureCube             fallback = nullptr;  // made on first need
};

CubeMapSet*    CubeMapCreate();
// The chunk's samples, or null (logged) when the chunk is refused.
CubeMapSet*    CubeMapCreateFromData(uint32_t bytes, const void* data);
void           CubeMapDestroy(CubeMapSet* set);
// The texture of the nearest sample (the first of equals), or the set's grey
// fallback without samples; not a new reference. Null for no set.
HGrTextureCube CubeMapGetNearest(CubeMapSet* set, const GrPoint3& point);
// A new reference to the first sample's texture for CUBEMAP_KIND_GENERAL
// when that sample is flagged so; null otherwise.
HGrTextureCube CubeMapGetByKind(CubeMapSet* set, uint32_t kind);
