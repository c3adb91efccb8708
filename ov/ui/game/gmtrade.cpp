// The player trade window (gmtrade.h).
#include "ov/ui/game/gmtrade.h"

#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/comm/commcli.h"
#include "ov/item/itemcli.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmtradecart.h"
#include "ov/ui/ui.h"

namespace {

// Runs the player trade window from the partner's request to the completed or cancelled trade.
// CTrade keeps a state (request prompt, editing, offered, accepted, locked, closing) and at most
// one outstanding request to the trade client. A button or cart notification sends a request and
// disables the controls; the answer comes back as a UI message, moves the state and enables what
// that state allows. News about the partner arrives by the same messages and may fall between a
// request and its answer. GmTradeProc routes those messages to the window object and leaves the
// rest to the shared instance procedure.
enum : uint32_t {
  TEXT_SEPARATOR     = 2,
  TEXT_EMPTY         = 1,
  TEXT_LIST_SEP      = 9,
  TEXT_DECLINE       = 19,
  TEXT_CANCEL        = 24,
  TEXT_YES           = 25,
  TEXT_NO            = 26,
  TEXT_ACCEPT        = 35,
  TEXT_TITLE         = 1099,
  TEXT_LINE_PARTNER  = 1100,
  TEXT_LINE_PLAYER   = 1101,
  TEXT_MODIFY        = 1102,
  TEXT_PARTNER_ACCEPTED = 1103,
  TEXT_PARTNER_OFFER = 1104,
  TEXT_PARTNER_WITHDREW = 1105,
  TEXT_PLAYER_OFFER  = 1106,
  TEXT_SUBMIT        = 1107,
  TEXT_PROMPT        = 1108,
  TEXT_VIEW          = 1109,
  TEXT_CUSTOMIZED    = 1110,
  TEXT_CANCELLED     = 1113,
  TEXT_WARN_MODIFIED = 40466,
  TEXT_PARTNER_MODIFYING = 73528,
  TEXT_FLAGGED       = 77619,
  TEXT_CONFIRM_END   = 77620,
  TEXT_LOCKED        = 100298,

  COMM_SYSTEM     = 10,
  SOUND_CANCELLED = 134907,
  SOUND_COMPLETED = 134909,

  FLAG_WITHDRAWN = 1,  // the partner withdrew an offer once
  FLAG_SUBMITTED = 2,  // the partner's offer stands

  ITEM_FLAG_CONFIRM  = 0x40000000,  // asks for a confirmation before accepting
  ITEM_FLAG_STACKED  = 0x80000,     // named with its quantity
  NAME_FLAGS         = 1,
  NAME_FLAGS_STACKED = 0x403,

