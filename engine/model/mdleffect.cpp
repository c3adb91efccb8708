// What the animation drives besides the bones: the submodels' colours from
// their materials' colour curves and the opacity, material constants from
// curves, visibility tracks switching submodels, lights, clouds and action
// points, the lights' own tracks and the texture animations.
//
// File data is untrusted here as everywhere: a track naming a light that
// is not there, a visibility object of an unknown type or past its table,
// or a gate bit past the mask is skipped and logged once per file.
#include "engine/model/mdleffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdltex.h"

namespace {

// Faults logged once per geometry record.
enum : uint32_t { FAULT_LIGHT_TRACK = 1, FAULT_VIS_OBJECT = 2, FAULT_VIS_GATE = 4 };
// Both are bits of MdlTexAnim::flags, and MdlTexAnimRows tests them.
constexpr uint32_t TEX_ANIM_CLOCK      = 1u << 27;
constexpr uint32_t TEX_ANIM_PROJECTIVE = 1u << 29;
// Visibility state is kept as one bit per track in visibilityMask and visibilityGates. The limit
// therefore applies to track numbers and gate numbers alike, since a 32-bit shift by 32 or more is
// undefined.
constexpr unsigned MAX_VIS_TRACKS      = 32;

// Copies the bytes because keys are packed without padding: with the 5-byte stride of byte curves
// a time can start at an odd address. The caller has to check that sizeof(T) bytes are there.
template <class T>
T Read(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof(T));
  return v;
}

// True the first time a fault is met. The bits live in the geometry record and not in the
// instance, so a second model sharing that record stays quiet too.
bool LogOnce(CModel* m, uint32_t fault) {
  if (m->m_geom->effectFaults & fault)
    return false;
  m->m_geom->effectFaults |= fault;
  return true;
}

// The lower key and the fraction towards the next of n keys whose times
// are read by time(i); held before the first key and after the last.
template <class Time>
void Lookup(uint32_t n, Time time, int32_t t, uint32_t* lo, float* f) {
  *lo = 0;
  *f  = 0;
  // The count is tested first, so time(0) is not called for an empty list. Callers still have to
  // reject n == 0 themselves, because lo = 0 names no key then.
  if (n < 2 || t <= time(0))
    return;
  // A time equal to the last key ends here as well, with f = 0. Key lo + 1 does not exist in this
  // case, so callers must check before reading it.
  if (t >= time(n - 1)) {
    *lo = n - 1;
    return;
  }
  // The search keeps time(a) <= t, so among inner keys with equal times the last one wins. With
  // times 0, 100, 100, 200 and t = 100 it ends at a = 2 and f = 0, which lets a pair of keys form
  // a sudden jump.
  uint32_t a = 0, b = n - 1;  // time(a) < t < time(b)
  while (b - a > 1) {
    uint32_t mid = a + (b - a) / 2;
    if (time(mid) <= t)
      a = mid;
    else
      b = mid;
  }
  // Taken in 64 bits because the difference of two int32 times can overflow. Keys at 100 and 300
  // with t = 150 give f = 50 / 200 = 0.25.
  int64_t span = (int64_t)time(a + 1) - time(a);
  *lo          = a;
  *f           = span > 0 ? (float)((int64_t)t - time(a)) / (float)span : 0.0f;
}

// Bytes per key, indexed by curve list: a 4-byte time, then the value. A byte key is 4 + 1, a
// vector key 4 + 16.
const unsigned KEY_BYTES[5] = {8, 8, 8, 5, 20};

// The key count comes from the file, so the product is formed in 64 bits and compared with the
// bytes really held. The list must be below 5, which callers ensure before the table is indexed.
bool CurveUsable(const MdlCurve& c, unsigned list) {
  return c.keyCount && (uint64_t)c.keys.size() >= (uint64_t)c.keyCount * KEY_BYTES[list];
}

// The difference is taken as int so that falling values work. 10 to 13 at f = 0.5 is 11.5, stored
// as 11.
uint8_t LerpByte(uint8_t a, uint8_t b, float f) {
  float v = (float)a + (float)((int)b - (int)a) * f;
  return (uint8_t)std::clamp((int)v, 0, 255);
}

// The curve of a 1-based index in a bank's list, or null.
const MdlCurve* BankCurve(const MdlSkeleton* bank, unsigned list, uint32_t index) {
  // Testing for 0 first keeps index - 1 from wrapping round.
  if (!index || index > bank->curves[list].size())
    return nullptr;
  return &bank->curves[list][index - 1];
}

