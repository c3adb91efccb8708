// The rename dialogs under random new names, typed names, paid-rename
// counts, clicks and result records of any length and content from the
// server. A paid rename is asked for only with a rename left and the name
// typed again; the dialog reports a change only for the request it sent,
// after a record that names it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/frame/frameint.h"
#include "ov/net/cli/gcchar.h"
#include "ov/ui/char/uicharpanel.h"
#include "ov/ui/controls/uictlfuzz.h"
#include "ov/ui/testing/charpanel_doubles.h"
#include "ov/ui/ui.h"

namespace {

using CharPanelDoubles::S;

const wchar_t* const kNames[] = {L"", L"Ayla Stormwind", L"ayla stormwind", L"Ayla Rainwind", L"X",
                                 L"Twenty Units Exactly", L"Ayla  Stormwind "};
const wchar_t kOld[] = L"Ayla Stormwind";

bool        s_done;
std::wstring s_doneOld, s_doneNew;

int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if (n->childCode == 1 && n->notifyId == UI_CHAR_DLG_NOTIFY_DONE) {
      const CharRenameNote* note = static_cast<const CharRenameNote*>(n->data);
      s_done = true;
      s_doneOld.assign(note->oldName, wcsnlen(note->oldName, CHAR_NAME_CHARS));
      s_doneNew.assign(note->newName, wcsnlen(note->newName, CHAR_NAME_CHARS));
    }
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The 20 units of a name in a record.
std::wstring Names(const uint8_t* p) {
  std::wstring name;
  for (size_t i = 0; i < 20 && (p[2 * i] | p[2 * i + 1]); ++i)
    name += (wchar_t)(p[2 * i] | p[2 * i + 1] << 8);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CharPanelDoubles::Reset();
  s_done = false;
  FrameId root = UiCtlFuzzRoot();
  size_t  at = 0;
  auto    byte = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  const bool paid = byte() & 1;
  S().renamesBought = byte() % 4;
  S().renamesUsed = byte() % 4;
  const uint32_t usedAtStart = S().renamesUsed;
  bool           success = false;  // a success record naming the request arrived
  FrameId parent = FrameCreate(root, 0, 7, ParentProc, 0, nullptr);
  FrameId dlg = FrameCreate(parent, 48, 1, paid ? UiCharPaidRenameProc : UiCharRenameProc, (uintptr_t)kOld, nullptr);
  while (at < size && FrameIsValid(dlg)) {
    const uint32_t op = byte() % 5;
    if (op == 0) {
      S().creatorText = kNames[byte() % 7];
      S().creatorValid = byte() & 1;
      if (FrameId creator = FrameGetChild(dlg, paid ? 5 : 4))
        FrameNotify(creator, UI_NAME_NOTIFY_CHANGED, 0, nullptr);
    } else if (op == 1 && paid) {
      if (FrameId edit = FrameGetChild(dlg, 4)) {
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)kNames[byte() % 7], nullptr);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
      }
    } else if (op == 2) {
      // Any child: clicks, answers, closings.
      if (FrameId child = FrameGetChild(dlg, (int32_t)(byte() % 14)))
        FrameNotify(child, 6 + byte() % 6, 0, nullptr);
    } else if (op == 3) {
      std::vector<uint8_t> record(byte() % 100);
      for (uint8_t& b : record)
        b = (uint8_t)(byte() % 3 == 0 ? byte() : 0);
      // Often the names of the last request, so that results get through.
      if (byte() & 1 && record.size() >= GC_RECORD_CHAR_RENAME_BYTES && !S().renames.empty()) {
        const CharPanelDoubles::Rename& r = S().renames.back();
        memset(record.data() + 4, 0, 80);
        for (size_t i = 0; i < r.newName.size() && i < 20; ++i)
          record[4 + 2 * i] = (uint8_t)r.newName[i];
        for (size_t i = 0; i < r.oldName.size() && i < 20; ++i)
          record[44 + 2 * i] = (uint8_t)r.oldName[i];
      }
      const uint32_t code = byte() & 1 ? GC_RECORD_CHAR_PAID_RENAME : GC_RECORD_CHAR_RENAME;
      if (!S().renames.empty() && code == (paid ? GC_RECORD_CHAR_PAID_RENAME : GC_RECORD_CHAR_RENAME) &&
          record.size() >= GC_RECORD_CHAR_RENAME_BYTES && !record[0] && !record[1] && !record[2] && !record[3] &&
          Names(record.data() + 4) == S().renames.back().newName &&
          Names(record.data() + 44) == S().renames.back().oldName)
        success = true;
      FrameOnAppEvent(code, 0, (uint32_t)record.size(), record.data());
    } else if (op == 4) {
      // The yes of the paid rename's confirmation.
      if (FrameId confirm = FrameGetChild(dlg, 13))
        FrameNotify(confirm, 11, 0, nullptr);
    }
    for (const CharPanelDoubles::Rename& r : S().renames) {
      if (r.paid != paid || r.oldName != kOld || r.newName.empty() || r.newName == kOld)
        __builtin_trap();
      if (paid && S().renamesBought <= usedAtStart)
        __builtin_trap();
    }
    if (s_done && (!success || S().renames.empty() || s_doneOld != kOld || s_doneNew != S().renames.back().newName))
      __builtin_trap();
  }
  if (s_done && FrameIsValid(dlg))
    __builtin_trap();
  if (paid && S().renamesUsed != usedAtStart + (s_done ? 1 : 0))
    __builtin_trap();
  if (FrameIsValid(parent))
    FrameDestroy(parent);
  IFrame::ReleaseFreedIds();
  TextFreeScratch();
  return 0;
}
