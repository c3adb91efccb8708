/*
 * Checks the digests, the RC4 stream and the key derivation against known answers, and the
 * argument checks by expecting the process to die. Results are turned into lowercase hex and
 * compared as text, so a failure prints both values. The digest table holds only input lengths:
 * the input bytes are regenerated from each length, so table and generator must change together.
 * Published SHA-1 values are reordered into this system's word form before comparison, while
 * SHA-256 values are compared as they stand.
 */
#include "base/crypt/crypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row: the input is GenBytes(length). sha1 is in standard byte order and passes through
// Sha1Form before it is compared.
struct DigestVector {
  unsigned length;
  const char* sha1;
  const char* sha256;
};
const DigestVector kDigests[] = {
#include "base/crypt/testdata/digest_vectors.inc"
};

// stream is the 16 keystream bytes, as lowercase hex, that begin at byte offset under the
// hex-encoded key.
struct Rc4Vector {
  const char* key;
  unsigned offset;
  const char* stream;
};
const Rc4Vector kRc4[] = {
#include "base/crypt/testdata/rc4_vectors.inc"
};

// Deterministic bytes seeded by the length itself, so inputs of different lengths are unrelated
// rather than prefixes of each other. Changing a constant or the shift invalidates the digest
// table. A length of 0 gives an empty vector.
std::vector<uint8_t> GenBytes(unsigned n) {
  uint32_t x = n * 2654435761u;
  std::vector<uint8_t> out(n);
  for (unsigned i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = (uint8_t)(x >> 16);
  }
  return out;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  // The bound i + 1 drops an odd last digit: "abc" yields the single byte ab.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back((uint8_t)std::stoul(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<uint8_t> Vec(const CArray<uint8_t>& a) {
  return std::vector<uint8_t>(a.begin(), a.end());
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(buf, sizeof(buf), "%02x", p[i]);
    s += buf;
  }
  return s;
}

// The standard SHA-1 byte string in this system's form: 4-byte groups reversed.
std::string Sha1Form(const std::string& standardHex) {
  // w steps over 8 hex digits, one state word, and b picks its bytes from last to first:
  // "a9993e36" becomes "363e99a9".
  std::string s;
  for (size_t w = 0; w < 40; w += 8)
    for (int b = 3; b >= 0; --b)
      s += standardHex.substr(w + 2 * b, 2);
  return s;
}

std::string Sha1(const std::string& text) {
  uint8_t d[20];
  CryptHash(CRYPT_ALGORITHM_SHA1, d, text.size(), text.data());
  return Hex(d, 20);
}
std::string Sha256(const std::string& text) {
  uint8_t d[32];
  CryptHash(CRYPT_ALGORITHM_SHA256, d, text.size(), text.data());
  return Hex(d, 32);
}

}  // namespace