// Key times are signed, so the slot's unsigned time is converted here for the comparisons in
// Lookup.
int32_t SlotTime(const CModel* m) { return (int32_t)m->sequenceSlots[0].time; }

const MdlSkeleton* PrimaryBank(const CModel* m) { return MdlSequenceBank(m->m_skel, m->sequenceSlots[0].sequence); }

// A submodel's material: its colour curve (1-based, 0 none) and mode.
struct MaterialCurve {
  uint32_t curve, mode;
};
// Material numbers run through the plain materials first and then the binary ones: with 3 plain
// materials, number 4 is binary[1]. A number past both gives curve 0, as does a plain material
// with a pixel shader on a regular or cloth submodel.
MaterialCurve ComponentCurve(const MdlGeometry* g, uint32_t material, bool regularOrCloth) {
  if (material < g->plain.size()) {
    const MdlPlainMaterial& p = g->plain[material];
    return {regularOrCloth && p.pixelShader ? 0u : p.curveIndex, p.mode};
  }
  material -= (uint32_t)g->plain.size();
  if (material < g->binary.size())
    return {g->binary[material].curveIndex, g->binary[material].mode};
  return {0, 0};
}

// Takes bytes in R, G, B, A order and packs alpha on top: 11 22 33 44 in hex becomes 0x44112233.
uint32_t Argb(const uint8_t rgba[4]) {
  return (uint32_t)rgba[3] << 24 | (uint32_t)rgba[0] << 16 | (uint32_t)rgba[1] << 8 | rgba[2];
}

// Converting a NaN or infinity to int is undefined, so those count as 0 before the cast. The
// result is truncated: 0.5 gives 127.
uint8_t UnitByte(float v) { return (uint8_t)std::clamp((int)(255.0f * (std::isfinite(v) ? v : 0.0f)), 0, 255); }

// A texture animation's key value at t (translation or scale), or false
// without keys.
bool TexKey(const MdlTexAnim& a, int kind, int32_t t, float out[3]) {
  const std::vector<int32_t>& times = a.times[kind];
  uint32_t                    n     = (uint32_t)std::min(times.size(), a.values[kind].size() / 3);
  // On false, out is left untouched. MdlTexAnimRows relies on this: it fills in the translation
  // and scale defaults before calling.
  if (!n)
    return false;
  uint32_t lo;
  float    f;
  Lookup(n, [&](uint32_t i) { return times[i]; }, t, &lo, &f);
  const float* v0 = &a.values[kind][lo * 3];
  // The last key is blended with itself, so nothing past the end of the values is read.
  const float* v1 = lo + 1 < n ? v0 + 3 : v0;
  for (int i = 0; i < 3; ++i)
    out[i] = v0[i] + (v1[i] - v0[i]) * f;
  return true;
}

int32_t LastTime(const std::vector<int32_t>& times) { return times.empty() ? 0 : times.back(); }

// The track number comes from the sequence's bank, but the object lists belong to the geometry. A
// track for which the geometry has no list switches nothing and is not logged.
void SwitchObjects(CModel* m, uint32_t track, bool on) {
  if (track >= m->m_geom->visTracks.size())
    return;
  size_t regular = m->m_geom->grGeosets[0].size();
  // Submodels are numbered regular, clouds, cloths, lightnings, streaks. Types 0 and 5 use that
  // number directly, while type 4 counts within the cloths: with 4 regular submodels and 2 clouds,
  // cloth 1 is submodel 7.
  size_t total   = regular + m->clouds.size() + m->cloths.size() + m->lightnings.size() + m->streaks.size();
  for (const MdlVisObject& o : m->m_geom->visTracks[track]) {
    bool known = true;
    switch (o.type) {
      case 0:
      case 5:
        // The assignment inside the condition is intended: it records whether the index was in
        // range for the log test after the switch. For lights, a null handle at a valid index is
        // passed over without a log line.
        if ((known = o.index < total))
          MdlShowSubmodel(m, o.index, on ? 1 : 0);
        break;
      case 1:
        // A light follows its track as the other objects do.
        if ((known = o.index < m->lights.size()) && m->lights[o.index]) {
          if (on)
            GrLightEnable(m->lights[o.index]);
          else
            GrLightDisable(m->lights[o.index]);
        }
        break;
      case 2:
        if ((known = o.index < m->cloudFlags.size()))
          m->cloudFlags[o.index] = on ? 1 : 0;
        break;
      case 3:
        if ((known = o.index < m->m_actionPoints.size()))
          m->m_actionPoints[o.index].enable = on ? 1 : 0;
        break;
      case 4:
        if ((known = o.index < m->cloths.size()))
          MdlShowSubmodel(m, regular + m->clouds.size() + o.index, on ? 1 : 0);
        break;
      default:
        known = false;
    }
    if (!known && LogOnce(m, FAULT_VIS_OBJECT))
      LogMsg(2, "Model: visibility track %u of '%S' names an object it has not (type %u, index %u): skipped",
             track, ModelDisplayName(m->m_geom->name.c_str()).c_str(), o.type, o.index);
  }
}

}  // namespace

