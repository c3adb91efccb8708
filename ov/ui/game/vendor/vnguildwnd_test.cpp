// The guild and account services' panes on the frame system over the
// recording graphics back end, their neighbours doubled
// (testing/vnguild_doubles.cpp).
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "ov/char/cli/charstat.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uinamecreator.h"

#include "ov/ui/game/vendor/testing/vnguild_doubles.h"

using namespace VnGuildDoubles;

namespace {

// Drives the vendor window's account and guild panes through their frames and checks what they
// show and what they send. Each fixture resets the doubles, opens a pane from a service record,
// sizes it, runs a layout pass and clears the notes left by creation. A test then sets globals
// such as g_gold, types, presses buttons or broadcasts results, and reads back child frames and
// recorders such as g_named, g_bought and g_errors. When a global changes under an open pane, the
// test sets it first and then sends the broadcast that announces it. Result broadcasts carry the
// service kind, followed by a reason when refused.
enum : int32_t { PANE_LIST = 1, PANE_EXIT = 2, PANE_SET = 3, PANE_CONFIRM = 4, PANE_ERROR = 5 };
enum : int32_t { DLG_EDIT = 1, DLG_CONFIRM = 2, DLG_CANCEL = 3 };

// Covers the account name pane, service kind 0: a list of names, a Set button, and a confirmation
// dialog that is a child of the pane while it is open.
class VnAcctNameTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnGuildDoubles::Reset();
  }
  FrameId Open() {
    // The first word is the service kind, against which result broadcasts are matched, and the
    // third is the price, 0 here. The other fixtures use the kinds 8, 5 and 6.
    const VendorServiceDesc desc = {0, 9, 0, 1};
    FrameId pane = FrameCreate(parent, 0, 7, VendorAcctNameSetProc, (uintptr_t)&desc, nullptr);
    FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{500, 400});
    FrameLayoutPass();
    // Notes from creation and layout are dropped, so Closed sees only what the test itself causes.
    Notes().clear();
    return pane;
  }
  // The list is the page inside the pane's view and not a direct child of the pane, so the view
  // has to be asked for it.
  static FrameId List(FrameId pane) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(pane, PANE_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  static std::wstring Name(FrameId entry) {
    // Zeroed, so an entry that answers nothing reads as an empty name.
    wchar_t name[64] = {};
    FrameSendMessage(entry, 72, nullptr, name);
    return name;
  }
  // The entries in the list's order: "name" or "name*" for the tagged one.
  static std::vector<std::wstring> Entries(FrameId pane) {
    std::vector<std::wstring> out;
    FrameId list = List(pane);
    FrameId item = 0;
    int32_t code = -1;
    // The request points at item and code, so each answer lands in these two locals, and the next
    // step starts from the code just returned.
    CtlFrameListRelative rel = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    while (FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr) && item) {
      out.push_back(Name(item) + (FrameGetChild(item, 2) ? L"*" : L""));
      rel = {CTL_FRAMELIST_AFTER, code, &item, &code};
      // Set back to 0 so that a step that finds no further item ends the loop, even if the message
      // itself is answered.
      item = 0;
    }
    return out;
  }
  // Walks the list as Entries does and stops at the first entry with the name. A name that is not
  // listed gives -1, so a mistyped name in a test shows up as a failed lookup or a selection of no
  // entry.
  static int32_t CodeOf(FrameId pane, const wchar_t* name) {
    FrameId list = List(pane);
    FrameId item = 0;
    int32_t code = -1;
    CtlFrameListRelative rel = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    while (FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr) && item) {
      if (Name(item) == name)
        return code;
      rel = {CTL_FRAMELIST_AFTER, code, &item, &code};
      item = 0;
    }
    return -1;
  }
  static void Select(FrameId pane, const wchar_t* name) { CtlFrameListSelectItem(List(pane), CodeOf(pane, name)); }
  static bool SetOn(FrameId pane) { return FrameIsEnabled(FrameGetChild(pane, PANE_SET)); }
  static void Click(FrameId pane, int32_t code) {
    FrameSendMessage(FrameGetChild(pane, code), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
  // Gives 0 while no dialog is open, which is how the tests tell that it was closed or never
  // opened.
  static FrameId Dialog(FrameId pane) { return FrameGetChild(pane, PANE_CONFIRM); }
  static void Type(FrameId pane, const wchar_t* text) {
    FrameId edit = FrameGetChild(Dialog(pane), DLG_EDIT);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    // The change notify is sent by hand after the text is set, so that the dialog compares the new
    // text as it would after a key press.
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static bool ConfirmOn(FrameId pane) { return FrameIsEnabled(FrameGetChild(Dialog(pane), DLG_CONFIRM)); }
  bool Closed() {
    for (const CtlNote& n : Notes())
      if (n.notifyId == VENDOR_NOTIFY_CLOSE)
        return true;
    return false;
  }
  // Four summaries, one of them with a first word of 1, which the list leaves out, and a playing
  // character who is not among them. Bea is the account's current name, so selecting her must keep
  // Set off.
  void Standard() {
    g_summaries = {{0, L"Zed"}, {1, L"Hidden One"}, {0, L"adam"}, {0, L"Bea"}};
    g_accountName = L"Bea";
    g_playerName = L"Mira";
  }
};

// Capitals sort before small letters, which puts adam behind Zed. The star marks the account's
// current name.
TEST_F(VnAcctNameTest, ListsSortedNamesTagsTheCurrentAndTheSetButtonFollows) {
  Standard();
  FrameId pane = Open();
  // Deleted-pending characters are left out; the playing one is always listed.
  EXPECT_EQ(Entries(pane), (std::vector<std::wstring>{L"Bea*", L"Mira", L"Zed", L"adam"}));
  // Codes are places in g_summaries and not in the sorted list: adam is at index 2, and the hidden
  // entry still counts, so the added player gets 4.
  EXPECT_EQ(CodeOf(pane, L"Mira"), 4);  // after the four summaries
  EXPECT_EQ(CodeOf(pane, L"adam"), 2);
  // The first is selected: the account's own name, Set stays off.
  int32_t selected = -1;
  ASSERT_TRUE(CtlFrameListGetSelection(List(pane), &selected));
  // The selection is reported as a child code, so it is compared with Bea's code, 3, and not with
  // her place in the list, 0.
  EXPECT_EQ(selected, CodeOf(pane, L"Bea"));
  EXPECT_FALSE(SetOn(pane));
  Select(pane, L"Zed");
  EXPECT_TRUE(SetOn(pane));
  Select(pane, L"Bea");
  EXPECT_FALSE(SetOn(pane));
}

// Neither the player's name nor the account name is set here, so the list holds the one summary
// and there is no current name to keep Set off.
TEST_F(VnAcctNameTest, PlayerNameNotKnownYetIsLeftOut) {
  g_summaries = {{0, L"Zed"}};
  FrameId pane = Open();
  EXPECT_EQ(Entries(pane), (std::vector<std::wstring>{L"Zed"}));
  // Without an account name any selection may be set.
  EXPECT_TRUE(SetOn(pane));
}

TEST_F(VnAcctNameTest, ConfirmationNeedsTheExactNameAndCancelGivesSetBack) {
  Standard();
  FrameId pane = Open();
  Select(pane, L"Zed");
  Click(pane, PANE_SET);
  ASSERT_TRUE(Dialog(pane));
  EXPECT_FALSE(SetOn(pane));
  EXPECT_FALSE(ConfirmOn(pane));
  // The cases run in order on one open dialog. A shortened and a lengthened name both fail, so a
  // comparison over the shorter length would be caught; the last case shows that confirm goes off
  // again after a match.
  const struct {
    const wchar_t* typed;
    bool           on;
  } cases[] = {{L"Ze", false}, {L"Zedd", false}, {L"Zed", true}, {L"", false}};
  for (const auto& c : cases) {
    Type(pane, c.typed);
    EXPECT_EQ(ConfirmOn(pane), c.on) << "typed " << std::wstring(c.typed).size() << " characters";
  }
  // A second press while confirming opens nothing more.
  Click(pane, PANE_SET);
  // Click takes any parent frame, so the dialog is passed in place of the pane to reach the
  // dialog's own buttons.
  Click(FrameGetChild(pane, PANE_CONFIRM), DLG_CANCEL);
  EXPECT_FALSE(Dialog(pane));
  EXPECT_TRUE(SetOn(pane));
  // Cancelling sends nothing. Set came back because Zed is still selected and is not the current
  // name.
  EXPECT_TRUE(g_named.empty());
}

// The name box keeps words capitalised; the typed text must equal the name
// with its own capitals, so a name the box cannot spell is never confirmed.
TEST_F(VnAcctNameTest, OtherCapitalsDoNotConfirm) {
  Standard();
  FrameId pane = Open();
  Select(pane, L"adam");
  Click(pane, PANE_SET);
  ASSERT_TRUE(Dialog(pane));
  // Even the exact spelling adam fails, because the comparison is made with the text as the box
  // has capitalised it.
  for (const wchar_t* typed : {L"adam", L"Adam", L"ADAM", L"aDAM"}) {
    Type(pane, typed);
    EXPECT_FALSE(ConfirmOn(pane)) << "typed " << std::wstring(typed).size() << " characters";
  }
  Click(Dialog(pane), DLG_CONFIRM);  // off: nothing is sent
  EXPECT_TRUE(g_named.empty());
  // Pressing the disabled button must not act as a cancel either, so the dialog is still open.
  EXPECT_TRUE(Dialog(pane));
}

// Takes one request to a refusal and then the same request to success, with results that must be
// ignored sent in between.
TEST_F(VnAcctNameTest, RefusalShowsTheReasonAndSuccessPostsAndCloses) {
  Standard();
  FrameId pane = Open();
  Select(pane, L"Mira");
  Click(pane, PANE_SET);
  Type(pane, L"Mira");
  Click(Dialog(pane), DLG_CONFIRM);
  // Confirming closes the dialog and sends the name once; Set then stays off until a result for
  // kind 0 arrives.
  EXPECT_FALSE(Dialog(pane));
  ASSERT_EQ(g_named.size(), 1u);
  EXPECT_EQ(g_named[0].kind, 0u);
  EXPECT_EQ(g_named[0].name, L"Mira");
  EXPECT_FALSE(SetOn(pane));
  // Another kind's results are not this pane's.
  const uint32_t otherRefused[2] = {5, 2}, otherDone[1] = {8};
  // Broadcasts reach every pane, so a pane must look at the kind. A refusal for kind 5 and a
  // completion for kind 8 both come while kind 0 is awaited, and either would end the wait if the
  // kind were not compared.
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)otherRefused, nullptr);
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)otherDone, nullptr);
  EXPECT_TRUE(g_errors.empty());
  EXPECT_FALSE(Closed());
  // Refused: reason 2's text, Set back.
  const uint32_t refused[2] = {0, 2};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, PANE_ERROR);
  EXPECT_EQ(g_errors[0].coded, std::wstring(TextEncode(58770)));
  EXPECT_TRUE(SetOn(pane));
  // A repeated result with nothing out is ignored.
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  EXPECT_EQ(g_errors.size(), 1u);
  // Again, now done: the chat line names the new name, the window closes.
  Click(pane, PANE_SET);
  Type(pane, L"Mira");
  Click(Dialog(pane), DLG_CONFIRM);
  // A completion carries the kind alone, without a reason word.
  const uint32_t done[1] = {0};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].type, (uint32_t)COMM_TYPE_SYSTEM);
  // The 0 ends the list of parameter and value pairs given to TextEncodeF.
  EXPECT_EQ(g_posted[0].coded, std::wstring(TextEncodeF(58769, TEXT_PARAM_STR1, L"Mira", 0)));
  EXPECT_TRUE(Closed());
}

