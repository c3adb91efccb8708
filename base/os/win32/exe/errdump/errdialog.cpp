// The crash dialog, built in memory: the report's outcome texts, a notes
// field, the report itself behind "Show details" and the send buttons.
#include "errdialog.h"

#include <windows.h>
#include <cstdio>
#include <cstring>

#include "base/os/err.h"
#include "base/rtl/str.h"
#include "errmail.h"

namespace {

// The two send buttons carry the values of IDOK and IDCANCEL, so IsDialogMessageW turns Enter and
// Escape into their commands. Timer ids are a separate set, so TIMER_SEND may also be 1.
enum : int {
  ID_SEND = 1,
  ID_DONT_SEND = 2,
  ID_INTRO = 1000,
  ID_ASSIST = 1001,
  ID_NOTES_LABEL = 1002,
  ID_REPORT = 1003,
  ID_NOTES = 1004,
  ID_INCLUDE_EMAIL = 1005,
  ID_DETAILS = 1006,
  TIMER_SEND = 1,
};

// The order must follow the ERR_TEXT_ indexes. An ampersand marks the access key, and the entry
// with %u is a format string.
const char* const kDefaultTexts[ERR_TEXTS] = {
    "&Send report to Tarnwick",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can help "
    "prevent this error from occurring in the future by reporting the error to Tarnwick. Please press the send "
    "button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for "
    "any purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Tarnwick. Your help is appreciated!",
    "An error prevented your email from being sent to Tarnwick!",
    "Cancel send:%u",
    "Sho&w details >>",
};

// Texts replaced at start-up, kept in fixed storage (no heap on the crash path).
char s_texts[ERR_TEXTS][1024];
// A separate flag, so that a replacement that is an empty text still counts as set.
bool s_textSet[ERR_TEXTS];

// The dialog's state while it is open.
struct DialogState {
  // Borrowed from the caller. Besides supplying the texts it carries mailBusy back to
  // FinishReport.
  ErrDialogRecord* record;
  // Zero until the first send; after that the send button acts as a cancel button.
  unsigned attempts;
  HANDLE mailThread;
  ErrMailJob* mailJob;
  // In GetTickCount milliseconds, which wrap around, so it is compared through signed differences.
  DWORD deadline;
  unsigned secondsShown;
  HFONT font;
  bool done;
};

// With one attempt, a failed or timed-out mail leads straight to the failure message.
constexpr unsigned kSendAttempts = 1;
constexpr DWORD kSendTimeoutMs = 60000;

struct ControlSpec {
  int id;
  WORD classAtom;  // 0x80 button, 0x81 edit, 0x82 static
  DWORD style;
  short x, y, cx, cy;
};

// The order of the rows is also the Tab order. Positions are in dialog units; the report field
// starts at 121 in a dialog 122 high, so it stays out of view until ShowDetails enlarges the
// window.
const ControlSpec kControls[] = {
    {ID_INTRO, 0x82, SS_LEFT, 10, 3, 399, 24},
    {ID_ASSIST, 0x82, SS_LEFT, 10, 30, 399, 16},
    {ID_DETAILS, 0x80, BS_PUSHBUTTON | WS_TABSTOP, 10, 49, 66, 14},
    {ID_SEND, 0x80, BS_DEFPUSHBUTTON | WS_TABSTOP, 212, 49, 120, 14},
    {ID_DONT_SEND, 0x80, BS_PUSHBUTTON | WS_TABSTOP, 339, 49, 70, 14},
    {ID_INCLUDE_EMAIL, 0x80, BS_AUTOCHECKBOX | WS_TABSTOP, 212, 64, 185, 10},
    {ID_NOTES_LABEL, 0x82, SS_LEFT, 10, 73, 399, 8},
    {ID_NOTES, 0x81, ES_MULTILINE | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 10, 84, 399, 33},
    {ID_REPORT, 0x81, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 10, 121, 399, 126},
};

// Writes an extended dialog template; returns its size in bytes.
class TemplateWriter {
 public:
  // The writer does not check for the end of the buffer, so the buffer must be large enough for
  // the whole template.
  explicit TemplateWriter(WORD* buffer) : m_start(buffer), m_at(buffer) {}
  void Word(WORD value) { *m_at++ = value; }
  void Dword(DWORD value) {
    // The low word goes first, as a DWORD lies in memory on this platform.
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const wchar_t* text) {
    do
      Word((WORD)*text);
    while (*text++);
  }
  // Control entries must start on a DWORD boundary. The offset is counted from the start of the
  // buffer, so the buffer itself must be aligned as well.
  void AlignDword() {
    if ((reinterpret_cast<uintptr_t>(m_at) - reinterpret_cast<uintptr_t>(m_start)) & 3)
      Word(0);
  }

