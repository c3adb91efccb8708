/*
 * Puts up a 600 x 200 dialog and holds the caller until it is answered or closed. AlertShow and
 * AlertAsk each keep the window on their own stack, create it, fill it with controls and then
 * pump. Input goes to the control list, painting lends the list a pixel surface, and Command turns
 * a control's id into a result and the end of the pump. Create has to come before the first
 * drawing or measuring, since both use the fonts it loads.
 */
#include "ov/alert/alert.h"

#include "base/os/input.h"
#include "base/services/url.h"
#include "engine/gr/gr.h"

// The embedded texts (alerttext.cpp: the constant tables and the graphics
// layer do not share a translation unit).
const char* AlertEmbeddedText(unsigned text);

namespace {

constexpr uint32_t kFace = 0xFFECE9D8;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kLink = 0xFF003399;
constexpr uint32_t kLinkHot = 0xFFFF3300;

// The base address of the URL id as narrow text for the link.
void LinkText(unsigned urlId, char* out, unsigned size) {
  wchar_t wide[256];
  UrlBuildBase(urlId, 256, wide);
  unsigned i = 0;
  // One place is kept for the terminator, so a size of 256 takes at most 255 characters; size must
  // be at least 1. Characters outside ASCII become question marks.
  for (; i + 1 < size && wide[i]; ++i)
    out[i] = wide[i] < 0x80 ? (char)wide[i] : '?';
  out[i] = 0;
}

}  // namespace

CAlertWindow::CAlertWindow() = default;

CAlertWindow::~CAlertWindow() { Destroy(); }

bool CAlertWindow::Create(const char* title, unsigned width, unsigned height, bool systemMenu) {
  if (!OsWindowCreate(this, title, width, height, systemMenu))
    return false;
  for (int size = 0; size < 3; ++size)
    for (int style = 0; style < 3; ++style)
      m_fonts[size * 3 + style] = OsWindowAddFont(this, kAlertFontHeights[size], style == 1, style == 2);
  return true;
}

void CAlertWindow::Destroy() {
  // The controls go while their window still exists. The destructor comes through here too, even
  // after a failed Create.
  m_controls.Clear();
  OsWindowDestroy(this);
}

void CAlertWindow::Run() {
  while (!m_done && OsWindowGetHandle(this) && OsWindowPump(true)) {
  }
}

void CAlertWindow::OnIdle() {
  if (m_repaint) {
    // Cleared before the redraw, so a repaint asked for while drawing is kept for the next idle.
    m_repaint = false;
    OsWindowRedraw(this);
  }
}

void CAlertWindow::OnInput(const OsInputRecord* record) {
  uint32_t key = record->a;
  if ((record->kind == OS_INPUT_BUTTON_DOWN || record->kind == OS_INPUT_BUTTON_UP) && key != BUTTON_LEFT)
    return;
  m_controls.Input(record->kind, key, record->x, record->y);
}

void CAlertWindow::Paint(uint8_t* pixels, unsigned width) {
  unsigned w = 0, h = 0;
  OsWindowGetClientSize(this, &w, &h);
  // Three bytes a pixel with no padding between rows: 600 pixels make a row of 1800 bytes. The
  // pixels are borrowed for this call, so the surface is emptied again below.
  m_surface = {pixels, (int)width, (int)h, (int)width * 3};
  m_controls.Paint();
  m_surface = {nullptr, 0, 0, 0};
}

void CAlertWindow::DrawLine(unsigned font, uint32_t argb, const AlertRect& rect, unsigned flags, const char* text,
                            const char** rest) {
  // Blue, green, red, with the alpha dropped: 0xFF003399 becomes 99 33 00.
  uint8_t colour[3] = {(uint8_t)argb, (uint8_t)(argb >> 8), (uint8_t)(argb >> 16)};
  OsWindowDrawText(this, m_fonts[font % 9], colour, {rect.left, rect.top, rect.right, rect.bottom}, flags, text,
                   rest);
}

int CAlertWindow::LineHeight(unsigned font) { return OsWindowGetFontHeight(this, m_fonts[font % 9]); }

int CAlertWindow::LineSpacing(unsigned font) { return (int)OsWindowGetFontClass(this, m_fonts[font % 9]); }

int CAlertWindow::TextWidth(unsigned font, const char* text) {
  return (int)OsWindowTextWidth(this, m_fonts[font % 9], text);
}

void CAlertWindow::SetTimer(unsigned ms) { OsWindowSetTimer(this, ms); }

void CAlertWindow::KillTimer() { OsWindowKillTimer(this); }

bool CAlertWindow::IsShiftDown() { return OsInputIsKeyDown(KEY_SHIFT); }

void CAlertWindow::Command(uint32_t id) {
  // The link leaves the dialog open, as m_done stays unset.
  if (id == 1) {
    if (GrDeviceIsCreated())
      OsWindowMinimize(GrDeviceGetWindow(nullptr));
    UrlOpen(m_urlId);
    return;
  }
  // Id 3 counts only in a question; in a message it is ignored.
  if (id == 2 || (id == 3 && m_question)) {
    m_result = id == 2 ? 1 : 0;
    m_done = true;  // the pump loop ends and the window goes with it
  }
}

void AlertAddControls(CAlertWindow* window, CAlertCtl* const* controls) { window->m_controls.Add(controls); }

void AlertBuildMessage(CAlertWindow* window, const char* message, unsigned urlId) {
  window->m_urlId = urlId;
  char link[256];
  LinkText(urlId, link, sizeof(link));
  // The first argument is the id Command acts on; 0 does nothing there. The window's list takes
  // over the controls and deletes them in Destroy.
  CAlertCtl* controls[] = {new CAlertBackground(0, {0, 0, 600, 200}, kFace),
                           new CAlertStatic(0, {16, 16, 584, 128}, kBlack, 0x10, message),
                           new CAlertButton(2, {262, 167, 338, 190}, kFace, kBlack, 0x4, AlertEmbeddedText(55)),
                           new CAlertLink(1, {16, 128, 584, 144}, kLink, kLinkHot, 0, link),
                           nullptr};
  AlertAddControls(window, controls);
}

void AlertBuildQuestion(CAlertWindow* window, const char* first, const char* second, unsigned urlId) {
  window->m_urlId = urlId;
  window->m_question = true;
  char link[256];
  LinkText(urlId, link, sizeof(link));
  CAlertCtl* controls[] = {new CAlertBackground(0, {0, 0, 600, 200}, kFace),
                           new CAlertStatic(0, {16, 16, 584, 96}, kBlack, 0x10, first),
                           new CAlertStatic(0, {16, 128, 584, 144}, kBlack, 0x10, second),
                           new CAlertButton(2, {220, 167, 296, 190}, kFace, kBlack, 0x4, AlertEmbeddedText(53)),
                           new CAlertButton(3, {304, 167, 380, 190}, kFace, kBlack, 0, AlertEmbeddedText(54)),
                           new CAlertLink(1, {16, 96, 584, 128}, kLink, kLinkHot, 0, link),
                           nullptr};
  AlertAddControls(window, controls);
}

void AlertShow(const char* message, unsigned urlId) {
  CAlertWindow window;
  if (!window.Create(AlertEmbeddedText(52), 600, 200, true))
    return;
  AlertBuildMessage(&window, message, urlId);
  window.Run();
}

int AlertAsk(const char* first, const char* second, unsigned urlId) {
  CAlertWindow window;
  if (!window.Create(AlertEmbeddedText(52), 600, 200, true))
    return 0;
  AlertBuildQuestion(&window, first, second, urlId);
  window.Run();
  return window.m_result;
}
