// Stats, titles, relations, NPC members, henchmen, the server's lists,
// single values and notices.
#include "ov/char/cli/charstat.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/agent/avcharops.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charhero.h"
#include "ov/char/cli/charmap.h"
#include "ov/comm/commcli.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/pref/pref.h"

namespace {
// The sum of the changes received so far (pending) and the value the readers get (shown). Single
// changes move only pending; the deferred notice then levels the two, and a full set writes both
// at once.
struct Stat {
  int32_t pending, shown;
};
struct Title {
  // Tells a title the server sent from a gap that growing the vector left behind.
  // CharCliOnTitleValue refuses to write into gaps.
  bool         used = false;
  uint32_t     words[CHAR_TITLE_WORDS] = {};
  std::wstring text1, text2;
};
struct Tier {
  uint32_t     flags = 0, value = 0;
  std::wstring name;
};
struct Pair {
  uint32_t agent, value;
};
struct Message {
  uint32_t     value;
  std::wstring text;
};
}  // namespace

// Everything here hangs off the context and is created by the first handler that needs it. The
// readers do without it and answer with zeros or empty texts.
struct CharCliStatState {
  Stat                       stats[CHAR_STATS] = {};
  uint32_t                   pendingStat       = 0;
  uint32_t                   factions[CHAR_FACTIONS] = {};
  std::vector<Title>         titles;
  std::vector<Tier>          tiers;
  std::vector<uint32_t>      henchmen;  // sorted
  std::deque<Pair>           pairs;     // arrival order
  std::vector<Message>       messages;
  // Collects entries until CharCliOnItemAccumDone hands the whole batch on and empties it.
  std::vector<CharCliItemAccumEntry> items;
  uint32_t value111 = 0, value123 = 0, value124 = 0, value251a = 0, value251b = 0;
};

namespace {
const wchar_t kEmpty[] = L"";

// Null without a context, even with create set. The handlers use the result of State(true)
// unchecked, so a context must exist whenever one of them runs.
CharCliStatState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->stats && create)
    context->stats = new CharCliStatState;
  return context->stats;
}

// Many callers pass a local of their own, so a receiver must not keep the pointer past the
// broadcast. The cast only satisfies the parameter type.
void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
// The word itself travels in the pointer argument. A receiver converts it back and must not
// dereference it.
void BroadcastWord(uint32_t id, uint32_t word) { FrameBroadcastMessage(id, reinterpret_cast<void*>((uintptr_t)word), nullptr); }

