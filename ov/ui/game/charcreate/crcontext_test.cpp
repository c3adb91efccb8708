// The creation context on recording doubles and a driven clock. Packed
// words, choice values and indices and the random words of a seeded
// generator come from testdata/gen_crcontext.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "ov/char/charcli.h"
#include "ov/ui/game/charcreate/crcontext.h"
#include "ov/ui/game/charcreate/crcontextint.h"
#include "ov/ui/game/charcreate/testing/crctx_doubles.h"

namespace {

#include "crcontext_expect.inc"

using Calls = std::vector<std::string>;

// The log sink is a plain function without a context argument, so the lines it catches have to
// live outside the fixture. SetUp empties the list, and tests that count lines clear it again just
// before the step they check.
std::vector<std::string> s_logs;
void LogSink(int, const wchar_t* text) {
  std::string narrow;
  // Each wide character is cut to one char, which is enough for the ASCII text the tests search
  // for.
  for (const wchar_t* p = text; *p; ++p)
    narrow += (char)*p;
  s_logs.push_back(narrow);
}

// The colours every profession request sends again: equipment slots of
// colour slots 0 to 6, all in colour c.
Calls ProfessionRequest(uint32_t chapter, uint32_t profession, uint32_t c) {
  // The creation request comes first and the colours follow it. Tests rely on that order when they
  // look only at element 0.
  Calls calls = {"CreateRequest94 " + std::to_string(chapter) + " " + std::to_string(profession)};
  // The position in this list is the colour slot and the number is its equipment slot: colour slot
  // 0 is equipment slot 4, colour slot 5 is equipment slot 0. Colour slots 7 and 8 have no
  // equipment slot and so send nothing. Element 1 of the result is therefore the colour of slot 0,
  // which some tests overwrite.
  for (uint32_t equip : {4, 2, 3, 6, 5, 0, 1})
    calls.push_back("SetEquipColor " + std::to_string(equip) + " " + std::to_string(c));
  return calls;
}

// Each test makes its own context, through MakeIdle or directly, after SetUp has put the doubles,
// the clock and the random generator into a known state. The doubles record outgoing calls as
// strings, and CrDoubles::Take hands them over and empties the record, so each expectation covers
// only what happened since the previous Take.
class CrContextTest : public testing::Test {
 protected:
  void SetUp() override {
    CrDoubles::Reset();
    // Creating a context draws random numbers for appearance, sex and dye colour, so without a
    // fixed seed the runs would differ.
    RandSeed(5, 6);
    LogSinkRegister(LogSink);
    s_logs.clear();
  }
  void TearDown() override {
    // Tests that keep their context in a local variable destroy it themselves and leave m_ctx
    // null.
    if (m_ctx)
      CrContextDestroy(m_ctx);
    LogSinkUnregister(LogSink);
  }

  // A context in chapter 1 whose profession the server confirmed, with items
  // 101 and 102 worn in colour slots 0 and 1 (equipment slots 4 and 2).
  void MakeIdle(bool pvp) {
    // Seeding again here makes the colour independent of earlier draws, which matters when a test
    // calls MakeIdle a second time.
    RandSeed(5, 6);  // dye colour 9
    m_ctx = CrContextCreate(77);
    // The mode has to be set before the chapter, because choosing the chapter sends the creation
    // request and a PvP character sends chapter 0 in it.
    pvp ? CrContextSetPvp(m_ctx) : CrContextSetRoleplay(m_ctx);
    CrContextSetChapter(m_ctx, 1);
    // This answers the request that the chapter sent. Without it a request would stay pending and
    // everything the test does next would only be queued.
    CrContextOnProfessionChanged(m_ctx, 1);
    // The worn slots must be known before the items are added, since the context looks up an
    // item's equipment slot when it is told of the item.
    CrDoubles::SetItemSlot(101, 4);
    CrDoubles::SetItemSlot(102, 2);
    CrContextOnItemAdded(m_ctx, 101);
    CrContextOnItemAdded(m_ctx, 102);
    // A new context gives all slots the same colour, so reading slot 0 is enough for the value
    // that profession requests repeat.
    m_color = CrContextGetSlotColor(m_ctx, 0);
    // The tests dye with colours 3 to 6.
    ASSERT_TRUE(m_color < 3 || m_color > 6) << m_color;
    // One second is longer than both the 50 ms profession delay and the 500 ms colour delay, so
    // the first change a test makes goes out at once.
    CrDoubles::Advance(1000);
    CrDoubles::Take();
  }

