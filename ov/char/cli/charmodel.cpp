// The character client's model of players, classes and per-agent display
// records.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charstat.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"

namespace {
// Keeps the client's copy of what the server says about players, monster classes, agents and the
// account. The handlers check ids, grow the context's arrays to fit, store their own copies of
// names and in many cases broadcast a UI message to announce the change. The readers look up the
// same arrays by id and answer with zero, null or blank data where there is no record. Both sides
// share the one CharCliContext: handlers need it to exist, while many readers also answer without
// it. CharCliModelReset frees what the records own.
constexpr uint32_t kPlayerNameText = 0xAA9;
// Stands in for the class data of a player without a record, so callers of CharCliGetPlayerData
// can index the eight words without a null test.
const uint32_t     kNoClassData[8] = {};

// An empty text becomes null, so "no name" has a single form and readers need only test the
// pointer.
wchar_t* Dup(const wchar_t* text) { return text && *text ? StrDup(text) : nullptr; }
// The copy is taken before the old text is freed, so text may point into the very field being
// replaced.
void     Replace(wchar_t** field, const wchar_t* text) {
  wchar_t* copy = Dup(text);
  FREE(*field);
  *field = copy;
}
// Keeps two forms of one name: the raw one, used for lookup and whispers, and one put through the
// text encoder for display. An empty name clears both.
void SetPlayerNames(CharCliPlayer* p, const wchar_t* name) {
  Replace(&p->charName, name);
  Replace(&p->displayName, name && *name ? TextEncodeF(kPlayerNameText, TEXT_PARAM_STR1, name, 0) : nullptr);
}

// The server's player id: a bare number below the bound. Anything else is
// logged and the message dropped.
bool PlayerIdOk(uint32_t playerId, const char* what) {
  // Class bits are tested first, so a class id passed as a player id is logged as such and not as
  // a number out of range. Id 0 passes both tests.
  if (playerId & CHAR_CLASS_BASE_MASK) {
    LogMsg(2, "CharCli: %s: player id %#x has class bits", what, playerId);
    return false;
  }
  if (playerId >= CHAR_MAX_PLAYERS) {
    LogMsg(2, "CharCli: %s: player id %u out of range", what, playerId);
    return false;
  }
  return true;
}

// The array is indexed by player id and gaps are filled with zeroed records: with 3 records, id 5
// adds 5 + 1 - 3 = 3 and makes the count 6. The caller must bound the id first, since it decides
// the array's size. Growing may move the records, so player pointers taken earlier must not be
// used after a call for a new id.
CharCliPlayer* GrowPlayer(uint32_t playerId) {
  CArray<CharCliPlayer>& players = CharCliGetContext()->players;
  if (playerId >= players.Count())
    players.NewZero(playerId + 1 - players.Count());
  return &players[playerId];
}

// Readers answer as for an unknown id while no context exists (the
// program before the game context, or a client without one).
const CharCliPlayer* FindPlayer(uint32_t playerId) {
  // Callers of the readers must pass a bare id, so class bits here are a programming error. Ids
  // from messages go through PlayerIdOk, which logs instead.
  ASSERT(!(playerId & CHAR_CLASS_BASE_MASK));
  const CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  const CArray<CharCliPlayer>& players = context->players;
  return playerId < players.Count() ? &players[playerId] : nullptr;
}

// Frees what the record owns but not the record itself, which is an element of the context's
// array. Zeroing also drops the freed pointers and the composite count.
void FreeMonsterClass(CharCliMonsterClass* mc) {
  FREE(mc->name);
  FREE(mc->compositeIds);
  MemZero(mc, sizeof(*mc));
}
void FreePlayer(CharCliPlayer* p) {
  FREE(p->observers);
  FREE(p->displayName);
  FREE(p->charName);
  MemZero(p, sizeof(*p));
}
}  // namespace

