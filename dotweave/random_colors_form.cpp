/*
 * Runs a modal editor for the list of random-dot colours, with a preview strip drawn from the
 * list. colors_ holds the list; every edit (insert, delete, edit, move, drag) changes colors_
 * through a rule function that returns the row to select, then calls ShowList. ShowList rebuilds
 * the list widget from colors_, selects that row and redraws the preview. TColorListBox draws each
 * item as a swatch through TSwatchDelegate, and it turns an internal drag into a DropOn signal
 * instead of letting Qt move items, so colors_ alone decides the order. EditDotColors loads the
 * dialog, runs it and copies its state back only on Apply.
 */
#include "dotweave/random_colors_form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "dotweave/core/color_list_rules.h"
#include "dotweave/dialog_parts.h"
#include "engine/stereogram/random_dots.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// Row height that sizeHint reports for every swatch; with uniform item sizes set, the list can use
// one row's size for all of them.
constexpr int kItemHeight = 19;
// Pixels between the row's edge and the swatch on each side, where the row's background shows as
// the selection frame.
constexpr int kSwatchInset = 3;
// Size of the preview strip, 55 by 234 pixels. BuildControls fixes the paint box to it and Refresh
// sizes the DIB to it, so the drawing fills the box exactly.
constexpr QSize kStripSize(55, 234);
// Minimum size given to every button in BuildControls.
constexpr QSize kButtonSize(72, 22);

// Builds the Qt colour from the packed colour's three channels; nothing else of the packed value
// is used.
QColor QColorOf(TColor c) { return QColor(ColorR(c), ColorG(c), ColorB(c)); }

// No text: the selection shows as a frame of the selection colour around the swatch.
class TSwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Fills the whole row with Highlight when it is selected, or Button otherwise, then paints the
  // swatch inset by kSwatchInset over it; a 19-pixel row keeps a 13-pixel-high swatch inside a
  // 3-pixel frame.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect,
                      option.palette.brush(selected ? QPalette::Highlight : QPalette::Button));
    // The colour comes from Qt::UserRole, which FillList sets; the item's text is never painted.
    const auto color = static_cast<TColor>(index.data(Qt::UserRole).toUInt());
    painter->fillRect(
        option.rect.adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset),
        QColorOf(color));
  }
  // The width follows the view, and the height is always kItemHeight, whatever the item holds.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), kItemHeight);
  }
};

}  // namespace

// ---- The colour list ----

TColorListBox::TColorListBox(QWidget* parent) : QListWidget(parent) {
  // Parented to the list, so the delegate is deleted with it.
  setItemDelegate(new TSwatchDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  // InternalMove allows dragging only within this list; dropEvent below keeps Qt from moving the
  // item itself.
  setDragDropMode(QAbstractItemView::InternalMove);
  // Base takes the Button colour, so the empty area below the last row matches the unselected
  // rows' frames.
  QPalette pal = palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  setPalette(pal);
}

// Only a drag started in this list is let in; drags from other widgets or programs are ignored.
void TColorListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (event->source() == this)
    event->acceptProposedAction();
  else
    event->ignore();
}

void TColorListBox::dragMoveEvent(QDragMoveEvent* event) {
  // indexAt gives row -1 over the empty space below the items, so a drop is offered only over a
  // real row that is not the current one.
  const int target = indexAt(event->position().toPoint()).row();
  const bool accepted = event->source() == this && target >= 0 && target != currentRow();
  event->setAccepted(accepted);
}

void TColorListBox::dropEvent(QDropEvent* event) {
  const int target = indexAt(event->position().toPoint()).row();
  // The list is rebuilt by the dialog; Qt must not move or remove anything itself.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  // Only the target row goes on; the dialog's ColorBoxDragDrop checks it again with DropAccepted
  // and moves the colour in colors_.
  if (target >= 0 && event->source() == this) emit DropOn(target);
}

// ---- The dialog ----

TRandomColorsForm::TRandomColorsForm(const TDialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host) {
  // ShowList comes after every control exists, because it fills the list, selects a row and
  // refreshes both the preview and the buttons.
  SetUpDialog(this, "RandomColorsForm", host_.Text("Random Dots Colors"));
  BuildControls();
  LayOut();
  SetEnterButton(this, ApplyBtn);
  SetHints();
  ShowList(0);
}

