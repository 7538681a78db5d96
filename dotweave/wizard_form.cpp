/*
 * Builds and drives a step-by-step dialog whose pages sit in one stacked widget, each page holding
 * wrapped text, its own controls and a picture. Navigation only moves step_. PageRule then picks
 * the stacked page from the step and the pattern choice, sets which button Enter presses and which
 * help topic applies, and re-runs the validation. That validation enables Back, Next and Finish
 * from the step, the pattern and whether the mask and texture files exist. Form values live in
 * values_ and are applied through the shared controls object c_, whose rule and change signals
 * feed the live preview. Finish reads the controls into the caller's params object, held by
 * reference, while the preview builds the same result on copies.
 */
#include "dotweave/wizard_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "dotweave/core/wizard_rules.h"
#include "dotweave/dialog_parts.h"
#include "dotweave/jpeg_resource.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/preview_box.h"
#include "dotweave/random_colors_form.h"
#include "platform/atomic_file.h"
#include "shared/ui/window_parts.h"

namespace {

// Width of each page's wrapped text column; the picture beside it keeps kPictureSize and scales
// its image to fit.
constexpr int kTextWidth = 229;
constexpr QSize kPictureSize(137, 185);
// Step number of the texture page, passed to NewPage where the other pages pass literal numbers.
constexpr int kTexturePage = 4;

// The browse button gets a fixed width, so the path edit takes the rest of the row.
QHBoxLayout* PathRow(QLineEdit* edit, QPushButton* button) {
  auto* row = new QHBoxLayout;
  row->addWidget(edit);
  button->setFixedWidth(32);
  row->addWidget(button);
  return row;
}

}  // namespace

// params is held by reference and written only by Finish; colors_ starts as a copy of its colour
// list and is what ColorList hands back. Build order matters: LayOut needs every control and
// button to exist, and FormActivate, last, fills them and runs PageRule, which reads the buttons.
TWizardForm::TWizardForm(TStereoParams& params, const TDialogHost& host, QWidget* parent)
    : QDialog(parent), params_(params), host_(host), colors_(params.Colors) {
  SetUpDialog(this, "WizardForm", host_.Text("Stereogram Creation Wizard"));
  Notebook = Named(new QStackedWidget, "Notebook");
  BuildWelcomePage();
  BuildMaskPage();
  BuildDirectionPage();
  BuildPatternPage();
  BuildTexturePage();
  BuildSizePage();
  BuildAdvancedPage();
  // The closing page is built inline: its text, then the guide row from c_ pushed to the bottom by
  // a stretch.
  QVBoxLayout* last =
      NewPage(kLastWizardStep,
              "You have set up all the necessary parameters for stereogram creation. "
              "Press finish button to render stereogram. The rest of settings are "
              "available in options window.");
  last->addStretch();
  last->addLayout(c_.MakeGuideRow(host_));
  // Built after the closing page. Each page is inserted at its own number, and
  // QStackedWidget::insertWidget appends when that index is past the end and shifts later pages
  // otherwise. These numbers and this order together fix the stack index that WizardPage must
  // return.
  BuildDotsPage();
  BuildButtons();
  LayOut();
  // Enter starts on Next; PageRule moves it to Finish on the last step.
  SetEnterButton(this, NextButton);
  SetHints();
  FormActivate();
}

// A page: its text on the left above the page's controls, its picture on the right.
QVBoxLayout* TWizardForm::NewPage(int page, const char* text) {
  auto* widget = new QWidget;
  widget->setObjectName(QString::fromLatin1(WizardPageName(page)));
  auto* label = new QLabel(host_.Text(text));
  label->setWordWrap(true);
  label->setFixedWidth(kTextWidth);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* picture = new QLabel;
  picture->setFixedSize(kPictureSize);
  picture->setScaledContents(true);
  picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // pictures_ gets one label per page in build order, and LoadPictures fills it by position.
  pictures_.push_back(picture);
  // Kept to the left by a stretch: an aligned word-wrapped label loses its last line.
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(label);
  textRow->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(textRow);
  auto* row = new QHBoxLayout(widget);
  row->addLayout(left, 1);
  row->addWidget(picture, 0, Qt::AlignTop);
  Notebook->insertWidget(page, widget);
  // Returning the left column lets each Build method stack its controls under the text; the
  // caller's addStretch decides whether they sit at the top or the bottom.
  return left;
}

