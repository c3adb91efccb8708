// Signed files: the trailer verifies with python3-cryptography as the oracle,
// and the realm signs with the key whose public half the client holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/realm/realmauth.h"

namespace {
#include "net/realm/realmsignkey.inc"
#include "net/services/signkey.inc"

// The ASSERT macros need a void function and return only from this helper, so a failed write is
// recorded but the calling test runs on.
void WriteFile(const char* name, const uint8_t* data, size_t bytes) {
  FILE* f = fopen(name, "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(fwrite(data, 1, bytes, f), bytes);
  fclose(f);
}

TEST(RealmSign, TrailerIsAPkcs1Sha256SignatureThenTheMagic) {
  EXPECT_EQ(memcmp(kSignKeyModulus, kRealmSignKeyModulus, sizeof(kSignKeyModulus)), 0);
  // 70001 bytes are 1093 full 64-byte SHA-256 blocks and 49 bytes over, so the hash also has to
  // pad a partly filled block.
  std::vector<uint8_t> data(70001);
  // i * 31 alone repeats every 256 bytes; the shifted term makes byte 512 a 1 where byte 0 is 0.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = (uint8_t)(i * 31 + (i >> 9));
  std::vector<uint8_t> signedData = RealmSign(data.data(), (uint32_t)data.size());
  // Fatal on a mismatch, since the checks below index up to the trailer's end.
  ASSERT_EQ(signedData.size(), data.size() + 256 + 4);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), signedData.begin()));
  EXPECT_EQ(memcmp(signedData.data() + data.size() + 256, "OvSg", 4), 0);
  EXPECT_EQ(RealmSign(data.data(), (uint32_t)data.size()), signedData);  // deterministic

  // The checks above have already run, so a machine without the module still tests the layout.
  if (system("/usr/bin/python3 -c 'import cryptography' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no python3-cryptography";
  WriteFile("signed.bin", signedData.data(), signedData.size());
  std::string modulus;
  char hex[3];
  // The modulus is stored least significant byte first; walking down from the last byte gives the
  // big-endian digits int(..., 16) expects.
  for (size_t i = sizeof(kSignKeyModulus); i--;) {
    snprintf(hex, sizeof(hex), "%02x", kSignKeyModulus[i]);
    modulus += hex;
  }
  // Exit 0 only when the signature verifies and a changed byte does not.
  std::string script =
      "import sys\n"
      "from cryptography.hazmat.primitives import hashes\n"
      "from cryptography.hazmat.primitives.asymmetric import padding, rsa\n"
      "from cryptography.exceptions import InvalidSignature\n"
      "key = rsa.RSAPublicNumbers(65537, int('" + modulus + "', 16)).public_key()\n"
      "b = open('signed.bin', 'rb').read()\n"
      "data, sig = b[:-260], b[-260:-4]\n"
      "key.verify(sig, data, padding.PKCS1v15(), hashes.SHA256())\n"
      "try:\n"
      "    key.verify(sig, data[:-1] + bytes([data[-1] ^ 1]), padding.PKCS1v15(), hashes.SHA256())\n"
      "    sys.exit(1)\n"
      "except InvalidSignature:\n"
      "    pass\n";
  WriteFile("verify.py", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  // A failed first verify raises and also exits nonzero; EXPECT lets the removals below run either
  // way.
  EXPECT_EQ(system("/usr/bin/python3 verify.py"), 0);
  remove("signed.bin");
  remove("verify.py");
}

}  // namespace
