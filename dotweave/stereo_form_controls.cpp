/*
 * Moves values between the stereogram controls shared by two dialogs and a TFormValues. Read
 * copies the controls' values in; Show sets them with their signals blocked; ShowEnabling switches
 * the size controls on and off. Run chains them for a single change: read the controls, apply one
 * rule, show the result and its enabling. ConnectRules and ConnectChanges wire the controls'
 * signals to the caller's handlers. Because Show blocks signals, showing a rule's result does not
 * start the handlers again. Most spins and radio groups may be null and are skipped; the others
 * are used without a check, so they must exist.
 */
#include "dotweave/stereo_form_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "dotweave/dialog_host.h"
#include "dotweave/dialog_parts.h"

namespace {

// A null spin leaves `value` as it was, so that field keeps what the caller had.
void ReadSpin(const QSpinBox* spin, int& value) {
  if (spin) value = spin->value();
}

// The blocker keeps setValue from emitting valueChanged, so neither a rule nor the change handler
// runs for a value being shown.
void ShowSpin(QSpinBox* spin, int value) {
  if (!spin) return;
  const QSignalBlocker block(spin);
  spin->setValue(value);
}

void ShowItem(TRadioGroup* group, int index) {
  if (!group) return;
  const QSignalBlocker block(group);
  group->SetItemIndex(index);
}

// Unlike the helpers above, there is no null check; CustRez and Auto are the only boxes passed
// here.
void ShowCheck(QCheckBox* box, bool on) {
  const QSignalBlocker block(box);
  box->setChecked(on);
}

}  // namespace

void TStereoFormControls::MakeSizeControls(const TDialogHost& host, const char* customCaption) {
  Resolution = Named(new QComboBox, "Resolution");
  // Read stores the list's index, so the order here is the order of the presets in
  // TFormValues.Resolution, starting at 0.
  Resolution->addItems({host.Text("640x480"), host.Text("800x600"), host.Text("1024x768")});
  DimensionsLabel = Named(NewLabel(host.Text("Stereogram Dimensions"), Resolution), "Label4");
  CustRez = Named(new QCheckBox(host.Text(customCaption)), "CustRez");
  Width = NewSpin("WidthEdit", "WidthUpDown", kMinWidth, kMaxWidth);
  Height = NewSpin("HeightEdit", "HeightUpDown", kMinHeight, kMaxHeight);
  WidthLabel = NewLabel(host.Text("Width"), Width);
  HeightLabel = NewLabel(host.Text("Height"), Height);
}

// Label, list and a stretch, so the two stay together at the left of the row.
QHBoxLayout* TStereoFormControls::MakeGuideRow(const TDialogHost& host) {
  Guides = Named(new QComboBox, "GuideDots");
  Guides->addItems({host.Text("None"), host.Text("Two dots"), host.Text("Two triangles")});
  GuidesLabel = Named(NewLabel(host.Text("&Guides above the picture"), Guides), "GuidesLabel");
  auto* row = new QHBoxLayout;
  row->addWidget(GuidesLabel);
  row->addWidget(Guides);
  row->addStretch();
  return row;
}

// Resolution, CustRez and Auto are read without a null check, so they must exist in every dialog
// that calls this.
void TStereoFormControls::Read(TFormValues& v) const {
  v.Resolution = Resolution->currentIndex();
  v.CustomRez = CustRez->isChecked();
  v.Auto = Auto->isChecked();
  ReadSpin(Width, v.Width);
  ReadSpin(Height, v.Height);
  ReadSpin(Period, v.Period);
  ReadSpin(Oversampling, v.Oversampling);
  ReadSpin(Depth, v.Depth);
  ReadSpin(Fill, v.Fill);
  ReadSpin(Blur, v.Blur);
  ReadSpin(Dots, v.DotNum);
  ReadSpin(JpegQual, v.JpegQual);
  if (Stretch) v.StretchMode = Stretch->ItemIndex();
  if (Direction) v.Direction = Direction->ItemIndex();
  if (Algorithm) v.Algorithm = Algorithm->ItemIndex();
  if (BitRate) v.BitRateItem = BitRate->ItemIndex();
  if (Guides) v.GuideDots = Guides->currentIndex();
}

