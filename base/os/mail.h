#pragma once
// Error-report mail: the request that the crash dialog fills and the SMTP
// dialogue that sends it. Windows-free: the dialogue runs over a link that
// the caller supplies (a socket on Windows, a scripted peer in tests).

#include <cstdint>

// One mail, filled before the mail thread starts and only read by it (the
// cancel flag excepted).
struct MailRequest {
  const char*       text;         // the report
  uint32_t          port;
  char              host[128];
  char              sender[128];  // put after the "Email from" marker
  char              subject[512];
  char              notes[1554];  // "User notes:\r\n...\r\n" or empty
  volatile int32_t  cancel;       // set by the dialog: stop at the next wait
};

// The maker's side of the mail: who it is from and to, and the name given
// in the greeting.
struct MailService {
  const char* domain;       // "helo" name
  const char* from;         // default no-reply address
  const char* recipients;   // ";" separated, blanks after a separator skipped
};

// Splits "host:port" (the port in decimal, "0x" hex or leading-0 octal; 25
// without ":"). False for an empty or over-long host or a port that is not a
// whole number from 1 to 65535.
bool MailParseServer(const char* text, char* host, unsigned hostChars, uint32_t* port);

// Fills the request: host and port from the server text, the subject
// "Error:<kind> <exe> (<file name>:<line>)" with " (notes)" when there are
// notes, the notes block, and the sender (none: the default address). False
// when the server text cannot be used.
bool MailFillRequest(MailRequest* request, const MailService& service, const char* exeName, const char* serverText,
                     const char* kind, const char* sourceFile, unsigned line, const char* notesUtf8,
                     const char* sender, const char* reportText);

// The receive buffer of the dialogue: what the server sent and is not yet
// consumed. A reply is awaited as a four-character pattern ("?" matches any
// character) at the start of a line.
class CSmtpReplies {
 public:
  enum : unsigned { SIZE = 1460 };
  enum Result { MORE, MATCHED, REFUSED };

  // MATCHED: the pattern began a line (consumed with the rest of that line).
  // REFUSED: a final 4xx or 5xx reply came instead. MORE: complete lines
  // that did not match are dropped; receive more into Space().
  Result Find(const char pattern[4]);
  // Free space to receive into; never empty after Find.
  char* Space(unsigned* room);
  void  Received(unsigned bytes);

 private:
  void Drop(unsigned bytes);

  char     m_buffer[SIZE];
  unsigned m_used = 0;
  bool     m_midLine = false;  // the buffer starts inside a line being skipped
};

// The link the dialogue talks over. Send sends every byte or fails; Receive
// returns the bytes received (at most room), 0 when the peer closed, below 0
// on an error, a cancel or the deadline.
class CMailLink {
 public:
  virtual bool Send(const void* data, unsigned bytes) = 0;
  virtual int  Receive(void* buffer, unsigned room) = 0;

 protected:
  ~CMailLink() = default;
};

// The SMTP dialogue over a connected link: 0 when the server accepted the
// mail and the quit, 1 otherwise. Sends the byte 0x08 first unless the port
// is 25. The body is sent with CR LF line ends, lines beginning with "." get
// a second one.
unsigned MailDialogue(CMailLink* link, const MailRequest& request, const MailService& service);
