// Archive engine on archives written without it (testdata/gen_damaged_archives.py):
// structural damage in one file's MFT entries costs that file and no other,
// read-only and writable, and the mended archive keeps every intact stream
// through later changes and a reopen. Damage that the table answers for as a
// whole rolls back to the older generation, or, with none on disk, costs only
// the files it touches; a table that cannot be read leaves no archive.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/exe/archive.h"
#include "base/rtl/exe/archive_testdisk.h"
#include "base/rtl/log.h"

namespace {

#include "base/rtl/exe/testdata/damaged_archives.inc"

using Bytes = std::vector<uint8_t>;
// (id, stream) -> stored bytes of streams written after the open.
using Written = std::map<std::pair<uint32_t, unsigned>, Bytes>;

std::vector<std::wstring>* g_lines;
void Capture(int, const wchar_t* text) {
  if (g_lines)
    g_lines->push_back(text);
}

struct LogCapture {
  std::vector<std::wstring> lines;
  LogCapture() {
    g_lines = &lines;
    EXPECT_TRUE(LogSinkRegister(Capture));
  }
  ~LogCapture() {
    LogSinkUnregister(Capture);
    g_lines = nullptr;
  }
  size_t Count(const std::string& prefix) const {
    std::wstring wide(prefix.begin(), prefix.end());
    size_t n = 0;
    for (const std::wstring& line : lines)
      n += line.compare(0, wide.size(), wide) == 0;
    return n;
  }
};

Bytes ImageOf(const DamagedArchive& c) {
  Bytes image(c.imageBytes, 0);
  for (uint32_t i = 0; i < c.pieceCount; ++i)
    memcpy(image.data() + c.pieces[i].offset, c.pieces[i].data, c.pieces[i].bytes);
  return image;
}

Bytes ReadBack(TestDisk& disk, uint32_t id, unsigned stream, uint32_t* extra) {
  uint32_t index, bytes;
  if (!ArchiveOpenStream(disk.archive, id, stream, &index, &bytes, extra)) {
    ADD_FAILURE() << "stream " << id << ":" << stream << " is missing";
    return {};
  }
  Bytes data(bytes);
  uint32_t crc;
  EXPECT_TRUE(ArchiveReadStream(disk.archive, index, data.data(), &crc));
  EXPECT_EQ(crc, bytes ? CrcCompute(0, data.data(), bytes) : 0u) << id << ":" << stream;
  return data;
}

// The archive holds exactly the intact streams (every id of each) and what was
// written since; the damaged files' ids name nothing.
void ExpectIntact(TestDisk& disk, const DamagedArchive& c, const Written& written, const char* where) {
  SCOPED_TRACE(where);
  std::map<std::pair<uint32_t, unsigned>, int> expect;  // (lowest id, stream)
  for (uint32_t i = 0; i < c.intactCount; ++i) {
    const DamagedStream& s = c.intact[i];
    uint32_t extra = 0;
    Bytes data = ReadBack(disk, s.id, s.stream, &extra);
    EXPECT_EQ(data, Bytes(s.data, s.data + s.bytes)) << s.id << ":" << unsigned(s.stream);
    EXPECT_EQ(extra, s.extraBytes) << s.id << ":" << unsigned(s.stream);
    uint32_t low, high;
    ASSERT_TRUE(ArchiveGetIdRange(disk.archive, s.id, &low, &high)) << s.id;
    EXPECT_EQ(low, s.lowId);
    EXPECT_EQ(high, s.highId);
    expect[{s.lowId, s.stream}] = 1;
  }
  for (auto& [key, bytes] : written) {
    uint32_t extra;
    EXPECT_EQ(ReadBack(disk, key.first, key.second, &extra), bytes) << key.first << ":" << key.second;
    expect[key] = 1;
  }
  for (uint32_t i = 0; i < c.goneCount; ++i) {
    uint32_t low, high;
    EXPECT_FALSE(ArchiveGetIdRange(disk.archive, c.gone[i], &low, &high)) << c.gone[i];
  }
  std::vector<ArchiveEnumRecord> list;
  ArchiveEnumerate(disk.archive, &list);
  std::map<std::pair<uint32_t, unsigned>, int> got;
  for (const ArchiveEnumRecord& r : list)
    ++got[{r.lowId, r.stream}];
  EXPECT_EQ(got, expect);
}

// Each dropped file is logged under each of its ids, each cleared entry once,
// and nothing else is reported dropped.
void ExpectLogged(const LogCapture& log, const DamagedArchive& c) {
  for (uint32_t i = 0; i < c.loggedCount; ++i)
    EXPECT_EQ(log.Count("Dropped damaged file " + std::to_string(c.logged[i]) + " "), 1u) << c.logged[i];
  for (uint32_t i = 0; i < c.clearedCount; ++i)
    EXPECT_EQ(log.Count("Cleared damaged mft entry " + std::to_string(c.cleared[i]) + ":"), 1u) << c.cleared[i];
  EXPECT_EQ(log.Count("Dropped damaged file"), c.loggedCount);
  EXPECT_EQ(log.Count("Cleared damaged mft entry"), c.clearedCount);
  EXPECT_EQ(log.Count("Repairing corrupt archive"), c.repaired ? 1u : 0u);
  EXPECT_EQ(log.Count("Entry "), 0u);  // no directory mends: the drops carry the ids
}

// Enough streams of one to three blocks to fill every free span the open
// left, so that space wrongly freed under an intact stream gets overwritten.
Written WriteMore(TestDisk& disk) {
  Written written;
  for (uint32_t k = 0; k < 24; ++k) {
    uint32_t id = 900 + k % 9;
    unsigned stream = k / 9;
    Bytes data(60 + (k * 211) % 1400);
    for (size_t i = 0; i < data.size(); ++i)
      data[i] = (uint8_t)(k * 31 + i);
    EXPECT_NE(ArchiveWriteStream(disk.archive, id, stream, data.data(), (uint32_t)data.size(), 0), 0u);
    written[{id, stream}] = data;
    if (k % 4 == 3)
      disk.Pump();  // commits complete, so freed spans become reusable
  }
  disk.Pump();
  return written;
}

TEST(ArchiveDamaged, EachIntactStreamSurvives) {
  for (const DamagedArchive& c : kDamagedArchives) {
    SCOPED_TRACE(c.name);
    const Bytes image = ImageOf(c);
    if (c.unreadable) {
      // No table can be read: read-only there is no archive; writable, a new
      // empty one.
      TestDisk ro(image);
      EXPECT_FALSE(ro.Open(false));
      TestDisk rw(image);
      ASSERT_TRUE(rw.Open(true));
      rw.Pump();
      ExpectIntact(rw, c, {}, "new archive");
      rw.Close();
      continue;
    }
    {
      LogCapture log;
      TestDisk ro(image);
      ASSERT_TRUE(ro.Open(false));
      EXPECT_EQ(ArchiveGetGeneration(ro.archive), c.generation);
      ExpectIntact(ro, c, {}, "read-only");
      ExpectLogged(log, c);
      ro.Close();
      EXPECT_TRUE(ro.View() == image);  // a read-only open writes nothing
    }
    Bytes changed;
    Written written;
    {
      LogCapture log;
      TestDisk rw(image);
      ASSERT_TRUE(rw.Open(true));
      EXPECT_GT((int32_t)(ArchiveGetGeneration(rw.archive) - c.generation), 0);  // the mend is committed
      ExpectIntact(rw, c, {}, "writable");
      ExpectLogged(log, c);
      rw.Pump();
      written = WriteMore(rw);
      ExpectIntact(rw, c, written, "written");
      rw.Close();
      changed = rw.View();
    }
    {
      LogCapture log;
      TestDisk again(changed);
      ASSERT_TRUE(again.Open(false));
      ExpectIntact(again, c, written, "reopened");
      // The mend reached the disk: nothing left to drop or repair.
      EXPECT_EQ(log.Count("Dropped damaged file"), 0u);
      EXPECT_EQ(log.Count("Cleared damaged mft entry"), 0u);
      EXPECT_EQ(log.Count("Repairing corrupt archive"), 0u);
      again.Close();
    }
    if (HasFatalFailure())
      return;
  }
}

}  // namespace
