// The account and password control: the account-name box with its
// login-domain suffix, the password box and the remember check box, inside
// the login page container of the login and re-authentication dialogs.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/uilang.h"

namespace {

// TEXT_LITERAL and TEXT_STYLE_LABEL are both 8 but go to different calls, TextEncodeF and
// FrameSetTextStyle, so changing one does not call for changing the other.
enum : uint32_t {
  TEXT_ACCOUNT = 171,
  TEXT_PASSWORD = 172,
  TEXT_REMEMBER = 175,
  TEXT_PAGE = 89218,
  TEXT_LITERAL = 8,
  TEXT_STYLE_LABEL = 8,
  PREF_FLAG_REMEMBER = 45,
  STYLE_LABEL = 0x20000,
  STYLE_SUFFIX = 0x20100,
  STYLE_PAGES = 0x22300,
  SUFFIX_COLOR = 0x60FFFFFF,
  BOX_STYLE = 0x400000,
  SUFFIX_GAP = 4,
};

using UiCtlLooks::ClassMessage;

// Takes the low 32 bits of a message's data pointer, for messages that carry a plain number in the
// pointer itself rather than the address of one.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }

// Leaves a terminated string in out whatever happens: a zero edit frame gives an empty string, and
// the last element is forced to zero after the read. The chars argument must be at least 1, since
// out[0] and out[chars - 1] are written unconditionally.
void EditText(FrameId edit, wchar_t* out, uint32_t chars) {
  out[0] = 0;
  if (edit)
    CtlEditGetText(edit, chars, out);
  out[chars - 1] = 0;
}

// ---------------------------------------------------------------------------
// Account-name box

class CNameBox : public CUiCtlInstance {
 public:
  // The suffix is a child text label of the edit frame, not part of the typed text. The label's
  // user data records which territory it shows, and Upkeep and FullName both read it back from
  // there.
  void OnCreate(FrameCreateRecord*) override {
    m_territory = LOGIN_TERRITORIES;
    FrameSendMessage(m_frame, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)ACCOUNT_NAME_CHARS, nullptr);
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
    Upkeep(false);
  }
  void OnScaleChanged(FrameScaleChangedRecord*) override { Upkeep(false); }
  void OnOwnNotify(FrameNotifyRecord* notify, uint32_t*) override {
    if (notify->notifyId != CTL_EDIT_NOTIFY_CHANGED)
      return;
    wchar_t typed[ACCOUNT_NAME_CHARS];
    EditText(m_frame, typed, ACCOUNT_NAME_CHARS);
    uint8_t  marks[ACCOUNT_NAME_CHARS];
    uint32_t count = AccountNameMarks(typed, marks, ACCOUNT_NAME_CHARS);
    uint32_t kinds[ACCOUNT_NAME_CHARS];
    // AccountNameMarks fills one byte per mark while the highlight message takes 32-bit kinds, so
    // the marks are widened one by one.
    for (uint32_t i = 0; i < count; ++i)
      kinds[i] = marks[i];
    CtlEditHighlights highlights = {count, kinds};
    FrameSendMessage(m_frame, CTL_EDIT_MSG_SET_HIGHLIGHTS, &highlights, nullptr);
    Upkeep(false);
    // Upkeep asks for a new layout only when it sets the label. This call covers edits that keep
    // the same suffix but change the width of the text it has to follow.
    FrameInvalidateSize(m_frame);
  }
  // Places the suffix label just after the typed text. If the text measures 120 wide, the label
  // starts at x = 124, with its own unbounded width and the full client height.
  void OnArrange(FrameArrangeRecord* arrange) override {
    FrameId label = FrameGetChild(m_frame, ACCOUNT_NAME_SUFFIX);
    if (!label)
      return;
    wchar_t typed[ACCOUNT_NAME_CHARS];
    EditText(m_frame, typed, ACCOUNT_NAME_CHARS);
    // Measured in a 100000 by 100000 box so that the width of the edit itself does not limit the
    // result.
    FramePoint text = FrameMeasureText(m_frame, typed, FRAME_TEXT_LENGTH_ZERO_TERMINATED,
                                       MathRect{0, 0, 100000, 100000}, 0, -1, 0, nullptr);
    FramePoint size;
    FrameMeasureUnbounded(&size, label);
    FrameSetRectOrigin(label, FramePoint{text.x + (float)SUFFIX_GAP, 0}, FramePoint{size.x, arrange->clientHeight});
  }

