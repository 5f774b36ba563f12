// The staffing settings: checks, the record to send, the wish-free switch and
// the rows as tables; the editor card headless; the save step against the
// loopback server (success, refused fields, a network failure, a section
// gone during the wait).

#include "features/admin/staffing/staffing_settings_editor.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/session_providers.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/toggle_switch.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QCoro/QCoroTask>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace staffing_settings_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The id is written out again in the path below, so the two must change together: a request for
// another station would miss the answers registered under kSettings.
constexpr qint64 kStation = 7;
const QString kSettings = u"/api/stations/7/staffing/settings"_s;
const QString kMinDuty = QString::fromUtf16(kMinDutyKey);
const QString kWishFree = QString::fromUtf16(kWishFreeKey);

// Minutes, switch and monthly limit, in the order in which the tests read them: settings(300,
// true, 4) is a checked minimum of 5:00 and a limit of 4. A missing limit means unlimited.
StaffingSettingsDto settings(std::optional<qint64> minDuty, bool active, std::optional<qint64> wishFree)
{
    return {.minDutyMinutes = minDuty, .minDutyActive = active, .maxWishFreePerMonth = wishFree};
}

// Gives the first message under the key. No entry gives nullopt, which the table tests turn into
// an empty string, so an empty column there means "no error".
std::optional<QString> messageOf(const StaffingFieldErrors &errors, const QString &key)
{
    for (const auto &[field, message] : errors)
        if (field == key)
            return message;
    return std::nullopt;
}

// What the section would record of the callbacks.
struct Section {
    // The optionals keep "never reported" apart from a reported value: dirty stays empty until the
    // state calls setDirty, and only then holds true or false.
    int changes = 0;
    std::optional<bool> dirty;
    std::optional<StaffingSetting> selected;
    std::optional<QString> errorText;
    int pagesOpened = 0;

    // The lambdas capture this, so a Section has to stay where it is once its callbacks are handed
    // out. None of them may run after the test function has returned either, because the state
    // lives on under m_window until cleanup().
    StaffingSettingsCallbacks callbacks()
    {
        return {.changed = [this] { ++changes; },
                .setDirty = [this](bool on) { dirty = on; },
                .select = [this](StaffingSetting setting) { selected = setting; },
                .setErrorText = [this](const std::optional<QString> &text) { errorText = text; },
                .openPage = [this] { ++pagesOpened; }};
    }
};

} // namespace

// Qt Test runs a function once for each row of its _data partner and calls init() and cleanup()
// around each of those runs. No row therefore sees the server answers, the providers or the
// widgets of the row before.
class StaffingSettingsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void syncTakesTheRecordOver();
    void validation_data();
    void validation();
    void draft_data();
    void draft();
    void wishFreeSwitch_data();
    void wishFreeSwitch();
    void rowTitles_data();
    void rowTitles();
    void editsDropTheServersMessageAndMarkDirty();
    void aMinDutyThatIsOffKeepsItsStoredValue();
    void theWishFreeEditor();
    void aFailedLoadGivesTheRetryLine();

    void saveSucceeds();
    void saveRefusedFields();
    void saveRefusedFieldsOpensThePageWhenNarrow();
    void saveNetworkFailure();
    void saveWithTheSectionGone();

