#pragma once
// The book reader's parts: the reader window (`BookProc`, the game view's
// child "Book"), its book-kind frames, the art manager and the book
// utilities the kinds read.
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/book/bookrules.h"

enum : uint32_t {
  // Messages of the reader to its book-kind frame (child 0).
  BOOK_MSG_OPEN    = 70,  // a book was opened: show it from the start
  BOOK_MSG_REFRESH = 71,  // the book's item changed: keep the position
  BOOK_MSG_BAGS    = 72,  // an item came into or left a bag
  // Notifications of the book-kind frames to the reader.
  BOOK_NOTIFY_CLOSE    = 6,
  BOOK_NOTIFY_USE      = 7,
  BOOK_NOTIFY_TAKE_OUT = 8,  // value: the page
  BOOK_NOTIFY_INSERT   = 9,  // value: the page
  BOOK_CHILD_KIND      = 0,
  BOOK_ART_FILES       = 11,
};

// The reader's UI messages.
enum : uint32_t {
  BOOK_UI_ITEM_ADDED   = 0x100000EC,
  BOOK_UI_ITEM_REMOVED = 0x100000EF,  // word 1: the item
  BOOK_UI_BOOK_CLOSED  = 0x100000F1,  // word 0: a sound file id
  BOOK_UI_ITEM_CHANGED = 0x10000104,  // word 0: the item
  BOOK_UI_PREF_FLAG    = 0x1000013F,  // word 0: the flag preference
};

// Control message 70 of the game view: the book item and a sound file id.
struct BookOpenRequest {
  uint32_t item;
  uint32_t sound;
};

// The book kinds, by book type.
int BookPagesProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookCipherProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookAlbumProc(const FrameMsgHdr* hdr, void* data, void* result);
int BookSheetOneProc(const FrameMsgHdr* hdr, void* data, void* result);

// The sound of a file id played on the player's controlled agent.
void BookPlayAgentSound(uint32_t fileId);

// ---- the art manager: one material per art file of the book type
// Releases the materials and loads those of `bookType`.
void        BookArtLoad(uint32_t bookType);
void        BookArtFree();
// A duplicated handle of art `art`'s material (the caller releases it);
// null when not loaded for this book type or beyond the files (logged).
HGrMaterial BookArtGetMaterial(uint32_t art);
// The art file's size; false beyond the files.
bool        BookArtGetSize(uint32_t art, uint32_t* width, uint32_t* height);
uint32_t    BookArtGetFileId(uint32_t art);

// ---- the book utilities (the reader's context)
// The context of the reader; null without a reader.
const BookContext* BookGetContext();
// The row of the book shown; null without one.
const ConstItemBook* BookGetDef();
// The first inventory item for page n; 0 for the contents, pages beyond the
// book or none in the inventory.
uint32_t BookGetPageItem(uint32_t page);
uint32_t BookGetPageDefCount();
// The page of the book an item is (its model); -1 when none.
int32_t  BookFindPageOfItem(uint32_t item);
