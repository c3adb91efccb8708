// Random sequences of the agent view's calls with random agents, kinds,
// points and masks over test views, gadget and item views, mannequins and
// flags: nothing but the callers' own
// contracts may assert.
#include <cmath>

#include "base/rtl/handle.h"
#include "engine/agent/avcharops.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avflag.h"
#include "ov/agentview/avgadget.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/testing/avdoubles.h"
#include "ov/agentview/testing/avfuzzreader.h"
#include "ov/agentview/testing/avgadgetdoubles.h"

namespace {

// Overrides the three calls the sequences need answered: a name tag, drawing and kind matching.
// The weight is fixed at creation to 0, 1 or 2, so several views compete in target selection with
// equal and with different weights.
class FuzzView : public AvAgentView {
 public:
  FuzzView(uint32_t agent, uint32_t kind, bool model, float weight) : AvAgentView(agent, kind), m_weight(weight) {
    if (model) {
      // The local handle is closed once the model is attached, so from then on the view alone
      // keeps it for this object.
      HModel m = ModelCreate(L"fz", {0, 0, 0}, 2, nullptr);
      AttachModel(m);
      HandleClose(m);
    }
  }
  bool GetNameTag(AvNameTag* first, AvNameTag* second) override {
    *first = {L"n", 1, 1, 2, 3};
    if (second)
      *second = {};
    return true;
  }
  bool Render(bool, float seconds, CArray<HGrModel>* list) override {
    // The fade runs before Alpha() is read, as in the character view's Render, so the drawing test
    // uses this frame's opacity.
    Fade(AvCameraDistance(Position()));
    if (m_model && Alpha())
      ModelAnimate(m_model, seconds, list, 0);
    return true;
  }
  // The weight is written before the mask is tested, so the caller's variable is set even when the
  // view refuses.
  bool MatchKind(uint32_t mask, float* w) override {
    *w = m_weight;
    return (mask & Kind()) != 0;
  }
  float m_weight;
};

struct Reader : avfuzz::Reader {
  float F() {
    static const float specials[] = {NAN, INFINITY, -1e30f};
    // The signed remainder keeps ordinary values between -9999.5 and 9999.5 in steps of a half; v
    // = 0xFFFFFFFF, for example, is -1 and gives -0.5.
    return Float(7, specials, [](uint32_t v) { return (float)((int32_t)v % 20000) * 0.5f; });
  }
};

// Forty indices are few enough that later calls often hit an agent that already has a view. Index
// 0, no agent, is among them on purpose: only the calls whose contract forbids it are guarded
// below.
uint32_t Agent(Reader& r) { return r.U8() % 40; }
// Test kinds: gadget and item views are the real ones (their calls find
// views of their kind).
uint32_t Kind(Reader& r) {
  static const uint32_t kinds[] = {AV_KIND_CHAR, 0x800, 0x2000, 0x80, 0x4000};
  return kinds[r.U8() % 5];
}

}  // namespace

