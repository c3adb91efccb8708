// The mercenary roster: up to eight slots, each one fixed mercenary hero,
// filled with the look of the character the player plays and a chatter, or
// cleared after the player types the mercenary's name. The roster data is
// the character client's; the window shows it and sends the two requests.
#include <cwchar>
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charrequest.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/looks/gmhair.h"
#include "ov/ui/game/looks/gmmerc.h"
#include "ov/ui/game/looks/looks.h"

namespace {

// Runs the window as cooperating frames: CMercRoster owns the selection, the picker shows a
// portrait per slot, the preview shows the selected slot, and a confirmation guards clearing. A
// click travels from the portrait through the frame list and the picker to CMercRoster::Select,
// which sends the slot back down to picker and preview. Looks are read through Filled at the
// moment of drawing, so Refresh has to follow a fill or a clear. The picker must receive its count
// before a selection, because SetCount creates the portraits. Picker and preview each step their
// own Fade by a frame timer.
enum : uint32_t {
  TEXT_APPLY = 93651,
  TEXT_CANCEL = 24,
  TEXT_RANDOM = 93650,
  TEXT_CLEAR = 448,
  BUTTON_STYLES = 0x20000,
  SPINNER_STYLES = 0x8000,
  DOLL_STYLES = 0x1040,
  VIEW_STYLES = 0xA000,
  CONFIRM_STYLES = 0x30,
  EDIT_STYLES = 0x2C300,
  CLEAR_STYLES = 0x24300,
  KEEP_STYLES = 0x22300,
  MOUSE_DOLL = 9,
  TIMER_FADE = 0,
  PREVIEW_VIEW = 6,
  NAME_CHARS = 20,
};
// Serves as both the timer interval and the amount added per step. 60 steps reach only 0.9996, so
// a one-second fade ends on the 61st.
constexpr float kFadeStep = 0.01666f;
// The confirmation: its text within 300, at least 240 wide, buttons at
// least 120.
constexpr float kConfirmTextWidth = 300, kConfirmMinWidth = 240, kConfirmButtonWidth = 120;

// Carries a 32-bit number in the pointer argument itself, so the result must not be dereferenced.
// Word turns it back, and null reads as 0.
void* AsData(uint32_t value) { return (void*)(uintptr_t)value; }
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }

// Sends up to three words as one array. Shorter lists are padded with zeros, so {3, 1} arrives as
// 3, 1, 0; a list must not exceed the three entries of w.
void SendWords(FrameId frame, uint32_t msg, std::initializer_list<uint32_t> words) {
  uint32_t w[3] = {0, 0, 0};
  uint32_t i = 0;
  for (uint32_t v : words)
    w[i++] = v;
  FrameSendMessage(frame, msg, w, nullptr);
}
// The receiver gets the address of this parameter, which is valid only until the call returns, so
// the float has to be read during the message.
void SendFloat(FrameId frame, uint32_t msg, float value) { FrameSendMessage(frame, msg, &value, nullptr); }

// The hero record of a slot when it holds a look; null for an empty slot.
const CharCliHeroData* Filled(uint32_t slot) {
  // `named` has two uses: nonzero marks the slot as filled, and callers send the same value to the
  // doll as its appearance word.
  const CharCliHeroData* h = CharCliGetHeroData(ConstCharGetMercenaryHero(slot));
  return h && h->named ? h : nullptr;
}

// The hero's five look items: {low half, high half (or `noHigh` when 0),
// colour} for each with a low half.
void SendLook(FrameId doll, const CharCliHeroData* h, uint32_t noHigh) {
  // An item word 0x00030012 is sent as {0x12, 3, colour} and 0x00000012 as {0x12, noHigh, colour},
  // while 0x00030000 is skipped. The picker passes 0 for noHigh, the preview MERC_NO_HIGH_HALF.
  for (uint32_t i = 0; i < CHAR_HERO_LOOK_ITEMS; ++i) {
    const uint32_t item = h->lookItems[i];
    if (!(item & 0xFFFF))
      continue;
    const uint32_t high = item >> 16;
    SendWords(doll, DOLL_MSG_SET_COMPONENT_ITEM, {item & 0xFFFF, high ? high : noHigh, h->lookColors[i]});
  }
}

