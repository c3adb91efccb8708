// The inventory window: whose inventory is open, that character's equipment,
// the bags bar with its five bag buttons and the trash, and one open bag.
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"

namespace {

enum : uint32_t {
  KEY_OPEN_BAG_FIRST = 178,  // key commands 178 to 181 open bags 0 to 3
  KEY_OPEN_BAGS = 4,
  KEY_REMAP_KEYS = 117,
  TEXT_TITLE = 849,
  ART_TRASH_IMAGE = 19,
  TEXT_TITLE_OF = 51772,
  TEXT_TRASH_CONFIRM = 793,
  TEXT_YES = 23,
  TEXT_NO = 24,
  NAME_PARTS_ALL = 0,
  TRASH_CHILD_CONFIRM = 0,
  TRASH_STYLE_CONFIRM = 0x249000,  // OK (confirmed: notification 10) and Cancel
  DLG_NOTIFY_CONFIRMED = 10,
  DLG_MSG_TEXT = 72,
  DLG_MSG_OK = 77,
  DLG_MSG_CANCEL = 73,
  BAGS_CHILD_TRASH = 5,
  TYPE_BAG = 3,
};

// ---- the window ----

struct Window {
  FrameId  frame = 0;
  // A bag index below INV_BASIC_BAGS, which is also the child code of its pane, or INV_BAG_NONE
  // when no bag is open.
  uint32_t open = INV_BAG_NONE;
};

Window* GetWindow(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Window*>(*hdr->param) : nullptr; }
uint32_t Word(const void* data) { return (uint32_t)(uintptr_t)data; }

// The owner knows the answer and writes it through the pointer sent with the notification. If
// nobody writes, the zero stands and counts as not open.
bool AggregateOpen(const Window* w) {
  uint32_t answer = 0;
  FrameNotify(w->frame, INV_WND_NOTIFY_AGGREGATE, 0, &answer);
  return answer != 0;
}

// Opening or closing a pane changes both the window's height and where the children above it sit,
// so size and layout are both marked stale.
void Relayout(const Window* w) {
  FrameInvalidateSize(w->frame);
  FrameInvalidateLayout(w->frame);
}

// The bar keeps no link to the window; this message is how it learns which button to highlight.
// Send it after each change of open.
void TellBar(const Window* w) {
  if (FrameId bar = FrameGetChild(w->frame, INV_WND_CHILD_BAGS))
    FrameSendMessage(bar, FRAME_MSG_EX, (void*)(uintptr_t)w->open, nullptr);
}

// Hides the pane instead of destroying it, because a drag that started there may still be running.
// OnWindowNotify destroys the leftovers when that drag ends.
void HideOpen(Window* w) {
  if (w->open < INV_BASIC_BAGS)
    if (FrameId pane = FrameGetChild(w->frame, (int32_t)w->open))
      FrameShow(pane, false);
}

// Acts as a toggle: with bag 2 open, OpenBag(2) closes it and OpenBag(3) switches to 3. A bag that
// doesn't exist also leaves none open. Callers that only want to open must first compare with
// w->open.
void OpenBag(Window* w, uint32_t n) {
  HideOpen(w);
  if (n == w->open || !InvBagExists(n)) {
    w->open = INV_BAG_NONE;
  } else {
    w->open = n;
    // A pane hidden earlier is shown again; a new one is created only when none is left under this
    // child code.
    FrameId pane = FrameGetChild(w->frame, (int32_t)n);
    if (pane)
      FrameShow(pane, true);
    else
      pane = FrameCreate(w->frame, 0, (int32_t)n, InvBagProc, n, nullptr);
    if (!FrameIsValid(w->frame))
      return;
    FrameNotify(w->frame, INV_WND_NOTIFY_OPENED, n, nullptr);
    // Stored one higher than the index, so bag 0 is saved as 1 and 0 can mean that no bag was
    // chosen. Closing a bag does not write the preference.
    PrefSetValue(INV_PREF_OPEN_BAG, n + 1);
  }
  TellBar(w);
  Relayout(w);
}

// Closes without the toggle in OpenBag and leaves the saved preference alone, so the bag can be
// restored later.
void CloseOpen(Window* w) {
  HideOpen(w);
  w->open = INV_BAG_NONE;
  TellBar(w);
  Relayout(w);
}

// Keeps the equipment panel and the title on the same character. Agent 0, or one without a name,
// gives the plain title.
void ShowCharacter(const Window* w, uint32_t agent) {
  if (FrameId equipment = FrameGetChild(w->frame, INV_WND_CHILD_EQUIPMENT))
    FrameSendMessage(equipment, FRAME_MSG_EX, (void*)(uintptr_t)agent, nullptr);
  const wchar_t* name = agent ? CharCliGetCharacterName(agent) : nullptr;
  if (name)
    FrameSetTitle(w->frame, TextEncodeF(TEXT_TITLE_OF, TEXT_PARAM_SEG1, TextEncode(TEXT_TITLE), TEXT_PARAM_SEG1 + 1,
                                        name, 0));
  else
    FrameSetTitle(w->frame, TextEncode(TEXT_TITLE));
}

void CreateWindow(const FrameMsgHdr* hdr) {
  Window* w = new Window;
  // The pointer is stored before any child exists, because a child may notify the window while it
  // is being created.
  w->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(w);
  FrameCreate(w->frame, 0, INV_WND_CHILD_BAGS, InvBagsProc, 0, L"Inventory-Bags");
  FrameCreate(w->frame, 0, INV_WND_CHILD_EQUIPMENT, InvEquipmentProc, 0, L"Inventory-Equipment");
  FrameCreate(w->frame, 0, INV_WND_CHILD_GROUP, nullptr, 0, nullptr);
  FrameCreate(w->frame, 0, INV_WND_CHILD_ROSTER, GmPosseRosterProc, 0, nullptr);
  if (!FrameIsValid(w->frame))
    return;
  const uint32_t pref = PrefGetValue(INV_PREF_OPEN_BAG);
  const bool     aggregate = AggregateOpen(w);
  // A preference of 0 or 22 restores no bag. When the aggregate is open the saved bag is passed
  // over and the equipment pack is opened instead.
  if (pref == 0 || pref == 22 || aggregate) {
    if (aggregate && w->open != INV_BAG_EQUIP_PACK)
      OpenBag(w, INV_BAG_EQUIP_PACK);
  } else {
    const uint32_t bag = InvPrefOpenBag(pref);
    if (bag != INV_BAG_NONE && bag != w->open)
      OpenBag(w, bag);
  }
  if (!FrameIsValid(w->frame))
    return;
  // Stays 0 if there is no roster or it gives no answer, which ShowCharacter takes as no
  // particular character.
  uint32_t agent = 0;
  if (FrameId roster = FrameGetChild(w->frame, INV_WND_CHILD_ROSTER))
    FrameSendMessage(roster, POSSE_MSG_GET_SELECTED, nullptr, &agent);
  ShowCharacter(w, agent);
  for (uint32_t k = 0; k < KEY_OPEN_BAGS; ++k)
    FrameRegisterKey(w->frame, KEY_OPEN_BAG_FIRST + k, 0);
  FrameRegisterMessage(w->frame, UI_MSG_ITEM_BAGS_SWAPPED);
  FrameRegisterMessage(w->frame, UI_MSG_ITEM_BAG_REMOVED);
  // OpenBag has already told the bar if it ran; this covers the path on which no bag was opened.
  TellBar(w);
}

void OnWindowNotify(Window* w, const FrameNotifyRecord* n) {
  const int32_t code = n->childCode;
  // Child codes in this range are bag panes, since each pane is created with its bag index as
  // code.
  if (code >= 0 && code < (int32_t)INV_BASIC_BAGS) {
    if (n->notifyId == INV_BAG_NOTIFY_DRAG_END) {
      // The panes hidden while a drag from them ran go; the open one stays
      // (the drag may have ended in a pane a held drag opened).
      for (int32_t c = 0; c < (int32_t)INV_BASIC_BAGS; ++c)
        if (c != (int32_t)w->open)
          if (FrameId other = FrameGetChild(w->frame, c))
            FrameDestroy(other);
    } else if (n->notifyId == INV_BAG_NOTIFY_RESIZED) {
      Relayout(w);
    }
    return;
  }
  switch (code) {
    case INV_WND_CHILD_BAGS:
      if (n->notifyId == 6 && n->value < INV_BASIC_BAGS) {
        // The aggregate gives way to an ordinary bag but may stay beside the equipment pack. The
        // owner acts on this notification at once, hence the validity test that follows.
        if (n->value != INV_BAG_EQUIP_PACK)
          FrameNotify(w->frame, INV_WND_NOTIFY_CLOSE_AGGREGATE, 0, nullptr);
        // Clicking the button of the open bag does nothing; without the comparison OpenBag would
        // toggle it shut.
        if (FrameIsValid(w->frame) && n->value != w->open)
          OpenBag(w, n->value);
      } else if (n->notifyId == 7 && n->value < INV_BASIC_BAGS) {
        // Notification 7 is a held drag resting on a button. The bag opens so the item can be
        // dropped inside, while the pane the drag came from is merely hidden and survives until
        // the drag ends.
        if (n->value != w->open && InvBagExists(n->value) && !AggregateOpen(w)) {
          CloseOpen(w);
          OpenBag(w, n->value);
        }
      }
      break;
    case INV_WND_CHILD_EQUIPMENT:
      if (n->notifyId == 6)
        FrameNotify(w->frame, INV_WND_NOTIFY_EQUIP_SET, 0, nullptr);
      else if (n->notifyId == 7)
        FrameNotify(w->frame, INV_WND_NOTIFY_PVP_ITEM, 0, nullptr);
      break;
    case INV_WND_CHILD_ROSTER:
      if (n->notifyId == POSSE_NOTIFY_SELECTED)
        ShowCharacter(w, n->value);
      break;
    default:
      break;
  }
}

// From the top: the roster, 2 pixels, the group panel, the equipment panel,
// 5 pixels, the bags bar and, with a bag open, 8 pixels and the pane.
struct Stack {
  float width, height;
};
// Measuring and arranging share this one pass so that the reported height and the positions can't
// drift apart. With arrange false it only adds up sizes, and height is unused.
Stack Place(const Window* w, bool arrange, float height = 0) {
  const int32_t order[] = {INV_WND_CHILD_ROSTER, INV_WND_CHILD_GROUP, INV_WND_CHILD_EQUIPMENT,
                           INV_WND_CHILD_BAGS, (int32_t)w->open};
  const float   gapBefore[] = {0, 2, 0, 5, 8};
  float         width = 0;
  // These three set the width. The roster and the open pane don't widen the window; they are
  // measured at the width found here.
  for (int32_t code : {INV_WND_CHILD_GROUP, INV_WND_CHILD_EQUIPMENT, INV_WND_CHILD_BAGS})
    if (FrameId c = FrameGetChild(w->frame, code)) {
      FramePoint size = {};
      FrameMeasureUnbounded(&size, c);
      width = size.x > width ? size.x : width;
    }
  float y = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    // With no bag open the last entry of order is no child code, so it must not be looked up.
    if (i == 4 && w->open >= INV_BASIC_BAGS)
      break;
    const FrameId c = FrameGetChild(w->frame, order[i]);
    if (!c)
      continue;
    FramePoint size = {};
    FrameMeasure(&size, c, FramePoint{width, 10000});
    // The gap is added only for a child that exists, so an absent panel leaves no empty strip.
    y += gapBefore[i];
    // y counts down from the top and is turned round here. In a height of 300, a roster 40 high
    // gets origin 260; a group 50 high after the 2 pixel gap has y = 42 and gets 300 - 42 - 50 =
    // 208.
    if (arrange)  // the frame system's y runs up
      FrameSetRectOrigin(c, FramePoint{0, height - y - size.y}, FramePoint{width, size.y});
    y += size.y;
  }
  return {width, y};
}

