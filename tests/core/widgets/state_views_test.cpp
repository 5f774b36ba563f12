/*
 * Exercises the widgets that take the place of a screen's content or lie over it: the loading,
 * data and error views, snack bars, adaptive sheets and the confirm and comment dialogs. Before
 * each test init makes a new provider scope and a visible window; cleanup resets the shared delays
 * and destroys both. A provider scripted through global variables ends its builds the way a test
 * asks, which drives the views from loading to data or error. Callbacks append to local lists, so
 * both the number and the order of answers are checked. Deletions, layouts and timers finish in
 * the event loop, which is why many checks wait instead of comparing at once.
 */
#include "core/api/api_exception.h"
#include "core/api/server_address.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "support/discard_question.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <exception>
#include <memory>
#include <stdexcept>

using StringValues = QList<AsyncValue<QString>>;
// These types travel through QVariant as test data columns. The macro specialises a Qt template
// and therefore has to stand outside the namespace below.
Q_DECLARE_METATYPE(AsyncValue<QString>)
Q_DECLARE_METATYPE(AsyncValueViewBase::Shown)

namespace state_views_test {

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// How the test provider's next builds end; one entry per build, the last repeats.
enum class Outcome { Data, AccountChanged, NotFound };
// Globals, because the provider is a namespace constant whose lambda captures nothing. A test must
// fill the list before the first build starts; init empties it again.
QList<Outcome> g_outcomes;
int g_builds = 0;

// An empty list always means data. Otherwise the build number picks the entry, clamped to the last
// one: with {NotFound, Data}, build 0 fails, build 1 succeeds, and build 2 would still use index
// 1.
const FutureProvider<QString> greetingProvider("greeting", [](Ref) -> QCoro::Task<QString> {
    const Outcome outcome = g_outcomes.isEmpty() ? Outcome::Data
                                                 : g_outcomes.at(qMin<qsizetype>(g_builds, g_outcomes.size() - 1));
    // Counted before the first suspension, so the number covers builds that have started, finished
    // or not.
    ++g_builds;
    // The pause hands control back to the event loop, so a view is really seen loading before the
    // outcome arrives.
    co_await QCoro::sleepFor(20ms);
    if (outcome == Outcome::AccountChanged)
        throw ApiException::accountChanged();
    if (outcome == Outcome::NotFound)
        throw ApiException::fromResponse(404, QString());
    co_return QStringLiteral("Hallo Station 3");
});

// Returns an exception that carries the given one nested inside, as code does that catches and
// rethrows with context. The pointer must not be null, since rethrowing a null exception_ptr is
// undefined.
std::exception_ptr wrapped(std::exception_ptr inner)
{
    try {
        try {
            std::rethrow_exception(inner);
        } catch (...) {
            // Has to run inside the handler, because it is the exception being handled that gets
            // nested into the new one.
            std::throw_with_nested(std::runtime_error("provider failed"));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Not reached, since the try block always throws; it gives the function a return on its last
    // path.
    return nullptr;
}

// Content that reports how tall it wants to be.
class TallContent final : public QWidget {
public:
    // The height is only a hint, not a minimum, so a sheet is free to cap the content and scroll
    // it.
    explicit TallContent(int height) : m_height(height) {}
    [[nodiscard]] QSize sizeHint() const override { return {300, m_height}; }

private:
    int m_height;
};

// Text that wraps onto one more line when it gets less than its full width.
class RewrappingText final : public QWidget {
public:
    explicit RewrappingText(int fullWidth) : m_fullWidth(fullWidth)
    {
        // Layouts ask for a height per width only if the widget announces it, so both the policy
        // and hasHeightForWidth say so.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // One pixel decides: with a full width of 368, a width of 368 needs 400 in height and 367
    // already needs 420. Space taken by a scroll bar therefore shows up as 20 more pixels.
    [[nodiscard]] int heightForWidth(int width) const override { return width >= m_fullWidth ? 400 : 420; }
    [[nodiscard]] QSize sizeHint() const override { return {300, 400}; }

private:
    int m_fullWidth;
};

} // namespace

// Window and scope are renewed for each test and for each data row, so no provider value or open
// overlay carries over.
class StateViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void asyncValueViewShowsLoadingThenData();
    void asyncValueViewShowsErrorAndRetries();
    void accountChangedReloadsOnceInsteadOfShowingAnError();
    void reloadHolderDoesNothingAfterTheViewIsGone();
    void errorViewPicksIconTitleAndText_data();
    void errorViewPicksIconTitleAndText();
    void asyncValueViewFollowsItsStates_data();
    void asyncValueViewFollowsItsStates();

    void snackBarReplacesTheCurrentOne();
    void snackBarClosesByItselfAndShowsPlainText();
    void accountChangedNeverReachesASnackBar();

    void adaptiveSheetForms_data();
    void adaptiveSheetForms();
    void adaptiveSheetReturnsItsValue();
    void adaptiveSheetOfAGoneScreenReportsNothing();
    void adaptiveSheetFollowsItsContent_data();
    void adaptiveSheetFollowsItsContent();

    void confirmDialogAnswers_data();
    void confirmDialogAnswers();
    void commentDialogNeedsAComment();
    void commentDialogWithoutRequirementReturnsEmptyText();
    void commentDialogDismissedGivesNothing();

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ProviderScope> m_scope;
};

void StateViewsTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so that the theme outlives the windows of all tests.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void StateViewsTest::init()
{
    // Must come before any view watches the provider, or a build would still follow the script of
    // the previous test.
    g_outcomes.clear();
    g_builds = 0;
    m_scope = std::make_unique<ProviderScope>();
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("window"));
    m_window->resize(1000, 700);
    auto *layout = new QVBoxLayout(m_window.get());
    // Without margins the content fills the window to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    m_window->show();
    // A failure here makes Qt Test skip the test function, so the tests can rely on a visible
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Runs after a failed test as well. Both delays are static settings that outlive a window, so a
// shortened one would change the timing of later tests if it were not reset here.
void StateViewsTest::cleanup()
{
    SnackBar::setDisplayTime(4000ms);
    ErrorView::setAccountChangedReloadDelay(300ms);
    // The window goes first because its views watch providers in the scope; the other order would
    // leave them watching a scope that is gone.
    m_window.reset();
    m_scope.reset();
}

void StateViewsTest::asyncValueViewShowsLoadingThenData()
{
    int builderCalls = 0;
    auto *view = AsyncValueView<QString>::watching(
        *m_scope, greetingProvider,
        [&builderCalls](const QString &text, QWidget *current) -> QWidget * {
            ++builderCalls;
            // The cast gives null both for no widget and for one of another type. The first value
            // therefore creates the label, and later ones only change its text.
            if (auto *label = qobject_cast<QLabel *>(current)) {
                label->setText(text);
                return label;
            }
            auto *label = new QLabel(text);
            label->setObjectName(QStringLiteral("greeting"));
            return label;
        },
        m_window.get(), QStringLiteral("Plan wird geladen …"));
    m_window->layout()->addWidget(view);

    // Can be compared at once: the provider is still in its 20 ms pause when the view has been
    // built.
    QCOMPARE(view->shown(), AsyncValueViewBase::Shown::Loading);
    auto *loading = findWidget(m_window.get(), QStringLiteral("loading-view"));
    QVERIFY(loading);
    QCOMPARE(loading->accessibleName(), QStringLiteral("Plan wird geladen …"));
    // The loading text is there for screen readers only; on the screen it must not appear as text.
    QVERIFY(!findByText(m_window.get(), QStringLiteral("Plan wird geladen …")));

    QTRY_COMPARE(view->shown(), AsyncValueViewBase::Shown::Data);
    QCOMPARE(visibleText(findWidget(m_window.get(), QStringLiteral("greeting"))), QStringLiteral("Hallo Station 3"));
    // One value means one call of the builder; a second call would mean the same data was rendered
    // twice.
    QCOMPARE(builderCalls, 1);
    // The loading view may outlast the switch to data for a moment, so its removal is waited for.
    QTRY_VERIFY(!findWidget(m_window.get(), QStringLiteral("loading-view")));
}

void StateViewsTest::asyncValueViewShowsErrorAndRetries()
{
    // The first build fails and the next succeeds, so reaching the data takes exactly one retry.
    g_outcomes = {Outcome::NotFound, Outcome::Data};
    auto *view = AsyncValueView<QString>::watching(
        *m_scope, greetingProvider, [](const QString &text, QWidget *) { return new QLabel(text); }, m_window.get());
    m_window->layout()->addWidget(view);

    QTRY_COMPARE(view->shown(), AsyncValueViewBase::Shown::Error);
    QVERIFY(waitForText(m_window.get(), QStringLiteral("Laden fehlgeschlagen")));
    // The expected text comes from describeError itself, so the test checks that the view uses it
    // without fixing the wording.
    QVERIFY(waitForText(m_window.get(), describeError(std::make_exception_ptr(ApiException::fromResponse(404, {})))));
    // Still one build: an ordinary error waits for the user and does not reload by itself.
    QCOMPARE(g_builds, 1);

    QVERIFY(clickText(m_window.get(), QStringLiteral("Erneut versuchen")));
    QTRY_COMPARE(view->shown(), AsyncValueViewBase::Shown::Data);
    QCOMPARE(g_builds, 2);
    QVERIFY(waitForText(m_window.get(), QStringLiteral("Hallo Station 3")));
}

void StateViewsTest::accountChangedReloadsOnceInsteadOfShowingAnError()
{
    g_outcomes = {Outcome::AccountChanged, Outcome::Data};
    QList<AsyncValueViewBase::Shown> shown;
    auto *view = AsyncValueView<QString>::watching(
        *m_scope, greetingProvider, [](const QString &text, QWidget *) { return new QLabel(text); }, m_window.get());
    // Connected after the view was created, so the first loading state is missing from the list
    // and Error is its first entry.
    connect(view, &AsyncValueViewBase::stateShown, this, [&shown](AsyncValueViewBase::Shown s) { shown << s; });
    m_window->layout()->addWidget(view);

    // This state lasts no longer than the reload delay, so the checks up to the next wait have to
    // fit into it.
    QTRY_COMPARE(view->shown(), AsyncValueViewBase::Shown::Error);
    auto *error = findWidget<ErrorView>(m_window.get(), QStringLiteral("error-view"));
    QVERIFY(error);
    // No empty state means no icon, heading or retry button. The reload holder takes their place
    // and starts the reload on its own.
    QVERIFY(!error->emptyState());
    QVERIFY(error->reloadHolder());
    QVERIFY(!findByText(m_window.get(), QStringLiteral("Das Konto wurde gewechselt – bitte neu laden.")));
    QVERIFY(!findByText(m_window.get(), QStringLiteral("Erneut versuchen")));

    QTRY_COMPARE(view->shown(), AsyncValueViewBase::Shown::Data);
    // Two builds in all: the failed one and a single automatic reload.
    QCOMPARE(g_builds, 2);
    QCOMPARE(shown, (QList{AsyncValueViewBase::Shown::Error, AsyncValueViewBase::Shown::Loading,
                           AsyncValueViewBase::Shown::Data}));
}

void StateViewsTest::reloadHolderDoesNothingAfterTheViewIsGone()
{
    // Short, so that the later wait of 150 ms covers the delay several times over.
    ErrorView::setAccountChangedReloadDelay(20ms);
    int reloads = 0;
    auto *gone = new ErrorView(std::make_exception_ptr(ApiException::accountChanged()), [&reloads] { ++reloads; },
                               {}, m_window.get());
    m_window->layout()->addWidget(gone);
    gone->show();
    // Deleted before its delay has run out. A timer that survived the view would call the reload
    // function of a screen that no longer exists.
    delete gone;

    auto *hidden = new ErrorView(std::make_exception_ptr(ApiException::accountChanged()), [&reloads] { ++reloads; },
                                 {}, m_window.get());
    m_window->layout()->addWidget(hidden);
    hidden->show();
    // Still alive but hidden: a view nobody sees must not start a reload either.
    hidden->hide();

    // Well past the delay, by a timer of its own.
    QTimer probe;
    probe.setSingleShot(true);
    QSignalSpy probed(&probe, &QTimer::timeout);
    probe.start(150ms);
    QVERIFY(probed.wait(2000));
    QCOMPARE(reloads, 0);
    // Separates "never fired" from "fired without effect", which the counter alone could not tell
    // apart.
    QVERIFY(!hidden->reloadHolder()->hasFired());

    // The counter-check: a visible view does reload with the same settings, so the zero above is
    // not due to a delay that never ends.
    auto *shown = new ErrorView(std::make_exception_ptr(ApiException::accountChanged()), [&reloads] { ++reloads; },
                                {}, m_window.get());
    m_window->layout()->addWidget(shown);
    shown->show();
    QTRY_COMPARE(reloads, 1);
    // Another 100 ms, five times the delay, shows that the reload does not repeat.
    probe.start(100ms);
    QVERIFY(probed.wait(2000));
    QCOMPARE(reloads, 1);
}

void StateViewsTest::errorViewPicksIconTitleAndText_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("title");
    // The icon is stored as an int, and the test converts the view's icon the same way before
    // comparing.
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("expectedTitle");

    const auto network = std::make_exception_ptr(ApiException::network(nullptr));
    const auto timeout = std::make_exception_ptr(ApiException::timeout(nullptr));
    const auto forbidden = std::make_exception_ptr(ApiException::fromResponse(403, QString()));
    const auto server = std::make_exception_ptr(ApiException::fromResponse(500, QString()));
    const auto plain = std::make_exception_ptr(std::runtime_error("kaputt"));
    QTest::newRow("connection failure") << network << QString() << int(Icon::CloudOff)
                                        << QStringLiteral("Keine Verbindung");
    QTest::newRow("time-out") << timeout << QString() << int(Icon::CloudOff) << QStringLiteral("Keine Verbindung");
    QTest::newRow("forbidden") << forbidden << QString() << int(Icon::Lock)
                               << QStringLiteral("Laden fehlgeschlagen");
    // Forbidden and other failures share the same title, so the lock is what shows that the nested
    // exception was found; without unwrapping, the general error icon would appear.
    QTest::newRow("wrapped forbidden") << wrapped(forbidden) << QString() << int(Icon::Lock)
                                       << QStringLiteral("Laden fehlgeschlagen");
    // The server may be there: neither reads as a missing connection.
    QTest::newRow("certificate not verified")
        << std::make_exception_ptr(ApiException::insecureConnection(nullptr)) << QString() << int(Icon::Shield)
        << QStringLiteral("Verbindung nicht geprüft");
    // No response stands behind this one: the status is 0, and the error code is what selects the
    // icon and title.
    QTest::newRow("plain http elsewhere")
        << std::make_exception_ptr(ApiException(0, QStringLiteral("INSECURE_SERVER"), httpsRequiredMessage()))
        << QString() << int(Icon::LockOpen) << QStringLiteral("Unverschlüsselter Server");
    QTest::newRow("server error") << server << QString() << int(Icon::Error)
                                  << QStringLiteral("Laden fehlgeschlagen");
    // A title given by the caller replaces the default heading, while the icon still follows the
    // error.
    QTest::newRow("other failure, own title") << plain << QStringLiteral("Dienstplan nicht geladen")
                                              << int(Icon::Error)
                                              << QStringLiteral("Dienstplan nicht geladen");
}

void StateViewsTest::errorViewPicksIconTitleAndText()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, expectedTitle);

    // Neither laid out nor shown: the icon, title and message are fixed by the constructor and can
    // be read straight away.
    auto *view = new ErrorView(error, [] {}, title, m_window.get());
    QVERIFY(view->emptyState());
    QCOMPARE(int(view->emptyState()->icon()), icon);
    QCOMPARE(view->emptyState()->title(), expectedTitle);
    // The message describes the innermost error, so the wrapped row must not show the text of the
    // outer runtime_error.
    QCOMPARE(view->emptyState()->message(), describeError(unwrapError(error)));
    QVERIFY(!view->emptyState()->message().isEmpty());
    QCOMPARE(visibleText(view->emptyState()->actionButton()), QStringLiteral("Erneut versuchen"));
}

