// Module life of the game-server client and the binding of replies.
#include "ov/net/cli/gcapi.h"

#include <cstring>

#include "base/os/addr.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "net/msg/msgconn.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcportal.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/net/cli/gcsrv.h"
#include "ov/net/cli/gctrans.h"
#include "ov/param/param.h"

namespace {

// Ties the game-server client's parts together: it installs the hooks that receive replies,
// creates the send queue shared by the login and game connections, and registers the event
// handlers. Replies are matched to waiting transactions by the id in their first field, while
// other messages go to the session, social or map code. Records are posted to the event context
// that was active at init. GcApiInit must come before traffic, and GcApiDestroy takes things down
// in a fixed order.
constexpr uint32_t kFlushMs = 16;

EventContext* s_context;
// The "authsrv" server: named on the main thread before the connections
// start, applied again when they do.
bool s_authServerSet;
// Meaningful just while s_authServerSet is true; a failed parse leaves the old address here but
// clears the flag.
ExeAddr s_authServer;
MsgQueue*     s_queue;

uint32_t Field32(const void* msg, uint32_t offset) {
  uint32_t v;
  // Copies the bytes because a field at an arbitrary message offset may not be aligned for a
  // direct 32-bit read.
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

// Incoming messages whose first field is a transaction id.
bool CarriesTrans(uint32_t id) {
  switch (id) {
    case 2: case 3: case 4: case 7: case 8: case 9: case 14: case 17: case 20: case 22: case 24: case 26:
    case 27: case 28: case 29: case 30: case 31: case 34: case 35: case 36: case 38:
      return true;
    default:
      return false;
  }
}

uint32_t AuthReply(uint32_t id, const void* msg) {
  // Handled ahead of the social and transaction steps, although 24 is also listed in CarriesTrans.
  if (id == 24) {
    GcSessionOnAccess(msg);
    return 1;
  }
  // The social code gets the first look; what it doesn't take goes on only if its first field is a
  // transaction id, since the read below relies on that.
  if (GcSocialOnNotice(id, msg) || !CarriesTrans(id))
    return 1;
  uint32_t trans = Field32(msg, 4);
  switch (id) {
    case 3:
      GcTransReplyDone(trans, Field32(msg, 8));
      return 1;
    case 4: {
      // UTF-16 units on the wire, wide characters here.
      static wchar_t text[2048];
      const uint8_t* p = static_cast<const uint8_t*>(msg) + 8;
      unsigned i = 0;
      // Stops at a unit whose two bytes are both zero, or after 2047 units to leave room for the
      // terminator. Bytes 0x41 0x00 give 0x0041, and 0x00 0x01 give 0x0100, so a single zero byte
      // doesn't end the text.
      for (; i < 2047 && (p[2 * i] | p[2 * i + 1]); ++i)
        text[i] = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
      text[i] = 0;
      GcTransReplyText(trans, text);
      return 1;
    }
    case 8:
      GcTransReplyAddress(trans, Field32(msg, 8), static_cast<const uint8_t*>(msg) + 12, Field32(msg, 36));
      return 1;
    default:
      // Other replies go to the transaction awaiting this id; if none is waiting, the message is
      // dropped and still reported as handled.
      if (GcTrans* t = GcTransFindAwaiting(trans))
        return t->OnMessage(id, msg);
      return 1;
  }
}

void Notice(uint32_t value) { GcSessionOnHello(value); }
void FileDone(bool) { GcSessionOnFileEnded(); }
void ConnectionLost() {
  uint32_t state = 0;
  GcTransPost(GC_RECORD_SESSION_STATE, &state, 4);
}

bool GameReplyDone(uint32_t trans, uint32_t result) { return GcTransReplyDone(trans, result); }
uint32_t GameMessage(uint32_t id, const void* msg) {
  if (id == 13) {
    GcMapOnSample(Field32(msg, 4));
  } else if (id == 14) {
    const uint8_t* p = static_cast<const uint8_t*>(msg);
    // The first text field starts at offset 12 and takes 512 bytes, so the second starts at 524.
    GcSocialOnServerMessage(Field32(msg, 4), Field32(msg, 8), p + 12, p + 12 + 512);
  }
  return 1;
}

bool HasCharacter() { return GcSessionGetCharacterName()[0] != 0; }

void PostToContext(uint32_t code, const void* data, uint32_t bytes) {
  // Without a context, before init or after destroy, the record is dropped with a log line.
  if (!s_context || !EventPost(s_context, code, 0, data, bytes))
    LogMsg(2, "GcApi: record %u not posted", code);
}

// The login library's notifications, handed over to the game thread.
void PortalEventProc(const EventHdr* hdr, const void* data) {
  if (hdr->bytes < sizeof(EventAppHead))
    return;
  EventAppHead head;
  memcpy(&head, data, sizeof(head));
  // The size check above keeps this subtraction from wrapping, and the comparison makes sure the
  // announced payload fits in what arrived.
  if (head.code != GC_RECORD_PORTAL_NOTICE || hdr->bytes - sizeof(head) < head.bytes)
    return;
  GcPortalHandleNotice(static_cast<const uint8_t*>(data) + sizeof(head), head.bytes);
  GcRunTransactions();
}

// Each frame sends what the servers' connections queued once the flush
// interval has passed.
void FlushDue(const EventHdr*, const void*) {
  if (s_queue && MsgQueueTimeToFlush(s_queue) <= 0)
    MsgQueueFlush(s_queue);
}

}  // namespace

void GcApiInstallBinders() {
  static const GcAuthHooks authHooks = {AuthReply, Notice, FileDone, ConnectionLost};
  GcAuthSetHooks(&authHooks);
  static const GcGameHooks gameHooks = {GameReplyDone, GameMessage, GcTransPost};
  GcGameSetHooks(&gameHooks);
  GcTransSetCharacterProc(HasCharacter);
}

bool GcApiInit(unsigned port) {
  s_context = EventContextGetActive();
  // The queue must exist before it is handed to both connections below.
  s_queue = MsgQueueCreate(kFlushMs);
  GcTransSetPostProc(PostToContext);
  GcApiInstallBinders();
  GcAuthSetQueue(s_queue);
  GcGameSetQueue(s_queue);
  GcAuthCmdInit();
  GcGameCmdInit();
  // Server host names carry the full domain unless "nofqdn" is given.
  ParamSetFlag(PARAM_FLAG_FQDN, ParamGetFlag(PARAM_FLAG_NOFQDN) ? 0 : 1);
  GcConnInit(port);
  GcChatFilterSetReady();
  // Applies a server named before init, which GcConnInit had not yet been run for.
  if (s_authServerSet)
    GcConnSetExplicitServer(&s_authServer);
  GcSrvRegister();
  GcSrvSetAfterEventProc(GcRunTransactions);
  GcSessionSetNoticePost(PostToContext);
  EventSetHandler(EVENT_APP, PortalEventProc, 1);
  EventSetHandler(EVENT_UPDATE, FlushDue, 0);
  bool rightsMissing = false;
  if (!GcPortalLoad(ParamGetString(PARAM_STRING_PORTAL), &rightsMissing)) {
    // Missing rights end init and undo everything set up so far; other portal failures are logged
    // and the client carries on without it.
    if (rightsMissing) {
      GcApiDestroy();
      return false;
    }
    LogMsg(1, "Portal initialize failed = %u", 0u);
  }
  GcAuthReselect(0);
  return true;
}

void GcApiDestroy() {
  GcTransDeleteAll();
  GcPortalStartCleanup();
  // Flushed before the servers are disconnected, so messages still queued get their chance to go
  // out.
  if (s_queue)
    MsgQueueFlush(s_queue);
  GcSrvDisconnectAll();
  GcConnShutdown();
  GcConnWaitIdle();
  GcSrvUnregister();
  GcSrvSetAfterEventProc(nullptr);
  GcSrvDestroyAll();
  GcAuthCmdShutdown();
  GcGameCmdShutdown();
  GcAuthSetQueue(nullptr);
  GcGameSetQueue(nullptr);
  EventRemoveHandler(EVENT_APP, PortalEventProc);
  EventRemoveHandler(EVENT_UPDATE, FlushDue);
  GcSessionSetNoticePost(nullptr);
  GcPortalUnload();
  GcSessionReset();
  // Destroyed after both connections have let go of it and FlushDue is unregistered, so nothing
  // here still uses the queue.
  MsgQueueDestroy(s_queue);
  s_queue = nullptr;
  GcTransSetPostProc(nullptr);
  s_context = nullptr;
}

void GcApiSetAuthServer(const wchar_t* host) {
  ExeAddr address;
  // A null host skips the parse and clears the choice, just as an address that can't be parsed
  // does.
  s_authServerSet = host && ExeAddrParse(&address, host, 6112);
  if (s_authServerSet) {
    LogMsgW(1, L"AuthSrv (%s)", host);
    s_authServer = address;
    GcConnSetExplicitServer(&address);
  } else {
    GcConnSetExplicitServer(nullptr);
  }
}

void GcFlushInterval(uint32_t milliseconds) {
  if (!s_queue)
    return;
  MsgQueueSetInterval(s_queue, milliseconds);
  // A shorter interval may already have run out, so the queue is flushed now and not at the next
  // update.
  if (MsgQueueTimeToFlush(s_queue) <= 0)
    MsgQueueFlush(s_queue);
}

void GcApiCancel(uint32_t kindNumber) {
  // The low 16 bits carry the kind, so 0x20001 is treated as kind 1, which also has a portal login
  // to cancel.
  if ((kindNumber & 0xFFFF) == 1) {
    GcPortalCancelLogin();
    GcSessionCancelPortalLogin();
  }
  GcCancelTransactions(kindNumber & 0xFFFF);
  GcRunTransactions();
}
