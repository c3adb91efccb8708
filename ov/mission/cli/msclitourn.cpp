// Tournaments: the tournament tables (live and, during a batch, filling),
// the party list, the bracket entries awaiting a commit, the instances'
// brackets and the next-match notice. Tournaments are kept in tables sorted
// by id (ids are 32-bit); server messages out of order or for unknown
// tournaments are logged and ignored.
#include <algorithm>
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/msg/msgtable.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"

// Holds the client's tournament state, which server messages 366 to 376 change and which feeds the
// UI broadcasts and the next-match notice. Outside a batch both indexes name the same table, so
// changes show at once; 366 points filling at the other table and 367 makes that one live. Lookups
// for the UI read the live table, while messages write the filling one. Bracket entries (375)
// carry no tournament id: they gather in pending until a commit (376) names the tournament and
// instance that take them over. The party list has a single copy, shared by both tables.
struct MissionCliTourn {
  CArray<MissionCliTournament*> tables[2];  // sorted by id
  uint32_t                      live    = 0;
  uint32_t                      filling = 0;
  CArray<MissionCliTournParty>  parties{64};
  CArray<MissionCliTournEntry*> pending{64};
  uint32_t                      noticeFlags = 0;  // bit 1: a notice is shown
};

namespace {

constexpr uint32_t kUiMsgBattles = 0x10000114;

// Creates the state on first use, so callers need no null check.
MissionCliTourn* T() {
  MissionCliContext* c = MissionCliContextGet();
  if (!c->tourn)
    c->tourn = new MissionCliTourn();
  return c->tourn;
}
// The indexes differ only between 366 and 367: 0 and 0 before a batch, 0 and 1 during it, 1 and 1
// after it.
bool IsBatching(const MissionCliTourn* t) { return t->live != t->filling; }

// An instance owns its entries, a tournament its instances and a table its tournaments; the
// helpers below delete along that chain.
void FreeInstance(MissionCliTournInstance* instance) {
  for (MissionCliTournEntry* e : instance->entries)
    delete e;
  delete instance;
}
void FreeInstances(MissionCliTournament* tourn) {
  for (MissionCliTournInstance* i : tourn->instances)
    FreeInstance(i);
  tourn->instances.Clear();
}
void FreeTournament(MissionCliTournament* tourn) {
  FreeInstances(tourn);
  delete tourn;
}
void EmptyTable(CArray<MissionCliTournament*>* table) {
  for (MissionCliTournament* tourn : *table)
    FreeTournament(tourn);
  table->Clear();
}
// Deletes entries no commit has taken. Once Commit has handed them to an instance they must be
// gone from pending, or they would be deleted twice.
void FreePending(MissionCliTourn* t) {
  for (MissionCliTournEntry* e : t->pending)
    delete e;
  t->pending.Clear();
}

// The position of an id in a sorted table (where it would go when absent).
template <typename T>
uint32_t Position(const CArray<T*>& table, uint32_t id) {
  // With ids 3, 5 and 9, id 5 gives 1, id 6 gives 2 and id 10 gives 3, which equals Count();
  // callers must therefore check the range before reading the table there.
  return (uint32_t)(std::lower_bound(table.begin(), table.end(), id,
                                     [](const T* a, uint32_t k) { return a->id < k; }) -
                    table.begin());
}
template <typename T>
T* FindIn(const CArray<T*>& table, uint32_t id) {
  const uint32_t at = Position(table, id);
  return at < table.Count() && table[at]->id == id ? table[at] : nullptr;
}

void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
// Silent during a batch, whose changes are not in the live table yet; 367 sends one message for
// all of them.
void ListChanged(const MissionCliTourn* t) {
  if (!IsBatching(t))
    Broadcast(UI_MSG_TOURN_LIST, nullptr);
}

// Deletes the first party-list entry of a key (and any value, or the given
// one); the last entry moves into the gap.
bool RemoveParty(MissionCliTourn* t, uint32_t key, bool anyValue, uint32_t value) {
  for (uint32_t i = 0; i < t->parties.Count(); ++i)
    if (t->parties[i].key == key && (anyValue || t->parties[i].value == value)) {
      // Removal changes the order of the list, so no index into it may be kept across this call.
      t->parties.RemoveUnordered(i);
      return true;
    }
  return false;
}
// Drops one entry of the tournament, whatever its value, and tells the UI only if there was one.
void RemovePartyOf(MissionCliTourn* t, uint32_t key) {
  if (RemoveParty(t, key, true, 0)) {
    Broadcast(kUiMsgBattles, nullptr);
    MissionCliTournUpdateNotice();
  }
}

// 368 and 371: {id 4, type 8, name 12, description 16, server time 20,
// time 1 24, time 2 28, start 32, bytes 36-52, words 56-72, d 76, ticket
// type 80, ticket count 84, d 88, period 92}.
void Add(MissionCliTourn* t, const void* msg) {
  CArray<MissionCliTournament*>& table = t->tables[t->filling];
  const uint32_t                 id    = MsgReadU32(msg, 4);
  const uint32_t                 at    = Position(table, id);
  const bool                     found = at < table.Count() && table[at]->id == id;
  // The limit applies to new ids only; a known tournament can still be replaced when the table is
  // full.
  if (!found && table.Count() >= MISSION_TOURN_MAX) {
    LogMsg(2, "MissionCli: tournament %u beyond %u tournaments, dropped", id, (uint32_t)MISSION_TOURN_MAX);
    return;
  }
  MissionCliTournament* tourn = new MissionCliTournament();
  tourn->id                   = id;
  tourn->type                 = MsgReadU32(msg, 8);
  tourn->nameText             = MsgReadU32(msg, 12);
  tourn->descriptionText      = MsgReadU32(msg, 16);
  // Local clock minus server clock, added to server times to get local ones. With 1000 here and
  // 900 on the server the offset is 100, so a start at 960 is 1060 locally, 60 seconds ahead.
  // Unsigned wrap-around keeps this right when the server is ahead.
  tourn->clockOffset          = TimeGetSeconds() - MsgReadU32(msg, 20);
  tourn->time1                = MsgReadU32(msg, 24);
  tourn->time2                = MsgReadU32(msg, 28);
  tourn->startTime            = MsgReadU32(msg, 32);
  for (uint32_t i = 0; i < 5; ++i) {
    tourn->bytes[i] = MsgReadU32(msg, 36 + 4 * i);
    tourn->words[i] = MsgReadU32(msg, 56 + 4 * i);
  }
  tourn->value1      = MsgReadU32(msg, 76);
  tourn->ticketType  = MsgReadU32(msg, 80);
  tourn->ticketCount = MsgReadU32(msg, 84);
  tourn->value2      = MsgReadU32(msg, 88);
  tourn->period      = MsgReadU32(msg, 92);
  if (found) {
    // Replacing frees the old object with all its instances, so brackets have to be committed
    // again and pointers to the old tournament become invalid.
    FreeTournament(table[at]);
    table[at] = tourn;
  } else {
    table.Insert(at, tourn);
  }
  ListChanged(t);
  MissionCliTournUpdateNotice();
}

// 375: {party 4, name 8 (64 units), tag 136 (6 units), opponent 148, bytes
// 152-164, words 168 172, bytes 176-188, words 192 196, dwords 200-208,
// last 212}.
void Collect(MissionCliTourn* t, const void* msg) {
  if (t->pending.Count() >= MISSION_TOURN_PENDING) {
    LogMsg(2, "MissionCli: more than %u bracket entries before a commit, dropped", (uint32_t)MISSION_TOURN_PENDING);
    return;
  }
  MissionCliTournEntry* e = new MissionCliTournEntry();
  e->party                = MsgReadU32(msg, 4);
  MsgReadText(msg, 8, 64, e->name, 32);
  MsgReadText(msg, 136, 6, e->tag, 5);
  const uint32_t opponent = MsgReadU32(msg, 148);
  e->opponent             = opponent == 0xFFFF ? -1 : (int32_t)opponent;
  for (uint32_t i = 0; i < 4; ++i) {
    e->bytesA[i] = MsgReadU32(msg, 152 + 4 * i);
    e->bytesB[i] = MsgReadU32(msg, 176 + 4 * i);
  }
  // The two words of each pair are stored in swapped order: the one at 172 goes to index 0, the
  // one at 168 to index 1.
  e->wordsA[0] = MsgReadU32(msg, 172);
  e->wordsA[1] = MsgReadU32(msg, 168);
  e->wordsB[0] = MsgReadU32(msg, 196);
  e->wordsB[1] = MsgReadU32(msg, 192);
  for (uint32_t i = 0; i < 3; ++i)
    e->dwords[i] = MsgReadU32(msg, 200 + 4 * i);
  e->last = MsgReadU32(msg, 212);
  t->pending.Add(e);
}

void Commit(MissionCliTourn* t, uint32_t id, uint32_t instanceId, uint32_t value) {
  // Looks in the filling table, so a commit inside a batch reaches the tournaments sent in that
  // batch. For an unknown id the entries are dropped, or they would end up in the next commit.
  MissionCliTournament* tourn = FindIn(t->tables[t->filling], id);
  if (!tourn) {
    FreePending(t);
    return;
  }
  // Instances are kept by id: find or make the one of this id.
  MissionCliTournInstance* instance = nullptr;
  uint32_t                 at       = 0;
  // Stops at the first id not below the wanted one, which leaves the insertion place in at. With
  // instances 2, 5 and 9, id 7 stops at index 2 and goes in before 9.
  for (; at < tourn->instances.Count(); ++at) {
    if (tourn->instances[at]->id == instanceId)
      instance = tourn->instances[at];
    if (tourn->instances[at]->id >= instanceId)
      break;
  }
  if (!instance) {
    if (tourn->instances.Count() >= MISSION_TOURN_MAX) {
      LogMsg(2, "MissionCli: tournament %u: more than %u instances, dropped", id, (uint32_t)MISSION_TOURN_MAX);
      FreePending(t);
      return;
    }
    instance     = new MissionCliTournInstance();
    instance->id = instanceId;
    tourn->instances.Insert(at, instance);
  }
  // Both fields serve MissionCliTournRequestInstance: the time spaces the requests and the value
  // is sent back to the server.
  instance->time  = TimeGetMs();
  instance->value = value;
  // A commit replaces the bracket instead of adding to it; with nothing pending the instance
  // stays, with no entries.
  for (MissionCliTournEntry* e : instance->entries)
    delete e;
  instance->entries.SetCount(0);
  for (uint32_t i = 0; i < t->pending.Count(); ++i) {
    // Numbers count from 1 in order of arrival, so the entry at index 255 has number 256.
    t->pending[i]->number = i + 1;
    instance->entries.Add(t->pending[i]);
  }
  // Only the pointers are dropped here, since the instance now owns the entries; FreePending would
  // delete them under it.
  t->pending.SetCount(0);
  const uint32_t payload[2] = {id, instanceId};
  Broadcast(UI_MSG_TOURN_INSTANCE, payload);
}

// Searches the live table only, so an instance committed during a batch is not found before 367.
MissionCliTournInstance* Instance(uint32_t id, uint32_t instanceId) {
  const MissionCliTournament* tourn = MissionCliGetTournament(id);
  if (!tourn)
    return nullptr;
  for (MissionCliTournInstance* i : tourn->instances)
    if (i->id == instanceId)
      return i;
  return nullptr;
}

}  // namespace

