// Doubles of the game controls' neighbours (gmctl_doubles.h).
#include "ov/ui/game/controls/testing/gmctl_doubles.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "base/rtl/handle.h"
#include "ov/account/acctcli.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/uiart.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/uitip.h"

namespace GmCtlDoubles {
// Stands in for the functions the game controls call in the clients, agent view, tooltip, clock
// and progress bar, so that tests run the controls without those modules. Answers are read from
// the one State that S() holds, which a test fills through S() or the header's shorthands before
// it drives a control. Several of the functions also append a text line to the state's call list,
// which the test then searches with Count and Find. Records returned by pointer mostly live in
// shared static storage, so a later query of the same kind overwrites them. Reset() belongs
// between tests.
State& S() {
  static State s;
  return s;
}
// Replaces the whole state, so pointers and references into its maps, such as a row from
// ConstSkillFind, end here. The program clock is kept outside State and retains its time.
void Reset() { S() = State(); }
// Lines longer than 255 characters are cut by vsnprintf. The arguments must match the format, as
// with printf.
void Call(const char* format, ...) {
  char    line[256];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  S().calls.push_back(line);
}
// Matches by prefix, not by whole line: "bar value 1" also counts "bar value 10", and an empty
// prefix counts every line.
size_t Count(const std::string& prefix) {
  size_t n = 0;
  for (const std::string& c : S().calls)
    n += c.compare(0, prefix.size(), prefix) == 0;
  return n;
}
// Answers the index of the first match, or -1. Comparing two indices tells a test which call came
// first.
int Find(const std::string& prefix) {
  for (size_t i = 0; i < S().calls.size(); ++i)
    if (S().calls[i].compare(0, prefix.size(), prefix) == 0)
      return (int)i;
  return -1;
}
// Reads exactly two characters. The name {0x101, 0x100} gives 1 + 0 * 0xFF00 + 1 = 2; the final 1
// undoes the id - 1 of the encoding.
uint32_t FileIdOf(const wchar_t* name) {
  return (uint32_t)(name[0] - 0x100) + (uint32_t)(name[1] - 0x100) * 0xFF00 + 1;
}
// T is deduced from the map and from the fallback, so the two must agree exactly; that is why
// callers with uint32_t values pass 0u. Uses find rather than operator[], so a query never adds an
// entry to the state.
template <class T>
T Lookup(const std::map<uint32_t, T>& m, uint32_t key, T fallback) {
  auto it = m.find(key);
  return it == m.end() ? fallback : it->second;
}
}  // namespace GmCtlDoubles

using namespace GmCtlDoubles;

// Files (names are the archive's own, FileIdToName).
bool FileExists(HArchive, uint32_t id, unsigned) { return S().presentFiles.count(id) != 0; }

// Constants.
const ConstSkill* ConstSkillFind(uint32_t skill) {
  // The row is the map's own element, so it stays valid while other skills are added, until it is
  // erased or Reset runs.
  auto it = S().skills.find(skill);
  return it == S().skills.end() ? nullptr : &it->second;
}
// For callers that need the row to exist: a missing skill asserts here, where ConstSkillFind
// answers null.
const ConstSkill* ConstSkillGet(uint32_t skill) {
  const ConstSkill* row = ConstSkillFind(skill);
  ASSERTMSG(row, "skill");
  return row;
}
const int32_t* ConstSkillGetEnergy(uint32_t energyIndex) {
  // The values do not rise steadily: index 11 gives 35, index 12 gives 25 and index 13 gives 40.
  // An index must not be taken for a cost or used to compare costs.
  static const int32_t kEnergy[SKILL_ENERGY_ENTRIES] = {0, 1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 35, 25, 40, 45, 50, 55, 60, -1};
  ASSERT(energyIndex < SKILL_ENERGY_ENTRIES);
  return &kEnergy[energyIndex];
}

// Clients.
bool     MissionCliIsAltContentTerritory() { return S().altTerritory; }
bool     MissionCliIsObserver() { return S().observer; }
uint32_t CharCliAgentGetControlled() { return S().controlled; }
// An inventory counts as known when some agent in bagOf has it. An unknown one is noted in the
// call list and the lookup still goes on, so a test finds a mixed-up id by counting "equipment of
// unknown inventory".
uint32_t ItemCliGetEquippedItem(uint32_t inventory, uint32_t slot, uint32_t* outVisible) {
  // The item client knows inventories only (an agent's id finds none).
  if (!std::any_of(S().bagOf.begin(), S().bagOf.end(), [&](const auto& b) { return b.second == inventory; }))
    Call("equipment of unknown inventory %u", inventory);
  if (outVisible)
    *outVisible = 1;
  // Slot 0 alone can hold an item; other slots answer 0, yet still report visible.
  return slot == 0 ? Lookup(S().weaponItem, inventory, 0u) : 0;
}
// An item exists through Items() alone; an entry in itemType does not make it valid.
bool               ItemCliValidate(uint32_t item) { return Items().count(item) != 0; }
// Answers one shared record, refilled on each call, so two items cannot be compared through two
// returned pointers. An unknown item gives a record with no model file or flags rather than null,
// and the type is cut to 8 bits.
const ItemCliData* ItemCliGetData(uint32_t item) {
  static ItemCliData data;
  data      = {};
  data.type = (uint8_t)Lookup(S().itemType, item, 0u);
  auto it   = Items().find(item);
  if (it != Items().end()) {
    data.modelFileId = it->second.modelFileId;
    data.flags       = it->second.flags;
  }
  return &data;
}

