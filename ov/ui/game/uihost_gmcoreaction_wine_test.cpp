// The core action menu under Wine in the program's own start-up (uihost_run's
// "gmcoreaction-menu" case, testing/uihost_gmcoreaction_run.cpp) against the
// realm's outpost world with its agents: on an agent status bar of the
// walking agent beside the player (a living character of no player id, an
// ally to the agent view), a click on the menu with the
// system's mouse lists go to (25) and announce (3); a click on go to sends
// its request (49) to the realm, and the list closes.
#include <algorithm>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmCoreAction : public UiHostInWorld {};

TEST_F(UiHostGmCoreAction, TheMenuListsTheAgentsActionsAndAChoiceSendsItsRequest) {
  ASSERT_EQ(0, Run("gmcoreaction-menu", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmcoreaction case done")) << s_log;
  EXPECT_EQ("25 3", Field("gmcoreaction entries ")) << s_log;
  EXPECT_EQ("0", Field("gmcoreaction open ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 49u)) << s_log;
}

}  // namespace
