// Host lookup on the thread "ExeLookup" (WSAAsyncGetHostByName on a hidden
// window) and the parsing of IPv4 socket addresses.
#include "base/os/addr.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>

#include "base/os/critsect.h"
#include "base/os/exe.h"
#include "base/os/thread.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

// Resolves host names without blocking the caller for the reply, and parses IPv4 addresses with a
// port. ExeAddrLookup puts a record on the pending list and starts a Winsock request whose reply
// is posted to a hidden window; the thread owning that window finds the record by its request
// handle, unlinks it and calls the completion. Refused and cancelled lookups take the same path
// through a posted failure. The lookup lock guards the list, the ids and the request handles.
// ExeLookupShutdown stops the thread, which first completes what is pending. ExeAddrParse stands
// apart and touches no shared state.
enum : unsigned {
  WM_LOOKUP_STOP   = 0x8000,
  WM_LOOKUP_RESULT = 0x8001,  // wParam: request handle; HIWORD(lParam): error
  LOOKUP_NAME_CHARS = 128,
  LOOKUP_BUFFER_BYTES = 1024,
};

namespace {
struct Lookup {
  Lookup*       next;
  Lookup*       prev;
  bool          linked;
  uint32_t      cancelId;
  // Null once the lookup is refused or cancelled; a failure message with handle 0 then takes its
  // place.
  HANDLE        request;
  ExeLookupProc proc;
  unsigned      port;
  uint32_t      value;
  wchar_t       name[LOOKUP_NAME_CHARS];
  // Winsock writes the host entry here, so the record must not be freed while its request is
  // active.
  char          buffer[LOOKUP_BUFFER_BYTES];
};
}  // namespace

// Lookup lock: the pending list and the cancel-id counter.
__attribute__((init_priority(200))) static CStaticCritSect s_lookupLock;
static Lookup*  s_first;
static Lookup*  s_last;
static HWND     s_lookupWindow;
static void*    s_thread;
static HANDLE   s_readyEvent;
static uint32_t s_nextLookupCancelId = 1;

static void Unlink(Lookup* lookup) {
  if (lookup->prev)
    lookup->prev->next = lookup->next;
  else
    s_first = lookup->next;
  if (lookup->next)
    lookup->next->prev = lookup->prev;
  else
    s_last = lookup->prev;
  lookup->next = lookup->prev = nullptr;
  lookup->linked = false;
}

static void Append(Lookup* lookup) {
  lookup->prev = s_last;
  lookup->next = nullptr;
  if (s_last)
    s_last->next = lookup;
  else
    s_first = lookup;
  s_last = lookup;
  lookup->linked = true;
}

// Calls the completion with the addresses (none when it failed) and frees it.
static void Complete(Lookup* lookup, bool succeeded) {
  ExeAddr addrs[LOOKUP_BUFFER_BYTES / 4];
  unsigned count = 0;
  const hostent* host = reinterpret_cast<const hostent*>(lookup->buffer);
  if (succeeded && host->h_addrtype == AF_INET && host->h_length == 4) {
    for (char** entry = host->h_addr_list; entry && *entry && count < arrsize(addrs); ++entry) {
      ExeAddr& addr = addrs[count++];
      MemZero(&addr, sizeof(addr));
      addr.family = AF_INET;
      addr.port = htons((u_short)lookup->port);
      MemCopy(&addr.addr, *entry, 4);
    }
  }
  // Called without the lookup lock. The addresses live on this stack, so the callback must copy
  // what it wants to keep.
  lookup->proc(lookup->value, lookup->name, count, count ? addrs : nullptr);
  ASSERTMSG(!lookup->linked, "!lookup->link.IsLinked()");
  FREE(lookup);
  ExeIoPerfAdd(IOPERF_LOOKUPS_ALIVE, -1);
}

