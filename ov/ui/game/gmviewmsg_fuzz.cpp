// Random UI messages of the game view with random payloads in bounded
// buffers, interleaved with key commands, key releases and children's
// notifications, on the frame system with doubles of the view's neighbours
// (testing/gm_doubles.cpp): nothing may assert, crash or leak.
#include <cstring>

#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmview.h"
#include "ov/ui/game/gmviewint.h"
#include "ov/ui/game/testing/gm_doubles.h"

namespace {
// Consumes the fuzz input front to back. Reads past the end give zeros, so a record begun near the
// end is still filled.
struct Reader {
  const uint8_t* data;
  size_t         size;
  uint8_t        U8() {
    if (!size)
      return 0;
    --size;
    return *data++;
  }
  uint32_t U32() {
    // The first byte ends up highest: 01 02 03 04 gives 0x01020304.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | U8();
    return v;
  }
  // Small values most of the time: ids the doubles know.
  uint32_t Word() {
    // A word costs one, two or five bytes. Kind 50 gives 50 % 24 = 2, kinds 160 to 219 take one
    // more byte, and higher ones take four.
    const uint8_t kind = U8();
    return kind < 160 ? kind % 24 : kind < 220 ? U8() : U32();
  }
};

// Messages whose payloads hold pointers the senders own: a random word is
// no pointer, so these get none.
bool CarriesPointers(uint32_t msg) {
  // Only the random broadcasts check this list. A message whose payload gains a pointer must be
  // added, or its receiver would follow a random word.
  return msg == 0x1000006e || msg == 0x10000117 || msg == 0x10000121 || msg == 0x1000011c || msg == 0x10000138 ||
         msg == 0x100000a4 || msg == 0x1000000c || msg == 0x1000007f || msg == 0x10000081 ||
         msg == 0x10000030 || msg == 0x10000089 || msg == 0x100000d8;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  PropContext* prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(prop);
  // The doubles keep state between calls, so each input starts by resetting them.
  GmDoubles::Reset();
  GrDouble::Reset();
  TextDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(800, 600);
  GmContextCreate();
  auto& s      = GmDoubles::S();
  // One byte picks the whole setting: 0x25 makes an observer and game master with three start
  // points.
  const uint8_t options = r.U8();
  s.observer   = options & 1;
  s.map        = (options >> 1) & 1;
  s.gameMaster = options & 4;
  s.pvp        = options & 8;
  s.leader     = options & 16;
  s.controlled = 10;
  // The tables share ids: 10 is the controlled one, belongs to player 1 and owns pet 60, while 40
  // is hero 5's and owns pet 61.
  s.kindOf     = {{10, 219}, {20, 219}, {21, 219}, {40, 219}};
  s.playerOf   = {{10, 1}, {20, 7}};
  s.heroes     = {{5, 40}};
  s.petOwner   = {{60, 10}, {61, 40}};
  s.members    = {{0, 1}, {1, 40}};
  s.autoTarget = 20;
  s.startPoints = options & 32 ? 3 : 0;
  for (uint32_t item = 0; item < 17; ++item)
    if (r.U8() & 1)
      s.startMenuItems.insert(item);
  *GmContextGet()->heroCommanders.New() = {5, 0, r.U8() % 9};
  FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{800, 600});
  FrameId view = FrameCreate(root, FRAME_STYLE_FILL_PARENT, 6, GmViewProc, r.U8() & 1, nullptr);
  // A message may destroy the view, so its validity is tested before each step.
  for (unsigned step = 0; step < 64 && r.size && FrameIsValid(view); ++step) {
    // All 64 words are refilled each step, so a receiver can read up to 256 bytes of initialized
    // payload.
    uint32_t words[64];
    for (uint32_t& word : words)
      word = r.Word();
    // Broadcasts hold two of the seven values; 5 has no case of its own and runs a frame tick.
    switch (r.U8() % 7) {
      case 6: {
        // The words some senders pass as the data pointer itself.
        static const uint32_t kWordMessages[] = {0x10000007, 0x10000021, 0x10000048, 0x10000057, 0x10000066,
                                                 0x100000c3, 0x10000075, 0x10000079};
        const uint32_t msg = kWordMessages[r.U8() % 8];
        FrameBroadcastMessage(msg, reinterpret_cast<void*>((uintptr_t)(r.U8() | r.U8() << 8)), nullptr);
        break;
      }
      case 0:
      case 1: {
        const uint32_t msg = 0x10000000 + (r.U8() | (r.U8() & 1) << 8);
        if (!CarriesPointers(msg))
          FrameBroadcastMessage(msg, words, nullptr);
        break;
      }
      case 2: {
        // Key codes run from 0 to 383, with three random modifier bits.
        FrameKeyRecord key = {r.U8() + (r.U8() & 1) * 128u, 0, r.U8() & 7u};
        IFrame::Send(IFrame::Get(view), FRAME_MSG_KEY_DOWN, &key, nullptr);
        break;
      }
      case 3: {
        FrameKeyRecord key = {r.U8() + (r.U8() & 1) * 128u, 0, 0};
        IFrame::Send(IFrame::Get(view), FRAME_MSG_KEY_UP, &key, nullptr);
        break;
      }
      case 4: {
        // Codes run from 0 to 139 whether or not such a child exists, so the view also hears from
        // absent children.
        const int32_t     code = (int32_t)(r.U8() % 140);
        FrameNotifyRecord note = {FrameGetChild(view, code), code, r.U8() % 13u, 0, words};
        IFrame::Send(IFrame::Get(view), FRAME_MSG_CHILD_NOTIFY, &note, nullptr);
        break;
      }
      default: {
        uint32_t sample[2] = {};
        FrameOnUpdateEvent(100);
        FrameOnFrameEvent(sample);
        break;
      }
    }
    TextFreeScratch();
  }
  // The view goes first, then the frame system, and only then the game context they were created
  // over.
  if (FrameIsValid(view))
    FrameDestroy(view);
  FrameShutdown();
  GmContextDestroy();
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
  return 0;
}
