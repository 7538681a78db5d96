/*
 * Builds the borderless about dialog from labels over a picture resource and animates the credits
 * in part of it. FormCreate makes the widgets once. Each showing runs FormActivate, which resets
 * the scroll and takes a copy of the background under the text window. Timer1Timer then repeatedly
 * redraws the light text on a black layer, blends it over that copy through ComposeLayer and steps
 * the scroll. The link labels and the OK area report their mouse releases through this dialog's
 * event filter.
 */
#include "shared/ui/about_box.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include "shared/ui/jpeg_resource.h"
#include "shared/core/program_links.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 270;
constexpr QPoint kTextWindow(56, 124);
const QColor kTextColour(172, 242, 255);

// The picture as a Qt image, 24 bits, rows top-down.
QImage ToImage(const TDIB& dib) {
  // Copied row by row because the DIB's rows and the QImage's rows each have their own stride;
  // each row is Width*3 bytes, three per pixel.
  QImage image(dib.Width(), dib.Height(), QImage::Format_BGR888);
  for (int y = 0; y < dib.Height(); ++y)
    std::copy_n(dib.ScanLine(y), dib.Width() * 3, image.scanLine(y));
  return image;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* mainWindow, TAboutInfo info)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), info_(std::move(info)) {
  FormCreate(mainWindow);
}

QString TAboutBox::L(const char* text) const {
  return QString::fromStdString(info_.Localize ? info_.Localize(text) : std::string(text));
}

QLabel* TAboutBox::NewLabel(const char* name, const QString& text, QRect place, bool link) {
  auto* label = new QLabel(text, this);
  label->setObjectName(QString::fromLatin1(name));
  label->setAttribute(Qt::WA_TranslucentBackground);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kTextColour);
  label->setPalette(palette);
  // A zero width only moves the label to the top-left corner and leaves it at its own size. A real
  // width fixes the geometry and centres the text in it.
  if (place.width() > 0) {
    label->setGeometry(place);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  } else {
    label->move(place.topLeft());
  }
  if (link) {
    label->setCursor(Qt::PointingHandCursor);
    // Clicks on link labels are handled by this dialog's eventFilter, which acts on the mouse
    // release.
    label->installEventFilter(this);
  }
  return label;
}

