/*
 * Computes SHA-1 and SHA-256 digests, runs the RC4 stream cipher on keys held behind handles, and
 * stretches or folds key material to a fixed length. A digest runs through init, any number of
 * updates and final, with CryptHash and CryptHashList wrapping that sequence; whole 64-byte blocks
 * go to a routine using the processor's SHA instructions or to a portable one, chosen at each
 * call. A context must be initialised again after final. An RC4 key keeps its keystream position
 * between calls, so both sides must process the same byte counts in the same order.
 */
#include "base/crypt/crypt.h"

#include <cstring>

#include "base/rtl/cpu.h"
#include "base/rtl/err.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define CRYPT_SHA_NI 1
#endif

namespace {

// n must be 1 to 31: at 0 the other shift would be by 32, which is undefined for a 32-bit value.
inline uint32_t Rol(uint32_t v, unsigned n) { return (v << n) | (v >> (32 - n)); }
inline uint32_t Ror(uint32_t v, unsigned n) { return (v >> n) | (v << (32 - n)); }

// Built byte by byte, so neither the alignment of p nor the host's byte order matters. The casts
// come before the shifts because a promoted int could overflow at << 24.
inline uint32_t LoadBe32(const uint8_t* p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
inline void StoreBe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

// ---------------------------------------------------------------------------
// SHA-1

// Rounds unrolled over a 16-word ring of the message schedule.
#define SHA1_W(i) (w[(i) & 15] = Rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// One round without moving the five variables: e receives the new a, b is rotated, and the caller
// shifts the names for the next round. The sum must come first, since f reads b before its
// rotation. x is used exactly once because SHA1_LOAD and SHA1_W write to w.
#define SHA1_R(a, b, c, d, e, f, k, x) \
  e += Rol(a, 5) + (f) + (k) + (x);    \
  b = Rol(b, 30)
// Bitwise choice: where b has a 1 the result takes c, elsewhere d.
#define SHA1_F1(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
// Bitwise majority of the three inputs.
#define SHA1_F3(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
// Each line moves the names one place along, so after five rounds every variable is back in its
// own role and the next group can start with a again.
#define SHA1_FIVE(i, F, k, x)                   \
  SHA1_R(a, b, c, d, e, F(b, c, d), k, x(i));     \
  SHA1_R(e, a, b, c, d, F(a, b, c), k, x(i + 1)); \
  SHA1_R(d, e, a, b, c, F(e, a, b), k, x(i + 2)); \
  SHA1_R(c, d, e, a, b, F(d, e, a), k, x(i + 3)); \
  SHA1_R(b, c, d, e, a, F(c, d, e), k, x(i + 4))
#define SHA1_LOAD(i) (w[i] = LoadBe32(block + 4 * (i)))

// Runs count consecutive 64-byte blocks into state; a count of 0 leaves it unchanged.
void Sha1BlocksPortable(uint32_t state[5], const uint8_t* block, size_t count) {
  for (; count; --count, block += 64) {
    uint32_t w[16];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    SHA1_FIVE(0, SHA1_F1, 0x5A827999, SHA1_LOAD);
    SHA1_FIVE(5, SHA1_F1, 0x5A827999, SHA1_LOAD);
    SHA1_FIVE(10, SHA1_F1, 0x5A827999, SHA1_LOAD);
    // Rounds 15 to 19 are written out because the source of the words changes inside the group:
    // round 15 loads the last input word, and round 16 starts computing them. SHA1_W(16)
    // overwrites slot 0 with the rotated XOR of slots 13, 8, 2 and 0.
    SHA1_R(a, b, c, d, e, SHA1_F1(b, c, d), 0x5A827999, SHA1_LOAD(15));
    SHA1_R(e, a, b, c, d, SHA1_F1(a, b, c), 0x5A827999, SHA1_W(16));
    SHA1_R(d, e, a, b, c, SHA1_F1(e, a, b), 0x5A827999, SHA1_W(17));
    SHA1_R(c, d, e, a, b, SHA1_F1(d, e, a), 0x5A827999, SHA1_W(18));
    SHA1_R(b, c, d, e, a, SHA1_F1(c, d, e), 0x5A827999, SHA1_W(19));
    SHA1_FIVE(20, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(25, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(30, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(35, SHA1_F2, 0x6ED9EBA1, SHA1_W);
    SHA1_FIVE(40, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(45, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(50, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(55, SHA1_F3, 0x8F1BBCDC, SHA1_W);
    SHA1_FIVE(60, SHA1_F2, 0xCA62C1D6, SHA1_W);
    SHA1_FIVE(65, SHA1_F2, 0xCA62C1D6, SHA1_W);
    SHA1_FIVE(70, SHA1_F2, 0xCA62C1D6, SHA1_W);
    SHA1_FIVE(75, SHA1_F2, 0xCA62C1D6, SHA1_W);
    // Adding the block's starting state chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

// ---------------------------------------------------------------------------
// SHA-256

const uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2,
};

#define SHA256_S0(x) (Ror(x, 2) ^ Ror(x, 13) ^ Ror(x, 22))
#define SHA256_S1(x) (Ror(x, 6) ^ Ror(x, 11) ^ Ror(x, 25))
// Unlike the two sums above, the schedule functions end in a plain shift, not a rotation.
#define SHA256_G0(x) (Ror(x, 7) ^ Ror(x, 18) ^ ((x) >> 3))
#define SHA256_G1(x) (Ror(x, 17) ^ Ror(x, 19) ^ ((x) >> 10))
// The slot still holds the word from 16 rounds earlier, so += supplies that term. For round 16,
// slot 0 gains G1 of slot 14, slot 9 and G0 of slot 1.
#define SHA256_W(i) \
  (w[(i) & 15] += SHA256_G1(w[((i) + 14) & 15]) + w[((i) + 9) & 15] + SHA256_G0(w[((i) + 1) & 15]))
// Only d and h change: d becomes the next e and h the next a. The state arguments are not
// parenthesised, so pass plain variable names. x must appear once, as it writes to w.
#define SHA256_R(a, b, c, d, e, f, g, h, i, x)                                     \
  do {                                                                               \
    uint32_t t1 = h + SHA256_S1(e) + (g ^ (e & (f ^ g))) + kSha256K[i] + (x);        \
    d += t1;                                                                         \
    h = t1 + SHA256_S0(a) + ((a & b) | (c & (a | b)));                               \
  } while (0)
// Eight rounds bring the shifted names back to where they began.
#define SHA256_EIGHT(i, x)                        \
  SHA256_R(a, b, c, d, e, f, g, h, i, x(i));         \
  SHA256_R(h, a, b, c, d, e, f, g, i + 1, x(i + 1)); \
  SHA256_R(g, h, a, b, c, d, e, f, i + 2, x(i + 2)); \
  SHA256_R(f, g, h, a, b, c, d, e, i + 3, x(i + 3)); \
  SHA256_R(e, f, g, h, a, b, c, d, i + 4, x(i + 4)); \
  SHA256_R(d, e, f, g, h, a, b, c, i + 5, x(i + 5)); \
  SHA256_R(c, d, e, f, g, h, a, b, i + 6, x(i + 6)); \
  SHA256_R(b, c, d, e, f, g, h, a, i + 7, x(i + 7))
#define SHA256_LOAD(i) (w[i] = LoadBe32(block + 4 * (i)))

void Sha256BlocksPortable(uint32_t state[8], const uint8_t* block, size_t count) {
  for (; count; --count, block += 64) {
    uint32_t w[16];
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    SHA256_EIGHT(0, SHA256_LOAD);
    SHA256_EIGHT(8, SHA256_LOAD);
    // Three passes cover rounds 16 to 63. i stays the full round number for kSha256K, while
    // SHA256_W reduces it to a ring slot.
    for (unsigned i = 16; i < 64; i += 16) {
      SHA256_EIGHT(i, SHA256_W);
      SHA256_EIGHT(i + 8, SHA256_W);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#ifdef CRYPT_SHA_NI
// The processor's SHA instructions: four rounds each, the message schedule in
// four registers w[g & 3] for the group g of four rounds.
#define SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// Four rounds. The e they need is the a of four rounds ago, rotated by 30; sha1nexte takes it from
// the top lane of prev and adds it to the message words. So prev must hold the state before the
// previous group and is replaced before abcd moves on. F selects the round function and its
// constant.
template <int F>
SHA_TARGET inline void Sha1Group(__m128i& abcd, __m128i& prev, __m128i msg) {
  __m128i e = _mm_sha1nexte_epu32(prev, msg);
  prev = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, e, F);
}

SHA_TARGET void Sha1BlocksNi(uint32_t state[5], const uint8_t* block, size_t count) {
  // Reverses all 16 bytes, which makes the words big-endian and also puts the first one in the top
  // lane, where the SHA-1 instructions expect it.
  const __m128i mask = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
  // 0x1B reverses the four lanes, so a ends up in the top one.
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0x1B);
  __m128i e0 = _mm_set_epi32((int)state[4], 0, 0, 0);
  for (; count; --count, block += 64) {
    const __m128i abcdSave = abcd, e0Save = e0;
    __m128i w[4];
    for (int k = 0; k < 4; ++k)
      w[k] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(block + 16 * k)), mask);
    __m128i prev = abcd;
    // The first group adds e directly: at the start of a block it is already in final form and
    // needs no rotation.
    abcd = _mm_sha1rnds4_epu32(abcd, _mm_add_epi32(e0, w[0]), 0);
// From group 4 on, the register holding the oldest four words is replaced by the next four, built
// from all four registers. The division by 5 changes the round function every 20 rounds: groups 5
// to 9 use function 1. It is a template argument, so g must be a constant.
#define SHA1_NI_GROUP(g)                                                                     \
  if ((g) >= 4)                                                                              \
    w[(g) & 3] = _mm_sha1msg2_epu32(                                                         \
        _mm_xor_si128(_mm_sha1msg1_epu32(w[(g) & 3], w[((g) + 1) & 3]), w[((g) + 2) & 3]), \
        w[((g) + 3) & 3]);                                                                   \
  Sha1Group<(g) / 5>(abcd, prev, w[(g) & 3])
    SHA1_NI_GROUP(1); SHA1_NI_GROUP(2); SHA1_NI_GROUP(3); SHA1_NI_GROUP(4);
    SHA1_NI_GROUP(5); SHA1_NI_GROUP(6); SHA1_NI_GROUP(7); SHA1_NI_GROUP(8);
    SHA1_NI_GROUP(9); SHA1_NI_GROUP(10); SHA1_NI_GROUP(11); SHA1_NI_GROUP(12);
    SHA1_NI_GROUP(13); SHA1_NI_GROUP(14); SHA1_NI_GROUP(15); SHA1_NI_GROUP(16);
    SHA1_NI_GROUP(17); SHA1_NI_GROUP(18); SHA1_NI_GROUP(19);
#undef SHA1_NI_GROUP
    // prev holds the state before the last group; its rotated a is the final e, and the same
    // instruction adds the saved e.
    e0 = _mm_sha1nexte_epu32(prev, e0Save);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  _mm_storeu_si128((__m128i*)state, _mm_shuffle_epi32(abcd, 0x1B));
  // Brings e down from the top lane, the only one that holds it.
  state[4] = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(e0, 12));
}

SHA_TARGET void Sha256BlocksNi(uint32_t state[8], const uint8_t* block, size_t count) {
  // Swaps the bytes within each word but leaves the words in order, unlike the SHA-1 mask.
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The instructions keep the state as ABEF and CDGH.
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0xB1);        // CDAB
  __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)(state + 4)), 0x1B);  // EFGH
  __m128i s0 = _mm_alignr_epi8(t, s1, 8);                                              // ABEF
  s1 = _mm_blend_epi16(s1, t, 0xF0);                                                   // CDGH
  for (; count; --count, block += 64) {
    const __m128i s0Save = s0, s1Save = s1;
    __m128i w[4];
    for (int k = 0; k < 4; ++k)
      w[k] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(block + 16 * k)), mask);
// Each sha256rnds2 does two rounds with the low two lanes of msg, so 0x0E moves the upper pair
// down for the second. The two state registers swap roles after the first pair and swap back after
// the second. The alignr by 4 picks the words seven rounds back, straddling two registers.
#define SHA256_NI_GROUP(g)                                                                          \
  do {                                                                                              \
    if ((g) >= 4)                                                                                   \
      w[(g) & 3] = _mm_sha256msg2_epu32(                                                            \
          _mm_add_epi32(_mm_sha256msg1_epu32(w[(g) & 3], w[((g) + 1) & 3]),                         \
                        _mm_alignr_epi8(w[((g) + 3) & 3], w[((g) + 2) & 3], 4)),                     \
          w[((g) + 3) & 3]);                                                                        \
    __m128i msg = _mm_add_epi32(w[(g) & 3], _mm_loadu_si128((const __m128i*)(kSha256K + 4 * (g)))); \
    s1 = _mm_sha256rnds2_epu32(s1, s0, msg);                                                        \
    s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(msg, 0x0E));                               \
  } while (0)
    SHA256_NI_GROUP(0); SHA256_NI_GROUP(1); SHA256_NI_GROUP(2); SHA256_NI_GROUP(3);
    SHA256_NI_GROUP(4); SHA256_NI_GROUP(5); SHA256_NI_GROUP(6); SHA256_NI_GROUP(7);
    SHA256_NI_GROUP(8); SHA256_NI_GROUP(9); SHA256_NI_GROUP(10); SHA256_NI_GROUP(11);
    SHA256_NI_GROUP(12); SHA256_NI_GROUP(13); SHA256_NI_GROUP(14); SHA256_NI_GROUP(15);
#undef SHA256_NI_GROUP
    // The sums are taken in the instructions' own lane order; the state is rearranged only once,
    // after the last block.
    s0 = _mm_add_epi32(s0, s0Save);
    s1 = _mm_add_epi32(s1, s1Save);
  }
  t = _mm_shuffle_epi32(s0, 0x1B);   // FEBA
  s1 = _mm_shuffle_epi32(s1, 0xB1);  // DCHG
  _mm_storeu_si128((__m128i*)state, _mm_blend_epi16(t, s1, 0xF0));    // DCBA
  _mm_storeu_si128((__m128i*)(state + 4), _mm_alignr_epi8(s1, t, 8));  // HGFE
}
#endif

void Sha1Blocks(uint32_t state[5], const uint8_t* block, size_t count) {
#ifdef CRYPT_SHA_NI
  // Asks for the same three instruction sets that SHA_TARGET lets the compiler use. Both routines
  // take and leave state in the same layout, so a digest may pass through either.
  if (CpuHas(CPU_SHA | CPU_SSE41 | CPU_SSSE3))
    return Sha1BlocksNi(state, block, count);
#endif
  Sha1BlocksPortable(state, block, count);
}

void Sha256Blocks(uint32_t state[8], const uint8_t* block, size_t count) {
#ifdef CRYPT_SHA_NI
  if (CpuHas(CPU_SHA | CPU_SSE41 | CPU_SSSE3))
    return Sha256BlocksNi(state, block, count);
#endif
  Sha256BlocksPortable(state, block, count);
}


// Key derivation mixing: a few SHA-1-style steps with constants of our own.
// Changing them changes every derived key.

const uint32_t kDeriveK[4] = {0x3C6EF372, 0x9E3779B9, 0xA54FF53A, 0x510E527F};

// Eight steps use each of the four constants twice. Adding the input words at the end makes the
// result depend on them directly as well as through the steps.
void DeriveMix(uint32_t v[5]) {
  uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
  for (unsigned i = 0; i < 8; ++i) {
    // Must be computed before the variables shift, as it reads all five old values.
    uint32_t t = Rol(a, 5) + ((b & c) | (~b & d)) + e + kDeriveK[i & 3];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  }
  v[0] += a;
  v[1] += b;
  v[2] += c;
  v[3] += d;
  v[4] += e;
}

}  // namespace

