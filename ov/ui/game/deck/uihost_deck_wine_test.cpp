// The deck builder under Wine in the program's own start-up (uihost_run's
// "deckbuilder" case, testing/uihost_deck_run.cpp) against the realm's
// outpost world: opened for the player as the skill bar asks, it shows the
// slot descriptions, then, its toggle clicked with the system's mouse, the
// bar beside the skill list; drawn with the stand-in art.
#include <algorithm>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostDeck : public UiHostInWorld {};

TEST_F(UiHostDeck, BothViewsOfThePlayersDeck) {
  ASSERT_EQ(0, Run("deckbuilder", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: deckbuilder case done")) << s_log;
  EXPECT_EQ("100", Field("deckbuilder agent ")) << s_log;
  std::vector<std::string> views = Lines(s_log, "uihost: deckbuilder view ");
  std::sort(views.begin(), views.end());
  EXPECT_EQ((std::vector<std::string>{"0", "1"}), views) << s_log;
  ExpectPicture("deckbuilder-slots", 3.0, 0.02, s_log);
  ExpectPicture("deckbuilder-list", 3.0, 0.02, s_log);
}

}  // namespace
