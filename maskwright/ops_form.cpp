/*
 * Builds and runs the options dialog: two check boxes, one colour group for the model and one for
 * the light, and Apply and Cancel buttons. The constructor fills the controls from a TOpsContext.
 * Picking a colour updates its shape and calls TryColors at once, so the caller can try the
 * colours live. The file association changes only when Apply is pressed. Colours travel as packed
 * values with red in the low byte, converted by ColorValueOf and ColorOfValue.
 */
#include "maskwright/ops_form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "maskwright/color_shape.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/window_parts.h"

// Packs red into bits 0–7, green into 8–15 and blue into 16–23, and leaves the top byte zero; red
// 255, green 128, blue 0 gives 0x0080FF. Alpha is dropped.
std::uint32_t ColorValueOf(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) |
         (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

// Reverses ColorValueOf; the top byte is ignored, so 0xFF0080FF still gives red 255, green 128,
// blue 0.
QColor ColorOfValue(std::uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TOpsForm::TOpsForm(TOpsContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("OpsForm"));
  setWindowTitle(L("Options"));
  // The association state is read once, here. ApplyClick compares the check box against this value
  // to decide whether anything must change.
  associated_ = IsAssociated(context_.Association, context_.ProgramPath);
  BuildControls();
  Associate->setChecked(associated_);
  SingleBox->setChecked(context_.SingleInstance);
  ObjectShape->SetColor(ColorOfValue(context_.ObjColor));
  LightShape->SetColor(ColorOfValue(context_.LightColor));
  // The Enter button is found by the object name that BuildButtons gives it, so the two names must
  // stay the same; setFixedSize after the build locks the dialog to its laid-out size.
  SetEnterButton(this, findChild<QPushButton*>(QStringLiteral("ApplyButton")));
  setFixedSize(sizeHint());
}

// With no Localize function, the English text is used as it is.
QString TOpsForm::L(const char* text) const {
  return QString::fromStdString(context_.Localize ? context_.Localize(text) : text);
}

QLayout* TOpsForm::BuildColorGroups() {
  const struct {
    TColorShape** shape;
    bool object;
    const char* title;
    const char* name;
    const char* button;
    const char* hint;
  } groups[] = {{&ObjectShape, true, "3D Object Color", "ObjectShape", "ObjectChange",
                 "Click the shape to change color of 3D object"},
                {&LightShape, false, "Light Source Color", "LightShape", "LightChange",
                 "Click the shape to change color and brightness of light source"}};
  auto* colours = new QHBoxLayout;
  for (const auto& g : groups) {
    auto* group = new QGroupBox(L(g.title), this);
    auto* row = new QHBoxLayout(group);
    auto* shape = new TColorShape(group);
    shape->setObjectName(QString::fromLatin1(g.name));
    // A click on the shape and a click on the Change button open the same colour chooser for that
    // group.
    shape->Clicked = [this, object = g.object] { ChooseColor(object); };
    auto* change = new QPushButton(L("C&hange"), group);
    change->setObjectName(QString::fromLatin1(g.button));
    connect(change, &QPushButton::clicked, this,
            [this, object = g.object] { ChooseColor(object); });
    row->addWidget(shape, 1);
    row->addWidget(change);
    // The hint is set on the whole group, so it shows over both the shape and the button.
    if (context_.Hints) group->setToolTip(L(g.hint));
    *g.shape = shape;
    colours->addWidget(group);
  }
  return colours;
}

QWidget* TOpsForm::BuildButtons() {
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* apply = buttons->addButton(L("&Apply"), QDialogButtonBox::AcceptRole);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  QPushButton* cancel = buttons->addButton(L("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(apply, &QPushButton::clicked, this, &TOpsForm::ApplyClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // F1 opens the dialog's help topic; if ShowHelp is not set, the key does nothing.
  OnHelpKey(this, [this] {
    if (context_.ShowHelp) context_.ShowHelp("Options_dialog.htm");
  });
  return buttons;
}

void TOpsForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  Associate = new QCheckBox(L("Associate 3DS files with Depthsmith"), this);
  Associate->setObjectName(QStringLiteral("Associate"));
  SingleBox = new QCheckBox(L("Allow single instance of Depthsmith"), this);
  SingleBox->setObjectName(QStringLiteral("SingleBox"));
  if (context_.Hints) {
    // The \r is removed after translation, so the tooltip gets a single line break while the
    // translation key keeps its \r\n form.
    Associate->setToolTip(
        L("Set or remove file associations of\r\n3ds with Depthsmith").remove('\r'));
    SingleBox->setToolTip(
        L("Allow only one or several instances\r\nof Depthsmith simultaneously").remove('\r'));
  }
  layout->addWidget(Associate);
  layout->addWidget(SingleBox);
  layout->addLayout(BuildColorGroups());
  layout->addWidget(BuildButtons());
}

void TOpsForm::ChooseColor(bool object) {
  const TColorShape* shape = object ? ObjectShape : LightShape;
  const QColor chosen =
      QColorDialog::getColor(shape->Color(), this, L("Color"), QColorDialog::DontUseNativeDialog);
  if (chosen.isValid()) ShapeColorChosen(object, chosen);
}

void TOpsForm::ShapeColorChosen(bool object, const QColor& color) {
  (object ? ObjectShape : LightShape)->SetColor(color);
  // TryColors gets both current colours each time, not only the one that changed.
  if (context_.TryColors) context_.TryColors(ObjColor(), LightColor());
}

bool TOpsForm::SingleInstance() const { return SingleBox->isChecked(); }
std::uint32_t TOpsForm::ObjColor() const { return ColorValueOf(ObjectShape->Color()); }
std::uint32_t TOpsForm::LightColor() const { return ColorValueOf(LightShape->Color()); }

void TOpsForm::ApplyClick() {
  // Only a change against the state read at opening makes a call, so ticking the box and unticking
  // it again does nothing. Single instance and colours are not applied here; the caller reads them
  // through the getters.
  if (Associate->isChecked() != associated_) {
    if (associated_)
      RemoveAssociation(context_.Association, context_.ProgramPath);
    else
      MakeAssociation(context_.Association, context_.ProgramPath);
  }
  accept();
}
