// Travel: transfer requests, the game-server connect, redirects, map entry,
// the after-connect step, the connection's end and the cleanup of every
// game-logic client, the reconnect record's upkeep.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "ov/account/acctcli.h"
#include "ov/char/charcli.h"
#include "ov/cinematic/cinecli.h"
#include "ov/comm/commcli.h"
#include "ov/composite/composite.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"
#include "ov/trade/tradecli.h"
#include "ov/ui/uigame.h"

bool MissionCliRecordRead(MissionConnectRecord* connect);
void MissionCliRecordWrite();

namespace {

// Record codes that MissionCliOnRecord dispatches on: the transfer's reply, the connect's reply
// and the connection's end.
constexpr uint32_t kRecordEnterMap = 29, kRecordConnect = 30, kRecordLost = 31;
// Kinds handed to GcApiCancel, one for each phase of a travel.
constexpr uint32_t kTransferKind = 0x0F, kConnectKind = 0x10;
constexpr float    kRecordSeconds = 60.0f;

// Reads a little-endian word byte by byte, so neither alignment nor host order matters. The cast
// on the top byte keeps the shift by 24 out of the sign bit of int.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// Keeps ids from the server below MISSION_NONE, so later code has a single value for "no mission";
// `what` serves the log line.
uint32_t MissionOrNone(uint32_t missionId, const char* what) {
  if (missionId < MISSION_NONE)
    return missionId;
  LogMsg(2, "MissionCli: %s names mission %u, taken as none", what, missionId);
  return MISSION_NONE;
}

// Sends the request held in c->transfer. The request stays there afterwards: MissionCliRetryTravel
// sends it again, and OnTransferReply reads its kind to decide what a result means.
void StartTransfer(MissionCliContext* c) {
  const MissionTransferRequest& t = c->transfer;
  c->flags |= MISSION_FLAG_TRANSFERRING;
  const uint8_t zero[16] = {};
  const uint8_t* key = reinterpret_cast<const uint8_t*>(c->charKey);
  switch (t.kind) {
    // The default call takes no arguments. leaveFlag stays in c->transfer until OnTransferReply
    // passes it on as the connect's furtherValue.
    case MISSION_TRANSFER_LEAVE:
      GcApiEnterMapDefault();
      break;
    case MISSION_TRANSFER_PLAY:
      GcApiEnterMap((int32_t)t.gameType, 0, 0, -3, c->charName, key, t.play, -1);
      break;
    case MISSION_TRANSFER_CREATE:
      GcApiEnterMap(11, 0, 0, -3, c->charName, key, t.play, 0);
      break;
    default:
      // The casts turn the 0xFFFFFFFF that the redirect callers give as valueB into -1. The second
      // key is all zero because a redirect carries no play key.
      GcApiEnterMap((int32_t)t.gameType, (int32_t)t.missionId, (int32_t)t.valueA, t.district, c->charName, key,
                    zero, (int32_t)t.valueB);
      break;
  }
}

// Opens the game connection for a target from a transfer reply, message 420 or the reconnect
// record. The target is copied into c->connect with the current guild high-water mark, which is
// read before the own guild is cleared. The result arrives later in OnConnectReply.
void Connect(MissionCliContext* c, const MissionConnectRecord& target, uint32_t notify) {
  // Tells the loading screen whether the target is the outpost mission already loaded; without a
  // created map the answer is no, whatever the location says.
  const bool sameMap = MapIsCreated() && c->location.missionId == target.missionId &&
                       c->location.map == MISSION_MAP_OUTPOST && target.destinationIsGame == 1;
  UiMsgLoading loading = {target.missionId, sameMap ? 1u : 0u, notify};
  FrameBroadcastMessage(UI_MSG_LOADING_START, &loading, nullptr);
  c->flags |= MISSION_FLAG_CONNECTING;
  c->connect            = target;
  c->connect.guildValue = GuildCliGetHighWater();
  EventSetMapId(target.missionId);
  // The own guild of the old connection goes before the new one opens: the
  // server may send the new guild before the connection's result is handled.
  GuildCliClearOwnGuild();
  GcApiConnectGame(target.gameType, target.missionId, target.address, target.connectValue, c->connect.guildValue,
                   target.furtherValue);
}

// Sends the first message after a connect, once the connect is done and the location is known. The
// two can come in either order, so each place that sets one of the flags for this step calls here,
// and the call that finds both set does the sending.
void AfterConnect(MissionCliContext* c) {
  const uint32_t need = MISSION_FLAG_CONNECT_DONE | MISSION_FLAG_LOCATION_KNOWN;
  if ((c->flags & 0xFF & need) != need)
    return;
  // After a build change message 135 goes out alone; the languages are not sent.
  if (c->flags & MISSION_FLAG_BUILD_CHANGE) {
    const uint32_t m = 135;
    MissionCliSend(4, &m);
    return;
  }
  uint32_t text = PrefGetValue(PREF_VALUE_LANGUAGE), second = PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO);
  // Unsupported preferences fall back to 0, and the two lists differ. Text accepts 0 to 10 except
  // 7, audio accepts 0 to 5 and 7. With both set to 9, text stays 9 and audio becomes 0.
  if (text > 10 || text == 7)
    text = 0;
  if (second > 10 || !(second <= 5 || second == 7))
    second = 0;
  const uint32_t m[3] = {143, text, second};
  MissionCliSend(sizeof(m), m);
}

