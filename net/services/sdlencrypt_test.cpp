/*
 * Checks the card-field encryption by decrypting its blocks again, with the realm's decoder and,
 * outside Windows, with the openssl command. The cases cover the size limit in UTF-8 bytes,
 * surrogates, results that begin with a zero byte and the mask function on its own. Encryption is
 * random, so the tests compare decrypted text and not the blocks themselves.
 */
#include "net/services/sdlencrypt.h"

#include "net/realm/realmauth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A negative length means the block did not decode. It becomes a marker text, so the comparison
// fails readably and no string is built from a negative size.
std::string Decrypt(const uint8_t block[256]) {
  uint8_t out[256];
  int32_t n = RealmCardDecrypt(block, out, sizeof(out));
  return n < 0 ? std::string("<undecodable>") : std::string((const char*)out, (size_t)n);
}

TEST(SdlEncrypt, DecryptsToJoinedTextAndDiffersEachRun) {
  uint8_t a[256], b[256];
  ASSERT_EQ(SdlEncrypt(sizeof(a), a, L"4111111111111111", L"123"), 256u);
  ASSERT_EQ(SdlEncrypt(sizeof(b), b, L"4111111111111111", L"123"), 256u);
  EXPECT_NE(memcmp(a, b, 256), 0);
  EXPECT_EQ(Decrypt(a), "4111111111111111:123");
  EXPECT_EQ(Decrypt(b), "4111111111111111:123");
}

TEST(SdlEncrypt, LimitCountsUtf8Bytes) {
  struct Case {
    unsigned eAcute, ascii;
    uint32_t expect;
  } cases[] = {
      {0, 213, 256},  // 213 + ':' = 214 bytes: the largest message
      {0, 214, 0},
      {106, 1, 256},  // 212 + 1 + ':' = 214
      {107, 0, 0},    // 107 characters, 215 bytes
  };
  for (const Case& c : cases) {
    std::wstring first(c.eAcute, L'\u00E9');
    first.append(c.ascii, L'7');
    uint8_t out[256];
    EXPECT_EQ(SdlEncrypt(sizeof(out), out, first.c_str(), L""), c.expect) << c.eAcute << " " << c.ascii;
    if (c.expect) {
      // The empty second field still leaves the colon, so each accepted row decodes to the full
      // 214 bytes with the colon last.
      std::string text = Decrypt(out);
      EXPECT_EQ(text.size(), 214u);
      EXPECT_EQ(text.back(), ':');
    }
  }
}

TEST(SdlEncrypt, SurrogatesPairedAndUnpaired) {
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};
  // The last unit is a high surrogate with only the terminator after it. Together the text needs 1
  // + 3 + 1 + 3 = 8 bytes.
  const wchar_t lone[] = {L'a', 0xDC00, L'b', 0xD800, 0};
  uint8_t out[16];
  ASSERT_EQ(SdlUtf16ToUtf8(pair, out, sizeof(out)), 4u);
  EXPECT_EQ(std::string((char*)out, 4), "\xF0\x9F\x98\x80");
  ASSERT_EQ(SdlUtf16ToUtf8(lone, out, sizeof(out)), 8u);
  EXPECT_EQ(std::string((char*)out, 8), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  uint8_t block[256];
  ASSERT_EQ(SdlEncrypt(sizeof(block), block, pair, lone), 256u);
  EXPECT_EQ(Decrypt(block), "\xF0\x9F\x98\x80:a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(SdlEncrypt, LeadingZeroByteIsWritten) {
  // The extra byte is a guard: the capacity passed is 257, yet only 256 bytes may be written.
  uint8_t out[257];
  bool found = false;
  // Roughly one block in 256 or more starts with a zero byte, so 20000 tries practically always
  // find one.
  for (int i = 0; i < 20000 && !found; ++i) {
    out[256] = 0xCC;
    ASSERT_EQ(SdlEncrypt(sizeof(out), out, L"5500", L"9"), 256u);
    EXPECT_EQ(out[256], 0xCC);
    found = out[0] == 0;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(Decrypt(out), "5500:9");
}

TEST(SdlEncrypt, Mgf1KnownMask) {
  // MGF1-SHA-1 of "foo", 20 bytes: SHA-1("foo" 00 00 00 00) (RFC 8017 style).
  uint8_t target[25] = {};
  // The target starts as zeros, so the XOR leaves the bare mask. 25 bytes take one full digest for
  // counter 0 and five bytes of the digest for counter 1.
  SdlMgf1("foo", 3, target, sizeof(target));
  uint8_t first[7] = {'f', 'o', 'o', 0, 0, 0, 0}, second[7] = {'f', 'o', 'o', 0, 0, 0, 1};
  uint8_t d0[20], d1[20];
  SdlSha1(first, 7, d0);
  SdlSha1(second, 7, d1);
  EXPECT_EQ(memcmp(target, d0, 20), 0);
  EXPECT_EQ(memcmp(target + 20, d1, 5), 0);
  // The standard digest of the empty string.
  uint8_t empty[20];
  SdlSha1(nullptr, 0, empty);
  // The first and last bytes show the byte order too: without the swap inside each word, other
  // digest bytes would stand here.
  EXPECT_EQ(empty[0], 0xDA);
  EXPECT_EQ(empty[19], 0x09);
}

#ifndef _WIN32
// OpenSSL decrypts what we encrypt with the committed private key.
TEST(SdlEncrypt, OpensslDecrypts) {
  if (system("openssl version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no openssl command";
  uint8_t block[256];
  ASSERT_EQ(SdlEncrypt(sizeof(block), block, L"4000\u00E9", L"0042"), 256u);
  FILE* f = fopen("card.bin", "wb");
  ASSERT_TRUE(f);
  fwrite(block, 1, 256, f);
  fclose(f);
  std::string cmd = std::string("openssl pkeyutl -decrypt -inkey ") + OV_REALM_TESTDATA +
                    "/card_key.pem -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha1 "
                    "-in card.bin -out card.txt";
  ASSERT_EQ(system(cmd.c_str()), 0);
  f = fopen("card.txt", "rb");
  ASSERT_TRUE(f);
  char text[64] = {};
  size_t n = fread(text, 1, sizeof(text), f);
  fclose(f);
  EXPECT_EQ(std::string(text, n), "4000\xC3\xA9:0042");
}
#endif

}  // namespace
