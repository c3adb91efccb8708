// Skill bars and the skill inventory: the server's messages 99 to 104, 206
// to 231 and 247, and the player's edits of the bar.
#include "ov/char/cli/charskill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <vector>

#include "base/rtl/bitarray.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/model/model.h"
#include "ov/char/charcli.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charabsent.h"
#include "ov/char/cli/charcliint.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

namespace {
// One slot of an agent's bar. Resetting it to HotKey{} means empty, ready and without adrenaline,
// which the handlers rely on whenever they replace a slot's skill.
struct HotKey {
  // The running value, updated at once by each adrenaline message. A gain raises only this field,
  // capped at the skill's requirement.
  uint32_t adrenaline;
  // The value readers get. It lags behind a gain until CharCliSkillBarCommit copies the running
  // value over; the other adrenaline messages write both fields together.
  uint32_t adrenalineShown;
  uint32_t rechargeEnd;  // TimeGetMs; 0 ready, CHAR_RECHARGE_NEVER without end
  uint32_t skill;
  // Which copy of the skill this is, counted from 0. The pair (skill, copy) is how server messages
  // find a slot, since they mostly don't name its position.
  uint32_t copy;
};
struct PendingSkill {
  // Both halves are 16 bits wide, so sorting by key sorts by skill and then by copy. Skill 5, copy
  // 2 gives 0x00050002.
  uint32_t key;  // skill << 16 | copy
  // At least 1 while the entry exists; the release that brings it to 0 erases the entry.
  uint32_t refCount;
};
struct HotKeyState {
  uint32_t                  agent;
  HotKey                    hotKey[CHAR_SKILL_HOTKEYS];
  uint32_t                  hotKeyFlags;
  std::vector<PendingSkill> pending;  // sorted by key, unique
  // A slot index, or CHAR_HOTKEY_NONE. Check it against CHAR_SKILL_HOTKEYS before using it as an
  // index.
  uint32_t                  activeHotKey;
};
struct SkillCount {
  uint32_t skill, copies;
};
// Copies beyond this in one message are refused: a removal broadcasts one
// UI message per copy.
constexpr uint32_t kMaxCopies = 0xFFFF;
// Skill ids on the wire are 16-bit.
constexpr uint32_t kMaxSkillId = 0xFFFF;
// The longest recharge kept: ends compare by signed difference.
constexpr uint64_t kMaxRechargeMs = 0x7FFFFFF0;
// The float-to-fixed conversion's range in ms.
constexpr float    kMaxRemainingMs = 4194303.0f;
}  // namespace

struct CharCliSkillState {
  std::vector<HotKeyState> states;  // sorted by agent, unique
  // One agent per gain still to be shown, oldest first. Each push is paired with one deferred
  // CharCliSkillBarCommit, which takes one entry off the front.
  std::deque<uint32_t>     adrenalineQueue;
  CBitArray                bits210;
  // Ownership of a skill is decided here, not by counts: a set bit without an entry in counts
  // means exactly one copy.
  CBitArray                skillBits;
  std::vector<SkillCount>  counts;  // sorted by skill; only counts of 2 or more (219 may store 1)
};

namespace {
// Returns null without a context, and also when nothing was created yet and create is false.
// Readers pass false, so that a query never allocates the state.
CharCliSkillState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->skills && create)
    context->skills = new CharCliSkillState;
  return context->skills;
}

// Binary search, which depends on states staying sorted by agent. The pointer refers into the
// vector, so adding or removing an agent's state invalidates it.
HotKeyState* Find(uint32_t agent) {
  CharCliSkillState* s = State(false);
  if (!s)
    return nullptr;
  auto it = std::lower_bound(s->states.begin(), s->states.end(), agent,
                             [](const HotKeyState& h, uint32_t a) { return h.agent < a; });
  return it != s->states.end() && it->agent == agent ? &*it : nullptr;
}

// The hot key holding (skill, copy); CHAR_SKILL_HOTKEYS when none.
uint32_t Holder(const HotKeyState* h, uint32_t skill, uint32_t copy) {
  // The first match wins. Callers must compare the result with CHAR_SKILL_HOTKEYS before indexing
  // with it.
  for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
    if (h->hotKey[i].skill == skill && h->hotKey[i].copy == copy)
      return i;
  return CHAR_SKILL_HOTKEYS;
}

void Broadcast(uint32_t id, const void* payload) { FrameBroadcastMessage(id, const_cast<void*>(payload), nullptr); }
void BroadcastAgent(uint32_t id, uint32_t agent) {
  const CharCliAgentMsg msg = {agent};
  Broadcast(id, &msg);
}
void BroadcastActive(uint32_t agent, const HotKey& k, uint32_t on) {
  const CharCliSkillCopyMsg msg = {agent, k.skill, k.copy, on};
  Broadcast(CHAR_UI_HOTKEY_ACTIVE, &msg);
}

