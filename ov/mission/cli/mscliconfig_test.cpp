// Configuration values, feats, observing, progress bars, manifests, scores,
// fireworks and teams through their incoming messages, built here in the
// unpacked layout; the broadcast, the sends, the map kind, downloads and
// composites are doubled, the manifest cache lives in a temporary archive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "net/msg/testdata/msg_test_channel.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmobserve.h"
#include "net/realm/testing/realmpipe.h"
#include "ov/char/gamemsgdesc.h"
#include "mission_vectors.inc"
#include "ov/const/const.h"
#include "ov/download/dnapi.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/cli/mscliint.h"
#include "ov/mission/cli/mscliman.h"
#include "ov/mission/missioncli.h"
#include "ov/mission/msteam.h"

namespace {

// Messages are built field by field and handed straight to the client's handler, and whatever the
// client then does outward is appended by the doubles below to one shared list of these records,
// in call order. The id depends on the kind: the message number for "ui" and "send", the flags for
// "download", the done flag for "callback" and the show value for "fireworks". Tests read the list
// through Take, which also empties it, and drive time and download completion by hand, so nothing
// happens between two steps on its own.
struct Event {
  std::string           what;  // "ui", "send", "download", "callback"...
  uint32_t              id;
  std::vector<uint32_t> words;
};
std::vector<Event>        s_events;
std::vector<std::wstring> s_logs;
// The tests use 0 for an outpost, 1 for a game map and 2 for no map. SetUp puts it back to 1.
uint32_t                  s_map = 1;
bool                      s_busy;
// The completion the client registered last. The double doesn't call it, so a download stays under
// way until a test calls this pointer.
DownloadCallback          s_callback;
uint32_t                  s_callbackLists;

void Sink(int, const wchar_t* text) { s_logs.push_back(text); }

}  // namespace

uint32_t MissionCliGetMap() { return s_map; }
// The payload's shape follows from the message id: two words for a finished feat group, a count
// and a pointer for 0x10000111, and one word for the others. A message without data is recorded
// with no words.
void     FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Event e = {"ui", msgId, {}};
  if (data && (msgId == UI_MSG_FEAT_GROUP_READY))
    e.words = {static_cast<uint32_t*>(data)[0], static_cast<uint32_t*>(data)[1]};
  else if (data && msgId != 0x10000111)
    e.words = {*static_cast<uint32_t*>(data)};
  else if (data) {
    // The payload is two pointer-sized values, the count and then the address of the ids. The ids
    // are copied out, so the test can compare them after the broadcast has returned.
    const uintptr_t* m = static_cast<const uintptr_t*>(data);
    const uint32_t*  ids = reinterpret_cast<const uint32_t*>(m[1]);
    e.words.assign(ids, ids + m[0]);
  }
  s_events.push_back(e);
}
void MissionCliSend(uint32_t bytes, const void* record) {
  const uint32_t* w = static_cast<const uint32_t*>(record);
  // The first word becomes the id and is left out of the words. A 12-byte record {139, 300, 4} is
  // kept as id 139 with words {300, 4}.
  s_events.push_back({"send", w[0], std::vector<uint32_t>(w + 1, w + bytes / 4)});
}
void MissionCliFireworksStart(const uint32_t fileIds[6], uint32_t show) {
  s_events.push_back({"fireworks", show, std::vector<uint32_t>(fileIds, fileIds + 6)});
}
void     MissionCliFireworksStop() { s_events.push_back({"fireworks stop", 0, {}}); }
bool     DownloadIsBusy() { return s_busy; }
uint32_t DownloadRequestFiles(uint32_t count, const uint32_t* ids, uint32_t flags) {
  std::vector<uint32_t> words(ids, ids + count);
  // Only noted, never fetched. The order of the ids is kept because the manifest tests compare it.
  s_events.push_back({"download", flags, words});
  return 0;
}
void DownloadAddCallback(DownloadCallback proc, bool done) {
  s_callback = proc;
  s_callbackLists = done;
  s_events.push_back({"callback", done, {}});
}
void DownloadRemoveCallback(DownloadCallback proc) {
  // Only the registered callback is cleared, but the cancel is recorded either way, so a test can
  // see that the client withdrew it.
  if (s_callback == proc)
    s_callback = nullptr;
  s_events.push_back({"cancel", 0, {}});
}
void DownloadResetTracking() {}
// Every composite brings its id + 1,000,000.
uint32_t CompositeManifest(const uint32_t* compositeIds, uint32_t count, uint32_t* fileIds, uint32_t capacity) {
  // Stops at whichever ends first, the input or the caller's capacity, and returns the number
  // written. Composite 7 gives file 1000007, which the tests can tell from a listed file at sight.
  uint32_t n = 0;
  for (; n < count && n < capacity; ++n)
    fileIds[n] = compositeIds[n] + 1000000;
  return n;
}
// The standard composites' files: two.
void CompositeManifestAll(CArray<uint32_t>* fileIds) {
  fileIds->Add(2000001);
  fileIds->Add(2000002);
}

namespace {

// An incoming message in the unpacked layout.
class Msg {
 public:
  // The id is the first word of the unpacked record, so it goes in before any field. The calls
  // after it must follow the record's field order, since nothing here checks the layout.
  explicit Msg(uint32_t id) { U(id); }
  Msg& U(uint32_t v) { return Raw(&v, 4); }
  Msg& F(float v) { return Raw(&v, 4); }
  Msg& S(const wchar_t* text, uint32_t units) {
    for (uint32_t i = 0; i < units; ++i) {
      // Text fields are 16-bit units whatever the width of wchar_t, and the rest of the field is
      // filled with zeros. A text as long as the field or longer is cut and gets no terminator.
      uint16_t c = i < wcslen(text) ? (uint16_t)text[i] : 0;
      Raw(&c, 2);
    }
    return *this;
  }
  Msg& Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
    return *this;
  }
  Msg& Zero(size_t n) {
    m_bytes.resize(m_bytes.size() + n);
    return *this;
  }
  // Gives the handler's own answer: 1 when the id is one of its messages, 0 when it is not.
  uint32_t Send() const { return MissionCliHandleMore(m_bytes.data()); }

 private:
  std::vector<uint8_t> m_bytes;
};

