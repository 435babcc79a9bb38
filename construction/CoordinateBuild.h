// Building one new object of the editable layer from typed or imported coordinates (code 45).
#pragma once

void RegisterCoordinateBuild();
