#pragma once
// The audio kit: a small software mixer with the system, sound and channel
// operations the audio-kit sound device drives. Every playing channel is
// mixed with linear interpolation, volume and pan (3-D channels: distance
// attenuation and listener-relative pan) into 16-bit stereo at 48 kHz and
// handed to an output: DirectSound (the default on Windows), WinMM, a file
// of raw samples for tests, or none. ASIO does not exist here: choosing it
// makes KitSystemInit fail as a kit without ASIO drivers does.
//
// Calls are thread-safe: the system's lock guards every channel and sound
// change against the mixer thread.

#include <cstdint>

enum KitResult : int {
  KIT_OK = 0,
  KIT_ERR_INVALID_PARAM,
  KIT_ERR_INVALID_HANDLE,  // a channel that ended or was taken by another sound
  KIT_ERR_CHANNEL_ALLOC,   // every channel is busy
  KIT_ERR_OUTPUT_INIT,
  KIT_ERR_NOT_READY,       // before KitSystemInit, or a second init
  KIT_ERR_FILE,
};

// Speaker modes of a driver and of the output.
enum : int {
  KIT_SPEAKER_RAW = 0,
  KIT_SPEAKER_MONO = 1,
  KIT_SPEAKER_STEREO = 2,
  KIT_SPEAKER_QUAD = 3,
  KIT_SPEAKER_SURROUND = 4,
  KIT_SPEAKER_5POINT1 = 5,
  KIT_SPEAKER_7POINT1 = 6,
};

// Output types.
enum : int {
  KIT_OUTPUT_AUTO = 0,     // DirectSound on Windows, none elsewhere
  KIT_OUTPUT_NOSOUND = 1,  // mixes in real time, outputs nothing
  KIT_OUTPUT_FILE = 2,     // each KitSystemUpdate mixes one DSP buffer to the file
  KIT_OUTPUT_DSOUND = 6,
  KIT_OUTPUT_WINMM = 7,
  KIT_OUTPUT_ASIO = 10,
};

// Driver capability bits.
enum : uint32_t {
  KIT_CAPS_EMULATED = 0x2,
  KIT_CAPS_EAX2 = 0x100,
  KIT_CAPS_EAX3 = 0x200,
  KIT_CAPS_EAX4 = 0x400,
};

// Sound modes.
enum : uint32_t {
  KIT_LOOP_OFF = 0x1,
  KIT_LOOP_NORMAL = 0x2,
  KIT_2D = 0x8,
  KIT_3D = 0x10,
  KIT_SOFTWARE = 0x40,
  KIT_OPEN_MEMORY = 0x800,
  KIT_OPEN_RAW = 0x1000,
  KIT_3D_WORLD_RELATIVE = 0x80000,
};

enum : int { KIT_FORMAT_PCM16 = 2 };

constexpr uint32_t KIT_RATE = 48000;
constexpr int      KIT_MAX_CHANNELS = 4096;

struct KitVector {
  float x, y, z;
};

// Describes raw sample data given to KitSystemCreateSound.
struct KitCreateInfo {
  uint32_t size;       // sizeof(KitCreateInfo)
  uint32_t length;     // bytes
  int32_t  channels;   // 1 or 2
  int32_t  frequency;  // Hz
  int32_t  format;     // KIT_FORMAT_PCM16
};

struct KitDriverInfo {
  char     name[128];
  uint32_t caps;
  int      minFrequency, maxFrequency, speakerMode;
};

struct KitSystem;
struct KitSound;
// A channel handle; 0 is none. A handle goes stale when its channel ends.
typedef uint32_t KitChannel;

KitResult KitSystemCreate(KitSystem** system);
// Stops the output, frees every sound still alive and the system.
KitResult KitSystemRelease(KitSystem* system);

KitResult KitSystemGetNumDrivers(KitSystem* system, int* count);
// The name, terminated and cut to `bytes`.
KitResult KitSystemGetDriverInfo(KitSystem* system, int driver, char* name, int bytes);
KitResult KitSystemGetDriverCaps(KitSystem* system, int driver, uint32_t* caps, int* minFrequency,
                                 int* maxFrequency, int* speakerMode);