// Agent view.
uint32_t AvGetTarget() { return S().target; }
// An agent exists once it has an allegiance entry, whatever the value. Agent 0 is refused even
// with an entry.
bool     AvValidate(uint32_t agent) { return agent && S().allegiance.count(agent); }
// Agents without an entry answer 7, not 0, so a test that depends on allegiance has to set it.
uint32_t AvGetAllegiance(uint32_t agent) { return Lookup(S().allegiance, agent, 7u); }
uint32_t AvGetComboState(uint32_t agent) { return Lookup(S().comboState, agent, 0u); }
uint32_t AvGetCharFlags(uint32_t agent) { return Lookup(S().charFlags, agent, 0u); }

// Game windows.
uint32_t       GmItemGetAgentBag(uint32_t agent) { return Lookup(S().bagOf, agent, 0u); }
// Encodes whole quarters of a second, cut down rather than rounded: 0.75 gives 3, and 1.6 gives 6
// from 6.4.
const wchar_t* GmSkFormatFraction(float seconds) {
  return TextEncodeF(4, TEXT_PARAM_NUM1, (uint32_t)(seconds * 4), 0);
}
// Active heroes and attributes.
namespace {
// Storage for the answers of CharCliGetActiveHero and CharCliGetAttrib. Each call overwrites the
// previous answer, so callers must not hold on to the pointer across calls.
CharCliActiveHero s_hero;
CharCliAttribRecord s_attrib;
}  // namespace
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  auto it = S().activeHeroes.find(agent);
  if (it == S().activeHeroes.end())
    return nullptr;
  // Clears the fields left from the previous answer before the agent and hero are filled in.
  s_hero       = CharCliActiveHero{};
  s_hero.agent = agent;
  s_hero.hero  = it->second;
  return &s_hero;
}
// Start with *index at 0 and call until null. With heroes on agents 5 and 9, index 0 answers agent
// 5, index 1 answers agent 9, and index 2 answers null and stays 2. The order is the map's, by
// ascending agent id, not the order of insertion.
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index) {
  auto it = S().activeHeroes.begin();
  // The minimum stops an index past the end at end(); advancing further would be undefined.
  std::advance(it, std::min<size_t>(*index, S().activeHeroes.size()));
  if (it == S().activeHeroes.end())
    return nullptr;
  ++*index;
  return CharCliGetActiveHero(it->first);
}
const CharCliAttribRecord* CharCliGetAttrib(uint32_t agent, uint32_t attrib) {
  Call("CharCliGetAttrib %u %u", agent, attrib);
  // The key packs both ids: agent 3 with attribute 20 is 3 * 256 + 20 = 788, so attributes must
  // stay below 256. A missing entry gives a record with 0 points, never null.
  s_attrib = CharCliAttribRecord{attrib, Lookup(S().attribPoints, (agent << 8) | attrib, 0), 0, 0, 1};
  return &s_attrib;
}
uint32_t MissionCliGetPlayerId() { return S().playerId; }

// Descriptions name what they were asked for; the level is the agent's.
const wchar_t* GmSkGetTypeName(uint32_t skill) {
  // Skill 5 gives 5012, which keeps type names apart from the numbers the two descriptions encode
  // for the same skill.
  return TextEncodeF(4, TEXT_PARAM_NUM1, skill * 1000 + 12, 0);
}
const wchar_t* GmSkDescribeFull(uint32_t skill, uint32_t level) {
  // Skill 5 at level 12 encodes 512, so the shown text proves both arguments. Levels must stay
  // below 100 to remain readable this way.
  Call("GmSkDescribeFull %u %u", skill, level);
  return TextEncodeF(4, TEXT_PARAM_NUM1, skill * 100 + level, 0);
}
const wchar_t* GmSkDescribeShort(uint32_t skill) {
  Call("GmSkDescribeShort %u", skill);
  return TextEncodeF(4, TEXT_PARAM_NUM1, skill, 0);
}
// The skill term is always 0 and merely uses the parameter: an agent has the same level for all
// skills, 0 if none was set.
uint32_t GmSkGetAgentLevel(uint32_t skill, uint32_t agent) { return Lookup(S().skillLevel, agent, 0u) + skill * 0; }

