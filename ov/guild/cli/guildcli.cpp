// The guild client's context, the own guild, the guild records and the
// roster with its pending member update.
#include <cstring>
#include <new>

#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/guild/cli/guildint.h"
#include "ov/guild/cli/guildmsgint.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsocial.h"

namespace {

// Both the stored "none" value and the exclusive upper bound: GuildCliOnHallMission turns 877 and
// everything above it into 877, so 876 is the largest mission kept.
constexpr uint32_t kNoMission = 877;

void* ContextCreate() { return new GuildCliContext(); }

// Each record leaves the hash before it is deleted, because the hash links live inside the record.
// flaggedGuild is an index into this table and is cleared with it. ownGuildIndex is not touched;
// the callers that go on using the context zero it beforehand.
void FreeGuilds(GuildCliContext* c) {
  for (GuildClient::Guild*& g : c->guilds) {
    if (g) {
      c->guildHash.Remove(g);
      delete g;
      g = nullptr;
    }
  }
  c->guilds.Clear();
  c->flaggedGuild = 0;
}

// The id table, the free ids and both counters are cleared together, since GuildCliCheckHashes
// expects them to agree. No removal is broadcast per member, and the next member added starts
// again at id 1.
void FreeMembers(GuildCliContext* c) {
  for (GuildCliMember*& m : c->members) {
    if (m) {
      c->memberHash.Remove(m);
      delete m;
      m = nullptr;
    }
  }
  c->members.Clear();
  c->memberFreeIds.Clear();
  c->memberCount = 0;
  memset(c->rankCount, 0, sizeof(c->rankCount));
}

// Deleting a null pointer does nothing, so this may run with no update pending. The null left
// behind makes GuildCliPending create a fresh one.
void FreeUpdate(GuildCliContext* c) {
  delete c->memberUpdate;
  c->memberUpdate = nullptr;
}

// Works on the value given to the hook and accepts null. The alliance is dissolved quietly while
// the guild records still exist, and the context goes last because the helpers before it still use
// its tables.
void ContextDestroy(void* value) {
  GuildCliContext* c = static_cast<GuildCliContext*>(value);
  if (!c)
    return;
  GuildCliAllianceDissolveQuiet(c);
  FreeGuilds(c);
  GuildCliHistoryClear(c);
  GuildCliInvitesFree(c);
  FreeMembers(c);
  FreeUpdate(c);
  GuildCliHoldersClear(c);
  delete c;
}

// The constructor of the static object below registers both hooks during static initialization,
// ahead of the code in main that creates property contexts.
struct Registrar {
  Registrar() {
    PropRegisterCreateHook(PROP_SLOT_GUILD, ContextCreate);
    PropRegisterDestroyHook(PROP_SLOT_GUILD, ContextDestroy);
  }
} s_registrar;

// A null character name is stored as an empty string, which GuildCliGetOwnMemberName then reports
// as null.
void SetOwnMemberNameFromCharacter(GuildCliContext* c) {
  GuildCliCopy(c->ownMemberName, GUILD_MEMBER_NAME_CHARS, MissionCliGetCharName());
}

// Adding and finding must use this same hash. Different keys may share a value, so a lookup still
// has to compare all 16 bytes.
uint32_t KeyHash(const uint8_t key[16]) { return HashBytes(key, 16); }

// The id is copied first because the broadcast takes its address after the member is deleted. The
// broadcast comes last, so listeners already see a roster and rank counts without the member.
void RemoveMember(GuildCliContext* c, GuildCliMember* m) {
  const uint32_t id = m->memberId;
  c->members[id]    = nullptr;
  c->memberFreeIds.Add(id);
  --c->rankCount[m->rank];
  --c->memberCount;
  c->memberHash.Remove(m);
  delete m;
  GuildCliBroadcast(UI_MSG_GUILD_MEMBER_REMOVED, &id);
}

// Leaving the guild and the full reset share everything but the own member
// name, the high-water value and the invitations.
void ClearOwnGuildState(GuildCliContext* c, bool announce) {
  c->ownGuildIndex = 0;
  memset(c->ownKey, 0, sizeof(c->ownKey));
  c->hallMission     = kNoMission;
  c->announcement[0] = 0;
  c->author[0]       = 0;
  c->ownRank         = 0;
  if (announce)
    GuildCliAllianceDissolve(c);
  else
    GuildCliAllianceDissolveQuiet(c);
  GuildCliHistoryClear(c);
  FreeMembers(c);
}

}  // namespace

