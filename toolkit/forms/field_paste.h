// A paste into the field the READ is editing: text, never keys.
#pragma once

#include "platform/bios.h"
#include "toolkit/forms/get_record.h"

// Where the paste goes in the field, and how; `index` and `choice` come back
// as the paste left them.
struct PastePlace {
  int index = 0;             // the cursor in the field's area, from 0
  int choice = 0;            // of a multiple-choice field, as the Space bar counts it
  bool clear_first = false;  // blank the field before the first character it takes
  bool insert = false;       // InsertMode
};

struct PasteOutcome {
  bool changed = false;  // the field took something
  bool at_end = false;   // ... up to its last position
  bool bell = false;     // something of the paste was not taken: one bell for all of it
};

// Fills `text` (the edit text) from the cursor, each character by the rule
// of its position as if typed, skipping those the rule refuses, up to the
// field's last position; what is left over is dropped. A multiple-choice
// field takes a paste that is one of its choices (any case, blanks trimmed)
// and nothing else. A paste of which the field takes nothing leaves it as
// it was, clearing included.
PasteOutcome PasteIntoField(const GetRecord& field, const pc::Paste& paste, PastePlace& place,
                            String255& text);
