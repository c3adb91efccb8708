// The account's template store: records of template files and folders by
// id, read lazily, saved, renamed and deleted on disk. A record keeps the
// file's real relative path for file operations and shows its sanitised
// name.
#include "ov/account/cli/accttemplate.h"

#include <cstring>

#include "base/os/folder.h"
#include "base/os/install.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/idmgr.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "ov/account/cli/acctint.h"

namespace {

// Indexed by ACCOUNT_TEMPLATE_TYPE_*: entry 0 is Skills, entry 1 Equipment. A new type needs an
// entry here, since TypeFolder turns the index into the folder to scan and write.
const wchar_t* const s_directory[ACCOUNT_TEMPLATE_TYPES] = {L"Templates\\Skills", L"Templates\\Equipment"};
const uint32_t       kMaxFileBytes = 1024;  // far above the longest code

// A folder met by Scan. Saving can create a folder on disk without adding an entry here, so a new
// folder is listed only after a scan.
struct TemplateDir {
  uint32_t id;
  uint32_t type;
  wchar_t  path[ACCOUNT_TEMPLATE_NAME_CHARS];
};

// Lookup and listing go by name, while disk access goes by file, because the two can differ:
// my.build.txt has the file my.build and the name mybuild. After a save both hold the sanitised
// name.
struct TemplateRecord {
  uint32_t id;
  uint32_t store;
  uint32_t type;
  wchar_t  name[ACCOUNT_TEMPLATE_NAME_CHARS];  // sanitised relative path
  wchar_t  file[ACCOUNT_TEMPLATE_NAME_CHARS];  // relative path on disk, no extension
  // The record's type tells which member is in use. Zeros mean not read yet.
  union {
    AccountTemplateDataSkill skill;
    AccountTemplateDataEquip equip;
  } cache;
};

}  // namespace

// Two id tables and a load state per type: 0 not loaded, 1 scanning, 2 ready. A load fills the
// tables with names only; a build's data arrives with the first Get or Rename, or straight from a
// save. The tables hold raw pointers, so whoever takes an id out must also delete the object. Ids
// start at 1 and a free slot reads as null, hence the null checks in the loops. Skill and
// equipment templates share one range of ids.
struct AccountTemplateStore {
  TIdMgr<TemplateDir>    dirIds;
  TIdMgr<TemplateRecord> templateIds;
  uint32_t               state[ACCOUNT_TEMPLATE_TYPES] = {};
};

