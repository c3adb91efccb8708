// The stylist window: the own character's face, hair style, hair colour,
// skin colour and size (and optionally the sex) chosen on four pickers of
// sample portraits and a slider, shown on a 3-D preview; "Apply" asks for
// confirmation and sends the new appearance word, paid with an account
// feature. Nothing changes locally until the server reports it.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/looks/gmhair.h"
#include "ov/ui/game/looks/looks.h"
#include "ov/ui/ui.h"

namespace {

enum : uint32_t {
  TEXT_APPLY = 87740,
  TEXT_CANCEL = 24,
  TEXT_RANDOM = 34,
  TEXT_GENDER = 84439,
  TEXT_HELM = 84440,
  TEXT_FACE = 84436,
  TEXT_STYLE = 84434,
  TEXT_COLOR = 84435,
  TEXT_SCALE = 84438,
  TEXT_SKIN = 84437,
  TEXT_YES = 25,
  TEXT_NO = 26,
  TEXT_OK = 23,
  CHECK_STYLES = 0x8100,
  BUTTON_STYLES = 0x20000,
  DOLL_STYLES = 0x1040,
  VIEW_STYLES = 0xA000,
  CONFIRM_STYLES = 0x254000,
  EXPLAIN_STYLES = 0x88000,
  MOUSE_DOLL = 9,
  TYPE_HEADGEAR_A = 45,
  TYPE_HEADGEAR_B = 16,
  TIMER_ANIM = 0,
  PREVIEW_VIEW = 3,
  SAMPLE_VIEW = 14,
};
// One tick's share of the fade as well as the timer's interval, so a fade from 0 to 1 takes about
// 60 ticks.
constexpr float kStep = 1.0f / 60.0f;
// The option grid: samples of 84 x 84, 4 apart.
constexpr float kSample = HAIR_SAMPLE_SIZE, kGap = 4, kCell = kSample + kGap;

// The value travels in the pointer itself, not behind it; the receiver takes it out with Word and
// must not dereference it.
void* AsData(uint32_t value) { return (void*)(uintptr_t)value; }
// Keeps the low 32 bits. A cast to int32_t gives a negative index back: -1 travels as 0xFFFFFFFF.
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }

uint32_t PlayerWord() {
  CompositeSummary summary = {};
  CompositeGetSummary(nullptr, &summary);
  return summary.appearance;
}

// Takes at most three words, as w has room for three; words not given go as 0. w lives only for
// the length of the call.
void SendWords(FrameId frame, uint32_t msg, std::initializer_list<uint32_t> words) {
  uint32_t w[3] = {0, 0, 0};
  uint32_t i = 0;
  for (uint32_t v : words)
    w[i++] = v;
  FrameSendMessage(frame, msg, w, nullptr);
}

void SendFloat(FrameId frame, uint32_t msg, float value) { FrameSendMessage(frame, msg, &value, nullptr); }

// ---------------------------------------------------------------------------
// Preview: the player wearing the equipment in the chosen look.

struct Preview {
  FrameId    frame = 0;
  uint32_t   base = 0;
  GmHairLook look = {-1, -1, -1, -1, -1};
  bool       headgear = false, sexChange = false;
  float      anim = 0, animEnd = 1.0f;
};

Preview* PreviewOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Preview*>(*hdr->param) : nullptr; }

// Shows the fade and keeps it going: a restart sets it to 0, and each timer message comes back
// here with restart false until anim reaches animEnd.
void PreviewAnimate(Preview* p, bool restart) {
  if (restart) {
    p->anim = 0;
    SendFloat(p->frame, DOLL_MSG_SET_FADE, 0);
  }
  // The timer is set anew for each tick. Killing it first gives a restart in mid-fade a full
  // interval and leaves none running once the fade is done.
  FrameKillTimer(p->frame, TIMER_ANIM);
  if (p->anim < p->animEnd)
    FrameSetTimer(p->frame, TIMER_ANIM, kStep);
}

