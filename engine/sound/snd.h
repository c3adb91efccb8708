#pragma once
// Sound: the engine's face. Start-up chooses the device and calls SndInit,
// the root frame calls SndUpdate every frame, and the rest of the program
// plays sounds through HSound handles. Game thread only.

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
// name ids.
enum : uint32_t {
  SND_VAR_ASIO = 0x30027BEA,
  SND_VAR_WINMM = 0x30311CD0,
  SND_VAR_FAST_BUFFER = 0x636FFF0F,
};

// ---- Lifecycle and settings ----
// Chosen before SndInit.
void SndSetSystem(uint32_t system);
// The sound categories from their archive file (175192).
void SndCategoryLoad();
// The reverb environment presets from a profile file (the start-up's:
// archive file 175191); true when at least one was loaded.
bool SndEnvLoad(const wchar_t* fileName);
// Starts the device; seed 0 takes one from the game's random generator.
void SndInit(uint32_t seed);
// Accepts a sound system that was never started.
void SndShutdown();
void SndReinit();
void SndSetAppActive(bool active);
// The window the sound device follows (null: none).
void  SndSetWindow(void* window);
// Per-frame step; SndGetClock gives its time.
void     SndUpdate();

// Volumes 0..1; types: 0 background, 1 effect, 2 UI, 3 music, 4 dialog.
void     SndSetMasterVolume(float volume);
void     SndSetTypeVolume(uint32_t type, float volume);
float    SndGetTypeVolume(uint32_t type);
// Fades the level of a type to scale (0..1) over fadeMs.
void     SndSetTypeScale(uint32_t type, float scale, uint32_t fadeMs);
void     SndSetQuality(uint32_t quality);
uint32_t SndGetQuality();
void     SndSetForceStereo(bool on);
bool     SndGetForceStereo();
void     SndSetHardwareAcceleration(bool on);
bool     SndGetHardwareAcceleration();
void     SndSetEnvironmentEffects(bool on);
bool     SndGetEnvironmentEffects();
void     SndSetPlayInBackground(bool on);
bool     SndGetPlayInBackground();
// Background play, hardware acceleration and environment effects off,
// quality 2, force stereo off, every type volume 0.8.
void     SndRestoreDefaults();
// The 3-D distance model: roll-off factor 0..10, the minimum and maximum
// distance scales and the default minimum distance (game units).
void     SndSetRolloff(float rolloff, float minScale, float maxScale, float minDistance);
void     SndSetListener(const float position[3], const float forward[3]);

// The kind of sound output in use: 1 audio kit, 2 DirectSound, 3 silent,
// 4 none.
uint32_t SndGetDeviceKind();
bool     SndDeviceSupportsEax();
// More than 15 hardware 3-D channels.
bool     SndDeviceHas3dChannels();
// The external music service's state: 1, 2 or 3 when there is one.
uint32_t SndGetMusicServiceState();

// The map's queries that occlusion needs, handed over by the start-up (the
// map's MapIsCreated and MapSightTest); without them nothing is occluded.
typedef bool (*SndMapIsCreatedProc)();
// True when the line is blocked, with the fraction of the way at the hit.
typedef bool (*SndMapSightTestProc)(const float from[3], const float to[3], uint32_t flags, float* fraction,
                                    float limit);
void SndSetMapQueries(SndMapIsCreatedProc isCreated, SndMapSightTestProc sightTest);

// ---- Play and control ----
// Plays a 2-D sound file with the play flags; none with the no-handle flag
// (0x40).
HSound SndPlay(const wchar_t* fileName, uint32_t flags);
// Plays the file at the position (3 floats) with its own minimum distance.
HSound SndPlay3d(const wchar_t* fileName, uint32_t flags, const float position[3], float minDistance);
// Sounds start when created; nothing to do for a sound that plays.
void   SndStart(HSound sound);
// Stops the sound (fading over fadeMs, 0 at once); the handle stays open.
void   SndStop(HSound sound, uint32_t fadeMs);
void   SndStopAll(uint32_t fadeMs);
bool   SndIsPlaying(HSound sound);
void   SndSetVolume(HSound sound, float volume);
// Moves a playing sound: false once it has ended.
bool   SndSetPosition(HSound sound, const float position[3]);
// Sets a variable of the sound's script (nothing without one).
void   SndSetScriptVar(HSound sound, uint32_t key, uint32_t value);
// The sound's output level (0 once it has ended).
float  SndGetLevel(HSound sound);
// Seconds of the sound's data left after its play cursor (its buffer's
// length and play position, by the data's byte rate): 0 once it has ended,
// while it has no buffer (loading, culled, or a script that plays other
// sounds) or when the device cannot read the cursor. A looping sound
// answers the rest of the pass, a streamed one the rest of its buffer.
float  SndGetTimeLeft(HSound sound);
// The sound plays on and ends by itself; the handle stays open (HandleClose).
void   SndDetach(HSound sound);

// ---- Variables, music, handlers ----
void     SndScriptSetVar(uint32_t key, uint32_t value);
int32_t  SndScriptGetVar(uint32_t key);
void     SndMusicSetMode(uint32_t mode, uint32_t stateBits);
void     SndMusicSetFlag(uint32_t value);
uint32_t SndGetMusicMode();
void     SndSetMapId(uint32_t mapId);
typedef void (*SndHandlerProc)(void* user);
void     SndRegisterHandler(SndHandlerProc fn, uint32_t id, void* user);
void     SndUnregisterHandler(uint32_t id);
void     SndInvokeHandler(uint32_t id);
// 0 voices in use, 1 streaming voices, 2 scripted sounds, 4 decodes in
// progress; other indices 0.
uint32_t SndGetStat(uint32_t index);

// Millibels of a linear volume 0..1 (below 0.01: -10,000) and back.
int32_t SndVolumeToMb(float volume);
float   SndMbToVolume(int32_t mb);

// ---- Categories ----
// The id of a category name (up to seven characters).
uint32_t SndCategoryIdFromName(const wchar_t* name);
// Category levels -4000..0 by name hash, for the developer dialog (not kept:
// 0).
int32_t  SndCategoryGetLevel(uint32_t nameHash);
void     SndCategorySetLevel(uint32_t nameHash, int32_t level);
