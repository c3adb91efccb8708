/*
 * Answers the engine and game calls that character code makes, so a test can drive that code and
 * read back what it did. A hook registered through AgentSetDefinition supplies the owner when the
 * test calls Create, and Notify then delivers events to that owner. Queries answer from the agent
 * table and the g_ globals, while commands to agents, views and UI are logged as text and leave
 * the agent table unchanged. The state is shared by the whole process, so tests call Reset between
 * cases and must register their hooks again afterwards.
 */
#include "ov/char/testing/agentdouble.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <map>

#include "engine/agent/avcharops.h"
#include "engine/text/text.h"
#include "ov/download/dnapi.h"
#include "ov/item/itemcli.h"
#include "ov/friend/friendcli.h"
#include "ov/party/partycli.h"

namespace agentdouble {
std::vector<std::string> g_calls;
uint32_t                 g_map;
uint32_t                 g_time;
uint32_t                 g_localPlayerId;
bool                     g_cinematic;
uint32_t                 g_missionId;
uint32_t                 g_chapterMask;
uint32_t                 g_pvpChapterMask;
void (*g_onBroadcast)(uint32_t msgId, const void* data);
uint32_t                                          g_inventoryAgent;
std::map<uint32_t, Item>                          g_items;
std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_equipped;
bool                                              g_hasSummary;
uint32_t                                          g_summaryWord;

namespace {
std::vector<void (*)()>             s_viewQueue;
std::map<uint32_t, Agent>           s_agents;
std::map<uint32_t, AgentCreateHook> s_hooks;

// Formats that use fewer than three values are fine, because printf ignores surplus arguments.
// Each conversion must take an unsigned int, and text beyond 127 characters is cut off.
void Call(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  char text[128];
  snprintf(text, sizeof(text), format, a, b, c);
  g_calls.push_back(text);
}
}  // namespace

// Agents are dropped without NOTIFY_DESTROY; call DestroyAll first when their owners must hear of
// it. g_recordView and g_invalidMark keep their values.
void Reset() {
  s_agents.clear();
  s_hooks.clear();
  g_calls.clear();
  g_map           = 0;
  g_time          = 0;
  g_localPlayerId = 0;
  g_cinematic     = false;
  g_missionId     = 0;
  g_chapterMask = g_pvpChapterMask = 0;
  g_onBroadcast   = nullptr;
  g_inventoryAgent = 0;
  g_items.clear();
  g_equipped.clear();
  g_hasSummary  = false;
  g_summaryWord = 0;
  g_ignored.clear();
  g_viewCalls.clear();
  s_viewQueue.clear();
}

void RunViewQueue() {
  std::vector<void (*)()> queue;
  // Swapping first means a callback may call DeferCall without disturbing the loop; what it queues
  // waits for the next RunViewQueue.
  queue.swap(s_viewQueue);
  for (auto callback : queue)
    callback();
}
size_t ViewQueueLength() { return s_viewQueue.size(); }

bool Create(uint32_t agent, uint32_t classId, uint32_t teamToken, uint32_t kind) {
  // The hook is looked up before the table is touched, so a kind without one leaves no half-made
  // agent.
  auto hook = s_hooks.find(kind);
  if (hook == s_hooks.end())
    return false;
  // Creating an id that already exists reuses its record and overwrites the fields, with no
  // destroy notification for the previous owner.
  Agent& a    = s_agents[agent];
  a.kind      = kind;
  a.classId   = classId;
  // A unit vector (0.36 + 0.64 = 1) with unequal parts, so swapped x and y show up in a test.
  a.facing    = {0.6f, 0.8f};
  // The x coordinate follows the id to keep agents apart: agent 5 stands at (50, 20), agent 6 at
  // (60, 20).
  a.position  = {10.0f * agent, 20.0f, 0, 0};
  a.teamToken = teamToken;
  a.velocity  = {0, 0};
  // The hook runs after the other fields are filled, so it can already query this agent's position
  // or team. The owner must be stored before Notify, which calls through it.
  a.owner     = hook->second(agent, classId);
  Notify(agent, NOTIFY_CREATE);
  return true;
}

void Notify(uint32_t agent, uint32_t code, uint32_t value) {
  // An unknown id throws std::out_of_range here, which also applies to Destroy.
  Agent& a = s_agents.at(agent);
  a.owner.notify({code, agent, a.owner.owner, value, agent});
}

void Destroy(uint32_t agent) {
  // Notifying before the erase lets the owner still query the agent while it handles its
  // destruction.
  Notify(agent, NOTIFY_DESTROY);
  s_agents.erase(agent);
}

void DestroyAll() {
  // Starts again from begin() each time, since a notification may create or destroy other agents
  // and an iterator kept across it could dangle. Agents go in ascending id order.
  while (!s_agents.empty())
    Destroy(s_agents.begin()->first);
}

// The pointer stays good while other agents come and go, as map nodes don't move, but ends with
// this agent's Destroy or with Reset.
Agent* Find(uint32_t agent) {
  auto it = s_agents.find(agent);
  return it == s_agents.end() ? nullptr : &it->second;
}
}  // namespace agentdouble

