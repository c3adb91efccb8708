// The template store's double for the frame tests (the functions of
// ov/account/cli/accttemplate.h over g_stored, g_dirs and g_storedDir of
// templates_frame_doubles.h): reads, folders, scans, saves, renames and
// deletes, with the store's UI messages through the frame system. Tests
// over the real store on a temporary folder leave this file out.
#include <cstring>
#include <cwchar>
#include <string>

#include "ov/account/cli/accttemplate.h"
#include "ov/ui/game/templates/testing/templates_frame_doubles.h"

using namespace tpldouble;

// The pointer reaches into the g_stored entry: it holds only until that template is erased or its
// name changes. An unknown id gives null.
const wchar_t* AccountCliTemplateGetName(uint32_t templateId) {
  auto it = g_stored.find(templateId);
  return it == g_stored.end() ? nullptr : it->second.name.c_str();
}
uint32_t AccountCliTemplateGetType(uint32_t templateId) {
  auto it = g_stored.find(templateId);
  return it == g_stored.end() ? ACCOUNT_TEMPLATE_TYPES : it->second.type;
}
bool AccountCliTemplateGetSkills(uint32_t templateId, AccountTemplateDataSkill* skillData, uint32_t* error) {
  // Counted before the lookup, so failed reads count too.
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

namespace {
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
// Whether a relative path lies directly in the folder filter ("" or "A\").
bool DirectlyIn(const std::wstring& dir, const wchar_t* filter) {
  // The comparison is exact, so deeper folders don't match: dir "A" becomes "A\" and fits the
  // filter "A\", while "A\B" becomes "A\B\" and doesn't. The base folder stays "", without a
  // backslash.
  return (dir.empty() ? std::wstring() : dir + L"\\") == filter;
}
void Split(const wchar_t* relative, std::wstring* dir, std::wstring* name) {
  const std::wstring r = relative;
  // Cuts at the last backslash: "A\B\x" gives folder "A\B" and name "x", a plain "x" gives folder
  // "". "A\" leaves an empty name, which Save refuses.
  const size_t slash = r.rfind(L'\\');
  *dir = slash == std::wstring::npos ? L"" : r.substr(0, slash);
  *name = slash == std::wstring::npos ? r : r.substr(slash + 1);
}
// The lowest free id from 1 up, so a deleted template's id is given out again: with 1 and 3 stored
// the next is 2. 0 is never given, as the Find functions use it for their start and end.
uint32_t NewId() {
  uint32_t id = 1;
  while (g_stored.count(id))
    ++id;
  return id;
}
// Shared by both save functions and rename. The call is logged before any check, so refused saves
// show in g_storeCalls too. bytes must be the size of the record that type selects, since it is
// copied raw.
bool Save(uint32_t type, const wchar_t* relative, const void* record, size_t bytes, bool overwrite, uint32_t* error) {
  g_storeCalls.push_back("Save " + std::to_string(type) + " " + Narrow(relative));
  std::wstring dir, name;
  Split(relative, &dir, &name);
  if (name.empty()) {
    *error = ACCOUNT_TEMPLATE_ERROR_INVALID_NAME;
    return false;
  }
  if (g_saveError != ACCOUNT_TEMPLATE_ERROR_NONE) {
    *error = g_saveError;
    return false;
  }
  for (auto& [id, t] : g_stored) {
    // The lookup adds an empty folder entry for a template that has none, which still means the
    // base folder.
    if (t.type == type && g_storedDir[id] == dir && t.name == name) {
      if (!overwrite) {
        *error = ACCOUNT_TEMPLATE_ERROR_FILE;
        return false;
      }
      memcpy(type ? (void*)&t.equip : (void*)&t.skill, record, bytes);
      // An overwritten template keeps its id and becomes readable, even if it had an error set
      // before.
      t.error = ACCOUNT_TEMPLATE_ERROR_NONE;
      *error = ACCOUNT_TEMPLATE_ERROR_NONE;
      FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN, (void*)(uintptr_t)id, nullptr);
      return true;
    }
  }
  const uint32_t id = NewId();
  StoredTemplate t;
  t.name = name;
  t.type = type;
  memcpy(type ? (void*)&t.equip : (void*)&t.skill, record, bytes);
  g_stored[id] = t;
  g_storedDir[id] = dir;
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  // Sent after both maps are filled, so a handler can already look the new id up. The id itself
  // travels in the pointer argument.
  FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_ADDED, (void*)(uintptr_t)id, nullptr);
  return true;
}
}  // namespace

