// The READ: edits every field of the current GET level until the user
// leaves the form.
#pragma once

#include "toolkit/forms/read_levels.h"

void ReadGets();
