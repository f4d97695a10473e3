// The four data-entry forms behind the Options and External popups. Each
// edits copies of the in-memory settings and copies them back only when the
// form is accepted; accepting, even without a change, marks the file as
// changed for the quit menu, abandoning with Esc never does.
#pragma once

// The editor's maximum number of lines, in a dialog. F5 (or a typed "?")
// resets it to 1024 without marking TOVE.CFG as changed.
void MaxLinesForm();
// The six Yes/No start-up options; accepting rebuilds the editor command.
// Registers F10 (ShowEditorCommand) for every READ from then on.
void EditorOptionsForm();
// The external spell checker, in a dialog.
void SpellCheckerForm();
// The three external programs of ZUB. Registers F1 (ShowExternalHelp) for
// every READ from then on.
void ExternalProgramsForm();

// The editor command as last accepted or read (not the options being
// edited), on the help-line row.
void ShowEditorCommand();
