// The offer card: what a member and a lead see by the offer's flags, the
// assignment's dialog, and the writes with their confirmations, busy state
// and messages, against the loopback server.

#include "features/market/market_offer_card.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"

#include "support/samples/market_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace market_offer_card_test {

using namespace Qt::StringLiterals;
using namespace market_samples;
using Reply = HttpTestServer::Reply;
using testing_support::findWidget;

namespace {

// Result and qualification are separate: okCheck(false) is a check that passed although the
// qualification does not fit. The card and the dialog treat that differently from a plain pass.
MarketCheckDto okCheck(bool qualificationOk = true)
{
    MarketCheckDto c = check(MarketCheckResult::Ok, u"Passt"_s);
    c.qualificationOk = qualificationOk;
    return c;
}

// Derives the message from the title, so tests that search for texts can tell the two apart.
Finding finding(const QString &title, Severity severity = Severity::Warning)
{
    Finding f;
    f.ruleId = u"rest"_s;
    f.severity = severity;
    f.title = title;
    f.message = title + u" – Details"_s;
    return f;
}

// Reads the variant from the dynamic property instead of comparing colours, so the test does not
// depend on the look of the theme.
bool isFilled(const QWidget *button)
{
    return button->property(kThemeVariantProperty).toString() == themeVariantName(ThemeVariant::FilledButton);
}

QString labelText(QWidget *root, const QString &name)
{
    const QWidget *widget = findWidget(root, name);
    if (!widget)
        return u"<none>"_s;
    QStringList texts;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        texts << label->text();
    for (const QLabel *label : widget->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char('|'));
}

} // namespace

class MarketOfferCardTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void memberSees_data();
    void memberSees();
    void leadSeesApplicants_data();
    void leadSeesApplicants();
    void decidedOfferShowsTheDecision();
    void applicantAssignButton_data();
    void applicantAssignButton();
    void detailsExpandAndCollapse();
    void assignDialog_data();
    void assignDialog();
    void cancelMessage_data();
    void cancelMessage();
    void applyAsksForAComment();
    void failureShowsTheGermanText();
    void busyDisablesOnlyThatCard();
    void dialogOfAGoneCardWritesNothing();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    MarketOfferCard *show(const MarketOfferDto &offer);
    // No snack bar reads as an empty string, so the same call serves to wait for a message and to
    // check that none appeared.
    [[nodiscard]] QString snackText() const
    {
        const SnackBar *bar = SnackBar::current(m_window.get());
        return bar ? bar->text() : QString();
    }
    // Counts the POSTs on exactly this path. The log is never cleared in these tests, so the
    // number covers the whole test row.
    [[nodiscard]] int posts(const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.method == "POST" && request.path == path;
        return n;
    }

    // The window comes last and is therefore destroyed first: its cards use the scope, and the
    // scope's client uses the server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

// Runs once for all tests. Fonts and theme are installed before the first widget exists.
void MarketOfferCardTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme outlives this function and is there for as long as the widgets are.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    // A minute on screen is far longer than a test needs, so a message cannot vanish before the
    // polling sees it.
    SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
}

// Runs before each data row, which keeps the window, the providers and the request log of one row
// out of the next.
void MarketOfferCardTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Writes load the offers again. The empty list answers such a reload and does not affect the
    // cards, which get their offer directly from the test.
    m_server->on("GET", u"/api/stations/7/market"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    // The window owns its layout, and show() finds it there to add cards.
    new QVBoxLayout(m_window.get());
    m_window->resize(640, 900);
    m_window->show();
}

// The cards must go while their scope is still alive, and the scope while the server is.
void MarketOfferCardTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// The window owns the returned card, so callers do not delete it. Calling it twice puts two cards
// side by side in one window with one scope, as the busy test needs. The offer is fixed here:
// nothing in the tests hands the card a newer one.
MarketOfferCard *MarketOfferCardTest::show(const MarketOfferDto &offer)
{
    auto *card = new MarketOfferCard(scope(), offer, false, m_window.get());
    m_window->layout()->addWidget(card);
    card->show();
    return card;
}

