#include "engine/gr/grcloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gr/grbuild.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrand.h"
#include "engine/gr/grtest.h"

namespace {

#include "engine/gr/testdata/gr_cloud.inc"

int ScriptRand(void* param) {
  uint32_t& next = *static_cast<uint32_t*>(param);
  return kCloudRand[next++ % (sizeof(kCloudRand) / sizeof(kCloudRand[0]))];
}
int ZeroRand(void*) { return 0; }

const float kZero[3] = {0, 0, 0};

struct Cloud {
  HGrCloud h;
  explicit Cloud(HGrCloud handle) : h(handle) {}
  ~Cloud() {
    if (h)
      HandleRelease(h);
  }
  CIGrCloud* operator->() const { return IGrCloudGet(h); }
};

struct GrCloudTest : testing::Test {
  uint32_t next = 0;
  void     SetUp() override {
    GrRandSetSource(&ZeroRand, nullptr);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
  }
  void TearDown() override {
    GrRandSetSource(nullptr, nullptr);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
  }
  static HGrCloud Plain(GrCloudRange life = {1, 1}, uint32_t flags = GR_CLOUD_QUAD_GEOMETRY) {
    return GrCloudCreate(0, 1, kZero, kZero, 0, life, 0, nullptr, flags);
  }
  static uint32_t Emitter(HGrCloud c, float period, const float velocity[3] = kZero, uint32_t shape = 0,
                          GrCloudRange size = {0, 0}) {
    return GrCloudAddEmitter(c, shape, period, size, velocity, {0, 0}, {0, 0}, {0, 0}, {1, 1});
  }
  static void Place(HGrCloud c, uint32_t emitter, float x, float y, float z) {
    GrMatrix m;
    GrMatrixIdentity(&m);
    m.m[0][3] = x;
    m.m[1][3] = y;
    m.m[2][3] = z;
    GrTransformLoadMatrix(GR_TRANSFORM_WORLD, m);
    GrCloudSetEmitterTransform(c, emitter);
  }
  static std::vector<CloudVertex> Output(CIGrCloud* c, uint32_t renderFlags, std::vector<uint16_t>* indices,
                                         const GrMatrix* view = nullptr) {
    std::vector<CloudVertex> v(c->GetVertexCount());
    indices->assign(c->GetIndexCount(), 0);
    uint32_t transformed = 0;
    EXPECT_TRUE(c->OutputVertices((uint32_t)v.size(), v.data(), CloudVertex::Fvf, (uint32_t)indices->size(),
                                  indices->data(), nullptr, view, &transformed, renderFlags));
    EXPECT_EQ(transformed, 1u);
    return v;
  }
};

}  // namespace

