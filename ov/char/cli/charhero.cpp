// The hero pool, the active heroes and the pets.
#include "ov/char/cli/charhero.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/charcliint.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"

namespace {
// A plain value with no destructor, because vector inserts and erases copy entries about. The name
// is a heap string from StrDup, so code that drops or replaces an entry must FREE it by hand.
struct Pet {
  uint32_t agent, owner;
  wchar_t* name;
  uint32_t values[2];
  uint32_t aiMode, targetAgent;
};
}  // namespace

// Belongs to one CharCliContext, made on first need by State(true) and deleted by
// CharCliHeroReset. The sort orders noted below are what the binary searches in Lower rely on, so
// insert only at the position Lower returns.
struct CharCliHeroState {
  std::vector<CharCliHeroData>   heroes;  // sorted by hero
  std::vector<CharCliActiveHero> active;  // sorted by agent
  std::vector<Pet>               pets;    // sorted by agent
  // Frees the names of pets still listed at reset; the two hero lists hold no heap memory of their
  // own.
  ~CharCliHeroState() {
    for (Pet& p : pets)
      FREE(p.name);
  }
};

namespace {
// Null without a current context. With create false it is also null until something has been
// added, which readers treat as empty lists. Handlers that add entries pass true.
CharCliHeroState* State(bool create) {
  CharCliContext* context = CharCliGetContext();
  if (!context)
    return nullptr;
  if (!context->heroes && create)
    context->heroes = new CharCliHeroState;
  return context->heroes;
}

// Binary search for the first entry whose key is not below the given one: either the match or the
// place to insert. With agents 3, 7 and 9, key 7 yields the entry 7, while key 8 yields the entry
// 9, and inserting before that keeps the order.
template <typename T, typename K>
typename std::vector<T>::iterator Lower(std::vector<T>& v, uint32_t key, K keyOf) {
  return std::lower_bound(v.begin(), v.end(), key, [&](const T& e, uint32_t k) { return keyOf(e) < k; });
}
CharCliHeroData* HeroFind(uint32_t hero) {
  CharCliHeroState* s = State(false);
  if (!s)
    return nullptr;
  auto it = Lower(s->heroes, hero, [](const CharCliHeroData& h) { return h.hero; });
  // Lower may stop at a larger key or at the end, so the key is compared before the entry counts
  // as found. The pointer leads into the vector and holds only until heroes is next inserted into
  // or the state is deleted.
  return it != s->heroes.end() && it->hero == hero ? &*it : nullptr;
}
CharCliActiveHero* ActiveFind(uint32_t agent) {
  CharCliHeroState* s = State(false);
  if (!s)
    return nullptr;
  auto it = Lower(s->active, agent, [](const CharCliActiveHero& h) { return h.agent; });
  return it != s->active.end() && it->agent == agent ? &*it : nullptr;
}
Pet* PetFind(uint32_t agent) {
  CharCliHeroState* s = State(false);
  if (!s)
    return nullptr;
  auto it = Lower(s->pets, agent, [](const Pet& p) { return p.agent; });
  return it != s->pets.end() && it->agent == agent ? &*it : nullptr;
}

void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }
// The word travels as the pointer value itself, so a listener casts it back and must not
// dereference it.
void BroadcastWord(uint32_t id, uint32_t word) { FrameBroadcastMessage(id, reinterpret_cast<void*>((uintptr_t)word), nullptr); }

// Cuts the name to fit: with 20 characters of room, a 25-character name keeps its first 19 and the
// terminator lands at index 19. A null source gives an empty name.
void CopyName(wchar_t* to, const wchar_t* from) {
  uint32_t i = 0;
  for (; from && from[i] && i + 1 < CHAR_HERO_NAME_CHARS; ++i)
    to[i] = from[i];
  to[i] = 0;
}

