#pragma once
// The UI shell's start-up and shut-down, as the game context's start and
// quit handlers call them.

#include <cstdint>

struct LogQueue;

// Copies the start-up record (its 1,140-byte form) and starts the UI; on
// failure it has shown its own alert and closed the context, and answers
// false.
bool UiInitialize(LogQueue* logQueue, const void* startupRecord);
// The root frame.
void UiCreateRoot();
// Accepts a UI that was never started.
void UiShutdown();

// Declared here for callers; built with UI start-up and shut-down.
// Opens the web page of a link id (0 < id < 52) for the current language.
void     UiOpenUrlById(uint32_t urlId);
// The name text of a territory (0 to 6, -2 international); 100298 (no text)
// for any other value.
uint32_t UiGetTerritoryTextId(int32_t territory);
// Opens an address (narrow text) in the player's browser.
void     UiOpenUrl(const char* address);
// Whether the address (without its scheme) begins with the game wiki's host.
bool     UiUrlIsWiki(const char* address);

// Declared here for callers; built with the login frame and login dialog.
struct FrameMsgHdr;
// The re-authentication dialog: notifies 6 after a successful login, 7 on
// Cancel.
int AccountAuthDialog(const FrameMsgHdr* hdr, void* data, void* result);
