// The realm's books: book items of the book table with their page masks,
// page items, the page texts, and the answers to the book requests.
#include "net/realm/realmbook.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmgamemsg.h"

namespace {

// kNoText marks a text the page does not have; RealmBookRunWorld sends it as an empty unit list.
constexpr uint32_t kBookType = 43, kPageType = 11, kBookValue = 10, kNoText = 0;
constexpr uint32_t kModBook = 647, kModPages = 648;
// Pages taken out are numbered from here, above the fixed items 60 to 63 and 70 to 73, so a new
// item does not clash with them.
constexpr uint32_t kFirstNewPage = 900;

// Bit p - 1 of mask stands for page p: 0x213 has bits 0, 1, 4 and 9 set, so pages 1, 2, 5 and 10
// are in the book.
struct Book {
  uint32_t item, book, mask, name, model;
};
// Two-page book 1 (pages 1, 2, 5 and 10), cipher book 4 (none), album 3
// (page 1), single sheet 0 (pages 1 to 5).
const Book kBooks[] = {
    {60, 1, 0x213, 71973, 0x10060},
    {61, 4, 0x0, 71974, 0x10061},
    {62, 3, 0x1, 71975, 0x10062},
    {63, 0, 0x1F, 71976, 0x10063},
};
// The pages of those books that are items: {book, page, item model} (the
// book table's page definitions); the page items in the backpack.
struct PageModel {
  // A page without a row here is no item: ModelOf gives 0 for it and a take-out is refused.
  uint32_t book, page, model;
};
const PageModel kPageModels[] = {
    {1, 2, 2044}, {1, 3, 3818}, {1, 4, 1133}, {1, 9, 2332}, {1, 10, 1409},
    {4, 1, 4798}, {4, 3, 3603}, {3, 2, 4339}, {3, 3, 4070}, {0, 3, 3576},
};
struct PageItem {
  uint32_t item, book, page;
};
const PageItem kPageItems[] = {{70, 1, 3}, {71, 1, 4}, {72, 4, 1}, {73, 3, 2}};

// The page texts {book, page (1-based), title, missing title, body, cipher text}.
struct PageText {
  uint32_t book, page, texts[4];
};
const PageText kTexts[] = {
    {1, 1, {71978, kNoText, 71979, kNoText}},  {1, 2, {71980, kNoText, 71981, kNoText}},
    {1, 3, {71982, 71983, 71984, kNoText}},    {1, 4, {71985, kNoText, 71986, kNoText}},
    {1, 5, {71987, kNoText, 71988, kNoText}},  {1, 10, {71998, kNoText, 71999, kNoText}},
    {4, 1, {71989, kNoText, 71990, 71991}},
    {4, 3, {71992, kNoText, 71993, 71994}},    {3, 1, {71995, kNoText, kNoText, kNoText}},
    {3, 2, {71996, kNoText, kNoText, kNoText}}, {0, 1, {kNoText, kNoText, 71997, kNoText}},
};

std::atomic<bool>         s_enabled{false};
// Guards both maps, the request list and s_nextPage; s_enabled is atomic and is read without it.
std::mutex                s_mutex;
std::map<uint32_t, uint32_t> s_masks;       // book item: page mask
std::map<uint32_t, PageItem> s_pages;       // page item: its book and page
std::vector<std::string>  s_requests;
uint32_t                  s_nextPage = kFirstNewPage;

uint32_t Field(const void* msg, uint32_t offset) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(msg) + offset, 4);
  return v;
}

// The pointer leads into the constant table, so it stays valid after s_mutex is released; null
// means the item is no book.
const Book* FindBook(uint32_t item) {
  for (const Book& b : kBooks)
    if (b.item == item)
      return &b;
  return nullptr;
}

uint32_t ModelOf(uint32_t book, uint32_t page) {
  for (const PageModel& p : kPageModels)
    if (p.book == book && p.page == page)
      return p.model;
  return 0;
}

// Message 352 of a book item with its page mask, or of a page item.
void SendBook(RealmConn* conn, const Book& b, uint32_t mask) {
  // Each word holds the modifier's number from bit 20 up and its value below: book 1 gives
  // 0x28700001 and mask 0x213 gives 0x28800213. Only the lowest 18 page bits are sent.
  const std::vector<uint32_t> mods = {kModBook << 20 | b.book, kModPages << 20 | (mask & 0x3FFFF)};
  GameMsg(352).U(b.item).U(b.model).U(kBookType).U(0).U(0).U(0).U(0).U(0).U(kBookValue).U(0).U(1)
      .Units(RealmCodedTextId(b.name)).StructWords((uint32_t)mods.size(), mods).Send(conn);
}
void SendPage(RealmConn* conn, uint32_t item, uint32_t model) {
  GameMsg(352).U(item).U(model).U(kPageType).U(0).U(0).U(0).U(0).U(0).U(1).U(0).U(1)
      .Units(RealmCodedTextId(71977)).StructWords(0, {}).Send(conn);
}

// The books' masks and the page items as the world starts them.
void StartState() {
  // Callers hold s_mutex. The request list is left alone here, so a new world start keeps it and
  // only RealmBookReset empties it.
  s_masks.clear();
  s_pages.clear();
  s_nextPage = kFirstNewPage;
  for (const Book& b : kBooks)
    s_masks[b.item] = b.mask;
  for (const PageItem& p : kPageItems)
    s_pages[p.item] = p;
}

// Needs s_mutex held, since it appends to the shared list.
void Record(const std::string& line) {
  s_requests.push_back(line);
  LogMsg(1, "Realm: book request %s", line.c_str());
}

}  // namespace