// The skill's row; none for skill 0 and for ids beyond the table (logged
// once: such skills have no adrenaline and no effects).
const ConstSkill* SkillRow(uint32_t skill) {
  if (!skill)
    return nullptr;
  const ConstSkill* row = ConstSkillFind(skill);
  static bool       s_logged;
  if (!row && !s_logged) {
    s_logged = true;
    LogMsg(2, "CharCli: skill %u beyond the skill table: no adrenaline, no effects", skill);
  }
  return row;
}

void PreloadEffects(uint32_t skill) {
  const ConstSkill* row = SkillRow(skill);
  if (!row)
    return;
  for (uint32_t effect : row->effects) {
    // EFFECT_NONE and values above it mark unused entries of the row; they are skipped one by one,
    // so a used entry after an unused one is still loaded.
    if (effect >= EFFECT_NONE)
      continue;
    const ConstEffect* e = ConstEffectGet(effect);
    if (!e || !e->fileId)
      continue;
    wchar_t name[3];
    FileIdToName(e->fileId, name);
    ModelPreload(name);
  }
}

// now + ms, never 0 or CHAR_RECHARGE_NEVER.
uint32_t EndAfter(uint64_t ms) {
  // The cap is applied to the 64-bit value before it is narrowed; otherwise a long time would wrap
  // to a short one. The sum itself may wrap past zero, which the signed difference in
  // CharCliHotKeyGetRecharge allows for.
  uint32_t end = TimeGetMs() + (uint32_t)std::min(ms, kMaxRechargeMs);
  // 0 means ready and CHAR_RECHARGE_NEVER means endless, so a real end that lands on either is
  // moved on by a millisecond until it is neither.
  while (end == 0 || end == CHAR_RECHARGE_NEVER)
    ++end;
  return end;
}

SkillCount* CountFind(CharCliSkillState* s, uint32_t skill) {
  auto it = std::lower_bound(s->counts.begin(), s->counts.end(), skill,
                             [](const SkillCount& c, uint32_t v) { return c.skill < v; });
  return it != s->counts.end() && it->skill == skill ? &*it : nullptr;
}
// Overwrites an existing entry or inserts at the lower bound, which keeps counts sorted and free
// of duplicates for the binary searches.
void CountStore(CharCliSkillState* s, uint32_t skill, uint32_t copies) {
  auto it = std::lower_bound(s->counts.begin(), s->counts.end(), skill,
                             [](const SkillCount& c, uint32_t v) { return c.skill < v; });
  if (it != s->counts.end() && it->skill == skill)
    it->copies = copies;
  else
    s->counts.insert(it, SkillCount{skill, copies});
}
void CountRemove(CharCliSkillState* s, uint32_t skill) {
  auto it = std::lower_bound(s->counts.begin(), s->counts.end(), skill,
                             [](const SkillCount& c, uint32_t v) { return c.skill < v; });
  if (it != s->counts.end() && it->skill == skill)
    s->counts.erase(it);
}

// Decides whether the player may edit the bar: in an outpost, or anywhere when the client has the
// synth flag. The map kind is written in both cases, because the edit functions return it when
// they refuse.
bool BuildAllowed(uint32_t* mapKind) {
  *mapKind              = MissionCliGetMap();
  const CharCliContext* context = CharCliGetContext();
  return *mapKind == MISSION_MAP_OUTPOST || (context && (context->clientFlags & CHAR_CLIENT_FLAG_SYNTH));
}

bool HotKeyInRange(uint32_t hotKey, uint32_t message) {
  if (hotKey < CHAR_SKILL_HOTKEYS)
    return true;
  LogMsg(2, "CharCli: message %u names hot key %u, ignored", message, hotKey);
  return false;
}

void PendingAdd(HotKeyState* h, uint32_t skill, uint32_t copy) {
  // The copy is masked so that its upper bits cannot spill into the skill half of the key.
  // CharCliHotKeyIsPending and CharCliOnSkillRelease must build the key the same way, or they
  // would not find the entry.
  const uint32_t key = skill << 16 | (copy & 0xFFFF);
  auto           it  = std::lower_bound(h->pending.begin(), h->pending.end(), key,
                                        [](const PendingSkill& p, uint32_t k) { return p.key < k; });
  // A repeated request only raises the count. The UI hears of the first one here and of the last
  // release in CharCliOnSkillRelease, so it sees one on and one off however many overlap.
  if (it != h->pending.end() && it->key == key) {
    ++it->refCount;
    return;
  }
  h->pending.insert(it, PendingSkill{key, 1});
  const CharCliSkillCopyMsg msg = {h->agent, skill, copy, 1};
  Broadcast(CHAR_UI_SKILL_PENDING, &msg);
}
}  // namespace

