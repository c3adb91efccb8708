// Installing and uninstalling: the action kinds on Windows and the lists
// that install and uninstall walk. Wide system calls throughout on NT, so
// paths outside the system code page work; a rollback puts back what was
// there before and removes only what the install created.
#include "ininstall.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>

#include "base/os/codepage.h"
#include "base/os/folder.h"
#include "base/os/install.h"
#include "base/os/reg.h"
#include "base/os/window.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "ospatch.h"

namespace {

// Empty until InSetup has run; the public calls that use the registry assert on that.
wchar_t s_registryFolder[MAX_PATH];
GUID s_instanceId;
// Set by InIsAdministrator when a restart with more rights can help, and read by
// InRelaunchElevated.
bool s_elevate;
void (*s_launchHook)(const wchar_t*);
// ~0u matches no list position, so by default no failing action is inserted.
unsigned s_failAt = ~0u;
bool s_quiet;
unsigned s_batchTries = IN_BATCH_TRIES;

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

bool Exists(const wchar_t* path) { return OsGetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// dest must hold MAX_PATH characters. b must not point into dest, since dest is overwritten with a
// before b is read.
void Join(wchar_t* dest, const wchar_t* a, const wchar_t* b) {
  StrCopy(dest, a, MAX_PATH);
  StrCat(dest, b, MAX_PATH);
}

// A small file's bytes, to put back on a rollback.
struct Saved {
  // Tells Restore whether to write the bytes back or to delete the file. It is separate from the
  // byte count because an empty file also counts as present.
  bool had = false;
  CArray<uint8_t> bytes;
  void Take(const wchar_t* path) {
    had = false;
    HANDLE file = OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      return;
    DWORD size = GetFileSize(file, nullptr);
    DWORD read = 0;
    // 16 << 20 is 16777216 bytes, the largest file read into memory. A size of zero sets had
    // without a read, and a short read leaves it false.
    if (size != INVALID_FILE_SIZE && size <= (16u << 20)) {
      bytes.SetCount(size);
      had = !size || (ReadFile(file, bytes.Ptr(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
  }
  void Restore(const wchar_t* path) {
    if (had)
      OsPatch(path, bytes.Ptr(), bytes.Count(), 0);
    else
      OsDeleteFile(path);
  }
};

// ---------------------------------------------------------------------------
// Action kinds

class CInstallFolder : public CInstallAction {
 public:
  // root: the folder the removal never reaches (a shell folder, the parent
  // of the install folder).
  CInstallFolder(uint32_t flags, const wchar_t* path, const wchar_t* root, bool keep)
      : CInstallAction(flags), m_keep(keep) {
    // Both paths lose their trailing separators here, because Undo compares their lengths and
    // Parent cuts at the last backslash.
    StrCopy(m_path, path, MAX_PATH);
    StrCopy(m_root, root, MAX_PATH);
    TrimSeparator(m_path);
    TrimSeparator(m_root);
  }
  bool Apply() override {
    // The folders that are missing now are the ones this creates.
    wchar_t at[MAX_PATH];
    StrCopy(at, m_path, MAX_PATH);
    m_created = 0;
    // With only C:\A present, C:\A\B\C counts C, then B, and stops at C:\A, so m_created is 2.
    // This must run before the folders are created, when the missing ones can still be told apart.
    while (at[0] && !Exists(at)) {
      ++m_created;
      if (!Parent(at))
        break;
    }
    return PathCreateDirectory(m_path, PATH_CREATE_PARENTS) == 0;
  }
  // Serves two cases. With m_applied set it rolls back this run and removes just the m_created
  // levels. Otherwise it uninstalls, with no count to go by, and climbs from the folder towards
  // m_root. A folder with keep set is left alone in both.
  void Undo() override {
    if (m_keep)
      return;
    wchar_t at[MAX_PATH];
    StrCopy(at, m_path, MAX_PATH);
    if (m_applied) {
      // Goes from the deepest folder upwards. A folder that is not empty cannot be removed, which
      // ends the loop and keeps what others have put there.
      for (unsigned i = 0; i < m_created && OsRemoveDirectory(at); ++i) {
        if (!Parent(at))
          break;
      }
      return;
    }
    unsigned rootLength = StrLen(m_root);
    // The backslash test stops a mere prefix from matching: with the root C:\Games, the path
    // C:\Games2\X has a '2' at index 8 and is refused. For C:\Games\Orvanta one folder goes, then
    // the lengths are equal and the root stays.
    while (StrLen(at) > rootLength && !StrCmpI(at, m_root, rootLength) && (at[rootLength] == L'\\') &&
           OsRemoveDirectory(at)) {
      if (!Parent(at))
        break;
    }
  }

 private:
  static void TrimSeparator(wchar_t* path) {
    unsigned length = StrLen(path);
    while (length > 3 && (path[length - 1] == L'\\' || path[length - 1] == L'/'))
      path[--length] = 0;
  }
  // Shortens the path in place. It returns false and leaves the path as it is when the last
  // backslash is within the first three characters: C:\A has it at index 2, so the walk never gets
  // to the bare drive.
  static bool Parent(wchar_t* path) {
    wchar_t* slash = StrRChr(path, L'\\');
    if (!slash || slash - path < 3)
      return false;
    *slash = 0;
    return true;
  }

  wchar_t m_path[MAX_PATH], m_root[MAX_PATH];
  bool m_keep;
  unsigned m_created = 0;
};

// Writes a small block of bytes as a file. It keeps its own copy, because AddShellActions passes a
// local buffer that is gone by the time the list is walked.
class CInstallFileData : public CInstallAction {
 public:
  CInstallFileData(uint32_t flags, const wchar_t* path, const void* bytes, unsigned count) : CInstallAction(flags) {
    StrCopy(m_path, path, MAX_PATH);
    m_bytes.Add(count, static_cast<const uint8_t*>(bytes));
  }
  bool Apply() override {
    // The old contents must be taken before OsPatch replaces them.
    m_saved.Take(m_path);
    m_written = OsPatch(m_path, m_bytes.Ptr(), m_bytes.Count(), 0);
    return m_written;
  }
  // Uninstalling deletes the file. A rollback puts the earlier contents back, and only if this
  // action got as far as writing.
  void Undo() override {
    if (!m_applied)
      OsDeleteFile(m_path);
    else if (m_written)
      m_saved.Restore(m_path);
  }

 private:
  wchar_t m_path[MAX_PATH];
  CArray<uint8_t> m_bytes;
  Saved m_saved;
  bool m_written = false;
};

// Writes the program file. Only the pointer to the image is kept, so the caller's buffer must stay
// valid until the list has been walked.
class CInstallExecutable : public CInstallAction {
 public:
  CInstallExecutable(uint32_t flags, const wchar_t* path, const void* image, unsigned bytes)
      : CInstallAction(flags), m_image(image), m_bytes(bytes) {
    StrCopy(m_path, path, MAX_PATH);
  }
  bool Apply() override {
    // A previous executable goes aside, to come back on a rollback.
    m_aside[0] = 0;
    // A running program's file can be renamed but not overwritten, so an existing one is moved and
    // never written over. If the move fails, nothing has been written.
    if (Exists(m_path) && !IOsPatchMoveAside(m_path, m_aside, MAX_PATH))
      return false;
    m_written = OsPatch(m_path, m_image, m_bytes, 0);
    return m_written;
  }
  void Undo() override {
    if (m_applied) {
      // The new file has to go first, because the old one can only return to a free name. When
      // nothing was moved aside, m_aside is empty and the move is skipped.
      if (m_written)
        OsDeleteFile(m_path);
      if (m_aside[0] && !Exists(m_path))
        OsMoveFile(m_aside, m_path);
      return;
    }
    // On uninstall the file may be the running program itself, which Windows does not let go of
    // yet, hence the deferred way.
    IInDeleteOrSchedule(m_path);
  }

 private:
  wchar_t m_path[MAX_PATH], m_aside[MAX_PATH] = L"";
  const void* m_image;
  unsigned m_bytes;
  bool m_written = false;
};

// COM for the shell objects: uninitialised only after a successful start.
class CCom {
 public:
  CCom() {
    HRESULT result = CoInitialize(nullptr);
    // S_FALSE means COM was already started on this thread. It still counts as a start and needs
    // its own CoUninitialize; a failure such as a different threading mode must not be balanced.
    m_started = result == S_OK || result == S_FALSE;
  }
  ~CCom() {
    if (m_started)
      CoUninitialize();
  }

 private:
  bool m_started;
};

// Creates a .lnk file through the shell's COM object. The strings are copied, so callers can reuse
// their buffers for the next action.
class CInstallShellLink : public CInstallAction {
 public:
  CInstallShellLink(uint32_t flags, const wchar_t* folder, const wchar_t* name, const wchar_t* target,
                    const wchar_t* arguments)
      : CInstallAction(flags) {
    StrCopy(m_link, folder, MAX_PATH);
    unsigned length = StrLen(m_link);
    if (length && m_link[length - 1] != L'\\')
      StrCat(m_link, L"\\", MAX_PATH);
    StrCat(m_link, name, MAX_PATH);
    StrCat(m_link, L".lnk", MAX_PATH);
    StrCopy(m_target, target, MAX_PATH);
    StrCopy(m_arguments, arguments ? arguments : L"", MAX_PATH);
  }
  bool Apply() override {
    m_saved.Take(m_link);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    // The && chain stops at the first failure. Both pointers start out null, so the releases below
    // touch only what was really obtained.
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&link))) &&
              SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
              SUCCEEDED(link->SetPath(m_target)) && (!m_arguments[0] || SUCCEEDED(link->SetArguments(m_arguments))) &&
              SUCCEEDED(file->Save(m_link, TRUE));
    if (file)
      file->Release();
    if (link)
      link->Release();
    m_written = ok;
    // Without this notice an open shell window may go on showing the old contents. SHCNF_FLUSH
    // waits until it has been delivered.
    if (ok && (m_flags & IN_ACTION_NOTIFY)) {
      wchar_t folder[MAX_PATH];
      PathGetDir(folder, m_link, MAX_PATH);
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, folder, nullptr);
    }
    return ok;
  }
  void Undo() override {
    if (!m_applied)
      OsDeleteFile(m_link);
    else if (m_written)
      m_saved.Restore(m_link);
  }

 private:
  // Holds COM open for as long as the action lives, from its construction until the list deletes
  // it, so Apply can create the shell link without further setup.
  CCom m_com;
  wchar_t m_link[MAX_PATH], m_target[MAX_PATH], m_arguments[MAX_PATH];
  Saved m_saved;
  bool m_written = false;
};

// An Internet shortcut: the file the shell's shortcut object writes.
class CInstallUrlShortcut : public CInstallAction {
 public:
  CInstallUrlShortcut(uint32_t flags, const wchar_t* folder, const wchar_t* name, const wchar_t* url)
      : CInstallAction(flags) {
    StrCopy(m_path, folder, MAX_PATH);
    unsigned length = StrLen(m_path);
    if (length && m_path[length - 1] != L'\\')
      StrCat(m_path, L"\\", MAX_PATH);
    StrCat(m_path, name, MAX_PATH);
    StrCat(m_path, L".url", MAX_PATH);
    StrCopy(m_url, url, MAX_PATH);
  }
  bool Apply() override {
    m_saved.Take(m_path);
    // WritePrivateProfileString changes one entry and keeps the rest of an existing file, so an
    // old shortcut's other entries would survive without this. The copy for the rollback is taken
    // first.
    OsDeleteFile(m_path);
    if (OsIsAnsiMode()) {
      char path[MAX_PATH], url[MAX_PATH];
      OsStrToNarrow(path, m_path, MAX_PATH);
      OsStrToNarrow(url, m_url, MAX_PATH);
      m_written = WritePrivateProfileStringA("InternetShortcut", "URL", url, path) != 0;
    } else {
      m_written = WritePrivateProfileStringW(L"InternetShortcut", L"URL", m_url, m_path) != 0;
    }
    return m_written;
  }
  void Undo() override {
    if (!m_applied)
      OsDeleteFile(m_path);
    else if (m_written)
      m_saved.Restore(m_path);
  }

 private:
  wchar_t m_path[MAX_PATH], m_url[MAX_PATH];
  Saved m_saved;
  bool m_written = false;
};

// Works only on uninstall: Apply does nothing, and Undo returns early in a rollback, so files left
// by an earlier installation survive a failed install.
class CInstallDeletePattern : public CInstallAction {
 public:
  CInstallDeletePattern(uint32_t flags, const wchar_t* pattern) : CInstallAction(flags) {
    StrCopy(m_pattern, pattern, MAX_PATH);
  }
  bool Apply() override { return true; }
  void Undo() override {
    if (m_applied)
      return;
    CArray<PathFoundFile> found;
    PathFindFiles(&found, m_pattern, PATH_FIND_FILES | PATH_FIND_HIDDEN | PATH_FIND_SYSTEM);
    for (const PathFoundFile& f : found)
      OsDeleteFile(f.path);
  }

 private:
  wchar_t m_pattern[MAX_PATH];
};

// The Games Explorer interface as far as removal needs it.
struct GameExplorerVtbl {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(void*, REFIID, void**);
  ULONG(STDMETHODCALLTYPE* AddRef)(void*);
  ULONG(STDMETHODCALLTYPE* Release)(void*);
  // Never called here, but it has to keep its place: COM finds methods by position, and RemoveGame
  // must be the fifth entry.
  HRESULT(STDMETHODCALLTYPE* AddGame)(void*, BSTR, BSTR, int, GUID*);
  HRESULT(STDMETHODCALLTYPE* RemoveGame)(void*, GUID);
};
struct GameExplorer {
  const GameExplorerVtbl* vtbl;
};
const CLSID kGameExplorer = {0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
const IID kIGameExplorer = {0xE7B2FB72, 0xD728, 0x49B3, {0xA5, 0xF2, 0x18, 0xEB, 0xF5, 0xF1, 0x34, 0x9E}};

class CInstallGameExplorer : public CInstallAction {
 public:
  explicit CInstallGameExplorer(uint32_t flags) : CInstallAction(flags) {}
  bool Apply() override { return true; }
  void Undo() override {
    if (m_applied)
      return;
    // Declared ahead of the explorer pointer's use and destroyed when Undo ends, so COM is shut
    // down only after Release. Where the class is not registered, creation fails and there is
    // nothing to remove.
    CCom com;
    GameExplorer* explorer = nullptr;
    if (SUCCEEDED(CoCreateInstance(kGameExplorer, nullptr, CLSCTX_INPROC_SERVER, kIGameExplorer,
                                   reinterpret_cast<void**>(&explorer))) &&
        explorer) {
      explorer->vtbl->RemoveGame(explorer, s_instanceId);
      explorer->vtbl->Release(explorer);
    }
  }
};

// Writes one registry value, or just creates the key when the name is empty. A non-null dword
// selects a number, otherwise the string is written, with null taken as empty text.
class CInstallRegValue : public CInstallAction {
 public:
  CInstallRegValue(uint32_t flags, void* root, const wchar_t* keyPath, const wchar_t* name, const wchar_t* string,
                   const uint32_t* dword)
      : CInstallAction(flags), m_root(root) {
    StrCopy(m_keyPath, keyPath, MAX_PATH);
    StrCopy(m_name, name, MAX_PATH);
    StrCopy(m_string, string ? string : L"", MAX_PATH);
    m_isDword = dword != nullptr;
    m_dword = dword ? *dword : 0;
  }
  ~CInstallRegValue() override { OsRegClose(m_key); }
  bool Apply() override {
    // Opening the key for reading shows whether it existed. This has to come before
    // OsRegCreateKey, after which the key would be there either way.
    void* existing = OsRegOpenKey(m_root, m_keyPath, OS_REG_READ);
    m_createdKey = !existing;
    OsRegClose(existing);
    m_key = OsRegCreateKey(m_root, m_keyPath, OS_REG_ALL_ACCESS);
    if (!m_key) {
      m_createdKey = false;
      return false;
    }
    if (!m_name[0])
      return true;
    // The value this replaces, to put back on a rollback.
    DWORD type = 0, bytes = 0;
    // The first query asks only for type and size, the second fetches the data. Type and raw bytes
    // are kept, so a value of a kind this class never writes is put back unchanged.
    m_hadValue = RegQueryValueExW(static_cast<HKEY>(m_key), m_name, nullptr, &type, nullptr, &bytes) ==
                 ERROR_SUCCESS;
    if (m_hadValue) {
      m_priorType = type;
      m_prior.SetCount(bytes);
      // If the value cannot be read the second time, m_hadValue is cleared so that Undo does not
      // write back an unfilled buffer.
      if (RegQueryValueExW(static_cast<HKEY>(m_key), m_name, nullptr, &type, m_prior.Ptr(), &bytes) !=
          ERROR_SUCCESS)
        m_hadValue = false;
      m_prior.SetCount(bytes);
    }
    m_wrote = m_isDword ? OsRegSetDword(m_key, m_name, m_dword) : OsRegSetString(m_key, m_name, m_string);
    return m_wrote;
  }
  void Undo() override {
    if (m_applied) {
      // A replaced value gets its old type and bytes back, and a new one is deleted. When the
      // write failed, the value is left as it was.
      if (m_wrote && m_hadValue)
        RegSetValueExW(static_cast<HKEY>(m_key), m_name, 0, m_priorType, m_prior.Ptr(), m_prior.Count());
      else if (m_wrote)
        OsRegDeleteValue(m_key, m_name);
      // Only a key that this action created is removed. The handle is closed first, and m_key is
      // nulled so the destructor does not close it a second time.
      if (m_createdKey) {
        OsRegClose(m_key);
        m_key = nullptr;
        OsRegDeleteKey(m_root, m_keyPath);
      }
      return;
    }
    // An uninstall never ran Apply, so there is no open handle yet and the key is opened here.
    if (!m_key)
      m_key = OsRegOpenKey(m_root, m_keyPath, OS_REG_ALL_ACCESS);
    if (m_key && m_name[0])
      OsRegDeleteValue(m_key, m_name);
    OsRegClose(m_key);
    m_key = nullptr;
    OsRegDeleteKey(m_root, m_keyPath);
  }

 private:
  void* m_root;
  void* m_key = nullptr;
  wchar_t m_keyPath[MAX_PATH], m_name[MAX_PATH], m_string[MAX_PATH];
  bool m_isDword;
  uint32_t m_dword;
  bool m_createdKey = false, m_hadValue = false, m_wrote = false;
  DWORD m_priorType = 0;
  CArray<uint8_t> m_prior;
};

// Fails on purpose (test seam).
class CFailingAction : public CInstallAction {
 public:
  CFailingAction() : CInstallAction(0) {}
  bool Apply() override { return false; }
  void Undo() override {}
};

// ---------------------------------------------------------------------------
// The action list

class CActionList {
 public:
  ~CActionList() {
    for (CInstallAction* a : m_actions)
      delete a;
  }
  void Add(CInstallAction* action) {
    // Puts the failing action in front of the real one. With s_failAt at 2 it lands at index 2 and
    // the real action at 3; the count has then passed 2, so this happens once per list.
    if (m_actions.Count() == s_failAt)
      m_actions.Add(new CFailingAction);
    m_actions.Add(action);
  }
  void Reg(void* root, const wchar_t* key, const wchar_t* name, const wchar_t* string, uint32_t flags) {
    Add(new CInstallRegValue(flags, root, key, name, string, nullptr));
  }
  // Adds the same value for the machine and for the user as two actions. Their flags tell them
  // apart by the same values that QueryInstallValue reports as the location.
  void RegBoth(const wchar_t* key, const wchar_t* name, const wchar_t* string) {
    Reg(OS_REG_LOCAL_MACHINE, key, name, string, IN_ACTION_MACHINE);
    Reg(OS_REG_CURRENT_USER, key, name, string, IN_ACTION_USER);
  }
  CInstallAction* const* Ptr() const { return m_actions.Ptr(); }
  unsigned Count() const { return m_actions.Count(); }

 private:
  CArray<CInstallAction*> m_actions;
};

void InstanceIdText(wchar_t* text) {
  // The text form of a GUID takes 39 characters with its terminator, so the callers' 40 are
  // enough. On failure the text is empty.
  if (!StringFromGUID2(s_instanceId, text, 40))
    text[0] = 0;
}

// Adds the game's tasks, the Media Center entry and, before Vista, the registry values for a later
// Windows upgrade. A shell folder that cannot be found is skipped without failing the rest.
void AddShellActions(CActionList* list, const wchar_t* exe, bool beforeVista) {
  wchar_t id[40], name[MAX_PATH], url[MAX_PATH];
  InstanceIdText(id);
  const struct {
    unsigned csidl;
    // 13 is 8 + 4 + 1 and 14 is 8 + 4 + 2: the two rows differ only in the machine and user bits.
    uint32_t flags;
  } roots[] = {{0x8023, 13}, {0x801C, 14}};
  for (const auto& r : roots) {
    wchar_t folder[MAX_PATH], root[MAX_PATH], ge[MAX_PATH], tasks[MAX_PATH];
    if (!InGetFolderPath(r.csidl, MAX_PATH, folder))
      continue;
    Join(root, folder, L"\\Microsoft\\Windows\\GameExplorer");
    Join(ge, root, L"\\");
    StrCat(ge, id, MAX_PATH);
    if (!beforeVista)
      list->Add(new CInstallGameExplorer(r.flags));
    Join(tasks, ge, L"\\PlayTasks\\0\\");
    // The folder is listed ahead of the link stored in it. Its root is the GameExplorer folder, so
    // an uninstall can remove "0", "PlayTasks" and the folder named by the id, but stops there.
    // Folders still holding other tasks are not empty and stay until the last one is gone.
    list->Add(new CInstallFolder(r.flags, tasks, root, false));
    list->Add(new CInstallShellLink(r.flags, tasks, L"Play", exe, nullptr));
    Join(tasks, ge, L"\\SupportTasks\\0\\");
    list->Add(new CInstallFolder(r.flags, tasks, root, false));
    list->Add(new CInstallShellLink(r.flags, tasks, InStrGetWide(IN_STR_SUPPORT1_NAME, MAX_PATH, name),
                                    InStrGetWide(IN_STR_SUPPORT1_URL, MAX_PATH, url), nullptr));
    Join(tasks, ge, L"\\SupportTasks\\1\\");
    list->Add(new CInstallFolder(r.flags, tasks, root, false));
    // name and url are filled a second time here, which is fine because the earlier action has
    // copied them.
    list->Add(new CInstallShellLink(r.flags, tasks, InStrGetWide(IN_STR_SUPPORT2_NAME, MAX_PATH, name),
                                    InStrGetWide(IN_STR_SUPPORT2_URL, MAX_PATH, url), nullptr));
  }
  wchar_t base[MAX_PATH];
  if (GetSystemMetrics(SM_MEDIACENTER) &&
      InGetFolderPath(beforeVista ? 0x8016 : 0x8023, MAX_PATH, base)) {
    wchar_t mce[MAX_PATH], exeDir[MAX_PATH], link[MAX_PATH], file[MAX_PATH];
    Join(mce, base, beforeVista ? L"\\Programs\\Accessories\\Media Center\\Media Center Programs"
                                : L"\\Media Center Programs");
    PathGetDir(exeDir, exe, MAX_PATH);
    const wchar_t* game = IInStrGetLocalizedGameName();
    list->Add(new CInstallFolder(5, mce, base, false));
    list->Add(new CInstallShellLink(5, exeDir, game, exe, L"-mce"));
    // Must give the same path that the shell link action above builds from exeDir and game, since
    // the .mcl file refers to that link. The two are joined without a separator, so exeDir has to
    // end in one.
    Join(link, exeDir, game);
    StrCat(link, L".lnk", MAX_PATH);
    char runNarrow[MAX_PATH];
    OsStrToNarrow(runNarrow, link, MAX_PATH);
    char text[4096];
    unsigned length = 0;
    if (InBuildMediaCenterFile(text, sizeof(text), &length, InStrGet(IN_STR_GAME_NAME), runNarrow,
                               InStrGet(IN_STR_GAME_NAME))) {
      Join(file, mce, L"\\");
      StrCat(file, game, MAX_PATH);
      StrCat(file, L".mcl", MAX_PATH);
      list->Add(new CInstallFileData(5, file, text, length));
    }
  }
  if (beforeVista) {
    wchar_t key[MAX_PATH], folder[MAX_PATH];
    PathGetDir(folder, exe, MAX_PATH);
    Join(key, L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\", id);
    list->Reg(OS_REG_LOCAL_MACHINE, key, L"GDFBinaryPath", exe, IN_ACTION_MACHINE);
    list->Reg(OS_REG_LOCAL_MACHINE, key, L"GameInstallPath", folder, IN_ACTION_MACHINE);
    Join(key, L"Software\\Classes\\Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\",
         id);
    list->Reg(OS_REG_CURRENT_USER, key, L"GDFBinaryPath", exe, IN_ACTION_USER);
    list->Reg(OS_REG_CURRENT_USER, key, L"GameInstallPath", folder, IN_ACTION_USER);
  }
}

// Builds the one list that both install and uninstall use, so an action added here is also undone.
// exe is the final path that links and registry values name; fileToWrite is where the image really
// goes and can differ from it.
void BuildActions(CActionList* list, const wchar_t* exe, const wchar_t* fileToWrite, const void* image,
                  unsigned bytes) {
  wchar_t folder[MAX_PATH], parent[MAX_PATH];
  PathGetDir(folder, exe, MAX_PATH);
  StrCopy(parent, folder, MAX_PATH);
  unsigned length = StrLen(parent);
  if (length && parent[length - 1] == L'\\')
    parent[length - 1] = 0;
  PathGetDir(parent, parent, MAX_PATH);
  list->Add(new CInstallFolder(0, folder, parent, false));
  list->Add(new CInstallExecutable(0, fileToWrite, image, bytes));
  // An empty name makes this create just the key, without a value.
  list->RegBoth(L"Software\\Tarnwick\\", L"", nullptr);
  list->RegBoth(s_registryFolder, L"Path", exe);
  wchar_t self[MAX_PATH];
  PathGetProgramFile(self, MAX_PATH);
  list->RegBoth(s_registryFolder, L"Src", self);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&version);
#pragma GCC diagnostic pop
  // Only a list built without image bytes gets the shell actions, as InUninstall does by passing
  // 0.
  if (!bytes)
    AddShellActions(list, exe, version.dwMajorVersion < 6);

  const wchar_t* game = IInStrGetLocalizedGameName();
  struct Row {
    unsigned csidl;
    // In options, bit 2 gives the game a folder of its own inside the shell folder and bit 1 adds
    // the two support shortcuts. So 3 yields four actions (folder, link, two shortcuts) and 0
    // yields two, with the link directly in the shell folder.
    uint32_t flags, options;
  };
  static const Row kNt[] = {{0x8017, 5, 3}, {0x8002, 6, 3}, {0x8019, 13, 0}, {0x8010, 14, 0}};
  static const Row k9x[] = {{0x0002, 5, 3}, {0x0010, 13, 0}};
  const Row* rows = OsIsAnsiMode() ? k9x : kNt;
  // These counts must match the lengths of k9x and kNt.
  unsigned count = OsIsAnsiMode() ? 2 : 4;
  for (unsigned i = 0; i < count; ++i) {
    wchar_t shell[MAX_PATH], target[MAX_PATH], name[MAX_PATH], url[MAX_PATH];
    if (!InGetFolderPath(rows[i].csidl, MAX_PATH, shell))
      continue;
    if (rows[i].options & 2) {
      Join(target, shell, L"\\");
      StrCat(target, game, MAX_PATH);
      // The game's own folder goes on uninstall; the shell folder stays.
      list->Add(new CInstallFolder(rows[i].flags, target, shell, false));
    } else {
      StrCopy(target, shell, MAX_PATH);
      // keep is true because the target is the shell folder itself, which neither a rollback nor
      // an uninstall may remove.
      list->Add(new CInstallFolder(rows[i].flags, target, shell, true));
    }
    list->Add(new CInstallShellLink(rows[i].flags, target, game, exe, nullptr));
    if (rows[i].options & 1) {
      list->Add(new CInstallUrlShortcut(rows[i].flags, target, InStrGetWide(IN_STR_SUPPORT1_NAME, MAX_PATH, name),
                                        InStrGetWide(IN_STR_SUPPORT1_URL, MAX_PATH, url)));
      list->Add(new CInstallUrlShortcut(rows[i].flags, target, InStrGetWide(IN_STR_SUPPORT2_NAME, MAX_PATH, name),
                                        InStrGetWide(IN_STR_SUPPORT2_URL, MAX_PATH, url)));
    }
  }
  wchar_t key[MAX_PATH], uninstall[MAX_PATH + 16];
  Join(key, kUninstallKey, ProgramGetTitle());
  list->RegBoth(key, L"", nullptr);
  list->RegBoth(key, L"DisplayName", game);
  // The quotes keep a path with blanks together as one program name, with -uninstall as its
  // argument.
  StrCopy(uninstall, L"\"", MAX_PATH);
  StrCat(uninstall, exe, MAX_PATH);
  StrCat(uninstall, L"\" -uninstall", MAX_PATH);
  list->RegBoth(key, L"UninstallString", uninstall);
  // Files the game leaves beside its executable. They are listed only when there is no image, as
  // on uninstall.
  if (!image) {
    wchar_t pattern[MAX_PATH];
    PathAddExtension(pattern, exe, L".dat", MAX_PATH);
    list->Add(new CInstallDeletePattern(0, pattern));
    PathAddExtension(pattern, exe, L".tmp", MAX_PATH);
    list->Add(new CInstallDeletePattern(0, pattern));
    PathCombine(pattern, folder, L"*.log", MAX_PATH);
    list->Add(new CInstallDeletePattern(0, pattern));
  }
}

// The string under HKCU, else HKLM; *location 2 or 1, 0 when neither.
void QueryInstallValue(unsigned chars, wchar_t* out, const wchar_t* name, uint32_t* location) {
  *location = 0;
  out[0] = 0;
  void* roots[] = {OS_REG_CURRENT_USER, OS_REG_LOCAL_MACHINE};
  // The loop ends at the first root with a non-empty string, so the user's value hides the
  // machine's. An empty string counts as missing.
  for (unsigned i = 0; i < 2 && !out[0]; ++i) {
    void* key = OsRegOpenKey(roots[i], s_registryFolder, OS_REG_READ);
    OsRegQueryString(key, name, chars, out);
    OsRegClose(key);
    if (out[0])
      *location = i == 0 ? IN_ACTION_USER : IN_ACTION_MACHINE;
  }
}

wchar_t s_lastMessage[1024];

void Message(unsigned text, unsigned icon) {
  wchar_t body[1024], caption[MAX_PATH];
  IInMessage(nullptr, InStrGetWide(text, 1024, body), InStrGetWide(IN_STR_GAME_NAME, MAX_PATH, caption), icon);
}

}  // namespace

// ---------------------------------------------------------------------------

void IInMessage(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned icon) {
  // Recorded before the quiet check, so tests can read a message that was never shown. The pointer
  // from IInGetLastMessage refers to this buffer, and the next message overwrites it.
  StrCopy(s_lastMessage, text, 1024);
  if (!s_quiet)
    MessageBoxW(owner ? owner : static_cast<HWND>(OsWindowGetMain()), text, caption, MB_OK | icon);
}

const wchar_t* IInGetLastMessage() { return s_lastMessage; }

void IInSetLaunchHook(void (*hook)(const wchar_t*)) { s_launchHook = hook; }
void IInFailActionAt(unsigned index) { s_failAt = index; }
void IInSetQuiet(bool quiet) { s_quiet = quiet; }
void IInSetBatchTries(unsigned tries) { s_batchTries = tries; }
const wchar_t* IInGetRegistryFolder() { return s_registryFolder; }

void InSetup(const char* const strings[IN_STRINGS], const InGameId& instanceId) {
  // The folder may be set only once per process, since the other calls read it without expecting a
  // change.
  ASSERTMSG(!s_registryFolder[0], "!s_registryFolder[0]");
  IInStrSet(strings);
  memcpy(&s_instanceId, &instanceId, sizeof(s_instanceId));
  Join(s_registryFolder, L"Software\\Tarnwick\\", ProgramGetTitle());
}

// Deletes the file now or, if it is still in use, leaves that to a batch file that goes on after
// this process. True means gone or scheduled, so the file may still exist on return. A file that
// is not there counts as deleted.
bool IInDeleteOrSchedule(const wchar_t* file) {
  if (OsDeleteFile(file) || !Exists(file))
    return true;
  // The batch reads OEM text: short paths keep names outside that code page.
  wchar_t shortFile[MAX_PATH], folder[MAX_PATH], temp[MAX_PATH], batch[MAX_PATH];
  if (!GetShortPathNameW(file, shortFile, MAX_PATH))
    StrCopy(shortFile, file, MAX_PATH);
  PathGetDir(folder, shortFile, MAX_PATH);
  unsigned length = StrLen(folder);
  if (length > 3 && folder[length - 1] == L'\\')
    folder[length - 1] = 0;
  OsGetTempPath(MAX_PATH, temp);
  PathCombine(batch, temp, L"_uninov$.bat", MAX_PATH);
  // Twice MAX_PATH, because a character can take two bytes in an OEM code page.
  char oemFile[MAX_PATH * 2], oemFolder[MAX_PATH * 2], oemBatch[MAX_PATH * 2];
  BOOL lossy = FALSE, any = FALSE;
  WideCharToMultiByte(CP_OEMCP, 0, shortFile, -1, oemFile, sizeof(oemFile), nullptr, &any);
  // Each conversion overwrites any, so the results are gathered in lossy. One replaced character
  // is enough to give up: the batch would then name a different path.
  lossy |= any;
  WideCharToMultiByte(CP_OEMCP, 0, folder, -1, oemFolder, sizeof(oemFolder), nullptr, &any);
  lossy |= any;
  // A failed call may leave the buffer unusable, so the temporary path is fetched again in its
  // long form.
  if (!GetShortPathNameW(temp, temp, MAX_PATH))
    OsGetTempPath(MAX_PATH, temp);
  wchar_t shortBatch[MAX_PATH];
  PathCombine(shortBatch, temp, L"_uninov$.bat", MAX_PATH);
  WideCharToMultiByte(CP_OEMCP, 0, shortBatch, -1, oemBatch, sizeof(oemBatch), nullptr, &any);
  lossy |= any;
  char text[4096];
  if (lossy || !InBuildUninstallBatch(text, sizeof(text), oemFile, oemFolder, oemBatch, s_batchTries)) {
    LogMsg(2, "Uninstall: the program file cannot be removed");
    return false;
  }
  if (!OsPatch(batch, text, (unsigned)strlen(text), 0))
    return false;
  SHELLEXECUTEINFOW cmd{};
  cmd.cbSize = sizeof(cmd);
  cmd.fMask = 0xC440;
  cmd.lpVerb = L"open";
  cmd.lpFile = batch;
  // The batch runs in the temporary folder, because a process's current directory cannot be
  // removed and the install folder has to go.
  cmd.lpDirectory = temp;
  cmd.nShow = SW_HIDE;
  if (!InShellExecute(&cmd))
    return false;
  // The handle belongs to the caller, so it is closed here; closing it does not stop the batch.
  if (cmd.hProcess) {
    SetPriorityClass(cmd.hProcess, IDLE_PRIORITY_CLASS);
    CloseHandle(cmd.hProcess);
  }
  return true;
}

// Takes the wide structure on every system and turns it into the narrow one in ANSI mode. Only
// hProcess and hInstApp are copied back, so cmd keeps its own strings.
BOOL InShellExecute(SHELLEXECUTEINFOW* cmd) {
  ASSERTMSG(cmd, "cmd");
  ASSERTMSG(cmd->lpVerb, "cmd->lpVerb");
  ASSERTMSG(cmd->fMask & SEE_MASK_UNICODE, "cmd->fMask & SEE_MASK_UNICODE");
  if (!OsIsAnsiMode())
    return ShellExecuteExW(cmd);
  SHELLEXECUTEINFOA narrow;
  static_assert(sizeof(narrow) == sizeof(*cmd));
  // The two structures differ only in the character type of their string pointers, so a byte copy
  // carries the other fields over. The strings are then replaced by local narrow buffers that last
  // until the call returns.
  memcpy(&narrow, cmd, sizeof(narrow));
  narrow.fMask &= ~SEE_MASK_UNICODE;
  char verb[MAX_PATH], file[MAX_PATH], folder[MAX_PATH];
  OsStrToNarrow(verb, cmd->lpVerb, MAX_PATH);
  OsStrToNarrow(file, cmd->lpFile ? cmd->lpFile : L"", MAX_PATH);
  OsStrToNarrow(folder, cmd->lpDirectory ? cmd->lpDirectory : L"", MAX_PATH);
  narrow.lpVerb = verb;
  narrow.lpFile = cmd->lpFile ? file : nullptr;
  narrow.lpDirectory = cmd->lpDirectory ? folder : nullptr;
  narrow.lpParameters = nullptr;
  BOOL result = ShellExecuteExA(&narrow);
  cmd->hProcess = narrow.hProcess;
  cmd->hInstApp = narrow.hInstApp;
  return result;
}

// Returns 1 after the files are in place and the launch was requested, 0 when an action failed.
// exePath is the final location, even when the image is written elsewhere.
unsigned InInstall(const void* image, unsigned bytes, const wchar_t* exePath, bool imageFlag) {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  wchar_t fileToWrite[MAX_PATH], self[MAX_PATH];
  StrCopy(fileToWrite, exePath, MAX_PATH);
  PathGetProgramFile(self, MAX_PATH);
  // StrCmpI gives 0 for equal paths. When the running program is itself the target, the new image
  // goes to a .tmp file beside it and is launched from there.
  if (!StrCmpI(self, exePath))
    PathAddExtension(fileToWrite, exePath, L".tmp", MAX_PATH);
  {
    // The inner block deletes the actions, with their registry handles and COM references, before
    // the new program starts.
    CActionList list;
    BuildActions(&list, exePath, fileToWrite, image, bytes);
    if (!InWalkApply(list.Ptr(), list.Count()))
      return 0;
  }
  if (s_launchHook)
    s_launchHook(fileToWrite);
  else
    OsPatchLaunch(image, bytes, fileToWrite, imageFlag);
  return 1;
}

void InUninstall() {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  wchar_t path[MAX_PATH];
  uint32_t location;
  // Read first, because the walk removes this very value. The location also tells the walk whether
  // the machine's or the user's installation is meant. Without a usable path nothing is removed
  // and no message appears.
  QueryInstallValue(MAX_PATH, path, L"Path", &location);
  if (!path[0] || !PathFromString(path, path, MAX_PATH))
    return;
  {
    CActionList list;
    BuildActions(&list, path, path, nullptr, 0);
    InWalkUndo(list.Ptr(), list.Count(), location);
  }
  // Values such as Territory and the chapters are not in the action list, so the key is deleted
  // here in both roots, after the list has closed its handles.
  OsRegDeleteKey(OS_REG_LOCAL_MACHINE, s_registryFolder);
  OsRegDeleteKey(OS_REG_CURRENT_USER, s_registryFolder);
  Message(IN_STR_UNINSTALLED, 0);
}

// Gives an empty path when nothing is installed or the stored text cannot be turned into a path.
void InGetInstallPath(unsigned chars, wchar_t* path) {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  uint32_t location;
  wchar_t value[MAX_PATH];
  QueryInstallValue(MAX_PATH, value, L"Path", &location);
  path[0] = 0;
  if (value[0] && !PathFromString(path, value, chars))
    path[0] = 0;
}

void InGetCdPath(wchar_t* path, unsigned chars) {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  uint32_t location;
  QueryInstallValue(chars, path, L"CD", &location);
}

// Looks under the user first, then the machine, and returns -1 when neither has the value. The
// result of the query decides, not the number, so a stored 0 is a valid territory.
int InGetTerritory() {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  void* roots[] = {OS_REG_CURRENT_USER, OS_REG_LOCAL_MACHINE};
  for (void* root : roots) {
    void* key = OsRegOpenKey(root, s_registryFolder, OS_REG_READ);
    uint32_t value = 0;
    bool found = OsRegQueryDword(key, L"Territory", &value);
    OsRegClose(key);
    if (found)
      return (int)value;
  }
  return -1;
}

// Writes beside the installed "Path" value, in whichever root holds it, and does nothing when the
// game is not installed. The action is applied outside a list and never undone, so the value
// stays; its destructor closes the key.
static void SetInstallValue(const wchar_t* name, const wchar_t* string, const uint32_t* dword) {
  wchar_t path[MAX_PATH];
  uint32_t location;
  QueryInstallValue(MAX_PATH, path, L"Path", &location);
  if (!location)
    return;
  CInstallRegValue action(location, location == IN_ACTION_USER ? OS_REG_CURRENT_USER : OS_REG_LOCAL_MACHINE,
                          s_registryFolder, name, string, dword);
  action.Apply();
}

void InSetTerritory(uint32_t territory) {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  SetInstallValue(L"Territory", nullptr, &territory);
}

// Each chapter is a value of its own: 3 becomes "Chapter 3" with the text "1". Setting it again
// changes nothing.
void InSetChapter(int chapter) {
  ASSERTMSG(s_registryFolder[0], "s_registryFolder[0]");
  wchar_t name[64];
  StrPrintf(name, 64, L"Chapter %d", chapter);
  SetInstallValue(name, L"1", nullptr);
}

// Before version 6 user data lives in the program's folder, from then on in a folder named after
// the game under the user's documents. The path is empty if the documents folder cannot be found.
void InGetUserDataPath(wchar_t* path, unsigned chars) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&version);
#pragma GCC diagnostic pop
  if (version.dwMajorVersion < 6) {
    PathGetProgramDir(path, chars);
    return;
  }
  wchar_t documents[MAX_PATH];
  path[0] = 0;
  if (!InGetFolderPath(CSIDL_PERSONAL, MAX_PATH, documents))
    return;
  PathCombine(path, documents, IInStrGetLocalizedGameName(), chars);
}

