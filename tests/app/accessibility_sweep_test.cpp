// What assistive technology and the keyboard meet on every screen: each
// route of the route table (member and administrator, wide and narrow) and
// the main dialogs, walked through the accessibility tree in-process. A
// finding names the screen and the object's path in the tree.

#include "core/router/app_router.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_sections.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/roster/plan_keys.h"
#include "features/time_off/time_off_request_form.h"
#include "features/time_off/time_off_plan_samples.h"
#include "support/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace accessibility_sweep_test {

using namespace testing_support;

namespace {

// What the Parts make so on purpose, each with its reason. A finding whose
// kind matches and whose path contains the text is not reported.
struct Allowed {
    const char *kind;
    const char *pathContains;
    const char *reason;
};

// None so far: every finding was mended.
const QList<Allowed> kAllowed{};

bool allowed(const QString &kind, const QString &path)
{
    for (const Allowed &entry : kAllowed) {
        if (kind == QLatin1String(entry.kind) && path.contains(QLatin1String(entry.pathContains)))
            return true;
    }
    return false;
}

QString describe(QAccessibleInterface *iface)
{
    QString what = QString::number(int(iface->role()), 16);
    static const QHash<QAccessible::Role, QString> roles{
        {QAccessible::Button, QStringLiteral("Button")},         {QAccessible::CheckBox, QStringLiteral("CheckBox")},
        {QAccessible::RadioButton, QStringLiteral("Radio")},     {QAccessible::PageTab, QStringLiteral("PageTab")},
        {QAccessible::EditableText, QStringLiteral("Edit")},     {QAccessible::StaticText, QStringLiteral("Text")},
        {QAccessible::Client, QStringLiteral("Client")},         {QAccessible::Grouping, QStringLiteral("Grouping")},
        {QAccessible::Window, QStringLiteral("Window")},         {QAccessible::Dialog, QStringLiteral("Dialog")},
        {QAccessible::List, QStringLiteral("List")},             {QAccessible::ListItem, QStringLiteral("ListItem")},
        {QAccessible::Table, QStringLiteral("Table")},           {QAccessible::Cell, QStringLiteral("Cell")},
        {QAccessible::RowHeader, QStringLiteral("RowHeader")},   {QAccessible::ColumnHeader, QStringLiteral("ColumnHeader")},
        {QAccessible::ComboBox, QStringLiteral("ComboBox")},     {QAccessible::ScrollBar, QStringLiteral("ScrollBar")},
        {QAccessible::LayeredPane, QStringLiteral("LayeredPane")}, {QAccessible::PageTabList, QStringLiteral("PageTabList")},
        {QAccessible::MenuItem, QStringLiteral("MenuItem")},     {QAccessible::Link, QStringLiteral("Link")},
        {QAccessible::Pane, QStringLiteral("Pane")},             {QAccessible::SpinBox, QStringLiteral("SpinBox")},
        {QAccessible::Slider, QStringLiteral("Slider")},         {QAccessible::AlertMessage, QStringLiteral("Alert")},
        {QAccessible::Border, QStringLiteral("Border")},  {QAccessible::Heading, QStringLiteral("Heading")},
    };
    what = roles.value(iface->role(), what);
    QString where;
    if (QObject *object = iface->object()) {
        where = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            where += u'#' + object->objectName();
    }
    return what + QStringLiteral(" '") + iface->text(QAccessible::Name) + QStringLiteral("' (") + where + u')';
}

QWidget *widgetOf(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    return object && object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
}

bool isInteractive(QAccessibleInterface *iface)
{
    const QAccessible::State state = iface->state();
    if (state.disabled || state.invisible)
        return false;
    if (state.focusable)
        return true;
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        return names.contains(QAccessibleActionInterface::pressAction())
               || names.contains(QAccessibleActionInterface::toggleAction());
    }
    return false;
}

// The widget child of window that holds w (window's own children in stacking order).
QWidget *layerOf(QWidget *window, QWidget *w)
{
    while (w && w->parentWidget() != window)
        w = w->parentWidget();
    return w;
}

class Sweep {
public:
    Sweep(QWidget *window, QString screen) : m_window(window), m_screen(std::move(screen)) {}

