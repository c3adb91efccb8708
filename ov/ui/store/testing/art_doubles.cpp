/*
 * Replaces the download and file calls with functions that log file ids in one shared State. A
 * test calls Reset, fills present and read to decide what the calls answer, and then checks
 * requested, opened and closed.
 */
#include "ov/ui/store/testing/art_doubles.h"

#include "base/rtl/exe/file.h"
#include "ov/download/dnapi.h"

namespace StoreArtDoubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
}  // namespace StoreArtDoubles

using StoreArtDoubles::S;

namespace {
// A handle stands for its file id.
HFile HandleOf(uint32_t id) { return reinterpret_cast<HFile>((uintptr_t)id << 4); }
// Undoes HandleOf's shift: id 5 is handle 0x50 and back. Id 0 would give a null handle, which
// reads as a failed open.
uint32_t IdOf(HFile f) { return (uint32_t)(reinterpret_cast<uintptr_t>(f) >> 4); }
}  // namespace

uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t) {
  for (uint32_t i = 0; i < count; ++i)
    S().requested.push_back(ids[i]);
  return 0;
}
HFile FileOpenId(uint32_t id, unsigned, unsigned*) {
  // A refused open is not logged, so opened lists successful opens only.
  if (!S().present.count(id))
    return nullptr;
  S().opened.push_back(id);
  return HandleOf(id);
}
bool FileIsReadComplete(HFile f) { return S().read.count(IdOf(f)) != 0; }
void FileClose(HFile f) {
  if (f)
    S().closed.push_back(IdOf(f));
}
