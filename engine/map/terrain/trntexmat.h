#pragma once
// The terrain's built-in material images (written by gen_trnmat.py into the
// build tree): the lit chunk and full-detail forms and their alternates,
// and the shiny forms (normal-mapped and plain).

#include <cstdint>

enum : uint32_t {
  TRN_MAT_CHUNK_LIT,
  TRN_MAT_CHUNK_LIT_ALT,
  TRN_MAT_FULL_LIT,
  TRN_MAT_FULL_LIT_ALT,
  TRN_MAT_CHUNK_SHINY_NM,  // {shiny, chunk, light, cube}
  TRN_MAT_CHUNK_SHINY,     // {chunk, light, cube}
  TRN_MAT_FULL_SHINY_NM,   // {shiny, atlas x 3, light, cube}
  TRN_MAT_FULL_SHINY,      // {atlas x 3, light, cube}
  TRN_MAT_IMAGES,
};

struct TrnMatImage {
  uint32_t       bytes;
  const uint8_t* data;
};
extern const TrnMatImage kTrnMatImages[TRN_MAT_IMAGES];

// The programs of the lit forms and the shiny chunk on devices with programs
// (metric 19 bit 0x200): shader model 1.1 tokens and the vertex programs'
// constant names in register order.
enum : uint32_t {
  TRN_PROG_CHUNK_PIXEL,
  TRN_PROG_CHUNK_VERTEX,
  TRN_PROG_FULL_PIXEL,
  TRN_PROG_FULL_VERTEX,
  TRN_PROG_CHUNK_SHINY_VERTEX,  // both passes of the shiny chunk
  TRN_PROG_REFLECT_PIXEL,       // its reflection pass
  TRN_PROG_IMAGES,
};

struct TrnProgImage {
  uint32_t           kind;  // 0 pixel, 1 vertex
  uint32_t           bytes;
  const uint8_t*     data;
  uint32_t           constantCount;
  const char* const* constantNames;
};
extern const TrnProgImage kTrnProgImages[TRN_PROG_IMAGES];
