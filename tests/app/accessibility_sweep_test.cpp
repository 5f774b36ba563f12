// What assistive technology and the keyboard meet on every screen: each
// route of the route table (member and administrator, wide and narrow) and
// the main dialogs, walked through the accessibility tree in-process. A
// finding names the screen and the object's path in the tree.

#include "core/models/me_models.h"
#include "core/router/app_router.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/pinned_grid_view.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_sections.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/roster/plan_keys.h"
#include "features/time_off/time_off_request_form.h"
#include "features/time_off/time_off_plan_samples.h"
#include "core/models/plan_change_models.h"
#include "support/accessibility_probe.h"
#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/history_fixture.h"
#include "support/roster_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../features/swaps/swap_samples.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QKeySequence>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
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

const QList<Allowed> kAllowed{
    {"focus shows no ring", "#roster-grid)",
     "a table: its keyboard place is the selected cell, which the arrow keys move, not a ring round the grid"},
};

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
        {QAccessible::Separator, QStringLiteral("Separator")},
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

// Focus shows as its own ring: focusing the control turns pixels along each
// of its four edges into the theme's focus colour (a fill, or a mark in one
// place, does not). Judged on the control drawn alone, before and after. An
// item view's keyboard place is its current row: the ring goes round the
// row's rect, and a view that takes the focus without a current row shows none.
bool showsFocusRing(QWidget *widget)
{
    auto *view = qobject_cast<QAbstractItemView *>(widget);
    QWidget *painted = view ? view->viewport() : widget;
    const auto draw = [painted] { return painted->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage before = draw();
    widget->setFocus(Qt::TabFocusReason);
    if (!widget->hasFocus())
        return true;  // the focus went on elsewhere (a proxy's work): judged there
    QRect area = painted->rect();
    if (view) {
        area = view->visualRect(view->currentIndex()).intersected(area);
        if (area.isEmpty())
            return false;
    }
    const QImage after = draw();
    if (after.size() != before.size() || area.width() < 8 || area.height() < 8)
        return true;
    const QColor ring = DesignTokens::of().scheme().primary;
    const auto ringed = [&](int x, int y) {
        const QRgb now = after.pixel(x, y);
        if (now == before.pixel(x, y))
            return false;
        return std::abs(qRed(now) - ring.red()) + std::abs(qGreen(now) - ring.green())
                   + std::abs(qBlue(now) - ring.blue())
               < 90;
    };
    if (view) {
        // A row painted as a card inside the list's margins or above the gap
        // to the next one is rung round the card: the ring's own box, over
        // most of the row.
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (ringed(x, y))
                    box |= QRect(x, y, 1, 1);
            }
        }
        if (box.width() * 2 < area.width() || box.height() * 2 < area.height())
            return false;
        area = box;
    }
    const auto ringAt = [&](int x, int y) { return ringed(area.left() + x, area.top() + y); };
    // Along each edge, the share of places with ring colour within a few pixels of it.
    constexpr int kDepth = 5;
    const int w = area.width();
    const int h = area.height();
    const auto edgeShown = [&](bool horizontal, bool far) {
        const int length = horizontal ? w : h;
        const int corner = std::min(8, length / 4);
        int places = 0;
        int ringed = 0;
        for (int along = corner; along < length - corner; ++along) {
            ++places;
            for (int in = 0; in < kDepth; ++in) {
                const int across = far ? (horizontal ? h : w) - 1 - in : in;
                if (horizontal ? ringAt(along, across) : ringAt(across, along)) {
                    ++ringed;
                    break;
                }
            }
        }
        return places == 0 || ringed * 10 >= places * 7;
    };
    return edgeShown(true, false) && edgeShown(true, true) && edgeShown(false, false) && edgeShown(false, true);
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
        checkFocusRings();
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
    // The names of the lists whose items were checked.
    [[nodiscard]] const QSet<QString> &listsWithItems() const { return m_listsWithItems; }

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
        if ((role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree)
            && name.trimmed().isEmpty())
            report(QStringLiteral("a list without a name"), path);
        if (role == QAccessible::ListItem || role == QAccessible::TreeItem)
            checkListItem(iface, name, path);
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
        else if (widget && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            m_focusable.append({widget, path});
    }

    // Every Tab stop of the screen, focused in turn; the focus then goes back.
    void checkFocusRings()
    {
        const QPointer<QWidget> was = QApplication::focusWidget();
        if (was)
            was->clearFocus();
        for (const auto &[widget, path] : std::as_const(m_focusable)) {
            if (!widget || !widget->isVisible())
                continue;  // gone with a rebuild that an earlier focus set off
            if (!showsFocusRing(widget))
                report(QStringLiteral("focus shows no ring"), path);
            if (widget)
                widget->clearFocus();
        }
        if (was)
            was->setFocus(Qt::OtherFocusReason);
    }

    // A row of a list is read by its text, acts as what it does (Qt's toggle
    // on a row that ticks nothing would announce a check box) and lies where
    // it is painted, so a screen reader's highlight lands on it.
    void checkListItem(QAccessibleInterface *iface, const QString &name, const QString &path)
    {
        if (name.trimmed().isEmpty())
            report(QStringLiteral("a list item without a name"), path);
        if (QAccessibleActionInterface *actions = iface->actionInterface();
            actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction())
            && !iface->state().checkable)
            report(QStringLiteral("a list item with a toggle that ticks nothing"), path);
        QAccessibleInterface *list = iface->parent();
        if (list)
            m_listsWithItems.insert(list->text(QAccessible::Name));
        const QRect rect = iface->rect();
        if (rect.isEmpty() || !list || !list->rect().contains(rect))
            report(QStringLiteral("a list item not where it is painted"), path);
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
    QList<std::pair<QPointer<QWidget>, QString>> m_focusable;
    QStringList m_findings;
    QSet<QString> m_listsWithItems;
};

