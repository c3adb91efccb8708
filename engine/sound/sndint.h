#pragma once
// The sound engine's inside: play flags and the play info record, the
// engine's state as the cache, the decode thread and the devices read it,
// sound instances as the cache drives them, and the cache entry as the
// instances use it. Game thread only unless a declaration says otherwise.

#include <cstdint>
#include <vector>

#include "base/rtl/list.h"
#include "engine/sound/snd.h"
#include "engine/sound/snddev.h"

// ---------------------------------------------------------------------------
// Play flags. The type is in the low four bits.
enum : uint32_t {
  SND_FLAG_TYPE_MASK = 0x0F,
  SND_FLAG_LOOPING = 0x10,
  SND_FLAG_SINGLE = 0x20,
  SND_FLAG_NO_HANDLE = 0x40,
  SND_FLAG_VOLUME_OFFSET = 0x80,
  SND_FLAG_PAN = 0x100,
  SND_FLAG_PITCH = 0x200,
  SND_FLAG_3D = 0x400,
  SND_FLAG_MOVING = 0x800,
  SND_FLAG_MIN_DISTANCE = 0x1000,
  SND_FLAG_PRIORITY = 0x2000,
  SND_FLAG_TIMED = 0x4000,
  SND_FLAG_NO_INTERRUPT = 0x8000,
  SND_FLAG_LEVEL_METER = 0x10000,
  SND_FLAG_CATEGORY = 0x40000,
  SND_FLAG_VOLUME_ENVELOPE = 0x80000,
  SND_FLAG_PITCH_ENVELOPE = 0x100000,
  SND_FLAG_PAN_ENVELOPE = 0x200000,
  SND_FLAG_ANY_ENVELOPE = 0x380000,
  SND_FLAG_LOCAL_MUSIC = 0x10000000,
  SND_FLAG_COUNTED = 0x20000000,
  SND_FLAG_STREAMING = 0x40000000,
  SND_FLAG_ONE_SHOT = 0x80000000,
};
// Flags a caller may not pass.
constexpr uint32_t SND_PLAY_NOT_ALLOWED = 0xF0001F80;
constexpr uint32_t SND_PLAY3D_NOT_ALLOWED = 0xF0000380;
// The flags that tell cache entries of one file apart: pan, pitch, 3-D.
constexpr uint32_t SND_CACHE_FLAG_MASK = 0x700;

constexpr uint32_t SND_NUM_TYPES = 5;
constexpr int32_t  SND_MB_SILENT = -10000;

// ---------------------------------------------------------------------------
// Envelopes: keys at times (ms from the start) with values between which the
// envelope interpolates linearly (integer envelopes truncate).
template <class T>
struct SndEnvelopeKey {
  T        value;
  uint32_t time;
};

template <class T>
struct SndEnvelope {
  std::vector<SndEnvelopeKey<T>> keys;
  uint32_t                       index = 0;
  uint32_t                       elapsed = 0;

  // False for a key earlier than the last; a first key after time 0 gets a
  // key of its value at time 0 before it.
  bool AddKey(T value, uint32_t time);
  // The value at time 0 (0 without keys).
  T    Start() const;
  // Adds ms to the elapsed time and returns the value there (the last key's
  // past the end). Needs keys.
  T    Advance(uint32_t ms);
  bool AtEnd() const { return keys.empty() || index + 1 >= keys.size(); }
};

// The play info record: the caller's request, copied into each instance.
struct SndPlayInfo {
  uint32_t flags = 0;
  int32_t  volumeOffset = 0;  // mB, with SND_FLAG_VOLUME_OFFSET or the envelope
  int32_t  volume = 0;        // mB, SndSetVolume
  int32_t  attenuation = 0;   // mB, the effective value last pushed
  float    pan = 0;           // -1..1
  float    pitch = 0;         // frequency ratio 0.2..2
  float    minDistance = 0;   // with SND_FLAG_MIN_DISTANCE
  uint32_t duration = 0;      // ms, with SND_FLAG_TIMED
  float    position[3] = {0, 0, 0};
  int32_t  category = 0;  // with SND_FLAG_CATEGORY
  uint32_t scriptDepth = 0;  // nesting level of a script's child sound
  SndEnvelope<int32_t> volumeEnvelope;
  SndEnvelope<float>   pitchEnvelope;
  SndEnvelope<float>   panEnvelope;
};

// ---------------------------------------------------------------------------
// Engine state (sndmain).

// One row of the quality table.
struct SndQualityRow {
  uint32_t maxDecodes;
  uint32_t fadeInterval;      // ms, fades and envelopes
  uint32_t refreshSoftware;   // ms
  uint32_t refreshHardware;   // ms
  uint32_t decodeSteps;       // whole-file decode steps per run
  float    moveThreshold2;    // squared world units
  float    turnThreshold;     // cosine
  uint32_t channels;
};

