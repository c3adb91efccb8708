#include "base/rtl/crc32.h"

#include "base/rtl/cpu.h"
#include "base/rtl/err.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define CRC_CLMUL 1
#endif

namespace {

// Sixteen tables: table[0] is the classic byte table; table[k][b] is the CRC
// of byte b followed by k zero bytes, so sixteen bytes fold in one round.
struct CrcTables {
  uint32_t t[16][256];
  constexpr CrcTables() : t() {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t c = b;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[0][b] = c;
    }
    for (uint32_t b = 0; b < 256; ++b)
      for (int k = 1; k < 16; ++k)
        t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
};

constexpr CrcTables s_crc;

inline uint32_t Load32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The running register (not inverted) over any number of bytes, by tables.
uint32_t CrcTablesRun(uint32_t crc, const uint8_t* p, size_t bytes) {
  const auto& t = s_crc.t;
  for (; bytes >= 16; bytes -= 16, p += 16) {
    uint32_t a = Load32(p) ^ crc, b = Load32(p + 4), c = Load32(p + 8), d = Load32(p + 12);
    crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
  }
  for (; bytes; --bytes, ++p)
    crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
  return crc;
}

#ifdef CRC_CLMUL
// One 128-bit lane advanced by 128 bits onto the next data.
__attribute__((target("sse2,pclmul"), always_inline)) inline __m128i Fold(__m128i acc, __m128i next, __m128i k) {
  __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

// The last 16-byte blocks folded into x1, then 128 -> 64 bits and a Barrett
// reduction to the 32-bit remainder.
__attribute__((target("sse2,pclmul"), always_inline)) inline uint32_t FinishRun(__m128i x1, const uint8_t* p,
                                                                                 size_t bytes) {
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);  // x^(128-32), x^(128+32)
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);                // x^64
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);  // Barrett mu, P
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  for (; bytes >= 16; bytes -= 16, p += 16)
    x1 = Fold(x1, _mm_loadu_si128((const __m128i*)p), k3k4);
  __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, low32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5, 0x00), t);
  t = _mm_and_si128(x1, low32);
  t = _mm_clmulepi64_si128(t, poly, 0x10);
  t = _mm_and_si128(t, low32);
  t = _mm_clmulepi64_si128(t, poly, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(x1, 4));
}

// Folding by carry-less multiplication: four 128-bit lanes advance 64 bytes
// per round; each lane is multiplied by x^(512±32) mod P and added to the next
// data, then the lanes fold into one, the one into 64 bits, and a Barrett
// reduction gives the 32-bit remainder. The constants are powers of x modulo
// the bit-reflected polynomial, shifted by one for the reflected product
// (gen_crcfold.py prints them). `bytes` is a multiple of 16, at least 64.
__attribute__((target("sse2,pclmul"))) uint32_t CrcClmulRun(uint32_t crc, const uint8_t* p, size_t bytes) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);  // x^(4*128-32), x^(4*128+32)
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);  // x^(128-32), x^(128+32)

  __m128i x1 = _mm_loadu_si128((const __m128i*)p);
  __m128i x2 = _mm_loadu_si128((const __m128i*)(p + 16));
  __m128i x3 = _mm_loadu_si128((const __m128i*)(p + 32));
  __m128i x4 = _mm_loadu_si128((const __m128i*)(p + 48));
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128((int)crc));
  p += 64;
  bytes -= 64;
  while (bytes >= 64) {
    __m128i y1 = _mm_clmulepi64_si128(x1, k1k2, 0x00), y2 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
    __m128i y3 = _mm_clmulepi64_si128(x3, k1k2, 0x00), y4 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
    x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
    x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
    x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, y1), _mm_loadu_si128((const __m128i*)p));
    x2 = _mm_xor_si128(_mm_xor_si128(x2, y2), _mm_loadu_si128((const __m128i*)(p + 16)));
    x3 = _mm_xor_si128(_mm_xor_si128(x3, y3), _mm_loadu_si128((const __m128i*)(p + 32)));
    x4 = _mm_xor_si128(_mm_xor_si128(x4, y4), _mm_loadu_si128((const __m128i*)(p + 48)));
    p += 64;
    bytes -= 64;
  }
  x1 = Fold(x1, x2, k3k4);
  x1 = Fold(x1, x3, k3k4);
  x1 = Fold(x1, x4, k3k4);
  return FinishRun(x1, p, bytes);
}

