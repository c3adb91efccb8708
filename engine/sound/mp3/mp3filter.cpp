// The filterbank stages: the plain float versions, which define the results,
// and SSE2 and AVX2 versions that compute the same sums in another order.
#include "engine/sound/mp3/mp3tables.h"

#include "base/rtl/cpu.h"

#include <cmath>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
// In an #if an undefined name counts as 0, so on other processors the SSE2 and AVX2 code below
// drops out and only the plain set remains.
#define MP3_X86 1
#endif

// The set in use. Mp3ChooseKernels fills it with the last entry that Mp3KernelSets offers, and the
// benchmark and tests overwrite it to run one set at a time. Sets can be swapped between frames
// because they all keep the overlap in the same layout.
Mp3Kernels g_mp3Kernels;

namespace {

// ---------------------------------------------------------------------------
// Plain float.

void ImdctLongPlain(const float* in, float* overlap, float* out, uint32_t blockType) {
  const Mp3Tables& t = g_mp3Tables;
  const float* win = t.imdctWin[blockType];
  float z[36];
  for (int i = 0; i < 36; ++i) {
    float sum = 0;
    for (int k = 0; k < 18; ++k)
      sum += in[k] * t.imdctLong[i][k];
    z[i] = sum * win[i];
  }
  // The old tail is used before the new one replaces it, so the two statements cannot change
  // places.
  for (int i = 0; i < 18; ++i) {
    out[i] = z[i] + overlap[i];
    overlap[i] = z[18 + i];
  }
}

// Three 12-value transforms stand in for the long one. The lines of the three windows are
// interleaved, so window w takes in[w], in[3 + w], up to in[15 + w].
void ImdctShortPlain(const float* in, float* overlap, float* out) {
  const Mp3Tables& t = g_mp3Tables;
  float z[36] = {};
  for (int w = 0; w < 3; ++w)
    for (int i = 0; i < 12; ++i) {
      float sum = 0;
      for (int k = 0; k < 6; ++k)
        sum += in[3 * k + w] * t.imdctShort[i][k];
      // Window w lands at z[6 + 6w], so the windows cover 6 to 17, 12 to 23 and 18 to 29.
      // Neighbours share six values, hence the += on a zeroed array. z[0..5] and z[30..35] stay
      // zero, so the first six outputs are the old tail alone.
      z[6 + 6 * w + i] += sum * t.imdctWin[2][i];
    }
  for (int i = 0; i < 18; ++i) {
    out[i] = z[i] + overlap[i];
    overlap[i] = z[18 + i];
  }
}

// Multiplies one sample from each of the 32 subbands by the synthesis matrix. v must have room for
// MP3_MATRIX_COLS values.
void MatrixPlain(const float* s, float* v) {
  const Mp3Tables& t = g_mp3Tables;
  for (int c = 0; c < MP3_MATRIX_COLS; ++c) {
    float sum = 0;
    for (int k = 0; k < 32; ++k)
      sum += s[k] * t.synthMatrix[k][c];
    v[c] = sum;
  }
}

// Weights the 16 history values of each row into 32 output samples. Each row is a ring stored
// twice, so for slot 0 to 15 the values x[0..15] lie in one piece and need no wrap: slot 15 reads
// entries 15 to 30.
void WindowPlain(const float (*hist)[32], uint32_t slot, float* out) {
  const Mp3Tables& t = g_mp3Tables;
  for (int h = 0; h < MP3_SYNTH_ROWS; ++h) {
    const float* x = hist[h] + slot;
    const float* w = t.synthWin[h];
    float a = 0, b = 0;
    for (int r = 0; r < 16; ++r) {
      a += x[r] * w[r];
      b += x[r] * w[16 + r];
    }
    out[h] = a;
    // One row serves two mirrored outputs: row 5 gives out[5] and out[27]. Rows 0 and 16 have no
    // partner, and out[32] for row 0 would lie past the end.
    if (h > 0 && h < 16)
      out[32 - h] = b;
  }
}

// Writes every step-th sample: 1 for packed output, 2 to leave room for the other channel between.
// lrintf rounds by the current mode, by default to the even neighbour on a tie, so 2.5 gives 2.
void ToPcmPlain(const float* in, int16_t* out, uint32_t step) {
  for (int j = 0; j < 32; ++j) {
    // Clamped before the conversion: lrintf of a value beyond long is undefined.
    float x = in[j];
    x = x > 32767.0f ? 32767.0f : x < -32768.0f ? -32768.0f : x;
    out[j * step] = (int16_t)lrintf(x);
  }
}

#if MP3_X86

// 32-bit Windows guarantees only 4-byte stack alignment on entry.
#if defined(__i386__)
#define MP3_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define MP3_ALIGN_STACK
#endif
// The target attribute lets these functions use the instructions without the whole file being
// built for them. They must be called only after CpuHas has confirmed the processor.
#define MP3_SSE2 __attribute__((target("sse2"))) MP3_ALIGN_STACK
#define MP3_AVX2 __attribute__((target("avx2"))) MP3_ALIGN_STACK

// ---------------------------------------------------------------------------
// SSE2: four lanes.

MP3_SSE2 void OverlapSse(const float* z, float* overlap, float* out) {
  for (int i = 0; i < 16; i += 4) {
    _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(z + i), _mm_loadu_ps(overlap + i)));
    _mm_storeu_ps(overlap + i, _mm_loadu_ps(z + 18 + i));
  }
  // 18 is not a multiple of four. A fifth vector would write two floats past the end of overlap
  // and out, so the last two go singly.
  for (int i = 16; i < 18; ++i) {
    out[i] = z[i] + overlap[i];
    overlap[i] = z[18 + i];
  }
}

