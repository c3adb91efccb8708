/*
 * Turns a command line into typed values, one per row of the caller's table. ParseText splits the
 * text into arguments and offers each to a waiting option, then to ParseOptions, ParseResponseFile
 * or TakePositional; a response file leads back into ParseText one level deeper. Values are stored
 * through SetValue and problems go to the caller's procedure through Report. The waiting option
 * and the next positional are members, so they carry over from a file to the text after it. The
 * file reader is shared by all parsers and must be set before a line names a response file.
 */
#include "base/rtl/cmdline.h"

#include "base/os/codepage.h"
#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

const uint32_t kParserKey = HandleKey("cmd");
const wchar_t kArgDelimiters[] = L" \"\t\r\n\x1A";
// Adds the option characters to the argument delimiters, so one argument can hold several options,
// as in "-f-t".
const wchar_t kWordDelimiters[] = L" \"\t\r\n\x1A-/=:+";
const uint32_t kNoEntry = 0xFFFFFFFF;

CmdFileReader s_reader;

bool IsDelimiter(wchar_t ch, const wchar_t* delimiters) {
  for (; *delimiters; ++delimiters)
    if (ch == *delimiters)
      return true;
  return false;
}

wchar_t FoldAscii(wchar_t ch) { return (ch >= 'A' && ch <= 'Z') ? (wchar_t)(ch + 32) : ch; }

class CCmdParser : public CHandleObject {
public:
  // For a string, value points either to a static empty literal or to the copy in owned, which the
  // parser frees. The name is not copied, so the table's strings must outlive the parser.
  struct Entry {
    uint32_t       flags;
    const wchar_t* name;
    uint32_t       id;
    uintptr_t      value;
    wchar_t*       owned;
    unsigned       nameLen;
    bool           set;

    uint32_t Kind() const { return flags & CMD_KIND_MASK; }
    uint32_t Type() const { return flags & CMD_TYPE_MASK; }
    bool     IsFlag() const { return Type() == CMD_TYPE_FLAG; }
    // Characters [from, to) of the name equal `text`.
    bool NameEquals(unsigned from, unsigned to, const wchar_t* text) const {
      // Positions count from the start of the name, but text is read from its own start: with from
      // at 2, "nomusic" is compared with "music" beginning at its m.
      for (unsigned i = from; i < to; ++i, ++text) {
        wchar_t a = name[i], b = *text;
        if ((flags & CMD_FLAG_CASE_SENSITIVE) ? a != b : FoldAscii(a) != FoldAscii(b))
          return false;
      }
      return true;
    }
  };

  CCmdParser(const CmdArgDef* def, unsigned count);
  ~CCmdParser() override;

  Entry* Find(uint32_t id);
  bool Parse(CmdExtraArgProc extraProc, CmdErrorProc errorProc, const wchar_t* cmdLine, void* param);

private:
  struct Match {
    uint32_t entry = kNoEntry;
    unsigned chars = 0;  // characters of the text it took
  };

  bool ParseText(const wchar_t* text, unsigned depth);
  bool ParseOptions(const wchar_t* arg);
  bool ParseResponseFile(const wchar_t* path, unsigned depth);
  bool TakePositional(const wchar_t* arg);
  Match MatchName(const wchar_t* text, unsigned len, const Entry* previous) const;
  void SetValue(Entry* e, const wchar_t* text);
  void Report(unsigned code, const wchar_t* arg, const wchar_t* value);

  CArray<Entry>    m_entries;
  CArray<uint32_t> m_idIndex;
  CArray<uint32_t> m_positional;
  unsigned         m_required = 0;

  // State of one parse, kept across response files.
  CmdExtraArgProc m_extraProc = nullptr;
  CmdErrorProc    m_errorProc = nullptr;
  void*           m_param = nullptr;
  uint32_t        m_pending = kNoEntry;
  unsigned        m_nextPositional = 0;
};