// Shared by the deactivate message and the removal of an agent. The iterator must point at a real
// entry, so callers check with ActiveFind first.
void Deactivate(CharCliHeroState* s, std::vector<CharCliActiveHero>::iterator it) {
  // Copied before the erase, since the broadcast comes after it and the entry's place in the
  // vector is then gone or taken by the next one.
  const CharCliActiveHero copy = *it;
  // The pool entry survives and only loses its agent. If the pool lacks the hero, that is logged
  // and the active entry still goes.
  if (CharCliHeroData* h = HeroFind(copy.hero))
    h->agent = 0;
  else
    LogMsg(2, "HeroDeactivate (agent %d): Hero %d not in hero pool", (int)copy.agent, (int)copy.hero);
  s->active.erase(it);
  Broadcast(CHAR_UI_HERO_DEACTIVATED, &copy);
}
}  // namespace

// ---------------------------------------------------------------------------
// Readers.

const CharCliHeroData*   CharCliHeroDataFind(uint32_t hero) { return HeroFind(hero); }
const CharCliActiveHero* CharCliActiveHeroFind(uint32_t agent) { return ActiveFind(agent); }
uint32_t CharCliActiveHeroCount() {
  const CharCliHeroState* s = State(false);
  return s ? (uint32_t)s->active.size() : 0;
}
// The index is the caller's cursor, started at 0 and moved on by one per result. With two active
// heroes it returns entries 0 and 1, then null with the index left at 2. Adding or removing heroes
// between calls shifts positions, so entries can be skipped or repeated.
const CharCliActiveHero* CharCliActiveHeroEnum(uint32_t* index) {
  const CharCliHeroState* s = State(false);
  return s && *index < s->active.size() ? &s->active[(*index)++] : nullptr;
}
const CharCliHeroData* CharCliHeroDataEnum(uint32_t* index) {
  const CharCliHeroState* s = State(false);
  return s && *index < s->heroes.size() ? &s->heroes[(*index)++] : nullptr;
}
uint32_t CharCliHeroIsDisabled(uint32_t hero) {
  const CharCliHeroData* h = HeroFind(hero);
  return h ? (h->heroFlags & CHAR_HERO_DISABLED) : 0;
}
uint32_t CharCliPetEnum(uint32_t* index) {
  const CharCliHeroState* s = State(false);
  return s && *index < s->pets.size() ? s->pets[(*index)++].agent : 0;
}
// The outputs are written only when the pet exists. The name is the stored string, not a copy: a
// rename, a removal or a reset frees it.
bool CharCliPetGet(uint32_t agent, uint32_t* owner, const wchar_t** name, uint32_t* aiMode, uint32_t* target) {
  const Pet* p = PetFind(agent);
  if (!p)
    return false;
  *owner  = p->owner;
  *name   = p->name;
  *aiMode = p->aiMode;
  *target = p->targetAgent;
  return true;
}

// ---------------------------------------------------------------------------
// Messages.

void CharCliOnAiMode(uint32_t agent, uint32_t mode) {
  // The agent is looked up among heroes and pets independently, and one found in neither is
  // ignored without a log.
  if (CharCliActiveHero* a = ActiveFind(agent)) {
    a->aiMode = mode;
    Broadcast(CHAR_UI_HERO_AI_MODE, a);
  }
  if (Pet* p = PetFind(agent)) {
    p->aiMode                 = mode;
    // Pet is private to this source, so listeners get a small message instead of the entry. It
    // lives on the stack, and a listener that needs it later must copy it.
    const CharCliPetMsg msg   = {agent, mode};
    Broadcast(CHAR_UI_PET_AI_MODE, &msg);
  }
}

void CharCliOnTargetAgent(uint32_t agent, uint32_t target) {
  if (CharCliActiveHero* a = ActiveFind(agent)) {
    a->targetAgent = target;
    Broadcast(CHAR_UI_HERO_TARGET, a);
  }
  if (Pet* p = PetFind(agent)) {
    p->targetAgent          = target;
    const CharCliPetMsg msg = {agent, target};
    Broadcast(CHAR_UI_PET_TARGET, &msg);
  }
}

void CharCliOnHeroMovePoint(uint32_t agent, const PathPoint& position) {
  CharCliActiveHero* a = ActiveFind(agent);
  if (!a) {
    LogMsg(2, "CommandMoveToPoint (agent %d, point %f, %f): Hero not activated", (int)agent, (double)position.x,
           (double)position.y);
    return;
  }
  // The fourth member is stored as 0 whatever the caller passed, matching the zero in the message.
  a->movePoint                      = PathPoint{position.x, position.y, position.map, 0};
  const CharCliHeroMovePointMsg msg = {agent, position.x, position.y, position.map, 0};
  Broadcast(CHAR_UI_HERO_MOVE_POINT, &msg);
}

