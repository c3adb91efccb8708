/*
 * Runs the view against doubles of the model, composite and graphics layers, which record calls in
 * a log or a ModelState and count the objects still alive. The fixture prepares the next model's
 * actions, makes one view and closes it after the test, so each test also checks for leaks.
 * NextModel, InPlace and NoModels steer what a later appearance or link call meets, so they have
 * to be set before that call.
 */
#include "ov/ui/char/charmodelview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "ov/const/const.h"
#include "ov/ui/testing/pg1_doubles.h"

namespace {

using Pg1Doubles::LastModel;
using Pg1Doubles::Log;

constexpr uint32_t IDLE = 0x8985FC38;  // slot 1's default action
constexpr uint32_t SLOT3 = 0x7F6FAA22;
// In none of the default slots, so it plays only where a test puts it.
constexpr uint32_t OTHER = 0x1234;
// Profession 1, race 0, body size 0.
constexpr uint32_t APPEARANCE = 1u << 20;

class CharModelViewTest : public testing::Test {
 protected:
  void SetUp() override {
    Pg1Doubles::Reset();
    // Each entry is a count and a first index: IDLE covers sequences 20 to 22, SLOT3 only 40, and
    // OTHER 50 and 51. The separate ranges let a test tell from the index which action was played.
    Pg1Doubles::NextModel().actions[IDLE] = {3, 20};
    Pg1Doubles::NextModel().actions[SLOT3] = {1, 40};
    Pg1Doubles::NextModel().actions[OTHER] = {2, 50};
    view = CharModelViewCreate();
  }
  void TearDown() override {
    // Null when the test has closed its handles itself. The view must be gone before the live
    // counts are read.
    if (view)
      HandleClose(view);
    EXPECT_EQ(0u, Pg1Doubles::LiveModels());
    EXPECT_EQ(0u, Pg1Doubles::LiveComposites());
    EXPECT_EQ(0u, Pg1Doubles::LiveGrModels());
    EXPECT_EQ(nullptr, Pg1Doubles::Controlled());
  }
  // Gives the model a first appearance and returns the double's record of it. It uses EXPECT
  // because a fatal ASSERT cannot be used in a function that returns a value.
  Pg1Doubles::ModelState* Build(uint32_t appearance = APPEARANCE) {
    CharModelViewSetAppearance(view, appearance);
    EXPECT_TRUE(CharModelViewHasModel(view));
    return LastModel();
  }
  HCharModelView view = nullptr;
};

TEST_F(CharModelViewTest, PlaysRandomActionsOfASlot) {
  Pg1Doubles::ModelState* m = Build();
  // Creation plays one of slot 1's three sequences with flags 0.
  ASSERT_EQ(1u, m->flagged.size());
  EXPECT_GE(m->flagged[0], 20u);
  EXPECT_LE(m->flagged[0], 22u);
  EXPECT_EQ(0u, m->sequenceFlags[m->flagged[0]]);

  // Slot 3 holds one action with a single sequence, so the result is exact in spite of the random
  // picks.
  CharModelViewPlay(view, 3, 7);
  EXPECT_EQ(40u, m->flagged.back());
  EXPECT_EQ(7u, m->sequenceFlags[40]);
  CharModelViewPlay(view, 0, 5);  // empty: slot 1's first action
  EXPECT_GE(m->flagged.back(), 20u);
  EXPECT_LE(m->flagged.back(), 22u);

  const uint32_t ids[3] = {SLOT3, OTHER, 0x9999};  // the last has no sequences: sequence 0
  CharModelViewSetSequence(view, 2, 3, ids);
  std::set<uint32_t> played;
  // With even draws 50 and 51 are the rarest, at one in six each; missing either of them in 100
  // plays is a chance of about one in forty million.
  for (int i = 0; i < 100; ++i) {
    CharModelViewPlay(view, 2, 9);
    played.insert(m->flagged.back());
  }
  EXPECT_EQ((std::set<uint32_t>{0, 40, 50, 51}), played);
  // The flags reach the model for the fallback sequence too.
  EXPECT_EQ(9u, m->sequenceFlags[0]);
}

TEST_F(CharModelViewTest, NewAppearanceKeepsTheAnimationTime) {
  Pg1Doubles::ModelState* first = Build();
  first->forward = {};
  // Brings the view's time to 0.75, the value the replacement model must take over below.
  CharModelViewStep(view, 0.75f, nullptr);
  GrPoint3 position = {1, 2, 3}, direction = {0, 0, 1};
  CharModelViewPlace(view, position, direction);
  EXPECT_EQ(3.0f, first->position.z);

  // Taken in place: the same composite and model.
  Pg1Doubles::InPlace() = 1;
  CharModelViewSetAppearance(view, APPEARANCE | 2);
  // Still one composite made, while the stored appearance word has changed.
  EXPECT_EQ(1u, Pg1Doubles::CompositesMade());
  EXPECT_EQ(APPEARANCE | 2, CharModelViewGetAppearance(view));

  // Not taken: a new composite and model, started at the kept time with flags 2.
  Pg1Doubles::InPlace() = 0;
  CharModelViewSetAppearance(view, APPEARANCE | 4);
  Pg1Doubles::ModelState* second = LastModel();
  ASSERT_NE(first, second);
  EXPECT_EQ(2u, Pg1Doubles::CompositesMade());
  // A single entry shows that the new model was advanced once, by the whole kept time.
  EXPECT_EQ(std::vector<float>{0.75f}, second->animated);
  EXPECT_EQ(2u, second->sequenceFlags[second->flagged.back()]);
  // Placement was set on the first model; the second can only have it from the view's stored copy.
  EXPECT_EQ(3.0f, second->position.z);
  EXPECT_EQ(1.0f, second->forward.z);
  EXPECT_EQ(1u, Pg1Doubles::LiveModels());
  // 0.75 plus 0.25 gives 1.0, so the restored time keeps counting after a rebuild. These values
  // are exact in binary, which allows the plain comparison.
  CharModelViewStep(view, 0.25f, nullptr);
  CharModelViewSetAppearance(view, APPEARANCE | 6);
  EXPECT_EQ(std::vector<float>{1.0f}, LastModel()->animated);
}

TEST_F(CharModelViewTest, RandomPhaseLiesInTheFirstHalf) {
  // With length 2 the 50 possible phases are 0, 0.02 and so on up to 0.98, all below half the
  // length.
  Pg1Doubles::NextModel().length = 2.0f;
  Pg1Doubles::ModelState* m = Build();
  std::set<float> phases;
  for (int i = 0; i < 200; ++i) {
    CharModelViewRandomizePhase(view);
    CharModelViewStep(view, 0.1f, nullptr);
    float phase = m->animated.back();
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
    // A phase is a multiple of 0.02. The added 0.001 keeps one rounded slightly low from leaving a
    // remainder near 0.02 instead of near 0.
    EXPECT_NEAR(0.0f, std::fmod(phase + 0.001f, 0.02f), 0.002f);
    phases.insert(phase);
    CharModelViewStep(view, 0.1f, nullptr);  // the flag is spent: a plain step
    EXPECT_FLOAT_EQ(0.1f, m->animated.back());
  }
  // 200 draws over 50 values; a phase that hardly varied would fail here.
  EXPECT_GT(phases.size(), 20u);
}

TEST_F(CharModelViewTest, FadesAtFourPerSecondAndStopsDrawingWhenGone) {
  Pg1Doubles::ModelState* m = Build();
  CArray<HGrModel> models;
  CharModelViewStep(view, 0.1f, &models);
  EXPECT_EQ(2u, models.Count());
  EXPECT_EQ(-1, m->lod);  // no fade yet

  CharModelViewSetOpacity(view, 0.0f);
  // Each step of 0.1 s takes off 0.4. The recorded byte is the opacity times 255, so 0.6 gives 153
  // and 0.2 gives 51; the repeated last row shows that a faded view stays undrawn.
  const struct {
    float opacity;
    int   lod;
    bool  draws;
  } steps[] = {{0.6f, 153, true}, {0.2f, 51, true}, {0.0f, 0, false}, {0.0f, 0, false}};
  for (const auto& s : steps) {
    // Step appends to the list, so it is emptied to count this step alone.
    models.SetCount(0);
    CharModelViewStep(view, 0.1f, &models);
    EXPECT_NEAR(s.opacity, CharModelViewGetOpacity(view), 1e-6);
    EXPECT_EQ(s.lod, m->lod);
    EXPECT_EQ(s.draws ? 2u : 0u, models.Count());
    models.SetCount(0);
    // Must agree with what the step itself handed out, including nothing once the view has faded.
    CharModelViewGetModels(view, &models);
    EXPECT_EQ(s.draws ? 2u : 0u, models.Count());
  }
  CharModelViewSetOpacity(view, 1.0f);
  // A whole second would add 4.0; the fade has to stop at exactly 1.
  CharModelViewStep(view, 1.0f, nullptr);
  EXPECT_EQ(1.0f, CharModelViewGetOpacity(view));
  EXPECT_EQ(255, m->lod);
}

TEST_F(CharModelViewTest, HeightsAtTheSmallestAndLargestBody) {
  Pg1Doubles::NextModel().scale = 1.2f;
  Build(APPEARANCE | 3u << 1);
  // Starts at -1 so that the zero written on the early return can be seen.
  float height = -1;
  CharModelViewHeights h = CharModelViewGetHeights(view, &height);
  EXPECT_EQ(0.0f, h.smallest);  // nothing drawn yet
  EXPECT_EQ(0.0f, height);
  // Heights are measured on captured models, so a step has to come first.
  CharModelViewStep(view, 0.1f, nullptr);
  Pg1Doubles::BoundTop() = 1.8f;
  h = CharModelViewGetHeights(view, &height);
  // Bound 1.8 at scale 1.2: ratio 1.5; the double's body factors are
  // 1 + 0.05 x size: 0.6 at -8 and 1.35 at 7.
  EXPECT_FLOAT_EQ(1.8f, height);
  EXPECT_FLOAT_EQ(0.9f, h.smallest);
  EXPECT_FLOAT_EQ(2.025f, h.largest);
  // The trial body sizes must not show in the view's own appearance.
  EXPECT_EQ(APPEARANCE | 3u << 1, CharModelViewGetAppearance(view));
  EXPECT_FLOAT_EQ(1.2f, CharModelViewGetScale(view));

  // A model without the attachment set has no heights.
  LastModel()->attachRadius = 0;
  // The height pointer is optional.
  h = CharModelViewGetHeights(view, nullptr);
  EXPECT_EQ(0.0f, h.largest);
}

TEST_F(CharModelViewTest, StarterOutfitReplacesUnknownColours) {
  Build();
  std::set<uint32_t> starters;
  for (uint32_t i = 0; i < ITEM_COLOR_STARTERS; ++i)
    starters.insert(ConstItemColorGetStarter(i));
  // Fixes which colours count as starters: 14, used below, is outside the set and 5 is inside.
  EXPECT_EQ((std::set<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9}), starters);
  // Counted from the same constant data the view reads, so the test does not fix the number of
  // pieces; the assertion after it makes sure there is at least one to check.
  uint32_t expectedItems = 0;
  for (uint32_t type = 0; type < 4; ++type) {
    uint32_t item = 0, flag = 0;
    ConstItemFindStarterItems(1, 1, type, &item, &flag);
    expectedItems += item != 0;
  }
  ASSERT_GT(expectedItems, 0u);

