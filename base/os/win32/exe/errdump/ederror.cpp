// Assertion handler and crash reports.
//
// A report is narrow text built section by section in one block taken from
// virtual memory (the program heap may be what failed). Fatal reports are
// appended to "Tarnwick.log", shown in the crash dialog and followed by the
// minidump "Crash.dmp"; then the process ends at once. It does not go
// through the exit-time code: that joins worker threads, and a report made
// on one of them would wait for itself.
#include "base/os/err.h"

#include <windows.h>
#include <winsock2.h>
#include <dbghelp.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/os/clock.h"
#include "base/os/codepage.h"
#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/os/heap.h"
#include "base/os/ostime.h"
#include "base/os/sysinfo.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "errdialog.h"
#include "errwalk.h"

namespace {

// This is 524288 bytes. The text array has one byte more, so a report cut off exactly at this
// length still has room for its terminator.
constexpr unsigned kTextCapacity = 0x80000;
constexpr unsigned kBuildNumber = 37259;
const char kOwnFile[] = "base/os/win32/exe/errdump/ederror";

// Everything one report needs lives in this single block. Fresh pages from VirtualAlloc are zero,
// so length starts at 0, logPath is empty and text is terminated before the first append.
struct ReportBuffer {
  uint32_t length;
  wchar_t logPath[MAX_PATH];
  char text[kTextCapacity + 1];
};

// Extra sections: narrow text that every report copies at its end.
CStaticCritSect s_sectionLock;
// All added sections back to back, headers included, ready to copy. Adding one can move the block,
// so pointer and size are read and changed under s_sectionLock. s_sectionBytes leaves out the
// terminator.
char* s_sections;
size_t s_sectionBytes;

// Reports run one at a time; a fatal one never lets go.
volatile LONG s_reportOwner;

// FinishReport tests these bits, so they govern assertion and exception reports. A deadlock report
// shows no dialog and writes no dump whatever they say.
unsigned s_reportOptions;

}  // namespace

// ---------------------------------------------------------------------------
// Report text

static void AppendV(ReportBuffer* report, const char* format, va_list args) {
  // The count includes the terminator. At length 0x7FFFE two bytes are left and one character
  // still fits; from 0x7FFFF on, appends are dropped silently and the report simply ends there.
  unsigned left = kTextCapacity - report->length;
  if (left <= 1)
    return;
  char* start = report->text + report->length;
  int written = vsnprintf(start, left, format, args);
  if (written < 0)
    written = 0;
  // vsnprintf returns the length the whole text would have had, not what it stored. With 10 bytes
  // left and 25 characters wanted, 9 were stored, so length may grow by 9 and no more.
  if ((unsigned)written > left - 1)
    written = (int)(left - 1);
  // A bare line feed would break the report's lines: it becomes a space.
  for (int i = 0; i < written; ++i) {
    // The first character is compared with the last byte of the previous append, so a "\r\n" split
    // over two calls survives. "line one\nline two\r\nend" becomes "line one line two\r\nend".
    if (start[i] == '\n' && (i == 0 ? report->length == 0 || report->text[report->length - 1] != '\r'
                                    : start[i - 1] != '\r'))
      start[i] = ' ';
  }
  report->length += (unsigned)written;
  report->text[report->length] = 0;
}

static void Append(ReportBuffer* report, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendV(report, format, args);
  va_end(args);
}

// Character columns of dumps: printable bytes as they are, others as '.'.
static void AppendRaw(ReportBuffer* report, const uint8_t* bytes, unsigned count) {
  // A row goes in whole or not at all, unlike AppendV, which cuts. One byte stays reserved for the
  // terminator.
  if (report->length + count > kTextCapacity - 1)
    return;
  for (unsigned i = 0; i < count; ++i)
    report->text[report->length + i] = bytes[i] >= 32 && bytes[i] <= 126 ? (char)bytes[i] : '.';
  report->length += count;
  report->text[report->length] = 0;
}

// ErrReportAddSection formats its own header in this same shape, because it runs before any report
// exists. Change both together, or the added sections will look different from the built-in ones.
static void AppendHeader(ReportBuffer* report, const char* title) { Append(report, "*--> %s <--*\r\n", title); }

