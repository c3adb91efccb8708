// Doubles of the game view's neighbours (gm_doubles.h).
#include "ov/ui/game/testing/gm_doubles.h"

#include <cstdarg>
#include <cstdio>

#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charmap.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmwindows.h"

namespace GmDoubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
void Call(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  S().calls.push_back(text);
}
int Find(const std::string& prefix) {
  for (size_t i = 0; i < S().calls.size(); ++i)
    if (S().calls[i].rfind(prefix, 0) == 0)
      return (int)i;
  return -1;
}
size_t Count(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : S().calls)
    n += c.rfind(prefix, 0) == 0;
  return n;
}
}  // namespace GmDoubles

using GmDoubles::Call;
using GmDoubles::S;

namespace {
template <typename T>
T Lookup(const std::map<uint32_t, T>& m, uint32_t key, T fallback) {
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}
}  // namespace

// ---- constant rows ----
const ConstMission* ConstMissionFind(uint32_t mission) {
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
uint32_t MissionCliGetMap() { return S().map; }
uint32_t MissionCliGetDistrictValue() { return S().districtValue; }
bool     MissionCliIsChapter5Map() { return S().chapter5; }

// ---- character client ----
uint32_t CharCliAgentGetControlled() { return S().controlled; }
namespace {
const CBitArray& Bits(const std::vector<uint32_t>& words) {
  static CBitArray s_bits[2];
  static unsigned  s_next;
  CBitArray&       bits = s_bits[s_next++ % 2];
  bits.Clear();
  bits.SetBytes(words.data(), words.size() * sizeof(uint32_t));
  return bits;
}
}  // namespace
const CBitArray& CharCliGetMissionsCompleted() { return Bits(S().completed); }
const CBitArray& CharCliGetMissionsCompletedAlt() { return Bits(S().completedAlt); }
uint32_t         CharCliTestMission(uint32_t mission) { return S().missionMask[0].count(mission) ? 2 : 0; }
uint32_t         CharCliTestMissionAlt(uint32_t mission) { return S().missionMask[1].count(mission) ? 2 : 0; }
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
bool PartyCliFindPlayer(uint32_t party, uint32_t player, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().partyPlayers.count(player);
}
bool PartyCliFindHenchman(uint32_t party, uint32_t agent, uint32_t* index) {
  *index = 0;
  return party == S().ownParty && S().partyHenchmen.count(agent);
}
bool PartyCliFindHero(uint32_t party, uint32_t agent, uint32_t* owner) {
  *owner = 0;
  return party == S().ownParty && S().partyHeroes.count(agent);
}

// ---- camera ----
void GmCamSetFovDegrees(float degrees) { Call("cam fov %g", (double)degrees); }
void GmCamSetSensitivity(float value) { Call("cam sensitivity %g", (double)value); }
void GmCamViewForPoint(const GrPoint2& p, float yaw, GrPoint3* eye, GrPoint3* target) {
  Call("cam view for %g %g %g", (double)p.x, (double)p.y, (double)yaw);
  *eye    = {p.x, p.y, -80};
  *target = {p.x, p.y, 0};
}

// ---- game windows' contexts ----
void AtContextCreate() { Call("AtContextCreate"); }
void AtContextDestroy() { Call("AtContextDestroy"); }
void AtContextReset() { Call("AtContextReset"); }
void AtGuildContextCreate() { Call("AtGuildContextCreate"); }
void AtGuildContextDestroy() { Call("AtGuildContextDestroy"); }
void AtGuildContextReset() { Call("AtGuildContextReset"); }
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
const wchar_t* GmSkDescribe(uint32_t skill, uint32_t variant) {
  Call("GmSkDescribe %u %u", skill, variant);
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
#include "ov/ui/uidownload.h"

namespace {
int Plain(const char* name, const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    Call("create %s %d", name, FrameGetChildCode(hdr->frameId));
  if (hdr->msgId == 70 || hdr->msgId == 71) {
    const uint32_t* words = static_cast<const uint32_t*>(data);
    Call("%s %u %u", name, hdr->msgId, words ? words[0] : 0);
  }
  return FrameCallNextProc(hdr, data, result);
}
}  // namespace
#define GM_PLAIN(proc) \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) { return Plain(#proc, hdr, data, result); }
GM_PLAIN(ObAutoProc)
GM_PLAIN(ObPartiesHudProc)
GM_PLAIN(GmBundleProc)
GM_PLAIN(CompassProc)
GM_PLAIN(GmEffectsProc)
GM_PLAIN(GmLevelProgressProc)
GM_PLAIN(GmMissionProgressProc)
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
void GmMatchRosterOffer() { Call("GmMatchRosterOffer"); }
void GmMapLabelShow() { Call("GmMapLabelShow"); }
void HelpGuideAddMission(uint32_t mission, uint32_t kind) { Call("HelpGuideAddMission %u %u", mission, kind); }
void GmPersonUpdate(float seconds) { Call("GmPersonUpdate %g", (double)seconds); }
void AtFloaterAvoidStep(float seconds) { Call("AtFloaterAvoidStep %g", (double)seconds); }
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
void WalkSetMoveTarget(float x, float y) { Call("WalkSetMoveTarget %g %g", (double)x, (double)y); }
void WalkStopFollowingMouse() { Call("WalkStopFollowingMouse"); }
void WalkTurnInput(float x, float y) { Call("WalkTurnInput %g %g", (double)x, (double)y); }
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
const ItemCliData* ItemCliGetData(uint32_t) {
  static ItemCliData data;
  data.flags = S().itemFlags;
  return &data;
}
void ItemCliGetOwnedBagInfo(uint32_t, uint32_t* bag, uint32_t* second) {
  *bag    = S().ownedBag;
  *second = S().ownedSecond;
}
const PartyMember* PartyCliFindMemberByPlayer(uint32_t party, uint32_t player) {
  static PartyMember member;
  member = {0, 0, player};
  return party == S().ownParty && S().partyPlayers.count(player) ? &member : nullptr;
}

// Preferences, parameters, files, sound and input.
uint32_t PrefGetFlag(uint32_t pref) { return Lookup(S().prefFlags, pref, true) ? 1 : 0; }
void PrefGetWindow(uint32_t pref, PrefWindow* out) {
  *out = PrefWindow{Lookup(S().windowFlags, pref, (uint32_t)PREF_WINDOW_SHOWN), 1, 2, 3, 4};
}
void PrefSetWindow(uint32_t pref, const PrefWindow& w) { Call("PrefSetWindow %u %g", pref, (double)w.e1); }
void PrefWindowToPlacement(const PrefWindow& w, PrefPlacement* out) { *out = {w.flags, {w.e1, w.e2, w.e3, w.e4}}; }
uint32_t ParamGetFlag(uint32_t flag) { return S().params.count(flag) ? 1 : 0; }
void FileIdToName(uint32_t id, wchar_t name[3]) {
  name[0] = (wchar_t)(0x100 + id % 0xFF00);
  name[1] = (wchar_t)(0x100 + id / 0xFF00);
  name[2] = 0;
}
HSound SndPlay(const wchar_t* name, uint32_t flags) {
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
bool     AvValidate(uint32_t agent) { return agent && (S().kindOf.count(agent) || S().playerOf.count(agent)); }
void     AvSetFloaterPref(bool on) { Call("AvSetFloaterPref %d", on); }
void     AvDeactivate() { Call("AvDeactivate"); }
uint32_t AvGetFocusAgent() { return S().controlled; }
void     AvSetCamera(const GrPoint3& eye, const GrPoint3&) { Call("AvSetCamera %g", (double)eye.y); }
void     AvUpdate(float seconds) { Call("AvUpdate %g", (double)seconds); }
uint32_t AvRenderCollect(float, const GrPoint3&, CArray<HGrModel>* out) {
  Call("AvRenderCollect");
  *out->New() = reinterpret_cast<HGrModel>(0x1234);
  return 1;
}
uint32_t AvPick(float x, float y, uint32_t mask) {
  Call("AvPick %g %g %x", (double)x, (double)y, mask);
  return S().pick;
}
void     AvSetHover(uint32_t agent) { Call("AvSetHover %u", agent); S().hover = agent; }
uint32_t AvGetHoverAgent() { return S().hover; }
uint32_t AvGetKind(uint32_t agent) { return Lookup(S().kindOf, agent, 0u); }
uint32_t AvGetAllegiance(uint32_t agent) { return Lookup(S().allegiance, agent, 7u); }
uint32_t AvGetCharViewFlags(uint32_t) { return 4; }
void     AvSelectTarget(uint32_t agent) { Call("AvSelectTarget %u", agent); }

// Map, models and post-processing.
void ModelAdvanceTime(float) { Call("ModelAdvanceTime"); }
void ModelSetView(const GrPoint3&, const GrPoint3&) { Call("ModelSetView"); }
void MapUpdate(float, const GrPoint3&, const GrPoint3&, const GrPoint3& up, GrPoint3* direction) {
  Call("MapUpdate %g", (double)up.z);
  *direction = {0, 1, 0};
}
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