  std::set<uint32_t> replaced;
  for (int i = 0; i < 60; ++i) {
    Log().clear();
    CharModelViewDressDefault(view, 1, 14);
    // One clear followed by one entry for each starter item found.
    ASSERT_EQ(1u + expectedItems, Log().size());
    EXPECT_EQ("clearitems", Log()[0]);
    unsigned id = 0, color = 0, flag = 0, first = 0;
    for (size_t k = 1; k < Log().size(); ++k) {
      ASSERT_EQ(3, sscanf(Log()[k].c_str(), "setitem %u %u %u", &id, &color, &flag));
      EXPECT_TRUE(starters.count(color)) << color;
      first = k == 1 ? color : first;
      EXPECT_EQ(first, color);  // one colour for the whole outfit
    }
    replaced.insert(color);
  }
  // 60 outfits over eight colours; a fixed replacement colour would leave just one in the set.
  EXPECT_GT(replaced.size(), 3u);

  Log().clear();
  CharModelViewDressDefault(view, 1, 5);
  for (size_t k = 1; k < Log().size(); ++k)
    EXPECT_NE(std::string::npos, Log()[k].find(" 5 ")) << Log()[k];
  // A PvP character's chapter 0 and an unknown profession have no starter items.
  Log().clear();
  CharModelViewDressDefault(view, 0, 5);
  CharModelViewSetAppearance(view, 15u << 20);
  CharModelViewDressDefault(view, 1, 5);
  // Both calls still clear the old outfit first, and no setitem follows either of them.
  EXPECT_EQ((std::vector<std::string>{"clearitems", "clearitems"}), Log());
}

