// Crash reports end to end: a child program fails on request in a folder of
// its own; the test answers its crash dialog with "Don't send" and checks the
// exit code, "Tarnwick.log" and "Crash.dmp".
#include <gtest/gtest.h>
#include "base/rtl/err.h"
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "mailpeer_test.h"

namespace {

// Each test calls RunChild, which starts a copy of the child program, and lets AnswerDialog work
// on a second thread until the child ends. That thread polls the top-level windows through
// FindDialog and notes what it sees in the same ChildRun that RunChild fills. No lock guards the
// record: the two threads write different fields, and RunChild joins the other before it returns.
// The log and the dump are read once the wait for the child is over, and the tests then search the
// collected texts.
std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::string ReadFileText(const std::wstring& path) {
  // Sharing for writing as well lets the open succeed while another handle still has the file open
  // for writing. A missing file gives an empty string, just as an empty one does, and the tests
  // that expect no log or no dump build on that.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {};
  std::string text;
  char buffer[65536];
  DWORD bytes;
  // At the end of the file ReadFile succeeds with zero bytes, so the count has to be tested along
  // with the result.
  while (ReadFile(file, buffer, sizeof(buffer), &bytes, nullptr) && bytes)
    text.append(buffer, bytes);
  CloseHandle(file);
  return text;
}

// What one run left behind. The dialog and message fields belong to the answering thread, the
// others to RunChild. When finished is false the remaining fields say little, so the tests assert
// it first.
struct ChildRun {
  DWORD exitCode = 0;
  bool finished = false;
  std::string log;
  std::string dump;
  bool dialogSeen = false;
  bool detailsShown = false;
  std::string dialogReport;
  std::string messageTexts;
  bool sendHidden = false;
};

// Carries the search through EnumWindows: the process and the window to skip go in, the match
// comes out in found, which stays null when nothing fits.
struct DialogSearch {
  DWORD processId;
  HWND found;
  HWND skip;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration at the match.
BOOL CALLBACK FindCrashDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<DialogSearch*>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->processId)
    return TRUE;
  wchar_t className[64], caption[128];
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, caption, 128);
  // #32770 is the system's class for dialogs and message boxes alike, and the child's message box
  // is looked up by the same caption. Only skip tells the two apart once the crash dialog is
  // known.
  if (wcscmp(className, L"#32770") || wcscmp(caption, L"errdump_child.exe") || window == search->skip)
    return TRUE;
  search->found = window;
  return FALSE;
}

struct ChildWindows {
  HWND skip;
  std::string texts;
};

// WM_GETTEXT is sent directly because GetWindowText does not fetch the text of a control in
// another process. Each text is cut to 511 characters and ends with a line feed, so neighbouring
// controls do not run together.
BOOL CALLBACK CollectText(HWND window, LPARAM param) {
  char text[512] = {};
  SendMessageA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  reinterpret_cast<ChildWindows*>(param)->texts += std::string(text) + "\n";
  return TRUE;
}

