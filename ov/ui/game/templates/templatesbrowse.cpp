// The template browser's rules: the folder path shown, the entries' order,
// find-as-you-type and the storage menu's entries. Folder and file names
// come from the disk: every join is measured before it is made.
#include "ov/ui/game/templates/templatesbrowse.h"

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"

// Turns a shown path such as "\pvp\" into the store's form "pvp\" by skipping one leading
// backslash. The result points into the argument and lives no longer than it; the root "\" becomes
// an empty string.
const wchar_t* TemplatesPathFilter(const wchar_t* path) { return *path == L'\\' ? path + 1 : path; }

// Builds the shown path from a store folder: "pvp" becomes "\pvp\". If it does not fit, path is
// left untouched, so the caller keeps its current folder.
bool TemplatesPathOpen(const wchar_t* dirPath, wchar_t path[TEMPLATES_PATH_CHARS]) {
  const unsigned n = StrLen(dirPath);
  // "\" + the folder + "\" and the terminator.
  if (n + 3 > TEMPLATES_PATH_CHARS) {
    LogMsg(2, "Templates: folder \"%S\" lies too deep to open (%u characters)", dirPath, n);
    return false;
  }
  path[0] = L'\\';
  // The copy starts one character in, so the room left is one less than the buffer.
  StrCopy(path + 1, dirPath, TEMPLATES_PATH_CHARS - 1);
  path[n + 1] = L'\\';
  path[n + 2] = 0;
  return true;
}

// Drops the closing backslash, then cuts after the one before it: "\a\b\" becomes "\a\", and "\a\"
// becomes "\". The root stays the root.
void TemplatesPathUp(wchar_t path[TEMPLATES_PATH_CHARS]) {
  unsigned n = StrLen(path);
  if (n <= 1) {
    StrCopy(path, L"\\", TEMPLATES_PATH_CHARS);
    return;
  }
  if (path[n - 1] == L'\\')
    path[--n] = 0;
  if (const wchar_t* slash = StrRChr(path, L'\\'))
    path[slash - path + 1] = 0;
  else
    StrCopy(path, L"\\", TEMPLATES_PATH_CHARS);
}

bool TemplatesPathJoin(const wchar_t* path, const wchar_t* name, wchar_t out[TEMPLATES_PATH_CHARS]) {
  out[0] = 0;
  const unsigned p = StrLen(path), n = StrLen(name);
  // The count includes the leading backslash that is dropped below, so it errs by one on the
  // strict side: "\pvp\" and "fire" count 10, while "pvp\fire" with its terminator takes 9. On
  // refusal out is empty.
  if (p + n + 1 > TEMPLATES_PATH_CHARS) {
    LogMsg(2, "Templates: folder and name together are too long (%u characters)", p + n);
    return false;
  }
  StrCopy(out, TemplatesPathFilter(path), TEMPLATES_PATH_CHARS);
  StrCat(out, name, TEMPLATES_PATH_CHARS);
  return true;
}

const wchar_t* TemplatesPathLeaf(const wchar_t* path) {
  const wchar_t* slash = StrRChr(path, L'\\');
  return slash ? slash + 1 : path;
}

// True if p belongs below q: folders come before templates, the up entry leads the folders, and
// templates with an error come last. Equal entries give false either way round, as a strict order
// requires.
bool TemplatesEntryAfter(const TemplatesEntryKey& p, const TemplatesEntryKey& q) {
  if (p.folder != q.folder)
    return q.folder;
  if (p.folder) {
    if (p.up != q.up)
      return q.up;
  } else if (p.error != q.error) {
    return p.error;
  }
  return CtlTextSelectableCompare(p.sortText ? p.sortText : L"", q.sortText ? q.sortText : L"") > 0;
}