TEST_F(VnAcctNameTest, DoublePressAsksAndExitCloses) {
  Standard();
  FrameId pane = Open();
  const int32_t zed = CodeOf(pane, L"Zed");
  FrameId       entry = FrameGetChild(List(pane), zed);
  ASSERT_TRUE(entry);
  // The two notifies are sent from the entry's own frame, in the order in which a real double
  // press would bring them: the selection has to be on Zed before Set is pressed.
  FrameNotify(entry, 7, 0, nullptr);  // a left press selects
  FrameNotify(entry, 8, 0, nullptr);  // a double press presses Set
  ASSERT_TRUE(Dialog(pane));
  // Exit must close the window although the dialog is still open.
  Click(pane, PANE_EXIT);
  EXPECT_TRUE(Closed());
}

// The login's account list sorts with the same compare.
TEST_F(VnAcctNameTest, CompareOverTheShorterName) {
  g_summaries = {{0, L"Ann"}, {0, L"Anna"}, {0, L"Bea"}, {0, L"adam"}};
  FrameId pane = Open();
  FrameId list = List(pane);
  // The compare takes entry frames and not names, so each name is first turned into its code and
  // then into the list's child.
  auto    at = [&](const wchar_t* n) { return FrameGetChild(list, CodeOf(pane, n)); };
  // Ann and Anna agree over three letters, the shorter length, so the result is 0 although the
  // names differ. The order of such entries is therefore not decided by the compare.
  EXPECT_EQ(VnAcctNameCompare(at(L"Ann"), at(L"Anna")), 0);
  EXPECT_LT(VnAcctNameCompare(at(L"Anna"), at(L"Bea")), 0);
  EXPECT_GT(VnAcctNameCompare(at(L"adam"), at(L"Bea")), 0);
  // Equal over the shorter length: kept in the server's order.
  EXPECT_EQ(Entries(pane), (std::vector<std::wstring>{L"Ann", L"Anna", L"Bea", L"adam"}));
}

