// Costume 2801 and the face-hiding hats on the visibility of a player
// composite's parts.
#include <gtest/gtest.h>

#include "ov/composite/compositevisibility.h"

// Setting and clearing: only the bits that changed become dirty.
TEST(CompositeVisibility, SetMarksOnlyChangedBitsDirty) {
  CompositeVisibility v;
  v.geometryDirty = v.textureDirty = 0;
  EXPECT_FALSE(v.Set(0x3, 0, 0, 0));
  EXPECT_EQ(0, v.geometryDirty);
  EXPECT_TRUE(v.Set(0, 0x5, 0x1, 0x30));
  EXPECT_EQ(0xFFFA, v.base);
  EXPECT_EQ(0xFFCF, v.item);
  EXPECT_EQ(0x35, v.geometryDirty);
  EXPECT_EQ(0x35, v.textureDirty);
  v.Set(0x4, 0x4, 0, 0);  // set wins over clear
  EXPECT_EQ(0xFFFE, v.base);
}

// Sequences of equipping and taking off the costume (slot 7) and a hat
// (slot 8): the base and item masks of components 0..2 after each step.
TEST(CompositeVisibility, CostumeAndHatsHideAndShowTheHead) {
  enum Op { EQUIP, REMOVE };
  struct Step {
    Op       op;
    uint32_t slot, costume, hat;  // the slots' ids the step sees
    uint32_t head;                // expected bits 0..2 of both masks
  };
  const struct {
    const char* name;
    Step        steps[3];
    int         count;
  } cases[] = {
      {"2801 on, off", {{EQUIP, 7, 2801, 0, 0}, {REMOVE, 7, 2801, 0, 7}}, 2},
      {"other costume shows all", {{EQUIP, 7, 2800, 0, 7}}, 1},
      {"face hat on, off", {{EQUIP, 8, 0, 2795, 6}, {REMOVE, 8, 0, 2795, 7}}, 2},
      {"plain hat", {{EQUIP, 8, 0, 1015, 7}}, 1},
      {"2801 off under a face hat", {{EQUIP, 8, 0, 3668, 6}, {EQUIP, 7, 2801, 3668, 0}, {REMOVE, 7, 2801, 3668, 6}}, 3},
      {"face hat off under 2801", {{EQUIP, 7, 2801, 2784, 0}, {REMOVE, 8, 2801, 2784, 0}, {REMOVE, 7, 2801, 0, 7}}, 3},
      {"hat over 2801 keeps hidden", {{EQUIP, 7, 2801, 0, 0}, {EQUIP, 8, 2801, 2804, 0}}, 2},
      {"other slots change nothing", {{EQUIP, 3, 2801, 2804, 7}, {REMOVE, 4, 2801, 2804, 7}}, 2},
  };
  for (const auto& c : cases) {
    CompositeVisibility v;
    for (int i = 0; i < c.count; ++i) {
      const Step& s = c.steps[i];
      v.geometryDirty = v.textureDirty = 0;
      const uint16_t before = v.base;
      if (s.op == EQUIP)
        v.Equipped(s.slot, s.costume, s.hat);
      else
        v.Removing(s.slot, s.costume, s.hat);
      EXPECT_EQ(s.head, v.base & 7u) << c.name << " step " << i;
      EXPECT_EQ(s.head, v.item & 7u) << c.name << " step " << i;
      EXPECT_EQ(0xFFF8, v.base & 0xFFF8) << c.name;
      // Every bit that changed is dirty (also one hidden and shown again).
      EXPECT_EQ(0u, (before ^ v.base) & ~uint32_t(v.geometryDirty)) << c.name << " step " << i;
      EXPECT_EQ(0u, v.geometryDirty & ~7u) << c.name << " step " << i;
      EXPECT_EQ(v.geometryDirty, v.textureDirty) << c.name;
    }
  }
}