    void run()
    {
        m_top = ModalOverlay::topmostOverlay(m_window);
        for (DetailPage *page : m_window->findChildren<DetailPage *>()) {
            if (page->isVisible() && !page->isFinished())
                m_detailPages << page;
        }
        walk(QAccessible::queryAccessibleInterface(m_window), QString(), 0);
        for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it) {
            if (it.value().size() > 1)
                report(QStringLiteral("same name"), it.value().join(QStringLiteral("  and  ")));
        }
        checkLabelRelations();
        if (m_top) {
            checkTabStaysInside(m_top, int(m_top->tabStops().size()));
            return;
        }
        // A page over the whole window hides the shell: Tab stays on the page.
        for (DetailPage *page : std::as_const(m_detailPages)) {
            if (page->host() != m_window)
                continue;
            int stops = 0;
            for (QWidget *w : page->findChildren<QWidget *>()) {
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                    ++stops;
            }
            checkTabStaysInside(page, stops);
        }
    }

    [[nodiscard]] const QStringList &findings() const { return m_findings; }

private:
    void report(const QString &kind, const QString &path)
    {
        if (!allowed(kind, path))
            m_findings << QStringLiteral("%1: %2: %3").arg(m_screen, kind, path);
    }

    void walk(QAccessibleInterface *iface, const QString &parentPath, int depth)
    {
        if (!iface || depth > 60 || iface->state().invisible)
            return;
        const QString path = parentPath.isEmpty() ? describe(iface) : parentPath + QStringLiteral(" > ") + describe(iface);
        check(iface, path);
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), path, depth + 1);
    }

    void check(QAccessibleInterface *iface, const QString &path)
    {
        static const QRegularExpression markup(QStringLiteral("<\\s*/?\\s*[a-zA-Z][a-zA-Z0-9]*(\\s[^>]*)?>|&[a-z]+;"));
        const QString name = iface->text(QAccessible::Name);
        QWidget *widget = widgetOf(iface);
        for (const QString &text : {name, iface->text(QAccessible::Description)}) {
            if (markup.match(text).hasMatch())
                report(QStringLiteral("markup in a name or description"), path);
        }
        const QAccessible::Role role = iface->role();
        // A border is a frame to Linux screen readers: a window's role too.
        if (widget && widget != m_window
            && (role == QAccessible::Window || role == QAccessible::Dialog || role == QAccessible::Border)
            && !qobject_cast<ModalOverlay *>(widget))
            report(QStringLiteral("a container with a window's role"), path);
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && role == QAccessible::CheckBox
            && (button->autoExclusive() || (button->group() && button->group()->exclusive())))
            report(QStringLiteral("check boxes that act as a radio group"), path);
        if (!isInteractive(iface))
            return;
        // A table's cell is told apart by its row and column headers, read out with it.
        QAccessibleTableCellInterface *cell = iface->tableCellInterface();
        const bool headed = cell && (!cell->rowHeaderCells().isEmpty() || !cell->columnHeaderCells().isEmpty());
        if (name.trimmed().isEmpty())
            report(QStringLiteral("no name"), path);
        else if (!headed)
            m_byName[QString::number(int(role)) + u'|' + name] << path;
        if (widget && (widget->focusPolicy() & Qt::TabFocus)
            && (role == QAccessible::Client || role == QAccessible::Grouping || role == QAccessible::Pane
                || role == QAccessible::LayeredPane))
            report(QStringLiteral("a container takes the focus"), path);
        if (widget && isCovered(widget))
            report(QStringLiteral("covered by an open layer yet shown"), path);
    }

    [[nodiscard]] bool isCovered(QWidget *widget) const
    {
        if (m_top && widget != m_top && !m_top->isAncestorOf(widget)) {
            const QObjectList layers = m_window->children();
            if (layers.indexOf(layerOf(m_window, widget)) < layers.indexOf(m_top))
                return true;
        }
        for (DetailPage *page : m_detailPages) {
            if (page->host()->isAncestorOf(widget) && !page->isAncestorOf(widget))
                return true;
        }
        return false;
    }

    // A label tied to its field is its label to assistive technology too (labelled-by).
    void checkLabelRelations()
    {
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            QWidget *field = label->buddy();
            if (!label->isVisible() || !field || !field->isVisible())
                continue;
            QAccessibleInterface *fieldIface = QAccessible::queryAccessibleInterface(field);
            QAccessibleInterface *labelIface = QAccessible::queryAccessibleInterface(label);
            bool related = false;
            for (const auto &[other, relation] : fieldIface->relations(QAccessible::Label))
                related = related || other == labelIface;
            if (!related)
                report(QStringLiteral("a field not related to its label"), describe(fieldIface));
        }
    }

    void checkTabStaysInside(QWidget *layer, int stops)
    {
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            for (int i = 0; i < stops + 2; ++i) {
                QWidget *focused = QApplication::focusWidget();
                QTest::keyClick(focused ? focused : layer, Qt::Key_Tab, modifiers);
                QWidget *now = QApplication::focusWidget();
                if (!now || (now != layer && !layer->isAncestorOf(now))) {
                    report(QStringLiteral("Tab leaves the open layer"),
                           now ? describe(QAccessible::queryAccessibleInterface(now)) : QStringLiteral("nothing focused"));
                    return;
                }
            }
        }
    }

    QWidget *m_window;
    QString m_screen;
    ModalOverlay *m_top = nullptr;
    QList<DetailPage *> m_detailPages;
    QHash<QString, QStringList> m_byName;
    QStringList m_findings;
};

