// The mail thread against a scripted SMTP peer on the loopback address.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/os/err.h"
#include "errmail.h"
#include "mailpeer_test.h"

namespace {

// Each test hands a report to ErrMailSend and judges the send by its exit code, and where a peer
// records the traffic, also by the bytes that arrived. Most sends run on the calling thread, so
// the outcome is there on return; the cancel test alone uses a real mail thread. All share one
// report buffer, which must stay untouched while a send runs because the job lies at its end.
struct Sent {
  DWORD exitCode;
  std::string received;
};

// The report buffer of a send: the job takes its end.
std::vector<char> s_report;

Sent Send(CLoopbackPeer& peer, const char* notes, bool includeAddress) {
  // Refilling with zeros removes the text and the job of the send before. The buffer is one byte
  // larger than the capacity passed on.
  s_report.assign(0x80000 + 1, 0);
  strcpy(s_report.data(), "*--> Crash <--*\r\nAssertion: x\r\n");
  ErrMailJob* job = nullptr;
  Sent sent{};
  ErrMailSend("Ov.exe", peer.Server().c_str(), "Assertion", "base/os/x.cpp", 7, notes, 0x80000, s_report.data(), true,
              includeAddress, 10000, &job, &sent.exitCode);
  sent.received = peer.Received();
  return sent;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ErrMail, ReportReachesThePeer) {
  // An address is set although the send leaves it out, so the default address in the mail shows
  // that the flag decides.
  ErrSetMailFrom(L"player@mail.example");
  CLoopbackPeer peer(Peer::Good);
  Sent sent = Send(peer, "", false);
  EXPECT_EQ(0u, sent.exitCode);
  ASSERT_FALSE(sent.received.empty());
  EXPECT_EQ('\x08', sent.received[0]);
  // The subject carries the bare file name: base/os/x.cpp becomes x.cpp.
  EXPECT_TRUE(Has(sent.received, "\r\nSubject: Error:Assertion Ov.exe (x.cpp:7)\r\n")) << sent.received;
  EXPECT_TRUE(Has(sent.received, "\r\n\r\n*--> Crash <--*\r\nAssertion: x\r\n"));
  // Unticked: the default address follows the marker; no notes block.
  EXPECT_TRUE(Has(sent.received, "\r\n*--> Email from <--*\r\nnoreply@tarnwick.example\r\n\r\n\r\n.\r\nquit\r\n"))
      << sent.received;
}

TEST(ErrMail, NotesAndTheReplyAddress) {
  ErrSetMailFrom(L"player@mail.example");
  CLoopbackPeer peer(Peer::Good);
  // A lone dot ends the message in SMTP, so an undoubled one would cut the notes short and leave
  // the next line to be read as a command.
  Sent sent = Send(peer, "first\r\n.\r\nmail from:<x>", true);
  EXPECT_EQ(0u, sent.exitCode);
  EXPECT_TRUE(Has(sent.received, "(x.cpp:7) (notes)\r\n"));
  EXPECT_TRUE(Has(sent.received, "*--> Email from <--*\r\nplayer@mail.example\r\n"));
  // The "." line of the notes arrives as body text.
  EXPECT_TRUE(Has(sent.received, "User notes:\r\nfirst\r\n..\r\nmail from:<x>\r\n\r\n.\r\nquit\r\n")) << sent.received;
}

// The whole text including the closing dot has arrived, yet the send counts as failed because the
// reply that accepts it never came.
TEST(ErrMail, CloseBeforeTheDataReplyFails) {
  CLoopbackPeer peer(Peer::CloseBeforeDataReply);
  Sent sent = Send(peer, "", true);
  EXPECT_EQ(1u, sent.exitCode);
  EXPECT_TRUE(Has(sent.received, "\r\n.\r\n"));
}

TEST(ErrMail, NobodyListeningFails) {
  s_report.assign(0x80000 + 1, 0);
  ErrMailJob* job = nullptr;
  // Starts at 0, so the 1 expected below must have been set by the send.
  DWORD exitCode = 0;
  ErrMailSend("Ov.exe", "127.0.0.1:1", "Exception", "f", 1, "", 0x80000, s_report.data(), true, true, 10000, &job,
              &exitCode);
  EXPECT_EQ(1u, exitCode);
}

TEST(ErrMail, CancelEndsTheThreadWithinASecond) {
  CLoopbackPeer peer(Peer::Silent);
  s_report.assign(0x80000 + 1, 0);
  ErrMailJob* job = nullptr;
  // The 60 second limit lies far beyond the waits below, so the deadline cannot be what ends the
  // thread.
  HANDLE thread = ErrMailSend("Ov.exe", peer.Server().c_str(), "Exception", "f", 1, "", 0x80000, s_report.data(),
                              false, true, 60000, &job, nullptr);
  ASSERT_TRUE(thread);
  // The timeout proves that the thread is still busy with the silent peer when the cancel comes.
  // Its socket waits last at most 100 ms each, which leaves ample room within the second allowed.
  EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(thread, 300));
  ErrMailCancel(job);
  EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(thread, 1000));
  DWORD exitCode = 0;
  GetExitCodeThread(thread, &exitCode);
  EXPECT_EQ(1u, exitCode);
  CloseHandle(thread);
}

// Against a standard SMTP server: run by ov_errdump_smtp (testdata/smtp_check.py),
// which starts the server, names it in OV_TEST_SMTP_SERVER and parses what
// arrives. Skipped in the ordinary run.
TEST(ErrMail, StandardServerParsesTheMail) {
  const char* server = getenv("OV_TEST_SMTP_SERVER");
  if (!server)
    GTEST_SKIP() << "needs the SMTP server of ov_errdump_smtp";
  ErrSetMailFrom(L"player@mail.example");
  s_report.assign(0x80000 + 1, 0);
  // Holds the cases a mail body can get wrong: a line that starts with a dot and a bare line feed.
  strcpy(s_report.data(), "*--> Crash <--*\r\nAssertion: x\r\n.starts with a dot\r\nbare line feed\nLast line\r\n");
  ErrMailJob* job = nullptr;
  DWORD exitCode = 1;
  // The notes hold UTF-8 bytes. The literal is split before "ber" because b and e are hex digits
  // and would otherwise be taken into the escape.
  ErrMailSend("Ov.exe", server, "Assertion", "base/os/x.cpp", 7,
              "first\r\n.\r\nmail from:<x>\r\nCaf\xC3\xA9 \xC3\xBC" "ber", 0x80000, s_report.data(), true, true,
              30000, &job, &exitCode);
  EXPECT_EQ(0u, exitCode);
}
