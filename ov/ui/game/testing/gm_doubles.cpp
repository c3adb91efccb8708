// Doubles of the game view's neighbours (gm_doubles.h).
#include "ov/ui/game/testing/gm_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <iterator>

#include "base/rtl/str.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vnwnd.h"

namespace GmDoubles {
// Answers the game view's calls to its neighbours from one shared State and records commands as
// text lines in that state's call list. A caller fills the state, runs the view, then searches the
// list with Find and Count. Some setters also write back to the state, such as hover, camera modes
// and preferences, so that later getters agree with them. Window procedures log their creation and
// some numbered messages, and pass on to the next frame procedure whatever they don't answer
// themselves. Functions that return records often reuse one static object, so such a result holds
// only until the next call that fills it.
State& S() {
  static State s;
  return s;
}
// Assigns a fresh State over the old one, which drops the call list as well as the settings.
// Pointers handed out earlier into the old rows, such as those from ConstMissionFind, must not be
// used afterwards.
void Reset() { S() = State(); }
// Formats like printf and appends the result to the call list. Arguments pass through varargs, so
// their types must match the format exactly; callers therefore cast handles and flags to the type
// printed.
void Call(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // The buffer size bounds the write, so a line longer than 511 characters is cut there and still
  // ends in a null.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  S().calls.push_back(text);
}
// Returns the position of the first recorded call that starts with the prefix, or -1 when none
// does. Positions follow call order, so comparing two results shows which call came first.
int Find(const std::string& prefix) {
  // Searching backwards from position 0 can match only at the start, which makes rfind a
  // starts-with check. The prefix "AvSetHover 1" therefore also matches "AvSetHover 12".
  for (size_t i = 0; i < S().calls.size(); ++i)
    if (S().calls[i].rfind(prefix, 0) == 0)
      return (int)i;
  return -1;
}
// Counts calls by the same starts-with rule as Find. An empty prefix matches each line and so
// gives the length of the list.
size_t Count(const std::string& prefix) {
  size_t n = 0;
  // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
  for (const std::string& c : S().calls)
    n += c.rfind(prefix, 0) == 0;
  return n;
}
}  // namespace GmDoubles

using GmDoubles::Call;
using GmDoubles::S;

namespace {
// Reads a map with a default for absent keys. T is deduced from both the map and the fallback, so
// the two must agree exactly; that is why callers write 0u or cast an enum value.
template <typename T>
T Lookup(const std::map<uint32_t, T>& m, uint32_t key, T fallback) {
  // Uses find rather than the index operator, because indexing would insert a row for the key and
  // change what later membership checks see.
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}
}  // namespace

// ---- constant rows ----
const ConstMission* ConstMissionFind(uint32_t mission) {
  // The returned pointer refers to the row inside the state's map, so it stays good while other
  // rows are added but not after the row is erased or Reset runs.
  auto it = S().missions.find(mission);
  return it == S().missions.end() ? nullptr : &it->second;
}
const ConstSkill* ConstSkillFind(uint32_t skill) {
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}

// ---- mission client ----
bool     MissionCliIsObserver() { return S().observer; }
bool     MissionCliIsPrivileged() { return S().privileged; }
uint32_t MissionCliGetPlayerId() { return S().playerId; }
uint32_t MissionCliGetMissionId() { return S().missionId; }
// Gives the same value as MissionCliGetMissionId, so the local and the current mission cannot
// differ here.
uint32_t MissionCliGetLocalMissionId() { return S().missionId; }
uint32_t MissionCliGetMap() { return S().map; }
uint32_t MissionCliGetDistrictValue() { return S().districtValue; }
bool     MissionCliIsChapter5Map() { return S().chapter5; }

// ---- character client ----
uint32_t CharCliAgentGetControlled() { return S().controlled; }
namespace {
// Turns a list of 32-bit words into a bit array held in static storage, so it can be returned by
// reference.
const CBitArray& Bits(const std::vector<uint32_t>& words) {
  static CBitArray s_bits[2];
  static unsigned  s_next;
  // Two buffers are used in turn so that a caller can hold the completed and the alternative set
  // at the same time. A third call reuses the first buffer and overwrites what its reference
  // shows.
  CBitArray&       bits = s_bits[s_next++ % 2];
  bits.Clear();
  // The size is given in bytes: three words make 12 bytes, or 96 bits.
  bits.SetBytes(words.data(), words.size() * sizeof(uint32_t));
  return bits;
}
}  // namespace
const CBitArray& CharCliGetMissionsCompleted() { return Bits(S().completed); }
const CBitArray& CharCliGetMissionsCompletedAlt() { return Bits(S().completedAlt); }
// Answers 2 rather than 1 for a listed mission, so callers must treat the result as a nonzero mask
// and not compare it with true.
uint32_t         CharCliTestMission(uint32_t mission) { return S().missionMask[0].count(mission) ? 2 : 0; }
uint32_t         CharCliTestMissionAlt(uint32_t mission) { return S().missionMask[1].count(mission) ? 2 : 0; }
// Keeps its own static array instead of drawing on the pair in Bits, so calling it does not
// disturb those references. The array is cleared first because bits from an earlier call would
// otherwise remain.
const CBitArray& CharCliGetMissionsUnlocked() {
  static CBitArray s_unlocked;
  s_unlocked.Clear();
  for (uint32_t bit : S().unlocks)
    s_unlocked.Set(bit, true);
  return s_unlocked;
}

// ---- agent view ----
uint32_t AvGetCharFlags(uint32_t agent) { return Lookup(S().charFlags, agent, 0u); }
uint32_t AvGetPlayerId(uint32_t agent) { return Lookup(S().playerOf, agent, 0u); }

// ---- party client ----
uint32_t PartyCliGetOwnPartyId() { return S().ownParty; }
// Knows only the own party: a different party id fails even for a listed player. The index is set
// to 0 before the check, so it is defined on failure too, and it does not tell members apart.
bool PartyCliFindPlayer(uint32_t party, uint32_t player, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().partyPlayers.count(player);
}
bool PartyCliFindHenchman(uint32_t party, uint32_t agent, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().partyHenchmen.count(agent);
}
// Works like the two lookups above, but the last output is an owner, which is reported as 0 even
// when the hero is found.
bool PartyCliFindHero(uint32_t party, uint32_t agent, uint32_t* owner) {
  *owner = 0;
  return party == S().ownParty && S().partyHeroes.count(agent);
}

