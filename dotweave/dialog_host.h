#pragma once
// What the dialogs of Dotweave get from the main window: the translation seam, the hint and
// full-screen state, help, and the open dialog that the wizard's "..." buttons share with the
// main window. Tests give the dialogs a host of their own.
#include <QString>
#include <functional>

#include "engine/core/stereo_params.h"

class TBlender;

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
  // The live preview: the main window shows the stereogram of these settings while the dialog is
  // open (empty in dialogs opened without a main window).
  std::function<void(const TStereoParams&)> Preview;
  // The same for the dot-colours dialog: its colours and "UseGradient" over the settings of the
  // window or of the dialog that opened it.
  std::function<void(const std::vector<TColor>&, bool useGradient)> PreviewColors;
  // The same for the blending dialog: the window's stereogram with this blend laid over it.
  std::function<void(const TBlender&)> PreviewBlend;

  // This host for a dot-colours dialog opened from a settings dialog: its colours preview over
  // the settings that `shown` gives (what the settings dialog shows).
  TDialogHost ColorPreviewOver(std::function<TStereoParams()> shown) const;

  // The translated text, with the "\r\n" line breaks of the stored texts as plain "\n".
  QString Text(const char* english) const;
};
