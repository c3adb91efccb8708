// Credential hash, proof and the entropy pool.
#include "net/msg/entropy.h"

#include <cstring>

#include "base/crypt/crypt.h"
#include "base/os/clock.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/rtl/err.h"

namespace {

// Kept between calls, so each request also depends on earlier ones. Touch it only while holding
// s_poolLock.
uint32_t        s_pool[5];
CStaticCritSect s_poolLock;

inline uint32_t Rotl1(uint32_t v) { return v << 1 | v >> 31; }

// XORs src into dest for as many steps as the longer of the two, wrapping the shorter: 20 bytes
// into 4 give each target byte five XORs. Both lengths must be nonzero because of the modulo.
void MixBytes(uint8_t* dest, unsigned destBytes, const uint8_t* src, unsigned srcBytes) {
  unsigned steps = srcBytes > destBytes ? srcBytes : destBytes;
  for (unsigned k = 0; k < steps; ++k)
    dest[k % destBytes] ^= src[k % srcBytes];
}

}  // namespace

void CredentialHash(const wchar_t* accountName, const wchar_t* password, uint8_t digest[20]) {
  // Room for 100 password and 63 name characters at two bytes each, 326 in all. The loops stop at
  // those limits, so longer input is cut; a null string adds nothing.
  uint8_t work[2 * (CREDENTIAL_MAX_PASSWORD_CHARS + CREDENTIAL_MAX_NAME_CHARS)];
  unsigned bytes = 0;
  for (unsigned i = 0; i < CREDENTIAL_MAX_PASSWORD_CHARS && password && password[i]; ++i) {
    uint16_t c = (uint16_t)password[i];
    work[bytes++] = (uint8_t)c;
    work[bytes++] = (uint8_t)(c >> 8);
  }
  for (unsigned i = 0; i < CREDENTIAL_MAX_NAME_CHARS && accountName && accountName[i]; ++i) {
    uint16_t c = (uint16_t)accountName[i];
    // Only the name is folded; the password stays case-sensitive.
    if (c >= 'A' && c <= 'Z')
      c += 'a' - 'A';
    work[bytes++] = (uint8_t)c;
    work[bytes++] = (uint8_t)(c >> 8);
  }
  CryptHash(CRYPT_ALGORITHM_SHA1, digest, bytes, work);
}

void CredentialProof(uint32_t nonce, uint32_t sessionValue, const uint8_t credentialHash[20], uint8_t digest[20]) {
  uint8_t data[28];
  // Shifting writes both values least significant byte first on any machine, so both ends hash the
  // same 28 bytes.
  for (unsigned i = 0; i < 4; ++i) {
    data[i] = (uint8_t)(nonce >> 8 * i);
    data[4 + i] = (uint8_t)(sessionValue >> 8 * i);
  }
  memcpy(data + 8, credentialHash, 20);
  CryptHash(CRYPT_ALGORITHM_SHA1, digest, sizeof(data), data);
}

bool GameLibPasswordValid(const wchar_t* password) {
  unsigned n = 0;
  // Stops after seven characters, however long the password is; null counts as empty.
  while (password && password[n] && n <= 6)
    ++n;
  return n > 6;
}

// Only sets bits, and only when bit 30 of accountMasks[1] is set.
void GameLibAdjustAccess(uint32_t accountMasks[2], uint32_t featureMasks[2], uint32_t accountType) {
  if (!(accountMasks[1] & 0x40000000))
    return;
  if (accountType == 10 || accountType == 12) {
    accountMasks[0] |= 0x2D;
  } else {
    accountMasks[0] |= 0x3F;
    featureMasks[0] |= 0x20000;
    featureMasks[1] |= 1;
  }
}

// The buffer is read before it is written and the result is XORed into it, so it must hold
// readable bytes.
void EntropyGet(unsigned bytes, void* buffer) {
  if (!bytes)
    return;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // Held to the end, so two threads can't draw from the same pool state.
  CCritSectScope lock(&s_poolLock);
  uint8_t* pool = reinterpret_cast<uint8_t*>(s_pool);
  MixBytes(pool, sizeof(s_pool), out, bytes);

  s_pool[0] ^= ExeTimeGetMs();
  s_pool[1] ^= Rotl1(s_pool[0]);
  s_pool[2] ^= (uint32_t)ExeTimeGetFileTime();
  s_pool[3] ^= Rotl1(s_pool[0]);
  s_pool[0] ^= ExeIoPerfGet(5);
  s_pool[1] ^= Rotl1(s_pool[0]);
  s_pool[2] ^= ExeIoPerfGet(4);
  s_pool[3] ^= Rotl1(s_pool[0]);
  // Timers and counters alone are guessable: the system's random bytes make
  // private values and nonces unpredictable.
  uint32_t system[5];
  if (ExeRandomBytes(system, sizeof(system)))
    for (unsigned i = 0; i < 5; ++i)
      s_pool[i] ^= system[i];

  uint32_t digest[5];
  CryptHash(CRYPT_ALGORITHM_SHA1, digest, sizeof(s_pool), s_pool);
  MixBytes(out, bytes, reinterpret_cast<const uint8_t*>(digest), sizeof(digest));
  // Feeding the digest back changes the pool for the next call.
  for (unsigned i = 0; i < 5; ++i)
    s_pool[i] ^= digest[i];
}

void EntropyGet32(void* buffer4) { EntropyGet(4, buffer4); }
