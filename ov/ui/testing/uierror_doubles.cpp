// The doubles: the game's message dialog is the engine's message box, the
// game dialog and tooltip classes pass everything on, the re-authentication
// dialog is an empty frame, territory names follow the UI's table.
#include "ov/ui/testing/uierror_doubles.h"

#include <cstdio>
#include <cstring>

#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/ui.h"

namespace {

uint8_t               s_reconnect[24];
std::vector<FrameId>  s_authDialogs;
std::vector<UiErrorDoubles::DialogRecord> s_dialogs;

// Reads one number, most significant digit first, and leaves p after its last word. WORD_BIT_MORE
// marks a word that has a successor, so digits a and b give a * WORD_DIGIT_BASE + b.
uint64_t ReadValue(const wchar_t*& p) {
  uint64_t value = 0;
  for (;;) {
    uint32_t w = (uint32_t)*p++;
    value += (w & ~(uint32_t)WORD_BIT_MORE) - WORD_VALUE_BASE;
    if (!(w & WORD_BIT_MORE))
      return value;
    value *= WORD_DIGIT_BASE;
  }
}

std::string Chars(const wchar_t*& p) {
  std::string s = "'";
  for (; *p != TERM_INTERMEDIATE; ++p) {
    if (*p < 128) {
      s.push_back((char)*p);
    } else {
      char hex[16];
      snprintf(hex, sizeof(hex), "\\u%04x", (unsigned)*p);
      s += hex;
    }
  }
  ++p;
  return s + "'";
}

// Takes either terminator as the end and consumes it, which lets the same function read a nested
// segment and return to the parameter list around it.
std::string Describe(const wchar_t*& p) {
  std::string out;
  for (;;) {
    uint32_t w = (uint32_t)*p;
    if (w == TERM_FINAL || w == TERM_INTERMEDIATE) {
      ++p;
      return out;
    }
    if (!out.empty())
      out += "+";
    if (w == CONCAT_LITERAL) {
      ++p;
      out += Chars(p);
      continue;
    }
    if (w == CONCAT_CODED)
      ++p;
    out += std::to_string(ReadValue(p));
    // The id's own last word lacks WORD_BIT_MORE, so a word with that bit here begins a second
    // number, shown after '#'.
    if ((uint32_t)*p & WORD_BIT_MORE)
      out += "#" + std::to_string(ReadValue(p));
    std::string params;
    while ((uint32_t)*p > CONCAT_LITERAL) {
      // The kind is stored with 0x100 added, and it decides how the value after it is read: nested
      // text, literal or number.
      unsigned kind = (unsigned)*p++ - 0x100;
      params += (params.empty() ? "" : ",") + std::to_string(kind) + "=";
      if (kind >= TEXT_PARAM_SEG1 && kind < TEXT_PARAM_SEG1 + 3)
        params += Describe(p);
      else if (kind >= TEXT_PARAM_STR1 && kind < TEXT_PARAM_STR1 + 3)
        params += Chars(p);
      else
        params += std::to_string(ReadValue(p));
    }
    if (!params.empty())
      out += "(" + params + ")";
  }
}

std::wstring Copy(const wchar_t* coded) { return coded ? std::wstring(coded, TextCodedLength(coded)) : L""; }

}  // namespace

namespace UiErrorDoubles {

void Reset() {
  OpenedUrls().clear();
  memset(s_reconnect, 0, sizeof(s_reconnect));
  HomeTerritory() = -1;
  s_authDialogs.clear();
  s_dialogs.clear();
}
uint8_t*               ReconnectAddress() { return s_reconnect; }
std::vector<FrameId>&  AuthDialogs() { return s_authDialogs; }
std::vector<DialogRecord>& Dialogs() { return s_dialogs; }

}  // namespace UiErrorDoubles

std::string UiDescribeCoded(const wchar_t* coded) {
  if (!coded)
    return "(null)";
  return Describe(coded);
}

int UiCtlMsgDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = DlgMsgProc;
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_CREATE) {
    UiErrorDoubles::DialogRecord d;
    d.frameId = hdr->frameId;
    // The text is copied, so the record doesn't depend on the creator's buffer. It is stored
    // before the message is passed on, so that captions set during the base's creation find their
    // record.
    d.text = Copy(reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam));
    s_dialogs.push_back(d);
  } else if (hdr->msgId >= DLG_MSG_MSG_SET_TEXT && hdr->msgId <= DLG_MSG_MSG_SET_YES_TEXT) {
    // Searched from the newest record back, so that a frame id used again reaches its latest
    // dialog. A repeated message replaces the earlier caption.
    for (size_t i = s_dialogs.size(); i--;)
      if (s_dialogs[i].frameId == hdr->frameId) {
        s_dialogs[i].captions[hdr->msgId] = Copy(static_cast<const wchar_t*>(data));
        break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}

int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }

int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

int AccountAuthDialog(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CREATE)
    s_authDialogs.push_back(hdr->frameId);
  return FrameCallNextProc(hdr, data, result);
}

// Territories 0 to 6 index the table, where 5 and 6 share 2577. Outside it -2 gives 2575, and
// everything else, -1 included, gives 100298.
uint32_t UiGetTerritoryTextId(int32_t territory) {
  static const uint32_t kNames[] = {2576, 2580, 2578, 2581, 2579, 2577, 2577};
  if (territory >= 0 && territory < 7)
    return kNames[territory];
  return territory == -2 ? 2575 : 100298;
}

// The size comes from s_reconnect because out is a pointer here, and sizeof(out) would give the
// pointer's size instead of 24.
void MissionCliGetRecordAddress(uint8_t out[24]) { memcpy(out, s_reconnect, sizeof(s_reconnect)); }
