// The district chooser and its selection dialog on the real frame system:
// the items, regions, languages and readings that gen_district_cases.py
// works out, counts capped at 4095, districts the tables do not know shown
// alone, one travel broadcast per confirmed choice, and a shell that
// destroys the window while it handles the broadcast.
#include <algorithm>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/testing/rc2_doubles.h"
#include "ov/ui/testing/uierror_doubles.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"

namespace {

#include "ov/ui/controls/testdata/district_cases.inc"

// Child codes of the chooser. The dialog and the confirmation exist only while they are open, so
// FrameGetChild gives 0 for them at other times.
enum : int32_t { LIST = 0, DIALOG = 1, CONFIRM = 2 };
enum : int32_t { DLG_OK = 0, DLG_CANCEL = 1, DLG_NUMBERS = 2, DLG_LANGUAGES = 3, DLG_REGIONS = 4 };

// Holds the district by value, because the notification's data belongs to the sender and need not
// outlive the call.
struct Reported {
  uint32_t   notifyId;
  UiDistrict district;
};

std::vector<Reported>& Reports() {
  static std::vector<Reported> reports;
  return reports;
}
std::vector<UiDistrict>& Travels() {
  static std::vector<UiDistrict> travels;
  return travels;
}
// The frame the shell destroys when asked to travel, or 0.
FrameId& DestroyOnTravel() {
  // Starts at 0 as a static, which means that travelling destroys nothing.
  static FrameId frame;
  return frame;
}

int WindowProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    auto* rec = static_cast<FrameNotifyRecord*>(data);
    // Notifications below FRAME_NOTIFY_EX, or without data, do not carry a district and are passed
    // over. Both the chooser and a dialog created directly under the window report here.
    if (rec->notifyId >= FRAME_NOTIFY_EX && rec->data)
      Reports().push_back({rec->notifyId, *static_cast<const UiDistrict*>(rec->data)});
  }
  return 0;
}

int ShellProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == UI_MSG_DISTRICT_TRAVEL) {
    // Copied before the window is destroyed, since the data may belong to a frame inside it.
    Travels().push_back(*static_cast<const UiDistrict*>(data));
    if (FrameId window = DestroyOnTravel()) {
      // Cleared first, so one request destroys one window and a later travel does not reach for
      // the same id.
      DestroyOnTravel() = 0;
      FrameDestroy(window);
    }
  }
  return 0;
}

// Collects log lines for as long as the object lives. The sink is a plain function without a
// context pointer, so the lines are static and the constructor empties them; create the object
// before the action whose lines are to be counted.
struct LogLines {
  LogLines() {
    Lines().clear();
    LogSinkRegister(Sink);
  }
  ~LogLines() { LogSinkUnregister(Sink); }
  static void Sink(int, const wchar_t* text) { Lines().push_back(text); }
  static std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> lines;
    return lines;
  }
  // Counts the lines that contain the text, not its occurrences within a line.
  size_t Count(const wchar_t* part) const {
    return std::count_if(Lines().begin(), Lines().end(),
                         [&](const std::wstring& l) { return l.find(part) != std::wstring::npos; });
  }
};

class UiCtlDistrictTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    Rc2Doubles::Reset();
    UiErrorDoubles::HomeTerritory() = 0;
    Reports().clear();
    Travels().clear();
    DestroyOnTravel() = 0;
    // Finds the lowest usable mission of type 19 and the lowest of another type, and stops once
    // both are known. Zero means not found yet, which is why mission 0 is not taken as the
    // ordinary map.
    for (uint32_t id = 0; id < MISSIONS && (!map || !pvpMap); ++id)
      if (const ConstMission* m = ConstMissionFind(id)) {
        if (m->type == 19 && !pvpMap)
          pvpMap = id;
        else if (m->type != 19 && !map && id)
          map = id;
      }
    ASSERT_NE(0u, map);
    ASSERT_NE(0u, pvpMap);
    window = FrameCreate(parent, 0, 5, WindowProc, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 400});
    shell = FrameCreate(parent, 0, 6, ShellProc, 0, nullptr);
    // The shell is a sibling of the window, so it can destroy the window and still return from its
    // own handler.
    FrameRegisterMessage(shell, UI_MSG_DISTRICT_TRAVEL);
  }
  FrameId Chooser(uint32_t styles, const UiDistrict& shown) {
    FrameId ch = FrameCreate(window, styles, 1, UiCtlDistrictProc, 0, nullptr);
    FrameSetRectOrigin(ch, FramePoint{10, 10}, FramePoint{300, 30});
    // The message takes a pointer to non-const data, hence the copy.
    UiDistrict d = shown;
    FrameSendMessage(ch, UI_DISTRICT_MSG_SET, &d, nullptr);
    Step();
    return ch;
  }
  static std::vector<uint32_t> Words(FrameId list) {
    std::vector<uint32_t> words;
    uint32_t              count = 0;
    FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
    for (uint32_t i = 0; i < count; ++i)
      words.push_back(CtlDropListGetItemData(list, i));
    return words;
  }
  // A missing word fails the test without stopping it; the index returned is then the list's
  // length.
  static uint32_t IndexOf(FrameId list, uint32_t word) {
    std::vector<uint32_t> words = Words(list);
    auto                  it    = std::find(words.begin(), words.end(), word);
    EXPECT_NE(words.end(), it) << std::hex << word;
    return (uint32_t)(it - words.begin());
  }
  static uint32_t SelectedWord(FrameId list) {
    int32_t index = CtlDropListGetSelection(list);
    // 0xFFFFFFFF stands for no selection, because 0 is a real item: territory 0, language 0, no
    // number.
    return index < 0 ? 0xFFFFFFFFu : CtlDropListGetItemData(list, (uint32_t)index);
  }
  // The player's choice of an item of a list.
  static void Choose(FrameId list, uint32_t word) {
    uint32_t index = IndexOf(list, word);
    // Setting the selection and sending the notification are separate steps; the chooser acts on
    // the second and should find the first already done.
    CtlDropListSetSelection(list, index);
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, index, nullptr);
  }
  static void Press(FrameId button) { FrameNotify(button, CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  void Counts(uint32_t mission, int32_t territory, uint32_t language, uint32_t count) {
    // The state is keyed by mission and territory, the count by language as well. Without the
    // fresh state, opening the list would ask the shell for counts and wait.
    Rc2Doubles::ShellState().countState[{mission, territory}] = UI_DISTRICT_FRESH;
    Rc2Doubles::ShellState().counts[{mission, territory, language}] = count;
  }
  FrameId Dialog(const UiDistrict& d) {
    // Created directly under the window and not under a chooser, so the dialog's notifications
    // reach WindowProc.
    FrameId dlg = FrameCreate(window, 0x10, 1, UiCtlDistrictDlgProc, 0, nullptr);
    UiDistrict copy = d;
    FrameSendMessage(dlg, UI_DISTRICT_MSG_SET, &copy, nullptr);
    return dlg;
  }

  uint32_t map = 0, pvpMap = 0;
  FrameId  window = 0, shell = 0;
};

TEST_F(UiCtlDistrictTest, ItemsAreTheComputedListsWithTheShownDistrictSelected) {
  for (const DistrictItemCase& c : kDistrictItemCases) {
    SCOPED_TRACE(c.name);
    // Counts and preferences left by the previous case would otherwise add items to this one's
    // list.
    Rc2Doubles::Reset();
    UiErrorDoubles::HomeTerritory() = c.home;
    // MISSIONS is one past the last mission id, so the third kind is a district the tables do not
    // know.
    uint32_t mission = c.mapKind == 0 ? map : c.mapKind == 1 ? pvpMap : MISSIONS;
    if (c.counts)
      Counts(mission, c.territory, c.language, c.counts);
    Rc2Doubles::ShellState().textLanguage = c.primary;
    Rc2Doubles::ShellState().prefValues[6] = (uint32_t)c.prefTerritory;
    Rc2Doubles::ShellState().prefValues[5] = c.prefLanguage;
    FrameId ch   = Chooser(0, UiDistrict{mission, c.territory, c.language, c.number});
    FrameId list = FrameGetChild(ch, LIST);
    EXPECT_EQ(c.words, Words(list));
    // A number that does not fit the item's 12 bits is expected to be dropped, leaving the
    // district without a number.
    uint32_t number = c.number > 4095 ? 0 : c.number;
    // An item's word holds the number in bits 0 to 11, the kind in 12 to 15, the language in 16 to
    // 23 and the territory in 24 to 31. Territory 2, language 0, number 4 gives 0x02003004; a
    // territory of -2 becomes 0xFE in the top byte.
    uint32_t shown  = (number ? 0x3000u | number : 0u) | (c.language & 0xFF) << 16 | (uint32_t)(c.territory & 0xFF) << 24;
    EXPECT_EQ(shown, SelectedWord(list));
    FrameDestroy(ch);
  }
}

TEST_F(UiCtlDistrictTest, TenThousandCountsGive4095NumberedItemsLogged) {
  LogLines log;
  Counts(map, 0, 0, 10000);
  FrameId               ch    = Chooser(0, UiDistrict{map, 0, 0, 0});
  std::vector<uint32_t> words = Words(FrameGetChild(ch, LIST));
  EXPECT_EQ(4095, std::count_if(words.begin(), words.end(), [](uint32_t w) { return (w >> 12 & 0xF) == 3; }));
  // 0x3FFF is kind 3 with number 4095. It stands at index 4095 and not 4094 because one item
  // without a number comes before number 1.
  EXPECT_EQ(0x00003FFFu, words[4095]);
  // At least one line, as the list may be built more than once.
  EXPECT_LE(1u, log.Count(L"capped at 4095"));
}

TEST_F(UiCtlDistrictTest, UnknownDistrictsAreShownAloneAndLoggedOnce) {
  LogLines log;
  FrameId  ch = Chooser(0, UiDistrict{MISSIONS + 5, 0, 0, 0});
  EXPECT_EQ(1u, Words(FrameGetChild(ch, LIST)).size());
  // A second unknown district in the same chooser must not add a second line to the log.
  UiDistrict other = {MISSIONS + 6, 0, 0, 0};
  FrameSendMessage(ch, UI_DISTRICT_MSG_SET, &other, nullptr);
  EXPECT_EQ(1u, log.Count(L"shown alone"));
  // Choosing the one item reports nothing.
  FrameNotify(FrameGetChild(ch, LIST), CTL_DROPLIST_NOTIFY_SELECTED, 0, nullptr);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(UiCtlDistrictTest, RegionsAndLanguagesFollowTheHomeTerritory) {
  for (const DistrictRegionCase& c : kDistrictRegionCases) {
    SCOPED_TRACE(c.home);
    UiErrorDoubles::HomeTerritory() = c.home;
    // Home 9 is passed on as it is, while the account and the shown district fall back to
    // territory 0.
    Rc2Doubles::AccountState().territory = c.home == 9 ? 0 : c.home;
    FrameId dlg     = Dialog(UiDistrict{map, c.home == 9 ? 0 : c.home, 0, 0});
    FrameId regions = FrameGetChild(dlg, DLG_REGIONS);
    EXPECT_EQ(c.regions, Words(regions));
    for (size_t i = 0; i < c.regions.size(); ++i) {
      // Choosing a region refills the language list within the notification, so the languages can
      // be read without a Step. The case's language lists run parallel to its regions.
      Choose(regions, c.regions[i]);
      EXPECT_EQ(c.languages[i], Words(FrameGetChild(dlg, DLG_LANGUAGES))) << "region " << c.regions[i];
      // Region 5 offers no choice of language, so the list is hidden.
      EXPECT_EQ(c.regions[i] != 5, FrameIsShown(FrameGetChild(dlg, DLG_LANGUAGES)));
    }
    // Without a region there is no choice to confirm.
    EXPECT_EQ(!c.regions.empty(), FrameIsEnabled(FrameGetChild(dlg, DLG_OK)));
    FrameDestroy(dlg);
  }
}

TEST_F(UiCtlDistrictTest, TheDialogReadsTheComputedDistrictAndClosesOnOk) {
  for (const DistrictReadingCase& c : kDistrictReadingCases) {
    SCOPED_TRACE(testing::Message() << "region " << c.region << " language " << c.language);
    Reports().clear();
    FrameId dlg = Dialog(UiDistrict{map, 0, 0, 0});
    Choose(FrameGetChild(dlg, DLG_REGIONS), c.region);
    // For region 5 the language list is hidden, and the district's language has to come from the
    // region alone.
    if (c.region != 5)
      Choose(FrameGetChild(dlg, DLG_LANGUAGES), c.language);
    Press(FrameGetChild(dlg, DLG_OK));
    EXPECT_FALSE(FrameIsValid(dlg));
    ASSERT_FALSE(Reports().empty());
    // Only the last report is judged, since the choices made before OK may report too.
    const Reported& last = Reports().back();
    EXPECT_EQ((uint32_t)UI_DISTRICT_DLG_NOTIFY_OK, last.notifyId);
    EXPECT_EQ(c.territory, last.district.territory);
    EXPECT_EQ(c.districtLanguage, last.district.language);
    EXPECT_EQ(0u, last.district.instance);
    EXPECT_EQ(map, last.district.mission);
  }
}

TEST_F(UiCtlDistrictTest, ACurrentTerritoryOutsideTheRegionsLeavesOkDisabled) {
  LogLines log;
  // Home 5 offers region 2 alone, while the account sits in territory 0, which that region does
  // not cover. Nothing can be preselected, so there is nothing for OK to confirm.
  UiErrorDoubles::HomeTerritory()      = 5;
  Rc2Doubles::AccountState().territory = 0;
  FrameId dlg = Dialog(UiDistrict{map, 0, 0, 0});
  EXPECT_EQ(std::vector<uint32_t>{2}, Words(FrameGetChild(dlg, DLG_REGIONS)));
  EXPECT_EQ(-1, CtlDropListGetSelection(FrameGetChild(dlg, DLG_REGIONS)));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(dlg, DLG_OK)));
  // The notification is sent directly and gets past the disabled button, so the dialog itself has
  // to refuse it.
  Press(FrameGetChild(dlg, DLG_OK));
  EXPECT_TRUE(FrameIsValid(dlg));
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(1u, log.Count(L"no region"));
}

