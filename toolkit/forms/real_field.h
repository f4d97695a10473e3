// How a real field takes a decimal separator and a minus sign, the same for
// a typed character and a pasted one.
#pragma once

#include <string>

#include "toolkit/forms/get_record.h"

// Whether `ch` at area position `index` (0-based) of the edit text `text` is
// dropped before anything else sees it: a decimal separator where the field
// has no decimals or past its point, a minus sign where it cannot stand.
bool RealCharDropped(const GetRecord& field, std::string_view text, int index, char ch);

// After a decimal separator: the integer part goes right-aligned with the
// field's decimals into `text` (the whole edit text; kept only when the
// number fills it exactly). The area position (0-based) where the decimals
// begin, where the cursor goes.
int DecimalPointRule(const GetRecord& field, std::string& text);
