/*
 * Runs tables of sample text through the name, e-mail and chat rules and compares result codes,
 * failure flags and rewritten text with expected values. The name tables share one helper, which
 * picks a validator by kind and hands back its flags, output and remaining room. Functions that
 * edit in place get a writable copy of each literal. The tests share no state, so their order is
 * free.
 */
#include "net/gamelib/gamelib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
  uint32_t kind;
  uint32_t mode;
  const wchar_t* source;
  uint32_t failed;
  const wchar_t* output;  // none: the source
};

// Returns the flags written through the pointer, not the validator's own result. Starting from
// 0xDEAD makes a validator that leaves them unwritten fail the comparison. Keep capacity between 1
// and 64: the buffer has 64 units, and at 0 nothing is written for the string copy to read.
uint32_t Validate(const NameCase& c, std::wstring* out, int32_t* vacant, uint32_t capacity = 64) {
  wchar_t buffer[64];
  uint32_t failed = 0xDEAD;
  auto fn = c.kind == 0 ? GmNameValidate : c.kind == 1 ? GmNameValidate1 : GmNameValidate2;
  fn(buffer, c.source, capacity, c.mode, &failed, vacant);
  *out = buffer;
  return failed;
}

TEST(GmName, Validation) {
  const wchar_t zhong[] = {0x4E2D, 0x6587, 0};  // ideographs of both Chinese sets
  // Flags must match exactly, so each row lists every rule its text breaks. Excess length alone
  // marks nothing: the 20-unit Latin name fails kind 0 with its text unchanged and passes kind 1,
  // whose maximum is 31.
  const NameCase cases[] = {
      {0, NAME_MODE_LATIN, L"Ab", 0x02 | 0x08, nullptr},
      {0, NAME_MODE_LATIN, L"Ab Cd", 0, nullptr},
      {0, NAME_MODE_LATIN, L"Ab  Cd", 0x10, L"Ab #Cd"},
      {0, NAME_MODE_LATIN, L"ab Cd", 0x10, L"#b Cd"},
      {0, NAME_MODE_LATIN, L"Ab Cd ", 0x10, L"Ab Cd#"},
      {0, NAME_MODE_LATIN, L"Ab1 Cd", 0x20, L"Ab# Cd"},
      {0, NAME_MODE_LATIN, L"AbC Dd", 0x10, L"Ab# Dd"},
      {0, NAME_MODE_LATIN, L"", 0x08, nullptr},
      {0, NAME_MODE_LATIN, L"Abcdefghij Klmnopqrs", 0x01, nullptr},
      {1, NAME_MODE_LATIN, L"Abcdefghij Klmnopqrs", 0, nullptr},
      {2, NAME_MODE_LATIN, L"abC", 0, nullptr},  // tags: any case, one word
      {2, NAME_MODE_LATIN, L"a b", 0x40 | 0x10, L"a##"},  // b then starts a word
      {0, NAME_MODE_SIMPLIFIED_CHINESE, zhong, 0, nullptr},  // 2 ideographs count 4
      {0, NAME_MODE_SIMPLIFIED_CHINESE, L"Abcd", 0x04, nullptr},
      {0, NAME_MODE_SIMPLIFIED_CHINESE, L"", 0x04, nullptr},
      {0, NAME_MODE_KOREAN, L"\xD55C Ab 12", 0, nullptr},
      {0, NAME_MODE_KOREAN, L"Ab\x00E9x", 0x10 | 0x04, L"Ab#x"},  // and no Hangul
  };
  for (const NameCase& c : cases) {
    std::wstring out;
    int32_t vacant;
    EXPECT_EQ(Validate(c, &out, &vacant), c.failed) << c.source;
    EXPECT_EQ(out, c.output ? c.output : c.source) << c.source;
  }
}

