#pragma once
// The EULA step of a login: whether the account must accept its home
// territory's agreement, which archive file holds the text, and where the
// shown text starts.

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  EULA_LANGUAGES = 11,        // text languages with a file of their own
  EULA_DOWNLOAD_FLAGS = 16,   // the UI's own download requests
};

// True when the territory's agreement has a version other than the accepted
// one (*version gets it). A territory outside the table (unknown, -1, or a
// server value past 6) skips the step, logged.
bool           EulaNeeded(int32_t territory, uint32_t accepted, uint32_t* version);
// The archive name of the territory's text for a text language (entry 0 for
// languages 11 and above); null outside the table.
const wchar_t* EulaFileName(uint32_t territory, uint32_t language);
// Decodes file bytes as UTF-16 (little-endian, an odd last byte dropped)
// into a terminated text of at most bytes / 2 + 1 units; returns the units.
size_t         EulaDecode(const void* bytes, size_t count, wchar_t* out);
// The text past a leading byte-order mark.
const wchar_t* EulaTextStart(const wchar_t* text);
