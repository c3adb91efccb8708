// The guild window's frames over the recording graphics back end and the
// real coded-text encoder, with doubles of the guild client (rank gates
// answering inside the request, as the client does), the chat log, sounds,
// error boxes and gold (testing/guild_doubles.cpp). Texts are compared as
// coded strings made from the tables' text ids and parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/guild/guildwnd.h"
#include "ov/ui/game/guild/testing/guild_doubles.h"

namespace {

using namespace guild_doubles;

// A null pointer becomes the empty string, since constructing a wstring from null is undefined.
std::wstring S(const wchar_t* coded) { return coded ? coded : L""; }

// Hears the travel broadcast.
std::vector<std::vector<uint8_t>> s_travel;
// Records two broadcasts and passes every message on. The data is copied out, so a test can look
// at it after the sender's buffer is gone. Both ids must also be registered in SetUp for them to
// arrive here.
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 0x10000090 && data)
    W().privateChats.push_back(static_cast<const wchar_t*>(data));
  if (hdr->msgId == 0x10000177 && data) {
    const uint8_t* key = static_cast<const uint8_t*>(data);
    // All 16 bytes of the key are kept; the tests compare the first and the last of them.
    s_travel.push_back(std::vector<uint8_t>(key, key + 16));
  }
  return FrameCallNextProc(hdr, data, result);
}

// Gives each test a fresh property context, frame system, guild context and client state. The
// window is not opened here, because a test first sets the state the window reads while it is
// being created.
class GuildWndTest : public testing::Test {
 protected:
  void SetUp() override {
    m_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_prop);
    ClearWorld();
    s_travel.clear();
    GrDouble::Reset();
    TextDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1000, 800);
    m_root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(m_root, FramePoint{0, 0}, FramePoint{1000, 800});
    // The listener hangs under the root and not under the guild window, so it also hears frames
    // that tests create beside the window and outlives a window that is destroyed.
    m_listener = FrameCreate(m_root, 0, 90, ListenerProc, 0, nullptr);
    FrameRegisterMessage(m_listener, 0x10000177);
    FrameRegisterMessage(m_listener, 0x10000090);
    GuildContextCreate();
  }
  // Undoes SetUp from the guild context back to the property context. The transaction manager
  // asserts that no other exists when it is created, so a window left open by one test must be
  // gone before the next test opens its own.
  void TearDown() override {
    GuildContextDestroy();
    FrameShutdown();
    TextFreeScratch();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    ClearWorld();
  }
  // Fill W() first: creating the window builds its page at once from the ready flag and the own
  // guild index. Later changes need a broadcast to be noticed.
  void Open() {
    m_window = FrameCreate(m_root, 0, 32, GmGuildProc, 0, L"Guild");
    FrameSetRectOrigin(m_window, FramePoint{0, 0}, FramePoint{600, 600});
    Settle();
  }
  // Texts are completed before each layout pass, so the pass works with decoded text. The three
  // rounds let a later pass pick up what an earlier one set off; the number is fixed, not a wait
  // until nothing changes.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  // The const is cast away only to fit the frame call. The data needs to live no longer than the
  // broadcast itself.
  static void Broadcast(uint32_t msg, const void* data = nullptr) {
    FrameBroadcastMessage(msg, const_cast<void*>(data), nullptr);
  }
  FrameId Page() const { return FrameGetChild(m_window, GUILD_WND_CHILD_PAGE); }
  // Reads the text before decoding, so it can be compared with what the encoder makes from a text
  // id and parameters. A control without a text gives the empty string.
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : L"";
  }
  // Sends the click message straight to the button, without any mouse position or press and
  // release.
  static void Click(FrameId button) { FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  // The entries frame list of an invitation list.
  static FrameId Entries(FrameId list) {
    // Stays 0 if the list has no view, so callers then work on frame 0. The page is returned
    // through the message's result pointer.
    FrameId page = 0;
    if (FrameId view = FrameGetChild(list, 1))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The code is the invitation's index, passed in the pointer argument as a plain number. The
  // result starts at 0, which the tests read as "not listed".
  static FrameId EntryOf(FrameId list, int32_t code) {
    FrameId e = 0;
    FrameSendMessage(Entries(list), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)code, &e);
    return e;
  }
  static void Select(FrameId list, int32_t code) { CtlFrameListSelectItem(Entries(list), code); }
  // One letter each for child 2 (accept) and child 3 (decline): E is shown and enabled, s shown
  // but disabled, - hidden or absent. "sE" thus means that only declining is possible.
  static std::string Buttons(FrameId list) {
    std::string out;
    for (int32_t code : {2, 3}) {
      const FrameId b = FrameGetChild(list, code);
      out += !b || !FrameIsShown(b) ? "-" : FrameIsEnabled(b) ? "E" : "s";
    }
    return out;
  }
  // Sends one character message at a time, so the edit box reacts as it does to typing and its
  // owner can enable a button after the first letter.
  static void Type(FrameId edit, const std::wstring& text) {
    for (wchar_t ch : text) {
      FrameCharRecord c = {(uint32_t)ch, 0, 0};
      IFrame::Send(IFrame::Get(edit), FRAME_MSG_CHAR, &c, nullptr);
    }
  }
  // Goes as a key press and not as a character, unlike the letters sent by Type.
  static void Backspace(FrameId edit) {
    FrameKeyRecord k = {18, 0, 0};
    IFrame::Send(IFrame::Get(edit), FRAME_MSG_KEY_DOWN, &k, nullptr);
  }

  PropContext* m_prop     = nullptr;
  FrameId      m_root     = 0;
  FrameId      m_listener = 0;
  FrameId      m_window   = 0;
};

// ---- the window and its transactions

TEST_F(GuildWndTest, EmptyUntilTheDataThenPagesOrInvitations) {
  // The ready flag has not been set, so Build returns before it creates a page.
  Open();
  EXPECT_EQ(Page(), 0u) << "nothing before the guild data";
  // The client's state changes before the broadcast, because the window reads the state and takes
  // nothing from the message.
  W().ready = true;
  Broadcast(UI_MSG_GUILD_ROSTER_READY);
  ASSERT_NE(Page(), 0u);
  EXPECT_TRUE(FrameHasClass(Page(), GuildInvitePageProc)) << "no guild: the invitations";
  EXPECT_NE(FrameGetChild(Page(), 2), 0u) << "membership invitations for a player without a guild";
  // Joining a guild: the guild pages.
  W().ownIndex = 7;
  W().rank     = 3;
  // The window destroys the invitations page and builds anew; with the own index at 7 it now picks
  // the guild pages.
  Broadcast(UI_MSG_GUILD_JOINED);
  ASSERT_NE(Page(), 0u);
  EXPECT_TRUE(FrameHasClass(Page(), GuildPagesProc));
  // Child 3 of the guild pages holds the tabs. Pages count from 0, so page 3 is the fourth.
  EXPECT_TRUE(FrameHasClass(CtlPageGetPageFrame(FrameGetChild(Page(), 3), 3), GuildAlliancePageProc))
      << "the four pages under their tabs";
  // Leaving: the guild data cleared, the invitations again (not ready yet).
  W().ownIndex = 0;
  // With the flag down, Build still destroys the old page and then stops, which leaves the window
  // empty and not on an outdated page.
  W().ready    = false;
  Broadcast(UI_MSG_GUILD_RESET);
  EXPECT_EQ(Page(), 0u);
  W().ready = true;
  Broadcast(UI_MSG_GUILD_ROSTER_READY);
  EXPECT_TRUE(FrameHasClass(Page(), GuildInvitePageProc));
}

// Follows a refusal through the manager: the record is appended, the client double answers 25
// inside the request, the record is removed and the error shown, and the final lookup fails, so
// the call returns 0.
TEST_F(GuildWndTest, RankGateAnswersInsideTheCall) {
  W().ready = true;
  W().rank  = 3;
  Open();
  // An invitation needs rank 4: the guild client answers 25 at once.
  EXPECT_EQ(GuildTransactionBegin(TRANSACTION_INVITE_MEMBER, L"Ann", 0, L"Ann"), 0u);
  EXPECT_TRUE(W().requests.empty());
  EXPECT_EQ(GuildTransactionPendingCount(), 0u);
  ASSERT_EQ(W().errors.size(), 1u);
  // The manager gives its error boxes neither a parent nor a code, unlike the invitation editor's
  // own box further down.
  EXPECT_EQ(W().errors[0].parent, 0u) << "top level";
  EXPECT_EQ(W().errors[0].code, 0);
  EXPECT_EQ(W().errors[0].text, S(TextEncodeF(632, TEXT_PARAM_STR1, L"Ann", 0)));
}

