// The compass map buffer's refill: a centre walking across four chunks
// (2 x 2 of 512 texels), every strip it exposes filled, beside memcpy of
// the same blocks in the same runs. The goal: at most 1.5 times memcpy.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/bench.h"
#include "ov/ui/game/compass/compassbuffer.h"

namespace {

// Chunks made in memory (no file reading in the timing): every block its
// own bytes.
bool Load(const wchar_t* name, CompassImage* out) {
  out->width = out->height = COMPASS_CHUNK_SIDE;
  out->blocks.resize(COMPASS_CHUNK_SIDE * COMPASS_CHUNK_SIDE / 2);
  for (size_t i = 0; i < out->blocks.size(); ++i)
    out->blocks[i] = (uint8_t)(i * 7 + (size_t)name[0]);
  return true;
}
const wchar_t* ChunkFile(uint32_t, uint32_t x, uint32_t y) {
  static const wchar_t* kNames[4] = {L"a", L"b", L"c", L"d"};
  return x < 2 && y < 2 ? kNames[y * 2 + x] : nullptr;
}

CCompassMapBuffer::Source Source() {
  CCompassMapBuffer::Source s;
  s.map       = MathRect{0, 0, 1024 * 96.0f, 1024 * 96.0f};
  s.place     = CompassPlace{0, 0, 1024, 1024};
  s.chunkFile = ChunkFile;
  s.load      = Load;
  return s;
}

// The walk: a diagonal and back across the four chunks, 3 texels a step.
std::vector<std::pair<float, float>> Walk() {
  std::vector<std::pair<float, float>> w;
  for (int i = 0; i < 300; ++i)
    w.push_back({(60.0f + 3 * i) * 96, (1000.0f - 3 * i) * 96});
  for (int i = 300; i-- > 0;)
    w.push_back({(60.0f + 3 * i) * 96, (1000.0f - 3 * (300 - i)) * 96});
  return w;
}

}  // namespace

int main() {
  const std::vector<std::pair<float, float>> walk = Walk();
  // The strips each step fills, for the reference.
  std::vector<CompassWindow> strips;
  {
    CCompassMapBuffer b;
    b.Setup(Source());
    for (const auto& c : walk)
      if (b.Update(c.first, c.second)) {
        CompassWindow s[4];
        const uint32_t n = b.LastStrips(s);
        strips.insert(strips.end(), s, s + n);
      }
  }
  uint64_t blocks = 0;
  for (const CompassWindow& s : strips)
    blocks += (uint64_t)(s.x1 - s.x0) / 4 * ((s.y1 - s.y0) / 4);
  CCompassMapBuffer buffer;
  buffer.Setup(Source());
  for (const auto& c : walk)
    buffer.Update(c.first, c.second);  // chunks loaded once, outside the timing
  const double ours = BenchTime([&] {
    // Back and forth: each pass refills the same strips.
    for (const auto& c : walk)
      buffer.Update(c.first, c.second);
  });
  // memcpy of the same blocks, row runs of each strip, from one chunk.
  CompassImage chunk;
  Load(L"a", &chunk);
  std::vector<uint8_t> bits(COMPASS_MAP_BYTES);
  const double copy = BenchTime([&] {
    for (const CompassWindow& s : strips) {
      const uint32_t run = (uint32_t)(s.x1 - s.x0) / 4;
      for (int32_t y = s.y0 / 4; y < s.y1 / 4; ++y)
        std::memcpy(bits.data() + (size_t)(y & 31) * 256, chunk.blocks.data() + (size_t)(y & 127) * 1024,
                    run * 8 > 256 ? 256 : run * 8);
    }
  });
  std::printf("%-44s %9.3f ms   memcpy %9.3f ms   %.2fx (%llu blocks, %zu strips)\n",
              "refill along a walk across four chunks", ours * 1e3, copy * 1e3, ours / copy,
              (unsigned long long)blocks, strips.size());
  return 0;
}
