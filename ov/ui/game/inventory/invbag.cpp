// The bag pane: the items of one bag slot as a grid of inventory slots,
// turning what the slots report into move, page and use requests.
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/ui.h"

namespace {

enum : uint32_t {
  ART_BAG_BACKGROUND = 134698,
  // The flags every cell gets. UpdateCell adds INV_SLOT_OVERLAY1 for items that belong to an
  // equipment set.
  CELL_FLAGS = INV_SLOT_EMPTY_BAGS | INV_SLOT_ITEMS | INV_SLOT_NO_EQUIPPED | INV_SLOT_QUANTITY,
  NAME_PARTS_BAG = 2,
  UI_MSG_TRADE_OFFERED = 0x10000102,
  UI_MSG_TRADE_WITHDRAWN = 0x10000103,
  UI_MSG_FLAG_PREF = 0x1000013F,
  PREF_SHOW_RARITY = 88,
  KEY_OPEN_BAG_FIRST = 178,  // key commands 178 to 182 open bags 0 to 4
  TYPE_BAG = 3,
  TYPE_DYE = 10,
  BAG_POSITIONS_MAX = 1000,  // more than any bag; a larger size is refused
};
// Create registers these and the destroy case of InvBagProc unregisters them from the same table.
// OnUiMessage holds the matching cases.
constexpr uint32_t kMessages[] = {UI_MSG_ITEM_BAG_COMPACTED, UI_MSG_ITEM_BAGS_SWAPPED, UI_MSG_ITEM_BAG_REMOVED,
                                  UI_MSG_ITEM_BAG_RESIZED,   UI_MSG_ITEM_ADDED,        UI_MSG_ITEM_REMOVED,
                                  UI_MSG_TRADE_OFFERED,      UI_MSG_TRADE_WITHDRAWN,   UI_MSG_ITEM_CHANGED,
                                  UI_MSG_FLAG_PREF};

struct Pane {
  FrameId               frame = 0;
  // INV_BAG_NONE marks a refused pane, for which InvBagProc handles nothing but create and
  // destroy.
  uint32_t              bagSlot = INV_BAG_NONE;
  // The item id at each position, 0 for an empty one. Its size is also the number of cells, so it
  // may change only together with them; code that re-reads the bag without recreating the cells
  // puts the old size back.
  std::vector<uint32_t> slotItem;
};

// Null before Create has stored the pane and after destroy has cleared the parameter.
Pane* Get(const FrameMsgHdr* hdr) { return hdr->param ? reinterpret_cast<Pane*>(*hdr->param) : nullptr; }
const uint32_t* Words(const void* data) { return static_cast<const uint32_t*>(data); }

void Play(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  UiPlaySound(name, false);
}

// Refreshes slotItem only. The caller has to bring the cells in line, through UpdateCell when the
// count is unchanged or DestroyCells and CreateCells when it is not. Without an inventory the pane
// ends up with no positions.
void ReadItems(Pane* p) {
  CArray<uint32_t> items;
  if (ItemCliHasInventory())
    ItemCliGetBagItems((int32_t)p->bagSlot, &items);
  uint32_t n = items.Count();
  // An oversized bag is still shown, cut to its first BAG_POSITIONS_MAX positions.
  if (n > BAG_POSITIONS_MAX) {
    LogMsg(2, "Bag pane: bag slot %u of %u positions, %u shown", p->bagSlot, n, BAG_POSITIONS_MAX);
    n = BAG_POSITIONS_MAX;
  }
  p->slotItem.assign(n, 0);
  for (uint32_t i = 0; i < n; ++i)
    p->slotItem[i] = items[i];
}

// Cells start at child code 2, so position 5 is child 7. CreateCells uses the same offset and
// OnSlotNotify takes it off again; the three must agree.
FrameId Cell(const Pane* p, uint32_t index) { return FrameGetChild(p->frame, (int32_t)index + 2); }

// Pushes one position's item and flags to its cell. The index must be below the size of slotItem,
// as it is not checked here.
void UpdateCell(const Pane* p, uint32_t index) {
  const FrameId cell = Cell(p, index);
  if (!cell)
    return;
  const uint32_t item = p->slotItem[index];
  uint32_t       flags = CELL_FLAGS;
  // The item is validated first because the item client's queries assert an item they know. The
  // flags are sent whole each time, so the overlay goes away when the item does.
  if (item && ItemCliValidate(item) && ItemCliGetEquipSetMask(item))
    flags |= INV_SLOT_OVERLAY1;
  FrameSendMessage(cell, INV_SLOT_MSG_ITEM, (void*)(uintptr_t)item, nullptr);
  FrameSendMessage(cell, INV_SLOT_MSG_FLAGS, (void*)(uintptr_t)flags, nullptr);
}

// The position of an item in this pane; false when it is not here.
bool Find(const Pane* p, uint32_t item, uint32_t* index) {
  // An id of 0 is never found, since it would otherwise match the first empty position.
  for (uint32_t i = 0; i < p->slotItem.size(); ++i)
    if (item && p->slotItem[i] == item) {
      *index = i;
      return true;
    }
  return false;
}

// Marks the cells of items already in the player's trade offer. It sets the mark but never clears
// it, so it suits freshly created cells; later changes arrive through UI_MSG_TRADE_OFFERED and
// UI_MSG_TRADE_WITHDRAWN.
void MarkTraded(const Pane* p) {
  uint32_t         gold = 0, count = 0;
  const TradeItem* items = nullptr;
  TradeCliGetPlayerOffer(&gold, &count, &items);
  for (uint32_t k = 0; items && k < count; ++k) {
    uint32_t i;
    if (Find(p, items[k].itemId, &i))
      if (FrameId cell = Cell(p, i))
        FrameSendMessage(cell, INV_SLOT_MSG_BUSY, (void*)1, nullptr);
  }
}

// A basic bag's pane: the bag item's name, and the first key bound to the
// command opening that bag as its hot-key label (none when unbound).
void RefreshTitle(const Pane* p) {
  // Slots past INV_BAG_EQUIP_PACK have no open command here, so their panes get neither label nor
  // title. For the others the command is 178 plus the slot, for example 180 for slot 2.
  if (p->bagSlot > INV_BAG_EQUIP_PACK)
    return;
  uint32_t index = 0, key = 0;
  if (!FrameEnumKeyMappings(KEY_OPEN_BAG_FIRST + p->bagSlot, &index, &key))
    key = CONST_KEY_TERM;  // no key: the empty name
  // Set before the inventory test, so the key label is right even while there is no bag to name.
  FrameSetHotkey(p->frame, ConstKeyGetInfoChecked(key));
  if (!ItemCliHasInventory())
    return;
  // With no bag or no name the title stays as it was.
  const uint32_t bag = ItemCliGetBagId((int32_t)p->bagSlot);
  if (const wchar_t* name = bag ? ItemCliComposeName(bag, NAME_PARTS_BAG, 0) : nullptr)
    FrameSetTitle(p->frame, name);
}

// Expects slotItem to be current and no cells to exist. The trade marks come last because they
// need both the cells and the item ids.
void CreateCells(Pane* p) {
  for (uint32_t i = 0; i < p->slotItem.size(); ++i)
    FrameCreate(p->frame, 0, (int32_t)i + 2, InvSlotProc, 0, nullptr);
  for (uint32_t i = 0; i < p->slotItem.size(); ++i)
    UpdateCell(p, i);
  MarkTraded(p);
}

// Finds the cells through the size of slotItem, so it must run before ReadItems changes that size;
// otherwise surplus cells would stay behind.
void DestroyCells(const Pane* p) {
  for (uint32_t i = 0; i < p->slotItem.size(); ++i)
    if (FrameId cell = Cell(p, i))
      FrameDestroy(cell);
}

InvBagLayout Layout(const Pane* p, float width) {
  const bool     continuous = FrameTestStyles(p->frame, INV_BAG_STYLE_CONTINUOUS) != 0;
  const uint32_t columns = InvBagColumns(FrameTestStyles(p->frame, INV_BAG_STYLE_WIDE) != 0, width);
  // A continuous pane starts where the bags before it end: for bag slot 2, with sizes 20 and 5 in
  // slots 0 and 1, before is 25. Otherwise it stays 0.
  uint32_t       before = 0;
  if (continuous && ItemCliHasInventory())
    for (uint32_t b = 0; b < p->bagSlot && b < INV_BAG_NONE; ++b)
      before += ItemCliGetBagSize((int32_t)b);
  return InvBagMeasure((uint32_t)p->slotItem.size(), columns, continuous, before);
}

// Cells from the top down (the frame system's y runs up).
void Arrange(const Pane* p, float width, float height) {
  const bool         continuous = FrameTestStyles(p->frame, INV_BAG_STYLE_CONTINUOUS) != 0;
  // The same Layout answers FRAME_MSG_MEASURE, so at equal widths the cells fit the size the pane
  // asked for.
  const InvBagLayout l = Layout(p, width);
  for (uint32_t i = 0; i < p->slotItem.size(); ++i)
    if (FrameId cell = Cell(p, i)) {
      float x, y;
      InvBagCellPos(l, continuous, i, &x, &y);
      FrameSetRectOrigin(cell, FramePoint{x, height - y - INV_CELL_H}, FramePoint{INV_CELL_W, INV_CELL_H});
    }
}

void BroadcastMove(const Pane* p, uint32_t item, uint32_t position, bool split) {
  if (!item || !ItemCliValidate(item)) {
    LogMsg(1, "Bag pane: the item %u to move is gone", item);
    return;
  }
  // Item, target bag slot, target position, and whether to ask for a quantity. Nothing changes in
  // the pane yet: slotItem follows when the item messages arrive.
  uint32_t words[4] = {item, p->bagSlot, position, InvAskQuantity(split, ItemCliGetQuantity(item)) ? 1u : 0u};
  FrameBroadcastMessage(UI_MSG_INV_MOVE_ITEM, words, nullptr);
}

// `packed`, `itemFlags`: a dye's colour, whose shift tints the cursor.
void StartUseDrag(const Pane* p, uint32_t index, const InvUseAction& a, uint32_t packed, uint32_t itemFlags) {
  const FrameId cell = Cell(p, index);
  if (!cell)
    return;
  HGrTexture texture = nullptr;
  if (a.art) {
    wchar_t name[3];
    FileIdToName(a.art, name);
    texture = GrTextureLoad(name, a.textureFlags);
  }
  // The colours can be adjusted only in a texture loaded with GR_TEXTURE_ENABLE_MODIFICATION, so a
  // tint without that flag is passed over.
  if (texture && a.tint && (a.textureFlags & GR_TEXTURE_ENABLE_MODIFICATION)) {
    ConstColorShift shift;
    ConstItemColorGetShift(packed, itemFlags, 0, &shift);
    GrTextureAdjustColor(texture, shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness);
  }
  // The drag starts even when there is no art or the load gave nothing; the cell then receives a
  // null texture.
  const InvSlotDrag drag = {a.kind, texture};
  FrameSendMessage(cell, INV_SLOT_MSG_DRAG, (void*)&drag, nullptr);
  // Gives up the reference from GrTextureLoad once the message has been handled. A slot that keeps
  // the texture longer has to hold a reference of its own.
  if (texture)
    HandleRelease(reinterpret_cast<HandleRec*>(texture));
  if (a.sound)
    Play(a.sound);
}

// Gathers the facts of the item, lets InvUseActionOf choose what a double click means, and carries
// that out. The item is checked first because it may have gone since the cell was filled.
void UseAction(const Pane* p, uint32_t index) {
  const uint32_t item = p->slotItem[index];
  if (!item || !ItemCliValidate(item)) {
    LogMsg(1, "Bag pane: the item %u to use is gone", item);
    return;
  }
  const InvItemFacts facts = InvItemFactsOf(item);
  uint32_t           packed = 0;
  if (facts.type == TYPE_DYE)
    ItemCliGetDyeColor(item, &packed);
  // Anything but a dye counts as identity, and its packed colour stays 0. A dye's colour is
  // compared together with its flags.
  const bool         identity = facts.type != TYPE_DYE || ConstItemColorIsIdentity(packed, facts.flags);
  const InvUseAction a = InvUseActionOf(facts, identity);
  switch (a.use) {
    case InvUse::Drag:
      StartUseDrag(p, index, a, packed, facts.flags);
      break;
    case InvUse::UseItem:
      ItemCliUseToolItem(item);
      break;
    case InvUse::Equip: {
      // The controlled agent is the default. The first broadcast passes agent as its result, so a
      // listener can name another before the second broadcast sends the item to it.
      uint32_t agent = CharCliAgentGetControlled();
      FrameBroadcastMessage(UI_MSG_INV_EQUIP_AGENT, nullptr, &agent);
      uint32_t words[2] = {item, agent};
      FrameBroadcastMessage(UI_MSG_INV_EQUIP_ITEM, words, nullptr);
      break;
    }
    case InvUse::EquipBag:
      ItemCliEquipBag(item, -1);
      break;
    case InvUse::Nothing:
      break;
  }
}

void OnSlotNotify(Pane* p, const FrameNotifyRecord* n) {
  // Codes 0 and 1 are not cells, and taking 2 from them would wrap to a huge index.
  if (n->childCode < 2)
    return;
  const uint32_t index = (uint32_t)n->childCode - 2;
  if (index >= p->slotItem.size())
    return;
  switch (n->notifyId) {
    case INV_SLOT_NOTIFY_PAGE:
      if (n->data) {
        const uint32_t* rec = Words(n->data);
        // The two words from the slot are passed on unread, with this bag and the reporting cell's
        // position as the target.
        ItemCliMovePageToBag(rec[0], rec[1], (int32_t)p->bagSlot, index);
      }
      break;
    case INV_SLOT_NOTIFY_DOUBLE:
      UseAction(p, index);
      break;
    case INV_SLOT_NOTIFY_MOVE:
      // Word 0 is the item and word 1 the split flag. The target position is that of the cell that
      // reports, not part of the data.
      if (n->data)
        BroadcastMove(p, Words(n->data)[0], index, Words(n->data)[1] != 0);
      break;
    case INV_SLOT_NOTIFY_DRAG_END:
      FrameNotify(p->frame, INV_BAG_NOTIFY_DRAG_END, 0, nullptr);
      break;
    default:
      break;
  }
}

// A position the server names in this bag; out-of-range ones are logged.
bool Position(const Pane* p, uint32_t position, const char* what) {
  // Callers index slotItem with the position right after this test, so a false answer must stop
  // them.
  if (position < p->slotItem.size())
    return true;
  LogMsg(2, "Bag pane: %s at position %u of bag slot %u (of %u), ignored", what, position, p->bagSlot,
         (uint32_t)p->slotItem.size());
  return false;
}

// Answers whether the pane still exists.
bool OnUiMessage(Pane* p, uint32_t msgId, const void* data) {
  // May be null, so each case tests w before reading a word.
  const uint32_t* w = Words(data);
  switch (msgId) {
    case UI_MSG_ITEM_BAG_COMPACTED:
      if (w && w[1] == p->bagSlot) {
        // Compacting moves items without recreating cells, so the old size is kept: with 20 cells,
        // a list of 25 is cut to 20 and a list of 15 is filled up with five zeros.
        const size_t before = p->slotItem.size();
        ReadItems(p);
        if (p->slotItem.size() != before) {
          p->slotItem.resize(before, 0);  // the cells stay; the next resize recreates them
        }
        for (uint32_t i = 0; i < p->slotItem.size(); ++i)
          UpdateCell(p, i);
      }
      return true;
    case UI_MSG_ITEM_BAGS_SWAPPED:
      // A pane on either side of the swap removes itself instead of reloading; the aggregate list
      // rebuilds its panes on the same message. Destroying the frame frees p, hence the false.
      if (w && (w[1] == p->bagSlot || w[2] == p->bagSlot)) {
        FrameDestroy(p->frame);
        return false;
      }
      return true;
    case UI_MSG_ITEM_BAG_REMOVED:
      if (w && w[1] == p->bagSlot) {
        FrameDestroy(p->frame);
        return false;
      }
      return true;
    case UI_MSG_ITEM_BAG_RESIZED:
      if (w && w[1] == p->bagSlot) {
        // The order matters: the old size finds the old cells, then the new list is read, then
        // cells are made for it. The parent is notified last, when the pane is complete.
        DestroyCells(p);
        ReadItems(p);
        CreateCells(p);
        FrameInvalidateSize(p->frame);
        FrameNotify(p->frame, INV_BAG_NOTIFY_RESIZED, 0, nullptr);
      }
      return true;
    case UI_MSG_ITEM_ADDED:
      // Word 1 is the item, word 2 the bag slot and word 3 the position. Whatever the position
      // held is overwritten.
      if (w && w[2] == p->bagSlot && Position(p, w[3], "an item placed")) {
        p->slotItem[w[3]] = w[1];
        UpdateCell(p, w[3]);
      }
      return true;
    case UI_MSG_ITEM_REMOVED:
      // Cleared by position alone; the item id in the message is not compared.
      if (w && w[2] == p->bagSlot && Position(p, w[3], "an item removed")) {
        p->slotItem[w[3]] = 0;
        UpdateCell(p, w[3]);
      }
      return true;
    case UI_MSG_TRADE_OFFERED:
    case UI_MSG_TRADE_WITHDRAWN: {
      uint32_t i;
      // These messages are matched by item alone, so a pane that does not hold the item ignores
      // them.
      if (w && Find(p, w[0], &i))
        if (FrameId cell = Cell(p, i))
          FrameSendMessage(cell, INV_SLOT_MSG_BUSY, (void*)(uintptr_t)(msgId == UI_MSG_TRADE_OFFERED), nullptr);
      return true;
    }
    case UI_MSG_ITEM_CHANGED:
      if (w) {
        // The whole bag is read again, but only cells showing the changed item are updated. The
        // old size is restored so that slotItem still matches the cells.
        const size_t count = p->slotItem.size();
        ReadItems(p);
        p->slotItem.resize(count, 0);
        for (uint32_t i = 0; i < p->slotItem.size(); ++i)
          if (p->slotItem[i] == w[0])
            UpdateCell(p, i);
      }
      return true;
    case UI_MSG_FLAG_PREF:
      // The items are the same, so the cells need a repaint and no new data.
      if (w && w[0] == PREF_SHOW_RARITY)
        for (uint32_t i = 0; i < p->slotItem.size(); ++i)
          if (FrameId cell = Cell(p, i))
            FrameInvalidate(cell);
      return true;
    default:
      return true;
  }
}

void Create(const FrameMsgHdr* hdr, const FrameCreateRecord* rec) {
  Pane* p = new Pane;
  p->frame = hdr->frameId;
  // A missing create record gives INV_BAG_NONE, which is refused below like any slot out of range.
  p->bagSlot = rec ? (uint32_t)rec->createParam : INV_BAG_NONE;
  *hdr->param = reinterpret_cast<uintptr_t>(p);
  // The pane is already stored in the parameter, so destroy still frees it. The frame stays, but
  // without cells, title or messages.
  if (p->bagSlot >= INV_BAG_NONE) {
    LogMsg(2, "Bag pane: bag slot %u refused", p->bagSlot);
    p->bagSlot = INV_BAG_NONE;
    return;
  }
  FrameSetMouseFlags(p->frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_MIDDLE, 0);
  // ReadItems decides how many cells CreateCells makes. The messages are registered afterwards, so
  // each one finds the cells in place.
  ReadItems(p);
  CreateCells(p);
  RefreshTitle(p);
  for (uint32_t m : kMessages)
    FrameRegisterMessage(p->frame, m);
  if (!FrameTestStyles(p->frame, INV_BAG_STYLE_NO_BORDER))
    FrameSubclass(p->frame, UiCtlPanelProc, 0);
}

void DrawBackground(const Pane* p, const FrameBuildRecord* b) {
  // Continuous panes go without a background so that no seam shows between bags. For the rest it
  // is drawn only when bit 0 of the layers is being built.
  if (FrameTestStyles(p->frame, INV_BAG_STYLE_CONTINUOUS) || !(b->layers & 1))
    return;
  wchar_t name[3];
  FileIdToName(ART_BAG_BACKGROUND, name);
  FrameAddArtGrid(p->frame, b->clientRect, name, FramePoint{32, 32}, 7, 0, 0, nullptr);
}

}  // namespace