// Sends the doll everything anew: worn items, then the headgear's removal, then the appearance
// word. Callers that change a field of p do so first and then call this.
void PreviewDress(Preview* p, bool restart) {
  const uint32_t inventory = ItemCliGetInventoryAgent();
  const uint32_t display = CharCliGetDisplayFlags();
  for (uint32_t slot = 0; slot < DOLL_SLOTS; ++slot) {
    // Slots 7 and 8 each depend on a display flag. With the flag off the slot gets no message at
    // all, not even an empty one.
    if ((slot == 7 && !(display & 0x20)) || (slot == 8 && !(display & 0x80)))
      continue;
    uint32_t visible = 0;
    // Item 0 empties the slot, which is also what each slot sent here gets when there is no
    // inventory.
    SendWords(p->frame, DOLL_MSG_SET_ITEM, {inventory ? ItemCliGetEquippedItem(inventory, slot, &visible) : 0, slot, 0});
  }
  if (!p->headgear)
    for (uint32_t type : {TYPE_HEADGEAR_A, TYPE_HEADGEAR_B}) {
      // Has to follow the loop above, which has just put the worn headgear on. The slot comes from
      // the item type; one outside the doll's slots is passed over.
      const uint32_t slot = ItemCliGetTypeEquipSlot(type);
      if (slot < DOLL_SLOTS)
        SendWords(p->frame, DOLL_MSG_SET_ITEM, {0, slot, 0});
    }
  FrameSendMessage(p->frame, DOLL_MSG_SET_APPEARANCE, AsData(GmHairBuildAppearance(p->base, p->look, p->sexChange)),
                   nullptr);
  if (restart)
    PreviewAnimate(p, true);
}

// ---------------------------------------------------------------------------
// Sample: one portrait of a picker.

struct Sample {
  FrameId  frame = 0;
  uint32_t index = 0;
  bool     selected = false;
};

Sample* SampleOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Sample*>(*hdr->param) : nullptr; }

// Draws only in the pass with layer bit 1. A selected sample's frame reaches 4 units further out
// on each side, across the gap to its neighbour: a client rectangle 84 wide gets a frame of 92.
void SampleDrawFrame(const Sample* s, const FrameBuildRecord* b) {
  if (!(b->layers & 1))
    return;
  const float grow = s->selected ? 4.0f : 0.0f;
  const MathRect r = {b->clientRect.x0 - grow, b->clientRect.y0 - grow, b->clientRect.x1 + grow,
                      b->clientRect.y1 + grow};
  wchar_t name[3];
  FileIdToName(s->selected ? HAIR_ART_SELECTED : HAIR_ART_NORMAL, name);
  FrameAddArtGrid(s->frame, r, name, FramePoint{32, 32}, 0, 0, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Picker: a scrolling grid of samples of one appearance slot.

class CHairPicker : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord*) override {
    const CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameCreate(m_frame, VIEW_STYLES, HAIR_PICKER_CHILD_ICONS, UiCtlViewProc, (uintptr_t)&page, L"Icons");
    if (FrameId list = List()) {
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_ARRANGE_FUNC, (void*)GmHairOptionsArrange, nullptr);
      FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_MEASURE_FUNC, (void*)GmHairOptionsMeasure, nullptr);
    }
    FrameApplyForm(m_frame, L"GmView-StylistOptions");
  }

  // A sample's pick arrives wrapped in the list's own notification. The picker unwraps it and
  // hands the index up without selecting anything; the selection changes when the window answers
  // with HAIR_PICKER_MSG_SELECT.
  void OnChildNotify(FrameNotifyRecord* n) override {
    if (n->childCode != HAIR_PICKER_CHILD_ICONS || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->data)
      return;
    const auto* item = static_cast<const CtlFrameListNotify*>(n->data);
    if (item->notifyId != HAIR_NOTIFY_PICK)
      return;
    // m_iconCount is the largest index and not a count, hence the <=.
    ASSERTMSG((int32_t)item->value <= m_iconCount, "index <= m_iconCount");
    FrameNotify(m_frame, HAIR_NOTIFY_PICK, item->value, nullptr);
  }

  void OnTimer(FrameTimerMsg* t) override {
    if (t->timerId != TIMER_ANIM)
      return;
    m_anim = m_anim + kStep < 1.0f ? m_anim + kStep : 1.0f;
    for (int32_t i = 0; i <= m_iconCount; ++i)
      if (FrameId s = Sample(i))
        SendFloat(s, DOLL_MSG_SET_FADE, m_anim);
    FrameKillTimer(m_frame, TIMER_ANIM);
    if (m_anim < 1.0f)
      FrameSetTimer(m_frame, TIMER_ANIM, kStep);
  }

  void OnDestroy() override { FrameKillTimer(m_frame, TIMER_ANIM); }

  // An index without a sample, such as -1, puts the old one out and lights none. It is remembered
  // all the same, and SetLargest lights it if such a sample comes to exist.
  void Select(uint32_t index) {
    // Must run while m_selected still holds the old index.
    if (FrameId old = Sample((int32_t)m_selected))
      FrameSendMessage(old, HAIR_SAMPLE_MSG_SELECT, AsData(0), nullptr);
    m_selected = index;
    if (FrameId now = Sample((int32_t)index))
      FrameSendMessage(now, HAIR_SAMPLE_MSG_SELECT, AsData(1), nullptr);
  }

  // Rebuilds the samples only when their number changes. New ones have no appearance yet, so
  // HAIR_PICKER_MSG_BASE has to follow, as it does in SetRanges.
  void SetLargest(int32_t largest) {
    if (largest == m_iconCount)
      return;
    m_iconCount = largest;
    FrameId list = List();
    if (!list)
      return;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    for (int32_t i = 0; i <= largest; ++i)
      CtlFrameListCreateItem(list, DOLL_STYLES, i, GmHairSampleProc, (uintptr_t)i);
    // New samples start unselected, so the remembered choice is lit again.
    if (FrameId now = Sample((int32_t)m_selected))
      FrameSendMessage(now, HAIR_SAMPLE_MSG_SELECT, AsData(1), nullptr);
  }

  // Gives each sample the base word with its own index in the picker's slot and starts the fade at
  // 0. Needs m_slot and m_iconCount set before.
  void Refill() {
    // Tells GmHairSampleWord to show the hair colours on the style of the looks table instead of
    // the character's.
    const bool hairColor = m_slot == HAIR_SLOT_HAIR_COLOR;
    for (int32_t i = 0; i <= m_iconCount; ++i) {
      FrameId s = Sample(i);
      if (!s)
        continue;
      FrameSendMessage(s, DOLL_MSG_SET_APPEARANCE, AsData(GmHairSampleWord(m_base, m_slot, (uint32_t)i, hairColor)),
                       nullptr);
      SendWords(s, DOLL_MSG_SET_FRAMING, {3, 1});
      SendFloat(s, DOLL_MSG_SET_FADE, 0);
    }
    m_anim = 0;
    FrameKillTimer(m_frame, TIMER_ANIM);
    FrameSetTimer(m_frame, TIMER_ANIM, kStep);
  }

  // The list gives the sample's rectangle and the view scrolls to it. Runs on
  // HAIR_PICKER_MSG_REFILL alone, so a plain selection leaves the scroll position as it is.
  void ScrollToSelection() {
    FrameId view = FrameGetChild(m_frame, HAIR_PICKER_CHILD_ICONS);
    FrameId list = List();
    MathRect r = {0, 0, 0, 0};
    if (view && list && Sample((int32_t)m_selected)) {
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM_RECT, AsData(m_selected), &r);
      FrameSendMessage(view, CTL_VIEW_MSG_ENSURE_VISIBLE, &r, nullptr);
    }
  }

  uint32_t m_selected = 0, m_base = 0, m_slot = 0;
  int32_t  m_iconCount = -1;
  float    m_anim = 0;

 private:
  FrameId List() const {
    FrameId view = FrameGetChild(m_frame, HAIR_PICKER_CHILD_ICONS), page = 0;
    if (view)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // Gives 0 for an index out of range, which lets callers pass a selection of -1 or one left from
  // a larger set.
  FrameId Sample(int32_t index) const {
    FrameId list = List(), item = 0;
    if (list && index >= 0 && index <= m_iconCount)
      FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM, AsData((uint32_t)index), &item);
    return item;
  }
};

