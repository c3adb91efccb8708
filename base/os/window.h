#pragma once
// The launcher's small window system: fixed-size windows drawn with GDI into
// a memory bitmap, with fonts, text drawing, a message pump and a timer.
// Everything runs on the thread that creates the windows and pumps them.

#include <cstdint>

struct OsInputRecord;

class COsWindow {
 public:
  COsWindow() = default;
  COsWindow(const COsWindow&) = delete;
  COsWindow& operator=(const COsWindow&) = delete;
  // Frees the window's data and destroys the window; not while it paints.
  virtual ~COsWindow();

  // Called by the pump when no message is waiting.
  virtual void OnIdle() {}
  // One OS input record translated from a window message.
  virtual void OnInput(const OsInputRecord* record) { (void)record; }
  // Draws into the 24-bit top-down pixels (blue, green, red) of the client area.
  virtual void Paint(uint8_t* pixels, unsigned width) {
    (void)pixels;
    (void)width;
  }

  unsigned m_data = ~0u;  // index of the window's data entry
};

struct OsRect {
  int left, top, right, bottom;
};

// Text flags of OsWindowDrawText.
enum : unsigned {
  OS_TEXT_CENTER  = 0x01,
  OS_TEXT_RIGHT   = 0x02,
  OS_TEXT_VCENTER = 0x04,
  OS_TEXT_BOTTOM  = 0x08,
  OS_TEXT_WRAP    = 0x10,
};

// Creates the window centred on the primary screen; the client size is
// rounded up to multiples of 4. The newest window is the main window.
bool     OsWindowCreate(COsWindow* window, const char* title, unsigned width, unsigned height, bool systemMenu);
// Destroys the window (its data stays until the COsWindow goes); the
// system's result, 0 when there is no window.
int      OsWindowDestroy(COsWindow* window);
void*    OsWindowGetHandle(COsWindow* window);
void     OsWindowGetClientSize(COsWindow* window, unsigned* width, unsigned* height);

unsigned OsWindowAddFont(COsWindow* window, int height, bool bold, bool underline);
int      OsWindowGetFontHeight(COsWindow* window, unsigned font);
// 0 when the code-page group or the user language is 0, else by the font's
// height: 1 up to 11 pixels, 2 up to 17, 3 above.
unsigned OsWindowGetFontClass(COsWindow* window, unsigned font);

// Draws one line of text (up to a line feed) while painting; colour bytes
// are blue, green, red. *rest (optional) gets the start of the text left.
void     OsWindowDrawText(COsWindow* window, unsigned font, const uint8_t colour[3], const OsRect& rect,
                          unsigned flags, const char* text, const char** rest);
// Width in pixels of the part of the text that fits the window; 0 when not
// painting or for a bad font number.
unsigned OsWindowTextWidth(COsWindow* window, unsigned font, const char* text);
// Paints now through the window's device context.
void     OsWindowRedraw(COsWindow* window);
void     OsWindowSetTimer(COsWindow* window, unsigned ms);
void     OsWindowKillTimer(COsWindow* window);

// One step of the message loop; 0 when no window exists, else 1. When no
// message waits every window's OnIdle runs; without wait it returns then.
int      OsWindowPump(bool wait);
void*    OsWindowGetMain();
void     OsWindowCenter(void* window);
int      OsWindowMinimize(void* window);
void     OsWindowRestore(void* window);

// Line breaking of OsWindowDrawText, Windows-free. Fit(text, count) answers
// how many bytes of the first count fit the width; IsLead tells double-byte
// lead bytes. spaceBreaks: break after spaces (not for East Asian
// languages). Returns the bytes to draw; *rest gets the start of the next
// line (spaces after the cut skipped, and one line feed). At least one whole
// character is taken from a non-empty line.
class COsTextMeasure {
 public:
  virtual unsigned Fit(const char* text, unsigned count) = 0;
  virtual bool     IsLead(unsigned char byte) = 0;

 protected:
  ~COsTextMeasure() = default;
};
unsigned OsWrapLine(const char* text, bool wrap, bool spaceBreaks, COsTextMeasure* measure, const char** rest);
