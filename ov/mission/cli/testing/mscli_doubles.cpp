// Doubles of the mission client's neighbours (see the header).
#include "ov/mission/cli/testing/mscli_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>

#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/uigame.h"

namespace mscli_doubles {

// The one state shared by all doubles: tests set the answers in it and read the recorded calls
// from it. Being a function static it exists from the first use, whatever the order of
// initialisation.
State& S() {
  static State s;
  return s;
}
// Replaces answers and recordings alike, so set the answers after this call. Texts held by Keep
// are not touched.
void Reset() { S() = State(); }

// Returns copies of the matching calls in the order they were made. Matching is by prefix, so
// "timer" finds both "timer 60" and "timer killed", and an empty prefix returns everything.
std::vector<std::string> Calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : S().calls)
    if (c.compare(0, prefix.size(), prefix) == 0)
      out.push_back(c);
  return out;
}
// The first word of each sent message is its id, so no recorded message may be empty.
std::vector<uint32_t> SentIds() {
  std::vector<uint32_t> ids;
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
// Formats a call into one line of the log. Lines are cut at 255 characters.
void Call(const char* format, ...) {
  char    b[256];
  va_list a;
  va_start(a, format);
  vsnprintf(b, sizeof(b), format, a);
  va_end(a);
  S().calls.push_back(b);
}
// Copies count words out of a payload, which must be non-null and at least count * 4 bytes long.
std::vector<uint32_t> Words(const void* data, uint32_t count) {
  std::vector<uint32_t> w(count);
  memcpy(w.data(), data, count * 4);
  return w;
}
// Keeps a float's exact bits so it fits among the words: 1.0f is recorded as 0x3F800000.
uint32_t Bits(float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  return v;
}
// Coded-text stand-ins: "T<id>" and "T<id>(<kind>:<value>)".
std::deque<std::wstring> s_texts;
// Returns a pointer that stays valid through the next 63 calls; the 64th drops the text. The deque
// matters, since adding and removing at its ends leaves the other strings in place, while a vector
// could move them and break pointers already handed out.
const wchar_t* Keep(const std::wstring& t) {
  s_texts.push_back(t);
  if (s_texts.size() > 64)
    s_texts.pop_front();
  return s_texts.back().c_str();
}
}  // namespace

}  // namespace mscli_doubles

using namespace mscli_doubles;

// Records each broadcast by copying its payload at once, because senders pass structs that live on
// their stack. An id without a case is recorded with no words or text.
void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Broadcast b = {msgId, {}, L"", L""};
  switch (msgId) {
    case UI_MSG_ENTER_MAP: {
      UiMsgMapOpen* o = static_cast<UiMsgMapOpen*>(data);
      // The words are taken before the result is written, so the last one shows the value the
      // sender put there. Storing mapLoaded afterwards picks the branch EnterMap takes: 0 leads to
      // message 138.
      b.words = {o->mapFile, o->mapId, o->musicKind, Bits(o->startX), Bits(o->startY), Bits(o->startAngle),
                 o->connectFlags, *o->result};
      *o->result = S().mapLoaded;
      break;
    }
    case UI_MSG_GAME_MESSAGE: {
      const MissionCliGameMessage* m = static_cast<const MissionCliGameMessage*>(data);
      b.text                         = m->text ? m->text : L"";
      b.second                       = m->second ? m->second : L"";
      b.words                        = {m->style, Bits(m->seconds), m->colour};
      break;
    }
    case UI_MSG_MISSION_TEXT:
    // A null payload is recorded as "(null)", which keeps it apart from an empty text.
    case UI_MSG_DIALOG: b.text = data ? static_cast<const wchar_t*>(data) : L"(null)"; break;
    case UI_MSG_CLOCK_CHANGED: {
      const MissionCliClockMsg* m = static_cast<const MissionCliClockMsg*>(data);
      b.words                     = {m->display0, m->display1};
      b.text                      = m->text;
      break;
    }
    case UI_MSG_LOADING_START: b.words = Words(data, 3); break;
    // Eight words: the code, six for the 24-byte address, and the value.
    case UI_MSG_TRAVEL_RESULT: b.words = Words(data, 8); break;
    case UI_MSG_GAME_DISCONNECTED:
    case UI_MSG_CHAR_CREATE_FAILED:
    case UI_MSG_MISSION_VALUE_97: b.words = Words(data, 1); break;
    case UI_MSG_MISSION_FLAG_98: b.words = Words(data, 2); break;
    case UI_MSG_CHECK_SUMMARY: b.words = Words(data, 3); break;
    // Here the value travels in the pointer itself, so it is converted and not dereferenced.
    case UI_MSG_DISTRICT_CHANGED: b.words = {(uint32_t)(uintptr_t)data}; break;
    case UI_MSG_CHAR_CREATED: {
      const MissionCliCharCreated* c = static_cast<const MissionCliCharCreated*>(data);
      b.words = {c->key[0], c->key[1], c->key[2], c->key[3], c->mapId, c->summaryBytes};
      b.text  = c->name;
      break;
    }
    case UI_MSG_TOURN_NOTICE: {
      const MissionCliTournNotice* n = static_cast<const MissionCliTournNotice*>(data);
      b.words                        = {n->code, n->tournamentId, n->seconds};
      b.text                         = n->text ? n->text : L"";
      break;
    }
    case UI_MSG_TOURN_INSTANCE: b.words = Words(data, 2); break;
    default: break;
  }
  S().broadcasts.push_back(b);
}