// The size counts the terminator and must be at least 1, since a terminator is always written.
// With 5 units "ABCDE" is stored as "ABCD"; a null text gives an empty string.
void GuildCliCopy(wchar_t* out, uint32_t units, const wchar_t* text) {
  uint32_t i = 0;
  for (; text && text[i] && i + 1 < units; ++i)
    out[i] = text[i];
  out[i] = 0;
}

// Needs a current property context whose guild slot has been filled by the create hook. A missing
// one is asserted here, so callers do not test for null.
GuildCliContext* GuildCliContextGet() {
  GuildCliContext* c = static_cast<GuildCliContext*>(PropGet(PROP_SLOT_GUILD));
  ASSERT(c);
  return c;
}

// The cast only satisfies the frame call's signature. Many payloads are locals of the caller, so a
// receiver has to copy whatever it wants to keep past the broadcast.
void GuildCliBroadcast(uint32_t msg, const void* data) { FrameBroadcastMessage(msg, const_cast<void*>(data), nullptr); }

// Index 0 stands for the own guild, which lets the accessors below take 0 as well. An index past
// the table and an empty slot both give null.
GuildClient::Guild* GuildCliFindGuild(uint32_t guildIndex) {
  GuildCliContext* c = GuildCliContextGet();
  if (!guildIndex)
    guildIndex = c->ownGuildIndex;
  return guildIndex < c->guilds.Count() ? c->guilds[guildIndex] : nullptr;
}

// The chain can hold other guilds with an equal hash, so the walk goes on until the full key
// matches.
GuildClient::Guild* GuildCliFindGuildByKey(const uint8_t key[16]) {
  GuildCliContext* c = GuildCliContextGet();
  for (GuildClient::Guild* g = c->guildHash.FindFirst(KeyHash(key)); g; g = c->guildHash.FindNext(g))
    if (!memcmp(g->key, key, 16))
      return g;
  return nullptr;
}

// --- accessors --------------------------------------------------------------

