#include <cstring>

#include "engine/frame/inputtest.h"

using namespace FrameTest;

namespace {

// What the test procedures received: "<frame> down <key>", "<frame> up
// <key> <word> <modifiers>", "<frame> char <ch>", "<frame> focus <0|1>".
std::vector<std::string> g_keys;

void Record(const FrameMsgHdr* hdr, void* data) {
  std::string f = std::to_string(hdr->frameId);
  switch (hdr->msgId) {
    case FRAME_MSG_KEY_DOWN:
      g_keys.push_back(f + " down " + std::to_string(((FrameKeyRecord*)data)->key));
      break;
    case FRAME_MSG_KEY_UP: {
      auto* rec = (FrameKeyRecord*)data;
      g_keys.push_back(f + " up " + std::to_string(rec->key) + " " + std::to_string(rec->repeat) + " " +
                       std::to_string(rec->modifiers));
      break;
    }
    case FRAME_MSG_CHAR:
      g_keys.push_back(f + " char " + std::to_string(((FrameCharRecord*)data)->ch));
      break;
    case FRAME_MSG_FOCUS:
      g_keys.push_back(f + " focus " + std::to_string((uintptr_t)data));
      break;
    default:
      break;
  }
}

class FrameKeys : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    g_keys.clear();
    for (Hook& h : g_hooks)
      h = [](const FrameMsgHdr* hdr, void* data, void*) {
        Record(hdr, data);
        return 0;
      };
  }
  FrameId Frame(FrameId parent = 0, uint32_t styles = 0) { return FrameCreate(parent, styles, 0, ProcA, 0, nullptr); }
  void Down(uint32_t key, uint32_t modifiers = 0, bool repeat = false) {
    EventKey k = {key, repeat ? 0x4000u : 0u, modifiers};
    Dispatch(EVENT_KEY_DOWN, &k, sizeof(k));
  }
  void Up(uint32_t key, uint32_t modifiers = 0) {
    EventKey k = {key, 0, modifiers};
    Dispatch(EVENT_KEY_UP, &k, sizeof(k));
  }
  void Char(wchar_t ch, bool repeat = false) {
    EventChar c = {(uint16_t)ch, 0, repeat ? 1u : 0u, 0};
    Dispatch(EVENT_CHAR, &c, sizeof(c));
  }
  // The messages since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(g_keys);
    return out;
  }
  static std::string S(FrameId f, const char* what) { return std::to_string(f) + " " + what; }
};

typedef std::vector<std::string> Lines;

TEST_F(FrameKeys, RegistrationsAgainstTheFocusAndEachOther) {
  FrameId a = Frame(), b = Frame(), c = Frame(Frame());
  ASSERT_TRUE(FrameSetFocus(a));
  EXPECT_FALSE(FrameSetFocus(a));
  EXPECT_TRUE(FrameIsFocused(a));
  Take();
  // A function key goes to a registration, any other key to the focus.
  FrameRegisterKey(b, 40, 0);
  FrameRegisterKey(b, 50, 0);
  Down(40);
  Down(50);
  EXPECT_EQ(Take(), (Lines{S(b, "down 40"), S(a, "down 50")}));
  Up(40);
  Up(50);
  EXPECT_EQ(Take(), (Lines{S(b, "up 40 0 0"), S(a, "up 50 0 0")}));
  // Priority beats the focus; without a focus the frame drawn later wins.
  FrameRegisterKey(c, 50, FRAME_KEY_PRIORITY);
  Down(50);
  Up(50);
  FrameSetFocus(0);
  Take();
  FrameRegisterKey(c, 60, 0);
  FrameRegisterKey(b, 60, 0);
  ASSERT_GT(FrCacheGetDepth(FrameGetRecord(c)), FrCacheGetDepth(FrameGetRecord(b)));
  Down(60);
  Up(60);
  EXPECT_EQ(Take(), (Lines{S(c, "down 60"), S(c, "up 60 0 0")}));
  FrameUnregisterKey(c, 60, 0);
  Down(60);
  EXPECT_EQ(Take(), (Lines{S(b, "down 60")}));
}

