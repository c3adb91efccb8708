// The audio-kit sound device. One kit system; each device sound shares its
// kit sound with its duplicates and plays on a kit channel of its own. Every
// kit call outside Init holds the kit lock (Init runs while the decode
// thread is stopped).
#include "engine/sound/fmoddev/fmoddev.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/os/critsect.h"
#include "base/os/err.h"
#include "base/rtl/err.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "engine/sound/fmoddev/kit/kit.h"
#include "engine/sound/sndint.h"

namespace {

// Implements the sound device on one kit system kept in file-level state. CreateSound makes a kit
// sound and a counted record for it, DuplicateSound hangs another device sound on the same record,
// and Play takes a paused channel, sets it up and then lets it run. Later calls act on the channel
// stored in the device sound and do nothing while it is 0. CreateSound fails until Init has made a
// system. Shutdown clears the kit pointers in the live sounds before it frees the system, so
// Release still works on them afterwards.
constexpr uint32_t VAR_ASIO = 0x30027BEA;
constexpr uint32_t VAR_WINMM = 0x30311CD0;
constexpr uint32_t VAR_FAST_BUFFERS = 0x636FFF0F;
constexpr uint32_t ZERO_BYTES = 1411200;  // 8 s of 44.1 kHz 16-bit stereo
constexpr int      CHANNELS = 128;
constexpr uint32_t DSP_FRAMES = 1024;
// Includes the terminator, so a stored name has at most 47 characters.
constexpr int      NAME_CHARS = 48;

// The part a sound shares with its duplicates. refCount counts device sounds, not the references
// held on them: a sound and two duplicates make 3, however often AddRef was called on each.
struct CFmodSoundData {
  std::atomic<int32_t> refCount{1};
  // Null once Shutdown has freed the system; Release tests it before giving it back to the kit.
  KitSound*            sound;
};

// What a caller holds. m_refCount belongs to this sound alone and starts at 1 for its creator;
// when it reaches 0 the sound also gives up its one count on data.
struct CFmodSound : SndDevSound {
  std::atomic<int32_t>    m_refCount{1};
  CFmodSoundData*         data;
  // 0 means no channel. It is atomic because the methods read it before they take the kit lock,
  // while Shutdown may be clearing it.
  std::atomic<KitChannel> channel{0};
  CListLink               link;

