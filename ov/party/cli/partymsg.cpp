// The party protocol on the game channel: the handler of messages 433 to
// 484, the requests 150 to 176 with their local checks, and the notice
// texts that refusals and answers show.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcgame.h"
#include "ov/party/cli/partyint.h"
#include "ov/ui/uigame.h"

namespace {

// Runs the client's side of the party protocol. A request tests the flags of the party context,
// sends a record whose first word is the message id, and in the cases that expect an answer raises
// a pending flag. The handler later reads the answer, lowers that flag, updates the party model
// and broadcasts a UI message. Entering a mission and the server's wait state each hold a lock, so
// both change it just on a real transition, to keep takes and releases in balance. Local refusals
// and server codes share one text lookup, so they look alike to the windows.
constexpr uint32_t kNoticeCodes = 80;
// The notice texts: a block of the string files, one per code; codes 2,
// 33, 40 and 41 have none of their own and show code 42's.
uint32_t NoticeTextId(uint32_t code) {
  if (code == 2 || code == 33 || code == 40 || code == 41)
    code = 42;
  // Code 42 gives 2582. PartyCliNoticeText turns away codes of 80 and up, so the ids end at 2619,
  // right before the 2620 that the second table uses.
  return 2540 + code;
}
// The second notice table (483, 484).
constexpr uint32_t kSecondTexts[8] = {33746, 2620, 2621, 2622, 2623, 2624, 2625, 51804};

// The payload is often a local of the caller, so a receiver that wants to keep it has to copy it
// before the call returns.
void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
void BroadcastWord(uint32_t id, uint32_t word) { Broadcast(id, &word); }

// An invalid text is logged and becomes null, so receivers of a notice must accept a null text
// beside a valid code.
const wchar_t* Checked(const wchar_t* text) {
  if (text && !TextValidateCoded(text)) {
    LogMsg(2, "PartyCli: notice text not a valid coded text, not shown");
    return nullptr;
  }
  return text;
}

const wchar_t* SecondText(uint32_t index) {
  // The index comes straight from messages 483 and 484; 8 and above give null instead of a read
  // past the table.
  return index < 8 ? Checked(TextEncode(kSecondTexts[index])) : nullptr;
}

void Notice(uint32_t id, uint32_t code) {
  PartyMsgNotice m = {code, PartyCliNoticeText(code)};
  Broadcast(id, &m);
}
// `second` is PARTY_JOIN_NOTICE for texts found by notice code or sent by the server, and the
// second table's index for message 483.
void JoinNotice(uint32_t code, uint32_t second, const wchar_t* text) {
  PartyMsgJoinNotice m = {code, second, text};
  Broadcast(UI_MSG_PARTY_JOIN_NOTICE, &m);
}

PartyContext* C() { return PartyCliContextGet(); }
// With a mask of several flags this is true as soon as one of them is set, not just when all are.
bool          Flag(uint32_t f) { return C()->clientFlags & f; }

// Leader-only requests: an own party that the player leads.
bool LeaderOnly(const char* what) {
  if (!C()->own) {
    LogMsg(2, "PartyCli: %s without an own party, not sent", what);
    return false;
  }
  // A player who does not lead is refused silently; the log line above is for the missing party
  // alone.
  return Flag(PARTY_FLAG_LEADER);
}
bool OwnParty(const char* what) {
  if (C()->own)
    return true;
  LogMsg(2, "PartyCli: %s without an own party, not sent", what);
  return false;
}

void Send1(uint32_t id) { PartyCliSend(4, &id); }
// Callers cut the value to 8 or 16 bits first, yet it still takes a full word in the unpacked
// record.
void Send2(uint32_t id, uint32_t value) {
  const uint32_t m[2] = {id, value};
  PartyCliSend(8, m);
}

// A text field in the unpacked layout: `units` UTF-16 units.
void PutText(uint8_t* at, uint32_t units, const wchar_t* text) {
  // Zeroing the whole field first supplies the terminator and keeps stale stack bytes out of the
  // record; a null text leaves an empty field.
  memset(at, 0, 2 * units);
  // The last unit stays zero, so a field of 20 units holds at most 19 characters and longer text
  // is cut.
  for (uint32_t i = 0; text && text[i] && i + 1 < units; ++i) {
    // Units go out low byte first, and where wchar_t is wider than 16 bits its upper bits are
    // dropped.
    at[2 * i]     = (uint8_t)text[i];
    at[2 * i + 1] = (uint8_t)((uint32_t)text[i] >> 8);
  }
}
void PutU(uint8_t* at, uint32_t v) { memcpy(at, &v, 4); }

// The battle join and mission start share their refusal.
void JoinRefused(uint32_t code) {
  // These are the same two steps that message 481 takes, so a local refusal and one from the
  // server reach the windows in the same form.
  PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, false);
  JoinNotice(code, PARTY_JOIN_NOTICE, PartyCliNoticeText(code));
}

