// The book kinds on the frame system over the recording back end: the
// reader opens real book rows (book 1: a two-page book of 10 pages, book
// 25 one of 6, book 0 a single sheet, book 3 an album of 4 pages); the item
// client, the art loader, the sounds and the drag start are doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/const/const.h"
#include "ov/ui/game/book/bookint.h"
#include "ov/ui/game/book/testing/book_doubles.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/testing/gmframes.h"

using book_doubles::S;

namespace {

struct DragRecord {
  uint32_t              kind = 0;
  std::vector<uint32_t> payload;
  uint32_t              begun = 0;
};
DragRecord s_drag;
std::vector<std::pair<uint32_t, uint32_t>> s_iconMessages;  // {message, value}

}  // namespace

// The frame system's drag start, recorded.
void FrameDragBegin(FrameId, uint32_t, uint32_t, uintptr_t userValue, const void* data, uint32_t bytes) {
  s_drag.kind = (uint32_t)userValue;
  s_drag.payload.assign(static_cast<const uint32_t*>(data), static_cast<const uint32_t*>(data) + bytes / 4);
  ++s_drag.begun;
}

namespace {

int IconSpy(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == BOOK_ICON_MSG_STATE || hdr->msgId == BOOK_ICON_MSG_STYLE)
    s_iconMessages.push_back({hdr->msgId, (uint32_t)(uintptr_t)data});
  return FrameCallNextProc(hdr, data, result);
}

std::wstring SoundName(uint32_t file) {
  wchar_t name[3];
  FileIdToName(file, name);
  return name;
}

// Items: 10 book 1 with pages 1 and 3; 30 book 0 (single sheet) with page
// 1; 40 the album book 3 with page 1; 50 the cipher book 4 without pages;
// page items 20 (page 2 of book 1), 21 (page 3), 41 (page 2 of the album),
// 42 (page 1 of the album, not in the inventory), 51 (page 1 of the cipher
// book), 53 (its page 3).
class BookKindsTest : public testing::Test {
 protected:
  void SetUp() override {
    S()       = book_doubles::State();
    s_drag    = DragRecord();
    s_iconMessages.clear();
    S().items = {
        {10, {true, 1, 0x5, 500}},  {30, {true, 0, 0x11, 501}}, {40, {true, 3, 0x1, 502}},
        {20, {true, 0, 0, 2044}},   {21, {true, 0, 0, 3818}},   {41, {true, 0, 0, 4339}},
        {42, {true, 0, 0, 9999}},   {50, {true, 4, 0, 503}},    {51, {true, 0, 0, 4798}},
        {53, {true, 0, 0, 3603}},
    };
    S().inventory = {10, 30, 40, 20, 21, 41, 50, 51, 53};
    m_root        = gmframes::Start(&m_prop);
    TimeContextStart(TIME_EPOCH_FILETIME, 1000);
    m_reader      = FrameCreate(m_root, 32, 10, BookProc, 0, L"Book");
    FrameSetRectOrigin(m_reader, FramePoint{100, 20}, FramePoint{512, 450});
  }
  void TearDown() override { gmframes::Stop(m_prop); }

