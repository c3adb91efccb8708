// Error-report mail over a scripted peer: server texts, reply matching and
// the whole SMTP dialogue as the server sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/mail.h"

namespace {

// Expected spells out these names and addresses literally, so a change here must be made there
// too.
const MailService kService = {"tarnwick.example", "noreply@tarnwick.example", "crash@tarnwick.example"};

// Hands out the scripted chunks one receive at a time, then closes (or
// fails); keeps everything sent.
class CScriptedPeer : public CMailLink {
 public:
  // atEnd is what Receive returns once the script has run out: 0 is a close by the peer, -1 an
  // error or the deadline.
  explicit CScriptedPeer(std::vector<std::string> chunks, int atEnd = 0) : m_chunks(std::move(chunks)), m_end(atEnd) {}
  bool Send(const void* data, unsigned bytes) override {
    sent.append(static_cast<const char*>(data), bytes);
    return true;
  }
  // A chunk larger than room is handed out over several receives, and the next chunk starts only
  // when this one is used up, so no receive joins two chunks. An empty chunk would return 0, which
  // reads as a close, so scripts must not hold one.
  int Receive(void* buffer, unsigned room) override {
    if (m_next == m_chunks.size())
      return m_end;
    std::string& chunk = m_chunks[m_next];
    unsigned n = chunk.size() < room ? (unsigned)chunk.size() : room;
    memcpy(buffer, chunk.data(), n);
    chunk.erase(0, n);
    if (chunk.empty())
      ++m_next;
    return (int)n;
  }
  std::string sent;

 private:
  std::vector<std::string> m_chunks;
  size_t m_next = 0;
  int m_end;
};

// One reply for each step in the order the dialogue waits: greeting, helo, mail from, rcpt to,
// data, end of data, quit. Other tests rely on these positions when they cut the script or insert
// into it.
std::vector<std::string> GoodServer() {
  return {"220 mail ready\r\n", "250 hello\r\n", "250 sender ok\r\n", "250 rcpt ok\r\n", "354 go on\r\n",
          "250 queued\r\n",     "221 bye\r\n"};
}

// The request refers to the report through a pointer, so text must outlive the returned copy; the
// tests pass literals.
MailRequest Request(const char* notes, const char* sender, const char* text = "report line\r\n",
                    const char* server = "errors.tarnwick.example:6112") {
  MailRequest r;
  // The source file is given with its directories, while the expected subjects hold just
  // "ederror.cpp:42", so the cutting of the path is tested as well.
  EXPECT_TRUE(MailFillRequest(&r, kService, "Ov.exe", server, "Assertion", "base\\os\\ederror.cpp", 42, notes, sender,
                              text));
  return r;
}

// rcpts must be whole lines with their CR LF, and notes must include the "User notes:" heading.
// The To header is fixed to the single address of kService.
std::string Expected(bool eightFirst, const std::string& rcpts, const std::string& subject, const std::string& body,
                     const std::string& from, const std::string& notes) {
  std::string s = eightFirst ? "\x08" : "";
  s += "helo tarnwick.example\r\nmail from:<noreply@tarnwick.example>\r\n" + rcpts + "data\r\n";
  s += "From: noreply@tarnwick.example <noreply@tarnwick.example>\r\nTo: crash@tarnwick.example\r\nSubject: " +
       subject + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n" + body + "\r\n*--> Email from <--*\r\n" +
       from + "\r\n\r\n" + notes + "\r\n.\r\nquit\r\n";
  return s;
}

}  // namespace

TEST(Mail, ServerTexts) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    uint32_t port;
  } cases[] = {
      {"errors.tarnwick.example", true, "errors.tarnwick.example", 25},
      {"errors.tarnwick.example:6112", true, "errors.tarnwick.example", 6112},
      {"h:0x17F0", true, "h", 6128},
      {"h:013", true, "h", 11},
      {"h:25", true, "h", 25},
      {"h:", false, "", 0},
      {"h:abc", false, "", 0},
      {"h:25x", false, "", 0},
      {"h:70000", false, "", 0},
      {"h:0", false, "", 0},
      {"h:-1", false, "", 0},
      {":25", false, "", 0},
      {"", false, "", 0},
  };
  // host and port start uninitialized, so the failing rows also prove that a rejected text leaves
  // an empty host and port 0. Of the accepted rows, "0x17F0" gives 4096 + 1792 + 240 = 6128 and
  // "013" gives 8 + 3 = 11.
  for (const auto& c : cases) {
    char host[128];
    uint32_t port;
    EXPECT_EQ(c.ok, MailParseServer(c.text, host, sizeof(host), &port)) << c.text;
    EXPECT_STREQ(c.host, host) << c.text;
    EXPECT_EQ(c.port, port) << c.text;
  }
  std::string longHost(200, 'a');
  char host[128];
  uint32_t port;
  EXPECT_FALSE(MailParseServer(longHost.c_str(), host, sizeof(host), &port));
}

