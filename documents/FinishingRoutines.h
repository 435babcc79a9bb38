// Installs the finishing tools of a plan (style palette, thematic maps, legends, label editing and
// the object chooser) into the hooks of the main window and the map window.
#pragma once

void InstallFinishingRoutines();
