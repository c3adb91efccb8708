// Money's controls under Wine in the program's own start-up (uihost_run's
// "gmgold" case, testing/uihost_gmgold_run.cpp): gold displays, the gold
// entry, the item split dialog and the gold amount dialog over the login
// screen, an outgoing trade window in its edit state and an NPC window with
// three answers (the last a closing button).
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmGold : public UiHost {};

TEST_F(UiHostGmGold, DisplaysEntryAndDialogs) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("gmgold", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5234 max 100000"}), Lines(s_log, "uihost: gmgold entry ")) << s_log;
  // An item the client does not hold: the dialog stays, with OK off.
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold split open ")) << s_log;
  ExpectPicture("gmgold", 3.0, 0.02, s_log);
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold trade editing ")) << s_log;
  ExpectPicture("gmgold-trade", 3.0, 0.02, s_log);
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: gmgold npc button ")) << s_log;
  ExpectPicture("gmgold-npc", 3.0, 0.02, s_log);
}

}  // namespace