TEST_F(GuildWndTest, TwoPendingFinishByIdAndIdZeroIsIgnored) {
  W().ready = true;
  W().rank  = 5;
  Open();
  // The name and the display name differ on purpose: the request must carry "Ann", the chat line
  // "Ann Shown".
  const uint32_t a = GuildTransactionBegin(TRANSACTION_PROMOTE, L"Ann", 0, L"Ann Shown");
  const uint32_t b = GuildTransactionBegin(TRANSACTION_REMOVE_GUILD, nullptr, 12, L"Far Guild");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  ASSERT_EQ(W().requests.size(), 2u);
  EXPECT_EQ(W().requests[0].msg, 187u);
  EXPECT_EQ(W().requests[0].id, a);
  EXPECT_EQ(W().requests[0].name, L"Ann");
  EXPECT_EQ(W().requests[1].msg, 183u);
  EXPECT_EQ(W().requests[1].index, 12u);
  EXPECT_EQ(GuildTransactionPendingCount(), 2u);
  // Numbering starts at 1, so 0 matches no record, and 999 has not been handed out. Neither may
  // touch the two pending records.
  Result(0, 0);  // a request sent outside the manager
  Result(999, 0);
  EXPECT_TRUE(W().chat.empty());
  EXPECT_EQ(GuildTransactionPendingCount(), 2u);
  // The second finishes first; the first keeps its record.
  Result(b, 13);
  // The finished record was the last one, in slot 1, so the count falls from 2 to 1 and slot 0
  // stays as it was.
  EXPECT_EQ(GuildTransactionPendingCount(), 1u);
  ASSERT_EQ(W().errors.size(), 1u);
  EXPECT_EQ(W().errors[0].text, S(TextEncodeF(28239, TEXT_PARAM_STR1, L"Far Guild", 0)));
  Result(a, 0);
  EXPECT_EQ(GuildTransactionPendingCount(), 0u);
  ASSERT_EQ(W().chat.size(), 1u);
  EXPECT_EQ(W().chat[0], S(TextEncodeF(1851, TEXT_PARAM_STR1, L"Ann Shown", 0)));
  // The id left the array with its first result, so a repeated result finds nothing and adds no
  // second line.
  Result(a, 0);  // once only
  EXPECT_EQ(W().chat.size(), 1u);
  EXPECT_TRUE(W().sounds.empty());
}

// Covers the ways a text is put together: success without a name, a failure with its own text, the
// generic failure, and a name that is too long.
TEST_F(GuildWndTest, OutcomeTexts) {
  W().ready = true;
  W().rank  = 5;
  Open();
  // No display name: the plain success text.
  uint32_t id = GuildTransactionBegin(TRANSACTION_LEAVE, nullptr, 0, nullptr);
  // A null display name leaves the record's zeroed buffer empty, so the success text is encoded
  // without a parameter.
  Result(id, 0);
  ASSERT_EQ(W().chat.size(), 1u);
  EXPECT_EQ(W().chat[0], S(TextEncode(27937)));
  // The default texts: code 11, and any other code with the action's name.
  id = GuildTransactionBegin(TRANSACTION_PROMOTE, L"Bo", 0, L"Bo");
  Result(id, 11);
  id = GuildTransactionBegin(TRANSACTION_PROMOTE, L"Bo", 0, L"Bo");
  Result(id, 40);
  ASSERT_EQ(W().errors.size(), 2u);
  EXPECT_EQ(W().errors[0].text, S(TextEncodeF(71292, TEXT_PARAM_STR1, L"Bo", 0)));
  // The action's name takes the first text slot, so the player's name goes into the second, STR1 +
  // 1. The code 40 fills the first number slot.
  EXPECT_EQ(W().errors[1].text, S(TextEncodeF(617, TEXT_PARAM_SEG1, TextEncode(606), TEXT_PARAM_STR1 + 1, L"Bo",
                                              TEXT_PARAM_NUM1, 40, 0)));
  // A long display name is kept to 31 characters.
  const std::wstring longName(40, L'x');
  // Only 31 of the 40 characters are copied; the rest of the buffer is still zero from the
  // record's initialisation and ends the string.
  id = GuildTransactionBegin(TRANSACTION_DEMOTE, L"x", 0, longName.c_str());
  Result(id, 0);
  EXPECT_EQ(W().chat.back(), S(TextEncodeF(1836, TEXT_PARAM_STR1, std::wstring(31, L'x').c_str(), 0)));
}

TEST_F(GuildWndTest, JoinSoundOnlyOnSuccess) {
  W().ready = true;
  Open();
  AddInvite(3, GUILD_INVITE_MEMBERSHIP, L"Home", 0, 0);
  uint32_t id = GuildTransactionBegin(TRANSACTION_ACCEPT_MEMBER_INVITE, nullptr, 3, L"Home");
  ASSERT_NE(id, 0u);
  // The failure comes first, to show that the sound depends on the result and not just on the
  // type. It also removes the record, so the second attempt below gets an id of its own.
  Result(id, 17);
  EXPECT_TRUE(W().sounds.empty());
  EXPECT_EQ(W().errors.back().text, S(TextEncodeF(1835, TEXT_PARAM_STR1, L"Home", 0)));
  id = GuildTransactionBegin(TRANSACTION_ACCEPT_MEMBER_INVITE, nullptr, 3, L"Home");
  Result(id, 0);
  ASSERT_EQ(W().sounds.size(), 1u);
  wchar_t sound[3];
  // The file id is turned into a name just as the manager does it, so the comparison works on the
  // string given to the sound call.
  FileIdToName(134892, sound);
  EXPECT_EQ(W().sounds[0], std::wstring(sound));
  EXPECT_EQ(W().chat.back(), S(TextEncodeF(1845, TEXT_PARAM_STR1, L"Home", 0)));
}

// Destroying the window destroys the manager together with its pending record, so the result that
// follows has nothing to match.
TEST_F(GuildWndTest, ResultsAfterTheWindowClosedAreNotShown) {
  W().ready = true;
  W().rank  = 5;
  Open();
  const uint32_t id = GuildTransactionBegin(TRANSACTION_PROMOTE, L"Ann", 0, L"Ann");
  FrameDestroy(m_window);
  Result(id, 0);
  EXPECT_TRUE(W().chat.empty());
  // The count is 0 because there is no manager any more, not because the transaction was finished.
  EXPECT_EQ(GuildTransactionPendingCount(), 0u);
  // A page that starts one without the window sends nothing.
  EXPECT_EQ(GuildTransactionBegin(TRANSACTION_PROMOTE, L"Ann", 0, L"Ann"), 0u);
  // The one request is from before the window closed. The second call stops at the missing
  // manager, ahead of the send.
  EXPECT_EQ(W().requests.size(), 1u);
}

// Needs no fixture and no window: the assertions come before the check for the manager, so they
// fire without one.
TEST(GuildWndDeath, TypesOutsideTheTableAndOperandsOfLeavesAreFatal) {
  EXPECT_DEATH(GuildTransactionBegin(0, nullptr, 0, nullptr), "TRANSACTION_NONE");
  // Both bounds stand in a single assertion whose message names TRANSACTION_NONE as well as
  // TRANSACTIONS, so either pattern matches it.
  EXPECT_DEATH(GuildTransactionBegin(19, nullptr, 0, nullptr), "TRANSACTIONS");
  EXPECT_DEATH(GuildTransactionBegin(TRANSACTION_LEAVE, L"x", 0, nullptr), "operand");
}

// ---- invitations

