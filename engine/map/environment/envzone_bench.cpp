// EnvUpdate over 2,000 zones (random circles and squares on a 63 x 63-chunk
// map) beside a brute-force loop that weighs every zone at the same focus
// points; prints both times and their ratio.
#include <chrono>
#include <cstring>
#include <vector>
#include <cstdio>
#include <random>
#include <string>

#include "engine/map/environment/env.h"
#include "engine/map/environment/envchunk.h"

namespace {

// Low byte first: 0x1234 is written as 0x34, 0x12. Put32 builds on it with the low half first.
void Put16(std::string* s, uint32_t v) { s->push_back((char)(v & 0xFF)), s->push_back((char)(v >> 8 & 0xFF)); }
void Put32(std::string* s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A chunk of one row per table and `count` zones, a fifth of them squares.
std::string Chunk(uint32_t count, std::mt19937* rng) {
  std::string s;
  Put32(&s, ENV_CHUNK_MAGIC);
  Put32(&s, 16);
  const uint32_t rows[ENV_TABLES] = {ENV_ROW_CLOUD, ENV_ROW_SCREEN, ENV_ROW_HAZE,  ENV_ROW_LIGHTS,
                                     ENV_ROW_EXTRA, ENV_ROW_SKY,    ENV_ROW_WATER, ENV_ROW_WIND};
  // Each table is its number, a 16-bit row count and the rows. Two rows are written, so the row
  // numbers 0 and 1 used by the zones below both exist.
  for (uint32_t t = 0; t < ENV_TABLES; ++t) {
    s.push_back((char)t);
    Put16(&s, 2);
    for (uint32_t k = 0; k < 2; ++k)
      for (uint32_t j = 0; j < rows[t]; ++j) {
        // No names; water kind 1; other bytes vary by row.
        const bool noName = t == 4 || (t == 0 && j >= 8) || (t == 5 && j >= 1 && j <= 8) || (t == 6 && j >= 53);
        s.push_back((char)(noName ? 0xFF : t == 6 && j == 0 ? 1 : (j * 7 + k * 3) & 0xFF));
      }
  }
  s.push_back(8);
  for (int i = 0; i < 8; ++i)
    Put16(&s, 0);
  s.push_back(32);
  s.push_back(9);
  Put16(&s, count);
  std::uniform_int_distribution<int> pos(-90000, 90000), radius(200, 6000);
  for (uint32_t i = 0; i < count; ++i) {
    // Bit k of the zone's number picks its row in the k-th reference: zone 5, binary 101, takes
    // rows 1, 0, 1 and then zeros. The zones thus mix their settings in 256 ways.
    for (int k = 0; k < 8; ++k)
      Put16(&s, (i >> k) & 1);
    const int r = radius(*rng);
    Put32(&s, (uint32_t)pos(*rng)), Put32(&s, (uint32_t)pos(*rng)), Put32(&s, (uint32_t)(r / 2)), Put32(&s, (uint32_t)r);
  }
  s.push_back(11);
  Put16(&s, 0);
  s.push_back(12);
  // One square for every five zones, 400 for 2,000. Square i names zone i * 5, so the highest is
  // 1995 and stays within the count.
  Put16(&s, (uint16_t)(count / 5));
  for (uint32_t i = 0; i < count / 5; ++i) {
    const float x = (float)pos(*rng), y = (float)pos(*rng), h = (float)radius(*rng);
    // The four corners in order around the square, with h as half the side.
    const float pts[8] = {x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h};
    s.push_back(4);
    Put16(&s, i * 5);
    for (float f : pts) {
      uint32_t u;
      memcpy(&u, &f, 4);
      Put32(&s, u);
    }
  }
  s.push_back((char)255);
  return s;
}

}  // namespace

int main() {
  // A fixed seed gives the same zones and points on every run.
  std::mt19937      rng(101);
  const std::string chunk = Chunk(2000, &rng);
  // 63 chunks of 3072 units a side. Centres reach 90000 and radii 6000, so zones end at 96000,
  // inside the edge.
  const MathRect    rect{-96768, -96768, 96768, 96768};
  Environment*      env = EnvLoad(rect, (uint32_t)chunk.size(), chunk.data(), L"\0", nullptr, nullptr);
  if (!env) {
    printf("envzone_bench: the chunk was refused\n");
    return 1;
  }
  std::uniform_real_distribution<float> pos(-90000, 90000);
  std::vector<GrPoint3>                 points(20000);
  for (GrPoint3& p : points)
    p = {pos(rng), pos(rng), -100};
  using Clock = std::chrono::steady_clock;
  auto t0     = Clock::now();
  // Without water the water step is skipped, but the time still includes the rest of the frame's
  // work, such as blending, lights and sky.
  for (const GrPoint3& p : points)
    EnvUpdate(env, nullptr, 0.016f, p, {0, 1, 0});
  auto   t1      = Clock::now();
  // Printing the sum and the hits keeps the loop's work from being optimised away.
  double sum     = 0;
  int    inside  = 0;
  for (const GrPoint3& p : points)
    for (EnvRecord* z : env->envArray) {
      float w;
      if (EnvZoneWeight(*z, p.x, p.y, &w))
        sum += w, ++inside;
    }
  auto         t2 = Clock::now();
  const double a  = std::chrono::duration<double, std::micro>(t1 - t0).count() / points.size();
  const double b  = std::chrono::duration<double, std::micro>(t2 - t1).count() / points.size();
  printf("EnvUpdate, 2000 zones:            %8.2f us per update\n", a);
  printf("brute force weights of all zones: %8.2f us per point (%d zone hits, sum %.1f)\n", b, inside, sum);
  // Above 1, a whole update is quicker than weighing all the zones.
  printf("ratio brute force / EnvUpdate:    %8.2f\n", b / a);
  EnvDestroy(env);
  return 0;
}
