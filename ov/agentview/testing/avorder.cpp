// The agent view's modules not built yet, for the tests: each call is
// recorded by name (avdouble::Order()).
#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "ov/agentview/avflag.h"
#include "ov/agentview/mannequin.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avgadget.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/testing/avdoubles.h"

namespace {
void Call(const char* name) {
  if (!avdouble::Quiet())
    avdouble::Order().push_back(name);
}
}  // namespace

void AvFlagShutdown() { Call("AvFlagShutdown"); }
void MannequinRender(const GrPoint3&, CArray<HGrModel>*) { Call("MannequinRender"); }
void MannequinShutdown() { Call("MannequinShutdown"); }
void AvCharAdvanceAnimPhase(float) { Call("AvCharAdvanceAnimPhase"); }
void AvGadgetShutdown() { Call("AvGadgetShutdown"); }
void AvItemShutdown() { Call("AvItemShutdown"); }
void CompositeUpdate(float) { Call("CompositeUpdate"); }