// The end of the game connection: every client is reset, in this order.
void Cleanup(MissionCliContext* c) {
  MissionCliManifestStop();
  // Callers that need context fields beyond this point must copy them first, as OnConnectReply
  // does with the connect record and the pending redirect.
  MissionCliContextReset(c);
  AccountCliReset();
  CinematicCliReset();
  CommCliReset();
  PartyCliReset();
  CharCliReset();
  ItemCliReset();
  GuildCliClearMapGuilds();
  TradeCliClear();
  CompositeTextureCacheClear();
}

void StopRecordTimer(MissionCliContext* c);

// Rewrites the reconnect record and sets the timer again, which gives one write per 60 seconds.
// Once the armed flag is gone the chain ends here without a write.
void RecordTimer(const EventHdr*, const void*) {
  MissionCliContext* c = MissionCliContextGet();
  if (!(c->flags & MISSION_FLAG_RECONNECT_ARMED))
    return;
  MissionCliRecordWrite();
  EventSetTimer(kRecordSeconds, RecordTimer, 0);
}

// The armed flag also marks that a timer is set, so the timer is killed only when the flag is
// found. Call this before Cleanup, because the context reset would take the flag away and leave
// the timer running.
void StopRecordTimer(MissionCliContext* c) {
  if (!(c->flags & MISSION_FLAG_RECONNECT_ARMED))
    return;
  c->flags &= ~MISSION_FLAG_RECONNECT_ARMED;
  EventKillTimer(RecordTimer, 0);
}

