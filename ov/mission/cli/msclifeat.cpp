// Feat boards: groups of entries by (board, group), each entry with its text
// and up to eight names in one block. At most 1,024 groups are kept; entries
// of further groups are refused, logged.
#include <cstring>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"

namespace {

// Gathers entries as they arrive one at a time and serves them from memory while they are recent.
// Entries go into a group looked up by key in s_groups; completion stamps the time and broadcasts
// the ready message, and a request either repeats that broadcast or asks the server.
constexpr uint32_t kMaxGroups = 1024, kFreshMs = 60000;

struct Group {
  uint32_t                     key;  // board << 16 | group
  CArray<MissionCliFeatEntry*> entries{64};
  uint32_t                     completionTime;
  bool                         complete;
};

CArray<Group*> s_groups;

uint32_t Key(uint32_t board, uint32_t group) { return (board & 0xFFFF) << 16 | (group & 0xFF); }

Group* Find(uint32_t board, uint32_t group) {
  uint32_t key = Key(board, group);
  for (Group* g : s_groups)
    if (g->key == key)
      return g;
  return nullptr;
}

void FreeEntries(Group* g) {
  for (MissionCliFeatEntry* e : g->entries)
    MemFree(e);
  g->entries.Clear();
}

}  // namespace

void MissionCliFeatSetEntry(uint32_t board, uint32_t value, uint32_t group, uint32_t index, uint32_t value2,
                            const wchar_t* text, uint32_t nameCount, const wchar_t* const* names) {
  Group* g = Find(board, group);
  if (!g) {
    if (s_groups.Count() >= kMaxGroups) {
      LogMsg(2, "MissionCli: feat groups full: board %u group %u refused", board, group);
      return;
    }
    g = new Group();
    g->key = Key(board, group);
    g->completionTime = 0;
    g->complete = false;
    s_groups.Add(g);
  }
  // The first entry after a completion starts a new batch: the old entries are freed and the group
  // counts as incomplete until it is completed again.
  if (g->complete) {
    FreeEntries(g);
    g->complete = false;
  }
  // Clamped before sizing, so the measuring loop and the copying loop cover the same names.
  if (nameCount > MISSION_FEAT_NAMES)
    nameCount = MISSION_FEAT_NAMES;
  // One block: the record, then the text and the names with terminators.
  size_t units = StrLen(text ? text : L"") + 1;
  for (uint32_t i = 0; i < nameCount; ++i)
    units += StrLen(names[i] ? names[i] : L"") + 1;
  MissionCliFeatEntry* e =
      static_cast<MissionCliFeatEntry*>(ALLOCZERO(sizeof(MissionCliFeatEntry) + units * sizeof(wchar_t)));
  wchar_t* block = reinterpret_cast<wchar_t*>(e + 1);
  // Copies at the cursor and moves it past the terminator: a text of 2 characters and a name of 3
  // take 3 + 4 units, as counted above. Null becomes an empty string of one unit.
  auto     put = [&block](const wchar_t* s) {
    const wchar_t* start = block;
    size_t         n = StrLen(s ? s : L"") + 1;
    StrCopy(block, s ? s : L"", (uint32_t)n);
    block += n;
    return start;
  };
  e->board = board;
  e->value = value;
  e->group = group;
  e->index = index;
  e->value2 = value2;
  e->text = put(text);
  e->nameCount = nameCount;
  for (uint32_t i = 0; i < nameCount; ++i)
    e->names[i] = put(names[i]);
  // Entries may come in any order: with 2 held, index 5 adds 4 zeroed slots, and 2 to 4 stay null
  // until filled.
  if (index >= g->entries.Count())
    g->entries.NewZero(index + 1 - g->entries.Count());
  // A second entry at an index replaces the first.
  MemFree(g->entries[index]);
  g->entries[index] = e;
}

void MissionCliFeatComplete(uint32_t board, uint32_t group) {
  Group* g = Find(board, group);
  if (!g)
    return;
  // Still complete means no entry came since the last completion, so the new list is empty.
  if (g->complete)
    FreeEntries(g);
  g->complete = true;
  g->completionTime = TimeGetMs();
  uint32_t msg[2] = {board, group};
  FrameBroadcastMessage(UI_MSG_FEAT_GROUP_READY, msg, nullptr);
}

void MissionCliFeatReset() {
  for (Group* g : s_groups) {
    FreeEntries(g);
    delete g;
  }
  s_groups.Clear();
}

// Null for an unknown group, an index past the end or a gap. Incomplete groups can be read too;
// the group owns the entry and frees it on replacement, a new batch or a reset.
const MissionCliFeatEntry* MissionCliFeatGetEntry(uint32_t board, uint32_t group, uint32_t index) {
  const Group* g = Find(board, group);
  return g && index < g->entries.Count() ? g->entries[index] : nullptr;
}

void MissionCliFeatRequest(uint32_t board, uint32_t group) {
  const Group* g = Find(board, group);
  // Completed at 100000, a request at 159999 is answered from memory; one at 160000 goes to the
  // server.
  if (g && g->complete && TimeGetMs() - g->completionTime < kFreshMs) {
    uint32_t msg[2] = {board, group};
    FrameBroadcastMessage(UI_MSG_FEAT_GROUP_READY, msg, nullptr);
    return;
  }
  uint32_t record[3] = {139, board, group};
  MissionCliSend(sizeof(record), record);
}
