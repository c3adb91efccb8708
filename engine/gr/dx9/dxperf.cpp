// The performance display: a developer overlay drawn into the back buffer
// before each present, one page per performance graph of the graphics
// layer, with the graph's series as scrolling line plots over a value grid,
// a legend and the graph's toggles.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/dx9/dxint.h"

namespace {

// Sample records become plots here in two halves that meet in the page. IDxPerfGraphSample makes a
// graph's page at its first sample, draws its texts into textures, and from then on writes one
// height for each series at the page's cursor. IDxPerfDisplayRender chooses the page, lays it out
// if it is dirty or the back buffer changed size, and draws lines first and text over them. Only
// Layout gives the series their slots, so samples that come before a page's first drawing are
// dropped. The key functions change the current page or its toggle mask between frames.
constexpr uint32_t PANEL       = 192;  // the legend panel on the right
constexpr uint32_t LINE        = 16;   // text line height in pixels
constexpr uint32_t TEXT_WIDTH  = 128;
constexpr uint32_t MAX_LINES   = 64;   // text lines one texture holds
constexpr uint32_t GRID_COLOR  = 0xFF7F7F7F;
constexpr uint32_t WHITE       = 0xFFFFFFFF;
constexpr uint32_t TOGGLE_OFF  = 0xFFC0C0C0;
// The flags must agree with LineVertex and QuadVertex below: Direct3D reads position, colour and
// texture coordinates in that order. XYZRHW positions are already in pixels, so no transform
// applies.
constexpr DWORD    LINE_FVF    = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD    QUAD_FVF    = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LineVertex {
  float    x, y, z, rhw;
  uint32_t color;
};
struct QuadVertex {
  float    x, y, z, rhw;
  uint32_t color;
  float    u, v;
};

// Lines of text drawn once into a texture; quads place them on screen.
struct TextBlock {
  IDirect3DTexture9*      texture = nullptr;
  uint32_t                lines   = 0;
  // Texture height in pixels, a power of two that may exceed LINE * lines; Place divides by it.
  uint32_t                height  = 0;
  std::vector<QuadVertex> quads;

