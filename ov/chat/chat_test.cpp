// The chat module: the log ring and its channels, whispers and their rules,
// the application records, the word filter with "ChatFilter.ini", dumps,
// the sent-line history, whisper and completion names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/text/text.h"
#include "ov/chat/chatcli.h"
#include "ov/chat/ctint.h"
#include "ov/chat/testing/chat_doubles.h"
#include "ov/comm/commcli.h"
#include "ov/comm/testing/comm_doubles.h"

// The built-in lists' stand-in profile and the lines it filters, from
// testdata/uidata_chatfilter.py.
#include "chatfilter_builtin.inc"

namespace fs = std::filesystem;
using chat_doubles::S;
using comm_doubles::Line;

namespace {

// Gives EXPECT_EQ a string object, so that the text is compared and not two pointers.
std::wstring Coded(const wchar_t* c) { return std::wstring(c); }

// Gives each test reset doubles, a property context of its own, an empty user data folder and a
// started chat module with the edit line enabled.
class Chat : public ::testing::Test {
 protected:
  void SetUp() override {
    chat_doubles::Reset();
    comm_doubles::Reset();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    m_dir = fs::temp_directory_path() / ("ovchat" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    S().userData = m_dir.wstring();
    // The filter lists are module-wide, so lists loaded by an earlier test would otherwise still
    // apply here.
    ChatFilterForgetUserLists();
    ChatFilterForgetBuiltInLists();
    ChatStart();
    ChatEditEnable();
  }
  void TearDown() override {
    // The module stops while its property context is still current; only then is the context unset
    // and destroyed.
    ChatStop();
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
    fs::remove_all(m_dir);
  }
  static std::vector<Line>& Lines() { return comm_doubles::S().lines; }
  // Builds a whisper record: a 4-byte value, a name field of 20 UTF-16 units (40 bytes) and, from
  // byte 44, the text with a zero unit at its end. "Bram" with "hello" gives 44 + 10 + 2 = 56
  // bytes. A longer name is cut at 20 units, and one of exactly 20 has no terminator.
  static std::vector<uint8_t> WhisperRecord(const std::wstring& name, const std::wstring& text) {
    std::vector<uint8_t> r(4 + 40, 0);
    r[0] = 5;
    for (size_t i = 0; i < name.size() && i < 20; ++i) {
      // The low byte goes first: unit 1 of the name lands in bytes 6 and 7.
      r[4 + 2 * i] = (uint8_t)name[i];
      r[5 + 2 * i] = (uint8_t)(name[i] >> 8);
    }
    for (wchar_t c : text) {
      r.push_back((uint8_t)c);
      r.push_back((uint8_t)(c >> 8));
    }
    r.push_back(0);
    r.push_back(0);
    return r;
  }
  static void Whisper(const std::wstring& name, const std::wstring& text) {
    const std::vector<uint8_t> r = WhisperRecord(name, text);
    ChatLogOnRecord(CHAT_RECORD_WHISPER, (uint32_t)r.size(), r.data());
  }
  // The coded line a shown whisper is expected to produce: text 1645 with the name as first string
  // and the message as second. The last 0 ends the parameter list.
  static std::wstring WhisperLine(const wchar_t* name, const wchar_t* text) {
    return TextEncodeF(1645, TEXT_PARAM_STR1, name, TEXT_PARAM_STR1 + 1, text, 0);
  }
  // Builds a command record of fixed size: the code at byte 0, the value at byte 4 and the name
  // from byte 8, which leaves room for 1024 units. Only the low byte of each character is stored,
  // so names here must stay below 256 per character and leave a zero unit at the end.
  static std::vector<uint8_t> CommandRecord(uint32_t code, uint32_t value, const std::wstring& name) {
    std::vector<uint8_t> r(2056, 0);
    memcpy(r.data(), &code, 4);
    memcpy(r.data() + 4, &value, 4);
    for (size_t i = 0; i < name.size(); ++i)
      r[8 + 2 * i] = (uint8_t)name[i];
    return r;
  }
  // Replaces the player's filter file. Binary mode keeps the line ends exactly as given. Lists
  // that are already loaded don't change at once; a test that rewrites the file has to wait for
  // the next check.
  void WriteIni(const std::string& body) {
    std::ofstream f(m_dir / "ChatFilter.ini", std::ios::binary | std::ios::trunc);
    f << "[ChatFilter]\r\n" << body;
  }
  // Runs the filter on a copy, because ChatFilterApply edits its text in place. The copy holds at
  // most 255 characters.
  static std::wstring Filter(const wchar_t* text, uint32_t level = 0, uint32_t* result = nullptr) {
    wchar_t b[256];
    wcsncpy(b, text, 255);
    // wcsncpy writes no terminator when the source fills the count, so the last unit is set by
    // hand.
    b[255]             = 0;
    const uint32_t r   = ChatFilterApply(b, level);
    if (result)
      *result = r;
    return b;
  }
  PropContext* m_prop = nullptr;
  fs::path     m_dir;
};

TEST_F(Chat, LogKeeps512LinesAndNeverType7) {
  for (uint32_t i = 1; i <= 513; ++i)
    ChatLogAddLine(TextEncodeF(1, TEXT_PARAM_NUM1, i, 0), i % 2 ? 4 : 5);
  ChatLogAddLine(TextEncode(3), CHAT_COMM_TYPE_NEVER_KEPT);
  uint32_t position = 0, type, count = 0;
  uint64_t time;
  const wchar_t* first = ChatLogGetLine(&position, &type, &time);
  ASSERT_TRUE(first);
  EXPECT_EQ(Coded(TextEncodeF(1, TEXT_PARAM_NUM1, 2u, 0)), first);
  EXPECT_EQ(5u, type);
  EXPECT_NE(0u, time);
  // The count starts at 1 because the first line was read above; the call that returns null ends
  // the loop and sets the type and time checked next.
  for (count = 1; ChatLogGetLine(&position, &type, &time); ++count) {
  }
  EXPECT_EQ(512u, count);
  EXPECT_EQ((uint32_t)COMM_TYPES, type);
  EXPECT_EQ(0u, time);
  ChatLogClear();
  position = 0;
  EXPECT_FALSE(ChatLogGetLine(&position, &type, &time));
}

TEST_F(Chat, ChannelsHiddenByTheirPreferences) {
  // Indexed by comm type; 93 is CHAT_PREF_NONE, a type without a preference.
  const uint32_t prefs[COMM_TYPES] = {4, 9, 93, 8, 93, 93, 6, 93, 93, 7, 93, 9, 10, 93, 93};
  for (uint32_t t = 0; t < COMM_TYPES; ++t)
    EXPECT_EQ(prefs[t], ChatGetChannelPref(t)) << t;
  // Types 1 and 11 share preference 9, so this one flag hides both. Type 0 depends on preference 4
  // and type 2 on none, so they stay visible.
  S().flags[9] = 1;
  EXPECT_EQ(1u, ChatIsChannelHidden(1));
  EXPECT_EQ(1u, ChatIsChannelHidden(11));
  EXPECT_EQ(0u, ChatIsChannelHidden(0));
  EXPECT_EQ(0u, ChatIsChannelHidden(2));
  // A dump leaves the hidden lines out.
  ChatLogAddLine(TextEncode(100), 1);
  ChatLogAddLine(TextEncode(101), 2);
  CArray<wchar_t> coded;
  ChatLogDumpCollect(&coded);
  CArray<wchar_t> expected;
  TextAppendCodedTo(&expected, TextEncode(101));
  TextAppendTo(&expected, 2);
  TextAppendTo(&expected, 2);
  EXPECT_EQ(std::wstring(expected.Ptr()), std::wstring(coded.Ptr()));
}

TEST_F(Chat, WhisperShowsAndSoundsOncePerThreeMinutes) {
  // After ChatStart whispers are held in a queue; without this call the lines below would not
  // appear.
  ChatLogReleaseWhispers();
  Whisper(L"Bram", L"hello");
  Whisper(L"Bram", L"again");
  ASSERT_EQ(2u, Lines().size());
  EXPECT_EQ((uint32_t)COMM_TYPE_WHISPER, Lines()[0].commType);
  EXPECT_EQ(WhisperLine(L"Bram", L"hello"), Lines()[0].coded);
  // Both whispers give a line, but the second comes from a partner heard moments ago and plays no
  // sound.
  ASSERT_EQ(1u, S().sounds.size());
  wchar_t file[3];
  FileIdToName(152357, file);
  EXPECT_EQ(std::wstring(file) + L"/64", S().sounds[0]);
  EXPECT_EQ(std::wstring(L"Bram"), ChatEditGetLastWhisperName());
  // Three minutes later the partner is new again.
  ChatLogGet()->partners[0].lastMs -= CHAT_WHISPER_PARTNER_MS;
  // Moving the stored time back by 180000 ms stands in for the wait, so this whisper sounds again.
  Whisper(L"Bram", L"later");
  EXPECT_EQ(2u, S().sounds.size());
}

// With the flag set, party members, some friends and the trade partner get through. The first
// number of a friend entry decides: 1 (Dana) and 3 (Eve) pass, 4 (Finn) and 2 (Gus) don't. Eve's
// second number, 0, does not stop her whisper.
TEST_F(Chat, WhispersFromStrangersDroppedWhenFriendsOnly) {
  S().flags[CHAT_FLAG_WHISPER_FRIENDS_ONLY] = 1;
  S().party                                 = {L"Aria", L"Cato"};
  S().friends = {{L"Dana", 1, 1}, {L"Eve", 3, 0}, {L"Finn", 4, 1}, {L"Gus", 2, 1}};
  ChatLogReleaseWhispers();
  const struct {
    const wchar_t* name;
    bool           shown;
  } cases[] = {{L"Stranger", false}, {L"Cato", true}, {L"Dana", true}, {L"Eve", true},
               {L"Finn", false},     {L"Gus", false}};
  for (const auto& c : cases) {
    // Clears only the recorded lines, so each case counts its own; party, friends and the flag
    // live in the other double and stay.
    comm_doubles::Reset();
    Whisper(c.name, L"hi");
    EXPECT_EQ(c.shown, Lines().size() == 1) << std::string(c.name, c.name + wcslen(c.name));
  }
  // Finn was refused above as a friend with 4, but passes as the current trade partner.
  S().tradePartner = L"Finn";
  comm_doubles::Reset();
  Whisper(L"Finn", L"hi");
  EXPECT_EQ(1u, Lines().size());
}

// Sends 260 whispers, P0 to P259, into a queue of 256, so P0 to P3 are lost and the release shows
// P4 to P259 in the order they came.
TEST_F(Chat, HeldWhispersQueueBoundedAndShowInOrder) {
  for (uint32_t i = 0; i < CHAT_WHISPER_QUEUE_MAX + 4; ++i)
    Whisper(L"P" + std::to_wstring(i), L"t");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ((uint32_t)CHAT_WHISPER_QUEUE_MAX, ChatLogGet()->queued.Count());
  ChatLogReleaseWhispers();
  ASSERT_EQ((size_t)CHAT_WHISPER_QUEUE_MAX, Lines().size());
  EXPECT_EQ(WhisperLine(L"P4", L"t"), Lines()[0].coded);  // the 4 oldest were dropped
  EXPECT_EQ(WhisperLine(L"P259", L"t"), Lines().back().coded);
  // Partners are bounded as well.
  EXPECT_EQ((uint32_t)CHAT_WHISPER_PARTNERS_MAX, ChatLogGet()->partners.Count());
  // The partner list is full at 256, so one more name must push another out; its line still shows.
  Whisper(L"New", L"t");
  EXPECT_EQ((uint32_t)CHAT_WHISPER_PARTNERS_MAX, ChatLogGet()->partners.Count());
  EXPECT_EQ(1u, Lines().size() - CHAT_WHISPER_QUEUE_MAX);
  // Holding can be switched on again later. The count of 1 also shows that the release had emptied
  // the queue.
  ChatLogHoldWhispers();
  Whisper(L"Late", L"t");
  EXPECT_EQ(1u, ChatLogGet()->queued.Count());
}

// The entry has no Word option, so it also matches inside "badguy". The first whisper is dropped
// for its name, the second for its text.
TEST_F(Chat, FilteredWhisperNameOrTextDropsIt) {
  ChatLogReleaseWhispers();
  WriteIni("bad = Suppress\r\n");
  Whisper(L"badguy", L"hello");
  Whisper(L"Bram", L"so bad");
  EXPECT_TRUE(Lines().empty());
}

// Feeds records that are cut short or lack terminators. Value and name take 4 + 40 = 44 bytes, so
// 43 is the largest size that must be refused.
TEST_F(Chat, ShortAndUnterminatedRecordsAreBounded) {
  ChatLogReleaseWhispers();
  std::vector<uint8_t> r = WhisperRecord(L"Bram", L"");
  r.resize(43);  // shorter than value and name
  ChatLogOnRecord(CHAT_RECORD_WHISPER, (uint32_t)r.size(), r.data());
  EXPECT_TRUE(Lines().empty());
  // A name of 20 units with no terminator and a text running to the end.
  r.assign(4 + 40, 'A');
  // The text is one whole unit, "x", then a single byte that must be ignored. The name bytes are
  // all 0x41, which reads as units of 0x4141; 19 of the 20 are kept, leaving room for a
  // terminator.
  r.push_back('x');
  r.push_back(0);
  r.push_back('y');  // half a unit
  ChatLogOnRecord(CHAT_RECORD_WHISPER, (uint32_t)r.size(), r.data());
  ASSERT_EQ(1u, Lines().size());
  EXPECT_EQ(WhisperLine(std::wstring(19, L'\x4141').c_str(), L"x"), Lines()[0].coded);
  std::vector<uint8_t> c = CommandRecord(2, 0, L"Bram");
  // Each size is below what its record needs: 2055 of 2056, 43 of 44, 3 of 4 and 0 of 4. The
  // buffer itself is longer, so a reader that ignored the size would show up as an extra line.
  ChatLogOnRecord(CHAT_RECORD_COMMAND, 2055, c.data());
  ChatLogOnRecord(CHAT_RECORD_RESULT, 43, c.data());
  ChatLogOnRecord(CHAT_RECORD_COUNT, 3, c.data());
  ChatLogOnRecord(CHAT_RECORD_ERROR, 0, c.data());
  EXPECT_EQ(1u, Lines().size());
}

// Sends each kind of notice record and compares the coded lines. Command 118 with value 9 gives
// two lines, the second carrying the number, the name and an empty string, and it makes Bram the
// last whisper name.
TEST_F(Chat, CommandResultsAndNotices) {
  std::vector<uint8_t> r = CommandRecord(118, 9, L"Bram");
  ChatLogOnRecord(CHAT_RECORD_COMMAND, (uint32_t)r.size(), r.data());
  ASSERT_EQ(2u, Lines().size());
  EXPECT_EQ(Coded(TextEncodeF(1917, TEXT_PARAM_STR1, L"Bram", 0)), Lines()[0].coded);
  EXPECT_EQ(Coded(TextEncodeF(1646, TEXT_PARAM_NUM1, 9u, TEXT_PARAM_STR1, L"Bram", TEXT_PARAM_STR1 + 1, L"", 0)),
            Lines()[1].coded);
  EXPECT_EQ((uint32_t)COMM_TYPE_SYSTEM, Lines()[1].commType);
  EXPECT_EQ(std::wstring(L"Bram"), ChatEditGetLastWhisperName());
  comm_doubles::Reset();
  r = CommandRecord(123, 0, L"");
  ChatLogOnRecord(CHAT_RECORD_COMMAND, (uint32_t)r.size(), r.data());
  // Code 123 is seen through the double's login counter, not through a line.
  EXPECT_EQ(1u, S().logins);
  r = CommandRecord(7, 0, L"");  // no text for the code
  ChatLogOnRecord(CHAT_RECORD_COMMAND, (uint32_t)r.size(), r.data());
  EXPECT_TRUE(Lines().empty());
  // Code 231 does two things: it adds a line and broadcasts a UI message.
  r = CommandRecord(231, 0, L"");
  ChatLogOnRecord(CHAT_RECORD_COMMAND, (uint32_t)r.size(), r.data());
  EXPECT_EQ(1u, Lines().size());
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_CHAT_COMMAND_231}), comm_doubles::S().other);

  comm_doubles::Reset();
  const uint32_t one = 1, zero = 0, thirty = 30;
  // The two error records together give one line, 1925. The count of 30 gives two, 1892 with the
  // number and then 1926.
  ChatLogOnRecord(CHAT_RECORD_ERROR, 4, reinterpret_cast<const uint8_t*>(&zero));
  ChatLogOnRecord(CHAT_RECORD_ERROR, 4, reinterpret_cast<const uint8_t*>(&one));
  ChatLogOnRecord(CHAT_RECORD_COUNT, 4, reinterpret_cast<const uint8_t*>(&thirty));
  const uint8_t identity[16] = {1};
  ChatLogOnRecord(CHAT_RECORD_NOTE, 16, identity);  // no note: nothing
  S().noteName = L"Cato";
  ChatLogOnRecord(CHAT_RECORD_NOTE, 16, identity);
  // The name starts at byte 44 and has no terminator: "Dana" makes 44 + 8 = 52 bytes, so the
  // reader must end the name at the record's size.
  std::vector<uint8_t> result(44, 0);
  for (wchar_t ch : std::wstring(L"Dana")) {
    result.push_back((uint8_t)ch);
    result.push_back(0);
  }
  ChatLogOnRecord(CHAT_RECORD_RESULT, (uint32_t)result.size(), result.data());
  const std::vector<std::wstring> expected = {
      TextEncode(1925), TextEncodeF(1892, TEXT_PARAM_NUM1, 30u, 0), TextEncode(1926),
      TextEncodeF(1891, TEXT_PARAM_STR1, L"Cato", 0), TextEncodeF(1890, TEXT_PARAM_STR1, L"Dana", 0)};
  ASSERT_EQ(expected.size(), Lines().size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(expected[i], Lines()[i].coded) << i;
  EXPECT_EQ((uint32_t)COMM_TYPE_ERROR, Lines()[0].commType);
}