// A player's coded name: text 5.
const wchar_t* const kCodedName = L"\x0105";

// ---- the registration pane ----

enum : int32_t { REG_REGISTER = 0, REG_LEAVE = 1, REG_VIEW = 2, REG_TEXT = 3, REG_GOLD = 4, REG_ERROR = 5 };

// Covers the registration pane, kind 8. It has two forms, chosen by g_ownGuild: a text with Leave
// for a guild's member, or the name and tag entry with Register and the price for a player without
// one.
class VnGuildRegisterTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnGuildDoubles::Reset();
  }
  // The price ends up in the record's third word; tests set g_gold against it, either before
  // opening or later with a broadcast.
  FrameId Open(uint32_t price) {
    const VendorServiceDesc desc = {8, 9, price, 1};
    FrameId pane = FrameCreate(parent, 0, 7, VendorGuildRegisterProc, (uintptr_t)&desc, nullptr);
    FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{600, 500});
    FrameLayoutPass();
    Notes().clear();
    return pane;
  }
  static FrameId Entry(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(pane, REG_VIEW), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // As typed into the name (0) or tag (1) creator's edit box.
  static void Type(FrameId pane, int32_t which, const wchar_t* text) {
    // The edit box lies deep: the pane's view holds a page, the page holds the two creators, and
    // the creator holds the box.
    FrameId edit = FrameGetChild(FrameGetChild(Entry(pane), which), NAME_CREATOR_CHILD_EDIT);
    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
    ASSERT_TRUE(edit);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static bool RegisterOn(FrameId pane) { return FrameIsEnabled(FrameGetChild(pane, REG_REGISTER)); }
  static void Click(FrameId pane, int32_t code) {
    FrameSendMessage(FrameGetChild(pane, code), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
  bool Closed() {
    for (const CtlNote& n : Notes())
      if (n.notifyId == VENDOR_NOTIFY_CLOSE)
        return true;
    return false;
  }
};

// A member sees the guild's name and a way to leave, and none of the children of the entry form
// exist.
TEST_F(VnGuildRegisterTest, WithAGuildOnlyItsNameAndLeave) {
  g_ownGuild = 4;
  g_guildName = L"Old Guard";
  FrameId pane = Open(100);
  ASSERT_TRUE(FrameGetChild(pane, REG_TEXT));
  EXPECT_TRUE(FrameGetChild(pane, REG_LEAVE));
  EXPECT_FALSE(FrameGetChild(pane, REG_REGISTER));
  EXPECT_FALSE(FrameGetChild(pane, REG_VIEW));
  EXPECT_FALSE(FrameGetChild(pane, REG_GOLD));
  // Gold and results are not heard in this mode.
  g_gold = 500;
  // The 500 gold would cover the price of 100, yet this form has no button to turn on, and the
  // joined message that closes the other form must not close this one.
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, nullptr, nullptr);
  FrameBroadcastMessage(UI_MSG_GUILD_JOINED, nullptr, nullptr);
  EXPECT_FALSE(Closed());
  Click(pane, REG_LEAVE);
  EXPECT_TRUE(Closed());
}

TEST_F(VnGuildRegisterTest, LeavingTheGuildShowsTheFormAndJoiningCloses) {
  g_ownGuild = 4;
  g_guildName = L"Old Guard";
  FrameId pane = Open(100);
  // The guild is cleared before the reset is broadcast, because the pane has to find g_ownGuild at
  // 0 when it reacts and chooses its form.
  g_ownGuild = 0;
  FrameBroadcastMessage(UI_MSG_GUILD_RESET, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(pane, REG_TEXT));
  ASSERT_TRUE(FrameGetChild(pane, REG_VIEW));
  ASSERT_TRUE(Entry(pane));
  EXPECT_TRUE(FrameGetChild(pane, REG_REGISTER));
  // The gold child keeps its amount as user data, which lets the tests read a price without
  // decoding any text. The 100 comes from the record given at creation, so the pane must have kept
  // it.
  EXPECT_EQ(FrameGetUserData(FrameGetChild(pane, REG_GOLD)), 100u);
  // A second reset changes nothing; the own guild's details close the window.
  FrameBroadcastMessage(UI_MSG_GUILD_RESET, nullptr, nullptr);
  EXPECT_TRUE(FrameGetChild(pane, REG_VIEW));
  EXPECT_FALSE(Closed());
  FrameBroadcastMessage(UI_MSG_GUILD_JOINED, nullptr, nullptr);
  EXPECT_TRUE(Closed());
}

TEST_F(VnGuildRegisterTest, RegisterNeedsGoldAndAValidNameAndTag) {
  g_gold = 99;
  FrameId pane = Open(100);
  EXPECT_FALSE(RegisterOn(pane));
  Type(pane, 0, L"Test Guild");
  Type(pane, 1, L"TG");
  EXPECT_FALSE(RegisterOn(pane));  // 99 gold of 100
  g_gold = 100;
  // Gold alone turns the button on here, since the name and tag were valid already.
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, nullptr, nullptr);
  EXPECT_TRUE(RegisterOn(pane));
  // Tags of 2 and 4 characters pass, those of 1 and 5 fail, and so does a name of two letters or
  // none. The valid pair comes in again at the end to show that nothing lingers from the refused
  // ones.
  const struct {
    const wchar_t* name;
    const wchar_t* tag;
    bool           on;
  } cases[] = {
      {L"Test Guild", L"T", false},     {L"Test Guild", L"TG", true},   {L"Test Guild", L"TGXYZ", false},
      {L"Test Guild", L"TGXY", true},   {L"Te", L"TG", false},          {L"", L"TG", false},
      {L"Test Guild", L"", false},      {L"Test Guild", L"TG", true},
  };
  for (const auto& c : cases) {
    // Both boxes are filled in each round, since they keep their text from the round before.
    // Between the two calls the old tag stands beside the new name; only the state after both is
    // checked.
    Type(pane, 0, c.name);
    Type(pane, 1, c.tag);
    EXPECT_EQ(RegisterOn(pane), c.on) << std::wstring(c.name).size() << " and " << std::wstring(c.tag).size();
  }
}

TEST_F(VnGuildRegisterTest, RegisteringSendsNameTagAndPriceThenFollowsTheResult) {
  g_gold = 1000;
  FrameId pane = Open(100);
  Type(pane, 0, L"Test Guild");
  Type(pane, 1, L"TG");
  ASSERT_TRUE(RegisterOn(pane));
  Click(pane, REG_REGISTER);
  ASSERT_EQ(g_registered.size(), 1u);
  EXPECT_EQ(g_registered[0].price, 100u);
  EXPECT_EQ(g_registered[0].name, L"Test Guild");
  EXPECT_EQ(g_registered[0].tag, L"TG");
  // Register goes off while the answer is awaited, although gold, name and tag are all still good.
  EXPECT_FALSE(RegisterOn(pane));
  // A gold change while the server answers offers no second request.
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, nullptr, nullptr);
  EXPECT_FALSE(RegisterOn(pane));
  // The press is tried as well, so the count of requests proves the block and not merely the look
  // of the button.
  Click(pane, REG_REGISTER);
  EXPECT_EQ(g_registered.size(), 1u);
  // Other kinds' results are not this pane's.
  const uint32_t other[2] = {9, 14};
  // The reason is 14 here too, so the kind, 9 in place of 8, is the one thing that lets the pane
  // pass over it.
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)other, nullptr);
  EXPECT_TRUE(g_errors.empty());
  // Refused for a taken name: its text names the typed guild name.
  const uint32_t taken[2] = {8, 14};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)taken, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, REG_ERROR);
  // Reason 14 takes the typed name as a string parameter; the refusal for reason 2 further down is
  // expected as plain text, without one.
  EXPECT_EQ(g_errors[0].coded,
            std::wstring(TextEncodeF(VendorTransactErrorText(8, 14), TEXT_PARAM_STR1, L"Test Guild", 0)));
  // The refusal gives Register back at once, without typing again, so the name and tag must have
  // survived the request.
  EXPECT_TRUE(RegisterOn(pane));
  // Another reason: its plain text replaces the earlier one.
  Click(pane, REG_REGISTER);
  const uint32_t refused[2] = {8, 2};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 2u);
  EXPECT_EQ(g_errors[1].coded, std::wstring(TextEncode(VendorTransactErrorText(8, 2))));
  // Done: the window closes.
  Click(pane, REG_REGISTER);
  const uint32_t done[1] = {8};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  EXPECT_TRUE(Closed());
}

