// The graphics options page: display mode, refresh rate, multisampling, UI
// scale and one overall quality level, over the advanced graphics page. A
// change that resets the screen is kept only when the player confirms it
// within 15 seconds; a mode the device rejects is rolled back with a notice.
#include <algorithm>
#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "engine/services/postproc/postproc.h"
#include "ov/alert/alert.h"
#include "ov/const/const.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptpage.h"
#include "ov/ui/dialog/uidlg.h"

namespace {

// The level, style and quality counts size the tables below and bound the indices into them. The
// ENUM_, VALUE_ and FLAG_ entries number separate groups of preferences, so equal numbers in
// different groups would not clash.
enum : uint32_t {
  LABEL_LIMIT       = 7,
  TEXT_STYLE_HEADER = 8,
  MS_LEVELS         = 5,
  WINDOW_STYLES     = 3,
  QUALITY_LEVELS    = 4,
  CONFIRM_SECONDS   = 15,
  NOTICE_STYLE      = 0x88020,
  COUNTDOWN_STYLE   = 0x20,
  TEXT_CHARS        = 256,
  // Broadcast 62: the client state changed {previous, new}; state 3 locks
  // full-screen multisampling.
  MSG_CLIENT_STATE  = 62,
  CLIENT_STATE_MS_LOCK = 3,
  // Result bits of an apply.
  APPLY_REJECTED = 1,
  // The bits can occur together. ApplyAndConfirm tests the rejection first, so a rejected change
  // gets the notice and no countdown.
  APPLY_RESETS   = 2,
  // Preferences.
  ENUM_MULTISAMPLE = 1, ENUM_REFLECTIONS = 2, ENUM_SHADER = 3, ENUM_SHADOWS = 4, ENUM_TERRAIN = 5,
  ENUM_UI_SCALE = 6, VALUE_REFRESH = 13, VALUE_TEXTURE_LOD = 22, VALUE_TEX_FILTER = 23, VALUE_BORDERLESS = 38,
  FLAG_POST_PROCESS = 44, FLAG_WINDOWED = 46, FLAG_PLAYER_RES = 82,
  TEXT_EMB_DEVICE_FAILED = 60,
};

// One row of the resolution list. The style counts for windowed rows, the size for full-screen
// ones. The last two fields mark a range in m_refreshRates, which must hold at least one rate.
struct Resolution {
  uint32_t mode, style, width, height, refreshFirst, refreshCount;
};

// A capability of 0 means the level is offered on every device; otherwise its bit must be among
// the device's caps.
struct MsRow {
  uint32_t level, capability, stringId;
};
const MsRow kMultisample[MS_LEVELS] = {
    {0, 0, 1360}, {1, 1024, 1361}, {2, 2048, 1362}, {3, 4096, 1363}, {4, 8192, 100268}};
// Here data and position differ: the first row carries -1. Selection therefore goes by data, and
// the value is cast back to signed when it is read.
const DlgOptListRow kScales[] = {{1397, (uint32_t)-1}, {1396, 0}, {1398, 1}, {1399, 2}};
const uint32_t      kWindowStrings[WINDOW_STYLES] = {1351, 78864, 100267};

// The presets: terrain, reflections, shader, forced filtering, shadows,
// texture level of detail, post-processing, player resolution.
const uint32_t kPresets[QUALITY_LEVELS][8] = {
    {1, 0, 1, 0, 1, 1, 0, 0},
    {2, 1, 2, 0, 2, 0, 0, 0},
    {3, 2, 3, 0, 3, 0, 1, 0},
    {3, 3, 3, 1, 4, 0, 1, 1},
};

bool MultisampleLocked() { return GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_BACKBUFFER_FLAG) != 0; }

// The device holds the real state: ReadDevice copies it into the controls and Apply copies the
// controls back. Commit remembers the list positions last accepted, as user data on the list
// frames, and Revert returns to them. ApplyAndConfirm ties these together: it commits a harmless
// change at once, opens a countdown for one that resets the screen, and reverts a rejected one.
// Quality and scale bypass this path and take effect directly.
class CDlgOptGr : public CDlgOptPage {
 public:
  explicit CDlgOptGr(FrameId frameId) : CDlgOptPage(frameId, LABEL_LIMIT) {}

  void Create(uintptr_t createParam) override;
  void Notify(const FrameNotifyRecord& notify) override;
  bool Message(const FrameMsgHdr* hdr, void* data, void* result, bool* passOn) override;
  void BuildLayout(Ui::CLayout* layout) override;