// ---------------------------------------------------------------------------
// Incremental digests

void CryptSha1Init(CryptSha1Ctx* ctx) {
  ASSERT(ctx);
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xEFCDAB89;
  ctx->state[2] = 0x98BADCFE;
  ctx->state[3] = 0x10325476;
  ctx->state[4] = 0xC3D2E1F0;
  // The block needs no clearing: only bytes covered by the count are read from it.
  ctx->bitCount = 0;
}

void CryptSha1Update(CryptSha1Ctx* ctx, size_t bytes, const void* data) {
  ASSERT(ctx);
  ASSERT(data || !bytes);
  const uint8_t* p = (const uint8_t*)data;
  // The buffer's fill is derived from the total length, so it must be read before bitCount grows.
  // After 100 bytes, 36 are waiting.
  unsigned fill = (unsigned)((ctx->bitCount >> 3) & 63);
  ctx->bitCount += (uint64_t)bytes << 3;
  // Tops up a partly filled block first. With 30 bytes waiting and 100 arriving, 34 complete the
  // block, one whole block is hashed straight from the input, and 2 bytes are kept.
  if (fill) {
    size_t take = 64 - fill < bytes ? 64 - fill : bytes;
    memcpy(ctx->block + fill, p, take);
    p += take;
    bytes -= take;
    if (fill + take < 64)
      return;
    Sha1Blocks(ctx->state, ctx->block, 1);
  }
  if (bytes >= 64) {
    Sha1Blocks(ctx->state, p, bytes / 64);
    p += bytes & ~(size_t)63;
    bytes &= 63;
  }
  if (bytes)
    memcpy(ctx->block, p, bytes);
}

