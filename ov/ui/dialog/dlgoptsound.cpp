// The sound options page: master and type volumes, quality and the device
// switches, each applied to the sound system and stored at once; a button
// restores the defaults. Every value shown is read back from the sound
// system or the preferences.
#include <initializer_list>

#include "base/rtl/handle.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/dialog/dlgoptpage.h"
#include "ov/ui/uitip.h"

namespace {

// Builds the page's controls, fills them from the current settings and turns a change reported by
// a control into a call to the sound system plus a stored preference. Create makes the children
// under fixed codes and the other methods find them again by code, so Create, kVolumes, Notify and
// BuildLayout have to agree on the numbers. Read carries settings to the controls; it runs after
// creation, before layout and after a reset. A second class shows the music service's icon as a
// child of the page, and the two procedures at the end connect both classes to their frames.
enum : uint32_t {
  STYLE             = 0x300,
  CHECK_STYLE       = 0x300,  // with the check-box style
  BUTTON_STYLE      = 0x220300,
  TEXT_STYLE_HEADER = 8,
  VOLUME_MAX        = 100,
  QUALITY_MAX       = 4,
  VALUE_QUALITY     = 19,
  VALUE_MASTER      = 39,
  FLAG_EAX = 54, FLAG_GLOBAL_FOCUS = 55, FLAG_HARDWARE_3D = 56, FLAG_STEREO = 78,
  // The music service's status art: four 64 x 64 images in a 128 x 128 art.
  MUSIC_ART_FILE  = 0x2F1B4,
  MUSIC_ICON_SIZE = 64,
  MUSIC_ART_SIZE  = 128,
  MUSIC_IMAGES    = 4,
};

// The type volume sliders: label, slider, label string, sound type, preference.
struct VolumeRow {
  // A label's code is one below its slider's, as in 3 and 4: BuildLayout counts through the pairs
  // that way without looking here.
  int32_t  label, slider;
  uint32_t stringId, type, pref;
};
// The first row reads: slider 4 under label 3 sets sound type 3 and is stored as preference 27. A
// new row also needs its type in the list in RestoreDefaults and its pair within the loop bound of
// BuildLayout.
const VolumeRow kVolumes[] = {
    {3, 4, 1413, 3, 27}, {5, 6, 1411, 0, 24}, {7, 8, 1412, 1, 26}, {9, 10, 38705, 4, 25}, {11, 12, 38706, 2, 28},
};

// Returns null for a code that is no type volume slider, the master slider included; Notify relies
// on that to tell the two apart.
const VolumeRow* FindVolume(int32_t slider) {
  for (const VolumeRow& row : kVolumes)
    if (row.slider == slider)
      return &row;
  return nullptr;
}

// Unsigned, so only the upper bound needs a test: with a maximum of 100, 130 becomes 100 and 100
// stays.
uint32_t Clamped(uint32_t value, uint32_t max) { return value > max ? max : value; }

class CDlgOptSound : public CDlgOptPage {
 public:
  explicit CDlgOptSound(FrameId frameId) : CDlgOptPage(frameId, -1) {}

  void Create(uintptr_t createParam) override;
  void Notify(const FrameNotifyRecord& notify) override;
  void BuildLayout(Ui::CLayout* layout) override;

