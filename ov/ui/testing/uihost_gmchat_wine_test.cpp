// The chat window in the game view under Wine in the program's own start-up
// (uihost_run's "gmchat-window" case, uihost_gmchat_run.cpp): a line
// arriving shows in the collapsed log; typed text and Enter send a line
// and collapse the window; Up recalls it from the chat client's history and
// Escape empties the edit and collapses; "/help"
// opens the help guide instead of going out; a click on a sender's name
// opens a whisper to it and Tab reaches the name; pictures of the
// collapsed, typing and full states.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmChat : public UiHost {};

TEST_F(UiHostGmChat, TypingSendingACommandAndTheThreeStates) {
  SetPreferences({{L"Windowed", 1}});
  ASSERT_EQ(0, Run("gmchat-window", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ("shown collapsed 1", Field("gmchat window ")) << s_log;
  EXPECT_EQ("0", Field("gmchat typing collapsed ")) << s_log;
  EXPECT_EQ("1", Field("gmchat sent collapsed ")) << s_log;
  EXPECT_EQ("hello realm", Field("gmchat recalled ")) << s_log;
  EXPECT_EQ("1 message ''", Field("gmchat escaped collapsed ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: gmchat help opened")) << s_log;
  EXPECT_EQ("0", Field("gmchat full collapsed ")) << s_log;
  EXPECT_EQ("5 name 'Tarn' typing 1", Field("gmchat whisper page ")) << s_log;
  EXPECT_EQ("1", Field("gmchat tab name ")) << s_log;
  ExpectPicture("gmchat-0", 3.0, 0.02, s_log);
  ExpectPicture("gmchat-2", 3.0, 0.02, s_log);
  ExpectPicture("gmchat-1", 3.0, 0.02, s_log);
}

}  // namespace
