// The multi-column list: rows of cells with coded texts, images, style,
// value, colour and data words; a header row, a scroll bar child, one
// selected row, hover and activation reports to the parent.
#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"

namespace {

// The layer values are bit positions: BuildContent tests build->layers with 1u << LAYER_TEXT and
// 1u << LAYER_SELECTION, so 6 stands for mask 0x40 and 4 for mask 0x10.
enum : uint32_t { LAYER_SELECTION = 4, LAYER_TEXT = 6, RECT_SELECTION = 1 };
enum { KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31 };
// Bits of Cell::state. CELL_SIZE_VALID lets RowHeight reuse the stored size; setting state to 0
// forces a new measurement on the next pass.
enum : uint32_t { CELL_CONTENT_VALID = 1, CELL_SIZE_VALID = 2 };
// The same bits as (uint32_t)-1, so a selection of -1 cast to uint32_t becomes kNone. It fails
// IsItem, which lets "no row" run through the row helpers as a no-op.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr int32_t  kBar  = 0;

// One counter of decode slots shared by every list.
uint32_t s_slot;

// One cell of a row. Rows hold cells by unique_ptr, so inserting, erasing or moving rows shifts
// pointers while the Cell objects stay at their addresses.
struct Cell {
  // Only the height is meaningful after RowHeight; the position comes from BuildContent. Hit tests
  // and notifications read it, so it describes the last content pass, not necessarily the current
  // scroll position.
  MathRect              rect = {};
  float                 rowStep = 0;
  uint32_t              state = 0;
  FramePoint            size = {};
  uint32_t              style = 0, value = 0;
  uint32_t              color[2] = {};
  // Collects the CTL_LIST_FIELD bits given at insert or by later updates. It decides whether
  // color[0] overrides the drawing messages, whether a removal is reported, and whether a decode
  // answer is accepted.
  uint32_t              fieldMask = 0;
  // Ticket of the latest decode request; 0 until one is made, as the shared counter is raised
  // before it is used.
  uint32_t              slot = 0;
  std::vector<wchar_t>  text;  // coded text and terminator, then the decoded text and terminator
  // Offset of the decoded text inside text, or -1 while no answer has arrived. It is an offset
  // because a pointer would go stale when the vector reallocates.
  int32_t               decodedIndex = -1;
  std::vector<uint8_t>  data;
  std::vector<uint32_t> images;

  const wchar_t* Decoded() const { return decodedIndex < 0 ? nullptr : text.data() + decodedIndex; }
};
using Row = std::vector<std::unique_ptr<Cell>>;

// State of one list control. It is allocated in FRAME_MSG_CREATE, kept in the frame's param slot
// and freed in FRAME_MSG_DESTROY. A parent may destroy the frame while handling a notification, so
// code that continues after one must check FrameIsValid before touching this object again.
struct CtlList {
  // contentDims is dims less borders, column gaps and the scroll bar's width. Column widths are
  // fractions of contentDims.x.
  FramePoint           dims = {}, contentDims = {};
  // An own duplicate of the caller's handle, made by CTL_LIST_MSG_SET_IMAGE_LIST, hence closed by
  // the destructor.
  HFrameImageList      imageList = nullptr;
  // pageRows counts the header row when there is one and is at least 1. firstRow counts data rows,
  // so the first row shown below a header is rows[HeaderRows() + firstRow].
  uint32_t             pageRows = 1, firstRow = 0;
  std::vector<Row>     rows;
  float                scrollWidth = 0;
  // Index into rows, header included, or -1 for none. Insert, Remove and Move adjust it so that it
  // follows the same row.
  int32_t              selection = -1;
  CtlListCell          hover = {kNone, kNone};  // {row, column}
  // Number of rows placed by the last content pass, header included. Zero makes HitTest report
  // nothing until the next pass.
  uint32_t             shownRows = 0;
  std::vector<float>   widths;
  FrameId              frame = 0;
  CtlListMetrics       metrics = {};

  ~CtlList() {
    if (imageList)
      HandleClose(imageList);
  }
  // Tells whether the style asks for a header, not whether the header row exists yet; during
  // Create the rows are still empty, so callers check both.
  bool     Header() const { return FrameTestStyles(frame, CTL_LIST_STYLE_HEADER) != 0; }
  uint32_t HeaderRows() const { return Header() ? 1 : 0; }
  uint32_t Count() const { return (uint32_t)rows.size(); }
  bool     IsItem(uint32_t index) const { return index < Count(); }
  // The min keeps the unsigned subtraction from wrapping while a header-styled list is still
  // empty.
  uint32_t DataRows() const { return Count() - std::min(Count(), HeaderRows()); }
  // The disabled bit of the row's first cell decides for the whole row; a header row is refused
  // whatever its style.
  bool     Selectable(uint32_t row) const {
    return IsItem(row) && !(Header() && row == 0) && !rows[row].empty() &&
           !(rows[row][0]->style & CTL_LIST_ITEM_DISABLED);
  }
};

CtlList* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlList*>(*hdr->param); }
bool     Styled(const CtlList* list, uint32_t style) { return FrameTestStyles(list->frame, style) != 0; }
// Direction in which firstRow moves for a forward step. With the origin at the bottom the rows run
// upward, so forward means a smaller firstRow.
int32_t  Sign(const CtlList* list) { return Styled(list, CTL_LIST_STYLE_ORIGIN_BOTTOM) ? -1 : 1; }
FrameId  Bar(const CtlList* list) { return FrameGetChild(list->frame, kBar); }

void Invalidate(CtlList* list) {
  FrameInvalidate(list->frame);
}

// Drops the cached sizes of one row. An index that is no row, such as a cast selection of -1, is
// ignored.
void MarkRow(CtlList* list, uint32_t row) {
  if (list->IsItem(row))
    for (auto& cell : list->rows[row])
      cell->state = 0;
}
void MarkAll(CtlList* list) {
  for (uint32_t row = 0; row < list->Count(); ++row)
    MarkRow(list, row);
}

// Requests the decoded form of the coded text at the front of the buffer. The answer comes as
// FRAME_MSG_DECODED_TEXT carrying the slot. A fresh number for each request means a late answer to
// an earlier request no longer matches this cell.
void Decode(CtlList* list, Cell* cell) {
  cell->slot = ++s_slot;
  FrameDecodeText(list->frame, cell->text.data(), cell->slot);
}

// Replaces both forms of the text. The old decoded text is dropped at once, so until the answer
// arrives the cell measures and draws like one without text.
void SetText(CtlList* list, Cell* cell, const wchar_t* coded) {
  cell->text.assign(coded, coded + StrLen(coded) + 1);
  cell->decodedIndex = -1;
  cell->state = 0;
  cell->fieldMask |= CTL_LIST_FIELD_TEXT;
  Decode(list, cell);
}

// A non-zero count needs a pointer, but a null pointer with a zero count is accepted. Insert, read
// and update records all pass through here.
void CheckRecord(const CtlListItemMsg& msg) {
  ASSERTMSG(!(msg.fieldMask & CTL_LIST_FIELD_IMAGES) || !msg.imageCount || msg.images, "!imageCount || images");
  ASSERTMSG(!(msg.fieldMask & CTL_LIST_FIELD_DATA) || !msg.dataBytes || msg.data, "!dataBytes || data");
}

