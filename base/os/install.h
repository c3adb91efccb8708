#pragma once
// Installation: the installer's own texts, installing, uninstalling and
// self-patching, and the install-folder dialog.

#include <cstdint>

// ---------------------------------------------------------------------------
// Install strings: 15 narrow texts that start-up hands over (the pointers are
// kept, the texts stay where start-up keeps them).

enum : unsigned {
  IN_STR_GAME_NAME       = 0,   // message box captions, link and folder names
  IN_STR_PATH_LABEL      = 1,
  IN_STR_TREE_LABEL      = 2,
  IN_STR_DIALOG_CAPTION  = 3,
  IN_STR_CHECK_CAPTION   = 4,   // also the prefix of the empty-path message
  IN_STR_CANNOT_WRITE    = 5,   // also the missing-rights message
  IN_STR_OK              = 6,
  IN_STR_CANCEL          = 7,
  IN_STR_SUPPORT1_NAME   = 9,
  IN_STR_SUPPORT2_NAME   = 10,
  IN_STR_SUPPORT1_URL    = 11,
  IN_STR_SUPPORT2_URL    = 12,
  IN_STR_LOW_DISK        = 13,  // format: required and available megabytes
  IN_STR_UNINSTALLED     = 14,
  IN_STRINGS             = 15,
};

void           IInStrSet(const char* const strings[IN_STRINGS]);
// An index above 14 is fatal; a string start-up left out is empty.
const char*    InStrGet(unsigned index);
wchar_t*       InStrGetWide(unsigned index, unsigned chars, wchar_t* buffer);
// Sets the texts of a dialog's (HWND) controls: id 0 is the dialog itself.
void           InStrSetDialogTexts(void* dialog, unsigned count, const uint8_t* ids, const uint8_t* indices);
// The game name in wide form; empty before IInStrSet.
const wchar_t* IInStrGetLocalizedGameName();

// ---------------------------------------------------------------------------
// Self-patching: a downloaded executable replaces the running one.

// Writes the image beside the target (the given path when it names a file,
// else the running executable) as ".tmp" (or ".000" on) and starts it, with
// " -image" added to the arguments when asked; a count of 0 only starts the
// target. Returns only on success (failures are fatal); the caller quits.
void OsPatchLaunch(const void* image, unsigned bytes, const wchar_t* target, bool imageFlag);
// At start-up: 0 when this process was the temporary copy and has started the
// real executable (the caller quits), else 1 after clearing the leftovers.
unsigned OsPatchFinish();
// Replaces the file at path with the bytes: written beside it, flushed and
// then moved over it, retrying while the old one is held for up to waitMs. On
// any failure the old file stays as it was. True on success.
bool OsPatch(const wchar_t* path, const void* bytes, unsigned count, unsigned waitMs);
// Starts the application with the current command line's arguments (and
// " -image"); true on success.
bool OsPatchRunImage(const wchar_t* application, bool imageFlag);
// Starts the Media Center shell when the system has one.
void OsRelaunchMediaCenter();

// Windows-free helpers of the above.
enum : unsigned { OS_COMMAND_LINE_CHARS = 32767 };
// The arguments of a command line: after the program name (a quoted name up
// to its closing quote, else up to a blank), from the first blank on.
const wchar_t* OsCommandLineArguments(const wchar_t* commandLine);
// "\"<application>\"<arguments>" with " -image" when asked; false (and an
// empty result) when it does not fit in chars.
bool OsPatchCommandLine(wchar_t* dest, unsigned chars, const wchar_t* application, const wchar_t* arguments,
                        bool imageFlag);
// True when the path's extension is not ".exe" (ASCII case-insensitive):
// the process runs as a temporary copy.
bool OsPatchIsTemporaryCopy(const wchar_t* path);

// ---------------------------------------------------------------------------
// Installation actions: every change of an install is an action that can be
// applied and undone. Installing applies the list in order; a failure undoes
// what was applied. Uninstalling undoes a list that was never applied.

enum : uint32_t {
  IN_ACTION_MACHINE  = 1,  // machine-wide variant
  IN_ACTION_USER     = 2,  // per-user variant
  IN_ACTION_OPTIONAL = 4,  // a failure does not stop the install
  IN_ACTION_NOTIFY   = 8,  // tell the shell about a new link
};