  // Requires a territory below LOGIN_TERRITORIES; CLoginControl::Control filters out larger values
  // before it sends the message. This is the one caller that passes force to Upkeep.
  void SetTerritory(uint32_t territory) {
    ASSERTMSG(territory < LOGIN_TERRITORIES, "territory < LOGIN_TERRITORIES");
    m_territory = territory;
    Upkeep(true);
  }
  // Runs after text has been set by message rather than typed. It refreshes the suffix and the
  // size as OnOwnNotify does, but does not recompute the highlights.
  void AfterSetText() {
    Upkeep(false);
    FrameInvalidateSize(m_frame);
  }
  // Joins the typed text with the territory recorded on the label, not with m_territory, so the
  // result matches the suffix on screen. With no label it passes ACCOUNT_NO_SUFFIX. A null copy,
  // null buffer or zero size returns without writing anything.
  void FullName(const AccountNameCopy* copy) const {
    if (!copy || !copy->buffer || !copy->chars)
      return;
    wchar_t typed[ACCOUNT_NAME_CHARS];
    EditText(m_frame, typed, ACCOUNT_NAME_CHARS);
    FrameId  label = FrameGetChild(m_frame, ACCOUNT_NAME_SUFFIX);
    uint32_t shown = label ? FrameGetUserData(label) : ACCOUNT_NO_SUFFIX;
    AccountFullName(typed, shown, copy->buffer, copy->chars);
  }

 private:
  // Brings the suffix label into line with the current text and territory. AccountSuffixUpkeep
  // decides from the text, the wanted territory and what the label shows now; the code here then
  // removes the label, leaves it alone, or creates it if needed and sets its text.
  void Upkeep(bool force) {
    wchar_t typed[ACCOUNT_NAME_CHARS];
    EditText(m_frame, typed, ACCOUNT_NAME_CHARS);
    // The wanted territory is worked out afresh on each call from the explicit choice, the text
    // language and the territory reported by the session, which is -1 when unknown.
    uint32_t territory =
        AccountSuffixTerritory(m_territory, UiLanguageGet(UI_LANGUAGE_TEXT), AccountAuthTerritory());
    FrameId label = FrameGetChild(m_frame, ACCOUNT_NAME_SUFFIX);
    switch (AccountSuffixUpkeep(typed, territory, label != 0, label ? FrameGetUserData(label) : 0, force)) {
      case ACCOUNT_SUFFIX_REMOVE:
        if (label)
          FrameDestroy(label);
        return;
      case ACCOUNT_SUFFIX_KEEP:
        return;
      case ACCOUNT_SUFFIX_SET:
        break;
    }
    if (!label) {
      label = FrameCreate(m_frame, STYLE_SUFFIX, ACCOUNT_NAME_SUFFIX, CtlTextProc, 0, nullptr);
      const uint32_t color = SUFFIX_COLOR;
      CtlTextSetColor(label, &color);
      FrameSetUserData(label, ACCOUNT_NO_SUFFIX);
    }
    CtlTextSetCodedText(label, TextEncodeF(TEXT_LITERAL, TEXT_PARAM_STR1, AccountSuffixText(territory), 0));
    // Must change together with the label text: the next Upkeep compares against this value and
    // FullName builds the account name from it.
    FrameSetUserData(label, territory);
    FrameInvalidateLayout(m_frame);
  }

  // LOGIN_TERRITORIES is one past the valid range and stands for no explicit choice until
  // SetTerritory stores a smaller value.
  uint32_t m_territory = LOGIN_TERRITORIES;
};

// ---------------------------------------------------------------------------
// Account and password control