  // Line i at (x, y) (top left), tinted.
  void Place(uint32_t i, float x, float y, uint32_t color) {
    const float v0 = (float)(LINE * i) / (float)height, v1 = (float)(LINE * (i + 1)) / (float)height;
    const float x1 = x + TEXT_WIDTH, y1 = y + LINE;
    const QuadVertex a{x, y, 0, 1, color, 0, v0}, b{x1, y, 0, 1, color, 1, v0}, c{x, y1, 0, 1, color, 0, v1},
        d{x1, y1, 0, 1, color, 1, v1};
    // Two triangles, both clockwise on screen, share the edge from b to c.
    for (const QuadVertex& q : {a, b, c, c, b, d})
      quads.push_back(q);
  }
  void Release() {
    if (texture)
      texture->Release();
    texture = nullptr;
  }
};

uint32_t Pow2AtLeast(uint32_t v) {
  uint32_t p = 1;
  while (p < v)
    p <<= 1;
  return p;
}

// White text whose alpha is the rendered intensity, drawn by GDI.
void MakeText(CDxContext* context, TextBlock* block, uint32_t count, const wchar_t* const* lines) {
  // Lines past MAX_LINES are dropped, which keeps the texture at 64 * 16 = 1024 rows at most. A
  // count of 0 still gets a texture of one line's height.
  block->lines  = count < MAX_LINES ? count : MAX_LINES;
  block->height = Pow2AtLeast(LINE * (block->lines ? block->lines : 1));
  // A managed texture outlives a device reset, so the text is drawn only once. On failure the
  // texture stays null, and the renderer skips the block while its line count still serves the
  // layout.
  if (!context->device ||
      FAILED(context->device->CreateTexture(TEXT_WIDTH, block->height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &block->texture, nullptr))) {
    block->texture = nullptr;
    return;
  }
  BITMAPINFO info              = {};
  info.bmiHeader.biSize        = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth       = TEXT_WIDTH;
  info.bmiHeader.biHeight      = -(LONG)block->height;  // top-down
  info.bmiHeader.biPlanes      = 1;
  info.bmiHeader.biBitCount    = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void*   bits                 = nullptr;
  HDC     dc                   = CreateCompatibleDC(nullptr);
  HBITMAP bitmap               = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  D3DLOCKED_RECT locked;
  // The lock comes last in the condition, so it is taken only when the GDI objects exist and is
  // matched by the UnlockRect below.
  if (dc && bitmap && bits && SUCCEEDED(block->texture->LockRect(0, &locked, nullptr, 0))) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT   font = CreateFontW(LINE, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Verdana");
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // Rows of 32-bit pixels need no padding, so the bitmap is exactly TEXT_WIDTH * 4 bytes a row.
    // The texture's rows may be longer, hence locked.Pitch in the copy below.
    memset(bits, 0, (size_t)TEXT_WIDTH * block->height * 4);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    for (uint32_t i = 0; i < block->lines; ++i)
      if (lines[i])
        TextOutW(dc, 0, (int)(LINE * i), lines[i], (int)wcslen(lines[i]));
    // GDI may batch its calls; the flush makes the text land in the bitmap before its bits are
    // read directly.
    GdiFlush();
    // White on black leaves grey pixels with equal channels, so the low byte alone gives the
    // intensity: 0x00808080 becomes 0x80FFFFFF. The colour stays white and only the alpha varies.
    for (uint32_t y = 0; y < block->height; ++y) {
      const uint32_t* src = static_cast<const uint32_t*>(bits) + (size_t)y * TEXT_WIDTH;
      uint32_t*       dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + (size_t)y * locked.Pitch);
      for (uint32_t x = 0; x < TEXT_WIDTH; ++x)
        dst[x] = (src[x] & 0xFF) << 24 | 0xFFFFFF;
    }
    block->texture->UnlockRect(0);
    // GDI does not delete an object that is still selected into a device context, so the old font
    // and bitmap go back first.
    if (oldFont)
      SelectObject(dc, oldFont);
    if (font)
      DeleteObject(font);
    SelectObject(dc, oldBitmap);
  }
  if (bitmap)
    DeleteObject(bitmap);
  if (dc)
    DeleteDC(dc);
}

}  // namespace

// One graph's page. It owns the textures of its four text blocks through raw pointers and releases
// them when destroyed, so it must not be copied; the display holds pages by pointer.
struct CDxPerfGraph {
  uint32_t  id;
  // Slot the next sample overwrites, the same for every series.
  uint32_t  cursor = 0;
  uint32_t  layoutWidth = 0, layoutHeight = 0;
  // Starts true so that the first drawing lays the page out.
  bool      dirty = true;
  float     rect[4] = {};  // left, bottom, right, top
  TextBlock header, values, names, toggles;
  float     minimum, maximum;
  std::vector<uint32_t>                colors;
  // The page's own copy of the mask, taken when the page is made and changed by the toggle keys.
  uint32_t                             toggleCount, toggleMask;
  // One vertex a slot: Layout fixes x and colour, a sample changes only y.
  std::vector<std::vector<LineVertex>> series;
  // Vertices in pairs, one pair a line: the frame, the grid and the toggle boxes.
  std::vector<LineVertex>              lines;

