#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgfmt.h"

namespace {
#include "engine/gr/img/testdata/img_atex.inc"

typedef std::vector<uint8_t> Bytes;

Coord2u LevelDims(Coord2u d, unsigned n) { return {d.x >> n ? d.x >> n : 1, d.y >> n ? d.y >> n : 1}; }
size_t Blocks(Coord2u d) { return (size_t)((d.x + 3) / 4) * ((d.y + 3) / 4); }

struct Lcg {
  uint32_t x;
  uint8_t Byte() { return (uint8_t)((x = x * 1664525u + 1013904223u) >> 24); }
};

void Put32(Bytes* b, uint32_t v) { b->insert(b->end(), {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}); }

void SolidHalf(Bytes* b, uint32_t rgb, GrFormat f) {
  uint32_t w[2];
  ImgDxtSolidColorBlock(w, rgb, f == GR_FORMAT_DXT1);
  Put32(b, w[0]);
  Put32(b, w[1]);
}

// The generator of gen_atex.py: alpha halves of 0, of the common value, of
// other uniform values, of 0xF0 bytes and random; colour halves solid in
// two colours, of equal indices, transparent and random.
Bytes GenerateLevel(Lcg* rng, GrFormat f, Coord2u d) {
  bool first = f != GR_FORMAT_DXT1, color = f != GR_FORMAT_DXTA;
  Bytes out;
  for (size_t i = 0; i < Blocks(d); ++i) {
    if (first) {
      unsigned c = rng->Byte() % 8;
      c = c < 5 ? c : 1;
      if (f == GR_FORMAT_DXT2 || f == GR_FORMAT_DXT3) {
        unsigned n = rng->Byte() % 16;
        for (unsigned k = 0; k < 8; ++k)
          out.push_back(c == 0 ? 0 : c == 1 ? 0x99 : c == 2 ? (uint8_t)(n * 17) : c == 3 ? 0xF0 : rng->Byte());
      } else {
        uint8_t a = rng->Byte(), b = rng->Byte();
        unsigned k = rng->Byte() % 8;
        uint64_t idx = k * 0x249249249249ull;
        uint8_t h[8] = {0, a, 0, 0, 0, 0, 0, 0};
        if (c == 1)
          h[0] = 200, h[1] = b;
        if (c == 2) {
          h[0] = a, h[1] = b;
          memcpy(h + 2, &idx, 6);
        }
        if (c == 3)
          memset(h, 0xF0, 8);
        if (c == 4)
          for (uint8_t& x : h)
            x = rng->Byte();
        out.insert(out.end(), h, h + 8);
      }
    }
    if (color) {
      unsigned c = rng->Byte() % 8;
      c = c < 6 ? c : 0;
      unsigned x = rng->Byte(), y, k;
      x |= rng->Byte() << 8;
      y = rng->Byte();
      y |= rng->Byte() << 8;
      k = rng->Byte() % 4;
      if (c < 2) {
        SolidHalf(&out, kAtexColors[c], f);
      } else if (c == 2) {
        Put32(&out, (x | 0x8000) | (y & 0x7FFF) << 16);
        Put32(&out, k * 0x55555555u);
      } else if (c == 3) {
        unsigned lo = x < y ? x : y, hi = x < y ? y : x;
        Put32(&out, lo | hi << 16);
        Put32(&out, 0xFFFFFFFFu);
      } else {
        for (unsigned n = 0; n < 8; ++n)
          out.push_back(rng->Byte());
      }
    }
  }
  return out;
}

std::vector<Bytes> CaseLevels(const AtexCase& c) {
  std::vector<Bytes> levels;
  if (!c.seed) {
    Bytes level;
    for (unsigned i = 0; i < 12; ++i)
      level.insert(level.end(), kAtexUnrebuildable, kAtexUnrebuildable + 8);
    for (unsigned i = 0; i < 4; ++i)
      SolidHalf(&level, kAtexColors[0], c.format);
    levels.push_back(level);
    return levels;
  }
  Lcg rng = {c.seed};
  for (unsigned n = 0; n < c.levels; ++n)
    levels.push_back(GenerateLevel(&rng, c.format, LevelDims({c.dims[0], c.dims[1]}, n)));
  return levels;
}

std::vector<const void*> Pointers(const std::vector<Bytes>& levels) {
  std::vector<const void*> p;
  for (const Bytes& l : levels)
    p.push_back(l.data());
  return p;
}

Bytes Encode(const std::vector<Bytes>& levels, GrFormat f, Coord2u dims, uint32_t magic) {
  CArray<uint8_t> out;
  EXPECT_TRUE(ImgAtexEncode(Pointers(levels).data(), f, dims, (unsigned)levels.size(), magic, &out));
  return Bytes(out.begin(), out.end());
}

std::vector<Bytes> Decode(const uint8_t* file, size_t bytes, GrFormat* format = nullptr, Coord2u* dims = nullptr) {
  GrFormat f;
  Coord2u d;
  unsigned levels;
  EXPECT_TRUE(ImgAtexProbe(file, bytes, &f, &d, &levels));
  std::vector<Bytes> out;
  std::vector<void*> p;
  for (unsigned n = 0; n < levels; ++n)
    out.emplace_back((size_t)ImgCalcFormatLevelSize(f, d, n), 0xCD);
  for (Bytes& b : out)
    p.push_back(b.data());
  ImgAtexDecode(file, bytes, f, d, levels, p.data(), nullptr);
  if (format)
    *format = f;
  if (dims)
    *dims = d;
  return out;
}

std::vector<uint32_t> Texels(const Bytes& level, GrFormat f, Coord2u d) {
  std::vector<uint32_t> out((size_t)d.x * d.y);
  void* dest[1] = {out.data()};
  const void* source[1] = {level.data()};
  ImgBltLevels(dest, nullptr, GR_FORMAT_ARGB_8888, nullptr, source, nullptr, f, nullptr, d, 1, 0, nullptr);
  for (uint32_t& t : out)
    if (!(t >> 24))
      t = 0;  // the colour of a transparent texel does not show
  return out;
}

uint64_t Fnv64(const std::vector<Bytes>& levels) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const Bytes& l : levels)
    for (uint8_t b : l)
      h = (h ^ b) * 0x100000001B3ull;
  return h;
}