// With a null other no window is skipped, which finds the crash dialog itself; with the dialog as
// other it finds the message box.
HWND FindDialog(DWORD processId, HWND other) {
  DialogSearch search{processId, nullptr, other};
  EnumWindows(FindCrashDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Answers the child's crash dialog: shows the details, reads the report and
// presses "Don't send"; or presses "Send", answers the failure message and
// closes the dialog.
void AnswerDialog(HANDLE process, DWORD processId, bool send, ChildRun* run, std::atomic<bool>* stop) {
  HWND dialog = nullptr;
  // The 50 ms wait is both the pause between two polls and the test for the child's end, so a
  // child that never shows a dialog does not hold this thread up.
  while (!*stop && WaitForSingleObject(process, 50) == WAIT_TIMEOUT) {
    if (!dialog) {
      dialog = FindDialog(processId, nullptr);
      if (!dialog)
        continue;
      run->dialogSeen = true;
      HWND details = GetDlgItem(dialog, 1006);
      // SendMessage returns after the child has handled the click, so the visibility test below
      // already sees its effect.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), reinterpret_cast<LPARAM>(details));
      HWND report = GetDlgItem(dialog, 1003);
      run->detailsShown = IsWindowVisible(report) && !IsWindowVisible(details);
      // Half a megabyte would take up much of a thread's default stack. Static storage will do, as
      // RunChild joins each answering thread before another can start.
      static char text[0x80000];
      LRESULT chars = SendMessageA(report, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
      run->dialogReport.assign(text, chars > 0 ? chars : 0);
      HWND dontSend = GetDlgItem(dialog, 2);
      char label[64] = {};
      SendMessageA(dontSend, WM_GETTEXT, sizeof(label), reinterpret_cast<LPARAM>(label));
      EXPECT_STREQ("Don't send", label);
      int button = send ? 1 : 2;
      // Posted, not sent: this thread must not wait inside the child's handler, since it still has
      // to answer the message box that follows "Send".
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
      if (!send)
        return;
      // The dialog handle is kept, so later rounds skip this block and look for the message box.
      continue;
    }
    // After "Send": the failure message box, then the dialog stays open.
    HWND box = FindDialog(processId, dialog);
    if (!box)
      continue;
    ChildWindows children{nullptr, {}};
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&children));
    run->messageTexts = children.texts;
    // Read while the message box is still open, before the dialog is told to close.
    run->sendHidden = !IsWindowVisible(GetDlgItem(dialog, 1)) && !IsWindowVisible(GetDlgItem(dialog, 2));
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Gives the child time to take the message box down before the dialog behind it gets its close
    // request.
    Sleep(200);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
}

ChildRun RunChild(const char* mode, bool send = false) {
  // Together with the process id the counter keeps folders apart: the second run of process 1234
  // uses ovcrash_1234_2.
  static int s_runs;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"ovcrash_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(++s_runs) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring exe = folder + L"errdump_child.exe";
  EXPECT_TRUE(CopyFileW((ModuleFolder() + L"errdump_child.exe").c_str(), exe.c_str(), FALSE));

  ChildRun run;
  std::wstring commandLine = L"errdump_child.exe ";
  // Widening character by character is enough for the plain ASCII modes and server addresses
  // passed here.
  for (const char* p = mode; *p; ++p)
    commandLine += (wchar_t)*p;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to the command line, hence the pointer into a modifiable string. The
  // child also gets the new folder as its current directory.
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &info)) {
    ADD_FAILURE() << "CreateProcess failed " << GetLastError();
    return run;
  }
  std::atomic<bool> stop{false};
  std::thread answer(AnswerDialog, info.hProcess, info.dwProcessId, send, &run, &stop);
  // A child that hangs is ended after 90 seconds with exit code 99, and finished stays false.
  run.finished = WaitForSingleObject(info.hProcess, 90000) == WAIT_OBJECT_0;
  if (!run.finished)
    TerminateProcess(info.hProcess, 99);
  // The thread waits on the process handle and writes to run, so it has to be stopped and joined
  // before the handle is closed and run is returned.
  stop = true;
  answer.join();
  GetExitCodeProcess(info.hProcess, &run.exitCode);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  run.log = ReadFileText(folder + L"Tarnwick.log");
  run.dump = ReadFileText(folder + L"Crash.dmp");
  // RemoveDirectory takes only an empty folder, so the files go first.
  DeleteFileW((folder + L"Tarnwick.log").c_str());
  DeleteFileW((folder + L"Crash.dmp").c_str());
  DeleteFileW(exe.c_str());
  RemoveDirectoryW(folder.c_str());
  return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void ExpectFatalReportSections(const ChildRun& run) {
  // Each heading is searched for on its own; their order in the log is not checked.
  for (const char* section : {"*--> Crash <--*\r\n", "App: Ov.exe\r\nBaseAddr: ", "ProgramId: 1\r\nBuild: 37259\r\n",
                              "*--> System <--*\r\nName: ", "*--> Thread ", "*--> Code <--*\r\n",
                              "*--> Trace <--*\r\n", "*--> Stack <--*\r\n", "*--> Error Logs <--*\r\n"})
    EXPECT_TRUE(Has(run.log, section)) << section << "\n" << run.log.substr(0, 3000);
  EXPECT_TRUE(Has(run.log, "(64 bit)") || Has(run.log, "(32 bit)"));
  // MDMP is the signature at the start of a minidump file. For a missing dump substr gives an
  // empty string, and the comparison fails without throwing.
  EXPECT_EQ("MDMP", run.dump.substr(0, 4));
  EXPECT_TRUE(run.dialogSeen);
  EXPECT_TRUE(run.detailsShown);
  // Position 0 means that the text in the dialog begins with this heading, not merely that it
  // contains it.
  EXPECT_EQ(0u, run.dialogReport.find("*--> Crash <--*\r\n")) << run.dialogReport.substr(0, 200);
}

}  // namespace