namespace {

// Calls that touch records or folders come through here, so the account context must already hold
// a store.
AccountTemplateStore* Store() {
  AccountTemplateStore* s = AccountCliGetContext()->templates;
  ASSERT(s);
  return s;
}

// The number travels inside the pointer argument itself; a receiver casts it back and must not
// follow it.
void Broadcast(uint32_t id, uint32_t value) { FrameBroadcastMessage(id, (void*)(uintptr_t)value, nullptr); }

// Asserts that the id is live. An old id can pass again once its slot is reused for another
// template, so holders must drop ids when they hear UI_MSG_ACCOUNT_TEMPLATE_REMOVED.
TemplateRecord* Record(uint32_t templateId) {
  ASSERTMSG(Store()->templateIds.Validate(templateId), "m_templateIdManager.Validate(templateId)");
  return Store()->templateIds.Get(templateId);
}

// "<user data>\Templates\<type>", false when it does not fit.
bool TypeFolder(uint32_t type, wchar_t* out) {
  ASSERTMSG(type < arrsize(s_directory), "record->type < arrsize(s_directory)");
  wchar_t base[MAX_PATH];
  InGetUserDataPath(base, MAX_PATH);
  unsigned n = StrLen(base);
  StrCopy(out, base, ACCOUNT_TEMPLATE_NAME_CHARS);
  if (n && base[n - 1] != L'\\' && base[n - 1] != L'/')
    StrCat(out, L"\\", ACCOUNT_TEMPLATE_NAME_CHARS);
  StrCat(out, s_directory[type], ACCOUNT_TEMPLATE_NAME_CHARS);
  // At most 258 characters pass. A path that fills the buffer, 259 characters and the null, is
  // refused because it may have been cut.
  return StrLen(out) + 1 < ACCOUNT_TEMPLATE_NAME_CHARS;
}

// The template's file: "<type folder>\<relative>.txt"; false when too long.
bool FilePath(uint32_t type, const wchar_t* relative, wchar_t* out) {
  if (!TypeFolder(type, out))
    return false;
  // Counts the backslash, the extension and the null before appending. With a type folder of 40
  // characters a relative path of 214 still fits, as 40 + 1 + 214 + 4 + 1 = 260; one of 215 does
  // not.
  if (StrLen(out) + 1 + StrLen(relative) + 4 + 1 > ACCOUNT_TEMPLATE_NAME_CHARS)
    return false;
  StrCat(out, L"\\", ACCOUNT_TEMPLATE_NAME_CHARS);
  StrCat(out, relative, ACCOUNT_TEMPLATE_NAME_CHARS);
  StrCat(out, L".txt", ACCOUNT_TEMPLATE_NAME_CHARS);
  return true;
}

// Compares sanitised names within one store and type, so a skill and an equipment template may
// share a name. Null when nothing matches.
TemplateRecord* FindRecord(const wchar_t* name, uint32_t store, uint32_t type) {
  AccountTemplateStore* s = Store();
  for (uint32_t id = 1; id < s->templateIds.Slots(); ++id) {
    TemplateRecord* r = s->templateIds.Get(id);
    if (r && r->store == store && r->type == type && !StrCmp(r->name, name))
      return r;
  }
  return nullptr;
}

// Looks at the first word of the union for either type. An equipment set without items leaves it
// 0, so such a template is read from disk on each Get.
bool CacheFilled(const TemplateRecord& r) { return r.cache.skill.profPrimary != 0; }  // or itemCount

TemplateRecord* NewRecord(uint32_t store, uint32_t type, const wchar_t* name, const wchar_t* file) {
  // The parentheses zero the record, so its cache counts as unfilled until a read or save. From
  // here the id table keeps the pointer, and FreeRecord or the store's destruction deletes it.
  TemplateRecord* r = new TemplateRecord();
  r->store          = store;
  r->type           = type;
  StrCopy(r->name, name, ACCOUNT_TEMPLATE_NAME_CHARS);
  StrCopy(r->file, file, ACCOUNT_TEMPLATE_NAME_CHARS);
  r->id = Store()->templateIds.New(r);
  return r;
}

void FreeRecord(TemplateRecord* r, bool announce) {
  // Copied because the record is gone by the time of the broadcast. Listeners hear of it last and
  // can use the number only to drop what they keep under it.
  uint32_t id = r->id;
  Store()->templateIds.Delete(id);
  delete r;
  if (announce)
    Broadcast(UI_MSG_ACCOUNT_TEMPLATE_REMOVED, id);
}

// Folders and files below a folder, recursively; relative paths start
// after the type folder.
void Scan(uint32_t type, const wchar_t* typeFolder, const wchar_t* relative) {
  wchar_t folder[ACCOUNT_TEMPLATE_NAME_CHARS], pattern[ACCOUNT_TEMPLATE_NAME_CHARS];
  StrCopy(folder, typeFolder, ACCOUNT_TEMPLATE_NAME_CHARS);
  if (*relative) {
    StrCat(folder, L"\\", ACCOUNT_TEMPLATE_NAME_CHARS);
    StrCat(folder, relative, ACCOUNT_TEMPLATE_NAME_CHARS);
  }
  // The longest folder searched has 252 characters; a longer one is left out with everything below
  // it.
  if (StrLen(folder) + 7 >= ACCOUNT_TEMPLATE_NAME_CHARS)
    return;
  AccountTemplateStore* s = Store();
  StrPrintf(pattern, ACCOUNT_TEMPLATE_NAME_CHARS, L"%s\\*", folder);
  CArray<PathFoundFile> found;
  PathFindFiles(&found, pattern, PATH_FIND_FOLDERS | PATH_FIND_FILES);
  for (const PathFoundFile& f : found) {
    if (f.kind & (PATH_FIND_HIDDEN | PATH_FIND_SYSTEM))
      continue;
    // Relies on each found path starting with the folder text just searched, and steps over that
    // and the backslash.
    const wchar_t* leaf = f.path + StrLen(folder) + 1;
    wchar_t        rel[ACCOUNT_TEMPLATE_NAME_CHARS];
    if (*relative)
      StrPrintf(rel, ACCOUNT_TEMPLATE_NAME_CHARS, L"%s\\%s", relative, leaf);
    else
      StrCopy(rel, leaf, ACCOUNT_TEMPLATE_NAME_CHARS);
    wchar_t name[ACCOUNT_TEMPLATE_NAME_CHARS];
    if (f.kind & PATH_FIND_FOLDERS) {
      // Folders whose names sanitise alike share the entry of the first one met.
      if (AccountCliTemplateSanitize(rel, name)) {
        bool known = false;
        for (uint32_t id = 1; id < s->dirIds.Slots() && !known; ++id) {
          const TemplateDir* d = s->dirIds.Get(id);
          known                = d && d->type == type && !StrCmp(d->path, name);
        }
        if (!known) {
          TemplateDir* d = new TemplateDir();
          d->type        = type;
          StrCopy(d->path, name, ACCOUNT_TEMPLATE_NAME_CHARS);
          d->id = s->dirIds.New(d);
        }
      }
      Scan(type, typeFolder, rel);
      continue;
    }
    unsigned n = StrLen(rel);
    // The length is tested first so that rel + n - 4 cannot point before the buffer.
    if (n < 4 || StrCmpI(rel + n - 4, L".txt"))
      continue;
    rel[n - 4] = 0;
    // A file named ".txt" (or only of dropped characters) has no name.
    if (!AccountCliTemplateSanitize(rel, name)) {
      LogMsg(2, "AccountCli: template file \"%S.txt\" has no usable name; skipped", rel);
      continue;
    }
    // An existing record, perhaps from a save made before the load, keeps its id and cache. Two
    // files with the same shown name also get one record: after a.b.txt, ab.txt adds none.
    if (!FindRecord(name, ACCOUNT_TEMPLATE_STORE_LOCAL, type))
      NewRecord(ACCOUNT_TEMPLATE_STORE_LOCAL, type, name, rel);
  }
}

// Whether a file is at the path, and its size.
bool FileSize(const wchar_t* path, uint64_t* size) {
  CArray<PathFoundFile> found;
  PathFindFiles(&found, path, PATH_FIND_FILES);
  if (found.Count() != 1)
    return false;
  if (size)
    *size = found[0].size;
  return true;
}

// Reads and decodes a template file into the record's cache.
bool ReadRecord(TemplateRecord* r, uint32_t* error) {
  ASSERTMSG(r->store == ACCOUNT_TEMPLATE_STORE_LOCAL, "ACCOUNT_TEMPLATE_STORE_LOCAL == record->store");
  wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS];
  if (!FilePath(r->type, r->file, path)) {
    *error = ACCOUNT_TEMPLATE_ERROR_FILE;
    return false;
  }
  // The file's size first: no more than a code's worth is read.
  uint64_t size;
  if (!FileSize(path, &size)) {
    *error = ACCOUNT_TEMPLATE_ERROR_FILE;
    return false;
  }
  if (size > kMaxFileBytes) {
    LogMsg(2, "AccountCli: template file \"%S\" is larger than %u bytes", path, kMaxFileBytes);
    *error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
    return false;
  }
  HFile file = FileOpenPath(path, FILE_OPEN_READ, nullptr);
  if (!file) {
    *error = ACCOUNT_TEMPLATE_ERROR_FILE;
    return false;
  }
  uint32_t    bytes = 0;
  const void* data  = FileReadAll(file, &bytes);
  // The text ends at the buffer's end: copied with a terminator.
  char text[kMaxFileBytes + 1];
  // Clamped again because the file may have grown since its size was taken; text holds
  // kMaxFileBytes and the null.
  bytes = bytes < kMaxFileBytes ? bytes : kMaxFileBytes;
  if (data && bytes)
    memcpy(text, data, bytes);
  text[data ? bytes : 0] = 0;
  if (data)
    FileFreeBuffer(file, data);
  FileClose(file);
  if (!data) {
    *error = ACCOUNT_TEMPLATE_ERROR_FILE;
    return false;
  }
  CArray<uint8_t> code;
  AcctTemplateBitsFromText(&code, text);
  BitReaderRec reader;
  BitReaderInit(&reader, code);
  MemZero(&r->cache, sizeof(r->cache));
  bool ok = r->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? AcctTemplateDecodeSkillCode(&r->cache.skill, &reader)
                                                   : AcctTemplateDecodeEquipCode(&r->cache.equip, &reader);
  if (!ok) {
    MemZero(&r->cache, sizeof(r->cache));
    *error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
    return false;
  }
  if (r->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
    for (uint32_t& s : r->cache.skill.skill) {
      // The range test comes before ConstSkillGet, so the lookup only gets ids below SKILLS. A
      // skill that fails either test leaves an empty slot, and the rest of the build is kept.
      if (s && (s >= SKILLS || ConstSkillGet(s)->skillKind != 1))
        s = 0;
    }
  }
  return true;
}

