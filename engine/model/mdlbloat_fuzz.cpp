// Expansion of any bytes as a received model file, in an archive that holds
// the generated sets' files (tools/worldgen/models/storedskel.py), so the
// seeds' animation-file references reach real animation files. A file is
// expanded or refused; a refused one leaves no stream 2, an expanded one a
// container of its own type.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/model/model.h"

#ifdef OV_MODEL_BLOAT_DIR
#include "bloat.inc"
#endif

namespace {

constexpr uint32_t kFileId = 0x3F000;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Put(uint32_t id, unsigned stream, const std::vector<uint8_t>& b) {
  if (HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr)) {
    FileWriteAll(f, b.data(), (uint32_t)b.size());
    FileClose(f);
  }
}

void LoadSets() {
#ifdef OV_MODEL_BLOAT_DIR
  for (int set = 0; set < kBloatSets; ++set) {
    char dir[512];
    snprintf(dir, sizeof dir, OV_MODEL_BLOAT_DIR "/set%02d", set);
    std::vector<uint8_t> m = ReadFile(std::string(dir) + ".manifest");
    std::istringstream   in(std::string(m.begin(), m.end()));
    std::string          kind;
    uint32_t             id, value;
    while (in >> kind >> id) {
      if (kind == "loads")
        continue;
      in >> value;
      if (kind == "quat")
        in >> value;
      if (kind != "file")
        continue;
      for (unsigned s : {0u, 2u})
        Put(id, s, ReadFile(std::string(dir) + "/" + std::to_string(id) + ".s" + std::to_string(s)));
    }
  }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = [] {
    std::remove("mdlbloat_fuzz.dat");
    FileSetDefaultArchive(ArchiveFileOpen(L"mdlbloat_fuzz.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr));
    LoadSets();
    return true;
  }();
  (void)s_started;
  std::vector<uint8_t> bytes(data, data + size);  // exactly sized, so reading past shows
  FileDelete(nullptr, kFileId);
  Put(kFileId, 0, bytes);
  // Resumable or in one call, by the last byte.
  void* state = nullptr;
  bool  slot  = size && (data[size - 1] & 1);
  bool  ok    = MdlBloatFile(kFileId, (uint32_t)size, size ? bytes.data() : nullptr, slot ? &state : nullptr);
  if (ok && state)
    ok = MdlBloatFile(kFileId, (uint32_t)size, bytes.data(), &state);
  if (state)
    abort();
  bool written = FileExists(nullptr, kFileId, 2);
  if (ok != written)
    abort();
  return 0;
}
