// Doubles of the tournament window's neighbours (atn_doubles.h).
#include "ov/ui/game/autotourn/testing/atn_doubles.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/pref/pref.h"

namespace atn_doubles {

// Stands in for the mission client, preferences, constant tables and a few text and control
// procedures, so that callers run against data a test has set. The mission client and preference
// functions read or write the one World that W() returns, while the time and tournament texts are
// fixed ids that ignore their arguments. A test fills the World, runs the code and then reads back
// what was recorded, such as the requests. State lasts until ClearWorld, so it carries over
// between tests otherwise.
World& W() {
  static World w;
  return w;
}

void ClearWorld() {
  // The map holds raw pointers, so the tournaments must be freed before the assignment below drops
  // them.
  for (auto& t : W().tourns)
    delete t.second;
  W() = World();
}

void RemoveTourn(uint32_t id) {
  auto it = W().tourns.find(id);
  if (it == W().tourns.end())
    return;
  delete it->second;
  W().tourns.erase(it);
}

// The World owns the returned tournament; the pointer dies with RemoveTourn, ClearWorld or another
// AddTourn of the same id.
MissionCliTournament* AddTourn(uint32_t id, uint32_t start, uint32_t period, uint32_t total, uint32_t done,
                               uint32_t instances) {
  auto* t            = new MissionCliTournament;
  t->id              = id;
  t->type            = 1;
  t->nameText        = 5000 + id;
  t->descriptionText = 100298;
  t->time1           = start;
  t->time2           = start + 3600;
  t->startTime       = start + 60;
  // Cleared first, so that every slot not set below reads 0.
  memset(t->bytes, 0, sizeof t->bytes);
  memset(t->words, 0, sizeof t->words);
  t->bytes[2] = total;
  t->bytes[3] = 1;
  t->bytes[4] = done;
  t->words[1] = instances;
  t->value1 = t->ticketCount = t->ticketType = t->value2 = 0;
  t->period      = period;
  t->clockOffset = 0;
  // Frees an earlier tournament of this id, which the assignment below would otherwise leak.
  RemoveTourn(id);
  W().tourns[id] = t;
  return t;
}

MissionCliTournEntry Entry(const wchar_t* name, int32_t opponent, uint32_t status, uint32_t flag) {
  MissionCliTournEntry e;
  memset(&e, 0, sizeof e);
  wcsncpy(e.name, name, 32);
  e.opponent  = opponent;
  e.last      = status;
  e.dwords[1] = flag;
  return e;
}

}  // namespace atn_doubles

using atn_doubles::W;

// ---- the mission client ----
const MissionCliTournament* MissionCliGetTournament(uint32_t id) {
  auto it = W().tourns.find(id);
  return it == W().tourns.end() ? nullptr : it->second;
}
const MissionCliTournament* MissionCliTournNext(uint32_t* index) {
  auto it = W().tourns.begin();
  // The index is a position in id order. Clamping keeps advance within the map: with 3
  // tournaments, index 5 becomes 3, the end, and the caller gets null with its index unchanged.
  std::advance(it, std::min<size_t>(*index, W().tourns.size()));
  if (it == W().tourns.end())
    return nullptr;
  ++*index;
  return it->second;
}
// Added as signed: 3 tournaments with a countDelta of -1 report 2, though MissionCliTournNext
// still yields 3.
uint32_t MissionCliTournCount() { return (uint32_t)((int32_t)W().tourns.size() + W().countDelta); }
// Tests count first because operator[] would insert the missing key.
uint32_t MissionCliTournGetPartyValue(uint32_t key) { return W().own.count(key) ? W().own[key] : 0; }
// The result points into the stored vector, so growing that list can invalidate it.
const MissionCliTournEntry* MissionCliTournGetEntry(uint32_t id, uint32_t instance, uint32_t index) {
  auto it = W().entries.find({id, instance});
  return it == W().entries.end() || index >= it->second.size() ? nullptr : &it->second[index];
}
uint32_t MissionCliTournGetEntryCount(uint32_t id, uint32_t instance) {
  auto it = W().entries.find({id, instance});
  return it == W().entries.end() ? 0 : (uint32_t)it->second.size();
}
uint32_t MissionCliTournRequestInstance(uint32_t id, uint32_t instance) {
  // Instance 2 of tournament 9 is recorded as "9/2".
  W().requests.push_back(std::to_string(id) + "/" + std::to_string(instance));
  return 0;
}
// ---- preferences ----
uint32_t PrefGetValue(uint32_t pref) { return W().values.count(pref) ? W().values[pref] : 2; }
// Replaces the 2 that PrefGetValue gives for an unset preference.
void     PrefSetValue(uint32_t pref, uint32_t value) { W().values[pref] = value; }
uint32_t PrefGetFlag(uint32_t pref) { return W().flags.count(pref) ? W().flags[pref] : 0; }
void     PrefSetFlag(uint32_t pref, uint32_t value) { W().flags[pref] = value; }
// ---- constant tables and the character client ----
const wchar_t* ConstTimeFormatDateShort(uint64_t, bool) { return TextEncode(9001); }
const wchar_t* ConstTimeFormatClock(uint64_t, uint32_t) { return TextEncode(9002); }
uint32_t       ConstTournamentGetTicketName(uint32_t) { return 9003; }
const wchar_t* ConstTournamentStatusText(uint32_t, uint32_t, uint32_t) { return TextEncode(9004); }
const wchar_t* CharCliGetCharacterName(uint32_t) { return nullptr; }
// Judges the first character alone: 0x100 passes, while null, an empty string and plain "A" (0x41)
// fail.
bool           TextValidateCoded(const wchar_t* text) { return text && text[0] >= 0x100 && text[0] != 0xFFFF; }
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