// Sanitises, encodes, writes the file and only then touches the record, so a bad name or build
// fails before the disk is reached. record must point to the struct that type names, because it is
// cast on that basis.
bool Save(uint32_t store, uint32_t type, const wchar_t* name, const void* record, bool overwrite, uint32_t* error) {
  ASSERT(store == ACCOUNT_TEMPLATE_STORE_LOCAL);
  ASSERTMSG(name, "name");
  ASSERTMSG(error, "error");
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  wchar_t clean[ACCOUNT_TEMPLATE_NAME_CHARS];
  if (!AccountCliTemplateSanitize(name, clean)) {
    *error = ACCOUNT_TEMPLATE_ERROR_INVALID_NAME;
    return false;
  }
  CArray<uint8_t> bytes;
  BitWriterRec    writer;
  BitWriterInit(&writer, &bytes);
  bool encoded = type == ACCOUNT_TEMPLATE_TYPE_SKILL
                     ? AcctTemplateEncodeSkillFields(&writer, *static_cast<const AccountTemplateDataSkill*>(record))
                     : AcctTemplateEncodeEquipFields(&writer, *static_cast<const AccountTemplateDataEquip*>(record));
  if (!encoded) {
    *error = ACCOUNT_TEMPLATE_ERROR_INVALID_DATA;
    return false;
  }
  BitWriterFlush(&writer);
  CArray<char> text;
  AcctTemplateTextFromBits(&text, bytes);

  wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS];
  // Parent folders are created first, so saving Sub\Build works while Sub does not exist yet.
  bool    written = FilePath(type, clean, path) && PathCreateDirectory(path, PATH_CREATE_PARENTS | PATH_CREATE_FILE) == 0;
  // AccountCliTemplateRename is the caller that passes overwrite as false: an existing file then
  // makes the save fail and keeps its contents.
  if (written && !overwrite && FileSize(path, nullptr))
    written = false;
  if (written) {
    HFile file = FileOpenPath(path, FILE_OPEN_WRITE, nullptr);
    written    = file && FileWriteAll(file, text.Ptr(), text.Count());
    FileClose(file);
  }
  if (!written) {
    LogMsg(2, "AccountCli: cannot write template \"%S\"", path);
    *error = ACCOUNT_TEMPLATE_ERROR_FILE;
    return false;
  }
  size_t bytesOfRecord = type == ACCOUNT_TEMPLATE_TYPE_SKILL ? sizeof(AccountTemplateDataSkill) : sizeof(AccountTemplateDataEquip);
  // A known name keeps its record and id, so ids held elsewhere stay good. Its file is set anew
  // because it must now lead to the file just written.
  if (TemplateRecord* r = FindRecord(clean, store, type)) {
    StrCopy(r->file, clean, ACCOUNT_TEMPLATE_NAME_CHARS);
    MemZero(&r->cache, sizeof(r->cache));
    memcpy(&r->cache, record, bytesOfRecord);
    Broadcast(UI_MSG_ACCOUNT_TEMPLATE_OVERWRITTEN, r->id);
    return true;
  }
  TemplateRecord* r = NewRecord(store, type, clean, clean);
  memcpy(&r->cache, record, bytesOfRecord);
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_ADDED, r->id);
  return true;
}