void TAboutBox::FormCreate(QWidget* mainWindow) {
  setObjectName(QStringLiteral("AboutBox"));
  setFixedSize(kWidth, kHeight);
  // Centred on the main window's frame, 12 pixels lower; without a main window no position is set
  // here.
  if (mainWindow) {
    const QRect frame = mainWindow->frameGeometry();
    move(frame.left() + (frame.width() - kWidth) / 2,
         frame.top() + (frame.height() - kHeight) / 2 + 12);
  }
  DXPaintBox1 = new QLabel(this);
  DXPaintBox1->setObjectName(QStringLiteral("DXPaintBox1"));
  DXPaintBox1->setGeometry(0, 0, kWidth, kHeight);
  try {
    // Kept whole in background_; FormActivate cuts the text window's part out of it at each
    // showing.
    background_ = ToImage(ReadJpegResource("about_bgr"));
  } catch (const std::exception&) {
    background_ = QImage(kWidth, kHeight, QImage::Format_BGR888);  // a damaged build still opens
    background_.fill(Qt::black);
  }
  DXPaintBox1->setPixmap(QPixmap::fromImage(background_));
  // Shows the composed text window; its place and picture are set in FormActivate.
  ImageBgr = new QLabel(this);
  ImageBgr->setObjectName(QStringLiteral("ImageBgr"));
  Label1 = NewLabel("Label1", L("Program web site:"), QRect(7, 232, 0, 0), false);
  // The address as people write it: no scheme, no closing slash.
  const QString site = QUrl(QString::fromLatin1(kWebSite)).host();
  Label6 = NewLabel("Label6", site, QRect(128, 232, 121, 13), true);
  Label6->setToolTip(QStringLiteral("Deepix Stereography Homepage"));
  Label3 = NewLabel("Label3", L("Contact us:"), QRect(7, 248, 0, 0), false);
  Label2 = NewLabel("Label2", QString::fromLatin1(kMailAddress), QRect(128, 248, 128, 13), true);
  // An empty, transparent label over the OK button drawn in the background picture; only its mouse
  // release counts.
  OKImage = NewLabel("OKImage", QString(), QRect(275, 233, 73, 28), true);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Not started here: FormActivate starts the timer each time the box is shown.
  connect(Timer1, &QTimer::timeout, this, &TAboutBox::Timer1Timer);
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// At each showing: the labels in the current language, the credits from the top, the font, the
// background snapshot under the text window, and the first picture; the text then stands still
// for a moment before it scrolls.
void TAboutBox::FormActivate() {
  // Translated again at each showing, so a language change made since the last showing appears.
  Label1->setText(L("Program web site:"));
  Label3->setText(L("Contact us:"));
  if (info_.TranslateLinkHint) Label6->setToolTip(L("Deepix Stereography Homepage"));
  scroll_.Top = 0;
  standing_ = true;
  const QSize size(TCreditsScroll::kWidth, TCreditsScroll::kHeight);
  ImageBgr->setGeometry(QRect(kTextWindow, size));
  // Converted to the same 24-bit layout as layer_ and composed_, because ComposeAndPaint blends
  // the three byte for byte.
  snapshot_ = background_.copy(QRect(kTextWindow, size)).convertToFormat(QImage::Format_BGR888);
  layer_ = QImage(size, QImage::Format_BGR888);
  composed_ = QImage(size, QImage::Format_BGR888);
  font_ = font();
  font_.setPixelSize(11);
  font_.setBold(true);
  font_.setStyleStrategy(QFont::NoAntialias);  // the layer's black must stay exactly black
  for (QLabel* label : {Label1, Label6, Label3, Label2}) {
    label->setFont(font_);
    label->adjustSize();
  }
  // The two links keep their centre; a longer address widens its label both ways.
  for (auto [label, place] :
       {std::pair{Label6, QRect(128, 232, 121, 13)}, std::pair{Label2, QRect(128, 248, 128, 13)}}) {
    // Example: the site label's place has centre x (128+248)/2 = 188, so a text 150 wide gives
    // left 188-75+1 = 114. The label then spans 114 to 263 and stays centred where it was.
    const int width = std::max(place.width(), label->sizeHint().width());
    label->setGeometry(place.center().x() - width / 2 + 1, place.top(), width,
                       std::max(place.height(), label->sizeHint().height()));
  }
  DrawText();
  ComposeAndPaint();
  // The first interval is the pause before the text moves; Timer1Timer switches to kInterval.
  Timer1->start(TCreditsScroll::kFirstInterval);
}

void TAboutBox::DrawText() {
  // Cleared to black each time, because black is the colour the composition lets the background
  // through; without it the old text would stay visible.
  layer_.fill(Qt::black);
  QPainter painter(&layer_);
  painter.setFont(font_);
  painter.setPen(kTextColour);
  // The text is drawn from row scroll_.Top of the layer, so changing Top moves the whole text
  // inside the fixed window.
  const QRect rect(0, scroll_.Top, TCreditsScroll::kWidth, TCreditsScroll::kHeight);
  // Standing still, the window shows whole lines only: a line cut in half reads as a fault.
  if (standing_) {
    // The clip height is the largest whole number of lines that fits, and at least one line. For
    // example, a 100-pixel window with 14-pixel lines clips at 98. The max(1, ...) guards the
    // division.
    const int line = std::max(1, QFontMetrics(font_).lineSpacing());
    painter.setClipRect(0, 0, TCreditsScroll::kWidth,
                        std::max(line, TCreditsScroll::kHeight / line * line));
  }
  QRect drawn;
  // TextDontClip lets the text run past the rectangle, so the bounds reported in drawn give the
  // full height of the wrapped credits.
  painter.drawText(rect, Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextDontClip, info_.Credits,
                   &drawn);
  scroll_.TextHeight = drawn.height();
}

void TAboutBox::ComposeAndPaint() {
  // Composed one scan line at a time over width*3 bytes, the 24-bit row all three images share.
  for (int y = 0; y < composed_.height(); ++y)
    ComposeLayer(layer_.constScanLine(y), snapshot_.constScanLine(y), composed_.scanLine(y),
                 static_cast<std::size_t>(composed_.width()) * 3);
  ImageBgr->setPixmap(QPixmap::fromImage(composed_));
}

void TAboutBox::Timer1Timer() {
  // Stopped and started again, so the first tick moves from the longer first interval to
  // kInterval; clearing standing_ also drops the whole-line clip.
  Timer1->stop();
  standing_ = false;
  DrawText();
  ComposeAndPaint();
  // The frame just shown belongs to the current Top; the step prepares the next tick.
  scroll_.Step();
  Timer1->start(TCreditsScroll::kInterval);
}

// Escape is turned into accept here rather than QDialog's reject, so every closing key gives the
// same result.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      return;
    default:
      event->ignore();  // other keys do nothing
  }
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse releases are acted on. For any release on a watched label, true is returned, so the
  // label itself never receives it.
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  if (watched == OKImage) accept();
  if (watched == Label6) QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite)));
  if (watched == Label2)
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kMailAddress)));
  return true;
}
