/*
 * A dialog that builds a depth mask from typed text and writes it as a PNG into the user's masks
 * folder. Every control edit calls Changed, which reads the controls into a TTextMaskSpec and
 * hands TLivePreview a request; that request's MakeMask renders a smaller mask. The preview
 * reports back through ShowMask, Show and Failed, which fill the two boxes and the message line.
 * OK stops the preview, disables the controls and starts a thread held in work_ that makes and
 * writes the full-size mask. The thread posts its progress and result back to the dialog's thread,
 * where MaskWritten joins it and then either shows the error or accepts with fileName_ set. Cancel
 * and the destructor set the work's Cancel flag.
 */
#include "dotweave/text_mask_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "dotweave/core/preview_rules.h"
#include "dotweave/core/text_mask_rules.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/dialog_parts.h"
#include "dotweave/live_preview.h"
#include "engine/pairs/pair_output.h"
#include "platform/atomic_file.h"
#include "platform/free_name.h"
#include "platform/picture_file.h"
#include "platform/program_folders.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// Size of both preview boxes, 240 by 180 pixels.
constexpr QSize kPreviewBox(240, 180);
// The preview's mask: enough pixels for the box, few enough to follow typing.
constexpr int kPreviewMaskSide = 480;

// A spin with the given range whose steps grow while an arrow is held down.
QSpinBox* NewSpinBox(const char* name, int min, int max) {
  auto* spin = Named(new QSpinBox, name);
  spin->setRange(min, max);
  spin->setAccelerated(true);
  return spin;
}

// Whether the settings have a pattern to render with, as the window's Render command asks.
bool PatternReady(const TStereoParams& p) {
  TCommandInputs in;
  in.Randm = RandomDotsInUse(p);
  in.TextureFileExists = FileExists(p.FonFileName);
  // The mask counts as present because this dialog is making one, so only the random-dots choice
  // and the texture file decide.
  in.MaskFileExists = true;
  return UpdateCommandState(in).SpRun;
}

}  // namespace

// State shared by the dialog and the worker thread. Cancel is set by the dialog and polled by the
// worker. Posted is used only by the worker. Path is written by the worker before it posts its
// result, and is read only after a join.
struct TTextMaskForm::TMaskWork {
  std::atomic<bool> Cancel{false};
  // Starting at -1 means the first percentage reported, even 0, is always posted.
  std::atomic<int> Posted{-1};  // the last progress sent to the dialog
  std::string Path;             // the file written, set before the thread ends
  std::thread Thread;
};

TTextMaskForm::TTextMaskForm(const TStereoParams& params, const TRandom& random,
                             const std::string& masksFolder, const TDialogHost& host,
                             QWidget* parent)
    : QDialog(parent),
      host_(host),
      params_(params),
      random_(random),
      masksFolder_(masksFolder),
      preview_(std::make_unique<TLivePreview>()) {
  SetUpDialog(this, "TextMaskForm", host_.Text("New text mask"));
  BuildControls();
  LayOut();
  SetEnterButton(this, OkButton);
  SetHints();
  // The defaults are loaded before Connect, so setting them calls no handler; the one explicit
  // Changed below then starts everything once.
  LoadControls(params);
  Connect();
  OnHelpKey(this, [this] { HelpBtnClick(); });
  Changed();             // OK waits for a text, and says so
  TextEdit->setFocus();  // the previews start with the first character typed
}

// A mask still being made stops at its next step; its file is not written.
TTextMaskForm::~TTextMaskForm() {
  // The preview stops first. join then waits for the worker, which ends at its next Cancelled
  // check.
  preview_->Cancel();
  if (work_) {
    work_->Cancel = true;
    work_->Thread.join();
    // Written just before the cancel came, and never handed on: the user cancelled it.
    if (!work_->Path.empty()) std::filesystem::remove(work_->Path);
  }
}

