// The option table and the stores of the command-line options.
#include "ov/param/param.h"

#include "base/rtl/cmdline.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"

namespace {

// Turns the command line into three static arrays, for flags, strings and numbers, which callers
// then read by option id. A table row ties an option's name to its kind and id; the parse runs
// once, walks the same table and stores each result at the id minus the first id of its kind, so
// PARAM_VALUE_FPS (50) lands in s_values[2]. Getters and setters work on the arrays directly and
// never start a parse, so ParamInit or ParamInitFrom has to come first.
const CmdArgDef s_paramDefs[] = {
    {CMD_TYPE_STRING, L"authsrv", PARAM_STRING_AUTHSRV},
    {CMD_TYPE_FLAG, L"bmp", PARAM_FLAG_BMP},
    {CMD_TYPE_STRING, L"character", PARAM_STRING_CHARACTER},
    {CMD_TYPE_FLAG, L"diag", PARAM_FLAG_DIAG},
    {CMD_TYPE_FLAG, L"dsound", PARAM_FLAG_DSOUND},
    {CMD_TYPE_STRING, L"email", PARAM_STRING_EMAIL},
    {CMD_TYPE_FLAG, L"exit", PARAM_FLAG_EXIT},
    {CMD_TYPE_UNSIGNED, L"fps", PARAM_VALUE_FPS},
    {CMD_TYPE_FLAG, L"fqdn", PARAM_FLAG_FQDN},
    {CMD_TYPE_FLAG, L"lodfull", PARAM_FLAG_LODFULL},
    {CMD_TYPE_FLAG, L"image", PARAM_FLAG_IMAGE},
    {CMD_TYPE_STRING, L"map", PARAM_STRING_MAP},
    {CMD_TYPE_FLAG, L"mce", PARAM_FLAG_MCE},
    {CMD_TYPE_FLAG, L"mute", PARAM_FLAG_MUTE},
    {CMD_TYPE_FLAG, L"oldfov", PARAM_FLAG_OLDFOV},
    {CMD_TYPE_STRING, L"password", PARAM_STRING_PASSWORD},
    {CMD_TYPE_FLAG, L"perf", PARAM_FLAG_PERF},
    {CMD_TYPE_UNSIGNED, L"port", PARAM_VALUE_PORT},
    {CMD_TYPE_STRING, L"portal", PARAM_STRING_PORTAL},
    {CMD_TYPE_STRING, L"portaldll", PARAM_STRING_PORTALDLL},
    {CMD_TYPE_FLAG, L"prefresetlocal", PARAM_FLAG_PREFRESETLOCAL},
    {CMD_TYPE_FLAG, L"repair", PARAM_FLAG_REPAIR},
    {CMD_TYPE_FLAG, L"resetmap", PARAM_FLAG_RESETMAP},
    {CMD_TYPE_FLAG, L"nofqdn", PARAM_FLAG_NOFQDN},
    {CMD_TYPE_FLAG, L"noshaders", PARAM_FLAG_NOSHADERS},
    {CMD_TYPE_FLAG, L"nosound", PARAM_FLAG_NOSOUND},
    {CMD_TYPE_FLAG, L"noui", PARAM_FLAG_NOUI},
    {CMD_TYPE_FLAG, L"sndasio", PARAM_FLAG_SNDASIO},
    {CMD_TYPE_FLAG, L"sndfastbuf", PARAM_FLAG_SNDFASTBUF},
    {CMD_TYPE_FLAG, L"sndwinmm", PARAM_FLAG_SNDWINMM},
    {CMD_TYPE_FLAG, L"uninstall", PARAM_FLAG_UNINSTALL},
    {CMD_TYPE_FLAG, L"update", PARAM_FLAG_UPDATE},
    {CMD_TYPE_FLAG, L"windowed", PARAM_FLAG_WINDOWED},
};
// A new row needs this count raised, and its id must lie in the range of its kind, or an assert in
// ParamParse fails.
static_assert(arrsize(s_paramDefs) == 33);

uint32_t s_flags[PARAM_FLAGS];
wchar_t  s_strings[PARAM_STRINGS][PARAM_STRING_CHARS];
uint32_t s_values[PARAM_VALUES];
bool     s_parsed;

// The zero goes where the loop stopped: at index 0 for a null text, at index 259 for one of 400
// characters. dest must have room for PARAM_STRING_CHARS.
void CopyCut(wchar_t* dest, const wchar_t* text) {
  unsigned i = 0;
  if (text)
    for (; i < PARAM_STRING_CHARS - 1 && text[i]; ++i)
      dest[i] = text[i];
  dest[i] = 0;
}

// A bad option never stops the start, but the player sees why it was ignored.
void ParamError(const wchar_t* message, unsigned, const wchar_t*, const wchar_t*, void*) {
  LogMsg(2, "Command line: %S (ignored)", message);
}

void ParamParse(const wchar_t* cmdLine) {
  if (s_parsed)
    return;
  // From here on further calls return at once, so they cannot undo what the setters changed after
  // the first parse.
  s_parsed = true;
  HCmdParser parser = CmdParserCreate(s_paramDefs, arrsize(s_paramDefs));
  ASSERT(parser);
  CmdParserParse(parser, nullptr, ParamError, cmdLine, nullptr);
  // Every row is written, whether its option was given or not, so a value set for such an id
  // before the first parse is lost.
  for (const CmdArgDef* ptr = s_paramDefs; ptr != s_paramDefs + arrsize(s_paramDefs); ++ptr) {
    uintptr_t arg = CmdParserGetArg(parser, ptr->id);
    switch (ptr->flags & CMD_TYPE_MASK) {
      case CMD_TYPE_FLAG:
        ASSERT(ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags));
        s_flags[ptr->id - PARAM_FLAG_FIRST] = CmdArgToBool(arg) ? 1 : 0;
        break;
      case CMD_TYPE_STRING:
        ASSERT(ptr->id - PARAM_STRING_FIRST < arrsize(s_strings));
        CopyCut(s_strings[ptr->id - PARAM_STRING_FIRST], CmdArgToString(arg));
        break;
      case CMD_TYPE_UNSIGNED:
        ASSERT(ptr->id - PARAM_VALUE_FIRST < arrsize(s_values));
        s_values[ptr->id - PARAM_VALUE_FIRST] = CmdArgToUnsigned(arg);
        break;
      default:
        ASSERT_NO_DEFAULT(ptr->flags & CMD_TYPE_MASK);
    }
  }
  // Closed only after the loop has copied the strings into s_strings, so the stores do not depend
  // on the parser.
  HandleClose(parser);
}

}  // namespace