// Each row changes the member's own part of the offer and lists what must be seen. An absent
// widget has its own value in each column, so one row states both what is there and what is not.
void MarketOfferCardTest::memberSees_data()
{
    QTest::addColumn<MarketOfferDto>("offer");
    QTest::addColumn<QString>("pill");     // empty: none
    QTest::addColumn<QString>("checkLine");  // object name, empty: none
    QTest::addColumn<int>("apply");        // -1 none, 0 disabled, 1 enabled
    QTest::addColumn<bool>("waiting");     // the blue box and the withdraw button
    QTest::addColumn<QString>("reason");   // empty: none shown

    // The check carries a warning, yet no check line is expected: once the member has applied, the
    // waiting box takes its place.
    MarketOfferDto pending = memberOffer(1);
    pending.mine->status = MarketApplicationStatus::Pending;
    pending.mine->check = check(MarketCheckResult::Warning, u"Viele Dienste"_s);
    QTest::newRow("pending application") << pending << u"Gemeldet"_s << QString() << -1 << true << QString();

    // A reason is set, but the last column stays empty. The blocked line already says why, so the
    // reason is not shown a second time.
    MarketOfferDto blocked = memberOffer(1);
    blocked.mine->canApply = false;
    blocked.mine->reason = u"Du bist an dem Tag krank gemeldet."_s;
    blocked.mine->check = check(MarketCheckResult::Blocked, u"Summe"_s, {u"Krank gemeldet"_s});
    QTest::newRow("may not apply, blocked") << blocked << QString() << u"market-check-BLOCKED"_s << 0 << false
                                            << QString();

    // Keeps the refusal and the reason of the row above and changes only the check. A warning does
    // not explain why applying is impossible, so here the reason must appear beside the disabled
    // button.
    MarketOfferDto warned = blocked;
    warned.mine->check = check(MarketCheckResult::Warning, u"Viele Dienste"_s);
    QTest::newRow("may not apply, warning") << warned << QString() << u"market-check-WARNING"_s << 0 << false
                                            << u"Du bist an dem Tag krank gemeldet."_s;

    MarketOfferDto allowed = memberOffer(1);
    allowed.mine->check = okCheck();
    QTest::newRow("may apply") << allowed << QString() << u"market-check-OK"_s << 1 << false << QString();

    // The offer is decided in the member's favour: no apply button, no check and no withdrawal any
    // more, only the status pill and a notice.
    MarketOfferDto given = memberOffer(1);
    given.status = MarketOfferStatus::Assigned;
    given.mine->status = MarketApplicationStatus::Accepted;
    QTest::newRow("got the duty") << given << u"Vergeben"_s << QString() << -1 << false << QString();
}

// Looks each part up by its object name and turns a missing one into the value its column uses for
// "none".
void MarketOfferCardTest::memberSees()
{
    QFETCH(MarketOfferDto, offer);
    QFETCH(QString, pill);
    QFETCH(QString, checkLine);
    QFETCH(int, apply);
    QFETCH(bool, waiting);
    QFETCH(QString, reason);
    MarketOfferCard *card = show(offer);

    auto *statusPill = findWidget<Pill>(card, u"market-status-pill"_s);
    QCOMPARE(statusPill ? statusPill->text() : QString(), pill);
    // The object name ends in the result, so it proves both that a line exists and which kind it
    // is.
    const QList<MarketCheckLine *> lines = card->findChildren<MarketCheckLine *>();
    QCOMPARE(lines.isEmpty() ? QString() : lines.first()->objectName(), checkLine);
    if (checkLine == u"market-check-BLOCKED")
        QVERIFY(labelText(card, checkLine).contains(u"Nicht möglich: Krank gemeldet"_s));

    auto *applyButton = findWidget<QPushButton>(card, u"market-apply-1"_s);
    // Three states in one number: -1 without a button, otherwise 0 or 1 for its enabled flag.
    QCOMPARE(applyButton ? int(applyButton->isEnabled()) : -1, apply);
    QCOMPARE(findWidget(card, u"market-applied-1"_s) != nullptr, waiting);
    auto *withdraw = findWidget<QPushButton>(card, u"market-withdraw-1"_s);
    QCOMPARE(withdraw != nullptr, waiting);
    if (withdraw)
        QVERIFY(withdraw->isEnabled());
    auto *reasonLabel = findWidget<QLabel>(card, u"market-reason-1"_s);
    QCOMPARE(reasonLabel ? reasonLabel->text() : QString(), reason);
    // Withdrawing the whole offer is left to the lead, so a member never gets that button.
    QCOMPARE(findWidget(card, u"market-cancel-1"_s), nullptr);
    const QList<NoticeBox *> notices = card->findChildren<NoticeBox *>();
    // Only the member who got the duty sees a notice. In the other rows there must be none at all.
    QCOMPARE(notices.size(), offer.mine->status == MarketApplicationStatus::Accepted ? 1 : 0);
}