// Pads with 0x80, zeros and the 64-bit message length in bits, then writes the digest. The context
// is left with the padded state, so it cannot be continued.
void CryptSha1Final(CryptSha1Ctx* ctx, uint8_t digest[CRYPT_SHA1_DIGEST_BYTES]) {
  ASSERT(ctx && digest);
  uint64_t bits = ctx->bitCount;
  unsigned fill = (unsigned)((bits >> 3) & 63);
  ctx->block[fill++] = 0x80;
  // The length needs the last 8 bytes. A 55-byte tail still fits with its marker (fill becomes
  // 56); a 56-byte tail needs a second block.
  if (fill > 56) {
    memset(ctx->block + fill, 0, 64 - fill);
    Sha1Blocks(ctx->state, ctx->block, 1);
    fill = 0;
  }
  memset(ctx->block + fill, 0, 56 - fill);
  StoreBe32(ctx->block + 56, (uint32_t)(bits >> 32));
  StoreBe32(ctx->block + 60, (uint32_t)bits);
  Sha1Blocks(ctx->state, ctx->block, 1);
  // Each state word is written low byte first, so the bytes within each group of four are reversed
  // against the standard SHA-1 digest. Code comparing with other implementations must allow for
  // that.
  for (unsigned i = 0; i < 5; ++i)
    StoreLe32(digest + 4 * i, ctx->state[i]);
}

