// Random cut scene, title, status line, score box, progress and completion
// values and message sequences in any order: first through the rules
// (bars, fades, packed times, clocks, pane, container and item layouts, the
// spring, completion choices, reward texts), then as the cinematic client's
// messages to the cut scene layer with labels made and hidden between them
// and time passing: no assertion, and the game view and the layer survive.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/mission/missionhud.h"
#include "ov/ui/game/mission/missionwnd.h"
#include "ov/ui/game/mission/testing/missionhud_doubles.h"
#include "ov/ui/game/score/scorebox.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/game/testing/gmframes.h"

namespace {

// Reads past the end give 0 and leave p where it is, so a short input still fills each argument
// instead of running off the buffer.
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  // The first byte read becomes the highest. With only 12 34 (hex) left, w goes 0x12, 0x1234,
  // 0x123400, 0x12340000.
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | Byte();
    return w;
  }
  // The bits are taken as they come, so NaN, infinities, negative and denormal values all reach
  // the rules. memcpy does this without breaking the aliasing rules.
  float Float() {
    const uint32_t w = Word();
    float          f;
    memcpy(&f, &w, 4);
    return f;
  }
};

// This and the two structs below travel through a void pointer, so their field order and sizes are
// the only contract with the receiving frame procedure.
struct SubtitleMsg {
  const wchar_t* text;
  uint32_t       ms;
};
struct TitleMsg {
  const wchar_t* text;
  const wchar_t* subText;
  uint32_t       ms;
};
struct FadeMsg {
  float    seconds;
  uint32_t colour, mode;
};

// Results without a checked bound go into a volatile sum, which keeps the compiler from dropping
// the calls. Results used as an index, a packed field or a count are checked against their limits
// and trap.
void Rules(Reader& r) {
  volatile float sink = 0;
  sink = sink + GmCineBarHeight(r.Float(), r.Float());
  const GmCineLayout l = GmCineArrange(r.Float(), r.Float(), r.Float(), r.Float(), r.Float(), r.Float(), r.Float(),
                                       r.Float(), r.Float());
  sink = sink + l.bar;
  sink = sink + GmCineFadeSeconds(r.Float()) + (float)GmCineFadeOp(r.Word());
  // Show and fade share one word, so each half is unpacked and checked by itself; a time spilling
  // over its half would show up in the other.
  const uint32_t packed = GmLabelPackTimes(r.Float(), r.Float());
  if (GmLabelPackedShow(packed) > GM_LABEL_TIME_MAX || GmLabelPackedFade(packed) > GM_LABEL_TIME_MAX)
    __builtin_trap();
  // The words are seconds, flags, timer type and line id. Most random timer types are unknown, and
  // GmStatusSanitize turns those into GM_TIMER_NONE before the clock loop uses the type.
  GmStatusLineRecord rec = {r.Word(), 0, r.Word(), nullptr, r.Word(), r.Word()};
  GmStatusSanitize(&rec);
  double t = r.Word();
  // The clock and flags carry over from step to step, and the flags are worked out from the time
  // just stepped, as the status line tests do. The start can be 4294967295 seconds, far beyond the
  // shown limit of 0x3FFFFF.
  for (int i = 0; i < 4; ++i) {
    t         = GmStatusClockStep(rec.timerType, t, r.Float(), r.Word());
    rec.flags = GmStatusClockFlags(rec.flags, rec.timerType, t);
    if (GmStatusClockShown(t) > 0x3FFFFF)
      __builtin_trap();
  }
  float sizes[3][2];
  bool  present[3];
  for (int i = 0; i < 3; ++i) {
    sizes[i][0] = r.Float();
    sizes[i][1] = r.Float();
    present[i]  = r.Byte() & 1;
  }
  const GmStatusPaneLayout pane = GmStatusArrange(r.Float(), r.Float(), sizes, present, r.Float(), r.Float());
  sink                          = sink + pane.band;
  float m[2];
  GmStatusMeasure(r.Float(), r.Float(), sizes, present, r.Float(), r.Float(), m);
  // The flags are not random here: they come from the container rule and go on to
  // GmScoreBoxOrigin, so the two are tried as a pair.
  const uint32_t flags = GmScoreContainerFlags(r.Float(), r.Float(), r.Float(), r.Float(), r.Float(), r.Float());
  float          x, y, size;
  GmScoreBoxOrigin(flags, r.Float(), r.Float(), r.Word(), r.Float(), &x, &y);
  GmScoreFlashPlace(r.Byte() & 1, MathRect{r.Float(), r.Float(), r.Float(), r.Float()}, &x, &y, &size);
  sink = sink + GmScoreValueLeft(r.Float(), r.Float(), r.Float(), r.Byte() & 1) + (GmScoreIconValid(r.Word()) ? 1 : 0);
  // Position and velocity stay between the four steps, so a value spoilt by one step is fed to the
  // next.
  float shown = r.Float(), velocity = r.Float();
  for (int i = 0; i < 4; ++i)
    GmProgressSpring(&shown, &velocity, r.Float(), r.Float());
  if (GmProgressFixed(r.Float()) > GM_PROGRESS_SCALE)
    __builtin_trap();
  GmProgressItemOrigin(r.Float(), r.Float(), r.Byte() & 1, r.Byte() & 1, r.Float(), r.Float(), r.Float(), &x, &y);
  // Eight message ids are tried from GM_COMPLETE_QUEST up, three more than Frames sends, so ids
  // past the completion messages have to be answered too.
  const GmCompletionChoice c =
      GmCompletionChoose(GM_COMPLETE_QUEST + (r.Byte() % 8), r.Word(), r.Byte() & 1, r.Word(), r.Word(), r.Word());
  if (c.model > GM_COMPLETE_MODEL_NONE)
    __builtin_trap();
  // GmRewardSimpleText fills params and says how many it used; a count above 3 would mean a write
  // or a later read past the array.
  uint32_t params[3], count;
  GmRewardSimpleText(r.Word(), r.Word(), r.Word(), params, &count);
  if (count > 3)
    __builtin_trap();
}