TEST_F(GuildWndTest, MembershipListAcceptPendingAndFailure) {
  W().ready = true;
  AddInvite(1, GUILD_INVITE_MEMBERSHIP, L"First", 0, 0);
  AddInvite(2, GUILD_INVITE_MEMBERSHIP, L"Second", 0, 0);
  // The guest invitation is stamped with the present time, since guest entries show a countdown.
  AddInvite(3, GUILD_INVITE_GUEST, L"Visit", 0, TimeGetMs());
  Open();
  const FrameId members = FrameGetChild(Page(), 2);
  const FrameId guests  = FrameGetChild(Page(), 3);
  ASSERT_NE(members, 0u);
  ASSERT_NE(guests, 0u);
  EXPECT_NE(EntryOf(members, 1), 0u);
  EXPECT_NE(EntryOf(members, 2), 0u);
  EXPECT_EQ(EntryOf(members, 3), 0u) << "a guest invitation is not a membership";
  // Hovering is passed to the entry's highlight.
  uint32_t hover = 1;
  // Nothing is compared afterwards; the step only runs the hover path of an entry.
  IFrame::Send(IFrame::Get(EntryOf(members, 1)), FRAME_MSG_MOUSE_HOVER, &hover, nullptr);
  EXPECT_NE(EntryOf(guests, 3), 0u);
  int32_t selected = 0;
  EXPECT_TRUE(CtlFrameListGetSelection(Entries(members), &selected)) << "the first entry starts selected";
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(Buttons(members), "EE");
  Click(FrameGetChild(members, 2));
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 180u);
  EXPECT_EQ(W().requests[0].index, 1u);
  const uint32_t acceptId = W().requests[0].id;
  // Nothing has been answered yet, so neither button may start a second transaction for this
  // invitation.
  EXPECT_EQ(Buttons(members), "ss") << "the entry's own transaction is pending";
  Select(members, 2);
  EXPECT_EQ(Buttons(members), "sE") << "accept waits for every entry; decline for the others";
  Click(FrameGetChild(members, 3));
  ASSERT_EQ(W().requests.size(), 2u);
  EXPECT_EQ(W().requests[1].msg, 181u);
  EXPECT_EQ(W().requests[1].index, 2u);
  // The accept fails: both buttons come back for the first entry.
  Result(acceptId, 17);
  // The buttons follow the selection, so entry 1 is selected again to look at its own. The decline
  // of entry 2 is still pending here and does not hold entry 1 back.
  Select(members, 1);
  EXPECT_EQ(Buttons(members), "EE");
  EXPECT_EQ(W().errors.back().text, S(TextEncodeF(1835, TEXT_PARAM_STR1, L"First", 0)));
  // The decline succeeds: the entry stays until the client removes it.
  Result(W().requests[1].id, 0);
  // A successful result ends the transaction but does not edit the list. The entry goes only with
  // the removal message below.
  EXPECT_NE(EntryOf(members, 2), 0u);
  uint32_t removed = 2;
  // The record leaves the client double before the message goes out, so a list that looks it up
  // again finds it gone.
  W().invites.erase(2);
  Broadcast(UI_MSG_GUILD_INVITE_REMOVED, &removed);
  EXPECT_EQ(EntryOf(members, 2), 0u);
  // A new invitation of the kind is listed; another kind's is not.
  GuildCliInvite& added = AddInvite(4, GUILD_INVITE_MEMBERSHIP, L"Third", 0, 0);
  // The message carries the invitation itself, and its kind decides which list takes it.
  Broadcast(UI_MSG_GUILD_INVITE_ADDED, &added);
  EXPECT_NE(EntryOf(members, 4), 0u);
  EXPECT_EQ(EntryOf(guests, 4), 0u);
}

TEST_F(GuildWndTest, GuestInvitationsTravelAndWorldOne) {
  W().ready    = true;
  W().ownIndex = 0;
  AddInvite(5, GUILD_INVITE_GUEST, L"Hall Guild", 0, TimeGetMs());
  W().world = 1;
  Open();
  const FrameId guests = FrameGetChild(Page(), 3);
  Select(guests, 5);
  EXPECT_EQ(Buttons(guests), "--") << "no accept in world 1, never a decline";
  W().world = 2;
  // The rank has not changed. The message serves to make the list look at its conditions again,
  // now with world 2.
  Broadcast(UI_MSG_GUILD_RANK, &W().rank);
  EXPECT_EQ(Buttons(guests), "E-");
  Click(FrameGetChild(guests, 2));
  // Accepting a guest invitation goes out as a travel broadcast, which ListenerProc records. The
  // two bytes below are the ends of the invitation's key.
  EXPECT_TRUE(W().requests.empty()) << "no request for a guest";
  ASSERT_EQ(s_travel.size(), 1u);
  EXPECT_EQ(s_travel[0][0], 5u);
  EXPECT_EQ(s_travel[0][15], 0xABu);
}

TEST_F(GuildWndTest, AllianceInvitationsOnlyForTheLeader) {
  W().ready = true;
  W().rank  = 4;
  AddInvite(6, GUILD_INVITE_ALLIANCE, L"Big Guild", 0, 0);
  Open();
  // The list is created under the root, beside the window. The window must still be open, because
  // without its manager the accept would be logged and not sent.
  const FrameId list = FrameCreate(m_root, 0, 5, GuildInviteListProc, GUILD_INVITE_ALLIANCE, nullptr);
  Select(list, 6);
  EXPECT_EQ(Buttons(list), "--");
  W().rank = 5;
  Broadcast(UI_MSG_GUILD_RANK, &W().rank);
  EXPECT_EQ(Buttons(list), "EE");
  Click(FrameGetChild(list, 2));
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 180u);
  Result(W().requests[0].id, 3);
  EXPECT_EQ(W().errors.back().text, S(TextEncodeF(34372, TEXT_PARAM_STR1, L"Big Guild", 0)));
}

// The expected values fit a span of 480 from which the given time is taken: 470 leaves 10, shown
// as 10 by text 520; 0 leaves 480, shown as 8 by text 519; 419 leaves 61, which text 519 rounds up
// to 2. The last case guards the rounding.
TEST_F(GuildWndTest, GuestCountdown) {
  W().ready       = true;
  // One reading of the clock is shared by the three invitations, so they differ only in the time
  // already passed.
  const uint32_t now = TimeGetMs();
  AddInvite(1, GUILD_INVITE_GUEST, L"A", 470, now);
  AddInvite(2, GUILD_INVITE_GUEST, L"B", 0, now);
  AddInvite(3, GUILD_INVITE_GUEST, L"C", 419, now);
  Open();
  const FrameId guests = FrameGetChild(Page(), 3);
  auto shown = [&](int32_t code) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(FrameGetChild(EntryOf(guests, code), 2), &coded);
    return std::wstring(coded.Ptr());
  };
  EXPECT_EQ(shown(1), S(TextEncodeF(520, TEXT_PARAM_NUM1, 10, 0)));
  EXPECT_EQ(shown(2), S(TextEncodeF(519, TEXT_PARAM_NUM1, 8, 0)));
  EXPECT_EQ(shown(3), S(TextEncodeF(519, TEXT_PARAM_NUM1, 2, 0)));
}

// Walks the editor through an empty box, too little gold, a confirmation and the request. The cost
// is 100, so 99 and 100 test both sides of the limit.
TEST_F(GuildWndTest, EditorAsksWithExactlyTheCostAndShowsTheShortfall) {
  W().ready = true;
  W().rank  = 4;
  Open();
  const FrameId editor = FrameCreate(m_root, 0, 6, GuildInviteEditProc, GUILD_INVITE_MEMBERSHIP, nullptr);
  const FrameId button = FrameGetChild(editor, 0);
  const FrameId box    = FrameGetChild(editor, 1);
  ASSERT_NE(button, 0u);
  ASSERT_NE(box, 0u);
  ASSERT_EQ(W().goldShown.size(), 1u);
  EXPECT_EQ(W().goldShown[0], 100u);
  // An empty box has nobody to invite, so the button starts disabled and becomes so again when the
  // last letter is deleted.
  EXPECT_FALSE(FrameIsEnabled(button));
  Type(box, L"A");
  EXPECT_TRUE(FrameIsEnabled(button));
  Backspace(box);
  EXPECT_FALSE(FrameIsEnabled(button));
  Type(box, L"Newbie");
  // One gold short: the shortfall of 1, nothing sent.
  W().gold = 99;
  Click(button);
  ASSERT_EQ(W().errors.size(), 1u);
  // This box belongs to the editor, as its child 3, so the editor can take it down on the next
  // attempt. The manager's boxes have no parent.
  EXPECT_EQ(W().errors[0].parent, editor);
  EXPECT_EQ(W().errors[0].code, 3);
  EXPECT_EQ(W().errors[0].text, S(TextEncodeF(28233, TEXT_PARAM_SEG1, TextEncodeF(9100, TEXT_PARAM_NUM1, 1, 0),
                                              TEXT_PARAM_STR1 + 1, L"Newbie", 0)));
  EXPECT_TRUE(W().requests.empty());
  // Exactly the cost: a confirmation; accepting sends.
  W().gold = 100;
  Click(button);
  // The second click removes the shortfall box before it asks, so an outdated complaint does not
  // stay beside the confirmation in child 4.
  EXPECT_EQ(FrameGetChild(editor, 3), 0u) << "the shortfall box goes";
  const FrameId confirm = FrameGetChild(editor, 4);
  ASSERT_NE(confirm, 0u);
  EXPECT_TRUE(W().requests.empty());
  // Reports "yes" as the dialog would. Only this sends the request; the click alone does not.
  FrameNotify(confirm, DLG_MSG_NOTIFY_YES, 0, nullptr);
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 179u);
  EXPECT_EQ(W().requests[0].kind, 2u);
  EXPECT_EQ(W().requests[0].name, L"Newbie");
  // Sending empties the box, and that in turn disables the button, so the same name cannot be sent
  // again by another click.
  EXPECT_FALSE(FrameIsEnabled(button));
  wchar_t left[8] = {};
  // The message takes the buffer's size in characters as its data and writes the text through the
  // result pointer.
  FrameSendMessage(box, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)8, left);
  EXPECT_EQ(std::wstring(left), L"");
}