TEST_F(FrameKeys, ModifiersMustMatchUnlessAnyModifiersWill) {
  FrameId ctrl = Frame(), any = Frame();
  FrameRegisterKey(ctrl, 20, FRAME_KEY_CTRL);
  Down(20, MODIFIER_CTRL | MODIFIER_SHIFT);
  Up(20);
  Down(20, MODIFIER_CTRL);
  Up(20);
  EXPECT_EQ(Take(), (Lines{S(ctrl, "down 20"), S(ctrl, "up 20 0 0")}));
  FrameRegisterKey(any, 20, FRAME_KEY_ANY_MODIFIERS);
  Down(20, MODIFIER_CTRL | MODIFIER_SHIFT);
  Up(20);
  // A specific registration beats an any-modifier one.
  Down(20, MODIFIER_CTRL);
  Up(20);
  EXPECT_EQ(Take(), (Lines{S(any, "down 20"), S(any, "up 20 0 0"), S(ctrl, "down 20"), S(ctrl, "up 20 0 0")}));
  // Ctrl alone carries its own bit.
  FrameRegisterKey(ctrl, 1, FRAME_KEY_CTRL);
  Down(1, MODIFIER_CTRL);
  EXPECT_EQ(Take(), (Lines{S(ctrl, "down 1")}));
  Up(1);

  // Any modifiers then Ctrl keeps the first; Ctrl then any modifiers keeps
  // only the second.
  FrameId first = Frame(), second = Frame();
  FrameRegisterKey(first, 70, FRAME_KEY_ANY_MODIFIERS);
  FrameRegisterKey(first, 70, FRAME_KEY_CTRL);
  FrameRegisterKey(second, 71, FRAME_KEY_CTRL);
  FrameRegisterKey(second, 71, FRAME_KEY_ANY_MODIFIERS);
  FrameUnregisterKey(first, 70, FRAME_KEY_ANY_MODIFIERS);
  FrameUnregisterKey(second, 71, FRAME_KEY_ANY_MODIFIERS);
  Take();
  Down(70, MODIFIER_CTRL);
  Down(71, MODIFIER_CTRL);
  EXPECT_TRUE(Take().empty());
}

TEST_F(FrameKeys, RemappedKeysAreReleasedToTheFrameThatGotThem) {
  FrameId w = Frame();
  FrameRegisterKey(w, 25, 0);
  uint32_t table[FRAME_KEYS];
  for (uint32_t i = 0; i < FRAME_KEYS; ++i)
    table[i] = i;
  table[60] = 25;
  // Keys and actions (128 to 306) are kept; anything else is refused.
  table[61] = 120;
  table[62] = 307;
  table[63] = 128;
  table[64] = 306;
  {
    LogCapture log;
    FrameSetKeyRemapTable(FRAME_KEYS, table);
    EXPECT_EQ(log.Count(L"120"), 1u);
    EXPECT_EQ(log.Count(L"307"), 1u);
    EXPECT_EQ(log.lines.size(), 2u);
  }
  uint32_t out[FRAME_KEYS];
  FrameKeyGetRemapTable(FRAME_KEYS, out);
  EXPECT_EQ(out[60], 25u);
  EXPECT_EQ(out[61], 61u);
  EXPECT_EQ(out[62], 62u);
  EXPECT_EQ(out[63], 128u);
  EXPECT_EQ(out[64], 306u);
  uint32_t index = 0, key = 0;
  ASSERT_TRUE(FrameEnumKeyMappings(25, &index, &key));
  EXPECT_EQ(key, 25u);
  ASSERT_TRUE(FrameEnumKeyMappings(25, &index, &key));
  EXPECT_EQ(key, 60u);
  EXPECT_FALSE(FrameEnumKeyMappings(25, &index, &key));

  Down(60);
  EXPECT_TRUE(FrameIsKeyDown(60));
  table[60] = 60;
  FrameSetKeyRemapTable(FRAME_KEYS, table);
  Up(60, MODIFIER_ALT);
  EXPECT_EQ(Take(), (Lines{S(w, "down 25"), S(w, "up 25 0 1")}));
  // A second press without release is ignored.
  Down(25);
  Down(25);
  EXPECT_EQ(Take(), (Lines{S(w, "down 25")}));
}

TEST_F(FrameKeys, RepeatsAndCharactersFollowThePress) {
  FrameId edit = Frame(), hot = Frame(), chars = Frame();
  FrameSetFocus(edit);
  FrameRegisterKey(hot, 40, 0);
  Take();
  // A repeat reaches a registration only with the repeat flag; the focus
  // always gets it.
  Down(40);
  Down(40, 0, true);
  Down(50);
  Down(50, 0, true);
  EXPECT_EQ(Take(), (Lines{S(hot, "down 40"), S(edit, "down 50"), S(edit, "down 50")}));
  Up(50);
  Take();
  // The character of the hot key's press does not reach the edit.
  Char(L'x');
  EXPECT_TRUE(Take().empty());
  Up(40);
  Down(51);
  Char(L'y');
  EXPECT_EQ(Take(), (Lines{S(hot, "up 40 0 0"), S(edit, "down 51"), S(edit, "char 121")}));
  // A character registration takes them all; its repeats need the flag.
  FrameRegisterChars(chars, 0);
  Char(L'z');
  Char(L'z', true);
  FrameRegisterChars(chars, FRAME_KEY_REPEAT);
  Char(L'w', true);
  EXPECT_EQ(Take(), (Lines{S(chars, "char 122"), S(chars, "char 119")}));
}