static unsigned ExeLookupThread(ExeThread*) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"IoLookupWnd";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"IoLookupWnd", L"IoLookupWnd", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
  if (!window)
    LogMsg(2, "CreateWindow %#x", (unsigned)GetLastError());
  s_lookupWindow = window;
  // Set even when the window failed, since StartThread waits for it without a time limit.
  SetEvent(s_readyEvent);
  MSG msg;
  while (window && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_LOOKUP_STOP)
      break;
    if (msg.message != WM_LOOKUP_RESULT) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    Lookup* lookup;
    {
      CCritSectScope scope(&s_lookupLock);  // lookup lock: find and unlink
      HANDLE request = reinterpret_cast<HANDLE>(msg.wParam);
      // Handle 0 matches the first refused or cancelled record. Which one does not matter, as each
      // has its own failure message posted. A late reply for a cancelled request finds no record,
      // because the handle was cleared.
      for (lookup = s_first; lookup && lookup->request != request; lookup = lookup->next) {
      }
      if (lookup) {
        lookup->request = nullptr;
        Unlink(lookup);
      }
    }
    if (lookup)
      Complete(lookup, WSAGETASYNCERROR(msg.lParam) == 0);
  }
  // Abandon what is still pending.
  for (;;) {
    Lookup* lookup;
    {
      CCritSectScope scope(&s_lookupLock);  // lookup lock: take the first
      lookup = s_first;
      if (!lookup)
        break;
      // Cancelled before Complete frees the record, because the reply would be written into its
      // buffer.
      if (lookup->request)
        WSACancelAsyncRequest(lookup->request);
      lookup->request = nullptr;
      Unlink(lookup);
    }
    Complete(lookup, false);
  }
  if (window)
    DestroyWindow(window);
  s_lookupWindow = nullptr;
  return 0;
}

// Lookup lock held.
static void StartThread() {
  if (s_thread)
    return;
  s_readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s_readyEvent) {
    LogMsg(2, "CreateEvent %#x", (unsigned)GetLastError());
    return;
  }
  s_thread = ExeThreadCreate(ExeLookupThread, nullptr, L"ExeLookup");
  // The caller holds the lookup lock here; this does not deadlock because the thread signals the
  // event before it first takes that lock.
  WaitForSingleObject(s_readyEvent, INFINITE);
  CloseHandle(s_readyEvent);
  s_readyEvent = nullptr;
  ASSERT(s_lookupWindow);
}

void ExeAddrLookup(uint32_t* cancelId, ExeLookupProc lookupProc, const wchar_t* name, unsigned defaultPort,
                   uint32_t value) {
  ASSERT(cancelId);
  ASSERTMSG(lookupProc, "lookupProc");
  ASSERTMSG(name, "name");
  ExeApiInitialize();
  ExeIoPerfAdd(IOPERF_LOOKUPS_ALIVE, 1);
  ExeIoPerfAdd(IOPERF_LOOKUPS_STARTED, 1);

  char narrow[LOOKUP_NAME_CHARS];
  WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof(narrow), nullptr, nullptr);
  narrow[sizeof(narrow) - 1] = 0;
  unsigned port = defaultPort;
  bool badPort = false;
  if (char* colon = strchr(narrow, ':')) {
    *colon = 0;
    char* end;
    // Base 0 accepts hex and octal too: game:0x50 gives port 80. A port of 0 or one without digits
    // keeps the default.
    unsigned long number = strtoul(colon + 1, &end, 0);
    if (number > 65535) {
      LogMsg(2, "ExeAddrLookup: port out of range in %s", colon + 1);
      badPort = true;
    } else if (number) {
      port = (unsigned)number;
    }
  }

  Lookup* lookup = static_cast<Lookup*>(ALLOCZERO(sizeof(Lookup)));
  lookup->proc = lookupProc;
  lookup->port = port;
  lookup->value = value;
  lstrcpynW(lookup->name, name, LOOKUP_NAME_CHARS);

  // Held until the request handle is stored: a fast reply would otherwise find no record, and
  // another lookup's failure message could take this one while its handle is still null.
  CCritSectScope scope(&s_lookupLock);  // lookup lock: queue and start
  StartThread();
  Append(lookup);
  ASSERT(s_nextLookupCancelId & 1);
  // Steps of 2 from 1 keep the id odd, even after a wrap, so it is never the 0 that means all
  // lookups in ExeAddrCancelLookup; the first id given is 3.
  s_nextLookupCancelId += 2;
  lookup->cancelId = *cancelId = s_nextLookupCancelId;
  if (!badPort)
    lookup->request = WSAAsyncGetHostByName(s_lookupWindow, WM_LOOKUP_RESULT, narrow, lookup->buffer,
                                            sizeof(lookup->buffer));
  if (!lookup->request)  // not started (or refused): completes with no addresses
    PostMessageW(s_lookupWindow, WM_LOOKUP_RESULT, 0, WSAMAKEASYNCREPLY(0, WSANO_RECOVERY));
}

