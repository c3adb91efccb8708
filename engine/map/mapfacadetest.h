#pragma once
// Recording doubles of what the map facade calls of the terrain, props,
// zones, path, sight, environment, water, shore, map sounds, overlays,
// occluders, visibility, sound and models (mapfacade_doubles_test.cpp).

#include <functional>
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "engine/map/path.h"

namespace FacadeDoubles {

struct State {
  std::vector<std::string> calls;
  // Environment and water.
  float    waterLevel     = 0;
  uint32_t waterFlags     = 0;
  uint32_t waterKind      = 0;
  bool     reflectionFlag = false;
  // Visibility.
  uint32_t visChanged = 0, visReflection = 0;
  // Sound listener of the last update.
  GrPoint3 listener{};
  // Model counters.
  int renderMode = 0, maxDetail = 0;
  // Terrain answers: altitude and normal (found when set), an intersection
  // distance (none when 0).
  bool     terrainFound = false;
  float    terrainAltitude = 0;
  GrPoint3 terrainNormal{0, 0, -1};
  float    terrainHit = 0;
  // Line of sight: the fraction of a segment at which the sight data and the
  // terrain stop it (none when 0).
  float sightHit = 0, terrainSegmentHit = 0;
  // Path answers.
  std::function<std::vector<PathPoint>(const PathPoint&, const GrPoint2&, float)>      moveDir;
  std::function<std::vector<PathPoint>(const PathPoint&, const PathPoint&, float)>     findPath;
  // The models of the reflection pass handed to the water.
  uint32_t reflectionCount = 0;
  // Tile map of the path.
  uint32_t tileDims[2] = {0, 0};
};

State& Get();
void   Reset();
// The calls recorded since the last reset whose name starts with prefix.
std::vector<std::string> Calls(const std::string& prefix = "");

}  // namespace FacadeDoubles
