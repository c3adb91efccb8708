// The inventory window's other dialogs: "InvAggregate" (the basic bags'
// panes stacked in one resizable window), "InvAuxiliary" (the auxiliary
// bag with its accept-all button) and "InvEquipSet" (the weapon sets the
// weapon bar offers).
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"

namespace {

enum : uint32_t {
  PREF_COLLAPSE_BAGS = 87,
  UI_MSG_FLAG_PREF = 0x1000013F,
  // INV_BAG_STYLE_CONTINUOUS makes a pane count the positions of the bags before it in its layout
  // and leave out its background, and INV_BAG_STYLE_NO_BORDER keeps it from being subclassed as a
  // panel, so the collapsed panes read as one grid.
  AGG_STYLE_COLLAPSED = INV_BAG_STYLE_CONTINUOUS | INV_BAG_STYLE_WIDE | INV_BAG_STYLE_NO_BORDER,
  AUX_CHILD_ACCEPT = 0,
  TEXT_ACCEPT_ALL = 803,
  AUX_BAG = INV_BAG_AUX,
  AUX_POSITIONS_MAX = 1000,
  SETS = 4,
  PREF_SET_FIRST = 13,  // flag preferences 13 to 16: sets 1 to 4
  TEXT_SETS = 1162,
  TEXT_SET = 1163,
};
// Registered on create and unregistered on destroy from this one table, so the two stay matched. A
// message added here also needs a case in InvAggregateListProc to have an effect.
constexpr uint32_t kAggMessages[] = {UI_MSG_ITEM_BAG_ADDED, UI_MSG_ITEM_BAGS_SWAPPED, UI_MSG_ITEM_BAG_REMOVED,
                                     0x100000E6, UI_MSG_FLAG_PREF};

bool Collapsed() { return PrefGetFlag(PREF_COLLAPSE_BAGS) != 0; }

// The panes of bag slots 0 to 3 that have a bag, again.
void Rebuild(FrameId list) {
  // The child code of a pane is its bag slot, so the old panes have to go before new ones take the
  // same codes.
  for (int32_t b = 0; b < 4; ++b)
    if (FrameId pane = FrameGetChild(list, b))
      FrameDestroy(pane);
  // The style is passed at creation, so a change of the preference reaches the panes through a
  // rebuild.
  const uint32_t style = Collapsed() ? AGG_STYLE_COLLAPSED : (uint32_t)INV_BAG_STYLE_WIDE;
  // The slot serves twice: as the child code, by which Heights finds the pane, and as the create
  // parameter, which InvBagProc takes as its bag slot. A slot without a bag gets no child, which
  // leaves a gap in the codes.
  for (uint32_t b = 0; b < 4; ++b)
    if (InvBagExists(b))
      FrameCreate(list, style, (int32_t)b, InvBagProc, b, nullptr);
  FrameInvalidateSize(list);
}

// The panes' heights at a width, in bag order.
uint32_t Heights(FrameId list, float width, float heights[4], FrameId panes[4]) {
  // The result is packed: with bags in slots 0 and 2 only, their heights land in entries 0 and 1
  // and n is 2. Entries from n on are left unset, so callers must stop at n.
  uint32_t n = 0;
  for (int32_t b = 0; b < 4; ++b)
    if (FrameId pane = FrameGetChild(list, b)) {
      FramePoint size = {};
      // A bag pane works out its height from the width alone; the large height keeps the
      // measurement from being limited by the room at hand.
      FrameMeasure(&size, pane, FramePoint{width, 100000});
      panes[n] = pane;
      heights[n++] = size.y;
    }
  return n;
}

// ---- the auxiliary bag ----

struct Aux {
  FrameId               frame = 0;
  // The item id at each position, 0 for an empty one. Position i is shown by child i + 1, since
  // child 0 is the button.
  std::vector<uint32_t> slotItem;
  // How many entries of slotItem are not 0. At 0 the button does nothing, and a removal that finds
  // or leaves it at 0 closes the window.
  uint32_t              count = 0;
};

}  // namespace

