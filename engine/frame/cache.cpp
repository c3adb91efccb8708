// The render cache's draw order and its viewport and client-render commands.

#include <algorithm>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

// Turns the frame tree into draw calls in three stages: a draw list sorted by depth, a command
// list of viewport switches, model batches and client render messages, and a replay of those
// commands. The first two stages are kept between renders and rebuilt when stale: a zero
// s_drawCount marks the order, a false s_commandsBuilt the commands. Rebuilding the order drops
// the commands too, as they were derived from the old list. The command list holds its own queued
// references to models, so resetting it must unqueue and release them.
HGrDevice IFrameDevice();

namespace {

// For CMD_DRAW, index and count select a range of s_modelList. For the other kinds index is a slot
// of s_frameList and count stays 0.
struct Command {
  uint32_t kind;
  uint32_t index;
  uint32_t count;
};

enum { CMD_DRAW = 0, CMD_RENDER_CLIENT = 1, CMD_CLIENT_VIEWPORT = 2, CMD_FRAME_VIEWPORT = 3 };

uint32_t        s_cacheCount;
CArray<Frame*>  s_drawList;
uint32_t        s_drawCount;  // 0 = stale
CArray<Command> s_commands;
bool            s_commandsBuilt;
uint32_t        s_commandGeneration;  // changes whenever the command list is reset
CArray<HGrModel> s_modelList;        // references of its own, queued for rendering
CArray<Frame*>  s_frameList;
// Bins keep their storage from build to build; they hold no references.
struct Bins {
  // Within one depth and viewport, bin n gathers each frame's n-th layer that has models, so that
  // one draw call serves many frames.
  CArray<CArray<HGrModel>*> list;
  ~Bins() {
    for (CArray<HGrModel>* bin : list)
      delete bin;
  }
} s_bins;
CArray<Frame*>  s_popups;
CArray<Frame*>  s_overlays;
bool            s_hoverDirty;
uint32_t        s_orderSerial;
bool            s_viewportLogged;  // an invalid viewport was logged since the build

bool Drawn(Frame* frame) { return !(frame->state & FRAME_STATE_INVISIBLE_MASK); }

// Popups and overlays are walked as roots of their own, so Walk can't notice a hidden ancestor
// above them; this climb does.
bool VisibleChain(Frame* frame) {
  for (; frame; frame = Parent(frame))
    if (frame->state & FRAME_STATE_INVISIBLE_MASK)
      return false;
  return true;
}

// Gives the frame depth d and its subtree larger depths, and raises runningMax to the highest
// depth used. Neighbours in m_depthList with equal layers share a depth; a change of layer starts
// above everything so far. For children of layers 0, 0 and 1 under depth 0, the first two get 1;
// if one of them has a child at depth 2, the third gets 3.
void Walk(Frame* frame, uint32_t d, uint32_t* runningMax) {
  if (!Drawn(frame))
    return;
  // A frame hidden along with the UI is left out and keeps its old depth, but its children are
  // still walked.
  if (FrameIsUiShown() || !(frame->state & FRAME_STATE_HIDE_WITH_UI)) {
    s_drawList.Add(frame);
    frame->depth = d;
  }
  uint32_t   m          = d;
  bool       first      = true;
  uint32_t   prevDepth  = 0;
  int32_t    prevLayer  = 0;
  CList<CRelation>& list = frame->relation.m_depthList;
  for (CRelation* r = list.Head(); r; r = list.Next(r)) {
    Frame* child = r->owner;
    if (!child || (child->styles & FRAME_STYLE_TOP_LEVEL_MASK))
      continue;
    uint32_t cd;
    if (first)
      cd = d + 1;
    else
      cd = r->layer == prevLayer ? prevDepth : m + 1;
    first     = false;
    prevDepth = cd;
    prevLayer = r->layer;
    // Starting at cd means that a hidden child, for which Walk returns at once, still takes up its
    // depth.
    uint32_t childMax = cd;
    Walk(child, cd, &childMax);
    m = std::max(m, childMax);
  }
  *runningMax = std::max(*runningMax, m);
}

// Unqueues while the list's references still keep the models alive, then releases them. The new
// generation tells a replay under way that its commands are gone.
void ResetCommands() {
  if (s_modelList.Count())
    GrModelUnqueueRender(s_modelList.Count(), s_modelList.Ptr());
  for (uint32_t i = s_modelList.Count(); i--;)
    HandleRelease(s_modelList[i]);
  s_modelList.Clear();
  s_commands.Clear();
  s_frameList.Clear();
  s_commandsBuilt = false;
  ++s_commandGeneration;
}

// Stacks the root's tree, then the popups, then the overlays, each starting one depth above
// everything before it. If the root's tree ends at depth 4, the first popup gets 5, its child 6
// and the next popup 7.
void BuildOrder() {
  s_drawList.Clear();
  s_popups.Clear();
  s_overlays.Clear();
  for (Frame* p = PopupFirst(); p; p = PopupNext(p))
    s_popups.Add(p);
  for (Frame* o = OverlayFirst(); o; o = OverlayNext(o))
    s_overlays.Add(o);
  uint32_t runningMax = 0;
  if (Frame* root = Root())
    Walk(root, 0, &runningMax);
  for (Frame* p : s_popups)
    if (VisibleChain(p)) {
      uint32_t d = runningMax + 1;
      Walk(p, d, &runningMax);
      runningMax = std::max(runningMax, d);
    }
  // Overlays of equal layer keep their list order.
  std::stable_sort(s_overlays.begin(), s_overlays.end(),
                   [](const Frame* a, const Frame* b) { return a->relation.layer < b->relation.layer; });
  for (Frame* o : s_overlays)
    if (VisibleChain(o)) {
      uint32_t d = runningMax + 1;
      Walk(o, d, &runningMax);
      runningMax = std::max(runningMax, d);
    }
  // Equal depths keep their walk order so that hit tests and key routing
  // stay the same from build to build.
  std::stable_sort(s_drawList.begin(), s_drawList.end(),
                   [](const Frame* a, const Frame* b) { return a->depth < b->depth; });
  s_drawCount = s_drawList.Count();
  ResetCommands();
}

void EnsureOrder() {
  if (!s_drawCount)
    BuildOrder();
}

// Frames without a parent and top-level frames are clipped to the screen, not to another frame.
void ParentClip(Frame* frame, MathRect* out) {
  Frame* parent = Parent(frame);
  if (!parent || (frame->styles & FRAME_STYLE_TOP_LEVEL_MASK))
    ScreenRect(out);
  else
    *out = parent->m_clipRect;
}

void AddCommand(uint32_t kind, Frame* frame) {
  s_commands.Add(Command{kind, s_frameList.Count(), 0});
  s_frameList.Add(frame);
}

// Turns each filled bin into one draw command, in bin order, and empties it. The index is taken
// before the models are appended: with 5 models listed, a bin of 3 yields index 5, count 3.
void FlushBins() {
  for (CArray<HGrModel>* bin : s_bins.list) {
    if (!bin->Count())
      continue;
    s_commands.Add(Command{CMD_DRAW, s_modelList.Count(), bin->Count()});
    // Bins borrow their handles; the list takes references of its own here, which ResetCommands
    // gives back.
    for (HGrModel model : *bin)
      s_modelList.Add(HandleDuplicate(model));
    GrModelQueueRender(bin->Count(), s_modelList.Ptr() + s_modelList.Count() - bin->Count());
    bin->Clear();
  }
}

void AddToBin(uint32_t bin, const HGrModel* models, uint32_t count) {
  while (s_bins.list.Count() <= bin)
    s_bins.list.Add(new CArray<HGrModel>(64));
  for (uint32_t i = 0; i < count; ++i)
    s_bins.list[bin]->Add(models[i]);
}

// Layers of each pass: 0 to 3 under the parent's clip, 4 to 8 under the
// frame's own, 9 under the parent's again.
const uint32_t PASS_FIRST[3] = {0, 4, 9};
const uint32_t PASS_END[3]   = {4, 9, 10};

// Batches may merge models only while depth and viewport stay the same, so a change of either
// flushes the bins first.
void BuildCommands() {
  ResetCommands();
  s_viewportLogged = false;
  MathRect last      = {0, 0, 0, 0};
  bool     lastEmpty = true;
  uint32_t depth     = 0;
  float    W = s_screenDims.x, H = s_screenDims.y;
  for (uint32_t i = 0; i < s_drawCount; ++i) {
    Frame* frame = s_drawList[i];
    if (frame->depth != depth) {
      FlushBins();
      depth = frame->depth;
    }
    const Content& content = frame->content;
    HGrModel       dim     = content.dim ? content.dim->m_model : nullptr;
    uint32_t       bin     = 0;
    // Set while the frame's client render command is still due.
    bool           owes    = frame->styles & FRAME_STYLE_VIEWPORT;
    bool           done    = false;
    for (int pass = 0; pass < 3 && !done; ++pass) {
      MathRect r;
      if (pass == 1)
        r = frame->m_clipRect;
      else
        ParentClip(frame, &r);
      if (r.x0 != last.x0 || r.y0 != last.y0 || r.x1 != last.x1 || r.y1 != last.y1) {
        last      = r;
        float x0 = std::max(r.x0, 0.0f), x1 = std::min(r.x1, W);
        float y0 = std::max(r.y0, 0.0f), y1 = std::min(r.y1, H);
        // An empty clip emits no command but is remembered as the last one, so returning to the
        // earlier rect sets that viewport again.
        lastEmpty = !(x1 > x0 && y1 > y0);
        if (!lastEmpty) {
          // The binned models belong to the previous viewport and must be drawn before the switch.
          FlushBins();
          AddCommand(pass == 1 ? CMD_CLIENT_VIEWPORT : CMD_FRAME_VIEWPORT, frame);
        }
      }
      if (lastEmpty)
        continue;
      if (pass == 1 && owes) {
        AddCommand(CMD_RENDER_CLIENT, frame);
        owes = false;
      }
      for (uint32_t layer = PASS_FIRST[pass]; layer < PASS_END[pass]; ++layer) {
        if (layer >= content.layerCount && !(layer == 0 && dim)) {
          // No higher layer exists, so later passes are pointless unless the client render is
          // still due. A viewport frame with two layers stops pass 0 at layer 2, then runs pass 1
          // for its client render and ends there.
          done = !owes;
          break;
        }
        uint32_t before = bin < s_bins.list.Count() ? s_bins.list[bin]->Count() : 0;
        if (layer == 0 && dim)
          AddToBin(bin, &dim, 1);
        if (layer < content.layerCount && content.layers[layer].Count())
          AddToBin(bin, content.layers[layer].Ptr(), content.layers[layer].Count());
        // The bin advances only if this layer added models, so under one clip a frame with layers
        // 0 and 2 batches with one that has layers 1 and 3.
        if (bin < s_bins.list.Count() && s_bins.list[bin]->Count() != before)
          ++bin;
      }
    }
  }
  FlushBins();
  s_commandsBuilt = true;
}

void Replay(float seconds) {
  HGrDevice device     = IFrameDevice();
  MathRect  lastVp     = {0, 0, 0, 0};
  bool      skipping   = false;
  uint32_t  generation = s_commandGeneration;
  float     W = s_screenDims.x, H = s_screenDims.y;
  for (uint32_t i = 0; i < s_commands.Count(); ++i) {
    // Copied, because a client render handler may reset the list.
    const Command cmd = s_commands[i];
    if (cmd.kind == CMD_DRAW) {
      ASSERTMSG(cmd.index + cmd.count <= s_modelList.Count(), "index < m_modelList.Count()");
      if (!skipping)
        GrDeviceRenderModels(device, cmd.count, s_modelList.Ptr() + cmd.index, 1);
    } else if (cmd.kind == CMD_RENDER_CLIENT) {
      Frame* frame = s_frameList[cmd.index];
      // Tested at replay, so switching client rendering on or off needs no new commands.
      if (!skipping && !(frame->state & FRAME_STATE_NO_CLIENT_RENDER)) {
        struct {
          float    elapsed;
          MathRect rect;
        } record = {seconds, lastVp};
        Send(frame, FRAME_MSG_RENDER_CLIENT, &record, nullptr);
        // A handler that destroyed frames or changed content reset the
        // list under us: what is left waits for the next frame.
        if (generation != s_commandGeneration)
          break;
      }
    } else {
      Frame* frame = s_frameList[cmd.index];
      ASSERTMSG(frame, "frame");
      MathRect r;
      if (cmd.kind == CMD_CLIENT_VIEWPORT)
        r = frame->m_clipRect;
      else
        ParentClip(frame, &r);
      // Scales the clip to fractions of the screen. On a width of 1920, a clip from 3000 to 3100
      // becomes 1.5625 to 1.0, an inverted range that is skipped.
      MathRect n = {std::max(r.x0 / W, 0.0f), std::max(r.y0 / H, 0.0f), std::min(r.x1 / W, 1.0f),
                    std::min(r.y1 / H, 1.0f)};
      lastVp     = n;
      // A frame moved off screen since the build: its models are projected
      // for its own clip, so they are not drawn into the previous viewport.
      skipping = !(n.x1 >= n.x0 && n.y1 >= n.y0);
      if (!skipping) {
        GrDeviceSetViewport(device, n);
      } else if (!s_viewportLogged) {
        s_viewportLogged = true;
        LogMsg(1,
               cmd.kind == CMD_CLIENT_VIEWPORT
                   ? "FrCache: ignored invalid client viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)"
                   : "FrCache: ignored invalid frame viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)",
               n.x0, n.y0, n.x1, n.y1);
      }
    }
  }
  // Reached after an early break too, so the device is left with the full viewport.
  GrDeviceSetViewport(device, MathRect{0, 0, 1, 1});
}

}  // namespace

