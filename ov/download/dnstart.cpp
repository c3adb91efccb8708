// Start-up and shut-down of the download layer: the archive, the file
// client and the update window.
#include "base/os/install.h"
#include "base/os/instance.h"
#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/download/dnarchive.h"
#include "ov/download/dnbloat.h"
#include "ov/download/dnsplash.h"

int DownloadOpenArchive() {
  if (!OsPatchFinish()) {
    DnArchiveAddRef(false);
    return 0;
  }
  // A true result ends the start-up with 0, and the error text is shown only if the call also set
  // noWindow.
  bool noWindow = false;
  if (OsSingleInstance("Orvanta", &noWindow)) {
    DnArchiveAddRef(false);
    if (noWindow)
      DnErrorShow(ConstTxtEmbGet(11));
    return 0;
  }
  return DnArchiveOpen(true);
}

int DownloadStart(bool installMode, bool imageFlag, bool discFlag, uint32_t spare, uint32_t hostFlags) {
  if (!DownloadIsEnabled())
    return 1;
  FileCliStart(DnArchiveGetInterface(), hostFlags, DnBloatGetExpander());
  DownloadPump();
  DownloadSetMode(0);
  return DnSplashRun(installMode, imageFlag, discFlag, spare);
}

// Undoes the start in reverse: the splash goes first, then the file client, which DownloadStart
// handed the archive's interface, and only then the archive, so the client is shut down before
// what it reads through is closed.
void DownloadShutdown() {
  DnSplashDestroy();
  FileCliShutdown();
  DnArchiveClose();
  DownloadReset();
}

void DownloadCloseSplash() { DnSplashDestroy(); }