// The pill and the heading count differently: the pill takes only pending applications, the
// heading all of them. With two pending and one withdrawn they read 2 and 3. Without applicants
// the pill is missing and the heading becomes a sentence.
void MarketOfferCardTest::leadSeesApplicants_data()
{
    QTest::addColumn<MarketOfferDto>("offer");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("heading");
    QTest::newRow("no applicants") << leadOffer(1) << QString() << u"Noch keine Meldungen."_s;
    QTest::newRow("two pending, one withdrawn")
        << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending),
                         applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Withdrawn),
                         applicant(13, u"Chris Ober"_s, MarketApplicationStatus::Pending)})
        << u"2 Meldungen"_s << u"Meldungen (3)"_s;
    QTest::newRow("one pending") << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending)})
                                 << u"1 Meldung"_s << u"Meldungen (1)"_s;
}

// Covers the lead's view of an open offer: it can be cancelled but not applied for, and it has one
// tile per applicant, withdrawn ones included.
void MarketOfferCardTest::leadSeesApplicants()
{
    QFETCH(MarketOfferDto, offer);
    QFETCH(QString, pill);
    QFETCH(QString, heading);
    MarketOfferCard *card = show(offer);
    auto *statusPill = findWidget<Pill>(card, u"market-status-pill"_s);
    QCOMPARE(statusPill ? statusPill->text() : QString(), pill);
    QVERIFY(testing_support::findByText(card, heading));
    QCOMPARE(card->findChildren<MarketApplicantTile *>().size(), offer.applicants.size());
    auto *cancel = findWidget<QPushButton>(card, u"market-cancel-1"_s);
    QVERIFY(cancel && cancel->isEnabled());
    QCOMPARE(findWidget(card, u"market-apply-1"_s), nullptr);
    // The withdrawn applicant keeps the status's pill and gets no button.
    for (const MarketApplicantDto &a : offer.applicants) {
        const QString id = QString::number(a.user.id);
        const bool pending = a.status == MarketApplicationStatus::Pending;
        // Only a pending application can be assigned, so button and status pill exclude each
        // other: a pending tile has the button and no pill.
        QCOMPARE(findWidget(card, u"market-assign-"_s + id) != nullptr, pending);
        // The pill's name is the same in every tile, so the search starts at this applicant's tile
        // and not at the card.
        auto *status = findWidget<Pill>(findWidget(card, u"market-applicant-"_s + id), u"market-application-status"_s);
        QCOMPARE(status ? status->text() : QString(), pending ? QString() : u"Zurückgezogen"_s);
    }
}

// A decided offer names the decision in one line and loses its buttons. Both endings are shown in
// the same window, under different offer ids so that their object names differ.
void MarketOfferCardTest::decidedOfferShowsTheDecision()
{
    MarketOfferDto assigned = leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Accepted)});
    assigned.status = MarketOfferStatus::Assigned;
    assigned.assignedTo = person(11, u"Anna Huber"_s);
    assigned.decidedBy = person(1, u"Petra Lang"_s);
    // Local time on purpose: the text shows the local clock, so 08:30 stays 08:30 in any time
    // zone. 4 March 2025 is a Tuesday, hence "Di 04.03.".
    assigned.decidedAt = QDateTime(QDate(2025, 3, 4), QTime(8, 30), Qt::LocalTime);
    MarketOfferCard *card = show(assigned);
    QCOMPARE(labelText(card, u"market-decided-1"_s), u"Vergeben an Anna Huber am Di 04.03. um 08:30 von Petra Lang"_s);
    QCOMPARE(findWidget<Pill>(card, u"market-status-pill"_s)->text(), u"Vergeben"_s);
    QCOMPARE(findWidget(card, u"market-cancel-1"_s), nullptr);
    QCOMPARE(findWidget(card, u"market-assign-11"_s), nullptr);

    // No assignee, decider or time is set here, so the line consists of the status alone.
    MarketOfferDto cancelled = leadOffer(2);
    cancelled.status = MarketOfferStatus::Cancelled;
    MarketOfferCard *other = show(cancelled);
    QCOMPARE(labelText(other, u"market-decided-2"_s), u"Zurückgezogen"_s);
    QCOMPARE(findWidget<Pill>(other, u"market-status-pill"_s)->text(), u"Zurückgezogen"_s);
}

