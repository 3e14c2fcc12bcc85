#include "editor/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

namespace zelvano {

namespace {

// The box's popup list if it has been made: Qt makes it when it is first asked for, and making
// it at start (its frame, its view, their styles) took half a megabyte and a fifth of a
// millisecond before the window's first paint.
QAbstractItemView* MadeList(const QComboBox& box) { return box.findChild<QAbstractItemView*>(); }

// Makes `box`'s current item the one selected item of its popup list `list`. Only the selection
// moves, not the list's current index, which would move a screen reader's focus into the closed
// popup.
void SelectCurrentItem(const QComboBox& box, QAbstractItemView& list) {
  QItemSelectionModel* selection = list.selectionModel();
  const QModelIndex current = box.model()->index(box.currentIndex(), box.modelColumn(), box.rootModelIndex());
  if (!current.isValid())
    selection->clearSelection();
  else if (selection->selectedIndexes() != QModelIndexList{current})
    selection->select(current, QItemSelectionModel::ClearAndSelect);
}

// Lives as the box's child: selects its current item in its popup list whenever the current
// item changes or the popup closes, and announces the box's new text. The list is left unmade
// until something asks for it (the popup, a screen reader); it is watched from then on.
class CurrentItemExposer : public QObject {
public:
  explicit CurrentItemExposer(QComboBox* box) : QObject(box), box_(box), shown_(box->currentText()) {
    connect(box, &QComboBox::currentIndexChanged, this, &CurrentItemExposer::Changed);
    box->installEventFilter(this);
    Select();
  }

  // Selects the current item in the list, once the list is made.
  void Select() {
    if (list_ == nullptr) {
      list_ = MadeList(*box_);
      if (list_ == nullptr) return;
      box_->removeEventFilter(this);
      list_->installEventFilter(this);
    }
    SelectCurrentItem(*box_, *list_);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The list's frame is added to the box before the list is put into it, so the list is
    // looked for once that is done.
    if (watched == box_ && event->type() == QEvent::ChildAdded) QTimer::singleShot(0, this, [this] { Select(); });
    // After the popup closes, once a click on an item has made it current: an Escape leaves the
    // item last highlighted selected, and a click selects it a moment later, which is then current.
    if (watched == list_ && event->type() == QEvent::Hide) QTimer::singleShot(0, this, [this] { Select(); });
    return false;
  }

private:
  void Changed() {
    Select();
    const QString now = box_->currentText();
#ifdef Q_OS_UNIX
    // Only there does the box offer its current item as its text (see ComboBoxAccessible).
    if (QAccessible::isActive() && now != shown_) {
      QAccessibleTextUpdateEvent event(box_, 0, shown_, now);
      QAccessible::updateAccessibility(&event);
    }
#endif
    shown_ = now;
  }

  QComboBox* box_;
  QAbstractItemView* list_ = nullptr;  // the popup list, once made
  QString shown_;                      // the text a screen reader was last told
};

}  // namespace

#ifdef Q_OS_UNIX
namespace {

// Whether `box` is named by its accessible name, so that its current item needs a place of its own.
bool NamedByItsName(const QComboBox& box) { return !box.isEditable() && !box.accessibleName().isEmpty(); }

// A combo box as Qt presents it (role, states, the popup list as its child and the line edit as a
// second one when editable, the value, the actions that open and close the popup), but named by
// its accessible name where it has one; such a box offers its current item as its text, where
// a screen reader looks for a combo box's value when neither its name nor a selection interface
// (which Qt's bridge lacks) gives it.
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface && NamedByItsName(*box()))
      return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    QString text;
    if (kind == QAccessible::Name) text = box()->accessibleName();
    if ((kind == QAccessible::Name && text.isEmpty()) || kind == QAccessible::Value) text = Current();
    if (kind == QAccessible::Accelerator) text = QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    return text.isEmpty() ? QAccessibleWidget::text(kind) : text;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    const QAbstractItemView* list = MadeList(*box());
    state.expanded = list != nullptr && list->isVisible();
    return state;
  }

  // Must agree with child() and indexOfChild(): index 0 is the popup's view, and index 1 exists
  // only while the box is editable.
  int childCount() const override { return box()->isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) {
      // A list made here, as it is asked for, has the current item selected before it is read
      // where the box exposes it; other boxes' lists stay as Qt makes them.
      const bool made = MadeList(*box()) != nullptr;
      QAbstractItemView* list = box()->view();
      if (!made)
        for (QObject* child : box()->children())
          if (auto* exposer = dynamic_cast<CurrentItemExposer*>(child)) exposer->Select();
      return QAccessible::queryAccessibleInterface(list);
    }
    if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child->object() != nullptr && child->object() == MadeList(*box())) return 0;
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
    // Both actions toggle: either one closes a popup that is already open.
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The text is the current item's, read only: no selection, no caret to move.
  QString text(int start, int end) const override {
    const QString current = Current();
    start = qBound(0, start, static_cast<int>(current.size()));
    end = qBound(start, end, static_cast<int>(current.size()));
    return current.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Current().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

private:
  QComboBox* box() const { return static_cast<QComboBox*>(object()); }
  QString Current() const { return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText(); }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object) {
  // Qt also offers the names of base classes, so a subclass of QComboBox still matches. Null
  // leaves the object to other factories.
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

void ExposeCurrentItem(QComboBox* box) { new CurrentItemExposer(box); }

}  // namespace zelvano
