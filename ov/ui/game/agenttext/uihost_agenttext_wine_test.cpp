// Texts over agents in the program's own start-up under Wine on Direct3D 9
// (uihost_run's "agenttext-play" case, testing/uihost_agenttext_run.cpp)
// against the realm's "texts" world with its agents: names over the three
// agents, a speech bubble over one NPC and rising numbers over both, drawn
// over the game map and compared with the committed picture.
#include <cstdio>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostAgentText : public UiHostInWorldPack {
 protected:
  const char* World() const override { return "texts"; }
};

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool   Empty() const { return !(x1 > x0 && y1 > y0); }
};

Rect Parse(const std::string& field) {
  Rect r;
  sscanf(field.c_str(), "%lf %lf %lf %lf", &r.x0, &r.y0, &r.x1, &r.y1);
  return r;
}

bool Overlap(const Rect& a, const Rect& b) {
  return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) && std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
}

TEST_F(UiHostAgentText, NamesBubbleAndRisingNumbersOverThreeAgents) {
  ASSERT_EQ(0, Run("agenttext-play", L"-windowed", 150000)) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: agenttext case done").size()) << s_log;
  // Every name shown, none over another (the avoidance pass).
  Rect names[3];
  const char* agents[3] = {"100", "101", "102"};
  for (int i = 0; i < 3; ++i) {
    names[i] = Parse(Field(std::string("agenttext name ") + agents[i] + " "));
    EXPECT_FALSE(names[i].Empty()) << agents[i] << "\n" << s_log;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      EXPECT_FALSE(Overlap(names[i], names[j])) << agents[i] << " " << agents[j];
  // The bubble shown, over none of the names either.
  const Rect bubble = Parse(Field("agenttext bubble "));
  EXPECT_FALSE(bubble.Empty()) << s_log;
  for (const Rect& n : names)
    EXPECT_FALSE(Overlap(bubble, n));
  EXPECT_EQ("2", Field("agenttext numbers ")) << s_log;
  EXPECT_EQ(std::string::npos, s_log.find("uihost: art not in")) << s_log;
  // Every number stays over its own agent: its frame's centre within a
  // few units of its agent's name's (rounded, snapped to pixels).
  for (const char* agent : {"101", "102"}) {
    const Rect number = Parse(Field(std::string("agenttext number ") + agent + " "));
    const Rect name = names[agent[2] == '1' ? 1 : 2];
    EXPECT_NEAR((number.x0 + number.x1) / 2, (name.x0 + name.x1) / 2, 3.0) << agent;
  }
  ExpectPicture("agenttext", 3.0, 0.02, s_log);
  // At full size: the name, the number's glyphs over the NPC 102.
  ExpectPicture("agenttext-detail", 3.0, 0.02, s_log);
}

}  // namespace
