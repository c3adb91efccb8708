/*
 * Runs the client against realm connections inside one process, with traffic and timers moved only
 * by the test. SetUp routes the client's posts, timers and log lines into file-scope containers;
 * Pump then hands connection records to the server records, flushes the message queue and carries
 * bytes both ways until a pass moves nothing. A test derives from RealmFixture, starts with Select
 * and calls Accept for the pending connect. The unnamed namespace gives each source file that
 * includes this its own captures.
 */
#pragma once
// Test harness of the game-server client (host): posted records, timers and
// log lines captured, host sockets joined to realm connections in-process.
#ifndef _WIN32
#include "base/os/host/ident_host.h"
#include "base/os/host/sock_host.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gctrans.h"
#include "ov/param/param.h"
#include "ov/net/cli/gctimer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace gctest {
namespace {

struct Posted {
  uint32_t code, key;
  std::vector<uint8_t> bytes;
};
std::deque<Posted> s_posted;
// Copies the payload and only queues the record; Drain delivers it later, outside the call that
// posted it.
int Post(EventContext*, uint32_t code, uint32_t key, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_posted.push_back({code, key, std::vector<uint8_t>(p, p + bytes)});
  return 1;
}

struct Timer {
  float seconds;
  EventHandler handler;
  uint32_t tag;
};
std::vector<Timer> s_timers;
void SetTimer(float seconds, EventHandler handler, uint32_t tag) { s_timers.push_back({seconds, handler, tag}); }
// Removes the first match and stops; a pair that is not set is ignored. Nothing here fires a
// timer, so a test calls the stored handler itself.
void KillTimer(EventHandler handler, uint32_t tag) {
  for (size_t i = 0; i < s_timers.size(); ++i)
    if (s_timers[i].handler == handler && s_timers[i].tag == tag) {
      s_timers.erase(s_timers.begin() + i);
      return;
    }
}

std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }
int LogCount(const wchar_t* text) {
  int n = 0;
  for (const auto& line : s_log)
    n += line == text;
  return n;
}

std::vector<uint32_t> s_replies;
uint32_t s_lost, s_filesWritten, s_filesKept;
uint32_t Reply(uint32_t id, const void*) {
  s_replies.push_back(id);
  return 1;
}
void Lost() { ++s_lost; }
void FileDone(bool written) { ++(written ? s_filesWritten : s_filesKept); }

// Only its address is used, as the context pointer; Post ignores the context it is given.
int s_contextStandIn;

// One realm connection per client socket.
struct Link {
  RealmConn* realm = nullptr;
  ExeSocket* socket = nullptr;
  // Bytes of HostSockSent already handed to the realm. That buffer keeps growing, so with 100
  // taken and 130 sent the next piece is the last 30.
  size_t taken = 0;
  std::deque<std::vector<uint8_t>> toClient;  // one read per write of the realm
  bool realmOpen = true;
  bool peerClosed = false;
};
// The platform reports a socket closed once.
void Close(Link& l) {
  if (!l.peerClosed) {
    l.peerClosed = true;
    HostSockPeerClose(l.socket);
  }
}
// param is the Link given to RealmConnCreate. The bytes are queued, so the client does not run
// inside a realm call.
void RealmWrite(void* param, const void* data, uint32_t bytes) {
  Link* link = static_cast<Link*>(param);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  link->toClient.emplace_back(p, p + bytes);
}

// A file that cannot be opened or read gives an empty vector, the same as an empty file. The bytes
// are copied out before the buffer is freed.
std::vector<uint8_t> ReadArchive(uint32_t id, unsigned stream) {
  HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_READ, nullptr);
  if (!f)
    return {};
  uint32_t bytes = 0;
  const uint8_t* data = static_cast<const uint8_t*>(FileReadAll(f, &bytes));
  std::vector<uint8_t> out(data, data + (data ? bytes : 0));
  FileFreeBuffer(f, data);
  FileClose(f);
  return out;
}
// ASSERT_TRUE returns from this function only, so the calling test goes on with the failure
// recorded.
void WriteArchive(uint32_t id, unsigned stream, const std::vector<uint8_t>& bytes) {
  HFile f = FileOpenIdStream(nullptr, id, stream, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, bytes.data(), (uint32_t)bytes.size()));
  FileClose(f);
}

