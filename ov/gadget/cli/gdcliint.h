#pragma once
// The gadget client's context (property slot 14) and records.

#include <cstdint>
#include <vector>

#include "engine/gr/gr.h"
#include "ov/gadget/gadgetcli.h"

struct GadgetTypeEntry {
  uint32_t             typeA = 0, typeB = 0, typeC = 0;
  std::vector<wchar_t> name;  // empty until given, else terminated
};
struct GadgetRecord {
  uint32_t             agent;
  uint32_t             hidden;
  uint32_t             type;
  uint32_t             state;
  std::vector<wchar_t> ownName;  // empty or terminated
};
struct GadgetContext {
  std::vector<GadgetTypeEntry> types;
  std::vector<wchar_t>         text;  // the pages of 266, unterminated
  bool                         textCut = false;
};

GadgetContext* GadgetContextGet();
// The record of a gadget agent (definition 2), or null.
GadgetRecord*  GadgetCliRecord(uint32_t agent);
// Fills a team-coloured prop texture: the party's tabard with the flag,
// else its colour.
void           GadgetCliFillTexture(HGrTexture texture, uint32_t teamToken, uint32_t flag);
uint32_t       GadgetCliHandleMessage(const void* msg, void* param);
