// The trade window on the frame system over the recording graphics back
// end, with the real carts and gold controls and doubles of the trade,
// character, comm and item clients: outgoing and incoming trades, decline,
// submit, accept (at once or through the confirmation box), the partner's
// withdrawal, removals reopening an offer, gold changes, closing with a
// request outstanding, the completion lines; and the faults: a modify
// press while locked, a request the trade client refuses.
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/testing/gmctl_doubles.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmtrade.h"
#include "ov/ui/game/gmtradecart.h"

namespace {
std::vector<std::wstring> g_calls;  // requests, names, lines and sounds in order
std::vector<TradeItem>    g_partnerItems, g_playerItems;
uint32_t                  g_partnerGold, g_playerGold;
uint32_t                  g_refuse;  // 1: the next request is refused
std::wstring W(const char* s) { return std::wstring(s, s + strlen(s)); }
uint32_t Request(const std::wstring& call) {
  g_calls.push_back(call);
  if (g_refuse) {
    g_refuse = 0;
    return 0;
  }
  return 1;
}
}  // namespace

uint32_t TradeCliCancel() { return Request(L"Cancel"); }
uint32_t TradeCliAccept() { return Request(L"Accept"); }
uint32_t TradeCliUnaccept() { return Request(L"Unaccept"); }
uint32_t TradeCliRetractOffer() { return Request(L"Retract"); }
uint32_t TradeCliSubmitOffer(uint32_t gold) { return Request(L"Submit " + std::to_wstring(gold)); }
uint32_t TradeCliOfferItem(uint32_t item, uint32_t quantity) {
  return Request(L"Offer " + std::to_wstring(item) + L" " + std::to_wstring(quantity));
}
uint32_t TradeCliRevokeItem(uint32_t item) { return Request(L"Revoke " + std::to_wstring(item)); }
bool     TradeCliIsBusy() { return false; }
void     TradeCliGetPlayerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items) {
  *gold  = g_playerGold;
  *count = (uint32_t)g_playerItems.size();
  *items = g_playerItems.data();
}
void TradeCliGetPartnerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items) {
  *gold  = g_partnerGold;
  *count = (uint32_t)g_partnerItems.size();
  *items = g_partnerItems.data();
}
void TradeCliSetPartnerName(const wchar_t* name) { g_calls.push_back(L"Partner " + std::wstring(name ? name : L"none")); }
const wchar_t* CharCliGetPlayerName(uint32_t player) {
  return player == 7 ? TextEncodeF(7, TEXT_PARAM_STR1, L"Partner", 0) : nullptr;
}
const wchar_t* CharCliGetPlayerWhisperName(uint32_t player) { return player == 7 ? L"Partner" : nullptr; }
void           CommCliPostCoded(uint32_t commType, const wchar_t* coded) {
  g_calls.push_back(L"Line " + std::to_wstring(commType) + L" " + coded);
}
uintptr_t UiPlaySound(const wchar_t* name, bool) {
  g_calls.push_back(L"Sound " + std::wstring(name));
  return 0;
}
uint32_t       ItemCliIsCustomized(uint32_t item) { return item == 12; }
const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t) { return TextEncodeF(500, TEXT_PARAM_NUM1, amount, 0); }
uint32_t       ItemCliHasInventory() { return 1; }
uint32_t       ItemCliGetGold() { return 5000; }
uint32_t       ItemCliGetStorageGold() { return 0; }
bool           ItemCliItemHasFlag4(uint32_t) { return false; }
uint32_t       ItemCliGetItemBagSlot(uint32_t) { return 1; }
void           ItemCliGetOwnedBagInfo(uint32_t, uint32_t* bag, uint32_t* count) {
  *bag   = ITEM_BAG_SLOTS;
  *count = 0;
}
bool ItemCliIsBasicBagSlot(uint32_t slot) { return slot <= 4; }
namespace {
uint32_t g_prefReason;
}  // namespace
uint32_t PrefGetValue(uint32_t pref) { return pref == 29 ? g_prefReason : 0; }
void     PrefSetValue(uint32_t pref, uint32_t value) {
  if (pref == 29)
    g_prefReason = value;
}
void CharCliVote(const wchar_t* name, uint32_t reason) {
  g_calls.push_back(L"Vote " + std::wstring(name) + L" " + std::to_wstring(reason));
}