// 401 {board, a, group, index, value 2, text, names (8 of 40 bytes)}.
uint32_t Feat(uint32_t board, uint32_t group, uint32_t index, const wchar_t* text,
              std::vector<const wchar_t*> names = {}) {
  Msg m(401);
  // The fixed 5 and 77 come back as the entry's value and value2, which the feat test checks.
  m.U(board).U(5).U(group).U(index).U(77).S(text, 64).U((uint32_t)names.size());
  for (const wchar_t* n : names)
    m.S(n, 20);
  // The record has room for eight names whatever the count says, so the unused slots are filled:
  // two names leave 6 * 40 = 240 zero bytes. More than eight names would make the subtraction
  // wrap.
  m.Zero(40 * (8 - names.size()));
  return m.Send();
}

// 412 {key, mission, minutes, 3 values, teams (2 of 132 bytes)}.
uint32_t Observe(uint32_t key, uint32_t teams) {
  Msg m(412);
  // The mission is the low half of the key, and the 30 and the 1, 2, 3 are read back as minutes
  // and values.
  m.U(key).U(key & 0xFFFF).U(30).U(1).U(2).U(3).U(teams);
  for (uint32_t t = 0; t < teams; ++t) {
    // Each team takes 4 + 4 + 28 + 96 = 132 bytes. For the second team the first word is 3, read
    // back as flag 1 and hasTabard 1, the color is 1 + 4 = 5, and the last tabard word is 10 * 2 +
    // 6 = 26.
    m.U(2 | t).U(t + 4);
    for (uint32_t i = 0; i < 7; ++i)
      m.U(10 * (t + 1) + i);
    m.S(t ? L"Blue" : L"Red", 48);
  }
  // Pads to two team slots, so teams must be 0, 1 or 2.
  m.Zero(132 * (2 - teams));
  return m.Send();
}

uint32_t Progress(uint32_t id, const wchar_t* t1, const wchar_t* t2, uint32_t value, float rate, float fraction) {
  // The closing 8 and 9 are valueA and valueB. An empty text is sent as a field of zeros, which
  // the client reports as a null pointer.
  return Msg(415).U(id).S(t1, 122).S(t2, 122).U(value).F(rate).F(fraction).U(8).U(9).Send();
}

uint32_t Phase(uint32_t phase) { return Msg(407).U(phase).Send(); }
uint32_t Data(const std::vector<uint8_t>& bytes) {
  Msg m(405);
  // The true length goes in front and the block is padded to 1,024 bytes, so one call carries at
  // most that much. Longer buffers need several calls within one phase.
  m.U((uint32_t)bytes.size()).Raw(bytes.data(), bytes.size()).Zero(1024 - bytes.size());
  return m.Send();
}
uint32_t Start(uint32_t type, uint32_t mission, uint32_t version) {
  return Msg(406).U(type).U(mission).U(version).Send();
}
uint32_t Versions(std::vector<std::pair<uint32_t, uint32_t>> records) {
  Msg m(414);
  m.U((uint32_t)records.size());
  for (auto& r : records)
    m.U(r.first).U(r.second);
  // The record holds 16 pairs, so at most 16 may be passed.
  m.Zero(8 * (16 - records.size()));
  return m.Send();
}

// A phase buffer of ids (deltas below 255 only).
std::vector<uint8_t> Ids(std::vector<uint32_t> ids) {
  // The buffer starts with the count, whose second byte stays zero, so fewer than 256 ids fit. The
  // first id follows in four bytes, low byte first. The list must not be empty, because the first
  // id is read without a check.
  std::vector<uint8_t> b = {(uint8_t)ids.size(), 0, (uint8_t)ids[0], (uint8_t)(ids[0] >> 8), (uint8_t)(ids[0] >> 16),
                            (uint8_t)(ids[0] >> 24)};
  for (size_t i = 1; i < ids.size(); ++i)
    b.push_back((uint8_t)(ids[i] - ids[i - 1] - 1));
  return b;
}

// Gives each test an archive of its own, a clock that moves only by TimeContextAdvance, and empty
// event and log lists. The client's tables are process-wide, so they are cleared in TearDown and
// not by making a new object.
class MissionCliMoreTest : public testing::Test {
 protected:
  void SetUp() override {
    s_events.clear();
    s_logs.clear();
    s_map = 1;
    s_busy = false;
    s_callback = nullptr;
    LogSinkRegister(Sink);
    // The seed and the fixture's address go into the folder name to keep runs side by side out of
    // each other's archive.
    m_dir = std::filesystem::temp_directory_path() /
            ("mscli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string((uintptr_t)this));
    std::filesystem::create_directories(m_dir);
    m_archive = ArchiveFileOpen((m_dir / "Test.dat").wstring().c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr,
                                nullptr);
    ASSERT_TRUE(m_archive);
    // The cache is opened by file id without naming an archive, so this one must be the default
    // before a manifest is handled.
    FileSetDefaultArchive(m_archive);
    m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_context);
    // The clock starts at the time the cache vectors are measured against, which makes their ages
    // exact. The second number starts the millisecond count that the tests then advance.
    TimeContextStart(kCacheNow, 100000);
    TimeSourceSetContext();
  }
  void TearDown() override {
    // The client is reset first, while archive, property context and test clock still stand,
    // because stopping the manifests can write the cache file. The archive is closed before its
    // folder is removed.
    MissionCliResetMore();
    MissionCliManifestStop();
    TimeSourceSetPlatform();
    PropContextSet(nullptr);
    PropContextDestroy(m_context);
    FileSetDefaultArchive(nullptr);
    HandleClose(m_archive);
    std::filesystem::remove_all(m_dir);
    LogSinkUnregister(Sink);
  }
  // Counts lines over the whole test, since Take leaves the log alone. A later check therefore
  // expects the running total and not what was added since the last one.
  size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : s_logs)
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  std::vector<Event> Take(const char* what) {
    std::vector<Event> out;
    for (const Event& e : s_events)
      if (e.what == what)
        out.push_back(e);
    // Everything is dropped, also the events of other kinds. A step that needs both its "send" and
    // its "ui" events can't get them from two calls.
    s_events.clear();
    return out;
  }
  void WriteCache(const uint8_t* bytes, uint32_t size) {
    // Puts a cache file in place before the client first looks at it, so a test can begin from a
    // given age and mask.
    HFile f = FileOpenId(MANIFEST_CACHE_FILE_ID, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, bytes, size));
    FileClose(f);
  }
  std::vector<uint8_t> ReadCache() {
    HFile f = FileOpenId(MANIFEST_CACHE_FILE_ID, FILE_OPEN_READ, nullptr);
    // A missing file gives an empty vector. Otherwise the bytes are copied out before the buffer
    // is given back and the file closed.
    if (!f)
      return {};
    uint32_t             size = 0;
    const void*          data = FileReadAll(f, &size);
    std::vector<uint8_t> out;
    if (data)
      out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    if (data)
      FileFreeBuffer(f, data);
    FileClose(f);
    return out;
  }
  PropContext*          m_context;
  std::filesystem::path m_dir;
  HArchive              m_archive;
};

