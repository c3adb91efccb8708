/*
 * Defines, under their real names, functions and frame procedures that UI code calls, so a test
 * program links these in place of the real clients, map, sound, graphics and network. Many of them
 * append one text line to a shared call log, and those with something to answer often take it from
 * a shared State that the test fills beforehand. The frame procedures share one handler, which
 * logs creations and control messages under a short name per screen. Log, state, context and
 * startup record are globals that outlive a test, so Reset has to run before each test that must
 * not see an earlier one's leavings.
 */
#include "ov/ui/testing/uiroot_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "base/os/err.h"
#include "base/os/install.h"
#include "base/os/window.h"
#include "base/rtl/exe/file.h"
#include "base/services/url.h"
#include "engine/agent/agent.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "net/gamelib/gamelib.h"
#include "net/msg/msgtable.h"
#include "ov/char/charcli.h"
#include "ov/chat/chatcli.h"
#include "ov/comm/commcli.h"
#include "ov/download/dnapi.h"
#include "ov/friend/friendcli.h"
#include "ov/guild/guildcli.h"
#include "ov/main/main.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/account/account.h"
#include "ov/ui/char/charsummary.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/game/charcreate/charcreate.h"
#include "ov/ui/testing/uinarrow.h"
#include "ov/ui/game/game.h"
#include "ov/ui/loading/loading.h"
#include "ov/ui/store/store.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uidownload.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uilang.h"
#include "ov/ui/uipregame.h"
#include "ov/ui/uireconnect.h"
#include "ov/ui/uiscreen.h"

namespace UiDoubles {

namespace {
// Mostly answers set by the test through Get(). Some doubles write to it as well: the map's open
// flag, the device mode, preference values and flags, the account email and the last chat line.
State                    s_state;
// One line per logged call, in call order, so a test can check sequence as well as number.
std::vector<std::string> s_calls;
// Handed out by pointer from UiContextGet, so what the code under test writes there stays until
// Reset.
UiContext                s_context;
MainStartupRecord        s_startup;
}  // namespace

// The live list, not a copy: a held reference sees later calls, and a test may clear it midway to
// count afresh without losing its State.
std::vector<std::string>& Calls() { return s_calls; }
State&                    Get() { return s_state; }

// Matches by prefix, so the end of the prefix matters: "MapRender" also counts
// "MapRenderReflection 0.5 2", while "MapRender " with the space does not. Likewise "SndStopAll 1"
// counts "SndStopAll 100".
size_t Count(const char* prefix) {
  size_t n = 0;
  for (const std::string& call : s_calls)
    n += call.compare(0, strlen(prefix), prefix) == 0;
  return n;
}
bool Called(const char* prefix) { return Count(prefix) != 0; }

// Assigns into the same objects, so references from Calls() and Get() and the pointer from
// UiContextGet stay valid, but what they show is back to its initial values.
void Reset() {
  s_state = State();
  s_calls.clear();
  s_context = {};
  s_startup = {};
}

// The arguments must fit the printf format, since the variadic call converts nothing. A line is
// cut after 255 characters, which a long address or name can reach, so a test should match on its
// beginning.
void Call(const char* format, ...) {
  char    line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  s_calls.push_back(line);
}

// Null gives an empty string and units beyond ASCII become '?', so logged names compare as plain
// text.
static std::string Narrow(const wchar_t* text) { return UiTestNarrow(text); }

// The body shared by the doubled screens. The name leads the logged lines and also selects the
// special answers below, so the strings compared here must match those given to SCREEN and in
// ScreenProc and AnswersProc.
static int Screen(const char* name, const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      Call("create %s %d", name, FrameGetChildCode(hdr->frameId));
      // The two questions are answered below for whatever name receives them, but of these frames
      // only "charcreate" and "answers" register for them.
      if (!strcmp(name, "charcreate") || !strcmp(name, "answers")) {
        FrameRegisterMessage(hdr->frameId, UI_MSG_CHAR_CREATE_IS_CANCELLED);
        FrameRegisterMessage(hdr->frameId, UI_MSG_CHAR_CREATE_IS_COMMITTING);
      }
      return 1;
    // The answer goes through data, not result, so the asker must pass a valid uint32_t there.
    // Neither question is logged.
    case UI_MSG_CHAR_CREATE_IS_CANCELLED:
      *static_cast<uint32_t*>(data) = s_state.createCancelled;
      return 1;
    case UI_MSG_CHAR_CREATE_IS_COMMITTING:
      *static_cast<uint32_t*>(data) = s_state.createCommitting;
      return 1;
    // Not logged: a "create" line has no counterpart when the frame goes.
    case FRAME_MSG_DESTROY:
      return 1;
    // Answered with 0 here, neither logged nor handed to the next procedure.
    case FRAME_MSG_QUERY_BASE:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
  }
  // Control messages, from FRAME_MSG_EX up to but excluding 0x10000000, are logged by number. A
  // message such as 0x10000141 is past that range and goes to the next procedure without a line.
  if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < 0x10000000) {
    Call("%s msg %u", name, hdr->msgId);
    // The pregame answers its state through the result, and asserts without
    // one.
    if (!strcmp(name, "pregame") && hdr->msgId == UI_PREGAME_MSG_GET_STATE) {
      // ADD_FAILURE marks the test failed but lets it run on, and the else keeps the null pointer
      // from being written. A negative pregameState leaves the caller's value untouched, so a test
      // can play a pregame that gives no answer.
      if (!result)
        ADD_FAILURE() << "the pregame's state asked for without a result";
      else if (s_state.pregameState >= 0)
        *static_cast<int32_t*>(result) = s_state.pregameState;
    }
    // Unlike the pregame's question, this one may come without a result: it is then logged and
    // nothing is written.
    if (!strcmp(name, "msgdlg") && hdr->msgId == 71 && result)
      *static_cast<uint32_t*>(result) = s_state.checkBox;
    // Also the return for messages that have no special answer above.
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The plain frame, which the error doubles below create as their box.
int ScreenProc(const FrameMsgHdr* hdr, void* data, void* result) { return Screen("screen", hdr, data, result); }
int AnswersProc(const FrameMsgHdr* hdr, void* data, void* result) { return Screen("answers", hdr, data, result); }

}  // namespace UiDoubles

