#pragma once
// The item client's services used by the UI.
#include <cstdint>

// Declared here for callers; built with the item client.
enum : uint32_t {
  ITEM_FLAG_COMPOSITE = 0x4,  // the model file id is a composite id
  ITEM_FLAG_TWO_HANDED = 0x200000,
  ITEM_EQUIP_SLOTS = 9,
};
struct ItemCliData {
  uint32_t modelFileId;
  uint8_t  type;
  uint8_t  colorByte;
  uint16_t packedColor;
  uint32_t flags;
};
// True when the item exists.
bool               ItemCliValidate(uint32_t itemId);
// The item's data; the item must be valid.
const ItemCliData* ItemCliGetData(uint32_t itemId);

// Declared here for callers; built with the item client.
// Asks the server to dye the player's item in an equipment slot (< 9) with a
// colour (< ITEM_COLORS).
void     ItemCliSetEquipColor(uint32_t equipSlot, uint32_t color);
// The equipment slot an item is worn in; ITEM_EQUIP_SLOTS when not worn.
uint32_t ItemCliGetEquippedSlot(uint32_t itemId);
// The player's inventory agent; 0 when there is none.
uint32_t ItemCliGetInventoryAgent();
// The item an inventory agent wears in an equipment slot (0: none) and its
// flags.
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t equipSlot, uint32_t* flags);
// The item's profession (0: none or unknown).
uint32_t           ItemCliGetProfession(uint32_t itemId);
// Declared here for callers; built with the item client. Each carries
// {item} (const uint32_t*).
enum : uint32_t {
  UI_MSG_ITEM_CHANGED  = 0x100000F5,
  UI_MSG_ITEM_ADDED    = 0x100000F6,
  UI_MSG_ITEM_REMOVED  = 0x100000F7,
  UI_MSG_ITEM_REPLACED = 0x100000F9,
};

// Registers the item client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void ItemCliMsgRegister();

// The item client's part of the game connection (mission client): its reset
// at the connection's end and the download tracking that message 426
// switches on.
void ItemCliReset();
void ItemCliTrackDownloads();