// ---------------------------------------------------------------------------
// Readers.

void CharCliHotKeyGetSkill(uint32_t agent, uint32_t hotKey, uint32_t* skill, uint32_t* copy) {
  // The range test comes first because hotKey indexes the array below. An index out of range and
  // an agent without a bar both read as an empty slot.
  const HotKeyState* h = hotKey < CHAR_SKILL_HOTKEYS ? Find(agent) : nullptr;
  *skill               = h ? h->hotKey[hotKey].skill : 0;
  *copy                = h ? h->hotKey[hotKey].copy : 0;
}

uint32_t CharCliHotKeyGetAdrenaline(uint32_t agent, uint32_t hotKey) {
  const HotKeyState* h = hotKey < CHAR_SKILL_HOTKEYS ? Find(agent) : nullptr;
  return h ? h->hotKey[hotKey].adrenalineShown : 0;
}

bool CharCliHotKeyGetFlag(uint32_t agent, uint32_t hotKey) {
  const HotKeyState* h = hotKey < CHAR_SKILL_HOTKEYS ? Find(agent) : nullptr;
  return h && (h->hotKeyFlags >> hotKey & 1);
}

bool CharCliHotKeyIsPending(uint32_t agent, uint32_t hotKey) {
  const HotKeyState* h = hotKey < CHAR_SKILL_HOTKEYS ? Find(agent) : nullptr;
  if (!h)
    return false;
  const uint32_t key = h->hotKey[hotKey].skill << 16 | (h->hotKey[hotKey].copy & 0xFFFF);
  // The comparison looks at the key alone, so the reference count of 0 in the probe has no
  // influence.
  return std::binary_search(h->pending.begin(), h->pending.end(), PendingSkill{key, 0},
                            [](const PendingSkill& a, const PendingSkill& b) { return a.key < b.key; });
}

bool CharCliHotKeyIsActive(uint32_t agent, uint32_t hotKey) {
  const HotKeyState* h = Find(agent);
  // The range test is needed although nothing is indexed: with no active slot, a caller passing
  // CHAR_HOTKEY_NONE would otherwise match it.
  return h && h->activeHotKey == hotKey && hotKey < CHAR_SKILL_HOTKEYS;
}

uint32_t CharCliHotKeyGetRecharge(uint32_t agent, uint32_t hotKey) {
  const HotKeyState* h = hotKey < CHAR_SKILL_HOTKEYS ? Find(agent) : nullptr;
  if (!h || !h->hotKey[hotKey].rechargeEnd)
    return 0;
  const uint32_t end = h->hotKey[hotKey].rechargeEnd;
  if (end == CHAR_RECHARGE_NEVER)
    return CHAR_RECHARGE_ENDLESS_REMAINING;
  // The signed difference survives a wrap of the clock: an end of 0x10 at time 0xFFFFFFF0 gives
  // 0x20, that is 32 ms left.
  const int32_t left = (int32_t)(end - TimeGetMs());
  // A recharge whose time has run out still reads as 1, not 0. Only a stored end of 0 counts as
  // ready, and that is written by a message or by a reset of the slot, not by the passing of time.
  return left > 0 ? (uint32_t)left : 1;
}

uint32_t CharCliSkillGetCopies(uint32_t skill) {
  CharCliSkillState* s = State(false);
  if (!s || !s->skillBits.Get(skill))
    return 0;
  const SkillCount* c = CountFind(s, skill);
  return c ? c->copies : 1;
}

