/*
 * Runs the update window as a loop of numbered steps, each pass polling the file client and
 * passing its state to the window. A current program leads through steps 3 and 4 to the start-up
 * manifest and ends at 5. Another program, or install mode, leads through 1 to 2, where the image
 * is handed over. Step 6 is a failed request, and 7 waits for the user after a failed hand-over.
 * The window keeps its own page in m_page and tells through CanInstall when step 2 may act. The
 * install-choice window runs its own loop apart from these steps.
 */
#include "ov/download/dnsplash.h"

#include <cstdio>

#include "base/os/clock.h"
#include "base/os/codepage.h"
#include "base/os/exe.h"
#include "base/os/install.h"
#include "base/os/window.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "net/filecli/fcapi.h"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/download/dnarchive.h"
#include "ov/download/dndlg.h"
#include "ov/download/dnpictures.h"
#include "ov/download/dnprogram.h"

namespace {

constexpr uint32_t kGrey = 0xff464646;
constexpr uint32_t kLight = 0xffe0e0e0;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kButton = 0xffd4d0c8;

const DnSplashInstallProcs kInstallProcs = {OsPatchLaunch, InInstall};
DnSplashInstallProcs s_installProcs = kInstallProcs;

bool s_installMode;
bool s_imageFlag;
wchar_t s_installFolder[MAX_PATH];
CDnDialog* s_dlg;

// The array must end with a null. The old page is cleared first, so pages can reuse a control id:
// the bar is 5 on both the connecting and the download page.
void AddPage(CDnDialog* dialog, CAlertCtl* const* controls) {
  DnDialogClearControls(dialog);
  DnDialogAddBase(dialog);
  AlertAddControls(dialog, controls);
  OsWindowRedraw(dialog);
}

// Logs the heading (first line) of the message a failure page shows.
void LogFailurePage(unsigned text) {
  const char* message = ConstTxtEmbGet(text);
  const char* end = message;
  while (*end && *end != '\n')
    ++end;
  LogMsg(2, "Update: failure page: %.*s", (int)(end - message), message);
}

int PumpOnce(CDnDialog* dialog) {
  // The handle is tested again after the pump because a message handled there can close the
  // window.
  if (!OsWindowGetHandle(dialog) || !OsWindowPump(false) || !OsWindowGetHandle(dialog))
    return 0;
  return 1;
}

// The normal update window.
class CNormalWindow : public CDnDialog {
 public:
  int Update(uint32_t state, const void* progress) override {
    const FileCliProgress& p = *static_cast<const FileCliProgress*>(progress);
    // Pages: -1 and 0 nothing built yet, 1 progress, 2 failure, 3 OK pressed. A failure is acted
    // on from page 1 only, so its page is built and logged once; 3 makes the run end.
    switch (m_page) {
      case -1:
      case 0: {
        CAlertCtl* controls[] = {new CDnPercentBar(2, {28, 254, 484, 278}, kGrey, kLight),
                                 new CAlertStatic(3, {28, 234, 484, 254}, kLight, 32, ConstTxtEmbGet(14)),
                                 new CAlertStatic(4, {28, 234, 484, 254}, kLight, 34, ""), nullptr};
        AddPage(this, controls);
        m_page = 1;
        return PumpOnce(this);
      }
      case 1:
        if (state > FILECLI_STATE_DONE) {
          ShowFailure();
          m_page = 2;
        } else {
          UpdateProgress((EFileCliState)state, p);
        }
        return PumpOnce(this);
      case 3:
        return 0;
      default:
        return PumpOnce(this);
    }
  }
  int CanInstall() override { return m_page == 1; }
  void Command(uint32_t id) override {
    if (id == 6)
      m_page = 3;
  }
  void ShowFailure() {
    LogFailurePage(8);
    CAlertCtl* controls[] = {new CDnFrame(0, {20, 180, 490, 338}, 0xffc02040),
                             new CAlertBackground(0, {22, 182, 488, 336}, 0xc0c02040),
                             new CAlertStatic(0, {24, 184, 470, 334}, 0xffffffe0, 48, ConstTxtEmbGet(8)),
                             new CAlertButton(6, {400, 308, 484, 332}, 0xe0e0e0c0, 0x20202020, 0x4,
                                              ConstTxtEmbGet(13), 0x11),
                             nullptr};
    AddPage(this, controls);
  }
  void UpdateProgress(EFileCliState state, const FileCliProgress& p) {
    DnTrackStatus status;
    DnTrackGetStatus(state, p, &status);
    uint32_t now = ExeTimeGetMs();
    // Redraws at most every 200 ms, except at 100 percent, and not at all while status.change
    // stays the same. The signed difference survives the clock's wrap: from 0xfffffff0 to 0x10 is
    // 32 ms, still too soon.
    if (((int32_t)(now - m_times[0]) < 200 && status.percent != 100) || status.change == m_lastProgress)
      return;
    m_times[0] = now;
    m_lastProgress = status.change;
    char text[256], files[128];
    DnProgressTexts(status, text, sizeof(text), files, sizeof(files));
    DnDialogSetControlValue(this, 2, status.percent);
    DnDialogSetControlText(this, 3, text);
    DnDialogSetControlText(this, 4, files);
    OsWindowRedraw(this);
  }
};

// The install window.
class CInstallWindow : public CDnDialog {
 public:
  int Update(uint32_t state, const void* progress) override {
    // Pages: 1 connecting, 2 folder choice, 3 folder to be validated, 4 downloading, 5 and 6
    // failure messages, 7 closing. Page 4 is reached only through a successful validation on 3,
    // which is why CanInstall asks for 4.
    switch (m_page) {
      case -1:
      case 0:
        ShowConnecting();
        m_page = 1;
        break;
      case 1:
        if (state > FILECLI_STATE_DONE) {
          ShowMessage(8);
          m_page = 5;
        } else if (Animate(state >= FILECLI_STATE_CONNECTED)) {
          wchar_t registered[MAX_PATH] = {};
          InGetInstallPath(MAX_PATH, registered);
          // Only whether a path is registered counts here: it skips the folder page. The folder
          // then validated is the one in s_installFolder.
          if (registered[0]) {
            ShowDownload();
            m_page = 3;
          } else {
            ShowFolder();
            m_page = 2;
          }
        }
        break;
      case 3:
        if (InFolderValidate(OsWindowGetHandle(this), MAX_PATH, s_installFolder)) {
          ShowDownload();
          m_page = 4;
        } else {
          ShowFolder();
          m_page = 2;
        }
        break;
      case 4:
        if (state > FILECLI_STATE_DONE) {
          ShowMessage(8);
          m_page = 5;
        } else {
          DnTrackStatus status;
          DnTrackGetStatus((EFileCliState)state, *static_cast<const FileCliProgress*>(progress), &status);
          if (status.fraction != m_lastProgress) {
            m_lastProgress = status.fraction;
            DnDialogSetControlValue(this, 5, status.fraction);
            OsWindowRedraw(this);
          }
        }
        break;
      case 7:
        return 0;
      default:
        break;
    }
    if (!OsWindowGetHandle(this))
      return 0;
    return OsWindowPump(m_page == 2) && OsWindowGetHandle(this) ? 1 : 0;
  }
  int CanInstall() override { return m_page == 4; }
  void Command(uint32_t id) override {
    if (id == 2) {
      // Chosen into a buffer of its own, so a cancelled dialog leaves the install folder and the
      // page as they were.
      wchar_t chosen[MAX_PATH];
      if (InFolderChooseDialog(MAX_PATH, chosen)) {
        StrCopy(s_installFolder, chosen, MAX_PATH);
        ShowFolder();
      }
    } else if (id == 3) {
      ShowDownload();
      m_page = 3;
    } else if (id == 4) {
      m_page = 7;
    }
  }
  void ShowMessage(unsigned text) {
    LogFailurePage(text);
    CAlertCtl* controls[] = {new CAlertStatic(0, {36, 162, 458, 290}, kWhite, 48, ConstTxtEmbGet(text)),
                             new CAlertButton(4, {388, 258, 468, 282}, kButton, kBlack, 0x4, ConstTxtEmbGet(13), 0x11),
                             nullptr};
    AddPage(this, controls);
  }

