#pragma once
// The template browser's rules, shared by the list pane, the load, save and
// manage windows and the storage menu: the folder path shown, the entries'
// order, find-as-you-type and the storage menu's entries. No state, no
// frames.

#include <cstdint>
#include <vector>

enum : uint32_t {
  // The shown path and every joined name hold this many characters with
  // the terminator.
  TEMPLATES_PATH_CHARS = 260,
};

// The shown path always begins and ends with a backslash ("\" is the type's
// base folder). The store names folders and templates relative to the base
// folder without the leading backslash: the filter of "\A\B\" is "A\B\".
const wchar_t* TemplatesPathFilter(const wchar_t* path);
// Opens a folder given by its relative path of the store ("A\B"): path
// becomes "\A\B\". False (path unchanged, logged) when it would not fit.
bool TemplatesPathOpen(const wchar_t* dirPath, wchar_t path[TEMPLATES_PATH_CHARS]);
// Goes up one folder: "\A\B\" gives "\A\", "\A\" gives "\"; "\" stays.
void TemplatesPathUp(wchar_t path[TEMPLATES_PATH_CHARS]);
// The relative name of a template called name in the folder shown, as the
// store takes it ("\A\" and "x" give "A\x"). False (out empty, logged) when
// the two do not fit together.
bool TemplatesPathJoin(const wchar_t* path, const wchar_t* name, wchar_t out[TEMPLATES_PATH_CHARS]);
// The text after the last backslash.
const wchar_t* TemplatesPathLeaf(const wchar_t* path);

// What the entries' order looks at.
struct TemplatesEntryKey {
  bool           folder;
  bool           up;        // the ".." entry
  bool           error;     // a template that cannot be applied
  const wchar_t* sortText;  // a folder's relative path, ".." or a template's name
};
// True when entry p goes after entry q: folders first, ".." first among
// them, applicable templates before the others, then the natural order of
// the sort texts (item9 before item10).
bool TemplatesEntryAfter(const TemplatesEntryKey& p, const TemplatesEntryKey& q);

// Find-as-you-type over the folders and templates directly in the folder
// shown (in the store's order).
struct TemplatesFindDir {
  uint32_t       id;
  const wchar_t* path;  // relative path of the store
};
struct TemplatesFindTemplate {
  uint32_t       id;
  const wchar_t* name;
};
struct TemplatesFound {
  bool     update;      // false: leave the list and the name as they are
  uint32_t id;          // the entry to select (0 with isTemplate: none)
  bool     isTemplate;
  bool     clearName;   // empty the name edit
};
// A name ending with a backslash looks for a folder of that name (or "..",
// ignoring case); any other name for a template of that name.
TemplatesFound TemplatesFind(const wchar_t* typed, const std::vector<TemplatesFindDir>& dirs,
                             const std::vector<TemplatesFindTemplate>& templates);

// The storage menu's entries (the entry id is the caption's order in the
// game: 0 code, 1 load, 2 manage, 3 save) and the template window kinds the
// game view answers for.
enum : uint32_t {
  TEMPLATES_MENU_CODE   = 0,
  TEMPLATES_MENU_LOAD   = 1,
  TEMPLATES_MENU_MANAGE = 2,
  TEMPLATES_MENU_SAVE   = 3,
  TEMPLATES_DIALOG_CODE_EQUIP  = 0,
  TEMPLATES_DIALOG_CODE_SKILLS = 1,
  TEMPLATES_DIALOG_LOAD_EQUIP  = 2,
  TEMPLATES_DIALOG_LOAD_SKILLS = 3,
  TEMPLATES_DIALOG_MANAGE      = 4,
  TEMPLATES_DIALOG_SAVE_EQUIP  = 5,
  TEMPLATES_DIALOG_SAVE_SKILLS = 6,
  TEMPLATES_DIALOGS            = 7,
};
struct TemplatesMenuEntry {
  uint32_t entry;
  uint32_t dialogKind;
  bool     enabled;
};
// The entries for a type (2: none) and agent; dialogOpen has bit k set when
// the window of kind k is open; explorable: loading is not offered there.
std::vector<TemplatesMenuEntry> TemplatesMenuEntries(uint32_t templateType, uint32_t agent, bool explorable,
                                                     uint32_t dialogOpen);
// Whether a template window of this kind concerns a menu of this type.
bool TemplatesMenuKindConcerns(uint32_t templateType, uint32_t dialogKind);
