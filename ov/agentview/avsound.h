#pragma once
// Agent sounds: footsteps by surface, armour rattles, weapon hits by weapon
// group and the target's armour bits, a projectile's whoosh and arrival, and
// the fixed sounds, played in 3-D through the sound system. Model sounds are
// named by ids that the model resolves to its own files (one picked at
// random). Game thread only.
#include <cstdint>

#include "engine/gr/gr.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"

// Start-up builds the hit table and clears the hit-rate window; shut-down
// empties the table.
void AvSoundInit();
void AvSoundShutdown();

// ---- The character views' sounds (agents by index; focus: the focus
// view's) ----
// The weapon's swing (the model's sound 5) at the agent's view.
void     AvSoundWeapon(uint32_t agent, uint32_t mainItem);
// The interrupted skill's sound (effect 0).
void     AvSoundInterrupt(const GrPoint3& position);
// A pain sound of size 2..4 (the model's sounds 2..4).
void     AvSoundPain(uint32_t agent, uint32_t size, bool focus);
// The hit of the attacker's weapon group on the target's armour bits
// (AvSoundHitModel on the attacker's model).
void     AvSoundHit(uint32_t attacker, uint32_t soundClass, uint32_t material, const GrPoint3& position, float distanceHint,
                    bool heavy, bool killing, bool focus);
// A combat reaction (miss, block...) of the kind: the strike sound.
void     AvSoundReaction(uint32_t attacker, uint32_t soundClass, uint32_t material, uint32_t kind,
                         const GrPoint3& position, bool focus);
// The hit group of a weapon type the server names (3 for any unknown type).
uint32_t AvSoundClassOf(uint32_t value);

// ---- The module's sounds ----
// A file of the model's sound id, picked at random (none: null). The name
// is the model's and stays valid while the model lives.
const wchar_t* AvSoundPickModelSound(HModel model, uint32_t soundId);
// A footstep: tile row 1..12 (surface / 4), foot type 1..10 (0 as 2), foot
// 0 or 1; anything else plays nothing (logged).
void   AvSoundFootstep(HModel model, uint32_t foot, uint32_t footType, uint32_t tileRow, const GrPoint3& position,
                       bool important);
// The armour rattle of kind 0 or 1 for the first equipment flag of 0x20,
// 0x2, 0x200, 0x40; needs the sound detail 2 (1 when important).
void   AvSoundArmour(uint32_t kind, uint32_t equipmentFlags, const GrPoint3& position, bool important);
// The flight's whoosh near its end, lasting the flight less 0.22 s (at
// least 100 ms).
void   AvSoundWhoosh(float flightTime, const GrPoint3& from, const GrPoint3& to, bool important);
// A hit: the hit-rate window counts it (a crowd cheers sometimes in a busy
// fight); a random bit of targets picks the sound of the group (0: the
// model's material sounds). No target bits: nothing (logged).
void   AvSoundHitModel(HModel model, uint32_t group, uint32_t targets, const GrPoint3& position, float value,
                       bool heavy, bool killing, bool important);
void   AvSoundStrike(uint32_t weaponClass, uint32_t equipmentFlags, uint32_t extra, const GrPoint3& position,
                     bool important);
// The sound handle for the caller (null when the file does not play).
HSound AvSoundPlayFile(uint32_t fileId, const GrPoint3& position, bool important);
// Effect 0 only (the interrupt); others play nothing, logged.
void   AvSoundPlayEffect(uint32_t effect, const GrPoint3& position, bool important);
// The model's sound of index 0..5 (0 the projectile's arrival).
HSound AvSoundPlayModelSound(HModel model, uint32_t index, const GrPoint3& position, bool important);

// The random source (tests script it; null: the module's own).
void AvSoundSetRandom(uint32_t (*random)());