void TWizardForm::BuildWelcomePage() {
  QVBoxLayout* page =
      NewPage(0,
              "Welcome to stereogram creation wizard. It will help you to set up all necessary "
              "parameters step by step. Press Next button to proceed.");
  m_cbShowWizard = Named(new QCheckBox(host_.Text("Show stereogram creation wizard on startup")),
                         "m_cbShowWizard");
  page->addStretch();
  page->addWidget(m_cbShowWizard);
  // clicked fires only on a user action, not on the setChecked in FormActivate, so merely opening
  // the wizard writes nothing.
  connect(m_cbShowWizard, &QCheckBox::clicked, this, [this](bool on) {
    if (host_.SetShowWizard) host_.SetShowWizard(on);  // at once, whatever ends the wizard
  });
}

void TWizardForm::BuildMaskPage() {
  QVBoxLayout* page = NewPage(
      1,
      "Select depth mask for your stereogram. It may be any 256 color bitmap file, created by "
      "means of Depthsmith or any other depth masks generator.");
  m_edMaskPath = Named(new QLineEdit, "m_edMaskPath");
  m_btnMaskPath = Named(new QPushButton(QStringLiteral("...")), "m_btnMaskPath");
  page->addStretch();
  page->addWidget(NewLabel(host_.Text("Select depth mask file:"), m_edMaskPath));
  page->addLayout(PathRow(m_edMaskPath, m_btnMaskPath));
  // Typing a mask path re-runs the validation at once, so Next follows whether the typed file
  // exists.
  connect(m_edMaskPath, &QLineEdit::textChanged, this, &TWizardForm::m_edTexPathChange);
  connect(m_btnMaskPath, &QPushButton::clicked, this, &TWizardForm::m_btnMaskPathClick);
}

void TWizardForm::BuildDirectionPage() {
  QVBoxLayout* page = NewPage(
      2,
      "Please select stereogram type. If you select divergence(normal) then 3d object will appear "
      "behind the stereogram surface. Otherwise in the case of convergence (cross-eyed) it will "
      "appear before it. The divergence stereograms are more widespread.");
  c_.Direction =
      new TRadioGroup("m_rgRenderDir", host_.Text("Stereogram Type"),
                      {host_.Text("Divergence(normal)"), host_.Text("Convergence(cross-eyed)")});
  page->addWidget(c_.Direction);
  page->addStretch();
}

void TWizardForm::BuildPatternPage() {
  QVBoxLayout* page = NewPage(3,
                              "What type of pattern do you want to use for stereogram creation: "
                              "texture or random dots?");
  // Index 0 is random dots and 1 is texture; Texture() and FormActivate rely on this order.
  m_rgTextured = new TRadioGroup("m_rgTextured", QString(),
                                 {host_.Text("Random dots"), host_.Text("Texture")});
  page->addWidget(m_rgTextured);
  page->addStretch();
  // Changing the pattern only re-validates here; the stacked page shown for later steps is picked
  // when PageRule next runs.
  connect(m_rgTextured, &TRadioGroup::Clicked, this, &TWizardForm::m_edTexPathChange);
}

void TWizardForm::BuildTexturePage() {
  QVBoxLayout* page = NewPage(
      kTexturePage,
      "Select texture picture and method for filling stereogram image. If you choose using "
      "texture dimmensions, stereogram will be filled with the pattern using real texture size. "
      "Otherwise texture will be stretched according to one of available algorithms. Refer to "
      "help for details.");
  c_.Stretch = new TRadioGroup("m_rgStretch", host_.Text("Texture Filling Method"),
                               {host_.Text("Simple stretch"), host_.Text("Stretch and clone"),
                                host_.Text("Stretch, mirror vertically and clone"),
                                host_.Text("Stretch, mirror in 2 coordinates && clone"),
                                host_.Text("Use texture dimensions")});
  m_edTexPath = Named(new QLineEdit, "m_edTexPath");
  m_btnTexPath = Named(new QPushButton(QStringLiteral("...")), "m_btnTexPath");
  page->addWidget(c_.Stretch);
  page->addWidget(NewLabel(host_.Text("Select texture file:"), m_edTexPath));
  page->addLayout(PathRow(m_edTexPath, m_btnTexPath));
  connect(m_edTexPath, &QLineEdit::textChanged, this, &TWizardForm::m_edTexPathChange);
  connect(m_btnTexPath, &QPushButton::clicked, this, &TWizardForm::m_btnTexPathClick);
}

