// The launcher's window system. Window data entries live in a table of their
// own, indexed from each window's user data; OnIdle and OnInput may create
// and destroy windows, so walks go by index and the table is freed only
// outside them.
#include "base/os/window.h"

#include <windows.h>

#include "base/os/codepage.h"
#include "base/os/input.h"
#include "base/os/sysinfo.h"
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// The font may be the shared stock font from MakeFont, which the destructor must not delete.
struct FontEntry {
  HFONT font;
  int height;  // absolute, pixels
};

// Made by OsWindowCreate and deleted by the COsWindow destructor. It can outlive the window
// itself: WM_DESTROY only clears the handle.
struct WindowData {
  HBITMAP bitmap;
  // Points into the bitmap's own memory, so it is valid as long as the bitmap and is not freed
  // separately.
  uint8_t* pixels;
  CArray<FontEntry> fonts;
  // Also serves as the sign that painting is under way: text calls do nothing without it, and a
  // second paint is refused while it is set.
  HDC memDc;  // only while painting
  COsWindow* owner;
  unsigned width, height;
  HWND window;
};

// An entry keeps its index for life, because m_data and the window's user data refer to it by
// number. Free slots are null.
CArray<WindowData*> s_table;
// Indices of the null slots, reused before the table grows.
CArray<unsigned> s_free;
unsigned s_walks;  // walks over the table under way
HWND s_main;

const wchar_t kClassName[] = L"Tarnwick_Dialog_Class";

// An object without an entry has m_data at ~0u, which fails the range check.
WindowData* Data(const COsWindow* window) {
  if (!window || window->m_data >= s_table.Count())
    return nullptr;
  return s_table[window->m_data];
}

// The user data holds the index plus one, since 0 is what Windows gives a window nobody has set:
// entry 0 is stored as 1. Comparing the handle rejects an entry whose window is gone or whose slot
// now serves another window.
WindowData* DataOf(HWND window) {
  LONG_PTR index = GetWindowLongPtrW(window, GWLP_USERDATA);
  if (index <= 0 || (unsigned)(index - 1) >= s_table.Count())
    return nullptr;
  WindowData* data = s_table[(unsigned)(index - 1)];
  return data && data->window == window ? data : nullptr;
}

// Frees the table once no entry is in use, unless a walk is under way.
void FreeTableWhenEmpty() {
  // Equal counts mean that every slot is free. During a walk the table has to stay, and the pump
  // calls this again once the walk is over.
  if (s_walks || s_free.Count() != s_table.Count())
    return;
  s_table.Clear();
  s_free.Clear();
  s_table.Trim();
  s_free.Trim();
}

// Entries whose window was destroyed do not count, so the pump can end while COsWindow objects
// still exist.
bool AnyWindow() {
  for (WindowData* data : s_table) {
    if (data && data->window)
      return true;
  }
  return false;
}

// Draws into an off-screen bitmap and copies it to the window in one step. The bitmap is made on
// the first paint and kept; if that fails, nothing is drawn and the next paint tries again.
void PaintWindow(HWND window, WindowData* data, HDC dc) {
  data->memDc = CreateCompatibleDC(dc);
  if (!data->bitmap) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = (LONG)data->width;
    info.bmiHeader.biHeight = -(LONG)data->height;  // top-down
    info.bmiHeader.biPlanes = 1;
    // Three bytes per pixel. Bitmap rows are padded to multiples of four bytes, but the width is a
    // multiple of 4 (304 pixels make 912 bytes), so rows have no gaps and the fill below can run
    // straight through.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    data->bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    data->pixels = static_cast<uint8_t*>(bits);
  }
  if (data->memDc && data->bitmap) {
    // Starts each paint from the dialog background colour, in the bitmap's blue, green, red order.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    uint8_t* p = data->pixels;
    for (unsigned i = 0, n = data->width * data->height; i < n; ++i, p += 3) {
      p[0] = GetBValue(face);
      p[1] = GetGValue(face);
      p[2] = GetRValue(face);
    }
    // Selected before the owner paints, so that OsWindowDrawText and direct writes to the pixels
    // land in the same bitmap.
    HGDIOBJ old = SelectObject(data->memDc, data->bitmap);
    // GDI may queue drawing; it has to be finished before the owner touches the pixel memory
    // directly.
    GdiFlush();
    if (data->owner)
      data->owner->Paint(data->pixels, data->width);
    // The owner may have gone while painting; its data then went with it.
    if (DataOf(window) == data) {
      BitBlt(dc, 0, 0, (int)data->width, (int)data->height, data->memDc, 0, 0, SRCCOPY);
      SelectObject(data->memDc, old);
    }
  }
  if (DataOf(window) == data && data->memDc) {
    DeleteDC(data->memDc);
    data->memDc = nullptr;
  }
}

