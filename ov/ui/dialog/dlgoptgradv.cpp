// The advanced graphics page inside the graphics page: each quality setting
// on its own, applied to the map, the agent view, post-processing and the
// device at once and stored in the preferences; the graphics page re-reads
// the device after each apply.
#include <initializer_list>

#include "engine/agent/agent.h"
#include "engine/controls/controls.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/text/text.h"
#include "engine/services/postproc/postproc.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/dlgoptpage.h"
#include "ov/ui/uiframerate.h"

namespace {

// Fills a page of drop lists, check boxes, a gamma slider and a button from live state and writes
// them back on each change. Create makes the controls and ends in Read, which copies device, map,
// agent and preference values into them. A user action reaches Notify, which calls Apply to push
// the controls out, store them and notify the parent. Gamma, shader quality, texture and vsync are
// written only if their bit in m_dirty is set, so Notify sets the bit before it calls Apply, and
// Apply clears it. AutoDetect changes only controls and pending state, and needs an Apply after
// it.
enum : uint32_t {
  LABEL_LIMIT       = 14,
  TEXT_STYLE_HEADER = 8,
  LABEL_STYLE       = CTLTEXT_STYLE_LAYOUT_4,
  LABEL_COLOR       = 0xFFFFEAB8,
  BUTTON_STYLE      = 0x220000,
  GAMMA_MAX         = 1000,
  GAMMA_ONE         = 0x10000,
  FPS_LIMITS        = 4,
  // Preferences.
  ENUM_REFLECTIONS = 2, ENUM_SHADER = 3, ENUM_SHADOWS = 4, ENUM_TERRAIN = 5, ENUM_FPS = 7,
  VALUE_GAMMA = 8, VALUE_TEXTURE_LOD = 22, VALUE_TEX_FILTER = 23,
  FLAG_POST_PROCESS = 44, FLAG_VSYNC = 65, FLAG_PLAYER_RES = 82, FLAG_NO_LOD = 84,
  // Settings written only when changed.
  DIRTY_GAMMA = 1, DIRTY_SHADER = 2, DIRTY_TEXTURE = 4, DIRTY_VSYNC = 8, DIRTY_ALL = 15,
  // What post-processing needs of the device.
  CAPS_PROGRAM_MATERIALS = 0x200, CAPS_POST_A = 0x4000, CAPS_POST_B = 0x80000,
  VIDEO_MEMORY_POST = 0x2000000,
};

const DlgOptListRow kTerrain[] = {{1389, 1}, {1390, 2}, {1391, 3}};
const DlgOptListRow kReflections[] = {{1384, 0}, {1385, 1}, {1386, 2}, {1387, 3}};
// The data falls as the rows go down: the first row writes 2 to GR_METRIC_TEXTURE_REDUCE and the
// last writes 0. A row number therefore can't stand in for the data here.
const DlgOptListRow kTexture[] = {{1407, 2}, {1408, 1}, {1409, 0}};
const DlgOptListRow kShadows[] = {{1401, 0}, {1402, 1}, {1403, 2}, {1404, 3}, {100274, 4}};
const DlgOptListRow kShader[] = {{44169, 1}, {44170, 2}, {44171, 3}};
const DlgOptListRow kFps[] = {{1360, 0}, {78866, 1}, {78867, 2}, {78868, 3}};

// One labelled drop list: the child codes of its label and list, the label's string, the items and
// the frame names. The rows pointer borrows one of the static tables above.
struct ListRow {
  int32_t              label, list;
  uint32_t             labelString;
  const DlgOptListRow* rows;
  uint32_t             count;
  const wchar_t *      labelName, *listName;
};
// Expands to two initializers, the pointer and the count of a ListRow. It needs the array itself,
// since sizeof on a pointer would give a wrong count.
#define ROWS(t) t, (uint32_t)(sizeof(t) / sizeof(t[0]))
const ListRow kLists[] = {
    {1, DLG_OPT_ADV_CHILD_TERRAIN, 1388, ROWS(kTerrain), L"TxtTerrainQlty", L"CboTerrainQlty"},
    {2, DLG_OPT_ADV_CHILD_REFLECTIONS, 1383, ROWS(kReflections), L"TxtReflectQlty", L"CboReflectQlty"},
    {3, DLG_OPT_ADV_CHILD_TEXTURE, 1406, ROWS(kTexture), L"TxtTextureQlty", L"CboTextureQlty"},
    {4, DLG_OPT_ADV_CHILD_SHADOWS, 1400, ROWS(kShadows), L"TxtShadowQlty", L"CboShadowQlty"},
    {5, DLG_OPT_ADV_CHILD_SHADER, 44168, ROWS(kShader), L"TxtShaderQlty", L"CboShaderQlty"},
    {6, DLG_OPT_ADV_CHILD_FPS, 78865, ROWS(kFps), L"TxtFps", L"CboFpsLimit"},
};
#undef ROWS
// Includes 7, the gamma label, which has no entry in kLists because its control is a slider.
// Create colours these labels and BuildLayout measures them, so a new labelled row must be added
// here too.
const int32_t kLabels[] = {1, 2, 3, 4, 5, 6, 7};

// What post-processing asks of the device, and a shader quality to run with.
bool PostProcessAvailable() {
  uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
  // Both POST bits must be set and the PROGRAM_MATERIALS bit clear: caps of 0x84000 pass, while
  // 0x84200 fail whatever the video memory is.
  bool supported = (caps & CAPS_POST_A) && (caps & CAPS_POST_B) && !(caps & CAPS_PROGRAM_MATERIALS) &&
                   GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY) >= VIDEO_MEMORY_POST;
  return supported && GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY) != 0;
}

