// Reverb environments: presets, blending and the muffle level.
#include "engine/sound/sndenv.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/services/profile.h"
#include "engine/sound/sndint.h"

namespace {

// One field of the record: its profile key, kind, range and default.
struct Field {
  // A key may appear in several rows: the three pan components share one key and differ by index.
  const wchar_t* key;
  unsigned       index;  // value index within the key (the pans have three)
  bool           isInt;
  // Integer fields keep their bounds as floats too. Magnitudes up to 10000 are exact in a float,
  // so the casts back to int32 lose nothing.
  float          min, max, def;
};
// In record order.
constexpr Field kFields[SND_ENV_FIELDS] = {
    {L"RoomEffect", 0, true, -10000, 0, -1000},
    {L"RoomEffectHF", 0, true, -10000, 0, -100},
    {L"RoomEffectLF", 0, true, -10000, 0, 0},
    {L"RoomRolloffFactor", 0, false, 0.0f, 10.0f, 0.0f},
    {L"DecayTime", 0, false, 0.1f, 20.1f, 1.49f},
    {L"DecayHFRatio", 0, false, 0.1f, 2.0f, 0.83f},
    {L"DecayLFRatio", 0, false, 0.1f, 2.0f, 1.0f},
    {L"Reflections", 0, true, -10000, 1000, -2602},
    {L"ReflectionsDelay", 0, false, 0.0f, 0.3f, 0.007f},
    {L"ReflectionsPan", 0, false, -1.0f, 1.0f, 0.0f},
    {L"ReflectionsPan", 1, false, -1.0f, 1.0f, 0.0f},
    {L"ReflectionsPan", 2, false, -1.0f, 1.0f, 0.0f},
    {L"EchoTime", 0, false, 0.075f, 0.25f, 0.25f},
    {L"EchoDepth", 0, false, 0.0f, 1.0f, 0.0f},
    {L"ModulationTime", 0, false, 0.04f, 4.0f, 0.25f},
    {L"ModulationDepth", 0, false, 0.0f, 1.0f, 0.0f},
    {L"Reverb", 0, true, -10000, 2000, 200},
    {L"ReverbDelay", 0, false, 0.0f, 1.0f, 0.011f},
    {L"ReverbPan", 0, false, -1.0f, 1.0f, 1.0f},
    {L"ReverbPan", 1, false, -1.0f, 1.0f, 0.0f},
    {L"ReverbPan", 2, false, -1.0f, 1.0f, 0.0f},
    {L"EnvironmentDiffusion", 0, false, 0.0f, 1.0f, 0.0f},
    {L"AirAbsorptionHF", 0, false, -100.0f, 0.0f, -5.0f},
};
// The accessors below index the record as an array of four-byte cells. This check catches a size
// mismatch but not a wrong order, so kFields and the struct must be reordered together.
static_assert(sizeof(SndEnvironment) == SND_ENV_FIELDS * 4, "23 four-byte fields");

// Field i of the record, as int32 or float storage.
int32_t* IntAt(SndEnvironment* e, unsigned i) { return reinterpret_cast<int32_t*>(e) + i; }
// The caller picks the integer or the float accessor by kFields[i].isInt; neither converts, so the
// wrong one would reinterpret the bits.
float*   FloatAt(SndEnvironment* e, unsigned i) { return reinterpret_cast<float*>(e) + i; }
int32_t  IntOf(const SndEnvironment& e, unsigned i) { return reinterpret_cast<const int32_t*>(&e)[i]; }
float    FloatOf(const SndEnvironment& e, unsigned i) { return reinterpret_cast<const float*>(&e)[i]; }

// With useMin the record holds each field's lowest value, which is the zero point
// SndEnvComputeBlend adds to. Otherwise it holds the defaults.
SndEnvironment Make(bool useMin) {
  SndEnvironment e;
  for (unsigned i = 0; i < SND_ENV_FIELDS; ++i) {
    float v = useMin ? kFields[i].min : kFields[i].def;
    if (kFields[i].isInt)
      *IntAt(&e, i) = (int32_t)v;
    else
      *FloatAt(&e, i) = v;
  }
  return e;
}

// Kept in the order of the profile's sections; an emitter's preset number is an index into this
// table.
std::vector<SndEnvironment> s_presets;
SndEnvironment              s_current = Make(false);

// A fade runs on linear volumes (from, to) while level holds the result in mB. dirty stays set
// until the final value has been stored.
struct Muffle {
  float    scale = 1, from = 1, to = 1;
  uint32_t fadeStart = 0, fadeEnd = 0;
  int32_t  level = 0;
  int      dirty = 0;
} s_muffle;

bool Same(const SndEnvironment& a, const SndEnvironment& b) {
  for (unsigned i = 0; i < SND_ENV_FIELDS; ++i)
    if (IntOf(a, i) != IntOf(b, i))  // bit patterns: floats compare exactly
      return false;
  return true;
}

}  // namespace

