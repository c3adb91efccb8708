#pragma once
// The item client: the model of every item, bag and inventory the game
// server has told the client about, its requests and its queries. Game
// thread only; the state lives in the current property context (slot 16).
// Windows read items only through these functions, by item id.
#include <cstdint>

#include "base/rtl/array.h"
#include "ov/item/itemname.h"

enum : uint32_t {
  ITEM_FLAG_COMPOSITE = 0x4,  // the model file id is a composite id
  ITEM_FLAG_TWO_HANDED = 0x200000,
  ITEM_FLAG_PVP = 0x10000000,
  ITEM_EQUIP_SLOTS = 9,  // also: not equipped
  ITEM_BAG_SLOTS = 21,   // also: in no bag
  ITEM_BAG_SLOT_BASIC_FIRST = 0,
  ITEM_BAG_SLOT_BASIC_LAST = 4,
  ITEM_BAG_SLOT_AUX = 6,
  ITEM_PLAYER_EQUIP_SETS = 4,
  ITEM_EQUIP_SET_MASK = 0xF,
  ITEM_DYE_MIX_MAX = 4,
  ITEM_UPGRADE_SLOTS = 3,
  ITEM_PROFESSION_ANY = 11,
  ITEM_MARKET_LISTS = 6,
  ITEM_ID_MAX = 1048575,  // larger ids are refused
  ITEM_EQUIP_SPEC_ENTRIES = 7,
  ITEM_TOOLS = 10,
};

// The item's data as the server sent it.
struct ItemCliData {
  uint32_t modelFileId;  // archive file id (composite id with ITEM_FLAG_COMPOSITE)
  uint8_t  type;         // item type (ItemTypeGet)
  uint8_t  colorByte;    // appearance value passed with the colour
  uint16_t packedColor;  // packed dye colour
  uint32_t value;        // gold value of one unit
  uint32_t flags;
  uint32_t extra;
};

// The equipment slots record of an inventory: 200 bytes.
struct ItemCliEquipSpecEntry {
  uint32_t equipSlot;
  uint32_t pvpItem;
  uint32_t unlockCount;  // at most ITEM_UPGRADE_SLOTS
  uint32_t unlocks[3];
  uint32_t last;
};
struct ItemCliEquipSpec {
  uint32_t              count;
  ItemCliEquipSpecEntry entries[ITEM_EQUIP_SPEC_ENTRIES];
};

// One entry of a market list: item, two values and the time stamp (seconds
// of the program's clock).
struct ItemCliMarketEntry {
  uint32_t item;
  uint32_t a;
  uint32_t b;
  uint32_t time;
};

// UI messages of the item client; payloads are records of 32-bit words.
enum : uint32_t {
  UI_MSG_ITEM_BAG_ADDED = 0x100000E1,      // agent, bag slot, bag item (0 none)
  UI_MSG_ITEM_BAG_COMPACTED = 0x100000E2,  // agent, bag slot
  UI_MSG_ITEM_BAGS_SWAPPED = 0x100000E3,   // agent, first slot, second slot
  UI_MSG_ITEM_BAG_REMOVED = 0x100000E4,    // agent, bag slot
  UI_MSG_ITEM_BAG_RESIZED = 0x100000E5,    // agent, bag slot, new size
  UI_MSG_ITEM_ACTIVE_SET = 0x100000E7,     // agent, set
  UI_MSG_ITEM_SERVER_315 = 0x100000E8,     // 0, value
  UI_MSG_ITEM_SET_CHANGED = 0x100000E9,    // agent, set
  UI_MSG_ITEM_GOLD = 0x100000EA,           // agent, gold
  UI_MSG_ITEM_STORAGE_GOLD = 0x100000EB,   // agent, storage gold
  UI_MSG_ITEM_ADDED = 0x100000EC,          // agent, item, bag slot, slot
  UI_MSG_ITEM_EQUIPPED = 0x100000ED,       // agent, item, equipment slot, visible
  UI_MSG_ITEM_SET_MASK = 0x100000EE,       // agent, item, weapon-set mask
  UI_MSG_ITEM_REMOVED = 0x100000EF,        // agent, item, bag slot, slot
  UI_MSG_ITEM_UNEQUIPPED = 0x100000F0,     // agent, item, equipment slot
  UI_MSG_ITEM_SERVER_309 = 0x100000F1,     // value
  UI_MSG_ITEM_BOOK_OPEN = 0x100000F2,      // a, b
  UI_MSG_ITEM_MARKET_LIST = 0x100000F3,    // list index
  UI_MSG_ITEM_SERVER_346 = 0x100000F5,     // a
  UI_MSG_ITEM_SERVER_348_NEW = 0x100000F6,   // new
  UI_MSG_ITEM_DESTROYED = 0x100000F7,        // old
  UI_MSG_ITEM_EQUIP_SPEC = 0x100000F8,       // agent
  UI_MSG_ITEM_SERVER_348_SAME = 0x100000F9,  // item
  UI_MSG_ITEM_SERVER_354 = 0x100000FB,       // a, b, e0, e1, e2
  UI_MSG_ITEM_SERVER_355 = 0x100000FC,
  UI_MSG_ITEM_SERVER_356 = 0x100000FD,
  UI_MSG_ITEM_SERVER_357 = 0x100000FE,
  UI_MSG_ITEM_SERVER_358 = 0x100000FF,     // value
  UI_MSG_ITEM_SERVER_339 = 0x10000101,     // item, a, b
  UI_MSG_ITEM_CHANGED = 0x10000104,        // item
  UI_MSG_ITEM_FILES_LOADED = 0x10000105,   // item
  UI_MSG_ITEM_SERVER_361 = 0x10000106,     // a, b, e0, e1, e2
  UI_MSG_ITEM_SERVER_360 = 0x10000107,     // a, b
  UI_MSG_ITEM_SERVER_362 = 0x10000108,
  UI_MSG_ITEM_SERVER_363 = 0x10000109,
  UI_MSG_ITEM_SERVER_364 = 0x1000010A,     // value
};

