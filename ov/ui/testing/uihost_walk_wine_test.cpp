// Walking in the program's own start-up under Wine (uihost_run's "walk-play"
// case, uihost_walk_run.cpp) against the realm's outpost world with its
// agents, the player's agent shown by its character view (idle, then
// running while the key is held; pictures): a left click on the ground sends one point request
// (60) for a point on the map, and the realm walks the agent there; the
// forward key held sends direction requests (59) with movement code 1, each
// toward a point 768 units ahead of where the client stands, its release a
// stop where the agent stands (69); the agent walked forward meanwhile, in
// the program and in the realm.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// The world pack comes with the start-up download: the character's
// composite, its animation set and the bar and shadow art.
class UiHostWalk : public UiHostInWorldPack {};

TEST_F(UiHostWalk, GroundClickAndForwardKeyWalkThePlayersAgent) {
  // The realm's copy of the agent while the program runs (it goes with the
  // connection): its first and last place.
  std::atomic<bool> stop{false};
  float             first[2] = {NAN, NAN}, last[2] = {NAN, NAN};
  std::thread       watch([&] {
    while (!stop) {
      float x, y;
      if (RealmAgentServerPosition(100, &x, &y)) {
        if (std::isnan(first[0]))
          first[0] = x, first[1] = y;
        last[0] = x, last[1] = y;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int code = Run("walk-play", L"-windowed", 90000);
  stop           = true;
  watch.join();
  ASSERT_EQ(0, code) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: walk case done").size()) << s_log;
  const std::vector<std::string> places = Lines(s_log, "uihost: walk at ");
  ASSERT_EQ(3u, places.size()) << s_log;
  // The character: its idle (animation 2) at first and after the click's
  // walk, a locomotion animation (17 to 30) while the key is held, the idle
  // again after the stop.
  EXPECT_EQ("2", Field("walk view ")) << s_log;
  EXPECT_EQ("2", Field("walk shadow quality ")) << s_log;
  const std::vector<std::string> animations = Lines(s_log, "uihost: walk animation ");
  ASSERT_EQ(3u, animations.size()) << s_log;
  EXPECT_EQ("2", animations[0]) << s_log;
  const int held = atoi(animations[1].c_str());
  EXPECT_TRUE(held >= 17 && held <= 30) << s_log;
  EXPECT_EQ("2", animations[2]) << s_log;
  ExpectPicture("walk-idle", 3.0, 0.02, s_log);
  // The running character framed alone: the camera trails it by a few
  // pixels more or less with the machine's frame times (the picture lies up
  // to 12 pixels aside).
  ExpectPicture("walk-running", 4.0, 0.04, s_log, 12);
  float start[2], clicked[2], walked[2];
  ASSERT_EQ(2, sscanf(places[0].c_str(), "%f %f", &start[0], &start[1]));
  ASSERT_EQ(2, sscanf(places[1].c_str(), "%f %f", &clicked[0], &clicked[1]));
  ASSERT_EQ(2, sscanf(places[2].c_str(), "%f %f", &walked[0], &walked[1]));

  const std::vector<RealmMoveRequest> moves = RealmWorldMoveRequests();
  std::string                         listed;
  for (const RealmMoveRequest& m : moves)
    listed += std::to_string(m.id) + " (" + std::to_string(m.x) + ", " + std::to_string(m.y) + ") to (" +
              std::to_string(m.toX) + ", " + std::to_string(m.toY) + ") code " + std::to_string(m.code) + "\n";
  // The click: one point request, the first of all, and the agent walked
  // toward it.
  ASSERT_FALSE(moves.empty()) << s_log;
  EXPECT_EQ(60u, moves[0].id) << listed;
  size_t points = 0;
  for (const RealmMoveRequest& m : moves)
    points += m.id == 60;
  EXPECT_EQ(1u, points) << listed;
  const float toPoint = std::hypot(moves[0].x - start[0], moves[0].y - start[1]);
  const float left    = std::hypot(moves[0].x - clicked[0], moves[0].y - clicked[1]);
  EXPECT_LT(left, toPoint) << listed << s_log;

  // The forward key: direction requests with movement code 1, 768 ahead of
  // the client's place; then the stop.
  size_t forward = 0, stops = 0;
  for (const RealmMoveRequest& m : moves) {
    if (m.id == 59) {
      ++forward;
      EXPECT_EQ(1u, m.code) << listed;
      EXPECT_NEAR(768.0f, std::hypot(m.toX - m.x, m.toY - m.y), 5.0f) << listed;
    }
    stops += m.id == 69;
  }
  EXPECT_GE(forward, 1u) << listed;
  EXPECT_GE(stops, 1u) << listed;
  EXPECT_EQ(69u, moves.back().id) << listed;
  EXPECT_GT(std::hypot(walked[0] - clicked[0], walked[1] - clicked[1]), 100.0f) << s_log;
  // The realm's copy of the agent walked too.
  EXPECT_GT(std::hypot(last[0] - first[0], last[1] - first[1]), 100.0f) << listed;
}

}  // namespace