TEST_F(FrameKeys, ModalFramesShieldKeysAndRestoreTheFocus) {
  FrameId a = Frame(), outside = Frame();
  FrameRegisterKey(outside, 40, 0);
  FrameSetFocus(a);
  Take();
  FrameId m = Frame(0, FRAME_STYLE_MODAL);
  EXPECT_EQ(FrameGetFocus(), 0u);
  FrameId inside = Frame(m);
  FrameRegisterKey(inside, 41, 0);
  Down(40);
  Down(41);
  FrameSetFocus(inside);
  EXPECT_EQ(Take(), (Lines{S(a, "focus 0"), S(inside, "down 41"), S(inside, "focus 1")}));
  FrameDestroy(m);
  EXPECT_EQ(FrameGetFocus(), a);
  // A saved focus that died meanwhile leaves nobody focused.
  m = Frame(0, FRAME_STYLE_MODAL);
  FrameDestroy(a);
  FrameDestroy(m);
  EXPECT_EQ(FrameGetFocus(), 0u);
  // Two modal levels closed out of order.
  FrameId b = Frame();
  FrameSetFocus(b);
  FrameId m1 = Frame(0, FRAME_STYLE_MODAL);
  FrameId c  = Frame(m1);
  FrameSetFocus(c);
  FrameId m2 = Frame(0, FRAME_STYLE_MODAL);
  // Each level restores the focus saved when it opened.
  FrameDestroy(m1);
  EXPECT_EQ(FrameGetFocus(), b);
  FrameDestroy(m2);
  EXPECT_EQ(FrameGetFocus(), 0u);  // its saved focus died with the first
  EXPECT_TRUE(FrameSetFocus(b));
}

