#include "editor/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace zelvano {

#ifdef Q_OS_UNIX
namespace {

// A combo box as Qt presents it (role, the popup list as its child and the line edit as a second
// one when editable, the value, the actions that open and close the popup), but named by its
// accessible name where it has one.
class ComboBoxAccessible : public QAccessibleWidget {
public:
  explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    QString text;
    if (kind == QAccessible::Name) text = box()->accessibleName();
    if ((kind == QAccessible::Name && text.isEmpty()) || kind == QAccessible::Value)
      text = box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    if (kind == QAccessible::Accelerator) text = QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
  }

  int childCount() const override { return box()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (box()->isEditable() && box()->lineEdit()->rect().contains(x, y)) return child(1);
    return nullptr;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  QString localizedActionDescription(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction())
      return QComboBox::tr("Open the combo box selection popup");
    return {};
  }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
  QComboBox* box() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* box = qobject_cast<QComboBox*>(object);
  return box != nullptr ? new ComboBoxAccessible(box) : nullptr;
}

}  // namespace
#endif

void InstallComboBoxAccessible() {
#ifdef Q_OS_UNIX
  static const bool installed = [] {
    QAccessible::installFactory(&ComboBoxFactory);
    return true;
  }();
  static_cast<void>(installed);
#endif
}

}  // namespace zelvano
