/*
 * Builds the Options dialog: three tab pages of spins, radio groups and output rows that edit a
 * working copy of the settings (values_, colors_) until Apply writes values_ and the output rows
 * into params_. Rule callbacks go through Run, which updates values_ and redraws the controls;
 * every change also asks the host for a live preview of ShownParams, which leaves params_
 * untouched. The constructor's order matters: controls are built, LayOut places them and connects
 * their signals, then FormCreate fills them with preview signals blocked, so opening the dialog
 * shows no preview. Cancel only rejects, so params_ is never written.
 */
#include "dotweave/ops_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dotweave/core/output_rules.h"
#include "dotweave/dialog_parts.h"
#include "dotweave/random_colors_form.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/window_parts.h"

TOpsForm::TOpsForm(TStereoParams& params, const TDialogHost& host, QWidget* parent)
    : QDialog(parent), params_(params), host_(host), colors_(params.Colors) {
  SetUpDialog(this, "OpsForm", host_.Text("Options"));
  BuildControls();
  LayOut();
  // Enter triggers Apply rather than Cancel or Help.
  SetEnterButton(this, CloseButton);
  SetHints();
  // After LayOut, so every control FormCreate fills and ShowState enables already exists.
  FormCreate();
  OnHelpKey(this, [this] { HelpBtnClick(); });
}

QWidget* TOpsForm::BuildSpins() {
  auto* box = new QWidget;
  auto* form = new QFormLayout(box);
  form->setContentsMargins(0, 0, 0, 0);
  // Keeps the spins at their natural width instead of stretching across the page.
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  c_.Period = NewSpin("m_edBase", "m_udBase", kMinPeriod, kMaxPeriod);
  c_.Auto = Named(new QCheckBox(host_.Text("Auto")), "m_cbAuto");
  // Created here beside the period it resets, but LayOut places it in the bottom button row.
  AutoButton = Named(new QPushButton(host_.Text("&Restore Defaults")), "AutoButton");
  auto* period = new QHBoxLayout;
  period->addWidget(c_.Period);
  period->addWidget(c_.Auto);
  period->addStretch();
  form->addRow(NewLabel(host_.Text("Repetition Period (pixels)"), c_.Period), period);
  // Each entry gives the field, its two object names, minimum, maximum and label; for example,
  // fill runs from 10 to 100 percent and blur from 0 to 200 pixels.
  AddSpinRows(form, host_,
              {{&c_.Fill, "Edit3", "UpDown3", 10, 100, "% of Filling Picture with Depth Mask"},
               {&c_.Depth, "Edit5", "DDepth", 1, 100, "3D Depth Factor"},
               {&c_.Oversampling, "Edit6", "OverUpDown", 1, kMaxOversampling,
                "Oversampling Value (slices removal)"},
               {&c_.Blur, "Edit2", "BlurUpDown", 0, 200, "Blur Radius (pixels)"},
               {&c_.JpegQual, "Edit4", "JpegQual", 5, 100, "JPEG Quality Parameter (%)"}});
  return box;
}

QWidget* TOpsForm::BuildPatternGroups() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  c_.Direction =
      new TRadioGroup("RenderDirGroup", host_.Text("Stereogram Type"),
                      {host_.Text("Divergence(normal)"), host_.Text("Convergence(cross-eyed)")}, 2);
  column->addWidget(c_.Direction);
  GroupBox1 = Named(new QGroupBox(host_.Text("Textured/Random Dot")), "GroupBox1");
  FromFile = Named(new QRadioButton(host_.Text("Textured")), "FromFile");
  Rand = Named(new QRadioButton(host_.Text("Random Dot")), "Rand");
  auto* kind = new QHBoxLayout(GroupBox1);
  kind->addWidget(FromFile);
  kind->addWidget(Rand);
  column->addWidget(GroupBox1);
  DotGroup = Named(new QGroupBox(host_.Text("Random Dots Settings")), "DotGroup");
  c_.Dots = NewSpin("NumDotEdit", "NumDotUpDown", kMinDots, kMaxDots);
  NumDotLabel = NewLabel(host_.Text("Number of dots\r\nin image width"), c_.Dots);
  RndDlgBtn = Named(new QPushButton(host_.Text("Random &dots colors")), "RndDlgBtn");
  // Row 0 holds the label and the dot count; the colours button spans both columns of row 1.
  auto* dots = new QGridLayout(DotGroup);
  dots->addWidget(NumDotLabel, 0, 0);
  dots->addWidget(c_.Dots, 0, 1);
  dots->addWidget(RndDlgBtn, 1, 0, 1, 2);
  column->addWidget(DotGroup);
  column->addStretch();
  return box;
}

