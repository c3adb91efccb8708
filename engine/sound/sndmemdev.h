/*
 * CreateSound allocates a buffer, Lock hands out pointers into it for bytes to be written in
 * place, and Unlock ends that access. Sounds stay on one list, guarded by a mutex, until the
 * device is destroyed, so the reference count marks a sound live or dead but does not free it. The
 * per-sound state and the refusal switches are atomics, so a test can change them while other
 * threads call the device. A successful Lock must be followed by one Unlock before that sound can
 * be locked again.
 */
#pragma once
// Tests and the fuzz target: a device that keeps each buffer's bytes in
// memory and records what the decode tasks do with it. The play position of
// a buffer is whatever the test sets. Header only; not part of the product.

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/sound/snddev.h"

struct SndMemSound : SndDevSound {
  // Starts at 1 for the caller of CreateSound.
  std::atomic<int32_t> refs{1};
  uint32_t             flags = 0;
  SndWaveFormat        format{};
  // Sized once in CreateSound and not resized later, so pointers from Lock stay valid as long as
  // the device lives.
  std::vector<uint8_t> bytes;
  std::atomic<uint32_t> position{0};
  std::atomic<bool>    looping{false};
  std::atomic<int32_t> volume{0};
  std::atomic<bool>    locked{false};
  std::atomic<int>     locks{0};
  std::atomic<bool>    playing{false};
};

// The cast is unchecked: the sound must come from this device.
inline SndMemSound* SndMem(SndDevSound* sound) { return static_cast<SndMemSound*>(sound); }

class SndMemDevice : public SndDevice {
 public:
  ~SndMemDevice() {
    // Takes no lock, so other threads must be done with the device and its sounds by now.
    for (SndMemSound* s : m_all)
      delete s;
  }
  // Buffers created, alive or not (a test reads them after release too).
  std::vector<SndMemSound*> Created() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_all;
  }
  uint32_t Live() {
    std::lock_guard<std::mutex> guard(m_mutex);
    uint32_t n = 0;
    for (SndMemSound* s : m_all)
      n += SndMem(s)->refs.load() > 0;
    return n;
  }
  std::atomic<bool> refuseCreate{false};
  std::atomic<bool> refuseLock{false};
  std::atomic<bool> refuseDuplicate{false};
  std::atomic<int>  seriousError{0};
  std::atomic<int>  volumeCalls{0};

  void AddRef(SndDevSound* s) override { SndMem(s)->refs.fetch_add(1); }
  SndDevSound* CreateSound(uint32_t flags, const SndWaveFormat& format, uint32_t bytes, const void* data) override {
    if (refuseCreate.load())
      return nullptr;
    SndMemSound* s = new SndMemSound;
    SndMem(s)->flags = flags;
    SndMem(s)->format = format;
    // The non-zero fill lets bytes not yet written be told from zeros.
    SndMem(s)->bytes.assign(bytes, 0xCD);
    if (data)
      memcpy(SndMem(s)->bytes.data(), data, bytes);
    SndMem(s)->looping = (flags & SND_DEV_LOOP_MASK) != 0;
    // Taken once the sound is filled in, so a walk of the list meets complete sounds.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_all.push_back(s);
    return s;
  }
  void Shutdown() override {}
  // Duplicates share the sound and its play state, as the silent device's do.
  SndDevSound* DuplicateSound(SndDevSound* s) override {
    if (refuseDuplicate.load())
      return nullptr;
    // The same pointer goes back with one more reference, so a duplicate needs its own Release.
    SndMem(s)->refs.fetch_add(1);
    return s;
  }
  int HasSeriousError() override { return seriousError.load(); }
  int GetHardwareBufferCount() override { return 0; }
  const char* GetDeviceName() override { return "Memory"; }
  int GetEaxLevel() override { return 0; }
  int GetHardware2dChannels() override { return 0; }
  int GetHardware3dChannels() override { return 0; }
  int GetPlayPosition(SndDevSound* s, uint32_t* position) override {
    *position = SndMem(s)->position.load();
    return 1;
  }
  int GetSpeakerConfig() override { return 0; }
  const char* GetVendorName() override { return "Memory"; }
  int Init() override { return 1; }
  int Lock(SndDevSound* s, uint32_t offset, uint32_t bytes, void** p1, uint32_t* l1, void** p2,
           uint32_t* l2) override {
    // A refusal skips the exchange and leaves the flag alone. If the flag was already set, the
    // call fails and the first holder keeps its lock.
    if (refuseLock.load() || SndMem(s)->locked.exchange(true))
      return 0;
    uint32_t size = (uint32_t)SndMem(s)->bytes.size();
    if (offset >= size || bytes > size) {
      // Gives back the flag taken above; otherwise later locks of this sound would fail.
      SndMem(s)->locked = false;
      return 0;
    }
    SndMem(s)->locks.fetch_add(1);
    // The range wraps as in a ring: with size 1000, offset 900 and 300 bytes, the first part is
    // 100 bytes at 900 and the second 200 bytes at 0.
    uint32_t first = size - offset < bytes ? size - offset : bytes;
    *p1 = SndMem(s)->bytes.data() + offset;
    *l1 = first;
    if (p2)
      *p2 = bytes > first ? SndMem(s)->bytes.data() : nullptr;
    if (l2)
      *l2 = bytes - first;
    return 1;
  }
  void Play(const SndPlayInfo&, const SndWaveFormat&, SndDevSound* s) override { SndMem(s)->playing = true; }
  int IsPlaying(SndDevSound* s) override { return SndMem(s)->playing.load(); }
  void Release(SndDevSound* s) override {
    // fetch_sub returns the count before the decrement, so going from 1 to 0 is valid and a
    // further Release traps.
    int32_t prev = SndMem(s)->refs.fetch_sub(1);
    if (prev <= 0)
      __builtin_trap();
  }
  void SetMaxEaxLevel(int) override {}
  void SetMaxHardwareBuffers(int) override {}
  void SetForceStereo(int) override {}
  void Set3dSettings(float, float, float, float) override {}
  void ClearSeriousError() override {}
  // Playing goes on until EndOneShots, which skips sounds whose loop flag is still set.
  void EndLoop(SndDevSound* s) override { SndMem(s)->looping = false; }
  // Tests: every sound that plays and does not loop ends.
  void EndOneShots() {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (SndMemSound* s : m_all)
      if (!s->looping.load())
        s->playing = false;
  }
  void Update() override {}
  void SetFrequency(SndDevSound*, uint32_t) override {}
  void UpdateListener(const float*, const float*) override {}
  void SetEnvironment(const SndEnvironment&) override {}
  void SetPan(SndDevSound*, float) override {}
  void SetPosition(SndDevSound*, const float*) override {}
  void SetSourceEnvironment(SndDevSound*, const SndSourceBlock&) override {}
  void SetVolume(SndDevSound* s, int32_t mb) override {
    SndMem(s)->volume = mb;
    volumeCalls.fetch_add(1);
  }
  void Unlock(SndDevSound* s, void*, uint32_t, void*, uint32_t) override {
    // The pointers and lengths are ignored; only an Unlock without a held lock traps.
    if (!SndMem(s)->locked.exchange(false))
      __builtin_trap();
  }

 private:
  std::mutex m_mutex;
  std::vector<SndMemSound*> m_all;
};
