// Signatures of the files the realm serves as the program and the login
// library: the project signing key's private half.
#include <cstring>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "net/realm/realmfile.h"

namespace {
#include "net/realm/realmsignkey.inc"

// DER prefix of a SHA-256 DigestInfo (PKCS #1 v1.5 signatures).
const uint8_t kSha256Info[19] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
}  // namespace

std::vector<uint8_t> RealmFileSign(const std::vector<uint8_t>& data) {
  constexpr uint32_t k = REALM_SIGNATURE_BYTES;
  // EM = 00 01 FF ... FF 00 DigestInfo hash, most significant byte first.
  uint8_t em[k];
  memset(em, 0xFF, k);
  em[0] = 0;
  em[1] = 1;
  uint32_t at = k - sizeof(kSha256Info) - CRYPT_SHA256_DIGEST_BYTES;
  em[at - 1] = 0;
  memcpy(em + at, kSha256Info, sizeof(kSha256Info));
  CryptHash(CRYPT_ALGORITHM_SHA256, em + at + sizeof(kSha256Info), data.size(), data.data());
  uint8_t le[k];
  for (uint32_t i = 0; i < k; ++i)
    le[i] = em[k - 1 - i];
  CBignum m(k, le), d(sizeof(kRealmSignKeyPrivate), kRealmSignKeyPrivate),
      n(sizeof(kRealmSignKeyModulus), kRealmSignKeyModulus), s;
  BignumModExp(&s, m, d, n);
  size_t bytes = 0;
  const uint8_t* p = static_cast<const uint8_t*>(BignumGetBytes(s, &bytes));
  std::vector<uint8_t> out = data;
  size_t sigAt = out.size();
  out.resize(sigAt + k + sizeof(REALM_SIGNATURE_MAGIC) - 1, 0);
  for (size_t i = 0; i < bytes && i < k; ++i)
    out[sigAt + k - 1 - i] = p[i];
  memcpy(out.data() + sigAt + k, REALM_SIGNATURE_MAGIC, sizeof(REALM_SIGNATURE_MAGIC) - 1);
  return out;
}
