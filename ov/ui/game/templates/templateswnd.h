#pragma once
// What the browser's windows share: their children's small operations, the
// row of buttons at the bottom and the chat-log line of an outcome.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/frame/frame.h"
#include "ov/account/acctemplate.h"
#include "ov/ui/game/templates/templates.h"

namespace templateswnd {

void* Ptr(uintptr_t v);
std::wstring EditText(FrameId frame, int32_t code, uint32_t capacity);
void SetEditText(FrameId frame, int32_t code, const wchar_t* text);
void Enable(FrameId frame, int32_t code, bool enable);
void Show(FrameId frame, int32_t code, bool show);
// A button's caption by text id.
void SetCaption(FrameId frame, int32_t code, uint32_t textId);
// Presses a button (acts only while it is enabled).
void Press(FrameId frame, int32_t code);
// Places the shown buttons of left in a row from the left and right from
// the right at the bottom, each at least 100 units wide; the row's height.
float ButtonRow(FrameId frame, std::initializer_list<int32_t> left, std::initializer_list<int32_t> right, float width,
                bool place);
// The red note in front of a window whose hero left: text id with coded
// parameter 10 the hero's coded name (empty: a blank); made once.
void Note(FrameId frame, int32_t code, uint32_t textId, const std::wstring& codedName);
// The list pane's selection ({0, 1}: nothing, or no list).
TemplatesListSelection ListSelection(FrameId list);
// The windows' Open button: the list opens its selected folder; false when
// the window went meanwhile. Their Refresh button: the list scans again.
bool ListOpen(FrameId frame, FrameId list);
void ListRefresh(FrameId list);
// Posts a coded text to the chat log.
void Post(const wchar_t* coded);
// A literal for text parameters.
std::wstring Literal(const wchar_t* text);
// The agent's equipment record of inventory as a template (slots 7 and 8
// and what a code cannot hold left out, logged); false while the record
// cannot be read.
bool EquipFromInventory(uint32_t inventory, AccountTemplateDataEquip* equip);

}  // namespace templateswnd