void CryptSha256Init(CryptSha256Ctx* ctx) {
  ASSERT(ctx);
  static const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  memcpy(ctx->state, init, sizeof(init));
  ctx->bitCount = 0;
  ctx->fill = 0;
}

// Does the same buffering as the SHA-1 update, but with an explicit fill field that stays below 64
// between calls.
void CryptSha256Update(CryptSha256Ctx* ctx, size_t bytes, const void* data) {
  ASSERT(ctx);
  ASSERT(data || !bytes);
  const uint8_t* p = (const uint8_t*)data;
  ctx->bitCount += (uint64_t)bytes << 3;
  while (bytes) {
    // Direct hashing is possible only while nothing is buffered; otherwise the waiting bytes would
    // be overtaken by later ones.
    if (!ctx->fill && bytes >= 64) {
      // Whole blocks straight from the input.
      Sha256Blocks(ctx->state, p, bytes / 64);
      p += bytes & ~(size_t)63;
      bytes &= 63;
      continue;
    }
    size_t take = 64 - ctx->fill < bytes ? 64 - ctx->fill : bytes;
    memcpy(ctx->block + ctx->fill, p, take);
    ctx->fill += (unsigned)take;
    p += take;
    bytes -= take;
    if (ctx->fill == 64) {
      Sha256Blocks(ctx->state, ctx->block, 1);
      ctx->fill = 0;
    }
  }
}

