// The comm client: the ring of sent texts against message 261, message 98's
// record, chat lines posted by the other clients and the result codes.
#include "ov/comm/commcli.h"

#include <gtest/gtest.h>

#include <string>

#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "net/msg/msgtable.h"
#include "ov/comm/commmsgdesc.h"
#include "ov/comm/testing/comm_doubles.h"

using comm_doubles::S;

namespace {

class Comm : public ::testing::Test {
 protected:
  void SetUp() override {
    comm_doubles::Reset();
    CommCliReset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    CommCliReset();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  static uint32_t Ask(uint32_t slot) {
    const uint32_t msg[2] = {261, slot};
    return CommCliHandleMessage(msg, nullptr);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(Comm, RingKeepsTheLast16Texts) {
  for (int i = 1; i <= 17; ++i)
    CommCliSendChat(std::to_wstring(i).c_str(), 0);
  EXPECT_EQ(1u, Ask(0));
  EXPECT_EQ(1u, Ask(1));
  EXPECT_EQ((std::vector<std::wstring>{L"17", L"2"}), S().reports);
  // Beyond the ring and an empty slot: handled, nothing forwarded.
  CommCliClearRing();
  EXPECT_EQ(1u, Ask(16));
  EXPECT_EQ(1u, Ask(0xFFFFFFFF));
  EXPECT_EQ(1u, Ask(5));
  EXPECT_EQ(2u, S().reports.size());
  // Clearing kept the next slot (1): the next text lands there.
  CommCliSendChat(L"after", 0);
  Ask(1);
  EXPECT_EQ(L"after", S().reports.back());
  CommCliReset();
  CommCliSendChat(L"reset", 0);
  Ask(0);
  EXPECT_EQ(L"reset", S().reports.back());
}

TEST_F(Comm, LongLinesAreCutIn98ButForwardedWhole) {
  std::wstring line;
  for (int i = 0; i < 200; ++i)
    line.push_back(L'a' + i % 26);
  CommCliSendChat(line.c_str(), 0x55);
  ASSERT_EQ(1u, S().sent.size());
  const std::vector<uint8_t>& r = S().sent[0];
  EXPECT_EQ((size_t)MsgDescSize(commmsgdesc::kOut98, 3, MSG_FIELD_LIMIT_SMALL), r.size());
  EXPECT_EQ(98u, r[0] | r[1] << 8);
  EXPECT_EQ(0x55u, comm_doubles::SentAgent(r));
  EXPECT_EQ(line.substr(0, 137), comm_doubles::SentText(r));
  Ask(0);
  EXPECT_EQ(line, S().reports.back());
  // The report carries at most 255 characters: the ring keeps no more.
  line += line;
  CommCliSendChat(line.c_str(), 0);
  Ask(1);
  EXPECT_EQ(line.substr(0, 255), S().reports.back());
}

TEST_F(Comm, PostedLinesResolvePlayersAndDropInvalidText) {
  CommCliPostCoded(COMM_TYPE_SYSTEM, TextEncodeF(1645, TEXT_PARAM_PLAYER1, 7u, 0));
  ASSERT_EQ(1u, S().lines.size());
  EXPECT_EQ(COMM_TYPE_SYSTEM, S().lines[0].commType);
  EXPECT_EQ(std::wstring(TextEncodeF(1645, TEXT_PARAM_SEG1, TextEncodeF(8, TEXT_PARAM_STR1, L"Bram", 0), 0)),
            S().lines[0].coded);
  // Server texts that are not coded text are dropped.
  const wchar_t bad[] = {L'h', L'i', 0};
  CommCliPostCoded(COMM_TYPE_SYSTEM, bad);
  CommCliPostCoded(COMM_TYPE_SYSTEM, nullptr);
  EXPECT_EQ(1u, S().lines.size());
}

TEST_F(Comm, ResultCodesMapToTexts) {
  const uint32_t table[][2] = {{2, 1646},  {23, 501},  {28, 715},   {31, 1275},  {36, 499},   {37, 500},
                               {44, 1268}, {52, 1922}, {53, 1920},  {54, 1921},  {55, 1918},  {65, 1924},
                               {91, 502},  {117, 1919}, {118, 1646}, {123, 1294}, {231, 83574}};
  for (const auto& row : table)
    EXPECT_EQ(row[1], CommCliGetErrorText(row[0])) << row[0];
  for (uint32_t code : {0u, 1u, 3u, 119u, 232u, 0xFFFFFFFFu})
    EXPECT_EQ(0u, CommCliGetErrorText(code)) << code;
}

}  // namespace