// Logs a transfer with the first four bytes of each key as a hex word, 0 for a null key. A
// redirect to the default place by a character named Ann, whose key begins with the word 5, reads
// "transfer 1 0 0 -3 Ann 5 0 -1".
void GcApiEnterMap(int32_t gameType, int32_t value2, int32_t value3, int32_t territory, const wchar_t* name,
                   const uint8_t identity[16], const uint8_t second[16], int32_t value5) {
  uint32_t k = 0, p = 0;
  if (identity)
    memcpy(&k, identity, 4);
  if (second)
    memcpy(&p, second, 4);
  char n[32] = {};
  // Narrows the name to at most 31 characters; the zeroed buffer supplies the terminator, and a
  // null name gives an empty string.
  for (uint32_t i = 0; name && name[i] && i < 31; ++i)
    n[i] = (char)name[i];
  Call("transfer %d %d %d %d %s %x %x %d", gameType, value2, value3, territory, n, k, p, value5);
}
void GcApiEnterMapDefault() { Call("leave"); }
// Of the address only bytes 0 and 4 are logged, so test addresses must differ there to be told
// apart.
void GcApiConnectGame(uint32_t a, uint32_t b, const uint8_t address[24], uint32_t c, uint32_t d, uint32_t e) {
  Call("connect %u %u %u.%u %u %u %u", a, b, address[0], address[4], c, d, e);
}
void GcApiCancel(uint32_t kind) { Call("cancel %u", kind); }
void GcGameDisconnect() { Call("disconnect"); }
void GcApiSetDefaultDistrict(int32_t district) { Call("district %d", district); }
void GcApiGetClientId(uint8_t out[16]) { memcpy(out, S().clientId, 16); }
void GcApiSetRateFigures(float rate, uint32_t value) { Call("rate %g %u", rate, value); }
// Both masks ignore the argument and return the same answer for every value.
uint64_t GcApiGetAccessMask(uint32_t) { return S().access; }
uint64_t GcApiGetExtraAccessMask(uint32_t) { return S().extraAccess; }
uint32_t GcApiGetTerritory() { return S().territory; }
uint32_t GcApiGetHomeTerritory() { return S().homeTerritory; }

bool MapIsCreated() { return S().mapCreated; }
void EventSetMapId(uint32_t mapId) { Call("map id %u", mapId); }
// The handler itself is dropped, so no event arrives through it. Tests drive the travel code by
// calling MissionCliOnRecord directly.
void EventSetHandler(uint32_t id, EventHandler, int32_t) { Call("handler %u", id); }
void EventRemoveHandler(uint32_t id, EventHandler) { Call("handler removed %u", id); }
// The timer does not fire; the log shows just its period.
void EventSetTimer(float seconds, EventHandler, uint32_t) { Call("timer %g", seconds); }
void EventKillTimer(EventHandler, uint32_t) { Call("timer killed"); }

// Preferences from 41 up read as 0 instead of running past the table.
uint32_t PrefGetValue(uint32_t pref) { return pref < 41 ? S().prefs[pref] : 0; }

const wchar_t* TextEncode(uint32_t textId) { return Keep(L"T" + std::to_wstring(textId)); }
// Reads pairs of kind and value until a kind of 0, which callers must pass last. The output holds
// the values alone: id 5 with one string "ab" gives "T5(ab)".
const wchar_t* TextEncodeF(uint32_t textId, ...) {
  std::wstring t = L"T" + std::to_wstring(textId);
  va_list      a;
  va_start(a, textId);
  for (;;) {
    const int kind = va_arg(a, int);
    if (!kind)
      break;
    // String kinds take a non-null pointer and all others a 32-bit number. The type must match
    // what the caller passed, or the arguments after it are misread.
    if (kind >= TEXT_PARAM_STR1 && kind <= 12)
      t += L"(" + std::wstring(va_arg(a, const wchar_t*)) + L")";
    else
      t += L"(" + std::to_wstring(va_arg(a, uint32_t)) + L")";
  }
  va_end(a);
  return Keep(t);
}

