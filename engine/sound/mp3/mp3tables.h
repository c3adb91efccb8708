#pragma once
// The shared Layer III tables, built once by Mp3Init.

#include <cstdint>

// Covers the largest value: 15 + 2^13 - 1.
const int MP3_POW_ENTRIES = 8208;

struct Mp3Tables {
  float imdctWin[4][36];  // by block type
  float pow43[MP3_POW_ENTRIES];  // i^(4/3)
  float halfStepGain[256];  // 2^(-i/2)
  float subblockGain[256];  // 2^(-2i)
  float synthWin[512];  // the standard's window D
  float matrix[64][32];  // cos((16 + i)(2k + 1) pi / 64)
  float imdctLong[36][18];
  float imdctShort[12][6];
  float aliasCs[8], aliasCa[8];
};

extern Mp3Tables g_mp3Tables;

// The synthesis window's first half in units of 2^-16.
extern const int32_t g_mp3WindowHalf[257];