namespace {

std::vector<uint32_t> g_notified;

int ViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->notifyId == TRADE_NOTIFY_ENDED || n->notifyId == TRADE_NOTIFY_VIEWED)
      g_notified.push_back(n->notifyId);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

std::wstring Sound(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  return L"Sound " + std::wstring(name);
}

class GmTradeTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    GmCtlDoubles::Reset();
    for (uint32_t i = 1; i <= 20; ++i)
      GmCtlDoubles::Items()[i] = {0, 0, 1};
    GmCtlDoubles::Items()[11].flags    = 0x40000000;  // asks for a confirmation
    GmCtlDoubles::Items()[13].flags    = 0x80000;     // named with its quantity
    GmCtlDoubles::Items()[13].quantity = 20;
    g_calls.clear();
    g_notified.clear();
    g_partnerItems.clear();
    g_playerItems.clear();
    g_partnerGold = g_playerGold = 0;
    g_refuse                     = 0;
    view = FrameCreate(0, 0, 0, ViewProc, 0, nullptr);
    FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Open(uint32_t incoming) {
    const TradeMsgOpened opened = {incoming, 7};
    FrameId w = FrameCreate(view, 0x20, 71, GmTradeProc, (uintptr_t)&opened, nullptr);
    FrameSetRectOrigin(w, FramePoint{100, 100}, FramePoint{420, 400});
    return w;
  }
  static void Click(FrameId w, int32_t code) { FrameNotify(FrameGetChild(w, code), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  static bool Enabled(FrameId w, int32_t code) { return FrameIsEnabled(FrameGetChild(w, code)); }
  static bool Shown(FrameId w, int32_t code) { return FrameIsVisible(FrameGetChild(w, code)); }
  static void Ui(uint32_t msg, uint32_t word = 0) { FrameBroadcastMessage(msg, &word, nullptr); }
  static void Done() { Ui(UI_MSG_TRADE_REQUEST_DONE); }
  static void Failed() { Ui(UI_MSG_TRADE_REQUEST_FAILED); }
  static void PlayerCart(FrameId w, uint32_t notifyId, uint32_t item, uint32_t count) {
    const uint32_t words[2] = {item, count};
    FrameNotify(FrameGetChild(w, TRADE_CHILD_CART_PLAYER), notifyId, 0, (void*)words);
  }
  // A submitted offer with the partner's offer standing.
  FrameId Offered() {
    FrameId w = Open(0);
    Click(w, TRADE_CHILD_MODIFY);
    Done();
    Ui(UI_MSG_TRADE_PARTNER_SUBMITTED);
    g_calls.clear();
    return w;
  }
  FrameId view = 0;
};

TEST_F(GmTradeTest, OutgoingOpensInEditIncomingAsAPrompt) {
  FrameId out = Open(0);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Partner Partner"}));
  for (int32_t code = 0; code <= 10; ++code)
    EXPECT_TRUE(FrameGetChild(out, code)) << code;
  EXPECT_FALSE(FrameGetChild(out, TRADE_CHILD_PROMPT));
  EXPECT_FALSE(Enabled(out, TRADE_CHILD_ACCEPT));
  EXPECT_TRUE(Shown(out, TRADE_CHILD_PARTNER_STATUS));
  EXPECT_FALSE(Shown(out, TRADE_CHILD_CART_PARTNER));
  FrameDestroy(out);

  g_calls.clear();
  FrameId in = Open(1);
  EXPECT_TRUE(g_calls.empty());
  for (int32_t code : {TRADE_CHILD_PROMPT, TRADE_CHILD_VIEW, TRADE_CHILD_DECLINE})
    EXPECT_TRUE(FrameGetChild(in, code)) << code;
  EXPECT_FALSE(FrameGetChild(in, TRADE_CHILD_MODIFY));
  // The game view asks with the answer's word as the data.
  uint32_t trading = 9, partner = 0;
  FrameSendMessage(in, TRADE_MSG_IS_TRADING, &trading, nullptr);
  FrameSendMessage(in, TRADE_MSG_GET_PARTNER, &partner, nullptr);
  EXPECT_EQ(trading, 0u);
  EXPECT_EQ(partner, 7u);
  // Declining cancels; the window stays until the server answers, then
  // goes with line 1113 and no notification 6.
  Click(in, TRADE_CHILD_DECLINE);
  EXPECT_TRUE(FrameIsValid(in));
  EXPECT_FALSE(Enabled(in, TRADE_CHILD_VIEW));
  Done();
  EXPECT_FALSE(FrameIsValid(in));
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Cancel", L"Line 10 " + std::wstring(TextEncode(1113)),
                                                Sound(134907)}));
  EXPECT_TRUE(g_notified.empty());

  // Viewing a request builds the trade and tells the view.
  in = Open(1);
  g_calls.clear();
  Click(in, TRADE_CHILD_VIEW);
  EXPECT_FALSE(FrameGetChild(in, TRADE_CHILD_PROMPT));
  EXPECT_TRUE(FrameGetChild(in, TRADE_CHILD_CART_PLAYER));
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Partner Partner"}));
  EXPECT_EQ(g_notified, (std::vector<uint32_t>{TRADE_NOTIFY_VIEWED}));
}

