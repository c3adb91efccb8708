/*
 * Checks the stance, slot and light-rig functions of character models against recording doubles:
 * what a call did is read back from a text log and from the fake model's list of flagged
 * sequences. A test offers stance letters to the model or fills item slots, makes the call and
 * compares both records. The records pile up until they are cleared, so the order of calls,
 * comparisons and clears within a test matters. The light rig lives outside the fixture, so each
 * test that acquires it releases it again.
 */
#include "ov/ui/uicharmodel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/rtl/handle.h"
#include "ov/ui/testing/pg1_doubles.h"

namespace {

using Pg1Doubles::Log;

class UiCharModelTest : public testing::Test {
 protected:
  void SetUp() override {
    Pg1Doubles::Reset();
    // The local hides the member of the same name, hence this->model below; the composite call
    // fills it through its out parameter.
    HModel model = nullptr;
    composite = CompositeCreatePlayer(3, 0, 0, GrPoint3{}, &model, nullptr);
    this->model = model;
    // Items: 100 a sword (type 2), 101 a bow held in both hands (5), 102 a
    // shield (24), 103 a staff (26), 104 a helmet.
    Pg1Doubles::Items()[100] = {1, 2, 0, 0, 0, 0, 0};
    Pg1Doubles::Items()[101] = {1, 5, 0, 0, 0, ITEM_FLAG_TWO_HANDED, 0};
    Pg1Doubles::Items()[102] = {1, 24, 0, 0, 0, 0, 0};
    Pg1Doubles::Items()[103] = {1, 26, 0, 0, 0, 0, 0};
    Pg1Doubles::Items()[104] = {1, 3, 0, 0, 0, 0, 0};
    // Cleared last, so that a test's log comparison holds no entries from the set-up.
    Log().clear();
  }
  void TearDown() override {
    HandleClose(model);
    HandleClose(composite);
  }
  // The model has sequences for these stance letters: sequence 10 + letter offset.
  void Offer(const char* letters) {
    // The offset keeps the sequences distinct, so a number tells which letter won: b is 11, c 12,
    // s 28, u 30 and w 32.
    for (const char* l = letters; *l; ++l)
      Pg1Doubles::Model(model)->actions[UiCharModelStanceAction(*l)] = {2, 10u + (uint32_t)(*l - 'a')};
  }
  // The sequence whose flags were set last, and those flags.
  std::pair<uint32_t, uint32_t> Stance() {
    Pg1Doubles::ModelState* m = Pg1Doubles::Model(model);
    EXPECT_FALSE(m->flagged.empty());
    // No test expects 99, so a call that flagged nothing also fails the caller's comparison.
    std::pair<uint32_t, uint32_t> result{99, 99};
    if (!m->flagged.empty())
      result = {m->flagged.back(), m->sequenceFlags[m->flagged.back()]};
    // Reading empties the record, so the next Stance() sees only later calls; a test that wants
    // the whole flagged list must look at it first.
    m->flagged.clear();
    m->sequenceFlags.clear();
    return result;
  }
  HCompositePlayer composite = nullptr;
  HModel           model = nullptr;
  uint32_t         items[9] = {};
  // Each colour is its slot number plus one, so the last number of a log entry shows whose colour
  // was passed: slot 4 logs 5.
  uint32_t         colors[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(UiCharModelTest, StanceListsByItemType) {
  struct {
    uint32_t    type;
    const char* letters;
  } cases[] = {{1, "wstuhcr"},  {2, "wstuhcr"},  {12, "wstuhcr"}, {27, "wstuhcr"}, {5, "bswuhcr"},
               {6, "phbuscr"},  {15, "hbwsucr"}, {22, "rswcubh"}, {24, "stuhbcr"}, {26, "crswuhb"},
               {28, "tsrcubh"}, {32, "dswtuhc"}, {35, "yhcwsur"}, {36, "atrswch"}, {46, "usthbcr"},
               {0, "usthbcr"},  {3, "usthbcr"}};
  for (const auto& c : cases) {
    const char* list = UiCharModelStanceList(c.type);
    EXPECT_STREQ(c.letters, list) << c.type;
    // The entries behind the seven letters must be zero, because a zero entry is looked up as well
    // and has an action id of its own, the last one below.
    for (size_t i = strlen(list); i < UI_CHAR_STANCE_ENTRIES; ++i)
      EXPECT_EQ(0, list[i]);
  }
  // The ids do not simply follow the alphabet: h lies 7 above a, but p lies 14 above it, not 15.
  const std::pair<char, uint32_t> ids[] = {{'a', 0x8985FC25}, {'h', 0x8985FC2C}, {'p', 0x8985FC33},
                                           {'r', 0x8985FC35}, {'w', 0x8985FC39}, {'y', 0x8985FC3B},
                                           {0, 0x33E46F23}};
  for (const auto& [letter, id] : ids)
    EXPECT_EQ(id, UiCharModelStanceAction(letter)) << letter;
}

TEST_F(UiCharModelTest, FirstOfferedStanceWinsElseSequenceZero) {
  Offer("uc");  // a sword: w s t u ... takes u
  UiCharModelSetStance(model, 100, false);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{10 + 'u' - 'a', 16}), Stance());
  // The staff's list is crswuhb, so c (sequence 12) wins although u is still offered; passing true
  // turns the flags from 16 into 18.
  UiCharModelSetStance(model, 103, true);  // a staff: c first
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{10 + 'c' - 'a', 18}), Stance());
  Pg1Doubles::Model(model)->actions.clear();
  UiCharModelSetStance(model, 0, false);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{0, 16}), Stance());
  // The entries after the letters ask for the no-stance action.
  Pg1Doubles::Model(model)->actions[0x33E46F23] = {1, 50};
  // None of the letters is offered, so the search reaches the zero entries and finds sequence 50
  // before the fallback to 0 applies.
  UiCharModelSetStance(model, 0, false);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{50, 16}), Stance());
}

