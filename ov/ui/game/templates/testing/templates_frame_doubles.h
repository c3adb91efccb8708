#pragma once
// The template windows' frame neighbours for their frame tests: the skill
// image keeps the skill it shows (message 87), the item image its message
// 75 {dye, index, kind}; the skill tip is a plain frame; the template store
// answers from g_stored.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
struct StoredDir {
  uint32_t type = 0;
  std::wstring path;  // relative, without the leading backslash
};
extern std::map<FrameId, uint32_t> g_skillShown;
extern std::map<FrameId, std::array<uint32_t, 3>> g_itemShown;
extern std::map<uint32_t, StoredTemplate> g_stored;
extern uint32_t g_storeReads;
extern std::map<FrameId, std::wstring> g_mlText;  // CtlTextMlSetCodedText by frame
// The store: folders by id, whether a type was scanned, a scan that does
// not finish at once (the overlay's case), injected errors of the file
// operations (ACCOUNT_TEMPLATE_ERROR_NONE: none), and its calls
// ("Load 0", "Unload 0", "Save 0 A\\x", "Rename 3 A\\y", "Delete 3").
extern std::map<uint32_t, StoredDir> g_dirs;
// A stored template's folder (relative; absent or "" the base folder).
extern std::map<uint32_t, std::wstring> g_storedDir;
extern bool g_ready[2];
extern bool g_scanPending;
extern uint32_t g_saveError, g_deleteError;
extern std::vector<std::string> g_storeCalls;
// The chat log's lines (coded texts of CommCliPostCoded).
extern std::vector<std::wstring> g_posts;
// Finishes a pending scan: ready, and the store's UI message.
void FinishScan(uint32_t type);
void ResetFrames();
}  // namespace tpldouble
