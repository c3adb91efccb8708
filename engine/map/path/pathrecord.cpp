// The host converter of the world test data's path chunks: each named
// world's stripped map (tools/worldgen's maps/NAME.strip) converted by the
// map core as the client converts it, with the world pack's prop models in
// a scratch archive, and the checksum of what its path map builder wrote
// printed ("NAME 0xCRC": the CRC-32 of the path maps' field XOR that of the
// obstacle grid's), which the stripped chunks then store
// (tools/worldgen/record_path_crc.py).
//
// Usage: pathrecord WORLDGEN_DIR NAME...
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/map/mapchunk.h"
#include "engine/map/mapdata.h"

namespace {

constexpr wchar_t kArchive[] = L"pathrecord.arc";

void PrintLog(int severity, const wchar_t* text) {
  if (severity <= 2)
    fprintf(stderr, "[%d] %ls\n", severity, text);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f)
    return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// The world pack's prop files as served (worldprops/manifest: "model ID"
// and "texture ID" lines), so that the props' conversion finds their
// collision outlines as on a client that downloaded the pack.
bool StoreProps(HArchive archive, const std::string& dir) {
  std::vector<uint8_t> manifest;
  if (!ReadFile(dir + "/worldprops/manifest", &manifest))
    return false;
  std::istringstream lines(std::string(manifest.begin(), manifest.end()));
  std::string        kind;
  uint32_t           id = 0;
  while (lines >> kind >> id) {
    std::vector<uint8_t> data;
    if (!ReadFile(dir + "/worldprops/" + std::to_string(id) + ".s0", &data))
      return false;
    HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
    if (!f)
      return false;
    const bool ok = FileWriteAll(f, data.data(), (uint32_t)data.size());
    FileClose(f);
    if (!ok)
      return false;
  }
  return true;
}

// The expanded path chunk of an expanded map (null when it has none).
bool FindPathChunk(const CArray<uint8_t>& map, const uint8_t** chunk, uint32_t* bytes) {
  for (uint32_t at = 5; at + 8 <= map.Count();) {
    const uint32_t id = MapGet32(map.Ptr() + at), size = MapGet32(map.Ptr() + at + 4);
    if (size > map.Count() - at - 8)
      return false;
    if (id == MapChunkId(MAP_CHUNK_PATH, MAP_CHUNK_TYPE_DATA, MAP_STAGE_BLOAT)) {
      *chunk = map.Ptr() + at + 8;
      *bytes = size;
      return true;
    }
    at += 8 + size;
  }
  return false;
}

// CRC-32 of field 8's payload XOR that of field 13's (the header is 12
// bytes; each field a tag byte, a 32-bit length and its payload).
bool Checksum(const uint8_t* chunk, uint32_t bytes, uint32_t* crc) {
  bool maps = false, grid = false;
  *crc      = 0;
  for (uint32_t at = 12; at + 5 <= bytes;) {
    const uint8_t  tag    = chunk[at];
    const uint32_t length = MapGet32(chunk + at + 1);
    if (length > bytes - at - 5)
      return false;
    if (tag == 8 || tag == 13) {
      *crc ^= CrcCompute(0, chunk + at + 5, length);
      (tag == 8 ? maps : grid) = true;
    }
    at += 5 + length;
  }
  return maps && grid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: pathrecord WORLDGEN_DIR NAME...\n");
    return 2;
  }
  LogSinkRegister(PrintLog);
  const std::string dir = argv[1];
  FileDeletePath(kArchive, nullptr);
  HArchive archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  if (!archive) {
    fprintf(stderr, "pathrecord: cannot open a scratch archive\n");
    return 1;
  }
  FileSetDefaultArchive(archive);
  int rc = 0;
  if (!StoreProps(archive, dir)) {
    fprintf(stderr, "pathrecord: cannot store the prop files of %s\n", dir.c_str());
    rc = 1;
  }
  for (int i = 2; i < argc && rc == 0; ++i) {
    std::vector<uint8_t> strip;
    CArray<uint8_t>      out;
    const uint8_t*       chunk = nullptr;
    uint32_t             bytes = 0, crc = 0;
    if (!ReadFile(dir + "/maps/" + argv[i] + ".strip", &strip)) {
      fprintf(stderr, "pathrecord: no map %s\n", argv[i]);
      rc = 1;
    } else if (!MapDataConvert(L"m", (uint32_t)strip.size(), strip.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, nullptr,
                               &out)) {
      fprintf(stderr, "pathrecord: %s does not convert\n", argv[i]);
      rc = 1;
    } else if (!FindPathChunk(out, &chunk, &bytes) || !Checksum(chunk, bytes, &crc)) {
      fprintf(stderr, "pathrecord: %s has no built path chunk\n", argv[i]);
      rc = 1;
    } else {
      printf("%s 0x%08x\n", argv[i], crc);
    }
  }
  FileSetDefaultArchive(nullptr);
  FileClose(archive);
  FileDeletePath(kArchive, nullptr);
  return rc;
}
