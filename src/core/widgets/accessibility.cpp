#include "core/widgets/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

class SelectableButtonAccessible final : public QAccessibleWidget {
public:
    SelectableButtonAccessible(QAbstractButton *button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    [[nodiscard]] QAbstractButton *button() const { return static_cast<QAbstractButton *>(object()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (button()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

} // namespace

// Registered for the widget directly. One asked for while the widget was
// being built goes first.
void replaceAccessibleInterface(QWidget *widget, QAccessibleInterface *replacement)
{
    if (QAccessibleInterface *built = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(built));
    QAccessible::registerAccessibleInterface(replacement);
}

void exposeAsSelectable(QAbstractButton *button, SelectableRole role)
{
    if (!button)
        return;
    replaceAccessibleInterface(button, new SelectableButtonAccessible(
                                 button, role == SelectableRole::PageTab ? QAccessible::PageTab : QAccessible::Button));
}

void exposeAsAlert(QWidget *widget)
{
    if (widget)
        replaceAccessibleInterface(widget, new QAccessibleWidget(widget, QAccessible::AlertMessage));
}

void announceAlert(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    widget->setAccessibleName(text);
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void tieLabelToField(QLabel *label, QWidget *field)
{
    if (!label || !field)
        return;
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}
