// The diagnostics report's file form, the route command by system, the pipe
// reader's pieces and the web reply's body.
#include "net/diaglib/diagreport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty report may have no buffer to read a string from; otherwise the text ends at the first
// NUL.
std::string Text(const DiagReport& r) { return r.Count() ? std::string(r.Ptr()) : std::string(); }

TEST(DiagReport, FileFormHasCrLfLineEndsAndNoNul) {
  DiagReport r;
  DiagAppendf(&r, "a\r\nb");
  // Covers a NUL inside the report and "\r" without "\n": both vanish from the file form, while
  // each "\n" gains one "\r".
  const char raw[] = {'\0', 'c', '\n', '\r', '\r', 'd'};
  DiagAppendBytes(&r, raw, sizeof(raw));
  DiagAppendf(&r, "\n%s", "e");
  CArray<uint8_t> out;
  DiagReportFileBytes(r, &out);
  // Built from the iterators, as the file form has no terminator.
  EXPECT_EQ(std::string(out.begin(), out.end()), "a\r\nbc\r\nd\r\ne");
}

TEST(DiagReport, HeadingsAreFramedBySeparatorLines) {
  DiagReport r;
  DiagAppendHeading(&r, "Result");
  std::string line(78, '=');
  EXPECT_EQ(Text(r), "\n" + line + "\n= Result\n" + line + "\n");
}

TEST(DiagReport, RouteCommandBySystem) {
  // Platform 7 is neither of the two known ones, so its version 1.0 isn't taken for an old NT and
  // it gets the class 3 command.
  struct Case {
    uint32_t platform, major, minor;
    const char* command;
  } const cases[] = {
      {DIAG_PLATFORM_9X, 4, 10, "tracert -w 500"},
      {DIAG_PLATFORM_NT, 4, 0, "tracert -w 500"},
      {DIAG_PLATFORM_NT, 5, 0, "pathping -w 500 -q 3"},
      {DIAG_PLATFORM_NT, 5, 1, "pathping -w 500 -q 3 -4"},
      {DIAG_PLATFORM_NT, 10, 0, "pathping -w 500 -q 3 -4"},
      {7, 1, 0, "pathping -w 500 -q 3 -4"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(DiagRouteCommand(DiagOsClass(c.platform, c.major, c.minor)), c.command)
        << c.platform << " " << c.major << "." << c.minor;
}

void Collect(void* user, const uint8_t* bytes, size_t count) {
  static_cast<std::vector<std::string>*>(user)->emplace_back(bytes, bytes + count);
}

TEST(DiagReport, ReaderHandsOnLinesAndCutsLongOnesInBufferPieces) {
  // 20000 is two full buffers of 8192 and 3616 more, so the long line leaves in three pieces, the
  // last with its line end.
  std::string input = std::string(20000, 'x') + "\nshort\nline\ntail";
  // Single bytes, parts of the buffer, exactly one buffer, and more than fits, which the free room
  // cuts down.
  for (uint32_t step : {1u, 3000u, 8192u, 100000u}) {
    DiagReader reader;
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < input.size()) {
      // Never zero: after each DiagReaderFilled the buffer has room again, so the loop ends.
      uint32_t n = (uint32_t)std::min<size_t>({step, reader.FreeBytes(), input.size() - at});
      memcpy(reader.Free(), input.data() + at, n);
      at += n;
      DiagReaderFilled(&reader, n, Collect, &pieces);
    }
    DiagReaderFinish(&reader, Collect, &pieces);
    std::string joined;
    for (const std::string& p : pieces)
      joined += p;
    EXPECT_EQ(joined, input) << step;
    // At the fewest there are two full buffers, the whole lines in one piece, and the tail.
    // Checked before the pieces are indexed.
    ASSERT_GE(pieces.size(), 4u) << step;
    EXPECT_EQ(pieces[0], std::string(8192, 'x'));
    EXPECT_EQ(pieces[1], std::string(8192, 'x'));
    EXPECT_EQ(pieces.back(), "tail");
    // Leaves out the two buffer pieces and the tail, which have no line end.
    for (size_t i = 2; i + 1 < pieces.size(); ++i)
      EXPECT_EQ(pieces[i].back(), '\n') << step << " piece " << i;  // whole lines only
  }
}

TEST(DiagReport, WebReplyBodyAndLimit) {
  struct Case {
    const char* reply;
    const char* report;
  } const cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\n<html><BODY>127.0.0.1</Body></html>", "127.0.0.1\n\n"},
      {"<body></body>", "\n\n"},
      {"<body>127.0.0.1", "Invalid http response\n"},
      {"</body><body>", "Invalid http response\n"},
      {"", "Invalid http response\n"},
  };
  for (const Case& c : cases) {
    CArray<char> response;
    DiagWebAppend(&response, c.reply, strlen(c.reply));
    DiagReport r;
    DiagWebReport(response, &r);
    EXPECT_EQ(Text(r), c.report) << c.reply;
  }
  CArray<char> response;
  std::string big(50000, 'b');
  DiagWebAppend(&response, big.data(), big.size());
  // Only 15536 bytes of the second 50000 fit below 65536.
  DiagWebAppend(&response, big.data(), big.size());
  EXPECT_EQ(response.Count(), (uint32_t)DIAG_WEB_MAX);
}

}  // namespace