void TWizardForm::BuildDotsPage() {
  QVBoxLayout* page = NewPage(
      kRandomDotsPage,
      "Select number of random dots to be placed in stereogram width. The best results may be "
      "optained with values between 200 and 700. Color filter defines the primary color of random "
      "dots. White color corresponds to random dots in total spectrum.");
  auto* group = Named(new QGroupBox(host_.Text("Random Dots Settings")), "DotGroup");
  c_.Dots = NewSpin("NumDotEdit", "NumDotUpDown", kMinDots, kMaxDots);
  RndDlgBtn = Named(new QPushButton(host_.Text("Random &dots colors")), "RndDlgBtn");
  auto* grid = new QGridLayout(group);
  grid->addWidget(NewLabel(host_.Text("Number of dots\r\nin image width"), c_.Dots), 0, 0);
  grid->addWidget(c_.Dots, 0, 1);
  grid->addWidget(RndDlgBtn, 1, 0, 1, 2);
  page->addWidget(group);
  page->addStretch();
  connect(RndDlgBtn, &QPushButton::clicked, this, &TWizardForm::RndDlgBtnClick);
}

void TWizardForm::BuildSizePage() {
  QVBoxLayout* page = NewPage(
      5,
      "Select necessary stereogram dimensions and pattern repetition period. Repetition period "
      "depends on the stereogram width. You may also calculate repetition period automatically.");
  // MakeSizeControls creates the labels, resolution list, custom-size box and width and height
  // spins placed below. The period spin and the Auto box share the last row of the three-column
  // grid.
  c_.MakeSizeControls(host_, "Set dimensions manually");
  c_.Period = NewSpin("m_edBase", "m_udBase", kMinPeriod, kMaxPeriod);
  c_.Auto = Named(new QCheckBox(host_.Text("Auto")), "m_cbAuto");
  auto* grid = new QGridLayout;
  grid->addWidget(c_.DimensionsLabel, 0, 0);
  grid->addWidget(c_.Resolution, 0, 1, 1, 2);
  grid->addWidget(c_.CustRez, 1, 0, 1, 3);
  grid->addWidget(c_.WidthLabel, 2, 0);
  grid->addWidget(c_.Width, 2, 1);
  grid->addWidget(c_.HeightLabel, 3, 0);
  grid->addWidget(c_.Height, 3, 1);
  grid->addWidget(NewLabel(host_.Text("Repetition Period (Pixels)"), c_.Period), 4, 0);
  grid->addWidget(c_.Period, 4, 1);
  grid->addWidget(c_.Auto, 4, 2);
  page->addLayout(grid);
  page->addStretch();
}

void TWizardForm::BuildAdvancedPage() {
  QVBoxLayout* page = NewPage(
      6,
      "You may also change some advanced parameters: percent of filling picture with depth mask, "
      "3D depth factor, oversampling value and blur radius. See more about in online "
      "documentation.");
  auto* form = new QFormLayout;
  // Each row gives the member, the edit and arrow names, the range and the label; for example,
  // fill runs from 10 to 100 percent and blur from 0 to 200 pixels.
  AddSpinRows(form, host_,
              {{&c_.Fill, "Edit3", "UpDown3", 10, 100, "% of filling picture\r\nwith depth mask"},
               {&c_.Depth, "Edit5", "DDepth", 1, 100, "3D Depth Factor"},
               {&c_.Oversampling, "Edit6", "OverUpDown", 1, kMaxOversampling,
                "Oversampling Value\r\n(slices removal)"},
               {&c_.Blur, "Edit2", "BlurUpDown", 0, 200, "Blur Radius (pixels)"}});
  AutoButton = Named(new QPushButton(host_.Text("Restore Defaults")), "AutoButton");
  page->addLayout(form);
  page->addWidget(AutoButton, 0, Qt::AlignLeft);
  page->addStretch();
  connect(AutoButton, &QPushButton::clicked, this, &TWizardForm::AutoButtonClick);
}

