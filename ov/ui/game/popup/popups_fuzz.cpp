// Random sequences of what the servers send the pop-up panels, as the game
// view hands it on: notices with any flags and texts, clears, notify texts,
// hints with any ids, pictures, times and numbers, unlocks of any kind and
// id, promotions of any type and payload; with the queues' shows and hides,
// timers firing, double clicks, link clicks, decoding and layout, and
// performance panes coming and going. No assertion; the notice blurb keeps
// at most 50 lines and at most 16 notify texts wait.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/err.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/account/acctcli.h"
#include "ov/char/cli/charchat.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"
#include "ov/ui/game/popup/testing/popup_doubles.h"
#include "ov/ui/game/testing/gmframes.h"
#include "ov/ui/uiplace.h"

namespace {

// Turns a fuzzer's bytes into a run of panel events: Run builds four queues under a test root,
// then reads one byte per step to choose an event and further bytes for its details. A reader that
// has run dry gives zeros, so an event begun on the last byte still completes, and the loop ends
// before the next step. After each step Check tests the bounds and the scratch texts are freed.
// The doubles' state is shared by the whole process, so each run resets it first and destroys its
// performance panes before stopping the frame system.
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

// A text: sound coded texts mostly, sometimes empty, unsound or null.
std::wstring Text(Input& in, bool* null) {
  *null = false;
  // Half of the values, 4 to 7, give a plain coded text with an id from 700 to 955. Case 1 gives
  // up to 5 arbitrary characters, and case 3 a parameter of up to 765 letters. Null cannot be held
  // by the string, so the flag reports it and the caller passes nullptr.
  switch (in.Byte() % 8) {
    case 0: return L"";
    case 1: {
      std::wstring raw;
      for (uint32_t i = in.Byte() % 6; i; --i)
        raw.push_back((wchar_t)(in.Byte() | in.Byte() << 8));
      return raw;
    }
    case 2: *null = true; return L"";
    case 3: return TextEncodeF(700, TEXT_PARAM_STR1, std::wstring(in.Byte() * 3, L'w').c_str(), 0);
    default: return TextEncode(700 + in.Byte());
  }
}

// Returns a copy of the list, so callers may destroy frames while they go through it. A parent
// that is 0 or already gone gives an empty list.
std::vector<FrameId> Children(FrameId parent) {
  std::vector<FrameId> out;
  if (!parent || !FrameIsValid(parent))
    return out;
  for (FrameId c = FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0); c; c = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, c))
    out.push_back(c);
  return out;
}

// Reads no byte when there is nothing to choose from. With 3 frames, a byte of 7 picks index 1.
FrameId Pick(Input& in, const std::vector<FrameId>& frames) {
  return frames.empty() ? 0 : frames[in.Byte() % frames.size()];
}

void Check(FrameId blurbQueue, FrameId notifyQueue) {
  for (FrameId panel : Children(blurbQueue))
    if (FrameId list = FrameGetChild(panel, 0))
      ASSERTMSG(Children(list).size() <= GM_BLURB_MAX_LINES, "the blurb's lines bounded");
  uint32_t waiting = 0;
  // The active text, those being destroyed and children that were not enqueued do not count as
  // waiting, so the queue may have more children than the bound.
  for (FrameId c : Children(notifyQueue))
    waiting += FrameGetUserData(c) != UI_QUEUE_NOT_ENQUEUED && c != UiFrameQueueGetActive() && !FrameIsDestroying(c);
  ASSERTMSG(waiting <= GM_NOTIFY_TEXT_MAX_WAITING, "the waiting notify texts bounded");
}