 private:
  void ShowConnecting() {
    CAlertCtl* controls[] = {new CAlertStatic(0, {60, 298, 502, 326}, kGrey, 256, ConstTxtEmbGet(15)),
                             new CDnBar(5, {80, 330, 404, 334}, kGrey), nullptr};
    AddPage(this, controls);
  }
  void ShowDownload() {
    CAlertCtl* controls[] = {new CAlertStatic(0, {60, 298, 502, 326}, kGrey, 256, ConstTxtEmbGet(16)),
                             new CDnBar(5, {80, 330, 404, 334}, kGrey),
                             new CDnPicture(0, {415, 292, 495, 356}, kDnPictureEmblem, DN_PICTURE_COPY), nullptr};
    AddPage(this, controls);
    // The bar is new, so the remembered value is made one that differs from the next fraction, and
    // that fraction is drawn even if the last bar showed the same.
    m_lastProgress = ~0u;
  }
  void ShowFolder() {
    char folder[MAX_PATH * 3] = {};
    OsStrToNarrow(folder, s_installFolder, sizeof(folder));
    CAlertCtl* controls[] = {new CDnPicture(0, {0, 200, 512, 284}, kDnPictureBand, DN_PICTURE_SHADE),
                             new CAlertBackground(0, {40, 232, 404, 254}, kWhite),
                             new CAlertStatic(0, {42, 234, 402, 252}, kBlack, 0, folder),
                             new CDnPicture(0, {22, 234, 38, 250}, kDnPictureFolder, DN_PICTURE_COPY),
                             new CAlertButton(2, {417, 230, 496, 254}, kButton, kBlack, 0, ConstTxtEmbGet(12), 0x11),
                             new CAlertButton(3, {417, 258, 496, 282}, kButton, kBlack, 0x4, ConstTxtEmbGet(13), 0x11),
                             nullptr};
    AddPage(this, controls);
  }
  // The connecting bar; true once connected for 500 ms after the sweep began.
  bool Animate(bool connected) {
    uint32_t now = ExeTimeGetMs();
    if (!m_started) {
      m_started = true;
      m_times[0] = now;
    }
    uint32_t elapsed = now - m_times[0];
    // The bar runs for at least 750 ms, however fast the connection is. If connected at 750 ms,
    // the sweep starts there with value 0, the bar is set to 4096, and at 1250 ms the sweep has
    // reached 250 and the page may change.
    if (!connected || elapsed < 750) {
      uint32_t value = DnConnectBarValue(elapsed);
      if (value != m_lastProgress) {
        m_lastProgress = value;
        DnDialogSetControlValue(this, 5, value);
        OsWindowRedraw(this);
      }
      return false;
    }
    // Added once, and without clearing the page, so the sweep joins the connecting page's
    // controls.
    if (!m_sweeping) {
      m_sweeping = true;
      m_times[1] = now;
      CAlertCtl* sweep[] = {new CDnLightSweep(1, {0, 0, 512, 360}, 0xffffffff, 0xffc0c0c0, 0xff404040), nullptr};
      AlertAddControls(this, sweep);
    }
    DnDialogSetControlValue(this, 1, (now - m_times[1]) / 2);
    DnDialogSetControlValue(this, 5, 4096);
    OsWindowRedraw(this);
    return now - m_times[1] >= 500;
  }
  bool m_started = false;
  bool m_sweeping = false;
};

CDnDialog* CreateWindow() {
  CDnDialog* dialog = s_installMode ? static_cast<CDnDialog*>(new CInstallWindow) : new CNormalWindow;
  if (!DnDialogCreate(dialog, "Orvanta", 512, 360, false)) {
    delete dialog;
    return nullptr;
  }
  dialog->m_page = 0;
  return dialog;
}

// The page shown when the program could not be handed over.
void ShowInstallFailure() {
  if (!s_dlg)
    return;
  // The casts rely on s_installMode being unchanged since CreateWindow chose the class by it. The
  // page number set below matters too: left at 1 or 4, Update would go on looking for progress
  // controls that the message has replaced.
  if (s_installMode)
    static_cast<CInstallWindow*>(s_dlg)->ShowMessage(9);
  else
    static_cast<CNormalWindow*>(s_dlg)->ShowFailure();
  s_dlg->m_page = s_installMode ? 6 : 2;
}

// The file client's state, asked again when the progress is further on.
EFileCliState Ask(EFileCliState state, EFileCliState (*ask)(uint32_t), uint32_t value) {
  FileCliProgress p;
  // The state was read before the progress, so the client may have moved on in between; a second
  // question then gets the newer answer. States from done upwards are returned as they are.
  if (state < FILECLI_STATE_DONE && FileCliGetProgress(&p) > FILECLI_STATE_CONNECTED)
    return ask(value);
  return state;
}

// The step after polling a request: 6 when it failed, next when it is done.
int NextStep(uint32_t request, int step, int next) {
  EFileCliState state = Ask(FileCliGetState(request), FileCliGetState, request);
  // For step 1 with next 2: a pending request stays at 1, a finished one gives 2 and a failed one
  // 6.
  return state >= FILECLI_STATE_CONNECT_FAILURE ? 6 : state == FILECLI_STATE_DONE ? next : step;
}

uint32_t s_programFileId;
EFileCliState AskProgramId(uint32_t) { return FileCliGetProgramFileId(&s_programFileId); }

}  // namespace

