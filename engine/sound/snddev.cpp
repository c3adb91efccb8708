// The silent device ("mute"): sounds keep their play state and a play
// position that the listener update advances by the update's elapsed time,
// but no sample is ever kept or output. The empty device: every operation
// does nothing and Init fails; it is the device while sound is off.
#include <algorithm>
#include <atomic>

#include "base/os/critsect.h"
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/list.h"
#include "engine/sound/sndint.h"



namespace {

// In bytes: 44,100 frames of 4 bytes make 176,400 a second, times 25. Init reserves this much up
// front, so a Lock of fewer bytes does not reallocate.
constexpr uint32_t SCRATCH_RESERVE = 4410000;  // 25 s of 44.1 kHz 16-bit stereo
// Added on top of the request when Lock grows the scratch, so a repeated lock of the same size
// finds it large enough and does not grow it again.
constexpr uint32_t SCRATCH_SLACK = 4096;

// The silent device's record behind a SndDevSound. It starts with one reference, is linked into
// the live list by CreateSound, and is deleted by the Release that drops the last reference.
struct CMuteSound : SndDevSound {
  std::atomic<int32_t> refCount{1};
  CListLink            link;
  SndWaveFormat        format{};
  uint32_t             flags = 0;
  int32_t              playing = 0;
  // Set from the create flags; EndLoop clears it while the sound keeps playing.
  int32_t              looping = 0;
  uint32_t             size = 0;
  // Byte offset into a buffer that exists only as a size. UpdateListener leaves it below size, or
  // at 0 when size is 0.
  uint32_t             position = 0;
  uint32_t             playClock = 0;  // the sound clock at Play

