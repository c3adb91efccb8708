// Chat lines, dialogue texts and hints: joining fragments, the checks, the
// names, the suffix, the payloads of every UI message and the bounds.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/testing/agentdouble.h"

// The UI payloads: field count and order.
static_assert(offsetof(CharCliChatLocalMsg, text) == sizeof(void*) && sizeof(CharCliChatLocalMsg) == 2 * sizeof(void*));
// The two 32-bit words after the name pointer sit side by side, so zero comes 4 bytes after agent
// whether pointers take 4 or 8 bytes.
static_assert(offsetof(CharCliChatNamedMsg, name) == 2 * sizeof(void*) &&
              offsetof(CharCliChatNamedMsg, agent) == 3 * sizeof(void*) &&
              offsetof(CharCliChatNamedMsg, zero) == 3 * sizeof(void*) + 4);
static_assert(offsetof(CharCliChatWhisperMsg, name) == 2 * sizeof(void*) &&
              offsetof(CharCliChatWhisperMsg, tag) == 3 * sizeof(void*));
static_assert(offsetof(CharCliChatPlayerMsg, playerId) == 2 * sizeof(void*));
// Beyond the two pointer-sized slots the three words are packed. With 8-byte pointers that gives
// hintId at 0, text at 8, b at 16, ms at 20 and c at 24.
static_assert(offsetof(CharCliHintMsg, text) == sizeof(void*) && offsetof(CharCliHintMsg, b) == 2 * sizeof(void*) &&
              offsetof(CharCliHintMsg, ms) == 2 * sizeof(void*) + 4 && offsetof(CharCliHintMsg, c) == 2 * sizeof(void*) + 8);
// Two 32-bit words come before the pointer here, so text lands at byte 8 with 4-byte and with
// 8-byte pointers alike, and plain numbers serve in the check.
static_assert(offsetof(CharCliDialogTextMsg, agent) == 4 && offsetof(CharCliDialogTextMsg, text) == 8);
// OnBroadcast copies this payload as three raw words, so a field added, widened or moved must fail
// here first.
static_assert(sizeof(CharCliSkillOfferMsg) == 12 && offsetof(CharCliSkillOfferMsg, agent) == 4 &&
              offsetof(CharCliSkillOfferMsg, learned) == 8);
// These three are read as raw words as well: three for state 0, one for the agent message and two
// for the agent value.
static_assert(sizeof(CharCliDialogState0Msg) == 12 && sizeof(CharCliAgentMsg) == 4 && sizeof(CharCliAgentValueMsg) == 8);
static_assert(offsetof(CharCliDialogOfferRec, text) == sizeof(void*) &&
              offsetof(CharCliDialogOfferRec, a) == 2 * sizeof(void*) &&
              offsetof(CharCliDialogOfferRec, b) == 2 * sizeof(void*) + 4);

