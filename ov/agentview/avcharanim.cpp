// Character animation choice and timing: the animation table, the cached
// sequence lookup through the styles' fallbacks, locomotion and idle
// choices, time scales and the ends of animations.
#include "ov/agentview/avcharanim.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/agentview/avint.h"

namespace {

// Picks which character animation to play, finds its model sequence, scales its timing and decides
// what follows when it ends. Numbers from 0 to 62 index this table, whose rows give the lookup,
// flag and priority code their data. The choosers return such a number, AvCharLookupSequence turns
// it into a key and sequence index, and AvCharAnimationEnd maps a finished number to the next
// action. The lasting state here is the cache inside CharAnimData, which lookups fill; flags are
// passed in and handed back. Randomness comes from the caller's function.
constexpr AvAnimRow ROWS[CHAR_ANIMATIONS] = {
    {{0x33e48df5, -1}, 0, 0, 0, 0, 0, 0},        {{0x33e48d3c, -1}, 0, 0, 0, 0, 0, 0},
    {{0x33e46f23, -1}, 0, 0, 0, 0, 0, 0},        {{0x3712868a, -1}, 1, 0, 0, 0, 0x20, 0},
    {{0x372f7bdc, -1}, 16, 0, 0, 0, 0, 4},       {{0x370d234d, 0x33e3fea7}, 16, 0, 0, 0, 0, 4},
    {{0x33e46e31, -1}, 16, 0, 0, 0, 0, 4},       {{0x37128598, -1}, 17, 0, 0, 0, 0x20, 4},
    {{0x31b7057b, -1}, 24, 0, 0, 0, 0, 4},       {{0x372f7cce, -1}, 24, 0, 0, 0, 0, 4},
    {{0x300025fb, -1}, 24, 0, 0, 0, 0, 4},       {{0x370d243f, -1}, 24, 0, 0, 0, 0, 4},
    {{-3, -1}, 32, 0, 0x2, 0, 0, 4},             {{-3, -1}, 32, 0, 0x2, 0, 0, 0},
    {{0x3001ce8e, -1}, 48, 0, 0, 0, 0, 4},       {{0x30022d0d, -1}, 48, 0, 0, 0, 0, 4},
    {{0x33bbd495, -1}, 48, 0, 0, 0, 0, 4},       {{0x365be353, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x337428c9, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x3712c1c2, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x372c6088, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x365bd0e4, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x37136d6f, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x372d0c35, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x365bea51, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x304ed229, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x304fef53, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x371386dc, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x372d25a2, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x35a3bf31, 0}, 64, 0, 0x8, 0, 0, 0},
    {{0x365bf223, 0x37316ac3}, 64, 0, 0x8, 0, 0, 0}, {{0x36ff1a97, -1}, 64, 0, 0x8, 0, 0, 0},
    {{0x304fef10, -1}, 64, 0, 0x8, 0, 0, 0},     {{0x35b1c59c, -1}, 80, 0, 0, 0, 0, 4},
    {{0x33d7112b, 0x300f0b66}, 80, 0, 0x400, 0, 0, 4}, {{0x3712868a, -1}, 272, 0, 0, 0x20, 0, 0},
    {{0x30321b82, -1}, 272, 0, 0x1, 0, 0, 0},    {{0x3158bd67, -1}, 272, 0, 0x1, 0, 0, 0},
    {{0x36557af2, -1}, 272, 0, 0x1, 0, 0, 0},    {{0x3719e6e0, -1}, 272, 0, 0x1, 0, 0, 0},
    {{0x305ea15b, -1}, 272, 0, 0, 0, 0, 0},      {{0x337c96c1, -1}, 288, 0, 0, 0x20, 0, 4},
    {{0x3001dcfe, -1}, 288, 0, 0, 0x20, 0, 4},   {{0x3011e7b1, -1}, 288, 0, 0, 0x20, 0, 4},
    {{0x34d2901f, -1}, 288, 1, 0, 0x20, 0, 4},   {{-4, -1}, 288, 0, 0, 0, 0, 4},
    {{0x34249693, -1}, 288, 0, 0x1, 0, 0, 4},    {{0x35621277, -1}, 288, 0, 0x1, 0, 0, 4},
    {{0x30398267, -1}, 288, 0, 0x1, 0, 0, 4},    {{0x3160244c, -1}, 288, 0, 0x1, 0, 0, 4},
    {{0x305009be, -1}, 288, 0, 0x1, 0, 0, 4},    {{0x3176aba3, -1}, 288, 0, 0x1, 0, 0, 4},
    {{0x37306e37, 0x30500ff1}, 288, 0, 0x1, 0, 0, 4}, {{0x338019b5, -1}, 384, 0, 0, 0, 0, 4},
    {{0x36738a6d, -1}, 384, 0, 0, 0, 0, 4},      {{0x338019b5, 0x36d2d133}, 512, 0, 0x410, 0, 0, 4},
    {{0x3001eff5, -1}, 513, 0, 0x410, 0, 0, 4},  {{0x33e47bf0, -1}, 512, 0, 0x410, 0, 0, 0},
    {{0x33d7112b, 0x300f0b66}, 513, 0, 0x410, 0, 0, 4}, {{-2, -1}, 768, 0, 0, 0, 0, 4},
    {{-2, -1}, 768, 0, 0, 0, 0, 0},              {{0x30213bc4, -1}, 1280, 0, 0, 0, 0, 7},
    {{0x30213bc4, -1}, 1280, 0, 0x400, 0, 0, 4},
};

// Columns are the sectors of AvCharLocomotionSector: 0 is straight ahead, 4 straight back, 1 to 3
// the negative-cross side and 5 to 7 the other. The backward columns 3 to 5 hold 20, 18 and 19 in
// all rows.
constexpr uint32_t LOCOMOTION[5][8] = {
    {29, 29, 29, 20, 18, 19, 29, 29},  // swim
    {30, 30, 26, 20, 18, 19, 25, 30},  // sprint
    {24, 28, 26, 20, 18, 19, 25, 27},  // run
    {21, 23, 26, 20, 18, 19, 25, 22},  // combat run
    {17, 17, 17, 20, 18, 19, 17, 17},  // walk
};

// The entry of the key in one style; -1 when none.
int32_t FindInStyle(const CharAnimData* data, uint32_t style, uint32_t key) {
  return AvCharAnimFindEntry(data, AvAnimSearchKey(AvLetterIndex(AV_STYLE_LETTERS[style]), key));
}

// The nesting sets the precedence: row key first, then key fallback, then style. A match for an
// earlier key in a distant style therefore beats a match for a later key in the requested style.
// Negative keys are skipped, so rows holding just -2, -3 or -4 give -1.
int32_t Search(const CharAnimData* data, uint32_t style, const AvAnimRow& row) {
  for (int32_t nameKey : row.key) {
    if (nameKey == -1 || nameKey < -1)
      continue;
    for (uint32_t attempt = 0; attempt <= SEQ_FALLBACKS; ++attempt) {
      uint32_t key = AvSeqFallback((uint32_t)nameKey, attempt);
      if (key == 0xFFFFFFFFu)
        continue;
      // With option bit 0, as in row 44, attempt 0 looks in one style; later attempts widen to all
      // of them.
      uint32_t allowed = attempt == 0 && (row.option & 1) ? 1 : 8;
      bool     tried[AV_ANIM_STYLES] = {};
      for (uint32_t i = 0; i < allowed; ++i) {
        uint32_t s = AV_STYLE_FALLBACKS[style][i];
        tried[s]   = true;
        int32_t e  = FindInStyle(data, s, key);
        if (e >= 0)
          return e;
      }
      // The preferred eight come first; the remaining styles follow in index order, and tried
      // avoids searching one twice.
      if (allowed > 1)
        for (uint32_t s = 0; s < AV_ANIM_STYLES; ++s)
          if (!tried[s]) {
            int32_t e = FindInStyle(data, s, key);
            if (e >= 0)
              return e;
          }
    }
  }
  return -1;
}

}  // namespace