// Censor puts a dash for each character of the match and ignores case. Only the first occurrence
// is looked at. With Word it must also stand alone, where a space, a full stop, a quote or the end
// of the text counts as a border. An entry with another action, such as "odd", has no effect.
TEST_F(Chat, FilterCensorsFirstOccurrenceAndWholeWords) {
  WriteIni("darn = Censor\r\nheck = Censor, Word\r\nspam = Suppress\r\nodd = Other\r\n");
  EXPECT_EQ(L"---- it, darn it", Filter(L"darn it, darn it"));
  EXPECT_EQ(L"oh ----.", Filter(L"oh heck."));
  EXPECT_EQ(L"\"----\"", Filter(L"\"HECK\""));
  EXPECT_EQ(L"hecks and heck", Filter(L"hecks and heck"));  // the first occurrence is inside a word
  EXPECT_EQ(L"odd", Filter(L"odd"));
  uint32_t result = 0;
  // Suppress empties the whole text, not just the word. At level 0 the player's lists are the last
  // stage, so the result is 1.
  EXPECT_EQ(L"", Filter(L"buy SPAM now", 0, &result));
  EXPECT_EQ(1u, result);
  EXPECT_EQ(L"fine", Filter(L"fine", 0, &result));
  EXPECT_EQ(0u, result);
  // The built-in word rules run first.
  EXPECT_EQ(L"####", Filter(L"rule", 3));
}