// ---- the roster

class GuildRosterTest : public GuildWndTest {
 protected:
  // Add the members and set the rank before this call, since the roster builds its categories from
  // them on creation. It is placed under the root, so the tests need not go through the tabs.
  void OpenRoster() {
    W().ready    = true;
    W().ownIndex = 3;
    Open();  // the window owns the transaction manager
    m_roster = FrameCreate(m_root, 0, 7, GuildRosterProc, 0, nullptr);
    FrameSetRectOrigin(m_roster, FramePoint{0, 0}, FramePoint{500, 700});
    Settle();
  }
  // The way down is the roster's child 0, the view inside it, and the view's page, which is a
  // frame list with one item per category.
  FrameId Categories() const {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(m_roster, 0), 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // Walks a frame list in its displayed order by asking for the first item and then for the one
  // after each code. A list of 0 gives an empty result.
  static std::vector<FrameId> ItemsOf(FrameId list) {
    std::vector<FrameId> out;
    FrameId              item = 0;
    int32_t              code = 0;
    CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    if (list)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    while (item) {
      out.push_back(item);
      // Cleared before each request, so that an unanswered one, at the end of the list, stops the
      // loop. The code goes into the request by value before the answer overwrites it.
      item                       = 0;
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &item, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    }
    return out;
  }
  // Each code is a single digit, so no separator is needed: "54312" means ranks 5, 4 and 3, then
  // the invited (1) and the guests (2).
  std::string CategoryCodes() const {
    std::string out;
    for (FrameId c : ItemsOf(Categories()))
      out += std::to_string(FrameGetChildCode(c));
    return out;
  }
  // Gives 0 for a category that is not there, which is how the tests see that an emptied one has
  // gone.
  FrameId Category(uint32_t rank) const {
    FrameId c = 0;
    FrameSendMessage(Categories(), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)rank, &c);
    return c;
  }
  // The names of a category's lines, in order.
  std::wstring Lines(uint32_t rank) const {
    // A line's child code is the member's id, which leads to the name through the client double.
    // The result follows the order on screen, so it checks the sorting too.
    std::wstring out;
    for (FrameId line : ItemsOf(FrameGetChild(Category(rank), 2)))
      out += (out.empty() ? L"" : L",") + std::wstring(Member((uint32_t)FrameGetChildCode(line))->displayName);
    return out;
  }
  FrameId Line(uint32_t rank, uint32_t member) const {
    FrameId line = 0;
    FrameSendMessage(FrameGetChild(Category(rank), 2), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)member, &line);
    return line;
  }
  // The header's name as the text double decodes it.
  std::wstring Header(uint32_t rank) const {
    // The header's name is decoded text, so the tests run Settle after a change and before reading
    // it.
    CArray<wchar_t> name;
    FrameSendMessage(FrameGetChild(Category(rank), 0), UI_GROUP_HEADER_MSG_GET_NAME, nullptr, &name);
    return name.Count() ? std::wstring(name.Ptr()) : L"";
  }
  // A coded text as the text double decodes it for a control.
  std::wstring Decoded(const wchar_t* coded) {
    // A short-lived text control sends the expected string through the same decoder as the header,
    // so both sides of a comparison are decoded alike. The control is destroyed again to leave the
    // root as it was.
    const FrameId text = FrameCreate(m_root, 0, 99, CtlTextProc, (uintptr_t)coded, nullptr);
    TextDouble::CompleteAll();
    CArray<wchar_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    FrameDestroy(text);
    return decoded.Count() ? std::wstring(decoded.Ptr()) : L"";
  }
  std::wstring StatusOf(FrameId line) const {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(FrameGetChild(line, 2), &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : L"";
  }
  // Notifies the line as its menu would after a choice, without opening the menu. A separate test
  // goes through the real menu with the mouse.
  static void Choose(FrameId line, uint32_t type) {
    FrameNotify(FrameGetChild(line, 0), UI_DROPMENU_NOTIFY_CHOSEN, type, nullptr);
  }
  // The message identifies the member by name and not by id; the changed values are read from the
  // client's record, so that must be updated first.
  static void MemberChanged(uint32_t id) {
    GuildCliMemberChangedMsg msg = {Member(id)->name, 0, 0};
    FrameBroadcastMessage(UI_MSG_GUILD_MEMBER_CHANGED, &msg, nullptr);
  }
  FrameId m_roster = 0;
};

TEST_F(GuildRosterTest, OrderHeadersAndCategoriesByRank) {
  // One time is shared by all members, so their offline times differ only by the minutes given to
  // AddMember.
  const uint32_t now = W().nowMs;
  W().rank           = 5;
  AddMember(L"Me", 5, 1, 0, now);
  // 180, 190 and 230 minutes all come to 3 whole hours and are ordered by name, while 300 minutes
  // come to 5 hours and go after them. Sorting by minutes would put Amy before Abe.
  AddMember(L"Zed", 3, 0, 300, now);
  AddMember(L"Amy", 3, 0, 180, now);
  AddMember(L"Bob", 3, 0, 0, now);
  AddMember(L"Cal", 3, 0, 230, now);
  AddMember(L"Abe", 3, 0, 190, now);
  AddMember(L"Dan", 3, 2, 0, now);
  AddMember(L"Off", 4, 0, 10, now);
  OpenRoster();
  // The leader sees the invited and guest categories, empty.
  EXPECT_EQ(CategoryCodes(), "54312");
  // Online first; 3 h and 5 h by count; 3 h 10 and 3 h 50 by name; no time last.
  EXPECT_EQ(Lines(3), L"Dan,Abe,Amy,Cal,Zed,Bob");
  Settle();
  EXPECT_EQ(Header(5), Decoded(TextEncode(36697)));
  // One of the six is online: Dan. The leader's header above has no counts.
  EXPECT_EQ(Header(3), Decoded(TextEncodeF(35880, TEXT_PARAM_SEG1, TextEncode(36696), TEXT_PARAM_NUM1, 1,
                                           TEXT_PARAM_NUM1 + 1, 6, 0)));
  EXPECT_EQ(Header(1), Decoded(TextEncode(35881)));
  // Offline times: 5 h, and no time at all.
  EXPECT_EQ(StatusOf(Line(3, 2)), S(TextEncodeF(1635, TEXT_PARAM_NUM1, 5, TEXT_PARAM_NUM1 + 1, 2, 0)));
  // Ids follow the order of adding, from 1: Zed is 2, Bob 4 and Dan 7. Bob is offline with a time
  // of 0, which gives a text of its own and not "0 minutes"; Dan is online with status 2.
  EXPECT_EQ(StatusOf(Line(3, 4)), S(TextEncode(493)));
  EXPECT_EQ(StatusOf(Line(3, 7)), S(TextEncode(492)));
  // The invited category's editor invites members, the guests' guests.
  EXPECT_TRUE(FrameHasClass(FrameGetChild(Category(1), 1), GuildInviteEditProc));
  EXPECT_TRUE(FrameHasClass(FrameGetChild(Category(2), 1), GuildInviteEditProc));
}

TEST_F(GuildRosterTest, AMemberSeesNoInvitationCategoriesUntilPromoted) {
  W().rank = 3;
  AddMember(L"Me", 3, 1, 0, W().nowMs);
  AddMember(L"Boss", 5, 0, 0, W().nowMs);
  OpenRoster();
  EXPECT_EQ(CategoryCodes(), "53");
  // An offline member's menu is closed to a member of rank 3.
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(Line(5, 2), 0)));
  // The own line keeps its menu at the same rank, so the closed menu above is due to the other
  // member and not to the rank alone.
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(Line(3, 1), 0))) << "the own line";
  W().rank = 4;
  Broadcast(UI_MSG_GUILD_RANK, &W().rank);
  // Rank 4 is enough for both invitation categories. They follow the ranks, although their codes 1
  // and 2 are lower.
  EXPECT_EQ(CategoryCodes(), "5312");
  W().rank = 3;
  Broadcast(UI_MSG_GUILD_RANK, &W().rank);
  EXPECT_EQ(CategoryCodes(), "53") << "the empty invitation categories go again";
}