// ---- the guild services pane ----

enum : int32_t { SVC_BUY = 1, SVC_LEAVE = 2, SVC_LIST = 3, SVC_DETAIL = 4, SVC_ERROR = 5 };
// List entries and the detail frame use the same child codes, so helpers such as Owned work on
// both.
enum : int32_t { ENTRY_OWNED = 1, ENTRY_NAME = 2, ENTRY_GOLD = 4 };

// Covers the guild services pane, kind 5. Its record holds a mask of offered and a mask of owned
// services, where bit n stands for service n: 0x6 means services 1 and 2, and 0x7FFE means 1 to
// 14.
class VnGuildServicesTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnGuildDoubles::Reset();
  }
  // The height can be chosen because the pane hides its detail when it is too low for it.
  FrameId Open(uint32_t offered, uint32_t owned, float height = 500) {
    const VnGuildServiceDesc desc = {{5, 9, 0, 1}, {offered, owned, 0}};
    FrameId pane = FrameCreate(parent, 0, 7, VendorGuildAddServiceProc, (uintptr_t)&desc, nullptr);
    FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{600, height});
    FrameLayoutPass();
    Notes().clear();
    return pane;
  }
  static FrameId List(FrameId pane) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(pane, SVC_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  // Collects the child codes in list order. In this pane a code is the service's number, so the
  // result can be compared with the offered mask directly.
  static std::vector<int32_t> Codes(FrameId pane) {
    std::vector<int32_t> out;
    FrameId              item = 0;
    int32_t              code = -1;
    CtlFrameListRelative rel = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    while (FrameSendMessage(List(pane), CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr) && item) {
      out.push_back(code);
      rel = {CTL_FRAMELIST_AFTER, code, &item, &code};
      item = 0;
    }
    return out;
  }
  static FrameId Buy(FrameId pane) { return FrameGetChild(pane, SVC_BUY); }
  static bool    Owned(FrameId entry) { return FrameIsShown(FrameGetChild(entry, ENTRY_OWNED)); }
  static std::wstring Name(uint32_t service) {
    // Text numbers indexed by service, 1 to 14; the 0 in front only keeps the places in step. The
    // index is not checked, so callers must stay below 15.
    const uint32_t names[15] = {0, 986, 988, 990, 992, 994, 996, 998, 1000, 1002, 1004, 1006, 79112, 79114, 79116};
    return TextEncode(names[service]);
  }
  // The count is asked first, because indexing g_tips with a frame that has no tooltip would add
  // an empty entry for it.
  static std::wstring Tip(FrameId f) { return g_tips.count(f) ? g_tips[f] : L""; }
};