TEST_F(MissionCliMoreTest, UnknownIdsAreNotTheirs) {
  // These ids belong to other handlers. The answer 0 is what lets a caller pass the message on.
  EXPECT_EQ(Msg(380).S(L"Name", 20).Send(), 0u);
  EXPECT_EQ(Msg(999).Send(), 0u);
  EXPECT_EQ(Msg(396).U(1).Send(), 0u);
}

TEST_F(MissionCliMoreTest, ConfigurationTablesByNameWithACap) {
  EXPECT_EQ(Msg(388).S(L"MsgQueueFlushMs", 128).U(40).Send(), 1u);
  EXPECT_EQ(Msg(386).S(L"CostumeRefreshFix", 128).U(0).Send(), 1u);
  EXPECT_EQ(Msg(387).S(L"Greeting", 128).S(L"Hello there", 256).Send(), 1u);
  EXPECT_EQ(MissionCliGetNamedValue(L"MsgQueueFlushMs", 16), 40u);
  // Only value table 2 answers the named value.
  EXPECT_EQ(MissionCliGetNamedValue(L"CostumeRefreshFix", 1), 1u);
  // The value set was 0 and the default asked for is 1, so the 0 proves that the entry was found
  // and not defaulted.
  EXPECT_EQ(MissionCliConfigGetValue(MISSION_CONFIG_VALUES1, L"CostumeRefreshFix", 1), 0u);
  EXPECT_EQ(std::wstring(MissionCliConfigGetText(L"Greeting")), L"Hello there");
  Msg(388).S(L"MsgQueueFlushMs", 128).U(41).Send();
  EXPECT_EQ(MissionCliGetNamedValue(L"MsgQueueFlushMs", 16), 41u);
  // 1,024 names at most: a new one beyond is refused, known ones still change.
  for (uint32_t i = 1; i < 1024; ++i)
    MissionCliConfigSetValue(MISSION_CONFIG_VALUES2, (L"Name" + std::to_wstring(i)).c_str(), i);
  // The flush value set above already holds one slot, so the 1,023 names of the loop fill the
  // table to exactly 1,024 without a refusal.
  EXPECT_EQ(Logged(L"full"), 0u);
  Msg(388).S(L"OneTooMany", 128).U(5).Send();
  // The default comes back, so the refused name left nothing behind.
  EXPECT_EQ(MissionCliGetNamedValue(L"OneTooMany", 9), 9u);
  EXPECT_EQ(Logged(L"full"), 1u);
  Msg(388).S(L"Name1023", 128).U(5).Send();
  EXPECT_EQ(MissionCliGetNamedValue(L"Name1023", 9), 5u);
  // The general reset reaches the configuration too, and the default shows again.
  MissionCliResetMore();
  EXPECT_EQ(MissionCliGetNamedValue(L"MsgQueueFlushMs", 16), 16u);
}

TEST_F(MissionCliMoreTest, FeatEntriesGroupsAndRequests) {
  EXPECT_EQ(Feat(300, 4, 2, L"Text", {L"One", L"Two"}), 1u);
  const MissionCliFeatEntry* e = MissionCliFeatGetEntry(300, 4, 2);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->board, 300u);
  EXPECT_EQ(e->value, 5u);
  EXPECT_EQ(e->value2, 77u);
  EXPECT_EQ(std::wstring(e->text), L"Text");
  ASSERT_EQ(e->nameCount, 2u);
  EXPECT_EQ(std::wstring(e->names[1]), L"Two");
  // Name slots beyond the count are null.
  EXPECT_FALSE(e->names[2]);
  // Index 0 lies below the one entry that came and index 3 above it. Both the gap and the end of
  // the group read as null.
  EXPECT_FALSE(MissionCliFeatGetEntry(300, 4, 0));
  EXPECT_FALSE(MissionCliFeatGetEntry(300, 4, 3));
  // A second entry at an index replaces the first (the first is freed).
  Feat(300, 4, 2, L"Again");
  EXPECT_EQ(std::wstring(MissionCliFeatGetEntry(300, 4, 2)->text), L"Again");
  // Not complete: the request goes to the server.
  MissionCliFeatRequest(300, 4);
  auto sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 139u);
  EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{300, 4}));
  Msg(402).U(300).U(4).Send();
  Msg(402).U(301).U(4).Send();  // unknown group: nothing
  // One event for two completions: the second named a group that never got an entry.
  auto ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, UI_MSG_FEAT_GROUP_READY);
  EXPECT_EQ(ui[0].words, (std::vector<uint32_t>{300, 4}));
  // Fresh for a minute: announced at once.
  TimeContextAdvance(59999);
  MissionCliFeatRequest(300, 4);
  EXPECT_EQ(Take("ui").size(), 1u);
  // This makes 60,000 ms since the group was completed. At 59,999 it was still answered from
  // memory, and from here on the server is asked again.
  TimeContextAdvance(1);
  MissionCliFeatRequest(300, 4);
  EXPECT_EQ(Take("send").size(), 1u);
  // An entry for a completed group starts it afresh.
  Feat(300, 4, 0, L"New");
  // The entry at index 2 belonged to the completed round, so it is gone although the new round
  // brought only index 0.
  EXPECT_FALSE(MissionCliFeatGetEntry(300, 4, 2));
  EXPECT_TRUE(MissionCliFeatGetEntry(300, 4, 0));
}

TEST_F(MissionCliMoreTest, FeatGroupsAreCapped) {
  // Fills the cap with 1,024 different groups: boards 0 to 3 with groups 0 to 255 each. A name
  // count of 0 goes with a null name list.
  for (uint32_t i = 0; i < 1024; ++i)
    MissionCliFeatSetEntry(i >> 8, 0, i & 0xFF, 0, 0, L"t", 0, nullptr);
  EXPECT_EQ(Logged(L"full"), 0u);
  Feat(9, 9, 0, L"beyond");
  EXPECT_FALSE(MissionCliFeatGetEntry(9, 9, 0));
  EXPECT_EQ(Logged(L"full"), 1u);
  // Board 0, group 5 came in the loop at i = 5. The cap counts groups, so a known one still takes
  // new entries.
  Feat(0, 5, 1, L"known group");
  EXPECT_TRUE(MissionCliFeatGetEntry(0, 5, 1));
}