// ---- camera ----
void GmCamSetFovDegrees(float degrees) { Call("cam fov %g", (double)degrees); }
void GmCamSetSensitivity(float value) { Call("cam sensitivity %g", (double)value); }
// Places the eye straight over the point and looks down at it: for (10, 20) the eye is (10, 20,
// -80) and the target (10, 20, 0). The yaw is logged but does not affect the result.
void GmCamViewForPoint(const GrPoint2& p, float yaw, GrPoint3* eye, GrPoint3* target) {
  Call("cam view for %g %g %g", (double)p.x, (double)p.y, (double)yaw);
  *eye    = {p.x, p.y, -80};
  *target = {p.x, p.y, 0};
}

// ---- game windows' contexts ----
void AtnContextCreate() { Call("AtnContextCreate"); }
void AtnContextDestroy() { Call("AtnContextDestroy"); }
void AtnContextReset() { Call("AtnContextReset"); }
void GuildContextCreate() { Call("GuildContextCreate"); }
void GuildContextDestroy() { Call("GuildContextDestroy"); }
void GuildContextReset() { Call("GuildContextReset"); }
void HelpGuideContextCreate() { Call("HelpGuideContextCreate"); }
void HelpGuideContextDestroy() { Call("HelpGuideContextDestroy"); }
void HelpGuideContextReset() { Call("HelpGuideContextReset"); }
void ObContextCreate() { Call("ObContextCreate"); }
void ObContextDestroy() { Call("ObContextDestroy"); }
void ObContextReset() { Call("ObContextReset"); }
void GmPersonContextCreate() { Call("GmPersonContextCreate"); }
void GmPersonContextDestroy() { Call("GmPersonContextDestroy"); }
void GmPersonContextReset() { Call("GmPersonContextReset"); }
void SkillListContextClear() { Call("SkillListContextClear"); }
// Returns fixed text whatever the skill, so the arguments can be checked only through the recorded
// call.
const wchar_t* GmSkDescribeRange(uint32_t skill, uint32_t low, uint32_t high, bool concise) {
  Call("GmSkDescribeRange %u %u %u %u", skill, low, high, (uint32_t)concise);
  return L"description";
}

// ---- the view's further neighbours ----
#include "base/rtl/exe/file.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/services/postproc/postproc.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charrequest.h"
#include "ov/chat/chatcli.h"
#include "ov/cinematic/cinecli.h"
#include "ov/item/itemcli.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/download/dnapi.h"
#include "ov/net/cli/gcapi.h"
#include "ov/ui/uidownload.h"

