// The book reader under Wine in the program's own start-up (uihost_run's
// "book-read" case, testing/uihost_book_run.cpp) against the realm's
// outpost world with its books: with the system's mouse a page inserted
// from the contents (request 100 logged, the realm sets its bit), a jump of
// two leaves, a page corner dragged across the spread (one leaf), the
// contents button, a long jump, a page taken out onto the backpack (101,
// the realm's new page item); the cipher book, the album and the single
// sheet opened; pictures of each against the references.

#include "net/realm/realmbook.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostBook : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    RealmBookReset();
    RealmBookEnable(true);
  }
  void TearDown() override {
    RealmBookEnable(false);
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostBook, TurnJumpInsertTakeOutAndKinds) {
  ASSERT_EQ(0, Run("book-read", L"-windowed", 180000)) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: book case done")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: book nothing to click")) << s_log;
  // The two-page book, the cipher book, the album, the single sheet.
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "3"}), Lines(s_log, "uihost: book kind ")) << s_log;
  // Pages 1, 2, 5 and 10 in the book; page 3 inserted, then page 10 out.
  EXPECT_EQ((std::vector<std::string>{"0x217", "0x17"}), Lines(s_log, "uihost: book mask ")) << s_log;
  // A jump of two, a dragged leaf, the contents, a long jump.
  EXPECT_EQ((std::vector<std::string>{"2", "3", "0", "10"}), Lines(s_log, "uihost: book page ")) << s_log;
  // Mid-turn the fold follows the pointer and the turning sheet shows.
  const std::vector<std::string> turning = Lines(s_log, "uihost: book turning ");
  ASSERT_EQ(1u, turning.size()) << s_log;
  EXPECT_EQ(" 1", turning[0].substr(turning[0].size() - 2)) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: book insert shown ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"900 1409"}), Lines(s_log, "uihost: book new item ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: book closed ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: books sent")) << realm;
  EXPECT_EQ((std::vector<std::string>{"100 60 70 2", "101 60 9 0 255"}), RealmBookRequests()) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: book request 100 60 70 2")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: book request 101 60 9 0 255")) << realm;
  for (const char* picture : {"book-contents", "book-spread", "book-turn", "book-cipher", "book-album", "book-sheet"})
    ExpectPicture(picture, 3.0, 0.02, s_log);
}

}  // namespace
