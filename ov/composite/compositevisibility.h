#pragma once
// Which parts of a player composite show: per component (0 face, 1, 2 hair,
// 3..6 body, 7 emblem) a bit for the base part and one for the item part,
// and the components whose geometry and textures must be redone. Costume
// body 2801 hides the face, component 1 and the hair; the face-hiding hats
// hide the face.

#include <cstdint>

enum : uint32_t {
  COMPOSITE_COSTUME_HIDE_ALL = 2801,
  COMPOSITE_PARTS_HEAD       = 0x7,  // components 0..2
  COMPOSITE_PARTS_FACE       = 0x1,
};

// True for the composite ids of the hats that hide the face.
bool CompositeIsFaceHidingHat(uint32_t compositeId);

struct CompositeVisibility {
  uint16_t base          = 0xFFFF;
  uint16_t item          = 0xFFFF;
  uint16_t geometryDirty = 0xFFFF;
  uint16_t textureDirty  = 0xFFFF;

  // base = (base & ~clearBase) | setBase, item likewise; the bits that
  // changed are added to both dirty masks. True when one changed.
  bool Set(uint32_t setBase, uint32_t clearBase, uint32_t setItem, uint32_t clearItem);
  // The costume slot (7) or headpiece slot (8) was equipped; costume and hat
  // are the composite ids the two slots hold now (0 none).
  void Equipped(uint32_t slot, uint32_t costume, uint32_t hat);
  // The slot's item is being taken off; costume and hat are the ids the two
  // slots hold before it goes.
  void Removing(uint32_t slot, uint32_t costume, uint32_t hat);
};
