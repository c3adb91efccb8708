#pragma once
// Shapes of the generated font vectors.

#include <cstdint>

#include "engine/gr/img/img.h"

struct FntStat {
  uint32_t first, last, percent, mode, percentile;
};

struct FntRangeVector {
  const char*    name;
  const uint8_t* data;
  uint32_t       dataBytes;
  const uint8_t* glyphs;  // per glyph: top, width, height, then the coverage
  uint32_t       glyphBytes;
  const uint32_t* histogram;
  const FntStat* stats;
  uint32_t       statCount;
};

struct FntRampVector {
  GrFormat        format;
  uint32_t        argb;
  uint8_t         levels[4];
  const uint32_t* entries;
};

struct FntConvertVector {
  uint32_t bytesPerPixel;
  uint32_t effects;
  uint32_t ramp;  // index into k_ramps
  uint32_t pixels[8 * 16];
};

#include "engine/gr/fnt/testdata/fnt_vectors.inc"

// Fonts over the ranges above (cell height from the glyphs, levels the
// script derived automatically), strings rasterised into one glyph page
// and measurements.
struct FntTextFont {
  const char* name;
  uint32_t    maxWidth, height;
  uint8_t     levels[4];
};

struct FntTextVector {
  const char*     range;
  uint32_t        automatic;
  const wchar_t*  text;
  uint32_t        flags;
  uint32_t        argb;
  uint32_t        width;  // measured, font pixels
  uint32_t        pageWidth, pageHeight;
  const uint16_t* page;
};

struct FntMeasureVector {
  const char*    range;
  const wchar_t* text;
  uint32_t       flags;
  uint32_t       limit;
  uint32_t       width, count;
};

#include "engine/gr/fnt/testdata/fnt_text_vectors.inc"
