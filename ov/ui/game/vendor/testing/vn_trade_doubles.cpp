// Doubles of the trade panes' neighbours (vn_trade_doubles.h).
#include "ov/ui/game/vendor/testing/vn_trade_doubles.h"

#include "ov/ui/game/vendor/testing/vn_doubles.h"

#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charstat.h"
#include "ov/char/chardata.h"
#include "ov/mission/missioncli.h"
#include "ov/const/const.h"
#include "engine/text/text.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uitip.h"

namespace VnTradeDoubles {
// These doubles stand in, under the real functions' names, for what the trade panes call. A test
// fills the globals, the getters answer from them, and calls that would send a request append
// their arguments to a vector the test reads back. The skill list control works both ways: its
// messages change recorded entries, while its selection comes from the test. Reset belongs before
// each case, since the globals outlive it.
std::vector<QuoteRequest>    g_quotes;
std::vector<uint32_t>        g_cancels;
uint32_t                     g_primary;
std::map<uint32_t, uint32_t> g_profession;
std::map<uint32_t, uint32_t> g_dye;
std::map<uint32_t, uint32_t> g_component;
uint32_t                     g_featureState[5], g_featureText[5];
std::map<uint32_t, int32_t>  g_stats;
std::map<uint32_t, Formula>  g_formulas;
std::map<uint32_t, std::pair<uint32_t, uint32_t>> g_itemFormula;
std::map<uint32_t, uint32_t> g_element;
std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> g_skillLists;
std::map<uint32_t, std::pair<uint32_t, uint32_t>>              g_skillSelection;
std::map<uint32_t, std::wstring>                               g_skillCaption;
std::map<uint32_t, std::vector<int64_t>>                       g_skillSettings;
std::map<uint32_t, SkillRow>                                   g_skillRows;
std::map<uint32_t, uint32_t>                                   g_learned;
uint32_t                                                       g_missionFlags, g_missionKind, g_secondary;
std::vector<uint32_t>                                          g_unlocks;
std::map<uint32_t, uint32_t>                                   g_itemDef, g_lootDef;

// The rows kept inside ConstItemFindFormula and ConstSkillFind are not cleared here. Both refill a
// row on each lookup, so old values do not come back. Until the first call the feature texts are
// 0.
void Reset() {
  g_quotes.clear();
  g_cancels.clear();
  g_primary = 0;
  g_profession.clear();
  g_dye.clear();
  g_component.clear();
  for (uint32_t u = 0; u < 5; ++u) {
    g_featureState[u] = 0;
    // Distinct non-zero ids let a test tell which feature's text was shown: feature 3 gives 50003.
    g_featureText[u]  = 50000 + u;
  }
  g_stats.clear();
  g_formulas.clear();
  g_itemFormula.clear();
  g_element.clear();
  g_skillLists.clear();
  g_skillSelection.clear();
  g_skillCaption.clear();
  g_skillSettings.clear();
  g_skillRows.clear();
  g_learned.clear();
  g_missionFlags = g_missionKind = g_secondary = 0;
  g_unlocks.clear();
  g_itemDef.clear();
  g_lootDef.clear();
}
}  // namespace VnTradeDoubles

using namespace VnTradeDoubles;

