// The modal dialog of the diagnostics, built from an in-memory template, and
// the tests thread that fills the report and writes it.
#include "net/diaglib/win32/diagdlg.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <initializer_list>

#include "base/os/thread.h"
#include "base/rtl/err.h"
#include "base/rtl/propctx.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "net/diaglib/win32/diagnet.h"

namespace {

enum : UINT {
  MSG_END = WM_APP,        // end the dialog with 0
  MSG_MARK = WM_APP + 1,   // w: test, l: 0 started, 1 done
  MSG_STATE = WM_APP + 2,  // w: the new state
};
enum : uint32_t { STATE_RUNNING, STATE_CANCELLING, STATE_FINISHED };
// 2 is also IDCANCEL, so Esc arrives as a press of this button.
enum : int { ID_BUTTON = 2, ID_LABEL = 2000, ID_RESULT = 3000 };
enum : size_t { DLG_BYTES = 1024 };

// What the tests thread needs, filled by Start and deleted by the thread itself. The path is a
// copy; the rows are only pointed to and must outlive the run.
struct RunRec {
  HWND              dialog;
  wchar_t           path[MAX_PATH];
  const NetDiagRow* rows;
  unsigned          count;
};

// Carry the rows from NetDiagRunRowsModal to Start, since the dialog's one parameter is taken by
// the path. Being shared, they allow one dialog at a time.
const NetDiagRow* s_rows;
unsigned          s_count;
void*             s_thread;

// ---------------------------------------------------------------------------
// The template.

struct Writer {
  uint8_t* base;
  uint8_t* cur;
  void Bytes(const void* p, size_t n) {
    // The title's length varies, so the room is checked before each copy.
    ASSERTMSG(cur + n <= base + DLG_BYTES, "dlgCurr < dlgBase + DLG_BYTES");
    memcpy(cur, p, n);
    cur += n;
  }
  void Word(uint16_t v) { Bytes(&v, 2); }
  void Dword(uint32_t v) { Bytes(&v, 4); }
  void Text(const wchar_t* text) {
    // The terminator is written before the loop ends, so an empty text still gives one zero word.
    do
      Word((uint16_t)*text);
    while (*text++);
  }
  void Align() {
    // All writes are even in size, so at most one zero word is added, as from offset 26 to 28.
    // Offsets count from base, which itself has to be 4-byte aligned.
    while ((cur - base) % 4)
      Word(0);
  }
};

void Item(Writer* w, uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy, uint32_t id, uint16_t atom) {
  w->Align();
  w->Dword(0);
  w->Dword(0);
  w->Dword(WS_CHILD | WS_VISIBLE | style);
  for (int16_t v : {x, y, cx, cy})
    w->Word((uint16_t)v);
  w->Dword(id);
  // Says that the class follows as an atom, not as a name.
  w->Word(0xFFFF);
  w->Word(atom);
  w->Word(0);  // no text
  w->Word(0);  // no creation data
}

void BuildTemplate(uint8_t* buffer) {
  Writer w = {buffer, buffer};
  w.Word(1);
  w.Word(0xFFFF);
  w.Dword(0);
  w.Dword(0);
  w.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFOREGROUND | DS_MODALFRAME |
          DS_SETFONT | DS_FIXEDSYS);
  // Must equal the number of Item calls made further on: the button, then a label and a result for
  // each test.
  w.Word(1 + 2 * NET_DIAG_TESTS);
  for (int16_t v : {0, 0, 190, 100})
    w.Word((uint16_t)v);
  w.Word(0);  // no menu
  w.Word(0);  // the dialog class
  w.Text(ProgramGetTitle());
  w.Word(11);
  w.Word(FW_NORMAL);
  w.Word(0);  // italic, character set
  w.Text(L"MS Sans Serif");
  Item(&w, BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 80, 50, 12, ID_BUTTON, 0x0080);
  for (int16_t i = 0; i < (int16_t)NET_DIAG_TESTS; ++i) {
    Item(&w, SS_LEFT, 10, (int16_t)(10 + 10 * i), 130, 8, ID_LABEL + i, 0x0082);
    Item(&w, SS_LEFT, 140, (int16_t)(10 + 10 * i), 170, 8, ID_RESULT + i, 0x0082);
  }
}

// ---------------------------------------------------------------------------
// The tests thread.

void Mark(void* user, uint32_t test, uint32_t done) {
  NetDiagTestLabel(test);  // checks the row
  PostMessageW(static_cast<HWND>(user), MSG_MARK, test, done);
}