// Formats 0 to 4 pick their text from the table and any other value gets 73496. Format 1 with 3
// and 4 gives text 73499 with these two numbers.
const wchar_t* ConstTournamentGetFormatText(uint32_t format, uint32_t param1, uint32_t param2) {
  static const uint32_t kTexts[5] = {73504, 73499, 73500, 73501, 73497};
  const uint32_t        text      = format < 5 ? kTexts[format] : 73496;
  return TextEncodeF(text, TEXT_PARAM_NUM1, param1, TEXT_PARAM_NUM1 + 1, param2, 0);
}

// Accepts null. The context's pointer is not reset here, so the caller has to clear it before
// anything calls T() again, which creates a new state only when that pointer is null.
void MissionCliTournFree(MissionCliTourn* t) {
  if (!t)
    return;
  EmptyTable(&t->tables[0]);
  EmptyTable(&t->tables[1]);
  FreePending(t);
  delete t;
}

// The pointer stays valid until the tournament is replaced or removed, or the next batch ends.
const MissionCliTournament* MissionCliGetTournament(uint32_t id) {
  MissionCliTourn* t = T();
  return FindIn(t->tables[t->live], id);
}
// Walks the live table in ascending id order. Start with *index at 0; it advances with each result
// and stays put once null is returned.
const MissionCliTournament* MissionCliTournNext(uint32_t* index) {
  MissionCliTourn* t = T();
  const auto&      table = t->tables[t->live];
  return *index < table.Count() ? table[(*index)++] : nullptr;
}
uint32_t MissionCliTournCount() {
  MissionCliTourn* t = T();
  return t->tables[t->live].Count();
}
// The first entry of the key counts. 0 means no entry, or an entry whose value is 0.
uint32_t MissionCliTournGetPartyValue(uint32_t key) {
  for (const MissionCliTournParty& p : T()->parties)
    if (p.key == key)
      return p.value;
  return 0;
}
const MissionCliTournEntry* MissionCliTournGetEntry(uint32_t id, uint32_t instanceId, uint32_t index) {
  const MissionCliTournInstance* i = Instance(id, instanceId);
  return i && index < i->entries.Count() ? i->entries[index] : nullptr;
}
uint32_t MissionCliTournGetEntryCount(uint32_t id, uint32_t instanceId) {
  const MissionCliTournInstance* i = Instance(id, instanceId);
  return i ? i->entries.Count() : 0;
}