TEST_F(UiCharModelTest, SlotChanges) {
  Offer("bsucw");
  // A two-handed weapon empties the off-hand; its stance is the weapon's.
  items[0] = 101, items[1] = 102;
  // A change to either hand sets both slots, the off-hand first. The emptied off-hand gets colour
  // 0, not its own colour 2.
  UiCharModelSetSlot(composite, model, items, colors, 1, UI_CHAR_STANCE_ALT);
  EXPECT_EQ((std::vector<std::string>{"setslot 1 0 0", "setslot 0 101 1"}), Log());
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{10 + 'b' - 'a', 18}), Stance());
  Log().clear();

  // An off-hand change with a weapon held: the weapon's stance wins.
  items[0] = 100;
  // Without a colour array every slot is given colour 0.
  UiCharModelSetSlot(composite, model, items, nullptr, 1, 0);
  EXPECT_EQ((std::vector<std::string>{"setslot 1 102 0", "setslot 0 100 0"}), Log());
  // The shield flags s (28) first and the sword then flags w (32), so the later call decides. This
  // line must precede Stance(), which clears the list.
  EXPECT_EQ((std::vector<uint32_t>{10 + 's' - 'a', 10 + 'w' - 'a'}), Pg1Doubles::Model(model)->flagged);
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{10 + 'w' - 'a', 16}), Stance());
  Log().clear();

  // An unknown weapon leaves the slot empty and takes the no-item stance.
  items[0] = 555;
  UiCharModelSetSlot(composite, model, items, colors, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"setslot 1 102 2", "setslot 0 0 1"}), Log());
  EXPECT_EQ((std::pair<uint32_t, uint32_t>{10 + 'u' - 'a', 16}), Stance());
  Log().clear();

  // Other slots: valid items only; hidden slots empty.
  items[4] = 104, items[7] = 104, items[8] = 104, items[2] = 777;
  // An item that is hidden is logged with colour 0, whereas the unknown item 777 in slot 2 becomes
  // item 0 but keeps its colour 3.
  UiCharModelSetSlot(composite, model, items, colors, 4, 0);
  UiCharModelSetSlot(composite, model, items, colors, 4, UI_CHAR_HIDE_HEAD);
  UiCharModelSetSlot(composite, model, items, colors, 7, UI_CHAR_HIDE_SLOT7);
  UiCharModelSetSlot(composite, model, items, colors, 8, UI_CHAR_HIDE_SLOT8);
  UiCharModelSetSlot(composite, model, items, colors, 8, UI_CHAR_HIDE_SLOT7);
  UiCharModelSetSlot(composite, model, items, colors, 2, 0);
  EXPECT_EQ((std::vector<std::string>{"setslot 4 104 5", "setslot 4 0 0", "setslot 7 0 0", "setslot 8 0 0",
                                      "setslot 8 104 9", "setslot 2 0 3"}),
            Log());
  // The last Stance() emptied the list, so this shows that slots other than the two hands leave
  // the stance alone.
  EXPECT_TRUE(Pg1Doubles::Model(model)->flagged.empty());
}

