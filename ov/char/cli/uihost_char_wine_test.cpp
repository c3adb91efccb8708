// The controlled character's requests in the program's own start-up under
// Wine against the realm in this process (uihost_run's "char-requests"
// case, testing/uihost_char_run.cpp): a raised attribute is applied at once
// (13), then the realm's acknowledgement (54) takes the change back and its
// values (59, 56) stand; a hot key set (90) comes back from the realm
// (216); walking to a point sends 60 and the realm's server position (102)
// arrives; the character preference block returns at the next login; on
// the realm's explorable world a hot key's skill goes pending, recharges
// and is released, and is ready again when the realm ends its recharge.
// The realm's scripted skirmish (agent values, effects, equipment, chat
// fragments, dialogue, hints, a point sound) fills the model, reaches the
// character views and the windows' broadcasts in order. The character's
// progress: a quest offered, activated, its marker moved and finished; the
// generated explored map; a score series; a merchant's quote and purchase.
#include <algorithm>
#include <string>
#include <vector>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmchar.h"
#include "net/realm/realmprogress.h"
#include "ov/char/chardata.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostChar : public UiHostInWorld {};

TEST_F(UiHostChar, AttributeHotKeyAndWalkRoundTrip) {
  ASSERT_EQ(0, Run("char-requests", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  const int points = (int)kRealmCharAttribPoints, cost = CharDataGetAttribCost(0);
  EXPECT_EQ("100 points " + std::to_string(points), Field("char controlled ")) << s_log;

  // The raise at once: base 1 and the points less the cost of base 0.
  unsigned attrib = 0;
  int      base = -1, left = -1;
  ASSERT_EQ(3, sscanf(Field("char raise ").c_str(), "%u base %d points %d", &attrib, &base, &left)) << s_log;
  EXPECT_EQ(1, base);
  EXPECT_EQ(points - cost, left);
  // The UI: the raise (changed, points), the acknowledgement taking it back
  // (points), the server's attribute (changed) and points; the skill bar
  // after the hot key's set, locally and from the realm; the server
  // position.
  const std::string a = "0x10000030 100 " + std::to_string(attrib);
  const std::string p0 = "0x1000002e 100 " + std::to_string(points);
  const std::string p1 = "0x1000002e 100 " + std::to_string(points - cost);
  std::vector<std::string> attribUi, barUi, serverUi;
  for (const std::string& line : Lines(s_log, "uihost: char ui ")) {
    if (line.rfind("0x1000005e", 0) == 0)
      barUi.push_back(line);
    else if (line.rfind("0x1000009f", 0) == 0)
      serverUi.push_back(line);
    else
      attribUi.push_back(line);
  }
  EXPECT_EQ((std::vector<std::string>{p1, a, p0, a, p1}), attribUi) << s_log;
  EXPECT_EQ((std::vector<std::string>{"0x1000005e 100", "0x1000005e 100"}), barUi) << s_log;
  EXPECT_FALSE(serverUi.empty()) << s_log;
  // After the answers: the server's values.
  EXPECT_EQ(std::to_string(attrib) + " base 1 value 1 points " + std::to_string(points - cost),
            Field("char attrib "))
      << s_log;
  EXPECT_EQ("2 skill 5 copy 0", Field("char hotkey ")) << s_log;
  // The server position is the point walked to.
  EXPECT_EQ(Field("char walk "), Field("char server ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  for (uint32_t id : {13u, 90u, 60u})
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), id)) << id;
}

// The skill on hot key 0 of the explorable world's bar, used as the skill
// bar uses it: pending at once (the local entry), then the realm's
// recharge start (228: 2 s) and release (225); its own pending copy (227)
// is not the controlled character's; a use while recharging sends nothing;
// the realm's end of the recharge (229) makes it ready.
TEST_F(UiHostChar, HotKeySkillGoesPendingRechargesAndIsReleased) {
  ASSERT_TRUE(RealmWorldSelect("explorable"));
  ASSERT_EQ(0, Run("char-skill", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  unsigned map = 0, skill = 0, copy = 9;
  ASSERT_EQ(3, sscanf(Field("char skill ").c_str(), "map %u hotkey 0 skill %u copy %u", &map, &skill, &copy)) << s_log;
  EXPECT_EQ(1u, map);
  EXPECT_NE(0u, skill);
  EXPECT_EQ(0u, copy);
  EXPECT_EQ("pending 1 recharge 0", Field("char use ")) << s_log;
  const std::string key = "100 " + std::to_string(skill) + " 0";
  EXPECT_EQ((std::vector<std::string>{"0x1000005b " + key + " 1", "0x1000005d " + key + " 2 2",
                                       "0x1000005b " + key + " 0"}),
            Lines(s_log, "uihost: char ui "))
      << s_log;
  unsigned recharge = 0, pending = 9;
  ASSERT_EQ(2, sscanf(Field("char recharging ").c_str(), "%u pending %u", &recharge, &pending)) << s_log;
  EXPECT_GT(recharge, 0u);
  EXPECT_LE(recharge, 2000u);
  EXPECT_EQ(0u, pending);
  EXPECT_EQ("pending 0 recharge 1", Field("char again ")) << s_log;
  EXPECT_EQ("pending 0", Field("char ready ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 68u)) << s_log;
}

// The character preference block sent (67) after a change comes back (180)
// at the next login and the preferences take it.
TEST_F(UiHostChar, PreferenceBlockReturnsAtTheNextLogin) {
  ASSERT_EQ(0, Run("char-prefs-send", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  const std::string before = Field("char prefs before "), sent = Field("char prefs sent ");
  EXPECT_NE(before, sent) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), 67u));
  ASSERT_EQ(0, Run("char-prefs-back", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  EXPECT_EQ(before, Field("char prefs before ")) << s_log;
  EXPECT_EQ(sent, Field("char prefs back ")) << s_log;
}

// The realm's skirmish on the chat line "!skirmish": the windows'
// broadcasts in the order of the script (the line's own echo first), the
// character views' calls of its values and equipment in order, and the
// model after it.
TEST_F(UiHostChar, ScriptedSkirmishReachesTheViewsAndTheWindowsInOrder) {
  ASSERT_EQ(0, Run("char-skirmish", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  const std::vector<std::string> want = {
      "0x10000081 3 1 1",           // the line's echo (92, 96: channel 3, player 1)
      "0x10000055 101 11",          // 65: a timed effect on the NPC
      "0x10000056 11 2 45",         // 66: extended
      "0x10000062 100 12",          // 62: upheld by the player
      "0x10000055 101 12",          // 64: on the NPC from the player
      "0x10000057 11",              // 67
      "0x10000063 100 12",          // 63
      "0x10000057 12",              // 67
      "0x1000007e 3 1",             // 92, 93: a local line
      "0x1000007f 5 101 1",         // 92, 94: the NPC's line (95 with nothing pending: none)
      "0x10000081 4 1 1",           // 92, 96: the player's line
      "0x100000a4 101 1",           // 127, 128
      "0x100000df 7",               // 121 (the second, of the client's own range, dropped)
      "0x100000e0 7",               // 122
      "0x10000017 101 1"};          // 164, the last
  EXPECT_EQ(want, Lines(s_log, "uihost: char play ")) << s_log;
  // The views' calls of the script's values and equipment, in order.
  const std::vector<std::string> views = Lines(s_log, "uihost: char view ");
  const std::vector<std::string> order = {"StatMaximum 100", "StatFraction 100 0 0.5", "AgentValue11 101 300", "AgentValue38 101 100 7",
                                          "StatRate 100 0 2 1", "Equip 101 2 900", "Unequip 100 0",
                                          "Unequip 100 1", "Unequip 101 2", "Equip 101 3 901"};
  size_t at = 0;
  for (const std::string& v : views)
    if (at < order.size() && v.rfind(order[at], 0) == 0)
      ++at;
  EXPECT_EQ(order.size(), at) << (at < order.size() ? order[at] : "") << "\n" << s_log;
  // The model: the pool maxima, health at least half (it regenerates), the
  // NPC's item in view slot 3, no effect left.
  float    health = 0, healthMax = 0, energy = 0, energyMax = 0;
  unsigned slot3 = 0, buffs = 9, sounds = 0;
  ASSERT_EQ(7, sscanf(Field("char model ").c_str(), "pools %f/%f %f/%f slot3 %u buffs %u sounds %u", &health,
                      &healthMax, &energy, &energyMax, &slot3, &buffs, &sounds))
      << s_log;
  EXPECT_EQ(200.0f, healthMax);
  EXPECT_EQ(50.0f, energyMax);
  EXPECT_GE(health, 100.0f);
  EXPECT_LE(health, 200.0f);
  EXPECT_EQ(901u, slot3);
  EXPECT_EQ(0u, buffs);
  EXPECT_LE(sounds, 1u);
}

// The realm's progress scripts on "!quest", "!explore" and "!scores" and
// the merchant's answers to a quote and a purchase: the quest log's,
// markers', missions', map's, scores' and merchant's broadcasts in the
// scripts' order, and the model after them (the quest finished, the map
// the encoder's with the explored block, the series, the partner).
TEST_F(UiHostChar, ProgressScriptsAndAPurchaseReachTheModelInOrder) {
  ASSERT_EQ(0, Run("char-progress", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  const std::string merchant = std::to_string(kRealmMerchant), price = std::to_string(kRealmMerchantGold);
  const std::vector<std::string> want = {
      "10000149 5 inf inf 877 0",          // 79: offered, no marker
      "1000014e 5 10 20 2 0",              // 82: activated with its marker
      "1000008f 7",                        // 140: a map marker
      "1000014f 5 30 40 2 2",              // 76: its marker moved
      "1000008f 7",                        // 142
      "100000c5",                          // 147
      "100000c5",                          // 148
      "100000c0 4 1",                      // 152
      "1000014d 5",                        // 73: finished
      "1000008f 7",                        // 141
      "1000008e",                          // 138, 137s, 139
      "10000159",                          // 190, 192
      "1000015a 2",                        // 190, 193
      "100000b3 15 " + merchant + " " + price + " 1 1 900",  // 74: 195, 198
      "100000b6 1 1 900"};                 // 72: 131, 132
  // The lines after "0x", the ids' hexadecimal digits first.
  EXPECT_EQ(want, Lines(s_log, "uihost: char progress 0x")) << s_log;
  EXPECT_EQ("finished 1 active 0 map 128 64 same 1 marker 0 mission 3 team1 10 13 team2 20 partner " + merchant,
            Field("char progress model ")) << s_log;
}

}  // namespace
