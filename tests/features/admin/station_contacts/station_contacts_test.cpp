// The station's phone contacts: loading once, editing, moving and removing
// cards that keep their inputs, what a save sends, and the section while a
// save runs, after it failed and after it was closed.

#include "features/admin/station_contacts/station_contacts_section.h"

#include "core/widgets/busy_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_providers.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "../sick_section_env.h"

#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace station_contacts_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The 7 is written out here and has to agree with kStation, which showSection hands to the
// section.
const QString kContacts = u"/api/stations/7/contacts"_s;

// What is typed into one card. An empty text means the field is left alone, whereas blanks such as
// "   " really are typed.
struct Typed {
    QString label, phone, availability;
};

// The stored phone and its display form are separate because the input shows one and an untouched
// save must send the other. A missing availability is written as an explicit null, and the id also
// serves as sort order.
Json contactJson(qint64 id, const QString &label, const QString &phone, const QString &display,
                 std::optional<QString> availability = std::nullopt)
{
    Json json = {{"id", id}, {"label", label.toStdString()}, {"phone", phone.toStdString()},
                 {"phoneDisplay", display.toStdString()}, {"sortOrder", id}};
    json["availability"] = availability ? Json(availability->toStdString()) : Json(nullptr);
    return json;
}

// With nullopt the notify key is left out altogether, which is how a test sees what the switch
// shows when the server says nothing.
Json contactsJson(Json contacts, std::optional<bool> notify = true)
{
    Json json = {{"stationId", kStation}, {"stationName", "Chirurgie 2"}, {"contacts", std::move(contacts)}};
    if (notify)
        json["notifyOnSickReport"] = *notify;
    return json;
}

// Only the first contact has a display form that differs from its stored number, and only the
// second has an availability.
Json threeContacts()
{
    return contactsJson(Json::array({contactJson(1, u"Stationszimmer"_s, u"+4314040011"_s, u"+43 1 40400 11"_s),
                                     contactJson(2, u"Leitung"_s, u"0664 123"_s, u"0664 123"_s, u"Mo–Fr"_s),
                                     contactJson(3, u"Nachtdienst"_s, u"0664 999"_s, u"0664 999"_s)}));
}

} // namespace

// Each test gets its own environment from init, so stubbed answers and request counts never carry
// over from one test or data row to the next.
class StationContactsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SickSectionEnv::prepareLook(); }
    void init()
    {
        m_env = std::make_unique<SickSectionEnv>();
        // Borrowed from the environment; it dangles once cleanup has reset that, and the next init
        // sets it again.
        m_server = &m_env->server();
    }
    void cleanup() { m_env.reset(); }

    void emptyStationOffersTheAddButton();
    void addingStopsAtTen();
    void whatASaveSends_data();
    void whatASaveSends();
    void untouchedNumbersGoBackAsStored_data();
    void untouchedNumbersGoBackAsStored();
    void everythingIsDisabledWhileSaving();
    void aFailedSaveKeepsTheEdits();
    void aFailureBeforeTheRequestLeavesTheSectionUsable();
    void movesAndRemovalsKeepTheOtherCards();
    void laterDataNeverReplacesTheEntries();
    void anAnswerAfterClosingChangesNothing();
    void aFailedFirstLoadOffersARetry();

private:
    StationContactsSection *showSection();
    [[nodiscard]] QWidget *window() { return m_env->window(); }
    [[nodiscard]] BusyButton *saveButton() { return findWidget<BusyButton>(window(), u"contacts-save"_s); }
    // The line edit of a field of entry n that is shown now.
    QLineEdit *input(const QString &field, int n)
    {
        // The number in the name is the card's current position counted from 0, not the contact's
        // id, so after a move the same name finds another contact. The result is null if nothing
        // is shown within two seconds.
        return waitForWidget<QLineEdit>(window(), u"contact-"_s + field + u"-"_s + QString::number(n), 2000);
    }
    bool addEntry(const Typed &typed, int n);
    // Clicks a control once it is shown (a card's new content shows after the event).
    bool clickShown(const QString &name)
    {
        QWidget *widget = waitForWidget(window(), name, 2000);
        return widget && click(widget);
    }
    [[nodiscard]] QString snackText() const { return m_env->snackText(); }

    std::unique_ptr<SickSectionEnv> m_env;
    HttpTestServer *m_server = nullptr;
    // A QPointer because the section can go away before the test ends: with the window, or when a
    // test deletes it itself.
    QPointer<StationContactsSection> m_section;
};

