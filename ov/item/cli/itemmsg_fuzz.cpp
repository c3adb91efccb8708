// Server traffic is untrusted: random sequences of the item module's 56
// messages, laid out by the real descriptor table, go through the real
// handler. Values are drawn mostly from small ranges so that messages meet
// the same items, bags and inventories. After each message every link
// between records must hold both ways (an item in a bag slot points back at
// that bag and slot, bag items and their bags, bags and inventory slots),
// and no assertion or sanitizer report may fire. Some steps advance the
// agent clock (assignment timers) or run the queries.
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/item/cli/itcliint.h"
#include "ov/item/cli/testing/itcli_doubles.h"

// The agent module's handler: its clock ticks (message 30) run the timers.
uint32_t AgentMsgDispatch(const void* msg, void* param);

// No game connection: requests are dropped, logged.
MsgConn* GcGetGameConnection() { return nullptr; }

using namespace ItemClient;

namespace {

struct Input {
  const uint8_t* p;
  const uint8_t* end;
  uint32_t Byte() { return p < end ? *p++ : 0; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | Byte();
    return v;
  }
  // Small values most of the time, so that records meet.
  uint32_t Value() {
    const uint32_t b = Byte();
    if (b < 150)
      return b % 4;
    if (b < 210)
      return b % 10;
    if (b < 235)
      return b % 24;
    return Word();
  }
};

void Check() {
  ItemCliContext* c = ItemCliContextGet();
  for (CBag* bag : c->bags) {
    if (!bag)
      continue;
    uint32_t count = 0;
    for (uint32_t s = 0; s < bag->Size(); ++s)
      if (CItem* item = bag->items[s]) {
        ++count;
        ASSERT(item->bagParent == bag && item->slot == s);
        ASSERT(item->id < c->items.size() && c->items[item->id] == item);
      }
    ASSERT(count == bag->itemCount);
    if (bag->item)
      ASSERT(bag->item->bag == bag);
    if (ItemCliInventory* inv = bag->inventory) {
      ASSERT(c->inventories.count(inv->agentId) && c->inventories[inv->agentId] == inv);
      ASSERT(inv->m_bagEquip == bag || (bag->bagSlot < ITEM_BAG_SLOTS && inv->m_bag[bag->bagSlot] == bag));
    }
  }
  for (CItem* item : c->items) {
    if (!item)
      continue;
    if (item->bagParent)
      ASSERT(item->bagParent->GetItem(item->slot) == item);
    if (item->bag)
      ASSERT(item->bag->item == item);
  }
  for (auto& entry : c->inventories) {
    ItemCliInventory* inv = entry.second;
    for (CBag* bag : inv->m_bag)
      if (bag)
        ASSERT(bag->inventory == inv);
    if (inv->m_bagEquip)
      ASSERT(inv->m_bagEquip->inventory == inv);
    auto alive = [&](const CItem* item) { return !item || (item->id < c->items.size() && c->items[item->id] == item); };
    ASSERT(alive(inv->handsItem));
    for (auto& set : inv->equipSets)
      ASSERT(alive(set[0]) && alive(set[1]));
  }
}

// The unpacked record of message `row` with values from the input.
std::vector<uint8_t> Build(const MsgSendRow& row, Input* in) {
  std::vector<uint8_t> m(4);
  memcpy(m.data(), &row.desc[0], 4);
  auto put = [&](uint32_t v) {
    const size_t at = m.size();
    m.resize(at + 4);
    memcpy(m.data() + at, &v, 4);
  };
  uint32_t arrayMax = 0, arraySize = 0;
  for (uint32_t i = 1; i < row.count; ++i) {
    const MsgDesc  f    = row.desc[i];
    const uint32_t type = MSG_FIELD_TYPE_GET(f), n = MSG_FIELD_COUNT_GET(f);
    switch (type) {
      case MSG_FIELD_WORD: {
        uint32_t v = in->Value();
        if (n < 4)
          v &= (1u << (8 * n)) - 1;
        put(v);
        break;
      }
      case MSG_FIELD_STRING: {
        // A coded text of one text id, or random units.
        const size_t at = m.size();
        m.resize(at + 2 * n, 0);
        if (in->Byte() & 1) {
          m[at]     = (uint8_t)(0x100 + in->Byte());
          m[at + 1] = 0x01;
        } else {
          const uint32_t len = in->Byte() % (n < 8 ? n : 8);
          for (uint32_t k = 0; k < len; ++k) {
            m[at + 2 * k]     = (uint8_t)in->Byte();
            m[at + 2 * k + 1] = (uint8_t)in->Byte();
          }
        }
        break;
      }
      case MSG_FIELD_ARRAY_COUNT: {
        arrayMax  = n;
        arraySize = 1u << MSG_FIELD_INDEX_GET(f);
        put(in->Byte() % (n + 1));
        break;
      }
      case MSG_FIELD_ARRAY: {
        for (uint32_t k = 0; k < arrayMax * arraySize / 4; ++k)
          put(in->Value());
        break;
      }
      case MSG_FIELD_STRUCT: {
        const uint32_t count = in->Byte() % (n < 6 ? n + 1 : 6);
        put(count);
        for (uint32_t e = 0; e < count; ++e)
          for (uint32_t k = i + 1; k < row.count; ++k) {
            // Modifier words: an identifier the renderer knows.
            uint32_t v = in->Value();
            if (row.count - i == 2 && (in->Byte() & 1))
              v = (513u + in->Byte() % 137) << 20 | (in->Word() & 0xFFFFF);
            put(v);
          }
        i = row.count;
        break;
      }
      default: put(in->Word()); break;
    }
  }
  m.resize(m.size() + 64, 0);
  return m;
}

// A populated model to start from: the own inventory 1 with its equipment
// bag (id 1), a backpack (2), a bag formed by item 9 (3) and a storage bag
// (4); another inventory 2 with its equipment bag (5); items 1 to 12.
void Prelude() {
  const gamemsgdesc::Module& module = gamemsgdesc::kModules[gamemsgdesc::MODULE_ITEM];
  auto send = [&](std::vector<uint32_t> words) {
    for (uint32_t k = 0; k < module.inCount; ++k)
      if (module.in[k].desc[0] == words[0]) {
        // Word fields from the list, the rest empty.
        std::vector<uint8_t> bytes;
        Input                none{nullptr, nullptr};
        std::vector<uint8_t> m = Build(module.in[k], &none);
        uint32_t             at = 4, w = 1;
        for (uint32_t i = 1; i < module.in[k].count && w < words.size(); ++i) {
          const uint32_t type = MSG_FIELD_TYPE_GET(module.in[k].desc[i]);
          if (type == MSG_FIELD_WORD)
            memcpy(m.data() + at, &words[w++], 4);
          at += GameMsgFieldBytes(module.in[k].desc[i], 0);
        }
        ItemCliHandleMessage(m.data(), nullptr);
      }
  };
  send({323, 1, 0});
  send({323, 2, 1});
  for (uint32_t id = 1; id <= 12; ++id) {
    const uint32_t type = id <= 2 ? 2 : id == 3 ? 12 : id == 9 ? 3 : id == 10 ? 5 : 24;
    send({352, id, 1000 + id, type, 0, 0, 0, 0, id == 10 ? 0x200000u : 0u, 10, 7, 1});
  }
  send({318, 1, 2, 0, 1, 9, 0});
  send({318, 1, 1, 0, 2, 10, 0});
  send({318, 1, 1, 1, 3, 5, 9});
  send({318, 1, 4, 8, 4, 6, 0});
  send({318, 2, 2, 0, 5, 9, 0});
  send({317, 1, 1, 1, 0});
  send({317, 1, 3, 1, 1});
  send({317, 1, 4, 2, 0});
  send({317, 1, 5, 2, 3});
  send({317, 1, 6, 3, 0});
  send({317, 1, 7, 4, 2});
  send({317, 2, 8, 5, 0});
  send({326, 1, 1, 2, 3});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  itcli_doubles::Reset();
  PropContext* prop = PropContextCreate(0);
  PropContextSet(prop);
  Prelude();
  Check();
  Input in{data, data + size};
  const gamemsgdesc::Module& module = gamemsgdesc::kModules[gamemsgdesc::MODULE_ITEM];
  while (in.p < in.end) {
    const uint32_t pick = in.Byte();
    if (pick >= 250) {
      const uint32_t tick[2] = {30, in.Word() % 10000};
      AgentMsgDispatch(tick, nullptr);
    } else if (pick >= 240) {
      // Queries of every item that has its details.
      ItemCliContext* c = ItemCliContextGet();
      for (uint32_t id = 0; id < c->items.size(); ++id)
        if (c->items[id] && c->items[id]->IsDetailHigh()) {
          ItemCliGetName(id, in.Byte(), in.Byte() % 3);
          ItemCliGetEquipSlotMask(id);
          ItemCliGetBook(id);
        }
      for (auto& e : c->inventories) {
        uint32_t ids[64], count, visible;
        ItemCliGetAllItems(e.first, 64, ids, &count);
        for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s)
          ItemCliGetEquippedItem(e.first, s, &visible);
      }
      TextFreeScratch();
    } else {
      // Half the steps are the messages that build the inventory.
      static const uint32_t kCore[] = {317, 318, 323, 349, 352, 330, 325, 326, 336};
      uint32_t              index   = pick % module.inCount;
      if (pick & 1) {
        const uint32_t want = kCore[(pick >> 1) % (sizeof(kCore) / 4)];
        for (uint32_t k = 0; k < module.inCount; ++k)
          if (module.in[k].desc[0] == want)
            index = k;
      }
      const MsgSendRow&    row = module.in[index];
      std::vector<uint8_t> m   = Build(row, &in);
      ItemCliHandleMessage(m.data(), nullptr);
    }
    Check();
  }
  ItemCliReset();
  Check();
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
