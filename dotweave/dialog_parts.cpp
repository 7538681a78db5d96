/*
 * Helpers the dialogs share: the derived host and text lookup of TDialogHost, window setup, a
 * group of radio buttons, fixed-width spin boxes with labelled rows, a spin box that takes a word
 * for its minimum, fixed-height wrapped labels, hints and sunken panels. Widgets get the object
 * names the callers pass, which is how the controls can be found by name. TRadioGroup uses each
 * button's item index as its id, so the clicked id and the checked index are the same number.
 */
#include "dotweave/dialog_parts.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dotweave/dialog_host.h"

TDialogHost TDialogHost::ColorPreviewOver(std::function<TStereoParams()> shown) const {
  TDialogHost host = *this;
  // Without a live preview the copy keeps this host's PreviewColors unchanged.
  if (Preview)
    host.PreviewColors = [preview = Preview, shown = std::move(shown)](
                             const std::vector<TColor>& colors, bool useGradient) {
      // Shown is called on every colour change, so the preview follows what the settings dialog
      // shows at that moment.
      TStereoParams p = shown();
      p.Colors = colors;
      p.UseGradient = useGradient;
      preview(p);
    };
  return host;
}

QString TDialogHost::Text(const char* english) const {
  QString text = Localize ? Localize(english) : QString::fromUtf8(english);
  // Removes every '\r', which turns "\r\n" into "\n".
  return text.remove(QLatin1Char('\r'));
}

void SetUpDialog(QDialog* dialog, const char* name, const QString& caption) {
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setWindowTitle(caption);
  // A fixed-size dialog with only a title and a close button.
  dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                         Qt::WindowTitleHint);
}

TRadioGroup::TRadioGroup(const char* name, const QString& caption, const QStringList& items,
                         int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setObjectName(QString::fromLatin1(name));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(2);
  // Rows are rounded up and items fill a column before the next: 5 items in 2 columns give 3 rows,
  // and item 3 sits in row 0, column 1.
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    button->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
    group_->addButton(button, i);
    grid->addWidget(button, i % rows, i / rows);
    items_.push_back(button);
  }
  connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

// -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) {
    items_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; none is checked only without exclusiveness.
  group_->setExclusive(false);
  for (QRadioButton* button : items_) button->setChecked(false);
  group_->setExclusive(true);
}

QSpinBox* NewSpin(const char* editName, const char* upDownName, int min, int max, QWidget* parent) {
  auto* spin = Named(new QSpinBox(parent), upDownName);
  spin->setRange(min, max);
  spin->setWrapping(false);
  // The spin box's inner line edit gets its own name, so the edit and the up-down part can be
  // found apart.
  spin->findChild<QLineEdit*>()->setObjectName(QString::fromLatin1(editName));
  // As wide as the widest value any range here takes, so that a range that follows another
  // value (the period's limit follows the width) never resizes the dialog.
  QSpinBox widest;
  widest.setRange(0, 99999);
  // The throwaway spin box only gives the width of a five-digit value.
  spin->setFixedWidth(widest.sizeHint().width());
  return spin;
}

void AddSpinRows(QFormLayout* form, const TDialogHost& host, std::initializer_list<TSpinRow> rows) {
  for (const TSpinRow& row : rows) {
    *row.spin = NewSpin(row.editName, row.upDownName, row.min, row.max);
    form->addRow(NewLabel(host.Text(row.caption), *row.spin), *row.spin);
  }
}

TWordSpinBox::TWordSpinBox(const QString& word, int min, int max, QWidget* parent)
    : QSpinBox(parent) {
  setRange(min, max);
  setSpecialValueText(word);
}

QValidator::State TWordSpinBox::validate(QString& input, int& pos) const {
  const QString typed = input.trimmed();
  const QString& word = specialValueText();
  // A prefix of the word, in any case, is Intermediate until the whole word is typed; anything
  // else goes to the number check.
  if (!typed.isEmpty() && word.startsWith(typed, Qt::CaseInsensitive))
    return typed.size() == word.size() ? QValidator::Acceptable : QValidator::Intermediate;
  return QSpinBox::validate(input, pos);
}

int TWordSpinBox::valueFromText(const QString& text) const {
  // The word reads back as the minimum, the value at which the spin box shows it.
  if (text.trimmed().compare(specialValueText(), Qt::CaseInsensitive) == 0) return minimum();
  return QSpinBox::valueFromText(text);
}

void HoldLines(QLabel* label, int lines) {
  label->setWordWrap(true);
  // Ignoring the width hint lets long text wrap instead of widening the dialog.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  const QMargins m = label->contentsMargins();
  // The height is lines times the line spacing plus the contents margins, the frame on both sides
  // and the margin on both sides.
  label->setFixedHeight(lines * label->fontMetrics().lineSpacing() + m.top() + m.bottom() +
                        2 * label->frameWidth() + 2 * label->margin());
}

QLabel* NewLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setBuddy(buddy);
  return label;
}

void SetHint(QWidget* widget, const TDialogHost& host, const char* english) {
  // With hints off the tooltip is set empty, clearing one set earlier.
  widget->setToolTip(host.ShowHints ? host.Text(english) : QString());
}

QFrame* SunkenPanel(QWidget* content, const char* name, int border) {
  auto* panel = Named(new QFrame, name);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(border);
  auto* layout = new QVBoxLayout(panel);
  // The content is inset by the border width so it does not cover the sunken frame.
  layout->setContentsMargins(border, border, border, border);
  layout->addWidget(content);
  return panel;
}