// Each row feeds its states to one view in order, and only the final picture is compared. A
// loading or error value can carry earlier data as its argument, which is what the rows about
// keeping data rely on.
void StateViewsTest::asyncValueViewFollowsItsStates_data()
{
    using Shown = AsyncValueViewBase::Shown;
    using V = AsyncValue<QString>;
    QTest::addColumn<bool>("keepDataOnError");
    QTest::addColumn<bool>("emptyFirst");
    QTest::addColumn<StringValues>("states");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("text");     // the data shown, or the error view's heading
    QTest::addColumn<bool>("inPlace");     // the data widget of the first data is still the one shown
    QTest::addColumn<bool>("refreshLine");

    const auto notFound = std::make_exception_ptr(ApiException::fromResponse(404, {}));
    const auto accountChanged = std::make_exception_ptr(ApiException::accountChanged());
    const QString a = QStringLiteral("Plan März");
    const QString b = QStringLiteral("Plan April");

    QTest::newRow("loading: the set skeleton") << false << false << StringValues{V::loading()} << Shown::Loading
                                               << QString() << false << false;
    // The view stays in the data state: loading with a previous value adds just the refresh line
    // and must not bring the skeleton back.
    QTest::newRow("a reload keeps the data in place under the line")
        << false << false << StringValues{V::data(a), V::loading(a)} << Shown::Data << a << true << true;
    QTest::newRow("the reloaded data replaces the value, the line goes")
        << false << false << StringValues{V::data(a), V::loading(a), V::data(b)} << Shown::Data << b << true << false;
    QTest::newRow("a failed reload shows the error with the screen's heading")
        << false << false << StringValues{V::data(a), V::error(notFound, a)} << Shown::Error
        << QStringLiteral("Plan nicht geladen") << false << false;
    // The label from the first data survives both steps, and the refresh line goes because the
    // reload has ended, even though it failed.
    QTest::newRow("a failed reload keeps the data when asked")
        << true << false << StringValues{V::data(a), V::loading(a), V::error(notFound, a)} << Shown::Data << a << true
        << false;
    // Keeping is switched on here and still loses: the old data belongs to another account. No
    // heading is expected, hence the empty text.
    QTest::newRow("an account change never keeps the data")
        << true << false << StringValues{V::data(a), V::error(accountChanged, a)} << Shown::Error << QString() << false
        << false;
    QTest::newRow("a failure without data shows the error also when keeping")
        << true << false << StringValues{V::loading(), V::error(notFound)} << Shown::Error
        << QStringLiteral("Plan nicht geladen") << false << false;
    QTest::newRow("data after the screen's empty state") << false << true << StringValues{V::loading(), V::data(a)}
                                                         << Shown::Data << a << true << false;
    // The list is empty, so setValue is never called and the state set by showEmpty has to last.
    QTest::newRow("the empty state stays until a value comes") << false << true << StringValues{} << Shown::Empty
                                                               << QString() << false << false;
}

