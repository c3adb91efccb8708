// The template windows' frame neighbours for their frame tests: the skill
// and item images and the skill tip as plain frames that keep what they
// were told (templates_frame_doubles.h), the chat log; the state of the
// store's double (templates_store_doubles.cpp).
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"

#include "ov/account/cli/accttemplate.h"
#include "ov/comm/commcli.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace tpldouble {
std::map<FrameId, uint32_t> g_skillShown;
std::map<FrameId, std::array<uint32_t, 3>> g_itemShown;
std::map<uint32_t, StoredTemplate> g_stored;
uint32_t g_storeReads;
std::map<FrameId, std::wstring> g_mlText;
std::map<uint32_t, StoredDir> g_dirs;
std::map<uint32_t, std::wstring> g_storedDir;
bool g_ready[2];
bool g_scanPending;
uint32_t g_saveError = ACCOUNT_TEMPLATE_ERROR_NONE, g_deleteError = ACCOUNT_TEMPLATE_ERROR_NONE;
std::vector<std::string> g_storeCalls;
std::vector<std::wstring> g_posts;

void FinishScan(uint32_t type) {
  g_ready[type] = true;
  FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_LOADED, (void*)(uintptr_t)type, nullptr);
}

void ResetFrames() {
  g_skillShown.clear();
  g_itemShown.clear();
  g_stored.clear();
  g_storeReads = 0;
  g_mlText.clear();
  g_dirs.clear();
  g_storedDir.clear();
  g_ready[0] = g_ready[1] = false;
  g_scanPending = false;
  g_saveError = g_deleteError = ACCOUNT_TEMPLATE_ERROR_NONE;
  g_storeCalls.clear();
  g_posts.clear();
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

// The marked-up text lines keep their coded text here (the engine's control
// has no reader of it).
void CtlTextMlSetCodedText(FrameId frameId, const wchar_t* codedText) {
  g_mlText[frameId] = codedText ? codedText : L"";
}

void CommCliPostCoded(uint32_t, const wchar_t* codedText) { g_posts.push_back(codedText ? codedText : L""); }