// Works like GrowPlayer with the range check built in. A null result has already been logged under
// the name in what, so a handler only has to stop.
CharCliAgentDisplay* CharCliDisplayGrow(uint32_t agent, const char* what) {
  if (agent >= CHAR_MAX_AGENTS) {
    LogMsg(2, "CharCli: %s: agent %u out of range", what, agent);
    return nullptr;
  }
  CArray<CharCliAgentDisplay>& displays = CharCliGetContext()->displays;
  if (agent >= displays.Count())
    displays.NewZero(agent + 1 - displays.Count());
  return &displays[agent];
}

// The base bits of the id choose the array and the remaining bits are the index. The result points
// into that array and is no copy, so it should not be held across messages that can grow it.
const uint32_t* CharCliClassDataFind(uint32_t classId) {
  const CharCliContext* context = CharCliGetContext();
  const uint32_t        index   = classId & ~CHAR_CLASS_BASE_MASK;
  if (!context)
    return nullptr;
  switch (classId & CHAR_CLASS_BASE_MASK) {
    case CHAR_CLASS_MONSTER_BASE:
      return index < context->monsterClasses.Count() ? context->monsterClasses[index].classData : nullptr;
    case CHAR_CLASS_PLAYER_BASE:
      return index < context->players.Count() ? context->players[index].classData : nullptr;
    default: return nullptr;
  }
}

void CharCliDisplayClear(uint32_t agent) {
  CharCliContext* context = CharCliGetContext();
  // Clearing does not grow the array: an agent past its end has no record to clear.
  if (agent >= context->displays.Count())
    return;
  CharCliAgentDisplay* d = &context->displays[agent];
  FREE(d->name);
  MemZero(d, sizeof(*d));
}

// The records hold raw owning pointers, so they are freed one by one before their array is
// cleared. The flags, the own player id and the server position are left as they are.
void CharCliModelReset(CharCliContext* context) {
  if (context->acctNameData) {
    // displayName shares this buffer and must not be freed on its own.
    FREE(context->acctNameData->name);
    FREE(context->acctNameData);
    context->acctNameData = nullptr;
  }
  FREE(context->controlledName);
  context->controlledName = nullptr;
  for (CharCliAgentDisplay& d : context->displays)
    FREE(d.name);
  context->displays.Clear();
  for (CharCliMonsterClass& mc : context->monsterClasses)
    FreeMonsterClass(&mc);
  context->monsterClasses.Clear();
  for (CharCliPlayer& p : context->players)
    FreePlayer(&p);
  context->players.Clear();
}

// The answer 0 covers both an unknown player and a known one without an agent, as
// CharCliOnPlayerInfo leaves it.
uint32_t CharCliGetPlayerAgent(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->agentId : 0;
}

uint32_t CharCliAgentGetControlled() {
  const uint32_t playerId = MissionCliGetPlayerId();
  return playerId ? CharCliGetPlayerAgent(playerId) : 0;
}

const uint32_t* CharCliGetPlayerData(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->classData : kNoClassData;
}

const wchar_t* CharCliGetPlayerName(uint32_t playerId) {
  const CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  // The controlled name overrides the record's display name for the mission's own player alone,
  // and does so even when that player has no record. The test for a nonzero id keeps id 0 from
  // matching a mission player id of 0.
  if (playerId && playerId == MissionCliGetPlayerId() && context->controlledName)
    return context->controlledName;
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->displayName : nullptr;
}

const wchar_t* CharCliGetPlayerCharName(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->charName : nullptr;
}
const wchar_t* CharCliGetPlayerWhisperName(uint32_t playerId) { return CharCliGetPlayerCharName(playerId); }

// Compares raw names, not the encoded ones. Slot 0 is skipped because 0 is the answer for "not
// found". The lowest matching id wins, and a player who left can still match because the names are
// kept.
uint32_t CharCliFindPlayerByName(const wchar_t* name) {
  const CharCliContext* context = CharCliGetContext();
  if (!name || !context)
    return 0;
  const CArray<CharCliPlayer>& players = context->players;
  for (uint32_t id = 1; id < players.Count(); ++id)
    if (players[id].charName && !StrCmp(players[id].charName, name))
      return id;
  return 0;
}