static ReportBuffer* ReportAlloc() {
  // Null on failure, and the entry points react differently: ErrAssert prints a short line
  // instead, ReportException gives up, and ErrReportDeadlock releases the report lock and returns.
  return static_cast<ReportBuffer*>(VirtualAlloc(nullptr, sizeof(ReportBuffer), MEM_COMMIT | MEM_RESERVE,
                                                 PAGE_READWRITE));
}

static void ReportFree(ReportBuffer* report) {
  if (report)
    VirtualFree(report, 0, MEM_RELEASE);
}

// ---------------------------------------------------------------------------
// Memory tests: each 16-byte line is checked before it is read.

static bool RangeReadable(uintptr_t address, size_t bytes) {
  // The end is the last byte itself, not one past it, so a range that finishes on the highest
  // address is still accepted. A range that wraps is refused: 16 bytes from 0xFFFFFFF8 on a 32-bit
  // process would end at 7, below the start.
  uintptr_t end = address + bytes - 1;
  if (end < address)
    return false;
  // VirtualQuery describes one run of pages with equal attributes. A range that crosses into the
  // next run needs another query there, so the loop goes on from region to region until the last
  // byte is covered.
  for (uintptr_t at = address;;) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof(info)))
      return false;
    // Reserved or free memory has no content to read, and touching a guard page raises an
    // exception of its own. Execute-only pages fail too, since their protection is not among the
    // readable ones listed.
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
        !(info.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                          PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)))
      return false;
    uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    // A region end of 0 means the region reaches the very top of the address space and the sum
    // wrapped, so the range is covered.
    if (regionEnd == 0 || regionEnd > end)
      return true;
    at = regionEnd;
  }
}

// ---------------------------------------------------------------------------
// Data folder and files

// A file of the data folder (the program's own folder until start-up sets another).
static void DataFilePath(const wchar_t* name, wchar_t* dest, unsigned chars) {
  wchar_t folder[MAX_PATH];
  InGetDataFolder(arrsize(folder), folder);
  // Folder, separator, name and terminator must all fit. With MAX_PATH (260) and the 12 characters
  // of "Tarnwick.log", a folder of 246 characters passes and one of 247 does not. An empty result
  // tells the callers to skip the file.
  if (!folder[0] || StrLen(folder) + 1 + StrLen(name) >= chars) {
    dest[0] = 0;
    return;
  }
  PathCombine(dest, folder, name, chars);
}

