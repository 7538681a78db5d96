// TPrintForm: the page, the edits' handling, the preview and the print.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "dotweave/main_form.h"
#include "shared/ui/preview_box.h"
#include "dotweave/page_setup.h"
#include "dotweave/print.h"
#include "engine/masks/fit_mask.h"

namespace {

QChar DecimalPoint() { return QLocale().decimalPoint().at(0); }

// Largest picture handed to the printer, in pixels (about 100 MB at 24 bits).
constexpr long long kMaxPrintPixels = 32LL * 1024 * 1024;

// The picture scaled to the printed size by repeating whole pixels, so that no printer driver or
// PDF viewer blends neighbouring dots. A print too large for memory gets the largest whole-number
// multiple that fits and leaves the rest of the scaling to the device.
QImage PrintImage(const TDIB& picture, int width, int height) {
  const long long w = picture.Width(), h = picture.Height();
  if (static_cast<long long>(width) * height > kMaxPrintPixels) {
    const long long k = std::max(
        1LL, std::min({static_cast<long long>(width) / w, static_cast<long long>(height) / h,
                       static_cast<long long>(
                           std::sqrt(static_cast<double>(kMaxPrintPixels) / (w * h)))}));
    width = static_cast<int>(w * k), height = static_cast<int>(h * k);
  }
  TDIB scaled;
  if (picture.BitCount() == 8) scaled.SetColorTable(picture.ColorTable());
  scaled.SetSize(width, height, picture.BitCount() == 8 ? 8 : 24);
  StretchCopy(picture, scaled, 0, 0, width, height);
  return ImageOfDIB(scaled);
}

}  // namespace

// Dots per millimetre from the printer's resolution, so that a size typed in a unit prints at
// that size; the page is the printable area in dots.
void TPrintForm::ReadPage() {
  const int dpi = std::max(1, printer_.resolution());
  dpmmX_ = dpmmY_ = dpi / 25.4;
  const QRect page = printer_.pageLayout().paintRectPixels(dpi);
  pageWidth_ = std::max(1, page.width());
  pageHeight_ = std::max(1, page.height());
}

void TPrintForm::ShowDots(QLineEdit* edit, QComboBox* units, int dots, double dpmm) {
  QString text = QString::fromStdString(DotsToText(dots, units->currentIndex(), dpmm));
  text.replace(QLatin1Char('.'), DecimalPoint());
  if (edit->text() != text) edit->setText(text);
}

int TPrintForm::ReadDots(const QLineEdit* edit, const QComboBox* units, double dpmm) const {
  QString text = edit->text();
  text.replace(DecimalPoint(), QLatin1Char('.'));
  return TextToDots(text.toStdString(), units->currentIndex(), dpmm);
}

TPrintRect TPrintForm::Geometry() const {
  return {ReadDots(EditLeft, LeftUnitBox, dpmmX_), ReadDots(EditTop, TopUnitBox, dpmmY_),
          ReadDots(EditWidth, WidthUnitBox, dpmmX_), ReadDots(EditHeight, HeightUnitBox, dpmmY_)};
}

void TPrintForm::EditWidthChange() {
  if (creating_ || heightChanging_) return;
  widthChanging_ = true;
  const TPrintRect r = Geometry();
  ShowDots(EditHeight, HeightUnitBox, HeightForWidth(r.width, picture_.Width(), picture_.Height()),
           dpmmY_);
  ApplyChecks();
  RedrawPreview();
  widthChanging_ = false;
}

void TPrintForm::EditHeightChange() {
  if (creating_ || widthChanging_) return;
  heightChanging_ = true;
  const TPrintRect r = Geometry();
  ShowDots(EditWidth, WidthUnitBox, WidthForHeight(r.height, picture_.Width(), picture_.Height()),
           dpmmX_);
  ApplyChecks();
  RedrawPreview();
  heightChanging_ = false;
}

// The same dots in the new unit: the value the edit stood for in the unit it had.
void TPrintForm::UnitBoxChange(QLineEdit* edit, QComboBox* units, double dpmm) {
  const int previous = units->property("unit").toInt();
  units->setProperty("unit", units->currentIndex());
  if (creating_) return;
  QString text = edit->text();
  text.replace(DecimalPoint(), QLatin1Char('.'));
  const int dots = TextToDots(text.toStdString(), previous, dpmm);
  ShowDots(edit, units, dots, dpmm);
}

void TPrintForm::BoxCenterClick() {
  if (creating_) return;
  ApplyChecks();
  RedrawPreview();
}

bool TPrintForm::BtnPageSetupClick() {
  TPageSetupForm dialog(printer_, [this](const char* text) { return L(text); }, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  ShowDestination();
  ReadPage();
  ApplyChecks();
  RedrawPreview();
  return true;
}

void TPrintForm::ApplyChecks() {
  const bool scale = PrintScaleBox->isChecked(), center = BoxCenter->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{EditWidth, EditHeight, WidthUnitBox, HeightUnitBox})
    w->setEnabled(!scale);
  for (QWidget* w : std::initializer_list<QWidget*>{EditTop, EditLeft, TopUnitBox, LeftUnitBox})
    w->setEnabled(!center);
  const TPrintRect before = Geometry();
  const TPrintRect r = ApplyPrintChecks(before, scale, center, picture_.Width(), picture_.Height(),
                                        pageWidth_, pageHeight_);
  if (r.width != before.width) ShowDots(EditWidth, WidthUnitBox, r.width, dpmmX_);
  if (r.height != before.height) ShowDots(EditHeight, HeightUnitBox, r.height, dpmmY_);
  if (r.left != before.left) ShowDots(EditLeft, LeftUnitBox, r.left, dpmmX_);
  if (r.top != before.top) ShowDots(EditTop, TopUnitBox, r.top, dpmmY_);
}

void TPrintForm::RedrawPreview() {
  if (creating_) return;
  const QSize area = PaintBox->size();
  const TPrintPreview p =
      PrintPreview(Geometry(), pageWidth_, pageHeight_, area.width(), area.height());
  TDIB& page = PaintBox->DIB();
  page.SetSize(std::max(1, p.pageWidth), std::max(1, p.pageHeight), 24);
  std::fill(page.Bits(), page.Bits() + page.Size(), 255);
  if (!picture_.Empty() && p.picture.width > 0 && p.picture.height > 0)
    StretchCopy(picture_, page, p.picture.left, p.picture.top, p.picture.width, p.picture.height);
  PaintBox->DIBChanged();
}

bool TPrintForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Only typed characters are filtered: keys that type nothing or a control character (arrows,
  // Tab, Delete, Backspace, Esc, Enter) and shortcuts keep their work.
  if (!edit || text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
    return QDialog::eventFilter(watched, event);
  const QChar c = text.at(0);
  if (c.isDigit() && c.unicode() < 128) return false;
  if (c == DecimalPoint() && !edit->text().contains(DecimalPoint())) return false;
  return true;  // dropped
}

bool TPrintForm::BtnPrintClick() {
  const TPrintRect r = Geometry();
  printer_.setDocName(QStringLiteral("Deepix Stereogramm"));
  QPainter painter;
  if (!painter.begin(&printer_)) return false;
  // Whole pixels repeated or dropped, never blended; the picture goes in without loss.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  if (!picture_.Empty() && r.width > 0 && r.height > 0)
    painter.drawImage(QRect(r.left, r.top, r.width, r.height),
                      PrintImage(picture_, r.width, r.height));
  painter.end();
  accept();
  return true;
}