  ~CDxPerfGraph() {
    for (TextBlock* t : {&header, &values, &names, &toggles})
      t->Release();
  }
  // Screen row of a value. With a range of 20 to 100 and a plot from row 96 to 384, the value 40
  // gives t = 0.25 and row 96 + 0.75 * 288 = 312.
  float Y(float value) const {
    // A range without width plots at the bottom; outside values clamp.
    float t = maximum > minimum ? (value - minimum) / (maximum - minimum) : 0;
    t       = t > 0 ? (t < 1 ? t : 1) : 0;
    return rect[3] + (1 - t) * (rect[1] - rect[3]);
  }
  void Line(float x0, float y0, float x1, float y1, uint32_t color) {
    lines.push_back({x0, y0, 0, 1, color});
    lines.push_back({x1, y1, 0, 1, color});
  }
  void Box(float x0, float y0, float x1, float y1, uint32_t color) {
    Line(x0, y0, x1, y0, color);
    Line(x1, y0, x1, y1, color);
    Line(x1, y1, x0, y1, color);
    Line(x0, y1, x0, y0, color);
  }
  void Layout(uint32_t w, uint32_t h);
};

// Owns its pages. Hiding only clears enabled, so pages remain and samples still reach them.
struct CDxPerfDisplay {
  // Index into pages; 0 means that no page has been found yet.
  uint32_t                   current = 0;
  CDxContext*                context;
  std::vector<CDxPerfGraph*> pages;  // by graph id; entry 0 stays empty
  bool                       enabled = true;
  bool                       picked  = false;  // a page was chosen with Tab since the display was shown
};

namespace {

// Until a page is chosen with Tab, the display shows the page of the highest
// graph id. Ids grow as graphs are made (a released graph's id is used again
// first), so that is the graph made last: whoever turns the display on makes
// the graphs it wants to see then, while the device's own frame-time graph
// is made with the device, though sampled at every frame's end its page may
// well come first.
void ShowNewest(CDxPerfDisplay* display) {
  // The test comes before the decrement, so i runs from the last index down to 1 and entry 0 is
  // never looked at. Without a page, current keeps its value.
  for (uint32_t i = (uint32_t)display->pages.size(); i-- > 1;)
    if (display->pages[i]) {
      display->current = i;
      return;
    }
}

}  // namespace

// Rebuilds all geometry for a back buffer of w by h. It also puts every sample back at the bottom
// and restarts the cursor, so a resize or a toggle flip starts the plots afresh.
void CDxPerfGraph::Layout(uint32_t w, uint32_t h) {
  layoutWidth = w, layoutHeight = h, dirty = false;
  // The plot takes the middle 60 percent of the height: for 480 rows it is 288 high, from 96 to
  // 384.
  const uint32_t height = 60 * h / 100, top = (h - height) / 2;
  const float    right  = w > PANEL - 4 ? (float)(w - (PANEL - 4)) : 4;
  rect[0] = 4, rect[1] = (float)(top + height), rect[2] = right, rect[3] = (float)top;
  // Two pixels a sample; a buffer too narrow for two samples has no plot.
  const uint32_t slots = w >= PANEL + 4 ? (w - PANEL) / 2 : 0;
  // A width of 640 gives (640 - 192) / 2 = 224 slots at x = 4 to 450, just inside the right edge
  // at 452. A width of 196 gives the minimum of two.
  for (size_t s = 0; s < series.size(); ++s) {
    series[s].resize(slots);
    for (uint32_t k = 0; k < slots; ++k)
      series[s][k] = {(float)(4 + 2 * k), rect[1], 0, 1, colors[s]};
  }
  cursor = 0;
  lines.clear();
  Box(rect[0], rect[3], rect[2], rect[1], WHITE);
  values.quads.clear();
  for (uint32_t i = 1; i <= 10; ++i) {
    const float y = rect[1] - (float)i * (rect[1] - rect[3]) / 10;
    // The tenth line would fall on the frame's top edge, which Box has drawn, so it gets only its
    // label.
    if (i < 10)
      Line(5, y, rect[2], y, GRID_COLOR);
    // Label i - 1 holds the value at i tenths of the range; half a line up centres it on its grid
    // line.
    values.Place(i - 1, rect[2] + 4, y - LINE / 2, WHITE);
  }
  const float x = w > 124 ? (float)(w - 124) : 0;
  header.quads.clear();
  names.quads.clear();
  toggles.quads.clear();
  header.Place(0, rect[0], rect[3] - LINE - 4, WHITE);
  header.Place(1, x, rect[3], WHITE);
  float y = rect[3] + LINE;
  // Names carry their series' colour and so serve as the legend. The block never has more lines
  // than there are series, which keeps colors[s] in range.
  for (uint32_t s = 0; s < names.lines; ++s, y += LINE)
    names.Place(s, x, y, colors[s]);
  if (toggleCount && toggles.texture) {
    y += LINE / 2;
    header.Place(2, x, y, WHITE);
    y += LINE;
    for (uint32_t t = 0; t < toggles.lines; ++t, y += LINE) {
      // The box's colour is fixed in the line vertices here, so a changed mask shows only after
      // another layout.
      Box(x, y + 3, x + 10, y + 13, toggleMask >> t & 1 ? WHITE : TOGGLE_OFF);
      toggles.Place(t, x + 14, y, WHITE);
    }
  }
}

