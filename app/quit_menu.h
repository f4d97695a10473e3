// The quit menu: Force Save, Save or No Save, then the program ends; Esc
// goes back to the main menu.
#pragma once

// Opens on Save when a file was changed, on No Save otherwise, and marks
// that item. Returns only on Esc.
void QuitMenu();
// The quit menu's help line for MenuChoice.
void QuitHelpLine();
