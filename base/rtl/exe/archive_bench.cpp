// Archive read throughput against a raw read of the same bytes: streams read
// through the file API (CRC check, and expansion for compressed streams)
// versus one loose file read whole and fread. Numbers for comparison only.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/exe/file.h"

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::wstring Path(const char* name) {
  char cwd[512];
#ifdef _WIN32
  _getcwd(cwd, sizeof(cwd));
  std::string full = std::string(cwd) + "\\" + name;
#else
  if (!getcwd(cwd, sizeof(cwd)))
    cwd[0] = 0;
  std::string full = std::string(cwd) + "/" + name;
#endif
  remove(full.c_str());
  return std::wstring(full.begin(), full.end());
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* what, double bytes, double seconds) {
  printf("%-44s %8.1f MB/s  (%.3f s)\n", what, bytes / seconds / 1e6, seconds);
}

}  // namespace

int main() {
  const unsigned kStreams = 256;
  const unsigned kStreamBytes = 256 * 1024;
  std::mt19937 rng(1);
  std::vector<uint8_t> noise((size_t)kStreams * kStreamBytes);
  for (auto& b : noise)
    b = (uint8_t)rng();
  std::vector<uint8_t> text(noise.size());
  const char* words = "the quick brown fox jumps over the lazy dog of the northern kingdom ";
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = (uint8_t)words[(i * 7 + i / 97) % 67];

  auto start = Clock::now();
  uint32_t crc = CrcCompute(0, noise.data(), noise.size());
  setvbuf(stdout, nullptr, _IONBF, 0);
  Report("CRC-32", (double)noise.size(), Seconds(start));

  for (int kind = 0; kind < 2; ++kind) {
    const std::vector<uint8_t>& data = kind ? text : noise;
    std::wstring archivePath = Path("archive_bench.dat");
    std::wstring rawPath = Path("archive_bench.raw");
    HArchive a = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!a)
      return 1;
    FileSetAutoCommit(a, false);
    for (unsigned i = 0; i < kStreams; ++i) {
      HFile f = FileOpenIdStream(a, 16 + i, 0, FILE_OPEN_WRITE, nullptr);
      FileWriteAll(f, data.data() + (size_t)i * kStreamBytes, kStreamBytes);
      FileClose(f);
    }
    FileClose(a);
    HFile raw = FileOpenPath(rawPath.c_str(), FILE_OPEN_WRITE, nullptr);
    FileWriteAll(raw, data.data(), (uint32_t)data.size());
    FileClose(raw);

    a = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ, nullptr, nullptr);
    if (!a)
      return 1;
    start = Clock::now();
    // Open everything first (the reads start at once), then take the data.
    std::vector<HFile> files;
    for (unsigned i = 0; i < kStreams; ++i) {
      unsigned error = 0;
      HFile f = FileOpenIdStream(a, 16 + i, 0, FILE_OPEN_READ, &error);
      if (!f) {
        printf("stream %u cannot be opened (%u)\n", 16 + i, error);
        return 1;
      }
      files.push_back(f);
    }
    uint64_t total = 0;
    for (HFile f : files) {
      uint32_t bytes;
      const void* d = FileReadAll(f, &bytes);
      total += bytes;
      FileFreeBuffer(f, d);
      FileClose(f);
    }
    Report(kind ? "archive streams, compressed text" : "archive streams, random bytes (stored)", (double)total,
           Seconds(start));
    FileClose(a);

    start = Clock::now();
    raw = FileOpenPath(rawPath.c_str(), FILE_OPEN_READ, nullptr);
    if (!raw)
      return 1;
    uint32_t bytes;
    const void* d = FileReadAll(raw, &bytes);
    FileFreeBuffer(raw, d);
    FileClose(raw);
    Report("raw loose file read whole, same bytes", (double)bytes, Seconds(start));

    std::string narrow(rawPath.begin(), rawPath.end());
    start = Clock::now();
    FILE* f = fopen(narrow.c_str(), "rb");
    std::vector<uint8_t> buffer(data.size());
    size_t got = f ? fread(buffer.data(), 1, buffer.size(), f) : 0;
    if (f)
      fclose(f);
    Report("fread of the same bytes", (double)got, Seconds(start));
    FileDeletePath(archivePath.c_str(), nullptr);
    FileDeletePath(rawPath.c_str(), nullptr);
  }
  printf("(crc %08x)\n", crc);
  return 0;
}