// Handles a few messages itself, then offers each one to the owner through OsInputTranslate, and
// last to DefWindowProcW unless it was handled here. Messages sent before WM_CREATE find no entry
// and get the default treatment.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // The create parameter is the table index itself, not a pointer.
    SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)(uintptr_t)create->lpCreateParams + 1);
    unsigned index = (unsigned)(uintptr_t)create->lpCreateParams;
    if (index < s_table.Count() && s_table[index])
      s_table[index]->window = window;
    s_main = window;
  }
  WindowData* data = DataOf(window);
  bool handled = false;
  LRESULT result = 0;
  switch (message) {
    case WM_DESTROY:
      // From here on DataOf finds nothing for this handle, so the owner is not called for this
      // message or later ones.
      if (data)
        data->window = nullptr;
      if (s_main == window)
        s_main = nullptr;
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // A paint request met while painting is validated all the same.
      if (dc && data && !data->memDc)
        PaintWindow(window, data, dc);
      EndPaint(window, &paint);
      handled = true;
      break;
    }
    // The process runs at idle priority while another application is in front.
    case WM_ACTIVATEAPP:
      SetPriorityClass(GetCurrentProcess(), wParam ? NORMAL_PRIORITY_CLASS : IDLE_PRIORITY_CLASS);
      break;
    case WM_SYSCOMMAND:
      // Swallows the keyboard menu command, which would otherwise start the menu loop. Windows
      // uses the low four bits of wParam itself, so they are masked off.
      if ((wParam & 0xFFF0) == SC_KEYMENU)
        handled = true;
      break;
    case WM_LBUTTONDOWN:
      // Capture brings the button release to this window even when the pointer has left it.
      SetCapture(window);
      break;
    case WM_LBUTTONUP:
      ReleaseCapture();
      break;
  }
  // Looked up again because painting may have destroyed the window or its owner.
  if (message != WM_CREATE)
    data = DataOf(window);
  if (data && data->owner) {
    OsInputRawRecord raw{window, (uint32_t)message, (uintptr_t)wParam, (intptr_t)lParam, nullptr};
    OsInputRecord record;
    if (OsInputTranslate(&raw, &record))
      data->owner->OnInput(&record);
    // Tests only the message, since OnInput may have deleted the entry. Returning here keeps the
    // default handler from destroying the window a second time.
    if (message == WM_CLOSE)
      return 0;  // the translation destroyed the window
  }
  return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

// In ANSI mode the font is a variation of the stock GUI font, and the stock font itself is the
// fallback. GDI takes a negative height as character height and a positive one as cell height.
HFONT MakeFont(int height, bool bold, bool underline) {
  int weight = bold ? FW_BOLD : FW_NORMAL;
  if (OsIsAnsiMode()) {
    LOGFONTA desc;
    HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!GetObjectA(stock, sizeof(desc), &desc))
      return stock;
    desc.lfHeight = height;
    desc.lfWeight = weight;
    desc.lfUnderline = underline;
    HFONT font = CreateFontIndirectA(&desc);
    return font ? font : stock;
  }
  int absolute = height < 0 ? -height : height;
  // From 21 pixels up no face is named, and GDI picks a TrueType font of the swiss family.
  return CreateFontW(height, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                     absolute < 21 ? L"MS Shell Dlg" : nullptr);
}

// False for just four pairings of code page language and user language, and both halves must
// match: 5 with 8 gives false, 5 with 1 gives true. OsWindowDrawText passes the result to
// OsWrapLine.
bool SpaceBreaks() {
  unsigned group = OsGetCodePageLanguage(), language = OsGetUserLanguage();
  return !((group == 5 && language == 8) || (group == 2 && language == 1) || (group == 3 && language == 6) ||
           (group == 4 && language == 7));
}