TEST_F(GuildRosterTest, PromoteThroughTheMenuAndTheLineMoves) {
  W().rank = 5;
  AddMember(L"Me", 5, 1, 0, W().nowMs);
  const uint32_t ann = AddMember(L"Ann", 3, 1, 0, W().nowMs);
  OpenRoster();
  // The choice opens a confirmation as child 3 of the line; the request waits for its "yes".
  Choose(Line(3, ann), TRANSACTION_PROMOTE);
  ASSERT_NE(FrameGetChild(Line(3, ann), 3), 0u) << "a confirmation first";
  EXPECT_TRUE(W().requests.empty());
  FrameNotify(FrameGetChild(Line(3, ann), 3), DLG_MSG_NOTIFY_YES, 0, nullptr);
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 187u);
  EXPECT_EQ(W().requests[0].name, L"Ann");
  // The result brings the chat line but does not move the member. That takes the change message
  // below, after the record has its new rank.
  Result(W().requests[0].id, 0);
  ASSERT_EQ(W().chat.size(), 1u);
  EXPECT_EQ(W().chat[0], S(TextEncodeF(1851, TEXT_PARAM_STR1, L"Ann", 0)));
  // The server's change moves the line; the emptied member category goes.
  Member(ann)->rank = 4;
  MemberChanged(ann);
  EXPECT_EQ(Lines(4), L"Ann");
  EXPECT_EQ(Category(3), 0u);
  // Category 4 was created for Ann and category 3 went with its last line, while the empty
  // categories 1 and 2 stay because the leader can invite.
  EXPECT_EQ(CategoryCodes(), "5412");
}