void TTextMaskForm::BuildSpins() {
  FontSizeEdit = Named(new TWordSpinBox(host_.Text("fit"), 0, kMaxTextFontSize), "FontSizeEdit");
  FontSizeEdit->setAccelerated(true);
  WidthEdit = NewSpinBox("WidthEdit", kMinTextMaskSide, kMaxTextMaskSide);
  HeightEdit = NewSpinBox("HeightEdit", kMinTextMaskSide, kMaxTextMaskSide);
  TextDepthEdit = NewSpinBox("TextDepthEdit", 0, 255);
  BackDepthEdit = NewSpinBox("BackDepthEdit", 0, 255);
  EdgeEdit = Named(new TWordSpinBox(host_.Text("auto"), 0, kMaxTextMaskSide), "EdgeEdit");
  EdgeEdit->setAccelerated(true);
}

void TTextMaskForm::BuildControls() {
  TextEdit = Named(new QPlainTextEdit, "TextEdit");
  TextEdit->setTabChangesFocus(true);
  // Four lines of the widget's font plus 12 pixels.
  TextEdit->setFixedHeight(4 * TextEdit->fontMetrics().lineSpacing() + 12);
  FontBox = Named(new QComboBox, "FontBox");
  FontBox->setEditable(true);
  // A typed family is not added to the list, but Spec reads the current text, so the typed name is
  // still the one asked for.
  FontBox->setInsertPolicy(QComboBox::NoInsert);
  FontBox->addItems(QFontDatabase::families());
  // Its width stays whatever the families' names are.
  FontBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FontBox->setMinimumContentsLength(18);
  BuildSpins();
  BoldBox = Named(new QCheckBox(host_.Text("&Bold")), "BoldBox");
  ItalicBox = Named(new QCheckBox(host_.Text("&Italic")), "ItalicBox");
  AlignGroup = new TRadioGroup("AlignGroup", host_.Text("Alignment"),
                               {host_.Text("Left"), host_.Text("Center"), host_.Text("Right")}, 3);
  ProfileGroup = new TRadioGroup("ProfileGroup", host_.Text("Edge profile"),
                                 {host_.Text("Flat"), host_.Text("Bevel"), host_.Text("Round")}, 3);
  MaskPreview = Named(new TDXPaintBox, "MaskPreview");
  StereoPreview = Named(new TDXPaintBox, "StereoPreview");
  for (TDXPaintBox* box : {MaskPreview, StereoPreview}) box->setFixedSize(kPreviewBox);
  MessageLabel = Named(new QLabel, "MessageLabel");
  HoldLines(MessageLabel, 3);
  ProgressBar = Named(new QProgressBar, "ProgressBar");
  // The bar counts percent and stays hidden until SetWorking(true).
  ProgressBar->setRange(0, 100);
  ProgressBar->setVisible(false);
  OkButton = Named(new QPushButton(host_.Text("OK")), "OkButton");
  CancelButton = Named(new QPushButton(host_.Text("&Cancel")), "CancelButton");
  HelpBtn = Named(new QPushButton(host_.Text("&Help")), "HelpBtn");
  // OK does not close the dialog at once: OkButtonClick starts the write, and MaskWritten accepts
  // when it is done.
  connect(OkButton, &QPushButton::clicked, this, &TTextMaskForm::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, &TTextMaskForm::HelpBtnClick);
}