TEST_F(UiCtlDistrictTest, ChoosingReportsTheDistrictAndTheDialogItemOpensTheDialog) {
  Counts(map, 0, 0, 3);
  FrameId ch   = Chooser(0, UiDistrict{map, 0, 0, 0});
  FrameId list = FrameGetChild(ch, LIST);
  // Kind 3, number 2, in territory 0 and language 0.
  Choose(list, 0x00003002);
  ASSERT_EQ(1u, Reports().size());
  EXPECT_EQ(2u, Reports()[0].district.instance);
  // Kind 2 marks the item that opens the dialog instead of naming a district.
  Choose(list, 0x07122000);
  FrameId dlg = FrameGetChild(ch, DIALOG);
  ASSERT_NE(0u, dlg);
  EXPECT_FALSE(FrameIsEnabled(list));
  Press(FrameGetChild(dlg, DLG_CANCEL));
  EXPECT_FALSE(FrameIsValid(dlg));
  EXPECT_TRUE(FrameIsEnabled(list));
  // Cancelling must not leave the dialog's item selected; the list ends on word 0.
  EXPECT_EQ(0x00000000u, SelectedWord(list));
}

TEST_F(UiCtlDistrictTest, ChoosingInTheOpenListRebuildsItInsideTheListsNotification) {
  Counts(map, 0, 0, 3);
  FrameId ch   = Chooser(0, UiDistrict{map, 0, 0, 0});
  FrameId list = FrameGetChild(ch, LIST);
  CtlDropListOpen(list);
  Step();
  ASSERT_TRUE(CtlDropListIsOpen(list));
  FrameId popup = FrameGetChild(list, CTL_DROPLIST_LIST);
  ASSERT_NE(0u, popup);
  // Goes through the popup, as a real click would, and not through Choose. The list is still
  // handling the popup's message when the chooser rebuilds it.
  FrameNotify(popup, CTL_LIST_NOTIFY_ACTIVATE, IndexOf(list, 0x00003003), nullptr);
  Step();
  ASSERT_EQ(1u, Reports().size());
  EXPECT_EQ(3u, Reports()[0].district.instance);
  EXPECT_FALSE(CtlDropListIsOpen(list));
  EXPECT_EQ(0x00003003u, SelectedWord(list));
}

