#pragma once
// Error-report mail on Windows: the mail thread speaking SMTP over a socket.

#include <windows.h>

#include "base/os/mail.h"

// The mail of one send attempt; it lives at the end of the report buffer.
struct ErrMailJob {
  MailRequest request;
  DWORD       deadline;  // tick count; every wait of the thread ends there
};

// Fills the mail of one attempt at the end of the report text area (which
// the report text then ends before) and sends it: on a new thread, whose
// handle is returned (none when it cannot start), or with runHere on the
// calling thread (none returned; *exitCode gets the outcome). *job gets the
// mail, through which the caller may cancel it.
HANDLE ErrMailSend(const char* exeName, const char* serverText, const char* kind, const char* sourceFile,
                   unsigned line, const char* notesUtf8, unsigned capacity, char* text, bool runHere,
                   bool includeAddress, DWORD timeoutMs, ErrMailJob** job, DWORD* exitCode);
// The SMTP dialogue of a job: 0 when the mail was accepted, 1 otherwise.
DWORD WINAPI ErrMailThread(void* job);
// Asks a running mail thread to stop; it ends within a poll interval.
void ErrMailCancel(ErrMailJob* job);

// The report server ("host:port"); tests point it at a local peer.
const char* ErrMailGetServer();
void ErrMailSetServer(const char* serverText);
