// Random items, bags, item-client messages (positions, bag slots, items
// known and unknown), salvage offers, drags, drops and presses through the
// inventory window, the account storage, the material storage page, the
// auxiliary bag and the salvage window, on the frame system with doubles of the neighbours
// (testing/inv_doubles.cpp): nothing the server sends may assert, crash or
// leak.
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/game/inventory/testing/inv_doubles.h"

using namespace InvDoubles;

namespace {
// Bytes are taken from the front of the input, and a drained reader keeps returning 0. The setup
// therefore completes on input of any length, even empty input.
struct Reader {
  const uint8_t* data;
  size_t         size;
  uint8_t        U8() {
    if (!size)
      return 0;
    --size;
    return *data++;
  }
  uint32_t U32() {
    // The first byte ends up highest: bytes 1, 2, 3, 4 give 0x01020304.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | U8();
    return v;
  }
  // Mostly the ids the doubles know.
  uint32_t ItemId() {
    // Below 200 the result is 100 to 123, the ids the setup fills (130 gives 100 + 10 = 110). From
    // 200 to 239 it is one raw byte, and above that a full word that is mostly an unknown id.
    const uint8_t kind = U8();
    return kind < 200 ? 100 + kind % 24 : kind < 240 ? U8() : U32();
  }
  // Usually a value below n, but about one draw in seven is a full word, so that indices far out
  // of range are tried too. n must not be 0.
  uint32_t Small(uint32_t n) {
    const uint8_t k = U8();
    return k < 220 ? k % n : U32();
  }
};

// Sends straight to one frame. Handling a message may destroy its frame, so callers test
// FrameIsValid again before each further send to the same id.
int Raw(FrameId f, uint32_t msg, void* data) { return IFrame::Send(IFrame::Get(f), msg, data, nullptr); }

// A frame below the given one, picked by child codes.
FrameId Pick(Reader& r, FrameId from) {
  // Walks up to three levels down and stops at the last frame found, so a valid start never yields
  // 0. Codes from 230 up try the negative child codes -1 to -16.
  FrameId f = from;
  for (int depth = r.U8() % 4; depth > 0 && f; --depth) {
    const uint8_t k = r.U8();
    FrameId       c = FrameGetChild(f, k < 230 ? (int32_t)(k % 24) : ~(int32_t)(k % 16));
    if (!c)
      break;
    f = c;
  }
  return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader       r{data, size};
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  // The doubles' tables are globals that outlive one call, so they are reset before this input
  // fills them.
  GrDouble::Reset();
  TextDouble::Reset();
  InvDoubles::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(800, 600);
  // Fills the same 24 ids that ItemId favours. Most fields are drawn in range, with a share of
  // wild values for the rules' default branches.
  for (uint32_t id = 100; id < 124; ++id) {
    Item it{};
    it.type = r.U8() < 200 ? r.U8() % 46 : r.U8();
    it.flags = r.U32();
    it.quantity = r.U8();
    it.equippable = r.U8() & 1;
    it.equipMask = r.U8() & 1 ? 1u << (r.U8() % 9) : r.U32();
    it.equipSlot = r.U8() % 11;
    it.owner = r.U8() & 1 ? kPlayer : r.U32();
    it.toolKind = r.U8() % 12;
    // 46 and 1498 are the values the rules take for no component and no formula. Half the items
    // get each, so both sides of the salvage tests are reached.
    it.componentKind = r.U8() & 1 ? 46 : r.U8() % 50;
    it.formula = r.U8() & 1 ? 1498 : r.U32();
    it.ownBagSlot = r.U8() < 128 ? 21 : r.Small(22);
    it.bagCount = r.U8() % 3;
    it.element = r.U8() < 200 ? r.U8() % 42 : r.U32();
    g_items[id] = it;
  }
  // About half the bags exist, with 0 to 23 positions. A position is empty, or holds an id that
  // may be unknown or stand in another bag as well.
  for (int32_t bag = 0; bag < 21; ++bag)
    if (r.U8() & 1) {
      std::vector<uint32_t> items(r.U8() % 24);
      for (uint32_t& item : items)
        item = r.U8() & 1 ? 0 : r.ItemId();
      g_bags[bag] = items;
      if (r.U8() & 1)
        g_bagItems[bag] = r.ItemId();
    }
  for (uint32_t slot = 0; slot < 9; ++slot)
    if (r.U8() & 1)
      g_worn[slot] = r.ItemId();
  // The stored preference can be out of range too, which InvPrefOpenBag has to turn into no open
  // bag.
  g_prefs[INV_PREF_OPEN_BAG] = r.Small(24);
  g_gold = r.U32();
  g_storageGold = r.U32();
  g_storagePanes = r.Small(16);
  g_chapterMask = r.U32();
  g_storageFeature = r.U32();
  g_displayFlags = r.U32();
  for (uint32_t e = 0; e < 41; ++e) {
    g_elementFlags[e] = r.U8();
    g_elementCells[e] = r.U8() < 200 ? r.U8() % 42 : r.U32();
  }

  FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{800, 600});
  const uint32_t account[3] = {0, r.U8() & 1u, r.U8() & 1u};
  // Six words in the order CreateSalvage reads them: the item, three components, the target and
  // the kit. Two components may be 0, which means not offered. The upgrade window reads words 0, 2
  // and 3 of the same array.
  const uint32_t offer[6] = {r.ItemId(), r.ItemId(), r.U8() & 1 ? 0 : r.ItemId(), r.U8() & 1 ? 0 : r.ItemId(),
                             r.ItemId(), r.ItemId()};
  std::vector<FrameId> windows = {
      FrameCreate(root, 0, 1, InventoryProc, 0, nullptr),
      FrameCreate(root, 0, 2, GmInvAccountProc, (uintptr_t)account, nullptr),
      FrameCreate(root, 0, 3, GmInvAuxiliaryProc, 0, nullptr),
      FrameCreate(root, 0, 4, GmSalvageProc, (uintptr_t)offer, nullptr),
      FrameCreate(root, 0, 5, GmInvAggregateProc, 0, nullptr),
      FrameCreate(root, 0, 6, GmInvUpgradeProc, (uintptr_t)offer, nullptr),
      FrameCreate(root, 0, 7, nullptr, 0, nullptr),  // holds the material storage page
  };
  FrameCreate(windows.back(), 0, 0, InvElementBagProc, INV_BAG_MATERIALS, nullptr);
  for (FrameId w : windows)
    if (FrameIsValid(w))
      FrameSetRectOrigin(w, FramePoint{10, 10}, FramePoint{300, 500});
  // The loop ends with the input, since a drained reader would only repeat the all-zero step.
  for (unsigned step = 0; step < 64 && r.size; ++step) {
    // Window ids stay in the list after an earlier step has closed their window, hence the test on
    // each step.
    const FrameId window = windows[r.U8() % windows.size()];
    if (!FrameIsValid(window))
      continue;
    switch (r.U8() % 8) {
      case 0:
      case 1: {
        // The item client's messages with server words.
        static const uint32_t kMessages[] = {
            UI_MSG_ITEM_BAG_ADDED, UI_MSG_ITEM_BAG_COMPACTED, UI_MSG_ITEM_BAGS_SWAPPED, UI_MSG_ITEM_BAG_REMOVED,
            UI_MSG_ITEM_BAG_RESIZED, UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_EQUIPPED,
            UI_MSG_ITEM_UNEQUIPPED, UI_MSG_ITEM_CHANGED, UI_MSG_ITEM_GOLD, UI_MSG_ITEM_STORAGE_GOLD,
            0x10000102, 0x10000103, 0x1000013F, 0x1000006B};
        const uint32_t msg = kMessages[r.U8() % 16];
        uint32_t       w[5] = {r.U8() & 1 ? kPlayer : r.U32(), r.ItemId(), r.Small(22), r.Small(30), r.U32()};
        // These three messages carry the item in their first word.
        if (msg == UI_MSG_ITEM_CHANGED || msg == 0x10000102 || msg == 0x10000103)
          w[0] = w[1];
        // These three carry a bag slot in the second word where the others carry an item.
        if (msg == UI_MSG_ITEM_BAG_RESIZED || msg == UI_MSG_ITEM_BAG_COMPACTED || msg == UI_MSG_ITEM_BAG_REMOVED)
          w[1] = r.Small(22);
        // Half of the removals delete the item before the broadcast, so the windows hear of items
        // both still known and already gone.
        if (msg == UI_MSG_ITEM_REMOVED && r.U8() & 1)
          g_items.erase(w[1]);
        // The table changes before the broadcast, so a window that reads the bag while handling
        // the message sees the new size.
        if (msg == UI_MSG_ITEM_BAG_RESIZED && g_bags.count((int32_t)w[1]))
          g_bags[(int32_t)w[1]].resize(r.U8() % 30);
        FrameBroadcastMessage(msg, w, nullptr);
        break;
      }
      case 2:
      case 3: {
        // A drag over a frame and maybe its drop.
        FrameId        target = Pick(r, window);
        uint32_t       dragged[2] = {r.ItemId(), r.U8()};
        uint32_t       effect = 0;
        const uint32_t kind = r.U8() < 200 ? r.U8() % 16 : r.U32();
        FrameDragMsg   d = {0, 0, kind, dragged, (uintptr_t)&effect, r.U8() & 4u, 0};
        Raw(target, FRAME_MSG_DRAG_OVER, &d);
        if (FrameIsValid(target) && (r.U8() & 1)) {
          // The hover was given the address of effect. The drop gets the value written there, or 0
          // if nothing was written.
          d.result = effect;
          Raw(target, FRAME_MSG_DROP, &d);
        }
        break;
      }
      case 4: {
        // A press, move and release, or a double click.
        FrameId       target = Pick(r, window);
        FrameMouseMsg m = {0, (uint32_t)(r.U8() & 1), (float)(r.U8() % 8), 0, 1, 1, 0};
        Raw(target, FRAME_MSG_MOUSE_DOWN, &m);
        m.x += (float)(r.U8() % 6);
        if (FrameIsValid(target))
          Raw(target, FRAME_MSG_MOUSE_MOVE, &m);
        if (FrameIsValid(target))
          Raw(target, FRAME_MSG_MOUSE_UP, &m);
        // Ends a drag the move may have begun, so that the next step starts without one.
        FrameDragEnd();
        break;
      }
      case 5: {
        // A child's notification, as buttons, slots and dialogs send them.
        FrameId target = Pick(r, window);
        // A window's own parent is the bare root, so only frames below the window notify.
        if (target != window) {
          uint32_t words[2] = {r.ItemId(), r.U8() & 1u};
          // Ids 6 to 13 include 7, 8, 9 and 11, which the salvage window and its list act on.
          FrameNotify(target, 6 + r.U8() % 8, r.U8() < 200 ? r.U8() % 24 : r.U32(), words);
        }
        break;
      }
      // Message numbers 70 to 75. The pointer argument carries a plain number, not an address.
      case 6:
        // The window's own messages with words of any value.
        FrameSendMessage(window, 70 + r.U8() % 6, (void*)(uintptr_t)r.Small(30), nullptr);
        break;
      default: {
        uint32_t sample[2] = {};
        FrameOnUpdateEvent(600);
        FrameOnFrameEvent(sample);
        break;
      }
    }
    TextFreeScratch();
  }
  // The windows go while the frame system and the doubles still work, because their destroy
  // handlers broadcast and call the item client. The property context goes last, as all the steps
  // before run under it.
  for (FrameId w : windows)
    if (FrameIsValid(w))
      FrameDestroy(w);
  FrameShutdown();
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
