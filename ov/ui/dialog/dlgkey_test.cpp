// The key bindings page and its capture field on the frame system, with the
// key map preference stood in for (it installs the remap table as the
// preferences do).
#include <cstring>

#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/testing/dlgoptions_doubles.h"

namespace {

// Drives the real page and capture field through frame messages and checks button states, listed
// keys and the stored map. DlgKeyTest opens the page on a preference double whose map the tests
// can read and change, while a listener counts the remap messages that stores cause. The tests
// cover the capture rules key by key, then assigning, clearing, reset and revert, and last a map
// with damaged entries. The page allows one instance, so a test destroys it before opening it
// again.
uint32_t s_remaps;
// Counts remap messages, which shows that a store reached the frame system and not just the
// preference.
int RemapListenerProc(const FrameMsgHdr* hdr, void*, void*) {
  if (hdr->msgId == FRAME_MSG_KEY_REMAP)
    ++s_remaps;
  return 0;
}

// SetUp does not empty this, so a test that reads it clears it first.
std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

class DlgKeyTest : public UiCtlEventFixture {
 protected:
  // The base fixture comes first because it provides the parent frame. The double is reset so that
  // each test starts from the same map and store count.
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    DlgOptDoubles::Reset();
    s_remaps = 0;
    FrameId listener = FrameCreate(parent, 0, 50, RemapListenerProc, 0, nullptr);
    // The listener sees the remap message only through this registration.
    FrameRegisterMessage(listener, FRAME_MSG_KEY_REMAP);
  }
  // Overwrites page, so an earlier page has to be destroyed by the test beforehand.
  FrameId Open() {
    page = FrameCreate(parent, 0, 3, DlgKeyProc, 0, nullptr);
    FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{700, 500});
    Step();
    return page;
  }
  FrameId Child(int32_t code) { return FrameGetChild(page, code); }
  FrameId Actions() {
    FrameId list = 0;
    FrameSendMessage(Child(DLG_KEY_ACTIONS), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  void SelectAction(uint32_t action) { CtlFrameListSelectItem(Actions(), (int32_t)action); }
  void Capture(uint32_t key) { Key(Child(DLG_KEY_CAPTURE), key); }
  // Sends the click straight to the button; tests check Enabled separately where the state
  // matters.
  void Click(int32_t code) { FrameSendMessage(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  bool Enabled(int32_t code) { return FrameIsEnabled(Child(code)); }
  // The keys the key list shows for the selected action.
  std::vector<uint32_t> ListedKeys() {
    std::vector<uint32_t> keys;
    FrameId  list = Child(DLG_KEY_KEYS);
    uint32_t count = 0;
    FrameSendMessage(list, CTL_LIST_MSG_GET_COUNT, nullptr, &count);
    // Keys come back in row order, so an index into the result is also a row that SelectListedKey
    // accepts.
    for (uint32_t row = 0; row < count; ++row) {
      CtlListItemMsg item = {};
      item.fieldMask = CTL_LIST_FIELD_VALUE;
      item.index = row;
      FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, &item, nullptr);
      keys.push_back(item.value);
    }
    return keys;
  }
  // The player picks a row of the key list.
  void SelectListedKey(uint32_t row) {
    FrameId list = Child(DLG_KEY_KEYS);
    FrameSendMessage(list, CTL_LIST_MSG_SELECT, (void*)(uintptr_t)row, nullptr);
    // The page enables Clear on this notification, so it is sent by hand along with the selection.
    FrameNotify(list, CTL_LIST_NOTIFY_SELECTED, row, nullptr);
  }
  // A key and the action it is bound to by default, and another action.
  void DefaultBinding(uint32_t* key, uint32_t* action, uint32_t* other) {
    // Takes the first bindable key whose default entry names an action. The other action is the
    // first one, or the second if the key already has the first, so the two always differ. Results
    // go out through pointers because FAIL needs a function returning void.
    const uint32_t* def = ConstKeyGetDefaultMap();
    for (uint32_t k = 0; k < DLG_KEY_KEYS_COUNT; ++k)
      if (k != DLG_KEY_NOT_BINDABLE && def[k] >= CONST_KEY_FIRST && def[k] < CONST_KEY_TERM) {
        *key = k;
        *action = def[k];
        *other = def[k] == CONST_KEY_FIRST ? CONST_KEY_FIRST + 1 : CONST_KEY_FIRST;
        return;
      }
    FAIL() << "no default binding";
  }
  uint32_t* Map() { return DlgOptDoubles::Get().keyMap; }

  FrameId page = 0;
};

// Runs each key against a new field, either empty or already showing text, since several keys act
// differently once the field is filled. Key 18, for example, is captured by an empty field but
// clears a filled one.
TEST_F(DlgKeyTest, CaptureFieldAnswersEachKeyByItsRule) {
  enum Outcome { CAPTURED, CLEARED, EDITED, IGNORED };
  struct Case {
    uint32_t key;
    bool     filled;
    Outcome  outcome;
  };
  std::vector<Case> cases = {
      {9, false, CAPTURED},  {9, true, EDITED},     {18, false, CAPTURED}, {18, true, CLEARED},
      {20, false, CAPTURED}, {20, true, EDITED},    {22, false, CAPTURED}, {22, true, EDITED},
      {116, false, IGNORED}, {116, true, IGNORED},  {0, false, CAPTURED},  {115, true, CAPTURED},
  };
  for (uint32_t k = 28; k <= 31; ++k)
    cases.push_back({k, true, CAPTURED});
  for (uint32_t k = 48; k <= 57; ++k)
    cases.push_back({k, false, CAPTURED});
  for (uint32_t k = 65; k <= 90; ++k)
    cases.push_back({k, true, CAPTURED});
  for (const Case& c : cases) {
    Notes().clear();
    // Each case gets its own parent and field, so neither text nor a capture carries over from the
    // case before.
    FrameId field = FrameCreate(Parent(), 0x100, 8, DlgKeyCaptureProc, 0, nullptr);
    if (c.filled)
      CtlEditSetTextEx(field, L"Old");
    Key(field, c.key);
    // The name is decoded asynchronously; without this the fields that start empty would still
    // have length 0 below.
    TextDouble::CompleteAll();
    Step();
    std::vector<CtlNote> notes;
    // Other notifications from the field are left out, so only captures are compared.
    for (const CtlNote& n : Notes())
      if (n.notifyId == DLG_KEY_NOTIFY_CAPTURED)
        notes.push_back(n);
    const uint32_t length = CtlEditGetTextLength(field);
    switch (c.outcome) {
      case CAPTURED:
        EXPECT_EQ((std::vector<CtlNote>{{field, DLG_KEY_NOTIFY_CAPTURED, c.key}}), notes) << c.key;
        EXPECT_GT(length, 0u) << c.key;  // the key's name
        break;
      case CLEARED:
        EXPECT_EQ((std::vector<CtlNote>{{field, DLG_KEY_NOTIFY_CAPTURED, DLG_KEY_NONE}}), notes) << c.key;
        EXPECT_EQ(0u, length) << c.key;
        break;
      case EDITED:
      case IGNORED:
        // Both outcomes promise the same to the page: no capture is reported.
        EXPECT_TRUE(notes.empty()) << c.key;
        break;
    }
    FrameDestroy(FrameGetParent(field));
  }
}

TEST_F(DlgKeyTest, CaptureFieldTakesTheMenuKeysOnlyWhileFocused) {
  FrameId field = FrameCreate(parent, 0x100, 8, DlgKeyCaptureProc, 0, nullptr);
  // Looks only at the codes the capture field registers itself; other registrations on the same
  // frame do not count.
  auto    registered = [&] {
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (auto& [frame, key, flags] : KeysOf(field))
      if (key == 9 || (key >= 32 && key <= 43))
        keys.push_back({key, flags});
    return keys;
  };
  EXPECT_TRUE(registered().empty());
  // Any non-null data stands for gaining the focus, so the pointer's value does not matter.
  Send(field, FRAME_MSG_FOCUS, (void*)1);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{9, 1}};
  for (uint32_t k = 32; k <= 43; ++k)
    expected.push_back({k, 4});
  // Thirteen entries in order of registration: key 9 with flag 1, then 32 to 43 with flag 4.
  EXPECT_EQ(expected, registered());
  Send(field, FRAME_MSG_FOCUS, nullptr);
  EXPECT_TRUE(registered().empty());
  // Typed characters never reach the field.
  FrameCharRecord ch = {};
  ch.ch = L'a';
  Send(field, FRAME_MSG_CHAR, &ch);
  EXPECT_EQ(0u, CtlEditGetTextLength(field));
}

// Follows one key from its default action to another and back, checking the buttons after each
// step.
TEST_F(DlgKeyTest, AssignMovesAKeyAndStoresTheMapAsTheRemapTable) {
  uint32_t key = 0, bound = 0, other = 0;
  DefaultBinding(&key, &bound, &other);
  Open();
  EXPECT_FALSE(Enabled(DLG_KEY_RESET));   // the map is the default
  EXPECT_FALSE(Enabled(DLG_KEY_REVERT));
  EXPECT_FALSE(Enabled(DLG_KEY_ASSIGN));  // nothing captured
  SelectAction(bound);
  std::vector<uint32_t> listed = ListedKeys();
  EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), key));
  Capture(key);
  EXPECT_FALSE(Enabled(DLG_KEY_ASSIGN));  // already bound to this action
  Capture(DLG_KEY_NOT_BINDABLE);
  EXPECT_FALSE(Enabled(DLG_KEY_ASSIGN));  // ignored: the capture stays
  SelectAction(other);
  // Shows that the capture survived both the ignored key and the change of action: only the action
  // differs from the earlier check.
  EXPECT_TRUE(Enabled(DLG_KEY_ASSIGN));
  Click(DLG_KEY_ASSIGN);

  EXPECT_EQ(other, Map()[key]);
  // Captures and selections store nothing, so the single assignment accounts for the one store and
  // the one remap.
  EXPECT_EQ(1u, DlgOptDoubles::Get().keyMapStores);
  EXPECT_EQ(1u, s_remaps);
  uint32_t table[DLG_KEY_KEYS_COUNT];
  FrameKeyGetRemapTable(DLG_KEY_KEYS_COUNT, table);
  EXPECT_EQ(other, table[key]);
  listed = ListedKeys();
  EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), key));
  EXPECT_FALSE(Enabled(DLG_KEY_ASSIGN));  // the capture is used up
  EXPECT_TRUE(Enabled(DLG_KEY_RESET));
  EXPECT_TRUE(Enabled(DLG_KEY_REVERT));
  SelectAction(bound);
  listed = ListedKeys();
  // The key left its old action without being cleared there, as the map holds one action per key.
  EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), key));

  // Revert restores the map of the opening, reset the defaults.
  Click(DLG_KEY_REVERT);
  EXPECT_EQ(bound, Map()[key]);
  // The page was opened on the default map, so going back to the snapshot disables Reset as well
  // as Revert.
  EXPECT_FALSE(Enabled(DLG_KEY_REVERT));
  EXPECT_FALSE(Enabled(DLG_KEY_RESET));
  EXPECT_EQ(2u, s_remaps);
}

