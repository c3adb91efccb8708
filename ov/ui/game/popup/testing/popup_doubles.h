#pragma once
// Doubles of the pop-up panels' neighbours (clients, tables, the UI
// controls' looks, the doll, the skill image, sound, web links, the event
// timer, the graphics counters) shared by the frame tests and the fuzz
// target: they record what they are asked in one state.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "ov/account/acctcli.h"
#include "ov/const/const.h"

namespace popup_doubles {

struct State {
  std::vector<std::string>                          calls;
  std::vector<std::pair<std::wstring, uint32_t>>    notices;  // the character client's list
  uint32_t                                          controlled = 0;
  std::map<uint32_t, uint32_t>                      hotKeys;  // slot -> skill
  std::set<uint32_t>                                features;
  uint32_t                                          currentPromotion = ACCOUNT_PROMOTIONS;
  std::vector<std::pair<uint32_t, std::wstring>>    chat;
  std::vector<std::vector<uint32_t>>                samples;
  uint32_t                                          stats[5] = {4, 2, 1, (7u << 20) + 5, 3};
  EventHandler                                      timer    = nullptr;
  std::vector<float>                                timerDelays;
  std::vector<uint32_t>                             shownHints;  // 0x1000019A
  std::vector<uint32_t>                             rootDialog;  // 0x1000017E
};
State& S();
void   Call(const std::string& s);
size_t Count(const std::string& prefix);
// The known hero (5), mission (33) and skill (44).
extern ConstHero    kHero;
extern ConstMission kMission;
extern ConstSkill   kSkill;
// Graph samples are kept only while this is set: the device adds samples
// of its own graphs.
extern bool watchSamples;


}  // namespace popup_doubles