MP3_SSE2 void ImdctLongSse(const float* in, float* overlap, float* out, uint32_t blockType) {
  // This table has the window already multiplied in and is indexed by input line first. Each input
  // scales a whole row of 36 outputs, which avoids summing across lanes.
  const float (*m)[36] = g_mp3Tables.imdctLongWin[blockType];
  // Named accumulators: an array of them is kept in memory.
  __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0, a8 = a0;
  for (int k = 0; k < 18; ++k) {
    __m128 x = _mm_set1_ps(in[k]);
    const float* r = m[k];
    a0 = _mm_add_ps(a0, _mm_mul_ps(x, _mm_load_ps(r)));
    a1 = _mm_add_ps(a1, _mm_mul_ps(x, _mm_load_ps(r + 4)));
    a2 = _mm_add_ps(a2, _mm_mul_ps(x, _mm_load_ps(r + 8)));
    a3 = _mm_add_ps(a3, _mm_mul_ps(x, _mm_load_ps(r + 12)));
    a4 = _mm_add_ps(a4, _mm_mul_ps(x, _mm_load_ps(r + 16)));
    a5 = _mm_add_ps(a5, _mm_mul_ps(x, _mm_load_ps(r + 20)));
    a6 = _mm_add_ps(a6, _mm_mul_ps(x, _mm_load_ps(r + 24)));
    a7 = _mm_add_ps(a7, _mm_mul_ps(x, _mm_load_ps(r + 28)));
    a8 = _mm_add_ps(a8, _mm_mul_ps(x, _mm_load_ps(r + 32)));
  }
  float z[36];
  _mm_storeu_ps(z, a0);
  _mm_storeu_ps(z + 4, a1);
  _mm_storeu_ps(z + 8, a2);
  _mm_storeu_ps(z + 12, a3);
  _mm_storeu_ps(z + 16, a4);
  _mm_storeu_ps(z + 20, a5);
  _mm_storeu_ps(z + 24, a6);
  _mm_storeu_ps(z + 28, a7);
  _mm_storeu_ps(z + 32, a8);
  OverlapSse(z, overlap, out);
}

MP3_SSE2 void ImdctShortSse(const float* in, float* overlap, float* out) {
  // Rows of 12 floats, again with the window multiplied in, fill three vectors exactly.
  const float (*m)[12] = g_mp3Tables.imdctShortWin;
  float z[36] = {};
  for (int w = 0; w < 3; ++w) {
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0;
    for (int k = 0; k < 6; ++k) {
      __m128 x = _mm_set1_ps(in[3 * k + w]);
      a0 = _mm_add_ps(a0, _mm_mul_ps(x, _mm_load_ps(m[k])));
      a1 = _mm_add_ps(a1, _mm_mul_ps(x, _mm_load_ps(m[k] + 4)));
      a2 = _mm_add_ps(a2, _mm_mul_ps(x, _mm_load_ps(m[k] + 8)));
    }
    float* zw = z + 6 + 6 * w;
    _mm_storeu_ps(zw, _mm_add_ps(_mm_loadu_ps(zw), a0));
    _mm_storeu_ps(zw + 4, _mm_add_ps(_mm_loadu_ps(zw + 4), a1));
    _mm_storeu_ps(zw + 8, _mm_add_ps(_mm_loadu_ps(zw + 8), a2));
  }
  OverlapSse(z, overlap, out);
}