TEST_F(Chat, FilterWithOnlyCensorKeysAndReload) {
  WriteIni("darn = Censor\r\n");  // an empty suppress list
  EXPECT_EQ(L"----", Filter(L"darn"));
  WriteIni("darn = Suppress\r\n");
  // Puts the file time an hour ahead, so the change is seen even if both writes fall within one
  // tick of the file clock.
  fs::last_write_time(m_dir / "ChatFilter.ini", fs::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_EQ(L"----", Filter(L"darn"));  // checked at most once a second
  // Just over the one second between checks; a shorter sleep could still meet the old lists.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(L"", Filter(L"darn"));
  // A file that no longer opens leaves the lists.
  fs::remove(m_dir / "ChatFilter.ini");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(L"", Filter(L"darn"));
}

// Collects log texts for Logged. The sink is a plain function with no context argument, so the
// store is global and each test clears it before use.
std::vector<std::wstring> s_logged;
void LogSink(int, const wchar_t* text) { s_logged.push_back(text); }
// Looks for a part of a message, so the tests don't depend on the rest of its wording.
bool Logged(const wchar_t* part) {
  for (const std::wstring& t : s_logged)
    if (t.find(part) != std::wstring::npos)
      return true;
  return false;
}

// The built-in lists come from archive file 10 once the game-server client
// is ready, from filter level 1; the lines give what the generator computes.
TEST_F(Chat, BuiltInListsFromTheArchive) {
  s_logged.clear();
  LogSinkRegister(LogSink);
  // The archive is opened and made the default with no property context current; the test's own
  // context returns before the filter runs. The end of the test does the same around the closing.
  PropContextSet(nullptr);
  HArchive archive = ArchiveFileOpen((m_dir / "Test.dat").wstring().c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE,
                                     nullptr, nullptr);
  ASSERT_TRUE(archive);
  FileSetDefaultArchive(archive);
  PropContextSet(m_prop);

  ChatFilterForgetBuiltInLists();
  EXPECT_EQ(L"the blight spreads", Filter(L"the blight spreads", 1));  // no file 10
  EXPECT_TRUE(Logged(L"Failed to load message of the day file."));

  HFile f = FileOpenId(10, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, kBuiltInProfile, sizeof(kBuiltInProfile)));
  FileClose(f);
  // Drops the outcome of the attempt made without the file, so that the next call at level 1 loads
  // afresh.
  ChatFilterForgetBuiltInLists();
  // Here -1 means not ready and 0 means ready; until then the text passes unchanged even though
  // file 10 exists.
  S().filterReady = -1;
  EXPECT_EQ(L"the blight spreads", Filter(L"the blight spreads", 1));  // not ready yet
  S().filterReady = 0;
  EXPECT_EQ(L"the blight spreads", Filter(L"the blight spreads", 0));  // level 0 stops before them
  for (const auto& c : kBuiltInCases) {
    // Starts at 2, which is neither of the expected outcomes, so a result that was never written
    // would be noticed.
    uint32_t result = 2;
    EXPECT_EQ(c.out, Filter(c.in, 1, &result)) << c.in;
    EXPECT_EQ(c.result, result) << c.in;
  }
  // The player's lists run first; the result is that of the built-in lists.
  WriteIni("spreads = Suppress\r\n");
  uint32_t result = 2;
  // The player's list empties the text, but the built-in lists run after it and find nothing to
  // suppress, so the result is 0. At level 0 the same kind of entry gives 1.
  EXPECT_EQ(L"", Filter(L"the blight spreads", 1, &result));
  EXPECT_EQ(0u, result);

  PropContextSet(nullptr);
  FileSetDefaultArchive(nullptr);
  HandleClose(archive);
  PropContextSet(m_prop);
  // Later tests would otherwise go on adding to s_logged.
  LogSinkUnregister(LogSink);
}