void TRandomColorsForm::BuildControls() {
  ColorBox = Named(new TColorListBox, "ColorBox");
  ColorBox->setFixedSize(121, 238);
  PaintBox = Named(new TDXPaintBox, "PaintBox");
  PaintBox->setFixedSize(kStripSize);
  SelectedOnlyBox = Named(new QCheckBox(host_.Text("Use selected colors only")), "SelectedOnlyBox");
  // Each entry pairs the member pointer to fill with its object name and its caption; the loop
  // creates every button and stores it through that pointer.
  const std::pair<QPushButton**, std::pair<const char*, const char*>> buttons[] = {
      {&InsertBtn, {"InsertBtn", "&Insert"}}, {&DelBtn, {"DelBtn", "&Delete"}},
      {&EditBtn, {"EditBtn", "&Edit"}},       {&UpBtn, {"UpBtn", "Move &Up"}},
      {&DownBtn, {"DownBtn", "Move &Down"}},  {&HelpBtn, {"HelpBtn", "&Help"}},
      {&ApplyBtn, {"ApplyBtn", "&Apply"}},    {&CancelBtn, {"CancelBtn", "&Cancel"}},
  };
  for (const auto& [button, names] : buttons) {
    *button = Named(new QPushButton(host_.Text(names.second)), names.first);
    (*button)->setMinimumSize(kButtonSize);
  }
  connect(InsertBtn, &QPushButton::clicked, this, &TRandomColorsForm::InsertBtnClick);
  connect(DelBtn, &QPushButton::clicked, this, &TRandomColorsForm::DelBtnClick);
  // Edit and a double click share one handler, which edits the selected colour.
  connect(EditBtn, &QPushButton::clicked, this, &TRandomColorsForm::ColorBoxDblClick);
  connect(UpBtn, &QPushButton::clicked, this, &TRandomColorsForm::UpBtnClick);
  connect(DownBtn, &QPushButton::clicked, this, &TRandomColorsForm::DownBtnClick);
  // Apply only closes the dialog as accepted; the caller reads Colors() and SelectedOnly()
  // afterwards.
  connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Help does nothing when the host gives no help function.
  connect(HelpBtn, &QPushButton::clicked, this, [this] {
    if (host_.ShowHelp) host_.ShowHelp(QStringLiteral("randomdots.htm"));
  });
  OnHelpKey(this, [this] { HelpBtn->click(); });
  connect(ColorBox, &QListWidget::itemDoubleClicked, this, &TRandomColorsForm::ColorBoxDblClick);
  connect(ColorBox, &TColorListBox::DropOn, this, &TRandomColorsForm::ColorBoxDragDrop);
  // A new selection sets the buttons but draws no new preview strip.
  connect(ColorBox, &QListWidget::currentRowChanged, this, &TRandomColorsForm::UpdateButtons);
  // The preview depends on the gradient flag, so toggling the box redraws it and tells the host.
  connect(SelectedOnlyBox, &QCheckBox::toggled, this, &TRandomColorsForm::Refresh);
}

void TRandomColorsForm::LayOut() {
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {InsertBtn, DelBtn, EditBtn, UpBtn, DownBtn, HelpBtn})
    buttons->addWidget(button);
  // The stretch pushes Apply and Cancel to the bottom of the button column, below the editing
  // buttons and Help.
  buttons->addStretch();
  buttons->addWidget(ApplyBtn);
  buttons->addWidget(CancelBtn);
  QFrame* panel = SunkenPanel(PaintBox, "PreviewPanel", 2);
  // Row 0 holds the two captions, row 1 the buttons, the list and the framed preview, and row 2
  // the check box across all three columns.
  auto* grid = new QGridLayout(this);
  grid->addLayout(buttons, 1, 0);
  grid->addWidget(NewLabel(host_.Text("Selected colors:"), ColorBox), 0, 1);
  grid->addWidget(ColorBox, 1, 1);
  grid->addWidget(NewLabel(host_.Text("Preview:"), PaintBox), 0, 2);
  grid->addWidget(panel, 1, 2, Qt::AlignTop);
  grid->addWidget(SelectedOnlyBox, 2, 0, 1, 3);
  // SetFixedSize keeps the dialog at the layout's size, so it cannot be resized.
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TRandomColorsForm::SetHints() {
  const std::pair<QWidget*, const char*> hints[] = {
      {ColorBox,
       "Colors selected for random dots rendering.\r\nUse Drag and Drop for moving up/down\r\n"
       "and double clicking for changing color."},
      {PaintBox, "Texture strip preview"},
      {InsertBtn, "Insert new color after selected item"},
      {DelBtn, "Delete selected color"},
      {EditBtn, "Edit selected color"},
      {UpBtn, "Move up selected color"},
      {DownBtn, "Move down selected color"},
      {HelpBtn, "Context help"},
      {SelectedOnlyBox, "If checked only selected colors are used. No gradient."},
  };
  for (const auto& [widget, hint] : hints) SetHint(widget, host_, hint);
}

void TRandomColorsForm::SetColors(const std::vector<TColor>& colors) {
  // The last row is selected, so the list ends up showing whatever ColorsForDialog returns; for
  // three colours, ShowList(2).
  colors_ = ColorsForDialog(colors);
  ShowList(static_cast<int>(colors_.size()) - 1);
}

void TRandomColorsForm::SetSelectedOnly(bool on) { SelectedOnlyBox->setChecked(on); }

bool TRandomColorsForm::SelectedOnly() const { return SelectedOnlyBox->isChecked(); }

const TDIB& TRandomColorsForm::Preview() const { return PaintBox->DIB(); }

int TRandomColorsForm::Selected() const { return ColorBox->currentRow(); }

void TRandomColorsForm::Select(int index) { ColorBox->setCurrentRow(index); }