  void Open(uint32_t item) {
    uint32_t req[2] = {item, 0};
    FrameSendMessage(m_reader, BOOK_MSG_OPEN, req, nullptr);
  }
  FrameId Kind() const { return FrameGetChild(m_reader, BOOK_CHILD_KIND); }
  static int Raw(FrameId f, uint32_t msg, void* data, void* result = nullptr) {
    return IFrame::Send(IFrame::Get(f), msg, data, result);
  }
  void Tick(uint32_t frames) {
    for (uint32_t i = 0; i < frames && FrameIsValid(Kind()); ++i) {
      TimeContextAdvance(16);
      FrameElapsedRecord e{1.0f / 60, 1.0f / 60};
      Raw(Kind(), FRAME_MSG_TIME_ELAPSED, &e);
    }
  }
  void Click(float x, float y) {
    FrameMouseMsg m{0, 0, x, y, 1, 0, 0};
    Raw(Kind(), FRAME_MSG_MOUSE_DOWN, &m);
    Raw(Kind(), FRAME_MSG_MOUSE_UP, &m);
  }
  // The resting spread's sheet (layer -1) and the half in its host `code`.
  FrameId FrontSheet() const {
    for (int32_t i = 0; i < 2; ++i)
      if (FrameId s = FrameGetChild(Kind(), i); s && FrameGetLayer(s) == -1)
        return s;
    return 0;
  }
  static FrameId HalfOf(FrameId sheet, int32_t code) {
    const FrameId host = sheet ? FrameGetChild(sheet, code) : 0;
    return host ? FrameGetChild(host, 0) : 0;
  }
  static FrameId TocList(FrameId half) {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(half, 2))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  static FrameId TocList3(FrameId half) {
    FrameId list = 0;
    if (FrameId view = FrameGetChild(half, 3))
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  std::vector<std::wstring> Sounds() const { return S().uiSounds; }

  PropContext* m_prop   = nullptr;
  FrameId      m_root   = 0;
  FrameId      m_reader = 0;
};

TEST_F(BookKindsTest, ContentsRowsByPageState) {
  Open(10);
  ASSERT_TRUE(Kind());
  EXPECT_TRUE(FrameHasClass(Kind(), BookPagesProc));
  const FrameId sheet = FrontSheet();
  const FrameId left = HalfOf(sheet, 4), right = HalfOf(sheet, 5);
  ASSERT_TRUE(left && right);
  EXPECT_FALSE(HalfOf(sheet, 0));
  // Pages 1..9 on the left, 10 on the right.
  const FrameId leftList = TocList(left), rightList = TocList(right);
  for (int32_t p = 1; p <= 10; ++p) {
    EXPECT_EQ(FrameGetChild(p < 10 ? leftList : rightList, p) != 0, true) << p;
    EXPECT_FALSE(FrameGetChild(p < 10 ? rightList : leftList, p)) << p;
  }
  EXPECT_FALSE(FrameGetChild(leftList, 0));
  // The row icons: present; missing with its item; missing without.
  struct Case {
    int32_t  page;
    uint32_t style, state;
    bool     enabled;
  };
  const Case cases[] = {{1, 3, 0, false}, {2, 4, 3, true}, {4, 5, 3, false}};
  for (const Case& c : cases) {
    const FrameId row  = FrameGetChild(leftList, c.page);
    const FrameId icon = FrameGetChild(row, 0);
    ASSERT_TRUE(icon);
    FrameSubclass(icon, IconSpy, 0);
    s_iconMessages.clear();
    FrameSendMessage(row, BOOK_ROW_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)c.page), nullptr);
    EXPECT_EQ(s_iconMessages, (std::vector<std::pair<uint32_t, uint32_t>>{{BOOK_ICON_MSG_STYLE, c.style},
                                                                          {BOOK_ICON_MSG_STATE, c.state}}))
        << c.page;
    EXPECT_EQ(FrameIsEnabled(icon), c.enabled) << c.page;
  }
  // The icon of a missing page with its item inserts it (message 100).
  FrameNotify(FrameGetChild(FrameGetChild(leftList, 2), 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(S().log, std::vector<std::string>{"100 10 20 1"});
}

TEST_F(BookKindsTest, InsertButtonOnlyWithThePageItem) {
  Open(10);
  const FrameId sheet = FrontSheet();
  struct Case {
    uint32_t page;
    bool     insert, missingText;
  };
  const Case cases[] = {{2, true, true}, {4, false, true}, {3, false, false}};
  for (const Case& c : cases) {
    FrameSendMessage(sheet, BOOK_SHEET_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)c.page), nullptr);
    EXPECT_FALSE(HalfOf(sheet, 4));
    const FrameId right = HalfOf(sheet, 1);
    ASSERT_TRUE(right);
    EXPECT_EQ(FrameIsShown(FrameGetChild(right, 0)), c.insert) << c.page;   // the insert button
    EXPECT_EQ(FrameIsShown(FrameGetChild(right, 4)), c.insert) << c.page;   // its label
    EXPECT_EQ(FrameIsShown(FrameGetChild(right, 6)), c.missingText) << c.page;
  }
  // The insert button of page 2 asks for its item (message 100).
  FrameSendMessage(sheet, BOOK_SHEET_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)2), nullptr);
  FrameNotify(FrameGetChild(HalfOf(sheet, 1), 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(S().log, std::vector<std::string>{"100 10 20 1"});
  // The page item leaves the inventory: the button goes with the bag change.
  S().inventory = {10, 21};
  FrameBroadcastMessage(BOOK_UI_ITEM_ADDED, nullptr, nullptr);
}

TEST_F(BookKindsTest, CornerClickTurnsOneLeaf) {
  Open(10);
  ASSERT_TRUE(HalfOf(FrontSheet(), 4));
  // A back corner on the first spread is refused.
  Click(10, 10);
  Tick(60);
  EXPECT_TRUE(HalfOf(FrontSheet(), 4));
  EXPECT_TRUE(Sounds().empty());
  // The forward lower corner: one leaf, its sound.
  Click(500, 10);
  Tick(90);
  EXPECT_EQ(Sounds(), std::vector<std::wstring>{SoundName(BOOK_SOUND_LEAF)});
  const FrameId front = FrontSheet();
  EXPECT_FALSE(HalfOf(front, 4));
  ASSERT_TRUE(HalfOf(front, 0) && HalfOf(front, 1));
  // The two sheets never show the same spread.
  EXPECT_NE(FrameGetChild(Kind(), 0) == front ? FrameGetChild(Kind(), 1) : FrameGetChild(Kind(), 0), front);
  // The left half of page 1 (present, kind bit 2): its remove button takes it out (101).
  const FrameId remove = FrameGetChild(HalfOf(front, 0), 0);
  ASSERT_TRUE(remove);
  EXPECT_TRUE(FrameIsShown(remove));
  FrameNotify(remove, CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(S().log, std::vector<std::string>{"101 10 0 -1 -1"});
}

TEST_F(BookKindsTest, JumpFromTheContentsAndShrinkingBook) {
  Open(10);
  const FrameId list = TocList(HalfOf(FrontSheet(), 5));
  ASSERT_TRUE(FrameGetChild(list, 10));
  // The caption of row 10: a jump of ten, one riffle.
  FrameNotify(FrameGetChild(FrameGetChild(list, 10), 1), CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
  Tick(300);
  EXPECT_EQ(Sounds(), std::vector<std::wstring>{SoundName(BOOK_SOUND_RIFFLE)});
  EXPECT_FALSE(HalfOf(FrontSheet(), 4));
  EXPECT_TRUE(HalfOf(FrontSheet(), 1));
  // The contents button goes back: three leaves shown after the snap.
  S().uiSounds.clear();
  FrameNotify(FrameGetChild(Kind(), 3), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  Tick(300);
  EXPECT_EQ(Sounds(), std::vector<std::wstring>{SoundName(BOOK_SOUND_RIFFLE)});
  EXPECT_TRUE(HalfOf(FrontSheet(), 4));
  // A jump of two: a leaf sound per leaf.
  S().uiSounds.clear();
  FrameNotify(FrameGetChild(FrameGetChild(TocList(HalfOf(FrontSheet(), 4)), 2), 1), CTL_TEXTBTN_NOTIFY_CLICK, 0,
              nullptr);
  Tick(300);
  EXPECT_EQ(Sounds(), (std::vector<std::wstring>{SoundName(BOOK_SOUND_LEAF), SoundName(BOOK_SOUND_LEAF)}));
  // Back to page 10, then the book's record names a book of 6 pages: page
  // 10 no longer fits, the contents shows.
  FrameNotify(FrameGetChild(Kind(), 3), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  Tick(300);
  FrameNotify(FrameGetChild(FrameGetChild(TocList(HalfOf(FrontSheet(), 5)), 10), 1), CTL_TEXTBTN_NOTIFY_CLICK, 0,
              nullptr);
  Tick(300);
  ASSERT_FALSE(HalfOf(FrontSheet(), 4));
  S().items[10].book = 25;
  uint32_t w[2]      = {10, 0};
  FrameBroadcastMessage(BOOK_UI_ITEM_CHANGED, w, nullptr);
  Tick(5);
  EXPECT_EQ(BookGetContext()->bookDef.pageCount, 7u);
  EXPECT_TRUE(HalfOf(FrontSheet(), 4));
  EXPECT_FALSE(FrameGetChild(TocList(HalfOf(FrontSheet(), 4)), 7));
  // The close button closes the reader.
  FrameNotify(FrameGetChild(Kind(), 2), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(m_reader));
}

TEST_F(BookKindsTest, SingleSheet) {
  Open(30);
  ASSERT_TRUE(Kind());
  EXPECT_TRUE(FrameHasClass(Kind(), BookSheetOneProc));
  // The kind at its own size in the middle of the reader (512 x 450 at 100, 20).
  FrameLayoutPass();
  MathRect r{};
  FrameGetRect(&r, Kind());
  EXPECT_FLOAT_EQ(r.x0, 156);
  EXPECT_FLOAT_EQ(r.y0, -5);
  EXPECT_FLOAT_EQ(r.x1 - r.x0, 400);
  EXPECT_FLOAT_EQ(r.y1 - r.y0, 500);
  const FrameId letter = FrameGetChild(Kind(), 1);
  ASSERT_TRUE(letter);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(letter, 1)));  // no body: only the art and the close button
  S().texts[{0, 0}] = {L"", L"", TextEncode(555), L""};
  uint32_t w[2]     = {30, 0};
  FrameBroadcastMessage(BOOK_UI_ITEM_CHANGED, w, nullptr);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(letter, 1)));
  FrameNotify(FrameGetChild(Kind(), 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(m_reader));
}

TEST_F(BookKindsTest, AlbumGridDropsAndDrags) {
  Open(40);
  ASSERT_TRUE(Kind());
  EXPECT_TRUE(FrameHasClass(Kind(), BookAlbumProc));
  FrameLayoutPass();
  const FrameId list = FrameGetChild(FrameGetChild(Kind(), 1), 0);
  ASSERT_TRUE(list);
  EXPECT_FALSE(FrameGetChild(list, 0));  // the contents has no slot
  MathRect r[5] = {};
  for (int32_t p = 1; p <= 4; ++p) {
    ASSERT_TRUE(FrameGetChild(list, p)) << p;
    FrameGetRect(&r[p], FrameGetChild(list, p));
  }
  // Three in the top row, the fourth alone below the first.
  EXPECT_EQ(r[1].y0, r[2].y0);
  EXPECT_EQ(r[2].y0, r[3].y0);
  EXPECT_LT(r[1].x0, r[2].x0);
  EXPECT_LT(r[2].x0, r[3].x0);
  EXPECT_EQ(r[4].x0, r[1].x0);
  EXPECT_LT(r[4].y0, r[1].y0);
  // Drops of items: page 2 missing accepted and inserted (100); page 1
  // present and an item of no page refused.
  struct Case {
    uint32_t item;
    bool     accepted;
  };
  const Case cases[] = {{41, true}, {42, false}, {21, false}};
  for (const Case& c : cases) {
    uint32_t     answer = 0;
    FrameDragMsg d{0, 0, 5, &c.item, (uintptr_t)&answer, 0, 0};
    Raw(Kind(), FRAME_MSG_DRAG_OVER, &d);
    EXPECT_EQ(answer != 0, c.accepted) << c.item;
    S().log.clear();
    Raw(Kind(), FRAME_MSG_DROP, &d);
    EXPECT_EQ(S().log.size(), c.accepted ? 1u : 0u) << c.item;
  }
  // An item drag of another kind is refused.
  uint32_t     answer = 0, item = 41;
  FrameDragMsg page{0, 0, 1, &item, (uintptr_t)&answer, 0, 0};
  Raw(Kind(), FRAME_MSG_DRAG_OVER, &page);
  EXPECT_EQ(answer, 0u);
  // No page of this album has kind bit 2: the present page 1 stays put.
  FrameMouseMsg down{0, 0, 10, 10, 1, 0, 0}, move{0, 0, 20, 20, 1, 0, 0};
  Raw(FrameGetChild(list, 1), FRAME_MSG_MOUSE_DOWN, &down);
  Raw(FrameGetChild(list, 1), FRAME_MSG_MOUSE_MOVE, &move);
  EXPECT_EQ(s_drag.begun, 0u);
}

TEST_F(BookKindsTest, AlbumSlotDragsOnlyRemovablePages) {
  // The slots of the single sheet's book 0: page 1 (kind 6, present), page
  // 5 (kind 0, present), page 2 (kind 4, missing).
  S().items[30].mask = 0x13;
  Open(30);
  struct Case {
    uint32_t page;
    bool     drags;
  };
  const Case cases[] = {{1, true}, {5, false}, {3, false}};
  for (const Case& c : cases) {
    s_drag            = DragRecord();
    const FrameId slot = FrameCreate(m_root, 0, 50, BookAlbumSlotProc, 0, nullptr);
    FrameSendMessage(slot, BOOK_ROW_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)c.page), nullptr);
    FrameMouseMsg down{0, 0, 10, 10, 1, 0, 0}, near{0, 0, 11, 11, 1, 0, 0}, far{0, 0, 13, 10, 1, 0, 0};
    Raw(slot, FRAME_MSG_MOUSE_DOWN, &down);
    Raw(slot, FRAME_MSG_MOUSE_MOVE, &near);
    EXPECT_EQ(s_drag.begun, 0u) << c.page;  // less than 3 units
    Raw(slot, FRAME_MSG_MOUSE_MOVE, &far);
    EXPECT_EQ(s_drag.begun, c.drags ? 1u : 0u) << c.page;
    if (c.drags) {
      EXPECT_EQ(s_drag.kind, 1u);
      EXPECT_EQ(s_drag.payload, (std::vector<uint32_t>{30, c.page - 1}));
    }
    FrameDragDestroy();
    FrameDestroy(slot);
  }
}

