#pragma once
// Shared by the world map core's tests: the generator's files and the log
// (LogCapture).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "worldgen.inc"

// A file the generator wrote. The container's tests, which double the
// terrain, read the worlds without their terrain chunk ("maps/bare/").
inline std::vector<uint8_t> WorldgenRead(const std::string& path) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/" + path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline const WorldgenWorld& WorldgenGet(const std::string& name) {
  for (const WorldgenWorld& w : kWorldgenWorlds)
    if (name == w.name)
      return w;
  return kWorldgenWorlds[0];
}

// The archive name of a file id.
inline std::wstring WorldgenName(uint32_t fileId) {
  uint32_t n = fileId - 1;
  return std::wstring{(wchar_t)(256 + n % 65280), (wchar_t)(256 + n / 65280)};
}

