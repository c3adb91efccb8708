#pragma once
// Cases of uihost_run.exe kept in sources of their own. Each is asked on
// every tick (every half second once the root exists, from tick 1) and
// answers whether the name is its own and the run goes on.

// The loading screen and the reconnect dialog: 0: not this file's case (or
// not yet); 1: the case goes on; -1: it ends.
int UiHostLoadingStep(const char* name, unsigned tick);

enum UiHostCaseStep { UIHOST_CASE_NOT_MINE, UIHOST_CASE_GOES_ON, UIHOST_CASE_DONE };

// Account management, the concise skill text offer and the
// re-authentication panel ("account-..." cases).
UiHostCaseStep UiHostAccountCase(const char* name, unsigned tick);

// uihost_run.cpp's own: a key pressed on the device window, and the frame
// read back into "readback.raw" at the end of the next render.
void UiHostPressKey(unsigned vKey);
void UiHostArmReadBack();