// Ten accumulators of four lanes produce 40 values, so v must hold 40 floats. A larger
// MP3_MATRIX_COLS would need more accumulators.
MP3_SSE2 void MatrixSse(const float* s, float* v) {
  const float (*m)[MP3_MATRIX_COLS] = g_mp3Tables.synthMatrix;
  __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0, a8 = a0, a9 = a0;
  for (int k = 0; k < 32; ++k) {
    __m128 x = _mm_set1_ps(s[k]);
    const float* r = m[k];
    a0 = _mm_add_ps(a0, _mm_mul_ps(x, _mm_load_ps(r)));
    a1 = _mm_add_ps(a1, _mm_mul_ps(x, _mm_load_ps(r + 4)));
    a2 = _mm_add_ps(a2, _mm_mul_ps(x, _mm_load_ps(r + 8)));
    a3 = _mm_add_ps(a3, _mm_mul_ps(x, _mm_load_ps(r + 12)));
    a4 = _mm_add_ps(a4, _mm_mul_ps(x, _mm_load_ps(r + 16)));
    a5 = _mm_add_ps(a5, _mm_mul_ps(x, _mm_load_ps(r + 20)));
    a6 = _mm_add_ps(a6, _mm_mul_ps(x, _mm_load_ps(r + 24)));
    a7 = _mm_add_ps(a7, _mm_mul_ps(x, _mm_load_ps(r + 28)));
    a8 = _mm_add_ps(a8, _mm_mul_ps(x, _mm_load_ps(r + 32)));
    a9 = _mm_add_ps(a9, _mm_mul_ps(x, _mm_load_ps(r + 36)));
  }
  _mm_storeu_ps(v, a0);
  _mm_storeu_ps(v + 4, a1);
  _mm_storeu_ps(v + 8, a2);
  _mm_storeu_ps(v + 12, a3);
  _mm_storeu_ps(v + 16, a4);
  _mm_storeu_ps(v + 20, a5);
  _mm_storeu_ps(v + 24, a6);
  _mm_storeu_ps(v + 28, a7);
  _mm_storeu_ps(v + 32, a8);
  _mm_storeu_ps(v + 36, a9);
}

// Four rows' lane sums: a[i] summed over its lanes, as the four lanes.
MP3_SSE2 inline __m128 Sum4(__m128 a0, __m128 a1, __m128 a2, __m128 a3) {
  // After the transpose, vector j holds lane j of all four inputs, so adding the four vectors
  // gives the total of a0 in lane 0, of a1 in lane 1 and so on.
  _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
  return _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3));
}

MP3_SSE2 inline float Sum1(__m128 a) {
  float l[4];
  _mm_storeu_ps(l, a);
  return (l[0] + l[1]) + (l[2] + l[3]);
}

// Both sums of row h as four lanes each.
MP3_SSE2 inline void RowSse(const float (*hist)[32], uint32_t slot, int h, __m128* a, __m128* b) {
  const float* x = hist[h] + slot;
  const float* w = g_mp3Tables.synthWin[h];
  __m128 sa = _mm_setzero_ps(), sb = sa;
  for (int q = 0; q < 4; ++q) {
    // The slot can start anywhere in the row, so the history needs unaligned loads, while the
    // weights start on a 16-byte boundary.
    __m128 xv = _mm_loadu_ps(x + 4 * q);
    sa = _mm_add_ps(sa, _mm_mul_ps(xv, _mm_load_ps(w + 4 * q)));
    sb = _mm_add_ps(sb, _mm_mul_ps(xv, _mm_load_ps(w + 16 + 4 * q)));
  }
  *a = sa;
  *b = sb;
}

