// The account name pane: the account's characters' names, the current one
// tagged; a name chosen, typed again as confirmation, is sent as the
// account's name. Success posts the new name to the chat and closes the
// window; a refusal shows its reason and leaves the pane usable.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/chartrade.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"

namespace {

// Child codes are unique within one parent, so the pane's, an entry's and the dialog's codes may
// share values: 0 is the note in the pane, the highlight in an entry and the question in the
// dialog.
enum : int32_t {
  CHILD_TEXT = 0, CHILD_LIST = 1, CHILD_EXIT = 2, CHILD_SET = 3, CHILD_CONFIRM = 4, CHILD_ERROR = 5,
  ENTRY_HIGHLIGHT = 0, ENTRY_NAME = 1, ENTRY_TAG = 2,
  DLG_TEXT = 0, DLG_EDIT = 1, DLG_CONFIRM = 2, DLG_CANCEL = 3,
};
enum : uint32_t {
  KIND_ACCT_NAME = 0,
  TEXT_NOTE = 58767, TEXT_EXIT = 967, TEXT_SET = 58766, TEXT_CURRENT = 63278, TEXT_ASK = 58768,
  TEXT_DONE = 58769, TEXT_CANCEL = 24,
  ENTRY_MSG_GET_NAME = 72,
  ENTRY_NOTIFY_PRESS = 7, ENTRY_NOTIFY_DOUBLE = 8,
  DLG_NOTIFY_CONFIRMED = 6, DLG_NOTIFY_CANCELLED = 7,
  FLAG_CONFIRMING = 1, FLAG_ISSUED = 2,
  COLOR_NAME = 0xFFF0F0F0, COLOR_NAME_SELECTED = 0xFFFFEAB8,
  ENTRY_HEIGHT = 32, TEXT_EFFECTS = 64,
  BUTTON_WIDTH = 100, DLG_BUTTON_WIDTH = 120, DLG_WIDTH = 300,
  // One element more than the longest name, for the terminator. Each name buffer passed between
  // the pane, its entries and the dialog has this size.
  NAME_BUF = VN_NAME_CHARS + 1,
};

// Handed to an entry by address as its create parameter. It lives on the stack of Fill, so the
// entry copies the name while it is being created and keeps no pointer to it.
struct EntryParam {
  uint32_t       current;
  const wchar_t* name;
};

// Places one child in the rectangle m. The rectangle is passed by pointer because a CONSUME flag
// takes the child's part out of it, and the callers then place the next child in what is left; the
// order of calls is therefore the layout. A missing child or an invalid rectangle is skipped. A
// minWidth of 0 means no minimum.
void Place(FrameId parent, int32_t code, uint32_t flags, MathRect* m, float minWidth) {
  FrameId f = FrameGetChild(parent, code);
  if (!f || !MathRectIsValid(*m))
    return;
  FrameMarginsParams p = {FrameMarginsParams::INPUT_MIN_WIDTH, minWidth, 0, 0, 0, 0, 0};
  FrameMarginsPlace(f, flags, m, minWidth > 0 ? &p : nullptr);
}

// One name of the list over a selection highlight, the current one tagged.
class CNameEntry : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // Without a parameter the name stays empty and the entry gets no tag.
    const EntryParam* p = create ? reinterpret_cast<const EntryParam*>(create->createParam) : nullptr;
    if (p && p->name)
      StrCopy(m_name, p->name, NAME_BUF);
    FrameId highlight = FrameCreate(m_frame, 0, ENTRY_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr);
    // A layer below the default keeps the highlight behind the name and the tag.
    FrameSetLayer(highlight, -1);
    FrameId text = FrameCreate(m_frame, 0x20300, ENTRY_NAME, CtlTextProc, 0, nullptr);
    CtlTextSetText(text, m_name);
    CtlSendValue(text, CTLTEXT_MSG_SET_EFFECTS, TEXT_EFFECTS);
    // Entries other than the current one have no tag child at all; Place then skips it and the
    // name gets the full width.
    if (p && p->current) {
      FrameId tag = FrameCreate(m_frame, 0x20300, ENTRY_TAG, CtlTextProc, (uintptr_t)TextEncode(TEXT_CURRENT), nullptr);
      FrameSetTextStyle(tag, 2);
      CtlSendValue(tag, CTLTEXT_MSG_SET_EFFECTS, TEXT_EFFECTS);
    }
    // Comes last, since it looks up the name and highlight children created above.
    Select(false);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = m->availWidth;
    m->size[1] = ENTRY_HEIGHT;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    MathRect m = {0, 0, a->clientWidth, a->clientHeight};
    MathRect inset = m;
    // The highlight is inset by 2 on each side. With less than 4 the edges would cross: a width of
    // 3 would give a left edge of 2 and a right edge of 1.
    if (a->clientWidth >= 4 && a->clientHeight >= 4)
      inset = {2, 2, a->clientWidth - 2, a->clientHeight - 2};
    Place(m_frame, ENTRY_HIGHLIGHT, FILL_H | FILL_V, &inset, 0);
    // The tag goes first and takes its width off the right of m, so that the name after it fills
    // the remainder instead of running under the tag.
    Place(m_frame, ENTRY_TAG, RIGHT | FILL_V | MARGINS_CONSUME_H, &m, 0);
    Place(m_frame, ENTRY_NAME, FILL_H | FILL_V, &m, 0);
  }
  // Reports a press of button 0 to the list, and for a double click a second notification after
  // the first. The pane answers the second one by clicking its Set button.
  void OnMouseDown(FrameMouseMsg* mouse) override {
    if (!mouse || mouse->button != 0)
      return;
    // Handling the first notification may destroy this entry. The frame id is copied beforehand so
    // that the check below doesn't read a member of a deleted object.
    const FrameId frame = m_frame;
    FrameNotify(frame, ENTRY_NOTIFY_PRESS, 0, nullptr);
    if ((mouse->doubleClick & 1) && FrameIsValid(frame))
      FrameNotify(frame, ENTRY_NOTIFY_DOUBLE, 0, nullptr);
  }
  void OnMouseHover(uint32_t entered) override {
    FrameSendMessage(FrameGetChild(m_frame, ENTRY_HIGHLIGHT), GM_SELECTION_MSG_HOVER, (void*)(uintptr_t)entered,
                     nullptr);
  }
  // Changes the look alone; which entry is selected is kept by the list, whose messages reach this
  // through VnAcctNameEntryProc.
  void Select(bool on) {
    const uint32_t color = on ? COLOR_NAME_SELECTED : COLOR_NAME;
    CtlTextSetColor(FrameGetChild(m_frame, ENTRY_NAME), &color);
    CtlSendValue(FrameGetChild(m_frame, ENTRY_HIGHLIGHT), GM_SELECTION_MSG_SET, on ? 1 : 0);
  }
  const wchar_t* Name() const { return m_name; }

 private:
  wchar_t m_name[NAME_BUF] = {};
};