TEST(GmName, CountsAndCapacity) {
  std::wstring out;
  int32_t vacant = 0;
  const wchar_t zhong[] = {0x4E2D, 0x6587, 0};
  Validate({0, NAME_MODE_SIMPLIFIED_CHINESE, zhong, 0, nullptr}, &out, &vacant);
  // Each ideograph counts as two units, so two of them take 4 of the 16 and leave 12.
  EXPECT_EQ(vacant, 16 - 4);
  // A name beyond its maximum leaves a negative count.
  Validate({2, NAME_MODE_LATIN, L"abcdef", 0, nullptr}, &out, &vacant);
  EXPECT_EQ(vacant, -2);
  // Not terminated within the capacity: cut, too long, marked from the maximum on.
  EXPECT_EQ(Validate({2, NAME_MODE_LATIN, L"abcdefgh", 0, nullptr}, &out, &vacant, 7) & 0x01, 0x01u);
  // Capacity 7 holds six letters and the terminator; four fit the tag maximum and the other two
  // become '#'.
  EXPECT_EQ(out, L"abcd##");
  // No room at all: nothing written.
  wchar_t guard = L'x';
  uint32_t failed = 0;
  // Called directly because the helper reads its buffer back as a string, and here not even a
  // terminator is written.
  GmNameValidate(&guard, L"Ab Cd", 0, NAME_MODE_LATIN, &failed, &vacant);
  EXPECT_EQ(guard, L'x');
  EXPECT_EQ(failed, 0x01u);
  // 5 is the first mode out of range. The pattern is a regular expression matched against the
  // assertion's text, so rewording that condition breaks this test.
  EXPECT_DEATH(GmNameValidate(&guard, L"a", 2, 5, &failed, &vacant), "\\(unsigned\\)nameMode < NAME_MODES");
}

// A tab separates words as a space does. A result of 27 still leaves the text rewritten: "a"
// becomes "A".
TEST(GmName, Normalize) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
    uint32_t result;
  } cases[] = {
      {L"  jOHN \t  smith  ", L"John Smith", 0},
      {L"a", L"A", 27},
      {L"  ", L"", 27},
      {L"ab", L"Ab", 0},
  };
  for (const Case& c : cases) {
    wchar_t buffer[64];
    wcscpy(buffer, c.in);
    EXPECT_EQ(GmNameNormalize(buffer), c.result) << c.in;
    EXPECT_STREQ(buffer, c.out) << c.in;
  }
}

// A missing part gives 27 and leaves the text as typed; a refused or misplaced character gives 28
// and becomes '#'. So "a@b" is incomplete, but "a@b." is invalid at its last dot. A plus sign
// passes before the '@' but not after it.
TEST(GmName, Email) {
  struct Case {
    const wchar_t* in;
    uint32_t flags;
    uint32_t result;
    const wchar_t* out;
  } cases[] = {
      {L"a@b.c", 0, 0, nullptr},
      {L"a@b", 0, 27, nullptr},
      {L"a@b", 2, 0, nullptr},
      {L"A@b.c", 0, 28, L"#@b.c"},
      {L"@b.c", 0, 27, nullptr},
      {L"a@b@c.d", 0, 28, L"a@b#c.d"},
      {L"a..b@c.d", 0, 28, L"a.#b@c.d"},
      {L"a@b+c.d", 0, 28, L"a@b#c.d"},
      {L"a+b@c.d.e", 0, 0, nullptr},
      {L"a@b.", 0, 28, L"a@b#"},
      {L"a\\b.c", 4, 0, nullptr},
      {L"a;b@c.d", 0, 28, L"a#b@c.d"},
  };
  for (const Case& c : cases) {
    wchar_t buffer[64];
    EXPECT_EQ(GmNameValidateEmail(buffer, c.in, 64, c.flags), c.result) << c.in;
    EXPECT_STREQ(buffer, c.out ? c.out : c.in) << c.in;
  }
  wchar_t small[4];
  EXPECT_EQ(GmNameValidateEmail(small, L"a@b.cd", 4, 0), 30u);
  EXPECT_STREQ(small, L"a@b");
}

