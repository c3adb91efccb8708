// Observable games: 412 stages a game, 413 replaces the list with the staged
// games in arrival order. An observe request (140) ends with the server's
// answer: a redirect (420), a location (408, 419) or a message line (377,
// the refusal's text), each broadcasting 0x1000010B once. At most 256 games are staged; later ones are
// refused, logged.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"

namespace {

constexpr uint32_t kMaxPending = 256, kRequestMs = 15000;

// The record's team names point into `names` of the same block, so a Game must stay where it was
// allocated. The lists therefore hold pointers.
struct Game {
  MissionCliObserveRecord record;
  wchar_t                 names[MISSION_OBSERVE_TEAMS][MISSION_OBSERVE_NAME_UNITS];
};

// A game belongs to one of the two lists at a time, and that list frees it.
CArray<Game*> s_list;
CArray<Game*> s_pending;
uint32_t      s_lastRequest;  // 0: never
bool          s_observePending;  // 140 sent, not answered yet

void FreeAll(CArray<Game*>* games) {
  for (Game* g : *games)
    MemFree(g);
  games->Clear();
}

}  // namespace

void MissionCliObserveStage(const MissionCliObserveRecord* record, const wchar_t* const names[2]) {
  if (s_pending.Count() >= kMaxPending) {
    LogMsg(2, "MissionCli: observe list full: game %08x refused", record->gameKey);
    return;
  }
  Game* g = static_cast<Game*>(ALLOCZERO(sizeof(Game)));
  // Brings along the caller's name pointers; the loop below redirects or clears each of them.
  g->record = *record;
  if (g->record.teamCount > MISSION_OBSERVE_TEAMS)
    g->record.teamCount = MISSION_OBSERVE_TEAMS;
  for (uint32_t t = 0; t < MISSION_OBSERVE_TEAMS; ++t) {
    if (t < g->record.teamCount) {
      // A missing name becomes an empty text, so a team in use has a non-null name.
      StrCopy(g->names[t], names[t] ? names[t] : L"", MISSION_OBSERVE_NAME_UNITS);
      g->record.teams[t].name = g->names[t];
    } else {
      memset(&g->record.teams[t], 0, sizeof(g->record.teams[t]));
    }
  }
  s_pending.Add(g);
}

void MissionCliObserveCommit() {
  // Pointers obtained earlier from the getters end here. The staged games then change owner, which
  // is why `s_pending` is cleared without freeing them. With nothing staged the list becomes
  // empty.
  FreeAll(&s_list);
  for (Game* g : s_pending)
    s_list.Add(g);
  s_pending.Clear();
  FrameBroadcastMessage(UI_MSG_OBSERVE_LIST, nullptr, nullptr);
}

void MissionCliObserveReset() {
  FreeAll(&s_list);
  FreeAll(&s_pending);
  s_lastRequest    = 0;
  s_observePending = false;
}

uint32_t MissionCliObserveGetCount() { return s_list.Count(); }

// The result stays valid until the next commit or reset.
const MissionCliObserveRecord* MissionCliObserveGetByIndex(uint32_t index) {
  return index < s_list.Count() ? &s_list[index]->record : nullptr;
}

const MissionCliObserveRecord* MissionCliObserveGetByKey(uint32_t gameKey) {
  for (const Game* g : s_list)
    if (g->record.gameKey == gameKey)
      return &g->record;
  return nullptr;
}

void MissionCliObserveGame(uint32_t gameKey) {
  // Nothing is sent for an unknown game, so no answer would come; the end is broadcast at once.
  if (!MissionCliObserveGetByKey(gameKey)) {
    LogMsg(2, "MissionCli: game %08x to observe is not listed", gameKey);
    FrameBroadcastMessage(UI_MSG_OBSERVE_REQUEST_ENDED, nullptr, nullptr);
    return;
  }
  uint32_t record[2] = {140, gameKey};
  MissionCliSend(sizeof(record), record);
  s_observePending = true;
}

void MissionCliObserveAnswered() {
  if (!s_observePending)
    return;
  // Cleared before the broadcast, so a listener that starts another request from it keeps its own
  // pending state.
  s_observePending = false;
  FrameBroadcastMessage(UI_MSG_OBSERVE_REQUEST_ENDED, nullptr, nullptr);
}

void MissionCliRequestObserveList() {
  uint32_t now = TimeGetMs();
  // The unsigned difference survives the timer's wrap: from 0xFFFFFF00 to 0x100 is 512 ms. Within
  // 15 seconds listeners are pointed to the list already held.
  if (s_lastRequest && now - s_lastRequest < kRequestMs) {
    FrameBroadcastMessage(UI_MSG_OBSERVE_LIST, nullptr, nullptr);
    return;
  }
  // A time of 0 is stored as 1, because 0 means never.
  s_lastRequest = now ? now : 1;
  uint32_t record[1] = {141};
  MissionCliSend(sizeof(record), record);
}