bool IsPlayerClass(uint32_t classId) { return (classId & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE; }
// An unknown class yields 0, so every flag test on it fails.
uint32_t ClassFlags(uint32_t classId) {
  const uint32_t* data = CharCliClassDataFind(classId);
  return data ? data[4] : 0;
}

// The deferred stat notices, queued behind the agent view's events. The
// queue may run a notice after the context it was queued for was reset or
// destroyed: it then finds no pending notice in the current context (the
// reset clears it; a new context starts without) and does nothing, or the
// current context's own pending notice, which it posts (that context's
// callback then finds none).
void PostStatNotices() {
  CharCliContext* context = CharCliGetContext();
  if (!context || !context->stats || !context->stats->pendingStat) {
    LogMsg(1, "CharCli: stat notice without a pending change (the context was reset or is gone): nothing");
    return;
  }
  CharCliStatState* s = context->stats;
  // Cleared before the first broadcast, so that a change made by a receiver finds no notice
  // pending and queues a new run.
  s->pendingStat      = 0;
  for (uint32_t i = 0; i < CHAR_STATS; ++i) {
    // Changes that cancel out, such as +5 and then -5 before this runs, give no notice.
    if (s->stats[i].shown == s->stats[i].pending)
      continue;
    // Written before the broadcast, because a receiver that calls CharCliGetStat is given the
    // shown value.
    s->stats[i].shown = s->stats[i].pending;
    BroadcastWord(CHAR_UI_STAT, i);
    if (i == 9) {
      const uint32_t v = (uint32_t)s->stats[9].shown;
      // The highest step the value has reached: 16 and up give 15, 11 to 15 give 10, and 0 to 10
      // give 5. A value of 12 thus posts the pair 12 and 10.
      const uint32_t t = v >= 16 ? 15 : v >= 11 ? 10 : 5;
      CommCliPostCoded(CHAR_COMM_STAT_NOTICE, TextEncodeF(CHAR_STAT_NOTICE_TEXT, 1, v, 2, t, 0));
    }
  }
}

// Asked before an insertion, so a list stops at exactly CHAR_MAX_LIST_ENTRIES. On true the caller
// has to leave the list alone, as the loss is already logged.
template <typename T>
bool ListFull(const std::vector<T>& list, const char* what) {
  if (list.size() < CHAR_MAX_LIST_ENTRIES)
    return false;
  LogMsg(2, "CharCli: %s holds %u entries: the new one dropped", what, (uint32_t)CHAR_MAX_LIST_ENTRIES);
  return true;
}

// Mission entries, sorted by id.
CharCliMissionEntry* EntryFind(uint32_t entryId, uint32_t* at) {
  // The context is not checked here; callers that may run without one test it first.
  CArray<CharCliMissionEntry>& entries = CharCliGetContext()->missionEntries;
  uint32_t                     lo = 0, hi = entries.Count();
  // Lower bound search. With ids 3, 7, 9 and a search for 8, mid 1 moves lo to 2, mid 2 moves hi
  // to 2, and the result is position 2.
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (entries[mid].entryId < entryId)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Set on a hit and on a miss alike. On a miss it is the place where an insertion keeps the order
  // the search relies on.
  if (at)
    *at = lo;
  // Points into the array, so use it before the next insertion or removal.
  return lo < entries.Count() && entries[lo].entryId == entryId ? &entries[lo] : nullptr;
}
// Null and empty texts are both stored as null, and readers put kEmpty in their place. A copy
// belongs to its entry and is released with FREE.
wchar_t* Dup(const wchar_t* text) { return text && *text ? StrDup(text) : nullptr; }

// Gives the first henchman not below the agent, which may be the end or another agent. Callers
// compare before using it, and it doubles as the insertion point.
std::vector<uint32_t>::iterator HenchLower(CharCliStatState* s, uint32_t agent) {
  return std::lower_bound(s->henchmen.begin(), s->henchmen.end(), agent);
}

// A team can have several parties, and the agent joins or leaves each of them. Removal needs the
// same team id as the addition, or it walks other parties.
void NpcPartiesChange(uint32_t agent, uint32_t teamId, bool add) {
  if (MissionCliGetMap() != 1)
    return;
  for (uint32_t n = 0;; ++n) {
    // Parties are asked for by a running number until a 0 marks the end.
    const uint32_t party = MissionCliTeamGetParty(teamId, n);
    if (!party)
      break;
    if (add)
      PartyCliAddMinion(party, agent);
    else
      PartyCliRemoveMinion(party, agent);
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Stats and factions.

int32_t CharCliGetStat(uint32_t stat) {
  // Gives the shown value: a change that has just arrived is not visible here until
  // PostStatNotices has run.
  const CharCliStatState* s = State(false);
  ASSERTMSG(stat < CHAR_STATS, "stat < arrsize(context->stat)");
  return s ? s->stats[stat].shown : 0;
}
bool CharCliTestStatVisible(uint32_t vis) {
  ASSERTMSG(vis < CHAR_STATS_VIS, "vis < CHAR_STATS_VIS");
  // The shift binds tighter than the mask: flags 4 with vis 2 give 1, with vis 1 they give 0.
  return CharCliGetDisplayFlags() >> vis & 1;
}
uint32_t CharCliCompareStats1And3() {
  // Compares shown values: 4 when equal, 1 when stat 1 is below stat 3, 0 when it is above. Values
  // 3 and 5 give 1.
  const int32_t a = CharCliGetStat(1), b = CharCliGetStat(3);
  return a == b ? 4 : a < b ? 1 : 0;
}
uint32_t CharCliGetFactionValue(uint32_t n) {
  const CharCliStatState* s = State(false);
  return s && n < CHAR_FACTIONS ? s->factions[n] : 0;
}

// The full set. The array must hold CHAR_STATS words in stat order.
void CharCliOnStats(const uint32_t* stats) {
  CharCliStatState* s = State(true);
  for (uint32_t i = 0; i < CHAR_STATS; ++i) {
    const int32_t value   = (int32_t)stats[i];
    // A stat that was 0 is filled silently: 0 to 20 sends nothing, while 20 to 25 and 20 to 0 both
    // send a notice.
    const bool    noticed = s->stats[i].shown && s->stats[i].shown != value;
    // Overwriting pending too absorbs changes still waiting. A deferred notice already queued then
    // finds this stat level and skips it.
    s->stats[i]           = {value, value};
    if (noticed)
      BroadcastWord(CHAR_UI_STAT, i);
  }
}

void CharCliOnStatDelta(uint32_t stat, uint32_t delta) {
  if (stat >= CHAR_STATS) {
    LogMsg(2, "CharCli: stat change of stat %u ignored (stats below %u)", stat, (uint32_t)CHAR_STATS);
    return;
  }
  CharCliContext*   context = CharCliGetContext();
  CharCliStatState* s       = State(true);
  const int32_t     d       = (int32_t)delta;
  // Added as unsigned because signed overflow is undefined. A delta of 0xFFFFFFFB counts as -5 and
  // takes 10 to 5.
  s->stats[stat].pending    = (int32_t)((uint32_t)s->stats[stat].pending + delta);
  // Only gains, zero included, reach the agent view, and they do so at once, while the UI notice
  // waits in the queue.
  if (context->playerControlledChar && d >= 0) {
    const uint32_t agent = context->playerControlledChar->m_agent;
    // The view numbers its gains differently from the stats: stats 1, 3, 11 and 5 become indices
    // 0, 1, 2 and 3, and stat 0 has a call of its own.
    switch (stat) {
      case 0: AvGetCharViewOps()->StatGain(agent, delta); break;
      case 1: AvGetCharViewOps()->StatGainIndexed(agent, 0, delta); break;
      case 3: AvGetCharViewOps()->StatGainIndexed(agent, 1, delta); break;
      case 5: AvGetCharViewOps()->StatGainIndexed(agent, 3, delta); break;
      case 11: AvGetCharViewOps()->StatGainIndexed(agent, 2, delta); break;
      default: break;
    }
  }
  // One queued call serves a whole burst of changes, since it compares all the stats when it runs.
  if (!s->pendingStat) {
    s->pendingStat = 1;
    DeferCall(PostStatNotices);
  }
}

void CharCliOnFactionValue(uint32_t n, uint32_t v) {
  if (n >= CHAR_FACTIONS)
    return;
  State(true)->factions[n] = v;
  // Each faction value has its own message id, so n = 2 sends 0x10000069. No data goes along: a
  // receiver reads the value back, which is why it is stored first.
  Broadcast(CHAR_UI_FACTION0 + n, nullptr);
}

// ---------------------------------------------------------------------------
// Titles and tiers.

uint32_t CharCliEnumTitles(uint32_t* index) {
  const CharCliStatState* s = State(false);
  // Titles whose second word is 0 are passed over, gaps among them. Second words 0, 5, 0, 7 give
  // ids 1 and 3 and then the end mark. The index is left one past the returned id, so a walk
  // starts at 0 and hands the same variable back.
  for (; s && *index < s->titles.size(); ++*index)
    if (s->titles[*index].words[1])
      return (*index)++;
  return 0xFFFFFFFF;
}
const uint32_t* CharCliGetTitle(uint32_t id) {
  // Stands in for unknown ids, so a caller can index all eight words without a null test.
  static const uint32_t   s_none[CHAR_TITLE_WORDS] = {};
  const CharCliStatState* s = State(false);
  // The words stay inside the vector, and a title with a higher id may move them. Do not hold the
  // pointer across messages.
  return s && id < s->titles.size() ? s->titles[id].words : s_none;
}
const wchar_t* CharCliGetTitleText1(uint32_t id) {
  const CharCliStatState* s = State(false);
  return s && id < s->titles.size() ? s->titles[id].text1.c_str() : kEmpty;
}
const wchar_t* CharCliGetTitleText2(uint32_t id) {
  const CharCliStatState* s = State(false);
  return s && id < s->titles.size() ? s->titles[id].text2.c_str() : kEmpty;
}
uint32_t CharCliGetTitleValue(uint32_t id) { return CharCliGetTitle(id)[1]; }
bool     CharCliGetTitleTier(uint32_t index, CharCliTitleTier* out) {
  // The output is filled in both outcomes, which CharCliFormatTier relies on when it ignores the
  // result. The name points into the stored tier and lasts until that tier changes.
  const CharCliStatState* s = State(false);
  if (!s || index >= s->tiers.size()) {
    *out = {0, 0, kEmpty};
    return false;
  }
  *out = {s->tiers[index].flags, s->tiers[index].value, s->tiers[index].name.c_str()};
  return true;
}
const wchar_t* CharCliFormatTierValue(uint32_t flags, uint32_t value) {
  // Bit 0 marks a value counted in tenths: 123 is encoded as the two numbers 12 and 3. Without it
  // the number goes in whole.
  if (flags & 1)
    return TextEncodeF(CHAR_TIER_TENTHS_TEXT, 1, value / 10, 2, value % 10, 0);
  return TextEncodeF(4, 1, value, 0);
}
const wchar_t* CharCliFormatTier(uint32_t index, bool useStyle, bool withValue) {
  CharCliTitleTier tier;
  CharCliGetTitleTier(index, &tier);
  // Here the caller gets the stored name itself, which is empty for an unknown tier, and no
  // formatting takes place.
  if (!withValue)
    return tier.name;
  // The value's text lives in a scratch buffer that the next encoding reuses.
  const std::wstring value = CharCliFormatTierValue(tier.flags, tier.value);
  // Kept as a copy for the same reason as the value, since both have to survive until the
  // concatenation.
  const std::wstring style = TextEncode(useStyle ? 10 : 11);
  return TextConcatF(style.c_str(), CHAR_TIER_VALUE_TEXT, 10, tier.name, 11, value.c_str(), 0);
}

void CharCliOnTitleTier(uint32_t index, const uint32_t* flagsValue, const wchar_t* name) {
  // The bound keeps one large index from growing the vector without limit.
  if (index >= CHAR_MAX_TITLES) {
    LogMsg(2, "CharCli: title tier %u ignored (below %u)", index, (uint32_t)CHAR_MAX_TITLES);
    return;
  }
  CharCliStatState* s = State(true);
  // Tiers may arrive in any order. Indices passed over become tiers with no flags, value 0 and an
  // empty name until their own message comes.
  if (index >= s->tiers.size())
    s->tiers.resize(index + 1);
  s->tiers[index] = {flagsValue[0], flagsValue[1], name ? name : L""};
}
void CharCliOnTitle(uint32_t id, const uint32_t* words, const wchar_t* text1, const wchar_t* text2) {
  if (id >= CHAR_MAX_TITLES) {
    LogMsg(2, "CharCli: title %u ignored (below %u)", id, (uint32_t)CHAR_MAX_TITLES);
    return;
  }
  CharCliStatState* s = State(true);
  if (id >= s->titles.size())
    s->titles.resize(id + 1);
  Title& t = s->titles[id];
  t.used   = true;
  // Copies all eight words, so the caller must supply CHAR_TITLE_WORDS of them.
  MemCopy(t.words, words, sizeof(t.words));
  t.text1 = text1 ? text1 : L"";
  t.text2 = text2 ? text2 : L"";
  BroadcastWord(CHAR_UI_TITLE, id);
}
void CharCliOnTitleValue(uint32_t id, uint32_t value) {
  CharCliStatState* s = State(true);
  // Only a title already received, and one with a second text, takes a new value. For the rest
  // nothing is stored and no notice goes out.
  if (id >= s->titles.size() || !s->titles[id].used || s->titles[id].text2.empty())
    return;
  s->titles[id].words[1] = value;
  BroadcastWord(CHAR_UI_TITLE, id);
}

// ---------------------------------------------------------------------------
// Relations and targets.

uint32_t CharCliGetAgentRelation(uint32_t agent) {
  CharCliDisplayGrow(agent, "relation");
  const uint32_t token = AgentGetTeamToken(agent);
  uint32_t       kind  = 0;
  void*          owner = nullptr;
  // The kind has to be checked before the cast below, because the owner pointer is untyped and
  // only characters have a CharCliChar behind it.
  if (!AgentGetInfo(agent, &kind, &owner) || kind != OV_AGENTDEF_CHAR || !owner) {
    LogMsg(2, "CharCli: relation of agent %u, which is no character: none", agent);
    return 0;
  }
  const CharCliChar* c = static_cast<const CharCliChar*>(owner);
  const CharCliContext* context = CharCliGetContext();
  // Within the player's own team the class decides. Players and classes with flag 0x10 or 0x20
  // give 1; after that 0x200 is tested before 0x100, so a class with both gives 6 and not 5.
  if (context && token == context->playerTeamToken) {
    const uint32_t cf = ClassFlags(c->classId);
    if (IsPlayerClass(c->classId) || (cf & 0x30))
      return 1;
    return cf & 0x200 ? 6 : cf & 0x100 ? 5 : 4;
  }
  if (token == CHAR_TEAM_AMBIENT)
    return 2;
  // On any other team a token that is a none code gives 6, and the remaining ones give 3.
  return ConstCharIsNoneCode(token) ? 6 : 3;
}
bool CharCliIsFriendlyRelation(uint32_t relation) {
  // Leaves out 3 and also 0, the answer for an agent that is no character.
  return relation == 1 || relation == 2 || relation == 4 || relation == 5 || relation == 6;
}

bool CharCliTestTarget(uint32_t targetType, uint32_t agent) {
  if (!agent) {
    LogMsg(2, "CharCli: target test %u of agent 0: false", targetType);
    return false;
  }
  const CharCliChar* target = CharCliCharFind(agent);
  if (!target)
    return false;
  const uint32_t controlled = CharCliAgentGetControlled();
  if (!controlled) {
    // Static, so the message appears once for the life of the process, however often a test runs
    // without a controlled agent.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "CharCli: target test without a controlled agent: false");
    }
    return false;
  }
  uint32_t kind = 0;
  void*    owner = nullptr;
  // The controlled agent must itself be a character; otherwise every target type fails.
  if (!AgentGetInfo(controlled, &kind, &owner) || kind != OV_AGENTDEF_CHAR)
    return false;
  // The facts are gathered once and the cases below only combine them. The relation is seen from
  // the player's team, while self compares with the controlled agent.
  const uint32_t rel      = CharCliGetAgentRelation(agent);
  const bool     friendly = CharCliIsFriendlyRelation(rel);
  const bool     dead     = target->m_status & CHAR_STATUS_DEAD;
  const bool     self     = agent == controlled;
  const bool     player   = IsPlayerClass(target->classId);
  const uint32_t cf       = ClassFlags(target->classId);
  switch (targetType) {
    case 0: return !dead && self;
    case 1: return !dead;
    case 2: return !dead && !self;
    case 3: return friendly && !dead;
    case 4: return friendly && !dead && !self;
    case 5:
    case 16: return !friendly && !dead;
    // A dead party member other than oneself. A player is looked up by the number left once the
    // class base bits are masked off, anyone else by agent.
    case 6: {
      if (!dead || self)
        return false;
      return player ? PartyCliFindMemberByPlayer(0, target->classId & ~CHAR_CLASS_BASE_MASK) != nullptr
                    : PartyCliFindMemberByAgent(0, agent) != nullptr;
    }
    // A dead pet, and only if the controlled agent is its owner.
    case 7: {
      uint32_t petOwner = 0, aiMode = 0, petTarget = 0;
      const wchar_t* name = nullptr;
      return dead && CharCliPetGet(agent, &petOwner, &name, &aiMode, &petTarget) && petOwner == controlled;
    }
    // Known types that no target meets. They answer quietly, whereas an unknown type asserts.
    case 8:
    case 10: return false;
    case 9: return !dead && (cf & 0x200);
    // A living target is not one (the check asks for a dead one).
    case 11: return dead && !(target->m_status & 0x04) && (cf & 0x08);
    case 12: return !dead && player;
    case 13: return !dead && player && !self;
    case 14: return friendly && !dead && (cf & 0x100);
    case 15: return friendly && dead && !self;
    case 18: return friendly && !dead && (cf & 0x4000);
    case 19: return !dead && (cf & 0x4000);
    default: ASSERTMSG(false, "No valid case for switch variable 'targetType'"); return false;
  }
}

// ---------------------------------------------------------------------------
// NPC members, henchmen and the pair list.

bool CharCliIsNpcMember(uint32_t agent) { return CharCliGetContext() && CharCliNpcMemberFind(agent); }

void CharCliOnNpcMember(uint32_t agent, uint32_t teamId, uint32_t classId) {
  if (agent >= CHAR_MAX_AGENTS) {
    LogMsg(2, "CharCli: NPC member %u out of range", agent);
    return;
  }
  // A repeated message keeps the first team id. This stops the parties from getting the agent
  // twice and lets the removal use the team it was added under.
  if (CharCliNpcMemberFind(agent))
    return;
  CArray<CharCliNpcMember>& members = CharCliGetContext()->npcMembers;
  uint32_t                  at      = 0;
  // Keeps the members in ascending order of agent.
  while (at < members.Count() && members[at].agent < agent)
    ++at;
  members.Insert(at, CharCliNpcMember{agent, teamId, classId});
  NpcPartiesChange(agent, teamId, true);
}

uint32_t CharCliEnumHenchmen(uint32_t* index) {
  const CharCliStatState* s = State(false);
  // The index moves on only when an agent is returned; 0 marks the end. A removal during a walk
  // shifts later henchmen down by one.
  return s && *index < s->henchmen.size() ? s->henchmen[(*index)++] : 0;
}
void CharCliOnHenchman(uint32_t agent) {
  CharCliStatState* s  = State(true);
  auto              it = HenchLower(s, agent);
  // Tested before the limit, so a henchman already known is not logged as dropped when the list is
  // full.
  if (it != s->henchmen.end() && *it == agent)
    return;
  if (ListFull(s->henchmen, "the henchmen"))
    return;
  s->henchmen.insert(it, agent);
  BroadcastWord(CHAR_UI_HENCHMAN_ADDED, agent);
}

uint32_t CharCliGetAgentPairValue(uint32_t agent) {
  const CharCliStatState* s = State(false);
  // The first match is enough, because CharCliOnAgentPair gives all entries of an agent the same
  // value.
  if (s)
    for (const Pair& p : s->pairs)
      if (p.agent == agent)
        return p.value;
  return 0;
}
void CharCliOnAgentPair(uint32_t agent, uint32_t value) {
  CharCliStatState* s = State(true);
  // Older entries of the agent take the new value and a further entry is still appended: (5, 1)
  // followed by a message (5, 9) leaves (5, 9) twice. Without the update the reader would find the
  // old value first.
  for (Pair& p : s->pairs)
    if (p.agent == agent)
      p.value = value;
  if (s->pairs.size() >= CHAR_MAX_LIST_ENTRIES) {
    LogMsg(2, "CharCli: the agent pair list holds %u entries: the oldest dropped", (uint32_t)CHAR_MAX_LIST_ENTRIES);
    s->pairs.pop_front();
  }
  s->pairs.push_back({agent, value});
  const uint32_t msg[2] = {agent, value};
  Broadcast(CHAR_UI_AGENT_PAIR, msg);
}

void CharCliDropAgent(uint32_t agent) {
  CharCliContext* context = CharCliGetContext();
  // Runs before the removal from the array, since m points into it and its team id is needed to
  // leave the parties.
  if (const CharCliNpcMember* m = CharCliNpcMemberFind(agent)) {
    NpcPartiesChange(agent, m->teamId, false);
    context->npcMembers.Remove((uint32_t)(m - context->npcMembers.Ptr()));
  }
  AvReleasePlayerAgent(agent);
  CharCliDisplayClear(agent);
  // Does not create the state just to find no henchman in it. The agent's pair entry is not
  // touched here; CharCliStatRemoveAgent takes care of that.
  if (CharCliStatState* s = State(false)) {
    auto it = HenchLower(s, agent);
    if (it != s->henchmen.end() && *it == agent) {
      s->henchmen.erase(it);
      BroadcastWord(CHAR_UI_HENCHMAN_REMOVED, agent);
    }
  }
}
void CharCliOnAgentDropped(uint32_t agent) { CharCliDropAgent(agent); }

// ---------------------------------------------------------------------------
// Mission entries, messages and accumulated items.

uint32_t CharCliEnumMissionEntries(uint32_t* index) {
  const CharCliContext* context = CharCliGetContext();
  return context && *index < context->missionEntries.Count() ? context->missionEntries[(*index)++].entryId : 0xFFFFFFFF;
}
bool CharCliGetMissionEntry(uint32_t entryId, const wchar_t** text, uint32_t* flags) {
  // The context is tested here because EntryFind uses it unchecked.
  const CharCliMissionEntry* e = CharCliGetContext() ? EntryFind(entryId, nullptr) : nullptr;
  if (!e) {
    LogMsg(2, "CharCli: mission entry %u unknown", entryId);
    *text  = kEmpty;
    *flags = 0;
    return false;
  }
  *text  = e->text ? e->text : kEmpty;
  *flags = e->flags;
  return true;
}
void CharCliMissionEntriesFree(CharCliContext* context) {
  // The entries hold plain pointers to their texts, so these are released one by one before the
  // array is emptied.
  for (CharCliMissionEntry& e : context->missionEntries)
    FREE(e.text);
  context->missionEntries.Clear();
}
void CharCliOnMissionEntriesClear() {
  CharCliContext* context = CharCliGetContext();
  CharCliMissionEntriesFree(context);
  // Infinity is no place on a map, so no earlier position remains as the last one reported.
  context->lastReportedPosition = PathPoint{INFINITY, INFINITY, 0, 0};
  Broadcast(CHAR_UI_CONTROL_RESET, nullptr);
}
void CharCliOnMissionEntry(uint32_t entryId, uint32_t flags, const wchar_t* text) {
  // The text is checked before anything is stored, so a rejected message leaves the entries as
  // they were.
  if (!CharCliServerTextsOk(186, {text}))
    return;
  uint32_t at = 0;
  // The first version of an entry wins. For a new id the search has already set the insertion
  // position.
  if (EntryFind(entryId, &at))
    return;
  CArray<CharCliMissionEntry>& entries = CharCliGetContext()->missionEntries;
  if (entries.Count() >= CHAR_MAX_LIST_ENTRIES) {
    LogMsg(2, "CharCli: the mission entries hold %u entries: the new one dropped", (uint32_t)CHAR_MAX_LIST_ENTRIES);
    return;
  }
  // The broadcast below uses the stored entry, so a null text reaches the receivers as an empty
  // one.
  CharCliMissionEntry* e = entries.Insert(at, CharCliMissionEntry{entryId, flags, Dup(text)});
  const CharCliMissionEntryMsg msg = {entryId, e->text ? e->text : kEmpty, flags};
  Broadcast(CHAR_UI_MISSION_ENTRY, &msg);
}
void CharCliOnMissionEntryDone(uint32_t entryId) {
  if (CharCliMissionEntry* e = EntryFind(entryId, nullptr)) {
    // Sets bit 1 and keeps the others, so flags 1 become 3. The entry stays in the list, and an
    // unknown id is ignored.
    e->flags |= 2;
    const uint32_t msg[1] = {entryId};
    Broadcast(CHAR_UI_MISSION_ENTRY_DONE, msg);
  }
}
void CharCliOnMissionEntryText(uint32_t entryId, const wchar_t* text) {
  if (!CharCliServerTextsOk(188, {text}))
    return;
  if (CharCliMissionEntry* e = EntryFind(entryId, nullptr)) {
    // The old text goes before the new one is copied, so the argument must not point at the
    // entry's own text. Receivers get only the id and fetch the text with CharCliGetMissionEntry.
    FREE(e->text);
    e->text               = Dup(text);
    const uint32_t msg[1] = {entryId};
    Broadcast(CHAR_UI_MISSION_ENTRY_TEXT, msg);
  }
}

bool CharCliEnumMessages(uint32_t* index, const wchar_t** text, uint32_t* value) {
  const CharCliStatState* s = State(false);
  // At the end the text is null, not empty, so a message with an empty text can be told from the
  // end.
  if (!s || *index >= s->messages.size()) {
    *text  = nullptr;
    *value = 0;
    return false;
  }
  const Message& m = s->messages[(*index)++];
  *text            = m.text.c_str();
  *value           = m.value;
  return true;
}
void CharCliOnMessageNotice() {
  const uint32_t msg[3] = {0, 0, 1};
  Broadcast(CHAR_UI_MESSAGE_NOTICE, msg);
}
void CharCliOnMessageAdd(const wchar_t* text, uint32_t value) {
  CharCliStatState* s = State(true);
  if (ListFull(s->messages, "the message list"))
    return;
  s->messages.push_back({value, text ? text : L""});
  // Points at the stored copy, which may move or go away when the list next changes.
  const CharCliMessageMsg msg = {s->messages.back().text.c_str(), value};
  Broadcast(CHAR_UI_MESSAGE_ADDED, &msg);
}
void CharCliOnMessagesClear() {
  State(true)->messages.clear();
  Broadcast(CHAR_UI_MESSAGES_CLEARED, nullptr);
}

void CharCliOnItemAccum(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  CharCliStatState* s = State(true);
  if (ListFull(s->items, "the accumulated items"))
    return;
  // Only the first four words are filled; the remaining four are zero.
  s->items.push_back(CharCliItemAccumEntry{{a, b, c, d, 0, 0, 0, 0}});
}
void CharCliOnItemAccumDone(uint32_t a, const wchar_t* text) {
  CharCliStatState* s = State(true);
  // The entries are lent straight from the vector, so the broadcast has to come before they are
  // released. A batch without items is still sent, with count 0.
  const CharCliItemAccumMsg msg = {text ? text : kEmpty, (uint32_t)s->items.size(), s->items.data(), a};
  Broadcast(CHAR_UI_ITEM_ACCUM, &msg);
  // Swapping with an empty vector gives the memory back as well, which clear would not promise,
  // and the next batch starts from nothing.
  std::vector<CharCliItemAccumEntry>().swap(s->items);
}

// ---------------------------------------------------------------------------
// Single values and notices.

uint32_t CharCliGetValue111() { return State(false) ? State(false)->value111 : 0; }
uint32_t CharCliGetValue123() { return State(false) ? State(false)->value123 : 0; }
uint32_t CharCliGetValue124() { return State(false) ? State(false)->value124 : 0; }
uint32_t CharCliGetValue251a() { return State(false) ? State(false)->value251a : 0; }
uint32_t CharCliGetValue251b() { return State(false) ? State(false)->value251b : 0; }
// This value and the team token live in the context itself, so CharCliStatReset leaves both alone.
uint32_t CharCliGetValueAgent() { return CharCliGetContext() ? CharCliGetContext()->valueAgent : 0; }
uint32_t CharCliGetTeamToken() { return CharCliGetContext() ? CharCliGetContext()->playerTeamToken : 0; }

void CharCliOnValue111(uint32_t v) {
  State(true)->value111 = v;
  const uint32_t msg[1] = {v};
  Broadcast(CHAR_UI_VALUE111, msg);
}
// Stored without a notice, as is value 124: readers have to ask for them.
void CharCliOnValue123(uint32_t v) { State(true)->value123 = v; }
void CharCliOnValue124(uint32_t v) { State(true)->value124 = v; }
void CharCliOnValues251(uint32_t a, uint32_t b) {
  CharCliStatState* s = State(true);
  s->value251a = a;
  s->value251b = b;
  const uint32_t msg[2] = {a, b};
  Broadcast(CHAR_UI_VALUES251, msg);
}
// CharCliGetAgentRelation compares with this token, so a change here alters relations from the
// next call on, with no broadcast.
void CharCliOnTeamToken(uint32_t token) { CharCliGetContext()->playerTeamToken = token; }

void CharCliOnNotice60(const wchar_t* a, const wchar_t* b, uint32_t c, uint32_t d) {
  // Empty texts are turned into null here, so a receiver tests the pointers and not the lengths.
  const CharCliNotice60Msg msg = {a && *a ? a : nullptr, b && *b ? b : nullptr, c, -1.0f, d};
  Broadcast(CHAR_UI_NOTICE60, &msg);
}
void CharCliOnNotice68(uint32_t a, uint32_t b) {
  const uint32_t msg[2] = {a, b};
  Broadcast(CHAR_UI_NOTICE68, msg);
}
void CharCliOnNotice69(uint32_t a, uint32_t b, uint32_t agent) {
  const uint32_t msg[3] = {a, b, agent};
  Broadcast(CHAR_UI_NOTICE69, msg);
}
void CharCliOnNotice70(float a, float b, const PathPoint& position) {
  const CharCliNotice70Msg msg = {a, b, position};
  Broadcast(CHAR_UI_NOTICE70, &msg);
}
void CharCliOnControlledNotice(uint32_t agent, uint32_t a, uint32_t b) {
  // The test for 0 is needed because the controlled agent is also 0 when there is none, and the
  // two would match.
  if (agent && agent == CharCliAgentGetControlled())
    AvGetCharViewOps()->ControlledNotice(agent, a, b);
}
void CharCliOnRating(uint32_t a, uint32_t b) {
  // Only the low byte of a counts, in fifths: 23 gives 4.6, and so does 0x117, whose low byte is
  // 23.
  const CharCliRatingMsg msg = {b, (float)(a & 0xFF) / 5.0f};
  Broadcast(CHAR_UI_RATING, &msg);
}
void CharCliOnNotice107(uint32_t a, uint32_t b, uint32_t c) {
  // The last two arguments change places in the item, which reads 4, a, c, b.
  const uint32_t        item[4] = {4, a, c, b};
  const bool            none    = !a && !b && !c;
  const CharCliItemsMsg msg     = {0, none ? 0u : 1u, none ? nullptr : item};
  Broadcast(CHAR_UI_NOTICE107, &msg);
}
void CharCliOnNotice149(uint32_t f1, uint32_t f2, uint32_t v, uint32_t w, uint32_t a) {
  const uint32_t            item[4] = {4, v, a, w};
  // The fourth item word has no say: with v and a both 0 the list is empty even if w is set.
  const bool                none    = !v && !a;
  // The flags are cut to their low two bits, so 5 becomes 1, and f2 comes ahead of f1 in the
  // message.
  const CharCliNotice149Msg msg     = {0, none ? 0u : 1u, none ? nullptr : item, f2 & 3, f1 & 3};
  Broadcast(CHAR_UI_NOTICE149, &msg);
}
void CharCliOnRecordList(uint32_t a, uint32_t count, const uint32_t* records) {
  // The words are viewed as records without a copy, so count is in records: 2 needs 60 words
  // behind the pointer.
  const CharCliRecordListMsg msg = {a, count, reinterpret_cast<const CharCliRecord119*>(records)};
  Broadcast(CHAR_UI_RECORD_LIST, &msg);
}
void CharCliOnNotice246(uint32_t a, uint32_t b) {
  const uint32_t msg[2] = {a, b};
  Broadcast(CHAR_UI_NOTICE246, msg);
}
void CharCliOnNotice252(const wchar_t* name, uint32_t v) {
  const CharCliNotice252Msg msg = {v, name ? name : kEmpty};
  Broadcast(CHAR_UI_NOTICE252, &msg);
}
void CharCliOnPrefsReset(uint32_t a, uint32_t b) {
  // The preferences are written before both broadcasts, so a receiver that reads them sees the new
  // values.
  PrefSetValue(0x22, b);
  PrefSetValue(0x23, 20);
  // Both ends are included, which makes five flags.
  for (uint32_t flag = 0x49; flag <= 0x4D; ++flag)
    PrefSetFlag(flag, 1);
  BroadcastWord(CHAR_UI_PREFS_RESET_VALUE, b);
  const uint32_t msg[1] = {a};
  Broadcast(CHAR_UI_PREFS_RESET, msg);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliStatRemoveAgent(CharCliContext* context, uint32_t agent) {
  if (!context->stats)
    return;
  std::deque<Pair>& pairs = context->stats->pairs;
  for (auto it = pairs.begin(); it != pairs.end(); ++it)
    if (it->agent == agent) {
      pairs.erase(it);
      // Leaves at once because erase invalidates the iterator. Further entries of the same agent
      // stay in the list.
      return;
    }
}
void CharCliStatReset(CharCliContext* context) {
  // Done ahead of the test below, since the mission entries belong to the context and can exist
  // without any stat state.
  CharCliMissionEntriesFree(context);
  CharCliStatState* s = context->stats;
  if (!s)
    return;
  // Kept: the title tiers and the fourth faction value.
  std::vector<Tier> tiers;
  // Moved out before the whole state is overwritten and swapped back afterwards, so the names are
  // not copied.
  tiers.swap(s->tiers);
  const uint32_t faction3 = s->factions[3];
  *s                      = CharCliStatState{};
  s->tiers.swap(tiers);
  // Put back without a faction notice, as the value has not changed for the readers.
  s->factions[3] = faction3;
}
void CharCliStatDestroy(CharCliContext* context) {
  CharCliMissionEntriesFree(context);
  delete context->stats;
  // Makes a second destroy harmless and lets State(true) build a new state if the context is used
  // again.
  context->stats = nullptr;
}
