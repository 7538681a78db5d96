/*
 * The blending dialog builds its controls and loads the stored blend values. It keeps a reduced
 * copy of the picture, and ModeClick re-blends that copy into the preview box whenever a control
 * changes. The constructor's order matters. The controls must exist before LoadControls sets them,
 * and the preview source must exist before ModeClick can draw. loaded_ is set only after the first
 * ModeClick, so the host's PreviewBlend callback sees only later changes. ApplyButtonClick blends
 * the full picture in place with Preview off, and reject refuses to close while applying_ is set.
 */
#include "dotweave/blend_form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "dotweave/core/blend_rules.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/dialog_parts.h"
#include "engine/masks/fit_mask.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// The fixed preview size. It is also passed to BlendPreviewSize, so the reduced copy is scaled for
// this box.
constexpr QSize kPreviewBox(269, 205);

// The framed area above the horizontal and left of the vertical bar: a cross where the centre is.
class TCenterMark : public QFrame {
 public:
  // Holds the sliders themselves rather than their values, so they must outlive the mark; each
  // valueChanged only schedules a repaint.
  TCenterMark(const QSlider* hor, const QSlider* vert) : hor_(hor), vert_(vert) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(120, 90);
    connect(hor, &QSlider::valueChanged, this, qOverload<>(&QWidget::update));
    connect(vert, &QSlider::valueChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    // Slider values run 0..100 (NewBar) and map linearly across the contents rect; for a contents
    // width of 116, value 50 gives x = left + 58.
    const int x = area.left() + area.width() * hor_->value() / 100;
    const int y = area.top() + area.height() * vert_->value() / 100;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(x, area.top(), x, area.bottom());
    painter.drawLine(area.left(), y, area.right(), y);
    painter.drawEllipse(QPoint(x, y), 4, 4);
  }

 private:
  const QSlider* hor_;
  const QSlider* vert_;
};

// Every bar shares the 0..100 range, starts in the middle at 50, and has a tick every 10.
QSlider* NewBar(const char* name, Qt::Orientation orientation) {
  auto* bar = Named(new QSlider(orientation), name);
  bar->setRange(0, 100);
  bar->setValue(50);
  bar->setTickInterval(10);
  bar->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
  return bar;
}

}  // namespace

TBlendForm::TBlendForm(TDIB& output, TIniFile& settings, TRenderHost& window,
                       const TDialogHost& host, QWidget* parent)
    : QDialog(parent), output_(output), settings_(settings), window_(window), host_(host) {
  SetUpDialog(this, "BlendForm", host_.Text("Blending Options"));
  BuildControls();
  LayOut();
  SetEnterButton(this, CancelButton);  // Enter cancels unless a button has the focus
  SetHints();
  LoadControls();
  MakePreviewSource();
  // Draws the first preview from the loaded values; loaded_ is still false here, so the host's
  // window picture is not touched yet.
  ModeClick();
  loaded_ = true;
  CancelButton->setFocus();
}

QWidget* TBlendForm::BuildCenterArea() {
  auto* area = Named(new QGroupBox(host_.Text("Blending center position")), "CenterGroup");
  auto* grid = new QGridLayout(area);
  // The mark is built from sliders that BuildControls created, so this must run after
  // BuildControls; the vertical bar sits to its right and the horizontal bar below it.
  grid->addWidget(new TCenterMark(HorBar, VertBar), 0, 0);
  grid->addWidget(VertBar, 0, 1);
  grid->addWidget(HorBar, 1, 0);
  return area;
}