private:
    ProviderScope &scope() { return m_env->scope(); }
    StaffingSettingsState *state(Section &section);
    // Read from the scope at the time of the call, so it has to come after init() has replaced the
    // API client. A save then goes to the loopback server.
    std::shared_ptr<AdminCommands> commands() { return scope().read(adminCommandsProvider); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void StaffingSettingsTest::init()
{
    // The server comes first because the client needs its URL, and the client is put in before a
    // test reads a provider, so that nothing is built on another client.
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    m_window = std::make_unique<QWidget>();
}

void StaffingSettingsTest::cleanup()
{
    // Taken down against the order of init(): the window deletes the states, which were given a
    // reference to the scope, so the scope has to outlive them. The server goes last, when no
    // client of this test is left.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

StaffingSettingsState *StaffingSettingsTest::state(Section &section)
{
    // The window is the parent and deletes the state in cleanup(), so the tests hold a plain
    // pointer and do not delete it. saveWithTheSectionGone() is the exception.
    return new StaffingSettingsState(scope(), kStation, section.callbacks(), m_window.get());
}

void StaffingSettingsTest::syncTakesTheRecordOver()
{
    Section section;
    auto *s = state(section);
    QVERIFY(!s->isLoaded());
    // The record counts in minutes, the field shows h:mm: 300 becomes 5:00. Right after a sync the
    // draft equals the record, so nothing differs.
    s->sync(settings(300, true, 4));
    QVERIFY(s->isLoaded());
    QCOMPARE(s->minDutyText(), u"5:00"_s);
    QVERIFY(s->minDutyActive());
    QCOMPARE(s->wishFreeText(), u"4"_s);
    QVERIFY(!s->differsFromSynced());

    // Nulls empty the fields; the remembered limit survives a record without one.
    s->sync(settings(std::nullopt, false, std::nullopt));
    QCOMPARE(s->minDutyText(), QString());
    QCOMPARE(s->wishFreeText(), QString());
    QCOMPARE(s->rememberedWishFree(), std::optional<qint64>(4));
    QCOMPARE(section.changes, 0);  // the caller's state change covers a sync
}

void StaffingSettingsTest::validation_data()
{
    QTest::addColumn<QString>("minDuty");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("wishFree");
    QTest::addColumn<QString>("minDutyError");
    QTest::addColumn<QString>("wishFreeError");
    // The bounds belong to the allowed range: 0:15 (15 minutes) and 24:00 (1440 minutes) pass,
    // while 0:10 and 24:01 are refused, each with its own message.
    QTest::newRow("0:10") << u"0:10"_s << true << QString() << u"Mindestens 0:15 h."_s << QString();
    QTest::newRow("0:15 passes") << u"0:15"_s << true << QString() << QString() << QString();
    QTest::newRow("24:00 passes") << u"24:00"_s << true << QString() << QString() << QString();
    QTest::newRow("24:01") << u"24:01"_s << true << QString() << u"Höchstens 24:00 h."_s << QString();
    // Hours with a decimal comma are accepted next to h:mm, and blanks around the text are
    // ignored: 4,5 is 270 minutes, well inside the range.
    QTest::newRow("4,5 passes") << u" 4,5 "_s << true << QString() << QString() << QString();
    QTest::newRow("no duration") << u"fünf"_s << true << QString() << u"Dauer als h:mm, z. B. 5:00."_s << QString();
    QTest::newRow("empty, on") << QString() << true << QString() << u"Bitte eine Dauer eingeben, z. B. 5:00."_s
                               << QString();
    // Blanks alone count as empty. With the check on, an empty field would be an error, as in the
    // row before; switched off it is not.
    QTest::newRow("empty, off") << u"  "_s << false << QString() << QString() << QString();
    // Written for a bug: a check that is off blocked every save with its stored value.
    QTest::newRow("off, out of range") << u"0:05"_s << false << QString() << QString() << QString();
    QTest::newRow("off, no duration") << u"fünf"_s << false << QString() << QString() << QString();
    QTest::newRow("32") << QString() << false << u"32"_s << QString() << u"Höchstens 31 – leer = unbegrenzt."_s;
    QTest::newRow("31") << QString() << false << u"31"_s << QString() << QString();
    // Zero is a real limit, no wish-free day at all, and not another way to write unlimited. That
    // is what the empty field stands for.
    QTest::newRow("0") << QString() << false << u"0"_s << QString() << QString();
    QTest::newRow("no number counts as 99") << QString() << false << u"x"_s << QString()
                                            << u"Höchstens 31 – leer = unbegrenzt."_s;
    // There is no message of its own for a number below zero; it gets the one for the upper bound.
    QTest::newRow("negative") << QString() << false << u"-1"_s << QString() << u"Höchstens 31 – leer = unbegrenzt."_s;
}

void StaffingSettingsTest::validation()
{
    QFETCH(QString, minDuty);
    QFETCH(bool, active);
    QFETCH(QString, wishFree);
    QFETCH(QString, minDutyError);
    QFETCH(QString, wishFreeError);
    Section section;
    auto *s = state(section);
    // The sync has to come before the texts, because it overwrites both fields. The switch of the
    // row comes in through the record, so no edit of the switch is needed here.
    s->sync(settings(std::nullopt, active, std::nullopt));
    s->setMinDutyText(minDuty);
    s->setWishFreeText(wishFree);
    const StaffingFieldErrors errors = s->validate();
    QCOMPARE(messageOf(errors, kMinDuty).value_or(QString()), minDutyError);
    QCOMPARE(messageOf(errors, kWishFree).value_or(QString()), wishFreeError);
    // Counts the expected messages, so an additional entry under some other key fails too: the row
    // "0:10" expects 1 + 0 = 1 entry.
    QCOMPARE(errors.size(), int(!minDutyError.isEmpty()) + int(!wishFreeError.isEmpty()));
    // Local messages show under the fields only once a save has asked for them.
    QCOMPARE(s->errorFor(kMinDuty), std::optional<QString>());
    s->setView({.validationShown = true});
    QCOMPARE(s->errorFor(kMinDuty).value_or(QString()), minDutyError);
    QCOMPARE(s->errorFor(kWishFree).value_or(QString()), wishFreeError);
}

void StaffingSettingsTest::draft_data()
{
    QTest::addColumn<QString>("minDuty");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("wishFree");
    QTest::addColumn<std::optional<qint64>>("minutes");
    QTest::addColumn<std::optional<qint64>>("limit");
    QTest::newRow("off and empty") << QString() << false << QString() << std::optional<qint64>() << std::optional<qint64>();
    QTest::newRow("off with 5:00") << u"5:00"_s << false << u"3"_s << std::optional<qint64>(300) << std::optional<qint64>(3);
    // 4,5 hours times 60 gives 270 minutes, and the limit is read without its blanks.
    QTest::newRow("4,5 is 270") << u"4,5"_s << true << u" 12 "_s << std::optional<qint64>(270) << std::optional<qint64>(12);
    // With the check on, 10 minutes lie below the lower bound of 15 and are not sent, nor is a
    // limit that cannot be read. Compare aMinDutyThatIsOffKeepsItsStoredValue(), where 5 minutes
    // go back because the check is off.
    QTest::newRow("out of range is null") << u"0:10"_s << true << u"x"_s << std::optional<qint64>()
                                          << std::optional<qint64>();
    QTest::newRow("bounds") << u"24:00"_s << true << u"0"_s << std::optional<qint64>(1440) << std::optional<qint64>(0);
}

void StaffingSettingsTest::draft()
{
    QFETCH(QString, minDuty);
    QFETCH(bool, active);
    QFETCH(QString, wishFree);
    QFETCH(std::optional<qint64>, minutes);
    QFETCH(std::optional<qint64>, limit);
    Section section;
    auto *s = state(section);
    // The record starts with the opposite switch, so in each row at least that value has changed
    // and differsFromSynced() must hold, whatever the texts are.
    s->sync(settings(60, !active, 9));
    s->setMinDutyActive(active);
    s->setMinDutyText(minDuty);
    s->setWishFreeText(wishFree);
    QCOMPARE(s->draft(), settings(minutes, active, limit));
    QVERIFY(s->differsFromSynced());
}

void StaffingSettingsTest::wishFreeSwitch_data()
{
    QTest::addColumn<std::optional<qint64>>("synced");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterOn");
    // An empty "typed" means that nothing is typed and the limit of the record stays in the field.
    // Switching on again brings back the last readable limit: 5 from the record, or 8 once it was
    // typed.
    QTest::newRow("5 off and on") << std::optional<qint64>(5) << QString() << u"5"_s;
    QTest::newRow("typed 8 off and on") << std::optional<qint64>(5) << u"8"_s << u"8"_s;
    // With no limit ever seen there is nothing to bring back, so switching on starts with 3.
    QTest::newRow("fresh") << std::optional<qint64>() << QString() << u"3"_s;
    QTest::newRow("no number keeps the remembered") << std::optional<qint64>(5) << u"x"_s << u"5"_s;
}

void StaffingSettingsTest::wishFreeSwitch()
{
    QFETCH(std::optional<qint64>, synced);
    QFETCH(QString, typed);
    QFETCH(QString, afterOn);
    Section section;
    auto *s = state(section);
    s->sync(settings(std::nullopt, false, synced));
    if (!typed.isEmpty())
        s->setWishFreeText(typed);
    // The row "fresh" has no limit and is off already, so it goes straight to switching on. The
    // other rows are switched off first.
    if (synced || !typed.isEmpty()) {
        // This switch has no value of its own in the record: off means an empty field, and the row
        // counts as active when the field holds a limit.
        s->setWishFreeActive(false);
        QCOMPARE(s->wishFreeText(), QString());
        QVERIFY(!s->rows().rows[1].active);
    }
    s->setWishFreeActive(true);
    QCOMPARE(s->wishFreeText(), afterOn);
    QVERIFY(s->rows().rows[1].active);
    QCOMPARE(section.dirty, std::optional<bool>(true));
}

void StaffingSettingsTest::rowTitles_data()
{
    QTest::addColumn<QString>("minDuty");
    QTest::addColumn<QString>("wishFree");
    QTest::addColumn<QString>("minDutyTitle");
    QTest::addColumn<QString>("wishFreeTitle");
    QTest::newRow("set") << u"5:00"_s << u"2"_s << u"Jeder Dienst mindestens 5:00 h"_s
                         << u"Höchstens 2 × Wunschfrei pro Monat"_s;
    // The title shows the duration as h:mm, however it was typed: 4,5 hours are 270 minutes, so
    // 4:30. A limit of 0 is named like any other number.
    QTest::newRow("decimal hours") << u"4,5"_s << u"0"_s << u"Jeder Dienst mindestens 4:30 h"_s
                                   << u"Höchstens 0 × Wunschfrei pro Monat"_s;
    // The title needs a readable duration, not an allowed one. 0:10 is shown although validate()
    // refuses it, whereas "lang" falls back to the general title.
    QTest::newRow("out of range as typed") << u"0:10"_s << QString() << u"Jeder Dienst mindestens 0:10 h"_s
                                           << u"Wunschfrei unbegrenzt"_s;
    QTest::newRow("unreadable") << u"lang"_s << u"x"_s << u"Mindestdauer je Dienst"_s << u"Wunschfrei unbegrenzt"_s;
}

void StaffingSettingsTest::rowTitles()
{
    QFETCH(QString, minDuty);
    QFETCH(QString, wishFree);
    QFETCH(QString, minDutyTitle);
    QFETCH(QString, wishFreeTitle);
    Section section;
    auto *s = state(section);
    s->sync(settings(std::nullopt, true, std::nullopt));
    s->setMinDutyText(minDuty);
    s->setWishFreeText(wishFree);
    s->setView({.wide = true, .selected = StaffingSetting::WishFree});
    const StaffingSettingsRows rows = s->rows();
    QCOMPARE(rows.rows.size(), 2);
    // References into this one result. The later call of rows() fills a separate object, so they
    // stay valid and their onTap can still be called.
    const StaffingRuleRowInput &min = rows.rows[0];
    const StaffingRuleRowInput &wish = rows.rows[1];
    QCOMPARE(min.id, u"min-duty"_s);
    QCOMPARE(min.title, minDutyTitle);
    QCOMPARE(min.subtitle, u"Tag- und Nachtdienste inkl. Eigene Zeit"_s);
    QCOMPARE(min.switchKey, u"staffing-min-duty-active"_s);
    QVERIFY(min.blocks && min.active && !min.selected && !min.duplicate);
    QCOMPARE(wish.id, u"wish-free"_s);
    QCOMPARE(wish.title, wishFreeTitle);
    QCOMPARE(wish.subtitle, u"je Mitarbeiter · die Leitung darf mehr"_s);
    QCOMPARE(wish.switchKey, u"staffing-wish-free-active"_s);
    QVERIFY(wish.blocks && wish.selected);
    // A limit of 0 leaves the row active; an empty or unreadable text makes it inactive, in step
    // with the title for unlimited.
    QCOMPARE(wish.active, wishFreeTitle != u"Wunschfrei unbegrenzt"_s);

    // Taps select; while saving the switches are off; narrow rows are compact and never selected.
    wish.onTap();
    QCOMPARE(section.selected, std::optional(StaffingSetting::WishFree));
    min.onTap();
    QCOMPARE(section.selected, std::optional(StaffingSetting::MinDuty));
    // The wish-free setting is still the selected one here, so a row that is not marked as
    // selected can only come from the narrow view.
    s->setView({.wide = false, .saving = true, .selected = StaffingSetting::WishFree});
    const StaffingSettingsRows narrow = s->rows();
    QVERIFY(!narrow.rows[0].onSwitch && !narrow.rows[1].onSwitch);
    QVERIFY(narrow.rows[1].compact && !narrow.rows[1].selected);
}

void StaffingSettingsTest::editsDropTheServersMessageAndMarkDirty()
{
    // One refusal with a message for both fields, so that the test can see which of them an edit
    // takes away.
    m_server->on("PUT", kSettings,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Ungültig."},
                                   {"fieldErrors", {{"minDutyMinutes", "Zu kurz."}, {"maxWishFreePerMonth", "Zu viel."}}}}));
    Section section;
    auto *s = state(section);
    s->sync(settings(300, true, 4));
    QVERIFY(!QCoro::waitFor(s->save(commands(), s->draft())));
    QCOMPARE(s->errorFor(kMinDuty), std::optional(u"Zu kurz."_s));
    StaffingSettingsRows rows = s->rows();
    QVERIFY(rows.rows[0].error && rows.rows[1].error);

    // The refused save has reported changes and perhaps the dirty mark already. The count is taken
    // and the mark emptied here, so that the checks below see the edit alone.
    const int before = section.changes;
    section.dirty.reset();
    s->setMinDutyText(u"5:30"_s);
    QCOMPARE(section.changes, before + 1);
    QCOMPARE(section.dirty, std::optional<bool>(true));
    // Only the message of the edited field goes. The one for the limit stays until that field is
    // edited or a save brings a new answer.
    QCOMPARE(s->errorFor(kMinDuty), std::optional<QString>());
    QCOMPARE(s->errorFor(kWishFree), std::optional(u"Zu viel."_s));
    // rows() gives a snapshot, so it has to be fetched again after an edit; the old one would
    // still carry both errors.
    rows = s->rows();
    QVERIFY(!rows.rows[0].error && rows.rows[1].error);

    // The switch of the row is an edit of the minimum duty too.
    rows.rows[0].onSwitch(false);
    QVERIFY(!s->minDutyActive());
    // Switching the minimum duty off keeps its text, unlike the wish-free switch, which empties
    // its field.
    QCOMPARE(s->minDutyText(), u"5:30"_s);
}