// The cached-file body: {expanded size, CRC, stored content}.
std::vector<uint8_t> FileBody(const std::vector<uint8_t>& content, uint32_t crc) {
  return RealmAuthCachedFileBody(content.data(), (uint32_t)content.size(), crc);
}


// Hands posted records to the server records, then moves bytes between the
// sockets and their realm connections until nothing is left to move.
struct RealmLinks {
  std::deque<Link> links;
  MsgQueue* queue = nullptr;
  std::vector<Posted> others;  // records not of the connection layer

  void Drain() {
    while (!s_posted.empty()) {
      // Taken off before it is handled, because the event procedure may post more records to the
      // same deque.
      Posted p = s_posted.front();
      s_posted.pop_front();
      if (p.code < GC_EVENT_CONNECT_FAILED || p.code > GC_EVENT_LOOKUP_DONE) {
        others.push_back(p);
        continue;
      }
      std::vector<uint8_t> data(sizeof(EventAppHead));
      EventAppHead head{p.code, p.key, (uint32_t)p.bytes.size()};
      memcpy(data.data(), &head, sizeof(head));
      data.insert(data.end(), p.bytes.begin(), p.bytes.end());
      int stop = 0;
      EventHdr hdr{0, EVENT_APP, (uint32_t)data.size(), &stop, nullptr};
      GcSrvEventProc(&hdr, data.data());
    }
  }
  void Pump() {
    for (bool moved = true; moved;) {
      moved = false;
      Drain();
      if (queue)
        MsgQueueFlush(queue);
      for (Link& l : links) {
        std::vector<uint8_t> sent = HostSockSent(l.socket);
        if (l.realmOpen && sent.size() > l.taken) {
          std::vector<uint8_t> piece(sent.begin() + l.taken, sent.end());
          l.taken = sent.size();
          l.realmOpen = RealmConnReceive(l.realm, piece.data(), (uint32_t)piece.size());
          moved = true;
        }
        // What the realm wrote arrives before its close, as over TCP.
        while (!l.toClient.empty() && HostSockIsOpen(l.socket)) {
          // The socket is tested again before each piece, since a delivery can make the client
          // close it.
          std::vector<uint8_t> piece = std::move(l.toClient.front());
          l.toClient.pop_front();
          HostSockDeliver(l.socket, piece.data(), (uint32_t)piece.size());
          moved = true;
        }
        if (!HostSockIsOpen(l.socket))
          l.toClient.clear();
        // peerClosed lets this count as movement only once; otherwise a closed link would keep the
        // loop going forever.
        if ((!l.realmOpen || !HostSockIsOpen(l.socket)) && !l.peerClosed) {
          Close(l);
          moved = true;
        }
      }
      // Deliveries and closes may have posted records after Drain ran, so another pass is due.
      if (!s_posted.empty())
        moved = true;
    }
  }
  // Completes the single pending connect and joins it to a realm connection.
  Link& Accept() {
    auto connects = HostSockPendingConnects();
    EXPECT_EQ(connects.size(), 1u);
    // The realm connection is given the address of this Link. A deque does not move its elements
    // when it grows at the end, as a vector might.
    links.emplace_back();
    Link& l = links.back();
    l.realm = RealmConnCreate(RealmWrite, &l, (uint32_t)links.size());
    l.socket = HostSockCompleteConnect(connects.at(0).id, true);
    Pump();
    return l;
  }
  void CloseAll() {
    GcSrvDisconnectAll();
    for (Link& l : links)
      Close(l);
  }
  void Free() {
    // The realm connections were given pointers into links, so they go first.
    for (Link& l : links)
      RealmConnDestroy(l.realm);
    links.clear();
  }
};