// ---- the bags bar ----

struct Bar {
  FrameId  frame = 0;
  // The item id of the bag on each button, 0 for an empty place. It is filled at creation and then
  // kept current by OnBarUi alone.
  uint32_t bag[INV_BASIC_BAGS] = {};
};
Bar* GetBar(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Bar*>(*hdr->param) : nullptr; }

// Sends a button its whole state each time, so callers need not know what changed. The selected
// background replaces the button's usual kind while its bag is open.
void ShowButton(const Bar* b, uint32_t n, uint32_t open) {
  if (FrameId button = FrameGetChild(b->frame, (int32_t)n)) {
    FrameSendMessage(button, INV_SLOT_MSG_ITEM, (void*)(uintptr_t)b->bag[n], nullptr);
    FrameSendMessage(button, INV_SLOT_MSG_FLAGS, (void*)(uintptr_t)(INV_SLOT_EMPTY_BAGS | INV_SLOT_FULL_BAGS | INV_SLOT_ITEMS),
                     nullptr);
    const uint32_t kind = n == open ? (uint32_t)INV_BG_BAG_SELECTED : INV_BAGS_BAR_KIND[n];
    FrameSendMessage(button, INV_SLOT_MSG_BACKGROUND, (void*)(uintptr_t)kind, nullptr);
  }
}