void StaffingSettingsTest::aMinDutyThatIsOffKeepsItsStoredValue()
{
    Section section;
    auto *s = state(section);
    s->sync(settings(5, false, std::nullopt));  // stored before the lower bound existed
    // Local messages are asked for from the start. Without this the missing error further down
    // would prove nothing, as it would be hidden anyway.
    s->setView({.validationShown = true});
    auto *layout = new QVBoxLayout(m_window.get());
    auto *editor = new StaffingSettingsEditor(s->editorInput(StaffingSetting::MinDuty), m_window.get());
    layout->addWidget(editor);
    section.changes = 0;
    // The editor works on the input it was last given and does not follow the state by itself. The
    // test stands in for the section here and hands over a new input after each change.
    auto refresh = [&] { editor->setInput(s->editorInput(StaffingSetting::MinDuty)); };
    m_window->show();

    auto *field = findWidget<QLineEdit>(m_window.get(), u"staffing-min-duty"_s);
    QVERIFY(findWidget(m_window.get(), u"staffing-settings-editor"_s));
    QCOMPARE(field->text(), u"0:05"_s);
    QVERIFY(!field->isEnabled());
    QCOMPARE(editor->minDutyField()->hint(), u"Aus – der Wert bleibt gespeichert."_s);
    // Off, it holds no save up and is sent back as stored.
    QCOMPARE(editor->minDutyField()->error(), std::optional<QString>());
    QVERIFY(s->validate().isEmpty());
    QCOMPARE(s->draft(), settings(5, false, std::nullopt));
    QVERIFY(!s->differsFromSynced());

    // The switch line makes the field editable again, and the check counts; typing reports each change.
    QVERIFY(click(findWidget<SwitchRow>(m_window.get(), u"staffing-min-duty-switch"_s)->toggle()));
    QVERIFY(s->minDutyActive());
    refresh();
    QVERIFY(field->isEnabled());
    QCOMPARE(editor->minDutyField()->hint(), QString());
    QCOMPARE(editor->minDutyField()->error(), std::optional(u"Mindestens 0:15 h."_s));
    // The cursor is put behind the 5, so the typed 0 makes 0:050 out of 0:05. The text may pass
    // through such an unfinished state while someone types and reaches the state object unchanged.
    field->setFocus();
    field->setCursorPosition(field->text().size());
    QVERIFY(typeInto(field, u"0"_s, true));
    QCOMPARE(s->minDutyText(), u"0:050"_s);
    refresh();
    // The refresh hands back the text that was just typed. The cursor has to stay at its end, or
    // the next key would land in the wrong place.
    QCOMPARE(field->cursorPosition(), field->text().size());

    // While saving the editor is disabled: a tap on the switch changes nothing.
    s->setView({.saving = true, .validationShown = true});
    refresh();
    QVERIFY(!field->isEnabled());
    QVERIFY(!findWidget<SwitchRow>(m_window.get(), u"staffing-min-duty-switch"_s)->isEnabled());
}