uint32_t Flags(const Bytes& file, unsigned level) {
  size_t at = 12;
  for (unsigned n = 0; n < level; ++n)
    at += ImgLoad32(&file[at]);
  return ImgLoad32(&file[at + 4]);
}

inline bool IsBorder(uint32_t n) { return (0xC0000003u >> (n % 32)) & 1; }

}  // namespace

// Every format, all passes, 'ATTX' borders and a pass-8 colour that does not
// rebuild: the script's writer and ours make the same bytes, the script's
// reader and ours the same blocks, and the blocks show the original texels.
TEST(ImgAtex, ScriptAndLibraryReadEachOther) {
  uint32_t seenFlags = 0;
  for (const AtexCase& c : kAtexCases) {
    const Coord2u dims = {c.dims[0], c.dims[1]};
    std::vector<Bytes> levels = CaseLevels(c);
    Bytes file = Encode(levels, c.format, dims, c.magic);
    Bytes expect(c.file, c.file + c.fileBytes);
    EXPECT_EQ(file, expect) << ImgFmtGetName(c.format) << " seed " << c.seed;
    GrFormat f;
    Coord2u d;
    std::vector<Bytes> back = Decode(c.file, c.fileBytes, &f, &d);
    EXPECT_EQ(f, c.format);
    EXPECT_EQ(d.x, dims.x);
    ASSERT_EQ(back.size(), levels.size());
    EXPECT_EQ(Fnv64(back), c.decodedDigest) << ImgFmtGetName(c.format) << " seed " << c.seed;
    for (unsigned n = 0; n < levels.size(); ++n) {
      seenFlags |= Flags(file, n);
      Coord2u ld = LevelDims(dims, n);
      std::vector<uint32_t> was = Texels(levels[n], c.format, ld), now = Texels(back[n], c.format, ld);
      bool borders = c.magic == IMG_ATTX_MAGIC && !n && dims.x == 256;
      for (uint32_t y = 0; y < ld.y; ++y)
        for (uint32_t x = 0; x < ld.x; ++x) {
          uint32_t bx = x / 4, by = y / 4, sx = x, sy = y;
          if (borders && (IsBorder(bx) || IsBorder(by))) {
            // The mirror image of the block it repeats.
            if (IsBorder(bx))
              sx = (bx ^ 3) * 4 + 3 - x % 4;
            if (IsBorder(by))
              sy = (by ^ 3) * 4 + 3 - y % 4;
          }
          ASSERT_EQ(now[y * ld.x + x], was[sy * ld.x + sx])
              << ImgFmtGetName(c.format) << " seed " << c.seed << " level " << n << " texel " << x << "," << y;
        }
    }
    if (!c.seed) {
      EXPECT_FALSE(Flags(file, 0) & 8);  // the colour would not rebuild: raw
    }
  }
  EXPECT_EQ(seenFlags, 31u);  // every pass and the borders took part
}