  CrContext* m_ctx = nullptr;
  uint32_t   m_color = 0;
};

// The message carries no value, only that the answer changed, so tests pair it with a call to
// CrContextCanCreate.
const char kCanCreate[] = "Broadcast 0x20000003";

TEST(CrAppearance, PackAndUnpackFollowTheWordsLayout) {
  // Each row holds the property, the value, the word packed into and the expected word.
  for (const auto& c : kPackCases) {
    EXPECT_EQ(CharCliAppearancePack(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
    // Packing the value into an empty word gives the reference. If the neighbouring bits of the
    // full word leaked into the field, the two sides would differ.
    EXPECT_EQ(CharCliAppearanceUnpack(c[0], c[3]), CharCliAppearanceUnpack(c[0], CharCliAppearancePack(c[0], c[1], 0)));
  }
  EXPECT_EQ(kBodyScaleField[0], 8u);  // -8 stands as 8 in the 4-bit field
  // Properties run from 0 to 7, so 8 is the first one past the layout tables.
  EXPECT_DEATH(CharCliAppearancePack(8, 0, 0), "property < arrsize");
  EXPECT_DEATH(CharCliAppearanceUnpack(8, 0), "slot < arrsize");
}

TEST_F(CrContextTest, BodyScaleIsStoredInFourBitsAndReadSigned) {
  m_ctx = CrContextCreate(77);
  CrContextSetRoleplay(m_ctx);
  // The table is indexed from the lowest scale: -8 reads element 0 and 7 reads element 15.
  for (int32_t scale = -8; scale <= 7; ++scale) {
    CrContextSetAppearance(m_ctx, CHAR_APPEARANCE_BODY_SCALE, scale);
    EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_BODY_SCALE, CrContextGetAppearance(m_ctx)),
              kBodyScaleField[scale + 8]);
    // The raw field is unsigned, so this getter has to extend the sign: -1 is stored as 15 and
    // must come back as -1.
    EXPECT_EQ(CrContextGetAppearanceValue(m_ctx, CHAR_APPEARANCE_BODY_SCALE), scale);
  }
  // The same value again changes nothing and says nothing.
  CrDoubles::Take();
  // The loop above ended on 7, so this is a repeat and must stay silent.
  CrContextSetAppearance(m_ctx, CHAR_APPEARANCE_BODY_SCALE, 7);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  CrContextSetAppearance(m_ctx, CHAR_APPEARANCE_BODY_SCALE, -1);
  // The 5 after the message is the property that changed, here the body scale.
  EXPECT_EQ(CrDoubles::Take(), Calls{"Broadcast 0x20000000 5"});
  // Race is a valid property of the word but follows from the chapter, so it is refused by a
  // different assertion than a property outside the range.
  EXPECT_DEATH(CrContextSetAppearance(m_ctx, CHAR_APPEARANCE_RACE, 1), "property is a choice");
  EXPECT_DEATH(CrContextSetAppearance(m_ctx, CHAR_APPEARANCES, 1), "property < CHAR_APPEARANCES");
}

TEST(CrAppearance, ChoiceValuesAndIndicesPerRace) {
  // A row is property, race, sex, profession, input and expected result. The functions take the
  // input as their second argument, hence c[4] before c[1].
  for (const auto& c : kValueCases)
    EXPECT_EQ(CrAppearanceValue(c[0], c[4], c[1], c[2], c[3]), c[5])
        << "property " << c[0] << " race " << c[1] << " sex " << c[2] << " profession " << c[3] << " choice " << c[4];
  // These rows have the same layout, but the input is a value and the result is its choice index.
  for (const auto& c : kIndexCases)
    EXPECT_EQ(CrAppearanceIndex(c[0], c[4], c[1], c[2], c[3]), c[5])
        << "property " << c[0] << " race " << c[1] << " sex " << c[2] << " profession " << c[3] << " value " << c[4];
  // The whole table is compared, including properties that offer the player no choice.
  for (uint32_t race = 0; race < CR_RACES; ++race)
    for (uint32_t sex = 0; sex < 2; ++sex)
      for (uint32_t profession = 0; profession < CR_PROFESSIONS; ++profession)
        for (uint32_t property = 0; property < CHAR_APPEARANCES; ++property)
          EXPECT_EQ(CrAppearanceChoiceCount(race, sex, profession, property),
                    kChoiceCounts[race][sex][profession][property]);
  // Outside the tables: no choices, and values stand for themselves.
  EXPECT_EQ(CrAppearanceChoiceCount(3, 0, 1, CHAR_APPEARANCE_FACE), 0u);
  // Each of these calls has just one index out of range: race 3 above, sex 2 here and profession
  // 11 below.
  EXPECT_EQ(CrAppearanceChoiceCount(0, 2, 1, CHAR_APPEARANCE_HAIR_COLOR), 0u);
  EXPECT_EQ(CrAppearanceChoiceCount(0, 0, 11, CHAR_APPEARANCE_SKIN_COLOR), 0u);
  EXPECT_EQ(CrAppearanceValue(CHAR_APPEARANCE_HAIR_COLOR, 3, 2, 0, 0), 3u);
  EXPECT_EQ(CrAppearanceIndex(CHAR_APPEARANCE_FACE, 9, 1, 0, 11), 9u);
}

// The script's words: a combination without faces, hair styles or flagged
// hair or skin colours draws nothing and keeps only its race, profession and
// sex; the colour flags are read at the choice's own index.
TEST_F(CrContextTest, NewContextRollsTheScriptsWords) {
  // Every case starts from its own seed pair and compares the complete result of creating a
  // context.
  for (const RandomContextCase& c : kRandomContexts) {
    // This drops what the previous round recorded, so that the calls below belong to this context
    // alone.
    CrDoubles::Take();
    RandSeed(c.seed0, c.seed1);
    CrContext* ctx = CrContextCreate(77);
    // Combinations without data draw nothing: the generator is exactly as
    // far on as the script's.
    EXPECT_EQ(RandGet(), c.next) << "seed " << c.seed0;
    // These calls are expected in exactly this order, and nothing is sent to the server yet.
    const Calls expected = {"PrefSetFlag 13 1", "PrefSetFlag 15 0", "PrefSetFlag 16 0",
                            "TextSetPlayerSex " + std::to_string(c.sex)};
    EXPECT_EQ(CrDoubles::Take(), expected);
    EXPECT_EQ(CrContextGetSex(ctx), c.sex);
    // CREATE_STATES is one past the last real state and means that none has been chosen.
    EXPECT_EQ(CrContextGetState(ctx), (uint32_t)CREATE_STATES);
    EXPECT_EQ(CrContextGetProfession(ctx), 1u);
    EXPECT_EQ(CrContextGetPregameFrame(ctx), 77u);
    // The three-dimensional array is read as one flat run in which the index is race * 22 + sex *
    // 11 + profession. Index 36, for example, is race 1, sex 1, profession 3.
    const uint32_t* words = &ctx->m_appearance[0][0][0];
    for (unsigned i = 0; i < arrsize(c.words); ++i) {
      EXPECT_EQ(words[i], c.words[i]) << "seed " << c.seed0 << " race " << i / 22 << " sex " << i / 11 % 2
                                      << " profession " << i % 11;
      // Every word, with data or without, names its own race, sex and
      // profession (the creation request sends it).
      EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, words[i]), i / 22) << i;
      EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_SEX, words[i]), i / 11 % 2) << i;
      EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_PROFESSION, words[i]), i % 11) << i;
    }
    for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
      EXPECT_EQ(CrContextGetSlotColor(ctx, slot), c.color);
    // A new context starts with race 0 and profession 1, so its current word sits at sex * 11 + 1.
    EXPECT_EQ(CrContextGetAppearance(ctx), c.words[c.sex * 11 + 1]);
    EXPECT_EQ(CrContextGetAppearanceForSex(ctx, 1 - c.sex), c.words[(1 - c.sex) * 11 + 1]);
    // Destroyed here, since m_ctx never refers to this context.
    CrContextDestroy(ctx);
  }
}

