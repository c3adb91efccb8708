// Money's rules and item moves on doubles of the item and character
// clients, against the tables of testdata/gen_gold_cases.py and
// testdata/gen_items.py.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/sound/snd.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charrequest.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmposseroster.h"
#include "ov/ui/game/gmtradecart.h"

namespace {

// ---- the world of gen_items.py ----
struct ItemRow {
  // What the item client's doubles report for one item. ownBagSlot and bagCount describe the item
  // as a bag itself; ownerInventory is an inventory id, not an agent.
  uint32_t ownBagSlot, bagCount, equipSlot, quantity, ownerInventory;
};
// Item 2 is the only stack, item 4 a bag holding four items. Items 5, 6 and 7 are owned by the
// player, by the first hero and by an inventory that belongs to nobody. An id not listed here is
// an item that is gone.
const std::map<uint32_t, ItemRow> kItems = {
    {1, {21, 0, 9, 1, 100}}, {2, {21, 0, 9, 5, 100}}, {3, {2, 0, 9, 1, 100}}, {4, {3, 4, 9, 1, 100}},
    {5, {21, 0, 3, 1, 100}}, {6, {21, 0, 4, 1, 301}}, {7, {21, 0, 5, 1, 999}},
};
// The doubles below read these globals and the tests write them. ResetWorld restores only the
// heroes and the call log, so a test that changes a purse or g_inventory has to put it back
// itself.
std::vector<CharCliActiveHero> g_heroes;
std::vector<std::string>       g_calls;
uint32_t                       g_gold, g_storageGold, g_inventory = 1;

// The attribute lets the compiler check each double's arguments against its format string.
void Call(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Call(const char* format, ...) {
  char    text[128];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_calls.push_back(text);
}

// Joins the logged requests in order with "|" and empties the log, so each expectation sees only
// what happened since the last call. A case that skips this leaks its requests into the next one.
std::string Calls() {
  std::string s;
  for (const std::string& c : g_calls)
    s += (s.empty() ? "" : "|") + c;
  g_calls.clear();
  return s;
}

// Heroes 11 and 12 become agents 201 and 202 with inventories 301 and 302. Item 6 relies on 301
// being the first hero's.
void ResetWorld() {
  g_heroes.clear();
  for (uint32_t i = 0; i < 2; ++i) {
    CharCliActiveHero h{};
    h.hero        = 11 + i;
    h.agent       = 201 + i;
    h.inventoryId = 301 + i;
    g_heroes.push_back(h);
  }
  g_calls.clear();
}

// at() throws for an unknown id, so code that asks about an item without validating it first fails
// its test instead of reading a made-up row.
const ItemRow& Row(uint32_t item) { return kItems.at(item); }

}  // namespace

// ---- the doubles ----
bool     ItemCliValidate(uint32_t item) { return kItems.count(item) != 0; }
uint32_t ItemCliGetQuantity(uint32_t item) { return Row(item).quantity; }
uint32_t ItemCliGetEquippedSlot(uint32_t item) { return Row(item).equipSlot; }
// Despite the name this hands back the inventory id, which the code under test has to match to the
// player's 100 or a hero's inventoryId.
uint32_t ItemCliGetOwnerAgent(uint32_t item) { return Row(item).ownerInventory; }
void     ItemCliGetOwnedBagInfo(uint32_t item, uint32_t* outBagSlot, uint32_t* outCount) {
  *outBagSlot = Row(item).ownBagSlot;
  *outCount   = Row(item).bagCount;
}
uint32_t ItemCliGetInventoryAgent() { return 100; }
// The offset keeps ids apart from slot numbers: slot 2 is bag 1002, and slot -1 has no bag.
uint32_t ItemCliGetBagIdOfSlot(int32_t bagSlot) { return bagSlot == -1 ? 0 : 1000 + (uint32_t)bagSlot; }
uint32_t ItemCliHasInventory() { return g_inventory; }
// The item client asserts an inventory for its purses.
uint32_t ItemCliGetGold() {
  // Asking for a purse without an inventory fails the test here, even if the caller then discards
  // the amount.
  EXPECT_TRUE(g_inventory);
  return g_gold;
}
uint32_t ItemCliGetStorageGold() {
  EXPECT_TRUE(g_inventory);
  return g_storageGold;
}
uint32_t ItemCliMoveItem(uint32_t item, int32_t bagSlot, uint32_t slot) {
  // The leading number tells the requests apart in the log. It and the argument order are part of
  // the text the tables compare, so changing a format means changing the tables.
  Call("112 %u %d %u", item, bagSlot, slot);
  return 1;
}
uint32_t ItemCliMoveItemPart(uint32_t item, uint32_t quantity, int32_t bagSlot, uint32_t slot) {
  Call("115 %u %u %d %u", item, quantity, bagSlot, slot);
  return 1;
}
void ItemCliMoveBagItem(uint32_t item, int32_t bagSlot, int32_t slot) { Call("123 %u %d %d", item, bagSlot, slot); }
uint32_t                 CharCliAgentGetControlled() { return 100; }
const CharCliActiveHero* CharCliEnumActiveHeroes(uint32_t* index) {
  // The caller starts its index at 0 and repeats until null. The pointers lead into g_heroes and
  // last only until that vector changes.
  return *index < g_heroes.size() ? &g_heroes[(*index)++] : nullptr;
}
const CharCliActiveHero* CharCliGetActiveHero(uint32_t agent) {
  // Matches the agent id alone: 201 is found, hero number 11 or inventory 301 is not.
  for (const CharCliActiveHero& h : g_heroes)
    if (h.agent == agent)
      return &h;
  return nullptr;
}
void   CharCliUseItem(uint32_t item) { Call("46 %u", item); }
void   CharCliUseItemOn(uint32_t agent, uint32_t item) { Call("47 %u %u", agent, item); }
void   CharCliItemRequest77(uint32_t a, uint32_t b, uint32_t c) { Call("77 %u %u %u", a, b, c); }
void   CharCliItemRequest78(uint32_t agent, uint32_t a, uint32_t b, uint32_t c) {
  Call("78 %u %u %u %u", agent, a, b, c);
}
// File names carry the file id, 15 bits to a character (wchar_t holds 16
// bits on Windows).
void FileIdToName(uint32_t id, wchar_t name[3]) {
  // The added 1 keeps either character from being the terminator. Id 40000 splits into 7232 and 1,
  // giving the characters 7233 and 2.
  name[0] = (wchar_t)((id & 0x7FFF) + 1);
  name[1] = (wchar_t)((id >> 15) + 1);
  name[2] = 0;
}
HSound SndPlay(const wchar_t* fileName, uint32_t) {
  // Undoes FileIdToName, so the log shows the plain id: characters 7233 and 2 give 1 << 15 | 7232
  // = 40000.
  Call("sound %u", ((uint32_t)(fileName[1] - 1) << 15) | (uint32_t)(fileName[0] - 1));
  return nullptr;
}

namespace {

// These structs have to precede the include of the tables that use them. Rows written by position
// depend on the field order, and swapping two fields of one type would still compile.
struct PartsCase {
  uint32_t amount, style, platinum, gold;
  int      show;
};
struct LimitCase {
  uint32_t character, storage, deposit, withdraw;
};
struct AffordCase {
  uint32_t amount, style, character, storage, color;
};
// result is the entry's value after the typing and is compared for refused text as well, so a
// refusal has its own expected value.
struct TypeCase {
  uint32_t       value, minimum, maximum, box;
  const wchar_t* text;
  int            accepted;
  uint32_t       result;
};
struct SpinCase {
  uint32_t value, minimum, maximum, box;
  int      up, changed;
  uint32_t result;
};
// due is what GmGoldEntryFollow returns; result and newMaximum are the entry's value and maximum
// afterwards.
struct FollowCase {
  uint32_t value, minimum, maximum, style, character, storage, due, result, newMaximum;
};
#include "gold_cases.inc"

// An empty calls string means the move must be refused without sending anything.
struct MoveCase {
  uint32_t    item, bag, slot, quantity;
  const char* calls;
};
// calls serves twice: its text is the expected log, and whether it is empty gives the expected
// return value. UnequipCase works the same way.
struct EquipCase {
  uint32_t    item, agent;
  const char* calls;
};
struct UnequipCase {
  uint32_t    agent, equipSlot;
  int32_t     bag;
  uint32_t    slot;
  const char* calls;
};
struct InventoryCase {
  uint32_t inventory, agent;
};
struct SplitTypeCase {
  const wchar_t* text;
  uint32_t       count, maximum, result;
};
struct SplitSpinCase {
  uint32_t count;
  int32_t  delta;
  uint32_t maximum, result;
};
// One operation on a cart that carries over from the previous step of its scenario. "add" uses a
// to d, "rm" only a, and the remaining operations read a as a flag.
struct CartStep {
  int         scenario;
  const char* op;
  uint32_t    a, b, c;
  int         d;
  const char* result;
  const char* state;
};
struct DollFlagCase {
  int      controlled;
  uint32_t mapKind, characterFlags, missionFlags;
  int      overrideTabard;
  uint32_t flags;
};
struct DropCase {
  uint32_t kind;
  int      controlled, inventory, hero, equippable;
  uint32_t mask, withdrawMax, answer;
};
// p10 and p11 are the expected primary and secondary of the chosen text, and shownLevel is its
// level, kept apart from the level passed in.
struct ProfessionCase {
  uint32_t primary, secondary;
  int32_t  level;
  uint32_t textId, p10, p11;
  int32_t  shownLevel;
};
struct FigureCase {
  int      controlled, fixedAppearance, activeHero, heroData, pet, model;
  uint32_t figure;
};
// heroes is a list of agent ids read only by "build", and b is read only by the removal. state is
// the roster's expected text after the step.
struct RosterStep {
  int         scenario;
  const char* op;
  uint32_t    a, b;
  const char* heroes;
  int         result;
  const char* state;
};
struct WidthCase {
  int32_t  available;
  uint32_t places, width;
};
#include "item_cases.inc"

TEST(GmGold, PartsLimitsAndColours) {
  for (const PartsCase& c : kParts) {
    const GmGoldParts p = GmGoldGetParts(c.amount, c.style);
    EXPECT_EQ(p.platinum, c.platinum) << c.amount << " style " << c.style;
    EXPECT_EQ(p.gold, c.gold) << c.amount << " style " << c.style;
    EXPECT_EQ(p.showPlatinum, c.show != 0) << c.amount << " style " << c.style;
  }
  for (const LimitCase& c : kLimits) {
    EXPECT_EQ(GmGoldDepositMax(c.character, c.storage), c.deposit) << c.character << " " << c.storage;
    EXPECT_EQ(GmGoldWithdrawMax(c.character, c.storage), c.withdraw) << c.character << " " << c.storage;
    // The same limits are asked again through the functions that fetch the purses themselves,
    // which must agree with the ones given both amounts.
    g_gold        = c.character;
    g_storageGold = c.storage;
    EXPECT_EQ(GmGoldGetDepositMax(), c.deposit);
    EXPECT_EQ(GmGoldGetWithdrawMax(), c.withdraw);
  }
  // No inventory yet: both purses are empty, and the item client is not asked.
  g_inventory = 0;
  // The purse globals still hold the last row's amounts, and their doubles fail when read now, so
  // the zeros have to come from the inventory check.
  EXPECT_EQ(GmGoldGetDepositMax(), 0u);
  EXPECT_EQ(GmGoldGetWithdrawMax(), 0u);
  // ResetWorld does not restore this, and later tests would otherwise run without an inventory.
  g_inventory = 1;
  // The account's two purses summed beyond 32 bits still pay.
  for (const AffordCase& c : kAfford)
    EXPECT_EQ(GmGoldAmountColor(c.amount, c.style, c.character, c.storage), c.color)
        << c.amount << " style " << c.style << " " << c.character << "+" << c.storage;
}

TEST(GmGold, EntryTypingSpinningAndFollowing) {
  // Typed platinum is combined in 64 bits: a count that would wrap to a
  // small amount in 32 bits is refused.
  for (const TypeCase& c : kType) {
    // The entry takes value, maximum, minimum while the case lists minimum first. All are
    // uint32_t, so the wrong order would compile silently.
    GmGoldEntry e{c.value, c.maximum, c.minimum};
    EXPECT_EQ(GmGoldEntryType(&e, (GmGoldBox)c.box, c.text), c.accepted != 0) << c.value << " box " << c.box;
    EXPECT_EQ(e.value, c.result) << c.value << " box " << c.box;
    // Typing may change the value but has to leave the limit alone.
    EXPECT_EQ(e.maximum, c.maximum);
  }
  for (const SpinCase& c : kSpin) {
    GmGoldEntry e{c.value, c.maximum, c.minimum};
    EXPECT_EQ(GmGoldEntrySpin(&e, (GmGoldBox)c.box, c.up != 0), c.changed != 0)
        << c.value << " box " << c.box << " up " << c.up;
    EXPECT_EQ(e.value, c.result) << c.value << " box " << c.box << " up " << c.up;
  }
  for (const FollowCase& c : kFollow) {
    GmGoldEntry e{c.value, c.maximum, c.minimum};
    uint32_t    maximum = 0;
    // An assertion rather than an expectation, because the checks after it would be meaningless
    // with the maximum left at 0.
    ASSERT_TRUE(GmGoldEntryPurseMax(c.style, c.character, c.storage, &maximum));
    // The follow updates the entry in place, so value and maximum are read only after it.
    EXPECT_EQ(GmGoldEntryFollow(&e, maximum), c.due) << c.value << " style " << c.style;
    EXPECT_EQ(e.value, c.result) << c.value << " style " << c.style;
    EXPECT_EQ(e.maximum, c.newMaximum) << c.value << " style " << c.style;
  }
  // Style 0 has no purse. The 7 matches neither purse of 5 nor their sum of 10, so it shows that a
  // failed call leaves the output untouched.
  uint32_t maximum = 7;
  EXPECT_FALSE(GmGoldEntryPurseMax(0, 5, 5, &maximum));
  EXPECT_EQ(maximum, 7u);
}

TEST(GmItem, MovesEquipsAndUnequips) {
  ResetWorld();
  // Items gone (8, 0), quantities gone from a stack, a bag with items, an
  // equipped item's owner nobody controls: each refused without a request.
  for (const MoveCase& c : kMoves) {
    // Nothing is returned to check here; the request log is the only evidence of what the move
    // did.
    GmItemMove(c.item, c.bag, c.slot, c.quantity);
    EXPECT_EQ(Calls(), c.calls) << "item " << c.item << " bag " << c.bag << " slot " << c.slot << " x" << c.quantity;
  }
  for (const EquipCase& c : kEquips) {
    // The return value has to agree with the log: true exactly when the row expects a request.
    EXPECT_EQ(GmItemEquip(c.item, c.agent), *c.calls != 0) << c.item << " on " << c.agent;
    EXPECT_EQ(Calls(), c.calls) << c.item << " on " << c.agent;
  }
  for (const UnequipCase& c : kUnequips) {
    EXPECT_EQ(GmItemUnequip(c.agent, c.equipSlot, c.bag, c.slot), *c.calls != 0) << c.agent;
    EXPECT_EQ(Calls(), c.calls) << c.agent << " slot " << c.equipSlot;
  }
  for (const InventoryCase& c : kInventories)
    EXPECT_EQ(GmItemGetInventoryAgent(c.inventory), c.agent) << c.inventory;
  // The player's agent maps to the player's inventory and hero 202 to inventory 302. Agent 203 is
  // no hero, and it and agent 0 get 0.
  EXPECT_EQ(GmItemGetAgentBag(100), 100u);
  EXPECT_EQ(GmItemGetAgentBag(202), 302u);
  EXPECT_EQ(GmItemGetAgentBag(203), 0u);
  EXPECT_EQ(GmItemGetAgentBag(0), 0u);

  // A hero dismissed while its equipped item was dragged: its inventory
  // has no agent any more, so the move is refused.
  g_heroes.erase(g_heroes.begin());
  GmItemMove(6, 0, 1, 1);
  EXPECT_EQ(Calls(), "");
  // Item 1 is still valid and the player's own, so the refusal comes from the target agent no
  // longer being a hero.
  EXPECT_FALSE(GmItemEquip(1, 201));
  EXPECT_EQ(Calls(), "");
}

TEST(GmItem, EquipMasks) {
  // Bits 0 and 1 are the first slots, and only a higher bit makes an item equippable here: 0x3 is
  // not, 0x4 is. 0x105 sets bits 0, 2 and 8 and so answers yes to both questions.
  const struct {
    uint32_t mask;
    bool     equip, first;
  } cases[] = {{0, false, false}, {0x1, false, true}, {0x2, false, true},   {0x3, false, true},
               {0x4, true, false}, {0x100, true, false}, {0x1FF, true, true}, {0x105, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(GmItemCanEquip(c.mask), c.equip) << c.mask;
    EXPECT_EQ(GmItemUsesFirstSlots(c.mask), c.first) << c.mask;
  }
}

TEST(GmItem, SplitCount) {
  for (const SplitTypeCase& c : kSplitTyped)
    EXPECT_EQ(GmItemSplitTyped(c.text, c.count, c.maximum), c.result) << "count " << c.count;
  for (const SplitSpinCase& c : kSplitSpin)
    EXPECT_EQ(GmItemSplitSpin(c.count, c.delta, c.maximum), c.result) << c.count << " " << c.delta;
}

// The cart's scenarios: an eighth item, a stack asking for a count, a
// partner's stack taken whole, a split answered after the cart was
// disabled or the stack shrank, removal with compaction and freezing.
TEST(GmTradeCart, Slots) {
  GmTradeCartSlots cart{};
  int              scenario = -1;
  for (const CartStep& c : kCartSteps) {
    // Steps build on each other within a scenario, so the order of the table matters. Starting
    // from -1 makes the first row begin with an empty cart.
    if (c.scenario != scenario) {
      cart     = GmTradeCartSlots{};
      scenario = c.scenario;
    }
    const std::string op = c.op;
    std::string       result;
    if (op == "add") {
      // Indexed by the value GmTradeCartAdd returns, so the names must keep the order of its
      // results, and a new result needs a name here.
      static const char* const kNames[] = {"added", "split", "refused"};
      result = kNames[GmTradeCartAdd(&cart, c.a, c.b, c.c, c.d != 0)];
    } else if (op == "rm") {
      uint32_t item = 0, count = 0;
      result = GmTradeCartRemove(&cart, c.a, &item, &count)
                   ? "removed " + std::to_string(item) + ":" + std::to_string(count)
                   : "kept";
    } else if (op == "freeze") {
      // The two flag operations leave result empty, so their rows expect an empty string.
      cart.frozen = c.a != 0;
    } else {
      cart.disabled = c.a != 0;
    }
    std::string state;
    // Writes the used slots as item:count pairs in slot order, then the playerAdded flag, for
    // example "5:3,7:1 p1".
    for (uint32_t i = 0; i < cart.used; ++i) {
      state += (i ? "," : "") + std::to_string(cart.item[i]) + ":" + std::to_string(cart.count[i]);
      // The lookup may stop at an earlier slot with the same item: one held in slots 0 and 2 is
      // found at 0 both times, hence no exact comparison.
      EXPECT_LE(GmTradeCartFind(cart, cart.item[i]), (int32_t)i);  // a partner may offer one twice
      EXPECT_GE(GmTradeCartFind(cart, cart.item[i]), 0);
    }
    // Removal closes the gap, and the slot freed at the end must not keep its old item id.
    for (uint32_t i = cart.used; i < TRADE_CART_SLOTS; ++i)
      EXPECT_EQ(cart.item[i], 0u) << "slot " << i << " past the last";
    state += cart.playerAdded ? " p1" : " p0";
    EXPECT_EQ(result, c.result) << "scenario " << c.scenario << " " << op << " " << c.a;
    EXPECT_EQ(state, c.state) << "scenario " << c.scenario << " " << op << " " << c.a;
  }
  EXPECT_EQ(GmTradeCartFind(cart, 99), -1);
}

TEST(GmAgentDoll, DisplayFlagsAndDrops) {
  for (const DollFlagCase& c : kDollFlags)
    EXPECT_EQ(GmAgentDollDisplayFlags(c.controlled != 0, c.mapKind, c.characterFlags, c.missionFlags,
                                      c.overrideTabard != 0),
              c.flags)
        << c.controlled << " kind " << c.mapKind << " flags " << c.characterFlags << " mission " << c.missionFlags
        << " override " << c.overrideTabard;
  // Storage gold only on the player's own figure while it can take some; a
  // hero refuses armour; a mask beyond the nine slots is refused.
  for (const DropCase& c : kDrops) {
    // Filled by position with four adjacent flags, so a new or moved field in GmAgentDollDrag has
    // to be matched here by hand.
    const GmAgentDollDrag d{c.kind,          c.controlled != 0, c.inventory != 0, c.hero != 0,
                            c.equippable != 0, c.mask,           c.withdrawMax};
    EXPECT_EQ(GmAgentDollDropAnswer(d), c.answer)
        << "kind " << c.kind << " controlled " << c.controlled << " hero " << c.hero << " mask " << c.mask
        << " withdraw " << c.withdrawMax;
  }
}

// Every combination of what an agent is; a hero without its data shows
// nothing.
TEST(GmAgentDoll, Figure) {
  for (const FigureCase& c : kFigures) {
    const GmAgentDollAgent a{c.controlled != 0, c.fixedAppearance != 0, c.activeHero != 0,
                             c.heroData != 0,   c.pet != 0,             c.model != 0};
    // On failure the six flags print as a row of digits in the struct's order, so 101000 is a
    // controlled active hero with nothing else set.
    EXPECT_EQ(GmAgentDollFigureOf(a), c.figure) << c.controlled << c.fixedAppearance << c.activeHero << c.heroData
                                                << c.pet << c.model;
  }
}

TEST(GmPosseRoster, PlacesSelectionAndProfessions) {
  GmPosseRosterAgents roster{};
  int                 scenario = -1;
  for (const RosterStep& c : kRosterSteps) {
    if (c.scenario != scenario) {
      roster   = GmPosseRosterAgents{};
      scenario = c.scenario;
    }
    const std::string op = c.op;
    int               result;
    if (op == "build") {
      std::vector<uint32_t> heroes;
      // strtoul stops at the separator, which is then skipped; at the end of the text p lands on
      // the terminator and ends the loop. "201,202" gives two ids and an empty text gives none.
      for (const char* p = c.heroes; *p;) {
        char* end;
        heroes.push_back((uint32_t)strtoul(p, &end, 10));
        p = *end ? end + 1 : end;
      }
      GmPosseRosterBuild(&roster, c.a, heroes.data(), (uint32_t)heroes.size());
      // Building reports nothing, so its rows carry a fixed 1.
      result = 1;
    } else if (op == "select") {
      result = GmPosseRosterSelect(&roster, c.a);
    } else if (op == "join") {
      result = GmPosseRosterAdd(&roster, c.a);
    } else {
      result = GmPosseRosterRemove(&roster, c.a, c.b);
    }
    std::string state;
    for (uint32_t i = 0; i < roster.count; ++i)
      state += (i ? "," : "") + std::to_string(roster.agent[i]);
    // The places are the agents plus the placeholders that GmPosseRosterPlaceholders adds for that
    // count.
    state += " sel" + std::to_string(roster.selected) + " places" +
             std::to_string(roster.count + GmPosseRosterPlaceholders(roster.count));
    EXPECT_EQ(result, c.result) << "scenario " << c.scenario << " " << op << " " << c.a;
    EXPECT_EQ(state, c.state) << "scenario " << c.scenario << " " << op << " " << c.a;
  }
  for (const WidthCase& c : kWidths)
    EXPECT_EQ(GmPosseRosterDollWidth(c.available, c.places), c.width) << c.available << " / " << c.places;

  // The shared selection: none while there is no controlled agent, taken by
  // the first roster, followed by all, forgotten with the last.
  GmPosseSharedAttach(0);
  EXPECT_EQ(GmPosseSharedGet(), 0u);
  // Setting reports whether the selection changed: true for a new agent here, false below when 100
  // is set again.
  EXPECT_TRUE(GmPosseSharedSet(100));
  GmPosseSharedAttach(100);
  EXPECT_FALSE(GmPosseSharedSet(100));
  EXPECT_TRUE(GmPosseSharedSet(202));
  GmPosseSharedDetach();
  // One of the two attached rosters remains, so the selection survives the first detach and is
  // cleared by the second.
  EXPECT_EQ(GmPosseSharedGet(), 202u);
  GmPosseSharedDetach();
  EXPECT_EQ(GmPosseSharedGet(), 0u);
  GmPosseSharedDetach();  // one too many: nothing to forget
  GmPosseSharedAttach(100);
  // The surplus detach must not upset the balance: this roster has to count as the first again and
  // bring its own agent as the selection.
  EXPECT_EQ(GmPosseSharedGet(), 100u);
  // The selection is shared state that outlives this test, so the last attach is balanced here.
  GmPosseSharedDetach();

  for (const ProfessionCase& c : kProfessions) {
    const GmProfessionTextParts t = GmProfessionTextChoose(c.primary, c.secondary, c.level);
    EXPECT_EQ(t.textId, c.textId) << c.primary << "/" << c.secondary << " " << c.level;
    EXPECT_EQ(t.primary, c.p10);
    EXPECT_EQ(t.secondary, c.p11);
    EXPECT_EQ(t.level, c.shownLevel);
  }
}

}  // namespace
