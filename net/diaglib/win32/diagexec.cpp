// Hidden child processes with their standard handles on anonymous pipes;
// two reader threads append the output and error to the report under a lock.
#include "net/diaglib/win32/diagexec.h"

#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "base/os/addr.h"
#include "base/os/thread.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

// A tool runs with three pipes: its input is closed at once, and one reader thread each drains its
// output and its error. The readers and the waiting thread share one report, guarded by a critical
// section that lives on NetDiagExec's stack, so both readers are joined before that function
// leaves. NetDiagExec blocks until the process ends or the wait handle is set; NetDiagExecAsync
// does the same on its own thread. NetDiagRouteTest starts several of those, gives each a private
// report and joins them in order.
struct ReaderRec {
  HANDLE            pipe;
  DiagReport*       report;
  CRITICAL_SECTION* lock;
  DiagReader        reader;
};

struct AppendRec {
  DiagReport*       report;
  CRITICAL_SECTION* lock;
};

void AppendLocked(void* user, const uint8_t* bytes, size_t count) {
  AppendRec* a = static_cast<AppendRec*>(user);
  EnterCriticalSection(a->lock);
  DiagAppendBytes(a->report, bytes, count);
  LeaveCriticalSection(a->lock);
}

// Reads until the pipe breaks, the read is cancelled or nothing comes back. The finish call then
// hands over what the reader still holds, such as a last line without a line end.
unsigned ReaderProc(ExeThread* thread) {
  ReaderRec* r = static_cast<ReaderRec*>(thread->data);
  AppendRec sink = {r->report, r->lock};
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(r->pipe, r->reader.Free(), r->reader.FreeBytes(), &got, nullptr) || !got)
      break;
    DiagReaderFilled(&r->reader, got, AppendLocked, &sink);
  }
  DiagReaderFinish(&r->reader, AppendLocked, &sink);
  return 0;
}

void AppendFailure(DiagReport* report, const char* what) {
  // Taken first, because FormatMessageA may replace the thread's last error. If no message is
  // found, the text stays empty and the number is still reported.
  DWORD error = GetLastError();
  char text[128] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof(text),
                 nullptr);
  DiagAppendf(report, "%s() failed %u\n%s", what, (unsigned)error, text);
}

// A pipe whose child end is an inheritable duplicate.
bool MakePipe(bool childReads, HANDLE* parentEnd, HANDLE* childEnd) {
  HANDLE read = nullptr, write = nullptr;
  // With null security attributes neither end is inheritable. The duplicate below is the one
  // handle of this pipe the child can inherit, so the child does not get the parent's end too.
  if (!CreatePipe(&read, &write, nullptr, 0))
    return false;
  HANDLE child = childReads ? read : write;
  *parentEnd = childReads ? write : read;
  HANDLE process = GetCurrentProcess();
  BOOL duplicated = DuplicateHandle(process, child, process, childEnd, 0, TRUE, DUPLICATE_SAME_ACCESS);
  CloseHandle(child);
  if (!duplicated) {
    CloseHandle(*parentEnd);
    *parentEnd = nullptr;
    return false;
  }
  return true;
}

void CloseIf(HANDLE* handle) {
  if (*handle)
    CloseHandle(*handle);
  *handle = nullptr;
}

// Waits for a reader; one that is still blocked after the grace time is
// stopped by cancelling its read.
void JoinReader(void* thread, bool processEnded) {
  if (!thread)
    return;
  if (processEnded && !ExeThreadWait(thread, NET_DIAG_READER_GRACE_MS)) {
    // A cancel has no effect while the thread is between two reads, so it is repeated every 100 ms
    // until the thread has ended.
    while (!ExeThreadWait(thread, 100))
      CancelSynchronousIo(thread);
  }
  ExeThreadJoin(thread);
}

struct ExecRec {
  char*       commandLine;
  DiagReport* report;
  void*       waitHandle;
};

unsigned ExecProc(ExeThread* thread) {
  ExecRec* e = static_cast<ExecRec*>(thread->data);
  NetDiagExec(e->commandLine, e->report, e->waitHandle);
  // The thread owns the record and the command line copied by NetDiagExecAsync, and frees both.
  FREE(e->commandLine);
  FREE(e);
  return 0;
}

}  // namespace