void StaffingSettingsTest::theWishFreeEditor()
{
    Section section;
    auto *s = state(section);
    s->sync(settings(std::nullopt, false, 4));
    auto *layout = new QVBoxLayout(m_window.get());
    auto *editor = new StaffingSettingsEditor(s->editorInput(StaffingSetting::WishFree), m_window.get());
    layout->addWidget(editor);
    m_window->show();
    // The editor holds the field of the chosen setting alone, so the one for the minimum duty must
    // not exist yet.
    QVERIFY(!findWidget(m_window.get(), u"staffing-min-duty"_s));
    auto *field = findWidget<QLineEdit>(m_window.get(), u"staffing-max-wish-free"_s);
    QCOMPARE(field->text(), u"4"_s);
    // Two digits are enough for the largest limit, 31, but 32 to 99 can still be typed, so
    // validate() is needed as well.
    QCOMPARE(field->maxLength(), 2);
    QCOMPARE(editor->wishFreeField()->frame()->hint(), u"leer = unbegrenzt"_s);
    QVERIFY(typeInto(field, u"2a7"_s));
    QCOMPARE(s->wishFreeText(), u"27"_s);  // digits only, two at most

    // The same editor turns to the other setting.
    editor->setInput(s->editorInput(StaffingSetting::MinDuty));
    QTRY_VERIFY(findWidget(m_window.get(), u"staffing-min-duty"_s));
    // The old field may be gone at once or a little later, so the test waits for it only if it is
    // still there.
    QVERIFY(!findWidget(m_window.get(), u"staffing-max-wish-free"_s) || waitForWidgetGone(m_window.get(), u"staffing-max-wish-free"_s));
}

