/*
 * Keeps no number of its own: the line edit's text is the only state besides the two bounds, and
 * each reading, step or correction hands that text and the bounds to the core's functions. Keys
 * are filtered before the base class sees them, while setText bypasses the filter, so value() must
 * cope with any text.
 */
#include "editor/spin_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <string>

#include "core/value_conversion.h"

namespace zelvano {

SpinField::SpinField(QWidget* parent) : QAbstractSpinBox(parent) { setText(QStringLiteral("0")); }

int SpinField::value() const { return FieldValue(text().toStdString(), minimum_, maximum_); }

// The bounds must be in order, minimum_ no greater than maximum_, as std::clamp requires.
void SpinField::setValue(int value) { setText(QString::number(std::clamp(value, minimum_, maximum_))); }

void SpinField::setText(const QString& text) { lineEdit()->setText(text); }

void SpinField::stepBy(int steps) {
  setText(QString::fromStdString(FieldTextAfterSteps(text().toStdString(), steps, minimum_, maximum_)));
}

// Both arrows stay enabled even at a bound; stepBy passes the range on with each step.
QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

bool SpinField::IsAllowedCharacter(QChar character) const {
  // A decimal point of more than one character can never be typed as one key's text.
  const QString point = QLocale().decimalPoint();
  // 0 stands for a separator that is not a single UTF-16 unit.
  const char32_t decimalPoint = point.size() == 1 ? point.front().unicode() : 0;
  return TypedFieldCharacters(decimalPoint).find(character.unicode()) != std::u32string::npos;
}

void SpinField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  // Control characters (Backspace, Ctrl+V, ...) and keys without text (arrows) pass; so do
  // Alt combinations, which are shortcuts rather than typing.
  const bool typing = !typed.isEmpty() && typed.front() >= QLatin1Char(' ') &&
                      !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
  // Enter needs its own test: its text is a carriage return, below the space, so `typing` is false
  // for it.
  if (enter ||
      (typing && !std::all_of(typed.begin(), typed.end(), [this](QChar c) { return IsAllowedCharacter(c); }))) {
    // Accepted, the key stops here instead of reaching the parent, where Enter could press a
    // dialog's default button.
    event->accept();
    QApplication::beep();
    emit keyRefused();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void SpinField::focusOutEvent(QFocusEvent* event) {
  const std::string shown = text().toStdString();
  // Writing only on a difference spares the cursor position and undo history, which
  // QLineEdit::setText resets.
  if (const std::string left = FieldTextOnLeaving(shown, minimum_, maximum_); left != shown)
    setText(QString::fromStdString(left));
  QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace zelvano
