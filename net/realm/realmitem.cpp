// The realm's items: the item messages a game server sends for the played
// character after the map is entered, and the answers to its moves.
//
// The inventory of the player's agent: the equipment bag (bag 1, 9 slots)
// with a sword, a shield, a helm and a chest piece (items 1 to 4); the
// backpack (bag 2, slot 0, 20 slots) with a stack of 5 potions (item 5)
// and a dye (item 6); a bag item (item 7, in the backpack) forming bag 3 in
// slot 1 (10 slots) with a scroll (item 8); 1,250 gold; item 9 lying in
// the world, assigned for 60 s; market list 0 with items 5 and 6; four
// storage panes (kStored), 5,000 gold stored and the material storage
// (kElementStacks). A dye mix (104) sends the
// item back with the dyes' colours; an equipment record request (131) is
// answered with a record of four entries (347).
#include "net/realm/realmitem.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmbook.h"
#include "net/realm/realmgamemsg.h"

namespace {

uint32_t Mod(uint32_t id, uint32_t arg, uint32_t lo) { return id << 20 | arg << 8 | lo; }

struct Item {
  uint32_t              id, type, flags, value, quantity, name;
  std::vector<uint32_t> mods;
};

// Item names are the item type names of the string files.
const Item kItems[] = {
    {1, 2, 0, 100, 1, 37285, {Mod(633, 20, 9), Mod(587, 0, 0), Mod(584, 15, 11) | 0x80000}},  // sword
    {2, 12, 0, 60, 1, 37294, {Mod(528, 0, 8)}},                                                // shield
    {3, 7, 0, 30, 1, 37289, {Mod(528, 0, 5)}},                                                 // helm
    {4, 19, 0, 80, 1, 37311, {Mod(528, 0, 15)}},                                               // chest
    {5, 9, 0, 10, 5, 37291, {}},                                                               // potions
    {6, 10, 0, 5, 1, 37292, {Mod(590, 0, 3)}},                                                 // dye
    {7, 3, 0, 50, 1, 37290, {}},                                                               // a bag item
    {8, 11, 0, 20, 1, 37293, {}},                                                              // scroll
    {9, 2, 0, 100, 1, 37285, {}},                                                              // in the world
};

// The account's storage (bag slots 7 to 10, bags 20 to 23 of 20 slots):
// a stack of 40 scrolls, a salvage kit (tool kind 2), a tool (kind 1) and
// an item with two components (24 and 25, which the salvage offer names)
// and a helm; 5,000 gold stored.
const Item kStored[] = {
    {20, 11, 0, 20, 40, 37293, {}},
    {21, 29, 0x1000000, 10, 1, 37293, {Mod(606, 2, 0)}},
    {22, 29, 0x1000000, 10, 1, 37293, {Mod(606, 1, 0)}},
    {23, 2, 0x10000, 100, 1, 37285, {}},
    {24, 8, 0, 10, 1, 37293, {}},
    {25, 8, 0, 10, 1, 37293, {}},
    {26, 16, 0, 30, 1, 37308, {Mod(528, 0, 5)}},  // a helm (type 16: equipment slot 4)
};
constexpr uint32_t kStorageBags = 4, kStorageFirstBag = 20, kStorageFirstSlot = 7, kStorageSize = 20;

// The material storage (bag slot 5, bag 24, a slot per crafting element):
// a stack of element 7 stored, a stack of element 5 in the first storage
// pane's slot 6.
const Item kElementStacks[] = {
    {27, 11, 0, 2, 12, 37293, {Mod(592, 7, 0)}},
    {28, 11, 0, 2, 30, 37293, {Mod(592, 5, 0)}},
};
constexpr uint32_t kMaterialBag = 24, kMaterialSlot = 5, kElements = 41;

// Message 352 (353: the item's record replaced), with its packed colour and
// flags.
// The record's further value (`extra`) is the item's definition: here its
// kind's name, which items of one kind share (the collector matches its
// trophies by it).
void SendItem(RealmConn* conn, const Item& item, uint32_t id, uint32_t quantity, uint32_t msg = 352,
              uint32_t color = 0, uint32_t flags = 0) {
  GameMsg m(msg);
  m.U(id).U(0x10000 + item.id).U(item.type).U(0).U(color).U(0).U(0).U(item.flags | flags).U(item.value);
  m.U(item.name).U(quantity).Units(RealmCodedTextId(item.name)).StructWords((uint32_t)item.mods.size(), item.mods).Send(conn);
}

// The colour digits of a dye (modifier 590's value), lowest first.
uint32_t DyeColor(const Item& dye) {
  for (uint32_t mod : dye.mods)
    if ((mod >> 20) == 590)
      return mod & 0xFF;
  return 0;
}

// Per connection: where each item lies {bag, slot} and the bag sizes.
struct Inventory {
  uint32_t                                       agent = 0;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> at;
  std::map<uint32_t, uint32_t>                   quantity;
  std::map<uint32_t, uint32_t>                   bagSize;
  std::map<uint32_t, const Item*>                kind;
  uint32_t                                       nextId = 100;
  uint32_t                                       gold   = 1250;
};
std::mutex                        s_mutex;
std::map<RealmConn*, Inventory>   s_inventories;

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

bool Taken(const Inventory& inv, uint32_t bag, uint32_t slot) {
  for (const auto& e : inv.at)
    if (e.second.first == bag && e.second.second == slot)
      return true;
  return false;
}

// The book requests (99 to 101) while the realm's books are on.
bool BookMessage(RealmConn* conn, uint32_t id, const void* msg);

}  // namespace