bool InvBagExists(uint32_t bagSlot) {
  // The tests run from left to right, so the item client is asked only for a slot in range and
  // with an inventory present.
  return bagSlot < INV_BAG_NONE && ItemCliHasInventory() && ItemCliGetBagIdOfSlot((int32_t)bagSlot) != 0;
}

InvItemFacts InvItemFactsOf(uint32_t item) {
  InvItemFacts f{};
  // These three start from fixed values and the rest from zero. An unknown item is returned just
  // so, recognisable by its id of 0.
  f.toolKind = ITEM_TOOLS;
  f.componentKind = 46;
  f.formula = 1498;
  // Every query of the item client asserts an item it knows.
  const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
  if (!data)
    return f;
  f.id = item;
  f.type = data->type;
  f.flags = data->flags;
  f.equippable = ItemCliIsEquippable(item);
  f.equipSlotMask = ItemCliGetEquipSlotMask(item);
  // ITEM_EQUIP_SLOTS, one past the last slot, stands for an item that is not equipped.
  f.equipped = ItemCliGetEquippedSlot(item) != ITEM_EQUIP_SLOTS;
  const uint32_t owner = ItemCliGetOwnerAgent(item);
  // Owner 0 is ruled out first, or an item without an owner would count as the player's whenever
  // no agent is controlled.
  f.ownedByPlayer = owner != 0 && owner == CharCliAgentGetControlled();
  f.toolKind = ItemCliGetToolKind(item);
  f.componentKind = ItemCliGetComponentKind(item);
  f.formula = ItemCliGetFormula(item);
  if (data->type == TYPE_BAG) {
    // The call needs somewhere to put the slot, but only the bag count is kept. Items of other
    // types keep a count of 0.
    uint32_t bagSlot = INV_BAG_NONE;
    ItemCliGetOwnedBagInfo(item, &bagSlot, &f.bagCount);
  }
  return f;
}

