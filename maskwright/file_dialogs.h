#pragma once
// The file dialogs of Maskwright, in one place: the open dialog of models, the save dialog of
// masks and BMP sequences, and the AVI save dialog of the export. Each returns the chosen file,
// or an empty text when the user cancelled.
#include <QString>

class QWidget;

struct TFileChoice {
  QString Title;
  QString Filter;  // "Text|patterns|Text|patterns"
  QString DefaultExt;
  QString InitialDir;
  QString FileName;
  bool OverwritePrompt = false;
};

QString ChooseOpenFile(QWidget* parent, const TFileChoice& choice);
QString ChooseSaveFile(QWidget* parent, const TFileChoice& choice);

// The folder of a chosen file; empty for an empty name.
QString FolderOf(const QString& path);
