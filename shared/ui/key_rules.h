#pragma once
// How keys reach commands in the windows of both programs: Enter in a dialog, and the main
// window's shortcuts over the bindings of its edits.
class QDialog;
class QMainWindow;
class QPushButton;

// Enter (or the keypad's Enter) in `dialog` presses the button that has the focus; when no button
// has it, `defaultButton` (none: Enter does nothing); an editable list does the same. Call it
// once the dialog's buttons and lists are its children.
void SetEnterButton(QDialog* dialog, QPushButton* defaultButton);
// Another button for Enter of a dialog set up by SetEnterButton (a wizard's last page finishes).
void ChangeEnterButton(QDialog* dialog, QPushButton* defaultButton);

// Every enabled shortcut of `window`'s commands reaches its command whatever control of the
// window has the focus: an edit's own binding of the same key (Ctrl+E, Ctrl+A) gives way.
void GiveShortcutsPrecedence(QMainWindow* window);
