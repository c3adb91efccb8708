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
};

extern Mp3Tables g_mp3Tables;
