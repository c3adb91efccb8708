// The audio kit's system, sounds, channels and mixer, and the outputs that
// need no audio path of the system (none, file).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/os/critsect.h"
#include "engine/sound/fmoddev/kit/kitint.h"

namespace {

// Sounds hold copies of 16-bit PCM, channels hold play cursors into them, and KitSystemMix sums
// the running channels into a float buffer that becomes 48 kHz stereo. A system is created,
// configured, initialised and then played on; the configuration setters refuse changes once init
// has succeeded. Init sizes the channel array and opens an output: the no-sound output mixes on
// its own thread, while file blocks are mixed inside KitSystemUpdate. The system's lock keeps
// callers and the mixer apart. Channel handles carry a slot index and a generation, so a handle to
// an ended channel finds nothing.
constexpr int      DEFAULT_CHANNELS = 64;
constexpr uint32_t DEFAULT_DSP_FRAMES = 1024;
constexpr int      DEFAULT_DSP_BLOCKS = 4;
// The low 12 bits of a handle pick the channel and the upper 20 hold its generation: generation 3
// on channel 5 gives 0x3005. This width and KIT_MAX_CHANNELS must change together, or an index
// would spill into the generation bits.
constexpr uint32_t INDEX_BITS = 12;  // KIT_MAX_CHANNELS = 1 << 12
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;

// An active channel has a non-null sound, which Loops, Gains and MixChannel dereference without a
// check. A channel that runs out in the mixer keeps its sound pointer until the slot is reused or
// the sound released, so an inactive slot may still name a sound.
struct Channel {
  KitSound* sound = nullptr;
  // Survives the end of a sound, so that the next play on this slot can count on from it and leave
  // old handles unmatched.
  uint32_t  generation = 0;
  bool      active = false;
  bool      paused = false;
  float     volume = 1, pan = 0, frequency = 0;
  int       loopCount = 0;
  float     minDistance = 1, maxDistance = 10000;
  KitVector position{0, 0, 0};
  uint64_t  cursor = 0;  // frames, 32.32 fixed point
};

bool s_testDrivers;
std::vector<KitDriverInfo> s_drivers;

}  // namespace

// The mixer reads `samples`, while a lock's caller writes to `staging`; the two meet only in
// KitSoundLock and KitSoundUnlock, under the system's lock. `bytes` keeps the length as given, and
// `frames` counts just the whole frames in it.
struct KitSound {
  KitSystem*           system;
  uint32_t             mode;
  int                  channels;
  float                frequency;
  uint32_t             bytes;
  uint32_t             frames;
  std::vector<int16_t> samples;  // `bytes` bytes, rounded up to whole samples
  std::vector<uint8_t> staging;  // the region a lock hands out
  bool                 locked = false;
  uint32_t             lockOffset = 0, lockLen1 = 0, lockLen2 = 0;
};

struct KitSystem {
  CCritSect                  lock;
  std::vector<KitDriverInfo> drivers;
  int                        softwareChannels = DEFAULT_CHANNELS;
  int                        speakerMode = KIT_SPEAKER_STEREO;
  uint32_t                   dspFrames = DEFAULT_DSP_FRAMES;
  int                        dspBlocks = DEFAULT_DSP_BLOCKS;
  int                        outputType = KIT_OUTPUT_AUTO;
  std::string                outputPath;
  bool                       initialised = false;
  std::vector<Channel>       channels;
  std::vector<KitSound*>     sounds;
  float                      distanceFactor = 1, rolloffScale = 1, dopplerScale = 1;
  KitVector                  listener{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0};
  // Interleaved left and right sums in 16-bit sample scale, kept as floats so that channels can
  // add up past the 16-bit range before the final clamp.
  std::vector<float>         accumulator;
  KitOutput*                 output = nullptr;
  FILE*                      file = nullptr;  // the file output
  std::vector<int16_t>       fileBlock;
};