// Handles the answer to StartTransfer. Success leads straight to Connect, one kind of failure is
// retried at the default place, and the others are broadcast, except result 1. The fields read are
// the result at 0, game type at 4, mission at 8, a value at 12, the address at 56 to 79 and the
// connect value at 80 to 83.
void OnTransferReply(MissionCliContext* c, uint32_t bytes, const uint8_t* d) {
  // Cleared before the result is looked at, because the retry below starts a new transfer that
  // sets the flag again.
  c->flags &= ~(MISSION_FLAG_TRANSFERRING | MISSION_FLAG_TRANSFER_CANCELLED);
  if (bytes < GC_ENTER_MAP_BYTES) {
    LogMsg(2, "MissionCli: transfer reply of %u bytes, taken as a failure", bytes);
    // A reply too short to read has no code of its own, so listeners get 0xFFFFFFFF with a zero
    // address.
    UiMsgTravelResult r = {0xFFFFFFFF, {}, 0};
    FrameBroadcastMessage(UI_MSG_TRAVEL_RESULT, &r, nullptr);
    return;
  }
  const uint32_t result = Word(d);
  if (result == 0) {
    MissionConnectRecord target = {};
    target.gameType             = Word(d + 4);
    target.missionId            = MissionOrNone(Word(d + 8), "the transfer reply");
    // The reply has no destination flag, so it is derived from the mission id; message 420 brings
    // its own.
    target.destinationIsGame    = MissionCliIsGameDestination(target.missionId) ? 1 : 0;
    memcpy(target.address, d + 56, 24);
    target.connectValue = Word(d + 80);
    target.furtherValue = c->transfer.kind == MISSION_TRANSFER_LEAVE ? c->transfer.leaveFlag : 0;
    Connect(c, target, 1);
    return;
  }
  // The retry is itself a redirect with mission 0, so a second result 20 fails this test and is
  // broadcast. That is what keeps the retry from looping.
  if (result == 20 && (c->transfer.kind == MISSION_TRANSFER_PLAY ||
                       (c->transfer.kind == MISSION_TRANSFER_REDIRECT && c->transfer.missionId != 0))) {
    // No such destination: once more to the default place.
    MissionCliRequestRedirect(1, 0, -3, 0, 0xFFFFFFFF);
    return;
  }
  // Result 1 ends the transfer quietly, with no broadcast to listeners.
  if (result == 1)
    return;
  UiMsgTravelResult r = {result, {}, Word(d + 12)};
  memcpy(r.address, d + 56, 24);
  FrameBroadcastMessage(UI_MSG_TRAVEL_RESULT, &r, nullptr);
}

// Handles the answer to Connect. The result is at 0 and the address at 12 to 35, hence the minimum
// of 36 bytes; a shorter reply counts as failure 0xFFFFFFFF.
void OnConnectReply(MissionCliContext* c, uint32_t bytes, const uint8_t* d) {
  c->flags &= ~(MISSION_FLAG_CONNECTING | MISSION_FLAG_CONNECT_CANCELLED);
  uint32_t result = 0xFFFFFFFF;
  UiMsgTravelResult r = {0, {}, 0};
  if (bytes < 36) {
    LogMsg(2, "MissionCli: connect reply of %u bytes, taken as a failure", bytes);
  } else {
    result = Word(d);
    memcpy(r.address, d + 12, 24);
  }
  r.code = result;
  if (result == 0) {
    if (c->playerFlags & PLAYER_FLAG_CONNECTED) {
      // A redirect's connection replaced the old one before its end notice.
      LogMsg(2, "MissionCli: connected while still connected; the old connection is cleaned up first");
      // These copies carry the new connection's state across Cleanup, which resets the context.
      // Connect had already stored the new target in c->connect, so without the copy it would be
      // lost along with the old connection's data.
      const MissionConnectRecord connect = c->connect;
      const uint32_t             keep    = c->flags & (MISSION_FLAG_REDIRECT_PENDING | MISSION_FLAG_BUILD_CHANGE);
      const MissionConnectRecord pending = c->pendingRedirect;
      // Has to come before Cleanup, while the armed flag can still be read.
      StopRecordTimer(c);
      Cleanup(c);
      c->connect         = connect;
      c->pendingRedirect = pending;
      c->flags |= keep & MISSION_FLAG_REDIRECT_PENDING;
    }
    c->playerFlags |= PLAYER_FLAG_CONNECTED;
    AccountCliGameConnected();
    MissionCliBuildSkillFiles();
  }
  FrameBroadcastMessage(UI_MSG_TRAVEL_RESULT, &r, nullptr);
  // A redirect that arrived during the connect is opened now, whether this connect succeeded or
  // failed. The done flag is left unset on this path, so the after-connect step waits for the
  // redirect's own reply.
  if (c->flags & MISSION_FLAG_REDIRECT_PENDING) {
    c->flags &= ~MISSION_FLAG_REDIRECT_PENDING;
    const MissionConnectRecord pending = c->pendingRedirect;
    Connect(c, pending, 1);
  } else {
    c->flags |= MISSION_FLAG_CONNECT_DONE;
    AfterConnect(c);
  }
}

