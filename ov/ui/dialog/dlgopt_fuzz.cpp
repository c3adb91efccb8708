// The option pages under random live values and random reports of their
// controls: preferences, device metrics and modes, map and shadow values,
// sound state and languages of any value at creation, then notifications of
// any code and value from any child, decoded texts, scale changes, device
// broadcasts and re-reads. The real preferences stop the program on an
// out-of-range write to a checked row, and the controls on an out-of-range
// slider value or selection: the run must end without an assertion, with
// every value preference inside its row's range.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/gr/gr.h"
#include "ov/pref/printernal.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/dialog/dlgoptpages.h"
#include "ov/ui/dialog/testing/dlgopt_doubles.h"

using DlgOptDoubles::S;

// The program's event loop is not running here.
void EventQuit() {}

namespace {

struct Input {
  const uint8_t* data;
  size_t         size;
  uint8_t        Byte() {
    if (!size)
      return 0;
    --size;
    return *data++;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | Byte();
    return w;
  }
  // Mostly small values, sometimes any.
  uint32_t Value() {
    uint8_t b = Byte();
    return b < 200 ? b % 8 : b < 240 ? b : Word();
  }
};

void CheckValues() {
  for (uint32_t pref = 0; pref < PREF_VALUES; ++pref) {
    const PrefValueInfo* info = PrefGetValueInfo(pref);
    uint32_t             value = PrefGetValue(pref);
    if (info->clamp && info->clamp(value, info->low, info->high) != value)
      __builtin_trap();
  }
}

void Randomise(Input* in) {
  DlgOptDoubles::Reset();
  DlgOptDoubles::State& s = S();
  for (uint32_t i = 0; i < 4; ++i)
    s.mapPref[i] = in->Value();
  s.shadow = in->Value();
  s.postProcess = in->Byte() & 1;
  for (float& v : s.volume) {
    uint32_t w = in->Word();
    std::memcpy(&v, &w, sizeof(v));
  }
  s.quality = in->Value();
  s.hardware3d = in->Byte() & 1;
  s.eax = in->Byte() & 1;
  s.stereo = in->Byte() & 1;
  s.globalFocus = in->Byte() & 1;
  s.deviceKind = in->Value();
  s.has3dChannels = in->Byte() & 1;
  s.supportsEax = in->Byte() & 1;
  s.musicState = in->Value();
  s.primary[0] = in->Value();
  s.primary[1] = in->Value();
  s.refused[0] = in->Word();
  s.refused[1] = in->Word();
  s.refuseReason = in->Value();
  s.homeTerritory = in->Value();
  s.mode = in->Value() % 4;
  for (uint32_t mode = 0; mode < GR_MODES; ++mode)
    for (uint32_t metric : {2u, 4u, 5u, 8u, 9u, 10u, 11u, 12u, 13u, 15u, 16u, 19u, 25u})
      s.metrics[mode][metric] = in->Byte() < 128 ? in->Value() : in->Word();
  for (uint32_t n = in->Byte() % 6; n; --n)
    s.modes.push_back({in->Value() * 200, in->Value() * 150, in->Byte(), in->Value()});
  s.rejections = (int32_t)(in->Byte() % 3);
  s.interfaceId = in->Byte() % 3;
  s.fpsOption = in->Byte() & 1;
  for (uint32_t& r : s.recommended)
    r = in->Value();
  // Stored preferences of any value the rows keep.
  for (uint32_t i = in->Byte() % 8; i; --i)
    PrefSetValueQuiet(in->Byte() % PREF_VALUES, in->Word(), false);
  for (uint32_t i = in->Byte() % 8; i; --i)
    PrefSetFlagQuiet(in->Byte() % PREF_FLAGS, in->Byte() & 1, false);
  for (uint32_t i = in->Byte() % 4; i; --i)
    PrefSetEnumIndexQuiet(in->Byte() % PREF_ENUMS, 0, false);
}

void Step(FrameId page, Input* in) {
  uint8_t kind = in->Byte() % 8;
  // A child of the page or of the advanced page inside it.
  FrameId owner = page;
  if (in->Byte() & 1)
    if (FrameId advanced = FrameGetChild(page, DLG_OPT_GR_CHILD_ADVANCED))
      if (FrameHasClass(advanced, DlgOptGrAdvProc))
        owner = advanced;
  FrameId child = FrameGetChild(owner, (int32_t)(in->Byte() % 40));
  switch (kind) {
    case 0:
    case 1:
    case 2:
      if (child && kind == 2)
        FrameInvalidateLayout(child);  // reports its rectangle to the page
      else if (child)
        FrameNotify(child, FRAME_NOTIFY_EX + in->Byte() % 6, in->Value(), nullptr);
      break;
    case 3:
      // A list choice or a slider move as the controls make them.
      if (child && FrameHasClass(child, CtlDropListProc)) {
        uint32_t count = 0;
        FrameSendMessage(child, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
        if (count) {
          uint32_t index = in->Byte() % count;
          CtlDropListSetSelection(child, index);
          FrameNotify(child, CTL_DROPLIST_NOTIFY_SELECTED, index, nullptr);
        }
      } else if (child && FrameHasClass(child, CtlBtnProc)) {
        FrameSendMessage(child, CTL_BTN_MSG_CLICK, nullptr, nullptr);
      }
      break;
    case 4: {
      FrameDecodedText decoded = {in->Byte() % 11u, L"\x01Nom\x0105"};
      if (FrameHasClass(page, DlgOptGeneralProc))
        IFrame::Send(IFrame::Get(page), FRAME_MSG_DECODED_TEXT, &decoded, nullptr);
      break;
    }
    case 5: {
      uint32_t states[2] = {in->Value(), in->Value()};
      IFrame::Send(IFrame::Get(owner), in->Byte() & 1 ? 62 : FRAME_MSG_ROOT_RELAYOUT, states, nullptr);
      break;
    }
    case 6:
    {
      FrameScaleChangedRecord scale = {0, 0};
      IFrame::Send(IFrame::Get(owner), FRAME_MSG_SCALE_CHANGED, &scale, nullptr);
    }
      if (owner != page)
        FrameSendMessage(owner, DLG_OPT_GR_ADV_MSG_READ, nullptr, nullptr);
      break;
    default:
      FrameLayoutPass();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId root = UiCtlFuzzRoot();
  static bool s_prefs = [] {
    PrefInit();
    return true;
  }();
  (void)s_prefs;
  Input in = {data, size};
  const FrameProc pages[] = {DlgOptGeneralProc, DlgOptGrProc, DlgOptGrAdvProc, DlgOptSoundProc};
  FrameProc       proc = pages[in.Byte() % 4];
  Randomise(&in);
  FrameId page = FrameCreate(root, 0, 1, proc, in.Byte() & 1, nullptr);
  FrameSetRectOrigin(page, FramePoint{0, 0}, FramePoint{800, 600});
  FrameLayoutPass();
  for (uint32_t steps = 0; in.size && steps < 64 && FrameIsValid(page); ++steps)
    Step(page, &in);
  if (FrameIsValid(page))
    FrameDestroy(page);
  CheckValues();
  return 0;
}
