#pragma once
// The item client's services used by the UI.
#include <cstdint>

// Declared here for callers; built with the item client.
enum : uint32_t {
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

// Declared here for callers; built with the item client. Each carries
// {item} (const uint32_t*).
enum : uint32_t {
  UI_MSG_ITEM_CHANGED  = 0x100000F5,
  UI_MSG_ITEM_ADDED    = 0x100000F6,
  UI_MSG_ITEM_REMOVED  = 0x100000F7,
  UI_MSG_ITEM_REPLACED = 0x100000F9,
};
