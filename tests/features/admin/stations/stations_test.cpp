// The stations section and its form, headless against the loopback server:
// the list with its chips, creating, renaming and deleting on the wide
// layout, the checks and refusals of the form, and the way to the team.

#include "features/admin/stations/stations_section.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/pill.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace stations_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using namespace Qt::StringLiterals;
using namespace testing_support;

using OptText = std::optional<QString>;

namespace {

// kStations spells the same 3 out in its path, so the two have to change together.
constexpr qint64 kOrg = 3;
const QString kStations = u"/api/organizations/3/stations"_s;

// The default of 1234 members has four digits on purpose: tilesShowCountsAndAdmins expects it
// grouped as "1 234" with a no-break space.
Json station(qint64 id, const char *name, Json admins = Json::array(), int members = 1234)
{
    // The nested braces become a JSON object, because each inner pair starts with a string.
    return {{"id", id}, {"organizationId", kOrg}, {"name", name}, {"memberCount", members}, {"admins", std::move(admins)}};
}

Json admin(qint64 id, const char *name)
{
    return {{"id", id}, {"displayName", name}};
}

} // namespace

// The fixture is rebuilt for each test. Tests prepare m_list and the handlers first and call
// openSection afterwards, so that the first load already sees the wanted data.
class StationsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void anOrganizationWithoutStations();
    void tilesShowCountsAndAdmins();
    void createRenameAndDeleteOnTheWideLayout();
    void formChecksAndRefusals_data();
    void formChecksAndRefusals();
    void aVanishedStationIsNotFound();
    void descriptionTakesAtMost500Characters();

private:
    ProviderScope &scope() { return m_env->scope(); }
    void openSection(int width = 1280);
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<HttpTestServer::Request> writes() const;

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    Json m_list;
};

void StationsTest::init()
{
    // The server comes first, because the API client needs its URL. The overrides follow before a
    // section exists that could read the providers.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    UserDto user;
    user.id = 9;
    user.displayName = u"Anna Huber"_s;
    scope().overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
    scope().overrideWithValue(currentOrganizationIdProvider, std::optional<qint64>(kOrg));
    // The starting stock is one station with two admins. Tests replace it, extend it or let their
    // handlers edit it.
    m_list = Json::array({station(1, "Chirurgie", Json::array({admin(20, "Eva Berger"), admin(21, "Lena Moser")}))});
    // The handler reads m_list at the time of the request, so a later change to the list shows up
    // at the next load without registering a new reply.
    m_server->on("GET", kStations, [this](const HttpTestServer::Request &) { return Reply::json(m_list); });
    m_server->on("GET", u"/api/me"_s,
                 Reply::json({{"user", {{"id", 9}, {"firstName", "Anna"}, {"lastName", "Huber"}, {"displayName", "Anna Huber"},
                                        {"createdAt", "2024-01-01T00:00:00Z"}}},
                              {"organizations", Json::array()}}));
    m_window = std::make_unique<QWidget>();
}

void StationsTest::cleanup()
{
    // The order matters: the section in the window was given a reference to the scope, and the
    // client in the scope points at the server. Users go before what they use.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

void StationsTest::openSection(int width)
{
    // The layout makes the section a child of m_window, which then deletes it in cleanup. A widget
    // takes one layout, so call this once per test.
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new StationsSection(scope(), kOrg));
    m_window->resize(width, 900);
    m_window->show();
}

QList<HttpTestServer::Request> StationsTest::writes() const
{
    // Loads are left out, so that a reload of the list between two actions does not shift the
    // positions the tests index: in the wide test 0 is the POST, 1 the PUT and 2 the DELETE.
    QList<HttpTestServer::Request> result;
    for (const auto &request : m_server->requests()) {
        if (request.method != "GET")
            result << request;
    }
    return result;
}

void StationsTest::anOrganizationWithoutStations()
{
    m_list = Json::array();
    openSection();
    QVERIFY(waitForText(m_window.get(), u"Noch keine Station"_s));
    QVERIFY(findByText(m_window.get(), u"Stationen"_s));
    QVERIFY(named(u"new-station"_s));
    // With nothing to choose from, the prompt to select a station is still shown.
    QVERIFY(findByText(m_window.get(), u"Station auswählen"_s));
}

