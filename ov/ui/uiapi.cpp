// The UI's start-up and shut-down on the game thread, and its copy of the
// start-up record.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "engine/services/postproc/postproc.h"
#include "ov/download/dnapi.h"
#include "ov/main/main.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/uiicon.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidevice.h"
#include "ov/ui/uilang.h"
#include "ov/ui/uistartconst.h"

namespace {

// Preferences by id (their table's order).
enum : uint32_t {
  kValueCameraRotationSpeed = 37,
  kFlagLanguageAudioMatchText = 19,
};



constexpr uint32_t kEventDriverError = EVENT_DEVICE_LOST;
constexpr uint32_t kShaderDisableMask = 0xC08000;
constexpr uint32_t kModelEffectsFile = 206255;
constexpr uint32_t kInlineImageFile = 192402;
constexpr uint32_t kFormFile = 96337;

// How far start-up came: shut-down undoes exactly these.
enum Stage : uint32_t {
  STAGE_NONE,
  STAGE_CONTEXT,     // the UI context (district counts, game-UI context)
  STAGE_DRIVER,      // the driver-error handler
  STAGE_FRAME,       // the frame system on the default device
  STAGE_SOUND,       // the sound system has the device window
  STAGE_POSTPROCESS, // post-processing and impostors started
  STAGE_READY,       // inline image set, forms loaded
};

Stage             s_stage = STAGE_NONE;
MainStartupRecord s_record;
// The graphics layer's default device holds no reference of its own: the UI
// keeps the device until it shuts down.
HGrDevice s_device;

// The record's 1,140 bytes: 32-bit words and 16-bit text units, little
// endian, in field order; texts are kept terminated.
struct RecordReader {
  const uint8_t* at;
  uint32_t Word() {
    const uint32_t v = (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
    at += 4;
    return v;
  }
  template <size_t N>
  void Text(wchar_t (&out)[N]) {
    for (size_t i = 0; i < N; ++i, at += 2)
      out[i] = (wchar_t)(at[0] | at[1] << 8);
    out[N - 1] = 0;
  }
};

void ReadRecord(const void* bytes, MainStartupRecord* r) {
  RecordReader in = {static_cast<const uint8_t*>(bytes)};
  r->flags = in.Word();
  r->soundEax = in.Word();
  r->soundOptimizeStereo = in.Word();
  in.Text(r->email);
  r->modifierKeys = in.Word();
  r->postProcess = in.Word();
  r->soundGlobalFocus = in.Word();
  r->soundHardware3d = in.Word();
  in.Text(r->password);
  in.Text(r->securityCharacterName);
  for (uint32_t* field : {&r->reflections, &r->shadowQuality, &r->terrainQuality, &r->textureLod, &r->noLod,
                          &r->volMaster, &r->volMusic, &r->volBackground, &r->volDialog, &r->volEffect, &r->volUi,
                          &r->soundQuality})
    *field = in.Word();
  ASSERT(in.at == static_cast<const uint8_t*>(bytes) + MAIN_STARTUP_RECORD_BYTES);
}

void OnDriverError(const EventHdr*, const void*) {
  UiGetDeviceProcs().alertShow(UiConstTxtEmb(58), 6);
  LogMsg(2, "Driver internal error encountered.");
  EventContextClose();
}

void RegisterFonts() {
  uint32_t first[UI_FONT_RANGES], last[UI_FONT_RANGES];
  UiConstFontRanges(first, last);
  FrameFontRange charRanges[UI_FONT_RANGES];
  for (uint32_t i = 0; i < UI_FONT_RANGES; ++i)
    charRanges[i] = {first[i], last[i]};
  for (uint32_t i = 0; i < UiConstFontCount(); ++i) {
    UiFontRow f;
    UiConstFont(i, &f);
    FrameRegisterFont(f.face, f.sizeStep, f.variant, f.flag, GrPoint2{(float)f.height, (float)f.heightAlt},
                      UI_FONT_RANGES, f.files, charRanges);
  }
}

void RegisterTextStyles() {
  for (uint32_t i = 0; i < UiConstTextStyleCount(); ++i) {
    UiTextStyleRow s;
    UiConstTextStyle(i, &s);
    const uint32_t color = 0xFF000000u | (uint32_t)s.red << 16 | (uint32_t)s.green << 8 | s.blue;
    FrameSetTextStyleData(i, s.font, s.flags, color, s.name);
  }
}

void SetInlineImage() {
  wchar_t name[3];
  FileIdToName(kInlineImageFile, name);
  static const float kPairs[8] = {16, 16, 0, 0, 16, 16, 0, 3};
  CtlTextMlSetInlineImage(name, kPairs);
}

void ApplySoundSettings() {
  SndSetMasterVolume((float)s_record.volMaster / 100.0f);
  SndSetTypeVolume(3, (float)s_record.volMusic / 100.0f);
  SndSetTypeVolume(0, (float)s_record.volBackground / 100.0f);
  SndSetTypeVolume(1, (float)s_record.volEffect / 100.0f);
  SndSetTypeVolume(4, (float)s_record.volDialog / 100.0f);
  SndSetTypeVolume(2, (float)s_record.volUi / 100.0f);
  SndSetQuality(s_record.soundQuality);
  SndSetForceStereo(s_record.soundOptimizeStereo != 0);
  SndSetHardwareAcceleration(s_record.soundHardware3d != 0);
  SndSetEnvironmentEffects(s_record.soundEax != 0);
  SndSetPlayInBackground(s_record.soundGlobalFocus != 0);
}

bool Fail(HGrDevice device) {
  if (device)
    UiGetDeviceProcs().release(device);
  EventContextClose();
  return false;
}

// The preferences reach the frame system through these: their broadcasts
// (window placements, values) and the key map as the key remap table.
void PrefBroadcast(uint32_t msg, void* data) { FrameBroadcastMessage(msg, data, nullptr); }

// The forms of the form file. A file that cannot be read (absent, or found
// corrupt in the archive, which hands it to the file client to download
// again) is fetched from the file server while start-up waits, then read
// again; without it the root shows an error box (UiCreateRoot).
bool s_formsMissing;

void LoadForms(const wchar_t* name) {
  s_formsMissing = false;
  if (FrameLoadForms(name) && FrameFormExists(L"SCREEN"))
    return;
  constexpr uint32_t kWaitMs = 60000;
  if (!DownloadIsEnabled() || !DownloadWaitFiles(1, &kFormFile, kWaitMs)) {
    LogMsg(2, "Ui: form file %#x could not be downloaded", kFormFile);
  } else {
    LogMsg(1, "Ui: form file %#x downloaded again", kFormFile);
    FrameLoadForms(name);
  }
  s_formsMissing = !FrameFormExists(L"SCREEN");
}
const PrefFrameProcs kPrefFrameProcs = {PrefBroadcast, FrameSetKeyRemapTable};

}  // namespace

// ---------------------------------------------------------------------------
// Start-up and shut-down.

bool UiInitialize(LogQueue*, const void* startupRecord) {
  UiContextCreate();
  s_stage = STAGE_CONTEXT;
  ReadRecord(startupRecord, &s_record);

  const UiDeviceProcs& procs = UiGetDeviceProcs();
  UiDeviceSettings settings;
  procs.readSettings(&settings);
  const UiDeviceSettings stored = settings;
  HGrDevice device = UiDeviceCreate(&settings, s_record.modifierKeys != 0);
  if (!device) {
    LogMsg(2, "Ui: no graphics device");
    procs.alertShow(UiConstTxtEmb(59), 1);
    procs.writeSettings(stored, settings);
    return Fail(nullptr);
  }
  const bool cardAccepted = UiVideoCardCheck(device, &settings.lastDevice);
  procs.writeSettings(stored, settings);
  if (!cardAccepted)
    return Fail(device);

  s_device = device;
  EventSetHandler(kEventDriverError, OnDriverError, 0);
  s_stage = STAGE_DRIVER;
  procs.setDefault(device);
  if (ParamGetFlag(PARAM_FLAG_NOSHADERS))
    procs.disableCaps(device, kShaderDisableMask);
  FrameInit(device);
  PrefSetFrameProcs(&kPrefFrameProcs);
  s_stage = STAGE_FRAME;

  UiLanguageChooseStart(PrefGetValue(PREF_VALUE_LANGUAGE), UI_LANGUAGE_TEXT);
  const uint32_t audio = PrefGetFlag(kFlagLanguageAudioMatchText) ? PrefGetValue(PREF_VALUE_LANGUAGE)
                                                                   : PrefGetValue(PREF_VALUE_LANGUAGE_AUDIO);
  UiLanguageChooseStart(audio, UI_LANGUAGE_AUDIO);
  UiLanguageRegisterStringFiles();
  FrameSetUiScale(PrefGetEnum(PREF_ENUM_UI_SCALE));

  SndSetWindow(procs.getWindow(device));
  s_stage = STAGE_SOUND;

  if (ParamGetFlag(PARAM_FLAG_NOUI)) {
    FrameShowUi(false);
    AvActivate();
  }
  FrameSetKeyRemapTable(UiConstKeyCount(), UiConstKeyMap());
  if (s_record.postProcess)
    PostProcInit();
  s_stage = STAGE_POSTPROCESS;
  MapSetPref(1, s_record.reflections);
  MapSetPref(2, s_record.terrainQuality);
  MapSetPref(3, s_record.noLod != 0);
  MapApplyTerrainPrefs();
  GmCamSetFovDegrees((float)PrefGetValue(PREF_VALUE_CAMERA_FOV));
  GmCamSetSensitivity((float)PrefGetValue(kValueCameraRotationSpeed) / 100.0f);
  AvSetShadowPref(0, s_record.shadowQuality);
  ApplySoundSettings();
  for (unsigned mode : {GR_MODE_WINDOWED, GR_MODE_FULLSCREEN})
    procs.setMetric(nullptr, mode, GR_METRIC_TEXTURE_REDUCE, s_record.textureLod);

  ModelImpostorInitialize();
  wchar_t name[3];
  FileIdToName(kModelEffectsFile, name);
  ModelEffectsInitialize(name);
  RegisterFonts();
  RegisterTextStyles();
  SetInlineImage();
  FileIdToName(kFormFile, name);
  LoadForms(name);
  s_stage = STAGE_READY;
  LogMsg(0, "Ui: started, mode %u, text language %u", procs.getMode(nullptr), UiLanguageGet(UI_LANGUAGE_TEXT));
  return true;
}

void UiShutdown() {
  if (s_stage >= STAGE_READY)
    CtlTextMlSetInlineImage(nullptr, nullptr);
  if (s_stage >= STAGE_DRIVER)
    EventRemoveHandler(kEventDriverError, OnDriverError);
  if (s_stage >= STAGE_SOUND)
    SndSetWindow(nullptr);
  if (s_stage >= STAGE_POSTPROCESS) {
    PostProcShutdown();
    ModelImpostorShutdown();
  }
  if (s_stage >= STAGE_FRAME) {
    PrefSetFrameProcs(nullptr);
    FrameShutdown();
  }
  UiIconReleaseAll();
  if (s_device) {
    UiGetDeviceProcs().release(s_device);
    s_device = nullptr;
  }
  if (s_stage >= STAGE_CONTEXT)
    UiContextDestroy();
  s_stage = STAGE_NONE;
}

const MainStartupRecord* UiGetStartupRecord() { return &s_record; }

bool UiFormsMissing() { return s_formsMissing; }
