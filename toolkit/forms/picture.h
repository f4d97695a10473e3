// PICTURE templates: which character may stand at each position of a field,
// the fixed characters shown in it, and the field's function letter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/forms/get_record.h"

// True for A..Z, a..z and the code page 437 letters 0x80..0x9A, 0xA0..0xA7.
bool IsLetter(char ch);

// Attaches a picture to the last declared field of the current level.
void PICTURE(std::string_view picture);

// Whether position `index` (0-based) of the field's area is a template
// literal. Fields with the function M show no literals.
bool IsLiteralAt(const GetRecord& field, int index);
// Decides whether `ch` may be typed at area position `index` (0-based) and
// how it is stored; false when the field type or the template refuses it.
bool AcceptChar(const GetRecord& field, int index, char ch, char* stored);
// Puts every literal of the template back at its position in `text`.
void PutLiterals(const GetRecord& field, String255& text);
// The last area position (0-based) a delete or insert at `index` may
// shift: just before the next literal to the right, else the area's last.
// Literals never move.
int SegmentEnd(const GetRecord& field, int index);
// Puts a character taken at area position `index` into the edit text: over
// the one there, or, inserting, shifting the rest of its segment right.
void PutCharAt(const GetRecord& field, std::string& text, int index, char stored, bool insert);

// The multiple-choice step of the Space bar: advances `choice` (0 on entry
// to the field) and replaces `text` by the next choice cut or padded to the
// field's area.
void NextChoice(const GetRecord& field, int& choice, String255& text);
// A choice as the field shows it: cut or padded to the field's area.
std::string ChoiceShown(const GetRecord& field, std::string_view choice);
