#pragma once
// The game's top level: start-up on the main thread up to the interactive
// event context, the context's start and quit handlers on the game thread,
// shut-down on the main thread after the last context, and the
// application-active state (frame cap and sound focus).
//
// Windows-free: every service of the other subsystems is reached through a
// table of procedures (MainProcs) that the program fills with the real ones
// and tests with their own.

#include <cstdint>

#include "engine/event/event.h"

struct LogQueue;

// ---------------------------------------------------------------------------
// The start-up record: filled once from the options and preferences, handed
// to the game context as its start payload and copied by the UI start-up.
// On the wire: 1,140 bytes, fields in this order without gaps, texts as
// 16-bit little-endian units, always terminated (cut to their length - 1).

enum : uint32_t {
  MAIN_STARTUP_RECORD_BYTES = 1140,
  MAIN_EMAIL_CHARS = 256,
  MAIN_PASSWORD_CHARS = 256,
  MAIN_CHARACTER_CHARS = 20,
};

struct MainStartupRecord {
  uint32_t flags;
  uint32_t soundEax;
  uint32_t soundOptimizeStereo;
  wchar_t  email[MAIN_EMAIL_CHARS];
  uint32_t modifierKeys;  // 1 when Alt, Ctrl and Shift were all held
  uint32_t postProcess;
  uint32_t soundGlobalFocus;
  uint32_t soundHardware3d;
  wchar_t  password[MAIN_PASSWORD_CHARS];
  wchar_t  securityCharacterName[MAIN_CHARACTER_CHARS];
  uint32_t reflections;
  uint32_t shadowQuality;
  uint32_t terrainQuality;
  uint32_t textureLod;
  uint32_t noLod;
  uint32_t volMaster;
  uint32_t volMusic;
  uint32_t volBackground;
  uint32_t volDialog;
  uint32_t volEffect;
  uint32_t volUi;
  uint32_t soundQuality;
};

// From the options ("email", "password", "character") and the preferences;
// an empty "email" or "character" option falls back to its preference.
void MainFillLogin(MainStartupRecord* record);
void MainStartupRecordWrite(const MainStartupRecord& record, uint8_t out[MAIN_STARTUP_RECORD_BYTES]);

// ---------------------------------------------------------------------------
// Start-up and shut-down (MainStartup and MainShutdown: base/os/exe.h).

// The installation check: true to go on, false to stop.
bool MainInstallCheck(uint32_t flags);
// 1 when the running copy is the installed one (or has the archive beside it).
uint32_t MainIsInstalled();
// The installer's fifteen texts and the product's identifier.
void MainSetInstallTexts();

// Handlers of the game context.
void MainContextCreate(const EventHdr* hdr, const void* data);
void MainContextDestroy(const EventHdr* hdr, const void* data);
void MainOnActivateApp(const EventHdr* hdr, const void* data);
void MainOnFocusGained(const EventHdr* hdr, const void* data);
void MainOnFocusLost(const EventHdr* hdr, const void* data);
void MainOnTick(const EventHdr* hdr, const void* data);

// The application-active state: sound focus and the frame cap (none while
// active, so the UI's own applies; 60 while inactive).
void MainSetActive(bool active);
bool MainIsActive();
enum : uint32_t { MAIN_INACTIVE_FPS = 60 };

// The sound system chosen by the options, the first given winning: "nosound",
// "mute", "dsound", "sndasio", "sndwinmm", "sndfastbuf" (the last three set
// their sound-script variable).
void MainChooseSound();

// ---------------------------------------------------------------------------
// The services start-up uses, by step.