MP3_SSE2 void WindowSse(const float (*hist)[32], uint32_t slot, float* out) {
  for (int h = 0; h < 16; h += 4) {
    __m128 a[4], b[4];
    for (int i = 0; i < 4; ++i)
      RowSse(hist, slot, h + i, &a[i], &b[i]);
    _mm_storeu_ps(out + h, Sum4(a[0], a[1], a[2], a[3]));
    float lb[4];
    _mm_storeu_ps(lb, Sum4(b[0], b[1], b[2], b[3]));
    // The mirrored half runs backwards: for h = 4 the lanes go to out[28], out[27], out[26] and
    // out[25]. Row 0 is skipped, as its mirror would be out[32].
    for (int i = 0; i < 4; ++i)
      if (h + i > 0)
        out[32 - h - i] = lb[i];
  }
  // Row 16 is left over from the groups of four; its second sum is not used.
  __m128 a, b;
  RowSse(hist, slot, 16, &a, &b);
  out[16] = Sum1(a);
}

MP3_SSE2 void ToPcmSse(const float* in, int16_t* out, uint32_t step) {
  const __m128 hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
  // All 32 samples are converted here first, so that with step 2 only this channel's places in out
  // are written.
  alignas(16) int16_t pcm[32];
  for (int j = 0; j < 32; j += 8) {
    // Clamped first: the conversion of a value beyond int32 gives 0x80000000.
    __m128 x0 = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(in + j), hi), lo);
    __m128 x1 = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(in + j + 4), hi), lo);
    __m128i p = _mm_packs_epi32(_mm_cvtps_epi32(x0), _mm_cvtps_epi32(x1));
    _mm_store_si128((__m128i*)(pcm + j), p);
  }
  if (step == 1) {
    memcpy(out, pcm, sizeof(pcm));
    return;
  }
  for (int j = 0; j < 32; ++j)
    out[j * step] = pcm[j];
}

// ---------------------------------------------------------------------------
// AVX2: eight lanes; the windowing folds each row to four lanes and shares
// the SSE sums.

MP3_AVX2 void ImdctLongAvx2(const float* in, float* overlap, float* out, uint32_t blockType) {
  const float (*m)[36] = g_mp3Tables.imdctLongWin[blockType];
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
  __m128 a4 = _mm_setzero_ps();
  for (int k = 0; k < 18; ++k) {
    __m256 x = _mm256_set1_ps(in[k]);
    // A row of 36 floats is 144 bytes, a multiple of 16 but not of 32, so eight-lane loads cannot
    // count on alignment.
    a0 = _mm256_add_ps(a0, _mm256_mul_ps(x, _mm256_loadu_ps(m[k])));
    a1 = _mm256_add_ps(a1, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 8)));
    a2 = _mm256_add_ps(a2, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 16)));
    a3 = _mm256_add_ps(a3, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 24)));
    // 36 is four vectors of eight and a rest of four, which uses the low half of the broadcast
    // value.
    a4 = _mm_add_ps(a4, _mm_mul_ps(_mm256_castps256_ps128(x), _mm_load_ps(m[k] + 32)));
  }
  float z[36];
  _mm256_storeu_ps(z, a0);
  _mm256_storeu_ps(z + 8, a1);
  _mm256_storeu_ps(z + 16, a2);
  _mm256_storeu_ps(z + 24, a3);
  _mm_storeu_ps(z + 32, a4);
  for (int i = 0; i < 16; i += 8) {
    _mm256_storeu_ps(out + i, _mm256_add_ps(_mm256_loadu_ps(z + i), _mm256_loadu_ps(overlap + i)));
    _mm256_storeu_ps(overlap + i, _mm256_loadu_ps(z + 18 + i));
  }
  for (int i = 16; i < 18; ++i) {
    out[i] = z[i] + overlap[i];
    overlap[i] = z[18 + i];
  }
  // Clears the upper register halves, because SSE code that runs afterwards can be slowed down
  // while they are in use.
  _mm256_zeroupper();
}