uint32_t GuildCliGetOwnGuildIndex() { return GuildCliContextGet()->ownGuildIndex; }
void     GuildCliGetOwnKey(uint32_t key[4]) { memcpy(key, GuildCliContextGet()->ownKey, 16); }
uint32_t GuildCliGetOwnStatus() { return GuildCliGetGuildStatus(0); }
// With a mask of several bits, one bit in common is enough.
bool     GuildCliOwnGuildHasFlag(uint32_t flag) {
  const GuildClient::Guild* g = GuildCliFindGuild(0);
  return g && (g->flags & flag);
}
uint32_t       GuildCliGetOwnRank() { return GuildCliContextGet()->ownRank; }
const wchar_t* GuildCliGetOwnMemberName() {
  const GuildCliContext* c = GuildCliContextGet();
  return c->ownMemberName[0] ? c->ownMemberName : nullptr;
}
const wchar_t* GuildCliGetGuildName(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->name : nullptr;
}
const wchar_t* GuildCliGetGuildTag(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->tag : nullptr;
}
// 0 also stands for a missing record, so the thresholds tested elsewhere, 20 and 40, fail for an
// unknown guild without a check of their own.
uint32_t GuildCliGetGuildStatus(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->status : 0;
}
// The conditional covers both tests: status 19 gives null, status 20 the tabard. The pointer leads
// into the record and ends with it.
const ConstTabard* GuildCliGetGuildTabard(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g && g->status >= 20 ? &g->tabard : nullptr;
}
bool GuildCliTestGuildFlag4(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g && (g->flags & GUILD_FLAG_4);
}
uint32_t GuildCliGetGuildValueA(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->valueA : 0;
}
uint32_t GuildCliGetGuildValueB(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->valueB : 0;
}
uint32_t GuildCliGetGuildValueC(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->valueC : 0;
}
uint32_t GuildCliGetGuildValueD(uint32_t guildIndex) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  return g ? g->valueD : GUILD_VALUE_D_UNKNOWN;
}
// Both outputs are written in every case, so neither pointer may be null.
void GuildCliGetGuildFaction(uint32_t guildIndex, uint32_t* faction, uint32_t* points) {
  const GuildClient::Guild* g = GuildCliFindGuild(guildIndex);
  *faction                    = g ? g->faction : GUILD_FACTION_NONE;
  *points                     = g ? g->points : 0;
}
uint32_t GuildCliGetFlaggedGuild() { return GuildCliContextGet()->flaggedGuild; }
// The stored mission counts only from own status 40 on. With 200 stored, status 25 reads as 877
// and status 45 as 200.
uint32_t GuildCliGetGuildHallMission() {
  return GuildCliGetGuildStatus(0) >= 40 ? GuildCliContextGet()->hallMission : kNoMission;
}
bool           GuildCliIsRosterReady() { return GuildCliContextGet()->rosterReady; }
uint32_t       GuildCliGetHighWater() { return GuildCliContextGet()->highWater; }
const wchar_t* GuildCliGetAnnouncement() { return GuildCliContextGet()->announcement; }
// Without an announcement this returns the empty announcement itself, so the result is an empty
// string, not null, and no author appears without a text.
const wchar_t* GuildCliGetAnnouncementAuthor() {
  const GuildCliContext* c = GuildCliContextGet();
  return c->announcement[0] ? c->author : c->announcement;
}
const GuildCliMember* GuildCliGetMember(uint32_t memberId) {
  const GuildCliContext* c = GuildCliContextGet();
  return memberId < c->members.Count() ? c->members[memberId] : nullptr;
}
const GuildCliMember* GuildCliFindMember(const wchar_t* name) {
  return name ? GuildCliContextGet()->memberHash.FindStrI(name) : nullptr;
}
// Adds up the three highest ranks from the running counts, so it is right only while each change
// of a member's rank also moves rankCount.
uint32_t GuildCliCountOfficers() {
  const GuildCliContext* c = GuildCliContextGet();
  return c->rankCount[3] + c->rankCount[4] + c->rankCount[5];
}
// The caller starts with 0 and passes the same index back. Names come in id order and empty slots
// are skipped: with members 1 and 2 the first call steps over slot 0, returns member 1 and leaves
// the index at 2.
const wchar_t* GuildCliEnumMembers(uint32_t* index) {
  const GuildCliContext* c = GuildCliContextGet();
  for (; *index < c->members.Count(); ++*index) {
    if (const GuildCliMember* m = c->members[*index]) {
      ++*index;
      return m->name;
    }
  }
  return nullptr;
}
// The cursor is the last member returned, so that member must not be removed during the walk. At
// the end it becomes null, and a further call would start over at the head.
const wchar_t* GuildCliNameNext(const void** cursor) {
  const GuildCliContext* c    = GuildCliContextGet();
  const GuildCliMember*  next = *cursor ? c->memberHash.Next(static_cast<const GuildCliMember*>(*cursor))
                                        : c->memberHash.Head();
  *cursor                    = next;
  return next ? next->name : nullptr;
}

// --- lifecycle --------------------------------------------------------------

void GuildCliClearMapGuilds() {
  // The own key, the roster and the alliance entries survive; only what refers to guild indexes is
  // dropped. The alliance lets go of its indexes before the records they point at are freed.
  GuildCliContext* c = GuildCliContextGet();
  c->ownGuildIndex   = 0;
  c->ownRank         = 0;
  GuildCliAllianceClearIndexes(c);
  FreeGuilds(c);
}

