#pragma once
// Test controls of the host stand-ins for the system's languages and the
// local time zone.

// User language (0..10) and code-page group (0..7) that the stand-ins report.
void OsHostSetUserLanguage(unsigned language);
void OsHostSetCodePageLanguage(unsigned group);
