// The help guide under Wine in the program's own start-up (uihost_run's
// "helpguide" case, testing/uihost_helpguide_run.cpp) against the realm's
// outpost world: opened as the chat window asks, it lists the outpost
// entered as a recent mission, the two skills noted as recent skills and
// the character's profession and bar, drawn with the stand-in art.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostHelpGuide : public UiHostInWorld {};

TEST_F(UiHostHelpGuide, TheGuideListsWhatThePlayerDealsWith) {
  ASSERT_EQ(0, Run("helpguide", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: helpguide case done")) << s_log;
  EXPECT_EQ("1", Field("helpguide missions ")) << s_log;
  EXPECT_EQ("2", Field("helpguide skills ")) << s_log;
  ExpectPicture("helpguide", 3.0, 0.02, s_log);
}

}  // namespace
