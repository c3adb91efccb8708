// The realm signs what it serves for download with the signing key's
// private half.
#include <cstring>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "net/realm/realmauth.h"
#include "net/services/signverify.h"

namespace {
#include "net/realm/realmsignkey.inc"
}

std::vector<uint8_t> RealmSign(const void* data, uint32_t bytes) {
  constexpr uint32_t k = SIGN_SIGNATURE_BYTES;
  CryptSha256Ctx ctx;
  CryptSha256Init(&ctx);
  CryptSha256Update(&ctx, bytes, data);
  uint8_t digest[32];
  CryptSha256Final(&ctx, digest);
  uint8_t em[k], le[k];
  SignEncodeDigest(digest, em);
  for (uint32_t i = 0; i < k; ++i)
    le[i] = em[k - 1 - i];
  CBignum m(k, le), d(sizeof(kRealmSignKeyPrivate), kRealmSignKeyPrivate),
      n(sizeof(kRealmSignKeyModulus), kRealmSignKeyModulus), s;
  BignumModExp(&s, m, d, n);
  size_t sBytes = 0;
  const uint8_t* sData = static_cast<const uint8_t*>(BignumGetBytes(s, &sBytes));
  const uint8_t* p = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> out(p, p + bytes);
  out.resize(bytes + k);
  for (size_t i = 0; i < sBytes && i < k; ++i)
    out[bytes + k - 1 - i] = sData[i];
  out.insert(out.end(), kSignMagic, kSignMagic + 4);
  return out;
}