class CDlgOptGrAdv : public CDlgOptPage {
 public:
  explicit CDlgOptGrAdv(FrameId frameId) : CDlgOptPage(frameId, LABEL_LIMIT) {}

  void Create(uintptr_t createParam) override;
  void Notify(const FrameNotifyRecord& notify) override;
  bool Message(const FrameMsgHdr* hdr, void* data, void* result, bool* passOn) override;
  void BuildLayout(Ui::CLayout* layout) override;

 private:
  void    Read();
  void    Apply();
  void    AutoDetect();
  FrameId Child(int32_t code) const { return FrameGetChild(m_frameId, code); }
  bool    Checked(int32_t code) const { return DlgOptIsChecked(Child(code)); }
  // The data of a list's selection; false (nothing to write) without one.
  bool    Selected(int32_t code, uint32_t* data) const { return DlgOptSelectedData(Child(code), data); }

  // Worked out once in Create. While it is 0, Read shows the box unchecked and Apply touches
  // neither post-processing nor its preference.
  uint32_t m_postProcessAvailable = 0;
  // DIRTY_ bits of the settings the next Apply may write. They last only from a notification or
  // AutoDetect to the end of that Apply.
  uint32_t m_dirty = 0;
  bool     m_gammaOne = false;  // auto-detect chose gamma 1.0 exactly
};