// Asks the server for an instance's bracket. Returns the age in milliseconds when the last commit
// or request is under 2000 ms old and nothing is sent, otherwise 0, which also covers an unknown
// tournament.
uint32_t MissionCliTournRequestInstance(uint32_t id, uint32_t instanceId) {
  if (!MissionCliGetTournament(id))
    return 0;
  MissionCliTournInstance* instance = Instance(id, instanceId);
  uint32_t                 value    = 0;
  if (instance) {
    const uint32_t now = TimeGetMs();
    // Unsigned subtraction gives the right age even after the millisecond clock has wrapped.
    const uint32_t age = now - instance->time;
    if (instance->time && age < 2000)
      return age;
    // Sends the value of the last commit while it is recent, and 0 after more than 60 seconds or
    // when no instance exists yet. A commit with value 9 gives 9 after 2100 ms and 0 after another
    // 70000 ms.
    value          = instance->time && age >= 60001 ? 0 : instance->value;
    instance->time = now;
  }
  const uint32_t m[4] = {148, id, instanceId & 0xFFFF, value & 0xFF};
  MissionCliSend(sizeof(m), m);
  return 0;
}

// Picks the tournament with the soonest start among those the party list names and broadcasts its
// notice. It has to run after each change to the live table or the party list. During a batch it
// does nothing, because the party list is already the new one while the live table is still the
// old; 367 calls it after the switch.
void MissionCliTournUpdateNotice() {
  MissionCliTourn* t = T();
  const auto&      table = t->tables[t->live];
  const uint32_t   kind  = MissionCliGetMissionKind();
  if (IsBatching(t) || !table.Count() || (kind != 4 && kind != 15))
    return;
  MissionCliTournNotice best = {nullptr, 0, 0, 0};
  uint32_t              bestSeconds = 0xFFFFFFFF;
  const uint32_t        now         = TimeGetSeconds();
  for (const MissionCliTournament* tourn : table) {
    const MissionCliTournParty* entry = nullptr;
    for (const MissionCliTournParty& p : t->parties)
      if (p.key == tourn->id) {
        // Only the first entry of a tournament is looked at, even if later ones have another type.
        entry = &p;
        break;
      }
    // Only types 0 and 1 give notices, each on its kind of map.
    if (!entry || tourn->type > 1 || (tourn->type == 1 && kind != 4) || (tourn->type == 0 && kind != 15))
      continue;
    const uint32_t start   = tourn->startTime + tourn->clockOffset;
    // The signed difference makes a start that has passed count as 0 instead of a huge number: 50
    // seconds ago gives 0 and so beats any future match.
    const uint32_t seconds = (int32_t)(start - now) > 0 ? start - now : 0;
    // The mask lets entry types 1, 4 and 6 to 12 through; the check against 13 comes first to keep
    // the shift in range. On equal seconds the earlier tournament, the one with the lower id,
    // stays.
    if (seconds >= bestSeconds || entry->type >= 13 || !(0x1FD2u >> entry->type & 1))
      continue;
    const wchar_t* name   = TextEncode(tourn->nameText);
    const wchar_t* text   = nullptr;
    uint32_t       code   = 4;
    switch (tourn->period) {
      case 1: text = TextEncodeF(59884, TEXT_PARAM_SEG1, name, 0); break;
      case 3:
        text = TextEncodeF(59901, TEXT_PARAM_SEG1, name, TEXT_PARAM_SEG1 + 2,
                           ConstTournamentGetFormatText(tourn->bytes[3], tourn->bytes[2], tourn->bytes[4]),
                           TEXT_PARAM_NUM1, tourn->bytes[2], TEXT_PARAM_NUM1 + 1, tourn->bytes[4], 0);
        break;
      // Period 2 depends on the party: entry type 1 has its own text and code 4. For other types a
      // party in tournament wait gets 59885, with code 6 if it is waiting and the player leads it,
      // else 4; without the wait it is 61782 and code 5.
      case 2: {
        uint32_t textId = 61782;
        code            = 5;
        if (entry->type == 1) {
          textId = 63053;
          code   = 4;
        } else if (PartyCliIsTournamentWait()) {
          textId = 59885;
          code   = PartyCliIsWaiting() && PartyCliIsLeader() ? 6 : 4;
        }
        text = TextEncodeF(textId, TEXT_PARAM_NUM1, tourn->bytes[2], TEXT_PARAM_NUM1 + 1, tourn->bytes[4],
                           TEXT_PARAM_SEG1, name, TEXT_PARAM_STR1 + 1, TextCleanLiteral(entry->name),
                           TEXT_PARAM_SEG1 + 2,
                           ConstTournamentGetFormatText(tourn->bytes[3], tourn->bytes[2], tourn->bytes[4]), 0);
        break;
      }
      // Continues the loop over tournaments, not the switch. As bestSeconds is set only further
      // down, a tournament skipped here cannot keep a later one from being chosen.
      default: continue;
    }
    bestSeconds = seconds;
    best        = {text, code, tourn->id, seconds};
  }
  if (best.text) {
    Broadcast(UI_MSG_TOURN_NOTICE, &best);
    t->noticeFlags |= 2;
  } else if (t->noticeFlags & 2) {
    // Null text and zeros withdraw the notice. The flag ensures this is sent once, and only after
    // a notice was shown.
    MissionCliTournNotice none = {nullptr, 0, 0, 0};
    Broadcast(UI_MSG_TOURN_NOTICE, &none);
    t->noticeFlags &= ~2u;
  }
}