// Walks the owned skills in ascending order. Start with *index at 0 and pass it back unchanged; it
// is moved past the skill found. At the end both outputs are 0 and *index stays where it was.
bool CharCliSkillEnum(uint32_t* index, uint32_t* skill, uint32_t* copies) {
  CharCliSkillState* s = State(false);
  *skill = *copies = 0;
  if (!s)
    return false;
  const uint32_t bits = s->skillBits.Words() * 32;
  for (uint32_t i = *index; i < bits; ++i) {
    if (!s->skillBits.Get(i))
      continue;
    *skill            = i;
    const SkillCount* c = CountFind(s, i);
    *copies           = c ? c->copies : 1;
    *index            = i + 1;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The player's edits.

uint32_t CharCliSkillBarSetHotKey(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy) {
  ASSERT(hotKey < CHAR_SKILL_HOTKEYS);
  uint32_t mapKind;
  // A refusal returns the current map kind before anything is sent or changed.
  if (!BuildAllowed(&mapKind))
    return mapKind;
  CharMsgSend90(agent, hotKey, skill, copy);
  // The edit is applied locally right after sending, without waiting for an answer. The slot
  // starts afresh, so adrenaline, recharge and flag of the former skill do not pass to the new
  // one.
  if (HotKeyState* h = Find(agent)) {
    h->hotKey[hotKey]       = HotKey{};
    h->hotKey[hotKey].skill = skill;
    h->hotKey[hotKey].copy  = copy;
    h->hotKeyFlags &= ~(1u << hotKey);
  }
  BroadcastAgent(CHAR_UI_SKILL_BAR, agent);
  return 0;
}

uint32_t CharCliSkillBarSet(uint32_t agent, uint32_t count, const uint32_t* skills) {
  uint32_t mapKind;
  if (!BuildAllowed(&mapKind))
    return mapKind;
  CharMsgSend91(agent, count, skills);
  if (HotKeyState* h = Find(agent)) {
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
      if (i >= count) {
        h->hotKey[i] = HotKey{};
        continue;
      }
      // Numbers equal skills from left to right by counting the earlier occurrences: skills 5, 7,
      // 5 get copies 0, 0, 1.
      uint32_t copy = 0;
      for (uint32_t j = 0; j < i; ++j)
        copy += skills[j] == skills[i];
      h->hotKey[i].skill = skills[i];
      h->hotKey[i].copy  = copy;
    }
    h->hotKeyFlags = 0;
  }
  BroadcastAgent(CHAR_UI_SKILL_BAR, agent);
  return 0;
}

void CharCliSkillBarSwapHotKeys(uint32_t agent, uint32_t hotKey1, uint32_t hotKey2) {
  ASSERT(hotKey1 < CHAR_SKILL_HOTKEYS && hotKey2 < CHAR_SKILL_HOTKEYS);
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  const HotKey a = h->hotKey[hotKey1], b = h->hotKey[hotKey2];
  // Two occupied slots are sent as an exchange of two skills. With one occupied, the message moves
  // that skill to the other slot's index. Two empty slots send nothing.
  if (a.skill && b.skill)
    CharMsgSend92(agent, a.skill, a.copy, b.skill, b.copy);
  else if (a.skill)
    CharMsgSend93(agent, a.skill, a.copy, hotKey2);
  else if (b.skill)
    CharMsgSend93(agent, b.skill, b.copy, hotKey1);
  // Whole slots change places, so adrenaline and recharge travel with their skill.
  h->hotKey[hotKey1]    = b;
  h->hotKey[hotKey2]    = a;
  const uint32_t bit1   = h->hotKeyFlags >> hotKey1 & 1, bit2 = h->hotKeyFlags >> hotKey2 & 1;
  // Both bits are cleared and then set crosswise. With slots 0 and 3 and flags 0001 in binary,
  // bit1 is 1 and bit2 is 0, which gives 1000.
  h->hotKeyFlags        = (h->hotKeyFlags & ~(1u << hotKey1 | 1u << hotKey2)) | bit2 << hotKey1 | bit1 << hotKey2;
  BroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

// Sends the request only; no local state changes here. Marking the skill as pending is done by
// CharCliSkillBarAddPending.
void CharCliSkillBarUseSkill(uint32_t agent, uint32_t hotKey, uint32_t target) {
  if (MissionCliGetMap() != MISSION_MAP_GAME)
    return;
  uint32_t skill, copy;
  CharCliHotKeyGetSkill(agent, hotKey, &skill, &copy);
  CharMsgSend26(agent, skill, copy, target);
}

void CharCliSkillBarCancelSkill(uint32_t agent, uint32_t hotKey) {
  if (MissionCliGetMap() != MISSION_MAP_GAME)
    return;
  uint32_t skill, copy;
  CharCliHotKeyGetSkill(agent, hotKey, &skill, &copy);
  CharMsgSend27(agent, skill, copy);
}

void CharCliSkillBarAddPending(uint32_t agent, uint32_t skill, uint32_t copy) {
  if (HotKeyState* h = Find(agent))
    PendingAdd(h, skill, copy);
}

// The deferred second half of CharCliOnAdrenalineGain: makes the oldest queued agent's running
// adrenaline visible. If several gains were queued for one agent, the first commit already shows
// their sum.
void CharCliSkillBarCommit() {
  CharCliSkillState* s = State(false);
  if (!s || s->adrenalineQueue.empty()) {
    LogMsg(2, "CharCli: adrenaline commit with an empty queue");
    return;
  }
  const uint32_t agent = s->adrenalineQueue.front();
  // The entry is taken off before the agent is looked up. An agent whose state has since been
  // removed thus still uses up its own commit, and later commits stay matched with later entries.
  s->adrenalineQueue.pop_front();
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  for (HotKey& k : h->hotKey)
    k.adrenalineShown = k.adrenaline;
  BroadcastAgent(CHAR_UI_ADRENALINE, agent);
}

// ---------------------------------------------------------------------------
// Server messages.

void CharCliOnHotKeyFlag(uint32_t agent, uint32_t hotKey, uint32_t on) {
  HotKeyState* h = Find(agent);
  if (!h || !HotKeyInRange(hotKey, 99))
    return;
  if (on)
    h->hotKeyFlags |= 1u << hotKey;
  else
    h->hotKeyFlags &= ~(1u << hotKey);
  const CharCliHotKeyFlagMsg msg = {agent, hotKey, on};
  Broadcast(CHAR_UI_HOTKEY_FLAG, &msg);
}

void CharCliOnHotKeyFlags(uint32_t agent, uint32_t mask) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  // Only slots whose bit differs are announced. Flags 0101 and mask 0110 in binary differ in 0011,
  // so slots 0 and 1 get a message and slot 2 does not.
  const uint32_t changed = (h->hotKeyFlags ^ mask) & 0xFF;
  // Stored in full before the first broadcast, so a listener that reads any flag during the loop
  // gets the final value.
  h->hotKeyFlags         = mask & 0xFF;
  for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
    if (!(changed >> i & 1))
      continue;
    const CharCliHotKeyFlagMsg msg = {agent, i, mask >> i & 1};
    Broadcast(CHAR_UI_HOTKEY_FLAG, &msg);
  }
}

