// The dye window: four dye slots, the preview of the player wearing the item
// in the mixed colour, the warning that explains why a mix cannot be
// applied, "Apply" (the item client's dye request) and "Cancel".
#include "ov/ui/game/looks/gmdye.h"

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/looks/looks.h"
#include "ov/ui/ui.h"
#include "ov/ui/uitip.h"

namespace {

enum : uint32_t {
  TEXT_APPLY = 56283,
  TEXT_CANCEL = 24,
  TEXT_TIP_START = 1,
  TEXT_TIP_BETWEEN = 9,
  WARNING_COLOR = 0xFFFC423B,
  PREVIEW_STYLES = 0x1040,
  BUTTON_STYLES = 0x20000,
  MOUSE_SLOT = 25,
  MOUSE_PREVIEW = 9,
  MAX_WIDTH = 400,
  MAX_HEIGHT = 600,
};

// Some messages carry a 32-bit value in the data pointer itself, such as the mix or a style word.
// Their receivers must not dereference it.
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }
void*    AsData(uint32_t value) { return (void*)(uintptr_t)value; }

// The first word of a drag's data: the dragged item.
uint32_t DraggedItem(const FrameDragMsg* d) { return d && d->data ? *static_cast<const uint32_t*>(d->data) : 0; }

// The dye colours of an item; 0 for an item that is gone or has none.
uint32_t DyeColors(uint32_t item) {
  // An item id can outlast its item, so it is validated before each read of the item client.
  if (!item || !ItemCliValidate(item))
    return 0;
  uint32_t colors = 0;
  ItemCliGetDyeColor(item, &colors);
  return colors;
}

bool IsDye(uint32_t item) {
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  return data && data->type == DYE_ITEM_TYPE_DYE;
}

void Play(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  UiPlaySound(name, false);
}

// ---------------------------------------------------------------------------
// Dye slot: an item image holding one dye.

struct Slot {
  // Each slot frame owns one Slot, made in FRAME_MSG_CREATE, kept in the frame's parameter and
  // deleted in FRAME_MSG_DESTROY.
  FrameId  frame = 0;
  // The whole style word as it was last sent, so that SlotSetHover can tell whether anything
  // changes.
  uint32_t flags = DYE_IMAGE_FLAGS;
  // The item id of the dye, not its colours; 0 for an empty slot.
  uint32_t dye = 0;
};

Slot* SlotOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Slot*>(*hdr->param) : nullptr; }

// The tip is one coded string: an opening text, then the colour names with a separator between
// them. A dye of 0x21 names colour 1 first, then colour 2.
void SlotSetTip(const Slot* s) {
  if (!s->dye) {
    FrameClearTip(s->frame);
    return;
  }
  CArray<wchar_t> coded;
  TextAppendTo(&coded, TEXT_TIP_START);
  uint32_t digits[5];
  const uint32_t n = GmDyeColorDigits(DyeColors(s->dye), digits);
  for (uint32_t i = 0; i < n; ++i) {
    if (i)
      TextAppendTo(&coded, TEXT_TIP_BETWEEN);
    TextAppendTo(&coded, ConstItemGetColorName(digits[i]));
  }
  // The size is passed in bytes, hence the factor on the coded length.
  FrameSetTip(s->frame, 0, UiTipTextProc, coded.Ptr(), (uint32_t)(TextCodedLength(coded.Ptr()) * sizeof(wchar_t)));
  FrameSetTipParams(s->frame, 12, 3, FramePoint{-20, -20});
}

void SlotShowFlags(const Slot* s) { FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_SET_STYLE, AsData(s->flags), nullptr); }

// Image, style and tip are sent together so that they stay in step with the dye. A dye of 0 shows
// an empty slot and removes the tip.
void SlotShow(const Slot* s) {
  const uint32_t show[3] = {0, s->dye, 0};
  FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
  SlotShowFlags(s);
  SlotSetTip(s);
}

// Changes to the dye after creation come through here. The slot shows its new state first and then
// notifies the window, which stores the dye and builds the mix again; setting s->dye alone would
// leave the window with the old mix.
void SlotSet(Slot* s, uint32_t dye) {
  s->dye = dye;
  SlotShow(s);
  FrameNotify(s->frame, DYE_NOTIFY_SLOT, dye, nullptr);
}

// Nothing is sent while the state stays the same, so repeated DRAG_OVER messages do not resend the
// style.
void SlotSetHover(Slot* s, bool on) {
  const uint32_t flags = on ? s->flags | DYE_IMAGE_HOVER : s->flags & ~DYE_IMAGE_HOVER;
  if (flags == s->flags)
    return;
  s->flags = flags;
  SlotShowFlags(s);
}