TEST_F(DlgKeyTest, ClearUnbindsAndResetEnablesRevert) {
  uint32_t key = 0, bound = 0, other = 0;
  DefaultBinding(&key, &bound, &other);
  Open();
  SelectAction(bound);
  std::vector<uint32_t> listed = ListedKeys();
  const uint32_t row = (uint32_t)(std::find(listed.begin(), listed.end(), key) - listed.begin());
  // If the key were not listed, find would give the end and row would equal the size, so the test
  // stops here instead of picking a missing row.
  ASSERT_LT(row, listed.size());
  EXPECT_FALSE(Enabled(DLG_KEY_CLEAR));
  SelectListedKey(row);
  EXPECT_TRUE(Enabled(DLG_KEY_CLEAR));
  Click(DLG_KEY_CLEAR);
  // An unbound key is stored as its own code.
  EXPECT_EQ(key, Map()[key]);
  listed = ListedKeys();
  EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), key));
  EXPECT_TRUE(Enabled(DLG_KEY_RESET));
  EXPECT_TRUE(Enabled(DLG_KEY_REVERT));

  // The double keeps the changed map, which the next opening takes as its snapshot. That separates
  // the two buttons: the map differs from the defaults but not from the state at opening.
  FrameDestroy(page);
  // Opened on a changed map: reset differs from the snapshot.
  Open();
  EXPECT_TRUE(Enabled(DLG_KEY_RESET));
  EXPECT_FALSE(Enabled(DLG_KEY_REVERT));
  Click(DLG_KEY_RESET);
  EXPECT_EQ(0, memcmp(Map(), ConstKeyGetDefaultMap(), sizeof(uint32_t) * DLG_KEY_KEYS_COUNT));
  EXPECT_FALSE(Enabled(DLG_KEY_RESET));
  // Reset does not touch the snapshot, so the cleared map can still be brought back.
  EXPECT_TRUE(Enabled(DLG_KEY_REVERT));
}