struct MainProcs {
  // Main thread.
  void (*initFolders)();
  unsigned (*getUserLanguage)();
  void (*urlSetLanguage)(int language);
  const char* (*txtEmbGet)(unsigned textEmb);
  void (*errSetEmbeddedText)(unsigned index, const char* text);
  LogQueue* (*logQueueCreate)(uint32_t flags);
  void (*logQueueDestroy)(LogQueue* queue);
  void (*watchdogStart)();
  void (*paramInit)();
  void (*installSetup)(const char* const* texts);  // 15 texts; the identifier is the installer's
  void (*getUserDataPath)(wchar_t* path, unsigned chars);
  void (*setDataFolder)(const wchar_t* path);
  const wchar_t* (*netDiagLogName)();
  void (*netDiagRun)(const wchar_t* reportPath);
  void (*getInstallPath)(unsigned chars, wchar_t* path);
  void (*getProgramFile)(wchar_t* path, unsigned chars);
  bool (*isFile)(const wchar_t* path);
  bool (*requireAdministrator)();  // false after arranging an elevated restart
  int (*runInstallChoice)(const wchar_t* installPath, bool uninstall, uint32_t flags);
  void (*startProgram)(const wchar_t* path);
  void (*removeInstallation)();
  void (*gcSetAuthServer)(const wchar_t* host);
  void (*downloadSetEnabled)(bool enabled);
  int (*downloadOpenArchive)();
  void (*prefInit)();
  uint32_t (*prefGetFlag)(uint32_t pref);
  int32_t (*prefGetEnum)(uint32_t pref);
  uint32_t (*prefGetValue)(uint32_t pref);
  const wchar_t* (*prefGetString)(uint32_t pref);
  bool (*isKeyDown)(uint32_t key);  // 0 Alt, 1 Ctrl, 2 Shift
  EventContext* (*contextCreate)(EventHandler handler, uint32_t bytes, const void* data, const wchar_t* record);
  void (*quit)();

  // Game thread: context start.
  void (*setHandler)(uint32_t id, EventHandler handler, int32_t priority);
  void (*setMaxFps)(uint32_t fps);
  uint64_t (*getFileTime)();
  void (*randSeed)(uint32_t a, uint32_t b);
  void (*textSetStringCount)(uint32_t count, const uint32_t* securedBits);
  const uint32_t* (*securedTextBits)();
  void (*modelSetKeepRecords)(uint32_t keep);
  bool (*isPlayback)();
  void (*modelPushRenderMode)(int delta);
  void (*modelPushMaxDetail)(int delta);
  int (*getTerritory)();
  void (*setTerritory)(uint32_t territory);
  int (*downloadStart)(bool installMode, bool imageFlag, bool discFlag, uint32_t spare, uint32_t hostFlags);
  void (*compositeInit)();
  unsigned (*fileServerPort)();
  bool (*gcApiInit)(unsigned port);
  bool (*uiInitialize)(LogQueue* queue, const void* record);
  void (*sndSetSystem)(uint32_t system);
  void (*sndScriptSetVar)(uint32_t nameHash, uint32_t value);
  void (*sndLoadCategories)();
  void (*sndEnvLoad)();
  void (*sndInit)(uint32_t flags);
  void (*uiCreateRoot)();
  void (*downloadCloseSplash)();

  // Game thread: quit.
  void (*prefSave)();
  void (*uiShutdown)();
  void (*agentsClear)(bool advanceTimeFirst);
  void (*gcApiDestroy)();
  void (*compositeShutdown)();
  void (*modelShutdown)();
  void (*sndShutdown)();

  // Main thread: shut-down.
  void (*downloadShutdown)();
  void (*restartMediaCenter)();
  void (*restartElevated)();

  // Application-active state.
  void (*sndSetAppActive)(bool active);
  void (*uiSetFrameRateCap)(uint32_t fps);
  unsigned (*deviceGetMode)();  // 0 full screen
};

// The table must be set before MainStartup; it is kept, not copied.
void MainSetProcs(const MainProcs* procs);
const MainProcs& MainGetProcs();
// Tests: forgets the module state (log queue, flags, active state).
void MainResetForTest();
void MainInstallResetForTest();
