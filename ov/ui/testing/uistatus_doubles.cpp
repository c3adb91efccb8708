// Stand-ins for the game-server ping, the mission client's server address
// and time, chat posts, map and agent-view preferences and the plain
// tooltip; the tests read what was asked of them.
#include "ov/ui/testing/uistatus_doubles.h"

#include "base/os/addr.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/text/text.h"
#include "ov/comm/commcli.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/ui/uitip.h"

namespace UiStatusDoubles {

State& Get() {
  static State s_state;
  return s_state;
}

// Assigns over the same object, so a reference obtained from Get stays valid and sees the
// defaults.
void Reset() { Get() = State(); }

}  // namespace UiStatusDoubles

using UiStatusDoubles::Get;

void GcApiGetPing(uint32_t* newest, uint32_t* average) {
  *newest = Get().ping;
  *average = Get().pingAverage;
}

void MissionCliGetServerAddress(ExeAddr* addr) {
  *addr = ExeAddr{};
  // With serverAddr 0 the whole record stays zeroed, family and port included.
  if (Get().serverAddr) {
    addr->family = 2;
    addr->port = 0x1817;
    addr->addr = Get().serverAddr;
  }
}

uint64_t MissionCliGetServerTime() { return Get().serverTime; }

void CommCliPostCoded(uint32_t channel, const wchar_t* codedText) {
  // Stores its own copy, one character shorter than TextCodedLength reports, so that length must
  // be at least 1.
  Get().posts.push_back({channel, std::wstring(codedText, TextCodedLength(codedText) - 1)});
}

// The mask keeps the index within the four slots, so preferences 1 and 5 share one.
void     MapSetPref(uint32_t pref, uint32_t value) { Get().mapPrefs[pref & 3] = value; }
uint32_t MapGetPref(uint32_t pref) { return Get().mapPrefs[pref & 3]; }
void     MapApplyTerrainPrefs() { ++Get().terrainApplied; }

// A running balance: matched calls return it to 0, and surplus deactivations make it negative.
void     AvActivate() { ++Get().avActive; }
void     AvDeactivate() { --Get().avActive; }
// One value serves every shadow preference, as the first argument is ignored.
void     AvSetShadowPref(uint32_t, uint32_t value) { Get().shadowPref = value; }
uint32_t AvGetShadowPref(uint32_t) { return Get().shadowPref; }

int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    const wchar_t* coded = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
    Get().tips.push_back(std::wstring(coded, TextCodedLength(coded) - 1));
  }
  // Creation is passed on as well, so recording a tip does not replace the normal handling.
  return FrameCallNextProc(hdr, data, result);
}
