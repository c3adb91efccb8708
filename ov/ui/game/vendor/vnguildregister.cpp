// The guild registration pane: a player without a guild types a name and a
// tag and pays the price to found one; a player with a guild is told so. The
// pane follows the player's guild membership while it is open.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uinamecreator.h"

namespace {

// The CHILD_ codes must stay contiguous from CHILD_REGISTER to CHILD_ERROR, because the guild
// reset clears the pane by looping over that range. The ENTRY_ codes belong to the entry page
// inside the view and may reuse the same numbers.
enum : int32_t {
  CHILD_REGISTER = 0, CHILD_LEAVE = 1, CHILD_VIEW = 2, CHILD_TEXT = 3, CHILD_GOLD = 4, CHILD_ERROR = 5,
  ENTRY_NAME = 0, ENTRY_TAG = 1, ENTRY_NAME_LABEL = 2, ENTRY_TAG_LABEL = 3,
};
// The MODE_ values are exclusive states, whereas FLAG_ISSUED is a bit in m_flags. With the
// terminator counted, 32 leaves 31 characters for the name and 5 leaves 4 for the tag.
enum : uint32_t {
  KIND_REGISTER = 8,
  MODE_UNINITIALIZED = 0, MODE_HAS_GUILD = 1, MODE_REGISTER = 2,
  FLAG_ISSUED = 1,
  TEXT_HAS_GUILD = 1032, TEXT_LEAVE = 967, TEXT_REGISTER = 35, TEXT_NAME = 1025, TEXT_TAG = 1026,
  REASON_NAME_TAKEN = 14,
  LABEL_COLOR = 0xFFFFEAB8, LABEL_TEXT_STYLE = 7,
  BUTTON_WIDTH = 100,
  NAME_CHARS = 32, TAG_CHARS = 5,  // with the terminator
};

// A child that does not exist is skipped and consumes nothing. This lets one OnArrange serve both
// modes, although they create different children.
void Place(FrameId parent, int32_t code, uint32_t flags, MathRect* m, float minWidth) {
  FrameId f = FrameGetChild(parent, code);
  if (!f || !MathRectIsValid(*m))
    return;
  FrameMarginsParams p = {FrameMarginsParams::INPUT_MIN_WIDTH, minWidth, 0, 0, 0, 0, 0};
  FrameMarginsPlace(f, flags, m, minWidth > 0 ? &p : nullptr);
}

// The name and tag entry: two name creators under their labels.
class CNameAndTag : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    Label(ENTRY_NAME_LABEL, TEXT_NAME, L"TxtName");
    FrameId name = FrameCreate(m_frame, 0, ENTRY_NAME, UiNameCreatorProc, NAME_CREATOR_GUILD_NAME, L"GuildName");
    Label(ENTRY_TAG_LABEL, TEXT_TAG, L"TxtTag");
    FrameCreate(m_frame, 0, ENTRY_TAG, UiNameCreatorProc, NAME_CREATOR_GUILD_TAG, L"GuildTag");
    // The focus goes to the edit box inside the name creator, not to the creator, so the player
    // can start typing at once.
    if (FrameId edit = FrameGetChild(name, NAME_CREATOR_CHILD_EDIT))
      FrameSetFocus(edit);
  }
  void OnMeasure(FrameMeasureRecord* m) override {
    float h = 0, w = 0;
    Stack(m->availWidth, &h, &w, -1);
    // The page asks for the width of its widest child even beyond what is available: with 200
    // available and a child of 240 it reports 240. When placing, Stack cuts children to the client
    // width instead.
    m->size[0] = m->availWidth > w ? m->availWidth : w;
    m->size[1] = h;
  }
  void OnArrange(FrameArrangeRecord* a) override {
    float h = 0, w = 0;
    Stack(a->clientWidth, &h, &w, a->clientHeight);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    // Changes in either creator are merged into one notification that does not say which it was;
    // the pane then checks both again.
    if ((n->childCode == ENTRY_NAME || n->childCode == ENTRY_TAG) && n->notifyId == UI_NAME_NOTIFY_CHANGED)
      FrameNotify(m_frame, VN_REGISTER_NOTIFY_CHANGED, 0, nullptr);
  }
  // count includes the terminator. The text is emptied first, so a missing creator yields an empty
  // string, and the last element is set to 0 afterwards, so the result is terminated whatever the
  // creator wrote: for a tag of 5 that is dest[4].
  void Copy(int32_t code, uint32_t count, wchar_t* dest) {
    if (!dest || !count)
      return;
    dest[0] = 0;
    FrameId creator = FrameGetChild(m_frame, code);
    if (creator)
      FrameSendMessage(creator, UI_NAME_MSG_GET_TEXT, (void*)(uintptr_t)count, dest);
    dest[count - 1] = 0;
  }
  bool Valid() {
    // Both answers start at 0, so a missing creator counts as invalid.
    uint32_t name = 0, tag = 0;
    FrameId  a = FrameGetChild(m_frame, ENTRY_NAME), b = FrameGetChild(m_frame, ENTRY_TAG);
    if (a)
      FrameSendMessage(a, UI_NAME_MSG_IS_VALID, nullptr, &name);
    if (b)
      FrameSendMessage(b, UI_NAME_MSG_IS_VALID, nullptr, &tag);
    return name && tag;
  }

 private:
  void Label(int32_t code, uint32_t text, const wchar_t* name) {
    FrameId label = FrameCreate(m_frame, 768, code, CtlTextProc, (uintptr_t)TextEncode(text), name);
    const uint32_t color = LABEL_COLOR;
    CtlTextSetColor(label, &color);
    FrameSetTextStyle(label, LABEL_TEXT_STYLE);
  }
  // From the top: label, half a line, name, two lines, label, half a line,
  // tag; placed (y grows upward) when the client height is given.
  void Stack(float width, float* height, float* widest, float clientHeight) {
    const float   line = FrameGetFontHeight(m_frame);
    const int32_t order[4] = {ENTRY_NAME_LABEL, ENTRY_NAME, ENTRY_TAG_LABEL, ENTRY_TAG};
    const float   gaps[4] = {line / 2, line * 2, line / 2, 0};
    float         y = 0;
    for (int i = 0; i < 4; ++i) {
      FrameId f = FrameGetChild(m_frame, order[i]);
      if (!f)
        continue;
      FramePoint size = {0, 0};
      FrameMeasureUnbounded(&size, f);
      // With a client height of 200, a line of 16, labels of 14 and creators of 30, the tops lie
      // 0, 22, 84 and 106 below the upper edge. The name creator's bottom is then 200-22-30 = 148,
      // and the total height is 136.
      if (clientHeight >= 0)
        FrameSetRect(f, FramePoint{0, clientHeight - y - size.y}, FramePoint{size.x < width ? size.x : width, size.y},
                     FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
      if (size.x > *widest)
        *widest = size.x;
      y += size.y + gaps[i];
    }
    *height = y;
  }
};

