// The rows run into one report: headings, times, the result, the marks the
// dialog hears, a cancel between rows, and the written file.
#include "net/diaglib/win32/diagrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "net/diaglib/win32/diagnet.h"
#include "net/diaglib/win32/diagtest.h"

namespace {

using DiagTest::Text;

// Runs two command rows through NetDiagRunRows and checks the finished report as one string, so
// wording and order are tested together. Mark is the callback given to the run: it records every
// (row, done) pair in a Marks and can cancel the run from inside. The fixture creates the events
// before a test body and closes them after it, even when an assertion ends the body early.
struct Marks {
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  bool cancelOnFirst = false;
};

void Mark(void* user, uint32_t test, uint32_t done) {
  Marks* m = static_cast<Marks*>(user);
  m->seen.push_back({test, done});
  if (m->cancelOnFirst)
    NetDiagSetCancel();
}

// A host is joined to the row's command by a space: "diagchild.exe exit" with host "3" is reported
// as "diagchild.exe exit 3" and ends with exit code 3.
const char* const kExit3[] = {"3", nullptr};
const char* const kTwoLines[] = {"4", "", nullptr};
const NetDiagRow kRows[] = {
    {0, NET_DIAG_COMMAND, "diagchild.exe exit", kExit3},
    {1, NET_DIAG_COMMAND, "diagchild.exe line", kTwoLines},
};

struct NetDiagRun : testing::Test {
  void SetUp() override { NetDiagEventsCreate(); }
  void TearDown() override { NetDiagEventsClose(); }
};

TEST_F(NetDiagRun, RowsUnderTheirHeadingsThenTheResult) {
  DiagReport report;
  // Starts outside the accepted range 0 to 3, so the check below fails unless a class is written.
  uint32_t osClass = 9;
  NetDiagBeginReport(&report, &osClass);
  EXPECT_LE(osClass, 3u);
  Marks marks;
  NetDiagRunRows(&report, kRows, 2, osClass, Mark, &marks);
  EXPECT_EQ(marks.seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  std::string text = Text(report), line(78, '=');
  EXPECT_EQ(text.find("Tarnwick diagnostic utility ["), 0u);
  size_t first = text.find("\n" + line + "\n= Gathering adapter settings\n" + line + "\n*--> diagchild.exe exit 3 <--*\n"
                           "'diagchild.exe exit 3' exit code 3\nCompleted in ");
  size_t second = text.find("\n" + line + "\n= Detecting network connections\n" + line + "\n*--> diagchild.exe line 4 <--*\n");
  size_t bad = text.find("*--> diagchild.exe line  <--*\n'diagchild.exe line ' exit code 99\n");  // the empty host
  size_t result = text.find("\n" + line + "\n= Result\n" + line + "\nTest complete\n<EOF>\n");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, bad);
  EXPECT_LT(bad, result);
  // The 32 characters are the section's text around its two 78-character lines: 1 + 10 + 15 + 6.
  EXPECT_EQ(result + line.size() * 2 + 32, text.size());  // nothing after the result
  // The file: CR LF line ends only, no NUL.
  ASSERT_TRUE(DiagReportWrite(report, L"NetworkDiag.log"));
  std::string bytes = DiagTest::TakeFile("NetworkDiag.log");
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Indexing one past the last byte of a std::string gives NUL, so a CR at the very end fails
    // here.
    if (bytes[i] == '\r') {
      ASSERT_EQ(bytes[i + 1], '\n') << i;
    } else if (bytes[i] == '\n') {
      ASSERT_TRUE(i && bytes[i - 1] == '\r') << i;
    }
  }
}

TEST_F(NetDiagRun, ACancelIsSeenBetweenRows) {
  DiagReport report;
  Marks marks;
  marks.cancelOnFirst = true;
  NetDiagRunRows(&report, kRows, 2, 3, Mark, &marks);
  // Row 0 is cancelled in its start mark yet still gets its end mark; row 1 gets neither.
  EXPECT_EQ(marks.seen, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 1}}));
  std::string text = Text(report);
  EXPECT_EQ(text.find("diagchild.exe exit 3 <--*"), std::string::npos);  // cancelled before its host
  EXPECT_NE(text.find("Test canceled\n<EOF>\n"), std::string::npos);
}

}  // namespace