uint32_t CharCliGetPlayerValue(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->playerValue : 0;
}

uint32_t CharCliIsPvpCharacter() {
  const CharCliContext* context = CharCliGetContext();
  if (!context || !context->ownPlayerId)
    return 0;
  // No null test is needed: an id without a record yields the zero block, and so the answer 0.
  return (CharCliGetPlayerData(context->ownPlayerId)[4] & 0x800) ? 1 : 0;
}

uint32_t CharCliGetAgentPackedAppearance(uint32_t agent) {
  // The class ids come from the server: an agent that is no character, or
  // a character of another class base, has no appearance (logged).
  const CharCliChar* c = CharCliCharFind(agent);
  if (!c) {
    LogMsg(2, "CharCli: agent %u is no character; no appearance", agent);
    return 0;
  }
  // A display class takes the place of the agent's own class; 0 means that none is set.
  const uint32_t classId = c->displayClassId ? c->displayClassId : c->classId;
  const uint32_t base    = classId & CHAR_CLASS_BASE_MASK;
  if (base == CHAR_CLASS_MONSTER_BASE) {
    const CharCliContext* context = CharCliGetContext();
    // The agent's own word counts only when its top byte is nonzero: 0x01000000 >> 24 is 1, so
    // that word is returned, while 0x00FFFFFF >> 24 is 0 and the word of the class is used. Agents
    // with a player class skip this step.
    if (agent < context->displays.Count() && (context->displays[agent].packedAppearance >> 24))
      return context->displays[agent].packedAppearance;
  } else if (base != CHAR_CLASS_PLAYER_BASE) {
    LogMsg(2, "CharCli: agent %u has class %#x of no character base; no appearance", agent, classId);
    return 0;
  }
  const uint32_t* data = CharCliClassDataFind(classId);
  return data ? data[2] : 0;
}

const CharCliAccountName* CharCliGetAccountNameData() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->acctNameData : nullptr;
}
uint32_t CharCliGetClientFlags() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->clientFlags : 0;
}
uint32_t CharCliGetOwnPlayerId() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->ownPlayerId : 0;
}

void CharCliOnAccountName(const wchar_t* name, const uint32_t values[6]) {
  CharCliContext* context = CharCliGetContext();
  if (context->acctNameData) {
    // A second record from the server replaces the first.
    LogMsg(2, "CharCli: account name received again");
    FREE(context->acctNameData->name);
    FREE(context->acctNameData);
  }
  CharCliAccountName* record = static_cast<CharCliAccountName*>(ALLOCZERO(sizeof(CharCliAccountName)));
  record->name               = Dup(name);
  // Shares the buffer of name, so code that replaces name has to set this field again.
  record->displayName        = record->name;
  MemCopy(record->values, values, sizeof(record->values));
  context->acctNameData = record;
  FrameBroadcastMessage(CHAR_UI_ACCOUNT_NAME, record, nullptr);
}

void CharCliOnAccountNameChange(const wchar_t* name) {
  CharCliAccountName* record = CharCliGetContext()->acctNameData;
  // The record is created only by CharCliOnAccountName, so a change that comes earlier has nothing
  // to update and is dropped.
  if (!record) {
    LogMsg(2, "CharCli: account name change before the account name");
    return;
  }
  Replace(&record->name, name);
  // Replace freed the buffer that displayName shared, so it is pointed at the new one before
  // listeners get the record.
  record->displayName = record->name;
  FrameBroadcastMessage(CHAR_UI_ACCOUNT_RENAMED, record, nullptr);
}

void CharCliOnAccountValues(const uint32_t values[6]) {
  CharCliAccountName* record = CharCliGetContext()->acctNameData;
  if (!record) {
    LogMsg(2, "CharCli: account values before the account name");
    return;
  }
  MemCopy(record->values, values, sizeof(record->values));
  FrameBroadcastMessage(CHAR_UI_ACCOUNT_VALUES, record, nullptr);
}

