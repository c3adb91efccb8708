// uihost_run's book case ("book-read"), against the realm's outpost world
// with its books on (net/realm/realmbook.cpp): the test account logs in and
// character select plays Bram. In the outpost the two-page book (item 60)
// opens as the game view opens a book the server names (UI message
// 0x100000f2). Then, with the system's mouse: the insert icon of contents
// row 3 (its item is in the backpack: request 100); the caption of row 2
// (a jump of two leaves); a page corner pressed and dragged across the
// spread (held in the middle for a picture, then released: one leaf); the
// contents button; row 10's caption (a long jump); page 10's remove button
// (request 101: the page goes into the backpack, and the book shows it
// missing with its insert button). Then the cipher book (61), the album
// (62) and the single sheet (63) open in turn, and its close button closes
// the reader. The log gets:
//   book kind K                     the book kind's type after each open
//   book mask M                     the book's page mask after the insert, after the take-out
//   book page P                     the page shown after each turn
//   book turning F W                mid-turn: the fold's x and the turning sheet's halves shown
//   book insert shown S             page 10's insert button after the take-out
//   book new item I M               the new page item and its model
//   book closed C                   whether the close button closed the reader
// Pictures: "book-contents", "book-spread" (page 2), "book-turn" (mid-turn),
// "book-cipher" (unfolded), "book-album", "book-sheet".
#include <windows.h>

#include <cstring>

#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "ov/char/charcli.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/testing/uihost_cases.h"
#include "ov/ui/uigame.h"

namespace {

enum : uint32_t {
  TICKS_MAX = 260, PLAYER = 100, READER = 10, BOOK_PAGES = 60, BOOK_CIPHER = 61, BOOK_ALBUM = 62, BOOK_SHEET = 63,
  NEW_PAGE_ITEM = 900,
};

unsigned s_openAt;
bool     s_pictured;

FrameId View() {
  FrameId game = UiHostGameFrame();
  return game ? FrameGetChild(game, CONTROL_GAME_VIEW) : 0;
}
FrameId Reader() { return View() ? FrameGetChild(View(), READER) : 0; }
FrameId Kind() { return Reader() ? FrameGetChild(Reader(), BOOK_CHILD_KIND) : 0; }

const BookTurnState* Turn() {
  const BookTurnState* t = nullptr;
  if (Kind())
    FrameSendMessage(Kind(), BOOK_PAGES_MSG_GET_TURN, nullptr, &t);
  return t;
}
// The resting spread's sheet (layer -1) and its halves: 0 left, 1 right,
// 4 and 5 the contents.
FrameId FrontSheet() {
  for (int32_t i = 0; i < 2; ++i)
    if (FrameId s = Kind() ? FrameGetChild(Kind(), i) : 0; s && FrameGetLayer(s) == -1)
      return s;
  return 0;
}
FrameId Half(int32_t code) {
  const FrameId host = FrontSheet() ? FrameGetChild(FrontSheet(), code) : 0;
  return host ? FrameGetChild(host, 0) : 0;
}
FrameId TocRow(int32_t page) {
  const FrameId half = Half(page < 10 ? 4 : 5);
  const FrameId view = half ? FrameGetChild(half, 2) : 0;
  FrameId       list = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  return list ? FrameGetChild(list, page) : 0;
}

void Open(uint32_t book) {
  uint32_t words[2] = {book, 0};
  FrameBroadcastMessage(UI_MSG_ITEM_BOOK_OPEN, words, nullptr);
}

void Click(FrameId frame) {
  if (!frame) {
    LogMsg(1, "uihost: book nothing to click");
    return;
  }
  const POINT p = UiHostScreenPoint(frame, 0.5f, 0.5f);
  UiHostMouse(0, p);
  UiHostMouse(MOUSEEVENTF_LEFTDOWN, p);
  UiHostMouse(MOUSEEVENTF_LEFTUP, p);
}

// A point of the book, as fractions of it across and up.
POINT BookPoint(float fx, float fy) { return UiHostScreenPoint(Kind(), fx, fy); }

void LogKind() {
  const FrameProc procs[4] = {BookPagesProc, BookCipherProc, BookAlbumProc, BookSheetOneProc};
  int kind = -1;
  for (int k = 0; k < 4; ++k)
    if (Kind() && FrameHasClass(Kind(), procs[k]))
      kind = k;
  LogMsg(1, "uihost: book kind %d", kind);
}
void LogPage() {
  const BookTurnState* t = Turn();
  LogMsg(1, "uihost: book page %d", t ? t->m_pageFront : -1);
}
void LogMask() {
  const BookContext* c = BookGetContext();
  LogMsg(1, "uihost: book mask 0x%x", c ? c->bookDef.pageMask : 0u);
}

// The picture of the book with its buttons beside it.
void Picture(const char* name) {
  static const char* s_name;
  s_name     = name;
  s_pictured = false;
  UiHostWhenArtReady([] {
    MathRect r{};
    if (Kind())
      FrameGetRect(&r, Kind());
    r.x0 -= 64;
    r.x1 += 64;
    r.y0 -= 8;
    r.y1 += 8;
    UiHostPicture(s_name, &r, 1);
    s_pictured = true;
  });
}
// Holds the case's steps until the picture is taken (the same step again):
// asked for once the art is in, and read from the next frame drawn.
bool Held() {
  if (s_pictured && !UiHostPicturePending())
    return false;
  ++s_openAt;
  return true;
}

}  // namespace