// Lets OsWrapLine measure with whatever font is selected in the device context, so the font must
// be selected before wrapping starts.
class CDcMeasure final : public COsTextMeasure {
 public:
  CDcMeasure(HDC dc, int width) : m_dc(dc), m_width(width) {}
  unsigned Fit(const char* text, unsigned count) override {
    INT fit = 0;
    SIZE size;
    // Yields the number of bytes that fit. A negative width counts as 0, and a failed measurement
    // reports that everything fits.
    if (!GetTextExtentExPointA(m_dc, text, (int)count, m_width < 0 ? 0 : m_width, &fit, nullptr, &size))
      return count;
    return fit < 0 ? 0 : (unsigned)fit;
  }
  bool IsLead(unsigned char byte) override { return IsDBCSLeadByte(byte) != 0; }

 private:
  HDC m_dc;
  int m_width;
};

}  // namespace

COsWindow::~COsWindow() {
  WindowData* data = Data(this);
  if (!data)
    return;
  ASSERTMSG(!data->memDc, "!data->memDc");
  if (data->bitmap)
    DeleteObject(data->bitmap);
  for (unsigned i = data->fonts.Count(); i-- > 0;) {
    // The stock font belongs to the system and may stand in several entries.
    if (data->fonts[i].font != GetStockObject(DEFAULT_GUI_FONT))
      DeleteObject(data->fonts[i].font);
  }
  data->owner = nullptr;
  HWND window = data->window;
  if (window) {
    // Cuts the link first, so the messages sent by DestroyWindow find no entry and never reach the
    // half-destroyed object.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
    if (s_main == window)
      s_main = nullptr;
  }
  unsigned index = m_data;
  delete data;
  s_table[index] = nullptr;
  // The slot is emptied and listed as free before the table check, which relies on the two counts.
  s_free.Add(index);
  m_data = ~0u;
  FreeTableWhenEmpty();
}

// The entry must be in the table before CreateWindowExW, because WM_CREATE arrives during that
// call and stores the handle there. When the call fails the entry stays with the object until its
// destructor runs.
bool OsWindowCreate(COsWindow* window, const char* title, unsigned width, unsigned height, bool systemMenu) {
  // An object can be created only once, since destroying its window does not reset m_data.
  ASSERT(window && window->m_data == ~0u);
  unsigned index;
  if (s_free.Count()) {
    index = *s_free.Top();
    s_free.Remove(s_free.Count() - 1);
  } else {
    index = s_table.Count();
    s_table.Add(nullptr);
  }
  // The braces zero the members; painting relies on a null bitmap and a null memDc at the start.
  WindowData* data = new WindowData{};
  data->owner = window;
  // Rounded up to a multiple of 4, so 301 becomes 304; PaintWindow depends on this for rows
  // without padding.
  data->width = (width + 3) & ~3u;
  data->height = (height + 3) & ~3u;
  s_table[index] = data;
  window->m_data = index;

  RECT rect;
  rect.left = (GetSystemMetrics(SM_CXSCREEN) - (int)data->width) >> 1;
  rect.top = (GetSystemMetrics(SM_CYSCREEN) - (int)data->height) >> 1;
  rect.right = rect.left + (int)data->width;
  rect.bottom = rect.top + (int)data->height;
  // The two styles differ only in 0x00080000, the system menu bit.
  DWORD style = systemMenu ? 0x10CA0000 : 0x10C20000;
  // Grows the rectangle by the frame and caption so that the client area keeps the wanted size. It
  // needs the same style as the window.
  AdjustWindowRect(&rect, style, FALSE);

  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  if (!wc.hIcon)
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.lpszClassName = kClassName;
  // Runs for every window. Once the class exists the call fails without effect, so its result is
  // not examined.
  RegisterClassW(&wc);
  wchar_t wideTitle[260];
  OsStrToWide(wideTitle, title ? title : "", 260);
  HWND handle = CreateWindowExW(0, kClassName, wideTitle, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, nullptr, nullptr, wc.hInstance,
                                reinterpret_cast<void*>((uintptr_t)index));
  return handle != nullptr;
}