void StaffingSettingsTest::aFailedLoadGivesTheRetryLine()
{
    // Counted in the handler, so the test can tell that a retry really sends another request.
    int loads = 0;
    m_server->on("GET", kSettings, [&loads](const HttpTestServer::Request &) {
        ++loads;
        return Reply::json(500, {{"error", "INTERNAL"}, {"message", "Kaputt."}});
    });
    Section section;
    auto *s = state(section);
    // Watched, as the section watches it: a refresh loads again at once.
    std::exception_ptr error;
    const ProviderSubscription watch = scope().listen(
        staffingSettingsProvider(kStation),
        [&error](const AsyncValue<StaffingSettingsDto> &value) {
            if (value.hasError())
                error = value.error();
        },
        true);
    // The listener keeps the error of the failed load. rows() is given it as an argument and then
    // returns the failure line in place of the two rows.
    QTRY_VERIFY(error);
    const StaffingSettingsRows rows = s->rows(error);
    QVERIFY(rows.rows.isEmpty());
    QCOMPARE(rows.failureText, u"Mindestdauer und Wunschfrei konnten nicht geladen werden: "_s + describeError(error));
    // How many requests the first load took is left open; what matters is that the retry adds one,
    // hence the comparison with the count before it.
    const int before = loads;
    rows.retry();
    QTRY_VERIFY(loads > before);
}