void DnSplashSetInstallProcs(const DnSplashInstallProcs* procs) {
  // The procedures are copied, so the caller's structure need not outlive the call.
  s_installProcs = procs ? *procs : kInstallProcs;
}

void DnSplashDestroy() {
  delete s_dlg;
  // Cleared so that a second call does nothing and the run loop can create a new window
  // afterwards.
  s_dlg = nullptr;
}

int DnSplashInstallProgram(uint32_t programFileId, uint32_t spare) {
  (void)spare;
  CArray<uint8_t> image;
  if (!DnProgramLoad(programFileId, &image))
    return 0;
  wchar_t name[MAX_PATH], target[MAX_PATH];
  StrPrintf(name, MAX_PATH, L"%s.exe", ProgramGetShortName());
  PathCombine(target, s_installFolder, name, MAX_PATH);
  // The installer's result decides whether the hand-over counts. The patcher returns nothing, so
  // calling it counts as success.
  if (s_installMode)
    return (int)s_installProcs.install(image.Ptr(), image.Count(), target, s_imageFlag);
  s_installProcs.patch(image.Ptr(), image.Count(), target, s_imageFlag);
  return 1;
}

int DnSplashRun(bool installMode, bool imageFlag, bool discFlag, uint32_t spare) {
  s_installMode = installMode;
  s_imageFlag = imageFlag;
  if (installMode && !DnRequireAdministrator())
    return 0;
  // Filled in both modes: the patch target is built from this folder as well, and the folder page
  // starts from it.
  InFolderGetDefaultDirectory(MAX_PATH, s_installFolder);
  int step = 0;
  uint32_t request = 0;
  bool requested = false;
  for (;;) {
    int was = step;
    // Files that must be written on this thread (maps, expanded on arrival
    // into their streams) wait in the foreground work: run it on every pass,
    // or the start-up download could never finish.
    FcArchivePump();
    switch (step) {
      case 0: {
        EFileCliState state = Ask(FileCliGetProgramFileId(&s_programFileId), AskProgramId, 0);
        if (state >= FILECLI_STATE_CONNECT_FAILURE) {
          step = 6;
        } else if (state == FILECLI_STATE_DONE) {
          bool current = s_programFileId == CONST_SPLASH_FILE_ID;
          if (!current) {
            wchar_t program[MAX_PATH];
            PathGetProgramFile(program, MAX_PATH);
            // Administrator rights are asked for only when the probe fails, that is when the
            // patcher could not write beside the running program.
            if (DnProgramProbeWritable(program) && !DnRequireAdministrator())
              return 0;
          }
          // Install mode downloads the program even when it is current, because the image itself
          // is what gets installed.
          step = !installMode && current ? 3 : 1;
        }
        break;
      }
      case 1:
        if (!requested) {
          request = FileCliRequestProgram();
          requested = true;
        }
        step = NextStep(request, step, 2);
        break;
      case 3:
        if (discFlag || installMode) {
          // The window is taken down for the disc copy; the check for a missing window further
          // down creates a new one in the same pass.
          DnSplashDestroy();
          if (!DnArchiveInstallFromDisc())
            return 0;
        }
        step = 4;
        break;
      case 4:
        if (!requested) {
          uint32_t count = 0;
          const uint32_t* ids = ConstManifestGet(0, &count);
          request = FileCliRequest(ids, count, imageFlag ? 0x42 : 2);
          requested = true;
        }
        step = NextStep(request, step, 5);
        break;
      default:
        break;
    }
    // Steps 1 and 4 share the request variables, so a new step starts with none and sends its own;
    // within a step the request is sent once and then polled.
    if (step != was)
      requested = false;
    FileCliProgress progress = {};
    EFileCliState now = FileCliGetProgress(&progress);
    // A failed request is shown as a connect failure whatever the progress says. An install window
    // on its folder page shows it only after the folder has been accepted.
    if (step == 6)
      now = FILECLI_STATE_CONNECT_FAILURE;
    if (!s_dlg) {
      s_dlg = CreateWindow();
      if (!s_dlg)
        return 0;
    }
    if (!s_dlg->Update(now, &progress)) {
      DnSplashDestroy();
      return 0;
    }
    // The download can finish while the user is still choosing a folder; the step stays at 2 until
    // the window allows the hand-over.
    if (step == 2 && s_dlg->CanInstall()) {
      if (DnSplashInstallProgram(s_programFileId, spare))
        return 0;  // the new program takes over
      // Not authentic, unreadable or not installable: nothing is run.
      ShowInstallFailure();
      // No case handles 7, so the hand-over is not tried again and the loop only serves the window
      // until the user leaves the message.
      step = 7;
    }
    if (step == 5) {
      OsWindowRedraw(s_dlg);
      return imageFlag ? 0 : 1;
    }
    ExeSleep(10);
  }
}