static void WriteLogFile(const ReportBuffer* report) {
  if (!report->logPath[0])
    return;
  // OPEN_ALWAYS keeps an existing log, and the seek to its end puts this report after the earlier
  // ones. If the file cannot be opened the report still goes on to the dialog.
  HANDLE file = OsCreateFile(report->logPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written;
  WriteFile(file, report->text, report->length, &written, nullptr);
  CloseHandle(file);
}

static void ExeFileName(char* dest, unsigned chars) {
  wchar_t path[MAX_PATH];
  DWORD length = OsGetModuleFileName(nullptr, path, MAX_PATH);
  // A return value equal to the buffer size means the path was cut, so it counts as a failure and
  // the name comes out empty.
  if (!length || length >= MAX_PATH)
    path[0] = 0;
  const wchar_t* name = path;
  // The name restarts after each separator, so the text behind the last one remains:
  // "C:\Games\Ov.exe" gives "Ov.exe".
  for (const wchar_t* p = path; *p; ++p) {
    if (*p == L'\\' || *p == L'/')
      name = p + 1;
  }
  OsStrToNarrow(dest, name, chars);
}

// ---------------------------------------------------------------------------
// Sections

static void AppendAppAndSystem(ReportBuffer* report) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The time is local time, and the last line reduces the application flags to 1 or 0: it tells
  // whether any are set, not which.
  Append(report,
         "App: %s\r\nBaseAddr: %p\r\nProgramId: %u\r\nBuild: %u\r\nWhen: %d/%d/%d %02d:%02d:%02d\r\n"
         "Flags: %#x\r\n\r\n",
         "Ov.exe", static_cast<void*>(GetModuleHandleW(nullptr)), ProgramGetId(), kBuildNumber, now.wMonth, now.wDay,
         now.wYear, now.wHour, now.wMinute, now.wSecond, OsGetAppFlags() ? 1u : 0u);

  char computer[129];
  DWORD computerChars = sizeof(computer);
  if (!GetComputerNameA(computer, &computerChars))
    strcpy(computer, "*unknown*");

  char addresses[256];
  addresses[0] = 0;
  WSADATA wsa;
  // Winsock counts start-ups, so this call and its WSACleanup leave the program's own use of
  // sockets as it was. If any step of the lookup fails, the address line stays empty and the
  // report goes on.
  if (WSAStartup(MAKEWORD(1, 1), &wsa) == 0) {
    char host[256];
    if (gethostname(host, sizeof(host)) == 0) {
      hostent* entry = gethostbyname(host);
      if (entry && entry->h_addrtype == AF_INET && entry->h_length == 4) {
        size_t used = 0;
        for (int i = 0; entry->h_addr_list[i]; ++i) {
          const uint8_t* a = reinterpret_cast<const uint8_t*>(entry->h_addr_list[i]);
          int n = snprintf(addresses + used, sizeof(addresses) - used, i ? " %u.%u.%u.%u" : "%u.%u.%u.%u", a[0],
                           a[1], a[2], a[3]);
          // An address that does not fit ends the list, and the terminator written after the loop
          // removes its partial text. Sixteen addresses of the longest form take 15 + 15 * 16 =
          // 255 characters and just fit; a seventeenth is dropped.
          if (n < 0 || used + (size_t)n >= sizeof(addresses))
            break;
          used += (size_t)n;
        }
        addresses[used] = 0;
      }
    }
    WSACleanup();
  }

  OsSystemInfo info;
  OsGetSystemSummary(&info);
#if defined(_WIN64)
  const char* bits = "64";
#else
  typedef BOOL(WINAPI * IsWow64Proc)(HANDLE, PBOOL);
  BOOL wow64 = FALSE;
  // The function is looked up by name, so a system without it does not stop the program from
  // loading. A missing function or a failed call counts as a 32-bit system.
  auto isWow64 = reinterpret_cast<IsWow64Proc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
  if (isWow64 && !isWow64(GetCurrentProcess(), &wow64))
    wow64 = FALSE;
  const char* bits = wow64 ? "64" : "32";
#endif
  AppendHeader(report, "System");
  // The vendor text is printed with a limit of 12 characters and so needs no terminator. The three
  // numbers after it are the signature's hex digits from bits 8, 4 and 0: 0x6A5 prints as 6:10:5.
  Append(report, "Name: %s\r\nIpAddr: %s\r\nProcessors: %u [%.*s:%d:%d:%d]\r\nOSVersion: %d.%d (%s bit)\r\n\r\n",
         computer, addresses, (unsigned)info.processorCount, 12, info.processorVendor,
         (info.processorSignature >> 8) & 15, (info.processorSignature >> 4) & 15, info.processorSignature & 15,
         info.osMajor, info.osMinor, bits);
}

static void AppendRegisterDump(ReportBuffer* report, const char* name, uintptr_t value) {
  // Rounding down to a multiple of four aligns the words that are read. For 0x1006 the centre is
  // 0x1004 and the six lines start at 0xFE4 to 0x1034.
  uintptr_t centre = value & ~(uintptr_t)3;
  for (int offset = -32; offset <= 48; offset += 16) {
    uintptr_t line = centre + (intptr_t)offset;
    // A register may hold any number, not just a pointer. Lines are tested one by one, so those on
    // a readable page still print when the neighbouring page is not mapped.
    if (!RangeReadable(line, 16))
      continue;
    const uint32_t* words = reinterpret_cast<const uint32_t*>(line);
    Append(report, "%s%+ 3d %p  %08x %08x %08x %08x \r\n", name, offset, reinterpret_cast<void*>(line), words[0],
           words[1], words[2], words[3]);
  }
}

