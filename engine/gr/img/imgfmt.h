#pragma once
// The pixel format table, for the image library's own per-pixel code.

#include <cstdint>

#include "engine/gr/img/img.h"

struct ImgFormatInfo {
  const wchar_t* name;
  uint8_t        bits;       // per pixel; for block formats per texel
  uint8_t        blockLog2;  // 2 for 4x4 blocks
  uint8_t        alphaBits;
  uint8_t        luminanceBits;
  uint8_t        widths[4];  // blue, green, red, alpha, from bit 0 upward
  uint32_t       flags;
};

inline constexpr ImgFormatInfo s_imgFormats[GR_FORMATS] = {
    {L"ARGB 8888", 32, 0, 8, 0, {8, 8, 8, 8}, 0xB2},
    {L"XRGB 8888", 32, 0, 8, 0, {8, 8, 8, 0}, 0x12},
    {L"ARGB 4444", 16, 0, 4, 0, {4, 4, 4, 4}, 0xB2},
    {L"ARGB 1555", 16, 0, 1, 0, {5, 5, 5, 1}, 0x72},
    {L"RGB 888", 24, 0, 0, 0, {8, 8, 8, 0}, 0x12},
    {L"RGB 565", 16, 0, 0, 0, {5, 6, 5, 0}, 0x12},
    {L"RGB 555", 16, 0, 0, 0, {5, 5, 5, 0}, 0x12},
    {L"R 32F", 32, 0, 0, 0, {0, 0, 32, 0}, 0x100},
    {L"AL 88", 16, 0, 8, 8, {0, 0, 8, 8}, 0x1A4},
    {L"AL 44", 8, 0, 4, 4, {0, 0, 4, 4}, 0x1A4},
    {L"AL 8", 8, 0, 8, 8, {0, 0, 8, 0}, 0x1A4},
    {L"L 8", 8, 0, 0, 8, {0, 0, 8, 0}, 0x104},
    {L"A 8", 8, 0, 8, 0, {0, 0, 0, 8}, 0xA2},
    {L"P 8", 8, 0, 1, 0, {0, 0, 0, 0}, 0x78},
    {L"VU 88", 16, 0, 0, 0, {0, 0, 0, 0}, 0x400},
    {L"DXT1", 4, 2, 1, 0, {0, 0, 0, 0}, 0x71},
    {L"DXT2", 8, 2, 4, 0, {0, 0, 0, 0}, 0xB1},
    {L"DXT3", 8, 2, 4, 0, {0, 0, 0, 0}, 0xB1},
    {L"DXT4", 8, 2, 4, 0, {0, 0, 0, 0}, 0xB1},
    {L"DXT5", 8, 2, 4, 0, {0, 0, 0, 0}, 0xB1},
    {L"DXTA", 4, 2, 4, 0, {0, 0, 0, 0}, 0xA1},
    {L"DXTL", 8, 2, 0, 0, {0, 0, 0, 0}, 0x11},
    {L"DXTN", 8, 2, 0, 0, {0, 0, 0, 0}, 0x201},
};

// A channel of width w at shift s: (2^w - 1) << s; a 32-bit channel is all
// ones (the shift by 32 is never made).
constexpr uint32_t ImgFmtChannelMask(unsigned width, unsigned shift) {
  return width == 0 ? 0 : width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1) << shift;
}

constexpr ImgChannelMasks ImgFmtMasks(GrFormat f) {
  if (f == GR_FORMAT_AL_8)
    return {0, 0, 0xFF, 0xFF};
  if (f == GR_FORMAT_VU_88)
    return {0, 0xFF00, 0xFF, 0};
  const uint8_t* w = s_imgFormats[f].widths;
  return {ImgFmtChannelMask(w[0], 0), ImgFmtChannelMask(w[1], w[0]), ImgFmtChannelMask(w[2], w[0] + w[1]),
          ImgFmtChannelMask(w[3], w[0] + w[1] + w[2])};
}
static_assert(ImgFmtMasks(GR_FORMAT_R_32F).red == 0xFFFFFFFFu);
static_assert(ImgFmtMasks(GR_FORMAT_RGB_565).red == 0xF800 && ImgFmtMasks(GR_FORMAT_ARGB_1555).alpha == 0x8000);

// Bytes of one 4x4 block (block formats) or one pixel.
constexpr unsigned ImgFmtUnitBytes(GrFormat f) {
  return s_imgFormats[f].blockLog2 ? s_imgFormats[f].bits * 2 : s_imgFormats[f].bits / 8;
}
