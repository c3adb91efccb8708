// Start-up and shut-down of the client: the main thread's sequence up to the
// game context, the context's start and quit handlers on the game thread,
// and the application-active state.
#include <cstring>
#include <initializer_list>

#include "base/os/exe.h"
#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/sound/snd.h"
#include "ov/main/main.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"

namespace {

constexpr unsigned kPathChars = 260;
constexpr unsigned kCrashTexts = 10;
constexpr unsigned kCrashTextFirst = 42;  // embedded texts 42 to 51
constexpr uint32_t kTextStringCount = 100298;
constexpr uint32_t kContextFps = 60;

// Holds the caller's pointer, not a copy, so the table must stay alive as long as anything here
// can run.
const MainProcs* s_procs;
// Created on the main thread in MainStartup, handed to the UI by MainContextCreate and destroyed
// in MainShutdown. Null means there is no queue to destroy.
LogQueue* s_logQueue;
bool s_downloadStarted;
bool s_active;

const MainProcs& P() { return MainGetProcs(); }

// Hashes the value as four bytes, low byte first, so the result does not depend on the machine's
// byte order: 0x01020304 is hashed as 04 03 02 01.
uint32_t HashWord(uint32_t value) {
  const uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
  return HashBytes(bytes, sizeof(bytes));
}

// Ends start-up on the main thread: with no context alive the quit request
// lets the platform's run end at once.
void StopStartup() { P().quit(); }

// Texts go as 16-bit little-endian units.
uint8_t* PutWord(uint8_t* out, uint32_t value) {
  out[0] = (uint8_t)value;
  out[1] = (uint8_t)(value >> 8);
  out[2] = (uint8_t)(value >> 16);
  out[3] = (uint8_t)(value >> 24);
  return out + 4;
}
// Writes exactly chars units, going on past the terminator, so a field takes 2 * chars bytes
// whatever its text's length. The fields after it depend on that fixed width.
uint8_t* PutText(uint8_t* out, const wchar_t* text, unsigned chars) {
  for (unsigned i = 0; i < chars; ++i, out += 2) {
    const uint16_t unit = (uint16_t)text[i];
    out[0] = (uint8_t)unit;
    out[1] = (uint8_t)(unit >> 8);
  }
  return out;
}

// A command-line option wins over the stored preference. An empty option counts as not given, so
// an option cannot blank out a preference.
void CopyText(wchar_t* dest, unsigned chars, const wchar_t* option, uint32_t pref) {
  const wchar_t* text = option;
  if (!text[0])
    text = P().prefGetString(pref);
  // PutText later writes the entire field, so the characters after the terminator need a defined
  // value.
  memset(dest, 0, chars * sizeof(wchar_t));
  StrCopy(dest, text, chars);
}

void RequestCap(bool active) { P().uiSetFrameRateCap(active ? 0u : (uint32_t)MAIN_INACTIVE_FPS); }

}  // namespace

void MainSetProcs(const MainProcs* procs) { s_procs = procs; }

const MainProcs& MainGetProcs() {
  ASSERTMSG(s_procs, "MainSetProcs");
  return *s_procs;
}

// The services table is left in place: only the state that start-up builds is cleared.
void MainResetForTest() {
  s_logQueue = nullptr;
  s_downloadStarted = false;
  s_active = false;
  MainInstallResetForTest();
}

// ---------------------------------------------------------------------------
// The start-up record.