 private:
  void     BuildResolutions();
  void     FillRefresh(uint32_t entry);
  void     ReadDevice();
  void     UpdateMultiSample();
  void     UpdateScale(bool atCreate);
  uint32_t Apply();
  void     ApplyAndConfirm();
  void     Commit();
  void     Revert(bool fromCountdown);
  void     SetQuality(uint32_t level);
  FrameId  Child(int32_t code) const { return FrameGetChild(m_frameId, code); }

  // Maps a level to its row in the multisampling list. A level that is not offered keeps 0 and so
  // points to the first row.
  uint32_t           m_msListIndex[MS_LEVELS] = {};
  // All rates in one array, addressed through the ranges in m_resolutions. Element 0 is a rate of
  // 0, shared by the windowed rows.
  CArray<uint32_t>   m_refreshRates;
  // Runs parallel to the rows of the resolution list, so a list position is also an index here.
  CArray<Resolution> m_resolutions;
  bool               m_applying = false;  // between an apply and its countdown
};

void CDlgOptGr::Create(uintptr_t) {
  FrameId page = m_frameId;
  m_relayoutPending = 0;
  FrameId header = DlgOptText(page, 10, 0, 1349, L"TxtHeader");
  DlgOptText(page, 1, 0, 1350, L"TxtResolution");
  DlgOptDropList(page, DLG_OPT_GR_CHILD_RESOLUTION, L"DropResolution");
  DlgOptText(page, 2, 0, 1353, L"TxtRefresh");
  DlgOptDropList(page, DLG_OPT_GR_CHILD_REFRESH, L"DropRefresh");
  DlgOptText(page, 3, 0, 1364, L"TxtMultiSample");
  FrameId ms = DlgOptDropList(page, DLG_OPT_GR_CHILD_MULTISAMPLE, L"DropMultiSample");
  DlgOptText(page, 7, 0, 1395, L"TxtScale");
  DlgOptDropList(page, DLG_OPT_GR_CHILD_SCALE, L"DropScale");
  DlgOptText(page, 4, 0, 1357, L"TxtQualityLabel");
  DlgOptText(page, 5, 0, 1358, L"TxtQualityLow");
  DlgOptText(page, 6, CTLTEXT_STYLE_LAYOUT_2, 1359, L"TxtQualityHigh");
  DlgOptSlider(page, DLG_OPT_GR_CHILD_QUALITY, 0, 0, QUALITY_LEVELS - 1, 0, L"SliderQuality");
  FrameCreate(page, 0, DLG_OPT_GR_CHILD_ADVANCED, DlgOptGrAdvProc, 0, L"Advanced");
  FrameRegisterMessage(page, FRAME_MSG_SCALE_CHANGED);
  FrameRegisterMessage(page, MSG_CLIENT_STATE);
  FrameRegisterMessage(page, FRAME_MSG_ROOT_RELAYOUT);
  FrameSetTextStyle(header, TEXT_STYLE_HEADER);

  uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
  // The count before adding is the position of the new row. If the caps have 1024 and 4096 but not
  // 2048, levels 0, 1 and 3 stand at positions 0, 1 and 2, and level 2 keeps 0.
  for (const MsRow& row : kMultisample) {
    m_msListIndex[row.level] = 0;
    if (row.capability && !(caps & row.capability))
      continue;
    m_msListIndex[row.level] = DlgOptItemCount(ms);
    CtlDropListAddItem(ms, TextEncode(row.stringId), row.level);
  }
  UpdateScale(true);
  // The order matters: ReadDevice searches the rows built here, and Commit stores the selections
  // ReadDevice made, so that Revert has a state to return to from the start.
  BuildResolutions();
  ReadDevice();
  Commit();
}

// Fills the scale list once at creation, then adapts it to the screen size whenever the root is
// laid out again.
void CDlgOptGr::UpdateScale(bool atCreate) {
  FrameId list = Child(DLG_OPT_GR_CHILD_SCALE);
  if (atCreate) {
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
    DlgOptFillDropList(list, sizeof(kScales) / sizeof(kScales[0]), kScales);
  }
  // The frame system's scale never follows the display mode by itself.
  bool usable = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH) > 800 && GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT) > 600;
  if (usable || atCreate)
    DlgOptSelectByData(list, (uint32_t)FrameGetUiScaleSetting());
  // On a screen that has become too small the list shows its first row, but the stored scale
  // setting is left as it was.
  if (!usable && !atCreate)
    CtlDropListSetSelection(list, 0);
  FrameEnable(list, usable);
}

