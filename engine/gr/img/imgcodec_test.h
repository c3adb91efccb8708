/*
 * Feeds file bytes through the probe and decoder of one image format and keeps what they report,
 * so tests can compare results. CodecOf picks the functions by extension, Write produces a file
 * from raw levels, and Read takes one in. Read depends on order: the probe's format, size and
 * level count drive the allocation, the decoder fills it, and ToArgb then converts each level to a
 * common texel layout. Pattern supplies level bytes that depend on the seed and the position.
 */
#pragma once
// What the tests of the image file readers and writers share: reading a
// file through a format's probe and decoder into ARGB texels.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "engine/gr/img/img.h"
#include "engine/gr/img/imgdxt.h"

namespace imgtest {

typedef std::vector<uint8_t> Bytes;
typedef bool (*ProbeFn)(const void*, size_t, GrFormat*, Coord2u*, unsigned*);
typedef unsigned (*DecodeFn)(const void*, size_t, GrFormat, const Coord2u&, unsigned, void* const*, uint32_t*);
typedef bool (*WriteFn)(const void* const*, const uint32_t*, GrFormat, const Coord2u&, unsigned, CArray<uint8_t>*);

// Drops the kind so that the DDS probe fits ProbeFn; a test that needs the kind calls ImgDdsProbe
// itself.
inline bool DdsProbe(const void* b, size_t n, GrFormat* f, Coord2u* d, unsigned* l) {
  return ImgDdsProbe(b, n, f, d, l, nullptr);
}
// The palette argument is dropped because ImgDdsDecode asserts that it receives none.
inline unsigned DdsDecode(const void* b, size_t n, GrFormat f, const Coord2u& d, unsigned l, void* const* bits,
                          uint32_t*) {
  return ImgDdsDecode(b, n, f, d, l, bits, nullptr);
}

struct Codec {
  const char* ext;
  ProbeFn     probe;
  DecodeFn    decode;
  WriteFn     write;
};

inline const Codec& CodecOf(const std::string& ext) {
  static const Codec codecs[] = {{"bmp", ImgBmpProbe, ImgBmpDecode, ImgBmpWrite},
                                 {"pcx", ImgPcxProbe, ImgPcxDecode, ImgPcxWrite},
                                 {"dcx", ImgDcxProbe, ImgDcxDecode, ImgDcxWrite},
                                 {"dds", DdsProbe, DdsDecode, ImgDdsWrite},
                                 {"psd", ImgPsdProbe, ImgPsdDecode, ImgPsdWrite},
                                 {"tga", ImgTgaProbe, ImgTgaDecode, ImgTgaWrite}};
  for (const Codec& c : codecs)
    if (ext == c.ext)
      return c;
  // An unknown extension fails the test but does not stop it, so a valid entry still has to be
  // returned.
  ADD_FAILURE() << ext;
  return codecs[0];
}

// One level as ARGB 8888 texels, top row first.
inline std::vector<uint32_t> ToArgb(const void* level, const uint32_t* palette, GrFormat format, Coord2u dims) {
  std::vector<uint32_t> out((size_t)dims.x * dims.y);
  if (ImgFmtClassify(format) & IMG_FMT_COMPRESSED) {
    // DXT1, DXT3 and DXT5 only: the engine's own block formats are compared as bytes.
    if (format != GR_FORMAT_DXT1 && format != GR_FORMAT_DXT3 && format != GR_FORMAT_DXT5)
      return out;
    const unsigned alphaEnc = format == GR_FORMAT_DXT1   ? DXT_ALPHA_NONE
                              : format == GR_FORMAT_DXT3 ? DXT_ALPHA_EXPLICIT
                                                         : DXT_ALPHA_INTERPOLATED;
    const unsigned blockBytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    const uint8_t* b = static_cast<const uint8_t*>(level);
    // Sides round up to whole blocks: a 5x5 level has 2x2 blocks, and the texels of the edge
    // blocks that fall outside the level are dropped below.
    for (uint32_t by = 0; by < (dims.y + 3) / 4; ++by)
      for (uint32_t bx = 0; bx < (dims.x + 3) / 4; ++bx, b += blockBytes) {
        uint32_t t[16];
        ImgDxtDecodeBlock(t, b, alphaEnc, DXT_COLOR_STRAIGHT);
        for (unsigned i = 0; i < 16; ++i) {
          uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
          if (x < dims.x && y < dims.y)
            out[(size_t)y * dims.x + x] = t[i];
        }
      }
    return out;
  }
  void* dest[1] = {out.data()};
  const void* source[1] = {level};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, palette, format, nullptr, dims, 1, 0, nullptr);
  return out;
}

