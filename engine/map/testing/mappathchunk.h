#pragma once
// The expanded path chunk of an expanded client map, for tests that compare
// a client's expansion with the generator's: tools/worldgen expands every
// chunk but the path chunk, which only the client's path map builder
// expands.

#include <cstdint>
#include <vector>

namespace mappathchunk {

// The map without its expanded path chunk; *path gets that chunk's data
// (empty without one).
inline std::vector<uint8_t> Split(const std::vector<uint8_t>& map, std::vector<uint8_t>* path) {
  constexpr uint32_t kPathBloat = 8u | 2u << 28;
  path->clear();
  if (map.size() < 5)
    return map;
  std::vector<uint8_t> out(map.begin(), map.begin() + 5);
  for (size_t at = 5; at + 8 <= map.size();) {
    auto get32 = [&](size_t i) {
      return (uint32_t)map[i] | (uint32_t)map[i + 1] << 8 | (uint32_t)map[i + 2] << 16 | (uint32_t)map[i + 3] << 24;
    };
    const uint32_t id = get32(at), size = get32(at + 4);
    if (size > map.size() - at - 8)
      return map;
    if (id == kPathBloat)
      path->assign(map.begin() + at + 8, map.begin() + at + 8 + size);
    else
      out.insert(out.end(), map.begin() + at, map.begin() + at + 8 + size);
    at += 8 + size;
  }
  return out;
}

// Whether an expanded path chunk ends with its checksum field saying in
// sync (tag 14, length 5, the stored checksum, flag 0) and the end mark.
inline bool InSync(const std::vector<uint8_t>& path) {
  const size_t n = path.size();
  return n >= 12 + 10 + 5 && path[n - 5] == 255 && path[n - 15] == 14 && path[n - 14] == 5 && path[n - 6] == 0;
}

}  // namespace mappathchunk
