#pragma once
// Inside the graphics layer: lightning, short-lived zigzag bolts between
// source and target points drawn as camera-facing ribbons, and the vertex
// shared by the effects.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grdynaset.h"

// Position, ARGB colour and one texture pair (format 0x109).
struct GrEffectVertex {
  enum : uint32_t { Fvf = 0x109 };
  float    x, y, z;
  uint32_t color;
  float    u, v;
};

// A range of random values: min + GrRand() * span / 32767.
struct LightningRange {
  float min, span;
};

struct LightningParams {
  float    lifetime[2];  // min, max
  uint32_t flags;
  float    flickerRate;
  uint32_t numSegments;
  float    scrollRate;
  float    textureLength;
  float    width;
  float    jitter;
};

struct LightningEnd {
  GrPoint3 position;
  uint32_t shape;
  LightningRange size;
};

struct LightningSource : LightningEnd {
  float    timer;
  float    period;
  uint32_t targetMask;
};

struct LightningBolt {
  GrPoint3 start, end;
  float    age, lifetime;
  float*   path;  // numSegments + 2 (x, y) pairs, the outer ones (0, 0)
  float    phase;
  uint32_t source, target;
};

class CIGrLightning : public CIGrDynamicSource {
 public:
  CIGrLightning(uint32_t group, const LightningParams& params);
  ~CIGrLightning() override;

  uint32_t GetVertexFvf() override { return GrEffectVertex::Fvf; }
  bool     OutputVertices(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                          uint16_t* indices, const GrMatrix* modelTransforms, const GrMatrix* view,
                          uint32_t* transformed, uint32_t passThrough) override;
  uint32_t GetIndexCount() override { return m_params.numSegments * m_bolts.Count() * 6; }
  uint32_t GetVertexCount() override { return (m_params.numSegments + 1) * m_bolts.Count() * 2; }

  bool Update(float elapsed, uint32_t sourceMask, uint32_t targetMask);
  void Birth(uint32_t sourceIndex, uint32_t targets);
  void NewPath(LightningBolt* bolt);
  void Displace(float* path, uint32_t a, uint32_t b);
  // Bolts that keep every index within 16 bits.
  uint32_t MaxBolts() const { return 65536 / ((m_params.numSegments + 1) * 2); }

  CArray<LightningBolt>   m_bolts;
  CArray<uint32_t>        m_colorRamp;
  float                   m_flickerTimer;
  CArray<float*>          m_freePaths;
  LightningParams         m_params;
  float                   m_rampRate = 0;
  CArray<LightningSource> m_sources;
  CArray<LightningEnd>    m_targets;
  float                   m_flickerOffset = 0;
};

// Grows the box lo-hi to hold p.
void     GrEffectGrowBox(GrPoint3* lo, GrPoint3* hi, const GrPoint3& p);
