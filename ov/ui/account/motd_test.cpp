/*
 * The tests run MotdBuild and its helpers on built-in files and fixed times, and compare the
 * resulting items with case tables. File tests use a time with no active calendar row, so the two
 * rotations are all that follows the file's own items. Calendar and rotation tests pass no file,
 * which leaves only the clock to decide. The last test checks the layout arithmetic by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/str.h"
#include "ov/ui/account/testdata/account_cases.h"
#include "ov/ui/account/motd.h"

namespace {

using namespace account_cases;

// 2026-03-01 12:00 UTC: no calendar row is active.
constexpr uint32_t kQuietSeconds = 794059200u;

// Keeps only the low part of each character, which is enough for the ASCII text of the cases.
std::string Narrow(const wchar_t* text) {
  std::string s;
  for (; *text; ++text) s += (char)*text;
  return s;
}

// Returns how many items came from the file by taking off the two rotations. This holds only while
// the file leaves room for both under the cap.
uint32_t FileItems(const std::string& file, int territory, uint32_t language, MotdList* list) {
  MotdBuild(list, file.data(), file.size(), territory, language, kQuietSeconds);
  EXPECT_GE(list->items.Count(), 2u);
  return list->items.Count() - 2;
}

TEST(Motd, CalendarRowsAtTheirEdgesAndCompiledInItems) {
  MotdList list;
  for (const CalendarCase& c : kCalendarCases) {
    // Bit n of c.rows says whether row n is active, so inactive rows are checked too.
    for (uint32_t row = 0; row < MOTD_CALENDAR_ROWS; ++row)
      EXPECT_EQ(MotdCalendarActive(row, c.seconds), (c.rows >> row & 1) != 0) << c.seconds << " row " << row;
    MotdBuild(&list, nullptr, 0, 0, 0, c.seconds);
    ASSERT_EQ(list.items.Count(), c.count) << c.seconds;
    for (uint32_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(list.items[i].headerId, c.headerIds[i]) << c.seconds << " item " << i;
      // In each announcement table the body's id is the header's plus one.
      EXPECT_EQ(list.items[i].bodyId, c.headerIds[i] + 1);
      EXPECT_EQ(list.items[i].expanded, i == 0);
      EXPECT_STREQ(list.Header(i), L"...");
    }
  }
}

TEST(Motd, WeeklyRotationsFollowMondayAfternoons) {
  MotdList list;
  for (const RotationCase& c : kRotationCases) {
    MotdBuild(&list, nullptr, 0, 0, 0, c.seconds);
    const uint32_t n = list.items.Count();
    ASSERT_GE(n, 2u);
    // The header ids of each cycle's value, as the table of announcements gives them.
    static const uint32_t k9[][2] = {{24, 100075}, {12, 100069}, {25, 100073}, {23, 100081}, {128, 100085},
                                     {129, 100079}, {130, 100071}, {131, 100077}, {132, 100083}};
    static const uint32_t k6[][2] = {{28, 100057}, {9, 100065}, {14, 100063}, {92, 100067}, {6, 100059}, {30, 100061}};
    // A value missing from the table leaves 0, which is no announcement's header id, so the
    // comparison fails rather than passing unnoticed.
    uint32_t want9 = 0, want6 = 0;
    for (const auto& r : k9) if (r[0] == c.value9) want9 = r[1];
    for (const auto& r : k6) if (r[0] == c.value6) want6 = r[1];
    // Active calendar rows may come first, so the rotations are counted from the end of the list.
    EXPECT_EQ(list.items[n - 2].headerId, want9) << c.seconds;
    EXPECT_EQ(list.items[n - 1].headerId, want6) << c.seconds;
  }
}

TEST(Motd, FlagTokens) {
  for (const TokenCase& c : kTokenCases) {
    // Starting from junk shows that the parser clears the flags itself.
    uint32_t flags = 0xDEAD;
    EXPECT_EQ(AccountMotdParse(c.text, &flags), c.parses) << Narrow(c.text);
    // After a failed parse the flags may hold the tokens before the bad one, so they are not
    // compared.
    if (c.parses) {
      EXPECT_EQ(flags, c.flags) << Narrow(c.text);
    }
  }
  uint32_t flags = 0;
  // The token starts with LangGerman and the rest is ignored; two separate tokens would give
  // 0x40008.
  EXPECT_TRUE(AccountMotdParse(L"\"LangGerman LocEurope\"", &flags));  // quoted token kept whole
  EXPECT_EQ(flags, 0x8u);
  // At 406 characters the token is cut to 256, and its start still matches LocJPN.
  EXPECT_TRUE(AccountMotdParse((std::wstring(L"LocJPN") + std::wstring(400, L'x')).c_str(), &flags));
  EXPECT_EQ(flags, 0x100000u);
}

TEST(Motd, MaskFilterOfFileSections) {
  MotdList list;
  for (const FilterCase& c : kFilterCases) {
    const std::string file = "[News]\nexact = " + Narrow(c.exact) + "\npartial = " + Narrow(c.partial) +
                             "\nheader = Head\ntext = Body\n";
    ASSERT_EQ(FileItems(file, c.territory, c.language, &list), c.shown ? 1u : 0u)
        << Narrow(c.exact) << " / " << Narrow(c.partial) << " t" << c.territory << " l" << c.language;
    if (c.shown) {
      EXPECT_STREQ(list.Header(0), L"Head");
      EXPECT_STREQ(list.Body(0), L"Body");
      EXPECT_EQ(list.items[0].headerId, (uint32_t)MOTD_LITERAL_TEXT);
    }
  }
}

TEST(Motd, SectionsInOrderSkippingChatFilterAndUnknownTokens) {
  // The lower-case chatfilter shows that its name is compared without case. One has no flags and
  // is shown to everybody; Two needs just one of its languages, and language 0 is English.
  const std::string file =
      "[chatfilter]\nheader = no\n"
      "[One]\nheader = first\ntext = <a=\"http://news.example\">x</a>\n"
      "[Bad]\nexact = LangKlingon\nheader = bad\n"
      "[Two]\npartial = LangFrench LangEnglish\nheader = second\n";
  MotdList list;
  // Territory -1 counts as 0, so the result is that of a player in the first territory.
  ASSERT_EQ(FileItems(file, -1, 0, &list), 2u);
  EXPECT_STREQ(list.Header(0), L"first");
  EXPECT_STREQ(list.Header(1), L"second");
  EXPECT_STREQ(list.Body(1), L"");
  EXPECT_TRUE(list.items[0].expanded);
  EXPECT_FALSE(list.items[1].expanded);
  EXPECT_FALSE(list.items[2].expanded);  // the rotations follow closed

  // The same file as UTF-16 little-endian with its mark.
  std::string wide = "\xFF\xFE";
  // Each ASCII character becomes its own byte followed by a zero byte; the file's length is passed
  // along, so the zeros do not end it.
  for (char ch : file) wide += std::string{ch, '\0'};
  ASSERT_EQ(FileItems(wide, 0, 0, &list), 2u);
  EXPECT_STREQ(list.Header(1), L"second");
}

TEST(Motd, ItemsCappedAtOneHundred) {
  std::string file;
  for (int i = 0; i < 150; ++i) file += "[S" + std::to_string(i) + "]\nheader = h" + std::to_string(i) + "\n";
  MotdList list;
  // FileItems is not used here: the file fills all 100 places, so the rotations find no room and
  // the last item is the file's h99.
  MotdBuild(&list, file.data(), file.size(), 0, 0, kQuietSeconds);
  ASSERT_EQ(list.items.Count(), (uint32_t)MOTD_MAX_ITEMS);
  EXPECT_STREQ(list.Header(99), L"h99");
}

}  // namespace

namespace {

// The third case opens an empty body: its gap of 10 still counts, so the height is 28 + 20 + 0 +
// 10 = 58.
TEST(Motd, ItemLayout) {
  // {header w, header h, body h, expanded} -> {w, h, header y, button y}
  struct {
    int32_t w, hh, bh;
    bool    expanded;
    int32_t width, height, headerY, buttonY;
  } const cases[] = {
      {200, 14, 60, false, 200, 34, 10, 11},
      {200, 14, 60, true, 200, 104, 80, 81},
      {310, 28, 0, true, 310, 58, 20, 35},
  };
  for (const auto& c : cases) {
    const MotdItemLayout l = MotdLayoutItem(c.w, c.hh, c.bh, c.expanded);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.headerX, 20);
    EXPECT_EQ(l.headerY, c.headerY);
    EXPECT_EQ(l.bodyX, 20);
    EXPECT_EQ(l.bodyY, 10);
    EXPECT_EQ(l.buttonX, 0);
    EXPECT_EQ(l.buttonY, c.buttonY);
  }
}

}  // namespace