TEST(ImgAtex, BitPatterns) {
  // An all-transparent DXT1 level of 18 blocks: flag 1, runs "01" + "1", no
  // raw words; it decodes to the reader's transparent block.
  Bytes clear;
  for (unsigned i = 0; i < 18; ++i)
    Put32(&clear, 0x20001000u), Put32(&clear, 0xFFFFFFFFu);
  Bytes file = Encode({clear}, GR_FORMAT_DXT1, {24, 12}, IMG_ATEX_MAGIC);
  ASSERT_EQ(file.size(), 24u);
  EXPECT_EQ(ImgLoad32(&file[12]), 12u);
  EXPECT_EQ(ImgLoad32(&file[16]), 1u);
  EXPECT_EQ(ImgLoad32(&file[20]), 0x60000000u);
  Bytes back = Decode(file.data(), file.size())[0];
  for (unsigned i = 0; i < 18; ++i) {
    EXPECT_EQ(ImgLoad32(&back[8 * i]), 0xFFFFFFFEu);
    EXPECT_EQ(ImgLoad32(&back[8 * i + 4]), 0xFFFFFFFFu);
  }

  // No pass pays: flags 0 and the planar layout (alpha halves, ends, indices).
  Bytes dxt5;
  Lcg rng = {3};
  for (unsigned i = 0; i < 2 * 16; ++i)
    dxt5.push_back(rng.Byte());
  file = Encode({dxt5}, GR_FORMAT_DXT5, {8, 4}, IMG_ATEX_MAGIC);
  ASSERT_EQ(file.size(), 12u + 8 + 32);
  EXPECT_EQ(ImgLoad32(&file[16]), 0u);
  const uint8_t* raw = &file[20];
  EXPECT_EQ(memcmp(raw, &dxt5[0], 8), 0);
  EXPECT_EQ(memcmp(raw + 8, &dxt5[16], 8), 0);
  EXPECT_EQ(memcmp(raw + 16, &dxt5[8], 4), 0);
  EXPECT_EQ(memcmp(raw + 20, &dxt5[24], 4), 0);
  EXPECT_EQ(memcmp(raw + 24, &dxt5[12], 4), 0);
  EXPECT_EQ(memcmp(raw + 28, &dxt5[28], 4), 0);

  // Alpha bytes of 0xF0 alternate 0 and 15: not uniform, stored raw; alpha
  // 0 halves alone give pass 2 a header of 0.
  Bytes dxt3;
  for (unsigned i = 0; i < 16; ++i) {
    for (unsigned k = 0; k < 8; ++k)
      dxt3.push_back(i < 4 ? 0xF0 : 0);
    Put32(&dxt3, 0x1234F000u + i);
    Put32(&dxt3, 0x9ABCDEF0u * (i + 1));
  }
  file = Encode({dxt3}, GR_FORMAT_DXT3, {16, 16}, IMG_ATEX_MAGIC);
  EXPECT_EQ(Flags(file, 0), 2u);
  EXPECT_EQ(file[23] >> 4, 0);  // the 4-bit header
  EXPECT_EQ(Decode(file.data(), file.size())[0], dxt3);

  // Only 'ATTX' level 0 of a 256x256 DXT2 or DXT3 image drops its borders.
  Bytes big((size_t)64 * 64 * 16);
  for (size_t i = 0; i < big.size(); ++i)
    big[i] = (uint8_t)(i * 7 + (i >> 5));
  EXPECT_FALSE(Flags(Encode({big}, GR_FORMAT_DXT3, {256, 256}, IMG_ATEX_MAGIC), 0) & 16);
  EXPECT_FALSE(Flags(Encode({big}, GR_FORMAT_DXT5, {256, 256}, IMG_ATTX_MAGIC), 0) & 16);
  EXPECT_FALSE(Flags(Encode({big}, GR_FORMAT_DXT3, {256, 128}, IMG_ATTX_MAGIC), 0) & 16);
  EXPECT_TRUE(Flags(Encode({big}, GR_FORMAT_DXT2, {256, 256}, IMG_ATTX_MAGIC), 0) & 16);
}

