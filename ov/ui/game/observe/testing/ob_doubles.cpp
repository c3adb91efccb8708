// Doubles of the observer windows' neighbours (ob_doubles.h).
#include "ov/ui/game/observe/testing/ob_doubles.h"

#include <algorithm>
#include <cstring>

#include "base/rtl/err.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/cli/charrequest.h"
#include "ov/char/cli/charscore.h"
#include "ov/const/const.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmcam.h"

namespace ob_doubles {

// Built on first use and kept until the program ends. The doubles share this one state: a test
// fills it, runs the windows, then reads back what they sent.
World& W() {
  static World s_world;
  return s_world;
}
// Also puts the clock back to 1000 and turns strict off. References from AddGame are dead
// afterwards.
void ClearWorld() { W() = World(); }

// The returned reference holds only until the games change again, since the vector may move its
// elements. Keys are not checked for duplicates.
Game& AddGame(uint32_t key, uint32_t type, uint32_t event, uint32_t minutes, uint32_t teams, uint32_t missionId) {
  Game g;
  memset(&g.record, 0, sizeof(g.record));
  g.record.gameKey   = key;
  g.record.missionId = missionId;
  g.record.minutes   = minutes;
  g.record.values[0] = type;
  g.record.values[1] = event;
  g.record.teamCount = teams;
  W().games.push_back(g);
  Game& added = W().games.back();
  // Only two names are stored, so a higher team count is recorded without naming the further
  // teams. Red gets colour id 1, Blue 2.
  for (uint32_t t = 0; t < 2 && t < teams; ++t) {
    added.names[t]              = std::wstring(TextEncodeF(8, TEXT_PARAM_STR1, t ? L"Blue" : L"Red", 0));
    added.record.teams[t].colorId = t + 1;
  }
  return added;
}

void RemoveGame(uint32_t key) {
  auto& g = W().games;
  // Drops every game with this key, where a look-up by key finds just the first.
  g.erase(std::remove_if(g.begin(), g.end(), [key](const Game& x) { return x.record.gameKey == key; }), g.end());
}

}  // namespace ob_doubles

using namespace ob_doubles;

namespace {
// The records point at their names afresh on every look-up (the vector moves).
const MissionCliObserveRecord* Fix(Game& g) {
  // A short string can keep its characters inside the Game itself, so moving a Game can change the
  // address of its name. With teamCount 1, the second team's name is null.
  for (uint32_t t = 0; t < 2; ++t)
    g.record.teams[t].name = t < g.record.teamCount ? g.names[t].c_str() : nullptr;
  return &g.record;
}
}  // namespace

uint32_t MissionCliObserveGetCount() { return (uint32_t)W().games.size(); }
const MissionCliObserveRecord* MissionCliObserveGetByIndex(uint32_t index) {
  return index < W().games.size() ? Fix(W().games[index]) : nullptr;
}
const MissionCliObserveRecord* MissionCliObserveGetByKey(uint32_t key) {
  for (Game& g : W().games)
    if (g.record.gameKey == key)
      return Fix(g);
  return nullptr;
}
void MissionCliObserveGame(uint32_t key) {
  // Unless strict is set, an unknown key passes and is still recorded.
  ASSERTMSG(!W().strict || MissionCliObserveGetByKey(key), "context->observeTable.Find(gameKey)");
  W().observeSent.push_back(key);
}
void MissionCliRequestObserveList() { ++W().listRequests; }
uint32_t MissionCliTeamGetParty(uint32_t token, uint32_t n) {
  auto it = W().teamParty.find(token);
  // Only party index 0 exists. Using find keeps a query from inserting the token.
  return n == 0 && it != W().teamParty.end() ? it->second : 0;
}

const ConstMission* ConstMissionFind(uint32_t mission) {
  static ConstMission s_rows[4];
  // The windows check a server's mission id before asking for its row.
  ASSERTMSG(mission < 877, "mission < MISSIONS");
  // Rows exist for missions 0 to 3, 10 and 75.
  if (mission >= 4 && mission != 10 && mission != 75)
    return nullptr;
  // Rows are shared and rewritten on each call: 10 % 4 is 2, so asking for mission 10 overwrites
  // the row returned for mission 2, as 75 does for 3.
  ConstMission& row = s_rows[mission % 4];
  memset(&row, 0, sizeof(row));
  row.name     = 5000 + mission;
  row.unread21 = mission == 10 ? 3 : 0;
  return &row;
}
// As the real table, the category names of types 0 to 9 only.
uint32_t ConstObserveGetCategoryName(uint32_t type) {
  ASSERTMSG(type < 10, "category < arrsize(s_categoryName)");
  return 40000 + type;
}
uint32_t ConstObserveGetEventName(uint32_t index) { return 30000 + index; }
// Opaque alpha over the raw id, so colour 2 gives 0xFF000002.
uint32_t ConstColorGetArgb(uint32_t colorId) { return 0xFF000000 | colorId; }
bool     ConstTabardIsValid(const ConstTabard&) { return true; }
const wchar_t* ConstTimeFormatElapsedDesc(const ConstElapsedDesc& desc) {
  return TextEncodeF(9000 + desc.timeUnit, TEXT_PARAM_NUM1, desc.count, 0);
}
// An unset preference reads as 0, and reading it adds the entry to the map.
uint32_t PrefGetFlag(uint32_t pref) { return W().prefs[pref]; }
void     PrefSetFlag(uint32_t pref, uint32_t value) { W().prefs[pref] = value; }
bool     GmCamGetMode(uint32_t mode) { return mode == GM_CAM_MODE_OBSERVER_AUTO && W().cameraMode8; }
void     GmCamSetMode(uint32_t mode, bool on) {
  if (mode == GM_CAM_MODE_OBSERVER_AUTO)
    W().cameraMode8 = on;
}
void     CharCliSelectObserverGame(uint32_t value) { W().autoCamera.push_back(value); }
void     CharCliObserverRecompute() { ++W().recomputes; }
// Time stands still until a test changes nowMs.
uint32_t TimeGetMs() { return W().nowMs; }

// The embedded controls: plain frames; a roster 50 high.
int UiTabardProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
int PtRosterProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Measuring is answered here and not passed on: all the width on offer, at a fixed height.
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    FrameMeasureRecord* m = static_cast<FrameMeasureRecord*>(data);
    m->size[0]            = m->availWidth;
    m->size[1]            = 50;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
