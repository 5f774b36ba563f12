/*
 * Gives a push button the size of its layout and, for assistive technology, the texts of its
 * labels as its name. The first button constructed registers an accessibility factory; when Qt
 * asks for an interface, the factory answers with one that reads the name through shownText() and
 * the state from the button itself. Without a layout or any label text, the QPushButton behaviour
 * remains.
 */
#include "core/widgets/content_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLayout>
#include <QTextDocumentFragment>

namespace {

// Qt names a push button by its own text, which a content button has none
// of: without a name of its own it is named by the texts it shows.
class ContentButtonAccessible final : public QAccessibleWidget {
public:
    explicit ContentButtonAccessible(ContentButton *button)
        : QAccessibleWidget(button, button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button)
    {
    }

    [[nodiscard]] ContentButton *button() const { return static_cast<ContentButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->shownText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        s.pressed = button()->isDown();
        return s;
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
        // Pressing goes through click(), so assistive technology triggers the same signals and
        // toggling as a mouse click.
        if (name == pressAction() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Asked with each class name from the object's own up; one of ours is never a Qt class.
QAccessibleInterface *contentButtonFactory(const QString &className, QObject *object)
{
    auto *button = qobject_cast<ContentButton *>(object);
    // Only the object's most derived class name matches, so a subclass is answered under its own
    // name before Qt gets to its push button.
    if (!button || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new ContentButtonAccessible(button);
}

} // namespace

ContentButton::ContentButton(QWidget *parent) : QPushButton(parent)
{
    // A static local runs its initializer once; without it each new button would install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(contentButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString ContentButton::shownText() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>()) {
        // Relative to the button, so labels count even before its window is shown, while
        // explicitly hidden ones do not.
        if (!label->isVisibleTo(this) || label->text().trimmed().isEmpty())
            continue;
        // Markup is stripped so that it is not read aloud: "<b>Anna</b>" gives "Anna", unless the
        // label is set to plain text.
        texts << (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                      ? label->text()
                      : QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    }
    if (texts.isEmpty())
        return text();
    return texts.join(QStringLiteral(", "));
}

QSize ContentButton::sizeHint() const
{
    return layout() ? layout()->totalSizeHint() : QPushButton::sizeHint();
}

QSize ContentButton::minimumSizeHint() const
{
    return layout() ? layout()->totalMinimumSize() : QPushButton::minimumSizeHint();
}