namespace {

// Holds the system's lock until the end of the enclosing block, so early returns release it too.
class CScope {
 public:
  explicit CScope(KitSystem* s) : m_lock(&s->lock) { CritSectEnter(m_lock); }
  ~CScope() { CritSectLeave(m_lock); }

 private:
  CCritSect* m_lock;
};

// Call with the lock held, and drop the pointer when the lock is released: the mixer may end the
// channel right after. Handle 0 is refused first, and the generation test rejects a handle whose
// slot has since been given to another sound.
Channel* Find(KitSystem* s, KitChannel handle) {
  uint32_t index = handle & INDEX_MASK;
  if (!handle || index >= s->channels.size())
    return nullptr;
  Channel& c = s->channels[index];
  return c.active && c.generation == handle >> INDEX_BITS ? &c : nullptr;
}

// Both the sound's mode and the count must allow it, so a loop count set on a sound made without
// KIT_LOOP_NORMAL has no effect. The count may be -1, which also passes.
bool Loops(const Channel& c) { return (c.sound->mode & KIT_LOOP_NORMAL) && c.loopCount != 0; }

KitVector Sub(const KitVector& a, const KitVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double    Dot(const KitVector& a, const KitVector& b) { return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z; }

// Left and right gains of a channel for the block about to be mixed.
void Gains(const KitSystem* s, const Channel& c, float* left, float* right) {
  double gain = c.volume, pan = c.pan;
  // For 3-D sounds the channel's volume still applies, but the pan computed here replaces the one
  // set on the channel.
  if (c.sound->mode & KIT_3D) {
    KitVector d = Sub(c.position, s->listener);
    double    length = std::sqrt(Dot(d, d));
    double    distance = length * s->distanceFactor;
    double    lo = (double)c.minDistance * s->distanceFactor, hi = (double)c.maxDistance * s->distanceFactor;
    // Up to the minimum distance the gain stays full, and past the maximum it falls no further.
    double    clamped = std::min(std::max(distance, lo), std::max(lo, hi));
    // With minimum 1, distance 4 and both scales 1 the gain is 1 / (1 + 3) = 0.25. A minimum of 0
    // skips attenuation, since the formula would otherwise give silence at every distance above
    // it.
    if (lo > 0 && clamped > lo)
      gain *= lo / (lo + s->rolloffScale * (clamped - lo));
    // Right is up x forward: with up (0, 0, -1) and forward (0, 1, 0), +x.
    const KitVector& u = s->up;
    const KitVector& f = s->forward;
    KitVector        r{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
    double           rl = std::sqrt(Dot(r, r));
    // The cosine of the angle between the source and the right-hand axis: 1 fully right, 0
    // straight ahead or behind. Dividing by both lengths means forward and up need not be unit
    // vectors. A source at the listener, or forward parallel to up, has no direction and gets the
    // centre.
    pan = length > 0 && rl > 0 ? Dot(d, r) / (length * rl) : 0;
  }
  // Panning only lowers the far side: centre leaves both at full gain, and pan 0.5 gives left 0.5
  // and right 1.
  pan = std::min(1.0, std::max(-1.0, pan));
  *left = (float)(gain * std::min(1.0, 1 - pan));
  *right = (float)(gain * std::min(1.0, 1 + pan));
}

// Adds one channel to `acc`, which must hold 2 * `frames` floats, and advances its cursor. Call
// with the lock held. The gains are worked out once, so volume, pan and position changes are heard
// from the next block on.
void MixChannel(KitSystem* s, Channel& c, float* acc, uint32_t frames) {
  KitSound* snd = c.sound;
  // A sound without a whole frame has nothing to read, and `end` would be 0 in the modulo below.
  if (!snd->frames) {
    c.active = false;
    return;
  }
  float l, r;
  Gains(s, c, &l, &r);
  // Source frames per output frame in 32.32 fixed point: 24000 Hz gives half a frame, 0x80000000.
  // At frequency 0 the cursor stands still and the channel goes on without ending.
  uint64_t       step = c.frequency > 0 ? (uint64_t)((double)c.frequency * 4294967296.0 / KIT_RATE) : 0;
  const int16_t* d = snd->samples.data();
  const uint32_t n = snd->frames;
  const uint64_t end = (uint64_t)n << 32;
  const float    scale = 1.0f / 4294967296.0f;
  for (uint32_t k = 0; k < frames; ++k) {
    uint32_t i = (uint32_t)(c.cursor >> 32);
    // The last frame blends into frame 0 when the sound loops, which keeps the seam smooth;
    // otherwise it blends with itself, so nothing past the data is read.
    uint32_t j = i + 1 < n ? i + 1 : Loops(c) ? 0 : i;
    float    t = (float)(uint32_t)c.cursor * scale;
    if (snd->channels == 2) {
      float a = d[2 * i], b = d[2 * j], e = d[2 * i + 1], g = d[2 * j + 1];
      acc[2 * k] += (a + (b - a) * t) * l;
      acc[2 * k + 1] += (e + (g - e) * t) * r;
    } else {
      float a = d[i], b = d[j];
      float v = a + (b - a) * t;
      acc[2 * k] += v * l;
      acc[2 * k + 1] += v * r;
    }
    c.cursor += step;
    if (c.cursor >= end) {
      if (!Loops(c)) {
        c.active = false;
        return;
      }
      // The modulo keeps the overshoot, so the pitch holds across the seam, and brings the cursor
      // back in range even if one step is longer than the sound. A count of 2 goes to 1, then 0,
      // and the next end stops the channel: three passes in all. A count of -1 is never lowered.
      c.cursor %= end;
      if (c.loopCount > 0)
        --c.loopCount;
    }
  }
}

}  // namespace

// Real-time mixing without an audio path: the clock paces the blocks.
class NoSoundOutput final : public KitOutput {
 public:
  // The thread starts in the body, after the members Proc uses are initialised; starting it in the
  // initialiser list could let Proc see them too early.
  NoSoundOutput(KitSystem* s, uint32_t frames) : m_system(s), m_frames(frames), m_block(2 * frames) {
    m_thread = KitThreadStart(Proc, this);
  }
  // Must run without the system's lock held: the thread may be waiting for it in KitSystemMix, and
  // the join would then never return.
  ~NoSoundOutput() override {
    m_stop = true;
    KitThreadJoin(m_thread);
  }

 private:
  static void Proc(void* data) {
    NoSoundOutput* o = static_cast<NoSoundOutput*>(data);
    uint64_t       start = KitClockUs(), mixed = 0;
    while (!o->m_stop.load()) {
      // Frames due are counted from the start rather than per sleep, so late wake-ups don't add up
      // to drift. After 5 ms 240 frames are due, so one block of 1024 is mixed; the next follows
      // once more than 1024 are due, at about 21 ms. After a long stall the inner loop catches up
      // block by block.
      uint64_t due = (KitClockUs() - start) * KIT_RATE / 1000000;
      while (mixed < due) {
        KitSystemMix(o->m_system, o->m_block.data(), o->m_frames);
        mixed += o->m_frames;
      }
      KitSleepMs(5);
    }
  }
  KitSystem*           m_system;
  uint32_t             m_frames;
  std::vector<int16_t> m_block;
  std::atomic<bool>    m_stop{false};
  void*                m_thread;
};

KitOutput* KitNoSoundOutput(KitSystem* system, uint32_t frames) { return new NoSoundOutput(system, frames); }

// ---------------------------------------------------------------------------
// System.

KitResult KitSystemCreate(KitSystem** system) {
  if (!system)
    return KIT_ERR_INVALID_PARAM;
  KitSystem* s = new KitSystem;
  CritSectInit(&s->lock);
  // The list is copied into the system, so a later KitSetDriversForTesting leaves this system's
  // drivers as they are.
  if (s_testDrivers) {
    s->drivers = s_drivers;
  } else {
    KitDriverInfo list[32];
    int           n = KitPlatformDrivers(list, 32);
    s->drivers.assign(list, list + n);
  }
  *system = s;
  return KIT_OK;
}

KitResult KitSystemRelease(KitSystem* s) {
  if (!s)
    return KIT_ERR_INVALID_PARAM;
  // The output goes first because its mixing reads the channels, the sounds and the lock freed
  // below. The lock is not taken here, as the no-sound output's thread needs it to finish.
  delete s->output;  // no mixing after this
  s->output = nullptr;
  if (s->file)
    fclose(s->file);
  for (KitSound* snd : s->sounds)
    delete snd;
  CritSectDestroy(&s->lock);
  delete s;
  return KIT_OK;
}

KitResult KitSystemGetNumDrivers(KitSystem* s, int* count) {
  if (!s || !count)
    return KIT_ERR_INVALID_PARAM;
  *count = (int)s->drivers.size();
  return KIT_OK;
}

KitResult KitSystemGetDriverInfo(KitSystem* s, int driver, char* name, int bytes) {
  if (!s || driver < 0 || driver >= (int)s->drivers.size() || !name || bytes <= 0)
    return KIT_ERR_INVALID_PARAM;
  const char* src = s->drivers[driver].name;
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end. One byte of the caller's buffer is kept for the terminator: 8 bytes take at most
  // 7 characters.
  size_t      n = strnlen(src, sizeof s->drivers[driver].name);
  n = std::min(n, (size_t)bytes - 1);
  memcpy(name, src, n);
  name[n] = 0;
  return KIT_OK;
}

KitResult KitSystemGetDriverCaps(KitSystem* s, int driver, uint32_t* caps, int* minFrequency, int* maxFrequency,
                                 int* speakerMode) {
  if (!s || driver < 0 || driver >= (int)s->drivers.size())
    return KIT_ERR_INVALID_PARAM;
  const KitDriverInfo& d = s->drivers[driver];
  if (caps)
    *caps = d.caps;
  if (minFrequency)
    *minFrequency = d.minFrequency;
  if (maxFrequency)
    *maxFrequency = d.maxFrequency;
  if (speakerMode)
    *speakerMode = d.speakerMode;
  return KIT_OK;
}

KitResult KitSystemSetSoftwareChannels(KitSystem* s, int count) {
  if (!s || count < 0 || count > KIT_MAX_CHANNELS)
    return KIT_ERR_INVALID_PARAM;
  if (s->initialised)
    return KIT_ERR_NOT_READY;
  s->softwareChannels = count;
  return KIT_OK;
}

KitResult KitSystemSetSpeakerMode(KitSystem* s, int mode) {
  if (!s || mode < KIT_SPEAKER_RAW || mode > KIT_SPEAKER_7POINT1)
    return KIT_ERR_INVALID_PARAM;
  if (s->initialised)
    return KIT_ERR_NOT_READY;
  s->speakerMode = mode;
  return KIT_OK;
}

KitResult KitSystemSetDSPBufferSize(KitSystem* s, uint32_t frames, int count) {
  if (!s || frames < 64 || frames > 65536 || count < 2 || count > 64)
    return KIT_ERR_INVALID_PARAM;
  if (s->initialised)
    return KIT_ERR_NOT_READY;
  s->dspFrames = frames;
  s->dspBlocks = count;
  return KIT_OK;
}

KitResult KitSystemSetOutput(KitSystem* s, int type) {
  if (!s)
    return KIT_ERR_INVALID_PARAM;
  if (s->initialised)
    return KIT_ERR_NOT_READY;
  // Any value is accepted here; one that can't be opened shows up as an error from KitSystemInit.
  s->outputType = type;
  return KIT_OK;
}

KitResult KitSystemSetOutputFile(KitSystem* s, const char* path) {
  if (!s || !path)
    return KIT_ERR_INVALID_PARAM;
  if (s->initialised)
    return KIT_ERR_NOT_READY;
  s->outputPath = path;
  return KIT_OK;
}

KitResult KitSystemGetSoftwareChannels(KitSystem* s, int* count) {
  if (!s || !count)
    return KIT_ERR_INVALID_PARAM;
  *count = s->softwareChannels;
  return KIT_OK;
}
KitResult KitSystemGetSpeakerMode(KitSystem* s, int* mode) {
  if (!s || !mode)
    return KIT_ERR_INVALID_PARAM;
  *mode = s->speakerMode;
  return KIT_OK;
}
KitResult KitSystemGetDSPBufferSize(KitSystem* s, uint32_t* frames, int* count) {
  if (!s || !frames || !count)
    return KIT_ERR_INVALID_PARAM;
  *frames = s->dspFrames;
  *count = s->dspBlocks;
  return KIT_OK;
}
KitResult KitSystemGetOutput(KitSystem* s, int* type) {
  if (!s || !type)
    return KIT_ERR_INVALID_PARAM;
  *type = s->outputType;
  return KIT_OK;
}

KitResult KitSystemInit(KitSystem* s, int maxChannels, uint32_t, void*) {
  if (!s || maxChannels <= 0 || maxChannels > KIT_MAX_CHANNELS)
    return KIT_ERR_INVALID_PARAM;
  if (s->initialised)
    return KIT_ERR_NOT_READY;
  {
    CScope scope(s);
    // Done before an output opens, since its thread may mix at once and walk this array. Playing a
    // sound reuses these slots and never adds any, so `maxChannels` is the limit on sounds at one
    // time.
    s->channels.assign((size_t)maxChannels, Channel());
    s->accumulator.assign(2 * (size_t)s->dspFrames, 0.0f);
  }
  switch (s->outputType) {
    case KIT_OUTPUT_FILE:
      if (s->outputPath.empty() || !(s->file = fopen(s->outputPath.c_str(), "wb")))
        return KIT_ERR_FILE;
      s->fileBlock.assign(2 * (size_t)s->dspFrames, 0);
      break;
    case KIT_OUTPUT_NOSOUND: s->output = new NoSoundOutput(s, s->dspFrames); break;
    case KIT_OUTPUT_ASIO: return KIT_ERR_OUTPUT_INIT;  // no ASIO drivers here
    // DirectSound, WinMM, the automatic choice and unknown types are all left to the platform,
    // which answers null when it can't open one.
    default:
      s->output = KitPlatformOpenOutput(s, s->outputType, s->dspFrames, s->dspBlocks);
      if (!s->output)
        return KIT_ERR_OUTPUT_INIT;
  }
  // Set last, so a failed init leaves the system open to new settings and another try.
  s->initialised = true;
  return KIT_OK;
}

KitResult KitSystemGetHardwareChannels(KitSystem* s, int* count2d, int* count3d, int* total) {
  if (!s)
    return KIT_ERR_INVALID_PARAM;
  if (!s->initialised)
    return KIT_ERR_NOT_READY;
  if (count2d)
    *count2d = 0;
  if (count3d)
    *count3d = 0;
  if (total)
    *total = 0;
  return KIT_OK;
}

KitResult KitSystemSet3DSettings(KitSystem* s, float dopplerScale, float distanceFactor, float rolloffScale) {
  // Written as negated comparisons so that NaN is refused too.
  if (!s || !(distanceFactor > 0) || !(rolloffScale >= 0))
    return KIT_ERR_INVALID_PARAM;
  CScope scope(s);
  s->dopplerScale = dopplerScale;
  s->distanceFactor = distanceFactor;
  s->rolloffScale = rolloffScale;
  return KIT_OK;
}

KitResult KitSystemSet3DListenerAttributes(KitSystem* s, int listener, const KitVector* position, const KitVector*,
                                           const KitVector* forward, const KitVector* up) {
  // There is one listener, index 0. A null vector leaves the stored one unchanged.
  if (!s || listener != 0)
    return KIT_ERR_INVALID_PARAM;
  CScope scope(s);
  if (position)
    s->listener = *position;
  if (forward)
    s->forward = *forward;
  if (up)
    s->up = *up;
  return KIT_OK;
}

KitResult KitSystemUpdate(KitSystem* s) {
  if (!s)
    return KIT_ERR_INVALID_PARAM;
  if (!s->initialised)
    return KIT_ERR_NOT_READY;
  // The file output has no thread, so time moves in it only through these calls: at the default
  // 1024 frames, each adds 4096 bytes, about 21 ms of sound. With other outputs the call changes
  // nothing.
  if (s->file) {
    KitSystemMix(s, s->fileBlock.data(), s->dspFrames);
    // An item is 4 bytes, one stereo frame, so the result compares directly with the frame count.
    if (fwrite(s->fileBlock.data(), 4, s->dspFrames, s->file) != s->dspFrames)
      return KIT_ERR_FILE;
    fflush(s->file);
  }
  return KIT_OK;
}

KitResult KitSystemCreateSound(KitSystem* s, const void* data, uint32_t mode, const KitCreateInfo* info,
                               KitSound** sound) {
  if (!s || !data || !info || !sound || info->size != sizeof(KitCreateInfo) || info->format != KIT_FORMAT_PCM16 ||
      (info->channels != 1 && info->channels != 2) || info->frequency <= 0 ||
      (mode & (KIT_OPEN_RAW | KIT_OPEN_MEMORY)) != (KIT_OPEN_RAW | KIT_OPEN_MEMORY))
    return KIT_ERR_INVALID_PARAM;
  KitSound* snd = new KitSound;
  snd->system = s;
  snd->mode = mode;
  snd->channels = info->channels;
  snd->frequency = (float)info->frequency;
  snd->bytes = info->length;
  // A trailing partial frame is stored but not played: 10 bytes of stereo make 2 frames. Length 0
  // is accepted, and a channel playing such a sound ends at its first mix.
  snd->frames = info->length / (2u * (uint32_t)info->channels);
  snd->samples.assign(((size_t)info->length + 1) / 2, 0);
  memcpy(snd->samples.data(), data, info->length);
  // The copy above needs no lock, because the mixer can't reach the sound until a channel plays
  // it.
  CScope scope(s);
  s->sounds.push_back(snd);
  *sound = snd;
  return KIT_OK;
}

KitResult KitSystemPlaySound(KitSystem* s, KitSound* sound, bool paused, KitChannel* channel) {
  if (!s || !sound || sound->system != s || !channel)
    return KIT_ERR_INVALID_PARAM;
  CScope scope(s);
  if (!s->initialised)
    return KIT_ERR_NOT_READY;
  for (size_t i = 0; i < s->channels.size(); ++i) {
    Channel& c = s->channels[i];
    if (c.active)
      continue;
    // The generation wraps within 20 bits and skips 0, so a valid handle is never 0 even on
    // channel 0.
    uint32_t generation = (c.generation + 1) & (0xFFFFFFFFu >> INDEX_BITS);
    // Resets volume, pan, 3-D state and cursor, so nothing set for the slot's last sound carries
    // over; the generation is read before this for that reason.
    c = Channel();
    c.generation = generation ? generation : 1;
    c.sound = sound;
    c.active = true;
    c.paused = paused;
    c.frequency = sound->frequency;
    c.loopCount = (sound->mode & KIT_LOOP_NORMAL) ? -1 : 0;
    *channel = (c.generation << INDEX_BITS) | (uint32_t)i;
    return KIT_OK;
  }
  *channel = 0;
  return KIT_ERR_CHANNEL_ALLOC;
}

void KitSystemMix(KitSystem* s, int16_t* out, uint32_t frames) {
  CScope scope(s);
  // An output may ask for more frames than the DSP block the buffer was sized for at init.
  if (s->accumulator.size() < 2 * (size_t)frames)
    s->accumulator.resize(2 * (size_t)frames);
  float* acc = s->accumulator.data();
  std::fill(acc, acc + 2 * (size_t)frames, 0.0f);
  // Paused channels are skipped whole, so their cursors stay put and they resume where they
  // stopped.
  for (Channel& c : s->channels)
    if (c.active && !c.paused)
      MixChannel(s, c, acc, frames);
  // Clamping comes after the sum, so loud mixes flatten instead of wrapping round: two samples of
  // 30000 give 32767, not a negative value.
  for (size_t k = 0; k < 2 * (size_t)frames; ++k)
    out[k] = (int16_t)std::min(32767.0f, std::max(-32768.0f, std::nearbyint(acc[k])));
}

// ---------------------------------------------------------------------------
// Sounds.

KitResult KitSoundRelease(KitSound* sound) {
  if (!sound)
    return KIT_ERR_INVALID_PARAM;
  KitSystem* s = sound->system;
  {
    CScope scope(s);
    // Matches on the sound alone, not on `active`, because ended channels may still point at it.
    for (Channel& c : s->channels)
      if (c.sound == sound) {
        c.active = false;
        c.sound = nullptr;
      }
    s->sounds.erase(std::find(s->sounds.begin(), s->sounds.end(), sound));
  }
  // The lock can be let go first: no channel refers to the sound any more, so the mixer can't
  // reach it.
  delete sound;
  return KIT_OK;
}

KitResult KitSoundLock(KitSound* sound, uint32_t offset, uint32_t bytes, void** ptr1, void** ptr2, uint32_t* len1,
                       uint32_t* len2) {
  // A lock may cover the whole sound but no more, and a zero-length lock is refused.
  if (!sound || !ptr1 || !len1 || offset >= sound->bytes || bytes > sound->bytes || !bytes)
    return KIT_ERR_INVALID_PARAM;
  CScope scope(sound->system);
  if (sound->locked)
    return KIT_ERR_INVALID_PARAM;
  // In a sound of 1000 bytes, offset 900 and 300 bytes give a first region of 100 and a second of
  // 200 from the start of the data. A lock that wraps needs `ptr2` and `len2`; one that doesn't
  // may pass null for them.
  uint32_t first = std::min(bytes, sound->bytes - offset);
  if (first < bytes && (!ptr2 || !len2))
    return KIT_ERR_INVALID_PARAM;
  // The regions start with what the sound holds there.
  sound->staging.resize(bytes);
  const uint8_t* data = reinterpret_cast<const uint8_t*>(sound->samples.data());
  memcpy(sound->staging.data(), data + offset, first);
  memcpy(sound->staging.data() + first, data, bytes - first);
  sound->locked = true;
  sound->lockOffset = offset;
  sound->lockLen1 = first;
  sound->lockLen2 = bytes - first;
  *ptr1 = sound->staging.data();
  *len1 = first;
  if (ptr2)
    *ptr2 = bytes > first ? sound->staging.data() + first : nullptr;
  if (len2)
    *len2 = bytes - first;
  return KIT_OK;
}

KitResult KitSoundUnlock(KitSound* sound, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) {
  if (!sound)
    return KIT_ERR_INVALID_PARAM;
  CScope scope(sound->system);
  // The lengths may be shorter than those locked, and then just that many bytes reach the sound. A
  // refused unlock leaves the sound locked, so the caller can try again.
  if (!sound->locked || ptr1 != sound->staging.data() || len1 > sound->lockLen1 ||
      len2 > (ptr2 ? sound->lockLen2 : 0))
    return KIT_ERR_INVALID_PARAM;
  uint8_t* data = reinterpret_cast<uint8_t*>(sound->samples.data());
  memcpy(data + sound->lockOffset, ptr1, len1);
  if (ptr2 && len2)
    memcpy(data, ptr2, len2);
  sound->locked = false;
  return KIT_OK;
}

// ---------------------------------------------------------------------------
// Channels.

#define KIT_CHANNEL(s, handle)           \
  if (!(s))                              \
    return KIT_ERR_INVALID_PARAM;        \
  CScope   scope(s);                     \
  Channel* c = Find(s, handle);          \
  if (!c)                                \
    return KIT_ERR_INVALID_HANDLE;

// KIT_CHANNEL declares `scope` and `c` in the function itself, so the lock is held until return
// and `c` stays valid for the lines after it.
KitResult KitChannelSetPaused(KitSystem* s, KitChannel channel, bool paused) {
  KIT_CHANNEL(s, channel);
  c->paused = paused;
  return KIT_OK;
}

KitResult KitChannelSetVolume(KitSystem* s, KitChannel channel, float volume) {
  KIT_CHANNEL(s, channel);
  // The argument order makes NaN come out as 0, since std::max returns its first argument when the
  // comparison fails.
  c->volume = std::min(1.0f, std::max(0.0f, volume));
  return KIT_OK;
}

KitResult KitChannelSetPan(KitSystem* s, KitChannel channel, float pan) {
  KIT_CHANNEL(s, channel);
  c->pan = std::min(1.0f, std::max(-1.0f, pan));
  return KIT_OK;
}

KitResult KitChannelSetFrequency(KitSystem* s, KitChannel channel, float hz) {
  KIT_CHANNEL(s, channel);
  // The cap of 1 MHz limits a step to about 21 source frames per output frame; 0 freezes the
  // channel without ending it.
  c->frequency = std::min(1e6f, std::max(0.0f, hz));
  return KIT_OK;
}

KitResult KitChannelSetLoopCount(KitSystem* s, KitChannel channel, int count) {
  KIT_CHANNEL(s, channel);
  // Anything below -1 becomes -1, looping for ever.
  c->loopCount = std::max(-1, count);
  return KIT_OK;
}

KitResult KitChannelSet3DMinMaxDistance(KitSystem* s, KitChannel channel, float minimum, float maximum) {
  KIT_CHANNEL(s, channel);
  // Refuses NaN as well as a reversed range, which keeps the limits in order for Gains.
  if (!(minimum >= 0) || !(maximum >= minimum))
    return KIT_ERR_INVALID_PARAM;
  c->minDistance = minimum;
  c->maxDistance = maximum;
  return KIT_OK;
}

KitResult KitChannelSet3DAttributes(KitSystem* s, KitChannel channel, const KitVector* position, const KitVector*) {
  KIT_CHANNEL(s, channel);
  if (position)
    c->position = *position;
  return KIT_OK;
}

KitResult KitChannelGetPosition(KitSystem* s, KitChannel channel, uint32_t* bytes) {
  KIT_CHANNEL(s, channel);
  if (!bytes)
    return KIT_ERR_INVALID_PARAM;
  *bytes = (uint32_t)(c->cursor >> 32) * 2u * (uint32_t)c->sound->channels;
  return KIT_OK;
}

KitResult KitChannelIsPlaying(KitSystem* s, KitChannel channel, bool* playing) {
  if (!s || !playing)
    return KIT_ERR_INVALID_PARAM;
  // A paused channel still counts as playing, because Find looks at `active` and not at `paused`.
  CScope scope(s);
  *playing = Find(s, channel) != nullptr;
  return *playing ? KIT_OK : KIT_ERR_INVALID_HANDLE;
}

KitResult KitChannelStop(KitSystem* s, KitChannel channel) {
  KIT_CHANNEL(s, channel);
  // The generation is kept, so the next play on this slot gets a new one and the old handle stays
  // stale.
  c->active = false;
  c->sound = nullptr;
  return KIT_OK;
}

void KitSetDriversForTesting(const KitDriverInfo* drivers, int count) {
  // The flag is separate from the list, so a non-null pointer with count 0 stands for a machine
  // without drivers. With null the count is ignored and the list emptied.
  s_testDrivers = drivers != nullptr;
  s_drivers.assign(drivers, drivers ? drivers + count : drivers);
}
