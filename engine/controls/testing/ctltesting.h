#pragma once
// Recording doubles and watches of the services the controls use that the
// frame system's testing part does not provide.
#include <string>
#include <vector>

namespace CtlTesting {

// The graphics calls of the controls that the frame system's testing part
// does not record, in order.
std::vector<std::string>& GrLog();
void Reset();
// Handles of light zones and lights that the controls made and have not
// closed yet.
unsigned LiveLights();
// The clipboard's text (the edit tests' stand-in for the system's; in its
// own object so that programs with the real clipboard do not link it).
std::wstring& Clipboard();
// The edit's input-method commands and calls: "command N V", "text ...",
// "selection C S E", "rect L T R B".
std::vector<std::string>& ImeLog();

}  // namespace CtlTesting