TEST_F(GuildRosterTest, TheMenuOpensWithTheRanksItemsAndChoosesOne) {
  W().rank = 5;
  AddMember(L"Me", 5, 1, 0, W().nowMs);
  const uint32_t ann = AddMember(L"Ann", 3, 1, 0, W().nowMs);
  OpenRoster();
  const FrameId menu   = FrameGetChild(Line(3, ann), 0);
  FrameId       button = 0;
  // The button that opens the menu is inside the control, so it is asked for. Pressing it with the
  // mouse creates the item list as child 1.
  FrameSendMessage(menu, UI_DROPMENU_MSG_GET_BUTTON, nullptr, &button);
  FrameMouseMsg press = {0, 0, 1, 1, 1, 1, 0};
  IFrame::Send(IFrame::Get(button), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
  const FrameId list = FrameGetChild(menu, 1);
  ASSERT_NE(list, 0u) << "the menu opened";
  // Private chat; promote; remove and make leader: a separator between groups.
  std::vector<uint32_t> values;
  FrameId               promote = 0;
  for (FrameId item : ItemsOf(list)) {
    values.push_back(FrameGetUserData(item));
    if (FrameGetUserData(item) == TRANSACTION_PROMOTE)
      promote = item;
  }
  // A user value of 0 marks a separator, so the six items form three groups: 19, then 16, then 13
  // and 2.
  EXPECT_EQ(values, (std::vector<uint32_t>{19, 0, 16, 0, 13, 2}));
  ASSERT_NE(promote, 0u);
  // The two records differ in one field, which is 1 for the press and 0 for the release. The item
  // is chosen by the pair.
  FrameMouseMsg down = {0, 0, 1, 1, 1, 1, 0}, up = {0, 0, 1, 1, 1, 0, 0};
  IFrame::Send(IFrame::Get(promote), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
  IFrame::Send(IFrame::Get(promote), FRAME_MSG_MOUSE_UP, &up, nullptr);
  EXPECT_NE(FrameGetChild(Line(3, ann), 3), 0u) << "the promotion asks first";
}

TEST_F(GuildRosterTest, ASecondChoiceReplacesTheOpenConfirmation) {
  W().rank = 5;
  AddMember(L"Me", 5, 1, 0, W().nowMs);
  const uint32_t ann = AddMember(L"Ann", 3, 1, 0, W().nowMs);
  OpenRoster();
  const FrameId line = Line(3, ann);
  Choose(line, TRANSACTION_PROMOTE);
  const FrameId first = FrameGetChild(line, 3);
  Choose(line, TRANSACTION_REMOVE_MEMBER);
  const FrameId second = FrameGetChild(line, 3);
  // Both confirmations use child code 3, so the first must be destroyed for the second to take its
  // place.
  EXPECT_FALSE(FrameIsValid(first)) << "one confirmation at a time";
  ASSERT_NE(second, 0u);
  // Only the removal, 184, goes out. The promotion chosen first has been dropped with its dialog.
  FrameNotify(second, DLG_MSG_NOTIFY_YES, 0, nullptr);
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 184u);
  // Cancelling forgets the choice: a late acceptance starts nothing.
  Choose(line, TRANSACTION_PROMOTE);
  FrameNotify(FrameGetChild(line, 3), DLG_MSG_NOTIFY_NO, 0, nullptr);
  // Cancelling may already have destroyed the dialog, so the late "yes" is sent only if it is
  // still there.
  if (FrameId box = FrameGetChild(line, 3))
    FrameNotify(box, DLG_MSG_NOTIFY_YES, 0, nullptr);
  EXPECT_EQ(W().requests.size(), 1u);
  // The private chat item acts at once.
  Choose(line, GUILD_MENU_PRIVATE_CHAT);
  // The choice shows up as a broadcast heard by ListenerProc. No confirmation and no request are
  // involved.
  ASSERT_EQ(W().privateChats.size(), 1u);
  EXPECT_EQ(W().privateChats[0], L"Ann");
}

TEST_F(GuildRosterTest, AMemberAddedTwiceIsAChange) {
  W().rank = 3;
  AddMember(L"Me", 3, 1, 0, W().nowMs);
  const uint32_t ann = AddMember(L"Ann", 3, 0, 20, W().nowMs);
  OpenRoster();
  EXPECT_EQ(Lines(3), L"Me,Ann");
  Member(ann)->m3 = 1;
  // Ann is already listed, so the message has to refresh her line. With both online the names
  // decide, which moves her ahead of Me.
  Broadcast(UI_MSG_GUILD_MEMBER_ADDED, Member(ann)->name);
  EXPECT_EQ(Lines(3), L"Ann,Me") << "no second line";
  Settle();
  // Two online of two: the repeated addition raised the online count but not the total.
  EXPECT_EQ(Header(3), Decoded(TextEncodeF(35880, TEXT_PARAM_SEG1, TextEncode(36696), TEXT_PARAM_NUM1, 2,
                                           TEXT_PARAM_NUM1 + 1, 2, 0)));
  // Both go; the counts stay consistent to the end.
  uint32_t id = ann;
  Broadcast(UI_MSG_GUILD_MEMBER_REMOVED, &id);
  id = 1;
  Broadcast(UI_MSG_GUILD_MEMBER_REMOVED, &id);
  // The category goes with its last line, whichever member leaves last.
  EXPECT_EQ(Category(3), 0u);
}

TEST_F(GuildRosterTest, DoubleClicksAndTimeTicks) {
  W().rank = 3;
  AddMember(L"Me", 3, 1, 0, W().nowMs);
  const uint32_t away = AddMember(L"Away", 3, 0, 59, W().nowMs);
  OpenRoster();
  // The other fields stay 0; the double-click mark is what makes the press open a private chat.
  FrameMouseMsg click = {};
  click.doubleClick   = 1;
  IFrame::Send(IFrame::Get(Line(3, away)), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  EXPECT_TRUE(W().privateChats.empty()) << "an offline member's line does nothing";
  IFrame::Send(IFrame::Get(Line(3, 1)), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  ASSERT_EQ(W().privateChats.size(), 1u);
  EXPECT_EQ(W().privateChats[0], L"Me");
  // The second number tells the unit: 1 with 59 minutes here, 2 with 1 hour after the tick below.
  EXPECT_EQ(StatusOf(Line(3, away)), S(TextEncodeF(1635, TEXT_PARAM_NUM1, 59, TEXT_PARAM_NUM1 + 1, 1, 0)));
  // A minute later the 60-s tick shows an hour.
  W().nowMs += 61000;
  FrameTimerMsg tick = {};
  tick.timerId       = 0;
  // The timer message is sent by hand, so the test does not wait. 61 seconds on top of 59 minutes
  // pass the hour, and the line must change without any message from the client.
  IFrame::Send(IFrame::Get(m_roster), FRAME_MSG_TIMER, &tick, nullptr);
  EXPECT_EQ(StatusOf(Line(3, away)), S(TextEncodeF(1635, TEXT_PARAM_NUM1, 1, TEXT_PARAM_NUM1 + 1, 2, 0)));
}

// ---- the guild pages, message of the day and history

class GuildPagesTest : public GuildWndTest {
 protected:
  // The own index must not be 0, or the window would show the invitations. Set the rank, the
  // message and the events before the call, since the pages are filled on creation.
  void OpenPages() {
    W().ready    = true;
    W().ownIndex = 3;
    Open();
  }
  FrameId Nav() const { return Page(); }
  FrameId Tabs() const { return FrameGetChild(Nav(), 3); }
  // Starts at -1, so a missing answer cannot be mistaken for page 0.
  int32_t Current() const {
    int32_t current = -1;
    FrameSendMessage(Tabs(), CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
    return current;
  }
  // The message of the day and the history share page 1 of the tabs, as its children 0 and 1.
  FrameId Motd() const { return FrameGetChild(CtlPageGetPageFrame(Tabs(), 1), 0); }
  FrameId History() const { return FrameGetChild(CtlPageGetPageFrame(Tabs(), 1), 1); }
  FrameId MotdChild(int32_t code) const { return FrameGetChild(Motd(), code); }
  std::wstring MotdText() const {
    wchar_t text[260] = {};
    FrameSendMessage(MotdChild(2), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)260, text);
    return text;
  }
  bool ReadOnly() const {
    uint32_t ro = 0;
    FrameSendMessage(MotdChild(2), CTL_EDIT_MSG_GET_READONLY, nullptr, &ro);
    return ro != 0;
  }
  // The letters stand for edit (3), cancel (4) and submit (5): "Ess" at rest, "sEE" while writing,
  // "---" without the rank for it.
  std::string MotdButtons() const {
    std::string out;
    for (int32_t code : {3, 4, 5}) {
      const FrameId b = MotdChild(code);
      out += !b || !FrameIsShown(b) ? "-" : FrameIsEnabled(b) ? "E" : "s";
    }
    return out;
  }
};

TEST_F(GuildPagesTest, TheLastTabIsRestored) {
  // Set before opening, because the tabs take their first page from the guild context when they
  // are built.
  GuildContextGet()->selectedPage = 2;
  OpenPages();
  EXPECT_EQ(Current(), 2);
  FrameNotify(Tabs(), CTL_PAGE_NOTIFY_SELECTED, 3, nullptr);
  EXPECT_EQ(GuildContextGet()->selectedPage, 3u);
  // The window destroys its page and builds a new one, so the choice survives only through the
  // guild context.
  Broadcast(UI_MSG_GUILD_JOINED);
  EXPECT_EQ(Current(), 3) << "rebuilt on the tab chosen last";
  // A page number outside the tabs must not be stored, or the next rebuild would try to select it.
  FrameNotify(Tabs(), CTL_PAGE_NOTIFY_SELECTED, 9, nullptr);
  EXPECT_EQ(GuildContextGet()->selectedPage, 3u) << "no such page";
}

TEST_F(GuildPagesTest, TravelButton) {
  struct Case {
    uint32_t world, status, kind, flags;
    bool     shown;
    uint32_t caption;
  };
  // Statuses 39 and 40 lie on both sides of the limit for showing the button. World 1 hides it
  // even with status 90, so the status alone is not enough.
  const Case cases[] = {{2, 39, 0, 0, false, 511}, {1, 90, 0, 0, false, 511}, {2, 40, 0, 0, true, 511},
                        {2, 40, 4, 0, true, 512},  {2, 40, 4, 4, true, 511}};
  OpenPages();
  for (const Case& c : cases) {
    W().world       = c.world;
    W().status      = c.status;
    W().missionKind = c.kind;
    W().ownFlags    = c.flags;
    // The page learns of the new state only through this message; changing W() alone leaves the
    // button as it was.
    Broadcast(UI_MSG_GUILD_UPDATE);
    const FrameId b = FrameGetChild(Nav(), 2);
    EXPECT_EQ(FrameIsShown(b), c.shown) << c.world << "/" << c.status << "/" << c.kind;
  }
  // In the own hall: leaving it; the button stays disabled.
  W().world       = 2;
  W().status      = 50;
  W().missionKind = 4;
  W().ownFlags    = 0;
  Broadcast(UI_MSG_GUILD_UPDATE);
  Click(FrameGetChild(Nav(), 2));
  // Leaving the hall takes another way than the travel broadcast, so the listener must have heard
  // nothing.
  EXPECT_TRUE(s_travel.empty());
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(Nav(), 2)));
  // Elsewhere: to the own hall with the own key.
  Broadcast(UI_MSG_GUILD_JOINED);
  // The broadcast above rebuilt the page, so the button that the last click disabled has been
  // replaced by a fresh one.
  W().missionKind = 0;
  Broadcast(UI_MSG_GUILD_UPDATE);
  Click(FrameGetChild(Nav(), 2));
  ASSERT_EQ(s_travel.size(), 1u);
  EXPECT_EQ(s_travel[0][0], 0x11u);
  EXPECT_EQ(s_travel[0][15], 0x44u);
}

TEST_F(GuildPagesTest, MessageOfTheDayEditing) {
  W().rank       = 4;
  W().motd       = L"Hello";
  W().motdAuthor = L"Boss";
  OpenPages();
  EXPECT_EQ(MotdText(), L"Hello");
  EXPECT_TRUE(ReadOnly());
  EXPECT_EQ(Coded(MotdChild(1)), S(TextEncodeF(579, TEXT_PARAM_STR1, L"Boss", 0)));
  EXPECT_EQ(MotdButtons(), "Ess");
  Click(MotdChild(3));
  EXPECT_EQ(MotdButtons(), "sEE");
  EXPECT_FALSE(ReadOnly());
  // While the player writes, the author's line gives way to another text, since the words in the
  // box are no longer that author's.
  EXPECT_EQ(Coded(MotdChild(1)), S(TextEncode(578)));
  // A message arriving while the player writes does not overwrite it.
  FrameSendMessage(MotdChild(2), CTL_EDIT_MSG_SET_TEXT, (void*)L"Draft", nullptr);
  // Both the client's copy and the message are set: the message tests that the draft is kept, the
  // copy is what cancelling goes back to.
  W().motd                      = L"Newer";
  const wchar_t* arrived[2]     = {L"Newer", L"Other"};
  W().motdAuthor                = L"Other";
  Broadcast(UI_MSG_GUILD_ANNOUNCEMENT, arrived);
  EXPECT_EQ(MotdText(), L"Draft");
  // Cancelling shows the newest.
  Click(MotdChild(4));
  // The text is read again from the client. A copy saved when editing began would bring back
  // "Hello".
  EXPECT_EQ(MotdText(), L"Newer");
  EXPECT_EQ(MotdButtons(), "Ess");
  EXPECT_EQ(Coded(MotdChild(1)), S(TextEncodeF(579, TEXT_PARAM_STR1, L"Other", 0)));
  // Submitting an empty message: request 188 with id 0, no author.
  Click(MotdChild(3));
  FrameSendMessage(MotdChild(2), CTL_EDIT_MSG_SET_TEXT, (void*)L"", nullptr);
  Click(MotdChild(5));
  // This request does not pass through the transaction manager. Its id is 0, so its result matches
  // no pending record.
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 188u);
  EXPECT_EQ(W().requests[0].id, 0u);
  EXPECT_EQ(W().requests[0].name, L"");
  EXPECT_EQ(Coded(MotdChild(1)), L"");
  EXPECT_TRUE(ReadOnly());
  // Submitting a text names the player.
  Click(MotdChild(3));
  FrameSendMessage(MotdChild(2), CTL_EDIT_MSG_SET_TEXT, (void*)L"Meet at noon", nullptr);
  Click(MotdChild(5));
  ASSERT_EQ(W().requests.size(), 2u);
  EXPECT_EQ(W().requests[1].name, L"Meet at noon");
  // The player's own name appears at once, before any answer has come.
  EXPECT_EQ(Coded(MotdChild(1)), S(TextEncodeF(579, TEXT_PARAM_STR1, L"Me", 0)));
  // Its result (id 0) is not shown.
  Result(0, 25);
  EXPECT_TRUE(W().errors.empty());
}