class CLoginControl : public CUiCtlInstance {
 public:
  // Needs a non-null AccountLoginParam as the create parameter; its email may be null or empty,
  // and both count as no name given.
  void OnCreate(FrameCreateRecord* create) override {
    const AccountLoginParam* param = reinterpret_cast<const AccountLoginParam*>(create->createParam);
    ASSERTMSG(param, "msg.createParam");
    FrameSetMouseFlags(m_frame, 0, 0xFFFFFFFF);
    FrameId txt = FrameCreate(m_frame, STYLE_LABEL, ACCOUNT_CTL_TXT_ACCOUNT, CtlTextProc,
                              (uintptr_t)TextEncode(TEXT_ACCOUNT), L"TxtAccount");
    FrameSetTextStyle(txt, TEXT_STYLE_LABEL);
    FrameId name = FrameCreate(m_frame, 0, ACCOUNT_CTL_EDIT_ACCOUNT, AccountLoginNameProc, 0, L"EditAccount");
    if (Fixed())
      FrameEnable(name, false);
    const bool named = param->email && param->email[0];
    if (named)
      FrameSendMessage(name, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(param->email), nullptr);
    // The check box exists only without the NO_REMEMBER style. It starts from the stored
    // preference, and OnChildNotify writes each later change back.
    if (!FrameTestStyles(m_frame, ACCOUNT_LOGIN_STYLE_NO_REMEMBER)) {
      FrameId remember = FrameCreate(m_frame, CTL_BTN_STYLE_CHECK, ACCOUNT_CTL_BTN_REMEMBER, UiCtlBtnProc,
                                     (uintptr_t)TextEncode(TEXT_REMEMBER), L"BtnRemember");
      CtlSendValue(remember, CTL_BTN_MSG_SET_CHECKED, PrefGetFlag(PREF_FLAG_REMEMBER) ? 1 : 0);
    }
    txt = FrameCreate(m_frame, STYLE_LABEL, ACCOUNT_CTL_TXT_PASSWORD, CtlTextProc,
                      (uintptr_t)TextEncode(TEXT_PASSWORD), L"TxtPassword");
    FrameSetTextStyle(txt, TEXT_STYLE_LABEL);
    FrameId password =
        FrameCreate(m_frame, CTL_EDIT_STYLE_PASSWORD, ACCOUNT_CTL_EDIT_PASSWORD, UiCtlEditProc, 0, L"EditPassword");
    FrameSendMessage(password, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)ACCOUNT_PASSWORD_CHARS, nullptr);
    // With a name already filled in, the password is what remains to be typed, so it gets the
    // focus; otherwise the name box does.
    FrameSetFocus(named ? password : name);
    FrameApplyForm(m_frame, L"ActCtlLogin");
  }

  // A fixed name stays disabled even when the control as a whole is enabled.
  void OnEnableChanged(uint32_t enabled) override {
    FrameEnable(Name(), enabled && !Fixed());
    FrameEnable(Password(), enabled != 0);
    if (enabled) {
      // Comes after both FrameEnable calls because the focus choice tests whether the name box is
      // enabled.
      FocusEmptyOrPassword();
    } else {
      FrameId focus = FrameGetFocus();
      // Focus is dropped only when it lies on this control or inside it, so disabling the control
      // does not take focus from another part of the dialog.
      if (focus && (focus == m_frame || FrameIsAncestorOf(m_frame, focus)))
        FrameSetFocus(0);
    }
  }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    switch (notify->childCode) {
      case ACCOUNT_CTL_EDIT_ACCOUNT:
      case ACCOUNT_CTL_EDIT_PASSWORD:
        if (notify->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
          // A change in either box can alter completeness, so the owner is told the new state on
          // each edit.
          NotifyComplete();
        } else if (notify->notifyId == CTL_EDIT_NOTIFY_TAB) {
          // Tab moves back and forth between the two edit boxes and skips the check box.
          if (FrameIsFocused(Name()))
            FrameSetFocus(Password());
          else if (FrameIsFocused(Password()))
            FrameSetFocus(Name());
        }
        break;
      case ACCOUNT_CTL_BTN_REMEMBER:
        // The preference is written as soon as the box is toggled, without waiting for a login.
        if (notify->notifyId == CTL_BTN_NOTIFY_CHECKED)
          PrefSetFlag(PREF_FLAG_REMEMBER, 1);
        else if (notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
          PrefSetFlag(PREF_FLAG_REMEMBER, 0);
        break;
      default:
        break;
    }
  }

  // Returns 1 for a message it knows, even when null data or a bad territory means nothing was
  // done, and 0 for an id it does not handle.
  int Control(uint32_t msgId, void* data, void* result) {
    switch (msgId) {
      case ACT_LOGIN_MSG_GET_DATA: {
        LoginData* out = static_cast<LoginData*>(data);
        if (!out)
          return 1;
        *out = {};
        // The name is requested by message instead of read from the edit, so that it includes the
        // suffix. The output was zeroed first, so a field that is not filled in stays empty.
        AccountNameCopy copy = {ACCOUNT_NAME_CHARS, out->account};
        FrameSendMessage(Name(), ACCOUNT_NAME_MSG_GET_FULL, &copy, nullptr);
        EditText(Password(), out->password, ACCOUNT_PASSWORD_CHARS);
        return 1;
      }
      case ACT_LOGIN_MSG_CLEAR_ALL:
        ClearPassword();
        FrameSendMessage(Name(), CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(L""), nullptr);
        FrameSetFocus(Name());
        // ClearPassword has already sent a report, but while the name still held its text. This
        // second one reflects both boxes being empty.
        NotifyComplete();
        return 1;
      case ACT_LOGIN_MSG_CLEAR_PASSWORD:
        ClearPassword();
        return 1;
      case ACT_LOGIN_MSG_IS_COMPLETE:
        if (result)
          *static_cast<uint32_t*>(result) = IsComplete() ? 1 : 0;
        return 1;
      case ACT_LOGIN_MSG_FOCUS_ACCOUNT:
        FrameSetFocus(Name());
        return 1;
      case ACT_LOGIN_MSG_FOCUS:
        FocusEmptyOrPassword();
        return 1;
      case ACT_LOGIN_MSG_SET_TERRITORY:
        // Checked here because CNameBox::SetTerritory asserts on the range. The number travels in
        // the data pointer itself, so it is passed on unchanged.
        if (Word(data) >= LOGIN_TERRITORIES) {
          LogMsg(2, "Login: territory %u refused", Word(data));
          return 1;
        }
        FrameSendMessage(Name(), ACCOUNT_NAME_MSG_SET_TERRITORY, data, nullptr);
        return 1;
      default:
        return 0;
    }
  }

 private:
  // Children are looked up by id on each use, so no frame handles are stored that would need to be
  // kept up to date.
  FrameId Name() const { return FrameGetChild(m_frame, ACCOUNT_CTL_EDIT_ACCOUNT); }
  FrameId Password() const { return FrameGetChild(m_frame, ACCOUNT_CTL_EDIT_PASSWORD); }
  bool    Fixed() const { return FrameTestStyles(m_frame, ACCOUNT_LOGIN_STYLE_FIXED_NAME) != 0; }

  // Passes on the name as typed, the name with its suffix and the password; AccountLoginIsComplete
  // makes the decision.
  bool IsComplete() const {
    wchar_t typed[ACCOUNT_NAME_CHARS], full[ACCOUNT_NAME_CHARS], password[ACCOUNT_PASSWORD_CHARS];
    EditText(Name(), typed, ACCOUNT_NAME_CHARS);
    EditText(Password(), password, ACCOUNT_PASSWORD_CHARS);
    AccountNameCopy copy = {ACCOUNT_NAME_CHARS, full};
    // FullName can return without writing, so the buffer is made a valid empty string beforehand.
    full[0] = 0;
    FrameSendMessage(Name(), ACCOUNT_NAME_MSG_GET_FULL, &copy, nullptr);
    return AccountLoginIsComplete(typed, full, password);
  }
  // Notification 6 carries 1 for complete and 0 for incomplete. CLoginPages relays page
  // notifications with ids above 5, so this one reaches the dialog through it.
  void NotifyComplete() { FrameNotify(m_frame, 6, IsComplete() ? 1 : 0, nullptr); }
  void ClearPassword() {
    FrameSendMessage(Password(), CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(L""), nullptr);
    NotifyComplete();
  }
  // The name box gets the focus only if it is both empty and enabled. An empty but fixed name
  // therefore sends the focus to the password.
  void FocusEmptyOrPassword() {
    FrameId name = Name();
    if (!CtlEditGetTextLength(name) && FrameIsEnabled(name))
      FrameSetFocus(name);
    else
      FrameSetFocus(Password());
  }
};