TEST_F(MissionCliMoreTest, ObserveListChangesOnlyOnCommit) {
  Observe(0xA1, 2);
  Observe(0xB2, 0);
  // Message 412 only stages. Readers keep seeing the former list, here an empty one, until 413
  // swaps it in.
  EXPECT_EQ(MissionCliObserveGetCount(), 0u);
  EXPECT_EQ(Msg(413).Send(), 1u);
  auto ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, UI_MSG_OBSERVE_LIST);
  ASSERT_EQ(MissionCliObserveGetCount(), 2u);
  const MissionCliObserveRecord* r = MissionCliObserveGetByIndex(0);
  EXPECT_EQ(r->gameKey, 0xA1u);
  EXPECT_EQ(r->minutes, 30u);
  EXPECT_EQ(r->values[2], 3u);
  ASSERT_EQ(r->teamCount, 2u);
  EXPECT_EQ(r->teams[1].colorId, 5u);
  EXPECT_EQ(r->teams[1].flag, 1u);
  EXPECT_EQ(r->teams[1].hasTabard, 1u);
  EXPECT_EQ(r->teams[1].tabard[6], 26u);
  EXPECT_EQ(std::wstring(r->teams[1].name), L"Blue");
  EXPECT_EQ(MissionCliObserveGetByKey(0xB2), MissionCliObserveGetByIndex(1));
  // A game without teams still has its team slots, with null names.
  EXPECT_EQ(MissionCliObserveGetByIndex(1)->teams[0].name, nullptr);
  EXPECT_FALSE(MissionCliObserveGetByKey(0xC3));
  // A commit with nothing staged is an empty list, not a repeat of the last one.
  Msg(413).Send();
  EXPECT_EQ(MissionCliObserveGetCount(), 0u);
  // 256 staged games at most.
  for (uint32_t k = 0; k < 300; ++k)
    Observe(k, 1);
  Msg(413).Send();
  EXPECT_EQ(MissionCliObserveGetCount(), 256u);
  // Games 256 to 299 were refused while staging, 300 - 256 = 44, each with its own line.
  EXPECT_EQ(Logged(L"observe list full"), 44u);
}

TEST_F(MissionCliMoreTest, ObserveRequestsAndGames) {
  MissionCliRequestObserveList();
  auto sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 141u);
  // The wait runs from the request itself, as no answer has come. Within 15 seconds another
  // request is answered by announcing the list at hand.
  TimeContextAdvance(14999);
  MissionCliRequestObserveList();
  auto ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, UI_MSG_OBSERVE_LIST);
  // At 15,000 ms the request goes to the server again.
  TimeContextAdvance(1);
  MissionCliRequestObserveList();
  EXPECT_EQ(Take("send").size(), 1u);
  Observe(0x1234, 1);
  Msg(413).Send();
  s_events.clear();
  MissionCliObserveGame(0x1234);
  MissionCliObserveGame(0x9999);  // not listed: refused
  sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 140u);
  EXPECT_EQ(sent[0].words, std::vector<uint32_t>{0x1234});
  EXPECT_EQ(Logged(L"not listed"), 1u);
}

// 0x1000010B ends a request: once on the server's answer to 140, at once on
// a refusal of an unlisted game; an answer without a request is not one.
TEST_F(MissionCliMoreTest, ObserveRequestEndedOnceAnswered) {
  Observe(0x1234, 1);
  Msg(413).Send();
  s_events.clear();
  // Nothing was asked for yet, so this answer ends no request and the interface hears nothing.
  MissionCliObserveAnswered();
  EXPECT_TRUE(Take("ui").empty());
  MissionCliObserveGame(0x1234);
  EXPECT_TRUE(Take("ui").empty());
  // The first answer ends the pending request and the second finds none, hence one event for two
  // calls.
  MissionCliObserveAnswered();
  MissionCliObserveAnswered();
  auto ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, UI_MSG_OBSERVE_REQUEST_ENDED);
  MissionCliObserveGame(0x9999);
  ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, UI_MSG_OBSERVE_REQUEST_ENDED);
  // The Take before this has emptied the list, so the check covers only what came after it. The
  // lack of a send for the refused game is shown in the test above.
  EXPECT_TRUE(Take("send").empty());
  // A reset forgets the pending request.
  MissionCliObserveGame(0x1234);
  MissionCliResetMore();
  s_events.clear();
  MissionCliObserveAnswered();
  EXPECT_TRUE(Take("ui").empty());
}

TEST_F(MissionCliMoreTest, ProgressBars) {
  EXPECT_EQ(Progress(3, L"Capture", L"", 0xFF, 0.25f, 0.5f), 1u);
  MissionCliProgress p;
  ASSERT_TRUE(MissionCliGetProgress(3, &p));
  EXPECT_EQ(p.id, 3u);
  EXPECT_EQ(std::wstring(p.text1), L"Capture");
  EXPECT_EQ(p.text2, nullptr);
  // The field carries a signed byte: 0xFF is read as -1.
  EXPECT_EQ(p.value, -1);
  EXPECT_EQ(p.valueA, 8u);
  EXPECT_EQ(p.valueB, 9u);
  MissionCliUpdateProgress(1.0f);
  MissionCliGetProgress(3, &p);
  // The rate is per second: 0.5 + 0.25 * 1 = 0.75. Ten more seconds would give 3.25, which is held
  // at 1.
  EXPECT_FLOAT_EQ(p.fraction, 0.75f);
  MissionCliUpdateProgress(10.0f);
  MissionCliGetProgress(3, &p);
  EXPECT_FLOAT_EQ(p.fraction, 1.0f);
  Msg(417).U(3).U(4).F(-2.0f).F(0.5f).U(1).U(2).Send();
  MissionCliUpdateProgress(1.0f);
  MissionCliGetProgress(3, &p);
  // The message set the fraction back to 0.5, and 0.5 - 2 * 1 = -1.5 is held at 0.
  EXPECT_FLOAT_EQ(p.fraction, 0.0f);
  EXPECT_EQ(p.value, 4);
  Msg(418).U(3).S(L"", 122).S(L"Second", 122).Send();
  MissionCliGetProgress(3, &p);
  EXPECT_EQ(p.text1, nullptr);
  EXPECT_EQ(std::wstring(p.text2), L"Second");
  auto ui = Take("ui");
  // One added bar and two changes. The updates by time moved the fraction three times and
  // announced none of it, so a display has to read the fraction itself.
  ASSERT_EQ(ui.size(), 3u);
  EXPECT_EQ(ui[0].id, UI_MSG_PROGRESS_ADDED);
  EXPECT_EQ(ui[1].id, UI_MSG_PROGRESS_CHANGED);
  EXPECT_EQ(ui[2].id, UI_MSG_PROGRESS_CHANGED);
  EXPECT_EQ(ui[2].words, std::vector<uint32_t>{3});
  Msg(416).U(3).Send();
  ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, UI_MSG_PROGRESS_REMOVED);
  EXPECT_FALSE(MissionCliGetProgress(3, &p));
  // A failed query clears the caller's record, so no values of the removed bar stay in it.
  EXPECT_EQ(p.id, 0u);
  EXPECT_EQ(p.text1, nullptr);
}

