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