TEST(ImgAtex, ProbeRefusesMalformedFiles) {
  Bytes level(8, 0x11);
  Bytes good = Encode({level}, GR_FORMAT_DXT1, {4, 4}, IMG_ATEX_MAGIC);
  GrFormat f;
  Coord2u d;
  unsigned levels;
  ASSERT_TRUE(ImgAtexProbe(good.data(), good.size(), &f, &d, &levels));
  EXPECT_EQ(levels, 1u);
  auto probe = [&](const Bytes& b) { return ImgAtexProbe(b.data(), b.size(), &f, &d, &levels); };
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = good;
    memcpy(&b[at], &v, 4);
    return b;
  };
  EXPECT_FALSE(probe(Bytes(good.begin(), good.begin() + 12)));  // header only
  EXPECT_FALSE(probe(with(0, 0x58455442)));                      // magic
  EXPECT_FALSE(probe(with(4, 0x39545844)));                      // "DXT9"
  EXPECT_FALSE(probe(with(16, 32)));                             // flags word
  EXPECT_FALSE(probe(with(12, 8)));                              // record too small
  EXPECT_FALSE(probe(with(12, 0xFFFFFFF8u)));                    // past the end, and would wrap
  EXPECT_FALSE(probe(with(8, 0x00040000)));                      // width 0
  EXPECT_FALSE(probe(with(8, 4097 | 4u << 16)));                 // wider than IMG_MAX_SIDE
  Bytes trailing = Encode({level}, GR_FORMAT_DXT1, {1, 1}, IMG_ATEX_MAGIC);
  trailing.insert(trailing.end(), 40, 0xEE);
  EXPECT_TRUE(probe(trailing));  // bytes after the full chain
  EXPECT_EQ(levels, 1u);

  // An 8x8 file with one record and a short tail: one level.
  Bytes two = Encode({Bytes(32, 0x22), Bytes(8, 0x33)}, GR_FORMAT_DXT1, {8, 8}, IMG_ATEX_MAGIC);
  Bytes cut(two.begin(), two.begin() + 12 + ImgLoad32(&two[12]) + 5);
  EXPECT_TRUE(probe(cut));
  EXPECT_EQ(levels, 1u);
  // The decoder trusts no level count of its caller.
  Bytes a(32), b(8, 0x77);
  void* bits[2] = {a.data(), b.data()};
  ImgAtexDecode(cut.data(), cut.size(), GR_FORMAT_DXT1, {8, 8}, 2, bits, nullptr);
  EXPECT_EQ(b, Bytes(8, 0x77));
}

TEST(ImgAtex, EncodeRefusesWhatItsProbeWould) {
  Bytes level(8 * 16);
  const void* p[1] = {level.data()};
  CArray<uint8_t> out;
  out.Add(0x5A);
  EXPECT_FALSE(ImgAtexEncode(p, GR_FORMAT_ARGB_8888, {4, 4}, 1, IMG_ATEX_MAGIC, &out));
  EXPECT_FALSE(ImgAtexEncode(p, GR_FORMAT_DXT1, {0, 4}, 1, IMG_ATEX_MAGIC, &out));
  EXPECT_FALSE(ImgAtexEncode(p, GR_FORMAT_DXT1, {4, 8192}, 1, IMG_ATEX_MAGIC, &out));
  EXPECT_FALSE(ImgAtexEncode(p, GR_FORMAT_DXT1, {4, 4}, 0, IMG_ATEX_MAGIC, &out));
  ASSERT_EQ(out.Count(), 1u);
  EXPECT_EQ(out[0], 0x5A);
  // More levels than the chain holds are cut to it.
  const void* many[3] = {level.data(), level.data(), level.data()};
  EXPECT_TRUE(ImgAtexWrite(many, nullptr, GR_FORMAT_DXT1, {2, 2}, 3, &out));
  GrFormat f;
  Coord2u d;
  unsigned levels;
  EXPECT_TRUE(ImgAtexProbe(out.Ptr(), out.Count(), &f, &d, &levels));
  EXPECT_EQ(levels, 2u);
}