void CharCliOnHotKeyActive(uint32_t agent, uint32_t skill, uint32_t copy) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  const uint32_t i = Holder(h, skill, copy);
  // Repeating the active slot is ignored, which avoids an off and on pair for no change.
  if (i == CHAR_SKILL_HOTKEYS || i == h->activeHotKey)
    return;
  // The former slot is announced as off before the new one is announced as on, so the UI is not
  // told of two active slots at once.
  if (h->activeHotKey < CHAR_SKILL_HOTKEYS)
    BroadcastActive(agent, h->hotKey[h->activeHotKey], 0);
  h->activeHotKey = i;
  BroadcastActive(agent, h->hotKey[i], 1);
}

void CharCliOnHotKeyInactive(uint32_t agent) {
  HotKeyState* h = Find(agent);
  if (!h || h->activeHotKey >= CHAR_SKILL_HOTKEYS)
    return;
  // Copied because the message must still name the skill once activeHotKey no longer points to its
  // slot.
  const HotKey former = h->hotKey[h->activeHotKey];
  h->activeHotKey     = CHAR_HOTKEY_NONE;
  BroadcastActive(agent, former, 0);
}

void CharCliOnAdrenalineGain(uint32_t agent, uint32_t amount) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  bool qualified = false;
  for (HotKey& k : h->hotKey) {
    // Empty and recharging slots gain nothing. An endless recharge counts as well, since its end
    // is not 0.
    if (k.rechargeEnd || !k.skill)
      continue;
    const ConstSkill* row         = SkillRow(k.skill);
    // A skill without a table row is treated like one that needs no adrenaline, and is skipped.
    const uint32_t    requirement = row ? row->adrenaline : 0;
    if (!requirement)
      continue;
    qualified = true;
    // Saturating: a large gain must not wrap below the requirement.
    const uint32_t sum = k.adrenaline + amount < k.adrenaline ? UINT32_MAX : k.adrenaline + amount;
    // With a requirement of 100, a slot at 90 that gains 25 ends at 100, not 115.
    k.adrenaline       = std::min(sum, requirement);
  }
  // Without a slot that can take adrenaline there is no message and no queue entry, so no commit
  // is deferred either.
  if (!qualified)
    return;
  const CharCliAdrenalineGainMsg msg = {agent, 25.0f};
  Broadcast(CHAR_UI_ADRENALINE_GAIN, &msg);
  // Push and DeferCall belong together: an entry without its call would never be shown, and a call
  // without an entry would log an empty queue.
  State(true)->adrenalineQueue.push_back(agent);
  DeferCall(CharCliSkillBarCommit);
}

void CharCliOnAdrenalineClear(uint32_t agent) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  for (HotKey& k : h->hotKey)
    k.adrenaline = k.adrenalineShown = 0;
  BroadcastAgent(CHAR_UI_ADRENALINE, agent);
}

void CharCliOnAdrenalineSet(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t value) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  const uint32_t i = Holder(h, skill, copy);
  if (i == CHAR_SKILL_HOTKEYS)
    return;
  // Written to both fields, so the value shows at once without a commit, and is stored as received
  // rather than capped at the requirement.
  h->hotKey[i].adrenaline = h->hotKey[i].adrenalineShown = value;
  BroadcastAgent(CHAR_UI_ADRENALINE, agent);
}

