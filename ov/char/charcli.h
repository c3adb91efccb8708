#pragma once
// The character client's services used by the preferences.

#include <cstdint>

// Sends the character's preference block when a character is current;
// does nothing otherwise.
void CharCliSendPrefs(uint32_t bytes, const void* data);