void Run(Input& in) {
  using namespace popup_doubles;
  // The state outlives a run. Without the reset, recorded calls, features or a timer from the
  // previous input would leak into this one, and a failure could not be repeated from its input
  // alone.
  S()                  = State();
  kMission.name        = 910;
  kMission.description = 911;
  kSkill.name          = 912;
  PropContext*  prop   = nullptr;
  const FrameId root   = gmframes::Start(&prop);
  // Static because the queues are given the addresses, not the values.
  static const uint32_t kPriority0 = 0, kPriority1 = 1, kPriority2 = 2;
  const FrameId blurbs  = FrameCreate(root, 0, 94, UiFrameQueueProc, (uintptr_t)&kPriority0, L"Blurb");
  const FrameId hints   = FrameCreate(root, 0, 95, UiFrameQueueProc, (uintptr_t)&kPriority2, L"Hint");
  const FrameId notify  = FrameCreate(root, 0, 96, UiFrameQueueProc, (uintptr_t)&kPriority0, L"NotifyText");
  const FrameId unlocks = FrameCreate(root, 0, 97, UiFrameQueueProc, (uintptr_t)&kPriority1, L"UnlockBlurb");
  for (FrameId q : {blurbs, hints, notify, unlocks})
    FrameSetRectOrigin(q, FramePoint{(float)(in.Byte() * 3), 100}, FramePoint{600, 300});
  S().controlled = in.Byte() & 1 ? 7 : 0;
  // Slot 4 gets skill 44, the one skill the doubles know; the other slots get ids that
  // ConstSkillFind does not find.
  for (uint32_t slot = 0; slot < 8; ++slot)
    if (in.Byte() & 1)
      S().hotKeys[slot] = 40 + slot;
  for (uint32_t f = in.Byte() % 4; f; --f)
    S().features.insert(60 + in.Byte() % 32);
  S().currentPromotion = in.Byte() % 12;
  {
    // The notice blurb is queued once, before the loop, so the notices broadcast later have a
    // panel to reach.
    UiPlacementItemCreate item = {0, 0, GmBlurbProc, 0};
    FrameSendMessage(blurbs, UI_QUEUE_MSG_ENQUEUE, &item, nullptr);
  }
  std::vector<FrameId> perf;
  int32_t              unlockCode = 0;
  // The step limit bounds the time that one long input can take.
  for (uint32_t step = 0; in.n && step < 400; ++step) {
    bool null = false;
    switch (in.Byte() % 14) {
      case 0: {
        std::wstring      t = Text(in, &null);
        CharCliMessageMsg m = {null ? nullptr : t.c_str(), in.Byte()};
        FrameBroadcastMessage(GM_UI_MSG_NOTICE_ADDED, &m, nullptr);
        break;
      }
      case 1: FrameBroadcastMessage(GM_UI_MSG_NOTICES_CLEARED, nullptr, nullptr); break;
      case 2: {
        std::wstring t = Text(in, &null);
        GmNotifyTextQueue(notify, null ? nullptr : t.c_str());
        break;
      }
      case 3: {
        // As the game view: a hint id already queued is not queued again.
        std::wstring   t   = Text(in, &null);
        // Only 8 hint ids, so repeats are frequent and the test for an already queued hint is
        // exercised. The message borrows the text, which lives to the end of this case.
        CharCliHintMsg m   = {in.Byte() % 8, null ? nullptr : t.c_str(), in.Byte() & 1 ? in.Word() : 0,
                              in.Byte() & 1 ? in.Word() % 30000 : 0, in.Byte() % 20};
        FrameId        got = 0;
        FrameSendMessage(hints, UI_QUEUE_MSG_GET, (void*)(intptr_t)(int32_t)m.hintId, &got);
        if (!got) {
          UiPlacementItemCreate item = {0, (int32_t)m.hintId, GmHintProc, (uintptr_t)&m};
          FrameSendMessage(hints, UI_QUEUE_MSG_ENQUEUE, &item, nullptr);
        }
        break;
      }
      case 4: {
        const uint32_t type = in.Byte() % 6;
        uint32_t       words[4];
        // Half of the words stay below 64, so the known hero 5, mission 33 and skill 44 come up
        // often; the others are arbitrary 32-bit values that should mostly be refused.
        for (uint32_t& w : words)
          w = in.Byte() & 1 ? in.Byte() % 64 : in.Word();
        std::wstring           name = Text(in, &null), desc = Text(in, &null);
        AccountCliUnlockNotice n    = {words[0], null ? nullptr : name.c_str(), desc.c_str(), words[3]};
        // UnlockBlurbProc reads a custom unlock's data as a notice with text pointers. Plain words
        // passed for that type would be followed as addresses, so type 1 gets the structure.
        GmUnlockCreate         c    = {type, type == 1 ? (const void*)&n : (const void*)words};
        // Child codes run from 0 to 7 and start again, so the ninth unlock has the code of the
        // first.
        UiPlacementItemCreate  item = {0, unlockCode++ % 8, UnlockBlurbProc, (uintptr_t)&c};
        FrameSendMessage(unlocks, UI_QUEUE_MSG_ENQUEUE, &item, nullptr);
        break;
      }
      case 5: {
        // As the game view: the old panel is replaced.
        if (FrameId old = FrameGetChild(root, 270))
          FrameDestroy(old);
        uint32_t words[4];
        for (uint32_t& w : words)
          w = in.Byte() & 1 ? in.Byte() % 16 : in.Word();
        GmPromotionCreate c = {in.Byte() % 4, words};
        FrameCreate(root, 0x320, 270, GmPromotionProc, (uintptr_t)&c, nullptr);
        break;
      }
      case 6: {
        // A timer of any panel fires.
        std::vector<FrameId> all;
        for (FrameId q : {blurbs, hints, notify, unlocks})
          for (FrameId c : Children(q))
            all.push_back(c);
        if (FrameId promo = FrameGetChild(root, 270))
          all.push_back(promo);
        if (FrameId f = Pick(in, all)) {
          // Sent straight to the panel whether or not it has set such a timer. The unlock blurb
          // knows ids 0 and 1, so 2 also tries one it must ignore.
          FrameTimerMsg t = {in.Byte() % 3, (float)(in.Byte() % 70)};
          IFrame::Send(IFrame::Get(f), FRAME_MSG_TIMER, &t, nullptr);
        }
        break;
      }
      case 7:
        // Texts are decoded before the layout that measures them. The second round handles what
        // the first one set off, such as new sizes. Each content step is 0, 0.5, 1 or 1.5 seconds.
        for (int i = 0; i < 2; ++i) {
          TextDouble::CompleteAll();
          FrameLayoutPass();
          IFrame::ContentStep((float)(in.Byte() % 4) * 0.5f);
        }
        break;
      case 8: {
        // The queue's show and hide, or a dismissal.
        const FrameId q = Pick(in, {blurbs, hints, notify, unlocks});
        if (FrameId c = Pick(in, Children(q))) {
          // 0 sends message 70 (show) and 1 sends 71 (hide) directly to the panel; 2 goes through
          // the queue, which finds the panel by its child code.
          const uint32_t what = in.Byte() % 3;
          if (what == 2) {
            FrameSendMessage(q, UI_QUEUE_MSG_DISMISS, (void*)(intptr_t)FrameGetChildCode(c), nullptr);
          } else {
            uint32_t answer = 1;
            FrameSendMessage(c, what ? 71 : 70, nullptr, &answer);
          }
        }
        break;
      }
      case 9:
        // The first pane has to be created, so an empty list overrides an even byte.
        if (in.Byte() & 1 || perf.empty()) {
          perf.push_back(FrameCreate(root, 0, 200 + (int32_t)perf.size(), GmPerfProc, 0, nullptr));
        } else {
          const size_t i = in.Byte() % perf.size();
          FrameDestroy(perf[i]);
          perf.erase(perf.begin() + (ptrdiff_t)i);
        }
        // The event timer's double only stores the handler, so its ticks are made here. It is null
        // when no timer is set or the last one was killed.
        if (S().timer)
          S().timer(nullptr, nullptr);
        break;
      case 10: {
        const FrameId q = Pick(in, {blurbs, unlocks});
        if (FrameId c = Pick(in, Children(q))) {
          FrameMouseMsg m = {in.Byte() % 3, in.Byte() % 2, 5, 5, in.Byte() % 2, 1, 0};
          IFrame::Send(IFrame::Get(c), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
        }
        break;
      }
      case 11:
        if (FrameId promo = FrameGetChild(root, 270))
          if (FrameId text = FrameGetChild(promo, 0))
            FrameNotify(text, CTL_TEXTML_NOTIFY_LINK_CLICK, 0, nullptr);
        break;
      case 12: {
        if (FrameId h = Pick(in, Children(hints))) {
          FrameMovedRecord m = {(float)(in.Byte() * 4), 0, 300, 120, 1000, 500};
          IFrame::Send(IFrame::Get(h), FRAME_MSG_MOVED, &m, nullptr);
        }
        break;
      }
      // Only 13 arrives here, since 0 to 12 have their own cases.
      default: {
        // Frame timers run as in play.
        IFrame::TimerPass((float)(in.Byte() % 30));
        break;
      }
    }
    Check(blurbs, notify);
    // Texts encoded during a step end here, so a panel that kept a pointer to one instead of a
    // copy would be caught using it later.
    TextFreeScratch();
  }
  // The panes go before the assertion below, which requires that no graph is left once the last of
  // them is destroyed.
  for (FrameId p : perf)
    if (FrameIsValid(p))
      FrameDestroy(p);
  ASSERTMSG(!GmPerfGraphExists(), "the graph goes with the last pane");
  gmframes::Stop(prop);
}

}  // namespace

// An empty input still builds the queues, with zeros for every setting, and tears them down again
// without a step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in = {data, size};
  Run(in);
  return 0;
}