// Builds the resolution rows: the three window styles first, then one row for each full-screen
// size. The list frame is not emptied here, so this suits a new list; only Create calls it.
void CDlgOptGr::BuildResolutions() {
  FrameId list = Child(DLG_OPT_GR_CHILD_RESOLUTION);
  m_resolutions.Clear();
  m_refreshRates.Clear();
  m_refreshRates.Add(0u);
  // Style equals position for these rows, and Apply relies on it when it takes the list position
  // as the window style.
  for (uint32_t style = 0; style < WINDOW_STYLES; ++style) {
    m_resolutions.Add(Resolution{GR_MODE_WINDOWED, style, 0, 0, 0, 1});
    CtlDropListAddItem(list, TextEncode(kWindowStrings[style]), 0);
  }
  // Full-screen modes of at least 24 bits and 800 x 600, grouped by size;
  // each kept mode adds its rate to its size, repeats included.
  struct Mode {
    uint32_t width, height, rate;
  };
  CArray<Mode> modes;
  uint32_t     width, height, bits, rate;
  for (unsigned n = 0; GrDeviceEnumMode(0, 0, n, &width, &height, &bits, &rate); ++n)
    if (bits >= 24 && width >= 800 && height >= 600)
      modes.Add(Mode{width, height, rate});
  // Sorting puts equal sizes next to each other, which the grouping below needs, and orders the
  // rates of a size from low to high.
  std::stable_sort(modes.begin(), modes.end(), [](const Mode& a, const Mode& b) {
    return a.width != b.width ? a.width < b.width : a.height != b.height ? a.height < b.height : a.rate < b.rate;
  });
  for (uint32_t i = 0; i < modes.Count();) {
    uint32_t end = i;
    while (end < modes.Count() && modes[end].width == modes[i].width && modes[end].height == modes[i].height)
      ++end;
    // The range start is taken before the group's rates are added. With 800 x 600 at 60 and 75 and
    // 1024 x 768 at 60, the first size gets start 1 and count 2, the second start 3 and count 1;
    // element 0 belongs to the windowed rows.
    m_resolutions.Add(Resolution{GR_MODE_FULLSCREEN, 0, modes[i].width, modes[i].height, m_refreshRates.Count(),
                                 end - i});
    for (uint32_t k = i; k < end; ++k)
      m_refreshRates.Add(modes[k].rate);
    wchar_t size[16];
    StrPrintf(size, 16, L"%u x %u", modes[i].width, modes[i].height);
    CtlDropListAddItem(list, TextEncodeF(1352, TEXT_PARAM_STR1, size, 0), 0);
    i = end;
  }
}

// Refills the refresh list for one resolution row and selects its first, lowest rate. A caller
// that wants another rate must select it after this call.
void CDlgOptGr::FillRefresh(uint32_t entry) {
  FrameId list = Child(DLG_OPT_GR_CHILD_REFRESH);
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  // Row 0 exists as soon as BuildResolutions has run, so it serves for any position out of range.
  if (entry >= m_resolutions.Count())
    entry = 0;
  const Resolution& res = m_resolutions[entry];
  ASSERTMSG(res.refreshCount, "res.refreshCount");
  for (uint32_t i = 0; i < res.refreshCount; ++i) {
    uint32_t rate = m_refreshRates[res.refreshFirst + i];
    // A rate of 0 is shown with a fixed text instead of a number; it is the single row of a
    // windowed entry.
    CtlDropListAddItem(list, rate ? TextEncodeF(1354, TEXT_PARAM_NUM1, rate, 0) : TextEncode(1355), rate);
  }
  CtlDropListSetSelection(list, 0);
  FrameEnable(list, res.mode == GR_MODE_FULLSCREEN);
}

void CDlgOptGr::UpdateMultiSample() {
  FrameId  list = Child(DLG_OPT_GR_CHILD_MULTISAMPLE);
  // The mode may lie outside the known modes, in which case no mode metric is read and level 0 is
  // shown.
  uint32_t mode = GrDeviceGetMode(nullptr);
  uint32_t level = mode < GR_MODES ? GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_MULTISAMPLE) : 0;
  // A level the list does not know shows the first item.
  CtlDropListSetSelection(list, level < MS_LEVELS ? m_msListIndex[level] : 0);
  FrameEnable(list, !(mode == GR_MODE_FULLSCREEN && MultisampleLocked()));
}