// Searches the table backwards: the index is a key and the value is its command. If entry 50 holds
// 179, button 1 gets key 50, and the lowest matching key wins. The fifth button has no command and
// gets 0, as does a bag with no key assigned.
void KeyLabels(const Bar* b) {
  uint32_t remap[KEY_REMAP_KEYS] = {};
  FrameKeyGetRemapTable(KEY_REMAP_KEYS, remap);
  for (uint32_t n = 0; n < INV_BASIC_BAGS; ++n) {
    uint32_t key = 0;
    for (uint32_t k = 0; n < KEY_OPEN_BAGS && k < KEY_REMAP_KEYS && !key; ++k)
      if (remap[k] == KEY_OPEN_BAG_FIRST + n)
        key = k;
    if (FrameId button = FrameGetChild(b->frame, (int32_t)n))
      FrameSendMessage(button, INV_SLOT_MSG_KEY, (void*)(uintptr_t)key, nullptr);
  }
}

void CreateBar(const FrameMsgHdr* hdr) {
  Bar* b = new Bar;
  b->frame = hdr->frameId;
  *hdr->param = reinterpret_cast<uintptr_t>(b);
  // Set before any button is shown, because OpenOf reads it for each later update and no bag is
  // open yet.
  FrameSetUserData(b->frame, INV_BAG_NONE);
  static const wchar_t* const kNames[INV_BASIC_BAGS] = {L"Slot1", L"Slot2", L"Slot3", L"Slot4", L"Slot5"};
  for (uint32_t n = 0; n < INV_BASIC_BAGS; ++n) {
    FrameId button = FrameCreate(b->frame, 0, (int32_t)n, InvSlotProc, 0, kNames[n]);
    if (button)
      FrameSetRectOrigin(button, FramePoint{4 + n * INV_PITCH_X, 4}, FramePoint{INV_CELL_W, INV_CELL_H});
  }
  // Starts 4 pixels after the last button's pitch. With its 32 pixels and a right margin of 4 this
  // adds up to the width reported for FRAME_MSG_MEASURE, so change both together.
  if (FrameId trash = FrameCreate(b->frame, 0, BAGS_CHILD_TRASH, InvTrashProc, 0, L"Trash"))
    FrameSetRectOrigin(trash, FramePoint{4 + 5 * INV_PITCH_X + 4, 12}, FramePoint{32, 32});
  for (uint32_t n = 0; n < INV_BASIC_BAGS; ++n) {
    // Without an inventory there is no bag to ask for, and 0 shows the button as empty.
    b->bag[n] = ItemCliHasInventory() ? ItemCliGetBagId((int32_t)n) : 0;
    ShowButton(b, n, INV_BAG_NONE);
  }
  KeyLabels(b);
  FrameRegisterMessage(b->frame, UI_MSG_ITEM_BAG_ADDED);
  FrameRegisterMessage(b->frame, UI_MSG_ITEM_BAGS_SWAPPED);
  FrameRegisterMessage(b->frame, UI_MSG_ITEM_BAG_REMOVED);
}

