// Start-up and shut-down against recording doubles of every service: the
// call orders on the main and game threads, the start-up record's layout,
// the sound choice, the installation check and the application-active state.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/os/exe.h"
#include "engine/sound/snd.h"
#include "ov/main/main.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"

namespace {

// Runs start-up, context start, quit and shut-down with doubles that append a line per call to
// s_log and take their answers from s_world. MainStartup ends in the contextCreate double, which
// keeps the handler and a copy of the payload instead of running anything; Start then calls that
// handler on the test's own thread, so the two halves can be checked apart. The tests compare the
// log, whole or filtered by prefix, with the expected calls. State is global, so the fixture's
// SetUp must run before each scenario, and table-driven tests call it again for each row.
std::vector<std::string> s_log;

void Log(const char* format, ...) {
  // vsnprintf cuts a longer line to 511 characters and a terminator, so an oversized path shortens
  // the log entry instead of overrunning the buffer.
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  s_log.push_back(text);
}

std::string Narrow(const wchar_t* text) {
  std::string s;
  // Each unit is cast down to one char, which keeps ASCII intact; test paths and options should
  // stay within it.
  for (; *text; ++text)
    s += (char)*text;
  return s;
}

// What the doubles answer.
struct World {
  // Empty by default, which the check takes as no installation, so most tests pass it without any
  // installer call.
  std::wstring installPath;
  std::wstring programFile = L"C:\\Games\\Orvanta\\Ov.exe";
  // Files the isFile double reports as present; a path must match an entry exactly, including
  // case.
  std::vector<std::wstring> files;
  bool admin = true;
  // The answer of runInstallChoice: 0 starts the installed copy, 1 continues with this one, 2
  // uninstalls and 3 closes.
  int choice = 1;
  bool openArchive = true;
  bool downloadStart = true;
  bool gcApiInit = true;
  bool uiInitialize = true;
  int territory = 2;
  bool keys[3] = {};
  bool playback = false;
  unsigned deviceMode = 0;
  std::wstring prefEmail = L"pref@orvanta.example";
  std::wstring prefCharacter = L"Pref Character";
  uint64_t fileTime = 0x01D2345678ABCDEFull;
  // The started context's handler and payload (start record after the
  // context's start head).
  EventHandler handler = nullptr;
  // Bytes of an EventStart followed directly by the start-up record, the form in which the handler
  // receives them.
  std::vector<uint8_t> payload;
};
World s_world;

// A made-up address used only as an identity: the doubles compare it to show that the same queue
// is passed along, and must not dereference it.
LogQueue* const kQueue = reinterpret_cast<LogQueue*>(0x5151);
const uint32_t kSecured[1] = {};

// The table holds plain function pointers, so the lambdas can capture nothing and must reach their
// state through s_log and s_world.
MainProcs MakeDoubles() {
  // Value-initialisation leaves a procedure without a double null, so a new MainProcs member that
  // start-up calls needs an entry here.
  MainProcs p = {};
  p.initFolders = [] { Log("initFolders"); };
  p.getUserLanguage = []() -> unsigned { return 3; };
  p.urlSetLanguage = [](int language) { Log("urlSetLanguage %d", language); };
  p.txtEmbGet = [](unsigned id) -> const char* {
    // Static, with a row for each id, because the pointers outlive the call and installSetup reads
    // several of them together. Ids must stay below 72.
    static char texts[72][8];
    snprintf(texts[id], sizeof(texts[id]), "t%u", id);
    return texts[id];
  };
  p.errSetEmbeddedText = [](unsigned index, const char* text) { Log("errText %u %s", index, text); };
  p.logQueueCreate = [](uint32_t flags) {
    Log("logQueueCreate %u", flags);
    return kQueue;
  };
  p.logQueueDestroy = [](LogQueue* queue) { Log("logQueueDestroy %d", queue == kQueue); };
  p.watchdogStart = [] { Log("watchdogStart"); };
  p.paramInit = [] { Log("paramInit"); };
  p.installSetup = [](const char* const* texts) { Log("installSetup %s..%s", texts[0], texts[14]); };
  p.getUserDataPath = [](wchar_t* path, unsigned chars) {
    // A failed ASSERT returns from the lambda, which compiles only because the lambda returns
    // void; the path would then stay unwritten.
    ASSERT_EQ(260u, chars);
    wcscpy(path, L"C:\\Users\\P\\Orvanta");
  };
  p.setDataFolder = [](const wchar_t* path) { Log("setDataFolder %s", Narrow(path).c_str()); };
  p.netDiagLogName = []() { return L"NetworkDiag.log"; };
  p.netDiagRun = [](const wchar_t* path) { Log("netDiagRun %s", Narrow(path).c_str()); };
  // The size comes before the buffer here, the reverse of getUserDataPath and getProgramFile.
  p.getInstallPath = [](unsigned chars, wchar_t* path) {
    ASSERT_EQ(260u, chars);
    wcscpy(path, s_world.installPath.c_str());
  };
  p.getProgramFile = [](wchar_t* path, unsigned) { wcscpy(path, s_world.programFile.c_str()); };
  p.isFile = [](const wchar_t* path) {
    for (const std::wstring& f : s_world.files)
      if (f == path)
        return true;
    return false;
  };
  p.requireAdministrator = [] {
    Log("requireAdministrator");
    return s_world.admin;
  };
  p.runInstallChoice = [](const wchar_t* path, bool uninstall, uint32_t flags) {
    Log("installChoice %s %d %u", Narrow(path).c_str(), uninstall, flags);
    return s_world.choice;
  };
  p.startProgram = [](const wchar_t* path) { Log("startProgram %s", Narrow(path).c_str()); };
  p.removeInstallation = [] { Log("removeInstallation"); };
  p.gcSetAuthServer = [](const wchar_t* host) { Log("gcSetAuthServer %s", Narrow(host).c_str()); };
  p.downloadSetEnabled = [](bool enabled) { Log("downloadSetEnabled %d", enabled); };
  p.downloadOpenArchive = [] {
    Log("downloadOpenArchive");
    return s_world.openArchive ? 1 : 0;
  };
  p.prefInit = [] { Log("prefInit"); };
  // Flags 1000 + id, enums 2000 + id, values 3000 + id: each field shows
  // which preference it came from.
  p.prefGetFlag = [](uint32_t pref) { return 1000 + pref; };
  p.prefGetEnum = [](uint32_t pref) { return (int32_t)(2000 + pref); };
  p.prefGetValue = [](uint32_t pref) { return 3000 + pref; };
  // The pointers refer into s_world's strings, so they last only until the string is changed or
  // SetUp replaces the world.
  p.prefGetString = [](uint32_t pref) -> const wchar_t* {
    if (pref == PREF_STRING_EMAIL)
      return s_world.prefEmail.c_str();
    if (pref == PREF_STRING_SECURITY_CHARACTER_NAME)
      return s_world.prefCharacter.c_str();
    return L"";
  };
  p.isKeyDown = [](uint32_t key) { return key < 3 && s_world.keys[key]; };
  // Stands in for creating the game context: nothing runs here, so a test can inspect the
  // main-thread log before calling Start.
  p.contextCreate = [](EventHandler handler, uint32_t bytes, const void* data, const wchar_t* record) {
    Log("contextCreate %u %s", bytes, record ? "record" : "-");
    s_world.handler = handler;
    EventStart start = {s_world.fileTime, 1000, bytes};
    // Head and record are copied into storage that outlives MainStartup, since the handler runs
    // only later, in Start. With the 1,140-byte record the vector holds sizeof(EventStart) + 1140
    // bytes.
    s_world.payload.assign(sizeof(start) + bytes, 0);
    memcpy(s_world.payload.data(), &start, sizeof(start));
    memcpy(s_world.payload.data() + sizeof(start), data, bytes);
    return reinterpret_cast<EventContext*>(0x77);
  };
  p.quit = [] { Log("quit"); };

  p.setHandler = [](uint32_t id, EventHandler handler, int32_t priority) {
    // Handlers are told apart by address; an unexpected one is logged as "?" and so fails the
    // comparison with the expected list.
    const char* name = handler == MainContextDestroy   ? "destroy"
                       : handler == MainOnActivateApp  ? "activate"
                       : handler == MainOnFocusGained  ? "focusGained"
                       : handler == MainOnFocusLost    ? "focusLost"
                       : handler == MainOnTick         ? "tick"
                                                       : "?";
    Log("setHandler %u %s %d", id, name, priority);
  };
  p.setMaxFps = [](uint32_t fps) { Log("setMaxFps %u", fps); };
  p.getFileTime = [] { return s_world.fileTime; };
  // The seeds are left out of the log, so the tests fix only when seeding happens, not its values.
  p.randSeed = [](uint32_t, uint32_t) { Log("randSeed"); };
  p.textSetStringCount = [](uint32_t count, const uint32_t* bits) {
    Log("textSetStringCount %u %d", count, bits == kSecured);
  };
  p.securedTextBits = [] { return kSecured; };
  p.modelSetKeepRecords = [](uint32_t keep) { Log("modelSetKeepRecords %u", keep); };
  p.isPlayback = [] { return s_world.playback; };
  p.modelPushRenderMode = [](int delta) { Log("modelPushRenderMode %d", delta); };
  p.modelPushMaxDetail = [](int delta) { Log("modelPushMaxDetail %d", delta); };
  p.getTerritory = [] { return s_world.territory; };
  p.setTerritory = [](uint32_t territory) { Log("setTerritory %u", territory); };
  p.downloadStart = [](bool installMode, bool image, bool disc, uint32_t spare, uint32_t hostFlags) {
    Log("downloadStart %d %d %d %u %u", installMode, image, disc, spare, hostFlags);
    return s_world.downloadStart ? 1 : 0;
  };
  p.compositeInit = [] { Log("compositeInit"); };
  p.fileServerPort = []() -> unsigned { return 6112; };
  p.gcApiInit = [](unsigned port) {
    Log("gcApiInit %u", port);
    return s_world.gcApiInit;
  };
  p.uiInitialize = [](LogQueue* queue, const void* record) {
    uint8_t head[12];
    // Byte 12 is where the e-mail starts, after three 32-bit words. Its first byte is the low half
    // of the first unit, so "tester" is logged as t.
    memcpy(head, static_cast<const uint8_t*>(record) + 12, sizeof(head));
    Log("uiInitialize %d %c", queue == kQueue, (char)head[0]);
    return s_world.uiInitialize;
  };
  p.sndSetSystem = [](uint32_t system) { Log("sndSetSystem %u", system); };
  p.sndScriptSetVar = [](uint32_t name, uint32_t value) { Log("sndScriptSetVar %08X %u", name, value); };
  p.sndLoadCategories = [] { Log("sndLoadCategories"); };
  p.sndEnvLoad = [] { Log("sndEnvLoad"); };
  p.sndInit = [](uint32_t flags) { Log("sndInit %u", flags); };
  p.uiCreateRoot = [] { Log("uiCreateRoot"); };
  p.downloadCloseSplash = [] { Log("downloadCloseSplash"); };

  p.prefSave = [] { Log("prefSave"); };
  p.uiShutdown = [] { Log("uiShutdown"); };
  p.agentsClear = [](bool advance) { Log("agentsClear %d", advance); };
  p.gcApiDestroy = [] { Log("gcApiDestroy"); };
  p.compositeShutdown = [] { Log("compositeShutdown"); };
  p.modelShutdown = [] { Log("modelShutdown"); };
  p.sndShutdown = [] { Log("sndShutdown"); };

  p.downloadShutdown = [] { Log("downloadShutdown"); };
  p.restartMediaCenter = [] { Log("restartMediaCenter"); };
  p.restartElevated = [] { Log("restartElevated"); };

  p.sndSetAppActive = [](bool active) { Log("sndSetAppActive %d", active); };
  p.uiSetFrameRateCap = [](uint32_t fps) { Log("cap %u", fps); };
  p.deviceGetMode = [] { return s_world.deviceMode; };
  return p;
}
// MainSetProcs keeps the pointer rather than a copy, so the table needs static lifetime.
const MainProcs s_doubles = MakeDoubles();

// The log lines that start with one of the prefixes, in order.
std::vector<std::string> Only(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  // Walking the log in the outer loop keeps the order of the calls, even between lines matched by
  // different prefixes.
  for (const std::string& line : s_log)
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        // Without this, a line matching two prefixes, such as "download" and "downloadStart",
        // would be listed twice.
        break;
      }
  return out;
}

