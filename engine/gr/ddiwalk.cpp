/*
 * Checks each top-level record's length before passing it to the dispatch function, and separately
 * ties the back end to one thread through a stored owner address. The walk does not make the
 * thread check itself, nor does it look at records nested in a batch.
 */
#include "engine/gr/ddiwalk.h"

#include "base/rtl/err.h"
#include "base/rtl/log.h"

namespace {

// Any address unique to the calling thread names it.
thread_local char s_threadMarker;
uintptr_t         s_owner;

}  // namespace

void DdiOwnerCheck() {
  uintptr_t self = (uintptr_t)&s_threadMarker;
  if (!s_owner)
    s_owner = self;
  ASSERTMSG(s_owner == self, "s_threadId == threadId");
}

void DdiOwnerRelease() { s_owner = 0; }

int DdiWalk(const void* records, uint32_t byteCount, DdiDispatchProc dispatch, void* param) {
  const uint8_t* pos    = static_cast<const uint8_t*>(records);
  uint32_t       remain = byteCount;
  int            result = DDI_OK;
  while (remain) {
    if (remain < DDI_RECORD_HEADER_BYTES) {
      LogMsg(2, "DDI: %u trailing bytes after the last record\n", remain);
      return DDI_FAILED;
    }
    DdiCmdHeader header = DdiRead<DdiCmdHeader>(pos);
    uint32_t     span   = header.size;
    // The minimum of 8 guarantees progress, and the limit of remain keeps the subtraction below
    // from wrapping.
    if (span < DDI_RECORD_HEADER_BYTES || (span & 3) || span > remain) {
      LogMsg(2, "DDI: record of %u bytes (code %u) with %u bytes left\n", header.size, header.code, remain);
      return DDI_FAILED;
    }
    if (header.code == DDI_CMD_DRAW_BATCH) {
      if (span < 16) {
        LogMsg(2, "DDI: draw batch record of %u bytes\n", span);
        return DDI_FAILED;
      }
      // The header's size covers just the batch header; this word counts the nested records too,
      // so the walk steps over them.
      span = DdiRead<uint32_t>(pos + 12);
      if (span < 16 || (span & 3) || span > remain) {
        LogMsg(2, "DDI: draw batch of %u bytes with %u bytes left\n", span, remain);
        return DDI_FAILED;
      }
    }
    int r = dispatch(param, pos, span);
    // A failure here does not stop the walk, but a later malformed record still returns DDI_FAILED
    // in its place.
    if (r != DDI_OK && r != DDI_LOST && r != DDI_RESET_WANTED && result == DDI_OK)
      result = r;
    pos += span;
    remain -= span;
  }
  return result;
}