void RealmItemRunWorld(RealmConn* conn, uint32_t agent) {
  Inventory inv;
  inv.agent = agent;
  GameMsg(323).U(agent).U(0).Send(conn);
  for (const Item& item : kItems) {
    SendItem(conn, item, item.id, item.quantity);
    inv.quantity[item.id] = item.quantity;
    inv.kind[item.id]     = &item;
  }
  // Bags: {type, slot, bag id, size, bag item}.
  GameMsg(318).U(agent).U(2).U(0).U(1).U(9).U(0).Send(conn);
  GameMsg(318).U(agent).U(1).U(0).U(2).U(20).U(0).Send(conn);
  inv.bagSize = {{1, 9}, {2, 20}, {3, 10}};
  auto place = [&](uint32_t item, uint32_t bag, uint32_t slot) {
    GameMsg(317).U(agent).U(item).U(bag).U(slot).Send(conn);
    inv.at[item] = {bag, slot};
  };
  place(1, 1, 0);
  place(2, 1, 1);
  place(3, 1, 2);
  place(4, 1, 3);
  place(5, 2, 0);
  place(6, 2, 1);
  place(7, 2, 2);
  // The bag item forms a bag of its own in bag slot 1.
  GameMsg(325).U(agent).U(1).U(3).U(10).U(7).Send(conn);
  inv.at.erase(7);
  place(8, 3, 0);
  GameMsg(319).U(agent).U(1250).Send(conn);
  GameMsg(308).U(9).U(1).F(60.0f).Send(conn);
  GameMsg(342).U(5).U(10).U(1).U(0).Send(conn);
  GameMsg(342).U(6).U(5).U(1).U(30).Send(conn);
  GameMsg(343).U(0).U(1).Send(conn);
  for (const Item& item : kStored) {
    SendItem(conn, item, item.id, item.quantity);
    inv.quantity[item.id] = item.quantity;
    inv.kind[item.id]     = &item;
  }
  for (uint32_t b = 0; b < kStorageBags; ++b) {
    GameMsg(318).U(agent).U(4).U(kStorageFirstSlot + b).U(kStorageFirstBag + b).U(kStorageSize).U(0).Send(conn);
    inv.bagSize[kStorageFirstBag + b] = kStorageSize;
  }
  for (uint32_t i = 0; i < 4; ++i)
    place(kStored[i].id, kStorageFirstBag, i);
  place(kStored[6].id, kStorageFirstBag, 4);
  GameMsg(320).U(agent).U(5000).Send(conn);
  for (const Item& item : kElementStacks) {
    SendItem(conn, item, item.id, item.quantity);
    inv.quantity[item.id] = item.quantity;
    inv.kind[item.id]     = &item;
  }
  GameMsg(318).U(agent).U(5).U(kMaterialSlot).U(kMaterialBag).U(kElements).U(0).Send(conn);
  inv.bagSize[kMaterialBag] = kElements;
  place(kElementStacks[0].id, kMaterialBag, 7);
  place(kElementStacks[1].id, kStorageFirstBag, 6);
  // The books and their page items from the backpack's fourth slot.
  if (RealmBookEnabled()) {
    RealmBookBackpack backpack;
    backpack.agent = agent;
    backpack.place = [&](uint32_t item, uint32_t slot) { place(item, 2, slot); };
    RealmBookRunWorld(conn, backpack, 3);
  }
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_inventories[conn] = inv;
  }
  LogMsg(1, "Realm: items of agent %u sent", agent);
}