void StaffingSettingsTest::saveSucceeds()
{
    m_server->on("PUT", kSettings, Reply::json({{"minDutyMinutes", 330}, {"minDutyActive", true}, {"maxWishFreePerMonth", nullptr}}));
    Section section;
    auto *s = state(section);
    // The record differs from the draft in all three values, 300, off and 4 against 330, on and
    // unlimited, so a value that is not sent or not taken over shows up.
    s->sync(settings(300, false, 4));
    s->setMinDutyActive(true);
    s->setMinDutyText(u"5:30"_s);
    s->setWishFreeActive(false);
    QCOMPARE(section.dirty, std::optional<bool>(true));
    QVERIFY(QCoro::waitFor(s->save(commands(), s->draft())));

    const Json body = m_server->last("PUT", kSettings)->json();
    QCOMPARE(body.size(), 3u);
    QCOMPARE(body["minDutyMinutes"].get<int>(), 330);
    QVERIFY(body["minDutyActive"].get<bool>());
    // Unlimited has to be sent as an explicit null, not left out. contains() stands first because
    // operator[] on a const json object requires the key to exist.
    QVERIFY(body.contains("maxWishFreePerMonth") && body["maxWishFreePerMonth"].is_null());
    // After a success the answer of the server becomes the synced record, which clears the dirty
    // mark and makes differsFromSynced() false.
    QCOMPARE(s->synced(), std::optional(settings(330, true, std::nullopt)));
    QCOMPARE(s->minDutyText(), u"5:30"_s);
    QCOMPARE(section.dirty, std::optional<bool>(false));
    QVERIFY(!s->differsFromSynced());
    QVERIFY(!section.errorText);
}

