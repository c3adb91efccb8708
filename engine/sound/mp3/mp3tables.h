#pragma once
// The shared Layer III tables, built once by Mp3Init.

#include <cstdint>

// Covers the largest value: 15 + 2^13 - 1.
const int MP3_POW_ENTRIES = 8208;
const int MP3_SYNTH_ROWS = 17;
const int MP3_MATRIX_COLS = 40;

struct Mp3Tables {
  float imdctWin[4][36];  // by block type
  float pow43[MP3_POW_ENTRIES];  // i^(4/3)
  float halfStepGain[256];  // 2^(-i/2)
  float subblockGain[256];  // 2^(-2i)
  // The synthesis window D x 16,383.5 in the order the windowing walks it,
  // one row per history value h = 0..16 (see Mp3Kernels).
  alignas(16) float synthWin[MP3_SYNTH_ROWS][32];
  // The matrixing, k-major: columns 0..16 give 2 V[h], 17..33 give
  // 2 V[32 + h] (the other V values follow by symmetry), 34..39 are zero.
  alignas(16) float synthMatrix[32][MP3_MATRIX_COLS];
  float imdctLong[36][18];
  float imdctShort[12][6];
  // The same transforms k-major with the window applied, for the kernels:
  // long blocks by block type, short blocks with the short window.
  alignas(16) float imdctLongWin[4][18][36];
  alignas(16) float imdctShortWin[6][12];
  float aliasCs[8], aliasCa[8];
};

extern Mp3Tables g_mp3Tables;

// The synthesis window's first half in units of 2^-16.
extern const int32_t g_mp3WindowHalf[257];

// The filterbank stages, plain or with packed floats, chosen by Mp3Init from
// the processor's features.
//
// Synthesis history: V[32 - h] = -V[h] and V[48 + m] = V[48 - m], so a time
// slot is held as 17 + 17 values A[h] = 2 V[h] and B[h] = 2 V[32 + h]. The
// history of a channel is two arrays [17][32], one per slot parity p: row h,
// column t and t + 16 (the ring kept twice, so 16 slots read in a row) hold
// A[h] of slot t when t's parity is p, else B[h]. The windowing at slot s
// reads x[r] = hist[s & 1][h][s + r], r = 0..15: A of slot s + r for even
// r, B for odd r, as the window needs, and gives
//   out[h]      = sum_r x[r] synthWin[h][r]       (h = 0..16)
//   out[32 - h] = sum_r x[r] synthWin[h][16 + r]  (h = 1..15).
struct Mp3Kernels {
  // 36-point IMDCT of in[18] with the block type's window; out[18] is the
  // first half plus overlap, overlap becomes the second half.
  void (*imdctLong)(const float* in, float* overlap, float* out, uint32_t blockType);
  // The three 12-point IMDCTs of a short block (in interleaved by window).
  void (*imdctShort)(const float* in, float* overlap, float* out);
  // v[0..39] = sum_k s[k] synthMatrix[k][c].
  void (*matrix)(const float* s, float* v);
  // The windowing of one slot into out[32], and the conversion of 32 values
  // to 16 bits at step `step`, rounded to nearest and saturated.
  void (*window)(const float (*hist)[32], uint32_t slot, float* out);
  void (*toPcm)(const float* in, int16_t* out, uint32_t step);
  const char* name;
};

extern Mp3Kernels g_mp3Kernels;

// The kernel sets this processor runs, plain first and the widest last.
const uint32_t MP3_KERNEL_SETS = 3;
uint32_t Mp3KernelSets(Mp3Kernels* sets);

// Sets g_mp3Kernels to the widest set (plain with OV_CPU=portable).
void Mp3ChooseKernels();