TEST(Mail, ReplyMatching) {
  const struct {
    std::vector<std::string> chunks;
    const char* pattern;
    CSmtpReplies::Result result;
    unsigned receives;  // receives needed
  } cases[] = {
      {{"220 hi\r\n"}, "2?? ", CSmtpReplies::MATCHED, 1},
      {{"2", "2", "0", " rest\r\n"}, "2?? ", CSmtpReplies::MATCHED, 4},
      {{"250-one\r\n250-two\r\n", "250 three\r\n"}, "2?? ", CSmtpReplies::MATCHED, 2},
      {{"250-one\r\n250 two\r\n"}, "354 ", CSmtpReplies::MORE, 1},
      {{"noise 220 \r\n", "354 go\r\n"}, "354 ", CSmtpReplies::MATCHED, 2},
      {{"550 no\r\n"}, "2?? ", CSmtpReplies::REFUSED, 1},
      {{"421-busy\r\n", "421 busy\r\n"}, "2?? ", CSmtpReplies::REFUSED, 2},
      {{std::string(3000, 'x') + "250 \r\n", "220 ok\r\n"}, "2?? ", CSmtpReplies::MATCHED, 4},
      {{std::string(1460, 'x'), "\n220 ok\r\n"}, "2?? ", CSmtpReplies::MATCHED, 2},
  };
  for (const auto& c : cases) {
    CSmtpReplies replies;
    std::vector<std::string> chunks = c.chunks;
    std::string all;
    for (auto& s : chunks)
      all += s;
    unsigned receives = 0;
    CSmtpReplies::Result result;
    size_t at = 0;
    // Find runs before the check for remaining input, so the last bytes received are still
    // examined. A row expecting MORE ends here once its input is used up.
    while ((result = replies.Find(c.pattern)) == CSmtpReplies::MORE && at < all.size()) {
      unsigned room;
      char* space = replies.Space(&room);
      // With no room n would be 0, at would stand still and the loop would not end.
      ASSERT_GT(room, 0u);
      // Each chunk arrives in receives of at most the free room.
      size_t chunkEnd = 0;
      // Finds the end of the chunk that holds position at, so that one receive never crosses into
      // the next chunk.
      for (auto& s : c.chunks) {
        chunkEnd += s.size();
        if (chunkEnd > at)
          break;
      }
      // The row of 3000 "x" has a first chunk of 3006 bytes, received as 1460, 1460 and 86; the
      // "220 ok" chunk makes the fourth receive. Its "250 " does not match because it stands in
      // the middle of a line.
      unsigned n = (unsigned)std::min<size_t>(room, chunkEnd - at);
      memcpy(space, all.data() + at, n);
      replies.Received(n);
      at += n;
      ++receives;
    }
    EXPECT_EQ(c.result, result) << all.substr(0, 40);
    EXPECT_EQ(c.receives, receives) << all.substr(0, 40);
  }
  // The rest of a matched line never matches the next reply.
  CSmtpReplies replies;
  unsigned room;
  const char text[] = "220 250 x\r\n";
  // The terminating null is left out, as it would otherwise count as a received byte.
  memcpy(replies.Space(&room), text, sizeof(text) - 1);
  replies.Received(sizeof(text) - 1);
  EXPECT_EQ(CSmtpReplies::MATCHED, replies.Find("2?? "));
  // If the match consumed just its four characters, "250 x" would now start the buffer and be
  // taken for a second reply.
  EXPECT_EQ(CSmtpReplies::MORE, replies.Find("2?? "));
}

TEST(Mail, DialogueSendsTheWholeMail) {
  CScriptedPeer peer(GoodServer());
  MailRequest r = Request("", nullptr);
  EXPECT_EQ(0u, MailDialogue(&peer, r, kService));
  EXPECT_EQ(Expected(true, "rcpt to:<crash@tarnwick.example>\r\n", "Error:Assertion Ov.exe (ederror.cpp:42)",
                     "report line\r\n", "noreply@tarnwick.example", ""),
            peer.sent);
}

