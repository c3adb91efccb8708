// The skill dialogs and the mission selection under Wine in the program's
// own start-up (uihost_run's "skilldlg" case,
// testing/uihost_skilldlg_run.cpp) against the realm's outpost world: each
// dialog opened over the game view, drawn with the stand-in art and wording.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostSkillDlg : public UiHostInWorld {};

TEST_F(UiHostSkillDlg, EachDialogOverTheOutpost) {
  ASSERT_EQ(0, Run("skilldlg", L"-windowed", 120000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: skilldlg case done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"capture 1", "place 1", "tome 1", "select 1"}),
            Lines(s_log, "uihost: skilldlg open "))
      << s_log;
  for (const char* name : {"skilldlg-capture", "skilldlg-place", "skilldlg-tome", "skilldlg-select"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace
