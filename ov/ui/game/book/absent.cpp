// The book reader's parts not built yet: the cipher book is a plain frame and
// the sound on the controlled agent plays nothing, each logged once.
#include "base/rtl/log.h"
#include "ov/ui/game/book/bookint.h"

namespace {
void Absent(bool* logged, const char* name) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "Book: %s not built", name);
  }
}
}  // namespace

#define BOOK_ABSENT_PROC(proc)                                   \
  int proc(const FrameMsgHdr* hdr, void* data, void* result) {   \
    if (hdr->msgId == FRAME_MSG_CREATE) {                        \
      static bool s_logged;                                      \
      Absent(&s_logged, #proc);                                  \
    }                                                            \
    return FrameCallNextProc(hdr, data, result);                 \
  }
BOOK_ABSENT_PROC(BookCipherProc)

void BookPlayAgentSound(uint32_t) {
  static bool s_logged;
  Absent(&s_logged, "the sound on the controlled agent");
}
