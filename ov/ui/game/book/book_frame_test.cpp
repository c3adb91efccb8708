// The book reader window on the frame system over the recording graphics
// back end; the item client, the close key's rule, the art loader, the
// agent's sound and the four book kinds are doubles (testing/book_doubles)
// that record what they are asked. The book table is the real one (book 1: a two-page
// book of 10 pages, book 0 and 6: single sheets, book 2: a cipher book).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/gr.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/book/testing/book_doubles.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uiart.h"

using book_doubles::S;

namespace {

// Book items of the test: 10 the two-page book 1 with pages 1 and 3; 11 a
// second two-page book (19); 12 the cipher book 2; 13 without details; 14
// naming no book; 15 naming book 9 (type 4); 16 with mask bits beyond the
// pages. Page items: 20 is page 2 of book 1 (model 2044), 21 page 3 (3818).
class BookTest : public testing::Test {
 protected:
  void SetUp() override {
    S()       = book_doubles::State();
    S().items = {
        {10, {true, 1, 0x5, 500}},  {11, {true, 19, 0, 501}},  {12, {true, 2, 0, 502}},
        {13, {false, 1, 0, 503}},   {14, {true, ITEM_BOOKS, 0, 504}}, {15, {true, 9, 0, 505}},
        {16, {true, 1, 0xFFFFFFFF, 506}}, {20, {true, 0, 0, 2044}}, {21, {true, 0, 0, 3818}},
    };
    S().inventory = {10, 11, 12, 20, 21};
    m_root        = gmframes::Start(&m_prop);
    m_reader      = FrameCreate(m_root, 32, 10, BookProc, 0, L"Book");
  }
  void TearDown() override { gmframes::Stop(m_prop); }

  void Open(uint32_t item, uint32_t sound = 0) {
    uint32_t req[2] = {item, sound};
    FrameSendMessage(m_reader, BOOK_MSG_OPEN, req, nullptr);
  }
  FrameId Kind() const { return FrameGetChild(m_reader, BOOK_CHILD_KIND); }
  std::vector<uint32_t>& KindMsgs() { return S().kindMessages[Kind()]; }
  void Notify(uint32_t id, uint32_t value) { FrameNotify(Kind(), id, value, nullptr); }
  void Ui(uint32_t msg, uint32_t w0, uint32_t w1 = 0) {
    uint32_t w[2] = {w0, w1};
    FrameBroadcastMessage(msg, w, nullptr);
  }

  PropContext* m_prop   = nullptr;
  FrameId      m_root   = 0;
  FrameId      m_reader = 0;
};

TEST_F(BookTest, OpenToggleAndReuse) {
  Open(10, 4444);
  ASSERT_TRUE(Kind());
  EXPECT_TRUE(FrameHasClass(Kind(), BookPagesProc));
  EXPECT_EQ(KindMsgs(), std::vector<uint32_t>{BOOK_MSG_OPEN});
  EXPECT_EQ(S().sounds, std::vector<uint32_t>{4444});
  const BookContext* c = BookGetContext();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->item, 10u);
  EXPECT_EQ(c->bookId, 1u);
  EXPECT_EQ(c->bookDef.pageCount, 11u);
  EXPECT_EQ(c->bookDef.pageMask, 0x5u);
  // Another book of the same type keeps the kind's frame.
  const FrameId kind = Kind();
  Open(11);
  EXPECT_EQ(Kind(), kind);
  EXPECT_EQ(BookGetContext()->item, 11u);
  // A book of another type replaces it.
  Open(12);
  EXPECT_NE(Kind(), kind);
  EXPECT_TRUE(FrameHasClass(Kind(), BookCipherProc));
  // The toggle on the book shown closes the window.
  Open(12);
  EXPECT_FALSE(FrameIsValid(m_reader));
  EXPECT_EQ(BookGetContext(), nullptr);
}

TEST_F(BookTest, ServerDataRefusedOrMended) {
  Open(13);  // no details yet
  EXPECT_FALSE(Kind());
  Open(14);  // no book
  Open(15);  // a row of no book type
  Open(999);  // no such item
  EXPECT_FALSE(Kind());
  EXPECT_TRUE(FrameIsValid(m_reader));
  EXPECT_EQ(BookGetContext()->item, 0u);
  Open(10);
  const FrameId kind = Kind();
  Open(15);  // refused: the book shown stays
  EXPECT_EQ(Kind(), kind);
  EXPECT_EQ(BookGetContext()->item, 10u);
  Open(16);
  EXPECT_EQ(BookGetContext()->bookDef.pageMask, 0x3FFu);  // ten pages
}

TEST_F(BookTest, UiMessages) {
  Open(10);
  // Another item came or went: the kind refreshes its page states.
  Ui(BOOK_UI_ITEM_ADDED, 20);
  Ui(BOOK_UI_ITEM_REMOVED, 0, 20);
  // The book's record changed: re-read, keep the position.
  S().items[10].mask = 0x7;
  Ui(BOOK_UI_ITEM_CHANGED, 10);
  Ui(BOOK_UI_ITEM_CHANGED, 11);  // another item: nothing
  EXPECT_EQ(KindMsgs(), (std::vector<uint32_t>{BOOK_MSG_OPEN, BOOK_MSG_BAGS, BOOK_MSG_BAGS, BOOK_MSG_REFRESH}));
  EXPECT_EQ(BookGetContext()->bookDef.pageMask, 0x7u);
  EXPECT_TRUE(S().sounds.empty());
  // The book item leaves the inventory: the window closes.
  Ui(BOOK_UI_ITEM_REMOVED, 0, 10);
  EXPECT_FALSE(FrameIsValid(m_reader));
}

