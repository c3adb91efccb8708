// The character select screen on the frame system's doubles, with doubles of
// the strip, the info panel, the dialogs and the game-server client: the
// slots it shows against gen_charlist_cases.py, selection, the buttons, and
// play, delete and rename with the answers a server may send.
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/pref/pref.h"
#include "ov/ui/char/charlist.h"
#include "ov/ui/char/charselect.h"
#include "ov/ui/char/uicharstrip.h"
#include "ov/ui/testing/charsel_doubles.h"
#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/uigame.h"
#include "ov/ui/uipregame.h"
#include "ov/ui/uitest.h"

namespace {

#include "ov/ui/char/testdata/charlist_cases.inc"

using namespace CharSelDoubles;
using Strings = std::vector<std::string>;

struct Note {
  uint32_t    id, value;
  std::string text;  // the data, decoded by id
};
std::vector<Note> s_notes;
// The copied record's pointers are valid only during the notification, so the name and the summary
// are saved separately in the two variables below.
UiGameCharRecord  s_played;
std::wstring      s_playedName;
std::vector<uint8_t> s_playedSummary;

int ScreenParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId != FRAME_MSG_CHILD_NOTIFY)
    return 0;
  const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
  // Notifications below FRAME_NOTIFY_EX are accepted but not recorded, so the tests see only what
  // the screen itself reports.
  if (n->notifyId < FRAME_NOTIFY_EX)
    return 1;
  Note note = {n->notifyId, n->value, ""};
  switch (n->notifyId) {
    case UI_CHAR_SELECT_NOTIFY_SLOT: {
      const UiPregameSlotRecord* slot = static_cast<const UiPregameSlotRecord*>(n->data);
      // An occupied slot that came without a model view is marked in the text, so a comparison
      // with the plain name would fail. An empty slot reads "-".
      note.text = slot->info ? Narrow(slot->info->characterName, 20) + (slot->view ? "" : " no view") : "-";
      break;
    }
    case UI_CHAR_SELECT_NOTIFY_DELETED:
    case UI_CHAR_SELECT_NOTIFY_SELECTED:
      note.text = n->data ? Narrow(static_cast<const wchar_t*>(n->data)) : "(null)";
      break;
    case UI_CHAR_SELECT_NOTIFY_RENAMED: {
      const UiPregameRename* r = static_cast<const UiPregameRename*>(n->data);
      note.text = Narrow(r->oldName, 20) + " " + Narrow(r->newName, 20);
      break;
    }
    case UI_CHAR_SELECT_NOTIFY_PLAY:
      s_played     = *static_cast<const UiGameCharRecord*>(n->data);
      s_playedName = s_played.name;
      s_playedSummary.assign(static_cast<const uint8_t*>(s_played.summaryData),
                             static_cast<const uint8_t*>(s_played.summaryData) + s_played.summaryBytes);
      note.text = Narrow(s_played.name);
      break;
    default: break;
  }
  s_notes.push_back(note);
  return 1;
}

std::vector<std::string> NotesOf(uint32_t id) {
  std::vector<std::string> out;
  for (const Note& n : s_notes)
    if (n.id == id)
      out.push_back(n.text);
  return out;
}

// The slots of the create notifications.
std::vector<uint32_t> CreateSlots() {
  std::vector<uint32_t> out;
  for (const Note& n : s_notes)
    if (n.id == UI_CHAR_SELECT_NOTIFY_CREATE)
      out.push_back(n.value);
  return out;
}

// Stops at the first zero byte, so a saved order in the case table cannot contain one.
std::wstring Wide(const uint8_t* bytes) {
  std::wstring out;
  for (; *bytes; ++bytes)
    out += (wchar_t)*bytes;
  return out;
}

// Builds a result record in the layout the screen reads: the result as a little-endian word, then
// from offset 4 up to 20 units of the name. Unused bytes stay zero, so a null name reads as empty.
std::vector<uint8_t> NameRecord(uint32_t result, const wchar_t* name) {
  std::vector<uint8_t> r(GC_RECORD_CHAR_DELETE_BYTES, 0);
  for (int i = 0; i < 4; ++i)
    r[i] = (uint8_t)(result >> 8 * i);
  for (uint32_t i = 0; name && i < 20 && name[i]; ++i) {
    r[4 + 2 * i]     = (uint8_t)name[i];
    r[4 + 2 * i + 1] = (uint8_t)(name[i] >> 8);
  }
  return r;
}

class UiCharSelectTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Reset();
    s_notes.clear();
    s_played = {};
  }
  void TearDown() override {
    // Destroying the parent takes the screen with it. Only then must the count of living views be
    // zero, which shows that each view made for a slot was released.
    if (m_parent)
      FrameDestroy(m_parent);
    m_parent = m_screen = 0;
    EXPECT_EQ(0u, S().liveViews);
    UiFixture::TearDown();
  }
  // The doubles must be filled before this call, because the screen reads the account, the sort
  // mode and the current character while it is created.
  FrameId Open() {
    m_parent = FrameCreate(0, 0, 0, ScreenParentProc, 0, nullptr);
    FrameSetRectOrigin(m_parent, FramePoint{0, 0}, FramePoint{1024, 768});
    m_screen = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 1, UiCharSelectProc, 0, nullptr);
    Step();
    return m_screen;
  }
  // A fresh fixture for the next case of a table.
  void Again() {
    TearDown();
    SetUp();
  }
  FrameId Child(int32_t code) const { return FrameGetChild(m_screen, code); }
  // Delivers a record the way the client does, as an app event that reaches the screen through its
  // registration.
  void    App(uint32_t code, const std::vector<uint8_t>& bytes) {
    FrameOnAppEvent(code, 0, (uint32_t)bytes.size(), bytes.data());
  }
  void Click(int32_t code) { FrameSendMessage(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  bool Enabled(int32_t code) const { return FrameIsEnabled(Child(code)); }
  bool Shown(int32_t code) const { return FrameIsVisible(Child(code)); }
  // Speaks for the strip: the notification leaves from the strip's frame, so the screen receives
  // it as a choice of a card. A null name is an empty card.
  void Chosen(const wchar_t* name, uint32_t doubleClick, uint32_t index) {
    UiCharStripNotify card = {name, doubleClick, index};
    FrameNotify(S().stripFrame, UI_STRIP_NOTIFY_SELECTED, index, &card);
  }
  // Sets the records and the bought slots, which are account feature 1. No current character is
  // set, so a test that needs a selection sets S().current or calls Chosen.
  void Account(std::initializer_list<CharacterInfo> records, uint32_t extraSlots = 0) {
    S().records.assign(records);
    S().features[1] = extraSlots;
  }

  FrameId m_parent = 0, m_screen = 0;
};

// The slots as the model computes them, for every case of the slot list:
// names in order to the strip and the pregame screen, the order saved back.
TEST_F(UiCharSelectTest, SlotsAndSavedOrderOfTheModel) {
  for (const ListCase& c : kListCases) {
    // The first case uses the fixture as SetUp left it; each later one needs a fresh screen and
    // cleared doubles.
    if (&c != kListCases)
      Again();
    for (uint32_t i = 0; i < c.charCount; ++i)
      S().records.push_back(Record(c.chars[i].name, c.chars[i].kind, c.chars[i].pending));
    S().features[1] = c.feature;
    S().sortMode    = (int32_t)c.mode;
    S().slotOrder   = Wide(c.saved);
    Open();
    Strings expected;
    for (uint32_t i = 0; i < c.slotCount; ++i)
      expected.push_back(c.slots[i].name[0] ? "add " + Narrow(c.slots[i].name, 20) : "add -");
    EXPECT_EQ(expected, Starting(S().strip, "add")) << c.title;
    // The parent must hear of as many slots as the strip, empty ones included.
    EXPECT_EQ(c.slotCount, NotesOf(UI_CHAR_SELECT_NOTIFY_SLOT).size()) << c.title;
    EXPECT_EQ(Wide(c.resaved), S().slotOrder) << c.title;
    // An account without characters goes to character creation by itself.
    EXPECT_EQ(c.characters == 0 ? 1u : 0u, NotesOf(UI_CHAR_SELECT_NOTIFY_CREATE).size()) << c.title;
  }
}

TEST_F(UiCharSelectTest, SavedOrderOfWideUnitsIsCutAndRewritten) {
  Account({Record(L"Ayla"), Record(L"Bryn")});
  // Three units for two characters, one of them wider than a byte. The unit 2 puts Ayla in the
  // second slot, Bryn takes the first, and the order is stored back with one unit for each
  // character.
  S().slotOrder = std::wstring(L"\x2") + (wchar_t)0x101 + L"\x1";
  Open();
  EXPECT_EQ((Strings{"add Bryn", "add Ayla"}), Starting(S().strip, "add"));
  EXPECT_EQ(L"\x2\x1", S().slotOrder);
}

TEST_F(UiCharSelectTest, CurrentCharacterIsSelectedUnlessPendingDeletion) {
  Account({Record(L"Ayla"), Record(L"Bryn")});
  S().current       = L"Bryn";
  // The strip's double reports this index when asked for its selection, and the screen must pass
  // it on below.
  S().stripSelected = 1;
  Open();
  EXPECT_EQ((Strings{"Bryn"}), NotesOf(UI_CHAR_SELECT_NOTIFY_SELECTED));
  EXPECT_EQ((Strings{"create Bryn"}), S().info);
  EXPECT_EQ((Strings{"select Bryn"}), Starting(S().strip, "select"));
  uint32_t index = 99;
  FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_GET_SELECTED, nullptr, &index);
  EXPECT_EQ(1u, index);
  // Child 7 is the play button for a selected character, 8 its twin for none; only the first may
  // show here.
  EXPECT_TRUE(Shown(7) && Enabled(7));
  EXPECT_FALSE(Shown(8));
  Again();
  // A character pending deletion leaves its slot empty and is not selected, even though it is the
  // current one. Play and delete (12) are disabled.
  Account({Record(L"Ayla"), Record(L"Bryn", 'r', GC_CHARACTER_STATUS_DELETED)});
  S().current = L"Bryn";
  Open();
  EXPECT_EQ((Strings{"(null)"}), NotesOf(UI_CHAR_SELECT_NOTIFY_SELECTED));
  EXPECT_TRUE(S().info.empty());
  EXPECT_FALSE(Shown(7));
  EXPECT_TRUE(Shown(8) && !Enabled(8) && !Enabled(12));
  EXPECT_EQ((Strings{"add Ayla", "add -"}), Starting(S().strip, "add"));
}

