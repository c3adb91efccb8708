// Error-report mail: the mail thread and its socket. The dialogue itself is
// Windows-free (base/os/mail.h); here every wait is bounded by the job's
// deadline and its cancel flag, so the dialog can stop a send at any time
// without killing a thread that may hold the heap or loader locks.
#include "errmail.h"

#include <winsock2.h>

#include <cstring>

#include "base/os/codepage.h"
#include "base/os/err.h"
#include "base/rtl/str.h"

namespace {

const MailService kService = {"tarnwick.example", "noreply@tarnwick.example", "crash-reports@tarnwick.example"};

char s_server[260] = "errors.tarnwick.example:6112";
char s_mailFrom[128] = "noreply@tarnwick.example";

constexpr DWORD kPollMs = 100;

// True when the job may go on waiting; *slice gets the next wait.
bool MayWait(const ErrMailJob* job, timeval* slice) {
  if (job->request.cancel)
    return false;
  int left = (int)(job->deadline - GetTickCount());
  if (left <= 0)
    return false;
  DWORD ms = (DWORD)left < kPollMs ? (DWORD)left : kPollMs;
  slice->tv_sec = 0;
  slice->tv_usec = (long)ms * 1000;
  return true;
}

// Waits until the socket can be read (or written); false on cancel,
// deadline or error.
bool WaitSocket(const ErrMailJob* job, SOCKET s, bool write) {
  for (;;) {
    timeval slice;
    if (!MayWait(job, &slice))
      return false;
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    int n = select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &slice);
    if (n == SOCKET_ERROR)
      return false;
    if (FD_ISSET(s, &failed))
      // A failed connect; a readable error shows in the receive.
      return !write ? true : false;
    if (n > 0)
      return true;
  }
}

class CSocketLink final : public CMailLink {
 public:
  CSocketLink(ErrMailJob* job, SOCKET s) : m_job(job), m_socket(s) {}
  bool Send(const void* data, unsigned bytes) override {
    const char* at = static_cast<const char*>(data);
    while (bytes) {
      if (!WaitSocket(m_job, m_socket, true))
        return false;
      int sent = send(m_socket, at, (int)bytes, 0);
      if (sent == SOCKET_ERROR) {
        if (WSAGetLastError() == WSAEWOULDBLOCK)
          continue;
        return false;
      }
      at += sent;
      bytes -= (unsigned)sent;
    }
    return true;
  }
  int Receive(void* buffer, unsigned room) override {
    for (;;) {
      if (!WaitSocket(m_job, m_socket, false))
        return -1;
      int got = recv(m_socket, static_cast<char*>(buffer), (int)room, 0);
      if (got == SOCKET_ERROR) {
        if (WSAGetLastError() == WSAEWOULDBLOCK)
          continue;
        return -1;
      }
      return got;
    }
  }

 private:
  ErrMailJob* m_job;
  SOCKET m_socket;
};

// A non-blocking connect bounded like every other wait; none when it fails,
// with *giveUp set when no socket could be made at all.
SOCKET Connect(ErrMailJob* job, const in_addr& address, bool* giveUp) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  *giveUp = s == INVALID_SOCKET;
  if (s == INVALID_SOCKET)
    return s;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons((u_short)job->request.port);
  to.sin_addr = address;
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
    return s;
  if (WSAGetLastError() == WSAEWOULDBLOCK && WaitSocket(job, s, true)) {
    int error = 0;
    int size = sizeof(error);
    if (!getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) && !error)
      return s;
  }
  closesocket(s);
  return INVALID_SOCKET;
}

DWORD MailOverSocket(ErrMailJob* job) {
  hostent* host = gethostbyname(job->request.host);
  if (!host || host->h_addrtype != AF_INET || host->h_length != 4)
    return 1;
  for (char** entry = host->h_addr_list; *entry; ++entry) {
    if (job->request.cancel)
      return 1;
    in_addr address;
    memcpy(&address, *entry, 4);
    bool giveUp;
    SOCKET s = Connect(job, address, &giveUp);
    if (giveUp)
      return 1;
    if (s == INVALID_SOCKET)
      continue;
    CSocketLink link(job, s);
    DWORD result = MailDialogue(&link, job->request, kService);
    closesocket(s);
    return result;
  }
  return 1;
}

}  // namespace

DWORD WINAPI ErrMailThread(void* param) {
  auto* job = static_cast<ErrMailJob*>(param);
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data))
    return 1;
  DWORD result = 1;
  if (LOBYTE(data.wVersion) == 1 && HIBYTE(data.wVersion) == 1)
    result = MailOverSocket(job);
  WSACleanup();
  return result;
}

void ErrMailCancel(ErrMailJob* job) {
  if (job)
    InterlockedExchange(reinterpret_cast<volatile LONG*>(&job->request.cancel), 1);
}

HANDLE ErrMailSend(const char* exeName, const char* serverText, const char* kind, const char* sourceFile,
                   unsigned line, const char* notesUtf8, unsigned capacity, char* text, bool runHere,
                   bool includeAddress, DWORD timeoutMs, ErrMailJob** jobOut, DWORD* exitCode) {
  // The job takes the last 8-aligned bytes of the text area; the report
  // ends before it.
  uintptr_t end = reinterpret_cast<uintptr_t>(text) + capacity;
  auto* job = reinterpret_cast<ErrMailJob*>((end - sizeof(ErrMailJob)) & ~uintptr_t(7));
  reinterpret_cast<char*>(job)[-1] = 0;
  *jobOut = job;
  if (exitCode)
    *exitCode = 1;
  if (!MailFillRequest(&job->request, kService, exeName, serverText, kind, sourceFile, line, notesUtf8,
                       includeAddress ? s_mailFrom : nullptr, text))
    return nullptr;
  job->deadline = GetTickCount() + timeoutMs;
  if (runHere) {
    DWORD result = ErrMailThread(job);
    if (exitCode)
      *exitCode = result;
    return nullptr;
  }
  return CreateThread(nullptr, 0, ErrMailThread, job, 0, nullptr);
}

const char* ErrMailGetServer() { return s_server; }

void ErrMailSetServer(const char* serverText) { StrCopyA(s_server, serverText, sizeof(s_server)); }

void ErrSetMailFrom(const wchar_t* address) {
  if (address)
    OsStrToNarrow(s_mailFrom, address, sizeof(s_mailFrom));
}
