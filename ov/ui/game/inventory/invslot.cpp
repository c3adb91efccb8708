// The inventory slot: an item image with this procedure in front. It starts
// the drags of its item, answers drop queries by the rules of inventory.h,
// performs dye, tool, salvage and upgrade drops itself and reports moves,
// equips and clicks to its owner.
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiicon.h"

namespace {

enum : uint32_t {
  ART_BACKGROUND_A = 157726,  // the controlled character's appearance field 6 set
  ART_BACKGROUND_B = 157728,
  ART_HAND = 134684,
  ART_FORBIDDEN = 89820,
  SOUND_DYE = 91632,
  SOUND_USE = 91622,
  TIMER_HOVER = 1,
  TYPE_BAG = 3,
  // Compared with the equip slot of a dye target's type: a type that answers 9 cannot be worn, and
  // OnDrop then mixes the dye at once instead of broadcasting.
  NO_EQUIP_SLOT = 9,
};
constexpr float kHoverSeconds = 0.5f;

HFrameImageList s_backgrounds;
// Counts live slots. The first one builds s_backgrounds and the last one releases it, so each
// Create needs exactly one matching Destroy.
uint32_t        s_slots;

struct Slot {
  FrameId    frame = 0;
  uint32_t   background = INV_BG_NONE;
  uint32_t   equipMask = 0;
  uint32_t   flags = 0;
  uint32_t   item = 0;
  // A reference of the slot's own, made with HandleDuplicate in OnUseDrag. ReleaseOverlay must run
  // before this is overwritten or the slot is deleted, or the handle leaks.
  HGrTexture overlay = nullptr;
  float      pressX = 0, pressY = 0;
  bool       pressed = false, dragStarted = false;
  bool       dropHover = false;
  uint32_t   busy = 0;
  // The last nonzero id that a drop query gave back during a drag-over. The hover timer reads it
  // later, when no drag record is at hand.
  uint32_t   hovered = 0;
};

// Null until Create has stored the pointer and again after Destroy has cleared it, so callers must
// test the result.
Slot* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Slot*>(*hdr->param) : nullptr; }
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }

void Play(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  UiPlaySound(name, false);
}

void AcquireBackgrounds() {
  // The count rises even when the list already exists, because the increment is evaluated first.
  // That keeps it in step with ReleaseBackgrounds.
  if (s_slots++ || s_backgrounds)
    return;
  CompositeSummary summary = {};
  // The art is picked only when the list is built. A later change of appearance shows only after
  // every slot is gone and a new one is created.
  const bool       alt = CompositeGetSummary(nullptr, &summary) && CharCliAppearanceUnpack(6, summary.appearance);
  wchar_t          name[3];
  FileIdToName(alt ? ART_BACKGROUND_A : ART_BACKGROUND_B, name);
  s_backgrounds = FrameImageListCreateFromArt(2, 7, 0, GrDims{52, 64}, GrDims{512, 256}, name, 20);
}

void ReleaseBackgrounds() {
  // Testing the count before lowering it keeps an extra release from wrapping the unsigned value.
  if (s_slots && --s_slots == 0 && s_backgrounds) {
    HandleRelease(reinterpret_cast<HandleRec*>(s_backgrounds));
    s_backgrounds = nullptr;
  }
}

// Derives the image style from flags, background, item, drop hover and busy together. Code that
// changes one of these must call this afterwards, or the picture keeps its old state.
void UpdateImage(Slot* s) {
  const uint32_t style = InvSlotImageFlags(s->flags, s->background, s->item != 0, s->dropHover, s->busy != 0);
  FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_SET_STYLE, (void*)(uintptr_t)style, nullptr);
  FrameInvalidate(s->frame);
}

// The hand while the slot holds an item, else the default cursor.
void OwnCursor(Slot* s) {
  if (!FrameIsValid(s->frame))
    return;
  if (s->item) {
    wchar_t name[3];
    FileIdToName(ART_HAND, name);
    FrameSetCursorArt(s->frame, name, FrameHotSpot{7, 14});
  } else {
    FrameClearCursor(s->frame);
  }
}

void ReleaseOverlay(Slot* s) {
  if (s->overlay) {
    HandleRelease(reinterpret_cast<HandleRec*>(s->overlay));
    s->overlay = nullptr;
  }
}

