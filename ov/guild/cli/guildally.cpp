// The guild alliance, the invitations, the guild history and the
// location-holder table, kept in the guild context.
#include <algorithm>
#include <cstring>

#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "ov/guild/cli/guildint.h"

namespace {

uint32_t KeyHash(const uint8_t key[16]) { return HashBytes(key, 16); }

// Different keys can share a hash, so the full 16 bytes are compared. The own entry is never in
// this table, and callers check it separately.
GuildCliAllianceEntry* FindListed(GuildCliContext* c, const uint8_t key[16]) {
  for (GuildCliAllianceEntry* e = c->allianceHash.FindFirst(KeyHash(key)); e; e = c->allianceHash.FindNext(e))
    if (!memcmp(e->key, key, 16))
      return e;
  return nullptr;
}

// Returns Count() for an entry that is not listed. Only pointers are compared, so the entry itself
// is not read.
uint32_t ListedIndexOf(GuildCliContext* c, const GuildCliAllianceEntry* e) {
  for (uint32_t i = 0; i < c->alliance.Count(); ++i)
    if (c->alliance[i] == e)
      return i;
  return c->alliance.Count();
}

// Unhashed, unlinked and announced; a leader that goes hands the lead back to
// the own entry; then freed.
void RemoveListed(GuildCliContext* c, GuildCliAllianceEntry* e) {
  // Taken out of both containers before the broadcast, so a receiver that queries the alliance no
  // longer finds the entry. It is freed last because its role is still needed.
  c->allianceHash.Remove(e);
  c->alliance.Remove(ListedIndexOf(c, e));
  uint32_t index = e->guildIndex;
  GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_REMOVED, &index);
  if (e->role == GUILD_ALLIANCE_LEADER && c->ownEntry)
    GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_ADDED, c->ownEntry);
  delete e;
}

void FreeListed(GuildCliContext* c) {
  for (GuildCliAllianceEntry* e : c->alliance) {
    // The hash link lies inside the entry, so it must be unhashed before it is freed.
    c->allianceHash.Remove(e);
    delete e;
  }
  c->alliance.Clear();
}

// Index 0 asks for the own guild. Listed entries are tried before the own entry, so the own
// guild's listed role wins over the default one.
GuildCliAllianceEntry* FindEntryByIndex(GuildCliContext* c, uint32_t guildIndex) {
  if (!guildIndex)
    guildIndex = c->ownGuildIndex;
  for (GuildCliAllianceEntry* e : c->alliance)
    if (e->guildIndex == guildIndex)
      return e;
  if (c->ownEntry && c->ownEntry->guildIndex == guildIndex)
    return c->ownEntry;
  return nullptr;
}

void RemoveInvite(GuildCliContext* c, GuildCliInvite* inv, bool announce) {
  // Kept aside because the invitation is freed before the broadcast, which carries the id alone.
  const uint32_t id = inv->inviteId;
  // The slot is emptied, not removed, so the ids of other invitations stay valid as array
  // positions.
  c->invites[id]    = nullptr;
  c->inviteFreeIds.Add(id);
  --c->inviteCount[inv->kind];
  delete inv;
  if (announce)
    GuildCliBroadcast(UI_MSG_GUILD_INVITE_REMOVED, &id);
}

}  // namespace

// --- alliance ---------------------------------------------------------------

void GuildCliAllianceDissolveQuiet(GuildCliContext* c) {
  FreeListed(c);
  delete c->ownEntry;
  c->ownEntry = nullptr;
}

void GuildCliAllianceDissolve(GuildCliContext* c) {
  GuildCliAllianceDissolveQuiet(c);
  GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_DISSOLVED, nullptr);
}

// Without allies a guild counts as the leader of its own alliance. This entry stays outside the
// list and the hash, and needs the own index and key to be set beforehand.
void GuildCliAllianceOnJoin(GuildCliContext* c) {
  delete c->ownEntry;
  GuildCliAllianceEntry* e = new GuildCliAllianceEntry();
  HashLinkInit(&e->hashLink);
  e->guildIndex = c->ownGuildIndex;
  e->value      = 0;
  e->role       = GUILD_ALLIANCE_LEADER;
  memcpy(e->key, c->ownKey, 16);
  c->ownEntry = e;
}

// Entries are matched by key, since the index can change. This gives an entry its index again
// after GuildCliAllianceClearIndexes has zeroed it.
void GuildCliAllianceOnRecord(GuildCliContext* c, GuildClient::Guild* g) {
  GuildCliAllianceEntry* e = FindListed(c, g->key);
  if (!e && c->ownEntry && !memcmp(c->ownEntry->key, g->key, 16))
    e = c->ownEntry;
  if (!e)
    return;
  e->guildIndex = g->guildIndex;
  g->flags |= GUILD_FLAG_ALLIED;
}