// Records of the transaction layer (the hello's notice value left out).
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> s_txRecords;
void PostTxRecord(uint32_t code, const void* data, uint32_t bytes) {
  if (code == 10)
    return;  // the hello's notice value
  const uint8_t* p = static_cast<const uint8_t*>(data);
  s_txRecords.push_back({code, std::vector<uint8_t>(p, p + bytes)});
}
// Widens an ASCII name to 20 little-endian 16-bit characters, padded with zeros: "Ab" gives 41 00
// 62 00. The length is not checked, so name must have at most 20 characters.
std::vector<uint8_t> Name16(const char* name) {
  std::vector<uint8_t> out(40, 0);
  for (size_t i = 0; name[i]; ++i)
    out[2 * i] = (uint8_t)name[i];
  return out;
}

struct RealmFixture : testing::Test, RealmLinks {
  const wchar_t* archiveName;
  explicit RealmFixture(const wchar_t* name) : archiveName(name) {}
  HArchive archive = nullptr;
  void SetUp() override {
    archive = ArchiveFileOpen(archiveName, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    HostSockReset();
    s_posted.clear();
    s_timers.clear();
    s_log.clear();
    s_txRecords.clear();
    LogSinkRegister(Sink);
    ParamSetFlag(PARAM_FLAG_FQDN, 1);
    // The hooks go in before GcConnInitWithContext, so whatever it posts or times is already
    // captured.
    GcConnSetPostProc(Post);
    GcTimerSetProcs(SetTimer, KillTimer);
    GcConnInitWithContext(6112, reinterpret_cast<EventContext*>(&s_contextStandIn));
    // A waiting transaction moves only when the queue runs, so connection events have to run it.
    GcSrvSetAfterEventProc(GcRunTransactions);
    RealmAuthReset();
    RealmAuthRegister();
    GcAuthResetForTest();
    queue = MsgQueueCreate(16);
    GcAuthSetQueue(queue);
    GcAuthCmdInit();
    GcApiInstallBinders();
    GcTransSetPostProc(PostTxRecord);
    GcTransSetNextId(1);
    GcCharListClear();
    GcSessionSetCharacter(L"", nullptr);
    GcSessionReset();
  }
  // As at start: the authentication server's selection begins.
  void Select(bool explicitServer = true) {
    ExeAddr a;
    ExeAddrParse(&a, L"127.0.0.2", 6112);
    GcConnSetExplicitServer(explicitServer ? &a : nullptr);
    GcAuthReselect(0);
  }
  void TearDown() override {
    // Deleted first and without completing, so that the closes below do not turn them into error
    // records.
    GcTransDeleteAll();
    CloseAll();
    GcConnShutdown();
    // Close events posted so far reach the server records before those are destroyed.
    Drain();
    GcSrvDestroyAll();
    GcConnWaitIdle();
    Free();
    GcSrvSetAfterEventProc(nullptr);
    GcAuthCmdShutdown();
    GcAuthSetHooks(nullptr);
    GcGameSetHooks(nullptr);
    GcAuthSetQueue(nullptr);
    MsgQueueDestroy(queue);
    GcTransSetPostProc(nullptr);
    RealmAuthUnregister();
    RealmAuthReset();
    GcTimerSetProcs(nullptr, nullptr);
    GcConnSetPostProc(nullptr);
    LogSinkUnregister(Sink);
    HostSockReset();
    // The archive stops being the default before it is closed, and its file is deleted so that the
    // next test does not see its contents.
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(archiveName, nullptr);
  }
  uint32_t Seen(uint32_t id) {
    uint32_t n = 0;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      n += s.id == id;
    return n;
  }
};

}  // namespace
}  // namespace gctest
#endif
