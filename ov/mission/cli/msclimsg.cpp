// The mission protocol on the game channel: the module's handler, the
// collected notify text, the game-result line, the forwarded messages and
// the senders of the core.
#include <cstring>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/party/partycli.h"
#include "ov/ui/uigame.h"

namespace {

// A text field of `units` UTF-16 units at `offset`, cut at its terminator
// or before the last unit.
template <uint32_t N>
const wchar_t* Text(const void* msg, uint32_t offset, uint32_t units, wchar_t (&out)[N]) {
  static_assert(N > 1);
  const uint8_t* p = static_cast<const uint8_t*>(msg) + offset;
  uint32_t       i = 0;
  // `units` bounds the reading and N the writing, so a field of 20 units yields at most 19
  // characters and the terminator always fits.
  for (; i + 1 < units && i + 1 < N; ++i) {
    const wchar_t c = (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
    if (!c)
      break;
    out[i] = c;
  }
  out[i] = 0;
  return out;
}

// The flag belongs to the caller, one for each feature, so a repeated message logs its first
// arrival only.
void LogOnce(bool* logged, const char* what) {
  if (*logged)
    return;
  *logged = true;
  LogMsg(1, "MissionCli: %s: not built, ignored", what);
}

void BroadcastLine(const wchar_t* text, const wchar_t* second, uint32_t colour) {
  // The structure lives on this stack frame and only borrows both texts, so its address is good
  // for the duration of the broadcast.
  MissionCliGameMessage m = {text, second, 0, -1.0f, colour};
  FrameBroadcastMessage(UI_MSG_GAME_MESSAGE, &m, nullptr);
}

// 430: appended without its terminator, up to the cap.
void CollectText(const void* msg) {
  MissionCliContext* c = MissionCliContextGet();
  wchar_t            fragment[122];
  // One message carries at most 121 characters; longer texts arrive as several messages and are
  // joined here in order of arrival until 377 or 378 shows them.
  Text(msg, 4, 122, fragment);
  for (uint32_t i = 0; fragment[i]; ++i) {
    if (c->text.Count() >= MISSION_TEXT_UNITS) {
      // Logged once for each collected text: ShowText clears the flag together with the text.
      if (!c->textCapLogged) {
        c->textCapLogged = true;
        LogMsg(2, "MissionCli: notify text beyond %u units, the rest dropped", MISSION_TEXT_UNITS);
      }
      return;
    }
    c->text.Add(fragment[i]);
  }
}

// 377 and 378: the collected text shown once, then freed. Nothing is shown
// without a text.
void ShowText(bool asLine, uint32_t good) {
  MissionCliContext* c = MissionCliContextGet();
  if (c->text.Count()) {
    // The terminator is added only now, since CollectText appends fragments directly after one
    // another. It comes on top of the MISSION_TEXT_UNITS cap.
    c->text.Add(L'\0');
    if (asLine)
      BroadcastLine(c->text.Ptr(), nullptr, good ? 0xFF00FF00 : 0xFFFF0000);
    else
      FrameBroadcastMessage(UI_MSG_MISSION_TEXT, c->text.Ptr(), nullptr);
  }
  // Runs even when nothing was shown, so the next text starts empty and may log its own overflow.
  c->text.Clear();
  c->textCapLogged = false;
}

// 399: the game-result line.
void GameResult(uint32_t kind, uint32_t token) {
  uint32_t party = 0;
  // Token 0 means a result without a party and skips the check. Any other token must validate
  // before it is used for a lookup, otherwise the line is dropped.
  if (token) {
    if (!MissionCliValidateTeam(token))
      return;
    party = MissionCliTeamGetParty(token, 0);
  }
  bool own = false;
  if (party) {
    const uint32_t ownParty = PartyCliGetOwnPartyId();
    // An own party id of 0 never enters the loop, so a player without a party cannot match. A
    // party of 0 ends the team's list early.
    for (uint32_t n = 0; ownParty && n < MissionCliTeamGetPartyCount(); ++n) {
      const uint32_t p = MissionCliTeamGetParty(token, n);
      if (!p)
        break;
      if (p == ownParty)
        own = true;
    }
  }
  const bool     observing = MissionCliIsObserver();
  const uint32_t colourId  = party ? MissionCliPartyGetColor(party) : 0;
  uint32_t       colour;
  // Players see green for their own party and red otherwise. Observers see the party's colour, or
  // green when there is no party or it has no colour.
  if (!observing || !party)
    colour = (own || (observing && !party)) ? 0xFF00FF00 : 0xFFFF0000;
  else
    colour = colourId ? ConstColorGetArgbAlt(colourId) : 0xFF00FF00;
  // Colour 0 takes text 3, colours 1 to 7 their own names, and anything higher text 2180.
  const uint32_t nameText = !colourId ? 3 : colourId > 7 ? 2180 : ConstColorGetName(colourId);
  const wchar_t* name     = TextEncode(nameText);
  // Puts the party name into a text; mainly the observer's wording, where "own" and "other" would
  // mean nothing.
  auto           f        = [&](uint32_t t) { return TextEncodeF(t, TEXT_PARAM_SEG1, name, 0); };
  constexpr uint32_t kRed = 0xFFFF0000, kWhite = 0xFFFFFFFF, kGreen = 0xFF00FF00;
  const wchar_t*     text = nullptr;
  const wchar_t*     second = nullptr;
  switch (kind) {
    case 0:
    case 1:
      // Shown to members of the party concerned only; everyone else gets no line.
      if (!observing && own) {
        text   = TextEncode(kind == 0 ? 2628 : 2629);
        colour = kRed;
      }
      break;
    case 2: text = observing ? f(2632) : TextEncode(own ? 2630 : 2631); break;
    case 3: text = observing ? f(54520) : TextEncode(own ? 37712 : 54519); break;
    // Observing is not asked here: anyone outside the party, observer or player, gets the wording
    // with the name.
    case 4: text = own ? TextEncode(2636) : f(2638); break;
    case 5: text = observing ? f(2635) : TextEncode(own ? 2633 : 2634); break;
    case 6:
      if (observing) {
        text = f(2640);
      } else if (own) {
        text   = TextEncode(2639);
        colour = kRed;
      }
      break;
    case 7:
    case 8:
      text   = TextEncode(kind == 7 ? 2641 : 2642);
      colour = kWhite;
      break;
    case 9: text = observing ? f(2645) : TextEncode(own ? 2643 : 2644); break;
    case 10: text = TextEncode(28139); break;
    case 11:
      text   = observing ? f(54747) : TextEncode(own ? 54746 : 54745);
      // The own party is tested first, so red wins over the observer's white.
      colour = own ? kRed : observing ? kWhite : kGreen;
      break;
    case 12:
      text   = TextEncode(58608);
      colour = own ? kRed : observing ? kWhite : kGreen;
      break;
    case 14:
      text   = TextEncode(2646);
      second = TextEncode(2653);
      colour = kWhite;
      break;
    case 15:
      text   = TextEncode(2647);
      colour = kWhite;
      break;
    case 16:
    case 17: {
      if (observing) {
        text = f(kind == 16 ? 2649 : 2651);
        break;
      }
      // Other players see nothing for these two kinds; the own party keeps the default green.
      if (!own)
        break;
      text                = TextEncode(kind == 16 ? 2648 : 2650);
      const uint32_t mk   = MissionCliGetMissionKind();
      // Mission kinds 0, 3 and 16 get no second line. The number is the one stored by message 390,
      // which therefore has to arrive before this result.
      if (mk != 0 && mk != 3 && mk != 16)
        second = TextEncodeF(2652, TEXT_PARAM_NUM1, MissionCliContextGet()->resultParam, 0);
      break;
    }
    default: break;
  }
  if (text)
    BroadcastLine(text, second, colour);
}

// 391: forwarded to the creation window.
void CreateResult(const void* msg) {
  // {key (16) at 4, name (20 units) at 20, value at 60, count at 64, bytes at 68}
  wchar_t               name[MISSION_CREATE_NAME_CHARS + 1];
  // Borrows the local name and the message's own bytes, so it holds only while this call runs.
  MissionCliCharCreated created;
  memcpy(created.key, static_cast<const uint8_t*>(msg) + 4, 16);
  created.name         = Text(msg, 20, 20, name);
  // Only the low 16 bits count: 0x00010005 gives map 5.
  created.mapId        = MsgReadU32(msg, 60) & 0xFFFF;
  created.summaryBytes = MsgReadU32(msg, 64);
  // Caps the length told to the listeners: 5000 becomes 1024. The bytes themselves are passed by
  // pointer.
  if (created.summaryBytes > 1024)
    created.summaryBytes = 1024;
  created.summary = static_cast<const uint8_t*>(msg) + 68;
  FrameBroadcastMessage(UI_MSG_CHAR_CREATED, &created, nullptr);
}

// A message that is nothing but its id: the parameter itself serves as the 4-byte record.
void Send1(uint32_t id) { MissionCliSend(4, &id); }

bool s_loggedFade, s_loggedMusic, s_loggedFireworks, s_loggedPath;

}  // namespace

// The record must start with its 32-bit id, which the log line reads. Without a connection the
// message is dropped, not queued, and the caller is not told.
void MissionCliSend(uint32_t bytes, const void* record) {
  MsgConn* connection = GcGetGameConnection();
  if (!connection) {
    LogMsg(2, "MissionCli: message %u without a game connection", MsgReadU32(record, 0));
    return;
  }
  MsgSend(connection, bytes, record);
}

void MissionCliSendCreate(const wchar_t* name, const uint32_t words[2]) {
  // 52 bytes: id at 0, 20 name units at 4, two words at 44. Zeroing first supplies the name's
  // terminator and padding, and the words when none are given.
  uint8_t  m[4 + 40 + 8] = {};
  uint32_t id            = 137;
  memcpy(m, &id, 4);
  // Stops after 19 characters so that the last unit stays zero; a null name is sent as an empty
  // one.
  for (uint32_t i = 0; name && name[i] && i + 1 < 20; ++i) {
    m[4 + 2 * i]     = (uint8_t)name[i];
    m[4 + 2 * i + 1] = (uint8_t)((uint32_t)name[i] >> 8);
  }
  if (words)
    memcpy(m + 44, words, 8);
  MissionCliSend(sizeof(m), m);
}

// Dispatches on the id in the first word and returns 1 for what it handles itself. Narrow fields
// are read as whole words and masked to the width that counts.
uint32_t MissionCliHandleMessage(const void* msg, void*) {
  const uint32_t     id = MsgReadU32(msg, 0);
  MissionCliContext* c  = MissionCliContextGet();
  // Shared by the cases that read a text; the largest field put here has 122 units. It is gone
  // once the handler returns.
  wchar_t            text[257];
  switch (id) {
    case 365: {
      const uint32_t flags = MsgReadU32(msg, 4);
      // Both bits are replaced and all others kept: flags of 2 set PRIVILEGED and clear
      // GAME_MASTER. The broadcast follows the change so that listeners read the new state.
      c->playerFlags       = (c->playerFlags & ~(PLAYER_FLAG_PRIVILEGED | PLAYER_FLAG_GAME_MASTER)) |
                       (flags & 2 ? (uint32_t)PLAYER_FLAG_PRIVILEGED : 0u) |
                       (flags & 4 ? (uint32_t)PLAYER_FLAG_GAME_MASTER : 0u);
      LogOnce(&s_loggedPath, "the path data check");
      FrameBroadcastMessage(UI_MSG_PLAYER_FLAGS, nullptr, nullptr);
      return 1;
    }
    case 377:
      ShowText(true, MsgReadU32(msg, 4) & 0xFF);
      // A message line may be the refusal of an observe request. This call does nothing when none
      // is pending.
      MissionCliObserveAnswered();
      return 1;
    case 378: ShowText(false, 0); return 1;
    case 379:
      MissionCliSetChapterMasks(MsgReadU32(msg, 4) & 0xFF, MsgReadU32(msg, 8) & 0xFF, MsgReadU32(msg, 12) & 0xFF, MsgReadU32(msg, 16) & 0xFF);
      return 1;
    case 380: MissionCliSetName(Text(msg, 4, 20, text)); return 1;
    case 381: MissionCliClockRemove(); return 1;
    case 382: MissionCliClockCorrect(MsgReadU32(msg, 4)); return 1;
    case 383: {
      // {text (122 units) at 4, flags at 248, elapsed at 252, duration at 256}
      Text(msg, 4, 122, text);
      // Only the two lowest flag bits are passed on: 7 becomes 3.
      MissionCliClockStart(text, MsgReadU32(msg, 248) & 0xFF & 3, MsgReadU32(msg, 252), MsgReadU32(msg, 256));
      return 1;
    }
    case 384: MissionCliClockStop(MsgReadU32(msg, 4)); return 1;
    case 385: MissionCliClockText(Text(msg, 4, 122, text), MsgReadU32(msg, 248) & 0xFF); return 1;
    case 389: return 1;  // nothing enqueues deferred notifications
    // Kept for the second line of result kinds 16 and 17.
    case 390: c->resultParam = MsgReadU32(msg, 4); return 1;
    case 391: CreateResult(msg); return 1;
    case 392: MissionCliOnBuildChange(); return 1;
    case 393:
      Send1(136);
      FrameBroadcastMessage(UI_MSG_CHAR_CREATE_MAP, nullptr, nullptr);
      return 1;
    case 394: {
      uint32_t code = MsgReadU32(msg, 4);
      FrameBroadcastMessage(UI_MSG_CHAR_CREATE_FAILED, &code, nullptr);
      return 1;
    }
    case 395: {
      uint32_t v = MsgReadU32(msg, 4) & 0xFF;
      FrameBroadcastMessage(UI_MSG_MISSION_VALUE_97, &v, nullptr);
      return 1;
    }
    case 396: return 1;
    case 397: MissionCliOnInGame(); return 1;
    case 398: LogOnce(&s_loggedFade, "the environment fade"); return 1;
    case 399: GameResult(MsgReadU32(msg, 4) & 0xFF, MsgReadU32(msg, 8)); return 1;
    case 400: {
      const uint32_t mission = MsgReadU32(msg, 4) & 0xFFFF;
      // A redirect needs a real mission, so MISSION_NONE itself is refused too, unlike in 432,
      // where it stands for the current mission.
      if (mission >= MISSION_NONE) {
        LogMsg(2, "MissionCli: error redirect to mission %u dropped", mission);
        return 1;
      }
      MissionCliOnErrorRedirect(mission);
      return 1;
    }
    case 403: {
      // The second word is 1 only when the low byte is exactly 2.
      uint32_t v[2] = {0, (MsgReadU32(msg, 4) & 0xFF) == 2 ? 1u : 0u};
      FrameBroadcastMessage(UI_MSG_MISSION_FLAG_98, v, nullptr);
      return 1;
    }
    case 404: MissionCliOnEnterMap404(msg); return 1;
    case 408:
      // The location is processed before the observe request is ended, so listeners to that end
      // run after it. 419 and 420 keep the same order.
      MissionCliOnLocation(msg, false);
      MissionCliObserveAnswered();
      return 1;
    case 409: {
      float fraction;
      // The field holds the raw bits of a float, so they are copied, not converted from an
      // integer.
      memcpy(&fraction, static_cast<const uint8_t*>(msg) + 4, 4);
      GcApiSetRateFigures(fraction, MsgReadU32(msg, 8));
      return 1;
    }
    case 410: LogOnce(&s_loggedMusic, "the battle music mode"); return 1;
    case 411: FrameBroadcastMessage(UI_MSG_DIALOG, (void*)Text(msg, 4, 122, text), nullptr); return 1;
    case 419:
      MissionCliOnLocation(msg, true);
      MissionCliObserveAnswered();
      return 1;
    case 420:
      MissionCliOnRedirect(msg);
      MissionCliObserveAnswered();
      return 1;
    case 425: LogOnce(&s_loggedFireworks, "the fireworks"); return 1;
    case 426:
      ItemCliTrackDownloads();
      c->summaryValue = MsgReadU32(msg, 4);
      return 1;
    case 430: CollectText(msg); return 1;
    // The value itself travels in the pointer argument; a listener must not dereference it.
    case 431: FrameBroadcastMessage(UI_MSG_DISTRICT_CHANGED, (void*)(uintptr_t)MsgReadU32(msg, 4), nullptr); return 1;
    case 432: {
      uint32_t mission = MsgReadU32(msg, 4) & 0xFFFF;
      // A mission beyond the range is not refused but turned into MISSION_NONE, so the check still
      // goes out.
      if (mission > MISSION_NONE) {
        LogMsg(2, "MissionCli: summary request for mission %u, taken as the current one", mission);
        mission = MISSION_NONE;
      }
      UiMsgCheckSummary check = {mission, MsgReadU32(msg, 8) & 0xFF, MsgReadU32(msg, 12)};
      FrameBroadcastMessage(UI_MSG_CHECK_SUMMARY, &check, nullptr);
      return 1;
    }
    // The second handler is asked only when the first one declines the message.
    default: return MissionCliTournHandle(msg) || MissionCliHandleMore(msg);
  }
}

void MissionCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_MISSION, MissionCliHandleMessage); }
