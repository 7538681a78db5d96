/*
 * Runs the shared open and save dialogs: both entry points copy a TFileChoice into a fresh dialog
 * through Run. They return the chosen path, or an empty string when the dialog is cancelled.
 */
#include "maskwright/file_dialogs.h"

#include <QFileInfo>
#include <QWidget>

#include "shared/ui/media_dialogs.h"

namespace {

QString Run(TMediaFileDialog& dialog, QWidget* parent, const TFileChoice& choice) {
  dialog.Title = choice.Title;
  dialog.Filter = choice.Filter;
  dialog.DefaultExt = choice.DefaultExt;
  dialog.InitialDir = choice.InitialDir;
  dialog.FileName = choice.FileName;
  // The overwrite prompt is only added; the dialog's other options keep their defaults.
  if (choice.OverwritePrompt) dialog.Options |= TMediaFileDialog::ofOverwritePrompt;
  const bool chosen = dialog.Execute(parent);
  // A session without window manager gives the keyboard back to nobody.
  if (parent) parent->window()->activateWindow();
  return chosen ? dialog.FileName : QString();
}

}  // namespace

QString ChooseOpenFile(QWidget* parent, const TFileChoice& choice) {
  TMediaOpenDialog dialog;
  return Run(dialog, parent, choice);
}

QString ChooseSaveFile(QWidget* parent, const TFileChoice& choice) {
  TMediaSaveDialog dialog;
  return Run(dialog, parent, choice);
}

QString FolderOf(const QString& path) {
  // An empty path gives an empty folder.
  return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}