bool Has(const char* prefix) { return !Only({prefix}).empty(); }

// The loops call SetUp by hand between rows, so it has to undo everything a previous row left
// behind; settings made on s_world or through Options must follow it.
struct Main : testing::Test {
  void SetUp() override {
    s_log.clear();
    s_world = World();
    MainResetForTest();
    MainSetProcs(&s_doubles);
    ParamResetForTest();
  }
  void TearDown() override {
    ParamResetForTest();
    // Drops the table after each test, so a test that bypassed SetUp would not silently use these
    // doubles.
    MainSetProcs(nullptr);
  }
  // Fills the real option module. The paramInit double only logs, so MainStartup does not replace
  // what was set here.
  void Options(const wchar_t* line) { ParamInitFrom(line); }
  // Runs the start event of the context start-up created.
  void Start() {
    // Fails when start-up created no context. ASSERT leaves only this helper, so the calling test
    // carries on.
    ASSERT_TRUE(s_world.handler);
    // The size covers the start head as well as the record, matching the payload built by
    // contextCreate.
    EventHdr hdr = {EVENT_FLAG_SOURCE, EVENT_START, (uint32_t)s_world.payload.size(), nullptr, nullptr};
    s_world.handler(&hdr, s_world.payload.data());
  }
  // Calls the quit handler directly instead of looking it up; that it was registered is checked
  // through the "setHandler 6 destroy 0" line.
  void Quit() {
    EventHdr hdr = {EVENT_FLAG_SOURCE, EVENT_QUIT, 0, nullptr, nullptr};
    MainContextDestroy(&hdr, nullptr);
  }
  // Points into the payload vector, so it is valid only until the next contextCreate or SetUp.
  const uint8_t* Record() const { return s_world.payload.data() + sizeof(EventStart); }
};