void StaffingSettingsTest::saveRefusedFields()
{
    m_server->on("PUT", kSettings,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte prüfen."},
                                   {"fieldErrors", {{"maxWishFreePerMonth", "Höchstens 20 auf dieser Station."},
                                                    {"stationId", "Station gesperrt."}}}}));
    Section section;
    auto *s = state(section);
    s->sync(settings(300, true, 4));
    // 25 stays below the local limit of 31, so validate() has nothing against it and the refusal
    // comes from the server.
    s->setWishFreeText(u"25"_s);
    section.changes = 0;
    QVERIFY(!QCoro::waitFor(s->save(commands(), s->draft())));
    // Only the messages for the two settings are kept as field errors. stationId has no field
    // here, so its message is added to the general text, where it can still be read.
    QCOMPARE(s->fieldErrors(), (StaffingFieldErrors{{kWishFree, u"Höchstens 20 auf dieser Station."_s}}));
    QCOMPARE(section.selected, std::optional(StaffingSetting::WishFree));
    QCOMPARE(section.errorText, std::optional(u"Bitte prüfen. Station gesperrt."_s));
    // The refusal sets errors, selection and text, but reports a single change.
    QCOMPARE(section.changes, 1);
    QCOMPARE(section.pagesOpened, 0);  // wide
    // A refused save leaves the typed text and the dirty mark alone, so the entry can be corrected
    // and sent again.
    QCOMPARE(s->wishFreeText(), u"25"_s);
    QVERIFY(section.dirty.value_or(false));

    // Under the field of the editor.
    auto *layout = new QVBoxLayout(m_window.get());
    auto *editor = new StaffingSettingsEditor(s->editorInput(StaffingSetting::WishFree), m_window.get());
    layout->addWidget(editor);
    m_window->show();
    // The view never asked for local messages in this test: a message of the server shows under
    // the field without validationShown.
    QCOMPARE(editor->wishFreeField()->frame()->error(), std::optional(u"Höchstens 20 auf dieser Station."_s));
}

