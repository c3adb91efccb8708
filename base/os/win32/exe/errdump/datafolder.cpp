// The data folder: where the log and the crash and thread reports go. It
// lives with the reports, which need it on any thread and in any program
// that links the crash handler.
#include "base/os/exe.h"

#include "base/os/folder.h"
#include "base/rtl/err.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"

static wchar_t s_dataFolder[MAX_PATH];

void InSetDataFolder(const wchar_t* path) {
  ASSERT(path);
  if (s_dataFolder[0])
    return;
  StrCopy(s_dataFolder, path, arrsize(s_dataFolder));
  PathCreateDirectory(s_dataFolder, PATH_CREATE_PARENTS);
}

void InGetDataFolder(unsigned chars, wchar_t* dest) {
  ASSERT(dest && chars);
  if (!s_dataFolder[0]) {
    wchar_t dir[MAX_PATH];
    PathGetProgramDir(dir, arrsize(dir));
    PathCombine(s_dataFolder, dir, L"", arrsize(s_dataFolder));
    PathCreateDirectory(s_dataFolder, PATH_CREATE_PARENTS);
  }
  StrCopy(dest, s_dataFolder, chars);
}
