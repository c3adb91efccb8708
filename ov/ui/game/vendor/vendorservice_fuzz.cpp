// Random service records (kinds, item counts, NaN and huge price factors,
// item values), result messages, inventory and gold changes, the traders'
// price lists and quotes, the unlock panes' hero, component and skill lists,
// replacements and unlocks, and the player's presses through the vendor window
// and its panes, on the frame system with doubles of the neighbours
// (testing/vn_doubles.cpp, testing/vn_trade_doubles.cpp): nothing may
// assert, crash or leak.
#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/controls/controls.h"
#include "engine/controls/testing/ctltesting.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/testing/vn_doubles.h"
#include "ov/ui/game/vendor/testing/vn_trade_doubles.h"
#include "ov/ui/game/vendor/testing/vn_unlock_doubles.h"
#include "ov/ui/game/vendor/vnunlockwnd.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnwnd.h"

using namespace VnDoubles;

namespace {
// Turns the input into choices. Once the bytes run out it yields zeros, so an input of any length
// gives a complete and repeatable run.
struct Reader {
  const uint8_t* data;
  size_t         size;
  uint8_t        U8() {
    if (!size)
      return 0;
    --size;
    return *data++;
  }
  // The first byte ends up highest: 01 02 03 04 reads as 0x01020304.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | U8();
    return v;
  }
  // Mostly the ids the doubles know.
  uint32_t Item() {
    const uint8_t kind = U8();
    // Kinds 0 to 199 map to ids 100 to 123, the range filled into g_items below; kind 50 gives 100
    // + 50 % 24 = 102. Kinds 200 to 239 take a byte as the id and the rest a full word, mostly ids
    // without an item.
    return kind < 200 ? 100 + kind % 24 : kind < 240 ? U8() : U32();
  }
};

// One of the window's first pages, or none.
FrameId Pane(Reader& r, FrameId window) {
  // Child 0 of the window holds the pages. Most picks take page 0 or 1, since a run seldom opens
  // many; the others reach up to page 3.
  FrameId pages = FrameGetChild(window, 0);
  const uint8_t pick = r.U8();
  return pages ? CtlPageGetPageFrame(pages, (int32_t)(pick < 200 ? pick % 2 : pick % 4)) : 0;
}
}  // namespace