// Sets the lists and the quality slider to what the device and the engine report. It does not
// touch the confirmed positions; whoever calls it decides whether to commit.
void CDlgOptGr::ReadDevice() {
  uint32_t mode = GrDeviceGetMode(nullptr);
  uint32_t entry = 0;
  if (mode < GR_MODES) {
    uint32_t w = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_WIDTH);
    uint32_t h = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_HEIGHT);
    uint32_t style = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_BORDERLESS);
    for (uint32_t i = 0; i < m_resolutions.Count(); ++i) {
      const Resolution& r = m_resolutions[i];
      uint32_t          wantStyle = mode == GR_MODE_WINDOWED ? style : 0;
      // A windowed mode matches by style alone, whatever the window's size; a full-screen mode
      // matches by exact size. Without a match, row 0 stays chosen.
      if (r.mode == mode && r.style == wantStyle && (mode == GR_MODE_WINDOWED || (r.width == w && r.height == h))) {
        entry = i;
        break;
      }
    }
  }
  CtlDropListSetSelection(Child(DLG_OPT_GR_CHILD_RESOLUTION), entry);
  // The refresh list must be filled before the rate is looked up, because the position found below
  // counts within this row's range.
  FillRefresh(entry);
  const Resolution& res = m_resolutions[entry];
  uint32_t rate = mode < GR_MODES ? GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_REFRESH_RATE) : 0;
  uint32_t position = 0;
  for (uint32_t i = 0; i < res.refreshCount; ++i) {
    // Repeated rates are kept in the list, so the first equal one is taken.
    if (m_refreshRates[res.refreshFirst + i] == rate) {
      position = i;
      break;
    }
  }
  CtlDropListSetSelection(Child(DLG_OPT_GR_CHILD_REFRESH), position);
  UpdateMultiSample();
  // The quality level is not stored anywhere by this page; it is worked out again from the
  // settings in force, so the slider also follows changes made on the advanced page.
  uint32_t level = DlgOptGrQualityLevel(MapGetPref(MAP_PREF_TERRAIN_QUALITY), PostProcIsInitialised(),
                                        MapGetPref(MAP_PREF_REFLECTIONS), AvGetShadowPref(0));
  DlgOptSetSlider(Child(DLG_OPT_GR_CHILD_QUALITY), 0, QUALITY_LEVELS - 1, level);
}

// Writes the selected display settings to the device and reports what that involved. Each setting
// is compared first, so reapplying the same choice writes nothing and asks for no confirmation.
// Nothing is undone here: on a rejection the changes stay until the caller reverts them.
uint32_t CDlgOptGr::Apply() {
  uint32_t result = 0;
  int32_t  resIndex = CtlDropListGetSelection(Child(DLG_OPT_GR_CHILD_RESOLUTION));
  ASSERTMSG(resIndex >= 0 && (uint32_t)resIndex < m_resolutions.Count(), "resIndex != CTL_DROPLIST_INDEX_NULL");
  const Resolution e = m_resolutions[(uint32_t)resIndex];
  if (e.mode == GR_MODE_FULLSCREEN) {
    if (GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH) != e.width) {
      GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, e.width);
      result |= APPLY_RESETS;
    }
    if (GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT) != e.height) {
      GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, e.height);
      result |= APPLY_RESETS;
    }
    int32_t refreshIndex = CtlDropListGetSelection(Child(DLG_OPT_GR_CHILD_REFRESH));
    ASSERTMSG(refreshIndex >= 0 && (uint32_t)refreshIndex < e.refreshCount, "refreshIndex != CTL_DROPLIST_INDEX_NULL");
    uint32_t rate = m_refreshRates[e.refreshFirst + (uint32_t)refreshIndex];
    if (rate != GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE)) {
      GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, rate);
      PrefSetValue(VALUE_REFRESH, rate);
      result |= APPLY_RESETS;
    }
  } else {
    // A change of window style goes to the device and the preferences but does not count as a
    // reset, so it needs no countdown.
    uint32_t style = (uint32_t)resIndex < WINDOW_STYLES ? (uint32_t)resIndex : 0;
    if (style != GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS)) {
      GrDeviceSetMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, style);
      PrefSetValue(VALUE_BORDERLESS, style);
    }
  }
  if (GrDeviceGetMode(nullptr) != e.mode) {
    GrDeviceSetMode(nullptr, e.mode);
    if (e.mode == GR_MODE_FULLSCREEN)
      result |= APPLY_RESETS;
    else
      PrefSetFlag(FLAG_WINDOWED, 1);
  }
  uint32_t level = 0;
  bool     selected = DlgOptSelectedData(Child(DLG_OPT_GR_CHILD_MULTISAMPLE), &level);
  ASSERTMSG(selected, "multiSampleIndex != CTL_DROPLIST_INDEX_NULL");
  // Compared with the mode that was just chosen, then written to both modes so that switching
  // between them keeps the level. Full screen is left out while it is locked.
  if (level != GrDeviceGetModeMetric(nullptr, e.mode, GR_METRIC_MULTISAMPLE)) {
    GrDeviceSetMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE, level);
    if (!MultisampleLocked())
      GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_MULTISAMPLE, level);
    PrefSetEnum(ENUM_MULTISAMPLE, (int32_t)level);
  }
  // Validation comes last so that it judges the whole combination and not a half-made one.
  if (!GrDeviceValidate(nullptr))
    result |= APPLY_REJECTED;
  return result;
}

