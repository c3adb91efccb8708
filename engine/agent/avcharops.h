/*
 * Holds one list of operations as a macro and expands it wherever a matching set of items is
 * needed: here into the members of a table of function pointers, and in the source file into the
 * do-nothing functions that first fill that table. Callers and fillers share a single mutable
 * table, reached through a const pointer for calling and a plain pointer for assigning, so a row
 * assigned through one is what the next call through the other runs. A second, constant table
 * keeps the do-nothing forms so that a row can be put back. Adding, removing or retyping an
 * operation therefore means editing its row in the list, plus the functions assigned to it and its
 * callers.
 */
#pragma once
// The agent view's operations on character views (and the gadget view's
// events) that the character client drives from agent values, looks and
// notices; and the preview models (mannequins). The character views fill
// the table; until they are built every operation logs once and does
// nothing. Each operation takes the agent first; what it shows is the
// view's business.

#include <cstdint>

#include "engine/agent/agent.h"

// X(name, parameter list, argument list): one row an operation. Rows the
// view API names carry its name; the agent value kinds whose view meaning
// is the character views' own choice are named after their kind.
#define AV_CHAR_VIEW_OPS(X)                                                                                     \
  X(RebuildAppearance, (uint32_t agent), (agent))                                                               \
  X(AgentValue1, (uint32_t agent), (agent))                                                                     \
  X(AgentValue2, (uint32_t agent), (agent))                                                                     \
  X(AgentValue3, (uint32_t agent), (agent))                                                                     \
  X(AgentValue4, (uint32_t agent, uint32_t source, uint32_t zero), (agent, source, zero))                       \
  X(Aura, (uint32_t agent, uint32_t aura, uint32_t on), (agent, aura, on))                                      \
  X(AgentValue9, (uint32_t agent), (agent))                                                                     \
  X(AgentValue11, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(AgentValue12, (uint32_t agent), (agent))                                                                    \
  X(AgentValue13, (uint32_t agent), (agent))                                                                    \
  X(AgentValue19, (uint32_t agent), (agent))                                                                    \
  X(AgentValue20, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                    \
  X(AgentValue21, (uint32_t agent, uint32_t agent2, uint32_t value), (agent, agent2, value))                    \
  X(Emote, (uint32_t agent, uint32_t key, uint32_t pa1, uint32_t pa0), (agent, key, pa1, pa0))                  \
  X(ProfessionEmote, (uint32_t agent, uint32_t key, uint32_t ghost), (agent, key, ghost))                       \
  X(KeyEmoteCountedGhost, (uint32_t agent, uint32_t key, uint32_t count), (agent, key, count))                  \
  X(KeyEmoteLevelGhost, (uint32_t agent, uint32_t key, uint32_t level), (agent, key, level))                    \
  X(AgentValue29, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(AgentValue30, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(AgentValue31, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(AgentValue35, (uint32_t agent, float value), (agent, value))                                                \
  X(SetLevel, (uint32_t agent, uint32_t level), (agent, level))                                                 \
  X(Level, (uint32_t agent, uint32_t level), (agent, level))                                                    \
  X(AgentValue38, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                    \
  X(AgentValue39, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(StatMaximum, (uint32_t agent, uint32_t stat, uint32_t maximum), (agent, stat, maximum))                     \
  X(AgentValue45, (uint32_t agent), (agent))                                                                    \
  X(AgentValue46, (uint32_t agent), (agent))                                                                    \
  X(AgentValue47, (uint32_t agent), (agent))                                                                    \
  X(AgentValue49, (uint32_t agent), (agent))                                                                    \
  X(AgentValue50, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                    \
  X(AgentValue54, (uint32_t agent, uint32_t zero, uint32_t value), (agent, zero, value))                        \
  X(AgentValue57, (uint32_t agent), (agent))                                                                    \
  X(AgentValue58, (uint32_t agent), (agent))                                                                    \
  X(AgentValue59, (uint32_t agent), (agent))                                                                    \
  X(AgentValue60, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                    \
  X(AgentValue65, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(AgentValue66, (uint32_t agent, uint32_t value), (agent, value))                                             \
  X(HealthChange, (uint32_t agent, uint32_t source, float amount, uint32_t value, uint32_t flags),              \
    (agent, source, amount, value, flags))                                                                      \
  X(StatFraction, (uint32_t agent, uint32_t stat, float fraction), (agent, stat, fraction))                     \
  X(StatChangeRate, (uint32_t agent, uint32_t stat, float rate), (agent, stat, rate))                           \
  X(StatChange, (uint32_t agent, uint32_t source, uint32_t stat, float amount, uint32_t value, uint32_t flags), \
    (agent, source, stat, amount, value, flags))                                                                \
  X(AgentValueF61, (uint32_t agent, float value), (agent, value))                                               \
  X(Energy, (uint32_t agent, uint32_t stat, float amount), (agent, stat, amount))                               \
  X(AgentValueF63, (uint32_t agent, float value), (agent, value))                                               \
  X(StatRate, (uint32_t agent, uint32_t stat, float value, float rate), (agent, stat, value, rate))             \
  X(StatusFlags, (uint32_t agent, uint32_t flags), (agent, flags))                                              \
  X(StatusFlags2, (uint32_t agent, uint32_t flags), (agent, flags))                                             \
  X(Projectile, (uint32_t agent, const PathPoint& point, float a, uint32_t b, uint32_t c, uint32_t d),          \
    (agent, point, a, b, c, d))                                                                                 \
  X(WaitForArrival, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                    \
  X(QueueProjectile, (uint32_t agent, const PathPoint& point, float a, uint32_t b, uint32_t c, uint32_t d),     \
    (agent, point, a, b, c, d))                                                                                 \
  X(QueueArrival, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                      \
  X(Equip, (uint32_t agent, uint32_t viewSlot, uint32_t item), (agent, viewSlot, item))                         \
  X(Unequip, (uint32_t agent, uint32_t viewSlot), (agent, viewSlot))                                            \
  X(PlayVoice, (uint32_t agent, uint32_t fileId, uint32_t kind), (agent, fileId, kind))                         \
  X(GroundEffect, (const PathPoint& point, uint32_t agent, uint32_t value, uint32_t count, uint32_t flag),      \
    (point, agent, value, count, flag))                                                                         \
  X(AgentColors, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                       \
  X(AgentNotice71, (uint32_t agent, uint32_t value), (agent, value))                                            \
  X(ControlledNotice, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                  \
  X(StatGain, (uint32_t agent, uint32_t delta), (agent, delta))                                                 \
  X(StatGainIndexed, (uint32_t agent, uint32_t index, uint32_t delta), (agent, index, delta))                   \
  X(AgentMotion, (uint32_t agent, float a, float b), (agent, a, b))                                             \
  X(MannequinBuild, (uint32_t index, uint32_t a, uint32_t b, const uint32_t* words, const uint32_t* valuesA,    \
                     const uint32_t* valuesB),                                                                  \
    (index, a, b, words, valuesA, valuesB))                                                                     \
  X(MannequinRelease, (uint32_t index), (index))                                                                \
  X(MannequinPlace, (uint32_t index, const float* xyz, const float* xy), (index, xyz, xy))

// Turns one row into one member. The parameter list arrives with its own parentheses, which keep
// its commas from splitting it into further macro arguments and also serve as the parentheses of
// the function type. So X(Aura, (uint32_t agent, uint32_t aura, uint32_t on), (agent, aura, on))
// becomes void(*Aura)(uint32_t agent, uint32_t aura, uint32_t on);. The semicolon belongs here
// because the rows have no separator between them. The args part is unused in this expansion, but
// must stay in step with params because the do-nothing forms pass those names on.
#define AV_CHAR_VIEW_OP_MEMBER(name, params, args) void(*name) params;
// The members are plain function pointers with no context argument, so a row can hold a free
// function, a static member function or a lambda without captures, and any state has to be found
// from the arguments or from globals. The do-nothing table is initialised by position from the
// same list, which is what keeps each function under its own name; a member written by hand ahead
// of the expansion would shift that match. Since the live table begins as a copy of the do-nothing
// one, a row nobody assigns is still callable, and callers need no null test unless a filler
// stores null.
struct AvCharViewOps {
  // Members come out in row order. Not each row starts with an agent: GroundEffect takes its point
  // first and the agent second, and the three Mannequin rows take an index and no agent. Many rows
  // share one signature, for example Equip and Aura, which both take three uint32_t values, so the
  // compiler accepts a function assigned to the wrong one of them; check the name when filling.
  // The member macro is dropped straight after this use, while the list itself stays defined
  // because the source file expands it again.
  AV_CHAR_VIEW_OPS(AV_CHAR_VIEW_OP_MEMBER)
};
#undef AV_CHAR_VIEW_OP_MEMBER

// The table the character client calls (never null).
const AvCharViewOps* AvGetCharViewOps();
// The rows the character views fill as they start (and give back, from
// the absent forms, as they stop).
AvCharViewOps*       AvCharViewOpsFill();
// Returns a different object from the two functions above, which both give the address of the live
// table. This one is constant, so it still holds the do-nothing forms after rows have been filled.
// A filler that stops copies back the rows it took, for example AvCharViewOpsFill()->Aura =
// AvCharViewOpsAbsent()->Aura, and leaves the others as they are. Both tables have static storage,
// so a kept table pointer stays valid and sees later assignments, whereas a function pointer
// copied out of a row does not follow a change to that row.
const AvCharViewOps* AvCharViewOpsAbsent();
