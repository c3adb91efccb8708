// Doubles of the trade panes' neighbours (vn_trade_doubles.h).
#include "ov/ui/game/vendor/testing/vn_trade_doubles.h"

#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charattrib.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/char/cli/charstat.h"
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
