#pragma once
// The template summary pane and the template code window: one skill or
// equipment template shown as the player would get it, and as its text
// code to paste, apply, save or link into chat.

#include <cstdint>

#include "engine/frame/frame.h"

// Summary pane styles (not combined).
enum : uint32_t {
  TEMPLATES_SUMMARY_STYLE_CODE_BUTTON = 0x1000,  // a button that opens the code window
  TEMPLATES_SUMMARY_STYLE_TIP         = 0x2000,  // the tooltip form: no mouse input, no skill tips
};
// Summary pane control messages.
enum : uint32_t {
  TEMPLATES_SUMMARY_MSG_TITLE  = 70,  // coded title or null
  TEMPLATES_SUMMARY_MSG_NAME   = 71,  // wide name
  TEMPLATES_SUMMARY_MSG_TARGET = 72,  // agent id (0: the controlled agent)
  TEMPLATES_SUMMARY_MSG_EQUIP  = 73,  // const AccountTemplateDataEquip*
  TEMPLATES_SUMMARY_MSG_ID     = 74,  // stored template id or 0
  TEMPLATES_SUMMARY_MSG_SKILLS = 75,  // const AccountTemplateDataSkill*
};
// Children of the summary pane.
enum : int32_t {
  TEMPLATES_SUMMARY_CHILD_CODE_BUTTON = 0,
  TEMPLATES_SUMMARY_CHILD_SKILLS      = 1,
  TEMPLATES_SUMMARY_CHILD_EQUIP       = 2,
  TEMPLATES_SUMMARY_CHILD_ERROR       = 4,
  TEMPLATES_SUMMARY_CHILD_HEADING     = 5,
};
int TemplatesSummaryProc(const FrameMsgHdr* hdr, void* data, void* result);
int TemplatesSummarySkillsProc(const FrameMsgHdr* hdr, void* data, void* result);
int TemplatesSummaryEquipProc(const FrameMsgHdr* hdr, void* data, void* result);

// The coded text drawn in the warning colour (a scratch result).
const wchar_t* TemplatesWarningText(const wchar_t* coded);

// UI messages of the template windows.
enum : uint32_t {
  UI_MSG_TEMPLATE_SAVE_OPEN = 0x100001B8,  // TemplatesSaveOpen
  UI_MSG_TEMPLATE_CODE_OPEN = 0x100001B9,  // UiMsgTemplateCode
  UI_MSG_CHAT_INSERT_TEXT   = 0x10000189,  // wide text for the chat input
};
// The payload of UI_MSG_TEMPLATE_CODE_OPEN, the code window's create
// parameter: read during the creation only.
struct UiMsgTemplateCode {
  uint32_t       sourceAgent;   // 0: the code comes from elsewhere
  uint32_t       templateType;  // 0 skills, 1 equipment
  const wchar_t* code;
  const wchar_t* name;          // or null
};
// The payload of UI_MSG_TEMPLATE_SAVE_OPEN: the record of the type
// (35 or 50 words) follows.
struct TemplatesSaveOpen {
  uint32_t templateType;
  uint32_t sourceAgent;
  uint32_t record[50];
};
