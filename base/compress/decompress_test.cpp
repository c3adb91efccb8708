#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "base/compress/cmp.h"
#include "base/compress/cmpstream_test.h"
#include "base/rtl/log.h"

using namespace cmp;

namespace {

using Lengths = std::vector<uint8_t>;
using Bytes = std::vector<uint8_t>;

Lengths Flat(size_t n, uint8_t bits) { return Lengths(n, bits); }

// Literals 0..255 and the 29 window length symbols, 9 bits each (incomplete).
const Lengths kLit = Flat(LITLEN_PLAIN, 9);
const Lengths kDist = Flat(DIST_WINDOW, 5);
// Delta: literals, window and delta lengths 9 bits; 124 offsets of 7 bits.
const Lengths kLitDelta = Flat(LITLEN_DELTA, 9);
const Lengths kOffsets = Flat(DIST_DELTA, 7);

// The messages logged while it lives.
class LogCapture {
public:
  LogCapture() : m_queue(LogQueueCreate(0)) {}
  ~LogCapture() { LogQueueDestroy(m_queue); }
  std::vector<std::pair<int, std::wstring>> Take() {
    std::vector<std::pair<int, std::wstring>> all;
    int severity;
    while (const wchar_t* text = LogQueueRead(m_queue, &severity))
      all.push_back({severity, text});
    return all;
  }

private:
  LogQueue* m_queue;
};

bool Decode(const Bytes& stream, Bytes* out, const Bytes& old = {}) {
  return CmpDecompress(out->data(), (uint32_t)out->size(), stream.data(), (uint32_t)stream.size(),
                       old.empty() ? nullptr : old.data(), (uint32_t)old.size());
}

void PlainHeader(TestStream& s) {
  s.Bits(CMP_METHOD_PLAIN, 4);
  s.Bits(HEADER_A, 4);
}

void DeltaHeader(TestStream& s) {
  s.Bits(CMP_METHOD_DELTA, 4);
  s.Bits(HEADER_A, 4);
  s.Bits(HEADER_B, 4);
  s.Table(kLitDelta);
  s.Table(kDist);
  s.Table(kOffsets);
  s.Bits(0, 4);
}

// A window match of coded length value v (length v + 3) and coded distance d.
void Match(TestStream& s, unsigned v, uint32_t d, const Lengths& lit = kLit, unsigned first = 256) {
  unsigned code = s_codeLength.t[v];
  s.Sym(lit, first + code);
  s.Bits(v - s_baseLength[code], s_extraBitsLength[code]);
  unsigned c = ClassOf(d);
  s.Sym(kDist, c);
  s.Bits(d - ClassBase(c), ClassExtraBits(c));
}

// A delta match of length v + 6 at offset o from the expected position.
void DeltaMatch(TestStream& s, unsigned v, int64_t o) {
  unsigned code = s_codeLength.t[v];
  s.Sym(kLitDelta, LITLEN_PLAIN + code);
  s.Bits(v - s_baseLength[code], s_extraBitsLength[code]);
  uint32_t mag = (uint32_t)(o < 0 ? -o : o);
  unsigned c = ClassOf(mag);
  s.Sym(kOffsets, 2 * c + (o <= 0));
  s.Bits(mag - ClassBase(c), ClassExtraBits(c));
}

// Appends `count` matches of 258 bytes at distance 1, so that the output is
// larger than the stream, as every compressed stream's output is.
void Finish(TestStream& s, Bytes* want, unsigned count, const Lengths& lit = kLit) {
  for (unsigned i = 0; i < count; ++i) {
    Match(s, 255, 0, lit);
    want->insert(want->end(), 258, want->back());
  }
}

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b)
    x = (uint8_t)rng();
  return b;
}

}  // namespace