using UiDoubles::Call;
using UiDoubles::s_state;

// Each use defines a global procedure and ends in its body's brace, hence no semicolon after it.
// Misspelling "pregame", "charcreate" or "msgdlg" would still compile but drop that screen's
// special handling in Screen.
#define SCREEN(proc, name) \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) { return UiDoubles::Screen(name, hdr, data, result); }
SCREEN(UiPregameProc, "pregame")
SCREEN(UiReconnectProc, "reconnect")
SCREEN(AccountCreateProc, "accountcreate")
SCREEN(AccountManageProc, "accountmanage")
SCREEN(UiSkillOfferProc, "skilloffer")
SCREEN(GmViewProc, "gameview")
SCREEN(CharCreateProc, "charcreate")
SCREEN(LdFrameProc, "loading")
SCREEN(StoreProc, "store")
SCREEN(UiCtlMsgDlgProc, "msgdlg")
SCREEN(DlgNetCancelProc, "netcancel")
SCREEN(DlgOptionsProc, "options")
SCREEN(UiArtTitleButtonProc, "titlebutton")

int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Does not go through Screen, so creating a frame with this procedure leaves no "create" line.
  if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY)
    return 1;
  return FrameCallNextProc(hdr, data, result);
}

// The UI shell's own services.
void UiOpenUrlById(uint32_t urlId) { Call("UiOpenUrlById %u", urlId); }
// Finds "wiki." anywhere in the address, in lower case only; url must not be null.
bool UiUrlIsWiki(const char* url) { return strstr(url, "wiki.") != nullptr; }
const MainStartupRecord* UiGetStartupRecord() { return &UiDoubles::s_startup; }
bool UiFormsMissing() { return UiDoubles::Get().formsMissing; }
UiContext* UiContextGet() { return &UiDoubles::s_context; }
// Logs the first word of the key in hex and leaves the context from UiContextGet as it was.
void UiContextSetAccountKey(const uint32_t key[4]) { Call("UiContextSetAccountKey %x", key[0]); }
// The mission id is logged but does not affect the answer; both pointers are written
// unconditionally.
void UiGetDefaultTerritoryLanguage(uint32_t missionId, int32_t* territory, int32_t* language) {
  Call("UiGetDefaultTerritoryLanguage %u", missionId);
  *territory = s_state.defaultTerritory;
  *language  = s_state.defaultLanguage;
}
uint32_t UiLanguageGetPrimary(uint32_t) { return 3; }
// The reason is written even when the language is allowed, so the pointer must be valid in both
// cases.
bool UiLanguageIsAllowed(uint32_t, uint32_t, uint32_t* reason) {
  *reason = s_state.languageReason;
  return s_state.languageAllowed;
}
void UiLanguageReset() { Call("UiLanguageReset"); }
void UiLanguageUseAlternate() { Call("UiLanguageUseAlternate"); }
void UiLanguageRestore() { Call("UiLanguageRestore"); }
void UiDistrictCountsPurge() { Call("UiDistrictCountsPurge"); }
FrameId UiErrorCreateText(FrameId parent, int32_t code, const wchar_t*, bool, bool) {
  Call("UiErrorCreateText %d", code);
  // The error code becomes the frame's child code, so a test can find the box under its parent.
  // The creation adds "create screen" with that code after the line above.
  return FrameCreate(parent, 0, code, UiDoubles::ScreenProc, 0, nullptr);
}
FrameId UiErrorCreateBox(FrameId parent, int32_t code, uint32_t kind, const void* record, uint32_t bytes) {
  // The record is copied into zeroed words, at most 84 bytes of it, so a short one can be logged
  // without reading past its end. With 60 bytes, words 0 to 14 are filled: the address in word 14
  // is real, while the flags in word 20 read 0. The size logged is the one passed in, not the one
  // copied.
  uint32_t words[21] = {};
  memcpy(words, record, bytes < sizeof(words) ? bytes : sizeof(words));
  Call("UiErrorCreateBox %d kind %u code %u flags %u address %u bytes %u", code, kind, words[0], words[20],
       words[14], bytes);
  return FrameCreate(parent, 0, code, UiDoubles::ScreenProc, 0, nullptr);
}
void DnStatEnable(bool enable) { Call("DnStatEnable %u", enable ? 1u : 0u); }
void UiScreenshotRequest(bool withUi) { Call("UiScreenshotRequest %d", withUi); }
void UiScreenshotTake() { Call("UiScreenshotTake"); }

