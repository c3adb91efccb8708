// Names: the distance fade.
#include "ov/ui/game/agenttext/agenttext.h"

float AtNameFadeOpacity(float distSq) {
  float a = (distSq - 1000000.0f) / 8000000.0f;
  if (!(a > 0.0f))
    a = 0.0f;
  if (a > 1.0f)
    a = 1.0f;
  return (1.0f - a) * 0.45f + 0.55f;
}