TEST_F(GmTradeTest, AcceptOnlyWhileOfferedAndPartnerSubmitted) {
  FrameId w = Open(0);
  FrameSendMessage(FrameGetChild(w, TRADE_CHILD_GOLD_PLAYER), GOLD_EDIT_MSG_SET_VALUE, (void*)(uintptr_t)1500, nullptr);
  Click(w, TRADE_CHILD_MODIFY);
  EXPECT_EQ(g_calls.back(), L"Submit 1500");
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_MODIFY));
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_CANCEL));
  Done();
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_MODIFY));
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_ACCEPT));  // the partner has not submitted
  g_partnerGold  = 300;
  g_partnerItems = {{1, 1}, {13, 20}};
  Ui(UI_MSG_TRADE_PARTNER_SUBMITTED);
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_ACCEPT));
  EXPECT_TRUE(Shown(w, TRADE_CHILD_CART_PARTNER));
  EXPECT_FALSE(Shown(w, TRADE_CHILD_PARTNER_STATUS));
  EXPECT_FALSE(Shown(w, TRADE_CHILD_WARN_MODIFIED));

  // Neither flagged nor customized: accepted at once.
  g_calls.clear();
  Click(w, TRADE_CHILD_ACCEPT);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Accept"}));
  Done();
  // The partner withdraws: back to offered, accept off; when he submits
  // again the warning shows.
  Ui(UI_MSG_TRADE_PARTNER_WITHDRAWN);
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_ACCEPT));
  EXPECT_TRUE(Shown(w, TRADE_CHILD_PARTNER_STATUS));
  Ui(UI_MSG_TRADE_PARTNER_SUBMITTED);
  EXPECT_TRUE(Shown(w, TRADE_CHILD_WARN_MODIFIED));
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_ACCEPT));  // offered again
}