// Serves requests 150 and 151, which need opposite states: entering wants PARTY_FLAG_ENTERING
// clear, cancelling wants it set.
void EnterOrCancel(uint32_t msgId, bool cancel) {
  if (!OwnParty(cancel ? "cancel entering" : "enter mission"))
    return;
  uint32_t code = PARTY_NOTICE_ALLOW;
  // The order of the tests decides which notice wins: a member who does not lead and has a request
  // in flight is told busy, not that a leader is needed.
  if (Flag(PARTY_FLAG_IN_FLIGHT))
    code = PARTY_NOTICE_BUSY;
  else if (cancel ? !Flag(PARTY_FLAG_ENTERING) : Flag(PARTY_FLAG_ENTERING))
    code = PARTY_NOTICE_STATE;
  else if (!Flag(PARTY_FLAG_LEADER))
    code = PARTY_NOTICE_LEADER;
  if (code != PARTY_NOTICE_ALLOW) {
    Notice(UI_MSG_PARTY_NOTICE, code);
    return;
  }
  Send1(msgId);
  // Messages 439, 440 and 441 lower this flag again.
  PartyCliSetFlag(PARTY_FLAG_ENTER_PENDING, true);
}

// 472: the server's wait state.
void OnWait(uint32_t wait, uint32_t shown, const wchar_t* text) {
  PartyContext* c = C();
  // Any wait report counts as the answer to a status or join request, so both flags fall even when
  // the state below turns out unchanged.
  PartyCliSetFlag(PARTY_FLAG_STATUS_PENDING | PARTY_FLAG_JOIN_PENDING, false);
  PartyCliSetFlag(PARTY_FLAG_WAIT_SHOWN, wait && shown);
  // A repeated state must stop here, or a second report of the same wait would act on the lock
  // again.
  if (wait == c->waitState)
    return;
  const uint32_t before = c->waitState;
  c->waitState          = wait;
  // The lock follows the edges between zero and nonzero: 0 to 1 takes it, 2 to 0 releases it, and
  // 1 to 2 keeps it held with no wait broadcast, just the tournament update at the end.
  if (!before) {
    PartyCliLockTake();
    BroadcastWord(UI_MSG_PARTY_WAIT, 1);
    if (text[0]) {
      PartyMsgWaitText m = {text, shown, 0};
      Broadcast(UI_MSG_PARTY_WAIT_TEXT, &m);
    }
  } else if (!wait) {
    BroadcastWord(UI_MSG_PARTY_WAIT, 0);
    PartyCliLockRelease();
  }
  MissionCliTournUpdateNotice();
}

}  // namespace

// Copies at most units - 1 characters and then terminates, so `units` must be at least 1. A null
// text gives an empty string. Unlike PutText, it leaves the rest of `out` as it was.
void PartyCliCopyText(wchar_t* out, uint32_t units, const wchar_t* text) {
  uint32_t i = 0;
  for (; text && text[i] && i + 1 < units; ++i)
    out[i] = text[i];
  out[i] = 0;
}

