/*
 * Runs the Print dialog for the main form's output image and handles the steps around a print: the
 * destination text, the question before a PDF is replaced, and saving the layout. FormCreate
 * restores the stored settings into the four geometry edits and their unit boxes while creating_
 * holds the change handlers back, then lets them act and draws the preview. BtnPrintPressed wraps
 * BtnPrintClick with the PDF file checks and messages. The destructor writes the settings back to
 * the main form's store only when the dialog was accepted.
 */
#include "dotweave/print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dotweave/dialog_parts.h"
#include "dotweave/main_form.h"
#include "dotweave/page_setup.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// Side of the square preview panel in pixels. The paint box inside is inset by 2 pixels on each
// side, so it is 216 by 216, leaving room for the sunken frame.
constexpr int kPanelSize = 220;

}  // namespace

TPrintForm::TPrintForm(TMainForm& main, QPrinter& printer)
    : QDialog(&main), main_(main), printer_(printer), picture_(main.Engine().OutputImage) {
  FormCreate();
}

// Cancel, Esc and the close box discard this opening's changes.
TPrintForm::~TPrintForm() {
  if (result() != QDialog::Accepted) return;
  // Margins and size are saved in printer dots as read from the edits, together with the unit
  // chosen for each edit.
  const TPrintRect r = Geometry();
  TPrintSettings s;
  s.TopUnit = TopUnitBox->currentIndex();
  s.LeftUnit = LeftUnitBox->currentIndex();
  s.HeightUnit = HeightUnitBox->currentIndex();
  s.WidthUnit = WidthUnitBox->currentIndex();
  s.LeftMargin = r.left, s.TopMargin = r.top, s.PictureWidth = r.width, s.PictureHeight = r.height;
  s.CenterPicture = BoxCenter->isChecked();
  s.ScalePicture = PrintScaleBox->isChecked();
  // Orientation is stored as 1 for landscape and 0 for portrait, the same coding FormCreate reads
  // back.
  s.Orientation = printer_.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  SavePrintSettings(main_.Settings(), s);
}

