// The member's cards above the shifts: nothing without a report or request,
// the findings block, the answers (one request per double press, a null
// comment, a refused accept that leaves), and the active card's buttons.

#include "features/sick/widgets/sick_top_cards.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/snack_bar.h"
#include "features/sick/sick_providers.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_ui_env.h"

#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_top_cards_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// A Monday. The dates in the expected texts follow from it: yesterday is So 09.03., tomorrow Di
// 11.03., the day after Mi 12.03.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));

// Starts from an explicit array because a default Json is null: an empty list must be served as []
// and not as null.
Json listOf(const QList<CoverRequestDto> &requests)
{
    Json list = Json::array();
    for (const CoverRequestDto &r : requests)
        list.push_back(r.toJson());
    return list;
}

Json reportsOf(const QList<SickReportDto> &reports)
{
    Json list = Json::array();
    for (const SickReportDto &r : reports)
        list.push_back(r.toJson());
    return list;
}

// A report that is running at kNow: it began yesterday, ends the day after tomorrow and has one
// marked day, today. Only the number of attachments is set, which is what the upload button is
// tested against.
SickReportDto activeReport(SickPermissionsDto permissions, qint64 attachments = 0)
{
    SickReportDto r = report({.from = kNow.date().addDays(-1), .until = kNow.date().addDays(2),
                              .days = {{kNow.date(), SickDayState::Marked}}});
    r.permissions = permissions;
    r.attachmentCount = attachments;
    return r;
}

} // namespace

class SickTopCardsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Runs after each data row as well, so server replies, counts and open dialogs of one row
    // cannot reach the next.
    void cleanup() { m_env.reset(); }

    void nothingToShowTakesNoSpace();
    void findingsBlock_data();
    void findingsBlock();
    void declineSendsTheComment_data();
    void declineSendsTheComment();
    void doubleAcceptSendsOneRequest();
    void busyMarkOutlivesAReload();
    void refusedAcceptExplainsAndLeaves();
    void otherFailureKeepsTheCardUsable();
    void activeCardButtons_data();
    void activeCardButtons();
    void activeCardOpensTheReport();
    void reportForTomorrowSaysFrom();

private:
    // Serves the member's lists and places the cards; waits until they loaded.
    SickTopCards *show(const QList<SickReportDto> &reports, const QList<CoverRequestDto> &requests);

    std::unique_ptr<SickUiEnv> m_env;
};

// A fresh environment per row, with the default member signed in and the time fixed at kNow.
void SickTopCardsTest::init()
{
    m_env = std::make_unique<SickUiEnv>(session(), kNow);
}

// Returns null when loading or settling fails, and the callers check that with QVERIFY. The macro
// cannot be used in here, because on failure it returns without a value.
SickTopCards *SickTopCardsTest::show(const QList<SickReportDto> &reports, const QList<CoverRequestDto> &requests)
{
    // Both replies are registered before the cards exist, so the first load already finds them.
    m_env->server().on("GET", u"/api/me/sick-reports"_s, Reply::json(reportsOf(reports)));
    m_env->server().on("GET", u"/api/me/cover-requests"_s, Reply::json(listOf(requests)));
    auto *cards = m_env->place(new SickTopCards(m_env->scope()));
    const bool loaded = waitUntil([&] {
        return m_env->server().count("GET", u"/api/me/sick-reports"_s) > 0
            && m_env->server().count("GET", u"/api/me/cover-requests"_s) > 0;
    });
    // The counts say the requests arrived; settling lets the cards show the answers.
    if (!loaded || !settle(m_env->scope()))
        return nullptr;
    return cards;
}

