// The payment side of the realm: card blocks decrypted with the private
// half of the card-field key.
#include <cstring>

#include "base/crypt/bignum.h"
#include "net/realm/realmauth.h"
#include "net/services/sdlencrypt.h"

namespace {
#include "net/realm/realmcardkey.inc"
}

// Undoes RSA with OAEP padding (SHA-1, empty label). Returns the message's length, which may be 0,
// or -1 on failure.
int32_t RealmCardDecrypt(const uint8_t block[256], uint8_t* out, uint32_t capacity) {
  constexpr uint32_t k = 256;
  uint8_t le[k];
  // The block is big-endian, while CBignum takes its bytes lowest first.
  for (uint32_t i = 0; i < k; ++i)
    le[i] = block[k - 1 - i];
  CBignum c(k, le), d(sizeof(kRealmCardKeyPrivate), kRealmCardKeyPrivate),
      n(sizeof(kRealmCardKeyModulus), kRealmCardKeyModulus), m;
  if (BignumCompare(c, n) >= 0)
    return -1;
  BignumModExp(&m, c, d, n);
  size_t mBytes = 0;
  const uint8_t* mData = static_cast<const uint8_t*>(BignumGetBytes(m, &mBytes));
  uint8_t em[k] = {};
  for (size_t i = 0; i < mBytes && i < k; ++i)
    em[k - 1 - i] = mData[i];
  if (mBytes > k || em[0])
    return -1;
  // The seed must be unmasked first, because it then unmasks the data block.
  SdlMgf1(em + 21, k - 21, em + 1, 20);
  SdlMgf1(em + 1, 20, em + 21, k - 21);
  uint8_t lHash[20];
  SdlSha1(nullptr, 0, lHash);
  if (memcmp(em + 21, lHash, 20))
    return -1;
  // The padding starts after the zero byte, 20 seed bytes and 20 hash bytes: 1 + 20 + 20 = 41.
  // Zeros run up to a single 1, so a message has at most 214 bytes.
  uint32_t at = 41;
  while (at < k && !em[at])
    ++at;
  if (at == k || em[at] != 1)
    return -1;
  ++at;
  uint32_t bytes = k - at;
  if (bytes > capacity)
    return -1;
  memcpy(out, em + at, bytes);
  return (int32_t)bytes;
}
