// The compass map buffer on arbitrary pictures (chunks, the minimap, the
// default picture) and map rectangles, places and centres: every read stays
// inside the pictures and every write inside the buffer (ASan).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ov/ui/game/compass/compassbuffer.h"

namespace {

template <typename T>
T Take(const uint8_t** data, size_t* size) {
  T v{};
  const size_t n = *size < sizeof(T) ? *size : sizeof(T);
  if (n)
    memcpy(&v, *data, n);
  *data += n;
  *size -= n;
  return v;
}

std::vector<uint8_t> s_files[3];  // chunk, minimap, default

bool Load(const wchar_t* name, CompassImage* out) {
  const std::vector<uint8_t>& f = s_files[name[0] - L'0'];
  return CompassDecodeDxt1(f.data(), (uint32_t)f.size(), out);
}
const wchar_t* Chunk(uint32_t, uint32_t x, uint32_t y) { return (x + y) % 3 ? L"0" : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCompassMapBuffer::Source s;
  s.map.x0 = Take<float>(&data, &size);
  s.map.y0 = Take<float>(&data, &size);
  s.map.x1 = Take<float>(&data, &size);
  s.map.y1 = Take<float>(&data, &size);
  s.place.x0 = Take<int32_t>(&data, &size);
  s.place.y0 = Take<int32_t>(&data, &size);
  s.place.x1 = Take<int32_t>(&data, &size);
  s.place.y1 = Take<int32_t>(&data, &size);
  const uint8_t flags = Take<uint8_t>(&data, &size);
  float centres[8];
  for (float& c : centres)
    c = Take<float>(&data, &size);
  // The rest: three pictures, each with its 16-bit length first.
  for (std::vector<uint8_t>& f : s_files) {
    const size_t n = Take<uint16_t>(&data, &size);
    const size_t take = n < size ? n : size;
    f.assign(data, data + take);
    data += take;
    size -= take;
  }
  s.chunkFile      = Chunk;
  s.load           = Load;
  s.defaultPicture = (flags & 1) ? L"2" : L"";
  if (flags & 2)
    s.minimap = L"1";
  CCompassMapBuffer buffer;
  buffer.Setup(s);
  for (int i = 0; i < 4; ++i)
    buffer.Update(centres[2 * i], centres[2 * i + 1]);
  // A walk across the map's corner region too.
  for (int i = 0; i < 8; ++i)
    buffer.Update(s.map.x0 + 2000.0f * (float)i, s.map.y1 - 1500.0f * (float)i);
  return 0;
}