struct Run {
    QString who;
    bool admin = false;
    QSize size;
};

QStringList memberRoutes()
{
    return {QStringLiteral("/plan"),         QStringLiteral("/my-shifts"),
            QStringLiteral("/accounts"),     QStringLiteral("/accounts/time-off"),
            QStringLiteral("/settings"),     QStringLiteral("/settings/notifications"),
            QStringLiteral("/settings/app"), QStringLiteral("/notifications"),
            QStringLiteral("/log"),          QStringLiteral("/market"),
            QStringLiteral("/plan/7/2026/3/history")};
}

QStringList adminRoutes()
{
    QStringList routes{QStringLiteral("/admin")};
    for (const AdminSection &section : AdminSection::all()) {
        if (!section.hidden())
            routes << QStringLiteral("/admin/") + section.id();
    }
    return routes;
}

} // namespace

class AccessibilitySweepTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    QStringList m_findings;

    // Lets the screen come to rest and walks it.
    void sweep(const QString &screen)
    {
        (void)m_app->settle();
        QTest::qWait(0);
        Sweep sweep(m_app->window(), screen);
        sweep.run();
        m_findings << sweep.findings();
    }

    void go(const QString &location, const QString &who)
    {
        m_app->router().go(location);
        sweep(who + u' ' + location);
    }

    [[nodiscard]] bool startSignedIn(bool admin, QSize size)
    {
        FixtureUser user;
        if (admin) {
            user.role = OrgRole::OrgAdmin;
            user.stations = {{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::StationAdmin}};
        }
        m_app->setNow(QDateTime(kOverviewToday, QTime(9, 0)));
        m_app->signIn(user);
        serveAdminSamples(m_app->server());
        serveOverviewSamples(m_app->server());
        return m_app->start(QStringLiteral("/plan"), size);
    }

    void reportFindings()
    {
        for (const QString &finding : std::as_const(m_findings))
            qWarning().noquote() << finding;
        QVERIFY2(m_findings.isEmpty(),
                 qPrintable(QStringLiteral("%1 findings, the first: %2").arg(m_findings.size()).arg(m_findings.value(0))));
    }

