// The template windows' frame neighbours for their frame tests: the skill
// and item images and the skill tip as plain frames that keep what they
// were told (templates_frame_doubles.h), and the account's template store.
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"

#include "ov/account/cli/accttemplate.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace tpldouble {
std::map<FrameId, uint32_t> g_skillShown;
std::map<FrameId, std::array<uint32_t, 3>> g_itemShown;
std::map<uint32_t, StoredTemplate> g_stored;
uint32_t g_storeReads;
std::map<FrameId, std::wstring> g_mlText;

void ResetFrames() {
  g_skillShown.clear();
  g_itemShown.clear();
  g_stored.clear();
  g_storeReads = 0;
  g_mlText.clear();
}
}  // namespace tpldouble

using namespace tpldouble;

int GmCtlSkillImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_SKILL_IMAGE_MSG_SKILL) {
    g_skillShown[hdr->frameId] = (uint32_t)reinterpret_cast<uintptr_t>(data);
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_DESTROY)
    g_skillShown.erase(hdr->frameId);
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == GM_ITEM_IMAGE_MSG_SHOW && data) {
    const uint32_t* w = static_cast<const uint32_t*>(data);
    g_itemShown[hdr->frameId] = {w[0], w[1], w[2]};
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_DESTROY)
    g_itemShown.erase(hdr->frameId);
  return FrameCallNextProc(hdr, data, result);
}
int GmTipSkillProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

const wchar_t* AccountCliTemplateGetName(uint32_t templateId) {
  auto it = g_stored.find(templateId);
  return it == g_stored.end() ? nullptr : it->second.name.c_str();
}
uint32_t AccountCliTemplateGetType(uint32_t templateId) {
  auto it = g_stored.find(templateId);
  return it == g_stored.end() ? ACCOUNT_TEMPLATE_TYPES : it->second.type;
}
bool AccountCliTemplateGetSkills(uint32_t templateId, AccountTemplateDataSkill* skillData, uint32_t* error) {
  ++g_storeReads;
  auto it = g_stored.find(templateId);
  if (it == g_stored.end() || it->second.error != ACCOUNT_TEMPLATE_ERROR_NONE || it->second.type != 0) {
    *error = it == g_stored.end() ? (uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_NAME : it->second.error;
    *skillData = {};
    return false;
  }
  *skillData = it->second.skill;
  return true;
}
bool AccountCliTemplateGetEquip(uint32_t templateId, AccountTemplateDataEquip* equipData, uint32_t* error) {
  ++g_storeReads;
  auto it = g_stored.find(templateId);
  if (it == g_stored.end() || it->second.error != ACCOUNT_TEMPLATE_ERROR_NONE || it->second.type != 1) {
    *error = it == g_stored.end() ? (uint32_t)ACCOUNT_TEMPLATE_ERROR_INVALID_NAME : it->second.error;
    *equipData = {};
    return false;
  }
  *equipData = it->second.equip;
  return true;
}

// The marked-up text lines keep their coded text here (the engine's control
// has no reader of it).
void CtlTextMlSetCodedText(FrameId frameId, const wchar_t* codedText) {
  g_mlText[frameId] = codedText ? codedText : L"";
}
