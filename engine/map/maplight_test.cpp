// Map lights: the light chunk's records become entries and lights of the
// graphics layer. Expected entries come from the generator
// (tools/worldgen/chunks/light.py, written out as maplight.inc).
#include "engine/map/maplight.h"

#include <gtest/gtest.h>

#include "engine/map/maptest.h"
#include "maplight.inc"

namespace {

TEST(MapLight, IntensityBytes) {
  EXPECT_EQ(-30.0f, MapLightIntensity(0));
  EXPECT_EQ(0.0f, MapLightIntensity(128));
  EXPECT_EQ(29.765625f, MapLightIntensity(255));
}

TEST(MapLight, LoadsEveryRecordAsALight) {
  MapLight* set = MapLightCreate();
  ASSERT_TRUE(MapLightLoad(set, sizeof(kLightChunk), kLightChunk));
  ASSERT_EQ(3u, set->entries.Count());
  ASSERT_EQ(3u, set->lights.Count());
  for (uint32_t i = 0; i < 3; ++i) {
    const MapLightEntry& e = set->entries[i];
    const WorldgenLight& x = kLightExpected[i];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(x.position[k], e.position[k]) << i;
      EXPECT_EQ(x.color[k], e.color[k]) << i;
    }
    EXPECT_EQ(x.intensity, e.intensity) << i;
    EXPECT_EQ(x.nearDist, e.nearDist) << i;
    EXPECT_EQ(x.farDist, e.farDist) << i;
    EXPECT_TRUE(set->lights[i]);
  }
  // One more by hand.
  MapLightEntry extra{{1, 2, 3}, {4, 5, 6}, 1.5f, 10, 20};
  EXPECT_EQ(3u, MapLightAdd(set, extra));
  EXPECT_EQ(4u, set->lights.Count());
  MapLightDestroy(set);
  MapLightDestroy(nullptr);
  // A count of 0 loads an empty set.
  set = MapLightCreate();
  EXPECT_TRUE(MapLightLoad(set, sizeof(kLightEmpty), kLightEmpty));
  EXPECT_EQ(0u, set->entries.Count());
  MapLightDestroy(set);
}

TEST(MapLight, ADamagedChunkFailsLogged) {
  for (const WorldgenLightBad& bad : kLightBad) {
    LogCapture log;
    MapLight*     set = MapLightCreate();
    EXPECT_FALSE(MapLightLoad(set, bad.bytes, bad.data)) << bad.name;
    EXPECT_EQ(0u, set->entries.Count()) << bad.name;
    EXPECT_TRUE(log.Has(L"MapLight: ")) << bad.name;
    MapLightDestroy(set);
  }
}

}  // namespace
