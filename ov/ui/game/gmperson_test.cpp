// Person notifications on a double of the comm client, worked out by hand
// from the rules: reports merged within two seconds (a friend also in the
// guild gives one notification with both names), a new notification after
// one fell due, online and offline kept apart, the name texts, the faults
// (no context, a missing name, more than 64 waiting, elapsed times that
// are no numbers); and the announcement window on the frame system.
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmperson.h"
#include "ov/ui/game/gmwindows.h"

namespace {
std::vector<std::wstring> g_lines;
}  // namespace

void CommCliPostCoded(uint32_t commType, const wchar_t* coded) {
  g_lines.push_back(std::to_wstring(commType) + L" " + coded);
}

namespace {

std::wstring Line(uint32_t type, const std::wstring& name) {
  return L"10 " + std::wstring(TextEncodeF(type == PERSON_ONLINE ? 70171 : 70172, 10, name.c_str(), 0));
}

class GmPersonTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    g_lines.clear();
    GmPersonContextCreate();
  }
  void TearDown() override {
    GmPersonContextDestroy();
    UiCtlEventFixture::TearDown();
  }
};

TEST_F(GmPersonTest, NameTexts) {
  const struct {
    const wchar_t *character, *friendName, *member;
    std::wstring expected;
  } cases[] = {
      {L"Hero", L"", L"", TextEncodeF(70167, 7, L"Hero", 0)},
      {L"Hero", L"hero", L"", TextEncodeF(70167, 7, L"Hero", 0)},  // the same, case aside
      {L"Hero", L"Pal", L"", TextEncodeF(70168, 7, L"Hero", 8, L"Pal", 0)},
      {L"Hero", L"Pal", L"PAL", TextEncodeF(70168, 7, L"Hero", 8, L"Pal", 0)},
      {L"Hero", L"Pal", L"Guildie", TextEncodeF(70169, 7, L"Hero", 8, L"Pal", 9, L"Guildie", 0)},
      {L"Hero", L"", L"Guildie", TextEncodeF(70170, 7, L"Hero", 8, L"Guildie", 0)},
      {L"Hero", L"HERO", L"Guildie", TextEncodeF(70170, 7, L"Hero", 8, L"Guildie", 0)},
      {L"Hero", L"", L"hero", TextEncodeF(70167, 7, L"Hero", 0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(GmPersonNameText(c.character, c.friendName, c.member)), c.expected)
        << std::string(c.friendName, c.friendName + wcslen(c.friendName));
}

TEST_F(GmPersonTest, ReportsMergedWithinTwoSeconds) {
  // A friend also in the guild: one notification with both names.
  GmPersonFriendOnline(L"Pal", L"Hero");
  GmPersonUpdate(1.5f);
  GmPersonGuildMemberOnline(L"Guildie", L"HERO");
  EXPECT_EQ(GmPersonPending(), 1u);
  GmPersonUpdate(0.375f);
  EXPECT_TRUE(g_lines.empty());
  GmPersonUpdate(0.125f);
  EXPECT_EQ(g_lines, (std::vector<std::wstring>{Line(PERSON_ONLINE, GmPersonNameText(L"Hero", L"Pal", L"Guildie"))}));
  EXPECT_EQ(GmPersonPending(), 0u);

  // After it fell due, a new report makes a new one with two seconds.
  g_lines.clear();
  GmPersonFriendOnline(L"Pal", L"Hero");
  GmPersonUpdate(1.75f);
  EXPECT_TRUE(g_lines.empty());
  GmPersonUpdate(0.25f);
  EXPECT_EQ(g_lines.size(), 1u);

  // Online and offline stay two; settled in order of creation.
  g_lines.clear();
  GmPersonFriendOnline(L"Pal", L"Hero");
  GmPersonFriendOffline(L"Pal", L"Hero");
  EXPECT_EQ(GmPersonPending(), 2u);
  GmPersonUpdate(2.0f);
  EXPECT_EQ(g_lines, (std::vector<std::wstring>{Line(PERSON_ONLINE, GmPersonNameText(L"Hero", L"Pal", L"")),
                                                Line(PERSON_OFFLINE, GmPersonNameText(L"Hero", L"Pal", L""))}));
}

TEST_F(GmPersonTest, ReportsThatCannotBeTrusted) {
  // Missing names (guild members without a character name) are ignored.
  GmPersonGuildMemberOnline(L"Guildie", L"");
  GmPersonGuildMemberOnline(L"Guildie", nullptr);
  GmPersonFriendOnline(L"", L"Hero");
  EXPECT_EQ(GmPersonPending(), 0u);
  // Elapsed times that are no numbers, or negative, count nothing down.
  GmPersonFriendOnline(L"Pal", L"Hero");
  GmPersonUpdate(NAN);
  GmPersonUpdate(-5.0f);
  GmPersonUpdate(INFINITY);
  EXPECT_EQ(GmPersonPending(), 1u);
  GmPersonContextReset();
  EXPECT_EQ(GmPersonPending(), 0u);
  // At most 64 wait; a report about one already waiting still merges.
  for (uint32_t i = 0; i < 70; ++i)
    GmPersonFriendOnline(L"Pal", std::to_wstring(i).c_str());
  EXPECT_EQ(GmPersonPending(), 64u);
  GmPersonGuildMemberOnline(L"Guildie", L"3");
  EXPECT_EQ(GmPersonPending(), 64u);
  GmPersonUpdate(2.0f);
  EXPECT_EQ(g_lines.size(), 64u);
  EXPECT_EQ(g_lines[3], Line(PERSON_ONLINE, GmPersonNameText(L"3", L"Pal", L"Guildie")));
  // Without a context nothing is kept and updates do nothing.
  GmPersonContextDestroy();
  GmPersonFriendOnline(L"Pal", L"Hero");
  GmPersonUpdate(3.0f);
  EXPECT_EQ(GmPersonPending(), 0u);
  GmPersonContextCreate();
}

TEST_F(GmPersonTest, TheAnnouncementWindow) {
  FrameId owner = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  const std::wstring text = TextEncodeF(7, TEXT_PARAM_STR1, L"Server news", 0);
  auto page = [](FrameId w) {
    FrameId p = 0;
    FrameSendMessage(FrameGetChild(w, 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &p);
    CArray<wchar_t> coded;
    FrameSendMessage(p, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  };
  FrameId w = FrameCreate(owner, 0x20, 1, GmAnnouncementProc, (uintptr_t)text.c_str(), nullptr);
  EXPECT_EQ(page(w), text);
  // No text, or a malformed one: an empty window.
  FrameId none = FrameCreate(owner, 0x20, 2, GmAnnouncementProc, 0, nullptr);
  EXPECT_EQ(page(none), std::wstring(TextEncode(1)));
}

}  // namespace