// The list is filled before the row is selected, because clear() drops the selection. Refresh runs
// last, so the buttons see the new selection.
void TRandomColorsForm::ShowList(int selected) {
  FillList();
  Select(selected);
  Refresh();
}

void TRandomColorsForm::FillList() {
  ColorBox->clear();
  for (TColor color : colors_) {
    // The text is the colour's decimal value and is never drawn; the delegate reads only the
    // UserRole data.
    auto* item = new QListWidgetItem(QString::number(color), ColorBox);
    item->setData(Qt::UserRole, color);
  }
}

// After every change of the list and of the check box: the preview strip and the buttons.
void TRandomColorsForm::Refresh() {
  TDIB& strip = PaintBox->DIB();
  // The strip is sized again on each refresh at 24 bits per pixel before the dots are drawn into
  // it.
  strip.SetSize(kStripSize.width(), kStripSize.height(), 24);
  // A gradient is drawn only when "Use selected colors only" is off; random_ is advanced by each
  // preview.
  FillRandomDots(colors_, strip, !SelectedOnly(), random_);
  PaintBox->DIBChanged();
  UpdateButtons();
  // The host, when it asks, gets the same list and gradient flag as the preview strip.
  if (host_.PreviewColors) host_.PreviewColors(colors_, !SelectedOnly());
}

void TRandomColorsForm::UpdateButtons() {
  // ColorButtons decides each button from the list's length and the selected row, which is -1 when
  // none is selected.
  const TColorButtons b = ColorButtons(static_cast<int>(colors_.size()), Selected());
  InsertBtn->setEnabled(b.Insert);
  DelBtn->setEnabled(b.Delete);
  EditBtn->setEnabled(b.Edit);
  UpBtn->setEnabled(b.Up);
  DownBtn->setEnabled(b.Down);
}

// Opens a colour chooser at `color`. On cancel, `color` stays as it was and the result is false;
// on accept, `color` takes the chosen red, green and blue values.
bool TRandomColorsForm::ChooseColor(TColor& color) {
  QColorDialog chooser(QColorOf(color), this);
  chooser.setObjectName(QStringLiteral("ColorDialog"));
  // Qt's own dialog is used rather than the platform's.
  chooser.setOption(QColorDialog::DontUseNativeDialog);
  if (chooser.exec() != QDialog::Accepted) return false;
  const QColor chosen = chooser.selectedColor();
  color = MakeColor(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

void TRandomColorsForm::InsertBtnClick() {
  const int selected = Selected();
  // A full list stops here, before the chooser opens.
  if (static_cast<int>(colors_.size()) >= kMaxDotColors) return;
  // The chooser starts at the selected colour, or at white when nothing is selected.
  TColor color = selected >= 0 ? colors_[static_cast<std::size_t>(selected)] : kWhite;
  if (!ChooseColor(color)) return;
  // InsertColor places the colour by the rule and returns its row, which ShowList then selects.
  const int at = InsertColor(colors_, selected, color);
  ShowList(at);
}

// Each edit rebuilds the list from colors_ and selects what the rule says.
void TRandomColorsForm::DelBtnClick() { ShowList(DeleteColor(colors_, Selected())); }

void TRandomColorsForm::ColorBoxDblClick() {
  const int selected = Selected();
  // With no selected row there is nothing to edit, and the chooser is not opened.
  if (selected < 0) return;
  TColor color = colors_[static_cast<std::size_t>(selected)];
  if (!ChooseColor(color)) return;
  colors_[static_cast<std::size_t>(selected)] = color;
  // The same row stays selected after the list is rebuilt.
  ShowList(selected);
}

// MoveColor returns the row where the colour ends up, so the selection follows it.
void TRandomColorsForm::UpBtnClick() { ShowList(MoveColor(colors_, Selected(), -1)); }

void TRandomColorsForm::DownBtnClick() { ShowList(MoveColor(colors_, Selected(), 1)); }

// Asks DropAccepted with the list's length, the selected row and the target row.
bool TRandomColorsForm::ColorBoxDragOver(int target) const {
  return DropAccepted(static_cast<int>(colors_.size()), Selected(), target);
}

void TRandomColorsForm::ColorBoxDragDrop(int target) {
  // The list widget checked only the row; the rule is checked here before colors_ changes.
  if (!ColorBoxDragOver(target)) return;
  const int at = DropColor(colors_, Selected(), target);
  ShowList(at);
}

bool EditDotColors(const TDialogHost& host, QWidget* parent, std::vector<TColor>& colors,
                   bool& useGradient) {
  TRandomColorsForm dialog(host, parent);
  dialog.SetColors(colors);
  // SetColors drew the preview with the box unchecked. Checking the box emits toggled, so Refresh
  // redraws without the gradient; leaving it unchecked needs no redraw.
  dialog.SetSelectedOnly(!useGradient);
  if (dialog.exec() != QDialog::Accepted) return false;
  colors = dialog.Colors();
  useGradient = !dialog.SelectedOnly();
  return true;
}