namespace {
// A copy of one broadcast that outlives it. The strings must be copied, because the payload's text
// can point into a pending array that is cleared as soon as the broadcast returns. The order of
// words is set for each message in OnBroadcast and need not be the order of the struct.
struct Ui {
  uint32_t              id;
  std::wstring          text, name, tag;
  bool                  nullText = false;
  std::vector<uint32_t> words;
};
std::vector<Ui>           s_ui;
std::vector<std::wstring> s_log;
// A std::wstring must not be built from a null pointer, so null becomes empty here; nullText keeps
// the difference where a test needs it.
std::wstring              Str(const wchar_t* t) { return t ? t : L""; }
// Stands in for the windows: SetUp installs it as the broadcast hook, and it picks the payload
// type from the message id, since the data arrives untyped. A new UI message needs its own case
// here before a test can see it.
void                      OnBroadcast(uint32_t id, const void* data) {
  Ui ui;
  ui.id = id;
  switch (id) {
    case CHAR_UI_CHAT_LOCAL: {
      auto m = static_cast<const CharCliChatLocalMsg*>(data);
      ui.words = {m->channel}, ui.text = Str(m->text), ui.nullText = !m->text;
      break;
    }
    case CHAR_UI_CHAT_NAMED: {
      auto m = static_cast<const CharCliChatNamedMsg*>(data);
      ui.words = {m->channel, m->agent, m->zero}, ui.text = Str(m->text), ui.name = Str(m->name);
      ui.nullText = !m->text;
      break;
    }
    // nullText is left false for a whisper, because CharCliChatWhisper sends no line when there is
    // no pending text.
    case CHAR_UI_CHAT_WHISPER: {
      auto m = static_cast<const CharCliChatWhisperMsg*>(data);
      ui.words = {m->channel}, ui.text = Str(m->text), ui.name = Str(m->name), ui.tag = Str(m->tag);
      break;
    }
    case CHAR_UI_CHAT_PLAYER: {
      auto m = static_cast<const CharCliChatPlayerMsg*>(data);
      ui.words = {m->channel, m->playerId}, ui.text = Str(m->text), ui.nullText = !m->text;
      break;
    }
    case CHAR_UI_HINT: {
      auto m = static_cast<const CharCliHintMsg*>(data);
      ui.words = {m->hintId, m->b, m->ms, m->c}, ui.text = Str(m->text);
      break;
    }
    case CHAR_UI_DIALOG_TEXT: {
      auto m = static_cast<const CharCliDialogTextMsg*>(data);
      ui.words = {m->one, m->agent}, ui.text = Str(m->text), ui.nullText = !m->text;
      break;
    }
    case CHAR_UI_DIALOG_OFFER: {
      auto m = static_cast<const CharCliDialogOfferRec*>(data);
      ui.words = {m->kind, m->a, m->b}, ui.text = Str(m->text);
      break;
    }
    case CHAR_UI_SKILL_OFFER:
    // The words come out in struct order: skill, agent, learned for the offer, and agent, bit1,
    // bit2 for state 0.
    case CHAR_UI_DIALOG_STATE0: ui.words.assign(static_cast<const uint32_t*>(data), static_cast<const uint32_t*>(data) + 3); break;
    case CHAR_UI_DIALOG_STATE2: ui.words.assign(static_cast<const uint32_t*>(data), static_cast<const uint32_t*>(data) + 2); break;
    case CHAR_UI_DIALOG_STATE1:
    case CHAR_UI_HINT_REMOVE: ui.words = {*static_cast<const uint32_t*>(data)}; break;
    case CHAR_UI_DIALOG_STATE3:
    case CHAR_UI_DIALOG_STATE4:
    // These three carry no payload, so nullText here means that the data pointer itself was null,
    // not a text within it.
    case CHAR_UI_DIALOG_STATE5: ui.nullText = data == nullptr; break;
    // Other broadcasts leave before the push_back, so the size of s_ui counts just the messages
    // listed above.
    default: return;
  }
  s_ui.push_back(ui);
}
void LogSink(int severity, const wchar_t* text) {
  // The refusals in the chat code are logged at severity 2, so this threshold keeps them and
  // leaves out lower ones.
  if (severity >= 2)
    s_log.push_back(text);
}

class CharChat : public testing::Test {
 protected:
  // Each test starts with an empty double, empty records and a fresh character context. The
  // property context has to be current before PropSet, which stores the character context in its
  // slot.
  void SetUp() override {
    agentdouble::Reset();
    agentdouble::g_onBroadcast = OnBroadcast;
    s_ui.clear();
    s_log.clear();
    LogSinkRegister(LogSink);
    m_prop = PropContextCreate(PROP_CONTEXT_NO_HOOKS);
    PropContextSet(m_prop);
    PropSet(PROP_SLOT_CHAR, CharCliContextCreate());
  }
  // Undoes SetUp from the inside out: the agents go while the character context still exists, that
  // context goes while its slot can still be read, and m_prop is no longer current when it is
  // destroyed.
  void TearDown() override {
    agentdouble::DestroyAll();
    CharCliContextDestroy(PropGet(PROP_SLOT_CHAR));
    PropSet(PROP_SLOT_CHAR, nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    LogSinkUnregister(LogSink);
  }
  // Registers a player whose class data is zero except for word 3, the word from which
  // CharCliChatLocal picks the suffix.
  static void Player(uint32_t id, const wchar_t* name, uint32_t word3) {
    const uint32_t words[8] = {0, 0, 0, word3, 0, 0, 0, 0};
    CharCliOnPlayer(id, 0, words, name);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(CharChat, FragmentsJoinIntoOneTerminatedText) {
  CharCliChatAppend(L"AB");
  // Two units and the terminator. The next fragment overwrites that terminator, so the count
  // becomes 2 + 1 + (3 - 1) = 5 and not 6.
  EXPECT_EQ(CharCliChatPendingCount(), 3u);
  CharCliChatAppend(L"CD");
  EXPECT_EQ(CharCliChatPendingCount(), 5u);
  CharCliChatNamed(12, L"Nick", 3);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_CHAT_NAMED);
  // The double marks a resolved text with "@". One mark at the end shows that the joined text was
  // resolved once, not fragment by fragment.
  EXPECT_EQ(s_ui[0].text, L"ABCD@");  // names resolved
  EXPECT_EQ(s_ui[0].name, L"Nick");
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{3, 12, 0}));
  ASSERT_FALSE(agentdouble::g_calls.empty());
  EXPECT_EQ(agentdouble::g_calls[0], "TextResolveParams 13 15");
  EXPECT_EQ(CharCliChatPendingCount(), 0u);
}

// Message 93's suffix: the speaker's class data (the given player, or the
// own player for 0); none without a speaker.
TEST_F(CharChat, LocalLinesGetTheSpeakersSuffix) {
  // With word 3 at zero the unpacked slot 6 is zero and gives suffix 11; with all bits set it is
  // non-zero and gives suffix 10.
  Player(4, L"Four", 0);
  Player(5, L"Five", 0xFFFFFFFF);
  struct {
    uint32_t     playerId, ownPlayerId;
    std::wstring text;
  } const cases[] = {
      {4, 0, L"hi@+11"},
      {5, 0, L"hi@+10"},
      {0, 5, L"hi@+10"},
      {0, 4, L"hi@+11"},
      {0, 0, L"hi@"},
      {900, 0, L"hi@"},  // outside the player array
  };
  for (const auto& c : cases) {
    s_ui.clear();
    // The own player counts only when the line's player id is 0. If both are 0 there is no
    // speaker, and the line goes out without a suffix.
    CharCliGetContext()->ownPlayerId = c.ownPlayerId;
    CharCliChatAppend(L"hi");
    CharCliChatLocal(c.playerId, 2);
    ASSERT_EQ(s_ui.size(), 1u) << c.playerId;
    EXPECT_EQ(s_ui[0].id, CHAR_UI_CHAT_LOCAL);
    EXPECT_EQ(s_ui[0].text, c.text) << c.playerId << " " << c.ownPlayerId;
    EXPECT_EQ(s_ui[0].words[0], 2u);
  }
}

// The ignore list drops lines of 93, 95 and 96 (never 94) and empties the
// pending text; an invalid coded text is logged and dropped.
TEST_F(CharChat, IgnoredAndInvalidLinesAreDroppedAndEmptyThePendingText) {
  Player(4, L"Four", 0);
  // The name is fetched by the same call that the chat code uses for its ignore check, so the
  // entry matches whatever form that call returns.
  const std::wstring ignored = CharCliGetPlayerCharName(4);
  agentdouble::g_ignored     = {ignored, L"Whisperer"};
  // Every line needs its own fragment, since a dropped line empties the pending text just as a
  // shown one does.
  CharCliChatAppend(L"x");
  CharCliChatPlayer(4, 1);
  CharCliChatAppend(L"x");
  CharCliChatLocal(4, 1);
  CharCliChatAppend(L"x");
  CharCliChatWhisper(L"Whisperer", L"tag", 1);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(CharCliChatPendingCount(), 0u);
  CharCliChatAppend(L"x");
  // The same ignored name passes here because CharCliChatNamed gives the check no name to look up.
  CharCliChatNamed(9, ignored.c_str(), 1);
  EXPECT_EQ(s_ui.size(), 1u);
  CharCliChatAppend(L"bad!");
  // Player id 0 yields no name for the ignore list, so the invalid text alone causes this drop.
  // The single log entry also shows that the ignored lines above were dropped silently.
  CharCliChatPlayer(0, 1);
  EXPECT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_log, (std::vector<std::wstring>{L"Invalid coded string received from server"}));
  EXPECT_EQ(CharCliChatPendingCount(), 0u);
  // The next line stands on its own.
  CharCliChatAppend(L"ok");
  CharCliChatPlayer(7, 6);
  ASSERT_EQ(s_ui.size(), 2u);
  EXPECT_EQ(s_ui[1].id, CHAR_UI_CHAT_PLAYER);
  EXPECT_EQ(s_ui[1].text, L"ok@");
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{6, 7}));
}