// The list is not passed in, so the key stride is worked out from the size: 2 keys in 40 bytes are
// 20 bytes apart. The check against 5 bytes per key uses the smallest key format.
int32_t MdlCurveClockTime(const MdlCurve& c, uint32_t clock) {
  if (c.keyCount < 2 || c.keys.size() < (size_t)c.keyCount * 5)
    return 0;
  // Every list's key starts with its time.
  size_t  stride = c.keys.size() / c.keyCount;
  int64_t length = (int64_t)Read<int32_t>(&c.keys[(c.keyCount - 1) * stride]) - Read<int32_t>(&c.keys[0]);
  // Also catches a last key earlier than the first, and keeps the modulus below from dividing by
  // zero.
  if (length <= 0)
    return 0;
  return (int32_t)(clock % (uint64_t)length);
}

void MdlCurveColour(const MdlCurve& c, int32_t t, uint8_t rgba[4]) {
  memset(rgba, 0, 4);
  if (!CurveUsable(c, MDL_CURVE_COLOUR))
    return;
  const uint8_t* k = c.keys.data();
  uint32_t       lo;
  float          f;
  Lookup(c.keyCount, [&](uint32_t i) { return Read<int32_t>(k + i * 8); }, t, &lo, &f);
  const uint8_t* a = k + lo * 8 + 4;
  const uint8_t* b = lo + 1 < c.keyCount ? a + 8 : a;
  for (int i = 0; i < 4; ++i)
    rgba[i] = LerpByte(a[i], b[i], f);
}

void MdlCurveValue(const MdlCurve& c, unsigned list, int32_t t, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  // The list is checked before CurveUsable, which uses it as a table index.
  if (list > MDL_CURVE_VECTOR || !CurveUsable(c, list))
    return;
  if (list == MDL_CURVE_COLOUR) {
    uint8_t rgba[4];
    MdlCurveColour(c, t, rgba);
    // The blend was already truncated to whole bytes by MdlCurveColour, so these values move in
    // steps of 1/255.
    for (int i = 0; i < 4; ++i)
      out[i] = rgba[i] / 255.0f;
    return;
  }
  unsigned       stride = KEY_BYTES[list];
  const uint8_t* k      = c.keys.data();
  uint32_t       lo;
  float          f;
  Lookup(c.keyCount, [&](uint32_t i) { return Read<int32_t>(k + i * stride); }, t, &lo, &f);
  const uint8_t* a = k + lo * stride + 4;
  const uint8_t* b = lo + 1 < c.keyCount ? a + stride : a;
  if (list == MDL_CURVE_VECTOR) {
    for (int i = 0; i < 4; ++i) {
      float va = Read<float>(a + 4 * i), vb = Read<float>(b + 4 * i);
      out[i]   = va + (vb - va) * f;
    }
    return;
  }
  // One value fills all four outputs. Unlike a colour curve, the byte blend keeps its fraction: 10
  // to 13 at f = 0.5 gives 11.5 / 255.
  float v;
  if (list == MDL_CURVE_BYTE) {
    v = ((float)a[0] + (float)((int)b[0] - (int)a[0]) * f) / 255.0f;
  } else {
    float va = Read<float>(a), vb = Read<float>(b);
    v        = va + (vb - va) * f;
  }
  out[0] = out[1] = out[2] = out[3] = v;
}

void MdlConstantValue(const MdlSkeleton* bank, const MdlConstant& k, int32_t slotTime, uint32_t clock,
                      float out[4]) {
  // Both bits set has to be tested first, or such a constant would be taken for a float curve.
  // Bits 1 and 2 together choose byte, bit 1 alone float, bit 2 alone colour, neither vector.
  unsigned list = (k.kindFlags & 6) == 6 ? MDL_CURVE_BYTE
                  : (k.kindFlags & 2)    ? MDL_CURVE_FLOAT
                  : (k.kindFlags & 4)    ? MDL_CURVE_COLOUR
                                         : MDL_CURVE_VECTOR;
  const MdlCurve* c = BankCurve(bank, list, k.curveIndex);
  if (!c) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  MdlCurveValue(*c, list, (k.kindFlags & 1) ? slotTime : MdlCurveClockTime(*c, clock), out);
}

