#pragma once
// Reverb environments: the preset table from the environment profile, the
// current environment blended from the scripted sounds that declare a
// preset, and the muffle level that caps every sound's occlusion level.
// Game thread only.

#include <cstdint>
#include <vector>

#include "engine/sound/snddev.h"

constexpr uint32_t SND_ENV_FIELDS = 23;
// At most this many emitters enter a blend.
constexpr uint32_t SND_ENV_MAX_EMITTERS = 4;

// A sound that declared a preset: its index and its volume (mB).
struct SndEnvEmitter {
  int32_t preset;
  int32_t volumeMb;
};

void     SndEnvFree();
uint32_t SndEnvPresetCount();
const SndEnvironment& SndEnvGetPreset(uint32_t index);
// Current = the defaults with RoomEffect -10000 and RoomEffectHF 0, sent to
// the device.
void     SndEnvReset();
const SndEnvironment& SndEnvGetCurrent();
// The blend of up to four emitters (in order) over the table, clamped; false
// when the table is empty or there are no emitters. An emitter whose preset
// lies outside the table is skipped (logged once).
bool     SndEnvComputeBlend(const SndEnvEmitter* emitters, uint32_t count, SndEnvironment* out);
// The refresh's step: blends and, when the result changed, stores it and
// sends it to the device when environment effects are on.
void     SndEnvBlend(const std::vector<SndEnvEmitter>& emitters);
// The defaults of the table and the clamp of each field.
SndEnvironment SndEnvDefaults();
void     SndEnvClamp(SndEnvironment* env);

// The muffle level (script opcode 42): fades to scale over fadeMs; its mB
// caps the occlusion level of every voice.
void     SndSetMuffle(float scale, uint32_t fadeMs);
void     SndEnvUpdateMuffle();
int32_t  SndEnvGetMuffleMb();