void CharCliOnAccountNotice(const wchar_t* text) {
  FrameBroadcastMessage(CHAR_UI_ACCOUNT_NOTICE, const_cast<wchar_t*>(text), nullptr);
}

void CharCliOnMonsterClass(uint32_t index, const uint32_t words[8], const wchar_t* name) {
  if (index >= CHAR_MAX_CLASSES) {
    LogMsg(2, "CharCli: monster class %u out of range", index);
    return;
  }
  CArray<CharCliMonsterClass>& classes = CharCliGetContext()->monsterClasses;
  // Classes may arrive in any order. The skipped indexes become zeroed entries, so a lookup of one
  // of them gives zero words and not null.
  if (index >= classes.Count())
    classes.NewZero(index + 1 - classes.Count());
  CharCliMonsterClass* mc = &classes[index];
  MemCopy(mc->classData, words, sizeof(mc->classData));
  Replace(&mc->name, name);
  // New class data drops the composites stored for this index, so they must arrive after the class
  // data to be kept.
  FREE(mc->compositeIds);
  mc->compositeIds   = nullptr;
  mc->compositeCount = 0;
}

void CharCliOnMonsterClassComposites(uint32_t index, uint32_t count, const uint32_t* ids) {
  // The limit of 8 also keeps a composite's position well inside the 32 mask bits that
  // CharCliCharacterEnumCompositeData tests.
  if (index >= CHAR_MAX_CLASSES || count > 8) {
    LogMsg(2, "CharCli: composites of monster class %u (%u ids) refused", index, count);
    return;
  }
  CArray<CharCliMonsterClass>& classes = CharCliGetContext()->monsterClasses;
  if (index >= classes.Count())
    classes.NewZero(index + 1 - classes.Count());
  CharCliMonsterClass* mc = &classes[index];
  FREE(mc->compositeIds);
  // A count of 0 stores null, and ids is then not read at all.
  mc->compositeIds = count ? static_cast<uint32_t*>(ALLOC(count * sizeof(uint32_t))) : nullptr;
  if (count)
    MemCopy(mc->compositeIds, ids, count * sizeof(uint32_t));
  mc->compositeCount = count;
}

void CharCliOnPlayerInfo(uint32_t playerId, const wchar_t* name) {
  if (!PlayerIdOk(playerId, "player info"))
    return;
  CharCliPlayer* p = GrowPlayer(playerId);
  // The player is now known without an agent: the old agent and class data go, while the player
  // value and the observers stay.
  p->agentId       = 0;
  MemZero(p->classData, sizeof(p->classData));
  SetPlayerNames(p, name);
}

void CharCliOnPlayer(uint32_t playerId, uint32_t agent, const uint32_t words[8], const wchar_t* name) {
  if (!PlayerIdOk(playerId, "player"))
    return;
  // Tested before the record is grown or written, so a bad agent leaves the model unchanged.
  if (agent >= CHAR_MAX_AGENTS) {
    LogMsg(2, "CharCli: player %u: agent %u out of range", playerId, agent);
    return;
  }
  CharCliPlayer* p = GrowPlayer(playerId);
  p->agentId       = agent;
  MemCopy(p->classData, words, sizeof(p->classData));
  // This bit is set whatever the server sent, so readers of word 4 find it on each player stored
  // here.
  p->classData[4] |= 0x08;
  SetPlayerNames(p, name);
  if (agent)
    AvSetPlayerData(agent, p->classData[5], p->classData[6]);
}