void MdlLightTrackState(const MdlLightTrack& track, const MdlLight& light, int32_t t, MdlLightState* out) {
  // Start from the light's own values, so that a channel without keys keeps them.
  memcpy(out->rgb, light.rgb, 3);
  out->intensity = light.intensity;
  out->nearDist  = light.nearDist;
  out->farDist   = light.farDist;
  uint32_t lo;
  float    f;
  // Each channel has its own key times: list 0 for the colour, lists 1 to 3 for intensity, near
  // and far. The smaller of the two counts is used, so a time without a value, or a value without
  // a time, is ignored.
  uint32_t n = (uint32_t)std::min(track.times[0].size(), track.colours.size() / 3);
  if (n) {
    Lookup(n, [&](uint32_t i) { return track.times[0][i]; }, t, &lo, &f);
    const uint8_t* a = &track.colours[lo * 3];
    const uint8_t* b = lo + 1 < n ? a + 3 : a;
    for (int i = 0; i < 3; ++i)
      out->rgb[i] = LerpByte(a[i], b[i], f);
  }
  float* values[3] = {&out->intensity, &out->nearDist, &out->farDist};
  for (int j = 0; j < 3; ++j) {
    n = (uint32_t)std::min(track.times[j + 1].size(), track.values[j].size());
    if (!n)
      continue;
    Lookup(n, [&](uint32_t i) { return track.times[j + 1][i]; }, t, &lo, &f);
    float a    = track.values[j][lo], b = lo + 1 < n ? track.values[j][lo + 1] : a;
    *values[j] = a + (b - a) * f;
  }
}

// A track without keys returns its initial state, so MdlEffectsVisibility finds no difference from
// that state and does not switch its objects on.
bool MdlVisTrackState(const MdlVisTrack& track, int32_t t) {
  if (track.times.empty())
    return track.initial != 0;
  return (MdlKeyStep(track.times.data(), (uint32_t)track.times.size(), t) & 1) != 0;
}

