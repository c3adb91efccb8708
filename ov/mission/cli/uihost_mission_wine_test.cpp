// The mission client in the program's own start-up under Wine against the
// realm in this process (uihost_run's "mission-..." cases,
// testing/uihost_mission_run.cpp): travel and connect (records 29 and 30),
// the loading screen's start, the map open records of 419 and 404 as the
// game root gets them, 142 with the client id, 143's languages, the
// reconnect record at the connection's end by its reason, the cleanup's
// order, a redirect during the connect and a map not loaded (138, its
// files deleted). Expected places come from the world generator's table.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "net/realm/realm.h"
#include "ov/ui/testing/uihost_fixture.h"
#include "worldgen.inc"

namespace {

using namespace uihost;

std::mutex               s_realmMutex;
std::vector<std::string> s_realmLog;

void RealmLines(int, const wchar_t* text) {
  std::string line;
  for (const wchar_t* p = text; *p; ++p)
    line += *p < 0x80 ? (char)*p : '?';
  std::lock_guard<std::mutex> lock(s_realmMutex);
  s_realmLog.push_back(line);
}

class UiHostMission : public UiHost {
 protected:
  void SetUp() override {
    RealmPortalRegister();
    RealmGameRegister();
    RealmAcctSetGamePort((uint16_t)s_port);
    RealmWorldReset();
    RealmClearFaults();
    SetPreferences({{L"Windowed", 1}});
    LogSinkRegister(RealmLines);
  }
  void TearDown() override {
    LogSinkUnregister(RealmLines);
    RealmClearFaults();
    RealmWorldSelect("");
    RealmGameUnregister();
    RealmPortalUnregister();
  }
  // Runs a case with the world (and a fault of the realm's, if any).
  void RunCase(const char* name, const char* world, const char* fault = nullptr) {
    {
      std::lock_guard<std::mutex> lock(s_realmMutex);
      s_realmLog.clear();
    }
    RealmClearFaults();
    ASSERT_TRUE(RealmWorldSelect(world));
    if (fault) {
      RealmFault f;
      ASSERT_TRUE(RealmParseFault(fault, &f));
      RealmAddFault(f);
    }
    ASSERT_EQ(0, Run(name, L"-windowed")) << s_log;
    EXPECT_EQ(0u, Lines(s_log, "uihost: case ended by its timer").size()) << s_log;
  }
  // The realm's lines starting with the prefix, without it.
  static std::vector<std::string> Realm(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(s_realmMutex);
    std::vector<std::string> out;
    for (const std::string& line : s_realmLog)
      if (line.rfind(prefix, 0) == 0)
        out.push_back(line.substr(prefix.size()));
    return out;
  }
  // Lines starting with the prefix between the first game login and the
  // second.
  static size_t FirstConnectionCount(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(s_realmMutex);
    size_t n = 0, logins = 0;
    for (const std::string& line : s_realmLog) {
      if (line.rfind("Realm: connection ", 0) == 0 && line.size() > 12 &&
          line.compare(line.size() - 12, 12, ": game login") == 0)
        ++logins;
      else if (logins == 1 && line.rfind(prefix, 0) == 0)
        ++n;
    }
    return n;
  }
  static std::vector<std::string> Run_(const std::string& prefix) { return Lines(s_log, "uihost: mission " + prefix); }
};

// The map open record of the outpost's entry: the generator's first world
// and start point, the facing's byte as a turn of 255 steps, the start
// value's low byte without bit 0 (the realm has no entry cinematic).
std::string OutpostOpen(uint32_t mission, uint32_t kind) {
  const WorldgenWorld& w = kWorldgenWorlds[0];
  const WorldgenStart& s = kWorldgenStarts[0];
  char text[160];
  snprintf(text, sizeof(text), "%u mission %u kind %u at %d %d facing %.4f start %u", w.fileId, mission, kind, s.x, s.y,
           (double)((uint8_t)s.facing * 2.0 * 3.14159265358979 / 255.0), s.value & 0xFE);
  return text;
}

// The "mission" world: the first game login is sent on by 420 (to game
// mission 6) before its answer, while the connect is under way; the client
// connects again once the first answer is in, skipping the first
// connection's after-connect step (no 143 there). The second login places it in the outpost (419), then in mission 6
// with the map entered again (404), and 397 writes the reconnect record.
// Then the connection's end: lost (the realm closes it at the language
// change's 147: reason 7) keeps the record; left by the program (reason 1)
// deletes it. Both clean the other clients up in order.
TEST_F(UiHostMission, TravelRedirectEntryAndTheConnectionsEnd) {
  struct Case {
    const char* name;
    const char* fault;
    uint32_t    reason;
    const char* record;
  } cases[] = {{"mission-game-lost", "game:id=147:close", 7, "present"},
               {"mission-game-leave", nullptr, 1, "gone"}};
  const std::vector<std::string> order = {"account", "cinematic", "comm", "party", "item", "guild map", "trade"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunCase(c.name, "mission", c.fault);
    // The transfer's answer, and two connects' (the redirect's second).
    EXPECT_EQ(std::vector<std::string>{"0"}, Run_("record 29 result ")) << s_log;
    EXPECT_EQ((std::vector<std::string>{"0", "0"}), Run_("record 30 result ")) << s_log;
    EXPECT_EQ(1u, Realm("Realm: transfer answered: ").size());
    EXPECT_EQ(1u, Realm("Realm: redirect sent").size());
    EXPECT_EQ(1u, Realm("Realm: world outpost sent to Bram").size());
    EXPECT_EQ(1u, Realm("Realm: world mission sent").size());
    // The loading screen starts with each connect: first to the transfer's
    // mission (the realm answers the asked mission 0 as 100), then to the
    // redirect's.
    std::vector<std::string> loading;
    for (const std::string& l : Run_("loading "))
      loading.push_back(l.substr(0, l.find(' ')));
    EXPECT_EQ((std::vector<std::string>{"100", "6"}), loading) << s_log;
    // The map opens from the second login's 419 (the outpost, mission 1)
    // and from 404 (the same map, game mission 6).
    EXPECT_EQ((std::vector<std::string>{OutpostOpen(1, 0), OutpostOpen(6, 1)}), Run_("map open ")) << s_log;
    // 404's loaded map: 142 with the program's client id; no 138.
    const std::vector<std::string> id = Run_("client id ");
    ASSERT_EQ(1u, id.size()) << s_log;
    EXPECT_EQ(std::vector<std::string>{"the map was loaded, client id " + id[0]},
              Realm("Realm: mission message 142: "));
    EXPECT_TRUE(Realm("Realm: mission message 138").empty());
    // 143 on the second connection alone, once connected and located (by
    // each of its two 408s that comes after the connect's answer): the text
    // language and the second (audio) language's preference.
    const std::vector<std::string> logins = Realm("Realm: connection "), languages =
                                                                            Realm("Realm: mission message 143: ");
    EXPECT_EQ(2, std::count_if(logins.begin(), logins.end(), [](const std::string& l) {
                return l.size() > 12 && l.compare(l.size() - 12, 12, ": game login") == 0;
              }));
    EXPECT_EQ(0u, FirstConnectionCount("Realm: mission message 143"));
    EXPECT_TRUE(languages.size() == 1 || languages.size() == 2) << languages.size();
    for (const std::string& l : languages)
      EXPECT_EQ("languages 0 and 2", l);
    // 397 in a game destination wrote the record; the end's reason decides.
    EXPECT_EQ(1u, Run_("record written").size()) << s_log;
    const std::vector<std::string> ends = Run_("record 31 result ");
    ASSERT_FALSE(ends.empty()) << s_log;
    EXPECT_EQ(std::to_string(c.reason), ends.back()) << s_log;
    EXPECT_EQ("present record " + std::string(c.record), Field("mission files map ")) << s_log;
    // The cleanups reset the other clients in order: the first
    // connection's when the redirect's connection replaced it, the second's
    // at its end (the root frame resets the chat on the end's broadcast
    // before it).
    const std::vector<std::string> resets = Run_("reset ");
    ASSERT_GE(resets.size(), 2 * order.size()) << s_log;
    EXPECT_EQ(order, std::vector<std::string>(resets.begin(), resets.begin() + order.size())) << s_log;
    EXPECT_EQ(order, std::vector<std::string>(resets.end() - order.size(), resets.end())) << s_log;
    EXPECT_EQ("0 mission 877 map 2", Field("mission connected ")) << s_log;
  }
}

// The outpost's map stored beforehand, its open answered "not loaded": 138
// goes out and the map's file is deleted; the connection stays.
TEST_F(UiHostMission, MapNotLoadedSends138AndDeletesItsFile) {
  RunCase("mission-refused", "outpost");
  EXPECT_EQ(0u, Run_("map not stored").size()) << s_log;
  EXPECT_EQ(std::vector<std::string>{OutpostOpen(1, 0)}, Run_("map open ")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"1: 0 instead"}, Run_("refused map, answered ")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"the map was not loaded"}, Realm("Realm: mission message 138: "));
  EXPECT_TRUE(Realm("Realm: mission message 142").empty());
  EXPECT_EQ("gone record gone", Field("mission files map ")) << s_log;
  EXPECT_EQ("1 mission 1 map 0", Field("mission connected ")) << s_log;
}

