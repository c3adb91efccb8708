// Fuzz target over the archive open path: the input is either a whole file
// image, or a recipe that builds a valid archive and then damages it. The
// archive is opened read-only and writable, every stream is read and its
// trailer walked, and a writable archive takes a few changes and is reopened.
#include <cstdint>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/exe/archive.h"
#include "base/rtl/exe/archive_testdisk.h"

namespace {

void Exercise(TestDisk& disk) {
  std::vector<ArchiveEnumRecord> list;
  ArchiveEnumerate(disk.archive, &list);
  for (const ArchiveEnumRecord& r : list) {
    uint32_t index, bytes, extra;
    if (!ArchiveOpenStream(disk.archive, r.lowId, r.stream, &index, &bytes, &extra))
      __builtin_trap();
    if (bytes > (1 << 20))
      continue;
    std::vector<uint8_t> data(bytes);
    uint32_t crc;
    ArchiveReadStream(disk.archive, index, data.data(), &crc);
    bool hasSize;
    uint32_t size;
    if (extra <= bytes)
      ArchiveParseTrailer(data.data() + bytes - extra, extra, &hasSize, &size);
    uint32_t low, high;
    ArchiveGetIdRange(disk.archive, r.highId, &low, &high);
  }
}

std::vector<uint8_t> Build(const uint8_t* data, size_t size, size_t* used) {
  TestDisk disk;
  disk.Open(true);
  size_t at = 0;
  unsigned ops = size ? 1 + data[0] % 24 : 0;
  at = 1;
  for (unsigned i = 0; i < ops && at + 3 <= size; ++i, at += 3) {
    uint32_t id = 16 + data[at] % 8;
    unsigned stream = data[at + 1] % 3;
    unsigned op = data[at + 2];
    if (op < 160) {
      std::vector<uint8_t> bytes(op * 7, (uint8_t)op);
      ArchiveWriteStream(disk.archive, id, stream, bytes.data(), (uint32_t)bytes.size(), 0);
    } else if (op < 200) {
      ArchiveDelete(disk.archive, id);
    } else if (op < 240) {
      ArchiveLink(disk.archive, id, 16 + op % 8);
    } else {
      ArchiveSetAutoCommit(disk.archive, op & 1);
    }
    if (op & 4)
      disk.Pump();
  }
  ArchiveSetAutoCommit(disk.archive, true);
  disk.Close();
  *used = at;
  return disk.View();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16))
    return 0;
  std::vector<uint8_t> image;
  if (size && data[0] == 0xA5) {
    size_t used;
    image = Build(data + 1, size - 1, &used);
    // The rest of the input: (position, value) pairs XORed into the image.
    for (size_t at = 1 + used; at + 3 <= size && !image.empty(); at += 3) {
      size_t pos = ((size_t)data[at] << 8 | data[at + 1]) % image.size();
      image[pos] ^= data[at + 2];
    }
  } else {
    image.assign(data, data + size);
  }
  {
    TestDisk disk(image);
    if (disk.Open(false))
      Exercise(disk);
    disk.Close();
  }
  TestDisk disk(image);
  if (!disk.Open(true))
    __builtin_trap();  // a writable open always ends with an archive
  disk.Pump();
  Exercise(disk);
  uint8_t bytes[40] = {1, 2, 3};
  ArchiveWriteStream(disk.archive, 99, 1, bytes, sizeof(bytes), 0);
  ArchiveDelete(disk.archive, 16);
  disk.Close();
  TestDisk again(disk.View());
  if (!again.Open(false))
    __builtin_trap();
  Exercise(again);
  uint32_t index, n, extra;
  if (!ArchiveOpenStream(again.archive, 99, 1, &index, &n, &extra) || n != sizeof(bytes))
    __builtin_trap();
  again.Close();
  return 0;
}