void CharCliOnAdrenalineSpent(uint32_t agent, uint32_t skill, uint32_t copy) {
  HotKeyState* h = Find(agent);
  // If the spent skill is not on the bar, the other slots are left alone too.
  if (!h || Holder(h, skill, copy) == CHAR_SKILL_HOTKEYS)
    return;
  for (HotKey& k : h->hotKey) {
    if (!k.skill)
      continue;
    if (k.skill == skill && k.copy == copy) {
      k.adrenaline = k.adrenalineShown = 0;
      continue;
    }
    // Lowers every other filled slot by 25 without going below 0: 60 becomes 35, 26 becomes 1, and
    // 25 or less becomes 0. The unsigned subtraction would wrap without the test. The shown value
    // is lowered separately because it may still lag behind.
    k.adrenaline      = k.adrenaline < 26 ? 0 : k.adrenaline - 25;
    k.adrenalineShown = k.adrenalineShown < 26 ? 0 : k.adrenalineShown - 25;
  }
  BroadcastAgent(CHAR_UI_ADRENALINE, agent);
}

void CharCliOnInventoryWords(uint32_t bytes, const uint32_t* words) { State(true)->bits210.SetBytes(words, bytes); }

void CharCliOnSkillSubstitute(uint32_t targetSkill, uint32_t sourceSkill, uint32_t sourceCopy) {
  CharCliSkillState* s = State(true);
  // All checks run before the first change. The copy check also refuses a source the player does
  // not own, because its number of copies is then 0.
  if (targetSkill == sourceSkill || CountFind(s, targetSkill) || sourceCopy >= CharCliSkillGetCopies(sourceSkill) ||
      targetSkill > kMaxSkillId) {
    LogMsg(2, "CharCli: substitution of skill %u copy %u by skill %u refused", sourceSkill, sourceCopy, targetSkill);
    return;
  }
  s->skillBits.Set(targetSkill, true);
  const CharCliInventoryAddMsg added = {targetSkill, 0, -1};
  Broadcast(CHAR_UI_SKILL_COPY_ADDED, &added);
  SkillCount* count = CountFind(s, sourceSkill);
  // With two or more copies one is taken off and the skill stays owned. Otherwise this was the
  // last copy, so its bit and any stored count of 1 must both go.
  if (count && count->copies >= 2) {
    --count->copies;
  } else {
    CountRemove(s, sourceSkill);
    s->skillBits.Set(sourceSkill, false);
  }
  const CharCliInventoryRemoveMsg removed = {sourceSkill, sourceCopy};
  Broadcast(CHAR_UI_SKILL_COPY_REMOVED, &removed);
  const uint32_t controlled = CharCliAgentGetControlled();
  if (HotKeyState* h = Find(controlled)) {
    // Closes the gap in the copy numbers on the controlled agent's bar. If copy 1 is replaced,
    // copy 0 stays, copy 1 becomes the target skill as its copy 0, and copy 2 becomes copy 1.
    for (HotKey& k : h->hotKey) {
      if (k.skill != sourceSkill)
        continue;
      if (k.copy == sourceCopy) {
        k       = HotKey{};
        k.skill = targetSkill;
      } else if (k.copy > sourceCopy) {
        --k.copy;
      }
    }
  }
  PreloadEffects(targetSkill);
  BroadcastAgent(CHAR_UI_SKILL_BAR, controlled);
  // The skill id itself travels in the pointer argument; listeners must not dereference it.
  FrameBroadcastMessage(CHAR_UI_SUBSTITUTED, reinterpret_cast<void*>((uintptr_t)targetSkill), nullptr);
}

void CharCliOnHotKeySet(uint32_t agent, uint32_t hotKey, uint32_t skill, uint32_t copy) {
  HotKeyState* h = Find(agent);
  if (!h || !HotKeyInRange(hotKey, 216))
    return;
  h->hotKey[hotKey]       = HotKey{};
  h->hotKey[hotKey].skill = skill;
  h->hotKey[hotKey].copy  = copy;
  if (MissionCliGetMap() == MISSION_MAP_GAME)
    PreloadEffects(skill);
  BroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

void CharCliOnSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills, const uint32_t* copies,
                       uint32_t create) {
  HotKeyState* h = Find(agent);
  // Only a message with create set may add an agent. Until then the other handlers find no state
  // for it and drop their messages.
  if (!h) {
    if (!create)
      return;
    CharCliSkillState* s  = State(true);
    auto               it = std::lower_bound(s->states.begin(), s->states.end(), agent,
                                             [](const HotKeyState& k, uint32_t a) { return k.agent < a; });
    // Inserting at the lower bound keeps states sorted. The insertion may move the elements, so h
    // is taken from the returned iterator.
    it                    = s->states.insert(it, HotKeyState{});
    it->agent             = agent;
    it->activeHotKey      = CHAR_HOTKEY_NONE;
    h                     = &*it;
  }
  HotKey old[CHAR_SKILL_HOTKEYS];
  // Saved before the slots are cleared below, so that skills which remain on the bar can get their
  // adrenaline and recharge back.
  std::copy(std::begin(h->hotKey), std::end(h->hotKey), old);
  auto byPair = [](const HotKey& a, const HotKey& b) { return a.skill != b.skill ? a.skill < b.skill : a.copy < b.copy; };
  // Sorted by (skill, copy) for the binary search below. With create set nothing is carried over,
  // so the order does not matter.
  if (!create)
    std::sort(std::begin(old), std::end(old), byPair);
  // The active slot and the flags belong to positions, which may now hold other skills, so they
  // are dropped in both modes. The pending list is keyed by skill and stays.
  h->activeHotKey = CHAR_HOTKEY_NONE;
  h->hotKeyFlags  = 0;
  for (HotKey& k : h->hotKey)
    k = HotKey{};
  const bool gameMap = MissionCliGetMap() == MISSION_MAP_GAME;
  // Entries beyond the bar's size are ignored; slots beyond a shorter list stay empty.
  for (uint32_t i = 0; i < std::min(count, (uint32_t)CHAR_SKILL_HOTKEYS); ++i) {
    h->hotKey[i].skill = skills[i];
    h->hotKey[i].copy  = copies[i];
    if (!create) {
      // Matches by pair, not by position: a recharging skill that moves from slot 2 to slot 5
      // keeps its recharge end.
      const HotKey* found = std::lower_bound(std::begin(old), std::end(old), h->hotKey[i], byPair);
      if (found != std::end(old) && found->skill == skills[i] && found->copy == copies[i])
        h->hotKey[i] = *found;
    }
    if (gameMap)
      PreloadEffects(skills[i]);
  }
  BroadcastAgent(CHAR_UI_SKILL_BAR, agent);
}