void TTextMaskForm::LayOut() {
  auto* style = new QHBoxLayout;
  style->addWidget(BoldBox);
  style->addWidget(ItalicBox);
  style->addStretch();
  auto* form = new QFormLayout;
  // Fields keep their natural width instead of stretching with the form.
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  form->addRow(NewLabel(host_.Text("&Font"), FontBox), FontBox);
  form->addRow(NewLabel(host_.Text("Font si&ze (pixels)"), FontSizeEdit), FontSizeEdit);
  form->addRow(style);
  form->addRow(AlignGroup);
  form->addRow(NewLabel(host_.Text("&Width"), WidthEdit), WidthEdit);
  form->addRow(NewLabel(host_.Text("Hei&ght"), HeightEdit), HeightEdit);
  form->addRow(NewLabel(host_.Text("Te&xt depth"), TextDepthEdit), TextDepthEdit);
  form->addRow(NewLabel(host_.Text("Bac&kground depth"), BackDepthEdit), BackDepthEdit);
  form->addRow(ProfileGroup);
  form->addRow(NewLabel(host_.Text("&Edge width (pixels)"), EdgeEdit), EdgeEdit);
  auto* left = new QVBoxLayout;
  left->addWidget(NewLabel(host_.Text("&Text"), TextEdit));
  left->addWidget(TextEdit);
  left->addLayout(form);
  left->addStretch();
  auto* previews = new QGridLayout;
  previews->addWidget(new QLabel(host_.Text("Mask")), 0, 0);
  previews->addWidget(new QLabel(host_.Text("Stereogram")), 0, 1);
  previews->addWidget(SunkenPanel(MaskPreview, "MaskPanel"), 1, 0);
  previews->addWidget(SunkenPanel(StereoPreview, "StereoPanel"), 1, 1);
  previews->addWidget(MessageLabel, 2, 0, 1, 2);
  previews->addWidget(ProgressBar, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(HelpBtn);
  auto* right = new QVBoxLayout;
  right->addLayout(previews);
  right->addStretch();
  right->addLayout(buttons);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left);
  all->addSpacing(8);
  all->addLayout(right);
  // The dialog keeps the layout's size and cannot be resized.
  all->setSizeConstraint(QLayout::SetFixedSize);
}

void TTextMaskForm::SetHints() {
  const std::pair<QWidget*, const char*> hints[] = {
      {TextEdit, "The text to hide; each line of it is a line of the mask"},
      {FontBox, "Font family; a family that is not installed is replaced by the nearest one"},
      {FontSizeEdit, "Font size in pixels; fit makes the text fill 80% of the width"},
      {TextDepthEdit, "Depth of the text: 255 is the nearest"},
      {BackDepthEdit, "Depth of the background: 0 is the farthest"},
      {EdgeEdit, "Width of the slope at the letters' edges; auto takes the thickest stroke"},
  };
  for (const auto& [widget, hint] : hints) SetHint(widget, host_, hint);
}

// The engine's defaults; the size is what a render of the settings would make.
void TTextMaskForm::LoadControls(const TStereoParams& params) {
  const TTextMaskSpec defaults;
  FontBox->setCurrentText(QString::fromStdString(defaults.Family));
  FontSizeEdit->setValue(static_cast<int>(defaults.FontSize));
  BoldBox->setChecked(defaults.Bold);
  ItalicBox->setChecked(defaults.Italic);
  AlignGroup->SetItemIndex(static_cast<int>(defaults.Align));
  WidthEdit->setValue(params.PWidth);
  HeightEdit->setValue(params.PHeight);
  TextDepthEdit->setValue(defaults.TextDepth);
  BackDepthEdit->setValue(defaults.BackgroundDepth);
  ProfileGroup->SetItemIndex(static_cast<int>(defaults.Profile));
  EdgeEdit->setValue(defaults.Edge);
  // The edge width means nothing for a flat profile, where Spec sends 0 whatever the spin shows.
  EdgeEdit->setEnabled(defaults.Profile != TEdgeProfile::Flat);
}

