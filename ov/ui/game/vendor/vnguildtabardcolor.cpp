// The tabard designer's colour picker: three parts (background, emblem,
// pattern), each a colour id and a brightness; the part buttons choose the
// part the brightness slider and the swatches edit.
#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlinstance.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/vendor/vnguild.h"
#include "ov/ui/game/vendor/vnguildwnd.h"

namespace {

// Keeps a colour id and a brightness for each of three tabard parts and edits whichever part is
// selected. Selecting a part moves the slider and refills the swatches from its stored values;
// user edits go back into that part and are announced to the parent, which then fetches the
// colours with a write message. Rolling and taking a tabard change the stored colours without an
// announcement.
enum : uint32_t {
  TEXT_BACKGROUND = 1030, TEXT_EMBLEM = 1029, TEXT_PATTERN = 1031,
  COLORS = 16, ROWS = 4,
  PART_BACKGROUND = 0, PART_EMBLEM = 1, PART_PATTERN = 2,
};

class CColorPicker : public CUiCtlInstance {
 public:
  void OnCreate(FrameCreateRecord* create) override {
    const ConstTabard* tabard = create ? (const ConstTabard*)create->createParam : nullptr;
    FrameCreate(m_frame, 0x40000, VN_COLOR_CHILD_BACKGROUND, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_BACKGROUND),
                L"BtnBackground");
    FrameId emblem = FrameCreate(m_frame, 0xC0000, VN_COLOR_CHILD_EMBLEM, UiCtlBtnProc,
                                 (uintptr_t)TextEncode(TEXT_EMBLEM), L"BtnEmblem");
    // The checked button has to match m_part, which starts as PART_EMBLEM.
    if (emblem)
      FrameSendMessage(emblem, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    FrameCreate(m_frame, 0x40000, VN_COLOR_CHILD_PATTERN, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_PATTERN),
                L"BtnPattern");
    if (FrameId slider = FrameCreate(m_frame, 0, VN_COLOR_CHILD_BRIGHTNESS, UiCtlSliderProc, 0, L"Brightness")) {
      // Brightness occupies four bits of a packed colour, hence 0 to 15.
      const CtlSliderRange range = {0, 15};
      FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, (void*)&range, nullptr);
    }
    uint32_t colors[COLORS];
    Swatches(VN_TABARD_DEFAULT_BRIGHTNESS, colors);
    const GmColorPickParam pick = {colors, {1, 0}, COLORS, ROWS, -1};
    FrameCreate(m_frame, 0, VN_COLOR_CHILD_SWATCHES, GmCtlColorPickProc, (uintptr_t)&pick, L"ColorPick");
    // Comes after the slider and swatches are created, since it updates both and skips whichever
    // is missing. A null tabard gives the default colours.
    Take(tabard);
    FrameApplyForm(m_frame, L"VnGuildTabardColor");
  }

  void OnChildNotify(FrameNotifyRecord* n) override {
    switch (n->childCode) {
      case VN_COLOR_CHILD_BACKGROUND:
      case VN_COLOR_CHILD_EMBLEM:
      case VN_COLOR_CHILD_PATTERN:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
          SetPart(n->childCode == VN_COLOR_CHILD_BACKGROUND ? PART_BACKGROUND
                  : n->childCode == VN_COLOR_CHILD_EMBLEM  ? PART_EMBLEM
                                                            : PART_PATTERN);
        break;
      case VN_COLOR_CHILD_BRIGHTNESS:
        if (n->notifyId == CTL_SLIDER_NOTIFY_CHANGED || n->notifyId == CTL_SLIDER_NOTIFY_RELEASED) {
          // Values above 15 are clamped, because VnTabardPack would mask them instead and turn 16
          // into 0.
          const uint32_t value = n->value < 16 ? n->value : 15;
          // A drag may report the same value on change and again on release. Going from 8 to 11
          // updates and notifies once, and the release at 11 stops here.
          if (m_colors.part[m_part].brightness == value)
            break;
          m_colors.part[m_part].brightness = value;
          // Every swatch is drawn at the selected part's brightness, so all 16 change with it.
          Refresh();
          FrameNotify(m_frame, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
        }
        break;
      case VN_COLOR_CHILD_SWATCHES:
        if (n->notifyId == GM_COLOR_PICK_NOTIFY_PICK && n->value < COLORS) {
          m_colors.part[m_part].colorId = n->value;
          FrameNotify(m_frame, VN_TABARD_NOTIFY_CHANGED, 0, nullptr);
        }
        break;
      default: break;
    }
  }

  // Sends no notification, so whoever asks for a roll must follow it with a write message to get
  // the new colours.
  void Roll() {
    VnTabardColorsRoll(&m_colors);
    // The slider stays where it was: only the swatches follow a roll.
    Refresh();
  }
  // Overwrites only the three colour words, so the same ConstTabard can be handed to the other
  // pickers without losing pattern or emblem.
  void Write(ConstTabard* tabard) {
    ASSERTMSG(tabard, "tabard");
    VnTabardColorsWrite(m_colors, tabard);
  }
  void Take(const ConstTabard* tabard) {
    VnTabardColorsTake(tabard, &m_colors);
    SetSlider();
    Refresh();
  }

 private:
  // Swatch i shows colour id i at the given brightness: at brightness 8 the row runs 8, 24, 40 and
  // so on up to 248. The index is therefore also the colour id, which is why a pick can be stored
  // directly.
  static void Swatches(uint32_t brightness, uint32_t colors[COLORS]) {
    for (uint32_t i = 0; i < COLORS; ++i)
      colors[i] = VnTabardPack({i, brightness});
  }
  // Sets m_part first, because SetSlider and Refresh both read it. The loop covers the codes from
  // background to pattern, so the emblem button's code has to lie between them.
  void SetPart(uint32_t part) {
    m_part = part;
    // The part buttons act as radio buttons.
    for (int32_t code = VN_COLOR_CHILD_BACKGROUND; code <= VN_COLOR_CHILD_PATTERN; ++code)
      if (FrameId b = FrameGetChild(m_frame, code))
        FrameSendMessage(b, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(PartOf(code) == part), nullptr);
    SetSlider();
    Refresh();
  }
  static uint32_t PartOf(int32_t code) {
    return code == VN_COLOR_CHILD_BACKGROUND ? PART_BACKGROUND : code == VN_COLOR_CHILD_EMBLEM ? PART_EMBLEM : PART_PATTERN;
  }
  void SetSlider() {
    if (FrameId slider = FrameGetChild(m_frame, VN_COLOR_CHILD_BRIGHTNESS))
      FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)m_colors.part[m_part].brightness, nullptr);
  }
  // Sends the grid its colours and the selected id together, so the marked swatch follows a change
  // of part as well as a roll.
  void Refresh() {
    FrameId grid = FrameGetChild(m_frame, VN_COLOR_CHILD_SWATCHES);
    if (!grid)
      return;
    uint32_t colors[COLORS];
    Swatches(m_colors.part[m_part].brightness, colors);
    const GmColorPickFill fill = {colors, (int32_t)m_colors.part[m_part].colorId};
    FrameSendMessage(grid, GM_COLOR_PICK_MSG_FILL, (void*)&fill, nullptr);
  }

  VnTabardColors m_colors{};
  uint32_t       m_part = PART_EMBLEM;
};

}  // namespace

int VnTabardColorPickerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The picker messages need an instance; until one is attached, everything goes to the generic
  // handler, which also creates it.
  if (hdr->param && *hdr->param) {
    CColorPicker* p = static_cast<CColorPicker*>(UiCtlInstanceGet(hdr));
    switch (hdr->msgId) {
      case VN_TABARD_MSG_ROLL: p->Roll(); return 1;
      case VN_TABARD_MSG_WRITE: p->Write(static_cast<ConstTabard*>(data)); return 1;
      case VN_TABARD_MSG_TAKE: p->Take(static_cast<const ConstTabard*>(data)); return 1;
      default: break;
    }
  }
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<CColorPicker>);
}