void TWizardForm::BuildButtons() {
  CancelButton = Named(new QPushButton(host_.Text("&Cancel")), "CancelButton");
  BackButton = Named(new QPushButton(host_.Text("<< &Back")), "BackButton");
  NextButton = Named(new QPushButton(host_.Text("&Next >>")), "NextButton");
  FinishButton = Named(new QPushButton(host_.Text("&Finish")), "FinishButton");
  HelpButton = Named(new QPushButton(host_.Text("&Help")), "HelpButton");
  // Cancel rejects without writing params_; by then only the show-wizard box has taken effect.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(BackButton, &QPushButton::clicked, this, &TWizardForm::BackButtonClick);
  connect(NextButton, &QPushButton::clicked, this, &TWizardForm::NextButtonClick);
  connect(FinishButton, &QPushButton::clicked, this, &TWizardForm::FinishButtonClick);
  // helpTopic_ is read at press time, so the button and the help key both show the topic PageRule
  // set for the current page; with no ShowHelp handler nothing happens.
  auto help = [this] {
    if (host_.ShowHelp) host_.ShowHelp(helpTopic_);
  };
  connect(HelpButton, &QPushButton::clicked, this, help);
  OnHelpKey(this, help);
}

void TWizardForm::LayOut() {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CancelButton);
  buttons->addStretch();
  for (QPushButton* button : {BackButton, NextButton, FinishButton, HelpButton})
    buttons->addWidget(button);
  auto* line = new QFrame;
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Notebook);
  all->addWidget(line);
  all->addLayout(buttons);
  // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it and it
  // fits the largest stacked page.
  all->setSizeConstraint(QLayout::SetFixedSize);
  // Every rule c_ reports goes through Run and is applied to values_ for the wizard kind.
  c_.ConnectRules(this, [this](void (*rule)(TFormValues&)) { Run(rule); });
  // After the rules, so the preview sees their result.
  c_.ConnectChanges(this, [this] { PreviewChange(); });
  // These two lie outside c_'s change signals, so they are joined to the preview directly. Qt
  // calls slots in connection order, so AutoButtonClick, connected earlier, runs first and the
  // preview shows the restored defaults.
  connect(m_rgTextured, &TRadioGroup::Clicked, this, &TWizardForm::PreviewChange);
  connect(AutoButton, &QPushButton::clicked, this, &TWizardForm::PreviewChange);
}

void TWizardForm::SetHints() {
  SetHint(c_.Direction, host_, "Divergence / Convergence");
  SetHint(c_.Guides, host_, "Marks that help the eyes find the picture");
  SetHint(m_rgTextured, host_, "Select pattern type");
  SetHint(c_.Blur, host_, "Blur parameter");
  SetHint(AutoButton, host_, kWizardDefaultsHint);
}

// The opening state (see OpenValues): step 0, the stored files that still exist.
void TWizardForm::FormActivate() {
  m_cbShowWizard->setChecked(host_.ShowWizard);
  step_ = 0;
  // values_ is rebuilt from params_ with the wizard's form kind each time this runs.
  values_ = OpenValues(params_, TFormKind::Wizard);
  m_rgTextured->SetItemIndex(values_.Randm ? 0 : 1);
  // A stored path is shown only if its file still exists; otherwise the edit is emptied and
  // validation treats that file as missing.
  m_edTexPath->setText(FileExists(params_.FonFileName) ? QString::fromStdString(params_.FonFileName)
                                                       : QString());
  m_edMaskPath->setText(
      FileExists(params_.MaskFileName) ? QString::fromStdString(params_.MaskFileName) : QString());
  // ShowAll pushes values_ into c_'s controls. PageRule then needs step_ and the pattern choice
  // already set.
  c_.ShowAll(values_, TFormKind::Wizard, host_.FullScreen);
  PageRule();
  LoadPictures();
}

void TWizardForm::LoadPictures() {
  for (int page = 0; page < kWizardPageCount; ++page) {
    TDIB picture;
    try {
      LoadJpegResource(WizardPicture(page), picture);
    } catch (const std::exception&) {
      continue;  // a damaged build still leads the user, without the picture
    }
    pictures_[static_cast<std::size_t>(page)]->setPixmap(QPixmap::fromImage(ImageOfDIB(picture)));
  }
}

// Any index other than 0 counts as texture.
bool TWizardForm::Texture() const { return m_rgTextured->ItemIndex() != 0; }