void NetDiagExec(const char* commandLine, DiagReport* report, void* waitHandle) {
  DiagAppendf(report, "*--> %s <--*\n", commandLine);
  HANDLE inParent = nullptr, inChild = nullptr, outParent = nullptr, outChild = nullptr;
  HANDLE errParent = nullptr, errChild = nullptr;
  PROCESS_INFORMATION process = {};
  CRITICAL_SECTION lock;
  InitializeCriticalSection(&lock);
  // The tests stop at the first failure. Handles not yet made are still null, and CloseIf skips
  // those at the end.
  if (!MakePipe(true, &inParent, &inChild) || !MakePipe(false, &outParent, &outChild) ||
      !MakePipe(false, &errParent, &errChild)) {
    AppendFailure(report, "CreatePipe");
  } else {
    // CreateProcess takes a writable command line, so it gets a copy.
    size_t length = strlen(commandLine);
    char* line = static_cast<char*>(ALLOC(length + 1));
    memcpy(line, commandLine, length + 1);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = inChild;
    startup.hStdOutput = outChild;
    startup.hStdError = errChild;
    BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, CREATE_SUSPENDED | NORMAL_PRIORITY_CLASS,
                                  nullptr, nullptr, &startup, &process);
    FREE(line);
    if (!started) {
      AppendFailure(report, "Exec");
    } else {
      ResumeThread(process.hThread);
      // The child alone holds its ends; its input ends at once.
      CloseIf(&inChild);
      // A write end left open in this process would keep the pipe alive, and the readers would not
      // see its end when the tool exits.
      CloseIf(&outChild);
      CloseIf(&errChild);
      CloseIf(&inParent);
      ReaderRec out = {outParent, report, &lock, {}};
      ReaderRec err = {errParent, report, &lock, {}};
      void* outThread = ExeThreadCreate(ReaderProc, &out, L"Reader");
      void* errThread = ExeThreadCreate(ReaderProc, &err, L"Reader");
      // The process comes first: if it has ended and the wait handle is set too, the lower index
      // wins and the run counts as a normal exit.
      HANDLE waits[2] = {process.hProcess, waitHandle};
      DWORD ended = WaitForMultipleObjects(waitHandle ? 2 : 1, waits, FALSE, INFINITE);
      bool exited = ended == WAIT_OBJECT_0;
      if (!exited) {
        // A set wait handle is a cancel and adds no message. Another result means the wait itself
        // failed, which is reported under the lock because the readers may still be appending.
        if (ended != WAIT_OBJECT_0 + 1) {
          EnterCriticalSection(&lock);
          DiagAppendf(report, "'%s' failed to end\n", commandLine);
          LeaveCriticalSection(&lock);
        }
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, NET_DIAG_READER_GRACE_MS);
      }
      // Joined before the exit code is written, so that line follows the tool's output and needs
      // no lock.
      JoinReader(outThread, true);
      JoinReader(errThread, true);
      DWORD code = 0;
      // Code 0 adds no line, while "exit 3" gives "exit code 3". A terminated tool is skipped
      // through exited, so its forced code 1 does not appear.
      if (exited && GetExitCodeProcess(process.hProcess, &code) && code)
        DiagAppendf(report, "'%s' exit code %d\n", commandLine, (int)code);
    }
  }
  CloseIf(&process.hProcess);
  CloseIf(&process.hThread);
  for (HANDLE* h : {&inParent, &inChild, &outParent, &outChild, &errParent, &errChild})
    CloseIf(h);
  DeleteCriticalSection(&lock);
}

// Copies the command line because the caller may reuse its buffer, as NetDiagRouteTest does. The
// report and the wait handle are passed on as they are and must outlive the thread.
void* NetDiagExecAsync(const char* commandLine, DiagReport* report, void* waitHandle) {
  ExecRec* e = static_cast<ExecRec*>(ALLOC(sizeof(ExecRec)));
  size_t length = strlen(commandLine);
  e->commandLine = static_cast<char*>(ALLOC(length + 1));
  memcpy(e->commandLine, commandLine, length + 1);
  e->report = report;
  e->waitHandle = waitHandle;
  return ExeThreadCreate(ExecProc, e, L"Exec");
}

void NetDiagRouteTest(DiagReport* report, unsigned count, const ExeAddr* addrs, const char* command,
                      void* waitHandle) {
  struct Trace {
    DiagReport report;
    void*      thread;
  };
  Trace* traces = new Trace[count];
  for (unsigned i = 0; i < count; ++i) {
    wchar_t address[32];
    ExeAddrToString(&addrs[i], address, 32, 0);
    char line[520];
    StrPrintfA(line, sizeof(line), "%s %S", command, address);
    traces[i].thread = NetDiagExecAsync(line, &traces[i].report, waitHandle);
  }
  for (unsigned i = 0; i < count; ++i) {
    // The traces run at the same time, but joining by index keeps address order even if a later
    // one ends first.
    ExeThreadJoin(traces[i].thread);
    if (traces[i].report.Count())
      DiagAppendf(report, "%s", traces[i].report.Ptr());
  }
  delete[] traces;
}