void RealmItemOnMessage(RealmConn* conn, uint32_t id, const void* msg) {
  if (BookMessage(conn, id, msg))
    return;
  if (id == 117) {
    // A salvage kit used on an item: the offer of its components.
    const uint32_t kit = Field(msg, 8), target = Field(msg, 12);
    LogMsg(1, "Realm: item message 117: kit %u on item %u", kit, target);
    if (conn && target == kStored[3].id)
      GameMsg(354).U(0).U(target).Words({kStored[4].id, kStored[5].id}).Send(conn);
    return;
  }
  if (id == 104) {
    // A dye mix {item, count, four dyes}: the item comes back in the digit
    // form with the dyes' colours, the last added lowest.
    const uint32_t target = Field(msg, 4), count = Field(msg, 8);
    uint32_t       mix = 0;
    std::lock_guard<std::mutex> lock(s_mutex);
    auto found = conn ? s_inventories.find(conn) : s_inventories.end();
    for (uint32_t k = 0; k < count && k < 4 && found != s_inventories.end(); ++k) {
      auto dye = found->second.kind.find(Field(msg, 12 + 4 * k));
      if (dye != found->second.kind.end())
        for (uint32_t v = DyeColor(*dye->second); v; v >>= 4)
          mix = (mix << 4) | (v & 15);
    }
    mix &= 0xFFFF;
    LogMsg(1, "Realm: item message 104: item %u dyed 0x%x", target, mix);
    if (found == s_inventories.end())
      return;
    auto item = found->second.kind.find(target);
    if (item != found->second.kind.end())
      SendItem(conn, *item->second, target, found->second.quantity[target], 353, mix, 0x20000000);
    return;
  }
  if (id == 131) {
    // The PvP equipment record of an inventory (347): three entries and one
    // in slot 7, {slot, PvP item, upgrades, three upgrade ids, dye}.
    const uint32_t inventory = Field(msg, 4) & 0xFFFF;
    LogMsg(1, "Realm: item message 131: the equipment record of inventory %u", inventory);
    if (!conn)
      return;
    static const uint32_t kEntries[][7] = {{2, 12, 2, 20, 31, 0, 3}, {7, 99, 0, 0, 0, 0, 0}, {3, 40, 1, 7, 0, 0, 0},
                                           {0, 3, 0, 0, 0, 0, 5}};
    GameMsg record(347);
    record.U(inventory).Struct(4);
    for (const auto& e : kEntries) {
      record.Element();
      for (uint32_t v : e)
        record.U(v);
    }
    record.EndStruct().Send(conn);
    return;
  }
  if (id == 132) {
    // A PvP item to create {inventory, PvP item, upgrade count, ...}.
    LogMsg(1, "Realm: item message 132: inventory %u PvP item %u with %u upgrades", Field(msg, 4), Field(msg, 8),
           Field(msg, 12));
    return;
  }
  if (id != 112 && id != 115) {
    LogMsg(1, "Realm: item message %u", id);
    return;
  }
  const uint32_t item = Field(msg, 4);
  const uint32_t part = id == 115 ? Field(msg, 8) : 0;
  const uint32_t at   = id == 115 ? 12 : 8;
  const uint32_t bag = Field(msg, at) & 0xFFFF, slot = Field(msg, at + 4) & 0xFF;
  LogMsg(1, "Realm: item message %u: item %u to bag %u slot %u", id, item, bag, slot);
  if (!conn)
    return;
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end())
    return;
  Inventory& inv  = found->second;
  auto       size = inv.bagSize.find(bag);
  if (!inv.quantity.count(item) || size == inv.bagSize.end() || slot >= size->second || Taken(inv, bag, slot)) {
    LogMsg(1, "Realm: item %u cannot go to bag %u slot %u", item, bag, slot);
    return;
  }
  const uint32_t have = inv.quantity[item];
  if (id == 115 && part && part < have) {
    // Part of a stack: a new stack where asked, the rest stays.
    const uint32_t fresh = inv.nextId++;
    SendItem(conn, *inv.kind[item], fresh, part);
    inv.kind[fresh]     = inv.kind[item];
    inv.quantity[fresh] = part;
    inv.quantity[item]  = have - part;
    GameMsg(312).U(item).U(have - part).Send(conn);
    GameMsg(317).U(inv.agent).U(fresh).U(bag).U(slot).Send(conn);
    inv.at[fresh] = {bag, slot};
    return;
  }
  GameMsg(330).U(inv.agent).U(item).U(bag).U(slot).Send(conn);
  inv.at[item] = {bag, slot};
}