TEST_F(GmTradeTest, TheConfirmationBoxListsFlaggedAndCustomizedItems) {
  FrameId w      = Offered();
  g_partnerItems = {{11, 1}, {12, 1}, {1, 1}};
  Ui(UI_MSG_TRADE_PARTNER_SUBMITTED);
  Click(w, TRADE_CHILD_ACCEPT);
  EXPECT_TRUE(g_calls.empty());
  const FrameId box = FrameGetChild(w, TRADE_CHILD_CONFIRM);
  ASSERT_TRUE(box);
  FrameNotify(box, 9, 0, nullptr);  // "no"
  EXPECT_TRUE(g_calls.empty());
  FrameNotify(box, 11, 0, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Accept"}));
}

TEST_F(GmTradeTest, RemovalsReopenTheOfferThenRevokeInOrder) {
  FrameId w = Offered();
  PlayerCart(w, TRADE_CART_NOTIFY_REMOVED, 3, 1);
  PlayerCart(w, TRADE_CART_NOTIFY_REMOVED, 4, 1);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Retract"}));
  Done();
  EXPECT_EQ(g_calls.back(), L"Revoke 3");
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_MODIFY));
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_CANCEL));
  Done();
  EXPECT_EQ(g_calls.back(), L"Revoke 4");
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_MODIFY));
  Done();
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Retract", L"Revoke 3", L"Revoke 4"}));
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_MODIFY));
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_CANCEL));
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_GOLD_PLAYER));  // edit again

  // Gold: ignored while editing; once submitted, only a lower amount
  // reopens the offer.
  FrameNotify(FrameGetChild(w, TRADE_CHILD_GOLD_PLAYER), GOLD_NOTIFY_VALUE, 10, nullptr);
  Click(w, TRADE_CHILD_MODIFY);
  Done();
  g_calls.clear();
  g_playerGold = 400;
  FrameNotify(FrameGetChild(w, TRADE_CHILD_GOLD_PLAYER), GOLD_NOTIFY_VALUE, 400, nullptr);
  EXPECT_TRUE(g_calls.empty());
  FrameNotify(FrameGetChild(w, TRADE_CHILD_GOLD_PLAYER), GOLD_NOTIFY_VALUE, 399, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Retract"}));
  Done();
  EXPECT_EQ(g_calls.size(), 1u);  // the marker asks for no revoke
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_GOLD_PLAYER));
}

TEST_F(GmTradeTest, ItemsOfferedAndRefused) {
  FrameId w = Open(0);
  PlayerCart(w, TRADE_CART_NOTIFY_ADDED, 5, 1);
  EXPECT_EQ(g_calls.back(), L"Offer 5 1");
  // A second drop while the first is outstanding is taken back at once.
  PlayerCart(w, TRADE_CART_NOTIFY_ADDED, 6, 1);
  EXPECT_EQ(g_calls.back(), L"Offer 5 1");
  Failed();
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_MODIFY));
}

TEST_F(GmTradeTest, ClosingAndCompletion) {
  FrameId w = Offered();
  // Closing with a request outstanding does nothing; otherwise it cancels
  // and the window waits for the answer.
  Click(w, TRADE_CHILD_MODIFY);  // retract
  FrameClose(w);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Retract"}));
  Done();
  FrameClose(w);
  EXPECT_EQ(g_calls.back(), L"Cancel");
  EXPECT_TRUE(FrameIsValid(w));
  Failed();  // refused: the trade goes on
  EXPECT_TRUE(FrameIsValid(w));

  // Completed: the lines name stacks with their quantities and end with the
  // gold; an offer of nothing posts no line.
  g_partnerItems = {{1, 1}, {13, 20}};
  g_partnerGold  = 2500;
  g_calls.clear();
  Ui(UI_MSG_TRADE_COMPLETED);
  EXPECT_FALSE(FrameIsValid(w));
  // Names of the item double: text 100 + item with the quantity.
  CArray<wchar_t> list;
  TextAppendCodedTo(&list, TextEncodeF(101, TEXT_PARAM_NUM1, 0u, 0));
  TextAppendTo(&list, 9);
  TextAppendCodedTo(&list, TextEncodeF(113, TEXT_PARAM_NUM1, 20u, 0));
  TextAppendTo(&list, 9);
  TextAppendCodedTo(&list, TextEncodeF(500, TEXT_PARAM_NUM1, 2500u, 0));
  const std::wstring line = TextEncodeF(1100, TEXT_PARAM_SEG1, TextEncodeF(7, TEXT_PARAM_STR1, L"Partner", 0),
                                        TEXT_PARAM_SEG1 + 1, list.Ptr(), 0);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Line 10 " + line, L"Partner none", Sound(134909)}));
  EXPECT_EQ(g_notified, (std::vector<uint32_t>{TRADE_NOTIFY_ENDED}));
}