// Whether a path lies directly inside the filter folder: it contains the
// filter and no backslash follows the match.
bool DirectlyIn(const wchar_t* path, const wchar_t* filter) {
  const wchar_t* at = StrStr(path, filter);
  return at && !StrChr(at + StrLen(filter), L'\\');
}

}  // namespace

AccountTemplateStore* AccountTemplateStoreCreate() { return new AccountTemplateStore(); }

// Works on its argument instead of the account context and sends no broadcasts. Free slots give
// null, which delete ignores.
void AccountTemplateStoreDestroy(AccountTemplateStore* store) {
  if (!store)
    return;
  for (uint32_t id = 1; id < store->dirIds.Slots(); ++id)
    delete store->dirIds.Get(id);
  for (uint32_t id = 1; id < store->templateIds.Slots(); ++id)
    delete store->templateIds.Get(id);
  delete store;
}

bool AccountCliTemplateSanitize(const wchar_t* name, wchar_t out[ACCOUNT_TEMPLATE_NAME_CHARS]) {
  ASSERT(name && out);
  while (*name && (uint32_t)*name <= 32)
    ++name;
  while (*name == L'.')
    ++name;
  unsigned n = 0;
  // Stops at 259 characters to leave room for the null, so a longer name is cut. The backslash is
  // not in the dropped set, so a path keeps its subfolders.
  for (; *name && n < ACCOUNT_TEMPLATE_NAME_CHARS - 1; ++name) {
    if ((uint32_t)*name < 32 || StrChr(L".*:/<>|\"?", *name))
      continue;
    out[n++] = *name;
  }
  // Comes after the filter because a dropped character can expose a blank: "Build ?" first turns
  // into "Build " and then into "Build".
  while (n && (uint32_t)out[n - 1] <= 32)
    --n;
  out[n] = 0;
  return n != 0;
}

