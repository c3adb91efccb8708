// The book's rules on arbitrary server data and player input: book ids,
// types, page masks and page definitions through the context, re-read page
// counts, presses, moves, releases, jumps, frames of any length and the
// layouts; every page stays inside the book and the sheets apart. Then the
// reader window (its neighbours doubled) on arbitrary book items of the book
// table and its book kinds: opens with and without the toggle, page texts
// (coded, empty or not coded), the item client's UI messages, the kinds'
// notifications with any page, the mouse, time, drags and drops, any page
// sent to a sheet and the close key; the context's mask always
// within its pages.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/rtl/time.h"
#include "engine/frame/frameint.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/book/testing/book_doubles.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/game/book/bookrules.h"

namespace {

template <typename T>
T Take(const uint8_t** data, size_t* size) {
  T v{};
  const size_t n = *size < sizeof(T) ? *size : sizeof(T);
  if (n)
    memcpy(&v, *data, n);
  *data += n;
  *size -= n;
  return v;
}

void CheckContext() {
  const BookContext* c = BookGetContext();
  if (!c)
    return;
  const uint32_t count = c->bookDef.pageCount;
  if (count > 33 || (count && count - 1 < 32 && (c->bookDef.pageMask >> (count - 1))))
    __builtin_trap();
}

// The reader on the rest of the input.
void RunReader(const uint8_t* data, size_t size) {
  using book_doubles::S;
  S()               = book_doubles::State();
  const uint8_t n   = Take<uint8_t>(&data, &size) % 8;
  for (uint32_t i = 1; i <= n; ++i) {
    const uint8_t flags = Take<uint8_t>(&data, &size);
    S().items[i]        = {(flags & 1) != 0, Take<uint8_t>(&data, &size) % 40u, Take<uint32_t>(&data, &size),
                           Take<uint16_t>(&data, &size)};
    if (flags & 2)
      S().inventory.push_back(i);
    // A page item of a real row, so that inserts and drops find their page.
    if (flags & 4)
      if (const ConstItemBook* row = ConstItemFindBook(S().items[i].book % ITEM_BOOKS))
        if (row->pageTerm > row->pageStart)
          S().items[i].model = (uint32_t)row->pageStart[flags % (row->pageTerm - row->pageStart)].model;
  }
  PropContext*  prop = nullptr;
  const FrameId root = gmframes::Start(&prop);
  TimeContextStart(TIME_EPOCH_FILETIME, 1000);
  // Page texts: coded texts, empty ones and words that are no coded text.
  const uint8_t texts = Take<uint8_t>(&data, &size) % 16;
  for (uint32_t i = 0; i < texts; ++i) {
    const uint8_t                book = Take<uint8_t>(&data, &size) % 40, page = Take<uint8_t>(&data, &size) % 20;
    std::array<std::wstring, 4>& t    = S().texts[{book, page}];
    for (std::wstring& one : t) {
      const uint8_t kind = Take<uint8_t>(&data, &size);
      if (kind % 3 == 0)
        one = TextEncode(kind);
      else if (kind % 3 == 1)
        one = std::wstring(1, (wchar_t)Take<uint16_t>(&data, &size));
    }
  }
  FrameId reader = 0;
  while (size) {
    if (!FrameIsValid(reader))
      reader = FrameCreate(root, 32, 10, BookProc, 0, L"Book");
    const uint8_t op = Take<uint8_t>(&data, &size);
    uint32_t      w[2] = {Take<uint8_t>(&data, &size) % 10u, Take<uint8_t>(&data, &size) % 10u};
    const FrameId kind = FrameGetChild(reader, BOOK_CHILD_KIND);
    switch (op % 12) {
      case 0: FrameSendMessage(reader, BOOK_MSG_OPEN, w, nullptr); break;
      case 1: FrameBroadcastMessage(BOOK_UI_ITEM_CHANGED, w, nullptr); break;
      case 2: FrameBroadcastMessage(BOOK_UI_ITEM_REMOVED, w, nullptr); break;
      case 3: FrameBroadcastMessage(BOOK_UI_ITEM_ADDED, w, nullptr); break;
      case 4:
        if (op & 0x80)
          FrameBroadcastMessage(BOOK_UI_BOOK_CLOSED, w, nullptr);
        else
          FrameBroadcastMessage(BOOK_UI_PREF_FLAG, w, nullptr);
        break;
      case 5:
        if (kind)
          FrameNotify(kind, 6 + (op >> 4) % 4, (op & 0x80) ? w[0] : 0xFFFFFFFFu - w[1], nullptr);
        break;
      case 6: {
        FrameKeyRecord k{(op & 0x10) ? UI_KEY_CANCEL : 8u, 0, 0};
        IFrame::Send(IFrame::Get(reader), FRAME_MSG_KEY_DOWN, &k, nullptr);
        break;
      }
      case 8:
      case 9:
        // The mouse on the kind: presses, moves and releases anywhere.
        if (kind) {
          FrameMouseMsg m{(op >> 4) & 1u, 0, (float)Take<int16_t>(&data, &size), (float)Take<int16_t>(&data, &size),
                          1, 0, 0};
          const uint32_t msgs[3] = {FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_MOVE, FRAME_MSG_MOUSE_UP};
          IFrame::Send(IFrame::Get(kind), msgs[(op >> 5) % 3], &m, nullptr);
        }
        break;
      case 10:
        // Time passes: the turning runs.
        if (kind)
          for (uint32_t i = 0; i <= (op >> 4); ++i) {
            TimeContextAdvance(16);
            FrameElapsedRecord e{1.0f / 60, 1.0f / 60};
            IFrame::Send(IFrame::Get(kind), FRAME_MSG_TIME_ELAPSED, &e, nullptr);
          }
        break;
      case 11:
        // Drags over and drops on the kind, and any page to its children.
        if (kind) {
          uint32_t     answer = 0;
          FrameDragMsg d{0, 0, (op & 0x10) ? 5u : 1u, &w[0], (uintptr_t)&answer, 0, 0};
          IFrame::Send(IFrame::Get(kind), (op & 0x20) ? FRAME_MSG_DROP : FRAME_MSG_DRAG_OVER, &d, nullptr);
          // Any page to a sheet of the two-page book (the message is the sheets').
          if (const FrameId child = FrameGetChild(kind, (int32_t)(w[1] % 2));
              child && (op & 0x40) && FrameHasClass(child, BookSheetProc)) {
            const int32_t page = (int32_t)Take<int8_t>(&data, &size);
            FrameSendMessage(child, BOOK_SHEET_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)(uint32_t)page), nullptr);
          }
        }
        break;
      default:
        if (S().items.count(w[0]))
          S().items[w[0]].mask = Take<uint32_t>(&data, &size);
        break;
    }
    CheckContext();
  }
  gmframes::Stop(prop);
}

