// Vertex conversion and skinning throughput of the registered converters and
// the per-element path, beside the same transforms written with Eigen; and
// geoset hit queries per second.
#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeoset.h"

namespace {

// Times vertex conversions over one set of random vertices and matrices, beside Eigen loops for
// the same work, then times ray and cylinder queries against a generated height grid. main fills
// the inputs once, passes lambdas to BenchTime and turns the returned times into rates. The vertex
// structs must match their format words byte for byte, because they reach the converters as raw
// memory. Outputs are overwritten on each run and not compared.
constexpr unsigned COUNT = 65536, GROUPS = 32;

// Members stand in the order in which FvfConvertRun reads the elements: 12 + 4 + 36 + 24 = 76
// bytes, with no padding because every member is built of 4-byte values.
struct SkinIn {  // 0x737: P G N T B 3UV
  float    p[3];
  uint32_t g;
  float    n[3], t[3], b[3], uv[6];
};
struct SkinOutPn {  // 0x705: P N 3UV
  float p[3], n[3], uv[6];
};
struct SkinOutPf {  // 0x741: P F 3UV
  float    p[3];
  uint32_t f[3];
  float    uv[6];
};

uint32_t PackEigen(const Eigen::Vector3f& v) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    // For a component from -1 to 1, f stays within [1, 2), where the float exponent is constant
    // and the top eight mantissa bits count 256ths. So 0 gives 1.5 and 128, 1 gives just under 2
    // and 255, and -1 gives 0. The arithmetic must stay the same as in FvfPackComponent for a fair
    // comparison.
    float    f = (float)(1.5 + 0.4999995231628418 * (double)v[i]);
    uint32_t bits;
    memcpy(&bits, &f, 4);
    out = out << 8 | ((bits >> 15) & 0xFF);
  }
  return out;
}

// Both times are for one pass over COUNT vertices, so every timed lambda must convert exactly that
// many.
void Report(const char* what, double ours, double eigen) {
  printf("%-44s %10.1f Mvertices/s   Eigen %10.1f Mvertices/s\n", what, COUNT / ours / 1e6, COUNT / eigen / 1e6);
}

}  // namespace

