/*
 * Test procedures A to D share one runner that logs the chosen message ids and then calls a hook
 * the test can replace. The fixture clears logs and hooks, resets the doubles and starts a 1920 by
 * 1080 frame system for each test. Its teardown shuts that system down and then clears the forms,
 * fonts, text styles and UI scale, so that nothing leaks into the next test.
 */
#include "engine/frame/frametest.h"

#include <algorithm>

#include "base/rtl/log.h"

namespace FrameTest {

std::vector<std::string> g_log;
Hook                     g_hooks[4];
std::vector<uint32_t>    g_logged;

// Logs before calling the hook, so messages the hook itself sends appear after this one. Without a
// hook the procedure answers 0.
static int Run(int which, const char* name, const FrameMsgHdr* hdr, void* data, void* result) {
  if (std::find(g_logged.begin(), g_logged.end(), hdr->msgId) != g_logged.end())
    g_log.push_back(Entry(name, hdr->frameId, hdr->msgId));
  if (g_hooks[which])
    return g_hooks[which](hdr, data, result);
  return 0;
}

int ProcA(const FrameMsgHdr* hdr, void* data, void* result) { return Run(0, "A", hdr, data, result); }
int ProcB(const FrameMsgHdr* hdr, void* data, void* result) { return Run(1, "B", hdr, data, result); }
int ProcC(const FrameMsgHdr* hdr, void* data, void* result) { return Run(2, "C", hdr, data, result); }
int ProcD(const FrameMsgHdr* hdr, void* data, void* result) { return Run(3, "D", hdr, data, result); }

std::string Entry(const char* proc, FrameId frame, uint32_t msg) {
  return std::string(proc) + ":" + std::to_string(frame) + ":" + std::to_string(msg);
}

static LogCapture* s_capture;

static void CaptureSink(int, const wchar_t* text) {
  if (s_capture)
    s_capture->lines.push_back(text);
}

// The sink is a plain function and finds its capture through one static pointer, so only one
// capture may live at a time.
LogCapture::LogCapture() {
  s_capture = this;
  LogSinkRegister(CaptureSink);
}

LogCapture::~LogCapture() {
  LogSinkUnregister(CaptureSink);
  s_capture = nullptr;
}

size_t LogCapture::Count(const wchar_t* part) const {
  size_t n = 0;
  for (const std::wstring& line : lines)
    n += line.find(part) != std::wstring::npos;
  return n;
}

void Fixture::SetUp() {
  g_log.clear();
  g_logged.clear();
  for (Hook& h : g_hooks)
    h = nullptr;
  GrDouble::Reset();
  TextDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1920, 1080);
}

void Fixture::TearDown() {
  // The hooks may refer to the test's locals.
  for (Hook& h : g_hooks)
    h = nullptr;
  FrameShutdown();
  IFrame::FormShutdown();
  IFrame::ReleaseFreedIds();
  FrameSetUiScale(0);
  IFrame::FontsClearRegistry();
  IFrame::TextStylesClear();
}

void MeasureFromUserData(const FrameMsgHdr* hdr, void* data) {
  auto*    rec  = (FrameMeasureRecord*)data;
  // For example, user data 0x00140064 measures 100 wide and 20 high.
  uint32_t user = FrameGetUserData(hdr->frameId);
  rec->size[0]  = (float)(user & 0xFFFF);
  rec->size[1]  = (float)(user >> 16);
}

void ProcAMeasuresFromUserData() {
  g_hooks[0] = [](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_MEASURE)
      MeasureFromUserData(hdr, data);
    return 0;
  };
}

}  // namespace FrameTest
