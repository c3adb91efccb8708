/*
 * Lets sound tests drive the engine by hand and check what reached the device. StartEngine brings
 * the engine up on a given device, and Entry and Start put a sound on it. Step moves the scripted
 * clock and runs an update, after which the test inspects the recorder's call list or drains a
 * LogReader. An Entry takes its device when constructed, so the engine must be started first.
 * StopEngine shuts the engine down and resets the settings a test may have changed.
 */
#pragma once
// Test helpers of the sound engine: a scripted clock, a recording device, a
// cache entry over a device buffer, a log reader. Header only, for tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/os/clock.h"
#include "base/rtl/log.h"
#include "engine/sound/sndcategory.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndsound.h"

namespace SndTest {

// The static sits in an inline function, so every source file that includes this header shares one
// clock value.
inline uint32_t& Clock() {
  static uint32_t s_clock = 1000;
  return s_clock;
}
inline uint32_t ClockProc() { return Clock(); }
inline void     UseTestClock(uint32_t start) {
  // Set before the proc is installed, so the first reading through it already gives start.
  Clock() = start;
  ExeTimeSetTestClock(ClockProc);
}

// Every call recorded as "Op sound value"; sounds numbered from 1.
struct RecSound : SndDevSound {
  // Taken from the device's created counter and never reused, so a number in the call list stays
  // unambiguous after its sound is deleted.
  int      number;
  int      refs = 1;
  bool     playing = false;
  uint32_t size;
};

class RecordingDevice final : public SndDevice {
 public:
  std::vector<std::string> calls;
  int                      initResult = 1, seriousError = 0, hw2d = 0, hw3d = 0, eax = 0;
  // created only grows, while live drops when a sound's last reference goes; live back at 0 means
  // nothing leaked.
  int                      created = 0, live = 0;
  bool                     canDuplicate = true;
  uint32_t                 cursor = 0;  // the play cursor every sound reports
  bool                     cursorReadable = true;

  void Rec(const char* op, SndDevSound* s, long long v = 0) {
    char b[96];
    // Calls without a sound get number 0, so Init is recorded as "Init 0 0".
    snprintf(b, sizeof b, "%s %d %lld", op, s ? static_cast<RecSound*>(s)->number : 0, v);
    calls.push_back(b);
  }
  // Matches by prefix: "Play 1" also counts sound 10, so end the prefix with a space ("Play 1 ")
  // to pick one sound.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls)
      n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  static RecSound* R(SndDevSound* s) { return static_cast<RecSound*>(s); }

  void AddRef(SndDevSound* s) override { ++R(s)->refs; }
  // Not recorded in calls; it shows only in created and live. The sound starts with one reference,
  // owned by the caller.
  SndDevSound* CreateSound(uint32_t, const SndWaveFormat&, uint32_t bytes, const void*) override {
    RecSound* s = new RecSound;
    s->number = ++created;
    s->size = bytes;
    ++live;
    return s;
  }
  void         Shutdown() override { Rec("Shutdown", nullptr); }
  SndDevSound* DuplicateSound(SndDevSound* s) override {
    if (!canDuplicate)
      return nullptr;
    RecSound* d = static_cast<RecSound*>(CreateSound(0, SndWaveFormat{}, R(s)->size, nullptr));
    // The copy's number comes first and the source's is the value: duplicating sound 1 into sound
    // 2 gives "Duplicate 2 1".
    Rec("Duplicate", d, R(s)->number);
    return d;
  }
  // Nonzero makes the decode thread leave its loop at its next wake-up when it runs on this
  // device.
  int         HasSeriousError() override { return seriousError; }
  int         GetHardwareBufferCount() override { return 0; }
  const char* GetDeviceName() override { return "Recorder"; }
  int         GetEaxLevel() override { return eax; }
  int         GetHardware2dChannels() override { return hw2d; }
  int         GetHardware3dChannels() override { return hw3d; }
  int         GetPlayPosition(SndDevSound*, uint32_t* p) override {
    if (!cursorReadable)
      return 0;
    *p = cursor;
    return 1;
  }
  int         GetSpeakerConfig() override { return 0; }
  const char* GetVendorName() override { return "Tests"; }
  int         Init() override {
    Rec("Init", nullptr);
    return initResult;
  }
  // Locking fails here, so a stream task on this device releases its new buffer in Install and
  // finishes without one.
  int Lock(SndDevSound*, uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override { return 0; }
  void Play(const SndPlayInfo& info, const SndWaveFormat&, SndDevSound* s) override {
    R(s)->playing = true;
    Rec("Play", s, info.attenuation);
  }
  // Set by Play and cleared by no device call; a test ends a sound by clearing playing through R.
  int  IsPlaying(SndDevSound* s) override { return R(s)->playing; }
  void Release(SndDevSound* s) override {
    // Recorded before the count drops, since the sound's number is gone once it is deleted. Each
    // release is listed, not just the last.
    Rec("Release", s);
    if (--R(s)->refs == 0) {
      --live;
      delete R(s);
    }
  }
  void SetMaxEaxLevel(int) override {}
  void SetMaxHardwareBuffers(int) override {}
  void SetForceStereo(int on) override { Rec("SetForceStereo", nullptr, on); }
  void Set3dSettings(float, float, float, float) override { Rec("Set3dSettings", nullptr); }
  void ClearSeriousError() override { seriousError = 0; }
  void EndLoop(SndDevSound*) override {}
  void Update() override {}
  void SetFrequency(SndDevSound* s, uint32_t hz) override { Rec("SetFrequency", s, hz); }
  void UpdateListener(const float*, const float*) override { Rec("UpdateListener", nullptr); }
  void SetEnvironment(const SndEnvironment&) override {}
  // Recorded in thousandths, cut toward zero: a pan of 0.25 gives 250.
  void SetPan(SndDevSound* s, float pan) override { Rec("SetPan", s, (long long)(pan * 1000)); }
  void SetPosition(SndDevSound* s, const float*) override { Rec("SetPosition", s); }
  void SetSourceEnvironment(SndDevSound* s, const SndSourceBlock&) override { Rec("SetSourceEnvironment", s); }
  void SetVolume(SndDevSound* s, int32_t mb) override { Rec("SetVolume", s, mb); }
  void Unlock(SndDevSound*, void*, uint32_t, void*, uint32_t) override {}
};

// A cache entry whose data is a master buffer on the current device.
class Entry final : public CSndCache {
 public:
  // The default 44100 bytes last one second at the format's 44100 bytes per second.
  explicit Entry(uint32_t bytes = 44100, uint16_t channels = 1) : bufferBytes(bytes) {
    format = {1, channels, 22050, 44100, 2, 16, 0};
    master = device->CreateSound(0, format, bytes, nullptr);
  }
  ~Entry() override {
    // Ends only because deleting a sound takes it off this list. The sounds go before the master
    // buffer and while the entry's members still exist.
    while (CSoundBase* s = sounds.Head())
      delete s;
    if (master)
      device->Release(master);
  }
  void AddSound(CSoundBase* s) override { sounds.LinkTail(s); }
  void RemoveSound(CSoundBase* s) override { sounds.Unlink(s); }
  void ReturnStreamBytes() override {}
  const SndWaveFormat& GetFormat() override { return format; }
  const wchar_t*       GetName() override { return L"test"; }
  uint32_t             GetFlags() override { return 0; }
  // Each call asks the engine's current device for a new duplicate; null without a master or when
  // the device refuses, as the recorder does with canDuplicate off.
  SndDevSound*         GetBuffer() override { return master ? SndGetDevice()->DuplicateSound(master) : nullptr; }
  HDecodeTask          StartStreamTask() override { return nullptr; }
  bool                 PollStreamTask(HDecodeTask, SndDevSound**) override { return false; }
  void                 MarkFailed() override {}
  void                 AddStreamBytes() override {}
  void                 AdvanceMeter(uint32_t ms) override { meterMs += ms; }
  float                GetLevel() override { return 0.25f; }
  bool                 HasScript() override { return false; }
  uint32_t             GetBufferBytes() override { return bufferBytes; }

