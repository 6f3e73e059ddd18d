#include "ComboAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>

namespace {

class LabelledComboBox : public QAccessibleWidget
{
public:
    explicit LabelledComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        // The list's entries are its popup's rows; its current entry is the selected row, kept
        // so while the popup is closed too (the combo box selects it only when it opens).
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [combo](int) { selectCurrentRow(combo); });
        QObject::connect(combo->model(), &QAbstractItemModel::modelReset, combo,
                         [combo] { selectCurrentRow(combo); });
        selectCurrentRow(combo);
    }

    // As a combo box gives them: the list of its entries is its one child.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return name();
        case QAccessible::Value:
            return combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        return s;
    }

    // Opening the list, and what every control does (taking the focus, which a screen
    // reader's "grab focus" asks for).
    QStringList actionNames() const override
    {
        QStringList names{showMenuAction(), pressAction()};
        for (const QString &name : QAccessibleWidget::actionNames()) {
            if (!names.contains(name))
                names.append(name);
        }
        return names;
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    static void selectCurrentRow(QComboBox *combo)
    {
        QItemSelectionModel *selection = combo->view()->selectionModel();
        if (!selection)
            return;
        const QModelIndex current = combo->model()->index(
            combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
        if (current.isValid())
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        else
            selection->clear();
    }

    // The accessible name the window gave it, else its label's text without the access key's
    // "&" and the colon.
    QString name() const
    {
        if (!combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        // A label knows its buddy, but a widget doesn't know its label, so the labels of the whole
        // window are searched and the first match wins.
        const auto labels = combo()->window()->findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (label->buddy() != combo())
                continue;
            QString text = label->text();
            text.remove(QLatin1Char('&'));
            // Takes off ASCII and full-width colons, however many: "类型(&T):" ends up as "类型(T)".
            while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
                text.chop(1);
            return text;
        }
        return QAccessibleWidget::text(QAccessible::Name);
    }
};

QAccessibleInterface *comboBoxes(const QString &className, QObject *object)
{
    // Qt also tries the names of the base classes, so a subclass of QComboBox arrives here too. A
    // null result lets Qt go on looking.
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        return new LabelledComboBox(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void announceComboBoxesByTheirLabel()
{
    QAccessible::installFactory(comboBoxes);
}