// A draft that may no longer be submitted is thrown away: the stored message returns, the box is
// read-only again and nothing is sent.
TEST_F(GuildPagesTest, LosingRankWhileEditingCancels) {
  W().rank = 5;
  W().motd = L"Old";
  OpenPages();
  Click(MotdChild(3));
  FrameSendMessage(MotdChild(2), CTL_EDIT_MSG_SET_TEXT, (void*)L"Half written", nullptr);
  W().rank = 3;
  Broadcast(UI_MSG_GUILD_RANK, &W().rank);
  EXPECT_EQ(MotdButtons(), "---");
  EXPECT_EQ(MotdText(), L"Old");
  EXPECT_TRUE(ReadOnly());
  EXPECT_TRUE(W().requests.empty());
  W().rank = 4;
  Broadcast(UI_MSG_GUILD_RANK, &W().rank);
  // Getting the rank back offers editing again but does not resume it, as the "E" for the edit
  // button shows.
  EXPECT_EQ(MotdButtons(), "Ess");
}

TEST_F(GuildPagesTest, HistoryNewestFirst) {
  for (uint32_t i = 0; i < 3; ++i) {
    GuildCliEvent e = {};
    e.value         = 40000 + i;
    wcscpy(e.text, TextEncode(9400 + i));
    e.eventId = i;
    W().events.push_back(e);
  }
  W().events[1].text[0] = 1;  // not coded text: shown as none
  OpenPages();
  FrameId list = 0;
  FrameSendMessage(FrameGetChild(History(), 1), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  // Walks the list like ItemsOf but gathers the codes, which are the event ids. As single digits
  // they can be written without a separator.
  auto codes = [&]() {
    std::string out;
    FrameId              item = 0;
    int32_t              code = 0;
    CtlFrameListRelative r    = {CTL_FRAMELIST_FIRST, 0, &item, &code};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &r, nullptr);
    while (item) {
      out += std::to_string(code);
      item                       = 0;
      CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, code, &item, &code};
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &after, nullptr);
    }
    return out;
  };
  EXPECT_EQ(codes(), "210");
  GuildCliEvent e = {};
  wcscpy(e.text, TextEncode(9403));
  e.eventId = 3;
  Broadcast(UI_MSG_GUILD_EVENT, &e);
  // A new event goes on top without a rebuild of the page.
  EXPECT_EQ(codes(), "3210");
  FrameId item = 0;
  // Event 1 is the one whose text was spoiled above. Its line still appears, with text 100298 in
  // place of the event's own.
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)1, &item);
  EXPECT_EQ(Coded(item), S(TextEncodeF(31279, TEXT_PARAM_SEG1, TextEncode(9001), TEXT_PARAM_SEG1 + 1, TextEncode(100298), 0)));
}

// ---- the alliance page

class GuildAllianceTest : public GuildRosterTest {
 protected:
  // The first key byte repeats the guild's index and the last is a fixed mark, so a test can tell
  // whose key was sent on travelling.
  static GuildCliAllianceEntry Entry(uint32_t guild, uint32_t date, uint32_t role) {
    GuildCliAllianceEntry e = {};
    e.guildIndex            = guild;
    e.value                 = date;
    e.role                  = role;
    e.key[0]                = (uint8_t)guild;
    e.key[15]               = 0x5A;
    return e;
  }
  // The roles serve as the category codes: the own guild 3 leads (3), Beta is a member (2) and
  // Alpha is invited (1). Alpha also has neither a tag nor a date, to test both gaps.
  void Alliance() {
    W().ownIndex = 3;
    W().alliance = {Entry(3, 40000, 3), Entry(5, 40001, 2), Entry(6, 0, 1)};
    W().guilds[5] = {L"Beta", L"BT", 50};
    W().guilds[6] = {L"Alpha", L"", 10};  // no tag
  }
  // Set the alliance, the rank and the leader flag first. The window is opened for its transaction
  // manager; the page itself is placed under the root.
  void OpenAlliance() {
    W().ready = true;
    Open();
    m_page = FrameCreate(m_root, 0, 8, GuildAlliancePageProc, 0, nullptr);
    FrameSetRectOrigin(m_page, FramePoint{0, 0}, FramePoint{600, 600});
    Settle();
  }
  FrameId AllianceCategories() const {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(FrameGetChild(m_page, 0), 0), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  std::string AllianceCategoryCodes() const {
    std::string out;
    for (FrameId c : ItemsOf(AllianceCategories()))
      out += std::to_string(FrameGetChildCode(c));
    return out;
  }
  // Two lookups: the category by its role, then the guild's entry in the category's inner list,
  // child 2, with the guild index as its code.
  FrameId EntryFrame(uint32_t category, uint32_t guild) const {
    FrameId c = 0, e = 0;
    FrameSendMessage(AllianceCategories(), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)category, &c);
    FrameSendMessage(FrameGetChild(c, 2), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)guild, &e);
    return e;
  }
  void SelectGuild(uint32_t category, uint32_t guild) {
    FrameId c = 0;
    FrameSendMessage(AllianceCategories(), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)category, &c);
    CtlFrameListSelectItem(FrameGetChild(c, 2), (int32_t)guild);
  }
  // Buttons 3 to 7: E shown and enabled, s shown, - hidden or absent.
  std::string AllianceButtons() const {
    std::string out;
    // The position in the string is the child code less 3, so the first letter is the remove
    // button and the last is travel.
    for (int32_t code = 3; code <= 7; ++code) {
      const FrameId b = FrameGetChild(m_page, code);
      out += !b || !FrameIsShown(b) ? "-" : FrameIsEnabled(b) ? "E" : "s";
    }
    return out;
  }
  FrameId m_page = 0;
};

TEST_F(GuildAllianceTest, TheLeaderSeesCategoriesAndButtons) {
  W().rank           = 5;
  W().allianceLeader = true;
  Alliance();
  OpenAlliance();
  // One category per role, from the leading guild down to the invited ones.
  EXPECT_EQ(AllianceCategoryCodes(), "321");
  // The first entry starts selected: the own, leading guild.
  EXPECT_EQ(AllianceButtons(), "-s--E");
  SelectGuild(2, 5);
  // For a member guild the leader can remove it (3) or travel to it (7). For the invited guild
  // below, button 6 takes the place of button 3.
  EXPECT_EQ(AllianceButtons(), "E---E");
  SelectGuild(1, 6);
  EXPECT_EQ(AllianceButtons(), "---Es") << "never travel to an invited guild";
  // A guild without a tag shows its name; one without a join date no date.
  EXPECT_EQ(Coded(FrameGetChild(EntryFrame(1, 6), 3)), S(TextEncodeF(8, TEXT_PARAM_STR1, L"Alpha", 0)));
  // Its date is 0, so the date's text is hidden and does not show a day computed from 0.
  EXPECT_FALSE(FrameIsShown(FrameGetChild(EntryFrame(1, 6), 4)));
  uint32_t hover = 1;
  IFrame::Send(IFrame::Get(EntryFrame(1, 6)), FRAME_MSG_MOUSE_HOVER, &hover, nullptr);
  EXPECT_EQ(Coded(FrameGetChild(EntryFrame(2, 5), 3)), S(TextEncodeF(510, TEXT_PARAM_STR1, L"Beta", TEXT_PARAM_STR1 + 1, L"BT", 0)));
  EXPECT_EQ(Coded(FrameGetChild(EntryFrame(2, 5), 4)), S(TextEncodeF(566, TEXT_PARAM_SEG1, TextEncode(9001), 0)));
  // The leader's invited category has the editor (own status 50, faction 1).
  FrameId invited = 0;
  FrameSendMessage(AllianceCategories(), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)1, &invited);
  EXPECT_TRUE(FrameHasClass(FrameGetChild(invited, 1), GuildInviteEditProc));
}

TEST_F(GuildAllianceTest, RemoveOnceWhilePending) {
  W().rank           = 5;
  W().allianceLeader = true;
  Alliance();
  OpenAlliance();
  SelectGuild(2, 5);
  // The click only opens a confirmation, child 8 of the page. Clicking again must replace it, so
  // that a single "yes" cannot be followed by a second one.
  Click(FrameGetChild(m_page, 3));
  const FrameId first = FrameGetChild(m_page, 8);
  ASSERT_NE(first, 0u);
  Click(FrameGetChild(m_page, 3));
  const FrameId second = FrameGetChild(m_page, 8);
  EXPECT_FALSE(FrameIsValid(first)) << "a second action replaces the open confirmation";
  FrameNotify(second, DLG_MSG_NOTIFY_YES, 0, nullptr);
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 183u);
  EXPECT_EQ(W().requests[0].index, 5u);
  // The same buttons stay visible but disabled, so the page does not shift while the result is
  // awaited.
  EXPECT_EQ(AllianceButtons(), "s---s") << "everything waits for the result";
  // An older dialog accepted while the transaction is pending starts nothing.
  const FrameId late = FrameCreate(m_page, 0, 8, nullptr, 0, nullptr);
  // The page reads the action to start from the dialog's user data. A bare frame with child code 8
  // and this value therefore passes for a confirmation left open.
  FrameSetUserData(late, TRANSACTION_REMOVE_GUILD);
  FrameNotify(late, DLG_MSG_NOTIFY_YES, 0, nullptr);
  EXPECT_EQ(W().requests.size(), 1u);
  Result(W().requests[0].id, 0);
  EXPECT_EQ(W().chat.back(), S(TextEncodeF(1848, TEXT_PARAM_STR1, L"Beta", 0)));
  // The result releases the buttons, but Beta stays listed and selected until the client reports
  // that it has gone.
  EXPECT_EQ(AllianceButtons(), "E---E");
  // The guild leaves the alliance: the selection goes with it.
  W().alliance.erase(W().alliance.begin() + 1);
  uint32_t gone = 5;
  Broadcast(UI_MSG_GUILD_ALLIANCE_REMOVED, &gone);
  EXPECT_EQ(AllianceCategoryCodes(), "31");
  // With nothing selected there is no guild to act on, so remove and travel are disabled.
  EXPECT_EQ(AllianceButtons(), "s---s");
}