// The speaker's name of 94 is a coded text the chat window parses: one its
// parser refuses drops the line (logged) and empties the pending text, with
// or without a text pending.
TEST_F(CharChat, NamedLineWithAnInvalidNameIsDropped) {
  CharCliChatAppend(L"x");
  CharCliChatNamed(9, L"bad!", 2);
  // The first call emptied the pending text, so this one runs without any. It still logs, because
  // the name is checked before the text.
  CharCliChatNamed(9, L"bad!", 2);
  EXPECT_TRUE(s_ui.empty());
  EXPECT_EQ(CharCliChatPendingCount(), 0u);
  EXPECT_EQ(s_log, (std::vector<std::wstring>{L"Invalid coded string received from server",
                                              L"Invalid coded string received from server"}));
  CharCliChatAppend(L"y");
  CharCliChatNamed(9, L"Guard", 2);
  ASSERT_EQ(s_ui.size(), 1u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_CHAT_NAMED);
}

// Without pending text: 93, 94 and 96 broadcast a null text, 95 nothing.
TEST_F(CharChat, LinesWithoutPendingText) {
  CharCliChatLocal(0, 1);
  CharCliChatNamed(3, L"n", 1);
  CharCliChatPlayer(2, 1);
  // The whisper comes last and adds nothing, which leaves three entries, all with a null text.
  CharCliChatWhisper(L"n", L"t", 1);
  ASSERT_EQ(s_ui.size(), 3u);
  for (const Ui& ui : s_ui)
    EXPECT_TRUE(ui.nullText) << std::hex << ui.id;
  CharCliChatAppend(L"w");
  CharCliChatWhisper(L"n", L"t", 4);
  ASSERT_EQ(s_ui.size(), 4u);
  EXPECT_EQ(s_ui[3].id, CHAR_UI_CHAT_WHISPER);
  EXPECT_EQ(s_ui[3].text, L"w@");
  EXPECT_EQ(s_ui[3].tag, L"t");
}