// Only the index and the rank go. The own key, the roster, the alliance and the guild records stay
// as they are.
void GuildCliClearOwnGuild() {
  GuildCliContext* c = GuildCliContextGet();
  c->ownGuildIndex   = 0;
  c->ownRank         = 0;
}

// The alliance is dissolved quietly, so the windows get the one reset message at the end, once
// everything is gone. rosterReadySeen is left set, which keeps the notice of GuildCliOnRosterReady
// from being repeated.
void GuildCliReset() {
  GuildCliContext* c  = GuildCliContextGet();
  c->ownMemberName[0] = 0;
  c->rosterReady      = false;
  c->highWater        = 0;
  ClearOwnGuildState(c, false);
  FreeGuilds(c);
  GuildCliInvitesFree(c);
  FreeUpdate(c);
  GuildCliBroadcast(UI_MSG_GUILD_RESET, nullptr);
}

// --- message effects --------------------------------------------------------

void GuildCliOnJoined(uint32_t guildIndex, const uint8_t key[16], uint32_t rank) {
  GuildCliContext*    c = GuildCliContextGet();
  // Index 0 is refused explicitly, since GuildCliFindGuild would resolve it to the current own
  // guild. The record must have arrived before the join, or the join is dropped with nothing
  // changed.
  GuildClient::Guild* g = guildIndex ? GuildCliFindGuild(guildIndex) : nullptr;
  if (!g || rank >= GUILD_RANKS) {
    LogMsg(2, "GuildCli: own guild %u of rank %u: no such guild record or rank, ignored", guildIndex, rank);
    return;
  }
  c->ownGuildIndex = guildIndex;
  memcpy(c->ownKey, key, 16);
  c->ownRank = rank;
  SetOwnMemberNameFromCharacter(c);
  // Removes the invitations of kind 2 without broadcasting them. The alliance call after it relies
  // on the own index, key and rank being set already.
  GuildCliInvitesRemoveKind(c, 2, false);
  GuildCliAllianceOnJoin(c);
  GuildCliJoinedMsg joined = {g->name, g->tag, g->tabard};
  GuildCliBroadcast(UI_MSG_GUILD_JOINED, &joined);
}

void GuildCliOnLeft() {
  GuildCliContext* c = GuildCliContextGet();
  ClearOwnGuildState(c, true);
  SetOwnMemberNameFromCharacter(c);
  GuildCliBroadcast(UI_MSG_GUILD_RESET, nullptr);
}

// Unlike GuildCliReset this keeps the guild records, the pending update and the own member name,
// and it announces the dissolved alliance.
void GuildCliOnFullReset() {
  GuildCliContext* c = GuildCliContextGet();
  ClearOwnGuildState(c, true);
  c->highWater = 0;
  GuildCliInvitesFree(c);
  GuildCliBroadcast(UI_MSG_GUILD_RESET, nullptr);
}

// The notice goes out once in the life of the context, guarded by rosterReadySeen, while the flag
// and the broadcast follow each such message.
void GuildCliOnRosterReady() {
  GuildCliContext* c = GuildCliContextGet();
  if (!c->rosterReadySeen) {
    c->rosterReadySeen = true;
    GcApiGuildNotice();
  }
  c->rosterReady = true;
  GuildCliBroadcast(UI_MSG_GUILD_ROSTER_READY, nullptr);
}

void GuildCliOnRank(uint32_t rank) {
  if (rank >= GUILD_RANKS) {
    LogMsg(2, "GuildCli: own rank %u out of range, ignored", rank);
    return;
  }
  GuildCliContextGet()->ownRank = rank;
  GuildCliBroadcast(UI_MSG_GUILD_RANK, &rank);
}

