// The character information windows under Wine in the program's own
// start-up (uihost_run's "attrib" case, testing/uihost_attrib_run.cpp)
// against the realm's outpost world: the attributes window with the
// realm's standing on its three pages; the first title's check box sends
// 86; a click on an attribute's "BtnInc" raises it at once (rank 1, one
// point spent) and the realm logs the request; the feats board of set 1
// lists its first page; the credits browser shows category 2.
#include <algorithm>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostAttrib : public UiHostInWorldRealmLog {};

TEST_F(UiHostAttrib, PagesTitlesRaiseFeatsAndCredits) {
  ASSERT_EQ(0, Run("attrib", L"-windowed", 150000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: attrib case done")) << s_log;
  EXPECT_EQ("2", Field("attrib title rows ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 86u)) << s_log;
  EXPECT_EQ("1", Field("attrib raise tip ")) << s_log;
  // Before the click rank 0 of 30 points; after it rank 1 with 29 left.
  EXPECT_NE(std::string::npos, s_log.find("rank 0 points 30")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("rank 1 points 29")) << s_log;
  {
    const std::string realm = RealmLog();
    EXPECT_NE(std::string::npos, realm.find("raise asked for agent 100")) << realm;
    EXPECT_NE(std::string::npos, realm.find("character message 86: display title ")) << realm;
  }
  EXPECT_EQ("6", Field("attrib feats ")) << s_log;
  EXPECT_NE("0", Field("attrib credits ")) << s_log;
  for (const char* name : {"attrib-account", "attrib-faction", "attrib-titles", "attrib-list", "feats-board", "credits"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace
