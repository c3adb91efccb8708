#pragma once
// The sound device: every sound output goes through one object of 33
// operations in a fixed order. The silent device keeps sounds, play states
// and positions but outputs nothing; the empty device does nothing and its
// Init fails (it is the device while sound is off). The output devices
// (engine/sound/fmoddev, engine/sound/ds) implement the same interface.
//
// Both the game thread and the decode thread call the current device: the
// decode thread AddRef, CreateSound, Lock, Unlock, GetPlayPosition, EndLoop,
// SetVolume, Release and HasSeriousError on the sounds it owns.

#include <cstdint>

// The Windows WAVEFORMATEX layout: 18 bytes, no padding.
#pragma pack(push, 2)
struct SndWaveFormat {
  uint16_t formatTag;  // 1 = PCM
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(SndWaveFormat) == 18, "the wave format is 18 bytes");

// A device sound: reference counted; each device's sound record derives
// from it, and what it is belongs to that device.
struct SndDevSound {};

struct SndPlayInfo;

// The 23 values of a reverb environment, in order.
struct SndEnvironment {
  int32_t room, roomHf, roomLf;
  float   roomRolloff, decayTime, decayHfRatio, decayLfRatio;
  int32_t reflections;
  float   reflectionsDelay, reflectionsPan[3];
  float   echoTime, echoDepth, modulationTime, modulationDepth;
  int32_t reverb;
  float   reverbDelay, reverbPan[3];
  float   diffusion, airAbsorptionHf;
};

// The twelve per-sound environment values (48 bytes), in order.
struct SndSourceBlock {
  int32_t direct, directHf, room, roomHf;
  float   roomRolloff;
  int32_t obstruction;
  int32_t unused;
  float   obstructionLfRatio;
  int32_t occlusion;
  float   occlusionLfRatio;
  int32_t exclusion;
  float   exclusionLfRatio;
};
static_assert(sizeof(SndSourceBlock) == 48, "the source block is 48 bytes");

// Operations that take a sound need a non-null one. Results: bool 0 or 1.
class SndDevice {
 public:
  virtual void         AddRef(SndDevSound* sound) = 0;                                   // 0
  // A buffer of `bytes` bytes holding one reference; data copied in when given.
  virtual SndDevSound* CreateSound(uint32_t flags, const SndWaveFormat& format, uint32_t bytes,
                                   const void* data) = 0;                                // 1
  virtual void         Shutdown() = 0;                                                   // 2
  // A further sound over the same data with its own reference; null when none.
  virtual SndDevSound* DuplicateSound(SndDevSound* sound) = 0;                           // 3
  virtual int          HasSeriousError() = 0;                                            // 4
  virtual int          GetHardwareBufferCount() = 0;                                     // 5
  virtual const char*  GetDeviceName() = 0;                                              // 6
  virtual int          GetEaxLevel() = 0;                                                // 7
  virtual int          GetHardware2dChannels() = 0;                                      // 8
  virtual int          GetHardware3dChannels() = 0;                                      // 9
  // The play cursor's byte offset; 0 (nothing written) when it cannot be read.
  virtual int          GetPlayPosition(SndDevSound* sound, uint32_t* position) = 0;      // 10
  virtual int          GetSpeakerConfig() = 0;                                           // 11
  virtual const char*  GetVendorName() = 0;                                              // 12
  // Nonzero when ready.
  virtual int          Init() = 0;                                                       // 13
  // One or two writable regions for `bytes` bytes from `offset`, wrapping at
  // the buffer's end; ptr2 and len2 may be null. 0 on failure.
  virtual int          Lock(SndDevSound* sound, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* len1,
                            void** ptr2, uint32_t* len2) = 0;                            // 14
  virtual void         Play(const SndPlayInfo& info, const SndWaveFormat& format, SndDevSound* sound) = 0;  // 15
  virtual int          IsPlaying(SndDevSound* sound) = 0;                                // 16
  // Drops one reference; the last frees and stops the sound.
  virtual void         Release(SndDevSound* sound) = 0;                                  // 17
  virtual void         SetMaxEaxLevel(int level) = 0;                                    // 18
  virtual void         SetMaxHardwareBuffers(int count) = 0;                             // 19
  virtual void         SetForceStereo(int on) = 0;                                       // 20
  virtual void         Set3dSettings(float rolloff, float minScale, float maxScale, float minDistance) = 0;  // 21
  virtual void         ClearSeriousError() = 0;                                          // 22
  // Stops looping: the sound plays to the end of its buffer and stops.
  virtual void         EndLoop(SndDevSound* sound) = 0;                                  // 23
  virtual void         Update() = 0;                                                     // 24
  virtual void         SetFrequency(SndDevSound* sound, uint32_t hz) = 0;                // 25
  virtual void         UpdateListener(const float position[3], const float front[3]) = 0;  // 26
  virtual void         SetEnvironment(const SndEnvironment& environment) = 0;           // 27
  virtual void         SetPan(SndDevSound* sound, float pan) = 0;                        // 28
  virtual void         SetPosition(SndDevSound* sound, const float position[3]) = 0;     // 29
  virtual void         SetSourceEnvironment(SndDevSound* sound, const SndSourceBlock& block) = 0;  // 30
  // mB, at most 0; below -10,000 acts as -10,000.
  virtual void         SetVolume(SndDevSound* sound, int32_t mb) = 0;                    // 31
  virtual void         Unlock(SndDevSound* sound, void* ptr1, uint32_t len1, void* ptr2, uint32_t len2) = 0;  // 32
};

// Create flags that make a looping buffer: looping, timed, streaming.
constexpr uint32_t SND_DEV_LOOP_MASK = 0x40004010;

// The program's output devices, chosen by the sound-system setting and the
// channel mode (null: not in this program).
void SndSetOutputDevices(SndDevice* audioKit, SndDevice* directSound);

// The silent device ("mute") and the empty device (sound off).
SndDevice* SndMuteDevice();
SndDevice* SndNullDevice();

// Silent-device diagnostics: live silent sounds and the scratch buffer's size.
uint32_t SndMuteLiveCount();
uint32_t SndMuteScratchBytes();