 private:
  void    Read();
  void    RestoreDefaults();
  FrameId Child(int32_t code) const { return FrameGetChild(m_frameId, code); }
};

// The sliders start at 0 and the boxes unchecked; the closing Read gives them their real values,
// so it has to come after the last control is made.
void CDlgOptSound::Create(uintptr_t) {
  FrameId page = m_frameId;
  FrameSetTextStyle(DlgOptText(page, 0, STYLE, 1410), TEXT_STYLE_HEADER);
  DlgOptText(page, 1, STYLE, 78870);
  DlgOptSlider(page, DLG_OPT_SND_CHILD_MASTER, STYLE, 0, VOLUME_MAX, 0);
  for (const VolumeRow& row : kVolumes) {
    DlgOptText(page, row.label, STYLE, row.stringId);
    DlgOptSlider(page, row.slider, STYLE, 0, VOLUME_MAX, 0);
  }
  DlgOptCheck(page, DLG_OPT_SND_CHILD_FOCUS, CHECK_STYLE, 50543, false);
  DlgOptText(page, 14, STYLE, 1414);
  DlgOptText(page, 15, STYLE, 50541);
  DlgOptText(page, 16, STYLE, 50542);
  DlgOptSlider(page, DLG_OPT_SND_CHILD_QUALITY, STYLE, 0, QUALITY_MAX, 0);
  DlgOptCheck(page, DLG_OPT_SND_CHILD_HARDWARE_3D, CHECK_STYLE, 38707, false);
  DlgOptCheck(page, DLG_OPT_SND_CHILD_EAX, CHECK_STYLE, 38708, false);
  DlgOptCheck(page, DLG_OPT_SND_CHILD_STEREO, CHECK_STYLE, 83476, false);
  uint32_t kind = SndGetDeviceKind();
  // Kinds 1 to 4 take strings 83472 to 83475, so kind 2 gives 83473; other kinds fall back to
  // 83471. The upper bound matters because 83476 is already the label of the stereo box.
  uint32_t kindString = kind >= 1 && kind <= 4 ? 83471 + kind : 83471;
  CArray<wchar_t> kindText, line;
  TextEncodeTo(&kindText, kindString);
  DlgOptText(page, DLG_OPT_SND_CHILD_DEVICE, STYLE, 0);
  // The kind's text goes into string 83470 as a parameter, which is why the control is created
  // with string 0 and gets its coded text afterwards. Both arrays must live until this call is
  // done.
  CtlTextSetCodedText(Child(DLG_OPT_SND_CHILD_DEVICE), TextEncodeToF(&line, 83470, TEXT_PARAM_SEG1, kindText.Ptr(), 0));
  DlgOptButton(page, DLG_OPT_SND_CHILD_RESTORE, BUTTON_STYLE, 22);
  FrameId status = FrameCreate(page, STYLE, DLG_OPT_SND_CHILD_MUSIC_STATUS, CantariaStatusProc, 0, L"CantariaStatus");
  FrameSetLayer(status, 1);
  Read();
}

void CDlgOptSound::Read() {
  // The master volume is the one slider filled from the preferences and not from the sound system,
  // so whoever changes it must store VALUE_MASTER before calling Read.
  DlgOptSetSlider(Child(DLG_OPT_SND_CHILD_MASTER), 0, VOLUME_MAX, PrefGetValue(VALUE_MASTER));
  for (const VolumeRow& row : kVolumes)
    DlgOptSetSlider(Child(row.slider), 0, VOLUME_MAX, DlgOptVolumeToPercent(SndGetTypeVolume(row.type)));
  // The box means the opposite of the setting: it is checked when sound does not play in the
  // background.
  DlgOptSetChecked(Child(DLG_OPT_SND_CHILD_FOCUS), !SndGetPlayInBackground());
  DlgOptSetSlider(Child(DLG_OPT_SND_CHILD_QUALITY), 0, QUALITY_MAX, SndGetQuality());
  bool    hardware3d = SndGetHardwareAcceleration();
  FrameId check3d = Child(DLG_OPT_SND_CHILD_HARDWARE_3D);
  bool    has3d = SndDeviceHas3dChannels();
  FrameEnable(check3d, has3d);
  // Without 3D channels the box is disabled and shown unchecked, while the setting itself stays as
  // it was.
  DlgOptSetChecked(check3d, hardware3d && has3d);
  FrameId eax = Child(DLG_OPT_SND_CHILD_EAX);
  // EAX hangs on hardware acceleration: with that off, the box is disabled and unchecked even if
  // the effects setting is on.
  FrameEnable(eax, hardware3d && SndDeviceSupportsEax());
  DlgOptSetChecked(eax, hardware3d && SndGetEnvironmentEffects());
  FrameId stereo = Child(DLG_OPT_SND_CHILD_STEREO);
  FrameEnable(stereo, true);
  DlgOptSetChecked(stereo, SndGetForceStereo());
}

// Resets the sound system first and then copies what it reports into the preferences, so the
// default values, apart from the master volume, are not repeated here. Read comes last to show the
// result.
void CDlgOptSound::RestoreDefaults() {
  SndRestoreDefaults();
  // Full volume here and VOLUME_MAX stored below are the same value in two scales, 1.0 and 100;
  // change them together.
  SndSetMasterVolume(1.0f);
  PrefSetFlag(FLAG_STEREO, SndGetForceStereo() ? 1 : 0);
  PrefSetFlag(FLAG_HARDWARE_3D, SndGetHardwareAcceleration() ? 1 : 0);
  PrefSetFlag(FLAG_EAX, SndGetEnvironmentEffects() ? 1 : 0);
  PrefSetFlag(FLAG_GLOBAL_FOCUS, SndGetPlayInBackground() ? 1 : 0);
  PrefSetValue(VALUE_MASTER, VOLUME_MAX);
  // This order of types writes the preferences in ascending order, 24 to 28; the table's own order
  // would begin with 27.
  for (uint32_t type : {0u, 4u, 1u, 3u, 2u})
    for (const VolumeRow& row : kVolumes)
      if (row.type == type)
        PrefSetValue(row.pref, DlgOptVolumeToPercent(SndGetTypeVolume(type)));
  PrefSetValue(VALUE_QUALITY, Clamped(SndGetQuality(), QUALITY_MAX));
  Read();
}

void CDlgOptSound::Notify(const FrameNotifyRecord& notify) {
  uint32_t id = notify.notifyId;
  bool     on = id == CTL_BTN_NOTIFY_CHECKED;
  bool     toggled = on || id == CTL_BTN_NOTIFY_UNCHECKED;
  int32_t  code = notify.childCode;
  // Sliders with a volume are handled ahead of the switch because their codes come from the table.
  if (code == DLG_OPT_SND_CHILD_MASTER || FindVolume(code)) {
    if (id != CTL_SLIDER_NOTIFY_CHANGED)
      return;
    // Clamped before use, so both sides get the same value: 75 is applied as 0.75 and stored as
    // 75.
    uint32_t value = Clamped(notify.value, VOLUME_MAX);
    if (const VolumeRow* row = FindVolume(code)) {
      SndSetTypeVolume(row->type, value / 100.0f);
      PrefSetValue(row->pref, value);
    } else {
      SndSetMasterVolume(value / 100.0f);
      PrefSetValue(VALUE_MASTER, value);
    }
    return;
  }
  switch (code) {
    case DLG_OPT_SND_CHILD_FOCUS:
      if (toggled) {
        // Inverted as in Read: checking the box turns background play off and stores 0.
        SndSetPlayInBackground(!on);
        PrefSetFlag(FLAG_GLOBAL_FOCUS, on ? 0 : 1);
      }
      break;
    case DLG_OPT_SND_CHILD_QUALITY:
      if (id == CTL_SLIDER_NOTIFY_CHANGED) {
        uint32_t quality = Clamped(notify.value, QUALITY_MAX);
        SndSetQuality(quality);
        PrefSetValue(VALUE_QUALITY, quality);
      }
      break;
    case DLG_OPT_SND_CHILD_STEREO:
      if (toggled) {
        SndSetForceStereo(on);
        PrefSetFlag(FLAG_STEREO, on ? 1 : 0);
      }
      break;
    case DLG_OPT_SND_CHILD_HARDWARE_3D:
      if (!toggled)
        break;
      // No Read runs after this change, so the EAX box has to be brought into line here.
      if (on) {
        FrameEnable(Child(DLG_OPT_SND_CHILD_EAX), SndDeviceSupportsEax());
      } else {
        FrameEnable(Child(DLG_OPT_SND_CHILD_EAX), false);
        DlgOptSetChecked(Child(DLG_OPT_SND_CHILD_EAX), false);
      }
      SndSetHardwareAcceleration(on);
      PrefSetFlag(FLAG_HARDWARE_3D, on ? 1 : 0);
      break;
    case DLG_OPT_SND_CHILD_EAX:
      if (toggled) {
        SndSetEnvironmentEffects(on);
        PrefSetFlag(FLAG_EAX, on ? 1 : 0);
      }
      break;
    case DLG_OPT_SND_CHILD_RESTORE:
      if (id == CTL_BTN_NOTIFY_CLICK)
        RestoreDefaults();
      break;
    default:
      break;
  }
}

void CDlgOptSound::BuildLayout(Ui::CLayout* layout) {
  using L = Ui::CLayout;
  // Refreshes the controls whenever the layout is built, which picks up settings changed elsewhere
  // since the last Read.
  Read();
  float h = FrameGetFontHeight(m_frameId) / 2;
  CLayoutBeginColumn(layout, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, 0, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddSpace(layout, h, L::PLACE_START, L::PLACE_START);
  // Six pairs of label and slider, 1 and 2 up to 11 and 12. Label 1 belongs to the master volume,
  // so its slider must be child 2 to be placed here.
  for (int32_t label = 1; label <= 11; label += 2) {
    CLayoutAddFrame(layout, label, L::PLACE_FILL, L::PLACE_START, true);
    CLayoutAddFrame(layout, label + 1, L::PLACE_FILL, L::PLACE_START, true);
    CLayoutAddSpace(layout, h, L::PLACE_START, L::PLACE_START);
  }
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_FOCUS, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddSpace(layout, h, L::PLACE_START, L::PLACE_START);
  for (int32_t code : {14, 15, 16})
    CLayoutAddFrame(layout, code, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_QUALITY, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddSpace(layout, h, L::PLACE_START, L::PLACE_START);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_HARDWARE_3D, L::PLACE_START, L::PLACE_START, true);
  // The nested row exists to indent the EAX box by 20 under the box it depends on. Its own
  // CLayoutEnd closes it; the last one closes the column.
  CLayoutBeginRow(layout, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddSpace(layout, 20, L::PLACE_START, L::PLACE_START);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_EAX, L::PLACE_START, L::PLACE_START, true);
  CLayoutEnd(layout);
  CLayoutAddSpace(layout, h, L::PLACE_START, L::PLACE_START);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_STEREO, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddSpace(layout, h, L::PLACE_START, L::PLACE_START);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_DEVICE, L::PLACE_FILL, L::PLACE_START, true);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_RESTORE, L::PLACE_START, L::PLACE_START, true);
  CLayoutAddFrame(layout, DLG_OPT_SND_CHILD_MUSIC_STATUS, L::PLACE_START, L::PLACE_START, true);
  CLayoutEnd(layout);
}

