// An employee account's card, headless against the loopback server: the
// wording of account failures, names and activity as tables, what the card
// shows for each kind of account, the sign-in link with its development aids,
// and the contact and phone dialogs with their writes and refusals.

#include "features/admin/team/account_panel.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/models/json_utils.h"
#include "core/session/session_controller.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/pill.h"
#include "core/widgets/snack_bar.h"
#include "features/admin/admin_providers.h"

#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"
#include "team_samples.h"

#include <QClipboard>
#include <QFloat16>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace account_panel_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace team_samples;

namespace {

// Literal paths, so they have to agree with kStation and with the id 21 that the tests give their
// member; recorded requests are matched against them.
const QString kMembers = u"/api/stations/7/members"_s;
const QString kMember = u"/api/stations/7/members/21"_s;
using OptText = std::optional<QString>;
using OptTime = std::optional<QDateTime>;

// make_exception_ptr builds the failure without a throw. The status is 409 for each code, so a
// difference in wording can only come from the code or the message. The message is read as UTF-8
// because it may hold umlauts.
std::exception_ptr refusal(const char *code, const char *message)
{
    return std::make_exception_ptr(ApiException(409, QString::fromLatin1(code), QString::fromUtf8(message)));
}

} // namespace

// Tests of the card follow one path: init provides a fresh server, provider scope and window, the
// test registers replies and opens a panel, then acts on widgets by object name. Results are read
// in three places: the widgets, the snack bar and the requests the server recorded. The tables for
// wording and names call plain functions and use none of these.
class AccountPanelTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accountErrors_data();
    void accountErrors();
    void splittingNames_data();
    void splittingNames();
    void activity_data();
    void activity();
    void thePillReadsAsAccount();

    void noStatusShowsNothing();
    void theEmailNoteAndButton_data();
    void theEmailNoteAndButton();
    void nothingToOfferShowsNoButtonRow();
    void aLinkWithoutRecipientNamesTheStoredAddress();
    void developmentBoxes_data();
    void developmentBoxes();
    void aFailedLinkKeepsTheLastReply();
    void anEmptiedAddressIsSentAsNull();
    void aTakenAddressStaysInTheDialog();
    void thePhoneSavedUnchangedSendsTheDisplayForm();
    void aPhoneFailureShowsTheFieldMessages();

private:
    ProviderScope &scope() { return m_env->scope(); }
    AccountPanel *openPanel(const StationMemberDto &m);
    // Searches the whole window, so it reaches open dialogs as well as the card, and gives null
    // for a name that is not there; the checks of absence rely on that. Inside a waitUntil
    // condition the lookup is repeated, so a rebuilt widget is found again.
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<HttpTestServer::Request> requests(const QByteArray &method, const QString &path) const;
    [[nodiscard]] QString snackText() const;

    // The order matters: members are destroyed in reverse, so the widgets go before the scope they
    // use, and the scope with its client before the server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void AccountPanelTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // The client is a real one that merely points at the loopback server, so the tests see actual
    // requests. Both overrides are in place before the watch below reads a provider.
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWithValue(sessionProvider,
                              std::optional<Session>(sessionAs(OrgRole::OrgAdmin, StationRole::StationAdmin)));
    // Empty lists are enough, because the card shows the member handed to openPanel and the tests
    // just count how often this list is fetched. The replies have to be registered before the
    // watch below starts loading.
    m_server->on("GET", kMembers, Reply::json(Json::array()));
    m_server->on("GET", u"/api/organizations/3/members"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 820);
    new QVBoxLayout(m_window.get());
    m_window->show();
    // As the profile form does: the station's list is on screen, so a write's reload fetches it.
    watchProvider(m_window.get(), scope(), stationMembersProvider(kStation),
                  [](const AsyncValue<QList<StationMemberDto>> &) {});
}

void AccountPanelTest::cleanup()
{
    // The panel and the watch live in the window and use the scope, and the client in the scope
    // talks to the server. Taking them down in this order keeps each from outliving what it uses.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// The layout makes the window the parent of the panel, so the caller does not own the returned
// pointer, and it dangles once cleanup has run.
AccountPanel *AccountPanelTest::openPanel(const StationMemberDto &m)
{
    auto *panel = new AccountPanel(scope(), kOrg, kStation, m);
    m_window->layout()->addWidget(panel);
    QCoreApplication::processEvents();  // the layout shows its new child
    return panel;
}

// Keeps the recorded order, so first and last are the oldest and the newest match. The path has to
// be equal, not just begin alike: a write to the member's phone is not counted as a load of the
// member list.
QList<HttpTestServer::Request> AccountPanelTest::requests(const QByteArray &method, const QString &path) const
{
    QList<HttpTestServer::Request> result;
    for (const auto &request : m_server->requests()) {
        if (request.method == method && request.path == path)
            result.append(request);
    }
    return result;
}

// No snack bar and an empty text look alike to the caller, so an empty result serves as the check
// that nothing was announced.
QString AccountPanelTest::snackText() const
{
    SnackBar *bar = SnackBar::current(m_window.get());
    return bar ? bar->text() : QString();
}

void AccountPanelTest::accountErrors_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("locked") << refusal("EMAIL_LOCKED", "locked")
                            << "Die E-Mail-Adresse kann nicht mehr geändert werden – die Person hat sich bereits angemeldet.";
    QTest::newRow("taken") << refusal("EMAIL_TAKEN", "taken") << "Diese E-Mail-Adresse gehört bereits zu einem anderen Konto.";
    QTest::newRow("no e-mail") << refusal("NO_EMAIL", "none") << "Für diese Person ist keine E-Mail-Adresse hinterlegt.";
    QTest::newRow("conflict: the server's message") << refusal("CONFLICT", "Die Person wurde gerade geändert.")
                                                    << "Die Person wurde gerade geändert.";
    // The refusal is nested in a runtime_error, and the expected text is that of the inner code,
    // so describeAccountError has to follow the nesting. The last row shows what a runtime_error
    // with nothing inside gives.
    QTest::newRow("wrapped") << [] {
        try {
            try {
                throw ApiException(409, u"EMAIL_TAKEN"_s, u"taken"_s);
            } catch (...) {
                // throw_with_nested picks up the exception being handled, so it has to stand
                // inside the catch block; the same holds for current_exception below.
                std::throw_with_nested(std::runtime_error("provider"));
            }
        } catch (...) {
            return std::current_exception();
        }
    }() << "Diese E-Mail-Adresse gehört bereits zu einem anderen Konto.";
    QTest::newRow("no server failure") << std::make_exception_ptr(std::runtime_error("boom"))
                                       << "Ein unerwarteter Fehler ist aufgetreten.";
}

void AccountPanelTest::accountErrors()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, text);
    QCOMPARE(describeAccountError(failure), text);
}

void AccountPanelTest::splittingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The last word becomes the last name and what stands before it the first name; a single word
    // counts as a first name. Runs of blanks and tabs shrink to one space, so three words with
    // gaps give two clean first names and a last name.
    QTest::newRow("one word with blanks") << "  Eva  " << "Eva" << "";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("two words, several blanks") << "Eva \t  Berger" << "Eva" << "Berger";
    QTest::newRow("three words") << " Eva  Maria Berger " << "Eva Maria" << "Berger";
}

void AccountPanelTest::splittingNames()
{
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QCOMPARE(splitDisplayName(name), std::make_pair(first, last));
}

