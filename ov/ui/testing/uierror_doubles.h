#pragma once
// Doubles of the services the error boxes, art helpers and tooltips use from
// modules not built beside them: what they were asked, and settable answers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

namespace UiErrorDoubles {

void Reset();
// UiOpenUrlById's ids in call order.
std::vector<uint32_t>& OpenedUrls();
// The reconnect record's address (zero: none).
uint8_t* ReconnectAddress();
// GcApiGetHomeTerritory's answer (-1 at reset).
int32_t& HomeTerritory();
// Frames made by AccountAuthDialog, in creation order.
std::vector<FrameId>& AuthDialogs();
// Message dialogs made with UiCtlMessageDialogProc: the coded text of their
// creation and the coded texts of messages 72 to 78 by message.
struct DialogRecord {
  FrameId                           frameId = 0;
  std::wstring                      text;
  std::map<uint32_t, std::wstring> captions;
};
std::vector<DialogRecord>& Dialogs();

}  // namespace UiErrorDoubles

// A coded text as its pieces joined by '+': a text id with its parameters
// "(kind=value,...)", numbers in decimal, literal texts quoted as stored,
// nested texts the same way.
std::string UiDescribeCoded(const wchar_t* coded);