int DnSplashRunInstall(const wchar_t* installedFolder, bool questionOnly, bool cafe) {
  char folder[MAX_PATH * 3] = {};
  if (installedFolder)
    OsStrToNarrow(folder, installedFolder, sizeof(folder));
  class CChoice : public CDnDialog {
   public:
    void Command(uint32_t id) override {
      // Button ids 1 to 3 become the results 0 to 2.
      if (id >= 1 && id <= 3)
        m_page = (int32_t)id - 1;
    }
  };
  CChoice choice;
  if (!DnDialogCreate(&choice, "Orvanta", 512, 360, true))
    return 3;
  DnDialogAddBase(&choice);
  CAlertCtl* top[] = {new CAlertStatic(0, {28, 180, 502, 204}, kWhite, 0, ConstTxtEmbGet(0)),
                      new CDnPicture(0, {61, 208, 77, 224}, kDnPictureFolder, DN_PICTURE_COPY),
                      new CAlertStatic(0, {81, 208, 464, 226}, kWhite, 0, folder), nullptr};
  AlertAddControls(&choice, top);
  if (questionOnly) {
    CAlertCtl* c[] = {new CAlertStatic(0, {28, 236, 502, 256}, kWhite, 0, ConstTxtEmbGet(1)), nullptr};
    AlertAddControls(&choice, c);
  } else {
    CAlertCtl* c[] = {new CAlertStatic(0, {28, 236, 502, 256}, cafe ? 0xffcf0000 : kWhite, 0, ConstTxtEmbGet(cafe ? 2 : 1)),
                      new CDnTextButton(1, {40, 260, 502, 280}, kWhite, 0xffffff80, 0, 0, ConstTxtEmbGet(cafe ? 6 : 3)),
                      nullptr};
    AlertAddControls(&choice, c);
  }
  CAlertCtl* rest[] = {new CDnTextButton(2, {40, 284, 502, 304}, kWhite, 0xffffff80, 0, 0, ConstTxtEmbGet(4)),
                       new CDnTextButton(3, {40, 308, 502, 328}, kWhite, 0xffffff80, 0, 0, ConstTxtEmbGet(5)),
                       nullptr};
  AlertAddControls(&choice, rest);
  // -1 stands for no answer yet. The loop ends at an answer or when the window is gone, and a page
  // still negative then is reported as 3.
  choice.m_page = -1;
  while (choice.m_page < 0 && OsWindowGetHandle(&choice) && OsWindowPump(true)) {
  }
  return choice.m_page < 0 ? 3 : choice.m_page;
}