void TBlendForm::BuildControls() {
  PreviewBox = Named(new TDXPaintBox, "PreviewBox");
  PreviewBox->setFixedSize(kPreviewBox);
  // Item indices are used directly as TBlender Effect values (LoadControls, ReadControls), so this
  // caption order is the effect numbering from kHorizontal to kEllipse.
  Mode = new TRadioGroup("Mode", host_.Text("Mode"),
                         {host_.Text("Horizontal"), host_.Text("Horizontal center"),
                          host_.Text("Vertical"), host_.Text("Vertical center"), host_.Text("Star"),
                          host_.Text("Circle"), host_.Text("Ellipse")},
                         2);  // two columns keep the dialog about its designed height
  InverseBox = Named(new QCheckBox(host_.Text("Inverse")), "InverseBox");
  ColorShape = Named(new QFrame, "ColorShape");
  ColorShape->setFrameStyle(QFrame::Box | QFrame::Plain);
  ColorShape->setFixedSize(40, 22);
  ColorShape->setAutoFillBackground(true);
  ColorShape->setCursor(Qt::PointingHandCursor);
  // The filter turns a mouse release on the swatch into ColorButtonClick.
  ColorShape->installEventFilter(this);
  ColorButton = Named(new QPushButton(host_.Text("Color")), "ColorButton");
  HorBar = NewBar("HorBar", Qt::Horizontal);
  VertBar = NewBar("VertBar", Qt::Vertical);
  VertBar->setInvertedAppearance(true);  // 0 at the top, as the picture's rows
  // Keys and the wheel move the handle the way it looks, matching the inverted appearance.
  VertBar->setInvertedControls(true);
  Parametr = NewBar("Parametr", Qt::Horizontal);
  ApplyButton = Named(new QPushButton(host_.Text("&Apply")), "ApplyButton");
  CancelButton = Named(new QPushButton(host_.Text("&Cancel")), "CancelButton");
  connect(Mode, &TRadioGroup::Clicked, this, &TBlendForm::ModeClick);
  connect(InverseBox, &QCheckBox::clicked, this, &TBlendForm::ModeClick);
  // valueChanged fires for programmatic setValue too, so the values LoadControls sets also pass
  // through ModeClick.
  for (QSlider* bar : {HorBar, VertBar, Parametr})
    connect(bar, &QSlider::valueChanged, this, &TBlendForm::ModeClick);
  connect(ColorButton, &QPushButton::clicked, this, &TBlendForm::ColorButtonClick);
  connect(ApplyButton, &QPushButton::clicked, this, &TBlendForm::ApplyButtonClick);
  // Cancel goes through the overridden reject, which does nothing while a blend runs.
  connect(CancelButton, &QPushButton::clicked, this, &TBlendForm::reject);
  // The help key does nothing when the host supplies no ShowHelp.
  OnHelpKey(this, [this] {
    if (host_.ShowHelp) host_.ShowHelp(QStringLiteral("blending.htm"));
  });
}

void TBlendForm::LayOut() {
  QFrame* panel = SunkenPanel(PreviewBox, "PreviewPanel");
  auto* color = new QHBoxLayout;
  color->addWidget(ColorShape);
  color->addWidget(ColorButton);
  color->addStretch();
  color->addWidget(InverseBox);
  auto* left = new QVBoxLayout;
  left->addWidget(panel);
  left->addLayout(color);
  left->addSpacing(8);
  left->addWidget(NewLabel(host_.Text("Effect volume"), Parametr));
  left->addWidget(Parametr);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(Mode);
  right->addWidget(BuildCenterArea());
  right->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ApplyButton);
  buttons->addWidget(CancelButton);
  right->addLayout(buttons);
  // With a fixed size constraint, the dialog takes the layout's size and cannot be resized.
  auto* all = new QHBoxLayout(this);
  all->addLayout(left);
  all->addLayout(right);
  all->setSizeConstraint(QLayout::SetFixedSize);
}

void TBlendForm::SetHints() {
  // The \r\n breaks split each hint over two lines; the centre and colour texts are each shared by
  // two widgets.
  const char* center = "Move handles to change position\r\nof blending spot center";
  const char* color = "Click colored box or button\r\nto select another blending color";
  const std::pair<QWidget*, const char*> hints[] = {
      {Mode, "Select blending modes from the list"},
      {HorBar, center},
      {VertBar, center},
      {InverseBox, "Check this box to inverse blending"},
      {ColorShape, color},
      {ColorButton, color},
      {Parametr, "Move this handle to change effect volume"},
  };
  for (const auto& [widget, hint] : hints) SetHint(widget, host_, hint);
}

// Before the preview exists; ModeClick draws nothing until then.
void TBlendForm::LoadControls() {
  // A separate TBlender is read so that only the colour is copied directly; the other values reach
  // blender_ through the controls in ReadControls.
  TBlender stored;
  LoadBlending(settings_, stored);
  blender_.Color = stored.Color;
  // Any mode beyond the list blends as "Ellipse", so that is what the list shows.
  const bool known = stored.Effect >= TBlender::kHorizontal && stored.Effect <= TBlender::kEllipse;
  // A stored value below kHorizontal is also shown as Ellipse.
  Mode->SetItemIndex(known ? stored.Effect : TBlender::kEllipse);
  InverseBox->setChecked(stored.Inverse);
  HorBar->setValue(stored.HorCoord);
  VertBar->setValue(stored.VertCoord);
  Parametr->setValue(stored.Volume);
  // ShowColor paints the swatch from blender_.Color, so it must follow the copy above.
  ShowColor();
}

