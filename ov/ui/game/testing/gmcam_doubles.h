#pragma once
// Doubles of the game camera's neighbours: a heightfield map (64 x 64 cells
// of 96 units over a height grid, each cell split into (A, B, C) and
// (C, B, D); its profile samples the segment every 8 units), agents with
// positions, facings and heights, the controlled character, markers,
// preferences, the mission id, a scripted cinematic step, the chat output
// and key registration.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/gr/gr.h"

namespace GmCamDoubles {

struct Agent {
  GrPoint3 position = {0, 0, 0};
  GrPoint2 facing   = {1, 0};
  float    height   = 100;
  bool     valid    = true;
  uint32_t token    = 0;
  uint32_t viewFlags = 0;
  uint32_t healthFlags = 0;
  uint32_t kind     = 219;  // view kind bits for listings
};

struct CineStep {
  GrPoint3 eye, target;
  float    fov;
  uint32_t flags;
};

struct State {
  std::map<uint32_t, Agent>    agents;
  std::map<uint32_t, uint8_t>  maxAlpha;
  uint32_t                     focus = 0;
  GrPoint2                     controlledFacing = {1, 0};
  std::vector<GrPoint2>        facingSets;
  bool                         recentlyTurned = false;
  std::vector<bool>            cameraInside;
  std::map<uint32_t, GrPoint2> markers;
  std::map<uint32_t, uint32_t> prefFlags;
  uint32_t                     mission = 877;
  std::vector<CineStep>        cine;  // consumed one per step; the last repeats
  std::vector<std::wstring>    chat;
  std::vector<uint32_t>        keys;
  uint32_t                     budget = 0;
  float                        sightFraction = -1;  // < 0: nothing blocks
  bool                         profileScripted = false;
  std::vector<GrPoint3>        profile;
  uint32_t                     profileCalls = 0;
};

State& S();
// Resets everything and loads the height grid (65 x 65 values, rows from
// the world's top edge) over the world rectangle {x0, y0, x1, y1}.
void Reset(const float* grid, const float world[4]);
// Reset, then one agent, `id`, at `position` facing `facing` (the tests'
// usual start).
void ResetWithAgent(const float* grid, const float world[4], uint32_t id, GrPoint3 position, GrPoint2 facing);
// The height of the grid's surface at (x, y).
float Height(float x, float y);

}  // namespace GmCamDoubles