void AccountCliTemplateLoad(uint32_t type) {
  ASSERTMSG(type < ACCOUNT_TEMPLATE_TYPES, "type < arrsize(m_state)");
  AccountTemplateStore* s = Store();
  // States 1 and 2 both return, so a repeated call neither scans nor broadcasts. To pick up
  // changes on disk, call AccountCliTemplateUnload first.
  if (s->state[type])
    return;
  s->state[type] = 1;
  wchar_t folder[ACCOUNT_TEMPLATE_NAME_CHARS];
  // When the path does not fit nothing is scanned, yet the type still becomes ready and is
  // announced.
  if (TypeFolder(type, folder))
    Scan(type, folder, L"");
  // Set before the broadcast, so a listener that asks AccountCliTemplateIsReady gets true.
  s->state[type] = 2;
  Broadcast(UI_MSG_ACCOUNT_TEMPLATE_LOADED, type);
}

bool AccountCliTemplateIsReady(uint32_t type) {
  ASSERTMSG(type < ACCOUNT_TEMPLATE_TYPES, "type < arrsize(m_state)");
  return Store()->state[type] == 2;
}

// Forgets the type's folders and templates but leaves the disk alone. Templates are announced as
// removed, folders are not.
void AccountCliTemplateUnload(uint32_t type) {
  ASSERTMSG(type < ACCOUNT_TEMPLATE_TYPES, "type < ACCOUNT_TEMPLATE_TYPES");
  AccountTemplateStore* s = Store();
  for (uint32_t id = 1; id < s->dirIds.Slots(); ++id) {
    TemplateDir* d = s->dirIds.Get(id);
    if (d && d->type == type) {
      s->dirIds.Delete(id);
      delete d;
    }
  }
  for (uint32_t id = 1; id < s->templateIds.Slots(); ++id) {
    TemplateRecord* r = s->templateIds.Get(id);
    if (r && r->type == type && r->store == ACCOUNT_TEMPLATE_STORE_LOCAL)
      FreeRecord(r, true);
  }
  s->state[type] = 0;
}

