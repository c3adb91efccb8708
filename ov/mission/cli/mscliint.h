#pragma once
// Inside the mission client: the core hands these parts their messages and
// tells them of its reset and of the game connection's end.

#include <cstdint>

// Handles the messages of configuration values (386-388), feats (401, 402),
// manifests (405-407, 414), observing (412, 413), progress bars (415-418),
// scores (421-424), fireworks (425) and teams (427-429); 1 for each (a
// handler result of 0 would close the connection), 0 for any other id.
uint32_t MissionCliHandleMore(const void* msg);
// Empties the state of these parts (the mission context's reset; the
// manifest cache and the skill-file set are kept).
void     MissionCliResetMore();
// Manifest work: resumed by message 397 on an outpost when not observing;
// stopped (cache saved and cleared) when the game connection ends.
void     MissionCliManifestResume();
void     MissionCliManifestStop();
// Builds the set of files the skills name, once (after the first connect).
void     MissionCliBuildSkillFiles();
// Clears the seen-missions mask of the manifest cache and saves it (a text
// or second language change).
void     MissionCliManifestForgetSeen();
// Sends a mission message (its record in the unpacked layout) on the game
// connection.
void     MissionCliMoreSend(uint32_t bytes, const void* record);
