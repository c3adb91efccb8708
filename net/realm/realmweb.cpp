// The realm's page for the diagnostics' web test: after the prefix "GET ",
// one request up to its blank line; "/index.html" is answered with the
// caller's address in the body, anything else with 404, and the connection
// closes after the answer (HTTP/1.1 would keep it open otherwise).
#include <cstring>
#include <string>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmfile.h"

namespace {

constexpr size_t kMaxRequest = 4096;

// The whole answer to a request: the text after "GET " up to its blank line.
std::string Answer(const std::string& request, const char* peer) {
  const size_t space = request.find(' ');
  if (space == std::string::npos || request.compare(0, space, "/index.html"))
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  const std::string body = std::string("<html><body>") + peer + "</body></html>";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

bool Receive(RealmConn* conn, const void* data, uint32_t bytes) {
  std::string* request = static_cast<std::string*>(RealmConnGetUser(conn));
  if (!request) {
    request = new std::string;
    RealmConnSetUser(conn, request, [](void* user) { delete static_cast<std::string*>(user); });
  }
  request->append(static_cast<const char*>(data), bytes);
  if (request->find("\r\n\r\n") == std::string::npos) {
    if (request->size() <= kMaxRequest)
      return true;
    LogMsg(2, "Realm: web request too long");
    return false;
  }
  const std::string answer = Answer(*request, RealmConnGetPeer(conn));
  LogMsg(1, "Realm: web request from %s: %.*s", RealmConnGetPeer(conn), (int)answer.find('\r'), answer.c_str());
  RealmConnWrite(conn, answer.data(), (uint32_t)answer.size());
  return false;  // closes after the answer
}

}  // namespace

void RealmWebRegister() { RealmSetStreamProc(REALM_KIND_WEB, Receive); }
void RealmWebUnregister() { RealmSetStreamProc(REALM_KIND_WEB, nullptr); }
