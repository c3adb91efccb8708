// Sockets: outgoing TCP connections whose events arrive on one hidden window
// of the thread "W9xSock" (WSAAsyncSelect); notify procedures run there.
#include "base/os/win32/exe/w9x/w9x.h"

#include "base/os/addr.h"
#include "base/os/thread.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"

enum : unsigned {
  SOCK_CONNECTED    = 1,
  SOCK_DISCONNECTED = 2,
  SOCK_RECV_BYTES   = 2920,
  CMD_CONNECT       = 0,
  CMD_SEND_DONE     = 1,
  WM_SOCK_CONNECT_DONE = WM_USER,      // lParam: connect id
  WM_SOCK_SEND_DONE    = WM_USER + 1,  // lParam: connect id
};

namespace {
struct Command {
  Command*    next;
  uint32_t    code;
  uint32_t    value;
  const void* data;
  uint32_t    bytes;
};

struct Entry {
  uint32_t   connectId;
  SOCKET     sock;
  unsigned   asyncMsg;
  ExeSocket* record;
  ExeSockNotifyProc notify;
};
}  // namespace

struct ExeSocket {
  CCritSect lock;  // the socket lock: the command list and the send queue
  Command*  cmdFirst;
  Command*  cmdLast;
  uint8_t*  queue;
  uint32_t  queueBytes;
  uint32_t  queueCapacity;
  unsigned  asyncMsg;
  ExeSockNotifyProc notify;
  uint32_t  connectId;
  SOCKET    sock;
  unsigned  flags;
  uint8_t   recv[SOCK_RECV_BYTES];
  uint32_t  recvFill;
  uintptr_t owner;

  bool IsConnected() const { return flags & SOCK_CONNECTED; }
  bool IsDisconnected() const { return flags & SOCK_DISCONNECTED; }
};

// Module lock: the socket table, the window and the thread.
__attribute__((init_priority(200))) static CStaticCritSect s_sockLock;
static HWND     s_window;
static void*    s_thread;
static HANDLE   s_readyEvent;
static Entry*   s_table;
static unsigned s_tableCount;
static unsigned s_tableCapacity;
static uint32_t s_connectIdCounter;
static uint32_t s_asyncCounter;

// ---------------------------------------------------------------------------
// Table (module lock held)

static void TableAdd(const Entry& entry) {
  if (s_tableCount == s_tableCapacity) {
    s_tableCapacity = s_tableCapacity ? s_tableCapacity * 2 : 8;
    s_table = static_cast<Entry*>(REALLOC(s_table, s_tableCapacity * sizeof(Entry)));
  }
  s_table[s_tableCount++] = entry;
}

static void TableRemove(ExeSocket* record) {
  for (unsigned i = 0; i < s_tableCount; ++i) {
    if (s_table[i].record == record) {
      s_table[i] = s_table[--s_tableCount];
      return;
    }
  }
}

