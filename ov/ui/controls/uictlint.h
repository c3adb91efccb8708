#pragma once
// Inside the game controls library.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t { UI_DLG_TITLE_CHARS = 64 };

// A dialog's title text: the title, and the hot-key text in brackets after
// two blanks when there is one; at most 64 characters, cut before a
// surrogate pair that would not fit whole.
void UiCtlDlgComposeTitle(const wchar_t* title, const wchar_t* hotkey, wchar_t (&out)[UI_DLG_TITLE_CHARS + 1]);
// The part of a web link's address its tooltip shows: without a leading
// "http://" (any case), and only the host of a wiki address. Cuts in place.
const char* UiCtlWebLinkTipText(char* address);

// The record of a game control kept in its class parameter word: made on
// the create message with the frame's id in its frameId, deleted on the
// destroy message.
template <class T>
T* UiCtlObject(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<T*>(*hdr->param) : nullptr;
}
template <class T>
T* UiCtlObjectCreate(const FrameMsgHdr* hdr) {
  if (!hdr->param)
    return nullptr;
  T* object       = new T;
  object->frameId = hdr->frameId;
  *hdr->param     = reinterpret_cast<uintptr_t>(object);
  return object;
}
template <class T>
void UiCtlObjectDestroy(const FrameMsgHdr* hdr) {
  if (!hdr->param)
    return;
  delete reinterpret_cast<T*>(*hdr->param);
  *hdr->param = 0;
}