using namespace agentdouble;

void AgentSetDefinition(uint32_t kind, AgentCreateHook hook) { s_hooks[kind] = hook; }
// On false, neither output is written.
bool AgentGetInfo(uint32_t agent, uint32_t* kind, void** owner) {
  const Agent* a = Find(agent);
  if (!a)
    return false;
  *kind  = a->kind;
  *owner = a->owner.owner;
  return true;
}
bool      AgentIsValid(uint32_t agent) { return Find(agent) != nullptr; }
void      AgentGetPosition(PathPoint* out, uint32_t agent) { *out = Find(agent) ? Find(agent)->position : PathPoint{}; }
void      AgentGetPosition2d(float* x, float* y, uint32_t agent) {
  const Agent* a = Find(agent);
  *x             = a ? a->position.x : 0;
  *y             = a ? a->position.y : 0;
}
void      AgentGetDirection(AgentVec2* out, uint32_t agent) { *out = Find(agent) ? Find(agent)->facing : AgentVec2{}; }
void      AgentGetVelocity(float* x, float* y, uint32_t agent) {
  const Agent* a = Find(agent);
  *x             = a ? a->velocity.x : 0;
  *y             = a ? a->velocity.y : 0;
}
// Only logged: AgentGetDirection keeps returning the stored facing until the test changes it
// through Find. AgentMoveTo likewise leaves the position alone.
void AgentSetFacing(uint32_t agent, const AgentVec2& d, uint32_t code) {
  char text[128];
  snprintf(text, sizeof(text), "AgentSetFacing %u (%g,%g) %u", agent, (double)d.x, (double)d.y, code);
  g_calls.push_back(text);
}
void AgentMoveTo(uint32_t agent, const PathPoint& p, float speed, uint32_t code, uint32_t cookie) {
  char text[160];
  snprintf(text, sizeof(text), "AgentMoveTo %u (%g,%g,%u) %g %u %u", agent, (double)p.x, (double)p.y, p.map,
           (double)speed, code, cookie);
  g_calls.push_back(text);
}
void AgentRotateTo(uint32_t agent, float angle, float rate, uint32_t) {
  char text[128];
  snprintf(text, sizeof(text), "AgentRotateTo %u %g %g", agent, (double)angle, (double)rate);
  g_calls.push_back(text);
}
void AgentStop(uint32_t agent, uint32_t cookie) { Call("AgentStop %u %u", agent, cookie); }
void AgentStopRotation(uint32_t agent, uint32_t) { Call("AgentStopRotation %u", agent); }
void AgentsRefreshAll() { g_calls.push_back("AgentsRefreshAll"); }
bool AvIsCinematic() { return g_cinematic; }
uint32_t  AgentGetTeamToken(uint32_t agent) { return Find(agent) ? Find(agent)->teamToken : 0; }
uint32_t  AgentGetTime() { return g_time; }
// Nothing fires when g_time reaches the due time. A queueIndex of 0 marks the timer as set and -1
// as removed; due survives removal so that the log can name it.
void      AgentTimerSet(AgentTimer* timer, uint32_t due) {
  timer->due        = due;
  timer->queueIndex = 0;
  Call("AgentTimerSet %u", due);
}
void AgentTimerRemove(AgentTimer* timer) {
  timer->queueIndex = -1;
  Call("AgentTimerRemove %u", timer->due);
}