TEST_F(UiCtlDistrictTest, OpeningWaitsForCountsAndRebuildsWhenTheyArrive) {
  // No counts are stored for territory 2, so opening the list has to send a request, and exactly
  // one.
  FrameId ch   = Chooser(0, UiDistrict{map, 2, 0, 0});
  FrameId list = FrameGetChild(ch, LIST);
  FrameNotify(list, CTL_DROPLIST_NOTIFY_OPENED, 0, nullptr);
  EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{map, 2}}), Rc2Doubles::ShellState().requests);
  EXPECT_FALSE(FrameIsEnabled(list));
  // The counts are stored before the message goes out, because the message names only the mission
  // and territory and the chooser reads the numbers from the shell's state.
  Counts(map, 2, 0, 4);
  // The same territory but another mission: the chooser must go on waiting.
  uint32_t other[2] = {map + 1, 2};
  FrameBroadcastMessage(UI_MSG_DISTRICT_COUNTS, other, nullptr);
  EXPECT_FALSE(FrameIsEnabled(list));
  uint32_t arrived[2] = {map, 2};
  FrameBroadcastMessage(UI_MSG_DISTRICT_COUNTS, arrived, nullptr);
  EXPECT_TRUE(FrameIsEnabled(list));
  std::vector<uint32_t> words = Words(list);
  EXPECT_EQ(0x02003004u, words[4]);
}