void MdlTexAnimRows(const MdlTexAnim& a, int32_t t1, uint32_t clock, const MdlTexAnim* blend, int32_t t2, float w,
                    float rows[3][4]) {
  bool onClock = (a.flags & TEX_ANIM_CLOCK) != 0;
  if (onClock) {
    // Translation and scale share one period, the later of their last keys, so they loop together.
    // Last times of 100 and 300 with clock 1000 give t1 = 100.
    int32_t length = std::max(LastTime(a.times[0]), LastTime(a.times[1]));
    t1             = length > 0 ? (int32_t)(clock % (uint32_t)length) : 0;
  }
  float key[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
  TexKey(a, 0, t1, key);
  bool scaled = TexKey(a, 1, t1, scale);
  // The blend slot's record weighs in by the weight, as the bones do.
  if (!onClock && blend && w > 0) {
    float other[3];
    if (!TexKey(*blend, 0, t2, other))
      memcpy(other, blend->base, sizeof(other));
    for (int i = 0; i < 3; ++i)
      key[i] = (1 - w) * key[i] + w * other[i];
    // Scale is blended only when the primary record has scale keys. A blend record without them
    // counts as 1: scale 2 with w = 0.25 gives 0.75 * 2 + 0.25 * 1 = 1.75.
    if (scaled) {
      float s2[3] = {1, 1, 1};
      TexKey(*blend, 1, t2, s2);
      for (int i = 0; i < 3; ++i)
        scale[i] = (1 - w) * scale[i] + w * s2[i];
    }
  }
  // Identity, the translation, the scale, then (-0.5, -0.5, 0); projective
  // slots add (0.5, 0.5, 0) and a scale by (0.5, -0.5, 1). Each step acts
  // before the ones already on the matrix.
  float s[3] = {scale[0], scale[1], scale[2]}, c[3];
  if (a.flags & TEX_ANIM_PROJECTIVE) {
    s[0] *= 0.5f;
    s[1] *= -0.5f;
    for (int i = 0; i < 3; ++i)
      c[i] = 0;  // the two half translations cancel
  } else {
    c[0] = c[1] = -0.5f;
    c[2]        = 0;
  }
  memset(rows, 0, sizeof(float) * 12);
  // Only the diagonal and the last column are filled, and MdlEffectsTextures passes on just those.
  // Without the projective flag, coordinate 0.5 lands on base + key whatever the scale: scale 2,
  // base 0.5 and key 0 give 2 * 0.5 - 0.5 = 0.5.
  for (int i = 0; i < 3; ++i) {
    rows[i][i] = s[i];
    rows[i][3] = a.base[i] + key[i] + scale[i] * c[i];
  }
}

void MdlEffectsColour(CModel* m) {
  // Leaving here does not clear the opacity flag, so a change made before the model is valid is
  // still applied on a later pass.
  if (!(m->flags & (MDLI_OPACITY_CHANGED | MDLI_COLOR_CURVES)) || !m->m_grModel || !(m->flags & MDLI_VALID))
    return;
  bool    changed = (m->flags & MDLI_OPACITY_CHANGED) != 0;
  uint8_t base[4] = {UnitByte(m->materialParams[3][0]), UnitByte(m->materialParams[3][1]),
                     UnitByte(m->materialParams[3][2]), (uint8_t)m->opacityCurrent};
  float   factor  = (float)m->opacityCurrent / 255.0f;
  m->flags &= ~MDLI_OPACITY_CHANGED;
  if (m->flags & MDLI_KEEP_OPAQUE)
    return;
  const MdlGeometry* g    = m->m_geom;
  const MdlSkeleton* bank = PrimaryBank(m);
  std::vector<uint32_t> mats = MdlComponentMaterials(g);
  // part runs on through all four groups and indexes both the material list and the graphics
  // model's submodels, so the order of the groups must match that numbering.
  size_t groups[4] = {g->grGeosets[0].size(), m->clouds.size(), m->cloths.size(), m->lightnings.size()};
  size_t part      = 0;
  for (int group = 0; group < 4; ++group) {
    for (size_t i = 0; i < groups[group]; ++i, ++part) {
      if (part >= mats.size())
        return;
      bool          regularOrCloth = group == 0 || group == 2;
      MaterialCurve mc             = ComponentCurve(g, mats[part], regularOrCloth);
      // Clouds and lightnings whose material mode has bit 0 set ignore the curve and take the
      // model colour below, as submodels without a curve do.
      if (mc.curve && (regularOrCloth || !(mc.mode & 1))) {
        uint8_t         rgba[4] = {255, 255, 255, 255};
        const MdlCurve* c       = BankCurve(bank, MDL_CURVE_COLOUR, mc.curve);
        if (c)
          MdlCurveColour(*c, (mc.mode & 4) ? SlotTime(m) : MdlCurveClockTime(*c, MdlClock()), rgba);
        // The opacity scales the curve's alpha and leaves its colour alone: alpha 200 at opacity
        // 128 gives 100. An index that names no curve in this bank gives white at the model's
        // opacity.
        rgba[3] = (uint8_t)(c ? (float)rgba[3] * factor : 255.0f * factor);
        GrModelSetSubmodelValue(m->m_grModel, (unsigned)part, Argb(rgba));
      } else if (changed) {
        GrModelSetSubmodelValue(m->m_grModel, (unsigned)part, Argb(base));
      }
    }
  }
}

void MdlEffectsConstants(CModel* m) {
  if (!(m->flags & MDLI_ANIM_MATERIALS) || !m->m_grModel || !(m->flags & MDLI_VALID))
    return;
  // Below full opacity the translucent set's constants are the ones to update, unless the model is
  // kept opaque.
  const MdlMtlSet* set = (m->opacityCurrent < 255 && !(m->flags & MDLI_KEEP_OPAQUE)) ? m->translucentSet
                                                                                      : m->opaqueSet;
  if (!set)
    return;
  const MdlGeometry*  g    = m->m_geom;
  const MdlSkeleton*  bank = PrimaryBank(m);
  // Every constant is evaluated once, four floats at k * 4, and the submodels then share the
  // results.
  std::vector<float>  values(g->constants.size() * 4);
  for (size_t i = 0; i < g->constants.size(); ++i)
    MdlConstantValue(bank, g->constants[i], SlotTime(m), MdlClock(), &values[i * 4]);
  std::vector<uint32_t> mats = MdlComponentMaterials(g);
  for (size_t part = 0; part < mats.size(); ++part) {
    uint32_t mat = mats[part];
    if (mat >= set->constFirst.size() || mat >= set->constEnd.size())
      continue;
    // First and end bound a half-open run in animatedConstants, whose entries index the geometry's
    // constants: first 2 and end 4 cover entries 2 and 3.
    for (uint32_t a = set->constFirst[mat]; a < set->constEnd[mat] && a < set->animatedConstants.size(); ++a) {
      uint32_t k = set->animatedConstants[a];
      if (k < g->constants.size())
        GrModelSetTexture(m->m_grModel, (unsigned)part, g->constants[k].grConstId, &values[k * 4]);
    }
  }
}

void MdlEffectsVisibility(CModel* m) {
  if (!m->m_grModel || !(m->flags & MDLI_VALID))
    return;
  const MdlSkeleton* bank  = PrimaryBank(m);
  size_t             count = std::min<size_t>(bank->visTracks.size(), MAX_VIS_TRACKS);
  for (uint32_t i = 0; i < count; ++i) {
    const MdlVisTrack& v = bank->visTracks[i];
    if (v.gate >= MAX_VIS_TRACKS) {
      if (LogOnce(m, FAULT_VIS_GATE))
        LogMsg(2, "Model: visibility track %u of '%S' has gate bit %u: skipped", i,
               ModelDisplayName(bank->name.c_str()).c_str(), v.gate);
      continue;
    }
    bool     state = MdlVisTrackState(v, SlotTime(m));
    uint32_t bit   = 1u << i;
    // The gates and the applied bits are two words, so that a track gated
    // by its own bit can still switch on again.
    if ((m->visibilityGates & (1u << v.gate)) && state != (v.initial != 0)) {
      if (!(m->visibilityMask & bit)) {
        m->visibilityMask |= bit;
        SwitchObjects(m, i, true);
      }
    } else if (m->visibilityMask & bit) {
      m->visibilityMask &= ~bit;
      SwitchObjects(m, i, false);
    }
  }
}

void MdlEffectsLights(CModel* m) {
  if (!(m->flags & MDLI_VALID))
    return;
  const MdlGeometry* g = m->m_geom;
  for (size_t i = 0; i < g->lightTracks.size(); ++i) {
    const MdlLightTrack& track = g->lightTracks[i];
    // Light ids count from 1. Id 0 wraps to a huge index here, and the test below rejects it.
    uint32_t             index = track.lightId - 1;
    if (!track.lightId || index >= g->lights.size() || index >= m->lights.size()) {
      if (LogOnce(m, FAULT_LIGHT_TRACK))
        LogMsg(2, "Model: light track %u of '%S' names light %u of %u: skipped", (unsigned)i,
               ModelDisplayName(g->name.c_str()).c_str(), track.lightId, (unsigned)g->lights.size());
      continue;
    }
    HGrLight light = m->lights[index];
    if (!light)
      continue;
    MdlLightState s;
    MdlLightTrackState(track, g->lights[index], SlotTime(m), &s);
    GrLightSetColor(light, s.rgb, s.intensity);
    // A far distance of 0 leaves the light's range as it was, while the colour is still set.
    if (s.farDist != 0)
      GrLightSetRange(light, s.nearDist, s.farDist);
  }
}

void MdlEffectsTextures(CModel* m, float w) {
  if (!m->m_grModel || !(m->flags & MDLI_VALID))
    return;
  const MdlSkeleton* b1 = PrimaryBank(m);
  const MdlSkeleton* b2 = MdlSequenceBank(m->m_skel, m->sequenceSlots[1].sequence);
  size_t             n  = std::min<size_t>(b1->texAnims.size(), m->m_skel->texAnimCount);
  for (size_t i = 0; i < n; ++i) {
    // The blend bank may hold fewer animations than the primary one. Those without a partner pass
    // null and stay unblended.
    const MdlTexAnim* blend = i < b2->texAnims.size() ? &b2->texAnims[i] : nullptr;
    float             rows[3][4];
    MdlTexAnimRows(b1->texAnims[i], SlotTime(m), MdlClock(), blend, (int32_t)m->sequenceSlots[1].time, w, rows);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // Translate comes before scale because each call acts before those already on the matrix, so
    // coordinates are scaled first and then moved, as the rows say. The push and pop leave the
    // caller's texture transform as it was.
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{rows[0][3], rows[1][3], rows[2][3]});
    GrTransformScale(GR_TRANSFORM_TEXTURE, GrPoint3{rows[0][0], rows[1][1], rows[2][2]});
    GrModelSetTextureTransform(m->m_grModel, (unsigned)i);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
  }
}