void CryptSha256Final(CryptSha256Ctx* ctx, uint8_t digest[CRYPT_SHA256_DIGEST_BYTES]) {
  ASSERT(ctx && digest);
  uint64_t bits = ctx->bitCount;
  unsigned fill = ctx->fill;
  ctx->block[fill++] = 0x80;
  if (fill > 56) {
    memset(ctx->block + fill, 0, 64 - fill);
    Sha256Blocks(ctx->state, ctx->block, 1);
    fill = 0;
  }
  memset(ctx->block + fill, 0, 56 - fill);
  StoreBe32(ctx->block + 56, (uint32_t)(bits >> 32));
  StoreBe32(ctx->block + 60, (uint32_t)bits);
  Sha256Blocks(ctx->state, ctx->block, 1);
  ctx->fill = 0;
  // High byte first, the standard SHA-256 order, unlike the SHA-1 digest above.
  for (unsigned i = 0; i < 8; ++i)
    StoreBe32(digest + 4 * i, ctx->state[i]);
}

// ---------------------------------------------------------------------------
// Dispatch

void CryptHash(unsigned algorithm, void* digest, size_t bytes, const void* data) {
  // The parameters' own addresses serve as arrays of one element.
  CryptHashList(algorithm, digest, 1, &bytes, &data);
}

// Hashes the buffers as one continuous message: "ab" then "c" gives the digest of "abc", so their
// boundaries leave no trace. A count of 0 gives the digest of the empty message. The digest buffer
// must hold 20 bytes for SHA-1 or 32 for SHA-256.
void CryptHashList(unsigned algorithm, void* digest, unsigned count, const size_t sizes[],
                   const void* const buffers[]) {
  ASSERT(digest);
  ASSERT(!count || (sizes && buffers));
  switch (algorithm) {
    case CRYPT_ALGORITHM_SHA1: {
      CryptSha1Ctx ctx;
      CryptSha1Init(&ctx);
      for (unsigned i = 0; i < count; ++i) {
        ASSERTMSG(buffers[i] || !sizes[i], "buffer || !bytes");
        CryptSha1Update(&ctx, sizes[i], buffers[i]);
      }
      CryptSha1Final(&ctx, (uint8_t*)digest);
      break;
    }
    case CRYPT_ALGORITHM_SHA256: {
      CryptSha256Ctx ctx;
      CryptSha256Init(&ctx);
      for (unsigned i = 0; i < count; ++i) {
        ASSERTMSG(buffers[i] || !sizes[i], "buffer || !bytes");
        CryptSha256Update(&ctx, sizes[i], buffers[i]);
      }
      CryptSha256Final(&ctx, (uint8_t*)digest);
      break;
    }
    default:
      ASSERT_NO_DEFAULT(algorithm);
  }
}

// ---------------------------------------------------------------------------
// RC4

namespace {

// RC4 state: s is a permutation of the 256 byte values, and i and j mark the position in the
// keystream. s has no initial value here; CryptKeyCreate fills it before the object gets a handle.
class CCryptKey : public CHandleObject {
 public:
  // Enciphers (or deciphers) the bytes in place, continuing the keystream.
  virtual void Crypt(size_t bytes, uint8_t* data);

  uint8_t i = 0, j = 0;
  uint8_t s[256];
};

// XORs each byte with the next keystream byte, so the same call enciphers and deciphers. Two calls
// of 10 bytes give the same result as one of 20.
void CCryptKey::Crypt(size_t bytes, uint8_t* p) {
  uint8_t x = i, y = j;
  for (size_t n = 0; n < bytes; ++n) {
    // The casts wrap the indices at 256, which keeps them inside s.
    x = (uint8_t)(x + 1);
    y = (uint8_t)(y + s[x]);
    uint8_t t = s[x];
    s[x] = s[y];
    s[y] = t;
    p[n] ^= s[(uint8_t)(s[x] + s[y])];
  }
  // Without writing these back, the next call would pair old indices with an already shuffled
  // table.
  i = x;
  j = y;
}

CCryptKey* KeyOf(HCryptKey key) {
  ASSERT(key);
  return HandleGet<CCryptKey>(key, CRYPT_KEY_ACCESS);
}

}  // namespace