// Handles the end of the connection: settles the reconnect record, tells listeners, then resets
// the clients.
void OnConnectionEnd(MissionCliContext* c, uint32_t bytes, const uint8_t* d) {
  uint32_t reason = 0;
  if (bytes < 4)
    LogMsg(2, "MissionCli: connection end of %u bytes, reason 0 taken", bytes);
  else
    reason = Word(d);
  c->flags |= MISSION_FLAG_CONNECT_DONE;
  // The record survives only a lost connection that had reached the game; it is written once more
  // to be fresh. Any other end deletes it, so there is nothing to resume. The test must precede
  // StopRecordTimer, which clears the armed flag.
  if (reason == GC_GAME_REASON_LOST && (c->flags & MISSION_FLAG_RECONNECT_ARMED))
    MissionCliRecordWrite();
  else
    MissionCliDeleteReconnect();
  StopRecordTimer(c);
  // Sent before Cleanup, so listeners can still read the old connection's state.
  FrameBroadcastMessage(UI_MSG_GAME_DISCONNECTED, &reason, nullptr);
  // The flag lets the cleanup run once per connection. An end notice for a connect that never
  // succeeded skips it.
  if (c->playerFlags & PLAYER_FLAG_CONNECTED) {
    Cleanup(c);
    c->playerFlags &= ~PLAYER_FLAG_CONNECTED;
  }
}

// Unpacks an application event into a record code and payload. The head is copied out rather than
// cast, so the data needs no alignment.
void OnAppEvent(const EventHdr* hdr, const void* data) {
  if (hdr->bytes < sizeof(EventAppHead))
    return;
  EventAppHead head;
  memcpy(&head, data, sizeof(head));
  const uint32_t avail = hdr->bytes - (uint32_t)sizeof(head);
  // The length passed on is the smaller of the declared and the present bytes. If the head claims
  // 36 but 20 follow, OnConnectReply sees 20 and takes the short-reply path.
  MissionCliOnRecord(head.code, head.bytes < avail ? head.bytes : avail,
                     static_cast<const uint8_t*>(data) + sizeof(head));
}

}  // namespace

void MissionCliOnRecord(uint32_t code, uint32_t bytes, const uint8_t* data) {
  MissionCliContext* c = MissionCliContextGet();
  switch (code) {
    case kRecordEnterMap: OnTransferReply(c, bytes, data); break;
    case kRecordConnect: OnConnectReply(c, bytes, data); break;
    case kRecordLost: OnConnectionEnd(c, bytes, data); break;
    default: break;
  }
}

void MissionCliRequestRedirect(uint32_t gameType, uint32_t missionId, int32_t district, uint32_t valueA,
                               uint32_t valueB) {
  LogMsg(2, "RedirectMission: %d %08x", (int32_t)missionId, gameType);
  // Only the low five bits are checked, so 17 to 31 are refused while higher bits pass: 0x21
  // counts as 1 and is sent on whole.
  if ((gameType & 0x1F) > 16) {
    LogMsg(2, "MissionCli: travel with game type %u refused", gameType);
    return;
  }
  MissionCliContext* c = MissionCliContextGet();
  // Clearing the whole request first keeps a play key or leave flag of an earlier travel out of
  // this one. The other request functions do the same.
  c->transfer          = {};
  c->transfer.kind     = MISSION_TRANSFER_REDIRECT;
  c->transfer.gameType = gameType;
  c->transfer.missionId = missionId;
  c->transfer.district = district;
  c->transfer.valueA   = valueA;
  c->transfer.valueB   = valueB;
  StartTransfer(c);
}

// Travels by a 16-byte play key; a null key sends zeros.
void MissionCliTravelToKey(uint32_t gameType, const uint32_t key[4]) {
  MissionCliContext* c = MissionCliContextGet();
  c->transfer          = {};
  c->transfer.kind     = MISSION_TRANSFER_PLAY;
  c->transfer.gameType = gameType;
  if (key)
    memcpy(c->transfer.play, key, 16);
  StartTransfer(c);
}

void MissionCliRequestLeave(uint32_t leaveFlag) {
  MissionCliContext* c  = MissionCliContextGet();
  c->transfer           = {};
  c->transfer.kind      = MISSION_TRANSFER_LEAVE;
  c->transfer.gameType  = 11;
  c->transfer.leaveFlag = leaveFlag ? 1 : 0;
  StartTransfer(c);
}