// ---------------------------------------------------------------------------
// The window.

struct Aspect {
  // Both point into GmHairLook. largest is applied to m_ranges, so GmHairRanges has to be that
  // type or derive from it.
  int32_t GmHairLook::*index;
  int32_t GmHairLook::*largest;
  int32_t  picker;      // child code; -1 for the size (the slider)
  uint32_t previewMsg;
};
const Aspect kFace = {&GmHairLook::face, &GmHairLook::face, HAIR_CHILD_FACE_PICKER, HAIR_PREVIEW_MSG_FACE};
const Aspect kHairColor = {&GmHairLook::hairColor, &GmHairLook::hairColor, HAIR_CHILD_COLOR_PICKER,
                           HAIR_PREVIEW_MSG_HAIR_COLOR};
const Aspect kHairStyle = {&GmHairLook::hairStyle, &GmHairLook::hairStyle, HAIR_CHILD_STYLE_PICKER,
                           HAIR_PREVIEW_MSG_HAIR_STYLE};
const Aspect kSkinColor = {&GmHairLook::skinColor, &GmHairLook::skinColor, HAIR_CHILD_SKIN_PICKER,
                           HAIR_PREVIEW_MSG_SKIN_COLOR};
const Aspect kSize = {&GmHairLook::size, &GmHairLook::size, -1, HAIR_PREVIEW_MSG_SIZE};

