// The compass under Wine in the program's own start-up (uihost_run's
// "compass" case, testing/uihost_compass_run.cpp) against the realm's
// "compass" world: the disc with the ground, the agents' dots, the realm's
// near and far map markers, a quest marker; north up; a line drawn with the
// system's mouse goes to the realm as compass point batches (message 41),
// and the realm's second player's stroke and pings come back. Picture of the
// compass against the reference.
#include <algorithm>

#include "net/realm/realm.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostCompass : public UiHostInWorld {
 protected:
  const char* World() const override { return "compass"; }
};

TEST_F(UiHostCompass, MapDotsMarkersPingAndADrawnLine) {
  ASSERT_EQ(0, Run("compass", L"-windowed", 120000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: compass case done")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ('1', Lines(s_log, "uihost: compass shown ").at(0)[0]) << s_log;
  // The near marker on the disc, the far one pinned to the rim: both shown.
  EXPECT_EQ((std::vector<std::string>{"1 1 1"}), Lines(s_log, "uihost: compass markers ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: compass quest ")) << s_log;
  EXPECT_GE(Lines(s_log, "uihost: compass dots ").size(), 1u) << s_log;
  // North up: (0, 1) whatever the camera.
  const std::vector<std::string> view = Lines(s_log, "uihost: compass view ");
  ASSERT_EQ(2u, view.size()) << s_log;
  EXPECT_EQ("0.000 1.000", view[1]) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: compass drawing ")) << s_log;
  // The line went out in batches of compass points (message 41, each
  // logged by the realm as "Realm: compass points: stroke 0, N points"),
  // and the realm's second player answered with its stroke and pings.
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_GE(std::count(seen.begin(), seen.end(), 41u), 2) << s_log;
  const std::vector<std::string> relayed = Lines(s_log, "uihost: compass relayed ");
  ASSERT_EQ(1u, relayed.size()) << s_log;
  EXPECT_EQ("1 pings", relayed[0].substr(0, 7)) << s_log;
  EXPECT_NE("0", relayed[0].substr(8)) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: compass moved quest ")) << s_log;
  ExpectPicture("compass-disc", 3.0, 0.02, s_log);
}

}  // namespace