TEST_F(VnGuildServicesTest, OfferedServicesListedOwnedOnesMarked) {
  // The server's masks carry bits past service 14: dropped.
  FrameId pane = Open(0xFFFFFFFE, 0x80000006);
  std::vector<int32_t> expected;
  for (int32_t s = 1; s < 15; ++s)
    expected.push_back(s);
  EXPECT_EQ(Codes(pane), expected);
  for (int32_t s = 1; s < 15; ++s) {
    FrameId entry = FrameGetChild(List(pane), s);
    EXPECT_EQ(Owned(entry), s == 1 || s == 2) << s;
    // An entry shows either the owned mark or the price, so the two conditions are exact
    // opposites.
    EXPECT_EQ(FrameIsShown(FrameGetChild(entry, ENTRY_GOLD)), !(s == 1 || s == 2)) << s;
    EXPECT_EQ(FrameGetUserData(FrameGetChild(entry, ENTRY_NAME)), (uint32_t)s);
  }
  EXPECT_EQ(FrameGetUserData(FrameGetChild(FrameGetChild(List(pane), 3), ENTRY_GOLD)), 50000u);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(FrameGetChild(List(pane), 14), ENTRY_GOLD)), 10000u);
  // The list selects its first entry, an owned one: Buy off, tooltip 984.
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_EQ(Tip(Buy(pane)), std::wstring(TextEncodeF(984, TEXT_PARAM_SEG1, Name(1).c_str(), 0)));
}

TEST_F(VnGuildServicesTest, NothingOfferedNothingToBuy) {
  // Only bits past service 14: no entry, Buy off without a tooltip.
  FrameId pane = Open(0xFFFF8000, 0);
  EXPECT_TRUE(Codes(pane).empty());
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_EQ(Tip(Buy(pane)), L"");
  // The press on a button that is off, with no service selected, must not send a purchase.
  FrameSendMessage(Buy(pane), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_TRUE(g_bought.empty());
}

TEST_F(VnGuildServicesTest, BuyButtonFollowsSelectionOwnershipAndGold) {
  // One short of the 50000 that service 3 costs, so the first shortfall is 1; once g_gold drops to
  // 0 it is the full 50000.
  g_gold = 49999;
  FrameId pane = Open(0x7FFE, 0x6);
  // An owned service: off, tooltip 984 naming it.
  CtlFrameListSelectItem(List(pane), 2);
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_EQ(Tip(Buy(pane)), std::wstring(TextEncodeF(984, TEXT_PARAM_SEG1, Name(2).c_str(), 0)));
  // Fetched once and read again after each selection: the detail is told of another service while
  // its frame stays the same.
  FrameId detail = FrameGetChild(pane, SVC_DETAIL);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(detail, ENTRY_NAME)), 2u);
  EXPECT_TRUE(Owned(detail));
  // Short of gold: off, tooltip 983 with the service and the shortfall.
  CtlFrameListSelectItem(List(pane), 3);
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  // The shortfall is coded text in its own right, text 1 with the number in it, and goes in as the
  // second segment parameter after the service's name.
  EXPECT_EQ(Tip(Buy(pane)), std::wstring(TextEncodeF(983, TEXT_PARAM_SEG1, Name(3).c_str(), TEXT_PARAM_SEG1 + 1,
                                                    TextEncodeF(1, TEXT_PARAM_NUM1, 1, 0), 0)));
  EXPECT_EQ(FrameGetUserData(FrameGetChild(detail, ENTRY_NAME)), 3u);
  EXPECT_FALSE(Owned(detail));
  EXPECT_EQ(FrameGetUserData(FrameGetChild(detail, ENTRY_GOLD)), 50000u);
  // The gold arrives: on, no tooltip; and leaves again.
  g_gold = 50000;
  // The selection does not change here, so the broadcast alone has to bring the button and its
  // tooltip up to date.
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(Buy(pane)));
  EXPECT_EQ(Tip(Buy(pane)), L"");
  g_gold = 0;
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_EQ(Tip(Buy(pane)), std::wstring(TextEncodeF(983, TEXT_PARAM_SEG1, Name(3).c_str(), TEXT_PARAM_SEG1 + 1,
                                                    TextEncodeF(1, TEXT_PARAM_NUM1, 50000, 0), 0)));
}