// ---- the merchant's goods ----
namespace {
// A stackable potion (7 gold), a sword, a shield, a helm and a scroll; and
// a stack of 40 potions of the player's for sale.
const Item kGoods[] = {
    {950, 9, 0x80000, 7, 1, 37291, {}},  {951, 2, 0, 100, 1, 37285, {}}, {952, 12, 0, 60, 1, 37294, {}},
    {953, 7, 0, 30, 1, 37289, {}},       {954, 11, 0, 20, 1, 37293, {}},
};
const Item kForSale = {955, 9, 0x80000, 4, 40, 37291, {}};
constexpr uint32_t kBackpack = 2;

// The first free slot of the backpack, or its size when it is full.
uint32_t FreeSlot(const Inventory& inv) {
  const uint32_t size = inv.bagSize.count(kBackpack) ? inv.bagSize.at(kBackpack) : 0;
  uint32_t       slot = 0;
  while (slot < size && Taken(inv, kBackpack, slot))
    ++slot;
  return slot;
}

// A stack of the kind put into a backpack slot: its record (352), its
// place (317) and the inventory's entries.
void PlaceStack(RealmConn* conn, Inventory& inv, const Item& kind, uint32_t id, uint32_t quantity, uint32_t slot) {
  SendItem(conn, kind, id, quantity);
  GameMsg(317).U(inv.agent).U(id).U(kBackpack).U(slot).Send(conn);
  inv.at[id]       = {kBackpack, slot};
  inv.quantity[id] = quantity;
  inv.kind[id]     = &kind;
}

// The merchant's good of the id; null when it sells none such.
const Item* Good(uint32_t id) {
  for (const Item& g : kGoods)
    if (g.id == id)
      return &g;
  return nullptr;
}

// Part of a stack taken (312 with what is left) or all of it (332, the
// inventory's entries gone).
void TakeStack(RealmConn* conn, Inventory& inv, uint32_t id, uint32_t quantity) {
  uint32_t& have = inv.quantity[id];
  if (quantity < have) {
    have -= quantity;
    GameMsg(312).U(id).U(have).Send(conn);
    return;
  }
  GameMsg(332).U(inv.agent).U(id).Send(conn);
  inv.quantity.erase(id);
  inv.at.erase(id);
  inv.kind.erase(id);
}
}  // namespace