// The open bag the window last told (kept as the bar's user data).
uint32_t OpenOf(const Bar* b) { return FrameGetUserData(b->frame); }

// A drop on button n: the bag-button rules, or a move into that bag.
void DropOnButton(const Bar* b, uint32_t n, uint32_t item, bool split) {
  // The item is looked up again because its id arrives through a notification and may no longer be
  // valid.
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  if (!data) {
    LogMsg(1, "Bags bar: the dropped item %u is gone", item);
    return;
  }
  const bool isBag = data->type == TYPE_BAG;
  // For anything but a bag these stay at their starting values, which tells InvBagButtonDrop that
  // no equipped bag is involved.
  uint32_t   ownBagSlot = INV_BAG_NONE, count = 0;
  if (isBag)
    ItemCliGetOwnedBagInfo(item, &ownBagSlot, &count);
  const uint32_t equipSlot = ItemCliGetEquippedSlot(item);
  // InvBagButtonDrop only decides; the requests are made here. It weighs the dragged bag's own
  // place and contents, the slot an item is worn in, and whether this button already holds a bag.
  switch (InvBagButtonDrop(isBag, ownBagSlot, count, equipSlot, b->bag[n] != 0)) {
    case InvBagDrop::MoveBag:
      ItemCliBagSlotRequest((int32_t)ownBagSlot, (int32_t)n);
      return;
    case InvBagDrop::BagIntoBag:
      ItemCliMoveBagItem(item, (int32_t)n, (int32_t)INV_ANY_POSITION);
      return;
    case InvBagDrop::EquipBag:
      ItemCliEquipBag(item, (int32_t)n);
      return;
    case InvBagDrop::Unequip:
      GmItemUnequip(ItemCliGetOwnerAgent(item), equipSlot, (int32_t)n, INV_ANY_POSITION);
      return;
    case InvBagDrop::Refused:
      return;
    case InvBagDrop::Move: {
      // Words are item, target bag, position and whether to ask for a quantity. The last depends
      // on both the split request and the size of the stack.
      uint32_t words[4] = {item, n, INV_ANY_POSITION, InvAskQuantity(split, ItemCliGetQuantity(item)) ? 1u : 0u};
      FrameBroadcastMessage(UI_MSG_INV_MOVE_ITEM, words, nullptr);
      return;
    }
  }
}