struct PickerSlot {
  int32_t  child;
  uint32_t slot;
  const wchar_t* name;
};
const PickerSlot kPickers[] = {{HAIR_CHILD_STYLE_PICKER, HAIR_SLOT_HAIR_STYLE, L"HairStylePicker"},
                               {HAIR_CHILD_COLOR_PICKER, HAIR_SLOT_HAIR_COLOR, L"HairColorPicker"},
                               {HAIR_CHILD_FACE_PICKER, HAIR_SLOT_FACE, L"FacePicker"},
                               {HAIR_CHILD_SKIN_PICKER, HAIR_SLOT_SKIN_COLOR, L"SkinColorPicker"}};

class CHairStyle : public CUiCtlInstance {
 public:
  // First makes the children, then loads the character's look, then sets each aspect through
  // SetIndex. The order matters because ToChild passes over a child that does not exist yet.
  void OnCreate(FrameCreateRecord*) override {
    Check(HAIR_CHILD_GENDER, TEXT_GENDER, L"CheckboxGender");
    Check(HAIR_CHILD_HELM, TEXT_HELM, L"CheckboxHelm");
    FrameCreate(m_frame, BUTTON_STYLES, HAIR_CHILD_APPLY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_APPLY), L"Apply");
    FrameCreate(m_frame, BUTTON_STYLES, HAIR_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"Cancel");
    FrameCreate(m_frame, BUTTON_STYLES, HAIR_CHILD_RANDOM, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_RANDOM), L"Random");
    FrameCreate(m_frame, DOLL_STYLES, HAIR_CHILD_PREVIEW, GmHairPreviewProc, 0, L"Preview");
    FrameCreate(m_frame, 0, HAIR_CHILD_FACE_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_FACE), L"FaceLabel");
    FrameCreate(m_frame, 0, HAIR_CHILD_STYLE_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_STYLE), L"StyleLabel");
    FrameCreate(m_frame, 0, HAIR_CHILD_COLOR_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_COLOR), L"ColorLabel");
    FrameCreate(m_frame, 0, HAIR_CHILD_SCALE_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_SCALE), L"ScaleLabel");
    // The skin colour's label shares the size label's child code.
    FrameCreate(m_frame, 0, HAIR_CHILD_SCALE_LABEL, CtlTextProc, (uintptr_t)TextEncode(TEXT_SKIN), L"SkinColorLabel");
    if (FrameId info = FrameCreate(m_frame, 0, HAIR_CHILD_INFO, CtlTextMlProc, 0, L"InfoText")) {
      // Read once, so the info text keeps the counts from the time of opening, while UpdateChanged
      // and Apply ask again.
      const uint32_t look = AccountCliGetFeatureUnused(HAIR_FEATURE_LOOK);
      const uint32_t sex = AccountCliGetFeatureUnused(HAIR_FEATURE_SEX);
      CtlTextMlSetCodedText(info, TextEncodeF(GmHairInfoText(look != 0, sex != 0), TEXT_PARAM_NUM1, look,
                                              TEXT_PARAM_NUM1 + 1, sex, 0));
    }
    if (FrameId cost = FrameCreate(m_frame, FRAME_STYLE_HIDDEN, HAIR_CHILD_COST, CtlTextMlProc, 0, L"CostText"))
      CtlTextMlSetCodedText(cost, TextEncode(HAIR_TEXT_COST));
    // Each picker learns its slot before SetRanges sends the base word, as Refill builds the
    // samples for that slot.
    for (const PickerSlot& p : kPickers)
      if (FrameId picker = FrameCreate(m_frame, 0, p.child, GmHairPickerProc, 0, p.name))
        FrameSendMessage(picker, HAIR_PICKER_MSG_SLOT, AsData(p.slot), nullptr);
    if (FrameId slider = FrameCreate(m_frame, 0, HAIR_CHILD_SIZE, UiCtlSliderProc, 0, L"SizeSlider")) {
      const CtlSliderRange range = {0, (int32_t)HAIR_SIZE_LARGEST};
      FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, const_cast<CtlSliderRange*>(&range), nullptr);
    }
    FrameApplyForm(m_frame, L"GmView-Hair");
    m_word = PlayerWord();
    m_present = GmHairLookOf(m_word);
    m_sexChange = false;
    // The ranges come before the indices: SetIndex clamps against them, and a selection needs its
    // samples.
    SetRanges();
    // At -1 the present size counts as new. Started at the present look, SetIndex would leave
    // early and the slider would not get its value.
    m_look = {-1, -1, -1, -1, -1};
    for (const Aspect* a : {&kHairStyle, &kHairColor, &kFace, &kSkinColor, &kSize})
      SetIndex(*a, m_present.*(a->index));
    UpdateChanged();
    // Comes last, since scrolling to a selection needs the selection set.
    for (const PickerSlot& p : kPickers)
      ToChild(p.child, HAIR_PICKER_MSG_REFILL, 0);
  }

  // The buttons, boxes, slider and dialog are told apart by child code; what is left can be a
  // picker's pick. Each path that changes the look ends in UpdateChanged, as SetIndex does not
  // touch the cost or "Apply".
  void OnChildNotify(FrameNotifyRecord* n) override {
    const int32_t code = n->childCode;
    switch (code) {
      case HAIR_CHILD_APPLY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          Apply();
        return;
      case HAIR_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          FrameDestroy(m_frame);
        return;
      case HAIR_CHILD_RANDOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
          Random();
          UpdateChanged();
        }
        return;
      case HAIR_CHILD_GENDER:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
          Gender(n->notifyId == CTL_BTN_NOTIFY_CHECKED);
          UpdateChanged();
        }
        return;
      case HAIR_CHILD_HELM:
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
          ToChild(HAIR_CHILD_PREVIEW, HAIR_PREVIEW_MSG_HEADGEAR, n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0);
        return;
      case HAIR_CHILD_SIZE:
        if (n->notifyId == CTL_SLIDER_NOTIFY_CHANGED || n->notifyId == CTL_SLIDER_NOTIFY_RELEASED) {
          SetIndex(kSize, (int32_t)n->value);
          UpdateChanged();
        }
        return;
      case HAIR_CHILD_CONFIRM:
        if (n->notifyId == DLG_MSG_NOTIFY_YES)
          Confirmed();
        return;
      default:
        break;
    }
    if (n->notifyId != HAIR_NOTIFY_PICK)
      return;
    for (const Aspect* a : {&kHairStyle, &kHairColor, &kFace, &kSkinColor})
      if (a->picker == code) {
        // An unsigned 0xFFFFFFFF becomes -1 here, which SetIndex turns into the last index.
        SetIndex(*a, (int32_t)n->value);
        UpdateChanged();
      }
  }

 private:
  void Check(int32_t code, uint32_t text, const wchar_t* name) {
    FrameCreate(m_frame, CHECK_STYLES, code, UiCtlBtnProc, (uintptr_t)TextEncode(text), name);
  }
  void ToChild(int32_t code, uint32_t msg, uint32_t value) {
    if (FrameId child = FrameGetChild(m_frame, code))
      FrameSendMessage(child, msg, AsData(value), nullptr);
  }

  // Called on opening and whenever the sex changes, because the choices depend on it. The largest
  // index goes first, as it makes the samples that the base word then fills.
  void SetRanges() {
    m_ranges = GmHairRangesOf(m_word, m_sexChange);
    const uint32_t word = CharCliAppearancePack(HAIR_SLOT_SEX, GmHairSex(m_word, m_sexChange), m_word);
    for (const Aspect* a : {&kHairStyle, &kHairColor, &kFace, &kSkinColor}) {
      ToChild(a->picker, HAIR_PICKER_MSG_LARGEST, (uint32_t)(m_ranges.*(a->largest)));
      ToChild(a->picker, HAIR_PICKER_MSG_BASE, word);
    }
  }

  // The one way an index changes: clamp, store, then tell the preview and the picker or slider.
  void SetIndex(const Aspect& a, int32_t value) {
    const int32_t current = m_look.*(a.index);
    // With five faces the largest is 4: -1 gives 4 and 5 gives 0. Without choices the largest is
    // -1 and the current index stays.
    const int32_t index = GmHairClamp(value, m_ranges.*(a.largest), current);
    // Both slider notifications end here, so the release after a drag would otherwise dress the
    // preview again for the same size.
    if (a.picker < 0 && index == current)
      return;  // the size as it is
    m_look.*(a.index) = index;
    ToChild(HAIR_CHILD_PREVIEW, a.previewMsg, (uint32_t)index);
    if (a.picker >= 0)
      ToChild(a.picker, HAIR_PICKER_MSG_SELECT, (uint32_t)index);
    else
      ToChild(HAIR_CHILD_SIZE, CTL_SLIDER_MSG_SET_VALUE, (uint32_t)index);
  }

  // The cost is shown and "Apply" enabled only while the choices differ from m_present or the sex
  // is to change. The text is set even while hidden, as it depends on the sex box and the features
  // left.
  void UpdateChanged() {
    const bool changed = GmHairChanged(m_look, m_present, m_sexChange);
    const bool lookLeft = AccountCliGetFeatureUnused(HAIR_FEATURE_LOOK) != 0;
    const bool sexLeft = AccountCliGetFeatureUnused(HAIR_FEATURE_SEX) != 0;
    if (FrameId cost = FrameGetChild(m_frame, HAIR_CHILD_COST)) {
      CtlTextMlSetCodedText(cost, TextEncode(GmHairCostText(m_sexChange, lookLeft, sexLeft)));
      FrameShow(cost, changed);
    }
    if (FrameId apply = FrameGetChild(m_frame, HAIR_CHILD_APPLY))
      FrameEnable(apply, changed);
  }

  // Draws each aspect from the choices of the sex being shown; the size is left alone.
  // UpdateChanged is left to the caller.
  void Random() {
    const uint32_t sex = GmHairSex(m_word, m_sexChange);
    const uint32_t profession = CharCliAppearanceUnpack(HAIR_SLOT_PROFESSION, m_word);
    struct Draw {
      const Aspect* aspect;
      uint32_t      slot;
    };
    for (const Draw& d : {Draw{&kFace, HAIR_SLOT_FACE}, Draw{&kHairColor, HAIR_SLOT_HAIR_COLOR},
                          Draw{&kHairStyle, HAIR_SLOT_HAIR_STYLE}, Draw{&kSkinColor, HAIR_SLOT_SKIN_COLOR}}) {
      // Two face rows of 3 and 2 add up to 5, so the draw gives 0 to 4.
      const uint32_t sum = GmHairChoiceSum(d.slot, profession, sex);
      const int32_t  current = m_look.*(d.aspect->index);
      // No choices: the aspect stays as it is.
      if (sum)
        SetIndex(*d.aspect, GmHairRandomIndex(sum, RandGet(), current));
    }
  }

  void Gender(bool checked) {
    // Set first, since SetRanges and the word built below read it.
    m_sexChange = checked;
    ToChild(HAIR_CHILD_PREVIEW, HAIR_PREVIEW_MSG_SEX_CHANGE, checked ? 1 : 0);
    SetRanges();
    // The other sex may have fewer choices, so each index is clamped again: face 2 of five becomes
    // 0 where there are two.
    for (const Aspect* a : {&kHairStyle, &kHairColor, &kFace, &kSkinColor, &kSize})
      SetIndex(*a, m_look.*(a->index));
    uint32_t word = CharCliAppearancePack(HAIR_SLOT_SEX, GmHairSex(m_word, m_sexChange), m_word);
    // A size is stored less 8, so 0 here shows the samples at size 8, whatever size the character
    // has. These words replace the ones SetRanges sent.
    word = CharCliAppearancePack(HAIR_SLOT_SIZE, 0, word);
    for (const PickerSlot& p : kPickers)
      ToChild(p.child, HAIR_PICKER_MSG_BASE, word);
  }

  void Apply() {
    const bool     lookLeft = AccountCliGetFeatureUnused(HAIR_FEATURE_LOOK) != 0;
    // A sex change is paid with the sex feature; a change of look with the look feature, or with
    // the sex feature when none of those is left.
    const uint32_t feature = GmHairFeature(m_sexChange, lookLeft);
    // A dialog still open from an earlier press goes, so there is one at a time and its text fits
    // the present choice.
    if (FrameId old = FrameGetChild(m_frame, HAIR_CHILD_CONFIRM))
      FrameDestroy(old);
    // Decided before the dialog is made, because its buttons come from its create styles.
    const bool confirm = MissionCliIsGameMaster() || AccountCliGetFeatureUnused(feature) != 0;
    FrameId dlg = FrameCreate(m_frame, confirm ? CONFIRM_STYLES : EXPLAIN_STYLES, HAIR_CHILD_CONFIRM, UiCtlMsgDlgProc,
                              0, nullptr);
    if (!dlg)
      return;
    FrameSubclass(dlg, UiCtlDlgProc, 0);
    if (confirm) {
      const uint32_t text = feature == HAIR_FEATURE_LOOK ? HAIR_TEXT_CONFIRM_LOOK : HAIR_TEXT_CONFIRM_SEX;
      FrameSendMessage(dlg, DLG_MSG_MSG_SET_TEXT, const_cast<wchar_t*>(TextEncode(text)), nullptr);
      FrameSendMessage(dlg, DLG_MSG_MSG_SET_YES_TEXT, const_cast<wchar_t*>(TextEncode(TEXT_YES)), nullptr);
      FrameSendMessage(dlg, DLG_MSG_MSG_SET_NO_TEXT, const_cast<wchar_t*>(TextEncode(TEXT_NO)), nullptr);
    } else {
      // Without features or rights "Apply" only explains.
      FrameSendMessage(dlg, DLG_MSG_MSG_SET_TEXT, const_cast<wchar_t*>(TextEncode(HAIR_TEXT_NO_FEATURE)), nullptr);
      FrameSendMessage(dlg, DLG_MSG_MSG_SET_OK_TEXT, const_cast<wchar_t*>(TextEncode(TEXT_OK)), nullptr);
    }
  }

  // Builds the word from the choices as they stand when Yes comes, not as they stood when "Apply"
  // was pressed.
  void Confirmed() {
    CharCliHairstyleRequest(GmHairBuildAppearance(m_word, m_look, m_sexChange));
    wchar_t name[3];
    FileIdToName(HAIR_SOUND_CHANGE, name);
    UiPlaySound(name, false);
    FrameDestroy(m_frame);
  }

  uint32_t     m_word = 0;
  GmHairLook   m_look = {-1, -1, -1, -1, -1}, m_present = {-1, -1, -1, -1, -1};
  GmHairRanges m_ranges = {-1, -1, -1, -1, (int32_t)HAIR_SIZE_LARGEST};
  bool         m_sexChange = false;
};

