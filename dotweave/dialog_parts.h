#pragma once
// Pieces that the dialogs of Dotweave share: named controls, the radio group with an item index,
// spin boxes made of an edit and an up-down, and hints that follow the main window's setting.
#include <QGroupBox>
#include <QSpinBox>
#include <QStringList>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QRadioButton;
struct TDialogHost;

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A sunken panel named `name` around `content` (a picture preview), `border` pixels wide.
class QFrame* SunkenPanel(QWidget* content, const char* name, int border = 1);

// Name, caption and the frame of a fixed-size dialog with only a close box.
void SetUpDialog(class QDialog* dialog, const char* name, const QString& caption);

// A framed group of radio buttons chosen by index; the buttons are named "<group>_<index>".
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const char* name, const QString& caption, const QStringList& items, int columns = 1,
              QWidget* parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int index);  // -1 or beyond the items: none checked
  QRadioButton* Item(int index) const { return items_[static_cast<std::size_t>(index)]; }

 signals:
  void Clicked(int index);  // the user's choice, not SetItemIndex

 private:
  std::vector<QRadioButton*> items_;
  QButtonGroup* group_;
};

// A spin field: the spin box carries the up-down's name, its edit the edit's name. It does not
// wrap.
QSpinBox* NewSpin(const char* editName, const char* upDownName, int min, int max,
                  QWidget* parent = nullptr);

// A spin box whose lowest value stands for a word ("fit", "auto"): the word can be typed back,
// in any case, as well as the number; what starts the word is accepted while it is typed.
class TWordSpinBox : public QSpinBox {
 public:
  TWordSpinBox(const QString& word, int min, int max, QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
};

// One labelled spin field of a form: made, stored in `*spin` and added as a row.
struct TSpinRow {
  QSpinBox** spin;
  const char* editName;
  const char* upDownName;
  int min, max;
  const char* caption;  // English, translated here
};
void AddSpinRows(class QFormLayout* form, const TDialogHost& host,
                 std::initializer_list<TSpinRow> rows);

// A label whose text changes with values: it wraps within the width the dialog gives it and keeps
// the height of `lines` lines, so the dialog never changes its size with the text.
void HoldLines(QLabel* label, int lines);

// A label for a control, with its access key leading there.
QLabel* NewLabel(const QString& caption, QWidget* buddy, QWidget* parent = nullptr);

// Sets the hint of a control (translated); hints stay off when the main window has them off.
void SetHint(QWidget* widget, const TDialogHost& host, const char* english);
