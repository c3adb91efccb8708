// The login record's bounded copy, its challenge cells and the order of the
// follow-up steps.
#include <gtest/gtest.h>

#include <vector>

#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/loginrecord.h"

namespace {

TEST(LoginRecord, ShortRecordsAreFailedLogins) {
  // The 0xAB filler makes the fields nonzero, so bytes that survive a refusal would show up.
  std::vector<uint8_t> bytes(LOGIN_RECORD_BYTES, 0xAB);
  // Clears the result word, which lies at offset 0, so that the full-size copy returns 0.
  LoginRecordSetWord(bytes.data(), 0, 0);
  uint8_t record[LOGIN_RECORD_BYTES];
  EXPECT_EQ(0u, LoginRecordCopy(bytes.data(), LOGIN_RECORD_BYTES, record));
  // One missing byte is enough for a refusal; nothing is copied in part.
  EXPECT_EQ(GC_LOGIN_UNEXPECTED, LoginRecordCopy(bytes.data(), LOGIN_RECORD_BYTES - 1, record));
  // The buffer still held 0xAB bytes from the full copy above, so a zero here shows that the
  // refusal wiped it.
  EXPECT_EQ(0u, LoginRecordWord(record, LOGIN_RECORD_AT_MATRIX));
  EXPECT_EQ(GC_LOGIN_UNEXPECTED, LoginRecordCopy(nullptr, 5000, record));
  // The account name is cut at 64 units even without a terminator.
  LoginRecordCopy(bytes.data(), LOGIN_RECORD_BYTES, record);
  wchar_t email[ACCOUNT_NAME_CHARS + 1];
  LoginRecordEmail(record, email);
  EXPECT_EQ(64u, wcslen(email));
  // The last of the 64 units is kept (0xAB | 0xAB << 8); the terminator goes to index 64, behind
  // it.
  EXPECT_EQ(0xABAB, email[63]);
}

TEST(LoginRecord, ChallengeCellsLieOnTheCard) {
  struct Case {
    uint32_t a, b, c;
    bool     good;
  };
  // 80 is the last cell on the card and 81 the first one off it. One bad cell in any position
  // spoils the challenge.
  const Case cases[] = {{0, 9, 80, true}, {81, 0, 0, false}, {0, 0, 0xFFFFFFFFu, false}, {80, 80, 80, true}};
  for (const Case& c : cases) {
    uint8_t record[LOGIN_RECORD_BYTES] = {};
    LoginRecordSetWord(record, LOGIN_RECORD_AT_CELLS, c.a);
    LoginRecordSetWord(record, LOGIN_RECORD_AT_CELLS + 4, c.b);
    LoginRecordSetWord(record, LOGIN_RECORD_AT_CELLS + 8, c.c);
    uint32_t cells[3];
    EXPECT_EQ(c.good, LoginRecordCells(record, cells)) << c.a << " " << c.b << " " << c.c;
    // LoginRecordCells does not look at this word; only LoginRecordNextStep does, so it is set
    // just before that call.
    LoginRecordSetWord(record, LOGIN_RECORD_AT_MATRIX, 1);
    EXPECT_EQ(c.good ? LOGIN_STEP_MATRIX : LOGIN_STEP_BAD_CHALLENGE,
              LoginRecordNextStep(record, 0, -1, LOGIN_STEP_VALIDATION, nullptr));
  }
}

TEST(LoginRecord, FollowUpStepsInTheirOrder) {
  uint32_t newest = 0, home = 0;
  // Takes the first territory whose agreement has a version, since a version of 0 never asks for
  // the EULA step.
  for (uint32_t t = 0; t < 7; ++t)
    if (ConstEulaFind(t)->version) {
      newest = ConstEulaFind(t)->version;
      home   = t;
      break;
    }
  ASSERT_NE(0u, newest);
  uint8_t record[LOGIN_RECORD_BYTES] = {};
  // The challenge stays present for the whole table, so a case that passes the earlier steps ends
  // at the matrix step. Its cells are all 0 and so on the card.
  LoginRecordSetWord(record, LOGIN_RECORD_AT_MATRIX, 1);
  struct Case {
    uint32_t  mail;
    int       home;
    uint32_t  accepted;
    LoginStep from, step;
  };
  const Case cases[] = {
      {NET_MAIL_VALIDATION_RETURNED, (int)home, 0, LOGIN_STEP_VALIDATION, LOGIN_STEP_VALIDATION},
      {NET_MAIL_VALIDATION_REJECTED, (int)home, 0, LOGIN_STEP_VALIDATION, LOGIN_STEP_VALIDATION},
      {NET_MAIL_VALIDATION_RETURNED, (int)home, 0, LOGIN_STEP_EULA, LOGIN_STEP_EULA},
      {1, (int)home, 0, LOGIN_STEP_VALIDATION, LOGIN_STEP_EULA},
      {1, (int)home, newest, LOGIN_STEP_VALIDATION, LOGIN_STEP_MATRIX},
      {1, -1, 0, LOGIN_STEP_VALIDATION, LOGIN_STEP_MATRIX},
      {1, 7, 0, LOGIN_STEP_VALIDATION, LOGIN_STEP_MATRIX},
      {1, -5, 0, LOGIN_STEP_VALIDATION, LOGIN_STEP_MATRIX},
      {1, (int)home, 0, LOGIN_STEP_MATRIX, LOGIN_STEP_MATRIX},
  };
  for (const Case& c : cases) {
    LoginRecordSetWord(record, LOGIN_RECORD_AT_EULA, c.accepted);
    // Starts at a value other than home, so an EULA case passes only if the call wrote the
    // territory.
    uint32_t territory = 99;
    EXPECT_EQ(c.step, LoginRecordNextStep(record, c.mail, c.home, c.from, &territory))
        << c.mail << " " << c.home << " " << c.accepted << " " << c.from;
    if (c.step == LOGIN_STEP_EULA) {
      EXPECT_EQ(home, territory);
    }
  }
  // Without a challenge, and with the home territory unknown, no step is left.
  LoginRecordSetWord(record, LOGIN_RECORD_AT_MATRIX, 0);
  EXPECT_EQ(LOGIN_STEP_DONE, LoginRecordNextStep(record, 0, -1, LOGIN_STEP_VALIDATION, nullptr));
}

}  // namespace
