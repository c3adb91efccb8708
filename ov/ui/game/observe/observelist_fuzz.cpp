// Random observe tables and their changes through the observer browser:
// games of any key, type, event, team count, mission and running time,
// added and removed between refreshes; categories collapsed and opened,
// entries selected and double-clicked, Observe pressed and answered, the
// automatic countdown run out, the card's timer, reopening and layout at any
// size. No assertion; after each refresh the list holds exactly the table's
// keys (0 never), collapsed and open keys split them, the rotation keeps to
// the open ones, and no request names a game the table lacks.
#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/observe/obint.h"
#include "ov/ui/game/observe/observe.h"
#include "ov/ui/game/observe/testing/ob_doubles.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

using namespace ob_doubles;
using Keys = std::vector<uint32_t>;

// Reads the fuzz bytes in place. Once they run out every read gives 0, so a step that begins near
// the end can still finish.
struct Input {
  const uint8_t* p;
  size_t         n;
  uint32_t Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

// Collects the children before the caller sends anything, so a message that changes the tree
// cannot upset the walk. A zero or dead parent gives an empty list.
std::vector<FrameId> Children(FrameId parent) {
  std::vector<FrameId> out;
  if (!parent || !FrameIsValid(parent))
    return out;
  for (FrameId f = FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0); f;
       f = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, f))
    out.push_back(f);
  return out;
}

// An empty list returns 0 without using a byte; callers test the result before going on.
FrameId Pick(Input& in, const std::vector<FrameId>& frames) {
  return frames.empty() ? 0 : frames[in.Byte() % frames.size()];
}

// Most keys fall in 1 to 24 (a byte of 25 gives 2), so games often share a key. The other cases
// give 0, which the list must leave out, or a whole word.
uint32_t Key(Input& in) {
  switch (in.Byte() % 6) {
    case 0: return 0;
    case 1: return in.Word();
    default: return 1 + in.Byte() % 24;
  }
}

struct Session {
  FrameId root = 0, window = 0;