TEST(CmpFormat, FixedItemCodeIsCompleteAndMatchesExamples) {
  uint64_t space = 0;
  for (uint8_t bits : TestStream::ItemLengths()) {
    ASSERT_GE(bits, 3);
    ASSERT_LE(bits, 16);
    space += 1ull << (31 - bits);
  }
  EXPECT_EQ(space, 1ull << 31);
  std::vector<uint32_t> codes = TestStream::Codes(TestStream::ItemLengths());
  struct { unsigned r, L, bits; uint32_t code; } cases[] = {
    {0, 8, 3, 0b111}, {0, 9, 3, 0b110}, {0, 10, 3, 0b101}, {0, 0, 4, 0b1001},
    {1, 2, 13, 0b0000000011101}, {0, 1, 10, 0b0000011011},
  };
  for (auto& c : cases) {
    EXPECT_EQ(s_itemCodeBits[c.r * 32 + c.L], c.bits) << c.r << "," << c.L;
    EXPECT_EQ(codes[c.r * 32 + c.L], c.code) << c.r << "," << c.L;
  }
}

TEST(CmpFormat, ClassesAndLengthCodes) {
  EXPECT_EQ(ClassBase(30), 32768u);
  EXPECT_EQ(ClassBase(61) + (1u << ClassExtraBits(61)) - 1, 0x7FFFFFFFu);
  EXPECT_EQ(ClassExtraBits(61), 29u);
  for (unsigned c = 0; c < 62; ++c) {
    EXPECT_EQ(ClassOf(ClassBase(c)), c);
    EXPECT_EQ(ClassOf(ClassBase(c) + (1u << ClassExtraBits(c)) - 1), c);
  }
  EXPECT_EQ(s_codeLength.t[255], 28);
  EXPECT_EQ(s_codeLength.t[254], 27);
  EXPECT_EQ(s_codeLength.t[8], 8);
  EXPECT_EQ(s_codeLength.t[9], 8);
}

TEST(CmpDecompress, StoredBufferAndEmpty) {
  // Looks like a plain header, but a stored buffer as large as the output is data.
  Bytes stored = {0x20, 0x00, 0x00, 0x00, 0x55, 0x66};
  Bytes out(stored.size());
  ASSERT_TRUE(Decode(stored, &out));
  EXPECT_EQ(out, stored);
  Bytes none;
  EXPECT_TRUE(CmpDecompress(nullptr, 0, nullptr, 0, nullptr, 0));
  EXPECT_TRUE(Decode(none, &none));
}

TEST(CmpDecompress, TableBitPatternOfThreeSymbols) {
  // n = 3 with lengths 1, 2, 2: the 16 bits of 3, item (1, 2), item (0, 1).
  TestStream s;
  PlainHeader(s);
  s.Bits("0000000000000011" "0000000011101" "0000011011");
  size_t tableEnd = s.BitCount();
  s.Bits(0, 16);  // no distances
  s.Bits(0, 4);
  s.Bits("1" "01" "00" "1" "00");  // symbols 0, 1, 2, 0, 2
  for (int i = 0; i < 60; ++i)
    s.Bits("1");
  Bytes want = {0, 1, 2, 0, 2};
  want.resize(65, 0);
  Bytes out(want.size());
  ASSERT_TRUE(Decode(s.Bytes(), &out));
  EXPECT_EQ(out, want);

  // The helper's table writer gives the same bits.
  TestStream t;
  PlainHeader(t);
  t.Table({1, 2, 2});
  EXPECT_EQ(t.BitString(), s.BitString().substr(0, tableEnd));
}

TEST(CmpDecompress, DistanceTableOfOneCodeCostsNoBits) {
  // Literal 'a' and length symbol 256 at one bit each; only distance code 0.
  Lengths lit(257, 0);
  lit['a'] = 1;
  lit[256] = 1;
  TestStream s;
  PlainHeader(s);
  s.Table(lit);
  s.Bits("0000000000000001" "1001");
  s.Bits(0, 4);
  s.Bits("1");  // 'a', then matches of 3 at distance 1
  for (int i = 0; i < 40; ++i)
    s.Bits("0");
  Bytes out(121);
  ASSERT_TRUE(Decode(s.Bytes(), &out));
  EXPECT_EQ(out, Bytes(121, 'a'));
}

