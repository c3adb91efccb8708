// Doubles of the party client's neighbours (see the header).
#include "ov/party/cli/testing/partycli_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcgame.h"
#include "ov/party/partycli.h"
#include "ov/ui/uigame.h"

namespace partycli_doubles {

// Stands in for the frame, text, mission and agent view functions that the party client calls, so
// its behaviour can be observed without them. One static state holds both sides: what a test sets,
// such as the mission id and the tournaments, and what the doubles record, such as broadcasts and
// calls. Broadcast payloads are flattened into words and a text at the moment of the call. Reset
// puts the state back to its defaults between runs.
State& S() {
  static State s;
  return s;
}
// Assigns over the one object, so references from S() stay valid while pointers into its old lists
// do not. The kept texts are outside the state and are not cleared.
void Reset() { S() = State(); }
std::vector<uint32_t> SentIds() {
  std::vector<uint32_t> ids;
  // A sent record begins with its message id, so word 0 is enough; an empty record must not be in
  // the list.
  for (const auto& m : S().sent)
    ids.push_back(m[0]);
  return ids;
}
std::vector<uint32_t> BroadcastIds() {
  std::vector<uint32_t> ids;
  for (const auto& b : S().broadcasts)
    ids.push_back(b.id);
  return ids;
}

namespace {
// A deque, because adding at the back and dropping at the front leave the other strings where they
// are, and callers hold raw pointers into them.
std::deque<std::wstring> s_texts;
const wchar_t* Keep(const std::wstring& t) {
  s_texts.push_back(t);
  // A returned text lives until 64 newer ones have been made, which bounds memory over long runs
  // but means a test should not hold a pointer for long.
  if (s_texts.size() > 64)
    s_texts.pop_front();
  return s_texts.back().c_str();
}
std::vector<uint32_t> Words(const void* data, uint32_t count) {
  std::vector<uint32_t> w(count);
  // Copies raw bytes, so the payload must consist of at least `count` 32-bit words.
  memcpy(w.data(), data, count * 4);
  return w;
}
void Call(const char* format, ...) {
  char    b[128];
  va_list a;
  va_start(a, format);
  // Longer entries are cut to 127 characters and still terminated.
  vsnprintf(b, sizeof(b), format, a);
  va_end(a);
  S().calls.push_back(b);
}
}  // namespace

}  // namespace partycli_doubles

