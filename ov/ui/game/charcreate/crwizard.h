#pragma once
// What the creation window and its state bar share.

// The wizard buttons' sound, played on every step of the wizard.
void CrWizardPlaySound();