void CharCliOnHeroActivate(uint32_t hero, uint32_t agent, uint32_t inventoryId, uint32_t aiMode) {
  CharCliHeroState* s = State(true);
  // Duplicates are judged by agent, not by hero.
  if (ActiveFind(agent)) {
    LogMsg(2, "HeroActivate (hero %d, agent %d, inventoryId %d, aiMode %d): Hero already activated", (int)hero,
           (int)agent, (int)inventoryId, (int)aiMode);
    return;
  }
  CharCliHeroData* h = HeroFind(hero);
  if (!h) {
    LogMsg(2, "HeroActivate (hero %d, agent %d): Hero not in hero pool", (int)hero, (int)agent);
    return;
  }
  // Links the pool entry to its agent; Deactivate sets it back to 0. The pointer h stays good
  // through the insert below, which changes the other vector.
  h->agent = agent;
  auto it  = Lower(s->active, agent, [](const CharCliActiveHero& a) { return a.agent; });
  // The infinite coordinates stand until CharCliOnHeroMovePoint stores a real point, and the
  // target starts at 0.
  it       = s->active.insert(it, CharCliActiveHero{hero, agent, inventoryId, aiMode, {INFINITY, INFINITY, 0, 0}, 0});
  Broadcast(CHAR_UI_HERO_ACTIVATED, &*it);
}

void CharCliOnHeroDataAdd(uint32_t hero, uint32_t level, uint32_t v3, uint32_t v4, uint32_t v5, uint32_t v6,
                          uint32_t v7, uint32_t disabled, const uint32_t* lookItems, const uint32_t* lookColors,
                          uint32_t named, const wchar_t* name) {
  CharCliHeroState* s = State(true);
  if (HeroFind(hero)) {
    LogMsg(2, "HeroDataAdd (hero %d, level %d): Hero already added", (int)hero, (int)level);
    return;
  }
  // Zeroed first, so the agent is 0 until activation and the name is empty when named is 0.
  CharCliHeroData h = {};
  h.hero            = hero;
  h.level           = level;
  h.values8[0] = v3, h.values8[1] = v4;
  h.values32[0] = v5, h.values32[1] = v6;
  h.value7    = v7;
  // Any non-zero value becomes the single flag bit.
  h.heroFlags = disabled ? CHAR_HERO_DISABLED : 0;
  h.named     = named;
  // Either look array may be null, and its part of the look is then zeros.
  for (uint32_t i = 0; i < CHAR_HERO_LOOK_ITEMS; ++i) {
    h.lookItems[i]  = lookItems ? lookItems[i] : 0;
    h.lookColors[i] = lookColors ? lookColors[i] : 0;
  }
  if (named)
    CopyName(h.name, name);
  auto it = Lower(s->heroes, hero, [](const CharCliHeroData& d) { return d.hero; });
  it      = s->heroes.insert(it, h);
  Broadcast(CHAR_UI_HERO_ADDED, &*it);
}

void CharCliOnHeroDeactivate(uint32_t agent) {
  CharCliHeroState* s = State(false);
  if (!s || !ActiveFind(agent)) {
    LogMsg(2, "HeroDeactivate (agent %d): Hero not activated", (int)agent);
    return;
  }
  // ActiveFind has just succeeded, so Lower lands exactly on this agent's entry.
  Deactivate(s, Lower(s->active, agent, [](const CharCliActiveHero& a) { return a.agent; }));
}

void CharCliOnHeroDisable(uint32_t hero) {
  CharCliHeroData* h = HeroFind(hero);
  if (!h) {
    LogMsg(2, "HeroDisable (hero %d): Hero not in hero pool", (int)hero);
    return;
  }
  h->heroFlags |= CHAR_HERO_DISABLED;
  Broadcast(CHAR_UI_HERO_DISABLED, h);
}