// Three emitters moving along a path, with drag, a bounce floor and a kill
// wall, against the independent model over ten updates (one of 2.5 s, past
// the largest lifetime, whose dead births are skipped).
TEST_F(GrCloudTest, UpdatesMatchTheIndependentModel) {
  GrRandSetSource(&ScriptRand, &next);
  const float force[3] = {0, 0, 1}, accel[3] = {0, 0, -9.8f};
  Cloud c(GrCloudCreate(0, 1, force, accel, 0.5f, {0.5f, 1.5f}, 0, nullptr, GR_CLOUD_QUAD_GEOMETRY));
  ASSERT_TRUE(c.h);
  const float v0[3] = {0, 0, 2}, v1[3] = {1, 0, 0}, v2[3] = {0, 1, 1};
  ASSERT_EQ(GrCloudAddEmitter(c.h, GR_CLOUD_SHAPE_RING, 0.031f, {0.5f, 1}, v0, {0.2f, 0.6f}, {0.5f, 1.5f},
                              {0, 0.4f}, {1, 3}), 0u);
  ASSERT_EQ(GrCloudAddEmitter(c.h, GR_CLOUD_SHAPE_LINE, 0.071f, {-1, 1}, v1, {0, 0}, {0, 0}, {0, 0}, {2, 2}), 1u);
  ASSERT_EQ(GrCloudAddEmitter(c.h, GR_CLOUD_SHAPE_RECT, 0.047f, {0.5f, 1}, v2, {1, 1}, {1, 1}, {0, 0}, {1, 1}), 2u);
  const float    planes[2][4] = {{0, 0, 1, 1}, {-1, 0, 0, 3}};
  const uint32_t types[2]     = {GR_CLOUD_OBSTACLE_BOUNCE, GR_CLOUD_OBSTACLE_KILL};
  const float    friction[2]  = {0.2f, 0};
  ASSERT_TRUE(GrCloudSetObstacles(c.h, 2, planes, types, friction));
  for (int k = 0; k < 10; ++k) {
    GrMatrix m;
    GrMatrixSetRows(&m, kCloudMatrices[k][0], kCloudMatrices[k][1], kCloudMatrices[k][2]);
    GrTransformLoadMatrix(GR_TRANSFORM_WORLD, m);
    for (uint32_t e = 0; e < 3; ++e)
      GrCloudSetEmitterTransform(c.h, e);
    EXPECT_TRUE(GrCloudUpdate(c.h, kCloudDts[k], 0, 3, kCloudEnabled[k]));
    ASSERT_EQ(c->m_particleArray.Count(), kCloudCounts[k]) << "update " << k;
  }
  for (uint32_t i = 0; i < c->m_particleArray.Count(); ++i) {
    const CloudParticle& p = c->m_particleArray[i];
    const CloudExpected& x = kCloudFinal[i];
    const float got[8] = {p.position.x, p.position.y, p.position.z, p.velocity.x,
                          p.velocity.y, p.velocity.z, p.age,        p.lifetime};
    const float want[8] = {x.pos[0], x.pos[1], x.pos[2], x.vel[0], x.vel[1], x.vel[2], x.age, x.lifetime};
    for (int a = 0; a < 8; ++a)
      EXPECT_NEAR(got[a], want[a], 2e-3f * (1 + std::fabs(want[a]))) << "particle " << i << " value " << a;
    EXPECT_EQ(p.variant, x.variant);
  }
}

// Period 0.1 over 0.25 s: births at 0, 0.4 and 0.8 of the frame along the
// path x = 2t^2 - t^3 (from rest at 0 to 1 at speed 1/frame), each then
// moved for the rest of the frame; 0.05 s is carried.
TEST_F(GrCloudTest, BirthsWithinAFrameFollowThePathAndTheirRemainingTime) {
  Cloud c(Plain({1, 1}));
  const float up[3] = {0, 1, 0};
  ASSERT_EQ(Emitter(c.h, 0.1f, up), 0u);
  Place(c.h, 0, 0, 0, 0);
  const uint32_t off = 0, on = 1;
  EXPECT_FALSE(GrCloudUpdate(c.h, 0.01f, 0, 1, &off));
  Place(c.h, 0, 1, 0, 0);
  EXPECT_TRUE(GrCloudUpdate(c.h, 0.25f, 0, 1, &on));
  ASSERT_EQ(c->m_particleArray.Count(), 3u);
  const float t[3] = {0, 0.4f, 0.8f}, rest[3] = {0.25f, 0.15f, 0.05f};
  for (int i = 0; i < 3; ++i) {
    const CloudParticle& p = c->m_particleArray[i];
    EXPECT_NEAR(p.position.x, 2 * t[i] * t[i] - t[i] * t[i] * t[i], 1e-5f);
    EXPECT_NEAR(p.position.y, rest[i], 1e-5f);
    EXPECT_NEAR(p.age, rest[i], 1e-5f);
  }
  EXPECT_NEAR(c->m_emitters[0].timer, 0.05f, 1e-5f);
  // Elapsed 0 changes nothing and reports the live particles.
  EXPECT_TRUE(GrCloudUpdate(c.h, 0, 0, 1, &on));
  EXPECT_EQ(c->m_particleArray.Count(), 3u);
  EXPECT_NEAR(c->m_particleArray[0].age, 0.25f, 1e-6f);
  // Refused elapsed times change nothing either.
  EXPECT_TRUE(GrCloudUpdate(c.h, NAN, 0, 1, &on));
  EXPECT_TRUE(GrCloudUpdate(c.h, -1, 0, 1, &on));
  EXPECT_EQ(c->m_particleArray.Count(), 3u);
  // Aged past the lifetime the first particle goes: four vertices fewer.
  EXPECT_EQ(c->GetVertexCount(), 12u);
  EXPECT_TRUE(GrCloudUpdate(c.h, 0.76f, 0, 1, &off));
  EXPECT_EQ(c->m_particleArray.Count(), 2u);
  EXPECT_EQ(c->GetVertexCount(), 8u);
  EXPECT_EQ(c->GetIndexCount(), 12u);
  EXPECT_NEAR(GrCloudStop(c.h), 1 - (0.05f + 0.76f), 1e-5f);
  EXPECT_EQ(c->m_emitters.Count(), 0u);
}