// The pane is a small state machine. OnCreate enters one of two modes by guild membership, and
// each mode creates its own children and registers its own messages. Losing the guild moves it
// from the has-guild mode to registration; joining one during registration closes it.
class CGuildRegister : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const VendorServiceDesc* desc = create ? (const VendorServiceDesc*)create->createParam : nullptr;
    ASSERTMSG(desc && desc->service == KIND_REGISTER, "tabDesc->service == CHAR_TRANSACTION_GUILD_REGISTER");
    // The same price is shown in the gold display, compared with the player's gold and sent with
    // the request.
    m_price = desc->value;
    if (GuildCliGetOwnGuildIndex())
      EnterHasGuild();
    else
      EnterRegister();
  }
  void OnDestroy() override {
    // Each mode drops just the messages it registered: five for registration, the guild reset
    // alone for the other.
    if (m_mode == MODE_REGISTER)
      Unregister();
    else if (m_mode == MODE_HAS_GUILD)
      FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RESET);
  }
  void OnArrange(FrameArrangeRecord* a) override {
    if (a->clientWidth <= 0 || a->clientHeight <= 0)
      return;
    MathRect m = {0, 0, a->clientWidth, a->clientHeight};
    Place(m_frame, CHILD_TEXT, TOP | LEFT | MARGINS_CONSUME_V, &m, 0);
    // The buttons consume width from this copy, so m keeps its full width for the entry view.
    // Leave is placed first and takes the right corner, with Register to its left.
    MathRect   bottom = m;
    FramePoint b0 = {0, 0}, b1 = {0, 0};
    if (FrameId f = FrameGetChild(m_frame, CHILD_REGISTER))
      FrameMeasureUnbounded(&b0, f);
    if (FrameId f = FrameGetChild(m_frame, CHILD_LEAVE))
      FrameMeasureUnbounded(&b1, f);
    Place(m_frame, CHILD_LEAVE, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    Place(m_frame, CHILD_REGISTER, BOTTOM | RIGHT | MARGINS_CONSUME_H, &bottom, BUTTON_WIDTH);
    // The strip kept free at the bottom is as high as the taller button: heights of 24 and 30
    // reserve 30. A missing button counts as 0.
    FrameMarginsInset(b0.y > b1.y ? b0.y : b1.y, BOTTOM, &m);
    MathRect gold = m;
    Place(m_frame, CHILD_GOLD, BOTTOM | RIGHT | MARGINS_CONSUME_V, &gold, 0);
    // Placing the gold raises the lower edge of its copy. Taking over that edge alone leaves the
    // view the space above the gold at full width.
    m.y0 = gold.y0;
    Place(m_frame, CHILD_VIEW, FILL_H | FILL_V, &m, 0);
  }
  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case CHILD_VIEW:
        if (n->notifyId == VN_REGISTER_NOTIFY_CHANGED)
          UpdateRegister();
        break;
      case CHILD_REGISTER:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Register();
        break;
      case CHILD_LEAVE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      default: break;
    }
  }

  void OnUiMessage(uint32_t msgId, const uint32_t* w) {
    switch (msgId) {
      case UI_MSG_GUILD_RESET:
        // The old children go first because the registration mode creates its own under some of
        // the same codes, such as CHILD_LEAVE.
        if (m_mode == MODE_HAS_GUILD) {
          for (int32_t code = CHILD_REGISTER; code <= CHILD_ERROR; ++code)
            if (FrameId f = FrameGetChild(m_frame, code))
              FrameDestroy(f);
          // EnterRegister registers this message again with its others, so the single registration
          // is dropped first. The mode must also be back at MODE_UNINITIALIZED, which
          // EnterRegister asserts.
          FrameUnregisterMessage(m_frame, UI_MSG_GUILD_RESET);
          m_mode = MODE_UNINITIALIZED;
        }
        // A reset that arrives during registration changes nothing, so the typed name and tag
        // remain.
        if (m_mode != MODE_REGISTER)
          EnterRegister();
        break;
      case UI_MSG_GUILD_JOINED:
        if (m_mode == MODE_REGISTER)
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
        break;
      case UI_MSG_GOLD_CHANGED:
        if (m_mode == MODE_REGISTER)
          UpdateRegister();
        break;
      case VENDOR_UI_DONE:
      case VENDOR_UI_REFUSED:
        // Results for other services, or without a request of this pane, are ignored. w[1] is read
        // only after this test and only for a refusal.
        if (!w || w[0] != KIND_REGISTER || !(m_flags & FLAG_ISSUED))
          break;
        // The flag is cleared before Refused runs, since UpdateRegister keeps the button off while
        // it is set.
        m_flags &= ~FLAG_ISSUED;
        if (msgId == VENDOR_UI_DONE) {
          FrameNotify(m_frame, VENDOR_NOTIFY_CLOSE, 0, nullptr);
          break;
        }
        Refused(w[1]);
        break;
      default: break;
    }
  }

 private:
  static constexpr uint32_t kRegisterMessages[5] = {UI_MSG_GUILD_JOINED, UI_MSG_GUILD_RESET, VENDOR_UI_REFUSED,
                                                    VENDOR_UI_DONE, UI_MSG_GOLD_CHANGED};

  void Unregister() {
    for (uint32_t id : kRegisterMessages)
      FrameUnregisterMessage(m_frame, id);
  }

  void EnterHasGuild() {
    // Entering a mode twice would create the children and register the messages a second time.
    ASSERTMSG(m_mode == MODE_UNINITIALIZED, "m_mode == MODE_UNINITIALIZED");
    m_mode = MODE_HAS_GUILD;
    const wchar_t* name = GuildCliGetGuildName(GuildCliGetOwnGuildIndex());
    FrameCreate(m_frame, 256, CHILD_TEXT, CtlTextProc,
                (uintptr_t)TextEncodeF(TEXT_HAS_GUILD, TEXT_PARAM_STR1, name ? name : L"", 0), L"TxtHasGuild");
    FrameCreate(m_frame, 0x20100, CHILD_LEAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LEAVE), L"BtnLeave");
    // Only the loss of the guild matters in this mode; the other messages are registered by
    // EnterRegister.
    FrameRegisterMessage(m_frame, UI_MSG_GUILD_RESET);
  }

  void EnterRegister() {
    ASSERTMSG(m_mode == MODE_UNINITIALIZED, "m_mode == MODE_UNINITIALIZED");
    m_mode = MODE_REGISTER;
    for (uint32_t id : kRegisterMessages)
      FrameRegisterMessage(m_frame, id);
    const CtlViewChildParam page = {0, VnGuildNameTagProc, 0};
    FrameCreate(m_frame, 0x20100, CHILD_VIEW, UiCtlViewProc, (uintptr_t)&page, L"NameAndTag");
    // The amount itself travels in the pointer argument; it is not an address.
    if (FrameId gold = FrameCreate(m_frame, 0x20100, CHILD_GOLD, GmGoldProc, 0, L"Gold"))
      FrameSendMessage(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)m_price, nullptr);
    FrameCreate(m_frame, 0x20100, CHILD_REGISTER, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_REGISTER), L"BtnRegister");
    FrameCreate(m_frame, 0x20100, CHILD_LEAVE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_LEAVE), L"BtnLeave");
    // This comes last because it needs both the button and the entry page; it gives the button its
    // first proper state from the gold, the guild and the still untouched entry.
    UpdateRegister();
  }

  // The name and tag page sits inside a view control, so the view is asked for it on each use. The
  // result is 0 when there is no view, as in the has-guild mode.
  FrameId Entry() {
    FrameId page = 0;
    if (FrameId view = FrameGetChild(m_frame, CHILD_VIEW))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The question goes to the page, which asks both name creators; without a page the entry is
  // invalid.
  bool Valid() {
    uint32_t valid = 0;
    if (FrameId entry = Entry())
      FrameSendMessage(entry, VN_REGISTER_MSG_IS_VALID, nullptr, &valid);
    return valid != 0;
  }
  // The size goes in the data pointer and the buffer in the result pointer, as VnGuildNameTagProc
  // expects. Without a page the text stays empty.
  void Copy(uint32_t msg, uint32_t count, wchar_t* dest) {
    dest[0] = 0;
    if (FrameId entry = Entry())
      FrameSendMessage(entry, msg, (void*)(uintptr_t)count, dest);
  }

  void UpdateRegister() {
    // Called whenever one of the inputs may have changed: the text, the gold or the waiting
    // request. The button is missing in the has-guild mode, hence the early return.
    FrameId button = FrameGetChild(m_frame, CHILD_REGISTER);
    if (!button)
      return;
    // A request in flight keeps it off too: a gold change while the server
    // answers must not offer a second registration.
    FrameEnable(button, !(m_flags & FLAG_ISSUED) &&
                            VnGuildRegisterEnabled(GuildCliGetOwnGuildIndex() != 0, ItemCliGetGold(), m_price,
                                                   Valid()));
  }

  void Register() {
    FrameId button = FrameGetChild(m_frame, CHILD_REGISTER);
    // The enabled state stands for the checks made in UpdateRegister, so they are not repeated
    // here.
    if (!button || !FrameIsEnabled(button) || (m_flags & FLAG_ISSUED))
      return;
    // The button goes off by hand because the flag that would make UpdateRegister do so is set
    // only after the request.
    FrameEnable(button, false);
    wchar_t name[NAME_CHARS] = {}, tag[TAG_CHARS] = {};
    Copy(VN_REGISTER_MSG_GET_NAME, NAME_CHARS, name);
    Copy(VN_REGISTER_MSG_GET_TAG, TAG_CHARS, tag);
    CharCliGuildRegister(m_price, name, tag);
    m_flags |= FLAG_ISSUED;
  }

  void Refused(uint32_t reason) {
    // The flag is already clear here, so the button comes back if the entry and the gold still
    // allow it, and the player can try again.
    UpdateRegister();
    const uint32_t text = VendorTransactErrorText(KIND_REGISTER, reason);
    const wchar_t* coded = TextEncode(text);
    wchar_t        name[NAME_CHARS] = {};
    // The text for this reason takes the name as a parameter; the other reasons use the plain text
    // encoded above.
    if (reason == REASON_NAME_TAKEN) {
      Copy(VN_REGISTER_MSG_GET_NAME, NAME_CHARS, name);
      coded = TextEncodeF(text, TEXT_PARAM_STR1, name, 0);
    }
    // An earlier refusal is removed first, so messages do not pile up under CHILD_ERROR.
    if (FrameId old = FrameGetChild(m_frame, CHILD_ERROR))
      FrameDestroy(old);
    UiErrorCreateText(m_frame, CHILD_ERROR, coded, false, false);
  }

  uint32_t m_price = 0;
  uint32_t m_flags = 0;
  // Tells OnDestroy which messages to drop and OnUiMessage which events apply.
  uint32_t m_mode = MODE_UNINITIALIZED;
};

}  // namespace