// Registers the item client's message tables on the game channel.
void ItemCliMsgRegister();
// The game connection's end (mission client): everything dropped.
void ItemCliReset();
// Item model downloads are tracked: UI_MSG_ITEM_FILES_LOADED when done.
void ItemCliTrackDownloads();
// The property slot's hooks.
void* ItemCliContextCreate();
void  ItemCliContextDestroy(void* context);
// The handler of the item module's messages on the game channel.
uint32_t ItemCliHandleMessage(const void* msg, void* param);

// ---- requests (sent to the game server; nothing changes until it answers)
void     ItemCliBookAction(uint32_t item);
void     ItemCliApplyItemToItem(uint32_t item, uint32_t target, uint32_t page);
void     ItemCliMovePageToBag(uint32_t item, uint32_t page, int32_t bagSlot, uint32_t slot);
void     ItemCliDestroyItem(uint32_t item);
void     ItemCliDyeMix(uint32_t item, uint32_t count, const uint32_t* dyes);
void     ItemCliEquipBag(uint32_t item, int32_t slot);
void     ItemCliMergeItems(uint32_t source, uint32_t target);
void     ItemCliUseTome(uint32_t item, uint32_t skill);
void     ItemCliUseItem(uint32_t item);
// Returns 1 when sent. Bag slot -1: the first basic bag with room.
uint32_t ItemCliMoveItem(uint32_t item, int32_t bagSlot, uint32_t slot);
void     ItemCliAcceptAuxItems(uint32_t bagSlot);
void     ItemCliBagSlotRequest(int32_t bagSlot, int32_t value);
uint32_t ItemCliMoveItemPart(uint32_t item, uint32_t quantity, int32_t bagSlot, uint32_t slot);
void     ItemCliMoveItemToInventory(uint32_t source, uint32_t inventory, uint32_t target);
void     ItemCliNotify118();
void     ItemCliNotify119();
void     ItemCliNotify120();
void     ItemCliNotify121(uint32_t value);
void     ItemCliTransferGold(uint32_t gold, uint32_t storageGold);
void     ItemCliMoveBagItem(uint32_t item, int32_t bagSlot, int32_t slot);
void     ItemCliUseToolItem(uint32_t item);
void     ItemCliApplyUpgrade(uint32_t a, uint32_t upgrade);
void     ItemCliGiveItem(uint32_t inventory, uint32_t item);
void     ItemCliNotify127();
void     ItemCliNotify128();
// Asks the server to dye the player's item in an equipment slot (< 9) with a
// colour (< ITEM_COLORS).
void     ItemCliSetEquipColor(uint32_t equipSlot, uint32_t color);
void     ItemCliRequestEquipSpec(uint32_t inventory);
void     ItemCliPvpItemCreate(uint32_t inventory, uint32_t pvpItem, uint32_t count, const uint32_t* unlocks,
                              uint32_t a, uint32_t slot, uint32_t b);

