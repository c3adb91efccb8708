// The parts of the game view not built yet: the game windows' services the
// view calls (gmwindows.h), which their own modules replace.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwalk.h"
#include "ov/ui/game/gmwindows.h"

// ---- the game windows' services (gmwindows.h) ----
namespace {
// One log line per absent service, naming it.
void Absent(bool* logged, const char* name) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "Game windows: %s not built", name);
  }
}
}  // namespace
#define GM_ABSENT(name)      \
  static bool s_logged;      \
  Absent(&s_logged, name)

// The HUD's panes and windows: plain frames that pass every message on.
#define GM_ABSENT_PROC(proc)                                         \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) {       \
    if (hdr->msgId == FRAME_MSG_CREATE) {                            \
      GM_ABSENT(#proc);                                              \
    }                                                                \
    return FrameCallNextProc(hdr, data, result);                     \
  }
GM_ABSENT_PROC(GmTradeButtonProc)
GM_ABSENT_PROC(GmDistrictProc)

void UiIconCacheReset() { GM_ABSENT("UiIconCacheReset"); }

// Every team colour is 7.
// No agent has a model (the character views are absent): no portraits.
const HandleRec* AvGetModel(uint32_t) {
  GM_ABSENT("AvGetModel");
  return nullptr;
}
bool AvHasLinkedObject(uint32_t) {
  GM_ABSENT("AvHasLinkedObject");
  return false;
}
uint32_t CharCliGetAgentVisual(uint32_t, uint32_t) {
  GM_ABSENT("CharCliGetAgentVisual");
  return 0;
}
uint32_t CharCliGetAgentVisualParam(uint32_t, uint32_t) {
  GM_ABSENT("CharCliGetAgentVisualParam");
  return 0;
}
void CharCliCancelAction() { GM_ABSENT("CharCliCancelAction"); }
void CharCliHeroSkillToggle(uint32_t, uint32_t) { GM_ABSENT("CharCliHeroSkillToggle"); }
void CharCliHeroSkillUse(uint32_t, uint32_t, uint32_t) { GM_ABSENT("CharCliHeroSkillUse"); }
void CharCliHeroSkillCancel(uint32_t, uint32_t) { GM_ABSENT("CharCliHeroSkillCancel"); }
bool CharCliHeroIsUsingSkill(uint32_t, uint32_t) {
  GM_ABSENT("CharCliHeroIsUsingSkill");
  return false;
}
// The assist list is empty.
bool PartyCliGetAssistEntry(uint32_t, uint32_t*, uint32_t*) {
  GM_ABSENT("PartyCliGetAssistEntry");
  return false;
}
// No agent carries a bundle; professions have no text.
uint32_t CharCliAgentGetBundleItem(uint32_t) {
  GM_ABSENT("CharCliAgentGetBundleItem");
  return 0;
}
void CharCliHeroDropBundle(uint32_t) { GM_ABSENT("CharCliHeroDropBundle"); }
void CharCliHeroLockTarget(uint32_t, uint32_t) { GM_ABSENT("CharCliHeroLockTarget"); }
void CharCliHeroSetAiMode(uint32_t, uint32_t) { GM_ABSENT("CharCliHeroSetAiMode"); }
const wchar_t* CharCliGetCharacterName(uint32_t) {
  GM_ABSENT("CharCliGetCharacterName");
  return nullptr;
}
uint32_t ObGetObservedParty() {
  GM_ABSENT("ObGetObservedParty");
  return 0;
}
uint32_t MissionCliPartyGetRank(uint32_t) {
  GM_ABSENT("MissionCliPartyGetRank");
  return 0;
}
uint32_t CharCliGetMaxActiveHeroes() {
  GM_ABSENT("CharCliGetMaxActiveHeroes");
  return 0;
}
// No heroes' flags are kept or sent.
bool CharCliGetAllHeroesFlag(PathPoint*) {
  GM_ABSENT("CharCliGetAllHeroesFlag");
  return false;
}
void CharCliSetHeroFlag(uint32_t, const PathPoint&) { GM_ABSENT("CharCliSetHeroFlag"); }
void CharCliSetAllHeroesFlag(const PathPoint&) { GM_ABSENT("CharCliSetAllHeroesFlag"); }
void CharCliSetSecondaryProfession(uint32_t, uint32_t) { GM_ABSENT("CharCliSetSecondaryProfession"); }
GM_ABSENT_PROC(GmPopupTextProc)
void ItemCliContinuePendingUse() { GM_ABSENT("ItemCliContinuePendingUse"); }
void ItemCliCancelPendingUse() { GM_ABSENT("ItemCliCancelPendingUse"); }
void CharCliRequestTrade(uint32_t) { GM_ABSENT("CharCliRequestTrade"); }
GM_ABSENT_PROC(GmAnimMonitorProc)
void GmMapLabelShowRecord(const void*) { GM_ABSENT("GmMapLabelShowRecord"); }
void GmViewErrorText(FrameId, const wchar_t*, bool) { GM_ABSENT("GmViewErrorText"); }
GM_ABSENT_PROC(UiReauthProc)
GM_ABSENT_PROC(UiCtlPanelBorderProc)
bool CharCliGetAgentAppearance(uint32_t, CharCliFixedAppearance*) {
  GM_ABSENT("CharCliGetAgentAppearance");
  return false;
}
bool CharCliGetHeroFiles(uint32_t, uint32_t*, uint32_t*) {
  GM_ABSENT("CharCliGetHeroFiles");
  return false;
}
bool CharCliGetPetFiles(uint32_t, uint32_t*, uint32_t*) {
  GM_ABSENT("CharCliGetPetFiles");
  return false;
}
void* AvGetAgentModel(uint32_t) {
  GM_ABSENT("AvGetAgentModel");
  return nullptr;
}
