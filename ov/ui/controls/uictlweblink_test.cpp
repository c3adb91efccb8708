// Web links and address buttons on the real frame system: every kind of
// address as gen_weblink_cases.py works it out, refused values that leave
// the link unset and open nothing, the tooltip's part of the address, and
// the 26 rows of the address buttons.
#include <cstring>

#include "base/services/url.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlint.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/testing/rc2_doubles.h"
#include "ov/ui/testing/uierror_doubles.h"

namespace {

#include "ov/ui/controls/testdata/weblink_cases.inc"

// Drives links and address buttons through frame messages and simulated click notifications, then
// compares the formatted address with what the doubles recorded as opened. Link creates the frame
// under test, SetId or a direct message changes its target, Format reads the address back and
// Click stands in for the user. The recorded lists are shared between tests, so SetUp clears them
// after the base fixture has started. Expected values come from the included case tables or are
// written out in the tests.
class UiCtlWebLinkTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    UrlSetLanguage(0);
    Rc2Doubles::Reset();
    UiErrorDoubles::OpenedUrls().clear();
  }
  FrameId Link() {
    FrameId link = FrameCreate(parent, 0, 1, UiCtlWebLinkProc, 0, nullptr);
    FrameSetRectOrigin(link, FramePoint{10, 10}, FramePoint{200, 20});
    Step();
    return link;
  }
  // The buffer starts full of 'x', so a refusal that failed to empty it would show up. The check
  // ties the result to the text: success means a non-empty address and failure an empty one. chars
  // must be at least 1, as buffer[0] is read.
  static std::string Format(FrameId link, unsigned chars = 2048) {
    std::vector<char> buffer(chars, 'x');
    bool ok = UiCtlWebLinkFormat(link, buffer.data(), chars);
    EXPECT_EQ(ok, buffer[0] != 0);
    return buffer.data();
  }
  // The label's click.
  static void Click(FrameId link) { FrameNotify(FrameGetChild(link, 0), CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr); }
  // Passes the address of the value, because the id messages read a uint32_t through their data
  // pointer.
  static void SetId(FrameId link, uint32_t msg, uint32_t value) { FrameSendMessage(link, msg, &value, nullptr); }
};

TEST_F(UiCtlWebLinkTest, GuildAddressesAreEscapedWholeAndOpenAsComputed) {
  FrameId link = Link();
  for (const WebLinkGuildCase& c : kWebLinkGuildCases) {
    SCOPED_TRACE(c.address);
    FrameSendMessage(link, UI_WEBLINK_MSG_SET_GUILD, const_cast<wchar_t*>(c.name), nullptr);
    EXPECT_EQ(c.address, Format(link));
    // Cleared for each case, so the comparison below proves that one click opened exactly one
    // address.
    Rc2Doubles::OpenedAddresses().clear();
    Click(link);
    EXPECT_EQ(std::vector<std::string>{c.address}, Rc2Doubles::OpenedAddresses());
    EXPECT_TRUE(FrameHasTip(FrameGetChild(link, 0)));
  }
}

TEST_F(UiCtlWebLinkTest, IdsFormatTheirPagesAndANewLinkOpensTheHomePage) {
  FrameId link = Link();
  EXPECT_EQ("http://www.orvanta.example/en", Format(link));
  for (const WebLinkIdCase& c : kWebLinkIdCases) {
    SetId(link, c.msg, c.value);
    EXPECT_EQ(c.address, Format(link)) << c.msg << " " << c.value;
  }
}