TEST_F(UiCtlDistrictTest, TravelConfirmsThenBroadcastsOnceAndWaitsForTheResult) {
  // Makes the shown district the one the player is already in, so choosing it needs no
  // confirmation.
  Rc2Doubles::ShellState().currentMission = map;
  FrameId ch   = Chooser(UI_DISTRICT_STYLE_TRAVEL, UiDistrict{map, 0, 0, 0});
  FrameId list = FrameGetChild(ch, LIST);
  // The current district: nothing to confirm.
  Choose(list, 0x00000000);
  EXPECT_EQ(0u, FrameGetChild(ch, CONFIRM));
  Choose(list, 0x00003001);
  FrameId confirm = FrameGetChild(ch, CONFIRM);
  ASSERT_NE(0u, confirm);
  EXPECT_FALSE(FrameIsEnabled(list));
  // Child 6 is the button that confirms the travel.
  Press(FrameGetChild(confirm, 6));
  ASSERT_EQ(1u, Travels().size());
  EXPECT_EQ(1u, Travels()[0].instance);
  EXPECT_FALSE(FrameIsValid(confirm));
  // The confirmation has gone, but the list stays disabled until a result arrives, so no second
  // travel can be started meanwhile.
  EXPECT_FALSE(FrameIsEnabled(list));
  // Sent without data, so the chooser may not rely on a payload.
  FrameBroadcastMessage(0x10000117, nullptr, nullptr);
  EXPECT_TRUE(FrameIsEnabled(list));
  EXPECT_EQ(0x00000000u, SelectedWord(list));
  // In the travel style a choice goes to the shell as a broadcast, and the owner hears nothing.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(UiCtlDistrictTest, AShellDestroyingTheWindowInTheTravelBroadcastLeavesNothingBehind) {
  // Through the confirmation.
  FrameId ch = Chooser(UI_DISTRICT_STYLE_TRAVEL, UiDistrict{map, 0, 0, 0});
  Choose(FrameGetChild(ch, LIST), 0x00003001);
  FrameId confirm = FrameGetChild(ch, CONFIRM);
  ASSERT_NE(0u, confirm);
  DestroyOnTravel() = window;
  Press(FrameGetChild(confirm, 6));
  EXPECT_EQ(1u, Travels().size());
  EXPECT_FALSE(FrameIsValid(ch));
  // Runs the frame system once more, so that work still queued for the destroyed frames would show
  // itself.
  Step();
  // Through the selection dialog's OK.
  window = FrameCreate(parent, 0, 5, WindowProc, 0, nullptr);
  // The first window took its chooser with it, so the second half needs a new pair.
  ch     = Chooser(UI_DISTRICT_STYLE_TRAVEL, UiDistrict{map, 0, 0, 0});
  Choose(FrameGetChild(ch, LIST), 0x07122000);
  FrameId dlg = FrameGetChild(ch, DIALOG);
  ASSERT_NE(0u, dlg);
  // The region comes first, because choosing it refills the language list from which the next line
  // picks.
  Choose(FrameGetChild(dlg, DLG_REGIONS), 3);
  Choose(FrameGetChild(dlg, DLG_LANGUAGES), 6);
  DestroyOnTravel() = window;
  Press(FrameGetChild(dlg, DLG_OK));
  // Two in all, as the travel from the first half is still recorded.
  ASSERT_EQ(2u, Travels().size());
  EXPECT_EQ(3, Travels()[1].territory);
  EXPECT_FALSE(FrameIsValid(ch));
  EXPECT_FALSE(FrameIsValid(dlg));
  Step();
}

}  // namespace