// Damaged built-in profiles are refused whole (logged, no lists); the bounds
// themselves are accepted. A player's file past them is refused too.
TEST_F(Chat, DamagedFilterListsAreRefused) {
  s_logged.clear();
  LogSinkRegister(LogSink);
  const std::string word137(137, 'a'), word138(138, 'a');
  std::string full = "[ChatFilter]\n", over;
  // Fills the Censor list with w0 to w1023, exactly 1024 entries. The "blight" added in the cases
  // is a Suppress entry and counts for the other list, so that profile is still accepted; w1024
  // makes it one too many.
  for (int i = 0; i < 1024; ++i)
    full += "w" + std::to_string(i) + " = Censor\n";
  over = full + "w1024 = Censor\n";
  // The byte order mark of little-endian UTF-16. The loop below then writes each character
  // followed by a zero byte.
  std::string wide = "\xff\xfe";
  for (char c : std::string("[ChatFilter]\r\nblight = Censor\r\n"))
    wide += std::string{c, 0};
  // The bytes are std::string because some contain zeros; the case with a zero inside passes its
  // length, 30, since a plain literal would end at the zero.
  const struct {
    std::string bytes;
    bool        ok;
    const char* what;
  } cases[] = {
      {"", false, "empty"},
      {"[ChatFilter]\nblight = Censor\n", true, "narrow text"},
      {wide, true, "UTF-16"},
      {wide + std::string(2, 0), true, "UTF-16 with a final zero unit"},
      {wide + std::string(1, 'x'), false, "an odd byte count"},
      {std::string("[ChatFilter]\n\0blight = Censor\n", 30), false, "a zero inside"},
      {"[Other]\nblight = Censor\n", false, "no section"},
      {"[ChatFilter]\n" + word137 + " = Censor\nblight = Censor\n", true, "a word of 137"},
      {"[ChatFilter]\n" + word138 + " = Censor\nblight = Censor\n", false, "a word of 138"},
      {full + "blight = Suppress\n", true, "1024 entries"},
      {over + "blight = Suppress\n", false, "1025 entries"},
      {"[ChatFilter]\nblight = Censor\n" + std::string((1u << 20), ' '), false, "over 1 MiB"},
  };
  for (const auto& c : cases) {
    s_logged.clear();
    EXPECT_EQ(c.ok, ChatFilterLoadBuiltIn(c.bytes.data(), (uint32_t)c.bytes.size())) << c.what;
    EXPECT_EQ(!c.ok, Logged(L"damaged")) << c.what;
    // An accepted profile turns "blight" into dashes or, when it is a Suppress entry, into
    // nothing. A refused one must leave it alone, which also shows that the lists of the case
    // before are gone.
    const std::wstring filtered = Filter(L"blight", 1);
    EXPECT_TRUE(c.ok ? filtered == L"------" || filtered.empty() : filtered == L"blight") << c.what;
  }

  s_logged.clear();
  WriteIni(word138 + " = Censor\r\ndarn = Censor\r\n");
  // One word that is too long refuses the player's whole file, so the valid "darn" entry after it
  // has no effect.
  EXPECT_EQ(L"darn", Filter(L"darn"));
  EXPECT_TRUE(Logged(L"refused"));
  ChatFilterForgetBuiltInLists();
  LogSinkUnregister(LogSink);
}