const AvAnimRow& AvCharAnimRow(uint32_t animation) {
  // AV_ANIM_NONE equals CHAR_ANIMATIONS, so it fails this check; filter it out before asking for a
  // row.
  ASSERTMSG(animation < CHAR_ANIMATIONS, "animation < CHAR_ANIMATIONS");
  return ROWS[animation];
}

bool AvCharLookupSequence(CharAnimData* data, uint32_t style, uint32_t animation, uint32_t* key, int32_t* index,
                          uint32_t (*random)()) {
  *key   = 0;
  *index = -1;
  if (!data || style >= AV_ANIM_STYLES)
    return false;
  const AvAnimRow& row  = AvCharAnimRow(animation);
  // A slot of 0 means not searched yet, which is why the entry is stored plus one: entry 0 is kept
  // as 1 and read back as 0. The reference lets the code below write the result straight into the
  // cache.
  uint16_t&        slot = data->cache[style + animation * AV_ANIM_STYLES];
  if (slot == AV_ANIM_MISSING)
    return false;
  int32_t entry = slot ? (int32_t)slot - 1 : Search(data, style, row);
  if (entry < 0 || (uint32_t)entry >= data->entries.Count()) {
    slot = AV_ANIM_MISSING;
    return false;
  }
  slot                 = (uint16_t)(entry + 1);  // at most 65,534 entries
  const AvAnimEntry& e = data->entries[(uint32_t)entry];
  *key                 = e.key;
  *index               = (int32_t)e.firstSequence;
  // The cache holds the entry, not the variant, so repeated lookups can still differ. With
  // firstSequence 40 and 3 variants the index is 40, 41 or 42.
  if (e.variants >= 2)
    *index += (int32_t)(random() % e.variants);
  return true;
}