void ParamInit() { ParamParse(nullptr); }
// Null becomes an empty line here, because a null passed on would select the process command line,
// as ParamInit does.
void ParamInitFrom(const wchar_t* cmdLine) { ParamParse(cmdLine ? cmdLine : L""); }

uint32_t ParamGetFlag(uint32_t flag) {
  ASSERT(flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0])));
  return s_flags[flag - PARAM_FLAG_FIRST];
}

const wchar_t* ParamGetString(uint32_t string) {
  // The subtraction is unsigned: 35 - 36 wraps to a huge number, so one comparison rejects ids on
  // both sides of 36 to 47.
  ASSERT(string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0])));
  // Points into the store, so a later ParamSetString for the same id changes the text behind a
  // pointer the caller kept.
  return s_strings[string - PARAM_STRING_FIRST];
}

uint32_t ParamGetValue(uint32_t value) {
  ASSERT(value - PARAM_VALUE_FIRST < (sizeof(s_values) / sizeof((s_values)[0])));
  return s_values[value - PARAM_VALUE_FIRST];
}

bool ParamSetFlag(uint32_t flag, uint32_t value) {
  ASSERT(flag - PARAM_FLAG_FIRST < (sizeof(s_flags) / sizeof((s_flags)[0])));
  // Kept as given, whereas the parse stores just 0 or 1.
  s_flags[flag - PARAM_FLAG_FIRST] = value;
  return true;
}

bool ParamSetString(uint32_t string, const wchar_t* text) {
  ASSERT(string - PARAM_STRING_FIRST < (sizeof(s_strings) / sizeof((s_strings)[0])));
  CopyCut(s_strings[string - PARAM_STRING_FIRST], text);
  return true;
}

void ParamResetForTest() {
  for (auto& f : s_flags)
    f = 0;
  // A zero in front is enough, since readers stop at the first terminator.
  for (auto& s : s_strings)
    s[0] = 0;
  for (auto& v : s_values)
    v = 0;
  s_parsed = false;
}