QWidget* TOpsForm::BuildRightColumn() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  c_.Stretch = new TRadioGroup("StretchGroup", host_.Text("Texture Filling Method"),
                               {host_.Text("Simple stretch"), host_.Text("Stretch and clone"),
                                host_.Text("Stretch, mirror vertically and clone"),
                                host_.Text("Stretch, mirror in 2 coordinates && clone"),
                                host_.Text("Use texture dimensions")});
  c_.Algorithm = new TRadioGroup("RenderGroup", host_.Text("Rendering Algorithm"),
                                 {host_.Text("From Left to Right"), host_.Text("From Center"),
                                  host_.Text("Extra Correction")});
  c_.BitRate = new TRadioGroup("BitRate", host_.Text("Color Bit Rate"),
                               {host_.Text("8 Bits"), host_.Text("24 Bits")}, 2);
  column->addWidget(c_.Stretch);
  column->addWidget(c_.Algorithm);
  column->addWidget(c_.BitRate);
  // Must run before the grid below, which places the labels and spins this call creates.
  c_.MakeSizeControls(host_, "Set Dimensions Manually");
  auto* size = new QGridLayout;
  size->addWidget(c_.DimensionsLabel, 0, 0);
  // The resolution choice spans columns 1 to 3, and the manual-size checkbox spans the whole of
  // row 1, so width and height share row 2.
  size->addWidget(c_.Resolution, 0, 1, 1, 3);
  size->addWidget(c_.CustRez, 1, 0, 1, 4);
  size->addWidget(c_.WidthLabel, 2, 0);
  size->addWidget(c_.Width, 2, 1);
  size->addWidget(c_.HeightLabel, 2, 2);
  size->addWidget(c_.Height, 2, 3);
  column->addLayout(size);
  column->addLayout(c_.MakeGuideRow(host_));
  column->addStretch();
  return box;
}

QGridLayout* TOpsForm::BuildOutputRows() {
  OutputBox = Named(new QComboBox, "OutputBox");
  for (const TOutputChoice& choice : OutputChoices())
    OutputBox->addItem(host_.Text(choice.caption).remove(QLatin1Char('&')));
  PairStrengthEdit = Named(new QSpinBox, "PairStrengthEdit");
  PairStrengthEdit->setRange(0, 100);
  // The minimum, 0, is shown as "Auto" instead of a number.
  PairStrengthEdit->setSpecialValueText(host_.Text("Auto"));
  PairStrengthLabel = Named(NewLabel(host_.Text("Pair &strength (% of width)"), PairStrengthEdit),
                            "PairStrengthLabel");
  auto* rows = new QGridLayout;
  rows->addWidget(NewLabel(host_.Text("O&utput"), OutputBox), 0, 0);
  rows->addWidget(OutputBox, 0, 1);
  rows->addWidget(PairStrengthLabel, 1, 0);
  rows->addWidget(PairStrengthEdit, 1, 1);
  // The empty third column takes the spare width, keeping both fields at the left.
  rows->setColumnStretch(2, 1);
  return rows;
}

void TOpsForm::ShowOutputState() {
  // Any item past the first counts as a pair; only then do the strength controls apply.
  const bool pair = OutputBox->currentIndex() > 0;
  PairStrengthEdit->setEnabled(pair);
  PairStrengthLabel->setEnabled(pair);
}

void TOpsForm::ReadOutput(TStereoParams& p) const {
  SetOutputItem(p, OutputBox->currentIndex());
  // Stored even when the strength is disabled; 0 is the value shown as "Auto".
  p.PairStrength = PairStrengthEdit->value();
}

