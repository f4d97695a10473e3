// Start-up of the toolkit's core, which runs before every other toolkit part:
// direct output, input and mouse state, the exit handler, the mouse, the
// country and the century.
#pragma once

void InitCore();