MP3_AVX2 void MatrixAvx2(const float* s, float* v) {
  const float (*m)[MP3_MATRIX_COLS] = g_mp3Tables.synthMatrix;
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0;
  for (int k = 0; k < 32; ++k) {
    __m256 x = _mm256_set1_ps(s[k]);
    a0 = _mm256_add_ps(a0, _mm256_mul_ps(x, _mm256_loadu_ps(m[k])));
    a1 = _mm256_add_ps(a1, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 8)));
    a2 = _mm256_add_ps(a2, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 16)));
    a3 = _mm256_add_ps(a3, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 24)));
    a4 = _mm256_add_ps(a4, _mm256_mul_ps(x, _mm256_loadu_ps(m[k] + 32)));
  }
  _mm256_storeu_ps(v, a0);
  _mm256_storeu_ps(v + 8, a1);
  _mm256_storeu_ps(v + 16, a2);
  _mm256_storeu_ps(v + 24, a3);
  _mm256_storeu_ps(v + 32, a4);
  _mm256_zeroupper();
}

// Both sums of row h folded to four lanes each.
MP3_AVX2 inline void RowAvx2(const float (*hist)[32], uint32_t slot, int h, __m128* a, __m128* b) {
  const float* x = hist[h] + slot;
  const float* w = g_mp3Tables.synthWin[h];
  __m256 x0 = _mm256_loadu_ps(x), x1 = _mm256_loadu_ps(x + 8);
  // Lane j first gathers products j and j + 8. Folding the upper half onto the lower adds j + 4
  // and j + 12, so each lane holds the same four products as in RowSse, added in another order.
  __m256 sa = _mm256_add_ps(_mm256_mul_ps(x0, _mm256_loadu_ps(w)), _mm256_mul_ps(x1, _mm256_loadu_ps(w + 8)));
  __m256 sb = _mm256_add_ps(_mm256_mul_ps(x0, _mm256_loadu_ps(w + 16)), _mm256_mul_ps(x1, _mm256_loadu_ps(w + 24)));
  *a = _mm_add_ps(_mm256_castps256_ps128(sa), _mm256_extractf128_ps(sa, 1));
  *b = _mm_add_ps(_mm256_castps256_ps128(sb), _mm256_extractf128_ps(sb, 1));
}

MP3_AVX2 void WindowAvx2(const float (*hist)[32], uint32_t slot, float* out) {
  for (int h = 0; h < 16; h += 4) {
    __m128 a0, a1, a2, a3, b0, b1, b2, b3;
    RowAvx2(hist, slot, h, &a0, &b0);
    RowAvx2(hist, slot, h + 1, &a1, &b1);
    RowAvx2(hist, slot, h + 2, &a2, &b2);
    RowAvx2(hist, slot, h + 3, &a3, &b3);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _mm_storeu_ps(out + h, _mm_add_ps(_mm_add_ps(a0, a1), _mm_add_ps(a2, a3)));
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    float lb[4];
    _mm_storeu_ps(lb, _mm_add_ps(_mm_add_ps(b0, b1), _mm_add_ps(b2, b3)));
    for (int i = 0; i < 4; ++i)
      if (h + i > 0)
        out[32 - h - i] = lb[i];
  }
  __m128 a, b;
  RowAvx2(hist, slot, 16, &a, &b);
  float l[4];
  _mm_storeu_ps(l, a);
  out[16] = (l[0] + l[1]) + (l[2] + l[3]);
  _mm256_zeroupper();
}

#endif  // MP3_X86

}  // namespace

// Fills sets from the plainest to the widest and returns the count. The caller's array needs
// MP3_KERNEL_SETS entries, and Mp3ChooseKernels relies on the order.
uint32_t Mp3KernelSets(Mp3Kernels* sets) {
  uint32_t n = 0;
  sets[n++] = {ImdctLongPlain, ImdctShortPlain, MatrixPlain, WindowPlain, ToPcmPlain, "plain"};
#if MP3_X86
  if (CpuHas(CPU_SSE2)) {
    sets[n++] = {ImdctLongSse, ImdctShortSse, MatrixSse, WindowSse, ToPcmSse, "sse2"};
    // Tested inside the SSE2 branch because the AVX2 set borrows the SSE2 short transform and PCM
    // conversion.
    if (CpuHas(CPU_AVX2))
      sets[n++] = {ImdctLongAvx2, ImdctShortSse, MatrixAvx2, WindowAvx2, ToPcmSse, "avx2"};
  }
#endif
  return n;
}

void Mp3ChooseKernels() {
  Mp3Kernels sets[MP3_KERNEL_SETS];
  // The plain set is there on every processor, so the count is at least 1 and the index cannot go
  // below zero.
  g_mp3Kernels = sets[Mp3KernelSets(sets) - 1];
}
