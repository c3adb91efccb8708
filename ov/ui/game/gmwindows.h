#pragma once
// The services of the game windows (the HUD's panes, the floating windows,
// walking, the help guide, the person windows, the world map, the observer
// windows, the attribute, guild and inventory windows and the floating
// texts) that the game view creates or calls, under their owners' names.
// Until each window is built, its absent form (absent.cpp) is a plain frame
// and its calls log once and do nothing.

#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

// ---- contexts kept with the game UI context ----
void AtContextCreate();
void AtContextDestroy();
void AtContextReset();
void AtGuildContextCreate();
void AtGuildContextDestroy();
void AtGuildContextReset();
void HelpGuideContextCreate();
void HelpGuideContextDestroy();
void HelpGuideContextReset();
void ObContextCreate();
void ObContextDestroy();
void ObContextReset();
void GmPersonContextCreate();
void GmPersonContextDestroy();
void GmPersonContextReset();
// The skill lists' remembered group states.
void SkillListContextClear();

// ---- skill texts ----
// A skill's description in a detail variant (12 or 15).
const wchar_t* GmSkDescribe(uint32_t skill, uint32_t variant);
// Seconds as a coded number with fraction glyphs.
const wchar_t* GmSkFormatFraction(float seconds);

// ---- the skill images' neighbours ----
// The inventory of the player's or a hero's agent (0: none).
uint32_t GmItemGetAgentBag(uint32_t agent);
// The recharge clock: a translucent fan over the part of a circle not yet
// elapsed, drawn over the rectangle its model was built for.
struct GmClock;
GmClock* GmClockCreate(uint32_t sortValue);
void     GmClockDestroy(GmClock* clock);
// Elapsed at most the total.
void     GmClockSetTime(GmClock* clock, float elapsedSeconds, float seconds);
// Advances; false once the clock has run out.
bool     GmClockAdvance(GmClock* clock, float seconds);
// A new model of the fan (the caller closes it).
HGrModel GmClockBuildModel(GmClock* clock, const MathRect& rect);

// ---- the HUD's panes and windows (frame procedures) ----
int ObAutoProc(const FrameMsgHdr* hdr, void* data, void* result);          // "ObserveAuto"
int ObPartiesHudProc(const FrameMsgHdr* hdr, void* data, void* result);    // "ObservedPartiesHud"
int GmBundleProc(const FrameMsgHdr* hdr, void* data, void* result);        // "Bundle"
int CompassProc(const FrameMsgHdr* hdr, void* data, void* result);         // "Compass", child 13
int GmEffectsProc(const FrameMsgHdr* hdr, void* data, void* result);       // "Effects", "SkillUpkeep"
int GmLevelProgressProc(const FrameMsgHdr* hdr, void* data, void* result); // "LevelProgress"
int GmMissionProgressProc(const FrameMsgHdr* hdr, void* data, void* result);  // "MissionProgress"
int GmSkillBarProc(const FrameMsgHdr* hdr, void* data, void* result);      // "SkillBar"
int GmSkillWarmupProc(const FrameMsgHdr* hdr, void* data, void* result);   // "SkillWarmup"
int GmStatProc(const FrameMsgHdr* hdr, void* data, void* result);          // "StatEnergy", "StatHealth"
int GmTradeButtonProc(const FrameMsgHdr* hdr, void* data, void* result);   // "BtnTrade"
int GmWeaponBarProc(const FrameMsgHdr* hdr, void* data, void* result);     // "WeaponBar"
int GmChatProc(const FrameMsgHdr* hdr, void* data, void* result);          // "Chat"
int GmDamageMonitorProc(const FrameMsgHdr* hdr, void* data, void* result); // "DamageMonitor"
int GmDistrictProc(const FrameMsgHdr* hdr, void* data, void* result);      // "District"
int GmPerfProc(const FrameMsgHdr* hdr, void* data, void* result);          // "Perf"
int GmSkillMonitorProc(const FrameMsgHdr* hdr, void* data, void* result);  // "SkillMonitor"
int GmStartMenuBarProc(const FrameMsgHdr* hdr, void* data, void* result);  // "StartMenuBar"
int GmTargetProc(const FrameMsgHdr* hdr, void* data, void* result);        // "Target"
int GmStartMenuIconProc(const FrameMsgHdr* hdr, void* data, void* result); // start-menu icons
int GmCineFxProc(const FrameMsgHdr* hdr, void* data, void* result);        // cinematic effects, child 1
int AtPartyTagProc(const FrameMsgHdr* hdr, void* data, void* result);      // party tags
// Whether start-menu item n (< 17) is available and enabled.
bool StartMenuItemIsAvailable(uint32_t item);

// ---- other windows' services ----
void GmMatchRosterOffer();  // game maps of mission kinds 3, 12 and 16
void GmMapLabelShow();
void HelpGuideAddMission(uint32_t missionId, uint32_t mapKind);
void GmPersonUpdate(float seconds);  // ticks the person windows
// The floating texts' avoidance step and the party tags' reset.
void AtFloaterAvoidStep(float seconds);
void AtPartyTagReset();
// The skill lists' refresh.
void SkillListRefreshAll();
// The shell's icon cache state of the game view.
void UiIconCacheReset();

// ---- walking ----
void WalkReset();
void WalkSetLock(bool on);
void WalkUpdate(float seconds);
void WalkMouseDown(uint32_t heldButtons);
void WalkMouseUp(uint32_t heldButtons);
void WalkLeftReleased();
void WalkMoveToScreenPoint(float x, float y);
void WalkSetMoveTarget(float x, float y);
void WalkStopFollowingMouse();
void WalkTurnInput(float x, float y);

// ---- core actions and the chat state ----
enum : uint32_t { GM_CORE_ACTION_NONE = 6 };
uint32_t GmCoreActionGetDefault(uint32_t agent);  // 0..5
void     GmCoreActionRunWorld(uint32_t action, uint32_t agent, bool singleClick);
// A key mapped to the announce key command (148) is held.
bool     GmChatIsAnnounceKeyHeld();