void AccountPanelTest::activity_data()
{
    // Built without a zone, so both are local times and the expected 07:30 and 18:05 hold wherever
    // the test runs.
    const QDateTime login(QDate(2026, 3, 5), QTime(7, 30));
    const QDateTime link(QDate(2026, 3, 2), QTime(18, 5));
    QTest::addColumn<OptTime>("lastLogin");
    QTest::addColumn<OptTime>("linkSent");
    QTest::addColumn<OptText>("email");
    QTest::addColumn<QString>("text");
    // Once there is a login, the missing address no longer matters, and the link of 2 March gives
    // way to the login of 5 March.
    QTest::newRow("signed in, the link is older") << OptTime(login) << OptTime(link) << OptText()
                                                  << "Zuletzt angemeldet 05.03.2026, 07:30";
    QTest::newRow("a link was sent") << OptTime() << OptTime(link) << OptText(u"eva@example.at"_s)
                                     << "Anmeldelink gesendet 02.03.2026, 18:05";
    QTest::newRow("no e-mail") << OptTime() << OptTime() << OptText() << "Kann sich ohne E-Mail nicht anmelden";
    QTest::newRow("a blank e-mail") << OptTime() << OptTime() << OptText(u"  "_s) << "Kann sich ohne E-Mail nicht anmelden";
    QTest::newRow("never") << OptTime() << OptTime() << OptText(u"eva@example.at"_s) << "Noch nie angemeldet";
}

void AccountPanelTest::activity()
{
    QFETCH(OptTime, lastLogin);
    QFETCH(OptTime, linkSent);
    QFETCH(OptText, email);
    QFETCH(QString, text);
    // The status is Invited in each row, even in those without an address, so the text has to
    // follow from the two times and the address.
    StationMemberDto m = account(21, AccountStatus::Invited, email);
    m.lastLoginAt = lastLogin;
    m.loginLinkSentAt = linkSent;
    QCOMPARE(accountActivity(m), text);
}

void AccountPanelTest::thePillReadsAsAccount()
{
    const std::unique_ptr<Pill> pill(accountStatusPill(AccountStatus::NoEmail));
    QCOMPARE(pill->objectName(), u"account-status-NO_EMAIL"_s);
    QCOMPARE(pill->text(), u"Ohne E-Mail"_s);
    QCOMPARE(pill->accessibleName(), u"Konto: Ohne E-Mail"_s);
    QCOMPARE(pill->tone().border, QColor(0x7C8FA3));
    // The temporary pill lives until the whole comparison is done, so its tone can be read in
    // place.
    QCOMPARE(std::unique_ptr<Pill>(accountStatusPill(AccountStatus::Active))->tone().text, QColor(0x1B6A3C));
}

void AccountPanelTest::noStatusShowsNothing()
{
    StationMemberDto plain = stationMember(21, u"Eva Berger"_s);
    plain.email = u"eva@example.at"_s;
    AccountPanel *panel = openPanel(plain);
    // Another round of events gives a late build the chance to appear, so the checks of absence do
    // not pass merely by being early.
    QCoreApplication::processEvents();
    QVERIFY(!panel->isVisible());
    QVERIFY(!named(u"account-card"_s));
}

void AccountPanelTest::theEmailNoteAndButton_data()
{
    QTest::addColumn<AccountStatus>("status");
    QTest::addColumn<OptText>("email");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("note");
    QTest::addColumn<OptText>("emailButton");
    // In these rows the note needs both an active account and an address that is not editable.
    // Being editable decides on the button, and a stored address decides whether it says change or
    // add.
    QTest::newRow("signed in, managed by the person")
        << AccountStatus::Active << OptText(u"eva@example.at"_s) << false << true << OptText();
    QTest::newRow("active but editable") << AccountStatus::Active << OptText(u"eva@example.at"_s) << true << false
                                         << OptText(u"E-Mail ändern"_s);
    QTest::newRow("without address, editable") << AccountStatus::NoEmail << OptText() << true << false
                                               << OptText(u"E-Mail hinterlegen"_s);
    QTest::newRow("invited, not editable") << AccountStatus::Invited << OptText(u"eva@example.at"_s) << false << false
                                           << OptText();
}