void MissionCliRequestCharCreateMap(const void* data) {
  MissionCliContext* c = MissionCliContextGet();
  c->transfer          = {};
  c->transfer.kind     = MISSION_TRANSFER_CREATE;
  c->transfer.gameType = 11;
  if (data)
    memcpy(c->transfer.play, data, 16);
  StartTransfer(c);
}

// Sends the last request again unchanged, whichever function made it.
void MissionCliRetryTravel() {
  MissionCliContext* c = MissionCliContextGet();
  if (c->transfer.kind == MISSION_TRANSFER_NONE) {
    LogMsg(2, "MissionCli: no travel to repeat");
    return;
  }
  StartTransfer(c);
}

// Reconnects straight from the stored record, skipping the transfer request. Returns false, with
// nothing changed here, when no record can be read.
bool MissionCliResumeFromRecord() {
  MissionConnectRecord target;
  if (!MissionCliRecordRead(&target))
    return false;
  // Runs before Connect because Connect reads the guild high-water mark.
  GuildCliReset();
  Connect(MissionCliContextGet(), target, 0);
  return true;
}

// Asks for the cancel of whichever phase is under way. The cancelled flags stop a second request
// for the same phase; the phase flags stay set until the reply arrives and clears both.
void MissionCliCancelTravel() {
  MissionCliContext* c = MissionCliContextGet();
  if ((c->flags & MISSION_FLAG_TRANSFERRING) && !(c->flags & MISSION_FLAG_TRANSFER_CANCELLED)) {
    c->flags |= MISSION_FLAG_TRANSFER_CANCELLED;
    GcApiCancel(kTransferKind);
  }
  if ((c->flags & MISSION_FLAG_CONNECTING) && !(c->flags & MISSION_FLAG_CONNECT_CANCELLED)) {
    c->flags |= MISSION_FLAG_CONNECT_CANCELLED;
    GcApiCancel(kConnectKind);
  }
}

// Cancels a connect in progress before closing the game connection. A transfer request still
// waiting is left alone.
void MissionCliDisconnect() {
  MissionCliContext* c = MissionCliContextGet();
  if ((c->flags & MISSION_FLAG_CONNECTING) && !(c->flags & MISSION_FLAG_CONNECT_CANCELLED)) {
    c->flags |= MISSION_FLAG_CONNECT_CANCELLED;
    GcApiCancel(kConnectKind);
  }
  GcGameDisconnect();
}

void MissionCliAttach() { EventSetHandler(EVENT_APP, OnAppEvent, 0); }

// The handler goes first, so no further event reaches this code during the teardown. The timer is
// stopped while its armed flag still exists, and the record is deleted, so a deliberate shutdown
// leaves nothing to resume.
void MissionCliDetach() {
  EventRemoveHandler(EVENT_APP, OnAppEvent);
  MissionCliContext* c = MissionCliContextGet();
  StopRecordTimer(c);
  if (c->playerFlags & PLAYER_FLAG_CONNECTED) {
    Cleanup(c);
    c->playerFlags &= ~PLAYER_FLAG_CONNECTED;
  }
  MissionCliDeleteReconnect();
}

// ---------------------------------------------------------------------------
// Location and map entry

