#pragma once
// Inside the models: what the animation drives besides the bones (mdleffect):
// curves, light tracks, texture animations and visibility tracks.
#include <cstdint>

#include "engine/model/mdlint.h"

// Curve lists of a skeleton (MdlSkeleton::curves).
enum : unsigned { MDL_CURVE_COLOUR = 0, MDL_CURVE_FLOAT = 1, MDL_CURVE_BYTE = 3, MDL_CURVE_VECTOR = 4 };

// A curve's time on the model clock: the clock modulo the curve's length
// (last key time minus the first), 0 when the length is 0.
int32_t MdlCurveClockTime(const MdlCurve& c, uint32_t clock);
// A curve's value at t (ticks), linear between keys and held beyond them:
// a colour curve's R, G, B, A bytes (each byte's blend truncated), a float
// curve's value, a byte curve's value / 255, a vector curve's four floats.
// Keys of a curve that does not hold its key count read as none (zeros).
void    MdlCurveColour(const MdlCurve& c, int32_t t, uint8_t rgba[4]);
void    MdlCurveValue(const MdlCurve& c, unsigned list, int32_t t, float out[4]);
// A material constant's four floats (its curve list by kind bits 1 and 2;
// bit 0: the slot time, else the clock); zeros without a curve.
void    MdlConstantValue(const MdlSkeleton* bank, const MdlConstant& k, int32_t slotTime, uint32_t clock,
                         float out[4]);

// A light as its track leaves it at t: colour, intensity, near and far.
struct MdlLightState {
  uint8_t rgb[3];
  float   intensity, nearDist, farDist;
};
void    MdlLightTrackState(const MdlLightTrack& track, const MdlLight& light, int32_t t, MdlLightState* out);

// The state of a visibility track at t: the parity of its step at t, or
// its initial state without keys.
bool    MdlVisTrackState(const MdlVisTrack& track, int32_t t);

// A texture animation's matrix rows (u, v, w of a texture coordinate) at
// primary slot time t1 (clock for one on the clock), blended with the
// blend bank's record of the same index at t2 by the weight w (when the
// animation is not on the clock and the blend record exists).
void    MdlTexAnimRows(const MdlTexAnim& a, int32_t t1, uint32_t clock, const MdlTexAnim* blend, int32_t t2, float w,
                       float rows[3][4]);

// The update pass's steps (after posing, in this order): colour and
// opacity, material constants, visibility tracks; then, after the effect
// kinds, the lights' tracks. Texture animations run with posing.
void    MdlEffectsColour(CModel* m);
void    MdlEffectsConstants(CModel* m);
void    MdlEffectsVisibility(CModel* m);
void    MdlEffectsLights(CModel* m);
void    MdlEffectsTextures(CModel* m, float w);
