// Verification of signed downloads.
#include "net/services/signverify.h"

#include <cstring>

#include "base/crypt/bignum.h"
#include "base/crypt/crypt.h"
#include "base/rtl/log.h"

namespace {
#include "net/services/signkey.inc"

// DER DigestInfo of SHA-256 (RFC 8017, section 9.2).
const uint8_t kSha256Info[19] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
}  // namespace

const uint8_t kSignMagic[4] = {'O', 'v', 'S', 'g'};

// With k = 256, psEnd is 256 - 32 - 19 - 1 = 204: 0xFF fills 2 to 203, the zero stands at 204, the
// DigestInfo at 205 to 223 and the digest at 224 to 255.
void SignEncodeDigest(const uint8_t digest[32], uint8_t em[SIGN_SIGNATURE_BYTES]) {
  constexpr uint32_t k = SIGN_SIGNATURE_BYTES;
  em[0] = 0;
  em[1] = 1;
  uint32_t psEnd = k - 32 - sizeof(kSha256Info) - 1;
  memset(em + 2, 0xFF, psEnd - 2);
  em[psEnd] = 0;
  memcpy(em + psEnd + 1, kSha256Info, sizeof(kSha256Info));
  memcpy(em + k - 32, digest, 32);
}

// Sets *contentBytes only on success. The length test comes before the magic is read, so the last
// four bytes exist; exactly 260 bytes mean empty content.
bool SignVerifyTrailer(const void* data, uint32_t bytes, uint32_t* contentBytes) {
  constexpr uint32_t k = SIGN_SIGNATURE_BYTES;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || bytes < SIGN_TRAILER_BYTES || memcmp(p + bytes - 4, kSignMagic, 4)) {
    LogMsg(2, "Signature: no trailer in %u bytes", bytes);
    return false;
  }
  uint32_t content = bytes - SIGN_TRAILER_BYTES;
  uint8_t le[k];
  for (uint32_t i = 0; i < k; ++i)
    le[i] = p[content + k - 1 - i];
  CBignum s(k, le), e(sizeof(kSignKeyExponent), kSignKeyExponent), n(sizeof(kSignKeyModulus), kSignKeyModulus), m;
  // Adding the modulus to a signature would not change the result of the exponentiation, so only
  // values below it are taken.
  if (BignumCompare(s, n) >= 0) {
    LogMsg(2, "Signature: out of range");
    return false;
  }
  BignumModExp(&m, s, e, n);
  size_t mBytes = 0;
  const uint8_t* mData = static_cast<const uint8_t*>(BignumGetBytes(m, &mBytes));
  uint8_t got[k] = {};
  for (size_t i = 0; i < mBytes && i < k; ++i)
    got[k - 1 - i] = mData[i];
  CryptSha256Ctx ctx;
  CryptSha256Init(&ctx);
  CryptSha256Update(&ctx, content, p);
  uint8_t digest[32];
  CryptSha256Final(&ctx, digest);
  uint8_t want[k];
  SignEncodeDigest(digest, want);
  // The whole expected block is rebuilt and compared, not parsed out of the recovered one, so a
  // difference in the padding refuses as surely as one in the digest.
  if (mBytes > k || memcmp(got, want, k)) {
    LogMsg(2, "Signature: does not verify");
    return false;
  }
  *contentBytes = content;
  return true;
}