TEST(CmpDecompress, LongestMatchRepeatsLastByte) {
  // Code 28 and code 27 with extra bits 31 both give 258.
  for (int viaCode27 = 0; viaCode27 < 2; ++viaCode27) {
    TestStream s;
    PlainHeader(s);
    s.Table(kLit);
    s.Table(kDist);
    s.Bits(0, 4);
    s.Sym(kLit, 'z');
    if (viaCode27) {
      s.Sym(kLit, 256 + 27);
      s.Bits(31, 5);
      s.Sym(kDist, 0);
    } else {
      Match(s, 255, 0);
    }
    Bytes out(259);
    ASSERT_TRUE(Decode(s.Bytes(), &out)) << viaCode27;
    EXPECT_EQ(out, Bytes(259, 'z'));
  }
}

TEST(CmpDecompress, ZeroBitSymbolsAndBlocks) {
  // First block: 4,096 symbols of a table with n = 66 and no lengths (all 'A');
  // the last block announces 65,536 symbols, of which 10 fill the output.
  TestStream s;
  PlainHeader(s);
  s.Table(Flat(66, 0));
  s.Bits(0, 16);
  s.Bits(0, 4);
  s.Table(Flat(67, 0));
  s.Bits(0, 16);
  s.Bits(15, 4);
  Bytes out(4106);
  ASSERT_TRUE(Decode(s.Bytes(), &out));
  Bytes want(4096, 'A');
  want.resize(4106, 'B');
  EXPECT_EQ(out, want);
}

TEST(CmpDecompress, OverlappingCopyAndLiteralsAcrossWords) {
  TestStream s;
  PlainHeader(s);
  s.Table(kLit);
  s.Table(kDist);
  s.Bits(0, 4);
  for (char c : std::string("abc"))
    s.Sym(kLit, (uint8_t)c);
  Match(s, 7, 2);      // 10 bytes from 3 back: abcabcabca
  Match(s, 20, 12);    // 23 bytes from 13 back
  std::string text = "abcabcabcabca";
  for (int i = 0; i < 23; ++i)
    text += text[text.size() - 13];
  Bytes want(text.begin(), text.end());
  Finish(s, &want, 1);
  Bytes out(want.size());
  ASSERT_TRUE(Decode(s.Bytes(), &out));
  EXPECT_EQ(out, want);
}

TEST(CmpDecompress, DeltaExpectedPosition) {
  Bytes old = RandomBytes(1000, 3);
  auto slice = [&](size_t p, size_t n) { return Bytes(old.begin() + p, old.begin() + p + n); };
  auto cat = [](Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; };
  {
    // A near copy at 100 ends at 106; one literal stands for old byte 106, so
    // offset 0 then copies from 107.
    TestStream s;
    DeltaHeader(s);
    DeltaMatch(s, 0, 100);
    s.Sym(kLitDelta, 'x');
    DeltaMatch(s, 0, 0);
    Bytes want = cat(cat(slice(100, 6), {'x'}), slice(107, 6));
    Finish(s, &want, 1, kLitDelta);
    Bytes out(want.size());
    ASSERT_TRUE(Decode(s.Bytes(), &out, old));
    EXPECT_EQ(out, want);
  }
  struct { int64_t first; size_t then; } cases[] = {
    {300, 6},        // far: E only grows by the length
    {261, 267},      // near (B + 256): E moves to the end of the copy
    {262, 6},
  };
  for (auto& c : cases) {
    TestStream s;
    DeltaHeader(s);
    DeltaMatch(s, 0, c.first);
    DeltaMatch(s, 0, 0);
    Bytes want = cat(slice((size_t)c.first, 6), slice(c.then, 6));
    Finish(s, &want, 1, kLitDelta);
    Bytes out(want.size());
    ASSERT_TRUE(Decode(s.Bytes(), &out, old)) << c.first;
    EXPECT_EQ(out, want) << c.first;
  }
  {
    // A window match inside a delta stream also advances E.
    TestStream s;
    DeltaHeader(s);
    s.Sym(kLitDelta, 'q');
    Match(s, 0, 0, kLitDelta);
    DeltaMatch(s, 0, 0);
    Bytes want = cat(Bytes(4, 'q'), slice(4, 6));
    Finish(s, &want, 1, kLitDelta);
    Bytes out(want.size());
    ASSERT_TRUE(Decode(s.Bytes(), &out, old));
    EXPECT_EQ(out, want);
  }
}