void StateViewsTest::asyncValueViewFollowsItsStates()
{
    using Shown = AsyncValueViewBase::Shown;
    QFETCH(bool, keepDataOnError);
    QFETCH(bool, emptyFirst);
    QFETCH(StringValues, states);
    QFETCH(Shown, shown);
    QFETCH(QString, text);
    QFETCH(bool, inPlace);
    QFETCH(bool, refreshLine);

    // Ten seconds is far longer than the test runs, so the account change row is compared before
    // any reload starts.
    ErrorView::setAccountChangedReloadDelay(10s);
    // Built without a provider: the test sets the values by hand, and the retry function does
    // nothing.
    auto *view = new AsyncValueView<QString>(
        [](const QString &value, QWidget *current) -> QWidget * {
            auto *label = qobject_cast<QLabel *>(current);
            if (!label)
                label = new QLabel;
            label->setObjectName(QStringLiteral("value"));
            label->setText(value);
            return label;
        },
        [] {}, m_window.get());
    view->setSkeleton(SkeletonVariant::Roster);
    view->setErrorTitle(QStringLiteral("Plan nicht geladen"));
    view->setStateNames(QStringLiteral("plan-loading"), QStringLiteral("plan-error"));
    view->setKeepDataOnError(keepDataOnError);
    view->setShowsRefreshLine(true);
    m_window->layout()->addWidget(view);

    if (emptyFirst) {
        view->showEmpty(new EmptyState(Icon::CalendarMonth, QStringLiteral("Noch keine Station")));
        QCOMPARE(view->shown(), Shown::Empty);
        QVERIFY(qobject_cast<EmptyState *>(view->currentWidget()));
    }
    // A QPointer turns null when the widget is deleted. A raw pointer could match a new label that
    // happens to get the same address.
    QPointer<QWidget> firstData;
    for (const AsyncValue<QString> &state : states) {
        view->setValue(state);
        // Remembers the widget of the first data only, so a label rebuilt by a later value is
        // noticed in the comparison below.
        if (!firstData && view->shown() == Shown::Data)
            firstData = view->currentWidget();
    }

    QCOMPARE(view->shown(), shown);
    QCOMPARE(view->isRefreshLineShown(), refreshLine);
    switch (shown) {
    case Shown::Loading: {
        auto *loading = qobject_cast<LoadingView *>(view->currentWidget());
        QVERIFY(loading);
        QCOMPARE(loading->variant(), SkeletonVariant::Roster);
        QCOMPARE(loading->objectName(), QStringLiteral("plan-loading"));
        break;
    }
    case Shown::Data:
        QCOMPARE(qobject_cast<QLabel *>(view->currentWidget())->text(), text);
        // Expected false only in principle: the rows that end in data all want the first label
        // reused.
        QCOMPARE(view->currentWidget() == firstData.data(), inPlace);
        break;
    case Shown::Error: {
        auto *error = qobject_cast<ErrorView *>(view->currentWidget());
        QVERIFY(error);
        QCOMPARE(error->objectName(), QStringLiteral("plan-error"));
        // The account change shows the reload holder, never a heading.
        QCOMPARE(error->emptyState() ? error->emptyState()->title() : QString(), text);
        break;
    }
    case Shown::Empty:
    case Shown::Nothing: break;
    }
    // What was replaced leaves the view.
    QTRY_COMPARE(view->findChildren<QWidget *>(QStringLiteral("value"), Qt::FindDirectChildrenOnly).size(),
                 shown == Shown::Data ? 1 : 0);
}

void StateViewsTest::snackBarReplacesTheCurrentOne()
{
    // Each message goes through the window, which has at most one current bar.
    showInfoSnackBar(m_window.get(), QStringLiteral("Gespeichert"));
    SnackBar *first = SnackBar::current(m_window.get());
    QVERIFY(first);
    QCOMPARE(first->text(), QStringLiteral("Gespeichert"));
    // Needed because the first bar is deleted while the test still asks about it.
    QPointer<SnackBar> firstGuard(first);

    showInfoSnackBar(m_window.get(), QStringLiteral("Dienst gelöscht"));
    SnackBar *second = SnackBar::current(m_window.get());
    QVERIFY(second && second != first);
    QCOMPARE(second->text(), QStringLiteral("Dienst gelöscht"));
    // Right after the change the old bar is either deleted or hidden, so two messages are never
    // seen together; the deletion itself may follow later.
    QVERIFY(!firstGuard || !firstGuard->isVisible());
    QTRY_VERIFY(!firstGuard);
    QCOMPARE(m_window->findChildren<SnackBar *>().size(), 1);

    // It floats at the bottom, inside the window.
    QVERIFY(m_window->rect().contains(second->geometry()));
    // QRect::bottom() is the last row inside the rectangle. In a window 700 high a gap of 16 puts
    // it at 700 - 16 - 1 = 683.
    QCOMPARE(second->geometry().bottom(), m_window->height() - 16 - 1);
}

void StateViewsTest::snackBarClosesByItselfAndShowsPlainText()
{
    SnackBar::setDisplayTime(50ms);
    showErrorMessage(m_window.get(), QStringLiteral("<b>Fehler</b> vom Server"));
    SnackBar *bar = SnackBar::current(m_window.get());
    QVERIFY(bar);
    auto *text = findWidget<QLabel>(bar, QStringLiteral("snack-bar-text"));
    QVERIFY(text);
    // Server text may contain markup. As plain text the tags appear literally and are not
    // interpreted.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), QStringLiteral("<b>Fehler</b> vom Server"));
    QVERIFY(findWidget(bar, QStringLiteral("snack-bar-icon")));
    QTRY_VERIFY(!SnackBar::current(m_window.get()));

    SnackBarMessage persistent;
    persistent.text = QStringLiteral("Gespeichert – 1 Warnung");
    persistent.actionLabel = QStringLiteral("Details");
    persistent.persistent = true;
    int actions = 0;
    persistent.action = [&actions] { ++actions; };
    showSnackBar(m_window.get(), persistent);
    QTimer probe;
    QSignalSpy probed(&probe, &QTimer::timeout);
    // The common display time is still 50 ms, so a bar that is there after 150 ms has really
    // ignored it.
    probe.start(150ms);
    QVERIFY(probed.wait(2000));
    QVERIFY(SnackBar::current(m_window.get()));
    QVERIFY(clickText(m_window.get(), QStringLiteral("Details")));
    QCOMPARE(actions, 1);
    // Using the action closes even a persistent bar, and at once, without waiting for the event
    // loop.
    QVERIFY(!SnackBar::current(m_window.get()));

    // A message's own duration wins over the common one.
    SnackBar::setDisplayTime(60s);
    SnackBarMessage timed;
    timed.text = QStringLiteral("Dienst eingestellt");
    timed.duration = 50ms;
    showSnackBar(m_window.get(), timed);
    QVERIFY(SnackBar::current(m_window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!SnackBar::current(m_window.get()), 2000);
    SnackBar::setDisplayTime(50ms);
}

void StateViewsTest::accountChangedNeverReachesASnackBar()
{
    showInfoSnackBar(m_window.get(), QStringLiteral("Gespeichert"));
    SnackBar *shown = SnackBar::current(m_window.get());
    showErrorSnackBar(m_window.get(), std::make_exception_ptr(ApiException::accountChanged()));
    // The same pointer means the earlier message was left standing: no new bar replaced it and
    // nothing closed it.
    QCOMPARE(SnackBar::current(m_window.get()), shown);
    // Recognised by its kind, not its words: also when passed on wrapped.
    try {
        try {
            throw ApiException::accountChanged();
        } catch (...) {
            std::throw_with_nested(std::runtime_error("reload"));
        }
    } catch (...) {
        // The nested exception exists only inside this handler, so it is passed on from here.
        showErrorSnackBar(m_window.get(), std::current_exception());
    }
    QCOMPARE(SnackBar::current(m_window.get()), shown);
    // A text is only a text: the same words from elsewhere are shown.
    showErrorMessage(m_window.get(), QStringLiteral("Das Konto wurde gewechselt – bitte neu laden."));
    QVERIFY(SnackBar::current(m_window.get()) != shown);
    showInfoSnackBar(m_window.get(), QStringLiteral("Gespeichert"));
    shown = SnackBar::current(m_window.get());

    const auto conflict = std::make_exception_ptr(ApiException::fromResponse(409, QString()));
    showErrorSnackBar(m_window.get(), conflict);
    // The counter-check: another API error does replace the bar, so the function does not swallow
    // errors in general.
    QVERIFY(SnackBar::current(m_window.get()) != shown);
    QCOMPARE(SnackBar::current(m_window.get())->text(), describeError(conflict));
}

// 839 and 840 sit on both sides of the wide limit. A content height of 3000 is more than the 700
// of the window and forces the cap, while 200 fits.
void StateViewsTest::adaptiveSheetForms_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("scrollable");
    QTest::addColumn<bool>("dialog");

    QTest::newRow("839 is narrow: bottom sheet") << 839 << 600 << 200 << true << false;
    QTest::newRow("840 is wide: dialog") << 840 << 600 << 200 << true << true;
    QTest::newRow("tall sheet is capped at 92 %") << 600 << 600 << 3000 << true << false;
    QTest::newRow("tall fixed sheet is capped at 92 %") << 600 << 600 << 3000 << false << false;
    QTest::newRow("tall dialog is capped at 88 %") << 1200 << 600 << 3000 << true << true;
    QTest::newRow("dialog keeps its own width") << 1200 << 480 << 200 << false << true;
}

void StateViewsTest::adaptiveSheetForms()
{
    QFETCH(int, windowWidth);
    QFETCH(int, maxWidth);
    QFETCH(int, contentHeight);
    QFETCH(bool, scrollable);
    QFETCH(bool, dialog);

    m_window->resize(windowWidth, 700);
    // The window system may apply the new size later, and the sheet picks its form by the width.
    QTRY_COMPARE(m_window->width(), windowWidth);
    // The sheet is opened from a widget inside the window, yet it has to cover the whole window
    // and not just that widget.
    auto *screen = new QWidget(m_window.get());
    m_window->layout()->addWidget(screen);

    ModalOverlay *sheet = showAdaptiveSheet(
        screen, [contentHeight](ModalOverlay *, std::function<void()>) { return new TallContent(contentHeight); },
        {.maxWidth = maxWidth, .scrollable = scrollable});
    QVERIFY(sheet);
    QCOMPARE(sheet->form(), dialog ? ModalOverlay::Form::Dialog : ModalOverlay::Form::BottomSheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->geometry(), m_window->rect());
    const QRect panel = sheet->panel()->geometry();
    const int height = m_window->height();
    if (dialog) {
        QVERIFY(panel.width() <= maxWidth);
        QCOMPARE(panel.width(), maxWidth);
        // With a height of 700 the dialog may take 616 and the bottom sheet 644.
        QVERIFY(panel.height() <= int(height * 0.88));
        QCOMPARE(panel.center().x(), m_window->rect().center().x());
    } else {
        QCOMPARE(panel.width(), windowWidth);
        QVERIFY(panel.height() <= int(height * 0.92));
        QCOMPARE(panel.bottom(), m_window->rect().bottom());
    }
    // Tall content has to use the allowed height, give or take a pixel, so a dialog must reach at
    // least 615. Without this lower bound a sheet that is far too small would pass.
    if (contentHeight > height)
        QVERIFY(panel.height() >= int(height * (dialog ? 0.88 : 0.92)) - 1);
    else
        QVERIFY(panel.height() >= contentHeight);
    // Content that is not scrollable is placed without a scroll area, even when the cap cuts its
    // height.
    QCOMPARE(bool(findWidget(sheet, QStringLiteral("overlay-scroll"))), scrollable);
}

void StateViewsTest::adaptiveSheetReturnsItsValue()
{
    auto *screen = new QWidget(m_window.get());
    QList<std::optional<int>> results;
    // The sheet reports a std::any; sheetResult turns it into an optional that is empty when the
    // sheet closed without a value.
    const auto record = [&results](const std::any &result) { results << sheetResult<int>(result); };

    std::function<void()> closeAction;
    showAdaptiveSheet(screen, [&closeAction](ModalOverlay *, std::function<void()> close) {
        // The builder is handed the function that closes its own sheet. Keeping a copy lets the
        // test call it later, as a button would.
        closeAction = close;
        return new QLabel(QStringLiteral("Inhalt"));
    }, {}, record);
    closeAction();
    // One entry without a value: closing is reported too, and before the call returns.
    QCOMPARE(results, (QList<std::optional<int>>{std::nullopt}));

    ModalOverlay *sheet = showAdaptiveSheet(screen, [](ModalOverlay *, std::function<void()>) {
        return new QPushButton(QStringLiteral("Übernehmen"));
    }, {}, record);
    sheet->finish(42);
    QCOMPARE(results.last(), std::optional<int>(42));

    showAdaptiveSheet(screen, [](ModalOverlay *, std::function<void()>) { return new QPushButton(QStringLiteral("OK")); },
                      {}, record);
    QVERIFY(pressKey(Qt::Key_Escape));
    // Exactly three results for three sheets, so no way of closing reports twice.
    QCOMPARE(results.size(), 3);
    QCOMPARE(results.last(), std::nullopt);
    // Closed sheets leave the window a little after they have reported.
    QTRY_VERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
}

void StateViewsTest::adaptiveSheetOfAGoneScreenReportsNothing()
{
    auto *screen = new QWidget(m_window.get());
    int calls = 0;
    QPointer<ModalOverlay> sheet = showAdaptiveSheet(
        screen, [](ModalOverlay *, std::function<void()>) { return new QLabel(QStringLiteral("Inhalt")); }, {},
        [&calls](const std::any &) { ++calls; });
    // The callback belongs to the screen, so calling it after this deletion could touch objects
    // that are gone. The sheet has to vanish silently.
    delete screen;
    QCOMPARE(calls, 0);
    QTRY_VERIFY(!sheet);
}

// The bottom sheet spans the window, so 400 leaves 368 inside. The dialog is limited to 460 by the
// test and leaves 420.
void StateViewsTest::adaptiveSheetFollowsItsContent_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("innerWidth"); // the panel's width less its padding
    QTest::newRow("bottom sheet") << 400 << 400 - 2 * 16;
    QTest::newRow("dialog") << 1280 << 460 - 2 * 20;
}

void StateViewsTest::adaptiveSheetFollowsItsContent()
{
    // A sheet once kept the height it opened with: a part revealed later was cut off. And a
    // scroll bar, once shown, narrowed the text so that it wrapped taller and kept the bar.
    QFETCH(int, windowWidth);
    QFETCH(int, innerWidth);
    m_window->resize(windowWidth, 700);
    QTRY_COMPARE(m_window->width(), windowWidth);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Given exactly the inner width, the text is at its limit: any pixel lost to a scroll bar
    // makes it wrap to 420.
    column->addWidget(new RewrappingText(innerWidth));
    auto *revealed = new QWidget;
    revealed->setFixedHeight(600);
    revealed->hide();
    column->addWidget(revealed);
    // The content is built outside the builder, so the test can still reach the hidden part once
    // the sheet is open.
    ModalOverlay *sheet = showAdaptiveSheet(
        m_window.get(), [content](ModalOverlay *, std::function<void()>) { return content; }, {.maxWidth = 460});
    QVERIFY(sheet);
    auto *scroll = findWidget<QScrollArea>(sheet, QStringLiteral("overlay-scroll"));
    QVERIFY(scroll);
    // Rounded down: 616 for the dialog, 644 for the bottom sheet.
    const int limit = int(700 * (sheet->form() == ModalOverlay::Form::Dialog ? 0.88 : 0.92));
    const int opened = sheet->panel()->height();
    // Must stay below the limit, or the growth tested next could not be seen.
    QVERIFY(opened >= 400 && opened < limit);
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);

    // 400 for the text and 600 revealed make 1000, more than either limit, so the panel grows to
    // its cap and the rest scrolls.
    revealed->show();
    QTRY_COMPARE(sheet->panel()->height(), limit);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);

    revealed->hide();
    // The way back is the harder one: the bar has to go before the text is measured, or the
    // narrower width would keep the content taller than when it opened.
    QTRY_COMPARE(sheet->panel()->height(), opened);
    QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    // 400 and not 420 shows that the text got its full width back.
    QCOMPARE(content->height(), 400);
}

// Only the confirm button answers true; every way of leaving the dialog counts as a no.
void StateViewsTest::confirmDialogAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("expected");
    QTest::newRow("confirm") << QStringLiteral("confirm") << true;
    QTest::newRow("cancel") << QStringLiteral("cancel") << false;
    QTest::newRow("escape") << QStringLiteral("escape") << false;
    QTest::newRow("tap beside") << QStringLiteral("scrim") << false;
}

