// The dye colour entry of a colour on a material (alone in its file, so that
// tests may double it).
#include "base/rtl/err.h"
#include "ov/const/constdata.h"

const ConstColorEntry* ConstItemGetColorMaterial(unsigned color, unsigned material) {
  ASSERTMSG(color < ITEM_COLORS, "color < ITEM_COLORS");
  ASSERTMSG(material < ITEM_MATERIALS, "material < ITEM_MATERIALS");
  return &kItemColorMaterial[material][color];
}
