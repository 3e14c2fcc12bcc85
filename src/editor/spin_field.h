#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include "core/team_table.h"

namespace zelvano {

// A numeric field whose text is its value. Typing is limited to digits, "+", "-", the locale's
// decimal separator and control keys other than Enter (anything else beeps); pasting lets any
// text in. The arrows add or subtract 1 within the range, a non-number counting as the minimum.
// On losing the focus a number outside the range becomes the nearer bound; a non-number stays.
// Every reading of the text is the core's (value_conversion.h).
class SpinField : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
  Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
  Q_PROPERTY(int value READ value WRITE setValue)

public:
  explicit SpinField(QWidget* parent = nullptr);

  int minimum() const { return minimum_; }
  void setMinimum(int minimum) { minimum_ = minimum; }
  int maximum() const { return maximum_; }
  void setMaximum(int maximum) { maximum_ = maximum; }

  // The text read as a number, the minimum when it is none; clamped to the range.
  int value() const;

  // Shows `value`, clamped to the range, as plain decimal.
  void setValue(int value);

  // Replaces the text as it stands, unchecked.
  void setText(const QString& text);

  void stepBy(int steps) override;

signals:
  // A typed key was refused (and the field beeped).
  void keyRefused();

protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  bool IsAllowedCharacter(QChar character) const;

  int minimum_ = kMinValue;
  int maximum_ = kMaxValue;
};

}  // namespace zelvano