CCmdParser::CCmdParser(const CmdArgDef* def, unsigned count) {
  uint32_t highestId = 0;
  m_entries.SetCount(count);
  for (unsigned loop = 0; loop < count; ++loop) {
    Entry& e = m_entries[loop];
    e = {def[loop].flags, def[loop].name, def[loop].id, 0, nullptr, 0, false};
    bool flagged = e.Kind() == CMD_ARG_NAMED;
    ASSERT(flagged || !def[loop].name);
    ASSERT(!flagged || def[loop].name);
    ASSERT(e.Kind() <= CMD_ARG_REQUIRED);
    uint32_t argType = e.Type();
    switch (argType) {
      case CMD_TYPE_FLAG: e.value = (e.flags & CMD_FLAG_DEFAULT_TRUE) ? 1 : 0; break;
      case CMD_TYPE_FLOAT:
      case CMD_TYPE_INT:
      case CMD_TYPE_UNSIGNED: e.value = 0; break;
      case CMD_TYPE_STRING: e.value = (uintptr_t)L""; break;
      default: ASSERT_NO_DEFAULT(argType);
    }
    if (e.name)
      e.nameLen = StrLen(e.name);
    if (e.id > highestId)
      highestId = e.id;
  }
  // Two passes put the required rows ahead of the optional ones whatever the table order, so
  // comparing m_nextPositional with m_required is enough to tell whether a required argument is
  // missing.
  for (unsigned loop = 0; loop < count; ++loop)
    if (m_entries[loop].Kind() == CMD_ARG_REQUIRED)
      m_positional.Add(loop);
  m_required = m_positional.Count();
  for (unsigned loop = 0; loop < count; ++loop)
    if (m_entries[loop].Kind() == CMD_ARG_OPTIONAL)
      m_positional.Add(loop);

  // Ids index a direct table of at most twice the row count, so one large id cannot make it huge:
  // 14 rows with highest id 1000 give 28 slots. The sum is 64-bit because the highest 32-bit id
  // plus one would wrap to 0.
  uint64_t indexSize = (uint64_t)highestId + 1;
  if (indexSize > 2ull * count)
    indexSize = 2ull * count;
  m_idIndex.SetCount((uint32_t)indexSize);
  for (uint32_t& slot : m_idIndex)
    slot = kNoEntry;
  // Going backwards lets the first of several rows with the same id win, as it does in the linear
  // search in Find.
  for (unsigned loop = count; loop--;) {
    uint32_t id = m_entries[loop].id;
    if (id < m_idIndex.Count())
      m_idIndex[id] = loop;
  }
}

CCmdParser::~CCmdParser() {
  for (Entry& e : m_entries)
    FREE(e.owned);
}

CCmdParser::Entry* CCmdParser::Find(uint32_t id) {
  // Within the index an empty slot proves that the id is absent; only ids beyond it need the
  // search through all rows.
  if (id < m_idIndex.Count())
    return m_idIndex[id] == kNoEntry ? nullptr : &m_entries[m_idIndex[id]];
  for (Entry& e : m_entries)
    if (e.id == id)
      return &e;
  return nullptr;
}

void CCmdParser::Report(unsigned code, const wchar_t* arg, const wchar_t* value) {
  unsigned errorCode = code;
  // The text lives in this local array, so the error procedure must copy it to keep it.
  CArray<wchar_t> message;
  switch (errorCode) {
    case CMD_ERROR_INVALID_ARGUMENT: StrAppendf(&message, L"Invalid argument: %s", arg); break;
    case CMD_ERROR_INVALID_FILE: StrAppendf(&message, L"Invalid file: %s", arg); break;
    case CMD_ERROR_INVALID_VALUE: StrAppendf(&message, L"Argument %s invalid value: %s", arg, value); break;
    case CMD_ERROR_TOO_FEW: StrAppendf(&message, L"Too few arguments"); break;
    case CMD_ERROR_TOO_MANY: StrAppendf(&message, L"Too many arguments: %s", arg); break;
    default: ASSERT_NO_DEFAULT(errorCode);
  }
  if (m_errorProc)
    m_errorProc(message.Ptr(), code, arg, value, m_param);
}

