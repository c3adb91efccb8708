#pragma once
// The services of the game windows (the HUD's panes, the floating windows,
// walking, the help guide, the person windows, the world map, the observer
// windows, the attribute, guild and inventory windows and the floating
// texts) that the game view creates or calls, under their owners' names.
// Until each window is built, its absent form (absent.cpp) is a plain frame
// and its calls log once and do nothing.

#include <bit>
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

// ---- contexts kept with the game UI context ----
void AtnContextCreate();
void AtnContextDestroy();
void AtnContextReset();
void GuildContextCreate();
void GuildContextDestroy();
void GuildContextReset();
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
#include "ov/ui/game/gmskhelpers.h"
// The skill tooltip (gmtipskill.cpp); create parameter TipSkillMsgCreate: the
// skill, the hero hint flags, how the level is found (from the agent, the
// short form, the level given in power), the agent, the level.
enum : uint32_t {
  TIP_SKILL_FLAG_SHOW_DISABLE_AI_HINT = 1,
  TIP_SKILL_FLAG_SHOW_ENABLE_AI_HINT  = 2,
  TIP_SKILL_POWER_AGENT = 0,
  TIP_SKILL_POWER_SHORT = 1,
  TIP_SKILL_POWER_GIVEN = 2,
};
struct TipSkillMsgCreate {
  uint32_t skill, flags, powerType, agent;
  int32_t  power;
};
int GmTipSkillProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the skill images' neighbours ----
// The inventory of the player's or a hero's agent (0: none).
uint32_t GmItemGetAgentBag(uint32_t agent);
// The recharge clock: a translucent fan over the part of a circle not yet
// elapsed, drawn over the rectangle its model was built for.
struct GmClock;
GmClock* GmClockCreate(uint32_t sortValue);
void     GmClockDestroy(GmClock* clock);
// Elapsed is clamped to [0, seconds]; seconds of 0 cover nothing.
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
// The quest marker's arrival effect (the compass's child 0; the quest
// windows show it too): create value the side as a float's bits (65.0f),
// as CompassQuestEffectSide makes it.
int CompassQuestEffectProc(const FrameMsgHdr* hdr, void* data, void* result);
inline uintptr_t CompassQuestEffectSide(float side) { return std::bit_cast<uint32_t>(side); }
// The compass's control message 73: the game's path, count world points
// {x, y}.
struct CompassPathMsg {
  uint32_t     count;
  const float* points;
};
int GmEffectsProc(const FrameMsgHdr* hdr, void* data, void* result);       // "Effects", "SkillUpkeep"
int GmLevelProgressProc(const FrameMsgHdr* hdr, void* data, void* result); // "LevelProgress"
int GmMissionProgressProc(const FrameMsgHdr* hdr, void* data, void* result);  // "MissionProgress"
int GmMissionStatusProc(const FrameMsgHdr* hdr, void* data, void* result);    // "MissionStatus"'s item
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
// Whether start-menu item n (< 17) is available and enabled; whether it is
// listed and has a screen icon; the screen icon made as child code of the
// parent, placed by the item's preference.
bool StartMenuItemIsAvailable(uint32_t item);
bool StartMenuItemIsListed(uint32_t item);
bool StartMenuItemHasIcon(uint32_t item);
void StartMenuIconCreate(uint32_t item, FrameId parent, int32_t childCode);

// ---- other windows' services ----
// The match-up display (child 0) on game maps of mission kinds 3, 12 and 16.
void GmMatchShow(FrameId parent);
void GmMapLabelShow();
void HelpGuideAddMission(uint32_t missionId, uint32_t mapKind);
// Notes a skill effect seen; the guide keeps the most recent ones.
void HelpGuideAddSkill(uint32_t skill);
void GmPersonUpdate(float seconds);  // ticks the person windows
// The floating texts' avoidance step and the party tags' reset.
// The texts over agents' module: started when the view starts, stopped when
// it ends.
void AtInit();
void AtShutdown();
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
// The left button pressed alone on the ground (-1..1 across the view).
void WalkOnGroundClick(float x, float y);
void WalkSetMoveTarget(float x, float y);
void WalkStopFollowingMouse();
void WalkTurnInput(float x, float y);