void TTextMaskForm::Connect() {
  connect(TextEdit, &QPlainTextEdit::textChanged, this, &TTextMaskForm::Changed);
  connect(FontBox, &QComboBox::currentTextChanged, this, &TTextMaskForm::Changed);
  for (QSpinBox* spin :
       {FontSizeEdit, WidthEdit, HeightEdit, TextDepthEdit, BackDepthEdit, EdgeEdit})
    connect(spin, &QSpinBox::valueChanged, this, &TTextMaskForm::Changed);
  for (QCheckBox* box : {BoldBox, ItalicBox})
    connect(box, &QCheckBox::toggled, this, &TTextMaskForm::Changed);
  connect(AlignGroup, &TRadioGroup::Clicked, this, &TTextMaskForm::Changed);
  // The edge spin is enabled or disabled before Changed runs; Changed's Spec decides the edge from
  // the profile itself.
  connect(ProfileGroup, &TRadioGroup::Clicked, this, [this](int index) {
    EdgeEdit->setEnabled(static_cast<TEdgeProfile>(index) != TEdgeProfile::Flat);
    Changed();
  });
  // The preview's callbacks reach the boxes and the message line only through these three lambdas.
  preview_->ShowMask = [this](TDIB& mask, const std::string& note) { ShowMask(mask, note); };
  preview_->Failed = [this](const std::exception_ptr& error) { ShowFailure(error); };
  preview_->Show = [this](TDIB& buffer) {
    // std::swap gives the new picture to the box, and the box's previous picture goes back out in
    // `buffer`.
    std::swap(StereoPreview->DIB(), buffer);
    StereoPreview->DIBChanged();
  };
}

TTextMaskSpec TTextMaskForm::Spec() const {
  TTextMaskSpec spec;
  spec.Text = TextEdit->toPlainText().toStdString();  // lines end in '\n'
  // Spaces around a typed family name are dropped before the name is used.
  spec.Family = FontBox->currentText().trimmed().toStdString();
  spec.FontSize = FontSizeEdit->value();
  spec.Bold = BoldBox->isChecked();
  spec.Italic = ItalicBox->isChecked();
  // With no item chosen, ItemIndex gives -1, which becomes 0, the first alignment; the profile
  // below does the same.
  spec.Align = static_cast<TTextAlign>(std::max(0, AlignGroup->ItemIndex()));
  spec.Width = WidthEdit->value();
  spec.Height = HeightEdit->value();
  spec.TextDepth = TextDepthEdit->value();
  spec.BackgroundDepth = BackDepthEdit->value();
  spec.Profile = static_cast<TEdgeProfile>(std::max(0, ProfileGroup->ItemIndex()));
  spec.Edge = spec.Profile == TEdgeProfile::Flat ? 0 : EdgeEdit->value();
  return spec;
}

// Translated here and captured by value into MakeMask, so making a note never needs host_.
TTextMaskForm::TNoteTexts TTextMaskForm::NoteTexts() const {
  return {host_.Text("The font %1 is not installed; %2 is used instead."),
          host_.Text("The font %1 has no signs for some characters of the text.")};
}

// Builds the note shown under the previews: %1 is the family asked for and %2 the one used. Each
// applicable line is joined with '\n', and the note is empty when neither flag is set.
std::string TTextMaskForm::Note(const TTextMask& mask, const std::string& asked,
                                const TNoteTexts& texts) {
  const QString used = QString::fromStdString(mask.FontFamily);
  QStringList lines;
  if (mask.FontSubstituted) lines << texts.Substituted.arg(QString::fromStdString(asked), used);
  if (mask.MissingGlyphs) lines << texts.MissingGlyphs.arg(used);
  return lines.join(QLatin1Char('\n')).toStdString();
}