// A fade from 0 to 1 over a second, stepped by frame timer 0.
struct Fade {
  float duration = 1.0f, elapsed = 0, start = 0, end = 1.0f;
  float Value() const { return start + (end - start) * (elapsed < duration ? elapsed / duration : 1.0f); }
  void  Restart(FrameId frame) {
    // A restart in the middle of a fade drops the pending timer first and begins again from 0 with
    // a full interval.
    elapsed = 0;
    FrameKillTimer(frame, TIMER_FADE);
    FrameSetTimer(frame, TIMER_FADE, kFadeStep);
  }
  // One step; true while it goes on.
  bool Step(FrameId frame) {
    // The timer is set again only while the fade is unfinished. On the last step it stays off, and
    // the caller sends `end` so that the doll finishes at exactly that value.
    elapsed += kFadeStep;
    FrameKillTimer(frame, TIMER_FADE);
    if (elapsed >= duration)
      return false;
    FrameSetTimer(frame, TIMER_FADE, kFadeStep);
    return true;
  }
};

// ---------------------------------------------------------------------------
// Picker.

class CMercPicker : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    // Child 0 is a view whose page is the frame list, which is why List() has to go through the
    // view.
    const CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameCreate(m_frame, VIEW_STYLES, 0, UiCtlViewProc, (uintptr_t)&page, L"Icons");
    if (FrameId list = List()) {
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, (void*)GmHairOptionsArrange, nullptr);
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC, (void*)GmHairOptionsMeasure, nullptr);
    }
    FrameApplyForm(m_frame, L"GmView-StylistOptions");
  }
  void OnDestroy() override { FrameKillTimer(m_frame, TIMER_FADE); }

  void OnChildNotify(FrameNotifyRecord* n) override {
    // A pick arrives wrapped: the list sends an item notification whose data holds the portrait's
    // own notifyId and value. Only the inner value, the slot, is passed on to the roster window.
    if (n->childCode != 0 || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
    if (item->notifyId != MERC_NOTIFY_PICK)
      return;
    ASSERTMSG(item->value <= m_count, "index <= m_iconCount");
    FrameNotify(m_frame, MERC_NOTIFY_PICK, item->value, nullptr);
  }

  void OnTimer(FrameTimerMsg* t) override {
    if (t->timerId != TIMER_FADE)
      return;
    const bool more = m_fade.Step(m_frame);
    const float value = more ? m_fade.Value() : m_fade.end;
    // Empty slots stay at the fade of 0 that Redraw gave them. Indexes from MERC_SLOTS up have no
    // hero to test, so they are faded in unconditionally.
    for (uint32_t i = 0; i < m_count; ++i)
      if (FrameId item = Item(i))
        if (i >= MERC_SLOTS || Filled(i))
          SendFloat(item, DOLL_MSG_SET_FADE, value);
  }

  void SetValue(uint32_t value) {
    // m_value starts at 0xFFFFFFFF, so any other first value causes a redraw, while a repeated
    // value leaves a running fade alone.
    if (value == m_value)
      return;
    m_value = value;
    Redraw();
  }
  void Select(uint32_t index) {
    // The old portrait is deselected first, so choosing the same index again still ends with it
    // selected.
    if (FrameId old = Item(m_selected))
      FrameSendMessage(old, MERC_ITEM_MSG_SELECT, AsData(0), nullptr);
    m_selected = index;
    if (FrameId now = Item(index))
      FrameSendMessage(now, MERC_ITEM_MSG_SELECT, AsData(1), nullptr);
  }
  void SetCount(uint32_t count) {
    // Rebuilds all portraits. An item's index is also its create parameter, which it keeps as the
    // slot to report when clicked. New items start unselected, so a Select has to follow to
    // highlight one.
    m_count = count;
    FrameId list = List();
    if (!list)
      return;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    for (uint32_t i = 0; i < count; ++i)
      CtlFrameListCreateItem(list, DOLL_STYLES, (int32_t)i, GmMercenaryPickerItemProc, (uintptr_t)i);
  }
  void Redraw() {
    for (uint32_t i = 0; i < m_count; ++i) {
      FrameId item = Item(i);
      if (!item)
        continue;
      // The range test comes first because only indexes below MERC_SLOTS stand for a mercenary
      // hero.
      if (const CharCliHeroData* h = i < MERC_SLOTS ? Filled(i) : nullptr) {
        FrameSendMessage(item, DOLL_MSG_SET_APPEARANCE, AsData(h->named), nullptr);
        SendLook(item, h, 0);
        SendWords(item, DOLL_MSG_SET_FRAMING, {3, 1});
      }
      // Filled or not, each portrait drops to 0 here; the restarted timer then raises the ones
      // that OnTimer accepts.
      SendFloat(item, DOLL_MSG_SET_FADE, 0);
    }
    m_fade.Restart(m_frame);
  }

 private:
  FrameId List() const {
    // The view writes its page through the result pointer. A missing view leaves 0, which callers
    // treat as no list.
    FrameId view = FrameGetChild(m_frame, 0), page = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  FrameId Item(uint32_t index) const {
    // An index at or past m_count gives 0 without asking the list, so callers can pass an outdated
    // selection.
    FrameId list = List(), item = 0;
    if (list && index < m_count)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, AsData(index), &item);
    return item;
  }

  uint32_t m_selected = 0, m_value = 0xFFFFFFFF, m_count = 0;
  Fade     m_fade;
};