TEST_F(CrContextTest, ColoursAHundredMillisecondsApart) {
  MakeIdle(false);
  CrContextSetSlotColor(m_ctx, 0, 3);
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 4 3"});
  CrDoubles::Advance(100);
  // Slot 0 is still unanswered and was sent only 100 ms ago, so this colour is queued. Both slots
  // count as busy, one as sent and the other as queued.
  CrContextSetSlotColor(m_ctx, 1, 4);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  EXPECT_TRUE(CrContextIsSlotBusy(m_ctx, 0));
  EXPECT_TRUE(CrContextIsSlotBusy(m_ctx, 1));
  // Due 500 ms after it was queued, but the first has no answer yet.
  CrDoubles::Advance(500);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  CrDoubles::Advance(100);
  // The server answers a dye by reporting the item again, which ends the request for that slot.
  CrContextOnItemAdded(m_ctx, 101);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"UiIconForgetItem 101", "Broadcast 0x20000004 0"}));
  EXPECT_FALSE(CrContextIsSlotBusy(m_ctx, 0));
  // The answer alone sends nothing. Queued work goes out on a tick.
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 2 4"});
  EXPECT_FALSE(CrContextIsSlotBusy(m_ctx, 0));
  EXPECT_TRUE(CrContextIsSlotBusy(m_ctx, 1));

  // An answer before the wait is over: the queued colour still waits its
  // 500 ms, counted from the last change.
  CrContextOnItemAdded(m_ctx, 102);
  CrDoubles::Advance(1000);
  CrContextSetSlotColor(m_ctx, 0, 5);
  CrDoubles::Advance(100);
  CrContextSetSlotColor(m_ctx, 1, 6);
  CrDoubles::Advance(100);
  CrContextOnItemAdded(m_ctx, 101);
  CrDoubles::Take();
  // The change was made 100 ms before the answer, so 399 ms more makes 499 ms and the colour must
  // still wait. One more millisecond reaches the limit.
  CrDoubles::Advance(399);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  CrDoubles::Advance(1);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 2 6"});
}