// Long frames only bear the births that are still alive, tiny periods stop
// at the particle cap, and the quads of a full cloud still index in 16 bits.
TEST_F(GrCloudTest, LongFramesSkipDeadBirthsAndThePoolIsCapped) {
  const uint32_t on = 1;
  Cloud c(Plain({1, 1}));
  Emitter(c.h, 0.1f);
  GrCloudUpdate(c.h, 10, 0, 1, &on);
  EXPECT_GE(c->m_particleArray.Count(), 9u);
  EXPECT_LE(c->m_particleArray.Count(), 11u);
  for (const CloudParticle& p : c->m_particleArray)
    EXPECT_LE(p.age, p.lifetime);

  Cloud big(Plain({1, 1}));
  Emitter(big.h, 1e-7f);
  GrCloudUpdate(big.h, 1e30f, 0, 1, &on);
  GrCloudUpdate(big.h, 0.5f, 0, 1, &on);
  EXPECT_EQ(big->m_particleArray.Count(), (uint32_t)GR_CLOUD_MAX_PARTICLES);
  std::vector<uint16_t> indices;
  std::vector<CloudVertex> v = Output(big.operator->(), 0, &indices);
  ASSERT_EQ(v.size(), 65536u);
  EXPECT_EQ(indices[indices.size() - 1], 65534u);
  EXPECT_EQ(indices[indices.size() - 4], 65535u);
}

TEST_F(GrCloudTest, RampsAreBakedOverTheLargestLifetime) {
  Cloud c(Plain({1, 1}));
  const float    times[2]  = {0, 1};
  const uint32_t colors[2] = {0xFFFF0000, 0xFF0000FF};
  GrCloudSetColorRamp(c.h, 2, times, colors);
  ASSERT_EQ(c->m_colorRamp.Count(), 61u);
  EXPECT_FLOAT_EQ(c->m_rampRate, 60);
  EXPECT_EQ(c->m_colorRamp[0], 0xFFFF0000u);
  EXPECT_EQ(c->m_colorRamp[30], 0xFF800080u);  // 127.5 rounds up
  EXPECT_EQ(c->m_colorRamp[60], 0xFF0000FFu);
  GrCloudSetColorRamp(c.h, 1, times, colors + 1);
  ASSERT_EQ(c->m_colorRamp.Count(), 1u);
  EXPECT_EQ(c->m_rampRate, 0);

  // 10 s gives 256 entries, not 601; a scale ramp widens the colour ramp.
  Cloud longer(Plain({4, 10}));
  const float scaleTimes[3] = {2, 4, 4}, scales[3] = {1, 3, 0.5f};
  GrCloudSetScaleRamp(longer.h, 3, scaleTimes, scales);
  ASSERT_EQ(longer->m_scaleRamp.Count(), 256u);
  ASSERT_EQ(longer->m_colorRamp.Count(), 256u);
  EXPECT_FLOAT_EQ(longer->m_rampRate, 25.5f);
  EXPECT_FLOAT_EQ(longer->m_particleSize, 3);
  EXPECT_FLOAT_EQ(longer->m_scaleRamp[0], 1);          // before the first key
  EXPECT_NEAR(longer->m_scaleRamp[89], 1 + (89 * 10 / 255.0 - 2), 1e-5);  // between keys 0 and 1
  EXPECT_FLOAT_EQ(longer->m_scaleRamp[255], 0.5f);     // after the last key
  EXPECT_EQ(longer->m_colorRamp[200], 0xFFFFFFFFu);
  const float nan = NAN;
  GrCloudSetScaleRamp(longer.h, 1, &nan, scales);
  GrCloudSetScaleRamp(longer.h, 0, scaleTimes, scales);
  EXPECT_EQ(longer->m_scaleRamp.Count(), 256u);
  GrCloudSetScaleRamp(longer.h, 1, scaleTimes, scales + 1);
  EXPECT_TRUE(longer->m_scaleRamp.IsEmpty());
  EXPECT_FLOAT_EQ(longer->m_particleSize, 3);
}

