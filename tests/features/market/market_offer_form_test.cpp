// The lead's offer form against the loopback server: own times or a shift
// type, the checks before sending, the bodies sent, the default day and the
// days the picker offers, the server's answers and the closing message.

#include "features/market/market_offer_form.h"

#include "core/api/api_client.h"
#include "core/models/plan_models.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/shift_type_picker.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/market/market_providers.h"

#include "support/samples/market_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QCalendarWidget>
#include <QFloat16>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace market_offer_form_test {

using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;
using testing_support::clickNamed;
using testing_support::findWidget;
using testing_support::waitUntil;

namespace {

// Every date the tests expect hangs on this day, which the scope's clock reports as today:
// "yesterday" is 9 March, and 365 days on is 10 March 2026. Moving it means reworking the literal
// March and April dates below.
const QDate kToday(2025, 3, 10);
// The list is read from the same path with GET, so posts() checks the method as well as the path.
const QString kPost = u"/api/stations/7/market"_s;

// Builds the plans reply with one plan for each month, in the order given and with ids counted
// from 1. Nothing is sorted here, so a row can hand the form its months out of order.
Json plansJson(const QList<YearMonth> &months)
{
    // Starting from an explicit array matters for an empty list: a default Json would stay null
    // instead of becoming [].
    Json plans = Json::array();
    qint64 id = 1;
    for (const YearMonth &month : months) {
        PlanSummaryDto plan;
        plan.id = id++;
        plan.year = month.year();
        plan.month = month.month();
        plan.status = PlanStatus::Writing;
        plans.push_back(plan.toJson());
    }
    return plans;
}

// The ids are what the tests look for later: choosing F must send 1 and choosing N must give 2. N
// ends on the following morning, so the list also holds a type that crosses midnight.
Json shiftTypesJson()
{
    Json types = Json::array();
    // The id doubles as the sort order, which fits the F, N order the picker is expected to show.
    // One side of the name's "+" has to be a std::string, as two char pointers can't be added.
    const auto add = [&](qint64 id, const char *code, const char *category, const char *start, const char *end) {
        types.push_back({{"id", id}, {"stationId", 7}, {"code", code}, {"name", std::string("Dienst ") + code},
                         {"category", category}, {"startTime", start}, {"endTime", end}, {"breakMinutes", 30},
                         {"color", "#4CAF50"}, {"sortOrder", id}, {"active", true}});
    };
    add(1, "F", "DAY", "07:00", "15:00");
    add(2, "N", "NIGHT", "19:00", "07:00");
    add(3, "U", "ABSENCE", "00:00", "00:00"); // not offered
    return types;
}

// Body of the 201 reply to an accepted offer. It goes through the DTO's own toJson(), so it
// follows that type when its fields change.
Json offerJson()
{
    return market_samples::leadOffer(90).toJson();
}

} // namespace

