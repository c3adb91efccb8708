#pragma once
// Tables built before the program's main function runs, for the terrain and
// the models, and never changed afterwards.

#include <cstdint>

constexpr uint32_t MAP_TRN_LERP_STEPS   = 33;
constexpr uint32_t MAP_TRN_RECIP_COUNT  = 256;
constexpr uint32_t MAP_TRN_LANE_ENTRIES = 440;

// Four equal 16-bit lanes.
struct MapTrnLanes {
  uint16_t lane[4];
};

// t[0] = 1/2048 to t[32] = 2047/2048 in 32 equal steps.
extern const float* const       g_trnLerpTable;
// 0x70000 / i, entry 0 = 0.
extern const uint32_t* const    g_trnRecipTable;
// A = min(0x30000 / i, 0xFFFF), B = 0x8000 / A, C = i; entry 0: {1, 0x8000, 0}.
extern const MapTrnLanes* const g_trnLaneA;
extern const MapTrnLanes* const g_trnLaneB;
extern const MapTrnLanes* const g_trnLaneC;
// The cosine of a tenth of a degree.
extern const double             g_mdlCosTenthDegree;