TEST_F(UiCharSelectTest, CardsSelectAndDoubleClicksPlayOrCreate) {
  // Two bought slots make four in all, so cards 2 and 3 are empty and the double click on card 3
  // below is possible.
  Account({Record(L"Ayla"), Record(L"Bryn")}, 2);
  S().current = L"Ayla";
  Open();
  Chosen(L"Bryn", 0, 1);
  EXPECT_EQ("Bryn", NotesOf(UI_CHAR_SELECT_NOTIFY_SELECTED).back());
  EXPECT_EQ("show Bryn", S().info.back());
  // A double click on another character plays it through the server.
  Chosen(L"Bryn", 1, 1);
  EXPECT_EQ((Strings{"play Bryn"}), Starting(S().calls, "play"));
  EXPECT_FALSE(FrameIsEnabled(m_screen));
  App(GC_RECORD_SELECT, NameRecord(1, L"Bryn"));  // cancelled
  EXPECT_TRUE(FrameIsEnabled(m_screen));
  // An empty card: nothing selected, create in its slot.
  S().stripSelected = 3;
  Chosen(nullptr, 1, 3);
  EXPECT_EQ("(null)", NotesOf(UI_CHAR_SELECT_NOTIFY_SELECTED).back());
  EXPECT_EQ((std::vector<uint32_t>{3u}), CreateSlots());
  EXPECT_TRUE(Shown(8) && !Shown(7));
}