int main() {
  std::mt19937                          rng(1);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<SkinIn>                   in(COUNT);
  for (unsigned i = 0; i < COUNT; ++i) {
    SkinIn& v = in[i];
    for (float* f : {v.p, v.n, v.t, v.b})
      for (int k = 0; k < 3; ++k)
        f[k] = u(rng) * 0.5f;
    for (float& f : v.uv)
      f = u(rng);
    // Groups come out as sorted runs of 65536 / 32 = 2048 vertices: vertex 2047 is in group 0 and
    // vertex 2048 in group 1. The largest product, 65535 * 32, still fits in 32 bits.
    v.g = i * GROUPS / COUNT;
  }
  std::vector<GrMatrix> mats(GROUPS);
  std::vector<Eigen::Matrix<float, 3, 4>> emats(GROUPS);
  for (unsigned g = 0; g < GROUPS; ++g) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        emats[g](r, c) = mats[g].m[r][c] = u(rng);
    mats[g].flags = GR_MATRIX_ROTATION;
  }
  std::vector<SkinOutPn> pn(COUNT);
  std::vector<SkinOutPf> pf(COUNT);

  // No converter is registered for 0x705 from 0x737, hence the label. The vertices are still
  // skinned although the flag is false, because the destination drops the group word.
  double ours = BenchTime([&] { ConvertFvf(pn.data(), 0, 0x705, in.data(), 0x737, COUNT, mats.data(), false); });
  double eigen = BenchTime([&] {
    for (unsigned i = 0; i < COUNT; ++i) {
      const SkinIn&                     v = in[i];
      // FvfConvertRun selects the matrix by the group word's low byte, and the mask does the same
      // here.
      const Eigen::Matrix<float, 3, 4>& m = emats[v.g & 0xFF];
      // Positions take the translation in column 3, while normals, tangents and bitangents use the
      // 3 x 3 part alone.
      Eigen::Map<Eigen::Vector3f>(pn[i].p) = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.p) + m.col(3);
      Eigen::Map<Eigen::Vector3f>(pn[i].n) = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.n);
      memcpy(pn[i].uv, v.uv, 24);
    }
  });
  Report("skin P G N T B 3UV -> P N 3UV (per element)", ours, eigen);

  ours  = BenchTime([&] { ConvertFvf(pf.data(), 0, 0x741, in.data(), 0x737, COUNT, mats.data(), true); });
  eigen = BenchTime([&] {
    for (unsigned i = 0; i < COUNT; ++i) {
      const SkinIn&                     v = in[i];
      const Eigen::Matrix<float, 3, 4>& m = emats[v.g & 0xFF];
      Eigen::Map<Eigen::Vector3f>(pf[i].p) = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.p) + m.col(3);
      // The vectors are rotated first and packed afterwards, in the order normal, tangent,
      // bitangent, as the converter does.
      pf[i].f[0] = PackEigen(m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.n));
      pf[i].f[1] = PackEigen(m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.t));
      pf[i].f[2] = PackEigen(m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.b));
      memcpy(pf[i].uv, v.uv, 24);
    }
  });
  Report("skin and pack -> P F 3UV (converter)", ours, eigen);

  // P G N 1UV -> P N 1UV, a converter, and the same by the per-element path.
  struct In107 {
    float    p[3];
    uint32_t g;
    float    n[3], uv[2];
  };
  struct Out105 {
    float p[3], n[3], uv[2];
  };
  std::vector<In107>  in107(COUNT);
  std::vector<Out105> out105(COUNT);
  for (unsigned i = 0; i < COUNT; ++i) {
    // Reusing the positions, groups, normals and first texture set keeps the data the same as in
    // the runs above, so only the format differs.
    memcpy(in107[i].p, in[i].p, 12);
    in107[i].g = in[i].g;
    memcpy(in107[i].n, in[i].n, 12);
    memcpy(in107[i].uv, in[i].uv, 8);
  }
  ours  = BenchTime([&] { ConvertFvf(out105.data(), 0, 0x105, in107.data(), 0x107, COUNT, mats.data(), true); });
  eigen = BenchTime([&] {
    for (unsigned i = 0; i < COUNT; ++i) {
      const In107&                      v = in107[i];
      const Eigen::Matrix<float, 3, 4>& m = emats[v.g & 0xFF];
      Eigen::Map<Eigen::Vector3f>(out105[i].p) = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.p) + m.col(3);
      Eigen::Map<Eigen::Vector3f>(out105[i].n) = m.leftCols<3>() * Eigen::Map<const Eigen::Vector3f>(v.n);
      memcpy(out105[i].uv, v.uv, 8);
    }
  });
  Report("skin P G N 1UV -> P N 1UV (converter)", ours, eigen);
  // Calling the generic function directly bypasses the registered converter for the same triple,
  // so the two rates show what the compile-time formats gain.
  double generic = BenchTime([&] {
    GrFvfConvertGeneric((uint8_t*)out105.data(), 0x105, (const uint8_t*)in107.data(), 0x107, COUNT, mats.data(), true);
  });
  printf("%-44s %10.1f Mvertices/s\n", "  the same by the per-element path", COUNT / generic / 1e6);

  // Hit queries: a 64 x 64 grid of quads (8,192 triangles), rays from above.
  const unsigned     side = 65;
  std::vector<float> grid;
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x) {
      grid.push_back((float)x);
      grid.push_back((float)y);
      grid.push_back(std::sin(x * 0.3f) + std::cos(y * 0.2f));
    }
  std::vector<uint16_t> idx;
  for (unsigned y = 0; y + 1 < side; ++y)
    for (unsigned x = 0; x + 1 < side; ++x) {
      // The first quad has a = 0, b = 1, c = 65, d = 66 and gives triangles 0 65 1 and 1 65 66,
      // both wound the same way.
      uint16_t a = (uint16_t)(y * side + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + side), d = (uint16_t)(c + 1);
      for (uint16_t i : {a, c, b, b, c, d})
        idx.push_back(i);
    }
  HGrGeoset geoset = GrGeosetCreate(side * side, GR_FVF_POSITION, grid.data(), (unsigned)idx.size(), idx.data(), 0);
  // The reference holds no count of its own, so the handle must stay open until the last query has
  // run.
  const CIGrGeosetData& data     = *IGrGeosetGet(geoset)->m_data;
  GrMatrix              identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0};
  unsigned              hits     = 0, rays = 0;
  double                perRay   = BenchTime([&] {
    // The offsets add up to 0.9, less than 1, so each ray passes inside the first triangle of its
    // quad and not along the diagonal. Ray 65 goes through (1.3, 1.6), and the pattern repeats
    // after 4096 rays.
    float x = (float)(rays % 64) + 0.3f, y = (float)(rays / 64 % 64) + 0.6f, dist = 1e6f;
    hits += IGrGeosetRayTest(data, &identity, false, {x, y, -10}, {0, 0, 1}, 0, &dist);
    ++rays;
  });
  double perCylinder = BenchTime([&] {
    float x = (float)(rays % 64) + 0.3f, y = (float)(rays / 64 % 64) + 0.6f, dist = 1e6f;
    hits += IGrGeosetCylinderTest(data, &identity, false, {x, y, -10}, {0, 0, 1}, 0.5f, &dist);
    ++rays;
  });
  printf("geoset of %u triangles: %.0f rays/s, %.0f cylinders/s (%u hits)\n", (unsigned)idx.size() / 3,
         1 / perRay, 1 / perCylinder, hits);
  HandleClose(geoset);
  return 0;
}