uint32_t AvCharAnimFlags(uint32_t flags, uint32_t previous, uint32_t animation) {
  const AvAnimRow& next = AvCharAnimRow(animation);
  // The old running bits must go before the new ones are added, or a bit shared by both rows would
  // be lost. A previous value of 63 clears nothing.
  if (previous < CHAR_ANIMATIONS)
    flags &= ~AvCharAnimRow(previous).running;
  // Bit 0x20 outlives its animation just when the next row keeps it: 41 sets it, 3 or 7 preserve
  // it, and 2 drops it.
  if (!(next.keep & 0x20))
    flags &= ~0x20u;
  return flags | next.running | next.onStart;
}

float AvCharTimeScale(float length, float seconds, bool* limited) {
  *limited = false;
  // The negated test also catches NaN.
  if (!(seconds > 0) || !std::isfinite(seconds) || !std::isfinite(length))
    return 1.0f;
  float scale = length / seconds;
  // A length of 3 over 1.5 seconds gives 2; 60 over 1 second exceeds the limit and plays at 1.
  if (scale > 50.0f || !std::isfinite(scale)) {
    LogMsg(2, "Animation scale limit exceeded: %g", (double)scale);
    *limited = true;
    return 1.0f;
  }
  return scale;
}

float AvCharAnimStep(float timeScale, float seconds) {
  // A scale of 0 stands for unscaled, not for paused.
  float scale = timeScale == 0 ? 1.0f : timeScale;
  float step  = scale * seconds;
  if (!std::isfinite(step) || step < 0 || step >= 10000.0f) {
    LogMsg(2, "scale=%g elapsed=%g", (double)scale, (double)seconds);
    return 0;
  }
  return step;
}

uint32_t AvCharLocomotionSector(float fx, float fy, float nx, float ny) {
  // These are the cosines of 22.5 and 67.5 degrees, cutting the circle into eight 45-degree
  // sectors. Both input vectors must have unit length for the dot product to be a cosine. Facing
  // (1, 0) and moving (0, 1) gives dot 0 and cross 1, so sector 6; moving (0, -1) gives 2.
  constexpr float C1 = 0.92388f, C2 = 0.382683f;
  float           dot = fx * nx + fy * ny;
  if (dot > C1)
    return 0;
  if (dot < -C1)
    return 4;
  float cross = fx * ny - fy * nx;
  if (cross >= 0)
    return dot > C2 ? 7 : dot > -C2 ? 6 : 5;
  return dot > C2 ? 1 : dot > -C2 ? 2 : 3;
}

uint32_t AvCharChooseLocomotion(const AvLocomotionInput& in) {
  float speed2 = in.vx * in.vx + in.vy * in.vy;
  // Returning here also keeps the division by speed below away from zero.
  if (!std::isfinite(speed2) || speed2 == 0)
    return in.turningPositive ? 31 : in.turningNegative ? 32 : AV_ANIM_NONE;
  float    speed  = std::sqrt(speed2);
  uint32_t sector = AvCharLocomotionSector(in.fx, in.fy, in.vx / speed, in.vy / speed);
  uint32_t row;
  // Thresholds are squared speeds, 315 and 150. Swimming overrides speed, and a player at 315 or
  // more sprints even in combat. A velocity of (200, 0) facing (1, 0) outside combat gives 40000,
  // row 2, sector 0 and animation 24.
  if (in.swimming)
    row = 0;
  else if (in.player && speed2 >= 99225.0f)
    row = 1;
  else if (speed2 >= 22500.0f)
    row = in.combat ? 3 : 2;
  else
    row = 4;
  return LOCOMOTION[row][sector];
}

uint32_t AvCharChooseIdle(bool dead, uint32_t status, bool combat, uint32_t classFlags, uint32_t (*random)()) {
  if (dead)
    return 61;
  if (status & 0x4000)
    return 0;
  if (status & 0x2000)
    return 1;
  // Outside combat, class flag 0x8000 enters this branch one time in four. Inside it, 7 is picked
  // five times in eight and 3 otherwise.
  if (combat || ((classFlags & 0x8000) && (random() & 3) == 3))
    return (random() & 7) < 5 ? 7 : 3;
  return 2;
}