void CharCliOnHeroEnable(uint32_t hero) {
  CharCliHeroData* h = HeroFind(hero);
  if (!h) {
    LogMsg(2, "HeroEnable (hero %d): Hero not in hero pool", (int)hero);
    return;
  }
  // Clears only the disabled bit. The broadcast goes out even if the hero was enabled already.
  h->heroFlags &= ~CHAR_HERO_DISABLED;
  Broadcast(CHAR_UI_HERO_ENABLED, h);
}

void CharCliOnHeroValue(uint32_t hero, uint32_t value) {
  CharCliHeroData* h = HeroFind(hero);
  if (!h) {
    LogMsg(2, "HeroEnable (hero %d): Hero not in hero pool", (int)hero);
    return;
  }
  // The same field that CharCliOnHeroDataAdd fills from v6.
  h->values32[1] = value;
  Broadcast(CHAR_UI_HERO_VALUE, h);
}

// Goes from the agent through its active entry to the pool entry, where the level is kept. An
// agent that is no active hero is passed over silently, and nothing is broadcast.
void CharCliHeroSetLevel(uint32_t agent, uint32_t level) {
  const CharCliActiveHero* a = ActiveFind(agent);
  if (!a)
    return;
  CharCliHeroData* h = HeroFind(a->hero);
  if (!h) {
    LogMsg(2, "HeroSetLevel (agent %d, level %d): Hero not in hero pool", (int)agent, (int)level);
    return;
  }
  h->level = level;
}

namespace {
// An equipped item's look: its model file id with its second type byte
// above, and its packed colour; 0 and 0 for an empty slot.
void ItemLook(uint32_t item, uint32_t* look, uint32_t* color) {
  // Slot 0 items and items without data both end as look 0 and colour 0. For example, model file
  // 0x1234 with colour byte 2 gives 0x21234.
  const ItemCliData* d = item ? ItemCliGetData(item) : nullptr;
  *look                = d ? d->modelFileId | (uint32_t)d->colorByte << 16 : 0;
  *color               = d ? d->packedColor : 0;
}
}  // namespace

// Builds the look in layers: worn items first, then costume parts written over them, so the order
// matters. Nothing is broadcast.
void HeroSetPlayerLook(uint32_t hero, uint32_t enable) {
  CharCliHeroData* h = HeroFind(hero);
  if (!h) {
    LogMsg(2, "HeroEnable (hero %d): Hero not in hero pool", (int)hero);
    return;
  }
  h->named = enable;
  if (!enable) {
    MemZero(h->lookItems, sizeof(h->lookItems));
    MemZero(h->lookColors, sizeof(h->lookColors));
    return;
  }
  const uint32_t owner = ItemCliGetInventoryAgent();
  if (!owner)
    return;
  for (uint32_t i = 0; i < CHAR_HERO_LOOK_ITEMS; ++i) {
    uint32_t visible;
    // Look entry i shows equipment slot 2 + i, so entries 0 to 4 cover slots 2 to 6.
    ItemLook(ItemCliGetEquippedItem(owner, 2 + i, &visible), &h->lookItems[i], &h->lookColors[i]);
  }
  // Costume parts exist for the ten professions only: none (0) and the
  // "none" value 11 have no row in the costume tables.
  const uint32_t primary = CharCliGetPrimaryProfession(CharCliAgentGetControlled());
  const uint32_t flags   = CharCliGetDisplayFlags();
  if (primary >= 1 && primary < CHAR_PROFESSIONS) {
    // The costume lookups take the profession counted from 0, so profession 1 becomes 0.
    const uint32_t p = primary - 1;
    uint32_t       visible;
    const uint32_t bodyItem = ItemCliGetEquippedItem(owner, 7, &visible);
    const ItemCliData* body = bodyItem ? ItemCliGetData(bodyItem) : nullptr;
    if ((flags & 0x10) && body) {
      // Set 0 means the item belongs to no body set, and the worn items' look then stays.
      if (const uint32_t set = ConstCostumeFindBodySet(body->modelFileId, p)) {
        // Part 0 replaces look entry 3, part 1 entry 1, part 2 entry 4 and part 3 entry 0. Entry 2
        // is left out because the hat has it.
        static constexpr uint32_t kLookOfPart[COSTUME_BODY_SLOTS] = {3, 1, 4, 0};  // parts 0..3
        for (uint32_t part = 0; part < COSTUME_BODY_SLOTS; ++part) {
          h->lookItems[kLookOfPart[part]]  = ConstCostumeGetBody(set, part, p) | (uint32_t)body->colorByte << 16;
          h->lookColors[kLookOfPart[part]] = body->packedColor;
        }
      }
    }
    const uint32_t hatItem = ItemCliGetEquippedItem(owner, 8, &visible);
    const ItemCliData* hat = hatItem ? ItemCliGetData(hatItem) : nullptr;
    if ((flags & 0x40) && hat) {
      if (const uint32_t set = ConstCostumeFindHatSet(hat->modelFileId, p)) {
        // Entry 2 came from equipment slot 4. The model comes from the costume table, while the
        // colours come from the hat item.
        h->lookItems[2]  = ConstCostumeGetHat(set, p) | (uint32_t)hat->colorByte << 16;
        h->lookColors[2] = hat->packedColor;
      }
    }
  } else if (flags & 0x50) {
    // Logged only if the flags ask for a body (0x10) or a hat (0x40); otherwise no costume was
    // due.
    LogMsg(2, "HeroSetPlayerLook (hero %d): no costume parts for profession %d", (int)hero, (int)primary);
  }
  CopyName(h->name, CharCliGetPlayerCharName(MissionCliGetPlayerId()));
}

