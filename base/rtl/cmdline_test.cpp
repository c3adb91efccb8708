/*
 * Tests the command-line parser through its public calls, with response files kept in a map in
 * memory. Parser creates a handle for a table, runs a line and gathers what the callbacks receive
 * in a Result, then closes the handle when it goes out of scope. The fixture installs the map's
 * reader before each of its tests and afterwards checks that successful reads were matched by
 * releases. Separate tests cover misuse, which must end the process, and the process's own command
 * line.
 */
#include "base/rtl/cmdline.h"
#include "base/rtl/log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// ID_FAR lies beyond the parser's direct index, 28 slots for this table's 14 rows, so reading it
// exercises the search through the rows.
enum { ID_X = 1, ID_F, ID_T, ID_N, ID_R, ID_U, ID_S, ID_NOSOUND, ID_NOMUSIC, ID_SOUND, ID_Q, ID_QQ, ID_POS1, ID_POS2,
       ID_FAR = 1000 };

// Several names begin alike: "n" starts "name", "nosound" and "nomusic", and "f" starts "far".
// Adding a row can change how run-together options in these tests are split.
const CmdArgDef kDefs[] = {
  {CMD_ARG_NAMED | CMD_TYPE_INT, L"x", ID_X},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG, L"f", ID_F},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_TRUE, L"t", ID_T},
  {CMD_ARG_NAMED | CMD_TYPE_INT, L"n", ID_N},
  {CMD_ARG_NAMED | CMD_TYPE_FLOAT, L"ratio", ID_R},
  {CMD_ARG_NAMED | CMD_TYPE_UNSIGNED, L"u", ID_U},
  {CMD_ARG_NAMED | CMD_TYPE_STRING, L"name", ID_S},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG, L"nosound", ID_NOSOUND},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG, L"nomusic", ID_NOMUSIC},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG, L"sound", ID_SOUND},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG | CMD_FLAG_CASE_SENSITIVE, L"Q", ID_Q},
  {CMD_ARG_NAMED | CMD_TYPE_FLAG | CMD_FLAG_CASE_SENSITIVE, L"q", ID_QQ},
  {CMD_ARG_OPTIONAL | CMD_TYPE_STRING, nullptr, ID_POS2},
  {CMD_ARG_NAMED | CMD_TYPE_INT, L"far", ID_FAR},
};

struct Result {
  bool ok;
  std::vector<std::pair<unsigned, std::wstring>> errors;  // code, message
  std::vector<std::wstring> extra;
};

// Owns its handle, so a Parser must not be copied: both copies would close the same one.
struct Parser {
  HCmdParser h;
  explicit Parser(const CmdArgDef* defs, unsigned count) : h(CmdParserCreate(defs, count)) {}
  Parser() : Parser(kDefs, (unsigned)std::size(kDefs)) {}
  ~Parser() { HandleClose(h); }
  Result Parse(const wchar_t* line, bool acceptExtra = false) {
    Result r;
    // Lambdas without captures convert to plain function pointers, so the Result has to travel
    // through param. The cast null gives both branches of the conditional the same pointer type.
    r.ok = CmdParserParse(
        h, acceptExtra ? [](const wchar_t* arg, void* param) {
          static_cast<Result*>(param)->extra.push_back(arg);
          return true;
        } : CmdExtraArgProc(nullptr),
        [](const wchar_t* message, unsigned code, const wchar_t* arg, const wchar_t*, void* param) {
          // Only the too-few error has no argument to name; every other code must come with one.
          EXPECT_TRUE(code == CMD_ERROR_TOO_FEW || arg) << "error " << code << " names no argument";
          static_cast<Result*>(param)->errors.push_back({code, message});
        },
        line, &r);
    return r;
  }
  uintptr_t Get(uint32_t id) { return CmdParserGetArg(h, id); }
  int32_t Int(uint32_t id) { return CmdArgToInt(Get(id)); }
  bool Flag(uint32_t id) { return CmdArgToBool(Get(id)); }
  // Copies the text, because the parser's pointer is valid only until the option is set again or
  // the parser is closed.
  std::wstring Str(uint32_t id) { return CmdArgToString(Get(id)); }
};