TEST_F(UiCharSelectTest, FullAccountCannotCreate) {
  // Three characters with no bought slot are more than the account's two slots. All three are
  // listed, but no empty card is added.
  Account({Record(L"Ayla"), Record(L"Bryn"), Record(L"Cara")});
  S().current = L"Ayla";
  Open();
  EXPECT_EQ((Strings{"add Ayla", "add Bryn", "add Cara"}), Starting(S().strip, "add"));
  EXPECT_FALSE(Enabled(10));
  EXPECT_FALSE(Enabled(11));
  Chosen(nullptr, 1, 0);  // no empty card, but a double click on none creates nothing
  // The double click presses the disabled create button, so no creation is reported.
  EXPECT_TRUE(NotesOf(UI_CHAR_SELECT_NOTIFY_CREATE).empty());
  // A bought slot adds an empty card and frees creation.
  S().features[1] = 2;
  // The record for changed features. The total goes from 2 to 4, so two cards are added behind the
  // three characters and the strip is not filled again.
  App(26, {});
  EXPECT_EQ((Strings{"add Ayla", "add Bryn", "add Cara", "add -", "add -"}), Starting(S().strip, "add"));
  EXPECT_TRUE(Enabled(10));
}

TEST_F(UiCharSelectTest, RenameNeedsMoreBoughtThanUsed) {
  struct {
    uint32_t bought, used;
    // Two bought with three used must not count as left, as an unsigned difference would wrap to a
    // large number.
    bool     left;
  } const cases[] = {{0, 0, false}, {1, 0, true}, {2, 3, false}, {3, 3, false}};
  for (const auto& c : cases) {
    if (&c != cases)
      Again();
    Account({Record(L"Ayla")});
    S().current      = L"Ayla";
    S().features[89] = c.bought;
    S().renamesUsed  = c.used;
    Open();
    EXPECT_EQ(c.left, Enabled(16)) << c.bought << " " << c.used;
    EXPECT_EQ(c.left ? 1.0f : 0.0f, FrameGetOpacity(Child(16))) << c.bought << " " << c.used;
    // Bought on the store: the refresh shows it.
    S().features[89] = c.used + 1;
    // The message for changed account data. One more bought than used is the smallest number that
    // leaves a rename, and the button must come back both enabled and opaque.
    FrameSendMessage(m_screen, 0x10000006, nullptr, nullptr);
    EXPECT_TRUE(Enabled(16));
    EXPECT_EQ(1.0f, FrameGetOpacity(Child(16)));
  }
}

TEST_F(UiCharSelectTest, PlayingTheCurrentCharacterNeedsNoRequest) {
  Account({Record(L"Ayla", 'p'), Record(L"Bryn")});
  S().current = L"Ayla";
  Open();
  // Selects the third status entry; the play record must carry the status from the table at that
  // place.
  FrameSendMessage(Child(17), CTL_DROPLIST_MSG_SET_SELECTION, (void*)(uintptr_t)2, nullptr);
  Click(7);
  EXPECT_EQ(1u, Starting(S().calls, "sound").size());
  // Ayla is already the client's current character, so no request goes to the server and the play
  // is reported at once.
  EXPECT_TRUE(Starting(S().calls, "play").empty());
  ASSERT_EQ((Strings{"Ayla"}), NotesOf(UI_CHAR_SELECT_NOTIFY_PLAY));
  const CharacterInfo& ayla = S().records[0];
  EXPECT_EQ(0, memcmp(ayla.key, s_played.key, sizeof(ayla.key)));
  EXPECT_EQ(L"Ayla", s_playedName);
  EXPECT_EQ(2u, s_played.status);  // the third entry's friend status
  EXPECT_EQ(std::vector<uint8_t>(ayla.summary, ayla.summary + ayla.summaryBytes), s_playedSummary);
}

