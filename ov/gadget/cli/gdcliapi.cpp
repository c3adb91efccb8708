// The gadget protocol on the game channel: the handler of messages 262 to
// 276.
#include <cstring>
#include <cwchar>

#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "net/msg/msgtable.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/const/const.h"
#include "ov/gadget/cli/gdcliint.h"
#include "ov/mission/missioncli.h"

namespace {

// Prop animations by the index of message 269 (0: none).
constexpr uint32_t kPropAnims[26] = {
    0,          0x35E6AE29, 0x3D1F8A72, 0x31D3EDC8, 0x30502BC2, 0x30B261B9, 0x311497B0, 0x3176CDA7, 0x31D9039E,
    0x36F05E31, 0xF76334BD, 0xCC893A74, 0x30141DF7, 0x6EBF21C4, 0x3036B0EC, 0x3036B0EC, 0x303419C9, 0x4AB1F342,
    0xB303D4B2, 0x8B83B5DE, 0x33DCAD77, 0x3CAF86A8, 0x45825FD9, 0x316D40A5, 0x3A4019D6, 0x4312F307,
};

// The payloads passed here are locals of the handler and hold pointers to its text buffers, so a
// receiver must copy whatever it wants to keep.
void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }

// The terminator is stored in the vector, so data() can be handed out as a wide C string, and an
// empty vector can still mean that no name was given.
void SetName(std::vector<wchar_t>* out, const wchar_t* text) {
  out->assign(text, text + wcslen(text));
  out->push_back(0);
}

// The type entry of a defining message, the array grown to it.
GadgetTypeEntry* TypeFor(GadgetContext* c, uint32_t id, uint32_t typeId) {
  // The bound is checked before the array grows, so one message cannot ask for a huge allocation,
  // and typeId + 1 cannot wrap to 0 for 0xFFFFFFFF.
  if (typeId >= GADGET_TYPES_MAX) {
    LogMsg(2, "GadgetCli: message %u for type %u beyond %u, ignored", id, typeId, GADGET_TYPES_MAX);
    return nullptr;
  }
  // Ids may arrive in any order: type 5 on an empty array makes six entries, 0 to 4 zeroed and
  // nameless. Growth may move the entries, so the returned pointer holds only until the next one.
  if (typeId >= c->types.size())
    c->types.resize(typeId + 1);
  return &c->types[typeId];
}

// A gadget that has a view.
GadgetRecord* Visible(GadgetRecord* r) { return r && !(r->hidden & 1) ? r : nullptr; }

}  // namespace