// The end of a drag that started here (also when its item left the bag).
void EndOwnDrag(Slot* s) {
  // The bit has to go before UpdateImage below, which would otherwise style the image as still
  // being dragged.
  s->flags &= ~INV_SLOT_DRAGGING;
  s->dragStarted = false;
  s->pressed = false;
  ReleaseOverlay(s);
  FrameDragDestroy();
  if (!FrameIsValid(s->frame))
    return;
  UpdateImage(s);
  OwnCursor(s);
}

InvSlotFacts SlotFacts(const Slot* s) {
  InvSlotFacts f{s->flags, s->equipMask, false, false};
  if (s->item && ItemCliValidate(s->item)) {
    // INV_BAG_NONE is the starting value, so an item for which the call reports no bag slot counts
    // as no equipped bag.
    uint32_t bagSlot = INV_BAG_NONE, count = 0;
    ItemCliGetOwnedBagInfo(s->item, &bagSlot, &count);
    f.showsEquippedBag = bagSlot < INV_BAG_NONE;
    f.showsEquipPack = bagSlot == INV_BAG_EQUIP_PACK;
  }
  return f;
}

// The dragged item of a drag record (kind 1 carries {item, page}).
uint32_t DraggedItem(const FrameDragMsg* d) { return d->data ? *static_cast<const uint32_t*>(d->data) : 0; }

// Serves both drag-over and drop, so the effect shown while hovering and the one carried out
// follow the same rules. The facts are read afresh on each call.
uint32_t Query(Slot* s, const FrameDragMsg* d, uint32_t* hovered) {
  const uint32_t kind = (uint32_t)d->userValue;
  const uint32_t dragged = DraggedItem(d);
  InvItemFacts   held = InvItemFactsOf(s->item);
  InvItemFacts   drag = InvItemFactsOf(dragged);
  // Empty facts for a nonzero id mean the item no longer exists. Page drags are exempt, since
  // OnDrop hands their payload to the owner untouched.
  if (kind != INV_DRAG_PAGE && dragged && !drag.id)
    return INV_DROP_REFUSED;  // the dragged item is gone
  // Whether a component fits depends on both items, so it can't come from the facts of either one
  // alone. It is asked only for upgrade drags with both present.
  if (kind == INV_DRAG_UPGRADE && held.id && drag.id)
    drag.componentFits = ItemCliCanApplyComponent(held.id, drag.id);
  return InvSlotDropQuery(kind, SlotFacts(s), held, drag, hovered);
}

void SetDropHover(Slot* s, bool on) {
  // Drag-over messages repeat while the cursor moves; without this test each one would restyle and
  // redraw the slot.
  if (s->dropHover == on)
    return;
  s->dropHover = on;
  UpdateImage(s);
}

void StartDrag(Slot* s) {
  // If the item is gone nothing is marked as started, and the slot stays pressed but idle.
  const ItemCliData* data = ItemCliValidate(s->item) ? ItemCliGetData(s->item) : nullptr;
  if (!data)
    return;
  s->dragStarted = true;
  s->flags |= INV_SLOT_DRAGGING;
  UpdateImage(s);
  InvBeginItemDrag(s->frame, s->item);
}

void OnMouseDown(Slot* s, const FrameMouseMsg* m) {
  if (m->button != 0)
    return;
  // The second press of a double click does not set pressed, so its release is not reported as
  // another click.
  if (m->doubleClick) {
    if (s->item) {
      float point[2] = {m->x, m->y};
      FrameNotify(s->frame, INV_SLOT_NOTIFY_DOUBLE, 0, point);
    }
    return;
  }
  s->pressX = m->x;
  s->pressY = m->y;
  s->pressed = true;
}

void OnMouseMove(Slot* s, const FrameMouseMsg* m) {
  if (!s->pressed || s->dragStarted)
    return;
  const float dx = m->x - s->pressX, dy = m->y - s->pressY;
  // Compares squared distances: the cursor must travel at least 3 units. A move of (2, 2) gives 8
  // and stays a click, while (3, 0) gives 9 and starts the drag. Empty and locked slots don't
  // start one.
  if (dx * dx + dy * dy >= 9 && s->item && !(s->flags & INV_SLOT_LOCKED))
    StartDrag(s);
}

