#pragma once
// Digests (SHA-1, SHA-256) and the RC4 stream cipher, selected by algorithm
// number.
//
// The SHA-1 digest is handed back as its five state words in little-endian
// byte order: each group of 4 bytes is reversed against the standard byte
// string (the empty input gives EE A3 39 DA ...). SHA-256 gives the standard
// big-endian byte string.

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"

enum {
  CRYPT_ALGORITHM_SHA1   = 0,
  CRYPT_ALGORITHM_SHA256 = 1,
  CRYPT_ALGORITHM_RC4    = 2,
};
constexpr unsigned CRYPT_SHA1_DIGEST_BYTES   = 20;
constexpr unsigned CRYPT_SHA256_DIGEST_BYTES = 32;
constexpr unsigned CRYPT_DERIVED_KEY_BYTES   = 20;

// digest receives 20 or 32 bytes.
void CryptHash(unsigned algorithm, void* digest, size_t bytes, const void* data);
void CryptHashList(unsigned algorithm, void* digest, unsigned count, const size_t sizes[],
                   const void* const buffers[]);

// Incremental digests, for callers that feed data in steps.
struct CryptSha1Ctx {
  uint32_t state[5];
  uint64_t bitCount;
  uint8_t  block[64];
};
struct CryptSha256Ctx {
  uint32_t state[8];
  uint64_t bitCount;
  unsigned fill;
  uint8_t  block[64];
};
void CryptSha1Init(CryptSha1Ctx* ctx);
void CryptSha1Update(CryptSha1Ctx* ctx, size_t bytes, const void* data);
void CryptSha1Final(CryptSha1Ctx* ctx, uint8_t digest[CRYPT_SHA1_DIGEST_BYTES]);
void CryptSha256Init(CryptSha256Ctx* ctx);
void CryptSha256Update(CryptSha256Ctx* ctx, size_t bytes, const void* data);
void CryptSha256Final(CryptSha256Ctx* ctx, uint8_t digest[CRYPT_SHA256_DIGEST_BYTES]);

// RC4 key, a typed handle tagged 'cryp', released with HandleClose. One key
// serves one stream: each call continues the keystream.
DECLARE_HANDLE_TYPE(HCryptKey);
constexpr uint32_t CRYPT_KEY_ACCESS = HandleKey("cryp");

HCryptKey CryptKeyCreate(unsigned algorithm, size_t bytes, const void* data);
// output is resized to bytes; output and input may be the same memory.
void      CryptKeyCrypt(HCryptKey key, CArray<uint8_t>* output, size_t bytes,
                        const void* input);
// In place over a buffer.
void      CryptKeyCryptBuffer(HCryptKey key, size_t bytes, void* data);
// Writes CRYPT_DERIVED_KEY_BYTES bytes derived from the key material.
void      CryptKeyDerive(unsigned algorithm, size_t bytes, const void* data,
                         CArray<uint8_t>* output);