void MainFillLogin(MainStartupRecord* record) {
  // Reads both options and preferences, so paramInit and prefInit must have run before.
  const MainProcs& p = P();
  memset(record, 0, sizeof(*record));
  // Bits 0 and 1 come from options that have no row: always 0.
  record->flags = 0;
  record->soundEax = p.prefGetFlag(PREF_FLAG_SOUND_EAX);
  record->soundOptimizeStereo = p.prefGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO);
  const wchar_t* email = ParamGetString(PARAM_STRING_EMAIL);
  ASSERTMSG(email, "email");
  if (!email[0])
    ASSERTMSG(p.prefGetString(PREF_STRING_EMAIL), "email");
  CopyText(record->email, MAIN_EMAIL_CHARS, email, PREF_STRING_EMAIL);
  // The keys are combined into a single 0 or 1: two of the three held down still give 0.
  record->modifierKeys = p.isKeyDown(0) && p.isKeyDown(1) && p.isKeyDown(2) ? 1 : 0;
  record->postProcess = p.prefGetFlag(PREF_FLAG_POST_PROCESS);
  record->soundGlobalFocus = p.prefGetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS);
  record->soundHardware3d = p.prefGetFlag(PREF_FLAG_SOUND_HARDWARE_3D);
  // Unlike the email and the character name, the password has no preference to fall back on.
  // Without the option the field stays empty.
  StrCopy(record->password, ParamGetString(PARAM_STRING_PASSWORD), MAIN_PASSWORD_CHARS);
  const wchar_t* character = ParamGetString(PARAM_STRING_CHARACTER);
  ASSERTMSG(character, "securityCharacterName");
  if (!character[0])
    ASSERTMSG(p.prefGetString(PREF_STRING_SECURITY_CHARACTER_NAME), "securityCharacterName");
  CopyText(record->securityCharacterName, MAIN_CHARACTER_CHARS, character, PREF_STRING_SECURITY_CHARACTER_NAME);
  record->reflections = (uint32_t)p.prefGetEnum(PREF_ENUM_REFLECTIONS);
  record->shadowQuality = (uint32_t)p.prefGetEnum(PREF_ENUM_SHADOW_QUALITY);
  record->terrainQuality = (uint32_t)p.prefGetEnum(PREF_ENUM_TERRAIN_QUALITY);
  record->textureLod = p.prefGetValue(PREF_VALUE_TEXTURE_LOD);
  record->noLod = p.prefGetFlag(PREF_FLAG_NO_LOD);
  record->volMaster = p.prefGetValue(PREF_VALUE_VOL_MASTER);
  record->volMusic = p.prefGetValue(PREF_VALUE_VOL_MUSIC);
  record->volBackground = p.prefGetValue(PREF_VALUE_VOL_BACKGROUND);
  record->volDialog = p.prefGetValue(PREF_VALUE_VOL_DIALOG);
  record->volEffect = p.prefGetValue(PREF_VALUE_VOL_EFFECT);
  record->volUi = p.prefGetValue(PREF_VALUE_VOL_UI);
  record->soundQuality = p.prefGetValue(PREF_VALUE_SOUND_QUALITY);
}

// Writes field by field instead of copying the struct, so padding and the width of wchar_t do not
// reach the bytes. The order of the calls is the format: 19 words make 76 bytes, and the three
// texts add two bytes for each of their characters. The closing assertion catches a field added
// here without a matching change of MAIN_STARTUP_RECORD_BYTES.
void MainStartupRecordWrite(const MainStartupRecord& r, uint8_t out[MAIN_STARTUP_RECORD_BYTES]) {
  uint8_t* p = out;
  p = PutWord(p, r.flags);
  p = PutWord(p, r.soundEax);
  p = PutWord(p, r.soundOptimizeStereo);
  p = PutText(p, r.email, MAIN_EMAIL_CHARS);
  p = PutWord(p, r.modifierKeys);
  p = PutWord(p, r.postProcess);
  p = PutWord(p, r.soundGlobalFocus);
  p = PutWord(p, r.soundHardware3d);
  p = PutText(p, r.password, MAIN_PASSWORD_CHARS);
  p = PutText(p, r.securityCharacterName, MAIN_CHARACTER_CHARS);
  for (uint32_t v : {r.reflections, r.shadowQuality, r.terrainQuality, r.textureLod, r.noLod, r.volMaster,
                     r.volMusic, r.volBackground, r.volDialog, r.volEffect, r.volUi, r.soundQuality})
    p = PutWord(p, v);
  ASSERT(p == out + MAIN_STARTUP_RECORD_BYTES);
}

// ---------------------------------------------------------------------------
// Main thread.

