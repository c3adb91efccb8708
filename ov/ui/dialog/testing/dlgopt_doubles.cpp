// Doubles of the services the option pages call outside the frame system
// and the preferences. The device functions stand in for the recording
// graphics double's, which this test links after them.
#include "ov/ui/dialog/testing/dlgopt_doubles.h"

#include <cstdarg>
#include <cstdio>

#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "engine/services/postproc/postproc.h"
#include "ov/net/cli/gcsession.h"
#include "ov/param/param.h"
#include "ov/pref/printernal.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uiframerate.h"
#include "ov/ui/uilang.h"
#include "ov/ui/uipref.h"

namespace DlgOptDoubles {

namespace {
// Keeps one shared State behind all the doubles of sound, map, languages, graphics device and the
// rest. A test sets the answers it wants through S(), lets a page run, then checks the stored
// values and the lines from TakeLog. Calls that are logged write their arguments as received,
// before a range check or clamp, so a bad value stays visible even when it is not stored. The
// state outlives a single test, so Reset has to run between tests that must not affect each other.
State s_state;

// Formats into a fixed buffer; vsnprintf cuts a longer line to 127 characters and its terminator.
void Log(const char* format, ...) {
  char    line[128];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  s_state.log.push_back(line);
}
}  // namespace

State& S() { return s_state; }
// Assigning a fresh State brings back the initial values of the header, such as type volumes of
// 0.8, and drops the log too.
void   Reset() { s_state = State(); }
std::vector<std::string> TakeLog() {
  std::vector<std::string> log;
  // The swap leaves the shared log empty, so a second call in a row returns no lines.
  log.swap(s_state.log);
  return log;
}

}  // namespace DlgOptDoubles

using DlgOptDoubles::Log;
using DlgOptDoubles::S;

// The world map core, post-processing and the agent view.
void MapSetPref(uint32_t pref, uint32_t value) {
  Log("map %u %u", pref, value);
  // Preference 7 would be logged but not stored, and MapGetPref answers 0 for it.
  if (pref < 4)
    S().mapPref[pref] = value;
}
uint32_t MapGetPref(uint32_t pref) { return pref < 4 ? S().mapPref[pref] : 0; }
void     MapApplyTerrainPrefs() { Log("terrain apply"); }
bool     PostProcInit() {
  Log("postproc on");
  // Initialisation succeeds every time here; a test cannot make it fail through State.
  S().postProcess = true;
  return true;
}
void PostProcShutdown() {
  Log("postproc off");
  S().postProcess = false;
}
bool PostProcIsInitialised() { return S().postProcess; }
void AvSetShadowPref(uint32_t index, uint32_t value) {
  Log("shadow %u %u", index, value);
  // One value serves all indices: the index shows up only in the log, and AvGetShadowPref returns
  // whatever was written last.
  S().shadow = value;
}
uint32_t AvGetShadowPref(uint32_t) { return S().shadow; }

// The game camera.
void GmCamSetFovDegrees(float fov) { Log("fov %g", fov); }
void GmCamSetSensitivity(float speed) { Log("rotation %g", speed); }

// Sound.
void SndSetMasterVolume(float volume) {
  Log("master %g", volume);
  S().master = volume;
}
void SndSetTypeVolume(uint32_t type, float volume) {
  // With %g, type 3 at 0.75 is logged as "volume 3 0.75" and full volume as plain 1.
  Log("volume %u %g", type, volume);
  if (type < 5)
    S().volume[type] = volume;
}
float SndGetTypeVolume(uint32_t type) { return type < 5 ? S().volume[type] : 0; }
void  SndSetQuality(uint32_t quality) {
  Log("quality %u", quality);
  // Quality 7 is logged as 7 but reads back as 4, so a test can tell what the page sent from what
  // took effect.
  S().quality = quality > 4 ? 4 : quality;
}
uint32_t SndGetQuality() { return S().quality; }
void     SndSetForceStereo(bool on) {
  Log("stereo %d", on);
  S().stereo = on;
}
bool SndGetForceStereo() { return S().stereo; }
void SndSetHardwareAcceleration(bool on) {
  Log("hardware3d %d", on);
  S().hardware3d = on;
}
bool SndGetHardwareAcceleration() { return S().hardware3d; }
void SndSetEnvironmentEffects(bool on) {
  Log("eax %d", on);
  S().eax = on;
}
bool SndGetEnvironmentEffects() { return S().eax; }
void SndSetPlayInBackground(bool on) {
  // The line carries the background setting and not the state of the page's box: checking that box
  // logs "focus 0".
  Log("focus %d", on);
  S().globalFocus = on;
}
bool SndGetPlayInBackground() { return S().globalFocus; }
// Writes the fields directly and not through the setters, so the log gets the single line "sound
// reset". The master volume is left alone; the page sets it with a call of its own.
void SndRestoreDefaults() {
  Log("sound reset");
  DlgOptDoubles::State& s = S();
  s.globalFocus = s.hardware3d = s.eax = s.stereo = false;
  s.quality = 2;
  for (float& v : s.volume)
    v = 0.8f;
}
uint32_t SndGetDeviceKind() { return S().deviceKind; }
bool     SndDeviceSupportsEax() { return S().supportsEax; }
bool     SndDeviceHas3dChannels() { return S().has3dChannels; }
uint32_t SndGetMusicServiceState() { return S().musicState; }

