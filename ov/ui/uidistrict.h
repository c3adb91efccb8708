#pragma once
// Declared here for callers; built with the district counts.

void UiDistrictCountsPurge();