void StationsTest::tilesShowCountsAndAdmins()
{
    // This station has no admins, a small member count and a name with markup characters, which
    // must come out literally.
    m_list.push_back(station(2, "Interne <b>3</b>", Json::array(), 7));
    openSection();
    QWidget *withAdmins = waitForWidget(m_window.get(), u"station-1"_s);
    QVERIFY(withAdmins);
    QStringList labels;
    for (auto *chip : withAdmins->findChildren<Pill *>(u"tag-chip"_s))
        labels << chip->text();
    // The member count comes first, then the admins in the order the server sent them.
    QCOMPARE(labels, (QStringList{u"1\u00A0234 Mitglieder"_s, u"Eva Berger"_s, u"Lena Moser"_s}));
    QWidget *without = named(u"station-2"_s);
    QVERIFY(findWidget(without, u"station-no-admin"_s));
    // A name from the server is plain text.
    QVERIFY(findByText(without, u"Interne <b>3</b>"_s) || without->accessibleName() == u"Interne <b>3</b>"_s);
    QVERIFY(clickNamed(m_window.get(), u"station-2"_s));
    QVERIFY(waitForWidget(m_window.get(), u"station-no-admin-notice"_s));
    // The 7 in brackets is the memberCount of the station selected just before.
    QCOMPARE(named<QPushButton>(u"manage-team"_s)->text(), u"Stationsteam verwalten (7)"_s);
}

void StationsTest::createRenameAndDeleteOnTheWideLayout()
{
    // The reply and the stored list share one object, so a reload after saving finds station 5 as
    // well. It starts with 0 members, which the delete question quotes later.
    m_server->on("POST", kStations, [this](const HttpTestServer::Request &request) {
        Json created = station(5, request.json()["name"].get<std::string>().c_str(), Json::array(), 0);
        m_list.push_back(created);
        return Reply::json(created);
    });
    m_server->on("PUT", u"/api/stations/5"_s, [this](const HttpTestServer::Request &request) {
        // Index 1 is the created station, because init put "Chirurgie" at index 0. The DELETE
        // handler relies on the same position.
        m_list[1]["name"] = request.json()["name"];
        return Reply::json(m_list[1]);
    });
    m_server->on("DELETE", u"/api/stations/5"_s, [this](const HttpTestServer::Request &) {
        m_list.erase(1);
        return Reply::empty();
    });
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"new-station"_s));
    QVERIFY(clickNamed(m_window.get(), u"new-station"_s));
    QVERIFY(waitForWidget(m_window.get(), u"new-station-form"_s));
    QCOMPARE(named<QPushButton>(u"save-station"_s)->text(), u"Station anlegen"_s);
    // The blanks around the name must be gone in the request and in the message, while a
    // description of nothing but blanks is sent as null.
    QVERIFY(typeIntoNamed(m_window.get(), u"station-name"_s, u"  Geburtshilfe  "_s));
    named<LimitedTextEdit>(u"station-description"_s)->setText(u"   "_s);
    QVERIFY(clickNamed(m_window.get(), u"save-station"_s));
    QVERIFY(waitForText(m_window.get(), u"Station „Geburtshilfe“ angelegt."_s));
    QCOMPARE(writes().size(), 1);
    QCOMPARE(writes().at(0).json()["name"], Json("Geburtshilfe"));
    QVERIFY(writes().at(0).json()["description"].is_null());
    // The created station is selected: its tile is marked and its form open.
    QVERIFY(waitForWidget(m_window.get(), u"station-form-5"_s));
    // The tile may not exist yet while the list reloads, so the pointer is tested before the
    // selection.
    QVERIFY(waitUntil([&] {
        auto *tile = named<AdminListTile>(u"station-5"_s);
        return tile && tile->isSelected();
    }));

    QVERIFY(typeIntoNamed(m_window.get(), u"station-name"_s, u"Geburtshilfe 2"_s));
    QVERIFY(clickNamed(m_window.get(), u"save-station"_s));
    QVERIFY(waitForText(m_window.get(), u"Station gespeichert."_s));
    QCOMPARE(writes().at(1).method, QByteArray("PUT"));
    // The title is polled, as it may follow later than the message about saving.
    QVERIFY(waitUntil([&] { return named<QLabel>(u"station-form-title"_s)->text() == u"Geburtshilfe 2"_s; }));

    QVERIFY(clickNamed(m_window.get(), u"delete-station"_s));
    QVERIFY(waitForText(m_window.get(), u"Station „Geburtshilfe 2“ löschen?"_s));
    QCOMPARE(named<QLabel>(u"confirm-dialog-message"_s)->text(),
             u"Die Station verschwindet aus allen Listen; ihre 0 Mitglieder bleiben in der Organisation. Bestehende "
             "Pläne und Kontobuchungen bleiben gespeichert."_s);
    // Asking sends nothing: the count stays at the POST and the PUT until the dialog is confirmed.
    QCOMPARE(writes().size(), 2);
    QVERIFY(clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(waitForText(m_window.get(), u"Station „Geburtshilfe 2“ gelöscht."_s));
    QCOMPARE(writes().at(2).method, QByteArray("DELETE"));
    // Deleting the selected station also ends the selection, so the prompt returns in place of its
    // form.
    QVERIFY(waitForText(m_window.get(), u"Station auswählen"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"station-5"_s));
}