// The confirmation: the name typed again enables Confirm.
class CNameConfirm : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const wchar_t* name = create ? reinterpret_cast<const wchar_t*>(create->createParam) : nullptr;
    // The parameter points to a local buffer of CAcctNameSet::Ask, so the name is copied;
    // OnChildNotify compares against the copy long after Ask has returned.
    if (name)
      StrCopy(m_name, name, NAME_BUF);
    FrameCreate(m_frame, 0x300, DLG_TEXT, CtlTextMlProc,
                (uintptr_t)TextEncodeF(TEXT_ASK, TEXT_PARAM_STR1, m_name, 0), nullptr);
    FrameId edit = FrameCreate(m_frame, 0x92E300, DLG_EDIT, UiCtlEditProc, 0, L"EditName");
    CtlSendValue(edit, CTL_EDIT_MSG_SET_MAX_CHARS, NAME_BUF);
    FrameId confirm =
        FrameCreate(m_frame, 0x24300, DLG_CONFIRM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SET), L"BtnConfirm");
    // Confirm starts disabled because the edit is still empty; OnChildNotify enables it.
    FrameEnable(confirm, false);
    FrameCreate(m_frame, 0x22300, DLG_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"BtnCancel");
    FrameSetFocus(edit);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    // The width is fixed and the height is practically unbounded, so the question can wrap within
    // 300 and report the height it needs.
    MathRect   r = {0, 0, (float)DLG_WIDTH, 100000.0f};
    FramePoint used = {0, 0}, size = {0, 0};
    const float line = FrameGetFontHeight(m_frame);
    float h = 0;
    // Adds up the text and the edit, each followed by one line of space. With a text of 40, an
    // edit of 24, a line of 16 and a button of 30, h goes to 56, then 96, and the dialog is 126
    // high.
    for (int32_t code : {DLG_TEXT, DLG_EDIT}) {
      FrameMarginsMeasure(FrameGetChild(m_frame, code), TOP | FILL_H | MARGINS_CONSUME_V, &r, &used, nullptr);
      h += used.y + line;
      // The next child is measured from where the previous one and its gap end.
      r.y0 = h;
    }
    FrameMeasureUnbounded(&size, FrameGetChild(m_frame, DLG_CONFIRM));
    m->size[0] = DLG_WIDTH;
    m->size[1] = h + size.y;
  }
  // Follows the same order and gaps as OnMeasure. A change to one needs the same change in the
  // other, or the buttons would overlap the edit or leave a hole.
  void OnArrange(FrameArrangeRecord* a) override {
    MathRect    m = {0, 0, a->clientWidth, a->clientHeight};
    const float line = FrameGetFontHeight(m_frame);
    Place(m_frame, DLG_TEXT, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
    FrameMarginsInset(line, TOP, &m);
    Place(m_frame, DLG_EDIT, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
    // The buttons get a rectangle of their own, so they sit at the bottom right whatever the text
    // and edit have used. Confirm is placed first and is rightmost; Cancel lands to its left.
    MathRect bottom = {0, 0, a->clientWidth, a->clientHeight};
    Place(m_frame, DLG_CONFIRM, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, DLG_BUTTON_WIDTH);
    Place(m_frame, DLG_CANCEL, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, DLG_BUTTON_WIDTH);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case DLG_EDIT:
        // Compared afresh on each change, so editing a name that already matched turns Confirm off
        // again.
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
          wchar_t typed[NAME_BUF] = {};
          CtlEditGetText(n->childId, NAME_BUF, typed);
          FrameEnable(FrameGetChild(m_frame, DLG_CONFIRM), VnNameMatches(typed, m_name));
        }
        break;
      case DLG_CONFIRM:
        // A click that arrives while Confirm is disabled is dropped, so the pane hears of a
        // confirmation only after the names matched.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && FrameIsEnabled(n->childId))
          FrameNotify(m_frame, DLG_NOTIFY_CONFIRMED, 0, nullptr);
        break;
      // The pane destroys this dialog while handling either button's notification. Nothing may
      // touch a member after FrameNotify returns.
      case DLG_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, DLG_NOTIFY_CANCELLED, 0, nullptr);
        break;
      default: break;
    }
  }

 private:
  wchar_t m_name[NAME_BUF] = {};
};

