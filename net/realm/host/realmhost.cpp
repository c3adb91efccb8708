// The realm program: `realm [--port N] [--fault TEXT]...` serves the
// loopback realm on 127.0.0.1 with one poll loop and logs each connection's
// kind.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmcinematic.h"
#include "net/realm/realmguild.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmfile.h"

namespace {

// One accepted socket with its realm connection. It lives on the heap because its address is the
// connection's write parameter and must not move when the client list grows. Setting failed just
// marks it; the main loop destroys it at the end of the pass.
struct Client {
  int fd;
  RealmConn* conn;
  bool failed;
};

// A signal handler may portably write just this kind of object, so the handler sets the flag and
// the main loop does the work of stopping.
volatile sig_atomic_t s_stop;

void OnSignal(int) { s_stop = 1; }

void PrintLog(int severity, const wchar_t* text) {
  printf("[%d] %ls\n", severity, text);
  // Flushes each line so that a reader on a pipe sees it at once.
  fflush(stdout);
}

// Writes each piece the realm hands over as one send: the one-byte-writes
// fault then reaches the client as separate segments.
void WriteToSocket(void* param, const void* data, uint32_t bytes) {
  Client* c = static_cast<Client*>(param);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (bytes && !c->failed) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE would
    // end the whole program.
    ssize_t n = send(c->fd, p, bytes, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd w{c->fd, POLLOUT, 0};
      poll(&w, 1, 1000);
      continue;
    }
    if (n <= 0) {
      // Gives up on the remaining bytes and leaves closing to the main loop, because this runs
      // inside calls that still use the connection.
      c->failed = true;
      return;
    }
    // send may take fewer bytes than asked, so the loop goes on from where it stopped.
    p += n;
    bytes -= (uint32_t)n;
  }
}

// A whole file; false (said) when it cannot be read or is empty.
bool ReadFile(const char* path, std::vector<uint8_t>* data) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "realm: cannot read '%s'\n", path);
    return false;
  }
  uint8_t buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), f)) > 0;)
    data->insert(data->end(), buffer, buffer + n);
  fclose(f);
  return !data->empty();
}

// Returns the exit status for a bad command line, so main can return it directly; failing to
// listen gives 1 instead.
int Usage() {
  fprintf(stderr,
          "usage: realm [--port N] [--fault protocol:trigger[=n]:action[=n]]...\n"
          "             [--files SEED:COUNT:BYTES] [--program PATH] [--login PATH] [--pack PATH]...\n"
          "             [--hello PROGRAM_FILE_ID] [--account charselect] [--world outpost|redirect|mission|crowd|explorable|fight|chest|compass|formation|guildhall] [--cinematic] [--fault agent:NAME]\n"
          "             [--file-fault FILE_ID:crc|duplicate|unsolicited|sequence|length|close|silence|\n"
          "                           data|longdata|shortheader]...\n");
  return 2;
}

}  // namespace