int InvBagProc(const FrameMsgHdr* hdr, void* data, void* result) {
  Pane* p = Get(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Create(hdr, static_cast<const FrameCreateRecord*>(data));
      break;
    case FRAME_MSG_DESTROY:
      if (p) {
        for (uint32_t m : kMessages)
          FrameUnregisterMessage(hdr->frameId, m);
        delete p;
        *hdr->param = 0;
      }
      break;
    default:
      // From here on p is valid and its bag slot in range, so the cases below do not test for that
      // again.
      if (!p || p->bagSlot == INV_BAG_NONE)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
          if (data)
            DrawBackground(p, static_cast<const FrameBuildRecord*>(data));
          break;
        case FRAME_MSG_ARRANGE:
          if (data)
            Arrange(p, static_cast<const FrameArrangeRecord*>(data)->clientWidth,
                    static_cast<const FrameArrangeRecord*>(data)->clientHeight);
          break;
        case FRAME_MSG_MEASURE:
          if (data) {
            const auto*        m = static_cast<const FrameMeasureRecord*>(data);
            // The height follows from the offered width, which sets the number of columns. This is
            // the answer Heights collects for the aggregate.
            const InvBagLayout l = Layout(p, m->availWidth);
            m->size[0] = l.width;
            m->size[1] = l.height;
            return 1;
          }
          break;
        case FRAME_MSG_CHILD_NOTIFY:
          if (data)
            OnSlotNotify(p, static_cast<const FrameNotifyRecord*>(data));
          break;
        case FRAME_MSG_KEY_REMAP:
          RefreshTitle(p);
          break;
        case INV_BAG_MSG_DROP:
          // A drop on the pane itself names no cell, so the position is left open with
          // INV_ANY_POSITION.
          if (data)
            BroadcastMove(p, Words(data)[0], INV_ANY_POSITION, Words(data)[1] != 0);
          return 1;
        default:
          // A false answer means the frame was destroyed and p with it, so the message must not go
          // on to the next procedure.
          if (hdr->msgId >= 0x10000000u && !OnUiMessage(p, hdr->msgId, data))
            return 1;
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