// Start with 0 and pass the same variable back to continue from the next id; at the end it is 0
// again, ready for a new walk. The id passed in must still be live, so step past an entry before
// deleting it.
bool AccountCliTemplateFindDir(uint32_t type, const wchar_t* filter, uint32_t* dirId) {
  ASSERT(filter && dirId);
  AccountTemplateStore* s = Store();
  ASSERTMSG(!*dirId || s->dirIds.Validate(*dirId), "!*dirId || m_templateDirIdManager.Validate(*dirId)");
  for (uint32_t id = *dirId + 1; id < s->dirIds.Slots(); ++id) {
    const TemplateDir* d = s->dirIds.Get(id);
    if (d && d->type == type && DirectlyIn(d->path, filter)) {
      *dirId = id;
      return true;
    }
  }
  *dirId = 0;
  return false;
}

// Walks like AccountCliTemplateFindDir, with the filter held against the sanitised name, not the
// name on disk.
bool AccountCliTemplateFindInDir(uint32_t type, const wchar_t* filter, uint32_t* templateId) {
  ASSERT(filter && templateId);
  AccountTemplateStore* s = Store();
  ASSERTMSG(!*templateId || s->templateIds.Validate(*templateId),
            "!*templateId || m_templateIdManager.Validate(*templateId)");
  for (uint32_t id = *templateId + 1; id < s->templateIds.Slots(); ++id) {
    const TemplateRecord* r = s->templateIds.Get(id);
    if (r && r->type == type && r->store == ACCOUNT_TEMPLATE_STORE_LOCAL && DirectlyIn(r->name, filter)) {
      *templateId = id;
      return true;
    }
  }
  *templateId = 0;
  return false;
}

// Gives the whole relative path, such as A\B. The pointer leads into the entry and lasts until the
// type is unloaded.
const wchar_t* AccountCliTemplateGetDirName(uint32_t dirId) {
  ASSERTMSG(Store()->dirIds.Validate(dirId), "m_templateDirIdManager.Validate(dirId)");
  return Store()->dirIds.Get(dirId)->path;
}

// Gives only the part after the last backslash; the pointer dies with the record.
const wchar_t* AccountCliTemplateGetName(uint32_t templateId) {
  const TemplateRecord* r     = Record(templateId);
  const wchar_t*        slash = StrRChr(r->name, L'\\');
  return slash ? slash + 1 : r->name;
}

uint32_t AccountCliTemplateGetStore(uint32_t templateId) { return Record(templateId)->store; }
uint32_t AccountCliTemplateGetType(uint32_t templateId) { return Record(templateId)->type; }

void AccountCliTemplateGetDirPath(uint32_t type, wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS]) {
  if (!TypeFolder(type, path))
    path[0] = 0;
}

bool AccountCliTemplateGetSkills(uint32_t templateId, AccountTemplateDataSkill* skillData, uint32_t* error) {
  ASSERT(skillData && error);
  TemplateRecord* r = Record(templateId);
  ASSERTMSG(ACCOUNT_TEMPLATE_TYPE_SKILL == r->type, "ACCOUNT_TEMPLATE_TYPE_SKILL == recordBase->type");
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  // Cleared up front, so a failed call hands back zeros and not the caller's old data.
  MemZero(skillData, sizeof(*skillData));
  // Once the cache is filled the disk is not consulted, so an edit made to the file by hand shows
  // only after an unload and load.
  if (!CacheFilled(*r) && !ReadRecord(r, error))
    return false;
  *skillData = r->cache.skill;
  return true;
}

bool AccountCliTemplateGetEquip(uint32_t templateId, AccountTemplateDataEquip* equipData, uint32_t* error) {
  ASSERT(equipData && error);
  TemplateRecord* r = Record(templateId);
  ASSERTMSG(r->type == ACCOUNT_TEMPLATE_TYPE_EQUIP, "recordBase->type == ACCOUNT_TEMPLATE_TYPE_EQUIP");
  *error = ACCOUNT_TEMPLATE_ERROR_NONE;
  MemZero(equipData, sizeof(*equipData));
  if (!CacheFilled(*r) && !ReadRecord(r, error))
    return false;
  *equipData = r->cache.equip;
  return true;
}

bool AccountCliTemplateSaveSkills(uint32_t store, const wchar_t* name, const AccountTemplateDataSkill& skillData,
                                  uint32_t* error) {
  uint32_t local;
  // Save asserts a real error word, so a local one takes the place of a null.
  return Save(store, ACCOUNT_TEMPLATE_TYPE_SKILL, name, &skillData, true, error ? error : &local);
}

