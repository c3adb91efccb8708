#pragma once
// The game-server connection (channel 0): opening it for the connect
// transaction, its key exchange, the client layer's own messages, the
// orderly disconnection and the disconnect reason. Game thread only.

#include <cstdint>

#include "base/os/addr.h"

struct ExeSocket;
struct MsgConn;
struct MsgQueue;

// Disconnect reasons; any other value is the server's (message 11).
enum : uint32_t {
  GC_GAME_REASON_NONE = 0,
  GC_GAME_REASON_CLIENT = 1,
  GC_GAME_REASON_CONNECT_FAILED = 5,
  GC_GAME_REASON_LOST = 7,
};
constexpr uint32_t GC_GAME_LOGIN_RECORD_BYTES = 64;
constexpr float    GC_GAME_DISCONNECT_SECONDS = 4.0f;

// Event-35 records this module posts (key 0).
enum : uint32_t {
  GC_RECORD_GAME_LOST = 31,  // 32-bit reason
};

struct GcGameHooks {
  // Completes the connect transaction: true when it took a success.
  bool (*replyDone)(uint32_t trans, uint32_t result);
  // Messages 13 and 14; the result is the handler's.
  uint32_t (*message)(uint32_t id, const void* msg);
  // Posts a record {code, key 0, bytes} to the game context.
  void (*post)(uint32_t code, const void* data, uint32_t bytes);
};
void GcGameSetHooks(const GcGameHooks* hooks);
void GcGameSetQueue(MsgQueue* queue);

void GcGameCmdInit();
void GcGameCmdShutdown();
uint32_t GcGameCmdNotify(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data, uintptr_t* slot);

void GcGameConnect(uint32_t trans, const ExeAddr* address, uint32_t preambleBytes, const void* preamble);
bool GcGameIsConnecting();
uint32_t GcGameGetDisconnectReason();
MsgConn* GcGetGameConnection();
void GcGameDisconnect();
void GcGameSendFrameTime();