void OnMouseUp(Slot* s, const FrameMouseMsg* m) {
  if (m->button != 0)
    return;
  // Must be worked out before the two fields are reset. A press that turned into a drag, or a
  // release outside the slot, is no click.
  const bool click = s->pressed && !s->dragStarted && m->inside;
  s->pressed = false;
  s->dragStarted = false;
  if (click) {
    float point[2] = {m->x, m->y};
    FrameNotify(s->frame, INV_SLOT_NOTIFY_CLICK, 0, point);
  }
}

// A use-action drag: the owner's texture becomes the drag's cursor image.
void OnUseDrag(Slot* s, const InvSlotDrag* d) {
  if (s->overlay || (s->flags & INV_SLOT_DRAGGING)) {
    // A second use action while the first drag runs: that drag ends first.
    LogMsg(1, "Inventory slot: a drag of item %u still runs, ended", s->item);
    // Ending the old drag here also releases its overlay, which the assignment below would
    // otherwise overwrite.
    FrameDragEnd();
    EndOwnDrag(s);
  }
  if (d->texture)
    s->overlay = reinterpret_cast<HGrTexture>(HandleDuplicate(reinterpret_cast<HandleRec*>(d->texture)));
  s->flags |= INV_SLOT_DRAGGING;
  UpdateImage(s);
  const uint32_t item = s->item;
  FrameDragBegin(s->frame, 0, 1, d->kind, &item, sizeof item);
}

void OnFeedback(Slot* s, const FrameDragMsg* d) {
  InvDragCursor c;
  if (!InvDragFeedback((uint32_t)d->userValue, (uint32_t)d->result, &c)) {
    LogMsg(1, "Inventory slot: no cursor for a drag of kind %u", (uint32_t)d->userValue);
    return;
  }
  wchar_t name[3];
  FileIdToName(c.art, name);
  FrameSetCursorArt(s->frame, name, FrameHotSpot{0, 0});
  // Only use-action drags fill the overlay; a plain item drag has none and keeps the cursor art
  // alone.
  if (c.heldTexture && s->overlay)
    FrameSetCursorOverlayTexture(s->frame, s->overlay);
  if (c.forbidden) {
    FileIdToName(ART_FORBIDDEN, name);
    FrameSetCursorOverlay(s->frame, name);
  }
}

void OnDrop(Slot* s, const FrameDragMsg* d) {
  uint32_t       hovered = 0;
  // Asked again at the drop instead of trusting the last drag-over, because either item may have
  // changed or vanished in between.
  const uint32_t effect = Query(s, d, &hovered);
  const uint32_t kind = (uint32_t)d->userValue;
  const uint32_t dragged = DraggedItem(d);
  SetDropHover(s, false);
  if (effect == INV_DROP_REFUSED || effect == INV_DROP_NONE)
    return;
  // The owner may rebuild its slots while handling a notification, so the move, equip and page
  // cases don't touch the slot after notifying.
  const FrameId frame = s->frame;
  switch (kind) {
    case INV_DRAG_PAGE:
      FrameNotify(frame, INV_SLOT_NOTIFY_PAGE, 0, const_cast<void*>(d->data));
      break;
    case INV_DRAG_ITEM:
    case INV_DRAG_BAG: {
      if (effect == INV_DROP_EQUIP) {
        FrameNotify(frame, INV_SLOT_NOTIFY_EQUIP, dragged, nullptr);
      } else {
        // The second word is the split request, taken from bit 4 of the modifiers. For example,
        // item 70 dropped with that bit set sends {70, 1}.
        uint32_t move[2] = {dragged, (d->modifiers & 4) ? 1u : 0u};
        FrameNotify(frame, INV_SLOT_NOTIFY_MOVE, 0, move);
      }
      break;
    }
    case INV_DRAG_UPGRADE: {
      const ItemCliData* c = ItemCliGetData(dragged);
      // Order matters to the receiver: upgrade kind, the item to be upgraded, then the component.
      uint32_t           words[3] = {InvUpgradeKind(c->flags), s->item, dragged};
      FrameBroadcastMessage(UI_MSG_INV_UPGRADE_REQUEST, words, nullptr);
      Play(InvUpgradeSound(ItemCliGetComponentKind(dragged), c->flags));
      break;
    }
    case INV_DRAG_DYE: {
      const ItemCliData* t = ItemCliGetData(s->item);
      // Something that can't be worn takes one dye directly. For wearable targets the pair {dye,
      // target} is broadcast and nothing is applied here.
      if (ItemCliGetTypeEquipSlot(t->type) == NO_EQUIP_SLOT) {
        ItemCliDyeMix(s->item, 1, &dragged);
        Play(SOUND_DYE);
      } else {
        uint32_t words[2] = {dragged, s->item};
        FrameBroadcastMessage(UI_MSG_INV_DYE_TARGET, words, nullptr);
      }
      break;
    }
    case INV_DRAG_TOOL:
      ItemCliMergeItems(dragged, s->item);
      Play(SOUND_USE);
      break;
    case INV_DRAG_SALVAGE: {
      // Copied because the broadcast runs other handlers, which may change the slot's item before
      // the move below needs it.
      const uint32_t target = s->item;
      uint32_t       words[2] = {target, dragged};
      FrameBroadcastMessage(UI_MSG_INV_SALVAGE_TARGET, words, nullptr);
      ItemCliMoveItemToInventory(dragged, GmItemGetAgentBag(ItemCliGetOwnerAgent(target)), target);
      Play(SOUND_USE);
      break;
    }
    default:
      break;
  }
}

