// The portal login's two dialogs: the choice of a game account when the
// portal account has several, and the secondary authentication code.
#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/gameaccount.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/game.h"
#include "ov/ui/ui.h"

namespace {

enum : uint32_t {
  TEXT_CHOOSE_NOTE = 88097,
  TEXT_CANCEL = 24,
  TEXT_CHOOSE = 173,
  TEXT_CODE_KIND4 = 99707,
  TEXT_CODE = 88922,
  TEXT_CODE_LINK = 100278,
  TEXT_CODE_LABEL = 100276,
  TEXT_CODE_REMEMBER = 100277,
  URL_ACCOUNT = 10,
  COLOR_ITEM = 0xFFF0F0F0,
  COLOR_ITEM_SELECTED = 0xFFFFEAB8,
  // Sent to an item frame with a buffer as the result; the dialog test sends the same 72 by
  // number, so both change together.
  ITEM_MSG_GET_NAME = 72,
  ITEM_HEIGHT = 32,
  ACTIVATE_KIND = 8,
  // The parent receives these two ids from the chooser: 6 comes with the chosen name as data, 7
  // with none.
  NOTIFY_CHOSEN = 6,
  NOTIFY_CANCEL = 7,
  CODE_CHARS = 16,
  CODE_BOX_CHARS = 8,
  URL_CHARS = 256,
};

// One game account of the list: its name over a selection highlight.
class CAccountItem : public CUiCtlInstance {
 public:
  // The create parameter is a pointer to the name, copied here so that the item does not depend on
  // the session's list afterwards. Child 0 is the highlight and child 1 the text; Select and
  // AccountItemProc find them by these codes.
  void OnCreate(FrameCreateRecord* create) override {
    StrCopy(m_name, reinterpret_cast<const wchar_t*>(create->createParam), GAME_ACCOUNT_CHARS);
    FrameId highlight = FrameCreate(m_frame, FRAME_STYLE_FILL_PARENT, 0, GmCtlSelectionProc, 0, nullptr);
    FrameSetLayer(highlight, -1);
    FrameId text = FrameCreate(m_frame, 0x20300, 1, CtlTextProc, 0, nullptr);
    CtlTextSetText(text, m_name);
    // Needs both children, so it comes after their creation.
    Select(false);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = m->availWidth;
    m->size[1] = ITEM_HEIGHT;
  }
  void Select(bool on) {
    const uint32_t color = on ? COLOR_ITEM_SELECTED : COLOR_ITEM;
    CtlTextSetColor(FrameGetChild(m_frame, 1), &color);
    CtlSendValue(FrameGetChild(m_frame, 0), GM_SELECTION_MSG_SET, on ? 1 : 0);
  }
  const wchar_t* Name() const { return m_name; }

 private:
  wchar_t m_name[GAME_ACCOUNT_CHARS] = {};
};

// Answers the list's selection messages and the name request itself; whatever is left goes to
// UiCtlInstanceProc, which is given the factory for CAccountItem.
int AccountItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case CTL_FRAMELIST_ITEM_MSG_DESELECTED:
    case CTL_FRAMELIST_ITEM_MSG_SELECTED:
      static_cast<CAccountItem*>(UiCtlInstanceGet(hdr))->Select(hdr->msgId == CTL_FRAMELIST_ITEM_MSG_SELECTED);
      return 1;
    case ITEM_MSG_GET_NAME: {
      // No size comes with the message, so the sender's buffer must hold GAME_ACCOUNT_CHARS
      // characters.
      wchar_t* name = static_cast<wchar_t*>(result);
      ASSERTMSG(name, "name");
      StrCopy(name, static_cast<CAccountItem*>(UiCtlInstanceGet(hdr))->Name(), GAME_ACCOUNT_CHARS);
      return 1;
    }
    // The highlight child gets a copy of the hover message; the break still lets the item's own
    // handling run.
    case FRAME_MSG_MOUSE_HOVER:
      FrameSendMessage(FrameGetChild(hdr->frameId, 0), FRAME_MSG_MOUSE_HOVER, data, result);
      break;
    default:
      break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CAccountItem>);
}

// Equal names give false. The function reaches the list as a void pointer, so the compiler will
// not notice if its signature stops matching what the list calls.
bool SortAfter(FrameId a, FrameId b) { return VnAcctNameCompare(a, b) > 0; }

