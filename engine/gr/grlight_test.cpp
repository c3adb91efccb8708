/*
 * Drives the light calls against a recording back end and checks two results: how many lights a
 * draw selects, and which light records reach the device queue. The fixture keeps the handles it
 * makes and releases them in TearDown, lights before zones. Reading the records flushes the
 * device, which frees the slots, so lights drawn after that are sent afresh and the order of
 * Select and Sent matters. Slots and the current zone are shared by the whole process and are put
 * back around each test.
 */
#include <cmath>
#include <cstring>

#include "engine/gr/grtest.h"

namespace {

// Words 2 to 14 of the 15-word command, which follow its size and code. The layout must stay the
// same as the tail of DdiCmdLight, since Sent copies the bytes across.
struct LightRecord {
  uint32_t slot, type;
  float    color[3], ambient[3], position[3], nearDist, farDist;
};

struct GrLights : GrFixture {
  std::vector<HGrLight>     lights;
  std::vector<HGrLightZone> zones;

  void SetUp() override {
    GrFixture::SetUp();
    Create();
    GrLightReleaseAllSlots();
    GrLightZoneResetCurrent();
  }
  void TearDown() override {
    for (HGrLight l : lights)
      HandleRelease(l);
    for (HGrLightZone z : zones)
      HandleRelease(z);
    GrLightZoneResetCurrent();
    GrLightReleaseAllSlots();
    GrFixture::TearDown();
  }
  // Red 255 at intensity 2 arrives as 2.0; the clone test passes different reds to tell its
  // records apart.
  HGrLight Light(unsigned type, HGrLightZone zone = nullptr, uint8_t red = 255) {
    const uint8_t c[3] = {red, 128, 0};
    HGrLight      l    = zone ? GrLightCreateInZone(zone, type, c, 2.0f) : GrLightCreate(type, c, 2.0f);
    lights.push_back(l);
    return l;
  }
  HGrLightZone Zone(uint32_t flags) {
    zones.push_back(GrLightZoneCreate(flags));
    return zones.back();
  }
  // The light records sent since the last call.
  std::vector<LightRecord> Sent() {
    GrDeviceFlush(device);
    std::vector<LightRecord> out;
    for (const DdiRec::Record& r : DdiRec::Records())
      if (r.code == DDI_CMD_LIGHTS) {
        EXPECT_EQ(15u, r.words.size());
        LightRecord l;
        memcpy(&l, &r.words[2], sizeof(l));
        out.push_back(l);
      }
    DdiRec::Clear();
    return out;
  }
  // The number of lights selected for a bound.
  unsigned Select(HGrLightZone a, HGrLightZone b, const GrBound& bound, bool* ok = nullptr, uint32_t used = 0) {
    uint32_t mask;
    bool     result = GrLightSelect(Id(), a, b, bound, true, &mask, &used);
    if (ok)
      *ok = result;
    return __builtin_popcount(mask);
  }
  static GrBound At(float x, float y, float r = 1) {
    GrBound b;
    GrBoundFromBox(&b, GrPoint3{x - r, y - r, -r}, GrPoint3{x + r, y + r, r});
    return b;
  }
};

}  // namespace

TEST_F(GrLights, ANewLightIsSentOnceUntilItChanges) {
  EXPECT_DEATH(GrLightCreate(2, nullptr, 1), "type < GR_LIGHTTYPES");
  HGrLightZone zone = Zone(0);
  HGrLight     l    = Light(GR_LIGHT_OMNI, zone);
  const uint8_t ambient[3] = {0, 0, 51};
  GrLightSetAmbient(l, ambient, 1);
  // Sent once while it keeps its slot: the same position changes nothing.
  EXPECT_EQ(1u, Select(zone, nullptr, At(0, 0)));
  // Equal to the position a new light has, so GrLightSetPosition returns early and the slot is
  // kept; the second draw adds no record.
  GrLightSetPosition(l, GrPoint3{0, 0, 0}, false);
  uint32_t mask, used = 0;
  GrLightSelect(Id(), zone, nullptr, At(50, 50), true, &mask, &used);
  std::vector<LightRecord> sent = Sent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(1u << sent[0].slot, mask);
  EXPECT_EQ((uint32_t)GR_LIGHT_OMNI, sent[0].type);
  EXPECT_FLOAT_EQ(2, sent[0].color[0]);
  EXPECT_FLOAT_EQ(128 * 2.0f / 255, sent[0].color[1]);
  // 51 / 255 at intensity 1.
  EXPECT_FLOAT_EQ(0.2f, sent[0].ambient[2]);
  EXPECT_TRUE(std::isinf(sent[0].nearDist));  // never range-tested
  EXPECT_TRUE(std::isinf(sent[0].farDist));
  uint32_t slot = sent[0].slot;
  // The flush freed every slot. A change sends it again, into the slot it
  // had, once.
  GrLightSetPosition(l, GrPoint3{1, 2, 3}, false);
  // The light still names its old slot, which is free after the flush, so the first call sends it
  // there and the second finds it in place.
  Select(zone, nullptr, At(0, 0));
  Select(zone, nullptr, At(0, 0));
  sent = Sent();
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(slot, sent[0].slot);
  EXPECT_EQ(2, sent[0].position[1]);
  // Omni lights stay out of draws that take none.
  used = 0;
  EXPECT_TRUE(GrLightSelect(Id(), zone, nullptr, At(0, 0), false, &mask, &used));
  EXPECT_EQ(0u, mask);
  EXPECT_DEATH(GrLightSetDirection(l, GrPoint3{1, 0, 0}, false), "m_type == GR_LIGHT_DIRECTIONAL");
}