// The pane moves through three states kept in m_flags: idle, confirming (Ask has opened the
// dialog) and issued (Confirmed has sent the name). OnResult ends the issued state, either back to
// idle on a refusal or by asking for the window to be closed. UpdateSet derives the Set button
// from these flags, the selection and the account's current name.
class CAcctNameSet : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x100, CHILD_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_NOTE), L"TxtNote");
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, L"ListNames");
    FrameCreate(m_frame, 0x20100, CHILD_EXIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_EXIT), L"BtnExit");
    FrameCreate(m_frame, 0x20100, CHILD_SET, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_SET), L"BtnSet");
    // Needs the view and the Set button to exist already: it adds entries to the view's page and
    // ends by updating the button.
    Fill();
    FrameRegisterMessage(m_frame, VENDOR_UI_REFUSED);
    FrameRegisterMessage(m_frame, VENDOR_UI_DONE);
  }
  void OnDestroy() override {
    FrameUnregisterMessage(m_frame, VENDOR_UI_REFUSED);
    FrameUnregisterMessage(m_frame, VENDOR_UI_DONE);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    MathRect    m = {0, 0, a->clientWidth, a->clientHeight};
    const float line = FrameGetFontHeight(m_frame);
    Place(m_frame, CHILD_TEXT, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
    FrameMarginsInset(line, TOP, &m);
    // A copy, so that the width taken by the buttons is not taken from the list as well. The list
    // loses just the button row's height, cut from the bottom of m below.
    MathRect bottom = m;
    Place(m_frame, CHILD_SET, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    Place(m_frame, CHILD_EXIT, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    FramePoint size = {0, 0};
    FrameMeasureUnbounded(&size, FrameGetChild(m_frame, CHILD_SET));
    FrameMarginsInset(size.y, BOTTOM, &m);
    Place(m_frame, CHILD_LIST, FILL_H | FILL_V, &m, 0);
    if (FrameId dlg = FrameGetChild(m_frame, CHILD_CONFIRM)) {
      FramePoint d = {0, 0};
      FrameMeasureUnbounded(&d, dlg);
      // Centres the dialog at its measured size over the other children. In a client area of 500
      // by 400, a dialog of 300 by 126 goes to x 100 to 400 and y 137 to 263.
      const float x = (a->clientWidth - d.x) / 2, y = (a->clientHeight - d.y) / 2;
      MathRect    c = {x, y, x + d.x, y + d.y};
      FrameMarginsPlace(dlg, FILL_H | FILL_V, &c, nullptr);
    }
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
          // An entry's own notification arrives wrapped in one from the list, so its id is read
          // from the nested record. A double click is turned into a click on Set and takes the
          // same path and checks as the button.
          UpdateSet();
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data &&
                   static_cast<const CtlFrameListNotify*>(n->data)->notifyId == ENTRY_NOTIFY_DOUBLE) {
          FrameSendMessage(FrameGetChild(m_frame, CHILD_SET), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }
        break;
      case CHILD_EXIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      case CHILD_SET:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Ask();
        break;
      case CHILD_CONFIRM:
        if (n->notifyId == DLG_NOTIFY_CANCELLED)
          Cancelled();
        else if (n->notifyId == DLG_NOTIFY_CONFIRMED)
          Confirmed();
        break;
      default: break;
    }
  }

  // Takes the answer to a name change. The messages are shared with other transactions, so w[0]
  // must be this kind and a request must be outstanding; anything else is ignored. w[1], the
  // reason, is read for a refusal alone.
  void OnResult(uint32_t msgId, const uint32_t* w) {
    if (!w || w[0] != KIND_ACCT_NAME || !(m_flags & FLAG_ISSUED))
      return;
    // Cleared before UpdateSet runs, which would otherwise still see a request under way.
    m_flags &= ~FLAG_ISSUED;
    if (msgId == VENDOR_UI_REFUSED) {
      m_sent[0] = 0;
      UpdateSet();
      // The error text has a fixed child code, so the one from an earlier refusal is removed
      // before the new one is created.
      if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
        FrameDestroy(old);
      UiErrorCreateText(m_frame, CHILD_ERROR, TextEncode(VendorTransactErrorText(w[0], w[1])), false, false);
      return;
    }
    // The text uses m_sent, the name that was sent, and is composed before the close notification,
    // after which this object may be gone.
    CommCliPostCoded(COMM_TYPE_SYSTEM, TextEncodeF(TEXT_DONE, TEXT_PARAM_STR1, m_sent, 0));
    FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
  }

 private:
  // The list is not a direct child but the page inside the scrolling view, so the view is asked
  // for it. Returns 0 when there is no view or it gives no page.
  FrameId List() {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(m_frame, CHILD_LIST))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }

  void Fill() {
    FrameId list = List();
    if (!list)
      return;
    const CharCliAccountName* account = CharCliGetAccountNameData();
    // A missing record, a null name and an empty name are all reduced to null, so VnAcctNameList
    // has one form of "no account name" to handle.
    const wchar_t* accountName = account && account->displayName && account->displayName[0] ? account->displayName
                                                                                            : nullptr;
    // The playing character: left out while its name is not known.
    wchar_t        player[NAME_BUF] = {};
    const wchar_t* playerName = CharCliGetPlayerCharName(MissionCliGetPlayerId());
    if (playerName)
      ChatCopyText(player, playerName, NAME_BUF);
    else
      LogMsg(1, "Vendor account name: the playing character's name is not known yet");
    // The characters' names, copied (the server's are not terminated at 20).
    static wchar_t s_names[VN_ACCT_MAX_NAMES][NAME_BUF];
    // Each summary holds a pointer into s_names, not a copy, so a row of s_names must stay
    // unchanged until the entries are created.
    VnAcctSummary  summaries[VN_ACCT_MAX_NAMES];
    uint32_t       count = 0;
    CharacterInfo  info;
    // Runs until the session has no character at index i. The capacity is tested before the row is
    // written, so a surplus character is logged and never stored.
    for (uint32_t i = 0; GcApiGetCharacterSummary(i, &info); ++i) {
      if (count == VN_ACCT_MAX_NAMES) {
        LogMsg(2, "Vendor account name: more than %u characters, the rest not listed", VN_ACCT_MAX_NAMES);
        break;
      }
      StrCopy(s_names[count], info.characterName, NAME_BUF);
      summaries[count] = {info.pendingDeletion, s_names[count]};
      ++count;
    }
    // Created in the order of the names (VnAcctNameList sorts them).
    VnAcctName names[VN_ACCT_MAX_NAMES];
    const uint32_t n = VnAcctNameList(summaries, count, accountName, player, names);
    for (uint32_t i = 0; i < n; ++i) {
      // The parameter may be local to the loop, as the entry copies what it needs on creation. The
      // name's code becomes the child code, by which Selected finds the entry again.
      const EntryParam p = {names[i].current ? 1u : 0u, names[i].name};
      CtlFrameListCreateItem(list, 0, (int32_t)names[i].code, VnAcctNameEntryProc, (uintptr_t)&p);
    }
    FrameId first = 0;
    int32_t firstCode = -1;
    CtlFrameListRelative rel = {CTL_FRAMELIST_FIRST, 0, &first, &firstCode};
    // Selects the first entry in the list's own order, so the pane opens with a choice made. An
    // empty list is left without a selection.
    if (n && FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr) && first)
      CtlFrameListSelectItem(list, firstCode);
    // Also needed when nothing was selected, so that Set reflects an empty selection.
    UpdateSet();
  }

  // The selected name; false without a selection.
  bool Selected(wchar_t* name) {
    FrameId list = List();
    int32_t code = -1;
    // On each failure the buffer is left as it was. It must hold NAME_BUF characters, the limit to
    // which the entry copies.
    if (!list || !CtlFrameListGetSelection(list, &code))
      return false;
    FrameId item = FrameGetChild(list, code);
    if (!item)
      return false;
    FrameSendMessage(item, ENTRY_MSG_GET_NAME, nullptr, name);
    return true;
  }

  void UpdateSet() {
    wchar_t    name[NAME_BUF] = {};
    const bool selected = Selected(name);
    const CharCliAccountName* account = CharCliGetAccountNameData();
    // No selection is passed as null rather than as an empty name, and the account name may be
    // null too.
    FrameEnable(FrameGetChild(m_frame, CHILD_SET),
                VnAcctNameSetEnabled(m_flags & FLAG_CONFIRMING, m_flags & FLAG_ISSUED, selected ? name : nullptr,
                                     account ? account->displayName : nullptr));
  }

  void Ask() {
    wchar_t name[NAME_BUF] = {};
    // A press while the button is off (confirming, issued, the current name) does nothing.
    if (!FrameIsEnabled(FrameGetChild(m_frame, CHILD_SET)) || !Selected(name))
      return;
    m_flags |= FLAG_CONFIRMING;
    // The local name is good enough as a parameter because the dialog copies it in OnCreate.
    FrameId dlg = FrameCreate(m_frame, 0x30, CHILD_CONFIRM, VnAcctNameConfirmProc, (uintptr_t)name, L"Confirm");
    if (dlg)
      FrameSubclass(dlg, UiCtlDlgProc, 0);
    UpdateSet();
  }

  void Cancelled() {
    if (FrameId dlg = FrameGetChild(m_frame, CHILD_CONFIRM))
      FrameDestroy(dlg);
    m_flags &= ~FLAG_CONFIRMING;
    UpdateSet();
  }

  // Closes the dialog and sends the name. It is read into m_sent, which outlives the dialog,
  // because OnResult needs it for the chat line.
  void Confirmed() {
    if (FrameId dlg = FrameGetChild(m_frame, CHILD_CONFIRM))
      FrameDestroy(dlg);
    m_flags &= ~FLAG_CONFIRMING;
    if (m_flags & FLAG_ISSUED)
      return;
    // Without a selection there is nothing to send; the pane goes back to idle.
    if (!Selected(m_sent)) {
      UpdateSet();
      return;
    }
    // Set before the request goes out, since OnResult drops an answer that comes while the flag is
    // clear.
    m_flags |= FLAG_ISSUED;
    UpdateSet();
    CharCliTransactNamed(KIND_ACCT_NAME, m_sent);
  }

  uint32_t m_flags = 0;
  // The name under way; emptied by a refusal.
  wchar_t  m_sent[NAME_BUF] = {};
};

}  // namespace

int VnAcctNameEntryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
      // hdr->param holds the instance pointer, which is null until the entry exists. The messages
      // are still answered then, without touching an instance.
      if (hdr->param && *hdr->param)
        static_cast<CNameEntry*>(UiCtlInstanceGet(hdr))->Select(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED);
      return 1;
    // The answer is written to the caller's buffer, which needs room for NAME_BUF characters.
    case ENTRY_MSG_GET_NAME:
      if (result && hdr->param && *hdr->param)
        StrCopy(static_cast<wchar_t*>(result), static_cast<CNameEntry*>(UiCtlInstanceGet(hdr))->Name(), NAME_BUF);
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CNameEntry>);
}

int VnAcctNameConfirmProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CNameConfirm>);
}

int VendorAcctNameSetProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The two results are plain messages unknown to the instance class, so they are caught here and
  // passed to OnResult while an instance exists. Everything else goes the usual way.
  if (hdr->param && *hdr->param && (hdr->msgId == VENDOR_UI_REFUSED || hdr->msgId == VENDOR_UI_DONE)) {
    static_cast<CAcctNameSet*>(UiCtlInstanceGet(hdr))->OnResult(hdr->msgId, static_cast<const uint32_t*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAcctNameSet>);
}

// Names of the list's entries (message 72, up to 64 characters from the
// login's account list): case-sensitive over the shorter one's length.
int VnAcctNameCompare(FrameId a, FrameId b) {
  // Zeroed, so an entry that gives no answer compares as an empty name.
  wchar_t x[64] = {}, y[64] = {};
  FrameSendMessage(a, ENTRY_MSG_GET_NAME, nullptr, x);
  FrameSendMessage(b, ENTRY_MSG_GET_NAME, nullptr, y);
  // Ends both strings even if an answer filled the whole buffer.
  x[63] = y[63] = 0;
  return VnAcctNameOrder(x, y);
}
