#pragma once
// Doubles for the mission thumbnail's and the guild cape's tests: the data
// download's file requests, mission rows of chosen picture files, the
// composite layer's cape textures and the own guild's tabard.
#include <cstdint>
#include <string>
#include <vector>

struct ConstTabard;

namespace ThumbCapeDoubles {

void Reset();
// Every DownloadRequestFiles call: "files <count> <first id> <flags>".
// Every cape texture call: "create <resolution>" (the texture's serial
// follows as " -> <serial>", or " -> none"), "render <serial> <resolution>
// <design word 0 or 'none'> <colour id>".
std::vector<std::string>& Calls();
// Word 5 of each mission row: the row's mission id + 1000, except those set.
void SetMissionFile(uint32_t missionId, uint32_t fileId);
// Cape textures are refused while set.
bool& RefuseCapeTexture();
// The own guild's tabard (none while null).
const ConstTabard*& OwnTabard();

}  // namespace ThumbCapeDoubles