// The music service's status: an icon with a tooltip by the service's state.
class CCantariaStatus : public CUiCtlInstance {
 public:
  // Reads the state once, so the icon keeps showing the state at creation. For a state outside 1
  // to 3 it leaves before making images or a child, and OnMeasure then reports a size of 0 by 0.
  void OnCreate(FrameCreateRecord*) override {
    uint32_t image, stringId;
    switch (SndGetMusicServiceState()) {
      case 1: image = 1, stringId = 481; break;
      case 2: image = 3, stringId = 482; break;
      case 3: image = 0, stringId = 483; break;
      default: return;
    }
    wchar_t art[3];
    FileIdToName(MUSIC_ART_FILE, art);
    // 128 / 64 gives two images across and two down, the four of MUSIC_IMAGES; the three constants
    // have to change together.
    m_images = FrameImageListCreateFromArt(0x11, 7, 0, GrDims{MUSIC_ICON_SIZE, MUSIC_ICON_SIZE},
                                           GrDims{MUSIC_ART_SIZE, MUSIC_ART_SIZE}, art, MUSIC_IMAGES);
    // Created as child 0, the code under which OnMeasure looks for it.
    FrameId icon = FrameCreate(m_frame, 0x280, 0, CtlImageListProc, 0, nullptr);
    CtlImageListSetImage(icon, m_images, image);
    FrameSetMouseFlags(m_frame, 16, 0);
    const wchar_t* tip = TextEncode(stringId);
    // The size is in bytes, hence the length times sizeof(wchar_t).
    FrameSetTip(m_frame, 0, UiTipTextProc, tip, TextCodedLength(tip) * sizeof(wchar_t));
  }
  void OnDestroy() override {
    HandleRelease(m_images);
    m_images = nullptr;
  }
  void OnMeasure(FrameMeasureRecord* measure) override {
    FramePoint size = {0, 0};
    if (FrameId icon = FrameGetChild(m_frame, 0))
      FrameMeasure(&size, icon, FramePoint{measure->availWidth, measure->availHeight});
    measure->size[0] = size.x;
    measure->size[1] = size.y;
  }

 private:
  // Owned by this object: set in OnCreate, released in OnDestroy, and null when the state has no
  // icon.
  HFrameImageList m_images = nullptr;
};

}  // namespace

int DlgOptSoundProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return DlgOptPageProc(hdr, data, result, DlgOptPageNew<CDlgOptSound>);
}

int CantariaStatusProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CCantariaStatus>);
}