// The entries themselves stay, with 0 meaning that no guild record is known for them at the
// moment.
void GuildCliAllianceClearIndexes(GuildCliContext* c) {
  for (GuildCliAllianceEntry* e : c->alliance)
    e->guildIndex = 0;
  if (c->ownEntry)
    c->ownEntry->guildIndex = 0;
}

void GuildCliOnAlliance(GuildCliContext* c, uint32_t guildIndex, const uint8_t key[16], uint32_t role,
                        uint32_t value) {
  GuildClient::Guild* g = guildIndex < c->guilds.Count() ? c->guilds[guildIndex] : nullptr;
  if (!g) {
    LogMsg(2, "Guild: %d Rank: %d", (int)guildIndex, (int)role);
    return;
  }
  if (role == 2)
    GuildCliInvitesRemoveKind(c, 0, true);
  // An entry sent again is replaced, not updated, so a new role also gets the right place in the
  // list. Removing the old one first also lets a replacement through when the list is full.
  if (GuildCliAllianceEntry* old = FindListed(c, key))
    RemoveListed(c, old);
  if (c->alliance.Count() >= GUILD_ALLIANCE_MAX) {
    if (!c->allianceCapLogged) {
      c->allianceCapLogged = true;
      LogMsg(2, "GuildCli: more than %u alliance entries: further entries dropped", GUILD_ALLIANCE_MAX);
    }
    return;
  }
  GuildCliAllianceEntry* e = new GuildCliAllianceEntry();
  HashLinkInit(&e->hashLink);
  e->guildIndex = guildIndex;
  e->value      = value;
  e->role       = role;
  memcpy(e->key, key, 16);
  if (role == GUILD_ALLIANCE_LEADER) {
    // A listed leader takes the place of the own entry, which is announced as removed but kept, so
    // that RemoveListed can announce it again when that leader goes.
    if (c->ownEntry) {
      uint32_t ownIndex = c->ownEntry->guildIndex;
      GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_REMOVED, &ownIndex);
    }
    // The leader has to be at position 0, the only place where GuildCliGetAllianceLeader looks for
    // it and where the alliance's faction is taken from.
    c->alliance.Insert(0, e);
  } else {
    c->alliance.Add(e);
  }
  // Hashed before the broadcast, so a receiver can already find the entry by key.
  c->allianceHash.Add(e, KeyHash(key));
  GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_ADDED, e);
  g->flags |= GUILD_FLAG_ALLIED;
}

void GuildCliOnAllianceLeft(GuildCliContext* c, const uint8_t key[16]) {
  if (GuildClient::Guild* g = GuildCliFindGuildByKey(key))
    g->flags &= ~GUILD_FLAG_ALLIED;
  GuildCliAllianceEntry* e = FindListed(c, key);
  if (!e && c->ownEntry && !memcmp(c->ownEntry->key, key, 16))
    e = c->ownEntry;
  if (!e)
    return;
  // If the own guild is the one that left, the whole list goes and the own entry is announced as
  // an alliance of one. Otherwise only the guild that left is removed.
  if (e->guildIndex == c->ownGuildIndex) {
    FreeListed(c);
    GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_DISSOLVED, nullptr);
    if (c->ownEntry)
      GuildCliBroadcast(UI_MSG_GUILD_ALLIANCE_ADDED, c->ownEntry);
  } else if (e != c->ownEntry) {
    RemoveListed(c, e);
  }
}

uint32_t GuildCliGetAllianceLeader() {
  GuildCliContext* c = GuildCliContextGet();
  if (c->alliance.Count() && c->alliance[0]->role == GUILD_ALLIANCE_LEADER)
    return c->alliance[0]->guildIndex;
  return c->ownEntry ? c->ownEntry->guildIndex : 0;
}

bool GuildCliIsAllianceLeader() {
  GuildCliContext* c = GuildCliContextGet();
  // The test for a nonzero index matters: without any entry the leader is 0 too, and the
  // comparison would hold for a player without a guild.
  return c->ownGuildIndex && c->ownRank == 5 && GuildCliGetAllianceLeader() == c->ownGuildIndex;
}

// The first listed entry sets the faction; points are summed over roles 2 and 3 of that faction
// only. Three such guilds with 100, 50 and 30 points, the last of another faction, give 150.
void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
  GuildCliContext* c = GuildCliContextGet();
  *faction           = GUILD_FACTION_NONE;
  *points            = 0;
  if (!c->alliance.Count()) {
    if (c->ownEntry)
      GuildCliGetGuildFaction(c->ownEntry->guildIndex ? c->ownEntry->guildIndex : 0xFFFFFFFF, faction, points);
    return;
  }
  // If the head has no guild record, the result stays at no faction and 0 points.
  const GuildClient::Guild* head = c->alliance[0]->guildIndex ? GuildCliFindGuild(c->alliance[0]->guildIndex) : nullptr;
  if (!head)
    return;
  *faction = head->faction;
  for (const GuildCliAllianceEntry* e : c->alliance) {
    if (e->role != 2 && e->role != 3)
      continue;
    const GuildClient::Guild* g = e->guildIndex ? GuildCliFindGuild(e->guildIndex) : nullptr;
    if (g && g->faction == *faction)
      *points += g->points;
  }
}