TEST_F(CharModelViewTest, ItemsPartsMarkerAndLinks) {
  Pg1Doubles::ModelState* m = Build();
  CharModelViewAddItem(view, 12, 3, 1);
  CharModelViewClearItems(view);
  Pg1Doubles::Items()[300] = {1, 3, 0, 0, 0};
  CharModelViewSetPart(view, 300, 4);
  // The log gives the part index before its value, the reverse of the call's argument order.
  EXPECT_EQ((std::vector<std::string>{"setitem 12 3 1", "clearitems", "setslot 4 300 0"}), Log());
  CharModelViewSetMarker(view, true);
  CharModelViewApplyMarker(view);
  CharModelViewSetMarker(view, false);
  CharModelViewApplyMarker(view);
  // The double notes an added id as 4 and its removal as -4; setting the marker without applying
  // it leaves no entry.
  EXPECT_EQ((std::vector<int>{4, -4}), m->ids);

  GrPoint3 positions[4], directions[4];
  EXPECT_EQ(2u, CharModelViewGetAttachPoints(view, 7, positions, directions, 4));
  EXPECT_EQ(7.0f, positions[1].x);

  // A model without the attachment set is not linked.
  Pg1Doubles::NextModel().attachRadius = 0;
  Log().clear();
  CharModelViewLink(view, 5);
  // The refused model was created and closed again, so only the character's own is left.
  EXPECT_EQ(1u, Pg1Doubles::LiveModels());
  EXPECT_TRUE(Log().empty());
  Pg1Doubles::NextModel().attachRadius = 1;
  // Set after the character was built, so the 33 in the log can only come from the linked model.
  Pg1Doubles::NextModel().skeleton = 33;
  CharModelViewLink(view, 6);
  EXPECT_TRUE(LastModel()->linked);
  EXPECT_EQ((std::vector<std::string>{"link 33 0"}), Log());
  EXPECT_EQ(2u, Pg1Doubles::LiveModels());
}