TEST_F(BookTest, ServerClosesTheBookWithItsSound) {
  Open(10);
  Ui(BOOK_UI_BOOK_CLOSED, 5555);
  EXPECT_FALSE(FrameIsValid(m_reader));
  EXPECT_EQ(S().sounds, std::vector<uint32_t>{5555});
}

TEST_F(BookTest, CloseKey) {
  EXPECT_EQ(S().closeKeyUpdates, 1u);  // on create
  Ui(BOOK_UI_PREF_FLAG, 23, 1);
  EXPECT_EQ(S().closeKeyUpdates, 1u);
  Ui(BOOK_UI_PREF_FLAG, UI_PREF_FLAG_NO_CLOSE_KEY, 1);
  EXPECT_EQ(S().closeKeyUpdates, 2u);
  FrameKeyRecord other{8, 0, 0};
  IFrame::Send(IFrame::Get(m_reader), FRAME_MSG_KEY_DOWN, &other, nullptr);
  EXPECT_TRUE(FrameIsValid(m_reader));
  FrameKeyRecord key{UI_KEY_CANCEL, 0, 0};
  IFrame::Send(IFrame::Get(m_reader), FRAME_MSG_KEY_DOWN, &key, nullptr);
  EXPECT_FALSE(FrameIsValid(m_reader));
}

TEST_F(BookTest, PageRequests) {
  Open(10);
  EXPECT_EQ(BookGetPageItem(2), 20u);
  EXPECT_EQ(BookGetPageItem(3), 21u);
  EXPECT_EQ(BookGetPageItem(4), 0u);   // not in the inventory
  EXPECT_EQ(BookGetPageItem(1), 0u);   // a page of no item
  EXPECT_EQ(BookGetPageItem(0), 0u);   // the contents
  EXPECT_EQ(BookGetPageItem(11), 0u);  // beyond the book
  EXPECT_EQ(BookFindPageOfItem(21), 3);
  EXPECT_EQ(BookFindPageOfItem(11), -1);
  EXPECT_EQ(BookGetPageDefCount(), 10u);
  struct Case {
    uint32_t    notify, page;
    const char* sent;
  };
  const Case cases[] = {
      {BOOK_NOTIFY_USE, 0, "99 10"},
      {BOOK_NOTIFY_INSERT, 2, "100 10 20 1"},
      {BOOK_NOTIFY_INSERT, 4, nullptr},  // its item is not in the inventory
      {BOOK_NOTIFY_INSERT, 0, nullptr},  // the contents
      {BOOK_NOTIFY_INSERT, 11, nullptr},
      {BOOK_NOTIFY_TAKE_OUT, 3, "101 10 2 -1 -1"},
      {BOOK_NOTIFY_TAKE_OUT, 0, nullptr},
      {BOOK_NOTIFY_TAKE_OUT, 11, nullptr},
  };
  for (const Case& c : cases) {
    S().log.clear();
    Notify(c.notify, c.page);
    if (c.sent)
      EXPECT_EQ(S().log, std::vector<std::string>{c.sent}) << c.notify << " " << c.page;
    else
      EXPECT_TRUE(S().log.empty()) << c.notify << " " << c.page;
  }
  Notify(BOOK_NOTIFY_CLOSE, 0);
  EXPECT_FALSE(FrameIsValid(m_reader));
}

TEST_F(BookTest, ArtOfEachBookType) {
  struct Case {
    uint32_t              type;
    std::vector<uint32_t> files;
  };
  const Case cases[] = {
      {0, {329742, 329744, 329765, 329746, 332766, 332768, 332770}},
      {1, {332762, 329763, 335309, 329746}},
      {2, {}},
      {3, {329768}},
  };
  for (const Case& c : cases) {
    S().artLoaded.clear();
    S().artParams.clear();
    BookArtLoad(c.type);
    EXPECT_EQ(S().artLoaded, c.files) << c.type;
    for (const std::vector<uint32_t>& p : S().artParams)
      EXPECT_EQ(p, (std::vector<uint32_t>{48, 7, 402, 992}));
    for (uint32_t a = 0; a < BOOK_ART_FILES; ++a) {
      HGrMaterial m      = BookArtGetMaterial(a);
      const bool  loaded = std::find(c.files.begin(), c.files.end(), BookArtGetFileId(a)) != c.files.end();
      EXPECT_EQ(m != nullptr, loaded) << c.type << " art " << a;
      HandleRelease(m);
    }
  }
  EXPECT_EQ(BookArtGetMaterial(BOOK_ART_FILES), nullptr);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(BookArtGetSize(7, &w, &h));
  EXPECT_EQ(w, 512u);
  EXPECT_EQ(h, 512u);
  EXPECT_FALSE(BookArtGetSize(BOOK_ART_FILES, &w, &h));
  // Freed with the reader.
  FrameDestroy(m_reader);
  EXPECT_EQ(BookArtGetMaterial(6), nullptr);
}

TEST_F(BookTest, OneReaderAtATime) {
  const FrameId second = FrameCreate(m_root, 32, 11, BookProc, 0, L"Book2");
  uint32_t      req[2] = {10, 0};
  FrameSendMessage(second, BOOK_MSG_OPEN, req, nullptr);  // the second reader does nothing
  EXPECT_FALSE(FrameGetChild(second, BOOK_CHILD_KIND));
  EXPECT_EQ(BookGetContext()->item, 0u);
  FrameDestroy(second);
  ASSERT_TRUE(BookGetContext());  // the first reader's context stays
  Open(10);
  EXPECT_TRUE(Kind());
}

}  // namespace
