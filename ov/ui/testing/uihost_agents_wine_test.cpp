// The agents after "Play" in the program's own start-up under Wine
// (uihost_run's "agents-play" case, uihost_agents_run.cpp) against the
// realm's outpost world with its agents: the player's agent and the walking
// NPC exist in both copies, the shown NPC keeps within the client's snap
// reach of the realm's path (plus one frame's walk), and with the realm's ticks
// withheld the client tells the server (10) once 1.25 s have gone by without
// one, and again (11) after the next.
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kNpc = 101;
// The NPC's walking speed (units a second) in the realm's outpost world. The
// client matches its shown copy to the server's history by place within a
// time window, and snaps it back only when it strays further than a reach
// from the matched point; each frame corrects first, then advances.
constexpr float    kNpcSpeed   = 150.0f;
constexpr float    kSnapReach  = 25.0f;
constexpr uint32_t kMatchWindow = 250;
// The realm's clock starts at 1000 and ticks by 100 ms; its ticks are
// withheld once the NPC has walked this long. The clock starts when the
// outpost is sent and the case frames only once both copies are in: on a
// loaded machine that takes seconds, so the walk is long enough to leave
// many frames to compare even at a low frame rate.
constexpr uint32_t kWithholdAt = 9000;

// The realm's side while the program runs: the NPC's place at each server
// time, the ticks withheld at kWithholdAt, let go once 10 has arrived, and
// the order of 10 and 11 in the seen list.
struct RealmWatch {
  std::mutex                                 mutex;
  std::map<uint32_t, std::pair<float, float>> places;
  uint32_t                                   withheldAt = 0;
  double                                     tenAfter   = -1;  // seconds from withholding
  std::vector<uint32_t>                      seenAtTen;        // 10s and 11s when 10 came
  std::atomic<bool>                          stop{false};

  static std::vector<uint32_t> TenEleven() {
    std::vector<uint32_t> out;
    for (uint32_t id : RealmWorldSeenList())
      if (id == 10 || id == 11)
        out.push_back(id);
    return out;
  }

