// Posing 1,000 models of 64 bones (key search, nlerp, rotation rows, the
// nesting walk and the palette copy) three ways: the primary slot alone,
// two slots cross-fading (a second bank blended in by a weight), and the
// primary slot with a face of 16 deformer entries played over it by a
// ratio; each beside the same work written with Eigen's Quaternionf and
// Affine3f where the build has Eigen. Prints both, the ratio (aim: within
// 1.2 times Eigen) and the largest difference between the two palettes.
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
// The face: bones FACE .. FACE + FACE_BONES - 1 carry deformer entries.
constexpr uint32_t FACE = 40, FACE_BONES = 16;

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

// What one model poses: the primary slot's time, the blend slot's time and
// weight, and its deformer entries (sorted by bone) with their banks.
struct Job {
  int32_t                         t1 = 0, t2 = 0;
  float                           w = 0;
  std::vector<MdlDeformer>        deformers;
  std::vector<const MdlSkeleton*> banks;
};

enum Case { PRIMARY, BLENDED, DEFORMED, CASES };
const char* const kCaseNames[CASES] = {"primary slot", "two slots cross-fading", "16 deformer entries"};

std::vector<Job> MakeJobs(Case c, const MdlSkeleton* face, std::mt19937* rng) {
  std::vector<Job>                      jobs(MODELS);
  std::uniform_real_distribution<float> weight(0.05f, 0.95f);
  for (Job& j : jobs) {
    j.t1 = (int32_t)((*rng)() % 93750);
    if (c == BLENDED) {
      j.t2 = (int32_t)((*rng)() % 93750);
      j.w  = weight(*rng);
    } else if (c == DEFORMED) {
      // One face action: its entries share a time and a ratio.
      MdlDeformer d{};
      d.slot.time = (*rng)() % 93750;
      d.ratio     = weight(*rng);
      for (uint32_t b = FACE; b < FACE + FACE_BONES; ++b) {
        d.bone = (int32_t)b;
        j.deformers.push_back(d);
        j.banks.push_back(face);
      }
    }
  }
  return jobs;
}

uint32_t PoseOurs(const MdlSkeleton* s, const MdlSkeleton* blend, const Job& j, const float world[3][4],
                  float (*out)[3][4]) {
  MdlPoseExtras x;
  x.deformers     = j.deformers.data();
  x.deformerBanks = j.banks.data();
  x.deformerCount = (uint32_t)j.deformers.size();
  return MdlPoseBones(s, s, j.t1, blend, j.t2, j.w, world, out, BONES, &x);
}

#ifdef OV_BENCH_EIGEN
struct Sample {
  Eigen::Vector3f    T;
  Eigen::Quaternionf Q;
};

// Two rotations blended on the shorter arc and normalised.
Eigen::Quaternionf Nlerp(const Eigen::Quaternionf& a, Eigen::Quaternionf c, float f) {
  if (a.dot(c) < 0)
    c.coeffs() = -c.coeffs();
  Eigen::Quaternionf q;
  q.coeffs() = a.coeffs() * (1 - f) + c.coeffs() * f;
  q.normalize();
  return q;
}

// A bone's translation and rotation at t: binary search, lerp and nlerp.
// The model's rotation rows are those of the conjugate in Eigen's
// convention.
Sample SampleBone(const MdlSkeleton* bank, const MdlBone& b, int32_t t) {
  Sample s{Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity()};
  for (int k = 0; k < 2; ++k) {
    const int32_t* times = bank->keyTimes.data() + b.times[k];
    const float*   v     = bank->keyValues.data() + b.values[k];
    uint32_t       lo    = (uint32_t)(std::upper_bound(times, times + b.count[k], t) - times);
    lo                   = lo ? std::min(lo - 1, b.count[k] - 2) : 0;
    float f = std::clamp((float)(t - times[lo]) / (float)(times[lo + 1] - times[lo]), 0.0f, 1.0f);
    if (k == 0) {
      s.T = Eigen::Vector3f(v + lo * 3) * (1 - f) + Eigen::Vector3f(v + lo * 3 + 3) * f;
    } else {
      Eigen::Quaternionf a(v[lo * 4 + 3], -v[lo * 4], -v[lo * 4 + 1], -v[lo * 4 + 2]);
      Eigen::Quaternionf c(v[lo * 4 + 7], -v[lo * 4 + 4], -v[lo * 4 + 5], -v[lo * 4 + 6]);
      s.Q = Nlerp(a, c, f);
    }
  }
  return s;
}