// Works on the unpacked layout, where each number takes 4 bytes and each text its full fixed
// width. The result is 1 on every path, also for messages that are ignored.
uint32_t GadgetCliHandleMessage(const void* msg, void*) {
  GadgetContext* c = GadgetContextGet();
  if (!c)
    return 1;
  const uint32_t id = MsgReadU32(msg, 0);
  // Word 0 is the message id, so u(1) is the first field. Fields behind a text are read by byte
  // offset instead.
  auto           u  = [msg](uint32_t word) { return MsgReadU32(msg, 4 * word); };
  wchar_t        text[122];
  switch (id) {
    case 262: {
      GadgetTypeEntry* t = TypeFor(c, id, u(1));
      if (!t)
        return 1;
      t->typeA = u(2);
      t->typeB = u(3);
      t->typeC = u(4) & 0xFF;
      MsgReadText(msg, 20, 32, text, 32);
      if (text[0])
        SetName(&t->name, text);
      return 1;
    }
    case 263:
      if (GadgetTypeEntry* t = TypeFor(c, id, u(1)))
        t->typeB = 1;
      return 1;
    case 264: {
      MsgReadText(msg, 8, 122, text, 122);
      const GadgetMsgText m = {u(1), text};
      Broadcast(UI_MSG_GADGET_TEXT, &m);
      return 1;
    }
    case 265: {
      MsgReadText(msg, 8, 122, text, 122);
      // The text starts at byte 8 and takes 122 units of 2 bytes, 244 in all, which puts the two
      // numbers behind it at bytes 252 and 256.
      const GadgetMsgNotice m = {u(1) & 0xFF, text, MsgReadU32(msg, 8 + 244), MsgReadU32(msg, 12 + 244) & 0xFFFF};
      Broadcast(UI_MSG_GADGET_NOTICE, &m);
      return 1;
    }
    case 266: {
      MsgReadText(msg, 4, 122, text, 122);
      size_t n = wcslen(text);
      // The buffer never exceeds the bound, so the subtraction cannot wrap. With pieces of 121
      // units, 33 fill 3993 and the 34th is cut to 103.
      if (c->text.size() + n > GADGET_TEXT_MAX) {
        if (!c->textCut)
          LogMsg(2, "GadgetCli: page text beyond %u units, cut", GADGET_TEXT_MAX);
        c->textCut = true;
        n          = GADGET_TEXT_MAX - c->text.size();
      }
      c->text.insert(c->text.end(), text, text + n);
      return 1;
    }
    case 267: {
      std::vector<wchar_t> pages;
      // The swap empties the shared buffer for the next text, while the local keeps the units
      // alive during the broadcast.
      pages.swap(c->text);
      c->textCut = false;
      if (!pages.empty())
        pages.push_back(0);
      const GadgetMsgPages m = {0, u(1), pages.empty() ? nullptr : pages.data()};
      Broadcast(UI_MSG_GADGET_PAGES, &m);
      return 1;
    }
    case 268:
      if (GadgetRecord* r = Visible(GadgetCliRecord(u(1)))) {
        AvGadgetActivate(r->agent);
        // Bit 0 is cleared in the record only; no idle call goes to the view.
        r->state &= ~1u;
      }
      return 1;
    case 269: {
      const uint32_t index = u(2);
      if (index >= 26)
        LogMsg(2, "GadgetCli: prop %u animation %u beyond the table, none", u(1), index);
      // Bit 0 of the field adds 3 and bit 1 adds 4, so 1 gives 3, 2 gives 4 and 3 gives 7.
      const uint32_t mode = ((u(3) & 1) ? 3u : 0u) | ((u(3) & 2) ? 4u : 0u);
      MapPropSetAnim(u(1), index < 26 ? kPropAnims[index] : 0, mode);
      return 1;
    }
    case 270:
      if (!u(2)) {
        MapPropSetState(u(1), 1);
        MapPropSetState(u(1), 2);
      } else {
        ConstColorShift shift;
        ConstColorGetFillParams(u(2), &shift);
        const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
        MapPropSetColor(u(1), params);
      }
      return 1;
    case 271: MapPropSetVisible(u(1), u(2), u(2) ? GadgetCliFillTexture : nullptr); return 1;
    case 272: {
      // Only layers set in the change mask are touched. With open 0b100 and change 0b101, layer 0
      // starts blocking, layer 2 stops, and layer 1 is left alone.
      const uint32_t open = u(2), change = u(3);
      for (uint32_t i = 0; i < 32; ++i) {
        if (!(change >> i & 1))
          continue;
        const bool isOpen = open >> i & 1;
        MapPropSetBlocking(u(1), i, !isOpen);
        MapSightSetFlags(u(1), isOpen ? 2 : 1);
      }
      return 1;
    }
    case 273:
      if (GadgetRecord* r = Visible(GadgetCliRecord(u(1))))
        AvGadgetSetValue(r->agent, u(2) & 0xFF);
      return 1;
    case 274:
      if (GadgetRecord* r = GadgetCliRecord(u(1))) {
        MsgReadText(msg, 8, 32, text, 32);
        if (text[0])
          SetName(&r->ownName, text);
      }
      return 1;
    case 275:
      if (!MissionCliValidateTeam(u(2))) {
        LogMsg(2, "GadgetCli: gadget %u of unknown team %08X, ignored", u(1), u(2));
        return 1;
      }
      if (GadgetRecord* r = Visible(GadgetCliRecord(u(1))))
        AvGadgetSetTeam(r->agent, u(2));
      return 1;
    case 276:
      if (GadgetRecord* r = GadgetCliRecord(u(1))) {
        const uint32_t old = r->state;
        // Stored before the visibility test, so GadgetCliGetState also answers for gadgets without
        // a view.
        r->state           = u(2);
        if (Visible(r)) {
          if (r->state & 1)
            AvGadgetSetActive(r->agent, r->state);
          else
            AvGadgetSetIdle(r->agent, r->state);
          // Comparing with the old state limits this call to real changes: 0 to 0x21 makes it,
          // 0x21 to 0x20 does not.
          if ((old ^ r->state) & 0x20)
            AvGadgetSetHidden(r->agent, (r->state & 0x20) != 0);
        }
      }
      return 1;
    default: LogMsg(2, "GadgetCli: message %u not handled", id); return 1;
  }
}

// ov/gadget/absent.cpp defines the same function, so a program links one of the two.
void GadgetCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_GADGET, GadgetCliHandleMessage); }