// ---- core actions and the chat state ----
enum : uint32_t { GM_CORE_ACTION_NONE = 6 };
uint32_t GmCoreActionGetDefault(uint32_t agent);  // 0..5
void     GmCoreActionRunWorld(uint32_t action, uint32_t agent, bool singleClick);
// A key mapped to the announce key command (148) is held.
bool     GmChatIsAnnounceKeyHeld();
// In an outpost with the chat hint flag set.
bool     GmChatShowsOutpostHint();

// ---- the floating dialogs' windows (frame procedures, by frame name) ----
int GmAgentCommanderProc(const FrameMsgHdr* hdr, void* data, void* result);  // "AgentCommander0".."6"
int GmAnnouncementProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmAttributesProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmAutoTournProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDeckBuilderProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDyeProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmFeatBoardProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmFriendsProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmGuildProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmHairStyleProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmHelpGuideProc(const FrameMsgHdr* hdr, void* data, void* result);
int InventoryProc(const FrameMsgHdr* hdr, void* data, void* result);  // "Inventory": message 72 {bag}
int GmInvAccountProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmInvAggregateProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmInvAuxiliaryProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmInvEquipSetProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmInvUpgradeProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMapWindowProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMercenaryRosterProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmNpcInteractProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmObserveSelectProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmPartyBattleProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmPartyMinionsProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmPartySearchProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmPetCommanderProc(const FrameMsgHdr* hdr, void* data, void* result);  // "PetCommanderPlayer", "...Hero0".."6"
int GmPvpItemCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmQuestProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmSalvageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmScoreChartProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmSelectMissionProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDlgSkillCaptureProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDlgSkillPlaceProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmSkillTomeProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTempltCodeProc(const FrameMsgHdr* hdr, void* data, void* result);    // equipment and skills
int GmTempltLoadProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTempltManageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmTempltSaveProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmDlgTradeProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmVoteProc(const FrameMsgHdr* hdr, void* data, void* result);
// The world map (child 133; message 70 with 1 opening, 0 closing) and the
// party window (child 89 and the torn-off ones, 134).
int GmMapWorldProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtFrameProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the agent status pane's neighbours ----
// The name of an agent or party member ("Agent action menus and combat
// feedback") and its selection dot; the agent's team colour index.
int      GmAgentDollNameProc(const FrameMsgHdr* hdr, void* data, void* result);
int      GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* data, void* result);
// The agent's current action (same owner), given the agent with message 70.
int      GmCoreActionProc(const FrameMsgHdr* hdr, void* data, void* result);
// An agent's 3-D portrait: the agent doll (`GmAgentDollProc` below), with
// messages 84 (the agent), 88 {rotation, rotate cursor, framing kind} and 90
// {framing kind, immediate}.
// The dialogue pane's portrait: the agent's model in the agent view ("Agent
// view core"; none without one) and whether an object is linked to it; the
// agent's five visual slots {low: component item, high: value} with their
// colour parameters ("Controlled character"); its appearance is
// `CharCliGetAgentAppearance` below.
const HandleRec* AvGetModel(uint32_t agent);
bool             AvHasLinkedObject(uint32_t agent);
uint32_t         CharCliGetAgentVisual(uint32_t agent, uint32_t slot);
uint32_t         CharCliGetAgentVisualParam(uint32_t agent, uint32_t slot);

// ---- the start menu and the skill bar ----
// Opens the start menu bar's menu.
void StartMenuOpen(FrameId bar);

// ---- walking's keys ----
// Key command handlers: true when walking took the key.
bool WalkOnAction(uint32_t key);
void WalkOnActionUp(uint32_t key);
void WalkRegisterKeys(FrameId frame);
void WalkStop();
void WalkSetAutoRun(bool on);
void WalkMoveToMapPoint(float x, float y);

