#pragma once
// Inside the graphics layer: streaks, ribbons of edges dropped behind moving
// edges at a period of time or distance, fading over their lifetime.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grlightning.h"

struct StreakPoint {
  GrPoint3 a, b;
  GrPoint3 velocityA, velocityB;
  float    life;     // 1 at the drop down to 0
  float    texTime;  // the emitter's clock at the drop
};

struct StreakEmitter {
  uint32_t     color = 0xFFFFFFFF;
  float        timer = 0;
  float        dropPeriod;
  uint32_t     fresh = 1;
  uint32_t     flags;
  GrPoint3     A2, B2, A1, B1;
  float        lifeTime;
  GrPoint3     boundsMax, boundsMin;
  uint32_t     capacity;
  uint32_t     count = 0;
  StreakPoint* ring;
  uint32_t     head = 0;
  float        textureScale;
  float        clock  = 0;
  bool         drawn  = true;  // false once its points would pass 16-bit indices

  void Append(const StreakPoint& p);
  void Step(float dt, const GrPoint3& A, const GrPoint3& vA, const GrPoint3& B, const GrPoint3& vB);
};

class CIGrStreak : public CIGrDynamicSource {
 public:
  explicit CIGrStreak(uint32_t group) : CIGrDynamicSource(group) {}
  ~CIGrStreak() override;

  uint32_t GetVertexFvf() override { return GrEffectVertex::Fvf; }
  bool     OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                          uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                          uint32_t* transformed, uint32_t passThrough) override;
  uint32_t GetIndexCount() override;
  uint32_t GetVertexCount() override { return m_totalSegments * 2; }
  // Sums the points drawn: whole emitters in order while they fit.
  void     Count();

  CArray<StreakEmitter*> m_emitters;
  uint32_t               m_totalSegments = 0;
};