void AccountPanelTest::theEmailNoteAndButton()
{
    QFETCH(AccountStatus, status);
    QFETCH(OptText, email);
    QFETCH(bool, editable);
    QFETCH(bool, note);
    QFETCH(OptText, emailButton);
    openPanel(account(21, status, email, editable));
    QVERIFY(waitForWidget(m_window.get(), u"account-card"_s));
    QCOMPARE(named(u"account-email-note"_s) != nullptr, note);
    auto *button = named<QPushButton>(u"account-edit-email"_s);
    // A missing button becomes nullopt, so one comparison covers both its absence and its label.
    QCOMPARE(button ? OptText(button->text()) : OptText(), emailButton);
    QCOMPARE(named<QLabel>(u"account-email"_s)->text(), email.value_or(u"Keine E-Mail-Adresse hinterlegt"_s));
    QCOMPARE(named(u"account-send-login-link"_s) != nullptr, email.has_value());
}

void AccountPanelTest::nothingToOfferShowsNoButtonRow()
{
    // A station administrator gives no code to another station administrator.
    scope().overrideWithValue(sessionProvider,
                              std::optional<Session>(sessionAs(OrgRole::Member, StationRole::StationAdmin)));
    // Nothing is left to offer: no button for the address, no address a link could go to, and a
    // role that gets no code from this session. The row that would hold the buttons is then left
    // out as a whole.
    StationMemberDto lead = account(21, AccountStatus::NoEmail, std::nullopt);
    lead.role = StationRole::StationAdmin;
    openPanel(lead);
    QVERIFY(waitForWidget(m_window.get(), u"account-card"_s));
    // The checks below are about absence, so they wait until the scope has settled; earlier they
    // could pass just because a button had not been built yet.
    QVERIFY(settle(scope()));
    QVERIFY(!named(u"account-actions"_s));
    QVERIFY(!named(u"member-create-login-code"_s));
    QCOMPARE(named<QLabel>(u"account-activity"_s)->text(), u"Kann sich ohne E-Mail nicht anmelden"_s);
    QCOMPARE(named<QPushButton>(u"account-phone-edit"_s)->text(), u"Hinterlegen"_s);
}

void AccountPanelTest::aLinkWithoutRecipientNamesTheStoredAddress()
{
    // A 204 has no body and so names no recipient; the message has to fall back on the address
    // stored with the member.
    m_server->on("POST", kMember + u"/login-link"_s, Reply::empty(204));
    openPanel(account(21, AccountStatus::Invited, u"eva@example.at"_s));
    QVERIFY(waitForWidget(m_window.get(), u"account-send-login-link"_s));
    // The first load has to be recorded before the count is taken, or it would pass for the reload
    // that the click causes.
    QVERIFY(waitUntil([&] { return !requests("GET", kMembers).isEmpty(); }));
    QVERIFY(settle(scope()));
    const qsizetype loads = requests("GET", kMembers).size();
    QVERIFY(clickNamed(m_window.get(), u"account-send-login-link"_s));
    QVERIFY(waitUntil([&] { return snackText() == u"Anmeldelink an eva@example.at gesendet."_s; }));
    QCOMPARE(requests("POST", kMember + u"/login-link"_s).size(), 1);
    QVERIFY(!named(u"account-dev-box"_s));
    // The station's list reloads, so the activity line follows.
    QVERIFY(waitUntil([&] { return requests("GET", kMembers).size() > loads; }));
    QVERIFY(waitUntil([&] { return named(u"account-send-login-link"_s)->isEnabled(); }));
}

void AccountPanelTest::developmentBoxes_data()
{
    QTest::addColumn<OptText>("code");
    QTest::addColumn<OptText>("link");
    QTest::newRow("only a code") << OptText(u"482913"_s) << OptText();
    QTest::newRow("only a link") << OptText() << OptText(u"http://localhost:8080/auth/verify?token=dev-7"_s);
}