// Writes the registers and the Code, Trace and Stack sections of one thread. The context must
// belong to the given thread, because the walker gets both. With dumps false the memory around the
// registers is left out, which the stack overflow report uses.
static void AppendThread(ReportBuffer* report, ErrStackWalker* walker, const wchar_t* name, HANDLE thread,
                         const CONTEXT* context, bool dumps) {
  char narrowName[128];
  // A null name becomes empty. The name stands directly before the word "Thread", so L"Idle" gives
  // a title starting with "IdleThread".
  OsStrToNarrow(narrowName, name ? name : L"", sizeof(narrowName));
#if defined(_WIN64)
  Append(report,
         "*--> %sThread %#x <--*\r\n"
         "rax=%016llx rbx=%016llx rcx=%016llx rdx=%016llx\r\n"
         "rsi=%016llx rdi=%016llx r8=%016llx r9=%016llx\r\n"
         "r10=%016llx r11=%016llx r12=%016llx r13=%016llx\r\n"
         "r14=%016llx r15=%016llx\r\n"
         "rip=%016llx rsp=%016llx rbp=%016llx\r\n"
         "cs=%04lx ss=%04lx ds=%04lx es=%04lx fs=%04lx gs=%04lx efl=%08lx\r\n\r\n",
         narrowName, (unsigned)GetThreadId(thread), context->Rax, context->Rbx, context->Rcx, context->Rdx,
         context->Rsi, context->Rdi, context->R8, context->R9, context->R10, context->R11, context->R12,
         context->R13, context->R14, context->R15, context->Rip, context->Rsp, context->Rbp,
         (unsigned long)context->SegCs, (unsigned long)context->SegSs, (unsigned long)context->SegDs,
         (unsigned long)context->SegEs, (unsigned long)context->SegFs, (unsigned long)context->SegGs,
         (unsigned long)context->EFlags);
  // The stack pointer is not in this list because the memory it points to gets a section of its
  // own below.
  const struct {
    const char* name;
    uintptr_t value;
  } registers[] = {{"rax", context->Rax}, {"rbx", context->Rbx}, {"rcx", context->Rcx},
                   {"rdx", context->Rdx}, {"rsi", context->Rsi}, {"rdi", context->Rdi}};
  uintptr_t ip = context->Rip, sp = context->Rsp;
#else
  Append(report,
         "*--> %sThread %#x <--*\r\n"
         "eax=%08lx ebx=%08lx ecx=%08lx edx=%08lx esi=%08lx edi=%08lx\r\n"
         "eip=%08lx esp=%08lx ebp=%08lx\r\n"
         "cs=%04lx ss=%04lx ds=%04lx es=%04lx fs=%04lx gs=%04lx efl=%08lx\r\n\r\n",
         narrowName, (unsigned)GetThreadId(thread), (unsigned long)context->Eax, (unsigned long)context->Ebx,
         (unsigned long)context->Ecx, (unsigned long)context->Edx, (unsigned long)context->Esi,
         (unsigned long)context->Edi, (unsigned long)context->Eip, (unsigned long)context->Esp,
         (unsigned long)context->Ebp, (unsigned long)context->SegCs, (unsigned long)context->SegSs,
         (unsigned long)context->SegDs, (unsigned long)context->SegEs, (unsigned long)context->SegFs,
         (unsigned long)context->SegGs, (unsigned long)context->EFlags);
  const struct {
    const char* name;
    uintptr_t value;
  } registers[] = {{"eax", context->Eax}, {"ebx", context->Ebx}, {"ecx", context->Ecx},
                   {"edx", context->Edx}, {"esi", context->Esi}, {"edi", context->Edi}};
  uintptr_t ip = context->Eip, sp = context->Esp;
#endif
  if (dumps) {
    for (const auto& r : registers)
      AppendRegisterDump(report, r.name, r.value);
  }
  Append(report, "\r\n");

  AppendHeader(report, "Code");
  // Six lines cover the bytes from 32 before the instruction pointer to 63 after it, so the
  // current instruction starts the third line. After a jump to a bad address, unreadable lines are
  // left out one by one.
  for (int line = 0; line < 6; ++line) {
    uintptr_t at = ip - 32 + (uintptr_t)line * 16;
    if (!RangeReadable(at, 16))
      continue;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(at);
    Append(report,
           "%p  %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x ",
           reinterpret_cast<void*>(at), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
           b[12], b[13], b[14], b[15]);
    AppendRaw(report, b, 16);
    Append(report, "\r\n");
  }
  Append(report, "\r\n");

  AppendHeader(report, "Trace");
  // At most 100 frames are listed, which also bounds the trace of a runaway recursion.
  ErrStackFrame frames[100];
  unsigned count = ErrStackWalk(walker, thread, context, frames, 100);
  for (unsigned i = 0; i < count; ++i) {
    const ErrStackFrame& f = frames[i];
#if defined(_WIN64)
    Append(report, "Pc:%016llx Fr:%016llx Rt:%016llx Arg:%016llx %016llx %016llx %016llx \r\n", f.pc, f.frame,
           f.ret, f.args[0], f.args[1], f.args[2], f.args[3]);
#else
    Append(report, "Pc:%08x Fr:%08x Rt:%08x Arg:%08x %08x %08x %08x \r\n", (unsigned)f.pc, (unsigned)f.frame,
           (unsigned)f.ret, (unsigned)f.args[0], (unsigned)f.args[1], (unsigned)f.args[2], (unsigned)f.args[3]);
#endif
  }
  Append(report, "\r\n");

  AppendHeader(report, "Stack");
  // Up to 64 lines, 1024 bytes, from the stack pointer towards higher addresses. The first
  // unreadable line ends the dump, where the code dump merely skips it, as what lies past the
  // stack's end is not part of it.
  for (unsigned line = 0; line < 64; ++line) {
    uintptr_t at = sp + (uintptr_t)line * 16;
    if (!RangeReadable(at, 16))
      break;
    const uint32_t* w = reinterpret_cast<const uint32_t*>(at);
    Append(report, "%p  %08x %08x %08x %08x ", reinterpret_cast<void*>(at), w[0], w[1], w[2], w[3]);
    AppendRaw(report, reinterpret_cast<const uint8_t*>(at), 16);
    Append(report, "\r\n");
  }
  Append(report, "\r\n");
}

