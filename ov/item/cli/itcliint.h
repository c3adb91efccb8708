#pragma once
// The item client's records and their operations, shared by its files.
// Every link between records is kept in both directions: an item in a bag
// slot points back at the bag and slot, a bag item and its bag point at each
// other, a bag in an inventory slot points at the inventory.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ov/item/itemcli.h"
#include "ov/item/itemtimer.h"

struct ItemCliInventory;

namespace ItemClient {

enum : uint32_t {
  ITEM_FLAG_INTERNAL_ASSIGNED = 0x1,
  ITEM_FLAG_INTERNAL_DETAIL_HIGH = 0x2,
  ITEM_FLAG_INTERNAL_INVENTORY = 0x4,
  BAG_TYPE_BASIC = 1,
  BAG_TYPE_EQUIP = 2,
  BAG_TYPE_AUX = 3,
  BAG_TYPE_STORAGE = 4,
  BAG_TYPE_SLOT5 = 5,
  BAG_TYPE_NEW = 7,
};

struct CBag;

struct CItem {
  uint32_t    id;
  uint32_t    agentId;
  CBag*       bag;        // the bag this bag item forms
  CBag*       bagParent;  // the bag holding the item
  uint32_t*   code;       // modifier list ended by ITEM_CODE_TERMINATOR
  uint32_t    codeCount;  // words including the terminator
  wchar_t*    customizedFor;
  ItemCliData data;
  wchar_t*    description;
  wchar_t*    codedName;
  wchar_t*    name;
  wchar_t*    singleName;
  uint32_t    internalFlags;
  uint32_t    price;
  uint16_t    formula;
  uint8_t     formulaArg;
  uint16_t    quantity;
  uint8_t     equipSetMask;
  uint8_t     profession;
  uint8_t     slot;

  CBag* GetBag() const { return bag; }
  bool  IsAssigned() const { return internalFlags & ITEM_FLAG_INTERNAL_ASSIGNED; }
  bool  IsDetailHigh() const { return internalFlags & ITEM_FLAG_INTERNAL_DETAIL_HIGH; }
  bool  IsInInventory() const { return internalFlags & ITEM_FLAG_INTERNAL_INVENTORY; }
};
static_assert(sizeof(void*) != 4 || sizeof(CItem) == 84, "the item record of the 32-bit build");

struct CBag {
  uint32_t            bagType = BAG_TYPE_NEW;
  uint32_t            bagSlot = ITEM_BAG_SLOTS;
  uint32_t            bagId   = 0;
  CItem*              item    = nullptr;
  uint32_t            itemCount = 0;
  ItemCliInventory*   inventory = nullptr;
  std::vector<CItem*> items;
  uint32_t            index = 0;  // in the bag table

  ItemCliInventory* GetInventory() const { return inventory; }
  CItem*            GetItem(uint32_t s) const { return s < items.size() ? items[s] : nullptr; }
  uint32_t          Size() const { return (uint32_t)items.size(); }
};

}  // namespace ItemClient

struct ItemCliEquipSpecRecord {
  ItemCliEquipSpec equip;
  uint32_t         valid;
};
static_assert(sizeof(ItemCliEquipSpec) == 200, "the equipment slots record");

struct ItemCliInventory {
  uint32_t                  agentId = 0;
  ItemClient::CBag*         m_bag[ITEM_BAG_SLOTS] = {};
  ItemClient::CBag*         m_bagEquip = nullptr;
  ItemClient::CItem*        handsItem  = nullptr;
  uint32_t                  storageBagCount = 0;
  ItemClient::CItem*        equipSets[ITEM_PLAYER_EQUIP_SETS][2] = {};
  uint32_t                  activeSet = 0;
  ItemCliEquipSpecRecord*   m_equipSpec = nullptr;
  uint32_t                  isOther = 0;
  uint32_t                  gold = 0, storageGold = 0;
};

struct ItemCliMarketList {
  std::vector<ItemCliMarketEntry> entries;
  uint32_t                        value = 0;
};

