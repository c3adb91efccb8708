// Benchmark: generated height-field meshes of 5k, 20k and 80k triangles
// (a texture seam down the middle) reduced to half their triangles, by
// count and by an error limit, beside meshoptimizer's simplifier at the same
// target index count (host builds with Debian libmeshoptimizer-dev). Prints
// times (adjacency included), their ratio, the triangle counts reached and
// a sampled surface error of both: the vertical distance from points on the
// reduced faces to the input height field, largest and mean.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/gr/gr.h"
#include "engine/services/meshreduce.h"

#ifdef OV_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

struct Vert {
  float x, y, z, u, v;
};

struct Mesh {
  int                   n;
  std::vector<Vert>     verts;
  std::vector<uint16_t> indices;
};

float Height(float x, float y) {
  return 0.6f * std::sin(x * 0.31f) * std::cos(y * 0.23f) + 0.25f * std::sin(x * 1.7f + y * 1.1f);
}

// An n x n grid of unit cells, two triangles each; the columns right of the
// middle have their own vertices (their own texture island).
Mesh Grid(int n) {
  Mesh             m{n, {}, {}};
  int              mid = n / 2;
  std::vector<int> left((n + 1) * (n + 1), -1), right((n + 1) * (n + 1), -1);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float x = (float)i, y = (float)j, z = Height(x, y);
      int   k = j * (n + 1) + i;
      if (i <= mid) {
        left[k] = (int)m.verts.size();
        m.verts.push_back({x, y, z, x / (float)n * 0.5f, y / (float)n});
      }
      if (i >= mid) {
        right[k] = (int)m.verts.size();
        m.verts.push_back({x, y, z, 0.5f + x / (float)n * 0.5f, y / (float)n});
      }
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const std::vector<int>& s = i < mid ? left : right;
      int a = s[j * (n + 1) + i], b = s[j * (n + 1) + i + 1], c = s[(j + 1) * (n + 1) + i + 1], d = s[(j + 1) * (n + 1) + i];
      m.indices.insert(m.indices.end(), {(uint16_t)a, (uint16_t)b, (uint16_t)c, (uint16_t)a, (uint16_t)c, (uint16_t)d});
    }
  return m;
}

// The input surface's height at (x, y): the triangle of its cell.
double SurfaceZ(const Mesh& m, double x, double y) {
  int    i = std::clamp((int)x, 0, m.n - 1), j = std::clamp((int)y, 0, m.n - 1);
  double fx = x - i, fy = y - j;
  double z00 = Height((float)i, (float)j), z10 = Height((float)i + 1, (float)j),
         z11 = Height((float)i + 1, (float)j + 1), z01 = Height((float)i, (float)j + 1);
  // Triangles (00, 10, 11) below the diagonal, (00, 11, 01) above it.
  if (fx >= fy)
    return z00 + fx * (z10 - z00) + fy * (z11 - z10);
  return z00 + fy * (z01 - z00) + fx * (z11 - z01);
}

template <typename Index>
void SurfaceError(const Mesh& m, const Index* out, size_t count, double* worst, double* mean) {
  *worst = 0;
  double sum = 0;
  size_t samples = 0;
  const double bary[][3] = {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5},
                            {0.6, 0.2, 0.2},         {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}};
  for (size_t t = 0; t < count; t += 3) {
    const Vert &a = m.verts[out[t]], &b = m.verts[out[t + 1]], &c = m.verts[out[t + 2]];
    for (const auto& w : bary) {
      double x = w[0] * a.x + w[1] * b.x + w[2] * c.x, y = w[0] * a.y + w[1] * b.y + w[2] * c.y;
      double z = w[0] * a.z + w[1] * b.z + w[2] * c.z;
      double d = std::fabs(z - SurfaceZ(m, x, y));
      *worst   = std::max(*worst, d);
      sum += d;
      ++samples;
    }
  }
  *mean = samples ? sum / (double)samples : 0;
}

constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
constexpr uint32_t ANY = 0xFFFFFFFF;  // no 16-bit limit on the reduced count

bool ReduceByCount(const Mesh& m, uint32_t target, std::vector<uint16_t>* out) {
  MeshReduceAdjacency adj;
  MeshReduceBuildAdjacency(sizeof(Vert), (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                           m.indices.data(), 0.1f, &adj);
  return MeshReduceByCount(FVF, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                           m.indices.data(), 0, nullptr, adj, target, 100, 100, out, ANY);
}

bool ReduceByError(const Mesh& m, float limit, std::vector<uint16_t>* out) {
  MeshReduceAdjacency adj;
  MeshReduceBuildAdjacency(sizeof(Vert), (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                           m.indices.data(), 0.1f, &adj);
  return MeshReduce(FVF, (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(), m.indices.data(), 0,
                    nullptr, adj, limit, 100, 100, out, ANY);
}

void Row(const char* what, double seconds, size_t indices, double worst, double mean, double reference) {
  std::printf("  %-22s %9.2f ms  %7zu triangles  error max %.4f mean %.5f", what, seconds * 1e3, indices / 3, worst,
              mean);
  if (reference > 0)
    std::printf("  time / meshopt %.2f", seconds / reference);
  std::printf("\n");
}

}  // namespace

int main() {
#ifdef __GLIBC__
  // Freed memory stays in the process: both sides are timed without the
  // system's cost of handing fresh pages back in on every run, which on a
  // virtual machine can outweigh the work itself.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  std::printf("Mesh reduction to half the triangles (boundary and seam weights 100, weld tolerance 0.1)\n");
  for (int n : {50, 100, 200}) {
    Mesh     m    = Grid(n);
    uint32_t tris = (uint32_t)m.indices.size() / 3, half = tris / 2;
    std::printf("%u triangles, %zu vertices:\n", tris, m.verts.size());

    MeshReduceAdjacency adj;
    double              tAdj = BenchTime([&] {
      MeshReduceBuildAdjacency(sizeof(Vert), (uint32_t)m.verts.size(), m.verts.data(), (uint32_t)m.indices.size(),
                               m.indices.data(), 0.1f, &adj);
    });
    std::printf("  adjacency alone %9.2f ms\n", tAdj * 1e3);
    std::vector<uint16_t> byCount;
    double                tCount = BenchTime([&] { ReduceByCount(m, half, &byCount); });

    // The error limit that reaches about half, found by bisection (untimed).
    float lo = 0, hi = 1;
    std::vector<uint16_t> byError;
    for (int i = 0; i < 14; ++i) {
      float mid = (lo + hi) / 2;
      ReduceByError(m, mid, &byError);
      (byError.size() / 3 > half ? lo : hi) = mid;
    }
    float  limit  = hi;
    double tError = BenchTime([&] { ReduceByError(m, limit, &byError); });

    double reference = 0;
#ifdef OV_BENCH_MESHOPT
    std::vector<uint32_t> in(m.indices.begin(), m.indices.end()), out(in.size());
    size_t                got = 0;
    reference                 = BenchTime([&] {
      got = meshopt_simplify(out.data(), in.data(), in.size(), &m.verts[0].x, m.verts.size(), sizeof(Vert),
                             (size_t)half * 3, 1.0f);
    });
    double w, a;
    SurfaceError(m, out.data(), got, &w, &a);
    Row("meshopt_simplify", reference, got, w, a, 0);
#else
    std::printf("  (meshoptimizer not found: no reference)\n");
#endif
    double w2, a2;
    SurfaceError(m, byCount.data(), byCount.size(), &w2, &a2);
    Row("MeshReduceByCount", tCount, byCount.size(), w2, a2, reference);
    SurfaceError(m, byError.data(), byError.size(), &w2, &a2);
    char what[64];
    std::snprintf(what, sizeof what, "MeshReduce (%.4f)", limit);
    Row(what, tError, byError.size(), w2, a2, reference);
  }
  return 0;
}
