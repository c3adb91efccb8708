#pragma once
// The vendor window's rules that need no frame: the kinds of service and
// their tab captions, what a service record may add, unit prices, the
// largest quantity a purchase may ask for, the quantity entry's clamping,
// the inventory pane's reselection walk, the refusal texts and the bag
// preferences.

#include <cstdint>

// Service kinds above this have no page.
constexpr uint32_t VENDOR_LAST_KIND = 16;
// A window adds at most this many pages; a record beyond is logged and dropped.
constexpr uint32_t VENDOR_MAX_PAGES = 32;
// A record lists at most this many items; the rest are logged and dropped.
constexpr uint32_t VENDOR_MAX_ITEMS = 256;
// A unit price is at most this (the range of the fixed-point rounding).
constexpr uint32_t VENDOR_MAX_PRICE = 0x3FFFFF;
// The inventory pane's group of the equipped items, one past the last bag slot.
constexpr int32_t VENDOR_GROUP_EQUIPPED = 21;
// The flag preference of no bag.
constexpr uint32_t VENDOR_PREF_NONE = 93;

// The tab caption's text id of a kind; 0 for a kind above the table.
uint32_t VendorKindCaption(uint32_t kind);
// Whether a record of this kind adds a page to a window holding `pages`
// pages: kind 7 has no pane, kinds above 16 and a 33rd page are logged.
bool VendorRecordAddsPage(uint32_t kind, uint32_t pages);
// The number of a record's items a pane lists (at most 256, logged beyond).
uint32_t VendorItemCount(uint32_t count);

// Unit prices: the item's value as a single-precision float, times the price
// factor and 2 for buying, rounded to the nearest integer (halves to even).
// False, logged, when the result is not finite, negative or above 0x3FFFFF:
// the price is unknown and the item cannot be bought or sold.
bool VendorUnitBuyPrice(uint32_t value, float factor, uint32_t* price);
bool VendorUnitSellPrice(uint32_t value, uint32_t* price);

// The largest quantity of one purchase: gold / unit price, at least 1 (no
// limit at price 0), capped at 250 for a stackable item, else 10.
uint32_t VendorLargestQuantity(uint32_t gold, uint32_t unitPrice, bool stackable);

// The quantity entry's value between its step and maximum, a multiple of the
// step unless it is the maximum. A step of 0 counts as 1.
uint32_t VnQuantityClamp(uint32_t step, uint32_t maximum, uint32_t value);
uint32_t VnQuantityDown(uint32_t step, uint32_t maximum, uint32_t value);
uint32_t VnQuantityUp(uint32_t step, uint32_t maximum, uint32_t value);
// A typed number: leading decimal digits, saturated at 0xFFFFFFFF; an empty
// text is 0.
uint32_t VnQuantityParse(const wchar_t* text);

// The inventory pane's groups in their order.
constexpr int32_t VENDOR_GROUP_ORDER[6] = {VENDOR_GROUP_EQUIPPED, 0, 1, 2, 3, 4};

// The lists the reselection walks: entries are item ids (0: none).
struct VendorWalk {
  void* context;
  // Whether the group's bag button is checked.
  bool (*checked)(void* context, int32_t group);
  // The shown entry after `item` in the group (the first when item is 0).
  uint32_t (*next)(void* context, int32_t group, uint32_t item);
  // The shown entry before `item` in the group (the last when item is 0).
  uint32_t (*prev)(void* context, int32_t group, uint32_t item);
};
struct VendorSelection {
  int32_t  group;  // -1: none
  uint32_t item;   // 0: none
};
// The entry selected when the selection (group, item) goes away or is empty
// (group -1): forward through the selected group and the later ones, then,
// when something was selected, backward through the earlier ones, wrapping.
// Unchecked groups are skipped. {-1, 0} when nothing is found.
VendorSelection VendorReselect(const VendorWalk& walk, VendorSelection selected);

// The text id of a refused transaction of a kind for a reason.
uint32_t VendorTransactErrorText(uint32_t kind, uint32_t reason);

// The flag preference that keeps a bag slot shown in the vendor's inventory
// pane (61..64, 79), VENDOR_PREF_NONE for any other slot.
uint32_t VendorBagPrefFlag(uint32_t bagSlot);