// Each pass of the loop takes one byte for the call, one for the agent and then whatever that call
// draws, until the input is used up. All module state is rebuilt first and shut down last, so one
// input does not influence the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One graphics device of the recording back end for the process.
  static HGrDevice s_device = [] {
    HGrDevice d = GrDeviceCreate(0, 0, nullptr);
    GrDeviceSetMode(d, GR_MODE_WINDOWED);
    return d;
  }();
  (void)s_device;
  // The doubles and rows are cleared before AvInit, and the rows are overridden after it, because
  // start-up writes its own functions into them.
  avdouble::Reset();
  AvCharRowsReset();
  AvInit();
  // The fuzz views of the character kind are no character views: the rows
  // the character views filled at start-up are replaced.
  AvCharRowsGet().allegiance = [](uint32_t agent) -> uint32_t { return agent % 8; };
  // RowClassFlag casts a view of the character kind straight to AvCharView, and a FuzzView of that
  // kind is a different type.
  AvCharRowsGet().classFlag  = nullptr;
  // Even markers are found and odd ones are not. Case 17 asks for markers 0 to 4, so both answers
  // occur; the point is written either way.
  AvCharRowsGet().markerFind = [](uint32_t marker, PathPoint* p) {
    *p = {(float)marker, 0, 0, 0};
    return marker % 2 == 0;
  };
  AvSelectSetModes(true, true);
  Reader   r{{data, size}};
  CGhost*  ghosts[4] = {};
  // Activations minus deactivations, held between -3 and 3. A negative balance is paid back after
  // the loop.
  int      depth     = 0;
  while (r.n) {
    // Value 27 has no case of its own and goes to the shadow preference in the default branch.
    uint32_t op = r.U8() % 36;
    uint32_t a  = Agent(r);
    switch (op) {
      case 0:
      case 1:
        // A view is added only for a real agent that has none; replacing a view is not exercised
        // here.
        if (a && !ManagerFindAgent(a)) {
          avdouble::g_agents[a].position = {r.F(), r.F(), r.U8() % 3u, 0};
          // Positions come from the agent layer, which is expected to hold finite ones; one bad
          // coordinate sets both to 0.
          if (!std::isfinite(avdouble::g_agents[a].position.x) || !std::isfinite(avdouble::g_agents[a].position.y))
            avdouble::g_agents[a].position.x = avdouble::g_agents[a].position.y = 0;
          AvAddView(new FuzzView(a, Kind(r), r.U8() & 1, (float)(r.U8() % 3)));
        }
        break;
      case 2:
        AvRemoveView(a);
        break;
      case 3:
        AvRemoveCharView(a);
        break;
      case 4: {
        auto& g = avdouble::g_agents[a];
        float x = r.F(), y = r.F();
        if (std::isfinite(x) && std::isfinite(y))
          g.position = {x, y, r.U8() % 3u, 0};
        g.fx = r.F();
        g.fy = r.F();
        // A facing with a non-finite part becomes the unit vector along x, so the views never turn
        // toward a NaN.
        if (!std::isfinite(g.fx) || !std::isfinite(g.fy))
          g.fx = 1, g.fy = 0;
        break;
      }
      case 5:
        // Scaled to seconds, ordinary values run from about -10 to 10. NaN, infinity and negative
        // times go through unfiltered, since AvUpdate has to ignore them itself.
        AvUpdate(r.F() * 0.001f);
        break;
      case 6: {
        CArray<HGrModel> models;
        GrPoint3 eye{r.F(), r.F(), r.F()}, at{r.F(), r.F(), r.F()};
        AvSetCamera(eye, at);
        // The graphics layer's view, whose frustum marks the seen chunks
        // (the camera's own contract: a finite eye looking somewhere aside).
        float dx = at.x - eye.x, dy = at.y - eye.y;
        // One sum tests all the parts at once: a NaN, an infinity or a square that overflows makes
        // it non-finite. Only LookAt is held back by this; AvSetCamera above has already received
        // the raw points.
        if (std::isfinite(dx * dx + dy * dy + eye.z + at.z) && dx * dx + dy * dy > 1)
          avdouble::LookAt(eye, at);
        AvRenderCollect(0.016f, AvGetCameraEye(), &models);
        // The collected list hands its model handles to the caller, who closes them.
        for (HGrModel m : models)
          HandleClose(m);
        break;
      }
      case 7:
        AvPickRay({r.F(), r.F(), r.F()}, {r.F(), r.F(), r.F()}, r.F(), r.U32());
        break;
      case 8:
        AvSelectTarget(a);
        break;
      case 9:
        AvSetHover(a);
        break;
      case 10:
        AvSetTarget(a, Agent(r));
        break;
      case 11:
        AvTargetNearest(r.U32());
        break;
      case 12:
        AvTargetNext(r.U32());
        break;
      case 13:
        AvTargetPrevious(r.U32());
        break;
      case 14:
        (r.U8() & 1 ? AvTargetRight : AvTargetLeft)(r.U32());
        break;
      case 15:
        AvTargetReset();
        break;
      case 16:
        AvSetFocusAgent(a);
        break;
      case 17:
        AvSetFocusMarker(r.U32() % 5);
        break;
      case 18:
        if (depth > -3) {
          AvDeactivate();
          --depth;
        }
        break;
      case 19:
        if (depth < 3) {
          AvActivate();
          ++depth;
        }
        break;
      case 20:
        AvSetAlwaysNamed(r.U32());
        AvSetNearNamed(r.U32());
        break;
      case 21: {
        uint32_t i = r.U8() % 4;
        // A slot keeps its pointer after its ghost has ended, so AvGhostIsActive is asked before a
        // slot is used or filled again.
        if (!ghosts[i] || !AvGhostIsActive(ghosts[i])) {
          // Random bits are limited to the low nine, less the ending and dirty states, which are
          // not for a creator to pass.
          uint32_t flags = r.U32() & 0x1FF & ~(GHOST_FLAG_ENDING | GHOST_FLAG_DIRTY);
          HModel   m     = ModelCreate(L"gh", {0, 0, 0}, 2, nullptr);
          ghosts[i]      = AvGhostCreateOnAgent(m, r.U32(), r.F(), a, flags);
          HandleClose(m);
        }
        break;
      }
      case 22: {
        CGhost* g = ghosts[r.U8() % 4];
        if (g && AvGhostIsActive(g)) {
          switch (r.U8() % 5) {
            case 0:
              AvGhostFollowAgent(g, a);
              break;
            case 1:
              AvGhostSetBeamTarget(g, a);
              break;
            case 2:
              AvGhostFaceAgent(g, a);
              break;
            case 3:
              AvGhostEnd(g, r.F());
              break;
            default:
              AvGhostDestroy(g);
          }
        }
        break;
      }
      case 23:
        AvTriggerCreateForAgent(r.U32(), r.F(), 0, nullptr, a);
        break;
      case 24:
        ManagerAlertLower();
        if (r.U8() & 1)
          ManagerAlertRaise();
        break;
      case 25:
        if (AvAgentView* v = ManagerFindAgent(a)) {
          v->SetScale(r.F(), true);
          v->SetGroundAligned(r.U8() & 1);
          avdouble::g_normal[0] = r.F();
          avdouble::g_normal[1] = r.F();
          avdouble::g_groundOk  = r.U8() & 1;
          avdouble::g_altitude  = r.F();
          GrPoint3 o{r.F(), r.F(), r.F()}, d{r.F(), r.F(), r.F()};
          // Origin, direction and limits are passed unchecked, so both tests also meet NaN and
          // zero directions. RayTest starts from a random distance.
          v->ConeTest(o, d, r.F(), 0.025f);
          float dist = r.F();
          v->RayTest(o, d, &dist);
        }
        break;
      case 26: {
        CArray<uint32_t> out;
        AvRegionQuery({r.F(), r.F(), r.F(), r.F()}, r.U32(), &out);
        AvEnumAgents(r.U32(), &out);
        break;
      }
      // The gadget, item, mannequin and flag calls.
      case 28:
        // Only rows 0 to 2 are written while the view below asks for 0 to 3, and two ids are
        // shared among the rows, so unwritten and duplicate entries are both met.
        avgdouble::g_gadgets[r.U8() % 3] = {6000u + r.U8() % 2, r.U8(), r.U8(), L"g"};
        avdouble::g_agents[a].position   = {r.F(), r.F(), r.U8() % 3u, 0};
        AvCreateGadgetView(a, r.U8() % 4);
        break;
      case 29:
        switch (r.U8() % 7) {
          // The agent is not checked for a gadget view, so these calls also run on agents with
          // another kind of view or none.
          case 0: AvGadgetSetActive(a, r.U32()); break;
          case 1: AvGadgetSetIdle(a, r.U32()); break;
          case 2: AvGadgetSetHidden(a, r.U8() & 1); break;
          case 3: AvGadgetSetTeam(a, r.U32()); break;
          case 4: AvGadgetSetValue(a, r.U8()); break;
          case 5: AvGadgetActivate(a); break;
          default: AvRemoveAgentView(a); break;
        }
        break;
      case 30:
        if (r.U8() & 1)
          AvGetCharViewOps()->QueueProjectile(a, {r.F(), r.F(), r.U8() % 3u, 0}, r.F(), r.U32() % 2100, r.U32(), 0);
        else
          AvGetCharViewOps()->QueueArrival(a, r.U32() % 4, r.U32());
        break;
      case 31:
        // As with the gadgets, rows 0 to 3 are written and index 4 is asked for as well.
        avgdouble::g_items[r.U8() % 4] = {7000u + r.U8() % 2, r.U8(), r.U8(), (uint16_t)(r.U8() % 3), 0, r.U32(), 0};
        avdouble::g_agents[a].position  = {r.F(), r.F(), r.U8() % 3u, 0};
        AvCreateItemView(a, r.U8() % 5);
        break;
      case 32:
        switch (r.U8() % 7) {
          case 0: AvItemRelease(a); break;
          case 1: AvItemRefresh(a); break;
          case 2: AvItemMoveToAgent(a, 40 + r.U8() % 4); break;  // no character view: removed
          case 3: AvSetItemState(a, Agent(r)); break;
          case 4: AvAttachToAgent(a, Agent(r)); break;
          case 5:
            if (AvItemView* v = AvItemFind(a))
              v->StartPickUp(Agent(r));
            break;
          default: AvItemCompletePickUps(Agent(r)); break;
        }
        break;
      case 33: {
        uint32_t items[16], colours[16], dyes[16];
        // The arrays hold 16 entries and the count passed below is at most 15, so the build cannot
        // read past them.
        for (uint32_t i = 0; i < 16; ++i)
          items[i] = r.U8(), colours[i] = r.U8(), dyes[i] = r.U8();
        float p[3] = {r.F(), r.F(), r.F()}, f[2] = {r.F(), r.F()};
        uint32_t index = r.U8() % 70;
        switch (r.U8() % 3) {
          case 0: AvGetCharViewOps()->MannequinBuild(index, r.U32(), r.U8() % 16, items, colours, dyes); break;
          case 1: AvGetCharViewOps()->MannequinPlace(index, p, f); break;
          default: AvGetCharViewOps()->MannequinRelease(index); break;
        }
        break;
      }
      case 34:
        if (r.U8() & 1)
          AvFlagSet(r.U8() % AV_FLAGS, r.F(), r.F(), r.U8() % 3);
        else
          AvFlagClear(r.U32() % 12);
        break;
      case 35:
        if (AvGadgetView* v = AvGadgetFind(a))
          v->Flush();
        else if (AvItemView* i = AvItemFind(a))
          i->Drop(r.U8() & 1);
        break;
      default:
        AvSetShadowPref(0, r.U32());
        break;
    }
  }
  // Surplus deactivations are undone so that shut-down does not start from a suspended state.
  // Surplus activations are left as they are.
  while (depth < 0) {
    AvActivate();
    ++depth;
  }
  // Ghosts, mannequins and views still alive at the end of the input are left for shut-down to
  // release.
  AvShutdown();
  return 0;
}