TEST_F(VnGuildServicesTest, PurchaseRefusedThenDone) {
  g_gold = 100000;
  FrameId pane = Open(0x7FFE, 0x6);
  CtlFrameListSelectItem(List(pane), 3);
  FrameSendMessage(Buy(pane), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  ASSERT_EQ(g_bought.size(), 1u);
  EXPECT_EQ(g_bought[0].service, 3u);
  EXPECT_EQ(g_bought[0].gold, 50000u);
  // The pending purchase turns Buy off: 100000 gold covers the price, and service 3 is not owned.
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  // Pending: no second request, other kinds ignored.
  FrameSendMessage(Buy(pane), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  const uint32_t other[1] = {6};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)other, nullptr);
  EXPECT_EQ(g_bought.size(), 1u);
  // Taking the completion of kind 6 for its own would have marked service 3 as owned without a
  // purchase.
  EXPECT_FALSE(Owned(FrameGetChild(List(pane), 3)));
  const uint32_t refused[2] = {5, 2};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, SVC_ERROR);
  EXPECT_EQ(g_errors[0].coded, std::wstring(TextEncode(VendorTransactErrorText(5, 2))));
  // After the refusal the same selection can be bought again, so the pending state must be gone.
  EXPECT_TRUE(FrameIsEnabled(Buy(pane)));
  // A double press on the entry buys again; done marks it owned.
  FrameNotify(FrameGetChild(List(pane), 3), 8, 0, nullptr);
  ASSERT_EQ(g_bought.size(), 2u);
  const uint32_t done[1] = {5};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  // The entry and the detail are separate frames showing the same service, so both have to be told
  // that it is owned now.
  EXPECT_TRUE(Owned(FrameGetChild(List(pane), 3)));
  EXPECT_TRUE(Owned(FrameGetChild(pane, SVC_DETAIL)));
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].type, (uint32_t)COMM_TYPE_SYSTEM);
  EXPECT_EQ(g_posted[0].coded, std::wstring(TextEncodeF(1834, TEXT_PARAM_SEG1, Name(3).c_str(), 0)));
  // Buy is off for a new reason: the tooltip is 984, already owned, and not 983, short of gold.
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_EQ(Tip(Buy(pane)), std::wstring(TextEncodeF(984, TEXT_PARAM_SEG1, Name(3).c_str(), 0)));
  // A repeated result with nothing pending does nothing.
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  EXPECT_EQ(g_posted.size(), 1u);
  FrameSendMessage(FrameGetChild(pane, SVC_LEAVE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  bool closed = false;
  for (const CtlNote& n : Notes())
    closed |= n.notifyId == VENDOR_NOTIFY_CLOSE;
  EXPECT_TRUE(closed);
}

// Only the two sides are fixed, shown at a height of 600 and hidden at 250; the exact limit
// between them is left open.
TEST_F(VnGuildServicesTest, DetailHiddenWhenThePaneIsTooLow) {
  FrameId tall = Open(0x7FFE, 0, 600);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(tall, SVC_DETAIL)));
  FrameId low = Open(0x7FFE, 0, 250);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(low, SVC_DETAIL)));
}

// ---- the faction pane ----

enum : int32_t { FAC_DESC = 0, FAC_TITLE = 1, FAC_GIVE = 2, FAC_LEAVE = 3, FAC_CONFIRM = 4, FAC_ERROR = 5 };
// Children of the confirmation panel, which is itself the pane's child FAC_CONFIRM; reaching them
// takes two steps.
enum : int32_t { PANEL_TEXT = 1, PANEL_NAME = 2 };

// Covers the faction pane, kind 6, whose record starts with the faction. The player has to type
// the character's own name before Give comes on, and the pane learns that name through a decode
// request, which the tests answer by calling Decoded.
class VnGuildFactionTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnGuildDoubles::Reset();
  }
  // A guild member of an alliance of faction 0 with the given points.
  void Member(int32_t stat1, int32_t stat3) {
    g_ownGuild = 4;
    g_allianceFaction = 0;
    g_alliancePoints = 123456;
    g_allianceLeader = 9;
    g_leaderName = L"Lead Guild";
    // With faction 0 the points to give are in stat 1; stat 3 belongs to the rival side and blocks
    // the gift when it is the higher one.
    g_stats[1] = stat1;
    g_stats[3] = stat3;
    // A coded name makes the pane ask for its decoding, so a test that needs the name has to call
    // Decoded after Open.
    g_playerCoded = kCodedName;
  }
  FrameId Open(uint32_t faction) {
    const VnGuildServiceDesc desc = {{6, 9, 0, 1}, {faction, 0, 0}};
    FrameId pane = FrameCreate(parent, 0, 7, VendorGuildAdjustFactionProc, (uintptr_t)&desc, nullptr);
    FrameSetRectOrigin(pane, FramePoint{0, 0}, FramePoint{300, 500});
    FrameLayoutPass();
    Notes().clear();
    return pane;
  }
  // Plays the decoder's part: the plain name goes straight to the pane as a decoded-text message.
  static void Decoded(FrameId pane, const wchar_t* name) {
    FrameDecodedText decoded = {0, name};
    IFrame::Send(IFrame::Get(pane), FRAME_MSG_DECODED_TEXT, &decoded, nullptr);
  }
  static void Type(FrameId pane, const wchar_t* text) {
    FrameId edit = FrameGetChild(FrameGetChild(pane, FAC_CONFIRM), PANEL_NAME);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    // An empty array gives an empty string; its pointer is not read.
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  static std::wstring Desc(uint32_t text, uint32_t points, const wchar_t* name) {
    // The numbers are the alliance's points as Member sets them, the player's points and the 5000
    // that a gift takes. Every description is expected with the same parameters, so cases differ
    // only in the text and the points.
    return TextEncodeF(text, TEXT_PARAM_NUM1, 123456, TEXT_PARAM_NUM1 + 1, points, TEXT_PARAM_NUM1 + 2, 5000,
                       TEXT_PARAM_STR1, name, TEXT_PARAM_STR1 + 1, L"Lead Guild", 0);
  }
  // A child that does not exist counts as not shown, so a test need not know whether the pane
  // hides it or never made it.
  static bool Shown(FrameId pane, int32_t code) {
    FrameId f = FrameGetChild(pane, code);
    return f && FrameIsShown(f);
  }
  static bool GiveOn(FrameId pane) { return FrameIsEnabled(FrameGetChild(pane, FAC_GIVE)); }
  // The pane's own decode requests (the controls ask for theirs too).
  static std::vector<std::wstring> DecodesOf(FrameId pane) {
    std::vector<std::wstring> out;
    for (const Decode& d : g_decodes)
      if (d.frame == pane)
        out.push_back(d.coded);
    return out;
  }
  static void Stat(uint32_t stat, int32_t value) {
    // Stored before the broadcast, which names the stat but does not carry its value.
    g_stats[stat] = value;
    FrameBroadcastMessage(CHAR_UI_STAT, &stat, nullptr);
  }
};

