// The game-server connection's client layer.
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctimer.h"

namespace {

constexpr MsgDesc W4 = MsgFieldDesc(MSG_FIELD_WORD, 0, 4);
constexpr MsgDesc T256 = MsgFieldDesc(MSG_FIELD_STRING, 1, 256);
// A row starts with the message id, followed by one descriptor for each field. The counts given in
// GcGameCmdInit are the lengths of these arrays and have to change with them.
const MsgDesc kOut8[] = {8};
const MsgDesc kOut9[] = {9, W4};
const MsgDesc kIn10[] = {10, W4, W4};
const MsgDesc kIn11[] = {11, W4};
const MsgDesc kIn12[] = {12};
const MsgDesc kIn13[] = {13, W4};
const MsgDesc kIn14[] = {14, W4, W4, T256, T256};

constexpr uint32_t kDisconnectTimerKey = 1;

MsgConn*    s_msgConn;
uint32_t    s_serial;
// Nonzero from GcGameConnect until the connect fails or the connection closes, so
// GcGameIsConnecting stays true on an established connection too. Transaction number 0 would read
// as no connect.
uint32_t    s_transId;
uint32_t    s_reason;
bool        s_keyed;        // key exchange finished
bool        s_noticeToSend;  // disconnect notice still to send
bool        s_timerArmed;
MsgQueue*   s_queue;
GcGameHooks s_hooks;

uint32_t Field32(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

// The first nonzero reason since the last connect wins. After a local disconnect (1), the loss
// that follows (7) leaves 1 in place.
void SetReason(uint32_t reason) {
  if (!s_reason)
    s_reason = reason;
}

void DisconnectTimer(const EventHdr*, const void*) {
  // Cleared before the close, so that the GC_SRV_CLOSED step does not kill a timer that has
  // already fired.
  s_timerArmed = false;
  GcConnDisconnect(GC_PROTOCOL_GAME);
}

// Returning 0 ends the connection, as message 11 does; the other cases return 1 or the handler's
// own result.
uint32_t Dispatch(const void* msg, void*) {
  uint32_t id = Field32(msg, 0);
  switch (id) {
    case 10:
      if (s_hooks.replyDone)
        s_hooks.replyDone(Field32(msg, 4), Field32(msg, 8));
      return 1;
    case 11:
      // A server reason of 0 is not kept, so the loss that follows then sets GC_GAME_REASON_LOST.
      SetReason(Field32(msg, 4));
      LogMsg(1, "GcGame: server closes with reason %u", Field32(msg, 4));
      return 0;
    case 12:
      GcGameSendFrameTime();
      return 1;
    default:
      return s_hooks.message ? s_hooks.message(id, msg) : 1;
  }
}

// Runs when the key exchange ends, either way. The connection's mode tells success from refusal,
// since a refusal can carry code 0 as well.
uint32_t HandshakeDone(void*, uint32_t code) {
  if (MsgConnGetMode(s_msgConn) != MSGCONN_MODE_ENCRYPTED) {
    // A refusal, logged by the message connection, which closes. Its code is
    // the connect's result; a refusal without one (code 0) must not read as
    // success: the connection could not be made.
    if (!code)
      SetReason(GC_GAME_REASON_CONNECT_FAILED);
    else if (s_hooks.replyDone)
      s_hooks.replyDone(s_transId, code);
    return 0;
  }
  // A false from the hook means that no transaction took the success, so the connection is closed
  // instead of staying open with no owner.
  if (code || !s_hooks.replyDone || !s_hooks.replyDone(s_transId, code)) {
    LogMsg(2, "GcGame: game connection: no connect awaits the key exchange (transaction %u); closing", s_transId);
    return 0;
  }
  // Without Nagle's algorithm, small messages are not held back to be joined with later ones.
  MsgConnSetNagle(s_msgConn, false);
  if (s_queue)
    MsgConnSetQueue(s_msgConn, s_queue);
  // The two flags part later: s_keyed lasts until the close and decides whether a loss is posted,
  // while s_noticeToSend drops at the first disconnect.
  s_keyed = true;
  s_noticeToSend = true;
  AgentSetConnection(s_msgConn);
  return 1;
}

void Post(uint32_t code, const void* data, uint32_t bytes) {
  if (s_hooks.post)
    s_hooks.post(code, data, bytes);
}

}  // namespace

// The table is copied, so the caller's need not outlive the call. Null leaves empty hooks, which
// is why the pointers are tested before use.
void GcGameSetHooks(const GcGameHooks* hooks) { s_hooks = hooks ? *hooks : GcGameHooks{}; }
void GcGameSetQueue(MsgQueue* queue) { s_queue = queue; }

void GcGameCmdInit() {
  static const MsgSendRow send[] = {{kOut8, 1}, {kOut9, 2}};
  static const MsgRecvRow recv[] = {{kIn10, 3, Dispatch}, {kIn11, 2, Dispatch}, {kIn12, 1, Dispatch},
                                    {kIn13, 2, Dispatch}, {kIn14, 5, Dispatch}};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, send, 2, recv, 5);
  GcSrvSetProtocolProc(GC_PROTOCOL_GAME, GcGameCmdNotify);
}

