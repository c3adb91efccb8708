#pragma once
// Alert windows: small stand-alone windows that tell the player something
// when the game's renderer cannot, with a link to a help page. They run a
// message pump of their own on the calling thread.

#include <cstdint>

#include "base/os/window.h"
#include "ov/alert/alertctl.h"

// A launcher window with controls: the alert's and the download windows'
// common base. Draws its controls into the window's surface and feeds them
// its input.
class CAlertWindow : public COsWindow, public CAlertHost {
 public:
  CAlertWindow();
  ~CAlertWindow() override;

  // Builds the platform window and its nine fonts.
  bool Create(const char* title, unsigned width, unsigned height, bool systemMenu);
  // Deletes the controls, last first, and destroys the platform window.
  void Destroy();
  // Pumps until the window is done, destroyed or the application quits.
  void Run();

  void OnIdle() override;
  void OnInput(const OsInputRecord* record) override;
  void Paint(uint8_t* pixels, unsigned width) override;

  AlertSurface Surface() override { return m_surface; }
  void DrawLine(unsigned font, uint32_t argb, const AlertRect& rect, unsigned flags, const char* text,
                const char** rest) override;
  int LineHeight(unsigned font) override;
  int LineSpacing(unsigned font) override;
  int TextWidth(unsigned font, const char* text) override;
  void SetTimer(unsigned ms) override;
  void KillTimer() override;
  void MarkRepaint() override { m_repaint = true; }
  bool IsShiftDown() override;
  void Command(uint32_t id) override;

  CAlertCtlList m_controls{this};
  bool m_repaint = false;
  bool m_done = false;
  unsigned m_urlId = 0;
  int m_result = 0;
  bool m_question = false;
  unsigned m_fonts[9] = {};
  AlertSurface m_surface = {nullptr, 0, 0, 0};
};

// Appends the null-terminated controls to the window and initialises the focus.
void AlertAddControls(CAlertWindow* window, CAlertCtl* const* controls);
// The controls of the two dialogs on a created 600 x 200 window.
void AlertBuildMessage(CAlertWindow* window, const char* message, unsigned urlId);
void AlertBuildQuestion(CAlertWindow* window, const char* first, const char* second, unsigned urlId);
// The one-button alert.
void AlertShow(const char* message, unsigned urlId);
// The question: 1 when the player chose "Yes", else 0.
int  AlertAsk(const char* first, const char* second, unsigned urlId);
