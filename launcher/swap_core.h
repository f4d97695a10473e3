// The resident core: copies the image out to the reserved swap space, runs
// the child with the program's memory block shrunk, and copies the image
// back. Between swapping out and in it uses only its own state.
#pragma once

#include "platform/process.h"

// Runs the child described by `request` (copied into the core first) and
// leaves the result in Launcher.LaunchResult: 0, 1 (swapping out or
// shrinking failed), or the start's DOS error number. Ends the program with
// exit code 1 when the image cannot be brought back or the block not grown.
void SwapAndExec(const pc::process::ChildRequest& request);
