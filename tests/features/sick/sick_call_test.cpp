// The call card and dialog: station headings, the one primary button, the
// clipboard's display form, the launcher's raw number and a refused number.

#include "features/sick/widgets/sick_call.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/printing/external_links.h"
#include "features/sick/sick_providers.h"
#include "core/widgets/snack_bar.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"

#include <QClipboard>
#include <QFloat16>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_call_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

// Each row gets its own server, scope, launcher and window. The api client and the link rule are
// the real classes, while the session and the launching of links are test doubles.
class SickCallTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headingsOnlyForTwoStations_data();
    void headingsOnlyForTwoStations();
    void noNumberYet();
    void copyGivesTheDisplayForm();
    void callGivesTheRawNumber_data();
    void callGivesTheRawNumber();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // The card with station 7 selected and stations 7 and 9 in the membership.
    SickCallCard *showCard(const QList<StationContactDto> &first, const QList<StationContactDto> &second);

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::shared_ptr<FakeLinkLauncher> m_launcher;
    std::unique_ptr<QWidget> m_window;
};

void SickCallTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    m_launcher = std::make_shared<FakeLinkLauncher>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The fake launcher sits behind the real UrlLauncherLinks, so the rule for telephone links is
    // exercised and only the system call is replaced. The cast to ExternalLinks gives the shared
    // pointer its interface type.
    scope().overrideWithValue(externalLinksProvider,
                              std::shared_ptr<ExternalLinks>(std::make_shared<UrlLauncherLinks>(m_launcher)));
    // The session is read through a second provider, so the value set in the next step reaches
    // whatever watches the session.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session({.stations = {7, 9}, .selected = kStation}));
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 700);
    new QVBoxLayout(m_window.get());
}

// Order matters: the window owns the card, which was given the scope, so it goes before the scope,
// and the server goes last so that it outlives the client that talks to it.
void SickCallTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Station 9 has a reply even when its list is empty, so the tests choose between one and two
// stations by contacts and not by membership. The function returns once the contacts have loaded.
SickCallCard *SickCallTest::showCard(const QList<StationContactDto> &first, const QList<StationContactDto> &second)
{
    m_server->on("GET", u"/api/stations/7/contacts"_s, Reply::json(contacts(7, u"Chirurgie 2"_s, first).toJson()));
    m_server->on("GET", u"/api/stations/9/contacts"_s, Reply::json(contacts(9, u"Interne 1"_s, second).toJson()));
    auto *card = new SickCallCard(scope(), m_window.get());
    m_window->layout()->addWidget(card);
    m_window->show();
    [&] { QVERIFY(waitUntil([&] { return scope().read(mySickContactsProvider).hasData(); })); }();
    return card;
}

// Both stations belong to the session in each row. Headings appear only when both have a contact
// to show: an empty second list gives none, one contact for station 9 gives a heading for each
// station.
void SickCallTest::headingsOnlyForTwoStations_data()
{
    QTest::addColumn<QList<StationContactDto>>("second");
    QTest::addColumn<bool>("headings");
    QTest::newRow("one station") << QList<StationContactDto>{} << false;
    QTest::newRow("two stations") << QList<StationContactDto>{contact(21, u"Interne Leitung"_s, u"0664 9"_s)} << true;
}

void SickCallTest::headingsOnlyForTwoStations()
{
    QFETCH(QList<StationContactDto>, second);
    QFETCH(bool, headings);
    SickCallCard *card = showCard({contact(11, u"Stationsleitung"_s, u"0664 1"_s, u"7–15 Uhr"_s),
                                   contact(12, u"<b>Pflege</b>"_s, u"0664 2"_s)},
                                  second);
    QVERIFY(waitForWidget(card, u"sick-call-11"_s));
    QCOMPARE(findWidget(card, u"sick-call-station-7"_s) != nullptr, headings);
    QCOMPARE(findWidget(card, u"sick-call-station-9"_s) != nullptr, headings);
    QVERIFY(findWidget(card, u"sick-call-none"_s) == nullptr);
    // Only the very first button is primary.
    QVERIFY(findWidget<SickCallButton>(card, u"sick-call-11"_s)->isPrimary());
    QVERIFY(!findWidget<SickCallButton>(card, u"sick-call-12"_s)->isPrimary());
    if (headings)
        QVERIFY(!findWidget<SickCallButton>(card, u"sick-call-21"_s)->isPrimary());
    // The subtitle: the availability after the number, none when blank; a label stays text.
    QCOMPARE(findWidget(card, u"sick-call-11"_s)->accessibleName(), u"Stationsleitung, 0664 1 · 7–15 Uhr"_s);
    QCOMPARE(findWidget(card, u"sick-call-12"_s)->accessibleName(), u"<b>Pflege</b>, 0664 2"_s);
    // The tooltip is read as rich text, so the label must be escaped there, whereas the accessible
    // name above keeps the tags as they are.
    QVERIFY(findWidget(card, u"sick-call-12"_s)->toolTip().contains(u"&lt;b&gt;Pflege"_s));
}