  uint32_t          bufferBytes;
  // Kept so that the master is released on the device that created it, which must therefore
  // outlive the entry.
  SndDevice*        device = SndGetDevice();
  SndWaveFormat     format;
  SndDevSound*      master = nullptr;
  SndEntrySoundList sounds;
  uint32_t          meterMs = 0;
};

// Creates an instance and starts it as the cache does: none when it fails.
inline CSoundBase* Start(Entry& entry, const SndPlayInfo& info, CSoundHandle* handle = nullptr) {
  CSoundBase* s = SndCreateInstance(&entry, handle, info, info.flags);
  if (!s->TryStart()) {
    delete s;
    return nullptr;
  }
  return s;
}

inline SndPlayInfo Info(uint32_t flags) {
  SndPlayInfo info;
  info.flags = flags;
  return info;
}

// Advances the clock by ms and runs one update with the listener marked moved.
inline void Step(uint32_t ms) {
  // The clock moves before the update, so SndUpdate already sees the new time.
  Clock() += ms;
  float p[3], f[3];
  SndGetListener(p, f);
  SndSetListener(p, f);
  SndUpdate();
}

// The log's messages after its creation.
class LogReader {
 public:
  LogReader() : m_queue(LogQueueCreate(0)) {}
  ~LogReader() { LogQueueDestroy(m_queue); }
  std::vector<std::wstring> Read() {
    std::vector<std::wstring> out;
    int                       severity;
    while (const wchar_t* t = LogQueueRead(m_queue, &severity))
      out.push_back(t);
    return out;
  }
  // Drains the queue through Read, so a second call sees only newer messages. A message holding
  // the text twice counts once.
  size_t Count(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& s : Read())
      n += s.find(part) != std::wstring::npos;
    return n;
  }

 private:
  LogQueue* m_queue;
};

// The engine on a device: silent, or the recorder through the override.
inline void StartEngine(SndDevice* output, const char* categories = "[default]\nMinSounds=4\nMaxSounds=8\n") {
  if (categories)
    SndCategoryLoadBytes(categories, strlen(categories));
  SndSetOutputDeviceOverride(output);
  SndSetSystem(output ? SND_SYSTEM_AUTO : SND_SYSTEM_SILENT);
  SndInit(1);
}

// The output device must live until this returns, as the override is dropped only after the
// shutdown.
inline void StopEngine() {
  SndShutdown();
  SndSetOutputDeviceOverride(nullptr);
  SndRestoreDefaults();
  SndSetMasterVolume(1);
  SndSetAppActive(true);
}

}  // namespace SndTest