void GuildCliOnRecord(const GuildCliRecordIn& in, bool full) {
  GuildCliContext* c = GuildCliContextGet();
  // Growth leaves gaps that lookups must read as empty. With 3 slots and index 5 the table gets 6,
  // and slots 3 to 5 are nulled before the record is placed.
  if (in.guildIndex >= c->guilds.Count()) {
    const uint32_t from = c->guilds.Count();
    c->guilds.SetCount(in.guildIndex + 1);
    for (uint32_t i = from; i < c->guilds.Count(); ++i)
      c->guilds[i] = nullptr;
  }
  GuildClient::Guild* g = c->guilds[in.guildIndex];
  if (g) {
    // Unhashed before its key may change, hashed once again below.
    c->guildHash.Remove(g);
    // Another key means that a different guild took over this index, so values a short record does
    // not carry must not leak from the old one. valueC is missing here because both branches below
    // set it.
    if (memcmp(g->key, in.key, 16)) {
      g->flags  = 0;
      g->valueB = 0;
      g->valueD = GUILD_VALUE_D_UNKNOWN;
      g->valueA = 0;
    }
  } else {
    g = new GuildClient::Guild();
    HashLinkInit(&g->hashLink);
    g->valueD                = GUILD_VALUE_D_UNKNOWN;
    c->guilds[in.guildIndex] = g;
  }
  g->guildIndex = in.guildIndex;
  memcpy(g->key, in.key, 16);
  g->status = in.status;
  GuildCliCopy(g->name, GUILD_NAME_CHARS, in.name);
  GuildCliCopy(g->tag, GUILD_TAG_CHARS, in.tag);
  g->faction = in.faction;
  g->points  = in.points;
  g->tabard  = in.tabard;
  // A full record assigns the flags and so drops the earlier bits; a short one keeps A, B, D and
  // the flags but zeroes C.
  if (full) {
    g->valueA = in.valueA;
    g->valueB = in.valueB;
    g->valueC = in.valueC;
    g->valueD = in.valueD;
    g->flags  = GUILD_FLAG_FULL;
  } else {
    g->valueC = 0;
  }
  if (in.flagByte & 1)
    g->flags |= GUILD_FLAG_4;
  // The last record that carries this bit decides flaggedGuild.
  if (in.flagByte & 2) {
    g->flags |= GUILD_FLAG_FLAGGED;
    c->flaggedGuild = in.guildIndex;
  }
  c->guildHash.Add(g, KeyHash(g->key));
  // Comes after the flags are rebuilt, because the assignment for a full record wipes
  // GUILD_FLAG_ALLIED. This is where a known alliance entry gets its guild index back.
  GuildCliAllianceOnRecord(c, g);
  GuildCliRecordMsg payload = {in.guildIndex, g};
  GuildCliBroadcast(full ? UI_MSG_GUILD_RECORD_FULL : UI_MSG_GUILD_RECORD, &payload);
}

// 285, 289, 292, 293, 303: a record is required.
GuildClient::Guild* GuildCliRecordFor(uint32_t msgId, uint32_t guildIndex) {
  GuildCliContext*    c = GuildCliContextGet();
  // Looks the slot up directly: GuildCliFindGuild would turn index 0 into the own guild.
  GuildClient::Guild* g = guildIndex < c->guilds.Count() ? c->guilds[guildIndex] : nullptr;
  if (!g)
    LogMsg(2, "GuildCli: message %u for guild %u without a record, ignored", msgId, guildIndex);
  return g;
}