// The key is not copied: the pointer ends with the entry, which a repeated announcement of the
// same guild also replaces.
const uint8_t* GuildCliGetAllianceKey(uint32_t guildIndex) {
  const GuildCliAllianceEntry* e = FindEntryByIndex(GuildCliContextGet(), guildIndex);
  return e ? e->key : nullptr;
}

uint32_t GuildCliGetAllianceRole(uint32_t guildIndex) {
  const GuildCliAllianceEntry* e = FindEntryByIndex(GuildCliContextGet(), guildIndex);
  return e ? e->role : 0;
}

const GuildCliAllianceEntry* GuildCliEnumAlliance(const GuildCliAllianceEntry* previous) {
  GuildCliContext* c = GuildCliContextGet();
  if (!previous)
    return c->alliance.Count() ? c->alliance[0] : c->ownEntry;
  // The own entry is not listed, so its position is Count() and the walk ends after it. An entry
  // removed in the meantime ends the walk the same way.
  const uint32_t i = ListedIndexOf(c, previous);
  return i + 1 < c->alliance.Count() ? c->alliance[i + 1] : nullptr;
}

// --- invitations ------------------------------------------------------------

void GuildCliInvitesRemoveKind(GuildCliContext* c, uint32_t kind, bool announce) {
  // Removing inside the loop works because RemoveInvite only empties the slot and leaves the
  // array's size alone.
  for (GuildCliInvite* inv : c->invites)
    if (inv && inv->kind == kind)
      RemoveInvite(c, inv, announce);
}

// Frees everything without announcing it. The free ids go along with the array, so numbering
// starts at 1 again.
void GuildCliInvitesFree(GuildCliContext* c) {
  for (GuildCliInvite* inv : c->invites)
    delete inv;
  c->invites.Clear();
  c->inviteFreeIds.Clear();
  memset(c->inviteCount, 0, sizeof(c->inviteCount));
}

void GuildCliOnInvite(GuildCliContext* c, const uint8_t key[16], const wchar_t* name, const wchar_t* tag,
                      const wchar_t* sender, uint32_t value, uint32_t value2, uint32_t kind) {
  // Checked first because the kind indexes inviteCount.
  if (kind >= GUILD_INVITE_KINDS) {
    LogMsg(2, "GuildCli: invitation of kind %u, ignored", kind);
    return;
  }
  // The array also holds empty slots, so the number of invitations held is the sum of the counts
  // per kind.
  uint32_t held = 0;
  for (uint32_t k : c->inviteCount)
    held += k;
  if (held >= GUILD_INVITES_MAX) {
    if (!c->inviteCapLogged) {
      c->inviteCapLogged = true;
      LogMsg(2, "GuildCli: more than %u invitations: further invitations dropped", GUILD_INVITES_MAX);
    }
    return;
  }
  uint32_t id;
  if (c->inviteFreeIds.Count()) {
    // The id freed last is used first: with 1, 2 and 3 held and 2 removed, the next invitation
    // gets 2 and the one after it 4. An id may therefore name another invitation later.
    id = *c->inviteFreeIds.Top();
    c->inviteFreeIds.Remove(c->inviteFreeIds.Count() - 1);
  } else {
    if (!c->invites.Count())
      c->invites.Add(nullptr);  // id 0 is never used
    id = c->invites.Count();
    c->invites.Add(nullptr);
  }
  GuildCliInvite* inv = new GuildCliInvite();
  GuildCliCopy(inv->guildName, GUILD_NAME_CHARS, name);
  GuildCliCopy(inv->guildTag, GUILD_TAG_CHARS, tag);
  GuildCliCopy(inv->sender, 32, sender);
  inv->value2     = value2;
  inv->receivedMs = TimeGetMs();
  inv->value      = value;
  inv->inviteId   = id;
  inv->kind       = kind;
  memcpy(inv->key, key, 16);
  c->invites[id] = inv;
  ++c->inviteCount[kind];
  GuildCliBroadcast(UI_MSG_GUILD_INVITE_ADDED, inv);
}

// Removes the first match in id order. Invitations with the same key and kind are not merged on
// arrival, so others may remain.
void GuildCliOnInviteRemoved(GuildCliContext* c, const uint8_t key[16], uint32_t kind) {
  for (GuildCliInvite* inv : c->invites) {
    if (inv && inv->kind == kind && !memcmp(inv->key, key, 16)) {
      RemoveInvite(c, inv, true);
      return;
    }
  }
}