// Builds the cut scene layer, status pane and progress display under one view, then lets the input
// choose up to 64 operations. The doubles returned by W() play the game clients: an operation sets
// their answers first and then sends the message that makes the frames ask for them.
void Frames(Reader& r) {
  using missionhud_doubles::W;
  // The doubles' state outlives a call, so it is reset first; otherwise an input's result would
  // depend on the inputs run before it.
  missionhud_doubles::Reset();
  // Gives mission 5 a name; the map label and progress operations below switch to that mission.
  W().missionNames[5] = 9001;
  PropContext*  prop  = nullptr;
  const FrameId root  = gmframes::Start(&prop);
  const FrameId view  = FrameCreate(root, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{1000, 500});
  // Both styles contain 128; the input only decides whether 4096 is added to it.
  const FrameId fx = FrameCreate(view, r.Byte() & 1 ? 4224 : 128, 1, GmCineFxProc, 0, nullptr);
  const FrameId pane = FrameCreate(view, 0, 85, GmMissionStatusProc, 0, nullptr);
  FrameSetRectOrigin(pane, FramePoint{100, 100}, FramePoint{800, 300});
  const FrameId progress = FrameCreate(view, 0, 84, GmMissionProgressProc, 0, nullptr);
  FrameSetRectOrigin(progress, FramePoint{600, 300}, FramePoint{300, 120});
  const wchar_t* text = TextEncode(9100);
  FrameId        summary = 0;
  uint32_t       sample[2] = {};
  // The loop ends when the input does. An operation begun on the last byte still runs, with zeros
  // for the rest of its values.
  for (int op = 0; op < 64 && r.n; ++op) {
    // 17, 31 and 32 have no case of their own and fall to the default, so three of the 33 choices
    // let time pass.
    switch (r.Byte() % 33) {
      case 0: {
        uint32_t w[2] = {r.Word(), r.Word()};
        FrameBroadcastMessage(0x10000074, w, nullptr);
        break;
      }
      // The flag is the pointer value itself, 0 or 1, and must not be dereferenced; most other
      // messages here pass an address.
      case 1: FrameBroadcastMessage(0x10000075, reinterpret_cast<void*>((uintptr_t)(r.Byte() & 1)), nullptr); break;
      case 2: {
        SubtitleMsg m = {r.Byte() & 1 ? text : nullptr, r.Word()};
        FrameBroadcastMessage(0x10000076, &m, nullptr);
        break;
      }
      case 3: {
        TitleMsg m = {r.Byte() & 1 ? text : nullptr, r.Byte() & 1 ? text : nullptr, r.Word()};
        FrameBroadcastMessage(0x10000077, &m, nullptr);
        break;
      }
      case 4: {
        uint32_t on = r.Byte() & 1;
        FrameBroadcastMessage(0x10000078, &on, nullptr);
        break;
      }
      case 5: FrameBroadcastMessage(0x10000079, nullptr, nullptr); break;
      case 6: FrameBroadcastMessage(0x1000007A, nullptr, nullptr); break;
      case 7: {
        float seconds = r.Float();
        FrameBroadcastMessage(0x1000007B, &seconds, nullptr);
        break;
      }
      case 8: {
        // A braced list is evaluated left to right, so the input gives seconds, then colour, then
        // mode.
        FadeMsg m = {r.Float(), r.Word(), r.Word()};
        FrameBroadcastMessage(0x1000007C, &m, nullptr);
        break;
      }
      case 9:
        W().privileged = r.Byte() & 1;
        FrameBroadcastMessage(0x1000008A, nullptr, nullptr);
        break;
      case 10: {
        // The key goes straight to the cut scene layer rather than being broadcast, with any of
        // eight values in the last field.
        FrameKeyRecord key = {GM_CINE_KEY_BARS, 0, (uint32_t)(r.Byte() & 7)};
        IFrame::Send(IFrame::Get(fx), FRAME_MSG_KEY_DOWN, &key, nullptr);
        break;
      }
      case 11:
        // The skip child need not exist at this point, so it is looked up each time and notified
        // only when found.
        if (FrameId skip = FrameGetChild(fx, GM_CINE_CHILD_SKIP))
          FrameNotify(skip, 6, 0, nullptr);
        break;
      case 12: {
        const GmLabelInfo info = {text, r.Byte() & 1 ? text : nullptr, r.Byte() & 1, r.Float(), r.Word()};
        GmLabelCreate(view, (int32_t)(r.Byte() % 6), info);
        break;
      }
      case 13: GmLabelHideAll(); break;
      case 14:
        W().mission   = r.Byte() & 1 ? 5 : 646;
        W().map       = r.Byte() & 1;
        // Kinds 0 to 23 go past 19, the highest that GmLabelMapSubText knows, so its default
        // answer is reached as well.
        W().labelKind = r.Byte() % 24;
        W().guild     = r.Byte() & 1;
        GmMapLabelShow();
        break;
      case 15: GmMapLabelReset(); break;
      case 16:
        // Sizes run from 0 to 2040 in steps of 8, so the view can lose all its width or height
        // while its children stay alive.
        FrameSetRectOrigin(view, FramePoint{0, 0}, FramePoint{(float)(r.Byte() * 8), (float)(r.Byte() * 8)});
        break;
      case 18: {
        PartyMsgWaitText m = {r.Byte() & 1 ? text : nullptr, r.Byte(), r.Word()};
        FrameBroadcastMessage(UI_MSG_PARTY_WAIT_TEXT, &m, nullptr);
        break;
      }
      case 19: {
        uint32_t value = r.Byte() & 1;
        W().leader     = r.Byte() & 1;
        W().entering   = r.Byte() & 1;
        W().hasLeaderEntry = r.Byte() & 1;
        FrameBroadcastMessage(r.Byte() & 1 ? UI_MSG_PARTY_WAIT : UI_MSG_PARTY_ENTERING, &value, nullptr);
        break;
      }
      case 20: {
        MissionCliTournNotice m = {r.Byte() & 1 ? text : nullptr, r.Word(), r.Word(), r.Word()};
        FrameBroadcastMessage(UI_MSG_TOURN_NOTICE, &m, nullptr);
        break;
      }
      case 21: {
        W().hasClock = r.Byte() & 1;
        W().clockMs  = r.Word();
        MissionCliClockMsg m = {r.Word(), r.Word(), r.Byte() & 1 ? text : nullptr};
        FrameBroadcastMessage(r.Byte() & 1 ? UI_MSG_CLOCK_CHANGED : UI_MSG_CLOCK_REMOVED, &m, nullptr);
        break;
      }
      case 22: {
        MissionCliScore score = {r.Word(), r.Word(), r.Byte() & 1 ? text : nullptr, r.Word(),
                                 r.Byte() & 1 ? TextEncode(9100 + r.Byte() % 3) : nullptr, {r.Word(), r.Byte(), r.Word()}};
        // The score may be null while the index still names a box from 0 to 8.
        UiMsgScoreSet   m     = {r.Byte() % 9, r.Byte() & 1 ? &score : nullptr};
        // The timer is stored under the same index before the message goes out, so a box that asks
        // for it while handling the message gets this value.
        W().scoreTimers[m.index] = r.Word();
        FrameBroadcastMessage(UI_MSG_SCORE_SET, &m, nullptr);
        break;
      }
      case 23: {
        uint32_t box = r.Byte() % 9;
        FrameBroadcastMessage(UI_MSG_SCORE_REMOVED, &box, nullptr);
        break;
      }
      case 24: {
        ScoreSummaryMsg m = {r.Byte() % 9, r.Byte() & 1 ? TextEncode(9100 + r.Byte() % 3) : nullptr, r.Byte() % 9,
                             r.Byte() & 1 ? TextEncode(9100 + r.Byte() % 3) : nullptr, 0};
        // The first summary takes m as its creation parameter, later ones as message 70. The kept
        // id may belong to a frame that has since gone, so it is checked, and a new summary is
        // made if needed. m lives only in this case, so the frame cannot keep its address.
        if (summary && FrameIsValid(summary))
          FrameSendMessage(summary, 70, &m, nullptr);
        else
          summary = FrameCreate(view, 0x100, 100, GmScoreSummaryProc, (uintptr_t)&m, nullptr);
        break;
      }
      case 25: {
        // A line's buttons pressed.
        const FrameId line = FrameGetChild(pane, 1 + r.Byte() % 3);
        const FrameId button = line ? FrameGetChild(line, r.Byte() % 3) : 0;
        if (button)
          FrameNotify(button, 6, 0, nullptr);
        break;
      }
      case 26: {
        uint32_t value = r.Byte() & 1;
        FrameBroadcastMessage(0x10000188, &value, nullptr);
        // Position and size are chosen apart, so the pane may have no area or reach beyond its
        // view.
        FrameSetRectOrigin(pane, FramePoint{(float)(r.Byte() * 4), (float)(r.Byte() * 2)},
                           FramePoint{(float)(r.Byte() * 4), (float)(r.Byte() * 4)});
        break;
      }
      case 27: {
        // The mission client's item, then one of its messages.
        const uint32_t id = r.Byte() % 40;
        // Storing or erasing the item is independent of the message chosen below, so an added
        // message can name an item the client does not have, and a removed message one it still
        // has.
        if (r.Byte() & 1) {
          auto& p     = W().progress[id];
          p.label     = r.Byte() & 1 ? text : L"";
          p.tip       = r.Byte() & 1 ? text : L"";
          p.style     = (int32_t)r.Word();
          p.secondary = r.Float();
          p.value     = r.Float();
          p.fill      = r.Word();
          p.border    = r.Word();
        } else {
          W().progress.erase(id);
        }
        uint32_t word = id;
        FrameBroadcastMessage(UI_MSG_PROGRESS_ADDED + r.Byte() % 3, &word, nullptr);
        break;
      }
      case 28:
        W().mission = r.Byte() & 1 ? GM_PROGRESS_SMOOTH_MISSION : 5;
        FrameSetRectOrigin(progress, FramePoint{(float)(r.Byte() * 6), (float)(r.Byte() * 4)},
                           FramePoint{(float)(r.Byte() * 3), (float)(r.Byte() * 3)});
        break;
      case 29: {
        // An orientation of any value to an item and its bar.
        if (FrameId item = FrameGetRelative(progress, FRAME_REL_CHILD_FIRST, 0)) {
          // All four values of the remainder are sent, first to the item and then to its bar,
          // because each handles message 70 for itself.
          uint32_t o = r.Word() % 4;
          FrameSendMessage(item, 70, &o, nullptr);
          if (FrameId bar = FrameGetChild(item, 0))
            FrameSendMessage(bar, 70, &o, nullptr);
        }
        break;
      }
      case 30: {
        // A completion message of any kind with any records, to the
        // display as the game view makes and feeds it.
        W().world       = r.Byte() % 8;
        W().missionMode = r.Byte() & 1;
        W().modelValid  = r.Byte() & 1;
        W().sequences   = r.Byte() % 3;
        W().sequenceSeconds = r.Float();
        CharCliItemAccumEntry records[3];
        // Half of the words are kept to 0 to 5, small enough to meet the values the rules compare
        // with; fully random words would hardly ever do so.
        for (auto& rec : records)
          for (uint32_t& w : rec.words)
            w = r.Byte() & 1 ? r.Byte() % 6 : r.Word();
        // At most 3, the number of records above, so a display that trusts the count stays inside
        // the array. The count may be above 0 while the pointer is null.
        const uint32_t            count  = r.Byte() % 4;
        const uint32_t*           words  = r.Byte() & 1 ? records[0].words : nullptr;
        const CharCliItemsMsg     items  = {0, count, words};
        const CharCliItemAccumMsg medal  = {r.Byte() & 1 ? text : nullptr, count, words ? records : nullptr, r.Word() % 6};
        const CharCliNotice149Msg non    = {0, count, words, r.Byte() % 4u, r.Byte() % 4u};
        const uint32_t            msg    = GM_COMPLETE_QUEST + r.Byte() % 5;
        // The payload's type must match the message: the medal and non-medal messages have structs
        // of their own, and the other three ids take the items message.
        const void* payload = msg == GM_COMPLETE_MEDAL ? (const void*)&medal
                              : msg == GM_COMPLETE_NON_MEDAL ? (const void*)&non : (const void*)&items;
        // Without a display under id 8 one is made and handed the message directly; with one
        // there, the message is broadcast and has to find it. A display that has closed itself is
        // made again by a later operation.
        if (!FrameGetChild(view, 8)) {
          if (FrameId d = FrameCreate(view, 128, 8, GmQuestCompleteProc, 0, nullptr))
            FrameSendMessage(d, msg, const_cast<void*>(payload), nullptr);
        } else {
          FrameBroadcastMessage(msg, const_cast<void*>(payload), nullptr);
        }
        break;
      }
      default:
        // Up to 39 steps of 50, or 1950 in all, each an update followed by a frame event, so
        // fades, clocks and springs move in small steps.
        for (uint32_t steps = r.Byte() % 40; steps; --steps) {
          FrameOnUpdateEvent(50);
          FrameOnFrameEvent(sample);
        }
        break;
    }
    // Layout and outstanding texts are settled after each operation, so a bad size or text shows
    // up next to the operation that caused it.
    FrameLayoutPass();
    TextDouble::CompleteAll();
    // Only the four frames made at the start must last. Labels, summary, skip button and
    // completion display may come and go.
    if (!FrameIsValid(view) || !FrameIsValid(fx) || !FrameIsValid(pane) || !FrameIsValid(progress))
      __builtin_trap();
  }
  gmframes::Stop(prop);
}

}  // namespace

// Both parts share one reader. Rules takes 341 bytes and the cut scene layer's style one more, so
// an input needs at least 343 bytes before Frames runs an operation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r = {data, size};
  Rules(r);
  Frames(r);
  return 0;
}