TEST_F(CrContextTest, ProfessionQueuedBehindAColour) {
  MakeIdle(false);
  CrContextSetSlotColor(m_ctx, 0, 3);
  CrDoubles::Advance(10);
  // The colour is still out, so the profession is queued and only the colour appears in the
  // record.
  CrContextRequestProfession(m_ctx, 3);
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 4 3"});
  CrDoubles::Advance(20);
  CrContextOnItemAdded(m_ctx, 101);
  CrDoubles::Take();
  CrContextTick(m_ctx);  // 20 ms after it was queued
  // The profession was queued at 10 ms and answered for at 30 ms. This step reaches 59 ms, which
  // is 49 ms of waiting, and the next millisecond makes it due.
  CrDoubles::Advance(29);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  CrDoubles::Advance(1);
  CrContextTick(m_ctx);
  Calls expected = ProfessionRequest(1, 3, m_color);
  // Slot 0 was dyed in the meantime, so the request repeats its new colour 3 while the other slots
  // keep the first colour.
  expected[1] = "SetEquipColor 4 3";
  EXPECT_EQ(CrDoubles::Take(), expected);
  // A second change within 50 ms of that send waits, and restarts the wait.
  CrContextOnProfessionChanged(m_ctx, 3);
  CrDoubles::Take();
  CrDoubles::Advance(30);
  CrContextRequestProfession(m_ctx, 4);
  CrDoubles::Advance(30);
  // Profession 5 replaces 4 in the queue. It comes 60 ms after the last send but only 30 ms after
  // the request for 4, so the delay starts over and 4 is never sent.
  CrContextRequestProfession(m_ctx, 5);
  CrDoubles::Advance(49);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  CrDoubles::Advance(1);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take()[0], "CreateRequest94 1 5");
}

