#pragma once
// The agent view's operations on character views (and the gadget view's
// events) that the character client drives from agent values, looks and
// notices; and the preview models (mannequins). The character views fill
// the table; until they are built every operation logs once and does
// nothing. Each operation takes the agent first; what it shows is the
// view's business.

#include <cstdint>

#include "engine/agent/agent.h"

// X(name, parameter list, argument list): one row an operation.
#define AV_CHAR_VIEW_OPS(X)                                                                                     \
  X(rebuildModel, (uint32_t agent), (agent))                                                                    \
  X(value1, (uint32_t agent), (agent))                                                                          \
  X(value2, (uint32_t agent), (agent))                                                                          \
  X(value3, (uint32_t agent), (agent))                                                                          \
  X(value4, (uint32_t agent, uint32_t source, uint32_t zero), (agent, source, zero))                            \
  X(value6, (uint32_t agent, uint32_t value, uint32_t on), (agent, value, on))                                  \
  X(value9, (uint32_t agent), (agent))                                                                          \
  X(value11, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value12, (uint32_t agent), (agent))                                                                         \
  X(value13, (uint32_t agent), (agent))                                                                         \
  X(value19, (uint32_t agent), (agent))                                                                         \
  X(value20, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                         \
  X(value21, (uint32_t agent, uint32_t agent2, uint32_t value), (agent, agent2, value))                         \
  X(value22, (uint32_t agent, uint32_t value, uint32_t param), (agent, value, param))                           \
  X(value22Pair, (uint32_t agent, uint32_t value, uint32_t pa1, uint32_t pa0), (agent, value, pa1, pa0))        \
  X(value28, (uint32_t agent, uint32_t value, uint32_t pa1, uint32_t pa0), (agent, value, pa1, pa0))            \
  X(value29, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value30, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value31, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value32, (uint32_t agent, uint32_t one, uint32_t zero), (agent, one, zero))                                 \
  X(value32F, (uint32_t agent, uint32_t one, float fraction), (agent, one, fraction))                           \
  X(value35, (uint32_t agent, float value), (agent, value))                                                     \
  X(value36, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value37, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value38, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                         \
  X(value39, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value41, (uint32_t agent, uint32_t which, uint32_t value), (agent, which, value))                           \
  X(value45, (uint32_t agent), (agent))                                                                         \
  X(value46, (uint32_t agent), (agent))                                                                         \
  X(value47, (uint32_t agent), (agent))                                                                         \
  X(value49, (uint32_t agent), (agent))                                                                         \
  X(value50, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                         \
  X(value54, (uint32_t agent, uint32_t zero, uint32_t value), (agent, zero, value))                             \
  X(value57, (uint32_t agent), (agent))                                                                         \
  X(value58, (uint32_t agent), (agent))                                                                         \
  X(value59, (uint32_t agent), (agent))                                                                         \
  X(value60, (uint32_t agent, uint32_t source, uint32_t value), (agent, source, value))                         \
  X(value65, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(value66, (uint32_t agent, uint32_t value), (agent, value))                                                  \
  X(valueF16, (uint32_t agent, uint32_t source, float value, uint32_t arg, uint32_t which),                     \
    (agent, source, value, arg, which))                                                                         \
  X(valueF33, (uint32_t agent, uint32_t which, float value), (agent, which, value))                             \
  X(valueF43, (uint32_t agent, uint32_t which, float value), (agent, which, value))                             \
  X(valueF52, (uint32_t agent, uint32_t source, uint32_t one, float value, uint32_t arg, uint32_t which),       \
    (agent, source, one, value, arg, which))                                                                    \
  X(valueF61, (uint32_t agent, float value), (agent, value))                                                    \
  X(valueF62, (uint32_t agent, uint32_t zero, float value), (agent, zero, value))                               \
  X(valueF63, (uint32_t agent, float value), (agent, value))                                                    \
  X(poolRates, (uint32_t agent, uint32_t zero, float a, float b), (agent, zero, a, b))                          \
  X(statusFlags, (uint32_t agent, uint32_t flags), (agent, flags))                                              \
  X(statusFlags2, (uint32_t agent, uint32_t flags), (agent, flags))                                             \
  X(event, (uint32_t agent, const PathPoint& point, float a, uint32_t b, uint32_t c, uint32_t d),               \
    (agent, point, a, b, c, d))                                                                                 \
  X(event2, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                            \
  X(gadgetEvent, (uint32_t agent, const PathPoint& point, float a, uint32_t b, uint32_t c, uint32_t d),         \
    (agent, point, a, b, c, d))                                                                                 \
  X(gadgetEvent2, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                      \
  X(setEquipment, (uint32_t agent, uint32_t viewSlot, uint32_t item), (agent, viewSlot, item))                  \
  X(clearEquipment, (uint32_t agent, uint32_t viewSlot), (agent, viewSlot))                                     \
  X(setAura, (uint32_t agent, uint32_t aura, uint32_t on), (agent, aura, on))                                   \
  X(playSpeech, (uint32_t agent, uint32_t fileId, uint32_t kind), (agent, fileId, kind))                        \
  X(markEvent, (const PathPoint& point, uint32_t agent, uint32_t value, uint32_t count, uint32_t flag),          \
    (point, agent, value, count, flag))                                                                         \
  X(colors, (uint32_t agent, uint32_t a, uint32_t b), (agent, a, b))                                            \
  X(notice71, (uint32_t agent, uint32_t value), (agent, value))                                                 \
  X(motion, (uint32_t agent, float a, float b), (agent, a, b))                                                  \
  X(previewModel, (uint32_t index, uint32_t a, uint32_t b, const uint32_t* words, const uint32_t* valuesA,      \
                   const uint32_t* valuesB),                                                                    \
    (index, a, b, words, valuesA, valuesB))                                                                     \
  X(previewClear, (uint32_t index), (index))                                                                    \
  X(previewPlace, (uint32_t index, const float* xyz, const float* xy), (index, xyz, xy))

#define AV_CHAR_VIEW_OP_MEMBER(name, params, args) void(*name) params;
struct AvCharViewOps {
  AV_CHAR_VIEW_OPS(AV_CHAR_VIEW_OP_MEMBER)
};
#undef AV_CHAR_VIEW_OP_MEMBER

// The table the character client calls (never null).
const AvCharViewOps* AvGetCharViewOps();