TEST_F(DlgKeyTest, EntriesNamingNoActionShowUnboundAndAreStoredSoundly) {
  // Small, large and extreme values, none of which names an action or equals its key.
  Map()[1] = 117;
  Map()[2] = 127;
  Map()[3] = 298;
  Map()[4] = 0xFFFF;
  Map()[5] = 0xFFFFFFFFu;
  s_log.clear();
  LogSinkRegister(Sink);
  Open();
  FrameDestroy(page);
  // The second opening meets the same damaged map, as opening stores nothing, yet must not log
  // again.
  Open();
  LogSinkUnregister(Sink);
  size_t lines = 0;
  for (const std::wstring& line : s_log)
    lines += line.find(L"show unbound") != std::wstring::npos;
  // The flag behind this line lasts for the whole process, so the count holds only if no earlier
  // test opened the page on a damaged map.
  EXPECT_EQ(1u, lines);
  for (uint32_t k = 1; k <= 5; ++k)
    EXPECT_EQ(k, DlgKeyBinding(Map(), k));
  // A neighbouring entry that was not damaged comes through unchanged.
  EXPECT_EQ(Map()[6], DlgKeyBinding(Map(), 6));
  // The next store writes those keys unbound.
  Capture(60);
  // Key 60 is captured and assigned only to trigger a store; the check is on keys 1 to 5, which
  // the whole-map write puts right.
  SelectAction(CONST_KEY_FIRST + 5);
  Click(DLG_KEY_ASSIGN);
  for (uint32_t k = 1; k <= 5; ++k)
    EXPECT_EQ(k, Map()[k]);
}

}  // namespace