StationContactsSection *StationContactsTest::showSection()
{
    m_section = m_env->show(new StationContactsSection(m_env->scope(), kStation), QSize(800, 1400));
    return m_section;
}

// Presses the add button and fills the new card. n has to be the number of cards before the call,
// as the new card goes to the end. It reports failure as false since QVERIFY returns without a
// value and so cannot be used in a bool function.
bool StationContactsTest::addEntry(const Typed &typed, int n)
{
    if (!clickNamed(window(), u"contacts-add"_s))
        return false;
    for (const auto &[field, text] : {std::pair{u"label"_s, typed.label}, std::pair{u"phone"_s, typed.phone},
                                      std::pair{u"availability"_s, typed.availability}}) {
        QLineEdit *line = input(field, n);
        // The input must exist even when there is nothing to type, so an empty text still checks
        // that the card opened with all three fields.
        if (!line || (!text.isEmpty() && !typeInto(line, text)))
            return false;
    }
    return true;
}

void StationContactsTest::emptyStationOffersTheAddButton()
{
    // The answer leaves out the notify setting; the switch is expected to be on all the same.
    m_server->on("GET", kContacts, Reply::json(contactsJson(Json::array(), std::nullopt)));
    showSection();
    QVERIFY(waitForWidget(window(), u"station-contacts"_s));
    QVERIFY(!findWidget(window(), u"contact-0"_s));
    QVERIFY(findWidget<ToggleSwitch>(window(), u"contacts-notify"_s)->isChecked());
    // Nothing has changed yet, so there is nothing to save. Further down, adding a card is already
    // a change, even with its inputs empty.
    QVERIFY(!saveButton()->isEnabled());

    QVERIFY(clickNamed(window(), u"contacts-add"_s));
    QVERIFY(input(u"label"_s, 0));
    QCOMPARE(input(u"label"_s, 0)->text(), QString());
    QCOMPARE(findWidget<QLabel>(findWidget(window(), u"contact-0"_s), u"contact-heading"_s)->text(),
             u"Nummer 1 · zuerst angezeigt"_s);
    QVERIFY(saveButton()->isEnabled());
}

void StationContactsTest::addingStopsAtTen()
{
    // Nine contacts take positions 0 to 8, so the one added by hand is position 9 and the tenth
    // card.
    Json nine = Json::array();
    for (int id = 1; id <= 9; ++id)
        nine.push_back(contactJson(id, u"Nummer %1"_s.arg(id), u"0664 %1"_s.arg(id), u"0664 %1"_s.arg(id)));
    m_server->on("GET", kContacts, Reply::json(contactsJson(nine)));
    showSection();
    QVERIFY(waitForWidget(window(), u"contact-8"_s));
    QVERIFY(clickNamed(window(), u"contacts-add"_s));
    QVERIFY(input(u"label"_s, 9));
    // At ten the add button disappears instead of being disabled, and removing one card brings it
    // back.
    QVERIFY(waitForWidgetGone(window(), u"contacts-add"_s));

    QVERIFY(clickShown(u"contact-delete-9"_s));
    QVERIFY(waitForWidget(window(), u"contacts-add"_s));
}

