/*
 * Records each cursor request as a line of text, such as "cursor 5 2" for frame 5 and cursor 2, in
 * a log that lasts until Reset.
 */
#include "engine/controls/ctlcursor.h"
#include "engine/controls/testing/ctltesting.h"

namespace {

std::vector<std::string> s_cursorLog;
std::vector<std::string> s_grLog;

}  // namespace

void FrameSetCursor(FrameId frameId, uint32_t cursor) {
  s_cursorLog.push_back("cursor " + std::to_string(frameId) + " " + std::to_string(cursor));
}

namespace CtlTesting {

std::vector<std::string>& CursorLog() { return s_cursorLog; }
std::vector<std::string>& GrLog() { return s_grLog; }

void Reset() {
  s_cursorLog.clear();
  s_grLog.clear();
}

}  // namespace CtlTesting