void CCmdParser::SetValue(Entry* e, const wchar_t* text) {
  e->set = true;
  const wchar_t* end = text;
  switch (e->Type()) {
    case CMD_TYPE_FLAG:
      // Empty text means the flag was given alone, which flips it away from its default. Text
      // other than "+" or "-" is reported and leaves the value as it was.
      if (!text[0])
        e->value = (e->flags & CMD_FLAG_DEFAULT_TRUE) ? 0 : 1;
      else if (text[0] == '+' && !text[1])
        e->value = 1;
      else if (text[0] == '-' && !text[1])
        e->value = 0;
      else
        Report(CMD_ERROR_INVALID_VALUE, e->name ? e->name : L"", text);
      return;
    case CMD_TYPE_FLOAT: {
      float f = StrToFloat(text, &end);
      uint32_t bits;
      // Keeps the float's bit pattern rather than converting it to an integer; CmdArgToFloat
      // copies the bits back.
      memcpy(&bits, &f, sizeof(bits));
      e->value = bits;
      break;
    }
    // The cast to 32 bits keeps a negative number from being sign-extended into a wider value: -5
    // is stored as 0xFFFFFFFB. Base 0 lets the text choose, so "0x1F" gives 31 and "010" gives 8.
    case CMD_TYPE_INT: e->value = (uint32_t)StrToInt(text, &end, 0); break;
    case CMD_TYPE_UNSIGNED: e->value = StrToUnsigned(text, &end, 0); break;
    case CMD_TYPE_STRING:
      // Releases the copy from an earlier setting, which ends the life of a string pointer already
      // handed out for this option.
      FREE(e->owned);
      e->owned = StrDup(text);
      e->value = (uintptr_t)e->owned;
      return;
  }
  // The number read so far is kept even when characters follow it: "5x" stores 5 and reports the
  // value.
  if (*end)
    Report(CMD_ERROR_INVALID_VALUE, e->name ? e->name : L"", text);
}

// The named option with the longest name that the text begins with in full.
// After a match inside the same word the next name may share a leading part
// with the previous one: "nosoundmusic" is nosound then nomusic.
CCmdParser::Match CCmdParser::MatchName(const wchar_t* text, unsigned len, const Entry* previous) const {
  unsigned sharedMax = previous ? previous->nameLen : 0;
  // Tries the longest shared part first and ends with 0, the only pass when there is no previous
  // name. After "nosound" with "music" left, the passes from 7 down to 3 find nothing; at 2,
  // "nomusic" shares "no" and its other 5 characters match.
  for (unsigned shared = sharedMax + 1; shared--;) {
    Match best;
    unsigned bestLen = 0;
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
      const Entry& e = m_entries[i];
      // A name no longer than the shared part would match without taking any text. Skipping it
      // means each match takes at least one character, so the chain in ParseOptions comes to an
      // end.
      if (e.Kind() != CMD_ARG_NAMED || e.nameLen <= shared)
        continue;
      if (shared && !e.NameEquals(0, shared, previous->name))
        continue;
      unsigned rest = e.nameLen - shared;
      if (rest > len || !e.NameEquals(shared, e.nameLen, text))
        continue;
      if (rest == len)
        return {i, rest};
      // Among partial matches of equal length the later row wins, while a match of the whole text
      // returns the first such row at once.
      if (rest >= bestLen) {
        best = {i, rest};
        bestLen = rest;
      }
    }
    if (best.entry != kNoEntry)
      return best;
  }
  return {};
}

