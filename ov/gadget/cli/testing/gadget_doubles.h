#pragma once
// Doubles of what the gadget client calls outside itself, recording each
// call as a line of text: the frame broadcast (payloads decoded by id), the
// agent layer (agents made through the registered definitions), the agent
// view's gadget calls, the map's prop and sight calls, team colours and the
// mission client's teams (team token 0x54454D31 "TEM1": party 4 of colour 3
// with a tabard; 0x54454D32: party 5 of colour 2 without one).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/map/mapquery.h"

namespace gadgetdoubles {

struct State {
  std::vector<std::string> calls;
  MapPropTextureFiller     filler = nullptr;
};
State& S();
void   Reset();
std::vector<std::string> Calls(const std::string& prefix);
// Creates an agent of the definition through its registered hook, with its
// creation notice; destroys it with its removal notice.
bool Create(uint32_t agent, uint32_t kind, uint32_t classId);
void Destroy(uint32_t agent);
void DestroyAll();
std::string Narrow(const wchar_t* text);

}  // namespace gadgetdoubles