void CDlgOptGrAdv::Create(uintptr_t) {
  FrameId page = m_frameId;
  m_dirty = 0;
  m_relayoutPending = 0;
  // Must come before the Read at the end of Create, which uses it for the post-processing box.
  m_postProcessAvailable = PostProcessAvailable() ? 1 : 0;
  FrameSetTitle(page, TextEncode(1349));
  FrameSetTextStyle(DlgOptText(page, 0, 0, 1366, L"TxtHeader"), TEXT_STYLE_HEADER);
  for (const ListRow& row : kLists) {
    DlgOptText(page, row.label, LABEL_STYLE, row.labelString, row.labelName);
    FrameId list = DlgOptDropList(page, row.list, row.listName);
    DlgOptFillDropList(list, row.count, row.rows);
    // With a frame rate parameter set, the player can't change the list. It is filled all the
    // same, so that Read has items to select from.
    if (row.list == DLG_OPT_ADV_CHILD_FPS && ParamGetValue(PARAM_VALUE_FPS))
      FrameEnable(list, false);
  }
  DlgOptText(page, 7, LABEL_STYLE, 1368, L"TxtGamma");
  // The slider starts at 0 and the check boxes below start unchecked only as placeholders; Read
  // puts the real values in before Create returns.
  DlgOptSlider(page, DLG_OPT_ADV_CHILD_GAMMA, 0, 0, GAMMA_MAX, 0, L"SliderGamma");
  DlgOptCheck(page, DLG_OPT_ADV_CHILD_FORCE_FILTERING, 0, 73189, false, L"ChkForceFiltering");
  DlgOptCheck(page, DLG_OPT_ADV_CHILD_POST_PROCESS, 0, 1365, false, L"ChkPostProcess");
  DlgOptCheck(page, DLG_OPT_ADV_CHILD_VSYNC, 0, 1369, false, L"ChkVsync");
  DlgOptCheck(page, DLG_OPT_ADV_CHILD_PLAYER_RES, 0, 94122, false, L"ChkPlayerResolution");
  DlgOptCheck(page, DLG_OPT_ADV_CHILD_NO_LOD, 0, 78869, false, L"ChkNoLod");
  DlgOptButton(page, DLG_OPT_ADV_CHILD_AUTO_DETECT, BUTTON_STYLE, 1367, L"BtnAutoDetect");
  // This line exists only for interface 1; BuildLayout looks for the child rather than testing the
  // device again.
  if (GrDeviceGetInterface(nullptr) == 1) {
    CArray<wchar_t> name, line;
    TextEncodeTo(&name, 1372);
    DlgOptText(page, DLG_OPT_ADV_CHILD_INTERFACE, 0, 0, L"TxtInterface");
    // The name encoded above goes into string 1370 as a segment, so it has to be encoded first,
    // and both arrays must live until the text is set.
    CtlTextSetCodedText(Child(DLG_OPT_ADV_CHILD_INTERFACE), TextEncodeToF(&line, 1370, TEXT_PARAM_SEG1, name.Ptr(), 0));
  }
  uint32_t color = LABEL_COLOR;
  for (int32_t label : kLabels)
    CtlTextSetColor(Child(label), &color);
  FrameRegisterMessage(page, FRAME_MSG_SCALE_CHANGED);
  // Comes last because Read looks up each control by its child code.
  Read();
}

void CDlgOptGrAdv::Read() {
  int32_t fps = PrefGetEnum(ENUM_FPS);
  // Clamps the stored number to the items 0 to 3: -1 gives 0, 2 stays 2 and 9 gives 3. The limit
  // is cast to signed so that a negative number isn't compared as a huge unsigned one.
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_FPS), fps < 0 ? 0 : fps >= (int32_t)FPS_LIMITS ? FPS_LIMITS - 1 : (uint32_t)fps);
  // A live value without an item of its own (terrain 0 or 4, shader 0)
  // shows the nearest item, so that no list is left without a selection.
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_SHADER), GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY));
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_SHADOWS), AvGetShadowPref(0));
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_TERRAIN), MapGetPref(MAP_PREF_TERRAIN_QUALITY));
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_REFLECTIONS), MapGetPref(MAP_PREF_REFLECTIONS));
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_TEXTURE), GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_REDUCE));
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_FORCE_FILTERING), GrDeviceGetMetric(nullptr, GR_METRIC_TEXTURE_FILTER) != 0);
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_POST_PROCESS), m_postProcessAvailable && PostProcIsInitialised());
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_PLAYER_RES), PrefGetFlag(FLAG_PLAYER_RES) != 0);
  // The fullscreen gamma stands for both modes, as Apply writes the same value to each.
  DlgOptSetSlider(Child(DLG_OPT_ADV_CHILD_GAMMA), 0, GAMMA_MAX,
                  DlgOptGammaToSlider(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA)));
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_VSYNC), GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC) != 0);
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_NO_LOD), PrefGetFlag(FLAG_NO_LOD) != 0);
}