void ExeAddrCancelLookup(ExeLookupProc lookupProc, uint32_t cancelId) {
  CCritSectScope scope(&s_lookupLock);  // lookup lock
  for (Lookup* lookup = s_first; lookup; lookup = lookup->next) {
    // Id 0 selects every lookup of this callback. A null request is skipped because its failure
    // message has already been posted.
    if (lookup->proc != lookupProc || (cancelId && lookup->cancelId != cancelId) || !lookup->request)
      continue;
    WSACancelAsyncRequest(lookup->request);
    lookup->request = nullptr;
    // The record stays linked: the lookup thread still calls the completion, with no addresses.
    PostMessageW(s_lookupWindow, WM_LOOKUP_RESULT, 0, WSAMAKEASYNCREPLY(0, 0xFFFF));
  }
}

void ExeLookupShutdown(unsigned ms) {
  void* thread;
  {
    CCritSectScope scope(&s_lookupLock);  // lookup lock
    thread = s_thread;
    if (thread)
      PostMessageW(s_lookupWindow, WM_LOOKUP_STOP, 0, 0);
  }
  if (!thread)
    return;
  // Waits outside the lock, which the thread needs to empty the list.
  ExeThreadWait(thread, ms);
  ExeThreadClose(thread);
  s_thread = nullptr;
  ASSERTMSG(!s_lookupWindow || ms != INFINITE, "!s_lookupWindow");
}

// ---------------------------------------------------------------------------
// Addresses

static bool IsBlank(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }

// Reads an unsigned number, decimal or with a 0x or 0 prefix; false without digits.
static bool ReadNumber(const wchar_t*& p, unsigned long long* out) {
  unsigned base = 10;
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == L'0') {
    base = 8;
  }
  unsigned long long value = 0;
  const wchar_t* start = p;
  for (;; ++p) {
    unsigned digit;
    if (*p >= L'0' && *p <= L'9')
      digit = *p - L'0';
    else if (*p >= L'a' && *p <= L'f')
      digit = *p - L'a' + 10;
    else if (*p >= L'A' && *p <= L'F')
      digit = *p - L'A' + 10;
    else
      break;
    if (digit >= base)
      break;
    value = value * base + digit;
    // The cap of 2^32 leaves room for one more digit in 64 bits, so a long number cannot wrap back
    // into range.
    if (value > 0xFFFFFFFFull)
      value = 0x100000000ull;  // saturate: out of every range below
  }
  *out = value;
  // A lone 0 passes as octal with one digit; 0x with nothing after it fails.
  return p != start || base == 8;
}

bool ExeAddrParse(ExeAddr* addr, const wchar_t* text, unsigned defaultPort) {
  ASSERTMSG(addr, "addr");
  ASSERT(text);
  // Cleared first, so a failed parse leaves an all-zero address.
  MemZero(addr, sizeof(*addr));
  const wchar_t* p = text;
  while (IsBlank(*p))
    ++p;
  uint32_t parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    if (!(*p >= L'0' && *p <= L'9'))
      return false;
    unsigned long long value;
    if (!ReadNumber(p, &value) || value > 255)
      return false;
    parts[i] = (uint32_t)value;
    if (!*p || *p == L':' || IsBlank(*p))
      break;
    if (i == 3 || *p != L'.')
      return false;
    ++p;
  }
  // Parts not given stay 0 on the right: 10.1 gives 0x0A010000, which is 10.1.0.0.
  uint32_t host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
  if (!host)
    return false;
  unsigned long long port = defaultPort;
  if (*p == L':') {
    ++p;
    if (!ReadNumber(p, &port))
      return false;
  }
  if (!port || port > 65535)
    return false;
  addr->family = AF_INET;
  addr->port = htons((u_short)port);
  addr->addr = htonl(host);
  return true;
}