// Fragments that no finishing message follows stop at the bound: the
// pending text is dropped, logged, and the next fragments start afresh.
TEST_F(CharChat, PendingTextsAreBounded) {
  // At 121 units a fragment, the 34th in a row passes the bound and clears the text, and the 35th
  // starts a new one. The loop therefore goes through many drops for both pending texts.
  const std::wstring piece(121, L'a');
  for (uint32_t i = 0; i < 1000; ++i) {
    CharCliChatAppend(piece.c_str());
    CharCliDialogAppend(piece.c_str());
    ASSERT_LE(CharCliChatPendingCount(), (uint32_t)CHAR_CHAT_PENDING_MAX);
    ASSERT_LE(CharCliDialogPendingCount(), (uint32_t)CHAR_CHAT_PENDING_MAX);
  }
  EXPECT_FALSE(s_log.empty());
  // 33 fragments of 121 units fill 3,994 units; the 34th passes the bound.
  s_log.clear();
  // The loop ends partway through a fill: 1000 = 29 x 34 + 14, so 14 fragments are still pending
  // and would spoil the count below.
  CharCliGetContext()->pendingChat.Clear();
  for (uint32_t i = 0; i < 33; ++i)
    CharCliChatAppend(piece.c_str());
  EXPECT_EQ(CharCliChatPendingCount(), 33u * 121 + 1);
  EXPECT_TRUE(s_log.empty());
  // This needs 121 + 1 + 3,993 = 4,115 units, above 4,096. The new fragment is lost together with
  // the old text, so the count is 0 and not 122.
  CharCliChatAppend(piece.c_str());
  EXPECT_EQ(CharCliChatPendingCount(), 0u);
  EXPECT_EQ(s_log.size(), 1u);
  CharCliChatAppend(L"new");
  CharCliChatLocal(0, 1);
  EXPECT_EQ(s_ui.back().text, L"new@");
}

TEST_F(CharChat, Hints) {
  CharCliOnHint(17, L"hint", 2, 8, 9);
  // The sum is made in 64 bits and then capped at 0xFFFFFFFF; in 32 bits it would wrap to a short
  // time.
  CharCliOnHint(18, L"hint", 0xFFFFFFFF, 0, 0);  // saturates
  CharCliOnHint(CHAR_HINT_ID_BIT_CLIENT | 5, L"hint", 2, 8, 9);
  CharCliOnHintRemove(17);
  ASSERT_EQ(s_ui.size(), 3u);
  // Two seconds become 2 x 1000 + 500 = 2500 ms, recorded third, after the id and b.
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{17, 8, 2500, 9}));
  EXPECT_EQ(s_ui[0].text, L"hint");
  EXPECT_EQ(s_ui[1].words[2], 0xFFFFFFFFu);
  EXPECT_EQ(s_ui[2].id, CHAR_UI_HINT_REMOVE);
  EXPECT_EQ(s_ui[2].words, (std::vector<uint32_t>{17}));
  EXPECT_EQ(s_log.size(), 1u);  // the client's own hint id from the server
}

