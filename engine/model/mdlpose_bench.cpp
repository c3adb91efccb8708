// Posing 1,000 models of 64 bones (key search, nlerp, rotation rows, the
// nesting walk and the palette copy), beside the same work written with
// Eigen's Quaternionf and Affine3f where the build has Eigen; prints both
// and the ratio (aim: within 1.2 times Eigen).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/model/mdlpose.h"

#ifdef OV_BENCH_EIGEN
#include <Eigen/Geometry>
#endif

namespace {

constexpr uint32_t BONES = 64, MODELS = 1000, KEYS = 16, ROUNDS = 20;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A root with chains of four below it (depth stays within the marks).
void MakeSkeleton(MdlSkeleton* s, std::mt19937* rng) {
  std::uniform_real_distribution<float> u(-1, 1);
  s->bones.resize(BONES);
  for (uint32_t i = 0; i < BONES; ++i) {
    MdlBone& b = s->bones[i];
    b.pivot[0] = u(*rng) * 10, b.pivot[1] = u(*rng) * 10, b.pivot[2] = u(*rng) * 10;
    // Bone 1 is the root's child; each chain starts as a sibling of the
    // last chain's top (climbing 4 levels back).
    b.flags = i == 0 ? 0 : ((i - 1) % 4 == 0 && i > 1) ? 4 : 0;
    for (int k = 0; k < 3; ++k) {
      b.count[k]  = k == 2 ? 0 : KEYS;
      b.times[k]  = (uint32_t)s->keyTimes.size();
      b.values[k] = (uint32_t)s->keyValues.size();
      for (uint32_t j = 0; j < b.count[k]; ++j)
        s->keyTimes.push_back((int32_t)(j * 6250));
      unsigned width = k == 1 ? 4 : 3;
      for (uint32_t j = 0; j < b.count[k]; ++j) {
        float v[4] = {u(*rng), u(*rng), u(*rng), u(*rng)};
        if (k == 1) {
          float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
          for (float& x : v)
            x /= n;
        }
        s->keyValues.insert(s->keyValues.end(), v, v + width);
      }
    }
  }
}

#ifdef OV_BENCH_EIGEN
// The same pose with Eigen: binary search, lerp and nlerp, Affine3f
// products on a parent stack.
uint32_t PoseEigen(const MdlSkeleton* s, int32_t t, const Eigen::Affine3f& world, Eigen::Affine3f* out) {
  Eigen::Affine3f marks[32];
  uint32_t        markCount = 0, n = 0;
  Eigen::Affine3f current   = world;
  for (const MdlBone& b : s->bones) {
    uint32_t pop       = b.flags & 0xFF;
    marks[markCount++] = current;
    markCount -= pop;
    current = marks[markCount - 1];
    Eigen::Vector3f    T(0, 0, 0);
    Eigen::Quaternionf Q = Eigen::Quaternionf::Identity();
    for (int k = 0; k < 2; ++k) {
      const int32_t* times = s->keyTimes.data() + b.times[k];
      const float*   v     = s->keyValues.data() + b.values[k];
      uint32_t       lo    = (uint32_t)(std::upper_bound(times, times + b.count[k], t) - times);
      lo                   = lo ? std::min(lo - 1, b.count[k] - 2) : 0;
      float f = std::clamp((float)(t - times[lo]) / (float)(times[lo + 1] - times[lo]), 0.0f, 1.0f);
      if (k == 0) {
        T = Eigen::Vector3f(v + lo * 3) * (1 - f) + Eigen::Vector3f(v + lo * 3 + 3) * f;
      } else {
        Eigen::Quaternionf a(v[lo * 4 + 3], v[lo * 4], v[lo * 4 + 1], v[lo * 4 + 2]);
        Eigen::Quaternionf c(v[lo * 4 + 7], v[lo * 4 + 4], v[lo * 4 + 5], v[lo * 4 + 6]);
        if (a.dot(c) < 0)
          c.coeffs() = -c.coeffs();
        Q.coeffs() = a.coeffs() * (1 - f) + c.coeffs() * f;
        Q.normalize();
      }
    }
    Eigen::Vector3f pivot(b.pivot);
    current = current * (Eigen::Translation3f(pivot + T) * Q * Eigen::Translation3f(-pivot));
    out[n++] = current;
  }
  return n;
}
#endif

}  // namespace

int main() {
  std::mt19937 rng(11);
  MdlSkeleton  s;
  MakeSkeleton(&s, &rng);
  std::vector<int32_t> times(MODELS);
  for (int32_t& t : times)
    t = (int32_t)(rng() % 93750);
  float world[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}};
  std::vector<float> palette(BONES * 12);
  float              sink = 0;

  auto t0 = std::chrono::steady_clock::now();
  for (uint32_t r = 0; r < ROUNDS; ++r)
    for (uint32_t m = 0; m < MODELS; ++m) {
      MdlPoseBones(&s, &s, times[m], &s, 0, 0, world, reinterpret_cast<float(*)[3][4]>(palette.data()), BONES);
      sink += palette[m % palette.size()];
    }
  double ours = Seconds(t0) / ROUNDS;
  printf("posing %u models of %u bones: %.3f ms per frame\n", MODELS, BONES, ours * 1000);
#ifdef OV_BENCH_EIGEN
  Eigen::Affine3f              w = Eigen::Affine3f::Identity();
  w.translation()                = Eigen::Vector3f(10, 20, 30);
  std::vector<Eigen::Affine3f> out(BONES);
  std::vector<float>           copy(BONES * 12);
  t0 = std::chrono::steady_clock::now();
  for (uint32_t r = 0; r < ROUNDS; ++r)
    for (uint32_t m = 0; m < MODELS; ++m) {
      uint32_t n = PoseEigen(&s, times[m], w, out.data());
      for (uint32_t i = 0; i < n; ++i)
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 4; ++col)
            copy[i * 12 + row * 4 + col] = out[i](row, col);
      sink += copy[m % copy.size()];
    }
  double eigen = Seconds(t0) / ROUNDS;
  printf("Eigen (Quaternionf, Affine3f):            %.3f ms per frame\n", eigen * 1000);
  printf("ratio: %.2f (aim: at most 1.2)\n", ours / eigen);
#endif
  printf("(%g)\n", (double)sink);
  return 0;
}
