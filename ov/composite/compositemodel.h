#pragma once
// The models of plain and monster composites.

#include <cstdint>

#include "engine/model/model.h"

// The model file, combined with the one geometry file when that id is not 0
// (the model file alone when the combination gives no valid model); drawn
// with render flag 1.
HModel CompositeBuildPlainModel(uint32_t modelFileId, uint32_t geometryFileId, const GrPoint3& position);
// The model of a monster agent of a class: the class's model (combined with
// the agent's composite geometry, at most 7 ids, when the class has it) with
// the class's skin texture, hue-shifted by the agent's class value once per
// class and then shared through the monster skin cache. None only when the
// model layer gives none (logged).
HModel CompositeBuildMonsterModel(uint32_t agentId, uint32_t classId, const GrPoint3& position);
// The scale of a class value (byte 3 in percent; 0 counts as 100).
float  CompositeMonsterScale(uint32_t classValue);
