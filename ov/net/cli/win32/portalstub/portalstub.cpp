// The project's own stand-in for the portal login library, for tests only
// (never shipped): the twelve entry points over a line protocol with the
// realm's portal endpoint ("PRTL", then one request line and one answer
// line per connection). Requests run on the library's own thread, which
// also delivers every notification: 0 after the log-in, 4 with the game
// accounts, 2 with a game token; 1 with the request kind when the portal
// asks for a secondary code ("SECOND <kind> <times>", each time once), 0
// after the code when the portal takes it.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "ov/net/cli/gcportal.h"

// Turns the exported requests into jobs that one worker thread carries out in order. An export
// copies its arguments into the ring and wakes Worker; Run then makes the exchange with the
// portal, and Notify calls back on that same thread. An initialise call must come first, since
// Start creates the lock, the event and the thread, and PortalDestroy ends them. The user id and
// the account names are stored before their notice goes out, so a client reads them once it has
// been notified.
#define PORTAL_API extern "C" __declspec(dllexport)

namespace {

enum Op { OP_LOGIN, OP_SECOND, OP_LIST, OP_TOKEN, OP_STOP };
// Holds its text by value, so the strings passed to an export need not outlive the call.
struct Job {
  Op   op;
  char a[128], b[128];
};
constexpr int kJobs = 16;

CRITICAL_SECTION s_lock;
HANDLE           s_wake;
HANDLE           s_thread;
Job              s_jobs[kJobs];
// s_head is the oldest job and s_count the number waiting; the next free slot is their sum modulo
// kJobs. With head 14 and count 3 that is 17 % 16 = 1.
int              s_head, s_count;
sockaddr_in      s_server;
GcPortalNotifyFn s_notify;
uintptr_t        s_user;
uint8_t          s_userId[16];
char             s_account[128];
wchar_t          s_names[8][64];
const wchar_t*   s_namePtrs[8];
uint32_t         s_nameCount;
volatile LONG    s_cancelled;

// Spaces, control characters below the space and non-ASCII characters become '_', because a space
// separates fields in the request line: "a b" is sent as "a_b". A null pointer gives an empty
// string, and text is cut at 127 characters.
void Narrow(char* to, const wchar_t* from) {
  int i = 0;
  for (; from && from[i] && i < 127; ++i)
    to[i] = from[i] < 0x80 && from[i] > ' ' ? (char)from[i] : '_';
  to[i] = 0;
}

void Push(Op op, const char* a, const char* b) {
  EnterCriticalSection(&s_lock);
  // A job that finds the ring full is not stored; the event is set either way.
  if (s_count < kJobs) {
    Job& j = s_jobs[(s_head + s_count++) % kJobs];
    j.op = op;
    snprintf(j.a, sizeof(j.a), "%s", a ? a : "");
    snprintf(j.b, sizeof(j.b), "%s", b ? b : "");
  }
  LeaveCriticalSection(&s_lock);
  SetEvent(s_wake);
}

// One request line, one answer line; false without an answer.
bool Ask(const char* line, char* answer, int capacity) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET)
    return false;
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&s_server), sizeof(s_server)) == 0;
  char request[300];
  int n = snprintf(request, sizeof(request), "PRTL%s\n", line);
  ok = ok && send(s, request, n, 0) == n;
  int got = 0;
  // Reads one byte at a time up to the newline and keeps one place for the terminator. If the
  // connection closes before a newline, the bytes received so far count as the answer.
  while (ok && got < capacity - 1) {
    int r = recv(s, answer + got, 1, 0);
    if (r != 1 || answer[got] == '\n')
      break;
    ++got;
  }
  // After a failed connect this leaves an empty string, which ErrorOf turns into 1.
  answer[got] = 0;
  closesocket(s);
  return ok && got > 0;
}

// Runs on the worker thread. The data block lives on this stack frame, so the receiver must copy
// what it needs before returning. values is either null or as large as d.values.
void Notify(uint32_t code, uint16_t error, const uint32_t* values, const wchar_t* const* accounts) {
  if (s_cancelled || !s_notify)
    return;
  GcPortalNotifyData d = {};
  d.error = error;
  if (values)
    memcpy(d.values, values, sizeof(d.values));
  d.accounts = accounts;
  s_notify(code, s_user, &d);
}