// Lists the session's game accounts, sorted, and reports one choice to the parent. The Choose
// button's enabled state is recomputed by UpdateChoose after creation, on a selection and once a
// choice is issued, and activating an item obeys that same state.
class CChooseAccount : public CUiCtlInstance {
  enum : int32_t { CHILD_NOTE, CHILD_LIST, CHILD_CANCEL, CHILD_CHOOSE };

 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, 0x100, CHILD_NOTE, CtlTextMlProc, (uintptr_t)TextEncode(TEXT_CHOOSE_NOTE), nullptr);
    // A local whose address goes into FrameCreate, so it is valid only until OnCreate returns.
    const CtlViewChildParam page = {0x18000, CtlFrameListSelProc, 0};
    FrameId view = FrameCreate(m_frame, 0x20000, CHILD_LIST, UiCtlViewProc, (uintptr_t)&page, nullptr);
    FrameCreate(m_frame, 0x20100, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
    FrameCreate(m_frame, 0x20100, CHILD_CHOOSE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CHOOSE), nullptr);
    FrameId list = List();
    FrameSubclass(list, UiCtlSelectionHighlightProc, 0);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, (void*)SortAfter, nullptr);
    uint32_t n = GcApiGetGameAccountCount();
    // The item code is the index in the session's list, not the row on screen: twinB, twinA, other
    // get 0, 1, 2, and after sorting the first row is other with code 2.
    for (uint32_t i = 0; i < n; ++i)
      CtlFrameListCreateItem(list, 0, (int32_t)i, AccountItemProc, (uintptr_t)GcApiGetGameAccountName(i));
    // Must follow the last insertion and precede the query for the first item, which would
    // otherwise answer for an unsorted list.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_RESORT, nullptr, nullptr);
    FrameId first = 0;
    int32_t firstCode = -1;
    CtlFrameListRelative rel = {CTL_FRAMELIST_FIRST, 0, &first, &firstCode};
    if (n && FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &rel, nullptr) && first)
      CtlFrameListSelectItem(list, firstCode);
    (void)view;
    // With no accounts nothing gets selected above, so the button's state has to be set here.
    UpdateChoose();
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_NOTE:
        if (n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK && n->value == 1)
          UiOpenUrlById(URL_ACCOUNT);
        break;
      case CHILD_LIST:
        if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
          UpdateChoose();
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->data &&
                   static_cast<const CtlFrameListNotify*>(n->data)->notifyId == ACTIVATE_KIND) {
          // An activated item counts as a press of Choose, so a disabled button blocks it too, for
          // instance when the selected name is the known account.
          if (FrameIsEnabled(FrameGetChild(m_frame, CHILD_CHOOSE)))
            Choose();
        }
        break;
      case CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, NOTIFY_CANCEL, 0, nullptr);
        break;
      case CHILD_CHOOSE:
        // The flag stops a second click before it reaches the assertion in Choose.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && !(m_flags & FLAG_TRANSACTION_ISSUED))
          Choose();
        break;
      default:
        break;
    }
  }

  // The note takes its height off the top of m, the buttons sit at the bottom right, and the list
  // fills what remains.
  void OnArrange(FrameArrangeRecord* a) override {
    MathRect m = {0, 0, a->clientWidth, a->clientHeight};
    Place(CHILD_NOTE, TOP | FILL_H | MARGINS_CONSUME_V, &m, 0);
    FrameMarginsParams p = {FrameMarginsParams::INPUT_WIDTH, 100, 0, 0, 0, 0, 0};
    // The buttons use up width from this copy; taking it from m would narrow the list.
    MathRect bottom = m;
    Place(CHILD_CHOOSE, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, &p);
    Place(CHILD_CANCEL, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, &p);
    // Only the height of Choose is reserved below the list, so Cancel must not be taller.
    FramePoint size;
    FrameMeasureUnbounded(&size, FrameGetChild(m_frame, CHILD_CHOOSE));
    FrameMarginsInset(size.y, BOTTOM, &m);
    Place(CHILD_LIST, FILL_H | FILL_V, &m, 0);
  }

 private:
  FrameId List() {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(m_frame, CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  void Place(int32_t code, uint32_t flags, MathRect* m, FrameMarginsParams* p) {
    if (FrameId f = FrameGetChild(m_frame, code))
      FrameMarginsPlace(f, flags, m, p);
  }
  // The selected name; false without a selection.
  bool Selected(wchar_t* name) {
    // Goes from the list to the selected code, from the code to the item frame, and asks that
    // frame for its name. On false the caller's buffer is left untouched.
    FrameId list = List();
    int32_t code = -1;
    if (!list || !CtlFrameListGetSelection(list, &code))
      return false;
    FrameId item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, (void*)(intptr_t)code, &item);
    if (!item)
      return false;
    FrameSendMessage(item, ITEM_MSG_GET_NAME, nullptr, name);
    return true;
  }
  // Passes the flags, the selected name and the session's e-mail to GameAccountChooseEnabled;
  // without a selection the button is disabled whatever that says.
  void UpdateChoose() {
    wchar_t name[GAME_ACCOUNT_CHARS] = {}, known[GAME_ACCOUNT_CHARS] = {};
    bool selected = Selected(name);
    GcApiGetEmail(known, GAME_ACCOUNT_CHARS);
    FrameEnable(FrameGetChild(m_frame, CHILD_CHOOSE),
                selected && GameAccountChooseEnabled(m_flags, name, known));
  }
  void Choose() {
    ASSERTMSG(!(m_flags & FLAG_TRANSACTION_ISSUED), "!(m_flags & FLAG_TRANSACTION_ISSUED)");
    bool selected = Selected(m_name);
    ASSERTMSG(selected, "selected");
    // Set before UpdateChoose so that the button goes dark, and before the notification, which
    // comes last because the login frame closes this dialog in answer to it.
    m_flags |= FLAG_TRANSACTION_ISSUED;
    UpdateChoose();
    FrameNotify(m_frame, NOTIFY_CHOSEN, 0, m_name);
  }

  // Nothing here clears the issued flag, so one dialog gives one choice; another choice needs a
  // new dialog.
  uint32_t m_flags = 0;
  wchar_t  m_name[GAME_ACCOUNT_CHARS] = {};
};