// The same pose with Eigen: each bone's primary sample, blended with its
// deformer entry's by the ratio or else with the blend slot's by the
// weight, as Affine3f products on a parent stack.
uint32_t PoseEigen(const MdlSkeleton* s, const MdlSkeleton* blend, const Job& j, const Eigen::Affine3f& world,
                   Eigen::Affine3f* out) {
  Eigen::Affine3f marks[32];
  uint32_t        markCount = 0, n = 0, next = 0;
  Eigen::Affine3f current   = world;
  for (uint32_t i = 0; i < s->bones.size(); ++i) {
    const MdlBone& b   = s->bones[i];
    uint32_t       pop = b.flags & 0xFF;
    marks[markCount++] = current;
    markCount -= pop;
    current = marks[markCount - 1];
    Sample p = SampleBone(s, b, j.t1);
    while (next < j.deformers.size() && j.deformers[next].bone < (int32_t)i)
      ++next;
    if (next < j.deformers.size() && j.deformers[next].bone == (int32_t)i) {
      const MdlDeformer& d = j.deformers[next];
      Sample             e = SampleBone(j.banks[next], j.banks[next]->bones[i], (int32_t)d.slot.time);
      p.T                  = p.T * (1 - d.ratio) + e.T * d.ratio;
      p.Q                  = Nlerp(p.Q, e.Q, d.ratio);
    } else if (j.w != 0) {
      Sample e = SampleBone(blend, blend->bones[i], j.t2);
      p.T      = p.T * (1 - j.w) + e.T * j.w;
      p.Q      = Nlerp(p.Q, e.Q, j.w);
    }
    Eigen::Vector3f pivot(b.pivot);
    current  = current * (Eigen::Translation3f(pivot + p.T) * p.Q * Eigen::Translation3f(-pivot));
    out[n++] = current;
  }
  return n;
}
#endif

}  // namespace

int main() {
  std::mt19937 rng(11);
  MdlSkeleton  s, blend, face;
  MakeSkeleton(&s, &rng);
  MakeSkeleton(&blend, &rng);
  MakeSkeleton(&face, &rng);
  float              world[3][4] = {{1, 0, 0, 10}, {0, 1, 0, 20}, {0, 0, 1, 30}};
  std::vector<float> palette(BONES * 12);
  float              sink = 0;
#ifdef OV_BENCH_EIGEN
  Eigen::Affine3f w = Eigen::Affine3f::Identity();
  w.translation()   = Eigen::Vector3f(10, 20, 30);
  std::vector<Eigen::Affine3f> out(BONES);
  std::vector<float>           copy(BONES * 12);
#endif
  printf("posing %u models of %u bones, ms per frame:\n", MODELS, BONES);
  for (int c = 0; c < CASES; ++c) {
    const std::vector<Job> jobs = MakeJobs((Case)c, &face, &rng);
    auto                   t0   = std::chrono::steady_clock::now();
    for (uint32_t r = 0; r < ROUNDS; ++r)
      for (uint32_t m = 0; m < MODELS; ++m) {
        PoseOurs(&s, &blend, jobs[m], world, reinterpret_cast<float(*)[3][4]>(palette.data()));
        sink += palette[m % palette.size()];
      }
    double ours = Seconds(t0) / ROUNDS;
    printf("%-24s %7.3f", kCaseNames[c], ours * 1000);
#ifdef OV_BENCH_EIGEN
    t0 = std::chrono::steady_clock::now();
    for (uint32_t r = 0; r < ROUNDS; ++r)
      for (uint32_t m = 0; m < MODELS; ++m) {
        uint32_t n = PoseEigen(&s, &blend, jobs[m], w, out.data());
        for (uint32_t i = 0; i < n; ++i)
          for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
              copy[i * 12 + row * 4 + col] = out[i](row, col);
        sink += copy[m % copy.size()];
      }
    double eigen = Seconds(t0) / ROUNDS;
    // The two palettes of every model, outside the timing.
    double most = 0, largest = 0;
    for (uint32_t m = 0; m < MODELS; ++m) {
      PoseOurs(&s, &blend, jobs[m], world, reinterpret_cast<float(*)[3][4]>(palette.data()));
      uint32_t n = PoseEigen(&s, &blend, jobs[m], w, out.data());
      for (uint32_t i = 0; i < n; ++i)
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 4; ++col) {
            most    = std::max(most, (double)std::fabs(palette[i * 12 + row * 4 + col] - out[i](row, col)));
            largest = std::max(largest, (double)std::fabs(out[i](row, col)));
          }
    }
    printf("   Eigen (Quaternionf, Affine3f) %7.3f   ratio %.2f (aim: at most 1.2)   largest difference %.2g of %.0f",
           eigen * 1000, ours / eigen, most, largest);
#endif
    printf("\n");
  }
  printf("(%g)\n", (double)sink);
  return 0;
}
