/*
 * Loops a client connection into a server connection inside one process, so a test sees what a
 * receiver would decode. Senders get the client from GcGetGameConnection; its output is appended
 * to s_pipe, and Take flushes it, feeds the bytes to the server and hands over the records that
 * Decoded stored meanwhile. Open has to run first, and Close destroys both connections before it
 * frees the channels.
 */
#include "ov/char/testing/sendtap.h"

#include <cstring>
#include <iterator>

#include "net/msg/msgconn.h"
#include "ov/char/gamemsgdesc.h"

namespace {
using namespace gamemsgdesc;

MsgConn*                           s_client;
MsgConn*                           s_server;
std::vector<uint8_t>               s_pipe;
std::vector<std::vector<uint32_t>> s_records;
// Only its address matters: it registers and creates the server side apart from the client's null
// owner on the same channel.
const int                          kServerOwner = 0;

uint32_t Decoded(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  // An id found in no row leaves the size 0, so an empty record is stored.
  uint32_t bytes = 0;
  for (const MsgSendRow& row : kCharOutRows)
    if (row.desc[0] == id)
      bytes = MsgDescSize(row.desc, row.count, MSG_FIELD_LIMIT_LARGE);
  std::vector<uint32_t> words(bytes / 4);
  memcpy(words.data(), msg, words.size() * 4);
  s_records.push_back(words);
  return 1;
}

void Output(void*, const void* data, uint32_t n) {
  s_pipe.insert(s_pipe.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
}
}  // namespace

MsgConn* GcGetGameConnection() { return s_client; }

namespace sendtap {
void Open() {
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, kCharOutRows, (uint32_t)std::size(kCharOutRows), nullptr, 0);
  // Static, so the rows outlive Open.
  static MsgRecvRow recv[std::size(kCharOutRows)];
  for (uint32_t i = 0; i < std::size(kCharOutRows); ++i)
    recv[i] = MsgRecvRow{kCharOutRows[i].desc, kCharOutRows[i].count, Decoded};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, &kServerOwner, nullptr, 0, recv, (uint32_t)std::size(recv));
  static const uint8_t kKey[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};
  s_client = MsgConnCreateKeyed(MSG_CHANNEL_GAME, nullptr, kKey);
  MsgConnSetOutput(s_client, Output, nullptr);
  s_server = MsgConnCreateKeyed(MSG_CHANNEL_GAME, &kServerOwner, kKey);
  s_pipe.clear();
  s_records.clear();
}

void Close() {
  if (!s_client)
    return;
  MsgConnDestroy(s_client, false, 0);
  MsgConnDestroy(s_server, false, 0);
  s_client = s_server = nullptr;
  MsgChannelsFree();
}

std::vector<std::vector<uint32_t>> Take() {
  if (s_client) {
    MsgConnFlush(s_client);
    if (!s_pipe.empty())
      MsgConnReceive(s_server, s_pipe.data(), (uint32_t)s_pipe.size(), nullptr);
    s_pipe.clear();
  }
  std::vector<std::vector<uint32_t>> out;
  out.swap(s_records);
  return out;
}

float F(uint32_t word) {
  float f;
  memcpy(&f, &word, 4);
  return f;
}
}  // namespace sendtap
