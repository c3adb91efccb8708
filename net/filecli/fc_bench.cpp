// File client benchmarks, each beside a reference:
//   closure of a 50,000-record dependency table beside coreutils' tsort on the
//   same pairs;
//   a download through the whole client from the realm's file server (host
//   stand-ins, one thread) beside a raw copy of the same bytes through a
//   loopback TCP connection.
// Usage: fc_bench [records] [big-file MB] [small files]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/os/host/sock_host.h"
#include "base/os/host/timer_host.h"
#include "base/rtl/propctx.h"
#include "base/rtl/rand.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcdep.h"
#include "net/realm/realm.h"
#include "net/realm/realmfile.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Builds the table in memory and the same graph as text for tsort. A record is its file id, its
// base id, its dependencies and a closing 0. Record 2, for example, is 0x100002, 3, three values
// that are each 1 or 2, then 0.
void BenchClosure(uint32_t records) {
  std::vector<uint8_t> table;
  // Appends a word low byte first: 0x100001 becomes 01 00 10 00.
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i)
      table.push_back((uint8_t)(v >> (8 * i)));
  };
  std::string pairs;
  RandSeq rand;
  RandSeqInit(&rand, 3);
  word(0);
  for (uint32_t i = 0; i < records; ++i) {
    word(0x100000 + i);
    word(1 + i);
    // Record 0 gets no dependencies, which also keeps the modulo below from dividing by zero. A
    // dependency lies in 1..i, below the record's own id 1 + i, so the graph has no cycle.
    for (uint32_t d = 0; d < 3 && i; ++d) {
      uint32_t dep = 1 + RandSeqNext(&rand) % i;
      word(dep);
      pairs += std::to_string(dep) + " " + std::to_string(1 + i) + "\n";
    }
    word(0);
    // A pair of equal names makes tsort list the name without ordering it, so records without
    // dependencies are in its input too.
    pairs += std::to_string(1 + i) + " " + std::to_string(1 + i) + "\n";
  }
  auto t0 = std::chrono::steady_clock::now();
  uint32_t code = FcDepLoad((uint32_t)table.size(), table.data());
  double load = Seconds(t0);
  CArray<FcDepPair> list;
  FcDepGetAll(&list);
  FcDepResult* result = nullptr;
  t0 = std::chrono::steady_clock::now();
  // The closure works on the list in place, so the count printed below is the one after it.
  bool ok = FcDepClosure(&list, &result, false);
  double closure = Seconds(t0);
  FcDepFreeResult(result);
  FcDepClear();
  printf("closure of %u records: load %.1f ms (code %u), closure %.1f ms (%u pairs, %s)\n", records, load * 1e3, code,
         closure * 1e3, list.Count(), ok ? "ok" : "failed");
  // A writable array, because mkstemp replaces the X characters with the name it picked.
  char path[] = "/tmp/fc_bench_pairsXXXXXX";
  int fd = mkstemp(path);
  if (fd < 0 || write(fd, pairs.data(), pairs.size()) != (ssize_t)pairs.size()) {
    printf("tsort: no temporary file\n");
    return;
  }
  close(fd);
  t0 = std::chrono::steady_clock::now();
  int rc = system((std::string("tsort ") + path + " > /dev/null").c_str());
  double tsort = Seconds(t0);
  unlink(path);
  printf("tsort on the same pairs:   %.1f ms (exit %d; includes its start and parsing)\n", tsort * 1e3, rc);
}

// --- download through the client

struct Bridge {
  ExeSocket* socket = nullptr;
  RealmConn* realm = nullptr;
  std::vector<uint8_t> toClient;
  // How much of the client's sent stream the realm already has. With 100 seen and 160 sent, the
  // next round passes on 60 bytes from offset 100.
  size_t seen = 0;
  bool done = false;
};
// Held by pointer, because a realm connection keeps the Bridge's address as its callback parameter
// and growth of the vector must not move it.
std::vector<std::unique_ptr<Bridge>> s_bridges;
bool s_finished;
void Signal(EventContext*, uint32_t) { s_finished = true; }
int Post(EventContext*, uint32_t, uint32_t, const void*, uint32_t) { return 1; }
// Its address alone serves as a non-null event context; the procs here never look behind it.
char s_context;
PropContext* s_prop;
// A task created under another prop context gets a null event context and is not signalled, so the
// client's own tasks, such as the one for the table, do not end the benchmark.
EventContext* Active() { return PropContextGet() == s_prop ? reinterpret_cast<EventContext*>(&s_context) : nullptr; }
void ToClient(void* param, const void* data, uint32_t bytes) {
  Bridge* b = static_cast<Bridge*>(param);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  b->toClient.insert(b->toClient.end(), p, p + bytes);
}