using namespace partycli_doubles;

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Broadcast b = {msgId, {}, L""};
  // A null text is recorded as "(none)", which keeps it apart from an empty one.
  auto      t = [](const wchar_t* text) { return text ? std::wstring(text) : std::wstring(L"(none)"); };
  switch (msgId) {
    // The count given to Words has to match the payload's record, here two words; a new message id
    // needs its own case or just its id is recorded.
    case UI_MSG_PARTY_OWN: b.words = Words(data, 2); break;
    case UI_MSG_PARTY_AGENT_ORDER: b.words = Words(data, 3); break;
    case UI_MSG_PARTY_ENTER_NOTICE:
    case UI_MSG_PARTY_NOTICE:
    case UI_MSG_PARTY_STATUS_NOTICE:
    case UI_MSG_PARTY_INDEX_NOTICE: {
      const PartyMsgNotice* m = static_cast<const PartyMsgNotice*>(data);
      b.words                 = {m->code};
      b.text                  = t(m->text);
      break;
    }
    case UI_MSG_PARTY_JOIN_NOTICE: {
      const PartyMsgJoinNotice* m = static_cast<const PartyMsgJoinNotice*>(data);
      b.words                     = {m->code, m->second};
      b.text                      = t(m->text);
      break;
    }
    case UI_MSG_PARTY_ENTERING:
    case UI_MSG_PARTY_MISSION_MODE:
    case UI_MSG_PARTY_HENCHMEN_CLEAR:
    case UI_MSG_PARTY_LINKED1:
    case UI_MSG_PARTY_LINKED2:
    case UI_MSG_PARTY_LOCK:
    case UI_MSG_PARTY_WAIT:
    case UI_MSG_PARTY_SEARCH_RESET:
    case UI_MSG_PARTY_SEARCH_REMOVE:
    case UI_MSG_PARTY_SEARCH_UNPAIRED: b.words = Words(data, 1); break;
    case UI_MSG_PARTY_HENCHMAN_ADD: {
      const PartyMsgHenchman* m = static_cast<const PartyMsgHenchman*>(data);
      b.words = {m->party, m->henchman->agentId, m->henchman->value1, m->henchman->value2};
      // Copied at once, since the henchman belongs to the party model and may be gone when a test
      // looks.
      b.text  = m->henchman->name;
      break;
    }
    case UI_MSG_PARTY_HENCHMAN_REMOVE:
    case UI_MSG_PARTY_PLAYER_REMOVE:
    case UI_MSG_PARTY_UNLINKED:
    case UI_MSG_PARTY_BATTLE_VALUE:
    case UI_MSG_PARTY_SEARCH_PAIRED1:
    case UI_MSG_PARTY_SEARCH_PAIRED2:
    case UI_MSG_PARTY_MINION_REMOVE: b.words = Words(data, 2); break;
    case UI_MSG_PARTY_HERO_ADD: {
      const PartyMsgHero* m = static_cast<const PartyMsgHero*>(data);
      b.words = {m->party, m->hero->agentId, m->hero->ownerId, m->hero->heroId, m->hero->value};
      break;
    }
    case UI_MSG_PARTY_HERO_REMOVE: b.words = Words(data, 4); break;
    case UI_MSG_PARTY_PLAYER_ADD:
    case UI_MSG_PARTY_PLAYER_BIT0_SET:
    case UI_MSG_PARTY_PLAYER_BIT0_CLR:
    case UI_MSG_PARTY_PLAYER_BIT2_SET:
    case UI_MSG_PARTY_PLAYER_BIT2_CLR:
    case UI_MSG_PARTY_PLAYER_READY: {
      const PartyMsgPlayer* m = static_cast<const PartyMsgPlayer*>(data);
      b.words = {m->party, m->player->playerId, m->player->agentId, m->player->flags};
      break;
    }
    case UI_MSG_PARTY_WAIT_TEXT: {
      const PartyMsgWaitText* m = static_cast<const PartyMsgWaitText*>(data);
      b.words                   = {m->shown, m->value};
      b.text                    = t(m->text);
      break;
    }
    case UI_MSG_PARTY_FORMATION: {
      // The payload is the context's own list and not a copy, so the ids are taken over before the
      // next 470 changes them.
      const CArray<uint32_t>* ids = static_cast<const CArray<uint32_t>*>(data);
      b.words.assign(ids->begin(), ids->end());
      break;
    }
    // An add passes the entry itself, while a change wraps it in a record with the change bits.
    case UI_MSG_PARTY_SEARCH_ADD: b.words = {static_cast<const PartySearchEntry*>(data)->entryId}; break;
    case UI_MSG_PARTY_SEARCH_CHANGE: {
      const PartyMsgSearchChange* m = static_cast<const PartyMsgSearchChange*>(data);
      b.words                       = {m->entry->entryId, m->change};
      break;
    }
    case UI_MSG_PARTY_MINION_ADD: {
      const PartyMsgMinion* m = static_cast<const PartyMsgMinion*>(data);
      // The record holds a pointer to the agent id, which is read now because it may not outlive
      // the broadcast.
      b.words                 = {m->party, *m->agentId};
      break;
    }
    case UI_MSG_DIALOG: b.text = t(static_cast<const wchar_t*>(data)); break;
    // Other ids keep empty words and are not read, since some of them, such as
    // UI_MSG_PARTY_BATTLES, come with null data.
    default: break;
  }
  S().broadcasts.push_back(b);
}


// Text 2582 becomes "T2582", so a test can read the id straight from a notice.
const wchar_t* TextEncode(uint32_t textId) { return Keep(L"T" + std::to_wstring(textId)); }
const wchar_t* TextEncodeF(uint32_t textId, ...) {
  std::wstring t = L"T" + std::to_wstring(textId);
  va_list      a;
  va_start(a, textId);
  // Reads pairs of kind and value up to a kind of 0: text 2608 with the number 6 becomes
  // "T2608(6)".
  for (;;) {
    const int kind = va_arg(a, int);
    if (!kind)
      break;
    // The kind decides the type taken from the argument list, so it has to agree with what the
    // caller passed, or this value and those after it are misread.
    if (kind >= TEXT_PARAM_STR1 && kind <= 12)
      t += L"(" + std::wstring(va_arg(a, const wchar_t*)) + L")";
    else
      t += L"(" + std::to_wstring(va_arg(a, uint32_t)) + L")";
  }
  va_end(a);
  return Keep(t);
}
// Accepts what the two encoders above produce by its first letter; null, empty or other text
// counts as invalid, which lets a test reach the refusal path.
bool TextValidateCoded(const wchar_t* text) { return text && text[0] == L'T'; }

uint32_t MissionCliGetMissionId() { return S().missionId; }
const MissionCliTournament* MissionCliGetTournament(uint32_t id) {
  // One object serves all known ids, so its fields say nothing about a tournament; just null or
  // not null carries meaning.
  static MissionCliTournament known;
  return S().tournaments.count(id) ? &known : nullptr;
}
uint32_t MissionCliTournGetPartyValue(uint32_t key) {
  auto at = S().tournaments.find(key);
  // An unknown key gives 0, the same as a known one with value 0; PartyCliBattlePasses tells them
  // apart by asking for the tournament first.
  return at == S().tournaments.end() ? 0 : at->second;
}
void MissionCliTournUpdateNotice() { ++S().noticeUpdates; }

void AvRefreshAgentView(uint32_t agent) { Call("refresh %u", agent); }
void AvRefreshAllCharViews() { Call("refresh all"); }