void RealmItemSendGoods(RealmConn* conn, std::vector<uint32_t>* goods) {
  for (const Item& good : kGoods) {
    SendItem(conn, good, good.id, 1);
    goods->push_back(good.id);
  }
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end() || found->second.quantity.count(kForSale.id))
    return;
  Inventory&     inv  = found->second;
  const uint32_t slot = FreeSlot(inv);
  if (slot >= inv.bagSize[kBackpack])
    return;
  PlaceStack(conn, inv, kForSale, kForSale.id, kForSale.quantity, slot);
}

bool RealmItemBuy(RealmConn* conn, uint32_t good, uint32_t quantity, uint32_t gold) {
  const Item* kind = Good(good);
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (!kind || !quantity || found == s_inventories.end())
    return false;
  Inventory&     inv  = found->second;
  const uint32_t slot = FreeSlot(inv);
  if (slot >= inv.bagSize[kBackpack] || gold > inv.gold)
    return false;
  PlaceStack(conn, inv, *kind, inv.nextId++, quantity, slot);
  inv.gold -= gold;
  GameMsg(334).U(inv.agent).U(gold).Send(conn);  // taken
  return true;
}

uint32_t RealmItemHeld(RealmConn* conn, uint32_t item) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end())
    return 0;
  auto have = found->second.quantity.find(item);
  return have == found->second.quantity.end() ? 0 : have->second;
}

bool RealmItemSell(RealmConn* conn, uint32_t item, uint32_t quantity, uint32_t gold) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end())
    return false;
  Inventory& inv  = found->second;
  auto       have = inv.quantity.find(item);
  if (have == inv.quantity.end() || !inv.at.count(item) || !quantity || quantity > have->second)
    return false;
  TakeStack(conn, inv, item, quantity);
  inv.gold += gold;
  GameMsg(319).U(inv.agent).U(gold).Send(conn);  // added
  return true;
}

void RealmItemSendOffered(RealmConn* conn, uint32_t id) {
  // A sword asking for a confirmation before a trade accepts it.
  static const Item kOffered = {1, 2, 0x40000000, 100, 1, 37285, {}};
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_inventories.count(conn))
      return;
  }
  SendItem(conn, kOffered, id, 1);
}

bool RealmItemPay(RealmConn* conn, uint32_t gold) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end() || gold > found->second.gold)
    return false;
  found->second.gold -= gold;
  if (gold)
    GameMsg(334).U(found->second.agent).U(gold).Send(conn);  // taken
  return true;
}

void RealmItemAddGold(RealmConn* conn, uint32_t gold) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end())
    return;
  found->second.gold += gold;
  GameMsg(319).U(found->second.agent).U(gold).Send(conn);  // added
}

namespace {
// The crafter's: two items made by formula 2 (index + 1 on the wire, scale
// 1), and materials of elements 38 and 1 (modifier 592) in the backpack.
const Item kCraftable[] = {{960, 2, 0, 300, 1, 37285, {}}, {961, 12, 0, 200, 1, 37294, {}}};
const Item kMaterials[] = {{970, 11, 0, 2, 4, 37293, {Mod(592, 38, 0)}},
                           {971, 11, 0, 2, 20, 37293, {Mod(592, 1, 0)}},
                           {972, 11, 0, 2, 30, 37293, {Mod(592, 1, 0)}}};
constexpr uint32_t kCraftFormula = 2;
}  // namespace

void RealmItemSendCrafter(RealmConn* conn, std::vector<uint32_t>* craftable) {
  for (const Item& item : kCraftable) {
    GameMsg m(352);
    m.U(item.id).U(0x10000 + item.id).U(item.type).U(0).U(0).U(kCraftFormula + 1).U(1).U(item.flags).U(item.value);
    m.U(0).U(1).Units(RealmCodedTextId(item.name)).StructWords(0, {}).Send(conn);
    craftable->push_back(item.id);
  }
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end())
    return;
  Inventory& inv = found->second;
  for (const Item& material : kMaterials) {
    if (inv.quantity.count(material.id))
      continue;
    const uint32_t slot = FreeSlot(inv);
    if (slot >= inv.bagSize[kBackpack])
      return;
    PlaceStack(conn, inv, material, material.id, material.quantity, slot);
  }
}