void GuildCliOnMemberAdded(const GuildCliMember& in) {
  GuildCliContext* c = GuildCliContextGet();
  // The rank indexes rankCount below, so it is checked before anything is changed.
  if (in.rank >= GUILD_RANKS) {
    LogMsg(2, "GuildCli: member of rank %u, ignored", in.rank);
    return;
  }
  // The old entry goes before the limit is tested, so a member can still be replaced when the
  // roster is full. Its id lands on the free list and is taken again at once.
  if (GuildCliMember* old = c->memberHash.FindStrI(in.name))
    RemoveMember(c, old);
  if (c->memberCount >= GUILD_MEMBERS_MAX) {
    // The flag keeps a long roster from logging each dropped member.
    if (!c->memberCapLogged) {
      c->memberCapLogged = true;
      LogMsg(2, "GuildCli: more than %u members: further members dropped", GUILD_MEMBERS_MAX);
    }
    return;
  }
  uint32_t id;
  if (c->memberFreeIds.Count()) {
    // The id freed last is reused first, so the table grows only when no gap is left.
    id = *c->memberFreeIds.Top();
    c->memberFreeIds.Remove(c->memberFreeIds.Count() - 1);
  } else {
    if (!c->members.Count())
      c->members.Add(nullptr);  // id 0 is never used
    id = c->members.Count();
    c->members.Add(nullptr);
  }
  GuildCliMember* m = new GuildCliMember();
  HashLinkInit(&m->link);
  memcpy(m->name, in.name, sizeof(m->name));
  // An empty display name falls back to the name. The copy reads the size of displayName from
  // either source, so name must be at least that large.
  memcpy(m->displayName, in.displayName[0] ? in.displayName : in.name, sizeof(m->displayName));
  memcpy(m->thirdName, in.thirdName, sizeof(m->thirdName));
  memcpy(m->text, in.text, sizeof(m->text));
  m->m1          = in.m1;
  m->m2          = in.m2;
  m->m3          = in.m3;
  m->rank        = in.rank;
  m->updateMs    = in.updateMs;
  m->memberId    = id;
  // The name, rank and id are in place by now; the hash and the counters take them from the
  // member.
  c->members[id] = m;
  c->memberHash.AddStr(m);
  ++c->memberCount;
  ++c->rankCount[m->rank];
  GuildCliBroadcast(UI_MSG_GUILD_MEMBER_ADDED, m->name);
}

void GuildCliOnMemberRemoved(const wchar_t* name) {
  GuildCliContext* c = GuildCliContextGet();
  if (GuildCliMember* m = c->memberHash.FindStrI(name))
    RemoveMember(c, m);
}

// The messages that carry parts of an update all write into this one object, which stays until
// GuildCliOnUpdateApply or a reset frees it.
GuildCliPendingUpdate* GuildCliPending() {
  GuildCliContext* c = GuildCliContextGet();
  if (!c->memberUpdate)
    c->memberUpdate = new GuildCliPendingUpdate();
  return c->memberUpdate;
}

void GuildCliOnUpdateApply(const wchar_t* name, uint32_t nowMs) {
  GuildCliContext* c = GuildCliContextGet();
  GuildCliMember*  m = c->memberHash.FindStrI(name);
  if (!m)
    return;  // the update waits for a later 297
  GuildCliPendingUpdate* u = c->memberUpdate;
  if (!u) {
    LogMsg(2, "GuildCli: member update without a pending update, ignored");
    return;
  }
  // Taken before the changes below, so listeners get the old updateMs and m3 in the payload and
  // read the new ones from the member.
  const GuildCliMemberChangedMsg payload = {m->name, m->updateMs, m->m3};
  if (u->flags & 1)
    GuildCliCopy(m->displayName, GUILD_MEMBER_NAME_CHARS, u->name);
  if (u->flags & 2)
    GuildCliCopy(m->text, GUILD_MEMBER_TEXT_CHARS, u->text);
  if (u->flags & 4) {
    m->m1       = u->m1;
    m->m3       = u->m3;
    m->updateMs = nowMs;
  }
  // The count moves with the rank: going from 1 to 5 lowers rankCount[1] and raises rankCount[5],
  // and the sum stays equal to memberCount.
  if (u->flags & 8) {  // ranks are checked when the update is stored
    --c->rankCount[m->rank];
    m->rank = u->rank;
    ++c->rankCount[m->rank];
  }
  GuildCliBroadcast(UI_MSG_GUILD_MEMBER_CHANGED, &payload);
  // The update is used up, so a second apply message cannot write the same values again.
  FreeUpdate(c);
}

void GuildCliOnHallMission(uint32_t missionId) {
  if (missionId >= kNoMission) {
    LogMsg(2, "GuildCli: guild hall mission %u unknown, none taken", missionId);
    missionId = kNoMission;
  }
  GuildCliContextGet()->hallMission = missionId;
  GuildCliBroadcast(UI_MSG_GUILD_HALL_MISSION, &missionId);
}