TEST_F(CharChat, DialogueTextsOffersAndStates) {
  // Nothing is pending and no character is controlled: the turn is skipped, yet the notice still
  // goes out with a null text.
  CharCliOnDialogText(5);
  CharCliDialogAppend(L"Hel");
  CharCliDialogAppend(L"lo");
  CharCliOnDialogText(6);
  CharCliOnDialogOffer(CharCliDialogOfferRec{3, L"offer", 4, 5});
  ASSERT_EQ(s_ui.size(), 3u);
  EXPECT_TRUE(s_ui[0].nullText);
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{1, 5}));
  // There is no "@" because dialogue texts are handed on without the name resolving that chat
  // lines get.
  EXPECT_EQ(s_ui[1].text, L"Hello");
  EXPECT_EQ(CharCliDialogPendingCount(), 0u);
  EXPECT_EQ(s_ui[2].id, CHAR_UI_DIALOG_OFFER);
  EXPECT_EQ(s_ui[2].text, L"offer");
  EXPECT_EQ(s_ui[2].words, (std::vector<uint32_t>{3, 4, 5}));
  // Message 130 by kind; kinds beyond 5 do nothing.
  s_ui.clear();
  // Kind 6 reaches the default case, so seven records give six broadcasts.
  for (uint32_t kind = 0; kind <= 6; ++kind) {
    const uint32_t record[3] = {9, kind, 3};
    CharCliOnDialogState(record);
  }
  ASSERT_EQ(s_ui.size(), 6u);
  EXPECT_EQ(s_ui[0].id, CHAR_UI_DIALOG_STATE0);
  // Value 3 is split by masking, not shifting: 3 & 1 = 1 and 3 & 2 = 2, so the second flag arrives
  // as 2 when set.
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{9, 1, 2}));
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{9}));
  EXPECT_EQ(s_ui[2].words, (std::vector<uint32_t>{9, 3}));
  for (uint32_t i = 3; i < 6; ++i) {
    // The sender computes STATE3 + (kind - 3), which equals STATE0 + kind only while the six ids
    // stay consecutive.
    EXPECT_EQ(s_ui[i].id, CHAR_UI_DIALOG_STATE0 + i);
    EXPECT_TRUE(s_ui[i].nullText);
  }
}

// The controlled character turns towards the speaker of message 128.
TEST_F(CharChat, DialogueTextTurnsTheControlledCharacter) {
  ASSERT_TRUE(agentdouble::Create(5, CHAR_CLASS_PLAYER_BASE | 1));
  ASSERT_TRUE(agentdouble::Create(6, CHAR_CLASS_MONSTER_BASE | 1));
  agentdouble::Find(5)->position = PathPoint{0, 0, 0, 0};
  // Agent 6 lies straight along the second axis from agent 5, so the expected angle is a quarter
  // turn, pi / 2 or about 1.5708.
  agentdouble::Find(6)->position = PathPoint{0, 10, 0, 0};
  CharCliGetContext()->playerControlledChar = CharCliCharFind(5);
  // Setting up the agents may have recorded calls; clearing them makes the turn the first entry,
  // as it comes before the broadcast.
  agentdouble::g_calls.clear();
  CharCliOnDialogText(6);
  ASSERT_FALSE(agentdouble::g_calls.empty());
  // rfind with position 0 is a prefix test, so whatever the double prints after the angle does not
  // matter.
  EXPECT_EQ(agentdouble::g_calls[0].rfind("AgentRotateTo 5 1.5708", 0), 0u) << agentdouble::g_calls[0];
}

TEST_F(CharChat, SkillOfferTellsWhetherTheSkillIsLearned) {
  // Skill 35 is word 35 / 32 = 1, bit 35 % 32 = 3. Skill 36 is the next bit of the same word and
  // stays clear.
  const uint32_t bits[2] = {0, 1u << 3};  // skill 35
  CharCliOnSkillBits(2, bits);
  CharCliOnSkillOffer(7, 35);
  CharCliOnSkillOffer(7, 36);
  ASSERT_EQ(s_ui.size(), 2u);
  // The payload puts the skill before the agent, the reverse of the call's arguments.
  EXPECT_EQ(s_ui[0].words, (std::vector<uint32_t>{35, 7, 1}));
  EXPECT_EQ(s_ui[1].words, (std::vector<uint32_t>{36, 7, 0}));
}
}  // namespace