void Create(const FrameMsgHdr* hdr) {
  Slot* s = new Slot;
  s->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(s);
  AcquireBackgrounds();
}

void Created(Slot* s) {
  FrameSetMouseFlags(s->frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_HOVER | FRAME_MOUSE_DROP, 0);
  FrameRegisterMessage(s->frame, UI_MSG_ITEM_REMOVED);
  FrameRegisterMessage(s->frame, UI_MSG_ITEM_ICON_CHANGED);
  UpdateImage(s);
}

// Order matters: the timer and overlay are reached through the slot, so they go before the delete.
// Clearing the stored word makes Get return null for later messages.
void Destroy(const FrameMsgHdr* hdr, Slot* s) {
  if (!s)
    return;
  FrameKillTimer(s->frame, TIMER_HOVER);
  ReleaseOverlay(s);
  delete s;
  *hdr->param = 0;
  ReleaseBackgrounds();
}

void SetItem(Slot* s, uint32_t item) {
  if (item == s->item)
    return;
  s->item = item;
  const uint32_t show[3] = {0, item, 0};
  FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_SHOW, (void*)show, nullptr);
  // The busy state belonged to the previous item. It is cleared before UpdateImage so that the new
  // item isn't styled with it.
  s->busy = 0;
  UpdateImage(s);
  OwnCursor(s);
}

void DrawBackground(const Slot* s, const FrameBuildRecord* b) {
  // Runs before the message is passed on to the base procedure, so the background is added ahead
  // of what the item image builds.
  if (!(b->layers & 1) || !s_backgrounds || !InvSlotDrawsBackground(s->flags, s->background, s->item, s->busy))
    return;
  FrameAddImageListImage(s->frame, b->clientRect, s_backgrounds, s->background, 0, nullptr);
}

}  // namespace

// Returns false without starting anything when the id is zero or the item is gone. The kind chosen
// here decides which drop rules apply: type 3 drags as a bag, everything else as an item. The
// payload is the item id alone.
bool InvBeginItemDrag(FrameId source, uint32_t item) {
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  if (!data)
    return false;
  const uint32_t         kind = data->type == TYPE_BAG ? INV_DRAG_BAG : INV_DRAG_ITEM;
  const GmItemImageParam image = {{0, 0, item, 0}};
  FrameDragCreate(0, GmCtlItemImageProc, (uintptr_t)&image, FramePoint{INV_CELL_W / 2, INV_CELL_H / 2},
                  FramePoint{INV_CELL_W, INV_CELL_H});
  FrameDragBegin(source, 0, 0, kind, &item, sizeof item);
  return true;
}

// Borrows the slots' shared list, so it draws nothing unless at least one slot is alive.
void InvSlotDrawImage(FrameId frame, const MathRect& rect, uint32_t image) {
  if (s_backgrounds)
    FrameAddImageListImage(frame, rect, s_backgrounds, image, 0, nullptr);
}