AvAnimEnd AvCharAnimationEnd(uint32_t ended, bool combat, uint32_t currentPriority, bool hasSequence57,
                             uint32_t (*random)()) {
  switch (ended) {
    case 0:
    case 1:
    case 2: return {AV_END_SAME_VARIANT, ended};
    case 3:
      // Combat idling continues with the same odds as AvCharChooseIdle.
      if (combat)
        return {AV_END_PLAY, (random() & 7) < 5 ? 7u : 3u};
      return {AV_END_IDLE, 0};
    case 4:
    case 5:
    case 6:
    // Undoes the fidget mapping: 4, 5 and 6 return to idles 0, 1 and 2, and 7 returns to 3.
    case 7: return {AV_END_PLAY, ended - 4};
    case 12:
    case 58:
    case 59: return {AV_END_IDLE, 0};
    case 13:
    case 60: return {AV_END_REPEAT_SEQUENCE, ended};
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40: return {AV_END_SAME_VARIANT, ended};
    case 56:
      // Row 57 has priority 512, so a current animation above that is not replaced.
      if (currentPriority > 512 || !hasSequence57)
        return {AV_END_NOTHING, 0};
      return {AV_END_PLAY, 57};
    case 57: return {AV_END_PLAY, 57};
    case 62: return {AV_END_DYING_DONE, 0};
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 33:
    case 34:
    case 55: return {AV_END_LOCOMOTION_OR_IDLE, 0};
    default: break;
  }
  if ((ended >= 17 && ended <= 20) || (ended >= 24 && ended <= 30))
    return {AV_END_RESTART, ended};
  if (ended >= 41 && ended <= 52)
    return {AV_END_COMBAT_THEN_LOCOMOTION, 0};
  return {AV_END_NOTHING, 0};
}

uint32_t AvCharFidget(uint32_t idle, bool classFidgets, const CharAnimData* fidgets, const CharAnimData* model,
                      uint32_t (*random)(), uint32_t* key, int32_t* index) {
  *key   = 0;
  *index = -1;
  // Here the idle argument is ignored. Animation 12 has no searchable key in its row, so the key
  // and index are delivered through the out parameters; results 4, 5 and 6 leave them at 0 and -1.
  if (classFidgets) {
    if (!fidgets || !fidgets->fidgets.Count() || !model)
      return 6;
    uint32_t k = fidgets->fidgets[random() % fidgets->fidgets.Count()];
    int32_t  e = AvCharAnimFindEntry(model, k);
    if (e < 0) {
      // The transformed model lacks the fidget: the plain one instead.
      LogMsg(2, "Character animation: fidget %08X missing from the model", k);
      return 6;
    }
    const AvAnimEntry& entry = model->entries[(uint32_t)e];
    *key                     = k;
    *index                   = (int32_t)(entry.firstSequence + random() % entry.variants);
    return 12;
  }
  switch (idle) {
    case 1: return 5;
    case 0: return 4;
    case 2: return 6;
    // The combat idles 3 and 7 have no fidget.
    default: return AV_ANIM_NONE;
  }
}

float AvCharFidgetDelay(bool player, bool classFidgets, float r) {
  // With r from 0 to 1 the delays run 5 to 20 seconds for players, 60 to 400 for class fidgets and
  // 5 to 15 for others; the player test wins when both are set.
  if (player)
    return 5 + r * 15;
  if (classFidgets)
    return 60 + r * 340;
  return 5 + r * 10;
}

uint32_t AvCharLeaveStance(uint32_t* viewFlags) {
  // Clearing the flag makes this a one-time transition: a second call returns AV_ANIM_NONE.
  if (!(*viewFlags & 0x40000))
    return AV_ANIM_NONE;
  *viewFlags &= ~0x40000u;
  return 16;
}

uint32_t AvCharFootType(uint32_t profession) { return profession >= 1 && profession <= 10 ? profession : 2; }

uint32_t AvCharFootSurface(bool inWater, bool deepWater, uint32_t mission, uint32_t mapSurface, uint32_t plane) {
  // In mission 677 water is ignored and the map surface decides, with plane consulted just when
  // that surface is 0.
  if (inWater && mission != 677)
    return deepWater ? 36 : 32;
  if (mapSurface == 0)
    return plane == 0 ? 4 : 12;
  return mapSurface;
}
