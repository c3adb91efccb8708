#pragma once
// The creation context's fields, shared with its tests, which check the
// masks and queues against what the context reports.
#include <cstdint>

#include "ov/ui/game/charcreate/crcontext.h"

struct CrContext {
  uint32_t m_appearance[CR_RACES][2][CR_PROFESSIONS];
  bool     m_nameValid;
  bool     m_created;
  bool     m_netRequestPending;
  bool     m_canCreateShown;   // the value the last CR_MSG_CAN_CREATE_CHANGED announced
  uint32_t m_requestTime;      // when the pending request went out
  uint32_t m_displayFlags;
  uint32_t m_race;
  FrameId  m_pregameFrame;
  uint32_t m_sex;
  uint32_t m_state;
  uint32_t m_equippedItem[EQUIPMENT_SLOTS];
  uint32_t m_slotColor[EQUIPMENT_SLOTS];
  uint32_t m_colorSentMask;
  uint32_t m_colorQueuedMask;
  uint32_t m_colorTime;
  uint32_t m_chapter;
  uint32_t m_profession;
  uint32_t m_professionTime;
  uint32_t m_queuedProfession;
};

enum : uint32_t {
  CR_PROFESSION_DELAY_MS = 50,
  CR_COLOR_DELAY_MS      = 500,
  CR_REQUEST_EXPIRY_MS   = 5000,  // an unanswered request is given up after this
};
