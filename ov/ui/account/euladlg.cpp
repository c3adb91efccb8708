// The EULA dialog: the agreement of the account's home territory in the
// player's text language, one list item per laid-out line, with Accept
// (reporting the version) and Decline.
#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/download/dnapi.h"
#include "ov/ui/account/eula.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"

namespace {

enum : int32_t { CHILD_TITLE = 0, CHILD_TEXT = 1, CHILD_ACCEPT = 2, CHILD_DECLINE = 3 };
enum : uint32_t {
  TEXT_TITLE = 82,
  TEXT_ACCEPT = 83,
  TEXT_DECLINE = 84,
  NOTIFY_ACCEPTED = 6,
  NOTIFY_DECLINED = 7,
  RETRY_TIMER = 1,
};
constexpr float kRetrySeconds = 1.0f;

// One laid-out line of the text (the text stays the dialog's).
class CLineItem : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    // Copied because the parameter points into OnArrange's local array. The text pointer inside
    // still refers to the dialog's m_text, so the items must be gone before Release.
    m_line = *reinterpret_cast<const FrameTextLine*>(create->createParam);
  }
  void OnContent(FrameBuildRecord* build) override {
    FrameAddText(m_frame, m_line.text, m_line.drawn, build->clientRect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr,
                 nullptr, 0);
  }
  void OnMeasure(FrameMeasureRecord* measure) override {
    measure->size[0] = m_line.rect.x1 - m_line.rect.x0;
    measure->size[1] = m_line.rect.y1 - m_line.rect.y0 + 2;
  }

 private:
  FrameTextLine m_line = {};
};

// Load fills m_text, OnArrange turns it into line items, and the answer goes out through
// OnChildNotify. If the file is not there yet, OnTimer calls Load again until it is. The dialog
// owns m_text, and the line items borrow from it.
class CEulaDlg : public CUiCtlInstance {
 public:
  ~CEulaDlg() override { Release(); }