void AvCreateMonsterView(uint32_t agent, uint32_t classId) { Call("AvCreateMonsterView %u %#x", agent, classId); }
void AvCreatePlayerView(uint32_t agent, uint32_t classId, uint32_t playerId) {
  Call("AvCreatePlayerView %u %#x %u", agent, classId, playerId);
}
void AvRemoveCharView(uint32_t agent) { Call("AvRemoveCharView %u", agent); }
void AvReleasePlayerAgent(uint32_t agent) { Call("AvReleasePlayerAgent %u", agent); }
void AvSetFocusAgent(uint32_t agent) { Call("AvSetFocusAgent %u", agent); }
void AvSetDisplayClass(uint32_t agent, uint32_t classId) { Call("AvSetDisplayClass %u %#x", agent, classId); }
void AvSetRelation(uint32_t agent, uint32_t relation) { Call("AvSetRelation %u %u", agent, relation); }

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  // Logs the pointer's own low 32 bits, not what it points to, which suits messages that pass a
  // small number as the payload. Logging comes before the callback, so calls made from there
  // follow it in g_calls.
  Call("Broadcast %#x %u", msgId, (uint32_t)(uintptr_t)data);
  if (g_onBroadcast)
    g_onBroadcast(msgId, data);
}
void DeferCall(void (*callback)()) { s_viewQueue.push_back(callback); }
// The first character is the low digit and the second counts 0xFF00 each: {0x105, 0x102} gives 5 +
// 2 * 65280 + 1 = 130566. Names shorter than two characters log 0.
uint32_t ModelPreload(const wchar_t* name) {
  // Archive names are two characters of base 0x100 digits.
  Call("ModelPreload %u", name[0] && name[1] ? (uint32_t)(name[0] - 0x100 + (name[1] - 0x100) * 0xFF00 + 1) : 0);
  return 1;
}
void     TextSetPlayerSex(uint32_t sex) { Call("TextSetPlayerSex %u", sex); }
void PrefLoadCharacter(uint32_t bytes, const void* data) {
  // The data is read only when bytes is nonzero, so a null pointer is fine with a zero count.
  Call("PrefLoadCharacter %u %u", bytes, bytes ? *static_cast<const uint8_t*>(data) : 0);
}
uint32_t ItemCliGetInventoryAgent() { return g_inventoryAgent; }
// outVisible tells an empty slot from one that holds item 0, as both return 0.
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t slot, uint32_t* outVisible) {
  auto it     = g_equipped.find({agent, slot});
  *outVisible = it != g_equipped.end();
  return it != g_equipped.end() ? it->second : 0;
}
const ItemCliData* ItemCliGetData(uint32_t item) {
  // One shared record: the next successful lookup overwrites it, so copy what is needed before
  // asking for a second item.
  static ItemCliData s_data;
  auto               it = g_items.find(item);
  if (it == g_items.end())
    return nullptr;
  s_data             = ItemCliData{};
  s_data.modelFileId = it->second.modelFileId;
  s_data.type        = it->second.type;
  s_data.colorByte   = it->second.colorByte;
  s_data.packedColor = it->second.packedColor;
  return &s_data;
}
bool CompositeGetSummary(HandleRec*, CompositeSummary* out) {
  *out            = CompositeSummary{};
  // Filled in even when the result is false; the return value alone says whether a summary exists.
  out->appearance = g_summaryWord;
  return g_hasSummary;
}
uint32_t MissionCliGetMap() { return g_map; }
uint32_t MissionCliGetPlayerId() { return g_localPlayerId; }
uint32_t MissionCliGetMissionId() { return g_missionId; }
uint32_t MissionCliGetChapterMask() { return g_chapterMask; }
uint32_t MissionCliGetPvpChapterMask() { return g_pvpChapterMask; }
void AvSetPlayerData(uint32_t agent, uint32_t word5, uint32_t word6) {
  Call("AvSetPlayerData %u %u %u", agent, word5, word6);
}

