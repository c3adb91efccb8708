#pragma once
// The authentication protocol (channel 3): connections to the
// authentication server, their key exchange and identification, the
// server's hello, keep-alive, the machine identity, the remembered last
// server, the cached server file and the senders of the requests. Replies
// bound to transactions and notices go to the transaction layer through the
// hooks. Game thread only.

#include <cstdint>

#include "base/os/addr.h"

struct ExeSocket;
struct MsgConn;
struct MsgQueue;

constexpr uint32_t GC_BUILD_NUMBER          = 37259;
constexpr uint32_t GC_AUTH_KEEPALIVE_SECONDS = 120;
constexpr uint32_t GC_AUTH_LAST_SERVER_MAX_AGE = 43199;  // seconds
constexpr uint32_t GC_AUTH_FILE_MAX_PIECES  = 64 * 1024;  // bytes of message-23 pieces kept
constexpr uint32_t GC_AUTH_FILE_MAX_EXPANDED = 0x8000;
constexpr uint32_t GC_AUTH_SERVER_DATA_PIECE = 512;

// Archive records.
constexpr uint32_t GC_AUTH_FILE_MACHINE  = 2;   // stream 1: identity, stream 2: last server
constexpr uint32_t GC_AUTH_FILE_CACHED   = 10;  // the server's cached file

// Where the protocol hands what it does not handle itself.
struct GcAuthHooks {
  // Every incoming message other than 0, 1 and 23 (17 before its own
  // bookkeeping); its result is the handler's (0 closes the connection).
  uint32_t (*reply)(uint32_t id, const void* msg);
  // The notice value of the hello.
  void (*notice)(uint32_t value);
  // A cached-file transfer ended (written: the file was replaced).
  void (*fileDone)(bool written);
  // A connection that had logged in was lost.
  void (*connectionLost)();
};
void GcAuthSetHooks(const GcAuthHooks* hooks);
void GcAuthSetQueue(MsgQueue* queue);

void GcAuthCmdInit();
void GcAuthCmdShutdown();
uint32_t GcAuthCmdNotify(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data, uintptr_t* slot);

// 0 with the serial when a connection is current, -1 while one connects,
// else the connection layer's status (26 or 58).
int32_t GcAuthGetStatus(uint32_t* serial);
bool GcAuthIsPlaying();
void GcAuthReselect(uint32_t selection);
// The remembered address: all zero when none, or older than the limit.
ExeAddr GcAuthLoadLastServer();
void GcAuthStoreLastServer(const ExeAddr* address);
const uint8_t* GcAuthGetMachineId();
// The UI language (0..10), sent now and after every key exchange when not 0.
void GcAuthSetLanguage(uint32_t language);
uint32_t GcAuthGetLanguage();
// The current connection's session value and message connection (none).
uint32_t GcAuthGetSessionValue();
MsgConn* GcAuthGetMsgConn();
uint32_t GcAuthGetCachedCrc();
// Clears the played flag (log-out).
void GcAuthClearPlayed();

// Senders: on the current connection, nothing without one. The words are
// MsgConnSendChecked's (id first).
void GcAuthSend(const uintptr_t* words, uint32_t count);
// Messages 5 and 25: a fresh nonce and the proof over the session value.
void GcAuthSendChangeEmail(uint32_t trans, const uint8_t credentialHash[20], const uint8_t newHash[20],
                           const wchar_t* newEmail, const wchar_t* oldEmail);
void GcAuthSendChangePassword(uint32_t trans, const uint8_t credentialHash[20], const uint8_t newHash[20]);
// Messages 41 / 37: the second form when values[0] >= 0 and its low five
// bits are 2.
void GcAuthSendEnterMap(uint32_t trans, const int32_t values[5], const uint8_t identity[16]);
// Message 33 with the total, then messages 32 with pieces of at most 512
// bytes (one empty piece for no data).
void GcAuthSendServerData(uint32_t trans, const void* data, uint32_t bytes);
void GcAuthSendLogout(uint32_t value);
// Message 17: a chat text the game server asked for, cut to the 255
// characters the message carries.
void GcAuthSendChatReport(const wchar_t* text);

// Tests: forgets the process-wide values (identity, last server, system
// information) so they are read again.
void GcAuthResetForTest();
