// Archive read speed against a raw read loop of the same bytes, warm: every
// stream read whole one at a time through the file API (open, read with the
// CRC check and, for compressed streams, expansion, free, close) versus a
// loose file holding the same bytes read in pieces of the stream size into
// one buffer. Both files are in the cache from being read, not written.
// Ratio = our time / the reference's; numbers for comparison only.
#include <algorithm>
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
#include <fcntl.h>
#include <unistd.h>

#include "base/os/host/file_host.h"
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

// Best of five runs, in seconds.
template <class F>
double Best(F fn) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    Clock::time_point start = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Drops a file from the page cache once it is on disk, so that the warm-up
// reads fill the cache as reading from disk does. A file written in pieces
// (the archive) otherwise sits in smaller cache pages than one written whole
// (the loose file), and copying out of them alone costs about 1.4 times as
// much: the rows would compare how the files were written, not the reads.
void ColdCache(const std::wstring& path) {
#ifndef _WIN32
  HostFileDrain();  // the writes are on the file
  std::string narrow(path.begin(), path.end());
  int fd = open(narrow.c_str(), O_RDONLY);
  if (fd < 0)
    return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
#else
  (void)path;
#endif
}

bool failed = false;
volatile uint32_t crcSink;  // keeps the CRC-32 rows' work

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IONBF, 0);
  // About 210 MB in streams of 64 KiB to 448 KiB.
  std::mt19937 rng(1);
  std::vector<uint32_t> sizes;
  size_t total = 0;
  while (total < 210u << 20) {
    sizes.push_back((64 + rng() % 385) << 10);
    total += sizes.back();
  }
  std::vector<uint8_t> noise(total);
  for (auto& b : noise)
    b = (uint8_t)rng();
  std::vector<uint8_t> text(total);
  const char* words = "the quick brown fox jumps over the lazy dog of the northern kingdom ";
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = (uint8_t)words[(i * 7 + i / 97) % 67];

  printf("%-40s | %9s | %-25s | ratio\n", "what", "ours", "reference");
  for (int kind = 0; kind < 2; ++kind) {
    const std::vector<uint8_t>& data = kind ? text : noise;
    std::wstring archivePath = Path("archive_bench.dat");
    std::wstring rawPath = Path("archive_bench.raw");
    HArchive a = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    if (!a)
      return 1;
    FileSetAutoCommit(a, false);
    size_t at = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      HFile f = FileOpenIdStream(a, 16 + (uint32_t)i, 0, FILE_OPEN_WRITE, nullptr);
      FileWriteAll(f, data.data() + at, sizes[i]);
      FileClose(f);
      at += sizes[i];
    }
    FileClose(a);
    HFile raw = FileOpenPath(rawPath.c_str(), FILE_OPEN_WRITE, nullptr);
    FileWriteAll(raw, data.data(), (uint32_t)data.size());
    FileClose(raw);
    ColdCache(archivePath);
    ColdCache(rawPath);

    a = ArchiveFileOpen(archivePath.c_str(), FILE_OPEN_READ, nullptr, nullptr);
    if (!a)
      return 1;
    auto readArchive = [&] {
      size_t got = 0;
      for (size_t i = 0; i < sizes.size(); ++i) {
        unsigned error = 0;
        HFile f = FileOpenIdStream(a, 16 + (uint32_t)i, 0, FILE_OPEN_READ, &error);
        uint32_t bytes = 0;
        const void* d = f ? FileReadAll(f, &bytes) : nullptr;
        if (bytes != sizes[i])
          failed = true;
        got += bytes;
        if (f) {
          FileFreeBuffer(f, d);
          FileClose(f);
        }
      }
      if (got != total)
        failed = true;
    };
    std::string narrow(rawPath.begin(), rawPath.end());
    std::vector<uint8_t> buffer(*std::max_element(sizes.begin(), sizes.end()));
    uint32_t crcs = 0;
    auto readRawLoop = [&](bool crc) {
      FILE* f = fopen(narrow.c_str(), "rb");
      if (!f) {
        failed = true;
        return;
      }
      setvbuf(f, nullptr, _IONBF, 0);
      for (uint32_t bytes : sizes) {
        if (fread(buffer.data(), 1, bytes, f) != bytes)
          failed = true;
        if (crc)
          crcs ^= CrcCompute(0, buffer.data(), bytes);
      }
      fclose(f);
    };
    auto readRaw = [&] { readRawLoop(false); };
    readArchive();  // warm the cache
    readRaw();
    double ours = Best(readArchive), theirs = Best(readRaw);
    printf("%-40s | %7.3f s | raw read loop %9.3f s | %5.2f\n",
           kind ? "archive, every stream, compressed text" : "archive, every stream, plain", ours, theirs,
           ours / theirs);
    // The least a checked read can cost: the same loop with each piece's
    // CRC-32 while it is still in the cache.
    double checked = Best([&] { readRawLoop(true); });
    printf("%-40s | %7.3f s | raw read loop %9.3f s | %5.2f\n", "  raw read loop with CRC-32 of each piece",
           checked, theirs, checked / theirs);
    // The CRC-32 alone over the same pieces, every one in the cache: what the
    // check adds to a read that copies into a buffer. With carry-less
    // multiplication it is bound by the multiplications, not by memory (as fast
    // over a piece in the level-2 cache as in the level-1 one), so checking in
    // smaller pieces gains nothing.
    double crcOnly = Best([&] {
      for (uint32_t bytes : sizes)
        crcs ^= CrcCompute(0, buffer.data(), bytes);
    });
    printf("%-40s | %7.3f s | raw read loop %9.3f s | %5.2f\n", "  CRC-32 of each piece alone, in cache", crcOnly,
           theirs, crcOnly / theirs);
    crcSink = crcs;
    FileClose(a);
    FileDeletePath(archivePath.c_str(), nullptr);
    FileDeletePath(rawPath.c_str(), nullptr);
  }
  if (failed)
    printf("READ FAILED\n");
  return failed ? 1 : 0;
}
