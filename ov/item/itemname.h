#pragma once
// Item names and descriptions: a coded base name, count, type, flags, unit
// value, price and modifier list composed into coded strings (the full name
// for the count, the name of one unit and the tooltip lines). Game thread
// only; results live in the text layer's scratch buffers.
#include <cstdint>

enum : uint32_t {
  ITEM_CODE_TERMINATOR = 0xC0000000,
  ITEM_TYPES = 46,
  ITEM_TYPE_BAG = 3,
  ITEM_TYPE_COMPONENT = 8,
  ITEM_NAME_FLAGS_ALL = 255,
};

// One row of the item type table: the equipment slot (9: none), the type's
// name text, its flags and the name-format mask (the last field).
struct ItemTypeInfo {
  uint32_t equipSlot;
  uint32_t name;
  uint32_t flags;
  uint32_t format;
};
// The row of a type; types from ITEM_TYPES on answer the empty row
// {9, no text, 0, 0}.
const ItemTypeInfo& ItemTypeGet(uint32_t type);

// Composes an item's strings. Composition flags: 0x1 colour, 0x8 show the
// price (when non-zero), 0x20 the type name, 0x40 type lines, 0x80 the total
// value, 0x100 skip name-part words, 0x200 alternative requirement colour,
// 0x400 always show the count. Returns the description (null: none) and
// fills the names asked for; a missing base name gives no names.
const wchar_t* ItemNameCompose(const wchar_t* baseName, uint32_t count, uint32_t type, uint32_t value,
                               uint32_t compositionFlags, uint32_t itemFlags, uint32_t unitValue, uint32_t price,
                               uint32_t modifierCount, const uint32_t* modifiers, const wchar_t** outName,
                               const wchar_t** outSingleName);

// Gold as text: thousands as platinum; long selects the long form.
const wchar_t* ItemNameGoldText(uint32_t amount, uint32_t longForm);

// The component fit rule of the queries and the name builder.
bool ItemComponentFits(uint32_t baseType, uint32_t baseFlags, uint32_t componentFlags, uint32_t componentKind);
bool ItemComponentFlagsFit(uint32_t baseType, uint32_t baseFlags, uint32_t componentFlags);