// ---------------------------------------------------------------------------
// Picker item: one slot's portrait.

struct PickerItem {
  FrameId  frame = 0;
  // This state lives from FRAME_MSG_CREATE to FRAME_MSG_DESTROY. `selected` chooses the background
  // colour and the frame art, and `slot` stays as SetCount gave it.
  bool     selected = false;
  uint32_t slot = 0;
};
PickerItem* PickerItemOf(const FrameMsgHdr* hdr) {
  // The frame's param slot holds the pointer to the state. It reads as null once FRAME_MSG_DESTROY
  // has zeroed it, and handlers then pass messages straight on.
  return hdr->param ? reinterpret_cast<PickerItem*>(*hdr->param) : nullptr;
}

// ---------------------------------------------------------------------------
// Preview.

struct Preview {
  FrameId  frame = 0;
  // Starting at 0 gives the first PreviewShow a valid slot before the roster window has sent its
  // selection.
  uint32_t slot = 0;
  Fade     fade;
};
Preview* PreviewOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Preview*>(*hdr->param) : nullptr; }

void PreviewShow(Preview* p) {
  // The message takes the address of a handle, here a null one, so the doll is told to use no
  // composite before its look is sent piece by piece.
  const HandleRec* none = nullptr;
  FrameSendMessage(p->frame, DOLL_MSG_SET_COMPOSITE, &none, nullptr);
  if (const CharCliHeroData* h = Filled(p->slot)) {
    FrameSendMessage(p->frame, DOLL_MSG_SET_APPEARANCE, AsData(h->named), nullptr);
    // Item 0 goes to every doll slot before the look, since an empty roster slot shown earlier may
    // have put the player's equipment on this same doll.
    for (uint32_t slot = 0; slot < DOLL_SLOTS; ++slot)
      SendWords(p->frame, DOLL_MSG_SET_ITEM, {0, slot, 0});
    SendLook(p->frame, h, MERC_NO_HIGH_HALF);
  } else {
    // An empty slot shows the playing character as it would be taken.
    CompositeSummary summary = {};
    CompositeGetSummary(nullptr, &summary);
    FrameSendMessage(p->frame, DOLL_MSG_SET_APPEARANCE, AsData(summary.appearance), nullptr);
    // Without an inventory agent the loop sends item 0 for the slots it reaches. It starts at 2,
    // so slots 0 and 1 are not sent.
    const uint32_t inventory = ItemCliGetInventoryAgent();
    const uint32_t display = CharCliGetDisplayFlags();
    for (uint32_t slot = 2; slot < DOLL_SLOTS; ++slot) {
      // Slot 7 needs display bit 0x10 and slot 8 needs bit 0x40. With flags of 0x10, slot 7 is
      // sent and slot 8 skipped; the other slots ignore the flags.
      if ((slot == 7 && !(display & 0x10)) || (slot == 8 && !(display & 0x40)))
        continue;
      uint32_t visible = 0;
      SendWords(p->frame, DOLL_MSG_SET_ITEM,
                {inventory ? ItemCliGetEquippedItem(inventory, slot, &visible) : 0, slot, 0});
    }
  }
  p->fade.Restart(p->frame);
}

// ---------------------------------------------------------------------------
// Confirmation of a clear: the name typed again.

