// The sound engine's face: device choice and lifecycle, settings, the
// listener, type volumes and fades, variables and handlers, the per-frame
// update, and play and control on HSound handles.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/os/clock.h"
#include "base/os/sysinfo.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndcategory.h"
#include "engine/sound/sndenv.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndscript.h"
#include "engine/sound/sndsound.h"

namespace {

// Indexed by quality, 0 to 4. Distances are stored squared and turns as cosines: row 2 has 576 for
// 24 units and 0.978 for 12 degrees. A hardware interval of 0 asks for a refresh on every update.
constexpr SndQualityRow QUALITY[5] = {
    {6, 80, 200, 100, 4, 1296.0f, 0.9702957f, 28},
    {8, 60, 150, 50, 6, 900.0f, 0.9743701f, 36},
    {10, 40, 100, 0, 8, 576.0f, 0.9781476f, 44},
    {12, 30, 50, 0, 10, 324.0f, 0.9816272f, 60},
    {14, 20, 25, 0, 12, 144.0f, 0.9848077f, 92},
};
constexpr uint32_t MAX_FRAME_MS = 200;
constexpr uint32_t SND_MAX_GLOBAL_VARS = 1024;

constexpr uint32_t VAR_STARTED = 0x30001F5E;
constexpr uint32_t VAR_MUSIC_MODE = 0x4DD95B92;
constexpr uint32_t VAR_MUSIC_STATE = 0x9735747C;
constexpr uint32_t VAR_MUSIC_FLAG = 0x9F0460BA;

// to is the target of the type's own fade and scale the master volume; level is their product in
// mB. dirty marks a level that UpdateTypeLevels still has to compute.
struct TypeLevel {
  float    scale = 1, from = 1, to = 1;
  uint32_t fadeStart = 0, fadeEnd = 0;
  int32_t  level = 0;
  int      dirty = 0;
};

struct Handler {
  SndHandlerProc fn;
  void*          user;
};

// Holds the empty device rather than null while sound is off, so callers use it without a check.
SndDevice*    s_device = SndNullDevice();
uint32_t      s_system;
void*         s_window;
// -193 mB is the default volume 0.8: log10(0.8) * 2000 = -193.8, truncated.
int32_t       s_volume[SND_NUM_TYPES] = {-193, -193, -193, -193, -193};
TypeLevel     s_levels[SND_NUM_TYPES];
uint32_t      s_quality = 2;
SndQualityRow s_row = QUALITY[2];
uint32_t      s_channelMode = 2;
uint32_t      s_channelCount = 32;
bool          s_hardware, s_environment, s_background, s_forceStereo;
bool          s_appActive = true;
float         s_listener[3] = {0, 0, 0};
float         s_forward[3] = {0, 1, 0};
bool          s_listenerMoved, s_refreshRequested;
float         s_maxDistance2;
// Smoothed share of voices that are free: 1 means idle, 0 means every channel is taken.
float         s_load = 1.0f;
uint32_t      s_clock, s_frameMs, s_prevClock, s_lastRefresh, s_lastTypeUpdate;
bool          s_updated;
uint32_t      s_seed;
bool          s_running;  // the device initialised and the decode thread started
uint32_t      s_mapId;
std::unordered_map<uint32_t, int32_t> s_vars;
std::unordered_map<uint32_t, Handler> s_handlers;

// Takes s_clock, so fades begun between two updates share one start time. With fadeMs 0 the next
// UpdateTypeLevels goes straight to the target.
void StartFade(TypeLevel& t, float target, uint32_t fadeMs) {
  t.fadeStart = s_clock;
  t.fadeEnd = s_clock + fadeMs;
  t.from = SndMbToVolume(t.level);
  t.to = target;
  t.dirty = 1;
}

// Mode 2 is software mixing, 0 is hardware with at least 28 2-D channels, and 1 is hardware with
// fewer. Environment effects need hardware, so software mode switches them off and resets the
// device's environment.
void UpdateChannelMode() {
  if (!s_hardware) {
    s_channelMode = 2;
    if (s_environment) {
      s_environment = false;
      SndEnvReset();
    }
  } else {
    s_channelMode = s_device->GetHardware2dChannels() >= 28 ? 0 : 1;
  }
}

// Must run after UpdateChannelMode and after a quality change, since it depends on both. Mode 1
// stays at the lowest row's 28 whatever the quality. In mode 0 the device's 3-D channels are
// capped by the row: 64 of them at quality 2 give 44.
void UpdateChannelCount() {
  switch (s_channelMode) {
    case 2: s_channelCount = s_row.channels; break;
    case 1: s_channelCount = QUALITY[0].channels; break;
    default: s_channelCount = std::min<uint32_t>((uint32_t)std::max(0, s_device->GetHardware3dChannels()), s_row.channels);
  }
}

// The output devices, handed over by the program's start-up (tests
// override both).
SndDevice* s_outputOverride;
SndDevice* s_audioKitDevice;
SndDevice* s_dsDevice;
// Null when the chosen device was not handed over; both callers check for it. DirectSound is taken
// when the setting names it, or in a hardware mode when the setting is automatic or the engine
// restarts.
SndDevice* RealDevice(bool restart) {
  if (s_outputOverride)
    return s_outputOverride;
  bool ds = s_system == SND_SYSTEM_DSOUND || (s_channelMode != 2 && (restart || s_system == SND_SYSTEM_AUTO));
  return ds ? s_dsDevice : s_audioKitDevice;
}

const char* DeviceLabel(SndDevice* d) {
  if (d == SndMuteDevice())
    return "silent";
  if (d == s_audioKitDevice)
    return "audio-kit";
  return d == s_dsDevice ? "DirectSound" : "empty";
}

// While sound is off there is nothing to restart; the stored setting is read by the next SndInit.
void Restart() {
  if (s_device != SndNullDevice())
    SndReinit();
}

// Compares whole millibels, so a change too small to alter the stored value does not touch the
// playing sounds.
void ApplyTypeVolume(uint32_t type, float volume) {
  int32_t mb = SndVolumeToMb(std::clamp(volume, 0.0f, 1.0f));
  if (mb == s_volume[type])
    return;
  s_volume[type] = mb;
  SndSoundReapplyType(type);
}

// Needs an initialised device, as the hardware channel counts come from it. The mode is settled
// first because the count depends on it.
void AfterStart() {
  UpdateChannelMode();
  UpdateChannelCount();
  SndSetRolloff(1.0f, 0.3f, 100.0f, 1080.0f);
  const float origin[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
  // Written directly because SndSetListener ignores small moves and would keep an old position
  // close to the origin.
  s_listener[0] = s_listener[1] = s_listener[2] = 0;
  s_forward[0] = 0, s_forward[1] = 1, s_forward[2] = 0;
  // Sets s_listenerMoved, which together with s_refreshRequested below meets both conditions
  // SndUpdate has for a refresh.
  SndSetListener(origin, ahead);
  s_refreshRequested = true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Millibels.

int32_t SndVolumeToMb(float volume) {
  ASSERTMSG(volume >= 0.0f, "volume >= 0.0f");
  ASSERTMSG(volume <= 1.0f, "volume <= 1.0f");
  // The scale jumps here: 0.01 still gives -4000 mB, while anything lower is fully silent at
  // -10000. This also keeps log10 away from 0.
  if (volume < 0.01f)
    return SND_MB_SILENT;
  // Truncates toward zero: 0.5 gives -602.06, stored as -602.
  int32_t result = (int32_t)(std::log10((double)volume) * 2000.0);
  ASSERTMSG(result <= 0, "result <= 0");
  return result;
}

// Inverse of SndVolumeToMb up to its truncation: -2000 gives 0.1. Silence, -10000, comes back as
// 0.00001 and not as 0.
float SndMbToVolume(int32_t mb) { return (float)std::pow(10.0, mb / 2000.0); }

// ---------------------------------------------------------------------------
// State for the engine's parts.

SndDevice*           SndGetDevice() { return s_device; }
// The silent device does not count as disabled: sounds are still created and timed on it.
bool                 SndIsDisabled() { return s_device == SndNullDevice(); }
uint32_t             SndGetClock() { return s_clock; }
uint32_t             SndGetUpdateElapsed() { return s_frameMs; }
const SndQualityRow& SndGetQualityRow() { return s_row; }
uint32_t             SndGetChannelMode() { return s_channelMode; }
uint32_t             SndGetChannelCount() { return s_channelCount; }
float                SndGetLoadFactor() { return s_load; }
float                SndGetMaxDistance2() { return s_maxDistance2; }
void                 SndGetListener(float position[3], float forward[3]) {
  for (int i = 0; i < 3; ++i) {
    position[i] = s_listener[i];
    forward[i] = s_forward[i];
  }
}
bool    SndIsAppActive() { return s_appActive; }
void    SndRequestRefresh() { s_refreshRequested = true; }
void*   SndGetWindow() { return s_window; }
void    SndSetOutputDeviceOverride(SndDevice* device) { s_outputOverride = device; }
// Has to come before SndInit unless an override is set; otherwise RealDevice finds no device and
// sound stays off.
void    SndSetOutputDevices(SndDevice* audioKit, SndDevice* directSound) {
  s_audioKitDevice = audioKit;
  s_dsDevice = directSound;
}
int32_t SndGetTypeAttenuation(uint32_t type) {
  ASSERTMSG(type < SND_NUM_TYPES, "type < SND_NUM_TYPES");
  // Adding millibels multiplies volumes: a level of -602 (0.5) and a volume of -193 (0.8) give
  // -795 mB, about 0.4.
  return s_levels[type].level + s_volume[type];
}

// ---------------------------------------------------------------------------
// Lifecycle.

void SndSetSystem(uint32_t system) { s_system = system; }
void SndSetWindow(void* window) { s_window = window; }

// A seed of 0 asks for a random one. Failures end on the empty device, where later calls still
// work but start no sounds.
void SndInit(uint32_t seed) {
  s_clock = ExeTimeGetMs();
  // All intervals count from now, so the first update does not see a long elapsed time.
  s_prevClock = s_lastRefresh = s_lastTypeUpdate = s_clock;
  s_updated = true;
  s_load = 1.0f;  // a fresh start has every voice free
  s_vars[VAR_STARTED] = 0;
  s_seed = seed ? seed : RandGet();
  SndScriptSeed(s_seed);
  SndCacheSetBudget();
  for (TypeLevel& t : s_levels)
    StartFade(t, 1.0f, 0);

  SndDevice* device = nullptr;
  switch (s_system) {
    case SND_SYSTEM_SILENT: device = SndMuteDevice(); break;
    case SND_SYSTEM_NONE:
      LogMsg(1, "Sound: no sound (empty device)");
      return;
    default: device = RealDevice(false); break;
  }
  if (!device) {
    // No output device: sound stays off on the empty device.
    LogMsg(1, "Sound: no output device for setting %u; sound is off (empty device)", s_system);
    s_device = SndNullDevice();
    return;
  }
  // Set before Init so that SndShutdown, on a failure below, shuts down this device and then
  // returns to the empty one.
  s_device = device;
  device->SetForceStereo(s_forceStereo);
  if (!device->Init()) {
    LogMsg(2, "Sound failed to init");
    SndShutdown();
    return;
  }
  if (!SndDecodeThreadStart()) {
    LogMsg(2, "Sound decode thread failed to init");
    SndShutdown();
    return;
  }
  // Set after both the device and the thread have started, so a failed start does not make
  // SndShutdown stop a thread that is not running.
  s_running = true;
  AfterStart();
  OsSetSoundDeviceInfo(device->GetDeviceName(), device->GetVendorName(), (unsigned)device->GetHardware2dChannels(),
                       (unsigned)device->GetHardware3dChannels(), (unsigned)device->GetEaxLevel());
  // Once these keys exist scripts can write them even when the variable table is full, since
  // SndScriptSetVar refuses only new keys.
  s_vars[VAR_MUSIC_MODE] = 0;
  s_vars[VAR_MUSIC_STATE] = 0;
  s_vars[VAR_MUSIC_FLAG] = 0;
  LogMsg(1, "Sound: started on the %s device", DeviceLabel(device));
}

// Order matters: instances sit in the lists of cache entries and hold device voices, so they go
// before the cache, and the cache goes before the device. Handlers and variables are lost too and
// must be set again after the next SndInit.
void SndShutdown() {
  s_handlers.clear();
  s_vars.clear();
  SndSoundDeleteAll();
  SndMusicDeleteAll();
  s_device->ClearSeriousError();
  if (s_running)
    SndDecodeThreadStop();
  SndCacheFreeAll();
  ASSERTMSG(SndSoundCheckListEmpty(), "!s_checkSnd.Head()");
  s_device->Shutdown();
  SndEnvFree();
  SndCategoryFreeAll();
  s_device = SndNullDevice();
  s_running = false;
}

// Swaps the device but, unlike SndShutdown, keeps handlers, variables, the presets and the sound
// instances, dropping just their voices. If the new device or its thread fails to start, it falls
// back to a full shutdown.
void SndReinit() {
  SndSoundResetScripts();
  SndSoundDeleteVoices();
  SndMusicDeleteAll();
  s_device->ClearSeriousError();
  if (s_running)
    SndDecodeThreadStop();
  // Cleared at once so that the SndShutdown calls below do not stop the decode thread a second
  // time.
  s_running = false;
  // Data made by the old device has to go before that device shuts down.
  SndCacheDropDeviceData();
  s_device->Shutdown();
  SndDevice* device = RealDevice(true);
  if (!device) {
    LogMsg(1, "Sound: no output device to restart on; sound is off (empty device)");
    SndShutdown();
    return;
  }
  s_device = device;
  device->SetForceStereo(s_forceStereo);
  if (!device->Init()) {
    LogMsg(2, "Sound failed to re-initialize");
    SndShutdown();
    return;
  }
  if (!SndDecodeThreadStart()) {
    LogMsg(2, "Sound decode thread failed to re-initialize");
    SndShutdown();
    return;
  }
  s_running = true;
  AfterStart();
}

// ---------------------------------------------------------------------------
// Settings.

void SndSetQuality(uint32_t quality) {
  quality = std::min<uint32_t>(quality, 4);
  if (quality == s_quality)
    return;
  s_quality = quality;
  s_row = QUALITY[quality];
  UpdateChannelCount();
}
uint32_t SndGetQuality() { return s_quality; }

void SndSetHardwareAcceleration(bool on) {
  bool changed = on != s_hardware;
  s_hardware = on;
  // Must precede Restart, as RealDevice chooses by the channel mode.
  UpdateChannelMode();
  if (changed)
    Restart();
}
bool SndGetHardwareAcceleration() { return s_hardware; }

void SndSetForceStereo(bool on) {
  bool changed = on != s_forceStereo;
  s_forceStereo = on;
  UpdateChannelMode();
  // The device receives the setting in SndReinit just before its Init, hence the restart.
  if (changed)
    Restart();
}
bool SndGetForceStereo() { return s_forceStereo; }

void SndSetEnvironmentEffects(bool on) {
  s_environment = on;
  if (!on)
    SndEnvReset();
}
bool SndGetEnvironmentEffects() { return s_environment; }
void SndSetPlayInBackground(bool on) { s_background = on; }
bool SndGetPlayInBackground() { return s_background; }

void SndSetAppActive(bool active) {
  s_appActive = active;
  SndSoundRecomputeAll();
}

// Hardware and stereo each cause their own restart if they were on. The volumes go back to 0.8,
// the same -193 mB the engine begins with.
void SndRestoreDefaults() {
  s_background = false;
  bool wasHardware = s_hardware;
  s_hardware = false;
  UpdateChannelMode();
  if (wasHardware)
    Restart();
  if (s_environment) {
    s_environment = false;
    SndEnvReset();
  }
  SndSetQuality(2);
  bool wasStereo = s_forceStereo;
  s_forceStereo = false;
  UpdateChannelMode();
  if (wasStereo)
    Restart();
  for (uint32_t t = 0; t < SND_NUM_TYPES; ++t)
    ApplyTypeVolume(t, 0.8f);
}

void SndSetTypeVolume(uint32_t type, float volume) {
  ASSERTMSG(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
  ApplyTypeVolume(type, volume);
}

float SndGetTypeVolume(uint32_t type) {
  ASSERTMSG(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
  // Reads back from whole millibels, so the result can differ slightly from what was set: 0.5 is
  // stored as -602 and returns about 0.50003.
  return std::clamp(SndMbToVolume(s_volume[type]), 0.0f, 1.0f);
}

// Changes the factor without touching the fades, so running ones go on. The new levels reach the
// sounds at the next UpdateTypeLevels, not at once.
void SndSetMasterVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  for (TypeLevel& t : s_levels) {
    t.scale = volume;
    t.dirty = 1;
  }
}

void SndSetTypeScale(uint32_t type, float scale, uint32_t fadeMs) {
  ASSERTMSG(type < SND_NUM_TYPES, "type < SND_NUM_TYPES");
  ASSERTMSG(scale >= 0.0f && scale <= 1.0f, "scale >= 0.0f && scale <= 1.0f");
  StartFade(s_levels[type], scale, fadeMs);
}

void SndSetRolloff(float rolloff, float minScale, float maxScale, float minDistance) {
  ASSERTMSG(rolloff >= 0, "rolloff >= 0");
  ASSERTMSG(rolloff <= 10, "rolloff <= 10");
  // The distance at which the largest scale is reached, kept squared so it can be compared without
  // a root. The start values give 100 * 1080 = 108000.
  float d = maxScale * minDistance;
  s_maxDistance2 = d * d;
  s_refreshRequested = true;
  s_device->Set3dSettings(rolloff, minScale, maxScale, minDistance);
}

void SndSetListener(const float position[3], const float forward[3]) {
  // Set by each call, even when the move is too small to be stored; SndUpdate does not refresh
  // until it is set.
  s_listenerMoved = true;
  float d2 = 0, dot = 0;
  for (int i = 0; i < 3; ++i) {
    float d = position[i] - s_listener[i];
    d2 += d * d;
    dot += forward[i] * s_forward[i];
  }
  // Small moves add up, because the stored position stays where it was last accepted. At quality 2
  // a step of 20 units is ignored, but a second one the same way makes 40, over the limit of 24.
  // The turn test expects unit vectors.
  if (d2 > s_row.moveThreshold2 || std::fabs(dot) < s_row.turnThreshold) {
    for (int i = 0; i < 3; ++i) {
      s_listener[i] = position[i];
      s_forward[i] = forward[i];
    }
  }
}

// Returns 4 with sound off, 3 for the silent device, 2 for hardware or DirectSound and 1 for other
// output.
uint32_t SndGetDeviceKind() {
  if (s_device == SndMuteDevice())
    return 3;
  if (s_device != SndNullDevice())
    return s_hardware || s_system == SND_SYSTEM_DSOUND ? 2 : 1;
  return 4;
}
bool     SndDeviceSupportsEax() { return s_device->GetEaxLevel() != 0; }
bool     SndDeviceHas3dChannels() { return s_device->GetHardware3dChannels() > 15; }
uint32_t SndMusicServiceGetState() { return 0; }

// ---------------------------------------------------------------------------
// The per-frame update.

static void UpdateTypeLevels() {
  for (uint32_t type = 0; type < SND_NUM_TYPES; ++type) {
    TypeLevel& t = s_levels[type];
    if (!t.dirty)
      continue;
    // Fade ends may wrap past 2^32: compare by signed difference.
    if ((int32_t)(s_clock - t.fadeEnd) <= 0 && (int32_t)(t.fadeEnd - t.fadeStart) > 0) {
      float d = (float)(t.fadeEnd - t.fadeStart);
      // A fade from 1 to 0 over 400 ms stands at 0.25 after 300 ms; with a master volume of 0.8
      // that is 0.2, or -1397 mB.
      float level = t.from + ((float)(s_clock - t.fadeStart) / d) * (t.to - t.from);
      level = std::clamp(level, 0.0f, 1.0f);
      t.level = SndVolumeToMb(std::clamp(t.scale * level, 0.0f, 1.0f));
    } else {
      // Also reached when only the master volume changed: the settled target is scaled anew once,
      // then the type is done.
      t.level = SndVolumeToMb(std::clamp(t.to * t.scale, 0.0f, 1.0f));
      t.dirty = 0;
    }
    SndSoundReapplyType(type);
  }
}

void SndUpdate() {
  // Read once per update, so every pass and fade in it works with the same time.
  s_clock = ExeTimeGetMs();
  // Before the first start there is no earlier clock to subtract, so the first elapsed time is 0.
  if (!s_updated) {
    s_updated = true;
    s_prevClock = s_clock;
  }
  // The unsigned difference survives a clock wrap. The cap keeps a long stall from pushing
  // elapsed-time steps far ahead; fades measured on s_clock are not held back by it.
  s_frameMs = std::min(s_clock - s_prevClock, MAX_FRAME_MS);
  if (s_device == SndNullDevice()) {
    s_prevClock = s_clock;
    return;
  }
  SndDecodeReap();
  SndSoundCheckPass();
  SndCacheUpdatePending();
  SndSoundSchedulerPass();

  uint32_t d = s_clock - s_lastRefresh;
  if (s_channelMode == 2) {
    // Below quality 2, requests made before the interval is over are dropped, so software
    // refreshes come at most every 200 or 150 ms. At higher qualities an early request goes
    // through.
    if (d >= s_row.refreshSoftware)
      s_refreshRequested = true;
    else if (s_quality < 2)
      s_refreshRequested = false;
  } else if (d >= s_row.refreshHardware) {
    s_refreshRequested = true;
  }
  // Both flags are needed, so without a SndSetListener call no refresh happens. The device gets
  // the listener first, then the blended environment, then the sounds.
  if (s_refreshRequested && s_listenerMoved) {
    s_device->UpdateListener(s_listener, s_forward);
    SndEnvBlend(SndSoundEmitters());
    SndSoundRefresh();
    // Cleared after the refresh, so a request raised while it runs counts as served.
    s_refreshRequested = false;
    s_listenerMoved = false;
    s_lastRefresh = s_clock;
  } else if (s_device == SndMuteDevice()) {
    // The silent device's play positions advance by each update's elapsed
    // time in its listener update: it needs every update, or its sounds
    // would last as many times longer as updates come between refreshes.
    s_device->UpdateListener(s_listener, s_forward);
  }

  SndSoundEnvelopePass();
  SndSoundOcclusionPass();
  SndMusicUpdate();
  if (s_clock - s_lastTypeUpdate >= s_row.fadeInterval) {
    s_lastTypeUpdate = s_clock;
    UpdateTypeLevels();
  }
  SndCacheEvict();

  float used = (float)SndSoundVoicesInUse();
  // Without channels the engine counts as fully busy, which also avoids dividing by 0.
  float busy = s_channelCount ? std::clamp(used / (float)s_channelCount, 0.0f, 1.0f) : 1.0f;
  float free = 1.0f - busy;
  float dt = (float)s_frameMs / 1000.0f;
  // Differences within 0.1 are ignored, so the value does not flicker. It falls by up to 0.5 per
  // second but recovers by at most 0.03: from 1.0 with 0.4 free, a 16 ms update takes off 0.008.
  if (free > s_load + 0.1f)
    s_load += std::min(free - s_load, 0.03f) * dt;
  else if (free < s_load - 0.1f)
    s_load -= std::min(s_load - free, 0.5f) * dt;
  s_load = std::clamp(s_load, 0.0f, 1.0f);
  SndCategoryUpdateLimits(s_load);

  s_device->Update();
  // Checked last, when no pass still needs the device. After the shutdown, later updates return
  // early on the empty device.
  if (s_device->HasSeriousError()) {
    LogMsg(2, "A serious sound error occurred, turning off sound.");
    SndShutdown();
  }
  s_prevClock = s_clock;
}

// ---------------------------------------------------------------------------
// Play and control.

HSound SndCreateWithInfo(const wchar_t* name, SndPlayInfo& info) {
  // May change the caller's info.flags. With sound off a handle is still returned, but no instance
  // is made for it.
  ASSERTMSG(name, "filename");
  CSoundHandle* handle = nullptr;
  HSound        result = nullptr;
  if (info.flags & SND_FLAG_NO_HANDLE) {
    // Nobody could stop a loop that has no handle, so the two flags exclude each other.
    ASSERTMSG((info.flags & SND_FLAG_LOOPING) == 0, "(info.flags & SND_FLAG_LOOPING) == 0");
    info.flags |= SND_FLAG_ONE_SHOT;
  } else {
    handle = new CSoundHandle;
    result = HandleCreate(handle, "HSound", SND_HANDLE_KEY);
  }
  if (s_device == SndNullDevice())
    return result;
  // A distance of 0 means none was given; SndPlay3d sets the flag regardless and relies on this.
  if (info.minDistance == 0)
    info.flags &= ~SND_FLAG_MIN_DISTANCE;
  // Pan and 3-D placement exclude each other, and pan wins.
  if ((info.flags & SND_FLAG_3D) && (info.flags & SND_FLAG_PAN))
    info.flags &= ~SND_FLAG_3D;
  SndCacheCreateSound(name, handle, info.flags, info);
  return result;
}

HSound SndPlay(const wchar_t* fileName, uint32_t flags) {
  // The refused flags include those whose values, such as pan, pitch or position, this call has no
  // parameter for.
  ASSERTMSG(!(flags & SND_PLAY_NOT_ALLOWED), "! (flags & NOT_ALLOWED)");
  SndPlayInfo info;
  info.flags = flags;
  return SndCreateWithInfo(fileName, info);
}

HSound SndPlay3d(const wchar_t* fileName, uint32_t flags, const float position[3], float minDistance) {
  ASSERTMSG(!(flags & SND_PLAY3D_NOT_ALLOWED), "! (flags & NOT_ALLOWED)");
  SndPlayInfo info;
  info.flags = flags | SND_FLAG_3D | SND_FLAG_MIN_DISTANCE;
  for (int i = 0; i < 3; ++i)
    info.position[i] = position[i];
  info.minDistance = minDistance;
  return SndCreateWithInfo(fileName, info);
}

void SndStart(HSound) {}

// A handle without an instance is ignored. The fade takes its own reference on the buffer, so the
// tail plays on after the instance is deleted; with no fade or no buffer yet, the sound ends with
// the delete.
void SndStop(HSound sound, uint32_t fadeMs) {
  CSoundBase* b = SndHandleInstance(sound);
  if (!b)
    return;
  if (void* script = b->GetScript())
    SndScriptStop(static_cast<CSndScriptContext*>(script), fadeMs);
  if (fadeMs && b->GetBuffer())
    SndDecodeFade(b->GetBuffer(), fadeMs, b->GetAttenuation());
  delete b;
}

void SndStopAll(uint32_t fadeMs) {
  SndSoundFadeAll(fadeMs);
  SndMusicStopAll(fadeMs);
  SndMusicDeleteAll();
}

// True for as long as the instance exists, which includes one still queued for a voice.
bool SndIsPlaying(HSound sound) { return SndHandleInstance(sound) != nullptr; }

void SndSetVolume(HSound sound, float volume) {
  ASSERTMSG(volume >= 0.0f, "volume >= SND_MIN_VOLUME");
  ASSERTMSG(volume <= 1.0f, "volume <= SND_MAX_VOLUME");
  if (CSoundBase* s = SndHandleInstance(sound))
    s->SetVolume(volume);
}

bool SndSetPosition(HSound sound, const float position[3]) {
  CSoundBase* s = SndHandleInstance(sound);
  if (!s)
    return false;
  s->SetPosition(position);
  return true;
}

void SndSetScriptVar(HSound sound, uint32_t key, uint32_t value) {
  CSoundBase* s = SndHandleInstance(sound);
  // Sounds without a script ignore the call.
  if (!s || !s->GetScript())
    return;
  SndScriptSetVar(static_cast<CSndScriptContext*>(s->GetScript()), key, (int32_t)value);
}

float SndGetLevel(HSound sound) {
  CSoundBase* s = SndHandleInstance(sound);
  return s ? s->GetLevel() : 0.0f;
}

float SndGetTimeLeft(HSound sound) {
  CSoundBase* s = SndHandleInstance(sound);
  return s ? s->GetTimeLeft() : 0.0f;
}

void SndDetach(HSound sound) {
  if (CSoundBase* s = SndHandleInstance(sound))
    s->Detach();
}

// ---------------------------------------------------------------------------
// Variables, music, handlers.

void SndScriptSetVar(uint32_t key, uint32_t value) {
  // Scripts make variables of any key: their number is bounded.
  if (s_vars.size() >= SND_MAX_GLOBAL_VARS && s_vars.find(key) == s_vars.end()) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(1, "Sound: %u sound-script variables are set; further ones are dropped", SND_MAX_GLOBAL_VARS);
    }
    return;
  }
  // Past the limit check, so a known key can be updated even when the table is full. Mode and flag
  // are also passed to the music code; other keys are just stored.
  s_vars[key] = (int32_t)value;
  if (key == VAR_MUSIC_MODE)
    SndMusicStoreMode(value);
  else if (key == VAR_MUSIC_FLAG)
    SndMusicStoreFlag(value);
}

// Unset variables read as 0. find is used because operator[] would insert the key and use up room
// under the limit.
int32_t SndScriptGetVar(uint32_t key) {
  auto found = s_vars.find(key);
  return found != s_vars.end() ? found->second : 0;
}

// Keeps the music code and the variables scripts read in step. The state bits go to the variable
// alone.
void SndMusicSetMode(uint32_t mode, uint32_t stateBits) {
  SndMusicStoreMode(mode);
  s_vars[VAR_MUSIC_MODE] = (int32_t)mode;
  s_vars[VAR_MUSIC_STATE] = (int32_t)stateBits;
}

void SndMusicSetFlag(uint32_t value) {
  SndMusicStoreFlag(value);
  s_vars[VAR_MUSIC_FLAG] = (int32_t)value;
}

uint32_t SndGetMusicMode() { return (uint32_t)SndScriptGetVar(VAR_MUSIC_MODE); }
void     SndSetMapId(uint32_t mapId) { s_mapId = mapId; }

void SndRegisterHandler(SndHandlerProc fn, uint32_t id, void* user) {
  ASSERTMSG(fn, "fn");
  // Registering an id again replaces its handler. The user pointer must stay valid until the id is
  // unregistered or the engine shuts down.
  s_handlers[id] = {fn, user};
}
void SndUnregisterHandler(uint32_t id) { s_handlers.erase(id); }
void SndInvokeHandler(uint32_t id) {
  auto found = s_handlers.find(id);
  if (found != s_handlers.end())
    found->second.fn(found->second.user);
}

uint32_t SndGetStat(uint32_t index) {
  // Index 3 and those above 4 have no counter and give 0.
  switch (index) {
    case 0: return SndSoundVoicesInUse();
    case 1: return SndSoundStreamingCount();
    case 2: return SndSoundScriptedCount();
    case 4: return SndDecodeGetInProgress();
    default: return 0;
  }
}