// One run builds the frame system, a world of items and a vendor window, then plays up to 48 steps
// from the input. The doubles keep their state in globals that outlive a run in the same process,
// so they are reset first; otherwise a finding would depend on the inputs before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader       r{data, size};
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  GrDouble::Reset();
  CtlTesting::Reset();
  TextDouble::Reset();
  VnDoubles::Reset();
  VnTradeDoubles::Reset();
  VnUnlockDoubles::Reset();
  // Mostly 0 to 11, sometimes a word far outside that range.
  VnUnlockDoubles::g_playerProfession = r.U8() < 200 ? r.U8() % 12 : r.U32();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(800, 600);
  // The same 24 ids that Reader::Item prefers. Values are mostly one byte so that prices are often
  // known, and at times a full word to pass the price limit.
  for (uint32_t item = 100; item < 124; ++item) {
    Item it{};
    it.data.type     = r.U8() % 9;
    it.data.value    = r.U8() < 200 ? r.U8() : r.U32();
    it.data.flags    = r.U32();
    it.quantity      = r.U8();
    it.equipSlot     = r.U8() % 12;
    it.setMask       = r.U8() & 3;
    it.customized    = r.U8() & 1;
    g_items[item]    = it;
    // Components of any kind, profession and unlock cost.
    VnTradeDoubles::g_component[item]   = r.U8() < 200 ? r.U8() % 48 : r.U32();
    VnTradeDoubles::g_profession[item]  = r.U8() < 200 ? r.U8() % 13 : r.U32();
    // Half of the items cost nothing to unlock; the others cost up to 255 * 10 = 2550.
    VnUnlockDoubles::g_unlockCost[item] = r.U8() & 1 ? 0 : r.U8() * 10u;
  }
  for (int32_t bag = 0; bag < 5; ++bag)
    if (r.U8() & 1) {
      Bag b{200u + (uint32_t)bag, {}};
      // Up to five entries, drawn independently: an id may occur twice, in several bags, or belong
      // to no item.
      for (int n = r.U8() % 6; n > 0; --n)
        b.items.push_back(r.Item());
      g_bags[bag] = b;
    }
  for (uint32_t slot = 0; slot < 9; ++slot)
    if (r.U8() & 1)
      g_worn[slot] = r.Item();
  g_gold = r.U32();
  // The five flags VendorBagPrefFlag can return for a bag slot, so the inventory pane starts with
  // a random set of bags shown.
  for (uint32_t pref : {61u, 62u, 63u, 64u, 79u})
    g_prefs[pref] = r.U8() & 1;

  FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{800, 600});
  FrameId window = FrameCreate(root, 0, 1, Vendor, 0, nullptr);
  // Owns the item arrays that records point to. When the outer vector grows it moves the inner
  // ones, whose buffers stay where they are, so pointers handed out earlier remain valid. It is
  // destroyed only after the window.
  std::vector<std::vector<uint32_t>> lists;
  // Ends after 48 steps, when the input is used up, or when a step has led to the window being
  // destroyed.
  for (unsigned step = 0; step < 48 && r.size && FrameIsValid(window); ++step) {
    switch (r.U8() % 11) {
      case 0:
      case 1: {
        // A record; the list it points to lives as long as the window.
        const uint8_t  k    = r.U8();
        // Mostly kinds 1 and 11; then k % 20, which includes 17 to 19 beyond the kind table; then
        // any word.
        const uint32_t kind = k < 160 ? (k & 1 ? 1u : 11u) : k < 240 ? k % 20 : r.U32();
        // 0x3FC00000 is 1.5f. Otherwise the bits are free, so NaN, infinite, negative and huge
        // factors occur.
        uint32_t       bits = r.U8() < 128 ? 0x3FC00000u : r.U32();
        float          factor;
        std::memcpy(&factor, &bits, sizeof factor);
        // Usually 0 to 11 items, rarely 300 to 555, which is beyond the 256 a pane lists.
        std::vector<uint32_t> items(r.U8() < 250 ? r.U8() % 12 : 300u + r.U8());
        for (uint32_t& item : items)
          item = r.Item();
        // The record must point into this copy, as the local vector is gone at the end of the
        // case.
        lists.push_back(items);
        const VendorItemsDesc record = {{kind, 9, r.U32(), r.U8() & 1}, factor, (uint32_t)lists.back().size(),
                                        lists.back().data()};
        if (kind == CHAR_TRANSACTION_LEARN_SKILL) {
          // The trainer's record: its stock as pairs {skill, flag}.
          std::vector<uint32_t>& words = lists.back();
          // Doubled so that n items become n pairs, and size / 2 below gives n again. The resize
          // may move the buffer, so the record built above must not be used in this branch; data()
          // is read afterwards.
          words.resize(words.size() * 2);
          // Multiples of 13 up to 3315 spread the skill ids widely from a single byte.
          for (uint32_t& word : words)
            word = r.U8() < 200 ? r.U8() * 13u : r.U32();
          const CharCliTransactSkillsMsg skills = {CharCliTransactReply{kind, 9, 0, 0}, (uint32_t)words.size() / 2,
                                                   reinterpret_cast<const CharCliSkillPair*>(words.data())};
          FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, (void*)&skills, nullptr);
          break;
        }
        if (kind == CHAR_TRANSACTION_COLLECT) {
          // The collector's record: the rewards, its words and a trophy.
          const CharCliTransactTextMsg collect = {CharCliTransactReply{kind, 9, 0, 0}, 1.0f, record.count,
                                                  record.items, (r.U8() & 1) != 0 ? TextEncode(r.U8()) : nullptr,
                                                  (r.U8() & 1) != 0 ? r.Item() : 0u};
          FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, (void*)&collect, nullptr);
          break;
        }
        FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, (void*)&record, nullptr);
        break;
      }
      case 2: {
        static const uint32_t kKinds[11] = {1, 11, 12, 13, 2, 3, 4, 10, 14, 15, 16};
        // Both words come mostly from a small range and sometimes from a full word, so results
        // also arrive for kinds that have no page open. A braced list is evaluated left to right,
        // which keeps the use of input bytes fixed.
        const uint32_t w[2] = {r.U8() < 200 ? kKinds[r.U8() % 11] : r.U32(), r.U8() < 200 ? r.U8() % 22u : r.U32()};
        FrameBroadcastMessage(r.U8() & 1 ? VENDOR_UI_REFUSED : VENDOR_UI_DONE, (void*)w, nullptr);
        break;
      }
      case 3: {
        static const uint32_t kItemMessages[] = {UI_MSG_ITEM_ADDED,     UI_MSG_ITEM_EQUIPPED, UI_MSG_ITEM_REMOVED,
                                                 UI_MSG_ITEM_UNEQUIPPED, UI_MSG_ITEM_CHANGED,  UI_MSG_ITEM_BAG_ADDED,
                                                 UI_MSG_ITEM_BAG_REMOVED, UI_MSG_GOLD_CHANGED};
        const uint32_t msg  = kItemMessages[r.U8() % 8];
        // A common layout for the item messages, adjusted below for those that read a word
        // differently. The first word is the player about half the time and otherwise arbitrary,
        // as for another character's items.
        uint32_t       w[4] = {r.U8() & 1 ? kPlayer : r.U32(), r.Item(), r.U8() < 200 ? r.U8() % 8u : r.U32(), r.U8()};
        // This message carries the item in its first word.
        if (msg == UI_MSG_ITEM_CHANGED)
          w[0] = w[1];
        // Slots 0 to 6, while the doubles have bags at 0 to 4 at most, so messages about absent
        // bags occur too.
        if (msg == UI_MSG_ITEM_BAG_ADDED || msg == UI_MSG_ITEM_BAG_REMOVED)
          w[1] = r.U8() % 7;
        // The doubles' gold changes together with the message, so a pane that asks again sees the
        // amount it was told.
        if (msg == UI_MSG_GOLD_CHANGED)
          g_gold = w[1] = r.U32();
        // The item leaves the bags before the broadcast, so a pane reading them while it handles
        // the message no longer finds it. The entry becomes 0 instead of being erased, leaving an
        // empty place in the bag.
        if (msg == UI_MSG_ITEM_REMOVED || msg == UI_MSG_ITEM_UNEQUIPPED)
          for (auto& bag : g_bags)
            for (uint32_t& item : bag.second.items)
              if (item == w[1])
                item = 0;
        FrameBroadcastMessage(msg, w, nullptr);
        break;
      }
      case 4: {
        // A row of a pane's list or of the inventory: selected or activated.
        FrameId pane = Pane(r, window);
        FrameId row  = 0;
        // Panes with a view in child 2 are asked for its page, whose children are looked up by
        // item id; the others are tried for an inventory in child 3, which is asked for the entry
        // itself.
        if (FrameId view = FrameGetChild(pane, 2)) {
          FrameId list = 0;
          FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
          row = list ? FrameGetChild(list, (int32_t)r.Item()) : 0;
        } else if (FrameId inventory = FrameGetChild(pane, 3)) {
          FrameSendMessage(inventory, VN_INVENTORY_MSG_GET_ENTRY, (void*)(uintptr_t)r.Item(), &row);
        }
        if (row)
          FrameNotify(row, r.U8() & 1 ? VN_ITEM_NOTIFY_SELECT : VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
        break;
      }
      case 5: {
        // The detail's quantity entry typed or spun, or set.
        FrameId detail   = FrameGetChild(Pane(r, window), r.U8() & 1 ? 2 : 4);
        FrameId quantity = detail ? FrameGetChild(detail, r.U8() & 1 ? 5 : 6) : 0;
        // These child ids can be other controls in other panes, so the class is checked before
        // sending messages that are meant for a quantity entry.
        if (!quantity || !FrameHasClass(quantity, VnQuantityProc))
          break;
        // Either one of the messages 71 to 73 straight to the entry with any word, or notification
        // 6 or 7 in the name of its child 1, as its own control would send it.
        if (r.U8() & 1)
          FrameSendMessage(quantity, 71 + r.U8() % 3, (void*)(uintptr_t)r.U32(), nullptr);
        else
          FrameNotify(FrameGetChild(quantity, 1), 6 + (r.U8() & 1), 0, nullptr);
        break;
      }
      case 6:
      case 7: {
        // A press of a pane's button, a bag button, the confirmation's yes,
        // or any notification of a pane's child.
        FrameId pane  = Pane(r, window);
        const uint8_t code  = r.U8();
        // Weighted to children 0 and 1, then 0 to 7, and at times up to 21.
        FrameId       child = FrameGetChild(pane, code < 160 ? code % 2 : code < 230 ? code % 8 : code % 22);
        if (!child)
          break;
        // A draw whose class test fails falls through to the last branch, so a child that is
        // neither a button nor an inventory is always given a notification from 6 to 11.
        const uint8_t how = r.U8();
        if (how < 120 && FrameHasClass(child, UiCtlBtnProc))
          FrameSendMessage(child, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        else if (how < 160 && FrameHasClass(child, VnPlayerInventoryProc))
          FrameSendMessage(FrameGetChild(FrameGetChild(child, 0), (int32_t)(r.U8() % 6 == 5 ? 21 : r.U8() % 5)),
                           CTL_BTN_MSG_CLICK, nullptr, nullptr);
        else
          FrameNotify(child, 6 + r.U8() % 6, r.U8(), nullptr);
        break;
      }
      case 8: {
        // A trader's price list (any count, kind and prices) or a quote.
        const uint32_t kind = r.U8() < 200 ? 12u + (r.U8() & 1) : r.U32();
        // Half of these steps send a quote of item and price, the other half a whole price list.
        if (r.U8() & 1) {
          const uint32_t w[2] = {r.Item(), r.U8() < 200 ? r.U8() : r.U32()};
          FrameBroadcastMessage(0x100000BB, (void*)w, nullptr);
          break;
        }
        // Usually 0 to 19 entries, rarely 250 to 505, on both sides of the 256 limit. Prices
        // always have as many entries as items.
        std::vector<uint32_t> items(r.U8() < 250 ? r.U8() % 20 : 250u + r.U8()), prices(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
          items[i]  = r.Item();
          prices[i] = r.U8() < 200 ? r.U8() : r.U32();
        }
        // Points at vectors that die with this case, so a receiver must copy what it wants to keep
        // before the broadcast returns.
        const CharCliAccumPairsMsg pairs = {kind, (uint32_t)items.size(), items.data(), prices.data()};
        FrameBroadcastMessage(CHAR_UI_ACCUM_PAIRS, (void*)&pairs, nullptr);
        break;
      }
      case 10: {
        // The unlock panes' lists, replacements and unlocked skills.
        std::vector<uint32_t> words(r.U8() < 250 ? r.U8() % 16 : 200u + r.U8());
        for (uint32_t& w : words)
          w = r.U8() < 200 ? r.U8() % 48 : r.U32();
        const uint8_t  which = r.U8() % 5;
        // For which from 0 to 4 the usual kinds are 14, 15, 16, 14 and 15; sometimes the kind is
        // any word instead.
        const uint32_t kind  = r.U8() < 200 ? 14u + which % 3 : r.U32();
        if (which == 0) {
          std::vector<VnHeroRecord> heroes(words.size());
          for (size_t i = 0; i < heroes.size(); ++i) {
            // Only words 0, 3 and 8 are varied; word 0 comes from the shared list, so heroes may
            // repeat.
            heroes[i].words[0] = words[i];
            heroes[i].words[3] = r.U8() < 200 ? r.U8() % 12 : r.U32();
            heroes[i].words[8] = r.U8();
          }
          const VnHeroListMsg msg = {kind, (uint32_t)heroes.size(), heroes.data()};
          FrameBroadcastMessage(VN_UI_HERO_LIST, (void*)&msg, nullptr);
        } else if (which == 1) {
          // Keeps the count but replaces the numbers with item ids, so that most components are
          // known to the doubles.
          for (uint32_t& w : words)
            w = r.Item();
          const CharCliAccumListMsg msg = {kind, (uint32_t)words.size(), words.data()};
          FrameBroadcastMessage(VN_UI_COMPONENTS, (void*)&msg, nullptr);
        } else if (which == 2) {
          const uint32_t w[3] = {kind, r.Item(), r.U8() & 1 ? r.Item() : 0u};
          FrameBroadcastMessage(VN_UI_COMPONENT_SWAP, (void*)w, nullptr);
        } else if (which == 3) {
          for (uint32_t& w : words)
            w = r.U8() < 200 ? r.U8() * 13u : r.U32();
          // An empty list must not reach the remainder. With ten words and the byte 23 the split
          // is 3: the first list gets three words and the second the other seven, both from one
          // buffer.
          const uint32_t            split = words.empty() ? 0 : r.U8() % words.size();
          const CharCliAccumBothMsg msg   = {kind, split, words.data(), (uint32_t)words.size() - split,
                                             words.data() + split};
          FrameBroadcastMessage(VN_UI_SKILL_LISTS, (void*)&msg, nullptr);
        } else if (r.U8() & 1) {
          // An entry of the hero list or of a component group pressed once or twice.
          FrameId pane = Pane(r, window), list = 0, heroes = FrameGetChild(pane, 3);
          FrameId view = heroes && FrameHasClass(heroes, VnUnlockHeroListProc) ? FrameGetChild(heroes, 1)
                                                                                 : FrameGetChild(pane, 5);
          if (view)
            FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
          FrameId entry = list ? FrameGetChild(list, (int32_t)(r.U8() % 48)) : 0;
          // In a component pane the list's children are groups, so the component is looked up by
          // item id one level deeper, in the group's child 1.
          if (entry && FrameHasClass(entry, VnUnlockItemGroupProc))
            entry = FrameGetChild(FrameGetChild(entry, 1), (int32_t)r.Item());
          if (entry)
            FrameNotify(entry, r.U8() & 1 ? 7 : 8, 0, nullptr);
        } else {
          const uint32_t w[1] = {r.U8() < 200 ? r.U8() * 13u : r.U32()};
          FrameBroadcastMessage(r.U8() & 1 ? VN_UI_SKILL_UNLOCKED : VN_UI_STAT, r.U8() & 1 ? (void*)w : (void*)11,
                                nullptr);
        }
        break;
      }
      // Reached for 9 alone, as 10 has its case above. It lets time pass and draws a frame, so
      // that work put off by earlier messages runs between them.
      default: {
        uint32_t sample[2] = {};
        FrameOnUpdateEvent(100);
        FrameOnFrameEvent(sample);
        break;
      }
    }
    // Comes after the step's messages have returned, so a text encoded for one of them is still
    // there while it is handled.
    TextFreeScratch();
  }
  // A step may already have destroyed the window. It goes before the frame system shuts down, and
  // the property context is detached before it is destroyed.
  if (FrameIsValid(window))
    FrameDestroy(window);
  FrameShutdown();
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