void CharCliOnPlayerRemove(uint32_t playerId) {
  if (!PlayerIdOk(playerId, "player remove"))
    return;
  CharCliPlayer* p = GrowPlayer(playerId);
  // Has to come before the record is zeroed, which would lose the agent id.
  if (p->agentId)
    CharCliDropAgent(p->agentId);
  // The names of a player who left stay known.
  wchar_t* displayName = p->displayName;
  wchar_t* charName    = p->charName;
  FREE(p->observers);
  // The wipe would also lose the two name pointers, so they are held in locals and put back
  // afterwards. Everything else in the record starts again from zero.
  MemZero(p, sizeof(*p));
  p->displayName = displayName;
  p->charName    = charName;
}

void CharCliOnClientFlags(uint32_t flags) { CharCliGetContext()->clientFlags = flags; }

void CharCliOnAccountPrefs(uint32_t bytes, const uint8_t* data) { PrefLoadCharacter(bytes, data); }

void CharCliOnServerPosition(const PathPoint& position) {
  CharCliGetContext()->serverPosition = position;
  FrameBroadcastMessage(CHAR_UI_SERVER_POSITION, nullptr, nullptr);
}
// Without a context the answer is infinite x and y, which cannot be mistaken for a real place as
// 0, 0 could.
void CharCliGetServerPosition(PathPoint* out) {
  const CharCliContext* context = CharCliGetContext();
  *out = context ? context->serverPosition : PathPoint{INFINITY, INFINITY, 0, 0};
}

