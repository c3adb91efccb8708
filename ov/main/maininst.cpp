// The installation check at start-up and the installer's texts.
#include "base/rtl/err.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "ov/main/main.h"
#include "ov/param/param.h"

namespace {

constexpr unsigned kPathChars = 260;
constexpr unsigned kInstallTexts = 15;
constexpr unsigned kInstallTextFirst = 27;  // embedded texts 27 to 41

// Choices of the install window.
enum : int {
  INSTALL_USE_INSTALLED = 0,
  INSTALL_CONTINUE = 1,
  INSTALL_UNINSTALL = 2,
  INSTALL_QUIT = 3,
};

// Written on the main thread before the game context exists, read after.
uint32_t s_installed;

bool IsExe(const wchar_t* path) { return !StrCmpI(PathFindExtension(path), L".exe"); }

}  // namespace

void MainInstallResetForTest() { s_installed = 0; }

uint32_t MainIsInstalled() { return s_installed; }

void MainSetInstallTexts() {
  const MainProcs& p = MainGetProcs();
  const char* texts[kInstallTexts];
  for (unsigned i = 0; i < kInstallTexts; ++i)
    texts[i] = p.txtEmbGet(kInstallTextFirst + i);
  p.installSetup(texts);
}

bool MainInstallCheck(uint32_t flags) {
  const MainProcs& p = MainGetProcs();
  wchar_t installed[kPathChars] = {};
  p.getInstallPath(kPathChars, installed);
  if (!installed[0])
    return true;
  const bool uninstall = ParamGetFlag(PARAM_FLAG_UNINSTALL) != 0;
  wchar_t self[kPathChars] = {};
  p.getProgramFile(self, kPathChars);
  // A temporary copy (a patch being applied) is never an installation.
  if (!IsExe(self))
    return true;
  if (!uninstall) {
    if (!StrCmpI(self, installed)) {
      s_installed = 1;
      return true;
    }
    // A copy with its data archive beside it runs where it is.
    wchar_t folder[kPathChars], name[kPathChars], archive[kPathChars];
    PathGetDir(folder, self, kPathChars);
    PathAddExtension(name, ProgramGetShortName(), L".dat", kPathChars);
    PathCombine(archive, folder, name, kPathChars);
    if (p.isFile(archive)) {
      s_installed = 1;
      return true;
    }
  }
  if (!p.requireAdministrator())
    return false;
  const int inst = p.runInstallChoice(installed, uninstall, flags);
  switch (inst) {
    case INSTALL_USE_INSTALLED:
      if (!p.isFile(installed))
        return true;
      p.startProgram(installed);
      return false;
    case INSTALL_CONTINUE:
      s_installed = 0;
      return true;
    case INSTALL_UNINSTALL:
      p.removeInstallation();
      return false;
    case INSTALL_QUIT:
      return false;
    default:
      ASSERTMSG(false, "No valid case for switch variable 'inst'");
      return false;
  }
}