CDxPerfDisplay* IDxPerfDisplayCreate(CDxContext* context) {
  CDxPerfDisplay* display = new CDxPerfDisplay;
  display->context        = context;
  // Entry 0 exists from the start, so Step never takes a remainder by zero.
  display->pages.resize(1);
  return display;
}

void IDxPerfDisplayDestroy(CDxPerfDisplay* display) {
  if (!display)
    return;
  for (CDxPerfGraph* page : display->pages)
    delete page;
  delete display;
}

// Shows or hides the display, creating it on first use. The change takes effect even when the
// return value reports a lost device.
int IDxDeviceShowPerfDisplay(CDxContext* context, uint32_t show) {
  if (show) {
    if (!context->perfDisplay)
      context->perfDisplay = IDxPerfDisplayCreate(context);
    else
      context->perfDisplay->enabled = true;
    // Showing the display again, even while it is visible, drops the Tab choice and returns it to
    // the newest graph.
    context->perfDisplay->picked = false;
  } else if (context->perfDisplay) {
    context->perfDisplay->enabled = false;
  }
  return context->devLost ? DDI_LOST : DDI_OK;
}

namespace {

// Walks the ids in a circle past empty entries, entry 0 among them. With pages at 1 and 3, forward
// from 3 goes over 0 to 1. Coming back to the start ends the walk, so with no other page current
// stays as it was.
void Step(CDxPerfDisplay* display, bool backwards) {
  const uint32_t count = (uint32_t)display->pages.size();
  const uint32_t start = display->current;
  uint32_t       i     = start;
  do {
    i = backwards ? (i ? i - 1 : count - 1) : (i + 1) % count;
  } while (!display->pages[i] && i != start);
  display->current = i;
}

}  // namespace

// Tab: from the page shown to the next (the previous with Shift), which
// then stays chosen.
void IDxPerfDisplayCycle(CDxPerfDisplay* display, bool backwards) {
  // Pages may have been made since the last frame, so current is brought up to date before
  // stepping from it.
  if (!display->picked)
    ShowNewest(display);
  Step(display, backwards);
  display->picked = true;
}

// Flips one toggle of the current page: digits are bits 0 to 9 and small letters go on from 10, so
// 'b' is bit 11 and 'w' wraps from 32 to bit 0. Other characters are ignored.
void IDxPerfDisplayToggleKey(CDxPerfDisplay* display, wchar_t key) {
  if (display->current >= display->pages.size() || !display->pages[display->current])
    return;
  unsigned bit;
  if (key >= L'0' && key <= L'9')
    bit = key - L'0';
  else if (key >= L'a' && key <= L'z')
    bit = (key - L'a' + 10) % 32;
  else
    return;
  CDxPerfGraph* page = display->pages[display->current];
  page->toggleMask ^= 1u << bit;
  page->dirty = true;
  // The callback gets the whole new mask, not just the changed bit.
  g_dxCallbacks.perfGraphSetToggles(page->id, page->toggleMask);
}

