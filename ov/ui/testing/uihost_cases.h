#pragma once
// Cases of uihost_run.exe kept in sources of their own. Each is asked on
// every tick (every half second once the root exists, from tick 1) and
// answers whether the name is its own and the run goes on.
#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/frame/frame.h"

// The loading screen and the reconnect dialog: 0: not this file's case (or
// not yet); 1: the case goes on; -1: it ends.
int UiHostLoadingStep(const char* name, unsigned tick);

enum UiHostCaseStep { UIHOST_CASE_NOT_MINE, UIHOST_CASE_GOES_ON, UIHOST_CASE_DONE };

// Account management, the concise skill text offer and the
// re-authentication panel ("account-..." cases).
UiHostCaseStep UiHostAccountCase(const char* name, unsigned tick);

// The store's cases ("store-...", uihost_store_run.cpp): a store account of
// the realm logs in and the store opens as the game root opens it.
UiHostCaseStep UiHostStoreCase(const char* name, unsigned tick);

// The mission client's cases ("mission-...",
// ov/mission/cli/testing/uihost_mission_run.cpp) against the realm's worlds.
UiHostCaseStep UiHostMissionCase(const char* name, unsigned tick);
// The guild client's and friend list's cases ("guild-...",
// ov/guild/cli/testing/uihost_guild_run.cpp).
UiHostCaseStep UiHostGuildCase(const char* name, unsigned tick);

// The item client's case ("item-inventory",
// ov/item/cli/testing/uihost_item_run.cpp) against the realm's outpost world.
UiHostCaseStep UiHostItemCase(const char* name, unsigned tick);
// The cinematic and gadget clients' case ("cinematic-scene",
// ov/cinematic/cli/testing/uihost_cinematic_run.cpp).
UiHostCaseStep UiHostCinematicCase(const char* name, unsigned tick);

// The chat, comm and trade clients' case ("chat-trade",
// ov/chat/testing/uihost_chat_run.cpp) against the realm's outpost world.
UiHostCaseStep UiHostChatCase(const char* name, unsigned tick);

// The agents' case ("agents-play", uihost_agents_run.cpp): the outpost's
// agents after "Play", the shown world advanced by the case's frames.
UiHostCaseStep UiHostAgentsCase(const char* name, unsigned tick);
// The texts over agents' case ("agenttext-play",
// ov/ui/game/agenttext/testing/uihost_agenttext_run.cpp): names, a bubble and
// rising numbers over the realm's three agents.
UiHostCaseStep UiHostAgentTextCase(const char* name, unsigned tick);
// The walking case ("walk-play", uihost_walk_run.cpp): a ground click and
// the forward key in the outpost's game view.
UiHostCaseStep UiHostWalkCase(const char* name, unsigned tick);
// The core action case ("gmcoreaction-menu",
// ov/ui/game/testing/uihost_gmcoreaction_run.cpp): an agent's action menu
// opened and chosen with the system's mouse in the outpost.
UiHostCaseStep UiHostGmCoreActionCase(const char* name, unsigned tick);
// The help guide's case ("helpguide",
// ov/ui/game/helpguide/testing/uihost_helpguide_run.cpp): the guide opened in
// the outpost with two skills seen.
UiHostCaseStep UiHostHelpGuideCase(const char* name, unsigned tick);
// The deck builder's case ("deckbuilder",
// ov/ui/game/deck/testing/uihost_deck_run.cpp): both views of the player's
// deck in the outpost.
UiHostCaseStep UiHostDeckCase(const char* name, unsigned tick);
// The skill dialogs' case ("skilldlg",
// ov/ui/game/skilldlg/testing/uihost_skilldlg_run.cpp): the capture,
// placement, tome and mission selection dialogs over the outpost.
UiHostCaseStep UiHostSkillDlgCase(const char* name, unsigned tick);
// The controlled character's case ("char-requests",
// ov/char/cli/testing/uihost_char_run.cpp): attribute, hot key and walking
// requests answered by the realm.
UiHostCaseStep UiHostCharCase(const char* name, unsigned tick);

// The game controls' case ("gmctl-items", uihost_gmctl_run.cpp): item
// images and rolling credits over the login screen.
UiHostCaseStep UiHostGmCtlCase(const char* name, unsigned tick);
// The quest log's and score chart's case ("gmquest", uihost_gmquest_run.cpp):
// both windows over the login screen with the character client's data.
UiHostCaseStep UiHostGmQuestCase(const char* name, unsigned tick);
// Money's case ("gmgold", ov/ui/game/testing/uihost_gmgold_run.cpp): gold
// displays, the gold entry and the split and gold amount dialogs.
UiHostCaseStep UiHostGmGoldCase(const char* name, unsigned tick);
// The skill bar's case ("gmskbar-use", ov/ui/game/testing/uihost_gmskbar_run.cpp):
// a click uses hot key 0's skill, its recharge, the slot's tip.
UiHostCaseStep UiHostGmSkBarCase(const char* name, unsigned tick);