// Quads and triangles around the particle under an identity view, halved
// colours, texture frames, and the back-to-front order only when asked.
TEST_F(GrCloudTest, OutputWritesCameraFacingShapes) {
  Cloud c(Plain({5, 5}));
  const uint32_t colour = 0xFF804020;
  const float    t0     = 0;
  GrCloudSetColorRamp(c.h, 1, &t0, &colour);
  const float vz[3] = {0, 0, 1};
  Emitter(c.h, 0.1f, vz);
  const uint32_t on = 1;
  GrCloudUpdate(c.h, 0.25f, 0, 1, &on);
  ASSERT_EQ(c->m_particleArray.Count(), 3u);
  std::vector<uint16_t> ix;
  std::vector<CloudVertex> v = Output(c.operator->(), 0x2000, &ix);
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].color, 0x7F402010u);
  const float z0 = c->m_particleArray[0].position.z;
  const float want[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
  const float uv[4][2]   = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(v[k].x, want[k][0], 2e-3f);
    EXPECT_NEAR(v[k].y, want[k][1], 2e-3f);
    EXPECT_FLOAT_EQ(v[k].z, z0);
    EXPECT_EQ(v[k].u, uv[k][0]);
    EXPECT_EQ(v[k].v, uv[k][1]);
  }
  EXPECT_EQ(ix, (std::vector<uint16_t>{0, 1, 3, 3, 1, 2, 4, 5, 7, 7, 5, 6, 8, 9, 11, 11, 9, 10}));
  // Under a view looking down -z, the sort puts the lowest particle first,
  // and only when the render flags ask for it.
  GrMatrix flip;
  const float r0[4] = {-1, 0, 0, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {0, 0, -1, 0};
  GrMatrixSetRows(&flip, r0, r1, r2);
  Output(c.operator->(), 0, &ix, &flip);
  EXPECT_GT(c->m_particleArray[0].position.z, c->m_particleArray[2].position.z);
  Output(c.operator->(), 0x20000, &ix, &flip);
  EXPECT_LT(c->m_particleArray[0].position.z, c->m_particleArray[1].position.z);
  EXPECT_LT(c->m_particleArray[1].position.z, c->m_particleArray[2].position.z);

  // A 4 x 2 sheet, frames from cell 5, 3 of them at 4 per second: frame
  // (round(4 age) + 5) mod 3 shows cell 5 + that frame.
  EXPECT_FALSE(GrCloudSetTextureAnimation(c.h, 0, 2, 0, 3, 4));
  EXPECT_FALSE(GrCloudSetTextureAnimation(c.h, 4, 2, 0, 0, 4));
  EXPECT_FALSE(GrCloudSetTextureAnimation(c.h, 4, 2, 0, 3, INFINITY));
  ASSERT_TRUE(GrCloudSetTextureAnimation(c.h, 4, 2, 5, 3, 4));
  v = Output(c.operator->(), 0, &ix);
  ASSERT_NEAR(c->m_particleArray[0].age, 0.05f, 1e-5f);  // frame 2: cell 7
  ASSERT_NEAR(c->m_particleArray[2].age, 0.25f, 1e-5f);  // frame 0: cell 5
  EXPECT_FLOAT_EQ(v[0].u, 0.75f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(v[8].u, 0.25f);
  EXPECT_FLOAT_EQ(v[8].v, 0.5f);
  EXPECT_FLOAT_EQ(v[10].u, 0.5f);
  EXPECT_FLOAT_EQ(v[10].v, 1.0f);

  // Triangles: three vertices a particle, no indices.
  Cloud tri(Plain({5, 5}, 0));
  Emitter(tri.h, 1);
  GrCloudUpdate(tri.h, 0.5f, 0, 1, &on);
  ASSERT_EQ(tri->m_particleArray.Count(), 1u);
  v = Output(tri.operator->(), 0, &ix);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(ix.empty());
  EXPECT_NEAR(v[0].y, 1.5f, 1e-2f);
  EXPECT_NEAR(v[1].x, 1.0f, 1e-2f);
  EXPECT_NEAR(v[2].x, -1.0f, 1e-2f);
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[0].v, -1.0f);
  // A mismatched request is refused, not written.
  uint32_t    transformed = 0;
  CloudVertex one;
  EXPECT_FALSE(tri->OutputVertices(4, &one, CloudVertex::Fvf, 0, nullptr, nullptr, nullptr, &transformed, 0));
}