  FrameId List() const { return window ? FrameGetChild(window, 1) : 0; }
  // The categories sit in the page of the list's view, not directly under the list. The result
  // stays 0 if any link is absent.
  FrameId Categories() const {
    FrameId page = 0;
    if (FrameId view = List() ? FrameGetChild(List(), 0) : 0)
      FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  Keys KeysOf(uint32_t kind) const {
    Keys      keys;
    ObKeysMsg msg = {kind, &keys};
    if (List())
      FrameSendMessage(List(), OB_LIST_KEYS, &msg, nullptr);
    // Sorted because Check compares these keys with an ordered set and searches them by halves.
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  void Open() {
    window = FrameCreate(root, 0, 44, GmObserveSelectProc, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{500, 480});
  }
  // Pending texts are completed before each layout pass; the second round takes in texts that the
  // first pass left pending.
  void Settle() {
    for (int i = 0; i < 2; ++i) {
      TextDouble::CompleteAll();
      FrameLayoutPass();
    }
  }
  // Holds only straight after a refresh has settled: between refreshes the table may change while
  // the list still shows the old games.
  void Check() const {
    // The set drops repeated keys and sorts the rest, which gives the form the list's keys must
    // match.
    std::set<uint32_t> table;
    for (const Game& g : W().games)
      if (g.record.gameKey)
        table.insert(g.record.gameKey);
    const Keys all = KeysOf(OB_KEYS_ALL);
    ASSERT(Keys(table.begin(), table.end()) == all);
    Keys split = KeysOf(OB_KEYS_COLLAPSED);
    const Keys open = KeysOf(OB_KEYS_EXPANDED);
    split.insert(split.end(), open.begin(), open.end());
    std::sort(split.begin(), split.end());
    // A key in neither half would be absent here and a key in both would appear twice, so equality
    // proves a true split.
    ASSERT(split == all);
    const ObRotation* rot = ObRotationGet();
    for (uint32_t k : rot->pool)
      ASSERT(std::binary_search(open.begin(), open.end(), k));
    for (uint32_t k : rot->history)
      ASSERT(std::binary_search(open.begin(), open.end(), k));
  }
};

// The rotation outlives a window, so it is reset along with the world; otherwise one input could
// affect the next and a failure might not repeat.
void Run(Input& in) {
  ClearWorld();
  W().strict      = true;
  *ObRotationGet() = ObRotation();
  PropContext* prop = nullptr;
  Session      s;
  s.root = gmframes::Start(&prop);
  W().prefs[OB_PREF_AUTO_OBSERVE] = in.Byte() & 1;
  // Preference 27 + category holds the collapsed state, so category 3 uses 30. Set before the
  // window opens, so that it can start with some categories closed.
  for (uint32_t c = 0; c <= 8; ++c)
    W().prefs[27 + c] = (in.Byte() & 3) == 0;
  s.Open();
  // Ends when the input is used up, or after 300 steps to bound the time of one run.
  for (uint32_t step = 0; in.n && step < 300; ++step) {
    // Restores a live window before each step, since the cases below use it without a further
    // test.
    if (!s.window || !FrameIsValid(s.window))
      s.Open();
    switch (in.Byte() % 12) {
      case 0:
      case 1: {
        const uint32_t key = Key(in);
        // Event, minutes and mission are mostly small values but sometimes whole words, to go past
        // the ranges the tables know.
        Game& g = AddGame(key, in.Byte() % 14, in.Byte() % 4 ? in.Byte() % 30 : in.Word(), in.Word() % 4 ? in.Byte() : in.Word(),
                          in.Byte() % 4, in.Byte() % 3 ? in.Byte() % 12 : in.Word());
        g.record.teams[0].hasTabard = in.Byte() & 1;
        g.record.teams[0].colorId   = in.Byte() % 10;
        if (in.Byte() % 8 == 0)
          g.names[0] = L"\x0101\x0002";  // no coded text
        break;
      }
      case 2:
        // The test for empty also guards the remainder. Only the table changes here; the list is
        // not told.
        if (!W().games.empty())
          W().games.erase(W().games.begin() + in.Byte() % W().games.size());
        break;
      case 3:
        FrameBroadcastMessage(UI_MSG_OBSERVE_LIST, nullptr, nullptr);
        s.Settle();
        if (s.window && FrameIsValid(s.window))
          s.Check();
        break;
      case 4:
        // Any link may be 0, as the list may have no categories yet. The notification is sent
        // whatever state the box is in, so repeated ones occur too.
        if (FrameId cat = Pick(in, Children(s.Categories())))
          if (FrameId header = FrameGetChild(cat, 0))
            if (FrameId check = FrameGetChild(header, 0))
              FrameNotify(check, in.Byte() & 1 ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
        break;
      case 5:
        if (FrameId cat = Pick(in, Children(s.Categories())))
          if (FrameId entry = Pick(in, Children(FrameGetChild(cat, 1)))) {
            // The second field makes this a plain press (0) or a double click (1), which also asks
            // to observe.
            FrameMouseMsg m = {0, in.Byte() & 1, 5, 5, 1, 1, 0};
            IFrame::Send(IFrame::Get(entry), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
          }
        break;
      case 6:
        // Sent without asking whether the button is enabled, so presses during a pending request
        // are tried as well.
        FrameSendMessage(FrameGetChild(s.window, 4), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        break;
      case 7:
        // May arrive with no request pending.
        FrameBroadcastMessage(UI_MSG_OBSERVE_REQUEST_ENDED, nullptr, nullptr);
        break;
      case 8:
        if (FrameId autoObserve = FrameGetChild(s.window, 5)) {
          const uint32_t what = in.Byte() % 4;
          if (what == 0) {
            FrameNotify(FrameGetChild(autoObserve, 0), in.Byte() & 1 ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED,
                        0, nullptr);
          } else if (what == 1) {
            FrameSendMessage(autoObserve, 70, nullptr, nullptr);
          } else {
            // From 0 to 19 seconds, so one record can run out the whole 15-second countdown.
            FrameElapsedRecord e = {(float)(in.Byte() % 20), 0};
            IFrame::Send(IFrame::Get(autoObserve), FRAME_MSG_TIME_ELAPSED, &e, nullptr);
          }
        }
        break;
      case 9: {
        // Moves the clock by up to 199999 ms, so more than three minutes can pass between two card
        // timers.
        W().nowMs += in.Word() % 200000;
        FrameTimerMsg t = {0, 1};
        if (FrameId card = s.List() ? FrameGetChild(s.List(), 1) : 0)
          IFrame::Send(IFrame::Get(card), FRAME_MSG_TIMER, &t, nullptr);
        IFrame::Send(IFrame::Get(s.window), FRAME_MSG_TIMER, &t, nullptr);
        break;
      }
      case 10:
        FrameDestroy(s.window);
        // Cleared so that the next step opens a new window, which meets the preferences and
        // rotation left by the old one.
        s.window = 0;
        break;
      default:
        // Each side is a multiple of 4 from 0 to 1020, so empty sizes are laid out too.
        FrameSetRectOrigin(s.window, FramePoint{0, 0}, FramePoint{(float)(in.Byte() * 4), (float)(in.Byte() * 4)});
        s.Settle();
        break;
    }
  }
  // The frames go first, while the world they read is still filled.
  gmframes::Stop(prop);
  ClearWorld();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in = {data, size};
  Run(in);
  return 0;
}