TEST(Crypt, StandardExamples) {
  // Already in word form: the standard string begins da39a3ee.
  EXPECT_EQ(Sha1(""), "eea339da0d4b6b5eefbf5532901860950907d8af");
  EXPECT_EQ(Sha1("abc"), Sha1Form("a9993e364706816aba3e25717850c26c9cd0d89d"));
  // 56 bytes: with the 0x80 marker and the 8-byte length that makes 65, so the padding spills into
  // a second 64-byte block.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Sha1(two), Sha1Form("84983e441c3bd26ebaae4aa1f95129e5e54670f1"));
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256(two), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Exactly 15625 blocks of 64 bytes, so the padding fills a block of its own.
  const std::string million(1000000, 'a');
  EXPECT_EQ(Sha1(million), Sha1Form("34aa973cd4c4daa4f61eeb2bdbad27316534016f"));
  EXPECT_EQ(Sha256(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Crypt, DigestsOverRandomLengthsAndSplits) {
  uint32_t rng = 7;
  for (const DigestVector& v : kDigests) {
    SCOPED_TRACE(v.length);
    std::vector<uint8_t> data = GenBytes(v.length);
    uint8_t d1[20], d2[32];
    CryptHash(CRYPT_ALGORITHM_SHA1, d1, data.size(), data.data());
    CryptHash(CRYPT_ALGORITHM_SHA256, d2, data.size(), data.data());
    EXPECT_EQ(Hex(d1, 20), Sha1Form(v.sha1));
    EXPECT_EQ(Hex(d2, 32), v.sha256);
    // The same data as a list of up to four buffers split at random points
    // (empty buffers included).
    for (int round = 0; round < 4; ++round) {
      size_t cuts[3];
      for (size_t& c : cuts) {
        rng = rng * 1664525u + 1013904223u;
        // The modulus is length + 1, so a cut may fall at the very end.
        c = v.length ? (rng >> 8) % (v.length + 1) : 0;
      }
      std::sort(cuts, cuts + 3);
      // Sorted cuts keep the differences from wrapping below zero. Length 10 with cuts 2, 2, 7
      // gives sizes 2, 0, 5, 3.
      size_t sizes[4] = {cuts[0], cuts[1] - cuts[0], cuts[2] - cuts[1], v.length - cuts[2]};
      const void* bufs[4] = {data.data(), data.data() + cuts[0], data.data() + cuts[1],
                             data.data() + cuts[2]};
      CryptHashList(CRYPT_ALGORITHM_SHA1, d1, 4, sizes, bufs);
      CryptHashList(CRYPT_ALGORITHM_SHA256, d2, 4, sizes, bufs);
      EXPECT_EQ(Hex(d1, 20), Sha1Form(v.sha1));
      EXPECT_EQ(Hex(d2, 32), v.sha256);
    }
  }
}

TEST(Crypt, Rc4MatchesPublishedVectors) {
  for (const Rc4Vector& v : kRc4) {
    SCOPED_TRACE(std::string(v.key) + " @" + std::to_string(v.offset));
    std::vector<uint8_t> key = FromHex(v.key);
    HCryptKey k = CryptKeyCreate(CRYPT_ALGORITHM_RC4, key.size(), key.data());
    // Encrypting zeros yields the keystream itself. The bytes before offset must be generated too,
    // since a key has no way to seek: offset 16 takes 32 zeros and compares the last 16.
    std::vector<uint8_t> zeros(v.offset + 16);
    CArray<uint8_t> out;
    CryptKeyCrypt(k, &out, zeros.size(), zeros.data());
    EXPECT_EQ(Hex(out.Ptr() + v.offset, 16), v.stream);
    HandleClose(k);
  }
}

TEST(Crypt, Rc4StreamContinuesAcrossCalls) {
  const uint8_t key[] = {'K', 'e', 'y'};
  const char text[] = "Plaintext!!!";  // 12 bytes
  HCryptKey a = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(key), key);
  HCryptKey b = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(key), key);
  CArray<uint8_t> whole, part1, part2;
  CryptKeyCrypt(a, &whole, 12, text);
  CryptKeyCrypt(b, &part1, 5, text);
  CryptKeyCrypt(b, &part2, 7, text + 5);
  part1.Add(part2.Count(), part2.Ptr());
  EXPECT_EQ(Vec(whole), Vec(part1));
  // The well-known "Key"/"Plaintext" example begins bbf316e8d940af0ad3.
  EXPECT_EQ(Hex(whole.Ptr(), 12), "bbf316e8d940af0ad3386b09");
  // Decrypting is the same operation, here in place.
  HCryptKey c = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(key), key);
  // Needs a fresh key: a has already used its first 12 keystream bytes and would continue from
  // there.
  CryptKeyCrypt(c, &whole, whole.Count(), whole.Ptr());
  EXPECT_EQ(std::string(whole.begin(), whole.end()), "Plaintext!!!");
  // Input from inside the output array.
  HCryptKey d = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(key), key);
  // The input is the "!!!" at bytes 9 to 11, while the output shrinks to 3 bytes, so the resize
  // must not lose it. The keystream starts eb 9f 77, and XOR with 21 gives ca be 56.
  CryptKeyCrypt(d, &whole, 3, whole.Ptr() + 9);
  EXPECT_EQ(Hex(whole.Ptr(), 3), "cabe56");
  HandleClose(d);
  HandleClose(a);
  HandleClose(b);
  HandleClose(c);
}