TEST_F(UiCtlWebLinkTest, MissionLinksFollowTheMapKindAndTheMissionType) {
  // MISSIONS serves as "not found yet", since valid ids lie below it. The ASSERT_LT checks then
  // stop the test if the mission table lacks either type.
  uint32_t explorable = MISSIONS, other = MISSIONS;
  for (uint32_t id = 0; id < MISSIONS; ++id) {
    const ConstMission* m = ConstMissionFind(id);
    if (m && m->type == 2 && explorable == MISSIONS)
      explorable = id;
    if (m && m->type != 2 && other == MISSIONS)
      other = id;
  }
  ASSERT_LT(explorable, MISSIONS);
  ASSERT_LT(other, MISSIONS);
  const std::string wiki = "http://wiki.orvanta.example/wiki/Game_link:";
  // The explorable mission appears with both map kinds, to show that kind 0 gives an outpost page
  // in spite of the type. Id 876 is the last one accepted; the next test has 877 refused.
  struct Case {
    uint32_t    mission, map;
    std::string address;
  } cases[] = {
      {explorable, 0, wiki + "Outpost_" + std::to_string(explorable)},
      {explorable, 1, wiki + "Explorable_" + std::to_string(explorable)},
      {other, 1, wiki + "Mission_" + std::to_string(other)},
      {876, 0, wiki + "Outpost_876"},
  };
  FrameId link = Link();
  for (const Case& c : cases) {
    UiWebLinkMission m = {c.mission, c.map};
    FrameSendMessage(link, UI_WEBLINK_MSG_SET_MISSION, &m, nullptr);
    EXPECT_EQ(c.address, Format(link));
  }
}

TEST_F(UiCtlWebLinkTest, RefusedValuesLeaveTheLinkUnsetAndOpenNothing) {
  FrameId link = Link();
  FrameId label = FrameGetChild(link, 0);
  // Run after each refused message. It ends by setting skill 5, so the next refusal starts from a
  // link with an address and a tooltip and has to remove both. No click happens while the link is
  // set, so the list of opened addresses must stay empty throughout.
  auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ("", Format(link));
    EXPECT_FALSE(FrameHasTip(label));
    Click(link);
    EXPECT_TRUE(Rc2Doubles::OpenedAddresses().empty());
    // A good value sets the link again.
    SetId(link, UI_WEBLINK_MSG_SET_SKILL, 5);
    EXPECT_EQ("http://wiki.orvanta.example/wiki/Game_link:Skill_5", Format(link));
    EXPECT_TRUE(FrameHasTip(label));
  };
  for (const WebLinkIdCase& c : kWebLinkRefusedCases) {
    SetId(link, c.msg, c.value);
    refused(std::to_string(c.msg).c_str());
  }
  // An id just past the last mission, the largest possible id, and a valid id with a map kind just
  // past the last one.
  UiWebLinkMission missions[] = {{877, 0}, {0xFFFFFFFF, 1}, {0, 2}};
  for (UiWebLinkMission& m : missions) {
    FrameSendMessage(link, UI_WEBLINK_MSG_SET_MISSION, &m, nullptr);
    refused("mission");
  }
  FrameSendMessage(link, UI_WEBLINK_MSG_SET_GUILD, const_cast<wchar_t*>(L""), nullptr);
  refused("empty guild");
  FrameSendMessage(link, UI_WEBLINK_MSG_SET_GUILD, nullptr, nullptr);
  refused("no guild");
  // Not a web link at all.
  char buffer[8] = "x";
  // The parent is a valid frame of another class; the buffer starts as "x" to show that it is
  // emptied all the same.
  EXPECT_FALSE(UiCtlWebLinkFormat(parent, buffer, sizeof(buffer)));
  EXPECT_EQ(0, buffer[0]);
}

// The address has 53 characters: 33 up to and including "/wiki/" and 20 for the page. A buffer of
// 54 holds it with its terminator, while 53 is one short and must yield an empty string, not 52
// characters.
TEST_F(UiCtlWebLinkTest, AnAddressIsNeverCutToTheCallersBuffer) {
  FrameId link = Link();
  SetId(link, UI_WEBLINK_MSG_SET_SKILL, 3432);
  const std::string address = "http://wiki.orvanta.example/wiki/Game_link:Skill_3432";
  EXPECT_EQ(address, Format(link, (unsigned)address.size() + 1));
  EXPECT_EQ("", Format(link, (unsigned)address.size()));
  EXPECT_EQ("", Format(link, 1));
}