// Null for id 0, for a freed id and for one beyond the array. The pointer ends when the invitation
// is removed.
const GuildCliInvite* GuildCliGetInvite(uint32_t inviteId) {
  const GuildCliContext* c = GuildCliContextGet();
  return inviteId < c->invites.Count() ? c->invites[inviteId] : nullptr;
}

const uint8_t* GuildCliGetInviteKey(uint32_t inviteId) {
  const GuildCliInvite* inv = GuildCliGetInvite(inviteId);
  return inv ? inv->key : nullptr;
}

uint32_t GuildCliGetInviteCount(uint32_t kind) {
  return kind < GUILD_INVITE_KINDS ? GuildCliContextGet()->inviteCount[kind] : 0;
}

// --- history ----------------------------------------------------------------

void GuildCliHistoryClear(GuildCliContext* c) {
  for (GuildCliEvent* e : c->events)
    delete e;
  c->events.Clear();
}

void GuildCliOnEvent(GuildCliContext* c, uint32_t value, const wchar_t* text) {
  // At the bound the new event is dropped, so the earliest ones are kept.
  if (c->events.Count() >= GUILD_EVENTS_MAX) {
    if (!c->eventCapLogged) {
      c->eventCapLogged = true;
      LogMsg(2, "GuildCli: more than %u history events: further events dropped", GUILD_EVENTS_MAX);
    }
    return;
  }
  GuildCliEvent* e = new GuildCliEvent();
  e->value         = value;
  GuildCliCopy(e->text, GUILD_EVENT_TEXT_CHARS, text);
  // Read before the event is added, so the id equals its position, which GuildCliGetEvent relies
  // on. Events are only ever cleared together, so positions do not shift.
  e->eventId = c->events.Count();
  c->events.Add(e);
  GuildCliBroadcast(UI_MSG_GUILD_EVENT, e);
}

const GuildCliEvent* GuildCliGetEvent(uint32_t eventId) {
  const GuildCliContext* c = GuildCliContextGet();
  return eventId < c->events.Count() ? c->events[eventId] : nullptr;
}

// --- location holders -------------------------------------------------------

void GuildCliHoldersClear(GuildCliContext* c) {
  // The two values from GuildCliOnHoldersDone are left as they are until the next table completes.
  c->holders.Clear();
  c->holderKindCount[0] = c->holderKindCount[1] = 0;
  c->holdersComplete                            = false;
}

void GuildCliOnHolder(GuildCliContext* c, const GuildCliLocationHolder& entry) {
  // There is no separate start of a table: the first holder after a completed one discards the old
  // table and begins a new one.
  if (c->holdersComplete)
    GuildCliHoldersClear(c);
  // The kind indexes a pair of counters, so only 0 and 1 may pass.
  if (entry.kind > 1) {
    LogMsg(2, "GuildCli: location holder of kind %u, ignored", entry.kind);
    return;
  }
  if (c->holders.Count() >= GUILD_HOLDERS_MAX) {
    if (!c->holderCapLogged) {
      c->holderCapLogged = true;
      LogMsg(2, "GuildCli: more than %u location holders: further holders dropped", GUILD_HOLDERS_MAX);
    }
    return;
  }
  c->holders.Add(entry);
  ++c->holderKindCount[entry.kind];
}

void GuildCliOnHoldersDone(GuildCliContext* c, uint32_t secondValue, uint32_t tableValue) {
  c->holderSecondValue = secondValue;
  c->holderTableValue  = tableValue;
  c->holdersComplete   = true;
  // Holders are appended in order of arrival; the binary search in GuildCliFindLocationHolder
  // needs them sorted by location, so this comes before the broadcast that invites lookups.
  std::sort(c->holders.begin(), c->holders.end(),
            [](const GuildCliLocationHolder& a, const GuildCliLocationHolder& b) { return a.locationId < b.locationId; });
  GuildCliBroadcast(UI_MSG_GUILD_HOLDERS_READY, nullptr);
}

const GuildCliLocationHolder* GuildCliFindLocationHolder(uint32_t locationId) {
  const GuildCliContext*        c = GuildCliContextGet();
  // Finds the first holder whose location is not below the one asked for, which must still be
  // compared: among 3, 7 and 9, a search for 5 stops at 7 and gives null.
  const GuildCliLocationHolder* e = std::lower_bound(
      c->holders.begin(), c->holders.end(), locationId,
      [](const GuildCliLocationHolder& h, uint32_t id) { return h.locationId < id; });
  return e != c->holders.end() && e->locationId == locationId ? e : nullptr;
}

uint32_t GuildCliGetLocationTableValue() { return GuildCliContextGet()->holderTableValue; }