// Before init.
KitResult KitSystemSetSoftwareChannels(KitSystem* system, int count);
KitResult KitSystemSetSpeakerMode(KitSystem* system, int mode);
KitResult KitSystemSetDSPBufferSize(KitSystem* system, uint32_t frames, int count);
KitResult KitSystemSetOutput(KitSystem* system, int type);
// The file the file output writes (raw 16-bit stereo, 48 kHz).
KitResult KitSystemSetOutputFile(KitSystem* system, const char* path);
KitResult KitSystemInit(KitSystem* system, int maxChannels, uint32_t flags, void* driverData);

// What the system was set up with (for diagnostics and tests).
KitResult KitSystemGetSoftwareChannels(KitSystem* system, int* count);
KitResult KitSystemGetSpeakerMode(KitSystem* system, int* mode);
KitResult KitSystemGetDSPBufferSize(KitSystem* system, uint32_t* frames, int* count);
KitResult KitSystemGetOutput(KitSystem* system, int* type);

// A software mixer has no hardware channels: both counts are 0.
KitResult KitSystemGetHardwareChannels(KitSystem* system, int* count2d, int* count3d, int* total);
KitResult KitSystemSet3DSettings(KitSystem* system, float dopplerScale, float distanceFactor, float rolloffScale);
KitResult KitSystemSet3DListenerAttributes(KitSystem* system, int listener, const KitVector* position,
                                           const KitVector* velocity, const KitVector* forward,
                                           const KitVector* up);
KitResult KitSystemUpdate(KitSystem* system);

// Raw 16-bit PCM in memory, copied in. Mode: KIT_OPEN_RAW | KIT_OPEN_MEMORY
// with the loop and 2-D or 3-D bits.
KitResult KitSystemCreateSound(KitSystem* system, const void* data, uint32_t mode, const KitCreateInfo* info,
                               KitSound** sound);
// On the first free channel, from the start; paused when asked.
KitResult KitSystemPlaySound(KitSystem* system, KitSound* sound, bool paused, KitChannel* channel);
// Mixes the next `frames` stereo frames into `out` (outputs call it).
void      KitSystemMix(KitSystem* system, int16_t* out, uint32_t frames);

// Stops the sound's channels and frees it.
KitResult KitSoundRelease(KitSound* sound);
// Writable regions over `bytes` bytes from `offset`, wrapping at the end;
// what the caller writes reaches the sound at KitSoundUnlock.
KitResult KitSoundLock(KitSound* sound, uint32_t offset, uint32_t bytes, void** ptr1, void** ptr2,
                       uint32_t* len1, uint32_t* len2);
KitResult KitSoundUnlock(KitSound* sound, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);

KitResult KitChannelSetPaused(KitSystem* system, KitChannel channel, bool paused);
KitResult KitChannelSetVolume(KitSystem* system, KitChannel channel, float volume);  // 0..1
KitResult KitChannelSetPan(KitSystem* system, KitChannel channel, float pan);        // -1..1
KitResult KitChannelSetFrequency(KitSystem* system, KitChannel channel, float hz);
// -1 loops for ever, 0 plays to the end of the sound, n loops n more times.
KitResult KitChannelSetLoopCount(KitSystem* system, KitChannel channel, int count);
KitResult KitChannelSet3DMinMaxDistance(KitSystem* system, KitChannel channel, float minimum, float maximum);
KitResult KitChannelSet3DAttributes(KitSystem* system, KitChannel channel, const KitVector* position,
                                    const KitVector* velocity);
// The play cursor in bytes of the sound's data.
KitResult KitChannelGetPosition(KitSystem* system, KitChannel channel, uint32_t* bytes);
// A stale handle is not playing (and KIT_ERR_INVALID_HANDLE).
KitResult KitChannelIsPlaying(KitSystem* system, KitChannel channel, bool* playing);
KitResult KitChannelStop(KitSystem* system, KitChannel channel);

// Tests: the drivers every later system lists instead of the platform's
// (null restores the platform's).
void KitSetDriversForTesting(const KitDriverInfo* drivers, int count);