void StationContactsTest::whatASaveSends_data()
{
    QTest::addColumn<QList<Typed>>("typed");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<Json>("sent");  // null: refused
    QTest::addColumn<int>("opened"); // the card opened by a refusal

    // An availability alone makes an entry incomplete, not blank, so it is refused and not
    // dropped. The valid second entry does not rescue the save.
    QTest::newRow("only an availability is refused")
        << QList<Typed>{{{}, {}, u"rund um die Uhr"_s}, {u"Leitung"_s, u"0664 1"_s, {}}} << true << Json() << 0;
    // Three spaces count as no phone number. The blank entry in the middle is not what the refusal
    // points at: the card to open is the first.
    QTest::newRow("a label without a phone is refused")
        << QList<Typed>{{u"Nacht"_s, u"   "_s, {}}, {{}, {}, {}}, {u"Leitung"_s, u"0664 1"_s, {}}} << true << Json()
        << 0;
    // An entry whose fields are empty or only spaces is left out, so the second card is sent as
    // the only contact. The -1 is never read, because opened matters only for refused rows.
    QTest::newRow("blank entries are dropped")
        << QList<Typed>{{u"   "_s, {}, u"  "_s}, {u"Leitung"_s, u"0664 1"_s, u"Mo–Fr"_s}} << true
        << Json::array({{{"label", "Leitung"}, {"phone", "0664 1"}, {"availability", "Mo–Fr"}}}) << -1;
    // The empty array is an accepted save that sends no contacts; it must not be confused with the
    // null Json that marks a refusal.
    QTest::newRow("all blank sends none, with the switch")
        << QList<Typed>{{{}, {}, {}}, {u" "_s, {}, {}}} << false << Json::array() << -1;
    // Only the ends are trimmed: " +43 1 40400 " becomes "+43 1 40400" with its inner spaces kept.
    // A blank availability goes out as null, not as an empty string.
    QTest::newRow("texts trimmed, blank availability as null")
        << QList<Typed>{{u"  Stationszimmer 4B "_s, u" +43 1 40400 "_s, u"   "_s}} << true
        << Json::array({{{"label", "Stationszimmer 4B"}, {"phone", "+43 1 40400"}, {"availability", nullptr}}})
        << -1;
}

void StationContactsTest::whatASaveSends()
{
    QFETCH(QList<Typed>, typed);
    QFETCH(bool, notify);
    QFETCH(Json, sent);
    QFETCH(int, opened);
    m_server->on("GET", kContacts, Reply::json(contactsJson(Json::array())));
    // Stubbed for the refused rows too, where the count of PUT requests must stay at zero.
    m_server->on("PUT", kContacts, Reply::json(contactsJson(Json::array(), notify)));
    showSection();
    QVERIFY(waitForWidget(window(), u"station-contacts"_s));
    // The station starts empty, so the index in the list is also the position of the card being
    // added.
    for (int n = 0; n < typed.size(); ++n)
        QVERIFY(addEntry(typed[n], n));
    // The loaded setting is on, so one click turns it off; rows that expect true leave the switch
    // alone.
    if (!notify)
        QVERIFY(clickNamed(window(), u"contacts-notify"_s));
    QVERIFY(clickNamed(window(), u"contacts-save"_s));

    if (sent.is_null()) {
        QVERIFY(waitUntil([&] { return !snackText().isEmpty(); }));
        QCOMPARE(snackText(), u"Bitte Bezeichnung und Telefonnummer ausfüllen."_s);
        // The input can only be found if its card is open, which shows that the refusal opened the
        // incomplete entry.
        QVERIFY(input(u"label"_s, opened));
        QVERIFY(saveButton()->isEnabled());
        // Pending work is let through before counting, so that a request sent late would still be
        // noticed.
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_server->count("PUT", kContacts), 0);
        return;
    }
    QVERIFY(waitUntil([&] { return m_server->count("PUT", kContacts) == 1; }));
    const Json body = m_server->last("PUT", kContacts)->json();
    // The whole body is compared, so an extra key, such as an id in a contact, fails as well as a
    // wrong value.
    QCOMPARE(body, (Json{{"contacts", sent}, {"notifyOnSickReport", notify}}));
    QVERIFY(waitUntil([&] { return snackText() == u"Erreichbarkeit gespeichert."_s; }));
}

void StationContactsTest::untouchedNumbersGoBackAsStored_data()
{
    QTest::addColumn<QString>("typedPhone");  // empty: only the switch changes
    QTest::addColumn<QString>("sentPhone");
    QTest::addColumn<bool>("sentNotify");
    // Written for a bug: the untouched number went back in its display form.
    QTest::newRow("switch alone") << QString() << u"+4314040011"_s << false;
    // An edited number is sent just as typed, with its space and hyphen. The switch is not touched
    // in this row and stays on.
    QTest::newRow("number edited") << u"01 40400-12"_s << u"01 40400-12"_s << true;
}

