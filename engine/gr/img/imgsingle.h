#pragma once
// The probe and the start of decoding shared by the single-level readers
// (BMP, PSD, TGA). Each reader's Layout has its format and dimensions, and
// its Examine checks the whole header against the byte count.

#include <cstddef>
#include <cstdint>

#include "base/rtl/err.h"
#include "engine/gr/img/img.h"

template <class Layout>
bool ImgSingleProbe(bool (*examine)(const uint8_t*, size_t, Layout*), const void* bytes, size_t byteCount,
                    GrFormat* outFormat, Coord2u* outDims, unsigned* outLevels) {
  Layout l;
  if (!examine(static_cast<const uint8_t*>(bytes), byteCount, &l))
    return false;
  *outFormat = l.format;
  *outDims = l.dims;
  *outLevels = 1;
  return true;
}

// Examines the file again for the decoder; the level to write, or null when
// the file does not hold what its probe said.
template <class Layout>
uint8_t* ImgSingleDecodeBegin(bool (*examine)(const uint8_t*, size_t, Layout*), const void* bytes,
                              size_t byteCount, GrFormat format, const Coord2u& dims, unsigned levels,
                              void* const* levelBits, Layout* l) {
  ASSERT(levels == 1);
  if (!examine(static_cast<const uint8_t*>(bytes), byteCount, l))
    return nullptr;
  ASSERT(format == l->format && dims.x == l->dims.x && dims.y == l->dims.y);
  uint8_t* level = static_cast<uint8_t*>(levelBits[0]);
  ASSERT(level);
  return level;
}
