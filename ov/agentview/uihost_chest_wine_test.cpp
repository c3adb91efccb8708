// The realm's chest in the program's own start-up under Wine (uihost_run's
// "chest-open" case, ov/agentview/testing/uihost_chest_run.cpp) against the
// realm's chest world with its agents: the chest's gadget view with the
// generated chest model opens, its two items drop with their animation and
// lie on the ground with their markers, the one reserved for the NPC is
// named in grey (its name over it, in the pictures) and left out of the
// selection of items not reserved for others, and the pick-ups take both
// away.
#include <cstdio>

#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostChest : public UiHostInWorldPack {
 protected:
  const char* World() const override { return "chest"; }
};

TEST_F(UiHostChest, TheChestOpensDropsItsItemsAndTheyArePickedUp) {
  ASSERT_EQ(0, Run("chest-open", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: chest case done").size()) << s_log;
  EXPECT_EQ("1", Field("chest view model ")) << s_log;
  EXPECT_EQ("1 1", Field("chest items shown ")) << s_log;
  EXPECT_EQ("1", Field("chest open ")) << s_log;
  EXPECT_EQ("FF808080", Field("chest reserved colour ")) << s_log;
  EXPECT_EQ("0", Field("chest reserved match ")) << s_log;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  sscanf(Field("chest reserved name ").c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1);
  EXPECT_GT(x1 - x0, 10.0) << s_log;
  EXPECT_GT(y1 - y0, 10.0) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "uihost: chest items picked up").size()) << s_log;
  for (const char* fault : {"cannot be made", "is not known; no model", "Gadget lacks launch"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  ExpectPicture("chest-open", 3.0, 0.02, s_log);
  ExpectPicture("chest-name", 3.0, 0.02, s_log);
}

}  // namespace