// Used for both the hover and the drop, so the item is checked again at the moment it is dropped.
// A dye without colours is refused because it would add nothing to the mix.
bool SlotAccepts(const FrameDragMsg* d) {
  const uint32_t kind = (uint32_t)d->userValue;
  if (kind != DYE_SLOT_DRAG_KIND && kind != DYE_ITEM_DRAG_KIND)
    return false;
  const uint32_t item = DraggedItem(d);
  return IsDye(item) && DyeColors(item) != 0;
}

void SlotStartDrag(Slot* s) {
  // The dye is copied first because SlotSet below clears the slot's own field while this value is
  // still needed for the image and the drag data.
  const uint32_t dye = s->dye;
  const GmItemImageParam image = {{0, 0, dye, 0}};
  FrameDragCreate(0, GmCtlItemImageProc, (uintptr_t)&image, FramePoint{26, 32}, FramePoint{52, 64});
  FrameDragBegin(s->frame, 0, 0, DYE_SLOT_DRAG_KIND, &dye, sizeof dye);
  // The slot is emptied as soon as the drag starts. Nothing puts the dye back when the drag ends,
  // so dropping it anywhere that does not take it removes it from the mix.
  SlotSet(s, 0);
}

// ---------------------------------------------------------------------------
// Preview: the player as the 3-D doll, wearing the item in the mix.

struct Preview {
  // The preview keeps the item and the mix itself so that the doll can be dressed again whenever
  // either changes. Its lifetime follows the frame's, as with Slot.
  FrameId  frame = 0;
  // Stays 0 until the window sends the first DYE_PREVIEW_MSG_MIX, so the item is first shown
  // without a mix.
  uint32_t mix = 0;
  uint32_t item = 0;
};

Preview* PreviewOf(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Preview*>(*hdr->param) : nullptr; }

// The doll is the preview frame's base procedure, not a child: the message goes to the preview's
// own frame, and GmDyePreviewProc passes on what it does not handle.
void ToDoll(const Preview* p, uint32_t msg, const void* data) { FrameSendMessage(p->frame, msg, const_cast<void*>(data), nullptr); }

// The equipment slot of the shown item; DYE_NO_EQUIP_SLOT when it has none
// (or is gone).
uint32_t ItemEquipSlot(uint32_t item) {
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  return data ? ItemCliGetTypeEquipSlot(data->type) : DYE_NO_EQUIP_SLOT;
}

// Puts the player's worn items on the doll and leaves out the slot that PreviewShow fills. Without
// an item that slot is DYE_NO_EQUIP_SLOT, so none is held back for it.
void PreviewDress(const Preview* p) {
  const uint32_t inventory = ItemCliGetInventoryAgent();
  if (!inventory)
    return;
  const uint32_t shown = ItemEquipSlot(p->item);
  const uint32_t display = CharCliGetDisplayFlags();
  for (uint32_t slot = 0; slot < DOLL_SLOTS; ++slot) {
    // Slots 7 and 8 follow the player's display flags: with 0x20 alone, slot 7 is dressed and slot
    // 8 is not.
    if (slot == shown || (slot == 7 && !(display & 0x20)) || (slot == 8 && !(display & 0x80)))
      continue;
    uint32_t visible = 0;
    // The third word is the mix; worn items are sent with 0.
    const uint32_t words[3] = {ItemCliGetEquippedItem(inventory, slot, &visible), slot, 0};
    ToDoll(p, DOLL_MSG_SET_ITEM, words);
  }
}

// An item of slot 2 has view 9: the doll gets the item with slot 2 and the mix, then controls 1,
// 1, 9, then framing 9, 0. Without an item or a view nothing is sent.
void PreviewShow(const Preview* p) {
  if (!p->item)
    return;
  const uint32_t slot = ItemEquipSlot(p->item);
  const uint32_t view = GmDyeView(slot);
  if (!view)
    return;  // no equipment slot: the character is shown without it
  const uint32_t item[3] = {p->item, slot, p->mix};
  ToDoll(p, DOLL_MSG_SET_ITEM, item);
  const uint32_t controls[3] = {1, 1, view};
  ToDoll(p, DOLL_MSG_SET_CONTROLS, controls);
  const uint32_t framing[2] = {view, 0};
  ToDoll(p, DOLL_MSG_SET_FRAMING, framing);
}

// Needed when the item changes, not just the mix: the slot of the former item gets its worn piece
// back before the new item is put on.
void PreviewRedress(const Preview* p) {
  PreviewDress(p);
  PreviewShow(p);
}