TEST_F(GrLights, SlotsRunOutAt32) {
  HGrLightZone zone = Zone(0);
  HGrLight     d    = Light(GR_LIGHT_DIRECTIONAL, zone);
  bool         ok;
  // With all 32 bits in use beforehand, even one light finds no slot.
  EXPECT_EQ(0u, Select(zone, nullptr, At(0, 0), &ok, 0xFFFFFFFF));
  EXPECT_FALSE(ok);
  // 33 lights in one draw: the 33rd finds no slot.
  for (int i = 0; i < 32; ++i)
    Light(GR_LIGHT_OMNI, zone);
  // The directional light takes one slot and 31 omni lights the rest, so the last omni light makes
  // the call fail while 32 bits stay set.
  EXPECT_EQ(32u, Select(zone, nullptr, At(0, 0), &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(32u, Sent().size());  // the flush frees the slots
  GrLightDisable(d);
  EXPECT_EQ(32u, Select(zone, nullptr, At(0, 0), &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(32u, Sent().size());
  // The frame's largest count goes to the lights counter.
  GrLightPerfFlush();
  EXPECT_EQ(32u, GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERIOD_CURRENT));
}

TEST_F(GrLights, ZonesOfADrawAndTheDefaultZone) {
  HGrLight     d         = Light(GR_LIGHT_DIRECTIONAL);  // default zone
  HGrLightZone plain     = Zone(0);
  HGrLightZone exclusive = Zone(LIGHT_ZONE_EXCLUSIVE);
  Light(GR_LIGHT_DIRECTIONAL, plain);
  Light(GR_LIGHT_DIRECTIONAL, exclusive);
  Light(GR_LIGHT_OMNI, exclusive);
  // One light from the zone and one from the default zone; the exclusive zone below gives its own
  // two and no more.
  EXPECT_EQ(2u, Select(plain, nullptr, At(0, 0)));
  EXPECT_EQ(2u, Select(exclusive, nullptr, At(0, 0)));
  // One from plain and two from exclusive; the default light stays out because the flag of zone a
  // decides.
  EXPECT_EQ(3u, Select(exclusive, plain, At(0, 0)));  // b first, then a
  EXPECT_EQ(1u, Select(nullptr, nullptr, At(0, 0)));  // the current zone is the default one
  GrLightZoneSetCurrent(plain);
  EXPECT_EQ(2u, Select(nullptr, nullptr, At(0, 0)));
  HGrLightZone current = GrLightZoneGetCurrent();
  EXPECT_EQ(HandleGetObject(plain, HandleKey("grlz")), HandleGetObject(current, HandleKey("grlz")));
  HandleClose(current);
  // Destroying the current zone makes the default zone current.
  HGrLight inPlain = lights[1];
  // The light goes first, as its reference would keep the zone alive. Both handles leave the
  // vectors so that TearDown does not release them again.
  HandleClose(inPlain);
  lights.erase(lights.begin() + 1);
  HandleClose(plain);
  zones.erase(zones.begin());
  EXPECT_EQ(1u, Select(nullptr, nullptr, At(0, 0)));
  (void)d;
}

TEST_F(GrLights, RangedLightsMoveBetweenTheListAndThePartition) {
  HGrLightZone zone = Zone(0);
  GrLightZoneSetBounds(zone, MathRect{0, 0, 4096, 4096}, 4);  // chunks of 384 units
  HGrLight unlimited = Light(GR_LIGHT_OMNI, zone);
  HGrLight ranged    = Light(GR_LIGHT_OMNI, zone);
  GrLightSetPosition(ranged, GrPoint3{1000, 1000, 0}, false);
  EXPECT_EQ(2u, Select(zone, nullptr, At(3000, 3000)));  // both in the list
  // Moves to the partition. Its cube now spans 900 to 1100 in x and y, so the draw at 3000 finds
  // the unlimited light alone.
  GrLightSetRange(ranged, 10, 100);
  EXPECT_EQ(1u, Select(zone, nullptr, At(3000, 3000)));
  EXPECT_EQ(2u, Select(zone, nullptr, At(1050, 1000, 10)));
  EXPECT_EQ(1u, Select(zone, nullptr, At(1050, 1300, 10)));  // same chunk, outside the cube
  GrLightSetRange(ranged, 10, INFINITY);                      // back to the list's tail
  // near is finite here, yet a cube of infinite half size overlaps the bound.
  EXPECT_EQ(2u, Select(zone, nullptr, At(3000, 3000)));
  // Re-bounding keeps the partition's lights.
  GrLightSetRange(ranged, 10, 100);
  GrLightZoneSetBounds(zone, MathRect{-4096, -4096, 4096, 4096}, 8);
  EXPECT_EQ(2u, Select(zone, nullptr, At(1050, 1000, 10)));
  EXPECT_EQ(1u, Select(zone, nullptr, At(-3000, 3000)));
  // Bad bounds are refused and change nothing.
  GrLightZoneSetBounds(zone, MathRect{0, 0, NAN, 10}, 4);
  // 3 is no power of two; 64 is one but lies above the largest chunk size.
  GrLightZoneSetBounds(zone, MathRect{0, 0, 10, 10}, 3);
  GrLightZoneSetBounds(zone, MathRect{0, 0, 10, 10}, 64);
  EXPECT_EQ(2u, Select(zone, nullptr, At(1050, 1000, 10)));
  EXPECT_EQ(1u, Select(zone, nullptr, At(-3000, 3000)));
  (void)unlimited;
}

TEST_F(GrLights, RangesAndPositionsFromMapDataAreMadeSafe) {
  HGrLightZone zone = Zone(0);
  GrLightZoneSetBounds(zone, MathRect{0, 0, 4096, 4096}, 2);
  HGrLight l = Light(GR_LIGHT_OMNI, zone);
  GrLightSetPosition(l, GrPoint3{500, 500, 0}, false);
  const float bad[] = {NAN, -5, -INFINITY};
  for (float far : bad) {
    GrLightSetRange(l, 1, far);  // unattenuated: in the list, found anywhere
    EXPECT_EQ(1u, Select(zone, nullptr, At(4000, 4000)));
  }
  // Huge ranges and far-away positions are clamped to the rectangle.
  GrLightSetRange(l, 1, 1e30f);
  // 1e30 is finite, so the light is in the partition, filed with a half size of 4096 that covers
  // the whole rectangle.
  EXPECT_EQ(1u, Select(zone, nullptr, At(4000, 4000)));
  // Filed at the corner (0, 4096), while the cube test keeps using the true position.
  GrLightSetPosition(l, GrPoint3{-1e30f, 3e38f, 0}, false);
  GrLightSetRange(l, 1, 100);
  EXPECT_EQ(0u, Select(zone, nullptr, At(4000, 100)));
  // Non-finite positions and directions are refused.
  GrLightSetPosition(l, GrPoint3{NAN, 0, 0}, false);
  GrLightSetPosition(l, GrPoint3{0, INFINITY, 0}, false);
  // Back to the list, where this draw takes it, so that the record shows which position survived.
  GrLightSetRange(l, 1, INFINITY);
  Select(zone, nullptr, At(0, 0));
  std::vector<LightRecord> sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(-1e30f, sent.back().position[0]);
  HGrLight d = Light(GR_LIGHT_DIRECTIONAL, zone);
  GrLightSetDirection(d, GrPoint3{0, NAN, 1}, false);
  // Length 5 gives (0, 0.6, 0.8). The refused calls before and after it leave no trace.
  GrLightSetDirection(d, GrPoint3{0, 3, 4}, false);
  GrLightSetDirection(d, GrPoint3{1, 1, INFINITY}, false);
  Select(zone, nullptr, At(0, 0));
  sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ((uint32_t)GR_LIGHT_DIRECTIONAL, sent.front().type);  // directional lights come first
  EXPECT_FLOAT_EQ(0.6f, sent.front().position[1]);
  EXPECT_FLOAT_EQ(0.8f, sent.front().position[2]);
}

TEST_F(GrLights, DirectionsAndPositionsThroughTheWorldTransform) {
  IGrTransformResetForTest();
  // Translation 10, a quarter turn and scale 2: (1, 0, 0) as a position gives (10, -2, 0); as a
  // direction it skips the translation and is normalised to (0, -1, 0).
  GrTransformTranslate(GR_TRANSFORM_WORLD, GrPoint3{10, 0, 0});
  GrTransformRotate(GR_TRANSFORM_WORLD, 3.14159265f / 2, GrPoint3{0, 0, 1});
  GrTransformScaleUniform(GR_TRANSFORM_WORLD, 2);
  HGrLightZone zone = Zone(0);
  HGrLight     d    = Light(GR_LIGHT_DIRECTIONAL, zone);
  HGrLight     o    = Light(GR_LIGHT_OMNI, zone);
  GrLightSetDirection(d, GrPoint3{1, 0, 0}, true);
  GrLightSetPosition(o, GrPoint3{1, 0, 0}, true);
  Select(zone, nullptr, At(0, 0));
  std::vector<LightRecord> sent = Sent();
  ASSERT_EQ(2u, sent.size());
  // The rotation's rows map x to -y; the scale is normalised away.
  EXPECT_NEAR(0, sent[0].position[0], 1e-6f);
  EXPECT_NEAR(-1, sent[0].position[1], 1e-6f);
  EXPECT_NEAR(10, sent[1].position[0], 1e-5f);
  EXPECT_NEAR(-2, sent[1].position[1], 1e-5f);
  IGrTransformResetForTest();
}

TEST_F(GrLights, ADestroyedLightGivesUpItsSlot) {
  HGrLightZone zone = Zone(0);
  HGrLight     a    = Light(GR_LIGHT_DIRECTIONAL, zone);
  Select(zone, nullptr, At(0, 0));
  uint32_t slot = Sent()[0].slot;
  HandleClose(a);
  lights.clear();
  // A new light, whatever its address, is sent; it takes the freed slot.
  Light(GR_LIGHT_DIRECTIONAL, zone);
  Select(zone, nullptr, At(0, 0));
  std::vector<LightRecord> sent = Sent();
  ASSERT_EQ(1u, sent.size());
  // Both lights start with slot 0 as their hint, and it is free each time.
  EXPECT_EQ(slot, sent[0].slot);
}

TEST_F(GrLights, ClonesCopyEveryLight) {
  HGrLightZone zone = Zone(LIGHT_ZONE_EXCLUSIVE);
  GrLightZoneSetBounds(zone, MathRect{0, 0, 4096, 4096}, 4);
  Light(GR_LIGHT_DIRECTIONAL, zone, 10);
  HGrLight ranged = Light(GR_LIGHT_OMNI, zone, 20);
  GrLightSetPosition(ranged, GrPoint3{1000, 1000, 0}, false);
  GrLightSetRange(ranged, 10, 100);
  HGrLight off = Light(GR_LIGHT_OMNI, zone, 30);
  // A disabled light is in neither the list nor the partition, so the clone gets no copy of it and
  // red 30 does not show up in the records.
  GrLightDisable(off);
  HGrLightZone clone = GrLightZoneClone(zone);
  zones.push_back(clone);
  // The directional copy alone; the exclusive flag is copied too, so the default zone adds
  // nothing.
  EXPECT_EQ(1u, Select(clone, nullptr, At(3000, 3000)));
  EXPECT_EQ(2u, Select(clone, nullptr, At(1000, 1000)));
  // The directional copy kept its slot over the two draws, so it is sent once.
  std::vector<LightRecord> sent = Sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_FLOAT_EQ(10 * 2.0f / 255, sent[0].color[0]);
  EXPECT_FLOAT_EQ(20 * 2.0f / 255, sent[1].color[0]);
  EXPECT_EQ(100, sent[1].farDist);
  // The copies are the clone's own: changing the source leaves them.
  GrLightSetRange(ranged, 10, INFINITY);
  EXPECT_EQ(1u, Select(clone, nullptr, At(3000, 3000)));
  EXPECT_EQ(2u, Select(zone, nullptr, At(3000, 3000)));
}