TEST_F(VnGuildFactionTest, FactionOtherThanZeroOrOneOffersNothing) {
  // With 9000 points the player could give, so the faction alone is what stops the pane from
  // offering it.
  Member(9000, 0);
  for (uint32_t faction : {2u, 4u, 0xFFFFFFFFu}) {
    FrameId pane = Open(faction);
    EXPECT_FALSE(FrameGetChild(pane, FAC_TITLE)) << faction;
    EXPECT_FALSE(FrameGetChild(pane, FAC_CONFIRM)) << faction;
    EXPECT_FALSE(FrameGetChild(pane, FAC_GIVE)) << faction;
    EXPECT_TRUE(FrameGetChild(pane, FAC_LEAVE)) << faction;
    FrameBroadcastMessage(UI_MSG_GUILD_FACTION, nullptr, nullptr);
    EXPECT_TRUE(DecodesOf(pane).empty()) << faction;
    // Each round's pane is removed before the next opens, so that a broadcast is heard by one pane
    // at a time.
    FrameDestroy(pane);
  }
}

TEST_F(VnGuildFactionTest, DescriptionsByPointsGuildAndAlliance) {
  // With stat 1 at 5000 the player is able and reads 1011; from 2500 up to 4999 the text is 1016,
  // and below that 1014. A higher stat 3 gives 1013, no guild 1017 and an alliance of the other
  // faction 1015; in these last three the title goes too.
  const struct {
    bool     guild;
    int32_t  stat1, stat3;
    uint32_t alliance;
    uint32_t desc;
    bool     title, able;
  } cases[] = {
      {true, 4999, 0, 0, 1016, true, false},   {true, 5000, 0, 0, 1011, true, true},
      {true, 2499, 0, 0, 1014, true, false},   {true, 2500, 0, 0, 1016, true, false},
      {true, 5000, 5000, 0, 1011, true, true},  // tied: either faction
      {true, 5000, 5001, 0, 1013, false, false}, {false, 5000, 0, 0, 1017, false, false},
      {true, 5000, 0, 1, 1015, false, false},
  };
  for (const auto& c : cases) {
    // Sets every value afresh in each round, so a guild taken away for one case is back for the
    // next.
    Member(c.stat1, c.stat3);
    if (!c.guild)
      g_ownGuild = 0;
    g_allianceFaction = c.alliance;
    FrameId pane = Open(0);
    Decoded(pane, L"Aria Stone");
    EXPECT_EQ(Coded(FrameGetChild(pane, FAC_DESC)), Desc(c.desc, (uint32_t)c.stat1, L"Aria Stone")) << c.desc;
    EXPECT_EQ(Shown(pane, FAC_TITLE), c.title) << c.desc;
    EXPECT_EQ(Shown(pane, FAC_CONFIRM), c.able) << c.desc;
    EXPECT_EQ(Shown(pane, FAC_GIVE), c.able) << c.desc;
    FrameDestroy(pane);
  }
}

TEST_F(VnGuildFactionTest, PointsArrivingMakeThePlayerAble) {
  Member(4999, 0);
  FrameId pane = Open(0);
  Decoded(pane, L"Aria Stone");
  EXPECT_FALSE(Shown(pane, FAC_GIVE));
  Stat(2, 9000);  // another stat: nothing
  EXPECT_FALSE(Shown(pane, FAC_GIVE));
  // Reaches the limit of 5000 exactly while the pane is open, so the buttons appear and the
  // description has to move from 1016 to 1011 as well.
  Stat(1, 5000);
  EXPECT_TRUE(Shown(pane, FAC_GIVE));
  EXPECT_TRUE(Shown(pane, FAC_CONFIRM));
  EXPECT_EQ(Coded(FrameGetChild(pane, FAC_DESC)), Desc(1011, 5000, L"Aria Stone"));
  // Leaving the guild: nothing to give.
  g_ownGuild = 0;
  FrameBroadcastMessage(UI_MSG_GUILD_RESET, nullptr, nullptr);
  EXPECT_FALSE(Shown(pane, FAC_GIVE));
  EXPECT_FALSE(Shown(pane, FAC_TITLE));
}