void AccountCliTemplateLoad(uint32_t type) {
  g_storeCalls.push_back("Load " + std::to_string(type));
  if (g_ready[type])
    return;
  // With g_scanPending set the type stays unready until the test calls FinishScan itself.
  if (!g_scanPending)
    FinishScan(type);
}
bool AccountCliTemplateIsReady(uint32_t type) { return g_ready[type]; }
void AccountCliTemplateUnload(uint32_t type) {
  g_storeCalls.push_back("Unload " + std::to_string(type));
  // Only the ready flag falls; templates and folders stay stored for the next load.
  g_ready[type] = false;
}
bool AccountCliTemplateFindDir(uint32_t type, const wchar_t* filter, uint32_t* dirId) {
  // *dirId is the cursor: start with 0, and each call moves to the next higher matching id. With
  // matches 2 and 5 the calls give 2, 5, then false with 0 again.
  for (auto it = g_dirs.upper_bound(*dirId); it != g_dirs.end(); ++it) {
    const std::wstring& p = it->second.path;
    const size_t slash = p.rfind(L'\\');
    // The filter is held against the folder's parent: "A\B" is found under "A\", "A" under "".
    if (it->second.type == type && DirectlyIn(slash == std::wstring::npos ? L"" : p.substr(0, slash), filter)) {
      *dirId = it->first;
      return true;
    }
  }
  *dirId = 0;
  return false;
}
bool AccountCliTemplateFindInDir(uint32_t type, const wchar_t* filter, uint32_t* templateId) {
  for (auto it = g_stored.upper_bound(*templateId); it != g_stored.end(); ++it) {
    if (it->second.type == type && DirectlyIn(g_storedDir[it->first], filter)) {
      *templateId = it->first;
      return true;
    }
  }
  *templateId = 0;
  return false;
}
// Gives the whole relative path, not just its last part. The id must exist, as at() throws
// otherwise.
const wchar_t* AccountCliTemplateGetDirName(uint32_t dirId) { return g_dirs.at(dirId).path.c_str(); }
uint32_t AccountCliTemplateGetStore(uint32_t) { return ACCOUNT_TEMPLATE_STORE_LOCAL; }
void AccountCliTemplateGetDirPath(uint32_t type, wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS]) {
  wcscpy(path, type ? L"C:\\User\\Templates\\Equipment" : L"C:\\User\\Templates\\Skills");
}
bool AccountCliTemplateSaveSkills(uint32_t, const wchar_t* name, const AccountTemplateDataSkill& skillData,
                                  uint32_t* error) {
  return Save(0, name, &skillData, sizeof(skillData), true, error);
}
bool AccountCliTemplateSaveEquip(uint32_t, const wchar_t* name, const AccountTemplateDataEquip& equipData,
                                 uint32_t* error) {
  return Save(1, name, &equipData, sizeof(equipData), true, error);
}
bool AccountCliTemplateDelete(uint32_t templateId, uint32_t* error) {
  g_storeCalls.push_back("Delete " + std::to_string(templateId));
  if (g_deleteError != ACCOUNT_TEMPLATE_ERROR_NONE) {
    *error = g_deleteError;
    return false;
  }
  // An unknown id erases nothing, yet still succeeds and is broadcast.
  g_stored.erase(templateId);
  g_storedDir.erase(templateId);
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, (void*)(uintptr_t)templateId, nullptr);
  return true;
}
bool AccountCliTemplateRename(uint32_t templateId, const wchar_t* newName, uint32_t* error) {
  g_storeCalls.push_back("Rename " + std::to_string(templateId) + " " + Narrow(newName));
  auto it = g_stored.find(templateId);
  if (it == g_stored.end()) {
    *error = ACCOUNT_TEMPLATE_ERROR_FILE;
    return false;
  }
  const StoredTemplate old = it->second;
  // A rename saves the record under the new path, then drops the old entry, so the template gets a
  // new id and the log a "Save" line after "Rename". With overwrite off, a taken name, its own
  // included, fails with ACCOUNT_TEMPLATE_ERROR_FILE. g_saveError fails it too, and the old
  // template stays.
  if (!Save(old.type, newName, old.type ? (const void*)&old.equip : (const void*)&old.skill,
            old.type ? sizeof(old.equip) : sizeof(old.skill), false, error))
    return false;
  g_stored.erase(templateId);
  g_storedDir.erase(templateId);
  // Listeners hear of the added template first, then of the removed one.
  FrameBroadcastMessage(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, (void*)(uintptr_t)templateId, nullptr);
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  return true;
}