void CDlgOptGr::ApplyAndConfirm() {
  FrameId page = m_frameId;
  // Applying can cause the page to be arranged, and Message would then commit the new selections.
  // The mark prevents that until the countdown exists, whose presence takes over the task.
  m_applying = true;
  uint32_t result = Apply();
  // The page may be gone after the device calls. The check uses the local copy of the frame id,
  // since members must not be read once the object is destroyed.
  if (!FrameIsValid(page))
    return;
  if (result & APPLY_REJECTED) {
    // False makes Revert close a countdown that is still open from an earlier change. It applies
    // settings as well, so the page is checked again afterwards.
    Revert(false);
    if (!FrameIsValid(page))
      return;
    // Removes an earlier notice first, as the new one takes the same child code.
    if (FrameId old = Child(DLG_OPT_GR_CHILD_NOTICE))
      FrameDestroy(old);
    wchar_t text[TEXT_CHARS];
    StrCopy(text, TextEncode(1356), TEXT_CHARS);
    FrameId notice = FrameCreate(page, NOTICE_STYLE, DLG_OPT_GR_CHILD_NOTICE, UiCtlMsgDlgProc, 0, nullptr);
    FrameSubclass(notice, UiCtlDlgProc, 0);
    FrameSendMessage(notice, DLG_MSG_MSG_SET_TEXT, text, nullptr);
    FrameSendMessage(notice, DLG_MSG_MSG_SET_OK_TEXT, const_cast<wchar_t*>(TextEncode(23)), nullptr);
  } else if (result & APPLY_RESETS) {
    // One countdown at a time: a further change starts it again and keeps
    // the selections confirmed before the first.
    if (FrameId old = Child(DLG_OPT_GR_CHILD_COUNTDOWN))
      FrameDestroy(old);
    FrameId countdown = FrameCreate(page, COUNTDOWN_STYLE, DLG_OPT_GR_CHILD_COUNTDOWN, DlgTimeoutProc,
                                    (uintptr_t)TextEncode(1373), nullptr);
    FrameSubclass(countdown, UiCtlDlgProc, 0);
    FrameSendMessage(countdown, DLG_MSG_MSG_SET_NO_TEXT, const_cast<wchar_t*>(TextEncode(30)), nullptr);
    FrameSendMessage(countdown, DLG_MSG_MSG_SET_YES_TEXT, const_cast<wchar_t*>(TextEncode(1374)), nullptr);
    // The answer comes back to Notify from this child: yes commits, no reverts.
    DlgTimeoutStart(countdown, CONFIRM_SECONDS);
  } else if (!Child(DLG_OPT_GR_CHILD_COUNTDOWN)) {
    // Nothing is committed while a countdown is open. A multisampling change made meanwhile thus
    // stays unconfirmed and is undone together with the rest if the player declines.
    Commit();
  }
  m_applying = false;
}

// Stores list positions, not values. The refresh position has a meaning only together with the
// stored resolution row, so the three are saved as a set. A negative selection becomes a very
// large number, which Revert treats as out of range.
void CDlgOptGr::Commit() {
  for (int32_t code : {DLG_OPT_GR_CHILD_RESOLUTION, DLG_OPT_GR_CHILD_REFRESH, DLG_OPT_GR_CHILD_MULTISAMPLE}) {
    FrameId list = Child(code);
    FrameSetUserData(list, (uint32_t)CtlDropListGetSelection(list));
  }
}