TEST(CrashReport, AssertionOnMainThread) {
  ChildRun run = RunChild("assert");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(1u, run.exitCode);
  ExpectFatalReportSections(run);
  EXPECT_TRUE(Has(run.log, "*--> Crash <--*\r\nAssertion: value == 4\r\n")) << run.log.substr(0, 300);
  EXPECT_TRUE(Has(run.log, "errchild.cpp(")) << run.log.substr(0, 300);
  // Extra sections are copied at the end of every report.
  EXPECT_TRUE(Has(run.log, "*--> Extra <--*\r\nfirst line\nsecond line\r\n"));
  EXPECT_TRUE(Has(run.log, "rip=") || Has(run.log, "eip="));
}

// A report that waited for its own thread would never end; it would show here as finished being
// false after the 90 seconds.
TEST(CrashReport, AssertionOnWorkerWhileMainJoinsItAtExit) {
  ChildRun run = RunChild("thread-assert");
  ASSERT_TRUE(run.finished) << "the report waited for the thread it runs on";
  EXPECT_EQ(1u, run.exitCode);
  ExpectFatalReportSections(run);
  EXPECT_TRUE(Has(run.log, "Assertion: !\"worker assertion\"\r\n")) << run.log.substr(0, 300);
}

// After the first alpha, the texts b, c, d and e fill all four places of the ring and push it out,
// so the later alpha is written again.
TEST(CrashReport, ErrorLogsLeaveOutRepeatsAndEmptyTexts) {
  ChildRun run = RunChild("logs");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(1u, run.exitCode);
  // A text equal to one of the last four written is left out; an empty
  // text always is, also once four others have been written since the
  // start.
  EXPECT_TRUE(Has(run.log, "*--> Error Logs <--*\r\n(2) alpha\r\n(1) b\r\n(1) c\r\n(1) d\r\n(1) e\r\n(3) alpha\r\n\r\n"))
      << run.log.substr(run.log.find("*--> Error Logs"), 300);
}

TEST(CrashReport, SendingWithoutMailShowsTheFailureText) {
  ChildRun run = RunChild("texts", true);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_TRUE(Has(run.log, "Assertion: with own texts\r\n"));
  EXPECT_TRUE(Has(run.messageTexts, "Sending failed here")) << run.messageTexts;
  EXPECT_TRUE(run.sendHidden);
}

// The peer listens before the child starts, and its address follows the mode on the command line.
// The box that AnswerDialog reads holds the thanks this time, not the failure text.
TEST(CrashReport, SentReportShowsTheThanks) {
  CLoopbackPeer peer(Peer::Good);
  ChildRun run = RunChild(("texts " + peer.Server()).c_str(), true);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_TRUE(Has(run.messageTexts, "Your error log has been sent to Tarnwick.")) << run.messageTexts;
  std::string mail = peer.Received();
  EXPECT_TRUE(Has(mail, "Subject: Error:Assertion errdump_child.exe (errchild.cpp:")) << mail.substr(0, 400);
  EXPECT_TRUE(Has(mail, "\r\n\r\n*--> Crash <--*\r\nAssertion: with own texts\r\n"));
}