bool PreviewAccepts(const FrameDragMsg* d) {
  if ((uint32_t)d->userValue != DYE_ITEM_DRAG_KIND)
    return false;
  const uint32_t item = DraggedItem(d);
  return GmDyeIsDyeable(item);
}

// The item is cleared before redressing; otherwise PreviewDress would still skip its slot.
void PreviewClear(Preview* p) {
  p->item = 0;
  PreviewRedress(p);
}

// ---------------------------------------------------------------------------
// The window.

class CDyeWindow : public CUiCtlInstance {
 public:
  // A missing payload opens the window with empty slots and no item. The members are set by hand
  // here because the children send no notification while they are created.
  void OnCreate(FrameCreateRecord* create) override {
    // The game view's payload {dye, target} lives for this message only.
    const uint32_t* words = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
    const uint32_t dye = words ? words[0] : 0;
    const uint32_t target = words ? words[1] : 0;
    FrameCreate(m_frame, BUTTON_STYLES, DYE_CHILD_APPLY, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_APPLY), L"Apply");
    FrameCreate(m_frame, BUTTON_STYLES, DYE_CHILD_CANCEL, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_CANCEL), L"Cancel");
    static const wchar_t* const kSlotNames[DYE_SLOTS] = {L"Dye1", L"Dye2", L"Dye3", L"Dye4"};
    for (uint32_t i = 0; i < DYE_SLOTS; ++i) {
      // Word 2 is where GmDyeSlotProc reads its dye; the first slot gets the one the window was
      // opened with.
      const GmItemImageParam image = {{DYE_IMAGE_FLAGS, 0, i ? 0 : dye, 0}};
      FrameCreate(m_frame, 0, DYE_CHILD_SLOT1 + (int32_t)i, GmDyeSlotProc, (uintptr_t)&image, kSlotNames[i]);
    }
    // Without this the first slot would show a dye that the mix does not contain.
    m_dyeId[0] = dye;
    // The item id is passed as the parameter itself, not as a pointer to it.
    FrameCreate(m_frame, PREVIEW_STYLES, DYE_CHILD_PREVIEW, GmDyePreviewProc, (uintptr_t)target, L"Preview");
    if (FrameId warning = FrameCreate(m_frame, 0, DYE_CHILD_WARNING, CtlTextProc, 0, L"MixWarning")) {
      const uint32_t color = WARNING_COLOR;
      CtlTextSetColor(warning, &color);
    }
    m_itemId = target;
    FrameApplyForm(m_frame, L"GmView-Dye");
    FrameSetMaxSize(m_frame, MAX_WIDTH, MAX_HEIGHT);
    // Comes last because it looks up the preview, the warning and "Apply" by their codes, and they
    // must exist to receive the first mix and its verdict.
    Rebuild();
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    const int32_t code = n->childCode;
    if (code == DYE_CHILD_APPLY && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      Apply();
    } else if (code == DYE_CHILD_CANCEL && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
      FrameDestroy(m_frame);
    } else if (code == DYE_CHILD_PREVIEW && n->notifyId == DYE_NOTIFY_ITEM) {
      // The mix depends on the dyes alone, so a new item needs only another check. The preview has
      // already redressed itself.
      m_itemId = n->value;
      Check();
    } else if (code >= DYE_CHILD_SLOT1 && code < DYE_CHILD_SLOT1 + (int32_t)DYE_SLOTS && n->notifyId == DYE_NOTIFY_SLOT) {
      SlotChanged((uint32_t)(code - DYE_CHILD_SLOT1), n->value);
    }
  }

 private:
  void SlotChanged(uint32_t slot, uint32_t dye) {
    ASSERTMSG(slot < DYE_SLOTS, "slot < arrsize(m_dyeId)");
    // A slot that reports the dye it already has changes nothing, so neither the other slots nor
    // the mix are touched.
    if (m_dyeId[slot] == dye)
      return;
    if (dye) {
      // A dye that no longer validates counts as a single one.
      const uint32_t quantity = ItemCliValidate(dye) ? ItemCliGetQuantity(dye) : 1;
      // The mask is fixed before any slot is cleared. Each clear comes back here as a notification
      // with dye 0, which empties its own entry and rebuilds.
      const uint32_t empty = GmDyeSlotsToEmpty(m_dyeId, slot, dye, quantity);
      for (uint32_t i = 0; i < DYE_SLOTS; ++i)
        if (empty & (1u << i))
          if (FrameId other = FrameGetChild(m_frame, DYE_CHILD_SLOT1 + (int32_t)i))
            FrameSendMessage(other, DYE_SLOT_MSG_CLEAR, nullptr, nullptr);
    }
    // Stored after the clears, so the Rebuild below is the one that sees the final state of all
    // slots.
    m_dyeId[slot] = dye;
    Rebuild();
  }

  // A dye that has gone gives 0 and so adds no digit to the mix.
  void Colors(uint32_t out[DYE_SLOTS]) const {
    for (uint32_t i = 0; i < DYE_SLOTS; ++i)
      out[i] = DyeColors(m_dyeId[i]);
  }

  // Run after each change of a dye. The colours are read from the item client anew, the preview
  // gets the mix for its item and background, and Check follows with the mix already stored.
  void Rebuild() {
    uint32_t colors[DYE_SLOTS];
    Colors(colors);
    m_mix = GmDyeMixBuild(colors);
    if (FrameId preview = FrameGetChild(m_frame, DYE_CHILD_PREVIEW))
      FrameSendMessage(preview, DYE_PREVIEW_MSG_MIX, AsData(m_mix), nullptr);
    Check();
  }

  // Decides the warning text and whether "Apply" is enabled, and must run after a change of either
  // the mix or the item. The record starts zeroed, so an item that no longer validates has no
  // flags and skips the comparison with its present colours.
  void Check() {
    GmDyeCheck c = {};
    c.hasItem = m_itemId != 0;
    c.mix = m_mix;
    Colors(c.colors);
    if (const ItemCliData* data = m_itemId && ItemCliValidate(m_itemId) ? ItemCliGetData(m_itemId) : nullptr) {
      c.itemFlags = data->flags;
      c.itemColor = data->packedColor;
    }
    const uint32_t text = GmDyeWarning(c);
    if (FrameId warning = FrameGetChild(m_frame, DYE_CHILD_WARNING))
      CtlTextSetCodedText(warning, TextEncode(text));
    if (FrameId apply = FrameGetChild(m_frame, DYE_CHILD_APPLY))
      FrameEnable(apply, text == DYE_TEXT_OK);
  }

  void Apply() {
    // The request takes the dyes without gaps, in slot order: slots 0, 11, 11, 0 give the list 11,
    // 11 and the count 2. A stack standing in two slots is listed twice.
    uint32_t list[DYE_SLOTS] = {};
    uint32_t count = 0;
    for (uint32_t dye : m_dyeId)
      if (dye)
        list[count++] = dye;
    ASSERTMSG(m_itemId, "m_itemId");
    // "Apply" is enabled only for a mix without warning: never empty.
    if (count)
      ItemCliDyeMix(m_itemId, count, list);
    Play(DYE_SOUND_APPLY);
    // Destroying the frame is the last step; no member is read after it.
    FrameDestroy(m_frame);
  }

  // Written by Rebuild and read by Check; it must match the dyes below.
  uint32_t m_mix = 0;
  // The window's copy of each slot's dye, kept in step through DYE_NOTIFY_SLOT.
  uint32_t m_dyeId[DYE_SLOTS] = {};
  // The window's copy of the preview's item, kept in step through DYE_NOTIFY_ITEM.
  uint32_t m_itemId = 0;
};

}  // namespace

