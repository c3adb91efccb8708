// The book kinds as frames that record the reader's messages (the reader's
// own test).
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/book/testing/book_doubles.h"

using book_doubles::S;

namespace {

// Serves all four book kinds: message ids from BOOK_MSG_OPEN to BOOK_MSG_BAGS are appended to the
// shared State under the receiving frame, in order of arrival. Recorded or not, a message then
// goes on to the next proc, whose result is returned.
int KindRecorder(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= BOOK_MSG_OPEN && hdr->msgId <= BOOK_MSG_BAGS)
    S().kindMessages[hdr->frameId].push_back(hdr->msgId);
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

int BookPagesProc(const FrameMsgHdr* hdr, void* data, void* result) { return KindRecorder(hdr, data, result); }
int BookCipherProc(const FrameMsgHdr* hdr, void* data, void* result) { return KindRecorder(hdr, data, result); }
int BookAlbumProc(const FrameMsgHdr* hdr, void* data, void* result) { return KindRecorder(hdr, data, result); }
int BookSheetOneProc(const FrameMsgHdr* hdr, void* data, void* result) { return KindRecorder(hdr, data, result); }