TEST_F(CrContextTest, ChapterKeepsOnlyItsOwnProfession) {
  MakeIdle(false);
  // Profession 1 belongs to no chapter: another chapter asks for 1 again.
  CrContextSetChapter(m_ctx, 2);
  Calls expected = ProfessionRequest(2, 1, m_color);
  expected.push_back("Broadcast 0x20000002 2");
  EXPECT_EQ(CrDoubles::Take(), expected);
  EXPECT_EQ(CrContextGetRace(m_ctx), 1u);
  EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, CrContextGetAppearance(m_ctx)), 1u);
  CrContextOnProfessionChanged(m_ctx, 1);
  CrDoubles::Take();
  CrDoubles::Advance(100);
  CrContextRequestProfession(m_ctx, 7);
  // The context takes over a profession only when the server reports it. Two messages follow, one
  // for the profession and one for property 3 of the appearance word.
  CrContextOnProfessionChanged(m_ctx, 7);
  EXPECT_EQ(CrDoubles::Take(),
            (Calls{ProfessionRequest(2, 7, m_color)[0], "SetEquipColor 4 " + std::to_string(m_color),
                   "SetEquipColor 2 " + std::to_string(m_color), "SetEquipColor 3 " + std::to_string(m_color),
                   "SetEquipColor 6 " + std::to_string(m_color), "SetEquipColor 5 " + std::to_string(m_color),
                   "SetEquipColor 0 " + std::to_string(m_color), "SetEquipColor 1 " + std::to_string(m_color),
                   "Broadcast 0x20000006", "Broadcast 0x20000000 3"}));
  EXPECT_TRUE(CrContextIsProfessionAllowed(m_ctx, 7));
  EXPECT_FALSE(CrContextIsProfessionAllowed(m_ctx, 9));
  EXPECT_TRUE(CrContextIsProfessionAllowed(m_ctx, 4));
  // The same chapter again keeps profession 7 and still says so.
  CrContextSetChapter(m_ctx, 2);
  expected = ProfessionRequest(2, 7, m_color);
  expected.push_back("Broadcast 0x20000002 2");
  EXPECT_EQ(CrDoubles::Take(), expected);
  CrContextOnProfessionChanged(m_ctx, 7);
  CrDoubles::Take();
  // Chapter 3 replaces it.
  CrContextSetChapter(m_ctx, 3);
  EXPECT_EQ(CrDoubles::Take()[0], "CreateRequest94 3 1");
  EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, CrContextGetAppearance(m_ctx)), 2u);
  // While a request is out, the chapter's profession waits; chapter 0
  // drops it.
  CrContextSetChapter(m_ctx, 2);
  EXPECT_EQ(CrDoubles::Take(), Calls{"Broadcast 0x20000002 2"});
  CrContextSetChapter(m_ctx, 0);
  CrContextOnProfessionChanged(m_ctx, 1);
  // This is well past the delay, so a profession left in the queue would be sent by the tick
  // below.
  CrDoubles::Advance(100);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"Broadcast 0x20000002 0", "Broadcast 0x20000006", "Broadcast 0x20000000 3"}));
  EXPECT_DEATH(CrContextSetChapter(m_ctx, 4), "chapter != CHAPTER_4");
}