// Writes the whole page, not just the control that changed. Settings without a dirty bit are
// written again on each call, and a list without a selection is skipped, which leaves its setting
// and preference as they were.
void CDlgOptGrAdv::Apply() {
  uint32_t value = 0;
  if (Selected(DLG_OPT_ADV_CHILD_FPS, &value)) {
    PrefSetEnum(ENUM_FPS, (int32_t)value);
    UiSetFrameRateCap(0);
  }
  // Read shows the nearest item when the live value has none. At a live shader quality of 0 the
  // list shows another value, and without this bit a change to, say, the shadows would write that
  // value to the device.
  if ((m_dirty & DIRTY_SHADER) && Selected(DLG_OPT_ADV_CHILD_SHADER, &value)) {
    DlgOptSetBothModes(GR_METRIC_SHADER_QUALITY, value);
    PrefSetEnum(ENUM_SHADER, (int32_t)value);
  }
  if (Selected(DLG_OPT_ADV_CHILD_SHADOWS, &value)) {
    AvSetShadowPref(0, value);
    PrefSetEnum(ENUM_SHADOWS, (int32_t)value);
  }
  if (Selected(DLG_OPT_ADV_CHILD_TERRAIN, &value)) {
    MapSetPref(MAP_PREF_TERRAIN_QUALITY, value);
    PrefSetEnum(ENUM_TERRAIN, (int32_t)value);
  }
  if (Selected(DLG_OPT_ADV_CHILD_REFLECTIONS, &value)) {
    MapSetPref(MAP_PREF_REFLECTIONS, value);
    PrefSetEnum(ENUM_REFLECTIONS, (int32_t)value);
  }
  bool noLod = Checked(DLG_OPT_ADV_CHILD_NO_LOD);
  MapSetPref(MAP_PREF_NO_LOD, noLod ? 1 : 0);
  PrefSetFlag(FLAG_NO_LOD, noLod ? 1 : 0);
  if ((m_dirty & DIRTY_TEXTURE) && Selected(DLG_OPT_ADV_CHILD_TEXTURE, &value)) {
    DlgOptSetBothModes(GR_METRIC_TEXTURE_REDUCE, value);
    PrefSetValue(VALUE_TEXTURE_LOD, value);
  }
  uint32_t filtering = Checked(DLG_OPT_ADV_CHILD_FORCE_FILTERING) ? 1 : 0;
  DlgOptSetBothModes(GR_METRIC_TEXTURE_FILTER, filtering);
  PrefSetValue(VALUE_TEX_FILTER, filtering);
  // When the device can't run post-processing the stored flag is left alone, so the player's
  // earlier choice isn't overwritten by an unchecked box.
  if (m_postProcessAvailable) {
    bool on = Checked(DLG_OPT_ADV_CHILD_POST_PROCESS);
    if (on)
      PostProcInit();
    else
      PostProcShutdown();
    PrefSetFlag(FLAG_POST_PROCESS, on ? 1 : 0);
  }
  // Runs after the terrain, reflection and level-of-detail values have been handed to the map, so
  // that it works from the new ones.
  MapApplyTerrainPrefs();
  if (m_dirty & DIRTY_VSYNC) {
    uint32_t vsync = Checked(DLG_OPT_ADV_CHILD_VSYNC) ? 1 : 0;
    GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_VSYNC, vsync);
    GrDeviceSetMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_VSYNC, vsync);
    PrefSetFlag(FLAG_VSYNC, vsync);
  }
  if (m_dirty & DIRTY_GAMMA) {
    int32_t slider = 0;
    FrameSendMessage(Child(DLG_OPT_ADV_CHILD_GAMMA), CTL_SLIDER_MSG_GET_VALUE, nullptr, &slider);
    // After AutoDetect the exact GAMMA_ONE is written, with no round trip through a slider
    // position that could round it. Otherwise the position is converted, with a negative one taken
    // as 0.
    uint32_t gamma = m_gammaOne ? GAMMA_ONE : DlgOptSliderToGamma(slider < 0 ? 0 : (uint32_t)slider);
    GrDeviceSetMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA, gamma);
    GrDeviceSetMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_GAMMA, gamma);
    PrefSetValue(VALUE_GAMMA, gamma);
  }
  // Only the preference is written here; this setting has no device or map call in Apply.
  PrefSetFlag(FLAG_PLAYER_RES, Checked(DLG_OPT_ADV_CHILD_PLAYER_RES) ? 1 : 0);
  // Pending state is cleared before the notification, so a parent that answers by sending
  // DLG_OPT_GR_ADV_MSG_READ finds nothing still marked as changed.
  m_dirty = 0;
  m_gammaOne = false;
  FrameNotify(m_frameId, DLG_OPT_GR_ADV_NOTIFY_APPLIED, 0, nullptr);
}