TEST(Crypt, KeyHandleIsTypedAndCounted) {
  const uint8_t key[] = {1};
  HCryptKey k = CryptKeyCreate(CRYPT_ALGORITHM_RC4, sizeof(key), key);
  uint8_t byte = 0;
  // A handle of another kind is refused; a duplicate keeps the key alive.
  HandleRec* other = HandleCreate(HandleGetObject(k, CRYPT_KEY_ACCESS), "HFile", HandleKey("file"));
  // Both handles refer to the same object, so only the type tag can cause the refusal. The death
  // runs in a child process, which leaves the handles here usable.
  EXPECT_DEATH(CryptKeyCryptBuffer(other, 1, &byte), "accessKey");
  HandleClose(other);
  HCryptKey dup = HandleDuplicate(k);
  HandleClose(k);
  CryptKeyCryptBuffer(dup, 1, &byte);
  HandleClose(dup);
  EXPECT_DEATH(CryptKeyCryptBuffer(nullptr, 1, &byte), "key");
}

TEST(Crypt, KeyDerivation) {
  CArray<uint8_t> a, b, c;
  const uint8_t shortKey[] = {1, 2, 3};
  uint8_t repeated[20];
  for (unsigned i = 0; i < 20; ++i)
    repeated[i] = shortKey[i % 3];
  // Short material is repeated to 20 bytes before mixing.
  CryptKeyDerive(CRYPT_ALGORITHM_RC4, sizeof(shortKey), shortKey, &a);
  CryptKeyDerive(CRYPT_ALGORITHM_RC4, sizeof(repeated), repeated, &b);
  EXPECT_EQ(a.Count(), 20u);
  // A plain copy of the repeated material would also pass this, which is why the next check
  // requires the result to differ from it.
  EXPECT_EQ(Vec(a), Vec(b));
  EXPECT_NE(std::vector<uint8_t>(repeated, repeated + 20), Vec(a));
  // Material beyond 20 bytes is folded in.
  uint8_t longer[25];
  memcpy(longer, repeated, 20);
  // Extra zero bytes must leave the result unchanged, so the length itself does not enter it. The
  // nonzero last byte set below must change it.
  memset(longer + 20, 0, 5);
  CryptKeyDerive(CRYPT_ALGORITHM_RC4, sizeof(longer), longer, &c);
  EXPECT_EQ(Vec(c), Vec(a));
  longer[24] = 1;
  CryptKeyDerive(CRYPT_ALGORITHM_RC4, sizeof(longer), longer, &c);
  EXPECT_NE(Vec(c), Vec(a));
}

TEST(Crypt, InvalidArgumentsAssert) {
  uint8_t d[32];
  EXPECT_DEATH(CryptHash(3, d, 0, ""), "No valid case for switch variable 'algorithm'");
  // Null is refused only with a nonzero size. The bars are escaped because a bare | means
  // alternation in the pattern.
  EXPECT_DEATH(CryptHash(CRYPT_ALGORITHM_SHA1, d, 4, nullptr), "buffer \\|\\| !bytes");
  EXPECT_DEATH(CryptKeyCreate(CRYPT_ALGORITHM_SHA1, 1, d), "algorithm");
  // Unlike a digest input, a key may not be empty, even with a valid pointer.
  EXPECT_DEATH(CryptKeyCreate(CRYPT_ALGORITHM_RC4, 0, d), "Assertion");
}