TEST_F(UiCharSelectTest, PlayThroughTheServer) {
  Account({Record(L"Ayla"), Record(L"Bryn")});
  S().current = L"Ayla";
  Open();
  // The play message both selects and plays. Bryn is not the current character, so this goes
  // through the server.
  FrameSendMessage(m_screen, UI_CHAR_SELECT_MSG_PLAY, (void*)L"Bryn", nullptr);
  EXPECT_EQ((Strings{"play Bryn"}), Starting(S().calls, "play"));
  EXPECT_TRUE(Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT));
  // The buttons follow the disabled screen, logout (6) included.
  EXPECT_FALSE(Enabled(7) || Enabled(12) || Enabled(6));
  // The wait's cancel cancels the play requests.
  FrameNotify(Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT), 7, 0, nullptr);
  // The cancel only sends the request with the play's transaction kind; the wait box is still
  // there until the next record.
  EXPECT_EQ((Strings{"cancel 17"}), Starting(S().calls, "cancel"));
  // An error answer shows its box and gives the screen back.
  App(GC_RECORD_SELECT, NameRecord(5, L"Bryn"));
  EXPECT_EQ((Strings{"box 26 kind 35 result 5"}), Starting(S().calls, "box"));
  EXPECT_FALSE(Child(UI_CHAR_SELECT_CHILD_PLAY_WAIT));
  EXPECT_TRUE(Enabled(7));
  // A second answer with nothing pending ends nothing.
  App(GC_RECORD_SELECT, NameRecord(0, L"Bryn"));
  EXPECT_TRUE(NotesOf(UI_CHAR_SELECT_NOTIFY_PLAY).empty());
  // Success hands the character on with the default status.
  Click(7);
  App(GC_RECORD_SELECT, NameRecord(0, L"Bryn"));
  EXPECT_EQ((Strings{"Bryn"}), NotesOf(UI_CHAR_SELECT_NOTIFY_PLAY));
  // The first status entry carries 1, not 0, so the default comes from the table and not from the
  // index.
  EXPECT_EQ(1u, s_played.status);
  EXPECT_TRUE(FrameIsEnabled(m_screen));
}

TEST_F(UiCharSelectTest, CharacterThatVanishedDuringPlayEndsWithAnError) {
  Account({Record(L"Ayla"), Record(L"Bryn")});
  Open();
  Chosen(L"Bryn", 0, 1);
  Click(7);
  // Bryn is the last record. The server reports success, but the lookup after it no longer finds
  // the name, so the screen's own error code 243 is shown.
  S().records.pop_back();
  App(GC_RECORD_SELECT, NameRecord(0, L"Bryn"));
  EXPECT_TRUE(NotesOf(UI_CHAR_SELECT_NOTIFY_PLAY).empty());
  EXPECT_EQ((Strings{"code 26 243"}), Starting(S().calls, "code"));
  EXPECT_TRUE(FrameIsEnabled(m_screen));
}

TEST_F(UiCharSelectTest, StatusDecidesWhetherACharacterPlays) {
  // Status 107 asks for a new name first; 44 stands for any other status and only shows its error.
  Account({Record(L"Ayla", 'r', 0, 107), Record(L"Bryn", 'r', 0, 44)});
  Open();
  Chosen(L"Ayla", 0, 0);
  Click(7);
  ASSERT_EQ(1u, S().dialogs.size());
  EXPECT_EQ("rename", S().dialogs[0].kind);
  EXPECT_EQ(L"Ayla", S().dialogs[0].name);
  EXPECT_EQ(S().dialogs[0].frame, Child(UI_CHAR_SELECT_CHILD_RENAME));
  EXPECT_FALSE(FrameIsEnabled(m_screen));
  // The new name is accepted: the dialog reports it and goes.
  UiPregameRename rename = {};
  wcscpy(rename.oldName, L"Ayla");
  wcscpy(rename.newName, L"Ayla Nova");
  // The account has to hold the new name by now, because the next play looks it up there.
  S().records[0] = Record(L"Ayla Nova");
  // The dialog reports the accepted name, then closes; closing is what enables the screen again.
  FrameNotify(S().dialogs[0].frame, 6, 0, &rename);
  FrameDestroy(S().dialogs[0].frame);
  EXPECT_TRUE(FrameIsEnabled(m_screen));
  EXPECT_EQ((Strings{"Ayla Ayla Nova"}), NotesOf(UI_CHAR_SELECT_NOTIFY_RENAMED));
  EXPECT_EQ("rename Ayla Ayla Nova", S().strip.back());
  EXPECT_EQ("show Ayla Nova", S().info.back());
  Click(7);
  EXPECT_EQ((Strings{"play Ayla Nova"}), Starting(S().calls, "play"));
  // A cancelled result ends the wait quietly, so the next click is possible.
  App(GC_RECORD_SELECT, NameRecord(1, nullptr));
  // Any other status shows its error.
  Chosen(L"Bryn", 0, 1);
  Click(7);
  EXPECT_EQ((Strings{"code 26 44"}), Starting(S().calls, "code"));
  // Still only the one request for the renamed character: Bryn's status stopped his play before it
  // reached the server.
  EXPECT_EQ(1u, Starting(S().calls, "play").size());
}

