/*
 * Checks the credential hash and proof against stored vectors, and the password rule and access
 * masks against fixed cases. The entropy pool has no fixed answer, so its test looks only at
 * properties of the output.
 */
#include "net/msg/entropy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#include "net/msg/testdata/msg_vectors.inc"

TEST(Credential, HashEqualsHashlib) {
  for (const CredentialVector& v : kCredentialVectors) {
    uint8_t digest[20];
    CredentialHash(v.name, v.password, digest);
    EXPECT_EQ(memcmp(digest, v.digest, 20), 0) << testing::PrintToString(std::wstring(v.name));
  }
}

TEST(Credential, ProofEqualsHashlib) {
  uint8_t cred[20], proof[20];
  // The proof is built on a freshly computed hash, so a broken CredentialHash fails this test too.
  CredentialHash(kCredentialVectors[0].name, kCredentialVectors[0].password, cred);
  CredentialProof(kProofNonce, kProofSession, cred, proof);
  EXPECT_EQ(memcmp(proof, kProofDigest, 20), 0);
}

TEST(Credential, PasswordRule) {
  EXPECT_FALSE(GameLibPasswordValid(L""));
  // Six and seven characters sit on either side of the limit.
  EXPECT_FALSE(GameLibPasswordValid(L"abcdef"));
  EXPECT_TRUE(GameLibPasswordValid(L"abcdefg"));
  EXPECT_FALSE(GameLibPasswordValid(nullptr));
}

TEST(Credential, AccessAdjustment) {
  struct Case {
    uint32_t account1, type, account0, feature0, feature1;
  } cases[] = {
      {0, 3, 0, 0, 0},
      {0x40000000, 10, 0x2D, 0, 0},
      {0x40000000, 12, 0x2D, 0, 0},
      {0x40000000, 3, 0x3F, 0x20000, 1},
  };
  for (const Case& c : cases) {
    uint32_t account[2] = {0, c.account1}, feature[2] = {0, 0};
    GameLibAdjustAccess(account, feature, c.type);
    EXPECT_EQ(account[0], c.account0);
    EXPECT_EQ(feature[0], c.feature0);
    EXPECT_EQ(feature[1], c.feature1);
  }
}

TEST(Entropy, CallsDifferAndFillLongBuffers) {
  uint8_t a[20] = {}, b[20] = {}, c[45] = {};
  EntropyGet(20, a);
  EntropyGet(20, b);
  EXPECT_NE(memcmp(a, b, 20), 0);
  EntropyGet(sizeof(c), c);
  int zeros = 0;
  for (uint8_t x : c)
    zeros += !x;
  // c starts as zeros, so bytes left unfilled would push the count up; a few zeros may occur by
  // chance.
  EXPECT_LT(zeros, 8);
  uint32_t w = 0;
  EntropyGet32(&w);
  // A zero length must return before the null buffer is touched.
  EntropyGet(0, nullptr);
}

}  // namespace
