#pragma once
// Shared by the world map core's tests: the generator's files and the log.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "worldgen.inc"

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

// Collects the log's lines while it lives.
class MapLogCapture {
 public:
  MapLogCapture() {
    Lines().clear();
    LogSinkRegister(Sink);
  }
  ~MapLogCapture() { LogSinkUnregister(Sink); }
  static std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> s;
    return s;
  }
  bool Has(const std::wstring& part) const {
    for (const std::wstring& l : Lines())
      if (l.find(part) != std::wstring::npos)
        return true;
    return false;
  }
  int Count(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& l : Lines())
      n += l.find(part) != std::wstring::npos;
    return n;
  }

 private:
  static void Sink(int, const wchar_t* text) { Lines().push_back(text); }
};