// Collects the code, submits it once and then waits for the login record, which ends the dialog.
// Cancelling is reported to the parent under a separate id, so the parent can tell the two ends
// apart.
class CSecondaryAuth : public CUiCtlInstance {
  enum : int32_t { CHILD_NOTE, CHILD_LINK, CHILD_LABEL, CHILD_CODE, CHILD_REMEMBER, CHILD_SUBMIT, CHILD_CANCEL };
  static constexpr float WIDTH = 400, HEIGHT = 200;

 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The parameter is the number itself, not a pointer; 4 picks its own note and other values
    // share the general one.
    uint32_t kind = (uint32_t)create->createParam;
    FrameCreate(m_frame, 0, CHILD_NOTE, CtlTextMlProc, (uintptr_t)TextEncode(kind == 4 ? TEXT_CODE_KIND4 : TEXT_CODE),
                nullptr);
    wchar_t url[URL_CHARS] = {};
    UrlBuildBase(URL_ACCOUNT, URL_CHARS, url);
    FrameCreate(m_frame, 0, CHILD_LINK, CtlTextMlProc, (uintptr_t)TextEncodeF(TEXT_CODE_LINK, TEXT_PARAM_STR1, url, 0),
                nullptr);
    FrameCreate(m_frame, 0, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_CODE_LABEL), nullptr);
    FrameId code = FrameCreate(m_frame, 0xC00100, CHILD_CODE, UiCtlEditProc, 0, nullptr);
    // Sends 8 + 1 = 9, which stays below the 16 characters of m_code.
    CtlSendValue(code, CTL_EDIT_MSG_SET_MAX_CHARS, CODE_BOX_CHARS + 1);
    FrameId remember =
        FrameCreate(m_frame, 0x8000, CHILD_REMEMBER, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CODE_REMEMBER), nullptr);
    CtlSendValue(remember, CTL_BTN_MSG_SET_CHECKED, 1);
    FrameCreate(m_frame, 0x24100, CHILD_SUBMIT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CHOOSE), nullptr);
    FrameCreate(m_frame, 0x22100, CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
    FrameRegisterMessage(m_frame, FRAME_MSG_APP);
    // No form places it: it keeps its size in the middle of its parent,
    // whatever that parent's size.
    FrameSetPlacement(m_frame, FramePlacement{0, WIDTH / 2, HEIGHT / 2, WIDTH / 2, HEIGHT / 2});
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == CHILD_SUBMIT && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      // Disabled before sending and not enabled again here, so a repeated click cannot submit the
      // code twice.
      FrameEnable(n->childId, false);
      m_code[0] = 0;
      FrameSendMessage(FrameGetChild(m_frame, CHILD_CODE), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)CODE_CHARS,
                       m_code);
      // Ends the string at index 15 whatever the edit box wrote.
      m_code[CODE_CHARS - 1] = 0;
      uint32_t checked = 0;
      FrameSendMessage(FrameGetChild(m_frame, CHILD_REMEMBER), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      GcApiLoginSecondaryAuth((uintptr_t)m_code, checked);
    } else if (n->childCode == CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      FrameEnable(n->childId, false);
      FrameNotify(m_frame, SECONDARY_AUTH_NOTIFY_CANCEL, 0, nullptr);
    } else if (n->childCode == CHILD_LINK && n->notifyId == CTL_TEXTML_NOTIFY_LINK_CLICK && n->value == 1) {
      UiOpenUrlById(URL_ACCOUNT);
    }
  }

  // A login result ends the dialog without cancelling anything: the login
  // went on (or failed) by itself. Its result goes with the notification.
  void OnAppRecord(FrameAppRecord* r) override {
    if (r->code != GC_RECORD_LOGIN)
      return;
    // Done before notifying, so a second login record produces no second end.
    FrameUnregisterMessage(m_frame, FRAME_MSG_APP);
    const uint8_t* p = static_cast<const uint8_t*>(r->data);
    // The result is the record's first four bytes, lowest first: DF 0B 00 00 gives 11 * 256 + 223
    // = 3039. A missing or shorter record counts as an unexpected failure, not as result 0.
    const uint32_t result = p && r->bytes >= 4 ? (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24)
                                               : GC_LOGIN_UNEXPECTED;
    FrameNotify(m_frame, SECONDARY_AUTH_NOTIFY_FINISHED, result, nullptr);
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    m->size[0] = WIDTH;
    m->size[1] = HEIGHT;
  }

  // Gaps follow the font: at a height of 16 they are 16, 32, 1 and 8. The buttons work on a copy
  // of the rectangle, so placing them does not move the link.
  void OnArrange(FrameArrangeRecord* a) override {
    float l = FrameGetFontHeight(m_frame);
    MathRect m = {0, 0, a->clientWidth, a->clientHeight};
    FrameMarginsInset(l, TOP, &m);
    Place(CHILD_NOTE, 0x114, &m, 0);
    FrameMarginsInset(2 * l, TOP, &m);
    Place(CHILD_LABEL, 0x114, &m, 0);
    FrameMarginsInset(1, TOP, &m);
    Place(CHILD_CODE, 0x114, &m, 100);
    FrameMarginsInset(l / 2, TOP, &m);
    Place(CHILD_REMEMBER, 0x114, &m, 0);
    MathRect buttons = m;
    Place(CHILD_CANCEL, 0x89, &buttons, 100);
    Place(CHILD_SUBMIT, 0x89, &buttons, 100);
    FrameMarginsInset(l, BOTTOM | LEFT, &m);
    Place(CHILD_LINK, 0x5, &m, 0);
  }

 private:
  // Width 0 leaves the input mask empty, so no width is imposed; the code box and the buttons ask
  // for 100.
  void Place(int32_t code, uint32_t flags, MathRect* m, float width) {
    FrameMarginsParams p = {};
    if (width) {
      p.inputMask = FrameMarginsParams::INPUT_WIDTH;
      p.width = width;
    }
    if (FrameId f = FrameGetChild(m_frame, code))
      FrameMarginsPlace(f, flags, m, &p);
  }

  wchar_t m_code[CODE_CHARS] = {};
};

}  // namespace

int GameAccountChooseProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CChooseAccount>);
}
int GameAccountSecondaryAuthProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CSecondaryAuth>);
}