HCryptKey CryptKeyCreate(unsigned algorithm, size_t bytes, const void* data) {
  if (algorithm != CRYPT_ALGORITHM_RC4)
    ASSERT_NO_DEFAULT(algorithm);
  ASSERT(bytes);
  ASSERT(data);
  const uint8_t* keyBytes = (const uint8_t*)data;
  CCryptKey* key = new CCryptKey;
  for (unsigned n = 0; n < 256; ++n)
    key->s[n] = (uint8_t)n;
  // This j only drives the key setup; the object's own i and j stay 0, where the keystream must
  // start.
  uint8_t j = 0;
  size_t index1 = 0;
  for (unsigned n = 0; n < 256; ++n) {
    ASSERT(index1 < bytes);
    // The key is repeated as needed: with 5 bytes, step 5 uses byte 0 again. With 256 steps in
    // all, key bytes past the 256th have no effect.
    j = (uint8_t)(j + key->s[n] + keyBytes[index1]);
    uint8_t t = key->s[n];
    key->s[n] = key->s[j];
    key->s[j] = t;
    if (++index1 == bytes)
      index1 = 0;
  }
  return HandleCreate(key, "HCryptKey", CRYPT_KEY_ACCESS);
}

void CryptKeyCryptBuffer(HCryptKey key, size_t bytes, void* data) {
  CCryptKey* k = KeyOf(key);
  ASSERT(data || !bytes);
  k->Crypt(bytes, (uint8_t*)data);
}

// Leaves the processed input in output, with its count set to bytes. Input may be separate, start
// at the array's first element, or lie further inside it.
void CryptKeyCrypt(HCryptKey key, CArray<uint8_t>* output, size_t bytes,
                   const void* input) {
  CCryptKey* k = KeyOf(key);
  ASSERT(output);
  ASSERT(input || !bytes);
  // The array's counts are 32 bits wide; a larger size would be cut by the casts below.
  ASSERT(bytes <= 0xFFFFFFFFu);
  if (output->Ptr() != input) {
    // The input may lie inside the array, which may move.
    const uint8_t* in = (const uint8_t*)input;
    bool inside = in >= output->Ptr() && in < output->Ptr() + output->Count();
    // Kept as an offset because Reserve may move the storage and leave the input pointer dangling.
    size_t offset = inside ? (size_t)(in - output->Ptr()) : 0;
    if (output->Alloc() < bytes)
      output->Reserve((uint32_t)bytes, output->Count());
    // memmove, since source and destination overlap when the input lies inside the array.
    if (bytes)
      memmove(output->Ptr(), inside ? output->Ptr() + offset : in, bytes);
    output->SetCount((uint32_t)bytes);
  } else {
    // The bytes are already in place, so they must all exist; any beyond them are dropped.
    ASSERT(output->Count() >= bytes);
    output->SetCount((uint32_t)bytes);
  }
  k->Crypt(bytes, output->Ptr());
}

// Turns material of any nonzero length into CRYPT_DERIVED_KEY_BYTES bytes. Shorter material is
// repeated to fill the buffer, and longer material is folded back over it with XOR, so every input
// byte counts. The algorithm is only checked and does not alter the result.
void CryptKeyDerive(unsigned algorithm, size_t bytes, const void* data,
                    CArray<uint8_t>* output) {
  if (algorithm != CRYPT_ALGORITHM_RC4)
    ASSERT_NO_DEFAULT(algorithm);
  ASSERT(bytes && data && output);
  const uint8_t* material = (const uint8_t*)data;
  uint8_t buf[CRYPT_DERIVED_KEY_BYTES];
  for (unsigned i = 0; i < CRYPT_DERIVED_KEY_BYTES; ++i)
    buf[i] = material[i % bytes];
  // The first byte past the buffer length lands on buf[0] again.
  for (size_t i = CRYPT_DERIVED_KEY_BYTES; i < bytes; ++i)
    buf[i % CRYPT_DERIVED_KEY_BYTES] ^= material[i];
  uint32_t v[5];
  // Low byte first, matching StoreLe32 below, so the derived key is the same on any host.
  for (unsigned i = 0; i < 5; ++i)
    v[i] = (uint32_t)buf[4 * i] | ((uint32_t)buf[4 * i + 1] << 8) |
           ((uint32_t)buf[4 * i + 2] << 16) | ((uint32_t)buf[4 * i + 3] << 24);
  DeriveMix(v);
  // By now the material has been fully read into buf, so resizing the output cannot disturb it
  // even if both share storage.
  output->SetCount(CRYPT_DERIVED_KEY_BYTES);
  for (unsigned i = 0; i < 5; ++i)
    StoreLe32(output->Ptr() + 4 * i, v[i]);
}