// The button is filled only if a check exists, passed and the qualification fits. A missing check
// or a wrong qualification makes it plainer but leaves it usable. Only the blocked applicant
// cannot be chosen.
void MarketOfferCardTest::applicantAssignButton_data()
{
    QTest::addColumn<MarketApplicantDto>("applicant");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("clean") << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending, okCheck())
                           << u"Vergeben an Bernd"_s << true << true;
    QTest::newRow("blocked") << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending,
                                          check(MarketCheckResult::Blocked, {}, {u"Krank"_s}))
                             << u"Vergeben an Bernd"_s << false << false;
    QTest::newRow("ok but qualification does not fit")
        << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending, okCheck(false)) << u"Vergeben an Bernd"_s
        << false << true;
    QTest::newRow("no check") << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending)
                              << u"Vergeben an Bernd"_s << false << true;
    // The button shows the first name, which is the part before the blank. A name without one is
    // used whole.
    QTest::newRow("one word") << applicant(12, u"Bernd"_s, MarketApplicationStatus::Pending, okCheck())
                              << u"Vergeben an Bernd"_s << true << true;
}

// All rows use applicant 12, whose id is part of the button's object name.
void MarketOfferCardTest::applicantAssignButton()
{
    QFETCH(MarketApplicantDto, applicant);
    QFETCH(QString, text);
    QFETCH(bool, filled);
    QFETCH(bool, enabled);
    MarketOfferCard *card = show(leadOffer(1, {applicant}));
    auto *assign = findWidget<QPushButton>(card, u"market-assign-12"_s);
    QVERIFY(assign);
    QCOMPARE(assign->text(), text);
    QCOMPARE(isFilled(assign), filled);
    QCOMPARE(assign->isEnabled(), enabled);
    // The missing qualification is also spelled out on the card, since the button's plainer look
    // alone would not explain itself.
    if (applicant.check && !applicant.check->qualificationOk)
        QVERIFY(findWidget(card, u"market-check-qualification"_s));
}

// An applicant's tile starts collapsed; one button opens and closes the details and changes its
// own text accordingly.
void MarketOfferCardTest::detailsExpandAndCollapse()
{
    MarketCheckDto c = check(MarketCheckResult::Warning, u"Ruhezeit knapp"_s);
    c.findings = {finding(u"Ruhezeit knapp"_s), finding(u"Sechs Dienste in Folge"_s)};
    // Minutes become hours by dividing by 60: 9000 gives 150:00, 9600 gives 160:00 and the
    // difference of -600 gives -10:00. These are the three numbers in the expected line below.
    c.plannedMinutes = 9000;
    c.targetMinutes = 9600;
    c.differenceMinutes = -600;
    MarketApplicantDto a = applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending, c);
    a.comment = u"  Mach ich gern  "_s;
    MarketOfferCard *card = show(leadOffer(1, {a}));
    // The comment is shown without its outer blanks, inside German quotation marks.
    QVERIFY(testing_support::findByText(card, u"\u201EMach ich gern\u201C"_s));
    // While collapsed the finding cards do not exist at all; they are not merely hidden.
    QVERIFY(card->findChildren<FindingCard *>().isEmpty());
    QCOMPARE(findWidget(card, u"market-month-12"_s), nullptr);
    QCOMPARE(findWidget<QPushButton>(card, u"market-details-12"_s)->text(), u"Details"_s);

    QVERIFY(testing_support::clickNamed(card, u"market-details-12"_s));
    // Polled, because the details need not be in place when the click returns. Two findings must
    // give two cards.
    QVERIFY(testing_support::waitUntil([&] { return card->findChildren<FindingCard *>().size() == 2; }));
    QCOMPARE(labelText(card, u"market-month-12"_s), u"Monat danach: 150:00 h von 160:00 h (-10:00 h)"_s);
    QCOMPARE(findWidget<QPushButton>(card, u"market-details-12"_s)->text(), u"Weniger"_s);

    QVERIFY(testing_support::clickNamed(card, u"market-details-12"_s));
    // Waits until the cards are really gone from the widget tree, since their removal may follow
    // the click only later.
    QVERIFY(testing_support::waitUntil([&] { return card->findChildren<FindingCard *>().isEmpty(); }));
}