void OnBarNotify(const Bar* b, const FrameNotifyRecord* n) {
  // Filters out the trash, which is a child of the same bar with code 5.
  if (n->childCode < 0 || n->childCode >= (int32_t)INV_BASIC_BAGS)
    return;
  const uint32_t button = (uint32_t)n->childCode;
  switch (n->notifyId) {
    case INV_SLOT_NOTIFY_CLICK:
      FrameNotify(b->frame, 6, button, nullptr);
      break;
    case INV_SLOT_NOTIFY_HOVER:
      FrameNotify(b->frame, 7, button, nullptr);
      break;
    case INV_SLOT_NOTIFY_MOVE:
    case INV_SLOT_NOTIFY_EQUIP:
      // The two notifications carry the item differently: a move points to {item, split}, while an
      // equip has the id in value and can't split.
      if (n->data && n->notifyId == INV_SLOT_NOTIFY_MOVE)
        DropOnButton(b, button, static_cast<const uint32_t*>(n->data)[0],
                     static_cast<const uint32_t*>(n->data)[1] != 0);
      else
        DropOnButton(b, button, n->value, false);
      break;
    default:
      break;
  }
}

// Keeps the cached ids in step with the inventory. Word 1 is a bag slot; word 2 is the new bag's
// id for an added bag but the other slot for a swap. Slots outside the five buttons are ignored.
void OnBarUi(Bar* b, uint32_t msgId, const uint32_t* w) {
  if (!w)
    return;
  const uint32_t open = OpenOf(b);
  switch (msgId) {
    case UI_MSG_ITEM_BAG_ADDED:
      if (w[1] < INV_BASIC_BAGS) {
        b->bag[w[1]] = w[2];
        ShowButton(b, w[1], open);
      }
      break;
    case UI_MSG_ITEM_BAGS_SWAPPED:
      if (w[1] < INV_BASIC_BAGS && w[2] < INV_BASIC_BAGS) {
        // Both cached ids change before either button is refreshed, since ShowButton reads them
        // from the cache.
        const uint32_t t = b->bag[w[1]];
        b->bag[w[1]] = b->bag[w[2]];
        b->bag[w[2]] = t;
        ShowButton(b, w[1], open);
        ShowButton(b, w[2], open);
      }
      break;
    case UI_MSG_ITEM_BAG_REMOVED:
      if (w[1] < INV_BASIC_BAGS) {
        b->bag[w[1]] = 0;
        ShowButton(b, w[1], open);
      }
      break;
    default:
      break;
  }
}

// ---- the trash ----

uint32_t TrashQuery(const FrameDragMsg* d) {
  const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
  if (!item || !ItemCliValidate(item))
    return INV_DROP_REFUSED;
  uint32_t ownBagSlot = INV_BAG_NONE, count = 0;
  ItemCliGetOwnedBagInfo(item, &ownBagSlot, &count);
  // The drag kind, the number of items in a bag and the bag's own slot decide the answer; for
  // other items the defaults set above may stand.
  return InvTrashQuery((uint32_t)d->userValue, count, ownBagSlot);
}

