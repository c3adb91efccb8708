#pragma once
// Music: streamed type-3 sounds in a queue where at most one plays; each
// record runs open, load, play, stopping and done. Music comes from the
// external music service when it is ready and the request is not local,
// otherwise from the archive or disk. Game thread only.

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/sound/sndint.h"

DECLARE_HANDLE_TYPE(HMusic);  // 'amus'; closing it stops the music

HMusic   SndMusicCreate(const wchar_t* name, const SndPlayInfo& info);
void     SndMusicUpdate();
// Stops the current music over fadeMs (at most 3,500; 0: at once) and
// deletes the queued ones.
void     SndMusicStopAll(uint32_t fadeMs);
void     SndMusicStop();
void     SndMusicDeleteAll();
bool     SndMusicIsPlaying(HMusic music);
void     SndMusicSetVolume(HMusic music, float volume);
void     SndMusicReapplyType(uint32_t type);
uint32_t SndMusicGetStateBits();
// The service start block's script parameters (script opcode 26).
void     SndMusicSetParams(int32_t p2, int32_t p3, int32_t p4);
// The music mode and flag the start block carries (set through the API).
void     SndMusicStoreMode(uint32_t mode);
void     SndMusicStoreFlag(uint32_t flag);

// Tests: the queue's records in order (the head is the current music).
struct SndMusicRecordState {
  uint32_t state;
  uint32_t fadeMs;
  bool     hasBuffer;
  bool     service;
};
uint32_t SndMusicQueueLength();
SndMusicRecordState SndMusicGetRecord(uint32_t index);
