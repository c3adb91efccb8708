// Input-method tables, paging, data blocks and the text store's ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/ime.h"
#include "base/rtl/mem.h"

namespace {

#include "base/os/testdata/imeblocks_expected.inc"

// Checks the input-method helpers against literal expectations: language and key tables,
// candidate-list parsing and paging, composition editing, the text store's range handling, and the
// binary blocks built from them. The helpers ahead of the tests build a wide candidate list in
// memory, turn a returned block into a vector while freeing it, and read text back out of the two
// state structs. Candidate tests run parse, then query, then free on one ImeCandidates.
// Composition and store tests keep one struct through a series of calls, so later expectations
// depend on the text and selection that earlier calls left behind.
std::u16string U(const char16_t* s) { return s; }

// A wide CANDIDATELIST with the given strings.
std::vector<uint8_t> List(const std::vector<std::u16string>& strings, uint32_t selection, uint32_t pageStart,
                          uint32_t pageSize) {
  // The 24-byte header and one offset word per string are reserved up front, zero-filled. The word
  // at 4 is never written and stays 0. An empty list is therefore exactly 24 bytes long.
  std::vector<uint8_t> b(24 + 4 * strings.size());
  // Captures the vector by reference and indexes it afresh on each call, so it still writes to the
  // right place after push_back has moved the storage.
  auto put = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put(8, (uint32_t)strings.size());
  put(12, selection);
  put(16, pageStart);
  put(20, pageSize);
  for (size_t i = 0; i < strings.size(); ++i) {
    // The offset is the buffer's current size, so it must be taken before the string's characters
    // are appended. With three strings the first offset is 24 + 12 = 36.
    put(24 + 4 * i, (uint32_t)b.size());
    for (char16_t c : strings[i]) {
      b.push_back((uint8_t)c);
      b.push_back((uint8_t)(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
  }
  // The total size goes in last because it is known only once the strings have been appended.
  put(0, (uint32_t)b.size());
  return b;
}

// Takes ownership of the block: the bytes are copied out and the block is freed here, so the
// caller must not use it again. The size comes from the caller, and the block must hold at least
// that many bytes.
std::vector<uint8_t> Bytes(void* block, size_t size) {
  std::vector<uint8_t> v(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
  FREE(block);
  return v;
}

// The array length is deduced from the reference parameter, so the embedded zero bytes of a binary
// block are kept rather than ending the data.
template <size_t N>
std::vector<uint8_t> Expected(const unsigned char (&a)[N]) {
  return std::vector<uint8_t>(a, a + N);
}

TEST(ImeTables, LanguagesIndicatorsAndKnownInputMethods) {
  // The low word of the value decides the language: 0xE0080404 and 0x0804 are both recognised,
  // with or without high bits.
  EXPECT_EQ(IME_LANG_CHT, ImeLanguageOf(0xE0080404));
  EXPECT_EQ(IME_LANG_CHS, ImeLanguageOf(0x0804));
  EXPECT_EQ(IME_LANG_NONE, ImeLanguageOf(0x0C04));  // Hong Kong: another sub-language
  EXPECT_EQ(IME_LANG_JPN, ImeLanguageOf(0xE0010411));
  EXPECT_EQ(IME_LANG_KOR, ImeLanguageOf(0x0412));
  EXPECT_EQ(IME_LANG_NONE, ImeLanguageOf(0x0409));

  // Traditional Chinese looks the indicator up from the layout handle, whereas the Simplified
  // Chinese rows pass handle 0 and vary the last argument. Japanese yields 0 even with both
  // supplied.
  EXPECT_EQ(6u, ImeIndicator(IME_LANG_CHT, 0xE0060404, 0));
  EXPECT_EQ(10u, ImeIndicator(IME_LANG_CHT, 0xE01F0404, 0));
  EXPECT_EQ(11u, ImeIndicator(IME_LANG_CHT, 0xE0200404, 0));
  EXPECT_EQ(0u, ImeIndicator(IME_LANG_CHT, 0xE00A0404, 0));
  EXPECT_EQ(5u, ImeIndicator(IME_LANG_CHS, 0, 5));
  EXPECT_EQ(6u, ImeIndicator(IME_LANG_CHS, 0, 14));
  EXPECT_EQ(4u, ImeIndicator(IME_LANG_CHS, 0, 16));
  EXPECT_EQ(7u, ImeIndicator(IME_LANG_CHS, 0, 33));
  EXPECT_EQ(8u, ImeIndicator(IME_LANG_CHS, 0, 34));
  EXPECT_EQ(0u, ImeIndicator(IME_LANG_CHS, 0, 32));
  EXPECT_EQ(0u, ImeIndicator(IME_LANG_JPN, 0xE0010411, 3));

  // A recognised name replaces the passed device number, while 3 and the unmatched "win" come back
  // unchanged. The results 16 and 34 are indexes that the Simplified Chinese indicator rows above
  // turn into 4 and 8.
  EXPECT_EQ(16u, ImeIndexFromFileName("WINABC.IME", 8));
  EXPECT_EQ(16u, ImeIndexFromFileName("winabX.ime", 8));  // five letters only
  EXPECT_EQ(34u, ImeIndexFromFileName("Unispim5.ime", 6));
  EXPECT_EQ(3u, ImeIndexFromFileName("winabc.ime", 3));   // device numbers up to 5 stay
  EXPECT_EQ(7u, ImeIndexFromFileName("win", 7));
  EXPECT_TRUE(ImeIsPrivateReadingFile("mstcipha.ime"));
  EXPECT_FALSE(ImeIsPrivateReadingFile("MSTCIPHA.IMEX"));
  EXPECT_TRUE(ImeKnownVersion(0x0404, 5, 1));
  EXPECT_FALSE(ImeKnownVersion(0x0404, 4, 1));
  EXPECT_TRUE(ImeKnownVersion(0x0804, 5, 3));
  EXPECT_FALSE(ImeKnownVersion(0x0411, 6, 0));
  EXPECT_TRUE(ImeConsumesPrivate(0x04020404, 2));
  EXPECT_FALSE(ImeConsumesPrivate(0x04020404, 16));
  EXPECT_TRUE(ImeConsumesPrivate(0x06000404, 28));
  EXPECT_TRUE(ImeReadingHorizontal(0xE00E0804, 0x05030804));
  EXPECT_TRUE(ImeReadingHorizontal(0xE0080404, 0));
  EXPECT_FALSE(ImeReadingHorizontal(0xE0080404, 0x05010404));
  EXPECT_TRUE(ImeMappingHorizontal(0x123, 5, 0));
  // The next two rows differ only in the last argument: for 0x24 with 5, a 0 gives false and a 2
  // gives true.
  EXPECT_FALSE(ImeMappingHorizontal(0x24, 5, 0));
  EXPECT_TRUE(ImeMappingHorizontal(0x24, 5, 2));
  EXPECT_FALSE(ImeMappingHorizontal(0x22, 6, 0));
}

// Modifiers must match exactly: Shift+F7 is swallowed, but adding Ctrl lets the key through.
// Likewise the Apps key is swallowed alone and not with Ctrl.
TEST(ImeTables, SwallowedKeys) {
  struct {
    bool ctrl, shift;
    uint32_t vKey;
    bool swallowed;
  } cases[] = {
      {true, false, 0x20, true},   // Ctrl+Space
      {false, true, 0x76, true},   // Shift+F7
      {false, false, 0x76, false}, // F7
      {true, true, 0x76, false},   // Ctrl+Shift+F7
      {true, true, 0x79, true},    // Ctrl+Shift+F10
      {false, false, 0x5D, true},  // Apps
      {true, false, 0x5D, false},
      {false, false, 0x71, true},  // F2
      {false, false, 0x75, false}, // F6
      {true, false, 0x38, true},   // Ctrl+8
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.swallowed, ImeSwallowKey(c.ctrl, c.shift, c.vKey)) << c.ctrl << c.shift << " " << c.vKey;
}

// The first five fields are inputs and the last two the expected page. The order differs from
// List, which takes selection, page start and then page size.
struct PageCase {
  uint32_t lang, count, pageSize, selection, reportedStart, start, size;
};

// In the first row the selection 13 is off the reported page 0 to 8, so the start becomes 13 / 9 *
// 9 = 9. In the second row the reported start 13 is kept although it is no multiple of nine. A
// Korean start of 40 in a list of 25 is pulled back to the last index, 24.
TEST(ImeCandidates, ReportedPagesAreBoundedAndRealignedForJapanese) {
  const PageCase cases[] = {
      {IME_LANG_JPN, 25, 9, 13, 0, 9, 9},
      {IME_LANG_JPN, 25, 9, 13, 13, 13, 9},
      {IME_LANG_JPN, 25, 0, 13, 4, 4, 10},   // no page size: the reported start stays
      {IME_LANG_KOR, 25, 14, 3, 0, 0, 10},   // at most 10
      {IME_LANG_KOR, 25, 5, 3, 40, 24, 5},   // start past the list
      {IME_LANG_JPN, 25, 9, 90, 9, 9, 9},    // selection past the list
      {IME_LANG_CHT, 0, 9, 0, 0, 0, 9},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> strings(c.count, U(u"\u5b57"));
    auto bytes = List(strings, c.selection, c.reportedStart, c.pageSize);
    ImeCandidates list;
    ASSERT_TRUE(ImeParseCandidates(bytes.data(), bytes.size(), &list));
    // No row expects 99, so an output left unwritten shows up as a failure.
    uint32_t start = 99, size = 99;
    ImeCandidatePage(&list, c.lang, false, &start, &size);
    EXPECT_EQ(c.start, start) << c.count << " " << c.pageSize << " " << c.selection << " " << c.reportedStart;
    EXPECT_EQ(c.size, size) << c.count << " " << c.pageSize << " " << c.selection;
    ImeFreeCandidates(&list);
  }
}

// Pages are filled by character count: three strings of 3 make exactly 9, the string of 12 exceeds
// the limit but still gets a page to itself, and the last two share one with 4 characters.
// Selection 5 therefore reports start 4 and size 2. Selection 77 lies past the list and falls back
// to the first page.
TEST(ImeCandidates, SimplifiedChinesePagesHoldNineCharactersAndAtLeastOneCandidate) {
  // 3+3+3 | 12 | 2+2
  std::vector<std::u16string> strings = {u"aaa", u"bbb", u"ccc", u"dddddddddddd", u"ee", u"ff"};
  struct {
    uint32_t selection, start, size;
  } cases[] = {{0, 0, 3}, {2, 0, 3}, {3, 3, 1}, {4, 4, 2}, {5, 4, 2}, {77, 0, 3}};
  for (const auto& c : cases) {
    auto bytes = List(strings, c.selection, 0, 9);
    ImeCandidates list;
    ASSERT_TRUE(ImeParseCandidates(bytes.data(), bytes.size(), &list));
    uint32_t start, size;
    ImeCandidatePage(&list, IME_LANG_CHS, true, &start, &size);
    EXPECT_EQ(c.start, start) << c.selection;
    EXPECT_EQ(c.size, size) << c.selection;
    ImeFreeCandidates(&list);
  }
}

TEST(ImeCandidates, ListsBeyondTheirBytesAreBounded) {
  auto bytes = List({u"one", u"two", u"three"}, 0, 0, 9);
  uint32_t v = 1000;  // count past the offset words
  std::memcpy(&bytes[8], &v, 4);
  v = 0x7FFFFFF0;  // second string's offset past the list
  std::memcpy(&bytes[28], &v, 4);
  ImeCandidates list;
  ASSERT_TRUE(ImeParseCandidates(bytes.data(), bytes.size(), &list));
  // The list is 24 + 12 + 28 = 64 bytes, so at most (64 - 24) / 4 = 10 offset words fit and the
  // claimed 1000 is cut to 10.
  EXPECT_EQ((bytes.size() - 24) / 4, list.count);
  EXPECT_EQ(3u, ImeCandidateLength(&list, 0));
  EXPECT_EQ(0u, ImeCandidateLength(&list, 1));
  ImeFreeCandidates(&list);
  // The last string without its terminator ends at the list's end.
  auto cut = List({u"abcdef"}, 0, 0, 9);
  // Four bytes remove both the terminator and the final 'f', leaving five characters. The size
  // word inside the list still states the old length, so the length passed to the parser has to be
  // the bound.
  cut.resize(cut.size() - 4);
  ASSERT_TRUE(ImeParseCandidates(cut.data(), cut.size(), &list));
  EXPECT_EQ(1u, list.count);
  EXPECT_EQ(5u, ImeCandidateLength(&list, 0));
  ImeFreeCandidates(&list);
  // 23 bytes is one short of the header, so parsing fails. ImeFreeCandidates is still called on
  // the struct after that failure.
  EXPECT_FALSE(ImeParseCandidates(cut.data(), 23, &list));
  ImeFreeCandidates(&list);
}

TEST(ImeBlocks, BytesFollowTheLayouts) {
  ImeComposition c;
  ImeCompInit(&c);
  const uint16_t ab[] = {'a', 'b'};
  ImeCompSetText(&c, ab, 2);
  // The selection is collapsed at the end of "ab", so the update that follows adds the three
  // characters after it.
  ImeCompSetSelection(&c, 2, 2, 2);
  const uint16_t kanji[] = {0x304B, 0x3093, 0x3058};
  // Clauses are boundaries, not lengths: 0, 2, 3 describes the two clauses [0, 2) and [2, 3).
  const uint32_t clauses[] = {0, 2, 3};
  const uint8_t attrs[] = {1, 1, 9};
  ImeCompUpdate(&c, kanji, 3, 2, false, clauses, 3, attrs, 3);
  EXPECT_EQ(Expected(kComposition), Bytes(ImeCompBlock(&c), sizeof(kComposition)));
  ImeCompFree(&c);

  std::vector<std::u16string> strings = {u"\u5927 \u962a", u"\t\u5927\u962a\u5e9c", std::u16string(300, u'x')};
  ImeCandidateHeader header = {1, 25, 1, 13, 9, 9};
  // The callback receives indexes in the whole list, and the block starts at candidate 9, hence
  // the subtraction. The lambda captures nothing and reaches the strings through the data pointer;
  // the characters it hands out stay owned by that vector.
  auto proc = [](void* data, uint32_t index, const uint16_t** chars) -> uint32_t {
    auto& s = (*static_cast<std::vector<std::u16string>*>(data))[index - 9];
    *chars = reinterpret_cast<const uint16_t*>(s.data());
    return (uint32_t)s.size();
  };
  EXPECT_EQ(Expected(kCandidates), Bytes(ImeCandidateBlock(header, 9, 3, proc, &strings), IME_CANDIDATE_BLOCK));

  const uint16_t bopo[] = {0x3105, 0x3106, 0x3107};
  EXPECT_EQ(Expected(kReading), Bytes(ImeReadingBlock(1, bopo, 3, 1), sizeof(kReading)));
  EXPECT_EQ(Expected(kReadingNoError), Bytes(ImeReadingBlock(0, bopo, 1, -1), sizeof(kReadingNoError)));
  // An error index past the string reads as none.
  EXPECT_EQ(Expected(kReadingNoError), Bytes(ImeReadingBlock(0, bopo, 1, 5), sizeof(kReadingNoError)));
}

std::u16string Text(const ImeComposition& c) { return std::u16string((const char16_t*)c.text, c.length); }

// One composition is carried through the whole test, so the order of calls matters. The result is
// inserted at 2 and moves the insertion point to 3, where the composition then occupies [3, 4) and
// the "!" is pushed behind it.
TEST(ImeComposition, ResultThenCompositionAndUntrustedSelections) {
  ImeComposition c;
  ImeCompInit(&c);
  const uint16_t hello[] = {'h', 'i', '!'};
  ImeCompSetText(&c, hello, 3);
  ImeCompSetSelection(&c, 2, 2, 2);
  const uint16_t result[] = {0xD55C};
  const uint16_t comp[] = {0xAE00};
  ImeCompResult(&c, result, 1);
  ImeCompUpdate(&c, comp, 1, 1, true, nullptr, 0, nullptr, 0);
  EXPECT_EQ(U(u"hi\uD55C\uAE00!"), Text(c));
  EXPECT_EQ(3u, c.start);
  EXPECT_EQ(4u, c.end);
  EXPECT_EQ(4u, c.caret);
  EXPECT_EQ(1u, c.korean);
  EXPECT_EQ(1u, c.composing);
  ImeCompEnd(&c);
  // Ending the composition keeps its text and moves the start up to its end, so later input would
  // follow it.
  EXPECT_EQ(4u, c.start);
  EXPECT_EQ(0u, c.composing);

  // Reversed and out-of-range selections are ordered and clamped before a
  // replacement writes.
  ImeCompSetSelection(&c, -5, 900, 1);
  EXPECT_EQ(1u, c.start);
  EXPECT_EQ(5u, c.end);
  EXPECT_EQ(0u, c.caret);
  ImeCompResult(&c, result, 1);
  EXPECT_EQ(U(u"h\uD55C"), Text(c));
  // A shorter text pulls the selection in.
  ImeCompSetSelection(&c, 2, 2, 2);
  ImeCompSetText(&c, hello, 1);
  EXPECT_EQ(1u, c.start);
  EXPECT_EQ(1u, c.end);

  // Long strings are cut at 255; the cursor stays within the composition;
  // clauses going backwards or past the string end the runs.
  std::vector<uint16_t> longText(400, 'x');
  std::vector<uint8_t> attrs(400, 3);
  const uint32_t clauses[] = {0, 100, 50, 255};
  // The composition starts at 1, after the remaining "h", so a cut to 255 characters ends at 256
  // and the cursor of 1000 lands there too. Ten attribute bytes suffice for the first clause, [0,
  // 100), because its start is covered.
  ImeCompUpdate(&c, longText.data(), 400, 1000, false, clauses, 4, attrs.data(), 10);
  EXPECT_EQ(1u + 255, c.end);
  EXPECT_EQ(c.end, c.caret);
  EXPECT_EQ(1u, c.runCount);  // the clause going backwards ends the list
  ImeCompFree(&c);
}

TEST(ImeComposition, ClausesBuildRunsWithinTheAttributes) {
  ImeComposition c;
  ImeCompInit(&c);
  std::vector<uint16_t> text(300, 'k');
  std::vector<uint32_t> clauses;
  // 256 boundaries, 0 through 255, delimit 255 clauses.
  for (uint32_t i = 0; i <= 255; ++i)
    clauses.push_back(i);
  std::vector<uint8_t> attrs(200, 2);
  // An out-of-range attribute is reduced to 6 in the resulting run, as the check on runs[0] shows.
  attrs[0] = 77;
  ImeCompUpdate(&c, text.data(), 300, 0, false, clauses.data(), (uint32_t)clauses.size(), attrs.data(), 200);
  // 255 clauses of one character; those past the 200 attribute bytes are left out.
  ASSERT_EQ(200u, c.runCount);
  EXPECT_EQ(6u, c.runs[0].attribute);
  EXPECT_EQ(2u, c.runs[199].attribute);
  EXPECT_EQ(199u, c.runs[199].start);
  // More than 256 clauses: at most 256 runs.
  std::vector<uint32_t> many(1000);
  // Each value from 0 to 249 appears four times, so just 249 neighbouring pairs differ. The limit
  // applies to runs rather than boundaries: stopping after 256 boundaries would have given 63.
  for (uint32_t i = 0; i < 1000; ++i)
    many[i] = i / 4;
  std::vector<uint8_t> all(300, 1);
  ImeCompUpdate(&c, text.data(), 255, 0, false, many.data(), 1000, all.data(), 300);
  EXPECT_EQ(249u, c.runCount);  // empty clauses give no run
  ImeCompFree(&c);
}

// Re-cutting uses pages of nine unless an existing page is longer than that, in which case it uses
// tens. The pages {0, 12} over 23 entries are 12 and 11 long, giving starts 0, 10 and 20.
// ImePageOf keeps a usable page array, as with {0, 20}, where it merely caps the size at 10, and
// re-cuts an unusable one before picking the current page.
TEST(ImePages, RecutAndValidation) {
  const uint32_t fives[] = {0, 5, 10, 15, 20};
  uint32_t out[16];
  ASSERT_EQ(3u, ImeRecutPages(fives, 5, 23, out, 16));
  EXPECT_EQ(0u, out[0]);
  EXPECT_EQ(9u, out[1]);
  EXPECT_EQ(18u, out[2]);
  const uint32_t big[] = {0, 12};
  ASSERT_EQ(3u, ImeRecutPages(big, 2, 23, out, 16));
  EXPECT_EQ(10u, out[1]);
  EXPECT_EQ(20u, out[2]);

  struct {
    std::vector<uint32_t> pages;
    uint32_t count, current, start, size;
  } cases[] = {
      {{0, 5, 10, 15, 20}, 23, 2, 10, 5},
      {{0, 5, 10, 15, 20}, 23, 4, 20, 3},
      {{0, 5, 10, 15, 20}, 23, 9, 20, 3},   // current page past the array
      {{0, 20}, 23, 0, 0, 10},              // at most 10 entries
      {{0, 5, 3}, 12, 1, 9, 3},             // unsorted: re-cut into nines
      {{0, 5, 40}, 23, 2, 18, 5},           // start past the count
      {{3, 8}, 23, 0, 0, 10},               // not from 0; a page of 15: tens
      {{}, 23, 0, 0, 9},
      {{0}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t start, size;
    ImePageOf(c.pages.data(), (uint32_t)c.pages.size(), c.count, c.current, &start, &size);
    EXPECT_EQ(c.start, start) << c.count << " " << c.current;
    EXPECT_EQ(c.size, size) << c.count << " " << c.current;
  }
}

// The store's length counts one unit beyond the text, so it is subtracted here; the composition's
// length above has no such extra unit.
std::u16string Text(const ImeStore& s) { return std::u16string((const char16_t*)s.text, s.length - 1); }

TEST(ImeStore, RangesFromTheFrameworkAreBounded) {
  ImeStore s;
  ImeStoreInit(&s);
  const char16_t* abc = u"abc";
  ImeStoreSetText(&s, (const uint16_t*)abc, 3);
  uint16_t buf[8];
  uint32_t copied;
  int32_t next;
  // From length - 1: nothing, and that position is next.
  EXPECT_EQ(IME_STORE_OK, ImeStoreGetText(&s, 3, -1, buf, 8, &copied, &next));
  EXPECT_EQ(0u, copied);
  EXPECT_EQ(3, next);
  EXPECT_EQ(IME_STORE_INVALID_POS, ImeStoreGetText(&s, 4, -1, buf, 8, &copied, &next));
  EXPECT_EQ(IME_STORE_INVALID_POS, ImeStoreGetText(&s, -1, 2, buf, 8, &copied, &next));
  EXPECT_EQ(IME_STORE_OK, ImeStoreGetText(&s, 1, 99, buf, 8, &copied, &next));
  EXPECT_EQ(2u, copied);
  // The buffer's capacity limits the copy, and the returned next position of 2 tells the caller
  // where to resume.
  EXPECT_EQ(IME_STORE_OK, ImeStoreGetText(&s, 0, -1, buf, 2, &copied, &next));
  EXPECT_EQ(2u, copied);
  EXPECT_EQ(2, next);

  ImeStoreSetSelection(&s, 50, -7, true, false);
  EXPECT_EQ(0, s.selStart);
  EXPECT_EQ(3, s.selEnd);
  EXPECT_EQ(0, s.activeEnd);
  ImeStoreSetSelection(&s, 1, 2, true, true);
  EXPECT_EQ(2, s.activeEnd);  // interim: the end
  int32_t start, oldEnd, newEnd;
  // The insert replaces the selected "b". The old end is 1 + 1 = 2 and the new end 1 + 3 = 4,
  // describing the same change before and after.
  ImeStoreInsert(&s, (const uint16_t*)u"XYZ", 3, &start, &oldEnd, &newEnd);
  EXPECT_EQ(U(u"aXYZc"), Text(s));
  EXPECT_EQ(1, start);
  EXPECT_EQ(2, oldEnd);
  EXPECT_EQ(4, newEnd);
  // A selection left past a shortened text is clamped before the insert.
  s.selStart = 40;
  s.selEnd = 2;
  ImeStoreInsert(&s, (const uint16_t*)u"!", 1, &start, &oldEnd, &newEnd);
  EXPECT_EQ(U(u"aX!"), Text(s));

  // Composition extents outside the text.
  s.composing = true;
  ImeStoreUpdateComposition(&s, 0, 0, -4, 1000);
  EXPECT_EQ(3u, s.compLength);
  EXPECT_EQ(0, s.compStart);
  EXPECT_EQ(3, s.compEnd);
  ImeStoreSetAttribute(&s, 0, 2, 1);
  ImeStoreSetAttribute(&s, 2, 3, 9);
  ImeStoreSetAttribute(&s, 1, 40, 3);  // ends past the composition: ignored
  void* block = ImeStoreBlock(&s);
  uint32_t head[8];
  std::memcpy(head, block, sizeof(head));
  EXPECT_EQ(2u, head[5]);
  uint32_t runs[6];
  // Run data begins after the 32-byte head plus the offset in head[6], and head[5] holds the run
  // count. A run is three words: start, end and attribute. The attribute 9 is stored as 6.
  std::memcpy(runs, static_cast<uint8_t*>(block) + 32 + head[6], sizeof(runs));
  const uint32_t expected[6] = {0, 2, 1, 2, 3, 6};
  EXPECT_EQ(0, std::memcmp(expected, runs, sizeof(runs)));
  FREE(block);
  ImeStoreEndComposition(&s, 2, 1000);
  // The 1000 is bounded by the three-character text, which puts the composition start at its end.
  EXPECT_EQ(3, s.compStart);
  EXPECT_FALSE(s.composing);
  ImeStoreFree(&s);
}

// Run positions are relative to the text, not the composition. The composition covers 250 to 350,
// yet its run stops at 256, so six positions are described while compLength remains 100.
TEST(ImeStore, AttributesPastTheFirst256PositionsGetNoRun) {
  ImeStore s;
  ImeStoreInit(&s);
  std::vector<uint16_t> text(400, 'q');
  ImeStoreSetText(&s, text.data(), 400);
  s.composing = true;
  ImeStoreUpdateComposition(&s, 0, 0, 250, 100);
  EXPECT_EQ(100u, s.compLength);
  ImeStoreSetAttribute(&s, 250, 350, 1);
  void* block = ImeStoreBlock(&s);
  uint32_t head[8];
  std::memcpy(head, block, sizeof(head));
  ASSERT_EQ(1u, head[5]);
  uint32_t run[3];
  std::memcpy(run, static_cast<uint8_t*>(block) + 32 + head[6], sizeof(run));
  EXPECT_EQ(250u, run[0]);
  EXPECT_EQ(256u, run[1]);
  FREE(block);
  ImeStoreFree(&s);
}

}  // namespace
