// The skill lists' remembered group states: per user (the controlled
// character or an active hero) and per {preference type, sort method, group
// value}, with attribute groups opened once the user has points in them.
// Every open list hears a change through GM_SK_UI_GROUP_EXPANDED.
#include <unordered_map>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Keeps sparse tables, one per user slot, that hold a group's state only once it has departed from
// its default. Callers name an agent, UserSlot turns it into an index into s_users, and the group
// key is then looked up there, with DefaultExpanded answering for absent records. Toggles and
// attribute updates write to the same tables and broadcast only real changes. A bit per attribute
// remembers whether the user last had points, so an update acts only when that answer flips.
struct Key {
  uint32_t prefType, sortMethod, groupValue;
  bool     operator==(const Key& o) const {
    return prefType == o.prefType && sortMethod == o.sortMethod && groupValue == o.groupValue;
  }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    const uint32_t words[3] = {k.prefType, k.sortMethod, k.groupValue};
    return HashBytes(words, sizeof(words));
  }
};
struct UserSlotState {
  std::unordered_map<Key, bool, KeyHash> expanded{8};
  std::vector<uint32_t>                  attribBits;  // grown on demand
};

UserSlotState s_users[SkillListContext::SKILL_LIST_USERS];

// Groups start open except the attribute groups, which are those with preference type 1, sort
// method 0 and a value below CHAR_ATTRIBS. {1, 0, 2} starts closed, while {1, 1, 2} starts open.
bool DefaultExpanded(const Key& k) { return !(k.prefType == 1 && k.sortMethod == 0 && k.groupValue < CHAR_ATTRIBS); }

bool KeyIsSound(const Key& k) {
  // Lets prefType equal to GM_CTL_SKILL_LIST_PREF_TYPES through, so the callers test for that
  // value first and leave without a log line.
  if (k.prefType > GM_CTL_SKILL_LIST_PREF_TYPES || k.sortMethod >= SKILL_LIST_SORT_METHODS) {
    LogMsg(1, "Skill list context: preference type %u or sort method %u is beyond the lists'; nothing stored",
           k.prefType, k.sortMethod);
    return false;
  }
  return true;
}

// The slot of a user whose state is read or changed; a dismissed hero's
// window may still ask, so none is logged.
uint32_t SlotOf(uint32_t agent) {
  const uint32_t slot = SkillListContext::UserSlot(agent);
  if (slot >= SkillListContext::SKILL_LIST_USERS)
    LogMsg(1, "Skill list context: agent %u is neither the controlled character nor an active hero; defaults used",
           agent);
  return slot;
}

void Broadcast(uint32_t agent, const Key& k, bool expanded) {
  GmSkGroupExpanded msg = {agent, k.prefType, k.sortMethod, k.groupValue, expanded ? 1u : 0u};
  FrameBroadcastMessage(GM_SK_UI_GROUP_EXPANDED, &msg, nullptr);
}

bool HasBit(const UserSlotState& u, uint32_t attribute) {
  const uint32_t word = attribute / 32;
  return word < u.attribBits.size() && (u.attribBits[word] >> (attribute % 32) & 1);
}
// Grows the vector to reach the word. Attribute 35 gives word 1 and bit 3, so an empty vector
// becomes two words long. HasBit reads words past the end as clear, so growth never changes other
// answers.
void SetBit(UserSlotState* u, uint32_t attribute, bool on) {
  const uint32_t word = attribute / 32;
  if (word >= u->attribBits.size())
    u->attribBits.resize(word + 1, 0);
  const uint32_t bit = 1u << (attribute % 32);
  u->attribBits[word] = on ? (u->attribBits[word] | bit) : (u->attribBits[word] & ~bit);
}

}  // namespace