SndEnvironment SndEnvDefaults() { return Make(false); }

void SndEnvClamp(SndEnvironment* env) {
  for (unsigned i = 0; i < SND_ENV_FIELDS; ++i) {
    const Field& f = kFields[i];
    if (f.isInt) {
      *IntAt(env, i) = std::clamp(*IntAt(env, i), (int32_t)f.min, (int32_t)f.max);
    } else {
      float v = *FloatAt(env, i);
      // A value that is not a number takes the low end.
      *FloatAt(env, i) = v >= f.min ? std::min(v, f.max) : f.min;
    }
  }
}

// The old table is dropped before the file is opened, so a failed load leaves no presets. A file
// without a named section also returns false.
bool SndEnvLoad(const wchar_t* fileName) {
  // A zero-length fade: the next SndEnvUpdateMuffle goes straight to its end value, 0 mB.
  SndSetMuffle(1.0f, 0);
  s_presets.clear();
  HProfile profile = ProfileCreate();
  if (!ProfileAddFile(profile, fileName)) {
    uint32_t id = ExtractArchiveFileId(fileName);
    if (id)
      LogMsg(2, "Sound: Failed to load eax init file %#08x", id);
    else
      LogMsgW(2, L"Sound: Failed to load eax init file %s", fileName);
    HandleClose(profile);
    return false;
  }
  HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
  while (const wchar_t* section = ProfileSectionEnumNext(sections)) {
    if (!section[0])  // keys before any section name no preset
      continue;
    // Left uninitialised because the loop writes all 23 cells. Values are stored as read; the
    // range clamp is applied to the blended result instead.
    SndEnvironment e;
    for (unsigned i = 0; i < SND_ENV_FIELDS; ++i) {
      const Field& f = kFields[i];
      if (f.isInt)
        *IntAt(&e, i) = ProfileGetInt(profile, section, f.key, (int32_t)f.def, f.index);
      else
        *FloatAt(&e, i) = ProfileGetFloat(profile, section, f.key, f.def, f.index);
    }
    s_presets.push_back(e);
  }
  HandleClose(sections);
  HandleClose(profile);
  return !s_presets.empty();
}

void     SndEnvFree() { s_presets.clear(); }
uint32_t SndEnvPresetCount() { return (uint32_t)s_presets.size(); }
// The index must be below SndEnvPresetCount(), and the reference dies with the next SndEnvLoad or
// SndEnvFree.
const SndEnvironment& SndEnvGetPreset(uint32_t index) { return s_presets[index]; }
const SndEnvironment& SndEnvGetCurrent() { return s_current; }

// Sends to the device without asking whether effects are on, because SndSetEnvironmentEffects
// clears that switch before it calls here.
void SndEnvReset() {
  s_current = Make(false);
  s_current.room = -10000;
  s_current.roomHf = 0;
  SndGetDevice()->SetEnvironment(s_current);
}

