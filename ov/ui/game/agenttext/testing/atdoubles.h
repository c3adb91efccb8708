#pragma once
// Doubles of the texts' neighbours for the frame tests and the fuzz target:
// agents at scripted places, the camera's eye, the preferences, the chat
// filter, the party doll and the UI icons. The game view is a plain frame
// of 1000 x 500 under the root; the camera's transforms are the identity,
// so an anchor (x, y, z) projects to (x / z, y / z).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

namespace atdoubles {

struct Agent {
  float    x = 0, y = 0, z = 0, height = 0;
  uint32_t charFlags = 0;
  uint32_t allegiance = 1;
};

struct World {
  std::map<uint32_t, Agent>    agents;
  GrPoint3                     eye{0, 0, 0};
  std::map<uint32_t, uint32_t> flags;   // flag preferences
  std::map<uint32_t, uint32_t> values;  // value preferences
  uint32_t                     filterLevel = 0;
  std::map<uint32_t, uint32_t> playerAgents;
  std::vector<uint32_t>        dollAgents;  // the agents the dolls were given
  std::vector<std::string>     heard;       // UI messages the listener heard
};
World& W();
void   Reset();

// The module started over the frame system: the game view frame (the texts'
// parent) and a listener of the texts' broadcasts.
FrameId Start();
void    Stop();
FrameId View();

// A coded text whose decoding (the text double) is the plain text.
std::wstring Coded(const wchar_t* plain);

// The transforms the game view sets before its texts are updated.
void SetCamera();

}  // namespace atdoubles
