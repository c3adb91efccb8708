// The navigation links of a wizard-like window.
#include "ov/ui/uiinterfacestate.h"

#include "base/rtl/err.h"

// Steps through a table holding one next and one prev link per state; a state id is an index from
// 0 to stateCount - 1. Built from a count alone, the object has no current state, so SetState must
// come before the first query or step. The owner sets next links, and Advance writes the prev link
// of the state it enters, which GoBack then follows.
CUiInterfaceState::CUiInterfaceState(uint32_t stateCount) : m_links(stateCount) {}

CUiInterfaceState::CUiInterfaceState(uint32_t stateCount, uint32_t newState) : m_links(stateCount) {
  ASSERT(ValidateState(newState));
  m_current = newState;
}

uint32_t CUiInterfaceState::GetNextState() const {
  const uint32_t fromState = m_current;
  ASSERT(ValidateState(fromState));
  return m_links[fromState].next;
}

uint32_t CUiInterfaceState::GetPrevState() const {
  const uint32_t fromState = m_current;
  ASSERT(ValidateState(fromState));
  return m_links[fromState].prev;
}

void CUiInterfaceState::SetState(uint32_t newState) {
  ASSERT(ValidateState(newState));
  m_current = newState;
}

void CUiInterfaceState::SetNextState(uint32_t fromState, uint32_t toState) {
  ASSERT(ValidateState(fromState));
  // toState is not range-checked here, so NONE can clear a link; an invalid target fails only when
  // Advance follows it.
  ASSERT(fromState != toState);
  m_links[fromState].next = toState;
}

void CUiInterfaceState::SetPrevState(uint32_t fromState, uint32_t toState) {
  ASSERT(ValidateState(fromState));
  ASSERT(fromState != toState);
  m_links[fromState].prev = toState;
}

uint32_t CUiInterfaceState::Advance() {
  const uint32_t fromState = m_current;
  ASSERT(ValidateState(fromState));
  const uint32_t newState = m_links[fromState].next;
  ASSERT(ValidateState(newState));
  SetPrevState(newState, fromState);
  m_current = newState;
  return newState;
}

uint32_t CUiInterfaceState::GoBack() {
  const uint32_t fromState = m_current;
  ASSERT(ValidateState(fromState));
  const uint32_t newState = m_links[fromState].prev;
  ASSERT(ValidateState(newState));
  m_current = newState;
  return newState;
}

bool CUiInterfaceState::ReplaceState(uint32_t newState) {
  ASSERT(ValidateState(newState));
  if (newState == m_current)
    return false;
  // With no current state there is no Back path to inherit, so the new state gets NONE.
  const uint32_t prev = ValidateState(m_current) ? m_links[m_current].prev : NONE;
  // Replacing with the state Back leads to simply goes back there: its own
  // links stay as they are, for a link to itself would break every later
  // step.
  if (prev != newState) {
    // After 0 -> 2, replacing 2 by 3 makes 0's next 3 and 3's prev 0.
    if (ValidateState(prev))
      m_links[prev].next = newState;
    m_links[newState].prev = prev;
  }
  m_current = newState;
  return true;
}
