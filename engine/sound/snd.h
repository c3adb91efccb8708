#pragma once
// Sound: what start-up and the application-active state use of it.

#include <cstdint>

#include "base/rtl/handle.h"

DECLARE_HANDLE_TYPE(HSound);  // 'asnd'

enum : uint32_t {
  SND_SYSTEM_AUTO = 0,
  SND_SYSTEM_AUDIO_KIT = 1,
  SND_SYSTEM_DSOUND = 2,
  SND_SYSTEM_SILENT = 3,
  SND_SYSTEM_NONE = 4,
};

// Sound-script variables set from the options, keyed by the sound engine's
// name hashes.
enum : uint32_t {
  SND_VAR_ASIO = 0x30027BEA,
  SND_VAR_WINMM = 0x30311CD0,
  SND_VAR_FAST_BUFFER = 0x636FFF0F,
};

// Chosen before SndInit.
void SndSetSystem(uint32_t system);
void SndScriptSetVar(uint32_t nameHash, uint32_t value);
// The sound-category and reverb profiles from their archive files.
void SndLoadCategories();
void SndLoadReverb();
void SndInit(uint32_t flags);
// Accepts a sound system that was never started.
void SndShutdown();
void SndSetAppActive(bool active);

// Declared here for callers; built with the sound system.
void SndUpdate();
void SndStopAll(uint32_t fadeMs);
void SndSetMapId(uint32_t mapId);
void SndMusicSetMode(uint32_t mode, uint32_t value);
// The window the sound device follows (null: none).
void      SndSetWindow(void* window);
// Plays a 2-D sound file; its handle (0: none).
uintptr_t SndPlay(const wchar_t* fileName, uint32_t flags);
// Volumes 0..1 (the master volume is clamped); types: 0 background,
// 1 effect, 2 UI, 3 music, 4 dialog.
void      SndSetMasterVolume(float volume);
void      SndSetTypeVolume(uint32_t type, float volume);
void      SndSetQuality(uint32_t quality);
void      SndSetOptimizeStereo(bool on);
void      SndSetHardware3d(bool on);
void      SndSetEax(bool on);
void      SndSetGlobalFocus(bool on);

// Declared here for callers; built with the sound system.
void      SndSetListener(const float position[3], const float forward[3]);

// Declared here for callers; built with the sound system (the sound options).
float    SndGetTypeVolume(uint32_t type);
uint32_t SndGetQuality();
bool     SndGetOptimizeStereo();
bool     SndGetHardware3d();
bool     SndGetEax();
bool     SndGetGlobalFocus();
// Global focus, hardware 3-D and environmental effects off, quality 2,
// optimise-for-stereo off, every type volume 0.8.
void     SndResetSettings();
// The kind of sound output in use (1..4).
uint32_t SndGetDeviceKind();
bool     SndDeviceSupportsEax();
// More than 15 channels.
bool     SndDeviceHas3dChannels();
// The external music service's state: 1, 2 or 3 when there is one.
uint32_t SndMusicServiceGetState();
// Declared here for callers; built with the sound system's distance model
// and categories.
// The 3-D distance model: roll-off factor 0..10, the minimum and maximum
// distances as ratios of the default distance (game units).
void    SndSet3dRolloff(float rolloff, float minRatio, float maxRatio, float defaultDistance);
// A sound category's level -4000..0 by its name hash (StrHash).
int32_t SndCategoryGetLevel(uint32_t nameHash);
void    SndCategorySetLevel(uint32_t nameHash, int32_t level);

// Positioned sounds. SndPlay3d plays the file at the position (3 floats) with
// its own minimum distance; none when it cannot. SndSetScriptVar sets a
// variable of the sound's script (nothing without one). SndSetPosition moves
// a playing sound: false once it has ended.
HSound SndPlay3d(const wchar_t* fileName, uint32_t flags, const float position[3], float minDistance);
void   SndSetScriptVar(HSound sound, uint32_t key, uint32_t value);
bool   SndSetPosition(HSound sound, const float position[3]);