TEST_F(UiCharSelectTest, DeleteKeepsTheOthersInTheirSlots) {
  Account({Record(L"Ayla"), Record(L"Bryn"), Record(L"Cara")}, 1);
  S().current   = L"Bryn";
  S().slotOrder = L"\x3\x1\x2";  // Ayla 2, Bryn 0, Cara 1
  Open();
  EXPECT_EQ((Strings{"add Bryn", "add Cara", "add Ayla"}), Starting(S().strip, "add"));
  Click(12);
  ASSERT_EQ(1u, S().dialogs.size());
  EXPECT_EQ("delete", S().dialogs[0].kind);
  EXPECT_EQ(L"Bryn", S().dialogs[0].name);
  EXPECT_FALSE(FrameIsEnabled(m_screen));
  FrameNotify(S().dialogs[0].frame, 6, 0, (void*)L"Bryn");
  FrameDestroy(S().dialogs[0].frame);
  EXPECT_EQ((Strings{"delete Bryn"}), Starting(S().calls, "delete"));
  EXPECT_TRUE(Child(UI_CHAR_SELECT_CHILD_DELETE_WAIT));
  EXPECT_FALSE(FrameIsEnabled(m_screen));  // still waiting for the server
  FrameNotify(Child(UI_CHAR_SELECT_CHILD_DELETE_WAIT), 7, 0, nullptr);
  EXPECT_EQ((Strings{"cancel 12"}), Starting(S().calls, "cancel"));
  // The server names a character the screen did not ask for: ignored.
  App(GC_RECORD_CHAR_DELETE, NameRecord(0, L"Cara"));
  // The wrong name ends the wait and enables the screen, but nothing is removed.
  EXPECT_TRUE(NotesOf(UI_CHAR_SELECT_NOTIFY_DELETED).empty());
  EXPECT_TRUE(FrameIsEnabled(m_screen));
  // Again, and this time it is done.
  Chosen(L"Bryn", 0, 0);
  Click(12);
  FrameNotify(S().dialogs[1].frame, 6, 0, (void*)L"Bryn");
  FrameDestroy(S().dialogs[1].frame);
  // The client marks the character before the result arrives, so the refresh after it finds the
  // slot empty.
  S().records[1].pendingDeletion = GC_CHARACTER_STATUS_DELETED;
  // Cleared so that the removal must be the first thing the strip hears, before it is filled
  // again.
  S().strip.clear();
  App(GC_RECORD_CHAR_DELETE, NameRecord(0, L"Bryn"));
  EXPECT_EQ((Strings{"Bryn"}), NotesOf(UI_CHAR_SELECT_NOTIFY_DELETED));
  EXPECT_EQ("remove Bryn", S().strip[0]);
  EXPECT_EQ(L"\x3\x2", S().slotOrder);  // Ayla 2, Cara 1 as before
  // Bryn's slot 0 stays empty and the other two do not move up.
  EXPECT_EQ((Strings{"add -", "add Cara", "add Ayla"}), Starting(S().strip, "add"));
  EXPECT_TRUE(FrameIsEnabled(m_screen));
  // A late second answer: nothing pending.
  App(GC_RECORD_CHAR_DELETE, NameRecord(0, L"Bryn"));
  EXPECT_EQ(1u, NotesOf(UI_CHAR_SELECT_NOTIFY_DELETED).size());
}

TEST_F(UiCharSelectTest, DeletingTheLastCharacterGoesToCreation) {
  Account({Record(L"Ayla")});
  S().current = L"Ayla";
  Open();
  Click(12);
  FrameNotify(S().dialogs[0].frame, 6, 0, (void*)L"Ayla");
  S().records[0].pendingDeletion = GC_CHARACTER_STATUS_DELETED;
  App(GC_RECORD_CHAR_DELETE, NameRecord(0, L"Ayla"));
  // Exactly one request for creation, in slot 0; the rebuild afterwards must not add another.
  EXPECT_EQ((std::vector<uint32_t>{0u}), CreateSlots());
  EXPECT_EQ(L"", S().slotOrder);
  EXPECT_EQ("select -", Starting(S().strip, "select").back());
  Strings adds = Starting(S().strip, "add");
  // The first two cards come from opening the screen, the last two from the rebuild after the
  // deletion.
  EXPECT_EQ((Strings{"add Ayla", "add -", "add -", "add -"}), adds);
}

