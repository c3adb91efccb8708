#pragma once
// Stand-ins for the services the download status, clock and screenshot
// tests need of modules not built yet: their state, set and read by tests.

#include <cstdint>
#include <string>
#include <vector>

namespace UiStatusDoubles {

struct State {
  uint32_t ping = 0, pingAverage = 0;
  uint32_t clockMode = 0;   // the clock preference
  uint32_t frameRate = 60;  // frames per second, on the graphics double
  uint32_t serverAddr = 0;  // network order; 0: unknown
  uint64_t serverTime = 0;
  uint32_t mapPrefs[4] = {};
  uint32_t shadowPref = 0;
  int32_t  avActive = 0;
  unsigned terrainApplied = 0;
  struct Post {
    uint32_t     channel;
    std::wstring coded;
  };
  std::vector<Post> posts;
  std::vector<std::wstring> tips;  // the coded texts tooltips were made with
};
State& Get();
void   Reset();

}  // namespace UiStatusDoubles