// A file read as its format's probe and decoder see it.
struct Read {
  bool                  ok = false;
  GrFormat              format = GR_FORMATS;
  Coord2u               dims = {};
  unsigned              levels = 0;
  std::vector<Bytes>    level;  // raw levels
  uint32_t              palette[256] = {};
  std::vector<uint32_t> argb;  // every level, top row first

  // When the probe refuses the data, ok stays false and the other members keep their defaults. The
  // decoder's return value is not kept, so tests judge a decode by its texels.
  Read(const Codec& c, const void* data, size_t size) {
    ok = c.probe(data, size, &format, &dims, &levels);
    if (!ok)
      return;
    // The block the product allocates from the probe's answer.
    uint32_t* pal = nullptr;
    void** bits = ImgMemAlloc(format, dims, levels, &pal);
    c.decode(data, size, format, dims, levels, bits, pal);
    if (pal)
      memcpy(palette, pal, sizeof(palette));
    for (unsigned i = 0; i < levels; ++i) {
      // A side shifted down to 0 counts as 1: level 2 of an 8x2 image is 2x1.
      Coord2u d = {dims.x >> i ? dims.x >> i : 1, dims.y >> i ? dims.y >> i : 1};
      const uint8_t* b = static_cast<const uint8_t*>(bits[i]);
      level.emplace_back(b, b + ImgCalcFormatLevelSize(format, dims, i));
      std::vector<uint32_t> t = ToArgb(bits[i], palette, format, d);
      argb.insert(argb.end(), t.begin(), t.end());
    }
    // The palette and the levels have been copied into members by now, so nothing in Read points
    // into this block.
    FREE(bits);
  }
  Read(const Codec& c, const Bytes& b) : Read(c, b.data(), b.size()) {}
};

inline Bytes Write(const Codec& c, const void* const* levels, const uint32_t* palette, GrFormat f, Coord2u dims,
                   unsigned count) {
  CArray<uint8_t> out;
  // A failed write is recorded without ending the test, and the caller then gets whatever out
  // holds.
  EXPECT_TRUE(c.write(levels, palette, f, dims, count, &out)) << c.ext << " " << ImgFmtGetName(f);
  return Bytes(out.begin(), out.end());
}

// Bytes that every format's texels may hold (RGB 555 keeps bit 15 clear).
inline Bytes Pattern(GrFormat f, Coord2u dims, unsigned level, unsigned seed) {
  Bytes b((size_t)ImgCalcFormatLevelSize(f, dims, level));
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = (uint8_t)((i * 7 + seed * 13 + (i / 5) * (i % 3)) ^ (i >> 4));
  if (f == GR_FORMAT_RGB_555)
    for (size_t i = 1; i < b.size(); i += 2)
      b[i] &= 0x7F;
  // The fourth byte of each texel is the unused X channel, held at 0xFF.
  if (f == GR_FORMAT_XRGB_8888)
    for (size_t i = 3; i < b.size(); i += 4)
      b[i] = 0xFF;
  return b;
}

// There is no range check: at + 4 must not pass the end of b, and at + 2 for Le16.
inline uint32_t Le32(const Bytes& b, size_t at) { return ImgLoad32(&b[at]); }
inline uint32_t Le16(const Bytes& b, size_t at) { return ImgLoad16(&b[at]); }

}  // namespace imgtest
