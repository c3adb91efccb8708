// Recording doubles and synthetic tables for the creation context's tests.
#include "ov/ui/game/charcreate/testing/crctx_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "base/os/clock.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/frame/frame.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/uiicon.h"

namespace {

std::vector<std::string>     s_calls;
uint32_t                     s_now;
std::map<uint32_t, uint32_t> s_itemSlot;
uint32_t                     s_agent;
uint32_t                     s_worn[9];

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format.
void Call(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Call(const char* format, ...) {
  char    text[128];
  va_list args;
  va_start(args, format);
  // Text longer than 127 characters is cut, never written past the buffer.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  s_calls.push_back(text);
}

uint32_t ScriptedClock() { return s_now; }

// Race 3 and up or profession 0 has no colours; other pairs have 2 to 7. Race 1 with profession 2
// gives (3 + 2) % 6 + 2 = 7.
unsigned HairCount(unsigned race, unsigned prof) { return race < 3 && prof ? (race * 3 + prof) % 6 + 2 : 0; }
unsigned SkinCount(unsigned race, unsigned prof) { return race < 3 && prof ? (race * 2 + prof * 3) % 5 + 1 : 0; }

// Adds up the counts of the pairs before this one, race by race, as if their entries lay end to
// end in one table. For hair, race 0 has 0 entries for profession 0 and 3 for profession 1, so
// profession 2 starts at index 3. A pair outside the 4 x 11 grid gets the total.
unsigned First(unsigned (*count)(unsigned, unsigned), unsigned race, unsigned prof) {
  unsigned at = 0;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned p = 0; p < 11; ++p) {
      if (r == race && p == prof)
        return at;
      at += count(r, p);
    }
  return at;
}

// One row per sex. Hair and skin lookups both point into these rows, so a test can tell entries
// apart by their position, not by their content.
ConstColorEntry s_entries[2][CONST_HAIR_COLORS];

}  // namespace

namespace CrDoubles {

void Reset() {
  s_calls.clear();
  s_itemSlot.clear();
  s_agent = 0;
  for (uint32_t& item : s_worn)
    item = 0;
  // This is 4096 ms before the wrap: advancing by 4096 brings the clock to 0, so elapsed times
  // must be worked out by unsigned subtraction to hold across it.
  s_now = 0xFFFFF000u;
  ExeTimeSetTestClock(ScriptedClock);
}

std::vector<std::string>& Calls() { return s_calls; }

std::vector<std::string> Take() {
  std::vector<std::string> calls;
  calls.swap(s_calls);
  return calls;
}

void     SetNow(uint32_t ms) { s_now = ms; }
void     Advance(uint32_t ms) { s_now += ms; }
uint32_t Now() { return s_now; }

void SetItemSlot(uint32_t item, uint32_t equipSlot) { s_itemSlot[item] = equipSlot; }

void SetInventory(uint32_t agent, const uint32_t (&items)[9]) {
  s_agent = agent;
  for (unsigned i = 0; i < 9; ++i)
    s_worn[i] = items[i];
}

}  // namespace CrDoubles

// --- Recorded calls ---------------------------------------------------------

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  // Data is taken as the address of a 32-bit word, not as the value itself, and is read during the
  // call. A sender that casts a number to a pointer would crash here.
  if (data)
    Call("Broadcast 0x%08X %u", msgId, *static_cast<const uint32_t*>(data));
  else
    Call("Broadcast 0x%08X", msgId);
}
void CharCliCreateRequest94(uint32_t chapter, uint32_t profession) {
  Call("CreateRequest94 %u %u", chapter, profession);
}
void ItemCliSetEquipColor(uint32_t equipSlot, uint32_t color) { Call("SetEquipColor %u %u", equipSlot, color); }
void PrefSetFlag(uint32_t pref, uint32_t value) { Call("PrefSetFlag %u %u", pref, value); }
void TextSetPlayerSex(uint32_t sex) { Call("TextSetPlayerSex %u", sex); }
void SndMusicSetMode(uint32_t mode, uint32_t value) { Call("SndMusicSetMode %u 0x%08X", mode, value); }
void UiIconForgetItem(uint32_t item) { Call("UiIconForgetItem %u", item); }

// --- Items ------------------------------------------------------------------