void SickCallTest::noNumberYet()
{
    SickCallCard *card = showCard({}, {});
    QVERIFY(waitForWidget(card, u"sick-call-none"_s));
    QVERIFY(findWidget(card, u"sick-call-hint"_s));
}

// The raw number +436641234 and the display form +43 664 1234 differ by their spaces, which lets
// the dialog, the clipboard and the snack bar show which of them was used.
void SickCallTest::copyGivesTheDisplayForm()
{
    StationContactDto shown = contact(11, u"Stationsleitung"_s, u"+436641234"_s);
    shown.phoneDisplay = u"+43 664 1234"_s;
    SickCallCard *card = showCard({shown}, {});
    QVERIFY(clickNamed(card, u"sick-call-11"_s));
    QWidget *dialog = waitForWidget(m_window.get(), u"call-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLabel>(dialog, u"call-dialog-title"_s)->text(), u"Stationsleitung"_s);
    QCOMPARE(findWidget<QLabel>(dialog, u"call-dialog-number"_s)->text(), u"+43 664 1234"_s);
    QVERIFY(clickNamed(dialog, u"call-dialog-copy"_s));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"+43 664 1234"_s);
    QVERIFY(waitForWidgetGone(m_window.get(), u"call-dialog"_s));
    QVERIFY(waitUntil([&] {
        return SnackBar::current(card) && SnackBar::current(card)->text() == u"Nummer kopiert: +43 664 1234"_s;
    }));
    QVERIFY(m_launcher->opened.isEmpty());
}

// An empty link means that the launcher is not reached at all. The last row lets the system
// accept, so it is the number 0664/1234 itself that stops the call, not a missing phone app.
void SickCallTest::callGivesTheRawNumber_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("systemTakesIt");
    QTest::addColumn<QString>("link");
    QTest::newRow("dialled") << u"+436641234"_s << true << u"tel:+436641234"_s;
    QTest::newRow("no phone app") << u"+436641234"_s << false << u"tel:+436641234"_s;
    QTest::newRow("refused by the tel rule") << u"0664/1234"_s << true << QString();
}

void SickCallTest::callGivesTheRawNumber()
{
    QFETCH(QString, phone);
    QFETCH(bool, systemTakesIt);
    QFETCH(QString, link);
    m_launcher->accepts = systemTakesIt;
    StationContactDto shown = contact(11, u"Stationsleitung"_s, phone);
    // Set to a form unlike the raw number, so a link built from the display form would not match
    // tel:+436641234.
    shown.phoneDisplay = u"0664 1234"_s;
    SickCallCard *card = showCard({shown}, {});
    QVERIFY(clickNamed(card, u"sick-call-11"_s));
    QWidget *dialog = waitForWidget(m_window.get(), u"call-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"call-dialog-call"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"call-dialog"_s));
    if (link.isEmpty()) {
        QVERIFY(m_launcher->opened.isEmpty());
    } else {
        // Counts one attempt even when the system takes no call: the launcher was asked and said
        // no, whereas a refused number does not get that far.
        QCOMPARE(m_launcher->opened.size(), 1);
        QCOMPARE(m_launcher->opened.first().toString(), link);
    }
    // A call goes through only in the first row, with true and a link. The row without a phone app
    // has false and a link, the refused number true and no link; both end in the same message.
    const bool called = systemTakesIt && !link.isEmpty();
    if (called) {
        // Silence can only be checked once everything has settled, as a message could still come
        // after the dialog has closed.
        QVERIFY(settle(scope()));
        QVERIFY(!SnackBar::current(card));
    } else {
        QVERIFY(waitUntil([&] {
            return SnackBar::current(card)
                && SnackBar::current(card)->text() == u"Keine Telefon-App gefunden – bitte die Nummer selbst wählen."_s;
        }));
    }
}

VELMORANTHIX_TEST_MAIN(SickCallTest)

} // namespace sick_call_test
#include "sick_call_test.moc"