bool GmDyeIsDyeable(uint32_t item) {
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  if (!data || (data->flags & DYE_ITEM_FLAG_NO_DYE) || data->type == DYE_ITEM_TYPE_DYE)
    return false;
  const uint32_t agent = GmItemGetInventoryAgent(ItemCliGetOwnerAgent(item));
  // The test for 0 comes first so that an item without an inventory agent cannot match a
  // controlled agent of 0.
  return agent && agent == CharCliAgentGetControlled();
}

int GmDyeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CDyeWindow>);
}

// The item image is the base procedure and draws the slot. Cases that return 1 end here; those
// that break also reach the image.
int GmDyeSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Slot* s = SlotOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = GmCtlItemImageProc;
      return 1;
    case FRAME_MSG_CREATE: {
      s = new Slot;
      s->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      const auto* create = static_cast<const FrameCreateRecord*>(data);
      const uint32_t* words = create ? reinterpret_cast<const uint32_t*>(create->createParam) : nullptr;
      s->dye = words ? words[2] : 0;
      return 0;
    }
    case FRAME_MSG_CREATED:
      if (s) {
        FrameSetMouseFlags(s->frame, MOUSE_SLOT, 0);
        FrameRegisterMessage(s->frame, UI_MSG_ITEM_REMOVED);
        SlotShow(s);
      }
      break;
    case FRAME_MSG_DESTROY:
      if (s) {
        // The parameter is zeroed as well, so a later message finds no Slot and goes straight on
        // to the image.
        delete s;
        *hdr->param = 0;
      }
      break;
    default:
      if (!s)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_DRAG_OVER:
          if (data) {
            const auto* d = static_cast<const FrameDragMsg*>(data);
            if (SlotAccepts(d)) {
              // The sender's result is an address held as an integer and may be 0. It is written
              // only on acceptance; a refusal leaves it as it was.
              if (d->result)
                *reinterpret_cast<uint32_t*>(d->result) = DYE_DROP_ACCEPT;
              SlotSetHover(s, true);
            }
          }
          return 1;
        case FRAME_MSG_DRAG_HOVER:
          // Only a hover message without data takes the highlight away.
          if (!data)
            SlotSetHover(s, false);
          return 1;
        case FRAME_MSG_DROP:
          SlotSetHover(s, false);
          if (data && SlotAccepts(static_cast<const FrameDragMsg*>(data)))
            SlotSet(s, DraggedItem(static_cast<const FrameDragMsg*>(data)));
          return 1;
        case FRAME_MSG_MOUSE_DOWN:
          if (data && static_cast<const FrameMouseMsg*>(data)->button == 0 && s->dye)
            SlotStartDrag(s);
          return 1;
        case FRAME_MSG_DRAG_END:
          FrameDragDestroy();
          return 1;
        case DYE_SLOT_MSG_CLEAR:
          if (s->dye)
            SlotSet(s, 0);
          return 1;
        // Word 1 of the message is the removed item. Going through SlotSet also takes its colour
        // out of the window's mix.
        case UI_MSG_ITEM_REMOVED:
          if (data && s->dye && static_cast<const uint32_t*>(data)[1] == s->dye)
            SlotSet(s, 0);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmDyePreviewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Preview* p = PreviewOf(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      // The doll takes no create parameter: the item is the preview's.
      auto* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc = GmDollProc;
      *query->baseParam = 0;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      p = new Preview;
      p->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      const auto* create = static_cast<const FrameCreateRecord*>(data);
      p->item = create ? (uint32_t)create->createParam : 0;
      return 0;
    }
    case FRAME_MSG_CREATED:
      if (p) {
        // The doll handles its creation first, since the messages below are meant for it. The
        // result is returned directly so that the message is not passed on a second time.
        const int rc = FrameCallNextProc(hdr, data, result);
        FrameSubclass(p->frame, UiCtlAnimSelectionProc, 1);
        CompositeSummary summary = {};
        CompositeGetSummary(nullptr, &summary);
        ToDoll(p, DOLL_MSG_SET_APPEARANCE, AsData(summary.appearance));
        PreviewRedress(p);
        FrameSetMouseFlags(p->frame, MOUSE_PREVIEW, 0);
        FrameRegisterMessage(p->frame, UI_MSG_ITEM_REMOVED);
        return rc;
      }
      break;
    case FRAME_MSG_DESTROY:
      if (p) {
        delete p;
        *hdr->param = 0;
      }
      break;
    default:
      if (!p)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_DRAG_OVER:
          if (data) {
            const auto* d = static_cast<const FrameDragMsg*>(data);
            if (PreviewAccepts(d) && d->result)
              *reinterpret_cast<uint32_t*>(d->result) = DYE_DROP_ACCEPT;
          }
          return 1;
        case FRAME_MSG_DROP:
          if (data && PreviewAccepts(static_cast<const FrameDragMsg*>(data))) {
            p->item = DraggedItem(static_cast<const FrameDragMsg*>(data));
            PreviewRedress(p);
            FrameNotify(p->frame, DYE_NOTIFY_ITEM, p->item, nullptr);
          }
          return 1;
        case DYE_PREVIEW_MSG_MIX: {
          p->mix = Word(data);
          // A new mix recolours just the shown item, so the worn pieces are not sent again.
          PreviewShow(p);
          const uint32_t tint[2] = {GmDyeTint(p->mix), 0};
          ToDoll(p, DOLL_MSG_SET_BACKGROUND_COLOR, tint);
          return 1;
        }
        case UI_MSG_ITEM_REMOVED:
          if (data && p->item && static_cast<const uint32_t*>(data)[1] == p->item) {
            PreviewClear(p);
            // The window learns that there is no item left, which brings up its warning and
            // disables "Apply".
            FrameNotify(p->frame, DYE_NOTIFY_ITEM, 0, nullptr);
          }
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