  void OnCreate(FrameCreateRecord* create) override {
    // The create parameter is the territory number itself, not a pointer.
    m_territory = (uint32_t)create->createParam;
    FrameId title = FrameCreate(m_frame, 0, CHILD_TITLE, CtlTextProc, (uintptr_t)TextEncode(TEXT_TITLE), L"TxtTitle");
    FrameSetTextStyle(title, 8);
    const CtlViewChildParam page = {0, CtlFrameListProc, 0};
    FrameCreate(m_frame, 0x20000, CHILD_TEXT, UiCtlViewProc, (uintptr_t)&page, L"TxtEula");
    FrameCreate(m_frame, 0x24000, CHILD_ACCEPT, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_ACCEPT), L"BtnAccept");
    FrameCreate(m_frame, 0x22000, CHILD_DECLINE, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_DECLINE), L"BtnDecline");
    FrameApplyForm(m_frame, L"ActDlgEula");
    FrameRegisterMessage(m_frame, FRAME_MSG_SCALE_CHANGED);
    Load();
  }

  void OnScaleChanged(FrameScaleChangedRecord*) override {
    // The line items point into the text: they go with it.
    if (FrameId list = List())
      FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    Release();
    Load();
    FrameInvalidateSize(m_frame);
  }

  void OnTimer(FrameTimerMsg*) override {
    // Load overwrites m_text without freeing it, so it must run only while there is no text.
    if (!m_text)
      Load();
    if (m_text)
      FrameInvalidateSize(m_frame);
  }

  void OnArrange(FrameArrangeRecord* arrange) override {
    if (!m_text)
      return;
    FrameId list = List();
    if (!list)
      return;
    // Line breaks depend on the width, so each arrange drops the old items and lays the text out
    // again.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_DESTROY_ALL, nullptr, nullptr);
    CArray<FrameTextLine> lines;
    FrameTextParams params = {FRAME_TEXT_OUT_LINES, nullptr, nullptr, &lines, nullptr};
    // Lines are broken 20 units short of the client width; the height is set large so that it does
    // not limit the text.
    const MathRect rect = {0, 0, arrange->clientWidth - 20, 100000};
    FrameMeasureText(m_frame, EulaTextStart(m_text), FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, 0,
                     FRAME_TEXT_STYLE_DEFAULT, 0, &params);
    for (uint32_t i = 0; i < lines.Count(); ++i) {
      CtlFrameListItemParam item = {0, (int32_t)i, UiCtlPanelProc<CLineItem>, (uintptr_t)&lines[i]};
      FrameId made = 0;
      FrameSendMessage(list, CTL_FRAMELIST_MSG_CREATE_ITEM, &item, &made);
    }
  }

  void OnChildNotify(FrameNotifyRecord* notify) override {
    if (notify->notifyId != CTL_BTN_NOTIFY_CLICK ||
        (notify->childCode != CHILD_ACCEPT && notify->childCode != CHILD_DECLINE) || Answered())
      return;
    // Both buttons are disabled before the notification, so a second click is refused by Answered
    // even while the first is being handled.
    FrameEnable(FrameGetChild(m_frame, CHILD_ACCEPT), false);
    FrameEnable(FrameGetChild(m_frame, CHILD_DECLINE), false);
    if (notify->childCode == CHILD_ACCEPT)
      FrameNotify(m_frame, NOTIFY_ACCEPTED, m_version, nullptr);
    else
      FrameNotify(m_frame, NOTIFY_DECLINED, 0, nullptr);
  }

 private:
  // Reads the text; without it Accept stays disabled and the file is asked
  // for, to be read again once it arrives.
  void Load() {
    const wchar_t* name = EulaFileName(m_territory, TextGetLanguage());
    HFile file = name ? FileOpenPath(name, FILE_OPEN_READ, nullptr) : nullptr;
    uint32_t bytes = 0;
    const void* data = file ? FileReadAll(file, &bytes) : nullptr;
    if (data) {
      // One unit more than the whole byte pairs, for the terminator: 9 bytes need 4 + 1.
      m_text = new wchar_t[bytes / 2 + 1];
      EulaDecode(data, bytes, m_text);
      FileFreeBuffer(file, data);
      // Called for the version alone; the result is not used here.
      EulaNeeded((int32_t)m_territory, 0, &m_version);
    }
    FileClose(file);
    bool loaded = m_text != nullptr;
    // After an answer a reload must not enable Accept again.
    if (!Answered())
      FrameEnable(FrameGetChild(m_frame, CHILD_ACCEPT), loaded);
    // Without a name there is no file to ask for, so Accept stays disabled and no timer is
    // started.
    if (!loaded && name) {
      // The request goes out once per dialog, while the timer is renewed on each failed read.
      if (!m_requested) {
        LogMsg(1, "Eula: agreement text not present, requested");
        uint32_t id = ExtractArchiveFileId(name);
        DownloadRequestFiles(1, &id, EULA_DOWNLOAD_FLAGS);
        m_requested = true;
      }
      FrameKillTimer(m_frame, RETRY_TIMER);
      FrameSetTimer(m_frame, RETRY_TIMER, kRetrySeconds);
    }
  }
  FrameId List() {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(m_frame, CHILD_TEXT), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  // This class disables Decline nowhere but in the answer, so the button's state serves as the
  // answered flag. Load must not touch it.
  bool Answered() { return !FrameIsEnabled(FrameGetChild(m_frame, CHILD_DECLINE)); }
  void Release() {
    delete[] m_text;
    m_text = nullptr;
  }

  uint32_t m_territory = (uint32_t)-1;
  wchar_t* m_text = nullptr;
  // Set by a successful Load before it enables Accept.
  uint32_t m_version = 0;
  bool     m_requested = false;
};

}  // namespace

int EulaDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CEulaDlg>);
}
