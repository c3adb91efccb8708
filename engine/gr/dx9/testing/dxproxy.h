#pragma once
// Counts calls of chosen Direct3D device methods and makes them fail on
// request: installed through the back end's device hook, it routes the
// device's methods through its own table (the object stays the same, so the
// runtime sees its own device).

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace DxProxy {

enum Method : unsigned {
  TEST_COOPERATIVE_LEVEL = 3,
  RESET                  = 16,
  PRESENT                = 17,
  BEGIN_SCENE            = 41,
  CLEAR                  = 43,
  SET_RENDER_STATE       = 57,
  SET_STAGE_STATE        = 67,
  SET_TEXTURE            = 65,
  SET_SAMPLER_STATE      = 69,
  DRAW_PRIMITIVE         = 81,
  DRAW_INDEXED_PRIMITIVE = 82,
  SET_VERTEX_DECLARATION = 87,
  SET_FVF                = 89,
  CREATE_VERTEX_SHADER   = 91,
  SET_VERTEX_SHADER      = 92,
  SET_VS_CONSTANT_F      = 94,
  CREATE_PIXEL_SHADER    = 106,
  SET_STREAM_SOURCE      = 100,
  SET_INDICES            = 104,
  SET_PIXEL_SHADER       = 107,
  SET_PS_CONSTANT_F      = 109,
  METHODS                = 119,
};

// One recorded state call: the method, the stage or sampler (0 for render
// states), the state and the value.
struct StateCall {
  Method   method;
  uint32_t unit;
  uint32_t state;
  uint32_t value;
};

// Wraps every device the back end creates from now on (until Remove).
void Install();
void Remove();
// Calls made since the device was created or since ClearCounts.
unsigned Count(Method method);
void     ClearCounts();
// The next `times` calls of the method return `result` without running
// (times 0xFFFFFFFF: until changed).
void Fail(Method method, HRESULT result, uint32_t times);
// Set calls (states, textures, shaders, streams, indices, declarations and
// constants) since ClearCounts whose value the device already held from an
// earlier call; forgotten at a reset.
unsigned Redundant(Method method);
// The first such call since ClearCounts: method, unit or register, state, value.
StateCall FirstRedundant();
// The draws since ClearCounts, at most the first 4096: the method, the start
// vertex (or base vertex), the primitive count, and the vertex count.
unsigned         DrawCount();
const StateCall* Draws();
// The state calls since ClearCounts, at most the first 4096.
unsigned         StateCallCount();
const StateCall* StateCalls();
// The state calls since the last look as (method, unit, state, value);
// clears the counts.
using Call = std::tuple<unsigned, uint32_t, uint32_t, uint32_t>;
std::vector<Call> TakeStateCalls();

}  // namespace DxProxy