// "ERR 42" gives 42. Text of another form, or an explicit 0, gives 1, because 0 would read as
// success.
uint16_t ErrorOf(const char* answer) {
  unsigned e = 0;
  return sscanf(answer, "ERR %u", &e) == 1 && e ? (uint16_t)e : 1;
}

// Takes two digits per byte, so text must have 32 characters to fill out: "0A1F" begins 0x0A,
// 0x1F.
void Hex(const char* text, uint8_t out[16]) {
  for (int i = 0; i < 16; ++i) {
    unsigned v = 0;
    sscanf(text + 2 * i, "%2x", &v);
    out[i] = (uint8_t)v;
  }
}

void Run(const Job& j) {
  char line[300], answer[512];
  switch (j.op) {
    case OP_LOGIN: {
      snprintf(line, sizeof(line), "LOGIN %s %s", j.a, j.b);
      unsigned kind = 0, times = 0;
      const bool answered = Ask(line, answer, sizeof(answer));
      if (answered && !strncmp(answer, "OK ", 3)) {
        Hex(answer + 3, s_userId);
        Notify(0, 0, nullptr, nullptr);
      } else if (answered && sscanf(answer, "SECOND %u %u", &kind, &times) == 2) {
        const uint32_t values[4] = {kind, 0, 0, 0};
        // Repeats the request for a code as often as the portal's answer says, but at most four
        // times.
        for (unsigned i = 0; i < times && i < 4; ++i)
          Notify(1, 0, values, nullptr);
      } else {
        Notify(0, ErrorOf(answer), nullptr, nullptr);
      }
      break;
    }
    case OP_SECOND: {
      snprintf(line, sizeof(line), "SECOND %s %s", j.a, j.b);
      if (Ask(line, answer, sizeof(answer)) && !strncmp(answer, "OK ", 3)) {
        Hex(answer + 3, s_userId);
        Notify(0, 0, nullptr, nullptr);
      } else {
        Notify(0, ErrorOf(answer), nullptr, nullptr);
      }
      break;
    }
    case OP_LIST: {
      snprintf(line, sizeof(line), "LIST %s", j.a);
      unsigned count = 0;
      int at = 0;
      // %n is not counted in sscanf's result, so 1 means success. For "ACCOUNTS 2 Aria Bram", at
      // becomes 10, the space before the first name.
      if (!Ask(line, answer, sizeof(answer)) || sscanf(answer, "ACCOUNTS %u%n", &count, &at) != 1) {
        Notify(4, ErrorOf(answer), nullptr, nullptr);
        break;
      }
      s_nameCount = 0;
      const char* p = answer + at;
      // Each round skips one space and copies one name. It keeps up to 8 names of 63 characters;
      // after a longer name p is not on a space, so the loop ends there.
      while (*p == ' ' && s_nameCount < 8) {
        ++p;
        int k = 0;
        for (; p[k] && p[k] != ' ' && k < 63; ++k)
          s_names[s_nameCount][k] = (wchar_t)p[k];
        s_names[s_nameCount][k] = 0;
        s_namePtrs[s_nameCount] = s_names[s_nameCount];
        ++s_nameCount;
        p += k;
      }
      uint32_t values[4] = {0, count, 0, 0};
      Notify(4, 0, values, s_namePtrs);
      break;
    }
    case OP_TOKEN: {
      snprintf(line, sizeof(line), "TOKEN %s %s", j.a, j.b);
      if (Ask(line, answer, sizeof(answer)) && !strncmp(answer, "TOKEN ", 6)) {
        uint8_t token[16];
        Hex(answer + 6, token);
        uint32_t values[4];
        // The sixteen token bytes travel unchanged in the four value words; they are not numbers
        // to be byte-swapped.
        memcpy(values, token, 16);
        Notify(2, 0, values, nullptr);
      } else {
        Notify(2, ErrorOf(answer), nullptr, nullptr);
      }
      break;
    }
    default:
      break;
  }
}

