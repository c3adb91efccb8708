// Doubles of the trade panes' neighbours (vn_trade_doubles.h).
#include "ov/ui/game/vendor/testing/vn_trade_doubles.h"

#include "ov/ui/game/vendor/testing/vn_doubles.h"

#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/char/cli/charstat.h"
#include "ov/const/const.h"
#include "engine/text/text.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uitip.h"

namespace VnTradeDoubles {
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

void Reset() {
  g_quotes.clear();
  g_cancels.clear();
  g_primary = 0;
  g_profession.clear();
  g_dye.clear();
  g_component.clear();
  for (uint32_t u = 0; u < 5; ++u) {
    g_featureState[u] = 0;
    g_featureText[u]  = 50000 + u;
  }
  g_stats.clear();
  g_formulas.clear();
  g_itemFormula.clear();
  g_element.clear();
}
}  // namespace VnTradeDoubles

using namespace VnTradeDoubles;

void CharCliTransactCancel(uint32_t kind) { g_cancels.push_back(kind); }
void CharCliTransactRequestQuote(uint32_t kind, uint32_t flag, uint32_t, uint32_t giveCount,
                                 const uint32_t* giveItems, uint32_t, uint32_t recvCount, const uint32_t* recvItems) {
  g_quotes.push_back({kind, flag, std::vector<uint32_t>(giveItems, giveItems + giveCount),
                      std::vector<uint32_t>(recvItems, recvItems + recvCount)});
}
uint32_t CharCliAgentGetControlled() { return 5; }
uint32_t CharCliGetPrimaryProfession(uint32_t agent) { return agent == 5 ? g_primary : 0; }
uint32_t ItemCliGetProfession(uint32_t item) { return g_profession.count(item) ? g_profession[item] : 0; }
uint32_t ItemCliGetDyeColor(uint32_t item, uint32_t* out) {
  *out = 0;
  return g_dye.count(item) ? g_dye[item] : 14;
}
uint32_t ItemCliGetComponentKind(uint32_t item) { return g_component.count(item) ? g_component[item] : 0; }
int GmTipItemStackProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
uint32_t UiAccountFeatureGetState(uint32_t u) { return u < 5 ? g_featureState[u] : 0; }
uint32_t UiAccountFeatureGetText(uint32_t u) { return u < 5 ? g_featureText[u] : 0; }
int32_t  CharCliGetStat(uint32_t stat) { return g_stats.count(stat) ? g_stats[stat] : 0; }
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
  auto&          row = s_rows[formula];
  row.second.clear();
  for (const auto& c : f.costs)
    row.second.push_back({c.first, c.second});
  row.first = ConstItemFormula{0.0f, f.gold, f.skillPoints, (uint32_t)f.costs.size(), row.second.data()};
  return &row.first;
}
bool ItemCliIsSellable(uint32_t item) {
  const auto& items = VnDoubles::g_items;
  auto        it    = items.find(item);
  return it != items.end() && it->second.quantity == 1 && !it->second.customized && !(it->second.data.flags & 0x80);
}