// Returns nothing, so a caller cannot tell a record dropped for want of a connection from one that
// was sent.
void PartyCliSend(uint32_t bytes, const void* record) {
  MsgConn* connection = GcGetGameConnection();
  if (!connection) {
    // The id is read back from the record, which is why a record has to begin with it.
    LogMsg(2, "PartyCli: message %u without a game connection", MsgReadU32(record, 0));
    return;
  }
  MsgSend(connection, bytes, record);
}

const wchar_t* PartyCliNoticeText(uint32_t code) {
  if (code >= kNoticeCodes)
    return nullptr;
  const uint32_t textId = NoticeTextId(code);
  // These texts take numbers from the current mission's row, so the same code can read differently
  // from one mission to the next.
  if (code == 46 || code == 47 || code == 68) {
    const ConstMission* row = ConstMissionFind(MissionCliGetMissionId());
    // Without a row the text is still shown, with its parameters left unfilled.
    if (!row)
      return Checked(TextEncode(textId));
    // A row with maxPartySize 8 and partyReserve 2 shows 6.
    if (code == 68)
      return Checked(TextEncodeF(textId, TEXT_PARAM_NUM1, row->maxPartySize - row->partyReserve, 0));
    // Arguments are pairs of kind and value closed by a 0; leaving out that 0 would make
    // TextEncodeF read on past the last pair.
    return Checked(TextEncodeF(textId, TEXT_PARAM_NUM1, row->minLevel, TEXT_PARAM_NUM1 + 1, row->maxLevel, 0));
  }
  if (code == 70)
    return Checked(TextEncodeF(textId, TEXT_PARAM_SEG1, TextEncode(82779), 0));
  return Checked(TextEncode(textId));
}

// ---------------------------------------------------------------------------
// Requests

void PartyCliEnterMission() { EnterOrCancel(150, false); }
void PartyCliCancelEnterMission() { EnterOrCancel(151, true); }

void PartyCliSetMissionMode(uint32_t mode) {
  if (!OwnParty("mission mode"))
    return;
  // The flag changes at once, before any answer; message 445 later overwrites it with the server's
  // value.
  PartyCliSetFlag(PARTY_FLAG_MISSION_MODE, mode != 0);
  Send2(153, mode & 0xFF);
}

namespace {
void LinkedAnswer(uint32_t msgId, uint32_t party, uint32_t list) {
  if (!LeaderOnly("linked-party answer"))
    return;
  Party* p = PartyCliFind(party);
  // A mismatch is logged but does not stop the answer, so this test is a diagnostic and not a
  // refusal.
  if (!p || p->linked != list)
    LogMsg(2, "PartyCli: answer %u for party %u, not in linked list %u", msgId, party, list);
  Send2(msgId, party & 0xFFFF);
}
}  // namespace
// Requests 154 and 156 concern linked list 1 and 155 concerns list 2; the list number serves the
// check above and is not sent.
void PartyCliLinkedParty1Answer1(uint32_t party) { LinkedAnswer(154, party, 1); }
void PartyCliLinkedParty2Action(uint32_t party) { LinkedAnswer(155, party, 2); }
void PartyCliLinkedParty1Answer2(uint32_t party) { LinkedAnswer(156, party, 1); }

void PartyCliAddHenchman(uint32_t agentId) {
  if (LeaderOnly("henchman"))
    Send2(157, agentId & 0xFFFF);
}
void PartyCliInvitePlayer(uint32_t playerId) {
  if (LeaderOnly("invitation"))
    Send2(158, playerId & 0xFFFF);
}
void PartyCliInviteByName(const wchar_t* name) {
  if (!LeaderOnly("invitation"))
    return;
  // The id word and 20 units of two bytes make 44 bytes.
  uint8_t m[4 + 40];
  PutU(m, 159);
  PutText(m + 4, 20, name);
  PartyCliSend(sizeof(m), m);
}

