#pragma once
// The water's shading programs of techniques 3 and 4 (shader model 1.1
// token streams with the names of their constants, kind 0 pixel, 1 vertex)
// and its built-in material image, written into the build tree by
// gen_waterprog.py.
#include <cstdint>

struct MapWaterBlob {
  unsigned           kind;
  uint32_t           bytes;
  const uint8_t*     data;
  unsigned           constantCount;
  const char* const* constantNames;
};
// Pass 1 (A) and the specular pass 2 (B).
extern const MapWaterBlob kMapWaterPixelA, kMapWaterVertexA, kMapWaterPixelB, kMapWaterVertexB;
// The 'AMAT' image of technique 3 for devices without program materials.
extern const MapWaterBlob kMapWaterImage;