TEST_F(CrContextTest, PvpCharacterSendsChapterZeroAndNoEmptySlot) {
  MakeIdle(true);
  // The chapter still sets the race and the broadcast, but the request of a PvP character carries
  // 0 in its place.
  CrContextSetChapter(m_ctx, 3);
  EXPECT_EQ(CrDoubles::Take()[0], "CreateRequest94 0 1");
  CrContextOnProfessionChanged(m_ctx, 1);
  CrDoubles::Advance(1000);
  CrDoubles::Take();
  // Colour slot 2 (equipment slot 3) has nothing in it.
  CrContextSetSlotColor(m_ctx, 2, 5);
  EXPECT_FALSE(CrContextIsSlotBusy(m_ctx, 2));
  // Twenty steps of 300 ms add up to 6000 ms, past both the colour delay and the five-second
  // expiry, so a colour kept in the queue would show itself.
  for (int i = 0; i < 20; ++i) {
    CrDoubles::Advance(300);
    CrContextTick(m_ctx);
  }
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  // The choice is remembered although nothing was sent, so a later profession request can include
  // it.
  EXPECT_EQ(CrContextGetSlotColor(m_ctx, 2), 5u);
  CrContextSetSlotColor(m_ctx, 0, 5);
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 4 5"});

  // A roleplay character dyes the empty slot all the same.
  CrContextDestroy(m_ctx);
  MakeIdle(false);
  CrContextSetSlotColor(m_ctx, 2, 5);
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 3 5"});
}

TEST_F(CrContextTest, CannotCreateWhileAnythingIsQueuedOrOut) {
  MakeIdle(false);
  // Nothing is queued or pending here. Only the valid name is lacking.
  EXPECT_FALSE(CrContextCanCreate(m_ctx));
  CrContextSetNameValid(m_ctx, true);
  EXPECT_TRUE(CrContextCanCreate(m_ctx));
  EXPECT_EQ(CrDoubles::Take(), Calls{kCanCreate});
  CrContextSetSlotColor(m_ctx, 0, 3);
  EXPECT_FALSE(CrContextCanCreate(m_ctx));
  // The change to false is announced before the colour is sent.
  EXPECT_EQ(CrDoubles::Take(), (Calls{kCanCreate, "SetEquipColor 4 3"}));
  CrContextOnItemAdded(m_ctx, 101);
  EXPECT_TRUE(CrContextCanCreate(m_ctx));
  EXPECT_EQ(CrDoubles::Take(), (Calls{"UiIconForgetItem 101", "Broadcast 0x20000004 0", kCanCreate}));
  // Queued, not sent: still not possible, and said so.
  CrDoubles::Advance(100);
  // The last colour went out 100 ms ago, so this one waits. The name is still valid, which shows
  // that a queued colour is enough to block creation.
  CrContextSetSlotColor(m_ctx, 0, 4);
  EXPECT_FALSE(CrContextCanCreate(m_ctx));
  EXPECT_EQ(CrDoubles::Take(), Calls{kCanCreate});
  CrDoubles::Advance(500);
  CrContextTick(m_ctx);
  // Going from queued to sent leaves the answer at false, so no second message is expected.
  EXPECT_EQ(CrDoubles::Take(), Calls{"SetEquipColor 4 4"});
  CrContextOnItemAdded(m_ctx, 101);
  EXPECT_TRUE(CrContextCanCreate(m_ctx));
  CrContextRequestProfession(m_ctx, 2);
  // Profession 2 goes out at once and 3 waits behind it, which leaves both a pending and a queued
  // request for the step below.
  CrContextRequestProfession(m_ctx, 3);
  EXPECT_FALSE(CrContextCanCreate(m_ctx));
  CrDoubles::Take();
  // Once created, nothing more goes out and the queue stays.
  CrContextSetCreated(m_ctx);
  CrDoubles::Advance(1000);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  EXPECT_FALSE(CrContextCanCreate(m_ctx));
}

