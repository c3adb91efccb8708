#pragma once
// The decode thread "DsDecodeThread": decodes whole sound files into device
// buffers, feeds streaming buffers and fades out stopped buffers. Work items
// are decode tasks in one list shared with the game thread under a lock; the
// game thread creates and polls them through HDecodeTask handles and deletes
// finished ones when it reaps.
//
// Sound files are MP3 data, optionally behind an 11-byte header: "AMP", the
// 32-bit little-endian count of sample frames to drop at the start (encoder
// delay) and the count to drop at the end (padding).

#include <cstdint>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/sound/snddev.h"

typedef HandleRec* HDecodeTask;  // 'sdec'
constexpr uint32_t SND_DECODE_KEY = HandleKey("sdec");

struct SndDevSound;
class CSndFilter;

enum : uint32_t {
  SND_AMP_HEADER_BYTES = 11,
  // Data of at most this many bytes is decoded whole.
  SND_STREAM_MIN_BYTES = 0x40000,
  // Decoded PCM of one file is at most this (longer data streams).
  SND_PCM_MAX_BYTES = 64u << 20,
  // Chunks in a streaming buffer.
  SND_STREAM_CHUNKS = 152,
  SND_STREAM_DELAY_MS = 166,
  SND_FADE_DELAY_MS = 50,
};

// The header of a sound file; false when the data has none.
struct SndAmpHeader {
  uint32_t delay;
  uint32_t padding;
};
bool SndReadAmpHeader(const void* data, uint32_t size, SndAmpHeader* header);

// Game thread. Start sets up the MP3 decoder and starts the thread; Stop waits
// for it and deletes every task.
bool SndDecodeThreadStart();
void SndDecodeThreadStop();
bool SndDecodeThreadRunning();

// A stream task (flags with SND_FLAG_STREAMING) or a whole-file decode over
// the data, which stays alive through a duplicate of the file handle (none:
// the caller keeps the data alive until the task is deleted). The meter, when
// given, is fed the PCM (the task takes a reference).
HDecodeTask SndDecodeStart(HFile file, const void* data, uint32_t size, uint32_t flags, CSndFilter* meter);
// A stream task over the external music service's stream (its id).
HDecodeTask SndDecodeStartService(uint32_t stream);
// Bytes the service stream tasks have read, for diagnostics and tests.
uint64_t    SndDecodeServiceBytes();
// False until the task has finished; then the buffer with a new device
// reference (none when the task made none), its size and format. The handle
// is closed then unless the task streams and has a buffer.
bool SndDecodePoll(HDecodeTask task, SndDevSound** buffer, uint32_t* size, SndWaveFormat* wfx);
// Fades the buffer out from baseMb over fadeMs (> 0), holding a device
// reference until the fade ends.
void SndDecodeFade(SndDevSound* buffer, uint32_t fadeMs, int32_t baseMb);
// Called when the task is deleted (at once when it is already gone).
typedef void (*SndDecodeDoneProc)(void* user);
void SndDecodeSetDoneCallback(HDecodeTask task, SndDecodeDoneProc proc, void* user);
// Whether the data streams: above 256 KiB, unless the sound loops and its
// header trims samples (decoded whole for a gapless loop) and its PCM, as the
// first frame's length and rate tell, would fit the whole-file cap.
bool SndDecodeIsStreamable(const void* data, uint32_t size, uint32_t flags);
// Deletes finished tasks nobody waits for (at most every 166 ms).
void SndDecodeReap();
// As SndDecodeReap, now.
void SndDecodeReapNow();
// Whole-file decodes started and not yet finished or deleted.
uint32_t SndDecodeGetInProgress();
// Closes a task handle the caller no longer polls (null does nothing): a
// stream's task then ends at its next run.
void SndDecodeClose(HDecodeTask task);
// Tasks queued or finished and not yet deleted.
uint32_t SndDecodeTaskCount();

// Tests: tasks use this device instead of the engine's (none: the engine's).
void SndDecodeSetTestDevice(SndDevice* device);
// Tests: one pass over the tasks on the calling thread (the thread is not
// running); the pass's timeout.
uint32_t SndDecodeRunPass();
