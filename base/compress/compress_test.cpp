/*
 * Tests the compressor, the decompressor and the code length builder on generated data and on the
 * test program's own executable. Fixed-seed generators make the inputs, and RoundTrip packs one,
 * checks the size rules and expands it back to compare with the source. Individual tests add
 * bounds on size, the method recorded in the output, or pinned checksums. An optional old source
 * passes through the same helpers and has to be given alike to packing and unpacking.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/compress/cmp.h"
#include "base/compress/cmpformat.h"
#include "base/rtl/crc32.h"
#include "base/rtl/err.h"

using namespace cmp;

namespace {

using Bytes = std::vector<uint8_t>;

// The standard fixes the sequence of std::mt19937, so a seed gives the same bytes on every
// platform. OutputIsPinned depends on that: a change to how a generator draws its numbers changes
// the pinned sizes and checksums.
Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b)
    x = (uint8_t)rng();
  return b;
}

// Word salad with a skewed vocabulary, like text.
Bytes Text(size_t n, unsigned seed) {
  static const char* words[] = {"the", "archive", "stream", "of", "and", "a", "compressed", "block",
                                "table", "code", "length", "window", "to", "is", "in", "data",
                                "Orvanta", "player", "character", "mission", "skill", "item", "map"};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    // Squaring favours low indexes: r = 500 gives 250 * 23 / 1000 = 5, so half of the draws land
    // on the first six words. The largest, r = 999, gives 998 * 23 / 1000 = 22, the last word.
    unsigned r = rng() % 1000;
    const char* w = words[(r * r / 1000) * arrsize(words) / 1000];
    b.insert(b.end(), w, w + strlen(w));
    b.push_back(rng() % 11 ? ' ' : '\n');
  }
  // The loop can overshoot by part of a word, so this cuts the result to exactly n bytes.
  b.resize(n);
  return b;
}

// Text over a few thousand made-up words: fewer repeats than Text, so delta
// searches meet many short matches and few long ones.
Bytes Words(size_t n, unsigned seed) {
  // The vocabulary has its own fixed seed, so two calls with different seeds share the same words
  // and differ in their order. That lets one result serve as an old source for another.
  std::mt19937 rng(99);
  std::vector<std::string> vocabulary(3000);
  for (std::string& w : vocabulary)
    for (unsigned k = 2 + rng() % 9; k; --k)
      w.push_back((char)('a' + rng() % 26));
  rng.seed(seed);
  Bytes b;
  while (b.size() < n) {
    unsigned r = rng() % 1000;
    const std::string& w = vocabulary[(r * r / 1000) * vocabulary.size() / 1000];
    b.insert(b.end(), w.begin(), w.end());
    b.push_back(rng() % 13 ? ' ' : '\n');
  }
  b.resize(n);
  return b;
}

// Random letters a and b: every string recurs, with matches of every length.
Bytes TwoLetters(size_t n, unsigned seed) {
  Bytes b = RandomBytes(n, seed);
  for (uint8_t& x : b)
    x = 'a' + (x & 1);
  return b;
}

// Each run has 1 to 700 bytes of value 0, 1 or 2. Neighbouring runs can draw the same value and
// merge, so longer runs occur too.
Bytes Runs(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n)
    b.insert(b.end(), 1 + rng() % 700, (uint8_t)(rng() % 3));
  b.resize(n);
  return b;
}

// A file that can't be opened gives an empty result, the same as an empty file, so the caller has
// to check the size.
Bytes ReadFile(const std::string& path) {
  Bytes b;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
      b.insert(b.end(), buf, buf + got);
    fclose(f);
  }
  return b;
}

Bytes Compress(const Bytes& src, const Bytes& old = {}) {
  // The output buffer is exactly as large as the source, which is enough because data that doesn't
  // shrink is stored at its own size.
  Bytes out(src.size());
  // A huge starting value makes the size check below fail if the call leaves size unset.
  uint32_t size = 0xDEADBEEF;
  CmpCompress(out.data(), &size, src.data(), (uint32_t)src.size(), old.empty() ? nullptr : old.data(),
              (uint32_t)old.size(), 0);
  EXPECT_LE(size, src.size());
  out.resize(size);
  return out;
}

// Compresses, checks the stored form's rules and expands again.
Bytes RoundTrip(const Bytes& src, const Bytes& old = {}) {
  Bytes packed = Compress(src, old);
  // Equal sizes mean the stored form, which has no rules of its own to check. Anything else must
  // be whole 4-byte words and save at least 4 bytes.
  if (packed.size() != src.size()) {
    EXPECT_EQ(packed.size() % 4, 0u);
    EXPECT_LE(packed.size() + 4, src.size());
  }
  Bytes back(src.size());
  EXPECT_TRUE(CmpDecompress(back.data(), (uint32_t)back.size(), packed.data(), (uint32_t)packed.size(),
                            old.empty() ? nullptr : old.data(), (uint32_t)old.size()));
  EXPECT_TRUE(back == src) << "size " << src.size();
  return packed;
}

// Reads the top four bits of the fourth byte. This means something only for compressed output: in
// the stored form that byte is source data, or absent when the source is shorter than 4 bytes.
unsigned Method(const Bytes& packed) { return packed[3] >> 4; }

}  // namespace

TEST(CmpCompress, RoundTripsOverTheCorpus) {
  // atMost is a loose ceiling, not an expected size. The copied random block, for example, has
  // 40000 bytes and must fit in 21000, which needs the second half to be found as a match 20000
  // bytes back.
  struct Case { const char* name; Bytes data; size_t atMost; };
  Bytes exe = ReadFile(testing::internal::GetArgvs()[0]);
  // Stops here if the executable couldn't be read, as an empty input would pass the later checks
  // without testing anything.
  ASSERT_GT(exe.size(), 100000u);
  Case cases[] = {
    {"empty", {}, 0},
    {"tiny", {1, 2, 3, 4, 5, 6, 7}, 7},
    {"one byte run", Bytes(300001, 'x'), 3000},
    {"runs", Runs(200003, 1), 20000},
    {"random", RandomBytes(100001, 2), 100001},
    {"text", Text(10007, 3), 5000},
    {"long text (> 65,536 symbols)", Text(700001, 4), 300000},
    {"random then its copy", [] { Bytes b = RandomBytes(20000, 5); b.insert(b.end(), b.begin(), b.end()); return b; }(), 21000},
    {"executable", exe, exe.size() * 3 / 4},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes packed = RoundTrip(c.data);
    EXPECT_LE(packed.size(), c.atMost);
    if (packed.size() != c.data.size()) {
      EXPECT_EQ(Method(packed), CMP_METHOD_PLAIN);
    }
  }
}

TEST(CmpCompress, StoredWhenNotSmaller) {
  // Incompressible data, and data that would shrink by fewer than 4 bytes.
  for (size_t n : {size_t(0), size_t(3), size_t(8), size_t(13), size_t(4096)}) {
    Bytes src = RandomBytes(n, 9);
    Bytes packed = Compress(src);
    // Comparing the bytes, not just the sizes, shows that the stored form is a plain copy without
    // a header.
    EXPECT_EQ(packed, src) << n;
  }
}

TEST(CmpCompress, RandomStructuredData) {
  // Pieces of earlier output, literals and runs at random sizes, so that
  // every block shape, distance class and cut appears somewhere.
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    // Thirty small rounds come first, then ten of up to 399999 bytes.
    size_t n = rng() % (round < 30 ? 5000 : 400000);
    Bytes b;
    while (b.size() < n) {
      unsigned kind = rng() % 4;
      // Starting with literals also keeps the copy branch from taking a remainder by zero while b
      // is empty.
      if (kind == 0 || b.size() < 10) {
        for (unsigned i = rng() % 20; i; --i)
          b.push_back((uint8_t)rng());
      } else if (kind == 1) {
        b.insert(b.end(), rng() % 300, (uint8_t)rng());
      } else {
        size_t from = rng() % b.size();
        // The length is capped so that the copy ends within the data present before it starts.
        // Indexing, rather than holding iterators, stays valid when push_back reallocates.
        size_t len = std::min<size_t>(rng() % 400, b.size() - from);
        for (size_t i = 0; i < len; ++i)
          b.push_back(b[from + i]);
      }
    }
    b.resize(n);
    SCOPED_TRACE(round);
    RoundTrip(b);
  }
}

TEST(CmpCompress, DeltaAgainstAnOlderVersion) {
  Bytes old = Text(300000, 21);
  Bytes edited = old;
  std::mt19937 rng(22);
  for (int i = 0; i < 200; ++i) {
    size_t at = rng() % edited.size();
    switch (rng() % 3) {
      case 0: edited.erase(edited.begin() + at, edited.begin() + std::min(edited.size(), at + rng() % 50)); break;
      case 1: { Bytes ins = RandomBytes(rng() % 40, i); edited.insert(edited.begin() + at, ins.begin(), ins.end()); break; }
      // Flipping this bit changes the case of a letter and keeps the length, so the data after it
      // stays aligned with the old version.
      case 2: edited[at] ^= 0x20; break;
    }
  }
  Bytes delta = RoundTrip(edited, old);
  Bytes plain = RoundTrip(edited);
  EXPECT_EQ(Method(delta), CMP_METHOD_DELTA);
  EXPECT_LT(delta.size() * 5, plain.size()) << delta.size() << " vs " << plain.size();

  // Random old data: delta copies far from each other in both directions.
  Bytes rold = RandomBytes(60000, 23), rnew;
  for (int i = 0; i < 300; ++i) {
    size_t from = rng() % (rold.size() - 300);
    // Pieces have 6 to 295 bytes, and from stays at least 300 short of the end, so the range can't
    // run past rold.
    rnew.insert(rnew.end(), rold.begin() + from, rold.begin() + from + 6 + rng() % 290);
    for (unsigned k = rng() % 4; k; --k)
      rnew.push_back((uint8_t)rng());
  }
  Bytes packed = RoundTrip(rnew, rold);
  EXPECT_EQ(Method(packed), CMP_METHOD_DELTA);
  EXPECT_LT(packed.size(), rnew.size() / 4);
  // Identical data and data of half the size.
  RoundTrip(old, old);
  RoundTrip(Bytes(old.begin(), old.begin() + 150000), old);
}

TEST(CmpCompress, MethodChoiceBySizes) {
  Bytes src = Text(100, 31);
  Bytes old40(src.begin(), src.begin() + 40), old50(src.begin(), src.begin() + 50);
  Bytes big = Text(4000, 32);
  // Pins both ends of the size range for the delta method, inclusive. For 4000 new bytes, 1999 old
  // bytes are too few and 2000 are enough; 8000 are still accepted and 8001 are too many.
  EXPECT_EQ(Method(RoundTrip(big, Bytes(big.begin(), big.begin() + 1999))), CMP_METHOD_PLAIN);
  EXPECT_EQ(Method(RoundTrip(big, Bytes(big.begin(), big.begin() + 2000))), CMP_METHOD_DELTA);
  Bytes twice = big;
  twice.insert(twice.end(), big.begin(), big.end());
  EXPECT_EQ(Method(RoundTrip(big, twice)), CMP_METHOD_DELTA);
  twice.push_back(0);
  EXPECT_EQ(Method(RoundTrip(big, twice)), CMP_METHOD_PLAIN);
}

TEST(CmpCompress, CodeLengthsAreLimitedAndComplete) {
  // Fibonacci counts give a tree far deeper than 31 levels.
  uint32_t counts[LITLEN_PLAIN] = {};
  uint32_t a = 1, b = 1;
  // The 45 counts add up to 2971215072, which still fits in 32 bits; one more would overflow the
  // total. Using every third symbol leaves unused ones between them, and the last is 44 * 3 = 132,
  // hence a wantN of 133.
  for (unsigned s = 0; s < 45; ++s) {
    counts[s * 3] = a;
    uint32_t c = a + b;
    a = b;
    b = c;
  }
  struct Case { const char* name; std::vector<uint32_t> counts; unsigned wantN; };
  Case cases[] = {
    {"fibonacci", std::vector<uint32_t>(counts, counts + LITLEN_PLAIN), 133},
    {"flat", std::vector<uint32_t>(256, 7), 256},
    {"two", {0, 5, 0, 1, 0, 0}, 4},
  };
  for (Case& c : cases) {
    uint8_t lengths[LITLEN_DELTA];
    unsigned n = BuildLengths(c.counts.data(), (unsigned)c.counts.size(), lengths);
    EXPECT_EQ(n, c.wantN) << c.name;
    // Sums the share of the code space each symbol takes, in units of the longest code. A complete
    // prefix code fills it exactly: in the case "two", both symbols get one bit and each takes
    // half.
    uint64_t space = 0;
    for (unsigned s = 0; s < n; ++s) {
      EXPECT_LE(lengths[s], MAX_CODE_BITS) << c.name;
      EXPECT_EQ(lengths[s] != 0, c.counts[s] != 0) << c.name << " " << s;
      if (lengths[s])
        space += 1ull << (MAX_CODE_BITS - lengths[s]);
    }
    EXPECT_EQ(space, 1ull << MAX_CODE_BITS) << c.name;
  }
  // One symbol or none: no lengths, n still covers the symbol.
  uint32_t one[10] = {0, 0, 0, 9};
  uint8_t lengths[10];
  EXPECT_EQ(BuildLengths(one, 10, lengths), 4u);
  EXPECT_EQ(lengths[3], 0);
  uint32_t none[10] = {};
  EXPECT_EQ(BuildLengths(none, 10, lengths), 0u);
}

// Each call breaks one rule only. In the first, output and source sit side by side without
// overlap, so the flag is to blame; in the last, the old source at 8 to 24 meets the output at 0
// to 16 but not the source at 32.
TEST(CmpCompressDeathTest, CallerMistakes) {
  Bytes buf(64, 'a');
  uint32_t size;
  EXPECT_EXIT(CmpCompress(buf.data(), &size, buf.data() + 32, 32, nullptr, 0, 1), testing::ExitedWithCode(1),
              "!flags");
  EXPECT_EXIT(CmpCompress(buf.data(), &size, buf.data() + 16, 32, nullptr, 0, 0), testing::ExitedWithCode(1),
              "overlaps source");
  EXPECT_EXIT(CmpCompress(buf.data(), &size, buf.data() + 32, 16, buf.data() + 8, 16, 0),
              testing::ExitedWithCode(1), "overlaps old source");
}

// The format's encoder rules fix every bit of the output, so speed work must
// never change it: outputs pinned by size and CRC-32 over inputs that reach
// long chains, every chain limit, block cuts and both methods.
TEST(CmpCompress, OutputIsPinned) {
  Bytes text = Text(600000, 11);
  Bytes edited = text;
  std::mt19937 rng(12);
  for (int i = 0; i < 300; ++i) {
    size_t at = rng() % (edited.size() - 100);
    edited.erase(edited.begin() + at, edited.begin() + at + rng() % 60);
    edited.insert(edited.begin() + rng() % edited.size(), (uint8_t)rng());
  }
  Bytes mixed = RandomBytes(200000, 13);
  // The first 300 bytes of each 1000 become a run whose value is the block number, 0 to 199, so
  // compressible and random stretches alternate.
  for (size_t i = 0; i < mixed.size(); i += 1000)
    std::fill(mixed.begin() + i, mixed.begin() + std::min(mixed.size(), i + 300), (uint8_t)(i / 1000));
  // An old source larger than the new data that holds the new data's second
  // half near its end, where candidates past the new data's size are passed by.
  Bytes tail = Text(200000, 41), longer = Text(150000, 42);
  longer.insert(longer.end(), tail.begin() + 100000, tail.end());
  longer.insert(longer.end(), tail.begin(), tail.begin() + 50000);
  // Random pieces of a random source between random bytes.
  Bytes rold = RandomBytes(150000, 43), rnew;
  for (std::mt19937 r(44); rnew.size() < 120000;) {
    size_t from = r() % (rold.size() - 300);
    rnew.insert(rnew.end(), rold.begin() + from, rold.begin() + from + r() % 300);
    for (unsigned k = r() % 40; k; --k)
      rnew.push_back((uint8_t)r());
  }
  // A size equal to the source's pins the stored form, as with the 100000 random bytes, where the
  // checksum is that of the source. An unhelpful old source can cost a little: the mixed data
  // takes 141132 bytes with one and 141128 without.
  struct Case {
    const char* name;
    Bytes src, old;
    uint32_t size, crc;
  } cases[] = {
      {"text", text, {}, 112240, 0xE1FCD8A6},
      {"runs", Runs(300000, 14), {}, 1372, 0x17995986},
      {"mixed", mixed, {}, 141128, 0xA31FAC2F},
      {"edited text against the original", edited, text, 22436, 0xB7592D47},
      {"text against unrelated text", Text(400000, 15), Text(500000, 16), 74980, 0xB8C9D31D},
      {"random against unrelated random", RandomBytes(100000, 17), RandomBytes(120000, 18), 100000, 0xB59798CD},
      {"words against unrelated words", Words(300000, 45), Words(350000, 46), 94532, 0xFE61FD99},
      {"text against a larger old source", tail, longer, 28716, 0x5DF29B7A},
      {"random pieces of a random source", rnew, rold, 36436, 0x0F738351},
      {"runs against unrelated runs", Runs(300000, 47), Runs(200000, 48), 1424, 0xC80E8EB3},
      {"mixed against text", mixed, Text(250000, 49), 141132, 0xC1607B98},
      {"two letters against two letters", TwoLetters(200000, 50), TwoLetters(150000, 51), 33704, 0x316DDC36},
      {"two letters against more of them", TwoLetters(150000, 52), TwoLetters(250000, 53), 25000, 0xB0B83EA8},
  };
  // Both forms of the old source's index give the same output.
  const uint32_t limit = g_packedIndexLimit;
  for (uint32_t packLimit : {limit, 0u}) {
    g_packedIndexLimit = packLimit;
    for (const Case& c : cases) {
      Bytes packed = RoundTrip(c.src, c.old);
      uint32_t crc = CrcCompute(0, packed.data(), packed.size());
      EXPECT_EQ(packed.size(), c.size) << c.name << ", index limit " << packLimit;
      EXPECT_EQ(crc, c.crc) << c.name << ", index limit " << packLimit;
    }
  }
  g_packedIndexLimit = limit;
}