 private:
  WORD* m_start;
  WORD* m_at;
};

// The header and font take 32 words and each of the nine controls 16, so 176 of the caller's 1024
// words are used. New rows in kControls need no change here.
void BuildTemplate(WORD* buffer) {
  TemplateWriter w(buffer);
  w.Word(1);       // version
  w.Word(0xFFFF);  // extended template
  w.Dword(0);      // help id
  w.Dword(WS_EX_TOPMOST);
  w.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFOREGROUND | DS_MODALFRAME |
          DS_SETFONT);
  w.Word((WORD)(sizeof(kControls) / sizeof(kControls[0])));
  w.Word(0);
  w.Word(0);
  w.Word(420);
  w.Word(122);
  w.Word(0);  // no menu
  w.Word(0);  // standard class
  w.Word(0);  // empty caption: set at start
  // The font fields from here to the face name are present because the style has DS_SETFONT;
  // without that flag they would have to go too.
  w.Word(8);  // point size
  w.Word(FW_NORMAL);
  w.Word(0);  // italic, character set
  w.Text(L"MS Shell Dlg");
  for (const ControlSpec& c : kControls) {
    w.AlignDword();
    w.Dword(0);  // help id
    w.Dword(0);  // extended style
    w.Dword(WS_CHILD | WS_VISIBLE | c.style);
    w.Word((WORD)c.x);
    w.Word((WORD)c.y);
    w.Word((WORD)c.cx);
    w.Word((WORD)c.cy);
    w.Dword((DWORD)c.id);
    // This value announces a class number in the next word instead of a class name.
    w.Word(0xFFFF);
    w.Word(c.classAtom);
    w.Word(0);  // no text
    w.Word(0);  // no creation data
  }
}

const char* Text(unsigned index) { return ErrGetEmbeddedText(index); }

void MessageToUser(HWND dialog, const DialogState* state, unsigned text) {
  MessageBoxA(dialog, Text(text), state->record->exeName, MB_OK | MB_TASKMODAL);
}

void ShowCountdown(HWND dialog, DialogState* state) {
  DWORD now = GetTickCount();
  // The signed difference stays right when the tick count wraps: deadline 0x100 and now 0xFFFFFF00
  // are 512 ms apart, which shows as 0 seconds. A deadline that has passed also gives 0.
  unsigned seconds = (int)(state->deadline - now) > 0 ? (state->deadline - now) / 1000 : 0;
  // The timer ticks far more often than once a second, so the label is set again only when its
  // number changes.
  if (seconds == state->secondsShown)
    return;
  state->secondsShown = seconds;
  char label[1100];
  // The text serves as the format, so a replacement for it may contain no conversion other than
  // one %u.
  snprintf(label, sizeof(label), Text(ERR_TEXT_CANCEL_SEND), seconds);
  SetDlgItemTextA(dialog, ID_SEND, label);
}

// Stops a running mail thread: it is asked to stop and ends within a poll
// interval. One that does not (a name lookup cannot be interrupted) is left
// running with its mail, and the report buffer is kept for it.
void StopMail(DialogState* state) {
  // Without a thread nothing happens, so calling this again, as the closing path does after a
  // failed send, is harmless.
  if (!state->mailThread)
    return;
  ErrMailCancel(state->mailJob);
  // A thread that has already ended satisfies the wait at once; one that hangs costs a second.
  // Closing the handle afterwards does not stop it.
  if (WaitForSingleObject(state->mailThread, 1000) != WAIT_OBJECT_0)
    state->record->mailBusy = true;
  CloseHandle(state->mailThread);
  state->mailThread = nullptr;
}

// Starts the next send attempt; false when none is left.
bool StartSend(HWND dialog, DialogState* state) {
  if (state->attempts >= kSendAttempts)
    return false;
  StopMail(state);
  if (state->record->mailBusy)
    return false;  // the old mail still lives where the new one would go
  // The timer is started once, with the first attempt, and polls the mail thread every 50 ms.
  if (state->attempts++ == 0)
    SetTimer(dialog, TIMER_SEND, 50, nullptr);
  ShowWindow(GetDlgItem(dialog, ID_INCLUDE_EMAIL), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, ID_DONT_SEND), SW_HIDE);
  bool includeAddress = IsDlgButtonChecked(dialog, ID_INCLUDE_EMAIL) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, ID_INCLUDE_EMAIL), FALSE);
  // 512 characters and a terminator, matching the limit that InitDialog sets on the field.
  wchar_t notes[513];
  if (!GetDlgItemTextW(dialog, ID_NOTES, notes, 513))
    notes[0] = 0;
  // One UTF-16 unit takes at most three bytes in UTF-8, so 512 * 3 + 1 bytes hold any notes.
  char notesUtf8[1537];
  StrToUtf8(notesUtf8, notes, sizeof(notesUtf8));
  EnableWindow(GetDlgItem(dialog, ID_NOTES), FALSE);
  ErrDialogRecord* r = state->record;
  // The mail thread works on the report text while the dialog stays open. If no thread could be
  // started the handle is null, and the next timer tick treats that as a failed send.
  state->mailThread = ErrMailSend(r->exeName, ErrMailGetServer(), r->kind, r->file, r->line, notesUtf8, r->capacity,
                                  r->text, false, includeAddress, kSendTimeoutMs, &state->mailJob, nullptr);
  state->deadline = GetTickCount() + kSendTimeoutMs;
  // No countdown can show this number, so the button label is set right away.
  state->secondsShown = ~0u;
  ShowCountdown(dialog, state);
  return true;
}