void StationsTest::formChecksAndRefusals_data()
{
    QTest::addColumn<QString>("name");
    // A status of 0 marks a row that the form itself must stop; another value means the request
    // goes out and is refused. The test uses it as a flag for waiting and for the number of
    // writes.
    QTest::addColumn<int>("status");
    QTest::addColumn<OptText>("errorLine");
    QTest::addColumn<QString>("nameMessage");
    QTest::addColumn<QString>("descriptionMessage");
    // Three blanks count as no name. The general error line stays empty here, and the message
    // stands at the name field.
    QTest::newRow("blank name") << u"   "_s << 0 << OptText() << u"Bitte einen Namen eingeben."_s << QString();
    QTest::newRow("refused") << u"Chirurgie"_s << 422 << OptText(u"Bitte Eingaben prüfen."_s) << u"Name schon vergeben."_s
                             << u"Zu lang."_s;
}

void StationsTest::formChecksAndRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(OptText, errorLine);
    QFETCH(QString, nameMessage);
    QFETCH(QString, descriptionMessage);
    // The refusal is registered for both rows. In the blank row it must stay unused, which the
    // count of writes proves.
    m_server->on("POST", kStations,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte Eingaben prüfen."},
                                   {"fieldErrors", {{"name", "Name schon vergeben."}, {"description", "Zu lang."}}}}));
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"new-station"_s));
    QVERIFY(clickNamed(m_window.get(), u"new-station"_s));
    QVERIFY(waitForWidget(m_window.get(), u"new-station-form"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"station-name"_s, name));
    named<LimitedTextEdit>(u"station-description"_s)->setText(u"Geburtshilfe und Wochenbett"_s);
    QVERIFY(clickNamed(m_window.get(), u"save-station"_s));
    // The message belongs to the frame around an input, so the search climbs from the input
    // through its parents to the nearest FieldFrame. Without an error, or without a frame, the
    // result is an empty string.
    auto frameError = [this](const QString &input) {
        for (QWidget *w = named(input); w; w = w->parentWidget()) {
            if (auto *frame = qobject_cast<FieldFrame *>(w))
                return frame->error().value_or(QString());
        }
        return QString();
    };
    // A refusal comes back over HTTP and has to be waited for; the form's own check is expected
    // right after the click.
    if (status)
        QVERIFY(waitUntil([&] { return frameError(u"station-name"_s) == nameMessage; }));
    QCOMPARE(frameError(u"station-name"_s), nameMessage);
    QCOMPARE(frameError(u"station-description"_s), descriptionMessage);
    QCOMPARE(m_window->findChildren<ErrorLine *>().first()->message(), errorLine);
    QCOMPARE(writes().size(), status ? 1 : 0);
    // What was typed stays, and the form is still the new one.
    QCOMPARE(named<QLineEdit>(u"station-name"_s)->text(), name);
    QCOMPARE(named<LimitedTextEdit>(u"station-description"_s)->text(), u"Geburtshilfe und Wochenbett"_s);
    QVERIFY(named(u"new-station-form"_s));
}

void StationsTest::aVanishedStationIsNotFound()
{
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-1"_s));
    QVERIFY(clickNamed(m_window.get(), u"station-1"_s));
    QVERIFY(waitForWidget(m_window.get(), u"station-form-1"_s));
    // The station disappears behind the open form. Changing the list alone has no effect until the
    // provider is invalidated and loads again.
    m_list = Json::array();
    scope().invalidate(organizationStationsProvider);
    QVERIFY(waitForText(m_window.get(), u"Station nicht gefunden"_s));
}

void StationsTest::descriptionTakesAtMost500Characters()
{
    LimitedTextEdit edit(500, 2, 4);
    edit.show();
    // 490 characters leave room for 10, so of the 20 typed ones the first 10 stay and the rest is
    // dropped: 490 + 10 = 500.
    edit.setText(QString(490, QLatin1Char('a')));
    // The cursor has to stand behind the text, or the typed letters would not end up where
    // endsWith looks for them.
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, u"bbbbbbbbbbbbbbbbbbbb"_s);
    QCOMPARE(edit.text().size(), 500);
    QVERIFY(edit.text().endsWith(u"bbbbbbbbbb"_s));
    // The limit also holds for text set by code, not just for typing: 600 is cut to 500.
    edit.setText(QString(600, QLatin1Char('c')));
    QCOMPARE(edit.text().size(), 500);
}

VELMORANTHIX_TEST_MAIN(StationsTest)

} // namespace stations_test
#include "stations_test.moc"
