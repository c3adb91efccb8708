// The agent view's modules not built yet, for the tests: each call is
// recorded by name (avdouble::Order()).
#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/testing/avdoubles.h"

namespace {
void Call(const char* name) {
  if (!avdouble::Quiet())
    avdouble::Order().push_back(name);
}
}  // namespace

void CompositeUpdate(float) { Call("CompositeUpdate"); }