// Removes only the window. The entry with its fonts and bitmap remains, and a second call returns
// 0.
int OsWindowDestroy(COsWindow* window) {
  WindowData* data = Data(window);
  if (!data || !data->window)
    return 0;
  return DestroyWindow(data->window);
}

void* OsWindowGetHandle(COsWindow* window) {
  WindowData* data = Data(window);
  return data ? data->window : nullptr;
}

// Reports the rounded size from the entry, which can exceed the size asked for.
void OsWindowGetClientSize(COsWindow* window, unsigned* width, unsigned* height) {
  WindowData* data = Data(window);
  *width = data ? data->width : 0;
  *height = data ? data->height : 0;
}

// The window object must have been created. Fonts are not removed singly, so the returned index
// holds until the object is destroyed.
unsigned OsWindowAddFont(COsWindow* window, int height, bool bold, bool underline) {
  WindowData* data = Data(window);
  ASSERT(data);
  FontEntry entry{MakeFont(height, bold, underline), height < 0 ? -height : height};
  data->fonts.Add(entry);
  return data->fonts.Count() - 1;
}

int OsWindowGetFontHeight(COsWindow* window, unsigned font) {
  WindowData* data = Data(window);
  return data && font < data->fonts.Count() ? data->fonts[font].height : 0;
}

// Class 1 goes up to 11 pixels, 2 from 12 to 17 and 3 from 18. An unknown font has height 0 and so
// falls into class 1.
unsigned OsWindowGetFontClass(COsWindow* window, unsigned font) {
  if (!OsGetCodePageLanguage() || !OsGetUserLanguage())
    return 0;
  int height = OsWindowGetFontHeight(window, font);
  return height <= 11 ? 1 : height <= 17 ? 2 : 3;
}

// Draws a single line and sets rest to where the next one starts, so a caller draws a paragraph by
// calling again with rest.
void OsWindowDrawText(COsWindow* window, unsigned font, const uint8_t colour[3], const OsRect& rect, unsigned flags,
                      const char* text, const char** rest) {
  WindowData* data = Data(window);
  // Works only while painting. Otherwise rest comes back equal to text, meaning that nothing was
  // consumed.
  if (!data || !data->memDc || font >= data->fonts.Count()) {
    if (rest)
      *rest = text;
    return;
  }
  HDC dc = data->memDc;
  HGDIOBJ old = SelectObject(dc, data->fonts[font].font);
  CDcMeasure measure(dc, rect.right - rect.left);
  const char* next = text;
  unsigned bytes = OsWrapLine(text, (flags & OS_TEXT_WRAP) != 0, SpaceBreaks(), &measure, &next);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, (int)bytes, &size);
  int x = rect.left;
  // Right wins over centre, and bottom over vertical centre below. A 60 pixel line centred in a
  // 100 pixel rectangle starts 20 pixels in.
  if (flags & OS_TEXT_RIGHT)
    x = rect.right - size.cx;
  else if (flags & OS_TEXT_CENTER)
    x = rect.left + (rect.right - rect.left - size.cx) / 2;
  int y = rect.top;
  // The height requested when the font was added, not a measured one. Text too tall to be centred
  // stays at the top.
  int fontHeight = data->fonts[font].height;
  if (flags & OS_TEXT_BOTTOM)
    y = rect.bottom - fontHeight;
  else if ((flags & OS_TEXT_VCENTER) && fontHeight < rect.bottom - rect.top)
    y = rect.top + (rect.bottom - rect.top - fontHeight) / 2;
  SetBkMode(dc, TRANSPARENT);
  // The colour comes in blue, green, red order like the pixels, while RGB expects red first.
  SetTextColor(dc, RGB(colour[2], colour[1], colour[0]));
  RECT clip{rect.left, rect.top, rect.right, rect.bottom};
  // Only unwrapped text is clipped to the rectangle.
  ExtTextOutA(dc, x, y, (flags & OS_TEXT_WRAP) ? 0 : ETO_CLIPPED, &clip, text, bytes, nullptr);
  SelectObject(dc, old);
  if (rest)
    *rest = next;
}

