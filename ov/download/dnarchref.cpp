// The data archive's reference count: opened once at start-up, closed with
// the last reference.
#include "base/rtl/err.h"
#include "ov/download/dnarchive.h"

namespace {
HArchive s_archive;
int s_archiveRefCount;
}  // namespace

// The count goes up even when open is false, so each call needs its own DnArchiveClose. True asks
// the caller to open the archive and pass it to DnArchiveSetOpened.
bool DnArchiveAddRef(bool open) {
  ++s_archiveRefCount;
  return open && !s_archive;
}

void DnArchiveSetOpened(HArchive archive) {
  FileSetDefaultArchive(archive);
  s_archive = archive;
}

HArchive DnArchiveGetOpened() { return s_archive; }

void DnArchiveClose() {
  ASSERTMSG(s_archiveRefCount > 0, "s_archiveRefCount");
  if (--s_archiveRefCount || !s_archive)
    return;
  FileSetAutoCommit(s_archive, true);
  // Cleared before the close, so that the default never names a closed archive.
  FileSetDefaultArchive(nullptr);
  FileClose(s_archive);
  s_archive = nullptr;
}

void DnArchiveSetAutoCommit(bool on) {
  if (s_archive)
    FileSetAutoCommit(s_archive, on);
}

HArchive DnArchiveGetInterface() {
  ASSERTMSG(s_archive && s_archiveRefCount, "s_archive");
  return s_archive;
}

uint32_t DnRepairBarValue(uint32_t done, uint32_t total) {
  if (!total || done >= total)
    return 4096;
  // Widened first, since done * 4096 leaves 32 bits from done = 1048576 on; 1 of 4 gives 1024.
  return (uint32_t)((uint64_t)done * 4096 / total);
}