// Handles all options in one argument. False means a name was not recognized; flags set before
// that point stay set.
bool CCmdParser::ParseOptions(const wchar_t* arg) {
  const wchar_t* p = arg;
  for (;;) {
    while (*p && IsDelimiter(*p, kWordDelimiters))
      ++p;
    if (!*p)
      return true;
    const wchar_t* word = p;
    while (*p && !IsDelimiter(*p, kWordDelimiters))
      ++p;
    unsigned len = (unsigned)(p - word);

    Match m = MatchName(word, len, nullptr);
    if (m.entry == kNoEntry) {
      CArray<wchar_t> unmatched;
      // The word is a slice of the argument, so it is copied and terminated before it can be
      // passed on as a string.
      unmatched.Add(len, word);
      unmatched.Add(0);
      Report(CMD_ERROR_INVALID_ARGUMENT, unmatched.Ptr(), nullptr);
      return false;
    }
    unsigned used = m.chars;
    Entry* e = &m_entries[m.entry];
    // A flag that ends inside the word is set as if given alone, and the rest must begin another
    // name: "-ft" sets f, then matches t. Any other type leaves the loop, because the rest is its
    // value.
    while (e->IsFlag() && used < len) {
      SetValue(e, L"");
      m = MatchName(word + used, len - used, e);
      if (m.entry == kNoEntry) {
        CArray<wchar_t> unmatched;
        unmatched.Add(len - used, word + used);
        unmatched.Add(0);
        Report(CMD_ERROR_INVALID_ARGUMENT, unmatched.Ptr(), nullptr);
        return false;
      }
      used += m.chars;
      e = &m_entries[m.entry];
    }

    wchar_t ended = *p;
    // Everything after the sign is the value, even characters that would otherwise delimit, so
    // "-n=-5" gives -5.
    if (ended == '=' || ended == ':') {
      SetValue(e, p + 1);
      return true;
    }
    if (!e->IsFlag()) {
      if (used < len) {
        CArray<wchar_t> value;
        value.Add(len - used, word + used);
        value.Add(0);
        SetValue(e, value.Ptr());
      } else {
        // No value in this argument, so ParseText hands over the next one.
        m_pending = m.entry;
      }
      return true;
    }
    // A minus directly after a flag switches it off and does not start the next option: "-f-t"
    // clears f and then reads t.
    if (ended == '+' || ended == '-') {
      const wchar_t text[2] = {ended, 0};
      SetValue(e, text);
      ++p;
    } else {
      SetValue(e, L"");
    }
  }
}

bool CCmdParser::TakePositional(const wchar_t* arg) {
  if (m_nextPositional < m_positional.Count()) {
    SetValue(&m_entries[m_positional[m_nextPositional++]], arg);
    return true;
  }
  if (m_extraProc && m_extraProc(arg, m_param))
    return true;
  Report(CMD_ERROR_TOO_MANY, arg, nullptr);
  return false;
}

bool CCmdParser::ParseResponseFile(const wchar_t* path, unsigned depth) {
  // The command line is depth 0, so files open at depths 0 to 7, eight in all. Checking before the
  // read stops a file that names itself.
  if (depth >= CMD_MAX_RESPONSE_DEPTH) {
    LogMsgW(2, L"Response file %s: nested more than %u deep", path, CMD_MAX_RESPONSE_DEPTH);
    Report(CMD_ERROR_INVALID_FILE, path, nullptr);
    return false;
  }
  const void* data = nullptr;
  uint32_t bytes = 0;
  void* token = nullptr;
  if (!s_reader.read || !s_reader.read(path, &data, &bytes, &token)) {
    Report(CMD_ERROR_INVALID_FILE, path, nullptr);
    return false;
  }
  // UTF-16 little-endian after its byte-order mark; anything else is not
  // command-line text.
  const uint8_t* b = static_cast<const uint8_t*>(data);
  if (bytes < 2 || b[0] != 0xFF || b[1] != 0xFE) {
    s_reader.release(token, data);
    LogMsgW(2, L"Response file %s: no UTF-16 byte-order mark", path);
    Report(CMD_ERROR_INVALID_FILE, path, nullptr);
    return false;
  }
  // The division drops an odd last byte: 7 bytes give 2 units. Units are built from bytes, so
  // neither the alignment of the data nor the host's byte order matters.
  uint32_t units = (bytes - 2) / 2;
  CArray<wchar_t> text;
  text.SetCount(units + 1);
  for (uint32_t i = 0; i < units; ++i)
    text[i] = (wchar_t)(b[2 + 2 * i] | (b[3 + 2 * i] << 8));
  text[units] = 0;
  // The text has been copied, so the file is released before parsing and is not held while nested
  // files are read.
  s_reader.release(token, data);
  return ParseText(text.Ptr(), depth + 1);
}