TEST(CmpDecompress, CorruptStreamsFail) {
  Bytes old = RandomBytes(100, 4);
  struct Case {
    const char* name;
    size_t outBytes;  // larger than the stream, as for every real stream
    std::function<void(TestStream&)> build;
    bool delta = false;
  };
  auto plainBlock = [](TestStream& s) {
    PlainHeader(s);
    s.Table(kLit);
    s.Table(kDist);
    s.Bits(0, 4);
  };
  Case cases[] = {
    {"method 2", 300, [](TestStream& s) { s.Bits(2, 4); s.Bits(0, 60); }},
    {"method 15", 300, [](TestStream& s) { s.Bits(15, 4); s.Bits(0, 60); }},
    {"match before the first byte", 300, [&](TestStream& s) { plainBlock(s); Match(s, 0, 0); }},
    {"distance not below the bytes produced", 300,
     [&](TestStream& s) { plainBlock(s); s.Sym(kLit, 1); Match(s, 0, 1); }},
    {"match past the end", 200,
     [&](TestStream& s) { plainBlock(s); s.Sym(kLit, 1); Match(s, 255, 0); }},
    {"distance code 30", 300, [&](TestStream& s) {
       plainBlock(s); s.Sym(kLit, 1); s.Sym(kLit, 256); s.Sym(kDist, 30); s.Bits(0, 14); }},
    {"distance code 31", 300, [&](TestStream& s) {
       plainBlock(s); s.Sym(kLit, 1); s.Sym(kLit, 256); s.Sym(kDist, 31); s.Bits(0, 14); }},
    {"over-full table", 300, [](TestStream& s) {
       PlainHeader(s); s.Table({1, 1, 1}); s.Bits(0, 16); s.Bits(0, 4); s.Bits(0, 8); }},
    {"run past symbol 0", 300, [](TestStream& s) {
       PlainHeader(s); s.Bits(3, 16); s.Item(7, 1); s.Bits(0, 40); }},
    {"literal/length count above the plain alphabet", 300, [](TestStream& s) {
       PlainHeader(s); s.Table(Flat(LITLEN_PLAIN + 1, 0)); s.Bits(0, 16); s.Bits(0, 4); }},
    {"symbol count far above the alphabet", 8000, [](TestStream& s) {
       PlainHeader(s); s.Table(Flat(65535, 0)); s.Bits(0, 16); s.Bits(0, 4); }},
    {"distance count above the alphabet", 300, [](TestStream& s) {
       PlainHeader(s); s.Table(kLit); s.Table(Flat(33, 0)); s.Bits(0, 4); s.Bits(0, 40); }},
    {"pattern that is no code", 300, [&](TestStream& s) { plainBlock(s); s.Bits(0, 9); }},
    {"literal/length table without symbols", 300, [](TestStream& s) {
       PlainHeader(s); s.Bits(0, 16); s.Bits(0, 16); s.Bits(0, 4); s.Bits(~0u, 32); }},
    {"delta offset before the old source", 300,
     [](TestStream& s) { DeltaHeader(s); DeltaMatch(s, 0, -2); }, true},
    {"delta offset at the largest magnitude", 300, [](TestStream& s) {
       DeltaHeader(s); s.Sym(kLitDelta, 1); DeltaMatch(s, 0, 0x7FFFFFFF); }, true},
    {"delta offset past the old source", 300,
     [](TestStream& s) { DeltaHeader(s); DeltaMatch(s, 0, 95); }, true},
    {"delta count above the alphabet", 300, [](TestStream& s) {
       s.Bits(1, 4); s.Bits(2, 4); s.Bits(5, 4);
       s.Table(kLitDelta); s.Table(kDist); s.Table(Flat(DIST_DELTA + 1, 7)); s.Bits(0, 4); s.Bits(0, 40); },
     true},
  };
  for (Case& c : cases) {
    TestStream s;
    c.build(s);
    Bytes stream = s.Bytes();
    Bytes out(c.outBytes);
    ASSERT_LT(stream.size(), out.size()) << c.name;
    LogCapture log;
    EXPECT_FALSE(Decode(stream, &out, c.delta ? old : Bytes())) << c.name;
    std::vector<std::pair<int, std::wstring>> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].first, 2);
    EXPECT_EQ(lines[0].second, L"CmpDecompress(): corrupt data");
  }
}