UiHostCaseStep UiHostBookCase(const char* name, unsigned tick) {
  bool                 inPlay;
  const UiHostCaseStep start = UiHostPlayCaseStart(name, "book-read", tick, TICKS_MAX, L"UiHostBook", L"Bram", &inPlay);
  if (!inPlay)
    return start;
  if (!s_openAt) {
    if (!View() || CharCliAgentGetControlled() != PLAYER || !ItemCliGetInventoryAgent() ||
        !ItemCliValidate(BOOK_PAGES) || !ItemCliIsDetailed(BOOK_PAGES))
      return UIHOST_CASE_GOES_ON;
    UiHostPointerKeep();
    Open(BOOK_PAGES);
    s_openAt = tick;
    return UIHOST_CASE_GOES_ON;
  }
  const unsigned t = tick - s_openAt;
  switch (t) {
    case 2:
      LogKind();
      Picture("book-contents");
      break;
    case 3:
      if (Held())
        break;
      // The insert icon of row 3: its page item is in the backpack.
      Click(FrameGetChild(TocRow(3), 0));
      break;
    case 6: LogMask(); break;
    // The caption of row 2: two leaves.
    case 7: Click(FrameGetChild(TocRow(2), 1)); break;
    case 11:
      LogPage();
      Picture("book-spread");
      break;
    case 12:
      if (Held())
        break;
      // A forward corner pressed and dragged to the middle of the spread.
      UiHostMouse(0, BookPoint(0.96f, 0.05f));
      UiHostMouse(MOUSEEVENTF_LEFTDOWN, BookPoint(0.96f, 0.05f));
      break;
    case 13: UiHostMouse(0, BookPoint(0.8f, 0.1f)); break;
    case 14: UiHostMouse(0, BookPoint(0.6f, 0.15f)); break;
    case 16: {
      const BookTurnState* turn = Turn();
      const BookSheetLayout l =
          turn ? BookSheetGetLayout(turn->m_position, 0, turn->m_direction) : BookSheetLayout{};
      LogMsg(1, "uihost: book turning %.0f %d", turn ? turn->m_position : -1.0f, l.halvesShown ? 1 : 0);
      Picture("book-turn");
      break;
    }
    case 17:
      if (Held())
        break;
      UiHostMouse(0, BookPoint(0.3f, 0.2f));
      break;
    case 18: UiHostMouse(MOUSEEVENTF_LEFTUP, BookPoint(0.2f, 0.2f)); break;
    case 21: LogPage(); break;
    // Back to the contents, then a long jump to page 10.
    case 22: Click(Kind() ? FrameGetChild(Kind(), 3) : 0); break;
    case 26: LogPage(); break;
    case 27: Click(FrameGetChild(TocRow(10), 1)); break;
    case 32: LogPage(); break;
    // Page 10 taken out onto the backpack.
    case 33: Click(FrameGetChild(Half(0), 0)); break;
    case 36: {
      LogMask();
      const FrameId insert = FrameGetChild(Half(1), 0);
      LogMsg(1, "uihost: book insert shown %d", insert && FrameIsVisible(insert) ? 1 : 0);
      const ItemCliData* d = ItemCliValidate(NEW_PAGE_ITEM) ? ItemCliGetData(NEW_PAGE_ITEM) : nullptr;
      LogMsg(1, "uihost: book new item %u %u", d ? NEW_PAGE_ITEM : 0u, d ? d->modelFileId : 0u);
      break;
    }
    // The cipher book, unfolded with its contents.
    case 37: Open(BOOK_CIPHER); break;
    case 40:
      LogKind();
      Picture("book-cipher");
      break;
    case 41:
      if (Held())
        break;
      Open(BOOK_ALBUM);
      break;
    case 43:
      LogKind();
      Picture("book-album");
      break;
    case 44:
      if (Held())
        break;
      Open(BOOK_SHEET);
      break;
    case 46:
      LogKind();
      Picture("book-sheet");
      break;
    case 47:
      if (Held())
        break;
      Click(Kind() ? FrameGetChild(Kind(), 0) : 0);
      break;
    case 49:
      LogMsg(1, "uihost: book closed %d", Reader() ? 0 : 1);
      UiHostPointerRestore();
      LogMsg(1, "uihost: book case done");
      return UIHOST_CASE_DONE;
    default: break;
  }
  return UIHOST_CASE_GOES_ON;
}