// The heads-up bars' and start menu's cases ("gmhud-menu", "gmhud-restart",
// ov/ui/game/testing/uihost_gmhud_run.cpp): the weapon slots, the start
// menu's list, choices and screen icons with the system's mouse.
UiHostCaseStep UiHostGmHudCase(const char* name, unsigned tick);

// The merchant's case ("vendor-merchant",
// ov/ui/game/vendor/testing/uihost_vendor_run.cpp): the vendor window
// against the realm's outpost merchant, bought from and sold to.
UiHostCaseStep UiHostVendorCase(const char* name, unsigned tick);
// The guild and account vendors' case ("vendor-guild",
// ov/ui/game/vendor/testing/uihost_vnguild_run.cpp).
UiHostCaseStep UiHostVnGuildCase(const char* name, unsigned tick);
// The trade services' case ("vendor-trade",
// ov/ui/game/vendor/testing/uihost_vntrade_run.cpp).
UiHostCaseStep UiHostVnTradeCase(const char* name, unsigned tick);
// The account unlocks' case ("vendor-unlock",
// ov/ui/game/vendor/testing/uihost_vnunlock_run.cpp).
UiHostCaseStep UiHostVnUnlockCase(const char* name, unsigned tick);
// The character information windows' case ("attrib",
// ov/ui/game/attributes/testing/uihost_attrib_run.cpp): the attributes
// window's pages, a title displayed, an attribute raised, the feats board
// and a credits category against the realm's outpost.
UiHostCaseStep UiHostAttribCase(const char* name, unsigned tick);
// The inventory's case ("inventory-items",
// ov/ui/game/inventory/testing/uihost_inventory_run.cpp): a move, the trash,
// a deposit and a salvage with the system's mouse.
UiHostCaseStep UiHostInventoryCase(const char* name, unsigned tick);
// The tournament window's case ("autotourn",
// ov/ui/game/autotourn/testing/uihost_autotourn_run.cpp): the realm's
// tournaments listed, one viewed, its instances and order chosen.
UiHostCaseStep UiHostAutoTournCase(const char* name, unsigned tick);
// The party roster's case ("party-roster",
// ov/ui/game/party/testing/uihost_party_run.cpp): the realm's own party and
// its invitation in rosters, the ready menu chosen with the mouse.
UiHostCaseStep UiHostPartyCase(const char* name, unsigned tick);
// The party window's case ("party-window",
// ov/ui/game/party/testing/uihost_partywnd_run.cpp): the formation panel in
// the outpost, an invitation typed, a removal, an acceptance, leaving, entering.
UiHostCaseStep UiHostPartyWindowCase(const char* name, unsigned tick);
// The party search window ("party-search",
// ov/ui/game/party/testing/uihost_ptsearch_run.cpp): its tabs, an
// advertisement and a request sent to the realm.
UiHostCaseStep UiHostPartySearchCase(const char* name, unsigned tick);
// The battle guide ("party-battle", ov/ui/game/party/testing/uihost_ptbattle_run.cpp):
// in the realm's guild hall, a battle entered and a tournament confirmed.
UiHostCaseStep UiHostPartyBattleCase(const char* name, unsigned tick);
// The guild window's case ("guildwnd-pages", ov/ui/game/guild/testing/uihost_guild_window_run.cpp):
// the roster, a promotion, an invitation and the pages against the realm's guild.
UiHostCaseStep UiHostGuildWindowCase(const char* name, unsigned tick);
// The observer's cases ("observe-browser", "observe-hud",
// ov/ui/game/observe/testing/uihost_observe_run.cpp): the browser with the
// realm's games, observing by hand and automatically, the camera toggle;
// the watched parties' rosters in the observer HUD.
UiHostCaseStep UiHostObserveCase(const char* name, unsigned tick);
// The monster's case ("monster-fight", uihost_monster_run.cpp): the NPC of
// the realm's fight world drawn as the generated monster.
UiHostCaseStep UiHostMonsterCase(const char* name, unsigned tick);
// The fight's case ("fight-play", ov/agentview/testing/uihost_fight_run.cpp):
// the realm's fight once more on the steady clock, pictures at the first
// hit, after the death and after the resurrection.
UiHostCaseStep UiHostFightCase(const char* name, unsigned tick);
// The chest's case ("chest-open", ov/agentview/testing/uihost_chest_run.cpp):
// the realm's chest opening, its items dropping and picked up.
UiHostCaseStep UiHostChestCase(const char* name, unsigned tick);
// The effects' case ("aveffects-terrain",
// ov/agentview/testing/uihost_aveffects_run.cpp): footprints, an arrow and a
// blade's streak over the outpost's terrain.
UiHostCaseStep UiHostAvEffectsCase(const char* name, unsigned tick);
// The world map's case ("gmmap-world", ov/ui/game/map/testing/uihost_gmmap_run.cpp):
// the continent of world 0 drawn at three zoom blends over the login screen.
UiHostCaseStep UiHostGmMapCase(const char* name, unsigned tick);
// The map window's case ("mapwnd", ov/ui/game/map/testing/uihost_mapwnd_run.cpp):
// the outpost's map with the realm's markers, zoomed, dragged, a marker's tip.
UiHostCaseStep UiHostMapWndCase(const char* name, unsigned tick);
// The same window while observing ("mapwnd-observe"): the agents' dots and
// the followed agent's ring.
UiHostCaseStep UiHostMapWndObserveCase(const char* name, unsigned tick);
// The world map screen's case ("worldmap", ov/ui/game/map/testing/uihost_worldmap_run.cpp).
UiHostCaseStep UiHostWorldMapCase(const char* name, unsigned tick);
// The agent panes' case ("gmagent-panes", ov/ui/game/testing/uihost_gmagent_run.cpp):
// status, target and dialogue panes and the commander bars in the outpost.
UiHostCaseStep UiHostGmAgentCase(const char* name, unsigned tick);
// The dye window's case ("looks-dye", ov/ui/game/looks/testing/uihost_looks_run.cpp):
// the window opened on a dye and an item of the outpost's player, applied.
UiHostCaseStep UiHostLooksCase(const char* name, unsigned tick);
// The compass's case ("compass", ov/ui/game/compass/testing/uihost_compass_run.cpp):
// the disc, dots, markers and a ping in the outpost, a line drawn on it.
UiHostCaseStep UiHostCompassCase(const char* name, unsigned tick);
// The pop-up panels' case ("popup-all", ov/ui/game/popup/testing/uihost_popup_run.cpp):
// the realm's notices, notify text, unlock, hint and promotion in turn.
UiHostCaseStep UiHostPopupCase(const char* name, unsigned tick);
// The mission HUD's case ("missionhud-cutscene",
// ov/ui/game/mission/testing/uihost_missionhud_run.cpp): the realm's scene
// under the cut scene layer's bars, subtitle and skip button; skipped.
UiHostCaseStep UiHostMissionHudCase(const char* name, unsigned tick);
// The template code window's case ("templates-code",
// ov/ui/game/templates/testing/uihost_templates_run.cpp): codes pasted,
// applied and linked, the player's build, an equipment code.
UiHostCaseStep UiHostTemplatesCase(const char* name, unsigned tick);
// The template browser's case ("templates-browse", same file): a build
// saved, loaded back, renamed and deleted with the system's mouse and keyboard.
UiHostCaseStep UiHostTemplatesBrowseCase(const char* name, unsigned tick);
// The book reader's case ("book-read", ov/ui/game/book/testing/uihost_book_run.cpp):
// the realm's books read, turned, a page inserted and one taken out.
UiHostCaseStep UiHostBookCase(const char* name, unsigned tick);
// The PvP equipment window's case ("pvpitem-create",
// ov/ui/game/pvpitem/testing/uihost_pvpitem_run.cpp): opened from the
// inventory, a weapon with two upgrades and a dye created with the mouse.
UiHostCaseStep UiHostPvpItemCase(const char* name, unsigned tick);

