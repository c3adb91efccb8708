#pragma once
// The binding of the optional external music service: the Cantaria
// service's library cn_Orvanta.dll, found through the registry value
// "MusicPath" of "Software\Cantaria" (HKLM, then HKCU). When it loads and
// initialises, music asks it for a generated PCM stream first. The binding
// opens and closes on the game thread while the decode thread is stopped;
// the stream's format and data are read on the decode thread.

#include <cstdint>

#include "engine/sound/snddev.h"

// The entry points the library exports, by name, in binding order. They
// use the C calling convention. The start block is six int32 values:
// {1, music mode, music flag, p2, p3, p4}.
extern "C" {
typedef int32_t (*ArtistryInitializeFn)(void);
typedef void (*ArtistryDestroyFn)(void);
typedef void (*ArtistrySetLoggingFn)(int32_t level);
typedef int32_t (*ArtistryStartFn)(const int32_t* block);
typedef void (*ArtistryStopFn)(void);
// Fills the 18-byte wave format record; nonzero on success.
typedef int32_t (*ArtistryGetFormatFn)(SndWaveFormat* format);
// Writes up to `bytes` bytes of PCM; the count written (0: none now or the
// end).
typedef int32_t (*ArtistryGetDataFn)(void* dest, int32_t bytes);
// The stream's volume offset in mB.
typedef int32_t (*ArtistryGetVolumeFn)(void);
}

enum : uint32_t {
  ARTISTRY_STATE_ABSENT = 0,
  ARTISTRY_STATE_FOUND = 1,
  ARTISTRY_STATE_READY = 2,
  ARTISTRY_STATE_STREAMING = 3,
};

constexpr unsigned ARTISTRY_START_WORDS = 6;

// True when the library is ready.
bool     ArtistryOpen();
void     ArtistryClose();
// A new stream id (never reused while the library is open), or 0.
uint32_t ArtistryStartStream(const int32_t block[ARTISTRY_START_WORDS]);
void     ArtistryStopStream(uint32_t id);
bool     ArtistryGetStreamFormat(uint32_t id, SndWaveFormat* format);
// Bytes delivered into dest, at most `bytes`; 0 for any id but the current.
uint32_t ArtistryReadStream(uint32_t id, void* dest, uint32_t bytes);
int32_t  ArtistryGetStreamVolume(uint32_t id);
// 0 absent, 1 found, 2 ready, 3 streaming.
uint32_t SndGetMusicServiceState();

// How the binding reaches the system; the platform's own by default.
struct ArtistryOs {
  // The folder registered as "MusicPath", at most chars - 1 characters,
  // empty when there is none.
  void (*readMusicPath)(wchar_t* dest, unsigned chars);
  // The library at the path, or null.
  void* (*load)(const wchar_t* path);
  void* (*resolve)(void* library, const char* name);
  void (*release)(void* library);
};
// Tests: null restores the platform's.
void ArtistrySetOs(const ArtistryOs* os);