void TStereoFormControls::Show(const TFormValues& v) {
  {
    // The inner scope ends the blocker before the next control is set.
    const QSignalBlocker block(Resolution);
    Resolution->setCurrentIndex(v.Resolution);
  }
  ShowCheck(CustRez, v.CustomRez);
  ShowCheck(Auto, v.Auto);
  // The limits come from the new width and are set before the values. With an old, smaller limit
  // in place, setValue would clamp a period that the new width allows.
  Period->setMaximum(PeriodLimit(v.Width));
  Oversampling->setMaximum(OversamplingLimit(v.Width));
  ShowSpin(Width, v.Width);
  ShowSpin(Height, v.Height);
  ShowSpin(Period, v.Period);
  ShowSpin(Oversampling, v.Oversampling);
  ShowSpin(Depth, v.Depth);
  ShowSpin(Fill, v.Fill);
  ShowSpin(Blur, v.Blur);
  ShowSpin(Dots, v.DotNum);
  ShowSpin(JpegQual, v.JpegQual);
  ShowItem(Stretch, v.StretchMode);
  ShowItem(Direction, v.Direction);
  ShowItem(Algorithm, v.Algorithm);
  ShowItem(BitRate, v.BitRateItem);
  if (Guides) {
    const QSignalBlocker block(Guides);
    Guides->setCurrentIndex(v.GuideDots);
  }
}

// Three groups: the period spin, the size choice (label, list, manual box) and the width and
// height edits with their labels.
void TStereoFormControls::ShowEnabling(const TSizeEnabling& e) {
  Period->setEnabled(e.Period);
  for (QWidget* choice : {static_cast<QWidget*>(DimensionsLabel), static_cast<QWidget*>(Resolution),
                          static_cast<QWidget*>(CustRez)})
    choice->setEnabled(e.Choice);
  for (QWidget* edit : {static_cast<QWidget*>(Width), static_cast<QWidget*>(Height),
                        static_cast<QWidget*>(WidthLabel), static_cast<QWidget*>(HeightLabel)})
    edit->setEnabled(e.Edits);
}

void TStereoFormControls::ShowAll(const TFormValues& v, TFormKind kind, bool fullScreen) {
  Show(v);
  ShowEnabling(SizeEnabling(v, kind, fullScreen));
}

// Reading first lets the rule see every control as it is now, including the one that just changed.
void TStereoFormControls::Run(TFormValues& v, void (*rule)(TFormValues&), TFormKind kind,
                              bool fullScreen) {
  Read(v);
  rule(v);
  ShowAll(v, kind, fullScreen);
}

void TStereoFormControls::ConnectRules(QObject* context,
                                       const std::function<void(void (*)(TFormValues&))>& apply) {
  // The rule runs when a typed width is complete: the digits on the way ("4", "40", "400" of
  // 4000) would lower the period and oversampling for good.
  Width->setKeyboardTracking(false);
  // Each lambda holds its own copy of `apply`, so it outlives the reference passed in.
  QObject::connect(Width, &QSpinBox::valueChanged, context, [apply] { apply(&WidthRule); });
  QObject::connect(Resolution, &QComboBox::currentIndexChanged, context,
                   [apply] { apply(&PresetRule); });
  // clicked, unlike toggled, comes only from the user, not from setChecked.
  QObject::connect(CustRez, &QCheckBox::clicked, context, [apply] { apply(&DimensionRule); });
  QObject::connect(Auto, &QCheckBox::clicked, context, [apply] { apply(&AutoRule); });
}

void TStereoFormControls::ConnectChanges(QObject* context, const std::function<void()>& changed) {
  for (QSpinBox* spin : {Width, Height, Period, Oversampling, Depth, Fill, Blur, Dots, JpegQual})
    if (spin) QObject::connect(spin, &QSpinBox::valueChanged, context, changed);
  for (TRadioGroup* group : {Stretch, Direction, Algorithm, BitRate})
    if (group) QObject::connect(group, &TRadioGroup::Clicked, context, changed);
  QObject::connect(Resolution, &QComboBox::currentIndexChanged, context, changed);
  for (QCheckBox* box : {CustRez, Auto}) QObject::connect(box, &QCheckBox::clicked, context, changed);
}
