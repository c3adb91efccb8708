/*
 * Checks the big-number operations against a table of known answers, against small results worked
 * out by hand, and by requiring wrong calls to stop the process. FromHex and ToHex carry values
 * between hex text and CBignum, so expected strings must be lower case without leading zeros. The
 * death tests match the text ASSERT prints, so they need assertions compiled in.
 */
#include "base/crypt/bignum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The operands come first in vals and the expected results after them; op decides how many slots
// are read.
struct Vector {
  const char* op;
  const char* vals[4];
};
const Vector kVectors[] = {
#include "base/crypt/testdata/bignum_vectors.inc"
};

// Takes digit pairs from the end of the string, because CBignum wants the least significant byte
// first. An odd length leaves one digit for the last step: "123" gives the bytes 0x23, 0x01.
CBignum FromHex(const char* hex) {
  std::string s(hex);
  std::vector<uint8_t> bytes;
  for (size_t end = s.size(); end > 0;) {
    size_t start = end >= 2 ? end - 2 : 0;
    bytes.push_back((uint8_t)std::stoul(s.substr(start, end - start), nullptr, 16));
    end = start;
  }
  return CBignum(bytes.size(), bytes.data());
}

// Only the top word is printed without padding; the lower ones need all eight digits or their
// zeros would vanish. The words {1, 2} give "200000001".
std::string ToHex(const CBignum& n) {
  if (!n.Count())
    return "0";
  char buf[16];
  std::string s;
  snprintf(buf, sizeof(buf), "%x", n[n.Count() - 1]);
  s = buf;
  for (unsigned i = n.Count() - 1; i-- > 0;) {
    snprintf(buf, sizeof(buf), "%08x", n[i]);
    s += buf;
  }
  return s;
}

}  // namespace

