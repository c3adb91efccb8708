#pragma once
// Declared here for callers; built with the screenshots.

void UiScreenshotRequest(bool withUi);
void UiScreenshotTake();
