#pragma once
// An agent module and agent view for the character client's tests: agents
// made and destroyed by the test through the registered creation hook, their
// notifications, and a record of what the client told the view and the UI.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/agent/agent.h"

namespace agentdouble {
struct Agent {
  uint32_t   kind;
  uint32_t   classId;
  AgentOwner owner;
  AgentVec2  facing;
  PathPoint  position;
  uint32_t   teamToken;
  AgentVec2  velocity;  // AgentGetVelocity; (0, 0) standing
};
// Calls, in order, as text ("AvCreatePlayerView 5 0x30000007 7", "Broadcast
// 0x10000021 7", "TextSetPlayerSex 1"...).
extern std::vector<std::string> g_calls;
extern uint32_t                 g_map;  // MissionCliGetMap
extern uint32_t                 g_time;
extern uint32_t                 g_localPlayerId;  // MissionCliGetPlayerId
extern bool                     g_cinematic;      // AvIsCinematic
extern uint32_t                 g_missionId;      // MissionCliGetMissionId
extern uint32_t                 g_chapterMask;    // MissionCliGetChapterMask
extern uint32_t                 g_pvpChapterMask;  // MissionCliGetPvpChapterMask
// The commands steering agents ("AgentMoveTo 5 (30,40,0) 0.5 1 2",
// "AgentStop 5 0", "AgentRotateTo 5 inf 1.0472", "AgentStopRotation 5",
// "AgentSetFacing 5 (0.6,0.8) 4", "AgentsRefreshAll") also go to g_calls.

// DownloadRequestFiles is recorded as "DownloadRequestFiles <count> <first id> <flags>".
// PrefLoadCharacter is recorded as "PrefLoadCharacter <bytes> <first byte>".
// The item client's queries: the player's inventory agent, items by id and
// what an agent wears by slot; and the player's composite summary (none
// while g_hasSummary is false).
struct Item {
  uint32_t modelFileId;
  uint8_t  type, colorByte;
  uint16_t packedColor;
};
extern uint32_t                                   g_inventoryAgent;
extern std::map<uint32_t, Item>                   g_items;
extern std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_equipped;  // (agent, slot) -> item
extern bool                                       g_hasSummary;
extern uint32_t                                   g_summaryWord;

// Texts: TextValidateCoded rejects a text that holds g_invalidMark;
// TextResolveParams records "TextResolveParams <first> <last>" and returns
// the text with "@" appended; TextConcat appends "+<text id>".
// FriendIsCategory2 is true for the names in g_ignored. PartyCliOnNotice is
// recorded in g_calls as "PartyCliOnNotice <a> <b>".
extern wchar_t                 g_invalidMark;
extern std::vector<std::wstring> g_ignored;

// The character views' operations (AvGetCharViewOps), each call as text:
// its name and arguments ("AgentValue20 5 9 300", floats with %g, positions as
// (x,y,plane), preview word lists as [a,b,...]).
extern std::vector<std::string> g_viewCalls;
extern bool                     g_recordView;  // false: the operations do nothing (benchmarks)

// Called with every broadcast's id and payload (none: off).
extern void (*g_onBroadcast)(uint32_t msgId, const void* data);
// Callbacks queued through DeferCall, run by RunViewQueue in order;
// ModelPreload calls are recorded as "ModelPreload <id>" of the file name.
void RunViewQueue();
size_t ViewQueueLength();

// Forgets every agent, the hooks and the calls.
void Reset();
// Makes an agent of the kind through its creation hook, then notifies it
// of its creation; false when the kind has no hook.
bool Create(uint32_t agent, uint32_t classId, uint32_t teamToken = 0, uint32_t kind = OV_AGENTDEF_CHAR);
void Notify(uint32_t agent, uint32_t code, uint32_t value = 0);
// Notification 1, then the agent is gone.
void Destroy(uint32_t agent);
// Destroys every agent, as clearing the world does.
void DestroyAll();
Agent* Find(uint32_t agent);
}  // namespace agentdouble
