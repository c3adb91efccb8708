// The chat, comm and trade clients in the program's own start-up under Wine
// against the realm in this process with its outpost world (uihost_run's
// "chat-..." cases, testing/uihost_chat_run.cpp): a line sent reaches the
// realm as 98 {agent, text}; the realm's whisper becomes a chat line of
// comm type 14 and stays in the chat log, censored by the data set's
// built-in filter lists where it holds one of their words; a line the realm asks back goes
// to the authentication server as message 17; the chat log's dump is a
// UTF-16 file ending in one zero unit; a full trade with
// the realm's partner runs with its UI messages in order.
#include <string>

#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmchat.h"
#include "net/realm/realmtrade.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostChat : public UiHost {
 protected:
  void SetUp() override {
    RealmPortalRegister();
    RealmGameRegister();
    RealmAcctSetGamePort((uint16_t)s_port);
    RealmWorldReset();
    RealmChatReset();
    RealmTradeReset();
    SetPreferences({{L"Windowed", 1}});
  }
  static bool Has(const std::string& line) { return Count(s_log, "uihost: " + line) > 0; }
  void TearDown() override {
    RealmWorldSelect("");
    RealmGameUnregister();
    RealmPortalUnregister();
  }
};

TEST_F(UiHostChat, LinesWhisperReportDumpAndTrade) {
  ASSERT_TRUE(RealmWorldSelect("outpost"));
  ASSERT_EQ(0, Run("chat-trade", L"-windowed")) << s_log;
  EXPECT_TRUE(Has("case done")) << s_log;
  // The lines as the realm received them.
  const std::vector<RealmChatLine> lines = RealmChatSeen();
  ASSERT_GE(lines.size(), 5u) << s_log;
  EXPECT_EQ(lines[0].agent, 0u);
  EXPECT_EQ(lines[0].text, "!Hello realm");
  EXPECT_EQ(lines[1].text, "\"Realm Pal,psst");
  EXPECT_EQ(lines[2].text, "\"Realm Pal,the blight spreads");
  EXPECT_EQ(lines[3].text, "!report");
  // The whisper: a chat line of comm type 14, kept by the chat log.
  EXPECT_TRUE(Has("chat line type 14 whisper from Realm Pal")) << s_log;
  EXPECT_TRUE(Has("chat whisper kept 1")) << s_log;
  // The data set's built-in lists (archive file 10) censor the second one.
  EXPECT_TRUE(Has("chat line type 14 whisper from Realm Pal censored")) << s_log;
  // The line asked back reached the authentication server whole.
  EXPECT_EQ(RealmChatReports(), std::vector<std::string>{"!report"});
  // The dump: UTF-16 units ending in one zero unit (its line ends depend on
  // the data set's wording of text 2; the host test checks CR LF).
  EXPECT_TRUE(Has("chat dump units 1 crlf 0 final zero 1") || Has("chat dump units 1 crlf 1 final zero 1")) << s_log;
  // The trade.
  EXPECT_EQ(RealmTradeSeen(), (std::vector<uint32_t>{0, 2, 3, 7}));
  EXPECT_TRUE(Has("trade offer 1")) << s_log;
  EXPECT_TRUE(Has("trade submit 1")) << s_log;
  EXPECT_TRUE(Has("trade accept 1")) << s_log;
  const std::vector<std::string> trade = Lines(s_log, "uihost: trade ui ");
  const std::vector<std::string> expected = {
      "10000160",         "10000164",      "10000102 item 31",
      "10000166",         "10000166",      "1000015e",
      "10000161",         "10000166",      "10000103 item 31",
      "1000015f"};
  EXPECT_EQ(trade, expected) << s_log;
  EXPECT_TRUE(Has("trade flags 0")) << s_log;
}

}  // namespace