TEST_F(CrContextTest, UnansweredRequestEndsAfterFiveSeconds) {
  MakeIdle(false);
  CrContextSetNameValid(m_ctx, true);
  CrContextSetSlotColor(m_ctx, 0, 3);
  CrDoubles::Advance(10);
  CrContextRequestProfession(m_ctx, 2);
  CrDoubles::Take();
  s_logs.clear();
  // With the 10 ms above this is 4999 ms after the send, one short of the expiry, so the slot must
  // still be busy.
  CrDoubles::Advance(4989);
  CrContextTick(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  EXPECT_TRUE(CrContextIsSlotBusy(m_ctx, 0));
  EXPECT_TRUE(s_logs.empty());
  CrDoubles::Advance(1);
  CrContextTick(m_ctx);
  // Giving up writes exactly one log line.
  ASSERT_EQ(s_logs.size(), 1u);
  EXPECT_NE(s_logs[0].find("given up"), std::string::npos);
  EXPECT_FALSE(CrContextIsSlotBusy(m_ctx, 0));
  // The queued profession goes out on the same tick.
  Calls expected = ProfessionRequest(1, 2, m_color);
  // Slot 0 keeps the chosen colour although its request was never answered, and the profession
  // request carries it again.
  expected[1] = "SetEquipColor 4 3";
  EXPECT_EQ(CrDoubles::Take(), expected);
  CrContextOnProfessionChanged(m_ctx, 2);
  EXPECT_TRUE(CrContextCanCreate(m_ctx));
  // Creation stayed blocked from the first request until now, so the change is announced only with
  // this answer.
  EXPECT_EQ(CrDoubles::Take(), (Calls{"Broadcast 0x20000006", "Broadcast 0x20000000 3", kCanCreate}));
  // Alone, an expired request makes creation possible again.
  CrContextSetSlotColor(m_ctx, 1, 3);
  CrDoubles::Advance(5000);
  CrContextTick(m_ctx);
  EXPECT_TRUE(CrContextCanCreate(m_ctx));
  // The first announcement is for the new request and the second for its expiry. No item or slot
  // message comes between them.
  EXPECT_EQ(CrDoubles::Take(), (Calls{kCanCreate, "SetEquipColor 2 3", kCanCreate}));
}

TEST_F(CrContextTest, ServerProfessionsOutsideTheTablesAreRefused) {
  MakeIdle(false);
  // The state matters here because the music follows the profession while the profession page is
  // shown.
  CrContextSetState(m_ctx, CREATE_STATE_PROFESSION);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"Broadcast 0x20000008", "SndMusicSetMode 4 0xBD8403A2"}));
  CrContextRequestProfession(m_ctx, 9);
  CrDoubles::Take();
  s_logs.clear();
  // The values are the unused profession 0, the first one past the tables, the largest value of a
  // 4-bit field and the largest 32-bit number. Each must log one line and change nothing.
  for (uint32_t profession : {0u, 11u, 15u, 0xFFFFFFFFu})
    CrContextOnProfessionChanged(m_ctx, profession);
  EXPECT_EQ(CrDoubles::Take(), Calls{});
  EXPECT_EQ(s_logs.size(), 4u);
  EXPECT_EQ(CrContextGetProfession(m_ctx), 1u);
  // The refused values have not disturbed the request, so the real answer is still accepted and
  // also switches the music.
  CrContextOnProfessionChanged(m_ctx, 9);
  EXPECT_EQ(CrDoubles::Take(),
            (Calls{"Broadcast 0x20000006", "Broadcast 0x20000000 3", "SndMusicSetMode 4 0xBD6A64DC"}));
  EXPECT_EQ(CrContextGetProfession(m_ctx), 9u);
}