static ExeSocket* TableFindId(uint32_t connectId) {
  for (unsigned i = 0; i < s_tableCount; ++i) {
    if (s_table[i].connectId == connectId)
      return s_table[i].record;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Record helpers

static void QueueAppend(ExeSocket* s, const uint8_t* data, uint32_t bytes) {
  if (!bytes)
    return;
  if (s->queueBytes + bytes > s->queueCapacity) {
    uint32_t capacity = s->queueCapacity ? s->queueCapacity : 256;
    while (capacity < s->queueBytes + bytes)
      capacity *= 2;
    s->queue = static_cast<uint8_t*>(REALLOC(s->queue, capacity));
    s->queueCapacity = capacity;
  }
  MemCopy(s->queue + s->queueBytes, data, bytes);
  s->queueBytes += bytes;
}

static void CommandAppend(ExeSocket* s, uint32_t code, uint32_t value, const void* data, uint32_t bytes) {
  Command* command = static_cast<Command*>(ALLOCZERO(sizeof(Command)));
  command->code = code;
  command->value = value;
  command->data = data;
  command->bytes = bytes;
  if (s->cmdLast)
    s->cmdLast->next = command;
  else
    s->cmdFirst = command;
  s->cmdLast = command;
}

static Command* CommandTakeFirst(ExeSocket* s) {
  Command* command = s->cmdFirst;
  if (command) {
    s->cmdFirst = command->next;
    if (!s->cmdFirst)
      s->cmdLast = nullptr;
  }
  return command;
}

// Removes the entry, closes the system socket and frees the record.
static void SocketFree(ExeSocket* s) {
  {
    CCritSectScope scope(&s_sockLock);  // module lock: the table
    TableRemove(s);
  }
  if (s->sock != INVALID_SOCKET)
    closesocket(s->sock);
  while (Command* command = CommandTakeFirst(s))
    FREE(command);
  FREE(s->queue);
  CritSectDestroy(&s->lock);
  FREE(s);
}

// Sends until the system refuses more or everything is gone (socket lock
// held): the system wakes the write handler again only after it refused a send
// (WSAEWOULDBLOCK), so stopping after a partial send would strand the rest.
// Returns the bytes sent; *failed on any error but WSAEWOULDBLOCK.
static uint32_t SendAll(ExeSocket* s, const uint8_t* data, uint32_t bytes, bool* failed) {
  uint32_t done = 0;
  while (done < bytes) {
    int sent = send(s->sock, reinterpret_cast<const char*>(data + done), (int)(bytes - done), 0);
    if (sent < 0) {
      *failed = WSAGetLastError() != WSAEWOULDBLOCK;
      break;
    }
    if (!sent)
      break;
    done += (uint32_t)sent;
  }
  return done;
}

static void PostClose(ExeSocket* s) {
  PostMessageW(s_window, s->asyncMsg, (WPARAM)s->sock, WSAMAKESELECTREPLY(FD_CLOSE, 0));
}

static void CloseHandling(ExeSocket* s);

// Reports the connect result: code 1 with the socket, or code 0 and the
// record is freed.
static void ConnectCompletion(ExeSocket* s) {
  if (s->IsConnected())
    return;
  Command* command;
  {
    CCritSectScope scope(&s->lock);  // socket lock
    if (!s->cmdFirst || s->cmdFirst->code != CMD_CONNECT)
      return;
    command = CommandTakeFirst(s);
  }
  int error = 0;
  int size = sizeof(error);
  getsockopt(s->sock, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
  ExeSockConnectRecord record{};
  record.param = command->value;
  record.firstByte = (uint8_t)(uintptr_t)command->data;
  sockaddr_in peer{};
  int peerSize = sizeof(peer);
  if (getpeername(s->sock, reinterpret_cast<sockaddr*>(&peer), &peerSize) && !error)
    error = WSAGetLastError();
  FREE(command);
  if (error) {
    s->notify(nullptr, EXE_SOCK_CONNECT_FAILED, &record, &s->owner);
    SocketFree(s);
    return;
  }
  MemCopy(record.peer, &peer, sizeof(peer));
  uint32_t keep = s->notify(s, EXE_SOCK_CONNECTED, &record, &s->owner);
  s->flags |= SOCK_CONNECTED;
  if (!keep) {
    shutdown(s->sock, SD_BOTH);
    PostClose(s);
    CloseHandling(s);
  }
}

static void DeliverCompletions(ExeSocket* s) {
  if (!s->IsConnected() || s->IsDisconnected())
    return;
  for (;;) {
    Command* command;
    {
      CCritSectScope scope(&s->lock);  // socket lock
      command = CommandTakeFirst(s);
    }
    if (!command)
      return;
    if (command->code != CMD_SEND_DONE)
      ASSERT_NO_DEFAULT(command->code);
    ExeSockSentRecord record{command->value, 0, command->data, command->bytes, 0};
    FREE(command);
    if (!s->notify(s, EXE_SOCK_SENT, &record, &s->owner))
      shutdown(s->sock, SD_BOTH);
  }
}

static void CloseHandling(ExeSocket* s) {
  if (!s->IsConnected()) {
    ConnectCompletion(s);
    return;
  }
  if (s->IsDisconnected())
    return;
  DeliverCompletions(s);
  {
    CCritSectScope scope(&s_sockLock);  // module lock: the table
    TableRemove(s);
  }
  s->flags |= SOCK_DISCONNECTED;
  s->notify(s, EXE_SOCK_CLOSED, nullptr, &s->owner);
}

// Shuts the socket down and closes it as a failed read or write does.
static void CloseAfterError(ExeSocket* s) {
  shutdown(s->sock, SD_BOTH);
  PostClose(s);
  CloseHandling(s);
}

static void SocketRead(ExeSocket* s) {
  for (;;) {
    int got = recv(s->sock, reinterpret_cast<char*>(s->recv + s->recvFill), SOCK_RECV_BYTES - s->recvFill, 0);
    if (got > 0) {
      s->recvFill += (uint32_t)got;
      ExeSockDataRecord record{0, 0, s->recv, s->recvFill, 0};
      uint32_t keep = s->notify(s, EXE_SOCK_DATA, &record, &s->owner);
      if (record.consumed >= s->recvFill) {
        s->recvFill = 0;
      } else {
        MemMove(s->recv, s->recv + record.consumed, s->recvFill - record.consumed);
        s->recvFill -= record.consumed;
      }
      if (!keep) {
        // The close is reported from here: after shutting down both ways
        // the system need not signal it (Wine does not always).
        shutdown(s->sock, SD_BOTH);
        PostClose(s);
        return;
      }
      continue;
    }
    if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
      return;
    // End of stream or a read error.
    shutdown(s->sock, SD_BOTH);
    PostClose(s);
    if (s->IsConnected())
      CloseHandling(s);
    else
      ConnectCompletion(s);
    return;
  }
}

static void SocketWrite(ExeSocket* s) {
  if (!s->IsConnected() || s->IsDisconnected())
    return;
  bool failed = false;
  {
    CCritSectScope scope(&s->lock);  // socket lock: bytes leave in order
    if (s->queueBytes) {
      uint32_t sent = SendAll(s, s->queue, s->queueBytes, &failed);
      if (!failed) {
        s->queueBytes -= sent;
        MemMove(s->queue, s->queue + sent, s->queueBytes);
      }
    }
  }
  if (failed)
    CloseAfterError(s);
}

static LRESULT CALLBACK SockWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= 0x8000 && msg <= 0xBFFF) {
    ExeSocket* s = nullptr;
    {
      CCritSectScope scope(&s_sockLock);  // module lock: table lookup
      for (unsigned i = 0; i < s_tableCount; ++i) {
        if (s_table[i].asyncMsg == msg && s_table[i].sock == (SOCKET)wParam) {
          s = s_table[i].record;
          break;
        }
      }
      ASSERTMSG(!s || !s->IsDisconnected(), "!object || !object->IsDisconnected()");
    }
    if (!s)
      return 0;
    switch (WSAGETSELECTEVENT(lParam)) {
      case FD_READ:
        SocketRead(s);
        break;
      case FD_WRITE:
        SocketWrite(s);
        break;
      case FD_CONNECT:
        ConnectCompletion(s);
        break;
      case FD_CLOSE:
        CloseHandling(s);
        break;
      default:
        break;
    }
    return 0;
  }
  if (msg == WM_SOCK_CONNECT_DONE || msg == WM_SOCK_SEND_DONE) {
    ExeSocket* s;
    {
      CCritSectScope scope(&s_sockLock);  // module lock: table lookup
      s = TableFindId((uint32_t)lParam);
    }
    if (s) {
      if (msg == WM_SOCK_CONNECT_DONE)
        ConnectCompletion(s);
      else
        DeliverCompletions(s);
    }
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

static unsigned W9xSockThread(ExeThread*) {
  ASSERT(!s_window);
  HWND window;
  {
    CCritSectScope scope(&s_sockLock);  // module lock: the window
    WNDCLASSW wc{};
    wc.lpfnWndProc = SockWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"IoSelectWindow";
    RegisterClassW(&wc);
    window = s_window = CreateWindowW(L"IoSelectWindow", L"IoSelectWindow", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, wc.hInstance, nullptr);
  }
  SetEvent(s_readyEvent);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_CLOSE) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  CCritSectScope scope(&s_sockLock);  // module lock: the window
  DestroyWindow(window);
  return 0;
}

// ---------------------------------------------------------------------------
// Slots

static unsigned SendDirect(ExeSocket* s, const void* data, unsigned bytes) {
  if (s->IsDisconnected())
    return 0;
  bool failed = false;
  {
    CCritSectScope scope(&s->lock);  // socket lock: bytes leave in order
    uint32_t sent = 0;
    if (s->IsConnected() && !s->queueBytes)
      sent = SendAll(s, static_cast<const uint8_t*>(data), bytes, &failed);
    if (!failed)
      QueueAppend(s, static_cast<const uint8_t*>(data) + sent, bytes - sent);
  }
  if (failed) {
    // A hard send error closes the socket as a failed queued write does; the
    // close is reported on the socket thread.
    LogMsg(2, "W9xSock: send failed [%#x]", (unsigned)WSAGetLastError());
    shutdown(s->sock, SD_BOTH);
    PostClose(s);
    return 0;
  }
  return 1;
}

static unsigned W9xSockConnect(uint32_t* connectId, const ExeAddr* addr, ExeSockNotifyProc notify, uint32_t param,
                               const void* data, unsigned bytes, unsigned, unsigned, unsigned, unsigned sendBufSize,
                               unsigned recvBufSize) {
  ASSERT(connectId && addr && notify);
  *connectId = 0;
  HANDLE ready;
  {
    CCritSectScope scope(&s_sockLock);  // module lock: start the thread once
    if (!s_thread) {
      ASSERT(!s_readyEvent);
      s_readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      ASSERT(s_readyEvent);
      s_thread = ExeThreadCreate(W9xSockThread, nullptr, L"W9xSock");
    }
    ready = s_readyEvent;
  }
  WaitForSingleObject(ready, INFINITE);  // the window exists

  SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (sock == INVALID_SOCKET) {
    // Nothing was built: the caller sees the error and holds nothing.
    unsigned error = (unsigned)WSAGetLastError();
    LogMsg(2, "W9xSock: socket failed [%#x]", error);
    return error ? error : (unsigned)WSAENOTSOCK;
  }
  if (sendBufSize)
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBufSize), sizeof(int));
  if (recvBufSize)
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&recvBufSize), sizeof(int));

  ExeSocket* s = static_cast<ExeSocket*>(ALLOCZERO(sizeof(ExeSocket)));
  CritSectInit(&s->lock);
  s->notify = notify;
  s->sock = sock;
  {
    CCritSectScope scope(&s_sockLock);  // module lock: counters and the table
    if (++s_connectIdCounter == 0)
      s_connectIdCounter = 1;
    s->connectId = *connectId = s_connectIdCounter;
    s->asyncMsg = 0x8000 | (s_asyncCounter++ & 0x3FFF);
    TableAdd(Entry{s->connectId, sock, s->asyncMsg, s, notify});
  }
  ASSERTMSG(!s->IsConnected() && !s->IsDisconnected(), "!IsConnected() && !IsDisconnected()");
  {
    CCritSectScope scope(&s->lock);  // socket lock
    CommandAppend(s, CMD_CONNECT, param, reinterpret_cast<const void*>((uintptr_t)(bytes ? *(const uint8_t*)data : 0)),
                  0);
  }
  if (bytes)
    SendDirect(s, data, bytes);  // queued: not connected yet

  WSAAsyncSelect(sock, s_window, s->asyncMsg, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
  sockaddr_in to{};
  MemCopy(&to, addr, sizeof(to));
  if (!connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof(to)))
    return 0;
  unsigned error = (unsigned)WSAGetLastError();
  if (error != WSAEWOULDBLOCK) {
    // No connect event follows: release the record now; the caller has the error.
    *connectId = 0;
    SocketFree(s);
  }
  return error;
}