void AccountPanelTest::developmentBoxes()
{
    QFETCH(OptText, code);
    QFETCH(OptText, link);
    // The recipient differs from the stored address, so the snack bar check shows that the
    // server's answer wins. Code and link are added just when the row has them; otherwise the key
    // is absent, not null.
    Json reply = {{"sentTo", "eva.berger@example.at"}};
    if (code)
        reply["devCode"] = code->toStdString();
    if (link)
        reply["devLink"] = link->toStdString();
    m_server->on("POST", kMember + u"/login-link"_s, Reply::json(reply));
    AccountPanel *panel = openPanel(account(21, AccountStatus::Invited, u"eva@example.at"_s));
    QVERIFY(waitForWidget(m_window.get(), u"account-send-login-link"_s));
    QVERIFY(clickNamed(m_window.get(), u"account-send-login-link"_s));
    QVERIFY(waitForWidget(m_window.get(), u"account-dev-box"_s));
    QCOMPARE(snackText(), u"Anmeldelink an eva.berger@example.at gesendet."_s);
    // A missing line becomes nullopt, so the row with a code also proves that there is no link
    // line, and the row with a link that there is no code line.
    auto *codeLine = named<QLabel>(u"account-dev-code"_s);
    QCOMPARE(codeLine ? OptText(codeLine->text()) : OptText(),
             code ? OptText(u"Entwicklungsmodus – Code: "_s + *code) : OptText());
    auto *linkLine = named<QLineEdit>(u"account-dev-link"_s);
    QCOMPARE(linkLine ? OptText(linkLine->text()) : OptText(), link);
    QCOMPARE(named(u"account-dev-copy"_s) != nullptr, link.has_value());
    if (link) {
        // The clipboard is shared beyond this test and may already hold text; emptied first, it
        // proves that the button did the copying.
        QGuiApplication::clipboard()->clear();
        QVERIFY(clickNamed(m_window.get(), u"account-dev-copy"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), *link);
    }
    // A reloaded member does not take the box away.
    StationMemberDto reloaded = account(21, AccountStatus::Invited, u"eva@example.at"_s);
    // This is the current time, so the activity line below is compared by its beginning and not in
    // full.
    reloaded.loginLinkSentAt = QDateTime::currentDateTime();
    panel->setMember(reloaded);
    QVERIFY(waitForWidget(m_window.get(), u"account-dev-box"_s));
    QVERIFY(named<QLabel>(u"account-activity"_s)->text().startsWith(u"Anmeldelink gesendet "_s));
}

void AccountPanelTest::aFailedLinkKeepsTheLastReply()
{
    m_server->on("POST", kMember + u"/login-link"_s, Reply::json({{"sentTo", "eva@example.at"}, {"devCode", "111222"}}));
    AccountPanel *panel = openPanel(account(21, AccountStatus::Invited, u"eva@example.at"_s));
    QVERIFY(clickNamed(m_window.get(), u"account-send-login-link"_s));
    QVERIFY(waitForWidget(m_window.get(), u"account-dev-code"_s));
    m_server->on("POST", kMember + u"/login-link"_s,
                 Reply::json(409, {{"error", "NO_EMAIL"}, {"message", "Keine Adresse."}}));
    // A click on a disabled button does nothing, so the second click has to wait until the first
    // request has been dealt with.
    QVERIFY(waitUntil([&] { return named(u"account-send-login-link"_s)->isEnabled(); }));
    QVERIFY(clickNamed(m_window.get(), u"account-send-login-link"_s));
    QVERIFY(waitUntil([&] { return snackText() == u"Für diese Person ist keine E-Mail-Adresse hinterlegt."_s; }));
    // The refusal neither clears nor replaces the stored reply, so the earlier code stays on the
    // card, as the last check confirms.
    QCOMPARE(panel->lastLinkReply()->devCode, OptText(u"111222"_s));
    QVERIFY(waitUntil([&] { return named(u"account-send-login-link"_s)->isEnabled(); }));
    QVERIFY(named(u"account-dev-code"_s));
}