DWORD WINAPI Worker(void*) {
  for (;;) {
    WaitForSingleObject(s_wake, INFINITE);
    // The event resets itself and several signals can merge into one, so each wake-up empties the
    // ring before waiting again.
    for (;;) {
      Job j;
      EnterCriticalSection(&s_lock);
      bool any = s_count > 0;
      if (any) {
        j = s_jobs[s_head];
        s_head = (s_head + 1) % kJobs;
        --s_count;
      }
      // Released before Run, so that exports can queue further jobs while a network exchange is
      // under way, including from inside a notification.
      LeaveCriticalSection(&s_lock);
      if (!any)
        break;
      // The stop job waits its turn, so jobs queued before it still run, though their notices are
      // dropped once PortalDestroy has set s_cancelled.
      if (j.op == OP_STOP)
        return 0;
      Run(j);
    }
  }
}

void Start(uint32_t addr, uint16_t portNetworkOrder) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  InitializeCriticalSection(&s_lock);
  s_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  s_server = {};
  s_server.sin_family = AF_INET;
  s_server.sin_addr.s_addr = addr;
  s_server.sin_port = portNetworkOrder;
  s_thread = CreateThread(nullptr, 0, Worker, nullptr, 0, nullptr);
}

}  // namespace

PORTAL_API void PortalInitialize(uint32_t port) { Start(htonl(INADDR_LOOPBACK), htons((u_short)port)); }

PORTAL_API void PortalInitializeWithParams(uint32_t, uint32_t, const void* address24, uint32_t port,
                                           const wchar_t*) {
  const uint8_t* a = static_cast<const uint8_t*>(address24);
  uint32_t addr;
  // The IPv4 address sits four bytes into the block, already in network order. Zero selects the
  // loopback address.
  memcpy(&addr, a + 4, 4);
  Start(addr ? addr : htonl(INADDR_LOOPBACK), htons((u_short)port));
}

PORTAL_API void PortalStartCleanup() { InterlockedExchange(&s_cancelled, 1); }

PORTAL_API void PortalDestroy() {
  if (!s_thread)
    return;
  InterlockedExchange(&s_cancelled, 1);
  Push(OP_STOP, nullptr, nullptr);
  // The lock and the event may go only after the worker has ended, since it uses both until then.
  // A call from within a notification would wait for its own thread.
  WaitForSingleObject(s_thread, INFINITE);
  CloseHandle(s_thread);
  CloseHandle(s_wake);
  DeleteCriticalSection(&s_lock);
  s_thread = nullptr;
  WSACleanup();
}

PORTAL_API void PortalRegisterNotify(GcPortalNotifyFn proc, uintptr_t user) {
  s_notify = proc;
  s_user = user;
}

PORTAL_API void PortalLogin(const wchar_t* account, const wchar_t* password, const wchar_t*) {
  // Lifts an earlier cancellation; without this, notices for the new log-in would be dropped.
  InterlockedExchange(&s_cancelled, 0);
  char a[128], p[128];
  Narrow(a, account);
  Narrow(p, password);
  // Kept because the later requests for the code, the list and the token name the account again.
  memcpy(s_account, a, sizeof(a));
  Push(OP_LOGIN, a, p);
}

// The code (wide text) and the check box's state.
PORTAL_API void PortalLoginSecondaryAuth(uintptr_t code, uintptr_t remember) {
  char c[128], b[128];
  Narrow(c, reinterpret_cast<const wchar_t*>(code));
  // An empty code is sent as "-" so the line keeps its number of fields: no code and no tick gives
  // "- 0".
  snprintf(b, sizeof(b), "%s %u", c[0] ? c : "-", remember ? 1u : 0u);
  Push(OP_SECOND, s_account, b);
}

PORTAL_API void PortalGetUserId(uint8_t out[16]) { memcpy(out, s_userId, 16); }

PORTAL_API void PortalListGameAccounts(uintptr_t) { Push(OP_LIST, s_account, nullptr); }

PORTAL_API void PortalRequestGameToken(const wchar_t* name) {
  char n[128];
  Narrow(n, name);
  Push(OP_TOKEN, s_account, n);
}

#ifndef PORTAL_STUB_PARTIAL  // the partial library lacks this entry point
// Does not interrupt an exchange in progress or empty the ring; it only keeps later notices from
// going out until the next PortalLogin.
PORTAL_API void PortalCancelLogin() { InterlockedExchange(&s_cancelled, 1); }
#endif

PORTAL_API uint32_t PortalGetGameAccountList(uint32_t out[2]) {
  out[0] = s_nameCount;
  out[1] = 0;
  return s_nameCount;
}