uint32_t ItemCliGetEquippedSlot(uint32_t item) {
  auto it = s_itemSlot.find(item);
  return it == s_itemSlot.end() ? ITEM_EQUIP_SLOTS : it->second;
}
uint32_t ItemCliGetInventoryAgent() { return s_agent; }
uint32_t ItemCliGetEquippedItem(uint32_t agent, uint32_t equipSlot, uint32_t* flags) {
  *flags = 0;
  // Any agent other than the one given to SetInventory wears nothing, and a slot past the ninth
  // reads as empty.
  return agent == s_agent && equipSlot < 9 ? s_worn[equipSlot] : 0;
}

// --- Synthetic tables -------------------------------------------------------

const uint16_t* CompositeGetIdList(uint32_t kind, uint32_t race, uint32_t prof, uint32_t* count) {
  // The counts below reach at most 4 for kinds 10 and 11 and 6 for kinds 12 and 13, so they stay
  // inside these eight ids. The list is the same for each kind; only its length differs.
  static const uint16_t kIds[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  if (kind == 10 || kind == 11)
    *count = (race * 3 + prof + kind) % 5;
  else if (kind == 12 || kind == 13)
    *count = (race + prof * 2 + kind) % 6 + 1;
  else
    *count = 0;
  return *count ? kIds : nullptr;
}

const ConstColorEntry* ConstColorHairGetInfo(unsigned race, unsigned sex, unsigned prof, unsigned* count) {
  *count = HairCount(race, prof);
  // The pointer is not null even when the count is 0; it then points where the next pair's entries
  // begin, so callers must go by the count.
  return &s_entries[sex ? 1 : 0][First(HairCount, race, prof)];
}
const ConstColorEntry* ConstColorSkinGetInfo(unsigned race, unsigned sex, unsigned prof, unsigned* count) {
  *count = SkinCount(race, prof);
  return &s_entries[sex ? 1 : 0][First(SkinCount, race, prof)];
}
unsigned ConstColorHairGetFirst(unsigned race, unsigned prof) { return First(HairCount, race, prof); }
unsigned ConstColorSkinGetFirst(unsigned race, unsigned prof) { return First(SkinCount, race, prof); }
uint32_t ConstColorHairGetFlags(unsigned index) {
  // Both bits vary separately with the index: index 3 gives 15 % 11 = 4 and 3 % 3 = 0, so flags 3,
  // while index 1 gives 0.
  return (index * 5 % 11 < 5 ? 1 : 0) | (index % 3 == 0 ? 2 : 0);
}
uint32_t ConstColorSkinGetFlags(unsigned index) { return (index * 3 % 7 < 3 ? 1 : 0) | 4; }

uint32_t ConstCharGetAppearance(uint32_t aspect, uint32_t race, uint32_t prof, uint32_t sex) {
  // Values run from 2 to 6. Aspect 1, race 2, profession 3, sex 1 gives 12 % 5 + 2 = 4.
  return (aspect * 2 + race * 3 + prof + sex) % 5 + 2;
}
uint32_t ConstCharJoinHairColor(uint32_t prof, uint32_t index, uint32_t chapter) {
  // Chapter 0 passes the index through. Otherwise index 4 in chapter 2 for profession 1 gives (12
  // + 10 + 1) % 31 = 23; indexes 0 to 30 map to different results, as 3 and 31 share no factor.
  return chapter ? (index * 3 + chapter * 5 + prof) % 31 : index;
}
uint32_t ConstCharJoinHairStyle(uint32_t prof, uint32_t sex, uint32_t index, uint32_t chapter) {
  return chapter ? (index * 5 + chapter * 7 + prof + sex) % 61 : index;
}
uint32_t ConstCharJoinSkinColor(uint32_t prof, uint32_t index, uint32_t chapter) {
  return chapter ? (index * 2 + chapter * 3 + prof) % 29 : index;
}
uint32_t ConstCharGetProfessionChapter(uint32_t prof) {
  // Professions 7 and 8 belong to chapter 2, 9 and 10 to chapter 3; the others, and numbers out of
  // range, answer 0.
  static const uint32_t kChapter[11] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3};
  return prof < 11 ? kChapter[prof] : 0;
}
uint32_t ConstItemColorGetStarter(unsigned index) {
  static const uint32_t kColors[8] = {9, 2, 3, 4, 5, 6, 7, 8};
  return index < 8 ? kColors[index] : 0;
}