// The stored margins come back exactly: all four edits are filled before any change handling.
void TPrintForm::FormCreate() {
  setObjectName(QStringLiteral("PrintForm"));
  setWindowTitle(L("Print"));
  BuildControls();
  LayOut();
  SetEnterButton(this, BtnPrint);
  const TPrintSettings s = LoadPrintSettings(main_.Settings(), picture_.Width(), picture_.Height());
  // The orientation is set on the printer before ReadPage, so the page size and dots per
  // millimetre follow the restored orientation.
  printer_.setPageOrientation(s.Orientation != 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // Without a printer the page is a PDF file's, and "&Print" asks for the file.
  if (SystemPrinters().isEmpty() && printer_.outputFormat() == QPrinter::NativeFormat)
    printer_.setOutputFormat(QPrinter::PdfFormat);
  ShowDestination();
  ReadPage();
  BoxCenter->setChecked(s.CenterPicture);
  PrintScaleBox->setChecked(s.ScalePicture);
  // The unit indexes go in before the values, because ShowDots formats in the unit box's current
  // index. creating_ keeps UnitBoxChange from converting any text during this step.
  TopUnitBox->setCurrentIndex(s.TopUnit);
  LeftUnitBox->setCurrentIndex(s.LeftUnit);
  HeightUnitBox->setCurrentIndex(s.HeightUnit);
  WidthUnitBox->setCurrentIndex(s.WidthUnit);
  // Width and left use horizontal dots per millimetre, and height and top use vertical ones.
  ShowDots(EditWidth, WidthUnitBox, s.PictureWidth, dpmmX_);
  ShowDots(EditHeight, HeightUnitBox, s.PictureHeight, dpmmY_);
  ShowDots(EditLeft, LeftUnitBox, s.LeftMargin, dpmmX_);
  ShowDots(EditTop, TopUnitBox, s.TopMargin, dpmmY_);
  // From here on the change handlers act. ApplyChecks then adjusts the restored geometry to the
  // page as the two checkboxes ask.
  creating_ = false;
  OnHelpKey(this, [this] { main_.ShowHelp("printing.htm"); });
  ApplyChecks();
  RedrawPreview();
  const bool hints = main_.WindowOptions().Showhints;
  // With hints off, every child widget's tooltip is cleared, the preview panel's included.
  for (QWidget* w : findChildren<QWidget*>())
    if (!hints) w->setToolTip(QString());
}

void TPrintForm::BuildControls() {
  BtnPrint = Named(new QPushButton(L("&Print")), "BtnPrint");
  BtnPageSetup = Named(new QPushButton(L("Pa&ge Setup...")), "BtnPageSetup");
  BtnCancel = Named(new QPushButton(L("&Cancel")), "BtnCancel");
  DestinationLabel = Named(new QLabel, "DestinationLabel");
  HoldLines(DestinationLabel, 3);
  PanelPreview = Named(new QFrame, "PanelPreview");
  static_cast<QFrame*>(PanelPreview)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PanelPreview->setFixedSize(kPanelSize, kPanelSize);
  PanelPreview->setToolTip(L("Print Preview"));
  PaintBox = Named(new TDXPaintBox(PanelPreview), "PaintBox");
  PaintBox->setGeometry(2, 2, kPanelSize - 4, kPanelSize - 4);
  const std::pair<QLineEdit**, const char*> edits[] = {{&EditTop, "EditTop"},
                                                       {&EditLeft, "EditLeft"},
                                                       {&EditHeight, "EditHeight"},
                                                       {&EditWidth, "EditWidth"}};
  for (const auto& [edit, name] : edits) {
    *edit = Named(new QLineEdit, name);
    (*edit)->installEventFilter(this);
  }
  const std::pair<QComboBox**, const char*> units[] = {{&TopUnitBox, "TopUnitBox"},
                                                       {&LeftUnitBox, "LeftUnitBox"},
                                                       {&HeightUnitBox, "HeightUnitBox"},
                                                       {&WidthUnitBox, "WidthUnitBox"}};
  for (const auto& [box, name] : units) {
    *box = Named(new QComboBox, name);
    (*box)->addItems({L("Inches"), L("mm"), L("sm")});
  }
  BoxCenter = Named(new QCheckBox(L("&Center Image")), "BoxCenter");
  PrintScaleBox = Named(new QCheckBox(L("Scale to &Fit Media")), "PrintScaleBox");
  EditTop->setToolTip(L("Top Margin"));
  EditLeft->setToolTip(L("Left Margin"));
  EditHeight->setToolTip(L("Picture Height"));
  EditWidth->setToolTip(L("Picture Width"));
  BoxCenter->setToolTip(L("Center the image on the page"));
  PrintScaleBox->setToolTip(L("Scale the picture to fit page"));
}

void TPrintForm::LayOut() {
  // Builds one group with two rows of label, edit and unit box, and a checkbox spanning the third
  // row. It returns the two labels so their widths can be matched.
  auto grid = [this](QGroupBox* box, const char* first, QLineEdit* e1, QComboBox* u1,
                     const char* second, QLineEdit* e2, QComboBox* u2, QCheckBox* check) {
    auto* g = new QGridLayout(box);
    auto* l1 = new QLabel(L(first));
    auto* l2 = new QLabel(L(second));
    l1->setBuddy(e1), l2->setBuddy(e2);
    g->addWidget(l1, 0, 0), g->addWidget(e1, 0, 1), g->addWidget(u1, 0, 2);
    g->addWidget(l2, 1, 0), g->addWidget(e2, 1, 1), g->addWidget(u2, 1, 2);
    g->addWidget(check, 2, 0, 1, 3);
    return std::pair{l1, l2};
  };
  auto* position = Named(new QGroupBox(L(" Position ")), "BoxPosition");
  const auto [top1, top2] =
      grid(position, "Top", EditTop, TopUnitBox, "Left", EditLeft, LeftUnitBox, BoxCenter);
  auto* size = Named(new QGroupBox(L(" Scaled Print Size ")), "BoxSize");
  const auto [size1, size2] = grid(size, "Height", EditHeight, HeightUnitBox, "Width", EditWidth,
                                   WidthUnitBox, PrintScaleBox);
  // The edits of both boxes stand in one column: the labels share the widest one's width.
  int labelWidth = 0;
  for (QLabel* label : {top1, top2, size1, size2})
    labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel* label : {top1, top2, size1, size2}) label->setMinimumWidth(labelWidth);
  auto* right = new QVBoxLayout;
  right->addWidget(position);
  right->addWidget(size);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(PanelPreview, 0, Qt::AlignTop);
  top->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BtnPrint, BtnPageSetup, BtnCancel}) buttons->addWidget(b);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(DestinationLabel);
  all->addLayout(buttons);
  all->setSizeConstraint(QLayout::SetFixedSize);
  // Top and left only redraw. Width and height go through handlers that keep the picture's aspect
  // ratio by rewriting the other edit.
  connect(EditTop, &QLineEdit::textChanged, this, &TPrintForm::RedrawPreview);
  connect(EditLeft, &QLineEdit::textChanged, this, &TPrintForm::RedrawPreview);
  connect(EditWidth, &QLineEdit::textChanged, this, &TPrintForm::EditWidthChange);
  connect(EditHeight, &QLineEdit::textChanged, this, &TPrintForm::EditHeightChange);
  // Top and height convert with vertical dots per millimetre, left and width with horizontal ones.
  // Each lambda captures the field's address, so it sees the values ReadPage sets after a page
  // set-up.
  const std::tuple<QComboBox*, QLineEdit*, double*> units[] = {{TopUnitBox, EditTop, &dpmmY_},
                                                               {LeftUnitBox, EditLeft, &dpmmX_},
                                                               {HeightUnitBox, EditHeight, &dpmmY_},
                                                               {WidthUnitBox, EditWidth, &dpmmX_}};
  for (const auto& [box, edit, dpmm] : units)
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, box = box, edit = edit, dpmm = dpmm] { UnitBoxChange(edit, box, *dpmm); });
  connect(BoxCenter, &QCheckBox::toggled, this, &TPrintForm::BoxCenterClick);
  // Both checkboxes share one handler, which applies both checks again.
  connect(PrintScaleBox, &QCheckBox::toggled, this, &TPrintForm::BoxCenterClick);
  connect(BtnPageSetup, &QPushButton::clicked, this, &TPrintForm::BtnPageSetupClick);
  connect(BtnPrint, &QPushButton::clicked, this, &TPrintForm::BtnPrintPressed);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Every visible text of this dialog is localized through the main form.