TEST_F(CharModelViewTest, DestructionUnlinksAndReleasesTheActiveComposite) {
  Build();
  CharModelViewActivate(view);
  ASSERT_NE(nullptr, Pg1Doubles::Controlled());
  CharModelViewLink(view, 6);
  // Makes the view hold graphics models, so that TearDown also checks their release on
  // destruction.
  CharModelViewStep(view, 0.1f, nullptr);
  // A second owner keeps the view alive.
  HCharModelView second = HandleDuplicate(view);
  HandleClose(view);
  // Keeps TearDown from closing the same handle twice.
  view = nullptr;
  EXPECT_NE(nullptr, Pg1Doubles::Controlled());
  EXPECT_EQ(2u, Pg1Doubles::LiveModels());
  // What follows in the log then belongs to the last close alone.
  Log().clear();
  HandleClose(second);
  EXPECT_EQ(nullptr, Pg1Doubles::Controlled());
  EXPECT_EQ((std::vector<std::string>{"unlink"}), Log());
}

TEST_F(CharModelViewTest, ActiveViewHandsOnItsNewComposite) {
  Build();
  CharModelViewActivate(view);
  HCompositePlayer before = Pg1Doubles::Controlled();
  CharModelViewSetAppearance(view, APPEARANCE | 8);
  EXPECT_NE(nullptr, Pg1Doubles::Controlled());
  EXPECT_NE(before, Pg1Doubles::Controlled());
  EXPECT_EQ(1u, Pg1Doubles::LiveComposites());  // the old one went with its controlled handle
}

