// The services start-up runs in the program: the platform layer, the
// download layer, preferences, the game-server client, the diagnostics and
// the subsystems that are present only in their absent form (UI, sound,
// models, composite models).
#include <windows.h>

#include "base/os/exe.h"
#include "base/os/err.h"
#include "base/os/folder.h"
#include "base/os/input.h"
#include "base/os/install.h"
#include "base/os/sysinfo.h"
#include "base/os/thread.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/rand.h"
#include "base/rtl/time.h"
#include "base/services/url.h"
#include "engine/agent/agent.h"
#include "ov/composite/composite.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/model/model.h"
#include "engine/sound/ds/dsdev.h"
#include "engine/sound/fmoddev/fmoddev.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "net/diaglib/win32/diagdlg.h"
#include "net/filecli/fcapi.h"
#include "ov/download/dnapi.h"
#include "ov/download/dnsplash.h"
#include "ov/account/acctcli.h"
#include "ov/char/charmsg.h"
#include "ov/cinematic/cinecli.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/guild/guildcli.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"
#include "ov/comm/commcli.h"
#include "ov/party/partycli.h"
#include "ov/trade/tradecli.h"
#include "ov/main/main.h"
#include "ov/net/cli/gcapi.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/ui.h"
#include "ov/ui/uiframerate.h"

// The constant tables' entries (mainconst.cpp: their header and the graphics
// layer's do not meet in one file).
void MainProductConstProcs(MainProcs* procs);

namespace {

// The product's identifier towards the installer (Games Explorer instance).
constexpr InGameId kProductId = {0x6F76616E, 0x7461, 0x4F31, {0x9A, 0x2D, 0x51, 0x0C, 0x7E, 0x3B, 0x88, 0x14}};

void InitFolders() {
  OsInitFolders();
  // The workers carry the file requests and the event scheduler.
  ExeApiInitialize();
}

void ParamInitWithFiles() {
  // Response files named on the command line are read through the file API.
  FileInstallCmdLineReader();
  ParamInit();
}

bool IsFile(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

MainProcs MakeProcs() {
  MainProcs p = {};
  MainProductConstProcs(&p);
  p.initFolders = InitFolders;
  p.getUserLanguage = OsGetUserLanguage;
  p.urlSetLanguage = UrlSetLanguage;
  p.errSetEmbeddedText = ErrSetEmbeddedText;
  p.logQueueCreate = LogQueueCreate;
  p.logQueueDestroy = LogQueueDestroy;
  p.watchdogStart = [] { ExeWatchdogStart(EXE_WATCHDOG_KEY_CHORD, 0); };
  p.paramInit = ParamInitWithFiles;
  p.installSetup = [](const char* const* texts) { InSetup(texts, kProductId); };
  p.getUserDataPath = InGetUserDataPath;
  p.setDataFolder = InSetDataFolder;
  p.netDiagLogName = NetDiagLogName;
  p.netDiagRun = NetDiagRun;
  p.getInstallPath = InGetInstallPath;
  p.getProgramFile = PathGetProgramFile;
  p.isFile = IsFile;
  p.requireAdministrator = InIsAdministrator;
  p.runInstallChoice = [](const wchar_t* path, bool uninstall, uint32_t flags) {
    return DnSplashRunInstall(path, uninstall, (flags & 1) != 0);
  };
  p.startProgram = [](const wchar_t* path) { OsPatchLaunch(nullptr, 0, path, false); };
  p.removeInstallation = InUninstall;
  p.gcSetAuthServer = GcApiSetAuthServer;
  p.downloadSetEnabled = DownloadSetEnabled;
  p.downloadOpenArchive = DownloadOpenArchive;
  p.prefInit = PrefInit;
  p.prefGetFlag = PrefGetFlag;
  p.prefGetEnum = PrefGetEnum;
  p.prefGetValue = PrefGetValue;
  p.prefGetString = PrefGetString;
  p.isKeyDown = OsInputIsKeyDown;
  p.contextCreate = EventContextCreate;
  p.quit = EventQuit;

  p.setHandler = EventSetHandler;
  p.setMaxFps = EventSetMaxFps;
  p.getFileTime = TimeGetFileTime;
  p.randSeed = RandSeed;
  p.textSetStringCount = TextSetStringCount;
  p.modelSetKeepRecords = ModelSetKeepRecords;
  p.isPlayback = EventIsPlayback;
  p.modelPushRenderMode = ModelPushRenderMode;
  p.modelPushMaxDetail = ModelPushMaxDetail;
  p.getTerritory = InGetTerritory;
  p.setTerritory = InSetTerritory;
  p.downloadStart = DownloadStart;
  p.compositeInit = CompositeInit;
  p.fileServerPort = [] { return (unsigned)FileCliGetPort(); };
  p.gcApiInit = [](unsigned port) {
    if (!GcApiInit(port))
      return false;
    // The game channel's tables, every module's before the first game
    // connection: an unknown message id would close it.
    CharCliStartup();
    AgentMsgRegister();
    AccountCliMsgRegister();
    CineCliMsgRegister();
    GadgetCliMsgRegister();
    GuildCliMsgRegister();
    ItemCliMsgRegister();
    MissionCliMsgRegister();
    PartyCliMsgRegister();
    TradeCliMsgRegister();
    CommCliMsgRegister();
    return true;
  };
  p.uiInitialize = UiInitialize;
  p.sndSetSystem = SndSetSystem;
  p.sndScriptSetVar = SndScriptSetVar;
  p.sndLoadCategories = SndCategoryLoad;
  p.sndEnvLoad = [] {
    wchar_t name[3];
    FileIdToName(175191, name);  // the environment presets
    SndEnvLoad(name);
  };
  p.sndInit = [](uint32_t seed) {
    SndSetOutputDevices(SndFmodDevice(), SndDsDevice());
    // Occlusion asks the map for its line of sight.
    SndSetMapQueries(MapIsCreated, [](const float* from, const float* to, uint32_t flags, float* fraction,
                                      float limit) {
      return MapSightTest({from[0], from[1], from[2]}, {to[0], to[1], to[2]}, flags, fraction, limit);
    });
    SndInit(seed);
  };
  p.uiCreateRoot = [] {
    // The login screen's diagnostics button runs the same diagnostics as "diag".
    AccountSetNetDiag(NetDiagLogName, NetDiagRun);
    UiCreateRoot();
  };
  p.downloadCloseSplash = DownloadCloseSplash;

  p.prefSave = PrefSave;
  p.uiShutdown = UiShutdown;
  p.agentsClear = AgentsClear;
  p.gcApiDestroy = GcApiDestroy;
  p.compositeShutdown = CompositeShutdown;
  p.modelShutdown = ModelShutdown;
  p.sndShutdown = SndShutdown;

  p.downloadShutdown = DownloadShutdown;
  p.restartMediaCenter = OsRelaunchMediaCenter;
  p.restartElevated = InRelaunchElevated;

  p.sndSetAppActive = SndSetAppActive;
  p.uiSetFrameRateCap = UiSetFrameRateCap;
  p.deviceGetMode = [] { return GrDeviceGetMode(nullptr); };
  return p;
}

const MainProcs s_procs = MakeProcs();

}  // namespace

const MainProcs* MainProductProcs() { return &s_procs; }