// A closing backslash asks for a folder, anything else for a template; both ignore case. "pvp\"
// matches the folder "games\pvp" by its last part, and a folder hit also tells the caller to clear
// the edit.
TemplatesFound TemplatesFind(const wchar_t* typed, const std::vector<TemplatesFindDir>& dirs,
                             const std::vector<TemplatesFindTemplate>& templates) {
  wchar_t name[TEMPLATES_PATH_CHARS];
  StrCopy(name, typed, TEMPLATES_PATH_CHARS);
  const unsigned n = StrLen(name);
  if (n && name[n - 1] == L'\\') {
    name[n - 1] = 0;
    for (const TemplatesFindDir& d : dirs) {
      if (!StrCmpI(TemplatesPathLeaf(d.path), name))
        return {true, d.id, false, true};
    }
    // Id 0 with isTemplate false stands for the entry leading up. Real folders are tried first.
    if (!StrCmpI(name, L".."))
      return {true, 0, false, true};
    // An unknown folder asks for no update, so the present selection stays while the player goes
    // on typing.
    return {false, 0, false, false};
  }
  for (const TemplatesFindTemplate& t : templates) {
    if (t.name && !StrCmpI(t.name, name))
      return {true, t.id, true, false};
  }
  // No match still updates, to a template of id 0: this drops any selected entry and lets the save
  // window offer Save for a new name.
  return {true, 0, true, false};
}

// Without an agent there is nothing to load onto or save from, so only managing and codes are
// offered. An entry is disabled while its dialog is open, and loading also while explorable is
// set.
std::vector<TemplatesMenuEntry> TemplatesMenuEntries(uint32_t templateType, uint32_t agent, bool explorable,
                                                     uint32_t dialogOpen) {
  // dialogOpen holds one bit per dialog kind; the shift binds tighter than the &, so kind 3 tests
  // the mask 8.
  auto open = [&](uint32_t kind) { return (dialogOpen >> kind & 1) != 0; };
  std::vector<TemplatesMenuEntry> entries;
  auto add = [&](uint32_t entry, uint32_t kind, bool enabled) { entries.push_back({entry, kind, enabled}); };
  if (templateType > 1) {
    if (templateType > 2)
      LogMsg(2, "Templates: a storage menu of template type %u offers only managing", templateType);
    add(TEMPLATES_MENU_MANAGE, TEMPLATES_DIALOG_MANAGE, !open(TEMPLATES_DIALOG_MANAGE));
    return entries;
  }
  const bool skills = templateType == 0;
  const uint32_t load = skills ? TEMPLATES_DIALOG_LOAD_SKILLS : TEMPLATES_DIALOG_LOAD_EQUIP;
  const uint32_t save = skills ? TEMPLATES_DIALOG_SAVE_SKILLS : TEMPLATES_DIALOG_SAVE_EQUIP;
  const uint32_t code = skills ? TEMPLATES_DIALOG_CODE_SKILLS : TEMPLATES_DIALOG_CODE_EQUIP;
  if (agent) {
    add(TEMPLATES_MENU_LOAD, load, !open(load) && !explorable);
    add(TEMPLATES_MENU_SAVE, save, !open(save));
  }
  add(TEMPLATES_MENU_MANAGE, TEMPLATES_DIALOG_MANAGE, !open(TEMPLATES_DIALOG_MANAGE));
  add(TEMPLATES_MENU_CODE, code, !open(code));
  return entries;
}

// Tells whether a dialog kind appears in the menu of this template type. Managing belongs to every
// type; its cases must stay in step with the kinds TemplatesMenuEntries picks.
bool TemplatesMenuKindConcerns(uint32_t templateType, uint32_t dialogKind) {
  switch (dialogKind) {
    case TEMPLATES_DIALOG_MANAGE:
      return true;
    case TEMPLATES_DIALOG_CODE_SKILLS:
    case TEMPLATES_DIALOG_LOAD_SKILLS:
    case TEMPLATES_DIALOG_SAVE_SKILLS:
      return templateType == 0;
    case TEMPLATES_DIALOG_CODE_EQUIP:
    case TEMPLATES_DIALOG_LOAD_EQUIP:
    case TEMPLATES_DIALOG_SAVE_EQUIP:
      return templateType == 1;
    default:
      return false;
  }
}