class CMercConfirm : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter points into a local buffer of AskClear, so the name is copied to m_name
    // and later comparisons use the copy.
    const wchar_t* name = create ? reinterpret_cast<const wchar_t*>(create->createParam) : nullptr;
    ASSERTMSG(name, "msg.createParam");
    StrCopy(m_name, name, NAME_CHARS);
    if (FrameId text = FrameCreate(m_frame, 0, MERC_CONFIRM_CHILD_TEXT, CtlTextMlProc, 0, nullptr))
      CtlTextMlSetCodedText(text, TextEncodeF(MERC_TEXT_CONFIRM, TEXT_PARAM_STR1, m_name, 0));
    // The game's edit control (its box skin added by it).
    FrameId edit = FrameCreate(m_frame, EDIT_STYLES, MERC_CONFIRM_CHILD_EDIT, UiCtlEditProc, 0, nullptr);
    // Clear starts disabled; the edit's change notification enables it once the typed name
    // matches.
    if (FrameId clear = FrameCreate(m_frame, CLEAR_STYLES, MERC_CONFIRM_CHILD_CLEAR, UiCtlBtnProc,
                                    (uintptr_t)TextEncode(TEXT_CLEAR), nullptr))
      FrameEnable(clear, false);
    FrameCreate(m_frame, KEEP_STYLES, MERC_CONFIRM_CHILD_KEEP, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), nullptr);
    if (edit)
      FrameSetFocus(edit);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode == MERC_CONFIRM_CHILD_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
      // The buffer is twice the name's size, so text that runs a little past the name is kept and
      // fails the comparison instead of being cut down to a match.
      wchar_t typed[NAME_CHARS * 2] = {};
      FrameSendMessage(n->childId, CTL_EDIT_MSG_GET_TEXT, AsData((uint32_t)(sizeof typed / sizeof typed[0])), typed);
      typed[sizeof typed / sizeof typed[0] - 1] = 0;
      // Only the typed text is normalized; the comparison with m_name is then exact. It runs on
      // each change, so editing a matching name disables the button again.
      GmNameNormalize(typed);
      if (FrameId clear = FrameGetChild(m_frame, MERC_CONFIRM_CHILD_CLEAR))
        FrameEnable(clear, std::wcscmp(typed, m_name) == 0);
      return;
    }
    if (n->notifyId != CTL_BTN_NOTIFY_CLICK)
      return;
    if (n->childCode != MERC_CONFIRM_CHILD_CLEAR && n->childCode != MERC_CONFIRM_CHILD_KEEP)
      return;
    // The parent handles the notification before this call returns and may destroy this frame, and
    // this object with it. From here on only the local id is used, and it is checked before the
    // frame is destroyed.
    const FrameId frame = m_frame;
    FrameNotify(frame, n->childCode == MERC_CONFIRM_CHILD_CLEAR ? MERC_NOTIFY_CLEAR : MERC_NOTIFY_KEEP, 0, nullptr);
    if (FrameIsValid(frame))
      FrameDestroy(frame);
  }

  void OnMeasure(FrameMeasureRecord* m) override {
    FramePoint text = Measure(MERC_CONFIRM_CHILD_TEXT, kConfirmTextWidth);
    FramePoint edit = Measure(MERC_CONFIRM_CHILD_EDIT, kConfirmTextWidth);
    float      buttonH = 0;
    // The buttons share one row, so only the taller one counts towards the height.
    for (int32_t code : {MERC_CONFIRM_CHILD_CLEAR, MERC_CONFIRM_CHILD_KEEP}) {
      const FramePoint b = Measure(code, 10000);
      buttonH = b.y > buttonH ? b.y : buttonH;
    }
    // The wider of text and edit decides, held between 240 and 300: widths of 180 and 200 give
    // 240, 270 and 200 give 270, 270 and 320 give 300. The lower bound fits two buttons of 120.
    float width = text.x > edit.x ? text.x : edit.x;
    width = width > kConfirmTextWidth ? kConfirmTextWidth : width;
    m->size[0] = width > kConfirmMinWidth ? width : kConfirmMinWidth;
    const float line = FrameGetTextStyleFontHeight(0);
    // This sum must match the stacking in OnArrange: text, a blank line, edit, another blank line,
    // buttons.
    m->size[1] = text.y + line + edit.y + line + buttonH;
  }

  void OnArrange(FrameArrangeRecord* a) override {
    const float      w = a->clientWidth, line = FrameGetTextStyleFontHeight(0);
    const FramePoint text = Measure(MERC_CONFIRM_CHILD_TEXT, w < kConfirmTextWidth ? w : kConfirmTextWidth);
    const FramePoint edit = Measure(MERC_CONFIRM_CHILD_EDIT, w);
    float top = a->clientHeight;
    Place(MERC_CONFIRM_CHILD_TEXT, 0, top - text.y, text.x, text.y);
    top -= text.y + line;
    Place(MERC_CONFIRM_CHILD_EDIT, 0, top - edit.y, w, edit.y);
    top -= edit.y + line;
    // The two buttons at the right, each at least 120 wide.
    float x = w;
    // Keep is placed first and takes the right edge, with Clear to its left. At width 300 with
    // buttons of 120, Keep starts at 180 and Clear at 60.
    for (int32_t code : {MERC_CONFIRM_CHILD_KEEP, MERC_CONFIRM_CHILD_CLEAR}) {
      FramePoint b = Measure(code, 10000);
      b.x = b.x > kConfirmButtonWidth ? b.x : kConfirmButtonWidth;
      x -= b.x;
      Place(code, x, 0, b.x, b.y);
    }
  }

 private:
  FramePoint Measure(int32_t code, float width) const {
    // A missing child measures 0 by 0, so the layout goes on without it.
    FramePoint size = {0, 0};
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameMeasure(&size, child, FramePoint{width, 10000});
    return size;
  }
  void Place(int32_t code, float x, float y, float w, float h) const {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameSetRectOrigin(child, FramePoint{x, y}, FramePoint{w, h});
  }

  wchar_t m_name[NAME_CHARS] = {};
};

