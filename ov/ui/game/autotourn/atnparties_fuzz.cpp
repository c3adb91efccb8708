// Random tournament tables and party lists (counts, ids, indexes, statuses,
// periods, unterminated names) through the list rebuild plan, the detail's
// lines, the party rows and their texts: no assertion, every row names a
// listed party once per category. Then the same tables as the mission
// client's, through the window's frames: the list's rebuilds, each
// tournament viewed on its instances in both orders, party lists arriving,
// categories collapsed, tournaments vanishing, layouts of a small and a
// large window.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/autotourn/atn.h"
#include "ov/ui/game/autotourn/atnwnd.h"
#include "ov/ui/game/autotourn/testing/atn_doubles.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

// Builds tournaments and parties from raw bytes, runs them through the list rules and then through
// real window frames. LLVMFuzzerTestOneInput traps when the collected ids are not strictly
// ascending, an instance cannot be selected or a row is out of range or repeated. RunFrames then
// copies the same data into the doubles' shared world, opens the window, plays messages and
// notifications at it and takes everything down again. Settle runs between the steps to complete
// pending texts and lay out twice. A step may close the window, so its validity is tested again
// and again.
void Settle() {
  for (int i = 0; i < 2; ++i) {
    TextDouble::CompleteAll();
    FrameLayoutPass();
  }
}

