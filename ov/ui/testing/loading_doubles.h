#pragma once
// Doubles for the loading screen's test: the download tracker, the mission
// client's server address, the map's preview render, the agent views and the
// device calls the frame system's graphics double leaves out.
#include <cstdint>
#include <string>
#include <vector>

#include "base/os/addr.h"
#include "engine/gr/gr.h"
#include "ov/download/dntrack.h"

namespace LoadingDoubles {

struct State {
  DnTrackStatus            status = {};
  ExeAddr                  server = {};
  bool                     mapCreated = false;
  uint32_t                 caps = 0, width = 0, height = 0;
  bool                     refuseMaterials = false;
  int                      agentViews = 0;  // AvActivate less AvDeactivate
  std::vector<std::string> calls;           // "reset", "manifest1", "track 3", "trackend", "render", "flush"
  std::vector<GrDims>      readFrames, scaledTo;
};
State& Get();
void   Reset();
size_t Count(const char* call);

}  // namespace LoadingDoubles