TEST_F(UiCharModelTest, LightRigIsSharedAndCounted) {
  UiCharLightsAcquire();
  EXPECT_EQ(3u, Pg1Doubles::LiveLights());
  EXPECT_EQ((std::vector<std::string>{"lightzone 1", "light 0 134 164 209 0.347000", "ambient 112 98 98 1",
                                      "direction 0.219465 -0.845841 0.484308 0", "light 0 255 205 125 0.323232",
                                      "ambient 0 0 0 1", "direction 0.000000 -1.000000 0.000000 0"}),
            Log());
  // The second acquire only raises the count; the three lights survive the first release and go
  // with the second.
  UiCharLightsAcquire();
  EXPECT_EQ(2u, UiCharLightsGetRefCount());
  UiCharLightsRelease();
  EXPECT_EQ(3u, Pg1Doubles::LiveLights());
  CArray<HGrModel> models;
  ModelAnimate(model, 0, &models, 0);
  UiCharLightsApply(models.Count(), models.Ptr());
  EXPECT_EQ("lightzone set 2", Log().back());
  UiCharLightsRelease();
  EXPECT_EQ(0u, Pg1Doubles::LiveLights());
  EXPECT_EQ(0u, UiCharLightsGetRefCount());

  // The dim texture mode halves both lights.
  Log().clear();
  // Set before the acquire, because the count is back at zero and this call builds the rig anew:
  // 0.347 becomes 0.1735.
  Pg1Doubles::TexCacheFlag() = true;
  UiCharLightsAcquire();
  EXPECT_EQ("light 0 134 164 209 0.173500", Log()[1]);
  EXPECT_EQ("ambient 112 98 98 0.5", Log()[2]);
  UiCharLightsRelease();
  EXPECT_EQ(0u, Pg1Doubles::LiveLights());
}

using UiCharModelDeathTest = UiCharModelTest;

TEST_F(UiCharModelDeathTest, RigMisuseIsFatal) {
  // The count is zero here, so both calls stop at the count check. EXPECT_DEATH runs its statement
  // in a child process, which leaves this process's count as it was.
  EXPECT_DEATH(UiCharLightsApply(1, (const HGrModel*)&model), "s_charLightRefCount");
  EXPECT_DEATH(UiCharLightsRelease(), "s_charLightRefCount");
  // With the rig held the count check passes, so the next call gets as far as the check of its
  // arguments.
  UiCharLightsAcquire();
  EXPECT_DEATH(UiCharLightsApply(0, nullptr), "count && models");
  UiCharLightsRelease();
  EXPECT_DEATH(UiCharModelSetStance(nullptr, 0, false), "model");
}

}  // namespace