// Later screens' services.
void CharSummaryInit(CharSummary* summary) { *summary = {}; }
// Does not read the bytes. The summary is cleared and filled from the State even when the answer
// is failure, and the final bool argument is left untouched.
bool CharSummaryDecode(CharSummary* summary, uint32_t bytes, const void*, bool*) {
  Call("CharSummaryDecode %u", bytes);
  CharSummaryInit(summary);
  summary->mapId = s_state.summaryMission;
  if (s_state.summaryHasKey)
    memcpy(summary->locationKey, s_state.summaryKey, sizeof(summary->locationKey));
  return s_state.summaryDecodes;
}
// Stores only the map id. The returned "changed" is the State's choice and does not depend on
// whether the id differs from the earlier one.
bool CharSummarySet(CharSummary* summary, uint32_t, uint32_t locationValid, uint32_t mapId, uint32_t locationTag,
                    const uint32_t*, uint32_t, uint32_t, uint32_t itemCount, const uint32_t*, const uint32_t*,
                    const uint32_t*, uint32_t, uint32_t, uint32_t) {
  Call("CharSummarySet map %u tag %u valid %u items %u", mapId, locationTag, locationValid, itemCount);
  summary->mapId = mapId;
  return s_state.summaryChanged;
}
// Appends twelve fixed bytes whatever the summary holds; an array that began empty is then logged
// by GcApiUpdateCharacterSummary as 12.
void CharSummaryEncode(const CharSummary*, CArray<uint8_t>* out) {
  for (int i = 0; i < 12; ++i)
    out->Add(6);
}
bool CharSummaryHasLocationKey(const CharSummary* s) {
  return (s->locationKey[0] | s->locationKey[1] | s->locationKey[2] | s->locationKey[3]) != 0;
}
void GmApiIconCacheAddRef() { Call("GmApiIconCacheAddRef"); }
void GmApiIconCacheRelease() { Call("GmApiIconCacheRelease"); }
void GmApiIconCacheFlush() { Call("GmApiIconCacheFlush"); }
void GmApiIconCachePreload(uint32_t count, const uint32_t*) { Call("GmApiIconCachePreload %u", count); }
// The eye stands 100 above the point and the target lies one unit along x at height 0: for (10,
// 20) they are (10, 20, 100) and (11, 20, 0). The two differ in height, so the view has a
// direction.
void GmCamGetStartView(float x, float y, float, GrPoint3* eye, GrPoint3* target) {
  *eye    = {x, y, 100};
  *target = {x + 1, y, 0};
}