private Q_SLOTS:
    void initTestCase() { AppFixture::prepareLook(); }
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_findings.clear();
    }
    void cleanup() { m_app.reset(); }

    void everyRoute_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QSize>("size");
        QTest::newRow("member, wide") << false << QSize(1280, 820);
        QTest::newRow("member, narrow") << false << QSize(400, 700);
        QTest::newRow("administrator, wide") << true << QSize(1280, 820);
        QTest::newRow("administrator, narrow") << true << QSize(400, 700);
    }

    void everyRoute()
    {
        QFETCH(bool, admin);
        QFETCH(QSize, size);
        QVERIFY(startSignedIn(admin, size));
        const QString who = QString::fromLatin1(QTest::currentDataTag());
        QStringList routes = memberRoutes();
        if (admin)
            routes << adminRoutes();
        for (const QString &route : std::as_const(routes))
            go(route, who);
        reportFindings();
    }

    void signInRoutes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(400, 700);
    }

    void signInRoutes()
    {
        QFETCH(QSize, size);
        QVERIFY(m_app->start(QStringLiteral("/login"), size));
        const QString who = QString::fromLatin1(QTest::currentDataTag());
        for (const QString &route : {QStringLiteral("/login"), QStringLiteral("/password-login"),
                                     QStringLiteral("/register"), QStringLiteral("/server")})
            go(route, who);
        reportFindings();
    }

    // Written for bugs: on the plan Tab reached the grid before the month
    // navigation drawn above it, then went from the month straight to the
    // grid past the status row; in the administration the section's cards
    // came before the menu. Each Tab moves the focus once.
    void tabFollowsTheReadingOrder_data()
    {
        QTest::addColumn<QString>("location");
        // In reading order: accessible names, or #objectName of the stop or a widget around it.
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("plan: header, month, status row, grid")
            << "/plan"
            << QStringList{QStringLiteral("Vorheriger Monat"),   QStringLiteral("Nächster Monat"),
                           QStringLiteral("Benachrichtigungen"), QStringLiteral("#open-history"),
                           QStringLiteral("#status-IN_REVIEW"),  QStringLiteral("#plan-menu"),
                           QStringLiteral("#writing-skip-1"),    QStringLiteral("#writing-skip-2"),
                           QStringLiteral("#roster-grid")};
        QTest::newRow("administration: menu before section")
            << "/admin/shift-types"
            << QStringList{QStringLiteral("Bereich suchen"), QStringLiteral("#admin-section-card")};
    }

    void tabFollowsTheReadingOrder()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, stops);
        QVERIFY(startSignedIn(true, QSize(1280, 820)));
        m_app->router().go(location);
        QVERIFY(m_app->settle());
        if (location == u"/plan")
            QVERIFY(m_app->waitForScreen(QStringLiteral("roster-grid")));
        const auto matches = [](QWidget *w, const QString &what) {
            if (!what.startsWith(u'#'))
                return w->accessibleName() == what;
            for (; w; w = w->parentWidget()) {
                if (w->objectName() == what.mid(1))
                    return true;
            }
            return false;
        };
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        int changes = 0;
        QObject::connect(qApp, &QApplication::focusChanged, m_app->window(), [&changes](QWidget *, QWidget *now) {
            if (now)
                ++changes;
        });
        // The step at which each stop first took the focus.
        QList<int> reachedAt(stops.size(), -1);
        const auto allReached = [&reachedAt] { return !reachedAt.contains(-1); };
        QWidget *first = nullptr;
        QStringList visited;
        for (int step = 0; step < 200 && !allReached(); ++step) {
            changes = 0;
            QWidget *from = QApplication::focusWidget();
            QTest::keyClick(from ? from : m_app->window(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            QVERIFY2(changes == 1, qPrintable(QStringLiteral("one Tab moved the focus %1 times, to %2")
                                                  .arg(changes)
                                                  .arg(now->accessibleName() + u'#' + now->objectName())));
            if (now == first)
                break;
            if (!first)
                first = now;
            visited << now->accessibleName() + u'#' + now->objectName();
            for (qsizetype i = 0; i < stops.size(); ++i) {
                if (reachedAt[i] < 0 && matches(now, stops[i]))
                    reachedAt[i] = step;
            }
        }
        const QString order = visited.join(QStringLiteral(" → "));
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QVERIFY2(reachedAt[i] >= 0, qPrintable(stops[i] + QStringLiteral(" is no Tab stop: ") + order));
            if (i > 0)
                QVERIFY2(reachedAt[i - 1] < reachedAt[i],
                         qPrintable(stops[i - 1] + QStringLiteral(" comes after ") + stops[i] + QStringLiteral(": ")
                                    + order));
        }
    }

    void mainDialogs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(400, 700);
    }

    void mainDialogs()
    {
        QFETCH(QSize, size);
        const QString who = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(startSignedIn(true, size));
        QVERIFY(m_app->waitForScreen(QStringLiteral("roster-grid")));

        // The account panel, and the logout confirmation over it.
        QVERIFY(clickNamed(m_app->window(), QStringLiteral("user-badge")));
        QWidget *panel = m_app->waitForScreen(QStringLiteral("accountSwitcherPanel"));
        QVERIFY(panel);
        sweep(who + QStringLiteral(" account panel"));
        QVERIFY(clickText(panel, QStringLiteral("Abmelden")));
        QVERIFY(waitUntil([&] {
            ModalOverlay *top = ModalOverlay::topmostOverlay(m_app->window());
            return top && findByText(top, QStringLiteral("Abmelden?"));
        }));
        sweep(who + QStringLiteral(" logout"));
        while (ModalOverlay *top = ModalOverlay::topmostOverlay(m_app->window()))
            top->dismiss();

        // The cell editor of the plan.
        QWidget *grid = m_app->waitForScreen(QStringLiteral("roster-grid"));
        QVERIFY(grid);
        ModalOverlay *editor = openCellEditor(grid, m_app->scope(), PlanKey(kOverviewStation, YearMonth(2026, 3)),
                                              CellRef(201, kOverviewToday));
        QVERIFY(editor);
        QVERIFY(waitUntil([&] { return editor->isVisible(); }));
        sweep(who + QStringLiteral(" cell editor"));
        editor->dismiss();

        // The time-off sheets of a colleague's timed duty: the NG day and the vacation.
        using namespace time_off_plan_samples;
        m_app->server().on("GET", kPlanPath,
                           HttpTestServer::Reply::json(planWith(Entry::Day, kColleague, kMonday).toJson()));
        const Json accounts = accountsJson({balance(QStringLiteral("NACHT_GUT"), true, true, 600)});
        m_app->server().on("GET", QStringLiteral("/api/organizations/3/users/101/accounts"),
                           HttpTestServer::Reply::json(accounts));
        const PlanKey key = kKey;
        const CellRef cell(kColleague, kMonday);
        for (const bool vacation : {false, true}) {
            QWidget *window = m_app->window();
            ProviderScope *scope = &m_app->scope();
            runReported(window, [window, scope, key, cell, vacation] {
                return vacation ? openVacationRequest(window, *scope, key, cell)
                                : openTimeOffRequest(window, *scope, key, cell);
            });
            auto *form = waitForWidget<TimeOffRequestForm>(window, QStringLiteral("time-off-sheet"));
            QVERIFY(form);
            // The whole form, not its loading state: the choice, the comment and the submit.
            QVERIFY(waitForWidget(form, QStringLiteral("time-off-submit")));
            ModalOverlay *sheet = nullptr;
            QVERIFY(waitUntil([&] {
                sheet = ModalOverlay::topmostOverlay(window);
                return sheet && sheet->isAncestorOf(form) && sheet->isVisible();
            }));
            sweep(who + (vacation ? QStringLiteral(" vacation") : QStringLiteral(" time off")));
            sheet->dismiss();
            QVERIFY(waitForWidgetGone(window, QStringLiteral("time-off-sheet")));
        }

        // The sick report, from the plan's menu.
        QVERIFY(clickNamed(m_app->window(), QStringLiteral("plan-menu")));
        QMenu *menu = nullptr;
        QVERIFY(waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *candidate = qobject_cast<QMenu *>(top); candidate && candidate->isVisible())
                    menu = candidate;
            }
            return menu != nullptr;
        }));
        QAction *sick = menu->findChild<QAction *>(QStringLiteral("menu-sick-report"));
        QVERIFY(sick);
        menu->close();
        // The offscreen platform gives the window its activation back only when asked.
        m_app->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        sick->trigger();
        QWidget *sickReport = m_app->waitForScreen(QStringLiteral("sick-report"));
        QVERIFY(sickReport);
        DetailPage *sickPage = nullptr;
        for (QWidget *w = sickReport; w && !sickPage; w = w->parentWidget())
            sickPage = qobject_cast<DetailPage *>(w);
        QVERIFY(sickPage);
        sweep(who + QStringLiteral(" sick report"));
        // Written for a bug: the photo controls, rebuilt after the send bar, came after it on Tab.
        QStringList order;
        for (QWidget *w = sickPage->nextInFocusChain(); w != sickPage; w = w->nextInFocusChain()) {
            if (sickPage->isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
                order << w->objectName();
        }
        QVERIFY2(order.indexOf(QStringLiteral("sick-photo-file")) >= 0
                     && order.indexOf(QStringLiteral("sick-photo-file")) < order.indexOf(QStringLiteral("sick-send")),
                 qPrintable(order.join(QStringLiteral(" → "))));
        sickPage->dismiss();

        // The profile dialog of the settings.
        m_app->router().go(QStringLiteral("/settings"));
        QVERIFY(waitForText(m_app->window(), QStringLiteral("Profil bearbeiten")));
        QVERIFY(clickText(m_app->window(), QStringLiteral("Profil bearbeiten")));
        QVERIFY(m_app->waitForScreen(QStringLiteral("edit-profile-dialog")));
        sweep(who + QStringLiteral(" profile"));
        reportFindings();
    }
};

VELMORANTHIX_TEST_MAIN(AccessibilitySweepTest)

} // namespace accessibility_sweep_test
#include "accessibility_sweep_test.moc"