void AskTrash(FrameId trash, uint32_t item) {
  // Only one question is open at a time: a second drop replaces the first, whose item is then left
  // alone.
  if (FrameId old = FrameGetChild(trash, TRASH_CHILD_CONFIRM))
    FrameDestroy(old);
  const FrameId box = FrameCreate(trash, TRASH_STYLE_CONFIRM, TRASH_CHILD_CONFIRM, UiCtlMsgDlgProc, 0, nullptr);
  if (!box)
    return;
  FrameSubclass(box, UiCtlDlgProc, 0);
  // The dialog itself remembers the item. InvTrashProc has no state and reads the id back from
  // here when the answer comes.
  FrameSetUserData(box, item);
  const wchar_t* name = ItemCliComposeName(item, NAME_PARTS_ALL, 0);
  FrameSendMessage(box, DLG_MSG_TEXT,
                   (void*)(name ? TextEncodeF(TEXT_TRASH_CONFIRM, TEXT_PARAM_SEG1, name, 0)
                                : TextEncode(TEXT_TRASH_CONFIRM)),
                   nullptr);
  FrameSendMessage(box, DLG_MSG_OK, (void*)TextEncode(TEXT_YES), nullptr);
  FrameSendMessage(box, DLG_MSG_CANCEL, (void*)TextEncode(TEXT_NO), nullptr);
}

}  // namespace

// Creation builds the state, and until then messages pass straight through. Afterwards requests to
// open bags come in as keys, child notifications or window messages, and all end in OpenBag or
// CloseOpen.
int InventoryProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Window* w = GetWindow(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreateWindow(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      if (w) {
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_BAGS_SWAPPED);
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_BAG_REMOVED);
        delete w;
        *hdr->param = 0;
      }
      break;
    default:
      if (!w)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY:
          if (data)
            OnWindowNotify(w, static_cast<const FrameNotifyRecord*>(data));
          return 1;
        case FRAME_MSG_KEY_DOWN:
          if (data) {
            const uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
            if (key >= KEY_OPEN_BAG_FIRST && key < KEY_OPEN_BAG_FIRST + KEY_OPEN_BAGS) {
              const uint32_t bag = key - KEY_OPEN_BAG_FIRST;
              if (InvBagExists(bag)) {
                FrameNotify(w->frame, INV_WND_NOTIFY_CLOSE_AGGREGATE, 0, nullptr);
                // The keys open but never close: pressing the key of the open bag changes nothing.
                if (FrameIsValid(hdr->frameId) && bag != w->open)
                  OpenBag(w, bag);
              }
              return 1;
            }
          }
          break;
        case FRAME_MSG_DRAG_OVER:
          if (data) {
            const auto* d = static_cast<const FrameDragMsg*>(data);
            // The window itself takes only drags of the outside kind. Answering 0 for the rest
            // marks the space between its panels as no target.
            if (d->result)
              *reinterpret_cast<uint32_t*>(d->result) =
                  d->userValue == INV_DRAG_OUTSIDE ? (uint32_t)INV_DROP_ACCEPT : 0u;
          }
          return 1;
        case FRAME_MSG_MEASURE:
          if (data) {
            const auto* m = static_cast<const FrameMeasureRecord*>(data);
            const Stack s = Place(w, false);
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 1;
          }
          break;
        case FRAME_MSG_ARRANGE:
          if (data)
            Place(w, true, static_cast<const FrameArrangeRecord*>(data)->clientHeight);
          break;
        case INV_WND_MSG_AGGREGATE_CREATED:
          // With no bag open nothing happens, so the aggregate doesn't bring up the equipment pack
          // by itself here.
          if (w->open != INV_BAG_NONE && w->open != INV_BAG_EQUIP_PACK) {
            CloseOpen(w);
            OpenBag(w, INV_BAG_EQUIP_PACK);
          }
          return 1;
        case INV_WND_MSG_AGGREGATE_DESTROYED: {
          const uint32_t bag = InvPrefOpenBag(PrefGetValue(INV_PREF_OPEN_BAG));
          // The comparison guards against the toggle: if the preferred bag is already open,
          // OpenBag would close it.
          if (bag != INV_BAG_NONE && bag != w->open)
            OpenBag(w, bag);
          return 1;
        }
        case INV_WND_MSG_OPEN:
        case INV_WND_MSG_TOGGLE: {
          const uint32_t bag = Word(data);
          AggregateOpen(w);
          if (!FrameIsValid(hdr->frameId) || !InvBagOpenable(bag))
            return 1;
          // Toggle relies on OpenBag closing a bag that is already open, while a plain open
          // request must skip that case.
          if (hdr->msgId == INV_WND_MSG_TOGGLE || bag != w->open)
            OpenBag(w, bag);
          return 1;
        }
        case UI_MSG_ITEM_BAGS_SWAPPED:
        case UI_MSG_ITEM_BAG_REMOVED:
          if (data) {
            const uint32_t* u = static_cast<const uint32_t*>(data);
            // A swap names two slots and a removal only one, so the second word is read just for
            // swaps. With bag 2 open, a swap of 0 and 2 closes it.
            const bool      names = u[1] == w->open || (hdr->msgId == UI_MSG_ITEM_BAGS_SWAPPED && u[2] == w->open);
            if (w->open != INV_BAG_NONE && names)
              CloseOpen(w);
          }
          break;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

