// The character action menu's rules: the listed actions and texts, the name
// cut to 19 characters, the 4-unit drag threshold and the list's hit test;
// values worked out from the rules case by case.
#include <gtest/gtest.h>

#include <string>

#include "ov/ui/game/gmcharaction.h"

namespace {

// Checks the menu's rules as plain functions, with no frames involved, by running tables of inputs
// against expected results. The cases sit on the limits: mask bits past the last action, names of
// 19 and 20 characters, moves just under and at 4 units, and points on shared row edges.
TEST(GmCharAction, ListsAndTexts) {
  struct {
    uint32_t    mask;
    std::string listed;
  } cases[] = {{0, ""}, {0xC0, ""}, {0x3F, "012345"}, {0x25, "025"}, {0xFFFFFF81, "0"}, {0x10, "4"}};
  for (const auto& c : cases) {
    uint32_t       out[GM_CHAR_ACTIONS];
    const uint32_t n = GmCharActionList(c.mask, out);
    std::string    listed;
    for (uint32_t i = 0; i < n; ++i)
      listed += char('0' + out[i]);
    EXPECT_EQ(listed, c.listed) << c.mask;
  }
  // Actions 6 and 7 lie past the table and must give 0.
  const uint32_t texts[] = {443, 439, 440, 441, 442, 445, 0, 0};
  for (uint32_t a = 0; a < 8; ++a)
    EXPECT_EQ(GmCharActionText(a), texts[a]) << a;
}

TEST(GmCharAction, NameCutTo19) {
  struct {
    std::wstring name, kept;
    bool         cut;
  } cases[] = {{L"", L"", false},
               {L"Bram", L"Bram", false},
               {std::wstring(19, L'a'), std::wstring(19, L'a'), false},
               {std::wstring(20, L'b'), std::wstring(19, L'b'), true},
               {L"abcdefghijklmnopqrstuvwxy", L"abcdefghijklmnopqrs", true}};
  for (const auto& c : cases) {
    wchar_t out[GM_CHAR_ACTION_NAME];
    EXPECT_EQ(GmCharActionName(c.name.c_str(), out), c.cut);
    EXPECT_EQ(std::wstring(out), c.kept);
  }
  // Starts with a character in place, so the check proves that a null name still empties the
  // buffer.
  wchar_t out[GM_CHAR_ACTION_NAME] = {L'x'};
  EXPECT_FALSE(GmCharActionName(nullptr, out));
  EXPECT_EQ(out[0], L'\0');
}

TEST(GmCharAction, DragAndHit) {
  struct {
    float x, y;
    bool  drags;
  } moves[] = {{0, 0, false}, {3.9f, 0, false}, {4, 0, true}, {0, -4, true}, {2.8f, 2.8f, false}, {2.9f, 2.9f, true}};
  for (const auto& m : moves)
    EXPECT_EQ(GmCharActionDragBegins(10, 20, 10 + m.x, 20 + m.y), m.drags) << m.x << " " << m.y;
  // Rows stack downwards and share edges. The lower bound is inclusive, so y = -20 belongs to the
  // first row and y = -40 to the second.
  const MathRect items[] = {{0, -20, 100, 0}, {0, -40, 100, -20}, {0, -60, 100, -40}};
  const uint32_t actions[] = {1, 3, 5};
  struct {
    float    x, y;
    uint32_t action;
  } hits[] = {{0, -20, 1}, {99.9f, -0.1f, 1}, {100, -10, GM_CHAR_ACTION_NONE}, {50, 0, GM_CHAR_ACTION_NONE},
              {50, -20.5f, 3}, {50, -40, 3}, {50, -40.1f, 5}, {50, -60, 5}, {50, -60.1f, GM_CHAR_ACTION_NONE}};
  for (const auto& h : hits)
    EXPECT_EQ(GmCharActionHit(items, actions, 3, h.x, h.y), h.action) << h.x << " " << h.y;
}

}  // namespace
