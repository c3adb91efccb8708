// The vendor window's rules that need no frame (vendor.h).
#include "ov/ui/game/vendor/vendor.h"

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/math.h"

namespace {

// Tab captions by kind; kind 7 has only the no-text id.
constexpr uint32_t kCaptions[VENDOR_LAST_KIND + 1] = {58765, 964,  968,  972,   977,  980,  1008, 100298, 1023,
                                                      1036,  1038, 1045, 1049, 1056, 36206, 1071, 1077};
constexpr uint32_t kKindWithoutPane = 7;

// The float is rounded only when it lies where the fixed-point rounding is
// exact; anything else (NaN, infinities, negative, too large) is unknown.
bool RoundPrice(float price, uint32_t value, const char* what, uint32_t* out) {
  const double p = price;
  if (!std::isfinite(p) || p < 0.0 || p > static_cast<double>(VENDOR_MAX_PRICE)) {
    LogMsg(2, "Vendor: the %s price of an item of value %u is out of range (%g), unknown", what, value, p);
    return false;
  }
  *out = MathFloatToFixed22(price);
  return true;
}

}  // namespace

uint32_t VendorKindCaption(uint32_t kind) { return kind <= VENDOR_LAST_KIND ? kCaptions[kind] : 0; }

bool VendorRecordAddsPage(uint32_t kind, uint32_t pages) {
  if (kind > VENDOR_LAST_KIND) {
    LogMsg(2, "Vendor: a service of unknown kind %u, no page", kind);
    return false;
  }
  if (kind == kKindWithoutPane)
    return false;
  if (pages >= VENDOR_MAX_PAGES) {
    LogMsg(2, "Vendor: already %u pages, the service of kind %u is dropped", pages, kind);
    return false;
  }
  return true;
}

uint32_t VendorItemCount(uint32_t count) {
  if (count <= VENDOR_MAX_ITEMS)
    return count;
  LogMsg(2, "Vendor: a service of %u items, the first %u listed", count, VENDOR_MAX_ITEMS);
  return VENDOR_MAX_ITEMS;
}

bool VendorUnitBuyPrice(uint32_t value, float factor, uint32_t* price) {
  // Single precision as the server computes it; the range is checked in
  // double before the rounding, which accepts no more than 0x3FFFFF.
  const float p = static_cast<float>(value) * factor * 2.0f;
  return RoundPrice(p, value, "buy", price);
}

bool VendorUnitSellPrice(uint32_t value, uint32_t* price) {
  return RoundPrice(static_cast<float>(value), value, "sell", price);
}

uint32_t VendorLargestQuantity(uint32_t gold, uint32_t unitPrice, bool stackable) {
  uint32_t most = 0xFFFFFFFFu;
  if (unitPrice != 0) {
    most = gold / unitPrice;
    if (most < 1)
      most = 1;
  }
  const uint32_t cap = stackable ? 250 : 10;
  return most < cap ? most : cap;
}

uint32_t VnQuantityClamp(uint32_t step, uint32_t maximum, uint32_t value) {
  if (step == 0)
    step = 1;
  if (value > maximum)
    return maximum;
  if (value < step)
    return step;
  return value - value % step;
}

uint32_t VnQuantityDown(uint32_t step, uint32_t maximum, uint32_t value) {
  const uint32_t s = step ? step : 1;
  const uint32_t v = value < s ? s : value - s;
  return VnQuantityClamp(step, maximum, v);
}

uint32_t VnQuantityUp(uint32_t step, uint32_t maximum, uint32_t value) {
  const uint32_t s = step ? step : 1;
  const uint32_t v = value > 0xFFFFFFFFu - s ? maximum : value + s;
  return VnQuantityClamp(step, maximum, v);
}

uint32_t VnQuantityParse(const wchar_t* text) {
  uint64_t v = 0;
  for (const wchar_t* c = text; c && *c >= L'0' && *c <= L'9'; ++c) {
    v = v * 10 + static_cast<uint64_t>(*c - L'0');
    if (v > 0xFFFFFFFFu)
      v = 0xFFFFFFFFu;  // saturate: a tenth digit must not wrap to a small count
  }
  return static_cast<uint32_t>(v);
}

namespace {

int OrderIndex(int32_t group) {
  for (int i = 0; i < 6; ++i)
    if (VENDOR_GROUP_ORDER[i] == group)
      return i;
  return -1;
}

}  // namespace

VendorSelection VendorReselect(const VendorWalk& walk, VendorSelection selected) {
  const bool hadSelection = selected.group >= 0 && selected.item != 0;
  int start = hadSelection ? OrderIndex(selected.group) : 0;
  if (start < 0) {
    LogMsg(2, "Vendor: a selection in unknown group %d", selected.group);
    start = 0;
  }
  const uint32_t after = hadSelection ? selected.item : 0;

  // Forward: after the selected entry, then the first of each later group.
  for (int i = start; i < 6; ++i) {
    const int32_t group = VENDOR_GROUP_ORDER[i];
    if (!walk.checked(walk.context, group))
      continue;
    const uint32_t item = walk.next(walk.context, group, i == start ? after : 0);
    if (item)
      return {group, item};
  }
  if (!hadSelection)
    return {-1, 0};

  // Backward: before the selected entry, then the last of each earlier group,
  // wrapping from the first group to the last, up to the selected group.
  for (int k = 0; k < 6; ++k) {
    const int     i     = (start - k + 6) % 6;
    const int32_t group = VENDOR_GROUP_ORDER[i];
    if (!walk.checked(walk.context, group))
      continue;
    const uint32_t item = walk.prev(walk.context, group, k == 0 ? selected.item : 0);
    if (item)
      return {group, item};
  }
  return {-1, 0};
}

uint32_t VendorTransactErrorText(uint32_t kind, uint32_t reason) {
  switch (reason) {
    case 1: return 58771;
    case 2: return kind == 0 ? 58770 : kind == 8 ? 1033 : 1084;
    case 3: return 1083;
    case 5: return 1085;
    case 6: return 1086;
    case 7: return 1088;
    case 8: return 1089;
    case 9: return 1087;
    case 10: return 1055;
    case 11: return 1064;
    case 12: return 1035;
    case 14: return 1034;
    case 15: return 1091;
    case 17: return 1090;
    case 18: return 1092;
    case 19: return 1093;
    default: return 1084;
  }
}

uint32_t VendorBagPrefFlag(uint32_t bagSlot) {
  constexpr uint32_t kFlags[5] = {61, 62, 63, 64, 79};
  return bagSlot < 5 ? kFlags[bagSlot] : VENDOR_PREF_NONE;
}