void CharCliOnSkillBits(uint32_t count, const uint32_t* words) {
  // The count is in words while SetBytes takes bytes; it is widened before the multiplication so
  // that the product cannot wrap in 32 bits where size_t is 64 bits.
  State(true)->skillBits.SetBytes(words, (size_t)count * 4);
  Broadcast(CHAR_UI_SKILL_BITS, nullptr);
}

void CharCliOnSkillAdd(uint32_t skill, uint32_t copies) {
  // Zero copies are refused because the message below sends copies - 1, which would wrap.
  if (!copies || copies > kMaxCopies || skill > kMaxSkillId) {
    LogMsg(2, "CharCli: skill %u with %u copies refused", skill, copies);
    return;
  }
  CharCliSkillState* s = State(true);
  s->skillBits.Set(skill, true);
  CountStore(s, skill, copies);
  // copies is the new total, so the copy just added has the index copies - 1: a total of 3
  // announces copy 2.
  const CharCliInventoryAddMsg msg = {skill, copies - 1, -1};
  Broadcast(CHAR_UI_SKILL_COPY_ADDED, &msg);
}

void CharCliOnSkillCopies(uint32_t skill, uint32_t copies) {
  if (copies > kMaxCopies || skill > kMaxSkillId) {
    LogMsg(2, "CharCli: skill %u with %u copies refused", skill, copies);
    return;
  }
  CharCliSkillState* s = State(true);
  // Sets the total without telling the UI. 0 clears ownership, 1 leaves only the bit, and 2 or
  // more also stores a count.
  s->skillBits.Set(skill, copies != 0);
  if (copies >= 2)
    CountStore(s, skill, copies);
  else
    CountRemove(s, skill);
}

void CharCliOnSkillRemove(uint32_t skill) {
  CharCliSkillState* s = State(true);
  if (skill > kMaxSkillId)
    return;
  s->skillBits.Set(skill, false);
  const SkillCount* c = CountFind(s, skill);
  // Read before CountRemove, which erases the entry that c points to.
  const uint32_t    n = c ? c->copies : 1;
  CountRemove(s, skill);
  // Counts down so that the highest copy goes first: 3 copies are announced as 2, 1, 0. The test
  // before the decrement ends the loop without the unsigned copy wrapping inside the body.
  for (uint32_t copy = n; copy-- > 0;) {
    const CharCliInventoryRemoveMsg msg = {skill, copy};
    Broadcast(CHAR_UI_SKILL_COPY_REMOVED, &msg);
  }
}

void CharCliOnSkillRelease(uint32_t agent, uint32_t skill, uint32_t copy) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  const uint32_t key = skill << 16 | (copy & 0xFFFF);
  auto           it  = std::lower_bound(h->pending.begin(), h->pending.end(), key,
                                        [](const PendingSkill& p, uint32_t k) { return p.key < k; });
  if (it == h->pending.end() || it->key != key) {
    LogMsg(2, "Pending skill %u copy %d not found", skill, (int32_t)copy);
    return;
  }
  // Other uses of the same copy are still outstanding, so the entry stays and the UI is not told.
  if (--it->refCount)
    return;
  h->pending.erase(it);
  const CharCliSkillCopyMsg msg = {agent, skill, copy, 0};
  Broadcast(CHAR_UI_SKILL_PENDING, &msg);
}