void TBlendForm::MakePreviewSource() {
  const TPixelSize size = BlendPreviewSize(output_.Width(), output_.Height(), kPreviewBox.width(),
                                           kPreviewBox.height());
  // For an empty picture source_ stays empty: ModeClick then only reads the controls, and Apply
  // returns early.
  if (size.Width <= 0 || size.Height <= 0) return;
  // Any depth other than 8 bits is previewed at 24. Source and preview get the same colour table
  // and size, so Blend maps pixel for pixel.
  const int bits = output_.BitCount() == 8 ? 8 : 24;
  source_.SetColorTable(output_.ColorTable());
  source_.SetSize(size.Width, size.Height, bits);
  StretchCopy(output_, source_, 0, 0, size.Width, size.Height);
  PreviewBox->DIB().SetColorTable(output_.ColorTable());
  PreviewBox->DIB().SetSize(size.Width, size.Height, bits);
  // Preview mode is used for blends of the reduced copy, with the main window as progress bar.
  // Apply turns it off for the real blend and back on afterwards.
  blender_.Preview = true;
  blender_.ProgressBar = &window_;
}

const TDIB& TBlendForm::Preview() const { return PreviewBox->DIB(); }

void TBlendForm::ReadControls() {
  blender_.Volume = Parametr->value();
  blender_.VertCoord = VertBar->value();
  blender_.HorCoord = HorBar->value();
  blender_.Inverse = InverseBox->isChecked();
  blender_.Effect = Mode->ItemIndex();
}

void TBlendForm::ShowColor() {
  QPalette pal = ColorShape->palette();
  const TColor c = blender_.Color;
  pal.setColor(QPalette::Window, QColor(ColorR(c), ColorG(c), ColorB(c)));
  ColorShape->setPalette(pal);
}

// The preview step, on every change of a control; the window's picture follows after the first.
void TBlendForm::ModeClick() {
  ReadControls();
  // Without a preview source nothing is drawn and nothing is sent to the host.
  if (source_.Empty()) return;
  blender_.Blend(source_, PreviewBox->DIB());
  PreviewBox->DIBChanged();
  // The host's window preview is fed only after construction and never during Apply.
  if (loaded_ && host_.PreviewBlend && !applying_) host_.PreviewBlend(blender_);
}

void TBlendForm::ColorButtonClick() {
  // The chooser starts from the last colour picked in this dialog, not from the loaded blend
  // colour.
  QColorDialog chooser(QColor(ColorR(lastChosen_), ColorG(lastChosen_), ColorB(lastChosen_)), this);
  chooser.setObjectName(QStringLiteral("ColorDialog"));
  chooser.setOption(QColorDialog::DontUseNativeDialog);
  // A cancelled chooser leaves the colour and the preview unchanged.
  if (chooser.exec() != QDialog::Accepted) return;
  const QColor chosen = chooser.selectedColor();
  lastChosen_ = MakeColor(chosen.red(), chosen.green(), chosen.blue());
  blender_.Color = lastChosen_;
  ShowColor();
  ModeClick();
}

bool TBlendForm::eventFilter(QObject* watched, QEvent* event) {
  // The applying_ check keeps a swatch click from opening the chooser during Apply; returning true
  // consumes the release.
  if (watched == ColorShape && event->type() == QEvent::MouseButtonRelease && !applying_) {
    ColorButtonClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The blend pumps messages between rows: the dialog stays up, and cannot be left, until it ends.
void TBlendForm::ApplyButtonClick() {
  // A second click during a blend, or an empty picture, does nothing.
  if (applying_ || output_.Empty()) return;
  applying_ = true;
  // The children are never re-enabled, because the dialog closes on both outcomes.
  for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(false);
  window_.SetStatusText(0, host_.Text("Applying blending...").toStdString());
  // The controls are read again so the full blend uses exactly the values shown.
  ReadControls();
  blender_.Preview = false;
  // Blends the real picture in place. An empty result means success; otherwise it is the error
  // text passed through host_.Text.
  const QString error = CommandError([&] { blender_.Blend(output_, output_); }, kNoMemoryForPicture,
                                     [this](const std::string& text) {
                                       return host_.Text(text.c_str()).toStdString();
                                     });
  // On failure the status is cleared and applying_ is reset before rejecting, so the dialog closes
  // without saving anything.
  if (!error.isEmpty()) {
    window_.SetStatusText(0, "");
    QMessageBox::critical(this, windowTitle(), error);
    applying_ = false;
    QDialog::reject();
    return;
  }
  blender_.Preview = true;
  // Settings are written only after a successful blend.
  SaveBlending(settings_, blender_);
  applying_ = false;
  accept();
}

// While applying_ is set, the Cancel button and Escape land here and are ignored.
void TBlendForm::reject() {
  if (!applying_) QDialog::reject();
}
