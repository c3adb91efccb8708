#pragma once
// The template windows' frame neighbours for their frame tests: the skill
// image keeps the skill it shows (message 87), the item image its message
// 75 {dye, index, kind}; the skill tip is a plain frame; the template store
// answers from g_stored.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/frame/frame.h"
#include "ov/account/acctemplate.h"

namespace tpldouble {
struct StoredTemplate {
  std::wstring name;
  uint32_t type = 0;
  uint32_t error = ACCOUNT_TEMPLATE_ERROR_NONE;  // NONE: readable
  AccountTemplateDataSkill skill = {};
  AccountTemplateDataEquip equip = {};
};
extern std::map<FrameId, uint32_t> g_skillShown;
extern std::map<FrameId, std::array<uint32_t, 3>> g_itemShown;
extern std::map<uint32_t, StoredTemplate> g_stored;
extern uint32_t g_storeReads;
extern std::map<FrameId, std::wstring> g_mlText;  // CtlTextMlSetCodedText by frame
void ResetFrames();
}  // namespace tpldouble