void RealmBookEnable(bool on) { s_enabled = on; }
bool RealmBookEnabled() { return s_enabled; }

void RealmBookReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  StartState();
  s_requests.clear();
}

uint32_t RealmBookMask(uint32_t book) {
  std::lock_guard<std::mutex> lock(s_mutex);
  // A find instead of [] keeps a query for an unknown item from adding an entry.
  auto                        it = s_masks.find(book);
  return it == s_masks.end() ? 0 : it->second;
}

std::vector<std::string> RealmBookRequests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_requests;
}

void RealmBookRunWorld(RealmConn* conn, const RealmBookBackpack& backpack, uint32_t first) {
  {
    // Only the state reset is locked; the sends and place calls below read constant tables.
    std::lock_guard<std::mutex> lock(s_mutex);
    StartState();
  }
  for (const PageText& t : kTexts) {
    GameMsg m(311);
    // The table counts pages from 1, the message from 0.
    m.U(t.book).U(t.page - 1);
    for (uint32_t text : t.texts)
      m.Units(text ? RealmCodedTextId(text) : std::vector<uint16_t>{});
    m.Send(conn);
  }
  // The four books take slots first to first + 3 and the page items the next four.
  uint32_t slot = first;
  for (const Book& b : kBooks) {
    SendBook(conn, b, b.mask);
    if (backpack.place)
      backpack.place(b.item, slot++);
  }
  for (const PageItem& p : kPageItems) {
    SendPage(conn, p.item, ModelOf(p.book, p.page));
    if (backpack.place)
      backpack.place(p.item, slot++);
  }
  LogMsg(1, "Realm: books sent");
}

bool RealmBookOnMessage(RealmConn* conn, const RealmBookBackpack& backpack, uint32_t id, const void* msg) {
  if (!s_enabled || id < 99 || id > 101)
    return false;
  const uint32_t bookItem = Field(msg, 4);
  // Null for an unknown item; the request is still recorded before it is refused.
  const Book*    b        = FindBook(bookItem);
  // A unique_lock, so an accepted insert or take-out can release it before sending and before
  // calling place or remove.
  std::unique_lock<std::mutex> lock(s_mutex);
  if (id == 99) {
    Record("99 " + std::to_string(bookItem));
    return true;
  }
  if (id == 100) {
    const uint32_t target = Field(msg, 8), page = (Field(msg, 12) & 0xFF) + 1;
    Record("100 " + std::to_string(bookItem) + " " + std::to_string(target) + " " + std::to_string(page - 1));
    auto found = s_pages.find(target);
    // The order matters: b and found are tested before they are used, and page > 32 before the
    // shift, because the page byte can give up to 256 and a shift by 32 or more is undefined. A
    // page already in the book is refused too.
    if (!b || found == s_pages.end() || found->second.book != b->book || found->second.page != page ||
        page > 32 || (s_masks[bookItem] >> (page - 1) & 1u)) {
      LogMsg(1, "Realm: book %u cannot take item %u as page %u", bookItem, target, page);
      return true;
    }
    // The item stops being a page item, so repeating the same insert is refused.
    s_pages.erase(found);
    // Page 3 into 0x213 sets bit 2 and gives 0x217. The local copy is what gets sent once the lock
    // is gone.
    const uint32_t mask = s_masks[bookItem] |= 1u << (page - 1);
    lock.unlock();
    if (backpack.remove)
      backpack.remove(target);
    if (conn) {
      GameMsg(332).U(backpack.agent).U(target).Send(conn);
      SendBook(conn, *b, mask);
    }
    LogMsg(1, "Realm: book %u takes page %u, mask 0x%x", bookItem, page, mask);
    return true;
  }
  // 101: a page out of the book into a bag.
  const uint32_t page = (Field(msg, 8) & 0xFF) + 1, bag = Field(msg, 12) & 0xFFFF, slot = Field(msg, 16) & 0xFF;
  Record("101 " + std::to_string(bookItem) + " " + std::to_string(page - 1) + " " + std::to_string(bag) + " " +
         std::to_string(slot));
  const uint32_t model = b ? ModelOf(b->book, page) : 0;
  // Presence alone is not enough: page 1 of book 1 is in the mask but has no model, so it stays in
  // the book.
  if (!b || page > 32 || !(s_masks[bookItem] >> (page - 1) & 1u) || !model) {
    LogMsg(1, "Realm: book %u cannot give out page %u", bookItem, page);
    return true;
  }
  // Without a freeSlot callback the backpack counts as full. The callback runs with s_mutex held,
  // so it must not call back into functions here that lock it.
  const uint32_t free = backpack.freeSlot ? backpack.freeSlot() : backpack.size;
  if (free >= backpack.size) {
    LogMsg(1, "Realm: no room for page %u of book %u", page, bookItem);
    return true;
  }
  // The number is used up only after all refusals, so a failed take-out leaves no gap.
  const uint32_t fresh = s_nextPage++;
  // Page 2 out of 0x217 clears bit 1 and gives 0x215.
  const uint32_t mask  = s_masks[bookItem] &= ~(1u << (page - 1));
  // Registering the new item with its book and page lets a later insert accept it again.
  s_pages[fresh]       = PageItem{fresh, b->book, page};
  lock.unlock();
  if (conn) {
    // The new item's record goes out before place is called for it.
    SendPage(conn, fresh, model);
    SendBook(conn, *b, mask);
  }
  if (backpack.place)
    backpack.place(fresh, free);
  LogMsg(1, "Realm: book %u gives out page %u as item %u, mask 0x%x", bookItem, page, fresh, mask);
  return true;
}