FrameId Page(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

// Collapses and opens every category shown.
void ToggleCategories(FrameId window, uint32_t open) {
  // Child 0 of the window is the parties pane, 6 its list and 0 the list's view, whose page holds
  // the categories.
  FrameId categories = Page(FrameGetChild(FrameGetChild(FrameGetChild(window, 0), 6), 0));
  // Rows use categories 0 to 2, so code 3 asks for an item that is not there.
  for (uint32_t code = 0; code < 4 && categories; ++code) {
    FrameId category = 0;
    FrameSendMessage(categories, CTL_FRAMELIST_MSG_GET_ITEM, reinterpret_cast<void*>((uintptr_t)code), &category);
    if (category)
      FrameNotify(FrameGetChild(category, 0), UI_GROUP_HEADER_NOTIFY_OPEN, open, nullptr);
  }
}

void RunFrames(const std::vector<AtnTourn>& table, const std::vector<AtnParty>& list, uint32_t flags) {
  using namespace atn_doubles;
  // The world outlives a run, so leftovers from the last input must go first.
  ClearWorld();
  for (const AtnTourn& t : table) {
    // A small id space, so that ids meet; instance counts kept small (each
    // instance is a drop-list entry).
    const uint32_t id = flags & 1 ? t.tournamentId : t.tournamentId % 16;
    MissionCliTournament* r = AddTourn(id, t.startTime, t.period, t.countTotal, t.countDone, t.instanceCount % 6);
    r->type            = t.type;
    r->nameText        = t.nameText % 100000;
    r->descriptionText = t.descriptionText & 1 ? 100298 : t.descriptionText % 100000;
    // The mission record's names do not line up with AtnTourn's: time2 takes endTime and startTime
    // takes nextTime.
    r->time2           = t.endTime;
    r->startTime       = t.nextTime;
    r->bytes[3]        = t.phase;
    r->words[2]        = t.typeValue1;
    r->words[3]        = t.typeValue2;
    r->value1          = t.extraValue;
    r->ticketType      = t.ticketType;
    r->ticketCount     = t.ticketCount;
    W().own[id]        = t.phase % 4;
    for (uint32_t instance = 1; instance <= 2; ++instance)
      for (size_t i = 0; i < list.size(); ++i)
        if ((i + instance) % 3) {
          MissionCliTournEntry e;
          memset(&e, 0, sizeof e);
          memcpy(e.name, list[i].name, sizeof e.name);
          memcpy(e.tag, list[i].tag, sizeof e.tag);
          e.opponent  = list[i].opponentIndex;
          e.dwords[0] = list[i].rankValue;
          e.dwords[1] = list[i].listFlag;
          e.number    = list[i].columnValue;
          e.last      = list[i].status;
          // The two result tables cross over: bytesA takes resultsB and bytesB takes resultsA.
          memcpy(e.bytesA, list[i].resultsB, sizeof e.bytesA);
          memcpy(e.bytesB, list[i].resultsA, sizeof e.bytesB);
          W().entries[{id, instance}].push_back(e);
        }
  }
  // Between -1 and 2, so the reported count can differ from the records present.
  W().countDelta         = (int32_t)(flags >> 1 & 3) - 1;
  // Values 2 and 3 are not among the two orders the menu offers.
  W().values[ATN_PREF_PARTY_SORT] = flags >> 3 & 3;
  PropContext*  prop   = nullptr;
  const FrameId root   = gmframes::Start(&prop);
  AtnContextCreate();
  FrameId window = FrameCreate(root, 0x20, 55, GmAutoTournProc, 0, nullptr);
  FrameSetRectOrigin(window, FramePoint{0, 0}, flags & 32 ? FramePoint{60, 50} : FramePoint{600, 480});
  Settle();
  // The ids are copied out because the loop below can remove tournaments from the map it would
  // otherwise be walking.
  std::vector<uint32_t> ids;
  // At most three viewed: each view lays the window out several times.
  for (const auto& t : W().tourns)
    if (ids.size() < 3)
      ids.push_back(t.first);
  for (uint32_t id : ids) {
    if (!FrameIsValid(window))
      break;
    const uint32_t record[1] = {id};
    // Bit 6 chooses between the window's own message and a view notification from its child 1.
    if (flags & 64)
      FrameSendMessage(window, ATN_WND_MSG_SHOW_TOURNAMENT, const_cast<uint32_t*>(record), nullptr);
    else if (FrameId parties = FrameGetChild(window, 1))
      FrameNotify(parties, ATN_LIST_NOTIFY_VIEW, id, nullptr);
    Settle();
    for (uint32_t instance = 1; instance <= 2 && FrameIsValid(window); ++instance) {
      FrameNotify(FrameGetChild(window, 0), ATN_PARTIES_NOTIFY_INSTANCE, instance, nullptr);
      // The arrival is broadcast with the id and instance together, after the instance was chosen.
      const uint32_t arrived[2] = {id, instance};
      if (FrameIsValid(window))
        FrameBroadcastMessage(ATN_UI_PARTIES_ARRIVED, const_cast<uint32_t*>(arrived), nullptr);
      if (FrameIsValid(window))
        FrameNotify(FrameGetChild(window, 0), ATN_PARTIES_NOTIFY_ORDER, instance & 1, nullptr);
      if (FrameIsValid(window))
        ToggleCategories(window, instance & 1);
      if (FrameIsValid(window))
        Settle();
    }
    // The tournament vanishes while shown.
    if (flags & 128 && FrameIsValid(window)) {
      RemoveTourn(id);
      FrameBroadcastMessage(ATN_UI_TOURNAMENTS_CHANGED, nullptr, nullptr);
      Settle();
    } else if (FrameIsValid(window)) {
      FrameNotify(FrameGetChild(window, 0), ATN_PARTIES_NOTIFY_BACK, 0, nullptr);
      FrameBroadcastMessage(ATN_UI_ENTRIES_CHANGED, nullptr, nullptr);
      Settle();
    }
  }
  if (FrameIsValid(window))
    FrameDestroy(window);
  // Taken down in the reverse of the order it was set up.
  AtnContextDestroy();
  gmframes::Stop(prop);
  ClearWorld();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first four bytes set the counts, state and order.
  if (size < 4)
    return 0;
  const uint32_t tourns = data[0] % 9, parties = data[1] % 40, state = data[2] % 6, order = data[3] % 3;
  data += 4;
  size -= 4;
  std::vector<AtnTourn> table(tourns);
  std::vector<const AtnTourn*> enumerated;
  // The table is already full size, so the pointers stored in enumerated stay valid.
  for (AtnTourn& t : table) {
    const size_t n = size < sizeof t ? size : sizeof t;
    memcpy(&t, data, n);
    data += n;
    size -= n;
    // An odd nameText stands for a listed tournament with no record.
    enumerated.push_back(t.nameText & 1 ? nullptr : &t);
  }
  const std::vector<const AtnTourn*> collected = AtnCollectTournaments(enumerated);
  std::vector<uint32_t> codes;
  for (const AtnTourn& t : table) {
    // Ids of the records left out above go in too, so AtnRowsToRemove has rows to find.
    codes.push_back(t.tournamentId);
    AtnTournamentListState(t);
    AtnSizeLineText(t.type);
    AtnTimeLineText(t.period);
    AtnTournamentDescription(t.type, t.endTime % 14);
    AtnPartiesStatusText(t.period);
  }
  AtnRowsToRemove(codes, collected);
  // Strictly ascending proves both the sorting and the removal of duplicates.
  for (size_t i = 1; i < collected.size(); ++i)
    if (collected[i - 1]->tournamentId >= collected[i]->tournamentId)
      __builtin_trap();
  AtnContext context;
  // Every collected record must accept a selection with instance 0 asked for.
  for (const AtnTourn* t : collected)
    if (!AtnSelectInstance(&context, t->tournamentId, 0, t->instanceCount, t->phase))
      __builtin_trap();

  std::vector<AtnParty> list(parties);
  std::vector<const AtnParty*> listed;
  for (AtnParty& p : list) {
    const size_t n = size < sizeof p ? size : sizeof p;
    // Filling first means a short input leaves names without a terminator.
    memset(&p, 0x41, sizeof p);
    memcpy(&p, data, n);
    data += n;
    size -= n;
    // Values reach 47 while there are at most 39 parties, so some name no record.
    p.opponentIndex %= 48;
    listed.push_back(p.rankValue % 29 == 3 ? nullptr : &p);
  }
  const std::vector<AtnRow> rows = AtnPartyRows(listed, state, order);
  // Four slots a party: party 3 in category 2 counts in slot 14.
  std::vector<uint32_t> seen(parties * 4);
  for (const AtnRow& r : rows) {
    // The index is checked before it is used to look into listed.
    if (r.index >= parties || !listed[r.index] || r.category > 2 || r.mode > 4)
      __builtin_trap();
    if (++seen[r.index * 4 + r.category] > 1)
      __builtin_trap();
    AtnPartyRowTexts(*listed[r.index], r.category, state);
  }
  // The frames take the records the server sends: parties up to the first
  // gap.
  std::vector<AtnParty> sent;
  for (const AtnParty* p : listed) {
    if (!p)
      break;
    sent.push_back(*p);
  }
  // The next unread byte gives the flags, or 0 when the input is used up.
  RunFrames(table, sent, size ? data[0] : 0);
  return 0;
}