// Puts the recommended values into the controls without applying them. The shader and frame rate
// lists are not touched and keep their selection.
void CDlgOptGrAdv::AutoDetect() {
  // Starts at zero, so an entry that PrefGetRecommended doesn't fill reads as 0. The entries used
  // are 0 filtering, 1 post-processing, 2 reflections, 3 shadows, 4 terrain and 5 texture.
  uint32_t recommended[PREF_RECOMMENDED_COUNT] = {};
  PrefGetRecommended(true, recommended);
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_SHADOWS), recommended[3]);
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_TERRAIN), recommended[4]);
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_REFLECTIONS), recommended[2]);
  DlgOptSelectNearest(Child(DLG_OPT_ADV_CHILD_TEXTURE), recommended[5]);
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_FORCE_FILTERING), recommended[0] != 0);
  // This may check the box on a device without post-processing; Apply then ignores it because
  // m_postProcessAvailable is 0.
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_POST_PROCESS), recommended[1] != 0);
  // Vsync on and the next two boxes off are fixed choices, not taken from the recommendations.
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_VSYNC), true);
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_PLAYER_RES), false);
  DlgOptSetChecked(Child(DLG_OPT_ADV_CHILD_NO_LOD), false);
  DlgOptSetSlider(Child(DLG_OPT_ADV_CHILD_GAMMA), 0, GAMMA_MAX, DlgOptGammaToSlider(GAMMA_ONE));
  m_gammaOne = true;
  // The gated settings would otherwise be skipped by the Apply that follows, leaving the device at
  // odds with the controls.
  m_dirty = DIRTY_ALL;
}