namespace IFrame {

void CacheFrameCreated() {
  ++s_cacheCount;
  FrCacheInvalidateOrder();
}

void CacheFrameDestroyed() {
  ASSERTMSG(s_cacheCount, "s_cacheCount");
  --s_cacheCount;
  FrCacheInvalidateOrder();
  // The commands may name the dying frame; a replay under way (a handler of
  // message 49 destroying frames) stops at the next command.
  ResetCommands();
  if (!s_cacheCount) {
    s_drawList.Clear();
    s_drawList.Trim();
  }
}

void CacheStateChanged(Frame*, uint32_t newState, uint32_t changed) {
  if (!(changed & FRAME_STATE_INVISIBLE_MASK))
    return;
  // The order depends on whether any invisible bit is set, not on which: a frame hidden for a
  // second reason leaves it valid.
  uint32_t oldState = newState ^ changed;
  if (!(oldState & FRAME_STATE_INVISIBLE_MASK) != !(newState & FRAME_STATE_INVISIBLE_MASK))
    FrCacheInvalidateOrder();
}

}  // namespace IFrame

void IFrameSetHoverDirty() { s_hoverDirty = true; }

bool IFrameTakeHoverDirty() {
  bool dirty   = s_hoverDirty;
  s_hoverDirty = false;
  return dirty;
}

void FrCacheInvalidateCommands() { ResetCommands(); }

// Marks the order stale without rebuilding it. The old commands keep their model references until
// the next BuildOrder or reset.
void FrCacheInvalidateOrder() {
  s_drawCount  = 0;
  s_hoverDirty = true;
  ++s_orderSerial;
  ++IFrame::s_hitSerial;
}

uint32_t IFrame::CacheOrderSerial() { return s_orderSerial; }

// The pointer leads into s_drawList itself, so it holds only until the order is next rebuilt.
Frame* const* FrCacheGetDrawList(uint32_t* outCount) {
  ASSERTMSG(outCount, "count");
  EnsureOrder();
  *outCount = s_drawCount;
  return s_drawList.Ptr();
}

// A frame left out of the current order reports the depth of an earlier build.
uint32_t FrCacheGetDepth(Frame* frame) {
  EnsureOrder();
  return frame->depth;
}

// A draw list that comes out empty also counts as stale, so it is built again on each call.
void FrCacheRender(float seconds) {
  if (!s_drawCount) {
    BuildOrder();
    BuildCommands();
  } else if (!s_commandsBuilt) {
    BuildCommands();
  }
  Replay(seconds);
}
