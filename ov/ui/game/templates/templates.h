#pragma once
// The template browser's windows that other windows place (its own windows
// are the game view's floating dialogs, gmwindows.h).

#include "engine/frame/frame.h"

// The storage menu ("SaveLoad" in the equipment panel): a drop-down button
// of what can be done with templates of a type for an agent. Control
// message 70 {agent} and 71 {template type}.
enum : uint32_t {
  TEMPLATES_MENU_MSG_AGENT = 70,
  TEMPLATES_MENU_MSG_TYPE = 71,
};
int TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* data, void* result);

// The template list pane: the folders and templates of one type directly
// in the folder shown, judged for a target agent. Control messages below;
// it notifies its parent with TEMPLATES_LIST_NOTIFY_*.
enum : uint32_t {
  TEMPLATES_LIST_MSG_GET_PATH   = 70,  // wchar_t[260] out
  TEMPLATES_LIST_MSG_GET_SELECT = 71,  // TemplatesListSelection out
  TEMPLATES_LIST_MSG_OPEN       = 72,  // opens the selected folder
  TEMPLATES_LIST_MSG_REFRESH    = 73,  // scans the type's folder again
  TEMPLATES_LIST_MSG_SELECT     = 74,  // const TemplatesListSelection*
  TEMPLATES_LIST_MSG_TARGET     = 75,  // target agent id
  TEMPLATES_LIST_MSG_TYPE       = 76,  // template type (2: none)
  TEMPLATES_LIST_NOTIFY_CHANGED   = 6,  // value: 0 after a folder opened, or a template id deselected
  TEMPLATES_LIST_NOTIFY_ACTIVATED = 7,  // value: the template entry's child code
  TEMPLATES_LIST_NOTIFY_SELECTED  = 8,  // data: const TemplatesListSelection*
};
// A selection: a template {id, 1}, a folder {id, 0} (".." is folder 0),
// nothing {0, 1}.
struct TemplatesListSelection {
  uint32_t id;
  uint32_t isTemplate;
};
int TemplatesListProc(const FrameMsgHdr* hdr, void* data, void* result);
int TemplatesListDirProc(const FrameMsgHdr* hdr, void* data, void* result);
int TemplatesListEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
// The tooltip of a stored template: create parameter TemplatesTipParam.
struct TemplatesTipParam {
  uint32_t templateId;
  uint32_t targetAgent;
};
int TemplatesTipProc(const FrameMsgHdr* hdr, void* data, void* result);
// The overlay while a type's store loads: create parameter {type, 0}.
int TemplatesWaitProc(const FrameMsgHdr* hdr, void* data, void* result);
// The manage window's page and its rename dialog.
int TemplatesManagePageProc(const FrameMsgHdr* hdr, void* data, void* result);
int TemplatesRenameProc(const FrameMsgHdr* hdr, void* data, void* result);
// The storage menu's button and entries.
int TemplatesStorageMenuItemProc(const FrameMsgHdr* hdr, void* data, void* result);
