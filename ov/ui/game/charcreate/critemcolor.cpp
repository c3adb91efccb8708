// The equipment colour page: for the head, torso, legs, hands and feet of
// the starting equipment, the item's icon, its label and a row of dye
// swatches; the head slot's check box decides whether the character wears
// its headgear. The slot under the mouse is highlighted, the others dimmed.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlpanel.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/game/charcreate/crpages.h"
#include "ov/ui/game/game.h"
#include "ov/ui/uigame.h"


namespace {

using UiCtlLooks::ClassMessage;

// Runs two nested kinds of frame, the page and its five slot rows with child codes 0 to 4, each
// with a state block that CrStateProc allocates and frees. Data goes down as messages: the page
// reads the equipped item and the context's colour and sends both to a slot. Choices come up as
// notifications: a slot turns those of its own controls into slot notifications, and the page
// writes them into the creation context. Slots have to exist before the page sends them anything,
// because SlotFrame asserts on a missing child.
constexpr uint32_t TEXT_SHOW_HEAD = 409, TEXT_FIRST_LABEL = 385;
constexpr float    FADE_SECONDS = 0.25f, DIMMED = 0.1f;
constexpr uint32_t SWATCHES_MAX = 8;  // the table's length

struct SlotRow {
  const wchar_t* name;
  const wchar_t* label;
};
// Indexed by slot number, so the order must stay that of the child codes and of the label texts.
constexpr SlotRow kSlots[CR_COLOR_SLOTS] = {
    {L"Head", L"HeadLabel"}, {L"Torso", L"TorsoLabel"}, {L"Legs", L"LegsLabel"},
    {L"Hands", L"HandsLabel"}, {L"Feet", L"FeetLabel"},
};

// Slot messages carry the number in the pointer itself, so it must not be dereferenced.
uint32_t Word(const void* data) { return (uint32_t)reinterpret_cast<uintptr_t>(data); }
// The wizard's broadcasts carry a pointer to their value.
uint32_t WizardValue(const void* data) { return data ? *static_cast<const uint32_t*>(data) : 0; }

// Only slot 0 has a second form; for the other slots noHelmColor has no effect.
const wchar_t* SlotForm(uint32_t slot, bool noHelmColor) {
  if (slot == 0)
    return noHelmColor ? L"CharCreate-ItemColorNoHelmColor" : L"CharCreate-ItemColorPickHead";
  return L"CharCreate-ItemColorPick";
}

// ---------------------------------------------------------------------------
// Page

struct Page {
  FrameId    frame = 0;
  CrContext* ctx   = nullptr;
};

FrameId SlotFrame(const Page* p, uint32_t slot) {
  FrameId frame = FrameGetChild(p->frame, (int32_t)slot);
  ASSERTMSG(frame, "slotFrame");
  return frame;
}

// Start and end opacity are equal, so the slot goes to its resting value without a visible
// transition. For profession 6 that is 1 for slot 1 and 0.1 for the other four.
void SetOpacityByRule(const Page* p, uint32_t slot) {
  float v = slot == CrItemColorActiveSlot(CrContextGetProfession(p->ctx)) ? 1 : DIMMED;
  FrameFadeOpacity(SlotFrame(p, slot), v, v, FADE_SECONDS, 0);
}

void SendItemAndColor(const Page* p, uint32_t slot) {
  FrameId frame = SlotFrame(p, slot);
  FrameSendMessage(frame, CR_SLOT_MSG_ITEM, (void*)(uintptr_t)CrSlotGetEquippedItem(slot), nullptr);
  FrameSendMessage(frame, CR_SLOT_MSG_COLOR, (void*)(uintptr_t)CrContextGetSlotColor(p->ctx, slot), nullptr);
}

void PageCreate(Page* p) {
  for (uint32_t s = 0; s < CR_COLOR_SLOTS; ++s) {
    FrameId slot = FrameCreate(p->frame, 0, (int32_t)s, CrItemColorSlotProc, s, kSlots[s].name);
    FrameSubclass(slot, UiCtlTipProc, 0);
    // Labels take the child codes after the slots: legs, slot 2, gets label code 7 and text 387.
    CrCreateLabel(p->frame, 0, (int32_t)(s + CR_COLOR_SLOTS), TEXT_FIRST_LABEL + s, kSlots[s].label, true);
    SendItemAndColor(p, s);
    SetOpacityByRule(p, s);
  }
  for (uint32_t msg : std::initializer_list<uint32_t>{CR_MSG_SEX_CHANGED, CR_MSG_SLOT_ITEM_CHANGED,
                                                      CR_MSG_PROFESSION_CHANGED, FRAME_MSG_HOVER_CHANGED})
    FrameRegisterMessage(p->frame, msg);
  FrameApplyForm(p->frame, CrItemColorGroupForm(CrContextGetProfession(p->ctx)));
}

// The hovered frame is usually a control inside a slot, so a slot also matches when it is an
// ancestor of that frame. With no hovered frame, or one outside the slots, hit stays -1 and the
// last highlight remains.
void Hover(const Page* p, FrameId over) {
  int32_t hit = -1;
  for (uint32_t s = 0; s < CR_COLOR_SLOTS && over; ++s) {
    FrameId slot = FrameGetChild(p->frame, (int32_t)s);
    if (slot && (slot == over || FrameIsAncestorOf(slot, over)))
      hit = (int32_t)s;
  }
  if (hit < 0)
    return;
  for (uint32_t s = 0; s < CR_COLOR_SLOTS; ++s)
    if (FrameId slot = FrameGetChild(p->frame, (int32_t)s)) {
      if ((int32_t)s == hit)
        FrameFadeOpacity(slot, DIMMED, 1, FADE_SECONDS, 0);
      else
        FrameFadeOpacity(slot, 1, DIMMED, FADE_SECONDS, 0);
    }
}

void ChildNotify(const Page* p, const FrameNotifyRecord* note) {
  // Labels are children too, with codes 5 to 9; this keeps them out of the slot handling.
  if (note->childCode < 0 || note->childCode >= (int32_t)CR_COLOR_SLOTS)
    return;
  if (note->notifyId != CR_SLOT_NOTIFY_HEADGEAR && note->notifyId != CR_SLOT_NOTIFY_COLOR)
    return;
  if (CrContextGetState(p->ctx) == CREATE_STATE_BODY)
    CrPlaySound(CR_SOUND_ITEM_COLOR);
  if (note->notifyId == CR_SLOT_NOTIFY_HEADGEAR) {
    if (note->value)
      CrContextSetDisplayFlags(p->ctx, CR_DISPLAY_HEADGEAR);
    else
      CrContextClearDisplayFlags(p->ctx, CR_DISPLAY_HEADGEAR);
    return;
  }
  // The pair sits on the sending slot's stack, so it has to be read during this call and not kept.
  const uint32_t* pick = static_cast<const uint32_t*>(note->data);
  if (!pick || pick[0] >= EQUIPMENT_SLOTS)
    return;
  // pick[1] is a swatch index, not a colour id. SlotCreate filled the swatches from the same table
  // in the same order, so the index finds the colour that was clicked; 0 means no such entry and
  // leaves the context unchanged.
  uint32_t color = ConstItemColorGetStarter(pick[1]);
  if (color)
    CrContextSetSlotColor(p->ctx, pick[0], color);
}

// The item message comes before the form because SlotItem applies a form of its own, chosen by the
// item's profession. Applying the form of the character's profession afterwards makes that one
// final.
void ProfessionChanged(const Page* p) {
  uint32_t profession = CrContextGetProfession(p->ctx);
  for (uint32_t s = 0; s < CR_COLOR_SLOTS; ++s) {
    FrameId frame = SlotFrame(p, s);
    if (CrSlotGetEquippedItem(s))
      SendItemAndColor(p, s);
    SetOpacityByRule(p, s);
    FrameApplyForm(frame, SlotForm(s, CrNoHelmColor(profession)));
    FrameSendMessage(frame, CR_SLOT_MSG_REFRESH_ICON, nullptr, nullptr);
  }
  FrameApplyForm(p->frame, CrItemColorGroupForm(profession));
}

// ---------------------------------------------------------------------------
// Slot frame

struct Slot {
  FrameId  frame = 0;
  uint32_t slot  = 0;
  // Maps swatch index to colour id; only the first count entries are filled, and none of those is
  // 0.
  uint32_t colors[SWATCHES_MAX] = {};
  uint32_t count = 0;
};

void SlotCreate(Slot* s) {
  const GmItemImageParam image = {{2, 0, 0, 0}};
  FrameId icon = FrameCreate(s->frame, 0, CR_SLOT_CHILD_ICON, GmCtlItemImageProc, (uintptr_t)&image, L"ItemIcon");
  FrameSetMouseFlags(icon, 0, 0xFFFFFFFF);
  // Stops at the first 0 in the starter table or at eight entries. The colour is stored before
  // count grows, so count always equals the number of filled entries.
  while (s->count < SWATCHES_MAX && ConstItemColorGetStarter(s->count))
    s->colors[s->count] = ConstItemColorGetStarter(s->count), ++s->count;
  const GmColorPickParam pick = {s->colors, {0, 0}, s->count, 2, -1};
  FrameCreate(s->frame, FRAME_STYLE_REMEASURE_PARENT, CR_SLOT_CHILD_COLORS, GmCtlColorPickProc, (uintptr_t)&pick,
              L"Colors");
  if (s->slot == 0)
    FrameCreate(s->frame, CTL_BTN_STYLE_CHECK, CR_SLOT_CHILD_SHOW_HEAD, CrShowHeadProc,
                (uintptr_t)TextEncode(TEXT_SHOW_HEAD), L"ShowHead");
  FrameApplyForm(s->frame, SlotForm(s->slot, false));
  FrameRegisterMessage(s->frame, UI_MSG_MISSION_ENDED);
}

// An item of 0 empties the icon. It also skips the profession lookup, so the head slot then gets
// its swatches and its normal form back.
void SlotItem(Slot* s, uint32_t item) {
  const uint32_t show[3] = {0, item, 0};
  FrameSendMessage(FrameGetChild(s->frame, CR_SLOT_CHILD_ICON), GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
  bool noHelmColor = s->slot == 0 && item && CrNoHelmColor(ItemCliGetProfession(item));
  FrameShow(FrameGetChild(s->frame, CR_SLOT_CHILD_COLORS), !noHelmColor);
  FrameApplyForm(s->frame, SlotForm(s->slot, noHelmColor));
  // Hiding the swatches and changing the form alter what the row needs, so its layout is worked
  // out again.
  FrameInvalidateLayout(s->frame);
}

// Turns a colour id back into its swatch index: if colors[3] holds the id, the picker is told to
// select 3. An id that is not among the swatches leaves the selection as it was.
void SlotColor(Slot* s, uint32_t color) {
  for (uint32_t i = 0; i < s->count; ++i)
    if (s->colors[i] == color) {
      FrameSendMessage(FrameGetChild(s->frame, CR_SLOT_CHILD_COLORS), GM_COLOR_PICK_MSG_SELECT, (void*)(uintptr_t)i,
                       nullptr);
      return;
    }
}

void SlotChildNotify(Slot* s, const FrameNotifyRecord* note) {
  if (note->childCode == CR_SLOT_CHILD_SHOW_HEAD &&
      (note->notifyId == CTL_BTN_NOTIFY_CHECKED || note->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
    CrPlaySound(CR_SOUND_ITEM_COLOR);
    FrameNotify(s->frame, CR_SLOT_NOTIFY_HEADGEAR, note->notifyId == CTL_BTN_NOTIFY_CHECKED, nullptr);
    return;
  }
  if (note->childCode == CR_SLOT_CHILD_COLORS && note->notifyId == GM_COLOR_PICK_NOTIFY_PICK) {
    // The handle is copied because the notification may destroy this frame and free the state with
    // it; after FrameNotify, s must not be touched until the frame is known to be valid.
    FrameId  frame   = s->frame;
    uint32_t pick[2] = {s->slot, note->value};
    FrameNotify(frame, CR_SLOT_NOTIFY_COLOR, 0, pick);
    if (!FrameIsValid(frame))
      return;
    // Picking a head colour also ticks the headgear box, so that the coloured piece is shown. In
    // the other slots this child does not exist and nothing is sent.
    if (FrameId showHead = FrameGetChild(frame, CR_SLOT_CHILD_SHOW_HEAD))
      FrameSendMessage(showHead, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)1, nullptr);
  }
}

}  // namespace

bool CrNoHelmColor(uint32_t profession) { return profession == 6 || profession == 9; }

uint32_t CrItemColorActiveSlot(uint32_t profession) { return profession == 6 ? 1 : 0; }

const wchar_t* CrItemColorGroupForm(uint32_t profession) {
  return CrNoHelmColor(profession) ? L"CharCreate-ItemColorGroupNoHelmColor" : L"CharCreate-ItemColorGroup";
}

namespace {

void PageCreated(Page* p, uintptr_t param) {
  p->ctx = reinterpret_cast<CrContext*>(param);
  ASSERTMSG(p->ctx, "m_context");
  PageCreate(p);
}

// Returns false for every message, so the rest of the procedure chain sees even those handled
// here.
bool PageMessage(Page* p, const FrameMsgHdr* hdr, void* data, void*, int*) {
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: ChildNotify(p, static_cast<const FrameNotifyRecord*>(data)); break;
    case FRAME_MSG_HOVER_CHANGED: Hover(p, static_cast<const FrameHoverChangedMsg*>(data)->newHover); break;
    case CR_MSG_SEX_CHANGED:
      for (uint32_t s = 0; s < CR_COLOR_SLOTS; ++s)
        FrameSendMessage(SlotFrame(p, s), CR_SLOT_MSG_REFRESH_ICON, nullptr, nullptr);
      break;
    case CR_MSG_SLOT_ITEM_CHANGED: {
      // A broadcast without data reads as 0, which is the head slot. The value may also name
      // equipment that has no row on this page, hence the range check.
      uint32_t s = WizardValue(data);
      if (s < CR_COLOR_SLOTS && FrameGetChild(p->frame, (int32_t)s)) {
        SendItemAndColor(p, s);
        FrameSendMessage(SlotFrame(p, s), CR_SLOT_MSG_REFRESH_ICON, nullptr, nullptr);
      }
      break;
    }
    case CR_MSG_PROFESSION_CHANGED: ProfessionChanged(p); break;
    default: break;
  }
  return false;
}

void SlotCreated(Slot* s, uintptr_t param) {
  s->slot = (uint32_t)param;
  ASSERTMSG(s->slot < EQUIPMENT_SLOTS, "m_slot < EQUIPMENT_SLOTS");
  SlotCreate(s);
}

// The result of 1 counts only where true is returned, which ends the message here. Child
// notifications and the mission end return false and travel on down the chain.
bool SlotMessage(Slot* s, const FrameMsgHdr* hdr, void* data, void*, int* rc) {
  *rc = 1;
  switch (hdr->msgId) {
    case FRAME_MSG_CHILD_NOTIFY: SlotChildNotify(s, static_cast<const FrameNotifyRecord*>(data)); return false;
    case CR_SLOT_MSG_COLOR: SlotColor(s, Word(data)); return true;
    case CR_SLOT_MSG_ITEM: SlotItem(s, Word(data)); return true;
    case UI_MSG_MISSION_ENDED: SlotItem(s, 0); return false;
    case CR_SLOT_MSG_REFRESH_ICON: {
      FrameId icon = FrameGetChild(s->frame, CR_SLOT_CHILD_ICON);
      ASSERTMSG(icon, "itemIcon");
      FrameInvalidate(icon);
      return true;
    }
    default: return false;
  }
}

}  // namespace

int CrItemColorProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return CrStateProc<Page>(hdr, data, result, nullptr, PageCreated, PageMessage);
}

int CrItemColorSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return CrStateProc<Slot>(hdr, data, result, nullptr, SlotCreated, SlotMessage);
}

// Sits on top of the standard button: UiCtlBtnProc is named as the base class, and only the check
// box size is answered here. Other messages, and a size query without a result buffer, go to the
// next procedure.
int CrShowHeadProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (ClassMessage(hdr, data, UiCtlBtnProc))
    return hdr->msgId == FRAME_MSG_QUERY_BASE;
  if (hdr->msgId == CTL_BTN_MSG_CHECK_BOX_SIZE && result) {
    float* box = static_cast<float*>(result);
    box[0] = 16;
    box[1] = 16;
    box[2] = 2;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
