// Any trailer bytes are refused or verified without fault. With a first
// byte of 0 the rest is signed with the project key first: that verifies,
// and the same bytes with one bit of the content or signature changed do not.
#include <cstring>
#include <vector>

#include "net/realm/realmauth.h"
#include "net/services/signverify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 12)
    return 0;
  uint32_t content = 0;
  if (SignVerifyTrailer(size ? data : nullptr, (uint32_t)size, &content) &&
      (content + SIGN_TRAILER_BYTES != size || memcmp(data + content + SIGN_SIGNATURE_BYTES, kSignMagic, 4)))
    __builtin_trap();
  // Signing is slow: a bounded number of signed cases per run.
  static int s_signed;
  if (size < 2 || data[0] != 0 || ++s_signed > 64)
    return 0;
  std::vector<uint8_t> signedBytes = RealmSign(data + 2, (uint32_t)size - 2);
  if (!SignVerifyTrailer(signedBytes.data(), (uint32_t)signedBytes.size(), &content) || content != size - 2)
    __builtin_trap();
  // data[1] picks the bit to change (content or signature, not the magic).
  size_t bit = data[1] * 131u % ((signedBytes.size() - 4) * 8);
  signedBytes[bit / 8] ^= (uint8_t)(1u << (bit % 8));
  if (SignVerifyTrailer(signedBytes.data(), (uint32_t)signedBytes.size(), &content))
    __builtin_trap();
  return 0;
}