void SickTopCardsTest::nothingToShowTakesNoSpace()
{
    // Serves one ended report and one accepted request instead of empty lists, so the test shows
    // that the cards sort them out by status.
    SickReportDto ended = report({.status = SickReportStatus::Ended});
    CoverRequestDto answered = coverRequest(3);
    answered.status = CoverRequestStatus::Accepted;
    SickTopCards *cards = show({ended}, {answered});
    QVERIFY(cards);
    // isHidden() is true only when the widget itself was hidden, not when just its window is. A
    // layout gives such a widget no space.
    QVERIFY(cards->isHidden());
    QVERIFY(!findWidget(m_env->window(), u"sick-active-card"_s));
    QVERIFY(!findWidget(m_env->window(), u"cover-request-3"_s));
}

void SickTopCardsTest::findingsBlock_data()
{
    QTest::addColumn<QList<Finding>>("findings");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("severity");

    // The empty heading sends the test down its "no findings" branch, which returns before the
    // severity is used, so -1 is never turned into a Severity.
    QTest::newRow("none") << QList<Finding>{} << QString() << 0 << -1;
    // Five findings but three tiles expected: the card caps what it lists.
    QList<Finding> five;
    for (int i = 0; i < 5; ++i)
        five.append(finding(Severity::Warning, u"Ruhezeit %1"_s.arg(i)));
    QTest::newRow("five warnings") << five << u"Wenn du annimmst – Hinweis:"_s << 3 << int(Severity::Warning);
    // The violation comes second on purpose. Heading and colour must follow the most severe
    // finding, not the first, while both tiles are still shown.
    QTest::newRow("a violation among warnings")
        << QList<Finding>{finding(Severity::Warning, u"Stunden"_s), finding(Severity::Violation, u"Ruhezeit"_s)}
        << u"Wenn du annimmst – Verstoß:"_s << 2 << int(Severity::Violation);
    // Information shares the word "Hinweis" with warnings but not their colour, which is why
    // severity has its own column.
    QTest::newRow("only information") << QList<Finding>{finding(Severity::Info, u"Wochenende"_s)}
                                      << u"Wenn du annimmst – Hinweis:"_s << 1 << int(Severity::Info);
}

void SickTopCardsTest::findingsBlock()
{
    QFETCH(QList<Finding>, findings);
    QFETCH(QString, heading);
    QFETCH(int, tiles);
    QFETCH(int, severity);
    QVERIFY(show({}, {coverRequest(3, findings)}));
    QWidget *card = waitForWidget(m_env->window(), u"cover-request-3"_s);
    QVERIFY(card);
    QCOMPARE(card->findChildren<FindingTile *>().size(), tiles);
    // Exactly one of the two labels may exist, so each branch below also checks that the other is
    // missing.
    auto *ok = findWidget<QLabel>(card, u"cover-request-ok"_s);
    auto *head = findWidget<QLabel>(card, u"cover-request-findings"_s);
    if (heading.isEmpty()) {
        QVERIFY(ok && !head);
        QCOMPARE(ok->text(), u"Passt – Ruhezeit und Regeln ohne Hinweis"_s);
        return;
    }
    QVERIFY(head && !ok);
    QCOMPARE(head->text(), heading);
    // The expected colour is taken from the card's own design tokens, so the check holds for
    // whichever theme is in use.
    QCOMPARE(head->palette().color(QPalette::WindowText), DesignTokens::of(card).severityText(Severity(severity)));
}

void SickTopCardsTest::declineSendsTheComment_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("none") << QString();
    // A typed comment once freed its text twice on the way to the request.
    QTest::newRow("typed") << u"Bin verreist"_s;
}