// Tries SHGetFolderPath from shfolder.dll first and the older item-list call if that is absent or
// fails.
bool InGetFolderPath(unsigned folderId, unsigned chars, wchar_t* path) {
  wchar_t found[MAX_PATH] = L"";
  HMODULE shfolder = LoadLibraryW(L"shfolder.dll");
  bool ok = false;
  if (shfolder) {
    if (OsIsAnsiMode()) {
      typedef HRESULT(WINAPI * GetA)(HWND, int, HANDLE, DWORD, char*);
      auto get = reinterpret_cast<GetA>(reinterpret_cast<void*>(GetProcAddress(shfolder, "SHGetFolderPathA")));
      char narrow[MAX_PATH];
      if (get && SUCCEEDED(get(nullptr, (int)folderId, nullptr, 0, narrow))) {
        OsStrToWide(found, narrow, MAX_PATH);
        ok = true;
      }
    } else {
      typedef HRESULT(WINAPI * GetW)(HWND, int, HANDLE, DWORD, wchar_t*);
      auto get = reinterpret_cast<GetW>(reinterpret_cast<void*>(GetProcAddress(shfolder, "SHGetFolderPathW")));
      ok = get && SUCCEEDED(get(nullptr, (int)folderId, nullptr, 0, found));
    }
    FreeLibrary(shfolder);
  }
  if (!ok) {
    LPITEMIDLIST list = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, (int)folderId, &list)) && list) {
      char narrow[MAX_PATH];
      if (SHGetPathFromIDListA(list, narrow))
        OsStrToWide(found, narrow, MAX_PATH);
      // The shell allocates the item list with the COM task allocator, so the caller has to free
      // it that way, even when the path conversion failed.
      CoTaskMemFree(list);
    }
  }
  StrCopy(path, found, chars);
  // The text decides, not ok, because a call can succeed and still give an empty path.
  return path[0] != 0;
}

