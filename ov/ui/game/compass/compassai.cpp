// The hero flag commands on the compass: the command control (a row of
// buttons under the disc and the clear button), which commands are
// available and placed, and the flags' requests.
#include <cmath>

#include "base/rtl/exe/file.h"
#include "ov/char/cli/charentry.h"
#include "ov/char/cli/charhero.h"
#include "ov/mission/missioncli.h"
#include "ov/party/partycli.h"
#include "ov/ui/game/compass/compassint.h"
#include "ov/ui/game/gmwindows.h"

namespace {

// Commands are numbers: 0 addresses all heroes at once and k from 1 the k-th active hero, looked
// up afresh on each call, so a number can mean another hero once the list changes. The free
// functions decide whether a command is usable and whether its flag is down, and turn a placement
// into a request. CCompassAi keeps the ring model, the width and the hovered button, and asks
// those functions for the rest when it adds images. Layout must have set a positive width before
// AddImages adds anything.
enum : uint32_t { ART_RING = 256680, LAYER_BUTTONS = 5, LAYER_CLEAR = 2, LAYER_RING = 4 };

// The k-th active hero's entry (k from 1).
const CharCliActiveHero* Hero(uint32_t k) {
  // The enumerator keeps its place in index, while n counts the heroes it has returned, so k = 0
  // matches none and runs to the end of the list.
  uint32_t index = 0, n = 0;
  while (const CharCliActiveHero* h = CharCliEnumActiveHeroes(&index))
    if (++n == k)
      return h;
  return nullptr;
}

bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

bool CompassCommandAvailable(uint32_t k) {
  if (k >= COMPASS_COMMANDS || MissionCliGetMap() == MISSION_MAP_OUTPOST)
    return false;
  const uint32_t heroes = CharCliGetActiveHeroCount();
  // Heroes fill the commands from 1 without gaps: with three active heroes 1 to 3 are available
  // and 4 is not.
  if (k)
    return heroes >= k;
  const uint32_t party = PartyCliGetOwnPartyId();
  // Command 0 also works without an active hero, provided the player leads a party that has
  // henchmen or heroes.
  return heroes >= 1 || (PartyCliIsLeader() && (PartyCliGetHenchmanCount(party) || PartyCliGetHeroCount(party)));
}

uint32_t CompassCommandHero(uint32_t k) {
  const CharCliActiveHero* h = k && k < COMPASS_COMMANDS ? Hero(k) : nullptr;
  return h ? h->agent : 0;
}

bool CompassFlagPlaced(uint32_t k) {
  if (k == 0) {
    // Infinity stands for no flag, so a point the call leaves unwritten also reads as not placed.
    PathPoint at{INFINITY, INFINITY, 0, 0};
    return CharCliGetAllHeroesFlag(&at) && Finite(at.x, at.y);
  }
  const CharCliActiveHero* h = k < COMPASS_COMMANDS ? Hero(k) : nullptr;
  return h && Finite(h->movePoint.x, h->movePoint.y);
}

bool CompassAnyFlagPlaced(bool buttonsOnly) {
  for (uint32_t k = 0; k < (buttonsOnly ? COMPASS_BUTTONS : COMPASS_COMMANDS); ++k)
    if (CompassFlagPlaced(k))
      return true;
  return false;
}

void CompassSendFlag(uint32_t k, float x, float y, uint32_t plane) {
  if (MissionCliGetMap() == MISSION_MAP_OUTPOST)
    return;
  if (k == COMPASS_COMMAND_NONE) {
    // Clearing sends an infinite point for the flags that are down and skips the others, which
    // saves needless requests.
    for (uint32_t i = 0; i < COMPASS_COMMANDS; ++i)
      if (CompassFlagPlaced(i))
        CompassSendFlag(i, INFINITY, INFINITY, 0);
    return;
  }
  const PathPoint at{x, y, plane, 0};
  if (k == 0) {
    CharCliSetAllHeroesFlag(at);
    return;
  }
  // A hero may have left since the command was armed: nothing to send.
  if (const uint32_t agent = CompassCommandHero(k))
    CharCliSetHeroFlag(agent, at);
}

uint32_t CompassPickCommand(const CCompassAi* ai, float x, float y) {
  if (!ai)
    return COMPASS_BUTTON_NONE;
  const uint32_t b = CompassPickButton(x, y, ai->Side(), CompassAnyFlagPlaced(true));
  // Only the command buttons depend on availability; other results of the pick pass through as
  // they are.
  if (b < COMPASS_BUTTONS && !CompassCommandAvailable(b))
    return COMPASS_BUTTON_NONE;
  return b;
}

CCompassAi::CCompassAi() {
  HGrTexture  t = CompassLoadTexture(ART_RING, 0x10);
  HGrMaterial m = CompassMaterial(t, 7, 0x980, 0x3E0, 15, true);
  m_ring        = CompassQuad(m, false, 0);
  CompassRelease(m);
  CompassRelease(t);
}

CCompassAi::~CCompassAi() { CompassReleaseModel(&m_ring); }

void CCompassAi::Layout(float width, float height) {
  // The buttons scale with the width, but the ring takes the smaller side: a 200 x 150 frame gives
  // m_side 200 and a ring of 150.
  m_side = width;
  CompassPlaceModel(m_ring, 0, 0, std::fmin(width, height), 0);
  const float row0[4] = {1, 0, 0, 0.5f}, row1[4] = {0, -1, 0, 0.5f};
  CompassTexTransform(m_ring, 0, row0, row1, 0.5f);
}

bool CCompassAi::SetHovered(uint32_t button) {
  if (button == m_hovered)
    return false;
  m_hovered = button;
  return true;
}

void CCompassAi::AddImages(FrameId frame, uint32_t layers, HFrameImageList images, uint32_t armed) const {
  // Written as a negated comparison so that a NaN side is turned away along with zero.
  if (!images || !(m_side > 0))
    return;
  // layers has one bit for each layer number, so layer 5 is asked for with the value 32.
  if (layers & (1u << LAYER_BUTTONS)) {
    for (uint32_t i = 0; i < COMPASS_BUTTONS; ++i) {
      const uint32_t image = CompassButtonImage(i, CompassCommandAvailable(i), armed == i, CompassFlagPlaced(i),
                                                m_hovered == i);
      FrameAddImageListImage(frame, CompassButtonRect(i, m_side), images, image, LAYER_BUTTONS, nullptr);
    }
  }
  if (layers & (1u << LAYER_CLEAR)) {
    const uint32_t image = CompassClearImage(CompassAnyFlagPlaced(true), m_hovered == COMPASS_BUTTON_CLEAR);
    FrameAddImageListImage(frame, CompassButtonRect(COMPASS_BUTTON_CLEAR, m_side), images, image, LAYER_CLEAR,
                           nullptr);
  }
}
