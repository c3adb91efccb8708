// The doll under random messages with random payloads: appearance words,
// part masks, items in any slot, framings of any kind, controls, fades,
// holds, emblems, team colours, options, component items, composites
// handed in (with and without a model), mouse look, wheel and frames
// between them, over doubled composites whose models become ready at
// random. No assertion fires and nothing leaks (the doubles count their
// live models and composites).
#include <cstdint>
#include <cstring>

#include "base/rtl/handle.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/game/controls/gmdoll.h"
#include "ov/ui/game/controls/testing/gmdoll_doubles.h"

namespace {
// The frame events' sample word (not read by the frame system).
const uint32_t s_sample = 0;
constexpr uint32_t FRAMES_MAX = 6;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameId root = UiCtlFuzzRoot();
  size_t  at   = 0;
  auto    byte = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  auto    word = [&]() -> uint32_t { return byte() | byte() << 8 | byte() << 16 | byte() << 24; };
  GmDollDoubles::Reset();
  for (uint32_t item = 1; item < 8; ++item)
    GmDollDoubles::Items()[item] = item == 3 ? ITEM_FLAG_TWO_HANDED : 0;
  GmDollDoubles::NextModel().valid = byte() & 1;
  GmDollDoubles::NextModel().kind2 = byte() & 1;
  GmDollDoubles::NextModel().points = byte() & 1;
  const uint32_t styles = (byte() << 12) & 0x3F000;
  FrameId        doll   = FrameCreate(root, styles, 1, GmDollProc, 0, nullptr);
  FrameSetRectOrigin(doll, FramePoint{10, 10}, FramePoint{200, 300});
  HandleRec* handed = nullptr;
  uint32_t   frames = 0;
  while (at < size && FrameIsValid(doll)) {
    switch (byte() % 20) {
      case 0: FrameSendMessage(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)word(), nullptr); break;
      case 1: FrameSendMessage(doll, DOLL_MSG_SET_PART_MASK, (void*)(intptr_t)(int32_t)word(), nullptr); break;
      case 2: {
        uint32_t w[3] = {byte() % 9, byte() % 12, word()};
        FrameSendMessage(doll, DOLL_MSG_SET_ITEM, w, nullptr);
        break;
      }
      case 3: {
        uint32_t w[2] = {byte() % 20, byte() & 1};
        FrameSendMessage(doll, DOLL_MSG_SET_FRAMING, w, nullptr);
        break;
      }
      case 4: {
        uint32_t w[3] = {byte() & 1, byte() & 1, byte() % 20};
        FrameSendMessage(doll, DOLL_MSG_SET_CONTROLS, w, nullptr);
        break;
      }
      case 5: {
        float v = (float)(int8_t)byte() / 64;
        FrameSendMessage(doll, DOLL_MSG_SET_FADE, &v, nullptr);
        break;
      }
      case 6: {
        float v = (float)byte() / 32;
        FrameSendMessage(doll, DOLL_MSG_HOLD, &v, nullptr);
        break;
      }
      case 7: {
        uint32_t emblem[7];
        for (uint32_t& w : emblem)
          w = word();
        FrameSendMessage(doll, DOLL_MSG_SET_EMBLEM, byte() & 1 ? emblem : nullptr, nullptr);
        break;
      }
      case 8: FrameSendMessage(doll, DOLL_MSG_SET_TEAM_COLOR, (void*)(uintptr_t)(byte() % 10), nullptr); break;
      case 9: {
        uint32_t w[2] = {word(), word()};
        FrameSendMessage(doll, DOLL_MSG_SET_OPTIONS, w, nullptr);
        break;
      }
      case 10: {
        uint32_t w[3] = {word() % 5000, word(), byte()};
        FrameSendMessage(doll, DOLL_MSG_SET_COMPONENT_ITEM, w, nullptr);
        break;
      }
      case 11: {
        HandleRelease(handed);
        handed = byte() % 3 ? GmDollDoubles::NewComposite(byte() & 1) : nullptr;
        FrameSendMessage(doll, byte() & 1 ? DOLL_MSG_SET_COMPOSITE_ALT : DOLL_MSG_SET_COMPOSITE, &handed, nullptr);
        break;
      }
      case 12:
        if (FrameTestStyles(doll, DOLL_STYLE_BACKGROUND)) {
          uint32_t w[2] = {word(), byte() & 1};
          FrameSendMessage(doll, DOLL_MSG_SET_BACKGROUND_COLOR, w, nullptr);
        }
        break;
      case 13:
        if (GmDollDoubles::ModelState* m = GmDollDoubles::LastModel()) {
          m->valid = true;
          m->posed = byte() & 1;
        }
        break;
      case 14: GmDollDoubles::AppearanceInPlace() = byte() & 1; break;
      case 15: GmDollDoubles::NoComposites() = (byte() % 4) == 0; break;
      default: {
        // A few frames an input keep the runs short; the messages between
        // them are what varies.
        uint32_t ms = byte() * 4;
        if (frames++ < FRAMES_MAX) {
          FrameOnUpdateEvent(ms);
          FrameOnFrameEvent(&s_sample);
        }
        break;
      }
    }
  }
  if (FrameIsValid(doll))
    FrameDestroy(doll);
  HandleRelease(handed);
  FrameOnUpdateEvent(16);
  FrameOnFrameEvent(&s_sample);
  if (GmDollDoubles::LiveModels() || GmDollDoubles::LiveComposites())
    __builtin_trap();
  return 0;
}