// Copies the fields named by the mask into a new cell, so the caller's arrays need not outlive the
// call. Unnamed fields keep their zero defaults. A null text starts no decode and leaves the cell
// without text.
std::unique_ptr<Cell> MakeCell(CtlList* list, const CtlListItemMsg& msg) {
  CheckRecord(msg);
  auto cell = std::make_unique<Cell>();
  cell->fieldMask = msg.fieldMask & ~CTL_LIST_FIELD_INDEX;
  if (msg.fieldMask & CTL_LIST_FIELD_STYLE)
    cell->style = msg.style;
  if (msg.fieldMask & CTL_LIST_FIELD_VALUE)
    cell->value = msg.value;
  if (msg.fieldMask & CTL_LIST_FIELD_COLOR) {
    cell->color[0] = msg.color[0];
    cell->color[1] = msg.color[1];
  }
  if ((msg.fieldMask & CTL_LIST_FIELD_IMAGES) && msg.imageCount)
    cell->images.assign(msg.images, msg.images + msg.imageCount);
  if ((msg.fieldMask & CTL_LIST_FIELD_DATA) && msg.dataBytes)
    cell->data.assign((const uint8_t*)msg.data, (const uint8_t*)msg.data + msg.dataBytes);
  if ((msg.fieldMask & CTL_LIST_FIELD_TEXT) && msg.text)
    SetText(list, cell.get(), msg.text);
  return cell;
}

void SetScrollRange(CtlList* list) {
  if (FrameId bar = Bar(list)) {
    // The range ends at the last data row, not at the last scroll position: 10 data rows give 0 to
    // 9. An empty list is treated as one row, giving 0 to 0 rather than an end of -1.
    CtlScrollRange range = {0, (int32_t)std::max(list->DataRows(), 1u) - 1};
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
  }
}

void SetBarPosition(CtlList* list) {
  FrameId bar = Bar(list);
  if (!bar)
    return;
  int32_t position = (int32_t)list->firstRow;
  // With the origin at the bottom the bar runs against firstRow: 20 rows, 5 per page and firstRow
  // 12 give position 3. CTL_SCROLL_NOTIFY_POSITION applies the same formula the other way, so the
  // two must change together.
  if (Styled(list, CTL_LIST_STYLE_ORIGIN_BOTTOM))
    position = std::max(0, (int32_t)list->Count() - (int32_t)list->pageRows - (int32_t)list->firstRow);
  CtlSendValue(bar, CTL_SCROLL_MSG_SET_POSITION, (uintptr_t)(intptr_t)position);
}

uint32_t MaxFirstRow(const CtlList* list) {
  // Computed in 64 bits so that a list shorter than a page gives a negative number, raised to 0
  // below, instead of a huge unsigned one. Without a header, 20 rows and 5 per page give 15.
  int64_t largest = (int64_t)list->Count() - list->pageRows - list->HeaderRows();
  return (uint32_t)std::max<int64_t>(largest, 0);
}

// Common path for changes of scroll position. It takes a signed 64-bit target so callers can pass
// first - 1 or a page step below zero and rely on the clamp.
void ScrollTo(CtlList* list, int64_t first) {
  uint32_t clamped = (uint32_t)std::clamp<int64_t>(first, 0, MaxFirstRow(list));
  // An unchanged position sends nothing to the bar. Callers that changed the page size or the row
  // count must call SetBarPosition themselves.
  if (clamped == list->firstRow)
    return;
  list->firstRow = clamped;
  // The cell rectangles still belong to the old position, so hit testing stops until BuildContent
  // has placed the new rows.
  list->shownRows = 0;
  Invalidate(list);
  SetBarPosition(list);
}