// Coded texts as "<id:param>" for the tests to read.
const wchar_t* TextEncodeF(uint32_t textId, ...) {
  static std::wstring s_text;
  va_list             args;
  va_start(args, textId);
  s_text = L"<" + std::to_wstring(textId);
  // Arguments come as kind and value pairs and must end with a zero kind, or the loop reads past
  // them. Kinds 7 to 12 take a string, others a 32-bit number: (5, 7, L"abc", 1, 42, 0) gives
  // "<5:abc:42>".
  for (uint32_t kind; (kind = va_arg(args, uint32_t)) != 0;) {
    if (kind >= 7 && kind <= 12)
      s_text += L":" + std::wstring(va_arg(args, const wchar_t*));
    else
      s_text += L":" + std::to_wstring(va_arg(args, uint32_t));
  }
  va_end(args);
  s_text += L">";
  return s_text.c_str();
}

namespace agentdouble {
wchar_t                   g_invalidMark = L'!';
std::vector<std::wstring> g_ignored;
}  // namespace agentdouble

bool TextValidateCoded(const wchar_t* text) {
  // Null is rejected and an empty text passes. With a mark of zero every text fails, because
  // wcschr also finds the terminator.
  return text && !wcschr(text, agentdouble::g_invalidMark);
}
const wchar_t* TextResolveParams(const wchar_t* text, unsigned first, unsigned last, TextResolveFunc) {
  static std::wstring s_text;
  agentdouble::g_calls.push_back("TextResolveParams " + std::to_string(first) + " " + std::to_string(last));
  // The new string is complete before it is assigned, so text may be the pointer returned by an
  // earlier call. TextConcat relies on the same order when results are chained.
  s_text = std::wstring(text ? text : L"") + L"@";
  return s_text.c_str();
}
const wchar_t* TextConcat(const wchar_t* existing, uint32_t textId) {
  static std::wstring s_text;
  s_text = std::wstring(existing ? existing : L"") + L"+" + std::to_wstring(textId);
  return s_text.c_str();
}
bool FriendIsCategory2(const wchar_t* name) {
  for (const std::wstring& n : agentdouble::g_ignored)
    if (name && n == name)
      return true;
  return false;
}

void PartyCliOnNotice(uint32_t a, uint32_t b) {
  agentdouble::g_calls.push_back("PartyCliOnNotice " + std::to_string(a) + " " + std::to_string(b));
}

namespace agentdouble {
std::vector<std::string> g_viewCalls;
bool                     g_recordView = true;
}  // namespace agentdouble

namespace {
// ViewCall picks an Arg overload by argument type. Overloads for built-in types and pointers to
// them must stay above that template, which otherwise won't find them.
std::string Arg(uint32_t v) { return std::to_string(v); }
std::string Arg(float v) {
  char text[32];
  snprintf(text, sizeof(text), "%g", (double)v);
  return text;
}
std::string Arg(const PathPoint& p) { return "(" + Arg(p.x) + "," + Arg(p.y) + "," + Arg(p.map) + ")"; }
// Reads exactly five words, so callers must pass at least that many.
std::string Arg(const uint32_t* words) {
  std::string text = "[";
  for (int i = 0; i < 5; ++i)
    text += (i ? "," : "") + Arg(words[i]);
  return text + "]";
}
std::string Arg(const float* values) { return "[" + Arg(values[0]) + "," + Arg(values[1]) + "]"; }
// The flag is tested before any formatting, keeping disabled recording cheap. The comma fold
// appends arguments left to right.
template <class... A>
void ViewCall(const char* name, const A&... args) {
  if (!agentdouble::g_recordView)
    return;
  std::string text = name;
  ((text += " " + Arg(args)), ...);
  agentdouble::g_viewCalls.push_back(text);
}
// Strips the parentheses from an argument list: AV_ARGS (a, b) becomes a, b.
#define AV_ARGS(...) __VA_ARGS__
// Makes one table entry per operation, a lambda without captures so that it converts to a plain
// function pointer. Entries are positional and must follow the member order of AvCharViewOps.
#define AV_RECORD_OP(name, params, args) [] params { ViewCall(#name, AV_ARGS args); },
const AvCharViewOps s_viewOps = {AV_CHAR_VIEW_OPS(AV_RECORD_OP)};
#undef AV_RECORD_OP
}  // namespace

const AvCharViewOps* AvGetCharViewOps() { return &s_viewOps; }

// Only the first id is logged, and it is read whatever the count, so ids must hold at least one
// element.
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
  agentdouble::g_calls.push_back("DownloadRequestFiles " + std::to_string(count) + " " + std::to_string(ids[0]) + " " +
                                 std::to_string(flags));
  return 1;
}
