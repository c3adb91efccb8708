#pragma once
// The controls of the launcher windows (alert, download and update windows):
// an ordered array of simple controls that draw themselves into the window's
// 24-bit surface, with focus, default border, pressing and the hot control.
// Windows-free: the window supplies the surface, the text drawing, its timer
// and its command through CAlertHost.

#include <cstdint>

#include "ov/alert/alertdraw.h"

// Control flags.
enum : uint32_t {
  ALERT_CTL_PRESSABLE = 0x1,
  ALERT_CTL_DEFAULT = 0x4,
  ALERT_CTL_TRACKS = 0x8,
  ALERT_CTL_TAB_STOP = 0x10,
  ALERT_CTL_BORDER = 0x20,
  ALERT_CTL_PRESSED = 0x40,
  ALERT_CTL_FOCUS = 0x80,
  ALERT_CTL_HOT = 0x100,
};

// Font flags of a control's text: placement bits of the text drawing, then
// style (0x20 bold, 0x40 underlined) and size (0x80 middle, 0x100 large).
enum : uint32_t {
  ALERT_TEXT_WRAP = 0x10,
  ALERT_TEXT_BOLD = 0x20,
  ALERT_TEXT_UNDERLINE = 0x40,
  ALERT_TEXT_MIDDLE = 0x80,
  ALERT_TEXT_LARGE = 0x100,
};

// The nine fonts of a window: font = size * 3 + style.
unsigned AlertFontIndex(uint32_t fontFlags);
inline constexpr int kAlertFontHeights[3] = {15, 18, 22};

class CAlertHost {
 public:
  virtual AlertSurface Surface() = 0;
  // One line of text (placement flags 1, 2, 4, 8, 0x10); *rest gets the rest.
  virtual void DrawLine(unsigned font, uint32_t argb, const AlertRect& rect, unsigned flags, const char* text,
                        const char** rest) = 0;
  virtual int LineHeight(unsigned font) = 0;
  virtual int LineSpacing(unsigned font) = 0;
  virtual int TextWidth(unsigned font, const char* text) = 0;
  virtual void SetTimer(unsigned ms) = 0;
  virtual void KillTimer() = 0;
  virtual void MarkRepaint() = 0;
  virtual bool IsShiftDown() = 0;
  virtual void Command(uint32_t id) = 0;

 protected:
  ~CAlertHost() = default;
};

class CAlertCtl {
 public:
  CAlertCtl(uint32_t id, const AlertRect& rect, uint32_t flags);
  virtual ~CAlertCtl();
  CAlertCtl(const CAlertCtl&) = delete;
  CAlertCtl& operator=(const CAlertCtl&) = delete;

  virtual void Draw(CAlertHost* host) = 0;

  // Copies the bytes (a text with its terminator, or a kind's data).
  void SetData(const void* data, uint32_t bytes);
  void SetText(const char* text);
  const char* Text() const { return m_data ? (const char*)m_data : ""; }

  uint8_t* m_data = nullptr;
  uint32_t m_dataBytes = 0;
  uint32_t m_flags;
  uint32_t m_id;
  AlertRect m_rect;
  int m_width;
  int m_height;
};

// Draws text with font flags inside the rectangle; with ALERT_TEXT_WRAP line
// after line until the text ends or a line would start at the bottom.
void AlertDrawTextIn(CAlertHost* host, const AlertRect& rect, uint32_t argb, uint32_t fontFlags, const char* text);

class CAlertBackground : public CAlertCtl {
 public:
  CAlertBackground(uint32_t id, const AlertRect& rect, uint32_t argb);
  void Draw(CAlertHost* host) override;
  uint32_t m_colour;
};

class CAlertStatic : public CAlertCtl {
 public:
  CAlertStatic(uint32_t id, const AlertRect& rect, uint32_t argb, uint32_t fontFlags, const char* text);
  void Draw(CAlertHost* host) override;
  uint32_t m_colour;
  uint32_t m_fontFlags;
};

class CAlertButton : public CAlertCtl {
 public:
  // baseFlags: 0x19 for the alert's buttons, 0x11 for the download windows'.
  CAlertButton(uint32_t id, const AlertRect& rect, uint32_t fill, uint32_t textColour, uint32_t extraFlags,
               const char* text, uint32_t baseFlags = 0x19);
  void Draw(CAlertHost* host) override;
  uint32_t m_fill;
  uint32_t m_textColour;
};

class CAlertLink : public CAlertCtl {
 public:
  CAlertLink(uint32_t id, const AlertRect& rect, uint32_t normal, uint32_t hot, uint32_t extraFontFlags,
             const char* text);
  void Draw(CAlertHost* host) override;
  uint32_t m_normal;
  uint32_t m_hot;
  uint32_t m_fontFlags;
};

// The ordered controls of a window and their input handling.
class CAlertCtlList {
 public:
  enum FocusMove { FOCUS_INITIAL, FOCUS_FORWARD, FOCUS_BACKWARD };

  explicit CAlertCtlList(CAlertHost* host) : m_host(host) {}
  ~CAlertCtlList() { Clear(); }
  CAlertCtlList(const CAlertCtlList&) = delete;
  CAlertCtlList& operator=(const CAlertCtlList&) = delete;

  // Appends the controls (null-terminated list; the list takes them) and
  // initialises the focus.
  void Add(CAlertCtl* const* controls);
  // Deletes the controls, last first.
  void Clear();
  void MoveFocus(FocusMove mode);
  void Paint();
  // One input record of the platform's input layer (kind, key or button, point).
  void Input(uint32_t kind, uint32_t key, int x, int y);

  CAlertCtl* Find(uint32_t id) const;
  unsigned Count() const { return m_count; }
  CAlertCtl* At(unsigned i) const { return m_items[i]; }

 private:
  CAlertCtl* TopmostAt(int x, int y, uint32_t requiredFlags) const;
  void Activate(CAlertCtl* control);

  CAlertHost* m_host;
  CAlertCtl** m_items = nullptr;
  unsigned m_count = 0;
  unsigned m_capacity = 0;
};