void StationContactsTest::untouchedNumbersGoBackAsStored()
{
    QFETCH(QString, typedPhone);
    QFETCH(QString, sentPhone);
    QFETCH(bool, sentNotify);
    m_server->on("GET", kContacts,
                 Reply::json(contactsJson(Json::array({contactJson(1, u"Stationszimmer"_s, u"+4314040011"_s,
                                                                   u"+43 1 40400 11"_s)}))));
    m_server->on("PUT", kContacts, Reply::json(contactsJson(Json::array())));
    showSection();
    // The input holds the display form, so the stored "+4314040011" expected by the first row
    // cannot be taken from the input's text.
    QCOMPARE(input(u"phone"_s, 0)->text(), u"+43 1 40400 11"_s);
    // Each row makes exactly one change, and either one has to be enough to enable saving.
    if (typedPhone.isEmpty())
        QVERIFY(clickNamed(window(), u"contacts-notify"_s));
    else
        QVERIFY(typeInto(input(u"phone"_s, 0), typedPhone));
    QVERIFY(saveButton()->isEnabled());
    QVERIFY(clickNamed(window(), u"contacts-save"_s));
    QVERIFY(waitUntil([&] { return m_server->count("PUT", kContacts) == 1; }));
    const Json body = m_server->last("PUT", kContacts)->json();
    QCOMPARE(body["contacts"][0]["phone"].get<std::string>(), sentPhone.toStdString());
    QCOMPARE(body["notifyOnSickReport"].get<bool>(), sentNotify);
}

void StationContactsTest::everythingIsDisabledWhileSaving()
{
    m_server->on("GET", kContacts, Reply::json(threeContacts()));
    // The delay holds the save open long enough to look at the disabled state. The answer differs
    // from what was entered, one contact "Neu" and the switch off, so the later checks can tell
    // the server's version from the edits.
    m_server->on("PUT", kContacts,
                 Reply::json(contactsJson(Json::array({contactJson(9, u"Neu"_s, u"1"_s, u"1"_s)}), false)).delayed(600));
    showSection();
    // The first card is open after loading and needs no click; the second has to be opened,
    // because the loop below looks for its inputs and buttons.
    QVERIFY(typeInto(input(u"label"_s, 0), u"Stationszimmer 4B"_s));
    QVERIFY(clickShown(u"contact-edit-1"_s));
    QLineEdit *label = input(u"label"_s, 1);
    QVERIFY(label);
    QVERIFY(clickNamed(window(), u"contacts-save"_s));
    // Once the request has reached the server the save is certainly running, while its answer is
    // still held back.
    QVERIFY(waitUntil([&] { return m_server->count("PUT", kContacts) == 1; }));

    QVERIFY(saveButton()->isBusy());
    QVERIFY(!saveButton()->isEnabled());
    for (const QString &name : {u"contact-label-1"_s, u"contact-phone-1"_s, u"contact-availability-1"_s,
                                u"contact-up-1"_s, u"contact-down-1"_s, u"contact-delete-1"_s, u"contact-edit-0"_s,
                                u"contact-edit-1"_s, u"contact-edit-2"_s, u"contacts-add"_s, u"contacts-notify"_s})
        QVERIFY2(!findWidget(window(), name)->isEnabled(), qPrintable(name));
    // What would be typed now is lost with the answer: the input takes nothing.
    QVERIFY(!typeInto(label, u"Nachtdienst"_s));
    QCOMPARE(label->text(), u"Leitung"_s);

    QVERIFY(waitUntil([&] { return snackText() == u"Erreichbarkeit gespeichert."_s; }));
    QVERIFY(!saveButton()->isBusy());
    // The entries now equal what the server returned, so there is nothing left to save.
    QVERIFY(!saveButton()->isEnabled());
    // The server's version, every card closed.
    QVERIFY(waitUntil([&] { return !findWidget(window(), u"contact-1"_s); }));
    QVERIFY(findWidget(window(), u"contact-0"_s));
    // A closed card has no inputs at all, so a missing label input means that the card is closed.
    QVERIFY(!findWidget(window(), u"contact-label-0"_s));
    QVERIFY(!findWidget<ToggleSwitch>(window(), u"contacts-notify"_s)->isChecked());
    QVERIFY(findWidget(window(), u"contacts-add"_s)->isEnabled());
    // Opening the card again shows that the disabled state did not outlast the save and that the
    // input carries the server's text.
    QVERIFY(clickShown(u"contact-edit-0"_s));
    QVERIFY(input(u"label"_s, 0)->isEnabled());
    QCOMPARE(input(u"label"_s, 0)->text(), u"Neu"_s);
}

