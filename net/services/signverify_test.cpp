/*
 * Signs content with the realm's key and checks that the trailer verifies as it stands and is
 * refused after a change. Sizes of 0, 1 and 4096 bytes are run, with flipped bits, a cut end and
 * an appended byte. Where Python's cryptography module is installed, a script checks the same
 * signature format independently.
 */
#include "net/services/signverify.h"

#include "net/realm/realmauth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A fixed pattern (7, 38, 69 and so on), so each run signs the same bytes.
std::vector<uint8_t> Content(size_t bytes) {
  std::vector<uint8_t> c(bytes);
  for (size_t i = 0; i < bytes; ++i)
    c[i] = (uint8_t)(i * 31 + 7);
  return c;
}

TEST(SignVerify, AcceptsSignedContentAndRefusesEveryChange) {
  for (size_t size : {0u, 1u, 4096u}) {
    std::vector<uint8_t> c = Content(size);
    std::vector<uint8_t> s = RealmSign(c.data(), (uint32_t)c.size());
    ASSERT_EQ(s.size(), size + SIGN_TRAILER_BYTES);
    uint32_t content = 0;
    EXPECT_TRUE(SignVerifyTrailer(s.data(), (uint32_t)s.size(), &content)) << size;
    EXPECT_EQ(content, size);
    // A flipped bit anywhere (content, signature, magic) is refused.
    for (size_t at : {size_t(0), size / 2, size, size + 255, size + 257}) {
      if (at >= s.size())
        continue;
      // Each change starts from an intact copy, so a single bit differs. Offset size is the first
      // signature byte, size + 255 the last, and size + 257 lies in the magic.
      std::vector<uint8_t> bad = s;
      bad[at] ^= 0x10;
      EXPECT_FALSE(SignVerifyTrailer(bad.data(), (uint32_t)bad.size(), &content)) << size << "@" << at;
    }
    // Cut short, or with bytes appended after the trailer.
    EXPECT_FALSE(SignVerifyTrailer(s.data(), (uint32_t)s.size() - 1, &content));
    // The extra byte moves the magic off the end: the last four bytes become "vSg" and a zero.
    std::vector<uint8_t> longer = s;
    longer.push_back(0);
    EXPECT_FALSE(SignVerifyTrailer(longer.data(), (uint32_t)longer.size(), &content));
  }
  uint32_t content = 0;
  EXPECT_FALSE(SignVerifyTrailer(nullptr, 0, &content));
  // A signature of all ones is above the modulus.
  std::vector<uint8_t> high(SIGN_TRAILER_BYTES, 0xFF);
  // The magic is right here, so the refusal comes from the range check and not from a missing
  // trailer.
  memcpy(high.data() + SIGN_SIGNATURE_BYTES, kSignMagic, 4);
  EXPECT_FALSE(SignVerifyTrailer(high.data(), (uint32_t)high.size(), &content));
}

// python3-cryptography checks the realm's signature independently.
TEST(SignVerify, SignatureVerifiesWithPythonCryptography) {
  if (system("/usr/bin/python3 -c 'import cryptography' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3-cryptography";
  std::vector<uint8_t> c = Content(1000);
  std::vector<uint8_t> s = RealmSign(c.data(), (uint32_t)c.size());
  FILE* f = fopen("signed.bin", "wb");
  ASSERT_TRUE(f);
  fwrite(s.data(), 1, s.size(), f);
  fclose(f);
  std::string cmd = std::string("/usr/bin/python3 ") + OV_REALM_TESTDATA + "/check_sign.py signed.bin";
  EXPECT_EQ(system(cmd.c_str()), 0);
  // Byte 10 lies in the content. The second run shows that the script can refuse, so its first
  // success means something.
  s[10] ^= 1;
  f = fopen("signed.bin", "wb");
  fwrite(s.data(), 1, s.size(), f);
  fclose(f);
  EXPECT_NE(system(cmd.c_str()), 0);
  remove("signed.bin");
}

}  // namespace