// Adds each preset's height above the field minimum, weighted by the emitter's linear volume,
// without dividing by the total weight. With room -1000 at 0 mB the result is -10000 + 1 * 9000 =
// -1000; two such emitters reach 8000, which the clamp brings to 0. On false, out is untouched.
bool SndEnvComputeBlend(const SndEnvEmitter* emitters, uint32_t count, SndEnvironment* out) {
  if (s_presets.empty() || !count)
    return false;
  const SndEnvironment lo = Make(true);
  double sums[SND_ENV_FIELDS] = {};
  // The cut comes before the range check, so an emitter that is skipped still uses up one of the
  // four places.
  count = std::min(count, SND_ENV_MAX_EMITTERS);
  for (uint32_t k = 0; k < count; ++k) {
    if (emitters[k].preset < 0 || (uint32_t)emitters[k].preset >= s_presets.size()) {
      static bool s_logged;
      if (!s_logged) {
        s_logged = true;
        LogMsg(2, "Sound: a sound declared environment preset %d of %u; skipped", emitters[k].preset,
               (unsigned)s_presets.size());
      }
      continue;
    }
    const SndEnvironment& p = s_presets[(uint32_t)emitters[k].preset];
    // Volumes above 0 mB count as 0, which keeps a single weight at 1 or less.
    double w = SndMbToVolume(std::min(emitters[k].volumeMb, 0));
    for (unsigned i = 0; i < SND_ENV_FIELDS; ++i) {
      if (kFields[i].isInt)
        sums[i] += w * ((double)IntOf(p, i) - IntOf(lo, i));
      else
        sums[i] += w * ((double)FloatOf(p, i) - FloatOf(lo, i));
    }
  }
  for (unsigned i = 0; i < SND_ENV_FIELDS; ++i) {
    if (kFields[i].isInt) {
      // Converting a double outside the int32 range is undefined, and presets are stored
      // unclamped, so the sum is limited before the cast.
      double v = std::clamp((double)IntOf(lo, i) + sums[i], -2147483648.0, 2147483647.0);
      *IntAt(out, i) = (int32_t)v;
    } else {
      *FloatAt(out, i) = (float)(FloatOf(lo, i) + sums[i]);
    }
  }
  SndEnvClamp(out);
  return true;
}

void SndEnvBlend(const std::vector<SndEnvEmitter>& emitters) {
  SndEnvironment e;
  if (!SndEnvComputeBlend(emitters.data(), (uint32_t)emitters.size(), &e))
    return;
  // An unchanged blend costs no device call.
  if (Same(e, s_current))
    return;
  s_current = e;
  if (SndGetEnvironmentEffects())
    SndGetDevice()->SetEnvironment(s_current);
}

// The new fade starts from the level reached so far, so replacing a fade halfway causes no jump.
void SndSetMuffle(float scale, uint32_t fadeMs) {
  uint32_t now = SndGetClock();
  s_muffle.fadeStart = now;
  s_muffle.fadeEnd = now + fadeMs;
  s_muffle.from = SndMbToVolume(s_muffle.level);
  s_muffle.to = std::clamp(scale, 0.0f, 1.0f);
  s_muffle.dirty = 1;
}

void SndEnvUpdateMuffle() {
  Muffle& t = s_muffle;
  if (!t.dirty)
    return;
  uint32_t clock = SndGetClock();
  // Signed differences keep the test right when the clock wraps: with fadeEnd 0x10 and clock
  // 0xFFFFFFF0 the difference is -32, so the fade still runs.
  if ((int32_t)(clock - t.fadeEnd) <= 0 && (int32_t)(t.fadeEnd - t.fadeStart) > 0) {
    float d = (float)(t.fadeEnd - t.fadeStart);
    // For a fade from 1 to 0 over 1000 ms, 250 ms in gives 1 + 0.25 * -1 = 0.75, stored as -249
    // mB.
    float level = std::clamp(t.from + ((float)(clock - t.fadeStart) / d) * (t.to - t.from), 0.0f, 1.0f);
    t.level = SndVolumeToMb(std::clamp(t.scale * level, 0.0f, 1.0f));
  } else {
    t.level = SndVolumeToMb(std::clamp(t.to * t.scale, 0.0f, 1.0f));
    t.dirty = 0;
  }
}

int32_t SndEnvGetMuffleMb() { return s_muffle.level; }