// Faults: an id above 31, a bar that is not there, a second bar of an id, rates
// and fractions that are not numbers.
TEST_F(MissionCliMoreTest, ProgressFaultsAreDroppedOrReplaced) {
  Progress(32, L"a", L"b", 0, 1, 0);
  Progress(255, L"a", L"b", 0, 1, 0);
  Msg(416).U(7).Send();
  Msg(417).U(7).U(0).F(0).F(0).U(0).U(0).Send();
  Msg(418).U(40).S(L"", 122).S(L"", 122).Send();
  EXPECT_TRUE(Take("ui").empty());
  // Only adding a bar checks the id against 31. The text change for bar 40 is counted below among
  // the bars that aren't there.
  EXPECT_EQ(Logged(L"beyond 31"), 2u);
  EXPECT_EQ(Logged(L"not there"), 3u);
  // The second bar takes the place of the first, which is logged once. Its fraction is not a
  // number and is stored as 0.
  Progress(31, L"First", L"", 0, NAN, INFINITY);
  Progress(31, L"Second", L"", 0, 0.5f, NAN);
  MissionCliProgress p;
  ASSERT_TRUE(MissionCliGetProgress(31, &p));
  EXPECT_EQ(std::wstring(p.text1), L"Second");
  EXPECT_EQ(p.fraction, 0.0f);
  Msg(417).U(31).U(0).F(-INFINITY).F(NAN).U(0).U(0).Send();
  MissionCliGetProgress(31, &p);
  EXPECT_EQ(p.rate, 0.0f);
  EXPECT_EQ(p.fraction, 0.0f);
  // A time step that is not a number, or an enormous one, must leave the fraction a number within
  // 0 to 1. The rate is 0 by now, so it stays at 0.
  MissionCliUpdateProgress(NAN);
  MissionCliUpdateProgress(1e30f);
  MissionCliGetProgress(31, &p);
  EXPECT_EQ(p.fraction, 0.0f);
  EXPECT_EQ(Logged(L"added again"), 1u);
}

TEST_F(MissionCliMoreTest, PhaseBuffersDecodeAsTheScriptSays) {
  for (const PhaseVector& v : kPhase) {
    SCOPED_TRACE(v.name);
    CArray<uint32_t> ids;
    // The last argument bounds the number of ids. Refused buffers are checked by the result alone,
    // and their ids are left unread.
    EXPECT_EQ(MissionCliManDecodePhase(v.bytes, v.size, &ids, 1u << 20), v.ok);
    if (v.ok) {
      EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), std::vector<uint32_t>(v.ids, v.ids + v.idCount));
    }
  }
}

TEST_F(MissionCliMoreTest, CacheFilesLoadAsTheScriptSays) {
  for (const CacheVector& v : kCache) {
    SCOPED_TRACE(v.name);
    MissionManifestCache c;
    bool accepted = MissionCliManParseCache(v.bytes, v.size, kCacheNow, &c);
    // A vector's stamp of 0 marks a file that must be refused. The cache is still filled in that
    // case, with the loaded flag set, so the checks below hold for both outcomes.
    EXPECT_EQ(accepted, v.stamp != 0);
    EXPECT_EQ(c.flags, (v.dirty ? MANIFEST_CACHE_DIRTY : 0u) | MANIFEST_CACHE_LOADED);
    EXPECT_EQ(c.stamp, v.stamp);
    EXPECT_EQ(memcmp(c.mask, v.mask, MANIFEST_MASK_BYTES), 0);
    EXPECT_EQ(memcmp(c.versions, v.versions, sizeof(c.versions)), 0);
    if (!accepted)
      continue;
    // Written back, it loads the same.
    CArray<uint8_t> out;
    MissionCliManWriteCache(&c, &out);
    MissionManifestCache back;
    // Read at its own stamp the file has age 0, so a refusal here could not come from its age.
    ASSERT_TRUE(MissionCliManParseCache(out.Ptr(), out.Count(), c.stamp, &back));
    EXPECT_EQ(memcmp(back.versions, c.versions, sizeof(c.versions)), 0);
    EXPECT_EQ(memcmp(back.mask, c.mask, MANIFEST_MASK_BYTES), 0);
  }
  // The script's fresh file is written byte for byte.
  MissionManifestCache c;
  ASSERT_TRUE(MissionCliManParseCache(kCache[0].bytes, kCache[0].size, kCacheNow, &c));
  CArray<uint8_t> out;
  MissionCliManWriteCache(&c, &out);
  // Guards the file format itself. A round trip alone would miss a change made to both writer and
  // reader.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()),
            std::vector<uint8_t>(kCache[0].bytes, kCache[0].bytes + kCache[0].size));
}

TEST_F(MissionCliMoreTest, ManifestDownloadsFilesAndComposites) {
  Phase(1);
  Data(Ids({100, 101, 103}));
  Phase(0);
  Data(Ids({7, 8}));
  EXPECT_EQ(Start(0, 33, 9), 1u);
  auto downloads = Take("download");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].id, 0x03u);
  // Phase 1 brought files and phase 0 composites. The listed files go as they are, and the
  // composites 7 and 8 follow as 1000007 and 1000008.
  EXPECT_EQ(downloads[0].words, (std::vector<uint32_t>{100, 101, 103, 1000007, 1000008}));
  ASSERT_TRUE(s_callback);
  // Its completion on a game map records the version and reports 134.
  s_callback();
  auto sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 134u);
  // Data without a phase (the phase ends at each start) loses the next start.
  Data(Ids({5}));
  Start(2, 33, 1);
  EXPECT_TRUE(Take("download").empty());
  // The data is dropped when it comes, and the start after it reports the loss, so each of the two
  // lines appears once.
  EXPECT_EQ(Logged(L"without a phase"), 1u);
  EXPECT_EQ(Logged(L"data lost"), 1u);
}

