// Dialogs, sheets and pages laid over others: they hold the focus while they
// are open, give it back when they close, and hide what they cover from Tab
// and from assistive technology.

#include "core/widgets/accessibility.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/modal_overlay.h"
#include "support/accessibility_probe.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace modal_layers_test {

using namespace testing_support;

namespace {

// A window with a page of two buttons, as the shell's rail and a page would be.
struct PageWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QStackedWidget *stack = nullptr;
    QWidget *page = nullptr;
    QPushButton *rail = nullptr;
    QPushButton *pageButton = nullptr;

    PageWindow()
    {
        window->setWindowTitle(QStringLiteral("Velmoranthix"));
        auto *row = new QHBoxLayout(window.get());
        rail = new QPushButton(QStringLiteral("Dienstplan"));
        row->addWidget(rail);
        stack = new QStackedWidget;
        page = new QWidget;
        auto *column = new QVBoxLayout(page);
        pageButton = new QPushButton(QStringLiteral("Neu laden"), page);
        column->addWidget(pageButton);
        stack->addWidget(page);
        row->addWidget(stack, 1);
        exposeAsAppWindow(window.get());
        window->resize(800, 600);
        window->show();
        window->activateWindow();
    }
};

// A confirmation as the program shows it: title, message and two buttons
// ("Abbrechen" made after "Abmelden", as a dialog that adds its cancel last).
ModalOverlay *openConfirmation(QWidget *context)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 400});
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Abmelden?")));
    column->addWidget(new QLabel(QStringLiteral("Du wirst von diesem Gerät abgemeldet.")));
    auto *confirm = new QPushButton(QStringLiteral("Abmelden"));
    confirm->setObjectName(QStringLiteral("confirm"));
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("cancel"));
    column->addWidget(confirm);
    column->addWidget(cancel);
    overlay->setContent(content);
    overlay->open();
    return overlay;
}

QStringList namesOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (QWidget *widget : widgets)
        names << (widget ? widget->objectName() : QStringLiteral("<none>"));
    return names;
}

// The objects of the window's tree that a screen reader would read, by name.
void collectShown(QAccessibleInterface *iface, QStringList &names, int depth = 0)
{
    if (!iface || depth > 40 || iface->state().invisible)
        return;
    const QString name = iface->text(QAccessible::Name);
    if (!name.isEmpty())
        names << name;
    for (int i = 0; i < iface->childCount(); ++i)
        collectShown(iface->child(i), names, depth + 1);
}

} // namespace

class ModalLayersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabCyclesInsideTheDialog_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }

    // Written for a bug: Tab went from "Abmelden" to the rail and back, and never reached "Abbrechen".
    void tabCyclesInsideTheDialog()
    {
        QFETCH(bool, forward);
        PageWindow w;
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.pageButton->setFocus();
        ModalOverlay *overlay = openConfirmation(w.pageButton);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("confirm"));
        QList<QWidget *> visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(namesOf(visited), (QStringList{"cancel", "confirm", "cancel", "confirm"}));
        QVERIFY(overlay->isVisible());
    }

    void theFocusGoesBackWhereItWasOnClose_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("a button") << false;
    }

    void theFocusGoesBackWhereItWasOnClose()
    {
        QFETCH(bool, escape);
        PageWindow w;
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.pageButton->setFocus();
        QPointer<ModalOverlay> overlay = openConfirmation(w.pageButton);
        auto *cancel = overlay->findChild<QPushButton *>(QStringLiteral("cancel"));
        QObject::connect(cancel, &QPushButton::clicked, overlay, &ModalOverlay::dismiss);
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::keyClick(cancel, Qt::Key_Space);
        QVERIFY(overlay->isFinished());
        QCOMPARE(QApplication::focusWidget(), w.pageButton);
    }

    // A dialog over a dialog: closing the upper one gives the focus to the lower one, not to the page.
    void closingTheUpperOfTwoDialogsFocusesTheLower()
    {
        PageWindow w;
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.pageButton->setFocus();
        ModalOverlay *lower = openConfirmation(w.pageButton);
        ModalOverlay *upper = openConfirmation(lower->content());
        QVERIFY(upper->isAncestorOf(QApplication::focusWidget()));
        upper->dismiss();
        QVERIFY(lower->isAncestorOf(QApplication::focusWidget()));
    }

    // Written for a bug: under the account panel the tree still showed the whole plan.
    void theWindowShowsOnlyTheOpenDialog()
    {
        PageWindow w;
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QAccessibleInterface *window = accessibleOf(w.window.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Velmoranthix"));
        QVERIFY(window->state().active);
        QStringList before;
        collectShown(window, before);
        QVERIFY(before.contains(QStringLiteral("Dienstplan")));

        ModalOverlay *overlay = openConfirmation(w.pageButton);
        QAccessibleInterface *dialog = accessibleOf(overlay);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Abmelden?"));
        QVERIFY(!dialog->state().focusable);
        QCOMPARE(window->childCount(), 1);
        QCOMPARE(window->child(0), dialog);
        QCOMPARE(window->indexOfChild(dialog), 0);
        QCOMPARE(window->indexOfChild(accessibleOf(w.rail)), -1);
        QStringList shown;
        collectShown(window, shown);
        QVERIFY(!shown.contains(QStringLiteral("Dienstplan")));
        QVERIFY(!shown.contains(QStringLiteral("Neu laden")));
        QVERIFY(shown.contains(QStringLiteral("Abbrechen")));

        overlay->dismiss();
        QStringList after;
        collectShown(window, after);
        QCOMPARE(after, before);
    }

    // Written for a bug: under the sick-report page Tab walked the calendar of "Meine Dienste".
    void aDetailPageHidesWhatItCoversUntilItCloses()
    {
        PageWindow w;
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.pageButton->setFocus();
        QPointer<DetailPage> detail = pushDetailPage(w.pageButton, QStringLiteral("Krank melden"), [](DetailPage *) {
            auto *body = new QLineEdit;
            body->setObjectName(QStringLiteral("detail-field"));
            body->setAccessibleName(QStringLiteral("Bemerkung"));
            return body;
        });
        QVERIFY(detail);
        QCOMPARE(detail->host(), w.page);
        QVERIFY(!w.pageButton->isVisible());
        QVERIFY(accessibleOf(w.pageButton)->state().invisible);
        // The rail stays: the page is not modal, only what it covers goes.
        const QList<QWidget *> stops = tabStops(w.window.get());
        QVERIFY(stops.contains(w.rail));
        QVERIFY(!stops.contains(w.pageButton));
        QVERIFY(stops.contains(detail->findChild<QLineEdit *>(QStringLiteral("detail-field"))));

        detail->dismiss();
        QVERIFY(w.pageButton->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.pageButton);
    }

    // Written for a bug: the station menu opened a window that assistive technology could not reach.
    void anOpenMenuIsAmongTheApplicationsWindows()
    {
        PageWindow w;
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QAccessibleInterface *application = accessibleOf(qApp);
        QVERIFY(application);
        const int before = application->childCount();
        QMenu menu(w.pageButton);
        menu.addAction(QStringLiteral("Neu laden"));
        QAction *disabled = menu.addAction(QStringLiteral("Krank melden"));
        disabled->setEnabled(false);
        menu.popup(w.pageButton->mapToGlobal(QPoint(0, 0)));
        QVERIFY(waitUntil([&] { return menu.isVisible(); }));
        QCOMPARE(application->childCount(), before + 1);
        QAccessibleInterface *shown = application->child(before);
        QCOMPARE(shown, accessibleOf(&menu));
        QCOMPARE(application->indexOfChild(shown), before);
        QCOMPARE(shown->role(), QAccessible::PopupMenu);
        QCOMPARE(shown->childCount(), 2);
        QCOMPARE(shown->child(0)->role(), QAccessible::MenuItem);
        QCOMPARE(shown->child(0)->text(QAccessible::Name), QStringLiteral("Neu laden"));
        QVERIFY(shown->child(1)->state().disabled);
        menu.close();
        QCOMPARE(application->childCount(), before);
    }
};

VELMORANTHIX_TEST_MAIN(ModalLayersTest)

} // namespace modal_layers_test
#include "modal_layers_test.moc"