// The current device; the empty device while sound is off. Any thread.
SndDevice*           SndGetDevice();
bool                 SndIsDisabled();
// The clock of the current update (ms) and its elapsed time (0..200 ms).
uint32_t             SndGetClock();
uint32_t             SndGetUpdateElapsed();
const SndQualityRow& SndGetQualityRow();
uint32_t             SndGetChannelMode();
uint32_t             SndGetChannelCount();
float                SndGetLoadFactor();
float                SndGetMaxDistance2();
void                 SndGetListener(float position[3], float forward[3]);
bool                 SndIsAppActive();
bool                 SndGetPlayInBackground();
void                 SndRequestRefresh();
// The level of type t plus its user volume, mB.
int32_t              SndGetTypeAttenuation(uint32_t type);
void*                SndGetWindow();
// Tests: the device SndInit and SndReinit take for every setting but none
// (4) and silent (3); null: the output devices (none are built yet).
void                 SndSetOutputDeviceOverride(SndDevice* device);

// ---------------------------------------------------------------------------
// Sound instances (sndsound).

class CSndCache;
class CSoundHandle;

// A sound instance as the cache sees it. Deleting it (delete) takes it out
// of every list and releases its voice.
class CSoundBase {
 public:
  virtual ~CSoundBase() = default;
  virtual void  Detach() = 0;
  virtual void  SetPosition(const float position[3]) = 0;
  virtual void  SetVolume(float volume) = 0;
  virtual void* GetScript() = 0;
  virtual SndDevSound* GetBuffer() = 0;
  virtual int32_t GetAttenuation() = 0;
  virtual bool  IsCulled() = 0;
  // Streaming entries: starts or polls the instance's stream; 1 once its
  // buffer is there.
  virtual int   StartStream() = 0;
  // False when the sound cannot start: the caller deletes it.
  virtual bool  TryStart() = 0;
  virtual bool  IsPlaying() = 0;
  // False when the script cannot start: the caller deletes the sound.
  virtual bool  StartScript() = 0;
  virtual void  ReapplyType(uint32_t type) = 0;
  virtual int32_t GetVolume() = 0;
  virtual float GetLevel() = 0;
  virtual float GetTimeLeft() = 0;
  virtual void  ResetScript() = 0;

  CListLink m_entryLink;  // in its cache entry's sound list
};
typedef LIST_DECLARE(CSoundBase, m_entryLink) SndEntrySoundList;

// A new instance of the entry (joining its sound list), queued for a voice.
// flags replace the info's flags.
CSoundBase* SndCreateInstance(CSndCache* entry, CSoundHandle* handle, const SndPlayInfo& info, uint32_t flags);

// ---------------------------------------------------------------------------
// A cache entry as its instances use it (the cache implements it).

typedef HandleRec* HDecodeTask;

class CSndCache {
 public:
  virtual ~CSndCache() = default;
  // The sound list: adding takes the entry off the idle list; an entry left
  // without sounds joins it.
  virtual void  AddSound(CSoundBase* sound) = 0;                 // 1
  virtual void  RemoveSound(CSoundBase* sound) = 0;              // 2
  // A stream buffer's bytes leave the cache total.
  virtual void  ReturnStreamBytes() = 0;                         // 3
  virtual const SndWaveFormat& GetFormat() = 0;                  // 4
  virtual const wchar_t* GetName() = 0;                          // 5
  virtual uint32_t GetFlags() = 0;                               // 6
  // A duplicate of the master buffer for a new instance, or none.
  virtual SndDevSound* GetBuffer() = 0;                          // 7
  virtual HDecodeTask StartStreamTask() = 0;                     // 8
  // True once the stream task opened its stream; *buffer its buffer (with a
  // reference for the caller) or none.
  virtual bool  PollStreamTask(HDecodeTask task, SndDevSound** buffer) = 0;  // 9
  virtual void  MarkFailed() = 0;                                // 10
  virtual void  AddStreamBytes() = 0;                            // 11
  virtual void  AdvanceMeter(uint32_t ms) = 0;                   // 12
  virtual float GetLevel() = 0;                                  // 13
  virtual bool  HasScript() = 0;                                 // 14
  // The bytes of the loaded buffer (0 before it is loaded).
  virtual uint32_t GetBufferBytes() = 0;                         // 15
};

// ---------------------------------------------------------------------------
// Provided by the cache and the decode thread (sndcache, sndthread); the API
// calls them.

// Finds or makes the entry for the name and flags and starts an instance.
// Plays a sound with a full play info (sound scripts' children); none for
// the no-handle flag.
HSound   SndCreateWithInfo(const wchar_t* name, SndPlayInfo& info);
// The compiled script of a script entry (none otherwise).
class CSndScriptCode;
CSndScriptCode* SndCacheGetScriptCode(CSndCache* entry);
void     SndCacheCreateSound(const wchar_t* name, CSoundHandle* handle, uint32_t flags, const SndPlayInfo& info);
void     SndCacheSetBudget();
void     SndCacheUpdatePending();
void     SndCacheEvict();
void     SndCacheDropDeviceData();
void     SndCacheFreeAll();
bool     SndDecodeThreadStart();
void     SndDecodeThreadStop();
void     SndDecodeReap();
// Fades the buffer out over ms (> 0) from the base attenuation; takes a
// device reference of its own.
void     SndDecodeFade(SndDevSound* buffer, uint32_t ms, int32_t baseMb);
// Whole-file decodes in progress.
uint32_t SndDecodeGetInProgress();
void     SndDecodeClose(HDecodeTask task);
