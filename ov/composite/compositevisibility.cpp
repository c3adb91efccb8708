// The visibility of a player composite's parts under costumes and hats.
#include "ov/composite/compositevisibility.h"

#include "ov/composite/compositebase.h"

bool CompositeIsFaceHidingHat(uint32_t compositeId) {
  for (uint32_t hat : {2784u, 2795u, 2804u, 3548u, 3668u})
    if (compositeId == hat)
      return true;
  return false;
}

// XOR finds the flipped bits of each mask, and a flip in either marks the component in both dirty
// masks. From 0xFFFF, clearing base 0x5 and item 0x30 gives 0x35. Dirty bits only accumulate here.
bool CompositeVisibility::Set(uint32_t setBase, uint32_t clearBase, uint32_t setItem, uint32_t clearItem) {
  const uint16_t newBase = uint16_t((base & ~clearBase) | setBase);
  const uint16_t newItem = uint16_t((item & ~clearItem) | setItem);
  const uint16_t changed = uint16_t((newBase ^ base) | (newItem ^ item));
  base = newBase;
  item = newItem;
  geometryDirty |= changed;
  textureDirty |= changed;
  return changed != 0;
}

void CompositeVisibility::Equipped(uint32_t slot, uint32_t costume, uint32_t hat) {
  if (slot != COMPOSITE_SLOT_COSTUME && slot != COMPOSITE_SLOT_HEADPIECE)
    return;
  // Tested before the hat, so a hat put on over this costume cannot bring the head back.
  if (costume == COMPOSITE_COSTUME_HIDE_ALL) {
    Set(0, COMPOSITE_PARTS_HEAD, 0, COMPOSITE_PARTS_HEAD);
    return;
  }
  // Showing the head comes first, since the face bit must end cleared under a face-hiding hat.
  Set(COMPOSITE_PARTS_HEAD, 0, COMPOSITE_PARTS_HEAD, 0);
  if (CompositeIsFaceHidingHat(hat))
    Set(0, COMPOSITE_PARTS_FACE, 0, COMPOSITE_PARTS_FACE);
}

// What the remaining item hides is applied last: taking costume 2801 off a face-hiding hat turns
// head bits 0 into 7, then 6.
void CompositeVisibility::Removing(uint32_t slot, uint32_t costume, uint32_t hat) {
  if (slot == COMPOSITE_SLOT_COSTUME) {
    if (costume == COMPOSITE_COSTUME_HIDE_ALL)
      Set(COMPOSITE_PARTS_HEAD, 0, COMPOSITE_PARTS_HEAD, 0);
    if (CompositeIsFaceHidingHat(hat))
      Set(0, COMPOSITE_PARTS_FACE, 0, COMPOSITE_PARTS_FACE);
  } else if (slot == COMPOSITE_SLOT_HEADPIECE) {
    if (CompositeIsFaceHidingHat(hat))
      Set(COMPOSITE_PARTS_FACE, 0, COMPOSITE_PARTS_FACE, 0);
    if (costume == COMPOSITE_COSTUME_HIDE_ALL)
      Set(0, COMPOSITE_PARTS_HEAD, 0, COMPOSITE_PARTS_HEAD);
  }
}
