/*
 * Opens and closes nested GET levels as a stack: Gets.GetLevel is the top and indexes that level's
 * table and field count. A push that fails a check raises its error and leaves GetLevel as it was.
 */
#include "toolkit/forms/read_levels.h"

#include <memory>
#include <string>

#include "platform/heap.h"
#include "toolkit/core/errors.h"

ReadState Reads;

void ResetReads() { Reads = ReadState{}; }

void PushGetLevel() {
  if (Gets.GetLevel >= kMaxGetLevels) {
    RaiseError(220, "Attempting to nest GETS beyond " + std::to_string(Gets.GetLevel) + " levels [ReadGets]");
    return;
  }
  if (pc::heap::MaxAvail() < kGetTableBytes) {
    RaiseError(217,
               "Preparing for level " + std::to_string(Gets.GetLevel + 1) + " of nested GETS [ReadGets]");
    return;
  }
  ++Gets.GetLevel;
  Gets.Tables[Gets.GetLevel] = std::make_unique<GetTable>();
  Gets.GetCount[Gets.GetLevel] = 0;
}

void PopGetLevel() {
  // Level 1 stays open for the program's own forms.
  if (Gets.GetLevel <= 1 || Gets.GetLevel > kMaxGetLevels || !Gets.Tables[Gets.GetLevel]) return;
  // Released before the decrement, while GetLevel still names this table.
  Gets.Tables[Gets.GetLevel].reset();
  Gets.GetCount[Gets.GetLevel] = 0;
  --Gets.GetLevel;
}
