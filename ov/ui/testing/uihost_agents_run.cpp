// uihost_run's agents case ("agents-play"), against the realm in the test's
// process with its agents on: the test account logs in and character
// select plays Bram into the outpost, whose script brings the player's agent
// (100) and a walking NPC (101). The game view advances the shown world by
// each frame's elapsed time; a frame timer of the case watches it. The log
// gets:
//   agents copies A server S shown H      once both agents arrived
//   agents npc T at A shown X Y           every frame: the shown NPC at the
//                                         shown clock A, the server clock T
//                                         (its last tick)
//   agents sent N since S before P at T   each message 10 or 11: the client
//                                         time since the last tick, the
//                                         frame before's, the server clock
// It ends a second after it sent 11 (or by its timer).
#include <windows.h>

#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/agent/agentint.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/ui.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t { TICKS_MAX = 90, PLAYER = 100, NPC = 101 };

bool              s_framing;
unsigned          s_endAt;


void OnTickSent(uint32_t id) {
  const agent::Context* c = agent::Ctx();
  LogMsg(1, "uihost: agents sent %u since %u before %u at %u", id, c->sinceServerTick, c->tracks.previousSinceTick,
         agent::Now(agent::WORLD_SYNC));
  if (id == 11 && !s_endAt)
    s_endAt = 1;  // the tick function ends the case a little later
}

// A frame: where the game view has brought the shown NPC.
void OnFrame(const EventHdr*, const void*) {
  if (!s_framing)
    return;
  PathPoint shown;
  AgentGetPosition(&shown, NPC);
  LogMsg(1, "uihost: agents npc %u at %u shown %.2f %.2f", agent::Now(agent::WORLD_SYNC),
         agent::Now(agent::WORLD_ASYNC), (double)shown.x, (double)shown.y);
  EventSetTimer(0.016f, OnFrame, 0);
}

bool BothCopies(uint32_t index) { return agent::Find(agent::WORLD_SYNC, index) && AgentIsValid(index); }

}  // namespace

UiHostCaseStep UiHostAgentsCase(const char* name, unsigned tick) {
  if (strcmp(name, "agents-play"))
    return UIHOST_CASE_NOT_MINE;
  if (tick < 4)
    return UIHOST_CASE_GOES_ON;
  if (tick == 4) {
    agent::g_tickHook = OnTickSent;
    UiHostLogin(L"UiHostAgents");
    return UIHOST_CASE_GOES_ON;
  }
  if (tick >= TICKS_MAX) {
    LogMsg(1, "uihost: case ended by its timer");
    s_framing = false;
    return UIHOST_CASE_DONE;
  }
  if (!UiHostPlay(L"Bram", tick))
    return UIHOST_CASE_GOES_ON;
  if (!s_framing) {
    if (!BothCopies(PLAYER) || !BothCopies(NPC))
      return UIHOST_CASE_GOES_ON;
    LogMsg(1, "uihost: agents copies %u %u server %u %u shown %u %u", PLAYER, NPC,
           agent::Find(agent::WORLD_SYNC, PLAYER) ? 1 : 0, agent::Find(agent::WORLD_SYNC, NPC) ? 1 : 0,
           AgentIsValid(PLAYER) ? 1 : 0, AgentIsValid(NPC) ? 1 : 0);
    s_framing   = true;
    EventSetTimer(0.016f, OnFrame, 0);
    return UIHOST_CASE_GOES_ON;
  }
  if (s_endAt == 1) {
    s_endAt = tick;
  } else if (s_endAt && tick >= s_endAt + 2) {
    s_framing = false;
    EventKillTimer(OnFrame, 0);
    agent::g_tickHook = nullptr;
    LogMsg(1, "uihost: agents case done");
    return UIHOST_CASE_DONE;
  }
  return UIHOST_CASE_GOES_ON;
}
