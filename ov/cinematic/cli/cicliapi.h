#pragma once
// The cinematic client's context (property slot 12) and what its files
// share with the tests.

#include <cstdint>
#include <vector>

#include "ov/cinematic/cli/cicliscript.h"

constexpr uint32_t CINE_DATA_MAX = 1u << 20;  // script bytes of one stream

struct CineContext {
  uint32_t             agent   = 0;
  CineScript*          script  = nullptr;
  std::vector<uint8_t> data;
  bool                 dropped = false;  // the stream outgrew its bound: pieces ignored until its end
};

CineContext* CineContextGet();
uint32_t     CineCliHandleMessage(const void* msg, void* param);
// The game connection's sender (the program's; the tests double it).
void         CineCliSend(uint32_t bytes, const void* record);
