#pragma once
// The UI shell's start-up and shut-down, as the game context's start and
// quit handlers call them.

#include <cstdint>

struct LogQueue;
struct HandleRec;

// Copies the start-up record (its 1,140-byte form) and starts the UI; on
// failure it has shown its own alert and closed the context, and answers
// false.
bool UiInitialize(LogQueue* logQueue, const void* startupRecord);
// The root frame.
void UiCreateRoot();
// Accepts a UI that was never started.
void UiShutdown();

// Declared here for callers; built with UI start-up and shut-down.
// Opens the web page of a link id (0 < id < 52) for the current language.
void     UiOpenUrlById(uint32_t urlId);
// The name text of a territory (0 to 6, -2 international); 100298 (no text)
// for any other value.
uint32_t UiGetTerritoryTextId(int32_t territory);

// Declared here for callers; built with the login frame and login dialog.
struct FrameMsgHdr;
// The re-authentication dialog: notifies 6 after a successful login, 7 on
// Cancel.
int AccountAuthDialog(const FrameMsgHdr* hdr, void* data, void* result);

// Declared here for callers; built with the UI start-up and shut-down.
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

struct UiContext {
  uint32_t accountKey[4];
  uint32_t startMinute;
  uint32_t lastReminderMinute;
};

bool                     UiUrlIsWiki(const char* url);
const MainStartupRecord* UiGetStartupRecord();
UiContext*               UiContextGet();
void                     UiContextSetAccountKey(const uint32_t key[4]);
void                     UiGetDefaultTerritoryLanguage(uint32_t missionId, int32_t* territory, int32_t* language);

// Declared here for callers; built with UI start-up and shut-down.
// Plays a UI sound (an archive file name); flag non-zero for the second
// play mode. The sound's handle, none when nothing plays.
HandleRec* UiPlaySound(const wchar_t* soundName, uint32_t flag);

// Built with the game root frame (ov/ui/uigame.cpp): the state the game root
// answers, UI_STATE_NONE without one.
int UiGetState();
