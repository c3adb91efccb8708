/*
 * Opens the data archive beside the program, fills it from the installation discs and shows the
 * windows that go with this. DnArchiveOpen counts a reference, retries the opening and hands the
 * result to DnArchiveSetOpened; DnArchiveInstallFromDisc copies into that archive, so it has
 * nothing to do before then. Progress windows are redrawn and pumped from inside the progress
 * calls, while pages with a button run in RunPage's loop until answered or closed.
 */
#include "ov/download/dnarchive.h"

#include <cstdio>

#include "base/os/codepage.h"
#include "base/os/exe.h"
#include "base/os/install.h"
#include "base/os/ostime.h"
#include "base/os/window.h"
#include "base/rtl/err.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "ov/const/const.h"
#include "ov/download/dndisc.h"
#include "ov/download/dndlg.h"

namespace {

// Lives from the first unfinished progress call to the one where done equals total; null in
// between repairs.
CDnDialog* s_repair;

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBar = 0xff464646;
constexpr uint32_t kButtonFace = 0xffd4d0c8;
constexpr uint32_t kBlack = 0xff000000;

class CDnPageDialog : public CDnDialog {
 public:
  void Command(uint32_t id) override {
    // The OK buttons below carry id 1. Closing the window does not come through here, which is how
    // RunPage tells the two apart.
    if (id == 1) {
      m_result = 1;
      m_done = true;
    }
  }
};

bool OpenWindow(CDnDialog* dialog) {
  if (!DnDialogCreate(dialog, "Orvanta", 512, 360, true))
    return false;
  DnDialogAddBase(dialog);
  return true;
}

// Pumps every 10 ms until the page is answered or the window closes.
int RunPage(CDnDialog* dialog) {
  // The disc window runs several prompts in turn; an answer left from the last one would end the
  // loop at once.
  dialog->m_done = false;
  dialog->m_result = 0;
  while (!dialog->m_done && OsWindowGetHandle(dialog) && OsWindowPump(false))
    ExeSleep(10);
  return dialog->m_done ? dialog->m_result : 0;
}

void RepairProgress(unsigned done, unsigned total, void*) {
  // Created on demand, so an opening that reports no unfinished work shows no window.
  if (done != total && !s_repair) {
    s_repair = new CDnPageDialog;
    if (!OpenWindow(s_repair)) {
      // A window that cannot be made costs just the display: the repair goes on, and the next
      // unfinished call tries again.
      delete s_repair;
      s_repair = nullptr;
      return;
    }
    CAlertCtl* controls[] = {new CAlertStatic(0, {60, 298, 502, 326}, kWhite, 0, ConstTxtEmbGet(7)),
                             new CDnBar(5, {80, 330, 404, 334}, kBar), nullptr};
    AlertAddControls(s_repair, controls);
  }
  if (!s_repair)
    return;
  // Control 5 is the bar created above.
  DnDialogSetControlValue(s_repair, 5, DnRepairBarValue(done, total));
  OsWindowRedraw(s_repair);
  OsWindowPump(false);
  if (done == total) {
    delete s_repair;
    s_repair = nullptr;
  }
}

// The disc window: texts 24 and 26 with a percent bar; prompts on the same window.
class CDiscUi : public IDnDiscUi {
 public:
  CDnPageDialog window;
  bool open = false;