TEST(CmpDecompress, StreamEndingEarlyFails) {
  // Symbols 7 and 255 of one bit each form a complete code, so the zero bits
  // after the end would decode as 0xFF bytes: running out must fail instead.
  Lengths lit(256, 0);
  lit[7] = 1;
  lit[255] = 1;
  TestStream s;
  PlainHeader(s);
  s.Table(lit);
  s.Bits(0, 16);
  s.Bits(0, 4);
  for (int i = 0; i < 400; ++i)
    s.Sym(lit, 7);
  Bytes stream = s.Bytes();
  Bytes out(400);
  ASSERT_TRUE(Decode(stream, &out));
  EXPECT_EQ(out, Bytes(400, 7));
  // The zero padding of the last word is still stream; one bit more is not.
  size_t padding = stream.size() * 8 - s.BitCount();
  Bytes padded(400 + padding);
  EXPECT_TRUE(Decode(stream, &padded));
  for (size_t n : {401 + padding, 1000 + padding, size_t(70000)}) {
    Bytes more(n);
    EXPECT_FALSE(Decode(stream, &more)) << n;
  }
  // Trailing bytes that are not a whole word are not read.
  Bytes cut(stream.begin(), stream.end() - 4);
  cut.insert(cut.end(), {0xFF, 0xFF, 0xFF});
  EXPECT_FALSE(Decode(cut, &out));
}

TEST(CmpDecompress, SizesFromDiskAreBounded) {
  // The output lies behind the data, so that even the sizes below that no
  // allocation can have do not reach back over the data, wherever the heap
  // puts the block.
  Bytes block(24, 1);
  uint8_t* data = block.data();
  uint8_t* out = block.data() + 16;
  // More stored bytes than the output holds.
  LogCapture log;
  EXPECT_FALSE(CmpDecompress(out, 8, data, 16, nullptr, 0));
  EXPECT_EQ(log.Take().size(), 1u);
  // An output size no allocation can have.
  EXPECT_FALSE(CmpDecompress(out, 0x80000000u, data, 16, nullptr, 0));
  EXPECT_FALSE(CmpDecompress(out, 0xFFFFFFFFu, data, 16, nullptr, 0));
}

TEST(CmpDecompressDeathTest, CallerMistakes) {
  Bytes buf(64);
  EXPECT_EXIT(CmpDecompress(buf.data(), 32, buf.data() + 16, 8, nullptr, 0), testing::ExitedWithCode(1),
              "overlaps compressed");
  EXPECT_EXIT(CmpDecompress(buf.data(), 8, buf.data() + 16, 4, buf.data() + 4, 8), testing::ExitedWithCode(1),
              "overlaps old source");
  EXPECT_EXIT(CmpDecompress(buf.data(), 8, buf.data() + 16, 4, nullptr, 8), testing::ExitedWithCode(1),
              "oldSourceData \\|\\| !oldSourceBytes");
}