  BUTTON_STYLES = 0x20300,
  BUTTON_WIDTH_MIN = 100,
  WARN_COLOR    = 0xFFFC423B,
  CONFIRM_STYLES = 0x294030,
  CONFIRM_NOTIFY_YES = 11,
  MSG_BOX_TEXT = 72, MSG_BOX_BUTTON4 = 76, MSG_BOX_BUTTON6 = 78,
};

// A missing name becomes a coded text instead of null, because callers pass the result straight on
// as a text parameter.
const wchar_t* PartnerName(uint32_t partner) {
  const wchar_t* name = CharCliGetPlayerName(partner);
  if (!name) {
    LogMsg(1, "Trade window: partner %u has no name", partner);
    return TextEncode(TEXT_EMPTY);
  }
  return name;
}

void PlaySoundFile(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  UiPlaySound(name, false);
}

// Apart from View, which opens the trade locally, a click does not move m_state: it sends a
// request, and the state follows when the trade client's message arrives. Code that needs the new
// state therefore belongs in Completion, not after the call to Request.
class CTrade : public CUiCtlInstance {
 public:
  // An incoming request shows just the prompt with its two buttons and stays in TRADE_STATE_NONE
  // until View; otherwise the trade controls are built at once. Without a create record the
  // partner is 0 and the second path is taken.
  void OnCreate(FrameCreateRecord* create) override {
    const TradeMsgOpened* opened = create ? reinterpret_cast<const TradeMsgOpened*>(create->createParam) : nullptr;
    m_partner                    = opened ? opened->playerId : 0;
    for (uint32_t msg : kFollowed)
      FrameRegisterMessage(m_frame, msg);
    if (opened && opened->incoming) {
      m_state = TRADE_STATE_NONE;
      FrameCreate(m_frame, 0x40300, TRADE_CHILD_PROMPT, CtlTextProc,
                  (uintptr_t)TextEncodeF(TEXT_PROMPT, TEXT_PARAM_SEG1, PartnerName(m_partner), 0), nullptr);
      FrameCreate(m_frame, BUTTON_STYLES, TRADE_CHILD_VIEW, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_VIEW), nullptr);
      FrameCreate(m_frame, BUTTON_STYLES, TRADE_CHILD_DECLINE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_DECLINE),
                  nullptr);
    } else {
      m_state = TRADE_STATE_EDIT;
      // Set once a trade is under way and cleared with null in Completed and Close. A request that
      // was not viewed has not set it, which is why Close takes a flag.
      TradeCliSetPartnerName(CharCliGetPlayerWhisperName(m_partner));
      BuildTrade();
    }
    FrameSetTitle(m_frame, TextEncodeF(TEXT_TITLE, TEXT_PARAM_SEG1, PartnerName(m_partner), 0));
  }

  void OnDestroy() override {
    for (uint32_t msg : kFollowed)
      FrameUnregisterMessage(m_frame, msg);
  }

  // The window closes only when the server has answered the cancel.
  void OnQueryClose(uint32_t* breakClose) override {
    if (!breakClose)
      return;
    *breakClose = 1;
    // With a request outstanding the attempt to close is dropped, not remembered; the player has
    // to close again after the answer.
    if (TradeCliIsBusy() || m_transaction != TRADE_TRANSACT_NONE)
      return;
    // A successful answer makes Completion set TRADE_STATE_CLOSING and destroy the window.
    Request(TradeCliCancel(), TRADE_TRANSACT_CANCEL);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    const uint32_t* words = static_cast<const uint32_t*>(n->data);
    switch (n->childCode) {
      case TRADE_CHILD_MODIFY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && Idle())
          Modify();
        break;
      case TRADE_CHILD_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && Idle())
          AcceptCheck();
        break;
      case TRADE_CHILD_CART_PLAYER:
        if (n->notifyId == TRADE_CART_NOTIFY_ADDED && words) {
          // The cart reports an item it has already taken in. If the item cannot be offered now,
          // the cart is told to give it back; Completion does the same when the request fails
          // later.
          if (!Idle() || m_state != TRADE_STATE_EDIT) {
            Send(TRADE_CHILD_CART_PLAYER, TRADE_CART_MSG_TAKE_LAST, nullptr);
            break;
          }
          if (!Request(TradeCliOfferItem(words[0], words[1]), TRADE_TRANSACT_OFFER_ITEM))
            Send(TRADE_CHILD_CART_PLAYER, TRADE_CART_MSG_TAKE_LAST, nullptr);
        } else if (n->notifyId == TRADE_CART_NOTIFY_REMOVED && words && m_state != TRADE_STATE_LOCKED) {
          // Queued, not sent directly: an offer that stands must be retracted, or an acceptance
          // undone, before an item can be revoked.
          Queue(words[0]);
        }
        break;
      case TRADE_CHILD_GOLD_PLAYER:
        // While editing, the gold is read at submit, so a change needs no action. Later, a value
        // below the offered gold reopens the offer: with 500 offered, 300 queues a 0 and 600 does
        // nothing. Removals already waiting reopen the offer anyway, so nothing is added to them.
        if (n->notifyId == GOLD_NOTIFY_VALUE && m_state != TRADE_STATE_EDIT && m_state != TRADE_STATE_LOCKED &&
            !m_revokes.Count()) {
          uint32_t gold = 0, count = 0;
          const TradeItem* items = nullptr;
          TradeCliGetPlayerOffer(&gold, &count, &items);
          if (n->value < gold)
            Queue(0);
        }
        break;
      case TRADE_CHILD_CONFIRM:
        if (n->notifyId == CONFIRM_NOTIFY_YES && Idle() && m_state == TRADE_STATE_OFFERED)
          Request(TradeCliAccept(), TRADE_TRANSACT_ACCEPT);
        break;
      case TRADE_CHILD_VIEW:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          View();
        break;
      case TRADE_CHILD_DECLINE:
      case TRADE_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameClose(m_frame);
        break;
      default:
        break;
    }
  }

  void OnArrange(FrameArrangeRecord* a) override { Layout(a->clientWidth, a->clientHeight, true); }
  void OnMeasure(FrameMeasureRecord* m) override {
    // The same pass as OnArrange without moving the children, so measured and arranged heights
    // follow one set of rules. The width is taken as given.
    const float height = Layout(m->availWidth, m->availHeight, false);
    m->size[0]         = m->availWidth;
    m->size[1]         = height;
  }

  // Returns true when the window was destroyed.
  bool OnUiMessage(uint32_t msg, const void* data) {
    switch (msg) {
      case UI_MSG_TRADE_CANCELLED:
        // In TRADE_STATE_NONE only a request is being dropped, so Close skips the steps that end a
        // trade under way.
        Close(m_state != TRADE_STATE_NONE);
        return true;
      case UI_MSG_TRADE_PARTNER_SUBMITTED:
        // Remembered even while just the prompt is up; BuildTrade reads the flag when the player
        // views the request.
        m_flags |= FLAG_SUBMITTED;
        if (m_state != TRADE_STATE_NONE) {
          // With a request outstanding the button stays off here, and RestoreControls turns it on
          // after the answer if the state still allows it.
          Enable(TRADE_CHILD_ACCEPT, m_state == TRADE_STATE_OFFERED && Idle());
          RefreshPartner();
        }
        return false;
      case UI_MSG_TRADE_COMPLETED:
        Completed();
        return true;
      case UI_MSG_TRADE_PARTNER_ACCEPTED:
        CommCliPostCoded(COMM_SYSTEM, TextEncodeF(TEXT_PARTNER_ACCEPTED, TEXT_PARAM_SEG1, PartnerName(m_partner), 0));
        return false;
      case UI_MSG_TRADE_PARTNER_WITHDRAWN:
        // FLAG_WITHDRAWN stays set for the life of the window, so an offer the partner submits
        // again is shown with the warning that it was modified.
        m_flags = (m_flags & ~(uint32_t)FLAG_SUBMITTED) | FLAG_WITHDRAWN;
        if (m_state != TRADE_STATE_NONE) {
          // The acceptance was for an offer that is gone, while the player's own offer still
          // stands, so the state falls back one step and not to editing.
          if (m_state == TRADE_STATE_ACCEPTED)
            m_state = TRADE_STATE_OFFERED;
          RefreshPartner();
          Enable(TRADE_CHILD_ACCEPT, false);
        }
        return false;
      case UI_MSG_TRADE_LOCKED:
        // Set before the answer to a request still under way can arrive; Completion checks it so
        // that a late submit, retract or unaccept does not reopen the trade.
        m_state = TRADE_STATE_LOCKED;
        // Removals waiting to reopen the offer can no longer be made.
        if (m_revokes.Count())
          LogMsg(1, "Trade window: %u removals dropped by the lock", m_revokes.Count());
        m_revokes.Clear();
        Send(TRADE_CHILD_CART_PLAYER, TRADE_CART_MSG_FREEZE, (void*)(uintptr_t)1);
        Send(TRADE_CHILD_GOLD_PLAYER, GOLD_EDIT_MSG_FOLLOW, nullptr);
        Enable(TRADE_CHILD_MODIFY, false);
        Enable(TRADE_CHILD_ACCEPT, false);
        Enable(TRADE_CHILD_GOLD_PLAYER, false);
        return false;
      case UI_MSG_TRADE_STATUS:
        // Kept in every state, since BuildTrade needs the count for the status text if the request
        // is viewed later. Once the partner's offer stands the status line is hidden, so its text
        // is left alone.
        m_partnerCount = data ? *static_cast<const uint32_t*>(data) : 0;
        if (m_state != TRADE_STATE_NONE && !(m_flags & FLAG_SUBMITTED))
          RefreshStatusText();
        return false;
      case UI_MSG_TRADE_REQUEST_FAILED:
      case UI_MSG_TRADE_REQUEST_DONE:
        return Completion(msg == UI_MSG_TRADE_REQUEST_DONE);
      default:
        return false;
    }
  }

  void OnViewClick(void* data) {
    // View destroys this button, so after the request is viewed the message has no effect.
    if (FrameId view = FrameGetChild(m_frame, TRADE_CHILD_VIEW))
      FrameSendMessage(view, TRADE_MSG_VIEW_CLICK, data, nullptr);
  }

  // TRADE_STATE_NONE means the request is not yet viewed and the trade controls do not exist.
  // GmTradeProc reports any other state as trading.
  uint32_t m_state   = TRADE_STATE_NONE;
  uint32_t m_partner = 0;

 private:
  // Used for both registering and unregistering. A message added here also needs a case in
  // GmTradeProc and in OnUiMessage, or it passes on to the instance procedure without reaching the
  // trade.
  static constexpr uint32_t kFollowed[] = {UI_MSG_TRADE_CANCELLED,         UI_MSG_TRADE_PARTNER_SUBMITTED,
                                           UI_MSG_TRADE_COMPLETED,         UI_MSG_TRADE_PARTNER_ACCEPTED,
                                           UI_MSG_TRADE_PARTNER_WITHDRAWN, UI_MSG_TRADE_LOCKED,
                                           UI_MSG_TRADE_STATUS,            UI_MSG_TRADE_REQUEST_FAILED,
                                           UI_MSG_TRADE_REQUEST_DONE};

  // Both tests count: m_transaction stays set until Completion has handled the answer, and the
  // trade client can be busy on its own account.
  bool Idle() const { return m_transaction == TRADE_TRANSACT_NONE && !TradeCliIsBusy(); }

  FrameId Child(int32_t code) const { return FrameGetChild(m_frame, code); }
  // Like Enable and Show, this does nothing when the child does not exist, so messages such as the
  // lock can be handled without checking whether the controls were built.
  void    Send(int32_t code, uint32_t msg, void* data) {
    if (FrameId child = Child(code))
      FrameSendMessage(child, msg, data, nullptr);
  }
  void Enable(int32_t code, bool on) {
    if (FrameId child = Child(code))
      FrameEnable(child, on);
  }
  void Show(int32_t code, bool on) {
    if (FrameId child = Child(code))
      FrameShow(child, on);
  }

  // The caller must set m_state first: RefreshPartner returns at once in TRADE_STATE_NONE and
  // would leave the partner's side unfilled.
  void BuildTrade() {
    const wchar_t* name = PartnerName(m_partner);
    FrameCreate(m_frame, BUTTON_STYLES, TRADE_CHILD_MODIFY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SUBMIT), nullptr);
    FrameCreate(m_frame, BUTTON_STYLES, TRADE_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
    FrameCreate(m_frame, BUTTON_STYLES, TRADE_CHILD_ACCEPT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_ACCEPT), nullptr);
    FrameCreate(m_frame, 0x20300, TRADE_CHILD_PARTNER_OFFER, CtlTextProc,
                (uintptr_t)TextEncodeF(TEXT_PARTNER_OFFER, TEXT_PARAM_SEG1, name, 0), nullptr);
    FrameCreate(m_frame, 0x80300, TRADE_CHILD_GOLD_PARTNER, GmGoldProc, 0, nullptr);
    if (FrameId status = FrameCreate(m_frame, 0x24300, TRADE_CHILD_PARTNER_STATUS, CtlTextProc, 0, nullptr))
      FrameSubclass(status, UiCtlTipProc, 0);
    if (FrameId warn = FrameCreate(m_frame, 0x24300, TRADE_CHILD_WARN_MODIFIED, UiCtlTextShyProc,
                                   (uintptr_t)TextEncode(TEXT_WARN_MODIFIED), nullptr)) {
      const uint32_t color = WARN_COLOR;
      CtlTextSetColor(warn, &color);
      // Layout puts the warning over the top of the partner's cart, so it needs a layer of its
      // own.
      FrameSetLayer(warn, 1);
    }
    FrameCreate(m_frame, 0x20300, TRADE_CHILD_PLAYER_OFFER, CtlTextProc, (uintptr_t)TextEncode(TEXT_PLAYER_OFFER),
                nullptr);
    FrameCreate(m_frame, 0x4300, TRADE_CHILD_GOLD_PLAYER, GmGoldEditProc, 0, nullptr);
    FrameCreate(m_frame, 0x1300, TRADE_CHILD_CART_PARTNER, GmTradeCartProc, 0, nullptr);
    FrameCreate(m_frame, 0x300, TRADE_CHILD_CART_PLAYER, GmTradeCartProc, 0, nullptr);
    // Both callers build in TRADE_STATE_EDIT, so the button starts disabled even if the partner
    // has already submitted.
    Enable(TRADE_CHILD_ACCEPT, m_state == TRADE_STATE_OFFERED && (m_flags & FLAG_SUBMITTED));
    RefreshPartner();
    if (!(m_flags & FLAG_SUBMITTED))
      RefreshStatusText();
  }

  void View() {
    if (m_state != TRADE_STATE_NONE) {
      LogMsg(1, "Trade window: the request is viewed already");
      return;
    }
    // Must come before BuildTrade, which fills the partner's side according to the state.
    m_state = TRADE_STATE_EDIT;
    for (int32_t code : {TRADE_CHILD_PROMPT, TRADE_CHILD_DECLINE, TRADE_CHILD_VIEW})
      if (FrameId child = Child(code))
        FrameDestroy(child);
    BuildTrade();
    TradeCliSetPartnerName(CharCliGetPlayerWhisperName(m_partner));
    FrameNotify(m_frame, TRADE_NOTIFY_VIEWED, 0, nullptr);
  }

  // A request the trade client took (1) becomes the outstanding one; one it
  // refused (its marks disagree with the window after the server's news)
  // leaves the controls as they were.
  bool Request(uint32_t sent, uint32_t transaction) {
    // The arguments are evaluated first, so the trade client has already been asked when this
    // runs; the method only records or rejects the outcome.
    if (!sent) {
      LogMsg(1, "Trade window: request %u refused by the trade client (state %u)", transaction, m_state);
      RestoreControls();
      return false;
    }
    m_transaction = transaction;
    // Everything that could start another request is turned off, Cancel included, until Completion
    // calls RestoreControls.
    if (m_state != TRADE_STATE_NONE) {
      Send(TRADE_CHILD_CART_PLAYER, TRADE_CART_MSG_DISABLE, (void*)(uintptr_t)1);
      for (int32_t code : {TRADE_CHILD_GOLD_PLAYER, TRADE_CHILD_ACCEPT, TRADE_CHILD_CANCEL, TRADE_CHILD_MODIFY})
        Enable(code, false);
    } else {
      Enable(TRADE_CHILD_VIEW, false);
      Enable(TRADE_CHILD_DECLINE, false);
    }
    return true;
  }

  void Modify() {
    // One button serves three actions: submit while editing, retract once offered, undo the
    // acceptance once accepted. RestoreControls sets the matching caption, so the two must change
    // together.
    switch (m_state) {
      case TRADE_STATE_EDIT: {
        // Gold is sent along with the submit, unlike items, which are offered one by one as they
        // enter the cart. It stays 0 if the edit control is missing.
        uint32_t gold = 0;
        if (FrameId edit = Child(TRADE_CHILD_GOLD_PLAYER))
          FrameSendMessage(edit, GOLD_EDIT_MSG_GET_VALUE, nullptr, &gold);
        Request(TradeCliSubmitOffer(gold), TRADE_TRANSACT_SUBMIT);
        break;
      }
      case TRADE_STATE_OFFERED: Request(TradeCliRetractOffer(), TRADE_TRANSACT_RETRACT); break;
      case TRADE_STATE_ACCEPTED: Request(TradeCliUnaccept(), TRADE_TRANSACT_UNACCEPT); break;
      default:
        // Locked (or closing): the offer can no longer change.
        LogMsg(1, "Trade window: modify in state %u ignored", m_state);
        break;
    }
  }

  void AcceptCheck() {
    // Accepting needs both offers to stand: the state covers the player's, the flag the partner's.
    if (m_state != TRADE_STATE_OFFERED || !(m_flags & FLAG_SUBMITTED))
      return;
    uint32_t         gold = 0, count = 0;
    const TradeItem* items = nullptr;
    TradeCliGetPartnerOffer(&gold, &count, &items);
    CArray<wchar_t> flagged, customized;
    for (uint32_t i = 0; items && i < count; ++i) {
      const ItemCliData* data = ItemCliGetData(items[i].itemId);
      // The confirm flag is tested first, so an item that is also customized is named in the
      // flagged list alone. Items that are neither need no confirmation and are skipped.
      CArray<wchar_t>*   list = data && (data->flags & ITEM_FLAG_CONFIRM) ? &flagged
                                : ItemCliIsCustomized(items[i].itemId)    ? &customized
                                                                          : nullptr;
      if (!list)
        continue;
      const wchar_t* name = ItemCliComposeName(items[i].itemId, NAME_FLAGS, 0);
      TextAppendCodedTo(list, name ? name : TextEncode(TEXT_EMPTY));
      if (i + 1 < count)
        TextAppendTo(list, TEXT_SEPARATOR);
    }
    // With nothing to point out, the accept goes out without a question. Otherwise it waits for
    // the box, whose yes answer returns through OnChildNotify.
    if (!flagged.Count() && !customized.Count()) {
      Request(TradeCliAccept(), TRADE_TRANSACT_ACCEPT);
      return;
    }
    CArray<wchar_t> text;
    TextEncodeTo(&text, TEXT_EMPTY);
    if (customized.Count()) {
      TextAppendToF(&text, TEXT_CUSTOMIZED, TEXT_PARAM_SEG1, customized.Ptr(), 0);
      TextAppendTo(&text, TEXT_SEPARATOR);
      TextAppendTo(&text, TEXT_SEPARATOR);
    }
    if (flagged.Count()) {
      TextAppendToF(&text, TEXT_FLAGGED, TEXT_PARAM_SEG1, flagged.Ptr(), 0);
      TextAppendTo(&text, TEXT_SEPARATOR);
      TextAppendTo(&text, TEXT_SEPARATOR);
    }
    TextAppendTo(&text, TEXT_CONFIRM_END);
    // A box left from an earlier click is replaced, so its text matches the partner's present
    // offer and the child code stays unique.
    if (FrameId old = Child(TRADE_CHILD_CONFIRM))
      FrameDestroy(old);
    FrameId box = FrameCreate(m_frame, CONFIRM_STYLES, TRADE_CHILD_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
    if (!box)
      return;
    FrameSubclass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, MSG_BOX_TEXT, (void*)text.Ptr(), nullptr);
    FrameSendMessage(box, MSG_BOX_BUTTON6, (void*)TextEncode(TEXT_YES), nullptr);
    FrameSendMessage(box, MSG_BOX_BUTTON4, (void*)TextEncode(TEXT_NO), nullptr);
  }

  // Item 0 stands for no item: it asks for the offer to be reopened and nothing more. A full queue
  // refuses the new entry and keeps those waiting.
  void Queue(uint32_t item) {
    if (m_revokes.Count() >= TRADE_REVOKES_MAX) {
      LogMsg(1, "Trade window: removal of item %u refused, %u waiting", item, m_revokes.Count());
      return;
    }
    m_revokes.Add(item);
    ProcessQueue();
  }

  // Sends at most one accepted request per call; Completion calls it again for the next step.
  // Removing item 41 from an accepted offer sends unaccept, and when that succeeds the state is
  // editing and the revoke of 41 follows.
  void ProcessQueue() {
    while (m_revokes.Count() && Idle()) {
      switch (m_state) {
        case TRADE_STATE_OFFERED:
          // The queue must be emptied on a refusal. The window would still be idle in the same
          // state, and the loop would ask again without end.
          if (!Request(TradeCliRetractOffer(), TRADE_TRANSACT_RETRACT))
            m_revokes.Clear();
          return;
        case TRADE_STATE_ACCEPTED:
          if (!Request(TradeCliUnaccept(), TRADE_TRANSACT_UNACCEPT))
            m_revokes.Clear();
          return;
        case TRADE_STATE_EDIT:
          // The offer is open now, so leading zeros have done their work. From 0, 41, 52 the 0 is
          // dropped and 41 is sent.
          while (m_revokes.Count() && !m_revokes[0])
            m_revokes.Remove(0);
          // A refused revoke loses just its own entry, and the loop goes on to the next. One that
          // was taken stays at the front until Completion removes it.
          if (m_revokes.Count() && !Request(TradeCliRevokeItem(m_revokes[0]), TRADE_TRANSACT_REVOKE_ITEM))
            m_revokes.Remove(0);
          if (m_transaction != TRADE_TRANSACT_NONE)
            return;
          break;
        default:
          LogMsg(1, "Trade window: %u removals dropped in state %u", m_revokes.Count(), m_state);
          m_revokes.Clear();
          return;
      }
    }
  }

  // Returns true when the window was destroyed.
  bool Completion(bool success) {
    const uint32_t transaction = m_transaction;
    // The answer belongs to no request of this window, so state and controls stay as they are.
    if (transaction == TRADE_TRANSACT_NONE)
      return false;
    // Kept because a successful cancel overwrites the state, and Close needs to know whether a
    // trade was under way.
    const uint32_t before = m_state;
    switch (transaction) {
      case TRADE_TRANSACT_CANCEL:
        if (success)
          m_state = TRADE_STATE_CLOSING;
        break;
      case TRADE_TRANSACT_ACCEPT:
        if (success)
          m_state = TRADE_STATE_ACCEPTED;
        break;
      case TRADE_TRANSACT_UNACCEPT:
      case TRADE_TRANSACT_RETRACT:
        // The lock may arrive between the request and its answer, and a locked offer must not
        // become editable again.
        if (success && m_state != TRADE_STATE_LOCKED)
          m_state = TRADE_STATE_EDIT;
        break;
      case TRADE_TRANSACT_SUBMIT:
        if (success && m_state != TRADE_STATE_LOCKED)
          m_state = TRADE_STATE_OFFERED;
        break;
      case TRADE_TRANSACT_OFFER_ITEM:
        Send(TRADE_CHILD_CART_PLAYER, success ? TRADE_CART_MSG_CLEAR_ADDED : TRADE_CART_MSG_TAKE_LAST, nullptr);
        break;
      case TRADE_TRANSACT_REVOKE_ITEM:
        // Removed on success and failure alike, so a revoke the server turned down is not
        // repeated.
        if (m_revokes.Count())
          m_revokes.Remove(0);
        break;
      default:
        break;
    }
    // Cleared before ProcessQueue, which sends nothing unless Idle is true.
    m_transaction = TRADE_TRANSACT_NONE;
    if (m_state == TRADE_STATE_CLOSING) {
      Close(before != TRADE_STATE_NONE);
      return true;
    }
    ProcessQueue();
    // The queue has sent its next request, and Request has turned the controls off for it;
    // restoring them now would let the player act in the middle of the sequence.
    if (m_revokes.Count() && m_transaction != TRADE_TRANSACT_NONE)
      return false;
    RestoreControls();
    return false;
  }

  // Derives the controls from the state alone, so it can follow any answer, a failed one included,
  // without knowing which control was used.
  void RestoreControls() {
    if (m_state == TRADE_STATE_NONE) {
      Enable(TRADE_CHILD_VIEW, true);
      Enable(TRADE_CHILD_DECLINE, true);
      return;
    }
    const bool edit   = m_state == TRADE_STATE_EDIT;
    const bool locked = m_state == TRADE_STATE_LOCKED;
    // The message takes 1 to disable and 0 to enable, so only editing opens the cart.
    Send(TRADE_CHILD_CART_PLAYER, TRADE_CART_MSG_DISABLE, (void*)(uintptr_t)(edit ? 0 : 1));
    Enable(TRADE_CHILD_GOLD_PLAYER, edit);
    Enable(TRADE_CHILD_CANCEL, true);
    // Locked, the offer cannot change: the button stays off.
    Enable(TRADE_CHILD_MODIFY, !locked);
    const uint32_t caption = edit ? TEXT_SUBMIT
                             : (m_state == TRADE_STATE_OFFERED || m_state == TRADE_STATE_ACCEPTED) ? TEXT_MODIFY
                                                                                                  : TEXT_LOCKED;
    if (FrameId modify = Child(TRADE_CHILD_MODIFY))
      CtlBtnSetCodedText(modify, TextEncode(caption));
    Enable(TRADE_CHILD_ACCEPT, m_state == TRADE_STATE_OFFERED && (m_flags & FLAG_SUBMITTED));
  }

  void RefreshPartner() {
    if (m_state == TRADE_STATE_NONE)
      return;
    const bool submitted = (m_flags & FLAG_SUBMITTED) != 0;
    // The status line and the partner's offer replace each other, and Layout relies on this when
    // it stacks both in the same place.
    Show(TRADE_CHILD_PARTNER_STATUS, !submitted);
    for (int32_t code : {TRADE_CHILD_PARTNER_OFFER, TRADE_CHILD_GOLD_PARTNER, TRADE_CHILD_CART_PARTNER})
      Show(code, submitted);
    Show(TRADE_CHILD_WARN_MODIFIED, submitted && (m_flags & FLAG_WITHDRAWN));
    uint32_t         gold = 0, count = 0;
    const TradeItem* items = nullptr;
    TradeCliGetPartnerOffer(&gold, &count, &items);
    Send(TRADE_CHILD_GOLD_PARTNER, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)gold);
    // The cart is emptied and filled again from the trade client's list, so repeated calls do not
    // duplicate items.
    Send(TRADE_CHILD_CART_PARTNER, TRADE_CART_MSG_REMOVE_ALL, nullptr);
    for (uint32_t i = 0; items && i < count; ++i) {
      const uint32_t words[2] = {items[i].itemId, items[i].quantity};
      Send(TRADE_CHILD_CART_PARTNER, TRADE_CART_MSG_ADD, (void*)words);
    }
    // Layout skips hidden children, so switching between status and offer changes the height the
    // window needs.
    FrameInvalidateSize(m_frame);
  }

  void RefreshStatusText() {
    if (FrameId status = Child(TRADE_CHILD_PARTNER_STATUS))
      CtlTextSetCodedText(status, TextEncodeF((m_flags & FLAG_WITHDRAWN) ? TEXT_PARTNER_WITHDREW : TEXT_PARTNER_MODIFYING,
                                              TEXT_PARAM_SEG1, PartnerName(m_partner), TEXT_PARAM_NUM1,
                                              m_partnerCount, 0));
  }

  // Separators go between entries only, with the gold last. Two items and gold read item,
  // separator, item, separator, gold; gold alone gets no separator.
  static void OfferList(CArray<wchar_t>* list, uint32_t gold, uint32_t count, const TradeItem* items) {
    for (uint32_t i = 0; items && i < count; ++i) {
      if (i)
        TextAppendTo(list, TEXT_LIST_SEP);
      const ItemCliData* data    = ItemCliGetData(items[i].itemId);
      const bool         stacked = data && (data->flags & ITEM_FLAG_STACKED);
      const wchar_t*     name    = stacked ? ItemCliComposeName(items[i].itemId, NAME_FLAGS_STACKED, items[i].quantity)
                                           : ItemCliComposeName(items[i].itemId, NAME_FLAGS, 0);
      TextAppendCodedTo(list, name ? name : TextEncode(TEXT_EMPTY));
    }
    if (gold) {
      if (items && count)
        TextAppendTo(list, TEXT_LIST_SEP);
      TextAppendCodedTo(list, ItemCliGetGoldText(gold, 0));
    }
  }

  void PostOffer(uint32_t textId, bool partner) {
    uint32_t         gold = 0, count = 0;
    const TradeItem* items = nullptr;
    if (partner)
      TradeCliGetPartnerOffer(&gold, &count, &items);
    else
      TradeCliGetPlayerOffer(&gold, &count, &items);
    // An empty side gets no line in the chat.
    if (!gold && !count)
      return;
    CArray<wchar_t> list;
    OfferList(&list, gold, count, items);
    CommCliPostCoded(COMM_SYSTEM, TextEncodeF(textId, TEXT_PARAM_SEG1, PartnerName(m_partner), TEXT_PARAM_SEG1 + 1,
                                              list.Ptr(), 0));
  }

  void Completed() {
    // The lines are posted first, while the window still exists and m_partner can be read.
    PostOffer(TEXT_LINE_PARTNER, true);
    PostOffer(TEXT_LINE_PLAYER, false);
    TradeCliSetPartnerName(nullptr);
    // The parent may destroy the window while handling the notification, and this object with it.
    // From here on only the local copy is used, and the frame is checked before it is destroyed.
    const FrameId frame = m_frame;
    FrameNotify(frame, TRADE_NOTIFY_ENDED, 0, nullptr);
    if (FrameIsValid(frame))
      FrameDestroy(frame);
    PlaySoundFile(SOUND_COMPLETED);
  }

  // Like Completed, it must not touch members after the notification. The cancelled text and the
  // sound come in either case.
  void Close(bool underWay) {
    const FrameId frame = m_frame;
    if (underWay) {
      TradeCliSetPartnerName(nullptr);
      FrameNotify(frame, TRADE_NOTIFY_ENDED, 0, nullptr);
    }
    CommCliPostCoded(COMM_SYSTEM, TextEncode(TEXT_CANCELLED));
    if (FrameIsValid(frame))
      FrameDestroy(frame);
    PlaySoundFile(SOUND_CANCELLED);
  }

  // Rows from the top; buttons from the right. Returns the height used.
  float Layout(float width, float height, bool place) {
    // Vertical positions count from the bottom, so a child's origin is the height less what is
    // used and less its own height: at height 300 with 14 used, a child 20 high starts at 266.
    // Half a font height separates the groups.
    const float half = FrameGetFontHeight(m_frame) * 0.5f;
    float       top  = height, used = 0;
    auto        size = [&](int32_t code, FramePoint* out) {
      const FrameId child = Child(code);
      // Missing and hidden children are treated alike and take no space.
      if (!child || !FrameIsVisible(child))
        return FrameId(0);
      FrameMeasure(out, child, FramePoint{width, height});
      return child;
    };
    auto row = [&](std::initializer_list<int32_t> codes, bool fromRight, float minWidth, float minHeight) {
      float rowHeight = 0;
      for (int32_t code : codes) {
        FramePoint s = {};
        if (size(code, &s))
          rowHeight = s.y > rowHeight ? s.y : rowHeight;
      }
      // The minimum applies only if something in the row has a height; an empty row adds nothing.
      if (rowHeight < minHeight && rowHeight > 0)
        rowHeight = minHeight;
      if (rowHeight <= 0)
        return;
      float left = 0, right = width;
      for (int32_t code : codes) {
        FramePoint    s     = {};
        const FrameId child = size(code, &s);
        if (!child)
          continue;
        // From the right, the first code listed ends up rightmost. In a width of 400, a button
        // measured at 80 is widened to 100 and placed at 300, and the next one of that width at
        // 200.
        const float w = s.x < minWidth ? minWidth : s.x;
        if (place) {
          if (fromRight) {
            FrameSetRectOrigin(child, FramePoint{right - w, top - used - rowHeight}, FramePoint{w, rowHeight});
            right -= w;
          } else {
            FrameSetRectOrigin(child, FramePoint{left, top - used - rowHeight}, FramePoint{w, rowHeight});
            left += w;
          }
        }
      }
      used += rowHeight;
    };
    auto across = [&](int32_t code) {
      FramePoint    s     = {};
      const FrameId child = size(code, &s);
      if (!child)
        return;
      if (place)
        FrameSetRectOrigin(child, FramePoint{0, top - used - s.y}, FramePoint{width, s.y});
      used += s.y;
    };
    if (m_state == TRADE_STATE_NONE) {
      across(TRADE_CHILD_PROMPT);
      used += half;
      row({TRADE_CHILD_DECLINE, TRADE_CHILD_VIEW}, true, BUTTON_WIDTH_MIN, 0);
      return used;
    }
    row({TRADE_CHILD_PARTNER_OFFER}, false, 0, 14);
    if (FrameId gold = Child(TRADE_CHILD_GOLD_PARTNER); gold && FrameIsVisible(gold) && place) {
      FramePoint s = {};
      FrameMeasure(&s, gold, FramePoint{width, 14});
      // The row above is already counted in used, so this origin is that row's lower edge: the
      // gold shares the row with the text instead of taking a new one.
      FrameSetRectOrigin(gold, FramePoint{width - s.x, top - used}, FramePoint{s.x, 14});
    }
    used += half;
    across(TRADE_CHILD_PARTNER_STATUS);
    const float cartTop = used;
    across(TRADE_CHILD_CART_PARTNER);
    // Laid over the top of the cart and not counted in the height. It is placed even while hidden,
    // so it is in position when RefreshPartner shows it.
    if (FrameId warn = Child(TRADE_CHILD_WARN_MODIFIED); warn && place) {
      FramePoint s = {};
      FrameMeasure(&s, warn, FramePoint{width, height});
      FrameSetRectOrigin(warn, FramePoint{0, top - cartTop - s.y}, FramePoint{width, s.y});
    }
    used += half;
    {
      FramePoint a = {}, b = {};
      const FrameId text = size(TRADE_CHILD_PLAYER_OFFER, &a), gold = size(TRADE_CHILD_GOLD_PLAYER, &b);
      // Text at the left and gold at the right share the taller of the two heights; a hidden or
      // missing one counts as 0.
      const float   h    = a.y > b.y ? a.y : b.y;
      if (place && text)
        FrameSetRectOrigin(text, FramePoint{0, top - used - h}, FramePoint{a.x, h});
      if (place && gold)
        FrameSetRectOrigin(gold, FramePoint{width - b.x, top - used - h}, FramePoint{b.x, h});
      used += h;
    }
    used += half;
    across(TRADE_CHILD_CART_PLAYER);
    row({TRADE_CHILD_CANCEL, TRADE_CHILD_MODIFY, TRADE_CHILD_ACCEPT}, true, BUTTON_WIDTH_MIN, 0);
    return used;
  }

  uint32_t        m_flags        = 0;
  uint32_t        m_partnerCount = 0;
  uint32_t        m_transaction  = TRADE_TRANSACT_NONE;
  // Item ids waiting to be revoked, oldest first. The front entry stays in place while its own
  // request, or the one reopening the offer for it, is outstanding.
  CArray<uint32_t> m_revokes;
};

}  // namespace

int GmTradeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_ACTIVATE:
      return 0;
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefDlgProc;
      return 1;
    default:
      break;
  }
  // Before the object exists there is nothing to ask, so such messages fall through to the
  // instance procedure, which also creates it.
  if (hdr->param && *hdr->param) {
    CTrade* trade = static_cast<CTrade*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case TRADE_MSG_VIEW_CLICK:
        trade->OnViewClick(data);
        return 1;
      // The game view hands the answer's word as the data.
      case TRADE_MSG_IS_TRADING:
        if (uint32_t* out = static_cast<uint32_t*>(result ? result : data))
          *out = trade->m_state != TRADE_STATE_NONE ? 1 : 0;
        return 1;
      case TRADE_MSG_GET_PARTNER:
        if (uint32_t* out = static_cast<uint32_t*>(result ? result : data))
          *out = trade->m_partner;
        return 1;
      case UI_MSG_TRADE_CANCELLED:
      case UI_MSG_TRADE_PARTNER_SUBMITTED:
      case UI_MSG_TRADE_COMPLETED:
      case UI_MSG_TRADE_PARTNER_ACCEPTED:
      case UI_MSG_TRADE_PARTNER_WITHDRAWN:
      case UI_MSG_TRADE_LOCKED:
      case UI_MSG_TRADE_STATUS:
      case UI_MSG_TRADE_REQUEST_FAILED:
      case UI_MSG_TRADE_REQUEST_DONE:
        // The window may be destroyed by this call, so trade must not be used after it.
        trade->OnUiMessage(hdr->msgId, data);
        return 1;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CTrade>);
}

// The game view's name of the window.
int GmDlgTradeProc(const FrameMsgHdr* hdr, void* data, void* result) { return GmTradeProc(hdr, data, result); }
