#pragma once
// Channel width conversions shared by every converter of the image library.
// Widening replicates the top bits into the new low bits; narrowing rounds to
// the nearest widened value. EQ_UP(d, s, a) widens a from s to d bits,
// EQ_DN(d, s, a) narrows it.

#include <cstdint>

constexpr uint32_t EQ_UP(unsigned d, unsigned s, uint32_t a) { return (a << (d - s)) | (a >> (2 * s - d)); }
constexpr uint32_t EQ_DN(unsigned d, unsigned s, uint32_t a) {
  return (a - (a >> d) + (1u << (s - d - 1))) >> (s - d);
}

// Offsets of the twelve conversions in g_imgPrecTable (entry 0 is 0).
enum : unsigned {
  IMG_PREC_UP_5_4 = 1,
  IMG_PREC_UP_6_4 = 17,
  IMG_PREC_UP_8_4 = 33,
  IMG_PREC_DN_4_5 = 49,
  IMG_PREC_UP_6_5 = 81,
  IMG_PREC_UP_8_5 = 113,
  IMG_PREC_DN_4_6 = 145,
  IMG_PREC_DN_5_6 = 209,
  IMG_PREC_UP_8_6 = 273,
  IMG_PREC_DN_4_8 = 337,
  IMG_PREC_DN_5_8 = 593,
  IMG_PREC_DN_6_8 = 849,
  IMG_PREC_ENTRIES = 1105,
};

struct ImgPrecTable {
  uint32_t v[IMG_PREC_ENTRIES];
  constexpr const uint32_t& operator[](unsigned i) const { return v[i]; }
};

constexpr ImgPrecTable ImgPrecTableMake() {
  struct Range {
    unsigned offset, up, d, s;
  };
  constexpr Range ranges[] = {
      {IMG_PREC_UP_5_4, 1, 5, 4}, {IMG_PREC_UP_6_4, 1, 6, 4}, {IMG_PREC_UP_8_4, 1, 8, 4},
      {IMG_PREC_DN_4_5, 0, 4, 5}, {IMG_PREC_UP_6_5, 1, 6, 5}, {IMG_PREC_UP_8_5, 1, 8, 5},
      {IMG_PREC_DN_4_6, 0, 4, 6}, {IMG_PREC_DN_5_6, 0, 5, 6}, {IMG_PREC_UP_8_6, 1, 8, 6},
      {IMG_PREC_DN_4_8, 0, 4, 8}, {IMG_PREC_DN_5_8, 0, 5, 8}, {IMG_PREC_DN_6_8, 0, 6, 8},
  };
  ImgPrecTable t{};
  for (const Range& r : ranges)
    for (unsigned a = 0; a < (1u << r.s); ++a)
      t.v[r.offset + a] = r.up ? EQ_UP(r.d, r.s, a) : EQ_DN(r.d, r.s, a);
  return t;
}

inline constexpr ImgPrecTable g_imgPrecTable = ImgPrecTableMake();
static_assert(g_imgPrecTable[IMG_PREC_UP_8_4 + 1] == 17 && g_imgPrecTable[IMG_PREC_UP_8_4 + 15] == 255);
static_assert(g_imgPrecTable[IMG_PREC_UP_8_5 + 4] == 33 && g_imgPrecTable[IMG_PREC_UP_8_6 + 16] == 65);
static_assert(g_imgPrecTable[IMG_PREC_DN_5_8 + 3] == 0 && g_imgPrecTable[IMG_PREC_DN_5_8 + 4] == 1);
static_assert(g_imgPrecTable[IMG_PREC_DN_5_8 + 160] == 19 && g_imgPrecTable[IMG_PREC_DN_5_8 + 161] == 20);
static_assert(g_imgPrecTable[IMG_PREC_DN_4_8 + 7] == 0 && g_imgPrecTable[IMG_PREC_DN_4_8 + 8] == 1);
static_assert(g_imgPrecTable[IMG_PREC_DN_6_8 + 255] == 63 && g_imgPrecTable[0] == 0);


inline uint32_t ImgUp8From4(uint32_t a) { return g_imgPrecTable[IMG_PREC_UP_8_4 + a]; }
inline uint32_t ImgUp8From5(uint32_t a) { return g_imgPrecTable[IMG_PREC_UP_8_5 + a]; }
inline uint32_t ImgUp8From6(uint32_t a) { return g_imgPrecTable[IMG_PREC_UP_8_6 + a]; }
inline uint32_t ImgDn4From8(uint32_t a) { return g_imgPrecTable[IMG_PREC_DN_4_8 + a]; }
inline uint32_t ImgDn5From8(uint32_t a) { return g_imgPrecTable[IMG_PREC_DN_5_8 + a]; }
inline uint32_t ImgDn6From8(uint32_t a) { return g_imgPrecTable[IMG_PREC_DN_6_8 + a]; }

// 4-bit alpha blending: row a (0..15) at v is the weight a/15 of v, and
// row a plus row 15 - a is exactly v.
struct ImgAlphaBlendTable {
  uint32_t v[16][256];
  constexpr const uint32_t (&operator[](unsigned a) const)[256] { return v[a]; }
};

constexpr ImgAlphaBlendTable ImgAlphaBlendTableMake() {
  ImgAlphaBlendTable t{};
  for (unsigned a = 0; a < 8; ++a)
    for (unsigned v = 0; v < 256; ++v) {
      t.v[a][v] = (v * a + 8) / 15;
      t.v[15 - a][v] = v - t.v[a][v];
    }
  return t;
}

struct ImgAlphaExpandTable {
  uint32_t v[16];
  constexpr const uint32_t& operator[](unsigned a) const { return v[a]; }
};

constexpr ImgAlphaExpandTable ImgAlphaExpandTableMake() {
  ImgAlphaExpandTable t{};
  for (unsigned a = 0; a < 16; ++a)
    t.v[a] = 0x11000000u * a;
  return t;
}

inline constexpr ImgAlphaBlendTable  g_alphaBlendTable  = ImgAlphaBlendTableMake();
inline constexpr ImgAlphaExpandTable g_alphaExpandTable = ImgAlphaExpandTableMake();
static_assert(g_alphaBlendTable[0][255] == 0 && g_alphaBlendTable[15][200] == 200);
static_assert(g_alphaBlendTable[7][255] == 119 && g_alphaBlendTable[8][255] == 136);
static_assert(g_alphaExpandTable[15] == 0xFF000000u);

// Start-up checks of the tables against their rules; fatal on a mismatch.
void ImgPrecCheck();
void ImgAlphaTablesCheck();

// The 4-bit weight of an 8-bit alpha.
constexpr unsigned ImgAlphaWeight(unsigned alpha) { return (alpha * 15 + 128) / 255; }
// Source s over destination d with weight a4.
inline uint32_t ImgBlend(unsigned a4, uint32_t s, uint32_t d) {
  return g_alphaBlendTable[a4][s] + g_alphaBlendTable[15 - a4][d];
}