bool RealmItemCraft(RealmConn* conn, uint32_t item, uint32_t quantity, const std::vector<uint32_t>& given,
                    uint32_t gold) {
  const Item* kind = nullptr;
  for (const Item& c : kCraftable)
    if (c.id == item)
      kind = &c;
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (!kind || !quantity || found == s_inventories.end())
    return false;
  Inventory& inv = found->second;
  for (uint32_t stack : given)
    if (!inv.quantity.count(stack) || !inv.at.count(stack))
      return false;
  if (gold > inv.gold)
    return false;
  // The stacks given go whole, the items made come as a new stack.
  for (uint32_t stack : given)
    TakeStack(conn, inv, stack, inv.quantity[stack]);
  const uint32_t slot = FreeSlot(inv);
  if (slot < inv.bagSize[kBackpack])
    PlaceStack(conn, inv, *kind, inv.nextId++, quantity, slot);
  inv.gold -= gold;
  if (gold)
    GameMsg(334).U(inv.agent).U(gold).Send(conn);
  return true;
}

namespace {
// The collector's trophy: five of the potions' kind, a record the player
// does not hold.
const Item kTrophy = {980, 9, 0, 4, 5, 37291, {}};
}  // namespace

void RealmItemSendCollector(RealmConn* conn, uint32_t* trophy, std::vector<uint32_t>* rewards) {
  SendItem(conn, kTrophy, kTrophy.id, kTrophy.quantity);
  *trophy = kTrophy.id;
  for (const Item& good : kGoods) {
    SendItem(conn, good, good.id, 1);
    rewards->push_back(good.id);
  }
}

uint32_t RealmItemQuantity(RealmConn* conn, uint32_t item) {
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (found == s_inventories.end())
    return 0;
  const auto have = found->second.quantity.find(item);
  return have == found->second.quantity.end() ? 0 : have->second;
}

bool RealmItemCollect(RealmConn* conn, uint32_t reward, const std::vector<uint32_t>& given,
                      const std::vector<uint32_t>& shares) {
  const Item* kind = Good(reward);
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = s_inventories.find(conn);
  if (!kind || given.size() != shares.size() || found == s_inventories.end())
    return false;
  Inventory& inv   = found->second;
  uint32_t   total = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    const auto have = inv.quantity.find(given[i]);
    const auto of   = inv.kind.find(given[i]);
    if (have == inv.quantity.end() || !inv.at.count(given[i]) || of == inv.kind.end() ||
        of->second->name != kTrophy.name || !shares[i] || shares[i] > have->second)
      return false;
    total += shares[i];
  }
  const uint32_t slot = FreeSlot(inv);
  if (total < kTrophy.quantity || slot >= inv.bagSize[kBackpack])
    return false;
  for (size_t i = 0; i < given.size(); ++i)
    TakeStack(conn, inv, given[i], shares[i]);
  PlaceStack(conn, inv, *kind, inv.nextId++, 1, slot);
  return true;
}

namespace {
bool BookMessage(RealmConn* conn, uint32_t id, const void* msg) {
  if (!RealmBookEnabled() || id < 99 || id > 101)
    return false;
  std::lock_guard<std::mutex> lock(s_mutex);
  auto                        found = conn ? s_inventories.find(conn) : s_inventories.end();
  RealmBookBackpack           backpack;
  if (found != s_inventories.end()) {
    Inventory& inv = found->second;
    backpack.agent = inv.agent;
    backpack.size  = inv.bagSize.count(kBackpack) ? inv.bagSize.at(kBackpack) : 0;
    backpack.place = [&inv, conn](uint32_t item, uint32_t slot) {
      GameMsg(317).U(inv.agent).U(item).U(kBackpack).U(slot).Send(conn);
      inv.at[item] = {kBackpack, slot};
    };
    backpack.remove   = [&inv](uint32_t item) { inv.at.erase(item); };
    backpack.freeSlot = [&inv] { return FreeSlot(inv); };
  }
  return RealmBookOnMessage(found != s_inventories.end() ? conn : nullptr, backpack, id, msg);
}
}  // namespace
