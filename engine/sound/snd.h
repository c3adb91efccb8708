#pragma once
// Sound: what start-up and the application-active state use of it.

#include <cstdint>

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
