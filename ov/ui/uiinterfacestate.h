#pragma once
// The navigation of a wizard-like window: a current state and, per state,
// where Next goes and where Back returns. The owner gives the states their
// meaning and shows their frames; this object only keeps and checks the
// links. Every misuse is a fatal assertion.

#include <cstdint>
#include <vector>

class CUiInterfaceState {
public:
  static constexpr uint32_t NONE = 0xFFFFFFFFu;

  explicit CUiInterfaceState(uint32_t stateCount);
  CUiInterfaceState(uint32_t stateCount, uint32_t initialState);

  bool     ValidateState(uint32_t state) const { return state < m_links.size(); }
  uint32_t GetState() const { return m_current; }
  uint32_t GetNextState() const;
  uint32_t GetPrevState() const;

  void SetState(uint32_t state);
  void SetNextState(uint32_t toState) { SetNextState(m_current, toState); }
  void SetNextState(uint32_t fromState, uint32_t toState);
  void SetPrevState(uint32_t toState) { SetPrevState(m_current, toState); }
  void SetPrevState(uint32_t fromState, uint32_t toState);

  // Goes along the next link; the state reached returns here on Back.
  uint32_t Advance();
  // Goes along the previous link.
  uint32_t GoBack();
  // Puts state in the current one's place, keeping the Back path. False
  // when state is the current one.
  bool ReplaceState(uint32_t state);

private:
  struct Link {
    uint32_t next = NONE;
    uint32_t prev = NONE;
  };
  uint32_t          m_current = NONE;
  std::vector<Link> m_links;
};