class CInstallAction {
 public:
  explicit CInstallAction(uint32_t flags) : m_flags(flags) {}
  virtual ~CInstallAction() = default;
  CInstallAction(const CInstallAction&) = delete;
  CInstallAction& operator=(const CInstallAction&) = delete;

  virtual bool Apply() = 0;
  // After Apply (rollback): restores what Apply replaced and removes only
  // what it created. Without Apply (uninstall): removes the installed thing.
  virtual void Undo() = 0;

  uint32_t m_flags;
  bool     m_applied = false;  // Apply ran (whatever its result)
};

// Applies the actions in order under a mask of the variant chosen so far:
// a failed first variant decides for the other one, an optional failure is
// passed over, any other failure undoes the failed action and every one
// before it (back to the first) and answers false.
bool InWalkApply(CInstallAction* const* actions, unsigned count);
// Undoes every action from the last to the first, skipping those of the
// variant that the mask (1 machine, 2 per-user) rules out.
void InWalkUndo(CInstallAction* const* actions, unsigned count, uint32_t mask);

// The Media Center program file for the title, the path of the link it runs
// and the picture name, values escaped for XML. Bytes without a terminator;
// false when it does not fit (never cut).
bool InBuildMediaCenterFile(char* dest, unsigned bytes, unsigned* length, const char* title, const char* run,
                            const char* name);
// The uninstall batch that deletes a file once its program has let go of it,
// pausing between tries and giving up after a bound, then removes the folder
// (when empty) and itself. Paths are narrow (the console code page) and
// get "%" doubled. False when it does not fit.
// Tries are about a second apart.
bool InBuildUninstallBatch(char* dest, unsigned bytes, const char* file, const char* folder, const char* batch,
                           unsigned tries);
enum : unsigned { IN_BATCH_TRIES = 300 };

// ---------------------------------------------------------------------------
// Installing and uninstalling.

// The Games Explorer instance id (a GUID).
struct InGameId {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t  data4[8];
};

// Once at start-up: the install strings, the instance id, and the install
// key "Software\Tarnwick\<title>".
void     InSetup(const char* const strings[IN_STRINGS], const InGameId& instanceId);
// Installs the executable at the path (the running program's path gets the
// image as ".tmp"); 1 when every action applied and the new copy was
// started (the caller quits), 0 when an action failed (nothing changed).
unsigned InInstall(const void* image, unsigned bytes, const wchar_t* exePath, bool imageFlag);
// Removes the registered install.
void     InUninstall();
void     InGetInstallPath(unsigned chars, wchar_t* path);
void     InGetCdPath(wchar_t* path, unsigned chars);
int      InGetTerritory();
void     InSetTerritory(uint32_t territory);
void     InSetChapter(int chapter);
void     InGetUserDataPath(wchar_t* path, unsigned chars);
bool     InIsAdministrator();
void     InRelaunchElevated();
// A shell folder's path (CSIDL id); false when not found.
bool     InGetFolderPath(unsigned folderId, unsigned chars, wchar_t* path);

// ---------------------------------------------------------------------------
// The install folder: its proposal and its test.

// Proposes the install folder (the registered one, the program's own, or a
// game folder under a writable standard folder).
void     InFolderGetDefaultDirectory(unsigned chars, wchar_t* directory);
// Lets the player choose the folder in a dialog with the folder tree: 1 and
// the full path when a folder that passed the check was confirmed, 0 when
// cancelled.
unsigned InFolderChooseDialog(unsigned chars, wchar_t* path);
// 1 when the folder can be created and written and its volume has room;
// otherwise shows the reason in a message box (owner: HWND or none) and
// returns 0. On success the path is made a full path.
unsigned InFolderValidate(void* owner, unsigned chars, wchar_t* path);
// 0 when the folder could be created and written (path made full, the full
// path in outFolder), else the system error (outFolder empty, folders it
// created removed again).
unsigned InFolderWriteTest(unsigned chars, wchar_t* path, wchar_t* outFolder);
