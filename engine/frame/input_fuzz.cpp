// Input from a playback file or a hostile platform layer: random key,
// character, button, move, wheel, look-move and cursor events, key
// registrations, focus changes, drags, drag frames, cursors and tooltips on
// a random tree whose handlers destroy frames and take the focus, route
// without a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/event/event.h"
#include "engine/event/evtcontext.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"

namespace {

// Reads the fuzzer's bytes from front to back. Once they run out Byte returns 0, so callers need
// no check of their own.
struct Input {
  const uint8_t* data;
  size_t         size;
  uint8_t Byte() {
    if (!size)
      return 0;
    --size;
    return *data++;
  }
};

// Ids of the tree's frames. They stay listed after a handler destroys the frame, so each use has
// to ask whether the id is still valid.
std::vector<FrameId> g_frames;
// The input the handlers draw on, or null while they must do nothing: as the tree is built and as
// it is taken down.
Input*               g_in;

// Handlers act on what the input says: destroy a frame, take the focus,
// register a key, start a drag, accept a drop, answer a non-client
// element or veto a close.
int FuzzProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (!g_in || hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY || g_frames.empty())
    return 0;
  // These bytes come from the same stream as the events, so every message handled here shifts what
  // the main loop reads next. With the input used up both are 0, and the handler tries to destroy
  // the first frame.
  uint8_t action = g_in->Byte();
  FrameId other  = g_frames[g_in->Byte() % g_frames.size()];
  switch (action % 16) {
    case 0:
      // Not a frame still being created (its id may be a reused one).
      if (FrameIsValid(other) && !FrameIsDestroying(other) &&
          (FrameGetRecord(other)->state & FRAME_STATE_CREATED))
        FrameDestroy(other);
      break;
    case 1:
      if (FrameIsValid(other))
        FrameSetFocus(other);
      break;
    case 2:
      if (FrameIsValid(other))
        FrameRegisterKey(other, g_in->Byte() % FRAME_KEY_CODES, g_in->Byte() & 0x3F);
      break;
    case 3:
      // The message id is checked first because data is a FrameDragMsg just for this message.
      if (hdr->msgId == FRAME_MSG_DRAG_OVER)
        *(uint32_t*)((FrameDragMsg*)data)->result = 1;
      break;
    case 4:
      if (FrameIsValid(other) && !FrameIsDestroying(other))
        FrameSetTimer(other, 1, 0);
      break;
    case 5:
      // Non-client elements, also codes no element has.
      if (hdr->msgId == FRAME_MSG_HIT_TEST)
        *((FrameHitTestMsg*)data)->code = g_in->Byte() % 48;
      break;
    case 6:
      if (hdr->msgId == FRAME_MSG_QUERY_CLOSE && result)
        *(uint32_t*)result = 1;
      break;
    case 7:
      if (FrameIsValid(other) && !FrameIsDestroying(other))
        FrameSetTip(other, 0, FuzzProc, &action, g_in->Byte() % 2);
      break;
    case 8:
      if (FrameIsValid(other))
        FrameClearTip(other);
      break;
    case 9:
      if (FrameIsValid(other))
        FrameSetCursor(other, g_in->Byte() % FRAME_CURSORS);
      break;
    case 10:
      if (FrameIsValid(other))
        FrameSetCursorOverlay(other, L"overlay");
      break;
    case 11:
      if (FrameIsValid(other))
        FrameClearCursor(other);
      break;
    case 12:
      FrameDragDestroy();
      break;
    default:
      break;
  }
  return 0;
}