TEST(Bignum, BytesAndConstruction) {
  const uint8_t five[] = {1, 0, 0, 0, 2};
  CBignum n(sizeof(five), five);
  ASSERT_EQ(n.Count(), 2u);
  EXPECT_EQ(n[0], 1u);
  EXPECT_EQ(n[1], 2u);
  size_t size = 0;
  const uint8_t* bytes = (const uint8_t*)BignumGetBytes(n, &size);
  ASSERT_EQ(size, 8u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 2);

  // Leading zero bytes are normalised away; zero has no words.
  const uint8_t zeros[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(CBignum(sizeof(zeros), zeros).Count(), 0u);
  EXPECT_EQ(CBignum(0u).Count(), 0u);
  EXPECT_EQ(CBignum(0, nullptr).Count(), 0u);
  BignumGetBytes(CBignum(), &size);
  EXPECT_EQ(size, 0u);

  CBignum r;
  // Bits 3 and 4 are 8 + 16 = 0x18.
  BignumSetBitRange(&r, 3, 2);
  EXPECT_EQ(ToHex(r), "18");
  // Bits 30 to 65 touch three words: the top two bits of the first, all of the second and the low
  // two of the third.
  BignumSetBitRange(&r, 30, 36);
  EXPECT_EQ(ToHex(r), "3ffffffffc0000000");
  BignumSetBitRange(&r, 5, 0);
  EXPECT_EQ(r.Count(), 0u);
}

TEST(Bignum, AgreesWithIndependentVectors) {
  unsigned checked = 0;
  for (const Vector& v : kVectors) {
    std::string op = v.op;
    SCOPED_TRACE(op + " " + v.vals[0] + " " + v.vals[1]);
    CBignum a = FromHex(v.vals[0]);
    CBignum r;
    if (op == "add") {
      BignumAdd(&r, a, FromHex(v.vals[1]));
      EXPECT_EQ(ToHex(r), v.vals[2]);
    } else if (op == "sub") {
      BignumSub(&r, a, FromHex(v.vals[1]));
      EXPECT_EQ(ToHex(r), v.vals[2]);
    } else if (op == "mul") {
      BignumMul(&r, a, FromHex(v.vals[1]));
      EXPECT_EQ(ToHex(r), v.vals[2]);
    } else if (op == "sqr") {
      BignumSquare(&r, a);
      EXPECT_EQ(ToHex(r), v.vals[1]);
    } else if (op == "cmp") {
      // BignumCompare returns -1, 0 or 1; adding one matches the table's 0, 1 and 2.
      EXPECT_EQ(BignumCompare(a, FromHex(v.vals[1])) + 1, std::stoi(v.vals[2]));
    } else if (op == "div") {
      CBignum q, rem;
      BignumDivide(a, FromHex(v.vals[1]), &rem, &q);
      EXPECT_EQ(ToHex(q), v.vals[2]);
      EXPECT_EQ(ToHex(rem), v.vals[3]);
      // Quotient or remainder alone.
      CBignum only;
      BignumDivide(a, FromHex(v.vals[1]), nullptr, &only);
      EXPECT_EQ(ToHex(only), v.vals[2]);
      BignumDivide(a, FromHex(v.vals[1]), &only, nullptr);
      EXPECT_EQ(ToHex(only), v.vals[3]);
    } else if (op == "modexp") {
      BignumModExp(&r, a, FromHex(v.vals[1]), FromHex(v.vals[2]));
      EXPECT_EQ(ToHex(r), v.vals[3]);
    } else {
      FAIL() << "unknown op";
    }
    ++checked;
  }
  // Keeps the test from passing on an empty or cut-down table.
  EXPECT_GT(checked, 300u);
}

TEST(Bignum, OperandsMayBeTheResult) {
  CBignum a = FromHex("fffffffffffffffffffffffff");
  CBignum b = FromHex("123456789abcdef");
  CBignum want;
  BignumMul(&want, a, b);
  CBignum x(a);
  BignumMul(&x, x, b);
  EXPECT_EQ(BignumCompare(x, want), 0);
  x = a;
  BignumSquare(&x, x);
  BignumSquare(&want, a);
  EXPECT_EQ(BignumCompare(x, want), 0);
  x = a;
  // 96 bits shifted by 31 need a fourth word, so the shift must work from the top down to avoid
  // overwriting words it has yet to read.
  BignumShl(&x, x, 31);
  EXPECT_EQ(ToHex(x), "7ffffffffffffffffffffffff80000000");
  BignumShr(&x, x, 31);
  EXPECT_EQ(BignumCompare(x, a), 0);

  // Base and exponent as the result: 3^5 mod 7 = 5, 5^5 mod 7 = 3.
  CBignum m(7u), e(5u);
  x = CBignum(3u);
  BignumModExp(&x, x, e, m);
  EXPECT_EQ(ToHex(x), "5");
  BignumModExp(&e, e, e, m);
  EXPECT_EQ(ToHex(e), "3");

  CBignum rem(a);
  // The numerator is shifted into separate storage before the remainder is written, which is what
  // makes this aliasing work.
  BignumDivide(rem, b, &rem, nullptr);
  BignumDivide(a, b, &want, nullptr);
  EXPECT_EQ(BignumCompare(rem, want), 0);
}

TEST(Bignum, ModNeedsNormalisedModulus) {
  CBignum m = FromHex("80000000ffffffff");
  CBignum r;
  BignumMod(&r, FromHex("123456789abcdef0123456789abcdef"), m);
  CBignum want;
  BignumDivide(FromHex("123456789abcdef0123456789abcdef"), m, &want, nullptr);
  EXPECT_EQ(BignumCompare(r, want), 0);
  // The top word of 7 has bit 31 clear, and BignumMod does no scaling of its own.
  EXPECT_DEATH(BignumMod(&r, m, CBignum(7u)), "Assertion");
}

TEST(Bignum, PreconditionsAssert) {
  CBignum a(5u), zero, r, q;
  EXPECT_DEATH(BignumDivide(a, zero, &r, &q), "Assertion");
  // The pattern is the text of the asserted expression, so rewording that ASSERT breaks this line.
  EXPECT_DEATH(BignumDivide(a, a, &r, &r), "remainder != quotient");
  EXPECT_DEATH(BignumShl(&r, a, 32), "Assertion");
  EXPECT_DEATH(BignumModExp(&a, CBignum(2u), CBignum(3u), a), "Assertion");
  EXPECT_DEATH(BignumRandom(&a, 32, &a), "Assertion");
  EXPECT_DEATH(BignumFromBytes(&a, 3, nullptr), "Assertion");
}

TEST(Bignum, RandomContinuesFromSeed) {
  const uint8_t seedBytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  CBignum seed(sizeof(seedBytes), seedBytes);
  CBignum first, second;
  BignumRandom(&first, 64, &seed);
  CBignum seedAfter(seed);
  // The first call has advanced the seed in place, so this one yields different bits.
  BignumRandom(&second, 64, &seed);
  EXPECT_NE(BignumCompare(first, second), 0);

  // The same seed gives the same numbers.
  CBignum seed2(sizeof(seedBytes), seedBytes), again;
  BignumRandom(&again, 64, &seed2);
  EXPECT_EQ(BignumCompare(again, first), 0);
  EXPECT_EQ(BignumCompare(seed2, seedAfter), 0);

  // Bits above the count are cleared.
  CBignum seed3(sizeof(seedBytes), seedBytes), big;
  BignumRandom(&big, 40, &seed3);
  EXPECT_LE(big.Count(), 2u);
  // The top word keeps 8 of its 32 bits; if they are all zero, normalising drops the word.
  if (big.Count() == 2) {
    EXPECT_LT(big[1], 0x100u);
  }

  // An empty seed is given a word and still produces bits.
  CBignum empty, r;
  BignumRandom(&r, 128, &empty);
  EXPECT_EQ(empty.Count(), 1u);
  EXPECT_GT(r.Count(), 0u);
}

TEST(Bignum, BorrowedStorage) {
  CBignum::Val words[4];
  {
    CBignum b(words, 4);
    BignumSetBitRange(&b, 0, 100);
    EXPECT_EQ(b.Count(), 4u);
    // 100 bits fill three words and leave four bits for the last.
    EXPECT_EQ(words[3], 0xFu);
  }  // does not free the stack words
  CBignum b(words, 2);
  // Four words do not fit in two, and borrowed storage may not be reallocated.
  EXPECT_DEATH(BignumSetBitRange(&b, 0, 100), "Assertion");
}