namespace {

// Asks the UI to open the map and reports back to the server. The listener answers by writing
// through the pointer to `loaded`; if none does, it stays 0 and the entry counts as failed.
void EnterMap(MissionCliContext* c, uint32_t mapFileId, float x, float y, uint32_t facing, uint32_t startValue,
              bool from404) {
  uint32_t loaded = 0;
  if (!mapFileId) {
    LogMsg(2, "MissionCli: map entry without a map file, not loaded");
  } else {
    // The facing byte spreads 0 to 255 over a full turn in radians: 128 becomes 128 * 2 *
    // 3.1415927 / 255, about 3.154.
    UiMsgMapOpen open = {mapFileId,
                         c->location.missionId,
                         c->location.map,
                         x,
                         y,
                         (float)(facing & 0xFF) * 2.0f * 3.1415927f / 255.0f,
                         startValue,
                         &loaded};
    FrameBroadcastMessage(UI_MSG_ENTER_MAP, &open, nullptr);
  }
  if (!loaded) {
    uint32_t lowest = 0, highest = 0;
    // On a failed load the files at both ends of the id range are deleted before message 138 goes
    // out. For a range of 100 to 103 that is 100 and 103; the inner test avoids deleting a single
    // file twice.
    if (mapFileId && MissionCliFileIdRange(mapFileId, &lowest, &highest)) {
      if (lowest)
        MissionCliFileDelete(lowest);
      if (highest && highest != lowest)
        MissionCliFileDelete(highest);
    }
    const uint32_t m = 138;
    MissionCliSend(4, &m);
    return;
  }
  if (from404) {
    // Message 142 is 20 bytes: the id word followed by the 16-byte client id.
    uint32_t m[5] = {142};
    GcApiGetClientId(reinterpret_cast<uint8_t*>(m + 1));
    MissionCliSend(sizeof(m), m);
  }
}

// Stores server time minus local time, so adding the offset to the local clock gives server time.
// The unsigned difference is cast to signed: server 1000 against local 1500 gives -500.
void SetServerTime(MissionCliContext* c, const uint8_t* time8) {
  uint64_t server;
  memcpy(&server, time8, 8);
  c->serverTimeOffset = (int64_t)(server - TimeGetFileTime());
}

// Reads a message word at any byte offset. Unlike Word it takes the host's byte order.
uint32_t U(const uint8_t* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, msg + offset, 4);
  return v;
}

}  // namespace

// 408 {player, mission, map kind, district, language, observing} and 419,
// which goes on with {map file, x, y, plane, facing, start value, name (20
// units), server time (8 bytes)}.
void MissionCliOnLocation(const void* msg, bool enterMap) {
  const uint8_t*     m = static_cast<const uint8_t*>(msg);
  MissionCliContext* c = MissionCliContextGet();
  c->playerId          = U(m, 4);
  c->location.missionId = MissionOrNone(U(m, 8) & 0xFFFF, enterMap ? "message 419" : "message 408");
  uint32_t map = U(m, 12) & 0xFF;
  if (map > MISSION_MAP_GAME) {
    LogMsg(2, "MissionCli: map kind %u taken as none", map);
    map = MISSION_MAPS;
  }
  c->location.map              = map;
  c->location.district         = (int32_t)U(m, 16);
  c->location.districtLanguage = U(m, 20) & 0xFF;
  // While observing, the local mission and map keep their earlier values, so the player's own
  // place is not overwritten by the observed one.
  if (U(m, 24) & 0xFF) {
    c->playerFlags |= PLAYER_FLAG_OBSERVER;
  } else {
    c->location.localMissionId = c->location.missionId;
    c->location.localMap       = c->location.map;
  }
  // Message 408 stops here and supplies the location half of what AfterConnect waits for; the
  // bytes from 28 on belong to 419 alone.
  if (!enterMap) {
    c->flags |= MISSION_FLAG_LOCATION_KNOWN;
    AfterConnect(c);
    return;
  }
  // 419: map file 28, x 32, y 36, plane 40, facing 44, start value 48,
  // the name (20 units) at 52, the time at 92.
  wchar_t name[MISSION_NAME_UNITS];
  // Built unit by unit because the message has 16-bit units and wchar_t may be wider. The last
  // unit is then overwritten with a terminator, which leaves 19 usable characters.
  for (uint32_t i = 0; i < MISSION_NAME_UNITS; ++i)
    name[i] = (wchar_t)(m[52 + 2 * i] | m[53 + 2 * i] << 8);
  name[MISSION_NAME_UNITS - 1] = 0;
  MissionCliSetName(name);
  SetServerTime(c, m + 92);
  float x, y;
  memcpy(&x, m + 32, 4);
  memcpy(&y, m + 36, 4);
  EnterMap(c, U(m, 28), x, y, U(m, 44), U(m, 48), false);
}