// ---------------------------------------------------------------------------
// Login page container

class CLoginPages : public CUiCtlInstance {
 public:
  // Hosts a single page, run by AccountLoginLegacyProc, in a page control with child id 0. The
  // create parameter is handed through untouched and becomes the one CLoginControl::OnCreate
  // requires.
  void OnCreate(FrameCreateRecord* create) override {
    const uint32_t style = (uint32_t)STYLE_PAGES | (uint32_t)FRAME_STYLE_FILL_PARENT;
    FrameId        pages = FrameCreate(m_frame, style, 0, CtlPageProc, 0, nullptr);
    // The login style bits are copied to the page because CLoginControl tests its own frame, not
    // this container, for the fixed-name and no-remember styles.
    uint32_t       styles = FrameTestStyles(m_frame, ACCOUNT_LOGIN_STYLES);
    CtlPageAddPage(pages, TextEncode(TEXT_PAGE), styles, 0, AccountLoginLegacyProc, create->createParam);
  }
  // The container has no size of its own: it reports what the page control needs within the
  // available space.
  void Measure(FrameMeasureRecord* measure) const {
    FramePoint size;
    FrameMeasure(&size, Pages(), FramePoint{measure->availWidth, measure->availHeight});
    measure->size[0] = size.x;
    measure->size[1] = size.y;
  }
  void OnChildNotify(FrameNotifyRecord* notify) override {
    if (notify->childCode != 0)
      return;
    if (notify->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
      FrameId page = CtlPageGetPageFrame(Pages(), (int32_t)notify->value);
      if (!page)
        return;
      // Selecting a page clears its password first, so the completeness asked for next already
      // reflects the empty box.
      FrameSendMessage(page, ACT_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
      // Starts at 0 so that a page that does not answer is reported as incomplete.
      uint32_t complete = 0;
      FrameSendMessage(page, ACT_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
      FrameNotify(m_frame, 6, complete, nullptr);
    } else if (notify->notifyId == CTL_PAGE_NOTIFY_PAGE && notify->data) {
      const CtlPageNotify* inner = static_cast<const CtlPageNotify*>(notify->data);
      // Re-raises the page's notification from this frame. The id and data come from the inner
      // record, but the value comes from the outer one. Ids up to 5 stop here.
      if (inner->notifyId > 5)
        FrameNotify(m_frame, inner->notifyId, notify->value, inner->data);
    }
  }
  // Hands a login message to the current page and returns its answer. The index starts at -1, so
  // with no current page, or no frame for it, the result is 0.
  int Forward(uint32_t msgId, void* data, void* result) {
    int32_t current = -1;
    FrameSendMessage(Pages(), CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
    FrameId page = current >= 0 ? CtlPageGetPageFrame(Pages(), current) : 0;
    return page ? FrameSendMessage(page, msgId, data, result) : 0;
  }

 private:
  FrameId Pages() const { return FrameGetChild(m_frame, 0); }
};

}  // namespace

// Returns -1 when the session call fails or gives a value outside 0 to 6: 6 is returned as it is,
// 7 becomes -1.
int AccountAuthTerritory() {
  uint32_t territory = 0;
  if (GcApiGetMotd(&territory) != 0 || territory >= 7)
    return -1;
  return (int)territory;
}

// Layers CNameBox over the standard edit procedure. Class-level messages are settled first, then
// the name box's own messages, and the rest go through UiCtlInstanceProc, which is given the
// factory for CNameBox.
int AccountLoginNameProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE && static_cast<FrameBaseQuery*>(data)->styles)
    *static_cast<FrameBaseQuery*>(data)->styles |= BOX_STYLE;
  if (ClassMessage(hdr, data, UiCtlEditProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (!hdr->param)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case ACCOUNT_NAME_MSG_GET_FULL:
      static_cast<CNameBox*>(UiCtlInstanceGet(hdr))->FullName(static_cast<const AccountNameCopy*>(data));
      return 1;
    case ACCOUNT_NAME_MSG_SET_TERRITORY:
      static_cast<CNameBox*>(UiCtlInstanceGet(hdr))->SetTerritory(Word(data));
      return 1;
    case CTL_EDIT_MSG_SET_TEXT: {
      CNameBox* box = static_cast<CNameBox*>(UiCtlInstanceGet(hdr));
      // The edit must store the new text before AfterSetText runs, because Upkeep reads it back
      // from the frame; in the other order the suffix would be chosen for the old text.
      int       rc  = FrameCallNextProc(hdr, data, result);
      box->AfterSetText();
      return rc;
    }
    default:
      return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CNameBox>);
  }
}

int AccountLoginLegacyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  // The test covers the whole id range from GET_DATA to SET_TERRITORY, so a new login message must
  // be numbered inside it to reach Control. Until an instance exists, these messages fall through
  // to UiCtlInstanceProc.
  if (hdr->param && *hdr->param && hdr->msgId >= ACT_LOGIN_MSG_GET_DATA &&
      hdr->msgId <= ACT_LOGIN_MSG_SET_TERRITORY)
    return static_cast<CLoginControl*>(UiCtlInstanceGet(hdr))->Control(hdr->msgId, data, result);
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CLoginControl>);
}

int AccountLoginPages(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, nullptr))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  // Takes the same id range as AccountLoginLegacyProc, so a dialog can send login messages to the
  // container as if it were the page. The two ranges must be kept the same.
  if (hdr->param && *hdr->param && hdr->msgId >= ACT_LOGIN_MSG_GET_DATA &&
      hdr->msgId <= ACT_LOGIN_MSG_SET_TERRITORY)
    return static_cast<CLoginPages*>(UiCtlInstanceGet(hdr))->Forward(hdr->msgId, data, result);
  // Measuring is answered here from the page control's size and does not go on to
  // UiCtlInstanceProc.
  if (hdr->param && *hdr->param && hdr->msgId == FRAME_MSG_MEASURE) {
    static_cast<CLoginPages*>(UiCtlInstanceGet(hdr))->Measure(static_cast<FrameMeasureRecord*>(data));
    return 1;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CLoginPages>);
}