// Fake files for response files, as UTF-16 little-endian bytes.
std::map<std::wstring, std::vector<uint8_t>> s_files;
// Reads not yet released; it must be back to 0 at the end of each fixture test.
int s_open;

// Writes the low byte first, as the parser expects. Without bom the mark is left out, which makes
// the file one the parser must refuse.
void AddFile(const std::wstring& name, const std::wstring& text, bool bom = true) {
  std::vector<uint8_t> b;
  if (bom)
    b = {0xFF, 0xFE};
  for (wchar_t ch : text) {
    b.push_back((uint8_t)ch);
    b.push_back((uint8_t)(ch >> 8));
  }
  s_files[name] = b;
}

// Hands out pointers into the map's vectors, so an entry may not be replaced or cleared between
// read and release. The token is the vector itself, which lets release check that it gets back the
// data that belongs to it.
const CmdFileReader kReader = {
  [](const wchar_t* path, const void** data, uint32_t* bytes, void** token) {
    auto it = s_files.find(path);
    if (it == s_files.end())
      return false;
    ++s_open;
    *data = it->second.data();
    *bytes = (uint32_t)it->second.size();
    *token = &it->second;
    return true;
  },
  [](void* token, const void* data) {
    EXPECT_EQ(static_cast<std::vector<uint8_t>*>(token)->data(), data);
    --s_open;
  },
};

class CmdParserTest : public testing::Test {
 protected:
  void SetUp() override {
    s_files.clear();
    s_open = 0;
    CmdParserSetFileReader(&kReader);
  }
  void TearDown() override {
    EXPECT_EQ(s_open, 0);
    CmdParserSetFileReader(nullptr);
  }
};

}  // namespace

TEST_F(CmdParserTest, ValuesAfterEqualsColonOrInTheNextArgument) {
  // The last line shows that tabs and quotes separate arguments just as spaces do.
  for (const wchar_t* line : {L"-x=1", L"/x:1", L"-x 1", L"  -x\t\"1\"  "}) {
    Parser p;
    Result r = p.Parse(line);
    EXPECT_TRUE(r.ok) << line;
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(p.Int(ID_X), 1);
  }
  // An option at the end of the line waits for a value that never comes.
  Parser p;
  EXPECT_TRUE(p.Parse(L"-x").ok);
  EXPECT_EQ(p.Int(ID_X), 0);
}

TEST_F(CmdParserTest, TypedValues) {
  // "-n=5x" keeps the 5 but counts one error, and parsing still succeeds. The unsigned 0xFFFFFFFF
  // is read back through Int, where the same bits are -1.
  struct Case { const wchar_t* line; uint32_t id; int32_t want; unsigned errors; } cases[] = {
    {L"-n5", ID_N, 5, 0},          {L"-n=-5", ID_N, -5, 0},      {L"-n 0x1F", ID_N, 31, 0},
    {L"-n=010", ID_N, 8, 0},       {L"-n=5x", ID_N, 5, 1},       {L"-u=0xFFFFFFFF", ID_U, -1, 0},
    {L"-far=7", ID_FAR, 7, 0},     {L"-n -7", ID_N, -7, 0},
  };
  for (auto& c : cases) {
    Parser p;
    Result r = p.Parse(c.line);
    EXPECT_TRUE(r.ok) << c.line;
    EXPECT_EQ(p.Int(c.id), c.want) << c.line;
    EXPECT_EQ(r.errors.size(), c.errors) << c.line;
  }
  Parser p;
  Result r = p.Parse(L"-ratio=2.5 -name=first -name second");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(CmdArgToFloat(p.Get(ID_R)), 2.5f);
  // An option given twice keeps its last value.
  EXPECT_EQ(p.Str(ID_S), L"second");
  EXPECT_EQ(Parser().Str(ID_S), L"");

  r = p.Parse(L"-n=12abc");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].first, CMD_ERROR_INVALID_VALUE);
  // The message uses the name from the table and the whole value text, including the digits that
  // were accepted.
  EXPECT_EQ(r.errors[0].second, L"Argument n invalid value: 12abc");
}