// ---- calls of the character and party clients the key commands use that
// those clients do not offer yet ----
// Cancels the controlled agent's action and stops it.
void CharCliCancelAction();
// A hero's skill of hot-key slot 0..7: toggle, use on a target, cancel, and
// whether the hero is using it.
void CharCliHeroSkillToggle(uint32_t agent, uint32_t slot);
void CharCliHeroSkillUse(uint32_t agent, uint32_t slot, uint32_t target);
void CharCliHeroSkillCancel(uint32_t agent, uint32_t slot);
bool CharCliHeroIsUsingSkill(uint32_t agent, uint32_t skill);
// The own party's assist list, entry n counted from the newest; false past
// the end.
bool PartyCliGetAssistEntry(uint32_t n, uint32_t* player, uint32_t* agent);
// The item of the bundle an agent carries (0: none); a hero drops its
// bundle.
uint32_t CharCliAgentGetBundleItem(uint32_t agent);
void     CharCliHeroDropBundle(uint32_t agent);
// The profession (and level) text of a party member ("Party roster").
const wchar_t* GmPosseProfessionText(uint32_t agent, bool withLevel);
// A hero's or pet's locked target (0 releases) and AI mode (0..2).
void CharCliHeroLockTarget(uint32_t agent, uint32_t target);
void CharCliHeroSetAiMode(uint32_t agent, uint32_t mode);
// The agent's character name as coded text, or null.
const wchar_t* CharCliGetCharacterName(uint32_t agent);
// The party the observer's party window shows; 0 for none.
uint32_t ObGetObservedParty();
// A party's rank in the current game from its account or guild (0: none).
uint32_t MissionCliPartyGetRank(uint32_t party);
// The most active heroes the player may have ("Controlled character").
uint32_t CharCliGetMaxActiveHeroes();
// The heroes' flags ("Controlled character"): the all-heroes flag's
// position (false, or infinite, when none) and the requests placing a
// hero's or all heroes' flag (infinite: cleared), on game maps.
struct PathPoint;
bool CharCliGetAllHeroesFlag(PathPoint* out);
void CharCliSetHeroFlag(uint32_t agent, const PathPoint& at);
void CharCliSetAllHeroesFlag(const PathPoint& at);
// The secondary profession asked for the controlled agent or a hero.
void CharCliSetSecondaryProfession(uint32_t agent, uint32_t profession);