// Agents, composites, map, models, sound, graphics.
void AvInit() { Call("AvInit"); }
void AvShutdown() { Call("AvShutdown"); }
void AvActivate() { Call("AvActivate"); }
void AvDeactivate() { Call("AvDeactivate"); }
void AgentSetWorldBounds(float, float, float, float) { Call("AgentSetWorldBounds"); }
bool CompositeGetSummary(HandleRec*, CompositeSummary* out) {
  *out            = {};
  out->appearance = s_state.appearance;
  out->itemCount  = s_state.itemCount;
  // Fills every slot with the same id whatever itemCount says, and even when the function returns
  // false. An itemId of 0 makes CompositeIsItem reject all of them.
  for (uint32_t i = 0; i < COMPOSITE_SUMMARY_ITEMS; ++i)
    out->compositeIds[i] = s_state.itemId;
  return s_state.hasComposite;
}
bool CompositeIsItem(uint32_t id) { return id != 0; }
void CompositeSetControlledPlayer(HandleRec*) { Call("CompositeSetControlledPlayer"); }
bool MapOpen(const wchar_t* file, MsProgressProc, void*) {
  Call("MapOpen %u", ExtractArchiveFileId(file));
  // A refused open also clears the flag, so MapIsCreated turns false even if a map was open
  // before. The progress callback is not called.
  s_state.mapCreated = s_state.mapOpens;
  return s_state.mapOpens;
}
void MapClose() {
  Call("MapClose");
  s_state.mapCreated = false;
}
bool MapIsCreated() { return s_state.mapCreated; }
void MapSetMissionId(uint32_t id) { Call("MapSetMissionId %u", id); }
void MapGetRect(MathRect* out) { *out = {0, 0, 1, 1}; }
void MapUpdate(float elapsed, const GrPoint3&, const GrPoint3&, const GrPoint3&, GrPoint3* out) {
  Call("MapUpdate %g", elapsed);
  *out = {0, 1, 0};
}
void MapRenderReflection(float elapsed, uint32_t count, const HGrModel*) {
  Call("MapRenderReflection %g %u", elapsed, count);
}
// Logs whether a model list was passed, not its length; the arrays and the two uint32_t pointers
// are left untouched.
void MapRender(float elapsed, CArray<HGrModel>* models, CArray<HGrModel>*, uint32_t*, uint32_t*) {
  Call("MapRender %g %d", elapsed, models != nullptr);
}
void ModelPushSyncTextures(bool on) { Call("ModelPushSyncTextures %d", on); }
void ModelSetView(const GrPoint3&, const GrPoint3& dir) { Call("ModelSetView %g %g %g", dir.x, dir.y, dir.z); }
void SndUpdate() { Call("SndUpdate"); }
void SndStopAll(uint32_t ms) { Call("SndStopAll %u", ms); }
void SndSetMapId(uint32_t id) { Call("SndSetMapId %u", id); }
void SndMusicSetMode(uint32_t mode, uint32_t) { Call("SndMusicSetMode %u", mode); }
void GrFontUnloadIdleRanges() { Call("GrFontUnloadIdleRanges"); }
// Reads back what GrDeviceSetMode stored, so code that changes the mode and then asks for it sees
// its own change.
unsigned GrDeviceGetMode(HGrDevice) { return s_state.deviceMode; }
void GrDeviceSetMode(HGrDevice, unsigned mode) {
  Call("GrDeviceSetMode %u", mode);
  s_state.deviceMode = mode;
}
void GrDeviceSetDebugMode(HGrDevice, unsigned mode) { Call("GrDeviceSetDebugMode %u", mode); }
// Just a non-null pointer to pass along; OsWindowMinimize below ignores it.
void* GrDeviceGetWindow(HGrDevice) { return &s_state; }
bool GrDeviceFlush(HGrDevice) {
  Call("GrDeviceFlush");
  return true;
}