CHairPicker* PickerOf(const FrameMsgHdr* hdr) { return static_cast<CHairPicker*>(UiCtlInstanceGet(hdr)); }

}  // namespace

// A row of n samples is n * 88 - 4 wide, as the last has no gap after it. At width 200, (200 + 4)
// / 88 gives two to a row, so five samples need 172 by 260.
void GmHairOptionsMeasure(const FrameId*, uint32_t count, FrameMeasureRecord* m) {
  // Without a width to fit into, the samples go in one row.
  uint32_t perRow = m->availWidth > 0 ? (uint32_t)((m->availWidth + kGap) / kCell) : count;
  // A width below 84 still gets one sample to a row. This also keeps the division below from a
  // divisor of 0 when count is 0.
  perRow = perRow ? perRow : 1;
  const uint32_t rows = (count + perRow - 1) / perRow;
  const uint32_t across = count < perRow ? count : perRow;
  m->size[0] = across ? (float)across * kCell - kGap : 0;
  m->size[1] = rows ? (float)rows * kCell - kGap : 0;
}

// Must reckon the samples per row as GmHairOptionsMeasure does, or the rows will not fit the
// measured height.
void GmHairOptionsArrange(const FrameId* items, uint32_t count, FrameArrangeRecord* a) {
  uint32_t perRow = (uint32_t)((a->clientWidth + kGap) / kCell);
  perRow = perRow ? perRow : 1;
  for (uint32_t i = 0; i < count; ++i) {
    const float x = (float)(i % perRow) * kCell;
    // y grows upwards, so rows are counted down from the client height. At 200 by 260, item 3 goes
    // to x 88 with its top at 172, which puts its origin at y 88.
    const float top = a->clientHeight - (float)(i / perRow) * kCell;
    FrameSetRectOrigin(items[i], FramePoint{x, top - kSample}, FramePoint{kSample, kSample});
  }
}

int GmHairStyleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CHairStyle>);
}

int GmHairPickerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->param && *hdr->param) {
    CHairPicker* p = PickerOf(hdr);
    switch (hdr->msgId) {
      case HAIR_PICKER_MSG_BASE:
        p->m_base = Word(data);
        p->Refill();
        return 1;
      case HAIR_PICKER_MSG_SELECT:
        p->Select(Word(data));
        return 1;
      case HAIR_PICKER_MSG_LARGEST:
        p->SetLargest((int32_t)Word(data));
        return 1;
      case HAIR_PICKER_MSG_SLOT:
        // Does not refill, so it has to come before the base word.
        p->m_slot = Word(data);
        return 1;
      case HAIR_PICKER_MSG_REFILL:
        p->Refill();
        p->ScrollToSelection();
        return 1;
      default:
        break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CHairPicker>);
}

// A doll with a frame drawn round it: messages not dealt with here go on to GmDollProc, named in
// answer to FRAME_MSG_QUERY_BASE.
int GmHairSampleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Sample* s = SampleOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      auto* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = GmDollProc;
      *query->baseParam = 0;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      s = new Sample;
      s->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      const auto* create = static_cast<const FrameCreateRecord*>(data);
      s->index = create ? (uint32_t)create->createParam : 0;
      return 0;
    }
    case FRAME_MSG_CREATED:
      if (s) {
        // The doll's own creation goes first, so the messages below reach a finished doll.
        const int rc = FrameCallNextProc(hdr, data, result);
        SendWords(s->frame, DOLL_MSG_SET_BACKGROUND_COLOR, {HAIR_SAMPLE_BACKGROUND, 1});
        SendWords(s->frame, DOLL_MSG_SET_CONTROLS, {0, 0, SAMPLE_VIEW});
        FrameSetMouseFlags(s->frame, FRAME_MOUSE_LEFT, 0);
        return rc;
      }
      break;
    case FRAME_MSG_DESTROY:
      if (s) {
        delete s;
        *hdr->param = 0;
      }
      break;
    default:
      if (!s)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_MOUSE_DOWN:
          // Reports the press and changes nothing here; the selection comes back from the window
          // through the picker. Returning 1 keeps presses of any button from the doll.
          if (data && static_cast<const FrameMouseMsg*>(data)->button == 0)
            FrameNotify(s->frame, HAIR_NOTIFY_PICK, s->index, nullptr);
          return 1;
        case HAIR_SAMPLE_MSG_SELECT:
          s->selected = Word(data) != 0;
          SendWords(s->frame, DOLL_MSG_SET_BACKGROUND_COLOR,
                    {s->selected ? HAIR_SAMPLE_SELECTED : HAIR_SAMPLE_BACKGROUND, 0});
          // This procedure has no case for 87, so the message goes on to the doll.
          FrameSendMessage(s->frame, 87, AsData(s->selected ? 1 : 0), nullptr);
          FrameInvalidate(s->frame);
          return 1;
        case FRAME_MSG_BUILD_CONTENT:
          // The frame art is added and the message still goes on to the doll for the portrait.
          if (data)
            SampleDrawFrame(s, static_cast<const FrameBuildRecord*>(data));
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