// ---------------------------------------------------------------------------
// The window.

class CMercRoster : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    FrameCreate(m_frame, BUTTON_STYLES, MERC_CHILD_APPLY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_APPLY), L"Apply");
    FrameCreate(m_frame, BUTTON_STYLES, MERC_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"Cancel");
    if (FrameId spinner = FrameCreate(m_frame, SPINNER_STYLES, MERC_CHILD_CHATTER, UiCtlSpinnerProc, 0, L"SpinnerChatter")) {
      // The spinner is used for its up and down notifications. The chatter itself is m_chatter,
      // moved by GmMercChatterStep and not read from the spinner's position.
      const CtlScrollRange range = {0, 10};
      FrameSendMessage(spinner, CTL_SCROLL_MSG_SET_RANGE, const_cast<CtlScrollRange*>(&range), nullptr);
    }
    FrameCreate(m_frame, BUTTON_STYLES, MERC_CHILD_RANDOM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RANDOM), L"Random");
    FrameCreate(m_frame, DOLL_STYLES, MERC_CHILD_PREVIEW, GmMercenaryPreviewProc, 0, L"Preview");
    FrameCreate(m_frame, 0, MERC_CHILD_INFO, CtlTextMlProc, 0, L"InfoText");
    FrameCreate(m_frame, 0, MERC_CHILD_COST, CtlTextMlProc, 0, L"CostText");
    FrameCreate(m_frame, 0, MERC_CHILD_PICKER, GmMercenaryPickerProc, 0, L"RosterPicker");
    FrameApplyForm(m_frame, L"GmView-MercenaryRoster");
    m_selected = -1;
    m_chatter = 0;
    // The count is taken once, so a change in the account's features shows only when the window is
    // created again.
    m_count = GmMercSlotCount(AccountCliGetFeatureCount(MERC_FEATURE_A), AccountCliGetFeatureCount(MERC_FEATURE_B),
                              AccountCliGetFeatureCount(MERC_FEATURE_C));
    // The order matters: the count creates the portraits, Select can highlight only one that
    // exists, and the redraw sends the looks and starts the fade.
    ToChild(MERC_CHILD_PICKER, MERC_PICKER_MSG_COUNT, m_count);
    Select(0);
    ShowChatter();
    ToChild(MERC_CHILD_PICKER, MERC_PICKER_MSG_REDRAW, 0);
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      // This button starts a clear. It only opens the confirmation; the dismissal waits for
      // MERC_NOTIFY_CLEAR from that dialog.
      case MERC_CHILD_APPLY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          AskClear();
        return;
      case MERC_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameDestroy(m_frame);
        return;
      case MERC_CHILD_RANDOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
          // This button fills the selected slot. m_chatter is signed and is checked before the
          // cast, which would turn -1 into 4294967295.
          ASSERTMSG(m_chatter >= 0, "m_chatter >= 0");
          CharCliSetMercenaryLook(Hero(), (uint32_t)m_chatter);
          Refresh();
        }
        return;
      case MERC_CHILD_CHATTER:
        if (n->notifyId == UI_SPINNER_NOTIFY_UP || n->notifyId == UI_SPINNER_NOTIFY_DOWN) {
          m_chatter = GmMercChatterStep(m_chatter, n->notifyId == UI_SPINNER_NOTIFY_UP);
          ShowChatter();
        }
        return;
      case MERC_CHILD_PICKER:
        if (n->notifyId == MERC_NOTIFY_PICK)
          Select(n->value);
        return;
      case MERC_CHILD_CONFIRM:
        // MERC_NOTIFY_KEEP needs no branch, because the dialog destroys itself after notifying.
        if (n->notifyId == MERC_NOTIFY_CLEAR) {
          CharCliDismissMercenary(Hero());
          Refresh();
        }
        return;
      default:
        return;
    }
  }

 private:
  // A missing child is skipped silently, here and in Show, Enable and Info.
  void ToChild(int32_t code, uint32_t msg, uint32_t value) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameSendMessage(child, msg, AsData(value), nullptr);
  }
  void Show(int32_t code, bool shown) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameShow(child, shown);
  }
  void Enable(int32_t code, bool enabled) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameEnable(child, enabled);
  }
  void Info(const wchar_t* coded) {
    if (FrameId info = FrameGetChild(m_frame, MERC_CHILD_INFO))
      CtlTextMlSetCodedText(info, coded);
  }
  uint32_t Hero() const { return ConstCharGetMercenaryHero(m_selected < 0 ? 0 : (uint32_t)m_selected); }

  void Select(uint32_t index) {
    // A portrait past the slots (none with 0 slots) selects slot 0.
    const uint32_t slot = GmMercSlotOf(index, m_count);
    // Both children get the mapped slot and not the raw index, since the preview asserts a slot
    // below MERC_SLOTS.
    m_selected = (int32_t)slot;
    ToChild(MERC_CHILD_PREVIEW, MERC_PREVIEW_MSG_SLOT, slot);
    ToChild(MERC_CHILD_PICKER, MERC_PICKER_MSG_SELECT, slot);
    // A filled slot can only be cleared, so the clear button is enabled and everything for filling
    // is hidden or disabled.
    if (const CharCliHeroData* h = Filled(slot)) {
      Info(TextEncodeF(MERC_TEXT_FILLED, TEXT_PARAM_STR1, h->name, 0));
      Enable(MERC_CHILD_APPLY, true);
      Show(MERC_CHILD_CHATTER, false);
      Show(MERC_CHILD_COST, false);
      Enable(MERC_CHILD_RANDOM, false);
      return;
    }
    // An empty slot can be filled only while no slot holds the player's character. Clearing is
    // disabled either way, as there is nothing to clear.
    const bool taken = PlayerIsMercenary();
    Info(TextEncode(taken ? MERC_TEXT_PLAYER_HAS : MERC_TEXT_EMPTY));
    Show(MERC_CHILD_CHATTER, !taken);
    Show(MERC_CHILD_COST, !taken);
    Enable(MERC_CHILD_RANDOM, !taken);
    Enable(MERC_CHILD_APPLY, false);
  }

  // A filled slot holds the playing character's look already.
  static bool PlayerIsMercenary() {
    // A missing or empty player name counts as not taken, so it cannot match a record by accident.
    const wchar_t* me = CharCliGetPlayerCharName(MissionCliGetPlayerId());
    if (!me || !*me)
      return false;
    // The loop covers all MERC_SLOTS and not m_count, so a look in a slot that the window does not
    // display still counts.
    for (uint32_t slot = 0; slot < MERC_SLOTS; ++slot)
      if (const CharCliHeroData* h = Filled(slot))
        if (std::wcsncmp(h->name, me, CHAR_HERO_NAME_CHARS) == 0)
          return true;
    return false;
  }

  void ShowChatter() {
    // Has to be called after each change of m_chatter, since the cost text is chosen from its
    // current value.
    if (FrameId cost = FrameGetChild(m_frame, MERC_CHILD_COST))
      CtlTextMlSetCodedText(cost, TextEncode(GmMercChatterText(m_chatter)));
  }

  void AskClear() {
    const CharCliHeroData* h = Filled(m_selected < 0 ? 0 : (uint32_t)m_selected);
    if (!h)
      return;  // "Apply" is enabled for a filled slot only
    // An earlier confirmation is destroyed before its child code is used again, so there is one at
    // most.
    if (FrameId old = FrameGetChild(m_frame, MERC_CHILD_CONFIRM))
      FrameDestroy(old);
    // This buffer only has to last through FrameCreate, during which CMercConfirm::OnCreate copies
    // the name.
    wchar_t name[CHAR_HERO_NAME_CHARS];
    StrCopy(name, h->name, CHAR_HERO_NAME_CHARS);
    if (FrameId dlg = FrameCreate(m_frame, CONFIRM_STYLES, MERC_CHILD_CONFIRM, GmMercenaryConfirmProc, (uintptr_t)name,
                                  nullptr))
      FrameSubclass(dlg, UiCtlDlgProc, 0);
  }

  void Refresh() {
    // Run after a fill or a clear. Preview and portraits read the hero records again, and Select
    // then sets the text and buttons by what the slot holds.
    const uint32_t slot = m_selected < 0 ? 0 : (uint32_t)m_selected;
    ToChild(MERC_CHILD_PREVIEW, MERC_PREVIEW_MSG_SLOT, slot);
    ToChild(MERC_CHILD_PICKER, MERC_PICKER_MSG_REDRAW, 0);
    Select(slot);
  }

  // -1 means that nothing is selected yet; Hero, AskClear and Refresh then work on slot 0.
  int32_t  m_selected = -1;
  int32_t  m_chatter = 0;
  uint32_t m_count = 0;
};

}  // namespace

int GmMercenaryRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMercRoster>);
}

int GmMercenaryConfirmProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMercConfirm>);
}

int GmMercenaryPickerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The picker's own messages need an existing instance, so they are handled only when the param
  // slot is filled. Everything else goes to the common instance proc.
  if (hdr->param && *hdr->param) {
    CMercPicker* p = static_cast<CMercPicker*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case MERC_PICKER_MSG_VALUE: p->SetValue(Word(data)); return 1;
      case MERC_PICKER_MSG_SELECT: p->Select(Word(data)); return 1;
      case MERC_PICKER_MSG_COUNT: p->SetCount(Word(data)); return 1;
      case MERC_PICKER_MSG_REDRAW: p->Redraw(); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CMercPicker>);
}

int GmMercenaryPickerItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  PickerItem* it = PickerItemOf(hdr);
  switch (hdr->msgId) {
    // Naming GmDollProc as the base lets messages passed on below, such as the picker's DOLL_MSG
    // ones, reach the doll.
    case FRAME_MSG_QUERY_BASE: {
      auto* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = GmDollProc;
      *query->baseParam = 0;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      it = new PickerItem;
      it->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(it);
      const auto* create = static_cast<const FrameCreateRecord*>(data);
      it->slot = create ? (uint32_t)create->createParam : 0;
      return 0;
    }
    case FRAME_MSG_CREATED:
      if (it) {
        // The doll handles its own creation first, so it is ready when the background message
        // arrives.
        const int rc = FrameCallNextProc(hdr, data, result);
        SendWords(it->frame, DOLL_MSG_SET_BACKGROUND_COLOR, {HAIR_SAMPLE_BACKGROUND, 1});
        FrameSetMouseFlags(it->frame, FRAME_MOUSE_LEFT, 0);
        return rc;
      }
      break;
    case FRAME_MSG_DESTROY:
      if (it) {
        delete it;
        *hdr->param = 0;
      }
      break;
    default:
      if (!it)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_MOUSE_DOWN:
          // Only button 0 picks, but any press is consumed here and does not reach the doll. The
          // notification goes to the frame list, which wraps it for CMercPicker::OnChildNotify.
          if (data && static_cast<const FrameMouseMsg*>(data)->button == 0)
            FrameNotify(it->frame, MERC_NOTIFY_PICK, it->slot, nullptr);
          return 1;
        case FRAME_MSG_MEASURE:
          if (data) {
            auto* m = static_cast<FrameMeasureRecord*>(data);
            m->size[0] = m->size[1] = (float)HAIR_SAMPLE_SIZE;
          }
          return 1;
        case MERC_ITEM_MSG_SELECT:
          // The flag is set before the frame is invalidated, because the rebuilt content picks its
          // art and size from it.
          it->selected = Word(data) != 0;
          SendWords(it->frame, DOLL_MSG_SET_BACKGROUND_COLOR,
                    {it->selected ? HAIR_SAMPLE_SELECTED : HAIR_SAMPLE_BACKGROUND, 0});
          FrameSendMessage(it->frame, 87, AsData(it->selected ? 1 : 0), nullptr);
          FrameInvalidate(it->frame);
          return 1;
        case FRAME_MSG_BUILD_CONTENT:
          if (data) {
            const auto* b = static_cast<const FrameBuildRecord*>(data);
            if (b->layers & 1) {
              // The art of a selected portrait reaches 4 units past each edge: a client rectangle
              // from 0 to 64 is drawn from -4 to 68. The message still goes on to the doll
              // afterwards.
              const float    grow = it->selected ? 4.0f : 0.0f;
              const MathRect r = {b->clientRect.x0 - grow, b->clientRect.y0 - grow, b->clientRect.x1 + grow,
                                  b->clientRect.y1 + grow};
              wchar_t name[3];
              FileIdToName(it->selected ? HAIR_ART_SELECTED : HAIR_ART_NORMAL, name);
              FrameAddArtGrid(it->frame, r, name, FramePoint{32, 32}, 0, 0, 0, nullptr);
            }
          }
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmMercenaryPreviewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Preview* p = PreviewOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = GmDollProc;
      *query->baseParam = 0;
      return 1;
    }
    case FRAME_MSG_CREATE:
      p = new Preview;
      p->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      return 0;
    case FRAME_MSG_CREATED:
      if (p) {
        const int rc = FrameCallNextProc(hdr, data, result);
        FrameSubclass(p->frame, UiCtlAnimSelectionProc, 1);
        FrameSetMouseFlags(p->frame, MOUSE_DOLL, 0);
        SendWords(p->frame, DOLL_MSG_SET_BACKGROUND_COLOR, {0xFF808080, 0});
        SendWords(p->frame, DOLL_MSG_SET_CONTROLS, {1, 1, PREVIEW_VIEW});
        SendWords(p->frame, DOLL_MSG_SET_FRAMING, {PREVIEW_VIEW, 1});
        // An empty slot shows the player's worn equipment, so the preview has to hear of items put
        // on or taken off.
        FrameRegisterMessage(p->frame, UI_MSG_ITEM_EQUIPPED);
        FrameRegisterMessage(p->frame, UI_MSG_ITEM_UNEQUIPPED);
        PreviewShow(p);
        return rc;
      }
      break;
    case FRAME_MSG_DESTROY:
      if (p) {
        // The timer is stopped before the state that its ticks step is deleted.
        FrameKillTimer(p->frame, TIMER_FADE);
        delete p;
        *hdr->param = 0;
      }
      break;
    default:
      if (!p)
        break;
      switch (hdr->msgId) {
        case MERC_PREVIEW_MSG_SLOT:
          ASSERTMSG(Word(data) < MERC_SLOTS, "slot < 8");
          // The same slot sent again still rebuilds the doll; Refresh relies on this after a fill
          // or a clear.
          p->slot = Word(data);
          PreviewShow(p);
          return 1;
        case FRAME_MSG_TIMER:
          // Ticks with another timer id are left to the doll.
          if (data && static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_FADE) {
            const bool more = p->fade.Step(p->frame);
            SendFloat(p->frame, DOLL_MSG_SET_FADE, more ? p->fade.Value() : p->fade.end);
            return 1;
          }
          break;
        case UI_MSG_ITEM_EQUIPPED:
        case UI_MSG_ITEM_UNEQUIPPED:
          // A filled slot is rebuilt too, although it shows no worn equipment, and its fade
          // restarts. The message is then passed on.
          PreviewShow(p);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