// Every change asks for a new preview; the worker drops what an older one still renders.
void TTextMaskForm::Changed() {
  const TTextMaskSpec spec = Spec();
  const bool blank = BlankMaskText(spec.Text);
  // OK also stays off while a mask is being written, because work_ exists then.
  OkButton->setEnabled(!blank && !work_);
  if (blank) {
    // A blank text stops any preview in progress and empties both boxes, so no picture stands for
    // the old text.
    preview_->Cancel();
    ClearPreviews();
    ShowMessage(host_.Text("OK needs a text: type the text that the mask hides."));
    return;
  }
  TLivePreview::TRequest request{params_, random_};
  request.Area = {StereoPreview->width(), StereoPreview->height()};
  // screen() can be null before the dialog is shown, and then Screen keeps its default.
  if (screen()) request.Screen = {screen()->size().width(), screen()->size().height()};
  request.RenderStereogram = PreviewRendersOutput(params_);
  const TTextMaskSpec small = PreviewTextMaskSpec(spec, kPreviewMaskSide);
  // spec and small are captured by value, so later edits in the dialog do not change a request
  // already sent.
  request.MakeMask = [spec, small, texts = NoteTexts()](std::string& note,
                                                        const std::function<bool()>& stale) {
    TTextMaskWatch watch;
    // The preview's stale test becomes the mask's cancel test, so an outdated mask stops early.
    watch.Cancelled = stale;
    TTextMask mask;
    try {
      mask = MakeTextMask(small, watch);
    } catch (const TTextMaskError&) {
      // When the preview spec already has the full size, a second try would fail the same way, so
      // the error goes straight on.
      if (small.Width == spec.Width && small.Height == spec.Height) throw;
      // The smaller mask's numbers mean nothing to the user: the full-size one says what is
      // wrong in its own (a text that does not fit fails before any pixel is drawn).
      mask = MakeTextMask(spec, watch);
    }
    // The note names the family from the full spec, the one the user typed.
    note = Note(mask, spec.Family, texts);
    return TextMaskPicture(mask);
  };
  preview_->Request(std::move(request));
}

void TTextMaskForm::ShowMask(TDIB& mask, const std::string& note) {
  std::swap(MaskPreview->DIB(), mask);
  MaskPreview->DIBChanged();
  QStringList lines;
  if (!note.empty()) lines << QString::fromStdString(note);
  // Else the stereogram's box stays empty without a word why (and so would the window after OK).
  if (!PreviewRendersOutput(params_))
    lines << host_.Text(kNoPairPicture);
  else if (!PatternReady(params_))
    lines << host_.Text(
        "No texture is chosen: open one, or switch to random dots, to see the stereogram.");
  ShowMessage(lines.join(QLatin1Char('\n')));
}

void TTextMaskForm::ClearPreviews() {
  // An empty TDIB in each box, repainted at once.
  for (TDXPaintBox* box : {MaskPreview, StereoPreview}) {
    box->DIB() = TDIB();
    box->DIBChanged();
  }
}

// The message of an error, translated with its values filled in after.
QString TTextMaskForm::ErrorText(const std::exception_ptr& error) const {
  // Rethrowing inside the callback lets CommandError see the original exception; its text is
  // translated through host_.Text.
  return CommandError(
      [&] { std::rethrow_exception(error); }, kNoMemoryForPicture,
      [this](const std::string& text) { return host_.Text(text.c_str()).toStdString(); });
}

// The previews are cleared, so no picture stands for a text that cannot be made.
void TTextMaskForm::ShowFailure(const std::exception_ptr& error) {
  ClearPreviews();
  ShowMessage(ErrorText(error));
}

void TTextMaskForm::ShowMessage(const QString& text) { MessageLabel->setText(text); }

// The name is taken before the picture is written, so no file of the user's is ever replaced; a
// failed or cancelled write leaves nothing behind.
std::string TTextMaskForm::WriteMask(const TTextMaskSpec& spec, const std::string& folder,
                                     const TTextMaskWatch& watch) {
  const TTextMask mask = MakeTextMask(spec, watch);
  // The stem comes from the mask's text and the extension is always .png; the mask is made before
  // a name is taken.
  return WriteFreeFile(folder, TextMaskFileStem(spec.Text), ".png", [&](const std::string& to) {
    WritePicture(TextMaskPicture(mask), to, TPictureFormat::Png, 100);
    // This check comes after the write, so a cancel that arrives during the write still throws and
    // the file is discarded.
    if (watch.Cancelled()) throw TTextMaskCancelled();
  });
}