// Its state is the cached ids in Bar plus the open index in the frame's user data. Clicks and
// hovers go up to the window, which answers with FRAME_MSG_EX, so the bar doesn't decide which bag
// opens.
int InvBagsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Bar* b = GetBar(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      CreateBar(hdr);
      return 0;
    case FRAME_MSG_DESTROY:
      if (b) {
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_BAG_ADDED);
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_BAGS_SWAPPED);
        FrameUnregisterMessage(hdr->frameId, UI_MSG_ITEM_BAG_REMOVED);
        delete b;
        *hdr->param = 0;
      }
      break;
    default:
      if (!b)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_CHILD_NOTIFY:
          if (data)
            OnBarNotify(b, static_cast<const FrameNotifyRecord*>(data));
          return 1;
        case FRAME_MSG_KEY_REMAP:
          KeyLabels(b);
          break;
        case FRAME_MSG_MEASURE:
          if (data) {
            const auto* m = static_cast<const FrameMeasureRecord*>(data);
            m->size[0] = 4 + 5 * INV_PITCH_X + 4 + 32 + 4;
            m->size[1] = INV_CELL_H + 8;
            return 1;
          }
          break;
        case FRAME_MSG_EX: {
          const uint32_t open = Word(data);
          FrameSetUserData(b->frame, open);
          // All buttons are refreshed, as the one selected before must lose its highlight too.
          for (uint32_t n = 0; n < INV_BASIC_BAGS; ++n)
            ShowButton(b, n, open);
          return 1;
        }
        default:
          // Message ids from this value up are passed to OnBarUi, which ignores those it doesn't
          // handle.
          if (hdr->msgId >= 0x10000000u)
            OnBarUi(b, hdr->msgId, static_cast<const uint32_t*>(data));
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

// Keeps no state of its own. A drop only raises the question, and the item is destroyed when the
// dialog's confirmation arrives.
int InvTrashProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED:
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP | FRAME_MOUSE_HOVER, 0);
      break;
    case FRAME_MSG_BUILD_CONTENT:
      // The trash's picture: the last image of the slot backgrounds, which no
      // slot kind uses (the bags bar's buttons hold the list).
      if (data && (static_cast<const FrameBuildRecord*>(data)->layers & 1))
        InvSlotDrawImage(hdr->frameId, static_cast<const FrameBuildRecord*>(data)->clientRect, ART_TRASH_IMAGE);
      break;
    case FRAME_MSG_DRAG_OVER:
      if (data) {
        const auto* d = static_cast<const FrameDragMsg*>(data);
        if (d->result)
          *reinterpret_cast<uint32_t*>(d->result) = TrashQuery(d);
      }
      return 1;
    case FRAME_MSG_DROP:
      if (data) {
        const auto* d = static_cast<const FrameDragMsg*>(data);
        // The rules are checked again at the drop, because the item may have gone or a bag may
        // have been filled since the last drag-over.
        if (TrashQuery(d) == INV_DROP_DESTROY)
          AskTrash(hdr->frameId, *static_cast<const uint32_t*>(d->data));
      }
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (data) {
        const auto* n = static_cast<const FrameNotifyRecord*>(data);
        // childId is the dialog's frame, whose user data holds the item id stored by AskTrash. Any
        // other notification leaves the item untouched.
        if (n->childCode == TRASH_CHILD_CONFIRM && n->notifyId == DLG_NOTIFY_CONFIRMED)
          ItemCliDestroyItem(FrameGetUserData(n->childId));
      }
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
