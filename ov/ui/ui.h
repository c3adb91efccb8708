#pragma once
// The UI shell's entry points and the small services every UI window shares:
// start-up and shut-down on the game thread, the UI state query, UI sounds,
// web links, territories and languages of a district choice, skill icons,
// anchor flags and the UI context.

#include <cstdint>

struct LogQueue;
struct MainStartupRecord;

// UI states, the answer of UiGetState.
enum : int32_t {
  UI_STATE_ACCOUNT = 0,
  UI_STATE_PREGAME_LOGIN = 1,
  UI_STATE_PREGAME_CHAR_SELECT = 2,
  UI_STATE_PREGAME_CHAR_CREATE_PREPARE = 3,
  UI_STATE_CHAR_CREATE = 4,
  UI_STATE_PREGAME = 5,
  UI_STATE_STORE = 6,
  UI_STATE_LOADING = 7,
  UI_STATE_GAME = 8,
  UI_STATE_GAME_LEAVING = 9,
  UI_STATE_NONE = 10,
};

// The UI messages of the state query and of web links are the game root's
// (uigame.h); the district counts announce new counts.
enum : uint32_t {
  UI_MSG_DISTRICT_COUNTS = 0x1000016E,  // payload: {mission, territory}
};

enum : uint32_t {
  UI_STARTUP_RECORD_BYTES = 1140,
  UI_URL_IDS = 52,  // 0 is no link
  UI_TEXT_NONE = 100298,
  UI_MISSIONS = 877,
};

// Copies the start-up record (its 1,140-byte form) and starts the UI; on
// failure it has shown its own alert and closed the context, and answers
// false. The log queue is the program's; the UI keeps no reference to it.
bool UiInitialize(LogQueue* logQueue, const void* startupRecord);
// The root frame.
void UiCreateRoot();
// Start-up could not load the screen's form (its form file is absent, or
// corrupt and not downloaded again): the root then shows an error box.
bool UiFormsMissing();
// Undoes what start-up reached; accepts a UI that was never started.
void UiShutdown();

// The private copy of the start-up record (all zero before start-up).
const MainStartupRecord* UiGetStartupRecord();

// The state the game root answers; UI_STATE_NONE without one.
int       UiGetState();
uintptr_t UiPlaySound(const wchar_t* soundName, bool flag);

// Web links go to the root frame. Empty addresses and any that are not
// http:// or https:// are refused and logged (false).
void UiOpenUrlById(uint32_t urlId);
bool UiOpenUrl(const char* address);
bool UiOpenUrlW(const wchar_t* address);
bool UiUrlIsWiki(const char* address);

uint32_t UiGetTerritoryTextId(int32_t territory);
void     UiGetDefaultTerritoryLanguage(uint32_t missionId, int32_t* territory, int32_t* language);
uint32_t UiGetSkillIconFileId(uint32_t skill);

enum : uint32_t {
  UI_ANCHOR_LEFT = 2,
  UI_ANCHOR_TOP = 4,
  UI_ANCHOR_RIGHT = 8,
  UI_ANCHOR_BOTTOM = 16,
};
uint32_t UiCalcAnchorFlags(float x, float y, float w, float h, float parentW, float parentH, bool noCentre);

// Declared here for callers; built with the login frame and login dialog.
struct FrameMsgHdr;
// The re-authentication dialog: notifies 6 after a successful login, 7 on
// Cancel.
int AccountAuthDialog(const FrameMsgHdr* hdr, void* data, void* result);

// The UI context lives from start-up to shut-down.
struct UiContext {
  uint32_t accountKey[4];
  uint32_t startMinute;
  uint32_t lastReminderMinute;
};
void       UiContextCreate();
void       UiContextDestroy();
UiContext* UiContextGet();
bool       UiContextExists();
void       UiContextSetAccountKey(const uint32_t key[4]);

// Declared here for callers; built with the UI shell's window placement.
struct FramePoint;
// The placement flags (FRAME_PLACE_*) that anchor a window at the position
// and size in a parent of the size; the flag is the window's style 0x800.
uint32_t UiPlacementFlagsCompute(const FramePoint& position, const FramePoint& size, const FramePoint& parentSize,
                                 uint32_t flag);

