/*
 * One static object fills the arrays in its constructor during static initialisation, and the
 * exported pointers refer straight into it. Until that constructor has run the entries read as
 * zero, so static constructors elsewhere must not depend on them.
 */
#include "engine/map/maptables.h"

#include <cmath>

namespace {

struct Tables {
  float       lerp[MAP_TRN_LERP_STEPS];
  uint32_t    recip[MAP_TRN_RECIP_COUNT];
  MapTrnLanes a[MAP_TRN_LANE_ENTRIES], b[MAP_TRN_LANE_ENTRIES], c[MAP_TRN_LANE_ENTRIES];

  static MapTrnLanes Lanes(uint32_t v) { return MapTrnLanes{{(uint16_t)v, (uint16_t)v, (uint16_t)v, (uint16_t)v}}; }

  Tables() {
    lerp[0]  = 0.00048828125f;
    lerp[32] = 2047.0f / 2048.0f;
    for (uint32_t i = 1; i < 32; ++i)
      lerp[i] = lerp[0] + ((float)i / 32.0f) * (lerp[32] - lerp[0]);
    recip[0] = 0;
    for (uint32_t i = 1; i < MAP_TRN_RECIP_COUNT; ++i)
      recip[i] = 0x70000 / i;
    a[0] = Lanes(1), b[0] = Lanes(0x8000), c[0] = Lanes(0);
    for (uint32_t i = 1; i < MAP_TRN_LANE_ENTRIES; ++i) {
      // Entries 1 to 3 are capped, as 0x30000 / 3 is 0x10000, one too many for a lane. Division
      // truncates, so B is 0 for entries 1 to 5 and first becomes 1 at entry 6.
      uint32_t av = 0x30000 / i;
      if (av > 0xFFFF)
        av = 0xFFFF;
      a[i] = Lanes(av), b[i] = Lanes(0x8000 / av), c[i] = Lanes(i);
    }
  }
};

const Tables s_tables;

}  // namespace

const float* const       g_trnLerpTable      = s_tables.lerp;
const uint32_t* const    g_trnRecipTable     = s_tables.recip;
const MapTrnLanes* const g_trnLaneA          = s_tables.a;
const MapTrnLanes* const g_trnLaneB          = s_tables.b;
const MapTrnLanes* const g_trnLaneC          = s_tables.c;
const double             g_mdlCosTenthDegree = std::cos(0.0017453293);