// The window's messages each store one value and dress the doll again. They return 1 and so do not
// reach GmDollProc, where a sample's 87 has its own use.
int GmHairPreviewProc(const FrameMsgHdr* hdr, void* data, void* result) {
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
        p->base = PlayerWord();
        p->look = GmHairLookOf(p->base);
        FrameSendMessage(p->frame, DOLL_MSG_SET_APPEARANCE, AsData(p->base), nullptr);
        SendWords(p->frame, DOLL_MSG_SET_BACKGROUND_COLOR, {0xFF808080, 0});
        SendWords(p->frame, DOLL_MSG_SET_CONTROLS, {1, 1, PREVIEW_VIEW});
        SendWords(p->frame, DOLL_MSG_SET_FRAMING, {PREVIEW_VIEW, 1});
        FrameSetMouseFlags(p->frame, MOUSE_DOLL, 0);
        // Lets the preview follow equipment put on or taken off while the window is open.
        FrameRegisterMessage(p->frame, UI_MSG_ITEM_EQUIPPED);
        FrameRegisterMessage(p->frame, UI_MSG_ITEM_UNEQUIPPED);
        PreviewDress(p, true);
        return rc;
      }
      break;
    case FRAME_MSG_DESTROY:
      if (p) {
        // Killed before the delete, as the timer handler works on p.
        FrameKillTimer(p->frame, TIMER_ANIM);
        delete p;
        *hdr->param = 0;
      }
      break;
    default:
      if (!p)
        break;
      switch (hdr->msgId) {
        case HAIR_PREVIEW_MSG_FACE: p->look.face = (int32_t)Word(data); PreviewDress(p, true); return 1;
        case HAIR_PREVIEW_MSG_SEX_CHANGE: p->sexChange = Word(data) != 0; PreviewDress(p, true); return 1;
        case HAIR_PREVIEW_MSG_HAIR_COLOR: p->look.hairColor = (int32_t)Word(data); PreviewDress(p, true); return 1;
        case HAIR_PREVIEW_MSG_HAIR_STYLE: p->look.hairStyle = (int32_t)Word(data); PreviewDress(p, true); return 1;
        // No restart: a slider drag sends many sizes, and each would set the fade back to 0.
        case HAIR_PREVIEW_MSG_SIZE: p->look.size = (int32_t)Word(data); PreviewDress(p, false); return 1;
        case HAIR_PREVIEW_MSG_SKIN_COLOR: p->look.skinColor = (int32_t)Word(data); PreviewDress(p, true); return 1;
        case HAIR_PREVIEW_MSG_HEADGEAR: p->headgear = Word(data) != 0; PreviewDress(p, true); return 1;
        case FRAME_MSG_TIMER:
          if (data && static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_ANIM) {
            p->anim = p->anim + kStep < p->animEnd ? p->anim + kStep : p->animEnd;
            SendFloat(p->frame, DOLL_MSG_SET_FADE, p->anim);
            PreviewAnimate(p, false);
            return 1;
          }
          break;
        case UI_MSG_ITEM_EQUIPPED:
        case UI_MSG_ITEM_UNEQUIPPED:
          // Breaks instead of returning, so the doll gets the message as well.
          PreviewDress(p, true);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