// Goes through a whole gift: the name is decoded, typed, sent, refused, sent again by Enter and
// completed.
TEST_F(VnGuildFactionTest, OwnNameConfirmsThenGivesAndFollowsTheResult) {
  Member(6000, 0);
  FrameId pane = Open(0);
  // The pane itself asks once, with the coded name just as the server gave it.
  EXPECT_EQ(DecodesOf(pane), std::vector<std::wstring>{kCodedName});
  Decoded(pane, L"Aria Stone");
  FrameId panel = FrameGetChild(pane, FAC_CONFIRM);
  EXPECT_EQ(Coded(FrameGetChild(panel, PANEL_TEXT)),
            std::wstring(TextEncodeF(1020, TEXT_PARAM_STR1, L"Aria Stone", TEXT_PARAM_STR1 + 1, L"Lead Guild", 0)));
  EXPECT_FALSE(GiveOn(pane));
  // One letter short, exact, and one letter too long: only the exact name turns Give on, and a
  // further letter turns it off again.
  Type(pane, L"Aria Ston");
  EXPECT_FALSE(GiveOn(pane));
  Type(pane, L"Aria Stone");
  EXPECT_TRUE(GiveOn(pane));
  Type(pane, L"Aria Stones");
  EXPECT_FALSE(GiveOn(pane));
  Type(pane, L"Aria Stone");
  FrameSendMessage(FrameGetChild(pane, FAC_GIVE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  ASSERT_EQ(g_adjusted.size(), 1u);
  EXPECT_EQ(g_adjusted[0].a, 0u);
  EXPECT_EQ(g_adjusted[0].faction, 0u);
  // The player holds 6000, but 5000 is sent: a gift has a fixed size and does not take the whole
  // balance.
  EXPECT_EQ(g_adjusted[0].points, 5000u);
  EXPECT_FALSE(GiveOn(pane));
  EXPECT_FALSE(FrameIsEnabled(panel));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(panel, PANEL_NAME)));
  // Issued: Enter gives nothing more; another kind's result is ignored.
  FrameNotify(FrameGetChild(panel, PANEL_NAME), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  const uint32_t other[2] = {5, 2};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)other, nullptr);
  EXPECT_EQ(g_adjusted.size(), 1u);
  EXPECT_TRUE(g_errors.empty());
  const uint32_t refused[2] = {6, 2};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, FAC_ERROR);
  EXPECT_EQ(g_errors[0].coded, std::wstring(TextEncode(VendorTransactErrorText(6, 2))));
  EXPECT_TRUE(GiveOn(pane));
  EXPECT_TRUE(FrameIsEnabled(panel));
  // Enter with the matching name gives; done makes the pane usable again.
  FrameNotify(FrameGetChild(panel, PANEL_NAME), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
  ASSERT_EQ(g_adjusted.size(), 2u);
  const uint32_t done[1] = {6};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  // The typed name is still in the box, so Give is on again without typing.
  EXPECT_TRUE(GiveOn(pane));
}

// The name box keeps words capitalised: a name with other capitals than the
// box writes is never confirmed, whatever is typed.
TEST_F(VnGuildFactionTest, OtherCapitalsDoNotConfirm) {
  Member(6000, 0);
  FrameId pane = Open(0);
  Decoded(pane, L"aria stone");
  // The decoded name is all in small letters. Typing it exactly fails as well, because the box
  // holds Aria Stone by then.
  for (const wchar_t* typed : {L"aria stone", L"Aria Stone", L"ARIA STONE"}) {
    Type(pane, typed);
    EXPECT_FALSE(GiveOn(pane)) << std::wstring(typed).size();
  }
}

// Before the player's name is known nothing confirms; it is asked for once
// it is known.
TEST_F(VnGuildFactionTest, NameNotKnownYetKeepsGiveOff) {
  Member(6000, 0);
  g_playerCoded = nullptr;
  FrameId pane = Open(0);
  EXPECT_TRUE(DecodesOf(pane).empty());
  EXPECT_TRUE(Shown(pane, FAC_GIVE));
  // An empty box beside a name that is not known yet must not pass as two equal texts.
  Type(pane, L"");
  EXPECT_FALSE(GiveOn(pane));
  Type(pane, L"Aria Stone");
  EXPECT_FALSE(GiveOn(pane));
  g_playerCoded = kCodedName;
  // The step from 6000 to 6001 changes nothing about what the player may do; it gives the pane an
  // occasion to look for the name again, now that there is one.
  Stat(1, 6001);
  EXPECT_EQ(DecodesOf(pane), std::vector<std::wstring>{kCodedName});
  Decoded(pane, L"Aria Stone");
  EXPECT_TRUE(GiveOn(pane));  // the typed name now matches
}

// The server's name of the player that is not coded text is never decoded
// (the decoder stops on it): the plain character name confirms instead.
TEST_F(VnGuildFactionTest, NameNotCodedTakesTheCharacterName) {
  Member(6000, 0);
  // Plain text, where the other tests use kCodedName. No decode request may follow, so Decoded is
  // not called and the name to match comes from g_playerName.
  g_playerCoded = L"Aria Stone";
  g_playerName = L"Aria Stone";
  FrameId pane = Open(0);
  EXPECT_TRUE(DecodesOf(pane).empty());
  Type(pane, L"Aria Ston");
  EXPECT_FALSE(GiveOn(pane));
  Type(pane, L"Aria Stone");
  EXPECT_TRUE(GiveOn(pane));
  // Without a character name nothing confirms.
  FrameDestroy(pane);
  // Changed while no pane is open, so the next one starts without it; the server's name is still
  // plain text and cannot stand in.
  g_playerName = nullptr;
  pane = Open(0);
  EXPECT_TRUE(DecodesOf(pane).empty());
  Type(pane, L"Aria Stone");
  EXPECT_FALSE(GiveOn(pane));
}

}  // namespace