// A dump takes the lowest free number from 1 to 999, and both success and failure are reported as
// a chat line.
TEST_F(Chat, DumpsNumberFilesAndWriteUtf16) {
  ChatLogReleaseWhispers();
  ASSERT_TRUE(ChatLogDumpWrite(L"one\ntwo"));
  const fs::path first = m_dir / "ChatDumps" / "ov001.txt";
  std::ifstream  f(first, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The newline becomes a carriage return and a newline, and a zero unit closes the file: 8 + 1
  // units of 2 bytes make 18. There is no byte order mark. The length is passed because the
  // literal contains zeros.
  EXPECT_EQ(std::string("o\0n\0e\0\r\0\n\0t\0w\0o\0\0\0", 18), bytes);
  ASSERT_EQ(1u, Lines().size());
  EXPECT_EQ(Coded(TextEncodeF(37650, TEXT_PARAM_STR1, (m_dir.wstring() + L"\\ChatDumps\\ov001.txt").c_str(), 0)),
            Lines()[0].coded);
  ASSERT_TRUE(ChatLogDumpWrite(L"x"));
  EXPECT_TRUE(fs::exists(m_dir / "ChatDumps" / "ov002.txt"));
  // 999 in use and 500 missing: the lowest missing number.
  char name[16];
  // The two dumps above made 1 and 2; this fills the rest and leaves only 500 free.
  for (int i = 3; i <= 999; ++i)
    if (i != 500) {
      snprintf(name, sizeof(name), "ov%03d.txt", i);
      std::ofstream(m_dir / "ChatDumps" / name) << "x";
    }
  ASSERT_TRUE(ChatLogDumpWrite(L"y"));
  EXPECT_TRUE(fs::exists(m_dir / "ChatDumps" / "ov500.txt"));
  comm_doubles::Reset();
  // The dump before took 500, the last free number, so this one fails, and text 37651 names the
  // folder instead of a file.
  EXPECT_FALSE(ChatLogDumpWrite(L"z"));
  ASSERT_EQ(1u, Lines().size());
  EXPECT_EQ(Coded(TextEncodeF(37651, TEXT_PARAM_STR1, (m_dir.wstring() + L"\\ChatDumps").c_str(), 0)),
            Lines()[0].coded);
}

// The folder has 255 characters and "\ChatDumps" adds 10, so the path comes to 265. The notice
// still shows it uncut.
TEST_F(Chat, DumpFolderTooLongIsRefused) {
  S().userData = std::wstring(255, L'd');
  EXPECT_FALSE(ChatLogDumpWrite(L"x"));
  ASSERT_EQ(1u, Lines().size());
  EXPECT_EQ(Coded(TextEncodeF(37651, TEXT_PARAM_STR1, (S().userData + L"\\ChatDumps").c_str(), 0)),
            Lines()[0].coded);
}

TEST_F(Chat, HistoryRecallsAndAddsOnlyNewLines) {
  ChatEditAddHistory(L"a");
  ChatEditAddHistory(L"a");  // typed twice: two entries
  ChatEditAddHistory(L"b");
  // The entries are a, a, b. Going back gives b, a, a and then stays on the oldest; going forward
  // gives the second a, then b, then null past the newest.
  EXPECT_EQ(std::wstring(L"b"), ChatEditHistoryOlder());
  EXPECT_EQ(std::wstring(L"a"), ChatEditHistoryOlder());
  EXPECT_EQ(std::wstring(L"a"), ChatEditHistoryOlder());
  EXPECT_EQ(std::wstring(L"a"), ChatEditHistoryOlder());  // the oldest again
  EXPECT_EQ(std::wstring(L"a"), ChatEditHistoryNewer());
  EXPECT_EQ(std::wstring(L"b"), ChatEditHistoryNewer());
  EXPECT_EQ(nullptr, ChatEditHistoryNewer());
  // A reset puts the recall position behind the newest entry, so the next step back starts at b
  // again.
  ChatEditHistoryReset();
  EXPECT_EQ(std::wstring(L"b"), ChatEditHistoryOlder());
  ChatEditAddHistory(L"b");  // the recalled line sent unchanged
  // Had the unchanged line been stored, the steps back would give b twice before the first a.
  ChatEditHistoryReset();
  EXPECT_EQ(std::wstring(L"b"), ChatEditHistoryOlder());
  EXPECT_EQ(std::wstring(L"a"), ChatEditHistoryOlder());
  EXPECT_EQ(std::wstring(L"a"), ChatEditHistoryOlder());
  ChatEditHistoryReset();
  for (int i = 0; i < 60; ++i)
    ChatEditAddHistory(std::to_wstring(i).c_str());
  ChatEditHistoryReset();
  const wchar_t* oldest = nullptr;
  // Of "0" to "59" the last 50 remain, "10" to "59". Sixty steps back go beyond them and stay on
  // the oldest.
  for (int i = 0; i < 60; ++i)
    oldest = ChatEditHistoryOlder();
  EXPECT_EQ(std::wstring(L"10"), oldest);  // 50 kept
}

// Names come in the order whisper names, party, friends, guild members. Adding W0 to W8 to a list
// of 8 drops W0, and adding W3 again moves it to the front without a second entry.
TEST_F(Chat, WhisperAndCompletionNames) {
  for (int i = 0; i < 9; ++i)
    ChatEditAddWhisperName((L"W" + std::to_wstring(i)).c_str());
  ChatEditAddWhisperName(L"W3");
  EXPECT_EQ(std::wstring(L"W3"), ChatEditGetLastWhisperName());
  // The player's own entries, Me and Own, must not be offered, nor must Off, whose last number is
  // 0.
  S().party         = {L"Me", L"Cato"};
  S().selfId        = 1;
  S().friends       = {{L"Dana", 1, 1}, {L"Off", 1, 0}};
  S().guildMembers  = {L"Own", L"Gil"};
  S().ownMemberName = L"Own";
  // Clears earlier broadcasts, so that just those of the rebuilds are counted.
  comm_doubles::Reset();
  ChatEditRebuildNames();
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_CHAT_NAMES}), comm_doubles::S().other);
  CArray<wchar_t> names;
  ChatEditGetNames(&names);
  std::vector<std::wstring> got;
  // The names lie one after another in a single array, each with its terminator, so each step is
  // the length plus 1.
  for (uint32_t at = 0; at < names.Count(); at += (uint32_t)wcslen(names.Ptr() + at) + 1)
    got.push_back(names.Ptr() + at);
  std::vector<std::wstring> expected;
  for (const wchar_t* n : {L"W3", L"W8", L"W7", L"W6", L"W5", L"W4", L"W2", L"W1", L"Cato", L"Dana", L"Gil"})
    expected.push_back(TextEncodeF(8, TEXT_PARAM_STR1, n, 0));
  EXPECT_EQ(expected, got);
  ChatEditRebuildNames();  // unchanged: no broadcast
  EXPECT_EQ(1u, comm_doubles::S().other.size());
  ChatEditDisable();
  // A disabled edit line takes no new names but still returns the last one.
  ChatEditAddWhisperName(L"Ignored");
  EXPECT_EQ(std::wstring(L"W3"), ChatEditGetLastWhisperName());
}

