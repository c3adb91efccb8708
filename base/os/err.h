#pragma once
// Crash reports: the assertion handler (ErrAssert, base/rtl/err.h), the
// process's top-level exception filter and thread reports for the deadlock
// watchdog. Reports go to "Tarnwick.log" in the data folder; fatal ones also
// show the crash dialog and write the minidump "Crash.dmp".

#include "base/rtl/err.h"

struct _EXCEPTION_POINTERS;

// The top-level exception filter: runs ErrReportException.
long ErrExceptionFilter(_EXCEPTION_POINTERS* pointers);
// A breakpoint instruction is stepped over (answer: continue execution);
// any other exception is reported and ends the process with its code.
long ErrReportException(_EXCEPTION_POINTERS* pointers);

// One thread of a thread report: its name and its Windows thread handle.
struct ErrThreadEntry {
  const wchar_t* name;
  void* thread;
};
// Thread report ("Check Deadlock") of the listed threads, appended to the
// log file only; the program goes on. The threads other than the calling one
// are suspended while their registers are read.
void ErrReportDeadlock(const ErrThreadEntry* threads, unsigned count);

// Appends a titled section that every later report copies at its end.
void ErrReportAddSection(const char* title, const char* text);

// Parts of fatal reports that a test host leaves out; the report still goes
// to the log file and to standard error, and the process ends the same way.
enum : unsigned {
  ERR_REPORT_NO_DIALOG   = 1,
  ERR_REPORT_NO_MINIDUMP = 2,
};
void ErrSetReportOptions(unsigned flags);

// Replaces the crash dialog's text `index` (0..9); other indexes are ignored.
enum {
  ERR_TEXT_SEND, ERR_TEXT_DONT_SEND, ERR_TEXT_INTRO, ERR_TEXT_ASSIST, ERR_TEXT_NOTES,
  ERR_TEXT_INCLUDE_EMAIL, ERR_TEXT_SENT, ERR_TEXT_SEND_FAILED, ERR_TEXT_CANCEL_SEND, ERR_TEXT_DETAILS,
  ERR_TEXTS
};
void ErrSetEmbeddedText(unsigned index, const char* text);

// The reply address of mailed reports (the player's e-mail address), sent
// when the user leaves "Include email reply address" ticked.
void ErrSetMailFrom(const wchar_t* address);
const char* ErrGetEmbeddedText(unsigned index);
