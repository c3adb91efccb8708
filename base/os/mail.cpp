// Error-report mail: request, reply matching and the SMTP dialogue.
#include "base/os/mail.h"

#include <cstring>

#include "base/rtl/str.h"

// Turns an error report into a mail request and delivers it in an SMTP dialogue over a CMailLink.
// MailFillRequest comes first; it copies the short texts but keeps only a pointer to the report,
// which has to stay alive until MailDialogue returns. MailDialogue alternates between two helpers:
// CSmtpReplies collects received bytes until the awaited reply shows up, then COutput packs and
// sends the next command. A refusal, a failed send or an early close ends the dialogue with 1.
bool MailParseServer(const char* text, char* host, unsigned hostChars, uint32_t* port) {
  host[0] = 0;
  *port = 0;
  const char* colon = StrChrA(text, ':');
  unsigned hostLength = colon ? (unsigned)(colon - text) : StrLenA(text);
  // Room for the terminator is needed too. Both outputs were reset above, so a rejected text
  // leaves an empty host and port 0.
  if (!hostLength || hostLength >= hostChars)
    return false;
  // Without a colon the SMTP port 25 stands; "mail:2525" gives host "mail" and port 2525.
  uint32_t value = 25;
  if (colon) {
    const char* digits = colon + 1;
    if (*digits < '0' || *digits > '9')
      return false;
    const char* end = nullptr;
    value = StrToUnsignedA(digits, &end, 0);
    // The end test rejects trailing characters, as in "25x".
    if (*end || !value || value > 65535)
      return false;
  }
  memcpy(host, text, hostLength);
  host[hostLength] = 0;
  *port = value;
  return true;
}

bool MailFillRequest(MailRequest* request, const MailService& service, const char* exeName, const char* serverText,
                     const char* kind, const char* sourceFile, unsigned line, const char* notesUtf8,
                     const char* sender, const char* reportText) {
  memset(request, 0, sizeof(*request));
  request->text = reportText ? reportText : "";
  if (!MailParseServer(serverText, request->host, sizeof(request->host), &request->port))
    return false;
  StrCopyA(request->sender, sender && *sender ? sender : service.from, sizeof(request->sender));
  const char* name = sourceFile ? sourceFile : "";
  // Leaves what follows the last separator of either kind: "src\os/mail.cpp" becomes "mail.cpp".
  for (const char* at = name; *at; ++at) {
    if (*at == '\\' || *at == '/')
      name = at + 1;
  }
  bool notes = notesUtf8 && *notesUtf8;
  StrPrintfA(request->subject, sizeof(request->subject), "Error:%s %s (%s:%u)%s", kind, exeName, name, line,
             notes ? " (notes)" : "");
  // A header is one line.
  for (char* at = request->subject; *at; ++at) {
    if (*at == '\r' || *at == '\n')
      *at = ' ';
  }
  if (notes)
    StrPrintfA(request->notes, sizeof(request->notes), "User notes:\r\n%s\r\n", notesUtf8);
  return true;
}

// ---------------------------------------------------------------------------
// Replies

static bool Matches(const char* at, const char pattern[4]) {
  for (unsigned i = 0; i < 4; ++i) {
    if (pattern[i] != '?' && pattern[i] != at[i])
      return false;
  }
  return true;
}

static bool IsRefusal(const char* at) {
  return (at[0] == '4' || at[0] == '5') && at[1] >= '0' && at[1] <= '9' && at[2] >= '0' && at[2] <= '9' &&
         at[3] == ' ';
}

void CSmtpReplies::Drop(unsigned bytes) {
  memmove(m_buffer, m_buffer + bytes, m_used - bytes);
  m_used -= bytes;
}

// Looks at the start of each buffered line. A match removes the text up to and including the four
// characters and leaves the rest of that line to the next call, which m_midLine tells to skip to
// the line end. MORE means the caller has to receive more bytes and ask again.
CSmtpReplies::Result CSmtpReplies::Find(const char pattern[4]) {
  if (m_midLine) {
    const char* lf = static_cast<const char*>(memchr(m_buffer, '\n', m_used));
    if (!lf) {
      m_used = 0;
      return MORE;
    }
    Drop((unsigned)(lf - m_buffer) + 1);
    m_midLine = false;
  }
  unsigned line = 0;
  for (;;) {
    unsigned left = m_used - line;
    if (left >= 4 && Matches(m_buffer + line, pattern)) {
      Drop(line + 4);
      m_midLine = true;
      return MATCHED;
    }
    if (left >= 4 && IsRefusal(m_buffer + line))
      return REFUSED;
    const char* lf = static_cast<const char*>(memchr(m_buffer + line, '\n', left));
    if (!lf)
      break;
    line = (unsigned)(lf - m_buffer) + 1;
  }
  // Drops the complete lines that did not match and moves the unfinished one to the front, where
  // its remaining bytes will be appended.
  Drop(line);
  if (m_used == SIZE) {
    // One line fills the buffer: skip it to its end.
    m_used = 0;
    m_midLine = true;
  }
  return MORE;
}

char* CSmtpReplies::Space(unsigned* room) {
  *room = SIZE - m_used;
  return m_buffer + m_used;
}

// Called after the bytes were written to the place Space returned; the count is limited to the
// free room.
void CSmtpReplies::Received(unsigned bytes) {
  m_used += bytes <= SIZE - m_used ? bytes : SIZE - m_used;
}

// ---------------------------------------------------------------------------
// Dialogue

namespace {

// Collects what is sent into packets; body text gets CR LF line ends and
// its lines that begin with "." a second one.
class COutput {
 public:
  explicit COutput(CMailLink* link) : m_link(link) {}