TEST_F(UiCharSelectTest, FailedDeleteShowsItsError) {
  Account({Record(L"Ayla"), Record(L"Bryn")});
  S().current = L"Ayla";
  Open();
  Click(12);
  FrameNotify(S().dialogs[0].frame, 6, 0, (void*)L"Ayla");
  // Any result other than success or cancel shows the error box, keeps the character and gives the
  // screen back.
  App(GC_RECORD_CHAR_DELETE, NameRecord(58, L"Ayla"));
  EXPECT_EQ((Strings{"box 26 kind 33 result 58"}), Starting(S().calls, "box"));
  EXPECT_TRUE(NotesOf(UI_CHAR_SELECT_NOTIFY_DELETED).empty());
  EXPECT_TRUE(FrameIsEnabled(m_screen));
}

TEST_F(UiCharSelectTest, OnePurchaseBannerWhateverTheAnswers) {
  S().homeTerritory = 2;
  Account({Record(L"Ayla")});
  Open();
  EXPECT_EQ((Strings{"promotion"}), Starting(S().calls, "promotion"));
  App(GC_RECORD_PURCHASE_OFFER, {0, 0, 0, 0, 4, 0, 0, 0});
  // The first word differs from the earlier record and has no effect; the new flags go to the
  // banner that is already there.
  App(GC_RECORD_PURCHASE_OFFER, {9, 0, 0, 0, 6, 0, 0, 0});
  EXPECT_EQ(1u, S().banners);
  EXPECT_EQ((std::vector<uint32_t>{4, 6}), S().bannerFlags);
  // Filled with 7 to show that the screen writes all three words, the zeros too.
  uint32_t out[3] = {7, 7, 7};
  FrameSendMessage(m_screen, 0x1000017F, nullptr, out);
  EXPECT_EQ(0u, out[0]);
  EXPECT_EQ(6u, out[1]);
  EXPECT_EQ(0u, out[2]);
  FrameNotify(Child(UI_CHAR_SELECT_CHILD_PURCHASE), 6, 0, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{48}), UiErrorDoubles::OpenedUrls());
  Again();
  // Just above the last home territory that is asked about the promotion, which is 3.
  S().homeTerritory = 4;
  Account({Record(L"Ayla")});
  Open();
  EXPECT_TRUE(Starting(S().calls, "promotion").empty());
}

TEST_F(UiCharSelectTest, SortBoxChangesAndKeepsTheMode) {
  Account({Record(L"Cara"), Record(L"Ayla", 'p'), Record(L"Bryn", 'x')}, 2);
  // The units belong to the characters in name order, not in record order: Ayla to slot 3, Bryn to
  // slot 1, Cara to slot 0. Slot 2 stays empty.
  S().slotOrder = L"\x4\x2\x1";
  Open();
  EXPECT_EQ((Strings{"add Cara", "add Bryn", "add -", "add Ayla"}), Starting(S().strip, "add"));
  FrameId list = FrameGetChild(Child(UI_CHAR_SELECT_CHILD_SORT), 0);
  int32_t shown = -1;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_SELECTION, nullptr, &shown);
  EXPECT_EQ(0, shown);
  for (uint32_t mode : {2u, 1u}) {
    S().strip.clear();
    // Sent from the inner list, so the mode has to pass through the sort box before the screen
    // saves it and rebuilds.
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, mode, nullptr);
    EXPECT_EQ("sort " + std::to_string(mode), S().calls.back());
    // Both modes put the empty slot last. Mode 1 follows the names; mode 2 puts Cara before Bryn.
    Strings expected = mode == 2 ? Strings{"add Ayla", "add Cara", "add Bryn", "add -"}
                                 : Strings{"add Ayla", "add Bryn", "add Cara", "add -"};
    EXPECT_EQ(expected, Starting(S().strip, "add"));
  }
  EXPECT_EQ(L"\x4\x2\x1", S().slotOrder);  // other sorts keep the saved order
}

}  // namespace