void StationContactsTest::aFailedSaveKeepsTheEdits()
{
    m_server->on("GET", kContacts, Reply::json(threeContacts()));
    // The answer has a general message and two field errors; all three texts are expected in one
    // message, the general one first.
    m_server->on("PUT", kContacts,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte Eingaben prüfen."},
                                   {"fieldErrors", {{"contacts[0].phone", "Ungültige Nummer."},
                                                    {"contacts[1].label", "Zu lang."}}}}));
    showSection();
    QVERIFY(typeInto(input(u"phone"_s, 0), u"abc"_s));
    QVERIFY(clickNamed(window(), u"contacts-save"_s));
    QVERIFY(waitUntil([&] { return !snackText().isEmpty(); }));
    QCOMPARE(snackText(), u"Bitte Eingaben prüfen. Ungültige Nummer. Zu lang."_s);
    // The rejected text stays in an enabled input and saving remains possible, so the user can
    // correct it and try again.
    QCOMPARE(input(u"phone"_s, 0)->text(), u"abc"_s);
    QVERIFY(input(u"phone"_s, 0)->isEnabled());
    QVERIFY(saveButton()->isEnabled());
    QVERIFY(!saveButton()->isBusy());
}

void StationContactsTest::aFailureBeforeTheRequestLeavesTheSectionUsable()
{
    // The contacts are loaded and edited before the override, so only the save meets the failing
    // provider.
    m_server->on("GET", kContacts, Reply::json(threeContacts()));
    showSection();
    QVERIFY(typeInto(input(u"phone"_s, 0), u"0664 1234567"_s));
    // The write facade cannot be had: the save fails before any request.
    m_env->scope().overrideWith(sickCommandsProvider, [](Ref &) -> std::shared_ptr<SickCommands> {
        throw std::runtime_error("no commands");
    });
    // The provider throws when the save asks for it. That has to end like any failed save: a
    // message appears, the button stops being busy and the edits remain.
    QVERIFY(clickNamed(window(), u"contacts-save"_s));
    QVERIFY(waitUntil([&] { return !snackText().isEmpty(); }));
    QVERIFY(!saveButton()->isBusy());
    QVERIFY(saveButton()->isEnabled());
    QVERIFY(input(u"phone"_s, 0)->isEnabled());
    QCOMPARE(input(u"phone"_s, 0)->text(), u"0664 1234567"_s);
    // The recorded requests are searched by method alone, so a PUT to any other path would fail
    // the test too.
    for (const auto &request : m_server->requests())
        QVERIFY(request.method != "PUT");
}

void StationContactsTest::movesAndRemovalsKeepTheOtherCards()
{
    m_server->on("GET", kContacts, Reply::json(threeContacts()));
    showSection();
    // Holds the very input, not its name: if a move rebuilt the cards, the pointer would turn null
    // and the checks after the move would fail.
    QPointer<QLineEdit> typed = input(u"label"_s, 0);
    QVERIFY(typed);
    QVERIFY(!findWidget(window(), u"contact-up-0"_s)->isEnabled());
    QVERIFY(findWidget(window(), u"contact-down-0"_s)->isEnabled());
    QVERIFY(typeInto(typed, u"Zimmer"_s));
    // The last card is not opened; it serves to check that closed cards are kept as objects as
    // well.
    QPointer<QWidget> last = findWidget(window(), u"contact-2"_s);

    // The order goes from Stationszimmer (now "Zimmer"), Leitung, Nachtdienst to Leitung, Zimmer,
    // Nachtdienst. The input moves with its card, keeps its text and is renamed from position 0 to
    // 1.
    QVERIFY(clickShown(u"contact-down-0"_s));
    QVERIFY(typed);
    QCOMPARE(typed->objectName(), u"contact-label-1"_s);
    QCOMPARE(typed->text(), u"Zimmer"_s);
    QCOMPARE(findWidget<QLabel>(findWidget(window(), u"contact-1"_s), u"contact-heading"_s)->text(), u"Nummer 2"_s);
    // Now the order is Leitung, Nachtdienst, Zimmer. The edited card is at the end and cannot go
    // further down, and the former last card has become position 1 without being moved itself.
    QVERIFY(clickShown(u"contact-down-1"_s));
    QCOMPARE(typed->objectName(), u"contact-label-2"_s);
    QVERIFY(!findWidget(window(), u"contact-down-2"_s)->isEnabled());
    QCOMPARE(last.data(), findWidget(window(), u"contact-1"_s));
    QCOMPARE(findWidget<QLabel>(last, u"contact-title"_s)->accessibleName(), u"Nachtdienst"_s);
    QCOMPARE(findWidget<QLabel>(findWidget(window(), u"contact-0"_s), u"contact-title"_s)->accessibleName(),
             u"Leitung"_s);

    // Removing closes every card; the others stay as they were.
    QVERIFY(clickShown(u"contact-delete-2"_s));
    // Position 2 was the edited card, so its input has to be destroyed. This is polled because the
    // deletion may happen only in a later pass of the event loop.
    QVERIFY(waitUntil([&] { return !typed; }));
    QCOMPARE(last.data(), findWidget(window(), u"contact-1"_s));
    for (const QString &name : {u"contact-label-0"_s, u"contact-label-1"_s})
        QVERIFY(!findWidget(window(), name));
    QVERIFY(saveButton()->isEnabled());

    // A single entry has no move buttons.
    QVERIFY(clickShown(u"contact-edit-1"_s));
    // Removes Nachtdienst and leaves Leitung alone. As a removal closes the cards, the remaining
    // one has to be opened before its buttons can be checked.
    QVERIFY(clickShown(u"contact-delete-1"_s));
    QVERIFY(clickShown(u"contact-edit-0"_s));
    QVERIFY(input(u"label"_s, 0));
    // With one entry the buttons still exist but are hidden, unlike at the ends of a longer list,
    // where they are shown disabled.
    QVERIFY(!findWidget(window(), u"contact-up-0"_s)->isVisible());
    QVERIFY(!findWidget(window(), u"contact-down-0"_s)->isVisible());
}