void AccountPanelTest::anEmptiedAddressIsSentAsNull()
{
    StationMemberDto saved = account(21, AccountStatus::NoEmail, std::nullopt, true);
    m_server->on("PUT", kMember + u"/contact"_s, Reply::json(saved.toJson()));
    StationMemberDto m = account(21, AccountStatus::Invited, u"eva@example.at"_s, true);
    // The test does not touch the gender, yet the body has to carry it: a write that left it out
    // would not match the JSON at the end.
    m.gender = Gender::Female;
    openPanel(m);
    QVERIFY(clickNamed(m_window.get(), u"account-edit-email"_s));
    QVERIFY(waitForWidget(m_window.get(), u"contact-dialog"_s));
    QCOMPARE(named<QLineEdit>(u"contact-first-name"_s)->text(), u"Eva Maria"_s);
    QCOMPARE(named<QLineEdit>(u"contact-last-name"_s)->text(), u"Berger"_s);
    QVERIFY(findByText(m_window.get(), u"E-Mail ändern"_s));
    // Blanks alone are sent as null and not as an empty string; for the last name below, the
    // blanks around it are cut.
    QVERIFY(typeIntoNamed(m_window.get(), u"contact-email"_s, u"   "_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"contact-last-name"_s, u" Berger-Huber "_s));
    QVERIFY(clickNamed(m_window.get(), u"contact-save"_s));
    QVERIFY(waitUntil([&] { return snackText() == u"Kontaktdaten gespeichert."_s; }));
    QVERIFY(waitForWidgetGone(m_window.get(), u"contact-dialog"_s));
    const QList<HttpTestServer::Request> puts = requests("PUT", kMember + u"/contact"_s);
    QCOMPARE(puts.size(), 1);
    // Comparing the whole object also catches a key too many or too few, so the null has to be
    // sent and not left out.
    QCOMPARE(puts.first().json(),
             Json::parse(R"({"firstName":"Eva Maria","lastName":"Berger-Huber","email":null,"gender":"FEMALE"})"));
}

void AccountPanelTest::aTakenAddressStaysInTheDialog()
{
    // Three texts compete here: the fixed wording for the code, the server's message and the field
    // error. The dialog's error line shows the first, and the field error must not appear beside
    // it.
    m_server->on("PUT", kMember + u"/contact"_s,
                 Reply::json(409, {{"error", "EMAIL_TAKEN"},
                                   {"message", "Adresse vergeben."},
                                   {"fieldErrors", {{"email", "Schon vergeben."}}}}));
    openPanel(account(21, AccountStatus::NoEmail, std::nullopt, true));
    QVERIFY(clickNamed(m_window.get(), u"account-edit-email"_s));
    QVERIFY(waitForWidget(m_window.get(), u"contact-dialog"_s));
    QVERIFY(findByText(m_window.get(), u"E-Mail hinterlegen"_s));
    // A malformed address is refused before anything is sent.
    QVERIFY(typeIntoNamed(m_window.get(), u"contact-email"_s, u"eva@"_s));
    QVERIFY(clickNamed(m_window.get(), u"contact-save"_s));
    QVERIFY(waitForText(m_window.get(), u"Ungültige E-Mail-Adresse."_s));
    // The message on screen shows that the click has been handled, so an empty list means the
    // dialog itself held the address back.
    QVERIFY(requests("PUT", kMember + u"/contact"_s).isEmpty());

    QVERIFY(typeIntoNamed(m_window.get(), u"contact-email"_s, u"eva@example.at"_s));
    QVERIFY(clickNamed(m_window.get(), u"contact-save"_s));
    auto *error = named<ErrorLine>(u"contact-error"_s);
    QVERIFY(waitUntil([&] { return error->message() == u"Diese E-Mail-Adresse gehört bereits zu einem anderen Konto."_s; }));
    // The dialog stays usable after the refusal: still open, with the typed address in place and
    // the button enabled for another try. The failure is told here and not in the snack bar.
    QVERIFY(named(u"contact-dialog"_s)->isVisible());
    QCOMPARE(named<QLineEdit>(u"contact-email"_s)->text(), u"eva@example.at"_s);
    QVERIFY(!findByText(m_window.get(), u"Schon vergeben."_s));
    QVERIFY(named(u"contact-save"_s)->isEnabled());
    QVERIFY(snackText().isEmpty());
}