void GcGameCmdShutdown() { MsgUnregisterProtocol(MSG_CHANNEL_GAME, nullptr); }

// The number and the cleared reason are in place before GcConnOpen, so a notice about this attempt
// finds them. No earlier connect may still hold a number.
void GcGameConnect(uint32_t trans, const ExeAddr* address, uint32_t preambleBytes, const void* preamble) {
  ASSERTMSG(!s_transId, "!s_transId");
  s_transId = trans;
  s_reason = GC_GAME_REASON_NONE;
  GcConnOpen(GC_PROTOCOL_GAME, address, preamble, preambleBytes);
}

bool GcGameIsConnecting() { return s_transId != 0; }
uint32_t GcGameGetDisconnectReason() { return s_reason; }
MsgConn* GcGetGameConnection() { return s_msgConn; }

uint32_t GcGameCmdNotify(uint32_t code, ExeSocket* socket, uint32_t bytes, const void* data, uintptr_t*) {
  switch (code) {
    case GC_SRV_CONNECT_FAILED:
      SetReason(GC_GAME_REASON_CONNECT_FAILED);
      s_transId = 0;
      return 0;
    case GC_SRV_CONNECTED: {
      GcConnectedRecord record;
      // GcGameConnect cleared the reason, so a nonzero one here means that the attempt was given
      // up or failed while its socket was still opening; the late socket is refused.
      if (s_reason || s_msgConn || !GcConnectedRead(data, bytes, &record))
        return 0;
      uint32_t blockBytes = 0;
      const void* block = MsgDhGetKeyBlock(&blockBytes);
      s_msgConn = MsgConnCreate(socket, MSG_CHANNEL_GAME, HandshakeDone, blockBytes, block,
                                sizeof(record.random), record.random);
      if (!s_msgConn)
        return 0;
      s_serial = record.serial;
      return 1;
    }
    case GC_SRV_DISCONNECTED:
      // The reason is settled before the post, so record 31 carries the first cause. A loss before
      // keying posts nothing here.
      SetReason(GC_GAME_REASON_LOST);
      if (s_keyed)
        Post(GC_RECORD_GAME_LOST, &s_reason, 4);
      return 0;
    // Everything but the reason is reset, so the reason can still be asked for until the next
    // connect.
    case GC_SRV_CLOSED:
      if (s_msgConn)
        MsgConnDestroy(s_msgConn, false, 0);
      s_msgConn = nullptr;
      s_serial = 0;
      s_transId = 0;
      s_keyed = false;
      s_noticeToSend = false;
      // A timer left armed would fire into a following connection and close that one.
      if (s_timerArmed) {
        GcTimerKill(DisconnectTimer, kDisconnectTimerKey);
        s_timerArmed = false;
      }
      AgentSetConnection(nullptr);
      return 0;
    case GC_SRV_DATA: {
      if (!s_msgConn)
        return 0;
      uint8_t param[8] = {};
      return MsgConnReceive(s_msgConn, data, bytes, param) ? 1 : 0;
    }
    default:
      ASSERT_NO_DEFAULT(code);
  }
}

// With no message connection the attempt is dropped at once. Otherwise the close waits for the
// timer, which leaves time for the notice to go out; repeated calls do not extend the wait.
void GcGameDisconnect() {
  SetReason(GC_GAME_REASON_CLIENT);
  // The flag is set only once the connection is keyed, so no notice is sent in the middle of a key
  // exchange.
  if (s_noticeToSend && s_msgConn) {
    s_noticeToSend = false;
    uintptr_t words[] = {8};
    MsgConnSendChecked(s_msgConn, words, 1);
    MsgConnFlush(s_msgConn);
  }
  if (!s_msgConn) {
    GcConnDisconnect(GC_PROTOCOL_GAME);
    return;
  }
  if (!s_timerArmed) {
    s_timerArmed = true;
    GcTimerSet(GC_GAME_DISCONNECT_SECONDS, DisconnectTimer, kDisconnectTimerKey);
  }
}

void GcGameSendFrameTime() {
  if (!s_msgConn)
    return;
  unsigned frames = GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW);
  // The division is integral: 30 frames give 33, and more than 1000 give 0. No frames would divide
  // by zero, so 40 is sent instead.
  uintptr_t words[] = {9, frames ? 1000u / frames : 40u};
  MsgConnSendChecked(s_msgConn, words, 2);
}