void SickTopCardsTest::declineSendsTheComment()
{
    QFETCH(QString, typed);
    // An untouched dialog has to send the comment key with null, neither leaving it out nor
    // sending an empty string. The whole body is compared later, so an extra key would fail too.
    const Json body = typed.isEmpty() ? Json({{"comment", nullptr}}) : Json({{"comment", typed.toStdString()}});
    m_env->server().on("POST", u"/api/cover-requests/3/decline"_s, Reply::json(coverRequest(3).toJson()));
    QVERIFY(show({}, {coverRequest(3)}));
    QVERIFY(clickNamed(m_env->window(), u"cover-decline-3"_s));
    QWidget *dialog = waitForWidget(m_env->window(), u"comment-dialog"_s);
    QVERIFY(dialog);
    // The dialog counts as running: a second press opens nothing more.
    QVERIFY(clickNamed(m_env->window(), u"cover-decline-3"_s));
    QCOMPARE(findAllByText(m_env->window(), u"Einspringen ablehnen?"_s).size(), 1);
    // The first row leaves the field alone, which is the case that must end up as null.
    if (!typed.isEmpty()) {
        auto *field = dialog->findChild<QPlainTextEdit *>();
        QVERIFY(field);
        field->setPlainText(typed);
    }
    QVERIFY(clickNamed(dialog, u"comment-dialog-confirm"_s));
    // Confirming only starts the request, so its arrival has to be awaited before last() can be
    // read.
    QVERIFY(waitUntil([&] { return m_env->server().count("POST", u"/api/cover-requests/3/decline"_s) == 1; }));
    QCOMPARE(m_env->server().last("POST", u"/api/cover-requests/3/decline"_s)->json(), body);
    // The message depends on the server's answer, which arrives later than the request counted
    // above.
    QVERIFY(waitUntil([&] {
        const SnackBar *bar = SnackBar::current(m_env->window());
        return bar && bar->text() == u"Abgelehnt – die Stationsleitung wurde informiert."_s;
    }));
}

void SickTopCardsTest::doubleAcceptSendsOneRequest()
{
    CoverRequestDto accepted = coverRequest(3);
    accepted.status = CoverRequestStatus::Accepted;
    // The 200 ms delay keeps the first accept under way while the second press is made; with an
    // instant answer the test could miss a double request.
    m_env->server().on("POST", u"/api/cover-requests/3/accept"_s, Reply::json(accepted.toJson()).delayed(200));
    QVERIFY(show({}, {coverRequest(3)}));
    auto *accept = findWidget<QPushButton>(m_env->window(), u"cover-accept-3"_s);
    QVERIFY(accept);
    QVERIFY(clickNamed(m_env->window(), u"cover-accept-3"_s));
    // Checked without waiting, so the buttons have to be locked during the click itself and not
    // only once an event has been handled. Decline is locked as well, since both answer the same
    // request.
    QVERIFY(!accept->isEnabled());
    QVERIFY(!findWidget<QPushButton>(m_env->window(), u"cover-decline-3"_s)->isEnabled());
    // Aims at the button directly; Qt drops mouse presses on a disabled widget, so no second
    // request may follow.
    QTest::mouseClick(accept, Qt::LeftButton);
    QVERIFY(waitUntil([&] {
        const SnackBar *bar = SnackBar::current(m_env->window());
        return bar && bar->text() == u"Danke! Tagdienst am Mi 12.03. ist bei dir eingetragen."_s;
    }));
    // Counted after the success message, by which time a request from the second press would have
    // had the whole delay to arrive.
    QCOMPARE(m_env->server().count("POST", u"/api/cover-requests/3/accept"_s), 1);
}