// The other clients.
void     AccountCliGameConnected() { Call("AccountCliGameConnected"); }
// The resets share the prefix "reset ", so Calls("reset ") shows the order in which Cleanup ran
// them.
void     AccountCliReset() { Call("reset account"); }
void     CinematicCliReset() { Call("reset cinematic"); }
void     CommCliReset() { Call("reset comm"); }
void     PartyCliReset() { Call("reset party"); }
void     CharCliReset() { Call("reset char"); }
void     ItemCliReset() { Call("reset item"); }
void     GuildCliClearMapGuilds() { Call("reset guild map"); }
void     CompositeTextureCacheClear() { Call("reset composite textures"); }
void     TradeCliClear() { Call("reset trade"); }
// Logged under its full name, which keeps it out of the "reset " list; Connect calls it as well.
void     GuildCliClearOwnGuild() { Call("GuildCliClearOwnGuild"); }
// A fixed mark that can be recognised as the second-last number of a "connect" line.
uint32_t GuildCliGetHighWater() { return 77; }
void     GuildCliReset() { Call("GuildCliReset"); }
uint32_t PartyCliGetOwnPartyId() { return S().ownParty; }
void     ItemCliTrackDownloads() { Call("ItemCliTrackDownloads"); }

// The mission module's other services.
uint32_t MissionCliHandleMore(const void* msg) {
  // The message id is its first word; the call is logged and reported as handled.
  uint32_t id;
  memcpy(&id, msg, 4);
  Call("more %u", id);
  return 1;
}
void MissionCliManifestStop() { Call("reset manifest"); }
void MissionCliResetMore() { Call("reset more"); }
void MissionCliObserveAnswered() { Call("observe answered"); }
void MissionCliManifestResume() { Call("resume manifest"); }
void MissionCliBuildSkillFiles() { Call("skill files"); }
void MissionCliManifestForgetSeen() { Call("forget seen"); }
bool MissionCliValidateTeam(uint32_t token) {
  for (const Team& t : S().teams)
    if (t.token == token)
      return true;
  return false;
}
// n counts down only on teams whose token matches, so n = 1 gives the second match. Running out of
// matches gives 0.
uint32_t MissionCliTeamGetParty(uint32_t token, uint32_t n) {
  for (const Team& t : S().teams)
    if (t.token == token && !n--)
      return t.party;
  return 0;
}
uint32_t MissionCliTeamGetPartyCount() { return (uint32_t)S().teams.size(); }
// The first team with this party decides the colour; an unknown party gives 0.
uint32_t MissionCliPartyGetColor(uint32_t party) {
  for (const Team& t : S().teams)
    if (t.party == party)
      return t.colour;
  return 0;
}

// The archive.
bool MissionCliFileRead(uint32_t fileId, CArray<uint8_t>* out) {
  auto it = S().files.find(fileId);
  if (it == S().files.end())
    return false;
  // Emptied first, so the result is the file alone and not appended to what the caller had. A
  // missing file leaves the array as it was.
  out->SetCount(0);
  out->Add((uint32_t)it->second.size(), it->second.data());
  return true;
}
// Replaces the whole file or creates it, and the new content can be read back through
// MissionCliFileRead.
bool MissionCliFileWrite(uint32_t fileId, const void* data, uint32_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  S().files[fileId].assign(p, p + bytes);
  Call("write %u", fileId);
  return true;
}
// Logged even when no such file exists, so a test sees the attempt itself.
void MissionCliFileDelete(uint32_t fileId) {
  S().files.erase(fileId);
  Call("delete %u", fileId);
}
// Without a range for the file both outputs stay untouched; EnterMap then deletes nothing.
bool MissionCliFileIdRange(uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
  auto it = S().ranges.find(fileId);
  if (it == S().ranges.end())
    return false;
  *lowest  = it->second.first;
  *highest = it->second.second;
  return true;
}

// The party client's state that the tournament notice reads.
bool PartyCliIsTournamentWait() { return S().tournamentWait; }
bool PartyCliIsWaiting() { return S().partyWaiting; }
bool PartyCliIsLeader() { return S().partyLeader; }
// Hands back the caller's own pointer, not a copy, and an empty text for null.
const wchar_t* TextCleanLiteral(const wchar_t* text) { return text ? text : L""; }