void CharCliOnSkillPending(uint32_t agent, uint32_t skill, uint32_t copy) {
  // The controlled agent's own entries come from its skill-use request.
  if (agent == CharCliAgentGetControlled())
    return;
  CharCliSkillBarAddPending(agent, skill, copy);
}

void CharCliOnRechargeStart(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t seconds) {
  HotKeyState* h = Find(agent);
  if (!h)
    return;
  const uint32_t i = Holder(h, skill, copy);
  if (i == CHAR_SKILL_HOTKEYS)
    return;
  HotKey&        k     = h->hotKey[i];
  const uint32_t shown = k.adrenalineShown;
  k.adrenaline = k.adrenalineShown = 0;
  if (shown)
    BroadcastAgent(CHAR_UI_ADRENALINE, CharCliAgentGetControlled());
  // Multiplied in 64 bits: 5,000,000 seconds are 5,000,000,000 ms, which would wrap in 32 bits.
  // EndAfter then caps the result. Zero seconds makes the slot ready at once.
  k.rechargeEnd                = seconds ? EndAfter((uint64_t)seconds * 1000) : 0;
  const CharCliRechargeMsg msg = {agent, skill, copy, (float)seconds, (float)seconds};
  Broadcast(CHAR_UI_RECHARGE, &msg);
}

void CharCliOnRechargeClear(uint32_t agent, uint32_t skill, uint32_t copy) {
  HotKeyState* h = Find(agent);
  const uint32_t i = h ? Holder(h, skill, copy) : CHAR_SKILL_HOTKEYS;
  if (i < CHAR_SKILL_HOTKEYS)
    h->hotKey[i].rechargeEnd = 0;
}

void CharCliOnRechargeDisabled(uint32_t agent, uint32_t skill, uint32_t copy) {
  HotKeyState* h = Find(agent);
  const uint32_t i = h ? Holder(h, skill, copy) : CHAR_SKILL_HOTKEYS;
  if (i == CHAR_SKILL_HOTKEYS)
    return;
  HotKey&        k     = h->hotKey[i];
  // Read before both fields are zeroed, so that the adrenaline message goes out only if a
  // displayed value was lost.
  const uint32_t shown = k.adrenalineShown;
  k.adrenaline = k.adrenalineShown = 0;
  k.rechargeEnd                    = CHAR_RECHARGE_NEVER;
  if (shown)
    BroadcastAgent(CHAR_UI_ADRENALINE, agent);
  // Infinity tells the UI of a recharge without end, matching CHAR_RECHARGE_NEVER in the slot.
  const CharCliRechargeMsg msg = {agent, skill, copy, INFINITY, INFINITY};
  Broadcast(CHAR_UI_RECHARGE, &msg);
}

void CharCliOnRecharge(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t total, uint32_t remainingBits) {
  HotKeyState* h = Find(agent);
  const uint32_t i = h ? Holder(h, skill, copy) : CHAR_SKILL_HOTKEYS;
  if (i == CHAR_SKILL_HOTKEYS)
    return;
  const float remaining = std::bit_cast<float>(remainingBits);
  // Exactly 0 makes the slot ready. It cannot go through EndAfter, which never returns 0 and would
  // leave the slot recharging with 1 ms reported.
  if (remaining == 0) {
    h->hotKey[i].rechargeEnd = 0;
  } else {
    // Beyond the conversion's range (or not a number) the time is clamped.
    const float ms           = std::fmin(std::fmax(remaining * 1000.0f, 0.0f), kMaxRemainingMs);
    // 2.5 seconds become 2500 ms. fmax turns a negative time or a NaN into 0, so the end is then
    // the current time and the slot reads 1 until a message clears it.
    h->hotKey[i].rechargeEnd = EndAfter(MathFloatToFixed22(ms));
  }
  const CharCliRechargeMsg msg = {agent, skill, copy, remaining, (float)total};
  Broadcast(CHAR_UI_RECHARGE, &msg);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliSkillRemoveAgent(CharCliContext* context, uint32_t agent) {
  if (!context || !context->skills)
    return;
  std::vector<HotKeyState>& states = context->skills->states;
  auto it = std::lower_bound(states.begin(), states.end(), agent,
                             [](const HotKeyState& h, uint32_t a) { return h.agent < a; });
  if (it != states.end() && it->agent == agent)
    states.erase(it);
}

void CharCliSkillReset(CharCliContext* context) {
  if (!context)
    return;
  // Drops the bars, the queue and the inventory together. A commit that is still deferred then
  // finds no state or an empty queue and only logs.
  delete context->skills;
  // Must be cleared, because State tests this pointer: null makes readers report nothing and lets
  // the next server message that needs it create a fresh state.
  context->skills = nullptr;
}
