#pragma once
// The sky's shading programs (shader model 1.1 token streams with the names
// of their constants) and built-in material images, written into the build
// tree by gen_skyprog.py.
#include <cstdint>

struct EnvSkyBlob {
  uint32_t           bytes;
  const uint8_t*     data;
  unsigned           constantCount;
  const char* const* constantNames;
};
// Vertex programs of the dome (A) and the inner cloud dome (B); pixel
// programs of each for one and for two layers.
extern const EnvSkyBlob kEnvSkyVertexA, kEnvSkyVertexB;
extern const EnvSkyBlob kEnvSkyPixelA1, kEnvSkyPixelA2, kEnvSkyPixelB1, kEnvSkyPixelB2;
// 'AMAT' images of A and B for one and for two layers.
extern const EnvSkyBlob kEnvSkyImageA1, kEnvSkyImageA2, kEnvSkyImageB1, kEnvSkyImageB2;