// A kill plane removes particles crossing it from front to back only.
TEST_F(GrCloudTest, KillObstacleWorksFromTheFrontOnly) {
  const uint32_t on = 1;
  for (float dir : {-1.0f, 1.0f}) {
    Cloud c(Plain({5, 5}));
    const float v[3] = {0, 0, 10 * dir};
    Emitter(c.h, 1);
    c->m_emitters[0].velocity = {v[0], v[1], v[2]};
    Place(c.h, 0, 0, 0, -0.5f * dir);
    const float    plane[1][4] = {{0, 0, dir > 0 ? -1.0f : 1.0f, 0}};
    const uint32_t kill = GR_CLOUD_OBSTACLE_KILL;
    const float    none = 0;
    ASSERT_TRUE(GrCloudSetObstacles(c.h, 1, plane, &kill, &none));
    GrCloudUpdate(c.h, 0.01f, 0, 1, &on);
    ASSERT_EQ(c->m_particleArray.Count(), 1u);
    // Plane z > 0 is the front: the downward particle starts in front and dies.
    const float behind[1][4] = {{0, 0, 1, 0}};
    ASSERT_TRUE(GrCloudSetObstacles(c.h, 1, behind, &kill, &none));
    GrCloudUpdate(c.h, 0.1f, 0, 1, &on);
    EXPECT_EQ(c->m_particleArray.Count(), dir < 0 ? 0u : 1u) << "direction " << dir;
  }
}