TEST_F(Main, WholeSequenceRunsEachThreadsStepsInOrder) {
  Options(L"-authsrv 127.0.0.1 -email tester -password secret");
  MainStartup();
  const std::vector<std::string> mainThread = {
      "initFolders",
      "urlSetLanguage 3",
      "errText 0 t42",
      "errText 9 t51",
      "logQueueCreate 0",
      "watchdogStart",
      "paramInit",
      "installSetup t27..t41",
      "setDataFolder C:\\Users\\P\\Orvanta",
      "gcSetAuthServer 127.0.0.1",
      "downloadSetEnabled 1",
      "downloadOpenArchive",
      "prefInit",
      "contextCreate 1140 -",
  };
  // "quit" is among the prefixes although none is expected, so an early stop fails the comparison.
  // Of the error texts only the first and last are listed.
  EXPECT_EQ(mainThread, Only({"initFolders", "urlSet", "errText 0", "errText 9", "logQueue", "watchdog", "paramInit",
                              "installSetup", "setDataFolder", "gcSet", "download", "prefInit", "contextCreate",
                              "quit"}));
  // The remaining error texts are covered by count: indices 0 to 9 take the embedded texts t42 to
  // t51, ten in all.
  EXPECT_EQ(10u, Only({"errText"}).size());

  s_log.clear();
  Start();
  const std::vector<std::string> gameThread = {
      "setHandler 6 destroy 0",
      "setHandler 0 activate 0",
      "setHandler 36 focusGained 0",
      "setHandler 27 focusLost 0",
      "setHandler 1 tick 0",
      "setMaxFps 60",
      "randSeed",
      "textSetStringCount 100298 1",
      "modelSetKeepRecords 1",
      "downloadStart 1 0 0 0 0",  // no installation: install mode
      "compositeInit",
      "gcApiInit 6112",
      "uiInitialize 1 t",  // the record's e-mail reaches the UI
      "sndSetSystem 0",
      "sndLoadCategories",
      "sndEnvLoad",
      "sndInit 0",
      "uiCreateRoot",
      "downloadCloseSplash",
  };
  // Compared unfiltered, unlike the main-thread part, so any added, missing or reordered service
  // call on context start shows up here.
  EXPECT_EQ(gameThread, s_log);

  s_log.clear();
  Quit();
  const std::vector<std::string> quit = {"prefSave",          "uiShutdown",    "agentsClear 1", "gcApiDestroy",
                                         "compositeShutdown", "modelShutdown", "sndShutdown"};
  // The order is part of the contract: preferences are saved before the UI goes down, and agents
  // are cleared before the model and sound layers they may rely on.
  EXPECT_EQ(quit, s_log);

  s_log.clear();
  MainShutdown();
  EXPECT_EQ((std::vector<std::string>{"downloadShutdown", "logQueueDestroy 1", "restartElevated"}), s_log);
}