  ~CMuteSound() { ASSERT(!refCount.load()); }
};

// The live sounds: created and released on both threads, walked on the game
// thread, so every change and walk holds the lock.
struct LiveList {
  CStaticCritSect                   lock;
  LIST_DECLARE(CMuteSound, link)    sounds;
  ~LiveList() {
    // Records still alive at exit are left to their owners: only unlinked.
    while (CMuteSound* s = sounds.Head())
      s->link.Unlink();
  }
};
// A function-local static is built on first use, and C++ makes that safe when both threads get
// here at once.
LiveList& Live() {
  static LiveList s_live;
  return s_live;
}

// One write area handed out for every sound's Lock. Nothing reads it back, so each lock may
// overwrite what the previous one left.
CArray<uint8_t> s_scratch;
// One flag for the whole device, not per sound: a Lock must be matched by its Unlock before the
// next Lock on any sound.
bool            s_bufferLocked;

// The cast is unchecked, so the sound must come from this device's CreateSound.
CMuteSound* Mute(SndDevSound* sound) { return static_cast<CMuteSound*>(sound); }

class MuteDevice final : public SndDevice {
 public:
  void AddRef(SndDevSound* sound) override { Mute(sound)->refCount.fetch_add(1); }
  // The data pointer is ignored, as only the size and the format matter for timing. The record is
  // filled in before it is linked, so a walk of the list never meets a half-set sound.
  SndDevSound* CreateSound(uint32_t flags, const SndWaveFormat& format, uint32_t bytes, const void*) override {
    CMuteSound* s = new CMuteSound;
    s->format = format;
    s->flags = flags;
    s->looping = (flags & SND_DEV_LOOP_MASK) != 0;
    s->size = bytes;
    LiveList& live = Live();
    CCritSectScope scope(&live.lock);
    live.sounds.LinkTail(s);
    return s;
  }
  // Gives up the scratch memory only; sounds still alive stay valid until their holders release
  // them.
  void Shutdown() override { s_scratch.ReserveExact(0, 0); }
  // Returns the same record with one more reference, so both handles share one play state and
  // position, and each needs its own Release.
  SndDevSound* DuplicateSound(SndDevSound* sound) override {
    AddRef(sound);
    return sound;
  }
  int         HasSeriousError() override { return 0; }
  int         GetHardwareBufferCount() override { return 0; }
  const char* GetDeviceName() override { return "Unknown Device"; }
  int         GetEaxLevel() override { return 0; }
  int         GetHardware2dChannels() override { return 0; }
  int         GetHardware3dChannels() override { return 0; }
  int         GetPlayPosition(SndDevSound* sound, uint32_t* position) override {
    *position = Mute(sound)->position;
    return 1;
  }
  int         GetSpeakerConfig() override { return 0; }
  const char* GetVendorName() override { return "Unknown Vendor"; }
  int         Init() override {
    // Only ever grows here: a scratch that Lock has already enlarged is kept.
    if (s_scratch.Alloc() < SCRATCH_RESERVE)
      s_scratch.ReserveExact(SCRATCH_RESERVE, 0);
    return 1;
  }
  int Lock(SndDevSound*, uint32_t, uint32_t bytes, void** ptr1, uint32_t* len1, void** ptr2,
           uint32_t* len2) override {
    ASSERTMSG(!s_bufferLocked, "!s_bufferLocked");
    s_bufferLocked = true;
    // Equality grows too, so the scratch always ends up larger than the request.
    if (bytes >= s_scratch.Alloc())
      s_scratch.ReserveExact(bytes + SCRATCH_SLACK, 0);
    *ptr1 = s_scratch.Ptr();
    *len1 = bytes;
    // The scratch is one contiguous block, so a region never wraps and the second part is always
    // empty. The offset plays no part.
    if (ptr2)
      *ptr2 = nullptr;
    if (len2)
      *len2 = 0;
    return 1;
  }
  void Play(const SndPlayInfo&, const SndWaveFormat&, SndDevSound* sound) override {
    // Also restarts a sound that is already playing. The start clock keeps the next UpdateListener
    // from counting time before this call.
    Mute(sound)->position = 0;
    Mute(sound)->playing = 1;
    Mute(sound)->playClock = SndGetClock();
  }
  int  IsPlaying(SndDevSound* sound) override { return Mute(sound)->playing; }
  void Release(SndDevSound* sound) override {
    CMuteSound* s = Mute(sound);
    // fetch_sub returns the count before the drop, so exactly one caller sees 1 and goes on to
    // free the record.
    int32_t     prevCount = s->refCount.fetch_sub(1);
    ASSERTMSG(prevCount > 0, "prevCount");
    if (prevCount != 1)
      return;
    {
      // Unlinking waits for a walk in progress to finish, and later walks cannot find the record.
      // Only then is the delete below safe for the game thread.
      LiveList& live = Live();
      CCritSectScope scope(&live.lock);
      s->link.Unlink();
    }
    delete s;
  }
  void SetMaxEaxLevel(int) override {}
  void SetMaxHardwareBuffers(int) override {}
  void SetForceStereo(int) override {}
  void Set3dSettings(float, float, float, float) override {}
  void ClearSeriousError() override {}
  // Position and play state are untouched; the sound runs on until UpdateListener carries it past
  // the end and stops it.
  void EndLoop(SndDevSound* sound) override { Mute(sound)->looping = 0; }
  void Update() override {}
  void SetFrequency(SndDevSound*, uint32_t) override {}
  void UpdateListener(const float*, const float*) override {
    uint32_t  elapsed = SndGetUpdateElapsed();
    LiveList& live = Live();
    CCritSectScope scope(&live.lock);
    for (CMuteSound* s = live.sounds.Head(); s; s = live.sounds.Next(s)) {
      if (!s->playing)
        continue;
      // A sound started during this update has played only since then.
      uint32_t ms = std::min(elapsed, SndGetClock() - s->playClock);
      // The product is taken in 64 bits, since 100,000 ms at 44,100 bytes per second already
      // exceeds 32 bits. At that rate 50 ms give 2,205 bytes; a fraction of a byte is dropped.
      s->position += (uint32_t)((uint64_t)ms * s->format.avgBytesPerSec / 1000);
      if (s->position < s->size)
        continue;
      // A looping buffer of no bytes has nowhere to wrap to: it stops.
      if (s->looping && s->size) {
        // The remainder covers several turns in one update: 4,410 bytes through a 1,000-byte
        // buffer leave 410.
        s->position %= s->size;
      } else {
        s->playing = 0;
        // Rests on the last byte, 999 for a 1,000-byte buffer. Size 0 is handled apart because
        // size - 1 would wrap around.
        s->position = s->size ? s->size - 1 : 0;
      }
    }
  }
  void SetEnvironment(const SndEnvironment&) override {}
  void SetPan(SndDevSound*, float) override {}
  void SetPosition(SndDevSound*, const float*) override {}
  void SetSourceEnvironment(SndDevSound*, const SndSourceBlock&) override {}
  void SetVolume(SndDevSound*, int32_t) override {}
  void Unlock(SndDevSound*, void*, uint32_t, void*, uint32_t) override {
    ASSERTMSG(s_bufferLocked, "s_bufferLocked");
    s_bufferLocked = false;
  }
};

// Holds no state. Calls that would fill in results return 0 and leave the caller's variables as
// they were, so the return value has to be checked before using them.
class NullDevice final : public SndDevice {
 public:
  void         AddRef(SndDevSound*) override {}
  SndDevSound* CreateSound(uint32_t, const SndWaveFormat&, uint32_t, const void*) override { return nullptr; }
  void         Shutdown() override {}
  SndDevSound* DuplicateSound(SndDevSound*) override { return nullptr; }
  int          HasSeriousError() override { return 0; }
  int          GetHardwareBufferCount() override { return 0; }
  const char*  GetDeviceName() override { return "Unknown Device"; }
  int          GetEaxLevel() override { return 0; }
  int          GetHardware2dChannels() override { return 0; }
  int          GetHardware3dChannels() override { return 0; }
  int          GetPlayPosition(SndDevSound*, uint32_t*) override { return 0; }
  int          GetSpeakerConfig() override { return 0; }
  const char*  GetVendorName() override { return "Unknown Vendor"; }
  int          Init() override { return 0; }
  int  Lock(SndDevSound*, uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override { return 0; }
  void Play(const SndPlayInfo&, const SndWaveFormat&, SndDevSound*) override {}
  int  IsPlaying(SndDevSound*) override { return 0; }
  void Release(SndDevSound*) override {}
  void SetMaxEaxLevel(int) override {}
  void SetMaxHardwareBuffers(int) override {}
  void SetForceStereo(int) override {}
  void Set3dSettings(float, float, float, float) override {}
  void ClearSeriousError() override {}
  void EndLoop(SndDevSound*) override {}
  void Update() override {}
  void SetFrequency(SndDevSound*, uint32_t) override {}
  void UpdateListener(const float*, const float*) override {}
  void SetEnvironment(const SndEnvironment&) override {}
  void SetPan(SndDevSound*, float) override {}
  void SetPosition(SndDevSound*, const float*) override {}
  void SetSourceEnvironment(SndDevSound*, const SndSourceBlock&) override {}
  void SetVolume(SndDevSound*, int32_t) override {}
  void Unlock(SndDevSound*, void*, uint32_t, void*, uint32_t) override {}
};

MuteDevice s_mute;
NullDevice s_null;

}  // namespace

SndDevice* SndMuteDevice() { return &s_mute; }
SndDevice* SndNullDevice() { return &s_null; }

// Counts records, not references: a sound and its duplicates count once.
uint32_t SndMuteLiveCount() {
  LiveList&      live = Live();
  CCritSectScope scope(&live.lock);
  uint32_t       n = 0;
  for (CMuteSound* s = live.sounds.Head(); s; s = live.sounds.Next(s))
    ++n;
  return n;
}
uint32_t SndMuteScratchBytes() { return s_scratch.Alloc(); }