TEST(GameLib, TerritoriesAndModes) {
  EXPECT_TRUE(GameLibTerritoryCanPlay(0, 4));
  EXPECT_FALSE(GameLibTerritoryCanPlay(0, 5));
  EXPECT_TRUE(GameLibTerritoryCanPlay(3, TERRITORY_INTERNATIONAL));
  EXPECT_FALSE(GameLibTerritoryCanPlay(5, TERRITORY_INTERNATIONAL));
  EXPECT_FALSE(GameLibTerritoryCanPlay(7, 7));
  EXPECT_FALSE(GameLibTerritoryCanPlay(6, 7));
  EXPECT_EQ(GameLibLanguageForTerritory(2, 9), 9u);
  EXPECT_EQ(GameLibLanguageForTerritory(2, 1), 0u);
  EXPECT_EQ(GameLibLanguageForTerritory(0, 9), 0u);
  uint32_t n;
  const uint32_t* modes = GmNameGetModes(1, &n);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(modes[0], 4u);
  EXPECT_EQ(modes[1], 2u);
  EXPECT_EQ(*GmNameGetModesSingle(9, &n), 2u);  // above 6 counts as 0
  uint32_t lo, hi;
  GmNameGetLimits1(2, &lo, &hi);
  EXPECT_EQ(hi, 31u);
  // Unlike the validators, which stop on a mode out of range, these lookups answer with zeros.
  GmNameGetLimits(7, &lo, &hi);
  EXPECT_EQ(lo + hi, 0u);
  EXPECT_EQ(GmNameGetRules(9), 0u);
  EXPECT_DEATH(GmNameGetModes(0, nullptr), "nameModeCount");
  EXPECT_DEATH(GmNameGetLimits(0, nullptr, &hi), "cchMin");
}

TEST(GmChat, TerritoryMasks) {
  const wchar_t hangul[] = {L'h', L'i', 0xD55C, 0};
  wchar_t out[16];
  uint32_t flags;
  // The failures here share the result 138; the flags tell their causes apart.
  EXPECT_EQ(GmChatTextValidate(out, hangul, 16, 0, false, &flags), 138u);
  EXPECT_STREQ(out, L"hi#");
  EXPECT_EQ(flags, (uint32_t)GMCHAT_FAIL_NOT_ALLOWED);
  EXPECT_EQ(GmChatTextValidate(out, hangul, 16, 1, false, &flags), 0u);
  EXPECT_EQ(GmChatTextValidate(out, hangul, 16, 0, true, &flags), 0u);
  EXPECT_EQ(GmChatTextValidate(out, L"a\x0001", 16, 0, false, &flags), 138u);
  EXPECT_EQ(flags, (uint32_t)GMCHAT_FAIL_CONTROL);
  EXPECT_EQ(GmChatTextValidate(out, L"abcdef", 4, 0, false, &flags), 138u);
  EXPECT_EQ(flags, (uint32_t)GMCHAT_FAIL_TOO_LONG);
  EXPECT_STREQ(out, L"abc");
}

// Each censored letter becomes one '-' and a phrase keeps its space, so the length stays the same.
// Level 1 leaves "unfrak" alone, while level 3 also finds the word inside a longer one.
TEST(GmChat, Filter) {
  struct Case {
    const wchar_t* in;
    uint32_t level;
    const wchar_t* out;
  } cases[] = {
      {L"frak you", 0, L"frak you"},
      {L"frak you", 1, L"---- you"},
      {L"unfrak", 1, L"unfrak"},
      {L"unfrak", 3, L"un----"},
      {L"darn", 1, L"----"},
      {L"darned", 1, L"darned"},
      {L"darned", 3, L"----ed"},
      {L"GORP!", 2, L"----!"},
      {L"\xFF27\xFF2F\xFF32\xFF30", 1, L"----"},  // full-width letters
      {L"gosh darn", 3, L"---- ----"},
      {L"gosh darn", 2, L"gosh ----"},  // the phrase needs action 2 for its space; the word alone matches
      {L"\x30D0\x30AB", 1, L"--"},  // katakana reaches the hiragana word
      {L"\xFF8A\xFF9E", 1, L"\xFF8A\xFF9E"},
      {L"smeg", 1, L"smeg"},
      {L"", 3, L""},
  };
  for (const Case& c : cases) {
    std::wstring text = c.in;
    // The string keeps its size during the call, so the comparison below also catches a terminator
    // written too early.
    ChatFilterWords(text.data(), c.level);
    EXPECT_EQ(text, c.out) << c.level;
  }
}

}  // namespace