static void AppendErrorLogs(ReportBuffer* report) {
  AppendHeader(report, "Error Logs");
  // The lambda captures nothing, so that it can be passed as a plain function; the report travels
  // through param instead. Going through Append also keeps a message with bare line feeds on one
  // line.
  ErrAppendLogMessages([](void* param, int severity, const char* text) {
    Append(static_cast<ReportBuffer*>(param), "(%u) %s\r\n", (unsigned)severity, text);
  }, report);
  Append(report, "\r\n");
}

static void AppendExtraSections(ReportBuffer* report) {
  // The lock is held for the whole copy, as an ErrReportAddSection on another thread could
  // otherwise move the block in the middle of it.
  CCritSectScope lock(&s_sectionLock);
  if (!s_sections)
    return;
  size_t room = kTextCapacity - report->length;
  // The text is copied as it is, not through Append, so bare line feeds in a section survive. What
  // does not fit is cut, and a full report puts its terminator in the extra last byte of the text
  // array.
  size_t bytes = s_sectionBytes < room ? s_sectionBytes : room;
  memcpy(report->text + report->length, s_sections, bytes);
  report->length += (unsigned)bytes;
  report->text[report->length] = 0;
}

// ---------------------------------------------------------------------------
// Finishing

static void WriteMiniDump(EXCEPTION_POINTERS* pointers, DWORD threadId) {
  // Loading the library at run time means that a machine without it, or with one that lacks the
  // function, loses just the dump.
  HMODULE library = LoadLibraryW(L"DbgHelp.dll");
  if (!library)
    return;
  typedef BOOL(WINAPI * WriteDumpProc)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                       PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
  auto writeDump =
      reinterpret_cast<WriteDumpProc>(reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump")));
  wchar_t path[MAX_PATH];
  DataFilePath(L"Crash.dmp", path, MAX_PATH);
  if (writeDump && path[0]) {
    // CREATE_ALWAYS replaces the previous dump, so the file belongs to the latest report while the
    // log keeps them all.
    HANDLE file = OsCreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // The thread id is passed in because the dump may be written by another thread than the one
      // that failed. FALSE says that the pointers are addresses in this process.
      MINIDUMP_EXCEPTION_INFORMATION exception{threadId, pointers, FALSE};
      // Assertions have no exception record, so their dump is written without exception
      // information.
      writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithIndirectlyReferencedMemory,
                pointers ? &exception : nullptr, nullptr, nullptr);
      CloseHandle(file);
    }
  }
  FreeLibrary(library);
}