void IDxPerfFormatValue(float minimum, float maximum, unsigned i, wchar_t out[32]) {
  // Whole numbers when the range is a whole multiple of 10.
  const float  span  = maximum - minimum;
  // Distance of a tenth of the range from the nearest whole number. For 20 to 100 it is 0, so
  // label 1 reads 28; for 0 to 25 it is 2.5 - 3 = -0.5, so label 3 reads 7.50.
  const double off   = span / 10.0 - floor(span / 10.0 + 0.5);
  const bool   whole = off > -0.01 && off < 0.01;
  swprintf(out, 32, whole ? L"%0.0f" : L"%0.2f", (double)(minimum + (float)i / 10 * span));
}

// Handles one sample record. It returns DDI_OK even when the sample is dropped for want of a
// display, a graph or a plot.
int IDxPerfGraphSample(CDxContext* context, const uint8_t* record) {
  CDxPerfDisplay* display = context ? context->perfDisplay : nullptr;
  if (!display)
    return DDI_OK;
  const DdiCmdGraphSample c = DdiRead<DdiCmdGraphSample>(record);
  if (c.graphId >= display->pages.size())
    display->pages.resize(c.graphId + 1);
  // A reference to the vector's entry, so that assigning page stores it. It has to be taken after
  // the resize, which may move the entries.
  CDxPerfGraph*& page = display->pages[c.graphId];
  if (!page) {
    const wchar_t*        title       = nullptr;
    const wchar_t* const* seriesNames = nullptr;
    const wchar_t* const* toggleNames = nullptr;
    const uint32_t*       colors      = nullptr;
    uint32_t              seriesCount = 0, toggleCount = 0, toggleMask = 0;
    float                 range[2]    = {0, 0};
    g_dxCallbacks.perfGraphGetDesc(c.graphId, &title, &seriesCount, &seriesNames, &colors, &range[0], &range[1],
                                   &toggleCount, &toggleNames, &toggleMask);
    // Tested before the page is made, so a graph that is gone leaves its entry null.
    if (!seriesCount)
      return DDI_OK;  // the graph is gone
    page              = new CDxPerfGraph;
    page->id          = c.graphId;
    page->minimum     = range[0];
    page->maximum     = range[1];
    // The colours are copied because each layout needs them again; title and names are needed only
    // while their textures are drawn.
    page->colors.assign(colors, colors + seriesCount);
    page->series.resize(seriesCount);
    page->toggleCount = toggleCount;
    page->toggleMask  = toggleMask;
    MakeText(context, &page->names, seriesCount, seriesNames);
    if (toggleCount)
      MakeText(context, &page->toggles, toggleCount, toggleNames);
    const wchar_t* const headerLines[3] = {title, L"Legend", L"Toggles"};
    MakeText(context, &page->header, 3, headerLines);
    wchar_t        text[10][32];
    const wchar_t* valueLines[10];
    for (uint32_t i = 1; i <= 10; ++i) {
      IDxPerfFormatValue(page->minimum, page->maximum, i, text[i - 1]);
      valueLines[i - 1] = text[i - 1];
    }
    MakeText(context, &page->values, 10, valueLines);
    g_dxCallbacks.idMarkKnown(context->deviceIndex, DDI_ID_PERF_GRAPH, c.graphId);
  }
  // The plot overwrites its oldest sample, sweeping left to right.
  if (page->series.empty() || page->cursor >= page->series[0].size())
    return DDI_OK;
  const uint32_t* values = reinterpret_cast<const uint32_t*>(record + sizeof(DdiCmdGraphSample));
  // Surplus values are ignored, and a series without a value keeps the height this slot had.
  const uint32_t  count  = c.valueCount < page->series.size() ? c.valueCount : (uint32_t)page->series.size();
  for (uint32_t s = 0; s < count; ++s) {
    uint32_t value;
    // Copied bytewise, so the record's values need no particular alignment.
    memcpy(&value, values + s, 4);
    page->series[s][page->cursor].y = page->Y((float)value);
  }
  if (++page->cursor >= page->series[0].size())
    page->cursor = 0;
  return DDI_OK;
}