// Serves the pane's Entry, Valid and Copy. The getters need a buffer in result and its size in
// characters in data; without an instance the buffer is left as the caller set it, which is why
// the pane's Copy empties it beforehand.
int VnGuildNameTagProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case VN_REGISTER_MSG_GET_NAME:
    case VN_REGISTER_MSG_GET_TAG:
      ASSERTMSG(result, "dest");
      if (hdr->param && *hdr->param)
        static_cast<CNameAndTag*>(UiCtlInstanceGet(hdr))
            ->Copy(hdr->msgId == VN_REGISTER_MSG_GET_NAME ? ENTRY_NAME : ENTRY_TAG, (uint32_t)(uintptr_t)data,
                   static_cast<wchar_t*>(result));
      return 1;
    case VN_REGISTER_MSG_IS_VALID:
      if (result)
        *static_cast<uint32_t*>(result) =
            hdr->param && *hdr->param && static_cast<CNameAndTag*>(UiCtlInstanceGet(hdr))->Valid() ? 1 : 0;
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CNameAndTag>);
}

// This list must cover the messages in kRegisterMessages, because one left out would go to
// UiCtlInstanceProc and not reach OnUiMessage. The has-guild mode needs UI_MSG_GUILD_RESET from
// it.
int VendorGuildRegisterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case VENDOR_UI_REFUSED:
    case VENDOR_UI_DONE:
    case UI_MSG_GUILD_JOINED:
    case UI_MSG_GUILD_RESET:
    case UI_MSG_GOLD_CHANGED:
      if (hdr->param && *hdr->param)
        static_cast<CGuildRegister*>(UiCtlInstanceGet(hdr))->OnUiMessage(hdr->msgId, static_cast<const uint32_t*>(data));
      return 1;
    default: break;
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CGuildRegister>);
}