void TWizardForm::PageRule() {
  // Re-validating first makes the buttons match the new step.
  m_edTexPathChange();
  // The last page has no next one: there Enter finishes.
  ChangeEnterButton(this, step_ == kLastWizardStep ? FinishButton : NextButton);
  // The stack index depends on the pattern as well, so one step can map to different pages
  // according to that choice.
  Notebook->setCurrentIndex(WizardPage(step_, Texture()));
  helpTopic_ = QString::fromStdString(WizardHelpTopic(step_, Texture()));
}

// The validation rule, on every change that may let the user on or finish.
void TWizardForm::m_edTexPathChange() {
  // WizardButtons decides from the step, the pattern and whether each typed path names an existing
  // file; the files are checked on disk at every call.
  const TWizardButtons b =
      WizardButtons(step_, Texture(), FileExists(m_edMaskPath->text().toStdString()),
                    FileExists(m_edTexPath->text().toStdString()));
  BackButton->setEnabled(b.Back);
  NextButton->setEnabled(b.Next);
  FinishButton->setEnabled(b.Finish);
}

void TWizardForm::NextButtonClick() {
  // Callers and tests can run this handler directly, so it honours the disabled state itself.
  if (!NextButton->isEnabled()) return;
  // The step stops at kLastWizardStep; PageRule still runs so the buttons refresh.
  if (step_ < kLastWizardStep) ++step_;
  PageRule();
}

void TWizardForm::BackButtonClick() {
  // There is no enabled check here; going back is only clamped at step 0.
  if (step_ > 0) --step_;
  PageRule();
}

void TWizardForm::Run(void (*rule)(TFormValues&)) {
  // Hands values_ and the rule to c_, with the wizard kind and the host's full-screen flag.
  c_.Run(values_, rule, TFormKind::Wizard, host_.FullScreen);
}

void TWizardForm::AutoButtonClick() {
  Run([](TFormValues& v) { RestoreDefaults(v, TFormKind::Wizard); });
}

void TWizardForm::FinishButtonClick() {
  if (!FinishButton->isEnabled()) return;
  // The controls are read into values_ first. The pattern choice lives outside c_, so Randm is set
  // from the radio group afterwards.
  c_.Read(values_);
  values_.Randm = !Texture();
  // This writes into the caller's params object. colors_ is not assigned here; the caller takes it
  // from ColorList.
  WriteWizard(values_, m_edMaskPath->text().toStdString(), m_edTexPath->text().toStdString(),
              params_);
  accept();
}

void TWizardForm::m_btnMaskPathClick() { ChooseInto(host_.ChooseMask, m_edMaskPath); }

void TWizardForm::m_btnTexPathClick() { ChooseInto(host_.ChooseTexture, m_edTexPath); }

void TWizardForm::ChooseInto(const std::function<QString()>& choose, QLineEdit* edit) {
  // An unset chooser or an empty result leaves the edit unchanged.
  const QString path = choose ? choose() : QString();
  // Without a window manager the keyboard would stay with whoever the open dialog gave it to.
  activateWindow();
  if (!path.isEmpty()) edit->setText(path);
  // When nothing is set no textChanged fires, so the validation runs here in every case.
  m_edTexPathChange();
}

void TWizardForm::RndDlgBtnClick() {
  // The colour dialog's preview is built over ShownParams, so it shows this wizard's unsaved
  // settings; colors_ and the gradient flag are handed to it for editing.
  EditDotColors(host_.ColorPreviewOver([this] { return ShownParams(); }), this, colors_,
                values_.UseGradient);
  PreviewChange();  // the colours kept, or this dialog's picture again after Cancel
}

// What the pages show, as Finish would write it; the settings stay as they are.
TStereoParams TWizardForm::ShownParams() const {
  // Works on copies of values_ and params_, so a const method and the colour dialog can use it
  // without touching stored settings. The colours come from colors_ last, overriding whatever
  // WriteWizard left in them.
  TFormValues v = values_;
  c_.Read(v);
  v.Randm = !Texture();
  TStereoParams p = params_;
  WriteWizard(v, m_edMaskPath->text().toStdString(), m_edTexPath->text().toStdString(), p);
  p.Colors = colors_;
  return p;
}

void TWizardForm::PreviewChange() {
  // With no preview handler set, nothing is drawn.
  if (host_.Preview) host_.Preview(ShownParams());
}