// Messages 366 to 376; 0 for any other id.
uint32_t MissionCliTournHandle(const void* msg) {
  // Returns 1 for messages that are ignored or dropped too; 0 only means that the id is not a
  // tournament message.
  MissionCliTourn* t  = T();
  const uint32_t   id = MsgReadU32(msg, 0);
  switch (id) {
    case 366:
      if (IsBatching(t)) {
        LogMsg(2, "MissionCli: tournament batch begun inside one, ignored");
        return 1;
      }
      t->filling = 1 - t->live;
      // The table filled next is emptied while the live one keeps serving lookups. The party list
      // has no second copy, so its old entries are gone from here on.
      EmptyTable(&t->tables[t->filling]);
      t->parties.SetCount(0);
      return 1;
    case 367:
      if (!IsBatching(t)) {
        LogMsg(2, "MissionCli: tournament batch ended outside one, ignored");
        return 1;
      }
      // The old table is freed and the index switched before the broadcasts, so listeners that
      // look tournaments up find the new ones. Setting live equal to filling is also what ends the
      // batch.
      EmptyTable(&t->tables[t->live]);
      t->live = t->filling;
      Broadcast(kUiMsgBattles, nullptr);
      Broadcast(UI_MSG_TOURN_LIST, nullptr);
      MissionCliTournUpdateNotice();
      return 1;
    case 368: Add(t, msg); return 1;
    case 369:
    case 370:
    case 371: {
      CArray<MissionCliTournament*>& table = t->tables[t->filling];
      const uint32_t                 tid   = MsgReadU32(msg, 4);
      const uint32_t                 at    = Position(table, tid);
      if (at >= table.Count() || table[at]->id != tid) {
        LogMsg(2, "MissionCli: message %u for tournament %u, which is unknown, ignored", id, tid);
        return 1;
      }
      // Unlike 368, 371 only updates a tournament that is already there. Its party entry stays,
      // while 369 and 370 remove it.
      if (id == 371) {
        Add(t, msg);
        return 1;
      }
      // 370 keeps the tournament but empties its brackets; 369 removes it altogether.
      if (id == 370)
        FreeInstances(table[at]);
      RemovePartyOf(t, tid);
      if (id == 369) {
        // The position is looked up again because RemovePartyOf may have broadcast in between, and
        // the old index holds only if no listener changed the table.
        const uint32_t again = Position(table, tid);
        if (again < table.Count() && table[again]->id == tid) {
          FreeTournament(table[again]);
          table.Remove(again);
        }
      }
      ListChanged(t);
      MissionCliTournUpdateNotice();
      return 1;
    }
    case 372: {
      if (t->parties.Count() >= MISSION_TOURN_PARTIES) {
        LogMsg(2, "MissionCli: more than %u tournament party entries, dropped", (uint32_t)MISSION_TOURN_PARTIES);
        return 1;
      }
      // Entries are appended without looking for one of the same key, so a key can occur more than
      // once; lookups then use the first.
      MissionCliTournParty* p = t->parties.NewZero();
      p->key                  = MsgReadU32(msg, 4);
      p->value                = MsgReadU32(msg, 8);
      p->type                 = MsgReadU32(msg, 12);
      MsgReadText(msg, 16, 64, p->name, 32);
      Broadcast(kUiMsgBattles, nullptr);
      MissionCliTournUpdateNotice();
      return 1;
    }
    case 373:
      // A value of 0 in the message matches any entry of the key; otherwise key and value must
      // both match.
      if (RemoveParty(t, MsgReadU32(msg, 4), MsgReadU32(msg, 8) == 0, MsgReadU32(msg, 8))) {
        Broadcast(kUiMsgBattles, nullptr);
        MissionCliTournUpdateNotice();
      }
      return 1;
    case 374:
      // Updates the first entry of the key and ignores unknown keys. The loop is left right after
      // the broadcast, so it never goes on over a list that a listener may have changed.
      for (MissionCliTournParty& p : t->parties)
        if (p.key == MsgReadU32(msg, 4)) {
          p.value = MsgReadU32(msg, 8);
          p.type  = MsgReadU32(msg, 12);
          MsgReadText(msg, 16, 64, p.name, 32);
          Broadcast(kUiMsgBattles, nullptr);
          MissionCliTournUpdateNotice();
          break;
        }
      return 1;
    case 375: Collect(t, msg); return 1;
    case 376: Commit(t, MsgReadU32(msg, 4), MsgReadU32(msg, 8), MsgReadU32(msg, 12)); return 1;
    default: return 0;
  }
}