static void W9xSockCancelConnect(ExeSockNotifyProc notify, uint32_t connectId) {
  CCritSectScope scope(&s_sockLock);  // module lock: the table
  if (!s_window)
    return;
  if (connectId) {
    PostMessageW(s_window, WM_SOCK_CONNECT_DONE, 0, (LPARAM)connectId);
    return;
  }
  for (unsigned i = 0; i < s_tableCount; ++i) {
    if (s_table[i].notify == notify)
      PostMessageW(s_window, WM_SOCK_CONNECT_DONE, 0, (LPARAM)s_table[i].connectId);
  }
}

static unsigned W9xSockSend(ExeSocket* s, const void* data, unsigned bytes) { return SendDirect(s, data, bytes); }

static unsigned W9xSockSendNotify(ExeSocket* s, const void* data, unsigned bytes, uint32_t value) {
  if (!SendDirect(s, data, bytes))
    return 0;
  // The peer may close the connection on the socket thread right after the
  // send: no completion follows then, and the caller hears of the close.
  if (s->IsDisconnected())
    return 0;
  {
    CCritSectScope scope(&s->lock);  // socket lock
    CommandAppend(s, CMD_SEND_DONE, value, data, bytes);
  }
  PostMessageW(s_window, WM_SOCK_SEND_DONE, 0, (LPARAM)s->connectId);
  return 1;
}