// Options take effect in the order given, since faults, packs and files go to the realm as they
// are parsed. Protocols, the world and the file table follow, and the listener opens last, so a
// client finds everything registered.
int main(int argc, char** argv) {
  unsigned port = 6112;
  uint32_t programFileId = REALM_FILE_PROGRAM_ID;
  bool files = false, charSelect = false;
  const char* world = nullptr;
  LogSinkRegister(PrintLog);
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--port") && i + 1 < argc) {
      char* end;
      unsigned long v = strtoul(argv[++i], &end, 10);
      // Trailing text such as "80x" is refused. Port 0 is accepted: the system then picks a free
      // port, which is printed after binding.
      if (*end || v > 65535)
        return Usage();
      port = (unsigned)v;
    } else if (!strcmp(argv[i], "--fault") && i + 1 < argc && !strncmp(argv[i + 1], "agent:", 6)) {
      // The agents' fault scripts: "agent:NAME".
      if (!RealmAgentSetFault(argv[++i] + 6)) {
        fprintf(stderr, "realm: bad fault '%s'\n", argv[i]);
        return Usage();
      }
    } else if (!strcmp(argv[i], "--fault") && i + 1 < argc) {
      // Texts starting with "agent:" were taken by the branch above, which therefore has to stay
      // first.
      RealmFault fault;
      if (!RealmParseFault(argv[++i], &fault)) {
        fprintf(stderr, "realm: bad fault '%s'\n", argv[i]);
        return Usage();
      }
      RealmAddFault(fault);
    } else if (!strcmp(argv[i], "--files") && i + 1 < argc) {
      unsigned seed, count, bytes;
      if (sscanf(argv[++i], "%u:%u:%u", &seed, &count, &bytes) != 3)
        return Usage();
      RealmFileGenerate(seed, count, bytes);
      files = true;
    } else if (!strcmp(argv[i], "--pack") && i + 1 < argc) {
      std::vector<uint8_t> data;
      if (!ReadFile(argv[++i], &data))
        return Usage();
      // Every pack's files come with the client's start-up download: one
      // group of them all.
      if (!RealmFileAddPack(data.data(), data.size(), REALM_FILE_STARTUP_BASE)) {
        fprintf(stderr, "realm: bad pack '%s'\n", argv[i]);
        return Usage();
      }
      std::vector<RealmPackFile> more;
      RealmFileReadPack(data.data(), data.size(), &more);
      printf("realm: pack %s, %zu files\n", argv[i], more.size());
      files = true;
    } else if ((!strcmp(argv[i], "--program") || !strcmp(argv[i], "--login")) && i + 1 < argc) {
      bool program = !strcmp(argv[i], "--program");
      std::vector<uint8_t> data;
      if (!ReadFile(argv[++i], &data))
        return Usage();
      // The program under base id 4102 with the hello's program file id; the
      // login library under its own base id. Both go signed.
      uint32_t base = program ? REALM_FILE_PROGRAM_BASE : REALM_FILE_LOGIN_BASE;
      data = RealmSign(data.data(), (uint32_t)data.size());
      // programFileId is read at this moment, so --hello has to come before --program for the file
      // to carry that id. The login library's id adds the low 12 bits of its signed size: 0x12345
      // bytes give 0x5C345.
      RealmFileAdd(program ? programFileId : 0x5C000 + (uint32_t)(data.size() & 0xFFF), base, data);
      files = true;
    } else if (!strcmp(argv[i], "--hello") && i + 1 < argc) {
      programFileId = (uint32_t)strtoul(argv[++i], nullptr, 0);
    } else if (!strcmp(argv[i], "--file-fault") && i + 1 < argc) {
      if (!RealmFileParseFault(argv[++i]))
        return Usage();
    } else if (!strcmp(argv[i], "--cinematic")) {
      RealmCinematicEnable(true);
    } else if (!strcmp(argv[i], "--world") && i + 1 < argc) {
      world = argv[++i];
    } else if (!strcmp(argv[i], "--account") && i + 1 < argc && !strcmp(argv[i + 1], "charselect")) {
      // Steps over the "charselect" that the condition has already matched.
      ++i;
      charSelect = true;
    } else {
      return Usage();
    }
  }
  RealmAuthRegister();
  RealmGameRegister();
  RealmPortalRegister();
  RealmWebRegister();
  RealmAcctUseCharSelectAccount(charSelect);
  RealmAgentEnable(true);
  RealmGuildEnable(true);
  // The world scripts' own list decides which names are known.
  if (world && !RealmWorldSelect(world)) {
    fprintf(stderr, "realm: unknown world '%s'\n", world);
    return Usage();
  }
  // The table names every file given; the hello names the table.
  if (files)
    RealmFileBuildTable(0x1F000);
  // Without any file there is no table, and the hello names 0 in its place.
  RealmFileSetHello(programFileId, files ? 0x1F000 : 0, 0);
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  // Lets a restarted program bind the port again while old connections linger in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons((uint16_t)port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) || listen(listener, 16)) {
    fprintf(stderr, "realm: cannot listen on 127.0.0.1:%u: %s\n", port, strerror(errno));
    return 1;
  }
  socklen_t len = sizeof(addr);
  // Reads back the bound address, because with --port 0 the real number is known just now.
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  printf("realm: listening on 127.0.0.1:%u\n", ntohs(addr.sin_port));
  fflush(stdout);

  std::vector<Client*> clients;
  uint32_t number = 0;
  while (!s_stop) {
    // Rebuilt on each pass so that fds[0] is the listener and fds[i] belongs to clients[i - 1];
    // the loops below rely on that match.
    std::vector<pollfd> fds;
    fds.push_back({listener, POLLIN, 0});
    for (Client* c : clients)
      fds.push_back({c->fd, POLLIN, 0});
    // The 20 ms timeout keeps RealmConnPoll running when no client sends. A signal ends the wait
    // with EINTR, and the loop condition then sees s_stop.
    if (poll(fds.data(), fds.size(), 20) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (fds[0].revents & POLLIN) {
      sockaddr_in peer{};
      socklen_t peerLength = sizeof(peer);
      int fd = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
      if (fd >= 0) {
        // Turns off Nagle's algorithm, which would otherwise merge small writes that the write
        // faults mean to keep apart.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // The Client has to exist first, as RealmConnCreate takes its address as the write
        // parameter; conn is filled in afterwards.
        Client* c = new Client{fd, nullptr, false};
        c->conn = RealmConnCreate(WriteToSocket, c, ++number);
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, address, sizeof(address));
        RealmConnSetPeer(c->conn, address);
        clients.push_back(c);
        LogMsg(1, "Realm: connection %u accepted", number);
      }
    }
    // Runs over fds, not clients: a client accepted in this pass sits at the end of the list
    // without an entry in fds and waits for the next pass.
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      Client* c = clients[i - 1];
      uint8_t buffer[4096];
      ssize_t n = recv(c->fd, buffer, sizeof(buffer), 0);
      // The client stays if bytes came, the realm accepted them and no write failed meanwhile. A
      // return of 0 (the peer closed), a read error other than EINTR or a refusal by the realm
      // falls through to failed. Whatever the realm wrote before refusing has already been sent.
      if (n > 0 && RealmConnReceive(c->conn, buffer, (uint32_t)n) && !c->failed)
        continue;
      if (n < 0 && errno == EINTR)
        continue;
      c->failed = true;
    }
    for (Client* c : clients)
      if (!c->failed)
        RealmConnPoll(c->conn);
    // Goes backwards so that erasing an entry moves just those already visited.
    for (size_t i = clients.size(); i--;) {
      Client* c = clients[i];
      if (!c->failed)
        continue;
      LogMsg(1, "Realm: connection closed (%s)", RealmKindName(RealmConnGetKind(c->conn)));
      // The connection goes before the socket and the Client, since it still holds the Client as
      // its write parameter.
      RealmConnDestroy(c->conn);
      close(c->fd);
      delete c;
      clients.erase(clients.begin() + (ptrdiff_t)i);
    }
  }
  for (Client* c : clients) {
    RealmConnDestroy(c->conn);
    close(c->fd);
    delete c;
  }
  close(listener);
  return 0;
}
