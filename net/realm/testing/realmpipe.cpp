/*
 * Runs a client connection and a realm connection against each other in memory, with no socket
 * between them. Each side's output callback appends to one of the two vectors in the Pipe, and
 * Pump hands each vector's bytes to the other side's receive call until both are empty. Both
 * connections hold the Pipe's address as their write parameter, so it has to stay in place until
 * Close. Close also frees the message channels, so the next session registers its tables again.
 */
#include "net/realm/testing/realmpipe.h"

#include <cstring>

#include "net/realm/realmauth.h"
#include "ov/char/gamemsgdesc.h"

namespace {
#include "net/msg/testdata/msg_vectors.inc"

uint32_t Handshake(void*, uint32_t) { return 1; }

void Append(std::vector<uint8_t>& to, const void* data, uint32_t n) {
  auto* b = static_cast<const uint8_t*>(data);
  to.insert(to.end(), b, b + n);
}
}  // namespace

namespace realmtesting {

using namespace gamemsgdesc;

void Pipe::RealmWrite(void* param, const void* data, uint32_t n) { Append(static_cast<Pipe*>(param)->toClient, data, n); }
void Pipe::ClientWrite(void* param, const void* data, uint32_t n) { Append(static_cast<Pipe*>(param)->toRealm, data, n); }

void RegisterGameChannel(MsgHandler handler) {
  static const MsgDesc    kOut8[] = {8}, kOut9[] = {9, I4}, kIn10[] = {10, I4, I4}, kIn11[] = {11, I4},
                       kIn12[] = {12}, kIn13[] = {13, I4}, kIn14[] = {14, I4, I4, S(256), S(256)};
  static const MsgSendRow send[] = {Row(kOut8), Row(kOut9)};
  // The counts include the leading message number, so kIn10 with two I4 fields counts 3. Unlike
  // the send table this one is not static, since a static would keep the handler of the first
  // call.
  const MsgRecvRow        recv[] = {{kIn10, 3, handler}, {kIn11, 2, handler}, {kIn12, 1, handler},
                                    {kIn13, 2, handler}, {kIn14, 5, handler}};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, send, 2, recv, 5);
}

void RegisterGameModules(MsgHandler handler) {
  for (const Module& m : kModules) {
    std::vector<MsgRecvRow> rows;
    for (uint32_t i = 0; i < m.inCount; ++i)
      rows.push_back(MsgRecvRow{m.in[i].desc, m.in[i].count, handler});
    MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, m.out, m.outCount, rows.data(), (uint32_t)rows.size());
  }
}

RealmConn* OpenOutpost(Pipe& pipe) {
  if (!RealmWorldSelect("outpost"))
    return nullptr;
  RealmSetKeyMaterial(kDhServerMaterial);
  return RealmConnCreate(Pipe::RealmWrite, &pipe, 1);
}

void Close(MsgConn* client, RealmConn* realm) {
  if (client)
    MsgConnDestroy(client, false, 0);
  RealmConnDestroy(realm);
  RealmGameUnregister();
  RealmWorldSelect("");
  RealmSetKeyMaterial(nullptr);
  MsgChannelsFree();
}

MsgConn* Connect(Pipe& pipe) {
  uint32_t    blockBytes;
  const void* block  = MsgDhGetKeyBlock(&blockBytes);
  MsgConn*    client = MsgConnCreate(nullptr, MSG_CHANNEL_GAME, Handshake, blockBytes, block, 20, kDhPrivate);
  if (!client)
    return nullptr;
  MsgConnSetOutput(client, Pipe::ClientWrite, &pipe);
  // The record the client opens the connection with.
  uint8_t        record[64] = {};
  // The two words fill the first 8 bytes and the other 56 stay zero.
  const uint32_t build[2]   = {0x000C0500, 37259};
  memcpy(record, build, 8);
  Append(pipe.toRealm, record, 64);
  Append(pipe.toRealm, kDhPacket0, sizeof(kDhPacket0));
  return client;
}

bool Pump(Pipe& pipe, RealmConn* realm, MsgConn* client, bool flushClient) {
  auto flush = [&] {
    if (flushClient && MsgConnGetMode(client) == MSGCONN_MODE_ENCRYPTED)
      MsgConnFlush(client);
  };
  flush();
  while (!pipe.toRealm.empty() || !pipe.toClient.empty()) {
    if (!pipe.toRealm.empty()) {
      // Swapping empties the queue before delivery, so bytes written during the call wait for a
      // later step and never touch the buffer being read.
      std::vector<uint8_t> b;
      b.swap(pipe.toRealm);
      if (!RealmConnReceive(realm, b.data(), (uint32_t)b.size()))
        return false;
    }
    if (!pipe.toClient.empty()) {
      std::vector<uint8_t> b;
      b.swap(pipe.toClient);
      if (!MsgConnReceive(client, b.data(), (uint32_t)b.size(), nullptr))
        return false;
    }
    // This may refill toRealm, which keeps the loop going.
    flush();
  }
  return true;
}

}  // namespace realmtesting