void CharCliOnPetAdd(uint32_t agent, uint32_t owner, const wchar_t* name, uint32_t value1, uint32_t value2,
                     uint32_t aiMode) {
  CharCliHeroState* s = State(true);
  if (PetFind(agent)) {
    LogMsg(2, "PetAdd (agent %d, aiMode %d): Pet already added", (int)agent, (int)aiMode);
    return;
  }
  auto it = Lower(s->pets, agent, [](const Pet& p) { return p.agent; });
  // The list keeps its own copy of the name, an empty one for null, and the target starts at 0.
  s->pets.insert(it, Pet{agent, owner, StrDup(name ? name : L""), {value1, value2}, aiMode, 0});
  const CharCliPetMsg msg = {agent, aiMode};
  Broadcast(CHAR_UI_PET_ADDED, &msg);
}

void CharCliOnPetRemove(uint32_t agent) {
  CharCliHeroState* s = State(false);
  if (!s || !PetFind(agent)) {
    LogMsg(2, "PetRemove (agent %d): Pet not added", (int)agent);
    return;
  }
  auto it = Lower(s->pets, agent, [](const Pet& p) { return p.agent; });
  // Must precede the erase, which would drop the only pointer to the name.
  FREE(it->name);
  s->pets.erase(it);
  BroadcastWord(CHAR_UI_PET_REMOVED, agent);
}

void CharCliOnPetRename(uint32_t agent, const wchar_t* name) {
  Pet* p = PetFind(agent);
  if (!p) {
    LogMsg(2, "PetRename (agent %d): Pet data not reported", (int)agent);
    return;
  }
  // Freed before the new copy is made, so the argument must not be the string CharCliPetGet
  // returned for this pet.
  FREE(p->name);
  p->name = StrDup(name ? name : L"");
  BroadcastWord(CHAR_UI_PET_RENAMED, agent);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliHeroRemoveAgent(CharCliContext* context, uint32_t agent) {
  // ActiveFind and PetFind search the current context while the erases work on the one passed in,
  // so both must be the same. Unlike the message handlers, this logs nothing for an agent that is
  // neither hero nor pet.
  if (!context || !context->heroes)
    return;
  CharCliHeroState* s = context->heroes;
  if (ActiveFind(agent))
    Deactivate(s, Lower(s->active, agent, [](const CharCliActiveHero& a) { return a.agent; }));
  if (PetFind(agent)) {
    auto it = Lower(s->pets, agent, [](const Pet& p) { return p.agent; });
    FREE(it->name);
    s->pets.erase(it);
    BroadcastWord(CHAR_UI_PET_REMOVED, agent);
  }
}

void CharCliHeroReset(CharCliContext* context) {
  if (!context)
    return;
  // The destructor frees the pet names. With the pointer null again, readers see empty lists and
  // the next State(true) starts afresh. Listeners get no removal messages.
  delete context->heroes;
  context->heroes = nullptr;
}
