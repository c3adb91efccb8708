// Drives a particle cloud from arbitrary bytes through every setter, update
// and output: nothing hangs or reads or writes outside its memory, and the
// output's index counts agree with its vertex counts.
#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grrand.h"
#include "engine/gr/testing/grfuzz.h"

namespace {

struct Input : GrFuzzReader {
  uint32_t U32() { return Word(); }
  // Uses up a whole word of input and keeps its low 8 bits.
  uint8_t Byte() { return (uint8_t)U32(); }
  // Mostly ordinary values, now and then any bit pattern.
  float F() {
    // Words with both low bits clear pass through as raw bits, which still reaches infinity
    // (0x7F800000) and NaN (0x7FC00000). The others are scaled to between -128 and 128: 0x01000001
    // gives 1.0.
    uint32_t b = U32();
    if ((b & 3) == 0) {
      float f;
      memcpy(&f, &b, 4);
      return f;
    }
    return (float)(int32_t)b / (float)(1 << 24);
  }
  GrCloudRange R() { return {F(), F()}; }
};

// The cloud's random draws come from the same input as the steps, cut to 15 bits (0 to 32767), so
// the input alone decides a run.
int FuzzRand(void* param) { return (int)(static_cast<Input*>(param)->U32() & 0x7FFF); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  // The source keeps a pointer to the local reader, so both returns must reset it first.
  GrRandSetSource(&FuzzRand, &in);
  const float force[3] = {in.F(), in.F(), in.F()}, accel[3] = {in.F(), in.F(), in.F()};
  // The rebirth probability stays 0 because there is no rebirth cloud, and any other value would
  // be refused. The mask covers all four flag combinations.
  HGrCloud    cloud = GrCloudCreate(in.Byte(), in.F(), force, accel, in.F(), in.R(), 0, nullptr, in.Byte() & 3);
  if (!cloud) {
    GrRandSetSource(nullptr, nullptr);
    return 0;
  }
  CIGrCloud* c = IGrCloudGet(cloud);
  // The step limit bounds the run time, as a single update can fill the whole pool.
  for (int step = 0; step < 64 && in.left; ++step) {
    switch (in.Byte() % 9) {
      case 0: {
        const float v[3] = {in.F(), in.F(), in.F()};
        // Shape 5 is one past the last known shape, so the refusal is reached too.
        GrCloudAddEmitter(cloud, in.Byte() % 6, in.F(), in.R(), v, in.R(), in.R(), in.R(), in.R());
        break;
      }
      case 1: {
        float rows[3][4];
        for (auto& r : rows)
          for (float& x : r)
            x = in.F();
        GrMatrix m;
        GrMatrixSetRows(&m, rows[0], rows[1], rows[2]);
        GrTransformLoadMatrix(GR_TRANSFORM_WORLD, m);
        // The emitter takes the world transform loaded just above. The index may name an emitter
        // that was not added.
        GrCloudSetEmitterTransform(cloud, in.Byte() % 4);
        break;
      }
      case 2:
        // Zero columns, rows or frames can occur, and the start frame can lie beyond the grid,
        // which has at most 64 cells.
        GrCloudSetTextureAnimation(cloud, in.Byte() % 9, in.Byte() % 9, in.U32() % 100, in.Byte() % 17, in.F());
        break;
      case 3: {
        uint32_t n = in.Byte() % 4;
        float    planes[3][4], friction[3];
        uint32_t types[3];
        for (uint32_t i = 0; i < n; ++i) {
          for (float& x : planes[i])
            x = in.F();
          // Type 4 is unknown and must leave the earlier obstacles in place.
          types[i]    = in.Byte() % 5;
          friction[i] = in.F();
        }
        GrCloudSetObstacles(cloud, n, planes, types, friction);
        break;
      }
      case 4: {
        // Up to four keys, matching the arrays. Their times come in no particular order, and a
        // count of 0 is tried as well.
        uint32_t n = in.Byte() % 5;
        float    times[4];
        uint32_t colors[4];
        for (uint32_t i = 0; i < n; ++i) {
          times[i]  = in.F();
          colors[i] = in.U32();
        }
        GrCloudSetColorRamp(cloud, n, times, colors);
        break;
      }
      case 5: {
        uint32_t n = in.Byte() % 5;
        float    times[4], scales[4];
        for (uint32_t i = 0; i < n; ++i) {
          times[i]  = in.F();
          scales[i] = in.F();
        }
        GrCloudSetScaleRamp(cloud, n, times, scales);
        break;
      }
      case 6: {
        const uint32_t enabled[4] = {in.Byte() & 1u, in.Byte() & 1u, 1, 1};
        // The count passed runs from 0 to 4, so it stays within the flags but need not match the
        // number of emitters.
        GrCloudUpdate(cloud, in.F(), 0, in.Byte() % 5, enabled);
        ASSERT(c->m_particleArray.Count() <= GR_CLOUD_MAX_PARTICLES);
        break;
      }
      case 7: {
        uint32_t vertices = c->GetVertexCount(), indices = c->GetIndexCount();
        // Triangle clouds report no indices. Quads use six for every four vertices, so 3 particles
        // give 12 vertices and 18 indices, and 65,536 vertices end at index 65,535, the largest
        // that 16 bits hold.
        ASSERT(indices == 0 || (indices == 6 * (vertices / 4) && vertices <= 65536));
        // Sized exactly as reported, so that one element too many falls outside the allocation.
        std::vector<CloudVertex> v(vertices);
        std::vector<uint16_t>    ix(indices);
        GrMatrix                 palette, view;
        GrMatrixIdentity(&palette);
        // Views are rigid: a turn about z and a shift.
        float       a = in.F(), co = std::cos(a), si = std::sin(a);
        const float r0[4] = {co, -si, 0, in.F()}, r1[4] = {si, co, 0, in.F()}, r2[4] = {0, 0, 1, in.F()};
        GrMatrixSetRows(&view, r0, r1, r2);
        uint32_t transformed = 0;
        ASSERT(c->OutputVertices(vertices, v.data(), CloudVertex::Fvf, indices, ix.data(), &palette, &view,
                                 &transformed, in.U32()));
        for (uint16_t i : ix)
          ASSERT(i < vertices);
        break;
      }
      default:
        // Value 8 lands here. Stopping drops the emitters but not the run: later steps go on with
        // the same cloud and may add new ones.
        GrCloudStop(cloud);
        break;
    }
  }
  HandleRelease(cloud);
  // The world transform outlives the cloud, so it is put back to keep one input from affecting the
  // next.
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrRandSetSource(nullptr, nullptr);
  return 0;
}