TEST_F(CmdParserTest, Flags) {
  // Flag t is true by default, so "-t" clears it while "-t+" sets it outright. "-f=yes" is
  // reported and leaves f at its default of false.
  struct Case { const wchar_t* line; bool f, t; unsigned errors; } cases[] = {
    {L"", false, true, 0},        {L"-f", true, true, 0},      {L"-t", false, false, 0},
    {L"-f+ -t+", true, true, 0},  {L"-f- -t-", false, false, 0}, {L"-ft", true, false, 0},
    {L"/f=+", true, true, 0},     {L"-f=yes", false, true, 1}, {L"-f -t -f+", true, false, 0},
    {L"-f-t", false, false, 0},
  };
  for (auto& c : cases) {
    Parser p;
    Result r = p.Parse(c.line);
    EXPECT_TRUE(r.ok) << c.line;
    EXPECT_EQ(p.Flag(ID_F), c.f) << c.line;
    EXPECT_EQ(p.Flag(ID_T), c.t) << c.line;
    EXPECT_EQ(r.errors.size(), c.errors) << c.line;
  }
}

TEST_F(CmdParserTest, NameMatching) {
  {
    // Flags chain; the next name may share a leading part with the previous.
    Parser p;
    EXPECT_TRUE(p.Parse(L"-nosoundmusic").ok);
    EXPECT_TRUE(p.Flag(ID_NOSOUND));
    EXPECT_TRUE(p.Flag(ID_NOMUSIC));
    // The longest match, nosound, takes seven characters at once, so the "sound" inside it is not
    // tried as a name of its own.
    EXPECT_FALSE(p.Flag(ID_SOUND));
  }
  {
    // The longest name wins; ASCII case is ignored unless the row asks.
    Parser p;
    EXPECT_TRUE(p.Parse(L"-SOUND -Q").ok);
    EXPECT_TRUE(p.Flag(ID_SOUND));
    EXPECT_TRUE(p.Flag(ID_Q));
    EXPECT_FALSE(p.Flag(ID_QQ));
  }
  {
    // A prefix of a name is no match: reported, then taken as a positional.
    Parser p;
    Result r = p.Parse(L"-sou");
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].first, CMD_ERROR_INVALID_ARGUMENT);
    // The report has the bare word without its dash, while the positional below gets the argument
    // as it was typed.
    EXPECT_EQ(r.errors[0].second, L"Invalid argument: sou");
    EXPECT_EQ(p.Str(ID_POS2), L"-sou");
    EXPECT_FALSE(p.Flag(ID_SOUND));
  }
}

