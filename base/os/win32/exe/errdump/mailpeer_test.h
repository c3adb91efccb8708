#pragma once
// A one-connection SMTP peer on the loopback address for the mail tests.
#include <winsock2.h>

#include <cstring>
#include <string>
#include <thread>

enum class Peer { Good, CloseBeforeDataReply, Silent };

// A one-connection SMTP peer: answers each command line, takes the data up
// to its end line; keeps every byte received.
class CLoopbackPeer {
 public:
  explicit CLoopbackPeer(Peer kind) : m_kind(kind) {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    listen(m_listen, 1);
    int size = sizeof(at);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &size);
    m_port = ntohs(at.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~CLoopbackPeer() {
    closesocket(m_listen);
    m_thread.join();
    WSACleanup();
  }
  std::string Server() const { return "127.0.0.1:" + std::to_string(m_port); }
  std::string Received() {
    m_thread.join();
    m_thread = std::thread([] {});
    return m_received;
  }

 private:
  void Reply(SOCKET s, const char* text) { send(s, text, (int)strlen(text), 0); }
  // Reads until the text after the last line taken holds the terminator;
  // m_line gets that text. False on close.
  bool ReadUntil(SOCKET s, const std::string& end) {
    char buffer[2048];
    for (;;) {
      size_t found = m_received.find(end, m_taken);
      if (found != std::string::npos) {
        m_line = m_received.substr(m_taken, found + end.size() - m_taken);
        m_taken = found + end.size();
        return true;
      }
      int got = recv(s, buffer, sizeof(buffer), 0);
      if (got <= 0)
        return false;
      m_received.append(buffer, got);
    }
  }
  void Run() {
    SOCKET s = accept(m_listen, nullptr, nullptr);
    if (s == INVALID_SOCKET)
      return;
    if (m_kind == Peer::Silent) {
      char buffer[256];
      while (recv(s, buffer, sizeof(buffer), 0) > 0) {
      }
      closesocket(s);
      return;
    }
    Reply(s, "220-loopback\r\n220 ready\r\n");
    for (;;) {
      if (!ReadUntil(s, "\r\n"))
        break;
      std::string line = m_line[0] == '\x08' ? m_line.substr(1) : m_line;
      if (line.find("data") == 0) {
        Reply(s, "354 go on\r\n");
        if (!ReadUntil(s, "\r\n.\r\n") || m_kind == Peer::CloseBeforeDataReply)
          break;
        Reply(s, "250 queued\r\n");
      } else if (line.find("quit") == 0) {
        Reply(s, "221 bye\r\n");
        break;
      } else {
        Reply(s, "250 ok\r\n");
      }
    }
    closesocket(s);
  }

  Peer m_kind;
  SOCKET m_listen;
  unsigned m_port = 0;
  std::thread m_thread;
  std::string m_received;
  size_t m_taken = 0;
  std::string m_line;
};