TEST_F(GmTradeTest, LockedAndRefusedRequests) {
  // The trade client refuses a request (its marks disagree with the
  // window): logged, the controls stay usable, a later press goes out.
  FrameId w = Open(0);
  g_refuse  = 1;
  Click(w, TRADE_CHILD_MODIFY);
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_MODIFY));
  Click(w, TRADE_CHILD_MODIFY);
  EXPECT_EQ(g_calls.back(), L"Submit 0");
  Done();

  // Locked while a removal waits: the removal is dropped, a completion
  // leaves "BtnModify" off and a press does nothing.
  Ui(UI_MSG_TRADE_PARTNER_SUBMITTED);
  g_calls.clear();
  PlayerCart(w, TRADE_CART_NOTIFY_REMOVED, 3, 1);  // retract sent
  Ui(UI_MSG_TRADE_LOCKED);
  Done();
  EXPECT_FALSE(Enabled(w, TRADE_CHILD_MODIFY));
  Click(w, TRADE_CHILD_MODIFY);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Retract"}));
  PlayerCart(w, TRADE_CART_NOTIFY_REMOVED, 4, 1);  // not queued while locked
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_TRUE(Enabled(w, TRADE_CHILD_CANCEL));
}

// ---- the vote dialog ----

class GmVoteTest : public GmTradeTest {
 protected:
  FrameId Open(uint32_t flag) {
    const GmVoteParam param = {flag, L"Leecher"};
    return FrameCreate(view, 0x30, 74, GmVoteProc, (uintptr_t)&param, nullptr);
  }
  static int32_t Checked(FrameId dlg) {
    int32_t checked = -1;
    for (int32_t i = 0; i < 6; ++i) {
      uint32_t on = 0;
      FrameSendMessage(FrameGetChild(dlg, i), CTL_BTN_MSG_GET_CHECKED, nullptr, &on);
      if (on)
        checked = checked < 0 ? i : 99;  // two checked: wrong
    }
    return checked;
  }
  static std::wstring Explanation(FrameId dlg) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(dlg, VOTE_CHILD_EXPLAIN), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
};

TEST_F(GmVoteTest, ReasonsShownAndCast) {
  // Opened from the chat or the party window (flag 0): the leech reason is
  // off with its tip; a stored leech reason shows, and casts, reason 2.
  g_prefReason = 3;
  FrameId dlg  = Open(0);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dlg, 5)));
  EXPECT_TRUE(FrameHasTip(FrameGetChild(dlg, 5)));
  EXPECT_EQ(Checked(dlg), 0);
  EXPECT_EQ(Explanation(dlg), std::wstring(TextEncode(77614)));
  Click(dlg, VOTE_CHILD_VOTE);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Vote Leecher 2"}));
  EXPECT_FALSE(FrameIsValid(dlg));

  // A stored reason above 5 shows and casts 2.
  g_calls.clear();
  g_prefReason = 9;
  dlg          = Open(1);
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(dlg, 5)));
  EXPECT_EQ(Checked(dlg), 0);
  // Picking reasons: stored, checked, explained; the vote carries it.
  const struct {
    int32_t  child;
    uint32_t reason, explanation;
  } picks[] = {{1, 1, 77611}, {5, 3, 77616}, {4, 5, 83741}, {3, 0, 77609}};
  for (const auto& p : picks) {
    Click(dlg, p.child);
    EXPECT_EQ(g_prefReason, p.reason) << p.child;
    EXPECT_EQ(Checked(dlg), p.child);
    EXPECT_EQ(Explanation(dlg), std::wstring(TextEncode(p.explanation))) << p.child;
  }
  Click(dlg, VOTE_CHILD_VOTE);
  EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"Vote Leecher 0"}));

  // Cancel casts nothing.
  g_calls.clear();
  dlg = Open(1);
  Click(dlg, VOTE_CHILD_CANCEL);
  EXPECT_FALSE(FrameIsValid(dlg));
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