TEST_F(CharModelViewTest, WithoutModelsNothingAssertsAndTheNextAppearanceRetries) {
  Pg1Doubles::NoModels() = true;
  // Activated with no composite yet; the view must remember this for the appearance that succeeds
  // later.
  CharModelViewActivate(view);
  CharModelViewSetAppearance(view, APPEARANCE);
  EXPECT_FALSE(CharModelViewHasModel(view));
  EXPECT_EQ(APPEARANCE, CharModelViewGetAppearance(view));
  CArray<HGrModel> models;
  CharModelViewPlace(view, GrPoint3{1, 1, 1}, GrPoint3{0, 1, 0});
  CharModelViewPlay(view, 3, 0);
  CharModelViewRandomizePhase(view);
  CharModelViewStep(view, 0.1f, &models);
  CharModelViewGetModels(view, &models);
  CharModelViewAddItem(view, 1, 2, 3);
  CharModelViewClearItems(view);
  CharModelViewDressDefault(view, 1, 14);
  CharModelViewSetPart(view, 300, 0);
  CharModelViewLink(view, 6);
  // A second link is no contract break here, because without a model the first one left m_linked
  // null.
  CharModelViewLink(view, 6);
  CharModelViewApplyMarker(view);
  GrPoint3 p[2], d[2];
  EXPECT_EQ(0u, CharModelViewGetAttachPoints(view, 1, p, d, 2));
  float height = -1;
  EXPECT_EQ(0.0f, CharModelViewGetHeights(view, &height).largest);
  EXPECT_EQ(0.0f, height);
  EXPECT_EQ(1.0f, CharModelViewGetScale(view));
  EXPECT_EQ(0u, models.Count());
  EXPECT_TRUE(Log().empty());

  Pg1Doubles::NoModels() = false;
  CharModelViewSetAppearance(view, APPEARANCE | 2);
  EXPECT_TRUE(CharModelViewHasModel(view));
  EXPECT_NE(nullptr, Pg1Doubles::Controlled());
  // The position was given while no model existed, so it comes from the stored placement.
  EXPECT_EQ(1.0f, LastModel()->position.x);

  // A composite that fails later drops the model: nothing is drawn.
  Pg1Doubles::NoModels() = true;
  CharModelViewSetAppearance(view, APPEARANCE | 4);
  EXPECT_FALSE(CharModelViewHasModel(view));
  // The failed rebuild also withdraws the old composite as controlled player.
  EXPECT_EQ(nullptr, Pg1Doubles::Controlled());
  CharModelViewStep(view, 0.1f, &models);
  EXPECT_EQ(0u, models.Count());
  EXPECT_EQ(0u, Pg1Doubles::LiveModels());
}

using CharModelViewDeathTest = CharModelViewTest;

// EXPECT_DEATH runs its statement in a child process, so one fatal call does not disturb the next.
// Slot 7 is the first index past the seven slots.
TEST_F(CharModelViewDeathTest, ContractBreaksAreFatal) {
  Build();
  CharModelViewLink(view, 6);
  EXPECT_DEATH(CharModelViewLink(view, 7), "!m_linked");
  EXPECT_DEATH(CharModelViewSetSequence(view, 7, 0, nullptr), "sequence < arrsize");
  EXPECT_DEATH(CharModelViewGetModels(view, nullptr), "models");
}

}  // namespace
