// The book reader window: holds one book at a time in its context, opens,
// toggles, refreshes and closes it, runs the book-kind frame of its type
// and sends the kinds' page requests to the item client.
#include <new>

#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Runs one book reader for the whole program around a single shared context. BookProc allocates
// that context on create and frees it on destroy, and the free functions below read it. Open
// builds the new state in a copy, commits it, then reuses or replaces the child frame whose
// procedure sits in this table at the book's type, and tells it to open or refresh. Kinds answer
// with notifications, which OnNotify checks against the current book before it calls the item
// client. UI messages take a second path, ending in a refresh, a message to the kind or a close.
constexpr FrameProc kBookProcs[BOOK_TYPES] = {BookPagesProc, BookCipherProc, BookAlbumProc, BookSheetOneProc};
constexpr uint32_t  kKindStyle = 512;
constexpr uint32_t  kInventoryMax = 512;
constexpr uint32_t  kMovePageLimit = 18;  // pages the item client moves out of a book

BookContext* s_context;
FrameId      s_reader;  // the frame the context belongs to

// BookProc registers these on create and OnUiMessage has a case for each, so a new message needs
// both.
const uint32_t kUiMessages[] = {BOOK_UI_ITEM_ADDED, BOOK_UI_ITEM_REMOVED, BOOK_UI_BOOK_CLOSED, BOOK_UI_ITEM_CHANGED,
                                BOOK_UI_PREF_FLAG};

void UpdateCloseKey(FrameId frame) { UiCtlDlgUpdateCloseKey(frame, true, true); }

// The book type child 0 runs (BOOK_TYPES: none).
uint32_t RunningType(FrameId frame) {
  const FrameId kind = FrameGetChild(frame, BOOK_CHILD_KIND);
  if (!kind)
    return BOOK_TYPES;
  // The type is not stored anywhere; it is recovered by testing the child's class against the
  // procedure table.
  for (uint32_t t = 0; t < BOOK_TYPES; ++t)
    if (FrameHasClass(kind, kBookProcs[t]))
      return t;
  return BOOK_TYPES;
}

void SendToKind(FrameId frame, uint32_t msg) {
  if (const FrameId kind = FrameGetChild(frame, BOOK_CHILD_KIND))
    FrameSendMessage(kind, msg, nullptr, nullptr);
}

// Serves both the player's open (toggle true) and the silent re-read after an item change (toggle
// false, sound 0).
void Open(FrameId frame, uint32_t item, bool toggle, uint32_t sound) {
  if (!s_context || frame != s_reader)
    return;
  const bool detailed = item && ItemCliIsDetailed(item);
  switch (BookOpenDecide(s_context->item, item, detailed, toggle)) {
    case BOOK_OPEN_REFUSE: return;
    case BOOK_OPEN_CLOSE: FrameClose(frame); return;
    case BOOK_OPEN_SHOW: break;
  }
  const uint32_t bookId = ItemCliGetBook(item);
  // Work on a copy, so that a failing BookContextMake leaves the book on show untouched.
  BookContext    next   = *s_context;
  if (!BookContextMake(item, bookId, ItemCliGetBookValue(item), ConstItemFindBook(bookId), &next))
    return;
  if (sound)
    BookPlayAgentSound(sound);
  *s_context          = next;
  // The context is committed before the kind hears of it, because the kind reads its page count
  // through BookGetContext while handling the message sent below.
  const uint32_t type = next.bookDef.bookType;
  if (!BookKindReused(RunningType(frame), type)) {
    // Old and new kind share the child code BOOK_CHILD_KIND, so the old frame goes before the new
    // one is made.
    if (const FrameId old = FrameGetChild(frame, BOOK_CHILD_KIND))
      FrameDestroy(old);
    if (!FrameCreate(frame, kKindStyle, BOOK_CHILD_KIND, kBookProcs[type], 0, nullptr))
      return;
  }
  // BOOK_MSG_OPEN sends the two-page book back to its contents; BOOK_MSG_REFRESH updates its page
  // count and resends its sheets.
  SendToKind(frame, toggle ? BOOK_MSG_OPEN : BOOK_MSG_REFRESH);
}

