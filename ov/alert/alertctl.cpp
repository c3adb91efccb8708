/*
 * Draws an ordered set of controls and turns input records into commands, with the interaction
 * state held as bits in each control's m_flags. Input sets the pressed bit on key or button down;
 * the matching up goes to Activate, which clears it and hands the control's id to the host.
 * MoveFocus decides the focus and the border together, because Enter falls back to the bordered
 * control. Array order carries three meanings at once: paint order, tab order and, read backwards,
 * hit-test order. State changes just mark the window for repaint; pixels appear when Paint calls
 * each Draw.
 */
#include "ov/alert/alertctl.h"

#include <cstring>

#include "base/os/input.h"

unsigned AlertFontIndex(uint32_t fontFlags) {
  // The larger size and the underline win when several bits are set; 0xA0 (middle and bold) gives
  // 1 * 3 + 1 = 4.
  unsigned size = (fontFlags & ALERT_TEXT_LARGE) ? 2 : (fontFlags & ALERT_TEXT_MIDDLE) ? 1 : 0;
  unsigned style = (fontFlags & ALERT_TEXT_UNDERLINE) ? 2 : (fontFlags & ALERT_TEXT_BOLD) ? 1 : 0;
  return size * 3 + style;
}

CAlertCtl::CAlertCtl(uint32_t id, const AlertRect& rect, uint32_t flags)
    : m_flags(flags), m_id(id), m_rect(rect), m_width(rect.right - rect.left), m_height(rect.bottom - rect.top) {}

CAlertCtl::~CAlertCtl() { delete[] m_data; }

// data must not point into this control's own block, which is freed before the copy. Null or zero
// bytes leave the control empty, and Text() then yields an empty string.
void CAlertCtl::SetData(const void* data, uint32_t bytes) {
  delete[] m_data;
  m_data = nullptr;
  m_dataBytes = 0;
  if (!data || !bytes)
    return;
  m_data = new uint8_t[bytes];
  memcpy(m_data, data, bytes);
  m_dataBytes = bytes;
}

void CAlertCtl::SetText(const char* text) { SetData(text ? text : "", (uint32_t)strlen(text ? text : "") + 1); }

void AlertDrawTextIn(CAlertHost* host, const AlertRect& rect, uint32_t argb, uint32_t fontFlags, const char* text) {
  unsigned font = AlertFontIndex(fontFlags);
  unsigned placement = fontFlags & 0x1F;
  if (!(fontFlags & ALERT_TEXT_WRAP)) {
    host->DrawLine(font, argb, rect, placement, text, nullptr);
    return;
  }
  int step = host->LineHeight(font) + host->LineSpacing(font);
  // A step of zero or less could keep line.top from ever reaching the bottom, so each pass moves
  // at least one pixel.
  if (step <= 0)
    step = 1;
  AlertRect line = rect;
  while (text && *text && line.top < line.bottom) {
    const char* rest = nullptr;
    host->DrawLine(font, argb, line, placement, text, &rest);
    if (!rest || rest == text)
      break;  // nothing taken: the line would never end
    text = rest;
    line.top += step;
  }
}

// Flags of 0 keep it out of tab order and hover, yet a mouse press can still land on it, since
// button input asks TopmostAt for no flags.
CAlertBackground::CAlertBackground(uint32_t id, const AlertRect& rect, uint32_t argb)
    : CAlertCtl(id, rect, 0), m_colour(argb) {}

void CAlertBackground::Draw(CAlertHost* host) { AlertFillRect(host->Surface(), m_rect, m_colour); }

CAlertStatic::CAlertStatic(uint32_t id, const AlertRect& rect, uint32_t argb, uint32_t fontFlags, const char* text)
    : CAlertCtl(id, rect, 0), m_colour(argb), m_fontFlags(fontFlags) {
  SetText(text);
}

void CAlertStatic::Draw(CAlertHost* host) { AlertDrawTextIn(host, m_rect, m_colour, m_fontFlags, Text()); }

CAlertButton::CAlertButton(uint32_t id, const AlertRect& rect, uint32_t fill, uint32_t textColour,
                           uint32_t extraFlags, const char* text, uint32_t baseFlags)
    : CAlertCtl(id, rect, baseFlags | extraFlags), m_fill(fill), m_textColour(textColour) {
  SetText(text);
}