  void ShowCopyPage() {
    // The copy page and the prompts share one window, so the old controls go before new ones are
    // added.
    DnDialogClearControls(&window);
    DnDialogAddBase(&window);
    CAlertCtl* controls[] = {new CAlertStatic(0, {28, 200, 484, 224}, kWhite, 0x20, ConstTxtEmbGet(24)),
                             new CAlertStatic(0, {28, 290, 484, 310}, kWhite, 0, ConstTxtEmbGet(26)),
                             new CDnPercentBar(2, {28, 254, 484, 278}, kBar, 0xffe0e0e0), nullptr};
    AlertAddControls(&window, controls);
  }
  bool Prompt(uint32_t disc) override {
    char text[256];
    snprintf(text, sizeof(text), ConstTxtEmbGet(25), disc);
    DnDialogClearControls(&window);
    DnDialogAddBase(&window);
    CAlertCtl* controls[] = {new CAlertStatic(0, {36, 162, 476, 250}, kWhite, 0x30, text),
                             new CAlertButton(1, {388, 258, 468, 282}, kButtonFace, kBlack, 0x4, ConstTxtEmbGet(13),
                                              0x11),
                             nullptr};
    AlertAddControls(&window, controls);
    int ok = RunPage(&window);
    // The copy page comes back only after OK. If the window was closed, false is returned and no
    // page is built.
    if (ok)
      ShowCopyPage();
    return ok != 0;
  }
  void Progress(float percent) override {
    // Control 2 is the copy page's percent bar. The cast drops the fraction, so 99.9 shows as 99.
    DnDialogSetControlValue(&window, 2, (uint32_t)percent);
    OsWindowRedraw(&window);
    OsWindowPump(false);
  }
};

}  // namespace

bool DnRequireAdministrator() {
  if (InIsAdministrator())
    return true;
  InRelaunchElevated();
  return false;
}

int DnArchiveOpen(bool open) {
  // Either no opening was asked for or an archive is already open; counting the reference was all
  // there was to do.
  if (!DnArchiveAddRef(open))
    return 1;
  wchar_t dir[MAX_PATH], name[MAX_PATH], path[MAX_PATH];
  PathGetProgramDir(dir, MAX_PATH);
  StrPrintf(name, MAX_PATH, L"%s.dat", ProgramGetShortName());
  PathCombine(path, dir, name, MAX_PATH);
  HArchive archive = nullptr;
  // Ten tries with 500 ms before each but the first, so at most 4.5 s of sleeping, which gives
  // another holder of the file time to let go.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (attempt)
      ExeSleep(500);
    unsigned error = 0;
    archive = ArchiveFileOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, RepairProgress);
    if (archive)
      break;
    LogMsg(2, "Archive: open failed (%u)", error);
    // Rights are checked after the first failure alone. Without them an elevated restart is under
    // way, so this returns without an error window.
    if (!attempt && !DnRequireAdministrator())
      return 0;
  }
  if (!archive) {
    char narrow[MAX_PATH * 3] = {};
    OsStrToNarrow(narrow, path, sizeof(narrow));
    char message[2048];
    snprintf(message, sizeof(message), ConstTxtEmbGet(10), narrow);
    DnErrorShow(message);
    return 0;
  }
  // Shared installs: every user of the machine runs from the same archive.
  OsFileAllowEveryone(path);
  DnArchiveSetOpened(archive);
  return 1;
}

int DnArchiveInstallFromDisc() {
  wchar_t source[MAX_PATH] = {};
  InGetCdPath(source, MAX_PATH);
  HArchive archive = DnArchiveGetOpened();
  // No disc path or no open archive means there is nothing to copy, and start-up goes on.
  if (!source[0] || !archive)
    return 1;
  CDiscUi ui;
  if (!OpenWindow(&ui.window))
    return 0;
  ui.ShowCopyPage();
  uint32_t chapter = 0;
  bool copied = DnDiscCopy(source, archive, &ui, &chapter);
  // Recorded after a successful copy only, so a copy broken off does not mark the chapter as
  // installed.
  if (copied)
    InSetChapter((int)chapter);
  return copied ? 1 : 0;
}

void DnErrorShow(const char* message) {
  CDnPageDialog window;
  // Without a window the message goes to the log, so that it is not lost.
  if (!OpenWindow(&window)) {
    LogMsg(3, "%s", message);
    return;
  }
  CAlertCtl* controls[] = {new CAlertStatic(0, {36, 162, 476, 290}, kWhite, 0x30, message),
                           new CAlertButton(1, {388, 258, 468, 282}, kButtonFace, kBlack, 0x4, ConstTxtEmbGet(13),
                                            0x11),
                           nullptr};
  AlertAddControls(&window, controls);
  // The result is not needed, as OK and closing mean the same here.
  RunPage(&window);
}
