// Expansions per second of a generated character file: the reducing
// geometry of tools/worldgen/models/stored.py (loadable) with the skeleton
// of a generated set's model naming two animation files, and the share of
// the time spent in mesh reduction (the same file with both reduction
// limits 0 gives the rest). No reference: a file is expanded once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/services/riff.h"
#include "engine/model/model.h"

#include "bloat.inc"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Put(uint32_t id, unsigned stream, const Bytes& b) {
  HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
  if (f) {
    FileWriteAll(f, b.data(), (uint32_t)b.size());
    FileClose(f);
  }
}

Bytes ChunkOf(const Bytes& riff, uint32_t id) {
  Bytes out;
  if (HRiff r = RiffOpen(RIFF_CREATE_BORROW, riff.size(), riff.data())) {
    size_t n = 0;
    if (const uint8_t* p = RiffChunkLock(r, id, &n)) {
      out.assign(p, p + n);
      RiffChunkUnlock(r, id);
    }
    HandleClose(r);
  }
  return out;
}

void Add(Bytes* riff, uint32_t id, const Bytes& data) {
  for (uint32_t v : {id, (uint32_t)data.size()})
    for (int i = 0; i < 4; ++i)
      riff->push_back((uint8_t)(v >> (8 * i)));
  riff->insert(riff->end(), data.begin(), data.end());
}

double Rate(uint32_t id, const Bytes& file, double* seconds) {
  const int rounds = 40;
  auto      start  = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i)
    MdlBloatFile(id, (uint32_t)file.size(), file.data(), nullptr);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
  return 1 / *seconds;
}

}  // namespace

int main() {
  std::remove("mdlbloat_bench.dat");
  HArchive archive = ArchiveFileOpen(L"mdlbloat_bench.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  FileSetDefaultArchive(archive);
  // Set 0: the model 0x30000, its animation files 0x30001 (naming 0x30002)
  // and 0x30003.
  const std::string dir = OV_MODEL_BLOAT_DIR "/set00/";
  for (uint32_t id : {0x30001u, 0x30002u, 0x30003u}) {
    Put(id, 0, ReadFile(dir + std::to_string(id) + ".s0"));
    Put(id, 2, ReadFile(dir + std::to_string(id) + ".s2"));
  }
  Bytes model    = ReadFile(dir + std::to_string(0x30000) + ".s0");
  Bytes geometry = ReadFile(OV_MODEL_STORED_DIR "/loadable.stored");
  if (model.empty() || geometry.size() < 48) {
    printf("mdlbloat_bench: generated files missing\n");
    return 1;
  }
  Bytes list = {1, 0, 0, 0, 2, 0, 0, 0};
  for (uint32_t id : {0x30001u, 0x30003u}) {
    wchar_t name[3];
    FileIdToName(id, name);
    for (int i = 0; i < 3; ++i)
      list.push_back((uint8_t)(i < 2 ? name[i] : 0)), list.push_back((uint8_t)(i < 2 ? name[i] >> 8 : 0));
  }
  Bytes file = {'f', 'f', 'w', 't', 2};
  Add(&file, 3000, geometry);
  Add(&file, 3001, ChunkOf(model, 3001));
  Add(&file, 3005, list);
  Bytes flat = file;
  memset(&flat[5 + 8 + 40], 0, 8);  // both reduction limits 0: no reduction

  if (!MdlBloatFile(0x3F000, (uint32_t)file.size(), file.data(), nullptr)) {
    printf("mdlbloat_bench: the character file does not expand\n");
    return 1;
  }
  // Alternating trials, the fastest of each: the machine is shared.
  double withReduction = 1e9, without = 1e9;
  for (int trial = 0; trial < 4; ++trial) {
    double a = 0, b = 0;
    Rate(0x3F001, file, &a);
    Rate(0x3F002, flat, &b);
    withReduction = std::min(withReduction, a);
    without       = std::min(without, b);
  }
  double rate = 1 / withReduction;
  printf("mdlbloat_bench: %zu-byte character file, 2 animation files\n", file.size());
  printf("  expansions per second: %.0f (%.3f ms each)\n", rate, withReduction * 1e3);
  printf("  share in mesh reduction: %.0f%%\n", 100 * (withReduction - without) / withReduction);
  printf("  reference: none (a file is expanded once, when it arrives)\n");
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  std::remove("mdlbloat_bench.dat");
  return 0;
}