void CAlertButton::Draw(CAlertHost* host) {
  if (m_width < 2 || m_height < 2)
    return;
  AlertSurface surface = host->Surface();
  bool pressed = m_flags & ALERT_CTL_PRESSED;
  bool border = m_flags & ALERT_CTL_BORDER;
  AlertDrawButtonFace(surface, m_rect, m_fill, pressed, border);
  if (border)
    AlertFrameRect(surface, m_rect, 1, 0xFF000000u);
  // A pressed label shifts by one pixel and is cut back to the button: 262..338 becomes 263..339,
  // then 263..338.
  AlertRect text = m_rect;
  if (pressed) {
    ++text.left, ++text.right;
    ++text.top, ++text.bottom;
  }
  AlertDrawTextIn(host, AlertIntersect(text, m_rect), m_textColour, 0x5, Text());
  // The focus mark sits 4 pixels in from each side, so a width of 9 is the least that leaves a
  // column to dot.
  if ((m_flags & ALERT_CTL_FOCUS) && m_width > 8 && m_height > 8)
    AlertDottedRect(surface, {m_rect.left + 4, m_rect.top + 4, m_rect.right - 4, m_rect.bottom - 4}, 0xFF000000u);
}

// 0x19 is pressable, tracking and tab stop, so a link takes focus, hover and clicks like an alert
// button. The underline bit is fixed, so a bold bit in extraFontFlags has no effect on the font.
CAlertLink::CAlertLink(uint32_t id, const AlertRect& rect, uint32_t normal, uint32_t hot, uint32_t extraFontFlags,
                       const char* text)
    : CAlertCtl(id, rect, 0x19), m_normal(normal), m_hot(hot), m_fontFlags(ALERT_TEXT_UNDERLINE | extraFontFlags) {
  SetText(text);
}

void CAlertLink::Draw(CAlertHost* host) {
  uint32_t colour = (m_flags & ALERT_CTL_HOT) ? m_hot : m_normal;
  AlertDrawTextIn(host, m_rect, colour, m_fontFlags, Text());
  if (m_flags & ALERT_CTL_FOCUS) {
    unsigned font = AlertFontIndex(m_fontFlags);
    AlertRect extent = {m_rect.left, m_rect.top, m_rect.left + host->TextWidth(font, Text()),
                        m_rect.top + host->LineHeight(font)};
    AlertDottedRect(host->Surface(), AlertIntersect(extent, m_rect), 0xFF000000u);
  }
}

void CAlertCtlList::Add(CAlertCtl* const* controls) {
  unsigned n = 0;
  while (controls && controls[n])
    ++n;
  if (m_count + n > m_capacity) {
    // Growth is n rounded up to a multiple of 64, which is enough for the new controls: 5 give 64,
    // 65 give 128.
    unsigned capacity = m_capacity + ((n + 63) / 64) * 64;
    auto** items = new CAlertCtl*[capacity];
    for (unsigned i = 0; i < m_count; ++i)
      items[i] = m_items[i];
    delete[] m_items;
    m_items = items;
    m_capacity = capacity;
  }
  for (unsigned i = 0; i < n; ++i)
    m_items[m_count++] = controls[i];
  MoveFocus(FOCUS_INITIAL);
}

void CAlertCtlList::Clear() {
  while (m_count)
    delete m_items[--m_count];
  delete[] m_items;
  m_items = nullptr;
  m_capacity = 0;
}

CAlertCtl* CAlertCtlList::Find(uint32_t id) const {
  for (unsigned i = 0; i < m_count; ++i)
    if (m_items[i]->m_id == id)
      return m_items[i];
  return nullptr;
}

// Clears focus and border everywhere, then sets each on at most one control. The old focus index
// is remembered first as the starting point of the search.
void CAlertCtlList::MoveFocus(FocusMove mode) {
  int focused = -1;
  for (unsigned i = 0; i < m_count; ++i) {
    if (focused < 0 && (m_items[i]->m_flags & ALERT_CTL_FOCUS))
      focused = (int)i;
    m_items[i]->m_flags &= ~(ALERT_CTL_FOCUS | ALERT_CTL_BORDER);
  }
  auto stop = [&](int i) { return (m_items[i]->m_flags & ALERT_CTL_TAB_STOP) != 0; };
  int n = (int)m_count, pick = -1;
  if (mode == FOCUS_INITIAL && focused >= 0) {
    pick = focused;
  } else if (mode == FOCUS_BACKWARD) {
    // Searches from the control before the focused one, or from the last when none has focus, then
    // wraps round; a lone tab stop finds itself again. With stops at 3, 4 and 5 and the focus on
    // 3, the pick is 5.
    for (int i = (focused >= 0 ? focused : n) - 1; i >= 0 && pick < 0; --i)
      if (stop(i))
        pick = i;
    for (int i = n - 1; i >= 0 && pick < 0; --i)
      if (stop(i))
        pick = i;
  } else {
    // Also serves FOCUS_INITIAL without a focus: focused is -1, so the search starts at 0.
    for (int i = focused + 1; i < n && pick < 0; ++i)
      if (stop(i))
        pick = i;
    for (int i = 0; i < n && pick < 0; ++i)
      if (stop(i))
        pick = i;
  }
  if (pick >= 0)
    m_items[pick]->m_flags |= ALERT_CTL_FOCUS;
  if (pick >= 0 && (m_items[pick]->m_flags & ALERT_CTL_PRESSABLE)) {
    m_items[pick]->m_flags |= ALERT_CTL_BORDER;
  } else {
    for (int i = 0; i < n; ++i)
      if (m_items[i]->m_flags & ALERT_CTL_DEFAULT) {
        m_items[i]->m_flags |= ALERT_CTL_BORDER;
        break;
      }
  }
  m_host->MarkRepaint();
}