unsigned OsWindowTextWidth(COsWindow* window, unsigned font, const char* text) {
  WindowData* data = Data(window);
  if (!data || !data->memDc || font >= data->fonts.Count() || !text || !*text)
    return 0;
  HDC dc = data->memDc;
  HGDIOBJ old = SelectObject(dc, data->fonts[font].font);
  int length = (int)strlen(text);
  INT fit = 0;
  SIZE size{};
  unsigned width = 0;
  // First finds how many bytes fit into the window's width, then measures just those, so longer
  // text reports only the part that fits.
  if (GetTextExtentExPointA(dc, text, length, (int)data->width, &fit, nullptr, &size) && fit > 0) {
    SIZE part{};
    GetTextExtentPoint32A(dc, text, fit, &part);
    width = (unsigned)part.cx;
  }
  SelectObject(dc, old);
  return width;
}

// Paints at once instead of waiting for WM_PAINT. A call made from within Paint returns early,
// which prevents recursion.
void OsWindowRedraw(COsWindow* window) {
  WindowData* data = Data(window);
  if (!data || !data->window || data->memDc)
    return;
  // Kept in a local because the entry may be gone by the time the device context is released.
  HWND handle = data->window;
  HDC dc = GetDC(handle);
  if (!dc)
    return;
  PaintWindow(handle, data, dc);
  ReleaseDC(handle, dc);
}

// The window has a single timer, number 1, so setting it again replaces the interval.
void OsWindowSetTimer(COsWindow* window, unsigned ms) {
  WindowData* data = Data(window);
  if (data && data->window)
    SetTimer(data->window, 1, ms, nullptr);
}

void OsWindowKillTimer(COsWindow* window) {
  WindowData* data = Data(window);
  if (data && data->window)
    KillTimer(data->window, 1);
}

// Handles at most one message, and returns 0 once no window is left, so callers loop until then.
// OnIdle runs only when the queue is empty; the peek leaves any message in place for GetMessageW.
int OsWindowPump(bool wait) {
  if (!AnyWindow())
    return 0;
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    // A counter and not a flag, since OnIdle may pump messages itself and the inner walk must not
    // release the outer one.
    ++s_walks;
    // Entries may come and go during the calls: by index, checked each time.
    for (unsigned i = 0; i < s_table.Count(); ++i) {
      WindowData* data = s_table[i];
      if (data && data->owner && data->window)
        data->owner->OnIdle();
    }
    --s_walks;
    FreeTableWhenEmpty();
    if (!wait)
      return 1;
    // OnIdle may have closed the last window, and GetMessageW would then wait with no window left
    // to receive anything.
    if (!AnyWindow())
      return 0;
  }
  if (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  } else {
    // GetMessageW has removed the quit message, so it is posted again with its exit code for an
    // outer message loop.
    PostQuitMessage((int)message.wParam);
  }
  return 1;
}

// The window created last, or null once that one is destroyed, even if older ones are still open.
void* OsWindowGetMain() { return s_main; }

void OsWindowCenter(void* window) {
  HWND handle = static_cast<HWND>(window);
  RECT rect;
  if (!GetWindowRect(handle, &rect))
    return;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int x = (screenWidth - width) / 2, y = (screenHeight - height) / 2;
  // A window larger than the screen is aligned to the left and top edges: 1000 pixels on an 800
  // pixel screen give x = -100, which becomes 0.
  if (x < 0)
    x = 0;
  else if (x + width > screenWidth)
    x = screenWidth - width;
  if (y < 0)
    y = 0;
  else if (y + height > screenHeight)
    y = screenHeight - height;
  // The flags restrict the call to moving, so the zero size is ignored and neither stacking order
  // nor activation changes.
  SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns 1 for a window that is already minimized as well, and 0 only when the handle is not a
// window.
int OsWindowMinimize(void* window) {
  HWND handle = static_cast<HWND>(window);
  if (!IsWindow(handle))
    return 0;
  if (!IsIconic(handle))
    ShowWindow(handle, SW_MINIMIZE);
  return 1;
}

void OsWindowRestore(void* window) {
  HWND handle = static_cast<HWND>(window);
  if (IsWindow(handle))
    ShowWindow(handle, SW_RESTORE);
}
