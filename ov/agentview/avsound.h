#pragma once
// Agent sounds: start-up and shut-down.
#include <cstdint>

#include "engine/gr/gr.h"

void AvSoundInit();
void AvSoundShutdown();
// The character views' sounds (agents by index; focus: the focus view's).
void     AvSoundWeapon(uint32_t agent, uint32_t mainItem);
void     AvSoundInterrupt(const GrPoint3& position);
void     AvSoundFlight(uint32_t agent);
void     AvSoundPain(uint32_t agent, uint32_t size, bool focus);
void     AvSoundHit(uint32_t attacker, uint32_t soundClass, uint32_t material, const GrPoint3& position, float distanceHint,
                    bool heavy, bool killing, bool focus);
void     AvSoundReaction(uint32_t attacker, uint32_t soundClass, uint32_t material, uint32_t kind, bool focus);
// The weapon sound class of a value the server names.
uint32_t AvSoundClassOf(uint32_t value);
