/*
 * Checks the frame code's fixed data and its start and exit behaviour: id 0 staying reserved, the
 * initial key remap table, the markup token tables, and the log line for a registration left at
 * exit. The token checks go through ExpectRows, which tries each row in both directions, and they
 * need no fixture. The exit check runs in a child process, where StderrSink carries the log to the
 * stream that googletest matches.
 */
#include <cstdio>
#include <cwctype>
#include <string>

#include "base/rtl/log.h"
#include "engine/frame/frametest.h"
#include "engine/frame/markup.h"

using namespace FrameTest;

namespace {

class Statics : public Fixture {};

TEST_F(Statics, FrameIdZeroIsNeverHandedOut) {
  for (int i = 0; i < 3; ++i) {
    FrameId f = FrameCreate(0, 0, 0, ProcA, 0, nullptr);
    EXPECT_NE(f, 0u);
    EXPECT_NE(FrameGetParent(f), f);
  }
  EXPECT_EQ(IFrame::Find(0), nullptr);
}

TEST_F(Statics, KeyRemapStartsAsTheIdentity) {
  uint32_t table[FRAME_KEYS];
  FrameKeyGetRemapTable(FRAME_KEYS, table);
  for (uint32_t i = 0; i < FRAME_KEYS; ++i)
    EXPECT_EQ(table[i], i);
}

struct Row {
  const wchar_t* text;
  // Unsigned because values such as 0xC0000005 do not fit a positive int; the table works in int,
  // so ExpectRows casts both ways.
  uint32_t       value;
};

// Looks up each token as written and in capitals, then back from its value. It does not notice
// extra rows in the table.
void ExpectRows(FrameMarkupTable which, std::initializer_list<Row> rows) {
  const TokenTable* table = FrameMarkupTokens(which);
  for (const Row& r : rows) {
    std::wstring upper(r.text);
    for (wchar_t& c : upper)
      c = (wchar_t)towupper(c);
    for (const std::wstring& text : {std::wstring(r.text), upper}) {
      // Reset for each spelling, so a result left from the one before cannot pass.
      int value = -1;
      EXPECT_TRUE(TokenTableFind(table, text.c_str(), &value)) << which;
      EXPECT_EQ((uint32_t)value, r.value) << which;
    }
    // Only the presence of a text is checked, since a value can belong to several tokens:
    // ItemCommon and ItemBasic are both 0xFFFFFFFF.
    EXPECT_NE(TokenTableFindText(table, (int)r.value), nullptr);
  }
  int value;
  EXPECT_FALSE(TokenTableFind(table, L"nosuchtoken", &value));
}

TEST(MarkupTokens, TablesHoldTheirRowsIgnoringCase) {
  ExpectRows(FRAME_MARKUP_ALIGN, {{L"center", 1}, {L"left", 2}, {L"right", 3}});
  ExpectRows(FRAME_MARKUP_PARAM, {{L"halign=", 0}, {L"artSize=", 1}, {L"consumeV=", 2}, {L"fileId=", 3},
                                  {L"color=", 4}, {L"size=", 5}, {L"hoverColor=", 6}, {L"textFlow=", 7},
                                  {L"viewPos=", 8}, {L"viewSize=", 9}, {L"=", 10}, {L"text=", 11}});
  // A closing tag has its opening tag's value with the top bit added: 0x40000005 for <a gives
  // 0xC0000005 for </a.
  ExpectRows(FRAME_MARKUP_TAG,
             {{L"<brx", 0x1},          {L"<br", 0x0},           {L"<img", 0x2},          {L"<p", 0x3},
              {L"<quote", 0x4},        {L"<a", 0x40000005},     {L"</a", 0xC0000005},    {L"<b", 0x40000006},
              {L"</b", 0xC0000006},    {L"<c", 0x40000007},     {L"</c", 0xC0000007},    {L"<font", 0x40000008},
              {L"</font", 0xC0000008}, {L"<indent", 0x40000009}, {L"</indent", 0xC0000009}, {L"<li", 0x4000000A},
              {L"</li", 0xC000000A},   {L"<u", 0x4000000B},     {L"</u", 0xC000000B},    {L"<s", 0x4000000C},
              {L"</s", 0xC000000C}});
  ExpectRows(FRAME_MARKUP_COLOUR,
             {{L"CinName", 0xFFFFD373},     {L"ItemCommon", 0xFFFFFFFF},   {L"ItemEnhance", 0xFFA0F5F8},
              {L"ItemUncommon", 0xFFB38AEC}, {L"ItemRare", 0xFFFFD24F},     {L"ItemUnique", 0xFF00FF00},
              {L"ItemUniquePvp", 0xFFED1C24}, {L"ItemDull", 0xFFA0A0A0},    {L"ItemBasic", 0xFFFFFFFF},
              {L"ItemBonus", 0xFFA0F5F8},    {L"ItemAssign", 0xFF6CC16D},   {L"ItemCustom", 0xFFA0A0A0},
              {L"ItemRestrict", 0xFFF67D4D}, {L"ItemSell", 0xFFFFFF00},     {L"Label", 0xFFFFEAB8},
              {L"Quest", 0xFF00FF00},        {L"SkillDull", 0xFFA0A0A0},    {L"Warning", 0xFFED0002}});
  // A tag is recognised at the start of the text, the longest first.
  const wchar_t* text = L"<BRX>";
  int            value;
  // Both <br (0) and <brx (1) fit this text, so value 1 proves the longer one won. The match also
  // moves text past its four characters, leaving the bracket. ASSERT ends the test on a miss,
  // before value is read unset.
  ASSERT_TRUE(TokenTableMatchPrefix(FrameMarkupTokens(FRAME_MARKUP_TAG), &text, &value));
  EXPECT_EQ(value, 1);
  EXPECT_STREQ(text, L">");
}

void StderrSink(int, const wchar_t* text) { fprintf(stderr, "%ls\n", text); }

// A frame left registered for a broadcast is logged at exit; the exit stays normal.
TEST(StaticsExit, LeftoverBroadcastRegistrationLogsAndExitsNormally) {
  // In this style the child process runs the test program afresh up to the statement, instead of
  // continuing from a fork of the current state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The frame is never unregistered, and exit(0) runs the exit handlers and static destructors,
  // which an abrupt end would skip. Both the exit code and the logged text must match.
  EXPECT_EXIT(
      {
        GrDouble::Reset();
        FrameInit(GrDouble::Device());
        FrameRegisterMessage(FrameCreate(0, 0, 0, ProcA, 0, nullptr), 1234);
        LogSinkRegister(StderrSink);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "broadcast 1234 still has registered frames at exit");
}

}  // namespace