// Beyond answering, this prepares what follows. On false it has either set s_elevate, so that
// InRelaunchElevated can restart the program, or shown the cannot-write message.
bool InIsAdministrator() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&version);
#pragma GCC diagnostic pop
  // Up to version 5 there is no elevation to ask for, so the answer is true without a check.
  if (version.dwMajorVersion <= 5)
    return true;
  HMODULE advapi = LoadLibraryW(L"Advapi32.dll");
  if (!advapi)
    advapi = LoadLibraryW(L"Advapi.dll");
  if (!advapi)
    return true;
  typedef BOOL(WINAPI * CheckMembership)(HANDLE, PSID, PBOOL);
  auto check =
      reinterpret_cast<CheckMembership>(reinterpret_cast<void*>(GetProcAddress(advapi, "CheckTokenMembership")));
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  BOOL member = FALSE;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins)) {
    LogMsg(2, "AllocateAndInitializeSid failed: %#x", (unsigned)GetLastError());
  } else {
    // The null token means the one the calling thread runs under. A failed check counts as not
    // being a member, whatever it left in member.
    if (!check || !check(nullptr, admins, &member)) {
      LogMsg(2, "Failed to check if member of the Administrators group: %#x", (unsigned)GetLastError());
      member = FALSE;
    }
    FreeSid(admins);
  }
  FreeLibrary(advapi);
  if (member)
    return true;
  static const wchar_t kPolicies[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
  uint32_t lua = 0;
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPolicies, 0, KEY_READ, &key);
  if (result != ERROR_SUCCESS) {
    LogMsg(0, "Failed to open registry key (%u): %S", (unsigned)result, kPolicies);
  } else {
    DWORD type = 0, bytes = sizeof(lua);
    result = RegQueryValueExW(key, L"EnableLUA", nullptr, &type, reinterpret_cast<BYTE*>(&lua), &bytes);
    // Anything but a four-byte REG_DWORD is treated as 0, the same as a missing value.
    if (result != ERROR_SUCCESS || type != REG_DWORD || bytes != 4) {
      LogMsg(0, "Failed to read registry value(%u): %s", (unsigned)result, "EnableLUA");
      lua = 0;
    }
    RegCloseKey(key);
  }
  wchar_t self[MAX_PATH];
  PathGetProgramFile(self, MAX_PATH);
  bool runsAsExe = !OsPatchIsTemporaryCopy(self);
  // Version 6.2 passes without EnableLUA, while 6.1 needs it to be non-zero. A temporary copy of
  // the program is never marked for a restart and gets the message instead.
  if ((lua || (version.dwMajorVersion > 5 && version.dwMinorVersion > 1)) && runsAsExe) {
    s_elevate = true;
    return false;
  }
  Message(IN_STR_CANNOT_WRITE, MB_ICONERROR);
  return false;
}

// Does nothing unless InIsAdministrator has run and set s_elevate, so that call has to come first.
void InRelaunchElevated() {
  if (!s_elevate)
    return;
  wchar_t self[MAX_PATH];
  PathGetProgramFile(self, MAX_PATH);
  // The program name is skipped as a whole, quoted blanks included.
  const wchar_t* arguments = OsCommandLineArguments(OsGetCommandLine());
  // Leaves only the arguments themselves, so the new process gets the same ones as this one.
  while (*arguments == L' ' || *arguments == L'\t' || *arguments == L'\r' || *arguments == L'\n')
    ++arguments;
  SHELLEXECUTEINFOW cmd{};
  cmd.cbSize = sizeof(cmd);
  cmd.fMask = SEE_MASK_UNICODE;
  // The "runas" verb makes Windows ask for elevation. The wide call needs no ANSI branch, since
  // s_elevate is set only above version 5.
  cmd.lpVerb = L"runas";
  cmd.lpFile = self;
  cmd.lpParameters = arguments;
  cmd.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&cmd);
}
