#include "base/crypt/crypt.h"

#include <cstring>

#include "base/rtl/err.h"

namespace {

inline uint32_t Rol(uint32_t v, unsigned n) { return (v << n) | (v >> (32 - n)); }
inline uint32_t Ror(uint32_t v, unsigned n) { return (v >> n) | (v << (32 - n)); }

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

void Sha1Block(uint32_t state[5], const uint8_t* block) {
  uint32_t w[80];
  for (unsigned i = 0; i < 16; ++i)
    w[i] = LoadBe32(block + 4 * i);
  for (unsigned i = 16; i < 80; ++i)
    w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (unsigned i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t t = Rol(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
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

void Sha256Block(uint32_t state[8], const uint8_t* block) {
  uint32_t w[64];
  for (unsigned i = 0; i < 16; ++i)
    w[i] = LoadBe32(block + 4 * i);
  for (unsigned i = 16; i < 64; ++i) {
    uint32_t s0 = Ror(w[i - 15], 7) ^ Ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Ror(w[i - 2], 17) ^ Ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (unsigned i = 0; i < 64; ++i) {
    uint32_t s1 = Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25);
    uint32_t ch = (e & f) ^ (~e & g);
    uint32_t t1 = h + s1 + ch + kSha256K[i] + w[i];
    uint32_t s0 = Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22);
    uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    uint32_t t2 = s0 + maj;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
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

// ---------------------------------------------------------------------------
// Key derivation mixing: a few SHA-1-style steps with constants of our own.
// Changing them changes every derived key.

const uint32_t kDeriveK[4] = {0x3C6EF372, 0x9E3779B9, 0xA54FF53A, 0x510E527F};

void DeriveMix(uint32_t v[5]) {
  uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
  for (unsigned i = 0; i < 8; ++i) {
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
  ctx->bitCount = 0;
}

void CryptSha1Update(CryptSha1Ctx* ctx, size_t bytes, const void* data) {
  ASSERT(ctx);
  ASSERT(data || !bytes);
  const uint8_t* p = (const uint8_t*)data;
  unsigned fill = (unsigned)((ctx->bitCount >> 3) & 63);
  ctx->bitCount += (uint64_t)bytes << 3;
  if (fill) {
    size_t take = 64 - fill < bytes ? 64 - fill : bytes;
    memcpy(ctx->block + fill, p, take);
    p += take;
    bytes -= take;
    if (fill + take < 64)
      return;
    Sha1Block(ctx->state, ctx->block);
  }
  for (; bytes >= 64; bytes -= 64, p += 64)
    Sha1Block(ctx->state, p);
  if (bytes)
    memcpy(ctx->block, p, bytes);
}

void CryptSha1Final(CryptSha1Ctx* ctx, uint8_t digest[CRYPT_SHA1_DIGEST_BYTES]) {
  ASSERT(ctx && digest);
  uint64_t bits = ctx->bitCount;
  unsigned fill = (unsigned)((bits >> 3) & 63);
  ctx->block[fill++] = 0x80;
  if (fill > 56) {
    memset(ctx->block + fill, 0, 64 - fill);
    Sha1Block(ctx->state, ctx->block);
    fill = 0;
  }
  memset(ctx->block + fill, 0, 56 - fill);
  StoreBe32(ctx->block + 56, (uint32_t)(bits >> 32));
  StoreBe32(ctx->block + 60, (uint32_t)bits);
  Sha1Block(ctx->state, ctx->block);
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

void CryptSha256Update(CryptSha256Ctx* ctx, size_t bytes, const void* data) {
  ASSERT(ctx);
  ASSERT(data || !bytes);
  const uint8_t* p = (const uint8_t*)data;
  ctx->bitCount += (uint64_t)bytes << 3;
  while (bytes) {
    if (!ctx->fill && bytes >= 64) {
      // Whole blocks straight from the input.
      Sha256Block(ctx->state, p);
      p += 64;
      bytes -= 64;
      continue;
    }
    size_t take = 64 - ctx->fill < bytes ? 64 - ctx->fill : bytes;
    memcpy(ctx->block + ctx->fill, p, take);
    ctx->fill += (unsigned)take;
    p += take;
    bytes -= take;
    if (ctx->fill == 64) {
      Sha256Block(ctx->state, ctx->block);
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
    Sha256Block(ctx->state, ctx->block);
    fill = 0;
  }
  memset(ctx->block + fill, 0, 56 - fill);
  StoreBe32(ctx->block + 56, (uint32_t)(bits >> 32));
  StoreBe32(ctx->block + 60, (uint32_t)bits);
  Sha256Block(ctx->state, ctx->block);
  ctx->fill = 0;
  for (unsigned i = 0; i < 8; ++i)
    StoreBe32(digest + 4 * i, ctx->state[i]);
}

// ---------------------------------------------------------------------------
// Dispatch

void CryptHash(unsigned algorithm, void* digest, size_t bytes, const void* data) {
  CryptHashList(algorithm, digest, 1, &bytes, &data);
}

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

class CCryptKey : public CHandleObject {
 public:
  // Enciphers (or deciphers) the bytes in place, continuing the keystream.
  virtual void Crypt(size_t bytes, uint8_t* data);

  uint8_t i = 0, j = 0;
  uint8_t s[256];
};

void CCryptKey::Crypt(size_t bytes, uint8_t* p) {
  uint8_t x = i, y = j;
  for (size_t n = 0; n < bytes; ++n) {
    x = (uint8_t)(x + 1);
    y = (uint8_t)(y + s[x]);
    uint8_t t = s[x];
    s[x] = s[y];
    s[y] = t;
    p[n] ^= s[(uint8_t)(s[x] + s[y])];
  }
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
  uint8_t j = 0;
  size_t index1 = 0;
  for (unsigned n = 0; n < 256; ++n) {
    ASSERT(index1 < bytes);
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

void CryptKeyCrypt(HCryptKey key, CArray<uint8_t>* output, size_t bytes,
                   const void* input) {
  CCryptKey* k = KeyOf(key);
  ASSERT(output);
  ASSERT(input || !bytes);
  ASSERT(bytes <= 0xFFFFFFFFu);
  if (output->Ptr() != input) {
    // The input may lie inside the array, which may move.
    const uint8_t* in = (const uint8_t*)input;
    bool inside = in >= output->Ptr() && in < output->Ptr() + output->Count();
    size_t offset = inside ? (size_t)(in - output->Ptr()) : 0;
    if (output->Alloc() < bytes)
      output->Reserve((uint32_t)bytes, output->Count());
    if (bytes)
      memmove(output->Ptr(), inside ? output->Ptr() + offset : in, bytes);
    output->SetCount((uint32_t)bytes);
  } else {
    ASSERT(output->Count() >= bytes);
    output->SetCount((uint32_t)bytes);
  }
  k->Crypt(bytes, output->Ptr());
}

void CryptKeyDerive(unsigned algorithm, size_t bytes, const void* data,
                    CArray<uint8_t>* output) {
  if (algorithm != CRYPT_ALGORITHM_RC4)
    ASSERT_NO_DEFAULT(algorithm);
  ASSERT(bytes && data && output);
  const uint8_t* material = (const uint8_t*)data;
  uint8_t buf[CRYPT_DERIVED_KEY_BYTES];
  for (unsigned i = 0; i < CRYPT_DERIVED_KEY_BYTES; ++i)
    buf[i] = material[i % bytes];
  for (size_t i = CRYPT_DERIVED_KEY_BYTES; i < bytes; ++i)
    buf[i % CRYPT_DERIVED_KEY_BYTES] ^= material[i];
  uint32_t v[5];
  for (unsigned i = 0; i < 5; ++i)
    v[i] = (uint32_t)buf[4 * i] | ((uint32_t)buf[4 * i + 1] << 8) |
           ((uint32_t)buf[4 * i + 2] << 16) | ((uint32_t)buf[4 * i + 3] << 24);
  DeriveMix(v);
  output->SetCount(CRYPT_DERIVED_KEY_BYTES);
  for (unsigned i = 0; i < 5; ++i)
    StoreLe32(output->Ptr() + 4 * i, v[i]);
}