static void W9xSockDisconnect(ExeSocket* s, bool notify) {
  if (s->sock == INVALID_SOCKET)
    return;
  shutdown(s->sock, SD_BOTH);
  if (notify)
    PostClose(s);
}

static void W9xSockDelete(ExeSocket* s) {
  ASSERTMSG(s->IsDisconnected() || !s->IsConnected(), "IsDisconnected() || !IsConnected()");
  SocketFree(s);
}

static void W9xSockSetNotifyProc() { FATAL("SocketSetNotifyProc"); }

static void W9xSockSetNagle(ExeSocket* s, bool on) {
  BOOL noDelay = on ? FALSE : TRUE;
  setsockopt(s->sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
}

void W9xSockApiInit(ExeApi* api) {
  api->socketConnect = W9xSockConnect;
  api->socketCancelConnect = W9xSockCancelConnect;
  api->socketSend = W9xSockSend;
  api->socketSendNotify = W9xSockSendNotify;
  api->socketDisconnect = W9xSockDisconnect;
  api->socketDelete = W9xSockDelete;
  api->socketSetNotifyProc = W9xSockSetNotifyProc;
  api->socketSetNagle = W9xSockSetNagle;
}

void W9xSockShutdown(unsigned ms) {
  void* thread;
  {
    CCritSectScope scope(&s_sockLock);  // module lock: the window and the thread
    if (s_window)
      PostMessageW(s_window, WM_CLOSE, 0, 0);
    s_window = nullptr;
    thread = s_thread;
    s_thread = nullptr;
  }
  if (thread) {
    ExeThreadWait(thread, ms);
    ExeThreadClose(thread);
  }
  if (s_readyEvent) {
    CloseHandle(s_readyEvent);
    s_readyEvent = nullptr;
  }
}
