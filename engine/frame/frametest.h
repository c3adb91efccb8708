#pragma once
// Shared fixture of the frame system's tests: a started frame system on the
// recording graphics double, and class procedures whose behaviour each test
// supplies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace FrameTest {

typedef std::function<int(const FrameMsgHdr*, void*, void*)> Hook;

// Messages seen by the test procedures: "<proc>:<frame>:<msg>".
extern std::vector<std::string> g_log;
extern Hook                     g_hooks[4];
extern std::vector<uint32_t>    g_logged;  // message ids that are logged

int ProcA(const FrameMsgHdr* hdr, void* data, void* result);
int ProcB(const FrameMsgHdr* hdr, void* data, void* result);
int ProcC(const FrameMsgHdr* hdr, void* data, void* result);
int ProcD(const FrameMsgHdr* hdr, void* data, void* result);

std::string Entry(const char* proc, FrameId frame, uint32_t msg);

// Answers a measure message with the frame's user data: width | height << 16.
void MeasureFromUserData(const FrameMsgHdr* hdr, void* data);
// Makes ProcA's frames answer measure messages that way.
void ProcAMeasuresFromUserData();

// The log lines written while it lives.
struct LogCapture {
  LogCapture();
  ~LogCapture();
  size_t Count(const wchar_t* part) const;  // lines containing the text
  std::vector<std::wstring> lines;
};

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Logs these message ids only.
  void LogMessages(std::initializer_list<uint32_t> ids) { g_logged.assign(ids); }
};

}  // namespace FrameTest