void StateViewsTest::confirmDialogAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, expected);
    QList<bool> answers;
    ModalOverlay *dialog = showConfirmDialog(m_window.get(), QStringLiteral("Plan freigeben?"),
                                             QStringLiteral("Danach sehen alle den Plan."), QStringLiteral("Freigeben"),
                                             {.destructive = true}, [&answers](bool ok) { answers << ok; });
    QVERIFY(dialog);
    QVERIFY(waitForText(m_window.get(), QStringLiteral("Danach sehen alle den Plan.")));
    QVERIFY(findByText(m_window.get(), QStringLiteral("Abbrechen")));
    // The last branch clicks at (5, 5), near the corner of the overlay. The dialog panel is
    // centred, so this hits the area beside it.
    if (how == QLatin1String("confirm"))
        QVERIFY(clickNamed(m_window.get(), QStringLiteral("confirm-dialog-confirm")));
    else if (how == QLatin1String("cancel"))
        QVERIFY(clickNamed(m_window.get(), QStringLiteral("confirm-dialog-cancel")));
    else if (how == QLatin1String("escape"))
        QVERIFY(pressKey(Qt::Key_Escape));
    else
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    // Comparing the whole list also catches a dialog that answers twice, once for the button and
    // once for closing.
    QCOMPARE(answers, QList<bool>{expected});
    QVERIFY(waitForWidgetGone(m_window.get(), QStringLiteral("confirm-dialog")));
}

void StateViewsTest::commentDialogNeedsAComment()
{
    QList<std::optional<QString>> answers;
    showCommentDialog(m_window.get(), QStringLiteral("Antrag ablehnen"), QStringLiteral("Bitte gib einen Grund an."),
                      QStringLiteral("Ablehnen"), QStringLiteral("Begründung"), {},
                      [&answers](std::optional<QString> text) { answers << text; });
    auto *field = waitForWidget<QPlainTextEdit>(m_window.get(), QStringLiteral("comment-field"));
    QVERIFY(field);
    // Typing can start straight away, without a click into the field first.
    QVERIFY(field->hasFocus());
    auto *confirm = findWidget<QPushButton>(m_window.get(), QStringLiteral("comment-dialog-confirm"));
    QVERIFY(!confirm->isEnabled());
    // Blanks alone do not count as a comment, so the button stays disabled.
    QVERIFY(typeInto(field, QStringLiteral("   ")));
    QVERIFY(!confirm->isEnabled());
    QVERIFY(typeInto(field, QStringLiteral("  Dienst ist schon vergeben ")));
    QVERIFY(confirm->isEnabled());
    QVERIFY(click(confirm));
    // The blanks around the text are removed before it is handed over.
    QCOMPARE(answers, (QList<std::optional<QString>>{QStringLiteral("Dienst ist schon vergeben")}));
}

void StateViewsTest::commentDialogWithoutRequirementReturnsEmptyText()
{
    QList<std::optional<QString>> answers;
    showCommentDialog(m_window.get(), QStringLiteral("Tausch annehmen"), QStringLiteral("Optional ein Kommentar."),
                      QStringLiteral("Annehmen"), QStringLiteral("Kommentar"), {.requireComment = false},
                      [&answers](std::optional<QString> text) { answers << text; });
    QVERIFY(clickNamed(m_window.get(), QStringLiteral("comment-dialog-confirm")));
    QCOMPARE(answers.size(), 1);
    // An empty text is an answer and differs from std::nullopt, which stands for a dismissed
    // dialog. Callers must not treat the two alike.
    QVERIFY(answers.first().has_value());
    QCOMPARE(*answers.first(), QString());
}

void StateViewsTest::commentDialogDismissedGivesNothing()
{
    QList<std::optional<QString>> answers;
    showCommentDialog(m_window.get(), QStringLiteral("Antrag ablehnen"), QStringLiteral("Grund?"),
                      QStringLiteral("Ablehnen"), QStringLiteral("Begründung"), {},
                      [&answers](std::optional<QString> text) { answers << text; });
    // Text in the field is what makes Escape ask before closing.
    QVERIFY(typeIntoNamed(m_window.get(), QStringLiteral("comment-field"), QStringLiteral("Zu spät")));
    QVERIFY(pressKey(Qt::Key_Escape));
    // What was typed goes only after "Verwerfen".
    QVERIFY(answers.isEmpty());
    QVERIFY(answerDiscardQuestion(m_window.get(), true));
    QCOMPARE(answers, (QList<std::optional<QString>>{std::nullopt}));
    // Waits until the first dialog is gone, so the lookup by name below cannot find its cancel
    // button.
    QTRY_VERIFY(!findWidget(m_window.get(), QStringLiteral("comment-dialog")));

    showCommentDialog(m_window.get(), QStringLiteral("Antrag ablehnen"), QStringLiteral("Grund?"),
                      QStringLiteral("Ablehnen"), QStringLiteral("Begründung"), {},
                      [&answers](std::optional<QString> text) { answers << text; });
    // Nothing was typed this time, so cancelling answers at once without the discard question.
    QVERIFY(clickNamed(m_window.get(), QStringLiteral("comment-dialog-cancel")));
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.last(), std::nullopt);
}

// The meta-object for this class comes from the .moc include at the end, as it is declared in a
// .cpp and not in a header.
VELMORANTHIX_TEST_MAIN(StateViewsTest)

} // namespace state_views_test
#include "state_views_test.moc"