TEST_F(CmdParserTest, Positionals) {
  // The optional row stands first in the table, yet it receives the third argument because
  // required rows are filled before it.
  const CmdArgDef defs[] = {
    {CMD_ARG_OPTIONAL | CMD_TYPE_STRING, nullptr, 3},
    {CMD_ARG_REQUIRED | CMD_TYPE_STRING, nullptr, 1},
    {CMD_ARG_REQUIRED | CMD_TYPE_INT, nullptr, 2},
    {CMD_ARG_NAMED | CMD_TYPE_FLAG, L"v", 4},
  };
  {
    // Required ones first, then optional ones, in table order.
    Parser p(defs, 4);
    // The quotes keep "two words" together as one argument, and -v between the positionals uses up
    // none of their places.
    Result r = p.Parse(L"\"two words\" 42 -v third");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(p.Str(1), L"two words");
    EXPECT_EQ(p.Int(2), 42);
    EXPECT_EQ(p.Str(3), L"third");
    EXPECT_TRUE(p.Flag(4));
  }
  {
    Parser p(defs, 4);
    // The single argument fills id 1, which leaves the required id 2 without one.
    Result r = p.Parse(L"one");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], std::make_pair((unsigned)CMD_ERROR_TOO_FEW, std::wstring(L"Too few arguments")));
  }
  {
    Parser p(defs, 4);
    // The first three arguments fill ids 1, 2 and 3. Refusing c ends the parse, so d causes no
    // second error.
    Result r = p.Parse(L"a 1 b c d");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], std::make_pair((unsigned)CMD_ERROR_TOO_MANY, std::wstring(L"Too many arguments: c")));
  }
  {
    Parser p(defs, 4);
    Result r = p.Parse(L"a 1 b c -zz", true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.extra, (std::vector<std::wstring>{L"c", L"-zz"}));
    EXPECT_EQ(r.errors.size(), 1u);  // -zz named no option first
  }
  {
    // A positional flag takes "+" or "-"; anything else is reported.
    const CmdArgDef flagDefs[] = {{CMD_ARG_REQUIRED | CMD_TYPE_FLAG, nullptr, 1}};
    Parser p(flagDefs, 1);
    // A positional row has no name, so the message has an empty one, seen as two spaces in a row.
    Result r = p.Parse(L"yes");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], std::make_pair((unsigned)CMD_ERROR_INVALID_VALUE,
                                          std::wstring(L"Argument  invalid value: yes")));
  }
}

TEST_F(CmdParserTest, ResponseFiles) {
  // A quote is a delimiter, so the quoted text becomes an argument of its own instead of the value
  // of -name.
  AddFile(L"opts.rsp", L"-f -name=\"from file\"\r\n@inner.rsp -x");
  AddFile(L"inner.rsp", L"-n=9\n");
  Parser p;
  Result r = p.Parse(L"-n=1 @opts.rsp 77");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(p.Flag(ID_F));
  EXPECT_EQ(p.Str(ID_S), L"");        // "-name=" then a positional
  EXPECT_EQ(p.Str(ID_POS2), L"from file");
  // Settings apply in reading order, so the 9 from the nested file replaces the 1 given before it.
  EXPECT_EQ(p.Int(ID_N), 9);
  EXPECT_EQ(p.Int(ID_X), 77);          // pending across the end of the file
}

TEST_F(CmdParserTest, BadResponseFilesFail) {
  AddFile(L"self.rsp", L"-f @self.rsp");
  AddFile(L"nobom.rsp", L"-f", false);
  AddFile(L"empty.rsp", L"", false);
  // A null logged text means the log is not checked for that file.
  struct { const wchar_t* name; const wchar_t* logged; } cases[] = {
    {L"missing.rsp", nullptr},
    {L"self.rsp", L"nested more than 8 deep"},
    {L"nobom.rsp", L"no UTF-16 byte-order mark"},
    {L"empty.rsp", L"no UTF-16 byte-order mark"},
  };
  for (auto& c : cases) {
    const wchar_t* name = c.name;
    Parser p;
    std::wstring line = std::wstring(L"@") + name;
    // The queue is created before the parse so that it can receive the message the parse logs.
    LogQueue* log = LogQueueCreate(0);
    Result r = p.Parse(line.c_str());
    int severity;
    const wchar_t* text = LogQueueRead(log, &severity);
    if (c.logged) {
      ASSERT_TRUE(text) << name;
      EXPECT_NE(std::wstring(text).find(c.logged), std::wstring::npos) << name;
    }
    LogQueueDestroy(log);
    EXPECT_FALSE(r.ok) << name;
    // For self.rsp the failure passes back through all eight levels, yet it is reported only once,
    // where the ninth read is refused.
    ASSERT_EQ(r.errors.size(), 1u) << name;
    EXPECT_EQ(r.errors[0].first, CMD_ERROR_INVALID_FILE);
    EXPECT_EQ(r.errors[0].second, std::wstring(L"Invalid file: ") + name);
  }
  // Nesting up to the limit works; one more level fails.
  for (unsigned depth : {CMD_MAX_RESPONSE_DEPTH, CMD_MAX_RESPONSE_DEPTH + 1}) {
    s_files.clear();
    // Each file names the next and the last one holds the flag. With 8 files, r8 is read at depth
    // 7 and f is set; with 9, r9 would be at depth 8 and is refused before its flag is seen.
    for (unsigned i = 1; i < depth; ++i)
      AddFile(L"r" + std::to_wstring(i), L"@r" + std::to_wstring(i + 1));
    AddFile(L"r" + std::to_wstring(depth), L"-f");
    Parser p;
    EXPECT_EQ(p.Parse(L"@r1").ok, depth == CMD_MAX_RESPONSE_DEPTH) << depth;
    EXPECT_EQ(p.Flag(ID_F), depth == CMD_MAX_RESPONSE_DEPTH) << depth;
  }
  // No reader: no response file opens.
  CmdParserSetFileReader(nullptr);
  Parser p;
  EXPECT_FALSE(p.Parse(L"@r1").ok);
}