// uihost_run.cpp's own: the frame read back into "readback.raw" at the end
// of the next render.
void UiHostArmReadBack();

// The options dialog's and the pregame scene's cases, and what the cases
// share (uihost_kit.cpp): key presses as the device window gets them,
// pictures of the frame, the run's clock.
// Before the graphics device exists: whether the case wants the Direct3D
// fault proxy between the UI and the driver.
bool UiHostOptionsWantsProxy(const std::string& name);
// Once the root exists: starts the case when it is one of the file's (it
// then ends the program itself); false for another file's case.
bool UiHostOptionsStart(const std::string& name);
bool UiHostPregameStart(const std::string& name);
bool UiHostPregame2Start(const std::string& name);
// The character-creation window's case (uihost_charcreate_run.cpp).
bool UiHostCharCreateStart(const std::string& name);

// Pixels per unit of the frame system (the UI's scale), across and up.
void UiHostPixelsPerUnit(float* sx, float* sy);
// A key down and up with its scan code, as the keyboard sends it.
void UiHostPressKey(UINT vKey, bool extended = false);
// A point of the frame, as fractions of its rectangle across and up, on the
// screen in pixels.
POINT UiHostScreenPoint(FrameId frame, float fx, float fy);
// The middle of a list's row, as a fraction of the list's height, found by
// the list's own hit test up its middle; -1 when no point hits the row.
float UiHostListRowMiddle(FrameId list, uint32_t row);
// The mouse moved to the screen point with the MOUSEEVENTF_ flags, as the
// system sends it (SendInput through Wine's hardware input).
void  UiHostMouse(DWORD flags, POINT p);
// A mouse case keeps the pointer's place at its start and puts it back at
// its end, so that later cases on the same display find it there again.
void UiHostPointerKeep();
void UiHostPointerRestore();
// At the end of the next render: the frame's pixels inside the rectangle
// (frame coordinates; null: all), reduced `step` times in each direction by
// averaging, written as a 24-bit BMP "NAME.bmp" in the working folder; then
// logs "uihost: picture NAME".
void UiHostPicture(const char* name, const MathRect* rect, uint32_t step);
// Whether a picture asked for is still waiting for its frame.
bool UiHostPicturePending();
// Whether the game camera's view is where it was at the previous call: the
// eye and the look-at point within `tolerance` units on each axis, the same
// field of view. Asked once a frame (or a tick), it tells when the camera
// has come to rest after its swings.
bool UiHostCameraStill(float tolerance = 0.05f);
// Calls `next` after `seconds`, once.
void UiHostAfter(float seconds, void (*next)());
// From now on every tick advances the game's clock by `ms`, however long it
// really took: frames, timers and the 3-D scenes drawn on their elapsed
// time step alike on every run, so that a picture taken so many seconds
// after a step shows the same moment of the scene. Real time still paces
// the ticks and the waits for files.
void UiHostSteadyClock(uint32_t ms);
// The ticks the steady clock has stepped so far (its time: ticks x ms).
uint32_t UiHostSteadyTicks();
// Whether the screen's art is in, for a picture taken now: the file client
// has nothing left to fetch (every file asked for is in the archive), the
// file `fileId` (0: none) is in the archive too, and since both held the
// frame has been drawn kUiHostArtFrames times (texture files are taken up
// within a few frames of their arrival). Asked again until it answers true;
// the wait then ends. After kUiHostArtWaitMs of asking it logs
// "uihost: art not in" and answers true, so that the case goes on and its
// picture shows what is missing.
inline constexpr unsigned kUiHostArtFrames = 30;
inline constexpr unsigned kUiHostArtWaitMs = 20000;
bool UiHostArtReady(uint32_t fileId = 0);
// Calls `next` once, when UiHostArtReady(fileId) answers true.
void UiHostWhenArtReady(void (*next)(), uint32_t fileId = 0);
// Whether a UiHostWhenArtReady wait is on (a case's later steps hold back
// until its picture is taken).
bool UiHostArtWaitPending();
// The frame system's rectangle of a frame, logged as "uihost: NAME x0 y0 x1 y1".
void UiHostLogRect(const char* name, FrameId frame);
// The realm's test account logged in from a case: UiHostLogin starts the
// login (a watch frame of that name keeps the login's record), and
// UiHostLoginRecord is the record once the login has succeeded, else null.
void           UiHostLogin(const wchar_t* watchName);
const uint8_t* UiHostLoginRecord();
// The UI root's game frame, and its pregame screen (character select once
// the login has completed).
FrameId UiHostGameFrame();
FrameId UiHostPregameScreen();
// The way into play after UiHostLogin: once the login is recorded,
// character select is shown, and two ticks later Play is sent for
// `character`. 0 until then; afterwards the tick Play was sent on.
unsigned UiHostPlay(const wchar_t* character, unsigned tick);
// The common start of a case in play: another case's name is not its own;
// the login (as `watchName`) at tick 4; the case's own timer of `ticksMax`
// ends it (logged); `character` played as UiHostPlay does. *inPlay is true
// once the case's own steps may run (the step returned is then GOES_ON).
UiHostCaseStep UiHostPlayCaseStart(const char* name, const char* mine, unsigned tick, unsigned ticksMax,
                                   const wchar_t* watchName, const wchar_t* character, bool* inPlay);