// Each test function, and each data row, gets its own server, scope and window from init(), so
// stubbed replies and recorded requests don't carry over. Tests either embed the form directly
// with show() and count its close callback, or open it in its sheet with start() and watch a done
// flag.
class MarketOfferFormTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme lives on after this function returns and through all the tests.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        // A minute on screen keeps a message from vanishing before a slow run looks for it. The
        // duration carried by the message itself is checked separately as 4000 ms.
        SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
    }

    // Runs before each test and each data row. The server comes first because the API client needs
    // its address, and the client is overridden before any form is created from the scope.
    void init()
    {
        m_server = std::make_unique<HttpTestServer>();
        // The clock is fixed at 09:30 on kToday, so the default day and the picker's limits don't
        // depend on when the tests run.
        m_env = std::make_unique<testing_support::TestScope>(
            testing_support::TestScopeOptions{.clock = [] { return QDateTime(kToday, QTime(9, 30)); }});
        scope().overrideWithValue(apiClientProvider,
                                  std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
        // Default answers for a form that works: a plan for March 2025, three shift types, an
        // empty market and an accepted offer. A test that needs another answer registers the same
        // route again before the request is made.
        m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(plansJson({YearMonth(2025, 3)})));
        m_server->on("GET", u"/api/stations/7/shift-types"_s, Reply::json(shiftTypesJson()));
        m_server->on("GET", u"/api/stations/7/market"_s, Reply::json(Json::array()));
        m_server->on("POST", kPost, Reply::json(201, offerJson()));
        m_window = std::make_unique<QWidget>();
        // A layout built with a widget as its parent installs itself there and is owned by it.
        // show() depends on that when it calls layout()->addWidget().
        new QVBoxLayout(m_window.get());
        m_window->resize(1280, 820);
        // A child's isVisible() is true only while its window is shown, and the no-plan notice is
        // tested that way.
        m_window->show();
        // Qt Test runs all functions on one object, so the count from the test before has to be
        // cleared.
        m_closed = 0;
    }

    void cleanup()
    {
        // Torn down in reverse order of creation: the window takes the forms with it while the
        // scope they were given still exists, and the server goes after the scope that holds its
        // client.
        m_window.reset();
        m_env.reset();
        m_server.reset();
    }

    // Without presets: own times, empty, no type marked; sending at once names both times.
    void emptyFormNamesBothTimes()
    {
        MarketOfferForm *form = show();
        // Without this wait the loop over the options could run on an empty list and pass without
        // checking anything.
        QVERIFY(waitForTypes(form));
        QVERIFY(form->ownTime());
        QCOMPARE(form->times()->start()->text(), QString());
        QCOMPARE(form->times()->end()->text(), QString());
        for (const ShiftTypeOption *option : picker(form)->options())
            QVERIFY(!option->isSelected());
        QVERIFY(clickNamed(form, u"market-form-submit"_s));
        QVERIFY(waitUntil([&] { return !form->fieldErrors().isEmpty(); }));
        QCOMPARE(form->fieldErrors().value(u"startTime"_s), u"Beginn als HH:mm eintragen."_s);
        QCOMPARE(form->fieldErrors().value(u"endTime"_s), u"Ende als HH:mm eintragen."_s);
        // Exactly two errors also means that no shift type is asked for while own times are in
        // use.
        QCOMPARE(form->fieldErrors().size(), 2);
        // Pending work is allowed to finish before counting, so a request sent late would still be
        // noticed.
        QVERIFY(testing_support::settle(scope()));
        QCOMPARE(posts(), 0);
    }

    // Only the offered kinds appear; choosing one empties the times, typing a time unmarks it.
    void typeAndOwnTimesReplaceEachOther()
    {
        MarketOfferForm *form = show();
        QVERIFY(waitForTypes(form));
        QStringList codes;
        for (const ShiftTypeOption *option : picker(form)->options())
            codes << option->type().code;
        // U is in the server's reply but is left out here, and the other two keep their order.
        QCOMPARE(codes, QStringList({u"F"_s, u"N"_s}));

        // Both fields are filled first, otherwise finding them empty after the click would prove
        // nothing.
        typeInto(form->times()->start()->lineEdit(), u"07:00"_s);
        typeInto(form->times()->end()->lineEdit(), u"15:00"_s);
        QVERIFY(clickNamed(form, u"shift-option-N"_s));
        QVERIFY(!form->ownTime());
        QCOMPARE(form->chosenShiftTypeId(), std::optional<qint64>(2));
        QCOMPARE(form->times()->start()->text(), QString());
        QCOMPARE(form->times()->end()->text(), QString());
        QVERIFY(findWidget<ShiftTypeOption>(form, u"shift-option-N"_s)->isSelected());

        // A single digit is enough to switch back to own times; the entry needn't be complete.
        typeInto(form->times()->start()->lineEdit(), u"8"_s);
        QVERIFY(form->ownTime());
        QVERIFY(!findWidget<ShiftTypeOption>(form, u"shift-option-N"_s)->isSelected());
    }

    // Whichever came last counts: the body carries the type or the times, never both, and no break.
    void bodies_data()
    {
        QTest::addColumn<bool>("typeLast");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("expected"); // the body without its date

        // Times 07:00 to 15:00 are typed and F is clicked afterwards, so id 1 is sent and both
        // times are null. The note loses its outer spaces.
        QTest::newRow("times, then a type") << true << u"07:00"_s << u"15:00"_s << u"  Bitte DGKP "_s
                                            << QByteArray(R"({"shiftTypeId":1,"startTime":null,"endTime":null,)"
                                                          R"("breakMinutes":null,"note":"Bitte DGKP"})");
        // N is clicked first and the typed times replace it, so shiftTypeId is null. A note of
        // three spaces is sent as null, not as an empty string.
        QTest::newRow("a type, then times, blank note")
            << false << u"22:00"_s << u"06:00"_s << u"   "_s
            << QByteArray(R"({"shiftTypeId":null,"startTime":"22:00","endTime":"06:00","breakMinutes":null,"note":null})");
    }

    void bodies()
    {
        QFETCH(bool, typeLast);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, note);
        QFETCH(QByteArray, expected);
        MarketOfferForm *form = show();
        QVERIFY(waitForTypes(form));
        // The type is clicked either before or after the typing, never both, so the row alone
        // decides which input came last.
        if (!typeLast)
            QVERIFY(clickNamed(form, u"shift-option-N"_s));
        typeInto(form->times()->start()->lineEdit(), start);
        typeInto(form->times()->end()->lineEdit(), end);
        if (typeLast)
            QVERIFY(clickNamed(form, u"shift-option-F"_s));
        form->note()->setPlainText(note);
        QVERIFY(clickNamed(form, u"market-form-submit"_s));
        QVERIFY(waitUntil([&] { return m_server->last("POST", kPost).has_value(); }));
        // A copy, because the date is taken out of it before the comparison.
        Json body = m_server->last("POST", kPost)->json();
        // No day was picked, so this is the default: today, which lies in the stubbed March plan.
        QCOMPARE(body.value("date", std::string()), std::string("2025-03-10"));
        body.erase("date");
        // Compared as parsed JSON, so spacing is irrelevant, but a null field must be present:
        // leaving breakMinutes out would fail.
        QCOMPARE(body, Json::parse(expected.toStdString()));
        // The callback waits for the server's answer, so it can come later than the recorded
        // request.
        QVERIFY(waitUntil([&] { return m_closed == 1; }));
    }

    // An empty error column means that the field must have no error.
    void timeChecks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("endError");

        const QString noStart = u"Beginn als HH:mm eintragen."_s;
        const QString noEnd = u"Ende als HH:mm eintragen."_s;
        QTest::newRow("blank") << u" "_s << QString() << noStart << noEnd;
        // Bare hours are accepted as they stand, and the next row does the same for digits without
        // a colon.
        QTest::newRow("hour only") << u"7"_s << u"15"_s << QString() << QString();
        QTest::newRow("digits") << u"730"_s << u"1600"_s << QString() << QString();
        // Only the start is reported. The valid end gets no error of its own, as there is no
        // usable start to compare it with.
        QTest::newRow("no such hour") << u"25:00"_s << u"07:00"_s << noStart << QString();
        // "07:00" and "7" differ as text but are the same time, so the comparison has to work on
        // the parsed values. The error goes to the end field.
        QTest::newRow("same time") << u"07:00"_s << u"7"_s << QString() << u"Ende darf nicht gleich Beginn sein."_s;
        // An end earlier than the start is allowed and means the next morning.
        QTest::newRow("over midnight") << u"22:00"_s << u"06:00"_s << QString() << QString();
    }

    void timeChecks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, startError);
        QFETCH(QString, endError);
        // The checks are called directly, without a form or server; the first argument says
        // whether own times are in use.
        const QHash<QString, QString> errors = marketOfferChecks(true, std::nullopt, start, end);
        // QHash::value() gives an empty string for a missing key, which is how the rows without an
        // error match.
        QCOMPARE(errors.value(u"startTime"_s), startError);
        QCOMPARE(errors.value(u"endTime"_s), endError);
        QVERIFY(!errors.contains(u"shiftTypeId"_s));
        // With a type the times are not looked at, without one it is asked for.
        QVERIFY(marketOfferChecks(false, 4, start, end).isEmpty());
        // The whole map is compared, so even unusable times such as 25:00 must add nothing beside
        // the missing type.
        QCOMPARE(marketOfferChecks(false, std::nullopt, start, end),
                 (QHash<QString, QString>{{u"shiftTypeId"_s, u"Bitte einen Dienst wählen."_s}}));
    }

    // Each row gives the months the server reports and the day, limit and notice that follow from
    // them. The selectable and refused lists are samples around the edges, not the full range.
    void daysOffered_data()
    {
        QTest::addColumn<bool>("loaded"); // false: the months failed to load
        QTest::addColumn<QList<YearMonth>>("months");
        QTest::addColumn<QDate>("defaultDay");
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<QList<QDate>>("selectable");
        QTest::addColumn<QList<QDate>>("refused");
        QTest::addColumn<bool>("noPlanNotice");

        const QDate yesterday = kToday.addDays(-1);
        // When the months can't be loaded, the form doesn't block: any day from today to 10 March
        // 2026 can be picked, and the notice stays hidden because nothing is known about the
        // plans.
        QTest::newRow("absent") << false << QList<YearMonth>() << kToday << kToday.addDays(365)
                                << QList<QDate>{kToday, QDate(2025, 7, 1), kToday.addDays(365)}
                                << QList<QDate>{yesterday} << false;
        // A successful reply without plans gives the same open range, but this time the notice
        // appears.
        QTest::newRow("empty") << true << QList<YearMonth>() << kToday << kToday.addDays(365)
                               << QList<QDate>{kToday, QDate(2025, 7, 1)} << QList<QDate>{yesterday} << true;
        // The limit is the end of the last planned month, so 31 March is allowed and 1 April is
        // refused.
        QTest::newRow("this month") << true << QList<YearMonth>{YearMonth(2025, 3)} << kToday << QDate(2025, 3, 31)
                                    << QList<QDate>{kToday, QDate(2025, 3, 31)}
                                    << QList<QDate>{yesterday, QDate(2025, 4, 1)} << false;
        // The months come unsorted and March has no plan. The default day therefore moves to 1
        // April, the first planned day from today on, while today itself is refused.
        QTest::newRow("last and next month")
            << true << QList<YearMonth>{YearMonth(2025, 4), YearMonth(2025, 2)} << QDate(2025, 4, 1)
            << QDate(2025, 4, 30) << QList<QDate>{QDate(2025, 4, 1), QDate(2025, 4, 30)}
            << QList<QDate>{kToday, QDate(2025, 3, 31), QDate(2025, 2, 28)} << false;
        // With no planned day left, default and limit both fall back to today, yet today can't be
        // selected either. The notice stays hidden, since plans do exist.
        QTest::newRow("past months only") << true << QList<YearMonth>{YearMonth(2025, 1), YearMonth(2025, 2)} << kToday
                                          << kToday << QList<QDate>() << QList<QDate>{kToday, yesterday} << false;
    }

    void daysOffered()
    {
        QFETCH(bool, loaded);
        QFETCH(QList<YearMonth>, months);
        QFETCH(QDate, defaultDay);
        QFETCH(QDate, lastDay);
        QFETCH(QList<QDate>, selectable);
        QFETCH(QList<QDate>, refused);
        QFETCH(bool, noPlanNotice);
        // Registered before the form is shown, so its first load already gets this row's answer.
        m_server->on("GET", u"/api/stations/7/plans"_s,
                     loaded ? Reply::json(plansJson(months)) : Reply::json(403, {{"error", "FORBIDDEN"}}));
        MarketOfferForm *form = show();
        // Waits for the end of loading and not for data, because the row with the 403 never gets
        // any.
        QVERIFY(waitUntil([&] { return !scope().read(marketPlanMonthsProvider(7)).isLoading(); }));
        QCOMPARE(form->shownDate(), defaultDay);
        // The notice widget is found in every row and only its visibility changes, so the lookup
        // by name must succeed even when it is hidden.
        QCOMPARE(findWidget(form, u"market-form-no-plan"_s)->isVisible(), noPlanNotice);

        QVERIFY(clickNamed(form, u"market-form-date"_s));
        // Searched from the window, not from the form, as the dialog isn't looked for among the
        // form's children.
        auto *dialog = testing_support::waitForWidget<DatePickerDialog>(m_window.get(), u"market-form-date-picker"_s);
        QVERIFY(dialog);
        auto *calendar = findWidget<QCalendarWidget>(dialog, u"market-form-date-calendar"_s);
        // The calendar starts at today even when today is refused. Its range is only the outer
        // frame; isSelectable() rules out the gaps inside it, such as the rest of March in the row
        // with February and April.
        QCOMPARE(calendar->minimumDate(), kToday);
        QCOMPARE(calendar->maximumDate(), lastDay);
        // Opened on the shown day even when it is refused; nothing is chosen by itself.
        QCOMPARE(calendar->selectedDate(), defaultDay);
        QVERIFY(!dialog->chosen());
        for (const QDate &day : selectable)
            QVERIFY2(dialog->isSelectable(day), qPrintable(day.toString()));
        for (const QDate &day : refused)
            QVERIFY2(!dialog->isSelectable(day), qPrintable(day.toString()));
        // Leaving the dialog without confirming must keep the form's day as it was.
        dialog->reject();
        QCOMPARE(form->shownDate(), defaultDay);
    }

    // A picked day becomes the form's day and takes its error away.
    void pickedDayIsSent()
    {
        // April needs a plan here, otherwise 2 April would lie beyond the picker's limit.
        m_server->on("GET", u"/api/stations/7/plans"_s, Reply::json(plansJson({YearMonth(2025, 3), YearMonth(2025, 4)})));
        MarketOfferForm *form = show();
        // The months must have arrived before the picker opens, so that its range already reaches
        // into April.
        QVERIFY(waitUntil([&] { return scope().read(marketPlanMonthsProvider(7)).hasData(); }));
        QVERIFY(clickNamed(form, u"market-form-date"_s));
        auto *dialog = testing_support::waitForWidget<DatePickerDialog>(m_window.get(), u"market-form-date-picker"_s);
        QVERIFY(dialog);
        // Selecting in the calendar isn't enough; the form takes the day over once the confirm
        // button is clicked.
        findWidget<QCalendarWidget>(dialog, u"market-form-date-calendar"_s)->setSelectedDate(QDate(2025, 4, 2));
        QVERIFY(clickNamed(dialog, u"market-form-date-confirm"_s));
        QVERIFY(waitUntil([&] { return form->shownDate() == QDate(2025, 4, 2); }));
        // The button shows the short German weekday before the date; 2 April 2025 is a Wednesday.
        QCOMPARE(findWidget<QPushButton>(form, u"market-form-date"_s)->text(), u"Mi, 02.04.2025"_s);
    }

    void serverRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("noteError");
        QTest::addColumn<QString>("notice");

        // The note's error goes to the line at the note field. "station" has no field in this
        // form, so its text lands in the general notice, and the reply's own message "Ungültig"
        // isn't shown.
        QTest::newRow("field errors") << 400
                                      << QByteArray(R"({"error":"VALIDATION_ERROR","message":"Ungültig",)"
                                                    R"("fieldErrors":{"note":"Zu lang.","station":"Station gesperrt."}})")
                                      << u"Zu lang."_s << u"Station gesperrt."_s;
        // Without field errors the error code is turned into a German sentence for the notice, and
        // the note's line stays empty.
        QTest::newRow("no field errors") << 409 << QByteArray(R"({"error":"INVALID_STATUS_TRANSITION"})") << QString()
                                         << u"Der Dienst ist nicht mehr zu haben."_s;
    }

    void serverRefusal()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, noteError);
        QFETCH(QString, notice);
        m_server->on("POST", kPost, Reply::json(status, Json::parse(reply.toStdString())));
        MarketOfferForm *form = show();
        QVERIFY(waitForTypes(form));
        // Valid times, so that the form's own checks pass and the request really reaches the
        // server.
        typeInto(form->times()->start()->lineEdit(), u"07:00"_s);
        typeInto(form->times()->end()->lineEdit(), u"15:00"_s);
        form->note()->setPlainText(u"Bitte DGKP"_s);
        QVERIFY(clickNamed(form, u"market-form-submit"_s));
        // The notice is missing until a refusal comes in, so its appearance marks the moment the
        // answer has been handled.
        QVERIFY(waitUntil([&] { return findWidget(form, u"market-form-error"_s) != nullptr; }));
        QCOMPARE(findWidget<NoticeBox>(form, u"market-form-error"_s)->message(), notice);
        QCOMPARE(findWidget<ErrorLine>(form, u"market-form-note-error"_s)->message().value_or(QString()), noteError);
        // After a refusal the form is ready for another try: not busy, still open and with
        // everything the user typed.
        QVERIFY(!form->isBusy());
        QCOMPARE(m_closed, 0);
        QCOMPARE(form->times()->start()->text(), u"07:00"_s);
        QCOMPARE(form->times()->end()->text(), u"15:00"_s);
        QCOMPARE(form->note()->text(), u"Bitte DGKP"_s);
    }

    // In its sheet: success closes it and leaves the 4 s message in the window.
    void successClosesAndConfirms()
    {
        // Shared between the test and the coroutine, so the flag stays valid for whichever of them
        // ends last.
        auto done = std::make_shared<bool>(false);
        start(done);
        QWidget *form = nullptr;
        // The sheet opens asynchronously, so the condition looks the form up again on each pass
        // and keeps the pointer once it is found.
        QVERIFY(waitUntil([&] { return (form = findWidget(m_window.get(), u"market-form"_s)) != nullptr; }));
        auto *typed = static_cast<MarketOfferForm *>(form);
        QVERIFY(waitForTypes(typed));
        QVERIFY(clickNamed(form, u"shift-option-F"_s));
        QVERIFY(clickNamed(form, u"market-form-submit"_s));
        QVERIFY(waitUntil([&] { return *done; }));
        // Waited for separately, because the widget may disappear a little later than the
        // coroutine ends.
        QVERIFY(waitUntil([&] { return !findWidget(m_window.get(), u"market-form"_s); }));
        // Looked up in the window, as the sheet is gone by now and the message has to outlive it.
        const SnackBar *bar = SnackBar::current(m_window.get());
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"Dienst eingestellt – die Mitarbeiter werden benachrichtigt."_s);
        QCOMPARE(bar->message().duration, std::optional(std::chrono::milliseconds(4000)));
    }

    // Closed while sending: the offer still goes out, and nothing is shown.
    void replyAfterClosingShowsNothing()
    {
        // The 300 ms delay leaves time to close the sheet while the request is still open.
        m_server->on("POST", kPost, Reply::json(201, offerJson()).delayed(300));
        auto done = std::make_shared<bool>(false);
        start(done);
        QWidget *form = nullptr;
        QVERIFY(waitUntil([&] { return (form = findWidget(m_window.get(), u"market-form"_s)) != nullptr; }));
        QVERIFY(waitForTypes(static_cast<MarketOfferForm *>(form)));
        QVERIFY(clickNamed(form, u"shift-option-F"_s));
        QVERIFY(clickNamed(form, u"market-form-submit"_s));
        // Closing comes after the server has recorded the request; this shows that the offer went
        // out and that the close falls between request and reply.
        QVERIFY(waitUntil([&] { return m_server->last("POST", kPost).has_value(); }));
        auto *close = findWidget<QAbstractButton>(form, u"panel-close"_s);
        // The close button must stay usable while the form is sending.
        QVERIFY(close && close->isEnabled());
        close->click();
        QVERIFY(waitUntil([&] { return *done; }));
        // Lets the delayed reply come in first; without it, finding no message would only show
        // that the test looked too early.
        QVERIFY(testing_support::settle(scope()));
        QVERIFY(!SnackBar::current(m_window.get()));
    }

    // The gap menu's day and times fill the form.
    void presetsFillTheForm()
    {
        // 20 March differs from the default day, so a preset that was ignored would show up. No
        // wait is needed, as the values are set without the server.
        MarketOfferForm *form = show(QDate(2025, 3, 20), LocalTime(6, 0), LocalTime(7, 30));
        QCOMPARE(form->shownDate(), QDate(2025, 3, 20));
        QCOMPARE(form->times()->start()->text(), u"06:00"_s);
        QCOMPARE(form->times()->end()->text(), u"07:30"_s);
        QVERIFY(form->ownTime());
    }

