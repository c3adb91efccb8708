// Encoder, validator and parser walks.
#include <cstring>

#include "engine/text/texttest.h"

#include "engine/text/testdata/text_vectors.inc"

namespace {

// Checks the coded text format from both sides: what the encoders build is compared word for word,
// then walked by the validator and the parser, and literal text is run through the fix-ups. A
// coded string is an id, an optional key and parameters, ended by 0; 1 closes a nested part, 2
// joins a coded piece and 3 opens a literal one. Ids, keys and numbers are digits in base 0x7F00,
// each offset by 0x100, with bit 0x8000 on all but the last. The captured log outlasts a call, so
// some tests clear it before looking.
class TextEncodeTest : public TextTest {};

// The vectors hold only the value's own words, so the terminator is added before comparing. For
// example 74565 is 2 * 0x7F00 + 0x2545 and is written 0x8102, 0x2645.
TEST_F(TextEncodeTest, ValuesTakeBase7F00Digits) {
  for (const auto& v : kValueVectors) {
    std::vector<uint16_t> expected(v.words, v.words + v.count);
    expected.push_back(TERM_FINAL);
    EXPECT_EQ(Words(TextEncode((uint32_t)v.value)), expected) << v.value;
  }
}

TEST_F(TextEncodeTest, ParametersAreWrittenByKind) {
  // After the id come pairs of parameter kind and value; the closing 0 ends the list, so 0 cannot
  // be a kind.
  const wchar_t* coded = TextEncodeF(100, 1, 5u, 7, L"a[b", 0);
  EXPECT_EQ(Words(coded), std::vector<uint16_t>(std::begin(kEncode100), std::end(kEncode100)));
  coded = TextEncodeF(7, 7, L"a]", 2, 74565u, 0);
  EXPECT_EQ(Words(coded), std::vector<uint16_t>(std::begin(kEncodeLiteral), std::end(kEncodeLiteral)));
  // A nested string loses its TERM_FINAL and ends in TERM_INTERMEDIATE.
  coded = TextEncodeF(1, 10, TextEncode(2), 13, 9u, 0);
  EXPECT_EQ(Words(coded), (std::vector<uint16_t>{0x101, 0x10A, 0x102, 1, 0x10D, 0x109, 0}));
  EXPECT_TRUE(TextValidateCoded(coded));
}

TEST_F(TextEncodeTest, JoinedPieces) {
  CArray<wchar_t> buffer;
  TextEncodeToF(&buffer, 5, 1, 1u, 0);
  TextAppendTo(&buffer, 6);
  TextAppendCodedTo(&buffer, TextEncode(7));
  EXPECT_EQ(Words(buffer.Ptr()), (std::vector<uint16_t>{0x105, 0x101, 0x101, 2, 0x106, 2, 0x107, 0}));
  EXPECT_EQ(Words(TextConcatCoded(TextEncode(1), TextEncode(2))), (std::vector<uint16_t>{0x101, 2, 0x102, 0}));
  // Joined to an empty string the result starts with CONCAT_CODED: well formed
  // but not display-ready.
  const wchar_t empty[] = {0};
  const wchar_t* joined = TextConcatF(empty, 3, 1, 2u, 0);
  EXPECT_EQ(Words(joined), (std::vector<uint16_t>{2, 0x103, 0x101, 0x102, 0}));
  EXPECT_EQ(CParser::Validate(joined, joined + 5, false), joined + 5);
  EXPECT_FALSE(TextValidateCoded(joined));
  // The first piece's id and key are kept, the parameters replaced.
  std::wstring keyed = FromWords({0x8101, 0x100, 0x8102, 0x2645, 0x101, 0x105, 0});
  // 0x8101, 0x100 is id 32512 and 0x8102, 0x2645 is key 74565. Only the pair of kind 1 and value 5
  // gives way to kind 2 and value 3.
  EXPECT_EQ(Words(TextEncodeFromCodedF(keyed.c_str(), 2, 3u, 0)),
            (std::vector<uint16_t>{0x8101, 0x100, 0x8102, 0x2645, 0x102, 0x103, 0}));
}

TEST_F(TextEncodeTest, SecuredIdsEncodeAsZero) {
  // One bit for each id, 32 to a word: bit 7 of word 0 marks id 7.
  static const uint32_t secured[4] = {1u << 7, 0, 0, 0};
  TextSetStringCount(100, secured);
  // Setting the same count again is allowed; StrictFaultsAreFatal shows that a different count is
  // fatal.
  TextSetStringCount(100, secured);
  // Drops the lines logged so far, so that the checks below see only what encoding writes.
  Logged();
  EXPECT_EQ(Words(TextEncode(7)), (std::vector<uint16_t>{0x100, 0}));
  EXPECT_TRUE(LoggedStartsWith("Text: Encoding encrypted string (7)."));
  EXPECT_EQ(Words(TextEncode(8)), (std::vector<uint16_t>{0x108, 0}));
  // Ids at or above the count are never secured.
  EXPECT_EQ(Words(TextEncode(100 + 7)), (std::vector<uint16_t>{0x100 + 107, 0}));
  EXPECT_TRUE(Logged().empty());
}

TEST_F(TextEncodeTest, ScratchPoolKeepsSixteen) {
  for (int i = 0; i < 20; ++i)
    TextEncode((uint32_t)i);
  TextFreeScratch();
  EXPECT_EQ(TextScratchFreeCount(), 16u);
  // This string takes its buffer from the sixteen kept ones, which leaves fifteen.
  const wchar_t* a = TextEncode(1);
  EXPECT_EQ(TextScratchFreeCount(), 15u);
  EXPECT_EQ(Words(a), (std::vector<uint16_t>{0x101, 0}));
}

// Strings the lenient walk refuses (null) and the ones it accepts.
TEST_F(TextEncodeTest, LenientValidation) {
  // Each turn wraps the string as the kind 10 parameter of text 1, so depth 1 gives 0x101, 0x10A,
  // 0x105, 1. The 0 is added as a character so that size() counts it and the end pointer below
  // lies past it.
  auto nested = [](int depth) {
    std::wstring s = L"\x105";
    for (int i = 0; i < depth; ++i)
      s = L"\x101\x10A" + s + L"\x1";
    return s + L'\0';
  };
  struct Case {
    const char*  name;
    std::wstring words;
    bool         valid;
  };
  // The largest id is 4 * 0x7F00 * 0x7F00 + 0x808 * 0x7F00 + 0x7FF = 4294967295; one more in the
  // last digit leaves 32 bits.
  const Case cases[] = {
      {"id", FromWords({0x105, 0}), true},
      {"literal piece", FromWords({0x105, 3, 'a', 10, 1, 0}), true},
      {"literal with tab", FromWords({0x105, 3, 'a', 9, 1, 0}), false},
      {"literal unclosed", FromWords({0x105, 3, 'a', 0}), false},
      {"segment of literals", FromWords({0x105, 0x10A, 3, 'a', 1, 3, 'b', 1, 1, 0}), true},
      {"final not last", FromWords({0x105, 0, 0x105, 0}), false},
      {"intermediate at top", FromWords({0x105, 1}), false},
      {"intermediate then final", FromWords({0x105, 1, 0}), false},
      {"unknown parameter", FromWords({0x105, 0x110, 0x101, 0}), false},
      {"bad value word", FromWords({0x8001, 0x105, 0}), false},
      {"unterminated value", FromWords({0x8105}), false},
      {"id of 32 bits", FromWords({0x8104, 0x8908, 0x08FF, 0}), true},
      {"id past 32 bits", FromWords({0x8104, 0x8908, 0x0900, 0}), false},
      {"number past 32 bits", FromWords({0x105, 0x101, 0x8104, 0x8908, 0x0900, 0}), false},
      {"key", FromWords({0x105, 0x8101, 0x8101, 0x0100, 0}), true},
      {"key past 64 bits",
       FromWords({0x105, 0x8200, 0x8200, 0x8200, 0x8200, 0x8200, 0x8200, 0x8200, 0x100, 0}), false},
      {"nested 32", nested(32), true},
      {"nested 33", nested(33), false},
      // Only where wchar_t is wider than a UTF-16 unit.
      {"word past 16 bits", FromWords({0x105, 3, sizeof(wchar_t) > 2 ? 0x10061u : 0x61u, 1, 0}),
       sizeof(wchar_t) == 2},
  };
  for (const Case& c : cases) {
    const wchar_t* start = c.words.c_str();
    const wchar_t* term = start + c.words.size();
    // A walk can also end short of term without returning null, so only equality with term counts
    // as valid.
    EXPECT_EQ(CParser::Validate(start, term, false) == term, c.valid) << c.name;
  }
  // A walk that ends at a TERM_INTERMEDIATE before term returns where it stopped.
  std::wstring early = FromWords({0x105, 1, 0x105, 0});
  // The walk stops behind the 1, at offset 2, and strict mode does not treat that as fatal. A
  // caller therefore has to compare the result with its own end.
  EXPECT_EQ(CParser::Validate(early.c_str(), early.c_str() + early.size(), false), early.c_str() + 2);
  EXPECT_EQ(CParser::Validate(early.c_str(), early.c_str() + early.size(), true), early.c_str() + 2);
  EXPECT_FALSE(TextValidateCoded(early.c_str()));
  EXPECT_FALSE(TextValidateCoded(FromWords({3, 'a', 1, 0}).c_str()));
  EXPECT_FALSE(TextValidateCoded(nullptr));
  // Ids beyond the count of text ids are refused once it is known.
  TextSetStringCount(50, nullptr);
  EXPECT_TRUE(TextValidateCoded(TextEncode(49)));
  EXPECT_FALSE(TextValidateCoded(TextEncode(50)));
}

using TextEncodeDeathTest = TextEncodeTest;

TEST_F(TextEncodeDeathTest, StrictFaultsAreFatal) {
  // Word 5 lies below 10, the lowest character a literal may hold. The lenient walk merely refuses
  // such a word, as the tab case above shows.
  std::wstring bad = FromWords({0x105, 3, 'a', 5, 1, 0});
  EXPECT_EXIT(CParser::Validate(bad.c_str(), bad.c_str() + bad.size(), true), testing::ExitedWithCode(1),
              "STRING_CHAR_FIRST");
  // Characters below 10 cannot be carried: untrusted text is cleaned first.
  EXPECT_EXIT(TextEncodeF(8, 7, L"a\tb", 0), testing::ExitedWithCode(1), "STRING_CHAR_FIRST");
  CArray<wchar_t> open;
  // A lone id with no 0 behind it: the append looks for the end of the string and reaches the end
  // of the buffer first.
  open.Add(L'\x105');
  EXPECT_EXIT(TextAppendTo(&open, 3), testing::ExitedWithCode(1), "data < term");
  TextSetStringCount(10, nullptr);
  EXPECT_EXIT(TextSetStringCount(11, nullptr), testing::ExitedWithCode(1), "strCount");
}

std::wstring FromArray(const uint16_t* words, size_t count) { return std::wstring(words, words + count); }

// A string from outside as deep as strings go passes the check; nesting it
// once more (as the chat line does) puts text 0 in its place with a log line,
// and one level less nests as it is.
TEST_F(TextEncodeTest, NestingPastTheCapIsRefusedWithALogLine) {
  std::wstring message = FromArray(kNestedMessage, std::size(kNestedMessage));
  struct Case {
    std::wstring inner, line;
    bool         refused;
  } cases[] = {
      {FromArray(kNestedDeepest, std::size(kNestedDeepest)),
       FromArray(kNestedDeepestLine, std::size(kNestedDeepestLine)), true},
      {FromArray(kNestedDeep, std::size(kNestedDeep)), FromArray(kNestedDeepLine, std::size(kNestedDeepLine)),
       false},
  };
  for (const Case& c : cases) {
    Logged();
    EXPECT_TRUE(TextValidateCoded(c.inner.c_str()));
    const wchar_t* line = TextEncodeF(1643, 10, c.inner.c_str(), 11, message.c_str(), 0);
    EXPECT_EQ(Words(line), Words(c.line.c_str())) << c.refused;
    EXPECT_TRUE(TextValidateCoded(line));
    // The comparison works both ways: the string one level less deep must not log this line.
    EXPECT_EQ(LoggedStartsWith("Text: A coded string nested 32 deep cannot be nested in text 1643"), c.refused);
  }
  // Wrapping again and again never fails.
  const wchar_t* s = TextEncode(5);
  // Forty wraps go past the cap of 32, so text 0 is put in on the way and the depth starts again
  // from there.
  for (int i = 0; i < 40; ++i) {
    s = TextEncodeF(1, 10, s, 0);
    ASSERT_TRUE(TextValidateCoded(s)) << i;
  }
}

// Untrusted text becomes a literal parameter only through the cleaning.
TEST_F(TextEncodeTest, CleanLiterals) {
  // A tab turns into a space and 1, 13 and 31 into '?', while the line feed, 0x7F and 0xFFFD stay
  // as they are.
  struct Case {
    std::wstring text, clean;
  } cases[] = {
      {L"plain [text]", L"plain [text]"},
      {L"a\tb", L"a b"},
      {L"line\r\nnext", L"line?\nnext"},
      {FromWords({'x', 1, 9, 31, 32, 0x7F, 0xFFFD}), FromWords({'x', '?', ' ', '?', ' ', 0x7F, 0xFFFD})},
      {L"", L""},
  };
  for (const Case& c : cases) {
    const wchar_t* clean = TextCleanLiteral(c.text.c_str());
    EXPECT_EQ(std::wstring(clean), c.clean);
    EXPECT_TRUE(TextValidateCoded(TextEncodeF(8, 7, clean, 8, clean, 0)));
  }
  EXPECT_EQ(std::wstring(TextCleanLiteral(nullptr)), L"");
  if (sizeof(wchar_t) > 2) {
    // Only where wchar_t is wider than a UTF-16 unit.
    std::wstring wide = FromWords({'a', 0x10061u, 'b'});
    // Cut to 16 bits, 0x10061 would pass for 'a'; it has to come out as '?' instead.
    EXPECT_EQ(std::wstring(TextCleanLiteral(wide.c_str())), L"a?b");
  }
}

TEST_F(TextEncodeTest, NumbersFormatWithMarkers) {
  for (const auto& v : kNumberVectors) {
    const wchar_t* coded = TextEncodeF(1, 1, v.value, 0);
    TextWords out;
    // Id 1 takes one word, so the parameters start at coded + 1. Format writes no terminator,
    // hence the 0 added after it.
    CParser::Format(L"%num1%", coded + 1, nullptr, &out);
    out.Add(0);
    std::wstring expected(v.text, v.text + strlen(v.text));
    EXPECT_EQ(std::wstring(out.Ptr()), expected);
  }
}

TEST_F(TextEncodeTest, Placeholders) {
  std::wstring seg = FromWords({3, 'a', 'b', 1, 3, 'c', 'd', 1, 0});
  struct Case {
    const wchar_t* text;
    const wchar_t* coded;
    const wchar_t* expected;
  };
  const wchar_t* withLiteral = TextEncodeF(1, 7, L"x\\y", 2, 42u, 0);
  const wchar_t* withSegment = TextEncodeF(1, 11, seg.c_str(), 0);
  // A parameter that is absent and a name that is unknown both give nothing, and a percent sign
  // without a partner drops the rest, so "50% off" gives "50". The backslash comes out doubled
  // because the fix-ups read one as an escape, and the number brings the "[plur]" marker that they
  // look for.
  const Case cases[] = {
      {L"%str2%", withLiteral, L""},
      {L"<%str1%>", withLiteral, L"<x\\\\y>"},
      {L"%NUM2% %num1%", withLiteral, L"42[plur] "},
      {L"%str2%", withSegment, L"abcd"},
      {L"%num12%", withLiteral, L""},
      {L"a%bad%b", withLiteral, L"ab"},
      {L"100%% done", withLiteral, L"100% done"},
      {L"50% off", withLiteral, L"50"},
  };
  for (const Case& c : cases) {
    TextWords out;
    CParser::Format(c.text, c.coded + 1, nullptr, &out);
    out.Add(0);
    EXPECT_EQ(std::wstring(out.Ptr()), std::wstring(c.expected)) << c.text;
  }
}

TEST_F(TextEncodeTest, CollectAndSubstitute) {
  // The same id twice at top level is listed twice.
  const wchar_t* twice = TextConcat(TextEncode(4), 4);
  CArray<uint32_t> ids;
  CParser::Collect(twice, twice + TextCodedLength(twice), &ids);
  ASSERT_EQ(ids.Count(), 2u);
  EXPECT_EQ(ids[0], 4u);
  // Both become literal pieces on one arrival.
  TextWords out;
  ids.SetCount(0);
  // The joining 2 disappears with the coded pieces, since each literal piece opens with its own 3.
  // The count of the output includes the final 0.
  CParser::Substitute(twice, twice + TextCodedLength(twice), 4, L"x", &out, &ids);
  EXPECT_EQ(std::wstring(out.Ptr(), out.Count()), FromWords({3, 'x', 1, 3, 'x', 1, 0}));
  EXPECT_EQ(ids.Count(), 0u);
  // An outer piece waits for its nested one, and is listed once that is replaced.
  const wchar_t* outer = TextEncodeF(8, 10, TextEncode(9), 0);
  CParser::Collect(outer, outer + TextCodedLength(outer), &ids);
  ASSERT_EQ(ids.Count(), 1u);
  EXPECT_EQ(ids[0], 9u);
  ids.SetCount(0);
  out.SetCount(0);
  // With 9 replaced nothing inside text 8 is waiting any more, so 8 is reported as the next id to
  // fetch.
  CParser::Substitute(outer, outer + TextCodedLength(outer), 9, L"in", &out, &ids);
  ASSERT_EQ(ids.Count(), 1u);
  EXPECT_EQ(ids[0], 8u);
  EXPECT_EQ(std::wstring(out.Ptr(), out.Count()), FromWords({0x108, 0x10A, 3, 'i', 'n', 1, 1, 0}));
  // The last piece with an id gives the key.
  std::wstring keyed = FromWords({0x105, 0x8101, 0x100, 2, 0x106, 2, 0x105, 0x8101, 0x101, 0});
  // The last piece of id 5 has the key digits 1 and 1, so 0x7F00 + 1; the first one would give
  // 0x7F00. The piece of id 6 has no key, which reads as 0.
  EXPECT_EQ(CParser::FindKey(keyed.c_str(), keyed.c_str() + keyed.size(), 5), 0x7F01u);
  EXPECT_EQ(CParser::FindKey(keyed.c_str(), keyed.c_str() + keyed.size(), 6), 0u);
}

// Only player 1 has a name; null for the others exercises the path without one.
const wchar_t* NameOf(uint32_t player) { return player == 1 ? TextEncode(77) : nullptr; }

TEST_F(TextEncodeTest, ResolveParams) {
  const wchar_t* coded = TextConcatF(TextEncodeF(3, 13, 1u, 14, 2u, 1, 5u, 0), 4, 0);
  // Kinds 13 to 15 are looked up through NameOf. Player 1 turns kind 13 into kind 10 with the name
  // nested in it; player 2 has none, so kind 14 becomes an empty literal of kind 8. Kind 1 lies
  // outside the range and passes unchanged.
  const wchar_t* resolved = TextResolveParams(coded, 13, 15, NameOf);
  EXPECT_EQ(Words(resolved),
            (std::vector<uint16_t>{0x103, 0x10A, 0x100 + 77, 1, 0x108, 1, 0x101, 0x105, 2, 0x104, 0}));
  EXPECT_TRUE(TextValidateCoded(resolved));
  // Literal pieces come out once and unchanged.
  std::wstring lit = FromWords({0x103, 3, 'h', 'i', 1, 0});
  EXPECT_EQ(Words(TextResolveParams(lit.c_str(), 13, 15, NameOf)), Words(lit.c_str()));
  // Doubtful input becomes text id 0.
  std::wstring bad = FromWords({0x103, 0x110, 0});
  EXPECT_EQ(Words(TextResolveParams(bad.c_str(), 13, 15, NameOf)), (std::vector<uint16_t>{0x100, 0}));
}

TEST_F(TextEncodeTest, Fixups) {
  Logged();
  for (const auto& v : kFixupVectors) {
    std::wstring source;
    for (const char16_t* piece : v.pieces) {
      if (!piece)
        break;
      source.push_back(CONCAT_LITERAL);
      source += Wide(piece);
      source.push_back(TERM_INTERMEDIATE);
    }
    source.push_back(TERM_FINAL);
    TextWords out;
    TextFixup(&out, source.c_str(), v.language, v.sex);
    EXPECT_EQ(std::wstring(out.Ptr()), Wide(v.text)) << "language " << v.language << " case " << (&v - kFixupVectors);
  }
  std::vector<std::string> logged = Logged();
  // All the vectors together hold one unknown fix-up, which logs a pair of lines: its head and the
  // whole text.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].compare(0, 25, "Invalid text fixup [zz] h"), 0) << logged[0];
  EXPECT_EQ(logged[1], "in text string \"x [zz] y\"");
}

// A text of many unknown fix-ups logs the first few and counts the rest.
TEST_F(TextEncodeTest, UnknownFixupsAreLoggedBounded) {
  std::wstring source = FromWords({CONCAT_LITERAL}) + L"[z1][z2][z3][z4][z5][z6]" + FromWords({TERM_INTERMEDIATE, 0});
  Logged();
  TextWords out;
  TextFixup(&out, source.c_str(), TEXT_LANG_ENGLISH, 0);
  EXPECT_EQ(std::wstring(out.Ptr()), L"[z1][z2][z3][z4][z5][z6]");
  std::vector<std::string> logged = Logged();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0].compare(0, 23, "Invalid text fixup [z1]"), 0) << logged[0];
  EXPECT_EQ(logged.back(), "Invalid text fixups: 2 more in that text string");
  // The closing line starts with "Invalid text fixups:", so the prefix that ends in a bracket
  // counts only the head lines.
  unsigned heads = 0;
  for (const std::string& line : logged)
    heads += line.compare(0, 20, "Invalid text fixup [") == 0;
  EXPECT_EQ(heads, 4u);
}

}  // namespace