TEST_F(BookKindsTest, CipherBookDropsInsertsAndRemoves) {
  Open(50);
  ASSERT_TRUE(Kind());
  EXPECT_TRUE(FrameHasClass(Kind(), BookCipherProc));
  const FrameId tocHost = FrameGetChild(Kind(), 2), pageHost = FrameGetChild(Kind(), 3);
  ASSERT_TRUE(tocHost && pageHost);
  EXPECT_TRUE(FrameIsShown(tocHost));
  EXPECT_FALSE(FrameIsShown(pageHost));
  const FrameId toc  = FrameGetChild(tocHost, 0);
  const FrameId list = TocList3(toc);
  ASSERT_TRUE(list);
  auto rows = [&] {
    std::vector<int32_t> out;
    for (int32_t p = 0; p < 10; ++p)
      if (FrameGetChild(list, p))
        out.push_back(p);
    return out;
  };
  EXPECT_TRUE(rows().empty());  // an empty slot lists no rows
  auto over = [&](uint32_t item) {
    uint32_t     answer = 0;
    FrameDragMsg d{0, 0, 5, &item, (uintptr_t)&answer, 0, 0};
    Raw(Kind(), FRAME_MSG_DRAG_OVER, &d);
    return answer != 0;
  };
  auto drop = [&](uint32_t item) {
    FrameDragMsg d{0, 0, 5, &item, 0, 0, 0};
    Raw(Kind(), FRAME_MSG_DROP, &d);
  };
  EXPECT_FALSE(over(42));  // no page of this book
  drop(42);
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(over(51));
  drop(51);
  EXPECT_EQ(rows(), std::vector<int32_t>{1});
  // The slot item leaves the inventory: the slot empties.
  uint32_t gone[2] = {0, 51};
  FrameBroadcastMessage(BOOK_UI_ITEM_REMOVED, gone, nullptr);
  EXPECT_TRUE(rows().empty());
  drop(51);
  ASSERT_EQ(rows(), std::vector<int32_t>{1});
  // Picking the row folds, inserts (100) and selects the page.
  FrameNotify(FrameGetChild(FrameGetChild(list, 1), 1), CTL_TEXTBTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(S().log, std::vector<std::string>{"100 50 51 0"});
  Tick(30);
  EXPECT_TRUE(FrameIsShown(tocHost));  // folded, waiting for the book
  // The server's answer: page 1 in the book; the page view unfolds.
  S().items[50].mask = 0x1;
  uint32_t changed[2] = {50, 0};
  FrameBroadcastMessage(BOOK_UI_ITEM_CHANGED, changed, nullptr);
  Tick(120);
  EXPECT_TRUE(FrameIsShown(pageHost));
  EXPECT_FALSE(FrameIsShown(tocHost));
  // While a page is in the book another page's item is refused.
  EXPECT_FALSE(over(53));
  // Remove: folds and takes the page out (101).
  S().log.clear();
  FrameNotify(FrameGetChild(FrameGetChild(pageHost, 0), 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(S().log, std::vector<std::string>{"101 50 0 -1 -1"});
  S().items[50].mask = 0;
  FrameBroadcastMessage(BOOK_UI_ITEM_CHANGED, changed, nullptr);
  Tick(120);
  EXPECT_TRUE(FrameIsShown(tocHost));
  EXPECT_TRUE(over(53));
}

TEST_F(BookKindsTest, PageSlotWithoutDefinitionShowsNoPicture) {
  Open(50);
  // Page 9 of a book of four definitions has none: the slot stays empty.
  const FrameId slot = FrameCreate(m_root, 0, 51, BookPageSlotProc, 0, nullptr);
  ASSERT_TRUE(slot);
  FrameSendMessage(slot, BOOK_ROW_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)9), nullptr);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(slot, 0)));
  FrameSendMessage(slot, BOOK_ROW_MSG_PAGE, reinterpret_cast<void*>((uintptr_t)1), nullptr);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(slot, 0)));
}

}  // namespace