void AccountPanelTest::thePhoneSavedUnchangedSendsTheDisplayForm()
{
    StationMemberDto m = account(21, AccountStatus::Active, u"eva@example.at"_s);
    m.phone = u"+436641234567"_s;
    m.phoneDisplay = u"0664 123 4567"_s;
    m_server->on("PUT", kMember + u"/phone"_s, Reply::json(m.toJson()));
    openPanel(m);
    QVERIFY(waitForWidget(m_window.get(), u"account-phone"_s));
    QCOMPARE(named<QLabel>(u"account-phone"_s)->text(), u"0664 123 4567"_s);
    QVERIFY(waitUntil([&] { return !requests("GET", kMembers).isEmpty(); }));
    QVERIFY(settle(scope()));
    const qsizetype loads = requests("GET", kMembers).size();
    QVERIFY(clickNamed(m_window.get(), u"account-phone-edit"_s));
    QVERIFY(waitForWidget(m_window.get(), u"phone-dialog"_s));
    QVERIFY(findByText(m_window.get(), u"Telefonnummer von Eva Maria Berger"_s));
    // Saved without typing, so the body holds what the field was filled with. That is
    // phoneDisplay, the form with the spaces, and not the international form in phone.
    QVERIFY(clickNamed(m_window.get(), u"phone-save"_s));
    QVERIFY(waitUntil([&] { return snackText() == u"Telefonnummer gespeichert."_s; }));
    const QList<HttpTestServer::Request> puts = requests("PUT", kMember + u"/phone"_s);
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().json(), Json::parse(R"({"phone":"0664 123 4567"})"));
    QVERIFY(waitUntil([&] { return requests("GET", kMembers).size() > loads; }));

    // Emptied, the number is removed.
    QVERIFY(clickNamed(m_window.get(), u"account-phone-edit"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"phone-input"_s, u"  "_s));
    QVERIFY(clickNamed(m_window.get(), u"phone-save"_s));
    // Waits for the second request and not for the snack bar, whose text from the first save could
    // still be showing.
    QVERIFY(waitUntil([&] { return requests("PUT", kMember + u"/phone"_s).size() == 2; }));
    QCOMPARE(requests("PUT", kMember + u"/phone"_s).last().json(), Json::parse(R"({"phone":null})"));
}

void AccountPanelTest::aPhoneFailureShowsTheFieldMessages()
{
    m_server->on("PUT", kMember + u"/phone"_s,
                 Reply::json(422, {{"error", "VALIDATION_ERROR"},
                                   {"message", "Eingaben prüfen."},
                                   {"fieldErrors", {{"phone", "Keine gültige Nummer."}}}}));
    openPanel(account(21, AccountStatus::Active, u"eva@example.at"_s));
    QVERIFY(waitUntil([&] { return !requests("GET", kMembers).isEmpty(); }));
    QVERIFY(settle(scope()));
    const qsizetype loads = requests("GET", kMembers).size();
    QVERIFY(clickNamed(m_window.get(), u"account-phone-edit"_s));
    // Unlike a malformed e-mail address, this input is not stopped in the dialog; the server is
    // the one to refuse it.
    QVERIFY(typeIntoNamed(m_window.get(), u"phone-input"_s, u"12ab"_s));
    QVERIFY(clickNamed(m_window.get(), u"phone-save"_s));
    // The server's message and the field error are joined in the snack bar, in contrast to the
    // contact dialog, which leaves the field error out.
    QVERIFY(waitUntil([&] { return snackText() == u"Eingaben prüfen. Keine gültige Nummer."_s; }));
    // Settling first gives a reload the time to reach the server; an equal count afterwards means
    // that a failed write fetches nothing.
    QVERIFY(settle(scope()));
    QCOMPARE(requests("GET", kMembers).size(), loads);
    // The refused input does not reach the card, which still says that there is no number.
    QCOMPARE(named<QLabel>(u"account-phone"_s)->text(), u"Keine Telefonnummer (für Rückrufe bei Krankmeldung)"_s);
}

VELMORANTHIX_TEST_MAIN(AccountPanelTest)

} // namespace account_panel_test
#include "account_panel_test.moc"