void TOpsForm::BuildControls() {
  CancelButton = Named(new QPushButton(host_.Text("&Cancel")), "CancelButton");
  CloseButton = Named(new QPushButton(host_.Text("&Apply")), "CloseButton");
  HelpBtn = Named(new QPushButton(host_.Text("&Help")), "HelpBtn");
  // The topic follows the control that has the focus, so the button must not take it.
  HelpBtn->setFocusPolicy(Qt::NoFocus);
  // Cancel rejects straight away, so nothing is written into params_.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(CloseButton, &QPushButton::clicked, this, &TOpsForm::CloseButtonClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TOpsForm::HelpBtnClick);
}

// Pages, so that the dialog keeps about its designed size at today's fonts.
void TOpsForm::LayOut() {
  auto* first = new QWidget;
  auto* left = new QVBoxLayout(first);
  left->addWidget(BuildSpins());
  left->addWidget(BuildPatternGroups());
  QWidget* second = BuildRightColumn();
  // Gives the second page the same margins as the first, whose layout keeps its defaults, so the
  // two pages line up.
  second->layout()->setContentsMargins(left->contentsMargins());
  auto* third = new QWidget;
  auto* output = new QVBoxLayout(third);
  output->addLayout(BuildOutputRows());
  output->addStretch();
  auto* columns = Named(new QTabWidget, "OptionsPages");
  columns->addTab(first, host_.Text("Stereogram"));
  columns->addTab(second, host_.Text("Texture and Size"));
  columns->addTab(third, host_.Text("Output"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(HelpBtn);
  buttons->addWidget(AutoButton);
  buttons->addStretch();
  buttons->addWidget(CloseButton);
  buttons->addWidget(CancelButton);
  auto* all = new QVBoxLayout(this);
  all->addWidget(columns);
  all->addLayout(buttons);
  // The dialog's size is fixed at what its layout needs and cannot be resized.
  all->setSizeConstraint(QLayout::SetFixedSize);
  connect(AutoButton, &QPushButton::clicked, this, &TOpsForm::AutoButtonClick);
  connect(RndDlgBtn, &QPushButton::clicked, this, &TOpsForm::RndDlgBtnClick);
  // Both pattern buttons share one handler, which reads which of them is checked.
  connect(FromFile, &QRadioButton::clicked, this, &TOpsForm::RandClick);
  connect(Rand, &QRadioButton::clicked, this, &TOpsForm::RandClick);
  c_.ConnectRules(this, [this](void (*rule)(TFormValues&)) { Run(rule); });
  // After the rules and the pattern kind, so the preview sees their result.
  c_.ConnectChanges(this, [this] { PreviewChange(); });
  connect(OutputBox, &QComboBox::currentIndexChanged, this, [this] {
    ShowOutputState();
    PreviewChange();
  });
  connect(PairStrengthEdit, &QSpinBox::valueChanged, this, &TOpsForm::PreviewChange);
  // Qt calls slots in connection order, so these preview calls run after RandClick and
  // AutoButtonClick have updated values_; clicking "Random Dot" therefore previews with Randm
  // already set.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(FromFile),
                                  static_cast<QAbstractButton*>(Rand),
                                  static_cast<QAbstractButton*>(AutoButton)})
    connect(button, &QAbstractButton::clicked, this, &TOpsForm::PreviewChange);
}

void TOpsForm::SetHints() {
  const std::pair<QWidget*, const char*> hints[] = {
      {c_.Period, "Texture/random dots\r\nrepetition period"},
      {c_.Auto, "Texture/random dots"},
      {AutoButton, kOptionsDefaultsHint},
      {c_.Fill, "Percent size of depth mask"},
      {c_.Depth, "Depth parameter of stereogram"},
      {c_.Oversampling, "Oversampling parameter\r\nfor slices removal"},
      {c_.Blur, "Bluring value"},
      {c_.JpegQual, "Quality of output JPEG images"},
      {c_.Direction, "Divergence / convergence"},
      {GroupBox1, "Stereogram mode"},
      {c_.Dots, "Number of random dots\r\nin stereogram width"},
      {RndDlgBtn, "Call Random Dots Colors Dialog"},
      {c_.Stretch, "Texture Filling Method"},
      {c_.Algorithm, "Rendering algorithm"},
      {c_.BitRate, "Color bit rate"},
      {c_.Resolution, "Stereogram dimensions"},
      {c_.CustRez, "Stereogram dimensions"},
      {c_.Guides, "Marks that help the eyes find the picture"},
      {OutputBox, "A stereogram, or a stereo pair of the mask and the texture"},
      {PairStrengthEdit, "Depth of the pair; Auto: the stereogram's own"},
      {CancelButton, "Cancel changes"},
      {CloseButton, "Apply changes"},
      {HelpBtn, "Help topic"},
  };
  // Each hint text is passed untranslated together with host_, which supplies the translation.
  for (const auto& [widget, hint] : hints) SetHint(widget, host_, hint);
}