TEST_F(CrContextTest, ItemsFindTheirColourSlots) {
  MakeIdle(false);
  // Not worn, or worn in a slot without a colour slot: only the icon goes.
  CrDoubles::SetItemSlot(103, 9);
  CrDoubles::SetItemSlot(104, 7);
  CrContextOnItemAdded(m_ctx, 103);
  CrContextOnItemAdded(m_ctx, 104);
  CrContextOnItemRemoved(m_ctx, 999);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"UiIconForgetItem 103", "UiIconForgetItem 104", "UiIconForgetItem 999"}));
  // A change: dropped, then taken again.
  CrContextOnItemRemoved(m_ctx, 102);
  EXPECT_EQ(m_ctx->m_equippedItem[1], 0u);
  // The item moves from equipment slot 2 to 0, so it is dropped from colour slot 1 and must turn
  // up in colour slot 5.
  CrDoubles::SetItemSlot(102, 0);
  CrContextOnItemAdded(m_ctx, 102);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"UiIconForgetItem 102", "Broadcast 0x20000004 1", "UiIconForgetItem 102",
                                      "Broadcast 0x20000004 5"}));
  EXPECT_EQ(m_ctx->m_equippedItem[5], 102u);
  // The player's own inventory answers the slots directly.
  const uint32_t worn[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
  CrDoubles::SetInventory(5, worn);
  const uint32_t expected[EQUIPMENT_SLOTS] = {15, 13, 14, 17, 16, 11, 12, 0, 0};
  for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
    EXPECT_EQ(CrSlotGetEquippedItem(slot), expected[slot]);
  CrDoubles::SetInventory(0, worn);
  EXPECT_EQ(CrSlotGetEquippedItem(0), 0u);
  EXPECT_DEATH(CrSlotGetEquipSlot(9), "slot < EQUIPMENT_SLOTS");
  EXPECT_DEATH(CrContextSetSlotColor(m_ctx, 9, 1), "slot < EQUIPMENT_SLOTS");
}

TEST_F(CrContextTest, SexStateAndDisplayFlagsSayWhenTheyChange) {
  m_ctx = CrContextCreate(77);
  const uint32_t sex = CrContextGetSex(m_ctx);
  CrDoubles::Take();
  CrContextSetPvp(m_ctx);
  EXPECT_TRUE(CrContextIsPvp(m_ctx));
  // Choosing PvP also announces a state here, while the switch to roleplay below announces only
  // its flag.
  EXPECT_EQ(CrDoubles::Take(), (Calls{"Broadcast 0x20000005", "PrefSetFlag 14 1", "Broadcast 0x20000008"}));
  CrContextSetRoleplay(m_ctx);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"Broadcast 0x20000005", "PrefSetFlag 14 0"}));
  CrContextSetDisplayFlags(m_ctx, CR_DISPLAY_HEADGEAR);
  CrContextSetDisplayFlags(m_ctx, CR_DISPLAY_HEADGEAR);
  EXPECT_TRUE(CrContextTestDisplayFlags(m_ctx, CR_DISPLAY_HEADGEAR));
  // PVP was already cleared by the switch to roleplay, so only the headgear bit changes. Of the
  // three flag calls two make a change, which gives two messages.
  CrContextClearDisplayFlags(m_ctx, CR_DISPLAY_HEADGEAR | CR_DISPLAY_PVP);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"Broadcast 0x20000005", "Broadcast 0x20000005"}));
  // Setting the current sex again is silent, so the messages below belong to the second call.
  CrContextSetSex(m_ctx, sex);
  CrContextSetSex(m_ctx, 1 - sex);
  EXPECT_EQ(CrDoubles::Take(), (Calls{"TextSetPlayerSex " + std::to_string(1 - sex), "Broadcast 0x20000001"}));
  // Each sex has its own stored word, so switching selects the other one for race 0 and profession
  // 1.
  EXPECT_EQ(CrContextGetAppearance(m_ctx), m_ctx->m_appearance[0][1 - sex][1]);
  CrContextSetState(m_ctx, CREATE_STATE_SEX);
  CrContextSetState(m_ctx, CREATE_STATE_SEX);
  EXPECT_EQ(CrDoubles::Take(), Calls{"Broadcast 0x20000008"});
  // CREATE_STATES serves only as the starting value and cannot be set.
  EXPECT_DEATH(CrContextSetState(m_ctx, CREATE_STATES), "state < CREATE_STATES");
}

}  // namespace