// Cancels and quotes go to separate vectors, so the order between a cancel and a quote cannot be
// read back.
void CharCliTransactCancel(uint32_t kind) { g_cancels.push_back(kind); }
// The third and sixth arguments are dropped, so a test cannot check them.
void CharCliTransactRequestQuote(uint32_t kind, uint32_t flag, uint32_t, uint32_t giveCount,
                                 const uint32_t* giveItems, uint32_t, uint32_t recvCount, const uint32_t* recvItems) {
  // The item arrays are copied, as the caller's pointers need not outlive the call. A count of 0
  // gives an empty vector.
  g_quotes.push_back({kind, flag, std::vector<uint32_t>(giveItems, giveItems + giveCount),
                      std::vector<uint32_t>(recvItems, recvItems + recvCount)});
}
uint32_t CharCliAgentGetControlled() { return 5; }
// Only agent 5, the one reported as controlled, has a profession; a pane that asks with another
// agent's id gets 0.
uint32_t CharCliGetPrimaryProfession(uint32_t agent) { return agent == 5 ? g_primary : 0; }
uint32_t ItemCliGetProfession(uint32_t item) { return g_profession.count(item) ? g_profession[item] : 0; }
uint32_t ItemCliGetDyeColor(uint32_t item, uint32_t* out) {
  *out = 0;
  // Testing count before indexing keeps a mere question from adding the item to the map. An item
  // without an entry reports 14, no dye.
  return g_dye.count(item) ? g_dye[item] : 14;
}
uint32_t ItemCliGetComponentKind(uint32_t item) { return g_component.count(item) ? g_component[item] : 0; }
int GmTipItemStackProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// The array holds five features, so an id of 5 or more answers 0 instead of reading past its end.
uint32_t UiAccountFeatureGetState(uint32_t u) { return u < 5 ? g_featureState[u] : 0; }
uint32_t UiAccountFeatureGetText(uint32_t u) { return u < 5 ? g_featureText[u] : 0; }
int32_t  CharCliGetStat(uint32_t stat) { return g_stats.count(stat) ? g_stats[stat] : 0; }
// Formula and argument are the two halves of one entry: {12, 3} gives 12 here and 3 from
// ItemCliGetFormulaArg. An item without an entry gives 1498, for which ConstItemFindFormula
// returns null unless the test adds that formula.
uint32_t ItemCliGetFormula(uint32_t item) { return g_itemFormula.count(item) ? g_itemFormula[item].first : 1498; }
uint32_t ItemCliGetFormulaArg(uint32_t item) { return g_itemFormula.count(item) ? g_itemFormula[item].second : 0; }
uint32_t ItemCliGetElement(uint32_t item) { return g_element.count(item) ? g_element[item] : 41; }
bool     ItemCliIsDetailed(uint32_t) { return true; }
const wchar_t* ItemCliGetElementName(uint32_t element) { return TextEncode(60000 + element); }
const ConstItemFormula* ConstItemFindFormula(uint32_t formula) {
  // The table's rows, made on demand and kept for the test's run.
  static std::map<uint32_t, std::pair<ConstItemFormula, std::vector<ConstItemFormulaCost>>> s_rows;
  if (!g_formulas.count(formula))
    return nullptr;
  const Formula& f   = g_formulas[formula];
  // Map nodes do not move, so a returned row keeps its address when other formulas are looked up.
  // A second lookup of the same formula rewrites it in place.
  auto&          row = s_rows[formula];
  row.second.clear();
  for (const auto& c : f.costs)
    row.second.push_back({c.first, c.second});
  // The cost pointer is taken only after the last push_back, because a growing vector may move its
  // storage.
  row.first = ConstItemFormula{0.0f, f.gold, f.skillPoints, (uint32_t)f.costs.size(), row.second.data()};
  return &row.first;
}
// Sellable here means present in VnDoubles::g_items with a quantity of exactly 1, not customized
// and with flag 0x80 clear. A quantity of 2 is refused just like an unknown item.
bool ItemCliIsSellable(uint32_t item) {
  const auto& items = VnDoubles::g_items;
  auto        it    = items.find(item);
  return it != items.end() && it->second.quantity == 1 && !it->second.customized && !(it->second.data.flags & 0x80);
}

