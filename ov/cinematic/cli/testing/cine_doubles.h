#pragma once
// Doubles of what the cinematic client calls outside itself, recording
// every call as a line of text: the frame broadcast (payloads decoded by
// id), the sender, sound, the map, post-processing, the agent view and
// agents, the download layer and coded texts ("T754(name|line)"; a text
// is coded when its first unit is at least 0x100). The camera query is
// answered with `camera` unless `noCamera`.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cinedoubles {

struct Camera {
  float position[3] = {100, 0, -100};
  float lookAt[3]   = {0, 0, 0};
  float fov         = 1.0f;
};
struct State {
  std::vector<std::string>          calls;
  std::vector<std::vector<uint32_t>> sent;
  Camera                            camera;
  bool                              noCamera = false;
  std::map<uint32_t, std::vector<float>> agents;  // agent -> x, y, z, height
  float                             typeVolume[5] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  uint32_t                          openSounds = 0;
  void (*handler)(void*) = nullptr;
  void*                             handlerUser = nullptr;
  uint32_t                          mapAgents   = 0;
};
State& S();
void   Reset();
// The calls whose line starts with the prefix.
std::vector<std::string> Calls(const std::string& prefix);
std::string Narrow(const wchar_t* text);

}  // namespace cinedoubles