void SickTopCardsTest::busyMarkOutlivesAReload()
{
    // Longer than the reload below should take, so the list comes back while the accept is still
    // unanswered. The reply and the list both keep the request as coverRequest builds it, so the
    // card stays after the answer.
    m_env->server().on("POST", u"/api/cover-requests/3/accept"_s, Reply::json(coverRequest(3).toJson()).delayed(400));
    QVERIFY(show({}, {coverRequest(3)}));
    // A QPointer becomes null when its widget is deleted. A card that was rebuilt instead of kept
    // is therefore caught below, even if the new one looks the same.
    QPointer<QWidget> card = findWidget(m_env->window(), u"cover-request-3"_s);
    QVERIFY(clickNamed(m_env->window(), u"cover-accept-3"_s));
    // Another reload while the answer is under way: the same card, still busy.
    const int loads = m_env->server().count("GET", u"/api/me/cover-requests"_s);
    // Forces the list to load again; comparing with the earlier count tells this load from the one
    // made by show().
    m_env->scope().invalidate(myCoverRequestsProvider);
    QVERIFY(waitUntil([&] { return m_env->server().count("GET", u"/api/me/cover-requests"_s) > loads; }));
    // The reloaded list is in (the answer still runs); the cards show it after queued events.
    QVERIFY(waitUntil([&] { return m_env->scope().read(myCoverRequestsProvider).hasData(); }));
    QVERIFY(settle());
    QVERIFY(card);
    // Together with the null check this proves that the reload kept the very same widget and did
    // not add a second one under the same name.
    QCOMPARE(findWidget(m_env->window(), u"cover-request-3"_s), card.data());
    QVERIFY(!findWidget<QPushButton>(card, u"cover-accept-3"_s)->isEnabled());
    QTest::mouseClick(findWidget<QPushButton>(card, u"cover-accept-3"_s), Qt::LeftButton);
    // The button is released once the delayed answer is in. Only then is the count final, and it
    // must not include the press made while the card was busy.
    QVERIFY(waitUntil([&] { return findWidget<QPushButton>(card, u"cover-accept-3"_s)->isEnabled(); }));
    QCOMPARE(m_env->server().count("POST", u"/api/cover-requests/3/accept"_s), 1);
}

void SickTopCardsTest::refusedAcceptExplainsAndLeaves()
{
    // The server's own message, "Schon vergeben", must not show: for a conflict the app has a
    // clearer sentence, the one expected below.
    m_env->server().on("POST", u"/api/cover-requests/3/accept"_s,
                       Reply::json(409, Json{{"code", "CONFLICT"}, {"message", "Schon vergeben"}}));
    QVERIFY(show({}, {coverRequest(3)}));
    // After the refusal the server no longer lists the request.
    m_env->server().on("GET", u"/api/me/cover-requests"_s, Reply::json(Json::array()).delayed(100));
    QVERIFY(clickNamed(m_env->window(), u"cover-accept-3"_s));
    // The explanation is awaited before the card's removal, so the member learns why the request
    // disappears.
    QVERIFY(waitUntil([&] {
        const SnackBar *bar = SnackBar::current(m_env->window());
        return bar && bar->text()
            == u"Nicht mehr offen – jemand anderer ist eingesprungen oder der Dienst wird nicht mehr gebraucht."_s;
    }));
    // The card can only go because the refusal makes the list load again; nothing in the test
    // invalidates it.
    QVERIFY(waitForWidgetGone(m_env->window(), u"cover-request-3"_s));
}

void SickTopCardsTest::otherFailureKeepsTheCardUsable()
{
    // A failure other than a conflict says nothing about the request being taken, so the card has
    // to stay and allow another try.
    m_env->server().on("POST", u"/api/cover-requests/3/accept"_s,
                       Reply::json(500, Json{{"code", "SERVER"}, {"message", "Kaputt"}}));
    QVERIFY(show({}, {coverRequest(3)}));
    QVERIFY(clickNamed(m_env->window(), u"cover-accept-3"_s));
    // Any message will do here, as the wording is not what this case is about.
    QVERIFY(waitUntil([&] { return SnackBar::current(m_env->window()) != nullptr; }));
    auto *accept = findWidget<QPushButton>(m_env->window(), u"cover-accept-3"_s);
    QVERIFY(accept);
    // The button may come back slightly later than the message, so its state is awaited, not read
    // once.
    QVERIFY(waitUntil([&] { return accept->isEnabled(); }));
}

