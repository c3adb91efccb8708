// Copying the stored files of one archive into another, in the order in which
// the source holds them on disk, keeping linked ids linked.
#include <algorithm>

#include "base/rtl/err.h"
#include "base/rtl/exe/filemgr.h"

namespace {

enum : uint8_t { MARK_COPY = 1, MARK_FINISH = 2 };
constexpr uint32_t kTempBit = 0x80000000;
constexpr uint64_t kCopyThrottle = 0x4000000;

bool ByIdStream(const ArchiveEnumRecord& a, const ArchiveEnumRecord& b) {
  return a.lowId != b.lowId ? a.lowId < b.lowId : a.stream < b.stream;
}

bool ByOffset(const ArchiveEnumRecord& a, const ArchiveEnumRecord& b) {
  return a.offset != b.offset ? a.offset < b.offset : ByIdStream(a, b);
}

// Gives the streams copied under the temporary id their file's ids. A file
// that the destination already holds under either id is merged: its streams
// that the copy did not bring are carried over first, so none is lost.
void FinishFile(CExeFileArchive* dest, uint32_t lowId, uint32_t highId) {
  uint32_t temp = highId | kTempBit;
  uint32_t tempLow, tempHigh;
  if (!ExeArchiveGetIdRange(dest, temp, &tempLow, &tempHigh))
    return;  // nothing was copied (every stream empty or corrupt)
  for (uint32_t id : {lowId, highId}) {
    uint32_t low, high;
    if (!ExeArchiveGetIdRange(dest, id, &low, &high) || high == temp)
      continue;
    for (unsigned stream = 0; stream < 256; ++stream) {
      if (ExeArchiveFileExists(dest, id, stream) && !ExeArchiveFileExists(dest, temp, stream))
        ExeArchiveCopyStream(dest, dest, id, temp, stream);
    }
  }
  ExeArchiveLinkFile(dest, highId, temp);
  ExeArchiveLinkFile(dest, lowId, temp);
  ExeArchiveDeleteFile(dest, temp);
}

// Removes temporary ids that a canceled or interrupted copy left behind.
void SweepTemporaryIds(CExeFileArchive* dest) {
  std::vector<ArchiveEnumRecord> list;
  ExeArchiveEnumerate(dest, &list);
  for (const ArchiveEnumRecord& r : list) {
    // Temporary ids are the highest ids of their files; delete each in turn.
    uint32_t low, high;
    while (ExeArchiveGetIdRange(dest, r.lowId, &low, &high) && (high & kTempBit) && high != low)
      ExeArchiveDeleteFile(dest, high);
    if ((r.lowId & kTempBit))
      ExeArchiveDeleteFile(dest, r.lowId);
  }
}

}  // namespace

void ExeArchiveCopyStream(CExeFileArchive* source, CExeFileArchive* dest, uint32_t sourceFileId,
                          uint32_t destFileId, unsigned stream) {
  CExeStreamRecord* record = nullptr;
  if (!ExeArchiveStreamOpen(source, sourceFileId, stream, FILE_OPEN_READ, &record) || !record)
    return;
  const void* data;
  uint32_t bytes, extraBytes;
  bool ok = ExeArchiveStreamReadStored(source, record, &data, &bytes, &extraBytes);
  if (ok && bytes)
    ExeArchiveStreamWriteStored(dest, destFileId, stream, data, bytes, extraBytes);
  ExeFileBufferRelease(data);
  ExeArchiveStreamClose(source, &record);
}

void ExeArchiveCopyFiles(CExeFileArchive* source, CExeFileArchive* dest, std::vector<ArchiveEnumRecord>* records,
                         ExeArchiveCopyProgress progress, void* context, bool* canceled) {
  ASSERT(records && !records->empty() && canceled);
  *canceled = false;
  std::vector<ArchiveEnumRecord> have;
  ExeArchiveEnumerate(dest, &have);
  std::sort(have.begin(), have.end(), ByIdStream);
  std::vector<ArchiveEnumRecord>& list = *records;
  std::sort(list.begin(), list.end(), ByIdStream);

  // Mark the streams the destination lacks; per file, the one stored last in
  // the source finishes the file.
  uint64_t total = 0;
  size_t cursor = 0;
  for (ArchiveEnumRecord& r : list) {
    r.marks = 0;
    while (cursor < have.size() && ByIdStream(have[cursor], r))
      ++cursor;
    if (cursor < have.size() && !ByIdStream(r, have[cursor]))
      continue;  // the destination has it
    r.marks = MARK_COPY;
    total += r.bytes;
  }
  std::sort(list.begin(), list.end(), [](const ArchiveEnumRecord& a, const ArchiveEnumRecord& b) {
    return a.highId != b.highId ? a.highId < b.highId : a.offset > b.offset;
  });
  for (size_t i = 0; i < list.size();) {
    size_t j = i;
    ArchiveEnumRecord* last = nullptr;
    for (; j < list.size() && list[j].highId == list[i].highId; ++j) {
      if ((list[j].marks & MARK_COPY) && !last)
        last = &list[j];  // greatest offset first within the file
    }
    if (last)
      last->marks |= MARK_FINISH;
    i = j;
  }
  std::sort(list.begin(), list.end(), ByOffset);

  ExeArchiveSetAutoCommit(dest, false);
  ExeFileSetThrottle(kCopyThrottle);
  uint64_t copied = 0;
  for (const ArchiveEnumRecord& r : list) {
    if (!(r.marks & MARK_COPY))
      continue;
    ExeArchiveCopyStream(source, dest, r.highId, r.highId | kTempBit, r.stream);
    copied += r.bytes;
    bool goOn = !progress || progress(context, copied, total);
    if ((r.marks & MARK_FINISH) || !goOn)
      FinishFile(dest, r.lowId, r.highId);
    if (!goOn) {
      *canceled = true;
      break;
    }
  }
  SweepTemporaryIds(dest);
  ExeFileSetThrottle(0);
  ExeArchiveSetAutoCommit(dest, true);
}
