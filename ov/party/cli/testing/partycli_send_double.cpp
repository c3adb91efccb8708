// The game connection's sender as a double: records every message (the
// unit tests; the fuzz target sends through the real message layer).
#include <cstring>

#include "net/msg/msgconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/party/cli/testing/partycli_doubles.h"

using namespace partycli_doubles;

MsgConn* GcGetGameConnection() { return S().noConnection ? nullptr : reinterpret_cast<MsgConn*>(&S()); }
void     MsgSend(MsgConn*, uint32_t bytes, const void* msg) {
  std::vector<uint32_t> w((bytes + 3) / 4);
  memcpy(w.data(), msg, bytes);
  S().sent.push_back(w);
}