  // Sends protocol text without doubling dots, but notes whether it ended a line, so that body
  // text after it knows if a leading "." needs a second one.
  void Put(const char* text) {
    unsigned bytes = StrLenA(text);
    Raw(text, bytes);
    if (bytes)
      m_lineStart = text[bytes - 1] == '\n';
  }
  void Raw(const char* data, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
      Byte(data[i]);
  }
  // A CR goes out at once and its LF is settled by the next character, so CR, LF and CR LF all
  // become CR LF. For example "a", LF, ".b" is sent as "a", CR LF, "..b".
  void Body(const char* text) {
    for (; *text; ++text) {
      char c = *text;
      if (m_pendingCr && c != '\n')
        EndLine();
      if (c == '\r') {
        Byte('\r');
        m_pendingCr = true;
        continue;
      }
      if (c == '\n') {
        if (!m_pendingCr)
          Byte('\r');
        Byte('\n');
        m_pendingCr = false;
        m_lineStart = true;
        continue;
      }
      if (c == '.' && m_lineStart)
        Byte('.');
      Byte(c);
      m_lineStart = false;
    }
  }
  // Ends body text: a CR left alone becomes a line end.
  void EndBody() {
    if (m_pendingCr)
      EndLine();
  }
  // A failed send sticks: later packets are discarded unsent, but the buffer is still emptied so
  // that Byte can go on. That lets the dialogue test the result once per step, though Byte may
  // have flushed in between.
  bool Flush() {
    bool ok = m_ok && (!m_used || m_link->Send(m_packet, m_used));
    m_used = 0;
    m_ok = ok;
    return ok;
  }

 private:
  void EndLine() {
    Byte('\n');
    m_pendingCr = false;
    m_lineStart = true;
  }
  void Byte(char c) {
    if (m_used == sizeof(m_packet))
      Flush();
    m_packet[m_used++] = c;
  }

  CMailLink* m_link;
  char m_packet[CSmtpReplies::SIZE];
  unsigned m_used = 0;
  bool m_ok = true;
  bool m_pendingCr = false;
  bool m_lineStart = true;
};

// The next recipient of a ";" list into out; false at the end.
bool NextRecipient(const char** cursor, char* out, unsigned chars) {
  const char* at = *cursor;
  // Skips empty entries as well: "a; ;b " gives "a" and then "b", its trailing blank cut below.
  while (*at == ';' || *at == ' ')
    ++at;
  if (!*at)
    return false;
  const char* end = at;
  while (*end && *end != ';')
    ++end;
  unsigned length = (unsigned)(end - at);
  while (length && at[length - 1] == ' ')
    --length;
  if (length >= chars)
    length = chars - 1;
  memcpy(out, at, length);
  out[length] = 0;
  *cursor = end;
  return true;
}

}  // namespace

unsigned MailDialogue(CMailLink* link, const MailRequest& request, const MailService& service) {
  COutput out(link);
  if (request.port != 25) {
    out.Raw("\x08", 1);
    if (!out.Flush())
      return 1;
  }
  CSmtpReplies replies;
  const char* recipients = service.recipients;
  char recipient[256];
  // Fetched ahead, so an empty list ends here before any mail command goes out.
  if (!NextRecipient(&recipients, recipient, sizeof(recipient)))
    return 1;
  unsigned state = 0;
  for (;;) {
    // 354 is the server's request for the message text after "data"; the other steps wait for a
    // 2xx reply.
    const char* pattern = state == 4 ? "354 " : "2?? ";
    CSmtpReplies::Result found;
    while ((found = replies.Find(pattern)) == CSmtpReplies::MORE) {
      unsigned room;
      char* space = replies.Space(&room);
      int got = link->Receive(space, room);
      if (got <= 0)
        // Only a close after the server took the mail and the quit went out
        // counts as delivered.
        return got == 0 && state == 6 ? 0 : 1;
      replies.Received((unsigned)got);
    }
    if (found == CSmtpReplies::REFUSED) {
      out.Put("quit\r\n");
      out.Flush();
      return 1;
    }
    switch (state) {
      case 0:
        out.Put("helo ");
        out.Put(service.domain);
        out.Put("\r\n");
        state = 1;
        break;
      case 1:
        out.Put("mail from:<");
        out.Put(service.from);
        out.Put(">\r\n");
        state = 2;
        break;
      case 2:
        out.Put("rcpt to:<");
        out.Put(recipient);
        out.Put(">\r\n");
        // The next address is fetched as soon as this one is queued, so with two recipients this
        // state runs twice, each command waiting for its own reply.
        if (!NextRecipient(&recipients, recipient, sizeof(recipient)))
          state = 3;
        break;
      case 3:
        out.Put("data\r\n");
        state = 4;
        break;
      case 4:
        out.Put("From: ");
        out.Put(service.from);
        out.Put(" <");
        out.Put(service.from);
        out.Put(">\r\nTo: ");
        out.Put(service.recipients);
        out.Put("\r\nSubject: ");
        out.Put(request.subject);
        out.Put("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n");
        // The report, the sender and the notes go through Body, because a line holding just "."
        // would otherwise end the message early.
        out.Body(request.text);
        out.EndBody();
        out.Put("\r\n*--> Email from <--*\r\n");
        out.Body(request.sender);
        out.EndBody();
        out.Put("\r\n\r\n");
        out.Body(request.notes);
        out.EndBody();
        // Sent with Put so that this dot stays single: it is the end mark of the message.
        out.Put("\r\n.\r\n");
        state = 5;
        break;
      case 5:
        out.Put("quit\r\n");
        state = 6;
        break;
      case 6:
        return 0;
    }
    // One flush per step, since the server answers only once it has the whole command.
    if (!out.Flush())
      return 1;
  }
}