// Rows for the painted lists: two days of changes at the station, a
// history of the plan, finished swaps of two days.
void serveListSamples(HttpTestServer &server)
{
    using Reply = HttpTestServer::Reply;
    PlanChanges month;
    month.month = YearMonth(2026, 3);
    const QList<std::pair<qint64, const char *>> people{{201, "Eva Berger"}, {202, "Max Moser"}, {203, "Lena Auer"}};
    for (int i = 0; i < people.size(); ++i) {
        PlanChange change;
        change.id = QStringLiteral("change-%1").arg(i);
        change.date = kOverviewToday.addDays(i / 2);
        change.at = QDateTime(kOverviewToday.addDays(-1), QTime(9, 30 + i), Qt::UTC);
        change.user = ActivityPerson{people[i].first, QString::fromUtf8(people[i].second)};
        change.station = ActivityStation{kOverviewStation, QStringLiteral("Interne 3 – Kardiologie")};
        change.kind = PlanChangeKind::Entered;
        change.title = QStringLiteral("Dienst eingetragen");
        change.actor = ActivityActor{9, QStringLiteral("Maria Lead"), ActivityActorRole::StationAdmin};
        month.changes << change;
    }
    month.stats = PlanChangeStats::of(month.changes);
    server.on("GET", QStringLiteral("/api/stations/:id/plan-changes"), Reply::json(month.toJson()));

    const MonthPlanDto plan(overviewPlanFields(YearMonth(2026, 3)));
    Json history = Json::array();
    for (const PlanHistoryEntryDto &entry : historyFixtureEntries(plan, {.count = 12}))
        history.push_back(entry.toJson());
    server.on("GET", QStringLiteral("/api/plans/:id/history"), Reply::json(history));

    Json swaps = Json::array();
    int id = 60;
    for (const SwapStatus status : {SwapStatus::Applied, SwapStatus::Rejected, SwapStatus::Declined}) {
        const QDateTime created(kOverviewToday.addDays(-(id - 59)), QTime(8, id - 50), Qt::UTC);
        swaps.push_back(swap_samples::swapRequest(id++, status, created).toJson());
    }
    server.on("GET", QStringLiteral("/api/stations/7/swaps"), Reply::json(swaps));
}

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
        if (!section.listedWhileOpenOnly())
            routes << QStringLiteral("/admin/") + section.id();
    }
    return routes;
}

} // namespace