// True when the report buffer must be kept: a mail thread still uses it.
static bool FinishReport(ReportBuffer* report, const char* kind, const char* file, unsigned line,
                         EXCEPTION_POINTERS* pointers, DWORD threadId) {
  // The log comes first, so the report is on disk even if hiding the window, the dump or the
  // dialog does not come back.
  WriteLogFile(report);
  ExeHideTopmostWindow();
  char exeName[MAX_PATH];
  ExeFileName(exeName, sizeof(exeName));
  // The record borrows the report text and the local exeName rather than owning them. With the
  // dialog turned off, mailBusy stays false from this initialisation.
  ErrDialogRecord record{};
  record.kind = kind;
  record.file = file;
  record.line = line;
  record.capacity = kTextCapacity;
  record.text = report->text;
  record.exeName = exeName;
  // The dump is written before the dialog so that the user's answer ends
  // the process at once.
  if (!(s_reportOptions & ERR_REPORT_NO_MINIDUMP))
    WriteMiniDump(pointers, threadId);
  if (!(s_reportOptions & ERR_REPORT_NO_DIALOG))
    ErrShowCrashDialog(&record);
  return record.mailBusy;
}

// Writes the first lines of a fatal report to standard error too, where a
// test harness that started this process reads them.
static void EchoToStderr(const ReportBuffer* report, unsigned bytes) {
  // Callers pass the length the report has right after its headline. A process without a standard
  // error stream skips the echo.
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!err || err == INVALID_HANDLE_VALUE)
    return;
  DWORD written;
  WriteFile(err, report->text, bytes < report->length ? bytes : report->length, &written, nullptr);
}

// Takes the report lock. A second report on the same thread (a failure
// inside the report code) ends the process at once; another thread waits.
static void EnterReport() {
  // Thread ids are not zero, so 0 can stand for a free lock.
  LONG self = (LONG)GetCurrentThreadId();
  for (;;) {
    // The exchange stores this thread's id if the lock was free, and in both cases returns the
    // previous owner, so testing and taking are one step.
    LONG owner = InterlockedCompareExchange(&s_reportOwner, self, 0);
    if (owner == 0)
      return;
    // Without this test a failure inside the report code would wait for a lock that its own thread
    // holds.
    if (owner == self)
      TerminateProcess(GetCurrentProcess(), 1);
    Sleep(10);
  }
}

// The deadlock report is the one caller, because the program goes on after it. Fatal reports keep
// the lock until the process is gone, so that threads waiting to report cannot start one
// meanwhile.
static void LeaveReport() { InterlockedExchange(&s_reportOwner, 0); }

[[noreturn]] static void EndProcess(unsigned exitCode) {
  // The crash flags: no exit-time leak report.
  ExeHeapSkipLeakReport();
  // TerminateProcess skips the C library's exit code, which would otherwise write out buffered
  // streams, so they are flushed here.
  fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), exitCode);
  ExitProcess(exitCode);
}

// ---------------------------------------------------------------------------
// Entry points

__attribute__((noinline)) void ErrAssert(const char* expr, const char* file, unsigned line) {
  // The registers are captured before anything else, above all before a possible wait for the
  // lock, so that the trace starts at the failing call. Fields that the capture leaves alone read
  // as zero.
  CONTEXT context;
  memset(&context, 0, sizeof(context));
  RtlCaptureContext(&context);
  EnterReport();
  if (!file)
    file = kOwnFile;
  if (!expr)
    expr = "";

  ReportBuffer* report = ReportAlloc();
  // Without a block there is no log, dialog or dump: the headline goes to standard error from a
  // small stack buffer and the process ends with code 1.
  if (!report) {
    char text[1024];
    int n = snprintf(text, sizeof(text), "Assertion: %s\r\n%s(%u)\r\n", expr, file, line);
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, n > 0 ? (DWORD)n : 0, &written, nullptr);
    EndProcess(1);
  }
  DataFilePath(L"Tarnwick.log", report->logPath, MAX_PATH);
  AppendHeader(report, "Crash");
  Append(report, "%s: %s\r\n%s(%d)\r\n", "Assertion", expr, file, (int)line);
  // The echo comes before the slower sections, so standard error receives just the headline lines.
  EchoToStderr(report, report->length);

  ErrStackWalker* walker = ErrStackWalkerOpen();
  AppendAppAndSystem(report);
  AppendThread(report, walker, L"", GetCurrentThread(), &context, true);
  AppendErrorLogs(report);
  AppendExtraSections(report);
  bool keep = FinishReport(report, "Assertion", file, line, nullptr, GetCurrentThreadId());
  ErrStackWalkerClose(walker);
  // A mail thread that would not stop still reads the text, so the block stays mapped until the
  // process ends.
  if (!keep)
    ReportFree(report);
  EndProcess(1);
}