TEST_F(UiCtlWebLinkTest, TheTooltipShowsTheHostOfWikiAddressesAndTheRestOfOthers) {
  struct Case {
    const char* address;
    const char* shown;
  } cases[] = {
      {"http://wiki.orvanta.example/wiki/Guild:A", "wiki.orvanta.example"},
      {"HTTP://WIKI.orvanta.example/wiki/x", "WIKI.orvanta.example"},
      {"http://www.orvanta.example/en", "www.orvanta.example/en"},
      {"https://account.orvanta.example/", "https://account.orvanta.example/"},
      {"http://", ""},
  };
  for (const Case& c : cases) {
    // Copied because UiCtlWebLinkTipText writes into its argument, which must not be a string
    // literal.
    std::string copy = c.address;
    EXPECT_STREQ(c.shown, UiCtlWebLinkTipText(copy.data()));
  }
}

TEST_F(UiCtlWebLinkTest, LabelTextAvailabilityAndAKindChangeDropTheGuildName) {
  FrameId link = Link();
  // Starts at 7, a value the message does not produce, so the check also proves that it was
  // written.
  uint32_t available = 7;
  FrameSendMessage(link, UI_WEBLINK_MSG_GET_AVAILABLE, &available, nullptr);
  EXPECT_EQ(1u, available);
  FrameSendMessage(link, UI_WEBLINK_MSG_SET_GUILD, const_cast<wchar_t*>(L"Two Words"), nullptr);
  // Follows a guild link on purpose: the address must come from the skill alone, with nothing left
  // of the name.
  SetId(link, UI_WEBLINK_MSG_SET_SKILL, 1);
  EXPECT_EQ("http://wiki.orvanta.example/wiki/Game_link:Skill_1", Format(link));
  std::wstring coded = Coded(L"Visit");
  FrameSendMessage(link, UI_WEBLINK_MSG_SET_CODED_TEXT, const_cast<wchar_t*>(coded.c_str()), nullptr);
  TextDouble::CompleteAll();
  CArray<wchar_t> text;
  FrameSendMessage(link, UI_WEBLINK_MSG_GET_TEXT, &text, nullptr);
  EXPECT_EQ(std::wstring(L"Visit"), std::wstring(text.Ptr()));
  // The label's decoding is passed on as notification 7.
  bool decoded = false;
  for (const CtlNote& note : CtlFixture::Notes())
    decoded |= note.child == link && note.notifyId == UI_WEBLINK_NOTIFY_DECODED;
  EXPECT_TRUE(decoded);
  FrameDestroy(link);
}

// Three clicks for each row: on the row given at creation, on the next row, and after a refused
// change, which must keep that next row. The modulo wraps the end, so row 25 expects the ids of
// rows 25, 0 and 0.
TEST_F(UiCtlWebLinkTest, AddressButtonsOpenTheirRowsAndRefuseRowsPastTheTable) {
  for (uint32_t row = 0; row < UI_URL_ROWS; ++row) {
    FrameId btn = FrameCreate(parent, 0, 2, UiCtlUrlProc, row, nullptr);
    FrameNotify(btn, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
    FrameSendMessage(btn, UI_URL_MSG_SET_ROW, (void*)(uintptr_t)((row + 1) % UI_URL_ROWS), nullptr);
    FrameNotify(btn, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
    FrameSendMessage(btn, UI_URL_MSG_SET_ROW, (void*)(uintptr_t)UI_URL_ROWS, nullptr);
    FrameNotify(btn, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
    FrameDestroy(btn);
  }
  std::vector<uint32_t> expected;
  for (uint32_t row = 0; row < UI_URL_ROWS; ++row) {
    expected.push_back(kUrlRows[row][0]);
    expected.push_back(kUrlRows[(row + 1) % UI_URL_ROWS][0]);
    expected.push_back(kUrlRows[(row + 1) % UI_URL_ROWS][0]);
  }
  EXPECT_EQ(expected, UiErrorDoubles::OpenedUrls());
  UiErrorDoubles::OpenedUrls().clear();
  // Creation with a row past the table still makes a button, but a click on it opens nothing.
  FrameId bad = FrameCreate(parent, 0, 3, UiCtlUrlProc, UI_URL_ROWS, nullptr);
  FrameNotify(bad, CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_TRUE(UiErrorDoubles::OpenedUrls().empty());
}

}  // namespace
