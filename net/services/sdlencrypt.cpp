// Card-field encryption (RSA-OAEP with SHA-1).
#include "net/services/sdlencrypt.h"

#include <cstring>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "net/msg/entropy.h"

namespace {

#include "net/services/sdlkey.inc"

constexpr uint32_t kHashBytes = 20;

// Returns the sequence length whether or not it was stored, so a null out measures text. A
// sequence that would pass the capacity is left out whole, never cut.
uint32_t PutUtf8(uint32_t cp, uint8_t* out, uint32_t at, uint32_t capacity) {
  uint8_t seq[4];
  uint32_t n;
  if (cp < 0x80) {
    seq[0] = (uint8_t)cp;
    n = 1;
  } else if (cp < 0x800) {
    seq[0] = (uint8_t)(0xC0 | cp >> 6);
    seq[1] = (uint8_t)(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    seq[0] = (uint8_t)(0xE0 | cp >> 12);
    seq[1] = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
    seq[2] = (uint8_t)(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    seq[0] = (uint8_t)(0xF0 | cp >> 18);
    seq[1] = (uint8_t)(0x80 | ((cp >> 12) & 0x3F));
    seq[2] = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
    seq[3] = (uint8_t)(0x80 | (cp & 0x3F));
    n = 4;
  }
  if (out && at + n <= capacity)
    memcpy(out + at, seq, n);
  return n;
}

}  // namespace

// The index swaps the bytes within each word: digest[0] comes from words[3], digest[3] from
// words[0], digest[4] from words[7].
void SdlSha1(const void* data, uint32_t bytes, uint8_t digest[20]) {
  uint8_t words[20];
  CryptHash(CRYPT_ALGORITHM_SHA1, words, bytes, data);
  // The digest comes as five little-endian words.
  for (unsigned i = 0; i < 20; ++i)
    digest[i] = words[(i & ~3u) + 3 - (i & 3)];
}

uint32_t SdlUtf16ToUtf8(const wchar_t* text, uint8_t* out, uint32_t capacity) {
  uint32_t at = 0;
  // Once one sequence does not fit, nothing after it is written, not even a shorter one, so the
  // output stays an unbroken prefix of the text.
  bool fits = true;
  for (const wchar_t* p = text; *p; ++p) {
    uint32_t u = (uint32_t)*p & 0xFFFF;
    uint32_t cp = u;
    // Looking at p[1] reads at most the terminator, which is no low surrogate. D83D DE00 gives
    // 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && ((uint32_t)p[1] & 0xFC00) == 0xDC00) {
      cp = 0x10000 + ((u - 0xD800) << 10) + (((uint32_t)p[1] & 0xFFFF) - 0xDC00);
      ++p;
    } else if (u >= 0xD800 && u < 0xE000) {
      cp = 0xFFFD;
    }
    uint32_t n = PutUtf8(cp, fits ? out : nullptr, at, capacity);
    if (at + n > capacity)
      fits = false;
    at += n;
  }
  return at;
}

// Each round hashes the seed followed by a big-endian counter and uses up to 20 bytes of the
// digest. As the mask is XORed in, a second call with the same seed takes it off again.
void SdlMgf1(const void* seed, uint32_t seedBytes, uint8_t* target, uint32_t targetBytes) {
  uint8_t input[256 + 4];
  ASSERT(seedBytes <= 256);
  memcpy(input, seed, seedBytes);
  for (uint32_t counter = 0; targetBytes; ++counter) {
    input[seedBytes + 0] = (uint8_t)(counter >> 24);
    input[seedBytes + 1] = (uint8_t)(counter >> 16);
    input[seedBytes + 2] = (uint8_t)(counter >> 8);
    input[seedBytes + 3] = (uint8_t)counter;
    uint8_t digest[kHashBytes];
    SdlSha1(input, seedBytes + 4, digest);
    uint32_t n = targetBytes < kHashBytes ? targetBytes : kHashBytes;
    for (uint32_t i = 0; i < n; ++i)
      target[i] ^= digest[i];
    target += n;
    targetBytes -= n;
  }
}

uint32_t SdlEncrypt(uint32_t capacity, uint8_t* out, const wchar_t* first, const wchar_t* second) {
  constexpr uint32_t k = SDL_ENCRYPT_BYTES;
  ASSERT(capacity >= k);
  uint8_t em[k];
  // "first:second" in UTF-8, placed at the end of the block.
  uint8_t message[SDL_MAX_MESSAGE_BYTES];
  uint32_t a = SdlUtf16ToUtf8(first, message, sizeof(message));
  // The count includes the colon. When the first text leaves no room, the second is only measured,
  // so the log line still gives the full length.
  uint32_t mLen = a + 1;
  if (mLen <= sizeof(message))
    message[a] = ':';
  if (mLen <= sizeof(message))
    mLen += SdlUtf16ToUtf8(second, message + mLen, sizeof(message) - mLen);
  else
    mLen += SdlUtf16ToUtf8(second, nullptr, 0);
  if (mLen > SDL_MAX_MESSAGE_BYTES) {
    LogMsg(2, "SdlEncrypt: card fields of %u bytes exceed %u", mLen, SDL_MAX_MESSAGE_BYTES);
    memset(out, 0, k);
    return 0;
  }
  // Block layout: a zero byte, 20 seed bytes, the 20-byte label hash, zeros, 0x01, the message. A
  // full 214-byte message puts the 0x01 at 41, right behind the hash.
  memset(em, 0, k);
  EntropyGet(kHashBytes, em + 1);
  SdlSha1(nullptr, 0, em + 1 + kHashBytes);
  em[k - mLen - 1] = 0x01;
  memcpy(em + k - mLen, message, mLen);
  memset(message, 0, sizeof(message));
  // The order matters: the plain seed masks the data block, then the masked data block masks the
  // seed. Decryption undoes the two in reverse.
  SdlMgf1(em + 1, kHashBytes, em + 1 + kHashBytes, k - 1 - kHashBytes);
  SdlMgf1(em + 1 + kHashBytes, k - 1 - kHashBytes, em + 1, kHashBytes);

  // The bignum reads bytes least significant first.
  uint8_t le[k];
  for (uint32_t i = 0; i < k; ++i)
    le[i] = em[k - 1 - i];
  memset(em, 0, k);
  CBignum m(k, le), e(sizeof(kSdlKeyExponent), kSdlKeyExponent), n(sizeof(kSdlKeyModulus), kSdlKeyModulus), c;
  memset(le, 0, k);
  BignumModExp(&c, m, e, n);
  size_t cBytes = 0;
  const uint8_t* cData = static_cast<const uint8_t*>(BignumGetBytes(c, &cBytes));
  // A result shorter than 256 bytes leaves these zeros in front, which keeps the block at its
  // fixed length.
  memset(out, 0, k);
  for (size_t i = 0; i < cBytes && i < k; ++i)
    out[k - 1 - i] = cData[i];
  return k;
}