TEST(Mail, Port25SendsNoLeadingByte) {
  CScriptedPeer peer(GoodServer());
  // The server text has no port, which selects 25. The player's address is expected after the
  // marker only; "mail from" and the From header keep the service's address.
  MailRequest r = Request("a note", "player@mail.example", "x", "errors.tarnwick.example");
  EXPECT_EQ(25u, r.port);
  EXPECT_EQ(0u, MailDialogue(&peer, r, kService));
  EXPECT_EQ(Expected(false, "rcpt to:<crash@tarnwick.example>\r\n", "Error:Assertion Ov.exe (ederror.cpp:42) (notes)",
                     "x", "player@mail.example", "User notes:\r\na note\r\n"),
            peer.sent);
}

TEST(Mail, BodyIsStuffedAndHasCrLfLineEnds) {
  CScriptedPeer peer(GoodServer());
  MailRequest r = Request(".\r\nquit\r\n..two\n.", nullptr, ".lead\nbare lf\rbare cr\r\n.\r\nend");
  EXPECT_EQ(0u, MailDialogue(&peer, r, kService));
  EXPECT_NE(std::string::npos, peer.sent.find("\r\n\r\n..lead\r\nbare lf\r\nbare cr\r\n..\r\nend\r\n*--> Email from"));
  // An unstuffed "." in the notes would end the mail early, and the server would take the
  // following "quit" line as a command.
  EXPECT_NE(std::string::npos, peer.sent.find("User notes:\r\n..\r\nquit\r\n...two\r\n..\r\n\r\n.\r\nquit\r\n"));
  // Exactly one line that is a single "." (the end of the data).
  size_t first = peer.sent.find("\r\n.\r\n");
  // Searching from first + 1 also catches "\r\n.\r\n.\r\n", where two such lines share a line end.
  EXPECT_EQ(std::string::npos, peer.sent.find("\r\n.\r\n", first + 1));
}

TEST(Mail, SeveralRecipients) {
  std::vector<std::string> script = GoodServer();
  // Each "rcpt to" gets its own reply, so the second one goes in before the "354".
  script.insert(script.begin() + 4, "250 rcpt ok\r\n");
  CScriptedPeer peer(script);
  MailService service = kService;
  // The blank after the first separator must not reach the address, and the trailing ";" must not
  // produce an empty recipient.
  service.recipients = "a@x.example; b@x.example;";
  MailRequest r = Request("", nullptr);
  // The request was filled with kService, so the two recipients can come only from the service
  // passed here.
  EXPECT_EQ(0u, MailDialogue(&peer, r, service));
  EXPECT_NE(std::string::npos, peer.sent.find("rcpt to:<a@x.example>\r\nrcpt to:<b@x.example>\r\ndata\r\n"));
}

TEST(Mail, OutcomeOfCloseAndRefusal) {
  const struct {
    unsigned replies;  // scripted replies given before the peer closes
    int atEnd;         // 0 close, -1 error or deadline
    unsigned result;
  } cases[] = {
      {0, 0, 1}, {4, 0, 1}, {5, 0, 1},  // closed before the end-of-data reply
      {6, 0, 0},                        // the mail was taken, the quit sent
      {7, 0, 0}, {6, -1, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> script = GoodServer();
    // Keeps the first replies of the good script: 6 ends with "250 queued", leaving the quit
    // unanswered. A close at that point still counts as success, an error does not.
    script.resize(c.replies);
    CScriptedPeer peer(script, c.atEnd);
    MailRequest r = Request("", nullptr);
    EXPECT_EQ(c.result, MailDialogue(&peer, r, kService)) << c.replies << " " << c.atEnd;
  }
  CScriptedPeer refusing({"220 hi\r\n", "250 ok\r\n", "550 no such sender\r\n"});
  MailRequest r = Request("", nullptr);
  EXPECT_EQ(1u, MailDialogue(&refusing, r, kService));
  // After the 550 no recipient or data is sent, but the quit still is. The "h" ends the hex
  // escape, so the first byte is 0x08 alone.
  EXPECT_EQ("\x08helo tarnwick.example\r\nmail from:<noreply@tarnwick.example>\r\nquit\r\n", refusing.sent);
}
