#pragma once
// Gadget views: chests, levers, doors and siege devices that the server
// reports as agents. The gadget's model at its scale, the idle and active
// state sequences, the launch whose execute moment sends the queued
// projectiles, team colours or a party's tabard, and the items that an
// opening gadget drops.
#include <cstdint>
#include <vector>

#include "ov/agentview/avcharaction.h"
#include "ov/agentview/avtrigger.h"
#include "ov/agentview/avview.h"

// Sequence keys and action points of gadget models.
enum : uint32_t {
  AV_GADGET_IDLE          = 0x36f05e31,
  AV_GADGET_ACTIVE        = 0x35e6ae29,
  AV_GADGET_LAUNCH        = 0x6ebf21c4,
  AV_GADGET_LAUNCH_POINT  = 0x884e,
  AV_GADGET_SHOWN         = 0x8000,   // view flag: the active state
  AV_GADGET_DISABLED      = 0x20000,  // view flag
};
// Trigger codes of gadget views.
enum : uint32_t { GT_ACTIVE = 0, GT_ARRIVAL = 14, GT_LAUNCH = 15 };

class AvGadgetView : public AvAgentView {
 public:
  // The gadget client's type of the gadget: its model file, flags and scale
  // byte (0 counts as 100). An unknown type or a model that cannot be made
  // gives a view without a model, logged.
  AvGadgetView(uint32_t agent, uint32_t gadget);
  ~AvGadgetView() override;

  uint32_t GetMarkerStyle(bool highlighted, AvMarkerStyle* style) override;
  bool     GetNameTag(AvNameTag* first, AvNameTag* second) override;
  void     Flush() override;
  bool     Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) override;
  bool     MatchKind(uint32_t mask, float* weight) override;
  void     OnTrigger(IAgentView::CTrigger* trigger) override;

  // State sequences: flags bit 1 (active) or 2 (idle) keeps them looping
  // off, bit 3 keeps them from playing once.
  void SetActive(uint32_t flags);
  void SetIdle(uint32_t flags);
  // The launch animation; its execute moment (event 1) sends the queued
  // projectiles. A model without the launch sequence or its event launches
  // at once, logged.
  void Launch();
  // A projectile for the pending launch (one due now when none is); effect
  // ids past the effect table launch nothing, logged.
  void QueueProjectile(uint32_t key, float flightTime, uint32_t effect, const PathPoint& target);
  // The shared character view's arrival wait of the key, released when the
  // pending arrival (one due now when none is) comes.
  void QueueArrival(uint32_t key, uint32_t value);
  // The team's party tabard (or its colour) painted on the model; a team
  // without a party gets the colour of no party (0: none), logged.
  void SetTeamTabard(uint32_t teamToken);
  void SetColor(uint32_t colorId);
  void SetDisabled(bool on);

  uint32_t Gadget() const { return m_gadget; }
  uint32_t GadgetFlags() const { return m_gadgetFlags; }
  uint32_t PendingTriggers(uint32_t code) const;
  uint32_t ActionCount() const { return m_actions.count; }

 private:
  IAgentView::CTrigger* Pending(uint32_t code);
  IAgentView::CTrigger* AddTrigger(uint32_t code, float delay, uintptr_t value);
  void                  Attach(IAgentView::CTrigger* trigger, uint32_t code, const uint32_t* words, uint32_t count);
  void                  FreeAttached(IAgentView::CTrigger* trigger);
  void                  DropRide(IAgentView::CTrigger* trigger);
  void                  SetSequence(uint32_t key, uint32_t flags, uint32_t loopBit);

  IAgentView::ActList      m_actions;
  uint32_t                 m_gadget;
  uint32_t                 m_gadgetFlags = 0;
  IAgentView::CTriggerList m_triggers;
  std::vector<IAgentView::ActList*> m_rides;  // the lists riding on its triggers
};

// Creation and the calls of the gadget client (a view of another kind or
// none: logged, nothing).
AvGadgetView* AvGadgetFind(uint32_t agent);
// An item that the gadget drops when it opens (its active sequence's event
// 1): the item's view waits hidden until then.
void AvGadgetAddDropPair(uint32_t itemAgent, uint32_t gadgetAgent);
uint32_t AvGadgetDropPairCount();
// The character client's gadget rows (projectiles and arrivals).
void AvGadgetInit();
void AvGadgetShutdown();