  void Run() {
    Clock::time_point withheld;
    while (!stop) {
      float    x, y;
      uint32_t time;
      if (RealmAgentServerPosition(kNpc, &x, &y, &time)) {
        std::lock_guard<std::mutex> lock(mutex);
        places.emplace(time, std::make_pair(x, y));
        if (!withheldAt && time >= kWithholdAt) {
          RealmAgentWithholdTicks(true);
          withheld = Clock::now();
          // The clock as it stands now: a tick may have gone in between.
          if (RealmAgentServerPosition(kNpc, &x, &y, &time))
            places.emplace(time, std::make_pair(x, y));
          withheldAt = time;
        }
      }
      if (withheldAt && tenAfter < 0) {
        const std::vector<uint32_t> seen = TenEleven();
        if (!seen.empty()) {
          std::lock_guard<std::mutex> lock(mutex);
          tenAfter  = std::chrono::duration<double>(Clock::now() - withheld).count();
          seenAtTen = seen;
          RealmAgentWithholdTicks(false);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

class UiHostAgents : public UiHostInWorld {
 protected:
  void SetUp() override {
    UiHostInWorld::SetUp();
    RealmAgentWithholdTicks(false);
  }
  void TearDown() override {
    RealmAgentWithholdTicks(false);
    UiHostInWorld::TearDown();
  }
};

TEST_F(UiHostAgents, OutpostAgentsFollowTheRealmAndWithheldTicksAreReported) {
  RealmWatch  watch;
  std::thread thread([&] { watch.Run(); });
  const int   code = Run("agents-play", L"-windowed");
  watch.stop       = true;
  thread.join();
  ASSERT_EQ(0, code) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;

  // Both agents in the server copy and the shown copy.
  EXPECT_EQ("100 101 server 1 1 shown 1 1", Field("agents copies ")) << s_log;

  // Every frame before the ticks were withheld: the shown NPC against the
  // realm's path near the shown clock's time (between two ticks the realm's
  // NPC walks straight: its legs turn on ticks). The shown copy may run up to
  // the match window ahead of or behind the server (it cuts the corner where
  // the NPC turns) and stray from the matched point by the snap reach plus
  // what the NPC walks in the frame's own advance.
  ASSERT_NE(0u, watch.withheldAt) << s_log;
  const auto realmAt = [&](uint32_t t, float* rx, float* ry) {
    const uint32_t t0 = t - (t - 1000) % 100;
    auto           a = watch.places.find(t0), b = watch.places.find(t0 + 100);
    if (a == watch.places.end() || b == watch.places.end())
      return false;
    const float f = (float)(t - t0) / 100.0f;
    *rx           = a->second.first + (b->second.first - a->second.first) * f;
    *ry           = a->second.second + (b->second.second - a->second.second) * f;
    return true;
  };
  uint32_t    compared = 0, previousAt = 0;
  float       worst    = 0;
  std::string worstLine;
  for (const std::string& line : Lines(s_log, "uihost: agents npc ")) {
    uint32_t server, shownAt;
    float    x, y;
    ASSERT_EQ(4, sscanf(line.c_str(), "%u at %u shown %f %f", &server, &shownAt, &x, &y)) << line;
    const uint32_t advance = previousAt ? shownAt - previousAt : 0;
    previousAt             = shownAt;
    if (server >= watch.withheldAt || shownAt < 1000 + kMatchWindow || shownAt + kMatchWindow >= watch.withheldAt ||
        !advance)
      continue;
    float best = INFINITY, bx = 0, by = 0, rx, ry;
    for (uint32_t t = shownAt - kMatchWindow; t <= shownAt + kMatchWindow; t += 5)
      if (realmAt(t, &rx, &ry) && std::hypot(x - rx, y - ry) < best)
        best = std::hypot(x - rx, y - ry), bx = rx, by = ry;
    if (!std::isfinite(best))
      continue;
    // Beyond the reach this frame allows, in units of that reach.
    const float d = best / (kSnapReach + kNpcSpeed * (float)advance / 1000.0f);
    ++compared;
    if (d > worst)
      worst = d, worstLine = line + " realm " + std::to_string(bx) + " " + std::to_string(by);
  }
  EXPECT_GE(compared, 60u) << s_log;
  EXPECT_LE(worst, 1.0f) << worstLine;

  // Ticks withheld: 10 once the client's time since the last tick reached
  // 1.25 s (not the frame before), while the server clock stood; 11 after
  // the next tick alone.
  EXPECT_EQ(std::vector<uint32_t>{10}, watch.seenAtTen);
  EXPECT_GE(watch.tenAfter, 1.1) << "10 came too soon after the ticks stopped";
  EXPECT_EQ((std::vector<uint32_t>{10, 11}), RealmWatch::TenEleven());
  const std::vector<std::string> ten = Lines(s_log, "uihost: agents sent 10 "),
                                 eleven = Lines(s_log, "uihost: agents sent 11 ");
  ASSERT_EQ(1u, ten.size()) << s_log;
  ASSERT_EQ(1u, eleven.size()) << s_log;
  uint32_t since10, before10, at10, since11, before11, at11;
  ASSERT_EQ(3, sscanf(ten[0].c_str(), "since %u before %u at %u", &since10, &before10, &at10));
  ASSERT_EQ(3, sscanf(eleven[0].c_str(), "since %u before %u at %u", &since11, &before11,
                      &at11));
  EXPECT_GE(since10, 1250u);
  EXPECT_LT(before10, 1250u);
  EXPECT_EQ(watch.withheldAt, at10);
  // 11 goes with the first frame after ticks resumed: the next tick's time,
  // or a later one when a loaded run's frame took in two ticks at once.
  EXPECT_GE(at11, at10 + 100);
  EXPECT_EQ(0u, (at11 - at10) % 100);
  EXPECT_LT(since11, 1250u);
  EXPECT_GE(before11, 1250u);
}

}  // namespace