namespace {
// The failing thread of an exception report (which may run on another).
struct ExceptionJob {
  EXCEPTION_POINTERS* pointers;
  // For a stack overflow this is a real handle, since the pseudo handle from GetCurrentThread
  // would mean the reporting thread once that one uses it.
  HANDLE thread;
  DWORD threadId;
};
}  // namespace

static void ReportException(const ExceptionJob& job, bool stackOverflow) {
  EXCEPTION_POINTERS* pointers = job.pointers;
  EXCEPTION_RECORD* exception = pointers->ExceptionRecord;
  ReportBuffer* report = ReportAlloc();
  // Nothing is written in this case; the caller still ends the process with the exception code.
  if (!report)
    return;
  DataFilePath(L"Tarnwick.log", report->logPath, MAX_PATH);
  AppendHeader(report, "Crash");
  Append(report, "%s: %08x %s\r\n", "Exception", (unsigned)exception->ExceptionCode, "");
  // An access violation carries two parameters: the kind of access and the address. A read from
  // address 16 gives "Memory at address 00000010 could not be read".
  if (exception->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && exception->NumberParameters >= 2) {
    // At least eight digits, all of them on a 64-bit process.
    Append(report, "Memory at address %08llx could not be %s\r\n",
           (unsigned long long)exception->ExceptionInformation[1],
           exception->ExceptionInformation[0] ? "written" : "read");
  }
  EchoToStderr(report, report->length);
  ErrStackWalker* walker = ErrStackWalkerOpen();
  AppendAppAndSystem(report);
  // The context comes from the exception record, because the registers at this point are already
  // those of the handler.
  AppendThread(report, walker, L"", job.thread, pointers->ContextRecord, !stackOverflow);
  AppendErrorLogs(report);
  AppendExtraSections(report);
  // An exception has no source position, so the record names this file and this line instead.
  bool keep = FinishReport(report, "Exception", kOwnFile, __LINE__, pointers, job.threadId);
  ErrStackWalkerClose(walker);
  if (!keep)
    ReportFree(report);
}

// A stack overflow leaves too little stack for the report: it runs on a
// fresh thread while the failing one waits.
static DWORD WINAPI OverflowReportThread(void* param) {
  // The job lives in the frame of ErrReportException, which waits for this thread to finish, so
  // the pointer stays valid.
  ReportException(*static_cast<ExceptionJob*>(param), true);
  return 0;
}