// Languages and the account.
uint32_t UiLanguageGetPrimary(uint32_t use) { return use < 2 ? S().primary[use] : 0; }
bool     UiLanguageIsAllowed(uint32_t language, uint32_t use, uint32_t* reason) {
  // The shift comes before the mask: refused[1] = 8 refuses language 3 for use 1. The test against
  // 32 keeps the shift within the width of the mask, and a language or use out of range counts as
  // allowed.
  bool refused = use < 2 && language < 32 && (S().refused[use] >> language & 1);
  if (reason)
    *reason = refused ? S().refuseReason : 0;
  return !refused;
}
bool UiLanguageTrySet(uint32_t language, uint32_t use) {
  // A refused language leaves neither a log line nor a change.
  if (!UiLanguageIsAllowed(language, use, nullptr))
    return false;
  Log("language %u %u", use, language);
  S().primary[use] = language;
  return true;
}
uint32_t GcApiGetHomeTerritory() { return S().homeTerritory; }
FrameId  UiErrorCreateText(FrameId, int32_t, const wchar_t* codedText, bool, bool) {
  // Keeps a copy of the text for the test and returns 0, so the caller gets no frame to work with.
  S().errors.push_back(codedText);
  return 0;
}
void     UiSetFrameRateCap(uint32_t requested) { Log("fps cap %u", requested); }
// Answers only the frame rate parameter; other parameters read as 0.
uint32_t ParamGetValue(uint32_t value) { return value == PARAM_VALUE_FPS ? S().fpsOption : 0; }
void     AlertShow(const char*, unsigned) {
  Log("alert");
  ++S().alerts;
}

// The graphics device: modes, metrics and validation.
unsigned GrDeviceGetMode(HGrDevice) { return S().mode; }
void     GrDeviceSetMode(HGrDevice, unsigned mode) {
  Log("mode %u", mode);
  S().mode = mode;
}
uint32_t GrDeviceGetModeMetric(HGrDevice, unsigned mode, unsigned metric) {
  return mode < GR_MODES && metric < GR_METRICS ? S().metrics[mode][metric] : 0;
}
void GrDeviceSetMetric(HGrDevice, unsigned mode, unsigned metric, uint32_t value) {
  Log("metric %u %u %u", mode, metric, value);
  if (mode < GR_MODES && metric < GR_METRICS)
    S().metrics[mode][metric] = value;
}
uint32_t GrDeviceGetMetric(HGrDevice device, unsigned metric) {
  // A current mode outside the table reads the metrics of mode 0.
  return GrDeviceGetModeMetric(device, S().mode < GR_MODES ? S().mode : 0, metric);
}
unsigned GrDeviceGetInterface(HGrDevice) { return S().interfaceId; }
bool     GrDeviceValidate(HGrDevice) {
  DlgOptDoubles::State& s = S();
  // A count of 2 makes two calls fail and the third succeed. A negative count is never lowered, so
  // -1 keeps failing. Only failures are logged.
  if (s.rejections) {
    Log("validate rejected");
    if (s.rejections > 0)
      --s.rejections;
    return false;
  }
  return true;
}
int GrDeviceEnumMode(unsigned, unsigned, unsigned index, uint32_t* width, uint32_t* height, uint32_t* bits,
                     uint32_t* rate) {
  // The 0 past the last entry is what ends a caller's enumeration; the outputs are then left
  // untouched. An empty list ends it at index 0.
  if (index >= S().modes.size())
    return 0;
  const DlgOptDoubles::DisplayMode& m = S().modes[index];
  *width = m.width;
  *height = m.height;
  *bits = m.bits;
  *rate = m.rate;
  return 1;
}

// The preferences' storage and the UI's tables, which the pages do not use.
void PrefStoreInit() {}
void PrefLoadLocal() {}
void PrefStoreResetForTest() {}
void PrefMarkDirty(uint32_t, uint32_t) {}
void UiPrefMapping(uint32_t, const UiPrefMappingPair** table, uint32_t* count) {
  *table = nullptr;
  *count = 0;
}
// Fixed inputs in place of the real hardware make the detected settings the same on every machine.
void PrefDetectGraphics(PrefGraphics* out) { PrefDetectGraphicsFrom(0, 64u << 20, 1, 1, out); }
void PrefGetRecommended(bool, uint32_t out[PREF_RECOMMENDED_COUNT]) {
  // The flag is ignored: both variants return the same values from State.
  Log("recommended");
  for (uint32_t i = 0; i < PREF_RECOMMENDED_COUNT; ++i)
    out[i] = S().recommended[i];
}