void OnNotify(FrameId frame, const FrameNotifyRecord& n) {
  if (n.childCode != BOOK_CHILD_KIND || !s_context || frame != s_reader)
    return;
  const uint32_t book  = s_context->item;
  const uint32_t count = s_context->bookDef.pageCount;
  switch (n.notifyId) {
    case BOOK_NOTIFY_CLOSE: FrameClose(frame); break;
    case BOOK_NOTIFY_USE:
      if (book)
        ItemCliBookAction(book);
      break;
    case BOOK_NOTIFY_TAKE_OUT:
      // Book pages count from 1 and the client's from 0. Page 18 becomes index 17 and passes, page
      // 19 becomes 18 and is dropped, and page 0 wraps to a huge value that fails the limit.
      if (book && BookPageRequestValid(n.value, count) && n.value - 1 < kMovePageLimit)
        ItemCliMovePageToBag(book, n.value - 1, -1, (uint32_t)-1);
      break;
    case BOOK_NOTIFY_INSERT:
      if (book && BookPageRequestValid(n.value, count))
        if (const uint32_t page = BookGetPageItem(n.value))
          ItemCliApplyItemToItem(book, page, n.value - 1);
      break;
  }
}

bool OnUiMessage(FrameId frame, uint32_t msg, const uint32_t* w) {
  if (frame != s_reader)
    return false;
  switch (msg) {
    case BOOK_UI_ITEM_ADDED: SendToKind(frame, BOOK_MSG_BAGS); return true;
    case BOOK_UI_ITEM_REMOVED:
      // The removed item is in the second word here, while BOOK_UI_ITEM_CHANGED has its item in
      // the first. Testing the held item for zero keeps an empty reader from matching a zero word.
      if (w && s_context && s_context->item && w[1] == s_context->item)
        FrameClose(frame);
      else
        SendToKind(frame, BOOK_MSG_BAGS);
      return true;
    case BOOK_UI_BOOK_CLOSED:
      if (w && w[0])
        BookPlayAgentSound(w[0]);
      FrameClose(frame);
      return true;
    case BOOK_UI_ITEM_CHANGED:
      if (w && s_context && s_context->item && w[0] == s_context->item)
        Open(frame, w[0], false, 0);
      return true;
    case BOOK_UI_PREF_FLAG:
      if (w && w[0] == UI_PREF_FLAG_NO_CLOSE_KEY)
        UpdateCloseKey(frame);
      return true;
  }
  return false;
}

}  // namespace

// Null while no reader exists; a reader that has not opened a book yet gives the context made by
// BookContextEmpty.
const BookContext* BookGetContext() { return s_context; }

const ConstItemBook* BookGetDef() {
  return s_context && s_context->bookId < ITEM_BOOKS ? ConstItemFindBook(s_context->bookId) : nullptr;
}

// pageCount includes the contents page, so 13 gives 12 definitions; 0 stays 0 instead of wrapping.
uint32_t BookGetPageDefCount() { return s_context && s_context->bookDef.pageCount ? s_context->bookDef.pageCount - 1 : 0; }

namespace {
// The inventory items of page n's item model, in order, until `visit` says stop.
template <class F>
void ForPageItems(uint32_t page, F visit) {
  // The visitor returns true to go on and false to stop. A page whose model is -1 matches no item.
  const ConstItemBookPage* def = BookPageDef(BookGetDef(), page);
  if (!def || def->model == -1 || !ItemCliHasInventory())
    return;
  uint32_t ids[kInventoryMax], count = 0;
  ItemCliGetAllItems(ItemCliGetInventoryAgent(), kInventoryMax, ids, &count);
  // The loop is bounded by the array as well as by the reported count, and each id is validated
  // before its data is read.
  for (uint32_t i = 0; i < count && i < kInventoryMax; ++i)
    if (ItemCliValidate(ids[i]) && ItemCliGetData(ids[i])->modelFileId == (uint32_t)def->model && !visit(ids[i]))
      return;
}
}  // namespace

uint32_t BookGetPageItem(uint32_t page) {
  uint32_t found = 0;
  ForPageItems(page, [&](uint32_t id) {
    found = id;
    return false;
  });
  return found;
}

bool BookItemIsPage(uint32_t item, uint32_t page) {
  bool found = false;
  ForPageItems(page, [&](uint32_t id) {
    found = id == item;
    return !found;
  });
  return found;
}

// Goes the other way from BookGetPageItem, from an item's model to its page; -1 for item 0 or one
// the client does not validate.
int32_t BookFindPageOfItem(uint32_t item) {
  if (!item || !ItemCliValidate(item))
    return -1;
  return BookFindPageOfModel(BookGetDef(), (int32_t)ItemCliGetData(item)->modelFileId);
}

int BookProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // A second reader stays a bare frame: s_reader still names the first, so the owner checks in
      // Open, OnNotify and OnUiMessage ignore it, and its destroy leaves the context alone.
      if (s_context) {
        LogMsg(1, "Book: a second reader refused");
        break;
      }
      s_context = new (std::nothrow) BookContext(BookContextEmpty());
      if (!s_context)
        break;
      s_reader = frame;
      for (uint32_t msg : kUiMessages)
        FrameRegisterMessage(frame, msg);
      UpdateCloseKey(frame);
      FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
      break;
    case FRAME_MSG_DESTROY:
      if (frame == s_reader) {
        // The two-page kind loads art on create but does not free it on destroy, so the art
        // outlasts a change of kind and goes with the reader.
        BookArtFree();
        delete s_context;
        s_context = nullptr;
        s_reader  = 0;
      }
      break;
    case FRAME_MSG_KEY_DOWN: {
      const auto* k = static_cast<const FrameKeyRecord*>(data);
      if (k && k->key == UI_KEY_CANCEL) {
        FrameClose(frame);
        return 1;
      }
      break;
    }
    case FRAME_MSG_CHILD_NOTIFY:
      if (data)
        OnNotify(frame, *static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      // The book kind at its own size, in the middle of the reader.
      if (const auto* a = static_cast<const FrameArrangeRecord*>(data))
        if (const FrameId kind = FrameGetChild(frame, BOOK_CHILD_KIND)) {
          // A kind 500 wide in a reader 600 wide starts at x 50; one wider than the reader gets a
          // negative origin and overhangs both sides equally.
          FramePoint size{0, 0};
          FrameMeasureUnbounded(&size, kind);
          FrameSetRectOrigin(kind, FramePoint{(a->clientWidth - size.x) / 2, (a->clientHeight - size.y) / 2}, size);
        }
      return 1;
    case BOOK_MSG_OPEN:
      // The first word is the item, the second the sound to play, with 0 for silence.
      if (const auto* r = static_cast<const uint32_t*>(data))
        Open(frame, r[0], true, r[1]);
      return 1;
    default:
      if (hdr->msgId >= 0x10000000u && OnUiMessage(frame, hdr->msgId, static_cast<const uint32_t*>(data)))
        return 1;
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

BookPageInfo BookGetPageInfo(uint32_t page) {
  BookPageInfo info{};
  info.page = page;
  if (!s_context)
    return info;
  info.present = BookPagePresent(*s_context, page);
  // The contents page has no item, definition or server text, so only its number and presence are
  // filled in.
  if (page == PAGE_INDEX_TOC)
    return info;
  info.item = BookGetPageItem(page);
  info.def  = BookPageDef(BookGetDef(), page);
  const uint32_t book = s_context->item;
  if (book && ItemCliValidate(book) && ItemCliIsDetailed(book)) {
    const wchar_t* texts[4] = {};
    if (ItemCliGetBookPage(book, page - 1, texts)) {
      // An empty text is no text; a server text that is not well-formed
      // coded text is none either (the text controls would choke on it).
      const wchar_t** fields[4] = {&info.title, &info.missingTitle, &info.body, &info.cipherText};
      for (uint32_t t = 0; t < 4; ++t) {
        const bool valid = texts[t] && texts[t][0] && TextValidateCoded(texts[t]);
        if (texts[t] && texts[t][0] && !valid)
          LogMsg(1, "Book: text %u of page %u of book %u is no coded text", t, page, s_context->bookId);
        *fields[t] = valid ? texts[t] : nullptr;
      }
    }
  }
  return info;
}

const wchar_t* BookGetItemName() {
  const uint32_t book = s_context ? s_context->item : 0;
  return book && ItemCliValidate(book) ? ItemCliComposeName(book, 0, 0) : nullptr;
}

// A missing page prefers its own missing title and falls back to the normal one, so the result can
// be null when neither text is there.
const wchar_t* BookGetPageCaption(const BookPageInfo& info) {
  if (info.page == PAGE_INDEX_TOC)
    return TextEncode(71972);
  if (!info.present && info.missingTitle)
    return info.missingTitle;
  return info.title;
}

// On false, `out` is left as it was.
bool BookPageImageOf(uint32_t page, bool grey, uint32_t sizeKind, BookImageMsg* out) {
  const ConstItemBookPage* def = BookPageDef(BookGetDef(), page);
  if (!def || !def->fileId)
    return false;
  *out = BookImageMsg{(def->kind & BOOK_PAGE_UI_TEXTURE) ? 0u : 1u, def->fileId, sizeKind, grey ? 1u : 0u};
  return true;
}
