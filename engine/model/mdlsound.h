#pragma once
// Inside the models: the sounds a model's sequences start and the particle
// effects the update pass steps (mdlsound).
#include <cstdint>

#include "engine/model/mdlint.h"

// The sound keys of the sequence (index) with from <= time < to.
void MdlSoundKeys(CModel* m, uint32_t sequence, int32_t from, int32_t to);
// The playing sounds follow the model; ended ones are closed and removed.
void MdlSoundsFollow(CModel* m);
// Closes every sound the model started or holds.
void MdlSoundsRelease(CModel* m);
// Clouds, cloth, lightning and streaks for a frame of d ticks.
void MdlParticlesStep(CModel* m, int32_t d, uint32_t renderFlags);