bool CCmdParser::ParseText(const wchar_t* text, unsigned depth) {
  const wchar_t* cursor = text;
  CArray<wchar_t> token;
  for (;;) {
    token.SetCount(0);
    if (!StrTokenize(&cursor, &token, kArgDelimiters))
      return true;
    const wchar_t* arg = token.Ptr();
    // A waiting option takes the next argument whatever it looks like, so "-n -7" gives -7.
    if (m_pending != kNoEntry) {
      Entry* e = &m_entries[m_pending];
      m_pending = kNoEntry;
      SetValue(e, arg);
      continue;
    }
    // An argument with an unrecognized name is not dropped: after the report it goes on to be
    // tried as a positional.
    if ((arg[0] == '-' || arg[0] == '/') && ParseOptions(arg))
      continue;
    if (arg[0] == '@') {
      if (!ParseResponseFile(arg + 1, depth))
        return false;
      continue;
    }
    if (!TakePositional(arg))
      return false;
  }
}

bool CCmdParser::Parse(CmdExtraArgProc extraProc, CmdErrorProc errorProc, const wchar_t* cmdLine, void* param) {
  m_extraProc = extraProc;
  m_errorProc = errorProc;
  m_param = param;
  m_pending = kNoEntry;
  m_nextPositional = 0;
  bool ok = ParseText(cmdLine, 0);
  // Checked only after success, so a parse that already failed reports no second error. Values
  // from earlier parses are not reset; an option that is not given again keeps its old one.
  if (ok && m_nextPositional < m_required) {
    Report(CMD_ERROR_TOO_FEW, nullptr, nullptr);
    ok = false;
  }
  m_extraProc = nullptr;
  m_errorProc = nullptr;
  m_param = nullptr;
  return ok;
}

CCmdParser* Get(HCmdParser parser) {
  CCmdParser* p = HandleGet<CCmdParser>(parser, kParserKey);
  ASSERT(p);
  return p;
}

}  // namespace

HCmdParser CmdParserCreate(const CmdArgDef* def, unsigned count) {
  ASSERT(def || !count);
  return HandleCreate(new CCmdParser(def, count), "HCmdParser", kParserKey);
}

bool CmdParserParse(HCmdParser parser, CmdExtraArgProc extraProc, CmdErrorProc errorProc, const wchar_t* cmdLine,
                    void* param) {
  CCmdParser* p = Get(parser);
  if (!cmdLine) {
    // The process command line without the program and the spaces after it.
    cmdLine = OsGetCommandLine();
    CArray<wchar_t> program;
    StrTokenize(&cmdLine, &program, kArgDelimiters);
    while (*cmdLine == ' ')
      ++cmdLine;
  }
  return p->Parse(extraProc, errorProc, cmdLine, param);
}

uintptr_t CmdParserGetArg(HCmdParser parser, uint32_t id) {
  CCmdParser::Entry* arg = Get(parser)->Find(id);
  ASSERT(arg);
  return arg->value;
}

void CmdParserSetFileReader(const CmdFileReader* reader) {
  ASSERT(!reader || (reader->read && reader->release));
  // The two pointers are copied, so the caller's struct need not last. Null clears them, which
  // ParseResponseFile treats as a file that does not open.
  s_reader = reader ? *reader : CmdFileReader{};
}

uint32_t BuildGetNumber() { return 37259; }
