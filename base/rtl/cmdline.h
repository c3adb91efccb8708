#pragma once
// Command-line parser: named options (flags, numbers, strings) and positional
// arguments described by a table, with "-" or "/" prefixes, values after "="
// or ":" or in the next argument, chained flags, and response files named
// after an at sign. Also the program's build number.

#include <cstdint>
#include <cstring>

#include "base/rtl/handle.h"

enum : uint32_t {
  // Bits 0-7: the kind of row.
  CMD_ARG_NAMED    = 0,
  CMD_ARG_OPTIONAL = 1,  // optional positional argument (no name)
  CMD_ARG_REQUIRED = 2,  // required positional argument (no name)
  CMD_KIND_MASK    = 0xFF,
  // Bits 8-15: the type of the value.
  CMD_TYPE_FLAG     = 0x000,
  CMD_TYPE_FLOAT    = 0x100,
  CMD_TYPE_INT      = 0x200,
  CMD_TYPE_STRING   = 0x300,
  CMD_TYPE_UNSIGNED = 0x400,
  CMD_TYPE_MASK     = 0xFF00,
  CMD_FLAG_DEFAULT_TRUE   = 0x20000,    // a flag that is true unless given
  CMD_FLAG_CASE_SENSITIVE = 0x1000000,  // otherwise ASCII case is ignored
};

// Codes of the error procedure.
enum : unsigned {
  CMD_ERROR_INVALID_ARGUMENT = 0,  // an option matched no name; parsing goes on
  CMD_ERROR_INVALID_FILE     = 1,  // a response file did not open or is not UTF-16 text
  CMD_ERROR_INVALID_VALUE    = 2,  // parsing goes on
  CMD_ERROR_TOO_FEW          = 3,
  CMD_ERROR_TOO_MANY         = 4,
};

// Response files nest at most this deep (a file that names itself stops here).
constexpr unsigned CMD_MAX_RESPONSE_DEPTH = 8;

struct CmdArgDef {
  uint32_t       flags;
  const wchar_t* name;  // none for a positional argument
  uint32_t       id;
};

DECLARE_HANDLE_TYPE(HCmdParser);

// A positional argument beyond the table's: true accepts it.
typedef bool (*CmdExtraArgProc)(const wchar_t* arg, void* param);
// message is valid during the call only; arg and value may be null.
typedef void (*CmdErrorProc)(const wchar_t* message, unsigned code, const wchar_t* arg, const wchar_t* value,
                             void* param);

HCmdParser CmdParserCreate(const CmdArgDef* def, unsigned count);
// True when every argument was taken and every required positional given.
// No command line: the process's, without the program name.
bool CmdParserParse(HCmdParser parser, CmdExtraArgProc extraProc, CmdErrorProc errorProc, const wchar_t* cmdLine,
                    void* param);
// The value: a flag's 0 or 1, an integer, the bits of a float, or a string
// pointer (valid until the option is set again or the parser is closed).
uintptr_t CmdParserGetArg(HCmdParser parser, uint32_t id);

inline bool CmdArgToBool(uintptr_t value) { return value != 0; }
inline int32_t CmdArgToInt(uintptr_t value) { return (int32_t)(uint32_t)value; }
inline uint32_t CmdArgToUnsigned(uintptr_t value) { return (uint32_t)value; }
inline float CmdArgToFloat(uintptr_t value) {
  uint32_t bits = (uint32_t)value;
  float f;
  memcpy(&f, &bits, sizeof(f));
  return f;
}
inline const wchar_t* CmdArgToString(uintptr_t value) { return reinterpret_cast<const wchar_t*>(value); }

// Response files are read whole through this reader, which start-up points at
// the file API. Without a reader no response file opens.
struct CmdFileReader {
  // False when the file does not open; otherwise its bytes, valid until release.
  bool (*read)(const wchar_t* path, const void** data, uint32_t* bytes, void** token);
  void (*release)(void* token, const void* data);
};
void CmdParserSetFileReader(const CmdFileReader* reader);

uint32_t BuildGetNumber();