// Puts the confirmed selections back into the lists and applies them. With fromCountdown set, the
// countdown is left alone, because it is the sender of the notification being handled.
void CDlgOptGr::Revert(bool fromCountdown) {
  if (!fromCountdown)
    if (FrameId countdown = Child(DLG_OPT_GR_CHILD_COUNTDOWN))
      FrameDestroy(countdown);
  FrameId  resolution = Child(DLG_OPT_GR_CHILD_RESOLUTION);
  uint32_t entry = FrameGetUserData(resolution);
  if (entry >= m_resolutions.Count())
    entry = 0;
  CtlDropListSetSelection(resolution, entry);
  // Has to come before the loop: the stored refresh position belongs to the rates of this row, and
  // filling the list resets its selection.
  FillRefresh(entry);
  for (int32_t code : {DLG_OPT_GR_CHILD_REFRESH, DLG_OPT_GR_CHILD_MULTISAMPLE}) {
    FrameId  list = Child(code);
    uint32_t stored = FrameGetUserData(list);
    CtlDropListSetSelection(list, stored < DlgOptItemCount(list) ? stored : 0);
  }
  // The reset bit is ignored, so going back asks for no confirmation. If even these settings are
  // rejected there is nothing further to fall back on, and the program shows an alert and quits.
  if (Apply() & APPLY_REJECTED) {
    LogMsg(2, "Options: the device rejected the confirmed display settings");
    AlertShow(ConstTxtEmbGet(TEXT_EMB_DEVICE_FAILED), 0);
    EventQuit();
  }
}

// Applies one preset row to the running engine and to the preferences, without any confirmation.
// Level 2, for example, sets terrain 3, reflections 2, shader 3, shadows 3 and post-processing on,
// with filtering, texture reduction and player resolution at 0.
void CDlgOptGr::SetQuality(uint32_t level) {
  if (level >= QUALITY_LEVELS) {
    LogMsg(2, "Options: no quality level %u", level);
    return;
  }
  const uint32_t* p = kPresets[level];
  MapSetPref(MAP_PREF_TERRAIN_QUALITY, p[0]);
  PrefSetEnum(ENUM_TERRAIN, (int32_t)p[0]);
  MapSetPref(MAP_PREF_REFLECTIONS, p[1]);
  PrefSetEnum(ENUM_REFLECTIONS, (int32_t)p[1]);
  DlgOptSetBothModes(GR_METRIC_SHADER_QUALITY, p[2]);
  PrefSetEnum(ENUM_SHADER, (int32_t)p[2]);
  DlgOptSetBothModes(GR_METRIC_TEXTURE_FILTER, p[3]);
  PrefSetValue(VALUE_TEX_FILTER, p[3]);
  AvSetShadowPref(0, p[4]);
  PrefSetEnum(ENUM_SHADOWS, (int32_t)p[4]);
  DlgOptSetBothModes(GR_METRIC_TEXTURE_REDUCE, p[5]);
  PrefSetValue(VALUE_TEXTURE_LOD, p[5]);
  if (p[6])
    PostProcInit();
  else
    PostProcShutdown();
  PrefSetFlag(FLAG_POST_PROCESS, p[6]);
  PrefSetFlag(FLAG_PLAYER_RES, p[7]);
  // Runs after the terrain and reflection settings are in place, so that one call takes up the new
  // values.
  MapApplyTerrainPrefs();
  // The advanced page shows the same settings, so it is told to read them again.
  if (FrameId advanced = Child(DLG_OPT_GR_CHILD_ADVANCED))
    FrameSendMessage(advanced, DLG_OPT_GR_ADV_MSG_READ, nullptr, nullptr);
}

