// Rotation keys expanded per second: the stored track decoder (delta codes,
// the row-vector matrix, the trace method and sign continuity) and its
// quaternion step alone, beside Eigen's AngleAxisf products and Quaternionf
// from the matrix on the same angle codes (where the build has Eigen).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "engine/model/mdlcodec.h"

#ifdef OV_BENCH_EIGEN
#include <Eigen/Geometry>
#endif

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shortest signed delta word from prev to value.
void PutWord(std::vector<uint8_t>* out, uint16_t prev, uint16_t value) {
  uint32_t d = (uint16_t)(value - prev), sign = 0, mag = d;
  if (d >= 0x8000) {
    sign = 1;
    mag  = 0x10000 - d;
  }
  uint8_t b0 = (uint8_t)((mag & 0x3F) | (sign << 6));
  if (mag < 0x40) {
    out->push_back(b0);
  } else if (mag < 0x2000) {
    out->push_back(b0 | 0x80);
    out->push_back((uint8_t)((mag >> 6) & 0x7F));
  } else {
    out->push_back(b0 | 0x80);
    out->push_back((uint8_t)(((mag >> 6) & 0x7F) | 0x80));
    out->push_back((uint8_t)(mag >> 13));
  }
}

}  // namespace

int main() {
  const uint32_t keys = 1u << 16, rounds = 40;
  std::mt19937   rng(7);
  // A smooth track: codes drift a little from key to key, times step by 33.
  std::vector<uint16_t> codes(keys * 3);
  uint16_t              c[3] = {1000, 30000, 50000};
  for (uint32_t k = 0; k < keys; ++k)
    for (int a = 0; a < 3; ++a) {
      c[a] = (uint16_t)(c[a] + (int)(rng() % 201) - 100);
      codes[k * 3 + a] = c[a];
    }
  std::vector<uint8_t> stream;
  for (uint32_t k = 0; k < keys; ++k)
    stream.push_back(k ? 0x40 : 0x40 | 33);  // +33, then the same step: delta of deltas 0 (add)
  uint16_t prev[3] = {0, 0, 0};
  for (uint32_t k = 0; k < keys; ++k)
    for (int a = 0; a < 3; ++a) {
      PutWord(&stream, prev[a], codes[k * 3 + a]);
      prev[a] = codes[k * 3 + a];
    }

  std::vector<uint32_t> out(keys * 5);
  auto                  t0 = std::chrono::steady_clock::now();
  for (uint32_t r = 0; r < rounds; ++r) {
    const uint8_t* p = stream.data();
    uint32_t*      w = out.data();
    if (!MdlExpandRotationKeys(&w, &p, stream.data() + stream.size(), keys)) {
      printf("decode failed\n");
      return 1;
    }
  }
  double full = Seconds(t0);

  std::vector<float> ours(keys * 4);
  t0 = std::chrono::steady_clock::now();
  for (uint32_t r = 0; r < rounds; ++r)
    for (uint32_t k = 0; k < keys; ++k)
      MdlQuaternionFromAngles(MdlAngleFromCode(codes[k * 3]), MdlAngleFromCode(codes[k * 3 + 1]),
                              MdlAngleFromCode(codes[k * 3 + 2]), &ours[k * 4]);
  double step = Seconds(t0);

  double total = (double)keys * rounds;
  printf("rotation keys per second (%u keys x %u rounds)\n", keys, rounds);
  printf("  %-44s %12.0f\n", "stored track decoded (codes, times, signs)", total / full);
  printf("  %-44s %12.0f\n", "quaternion from three angles (ours)", total / step);
#ifdef OV_BENCH_EIGEN
  std::vector<float> ref(keys * 4);
  t0 = std::chrono::steady_clock::now();
  for (uint32_t r = 0; r < rounds; ++r)
    for (uint32_t k = 0; k < keys; ++k) {
      // The row-vector product Rx Ry Rz is the transpose of the column-vector
      // product Rz Ry Rx of the same angles, whose quaternion the decoder gives.
      Eigen::Matrix3f m = (Eigen::AngleAxisf(MdlAngleFromCode(codes[k * 3 + 2]), Eigen::Vector3f::UnitZ()) *
                           Eigen::AngleAxisf(MdlAngleFromCode(codes[k * 3 + 1]), Eigen::Vector3f::UnitY()) *
                           Eigen::AngleAxisf(MdlAngleFromCode(codes[k * 3]), Eigen::Vector3f::UnitX()))
                              .toRotationMatrix();
      Eigen::Quaternionf q(m);
      ref[k * 4] = q.x();
      ref[k * 4 + 1] = q.y();
      ref[k * 4 + 2] = q.z();
      ref[k * 4 + 3] = q.w();
    }
  double eigen = Seconds(t0);
  float  worst = 0;
  for (uint32_t k = 0; k < keys; ++k) {
    float dot = 0, d = 0;
    for (int i = 0; i < 4; ++i)
      dot += ours[k * 4 + i] * ref[k * 4 + i];
    for (int i = 0; i < 4; ++i)
      d = std::fmax(d, std::fabs(ours[k * 4 + i] - (dot < 0 ? -1 : 1) * ref[k * 4 + i]));
    worst = std::fmax(worst, d);
  }
  printf("  %-44s %12.0f\n", "Eigen AngleAxisf products, Quaternionf(m)", total / eigen);
  printf("  ours / Eigen time: %.2f (aim: within 1.5); largest component difference %.2g\n", step / eigen, worst);
#else
  printf("  (built without Eigen: no reference)\n");
#endif
  return 0;
}