void Check(const BookTurnState& s) {
  if (s.m_pageFront >= s.m_pageCount && s.m_pageCount > 0)
    __builtin_trap();
  if (s.m_sheets[0].front == s.m_sheets[1].front)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte splits the rest between the rules and the reader.
  const uint8_t  split      = Take<uint8_t>(&data, &size);
  const size_t   rulesSize  = size * split / 256;
  const uint8_t* readerData = data + rulesSize;
  const size_t   readerSize = size - rulesSize;
  size                      = rulesSize;
  ConstItemBookPage pages[40];
  const uint8_t     defs = Take<uint8_t>(&data, &size) % 40;
  for (uint32_t i = 0; i < defs; ++i)
    pages[i] = {Take<int32_t>(&data, &size), i, Take<uint8_t>(&data, &size), Take<uint32_t>(&data, &size)};
  ConstItemBook book = {Take<uint32_t>(&data, &size), Take<uint32_t>(&data, &size), 0, 100298, 0, pages,
                        pages + defs};
  const uint32_t id   = Take<uint32_t>(&data, &size);
  const uint32_t mask = Take<uint32_t>(&data, &size);
  BookContext    c    = BookContextEmpty();
  const bool     open = BookContextMake(5, id, mask, id < 64 ? &book : nullptr, &c);
  if (open) {
    if (c.bookDef.pageCount != defs + 1u || c.bookDef.bookType >= BOOK_TYPES)
      __builtin_trap();
    for (uint32_t p = 0; p < 64; ++p)
      if (BookPagePresent(c, p) && p && !BookPageDef(&book, p))
        __builtin_trap();
  }
  const int32_t page = BookFindPageOfModel(&book, Take<int32_t>(&data, &size));
  if (page == 0 || page > 0x7FFFFFFF)
    __builtin_trap();
  BookTurnState s;
  BookTurnInit(&s);
  BookResetToPage(&s, 0, (int32_t)c.bookDef.pageCount, open);
  BookCipherAnim a;
  BookCipherInit(&a);
  while (size) {
    const uint8_t op = Take<uint8_t>(&data, &size);
    const float   x  = Take<float>(&data, &size);
    const float   y  = Take<float>(&data, &size);
    const int32_t n  = Take<int8_t>(&data, &size);
    switch (op % 10) {
      case 0: BookTurnPress(&s, x, y, (uint32_t)n * 100u); break;
      case 1: BookTurnMove(&s, x); break;
      case 2: BookTurnRelease(&s, x, y, (uint32_t)n * 100u); break;
      case 3: BookJumpToPage(&s, n); break;
      case 4: BookTurnToPage(&s, n, op & 0x10); break;
      case 5: BookTurnSetPageCount(&s, n, open); break;
      case 6: BookResetToPage(&s, n, s.m_pageCount, open); break;
      case 7: {
        const BookSheetLayout l = BookSheetGetLayout(x, op >> 7, (op >> 5) & 3);
        if (l.halvesShown && !(l.left.w >= 0) && std::isfinite(x))
          __builtin_trap();
        BookPageRange r0{}, r1{};
        BookTocRanges((uint32_t)n, &r0, &r1);
        if (r0.min > r0.max || r1.min > r1.max)
          __builtin_trap();
        break;
      }
      case 8:
        if (op & 0x80)
          BookCipherFold(&a);
        BookCipherStep(&a, std::fabs(x) < 10.0f ? std::fabs(x) : 0.016f, op & 0x40);
        BookCipherGetLayout(a.current, 512, 490);
        break;
      default: {
        const float dt = std::isfinite(x) && std::fabs(x) < 1.0f ? std::fabs(x) : 1.0f / 60.0f;
        BookTurnStep(&s, dt);
        BookTurnAssignSheets(&s, open);
        break;
      }
    }
    if (open)
      Check(s);
  }
  RunReader(readerData, readerSize);
  return 0;
}