// The party client in the program: connected in the outpost with the own
// party (the realm's party 1, the player leading), the game root's travel
// to mission 2 goes as the party's 175 and the realm redirects (420), and
// the mission client connects again; entering the mission sends 150 and
// the realm's 440 takes the membership lock, cancelling sends 151 and its
// 441 releases it; a battle join while not entering is refused with code
// 42's text.
TEST_F(UiHostMission, PartyTravelEnterAndARefusedJoin) {
  RunCase("mission-party", "outpost");
  EXPECT_EQ(1u, Run_("party travels").size()) << s_log;
  const std::vector<std::string> sent = Realm("Realm: party message ");
  EXPECT_EQ((std::vector<std::string>{"175", "150", "151"}), sent) << s_log;
  EXPECT_EQ(1u, Realm("Realm: party travel redirected to mission 2").size());
  EXPECT_EQ((std::vector<std::string>{"0", "0"}), Run_("record 30 result ")) << s_log;
  EXPECT_EQ(2u, Realm("Realm: world outpost sent to Bram").size());
  EXPECT_EQ((std::vector<std::string>{"1 leader 1", "1 leader 1"}), Run_("party own ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1", "0"}), Run_("party lock ")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"42 8 text of 42"}, Run_("party join notice ")) << s_log;
  EXPECT_EQ("1 mission 1 map 0", Field("mission connected ")) << s_log;
}

}  // namespace
