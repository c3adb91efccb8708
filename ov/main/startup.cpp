// Start-up and shut-down of the client on the main thread. The steps of the
// client's own subsystems join here as they are built; with no event context
// to run, start-up requests quit and the program stops cleanly.
#include "base/os/exe.h"
#include "base/os/folder.h"
#include "base/os/thread.h"
#include "base/rtl/exe/file.h"
#include "base/os/err.h"
#include "base/rtl/log.h"
#include "ov/const/const.h"

static LogQueue* s_logQueue;

void MainStartup() {
  // The program folder becomes the current folder.
  OsInitFolders();
  // The crash dialog's texts in the user's language, before anything can fail.
  for (unsigned i = 0; i < ERR_TEXTS; ++i)
    ErrSetEmbeddedText(i, ConstTxtEmbGet(CONST_TXTEMB_CRASH_FIRST + i));
  s_logQueue = LogQueueCreate(0);
  ExeWatchdogStart(EXE_WATCHDOG_KEY_CHORD, 0);
  // Response files named on the command line are read through the file API.
  FileInstallCmdLineReader();
  // The first event context starts the workers; until the event system
  // exists, start-up starts them itself and, with no context to run, quits.
  ExeApiInitialize();
  ExeQuit();
}

void MainShutdown() {
  if (s_logQueue)
    LogQueueDestroy(s_logQueue);
  s_logQueue = nullptr;
}