// The size includes the terminator: 8 leaves 7 characters, "Longer ", and 1 leaves an empty text.
// The space before a tag is dropped, while leading spaces, tabs and a space at a cut made by the
// size stay.
TEST_F(Chat, CopyTextStopsAtTagsAndFits) {
  const struct {
    const wchar_t* source;
    uint32_t       chars;
    const wchar_t* expected;
  } cases[] = {{L"Bram [Tag]", 20, L"Bram"},           {L"  Two Words (x)", 20, L"  Two Words"},
               {L"Longer than this", 8, L"Longer "},   {L"(all)", 20, L""},
               {L"a b", 1, L""},                       {L"Name\tX", 20, L"Name\tX"}};
  for (const auto& c : cases) {
    wchar_t out[32];
    ChatCopyText(out, c.source, c.chars);
    EXPECT_EQ(std::wstring(c.expected), std::wstring(out));
  }
}

TEST_F(Chat, FragmentsAndStartStop) {
  CArray<wchar_t> text;
  // Starts at 9, so the 0 checked below must have been written by the call.
  uint32_t        focus = 9;
  ChatEditGetMessageFragment(&text, &focus);
  EXPECT_EQ(std::wstring(L""), text.Ptr());
  EXPECT_EQ(0u, focus);
  ChatEditSetWhisperFragment(L"Br", 1);
  ChatEditGetWhisperFragment(&text, &focus);
  EXPECT_EQ(std::wstring(L"Br"), text.Ptr());
  EXPECT_EQ(1u, focus);
  EXPECT_EQ(2u, S().handlers.size());  // the log's and the edit line's
  // Stopping must remove both handlers; afterwards adding and reading lines is still allowed and
  // has no effect.
  ChatStop();
  EXPECT_EQ(0u, S().handlers.size());
  ChatLogAddLine(TextEncode(1), 0);  // no log: not kept
  uint32_t position = 0, type;
  uint64_t time;
  EXPECT_FALSE(ChatLogGetLine(&position, &type, &time));
  ChatStart();
  EXPECT_EQ(nullptr, ChatEditGetLastWhisperName());
}

}  // namespace