// The dialog grows sterner with the check. A violation and a warning both bring a notice and the
// "Trotzdem" wording, but only the violation makes the button destructive. A qualification that
// does not fit has a notice of its own and keeps the normal wording. No check at all brings no
// notice.
void MarketOfferCardTest::assignDialog_data()
{
    QTest::addColumn<MarketApplicantDto>("applicant");
    QTest::addColumn<QString>("warningTitle");  // empty: no warning notice
    QTest::addColumn<bool>("qualificationNotice");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("destructive");
    MarketCheckDto violation = check(MarketCheckResult::Violation, u"Ruhezeit verletzt"_s);
    violation.findings = {finding(u"11 h Ruhezeit"_s, Severity::Violation)};
    QTest::newRow("violation") << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending, violation)
                               << u"Achtung: Regelverstoß bei Bernd Maier"_s << false << u"Trotzdem vergeben"_s
                               << true;
    QTest::newRow("warning") << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending,
                                          check(MarketCheckResult::Warning))
                             << u"Achtung: Warnung bei Bernd Maier"_s << false << u"Trotzdem vergeben"_s << false;
    QTest::newRow("ok, qualification does not fit")
        << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending, okCheck(false)) << QString() << true
        << u"Vergeben"_s << false;
    QTest::newRow("no check") << applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending) << QString()
                              << false << u"Vergeben"_s << false;
}

// Walks through the dialog twice, first cancelling and then confirming, so one row covers both
// answers.
void MarketOfferCardTest::assignDialog()
{
    QFETCH(MarketApplicantDto, applicant);
    QFETCH(QString, warningTitle);
    QFETCH(bool, qualificationNotice);
    QFETCH(QString, confirm);
    QFETCH(bool, destructive);
    m_server->on("POST", u"/api/market/1/assign"_s, Reply::json(leadOffer(1).toJson()));
    MarketOfferCard *card = show(leadOffer(1, {applicant}));
    QVERIFY(testing_support::clickNamed(card, u"market-assign-12"_s));
    QWidget *dialog = testing_support::waitForWidget(m_window.get(), u"market-assign-dialog"_s);
    QVERIFY(dialog);
    // The text is the same for every row: date, shift, times and name come from the offer and the
    // applicant, not from the check.
    QCOMPARE(labelText(dialog, u"market-assign-text"_s),
             u"Mi 12.03. · Frühdienst 07:00–13:30 an Bernd Maier vergeben? Der Dienst wird im Dienstplan "
             u"eingetragen; alle anderen Meldungen werden abgesagt."_s);
    auto *warning = findWidget<NoticeBox>(dialog, u"market-assign-warning"_s);
    QCOMPARE(warning != nullptr, !warningTitle.isEmpty());
    if (warning) {
        QVERIFY(testing_support::findByText(warning, warningTitle));
        QCOMPARE(warning->tone(), destructive ? NoticeTone::Violation : NoticeTone::Warning);
        // The message starts with the check's summary and adds each finding's title as a bullet.
        // Only the violation row has a finding to show.
        if (destructive)
            QCOMPARE(warning->message(), u"Ruhezeit verletzt\n· 11 h Ruhezeit"_s);
    }
    QCOMPARE(findWidget(dialog, u"market-assign-qualification"_s) != nullptr, qualificationNotice);
    auto *confirmButton = findWidget<QPushButton>(dialog, u"market-assign-confirm"_s);
    QCOMPARE(confirmButton->text(), confirm);
    // The destructive look is read from the button's tone property, not from its colour, and must
    // be absent in the other rows.
    QCOMPARE(confirmButton->property(kButtonToneProperty).toString() == buttonToneName(ButtonTone::ErrorFilled),
             destructive);

    // Cancelling writes nothing; confirming assigns to this applicant.
    QVERIFY(testing_support::clickNamed(dialog, u"market-assign-cancel"_s));
    // The first dialog must be gone before the second opens. Otherwise the search for the same
    // name below could still find the old one.
    QVERIFY(testing_support::waitForWidgetGone(m_window.get(), u"market-assign-dialog"_s));
    QCOMPARE(posts(u"/api/market/1/assign"_s), 0);
    QVERIFY(testing_support::clickNamed(card, u"market-assign-12"_s));
    QVERIFY(testing_support::clickNamed(testing_support::waitForWidget(m_window.get(), u"market-assign-dialog"_s),
                                        u"market-assign-confirm"_s));
    QVERIFY(testing_support::waitUntil([&] { return posts(u"/api/market/1/assign"_s) == 1; }));
    // The body names the applicant by user id. Only that id decides who gets the duty.
    QCOMPARE(m_server->last("POST", u"/api/market/1/assign"_s)->json(), Json({{"userId", 12}}));
    // The message appears only after the server's reply has been handled, so it is polled as well.
    QVERIFY(testing_support::waitUntil(
        [&] { return snackText() == u"An Bernd Maier vergeben – der Dienst steht im Dienstplan."_s; }));
}

