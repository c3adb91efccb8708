// The character-creation window under Wine in the program's own start-up
// (uihost_run's "charcreate" case, uihost_charcreate_run.cpp): opened by the
// mission client's message after the PvP page's Next, walked with Next and
// Back, left with Cancel.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostCharCreate : public UiHost {};

TEST_F(UiHostCharCreate, OpensAfterThePvpPageAndWalksTheStates) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("charcreate", L"-windowed")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create requested waiting")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create state 4 window there")) << s_log;
  // Rows by child code: 3 chapter, 9 state bar, 10 cancel, 12 next and 14
  // title in state 0; the profession, sex, appearance (with the doll), body
  // (doll, body scale, colours) and name (doll, camera help, name, create)
  // pages after it, with Back from state 1 on.
  EXPECT_EQ((std::vector<std::string>{"5608"}), Lines(s_log, "uihost: create rows open ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7280", "7300", "7211", "7232", "6a54"}), Lines(s_log, "uihost: create rows next "))
      << s_log;
  EXPECT_EQ((std::vector<std::string>{"7232", "7211", "7300", "7280", "5608"}), Lines(s_log, "uihost: create rows back "))
      << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: create cancelled 1")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: create has no child")) << s_log;
}

}  // namespace