EventContext* Setup() {
  // Built on the first input and kept for the whole process, so each run has to clear away its own
  // frames and drags.
  static EventContext* s_ctx = [] {
    EventContext* ctx = EventContextCreate([](const EventHdr*, const void*) {}, 0, nullptr, nullptr);
    PropContextSet(static_cast<PropContext*>(ctx->prop));
    EventContextTick(ctx, 1000);
    PropContextSet(static_cast<PropContext*>(ctx->prop));
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    atexit([] {
      FrameShutdown();  // frees what the cursors keep
      PropContextSet(nullptr);
    });
    return ctx;
  }();
  return s_ctx;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EventContext* ctx = Setup();
  Input         in  = {data, size};
  // A tree of up to 16 frames at random places with random mouse flags.
  g_frames.clear();
  // One to 16 frames. Handlers are still idle here, as g_in is null.
  uint32_t count = in.Byte() % 16 + 1;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t  b      = in.Byte();
    // The first frame is a root; a later one may hang under any frame made before it, which gives
    // nested trees.
    FrameId  parent = i && (b & 1) ? g_frames[in.Byte() % g_frames.size()] : 0;
    uint32_t styles = 0;
    if (b & 2)
      styles |= FRAME_STYLE_MODAL;
    if (b & 4)
      styles |= FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP;
    if (b & 8)
      styles |= FRAME_STYLE_VIEWPORT;
    if (parent && !FrameIsValid(parent))
      parent = 0;
    FrameId f = FrameCreate(parent, styles, 0, FuzzProc, 0, nullptr);
    if (!f)
      continue;
    // Places reach 1020 and sizes 510, so frames overlap often and some run past the bottom of the
    // 1080 high screen.
    FrameSetRectOrigin(f, FramePoint{in.Byte() * 4.0f, in.Byte() * 4.0f},
                       FramePoint{in.Byte() * 2.0f, in.Byte() * 2.0f});
    FrameSetMouseFlags(f, in.Byte() & 0x3F, 0);
    g_frames.push_back(f);
  }
  FrameLayoutPass();
  // From here on handlers act on the input.
  g_in = &in;
  uint32_t buttons = 0;
  // Each pass takes at least one byte, so the loop ends.
  while (in.size) {
    uint8_t  kind = in.Byte();
    uint32_t word = in.Byte();
    float    x    = in.Byte() / 255.0f;
    float    y    = in.Byte() / 255.0f;
    // A coordinate that is not finite has to pass through hit tests and drags too.
    if (kind & 0x80)
      x = INFINITY;
    switch (kind % 10) {
      case 0:
      case 1: {
        // Kind 0 is a press and kind 1 a release. Nothing pairs them, so a release may come
        // without its press.
        EventKey key = {word % 130, (uint32_t)(in.Byte() & 1) * 0x4000, word & 7};
        EventDispatch(ctx, kind % 10 ? EVENT_KEY_UP : EVENT_KEY_DOWN, sizeof(key), &key, true, false);
        break;
      }
      case 2: {
        EventChar ch = {(uint16_t)(word * 7), 0, word & 1, 0};
        EventDispatch(ctx, EVENT_CHAR, sizeof(ch), &ch, true, false);
        break;
      }
      case 3:
      case 4: {
        uint32_t button = word % 7;
        // Buttons 5 and 6 are sent but leave the held mask alone. A word of 9 gives button 2,
        // whose press sets bit 4 and whose release clears it.
        if (button < 5)
          buttons = kind % 10 == 3 ? buttons | 1u << button : buttons & ~(1u << button);
        EventMouse m = {button, word & 1, x, y, buttons, 0};
        EventDispatch(ctx, kind % 10 == 3 ? EVENT_MOUSE_DOWN : EVENT_MOUSE_UP, sizeof(m), &m, true, false);
        break;
      }
      case 5:
      case 6: {
        // A move carries 5 in the first field, a wheel event the raw word. The mask is either the
        // tracked one or a random one that may contradict it.
        EventMouse m = {kind % 10 == 5 ? 5u : word, 0, x, y, word & 1 ? buttons : in.Byte() & 0x1F, 0};
        EventDispatch(ctx, kind % 10 == 5 ? EVENT_MOUSE_MOVE : EVENT_MOUSE_WHEEL, sizeof(m), &m, true, false);
        break;
      }
      case 7: {
        // Look moves are relative: subtracting a half gives both directions, -0.5 to 0.5.
        EventMouse m = {5, 0, x - 0.5f, y - 0.5f, word & 0x1F, 0};
        EventDispatch(ctx, EVENT_MOUSE_LOOK_MOVE, sizeof(m), &m, true, false);
        break;
      }
      case 8: {
        FrameId f = g_frames[word % g_frames.size()];
        if (FrameIsValid(f) && !FrameIsDestroying(f))
          FrameDragBegin(f, in.Byte() % 3, in.Byte() & 1, 0, &word, sizeof(word));
        // This also happens when no drag was begun above. The old drag goes before the new drag
        // frame is made, and that frame runs FuzzProc like the others.
        if (in.Byte() & 1) {
          FrameDragDestroy();
          FrameDragCreate(0, FuzzProc, 0, FramePoint{x * 10, y * 10}, FramePoint{16, 16});
        }
        break;
      }
      case 9:
        if (word & 0x80) {
          // The platform's cursor state, also repeated or damaged.
          EventDispatch(ctx, EVENT_CURSOR, word & 0x40 ? 1 : 4, &word, true, false);
          break;
        }
        // The remainder lies between 0 and 9, so this fall-through is the one way into the update
        // and frame pass below.
        [[fallthrough]];
      default:
        FrameOnUpdateEvent(16);
        FrameOnFrameEvent(&word);
        break;
    }
  }
  // Handlers go quiet before the cleanup, and the pointer to the local input is dropped before the
  // function returns.
  g_in = nullptr;
  EventDispatch(ctx, EVENT_MOUSE_LEAVE, 0, nullptr, true, false);
  FrameDragDestroy();
  // A listed frame may already be gone, by a handler or along with its parent, so each id is
  // checked again.
  for (FrameId f : g_frames)
    if (FrameIsValid(f) && !FrameIsDestroying(f))
      FrameDestroy(f);
  // Comes after the last destroy, so ids freed by this input are released before the next one.
  IFrame::ReleaseFreedIds();
  return 0;
}