// While the mask is made only Cancel (and the window's close) can be used.
void TTextMaskForm::SetWorking(bool working) {
  // Cancel is not in the list, so it stays usable during the work.
  for (QWidget* control : std::initializer_list<QWidget*>{
           TextEdit, FontBox, FontSizeEdit, BoldBox, ItalicBox, AlignGroup, WidthEdit, HeightEdit,
           TextDepthEdit, BackDepthEdit, ProfileGroup, EdgeEdit, OkButton, HelpBtn})
    control->setEnabled(!working);
  // Enabling every control would also enable the edge spin for a flat profile, so the profile's
  // rule is applied again.
  if (!working)
    EdgeEdit->setEnabled(ProfileGroup->ItemIndex() != static_cast<int>(TEdgeProfile::Flat));
  // The bar starts at 0 each time, whether it is being shown or hidden.
  ProgressBar->setValue(0);
  ProgressBar->setVisible(working);
}

void TTextMaskForm::OkButtonClick() {
  const TTextMaskSpec spec = Spec();
  // A second click during the work, or a blank text, starts nothing.
  if (work_ || BlankMaskText(spec.Text)) return;
  // An empty name means no masks folder could be written to.
  const std::string folder = UserMasksFolder(masksFolder_);
  if (folder.empty()) {
    ShowMessage(host_.Text("There is no folder for masks that can be written to."));
    return;
  }
  preview_->Cancel();
  SetWorking(true);
  // work_ is set before the thread starts, so Changed and a second OK already see the work as
  // running.
  work_ = std::make_unique<TMaskWork>();
  TMaskWork* work = work_.get();
  // The raw pointer stays valid because work_ is reset only after the thread has been joined.
  work->Thread = std::thread([this, work, spec, folder] {
    TTextMaskWatch watch;
    watch.Cancelled = [work] { return work->Cancel.load(); };
    watch.Progress = [this, work](int percent) {
      // exchange returns the previous value, so a repeated percentage posts nothing: reports of
      // 40, 40 and 41 post 40 and then 41.
      if (work->Posted.exchange(percent) == percent) return;
      // Queued, so the bar is only touched on the dialog's thread.
      QMetaObject::invokeMethod(
          this, [this, percent] { ProgressBar->setValue(percent); }, Qt::QueuedConnection);
    };
    std::string path;
    std::exception_ptr error;
    try {
      path = WriteMask(spec, folder, watch);
    } catch (...) {
      error = std::current_exception();
    }
    // Path is set before the result is posted, so a destructor that joins before MaskWritten runs
    // still finds the file.
    work->Path = path;
    QMetaObject::invokeMethod(
        this, [this, path, error] { MaskWritten(path, error); }, Qt::QueuedConnection);
  });
}

void TTextMaskForm::MaskWritten(const std::string& path, const std::exception_ptr& error) {
  // Cancel is read before work_ is reset; it tells a close apart from a normal finish.
  const bool cancelled = work_->Cancel;
  // Posting the result is the thread's last step, so this join returns promptly.
  work_->Thread.join();
  work_.reset();
  if (cancelled) {  // the dialog is closing; a file written just before goes too
    if (!path.empty()) std::filesystem::remove(path);
    return;
  }
  SetWorking(false);
  if (error) {
    ShowMessage(ErrorText(error));
    return;
  }
  // The written file's path, kept for the caller after accept.
  fileName_ = QString::fromStdString(path);
  accept();
}

void TTextMaskForm::reject() {
  // Closing does not wait for the thread: the flag stops the worker, and MaskWritten or the
  // destructor joins it and removes any file it wrote.
  if (work_) work_->Cancel = true;
  QDialog::reject();
}

void TTextMaskForm::HelpBtnClick() {
  // As with the colour dialog, Help does nothing without a host help function.
  if (host_.ShowHelp) host_.ShowHelp(QStringLiteral("text_mask.htm"));
}