TEST_F(CmdParserTest, WithoutErrorProcedureTheOutcomeIsTheSame) {
  Parser p;
  // The table has one positional row, which takes a; with no procedure for extra arguments, b is
  // refused.
  EXPECT_FALSE(CmdParserParse(p.h, nullptr, nullptr, L"a b", nullptr));
  // An unknown option alone does not fail the parse. The count of positionals starts again with
  // each parse, so "-zzz" replaces the a stored before.
  EXPECT_TRUE(CmdParserParse(p.h, nullptr, nullptr, L"-zzz", nullptr));
  EXPECT_EQ(p.Str(ID_POS2), L"-zzz");
}

TEST(CmdParser, BuildNumber) { EXPECT_EQ(BuildGetNumber(), 37259u); }

// A failed assertion ends the process with code 1, and the patterns match its message. The rows
// break two table rules, a name on a positional and an unknown type; the last case asks for an id
// that no row has.
TEST(CmdParserDeathTest, Misuse) {
  const CmdArgDef named[] = {{CMD_ARG_OPTIONAL | CMD_TYPE_STRING, L"p", 1}};
  EXPECT_EXIT(CmdParserCreate(named, 1), testing::ExitedWithCode(1), "flagged \\|\\| !def\\[loop\\].name");
  const CmdArgDef badType[] = {{CMD_ARG_NAMED | 0x500, L"p", 1}};
  EXPECT_EXIT(CmdParserCreate(badType, 1), testing::ExitedWithCode(1), "No valid case for switch variable 'argType'");
  EXPECT_EXIT(
      {
        HCmdParser h = CmdParserCreate(kDefs, (unsigned)std::size(kDefs));
        CmdParserGetArg(h, 999);
      },
      testing::ExitedWithCode(1), "arg");
}

TEST(CmdParser, ProcessCommandLineWithoutTheProgram) {
  Parser p;
  // Extra arguments are accepted because the line depends on how the test program was started.
  Result r = p.Parse(nullptr, true);
  EXPECT_TRUE(r.ok);
  std::vector<std::wstring> positionals = r.extra;
  // The first positional goes to the table's row and not to the extra procedure, so it is added to
  // be checked with the others.
  positionals.push_back(p.Str(ID_POS2));
  for (const std::wstring& arg : positionals)
    EXPECT_EQ(arg.find(L".exe"), std::wstring::npos) << "the program is not an argument";
#ifndef _WIN32
  // The host stand-in's line is "\"Host Test.exe\"  -f".
  EXPECT_TRUE(p.Flag(ID_F));
  EXPECT_EQ(p.Str(ID_POS2), L"");
#endif
}