// ---- the floating texts, overlays and other children the UI messages make ----
int AtNumberFloaterProc(const FrameMsgHdr* hdr, void* data, void* result);       // 0x1000000d
int AtModelNumberFloaterProc(const FrameMsgHdr* hdr, void* data, void* result);  // 0x1000000f
int AtModelTextFloaterProc(const FrameMsgHdr* hdr, void* data, void* result);    // 0x10000011
int AtMonologueProc(const FrameMsgHdr* hdr, void* data, void* result);           // speech bubbles
int AtFollowerProc(const FrameMsgHdr* hdr, void* data, void* result);            // 0x10000019
int GmOverlayProc(const FrameMsgHdr* hdr, void* data, void* result);             // child 9
int BookProc(const FrameMsgHdr* hdr, void* data, void* result);                  // "Book", child 10
int GmQuestCompleteProc(const FrameMsgHdr* hdr, void* data, void* result);       // child 8
int GmScoreSummaryProc(const FrameMsgHdr* hdr, void* data, void* result);        // child 100
int PtRedirectProc(const FrameMsgHdr* hdr, void* data, void* result);            // "DlgRedirect", child 90
int GmPopupTextProc(const FrameMsgHdr* hdr, void* data, void* result);           // "TxtError", child 4
// The builders the panes' frame queues create their entries with.
int GmSpeechProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmHintProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmBlurbProc(const FrameMsgHdr* hdr, void* data, void* result);
// Queues a notify text (the coded text of UI message 0x100000A0) on
// NotifyText (child 96); empty and unsound texts are dropped.
void GmNotifyTextQueue(FrameId notifyText, const void* record);
// A notify text panel; create parameter a GmNotifyTextCreate.
struct GmNotifyTextCreate {
  const wchar_t* codedText;
};
int GmNotifyTextProc(const FrameMsgHdr* hdr, void* data, void* result);
// An unlock blurb of the queue "UnlockBlurb" (child 97); create parameter a
// GmUnlockCreate: the kind (0 hero, 1 custom unlock, 2 mission, 3 skill) and
// the UI message's payload (an AccountCliUnlockNotice for kind 1, words
// {id, -, model file, geometry file} for a hero, {id, ...} otherwise).
struct GmUnlockCreate {
  uint32_t    type;
  const void* data;
};
int UnlockBlurbProc(const FrameMsgHdr* hdr, void* data, void* result);
// Walking controls the agent from now on.
void WalkEnable(uint32_t agent);
// The item client's pending item use, and the character client's trade request.
void ItemCliContinuePendingUse();
void ItemCliCancelPendingUse();
void CharCliRequestTrade(uint32_t agent);
int GmAnimMonitorProc(const FrameMsgHdr* hdr, void* data, void* result);  // "AnimMonitor", child 0
// The promotion notice (child 270); create parameter a GmPromotionCreate:
// the announcement's type (0 plain, 1 timed, 2 countdown) and its payload.
struct GmPromotionCreate {
  uint32_t    type;
  const void* payload;
};
int GmPromotionProc(const FrameMsgHdr* hdr, void* data, void* result);
// Moves a quantity of an item to a bag and slot (255: any).
void GmItemMove(uint32_t item, uint32_t bag, uint32_t slot, uint32_t quantity);
// The split dialog of an item move (the view's mouse part).
void GmViewSplitItem(FrameId frame, uint32_t item, uint32_t bag, uint32_t slot);
void GmMapLabelReset();
// The start menu builds start-menu icon n again (with its data, or none).
void StartMenuRebuildIcon(FrameId frame, uint32_t item, const void* data);
// The hero commanders take their slots again (the own party changed).
void GmHeroCommanderRebuild();
// The skill lists' context refreshes the attribute groups of an agent of a
// player (the mission client's player only); the hero commanders refresh or
// forget a hero.
void SkillListContextRefresh(uint32_t agent, uint32_t player);
// The skill lists' context follows a change of an agent's attribute.
void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute);
void GmHeroCommanderRefresh(uint32_t hero);
void GmHeroCommanderForget(uint32_t hero);
// The map label shows a record; a party error text at the view's child 6.
void     GmMapLabelShowRecord(const void* record);
void     GmViewErrorText(FrameId frame, const wchar_t* text, bool allowed);
// The create parameter of a speech bubble: the agent, its coded text, the
// time shown and a flag (1: a player's line).
struct AtMonologueParam {
  uint32_t       agent;
  const wchar_t* text;
  uint32_t       milliseconds;
  uint32_t       flag;
};
// The agent doll ("Items and gold"): an agent as a 3-D figure wearing its
// equipment (messages in gmagentdoll.h).
int GmAgentDollProc(const FrameMsgHdr* hdr, void* data, void* result);
// The character action button of a friend entry ("Agent action menus and
// combat feedback"; create parameter a GmCharActionCreate, gmcharaction.h)
// and the UI shell's re-authentication panel.
int GmCharActionProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiReauthProc(const FrameMsgHdr* hdr, void* data, void* result);
// The agent doll's neighbours not built yet: the panel border of the UI
// controls; an agent's fixed appearance (five parts {word, value}); the two
// files a hero's or a pet's figure is made of; the agent view's model of
// any other agent (a composite handle, or none).
int UiCtlPanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result);
struct CharCliFixedAppearance {
  uint32_t appearance;
  uint32_t parts[5][2];
};
bool  CharCliGetAgentAppearance(uint32_t agent, CharCliFixedAppearance* out);
bool  CharCliGetHeroFiles(uint32_t hero, uint32_t* modelFile, uint32_t* geometryFile);
bool  CharCliGetPetFiles(uint32_t agent, uint32_t* modelFile, uint32_t* geometryFile);
void* AvGetAgentModel(uint32_t agent);