// The text that shows the announcement.
constexpr uint32_t kAnnouncementText = 532;

void GuildCliOnAnnouncement(const wchar_t* text, const wchar_t* author) {
  GuildCliContext* c = GuildCliContextGet();
  GuildCliCopy(c->announcement, GUILD_ANNOUNCEMENT_CHARS, text);
  // Shown as a literal text: control characters but the line feed, which
  // coded text cannot carry, and lone surrogates become '?'.
  for (wchar_t* p = c->announcement; *p; ++p) {
    const uint32_t ch = (uint32_t)*p;
    if (ch == '\t')
      *p = L' ';
    else if ((ch < 32 && ch != '\n') || (ch >= 0xD800 && ch < 0xE000) || ch > 0xFFFF)
      *p = L'?';
  }
  GuildCliCopy(c->author, GUILD_MEMBER_NAME_CHARS, author);
  // The windows show it as text 532 with the announcement as its literal:
  // one that would not make a valid coded text is not kept.
  if (c->announcement[0] &&
      !TextValidateCoded(TextEncodeF(kAnnouncementText, TEXT_PARAM_STR1, c->announcement, 0))) {
    // The broadcast below is still sent with both texts empty, so the windows drop the
    // announcement they showed before.
    LogMsg(2, "GuildCli: the announcement is not a valid coded text, not shown");
    c->announcement[0] = 0;
    c->author[0]       = 0;
  }
  const wchar_t* payload[2] = {c->announcement, c->announcement[0] ? c->author : c->announcement};
  GuildCliBroadcast(UI_MSG_GUILD_ANNOUNCEMENT, payload);
}

// Zero is the only way down: 10, 5, 20, 0, 3 leave 10, 10, 20, 0, 3.
void GuildCliOnHighWater(uint32_t value) {
  GuildCliContext* c = GuildCliContextGet();
  c->highWater       = !value ? 0 : (value > c->highWater ? value : c->highWater);
}

// Checks in two directions: each table entry must be found in its hash, and the hash must hold
// exactly as many entries as the table. Together these catch missing, stale and doubly hashed
// entries. It changes nothing.
bool GuildCliCheckHashes() {
  GuildCliContext* c       = GuildCliContextGet();
  uint32_t         records = 0;
  for (GuildClient::Guild* g : c->guilds) {
    if (!g)
      continue;
    ++records;
    bool found = false;
    for (GuildClient::Guild* h = c->guildHash.FindFirst(KeyHash(g->key)); h; h = c->guildHash.FindNext(h))
      found |= h == g;
    if (!found)
      return false;
  }
  uint32_t hashed = 0;
  for (GuildClient::Guild* h = c->guildHash.Head(); h; h = c->guildHash.Next(h))
    ++hashed;
  if (hashed != records)
    return false;
  uint32_t members = 0;
  for (GuildCliMember* m : c->members) {
    if (!m)
      continue;
    ++members;
    // The lookup must return this very object, so two members under one name fail here as well.
    if (c->memberHash.FindStrI(m->name) != m)
      return false;
  }
  uint32_t ranks = 0;
  for (uint32_t r : c->rankCount)
    ranks += r;
  if (members != c->memberCount || ranks != members)
    return false;
  // Entries are used without a null test: unlike the guild and member tables, this one has no
  // gaps.
  for (GuildCliAllianceEntry* e : c->alliance) {
    bool found = false;
    for (GuildCliAllianceEntry* h = c->allianceHash.FindFirst(KeyHash(e->key)); h; h = c->allianceHash.FindNext(h))
      found |= h == e;
    if (!found)
      return false;
  }
  uint32_t allied = 0;
  for (GuildCliAllianceEntry* h = c->allianceHash.Head(); h; h = c->allianceHash.Next(h))
    ++allied;
  return allied == c->alliance.Count();
}