TEST_F(GrCloudTest, BadParametersAreRefusedAndLogged) {
  const float v[3] = {0, 0, 0}, nanv[3] = {NAN, 0, 0};
  EXPECT_FALSE(Plain({0, 1}));
  EXPECT_FALSE(Plain({2, 1}));
  EXPECT_FALSE(Plain({1, INFINITY}));
  EXPECT_FALSE(GrCloudCreate(0, 1, nanv, v, 0, {1, 1}, 0, nullptr, 0));
  EXPECT_FALSE(GrCloudCreate(0, 1, v, v, 0, {1, 1}, 0.5f, nullptr, 0));
  Cloud c(Plain({1, 1}, GR_CLOUD_FLAT_ROTATED));
  EXPECT_EQ(c->m_flags, (uint32_t)(GR_CLOUD_FLAT_ROTATED | GR_CLOUD_QUAD_GEOMETRY));
  struct Case {
    uint32_t     shape;
    float        period;
    GrCloudRange size, mass;
  } cases[] = {
      {7, 1, {0, 0}, {1, 1}},        {0, 0, {0, 0}, {1, 1}},         {0, -1, {0, 0}, {1, 1}},
      {0, NAN, {0, 0}, {1, 1}},      {0, 1, {0, 0}, {0, 1}},         {0, 1, {0, NAN}, {1, 1}},
      {0, 1, {-INFINITY, 0}, {1, 1}}, {0, 1, {-3e38f, 3e38f}, {1, 1}}, {0, 1, {1, 0}, {1, 1}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(GrCloudAddEmitter(c.h, k.shape, k.period, k.size, v, {0, 0}, {0, 0}, {0, 0}, k.mass), (uint32_t)-1)
        << k.shape << " " << k.period;
  EXPECT_EQ(c->m_emitters.Count(), 0u);
  const float    plane[2][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}};
  const uint32_t types[2]    = {GR_CLOUD_OBSTACLE_SLIDE, 9};
  const float    friction[2] = {0, 0};
  EXPECT_TRUE(GrCloudSetObstacles(c.h, 1, plane, types, friction));
  EXPECT_FALSE(GrCloudSetObstacles(c.h, 2, plane, types, friction));
  EXPECT_EQ(c->m_obstacles.Count(), 1u);
  // The model shape without a model births at the emitter's path.
  EXPECT_EQ(Emitter(c.h, 0.5f, v, GR_CLOUD_SHAPE_MODEL, {1, 2}), 0u);
  Place(c.h, 0, 3, 4, 5);
  const uint32_t on = 1;
  GrCloudUpdate(c.h, 0.25f, 0, 1, &on);
  ASSERT_EQ(c->m_particleArray.Count(), 1u);
  EXPECT_FLOAT_EQ(c->m_particleArray[0].position.x, 3);
  EXPECT_FLOAT_EQ(c->m_particleArray[0].position.y, 4);
}

// The model shape births on a vertex of one of the emitter's submodels,
// placed by the model's transform, offset to the vertex normal's side; the
// emitter holds the model until the cloud stops.
struct GrCloudModel : GrFixture {
  void TearDown() override {
    GrRandSetSource(nullptr, nullptr);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrFixture::TearDown();
  }
};

TEST_F(GrCloudModel, ModelSurfaceBirthsOnTheModelsVertices) {
  using T = GrCloudTest;
  HGrGeoset   box      = GrBuildBox(GrPoint3{1, 2, 0}, GrPoint3{3, 4, 5});
  HGrMaterial material = GrMaterialCreateFromColor(0xFF3C78B4);
  HGrModel    model    = GrModelCreateSimple(1, &box, &material, nullptr, nullptr);
  HandleRelease(box);
  HandleRelease(material);
  ASSERT_TRUE(model);
  GrMatrix moved;
  GrMatrixIdentity(&moved);
  moved.m[0][3] = 10;
  GrTransformLoadMatrix(GR_TRANSFORM_WORLD, moved);
  GrModelSetTransform(model, 0);
  GrTransformIdentity(GR_TRANSFORM_WORLD);

  uint32_t seed = 0;
  GrRandSetSource(&ScriptRand, &seed);
  for (GrCloudRange offset : {GrCloudRange{0, 0}, GrCloudRange{0.5f, 0.5f}}) {
    SCOPED_TRACE(offset.min);
    Cloud c(T::Plain());
    ASSERT_EQ(T::Emitter(c.h, 0.01f, kZero, GR_CLOUD_SHAPE_MODEL, offset), 0u);
    const uint32_t submodel = 0;
    GrCloudSetEmitterModel(c.h, 0, model, 1, &submodel);
    T::Place(c.h, 0, 100, 100, 100);
    const uint32_t on = 1;
    GrCloudUpdate(c.h, 0.1f, 0, 1, &on);
    ASSERT_GT(c->m_particleArray.Count(), 5u);
    for (const CloudParticle& p : c->m_particleArray) {
      // Inside the moved box grown by the offset, never at the path.
      float grow = offset.min + 1e-4f;
      EXPECT_TRUE(p.position.x >= 11 - grow && p.position.x <= 13 + grow && p.position.y >= 2 - grow &&
                  p.position.y <= 4 + grow && p.position.z >= -grow && p.position.z <= 5 + grow)
          << p.position.x << " " << p.position.y << " " << p.position.z;
    }
    GrCloudStop(c.h);
  }
  HandleRelease(model);
}

// A range whose square underflows never accepts a sample: the sampler gives
// up instead of looping; a direction range keeps its length.
TEST_F(GrCloudTest, RandomVectorsTerminateAndKeepTheirLength) {
  GrRandSetSource(&ScriptRand, &next);
  const uint32_t on = 1;
  Cloud tiny(Plain({1, 1}));
  Emitter(tiny.h, 0.1f, kZero, GR_CLOUD_SHAPE_BALL, {0, 1e-30f});
  GrCloudUpdate(tiny.h, 0.05f, 0, 1, &on);
  EXPECT_EQ(tiny->m_particleArray.Count(), 1u);
  Cloud shell(Plain({1, 1}));
  Emitter(shell.h, 0.1f, kZero, GR_CLOUD_SHAPE_BALL, {2, 2});
  GrCloudUpdate(shell.h, 1, 0, 1, &on);
  ASSERT_GE(shell->m_particleArray.Count(), 9u);
  ASSERT_LE(shell->m_particleArray.Count(), 10u);
  for (const CloudParticle& p : shell->m_particleArray)
    EXPECT_NEAR(std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y +
                          p.position.z * p.position.z), 2.0f, 0.02f);
}