// Skills are allowed unless listed, so an untouched state allows them all.
bool GmSkIsAllowed(uint32_t skill) { return !S().disallowed.count(skill); }
// The skill tooltip: records its parameter when the frame system makes it.
int GmTipSkillProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Only creation with a parameter is recorded. Every message, creation included, still goes on to
  // the next procedure.
  if (hdr->msgId == FRAME_MSG_CREATE) {
    const auto* c = static_cast<const FrameCreateRecord*>(data);
    if (const auto* p = reinterpret_cast<const TipSkillMsgCreate*>(c->createParam))
      Call("GmTipSkill %u %u %u %u", p->skill, p->flags, p->powerType, p->agent);
  }
  return FrameCallNextProc(hdr, data, result);
}
// Allocated by GmClockCreate and owned by the caller until GmClockDestroy.
struct GmClock {
  float elapsed, total;
};
GmClock* GmClockCreate(uint32_t sortValue) {
  Call("GmClockCreate %u", sortValue);
  // Starts at 0 of 0, so advancing it before GmClockSetTime answers false at once.
  return new GmClock{0, 0};
}
void GmClockDestroy(GmClock* clock) {
  Call("GmClockDestroy");
  delete clock;
}
void GmClockSetTime(GmClock* clock, float elapsedSeconds, float seconds) {
  // The clock's own precondition.
  ASSERTMSG(elapsedSeconds <= seconds, "elapsedSeconds <= seconds");
  Call("GmClockSetTime %g %g", (double)elapsedSeconds, (double)seconds);
  *clock         = {elapsedSeconds, seconds};
  // The state mirrors whichever clock was set or advanced last; it does not tell several clocks
  // apart, and it outlives the clock.
  S().clockElapsed = elapsedSeconds;
  S().clockTotal   = seconds;
}
// Stops at the total and answers whether time is left. At 1 of 2.5 seconds, advancing by 1 gives 2
// and true; advancing by 1 again gives 2.5 and false. It adds no line to the call list.
bool GmClockAdvance(GmClock* clock, float seconds) {
  clock->elapsed = clock->elapsed + seconds < clock->total ? clock->elapsed + seconds : clock->total;
  S().clockElapsed = clock->elapsed;
  return clock->elapsed < clock->total;
}
// Only the rectangle is recorded. The answer is always null, so callers must cope with a clock
// that has no model.
HGrModel GmClockBuildModel(GmClock*, const MathRect& rect) {
  Call("GmClockBuildModel %g %g %g %g", (double)rect.x0, (double)rect.y0, (double)rect.x1, (double)rect.y1);
  return nullptr;
}

