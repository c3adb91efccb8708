#pragma once
// Particle clouds: a dynamic geometry source owning emitters and a pool of
// particles that are aged, moved, born and stopped by obstacle planes each
// update, and drawn as camera-facing quads or triangles coloured and sized
// from tables baked over the particle's age.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grdynaset.h"

DECLARE_HANDLE_TYPE(HGrCloud);  // 'grgm'

enum : uint32_t {
  GR_CLOUD_QUAD_GEOMETRY = 1,
  GR_CLOUD_FLAT_ROTATED  = 2,  // implies quads
};

enum : uint32_t {
  GR_CLOUD_SHAPE_RING  = 0,
  GR_CLOUD_SHAPE_LINE  = 1,
  GR_CLOUD_SHAPE_MODEL = 2,
  GR_CLOUD_SHAPE_RECT  = 3,
  GR_CLOUD_SHAPE_BALL  = 4,
  GR_CLOUD_SHAPES      = 5,
};

enum : uint32_t {
  GR_CLOUD_OBSTACLE_BOUNCE = 0,
  GR_CLOUD_OBSTACLE_SLIDE  = 1,
  GR_CLOUD_OBSTACLE_STICK  = 2,
  GR_CLOUD_OBSTACLE_KILL   = 3,
  GR_CLOUD_OBSTACLE_TYPES  = 4,
};

// Live particles are capped so that four vertices each keep 16-bit indices.
enum : uint32_t { GR_CLOUD_MAX_PARTICLES = 16384 };

// A range as given: min and max.
struct GrCloudRange {
  float min, max;
};

// Refused (none, logged): a lifetime min not above 0, a non-finite value, a
// rebirth probability without a rebirth cloud. Only in the interactive
// property context.
HGrCloud GrCloudCreate(uint32_t group, float particleSize, const float force[3], const float acceleration[3],
                       float drag, const GrCloudRange& particleLifetime, float rebirthProbability,
                       HGrCloud rebirthCloud, uint32_t flags);
// The new emitter's index, or -1 (logged) for an unknown shape, a period not
// above 0, a mass min not above 0 or a range with max below min or not finite.
uint32_t GrCloudAddEmitter(HGrCloud cloud, uint32_t shape, float period, const GrCloudRange& shapeSize,
                           const float velocity[3], const GrCloudRange& inherit, const GrCloudRange& speed,
                           const GrCloudRange& randomVelocity, const GrCloudRange& particleMass);
// The model surface shape needs the model records; while they are absent a
// model is logged and left out, and the shape births at the emitter's path.
void     GrCloudSetEmitterModel(HGrCloud cloud, uint32_t emitter, HGrModel model, uint32_t submodelCount,
                                const uint32_t* submodels);
// Places the emitter by the current world transform.
void     GrCloudSetEmitterTransform(HGrCloud cloud, uint32_t emitter);
// False (logged) for 0 columns, rows or frames, a grid over 65,536 cells or
// a negative or non-finite frame rate.
bool     GrCloudSetTextureAnimation(HGrCloud cloud, uint32_t columns, uint32_t rows, uint32_t startFrame,
                                    uint32_t frameCount, float frameRate);
// Replaces the obstacles (plane: normal and offset); false (logged, nothing
// changed) for an unknown type or a non-finite value.
bool     GrCloudSetObstacles(HGrCloud cloud, uint32_t count, const float (*planes)[4], const uint32_t* types,
                             const float* frictions);
// Bake the ramps over the largest lifetime; keys with non-finite values are
// refused (logged).
void     GrCloudSetColorRamp(HGrCloud cloud, uint32_t keyCount, const float* keyTimes, const uint32_t* keyColors);
void     GrCloudSetScaleRamp(HGrCloud cloud, uint32_t keyCount, const float* keyTimes, const float* keyScales);
// Steps the cloud; true while particles are alive. emitterEnabled holds one
// flag per emitter. A negative or non-finite elapsed time is logged and
// changes nothing.
bool     GrCloudUpdate(HGrCloud cloud, float elapsed, uint32_t unused, uint32_t emitterCount,
                       const uint32_t* emitterEnabled);
// Drops the emitters; the largest remaining life of the live particles.
float    GrCloudStop(HGrCloud cloud);
// The largest remaining life of the live particles (seconds); the emitters
// stay.
float    GrCloudGetLife(HGrCloud cloud);

// Inside the graphics layer.
struct CloudRange {
  float min, span;
};

struct CloudEmitter {
  uint32_t         shape;
  float            timer;
  float            period;
  CloudRange       shapeSize;
  GrPoint3         velocity;
  CloudRange       inherit, speed, randomVelocity, particleMass;
  GrPoint3         prevPosition{};
  GrPoint3         prevVelocity{};
  GrMatrix         matrix;
  // The model-surface shape's model (a handle of its own) and submodels.
  HGrModel         model         = nullptr;
  uint32_t*        submodels     = nullptr;
  uint32_t         submodelCount = 0;
};

struct CloudParticle {
  GrPoint3 position, velocity, acceleration;
  float    invMass, age, lifetime;
  uint32_t variant;
};

struct CloudObstacle {
  GrPlane  plane;
  uint32_t type;
  float    friction;
};

struct CloudTexAnim {
  uint32_t         columns, rows, startFrame, frameCount;
  float            frameRate;
  CArray<GrPoint2> frames;  // four per frame
};

struct CloudVertex {
  enum : uint32_t { Fvf = 0x109 };
  float    x, y, z;
  uint32_t color;
  float    u, v;
};

class CIGrCloud : public CIGrDynamicSource {
 public:
  explicit CIGrCloud(uint32_t group) : CIGrDynamicSource(group) {}
  ~CIGrCloud() override;

  uint32_t GetVertexFvf() override { return CloudVertex::Fvf; }
  bool     OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                          uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                          uint32_t* transformed, uint32_t renderFlags) override;
  uint32_t GetIndexCount() override;
  uint32_t GetVertexCount() override;

  float Stop();
  bool  Update(float dt, uint32_t emitterCount, const uint32_t* emitterEnabled);

  uint32_t              m_updated = 0;
  GrPoint3              m_force{}, m_acceleration{};
  float                 m_drag = 0;
  CloudRange            m_particleLifetime{};
  uint32_t              m_rebirthProbability = 0;
  HGrCloud              m_rebirthCloud       = nullptr;
  uint32_t              m_flags              = 0;
  CloudTexAnim*         m_texAnim            = nullptr;
  CArray<CloudEmitter>  m_emitters;
  CArray<CloudParticle> m_particleArray;
  CArray<CloudObstacle> m_obstacles;
  CArray<uint32_t>      m_colorRamp;
  CArray<float>         m_scaleRamp;
  float                 m_particleSize = 0;
  float                 m_rampRate     = 0;

 private:
  bool Advance(CloudParticle* p, float dt);
  void AdvanceFrom(uint32_t first, float dt, GrPoint3* min, GrPoint3* max);
  void Births(CloudEmitter* e, float dt, GrPoint3* min, GrPoint3* max);
  void SortBackToFront(const GrPoint3& direction);
};

CIGrCloud* IGrCloudGet(HGrCloud cloud);
