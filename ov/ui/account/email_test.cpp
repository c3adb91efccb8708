#include <gtest/gtest.h>

#include <string>

#include "ov/ui/account/email.h"
#include "ov/ui/account/gameaccount.h"

namespace {

TEST(EmailChange, ChecksBeforeSending) {
  // A null marked leaves the marked output unchecked for that row. The passing OLD row expects it
  // in lower case, while the new and the confirmed text must agree in case as well.
  struct Case {
    const wchar_t* next;
    const wchar_t* confirm;
    uint32_t       result;
    const wchar_t* marked;
  } cases[] = {
      {L"new@mail.example", L"new@mail.example", 0, L"new@mail.example"},
      // No dot after the at sign: refused here, though a login name may be so.
      {L"new@mail", L"new@mail", EMAIL_TEXT_BAD, nullptr},
      {L"n w@mail.example", L"n w@mail.example", EMAIL_TEXT_BAD, L"n#w@mail.example"},
      {L"old@mail.example", L"old@mail.example", EMAIL_TEXT_SAME, nullptr},
      // The comparison with the current name is exact: upper case passes.
      {L"OLD@mail.example", L"OLD@mail.example", 0, L"old@mail.example"},
      {L"new@mail.example", L"neW@mail.example", EMAIL_TEXT_MISMATCH, nullptr},
  };
  for (const Case& c : cases) {
    wchar_t marked[EMAIL_CHARS] = {};
    EXPECT_EQ(EmailChangeCheck(c.next, c.confirm, L"old@mail.example", marked), c.result) << c.next;
    if (c.marked) {
      EXPECT_EQ(std::wstring(marked), std::wstring(c.marked)) << c.next;
    }
  }
  EXPECT_TRUE(EmailChangeComplete(L"a", L"b", L"c"));
  EXPECT_FALSE(EmailChangeComplete(L"a", L"", L"c"));
  // A null text counts as empty.
  EXPECT_FALSE(EmailChangeComplete(L"a", L"b", nullptr));
}

TEST(GameAccountChoice, ChooseButtonRule) {
  EXPECT_TRUE(GameAccountChooseEnabled(0, L"twinA", nullptr));
  EXPECT_TRUE(GameAccountChooseEnabled(0, L"twinA", L""));
  // twina differs from twinA in case alone, which counts as another account.
  EXPECT_TRUE(GameAccountChooseEnabled(0, L"twinA", L"twina"));
  EXPECT_FALSE(GameAccountChooseEnabled(0, L"twinA", L"twinA"));
  EXPECT_FALSE(GameAccountChooseEnabled(FLAG_TRANSACTION_ISSUED, L"twinA", nullptr));
  EXPECT_FALSE(GameAccountChooseEnabled(0, nullptr, L"twinA"));
}

}  // namespace