// The confirmation names who will be told. Only pending applicants count: a withdrawn one adds no
// sentence, a single one is addressed in the singular, and from two on the number is given.
void MarketOfferCardTest::cancelMessage_data()
{
    QTest::addColumn<MarketOfferDto>("offer");
    QTest::addColumn<QString>("message");
    const QString start = u"Mi 12.03. · Frühdienst 07:00–13:30 ist dann nicht mehr im Marktplatz."_s;
    QTest::newRow("nobody waits")
        << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Withdrawn)}) << start;
    QTest::newRow("one waits") << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending)})
                               << start + u" Die gemeldete Person wird benachrichtigt."_s;
    QTest::newRow("two wait") << leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending),
                                               applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending)})
                              << start + u" Die 2 gemeldeten Personen werden benachrichtigt."_s;
}

// Cancelling asks first, then posts once and reports the result in a snack bar.
void MarketOfferCardTest::cancelMessage()
{
    QFETCH(MarketOfferDto, offer);
    QFETCH(QString, message);
    MarketOfferDto cancelled = offer;
    cancelled.status = MarketOfferStatus::Cancelled;
    m_server->on("POST", u"/api/market/1/cancel"_s, Reply::json(cancelled.toJson()));
    MarketOfferCard *card = show(offer);
    QVERIFY(testing_support::clickNamed(card, u"market-cancel-1"_s));
    QVERIFY(testing_support::waitForWidget(m_window.get(), u"confirm-dialog"_s));
    // The dialog is looked up from the window, because it lies above the card and not within it.
    QCOMPARE(labelText(m_window.get(), u"confirm-dialog-message"_s), message);
    QVERIFY(testing_support::clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(testing_support::waitUntil([&] { return snackText() == u"Dienst zurückgezogen."_s; }));
    // Checked after the success message, when the write has certainly arrived. The single
    // confirmation must have sent a single request.
    QCOMPARE(posts(u"/api/market/1/cancel"_s), 1);
}

// Applying goes through a dialog with an optional comment, and the request is sent only after the
// confirmation.
void MarketOfferCardTest::applyAsksForAComment()
{
    MarketOfferDto o = memberOffer(1);
    // A warning does not stop the member from applying. Its summary is passed on as the hint at
    // the end of the dialog's text.
    o.mine->check = check(MarketCheckResult::Warning, u"Viele Dienste"_s);
    m_server->on("POST", u"/api/market/1/apply"_s, Reply::json(o.toJson()));
    MarketOfferCard *card = show(o);
    QVERIFY(testing_support::clickNamed(card, u"market-apply-1"_s));
    QVERIFY(testing_support::waitForWidget(m_window.get(), u"comment-dialog"_s));
    QCOMPARE(labelText(m_window.get(), u"comment-dialog-message"_s),
             u"Mi 12.03. · Frühdienst 07:00–13:30\nDie Stationsleitung entscheidet. Die anderen sehen, dass du dich "
             u"gemeldet hast.\n\nHinweis: Viele Dienste"_s);
    auto *field = findWidget<QPlainTextEdit>(m_window.get(), u"comment-field"_s);
    QVERIFY(field);
    // The outer blanks must not reach the server; the body below holds the bare sentence.
    field->setPlainText(u"  Gern, bin eh da  "_s);
    QVERIFY(testing_support::clickNamed(m_window.get(), u"comment-dialog-confirm"_s));
    QVERIFY(testing_support::waitUntil([&] { return snackText() == u"Gemeldet – die Stationsleitung entscheidet."_s; }));
    QCOMPARE(m_server->last("POST", u"/api/market/1/apply"_s)->json(), Json({{"comment", "Gern, bin eh da"}}));
}

// The refusal has an error code but no message, so the German sentence has to come from the
// program itself.
void MarketOfferCardTest::failureShowsTheGermanText()
{
    MarketOfferDto o = memberOffer(1);
    o.mine->status = MarketApplicationStatus::Pending;
    m_server->on("POST", u"/api/market/1/withdraw"_s, Reply::json(409, Json{{"error", "INVALID_STATUS_TRANSITION"}}));
    MarketOfferCard *card = show(o);
    QVERIFY(testing_support::clickNamed(card, u"market-withdraw-1"_s));
    QVERIFY(testing_support::waitUntil([&] { return snackText() == u"Der Dienst ist nicht mehr zu haben."_s; }));
    // The card stays as it was, usable again.
    QVERIFY(testing_support::waitUntil([&] { return !card->isBusy(); }));
    QVERIFY(findWidget<QPushButton>(card, u"market-withdraw-1"_s)->isEnabled());
}

// Busy is a state of the single card, not of the window: a slow write on one must leave the other
// usable.
void MarketOfferCardTest::busyDisablesOnlyThatCard()
{
    MarketOfferDto first = memberOffer(1);
    first.mine->status = MarketApplicationStatus::Pending;
    // The delay of 400 ms keeps the write open long enough for the checks made while the card is
    // busy.
    m_server->on("POST", u"/api/market/1/withdraw"_s, Reply::json(memberOffer(1).toJson()).delayed(400));
    MarketOfferCard *busy = show(first);
    MarketOfferCard *other = show(memberOffer(2));
    QVERIFY(testing_support::clickNamed(busy, u"market-withdraw-1"_s));
    // Already true right after the click. If the card waited for the reply to lock itself, a fast
    // second click could send the write again.
    QVERIFY(busy->isBusy());
    const QList<QAbstractButton *> buttons = busy->findChildren<QAbstractButton *>();
    // Guards the loop below, which would pass without testing anything if the card had no buttons.
    QVERIFY(!buttons.isEmpty());
    for (const QAbstractButton *button : buttons)
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(findWidget<QPushButton>(other, u"market-apply-2"_s)->isEnabled());
    // A second click on the busy card sends nothing more.
    busy->withdraw();

    // This message marks the end of the write. By then the card must have been released, so the
    // next line checks it without waiting.
    QVERIFY(testing_support::waitUntil([&] { return snackText() == u"Meldung zurückgezogen."_s; }));
    QVERIFY(!busy->isBusy());
    // The button is still there although the reply no longer holds an application: the card goes
    // on showing the offer it was created with.
    QVERIFY(findWidget<QPushButton>(busy, u"market-withdraw-1"_s)->isEnabled());
    // Counted after the write has finished, so a second request from the extra call would be
    // included.
    QCOMPARE(posts(u"/api/market/1/withdraw"_s), 1);
}

// The card may vanish while its dialog is open, for instance when the list is loaded again. An
// answer given after that must not write.
void MarketOfferCardTest::dialogOfAGoneCardWritesNothing()
{
    m_server->on("POST", u"/api/market/1/assign"_s, Reply::json(leadOffer(1).toJson()));
    // The pointer clears itself when the card is deleted, so it cannot be left dangling after the
    // delete below.
    QPointer<MarketOfferCard> card =
        show(leadOffer(1, {applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending, okCheck())}));
    QVERIFY(testing_support::clickNamed(card, u"market-assign-12"_s));
    // The dialog may go together with the card. This pointer then becomes null, and the click
    // below is skipped.
    QPointer<QWidget> confirm = testing_support::waitForWidget(m_window.get(), u"market-assign-confirm"_s);
    QVERIFY(confirm);
    delete card.data();
    // The dialog closes with its card, or its answer is dropped.
    if (confirm && confirm->isVisible())
        (void)testing_support::click(confirm);
    // Both outcomes need time to play out. Only after everything is at rest do the zero count and
    // the missing message mean anything.
    QVERIFY(testing_support::settle(scope()));
    QCOMPARE(posts(u"/api/market/1/assign"_s), 0);
    // Without a write there must be no report of one, neither a success nor a failure.
    QCOMPARE(snackText(), QString());
}

VELMORANTHIX_TEST_MAIN(MarketOfferCardTest)

} // namespace market_offer_card_test
#include "market_offer_card_test.moc"