// Only type 0 on an outpost adds the standard composites' files, after the
// listed files and before the listed composites'.
TEST_F(MissionCliMoreTest, OutpostManifestBringsTheStandardComposites) {
  struct Case {
    uint32_t              type, map;
    std::vector<uint32_t> files;
  };
  const Case cases[] = {
      {0, 0, {100, 2000001, 2000002, 1000007}},
      {0, 1, {100, 1000007}},
      {1, 0, {100, 1000007}},
      {3, 0, {100, 1000007}},
  };
  for (const Case& c : cases) {
    s_map = c.map;
    Phase(1);
    Data(Ids({100}));
    Phase(0);
    Data(Ids({7}));
    Start(c.type, 33, 9);
    auto downloads = Take("download");
    ASSERT_EQ(downloads.size(), 1u) << c.type << " " << c.map;
    EXPECT_EQ(downloads[0].words, c.files) << c.type << " " << c.map;
    // Ends the manifest still under way. Otherwise the type 0 of one case would outrank the type 1
    // of a later one and its download would be dropped.
    MissionCliManifestStop();
  }
}

TEST_F(MissionCliMoreTest, ManifestPriorities) {
  auto start = [](uint32_t type) {
    Phase(1);
    Data(Ids({50}));
    Start(type, 1, 1);
  };
  start(0);  // priority 3, under way
  // Forgets the first manifest's own download, so that the check below sees only the two that must
  // be dropped.
  s_events.clear();
  start(1);  // priority 2: dropped
  start(3);  // priority 1: dropped
  EXPECT_TRUE(Take("download").empty());
  start(2);  // equal priority: goes on, reports nothing
  EXPECT_EQ(Take("download").size(), 1u);
  // A type-0 manifest replaces a running type-1 one.
  MissionCliManifestReset();
  start(1);
  s_events.clear();
  start(0);
  // The order matters: the old completion is withdrawn before the new request, so it can't be
  // taken for the new manifest's, and only then is the new one registered.
  EXPECT_EQ(s_events.size(), 3u);
  EXPECT_EQ(s_events[0].what, "cancel");
  EXPECT_EQ(s_events[1].what, "download");
  EXPECT_EQ(s_events[2].what, "callback");
  // Type 3 is dropped while a download is busy.
  MissionCliManifestReset();
  // Here no manifest is running after the reset, so it is the busy download alone that holds type
  // 3 back.
  s_busy = true;
  s_events.clear();
  start(3);
  EXPECT_TRUE(Take("download").empty());
}

// Faults: a phase above 1, a start without a map or of type 4 and above, a
// short buffer, a buffer beyond 1 MiB: the manifest is dropped, logged.
TEST_F(MissionCliMoreTest, ManifestFaultsDropTheManifest) {
  Phase(2);
  EXPECT_EQ(Logged(L"phase 2 dropped"), 1u);
  Phase(1);
  Data(Ids({9}));
  // Map kind 2 belongs to neither outpost nor game. The map is set back at once, so that the next
  // start fails by its type alone.
  s_map = 2;
  Start(0, 1, 1);
  s_map = 1;
  Phase(1);
  Data(Ids({9}));
  Start(4, 1, 1);
  Phase(1);
  Data({1, 0, 5, 0, 0, 0, 254, 0});  // an escape short of its word
  Start(0, 1, 1);
  // None of the three starts asked for a file. Each has its own log line, and each set its phase
  // anew, so no fault hides another.
  EXPECT_TRUE(Take("download").empty());
  EXPECT_EQ(Logged(L"no map"), 1u);
  EXPECT_EQ(Logged(L"unknown type"), 1u);
  EXPECT_EQ(Logged(L"malformed"), 1u);
  Phase(0);
  std::vector<uint8_t> chunk(1024, 0);
  for (uint32_t i = 0; i < 1024; ++i)
    Data(chunk);
  // 1,024 blocks of 1,024 bytes are exactly 1 MiB and still accepted. The single byte after them
  // goes over the limit.
  EXPECT_EQ(Logged(L"beyond"), 0u);
  Data({1});
  EXPECT_EQ(Logged(L"beyond"), 1u);
  // The buffer that grew too large is not used in part: the start downloads nothing.
  Start(2, 1, 1);
  EXPECT_TRUE(Take("download").empty());
  // Afterwards a sound manifest goes through.
  Phase(1);
  Data(Ids({9}));
  Start(2, 1, 1);
  EXPECT_EQ(Take("download").size(), 1u);
}

TEST_F(MissionCliMoreTest, MissionVersionsQueueOnceAndRecordTheCache) {
  // Mission 4 at version 6 is current; 10 and 20 are not; 877 is beyond the table.
  Versions({{4, 0}, {10, 3}, {20, 5}, {877, 1}, {10, 3}});
  EXPECT_EQ(Logged(L"mission 877 beyond"), 1u);
  auto sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 145u);
  // Only one mission is asked for at a time. 20 waits for 10 to finish, and the second mention of
  // 10 adds nothing.
  EXPECT_EQ(sent[0].words, std::vector<uint32_t>{10});
  // The cache file now holds mission 4 as seen (a cache made afresh carries
  // the stamp 0, so it is read at that time).
  std::vector<uint8_t> file = ReadCache();
  MissionManifestCache c;
  ASSERT_TRUE(MissionCliManParseCache(file.data(), (uint32_t)file.size(), 0, &c));
  // One bit per mission, low bit first: mission 4 is bit 4 of byte 0.
  EXPECT_EQ(c.mask[0], 1u << 4);
  // Mission 10's manifest of type 3 comes and completes: recorded, then 20.
  Phase(1);
  Data(Ids({1}));
  Start(3, 10, 3);
  ASSERT_TRUE(s_callback);
  // Drops the events of the start, so that what follows comes from the completion alone.
  s_events.clear();
  s_callback();
  sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 145u);
  EXPECT_EQ(sent[0].words, std::vector<uint32_t>{20});
  file = ReadCache();
  ASSERT_TRUE(MissionCliManParseCache(file.data(), (uint32_t)file.size(), 0, &c));
  EXPECT_EQ(c.versions[10], 3u);
  // Mission 10 is byte 10 / 8 = 1, bit 10 % 8 = 2. The version reported for it was stored along
  // with the bit.
  EXPECT_EQ(c.mask[1], 1u << 2);
  // The queue empty, resuming sends the mask.
  MissionCliManifestResume();
  sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 144u);
  ASSERT_EQ(sent[0].words.size(), 1u + 28u);
  // The first word is the mask's size in bytes, 112, and 28 words of mask follow it. In words the
  // same two missions are bits 4 and 10 of the first one.
  EXPECT_EQ(sent[0].words[0], 112u);
  EXPECT_EQ(sent[0].words[1], (1u << 4) | (1u << 10));
}