// Sorts by child first and then by notification, so other events from the same control change
// nothing. The new value isn't taken from the record: Apply reads it from the control.
void CDlgOptGrAdv::Notify(const FrameNotifyRecord& notify) {
  uint32_t id = notify.notifyId;
  bool     toggled = id == CTL_BTN_NOTIFY_CHECKED || id == CTL_BTN_NOTIFY_UNCHECKED;
  bool     selected = id == CTL_DROPLIST_NOTIFY_SELECTED;
  switch (notify.childCode) {
    // These boxes need no dirty bit, since Apply writes them each time.
    case DLG_OPT_ADV_CHILD_FORCE_FILTERING:
    case DLG_OPT_ADV_CHILD_POST_PROCESS:
    case DLG_OPT_ADV_CHILD_PLAYER_RES:
    case DLG_OPT_ADV_CHILD_NO_LOD:
      if (toggled)
        Apply();
      break;
    case DLG_OPT_ADV_CHILD_VSYNC:
      if (toggled) {
        m_dirty |= DIRTY_VSYNC;
        Apply();
      }
      break;
    case DLG_OPT_ADV_CHILD_AUTO_DETECT:
      if (id == CTL_BTN_NOTIFY_CLICK) {
        AutoDetect();
        Apply();
      }
      break;
    case DLG_OPT_ADV_CHILD_TERRAIN:
    case DLG_OPT_ADV_CHILD_REFLECTIONS:
    case DLG_OPT_ADV_CHILD_SHADOWS:
    case DLG_OPT_ADV_CHILD_FPS:
      if (selected)
        Apply();
      break;
    case DLG_OPT_ADV_CHILD_TEXTURE:
      if (selected) {
        m_dirty |= DIRTY_TEXTURE;
        Apply();
      }
      break;
    case DLG_OPT_ADV_CHILD_SHADER:
      if (selected) {
        m_dirty |= DIRTY_SHADER;
        Apply();
      }
      break;
    case DLG_OPT_ADV_CHILD_GAMMA:
      if (id == CTL_SLIDER_NOTIFY_CHANGED) {
        m_dirty |= DIRTY_GAMMA;
        Apply();
      }
      break;
    default:
      break;
  }
}

bool CDlgOptGrAdv::Message(const FrameMsgHdr* hdr, void*, void*, bool*) {
  if (hdr->msgId != DLG_OPT_GR_ADV_MSG_READ)
    return false;
  Read();
  return true;
}

void CDlgOptGrAdv::BuildLayout(Ui::CLayout* layout) {
  using L = Ui::CLayout;
  // The widest label plus 25, at most 300: a widest label of 180 gives 205, and one of 290 gives
  // 300 rather than 315. Each row uses this as its label's minimum width, which lines the controls
  // up.
  float labelWidth = DlgOptWidest(m_frameId, kLabels, sizeof(kLabels) / sizeof(kLabels[0])) + 25;
  if (labelWidth > 300)
    labelWidth = 300;
  CLayoutBeginColumn(layout, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
  CLayoutAddFrame(layout, 0, L::PLACE_START, L::PLACE_START, true);
  Ui::CLayout::SizeNode* inner = CLayoutBeginColumn(layout, L::PLACE_FILL, L::PLACE_START, true);
  inner->SetMargins(5, 0, 5, 0);
  // Pairs of label and control codes from top to bottom. They are plain numbers and have to agree
  // with the child codes Create uses.
  const int32_t rows[][2] = {{1, 15}, {2, 16}, {3, 17}, {4, 18}, {5, 19}, {6, 20}, {7, 21}};
  for (const auto& row : rows) {
    CLayoutBeginRow(layout, L::PLACE_FILL, L::PLACE_START, true);
    CLayoutAddFrame(layout, row[0], L::PLACE_START, L::PLACE_START, true)->SetDims(labelWidth, 0, L::DIMS_TYPE_MIN);
    CLayoutAddFrame(layout, row[1], L::PLACE_FILL, L::PLACE_START, true);
    CLayoutEnd(layout);
  }
  // Sets the order on screen of the remaining controls, which differs from the order of their
  // codes; each is followed by a gap of 3.
  for (int32_t code : {10, 9, 8, 12, 11, 14}) {
    CLayoutAddFrame(layout, code, L::PLACE_START, L::PLACE_START, true);
    CLayoutAddSpace(layout, 3, L::PLACE_START, L::PLACE_START);
  }
  if (Child(DLG_OPT_ADV_CHILD_INTERFACE))
    CLayoutAddFrame(layout, DLG_OPT_ADV_CHILD_INTERFACE, L::PLACE_START, L::PLACE_START, true);
  // Closes the inner column, and the next call the outer one. Each row has already closed itself
  // inside the loop.
  CLayoutEnd(layout);
  CLayoutEnd(layout);
}

}  // namespace

int DlgOptGrAdvProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return DlgOptPageProc(hdr, data, result, DlgOptPageNew<CDlgOptGrAdv>);
}