namespace {
// Shared body of the window procedures made by GM_PLAIN. It observes messages without consuming
// them: after logging, the message still goes to the next procedure, whose result is returned.
int Plain(const char* name, const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    Call("create %s %d", name, FrameGetChildCode(hdr->frameId));
  // For messages 70 to 78 the data must be null or point to at least one readable 32-bit word.
  // Null is logged as 0, so it looks the same as a first word of 0.
  if (hdr->msgId >= 70 && hdr->msgId <= 78) {
    const uint32_t* words = static_cast<const uint32_t*>(data);
    Call("%s %u %u", name, hdr->msgId, words ? words[0] : 0);
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace
// The macro turns the procedure's name into the text that is logged, so renaming a procedure
// changes the line to search for, such as "create CompassProc 3" for child code 3.
#define GM_PLAIN(proc) \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(#proc, hdr, data, result); }
GM_PLAIN(ObAutoProc)
GM_PLAIN(ObPartiesHudProc)
GM_PLAIN(GmBundleProc)
GM_PLAIN(CompassProc)
GM_PLAIN(GmEffectsProc)
GM_PLAIN(GmLevelProgressProc)
GM_PLAIN(GmMissionProgressProc)
GM_PLAIN(GmMissionStatusProc)
GM_PLAIN(GmSkillBarProc)
GM_PLAIN(GmSkillWarmupProc)
GM_PLAIN(GmStatProc)
GM_PLAIN(GmTradeButtonProc)
GM_PLAIN(GmWeaponBarProc)
GM_PLAIN(GmChatProc)
GM_PLAIN(GmDamageMonitorProc)
GM_PLAIN(GmDistrictProc)
GM_PLAIN(GmPerfProc)
GM_PLAIN(GmSkillMonitorProc)
GM_PLAIN(GmStartMenuBarProc)
GM_PLAIN(GmTargetProc)
GM_PLAIN(GmStartMenuIconProc)
GM_PLAIN(GmCineFxProc)
GM_PLAIN(AtPartyTagProc)
GM_PLAIN(UiDnStatProc)
GM_PLAIN(UiStClockProc)

bool StartMenuItemIsAvailable(uint32_t item) { return S().startMenuItems.count(item) != 0; }
bool StartMenuItemIsListed(uint32_t item) { return S().startMenuItems.count(item) != 0; }
bool StartMenuItemHasIcon(uint32_t) { return true; }
// Creates a real child frame under the given code and hands the item over as the creation
// parameter, so the icon takes part in the frame tree like other children.
void StartMenuIconCreate(uint32_t item, FrameId parent, int32_t code) {
  FrameCreate(parent, 0, code, GmStartMenuIconProc, item, nullptr);
}
void GmMatchShow(FrameId) { Call("GmMatchShow"); }
void GmMapLabelShow() { Call("GmMapLabelShow"); }
void HelpGuideAddMission(uint32_t mission, uint32_t kind) { Call("HelpGuideAddMission %u %u", mission, kind); }
void GmPersonUpdate(float seconds) { Call("GmPersonUpdate %g", (double)seconds); }
// The per-frame housekeeping the view takes over from the root.
uint32_t DownloadPump() {
  Call("DownloadPump");
  return 0;
}
void     TextUpdate(uint32_t elapsedMs) { Call("TextUpdate %u", elapsedMs); }
void     GcFlushInterval(uint32_t milliseconds) { Call("GcFlushInterval %u", milliseconds); }
// Overrides one named value and returns the caller's default for other names, for a null name, and
// when flushMs is 0. Zero therefore means that no override is set and cannot itself be delivered.
uint32_t MissionCliGetNamedValue(const wchar_t* name, uint32_t defaultValue) {
  return name && !wcscmp(name, L"MsgQueueFlushMs") && S().flushMs ? S().flushMs : defaultValue;
}
void AtFloaterAvoidStep(float seconds) { Call("AtFloaterAvoidStep %g", (double)seconds); }
void AtInit() { Call("AtInit"); }
void AtShutdown() { Call("AtShutdown"); }
void AtPartyTagReset() { Call("AtPartyTagReset"); }
void SkillListRefreshAll() { Call("SkillListRefreshAll"); }
void UiIconCacheReset() { Call("UiIconCacheReset"); }
void WalkReset() { Call("WalkReset"); }
void WalkSetLock(bool on) { Call("WalkSetLock %d", on); }
void WalkUpdate(float seconds) { Call("WalkUpdate %g", (double)seconds); }
void WalkMouseDown(uint32_t held) { Call("WalkMouseDown %u", held); }
void WalkMouseUp(uint32_t held) { Call("WalkMouseUp %u", held); }
void WalkLeftReleased() { Call("WalkLeftReleased"); }
void WalkMoveToScreenPoint(float x, float y) { Call("WalkMoveToScreenPoint %g %g", (double)x, (double)y); }
void WalkOnGroundClick(float x, float y) { Call("WalkOnGroundClick %g %g", (double)x, (double)y); }
void WalkSetMoveTarget(float x, float y) { Call("WalkSetMoveTarget %g %g", (double)x, (double)y); }
void WalkStopFollowingMouse() { Call("WalkStopFollowingMouse"); }
void WalkTurnInput(float x, float y) { Call("WalkTurnInput %g %g", (double)x, (double)y); }
// Logs the query and returns the preset action whichever agent is asked about.
uint32_t GmCoreActionGetDefault(uint32_t agent) {
  Call("GmCoreActionGetDefault %u", agent);
  return S().coreAction;
}
void GmCoreActionRunWorld(uint32_t action, uint32_t agent, bool single) {
  Call("GmCoreActionRunWorld %u %u %d", action, agent, single);
}
bool GmChatIsAnnounceKeyHeld() { return S().announceKeyHeld; }

// Mission, character, chat, cinematic, item and party clients.
uint32_t MissionCliGetDistrictLanguage() { return S().language; }
int32_t  MissionCliGetDistrictTerritory() { return (int32_t)S().territory; }
void     MissionCliUpdateProgress(float seconds) { Call("MissionCliUpdateProgress %g", (double)seconds); }
// Searches the agent-to-player map backwards. The map is ordered by agent, so if two agents name
// the same player the lower agent id wins; 0 means no agent was found.
uint32_t CharCliGetPlayerAgent(uint32_t player) {
  for (auto& [agent, p] : S().playerOf)
    if (p == player)
      return agent;
  return 0;
}
void CharMsgSend64(uint32_t agent) { Call("select agent %u", agent); }
void CharMsgSend66(uint32_t player) { Call("select player %u", player); }
void CharCliAnnounce(uint32_t kind, uint32_t agent) { Call("CharCliAnnounce %u %u", kind, agent); }
void ChatLogGameViewStarted() { Call("ChatLogGameViewStarted"); }
void ChatLogGameViewEnded() { Call("ChatLogGameViewEnded"); }
bool CinematicCliIsRunning() { return S().cinematic; }
// Ignores the item id: itemKnown decides for all items whether there is a record, and the record
// is one static object.
const ItemCliData* ItemCliGetData(uint32_t) {
  static ItemCliData data;
  if (!S().itemKnown)
    return nullptr;
  // Refreshed on each call so that a change to itemFlags shows up at once, also through a pointer
  // obtained before.
  data.flags = S().itemFlags;
  return &data;
}
void ItemCliGetOwnedBagInfo(uint32_t, uint32_t* bag, uint32_t* second) {
  *bag    = S().ownedBag;
  *second = S().ownedSecond;
}
// Fills the static record before checking membership, so even a call that returns null changes
// what an earlier pointer shows.
const PartyMember* PartyCliFindMemberByPlayer(uint32_t party, uint32_t player) {
  static PartyMember member;
  member = {0, 0, player};
  return party == S().ownParty && S().partyPlayers.count(player) ? &member : nullptr;
}

// Preferences, parameters, files, sound and input.
uint32_t PrefGetFlag(uint32_t pref) { return Lookup(S().prefFlags, pref, true) ? 1 : 0; }
// Only the flags come from the state, with a shown window as default. The four extents are fixed
// at 1, 2, 3 and 4, distinct so that a swapped pair can be noticed.
void PrefGetWindow(uint32_t pref, PrefWindow* out) {
  *out = PrefWindow{Lookup(S().windowFlags, pref, (uint32_t)PREF_WINDOW_SHOWN), 1, 2, 3, 4};
}
// Logs the first extent but stores nothing, so a later PrefGetWindow still returns 1 to 4 with the
// preset flags.
void PrefSetWindow(uint32_t pref, const PrefWindow& w) { Call("PrefSetWindow %u %g", pref, (double)w.e1); }
void PrefWindowToPlacement(const PrefWindow& w, PrefPlacement* out) { *out = {w.flags, {w.e1, w.e2, w.e3, w.e4}}; }
uint32_t ParamGetFlag(uint32_t flag) { return S().params.count(flag) ? 1 : 0; }
// Spreads the id over two characters in base 0xFF00. Id 70000 gives a remainder of 4720 and a
// quotient of 1, hence the characters 4976 and 257.
void FileIdToName(uint32_t id, wchar_t name[3]) {
  // The offset 0x100 keeps a digit of 0 from becoming a null that would end the string early, and
  // the largest remainder, 0xFEFF, becomes 0xFFFF, which still fits 16 bits.
  name[0] = (wchar_t)(0x100 + id % 0xFF00);
  name[1] = (wchar_t)(0x100 + id / 0xFF00);
  name[2] = 0;
}
HSound SndPlay(const wchar_t* name, uint32_t flags) {
  // Undoes FileIdToName so the log shows the plain id: (4976 - 256) + (257 - 256) * 65280 is 70000
  // again. The name must therefore have that two-character form.
  Call("SndPlay %u %u", (uint32_t)(name[0] - 0x100) + (uint32_t)(name[1] - 0x100) * 0xFF00, flags);
  return nullptr;
}
void EventBeginMouseLook(uint32_t button) { Call("EventBeginMouseLook %u", button); }

// Agent view.
void AvEnumAgents(uint32_t mask, CArray<uint32_t>* out) {
  Call("AvEnumAgents %x", mask);
  for (uint32_t a : S().agents)
    *out->New() = a;
}
// An agent is valid when it has a kind or a player row. Id 0 is refused even if a row exists for
// it.
bool     AvValidate(uint32_t agent) { return agent && (S().kindOf.count(agent) || S().playerOf.count(agent)); }
void     AvSetFloaterPref(bool on) { Call("AvSetFloaterPref %d", on); }
void     AvDeactivate() { Call("AvDeactivate"); }
uint32_t AvGetFocusAgent() { return S().controlled; }
void     AvSetCamera(const GrPoint3& eye, const GrPoint3&) { Call("AvSetCamera %g", (double)eye.y); }
void     AvUpdate(float seconds) { Call("AvUpdate %g", (double)seconds); }
// Adds one made-up handle and reports one model. The handle may be counted and passed along, as
// MapRender and PostProcRender do, but must not be dereferenced.
uint32_t AvRenderCollect(float, const GrPoint3&, CArray<HGrModel>* out) {
  Call("AvRenderCollect");
  *out->New() = reinterpret_cast<HGrModel>(0x1234);
  return 1;
}
// Returns the preset pick wherever the point lies; the coordinates and the mask only reach the
// log.
uint32_t AvPick(float x, float y, uint32_t mask) {
  Call("AvPick %g %g %x", (double)x, (double)y, mask);
  return S().pick;
}
// Stores the agent as well as logging it, so AvGetHoverAgent returns what was last set.
void     AvSetHover(uint32_t agent) { Call("AvSetHover %u", agent); S().hover = agent; }
uint32_t AvGetHoverAgent() { return S().hover; }
uint32_t AvGetKind(uint32_t agent) { return Lookup(S().kindOf, agent, 0u); }
// An agent without a row reports allegiance 7, so 0 is seen only when a row says so.
uint32_t AvGetAllegiance(uint32_t agent) { return Lookup(S().allegiance, agent, 7u); }
uint32_t AvGetCharViewFlags(uint32_t) { return 4; }
void     AvSelectTarget(uint32_t agent) { Call("AvSelectTarget %u", agent); }

// Map, models and post-processing.
void ModelAdvanceTime(float) { Call("ModelAdvanceTime"); }
void ModelSetView(const GrPoint3&, const GrPoint3&) { Call("ModelSetView"); }
// Logs only the height component of the up vector and returns a fixed unit direction along y.
void MapUpdate(float, const GrPoint3&, const GrPoint3&, const GrPoint3& up, GrPoint3* direction) {
  Call("MapUpdate %g", (double)up.z);
  *direction = {0, 1, 0};
}
// The clear flag and colour come from the state, so the path the caller takes after map drawing
// can be chosen beforehand. The log shows the model count and whether an extra list was given, as
// 1 or 0.
void MapRender(float, CArray<HGrModel>* models, CArray<HGrModel>* extra, uint32_t* clear, uint32_t* color) {
  Call("MapRender %u %d", models->Count(), extra != nullptr);
  *clear = S().mapClear;
  *color = S().mapColor;
}
void MapRenderReflection(float, uint32_t count, const HGrModel*) { Call("MapRenderReflection %u", count); }
void PostProcRender(const HGrModel*, uint32_t count, const HGrModel*, uint32_t, uint32_t flag, uint32_t color) {
  Call("PostProcRender %u %u %x", count, flag, color);
}

// Camera.
void GmCamFrame(float dt, GrPoint3* eye, GrPoint3* target, float* fov) {
  Call("GmCamFrame %g", (double)dt);
  *eye = S().eye, *target = S().target, *fov = S().fov;
}
void GmCamGetView(GrPoint3* eye, GrPoint3* target, float* fov) { *eye = S().eye, *target = S().target, *fov = S().fov; }
void GmCamSetAgent(uint32_t agent) { Call("GmCamSetAgent %u", agent); }
void GmCamSetMode(uint32_t mode, bool on) {
  Call("GmCamSetMode %u %d", mode, on);
  // The bound keeps the index inside the mode array. A larger mode is still logged, and
  // GmCamGetMode reports it as off.
  if (mode < 11)
    S().camModes[mode] = on;
}
void GmCamReset() {
  Call("GmCamReset");
  for (bool& m : S().camModes)
    m = false;
}
void GmCamRotateInput(uint32_t buttons, const GrPoint2& d) { Call("GmCamRotateInput %u %g %g", buttons, (double)d.x, (double)d.y); }
void GmCamZoomInput(float notches) { Call("GmCamZoomInput %g", (double)notches); }
void GmCamSetTurnRates(const GrPoint2& r) { Call("GmCamSetTurnRates %g %g", (double)r.x, (double)r.y); }
void GmCamNoteClickMove() { Call("GmCamNoteClickMove"); }
void GmCamNoteSelect() { Call("GmCamNoteSelect"); }
void GmCamSetInvertY(bool on) { Call("GmCamSetInvertY %d", on); S().invertY = on; }
// The millisecond clock.
uint32_t TimeGetMs() { return 1000000; }
// The cursor art the view sets, by file id.
void FrameSetCursorArt(FrameId, const wchar_t* name, const FrameHotSpot& hot) {
  Call("cursor %u at %u %u", (uint32_t)(name[0] - 0x100) + (uint32_t)(name[1] - 0x100) * 0xFF00, hot.x, hot.y);
}
void FrameClearCursor(FrameId) { Call("cursor cleared"); }

// ---- key commands and floating dialogs ----
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/comm/commcli.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"

GM_PLAIN(GmAgentCommanderProc)
GM_PLAIN(GmAnnouncementProc)
GM_PLAIN(GmAttributesProc)
GM_PLAIN(GmAutoTournProc)
GM_PLAIN(GmDeckBuilderProc)
GM_PLAIN(GmDyeProc)
GM_PLAIN(GmFeatBoardProc)
GM_PLAIN(GmFriendsProc)
GM_PLAIN(GmGuildProc)
GM_PLAIN(GmHairStyleProc)
GM_PLAIN(GmHelpGuideProc)
GM_PLAIN(InventoryProc)
GM_PLAIN(GmInvAccountProc)
GM_PLAIN(GmInvAggregateProc)
GM_PLAIN(GmInvAuxiliaryProc)
GM_PLAIN(GmInvEquipSetProc)
GM_PLAIN(GmInvUpgradeProc)
GM_PLAIN(GmMapWindowProc)
GM_PLAIN(GmMercenaryRosterProc)
GM_PLAIN(GmNpcInteractProc)
GM_PLAIN(GmObserveSelectProc)
GM_PLAIN(GmPartyBattleProc)
GM_PLAIN(GmPartyMinionsProc)
GM_PLAIN(GmPartySearchProc)
GM_PLAIN(GmPvpItemCreateProc)
GM_PLAIN(GmQuestProc)
GM_PLAIN(GmSalvageProc)
GM_PLAIN(GmScoreChartProc)
GM_PLAIN(GmSelectMissionProc)
GM_PLAIN(GmDlgSkillCaptureProc)
GM_PLAIN(GmDlgSkillPlaceProc)
GM_PLAIN(GmSkillTomeProc)
GM_PLAIN(GmTempltCodeProc)
GM_PLAIN(GmTempltLoadProc)
GM_PLAIN(GmTempltManageProc)
GM_PLAIN(GmTempltSaveProc)
GM_PLAIN(Vendor)
GM_PLAIN(GmVoteProc)
GM_PLAIN(GmMapWorldProc)
GM_PLAIN(PtFrameProc)
GM_PLAIN(UiCtlMsgDlgProc)
// A pet commander answers message 70 with the pet it was opened for.
int GmPetCommanderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    Call("create GmPetCommanderProc %d", FrameGetChildCode(hdr->frameId));
    FrameSetUserData(hdr->frameId, (uint32_t) static_cast<FrameCreateRecord*>(data)->createParam);
    // Registers the frame for the message handled just below, which lets it be asked without the
    // sender naming this window.
    FrameRegisterMessage(hdr->frameId, 0x100001ac);
  }
  // Which window shows this pet: {pet, reply}.
  if (hdr->msgId == 0x100001ac && data) {
    uint32_t* words = static_cast<uint32_t*>(data);
    // Writes the reply only on a match and leaves it alone otherwise. The asker must set it to 0
    // beforehand, so that a 1 afterwards means some window shows the pet.
    if (words[0] == FrameGetUserData(hdr->frameId))
      words[1] = 1;
    return 1;
  }
  // Answered here and not logged, in contrast to message 70 in Plain. With null data it falls
  // through to the next procedure.
  if (hdr->msgId == 70 && data) {
    *static_cast<uint32_t*>(data) = FrameGetUserData(hdr->frameId);
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// Logs its creation without the leading "create" that the other windows use, so a search has to
// start with "UiCtlDlgProc".
int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    Call("UiCtlDlgProc %d", FrameGetChildCode(hdr->frameId));
  return FrameCallNextProc(hdr, data, result);
}
// Builds a name such as "key12" in a static buffer that the next call overwrites. The longest,
// "key4294967295", takes 14 characters with its null and fits the 16 provided.
const wchar_t* ConstKeyGetInfoChecked(uint32_t key) {
  static wchar_t name[16];
  swprintf(name, 16, L"key%u", key);
  return name;
}
// Goes to the separate key list and not to the call log. FrameUnregisterKey only logs and leaves
// this list as it is, while FrameUnregisterAllKeys empties it.
void FrameRegisterKey(FrameId, uint32_t key, uint32_t flags) { S().keys.push_back({key, flags}); }
void FrameUnregisterKey(FrameId, uint32_t key, uint32_t flags) { Call("unregister key %u %u", key, flags); }
void FrameUnregisterAllKeys(FrameId) {
  Call("unregister all keys");
  S().keys.clear();
}

bool MissionCliIsGameMaster() { return S().gameMaster; }
uint32_t CharCliIsPvpCharacter() { return S().pvp ? 1 : 0; }
// A manual target takes precedence over the automatic one; 0 in manualTarget means that none is
// chosen.
uint32_t AvGetTarget() { return S().manualTarget ? S().manualTarget : S().autoTarget; }
uint32_t AvGetAutoTarget() { return S().autoTarget; }
uint32_t AvGetManualTarget() { return S().manualTarget; }
// Any nonzero mask matches an agent listed as a foe, and a zero mask matches nobody. The
// individual bits are not examined, so different masks give the same answer.
bool     AvMatchKind(uint32_t agent, uint32_t mask) { return mask && S().foes.count(agent); }
void     AvSetAlwaysNamed(uint32_t mask) { Call("AvSetAlwaysNamed %x", mask); }
void     AvSetNearNamed(uint32_t mask) { Call("AvSetNearNamed %x", mask); }
// This and the four functions after it record the request and return 0. They leave the preset
// targets unchanged, so AvGetTarget answers as before.
uint32_t AvTargetNearest(uint32_t mask) { Call("AvTargetNearest %x", mask); return 0; }
uint32_t AvTargetNext(uint32_t mask) { Call("AvTargetNext %x", mask); return 0; }
uint32_t AvTargetPrevious(uint32_t mask) { Call("AvTargetPrevious %x", mask); return 0; }
uint32_t AvTargetRight(uint32_t mask) { Call("AvTargetRight %x", mask); return 0; }
uint32_t AvTargetLeft(uint32_t mask) { Call("AvTargetLeft %x", mask); return 0; }
void     AvTargetReset() { Call("AvTargetReset"); }
// Steps through the heroes with the caller's index as cursor: start at 0 and call until null. The
// index advances only on success, so calling again after the end stays at the end.
const CharCliActiveHero* CharCliActiveHeroEnum(uint32_t* index) {
  static CharCliActiveHero hero;
  if (*index >= S().heroes.size())
    return nullptr;
  hero       = {};
  hero.hero  = S().heroes[*index].first;
  hero.agent = S().heroes[*index].second;
  ++*index;
  return &hero;
}
// Walks the list through CharCliActiveHeroEnum and returns that function's static record. The next
// enumeration or search overwrites it, so copy what is needed before then.
const CharCliActiveHero* CharCliActiveHeroFind(uint32_t agent) {
  uint32_t index = 0;
  while (const CharCliActiveHero* hero = CharCliActiveHeroEnum(&index))
    if (hero->agent == agent)
      return hero;
  return nullptr;
}
uint32_t CharCliPetEnum(uint32_t* index) {
  auto it = S().petOwner.begin();
  // The step is limited to the map's size because advancing beyond end is undefined. With pets 5
  // and 9, index 0 gives 5, index 1 gives 9, and index 2 lands on end and returns 0.
  std::advance(it, std::min<size_t>(*index, S().petOwner.size()));
  if (it == S().petOwner.end())
    return 0;
  ++*index;
  return it->first;
}
// Fills all four outputs even for an unknown pet, with owner 0. The return value tells the cases
// apart, since a known pet may also have owner 0.
bool CharCliPetGet(uint32_t pet, uint32_t* owner, const wchar_t** name, uint32_t* mode, uint32_t* target) {
  auto it = S().petOwner.find(pet);
  *owner = it == S().petOwner.end() ? 0 : it->second;
  *name  = nullptr;
  *mode = *target = 0;
  return it != S().petOwner.end();
}
// The skill depends on the agent alone; the unnamed slot argument is ignored, so each slot of an
// agent gives the same skill.
void CharCliGetHotKeySkill(uint32_t agent, uint32_t, uint32_t* skill, uint32_t* copy) {
  *skill = Lookup(S().hotKeySkill, agent, 0u);
  *copy  = 0;
}
void CharCliCancelAction() { Call("CharCliCancelAction"); }
void CharCliDropHeldBundle() { Call("CharCliDropHeldBundle"); }
void CharCliHeroSkillToggle(uint32_t agent, uint32_t slot) { Call("hero skill toggle %u %u", agent, slot); }
void CharCliHeroSkillUse(uint32_t agent, uint32_t slot, uint32_t target) {
  Call("hero skill use %u %u %u", agent, slot, target);
}
void CharCliHeroSkillCancel(uint32_t agent, uint32_t slot) { Call("hero skill cancel %u %u", agent, slot); }
bool CharCliHeroIsUsingSkill(uint32_t agent, uint32_t) { return S().heroUsing.count(agent) != 0; }
// Only player 7 has a whisper name; others return null, which lets both outcomes be reached by
// choosing the id.
const wchar_t* CharCliGetPlayerWhisperName(uint32_t player) { return player == 7 ? L"Whisperer" : nullptr; }
const wchar_t* CharCliGetCharacterName(uint32_t agent) { return agent == 21 ? TextEncode(4242) : nullptr; }
const wchar_t* ChatEditGetLastWhisperName() { return L"Partner"; }
void CommCliSendChat(const wchar_t* text, uint32_t) { Call("chat %ls", text); }
uint32_t MapGetStartPointCount(uint32_t) { return S().startPoints; }
// Derives the first coordinate from the index, so start 2 lies at 20 and the chosen start can be
// read from where the view goes. The static record is overwritten by the next call.
const MapMissionStart* MapGetStartPoint(uint32_t, uint32_t index) {
  static MapMissionStart point;
  point = {(float)index * 10, 1, 0, 0};
  return &point;
}
void MapResetVisibility() { Call("MapResetVisibility"); }
// Members are pairs whose first value is 0 for a player. The members {0, 7}, {1, 30} and {1, 31}
// give one player here and two henchmen below.
uint32_t PartyCliGetPlayerCount(uint32_t) {
  uint32_t n = 0;
  for (auto& m : S().members)
    n += m.first == 0;
  return n;
}
// Whatever is not a player counts as a henchman, which agrees with the hero and minion counts
// fixed at 0: the counts add up to the full member list.
uint32_t PartyCliGetHenchmanCount(uint32_t) { return (uint32_t)S().members.size() - PartyCliGetPlayerCount(0); }
uint32_t PartyCliGetHeroCount(uint32_t) { return 0; }
uint32_t PartyCliGetMinionCount(uint32_t) { return 0; }
const PartyMember* PartyCliGetMemberEntry(uint32_t, uint32_t index) {
  static PartyMember member;
  // The memberMissing list may be shorter than the member list, so its length is checked before it
  // is read. A flagged member returns null here but is still included in the counts above, so
  // callers must handle null within the range.
  if (index >= S().members.size() || (index < S().memberMissing.size() && S().memberMissing[index]))
    return nullptr;
  member = {index, S().members[index].first, S().members[index].second};
  return &member;
}
// Leaves both outputs untouched when n is past the end, so they may be read only after a true
// result.
bool PartyCliGetAssistEntry(uint32_t n, uint32_t* player, uint32_t* agent) {
  if (n >= S().assist.size())
    return false;
  *player = S().assist[n].first;
  *agent  = S().assist[n].second;
  return true;
}
uint32_t ObGetObservedParty() { return S().observedParty; }
// Logs the raw value but stores only whether it is nonzero: setting 5 logs 5, and PrefGetFlag then
// returns 1.
void PrefSetFlag(uint32_t pref, uint32_t value) {
  Call("PrefSetFlag %u %u", pref, value);
  S().prefFlags[pref] = value != 0;
}
bool PrefGetWindowShown(uint32_t pref) { return Lookup(S().windowShown, pref, false); }
void PrefSetWindowShown(uint32_t pref, bool shown) {
  Call("PrefSetWindowShown %u %d", pref, shown);
  S().windowShown[pref] = shown;
}
void GmCamSetLookBehind(bool on) { Call("GmCamSetLookBehind %d", on); }
void GmCamSetFreeLook(bool on) { Call("GmCamSetFreeLook %d", on); }
bool GmCamGetMode(uint32_t mode) { return mode < 11 && S().camModes[mode]; }
void GmCamFlyRegisterKeys(uint32_t) { Call("GmCamFlyRegisterKeys"); }
// Reports a key as handled when it is in flyKeys and writes no log line, while the release below
// is logged and never reported as handled.
void GmCamFlyKeyDown(uint32_t key, bool* handled) { *handled = S().flyKeys.count(key) != 0; }
void GmCamFlyKeyUp(uint32_t key, bool* handled) {
  Call("GmCamFlyKeyUp %u", key);
  *handled = false;
}
void GmCamSetTargetAgent(uint32_t agent) { Call("GmCamSetTargetAgent %u", agent); }
void StartMenuOpen(FrameId) { Call("StartMenuOpen"); }
void GmSkUseHotkey(uint32_t agent, uint32_t slot) { Call("GmSkUseHotkey %u %u", agent, slot); }
// The answer tells the view whether movement took the key. The press itself is not logged, but its
// release is.
bool WalkOnAction(uint32_t key) { return S().walkKeys.count(key) != 0; }
void WalkOnActionUp(uint32_t key) { Call("WalkOnActionUp %u", key); }
void WalkRegisterKeys(FrameId) { Call("WalkRegisterKeys"); }
void WalkStop() { Call("WalkStop"); }
void WalkSetAutoRun(bool on) { Call("WalkSetAutoRun %d", on); }
void WalkMoveToMapPoint(float x, float y) { Call("WalkMoveToMapPoint %g %g", (double)x, (double)y); }
// The hotkey line identifies the frame by its child code, so frames with equal codes under
// different parents look alike in the log.
void FrameSetHotkey(FrameId frame, const wchar_t* text) { Call("hotkey %d %ls", FrameGetChildCode(frame), text); }
GM_PLAIN(AtNumberFloaterProc)
GM_PLAIN(AtModelNumberFloaterProc)
GM_PLAIN(AtModelTextFloaterProc)
GM_PLAIN(AtMonologueProc)
GM_PLAIN(AtFollowerProc)
GM_PLAIN(GmOverlayProc)
GM_PLAIN(BookProc)
GM_PLAIN(GmCreditsProc)
GM_PLAIN(GmQuestCompleteProc)
GM_PLAIN(GmScoreSummaryProc)
GM_PLAIN(PtRedirectProc)
GM_PLAIN(GmPopupTextProc)
GM_PLAIN(GmSpeechProc)
GM_PLAIN(GmHintProc)
GM_PLAIN(GmBlurbProc)
GM_PLAIN(UnlockBlurbProc)
GM_PLAIN(UiCtlTipProc)
void GmNotifyTextQueue(FrameId, const void* record) { Call("GmNotifyTextQueue %u", *static_cast<const uint32_t*>(record)); }
void WalkEnable(uint32_t agent) { Call("WalkEnable %u", agent); }
void ItemCliContinuePendingUse() { Call("ItemCliContinuePendingUse"); }
void ItemCliCancelPendingUse() { Call("ItemCliCancelPendingUse"); }
void UiIconForgetItem(uint32_t item) { Call("UiIconForgetItem %u", item); }
void UiIconInvalidateItem(uint32_t item) { Call("UiIconInvalidateItem %u", item); }
void CharCliRequestTrade(uint32_t agent) { Call("CharCliRequestTrade %u", agent); }
#include "ov/char/cli/charstat.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/ui/game/gmperson.h"
#include "ov/trade/tradecli.h"
// On an unknown agent it returns false without touching the caller's array.
bool AvGetPosition(float position[3], uint32_t agent) {
  auto it = S().positions.find(agent);
  if (it == S().positions.end())
    return false;
  for (int i = 0; i < 3; ++i)
    position[i] = it->second[i];
  return true;
}
const wchar_t* CharCliGetPlayerCharName(uint32_t player) { return player ? L"Player" : nullptr; }
// Only stat 9 can be preset; any other stat reads as 0.
int32_t CharCliGetStat(uint32_t stat) { return stat == 9 ? S().stat9 : 0; }
void CharCliUseItemOn(uint32_t agent, uint32_t item) { Call("CharCliUseItemOn %u %u", agent, item); }
void CommCliPostCoded(uint32_t kind, const wchar_t*) { Call("notice %u", kind); }
void GmPersonFriendOnline(const wchar_t* f, const wchar_t* c) { Call("GmPersonFriendOnline %ls %ls", f, c); }
void GmPersonFriendOffline(const wchar_t* f, const wchar_t* c) { Call("GmPersonFriendOffline %ls %ls", f, c); }
void GmPersonGuildMemberOnline(const wchar_t* m, const wchar_t* c) { Call("GmPersonGuildMemberOnline %ls %ls", m, c); }
void GmPersonGuildMemberOffline(const wchar_t* m, const wchar_t* c) { Call("GmPersonGuildMemberOffline %ls %ls", m, c); }
// An empty name in the state stands for having no guild member name and becomes null. Otherwise
// the pointer refers to the state's own string and ends with a change to it or a Reset.
const wchar_t* GuildCliGetOwnMemberName() { return GmDoubles::S().ownMemberName.empty() ? nullptr : GmDoubles::S().ownMemberName.c_str(); }
// Made afresh on each call from the state's rows (the view reads it at once).
const GuildCliMember* GuildCliFindMember(const wchar_t* name) {
  static GuildCliMember member;
  // Rows are tried in order and the first match wins. A null name matches nothing and ends in
  // null.
  for (const GmDoubles::State::Member& m : GmDoubles::S().guildMembers)
    if (name && !StrCmpI(m.name.c_str(), name)) {
      // Copying one element less than the size leaves the last element at the zero it got from
      // static initialisation, so the name stays terminated. wcsncpy also pads with zeros, so a
      // shorter name leaves no tail of the one before.
      wcsncpy(member.name, m.name.c_str(), std::size(member.name) - 1);
      wcsncpy(member.displayName, m.displayName.c_str(), std::size(member.displayName) - 1);
      member.m3 = m.m3;
      return &member;
    }
  return nullptr;
}
// Returns null after logging, so the caller sees no entry for the friend.
const FriendEntry* FriendAdd(const wchar_t*, const wchar_t*, uint32_t category) {
  Call("FriendAdd %u", category);
  return nullptr;
}
void GmCamEffectAdded(const GmCamEffect& effect) { Call("GmCamEffectAdded %u", effect.effect); }
void GmCamEffectRemoved(uint32_t effect) { Call("GmCamEffectRemoved %u", effect); }
void GmCamFollowMarker(uint32_t marker) { Call("GmCamFollowMarker %u", marker); }
void GmCamOnAgentRemoved(uint32_t agent) { Call("GmCamOnAgentRemoved %u", agent); }
void GmCamShake(float amplitude, float duration) { Call("GmCamShake %g %g", (double)amplitude, (double)duration); }
void GmCamShakeSmooth(float a, float p, float d) { Call("GmCamShakeSmooth %g %g %g", (double)a, (double)p, (double)d); }
bool PartyCliIsEnteringMission() { return S().entering; }
bool PartyCliIsLeader() { return S().leader; }
uint32_t TradeCliCancel() {
  Call("TradeCliCancel");
  return 0;
}
GM_PLAIN(GmAnimMonitorProc)
GM_PLAIN(GmPromotionProc)
GM_PLAIN(UiCtlHintProc)
void GmItemMove(uint32_t item, uint32_t bag, uint32_t slot, uint32_t quantity) {
  Call("GmItemMove %u %u %u %u", item, bag, slot, quantity);
}
void GmViewSplitItem(FrameId, uint32_t item, uint32_t bag, uint32_t slot) { Call("GmViewSplitItem %u %u %u", item, bag, slot); }
#include "ov/char/cli/charquest.h"
#include "ov/ui/uidistrict.h"
// Clears the whole record first, so fields other than the name are zero on success and no old name
// survives a failure. The name points into the state's quest row and is not a copy.
bool CharCliGetQuestInfo(uint32_t quest, CharCliQuestInfo* out) {
  auto it = S().quests.find(quest);
  *out    = {};
  if (it == S().quests.end())
    return false;
  out->name = it->second.c_str();
  return true;
}
// The same encoded text serves every item, so the name does not tell which item was asked for.
const wchar_t* ItemCliComposeName(uint32_t, uint32_t, uint32_t) { return TextEncode(4243); }
uint32_t ItemCliGetFormula(uint32_t) { return S().itemFormula; }
uint32_t ItemCliGetQuantity(uint32_t) { return S().itemQuantity; }
uint32_t ItemCliGetToolKind(uint32_t) { return S().toolKind; }
const PartySearchEntry* PartyCliSearchGetEntry(uint32_t id) {
  static PartySearchEntry entry;
  // Reset on each call, then given only a leader name. Other fields stay zero, and an id outside
  // searchParties returns null although the record was filled.
  entry = {};
  wcscpy(entry.leaderName, L"Leader");
  return S().searchParties.count(id) ? &entry : nullptr;
}
// Features 0 to 4 map to themselves and larger ones share type 5: 3 gives 3 and 9 gives 5. With
// UiAccountFeatureGetText, these become text ids 903 and 905.
uint32_t UiAccountFeatureToUnlockType(uint32_t feature) { return feature < 5 ? feature : 5; }
uint32_t UiAccountFeatureGetState(uint32_t) { return S().featureState; }
uint32_t UiAccountFeatureGetText(uint32_t type) { return 900 + type; }
void GmMapLabelReset() { Call("GmMapLabelReset"); }
void AvActivate() { Call("AvActivate"); }
void StartMenuRebuildIcon(FrameId, uint32_t item, const void* data) { Call("StartMenuRebuildIcon %u %d", item, data != nullptr); }
void EventQuit() { Call("EventQuit"); }
void GmHeroCommanderRebuild() { Call("GmHeroCommanderRebuild"); }
// The index counts players only, unlike that of PartyCliGetMemberEntry. With members {1, 30}, {0,
// 7} and {0, 8}, index 1 yields player 8.
const PartyPlayer* PartyCliGetPlayerEntry(uint32_t, uint32_t index) {
  static PartyPlayer player;
  uint32_t n = 0;
  for (auto& m : S().members)
    if (m.first == 0 && n++ == index) {
      // The agent is looked up by player through CharCliGetPlayerAgent, so it is 0 unless playerOf
      // has a row for that player.
      player = {m.second, CharCliGetPlayerAgent(m.second), 0};
      return &player;
    }
  return nullptr;
}
// The trade window keeps its partner (word 1 of its create parameter) and
// answers message 72 with it.
int GmDlgTradeProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE) {
    Call("create GmDlgTradeProc %d", FrameGetChildCode(hdr->frameId));
    // The creation parameter is treated as a pointer to words and read during creation only.
    // Storing the second word as user data means the caller's array need not outlive the call; a
    // null parameter stores 0.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
    FrameSetUserData(hdr->frameId, words ? words[1] : 0);
  }
  // Answers the query directly and leaves no log line, whereas messages 70 and 71 below are logged
  // and then passed on.
  if (hdr->msgId == 72 && data) {
    *static_cast<uint32_t*>(data) = FrameGetUserData(hdr->frameId);
    return 1;
  }
  if (hdr->msgId == 70 || hdr->msgId == 71)
    Call("GmDlgTradeProc %u %u", hdr->msgId, data ? *static_cast<const uint32_t*>(data) : 0);
  return FrameCallNextProc(hdr, data, result);
}
void SkillListContextRefresh(uint32_t agent, uint32_t player) { Call("SkillListContextRefresh %u %u", agent, player); }
void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute) {
  Call("SkillListContextUpdateAttribute %u %u", agent, attribute);
}
void GmHeroCommanderRefresh(uint32_t hero) { Call("GmHeroCommanderRefresh %u", hero); }
void GmHeroCommanderForget(uint32_t hero) { Call("GmHeroCommanderForget %u", hero); }
void GmMapLabelShowRecord(const void*) { Call("GmMapLabelShowRecord"); }
// Values up to 92 pass through and anything larger becomes 93, so 200 gives 93.
uint32_t VendorBagPrefFlag(uint32_t value) { return value < 93 ? value : 93; }
// Logs only whether the text was allowed, as 1 or 0; the text itself does not appear in the line.
void GmViewErrorText(FrameId, const wchar_t*, bool allowed) { Call("GmViewErrorText %d", allowed); }
void AvLogSaved() { Call("AvLogSaved"); }
void MapFlushTerrain() { Call("MapFlushTerrain"); }
void MapShowWalkableArea() { Call("MapShowWalkableArea"); }
void ModelPushMaxDetail(int flag) { Call("ModelPushMaxDetail %d", flag); }
void ModelPushRenderMode(int flag) { Call("ModelPushRenderMode %d", flag); }
void AvRefreshAllCharViews() { Call("AvRefreshAllCharViews"); }