// Measured size of a cell for the available size.
FramePoint MeasureCell(CtlList* list, uint32_t row, uint32_t column, FramePoint avail) {
  Cell* cell = list->rows[row][column].get();
  if (Styled(list, CTL_LIST_STYLE_OWNER_DRAW)) {
    FramePoint       size = {0, 0};
    CtlListOwnerCell owner = {row, column, {}, avail, nullptr, &size};
    // The parent writes the size through the pointer in the record; if it does not, the cell stays
    // 0 by 0. The handler may also destroy the list, which RowHeight checks before storing the
    // result.
    FrameNotify(list->frame, CTL_LIST_NOTIFY_MEASURE_CELL, row, &owner);
    return size;
  }
  const wchar_t* text = cell->Decoded();
  // A cell without decoded text is a separator three units high, which leaves room for the band
  // that AddCellText draws between one and two units above the bottom.
  if (!text)
    return FramePoint{0, 3};
  float    font = FrameGetFontHeight(list->frame);
  // Each image takes a square with the font height as its side, to the left of the text. With font
  // height 12, two images and 100 units available, the text is measured in 76 units and 24 are
  // added back to the width.
  float    indent = font * (float)cell->images.size();
  MathRect rect = {0, 0, std::max(0.f, avail.x - indent), avail.y};
  uint32_t format = (cell->style & CTL_LIST_ITEM_ONE_LINE) ? (uint32_t)FRAME_TEXT_SINGLE_LINE : 0u;
  FramePoint size = FrameMeasureText(list->frame, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect, format,
                                     FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
  size.x += indent;
  // At least one font height, so the images, which are that tall, fit even beside very short text.
  size.y = std::max(size.y, font);
  return size;
}

// Height of a row, each cell measured once until marked; every cell gets it.
float RowHeight(CtlList* list, uint32_t row) {
  Row&  cells = list->rows[row];
  float height = 0;
  for (uint32_t column = 0; column < cells.size(); ++column) {
    Cell* cell = cells[column].get();
    if (!(cell->state & CELL_SIZE_VALID)) {
      FramePoint avail = {list->widths[column] * list->contentDims.x, list->contentDims.y};
      cell->size = MeasureCell(list, row, column, avail);
      // The owner's measure handler may have destroyed the list; cells and list are then gone, so
      // leave without touching them.
      if (!FrameIsValid(list->frame))
        return 0;
      cell->state |= CELL_SIZE_VALID;
    }
    height = std::max(height, cell->size.y);
  }
  float step = height + (row ? list->metrics.rowGap : 0);
  for (auto& cell : cells) {
    // The whole row gets the tallest cell's height, including cells whose own size was cached
    // earlier.
    cell->rect.y1 = cell->rect.y0 + height;  // the height; the origin is placed by the content pass
    cell->rowStep = step;
  }
  return height;
}

// Finds how many rows fit on the last page by adding heights from the end of the list upward,
// after the header. Rows may differ in height, so the count holds for the end of the list and may
// differ from what fits elsewhere.
void ComputePageRows(CtlList* list) {
  // The small addend keeps rounding from rejecting a row that fits exactly. With height 100, rows
  // of 30 and a gap of 5, the sums are 30, 65 and 100, so three rows count.
  float    room = list->contentDims.y + 0.00001f, used = 0;
  uint32_t count = 0;
  auto     take = [&](uint32_t row) {
    float h = RowHeight(list, row) + (count ? list->metrics.rowGap : 0);
    if (used + h > room)
      return false;
    used += h;
    ++count;
    return true;
  };
  bool fits = !list->Header() || list->rows.empty() || take(0);
  for (uint32_t row = list->Count(); fits && row > list->HeaderRows();)
    fits = take(--row);
  // At least 1 even when the first row tried is too tall, since paging and selection scrolling
  // subtract from this number.
  list->pageRows = std::max(count, 1u);
  if (FrameId bar = Bar(list))
    CtlSendValue(bar, CTL_SCROLL_MSG_SET_PAGE_SIZE, list->pageRows);
}

// Left edge of a column: the border, the bar's width when the bar is on the left, then each
// earlier column with its gap.
float ColumnX(const CtlList* list, uint32_t column) {
  float x = list->metrics.leftBorder + (Styled(list, CTL_LIST_STYLE_SCROLL_ON_LEFT) ? list->scrollWidth : 0);
  for (uint32_t i = 0; i < column; ++i)
    x += list->widths[i] * list->contentDims.x + list->metrics.columnGap;
  return x;
}

void Arrange(CtlList* list, float w, float h) {
  // Cell sizes depend on the width offered to them, so a new size voids the cached ones.
  if (w != list->dims.x || h != list->dims.y)
    MarkAll(list);
  list->dims = {w, h};
  const CtlListMetrics& m = list->metrics;
  float columns = (float)list->widths.size();
  list->contentDims = {w - m.leftBorder - m.rightBorder - m.columnGap * columns, h - m.bottomBorder - m.topBorder};
  // Must run before the bar is judged, since it sends the bar the page size; the bar's range was
  // sent when the rows last changed.
  ComputePageRows(list);
  FrameId bar = Bar(list);
  bool    shown = bar && (Styled(list, CTL_LIST_STYLE_SHOW_SCROLL) || CtlScrollNeeded(bar));
  float   scrollWidth = 0;
  if (shown) {
    FramePoint size;
    FrameMeasureUnbounded(&size, bar);
    // The bar's own width plus a quarter of the font height as spacing between bar and cells.
    scrollWidth = size.x + FrameGetFontHeight(list->frame) * 0.25f;
  }
  if (bar)
    FrameShow(bar, shown);
  list->contentDims.x -= scrollWidth;
  // A bar that appears or disappears changes the column widths, and wrapped text may need more or
  // fewer lines, so the rows are measured and the page is counted again.
  if (scrollWidth != list->scrollWidth) {
    list->scrollWidth = scrollWidth;
    MarkAll(list);
    ComputePageRows(list);
  }
  list->contentDims.x = std::max(list->contentDims.x, 0.f);
  // Clamps the position against the new page size. When nothing changes, ScrollTo returns before
  // updating the bar, hence the explicit SetBarPosition that follows.
  ScrollTo(list, list->firstRow);
  SetBarPosition(list);
  Invalidate(list);
}

void AddCellText(CtlList* list, uint32_t row, Cell* cell, const MathRect& rect) {
  const wchar_t* text = cell->Decoded();
  if (!text) {
    // A separator: a black band one unit high, one unit above the bottom edge.
    uint32_t    black = 0xFF000000;
    HGrMaterial sprite = GrBuildSpriteColored(&black, 0x3E0, 0);
    MathRect band = {rect.x0, rect.y0 + 1, rect.x1, rect.y0 + 2};
    FrameAddMaterial(list->frame, band, sprite, FramePoint{1, 1}, FramePoint{0, 0}, LAYER_TEXT, nullptr);
    // The local handle is closed right after the material is added to the frame, on each call.
    HandleClose(sprite);
    return;
  }
  float    font = FrameGetFontHeight(list->frame);
  MathRect textRect = rect;
  textRect.x0 += font * (float)cell->images.size();
  uint32_t format = (cell->style & CTL_LIST_ITEM_ONE_LINE) ? (uint32_t)FRAME_TEXT_SINGLE_LINE : 0u;
  // An explicit cell colour draws directly with color[0]. Otherwise the text goes to the frame as
  // a drawing message, which lets another procedure of the frame restyle it.
  if (cell->fieldMask & CTL_LIST_FIELD_COLOR) {
    FrameAddText(list->frame, text, FRAME_TEXT_LENGTH_ZERO_TERMINATED, textRect, format, FRAME_TEXT_STYLE_DEFAULT, 0,
                 cell->color[0], nullptr, nullptr, LAYER_TEXT);
  } else {
    // Selected wins over disabled. color[1] travels with the message, while this control's own
    // handler uses fixed colours.
    uint32_t hook = (int32_t)row == list->selection           ? CTL_LIST_MSG_DRAW_SELECTED_TEXT
                    : (cell->style & CTL_LIST_ITEM_DISABLED) ? CTL_LIST_MSG_DRAW_DISABLED_TEXT
                                                               : CTL_LIST_MSG_DRAW_TEXT;
    FrameSendTextMessage(list->frame, hook, text, StrLen(text), textRect, format, cell->color[1], 0, nullptr,
                         nullptr);
  }
  if (!list->imageList)
    return;
  // Images start at the cell's left edge and hang from its top, since y grows upward. One that
  // would cross the right edge ends the loop: a cell 30 wide with font height 12 shows two images,
  // as the third would end at 36.
  for (uint32_t i = 0; i < cell->images.size() && rect.x0 + font * (float)(i + 1) <= rect.x1; ++i) {
    MathRect square = {rect.x0 + font * (float)i, rect.y1 - font, rect.x0 + font * (float)(i + 1), rect.y1};
    FrameAddImageListImage(list->frame, square, list->imageList, cell->images[i], LAYER_TEXT, nullptr);
  }
}

// Places the shown rows and builds their cells.
void BuildContent(CtlList* list, const FrameBuildRecord* build) {
  const CtlListMetrics& m = list->metrics;
  // The quarter unit of tolerance lets a row through that overshoots the height by a rounding
  // amount.
  float    room = list->contentDims.y + 0.25f, used = 0;
  bool     bottom = Styled(list, CTL_LIST_STYLE_ORIGIN_BOTTOM);
  std::vector<uint32_t> shown;
  // Puts one row after those already placed, or returns false when it does not fit or the list is
  // gone. used is the height consumed so far, gaps included.
  auto place = [&](uint32_t row) {
    float height = RowHeight(list, row);
    if (!FrameIsValid(list->frame))
      return false;
    float gap = shown.empty() ? 0 : m.rowGap;
    if (used + gap + height > room)
      return false;
    used += gap;
    // y is the row's lower edge. With bottom border 4, content height 100, rows of 20 and a gap of
    // 2, the first row lies at 84 to 104 and the second at 62 to 82. With the origin at the bottom
    // the first row starts at 4 and the next at 26.
    float y = bottom ? m.bottomBorder + used : m.bottomBorder + (list->contentDims.y - used - height);
    Row&  cells = list->rows[row];
    for (uint32_t column = 0; column < cells.size(); ++column) {
      float x = ColumnX(list, column);
      cells[column]->rect = {x, y, x + list->widths[column] * list->contentDims.x, y + height};
    }
    used += height;
    shown.push_back(row);
    return true;
  };
  // The header goes first whatever the scroll position, which keeps it at the top while data rows
  // scroll beneath it.
  if (list->Header() && !list->rows.empty())
    place(0);
  for (uint32_t row = list->HeaderRows() + list->firstRow; row < list->Count() && place(row); ++row) {
  }
  // A measure notification inside place may have destroyed the list; the loop ends in that case
  // too, so check before writing to it.
  if (!FrameIsValid(list->frame))
    return;
  list->shownRows = (uint32_t)shown.size();
  // Placement comes before this exit, so rectangles and shownRows are fresh for hit tests even
  // when neither layer is being built.
  if (!(build->layers & ((1u << LAYER_TEXT) | (1u << LAYER_SELECTION))))
    return;
  for (uint32_t row : shown) {
    Row& cells = list->rows[row];
    for (uint32_t column = 0; column < cells.size(); ++column) {
      Cell* cell = cells[column].get();
      if (Styled(list, CTL_LIST_STYLE_OWNER_DRAW)) {
        CtlListOwnerCell owner = {row, column, cell->rect, {cell->rect.x1 - cell->rect.x0, cell->rect.y1 - cell->rect.y0},
                                  nullptr, nullptr};
        FrameNotify(list->frame, CTL_LIST_NOTIFY_BUILD_CELL, row, &owner);
        // The owner's build handler may destroy the list, and with it rows and cell.
        if (!FrameIsValid(list->frame))
          return;
      } else if (build->layers & (1u << LAYER_TEXT)) {
        AddCellText(list, row, cell, cell->rect);
      }
      cell->state |= CELL_CONTENT_VALID;
    }
    if ((int32_t)row == list->selection && !cells.empty() && (build->layers & (1u << LAYER_SELECTION))) {
      MathRect band = cells[0]->rect;
      band.x1 = band.x0 + list->contentDims.x;
      FrameAddRect(list->frame, RECT_SELECTION, 0, band, LAYER_SELECTION, nullptr);
    }
  }
}

// {column, row} behind the point, from the last content pass.
CtlListCell HitTest(CtlList* list, FramePoint point) {
  CtlListCell none = {kNone, kNone};
  if (!list->shownRows)
    return none;
  // The left edge belongs to a cell and the right edge does not, so touching columns never both
  // match. Both horizontal edges belong to it; where two rows touch, the row tested first wins.
  // Points in a gap hit nothing.
  auto test = [&](uint32_t row, CtlListCell* out) {
    Row& cells = list->rows[row];
    for (uint32_t column = 0; column < cells.size(); ++column) {
      const MathRect& r = cells[column]->rect;
      float width = list->widths[column] * list->contentDims.x;
      if (point.x >= r.x0 && point.x < r.x0 + width && point.y >= r.y0 && point.y <= r.y1) {
        *out = {row, column};
        return true;
      }
    }
    return false;
  };
  CtlListCell hit = none;
  uint32_t    header = list->HeaderRows();
  if (header && !list->rows.empty() && test(0, &hit))
    return hit;
  // Only rows that exist: a clear or a removal may have come after the last
  // content pass.
  uint32_t data = list->shownRows - std::min(list->shownRows, header);
  for (uint32_t i = 0; i < data; ++i) {
    uint32_t row = header + list->firstRow + i;
    if (row >= list->Count())
      break;
    if (test(row, &hit))
      return hit;
  }
  return none;
}

// Changes the selection, scrolls it into view and optionally tells the parent. The parent may
// destroy the list in that notification, so callers that pass notify must check the frame
// afterwards.
void Select(CtlList* list, uint32_t index, bool notify) {
  if (Styled(list, CTL_LIST_STYLE_NO_SELECT))
    return;
  ASSERTMSG(index == kNone || list->IsItem(index), "index == (unsigned)-1 || IsItem(index)");
  if ((int32_t)index != list->selection) {
    // The old row is marked before selection changes, and the new one further down, as both are
    // drawn differently afterwards. MarkRow ignores -1 on either side.
    MarkRow(list, (uint32_t)list->selection);
    // Asking for a header or disabled row clears the selection instead of keeping the old one.
    if (index != kNone && !list->Selectable(index))
      index = kNone;
    list->selection = (int32_t)index;
    if (index != kNone) {
      uint32_t header = list->HeaderRows();
      uint32_t dataRow = index - header;
      // Data rows per page, at least 1: a page of 5 with a header leaves 4.
      uint32_t perPage = std::max(1u, list->pageRows - std::min(list->pageRows - 1, header));
      if (dataRow < list->firstRow)
        ScrollTo(list, dataRow);
      else if (dataRow >= list->firstRow + perPage)
        ScrollTo(list, (int64_t)dataRow - perPage + 1);
    }
    MarkRow(list, index);
    Invalidate(list);
  }
  // Sent even when the selection did not change, so pressing the selected row again reports it
  // again. No selection is reported as 0xFFFFFFFF.
  if (notify)
    FrameNotify(list->frame, CTL_LIST_NOTIFY_SELECTED, (uint32_t)list->selection, nullptr);
}

void Remove(CtlList* list, uint32_t index) {
  // Here kNone means the selected row; with nothing selected it stays kNone and the next check
  // returns.
  if (index == kNone)
    index = (uint32_t)list->selection;
  if (!list->IsItem(index))
    return;
  ASSERTMSG(!list->Header() || index != CTL_LIST_INDEX_HEADER,
            "!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
  FrameId frameId = list->frame;
  // Cleared without a leave notification, since the indices it holds are about to mean other rows.
  list->hover = {kNone, kNone};
  bool held = false;
  // Only rows that carry data bytes or a value are announced, giving the parent a chance to
  // release what they refer to while the row can still be read.
  for (auto& cell : list->rows[index])
    held |= !cell->data.empty() || (cell->fieldMask & CTL_LIST_FIELD_VALUE);
  if (held) {
    FrameNotify(frameId, CTL_LIST_NOTIFY_REMOVING, index, nullptr);
    // The handler may have destroyed the list or removed rows itself, so both are checked again
    // before erasing.
    if (!FrameIsValid(frameId) || !list->IsItem(index))
      return;
  }
  list->rows.erase(list->rows.begin() + index);
  // One row fewer may leave firstRow beyond the new maximum; this clamps it before a new selection
  // is chosen.
  ScrollTo(list, list->firstRow);
  if ((int32_t)index == list->selection) {
    uint32_t next = kNone;
    // The successor is the row that slid into the gap, else the nearest selectable row above, else
    // the nearest below. Removing row 2 of 5 tries the old row 3 first, then rows 1 and 0, then
    // the old row 4.
    if (list->Selectable(index))
      next = index;
    for (uint32_t row = index; next == kNone && row-- > 0;)
      if (list->Selectable(row))
        next = row;
    for (uint32_t row = index + 1; next == kNone && row < list->Count(); ++row)
      if (list->Selectable(row))
        next = row;
    // Reset first so that Select sees a change even when next equals the removed index; otherwise
    // it would skip the scrolling and marking.
    list->selection = -1;
    Select(list, next, true);
    if (!FrameIsValid(frameId))
      return;
  } else if (list->selection > (int32_t)index) {
    // The selected row moved up by one but is still the same row, so its index changes without a
    // notification.
    --list->selection;
  }
  list->shownRows = 0;
  Invalidate(list);
  SetScrollRange(list);
}

// Adds one row. records must hold one entry per column, and index and column are written back into
// each. Without an index, or with one past the end, the row is appended.
void Insert(CtlList* list, CtlListItemMsg* records) {
  uint32_t columns = (uint32_t)list->widths.size();
  uint32_t at = list->Count();
  if ((records[0].fieldMask & CTL_LIST_FIELD_INDEX) && records[0].index < list->Count())
    at = records[0].index;
  if (list->Header() && (records[0].fieldMask & CTL_LIST_FIELD_INDEX) && records[0].index == CTL_LIST_INDEX_HEADER)
    ASSERTMSG(list->rows.empty(), "!(header && insert == CTL_LIST_INDEX_HEADER) || !m_rowArray.Count()");
  Row row;
  for (uint32_t column = 0; column < columns; ++column) {
    records[column].index = at;
    records[column].column = column;
    row.push_back(MakeCell(list, records[column]));
  }
  // Built completely before it is inserted, so rows never holds a half-filled row.
  list->rows.insert(list->rows.begin() + at, std::move(row));
  list->hover = {kNone, kNone};
  // The selection follows its row: with row 3 selected, an insert at 3 makes it 4. A selection of
  // -1 is below any insert position and stays.
  if (list->selection >= (int32_t)at)
    ++list->selection;
  FrameInvalidateLayout(list->frame);
  Invalidate(list);
  SetScrollRange(list);
  // The bottom-origin bar position depends on the row count, so it changes although firstRow does
  // not.
  if (Styled(list, CTL_LIST_STYLE_ORIGIN_BOTTOM))
    SetBarPosition(list);
}

bool Matches(const Cell* cell, const CtlListItemMsg& msg) {
  uint32_t mask = msg.fieldMask;
  if (mask & CTL_LIST_FIELD_TEXT) {
    // Compares with the coded text at the front of the buffer, not the decoded one, and a cell
    // whose decoding is still pending does not match.
    if (!cell->Decoded() || !msg.text || StrCmp(msg.text, cell->text.data()) != 0)
      return false;
  }
  if ((mask & CTL_LIST_FIELD_STYLE) && cell->style != msg.style)
    return false;
  if ((mask & CTL_LIST_FIELD_VALUE) && cell->value != msg.value)
    return false;
  if ((mask & CTL_LIST_FIELD_COLOR) && (cell->color[0] != msg.color[0] || cell->color[1] != msg.color[1]))
    return false;
  if (mask & CTL_LIST_FIELD_IMAGES) {
    // Images, like the data bytes below, match as a prefix: a search with two images finds a cell
    // holding five whose first two are equal. A zero count matches any cell.
    if (msg.imageCount > cell->images.size() ||
        (msg.imageCount && memcmp(msg.images, cell->images.data(), msg.imageCount * sizeof(uint32_t))))
      return false;
  }
  if (mask & CTL_LIST_FIELD_DATA) {
    if (msg.dataBytes > cell->data.size() || (msg.dataBytes && memcmp(msg.data, cell->data.data(), msg.dataBytes)))
      return false;
  }
  return true;
}

// Copies the requested fields into the caller's buffers. An index of kNone reads the selected row;
// when there is no such cell, index comes back as kNone and the rest is left alone.
void GetItem(CtlList* list, CtlListItemMsg* msg) {
  CheckRecord(*msg);
  uint32_t row = msg->index == kNone ? (uint32_t)list->selection : msg->index;
  if (!list->IsItem(row) || msg->column >= list->rows[row].size()) {
    msg->index = kNone;
    return;
  }
  const Cell* cell = list->rows[row][msg->column].get();
  if ((msg->fieldMask & CTL_LIST_FIELD_TEXT) && msg->text && msg->textCapacity) {
    const wchar_t* text = cell->Decoded();
    // Returns the decoded text, or an empty string while there is none.
    StrCopy(msg->text, text ? text : L"", msg->textCapacity);
  }
  if (msg->fieldMask & CTL_LIST_FIELD_STYLE)
    msg->style = cell->style;
  if (msg->fieldMask & CTL_LIST_FIELD_VALUE)
    msg->value = cell->value;
  if (msg->fieldMask & CTL_LIST_FIELD_COLOR) {
    msg->color[0] = cell->color[0];
    msg->color[1] = cell->color[1];
  }
  if (msg->fieldMask & CTL_LIST_FIELD_IMAGES) {
    // The incoming count is the buffer's capacity and the outgoing one the number copied: room for
    // 8 with 3 images stored returns 3.
    msg->imageCount = std::min(msg->imageCount, (uint32_t)cell->images.size());
    if (msg->imageCount)
      memcpy(msg->images, cell->images.data(), msg->imageCount * sizeof(uint32_t));
  }
  // Copies the smaller of the two sizes and leaves dataBytes as given, so the caller must know how
  // much data the cell holds.
  if ((msg->fieldMask & CTL_LIST_FIELD_DATA) && msg->dataBytes)
    memcpy(msg->data, cell->data.data(), std::min<size_t>(msg->dataBytes, cell->data.size()));
}

// Overwrites the named fields of an existing cell. The array sizes are fixed at insert: images and
// data replace the leading elements and cannot grow.
void SetItem(CtlList* list, const CtlListItemMsg& msg) {
  CheckRecord(msg);
  ASSERTMSG(msg.index < list->Count(), "msg.index < m_rowArray.Count()");
  ASSERTMSG(msg.column < list->rows[msg.index].size(), "msg.column < m_widths.Count()");
  Cell* cell = list->rows[msg.index][msg.column].get();
  if (msg.fieldMask & CTL_LIST_FIELD_STYLE)
    cell->style = msg.style;
  if (msg.fieldMask & CTL_LIST_FIELD_VALUE)
    cell->value = msg.value;
  if (msg.fieldMask & CTL_LIST_FIELD_COLOR) {
    cell->color[0] = msg.color[0];
    cell->color[1] = msg.color[1];
  }
  if (msg.fieldMask & CTL_LIST_FIELD_IMAGES) {
    ASSERTMSG(msg.imageCount <= cell->images.size(), "msg.imageCount <= ptr->imageCount");
    std::copy(msg.images, msg.images + msg.imageCount, cell->images.begin());
  }
  if (msg.fieldMask & CTL_LIST_FIELD_DATA) {
    ASSERTMSG(msg.dataBytes <= cell->data.size(), "msg.dataBytes <= ptr->dataBytes");
    if (msg.dataBytes)
      memcpy(cell->data.data(), msg.data, msg.dataBytes);
  }
  // Text is left out because SetText adds its bit, and only when a text was really given; a null
  // text keeps the old one.
  cell->fieldMask |= msg.fieldMask & ~(CTL_LIST_FIELD_INDEX | CTL_LIST_FIELD_TEXT);
  if ((msg.fieldMask & CTL_LIST_FIELD_TEXT) && msg.text)
    SetText(list, cell, msg.text);
  cell->state = 0;
  FrameInvalidateLayout(list->frame);
  Invalidate(list);
}

// dstIndex is the row's final position, since it is applied after the erase: moving 1 to 3 in A B
// C D gives A C D B.
void Move(CtlList* list, const CtlListMove& msg) {
  ASSERTMSG(list->IsItem(msg.srcIndex), "IsItem(msg.srcIndex)");
  ASSERTMSG(list->IsItem(msg.dstIndex), "IsItem(msg.dstIndex)");
  ASSERTMSG(!list->Header() || (msg.srcIndex && msg.dstIndex), "!header || (srcIndex && dstIndex)");
  Row row = std::move(list->rows[msg.srcIndex]);
  list->rows.erase(list->rows.begin() + msg.srcIndex);
  list->rows.insert(list->rows.begin() + msg.dstIndex, std::move(row));
  int32_t sel = list->selection, src = (int32_t)msg.srcIndex, dst = (int32_t)msg.dstIndex;
  // The moved row keeps the selection, and rows between the two positions shift by one. Moving 1
  // to 3 turns a selection of 2 into 1; moving 3 to 1 turns a selection of 1 into 2.
  if (sel == src)
    list->selection = dst;
  else if (src < dst && sel > src && sel <= dst)
    --list->selection;
  else if (dst < src && sel >= dst && sel < src)
    ++list->selection;
  list->hover = {kNone, kNone};
  list->shownRows = 0;
  FrameInvalidateLayout(list->frame);
  Invalidate(list);
}

FramePoint ToParent(const CtlList* list, FramePoint point) {
  FramePoint out;
  FrameMapPoint(&out, list->frame, point, FrameGetParent(list->frame));
  return out;
}

// Builds the record for an existing cell; callers check row and column first. cellPoint is
// relative to the cell's lower left corner, because y0 is the bottom edge.
CtlListNotify CellNotify(const CtlList* list, CtlListCell cell, FramePoint point) {
  const Cell&   c = *list->rows[cell.row][cell.column];
  CtlListNotify note = {};
  note.row = cell.row;
  note.column = cell.column;
  note.value = c.value;
  note.point = ToParent(list, point);
  note.cellPoint = {point.x - c.rect.x0, point.y - c.rect.y0};
  note.cellWidth = list->widths[cell.column] * list->contentDims.x;
  note.cellHeight = c.rect.y1 - c.rect.y0;
  return note;
}

// Reports leaving the old cell and entering the new one; false when the
// parent destroyed the list meanwhile.
bool SetHover(CtlList* list, CtlListCell cell, FramePoint point) {
  if (cell.row == list->hover.row && cell.column == list->hover.column)
    return true;
  FrameId     frameId = list->frame;
  CtlListCell old = list->hover;
  // Stored before the notifications, so code that re-enters the list from a handler already sees
  // the new cell.
  list->hover = cell;
  if (old.row != kNone && list->IsItem(old.row) && old.column < list->rows[old.row].size()) {
    CtlListNotify note = CellNotify(list, old, point);
    FrameNotify(frameId, CTL_LIST_NOTIFY_LEAVE, old.row, &note);
    if (!FrameIsValid(frameId))
      return false;
  }
  // Checked after the leave notification because its handler may have removed rows.
  if (cell.row != kNone && list->IsItem(cell.row) && cell.column < list->rows[cell.row].size()) {
    CtlListNotify note = CellNotify(list, cell, point);
    FrameNotify(frameId, CTL_LIST_NOTIFY_ENTER, cell.row, &note);
    if (!FrameIsValid(frameId))
      return false;
  }
  return true;
}

// A row of kNone stands for the selected one, and nothing is sent when there is none. The point is
// converted to the parent's coordinates.
void Activate(CtlList* list, const CtlListActivate& msg, uint32_t notifyId) {
  uint32_t row = msg.row == kNone ? (uint32_t)list->selection : msg.row;
  if (!list->IsItem(row))
    return;
  CtlListActivate note = {row, ToParent(list, msg.point)};
  FrameNotify(list->frame, notifyId, row, &note);
}

int Key(CtlList* list, uint32_t key) {
  // Stays the current selection when no selectable row lies in that direction, or for another key;
  // Select then still notifies, without moving.
  uint32_t next = (uint32_t)list->selection;
  if (key == KEY_DOWN || key == KEY_RIGHT) {
    // With nothing selected the search starts at the first row. Header and disabled rows are
    // stepped over.
    for (uint32_t row = list->selection < 0 ? 0 : (uint32_t)list->selection + 1; row < list->Count(); ++row)
      if (list->Selectable(row)) {
        next = row;
        break;
      }
  } else if (key == KEY_UP || key == KEY_LEFT) {
    // With nothing selected the search starts at the last row. The test decrements after
    // comparing, so row 0 is still visited and the unsigned counter does not wrap within the body.
    for (uint32_t row = list->selection < 0 ? list->Count() : (uint32_t)list->selection; row-- > 0;)
      if (list->Selectable(row)) {
        next = row;
        break;
      }
  }
  Select(list, next, true);
  return 0;
}

// Sets up the columns and the optional header. Widths are fractions of the content width; one
// fewer than the column count is read and the last column takes what is left. Widths of 0.5 and
// 0.3 for three columns leave 0.2.
void Create(CtlList* list, const CtlListCreate* create) {
  // Default for a null record: one column of full width. Its null widths pointer is not read, as
  // the loop runs for columns - 1 entries.
  static const CtlListCreate kOne = {1, nullptr, nullptr};
  if (!create)
    create = &kOne;
  ASSERTMSG(create->columns, "create->columns");
  ASSERTMSG(!list->widths.size(), "!m_widths.Count()");
  float remaining = 1.0f;
  for (uint32_t i = 0; i + 1 < create->columns; ++i) {
    float width = create->widths[i];
    ASSERTMSG(width > -FLT_EPSILON, "colWidth > -FLT_EPSILON");
    ASSERTMSG(width <= remaining + FLT_EPSILON, "colWidth <= remainingWidth");
    list->widths.push_back(width);
    remaining -= width;
  }
  list->widths.push_back(std::max(remaining, 0.f));
  if (list->Header()) {
    ASSERTMSG(create->headerItems, "create->headerItems");
    ASSERTMSG(!Styled(list, CTL_LIST_STYLE_ORIGIN_BOTTOM), "!(header && originBottom)");
    // Worked on as a copy because Insert writes index and column into the records it gets.
    std::vector<CtlListItemMsg> header(create->headerItems, create->headerItems + create->columns);
    for (CtlListItemMsg& item : header) {
      item.fieldMask |= CTL_LIST_FIELD_INDEX | CTL_LIST_FIELD_STYLE;
      // The copy already has the style bit forced on, so the caller's record is consulted: a style
      // it did not declare is cleared before the disabled bit is added.
      if (!(create->headerItems[&item - header.data()].fieldMask & CTL_LIST_FIELD_STYLE))
        item.style = 0;
      item.style |= CTL_LIST_ITEM_DISABLED;
      item.index = 0;
    }
    Insert(list, header.data());
  }
}

}  // namespace

int CtlListProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!obj");
      CtlList* list = new CtlList;
      *hdr->param = reinterpret_cast<uintptr_t>(list);
      // Set before Create, because the style tests there go through list->frame.
      list->frame = frameId;
      Create(list, reinterpret_cast<const CtlListCreate*>(static_cast<FrameCreateRecord*>(data)->createParam));
      FrameSetMouseFlags(frameId, FRAME_MOUSE_WHEEL | 4, 0);
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      FrameCreate(frameId, 0, kBar, CtlScrollProc, 0, nullptr);
      FrameSetAnchor(frameId, kBar,
                     Styled(list, CTL_LIST_STYLE_SCROLL_ON_LEFT) ? FRAME_ANCHOR_PARENT | FRAME_ANCHOR_LEFT
                                                                 : FRAME_ANCHOR_PARENT | FRAME_ANCHOR_RIGHT,
                     0);
      // Inserting the header in Create ran before the bar child existed, so the bar gets its range
      // and page size here.
      SetScrollRange(list);
      ComputePageRows(list);
      return FrameCallNextProc(hdr, data, result);
    }
    case FRAME_MSG_DESTROY:
      // Freed before the next procedure runs and the slot is cleared, so messages that still
      // arrive find no list and are passed on.
      delete Instance(hdr);
      *hdr->param = 0;
      return FrameCallNextProc(hdr, data, result);
    default:
      break;
  }
  CtlList* list = Instance(hdr);
  if (!list)
    return FrameCallNextProc(hdr, data, result);
  switch (hdr->msgId) {
    case FRAME_MSG_CREATED: {
      CtlListMetrics metrics = {};
      // The list asks its own frame for the metrics. Its own handler returns 0 without filling
      // them, so they stay zero unless another procedure of the frame answers.
      FrameSendMessage(frameId, CTL_LIST_MSG_GET_METRICS, nullptr, &metrics);
      if (!FrameIsValid(frameId))
        return 1;
      list->metrics = metrics;
      if (metrics.scrollProc)
        if (FrameId bar = Bar(list))
          FrameSubclass(bar, metrics.scrollProc, 0);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT:
      BuildContent(list, static_cast<const FrameBuildRecord*>(data));
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_KEY_DOWN:
      Key(list, static_cast<const FrameKeyRecord*>(data)->key);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      FramePoint           point = {mouse->x, mouse->y};
      CtlListCell          cell = HitTest(list, point);
      // Tests the pressed cell's own disabled bit. Header cells carry it, so pressing them neither
      // selects nor notifies.
      if (!list->IsItem(cell.row) || cell.column >= list->rows[cell.row].size() ||
          (list->rows[cell.row][cell.column]->style & CTL_LIST_ITEM_DISABLED))
        break;
      Select(list, cell.row, true);
      if (!FrameIsValid(frameId))
        return 1;
      // The selection handler may have removed rows, so the cell is looked up again before its
      // data is reported.
      if (!list->IsItem(cell.row) || cell.column >= list->rows[cell.row].size())
        break;
      CtlListNotify note = CellNotify(list, cell, point);
      note.buttons = mouse->buttonState;
      note.modifiers = mouse->modifiers;
      // A double-click press sends the double-click notification first and then, when buttonState
      // is 1, a click as well.
      if (mouse->button == 0 && (mouse->doubleClick & 1)) {
        FrameNotify(frameId, CTL_LIST_NOTIFY_DOUBLE_CLICK, cell.row, &note);
        if (!FrameIsValid(frameId))
          return 1;
      }
      if (mouse->button == 0 && mouse->buttonState == 1) {
        FrameNotify(frameId, CTL_LIST_NOTIFY_CLICK, cell.row, &note);
        if (!FrameIsValid(frameId))
          return 1;
      }
      break;
    }
    case FRAME_MSG_MOUSE_HOVER:
      // Zero data means the pointer has left, which ends the current hover.
      if (!(uintptr_t)data) {
        if (!SetHover(list, {kNone, kNone}, FramePoint{0, 0}))
          return 1;
      }
      break;
    case FRAME_MSG_DRAG_END:
    case FRAME_MSG_DRAG_FEEDBACK:
    case FRAME_MSG_DROP:
    case FRAME_MSG_DRAG_OVER: {
      const FrameDragMsg* drag = static_cast<const FrameDragMsg*>(data);
      FramePoint          point = {drag->x, drag->y};
      CtlListCell         cell = HitTest(list, point);
      uint32_t id = hdr->msgId == FRAME_MSG_DRAG_END        ? CTL_LIST_NOTIFY_DRAG_END
                    : hdr->msgId == FRAME_MSG_DRAG_FEEDBACK ? CTL_LIST_NOTIFY_DRAG_FEEDBACK
                    : hdr->msgId == FRAME_MSG_DROP          ? CTL_LIST_NOTIFY_DROP
                                                            : CTL_LIST_NOTIFY_DRAG_OVER;
      // A drag outside the cells is still reported: row and column are then kNone and the point
      // alone is filled in.
      CtlListNotify note = {};
      note.row = cell.row;
      note.column = cell.column;
      note.point = ToParent(list, point);
      if (list->IsItem(cell.row) && cell.column < list->rows[cell.row].size())
        note = CellNotify(list, cell, point);
      note.modifiers = drag->modifiers;
      FrameNotify(frameId, id, cell.row, &note);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      // Hover stays frozen while a button is held, so dragging across rows sends no enter or leave
      // notifications.
      if (mouse->buttonState)
        break;
      FramePoint point = {mouse->x, mouse->y};
      if (!SetHover(list, HitTest(list, point), point))
        return 1;
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (list->selection < 0 || (mouse->button != 0 && mouse->button != 2))
        break;
      // A release acts on the selected row wherever the pointer is, with no hit test. It is sent
      // as a message to the frame, not as a direct call, so another procedure of the frame can
      // handle it first.
      CtlListActivate msg = {kNone, {mouse->x, mouse->y}};
      FrameSendMessage(frameId, mouse->button == 0 ? CTL_LIST_MSG_ACTIVATE : CTL_LIST_MSG_ACTIVATE_ALT, &msg,
                       nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_MOUSE_WHEEL: {
      int32_t s = Sign(list);
      int32_t wheel = (int32_t) static_cast<const FrameMouseMsg*>(data)->button;
      // One row per message whatever the amount: zero or negative moves forward, positive moves
      // back, and the sign reverses when the origin is at the bottom.
      ScrollTo(list, (int64_t)list->firstRow + (wheel < 1 ? s : -s));
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      // Notifications from other children go on to the next procedure.
      if (note->childCode != kBar || note->childId != Bar(list))
        break;
      int64_t s = Sign(list), first = list->firstRow, page = list->pageRows;
      switch (note->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_FORWARD: ScrollTo(list, first + s); break;
        case CTL_SCROLL_NOTIFY_LINE_BACK: ScrollTo(list, first - s); break;
        // A page either way leaves one row of the last page in view.
        case CTL_SCROLL_NOTIFY_PAGE_FORWARD: ScrollTo(list, first + s * (page - 1)); break;
        case CTL_SCROLL_NOTIFY_PAGE_BACK: ScrollTo(list, first - s * (page - 1)); break;
        case CTL_SCROLL_NOTIFY_POSITION: {
          int64_t p = (int32_t)note->value;
          // Inverse of SetBarPosition: with 20 rows and 5 per page, position 3 gives first row 12.
          ScrollTo(list, Styled(list, CTL_LIST_STYLE_ORIGIN_BOTTOM) ? (int64_t)list->Count() - page - p : p);
          break;
        }
        default: break;
      }
      break;
    }
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      Arrange(list, arrange->clientWidth, arrange->clientHeight);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord*   measure = static_cast<FrameMeasureRecord*>(data);
      const CtlListMetrics& m = list->metrics;
      float                 columns = (float)list->widths.size();
      // Measuring borrows contentDims for the offered size. It is put back below, and the cells
      // are marked before and after, since cached sizes hold for one width only.
      FramePoint            saved = list->contentDims;
      list->contentDims = {measure->availWidth - m.leftBorder - m.rightBorder - m.columnGap * (columns - 1),
                           measure->availHeight - m.topBorder - m.bottomBorder};
      MarkAll(list);
      float room = list->contentDims.y + 0.00001f, used = 0, widest = 0;
      for (uint32_t row = 0; row < list->Count(); ++row) {
        float h = RowHeight(list, row) + (row ? m.rowGap : 0);
        if (!FrameIsValid(frameId))
          return 1;
        // Counts rows from the top until one does not fit: with 50 units, rows of 20 and a gap of
        // 2, two rows give 42 and the third is left out.
        if (used + h > room)
          break;
        used += h;
        float w = 0;
        for (auto& cell : list->rows[row])
          w += cell->size.x;
        widest = std::max(widest, w);
      }
      list->contentDims = saved;
      MarkAll(list);
      measure->size[0] = widest + m.columnGap * (columns - 1) + m.leftBorder + m.rightBorder;
      measure->size[1] = used + m.topBorder + m.bottomBorder;
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      MarkAll(list);
      FrameInvalidateSize(frameId);
      FrameInvalidateLayout(frameId);
      Invalidate(list);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      for (auto& row : list->rows)
        for (auto& cell : row)
          if (cell->slot == decoded->slot && (cell->fieldMask & CTL_LIST_FIELD_TEXT)) {
            ASSERTMSG(cell->decodedIndex == -1, "item->offsetResolved == (unsigned)-1");
            // The decoded text goes right behind the coded one: coded text of 2 characters takes 3
            // elements with its terminator, so decodedIndex is 3.
            uint32_t coded = StrLen(cell->text.data()) + 1;
            cell->text.resize(coded);
            cell->text.insert(cell->text.end(), decoded->text, decoded->text + StrLen(decoded->text) + 1);
            cell->decodedIndex = (int32_t)coded;
            cell->state = 0;
            FrameInvalidateSize(frameId);
            FrameInvalidateLayout(frameId);
            Invalidate(list);
            return 1;
          }
      break;
    }
    case FRAME_MSG_SCALE_CHANGED:
      for (auto& row : list->rows)
        for (auto& cell : row)
          if (cell->fieldMask & CTL_LIST_FIELD_TEXT) {
            // Cuts the buffer back to the coded text and its terminator, then requests a fresh
            // decode with a new slot.
            cell->text.resize(StrLen(cell->text.data()) + 1);
            cell->decodedIndex = -1;
            cell->state = 0;
            Decode(list, cell.get());
          }
      break;
    case CTL_LIST_MSG_INSERT:
      Insert(list, static_cast<CtlListItemMsg*>(data));
      return 1;
    case CTL_LIST_MSG_CLEAR: {
      // The header row survives. The other rows go without removal notifications, and the
      // selection is dropped without one.
      uint32_t keep = std::min(list->HeaderRows(), list->Count());
      list->rows.resize(keep);
      list->selection = -1;
      list->hover = {kNone, kNone};
      // Rows laid out by the last content pass may be gone: nothing is hit
      // until the next one.
      list->shownRows = 0;
      list->firstRow = 0;
      SetBarPosition(list);
      SetScrollRange(list);
      FrameInvalidateLayout(frameId);
      Invalidate(list);
      return 1;
    }
    case CTL_LIST_MSG_REMOVE:
      Remove(list, (uint32_t)(uintptr_t)data);
      return 1;
    case CTL_LIST_MSG_REBUILD: {
      const CtlListCell* cell = static_cast<const CtlListCell*>(data);
      // A single-column list ignores the given column; otherwise kNone in row or column means all
      // of them.
      uint32_t column = list->widths.size() == 1 ? 0 : cell->column;
      for (uint32_t row = 0; row < list->Count(); ++row)
        if (cell->row == kNone || cell->row == row)
          for (uint32_t c = 0; c < list->rows[row].size(); ++c)
            if (column == kNone || column == c)
              list->rows[row][c]->state = 0;
      FrameInvalidateLayout(frameId);
      Invalidate(list);
      return 1;
    }
    case CTL_LIST_MSG_FIND: {
      CtlListItemMsg* msg = static_cast<CtlListItemMsg*>(data);
      uint32_t        found = kNone;
      // Starts below the header and returns the first match; msg->index is output only and does
      // not set a starting row.
      for (uint32_t row = list->HeaderRows(); row < list->Count() && found == kNone; ++row)
        if (msg->column < list->rows[row].size() && Matches(list->rows[row][msg->column].get(), *msg))
          found = row;
      msg->index = found;
      return 1;
    }
    case CTL_LIST_MSG_HIT_TEST: {
      CtlListCell hit = HitTest(list, *static_cast<const FramePoint*>(data));
      *static_cast<CtlListCell*>(result) = hit;
      return 1;
    }
    case CTL_LIST_MSG_GET_ITEM:
      GetItem(list, static_cast<CtlListItemMsg*>(data));
      return 1;
    case CTL_LIST_MSG_GET_COUNT:
      *static_cast<uint32_t*>(result) = list->Count();
      return 1;
    case CTL_LIST_MSG_GET_METRICS:
      return 0;
    case CTL_LIST_MSG_GET_FIRST:
      *static_cast<uint32_t*>(result) = list->firstRow;
      return 1;
    case CTL_LIST_MSG_GET_SELECTION:
      *static_cast<int32_t*>(result) = list->selection;
      return 1;
    case CTL_LIST_MSG_ACTIVATE:
      Activate(list, *static_cast<const CtlListActivate*>(data), CTL_LIST_NOTIFY_ACTIVATE);
      return 1;
    case CTL_LIST_MSG_ACTIVATE_ALT:
      Activate(list, *static_cast<const CtlListActivate*>(data), CTL_LIST_NOTIFY_ACTIVATE_ALT);
      return 1;
    case CTL_LIST_MSG_MOVE:
      Move(list, *static_cast<const CtlListMove*>(data));
      return 1;
    case CTL_LIST_MSG_SET_IMAGE_LIST: {
      HFrameImageList images = static_cast<HFrameImageList>(data);
      if (list->imageList)
        HandleClose(list->imageList);
      // Keeps its own duplicate, so the caller may close the handle it passed. Null removes the
      // images.
      list->imageList = images ? HandleDuplicate(images) : nullptr;
      MarkAll(list);
      Invalidate(list);
      return 1;
    }
    case CTL_LIST_MSG_SET_ITEM:
      SetItem(list, *static_cast<const CtlListItemMsg*>(data));
      return 1;
    case CTL_LIST_MSG_SCROLL_TO: {
      uint32_t row = (uint32_t)(uintptr_t)data;
      ASSERTMSG(row < list->Count(), "index < m_rowArray.Count()");
      ScrollTo(list, row);
      return 1;
    }
    case CTL_LIST_MSG_SUBCLASS_SCROLL: {
      FrameId bar = Bar(list);
      ASSERTMSG(bar, "scroll");
      FrameSubclass(bar, reinterpret_cast<FrameProc>(data), 0);
      return 1;
    }
    case CTL_LIST_MSG_SELECT: {
      uint32_t row = (uint32_t)(uintptr_t)data;
      ASSERTMSG(row == kNone || row < list->Count(), "index == (unsigned)-1 || index < m_rowArray.Count()");
      // A selection set by message does not notify the parent, unlike one made by mouse or
      // keyboard.
      if ((int32_t)row != list->selection)
        Select(list, row, false);
      return 1;
    }
    case CTL_LIST_MSG_DRAW_TEXT:
    case CTL_LIST_MSG_DRAW_DISABLED_TEXT:
    case CTL_LIST_MSG_DRAW_SELECTED_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      // Default drawing for the messages AddCellText sends: white for selected rows, grey for
      // disabled ones. words[0] is passed on as the text format.
      uint32_t color = hdr->msgId == CTL_LIST_MSG_DRAW_SELECTED_TEXT   ? 0xFFFFFFFF
                       : hdr->msgId == CTL_LIST_MSG_DRAW_DISABLED_TEXT ? 0xFF808080
                                                                       : 0;
      FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0, color,
                   nullptr, nullptr, LAYER_TEXT);
      return 1;
    }
    default:
      break;
  }
  // Handled messages that end in break also come here, so later procedures still see them. Paths
  // on which the frame may have been destroyed return earlier.
  return FrameCallNextProc(hdr, data, result);
}