TEST_F(GuildAllianceTest, TravelToAVanishedRecordDoesNothing) {
  W().rank           = 5;
  W().allianceLeader = true;
  Alliance();
  OpenAlliance();
  SelectGuild(2, 5);
  // Position 1 holds guild 5. The entry is still on screen, so the click below tests that the page
  // looks up the record again at that moment and stops when there is none.
  W().alliance.erase(W().alliance.begin() + 1);  // the record went, no message yet
  Click(FrameGetChild(m_page, 7));
  EXPECT_TRUE(s_travel.empty());
  // With its record: to its hall, also by a double click.
  W().alliance.push_back(Entry(5, 40001, 2));
  FrameMouseMsg click = {};
  click.doubleClick   = 1;
  IFrame::Send(IFrame::Get(EntryFrame(2, 5)), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
  ASSERT_EQ(s_travel.size(), 1u);
  // The first key byte is the guild's index, so the key came from the record that was put back.
  EXPECT_EQ(s_travel[0][0], 5u);
}

TEST_F(GuildAllianceTest, AMemberGuildsLeaderLeavesTheAlliance) {
  W().rank           = 5;
  W().allianceLeader = false;
  W().ownIndex       = 3;
  // Here guild 5 leads and the own guild is a plain member, so button 4, to leave, is open; in the
  // leading guild's case above it was disabled.
  W().alliance       = {Entry(5, 40000, 3), Entry(3, 40001, 2)};
  W().guilds[5]      = {L"Beta", L"BT", 50};
  OpenAlliance();
  SelectGuild(2, 3);
  EXPECT_EQ(AllianceButtons(), "-E--E");
  Click(FrameGetChild(m_page, 4));
  FrameNotify(FrameGetChild(m_page, 8), DLG_MSG_NOTIFY_YES, 0, nullptr);
  ASSERT_EQ(W().requests.size(), 1u);
  EXPECT_EQ(W().requests[0].msg, 186u);
  Result(W().requests[0].id, 0);
  // The line names Beta, the leading guild, although the own guild's entry was selected: one
  // leaves the leader's alliance.
  EXPECT_EQ(W().chat.back(), S(TextEncodeF(27936, TEXT_PARAM_STR1, L"Beta", 0)));
  // Not leading: no invited category, no remove button.
  EXPECT_EQ(AllianceCategoryCodes(), "32");
}

TEST_F(GuildAllianceTest, IncomingInvitationsComeAndGo) {
  W().rank = 5;
  Alliance();
  OpenAlliance();
  // Without an invitation the list is absent, not just empty. The first one creates it and the
  // last one takes it away.
  EXPECT_EQ(FrameGetChild(m_page, 2), 0u);
  GuildCliInvite& inv = AddInvite(9, GUILD_INVITE_ALLIANCE, L"Big", 0, 0);
  Broadcast(UI_MSG_GUILD_INVITE_ADDED, &inv);
  ASSERT_NE(FrameGetChild(m_page, 2), 0u);
  EXPECT_TRUE(FrameHasClass(FrameGetChild(m_page, 2), GuildInviteListProc));
  // Erased before the message, because the page decides from what the client still holds whether
  // the list is needed.
  W().invites.erase(9);
  uint32_t id = 9;
  Broadcast(UI_MSG_GUILD_INVITE_REMOVED, &id);
  EXPECT_EQ(FrameGetChild(m_page, 2), 0u);
}

// ---- the roster under random server traffic

// Members of every rank the client keeps (0 to 5, rank 0 without a title),
// any online status, offline times up to the largest, added, changed,
// re-added and removed in random order: the roster lists each member once,
// in the category of its rank, and its counts stay consistent (a failed
// count is a fatal assertion).
TEST_F(GuildRosterTest, RandomTrafficKeepsOneLinePerMember) {
  // A fixed start value makes the random traffic repeatable, so a failure can be run again.
  uint32_t seed = 134;
  // A linear congruential generator whose arithmetic wraps at 32 bits. Its lowest bits repeat
  // after very few steps, so 8 of them are shifted out before the remainder gives a number from 0
  // to n - 1; n must not be 0.
  auto     next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  W().rank = 5;
  for (uint32_t i = 0; i < 12; ++i) {
    const std::wstring name = L"M" + std::to_wstring(i);
    // About a third of the members get the largest possible offline time, so that sums and
    // conversions are tried at the top of the range.
    AddMember(name.c_str(), next(6), next(5), next(3) == 0 ? 0xFFFFFFFFu : next(100000), W().nowMs - next(1u << 31));
  }
  OpenRoster();
  // Remembers which members the roster should list at each moment. It is indexed by member id, so
  // entry 0 is not used.
  std::vector<bool> listed(W().members.size(), true);
  for (uint32_t step = 0; step < 300; ++step) {
    // Gives ids from 1 to the last one; slot 0 of the client's members belongs to nobody.
    const uint32_t id = 1 + next((uint32_t)W().members.size() - 1);
    GuildCliMember* m  = Member(id);
    switch (next(5)) {
      case 0:  // changed: rank, status, time
        m->rank = next(6);
        m->m3   = next(5);
        m->m1   = next(200000);
        // A member who is not listed changes silently. The record keeps the new rank, so a later
        // addition must put the line into the right category.
        if (listed[id])
          MemberChanged(id);
        break;
      case 1:  // added again, listed or not
        // Listed once, whether or not a line was already there, so the roster must treat a repeat
        // as a change.
        listed[id] = true;
        Broadcast(UI_MSG_GUILD_MEMBER_ADDED, m->name);
        break;
      case 2: {  // removed
        // Only the roster's line is meant to go. The client's record stays, so the member can be
        // changed and added again later. Removing someone not listed must do no harm.
        uint32_t gone = id;
        listed[id]    = false;
        Broadcast(UI_MSG_GUILD_MEMBER_REMOVED, &gone);
        break;
      }
      case 3: {  // the own rank changes
        // Makes the two invitation categories come and go while ranks 1 and 2 may hold members,
        // whose lines have to survive that.
        W().rank = next(6);
        Broadcast(UI_MSG_GUILD_RANK, &W().rank);
        break;
      }
      default: {  // the minute's tick, some time later
        // Up to about 66 minutes pass, so a tick can carry offline times over an hour and change
        // the order.
        W().nowMs += next(4000000);
        FrameTimerMsg tick = {};
        IFrame::Send(IFrame::Get(m_roster), FRAME_MSG_TIMER, &tick, nullptr);
        break;
      }
    }
    // Settling at times and not after each step lets changes pile up on texts and layouts that are
    // still unfinished. Step 299 settles too, so the final check sees a finished roster.
    if (step % 50 == 49)
      Settle();
  }
  // Each listed member has exactly one line, in its rank's category.
  for (uint32_t id = 1; id < W().members.size(); ++id) {
    // Counts lines over all categories, so a line left behind in a former category shows up as a
    // second one.
    uint32_t lines = 0;
    for (FrameId c : ItemsOf(Categories()))
      for (FrameId line : ItemsOf(FrameGetChild(c, 2)))
        if ((uint32_t)FrameGetChildCode(line) == id) {
          ++lines;
          // The category is compared with the client's present rank, which catches a line that
          // missed its last move.
          EXPECT_EQ((uint32_t)FrameGetChildCode(c), Member(id)->rank) << id;
        }
    // Members who are not listed must have no line at all, which catches removals that were lost.
    EXPECT_EQ(lines, listed[id] ? 1u : 0u) << id;
  }
}

}  // namespace