TEST_F(MissionCliMoreTest, AStaleCacheFileLosesItsMask) {
  const CacheVector& old = kCache[2];  // 24 hours and one unit
  // The vectors are picked by position, so the name is checked in case the list is reordered.
  ASSERT_STREQ(old.name, "24_hours_and_one_unit");
  WriteCache(old.bytes, old.size);
  MissionCliManifestResume();
  auto sent = Take("send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 144u);
  // Starts at 1 to pass over the size word. The mask must be all zero, as the file is older than
  // 24 hours.
  for (size_t i = 1; i < sent[0].words.size(); ++i)
    EXPECT_EQ(sent[0].words[i], 0u);
  MissionCliManifestStop();  // saves the restamped cache
  std::vector<uint8_t> file = ReadCache();
  MissionManifestCache c;
  ASSERT_TRUE(MissionCliManParseCache(file.data(), (uint32_t)file.size(), kCacheNow, &c));
  EXPECT_EQ(c.stamp, kCacheNow);
  // Age costs the file only its mask. The versions are kept, so missions that are still current
  // need no new download.
  EXPECT_EQ(memcmp(c.versions, old.versions, sizeof(c.versions)), 0);
}

TEST_F(MissionCliMoreTest, ScoresTeamsAndFireworksByMessage) {
  Msg(421).U(2).U(2).U(5000).S(L"Time", 122).U(4).S(L"", 122).U(1).U(2).U(3).Send();
  TimeContextAdvance(1000);
  Msg(424).U(2).U(3000).Send();
  // The 3,000 in the stop message is the time already run and it overrides the client's own 1,000
  // ms: 5,000 - 3,000 = 2,000 are left.
  EXPECT_EQ(MissionCliScoreGetTimer(2), 2000u);
  Msg(423).U(2).U(0).Send();
  TimeContextAdvance(500);
  // Resumed by 423, the timer runs on from the stopped value: 2,000 - 500 = 1,500.
  EXPECT_EQ(MissionCliScoreGetTimer(2), 1500u);
  Msg(422).U(2).Send();
  // A removed timer reads as 0, the same as one that has run out.
  EXPECT_EQ(MissionCliScoreGetTimer(2), 0u);
  Msg(428).U(70).U(0xAB).U(TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_TABARD).U(3).U(6).S(L"Party", 20).Send();
  Msg(428).U(71).U(0xAB).U(TEAM_PARTY_FLAG_ACCOUNT).U(3).U(6).S(L"Other", 20).Send();
  Msg(427).U(71).U(11).U(12).S(L"Acc", 20).Send();
  Msg(429).U(70).U(1).U(2).U(3).U(4).U(5).U(0x606).U(7).U(21).U(22).S(L"Guild", 32).S(L"GT", 6).Send();
  // Parties are listed under their team key in order of arrival, so index 1 of 0xAB is the second
  // one, 71.
  EXPECT_EQ(MissionCliTeamGetParty(0xAB, 1), 71u);
  EXPECT_EQ(MissionCliTeamGetPartyValue(71), 11u);
  EXPECT_EQ(MissionCliTeamGetPartyValue2(70), 22u);
  ASSERT_TRUE(MissionCliPartyGetTabard(70));
  EXPECT_EQ(MissionCliPartyGetTabard(70)[5], 0x606u);
  EXPECT_EQ(std::wstring(MsnTeamGet(70)->guildInfo->tag), L"GT");
  s_events.clear();
  Msg(425).U(3).Send();
  // Action 3 is unknown and does nothing. 1 starts the display and 2 stops it.
  EXPECT_TRUE(s_events.empty());
  Msg(425).U(1).Send();
  Msg(425).U(2).Send();
  ASSERT_EQ(s_events.size(), 2u);
  EXPECT_EQ(s_events[0].what, "fireworks");
  EXPECT_EQ(s_events[0].id, 1u);
  EXPECT_EQ(s_events[0].words, (std::vector<uint32_t>{158346, 277110, 33265, 277110, 277110, 158358}));
  EXPECT_EQ(s_events[1].what, "fireworks stop");
}

}  // namespace

namespace {

TEST_F(MissionCliMoreTest, SkillFilesOfATypeZeroManifestAreAnnounced) {
  MissionCliBuildSkillFiles();
  const ConstSkill* skill = nullptr;
  for (uint32_t s = 0; s < SKILLS && !skill; ++s)
    if (ConstSkillGet(s)->icon > 10)
      skill = ConstSkillGet(s);
  ASSERT_TRUE(skill);
  uint32_t icon = skill->icon;
  Phase(1);
  Data(Ids({icon - 1, icon}));
  Start(0, 5, 1);
  ASSERT_TRUE(s_callback);
  s_events.clear();
  s_callback();
  auto ui = Take("ui");
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].id, 0x10000111u);
  // Two files were downloaded, but only the one known as a skill icon is announced. The map is a
  // game map here, as SetUp left it.
  EXPECT_EQ(ui[0].words, std::vector<uint32_t>{icon});
  // Type 2 and outposts collect none.
  for (auto [type, map] : {std::pair<uint32_t, uint32_t>{2, 1}, {0, 0}}) {
    s_map = map;
    // Cleared so that the callback of the manifest before can't be called in place of one this
    // start failed to register.
    s_callback = nullptr;
    Phase(1);
    Data(Ids({icon}));
    Start(type, 5, 1);
    if (s_callback)
      s_callback();
    EXPECT_TRUE(Take("ui").empty());
  }
}

}  // namespace

namespace {

// A language change forgets which missions were seen and stamps the cache
// now; the end of the connection saves it and clears it in memory.
TEST_F(MissionCliMoreTest, LanguageChangeForgetsTheSeenMissions) {
  WriteCache(kCache[0].bytes, kCache[0].size);  // fresh, with a mask
  MissionCliManifestForgetSeen();
  // Read with no stop in between, so forgetting must write the file at once.
  std::vector<uint8_t> file = ReadCache();
  MissionManifestCache c;
  ASSERT_TRUE(MissionCliManParseCache(file.data(), (uint32_t)file.size(), kCacheNow, &c));
  EXPECT_EQ(c.stamp, kCacheNow);
  for (uint8_t b : c.mask)
    EXPECT_EQ(b, 0u);
  // Only the mask goes. The versions recorded for the files on disk stay valid.
  EXPECT_EQ(memcmp(c.versions, kCache[0].versions, sizeof(c.versions)), 0);
  // A version recorded afterwards is saved at the end of the connection.
  Versions({{3, kCache[0].versions[3]}});
  MissionCliManifestStop();
  file = ReadCache();
  ASSERT_TRUE(MissionCliManParseCache(file.data(), (uint32_t)file.size(), kCacheNow, &c));
  EXPECT_EQ(c.mask[0], 1u << 3);
}

}  // namespace

