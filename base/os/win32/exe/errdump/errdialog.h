#pragma once
// The crash dialog: shows the report and offers to send it.

struct ErrDialogRecord {
  const char* kind;     // "Assertion" or "Exception"
  const char* file;     // source file
  unsigned line;
  unsigned capacity;    // of the report text
  char* text;           // the report
  const char* exeName;  // executable file name, the dialog's caption
  bool mailBusy;        // out: a mail thread still uses the report buffer
};

// Shows the dialog modally; returns when the user is done with it.
void ErrShowCrashDialog(ErrDialogRecord* record);