void PartyCliLeaveParty() {
  if (!OwnParty("leave"))
    return;
  const Party* own = C()->own;
  // Minions are not counted. A lone player (1 + 0 + 0) sends nothing, while a player with one hero
  // (1 + 0 + 1 = 2) does.
  if (own->players.Count() + own->henchmen.Count() + own->heroes.Count() >= 2)
    Send1(160);
}

void PartyCliStatusPaneRequest() {
  // This comes before the own-party test, so a player who is still waiting sees a notice, while a
  // missing party is just logged.
  if (Flag(PARTY_FLAG_STATUS_PENDING | PARTY_FLAG_JOIN_PENDING)) {
    Notice(UI_MSG_PARTY_NOTICE, PARTY_NOTICE_STATE);
    return;
  }
  if (!OwnParty("status request"))
    return;
  Send1(161);
  // Message 469 or 472 lowers this flag.
  PartyCliSetFlag(PARTY_FLAG_STATUS_PENDING, true);
}

void PartyCliJoinBattle(uint32_t battleIndex, const wchar_t* text) {
  if (!OwnParty("battle join"))
    return;
  // Index 0 counts as no battle here, whatever slot 0 of the list holds.
  const uint32_t battle =
      battleIndex && PartyCliGetBattle(battleIndex) ? PARTY_NOTICE_ALLOW : PARTY_NOTICE_STATE;
  uint32_t code = battle;
  // These tests override the battle check, so a busy client is told busy even for a bad index. The
  // battle's own result stands when entering is on, no wait state is held and the player leads.
  if (Flag(PARTY_FLAG_IN_FLIGHT))
    code = PARTY_NOTICE_BUSY;
  else if (!Flag(PARTY_FLAG_ENTERING) || C()->waitState)
    code = PARTY_NOTICE_STATE;
  else if (!Flag(PARTY_FLAG_LEADER))
    code = PARTY_NOTICE_LEADER;
  if (code != PARTY_NOTICE_ALLOW) {
    JoinRefused(code);
    return;
  }
  // The text starts at byte 8 and its 64 units take 128 bytes, 136 in all.
  uint8_t m[4 + 4 + 128];
  PutU(m, 162);
  PutU(m + 4, battleIndex & 0xFF);
  PutText(m + 8, 64, text);
  PartyCliSend(sizeof(m), m);
  // Lowered by 472, 481, 482 or 483, whichever arrives first; the same holds for a mission start.
  PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, true);
}

void PartyCliJoinBattleByTournament(uint32_t tournamentId) {
  PartyContext* c     = C();
  // Stays 0 when nothing matches, which PartyCliJoinBattle then refuses as no battle.
  uint32_t      index = 0;
  for (uint32_t i = 0; i < c->battles.Count(); ++i) {
    const PartyBattle* b = c->battles[i];
    // The filter must come first: it returns false for a null slot, which keeps the comparison
    // from dereferencing it.
    if (PartyCliBattlePasses(b) && b->tournamentId == tournamentId) {
      index = i;
      break;
    }
  }
  PartyCliJoinBattle(index, L"");
}

void PartyCliStartMission(uint32_t missionId, uint32_t value, uint32_t byte) {
  uint32_t code = PARTY_NOTICE_ALLOW;
  // Unlike a battle join, a mission start does not need PARTY_FLAG_ENTERING, and it tests the
  // flags before the own party.
  if (Flag(PARTY_FLAG_IN_FLIGHT))
    code = PARTY_NOTICE_BUSY;
  else if (C()->waitState)
    code = PARTY_NOTICE_STATE;
  else if (!Flag(PARTY_FLAG_LEADER))
    code = PARTY_NOTICE_LEADER;
  if (code != PARTY_NOTICE_ALLOW) {
    JoinRefused(code);
    return;
  }
  if (!OwnParty("mission start"))
    return;
  // MISSION_NONE selects the short request 163, which carries the byte alone; `value` travels just
  // in 164.
  if (missionId == MISSION_NONE) {
    Send2(163, byte & 0xFF);
  } else {
    const uint32_t m[4] = {164, missionId & 0xFFFF, value, byte & 0xFF};
    PartyCliSend(sizeof(m), m);
  }
  PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, true);
}

