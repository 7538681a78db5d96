#pragma once
// What the dialogs of Dotweave get from the main window: the translation seam, the hint and
// full-screen state, help, and the open dialog that the wizard's "..." buttons share with the
// main window. Tests give the dialogs a host of their own.
#include <QString>
#include <functional>

struct TDialogHost {
  // Every caption, hint and item passes through here; without a language the text stays English.
  std::function<QString(const char*)> Localize;
  bool ShowHints = true;
  bool FullScreen = false;
  // Opens a topic of the help file.
  std::function<void(const QString& topic)> ShowHelp;
  // The main window's open dialog for a mask or a texture: the chosen path, already added to its
  // recent list with its folder remembered, or an empty string.
  std::function<QString()> ChooseMask;
  std::function<QString()> ChooseTexture;
  // "ShowWizard", which the wizard's check box writes at once.
  bool ShowWizard = true;
  std::function<void(bool)> SetShowWizard;

  // The translated text, with the "\r\n" line breaks of the stored texts as plain "\n".
  QString Text(const char* english) const;
};