void EndDialogNow(HWND dialog, DialogState* state) {
  KillTimer(dialog, TIMER_SEND);
  StopMail(state);
  state->done = true;
  // With the timer gone GetMessageW might wait forever; this empty message wakes the loop so that
  // it sees done.
  PostMessageW(dialog, WM_NULL, 0, 0);
}

void OnSendTimer(HWND dialog, DialogState* state) {
  ShowCountdown(dialog, state);
  // Starting at 1 makes a missing thread count as a failure; a finished thread reports success
  // with 0.
  DWORD exitCode = 1;
  bool running = false;
  if (state->mailThread) {
    if (GetExitCodeThread(state->mailThread, &exitCode) && exitCode == STILL_ACTIVE)
      running = true;
  }
  // A thread still running at the deadline falls through to the failure branch, where it is
  // stopped.
  if (running && (int)(GetTickCount() - state->deadline) < 0)
    return;
  if (!running && exitCode == 0) {
    // The message box runs its own message loop, which would deliver more ticks to this function
    // while the box is open.
    KillTimer(dialog, TIMER_SEND);
    ShowWindow(GetDlgItem(dialog, ID_SEND), SW_HIDE);
    MessageToUser(dialog, state, ERR_TEXT_SENT);
    EndDialogNow(dialog, state);
    return;
  }
  // The dialog stays open after the failure message, so the report can still be read until the
  // user closes the window.
  if (!StartSend(dialog, state)) {
    KillTimer(dialog, TIMER_SEND);
    StopMail(state);
    ShowWindow(GetDlgItem(dialog, ID_SEND), SW_HIDE);
    MessageToUser(dialog, state, ERR_TEXT_SEND_FAILED);
  }
}

void ShowDetails(HWND dialog) {
  RECT report, notes, window;
  GetWindowRect(GetDlgItem(dialog, ID_REPORT), &report);
  GetWindowRect(GetDlgItem(dialog, ID_NOTES), &notes);
  GetWindowRect(dialog, &window);
  // The height from the bottom of the notes to the bottom of the report, 247 - 117 = 130 dialog
  // units, measured here in pixels. Moving up by half of it keeps the window centred.
  int grow = report.bottom - notes.bottom;
  SetWindowPos(dialog, nullptr, window.left, window.top - grow / 2, window.right - window.left,
               window.bottom - window.top + grow, SWP_NOZORDER);
  // Hiding the button also keeps the window from growing a second time.
  ShowWindow(GetDlgItem(dialog, ID_DETAILS), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, ID_REPORT), SW_SHOW);
}

void InitDialog(HWND dialog, DialogState* state) {
  SetWindowTextA(dialog, state->record->exeName);
  HMODULE gdi = LoadLibraryW(L"Gdi32.dll");
  if (gdi) {
    typedef HFONT(WINAPI * CreateFontProc)(const LOGFONTA*);
    auto createFont =
        reinterpret_cast<CreateFontProc>(reinterpret_cast<void*>(GetProcAddress(gdi, "CreateFontIndirectA")));
    // A fixed-pitch font keeps the columns of the dumps aligned. Without it the report is shown in
    // the dialog's own font.
    if (createFont) {
      LOGFONTA font;
      memset(&font, 0, sizeof(font));
      font.lfHeight = -12;
      font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      strcpy(font.lfFaceName, "Courier New");
      state->font = createFont(&font);
      if (state->font)
        SendDlgItemMessageA(dialog, ID_REPORT, WM_SETFONT, (WPARAM)state->font, FALSE);
    }
  }
  SetDlgItemTextA(dialog, ID_REPORT, state->record->text);
  ShowWindow(GetDlgItem(dialog, ID_REPORT), SW_HIDE);
  SendDlgItemMessageA(dialog, ID_NOTES, EM_LIMITTEXT, 512, 0);
  const struct {
    int id;
    unsigned text;
  } labels[] = {{ID_SEND, ERR_TEXT_SEND},           {ID_DONT_SEND, ERR_TEXT_DONT_SEND},
                {ID_INTRO, ERR_TEXT_INTRO},         {ID_ASSIST, ERR_TEXT_ASSIST},
                {ID_NOTES_LABEL, ERR_TEXT_NOTES},   {ID_INCLUDE_EMAIL, ERR_TEXT_INCLUDE_EMAIL},
                {ID_DETAILS, ERR_TEXT_DETAILS}};
  for (const auto& l : labels)
    SetDlgItemTextA(dialog, l.id, Text(l.text));
  CheckDlgButton(dialog, ID_INCLUDE_EMAIL, BST_CHECKED);
  SetFocus(GetDlgItem(dialog, ID_NOTES));
}

