#pragma once
// Command-line options: parsed once at start-up into three stores indexed by
// option id (flags, strings, values). Modules read options only through
// these getters; none parses the command line itself.

#include <cstdint>

enum : uint32_t {
  PARAM_FLAG_FIRST   = 0,
  PARAM_FLAGS        = 36,
  PARAM_STRING_FIRST = 36,
  PARAM_STRINGS      = 12,
  PARAM_VALUE_FIRST  = 48,
  PARAM_VALUES       = 4,
  PARAM_STRING_CHARS = 260,  // terminator included
};

// Option ids.
enum : uint32_t {
  PARAM_FLAG_BMP            = 1,
  PARAM_FLAG_DIAG           = 3,
  PARAM_FLAG_DSOUND         = 4,
  PARAM_FLAG_IMAGE          = 5,
  PARAM_FLAG_NOFQDN         = 7,
  PARAM_FLAG_FQDN           = 8,
  PARAM_FLAG_LODFULL        = 11,
  PARAM_FLAG_MUTE           = 14,
  PARAM_FLAG_NOSHADERS      = 17,
  PARAM_FLAG_NOSOUND        = 18,
  PARAM_FLAG_NOUI           = 19,
  PARAM_FLAG_OLDFOV         = 20,
  PARAM_FLAG_PERF           = 21,
  PARAM_FLAG_MCE            = 23,
  PARAM_FLAG_REPAIR         = 24,
  PARAM_FLAG_RESETMAP       = 25,
  PARAM_FLAG_SNDASIO        = 26,
  PARAM_FLAG_SNDFASTBUF     = 27,
  PARAM_FLAG_SNDWINMM       = 28,
  PARAM_FLAG_UNINSTALL      = 31,
  PARAM_FLAG_UPDATE         = 32,
  PARAM_FLAG_WINDOWED       = 33,
  PARAM_FLAG_PREFRESETLOCAL = 34,
  PARAM_FLAG_EXIT           = 35,

  PARAM_STRING_AUTHSRV   = 37,
  PARAM_STRING_CHARACTER = 38,
  PARAM_STRING_EMAIL     = 39,
  PARAM_STRING_MAP       = 40,
  PARAM_STRING_PASSWORD  = 42,
  PARAM_STRING_PORTALDLL = 45,
  PARAM_STRING_PORTAL    = 46,

  PARAM_VALUE_PORT        = 48,
  PARAM_VALUE_PORTAL_PORT = 49,  // no option sets it: 0 keeps the login library's default port
  PARAM_VALUE_FPS         = 50,
};

// Parses the process command line into the stores; a second call does nothing.
void ParamInit();
// The same over the given arguments (without the program name).
void ParamInitFrom(const wchar_t* cmdLine);

uint32_t       ParamGetFlag(uint32_t flag);
const wchar_t* ParamGetString(uint32_t string);  // never null
uint32_t       ParamGetValue(uint32_t value);
bool           ParamSetFlag(uint32_t flag, uint32_t value);
// The text is cut to 259 characters.
bool           ParamSetString(uint32_t string, const wchar_t* text);

// Tests only: empties the stores and forgets that they were parsed.
void ParamResetForTest();