namespace {
struct PerfGraph : CHandleObject {
  std::string title;
  // Logged from the destructor, so a test can see when the code under test lets the graph go.
  ~PerfGraph() override { Call("graph released %s", title.c_str()); }
};
}  // namespace
// Reads two colours and the upper end of the range whatever count says, so callers must supply at
// least those.
HGrPerfGraph GrPerfGraphCreate(const wchar_t* title, unsigned count, const wchar_t* const*, const uint32_t* colors,
                               const float range[2], unsigned, const wchar_t* const*) {
  PerfGraph* graph = new PerfGraph;
  graph->title     = UiDoubles::Narrow(title);
  Call("graph %s %u %08X %08X %g", graph->title.c_str(), count, colors[0], colors[1], range[1]);
  // The handle takes over the object. GrPerfGraphAddSample must look it up with the same "grpg"
  // key.
  return HandleCreate(graph, "grpg", HandleKey("grpg"));
}
// Logs the first two values, so the array needs at least two entries whatever the graph's count.
void GrPerfGraphAddSample(HGrPerfGraph graph, const uint32_t* values) {
  Call("sample %s %u %u", HandleGet<PerfGraph>(graph, HandleKey("grpg"))->title.c_str(), values[0],
       values[1]);
}

// Game-logic clients.
void MissionCliSetAccountName(const wchar_t* email) { s_state.email = email ? email : L""; }
// The pointer is into the stored string, so it holds only until the next MissionCliSetAccountName
// or Reset.
const wchar_t* MissionCliGetAccountName() { return s_state.email.c_str(); }
void MissionCliSetName(const wchar_t* name) { Call("MissionCliSetName %s", UiDoubles::Narrow(name).c_str()); }
const wchar_t* MissionCliGetCharName() { return L"Name"; }
void MissionCliSetCharKey(const uint32_t key[4]) { Call("MissionCliSetCharKey %x", key[0]); }
// The key sources differ in their first word: 7 here, 9 from GuildCliGetOwnKey and 0x44 from
// GcApiGetCharacterInfo. As MissionCliTravelToKey logs that word in hex, a line ending in 7, 9 or
// 44 tells which key was used.
void MissionCliGetCharKey(uint32_t key[4]) { key[0] = key[1] = key[2] = key[3] = 7; }
bool MissionCliIsTravelling() { return s_state.travelling; }
void MissionCliDisconnect() { Call("MissionCliDisconnect"); }
// Leaves reconnectMatches alone, so MissionCliHasReconnect answers as before until the test
// changes it.
void MissionCliDeleteReconnect() { Call("MissionCliDeleteReconnect"); }
bool MissionCliHasReconnect(const uint32_t*) { return s_state.reconnectMatches; }
bool MissionCliResumeFromRecord() {
  Call("MissionCliResumeFromRecord");
  return s_state.reconnectOk;
}
void MissionCliCancelTravel() { Call("MissionCliCancelTravel"); }
void MissionCliRequestCharCreateMap(const void* data) { Call("MissionCliRequestCharCreateMap %d", data != nullptr); }
void MissionCliTravelToKey(uint32_t type, const uint32_t key[4]) { Call("MissionCliTravelToKey %u %x", type, key[0]); }
void MissionCliRequestRedirect(uint32_t type, uint32_t mission, int32_t territory, uint32_t district,
                               uint32_t language) {
  // The language is logged as signed, so 0xFFFFFFFF reads as -1.
  Call("MissionCliRequestRedirect %u %u %d %u %d", type, mission, territory, district, (int32_t)language);
}
void MissionCliRetryTravel() { Call("MissionCliRetryTravel"); }
// Distinct for each small mission id and flag: mission 12 gives 24, or 25 when competitive.
uint32_t MissionCliGetGameType(uint32_t mission, bool competitive) { return mission * 2 + competitive; }
bool MissionCliTravelsWithParty() { return s_state.travelsWithParty; }
bool MissionCliIsObserver() { return s_state.observer; }
bool MissionCliAllowsBuildChange() { return s_state.allowsBuildChange; }
bool MissionCliIsGameMaster() { return s_state.gameMaster; }
uint32_t MissionCliGetMap() { return s_state.map; }
uint32_t MissionCliGetMissionId() { return s_state.missionId; }
uint32_t MissionCliGetLocalMissionId() { return s_state.localMissionId; }
uint32_t MissionCliGetLocationTag() { return 5; }
uint32_t MissionCliGetMissionKind() { return s_state.missionKind; }
uint32_t MissionCliGetDistrictLanguage() { return s_state.districtLanguage; }
int32_t MissionCliGetDistrictTerritory() { return s_state.districtTerritory; }
// Hands the given value back whatever name is asked for.
uint32_t MissionCliGetNamedValue(const wchar_t*, uint32_t value) { return value; }
void MissionCliAttach() { Call("MissionCliAttach"); }
void MissionCliDetach() { Call("MissionCliDetach"); }
void PartyCliJoinByIdentifier(const UiGameTransition*, uint32_t flag) { Call("PartyCliJoinByIdentifier %u", flag); }
// Logs the mission and the flag; the three arguments between them do not appear.
void PartyCliJoinByLocation(uint32_t mission, int32_t, uint32_t, int32_t, uint32_t flag) {
  Call("PartyCliJoinByLocation %u %u", mission, flag);
}
void PartyCliJoinOther(uint32_t flag) { Call("PartyCliJoinOther %u", flag); }
void FriendSetStatus(uint32_t status) { Call("FriendSetStatus %u", status); }
void FriendCliStart() { Call("FriendCliStart"); }
void FriendCliStop() { Call("FriendCliStop"); }
void ChatLogClear() { Call("ChatLogClear"); }
void ChatStart() { Call("ChatStart"); }
void ChatStop() { Call("ChatStop"); }
// The text goes to the State, where the next line replaces it; the log gets the kind alone.
void ChatLogAddLine(const wchar_t* line, uint32_t kind) {
  s_state.chatLine = line ? line : L"";
  Call("ChatLogAddLine %u", kind);
}
void ChatLogGameViewStarted() { Call("ChatLogGameViewStarted"); }
void ChatLogGameViewEnded() { Call("ChatLogGameViewEnded"); }
void ChatEditRebuildNames() { Call("ChatEditRebuildNames"); }
void CommCliReset() { Call("CommCliReset"); }
void CommCliPostCoded(uint32_t channel, const wchar_t*) { Call("CommCliPostCoded %u", channel); }
void GuildCliReset() { Call("GuildCliReset"); }
uint32_t GuildCliGetOwnStatus() { return 0; }
bool GuildCliOwnGuildHasFlag(uint32_t) { return false; }
void GuildCliGetOwnKey(uint32_t key[4]) { key[0] = key[1] = key[2] = key[3] = 9; }
// One character beyond ASCII: if passed to MissionCliSetName, it is logged as '?'.
const wchar_t* CharCliGetPlayerName(uint32_t) { return L"\x0150"; }
uint32_t CharCliIsPvpCharacter() { return 0; }
uint32_t CharCliGetChapter() { return 1; }
void CharCliGetSecondaryAndLevel(uint32_t* secondary, uint32_t* level) { *secondary = *level = 0; }
bool CharCliGetStatsVisible(uint32_t) { return false; }
// Slot 3 yields the State's profession and every other slot 0; the packed value is ignored.
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t) { return slot == 3 ? s_state.profession : 0; }