private:
    // Valid only between init() and cleanup(), since the scope belongs to m_env.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }

    // Puts the form straight into the window, without its sheet. The window owns it and deletes it
    // in cleanup(); closing only raises m_closed, so the form can still be examined afterwards.
    MarketOfferForm *show(std::optional<QDate> date = std::nullopt, std::optional<LocalTime> from = std::nullopt,
                          std::optional<LocalTime> to = std::nullopt)
    {
        auto *form = new MarketOfferForm(scope(), 7, [this] { ++m_closed; }, date, from, to, m_window.get());
        m_window->layout()->addWidget(form);
        form->show();
        return form;
    }

    // Opens the form in its sheet the way the app's entry function does. The flag is set after the
    // awaited call returns, so it tells that the sheet has ended, whether by success or by
    // closing, and it stays false if the call throws.
    void start(const std::shared_ptr<bool> &done)
    {
        runReported(m_window.get(), [window = m_window.get(), scope = &scope(), done]() -> QCoro::Task<void> {
            co_await openMarketOfferForm(window, scope, 7);
            *done = true;
        });
    }

    static ShiftTypePicker *picker(QWidget *form) { return findWidget<ShiftTypePicker>(form, u"market-form-types"_s); }
    // The null check comes first because the picker may not exist yet. Gives false if the types
    // don't arrive within the waiting time.
    [[nodiscard]] bool waitForTypes(QWidget *form)
    {
        return waitUntil([&] { return picker(form) != nullptr && !picker(form)->options().isEmpty(); });
    }
    // Sends real key events, as setText() would not emit QLineEdit's textEdited(). Selecting
    // everything first makes the new text replace the old one instead of being added to it.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    [[nodiscard]] int posts() const
    {
        int n = 0;
        // The comparison counts as 1 or 0, so only POST requests to the market path are added up.
        for (const auto &request : m_server->requests())
            n += request.method == "POST" && request.path == kPost;
        return n;
    }

    // Declared in order of dependence: members are destroyed in reverse, which gives the same
    // order as cleanup().
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    // A count and not a flag, so a callback that runs twice can be told from one that runs once.
    int m_closed = 0;
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it, at the end.
VELMORANTHIX_TEST_MAIN(MarketOfferFormTest)

} // namespace market_offer_form_test
#include "market_offer_form_test.moc"