void PartyCliAcceptRedirect() {
  // Comparing the masked flags for equality asks for two things at once: leader and redirect must
  // be set, and the other bits of the mask must be clear. Message 471 is what sets the redirect
  // flag.
  if ((C()->clientFlags & 0x0A7) != (PARTY_FLAG_LEADER | PARTY_FLAG_REDIRECT) || C()->waitState)
    return;
  Send1(165);
  PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, true);
}

void PartyCliKickHenchman(uint32_t agentId) {
  if (LeaderOnly("henchman kick"))
    Send2(166, agentId & 0xFFFF);
}
void PartyCliKickPlayer(uint32_t playerId) {
  if (LeaderOnly("player kick"))
    Send2(167, playerId & 0xFFFF);
}

void PartyCliAdvertise(uint32_t kind, const wchar_t* description, uint32_t entryId) {
  if (!Flag(PARTY_FLAG_LEADER))
    return;
  uint8_t m[4 + 4 + 64 + 4];
  PutU(m, 168);
  PutU(m + 4, kind & 0xFF);
  PutText(m + 8, 32, description);
  // The description fills bytes 8 to 71, so this word follows at 72. An entry that the search list
  // does not hold goes out as 0.
  PutU(m + 72, PartyCliSearchGetEntry(entryId) ? entryId & 0xFFFF : 0);
  PartyCliSend(sizeof(m), m);
}
void PartyCliWithdrawAdvert() {
  if (Flag(PARTY_FLAG_LEADER))
    Send1(169);
}

void PartyCliSetReady(uint32_t ready) {
  if (OwnParty("ready"))
    Send2(173, ready & 0xFF);
}

void PartyCliJoinByIdentifier(const UiGameTransition* record, uint32_t value) {
  uint8_t m[4 + 16 + 4];
  PutU(m, 174);
  // The key is copied as 16 raw bytes, which puts the value at 4 + 16 = 20.
  memcpy(m + 4, record->locationKey, 16);
  PutU(m + 20, value & 0xFF);
  PartyCliSend(sizeof(m), m);
}
void PartyCliJoinByLocation(uint32_t missionId, int32_t territory, uint32_t district, int32_t language,
                            uint32_t value) {
  // Territory and language are signed, so the cast and mask turn -1 into 255.
  const uint32_t m[6] = {175, missionId & 0xFFFF, (uint32_t)territory & 0xFF, district & 0xFFFF,
                         (uint32_t)language & 0xFF, value & 0xFF};
  PartyCliSend(sizeof(m), m);
}
void PartyCliJoinOther(uint32_t value) { Send2(176, value & 0xFF); }

// ---------------------------------------------------------------------------
// The handler