// Qt refuses a tab order between widgets of two windows with a warning
// (one set before the widgets were placed): the order asked for never applies.
QStringList &refusedTabOrders()
{
    static QStringList lines;
    return lines;
}

QtMessageHandler &passedOnTo()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void watchTabOrders(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("QWidget::setTabOrder")))
        refusedTabOrders() << message;
    if (QtMessageHandler next = passedOnTo())
        next(type, context, message);
}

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

    // No stored account: the sign-in page, whose password road signs in as
    // the member of the first row of the roster fixture (the server takes
    // any address), on a day of its month.
    [[nodiscard]] bool startAtTheSignIn(QSize size)
    {
        FixtureUser user;
        user.id = kRosterFixtureFirstUser;
        user.displayName = QStringLiteral("Anna Gruber");
        m_app->setNow(QDateTime(kRosterFixtureFirstDay.addDays(4), QTime(9, 0)));
        m_app->signIn(user);
        m_app->storeAccounts({});
        const MonthPlanPtr plan = rosterFixturePlan({.people = 8, .groups = 0, .poolPeople = 1});
        m_app->server().on("GET", QStringLiteral("/api/stations/7/plans/2025/3"), HttpTestServer::Reply::json(plan->toJson()));
        const Json me = user.me().toJson();
        m_app->server().on("POST", QStringLiteral("/api/auth/login"),
                           HttpTestServer::Reply::json(Json{{"accessToken", "access-1"},
                                                            {"expiresAt", "2099-01-01T00:00:00Z"},
                                                            {"refreshToken", "refresh-1"},
                                                            {"user", me["user"]}}));
        return m_app->start(QStringLiteral("/login"), size);
    }

    // A key as the window system delivers it, to whatever has the focus.
    void press(Qt::Key key)
    {
        QTest::keyClick(m_app->window()->windowHandle(), key);
    }

    // The sign-in as a keyboard user makes it after a click on "Passwort";
    // returns the grid of the plan it lands on.
    PinnedGridView *signInThroughTheForm()
    {
        QWidget *window = m_app->window();
        QWidget *modes = m_app->waitForScreen(QStringLiteral("loginModeSwitch"));
        if (!modes || !clickText(modes, QStringLiteral("Passwort")))
            return nullptr;
        auto *email = findWidget<QLineEdit>(window, QStringLiteral("loginEmailField"));
        auto *password = findWidget<QLineEdit>(window, QStringLiteral("loginPasswordField"));
        if (!waitUntil([&] { return password && password->isVisible(); }))
            return nullptr;
        for (int step = 0; step < 10 && QApplication::focusWidget() != email; ++step)
            press(Qt::Key_Tab);
        if (QApplication::focusWidget() != email)
            return nullptr;
        QTest::keyClicks(email, QStringLiteral("anna@klinik.at"));
        press(Qt::Key_Tab);
        if (QApplication::focusWidget() != password)
            return nullptr;
        QTest::keyClicks(password, QStringLiteral("geheim"));
        press(Qt::Key_Return);
        auto *grid = qobject_cast<PinnedGridView *>(m_app->waitForScreen(QStringLiteral("roster-grid")));
        if (!grid || !m_app->settle())
            return nullptr;
        return grid;
    }

    // Sweeps the time-off sheet once its whole form is shown, then closes it.
    void sweepTimeOffSheet(const QString &screen)
    {
        QWidget *window = m_app->window();
        auto *form = waitForWidget<TimeOffRequestForm>(window, QStringLiteral("time-off-sheet"));
        QVERIFY2(form, qPrintable(screen));
        // The whole form, not its loading state: the choice, the comment and the submit.
        QVERIFY2(waitForWidget(form, QStringLiteral("time-off-submit")), qPrintable(screen));
        ModalOverlay *sheet = nullptr;
        QVERIFY(waitUntil([&] {
            sheet = ModalOverlay::topmostOverlay(window);
            return sheet && sheet->isAncestorOf(form) && sheet->isVisible();
        }));
        sweep(screen);
        sheet->dismiss();
        QVERIFY(waitForWidgetGone(window, QStringLiteral("time-off-sheet")));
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
        refusedTabOrders().clear();
        passedOnTo() = qInstallMessageHandler(watchTabOrders);
        m_app = std::make_unique<AppFixture>();
        m_findings.clear();
    }
    void cleanup()
    {
        m_app.reset();
        qInstallMessageHandler(passedOnTo());
        QVERIFY2(refusedTabOrders().isEmpty(), qPrintable(QStringLiteral("%1 tab orders refused, the first: %2")
                                                              .arg(refusedTabOrders().size())
                                                              .arg(refusedTabOrders().value(0))));
    }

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

    // The painted lists, each with rows: the station's changes in the log
    // (a table wide, cards narrow), the plan history and the finished swaps.
    void paintedLists_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(400, 700);
    }

    void paintedLists()
    {
        QFETCH(QSize, size);
        const bool wide = size.width() > 700;
        const QString who = QString::fromLatin1(QTest::currentDataTag());
        serveListSamples(m_app->server());
        QVERIFY(startSignedIn(true, size));
        QSet<QString> seen;
        const auto sweepList = [&](const QString &screen, const QString &list) {
            QListView *view = nullptr;
            QVERIFY2(waitUntil([&] {
                         view = findWidget<QListView>(m_app->window(), list);
                         return view && view->isVisible() && view->model() && view->model()->rowCount() > 0;
                     }),
                     qPrintable(list));
            (void)m_app->settle();
            QTest::qWait(0);
            Sweep sweep(m_app->window(), who + u' ' + screen);
            sweep.run();
            m_findings << sweep.findings();
            seen += sweep.listsWithItems();
        };

        m_app->router().go(QStringLiteral("/log"));
        if (!wide) {
            QVERIFY(waitForWidget(m_app->window(), QStringLiteral("log-tab-station")));
            QVERIFY(clickNamed(m_app->window(), QStringLiteral("log-tab-station")));
        }
        sweepList(QStringLiteral("log of the station"),
                  wide ? QStringLiteral("log-station-table-rows") : QStringLiteral("log-station-cards"));
        m_app->router().go(QStringLiteral("/plan/7/2026/3/history"));
        sweepList(QStringLiteral("history"), QStringLiteral("history-list"));
        m_app->router().go(QStringLiteral("/admin/swaps"));
        QVERIFY(waitForWidget(m_app->window(), QStringLiteral("swap-tab-done")));
        QVERIFY(clickNamed(m_app->window(), QStringLiteral("swap-tab-done")));
        sweepList(QStringLiteral("finished swaps"), wide ? QStringLiteral("swap-done-rows") : QStringLiteral("swap-done-list"));
        reportFindings();
        // The sweep met the rows of each list, so it would have found their faults.
        for (const QString &list : {QStringLiteral("Änderungen der Station"), QStringLiteral("Verlauf"),
                                    QStringLiteral("Erledigte Tauschanfragen")})
            QVERIFY2(seen.contains(list), qPrintable(list + QStringLiteral(" was walked without items")));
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

    void textFieldsSelectAfterTheirFocus_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::newRow("Tab into the e-mail field") << "loginEmailField" << int(Qt::Key_Tab);
        QTest::newRow("Tab into the password field") << "loginPasswordField" << int(Qt::Key_Tab);
        QTest::newRow("Return in the e-mail field") << "loginPasswordField" << int(Qt::Key_Return);
    }

    // Written for a bug: Orca said nothing when Tab reached the sign-in's
    // e-mail field. Qt tells of the selection and caret that Tab sets (it
    // selects the text) before it tells of the focus, and Orca took those for
    // the focus arriving unannounced. Tab returns (Qt has told of the focus)
    // before the text is selected; then it is, and typing replaces it.
    void textFieldsSelectAfterTheirFocus()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QVERIFY(m_app->start(QStringLiteral("/password-login"), QSize(1280, 820)));
        QVERIFY(m_app->settle());
        auto *email = findWidget<QLineEdit>(m_app->window(), QStringLiteral("loginEmailField"));
        auto *target = findWidget<QLineEdit>(m_app->window(), field);
        QVERIFY(email && target);
        email->setText(QStringLiteral("anna@klinik.at"));
        target->setText(QStringLiteral("geheim-Passwort1"));
        if (key == Qt::Key_Return) {
            email->setFocus(Qt::TabFocusReason);
        } else {
            // From the stop before it.
            const QList<QWidget *> stops = tabStops(m_app->window());
            const qsizetype at = stops.indexOf(target);
            QVERIFY(at > 0);
            stops.at(at - 1)->setFocus(Qt::TabFocusReason);
        }
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != target);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY(!target->hasSelectedText());
        QTRY_COMPARE(target->selectionLength(), int(target->text().size()));
        QTest::keyClicks(target, QStringLiteral("neu"));
        QCOMPARE(target->text(), QStringLiteral("neu"));
    }

    // Written for bugs: on the plan Tab reached the grid before the month
    // navigation drawn above it, then went from the month straight to the
    // grid past the status row; in the administration the section's cards
    // came before the menu. Each Tab moves the focus once.
    // Written for a bug: after a sign-in through the form, Tab into the grid
    // and the arrow keys, a screen reader heard the row's person at most, and
    // Right as the first key took the focus out to the navigation rail.
    // Each arrow key tells of the new cell, by its name, from the first on,
    // and the focus stays in the grid.
    void gridCellsSpeakAfterASignInThroughTheForm_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Down first") << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left};
        QTest::newRow("Right first") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left};
    }

    void gridCellsSpeakAfterASignInThroughTheForm()
    {
        QFETCH(QList<int>, keys);
        HeardEvents heard;
        QVERIFY(startAtTheSignIn(QSize(1280, 820)));
        PinnedGridView *grid = signInThroughTheForm();
        QVERIFY(grid);
        for (int step = 0; step < 80 && QApplication::focusWidget() != grid; ++step)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        QAccessibleInterface *table = accessibleOf(grid);
        QVERIFY(table && table->tableInterface());
        QString before;
        for (const int key : keys) {
            heard.clear();
            press(Qt::Key(key));
            const QString keyName = QKeySequence(key).toString();
            QAccessibleInterface *now = accessibleOf(QApplication::focusWidget());
            QVERIFY2(QApplication::focusWidget() == grid,
                     qPrintable(keyName + QStringLiteral(" took the focus to ")
                                + (now ? describe(now) : QStringLiteral("nothing"))));
            // What a screen reader asks the table for: its focused cell, by name.
            QAccessibleInterface *cell = nullptr;
            QVERIFY2(waitUntil([&] {
                         cell = table->focusChild();
                         return cell && cell->role() == QAccessible::Cell && cell->state().focused;
                     }),
                     qPrintable(keyName + QStringLiteral(": the table has no focused cell")));
            const QString name = cell->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty() && name != before, qPrintable(keyName + QStringLiteral(": ") + name));
            // The bridge hears the focus land on that cell, focused and named so then.
            QVERIFY2(waitUntil([&] {
                         const HeardEvent focus = heard.lastFocus();
                         return focus.role == QAccessible::Cell && focus.focused && focus.name == name;
                     }),
                     qPrintable(keyName + QStringLiteral(": the last focus event went to '") + heard.lastFocus().name
                                + QStringLiteral("'")));
            before = name;
        }
    }

    // Written for bugs: after a click on "Passwort" the first Tab said
    // nothing, and after Return in the password field nothing told that the
    // plan had opened, nor did the first Tab there. Each key lands the focus
    // on a named control (the plan's arrival: the branch's own item).
    void everyKeyOfTheSignInLandsOnANamedControl()
    {
        QVERIFY(startAtTheSignIn(QSize(1280, 820)));
        QWidget *modes = m_app->waitForScreen(QStringLiteral("loginModeSwitch"));
        QVERIFY(modes);
        QVERIFY(clickText(modes, QStringLiteral("Passwort")));
        auto *email = findWidget<QLineEdit>(m_app->window(), QStringLiteral("loginEmailField"));
        auto *password = findWidget<QLineEdit>(m_app->window(), QStringLiteral("loginPasswordField"));
        QVERIFY(waitUntil([&] { return password && password->isVisible(); }));
        QStringList path;
        const auto landed = [&](const QString &key) {
            QWidget *now = QApplication::focusWidget();
            QAccessibleInterface *iface = accessibleOf(now);
            path << key + QStringLiteral(" → ") + (iface ? describe(iface) : QStringLiteral("nothing"));
            return iface && now->isVisible() && !iface->text(QAccessible::Name).isEmpty();
        };
        QWidget *before = QApplication::focusWidget();
        for (int step = 0; step < 6 && QApplication::focusWidget() != email; ++step) {
            press(Qt::Key_Tab);
            QVERIFY2(landed(QStringLiteral("Tab")) && QApplication::focusWidget() != before, qPrintable(path.join(u'\n')));
            before = QApplication::focusWidget();
        }
        QCOMPARE(QApplication::focusWidget(), email);
        QTest::keyClicks(email, QStringLiteral("anna@klinik.at"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), password);
        QTest::keyClicks(password, QStringLiteral("geheim"));
        press(Qt::Key_Return);
        QVERIFY(m_app->waitForScreen(QStringLiteral("roster-grid")));
        // The plan's arrival: its own item in the navigation.
        QVERIFY2(waitUntil([&] {
                     QWidget *now = QApplication::focusWidget();
                     return now && accessibleName(now).startsWith(QStringLiteral("Dienstplan"));
                 }),
                 qPrintable(QStringLiteral("after Return: ") + accessibleName(QApplication::focusWidget())));
        QVERIFY(landed(QStringLiteral("Return")));
        before = QApplication::focusWidget();
        press(Qt::Key_Tab);
        QVERIFY2(landed(QStringLiteral("Tab")) && QApplication::focusWidget() != before, qPrintable(path.join(u'\n')));
    }

    void tabFollowsTheReadingOrder_data()
    {
        QTest::addColumn<QString>("location");
        // In reading order: accessible names, or #objectName of the stop or a widget around it.
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<QSize>("size");
        QTest::newRow("plan: header, month, status row, grid")
            << "/plan"
            << QStringList{QStringLiteral("Vorheriger Monat"),   QStringLiteral("Nächster Monat"),
                           QStringLiteral("Benachrichtigungen"), QStringLiteral("#open-history"),
                           QStringLiteral("#status-IN_REVIEW"),  QStringLiteral("#plan-menu"),
                           QStringLiteral("#writing-skip-1"),    QStringLiteral("#writing-skip-2"),
                           QStringLiteral("#roster-grid")}
            << QSize(1280, 820);
        // Written for a bug: at 400 the month came before the header, and the
        // plan after the navigation bar below it.
        QTest::newRow("plan at 400: header, month, grid, navigation")
            << "/plan"
            << QStringList{QStringLiteral("Benachrichtigungen"), QStringLiteral("Vorheriger Monat"),
                           QStringLiteral("Nächster Monat"), QStringLiteral("#roster-grid"),
                           QStringLiteral("#nav-/plan")}
            << QSize(400, 700);
        QTest::newRow("administration: menu before section")
            << "/admin/shift-types"
            << QStringList{QStringLiteral("Bereich suchen"), QStringLiteral("#admin-section-card")} << QSize(1280, 820);
    }

    void tabFollowsTheReadingOrder()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, stops);
        QFETCH(QSize, size);
        QVERIFY(startSignedIn(true, size));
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

    void ownTimeOffForms_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 820);
        QTest::newRow("narrow") << QSize(400, 700);
    }

    // The member's own time-off and vacation sheets, opened from a day of
    // "Meine Dienste" (its side panel when wide, its day page when narrow).
    void ownTimeOffForms()
    {
        QFETCH(QSize, size);
        using namespace time_off_plan_samples;
        const QString who = QStringLiteral("member, ") + QString::fromLatin1(QTest::currentDataTag());
        FixtureUser user;
        user.id = kMe;
        user.stations = {{kStation, QStringLiteral("Chirurgie 2"), StationRole::Employee}};
        m_app->signIn(user);
        m_app->setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        MyShiftDto monday;
        monday.planId = 12;
        monday.stationId = kStation;
        monday.stationName = QStringLiteral("Chirurgie 2");
        monday.date = kMonday;
        monday.code = QStringLiteral("F");
        monday.shiftTypeId = 1;
        monday.name = QStringLiteral("Frühdienst");
        monday.category = ShiftCategory::Day;
        monday.start = LocalTime(7, 0);
        monday.end = LocalTime(15, 30);
        monday.workMinutes = 480;
        monday.planStatus = PlanStatus::Released;
        m_app->server().on("GET", QStringLiteral("/api/me/shifts"),
                           HttpTestServer::Reply::json(Json::array({monday.toJson()})));
        m_app->server().on("GET", kPlanPath, HttpTestServer::Reply::json(planWith(Entry::Day, kMe, kMonday).toJson()));
        m_app->server().on("GET", QStringLiteral("/api/organizations/3/users/100/accounts"),
                           HttpTestServer::Reply::json(accountsJson({balance(QStringLiteral("NACHT_GUT"), true, true, 600)})));
        QVERIFY(m_app->start(QStringLiteral("/my-shifts?date=2025-03-10"), size));
        for (const QString &action : {QStringLiteral("my-shift-time-off"), QStringLiteral("my-shift-vacation")}) {
            QWidget *card = m_app->waitForScreen(action);
            QVERIFY2(card, qPrintable(action));
            QVERIFY(click(card));
            sweepTimeOffSheet(who + u' ' + action);
            if (QTest::currentTestFailed())
                return;
        }
        reportFindings();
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
            sweepTimeOffSheet(who + (vacation ? QStringLiteral(" vacation") : QStringLiteral(" time off")));
            if (QTest::currentTestFailed())
                return;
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

        // A member's profile in the station team (its form once set up
        // its Tab order among its fields; the sweep's cleanup fails on a refused one).
        m_app->router().go(QStringLiteral("/admin/team"));
        QWidget *tile = nullptr;
        QVERIFY(waitUntil([&] {
            for (QWidget *w : m_app->window()->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^station-member-tile-\\d+$")))) {
                if (w->isVisible())
                    tile = w;
            }
            return tile != nullptr;
        }));
        const QString memberId = tile->objectName().section(u'-', 3);
        QVERIFY(click(tile));
        QVERIFY(m_app->waitForScreen(QStringLiteral("member-form-") + memberId));
        sweep(who + QStringLiteral(" member profile"));
        while (ModalOverlay *top = ModalOverlay::topmostOverlay(m_app->window()))
            top->dismiss();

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