// The aggregate's page: the panes top-down at its width.
int InvAggregateListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      for (uint32_t m : kAggMessages)
        FrameRegisterMessage(hdr->frameId, m);
      Rebuild(hdr->frameId);
      return 0;
    case FRAME_MSG_DESTROY:
      for (uint32_t m : kAggMessages)
        FrameUnregisterMessage(hdr->frameId, m);
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      // In the collapsed layout the size of one bag shifts the cells of the bags after it, so a
      // single resized pane rebuilds the whole stack.
      if (data && static_cast<const FrameNotifyRecord*>(data)->notifyId == INV_BAG_NOTIFY_RESIZED)
        Rebuild(hdr->frameId);
      return 1;
    case FRAME_MSG_MEASURE:
      if (data) {
        const auto* m = static_cast<const FrameMeasureRecord*>(data);
        float       heights[4];
        FrameId     panes[4];
        // The page takes all the width it is offered and needs just the total height here, so
        // InvAggregateArrange gets no array for the tops.
        const uint32_t n = Heights(hdr->frameId, m->availWidth, heights, panes);
        m->size[0] = m->availWidth;
        m->size[1] = InvAggregateArrange(heights, n, Collapsed(), nullptr);
        return 1;
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (data) {
        const float    width = static_cast<const FrameArrangeRecord*>(data)->clientWidth;
        float          heights[4], tops[4];
        FrameId        panes[4];
        // Measured again rather than kept from FRAME_MSG_MEASURE, because the final width decides
        // the columns and so the heights.
        const uint32_t n = Heights(hdr->frameId, width, heights, panes);
        InvAggregateArrange(heights, n, Collapsed(), tops);
        // Tops count down from the upper edge. With a client height of 300, a pane with top 0 and
        // height 120 gets y 180, and the next with top 120 and height 100 gets y 80.
        const float height = static_cast<const FrameArrangeRecord*>(data)->clientHeight;
        for (uint32_t i = 0; i < n; ++i)  // the frame system's y runs up
          FrameSetRectOrigin(panes[i], FramePoint{0, height - tops[i] - heights[i]}, FramePoint{width, heights[i]});
      }
      break;
    case UI_MSG_ITEM_BAG_ADDED:
    case UI_MSG_ITEM_BAGS_SWAPPED:
    case UI_MSG_ITEM_BAG_REMOVED:
    case 0x100000E6:
      // The message data is not looked at: whichever bag changed, all four slots are checked
      // afresh.
      Rebuild(hdr->frameId);
      break;
    case UI_MSG_FLAG_PREF:
      // Word 0 is the preference that changed; other preferences leave the panes alone.
      if (data && static_cast<const uint32_t*>(data)[0] == PREF_COLLAPSE_BAGS)
        Rebuild(hdr->frameId);
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int GmInvAggregateProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    // This record is a local passed by address, so the view has to take what it needs from it
    // before FrameCreate returns.
    const CtlViewChildParam page = {0, InvAggregateListProc, 0};
    if (FrameId view = FrameCreate(hdr->frameId, 0x300, 0, UiCtlViewProc, (uintptr_t)&page, nullptr))
      FrameSendMessage(view, CTL_VIEW_MSG_SET_LINE_STEP, (void*)2, nullptr);
    FrameSetMinSize(hdr->frameId, (int32_t)INV_AGG_MIN_W, (int32_t)INV_AGG_MIN_H);
    FrameSetMaxSize(hdr->frameId, (int32_t)INV_AGG_MAX_W, (int32_t)INV_AGG_MAX_H);
    return 0;
  }
  // The view fills the client area. The stacked panes are sized by InvAggregateListProc inside it,
  // so their total height does not matter here.
  if (hdr->msgId == FRAME_MSG_ARRANGE && data)
    if (FrameId view = FrameGetChild(hdr->frameId, 0)) {
      const auto* a = static_cast<const FrameArrangeRecord*>(data);
      FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{a->clientWidth, a->clientHeight});
    }
  return FrameCallNextProc(hdr, data, result);
}

int GmInvAuxiliaryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The window's state lives behind the frame's parameter from create to destroy. Outside that
  // span a is null, which is why the other cases test it.
  Aux* a = hdr->param ? reinterpret_cast<Aux*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      a = new Aux;
      a->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(a);
      // Without an inventory the list stays empty: the window then has no slots, a count of 0 and
      // a button that does nothing.
      CArray<uint32_t> items;
      if (ItemCliHasInventory())
        ItemCliGetBagItems((int32_t)AUX_BAG, &items);
      const uint32_t n = items.Count() < AUX_POSITIONS_MAX ? items.Count() : (uint32_t)AUX_POSITIONS_MAX;
      a->slotItem.assign(n, 0);
      for (uint32_t i = 0; i < n; ++i) {
        a->slotItem[i] = items[i];
        // Empty positions get a slot too but are not counted, so items 7, 0, 9 give three slots
        // and a count of 2.
        a->count += items[i] ? 1 : 0;
        if (FrameId slot = FrameCreate(a->frame, 0, (int32_t)i + 1, InvSlotProc, 0, nullptr)) {
          FrameSendMessage(slot, INV_SLOT_MSG_FLAGS, (void*)(uintptr_t)INV_SLOT_QUANTITY, nullptr);
          FrameSendMessage(slot, INV_SLOT_MSG_ITEM, (void*)(uintptr_t)items[i], nullptr);
        }
      }
      FrameCreate(a->frame, 0x20000, AUX_CHILD_ACCEPT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_ACCEPT_ALL),
                  L"AcceptAll");
      // Applied after the slots and the button are created, so the form finds the children it may
      // place.
      FrameApplyForm(a->frame, L"Inventory-Aux");
      // Registered last, when slotItem, count and the slots are complete, so that a removal never
      // meets a half-built window.
      FrameRegisterMessage(a->frame, UI_MSG_ITEM_REMOVED);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      if (a) {
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_REMOVED);
        delete a;
        *hdr->param = 0;
      }
      break;
    case FRAME_MSG_ARRANGE:
      if (a && data) {
        // Four cells a row from the top (the frame system's y runs up).
        const float height = static_cast<const FrameArrangeRecord*>(data)->clientHeight;
        // Goes by slotItem, not by count: emptied positions keep their cell, so the remaining
        // items do not move as others are taken.
        for (uint32_t i = 0; i < a->slotItem.size(); ++i)
          if (FrameId slot = FrameGetChild(a->frame, (int32_t)i + 1)) {
            float x, y;
            InvAuxCellPos(i, &x, &y);
            FrameSetRectOrigin(slot, FramePoint{x, height - y - INV_CELL_H}, FramePoint{INV_CELL_W, INV_CELL_H});
          }
      }
      break;
    case FRAME_MSG_CHILD_NOTIFY:
      if (a && data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        // The click only sends the request. Slots are cleared and the window closes as the
        // UI_MSG_ITEM_REMOVED messages come in.
        if (n->childCode == AUX_CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICK && a->count)
          ItemCliAcceptAuxItems(AUX_BAG);
      }
      return 1;
    case UI_MSG_ITEM_REMOVED:
      if (a && data && static_cast<const uint32_t*>(data)[2] == AUX_BAG) {
        const uint32_t item = static_cast<const uint32_t*>(data)[1];
        // The item is looked up by its id, not by a position from the message. An id of 0 is
        // skipped because it would match the empty positions.
        for (uint32_t i = 0; i < a->slotItem.size(); ++i)
          if (item && a->slotItem[i] == item) {
            a->slotItem[i] = 0;
            // The test keeps the unsigned count from wrapping below 0.
            if (a->count)
              --a->count;
            if (FrameId slot = FrameGetChild(a->frame, (int32_t)i + 1))
              FrameSendMessage(slot, INV_SLOT_MSG_ITEM, nullptr, nullptr);
          }
        // Destroying the frame also frees the state through FRAME_MSG_DESTROY, so the code returns
        // at once, without touching a or passing the message on for a frame that is gone.
        if (a->count == 0) {
          FrameDestroy(a->frame);
          return 1;
        }
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// This window keeps no state of its own: the boxes are filled from the flag preferences on create,
// and each toggle is written straight back.
int GmInvEquipSetProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      if (FrameId text = FrameCreate(hdr->frameId, 0x300, 0, CtlTextMlProc, 0, L"Text"))
        CtlTextMlSetCodedText(text, TextEncode(TEXT_SETS));
      static const wchar_t* const kNames[SETS] = {L"CheckF1", L"CheckF2", L"CheckF3", L"CheckF4"};
      // n is the child code, the number in the label and the step into the preferences: box 1
      // shows preference 13 and box 4 preference 16. Child 0 is the text.
      for (uint32_t n = 1; n <= SETS; ++n)
        if (FrameId box = FrameCreate(hdr->frameId, CTL_BTN_STYLE_CHECK, (int32_t)n, UiCtlBtnProc,
                                      (uintptr_t)TextEncodeF(TEXT_SET, TEXT_PARAM_NUM1, n, 0), kNames[n - 1]))
          FrameSendMessage(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(PrefGetFlag(PREF_SET_FIRST + n - 1) != 0),
                           nullptr);
      FrameApplyForm(hdr->frameId, L"Inventory-EquipSet");
      return 0;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        // The range test keeps notifications from other children from writing preferences outside
        // 13 to 16. Box 3, for example, writes 13 + 3 - 1 = 15.
        if (n->childCode >= 1 && n->childCode <= (int32_t)SETS &&
            (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED))
          PrefSetFlag(PREF_SET_FIRST + (uint32_t)n->childCode - 1, n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0);
      }
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