  KitSound*  GetSound() const { return data->sound; }
  KitChannel GetChannel() const { return channel.load(); }
  ~CFmodSound() { ASSERTMSG(!m_refCount.load(), "!m_refCount"); }
};

// An unchecked downcast: the argument must come from this device's CreateSound or DuplicateSound.
CFmodSound* Fmod(SndDevSound* sound) { return static_cast<CFmodSound*>(sound); }

// The kit lock exists before main, so before any device call.
CStaticCritSect s_kitLock;
// Holds the lock to the end of the enclosing block, early returns included. Play and CreateSound
// use inner blocks to let go of it sooner.
class CKitScope {
 public:
  CKitScope() { CritSectEnter(&s_kitLock); }
  ~CKitScope() { CritSectLeave(&s_kitLock); }
};

// Live sounds, so that Shutdown can detach them from the kit system it
// frees (a sound may outlive the system).
LIST_DECLARE(CFmodSound, link) s_live;

KitSystem*      s_system;
int32_t         s_driverCount;
char            s_deviceName[NAME_CHARS];
char            s_vendorName[NAME_CHARS];
// s_detectedEax is what the driver has, s_eaxLevel the same capped by s_maxEax. With 4 detected
// and a maximum of 3, callers are told 3 while the device information names EAX 4.
int32_t         s_detectedEax, s_eaxLevel, s_maxEax = 3;
int32_t         s_hw2d, s_hw3d, s_speakerCode, s_forceStereo, s_seriousError;
// The scales multiply a sound's minimum distance: with these defaults 600 gives a near distance of
// 90 and a far one of 9,000.
float           s_minScale = 0.15f, s_maxScale = 15.0f, s_defaultMinDistance = 600.0f, s_rolloff = 1.0f;
bool            s_infoWritten;
const char*     s_testOutput;
const uint8_t   s_zero[ZERO_BYTES] = {};

void CopyName(char (&to)[NAME_CHARS], const char* from) {
  size_t n = strnlen(from, NAME_CHARS - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

// Names are left out, since the primary driver and the one it stands for differ in exactly that.
bool SameCaps(const KitDriverInfo& a, const KitDriverInfo& b) {
  return a.caps == b.caps && a.minFrequency == b.minFrequency && a.maxFrequency == b.maxFrequency &&
         a.speakerMode == b.speakerMode;
}

// Modes without a case, stereo and quadraphonic among them, share code 0.
int SpeakerCode(int mode) {
  switch (mode) {
    case KIT_SPEAKER_SURROUND: return 2;
    case KIT_SPEAKER_5POINT1: return 3;
    case KIT_SPEAKER_7POINT1: return 4;
    default: return 0;
  }
}

// The tests run in order of precedence: an emulated driver gets 10 blocks even with the
// fast-buffer variable set, and that variable beats the quality setting. More blocks mean more
// delay but more slack against dropouts.
int DspBlocks(uint32_t caps) {
  if (caps & KIT_CAPS_EMULATED)
    return 10;
  if (SndScriptGetVar(VAR_FAST_BUFFERS))
    return 4;
  switch (SndGetQuality()) {
    case 0:
    case 1: return 8;
    case 2: return 6;
    default: return 4;
  }
}

// Finds the driver the primary driver stands for: the first other driver
// whose capabilities equal the primary's (a driver listed before the primary
// one is compared with the primary's initial set).
void FindPrimaryDriver() {
  // This initial set has no capabilities, a zero frequency range and stereo, so an earlier driver
  // must report just that to be taken.
  KitDriverInfo primary{};
  primary.speakerMode = KIT_SPEAKER_STEREO;
  for (int i = 0; i < s_driverCount; ++i) {
    KitDriverInfo d{};
    if (KitSystemGetDriverInfo(s_system, i, d.name, sizeof d.name) != KIT_OK)
      continue;
    // The primary entry only supplies the values to compare with and is never the answer itself.
    // If no other driver matches, the defaults Init stored stay in place.
    if (!strcmp(d.name, "Primary Sound Driver")) {
      KitSystemGetDriverCaps(s_system, i, &primary.caps, &primary.minFrequency, &primary.maxFrequency,
                             &primary.speakerMode);
      continue;
    }
    if (KitSystemGetDriverCaps(s_system, i, &d.caps, &d.minFrequency, &d.maxFrequency, &d.speakerMode) != KIT_OK ||
        !SameCaps(d, primary))
      continue;
    CopyName(s_deviceName, d.name);
    // The highest level present wins. Level 1 is never detected, though a maximum of 1 can still
    // make s_eaxLevel 1.
    s_detectedEax = d.caps & KIT_CAPS_EAX4 ? 4 : d.caps & KIT_CAPS_EAX3 ? 3 : d.caps & KIT_CAPS_EAX2 ? 2 : 0;
    s_eaxLevel = std::min(s_detectedEax, s_maxEax);
    return;
  }
}

void WriteInfo() {
  static const char* const EAX_NAMES[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};
  char text[256];
  snprintf(text, sizeof text, "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n",
           s_hw3d, s_hw2d, EAX_NAMES[s_detectedEax], s_driverCount);
  LogMsg(1, "Sound device information:\r\n%s", text);
  ErrReportAddSection("DirectSound Device Info", text);
}

// Leaves s_system alone: a kit system made before the failure stays until the next Init or
// Shutdown.
int Fail() {
  LogMsg(2, "Unable to initialize FMod.");
  return 0;
}

class FmodDevice final : public SndDevice {
 public:
  void AddRef(SndDevSound* sound) override {
    ASSERTMSG(sound, "fmodsound");
    Fmod(sound)->m_refCount.fetch_add(1);
  }

  // The kit sound is made first and the records after it, so a refusal by the kit returns null
  // with nothing to undo.
  SndDevSound* CreateSound(uint32_t flags, const SndWaveFormat& format, uint32_t bytes, const void* data) override {
    uint32_t mode = KIT_OPEN_RAW | KIT_OPEN_MEMORY | KIT_SOFTWARE |
                    ((flags & SND_DEV_LOOP_MASK) ? KIT_LOOP_NORMAL : KIT_LOOP_OFF);
    mode |= (flags & SND_FLAG_3D) ? KIT_3D | KIT_3D_WORLD_RELATIVE : KIT_2D;
    // Only the channel count and rate come from the format; the samples are declared 16-bit in
    // every case.
    KitCreateInfo info{sizeof(KitCreateInfo), bytes, format.channels, (int32_t)format.samplesPerSec, KIT_FORMAT_PCM16};
    // A sound without data starts silent; one larger than the shared zero
    // block (a long stream at a high rate) gets a zero block of its own.
    std::vector<uint8_t> zero;
    if (!data) {
      // The comparison is strict: 1,411,200 bytes still fit the shared block, 1,411,201 do not.
      if (bytes > ZERO_BYTES)
        zero.assign(bytes, 0);
      data = bytes > ZERO_BYTES ? zero.data() : s_zero;
    }
    KitSound* kit = nullptr;
    {
      CKitScope scope;
      if (!s_system || KitSystemCreateSound(s_system, data, mode, &info, &kit) != KIT_OK)
        return nullptr;
    }
    CFmodSound* s = new CFmodSound;
    s->data = new CFmodSoundData;
    s->data->sound = kit;
    CKitScope scope;
    s_live.LinkTail(s);
    return s;
  }

  void Shutdown() override {
    CKitScope scope;
    if (!s_system)
      return;
    // Sounds still alive keep their records but lose the kit's.
    for (CFmodSound* s = s_live.Head(); s; s = s_live.Next(s)) {
      // Duplicates reach the same record, so it may be cleared more than once. With a null kit
      // sound and channel 0, a later Release has nothing left to stop or free in the kit.
      s->data->sound = nullptr;
      s->channel = 0;
    }
    KitSystemRelease(s_system);
    s_system = nullptr;
  }

  // The new sound starts with one reference and no channel, so it must be played on its own. The
  // caller must hold a reference on the source during the call, because its record is read before
  // the shared count goes up.
  SndDevSound* DuplicateSound(SndDevSound* sound) override {
    ASSERTMSG(sound, "fmodsound");
    CFmodSound* s = new CFmodSound;
    s->data = Fmod(sound)->data;
    s->data->refCount.fetch_add(1);
    CKitScope scope;
    s_live.LinkTail(s);
    return s;
  }

  int         HasSeriousError() override { return s_seriousError; }
  int         GetHardwareBufferCount() override { return 0; }
  const char* GetDeviceName() override { return s_deviceName; }
  int         GetEaxLevel() override { return s_eaxLevel; }
  int         GetHardware2dChannels() override { return s_hw2d; }
  int         GetHardware3dChannels() override { return s_hw3d; }

  // Without a channel it returns 0 and leaves *position untouched.
  int GetPlayPosition(SndDevSound* sound, uint32_t* position) override {
    ASSERTMSG(sound, "fmodsound");
    KitChannel ch = Fmod(sound)->GetChannel();
    if (!ch)
      return 0;
    CKitScope scope;
    return s_system && KitChannelGetPosition(s_system, ch, position) == KIT_OK;
  }

  int         GetSpeakerConfig() override { return s_speakerCode; }
  const char* GetVendorName() override { return s_vendorName; }

  // Output settings go to the kit before KitSystemInit. The window is tested first, so without one
  // no kit system is made.
  int Init() override {
    Shutdown();  // a second Init starts over
    if (!SndGetWindow() || KitSystemCreate(&s_system) != KIT_OK)
      return Fail();
    // Reset here because FindPrimaryDriver writes the name and levels only when it finds a match.
    CopyName(s_deviceName, "Unknown Device");
    CopyName(s_vendorName, "Unknown Vendor");
    s_detectedEax = s_eaxLevel = 0;
    s_driverCount = 0;
    KitSystemGetNumDrivers(s_system, &s_driverCount);
    FindPrimaryDriver();

    uint32_t caps = 0;
    int      speakerMode = 0;
    if (KitSystemSetSoftwareChannels(s_system, CHANNELS) != KIT_OK ||
        KitSystemGetDriverCaps(s_system, 0, &caps, nullptr, nullptr, &speakerMode) != KIT_OK)
      return Fail();
    // Reports the mode of driver 0 even when stereo is forced: a 5.1 driver then gives code 3
    // while the kit mixes stereo.
    s_speakerCode = SpeakerCode(speakerMode);
    KitSystemSetSpeakerMode(s_system, s_forceStereo ? KIT_SPEAKER_STEREO : speakerMode);
    KitSystemSetDSPBufferSize(s_system, DSP_FRAMES, DspBlocks(caps));
    // WinMM comes before ASIO and both before the test file. WinMM also replaces the block count
    // chosen above, for example 6 at quality 2, with 10.
    if (SndScriptGetVar(VAR_WINMM)) {
      KitSystemSetOutput(s_system, KIT_OUTPUT_WINMM);
      KitSystemSetDSPBufferSize(s_system, DSP_FRAMES, 10);
    } else if (SndScriptGetVar(VAR_ASIO)) {
      KitSystemSetOutput(s_system, KIT_OUTPUT_ASIO);
    } else if (s_testOutput) {
      KitSystemSetOutput(s_system, KIT_OUTPUT_FILE);
      KitSystemSetOutputFile(s_system, s_testOutput);
    }
    if (KitSystemInit(s_system, CHANNELS, 0, nullptr) != KIT_OK ||
        KitSystemGetHardwareChannels(s_system, &s_hw2d, &s_hw3d, nullptr) != KIT_OK)
      return Fail();
    if (!s_infoWritten) {
      s_infoWritten = true;
      WriteInfo();
    }
    return 1;
  }

  int Lock(SndDevSound* sound, uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* len1, void** ptr2,
           uint32_t* len2) override {
    ASSERTMSG(sound && Fmod(sound)->GetSound(), "fmodsound && fmodsound->GetSound()");
    CKitScope scope;
    // The kit takes both pointers and then both lengths, while this interface pairs each pointer
    // with its length; Unlock reorders them likewise.
    return KitSoundLock(Fmod(sound)->GetSound(), offset, bytes, ptr1, ptr2, len1, len2) == KIT_OK;
  }

  void Play(const SndPlayInfo& info, const SndWaveFormat& format, SndDevSound* sound) override {
    ASSERTMSG(sound && Fmod(sound)->GetSound(), "fmodsound && fmodsound->GetSound()");
    CFmodSound* s = Fmod(sound);
    KitChannel  ch = 0;
    {
      CKitScope scope;
      if (!s_system || KitSystemPlaySound(s_system, s->GetSound(), true, &ch) != KIT_OK)
        return;
    }
    // Stored before SetVolume, which reads the channel from the sound. The lock was dropped above
    // because SetVolume takes it itself.
    s->channel = ch;
    SetVolume(sound, info.attenuation);
    CKitScope scope;
    // A count of -1 repeats until EndLoop sets 0. Streams loop too, as their buffer is refilled
    // while it plays.
    if (info.flags & (SND_FLAG_LOOPING | SND_FLAG_STREAMING))
      KitChannelSetLoopCount(s_system, ch, -1);
    if (info.flags & SND_FLAG_PAN)
      KitChannelSetPan(s_system, ch, info.pan);
    // Pitch is a factor on the format's rate: 48,000 Hz at 0.5 plays at 24,000.
    if (info.flags & SND_FLAG_PITCH)
      KitChannelSetFrequency(s_system, ch, (float)format.samplesPerSec * info.pitch);
    if (info.flags & SND_FLAG_3D) {
      float d = (info.flags & SND_FLAG_MIN_DISTANCE) ? info.minDistance : s_defaultMinDistance;
      KitChannelSet3DMinMaxDistance(s_system, ch, d * s_minScale, d * s_maxScale);
      KitVector p{info.position[0], info.position[1], info.position[2]}, v{0, 0, 0};
      KitChannelSet3DAttributes(s_system, ch, &p, &v);
    }
    // Last, so that no sample is mixed with the volume, pan or place still unset.
    KitChannelSetPaused(s_system, ch, false);
  }

  // A sound that never got a channel (none was free) is not playing.
  int IsPlaying(SndDevSound* sound) override {
    ASSERTMSG(sound, "fmodsound");
    KitChannel ch = Fmod(sound)->GetChannel();
    if (!ch)
      return 0;
    CKitScope scope;
    bool playing = false;
    if (s_system)
      KitChannelIsPlaying(s_system, ch, &playing);
    return playing;
  }

  // The reference that reaches 0 by this thread's own decrement frees the
  // sound, and the last sound of a shared kit sound releases it.
  void Release(SndDevSound* sound) override {
    ASSERTMSG(sound, "fmodsound");
    CFmodSound* s = Fmod(sound);
    int32_t     prevCount = s->m_refCount.fetch_sub(1);
    ASSERTMSG(prevCount > 0, "prevCount");
    if (prevCount != 1)
      return;
    CFmodSoundData* data = s->data;
    {
      CKitScope scope;
      // Done under the lock, so that Shutdown cannot walk onto a sound about to be deleted.
      s->link.Unlink();
      if (KitChannel ch = s->GetChannel(); ch && s_system)
        KitChannelStop(s_system, ch);
      if (data->refCount.fetch_sub(1) == 1) {
        if (data->sound)
          KitSoundRelease(data->sound);
        delete data;
      }
    }
    delete s;
  }

  void SetMaxEaxLevel(int level) override { s_maxEax = level; }
  void SetMaxHardwareBuffers(int) override {}
  void SetForceStereo(int on) override { s_forceStereo = on; }

  // The scales and default distance reach only sounds played afterwards; the rolloff goes straight
  // to the kit.
  void Set3dSettings(float rolloff, float minScale, float maxScale, float minDistance) override {
    ASSERTMSG(s_system, "s_system");
    s_rolloff = rolloff;
    s_minScale = minScale;
    s_maxScale = maxScale;
    s_defaultMinDistance = minDistance;
    CKitScope scope;
    KitSystemSet3DSettings(s_system, 1.0f, 0.0254f, rolloff);
  }

  void ClearSeriousError() override { s_seriousError = 0; }

  // The current pass runs to the buffer's end instead of being cut off.
  void EndLoop(SndDevSound* sound) override {
    ASSERTMSG(sound, "fmodsound");
    if (KitChannel ch = Fmod(sound)->GetChannel()) {
      CKitScope scope;
      if (s_system)
        KitChannelSetLoopCount(s_system, ch, 0);
    }
  }

  void Update() override {
    ASSERTMSG(s_system, "s_system");
    CKitScope scope;
    KitSystemUpdate(s_system);
  }

  // Replaces the rate Play set, pitch factor included.
  void SetFrequency(SndDevSound* sound, uint32_t hz) override {
    ASSERTMSG(sound, "fmodsound");
    if (KitChannel ch = Fmod(sound)->GetChannel()) {
      CKitScope scope;
      if (s_system)
        KitChannelSetFrequency(s_system, ch, (float)hz);
    }
  }

  void UpdateListener(const float position[3], const float front[3]) override {
    ASSERTMSG(s_system, "s_system");
    KitVector p{position[0], position[1], position[2]}, v{0, 0, 0}, f{front[0], front[1], front[2]}, up{0, 0, -1};
    CKitScope scope;
    KitSystemSet3DListenerAttributes(s_system, 0, &p, &v, &f, &up);
  }

  void SetEnvironment(const SndEnvironment&) override {}

  void SetPan(SndDevSound* sound, float pan) override {
    ASSERTMSG(sound, "fmodsound");
    if (KitChannel ch = Fmod(sound)->GetChannel()) {
      CKitScope scope;
      if (s_system)
        KitChannelSetPan(s_system, ch, pan);
    }
  }

  void SetPosition(SndDevSound* sound, const float position[3]) override {
    ASSERTMSG(s_system, "s_system");
    ASSERTMSG(sound, "fmodsound");
    if (KitChannel ch = Fmod(sound)->GetChannel()) {
      KitVector p{position[0], position[1], position[2]}, v{0, 0, 0};
      CKitScope scope;
      KitChannelSet3DAttributes(s_system, ch, &p, &v);
    }
  }

  void SetSourceEnvironment(SndDevSound*, const SndSourceBlock&) override {}

  void SetVolume(SndDevSound* sound, int32_t mb) override {
    ASSERTMSG(sound, "fmodsound");
    if (KitChannel ch = Fmod(sound)->GetChannel()) {
      // Clamped to -10,000..0, so a positive value such as 300 plays at full volume rather than
      // louder.
      float volume = SndMbToVolume(std::min(0, std::max(-10000, mb)));
      CKitScope scope;
      if (s_system)
        KitChannelSetVolume(s_system, ch, volume);
    }
  }

  void Unlock(SndDevSound* sound, void* ptr1, uint32_t len1, void* ptr2, uint32_t len2) override {
    ASSERTMSG(sound && Fmod(sound)->GetSound(), "fmodsound && fmodsound->GetSound()");
    CKitScope scope;
    KitSoundUnlock(Fmod(sound)->GetSound(), ptr1, ptr2, len1, len2);
  }
};

}  // namespace

SndDevice* SndFmodDevice() {
  static FmodDevice s_device;
  return &s_device;
}

// Keeps the pointer, not a copy, so the string must outlive each Init that uses it. It takes
// effect at the next Init.
void       FmodDeviceSetFileOutputForTesting(const char* path) { s_testOutput = path; }
KitSystem* FmodDeviceKitSystem() { return s_system; }
