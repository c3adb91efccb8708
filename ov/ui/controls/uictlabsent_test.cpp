// The program's stand-ins for the game controls not built yet: a frame made
// with one is a plain frame, and each says once that it is missing.
#include "base/rtl/log.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"

namespace {

// Sink copies each logged line into s_lines. The test drives two frames made with UiCtlCaptionProc
// and two calls of DlgKeyApplyPrefs, then counts the lines that name each.
std::vector<std::wstring> s_lines;
void Sink(int, const wchar_t* text) { s_lines.push_back(text); }

size_t Count(const wchar_t* part) {
  size_t n = 0;
  for (const std::wstring& line : s_lines)
    n += line.find(part) != std::wstring::npos;
  return n;
}

int LowerProc(const FrameMsgHdr* hdr, void*, void* result) {
  if (hdr->frameId && hdr->msgId == FRAME_MSG_EX + 1 && result)
    *static_cast<uint32_t*>(result) = 0x55;
  return 3;
}

// Names LowerProc as its own base, so a message to this frame must pass through UiCtlCaptionProc
// to come back as 3 with 0x55.
int CaptionOnLowerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE && !hdr->frameId) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = LowerProc;
    return 1;
  }
  return UiCtlCaptionProc(hdr, data, result);
}

class UiCtlAbsentTest : public CtlFixture {};

TEST_F(UiCtlAbsentTest, AbsentControlsLogOnceAndLeavePlainFrames) {
  s_lines.clear();
  LogSinkRegister(Sink);
  FrameId  a = FrameCreate(Parent(), 0, 1, CaptionOnLowerProc, 0, nullptr);
  FrameId  b = FrameCreate(Parent(), 0, 2, UiCtlCaptionProc, 0, nullptr);
  uint32_t answer = 0;
  EXPECT_EQ(3, FrameSendMessage(a, FRAME_MSG_EX + 1, nullptr, &answer));
  EXPECT_EQ(0x55u, answer);
  // Frame b has no LowerProc beneath it, so the same message must come back as 0.
  EXPECT_EQ(0, FrameSendMessage(b, FRAME_MSG_EX + 1, nullptr, &answer));
  // Two calls against one expected line check that the repeat stays silent.
  DlgKeyApplyPrefs();
  DlgKeyApplyPrefs();
  Step();
  LogSinkUnregister(Sink);
  EXPECT_EQ(1u, Count(L"UiCtlCaptionProc not built"));
  EXPECT_EQ(1u, Count(L"DlgKeyApplyPrefs not built"));
}

}  // namespace