void StaffingSettingsTest::saveRefusedFieldsOpensThePageWhenNarrow()
{
    m_server->on("PUT", kSettings,
                 Reply::json(422, {{"error", "VALIDATION"},
                                   {"message", "Bitte prüfen."},
                                   {"fieldErrors", {{"maxWishFreePerMonth", "Zu viel."}, {"minDutyMinutes", "Zu kurz."}}}}));
    Section section;
    auto *s = state(section);
    s->sync(settings(300, true, 4));
    s->setView({.wide = false});
    QVERIFY(!QCoro::waitFor(s->save(commands(), s->draft())));
    // Minimum duty first, whatever order the server used; nothing left over for the text.
    QCOMPARE(s->fieldErrors(), (StaffingFieldErrors{{kMinDuty, u"Zu kurz."_s}, {kWishFree, u"Zu viel."_s}}));
    // With errors on both fields the first in the list above is selected, so the order of the list
    // decides which page opens.
    QCOMPARE(section.selected, std::optional(StaffingSetting::MinDuty));
    QCOMPARE(section.errorText, std::optional(u"Bitte prüfen."_s));
    QCOMPARE(section.pagesOpened, 1);
}

void StaffingSettingsTest::saveNetworkFailure()
{
    Section section;
    auto *s = state(section);
    s->sync(settings(300, true, 4));
    // Stopped only after the client has been given its URL in init(), so the save meets a port
    // without a listener rather than an error status.
    m_server.reset();  // nobody answers on that port any more
    QVERIFY(!QCoro::waitFor(s->save(commands(), s->draft())));
    QVERIFY(section.errorText);
    // Just the beginning is compared, which leaves room for details behind it.
    QVERIFY2(section.errorText->startsWith(u"Server nicht erreichbar."_s), qPrintable(*section.errorText));
    QVERIFY(s->fieldErrors().isEmpty());
    // A failure of the network belongs to no field, so there is no selection and no field error,
    // only the text.
    QVERIFY(!section.selected);
    QCOMPARE(s->minDutyText(), u"5:00"_s);
}

void StaffingSettingsTest::saveWithTheSectionGone()
{
    m_server->on("PUT", kSettings,
                 Reply::json({{"minDutyMinutes", 300}, {"minDutyActive", true}, {"maxWishFreePerMonth", 4}}).delayed(150));
    Section section;
    // The QPointer turns null when the state is deleted, so s does not dangle for the rest of the
    // test.
    QPointer<StaffingSettingsState> s = state(section);
    s->sync(settings(300, true, 4));
    auto task = s->save(commands(), s->draft());
    // Waits until the request has arrived. The answer is held back for 150 ms, so the deletion on
    // the next line falls into the wait of the save.
    QTRY_COMPARE(m_server->count("PUT", kSettings), 1);
    // Deleting a child takes it out of its parent, so cleanup() does not delete the state a second
    // time.
    delete s.data();
    // The save still runs to its end and gives false although the server agreed. The Section is
    // alive here, so a callback that came too late would be seen in the two checks below.
    QVERIFY(!QCoro::waitFor(std::move(task)));
    QCOMPARE(section.changes, 0);
    QVERIFY(!section.dirty);
}

VELMORANTHIX_TEST_MAIN(StaffingSettingsTest)

} // namespace staffing_settings_test
#include "staffing_settings_test.moc"