void MainStartup() {
  const MainProcs& p = P();
  p.initFolders();
  p.urlSetLanguage((int)p.getUserLanguage());
  // The crash dialog's texts in the user's language, before anything can fail.
  for (unsigned i = 0; i < kCrashTexts; ++i)
    p.errSetEmbeddedText(i, p.txtEmbGet(kCrashTextFirst + i));
  s_logQueue = p.logQueueCreate(0);
  p.watchdogStart();
  // No option can be read before this call, so the first early exit comes right after it.
  p.paramInit();
  if (ParamGetFlag(PARAM_FLAG_EXIT))
    return StopStartup();
  MainSetInstallTexts();
  wchar_t dataPath[kPathChars] = {};
  p.getUserDataPath(dataPath, kPathChars);
  p.setDataFolder(dataPath);
  // Diagnostics replace the normal start: the report goes into the data folder found above, and no
  // game context is created.
  if (ParamGetFlag(PARAM_FLAG_DIAG)) {
    wchar_t report[kPathChars];
    PathCombine(report, dataPath, p.netDiagLogName(), kPathChars);
    p.netDiagRun(report);
    return StopStartup();
  }
  // False covers several outcomes: the user quit, the program was uninstalled, the installed copy
  // was launched instead, or administrator rights were not there.
  if (!MainInstallCheck(0))
    return StopStartup();
  const wchar_t* authServer = ParamGetString(PARAM_STRING_AUTHSRV);
  if (authServer[0])
    p.gcSetAuthServer(authServer);
  // Set before the archive is opened, so that MainShutdown also shuts the download layer down when
  // opening fails.
  s_downloadStarted = true;
  p.downloadSetEnabled(true);
  if (!p.downloadOpenArchive())
    return StopStartup();
  // Local preferences are kept in a file of the archive, so this has to follow downloadOpenArchive
  // and precede MainFillLogin.
  p.prefInit();
  MainStartupRecord record;
  MainFillLogin(&record);
  uint8_t bytes[MAIN_STARTUP_RECORD_BYTES];
  MainStartupRecordWrite(record, bytes);
  // The password leaves no copy on the stack.
  memset(&record, 0, sizeof(record));
  // No event log is recorded or played back from start-up.
  p.contextCreate(MainContextCreate, sizeof(bytes), bytes, nullptr);
  memset(bytes, 0, sizeof(bytes));
}

void MainShutdown() {
  const MainProcs& p = P();
  // The flag and the queue pointer show how far start-up came, so a start that ended early skips
  // what it never reached. Both are reset, and a second call does not repeat these steps.
  if (s_downloadStarted) {
    s_downloadStarted = false;
    p.downloadShutdown();
  }
  if (s_logQueue) {
    p.logQueueDestroy(s_logQueue);
    s_logQueue = nullptr;
  }
  if (ParamGetFlag(PARAM_FLAG_MCE))
    p.restartMediaCenter();
  p.restartElevated();
}

// ---------------------------------------------------------------------------
// Game thread.

void MainChooseSound() {
  // The first matching option wins, so "-mute -dsound" gives the silent system. The variables are
  // set before the system is selected.
  const MainProcs& p = P();
  uint32_t system = SND_SYSTEM_AUTO;
  if (ParamGetFlag(PARAM_FLAG_NOSOUND)) {
    system = SND_SYSTEM_NONE;
  } else if (ParamGetFlag(PARAM_FLAG_MUTE)) {
    system = SND_SYSTEM_SILENT;
  } else if (ParamGetFlag(PARAM_FLAG_DSOUND)) {
    system = SND_SYSTEM_DSOUND;
  } else if (ParamGetFlag(PARAM_FLAG_SNDASIO)) {
    p.sndScriptSetVar(SND_VAR_ASIO, 1);
    system = SND_SYSTEM_AUDIO_KIT;
  } else if (ParamGetFlag(PARAM_FLAG_SNDWINMM)) {
    p.sndScriptSetVar(SND_VAR_WINMM, 1);
    system = SND_SYSTEM_AUDIO_KIT;
  } else if (ParamGetFlag(PARAM_FLAG_SNDFASTBUF)) {
    // Only sets the variable: the system stays on automatic, unlike with the two options above.
    p.sndScriptSetVar(SND_VAR_FAST_BUFFER, 1);
  }
  p.sndSetSystem(system);
}