uint32_t PartyCliHandleMessage(const void* msg, void*) {
  const uint32_t id = MsgReadU32(msg, 0);
  // Counts the id as word 0, so u(1) is at byte 4. Fields behind a text are read by byte offset
  // instead.
  auto           u  = [msg](uint32_t word) { return MsgReadU32(msg, 4 * word); };
  PartyContext*  c  = C();
  // Sized for the longest text field read below, 122 units. Broadcasts pass this buffer itself, so
  // its content ends with the call.
  wchar_t        text[122];
  switch (id) {
    case 433: PartyCliOnOwnParty(u(1), u(2)); return 1;
    case 434:
    case 436: {
      // {index 4, type 8, name 12 (32 units), value 76, value2 80, tournament 84}
      MsgReadText(msg, 12, 32, text, 32);
      // The name's 32 units end at 12 + 64 = 76, where the values begin.
      PartyCliBattleStore(u(1), u(2), text, MsgReadU32(msg, 76), MsgReadU32(msg, 80), MsgReadU32(msg, 84));
      // 436 stores without telling the windows; 437 does nothing but broadcast, so it can close a
      // run of them.
      if (id == 434 && u(2) != 6)
        Broadcast(UI_MSG_PARTY_BATTLES, nullptr);
      return 1;
    }
    case 435:
      PartyCliBattlesClear(c);
      Broadcast(UI_MSG_PARTY_BATTLES, nullptr);
      return 1;
    case 437: Broadcast(UI_MSG_PARTY_BATTLES, nullptr); return 1;
    case 438:
      if (u(1) < c->battles.Count()) {
        PartyCliBattleRemove(u(1));
        Broadcast(UI_MSG_PARTY_BATTLES, nullptr);
      } else {
        LogMsg(2, "PartyCli: battle %u removed beyond the list of %u, ignored", u(1), c->battles.Count());
      }
      return 1;
    case 439:
      PartyCliSetFlag(PARTY_FLAG_ENTER_PENDING, false);
      Notice(UI_MSG_PARTY_ENTER_NOTICE, u(1));
      return 1;
    case 440:
      PartyCliSetFlag(PARTY_FLAG_ENTER_PENDING, false);
      // A second 440 must not take the lock again, because one 441 releases it just once.
      if (Flag(PARTY_FLAG_ENTERING)) {
        LogMsg(2, "PartyCli: entering the mission again, no second lock");
        return 1;
      }
      PartyCliLockTake();
      PartyCliSetFlag(PARTY_FLAG_ENTERING, true);
      BroadcastWord(UI_MSG_PARTY_ENTERING, 1);
      return 1;
    case 441: {
      PartyCliBattlesClear(c);
      Broadcast(UI_MSG_PARTY_BATTLES, nullptr);
      // Read before the flags are cleared, since it tells whether there is a lock to release.
      const bool entering = Flag(PARTY_FLAG_ENTERING);
      PartyCliSetFlag(PARTY_FLAG_ENTER_PENDING | PARTY_FLAG_ENTERING, false);
      BroadcastWord(UI_MSG_PARTY_ENTERING, 0);
      if (entering)
        PartyCliLockRelease();
      else
        LogMsg(2, "PartyCli: entering ended without having started, no lock released");
      return 1;
    }
    case 442: {
      MsgReadText(msg, 12, 122, text, 122);
      PartyCliSetFlag(PARTY_FLAG_WAIT_SHOWN, u(2) != 0);
      // The message carries the value before the shown word and the record has them the other way
      // round. Unlike 472, this leaves the wait state and the lock alone.
      PartyMsgWaitText m = {text, u(2), u(1)};
      Broadcast(UI_MSG_PARTY_WAIT_TEXT, &m);
      return 1;
    }
    case 443: Notice(UI_MSG_PARTY_NOTICE, u(1)); return 1;
    case 444:
      c->tournamentValue = u(1);
      MissionCliTournUpdateNotice();
      return 1;
    case 445:
      PartyCliSetFlag(PARTY_FLAG_MISSION_MODE, u(1) != 0);
      BroadcastWord(UI_MSG_PARTY_MISSION_MODE, u(1));
      return 1;
    case 446:
      // {party 4, agent 8, name 12 (20 units), value1 52, value2 56}
      MsgReadText(msg, 12, 20, text, 20);
      PartyCliOnHenchmanAdd(u(1), u(2), text, MsgReadU32(msg, 52), MsgReadU32(msg, 56));
      return 1;
    case 447: PartyCliOnHenchmanRemove(u(1), u(2)); return 1;
    case 448: PartyCliOnHenchmenClear(u(1)); return 1;
    case 449: PartyCliOnHeroAdd(u(1), u(2), u(3), u(4), u(5)); return 1;
    case 450: PartyCliOnHeroRemove(u(1), u(2), u(3)); return 1;
    case 451: PartyCliOnLink(u(1), 2); return 1;
    case 452: PartyCliOnLink(u(1), 1); return 1;
    case 453: PartyCliOnUnlink(u(1), 2, 1); return 1;
    case 454: PartyCliOnUnlink(u(1), 1, 0); return 1;
    case 455: PartyCliOnUnlink(u(1), 1, 2); return 1;
    case 456: PartyCliOnUnlink(u(1), 2, 3); return 1;
    case 457:
      // The leader checks of the requests rest on this flag, so they follow what the server last
      // said.
      PartyCliSetFlag(PARTY_FLAG_LEADER, u(1) != 0);
      Broadcast(UI_MSG_PARTY_LEADER, nullptr);
      return 1;
    case 458: PartyCliOnPlayerAdd(u(1), u(2), u(3)); return 1;
    case 459:
    case 460:
    case 461:
    case 462:
    // Word 3 is read for 464 alone; the other four ids pass 0.
    case 464: PartyCliOnPlayerFlag(id, u(1), u(2), id == 464 ? u(3) : 0); return 1;
    case 463: PartyCliOnPlayerRemove(u(1), u(2)); return 1;
    case 465: PartyCliOnBuildStart(u(1)); return 1;
    case 466: PartyCliOnBuildEnd(u(1)); return 1;
    case 467:
      MsgReadText(msg, 4, 122, text, 122);
      Broadcast(UI_MSG_DIALOG, text);
      return 1;
    case 468:
      PartyCliSetFlag(PARTY_FLAG_OBSERVING, true);
      Broadcast(UI_MSG_PARTY_OBSERVING, nullptr);
      return 1;
    case 469:
      PartyCliSetFlag(PARTY_FLAG_STATUS_PENDING, false);
      Notice(UI_MSG_PARTY_STATUS_NOTICE, u(1));
      return 1;
    case 470: PartyCliOnFormation(msg); return 1;
    case 471:
      PartyCliSetFlag(PARTY_FLAG_REDIRECT, true);
      Broadcast(UI_MSG_PARTY_REDIRECT, nullptr);
      return 1;
    case 472:
      MsgReadText(msg, 12, 122, text, 122);
      OnWait(u(1), u(2), text);
      return 1;
    case 473: PartyCliOnBattleValue(u(1), u(2)); return 1;
    case 474: PartyCliOnSearchPair(u(1), u(2), true); return 1;
    case 475: PartyCliOnSearchPair(u(1), u(2), false); return 1;
    case 476: PartyCliOnSearchStore(msg); return 1;
    case 477: PartyCliOnSearchReset(u(1)); return 1;
    case 478: PartyCliOnSearchRemove(u(1)); return 1;
    case 479: PartyCliOnSearchUpdate(u(1), u(2), u(3), true); return 1;
    case 480: PartyCliOnSearchUpdate(u(1), u(2), u(3), false); return 1;
    case 481:
      PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, false);
      JoinNotice(u(1), PARTY_JOIN_NOTICE, PartyCliNoticeText(u(1)));
      return 1;
    case 482:
      PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, false);
      MsgReadText(msg, 4, 122, text, 122);
      JoinNotice(PARTY_NOTICE_ALLOW, PARTY_JOIN_NOTICE, text);
      return 1;
    case 483:
      PartyCliSetFlag(PARTY_FLAG_JOIN_PENDING, false);
      // The table index takes the place of PARTY_JOIN_NOTICE, and the code stays
      // PARTY_NOTICE_ALLOW.
      JoinNotice(PARTY_NOTICE_ALLOW, u(1), SecondText(u(1)));
      return 1;
    case 484: {
      PartyMsgNotice m = {u(1), SecondText(u(1))};
      Broadcast(UI_MSG_PARTY_INDEX_NOTICE, &m);
      return 1;
    }
    default: LogMsg(2, "PartyCli: message %u is not a party message", id); return 1;
  }
}

void PartyCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_PARTY, PartyCliHandleMessage); }