// ---- queries
bool               ItemCliValidate(uint32_t item);
// Whether the item's full details came (its names can be composed).
bool               ItemCliIsDetailed(uint32_t item);
const ItemCliData* ItemCliGetData(uint32_t item);
uint32_t           ItemCliHasInventory();
uint32_t           ItemCliGetQuantity(uint32_t item);
uint32_t           ItemCliGetFormula(uint32_t item);
uint32_t           ItemCliGetFormulaArg(uint32_t item);
uint32_t           ItemCliGetProfession(uint32_t item);
uint32_t           ItemCliGetSlot(uint32_t item);
uint32_t           ItemCliGetEquipSetMask(uint32_t item);
uint32_t           ItemCliIsCustomized(uint32_t item);
uint32_t           ItemCliIsInInventory(uint32_t item);
uint32_t           ItemCliGetExtra(uint32_t item, uint32_t* out);
uint32_t           ItemCliGetExtraFlagged(uint32_t item, uint32_t* out);
bool               ItemCliIsSellable(uint32_t item);
uint32_t           ItemCliIsAssigned(uint32_t item);
// Data flag 0x4 of the item.
bool               ItemCliItemHasFlag4(uint32_t item);

uint32_t ItemCliGetComponentKind(uint32_t item);
uint32_t ItemCliGetDamageType(uint32_t item);
uint32_t ItemCliGetDyeColor(uint32_t item, uint32_t* out);
uint32_t ItemCliGetElement(uint32_t item);
uint32_t ItemCliGetToolKind(uint32_t item);
uint32_t ItemCliGetBook(uint32_t item);
uint32_t ItemCliGetBookValue(uint32_t item);
uint32_t ItemCliGetModifier598(uint32_t item);
uint32_t ItemCliGetModifier614(uint32_t item);
uint32_t ItemCliGetPvpItemIndex(uint32_t item);

uint32_t ItemCliGetTypeEquipSlot(uint32_t type);
uint32_t ItemCliGetEquipSlotMask(uint32_t item);
bool     ItemCliIsEquippable(uint32_t item);
bool     ItemCliCanApplyComponent(uint32_t baseItem, uint32_t componentItem);

uint32_t ItemCliGetItemBagSlot(uint32_t item);
// The equipment slot an item is worn in; ITEM_EQUIP_SLOTS when not worn.
uint32_t ItemCliGetEquippedSlot(uint32_t item);
uint32_t ItemCliGetOwnerAgent(uint32_t item);
void     ItemCliGetOwnedBagInfo(uint32_t item, uint32_t* outBagSlot, uint32_t* outCount);
// The item an agent wears in an equipment slot (0: none) and whether it is
// visible (the hands rule).
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* outVisible);
bool     ItemCliIsBasicBagSlot(uint32_t bagSlot);

// The player's inventory agent; 0 when there is none.
uint32_t ItemCliGetInventoryAgent();
uint32_t ItemCliGetGold();
uint32_t ItemCliGetStorageGold();
uint32_t ItemCliGetStorageBagCount();
uint32_t ItemCliGetActiveEquipSet();
uint32_t ItemCliGetEquipSetItems(uint32_t set, uint32_t out[2]);
uint32_t ItemCliGetBagIdOfSlot(int32_t bagSlot);
uint32_t ItemCliGetBagItemCount(int32_t bagSlot);
uint32_t ItemCliGetBagId(int32_t bagSlot);
uint32_t ItemCliGetBagSize(int32_t bagSlot);
void     ItemCliGetBagItems(int32_t bagSlot, CArray<uint32_t>* out);
uint32_t ItemCliFindNextByExtra(uint32_t key, uint32_t prevItem);
void     ItemCliGetAllItems(uint32_t agent, uint32_t max, uint32_t* outIds, uint32_t* outCount);

const wchar_t* ItemCliGetName(uint32_t item, uint32_t flags, uint32_t count);
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t flags, uint32_t quantity);
void ItemCliGetNameEx(uint32_t item, uint32_t flags, uint32_t count, uint32_t value, const wchar_t** outName,
                      const wchar_t** outDescription);
void ItemCliGetNameText(uint32_t item, uint32_t flags, uint32_t value, const wchar_t** outName,
                        const wchar_t** outDescription);
const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t longForm);
const wchar_t* ItemCliGetElementName(uint32_t element);
void ItemCliGetPvpItemName(uint32_t pvpItem, uint32_t flags, const wchar_t** outName, const wchar_t** outDescription);
uint32_t ItemCliGetPvpItemAttribute(uint32_t pvpItem, uint32_t* outAttribute, uint32_t* outValue);
void     ItemCliGetPvpUnlockName(uint32_t unlock, uint32_t flags, uint32_t count, const uint32_t* code,
                                 const wchar_t** outName, const wchar_t** outDescription);
// The four texts of the item's book at a page (each null when absent).
uint32_t ItemCliGetBookPage(uint32_t item, uint32_t page, const wchar_t* out[4]);
uint32_t ItemCliGetEquipSpec(uint32_t inventory, ItemCliEquipSpec* out);
bool     ItemCliHasEquipSpec(uint32_t inventory);

// A market list (0..5): its entries (null when none) and value.
const ItemCliMarketEntry* ItemCliGetMarketList(uint32_t list, uint32_t* outCount, uint32_t* outValue);