TEST(CrashReport, NullFileAndBareLineFeeds) {
  ChildRun run = RunChild("null-file");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(1u, run.exitCode);
  EXPECT_TRUE(Has(run.log, "Assertion: line one line two\r\nend\r\nbase/os/win32/exe/errdump/ederror(7)\r\n")) << run.log.substr(0, 300);
}

// The exit code is the exception code here, not the 1 of an assertion. Small addresses are padded
// to eight digits; av-high needs twelve, which shows that the upper half of a 64-bit address is
// kept.
TEST(CrashReport, AccessViolations) {
  const struct {
    const char* mode;
    const char* line;
  } cases[] = {
      {"av-read", "Exception: c0000005 \r\nMemory at address 00000010 could not be read\r\n"},
      {"av-write", "Exception: c0000005 \r\nMemory at address 00000020 could not be written\r\n"},
#if defined(_WIN64)
      {"av-high", "Exception: c0000005 \r\nMemory at address 123400000010 could not be read\r\n"},
#endif
  };
  for (const auto& c : cases) {
    ChildRun run = RunChild(c.mode);
    ASSERT_TRUE(run.finished) << c.mode;
    EXPECT_EQ((DWORD)EXCEPTION_ACCESS_VIOLATION, run.exitCode) << c.mode;
    EXPECT_TRUE(Has(run.log, c.line)) << c.mode << "\n" << run.log.substr(0, 300);
    ExpectFatalReportSections(run);
  }
}

TEST(CrashReport, StackOverflowReportHasNoRegisterDumps) {
  ChildRun run = RunChild("overflow");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ((DWORD)EXCEPTION_STACK_OVERFLOW, run.exitCode);
  EXPECT_TRUE(Has(run.log, "*--> Crash <--*\r\nException: c00000fd \r\n")) << run.log.substr(0, 300);
  ExpectFatalReportSections(run);
  // The condition is false only if none of the three strings occurs.
  EXPECT_FALSE(Has(run.log, "rax+16 ") || Has(run.log, "rbx+16 ") || Has(run.log, "rsp+16 "));
}

// No dialog comes up, so AnswerDialog leaves its loop when the child ends.
TEST(CrashReport, BreakpointIsSteppedOver) {
  ChildRun run = RunChild("int3");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(5u, run.exitCode);
  EXPECT_EQ("", run.log);
  EXPECT_FALSE(run.dialogSeen);
}

// ExpectFatalReportSections does not fit here, as it demands a dump and a dialog.
TEST(CrashReport, DeadlockReportGoesToTheLogOnly) {
  ChildRun run = RunChild("deadlock");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(6u, run.exitCode);
  EXPECT_TRUE(Has(run.log, "*--> Crash <--*\r\nCheck Deadlock\r\n")) << run.log.substr(0, 300);
  EXPECT_TRUE(Has(run.log, "*--> IdleThread 0x"));
  EXPECT_TRUE(Has(run.log, "*--> MainThread 0x"));
  EXPECT_EQ("", run.dump);
  EXPECT_FALSE(run.dialogSeen);
}

// Death tests of every module go through the crash report; the test host
// answers the dialog in the child.
TEST(CrashReportDeathTest, AssertionEndsWithExitCodeOne) {
  // EXPECT_EXIT runs the statement in a child process and matches its error output against a
  // regular expression, hence the escaped plus signs.
  EXPECT_EXIT(ASSERT(1 + 1 == 3), testing::ExitedWithCode(1), "Assertion: 1 \\+ 1 == 3");
}