// Network, download, preferences and platform.
void GcApiGetCharacterInfo(const wchar_t*, CharacterInfo* out) {
  *out        = {};
  out->key[0] = 0x44;
}
void GcApiUpdateCharacterSummary(const wchar_t*, const uint32_t*, uint32_t bytes, const uint8_t*) {
  Call("GcApiUpdateCharacterSummary %u", bytes);
}
void GcApiGetPing(uint32_t* newest, uint32_t* average) {
  *newest  = 40;
  *average = 30;
}
void GcApiGetServerContextLoad(float* cpu, uint32_t* rate) {
  *cpu  = 0.25f;
  *rate = 10;
}
// Appends one byte, so an array that began empty reaches PrefLoadServer with size 1.
void GcApiGetAccountPrefs(CArray<uint8_t>* out) { out->Add(8); }
void PrefLoadServer(uint32_t bytes, const void*) { Call("PrefLoadServer %u", bytes); }
void GcApiLogout() { Call("GcApiLogout"); }
uint32_t GcApiGetAccountType() { return s_state.accountType; }
uint32_t GcApiGetHomeTerritory() { return s_state.homeTerritory; }
void GcFlushInterval(uint32_t ms) { Call("GcFlushInterval %u", ms); }
uint64_t MsgPerfGetRate(unsigned counter) { return counter ? 200 : 100; }
void DownloadSetMode(uint32_t mode) { Call("DownloadSetMode %u", mode); }
void DownloadRequestManifest1() { Call("DownloadRequestManifest1"); }
void DownloadResetTracking() { Call("DownloadResetTracking"); }
uint32_t DownloadPump() {
  Call("DownloadPump");
  return 0;
}
// Stored as well as logged, so PrefGetValue returns it. Values and flags are separate tables: the
// same id in PrefSetFlag is another entry.
void PrefSetValue(uint32_t id, uint32_t value) {
  Call("PrefSetValue %u %d", id, (int32_t)value);
  s_state.values[id] = value;
}
uint32_t PrefGetValue(uint32_t id) { return s_state.values[id]; }
void PrefSetFlag(uint32_t id, uint32_t value) {
  Call("PrefSetFlag %u %u", id, value);
  s_state.flags[id] = value;
}
uint32_t PrefGetFlag(uint32_t id) { return s_state.flags[id]; }
// No setter here writes the enums, so a test fills them through Get().
int32_t PrefGetEnum(uint32_t id) { return s_state.enums[id]; }
// Only logged: stored values, flags and enums stay as they were.
void PrefResetServer() { Call("PrefResetServer"); }
uint32_t ParamGetFlag(uint32_t flag) { return flag == PARAM_FLAG_RESETMAP && s_state.resetMap; }
int InGetTerritory() { return 5; }
// Does not feed back into InGetTerritory, which keeps answering 5.
void InSetTerritory(uint32_t territory) { Call("InSetTerritory %d", (int32_t)territory); }
#ifndef _WIN32
// The Windows build has the real sender of error reports.
void ErrSetMailFrom(const wchar_t*) {}
#endif
bool GameLibTerritoryCanPlay(int32_t, int32_t) { return s_state.canPlay; }
int OsWindowMinimize(void*) {
  Call("OsWindowMinimize");
  return 1;
}
intptr_t UrlOpenAddressA(const char* address) {
  Call("UrlOpenAddressA %s", address);
  return 33;
}
void DlgMsgSetImageList(HFrameImageList list) { Call("DlgMsgSetImageList %d", list != nullptr); }