TEST_F(Main, ExitCreatesNoContextAndShutdownStillDestroysTheLogQueue) {
  Options(L"-exit");
  MainStartup();
  EXPECT_EQ("quit", s_log.back());
  EXPECT_FALSE(Has("contextCreate"));
  EXPECT_FALSE(Has("installSetup"));
  EXPECT_FALSE(Has("downloadOpenArchive"));
  s_log.clear();
  MainShutdown();
  // No downloadShutdown here: the archive was never opened, so shut-down skips that step but still
  // releases the queue made before the options were read.
  EXPECT_EQ((std::vector<std::string>{"logQueueDestroy 1", "restartElevated"}), s_log);
}

TEST_F(Main, DiagRunsTheDiagnosticsAndOpensNoArchive) {
  Options(L"-diag");
  MainStartup();
  // The report path is the user data folder joined with netDiagLogName. The other prefixes are
  // listed to prove that start-up goes no further than the diagnostics.
  EXPECT_EQ((std::vector<std::string>{"netDiagRun C:\\Users\\P\\Orvanta\\NetworkDiag.log", "quit"}),
            Only({"netDiag", "quit", "download", "prefInit", "contextCreate", "requireAdministrator"}));
  s_log.clear();
  MainShutdown();
  EXPECT_FALSE(Has("downloadShutdown"));
}