// Cases that return 1 keep the message from the base item image; those that break let it handle
// the message too. Without a stored slot, everything but creation and the base query goes straight
// on.
int InvSlotProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Slot* s = Get(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = GmCtlItemImageProc;
      return 1;
    case FRAME_MSG_CREATE:
      Create(hdr);
      return 0;
    case FRAME_MSG_CREATED:
      if (s)
        Created(s);
      break;
    case FRAME_MSG_DESTROY:
      Destroy(hdr, s);
      break;
    default:
      if (!s)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
          if (data)
            DrawBackground(s, static_cast<const FrameBuildRecord*>(data));
          break;
        case FRAME_MSG_MOUSE_DOWN:
          if (data)
            OnMouseDown(s, static_cast<const FrameMouseMsg*>(data));
          return 1;
        case FRAME_MSG_MOUSE_MOVE:
          if (data)
            OnMouseMove(s, static_cast<const FrameMouseMsg*>(data));
          break;
        case FRAME_MSG_MOUSE_UP:
          if (data)
            OnMouseUp(s, static_cast<const FrameMouseMsg*>(data));
          return 1;
        case FRAME_MSG_DRAG_OVER:
          if (data) {
            const auto*    d = static_cast<const FrameDragMsg*>(data);
            uint32_t       hovered = 0;
            const uint32_t effect = Query(s, d, &hovered);
            // Queries that name no item leave the earlier id in place for the timer.
            if (hovered)
              s->hovered = hovered;
            SetDropHover(s, effect != 0);
            if (d->result)
              *reinterpret_cast<uint32_t*>(d->result) = effect;
          }
          return 1;
        case FRAME_MSG_DRAG_HOVER:
          // Each hover message restarts the half-second wait. Null data means the drag has left:
          // the timer stays off and the highlight is removed.
          FrameKillTimer(s->frame, TIMER_HOVER);
          if (data) {
            FrameSetTimer(s->frame, TIMER_HOVER, kHoverSeconds);
          } else {
            SetDropHover(s, false);
          }
          return 1;
        case FRAME_MSG_TIMER:
          if (data && static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_HOVER) {
            // The equipment pack opens on hover only for something that could go into it, so a
            // non-equippable item resting there causes no notification.
            if (SlotFacts(s).showsEquipPack && !InvItemFactsOf(s->hovered).equippable)
              return 1;
            FrameNotify(s->frame, INV_SLOT_NOTIFY_HOVER, s->item, nullptr);
          }
          return 1;
        case FRAME_MSG_DRAG_FEEDBACK:
          if (data)
            OnFeedback(s, static_cast<const FrameDragMsg*>(data));
          return 1;
        case FRAME_MSG_DROP:
          if (data)
            OnDrop(s, static_cast<const FrameDragMsg*>(data));
          return 1;
        case FRAME_MSG_DRAG_END: {
          // Saved first, as the slot must not be relied on once the drag has been torn down.
          const FrameId frame = s->frame;
          EndOwnDrag(s);
          if (FrameIsValid(frame))
            FrameNotify(frame, INV_SLOT_NOTIFY_DRAG_END, 0, nullptr);
          return 1;
        }
        case INV_SLOT_MSG_DRAG:
          if (data)
            OnUseDrag(s, static_cast<const InvSlotDrag*>(data));
          return 1;
        case INV_SLOT_MSG_BACKGROUND:
          s->background = Word(data);
          UpdateImage(s);
          return 1;
        case INV_SLOT_MSG_EQUIP_MASK:
          s->equipMask = Word(data);
          return 1;
        case INV_SLOT_MSG_FLAGS:
          // The dragging bit is the slot's own.
          s->flags = (Word(data) & ~INV_SLOT_DRAGGING) | (s->flags & INV_SLOT_DRAGGING);
          UpdateImage(s);
          return 1;
        case INV_SLOT_MSG_KEY:
          FrameSendMessage(s->frame, GM_ITEM_IMAGE_MSG_SET_KEY, data, nullptr);
          return 1;
        case INV_SLOT_MSG_ITEM:
          SetItem(s, Word(data));
          return 1;
        case INV_SLOT_MSG_BUSY:
          s->busy = Word(data);
          UpdateImage(s);
          return 1;
        case UI_MSG_ITEM_REMOVED:
          if (data && static_cast<const uint32_t*>(data)[1] == s->item && s->item &&
              (s->flags & INV_SLOT_DRAGGING)) {
            // The dragged item left its bag: the drag ends at once.
            EndOwnDrag(s);
            FrameDragEnd();
          }
          break;
        case UI_MSG_ITEM_ICON_CHANGED:
          if (s->item && data && *static_cast<const uint32_t*>(data) == s->item)
            FrameInvalidate(s->frame);
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