struct ItemCliContext {
  ItemTimerTable                   timers;
  std::vector<ItemClient::CBag*>   bags;  // by internal index; null when free
  std::vector<uint32_t>            freeBags;
  // Book texts of message 311: [book][page] four strings.
  std::vector<std::vector<std::array<std::wstring, 4>>> books;
  // File table: file id -> loaded mark.
  std::unordered_map<uint32_t, bool> files;
  bool                               trackDownloads     = false;
  bool                               callbackRegistered = false;
  std::vector<uint32_t>              waiting;
  std::vector<ItemClient::CItem*>    items;  // by item id
  std::unordered_map<uint32_t, ItemCliInventory*> inventories;
  ItemCliInventory*                  own = nullptr;
  std::vector<ItemCliMarketEntry>    pending;
  ItemCliMarketList*                 markets[ITEM_MARKET_LISTS] = {};
  std::unordered_map<uint32_t, uint32_t> agentItems;  // item agent -> item
  uint32_t                           word = 1;
};

// ---- context and records (itclictx.cpp)
ItemCliContext*    ItemCliContextGet();
ItemClient::CItem* ItemCliFind(uint32_t id);  // null when unknown
ItemCliInventory*  ItemCliFindInventory(uint32_t agent);
ItemClient::CBag*  ItemCliFindBag(uint32_t bagId);
void               ItemCliBroadcast(uint32_t msg, const uint32_t* words);
// Ids above ITEM_ID_MAX are refused (null, logged).
ItemClient::CItem* ItemCliCreateItem(uint32_t id);
// Detaches every reference to the item and frees it; with notify, its
// removal from a bag is announced.
void               ItemCliDestroyItem(ItemClient::CItem* item, bool notify);
// The record starts over in place, keeping its bag placement and links.
void               ItemCliRenewItem(ItemClient::CItem* item);
void               ItemCliRebuildNames(ItemClient::CItem* item, bool singleToo);
void               ItemCliNotifyItemChanged(ItemClient::CItem* item);
void               ItemCliRequestFiles(uint32_t item, const uint32_t* files, uint32_t count, uint32_t flags);

ItemClient::CBag* ItemCliCreateBag();
void              ItemCliDestroyBag(ItemClient::CBag* bag);
bool              ItemCliAddBag(ItemCliInventory* inv, ItemClient::CBag* bag);
void              ItemCliRemoveBag(ItemClient::CBag* bag, bool notify);
void              ItemCliLinkBagItem(ItemClient::CBag* bag, ItemClient::CItem* item);
void              ItemCliUnlinkBagItem(ItemClient::CBag* bag);

// Placement; false (logged) when the slot is outside the bag, taken or the
// bag is in no inventory.
bool ItemCliCanPlace(ItemClient::CBag* bag, uint32_t slot, const ItemClient::CItem* item);
bool ItemCliPlace(ItemClient::CBag* bag, uint32_t slot, ItemClient::CItem* item);
void ItemCliRemove(ItemClient::CItem* item);
void ItemCliSetWeaponSet(ItemCliInventory* inv, uint32_t set, ItemClient::CItem* a, ItemClient::CItem* b);
void ItemCliTakeOutOfSets(ItemCliInventory* inv, ItemClient::CItem* item);
void ItemCliRefreshHand(ItemCliInventory* inv, uint32_t slot);
uint32_t ItemCliHandVisible(const ItemCliInventory* inv, uint32_t slot, const ItemClient::CItem* item);

ItemCliInventory* ItemCliCreateInventory(uint32_t agent, bool other);
void              ItemCliDestroyInventory(ItemCliInventory* inv);

// ---- market lists (itclimarket.cpp)
void ItemCliMarketAppend(uint32_t item, uint32_t a, uint32_t b, uint32_t age);
bool ItemCliMarketCommit(uint32_t list, uint32_t value);
void ItemCliMarketRemoveItem(uint32_t item);
void ItemCliMarketClear(bool tell);

// ---- assignment (itcliassign.cpp)
void ItemCliAssign(ItemClient::CItem* item, uint32_t state, float seconds);
void ItemCliUnassign(ItemClient::CItem* item);
// The assignment state of an assigned item (0 when none).
uint32_t ItemCliAssignState(uint32_t item);
void     ItemCliAssignClear();

// ---- the game connection (itclimsg.cpp)
void ItemCliSend(uint32_t bytes, const void* record);
