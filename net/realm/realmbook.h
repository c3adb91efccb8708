#pragma once
// The realm's books (realmbook.cpp). With the books on, the player's
// backpack also holds a two-page book (book 1 of the book table, pages 1, 2,
// 5 and 10 in it) with the items of its pages 3 and 4, a cipher book (book 4,
// no page in it) with the item of its page 1, an album (book 3, page 1 in
// it) with the item of its page 2, and a single sheet (book 0, pages 1 to
// 5); the page texts go out as message 311. The client's book requests are
// logged and answered: a use (99) only logged; an insert (100) of a page
// item that is that page takes the item and sets the page's bit (the book's
// record again, which the client reports as a changed item); a take-out
// (101) of a present page of an item model clears the bit and puts a new
// item of that page into the backpack.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RealmConn;

void RealmBookEnable(bool on);
bool RealmBookEnabled();
// The item script's backpack as the books use it: an item placed into a
// slot (the 317 sent, the place recorded), an item taken out of the bags
// (recorded; the book sends 332), the first free slot (its size when full).
struct RealmBookBackpack {
  uint32_t                                          agent = 0;
  std::function<void(uint32_t item, uint32_t slot)> place;
  std::function<void(uint32_t item)>                remove;
  std::function<uint32_t()>                         freeSlot;
  uint32_t                                          size = 0;
};
// Sends the book items and texts into the backpack's slots from `first`.
void RealmBookRunWorld(RealmConn* conn, const RealmBookBackpack& backpack, uint32_t first);
// The item messages 99 to 101 while the books are on: true when handled
// (conn null: decided and logged, nothing sent).
bool RealmBookOnMessage(RealmConn* conn, const RealmBookBackpack& backpack, uint32_t id, const void* msg);
// The page mask of a book item (0 for none); the requests answered, as
// "99 book", "100 book page-item page" and "101 book page bag slot"; the
// books back at the world's start, no request.
uint32_t                 RealmBookMask(uint32_t book);
std::vector<std::string> RealmBookRequests();
void                     RealmBookReset();