TEST_F(Main, FailedStepsRequestQuit) {
  // The archive cannot be opened (another copy runs, or a patch took over).
  s_world.openArchive = false;
  MainStartup();
  EXPECT_EQ("quit", s_log.back());
  EXPECT_FALSE(Has("prefInit"));
  EXPECT_FALSE(Has("contextCreate"));
  s_log.clear();
  MainShutdown();
  EXPECT_TRUE(Has("downloadShutdown"));  // its start was recorded

  // The download and update screens end the program, then the game-server client.
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    // Gives each round a fresh world, which also clears the openArchive failure set above.
    SetUp();
    // Exactly one step fails per round: 0 is downloadStart, 1 is gcApiInit and 2 is uiInitialize.
    s_world.downloadStart = failing != 0;
    s_world.gcApiInit = failing != 1;
    s_world.uiInitialize = failing != 2;
    MainStartup();
    // Cleared so that a "quit" found below can only come from the context start.
    s_log.clear();
    Start();
    EXPECT_EQ(failing < 2, Has("quit"));  // a failed UI start-up closes the context itself
    // A failing step stops the ones after it: round 0 never reaches gcApiInit, and round 1 reaches
    // it but not uiInitialize.
    EXPECT_EQ(failing > 0, Has("gcApiInit"));
    EXPECT_EQ(failing > 1, Has("uiInitialize"));
    // Sound, the root and closing the splash come after all three steps, so no round may reach
    // them.
    EXPECT_FALSE(Has("snd"));
    EXPECT_FALSE(Has("uiCreateRoot"));
    EXPECT_FALSE(Has("downloadCloseSplash"));
  }
}

