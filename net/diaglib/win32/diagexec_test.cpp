// System tools run by the diagnostics, played by diagchild.exe: output and
// error captured in whole lines, long lines in buffer pieces, exit codes,
// cancelling, and pipes a tool's own child keeps open.
#include "net/diaglib/win32/diagexec.h"
#include "net/diaglib/win32/diagtest.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/os/addr.h"
#include "base/os/thread.h"

namespace {

using DiagTest::Text;

TEST(NetDiagExec, OutputAndErrorInWholeLines) {
  DiagReport report;
  NetDiagExec("diagchild.exe line 20000", &report, nullptr);
  std::string text = Text(report);
  EXPECT_EQ(text.find("*--> diagchild.exe line 20000 <--*\n"), 0u);
  // The error line may fall between two pieces of the long line: without it
  // the line is whole.
  std::string output = text;
  if (size_t o = output.find("oops\r\n"); o != std::string::npos)
    output.erase(o, 6);
  EXPECT_NE(output.find(std::string(20000, 'x')), std::string::npos) << text.size();
  EXPECT_NE(text.find("end"), std::string::npos);  // no final line end: still there
  EXPECT_NE(text.find("oops\r\n"), std::string::npos);  // the tool writes text mode
  // "oops" never lands inside the long line: the output's pieces are whole
  // buffers or whole lines. (The header's "diagchild.exe" holds an x too:
  // the long line starts at the first run of them.)
  size_t x = text.find(std::string(16, 'x')), lastX = text.rfind('x');
  ASSERT_NE(x, std::string::npos);
  std::string between = text.substr(x, lastX - x + 1);
  size_t oops = between.find("oops");
  if (oops != std::string::npos) {
    EXPECT_EQ(oops % 8192, 0u);
  }
  EXPECT_EQ(text.find("exit code"), std::string::npos);
}

TEST(NetDiagExec, ExitCodesAndFailures) {
  DiagReport report;
  NetDiagExec("diagchild.exe exit 3", &report, nullptr);
  NetDiagExec("diagchild.exe exit 0", &report, nullptr);
  NetDiagExec("no-such-tool.exe", &report, nullptr);
  std::string text = Text(report);
  EXPECT_NE(text.find("'diagchild.exe exit 3' exit code 3\n"), std::string::npos);
  EXPECT_EQ(text.find("'diagchild.exe exit 0' exit code"), std::string::npos);
  EXPECT_NE(text.find("Exec() failed 2\n"), std::string::npos);
}

TEST(NetDiagExec, ASetWaitHandleEndsTheTool) {
  HANDLE cancel = CreateEventA(nullptr, TRUE, TRUE, nullptr);  // already set
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "OvDiagTestWait");
  DiagReport report;
  NetDiagExec("diagchild.exe wait OvDiagTestWait", &report, cancel);
  EXPECT_EQ(Text(report), "*--> diagchild.exe wait OvDiagTestWait <--*\n");  // no message
  SetEvent(release);
  CloseHandle(release);
  CloseHandle(cancel);
}

TEST(NetDiagExec, PipesHeldByTheToolsChildDoNotHoldTheReport) {
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "OvDiagTestHold");
  DiagReport report;
  void* thread = NetDiagExecAsync("diagchild.exe hold OvDiagTestHold", &report, nullptr);
  ASSERT_TRUE(thread);
  // Without a bound on the readers this would wait for the grandchild,
  // which waits for the event set below.
  ExeThreadJoin(thread);
  EXPECT_NE(Text(report).find("held"), std::string::npos);
  SetEvent(release);
  CloseHandle(release);
}

TEST(NetDiagExec, RouteTracesRunTogetherAndReportInAddressOrder) {
  ExeAddr addrs[3];
  const wchar_t* texts[] = {L"127.0.0.9", L"127.0.0.3", L"127.0.0.5"};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(ExeAddrParse(&addrs[i], texts[i], 80));
  DiagReport report;
  DiagAppendf(&report, "before\n");
  // The tool ends with the address's first number as its code.
  NetDiagRouteTest(&report, 3, addrs, "diagchild.exe exit", nullptr);
  std::string expected = "before\n";
  for (const char* a : {"127.0.0.9", "127.0.0.3", "127.0.0.5"})
    expected += std::string("*--> diagchild.exe exit ") + a + " <--*\n'diagchild.exe exit " + a + "' exit code 127\n";
  EXPECT_EQ(Text(report), expected);
}

TEST(NetDiagExec, ReportFileHasCrLfLineEndsOnly) {
  DiagReport report;
  NetDiagExec("diagchild.exe line 10", &report, nullptr);
  ASSERT_TRUE(DiagReportWrite(report, L"NetworkDiag.log"));
  std::string bytes = DiagTest::TakeFile("NetworkDiag.log");
  // The output and error lines come in either order, each whole.
  EXPECT_EQ(bytes.find("*--> diagchild.exe line 10 <--*\r\n"), 0u);
  EXPECT_NE(bytes.find("xxxxxxxxxx\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("oops\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("end"), std::string::npos);
  EXPECT_EQ(bytes.size(), 33u + 12 + 6 + 3);
}

}  // namespace