long ErrReportException(_EXCEPTION_POINTERS* pointers) {
  EXCEPTION_RECORD* exception = pointers->ExceptionRecord;
  // The instruction is one byte long and the saved address points at it, so adding one resumes
  // behind it; otherwise it would trap again without end. This happens before the report lock is
  // taken.
  if (exception->ExceptionCode == EXCEPTION_BREAKPOINT) {
    // A breakpoint instruction compiled into the program is stepped over.
#if defined(_WIN64)
    pointers->ContextRecord->Rip += 1;
#else
    pointers->ContextRecord->Eip += 1;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  EnterReport();
  DWORD code = exception->ExceptionCode;
  ExceptionJob job{pointers, GetCurrentThread(), GetCurrentThreadId()};
  if (code == EXCEPTION_STACK_OVERFLOW) {
    HANDLE self = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
      job.thread = self;
    // The new thread gets 1 MB of stack (1 << 20). If it cannot be created the process ends
    // without a report.
    HANDLE thread = CreateThread(nullptr, 1 << 20, OverflowReportThread, &job, 0, nullptr);
    if (thread) {
      // The job and the exception data lie on this thread's stack, so it must not go on before the
      // report is finished.
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  } else {
    ReportException(job, false);
  }
  // The exception code becomes the exit code, so a parent process sees 0xC0000005 for an access
  // violation.
  EndProcess(code);
}

long ErrExceptionFilter(_EXCEPTION_POINTERS* pointers) { return ErrReportException(pointers); }

// The one report that returns to its caller. It goes to the log alone, and the thread handles
// remain the caller's.
void ErrReportDeadlock(const ErrThreadEntry* threads, unsigned count) {
  EnterReport();
  ReportBuffer* report = ReportAlloc();
  if (!report) {
    LeaveReport();
    return;
  }
  DataFilePath(L"Tarnwick.log", report->logPath, MAX_PATH);
  AppendHeader(report, "Crash");
  Append(report, "%s\r\n", "Check Deadlock");
  ErrStackWalker* walker = ErrStackWalkerOpen();
  AppendAppAndSystem(report);

  // The registers are read while the threads stand still; the sections are
  // written after they go on, since writing them takes locks (the heap's,
  // the loader's) that a suspended thread may hold.
  CONTEXT* contexts = static_cast<CONTEXT*>(
      VirtualAlloc(nullptr, (count ? count : 1) * sizeof(CONTEXT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (contexts) {
    DWORD self = GetCurrentThreadId();
    // Threads are compared by id, since a duplicated handle has another value than the pseudo
    // handle. Suspending the calling thread would leave nobody to resume the others.
    auto isSelf = [self](HANDLE thread) { return GetThreadId(thread) == self; };
    // All threads are stopped before the first is read, so the contexts show the same moment.
    // Nothing between here and the resume loop may allocate or write to the report.
    for (unsigned i = 0; i < count; ++i) {
      if (!isSelf(threads[i].thread))
        SuspendThread(threads[i].thread);
    }
    for (unsigned i = 0; i < count; ++i) {
      memset(&contexts[i], 0, sizeof(CONTEXT));
      // The flags select which registers are read. Setting them to 0 after a failed read marks the
      // entry, and the writing loop then leaves that thread out.
      contexts[i].ContextFlags = CONTEXT_FULL;
      if (isSelf(threads[i].thread))
        RtlCaptureContext(&contexts[i]);
      else if (!GetThreadContext(threads[i].thread, &contexts[i]))
        contexts[i].ContextFlags = 0;
    }
    for (unsigned i = 0; i < count; ++i) {
      if (!isSelf(threads[i].thread))
        ResumeThread(threads[i].thread);
    }
    // A deadlocked thread stays where it was after being resumed, so its stack still matches the
    // registers saved above.
    for (unsigned i = 0; i < count; ++i) {
      if (contexts[i].ContextFlags)
        AppendThread(report, walker, threads[i].name, threads[i].thread, &contexts[i], true);
    }
    VirtualFree(contexts, 0, MEM_RELEASE);
  }
  WriteLogFile(report);
  // No dialog was shown, so no mail thread can be using the text.
  ReportFree(report);
  ErrStackWalkerClose(walker);
  LeaveReport();
}

void ErrSetReportOptions(unsigned flags) { s_reportOptions = flags; }

void ErrReportAddSection(const char* title, const char* text) {
  char head[512];
  int headBytes = snprintf(head, sizeof(head), "*--> %s <--*\r\n", title ? title : "");
  if (headBytes < 0)
    return;
  // An overlong title is cut at 511 bytes, since snprintf returns the full length and not the
  // stored one.
  if ((size_t)headBytes >= sizeof(head))
    headBytes = (int)sizeof(head) - 1;
  size_t textBytes = text ? strlen(text) : 0;
  CCritSectScope lock(&s_sectionLock);
  // Title "Extra" makes a 17-byte header; with 22 bytes of text and the closing line end the block
  // grows by 41. One more byte is allocated for the terminator but not counted, so the next
  // section overwrites it.
  size_t grown = s_sectionBytes + (size_t)headBytes + textBytes + 2;
  s_sections = static_cast<char*>(MemRealloc(s_sections, grown + 1, 0, __FILE__, __LINE__));
  memcpy(s_sections + s_sectionBytes, head, (size_t)headBytes);
  if (textBytes)
    memcpy(s_sections + s_sectionBytes + headBytes, text, textBytes);
  memcpy(s_sections + grown - 2, "\r\n", 2);
  s_sections[grown] = 0;
  s_sectionBytes = grown;
}