INT_PTR CALLBACK CrashDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, and some messages arrive before that, hence
  // the tests below.
  DialogState* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitDialog(dialog, reinterpret_cast<DialogState*>(lParam));
      // TRUE would let the dialog manager move the focus to the first control that takes it.
      return FALSE;  // the focus is set
    case WM_COMMAND:
      if (!state)
        break;
      switch (LOWORD(wParam)) {
        case ID_DETAILS:
          ShowDetails(dialog);
          return TRUE;
        case ID_SEND:
          if (!state->attempts) {
            if (!StartSend(dialog, state))
              EndDialogNow(dialog, state);
          } else {
            EndDialogNow(dialog, state);
          }
          return TRUE;
        case ID_DONT_SEND:
          EndDialogNow(dialog, state);
          return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE && state) {
        EndDialogNow(dialog, state);
        return TRUE;
      }
      break;
    case WM_TIMER:
      if (wParam == TIMER_SEND && state)
        OnSendTimer(dialog, state);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void ErrSetEmbeddedText(unsigned index, const char* text) {
  if (index >= ERR_TEXTS || !text)
    return;
  // A text of 1024 bytes or more is cut to 1023 and a terminator.
  snprintf(s_texts[index], sizeof(s_texts[index]), "%s", text);
  s_textSet[index] = true;
}

const char* ErrGetEmbeddedText(unsigned index) {
  if (index >= ERR_TEXTS)
    return "";
  return s_textSet[index] ? s_texts[index] : kDefaultTexts[index];
}

void ErrShowCrashDialog(ErrDialogRecord* record) {
  // The graphics window owns the dialog; a topmost one would cover it.
  HWND owner = FindWindowW(L"Tarnwick_Dx_Window_Class", nullptr);
  // Another running program may have a window of the same class. Only one that belongs to this
  // process is accepted as owner; with no window found the id stays 0 and the dialog has none.
  DWORD ownerProcess = 0;
  if (owner)
    GetWindowThreadProcessId(owner, &ownerProcess);
  if (ownerProcess != GetCurrentProcessId())
    owner = nullptr;
  if (owner && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
    ShowWindow(owner, SW_HIDE);
    HWND next = GetWindow(owner, GW_HWNDNEXT);
    if (next)
      SetForegroundWindow(next);
  }
  // ShowCursor changes a counter, and the cursor is visible from 0 up. If it stood at -3, three
  // calls are needed.
  while (ShowCursor(TRUE) < 0) {
  }

  alignas(4) WORD buffer[1024];
  memset(buffer, 0, sizeof(buffer));
  BuildTemplate(buffer);
  DialogState state{};
  state.record = record;
  // A modal loop of its own, so that the answered dialog is left as it is:
  // hiding, moving or destroying a window waits, on some window systems, for
  // an acknowledgement that can take seconds, and the process ends right
  // after the dialog, which removes the window.
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(buffer),
                                           owner, CrashDialogProc, reinterpret_cast<LPARAM>(&state));
  // If the dialog cannot be created the function returns with mailBusy still false, and the report
  // ends without it.
  if (dialog) {
    // A dialog made this way does not block its owner, so that is done by hand and undone after
    // the loop.
    if (owner)
      EnableWindow(owner, FALSE);
    MSG message;
    while (!state.done) {
      BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        // The quit message was meant for the program's outer loop, so it is posted again with its
        // exit code.
        if (got == 0)
          PostQuitMessage((int)message.wParam);
        break;
      }
      // Handles Tab, Enter, Escape and the access keys; other messages take the normal route.
      if (!IsDialogMessageW(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    if (owner)
      EnableWindow(owner, TRUE);
  }
  if (state.font)
    DeleteObject(state.font);
}