TEST_F(Main, ContextStartOptionsAndTerritory) {
  // Territories 7 and -1 are replaced by a preference, seen as 3021 because the double answers
  // 3000 plus the preference's id; 0 and 6 are kept without a setTerritory call. The playback row
  // pushes the render mode before downloadStart, while -lodfull makes its pushes after it.
  struct Case {
    const wchar_t* options;
    bool playback;
    int territory;
    std::vector<std::string> expected;
  } cases[] = {
      {L"", false, 7, {"setTerritory 3021", "downloadStart 1 0 0 0 0"}},
      {L"", false, -1, {"setTerritory 3021", "downloadStart 1 0 0 0 0"}},
      {L"-image -update -fqdn", false, 6, {"downloadStart 1 1 1 0 1"}},
      {L"-repair", true, 0, {"modelPushRenderMode 1", "downloadStart 1 0 1 0 0"}},
      {L"-lodfull", false, 0, {"downloadStart 1 0 0 0 0", "modelPushMaxDetail 1", "modelPushRenderMode 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.options));
    SetUp();
    Options(c.options);
    s_world.playback = c.playback;
    s_world.territory = c.territory;
    MainStartup();
    s_log.clear();
    Start();
    EXPECT_EQ(c.expected, Only({"setTerritory", "downloadStart", "modelPush"}));
  }
}

TEST_F(Main, SoundOptionsFirstGivenWins) {
  // Each row lists its options in order of precedence, so its first one decides. The three snd
  // options also set a script variable, before the system is chosen; -sndfastbuf alone keeps
  // system 0, the same as with no option.
  struct Case {
    const wchar_t* options;
    std::vector<std::string> expected;
  } cases[] = {
      {L"", {"sndSetSystem 0"}},
      {L"-nosound -mute -dsound -sndasio -sndwinmm -sndfastbuf", {"sndSetSystem 4"}},
      {L"-mute -dsound -sndasio", {"sndSetSystem 3"}},
      {L"-dsound -sndasio -sndfastbuf", {"sndSetSystem 2"}},
      {L"-sndasio -sndwinmm", {"sndScriptSetVar 30027BEA 1", "sndSetSystem 1"}},
      {L"-sndwinmm -sndfastbuf", {"sndScriptSetVar 30311CD0 1", "sndSetSystem 1"}},
      {L"-sndfastbuf", {"sndScriptSetVar 636FFF0F 1", "sndSetSystem 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.options));
    SetUp();
    Options(c.options);
    // Called without MainStartup, so the log holds nothing but the sound choice and can be
    // compared whole.
    MainChooseSound();
    EXPECT_EQ(c.expected, s_log);
  }
}

// Offsets of the record's fields, from its layout.
enum : size_t {
  // Spelled out as numbers instead of taken from MainStartupRecord, because the wire form has
  // 16-bit text units whatever the size of wchar_t.
  kFlags = 0,
  kEax = 4,
  kStereo = 8,
  kEmail = 12,
  // 12 + 256 * 2 = 524. In the same way the password at 540 ends at 1052, and the 20-unit
  // character name ends at 1092.
  kModifiers = 524,
  kPostProcess = 528,
  kGlobalFocus = 532,
  kHardware3d = 536,
  kPassword = 540,
  kCharacter = 1052,
  kReflections = 1092,
  kSoundQuality = 1136,
};

// Assembles a little-endian word byte by byte, independent of alignment and host order. The top
// byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// The text at the offset: its units up to the terminator, and where it ends.
std::string Text(const uint8_t* p, size_t maxUnits, size_t* units = nullptr) {
  std::string s;
  size_t i = 0;
  // Stops at a unit whose two bytes are both zero. A count equal to maxUnits therefore means that
  // no terminator was found.
  for (; i < maxUnits && (p[2 * i] | p[2 * i + 1]); ++i)
    s += (char)p[2 * i];
  if (units)
    *units = i;
  return s;
}

TEST_F(Main, StartupRecordLayout) {
  // Both are longer than the 256-unit fields, and made of different letters so that text spilling
  // into another field would be recognisable.
  const std::wstring longEmail(300, L'e'), longPassword(400, L'p');
  Options((L"-email " + longEmail + L" -password " + longPassword + L" -character Aria").c_str());
  s_world.keys[0] = s_world.keys[1] = s_world.keys[2] = true;
  MainStartup();
  // An ASSERT, because the reads below would run past a shorter payload.
  ASSERT_EQ(sizeof(EventStart) + 1140, s_world.payload.size());
  const uint8_t* r = Record();
  EXPECT_EQ(0u, Word(r + kFlags));
  EXPECT_EQ(1000u + PREF_FLAG_SOUND_EAX, Word(r + kEax));
  EXPECT_EQ(1000u + PREF_FLAG_SOUND_OPTIMIZE_STEREO, Word(r + kStereo));
  size_t units = 0;
  EXPECT_EQ(std::string(255, 'e'), Text(r + kEmail, 256, &units));
  // 300 letters are cut to 255, leaving the last unit of the field for the terminator.
  EXPECT_EQ(255u, units);
  EXPECT_EQ(1u, Word(r + kModifiers));
  EXPECT_EQ(1000u + PREF_FLAG_POST_PROCESS, Word(r + kPostProcess));
  EXPECT_EQ(1000u + PREF_FLAG_SOUND_GLOBAL_FOCUS, Word(r + kGlobalFocus));
  EXPECT_EQ(1000u + PREF_FLAG_SOUND_HARDWARE_3D, Word(r + kHardware3d));
  EXPECT_EQ(std::string(255, 'p'), Text(r + kPassword, 256, &units));
  EXPECT_EQ(255u, units);
  EXPECT_EQ("Aria", Text(r + kCharacter, 20));
  // The last twelve words in wire order. The thousands show which getter was used (1000 flag, 2000
  // enum, 3000 value) and the rest shows the preference, so swapped fields are caught.
  const uint32_t tail[] = {
      2000 + PREF_ENUM_REFLECTIONS,     2000 + PREF_ENUM_SHADOW_QUALITY, 2000 + PREF_ENUM_TERRAIN_QUALITY,
      3000 + PREF_VALUE_TEXTURE_LOD,    1000 + PREF_FLAG_NO_LOD,         3000 + PREF_VALUE_VOL_MASTER,
      3000 + PREF_VALUE_VOL_MUSIC,      3000 + PREF_VALUE_VOL_BACKGROUND, 3000 + PREF_VALUE_VOL_DIALOG,
      3000 + PREF_VALUE_VOL_EFFECT,     3000 + PREF_VALUE_VOL_UI,        3000 + PREF_VALUE_SOUND_QUALITY,
  };
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(tail[i], Word(r + kReflections + 4 * i)) << i;
  // Twelve words starting at 1092 put the last one at 1092 + 44 = 1136, which ends the record at
  // 1140.
  EXPECT_EQ(kSoundQuality, kReflections + 4 * 11);
}

TEST_F(Main, StartupRecordFallsBackToPreferencesAndCutsTexts) {
  // Empty options take the preferences; the character name keeps 19 units.
  s_world.prefCharacter = L"A character name longer than twenty";
  s_world.keys[0] = s_world.keys[2] = true;  // Ctrl is up
  MainStartup();
  const uint8_t* r = Record();
  // This address has 20 units, so its terminator sits at byte 12 + 40 = 52, where the zero check
  // at the end of the test begins.
  EXPECT_EQ("pref@orvanta.example", Text(r + kEmail, 256));
  // The password has no preference to fall back on, so without the option it stays empty.
  EXPECT_EQ("", Text(r + kPassword, 256));
  size_t units = 0;
  EXPECT_EQ("A character name lo", Text(r + kCharacter, 20, &units));
  EXPECT_EQ(19u, units);
  // Two of the three keys are not enough; the word is 1 only when all are held.
  EXPECT_EQ(0u, Word(r + kModifiers));
  // Nothing is left after a text's terminator.
  for (size_t i = kEmail + 2 * 20; i < kModifiers; ++i)
    ASSERT_EQ(0, r[i]) << i;
}

TEST_F(Main, ActiveStateDecidesCapAndSoundFocus) {
  EventHdr hdr = {};
  MainOnTick(&hdr, nullptr);
  MainOnFocusGained(&hdr, nullptr);
  MainOnFocusGained(&hdr, nullptr);  // no change: nothing
  MainOnTick(&hdr, nullptr);
  MainOnFocusLost(&hdr, nullptr);
  MainOnTick(&hdr, nullptr);
  // A tick sends the cap again even when nothing changed, whereas the sound system is told only on
  // a real change. Cap 0 means none, so the UI's own applies.
  EXPECT_EQ((std::vector<std::string>{"cap 60", "sndSetAppActive 1", "cap 0", "cap 0", "sndSetAppActive 0",
                                      "cap 60", "cap 60"}),
            s_log);

  // Activation counts in full screen only.
  s_log.clear();
  // The activation event's payload is read through a pointer to a 32-bit word, non-zero for
  // active.
  const uint32_t on = 1, off = 0;
  // Any mode other than 0 stands for not being full screen, so the activation below must change
  // neither the state nor the log.
  s_world.deviceMode = 2;
  MainOnActivateApp(&hdr, &on);
  EXPECT_TRUE(s_log.empty());
  EXPECT_FALSE(MainIsActive());
  s_world.deviceMode = 0;
  MainOnActivateApp(&hdr, &on);
  EXPECT_TRUE(MainIsActive());
  MainOnActivateApp(&hdr, &off);
  EXPECT_EQ((std::vector<std::string>{"sndSetAppActive 1", "cap 0", "sndSetAppActive 0", "cap 60"}), s_log);
}

TEST_F(Main, InstallationCheck) {
  const wchar_t* installed = L"C:\\Program Files\\Orvanta\\Ov.exe";
  const wchar_t* elsewhere = L"D:\\Copy\\Ov.exe";
  // Rows that should pass without asking use choice 3, which would stop the program if it were
  // consulted. The installed copy is recognised regardless of case, and an Ov.dat beside the
  // program counts as installed too. With -uninstall neither shortcut applies: the choice is shown
  // and isInstalled stays 0, even when running from the installed path.
  struct Case {
    const char* what;
    const wchar_t* installPath;
    const wchar_t* self;
    bool archiveBeside;  // D:\Copy\Ov.dat
    bool installedExists;
    const wchar_t* options;
    bool admin;
    int choice;
    bool goOn;
    uint32_t isInstalled;
    std::vector<std::string> calls;
  } cases[] = {
      {"no installation", L"", elsewhere, false, false, L"", true, 3, true, 0, {}},
      {"not an .exe", installed, L"D:\\Copy\\Ov.exe.tmp", false, false, L"", false, 3, true, 0, {}},
      {"the installed copy", installed, L"c:\\program files\\orvanta\\OV.EXE", false, false, L"", false, 3, true, 1,
       {}},
      {"archive beside", installed, elsewhere, true, false, L"", false, 3, true, 1, {}},
      {"no rights", installed, elsewhere, false, false, L"", false, 1, false, 0, {"requireAdministrator"}},
      {"use installed", installed, elsewhere, false, true, L"", true, 0, false, 0,
       {"requireAdministrator", "installChoice C:\\Program Files\\Orvanta\\Ov.exe 0 0",
        "startProgram C:\\Program Files\\Orvanta\\Ov.exe"}},
      {"installed missing", installed, elsewhere, false, false, L"", true, 0, true, 0,
       {"requireAdministrator", "installChoice C:\\Program Files\\Orvanta\\Ov.exe 0 0"}},
      {"continue here", installed, elsewhere, false, false, L"", true, 1, true, 0,
       {"requireAdministrator", "installChoice C:\\Program Files\\Orvanta\\Ov.exe 0 0"}},
      {"uninstall", installed, installed, false, true, L"-uninstall", true, 2, false, 0,
       {"requireAdministrator", "installChoice C:\\Program Files\\Orvanta\\Ov.exe 1 0", "removeInstallation"}},
      {"closed", installed, elsewhere, true, false, L"-uninstall", true, 3, false, 0,
       {"requireAdministrator", "installChoice C:\\Program Files\\Orvanta\\Ov.exe 1 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Options(c.options);
    s_world.installPath = c.installPath;
    s_world.programFile = c.self;
    if (c.archiveBeside)
      s_world.files.push_back(L"D:\\Copy\\Ov.dat");
    // Decides what choice 0 does: with the file present it is started and this copy stops; without
    // it the check goes on with this copy.
    if (c.installedExists)
      s_world.files.push_back(installed);
    s_world.admin = c.admin;
    s_world.choice = c.choice;
    EXPECT_EQ(c.goOn, MainInstallCheck(0));
    EXPECT_EQ(c.isInstalled, MainIsInstalled());
    // The whole log is compared, so an empty list proves that neither administrator rights nor a
    // choice was requested.
    EXPECT_EQ(c.calls, s_log);
  }
}

TEST_F(Main, InstallationCheckStopsOnAnUnknownChoice) {
  s_world.installPath = L"C:\\Program Files\\Orvanta\\Ov.exe";
  s_world.programFile = L"D:\\Copy\\Ov.exe";
  // One past the handled answers 0 to 3.
  s_world.choice = 4;
  // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
  // so the fatal error does not end the test run.
  EXPECT_DEATH(MainInstallCheck(0), "No valid case for switch variable 'inst'");
}

}  // namespace