uint32_t CharCliGetDisplayFlags() {
  const CharCliContext* context = CharCliGetContext();
  return context ? context->displayFlags : 0;
}
// The caller starts *index at 0 and calls again until the result is false. Hidden composites are
// stepped over: with 3 ids and hiddenComposites 0b010, the calls give ids[0], then ids[2], then
// false with *index at 3. *fileId is written for hidden ones too, so it counts only when the
// result is true.
bool CharCliCharacterEnumCompositeData(uint32_t agent, uint32_t* index, uint32_t* fileId) {
  ASSERTMSG(index && fileId, "index && id");
  const CharCliChar* c = CharCliCharFind(agent);
  if (!c)
    return false;
  const uint32_t classId = c->displayClassId ? c->displayClassId : c->classId;
  if ((classId & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE)
    return false;
  const CharCliContext* context = CharCliGetContext();
  const uint32_t        which   = classId & ~CHAR_CLASS_BASE_MASK;
  if (!context || which >= context->monsterClasses.Count())
    return false;
  const CharCliMonsterClass& mc = context->monsterClasses[which];
  while (*index < mc.compositeCount) {
    const uint32_t i = (*index)++;
    *fileId          = mc.compositeIds[i];
    if (!(c->hiddenComposites & (1u << (i & 31))))
      return true;
  }
  return false;
}

void CharCliOnDisplayFlags(uint32_t bits, uint32_t mask) {
  CharCliContext* context = CharCliGetContext();
  // Clears the masked bits, then sets the given ones: flags 0x0F with mask 0x03 and bits 0x02
  // become 0x0E. A bit outside the mask can be set this way but not cleared.
  context->displayFlags   = (context->displayFlags & ~mask) | bits;
  // Listeners get the mask and the complete new flags, not the bits received.
  const uint32_t msg[2]   = {mask, context->displayFlags};
  FrameBroadcastMessage(CHAR_UI_DISPLAY_FLAGS, const_cast<uint32_t*>(msg), nullptr);
}

void CharCliOnAgentPackedAppearance(uint32_t agent, uint32_t word) {
  if (CharCliAgentDisplay* d = CharCliDisplayGrow(agent, "packed appearance"))
    d->packedAppearance = word;
}

void CharCliOnAgentName(uint32_t agent, const wchar_t* name) {
  CharCliAgentDisplay* d = CharCliDisplayGrow(agent, "agent name");
  if (!d)
    return;
  // Has to be worked out before Replace, which frees the old name. A null on either side counts as
  // a change, even null to null.
  const bool changed = !d->name || !name || StrCmp(d->name, name);
  Replace(&d->name, name);
  if (changed && CharCliNpcMemberFind(agent)) {
    CharCliNpcNameMsg msg = {agent, d->name};
    FrameBroadcastMessage(CHAR_UI_NPC_NAME, &msg, nullptr);
  }
}

// An empty name removes the override, and CharCliGetPlayerName goes back to the player's record.
void CharCliOnControlledName(const wchar_t* name) { Replace(&CharCliGetContext()->controlledName, name); }

void CharCliOnPlayerValue(uint32_t playerId, uint32_t value) {
  if (!PlayerIdOk(playerId, "player value"))
    return;
  GrowPlayer(playerId)->playerValue = value;
  CharCliPlayerValueMsg msg         = {playerId, value};
  FrameBroadcastMessage(CHAR_UI_PLAYER_VALUE, &msg, nullptr);
}

void CharCliOnAgentDisplayClass(uint32_t agent, uint32_t index) {
  CharCliChar* c = CharCliCharFind(agent);
  if (!c) {
    LogMsg(2, "CharCli: display class: agent %u is no character", agent);
    return;
  }
  if (index >= CHAR_MAX_CLASSES) {
    LogMsg(2, "CharCli: display class: agent %u: class %u out of range", agent, index);
    return;
  }
  // Index 0 removes the display class, so monster class 0 cannot be chosen here; index 5 becomes
  // CHAR_CLASS_MONSTER_BASE + 5. The class need not have been received yet.
  c->displayClassId = index ? CHAR_CLASS_MONSTER_BASE + index : 0;
  AvSetDisplayClass(agent, c->displayClassId);
}

void CharCliOnPlayerAux(uint32_t playerId, uint32_t value) {
  if (!PlayerIdOk(playerId, "observer value"))
    return;
  CharCliPlayer* p = GrowPlayer(playerId);
  p->observerValue = value;
  // The value belongs to the observed player, but the messages name the observers: one broadcast
  // with each observer's id, and none when the list is empty.
  for (uint32_t i = 0; i < p->observerCount; ++i)
    FrameBroadcastMessage(CHAR_UI_OBSERVERS, reinterpret_cast<void*>((uintptr_t)p->observers[i]), nullptr);
}

void CharCliOnPlayerObserve(uint32_t playerId, uint32_t observed) {
  if (!PlayerIdOk(playerId, "observe player") || !PlayerIdOk(observed, "observe player"))
    return;
  CArray<CharCliPlayer>& players = CharCliGetContext()->players;
  // An observed player without a record gets one (the ids are bounded).
  if (observed)
    GrowPlayer(observed);
  // Both records exist before a pointer into the array is used, because growing may move it. From
  // here on the array keeps its size.
  CharCliPlayer* p = GrowPlayer(playerId);
  const uint32_t old = p->observedPlayer;
  // Repeating the current target changes nothing and is not broadcast. This also keeps an id from
  // entering the same list twice in a row.
  if (old == observed)
    return;
  if (old && old < players.Count()) {
    CharCliPlayer* o = &players[old];
    for (uint32_t i = 0; i < o->observerCount; ++i) {
      if (o->observers[i] == playerId) {
        // The last entry fills the hole, so order is not kept: removing 4 from 4, 7, 9 leaves 9,
        // 7. The buffer keeps its size.
        o->observers[i] = o->observers[--o->observerCount];
        break;
      }
    }
  }
  p->observedPlayer = observed;
  if (observed) {
    CharCliPlayer* o = &players[observed];
    // Each addition builds a list of exactly the new length and frees the old one, so a pointer
    // from CharCliGetPlayerObservers must not be held across it.
    uint32_t* grown  = static_cast<uint32_t*>(ALLOC((o->observerCount + 1) * sizeof(uint32_t)));
    if (o->observerCount)
      MemCopy(grown, o->observers, o->observerCount * sizeof(uint32_t));
    FREE(o->observers);
    o->observers                     = grown;
    o->observers[o->observerCount++] = playerId;
  }
  // The player id itself travels in the pointer argument, so listeners must convert it back and
  // not dereference it.
  FrameBroadcastMessage(CHAR_UI_OBSERVERS, reinterpret_cast<void*>((uintptr_t)playerId), nullptr);
}

uint32_t CharCliGetPlayerObserverCount(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->observerCount : 0;
}
// The number of valid entries comes from CharCliGetPlayerObserverCount. The pointer may be
// non-null with a count of 0, after the last observer has left.
const uint32_t* CharCliGetPlayerObservers(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->observers : nullptr;
}
uint32_t CharCliGetPlayerObserverValue(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->observerValue : 0;
}
uint32_t CharCliGetPlayerObservedId(uint32_t playerId) {
  const CharCliPlayer* p = FindPlayer(playerId);
  return p ? p->observedPlayer : 0;
}

// ---------------------------------------------------------------------------
// Class records: what the character views and the composite models read of
// a class, taken from its class data. Words 0 and 1 (passed on unread by the
// rest of the client) name the model file and the skin texture file of a
// monster class; word 2 is the packed appearance, word 4 the class flags,
// word 5 the profession (of a player, the primary one; the profession emotes
// read it too) and word 7 the shown value, which is the level. Word 3 of a
// monster class is its class value (hue, saturation and lightness shifts,
// scale in percent); players carry their second appearance word there and
// have class value 0.

namespace {
void ReadClassRecord(const uint32_t data[8], CharCliClassRecord* out) {
  out->modelFileId       = data[0];
  out->skinFileId        = data[1];
  out->appearance        = data[2];
  out->flags             = data[4];
  out->defaultProfession = data[5];
  out->professionValue   = data[5];
  out->defaultLevel      = data[7];
}

// The class that gives a character agent its looks: the display class when
// it has one, else its own.
bool LooksClassOf(uint32_t agent, const char* what, uint32_t* classId) {
  const CharCliChar* c = CharCliCharFind(agent);
  if (!c) {
    LogMsg(2, "CharCli: %s: agent %u is no character", what, agent);
    return false;
  }
  *classId = c->displayClassId ? c->displayClassId : c->classId;
  return true;
}
}  // namespace

const CharCliClassRecord* CharCliGetClassRecordById(uint32_t classId) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  const uint32_t index = classId & ~CHAR_CLASS_BASE_MASK;
  switch (classId & CHAR_CLASS_BASE_MASK) {
    case CHAR_CLASS_MONSTER_BASE:
      if (index < context->monsterClasses.Count()) {
        CharCliMonsterClass& mc = context->monsterClasses[index];
        // The record inside the entry is filled again on each call, so it follows the latest class
        // data. Callers share that one record: a later call for the same class overwrites it in
        // place.
        ReadClassRecord(mc.classData, &mc.record);
        return &mc.record;
      }
      break;
    case CHAR_CLASS_PLAYER_BASE:
      if (index < context->players.Count()) {
        CharCliPlayer& p = context->players[index];
        ReadClassRecord(p.classData, &p.record);
        return &p.record;
      }
      break;
    default:
      // Class ids come from the server: another base is refused.
      LogMsg(2, "CharCli: class record: class id 0x%x has no class base", classId);
      return nullptr;
  }
  // Reached when the base is valid but the index lies past the array. An entry that exists only as
  // a filled gap is not caught here and gives a record of zeros.
  LogMsg(2, "CharCli: class record: class 0x%x not received", classId);
  return nullptr;
}

const CharCliClassRecord* CharCliGetClassRecord(uint32_t agent) {
  uint32_t classId = 0;
  return LooksClassOf(agent, "class record", &classId) ? CharCliGetClassRecordById(classId) : nullptr;
}

uint32_t CharCliGetAgentClassValue(uint32_t agent) {
  uint32_t classId = 0;
  // An agent that looks like a player gets 0 without a log line, since word 3 has another meaning
  // there.
  if (!LooksClassOf(agent, "class value", &classId) || (classId & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE)
    return 0;
  const uint32_t* data = CharCliClassDataFind(classId);
  return data ? data[3] : 0;
}
