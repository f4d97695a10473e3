// The quit menu: Force Save, Save or No Save, then the program ends; Esc
// goes back to the main menu.
#pragma once

// Opens on Save when a file was changed, on No Save otherwise, and marks
// that item. Returns only on Esc, and when the user gives up a save at a
// busy lock: then nothing is written and the settings stay as they are.
void QuitMenu();
// The quit menu's help line for MenuChoice.
void QuitHelpLine();
