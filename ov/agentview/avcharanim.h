#pragma once
// Character animation choice and timing: the 63 character animations, the
// lookup of a model sequence for an animation in a style (through the
// animation data's cache), the locomotion and idle choices, the state bits
// of a started animation, the time scale of a sequence, what follows an
// animation's end, fidgets, stances and footstep surfaces.
#include <cstdint>

#include "ov/agentview/avanimdata.h"

// Character animation data (shared per model file): shut-down.
void AvCharAnimShutdown();

constexpr uint32_t CHAR_ANIMATIONS = 63;
constexpr uint32_t AV_ANIM_NONE    = 63;

struct AvAnimRow {
  int32_t  key[2];  // -1 unused; -2..-4 chosen by the callers
  uint32_t priority;
  uint8_t  option;  // bit 0: the first attempt tries only the exact style
  uint32_t running;  // state bits while it runs
  uint32_t onStart;  // state bits set when it starts
  uint32_t keep;     // kept from the previous animation
  uint32_t sequenceFlags;
};
const AvAnimRow& AvCharAnimRow(uint32_t animation);

// The sequence of an animation in a style: its key and sequence index (the
// first, or a random variant below the entry's count); false when no style
// has it. Answers are cached in the data (index + 1; AV_ANIM_MISSING when
// none), so a missing animation costs one search.
bool AvCharLookupSequence(CharAnimData* data, uint32_t style, uint32_t animation, uint32_t* key, int32_t* index,
                          uint32_t (*random)());

// The state bits after starting an animation.
uint32_t AvCharAnimFlags(uint32_t flags, uint32_t previous, uint32_t animation);

// The time scale of a sequence of that length played for the seconds (0 or
// less, or not finite: no fixed duration, 1). Above 50 it is logged and 1.
float AvCharTimeScale(float length, float seconds, bool* limited);
// The scaled step of the model's animation; 10,000 s or more, negative or
// not finite is logged and advances 0.
float AvCharAnimStep(float timeScale, float seconds);

// Locomotion: the direction sector of a unit velocity against the facing,
// and the animation of the row (63 when standing and not turning).
uint32_t AvCharLocomotionSector(float fx, float fy, float nx, float ny);
struct AvLocomotionInput {
  float vx, vy, fx, fy;
  bool  turningPositive, turningNegative;
  bool  swimming, player, combat;
};
uint32_t AvCharChooseLocomotion(const AvLocomotionInput& in);
// random: a uniform 32-bit source.
uint32_t AvCharChooseIdle(bool dead, uint32_t status, bool combat, uint32_t classFlags, uint32_t (*random)());

// What follows the end of an animation.
enum AvAnimEndAction : uint32_t {
  AV_END_NOTHING,
  AV_END_PLAY,            // play `next`
  AV_END_SAME_VARIANT,    // the same animation again (a new variant)
  AV_END_REPEAT_SEQUENCE, // SetAnimation with the current key and index
  AV_END_RESTART,         // StartSequence with the current key and index
  AV_END_IDLE,            // the idle choice
  AV_END_COMBAT_THEN_LOCOMOTION,
  AV_END_LOCOMOTION_OR_IDLE,
  AV_END_DYING_DONE,      // actions dropped, the shadow fades
};
struct AvAnimEnd {
  AvAnimEndAction action;
  uint32_t        next;
};
// hasSequence57: the style has a sequence for 57; priority: the current
// animation's.
AvAnimEnd AvCharAnimationEnd(uint32_t ended, bool combat, uint32_t currentPriority, bool hasSequence57,
                             uint32_t (*random)());

// The fidget of an idle: 4, 5 or 6 by the idle, or for characters with
// class flag 0x200 a random key of the fidget list (of the character's own
// data) as animation 12, with its sequence in the model in use (*index);
// a key that model lacks (a transformed character), or no fidgets, plays 6.
uint32_t AvCharFidget(uint32_t idle, bool classFidgets, const CharAnimData* fidgets, const CharAnimData* model,
                      uint32_t (*random)(), uint32_t* key, int32_t* index);
// The seconds before the next fidget.
float AvCharFidgetDelay(bool player, bool classFidgets, float random01);

// Leaving the stance: a character made in the stance (view flag 0x40000)
// clears the flag and plays 16; others nothing (AV_ANIM_NONE).
uint32_t AvCharLeaveStance(uint32_t* viewFlags);

// The footstep table's row of a profession (1..10; others read as 2).
uint32_t AvCharFootType(uint32_t profession);
// The surface of a footstep: deep (36) and shallow (32) water but in
// mission 677, else the map's, 0 counting as 4 on plane 0 and 12 on others.
uint32_t AvCharFootSurface(bool inWater, bool deepWater, uint32_t mission, uint32_t mapSurface, uint32_t plane);