// ---- the trainer's neighbours ----
int GmCtlSkListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const uint32_t list = hdr->frameId;
  // Lists are kept per frame id, so several list frames do not mix. Any message, even one passed
  // on below, creates the frame's empty list.
  auto&          entries = g_skillLists[list];
  switch (hdr->msgId) {
    case GM_SK_LIST_MSG_CLEAR: entries.clear(); return 1;
    case GM_SK_LIST_MSG_ADD: {
      const GmSkEntryParam* e = static_cast<const GmSkEntryParam*>(data);
      entries.push_back({e->skill, e->flags});
      return 1;
    }
    // The skill id travels in the data pointer itself. Only the first match goes: removing 5 from
    // {5, 9, 5} leaves {9, 5}.
    case GM_SK_LIST_MSG_REMOVE:
      for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == (uint32_t)(uintptr_t)data) {
          entries.erase(entries.begin() + (long)i);
          break;
        }
      return 1;
    case GM_SK_LIST_MSG_SELECTION: {
      GmSkEntryParam* out = static_cast<GmSkEntryParam*>(result);
      // The selection is what the test preset, not derived from the entries; without a preset it
      // is {0, 0}.
      const auto      sel = g_skillSelection.count(list) ? g_skillSelection[list] : std::pair<uint32_t, uint32_t>{0, 0};
      *out = GmSkEntryParam{sel.first, sel.second};
      return 1;
    }
    case GM_SK_LIST_MSG_COPY_COUNT: {
      const GmSkEntryParam* e = static_cast<const GmSkEntryParam*>(data);
      uint32_t              n = 0;
      // Flags play no part in the count: in {5, 9, 5} skill 5 counts 2.
      for (const auto& entry : entries)
        n += entry.first == e->skill ? 1 : 0;
      *static_cast<uint32_t*>(result) = n;
      return 1;
    }
    case GM_SK_LIST_MSG_SET_CAPTION: g_skillCaption[list] = static_cast<const wchar_t*>(data); return 1;
    case GM_SK_LIST_MSG_SET_FILTER:
    case GM_SK_LIST_MSG_SET_USER:
    case GM_SK_LIST_MSG_SET_PREF_TYPE:
      // The three settings share one vector and only their order tells them apart. The filter is
      // sign-extended from 32 bits so that -1 is stored as -1; the other two are kept unsigned.
      g_skillSettings[list].push_back(hdr->msgId == GM_SK_LIST_MSG_SET_FILTER ? (int64_t)(int32_t)(intptr_t)data
                                                                                : (int64_t)(uintptr_t)data);
      return 1;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
const ConstSkill* ConstSkillFind(uint32_t skill) {
  static std::map<uint32_t, ConstSkill> s_rows;
  // Valid ids are 0 to 3432. A skill without a row names 3433 as its related skill, so looking
  // that up ends here with null.
  if (skill >= 3433)
    return nullptr;
  ConstSkill& row  = s_rows[skill];
  // The row is cleared first, so fields not set below are zero on each lookup.
  row              = ConstSkill{};
  row.id           = skill;
  row.relatedSkill = g_skillRows.count(skill) ? g_skillRows[skill].variant : 3433;
  row.flags        = g_skillRows.count(skill) ? g_skillRows[skill].flags : 0;
  return &row;
}
uint32_t       MissionCliGetMissionFlags() { return g_missionFlags; }
uint32_t       MissionCliGetMissionKind() { return g_missionKind; }
// The key's presence decides, not its value: an entry mapped to 0 still counts as learned.
uint32_t       CharCliIsSkillLearned(uint32_t skill) { return g_learned.count(skill) ? 1 : 0; }
// The price comes from the character data's own function, not from a value the test sets.
uint32_t       CharCliGetSkillPrice(uint32_t count) { return CharDataGetSkillPrice(count); }
uint32_t       CharCliGetSecondaryProfession(uint32_t) { return g_secondary; }
uint32_t       ConstCharGetProfessionName(uint32_t profession) { return 61000 + profession; }
void           CharCliRequestUnlock(uint32_t packed) { g_unlocks.push_back(packed); }
const wchar_t* ItemCliGetGoldText(uint32_t amount, uint32_t) { return TextEncodeF(70000, TEXT_PARAM_NUM1, amount, 0); }
// The out value is written in both cases, and 0 stands for none, so mapping an item to 0 equals
// leaving it out.
uint32_t ItemCliGetExtra(uint32_t item, uint32_t* def) {
  *def = g_itemDef.count(item) ? g_itemDef[item] : 0;
  return *def != 0;
}
// A separate map lets a test give an item a definition here and none through ItemCliGetExtra.
uint32_t ItemCliGetExtraFlagged(uint32_t item, uint32_t* def) {
  *def = g_lootDef.count(item) ? g_lootDef[item] : 0;
  return *def != 0;
}