void CDlgOptGr::Notify(const FrameNotifyRecord& notify) {
  uint32_t id = notify.notifyId;
  switch (notify.childCode) {
    case DLG_OPT_GR_CHILD_ADVANCED:
      // The advanced page has already applied its change; this page only brings its own controls
      // up to date.
      if (id == DLG_OPT_GR_ADV_NOTIFY_APPLIED)
        ReadDevice();
      break;
    case DLG_OPT_GR_CHILD_COUNTDOWN:
      if (id == DLG_MSG_NOTIFY_YES)
        Commit();
      else if (id == DLG_MSG_NOTIFY_NO)
        Revert(true);
      break;
    case DLG_OPT_GR_CHILD_RESOLUTION:
      if (id == CTL_DROPLIST_NOTIFY_SELECTED && notify.value < m_resolutions.Count()) {
        // Apply reads the refresh list too, so that list must first hold the rates of the new
        // size. Choosing a size therefore starts from its lowest rate.
        FillRefresh(notify.value);
        ApplyAndConfirm();
      }
      break;
    case DLG_OPT_GR_CHILD_REFRESH:
    case DLG_OPT_GR_CHILD_MULTISAMPLE:
      if (id == CTL_DROPLIST_NOTIFY_SELECTED)
        ApplyAndConfirm();
      break;
    case DLG_OPT_GR_CHILD_QUALITY:
      if (id == CTL_SLIDER_NOTIFY_CHANGED)
        SetQuality(notify.value);
      break;
    case DLG_OPT_GR_CHILD_SCALE: {
      FrameId list = Child(DLG_OPT_GR_CHILD_SCALE);
      if (id != CTL_DROPLIST_NOTIFY_SELECTED || notify.value >= DlgOptItemCount(list))
        break;
      // The cast restores the -1 of the first row, which the list keeps as unsigned data.
      int32_t scale = (int32_t)CtlDropListGetItemData(list, notify.value);
      FrameSetUiScale(scale);
      PrefSetEnum(ENUM_UI_SCALE, scale);
      break;
    }
    default:
      break;
  }
}

bool CDlgOptGr::Message(const FrameMsgHdr* hdr, void* data, void*, bool*) {
  switch (hdr->msgId) {
    case FRAME_MSG_ARRANGE:
      // An arrange can follow a change of the display from elsewhere, so the lists are read from
      // the device again. With no change pending, that state also becomes the one to return to.
      ReadDevice();
      // Nothing is confirmed while a change waits for its answer.
      if (!Child(DLG_OPT_GR_CHILD_COUNTDOWN) && !m_applying)
        Commit();
      return true;
    case FRAME_MSG_ROOT_RELAYOUT:
      UpdateScale(false);
      return true;
    case MSG_CLIENT_STATE: {
      const uint32_t* states = static_cast<const uint32_t*>(data);
      // Element 1 is the new state. The lock affects full-screen multisampling, so that list is
      // selected and enabled anew; a message without data is accepted and ignored.
      if (states && states[1] == CLIENT_STATE_MS_LOCK)
        UpdateMultiSample();
      return true;
    }
    default:
      return false;
  }
}

void CDlgOptGr::BuildLayout(Ui::CLayout* layout) {
  using L = Ui::CLayout;
  CLayoutBeginColumn(layout, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, 10, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
  // Child codes as left and right halves of a row. Labels and lists alternate: labels 1 and 2
  // stand over the row {11, 12}, labels 7 and 3 over {15, 13}. The minimum width of 300 on the
  // left half keeps the columns aligned.
  const int32_t pairs[][2] = {{1, 2}, {11, 12}, {7, 3}, {15, 13}};
  for (const auto& pair : pairs) {
    CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
    CLayoutBeginRow(layout, L::PLACE_FILL, L::PLACE_START, true);
    CLayoutAddFrame(layout, pair[0], L::PLACE_START, L::PLACE_START, true)->SetDims(300, 0, L::DIMS_TYPE_MIN);
    CLayoutAddFrame(layout, pair[1], L::PLACE_FILL, L::PLACE_START, true);
    CLayoutEnd(layout);
  }
  CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
  CLayoutAddFrame(layout, 4, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddSpace(layout, 1, L::PLACE_START, L::PLACE_START);
  CLayoutBeginRow(layout, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, 5, L::PLACE_START, L::PLACE_START, true);
  // Placed at the end of the row, so the two quality labels mark the opposite ends of the slider
  // below.
  CLayoutAddFrame(layout, 6, L::PLACE_END, L::PLACE_START, true);
  CLayoutEnd(layout);
  CLayoutAddFrame(layout, DLG_OPT_GR_CHILD_QUALITY, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, DLG_OPT_GR_CHILD_ADVANCED, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutEnd(layout);
}

}  // namespace

int DlgOptGrProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return DlgOptPageProc(hdr, data, result, DlgOptPageNew<CDlgOptGr>);
}