void MainContextCreate(const EventHdr* hdr, const void* data) {
  const MainProcs& p = P();
  EventStart start;
  // The event carries an EventStart followed directly by the serialized record. Both sizes are
  // checked before the record's address is passed on.
  ASSERT(hdr->bytes >= sizeof(start) + MAIN_STARTUP_RECORD_BYTES);
  memcpy(&start, data, sizeof(start));
  ASSERT(start.bytes == MAIN_STARTUP_RECORD_BYTES);
  const uint8_t* record = static_cast<const uint8_t*>(data) + sizeof(start);

  // Registered before any step that can fail, because the quit requests below rely on
  // MainContextDestroy to clean up.
  p.setHandler(EVENT_QUIT, MainContextDestroy, 0);
  p.setHandler(EVENT_ACTIVATE, MainOnActivateApp, 0);
  p.setHandler(EVENT_FOCUS_GAINED, MainOnFocusGained, 0);
  p.setHandler(EVENT_FOCUS_LOST, MainOnFocusLost, 0);
  p.setHandler(EVENT_UPDATE, MainOnTick, 0);
  p.setMaxFps(kContextFps);

  // The context's random numbers start from the time of day.
  const uint64_t time = p.getFileTime();
  const uint32_t high = (uint32_t)(time >> 32), low = (uint32_t)time;
  // The shift brings bits of the high half into the first word, so the two seeds differ in their
  // input. For time 0x100000400, high is 1 and low is 0x400, giving a = 0xFFBFFBFE and b =
  // 0xFFFFFBFE before hashing.
  const uint32_t a = (uint32_t)(time >> 10) ^ ~low;
  const uint32_t b = ~high ^ low;
  p.randSeed(HashWord(a), HashWord(b));

  p.textSetStringCount(kTextStringCount, p.securedTextBits());
  p.modelSetKeepRecords(1);
  if (p.isPlayback())
    p.modelPushRenderMode(1);
  // Values 0 to 6 are kept. Anything else, such as -1 or 7, is replaced by the preference.
  const int territory = p.getTerritory();
  if (territory < 0 || territory > 6)
    p.setTerritory(p.prefGetValue(PREF_VALUE_TERRITORY));

  // A repair is passed to the download layer as an update; the two are not told apart from here
  // on.
  const bool update = ParamGetFlag(PARAM_FLAG_UPDATE) || ParamGetFlag(PARAM_FLAG_REPAIR);
  if (!p.downloadStart(!MainIsInstalled(), ParamGetFlag(PARAM_FLAG_IMAGE) != 0, update, 0,
                       ParamGetFlag(PARAM_FLAG_FQDN)))
    return p.quit();
  p.compositeInit();
  if (!p.gcApiInit(p.fileServerPort()))
    return p.quit();
  // A failed UI start-up has shown its alert and closed the context.
  if (!p.uiInitialize(s_logQueue, record))
    return;
  // The system must be chosen before sndInit starts the device.
  MainChooseSound();
  p.sndLoadCategories();
  p.sndEnvLoad();
  p.sndInit(0);
  p.uiCreateRoot();
  if (ParamGetFlag(PARAM_FLAG_LODFULL)) {
    p.modelPushMaxDetail(1);
    p.modelPushRenderMode(1);
  }
  p.downloadCloseSplash();
}

void MainContextDestroy(const EventHdr*, const void*) {
  // Every shut-down here accepts a module that was never started: a failed
  // start step quits through this same handler.
  const MainProcs& p = P();
  // Comes before gcApiDestroy because preferences kept with the account are sent to the server.
  p.prefSave();
  p.uiShutdown();
  p.agentsClear(true);
  p.gcApiDestroy();
  p.compositeShutdown();
  p.modelShutdown();
  p.sndShutdown();
}

// ---------------------------------------------------------------------------
// Application-active state.

void MainSetActive(bool active) {
  // Activation and focus events can report the same change twice; only a real change reaches the
  // sound layer. The state starts as false, so an initial loss of focus does nothing.
  if (active == s_active)
    return;
  s_active = active;
  P().sndSetAppActive(active);
  RequestCap(active);
}

bool MainIsActive() { return s_active; }

void MainOnActivateApp(const EventHdr*, const void* data) {
  // Only full screen follows activation; windowed modes keep their state.
  if (P().deviceGetMode() != 0)
    return;
  // The event's data begins with a 32-bit state, copied out so that its alignment does not matter.
  // Any nonzero value means active.
  uint32_t state;
  memcpy(&state, data, sizeof(state));
  MainSetActive(state != 0);
}

// Focus events apply in every device mode, so in windowed modes they alone drive the active state.
void MainOnFocusGained(const EventHdr*, const void*) { MainSetActive(true); }
void MainOnFocusLost(const EventHdr*, const void*) { MainSetActive(false); }
// Requests the cap again on each update, even without a change. Until the first activation or
// focus event this is the inactive rate, since s_active starts as false.
void MainOnTick(const EventHdr*, const void*) { RequestCap(s_active); }