void IDxPerfGraphRelease(CDxContext* context, uint32_t graphId) {
  CDxPerfDisplay* display = context ? context->perfDisplay : nullptr;
  if (!display || graphId >= display->pages.size() || !display->pages[graphId])
    return;
  delete display->pages[graphId];
  display->pages[graphId] = nullptr;
  // If the released page was current, the next existing one takes its place; if none is left,
  // current stays on the empty entry and the renderer draws nothing.
  if (display->current == graphId)
    Step(display, false);
}

void IDxPerfDisplayRender(CDxContext* context) {
  CDxPerfDisplay* display = context->perfDisplay;
  if (!display || !display->enabled || context->devLost || !context->device)
    return;
  if (!display->picked)
    ShowNewest(display);
  // Tab pressed before any page existed leaves picked set and current at 0; this finds the first
  // page made after that.
  if (!display->current)
    Step(display, false);
  CDxPerfGraph* page = display->pages[display->current];
  if (!page)
    return;
  const uint32_t w = context->backBufferDesc.Width, h = context->backBufferDesc.Height;
  if (page->dirty || w != page->layoutWidth || h != page->layoutHeight)
    page->Layout(w, h);
  if (IDxDeviceBeginScene(context) != DDI_OK)
    return;
  IDirect3DDevice9* device = context->device;
  IDxShaderSetDefaultStates(context);
  IDxTextureUnbindAll(context);
  // The context's record of the bound vertex shader is cleared together with the device's, so the
  // two stay in agreement.
  if (context->vertexShader) {
    DX_CHECK(device->SetVertexShader(nullptr));
    context->vertexShader = nullptr;
  }
  // Lines take their colour from the vertices alone.
  static const uint32_t kLineStage[] = {(1u << D3DTSS_COLOROP) | (1u << D3DTSS_COLORARG2) | (1u << D3DTSS_ALPHAOP) |
                                            (1u << D3DTSS_ALPHAARG2),
                                        D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_DIFFUSE};
  // The five words are the mask of states followed by one value for each, in rising order of state
  // number.
  IDxShaderApplyStageStates(context, 0, 5, kLineStage);
  DX_CHECK(device->SetFVF(LINE_FVF));
  if (!page->lines.empty())
    device->DrawPrimitiveUP(D3DPT_LINELIST, (UINT)page->lines.size() / 2, page->lines.data(), sizeof(LineVertex));
  // A strip of n vertices makes n - 1 segments. It runs through all slots, so at the cursor the
  // newest sample joins the oldest.
  for (const std::vector<LineVertex>& s : page->series)
    if (s.size() >= 2)
      device->DrawPrimitiveUP(D3DPT_LINESTRIP, (UINT)s.size() - 1, s.data(), sizeof(LineVertex));
  // Undoes the stage set for the lines, which ignores the texture that the text needs.
  IDxShaderSetDefaultStates(context);
  DX_CHECK(device->SetFVF(QUAD_FVF));
  for (const TextBlock* t : {&page->values, &page->header, &page->names, &page->toggles})
    if (t->texture && !t->quads.empty()) {
      device->SetTexture(0, t->texture);
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)t->quads.size() / 3, t->quads.data(), sizeof(QuadVertex));
    }
  // Leaves stage 0 without a texture, as IDxTextureUnbindAll left it above.
  device->SetTexture(0, nullptr);
  IDxDeviceEndScene(context);
  context->vertexFormat = DDI_INVALID_ID;  // the draw code sets its own again
}

// Id of the current page, or 0 while the display is hidden or was never created.
uint32_t IDxPerfDisplayPage(const CDxContext* context) {
  return context->perfDisplay && context->perfDisplay->enabled ? context->perfDisplay->current : 0;
}
