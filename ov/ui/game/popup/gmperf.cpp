// The performance pane (GmPerfProc, the game view's child "Perf", made only
// with the command-line flag `perf`): a line of frame, drawing and network
// figures refreshed once a second, and a graph of the sound system's load.
// The graph and the refresh timer live as long as at least one pane.
#include <string>

#include "base/rtl/handle.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "engine/sound/snd.h"
#include "engine/text/text.h"
#include "net/msg/msgtable.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/popup/gmpopupint.h"

namespace {

// Draws a line of performance figures in each pane and feeds one graph shared by them all. The
// first pane to be created starts the graph and the timer, and the last one destroyed stops both.
// Refresh encodes the figures once and asks for a decoding for each pane; the answer arrives as
// FRAME_MSG_DECODED_TEXT, is stored in the pane and is drawn when its text layer is rebuilt. Graph
// samples are taken separately, on FRAME_MSG_RENDER.
enum : uint32_t {
  kTag = 0,
  kTextLayer = 6,
  kTextLayerMask = 1u << kTextLayer,
  kFrameCounter = 12,
  kFramePeriod = 2,
  kDrawCounter = 4,
  kDrawPeriod = 3,
};

struct Pane {
  FrameId      frame;
  // coded is the encoded line, kept so that it can be decoded again after a change of scale; text
  // is the decoded one that is drawn.
  std::wstring coded, text;
  Pane*        next;
};

// panes heads a linked list, newest first; graph is null while there is no pane.
struct PerfState {
  Pane*        panes;
  HGrPerfGraph graph;
};
PerfState s_perf;

void Refresh(const EventHdr*, const void*) {
  uint32_t figures[3];
  GmPerfFigures(GrPerfGetCounter(kFrameCounter, kFramePeriod), GrPerfGetCounter(kDrawCounter, kDrawPeriod),
                MsgPerfGetRate(1), MsgPerfGetRate(0), figures);
  const std::wstring line = TextEncodeF(GM_PERF_TEXT, TEXT_PARAM_NUM1, figures[0], TEXT_PARAM_NUM1 + 1, figures[1],
                                        TEXT_PARAM_NUM1 + 2, figures[2], 0);
  for (Pane* p = s_perf.panes; p; p = p->next) {
    // Stored in the pane first, so the pointer handed to the decoder belongs to the pane and not
    // to this call.
    p->coded = line;
    FrameDecodeText(p->frame, p->coded.c_str(), 0);
  }
  // Each run sets the next one, and only while a pane is left to show it.
  if (s_perf.panes)
    EventSetTimer(1.0f, Refresh, kTag);
}

void StartShared() {
  const wchar_t* names[GM_PERF_SERIES];
  uint32_t       colors[GM_PERF_SERIES];
  for (uint32_t i = 0; i < GM_PERF_SERIES; ++i) {
    names[i]  = kGmPerfSeries[i].name;
    colors[i] = kGmPerfSeries[i].color;
  }
  const float range[2] = {0, 100};
  s_perf.graph         = GrPerfGraphCreate(L"Sounds", GM_PERF_SERIES, names, colors, range, 0, nullptr);
  // A delay of 0 brings the first figures without the one second wait of the later ones.
  EventSetTimer(0.0f, Refresh, kTag);
}

void StopShared() {
  // Stopped with the last pane, so no refresh is left running without one.
  EventKillTimer(Refresh, kTag);
  HandleRelease(s_perf.graph);
  // The render case and GmPerfGraphExists both take null to mean that there is no graph.
  s_perf.graph = nullptr;
}

Pane* Find(FrameId frame) {
  for (Pane* p = s_perf.panes; p; p = p->next)
    if (p->frame == frame)
      return p;
  return nullptr;
}

void Unlink(FrameId frame) {
  // Walks the links rather than the panes, so removing the head needs no case of its own: *link is
  // then s_perf.panes itself.
  for (Pane** link = &s_perf.panes; *link; link = &(*link)->next)
    if ((*link)->frame == frame) {
      Pane* gone = *link;
      *link      = gone->next;
      delete gone;
      return;
    }
}

}  // namespace

int GmPerfProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      FrameSetMouseFlags(frame, 0, ~0u);
      FrameRegisterMessage(frame, FRAME_MSG_RENDER);
      // Noted before the new pane is linked in, as afterwards the list is never empty.
      const bool first = s_perf.panes == nullptr;
      s_perf.panes     = new Pane{frame, {}, {}, s_perf.panes};
      if (first)
        StartShared();
      break;
    }
    case FRAME_MSG_DESTROY:
      // Must come before the test below, which would otherwise still see this pane and keep the
      // graph and timer running.
      Unlink(frame);
      if (!s_perf.panes)
        StopShared();
      break;
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b = static_cast<const FrameBuildRecord*>(data);
      const Pane* p = Find(frame);
      // Draws only once a text has been decoded and when layer 6 is among those rebuilt: layers
      // 0x40 passes, 0x3F does not.
      if (b && p && !p->text.empty() && (b->layers & kTextLayerMask))
        FrameAddText(frame, p->text.c_str(), FRAME_TEXT_LENGTH_ZERO_TERMINATED,
                     MathRect{0, 0, b->clientWidth, b->clientHeight}, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0xFFF0F0F0,
                     nullptr, nullptr, kTextLayer);
      break;
    }
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidateLayout(frame);
      FrameInvalidateLayers(frame, kTextLayerMask);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const auto* d = static_cast<const FrameDecodedText*>(data);
      if (Pane* p = Find(frame); p && d && d->text) {
        // Copied into the pane, since it is drawn later, when the layer is rebuilt.
        p->text = d->text;
        FrameInvalidateLayers(frame, kTextLayerMask);
        FrameInvalidateLayout(frame);
      }
      return 1;
    }
    case FRAME_MSG_SCALE_CHANGED:
      // Decodes the kept line again at once instead of waiting for the next refresh; before the
      // first one there is nothing to decode.
      if (Pane* p = Find(frame); p && !p->coded.empty())
        FrameDecodeText(frame, p->coded.c_str(), 0);
      break;
    case FRAME_MSG_RENDER:
      if (s_perf.graph) {
        uint32_t stats[GM_PERF_SERIES], sample[GM_PERF_SERIES];
        for (uint32_t i = 0; i < GM_PERF_SERIES; ++i)
          stats[i] = SndGetStat(i);
        // Turns the raw sound figures into the values plotted on the graph's range of 0 to 100.
        GmPerfSample(stats, sample);
        GrPerfGraphAddSample(s_perf.graph, sample);
      }
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

bool GmPerfGraphExists() { return s_perf.graph != nullptr; }

// The pointer is into the pane's own string, so it holds only until the next decoded text or the
// pane's destruction. A frame that is no pane gives an empty text, not null.
const wchar_t* GmPerfGetText(FrameId pane) {
  const Pane* p = Find(pane);
  return p ? p->text.c_str() : L"";
}