// The same folding sixteen 128-bit lanes wide in four 512-bit registers: 256
// bytes a round, each lane moved by x^(2048±32). The four registers fold into
// one by x^(512±32), its four lanes into one by x^(384±32), x^(256±32) and
// x^(128±32), and the rest goes as above. Everything stays in registers (the
// 64-bit Windows compiler cannot align spilled 512-bit values).
// `bytes` is a multiple of 16, at least 256.
__attribute__((target("avx512f,avx512vl,vpclmulqdq,pclmul"))) uint32_t CrcClmul512Run(uint32_t crc,
                                                                                      const uint8_t* p,
                                                                                      size_t bytes) {
  const __m512i k2048 = _mm512_set_epi64(0x01322d1430, 0x011542778a, 0x01322d1430, 0x011542778a, 0x01322d1430,
                                         0x011542778a, 0x01322d1430, 0x011542778a);
  const __m512i k512 = _mm512_set_epi64(0x01c6e41596, 0x0154442bd4, 0x01c6e41596, 0x0154442bd4, 0x01c6e41596,
                                        0x0154442bd4, 0x01c6e41596, 0x0154442bd4);
  __m512i x0 = _mm512_loadu_si512((const void*)p);
  __m512i x1 = _mm512_loadu_si512((const void*)(p + 64));
  __m512i x2 = _mm512_loadu_si512((const void*)(p + 128));
  __m512i x3 = _mm512_loadu_si512((const void*)(p + 192));
  x0 = _mm512_xor_si512(x0, _mm512_zextsi128_si512(_mm_cvtsi32_si128((int)crc)));
  p += 256;
  bytes -= 256;
  // 0x96: the exclusive or of all three operands.
#define CRC_FOLD512(x, k, next)                                                                     \
  _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), \
                            next, 0x96)
  while (bytes >= 256) {
    x0 = CRC_FOLD512(x0, k2048, _mm512_loadu_si512((const void*)p));
    x1 = CRC_FOLD512(x1, k2048, _mm512_loadu_si512((const void*)(p + 64)));
    x2 = CRC_FOLD512(x2, k2048, _mm512_loadu_si512((const void*)(p + 128)));
    x3 = CRC_FOLD512(x3, k2048, _mm512_loadu_si512((const void*)(p + 192)));
    p += 256;
    bytes -= 256;
  }
  x0 = CRC_FOLD512(x0, k512, x1);
  x0 = CRC_FOLD512(x0, k512, x2);
  x0 = CRC_FOLD512(x0, k512, x3);
  for (; bytes >= 64; bytes -= 64, p += 64)
    x0 = CRC_FOLD512(x0, k512, _mm512_loadu_si512((const void*)p));
#undef CRC_FOLD512
  // The first lane moves by 384 bits onto the last, the second by 256, the third by 128.
  __m128i x = _mm512_maskz_extracti32x4_epi32(0xF, x0, 3);
  x = Fold(_mm512_maskz_extracti32x4_epi32(0xF, x0, 0), x, _mm_set_epi64x(0x0174359406, 0x003db1ecdc));
  x = Fold(_mm512_maskz_extracti32x4_epi32(0xF, x0, 1), x, _mm_set_epi64x(0x015a546366, 0x00f1da05aa));
  x = Fold(_mm512_maskz_extracti32x4_epi32(0xF, x0, 2), x, _mm_set_epi64x(0x00ccaa009e, 0x01751997d0));
  return FinishRun(x, p, bytes);
}
#endif

}  // namespace

uint32_t CrcCompute(uint32_t crc, const void* data, size_t bytes) {
  ASSERT(data || !bytes);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
#ifdef CRC_CLMUL
  if (bytes >= 256 && CpuHas(CPU_VPCLMUL512)) {
    size_t run = bytes & ~(size_t)15;
    crc = CrcClmul512Run(crc, p, run);
    p += run;
    bytes -= run;
  } else if (bytes >= 64 && CpuHas(CPU_PCLMUL)) {
    size_t run = bytes & ~(size_t)15;
    crc = CrcClmulRun(crc, p, run);
    p += run;
    bytes -= run;
  }
#endif
  return ~CrcTablesRun(crc, p, bytes);
}
