// The rows of the diagnostics: system tools, the external address, the
// servers' ports, route traces and the DirectX report, one after another.
#include "net/diaglib/win32/diagrun.h"

#include <windows.h>

#include "base/os/addr.h"
#include "base/rtl/cmdline.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/str.h"
#include "net/diaglib/win32/diagexec.h"
#include "net/diaglib/win32/diagnet.h"

namespace {

// The caller writes the report's head with NetDiagBeginReport, which also yields the system class,
// and passes that to NetDiagRunRows with a table of rows. The rows run one after another on the
// calling thread; RunRow repeats a row's test for each of its hosts and picks the test by kind.
// The report passes through all of them, and the optional mark callback tells the caller when a
// row starts and ends. The cancel flag is checked between rows and between hosts, while the tests
// watch the cancel event themselves.
const char* const kLabels[NET_DIAG_TESTS] = {
    "Gathering adapter settings",   "Detecting network connections", "Discovering external address",
    "Checking server connectivity", "Tracing network paths",         "Running DirectX diagnostic",
};

// One entry before the null, so a row that needs no host still runs once.
const char* const kNoHost[] = {"", nullptr};
const char* const kWebHosts[] = {"Diag.orvanta.example", nullptr};
const char* const kPortHosts[] = {"Diag.orvanta.example", "File1.orvanta.example", "Auth1.orvanta.example",
                                  "Gateway.orvanta.example", nullptr};
const char* const kRouteHosts[] = {"Diag.orvanta.example", nullptr};

// The first number selects the label and is passed to the mark callback; the order of the table is
// the order of the run.
const NetDiagRow kRows[] = {
    {0, NET_DIAG_COMMAND, "ipconfig /all", kNoHost},
    {1, NET_DIAG_COMMAND, "netstat -n", kNoHost},
    {2, NET_DIAG_WEB, nullptr, kWebHosts},
    {3, NET_DIAG_PORTS, nullptr, kPortHosts},
    {4, NET_DIAG_ROUTE, nullptr, kRouteHosts},
    {5, NET_DIAG_DIRECTX, nullptr, kNoHost},
};

const unsigned kProbePorts[] = {6112, 80};

void RunDirectX(DiagReport* report) {
  char folder[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof(folder), folder);
  // A length above the buffer size means the path did not fit. Without a temporary file the row
  // writes no result of its own.
  if (!length || length > sizeof(folder) || !GetTempFileNameA(folder, "OVT", 0, name))
    return;
  char line[284 + MAX_PATH];
  // The tool writes its report to the named file, not to its output, so the file is read back
  // afterwards.
  StrPrintfA(line, sizeof(line), "dxdiag /whql:off /t %s", name);
  NetDiagExec(line, report, NetDiagCancelEvent());
  wchar_t path[MAX_PATH + 1];
  // The name was made with the ANSI calls, while the file layer takes a wide path.
  MultiByteToWideChar(CP_ACP, 0, name, -1, path, MAX_PATH + 1);
  unsigned error = 0;
  HFile file = FileOpenPath(path, FILE_OPEN_READ, &error);
  if (file) {
    uint32_t bytes = 0;
    const void* data = FileReadAll(file, &bytes);
    DiagAppendBytes(report, data, bytes);
    FileFreeBuffer(file, data);
    FileClose(file);
  } else {
    DiagAppendf(report, "Error %u: unable to read file %S\n", error, path);
  }
  // GetTempFileNameA with 0 creates the file, so it is deleted here whether or not it could be
  // read.
  DeleteFileA(name);
}

void RunRow(DiagReport* report, const NetDiagRow& row, uint32_t osClass) {
  // A cancel lets the current host's test end and skips the remaining hosts.
  for (const char* const* host = row.hosts; *host && !NetDiagIsCancelled(); ++host) {
    switch (row.kind) {
      case NET_DIAG_COMMAND: {
        char line[520];
        StrPrintfA(line, sizeof(line), "%s %s", row.command, *host);
        NetDiagExec(line, report, NetDiagCancelEvent());
        break;
      }
      case NET_DIAG_WEB:
        NetDiagWebTest(report, *host, 80);
        break;
      case NET_DIAG_PORTS:
        NetDiagPortTest(report, *host, 2, kProbePorts);
        break;
      case NET_DIAG_ROUTE: {
        ExeAddr addrs[NET_DIAG_ADDRS];
        unsigned count = NetDiagLookup(*host, 80, addrs);
        if (!count) {
          DiagAppendf(report, "%s - address lookup failed\n", *host);
          break;
        }
        // A system class without a trace command adds nothing to the report.
        if (const char* command = DiagRouteCommand(osClass))
          NetDiagRouteTest(report, count, addrs, command, NetDiagCancelEvent());
        break;
      }
      case NET_DIAG_DIRECTX:
        RunDirectX(report);
        break;
      default:
        ASSERT_NO_DEFAULT(row.kind);
    }
  }
}

}  // namespace

const char* NetDiagTestLabel(uint32_t test) {
  // The label is taken by index, so a row's test number must be below NET_DIAG_TESTS.
  ASSERTMSG(test < NET_DIAG_TESTS, "s_testUi[test].testIndex == test");
  return kLabels[test];
}

const NetDiagRow* NetDiagGetRows(unsigned* count) {
  *count = (unsigned)arrsize(kRows);
  return kRows;
}

void NetDiagBeginReport(DiagReport* report, uint32_t* osClass) {
  DiagAppendf(report, "Tarnwick diagnostic utility [%u]\n\n", BuildGetNumber());
  OSVERSIONINFOA version = {};
  // GetVersionExA needs the structure's size filled in before the call.
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExA(&version);
  DiagAppendf(report, "Windows version: %u.%u\nBuild %u\n%s\n\n", (unsigned)version.dwMajorVersion,
              (unsigned)version.dwMinorVersion, (unsigned)version.dwBuildNumber, version.szCSDVersion);
  // A platform that is neither of the two is passed on as 0.
  uint32_t platform = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? DIAG_PLATFORM_9X
                      : version.dwPlatformId == VER_PLATFORM_WIN32_NT    ? (uint32_t)DIAG_PLATFORM_NT
                                                                         : 0u;
  *osClass = DiagOsClass(platform, version.dwMajorVersion, version.dwMinorVersion);
}

void NetDiagRunRows(DiagReport* report, const NetDiagRow* rows, unsigned count, uint32_t osClass,
                    NetDiagMarkProc mark, void* user) {
  // A cancel during a row still gives that row its time line and its end mark; the rows after it
  // are not started and get no heading.
  for (unsigned i = 0; i < count && !NetDiagIsCancelled(); ++i) {
    if (mark)
      mark(user, rows[i].test, 0);
    DiagAppendHeading(report, NetDiagTestLabel(rows[i].test));
    DWORD start = GetTickCount();
    RunRow(report, rows[i], osClass);
    // The unsigned difference stays right when the tick count wraps round to zero during the row.
    // 2340 ms are written as 2.34.
    DiagAppendf(report, "Completed in %3.2f seconds\n\n", (GetTickCount() - start) / 1000.0);
    if (mark)
      mark(user, rows[i].test, 1);
  }
  DiagAppendHeading(report, "Result");
  // Written after a cancel too, so the report has its result and end mark either way.
  DiagAppendf(report, "Test %s\n<EOF>\n", NetDiagIsCancelled() ? "canceled" : "complete");
}