// 404 {map file, x, y, plane, facing, start value, server time}.
void MissionCliOnEnterMap404(const void* msg) {
  const uint8_t*     m = static_cast<const uint8_t*>(msg);
  MissionCliContext* c = MissionCliContextGet();
  // 404 carries no location, so EnterMap announces the mission and map kind already in the
  // context.
  SetServerTime(c, m + 28);
  float x, y;
  memcpy(&x, m + 8, 4);
  memcpy(&y, m + 12, 4);
  EnterMap(c, U(m, 4), x, y, U(m, 20), U(m, 24), true);
}

// 420 {address (24), game type, district (signed byte), mission, destination
// flag, connect value}.
void MissionCliOnRedirect(const void* msg) {
  const uint8_t*       m = static_cast<const uint8_t*>(msg);
  MissionCliContext*   c = MissionCliContextGet();
  MissionConnectRecord target = {};
  memcpy(target.address, m + 4, 24);
  target.gameType          = U(m, 28);
  // The district is a signed byte: 0xFD becomes -3.
  const int32_t district   = (int8_t)(U(m, 32) & 0xFF);
  target.missionId         = MissionOrNone(U(m, 36) & 0xFFFF, "message 420");
  target.destinationIsGame = U(m, 40) & 0xFF;
  target.connectValue      = U(m, 44);
  GcApiSetDefaultDistrict(district);
  // A connect is already running, so the target waits for OnConnectReply. There is room for one,
  // and a later redirect replaces an earlier one.
  if (c->flags & MISSION_FLAG_CONNECTING) {
    c->pendingRedirect = target;
    c->flags |= MISSION_FLAG_REDIRECT_PENDING;
    return;
  }
  Connect(c, target, 1);
}

// Turns a mission id into a redirect request; MISSION_GAME_TYPES means no game type fits, and then
// nothing is sent.
void MissionCliOnErrorRedirect(uint32_t missionId) {
  const bool     game     = MissionCliIsGameDestination(missionId);
  const uint32_t gameType = MissionCliGetGameType(missionId, game);
  if (gameType == MISSION_GAME_TYPES) {
    LogMsg(2, "OnErrorRedirect: ms%d mp%d", (int32_t)missionId, game ? 1 : 0);
    return;
  }
  MissionCliRequestRedirect(gameType, missionId, -3, 0, 0xFFFFFFFF);
}

void MissionCliOnBuildChange() {
  MissionCliContext* c = MissionCliContextGet();
  // The location flag is set as well, because AfterConnect needs both flags and would otherwise
  // hold back message 135 until a 408 came.
  c->flags |= MISSION_FLAG_BUILD_CHANGE | MISSION_FLAG_LOCATION_KNOWN;
  AfterConnect(c);
}

void MissionCliOnInGame() {
  MissionCliContext* c = MissionCliContextGet();
  if (c->location.map == MISSION_MAP_OUTPOST && !(c->playerFlags & PLAYER_FLAG_OBSERVER))
    MissionCliManifestResume();
  // Stopping first keeps a repeated call from leaving two timers. The flag is then set again
  // before the timer, since RecordTimer does nothing without it.
  StopRecordTimer(c);
  c->flags |= MISSION_FLAG_RECONNECT_ARMED;
  MissionCliRecordWrite();
  EventSetTimer(kRecordSeconds, RecordTimer, 0);
}

void MissionCliSetTextLanguage(uint32_t language) {
  if (language > 10)
    return;
  // Without a connection nothing is sent; AfterConnect sends the preferences on the next one. The
  // manifest's seen list is forgotten in both cases.
  if (MissionCliIsConnected()) {
    const uint32_t m[2] = {146, language};
    MissionCliSend(sizeof(m), m);
  }
  MissionCliManifestForgetSeen();
}

// Same steps as for the text language, with message 147.
void MissionCliSetAudioLanguage(uint32_t language) {
  if (language > 10)
    return;
  if (MissionCliIsConnected()) {
    const uint32_t m[2] = {147, language};
    MissionCliSend(sizeof(m), m);
  }
  MissionCliManifestForgetSeen();
}
