// The cloth section's expansion on any bytes: the input as a section, and
// laid over a sound section (a hanging grid with a transition level) as
// (offset, xor) triples, so the damage reaches past the heads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/model/mdlcloth.h"

namespace {

std::vector<uint8_t> Grid() {
  const uint32_t        W = 5, H = 5, sets = 1;
  std::vector<uint8_t>  r(MDL_CLOTH_STORED_HEAD, 0);
  auto put = [&](const void* p, size_t n) { r.insert(r.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
  uint16_t vc = W * H, lc = W, soft = 2;
  uint32_t tableA = 1, ic = (W - 1) * (H - 1) * 6;
  memcpy(&r[0], &tableA, 4);
  // With this flag the third table needs one 32-bit value per vertex, which the loop over vc
  // supplies.
  r[12] = 0x40;
  r[17] = 5;
  r[18] = 1;
  r[19] = sets;
  memcpy(&r[20], &vc, 2);
  memcpy(&r[22], &ic, 4);
  memcpy(&r[26], &lc, 2);
  r[28] = 1;
  memcpy(&r[29], &soft, 2);
  put(&tableA, 4);
  for (uint32_t v = 0; v < vc; ++v)
    put(&v, 4);
  // Row by row from the top, so vertices 0 to 4 are the top row, the ones a lock count of 5 locks.
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      float f[5] = {(float)x, -(float)y, 0.1f * (float)((x + 2 * y) % 3), x / (W - 1.f), y / (H - 1.f)};
      put(f, sizeof f);
    }
  for (uint32_t y = 0; y + 1 < H; ++y)
    for (uint32_t x = 0; x + 1 < W; ++x) {
      uint16_t a = (uint16_t)(y * W + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + W), d = (uint16_t)(c + 1);
      uint16_t t[6] = {a, c, b, b, c, d};
      put(t, sizeof t);
    }
  r.insert(r.end(), 36, 0);
  // Three bytes per entry: a 16-bit vertex, then its weight. Vertices 24 and 6 are both past the
  // locked ones; a locked vertex here would fail the record.
  uint8_t s[6] = {(uint8_t)(vc - 1), 0, 200, (uint8_t)(W + 1), 0, 100};
  put(s, sizeof s);
  std::vector<uint8_t> section(8);
  uint32_t size = (uint32_t)r.size(), count = 1;
  // Counts the record alone, without the 8-byte head: 869 of the section's 877 bytes.
  memcpy(&section[0], &size, 4);
  memcpy(&section[4], &count, 4);
  section.insert(section.end(), r.begin(), r.end());
  return section;
}

void Expand(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  size_t               used = 0;
  // Refusing damaged input is a normal outcome, and out may then hold a partial section, so
  // nothing is checked.
  if (!MdlDecompCloth(data, size, &out, &used))
    return;
  uint32_t expanded;
  memcpy(&expanded, out.data(), 4);
  if (used > size || out.size() != (size_t)expanded + 8)
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Expand(data, size);
  static const std::vector<uint8_t> base = Grid();
  // A fresh copy per input keeps one run's damage out of the next.
  std::vector<uint8_t>              b    = base;
  // Offsets are 16-bit, low byte first, wrapped to the section: bytes 00 04 02 give 1024 % 877 =
  // 147 and flip bit 1 there. One or two leftover bytes are ignored.
  for (size_t i = 0; i + 3 <= size; i += 3)
    b[(data[i] | (size_t)data[i + 1] << 8) % b.size()] ^= data[i + 2];
  Expand(b.data(), b.size());
  return 0;
}
