// The path map builder on path map 0 of a large map: a height field of
// hills (N x N samples, 2,048 by default) traced from start points, its
// outlines built into a path map, beside CGAL's trapezoidal decomposition
// (the arrangement of the same segments with Arr_trapezoid_ric_point_location,
// Debian's libcgal-dev, where installed). Prints the times and their ratio.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/path/pathbuildint.h"

#ifdef OV_HAVE_CGAL
#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arr_trapezoid_ric_point_location.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#endif

uint32_t MapGetMissionId() { return 0; }
void     MapGetRect(MathRect* out) { *out = MathRect{-1e6f, -1e6f, 1e6f, 1e6f}; }

int main(int argc, char** argv) {
  const uint32_t     n = argc > 1 ? (uint32_t)atoi(argv[1]) : 2048;
  std::vector<float> h((size_t)n * n);
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i)
      h[(size_t)j * n + i] = (float)std::round(420.0 * std::sin(i * 0.11) * std::cos(j * 0.09) +
                                               40.0 * std::sin((i + j) * 0.7) - 150.0);
  std::vector<PathStartPoint> starts;
  for (uint32_t k = 1; k < 8; ++k)
    starts.push_back({96.0f * (float)(n * k / 8) + 48.0f, 96.0f * (float)(n * (8 - k) / 8) + 48.0f});
  CArray<PathSegment> segs;
  if (!PathTraceTerrain(0, n, n, h.data(), 0.0f, 96.0f * (float)n, 0, (uint32_t)starts.size(), starts.data(), 0,
                        nullptr, &segs)) {
    printf("tracing failed\n");
    return 1;
  }
  CArray<PathBuildSeed> seeds;
  PathAddStartSeeds((uint32_t)starts.size(), starts.data(), &seeds);
  printf("%u x %u samples: %u segments, %u start points\n", n, n, segs.Count(), seeds.Count());
  bool   ok    = true;
  size_t bytes = 0;
  const double ours = BenchTime([&] {
    CArray<uint8_t> out;
    ok    = PathBuildMaps(2, 0, segs.Count(), segs.Ptr(), 0, nullptr, seeds.Count(), seeds.Ptr(), nullptr, &out);
    bytes = out.Count();
  });
  printf("PathBuildMaps: %.1f ms (%s, %zu bytes)\n", ours * 1e3, ok ? "built" : "failed", bytes);
#ifdef OV_HAVE_CGAL
  using Kernel      = CGAL::Exact_predicates_exact_constructions_kernel;
  using Traits      = CGAL::Arr_segment_traits_2<Kernel>;
  using Arrangement = CGAL::Arrangement_2<Traits>;
  std::vector<Traits::X_monotone_curve_2> curves;
  for (const PathSegment& s : segs)
    curves.emplace_back(Kernel::Point_2(s.startX, s.startY), Kernel::Point_2(s.endX, s.endY));
  size_t       faces = 0;
  const double cgal  = BenchTime([&] {
    Arrangement arr;
    CGAL::insert(arr, curves.begin(), curves.end());
    CGAL::Arr_trapezoid_ric_point_location<Arrangement> pl(arr);
    faces = arr.number_of_faces();
  });
  printf("CGAL arrangement + trapezoidal decomposition: %.1f ms (%zu faces)\n", cgal * 1e3, faces);
  printf("ratio %.2f (aim: 2 at most)\n", ours / cgal);
#else
  printf("CGAL (libcgal-dev) not installed: no reference\n");
#endif
  return ok ? 0 : 1;
}