// The game progress bar: value, range, rate, flash and colour recorded.
int UiCtlProgressFlashProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The value, range and colour messages carry their number in the data pointer itself, so it must
  // not be dereferenced for them. The speed message carries a pointer to a float and the measure
  // message a record.
  const uintptr_t value = reinterpret_cast<uintptr_t>(data);
  switch (hdr->msgId) {
    case CTL_PROGRESS_MSG_GET_CURRENT:
      *static_cast<uint32_t*>(result) = S().barValue;
      return 1;
    case CTL_PROGRESS_MSG_GET_MAX:
      *static_cast<uint32_t*>(result) = S().barRange;
      return 1;
    // Stored as sent, without clamping to the range, so value and range may arrive in either
    // order.
    case CTL_PROGRESS_MSG_SET_CURRENT:
      S().barValue = (uint32_t)value;
      Call("bar value %u", (uint32_t)value);
      return 1;
    case CTL_PROGRESS_MSG_SET_MAX:
      S().barRange = (uint32_t)value;
      Call("bar range %u", (uint32_t)value);
      return 1;
    case CTL_PROGRESS_MSG_SET_SPEED:
      Call("bar rate %g", (double)*static_cast<const float*>(data));
      return 1;
    case UI_CTL_PROGRESS_FLASH_MSG_FLASH:
      Call("bar flash");
      return 1;
    case UI_CTL_PROGRESS_FLASH_MSG_SET_COLOR:
      Call("bar colour %08X", (uint32_t)value);
      return 1;
    case FRAME_MSG_MEASURE: {
      // A fixed size whatever space is offered, which makes layouts around the bar predictable.
      auto* m    = static_cast<FrameMeasureRecord*>(data);
      m->size[0] = 50;
      m->size[1] = 6;
      return 1;
    }
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// The tooltip and the highlight art.
int UiTipSourceProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// Records the call even when nothing is to be drawn. The model pointer is never written, so after
// a true answer the caller still has whatever it put there.
bool UiArtDrawHighlight(FrameId, const MathRect& rect, uint32_t layer, bool selected, bool highlighted, HGrModel*) {
  Call("highlight %g %g layer %u selected %d hovered %d", (double)rect.x1, (double)rect.y1, layer, selected,
       highlighted);
  return selected || highlighted;
}

// Item, account and composite queries.
uint32_t ItemCliGetQuantity(uint32_t item) { return Items().count(item) ? Items().at(item).quantity : 0; }
// Names are text 100 + item with the count and the level as numbers;
// descriptions text 200 + item, or none for items from 900 on.
void ItemCliGetNameEx(uint32_t item, uint32_t, uint32_t count, uint32_t level, const wchar_t** outName,
                      const wchar_t** outDescription) {
  // Level 0 leaves the level parameter out. Item 41 with count 3 is text 141 with the number 3; at
  // level 17 it is text 141 with 3 and 17.
  if (outName)
    *outName = level ? TextEncodeF(100 + item, TEXT_PARAM_NUM1, count, TEXT_PARAM_NUM1 + 1, level, 0)
                     : TextEncodeF(100 + item, TEXT_PARAM_NUM1, count, 0);
  if (outDescription)
    *outDescription = item >= 900 ? nullptr : TextEncode(200 + item);
}
// Gives the same text as ItemCliGetNameEx does at level 0, so the two ways to a name agree.
const wchar_t* ItemCliComposeName(uint32_t item, uint32_t, uint32_t quantity) {
  return TextEncodeF(100 + item, TEXT_PARAM_NUM1, quantity, 0);
}
// Index 5 gives name 305 and description 306. Unlike ItemCliGetNameEx, both outputs are required.
void ItemCliGetPvpItemName(uint32_t pvpItem, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  *outName        = TextEncode(300 + pvpItem);
  *outDescription = TextEncode(301 + pvpItem);
}
void AccountCliUnlockGet(uint32_t unlock, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  *outName        = TextEncode(400 + unlock);
  *outDescription = TextEncode(401 + unlock);
}
// A composite without an entry answers 0 rather than failing.
uint32_t CompositeGetGeometry(uint32_t compositeId) {
  return Geometry().count(compositeId) ? Geometry().at(compositeId) : 0;
}

namespace {
HGrTexture FileTexture(uint32_t fileId) {
  // Room for the two characters of a file name and its terminator.
  wchar_t name[3];
  FileIdToName(fileId, name);
  return GrTextureLoad(name, 0);
}
}  // namespace

// Icons: the item's model file as a texture.
HGrTexture UiIconGetItemTexture(uint32_t itemId) {
  // Null for an unknown item, which lets tests take the path without an icon.
  return Items().count(itemId) ? FileTexture(Items().at(itemId).modelFileId) : nullptr;
}
HGrTexture UiIconGetPvpItemTexture(uint32_t pvpIndex, uint32_t) {
  // The bases 600000 and 700000 give the two icon kinds separate file ids, so the loaded file
  // shows which function was asked and with which index. An index past the table gives null.
  return pvpIndex < ITEM_PVP_ITEM_COUNT ? FileTexture(600000 + pvpIndex) : nullptr;
}
HGrTexture UiIconGetUnlockTexture(uint32_t unlockIndex) {
  return unlockIndex < ITEM_PVP_UNLOCK_COUNT ? FileTexture(700000 + unlockIndex) : nullptr;
}

// The credits module: records the call and selects the chapter in the
// browser's drop list.
void CreditsShowChapter(FrameId credits, uint32_t chapter) {
  // Goes into the same list that Call writes to, so Count and Find see it.
  Calls().push_back("CreditsShowChapter " + std::to_string(chapter));
  // Chapters count from 1 and list entries from 0: chapter 3 selects entry 2. The chapter must
  // therefore be at least 1.
  if (FrameId chapters = FrameGetChild(credits, 1))
    CtlDropListSetSelection(chapters, chapter - 1);
}

// The program clock, set by the tests.
namespace {
uint32_t s_ms;
}
// The time moves only through this call, so a test controls every interval a control measures.
void     TimeTestSetMs(uint32_t ms) { s_ms = ms; }
uint32_t TimeGetMs() { return s_ms; }

// Items of ids from 40 to 49 are in the player's inventory; the controlled
// character is of level 17.
uint32_t ItemCliIsInInventory(uint32_t item) { return item >= 40 && item < 50; }
void     CharCliGetSecondaryAndLevel(uint32_t* secondaryProfession, uint32_t* level) {
  *secondaryProfession = 0;
  *level               = 17;
}