bool AccountCliTemplateSaveEquip(uint32_t store, const wchar_t* name, const AccountTemplateDataEquip& equipData,
                                 uint32_t* error) {
  uint32_t local;
  return Save(store, ACCOUNT_TEMPLATE_TYPE_EQUIP, name, &equipData, true, error ? error : &local);
}

bool AccountCliTemplateRename(uint32_t templateId, const wchar_t* newName, uint32_t* error) {
  ASSERTMSG(newName, "newName");
  uint32_t local;
  error             = error ? error : &local;
  *error            = ACCOUNT_TEMPLATE_ERROR_NONE;
  TemplateRecord* r = Record(templateId);
  // A template never read is read first: its build must not be saved empty.
  if (!CacheFilled(*r) && !ReadRecord(r, error))
    return false;
  const uint32_t type   = r->type;
  const uint32_t store  = r->store;
  // The new file is written before the old one goes, so a refused save leaves the template as it
  // was. A name no record holds yet gets a new record: listeners hear ADDED, then REMOVED, and the
  // caller must look up the new id.
  if (!Save(store, type, newName, &r->cache, false, error))
    return false;
  return AccountCliTemplateDelete(templateId, error);
}

bool AccountCliTemplateDelete(uint32_t templateId, uint32_t* error) {
  uint32_t local;
  error             = error ? error : &local;
  *error            = ACCOUNT_TEMPLATE_ERROR_NONE;
  TemplateRecord* r = Record(templateId);
  ASSERTMSG(r->type < arrsize(s_directory), "record->type < arrsize(s_directory)");
  if (r->store == ACCOUNT_TEMPLATE_STORE_LOCAL) {
    wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS];
    // Uses the name on disk, as the shown one may lead nowhere. The file goes first, so that when
    // this fails the record stays listed.
    if (!FilePath(r->type, r->file, path) || !FileDeletePath(path, nullptr)) {
      *error = ACCOUNT_TEMPLATE_ERROR_FILE;
      return false;
    }
  }
  FreeRecord(r, true);
  return true;
}

uint32_t AccountCliTemplateClassifyCode(const wchar_t* code) {
  ASSERTMSG(code, "code");
  CArray<char> text;
  // Narrows the code for the decoder and ends it at the first character above 0x7F.
  for (; *code && (uint32_t)*code <= 0x7F; ++code)
    text.Add((char)*code);
  text.Add('\0');
  CArray<uint8_t> bytes;
  AcctTemplateBitsFromText(&bytes, text.Ptr());
  BitReaderRec reader;
  BitReaderInit(&reader, bytes);
  AccountTemplateDataSkill skill{};
  AccountTemplateDataEquip equip{};
  // The decoded skill and equip are scratch; only the verdict is returned.
  return AcctTemplateClassifyCode(&reader, &skill, &equip);
}

bool AccountCliTemplateSkillsToCode(const AccountTemplateDataSkill& skillData, CArray<wchar_t>* code) {
  return AcctTemplateSkillsToCode(skillData, code);
}
bool AccountCliTemplateSkillsFromCode(const wchar_t* code, AccountTemplateDataSkill* skillData, uint32_t* error) {
  uint32_t local;
  return AcctTemplateSkillsFromCode(code, skillData, error ? error : &local);
}
bool AccountCliTemplateEquipToCode(const AccountTemplateDataEquip& equipData, CArray<wchar_t>* code) {
  return AcctTemplateEquipToCode(equipData, code);
}
bool AccountCliTemplateEquipFromCode(const wchar_t* code, AccountTemplateDataEquip* equipData, uint32_t* error) {
  uint32_t local;
  return AcctTemplateEquipFromCode(code, equipData, error ? error : &local);
}
bool AccountCliTemplateUsesSecondary(const AccountTemplateDataSkill& skillData) {
  return AcctTemplateSkillsUsesSecondary(skillData);
}
void AccountCliTemplateDropUnusedSecondary(AccountTemplateDataSkill* skillData) {
  AcctTemplateSkillsDropUnusedSecondary(skillData);
}