// The opening state; see OpenValues for the period it shows.
void TOpsForm::FormCreate() {
  values_ = OpenValues(params_, TFormKind::Options);
  (values_.Randm ? Rand : FromFile)->setChecked(true);
  {
    const QSignalBlocker quiet(OutputBox);  // opening shows no preview
    OutputBox->setCurrentIndex(OutputItem(params_));
  }
  {
    const QSignalBlocker quiet(PairStrengthEdit);
    PairStrengthEdit->setValue(params_.PairStrength);
  }
  // Called directly because the blocked index change did not run its handler.
  ShowOutputState();
  ShowState();
}

void TOpsForm::ShowState() {
  // Fills every shared control from values_; the two lines below then apply the pattern rule this
  // dialog adds.
  c_.ShowAll(values_, TFormKind::Options, host_.FullScreen);
  // Pattern rule: the filling methods for textures, the dot settings for random dots.
  c_.Stretch->setEnabled(!values_.Randm);
  DotGroup->setEnabled(values_.Randm);
}

void TOpsForm::Run(void (*rule)(TFormValues&)) {
  // The rule changes values_ and the controls are redrawn from the result.
  c_.Run(values_, rule, TFormKind::Options, host_.FullScreen);
}

void TOpsForm::RandClick() {
  // The controls are read first, so edits not yet in values_ survive the redraw ShowState does
  // from values_.
  c_.Read(values_);
  values_.Randm = Rand->isChecked();
  ShowState();
}

void TOpsForm::AutoButtonClick() {
  // Restores the defaults for the Options kind through Run, so the controls are redrawn too.
  Run([](TFormValues& v) { RestoreDefaults(v, TFormKind::Options); });
}

void TOpsForm::CloseButtonClick() {
  // Apply's order: controls into values_, the pattern choice, then values_ and the output rows
  // into the caller's params, and only then accept.
  c_.Read(values_);
  values_.Randm = Rand->isChecked();
  WriteValues(values_, TFormKind::Options, params_);
  ReadOutput(params_);
  accept();
}

void TOpsForm::RndDlgBtnClick() {
  // The colours dialog edits colors_ and values_.UseGradient directly; its previews are laid over
  // ShownParams, so they show this dialog's unsaved state, not the saved settings.
  EditDotColors(host_.ColorPreviewOver([this] { return ShownParams(); }), this, colors_,
                values_.UseGradient);
  PreviewChange();  // the colours kept, or this dialog's picture again after Cancel
}

// What the controls show, as Apply would write it; the settings stay as they are.
TStereoParams TOpsForm::ShownParams() const {
  // Works on copies of values_ and params_, so building a preview changes neither the dialog's
  // state nor the caller's settings.
  TFormValues v = values_;
  c_.Read(v);
  v.Randm = Rand->isChecked();
  TStereoParams p = params_;
  WriteValues(v, TFormKind::Options, p);
  ReadOutput(p);
  p.Colors = colors_;
  return p;
}

void TOpsForm::PreviewChange() {
  if (host_.Preview) host_.Preview(ShownParams());
}

void TOpsForm::HelpBtnClick() {
  if (!host_.ShowHelp) return;
  // HelpBtn takes no focus, so this is still the control the user was in.
  QWidget* focus = focusWidget();
  if (focus == OutputBox || focus == PairStrengthEdit) {
    host_.ShowHelp(QStringLiteral("stereo_pairs.htm"));
    return;
  }
  // Only a control inside the texture filling group opens the textures topic; no focus, or any
  // other control, opens the general options topic.
  const bool textures = c_.Stretch->isAncestorOf(focus);
  host_.ShowHelp(textures ? QStringLiteral("textures.htm") : QStringLiteral("options.htm"));
}
