// The main window's commands that open the dialogs of the stereogram's settings.
#include <QLabel>
#include <QScreen>

#include "dotweave/blend_form.h"
#include "dotweave/core/color_list_rules.h"
#include "dotweave/core/preview_rules.h"
#include "dotweave/dialog_host.h"
#include "dotweave/live_preview.h"
#include "dotweave/main_form.h"
#include "dotweave/ops_form.h"
#include "dotweave/random_colors_form.h"
#include "dotweave/text_mask_form.h"
#include "dotweave/wizard_form.h"
#include "engine/pairs/pair_output.h"
#include "platform/atomic_file.h"
#include "shared/ui/preview_box.h"

TDialogHost TMainForm::DialogHost() {
  TDialogHost host;
  host.Localize = [this](const char* text) { return L(text); };
  host.ShowHints = options_.Showhints;
  host.FullScreen = fullScreen_;
  host.ShowHelp = [this](const QString& topic) { ShowHelp(topic.toStdString()); };
  host.ChooseMask = [this] { return ChoosePictureFile(kMaskKind); };
  host.ChooseTexture = [this] { return ChoosePictureFile(kTextureKind); };
  host.ShowWizard = options_.ShowWizard;
  host.SetShowWizard = [this](bool on) { options_.ShowWizard = on; };
  host.Preview = [this](const TStereoParams& params) { RequestLivePreview(params); };
  host.PreviewColors = [this](const std::vector<TColor>& colors, bool useGradient) {
    TStereoParams p = engine_.Params;
    p.Colors = colors;
    p.UseGradient = useGradient;
    RequestLivePreview(p);
  };
  return host;
}

// The dialogs that edit the colour list work on a copy; OK hands it back and renders.
template <class TForm>
static bool RunColorListDialog(TForm& dialog, TStereoParams& params) {
  dialog.SetColorList(ColorsForDialog(params.Colors));
  if (dialog.exec() != QDialog::Accepted) return false;
  params.Colors = dialog.ColorList();
  return true;
}

void TMainForm::RequestLivePreview(const TStereoParams& params,
                                   std::optional<TLivePreview::TRequest::TBlendOver> blend) {
  // A pair needs the picture of the scene: without one the last picture stays, and the status
  // line says what the pair waits for. A blend is laid over the picture shown, whatever it is.
  if (!PreviewRendersOutput(params) && !blend) {
    EndLivePreview(false);
    SetStatusText(0, Localize(kNoPairPicture));
    return;
  }
  TLivePreview::TRequest request{params, engine_.Random};
  request.Blend = std::move(blend);
  request.Area = {preview_->width(), preview_->height()};
  if (screen()) request.Screen = {screen()->size().width(), screen()->size().height()};
  livePreview_->Request(std::move(request));
}

void TMainForm::EndLivePreview(bool keep) {
  livePreview_->Cancel();
  if (keep) return;
  if (engine_.OutputImage.Empty()) {
    preview_->DIB() = TDIB();
    preview_->DIBChanged();
    return;
  }
  ShowPreview();
}

void TMainForm::Options1Click() {
  TOpsForm dialog(engine_.Params, DialogHost(), this);
  const bool accepted = RunColorListDialog(dialog, engine_.Params);
  EndLivePreview(accepted);
  ShowOutputChoice();
  if (accepted) RunReloadPix(true);
  UpdateCommands();
}

void TMainForm::Stereogramwizard1Click() {
  TWizardForm dialog(engine_.Params, DialogHost(), this);
  const bool accepted = RunColorListDialog(dialog, engine_.Params);
  EndLivePreview(accepted);  // its dot-colours dialog may have shown a preview
  if (accepted) RunReloadPix(true);
  UpdateCommands();
}

void TMainForm::Randomdotcolors1Click() {
  TStereoParams& p = engine_.Params;
  const bool accepted = EditDotColors(DialogHost(), this, p.Colors, p.UseGradient);
  EndLivePreview(accepted);
  if (accepted) RunReloadPix(true);
  UpdateCommands();
}

// The blend is laid over the picture as it is; nothing is rendered again. The live preview blends
// a copy, since "Apply" blends the picture itself in place.
void TMainForm::Blending1Click() {
  if (engine_.OutputImage.Empty()) return;
  TDialogHost host = DialogHost();
  host.PreviewBlend = [this, picture = std::make_shared<const TDIB>(engine_.OutputImage)](
                          const TBlender& blender) {
    RequestLivePreview(engine_.Params, TLivePreview::TRequest::TBlendOver{picture, blender});
  };
  TBlendForm dialog(engine_.OutputImage, *settings_, *this, host, this);
  dialog.exec();
  EndLivePreview(false);  // after "Apply" the window's picture is the blended one
  SetStatusText(0, "");
  SetProgress(0);
}

// The mask is written by the dialog; opening it renders, adds it to the recent masks and makes its
// folder the one the open dialog starts in.
void TMainForm::NewTextMaskClick() {
  if (engine_.RenderInProgress) return;
  QString path;
  {
    TTextMaskForm dialog(engine_.Params, engine_.Random, options_.MaskDir, DialogHost(), this);
    if (dialog.exec() == QDialog::Accepted) path = dialog.FileName();
  }
  activateWindow();
  if (path.isEmpty()) return UpdateCommands();
  OpenMask(path);
  UpdateCommands();
  // After the render, which clears the panel: the user learns where the new file lies.
  SetStatusText(0, L("Text mask written to %1").arg(path).toStdString());
}