// The first four columns are input, and upload is the expected result. Extend and end need no such
// column because their buttons follow the permission directly, while upload also depends on
// whether a file is attached.
void SickTopCardsTest::activeCardButtons_data()
{
    QTest::addColumn<qint64>("attachments");
    QTest::addColumn<bool>("mayUpload");
    QTest::addColumn<bool>("mayExtend");
    QTest::addColumn<bool>("mayEnd");
    QTest::addColumn<bool>("upload");

    // The casts matter: Qt Test requires a value's type to match its column exactly, and a plain 0
    // would be an int.
    QTest::newRow("no file, may upload") << qint64(0) << true << true << true << true;
    // Upload is allowed but a file is already there, so the button has to be missing all the same.
    QTest::newRow("a file attached") << qint64(1) << true << false << true << false;
    QTest::newRow("may not upload") << qint64(0) << false << true << false << false;
    QTest::newRow("nothing allowed") << qint64(0) << false << false << false << false;
}

void SickTopCardsTest::activeCardButtons()
{
    QFETCH(qint64, attachments);
    QFETCH(bool, mayUpload);
    QFETCH(bool, mayExtend);
    QFETCH(bool, mayEnd);
    QFETCH(bool, upload);
    SickPermissionsDto permissions;
    permissions.uploadAttachment = mayUpload;
    permissions.extend = mayExtend;
    permissions.end = mayEnd;
    QVERIFY(show({activeReport(permissions, attachments)}, {}));
    QWidget *card = waitForWidget(m_env->window(), u"sick-active-card"_s);
    QVERIFY(card);
    QCOMPARE(findWidget<QLabel>(card, u"sick-active-title"_s)->text(), u"Krank gemeldet seit So 09.03."_s);
    // Compares presence with the expectation in both directions, so a button that should not exist
    // fails just like one that is absent.
    QCOMPARE(findWidget(card, u"sick-active-upload"_s) != nullptr, upload);
    QCOMPARE(findWidget(card, u"sick-active-extend"_s) != nullptr, mayExtend);
    QCOMPARE(findWidget(card, u"sick-active-end"_s) != nullptr, mayEnd);
}

// Written for a bug: a report that starts tomorrow read "Krank gemeldet seit".
void SickTopCardsTest::reportForTomorrowSaysFrom()
{
    // Only the start is moved to tomorrow; the marked day stays today. The title therefore has to
    // go by from, and neither the active status nor the marked day may turn it into "seit".
    SickReportDto r = activeReport({});
    r.from = kNow.date().addDays(1);
    QVERIFY(show({r}, {}));
    QWidget *card = waitForWidget(m_env->window(), u"sick-active-card"_s);
    QVERIFY(card);
    QCOMPARE(findWidget<QLabel>(card, u"sick-active-title"_s)->text(), u"Krank gemeldet ab Di 11.03."_s);
}

void SickTopCardsTest::activeCardOpensTheReport()
{
    SickPermissionsDto permissions;
    permissions.uploadAttachment = true;
    // Serves a report and a request together, so both kinds of card have to appear side by side.
    SickTopCards *cards = show({activeReport(permissions)}, {coverRequest(3)});
    QVERIFY(cards && !cards->isHidden());
    QWidget *card = waitForWidget(m_env->window(), u"sick-active-card"_s);
    QVERIFY(card);
    QVERIFY(findWidget(m_env->window(), u"cover-request-3"_s));
    // Built from the report's until, kNow plus two days, and its single marked day, hence the
    // singular "1 Dienst".
    QCOMPARE(findWidget<QLabel>(card, u"sick-active-subtitle"_s)->text(),
             u"voraussichtlich bis Mi 12.03. · 1 Dienst krank markiert"_s);
    // Clicks the card itself rather than one of its buttons; its whole area has to act as the way
    // into the report.
    QVERIFY(click(card));
    QVERIFY(waitForWidget(m_env->window(), u"sick-report-detail"_s));
}

// These tests work with real widgets, timers and a local server, so they need a running
// application, unlike the tests of the texts alone.
VELMORANTHIX_TEST_MAIN(SickTopCardsTest)

} // namespace sick_top_cards_test
#include "sick_top_cards_test.moc"