void Round() {
  for (const HostLookup& l : HostLookupPending()) {
    std::vector<ExeAddr> addrs;
    if (std::wstring(l.name.data()) == L"File1.orvanta.example") {
      ExeAddr a{};
      ExeAddrParse(&a, L"127.0.0.1", 6112);
      addrs.push_back(a);
    }
    HostLookupComplete(l.id, addrs);
  }
  for (const HostConnect& c : HostSockPendingConnects()) {
    auto b = std::make_unique<Bridge>();
    b->realm = RealmConnCreate(ToClient, b.get(), 1);
    b->socket = HostSockCompleteConnect(c.id, true);
    s_bridges.push_back(std::move(b));
  }
  for (auto& bp : s_bridges) {
    Bridge* b = bp.get();
    if (b->done)
      continue;
    std::vector<uint8_t> sent = HostSockSent(b->socket);
    bool open = true;
    if (sent.size() > b->seen) {
      open = RealmConnReceive(b->realm, sent.data() + b->seen, (uint32_t)(sent.size() - b->seen));
      b->seen = sent.size();
    }
    // ToClient filled this buffer during RealmConnReceive; it is swapped out so that the delivery
    // works on a buffer of its own.
    if (open && !b->toClient.empty()) {
      std::vector<uint8_t> out;
      out.swap(b->toClient);
      open = HostSockDeliver(b->socket, out.data(), (uint32_t)out.size()) != 0;
    }
    // A closed bridge stays in the vector marked done, so the loop's iterators hold and its realm
    // connection is destroyed once.
    if (!open) {
      b->done = true;
      HostSockPeerClose(b->socket);
      RealmConnDestroy(b->realm);
    }
  }
  HostTimerRun(nullptr);
}

void BenchDownload(const char* what, uint32_t count, uint32_t bytes) {
  RealmFileReset();
  RealmFileGenerate(11, count, bytes);
  RealmFileSetHello(0x5000, 0x1F000, 0);
  // A leftover archive would already hold files, and those would not be downloaded.
  remove("fc_bench.dat");
  HArchive archive = ArchiveFileOpen(L"fc_bench.dat", FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
  static const FileCliReportProcs procs = {Active, Signal, Post};
  FileCliSetReportProcs(&procs);
  s_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
  PropContextSet(s_prop);
  auto t0 = std::chrono::steady_clock::now();
  FileCliStart(archive, 0, nullptr);
  // Cleared before the request, because FileCliRequest can complete a task and signal it before it
  // returns.
  s_finished = false;
  FileCliRequest(nullptr, 0, 1 | FILECLI_REQUEST_ALL_FILES);
  while (!s_finished)
    Round();
  double seconds = Seconds(t0);
  // Read before FileCliShutdown, which stops the server side that supplies the byte total.
  FileCliProgress progress;
  FileCliGetProgress(&progress);
  for (auto& b : s_bridges)
    if (!b->done) {
      b->done = true;
      HostSockPeerClose(b->socket);
      RealmConnDestroy(b->realm);
    }
  s_bridges.clear();
  FileCliShutdown();
  PropContextSet(nullptr);
  PropContextDestroy(s_prop);
  HandleClose(archive);
  remove("fc_bench.dat");
  double mb = progress.totalReceivedBytes / 1048576.0;
  printf("%s: %u files, %.1f MB on the wire in %.2f s: %.1f MB/s, %.0f files/s\n", what, count, mb, seconds,
         mb / seconds, count / seconds);
}

void BenchRawCopy(uint64_t bytes) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  // Port 0 lets the system pick a free port; getsockname writes it back into addr, which the
  // sender connects to.
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) || listen(listener, 1) ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len)) {
    printf("raw copy: no loopback socket\n");
    return;
  }
  auto t0 = std::chrono::steady_clock::now();
  std::thread sender([&] {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    std::vector<char> buffer(65536, 'x');
    for (uint64_t left = bytes; left;) {
      // A send may take less than it was offered, so what is left goes down by the count returned.
      ssize_t n = send(s, buffer.data(), (size_t)std::min<uint64_t>(left, buffer.size()), 0);
      if (n <= 0)
        break;
      left -= (uint64_t)n;
    }
    close(s);
  });
  int r = accept(listener, nullptr, nullptr);
  std::vector<char> buffer(65536);
  uint64_t got = 0;
  // Ends with a result of 0 once the sender has closed its socket and the bytes are drained.
  for (ssize_t n; (n = recv(r, buffer.data(), buffer.size(), 0)) > 0;)
    got += (uint64_t)n;
  sender.join();
  close(r);
  close(listener);
  double seconds = Seconds(t0);
  printf("raw loopback TCP copy of %.1f MB: %.3f s, %.1f MB/s\n", got / 1048576.0, seconds,
         got / 1048576.0 / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t records = argc > 1 ? (uint32_t)atoi(argv[1]) : 50000;
  uint32_t bigMb = argc > 2 ? (uint32_t)atoi(argv[2]) : 200;
  uint32_t small = argc > 3 ? (uint32_t)atoi(argv[3]) : 50000;
  BenchClosure(records);
  uint32_t bigFiles = bigMb;  // files of about 1 MB
  BenchDownload("download of large files", bigFiles, 1 << 20);
  // Widened before the shift: 4096 MB would already overflow 32 bits.
  BenchRawCopy((uint64_t)bigMb << 20);
  BenchDownload("download of small files", small, 200);
  BenchRawCopy((uint64_t)small * 200);
  return 0;
}