// Under a modal frame the priority hot keys of the frames it lies in still
// arrive (the root's screenshot key); their other registrations, and every
// registration of frames beside it, do not. A key the dialog registers too
// stays the dialog's, and a modal frame opened beside them shuts them out.
TEST_F(FrameKeys, PriorityHotKeysOfTheModalFramesAncestorsStayEligible) {
  FrameId root = Frame(), beside = Frame();
  FrameRegisterKey(root, 60, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
  FrameRegisterKey(root, 61, 0);
  FrameRegisterKey(root, 63, FRAME_KEY_PRIORITY);
  FrameRegisterKey(beside, 62, FRAME_KEY_PRIORITY);
  FrameRegisterChars(root, FRAME_KEY_PRIORITY);
  FrameId dialog = Frame(Frame(root), FRAME_STYLE_MODAL);
  FrameId edit   = Frame(dialog);
  FrameRegisterKey(edit, 63, FRAME_KEY_PRIORITY);
  FrameSetFocus(edit);
  Take();
  struct Case {
    uint32_t    key, modifiers;
    FrameId     to;
  } cases[] = {
      {60, 0, root}, {60, MODIFIER_SHIFT, root},  // the hot key, with any modifiers
      {61, 0, edit},                              // not a priority registration: the focus
      {62, 0, edit},                              // beside the dialog: the focus
      {63, 0, edit},                              // the dialog's own registration wins
  };
  for (const Case& c : cases) {
    Down(c.key, c.modifiers);
    Up(c.key, c.modifiers);
    EXPECT_EQ(Take(), (Lines{S(c.to, ("down " + std::to_string(c.key)).c_str()),
                             S(c.to, ("up " + std::to_string(c.key) + " 0 " + std::to_string(c.modifiers)).c_str())}))
        << "key " << c.key << " modifiers " << c.modifiers;
  }
  // A character registration is no hot key: the character is the focus's.
  Down(65);
  Char(L'a');
  Up(65);
  EXPECT_EQ(Take(), (Lines{S(edit, "down 65"), S(edit, "char 97"), S(edit, "up 65 0 0")}));
  // A modal frame that is not inside the root shuts its keys out.
  FrameId other = Frame(0, FRAME_STYLE_MODAL);
  Take();
  Down(60);
  EXPECT_EQ(Take(), Lines{});
  Up(60);
  FrameDestroy(other);
  FrameDestroy(dialog);
  Take();
  Down(60);
  Up(60);
  EXPECT_EQ(Take(), (Lines{S(root, "down 60"), S(root, "up 60 0 0")}));
}

TEST_F(FrameKeys, HiddenDisabledAndDestroyedFramesLoseFocusAndPresses) {
  FrameId p = Frame(), c = Frame(p);
  FrameSetFocus(c);
  FrameShow(p, false);
  EXPECT_EQ(FrameGetFocus(), 0u);
  EXPECT_FALSE(FrameSetFocus(c));  // not visible
  FrameShow(p, true);
  FrameSetFocus(c);
  Down(50, MODIFIER_SHIFT);
  Take();
  FrameEnable(c, false);
  EXPECT_EQ(Take(), (Lines{S(c, "up 50 0 0")}));
  Up(50);
  Down(51);
  EXPECT_TRUE(Take().empty());  // a disabled focus gets no keys
  Up(51);
  FrameEnable(c, true);
  Down(52);
  FrameDestroy(c);
  Up(52);
  EXPECT_EQ(Take(), (Lines{S(c, "down 52")}));
  EXPECT_EQ(FrameGetFocus(), 0u);
}

TEST_F(FrameKeys, HandlersMayDestroyFramesAndFocusAnywhere) {
  FrameId a = Frame(), b = Frame(), parent = Frame();
  FrameId child = Frame(parent);
  // Losing the focus, a hands it to b; b destroys parent on any key.
  g_hooks[0] = [&](const FrameMsgHdr* hdr, void* data, void*) {
    Record(hdr, data);
    if (hdr->frameId == a && hdr->msgId == FRAME_MSG_FOCUS && !data)
      FrameSetFocus(b);
    if (hdr->frameId == child && hdr->msgId == FRAME_MSG_KEY_DOWN)
      FrameDestroy(parent);
    return 0;
  };
  FrameSetFocus(a);
  FrameSetFocus(child);
  EXPECT_EQ(FrameGetFocus(), b);
  FrameSetFocus(child);
  Down(50);
  EXPECT_FALSE(FrameIsValid(child));
  EXPECT_EQ(FrameGetFocus(), 0u);
  Up(50);
}

TEST_F(FrameKeys, UnusablePayloadsAreDroppedWithALogLine) {
  FrameId a = Frame();
  FrameSetFocus(a);
  Take();
  LogCapture log;
  Down(FRAME_KEYS);
  Up(500);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(FrameKeys, InputMethodEventsReachAnEligibleFocus) {
  std::vector<std::wstring> texts;
  std::vector<uint32_t>     languages;
  FrameId                   edit = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
  g_hooks[1]                     = [&](const FrameMsgHdr* hdr, void* data, void*) {
    if (hdr->msgId == FRAME_MSG_IME_COMPOSITION) {
      auto* rec = (FrameImeCompositionRecord*)data;
      texts.push_back(std::wstring(rec->text, rec->length));
      EXPECT_EQ(rec->extra, nullptr);
    }
    if (hdr->msgId == FRAME_MSG_IME_LANGUAGE)
      languages.push_back(((FrameImeLanguageRecord*)data)->newLanguage);
    return 0;
  };
  FrameRegisterMessage(edit, FRAME_MSG_IME_LANGUAGE);
  // Nine header words, then the text "ab" as UTF-16.
  uint8_t block[36 + 4] = {};
  uint32_t header[9]    = {0, 0, 0, 0, 0, 0, 4, 0, 4};
  memcpy(block, header, sizeof(header));
  block[36] = 'a';
  block[38] = 'b';
  Dispatch(EVENT_IME_COMPOSITION, block, sizeof(block));
  FrameSetFocus(edit);
  Dispatch(EVENT_IME_COMPOSITION, block, sizeof(block));
  // A text count past the block is dropped.
  header[6] = 6;
  memcpy(block, header, sizeof(header));
  Dispatch(EVENT_IME_COMPOSITION, block, sizeof(block));
  EXPECT_EQ(texts, std::vector<std::wstring>{L"ab"});
  uint32_t state[3] = {1, 1, 3};
  Dispatch(EVENT_IME_STATE, state, sizeof(state));
  Dispatch(EVENT_IME_STATE, state, sizeof(state));
  EXPECT_EQ(languages, std::vector<uint32_t>{3});
}

using FrameKeysDeathTest = FrameKeys;

TEST_F(FrameKeysDeathTest, RefusesBadTablesAndKeys) {
  uint32_t table[FRAME_KEYS] = {};
  EXPECT_DEATH(FrameSetKeyRemapTable(FRAME_KEYS - 1, table), "count == arrsize\\(s_remapTable\\)");
  EXPECT_DEATH(FrameIsKeyDown(FRAME_KEYS), "key < KEYS");
  EXPECT_DEATH(FrameIsKeyToggled(6), "No valid case for switch variable 'key'");
}

}  // namespace