void CAlertCtlList::Paint() {
  for (unsigned i = 0; i < m_count; ++i)
    m_items[i]->Draw(m_host);
}

CAlertCtl* CAlertCtlList::TopmostAt(int x, int y, uint32_t requiredFlags) const {
  for (unsigned i = m_count; i-- > 0;) {
    const AlertRect& r = m_items[i]->m_rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
        (m_items[i]->m_flags & requiredFlags) == requiredFlags)
      return m_items[i];
  }
  return nullptr;
}

// The id is taken before the pressed bits are cleared and before the command can delete the
// control. A null or unpressed control gives id 0, which just releases the press.
void CAlertCtlList::Activate(CAlertCtl* control) {
  uint32_t id = (control && (control->m_flags & ALERT_CTL_PRESSED)) ? control->m_id : 0;
  for (unsigned i = 0; i < m_count; ++i)
    m_items[i]->m_flags &= ~ALERT_CTL_PRESSED;
  m_host->MarkRepaint();
  // Last: the command may replace every control (a page change) or end the window.
  if (id)
    m_host->Command(id);
}

void CAlertCtlList::Input(uint32_t kind, uint32_t key, int x, int y) {
  auto press = [&](CAlertCtl* c) {
    if (c) {
      c->m_flags |= ALERT_CTL_PRESSED;
      m_host->MarkRepaint();
    }
  };
  auto find = [&](uint32_t flags) -> CAlertCtl* {
    for (unsigned i = 0; i < m_count; ++i)
      if ((m_items[i]->m_flags & flags) == flags)
        return m_items[i];
    return nullptr;
  };
  switch (kind) {
    case OS_INPUT_KEY_DOWN: {
      if (key != KEY_ENTER && key != KEY_SPACE && key != KEY_TAB && (key < KEY_DOWN || key > KEY_UP))
        return;
      m_host->KillTimer();
      if (key == KEY_ENTER || key == KEY_SPACE) {
        CAlertCtl* c = find(ALERT_CTL_PRESSABLE | ALERT_CTL_FOCUS);
        if (!c && key == KEY_ENTER)
          c = find(ALERT_CTL_PRESSABLE | ALERT_CTL_BORDER);
        press(c);
        return;
      }
      if (find(ALERT_CTL_PRESSED))
        return;
      bool back = key == KEY_LEFT || key == KEY_UP || (key == KEY_TAB && m_host->IsShiftDown());
      MoveFocus(back ? FOCUS_BACKWARD : FOCUS_FORWARD);
      return;
    }
    case OS_INPUT_KEY_UP:
      if (key == KEY_ENTER || key == KEY_SPACE) {
        if (CAlertCtl* c = find(ALERT_CTL_PRESSABLE | ALERT_CTL_PRESSED))
          Activate(c);
      }
      return;
    case OS_INPUT_BUTTON_DOWN:
      m_host->KillTimer();
      press(TopmostAt(x, y, 0));
      return;
    case OS_INPUT_MOUSE_MOVE: {
      CAlertCtl* hot = TopmostAt(x, y, ALERT_CTL_TRACKS);
      CAlertCtl* was = find(ALERT_CTL_HOT);
      // Moving within one control returns here, so the 500 ms wait is not restarted.
      if (hot == was)
        return;
      if (was)
        was->m_flags &= ~ALERT_CTL_HOT;
      if (hot) {
        hot->m_flags |= ALERT_CTL_HOT;
        m_host->SetTimer(500);
      } else {
        m_host->KillTimer();
      }
      m_host->MarkRepaint();
      return;
    }
    case OS_INPUT_TIMER: {
      m_host->KillTimer();
      CAlertCtl* hot = find(ALERT_CTL_HOT);
      if (hot && !(hot->m_flags & ALERT_CTL_FOCUS)) {
        // The old focus must go first: MoveFocus keeps the first focused control in array order,
        // which could otherwise be the old one.
        for (unsigned i = 0; i < m_count; ++i)
          m_items[i]->m_flags &= ~ALERT_CTL_FOCUS;
        hot->m_flags |= ALERT_CTL_FOCUS;
        MoveFocus(FOCUS_INITIAL);
      }
      return;
    }
    case OS_INPUT_BUTTON_UP:
      // The command goes out if the control under the pointer is the pressed one; releasing
      // elsewhere cancels the press.
      Activate(TopmostAt(x, y, 0));
      return;
    default:
      return;
  }
}