namespace SkillListContext {

// Slot 0 is the controlled character and a hero with index n gets slot n + 1, so index 2 lands in
// slot 3. SKILL_LIST_USERS means no slot, and callers must test for it before indexing s_users.
uint32_t UserSlot(uint32_t agent) {
  // Must come first: with no controlled character the getter can return 0, and agent 0 would then
  // match slot 0.
  if (!agent)
    return SKILL_LIST_USERS;
  if (agent == CharCliAgentGetControlled())
    return 0;
  const CharCliActiveHero* hero = CharCliGetActiveHero(agent);
  if (hero && hero->hero + 1 < SKILL_LIST_USERS)
    return hero->hero + 1;
  return SKILL_LIST_USERS;
}

bool GetGroupExpanded(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupValue) {
  const Key k = {prefType, sortMethod, groupValue};
  if (!agent || prefType == GM_CTL_SKILL_LIST_PREF_TYPES || !KeyIsSound(k))
    return true;
  const uint32_t slot = SlotOf(agent);
  if (slot >= SKILL_LIST_USERS)
    return DefaultExpanded(k);
  // Uses find because operator[] would insert a closed record for every group merely asked about.
  const auto& table = s_users[slot].expanded;
  auto        it    = table.find(k);
  return it == table.end() ? DefaultExpanded(k) : it->second;
}

void ToggleGroupExpanded(uint32_t agent, uint32_t prefType, uint32_t sortMethod, uint32_t groupValue) {
  const Key k = {prefType, sortMethod, groupValue};
  if (prefType == GM_CTL_SKILL_LIST_PREF_TYPES || !KeyIsSound(k))
    return;
  const uint32_t slot = SlotOf(agent);
  if (slot >= SKILL_LIST_USERS)
    return;
  // A first toggle stores the default and then flips it, so an untouched open group becomes a
  // record holding false. Later toggles flip the stored value.
  auto it = s_users[slot].expanded.try_emplace(k, DefaultExpanded(k)).first;
  it->second = !it->second;
  Broadcast(agent, k, it->second);
}

void SetGroupExpanded(uint32_t userSlot, uint32_t prefType, uint32_t sortMethod, uint32_t groupValue, bool expanded,
                      uint32_t agent) {
  const Key k = {prefType, sortMethod, groupValue};
  if (prefType == GM_CTL_SKILL_LIST_PREF_TYPES || !KeyIsSound(k))
    return;
  if (userSlot >= SKILL_LIST_USERS) {
    LogMsg(1, "Skill list context: user slot %u of agent %u is beyond the slots; nothing stored", userSlot, agent);
    return;
  }
  auto& table = s_users[userSlot].expanded;
  auto  it    = table.find(k);
  if (it == table.end()) {
    // Asking for the default of a group without a record changes nothing, so nothing is stored or
    // broadcast.
    if (expanded == DefaultExpanded(k))
      return;
    // Here the wanted state differs from the default, so the check below falls through to the
    // store and the broadcast.
    it = table.emplace(k, DefaultExpanded(k)).first;
  }
  if (it->second == expanded)
    return;
  it->second = expanded;
  Broadcast(agent, k, expanded);
}

// Acts only when the user goes between no points and some. Going from 0 to 3 opens the group and
// from 3 to 5 does nothing, so a group the user closed by hand stays closed. Dropping back to 0
// closes it.
void UpdateAttributeGroup(uint32_t agent, uint32_t attribute) {
  const uint32_t slot = UserSlot(agent);
  if (slot >= SKILL_LIST_USERS)
    return;
  if (attribute >= CHAR_ATTRIBS) {
    LogMsg(1, "Skill list context: attribute %u of agent %u is beyond the attributes; ignored", attribute, agent);
    return;
  }
  const CharCliAttribRecord* rec = CharCliGetAttrib(agent, attribute);
  // A missing attribute record counts as having no points.
  const bool                 has = rec && rec->baseValue > 0;
  if (has == HasBit(s_users[slot], attribute))
    return;
  SetBit(&s_users[slot], attribute, has);
  SetGroupExpanded(slot, 1, 0, attribute, has, agent);
}

void RefreshAttributeGroups(uint32_t agent) {
  // The test decrements after comparing, so the unsigned index runs from CHAR_ATTRIBS - 1 down to
  // 0 and stops there.
  for (uint32_t a = CHAR_ATTRIBS; a-- > 0;)
    UpdateAttributeGroup(agent, a);
}

void RefreshAll() {
  if (uint32_t controlled = CharCliAgentGetControlled())
    RefreshAttributeGroups(controlled);
  uint32_t index = 0;
  while (const CharCliActiveHero* hero = CharCliEnumActiveHeroes(&index))
    RefreshAttributeGroups(hero->agent);
}

void RefreshForPlayer(uint32_t agent, uint32_t player) {
  if (player && player == MissionCliGetPlayerId())
    RefreshAttributeGroups(agent);
}

// Bits and records must go together. If a bit stayed set, the next update would see no change and
// leave the group at its closed default. Nothing is broadcast here.
void Clear() {
  for (UserSlotState& u : s_users) {
    u.expanded.clear();
    u.attribBits.clear();
  }
}

uint32_t RecordCount(uint32_t userSlot) {
  return userSlot < SKILL_LIST_USERS ? (uint32_t)s_users[userSlot].expanded.size() : 0;
}

}  // namespace SkillListContext

// The game view's and the game UI context's calls.
void SkillListContextClear() { SkillListContext::Clear(); }
void SkillListRefreshAll() { SkillListContext::RefreshAll(); }
void SkillListContextRefresh(uint32_t agent, uint32_t player) { SkillListContext::RefreshForPlayer(agent, player); }
void SkillListContextUpdateAttribute(uint32_t agent, uint32_t attribute) {
  SkillListContext::UpdateAttributeGroup(agent, attribute);
}