unsigned TestsThread(ExeThread* thread) {
  RunRec* run = static_cast<RunRec*>(thread->data);
  DiagReport report;
  uint32_t osClass = 0;
  NetDiagBeginReport(&report, &osClass);
  NetDiagRunRows(&report, run->rows, run->count, osClass, Mark, run->dialog);
  DiagReportWrite(report, run->path);
  // The report is written before either message, also after a cancel. Both are posted, since a
  // send would deadlock with Stop, which blocks the dialog's thread until this one ends.
  if (NetDiagIsCancelled())
    PostMessageW(run->dialog, MSG_END, 0, 0);
  else
    PostMessageW(run->dialog, MSG_STATE, STATE_FINISHED, 0);
  delete run;
  return 0;
}

void Start(HWND dialog, const wchar_t* path) {
  // The events have to exist before the thread that may use them starts.
  NetDiagEventsCreate();
  RunRec* run = new RunRec{dialog, {}, s_rows, s_count};
  StrCopy(run->path, path, MAX_PATH);
  s_thread = ExeThreadCreate(TestsThread, run, L"Diag");
}

void Stop() {
  // The order matters: cancel so that the tests can end early, join, and only then close the
  // events the thread could still use.
  NetDiagSetCancel();
  if (s_thread)
    ExeThreadJoin(s_thread);
  s_thread = nullptr;
  NetDiagEventsClose();
}

// ---------------------------------------------------------------------------
// The dialog.

void SetState(HWND dialog, uint32_t state) {
  HWND button = GetDlgItem(dialog, ID_BUTTON);
  switch (state) {
    case STATE_RUNNING:
      SetWindowTextW(button, L"&Cancel");
      EnableWindow(button, TRUE);
      SetFocus(button);
      break;
    case STATE_CANCELLING:
      SetWindowTextW(button, L"Canceling");
      EnableWindow(button, FALSE);
      break;
    case STATE_FINISHED:
      SetWindowTextW(button, L"&View results");
      EnableWindow(button, TRUE);
      SetFocus(button);
      break;
    default:
      ASSERT_NO_DEFAULT(state);
  }
  // The only store of the state, which Cancel reads to decide what a press means.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, state);
}

// The button, Esc and the close box all end up here. A press while cancelling matches no case and
// is ignored; the dialog then ends through the thread's MSG_END.
void Cancel(HWND dialog) {
  switch (GetWindowLongPtrW(dialog, GWLP_USERDATA)) {
    case STATE_RUNNING:
      NetDiagSetCancel();
      SetState(dialog, STATE_CANCELLING);
      break;
    case STATE_FINISHED:
      EndDialog(dialog, 1);
      break;
  }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetState(dialog, STATE_RUNNING);
      for (uint32_t i = 0; i < NET_DIAG_TESTS; ++i)
        SetDlgItemTextA(dialog, ID_LABEL + (int)i, NetDiagTestLabel(i));
      if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)))
        SetClassLongPtrW(dialog, GCLP_HICON, (LONG_PTR)icon);
      Start(dialog, reinterpret_cast<const wchar_t*>(l));
      // Zero keeps the focus that SetState put on the button.
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(w) != ID_BUTTON)
        return 0;
      Cancel(dialog);
      return 1;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((w & 0xFFF0) != SC_CLOSE)
        return 0;
      Cancel(dialog);
      return 1;
    case WM_DESTROY:
      // Joins the thread, so it can't outlive the dialog it posts to.
      Stop();
      return 1;
    case MSG_END:
      EndDialog(dialog, 0);
      return 1;
    case MSG_MARK:
      if (w < NET_DIAG_TESTS)
        SetDlgItemTextW(dialog, ID_RESULT + (int)w, l ? L"Complete" : L"Testing...");
      return 1;
    case MSG_STATE:
      SetState(dialog, (uint32_t)w);
      return 1;
  }
  return 0;
}

}  // namespace

const wchar_t* NetDiagLogName() { return L"NetworkDiag.log"; }

void NetDiagRunRowsModal(const wchar_t* reportPath, const NetDiagRow* rows, unsigned count) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  alignas(4) uint8_t buffer[DLG_BYTES];
  BuildTemplate(buffer);
  // Set before the dialog opens, because WM_INITDIALOG already starts the thread.
  s_rows = rows;
  s_count = count;
  HWND owner = GetActiveWindow();
  if (owner)
    ShowWindow(owner, SW_HIDE);
  // Blocks until EndDialog, so the local template and the path stay valid. The result is 1 after
  // "View results" and 0 after a cancel; a failure gives 0 or -1. Only a positive one minimizes
  // the owner and opens the report.
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(buffer),
                                           owner, DialogProc, reinterpret_cast<LPARAM>(reportPath));
  if (owner)
    ShowWindow(owner, result > 0 ? SW_MINIMIZE : SW_SHOW);
  if (result > 0)
    UrlOpenAddress(reportPath);
}

void NetDiagRun(const wchar_t* reportPath) {
  unsigned count;
  const NetDiagRow* rows = NetDiagGetRows(&count);
  NetDiagRunRowsModal(reportPath, rows, count);
}