void StationContactsTest::laterDataNeverReplacesTheEntries()
{
    // The second answer has no contacts and the switch off, so taking it over would show in both
    // the cards and the switch.
    m_server->onSequence("GET", kContacts,
                         {Reply::json(threeContacts()), Reply::json(contactsJson(Json::array(), false))});
    showSection();
    QVERIFY(typeInto(input(u"label"_s, 0), u"Zimmer"_s));
    // Makes the provider load again while the section holds an unsaved edit.
    m_env->scope().invalidate(stationContactsProvider(kStation));
    QVERIFY(waitUntil([&] { return m_server->count("GET", kContacts) == 2; }));
    // Counting the second request is not enough: its data must have had the chance to reach the
    // section before the entries are checked.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(input(u"label"_s, 0)->text(), u"Zimmer"_s);
    QVERIFY(findWidget(window(), u"contact-2"_s));
    QVERIFY(findWidget<ToggleSwitch>(window(), u"contacts-notify"_s)->isChecked());
}

void StationContactsTest::anAnswerAfterClosingChangesNothing()
{
    m_server->on("GET", kContacts, Reply::json(threeContacts()));
    // The delay leaves time to delete the section between the request and its answer.
    m_server->on("PUT", kContacts, Reply::json(contactsJson(Json::array())).delayed(200));
    showSection();
    QVERIFY(input(u"label"_s, 0));
    // Flipping the switch is only there to give the save something to send.
    QVERIFY(clickNamed(window(), u"contacts-notify"_s));
    QVERIFY(clickNamed(window(), u"contacts-save"_s));
    QVERIFY(waitUntil([&] { return m_server->count("PUT", kContacts) == 1; }));
    // Deletes the section while its save is still running. The window belongs to the environment
    // and stays, so a message shown by mistake would still be found in it.
    delete m_section.data();
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(snackText(), QString());
}

void StationContactsTest::aFailedFirstLoadOffersARetry()
{
    // The first GET fails and the second, caused by the retry, delivers the contacts.
    m_server->onSequence("GET", kContacts,
                         {Reply::json(500, {{"message", "Serverfehler"}}), Reply::json(threeContacts())});
    showSection();
    QVERIFY(waitUntil([&] { return !window()->findChildren<ErrorView *>().isEmpty(); }));
    // The button is reached through the error view and its empty state; it is checked for null
    // before the click because a view without an action has nothing to press.
    QPushButton *retry = window()->findChildren<ErrorView *>().first()->emptyState()->actionButton();
    QVERIFY(retry);
    QVERIFY(click(retry));
    // After the retry the first card is open with its stored label, just as after a load that
    // succeeds at once.
    QVERIFY(input(u"label"_s, 0));
    QCOMPARE(input(u"label"_s, 0)->text(), u"Stationszimmer"_s);
}

VELMORANTHIX_TEST_MAIN(StationContactsTest)

} // namespace station_contacts_test
#include "station_contacts_test.moc"