QString TPrintForm::L(const char* text) const {
  return QString::fromStdString(main_.Localize(text));
}

// A PDF without a file name gets one from the page set-up first; a PDF that exists (the last
// print, say) is replaced only when the user agrees, and the user learns where the page went.
void TPrintForm::BtnPrintPressed() {
  const bool pdf = printer_.outputFormat() == QPrinter::PdfFormat;
  // If the page set-up is cancelled, nothing is printed.
  if (pdf && printer_.outputFileName().isEmpty() && !BtnPageSetupClick()) return;
  // The name is read after any page set-up, so the file just chosen is the one checked and
  // reported.
  const QString file = PrintFileOf(printer_);
  if (pdf && QFileInfo::exists(file) &&
      QMessageBox::question(this, windowTitle(),
                            L("%1 already exists.\nDo you want to replace it?").arg(file)) !=
          QMessageBox::Yes)
    return;
  if (!BtnPrintClick()) {
    QMessageBox::critical(this, windowTitle(), L("The printer could not begin the document."));
    return;
  }
  // The notice is parented to the main form because a successful print has already accepted this
  // dialog.
  if (pdf)
    QMessageBox::information(
        &main_, windowTitle(),
        L("The stereogram was printed to the PDF file:") + QLatin1Char('\n') + file);
}

// Where the page goes: the printer or the PDF file, and that no printer exists.
void TPrintForm::ShowDestination() {
  QString text;
  // The note about missing printers comes first, and the destination follows in the same text.
  if (SystemPrinters().isEmpty())
    text = L("No printer is installed: the stereogram can be printed to a PDF file.") +
           QLatin1Char(' ');
  const QString file = PrintFileOf(printer_);
  if (printer_.outputFormat() == QPrinter::PdfFormat)
    text += file.isEmpty() ? L("Printing asks for the name of the PDF file.")
                           : L("PDF file:") + QLatin1Char(' ') + file;
  else
    text += L("Printer:") + QLatin1Char(' ') + printer_.printerName();
  DestinationLabel->setText(text);
}