// The realm's outpost world through the client's tables of every game module
// and these handlers: the realm's mission parts arrive whole.
namespace realmmore {
using namespace gamemsgdesc;

std::vector<uint32_t> s_handled;
std::vector<uint32_t> s_received;

uint32_t Dispatch(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  // Each message is noted before the handler sees it, so s_received has the full order of arrival
  // and s_handled the part these handlers took. The result is 1 for both kinds, as messages of
  // other modules are expected on this connection.
  s_received.push_back(id);
  if (MissionCliHandleMore(msg))
    s_handled.push_back(id);
  return 1;
}

class MissionCliRealmTest : public MissionCliMoreTest {
 protected:
  void SetUp() override {
    // The base comes first: archive, clock and log sink must stand before the realm can send
    // anything that reaches the handlers.
    MissionCliMoreTest::SetUp();
    s_handled.clear();
    // The handlers are registered before the realm is opened and the client connects, so the very
    // first message already finds Dispatch.
    realmtesting::RegisterGameChannel(Dispatch);
    realmtesting::RegisterGameModules(Dispatch);
    RealmAcctReset();
    RealmWorldReset();
    RealmGameRegister();
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  void TearDown() override {
    // The connections close before the base takes down the archive and the clock that the handlers
    // use.
    realmtesting::Close(client, realm);
    MissionCliMoreTest::TearDown();
  }
  void Connect() {
    client = realmtesting::Connect(pipe);
    ASSERT_TRUE(client);
  }
  void Pump() {
    // The fatal check inside a helper ends only the helper, so the test goes on with its own
    // checks after a failed pump.
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  }
  realmtesting::Pipe pipe;
  RealmConn* realm = nullptr;
  MsgConn*   client = nullptr;
};

// The realm's observable games: 141 answered with games of every type, the
// events' kinds and team counts, then the commit; the list changes between
// requests; 140 answered with a message line, accepted for a listed game and
// refused for one that has gone.
TEST_F(MissionCliRealmTest, ObserveListsAndRequests) {
  RealmObserveReset();
  Connect();
  Pump();
  auto ask = [&](std::vector<uint32_t> record) {
    MsgSend(client, (uint32_t)record.size() * 4, record.data());
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client, true));
  };
  // Drops what the outpost sent on connecting, so that the list holds only the answer to this
  // request.
  s_received.clear();
  ask({141});
  ASSERT_FALSE(s_received.empty());
  // The commit must come last, since a game staged after it would wait for the next list.
  EXPECT_EQ(s_received.back(), 413u);
  ASSERT_EQ(MissionCliObserveGetCount(), 15u);
  std::set<uint32_t> types, events, teams;
  for (uint32_t i = 0; i < MissionCliObserveGetCount(); ++i) {
    const MissionCliObserveRecord* r = MissionCliObserveGetByIndex(i);
    types.insert(r->values[0]);
    events.insert(r->values[1]);
    teams.insert(r->teamCount);
  }
  EXPECT_EQ(types, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}));
  EXPECT_EQ(events, (std::set<uint32_t>{0, 3, 12, 25, 100}));
  EXPECT_EQ(teams, (std::set<uint32_t>{0, 1, 2}));
  // The key is copied, because the next commit replaces the list and the record with it.
  const uint32_t first = MissionCliObserveGetByIndex(0)->gameKey;
  ask({141});
  EXPECT_EQ(MissionCliObserveGetCount(), 15u);
  // The count alone would not show a change: one game has gone and another has come, and 15 are
  // left.
  EXPECT_FALSE(MissionCliObserveGetByKey(first));
  EXPECT_TRUE(MissionCliObserveGetByKey(0x0B000100));
  EXPECT_EQ(RealmObserveGames().size(), 15u);
  s_received.clear();
  ask({140, 0x0B000002});
  EXPECT_EQ(s_received, (std::vector<uint32_t>{430, 377}));
  // The key comes from the first list and is gone by now. The realm still notes the request and
  // answers it with a refusal.
  ask({140, first});
  EXPECT_EQ(RealmObserveRequests(), (std::vector<uint32_t>{0x0B000002, first}));
  EXPECT_EQ(Logged(L"accepted"), 1u);
  EXPECT_EQ(Logged(L"refused"), 1u);
  ask({30, 1});
  EXPECT_EQ(Logged(L"automatic observer camera 1"), 1u);
}

TEST_F(MissionCliRealmTest, OutpostWorldMissionParts) {
  Connect();
  Pump();
  // The exact order in which the outpost's messages reach these handlers. A realm message added,
  // dropped or moved among them has to be changed here as well.
  EXPECT_EQ(s_handled, (std::vector<uint32_t>{412, 412, 413, 407, 405, 406, 414, 428, 428, 427, 429, 421, 424, 423,
                                              421, 422, 415, 417, 418, 415, 416}));
  ASSERT_EQ(MissionCliObserveGetCount(), 2u);
  EXPECT_EQ(std::wstring(MissionCliObserveGetByKey(0x0A000001)->teams[1].name), L"Blue Team");
  EXPECT_EQ(MissionCliObserveGetByIndex(1)->teamCount, 0u);
  auto downloads = Take("download");
  ASSERT_EQ(downloads.size(), 1u);
  // The phase, data and start messages of the connection together make one request for one file.
  EXPECT_EQ(downloads[0].words, std::vector<uint32_t>{600001});
  EXPECT_EQ(MissionCliTeamGetParty(0x7E, 1), 2u);
  EXPECT_EQ(MissionCliTeamGetPartyValue(1), 10u);
  EXPECT_EQ(MissionCliTeamGetPartyValue2(2), 21u);
  ASSERT_TRUE(MissionCliPartyGetTabard(2));
  EXPECT_EQ(MissionCliPartyGetTabard(2)[5], 0x106u);
  // The timer was stopped at 1,000 ms of 300,000 and resumed.
  EXPECT_EQ(MissionCliScoreGetTimer(0), 299000u);
  MissionCliProgress p;
  ASSERT_TRUE(MissionCliGetProgress(0, &p));
  EXPECT_EQ(p.value, 3);
  EXPECT_FLOAT_EQ(p.fraction, 0.25f);
  EXPECT_EQ(std::wstring(p.text2), L"Shrine");
  // Bar 1 was added and then removed by the closing 416, so only bar 0 is left.
  EXPECT_FALSE(MissionCliGetProgress(1, &p));
}

}  // namespace realmmore
