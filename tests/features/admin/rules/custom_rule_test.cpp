// The custom-rule builder: its values as tables (what a pick sets, the
// checks, the rule and the request), then the screen headless against the
// loopback server (renaming, messages, preview answers and their order, the
// save's request and failure).

#include "features/admin/rules/custom_rule_builder.h"
#include "features/admin/rules/custom_rule_values.h"
#include "features/admin/rules/rule_editor.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/json_utils.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/notice_box.h"

#include "support/http_test_server.h"
#include "support/samples/rule_samples.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace custom_rule_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;
using T = CustomRuleTemplate;

namespace {

// The id is repeated in the two paths below, so a change here has to be made there as well.
constexpr qint64 kOrg = 3;
// Differs from the station 9 that some tests bind a rule to, so a request shows which of the two
// stations a value came from.
constexpr qint64 kStation = 4;
// The server keeps this path apart from the shorter one below: after a preview was posted,
// clearedAmountHidesItsMessage() still expects a count of 0 for kCustom.
const QString kPreview = u"/api/organizations/3/rules/custom/preview"_s;
const QString kCustom = u"/api/organizations/3/rules/custom"_s;

// Replays a chain of tile picks on one set of values, so that what an earlier pick leaves behind
// shows up after a later one: RestAfter followed by NotAfter still has the amount "24".
CustomRuleValues picked(QList<T> templates)
{
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    for (T t : templates) {
        v.pick(t);
        // Brings the name in line with the template just picked; picks() then compares it with
        // defaultName().
        v.followName();
    }
    return v;
}

// The count and the length of the list are set separately, because an answer may report more hits
// than it lists: count 5 with 3 hits makes the screen add a line for the other 2.
Json previewAnswer(bool planExists, int count, int hits)
{
    Json list = Json::array();
    // The day is one digit put after "2027-01-0", so the dates are real ones for up to nine hits.
    for (int i = 0; i < hits; ++i)
        list.push_back({{"userId", i + 1}, {"displayName", "Eva Berger"}, {"date", "2027-01-0" + std::to_string(i + 1)},
                        {"message", "4 Nächte"}});
    return {{"month", "2027-01"}, {"planExists", planExists}, {"count", count}, {"hits", list}};
}

// Empties a field as the user does (select all, delete), so that it counts as an edit.
bool eraseByKeys(QLineEdit *field)
{
    // A field that was not found gives false, which fails the caller's QVERIFY instead of crashing
    // the test program.
    if (!field)
        return false;
    field->setFocus();
    // Without the selection, Backspace would remove a single character and "12" would become "1",
    // not an empty field.
    field->selectAll();
    return pressKey(field, Qt::Key_Backspace);
}

// Lists the keys of the top level; the keys inside a nested object such as "shift" are not looked
// at.
QStringList keysOf(const Json &json)
{
    QStringList keys;
    for (const auto &[key, value] : json.items())
        keys << QString::fromStdString(key);
    // The expected list in requestKeys() is sorted the same way, so the comparison does not depend
    // on the order of the Json items.
    keys.sort();
    return keys;
}

} // namespace

// The first group of slots works on CustomRuleValues alone; the second drives a CustomRuleBuilder
// in m_window through object names and simulated input. Qt Test calls init() and cleanup() around
// every test and data row, so each one gets its own server, scope and window. A screen test
// changes the server's answers first if it needs others, then calls open(), because the first
// preview request goes out on opening.
class CustomRuleTest final : public QObject {
    Q_OBJECT

private slots:
    // The values.
    void newRule();
    void picks_data();
    void picks();
    void blockGoesForGood();
    void amountChecks_data();
    void amountChecks();
    void emptyAmountNamesZero();
    void daysAndQualifications();
    void unknownQualificationGoesLast();
    void sourceOfBlanksIsNone();
    void editedRuleStart_data();
    void editedRuleStart();
    void requestKeys_data();
    void requestKeys();

    // The screen.
    void init();
    void cleanup();
    void withoutStation();
    void typingRenamesUntilANameIsTyped();
    void clearedAmountHidesItsMessage();
    void tabFollowsReadingOrder();
    void onlyTheNewestPreviewIsShown();
    void previewLines_data();
    void previewLines();
    void previewRequestInDecember();
    void savesAnEditedRule();
    void failedSaveShowsTheServersMessage();
    void weekendTogetherDropsBlock();

private:
    CustomRuleBuilder *open(CustomRuleBuilderInputs inputs);
    [[nodiscard]] CustomRuleBuilderInputs withStation() const;
    template<typename W = QWidget>
    W *named(const QString &name) const
    {
        // Searches the window anew on each call. The builder replaces widgets when its sentence is
        // rebuilt, so looking a name up again is the way to reach the current one.
        return findWidget<W>(m_window.get(), name);
    }
    [[nodiscard]] QString text(const QString &name) const
    {
        auto *label = named<QLabel>(name);
        // A missing label yields a marker text instead of an empty one, so a failed comparison
        // names the label, and a QTRY_COMPARE simply goes on polling until the label exists.
        return label ? label->text() : u"<missing %1>"_s.arg(name);
    }
    // False for a widget that is hidden and for one that does not exist. isVisible() also needs
    // the window itself to be shown, which open() takes care of.
    [[nodiscard]] bool shown(const QString &name) const
    {
        QWidget *w = named(name);
        return w && w->isVisible();
    }

    // Declared in order of dependence: the builder in the window works on the scope, and the
    // scope's API client talks to the server. cleanup() frees them the other way round.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    // Not owned here. The builder is a child of m_window, so this pointer is dangling from
    // cleanup() until the next open().
    CustomRuleBuilder *m_builder = nullptr;
    // Filled by the onSaved callback that open() installs; empty means that the builder has
    // reported no save.
    std::optional<RuleConfigDto> m_saved;
};

// ---------------------------------------------------------------------------
// The values

void CustomRuleTest::newRule()
{
    // Null stands for "no stored rule". The name is already the sentence of the other values: 3,
    // night duties, in a row.
    const CustomRuleValues v = CustomRuleValues::start(nullptr);
    QCOMPARE(v.ruleTemplate, T::InRow);
    QCOMPARE(v.amountText, u"3"_s);
    QCOMPARE(v.shift, ShiftMatch::ofCategory(ShiftCategory::Night));
    QCOMPARE(v.severity, RuleSeverity::Warning);
    QVERIFY(!v.ruleStationId);
    QCOMPARE(v.nameText, u"Höchstens 3 Nachtdienste in Folge"_s);
    // As long as this is false the name keeps following the rule.
    QVERIFY(!v.nameTouched);
    // The screen tests build on this: a new rule is valid from the start, so it is previewed
    // without any edit.
    QVERIFY(v.ruleValid());
}

// An empty name column means that the row does not check a fixed sentence; the comparison with
// defaultName() still applies to it.
void CustomRuleTest::picks_data()
{
    QTest::addColumn<QList<T>>("templates");
    QTest::addColumn<bool>("anyDuty");
    QTest::addColumn<CustomRulePeriod>("period");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("name");
    // The start has night duties; picking the hours template turns them into any duty and sets
    // week and 48.
    QTest::newRow("hours after a run: any duty, week") << QList<T>{T::InRow, T::MaxHoursPerPeriod} << true
                                                        << CustomRulePeriod::Week << u"48"_s << QString();
    // The third pick replaces 48 and week by 6 and month but leaves the shift alone, so the
    // sentence speaks of "Dienste" and not of "Nachtdienste".
    QTest::newRow("then per period keeps any duty, month")
        << QList<T>{T::InRow, T::MaxHoursPerPeriod, T::PerPeriod} << true << CustomRulePeriod::Month << u"6"_s
        << u"Höchstens 6 Dienste pro Monat"_s;
    QTest::newRow("free days per week") << QList<T>{T::PerPeriod, T::MinFreeDaysPerPeriod} << false
                                        << CustomRulePeriod::Week << u"2"_s << QString();
    // The domain model's default of minPerPeriod.
    QTest::newRow("min per period") << QList<T>{T::MinPerPeriod} << false << CustomRulePeriod::Month
                                    << QString::number(customRuleTemplateDefaultAmount(T::MinPerPeriod)) << QString();
    // NotAfter has no amount of its own, so the "24" of RestAfter stays in the text, where a later
    // template could overwrite it.
    QTest::newRow("no amount keeps the text") << QList<T>{T::RestAfter, T::NotAfter} << false
                                              << CustomRulePeriod::Month << u"24"_s << QString();
}

void CustomRuleTest::picks()
{
    QFETCH(QList<T>, templates);
    QFETCH(bool, anyDuty);
    QFETCH(CustomRulePeriod, period);
    QFETCH(QString, amount);
    QFETCH(QString, name);
    const CustomRuleValues v = picked(templates);
    QCOMPARE(v.shift.isAnyDuty(), anyDuty);
    QCOMPARE(v.period, period);
    QCOMPARE(v.amountText, amount);
    QCOMPARE(v.nameText, v.defaultName());
    if (!name.isEmpty())
        QCOMPARE(v.nameText, name);
}

void CustomRuleTest::blockGoesForGood()
{
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    // Set directly, as if the user had chosen it; InRow, the starting template, offers Block.
    v.severity = RuleSeverity::Block;
    // MinInRow does not offer Block, so the pick has to move the severity to one that is offered,
    // here Violation.
    v.pick(T::MinInRow);
    QCOMPARE(v.severity, RuleSeverity::Violation);
    QVERIFY(!v.severities().contains(RuleSeverity::Block));
    // InRow offers Block again, but the earlier choice is not remembered: the severity stays at
    // Violation until the user picks Block anew.
    v.pick(T::InRow);
    QCOMPARE(v.severity, RuleSeverity::Violation);
    QVERIFY(v.severities().contains(RuleSeverity::Block));
}

// An empty error column means that the amount is accepted. The allowed range depends on the
// template and on the period, so both are set in each row.
void CustomRuleTest::amountChecks_data()
{
    QTest::addColumn<T>("ruleTemplate");
    QTest::addColumn<CustomRulePeriod>("period");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("error");
    // Zero is fine for an upper limit, where it means "none at all"; for a minimum it would demand
    // nothing, so the two MinPerPeriod rows below refuse it.
    QTest::newRow("per week 0") << T::PerPeriod << CustomRulePeriod::Week << u"0"_s << QString();
    QTest::newRow("per month 0") << T::PerPeriod << CustomRulePeriod::Month << u"0"_s << QString();
    QTest::newRow("min per week 0") << T::MinPerPeriod << CustomRulePeriod::Week << u"0"_s << u"1 bis 7."_s;
    QTest::newRow("min per month 0") << T::MinPerPeriod << CustomRulePeriod::Month << u"0"_s << u"1 bis 31."_s;
    QTest::newRow("200 h a month") << T::MaxHoursPerPeriod << CustomRulePeriod::Month << u"200"_s << QString();
    // A week has 7 × 24 = 168 hours, so 200 is too much here, while the same 200 fits into a month
    // in the row above.
    QTest::newRow("200 h a week") << T::MaxHoursPerPeriod << CustomRulePeriod::Week << u"200"_s << u"1 bis 168."_s;
    QTest::newRow("40 in a row") << T::InRow << CustomRulePeriod::Month << u"40"_s << u"1 bis 31."_s;
    QTest::newRow("blanks around") << T::InRow << CustomRulePeriod::Month << u" 5 "_s << QString();
    QTest::newRow("empty") << T::InRow << CustomRulePeriod::Month << QString() << u"Bitte eine Zahl eingeben."_s;
    // With a template that has no amount, an empty text is no error and does not block the rule.
    QTest::newRow("no amount field") << T::NotAfter << CustomRulePeriod::Month << QString() << QString();
}

void CustomRuleTest::amountChecks()
{
    QFETCH(T, ruleTemplate);
    QFETCH(CustomRulePeriod, period);
    QFETCH(QString, amount);
    QFETCH(QString, error);
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    v.pick(ruleTemplate);
    // Period and amount are written after the pick, because the pick sets both and would overwrite
    // them.
    v.period = period;
    v.amountText = amount;
    QCOMPARE(v.amountError(), error);
    // The pick leaves the other values valid, so the amount alone decides whether the rule is.
    QCOMPARE(v.ruleValid(), error.isEmpty());
}

void CustomRuleTest::emptyAmountNamesZero()
{
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    v.amountText.clear();
    // Writing amountText directly does not touch the name, so the name has to be updated by hand
    // here.
    v.followName();
    QCOMPARE(v.nameText, u"Höchstens 0 Nachtdienste in Folge"_s);
    // An empty text counts as 0 in the sentence and in the spec, so both can be made at any time
    // while the user types; it is ruleValid() that keeps this 0 from being used.
    QCOMPARE(v.spec().amount, 0);
    QVERIFY(!v.ruleValid());
    v.pick(T::FreeAfterBlock);
    // The second amount has its own range, 1 to 7, and its own check; 8 is the first number above
    // it.
    v.amount2Text = u"8"_s;
    QCOMPARE(v.amount2Error(), u"1 bis 7."_s);
}

void CustomRuleTest::daysAndQualifications()
{
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    v.pick(T::NotOnDays);
    // The pick preselects Sunday, so the template is valid before the user has chosen a day.
    QCOMPARE(v.weekdays, QStringList{u"SUN"_s});
    v.weekdays.clear();
    QCOMPARE(v.daysError(), u"Bitte mindestens einen Tag wählen."_s);
    // Holidays alone are enough: the list of weekdays may be empty as long as this is set.
    v.holidays = true;
    QVERIFY(v.daysError().isEmpty());
    QVERIFY(v.ruleValid());
    // Put in as SUN, MON and given out as MON, SUN: the spec orders the days itself, whatever
    // order they were chosen in.
    v.weekdays = {u"SUN"_s, u"MON"_s};
    QCOMPARE(v.spec().weekdays, (QStringList{u"MON"_s, u"SUN"_s}));

    v.pick(T::OnlyQualified);
    QCOMPARE(v.allowed, QStringList{u"DGKP"_s});
    // The preselected DGKP is taken away again, since OnlyQualified with nobody allowed must not
    // pass the checks.
    v.allowed.clear();
    QCOMPARE(v.qualificationsError(), u"Bitte mindestens eine Qualifikation wählen."_s);
    QVERIFY(!v.ruleValid());
}

void CustomRuleTest::unknownQualificationGoesLast()
{
    RuleConfigDto rule = rule_samples::customRule(T::OnlyQualified);
    // OLD is no known code. The spec puts the known ones in their own order, DGKP before PA, and
    // keeps OLD at the end instead of dropping it, so saving an old rule does not lose it.
    rule.custom->qualifications = {u"OLD"_s, u"PA"_s, u"DGKP"_s};
    const CustomRuleValues v = CustomRuleValues::start(&rule);
    QCOMPARE(v.spec().qualifications, (QStringList{u"DGKP"_s, u"PA"_s, u"OLD"_s}));
    // For OnlyQualified the rule's qualifications must not end up in this list as well.
    QVERIFY(v.who.isEmpty());
}

void CustomRuleTest::sourceOfBlanksIsNone()
{
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    v.sourceText = u"   "_s;
    // A source of blanks is sent as no value, not as an empty text.
    QVERIFY(!v.request().source);
    // Blanks around a real source are cut off in the request, while the field's text stays as
    // typed.
    v.sourceText = u" BV 10/2026 "_s;
    QCOMPARE(v.request().source, std::optional<QString>(u"BV 10/2026"_s));
    v.nameText = u"  "_s;
    QCOMPARE(v.nameError(), u"Bitte einen Namen eingeben."_s);
    // A missing name is reported by nameError() alone. ruleValid() leaves the name out, so a rule
    // without one can still be judged by its other values.
    QVERIFY(v.ruleValid());
}

// Whether the name was touched is not stored with a rule; it follows from comparing the name with
// the sentence of the rule.
void CustomRuleTest::editedRuleStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("source");
    QTest::addColumn<bool>("touched");
    QTest::addColumn<QString>("sourceText");
    // The name equals the sentence, so it goes on following the rule. The source "Eigene Regel" is
    // treated as none given and leaves the field empty.
    QTest::newRow("name is the sentence") << u"Höchstens 3 Nachtdienste in Folge"_s
                                          << std::optional<QString>(u"Eigene Regel"_s) << false << QString();
    QTest::newRow("a name of its own") << u"Nachtblock"_s << std::optional<QString>(u"BV"_s) << true << u"BV"_s;
    QTest::newRow("no source") << u"Nachtblock"_s << std::optional<QString>() << true << QString();
}

void CustomRuleTest::editedRuleStart()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, source);
    QFETCH(bool, touched);
    QFETCH(QString, sourceText);
    // Block is kept on loading, because InRow offers it.
    RuleConfigDto rule = rule_samples::customRule(T::InRow, RuleSeverity::Block);
    rule.name = name;
    rule.source = source;
    const CustomRuleValues v = CustomRuleValues::start(&rule);
    QCOMPARE(v.nameTouched, touched);
    QCOMPARE(v.nameText, name);
    QCOMPARE(v.sourceText, sourceText);
    QCOMPARE(v.severity, RuleSeverity::Block);
    // InRow uses neither the allowed list nor the second amount, yet both hold usable values in
    // case the user switches to a template that does.
    QCOMPARE(v.allowed, QStringList{u"DGKP"_s});
    QCOMPARE(v.amount2Text, u"2"_s);
}

// The extra column holds what a template sends beyond the eight keys that requestKeys() expects
// from each of them.
void CustomRuleTest::requestKeys_data()
{
    QTest::addColumn<T>("ruleTemplate");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("inRow") << T::InRow << QStringList{u"amount"_s};
    QTest::newRow("freeAfterBlock") << T::FreeAfterBlock << QStringList{u"amount"_s, u"amount2"_s};
    QTest::newRow("notAfter") << T::NotAfter << QStringList{u"next"_s};
    QTest::newRow("perPeriod") << T::PerPeriod << QStringList{u"amount"_s, u"period"_s};
    QTest::newRow("maxHoursPerPeriod") << T::MaxHoursPerPeriod << QStringList{u"amount"_s, u"period"_s};
    QTest::newRow("minFreeDaysPerPeriod") << T::MinFreeDaysPerPeriod << QStringList{u"amount"_s, u"period"_s};
    QTest::newRow("weekendTogether") << T::WeekendTogether << QStringList{};
    QTest::newRow("notOnDays") << T::NotOnDays << QStringList{u"holidays"_s, u"weekdays"_s};
    // No extra key: the allowed qualifications travel under "qualifications", which is one of the
    // common keys.
    QTest::newRow("onlyQualified") << T::OnlyQualified << QStringList{};
}

void CustomRuleTest::requestKeys()
{
    QFETCH(T, ruleTemplate);
    QFETCH(QStringList, extra);
    CustomRuleValues v = CustomRuleValues::start(nullptr);
    v.pick(ruleTemplate);
    QStringList expected = QStringList{u"template"_s, u"shift"_s, u"qualifications"_s, u"stationId"_s,
                                       u"name"_s,     u"source"_s, u"severity"_s,      u"enabled"_s}
                           + extra;
    expected.sort();
    const Json json = v.request().toJson();
    QCOMPARE(keysOf(json), expected);
    // A missing source is sent as an explicit null; leaving the key out would already fail the
    // comparison above.
    QVERIFY(json["source"].is_null());
}

// ---------------------------------------------------------------------------
// The screen

void CustomRuleTest::init()
{
    // Comes first, because its address goes into the API client below.
    m_server = std::make_unique<HttpTestServer>();
    // December: the preview asks for January of the next year.
    m_env = std::make_unique<TestScope>(TestScopeOptions{
        .clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); }});
    // The builder is created from this scope in open(), so the client has to be replaced before
    // that.
    m_env->scope().overrideWithValue(apiClientProvider,
                                     std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The default answer: there is a plan and nothing is violated. A test that needs another one
    // calls on() again for the same path before open().
    m_server->on("POST", kPreview, Reply::json(previewAnswer(true, 0, 0)));
    // Echoes the name from the request and takes the rest from the sample, so what a test sent has
    // to be checked on the recorded request and not on m_saved.
    const auto stored = [](const HttpTestServer::Request &request) {
        RuleConfigDto rule = rule_samples::customRule(T::InRow);
        rule.name = QString::fromStdString(request.json()["name"].get<std::string>());
        return Reply::json(rule.toJson());
    };
    m_server->on("POST", kCustom, stored);
    // The wildcard stands for the rule's id, which is the last segment of the path.
    m_server->on("PUT", kCustom + u"/*"_s, stored);
    m_window = std::make_unique<QWidget>();
    m_window->resize(720, 1600);
    // Qt Test runs all slots on the same object, so a rule saved by an earlier test would still be
    // here.
    m_saved.reset();
}

void CustomRuleTest::cleanup()
{
    // The window goes first, since its builder still refers to the scope; the server goes last,
    // after the client that talks to it.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

CustomRuleBuilderInputs CustomRuleTest::withStation() const
{
    // No rule is given, so the builder starts a new one; savesAnEditedRule() adds its rule to
    // these inputs.
    return {.organizationId = kOrg, .stationId = kStation, .stationName = u"3B <Innere>"_s,
            .shiftCodes = {u"N"_s, u"T1"_s}};
}

CustomRuleBuilder *CustomRuleTest::open(CustomRuleBuilderInputs inputs)
{
    // Replaces any callback the caller has put into the inputs.
    inputs.onSaved = [this](const RuleConfigDto &rule) { m_saved = rule; };
    // A widget takes one layout only, so open() is meant for one call per test; init() supplies a
    // new window each time.
    auto *layout = new QVBoxLayout(m_window.get());
    m_builder = new CustomRuleBuilder(m_env->scope(), std::move(inputs), m_window.get());
    layout->addWidget(m_builder);
    // Visibility checks, focus and simulated keys all need a window that is shown.
    m_window->show();
    return m_builder;
}

void CustomRuleTest::withoutStation()
{
    RuleConfigDto rule = rule_samples::customRule(T::InRow);
    rule.custom->shift = ShiftMatch::ofCode(u"ND"_s);
    rule.custom->stationId = 9;
    rule.custom->stationName = u"2A"_s;
    // The rule is bound to station 9, but the builder itself has no station. That is why there is
    // neither a preview nor a chip for the builder's own station, only one for the rule's.
    open({.organizationId = kOrg, .rule = rule});
    QVERIFY(!named(u"custom-preview"_s));
    QVERIFY(named(u"custom-where-all"_s));
    QVERIFY(!named(u"custom-where-station"_s));
    auto *other = named<ChoiceChip>(u"custom-where-other"_s);
    QVERIFY(other);
    QCOMPARE(other->text(), u"Nur 2A"_s);
    QVERIFY(other->isChecked());
    auto *shift = named<QComboBox>(u"custom-shift"_s);
    QVERIFY(shift);
    QStringList keys;
    // The inputs name no shift codes, so the list holds the three general entries and, after them,
    // ND from the rule itself; otherwise the stored choice could not be shown.
    for (int i = 0; i < shift->count(); ++i)
        keys << shift->itemData(i, Qt::UserRole).toString();
    QCOMPARE(keys, (QStringList{u"custom-shift-ANY"_s, u"custom-shift-DAY"_s, u"custom-shift-NIGHT"_s,
                                u"custom-shift-ND"_s}));
    QCOMPARE(shift->currentText(), u"ND"_s);
    // Once left, the other station is gone.
    QVERIFY(clickNamed(m_window.get(), u"custom-where-all"_s));
    QTRY_VERIFY(!named(u"custom-where-other"_s));
    QVERIFY(!m_builder->values().ruleStationId);
    // A preview needs a station, so no request may have gone out, not even after the change above.
    QCOMPARE(m_server->count("POST", kPreview), 0);
}

void CustomRuleTest::typingRenamesUntilANameIsTyped()
{
    open(withStation());
    QCOMPARE(named<QLineEdit>(u"custom-name"_s)->text(), u"Höchstens 3 Nachtdienste in Folge"_s);
    QVERIFY(findByText(m_window.get(), u"Folgt der Regel, bis du ihn änderst."_s));
    auto *amount = named<QLineEdit>(u"custom-amount"_s);
    QVERIFY(typeInto(amount, u"1"_s));
    // The sentence also takes the singular: "1 Nachtdienst", but "12 Nachtdienste" further down.
    QCOMPARE(named<QLineEdit>(u"custom-name"_s)->text(), u"Höchstens 1 Nachtdienst in Folge"_s);
    QVERIFY(typeText(u"2"_s));  // the rebuilt field kept the focus and the cursor
    // Looked up again, because typing has rebuilt the sentence and the pointer from before may be
    // stale. "12" and not "21" shows that the cursor stood behind the 1.
    QCOMPARE(named<QLineEdit>(u"custom-amount"_s)->text(), u"12"_s);
    QCOMPARE(named<QLineEdit>(u"custom-name"_s)->text(), u"Höchstens 12 Nachtdienste in Folge"_s);
    // Typing a name ends the following for good: the hint goes away, and the 4 typed next leaves
    // the name as it is.
    QVERIFY(typeInto(named<QLineEdit>(u"custom-name"_s), u"Nachtblock"_s));
    QVERIFY(!findByText(m_window.get(), u"Folgt der Regel, bis du ihn änderst."_s));
    QVERIFY(typeInto(named<QLineEdit>(u"custom-amount"_s), u"4"_s));
    QCOMPARE(named<QLineEdit>(u"custom-name"_s)->text(), u"Nachtblock"_s);
}

void CustomRuleTest::clearedAmountHidesItsMessage()
{
    open(withStation());
    // Waits for the first answer, so that it cannot arrive later and overwrite the title checked
    // below.
    QTRY_COMPARE(text(u"custom-preview-title"_s), u"Vorschau: keine Treffer im Jänner 2027"_s);
    QVERIFY(eraseByKeys(named<QLineEdit>(u"custom-amount"_s)));
    // An emptied field is not marked as wrong at once, since the user is probably about to type a
    // new number; the preview panel says what is missing instead.
    QVERIFY(!shown(u"custom-amount-error"_s));
    QCOMPARE(text(u"custom-preview-title"_s), u"Vorschau"_s);
    QCOMPARE(text(u"custom-preview-line-0"_s), u"Sobald die Werte stimmen, siehst du hier die Treffer."_s);
    // Trying to save is what brings up the message of the empty field, and the invalid rule is not
    // sent.
    QVERIFY(clickNamed(m_window.get(), u"custom-save"_s));
    QTRY_COMPARE(text(u"custom-amount-error"_s), u"Bitte eine Zahl eingeben."_s);
    QVERIFY(shown(u"custom-amount-error"_s));
    QCOMPARE(m_server->count("POST", kCustom), 0);
    QVERIFY(typeInto(named<QLineEdit>(u"custom-amount"_s), u"40"_s));
    QCOMPARE(text(u"custom-amount-error"_s), u"1 bis 31."_s);
}

void CustomRuleTest::tabFollowsReadingOrder()
{
    open(withStation());
    // After a rebuild of the sentence (a new template) its controls still come
    // between the tiles and the severity, not after the buttons.
    QVERIFY(clickNamed(m_window.get(), u"custom-template-PER_PERIOD"_s));
    // This control belongs to the new sentence, so its presence shows that the rebuild has taken
    // place.
    QTRY_VERIFY(named(u"custom-period"_s));
    // Lets events still queued by the rebuild run before the tab order is put to the test.
    QCoreApplication::processEvents();
    auto *amount = named<QLineEdit>(u"custom-amount"_s);
    amount->setFocus();
    QVERIFY(pressKey(amount, Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"custom-shift"_s);
    QVERIFY(pressKey(QApplication::focusWidget(), Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"custom-period"_s);
    auto *source = named<QLineEdit>(u"custom-source"_s);
    source->setFocus();
    QVERIFY(pressKey(source, Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"custom-cancel"_s);
}

void CustomRuleTest::onlyTheNewestPreviewIsShown()
{
    // The first edit's answer comes late, after the second edit was sent.
    m_server->on("POST", kPreview, [](const HttpTestServer::Request &request) {
        // The amount tells the requests apart: 3 is the one sent on opening, 4 and 5 are the two
        // edits.
        const qint64 amount = request.json()["amount"].get<qint64>();
        if (amount == 4)
            return Reply::json(previewAnswer(true, 9, 0)).delayed(150);
        // Slower than the answer for 4, so for a while the outdated answer is the latest one to
        // have arrived. That is the moment in which a wrong title could appear.
        if (amount == 5)
            return Reply::json(previewAnswer(true, 2, 0)).delayed(400);
        return Reply::json(previewAnswer(true, 0, 0));
    });
    open(withStation());
    QTRY_COMPARE(text(u"custom-preview-title"_s), u"Vorschau: keine Treffer im Jänner 2027"_s);
    QVERIFY(typeInto(named<QLineEdit>(u"custom-amount"_s), u"4"_s));
    QVERIFY(typeInto(named<QLineEdit>(u"custom-amount"_s), u"5"_s));
    // Gathers each title met while polling. Checking the final title alone would miss an outdated
    // one that was shown in between and then replaced.
    QSet<QString> seen;
    const QString newest = u"Vorschau: im Jänner 2027 2× verletzt"_s;
    // The lambda is run again on every poll of the macro, which is how the titles get into the
    // set.
    QTRY_VERIFY([&] {
        seen.insert(text(u"custom-preview-title"_s));
        return text(u"custom-preview-title"_s) == newest;
    }());
    QVERIFY2(!seen.contains(u"Vorschau: im Jänner 2027 9× verletzt"_s), qPrintable(QStringList(seen.values()).join(u" | "_s)));
    // One request on opening and one for each edit: the second edit does not keep the first from
    // being sent.
    QCOMPARE(m_server->count("POST", kPreview), 3);
}

void CustomRuleTest::previewLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QStringList>("lines");
    // The last line is the difference between count and list, 5 − 3 = 2; with two of two, as in
    // the next row, there is no such line.
    QTest::newRow("five, three sent") << 5 << 3
                                      << QStringList{u"Eva Berger · 01.01. · 4 Nächte"_s, u"Eva Berger · 02.01. · 4 Nächte"_s,
                                                     u"Eva Berger · 03.01. · 4 Nächte"_s, u"… und 2 weitere"_s};
    QTest::newRow("two") << 2 << 2
                         << QStringList{u"Eva Berger · 01.01. · 4 Nächte"_s, u"Eva Berger · 02.01. · 4 Nächte"_s};
}

void CustomRuleTest::previewLines()
{
    QFETCH(int, count);
    QFETCH(int, hits);
    QFETCH(QStringList, lines);
    m_server->on("POST", kPreview, Reply::json(previewAnswer(true, count, hits)));
    open(withStation());
    QTRY_COMPARE(text(u"custom-preview-title"_s), u"Vorschau: im Jänner 2027 %1× verletzt"_s.arg(count));
    QStringList shownLines;
    // Stops at the first index without a label, so a line too many makes the comparison fail just
    // as a missing one does.
    for (int i = 0; named(u"custom-preview-line-%1"_s.arg(i)); ++i)
        shownLines << text(u"custom-preview-line-%1"_s.arg(i));
    QCOMPARE(shownLines, lines);
}

void CustomRuleTest::previewRequestInDecember()
{
    m_server->on("POST", kPreview, Reply::json(previewAnswer(false, 0, 0)));
    RuleConfigDto rule = rule_samples::customRule(T::InRow);
    rule.custom->stationId = 9;  // bound elsewhere: the preview still runs on the builder's station
    // The station's name is left out as well: its id is enough for the preview.
    open({.organizationId = kOrg, .rule = rule, .stationId = kStation, .stationName = std::nullopt});
    // The clock stands at 17 December 2026, so the next month is January and the year has to move
    // on to 2027 with it.
    QTRY_COMPARE(text(u"custom-preview-line-0"_s), u"Für Jänner 2027 gibt es auf dieser Station noch keinen Plan."_s);
    const auto request = m_server->last("POST", kPreview);
    QVERIFY(request);
    // The query carries the builder's station 4, while the body below carries 9, the station the
    // rule is bound to. Mixing the two up would check the rule against the wrong plan.
    QCOMPARE(request->queryValue(u"stationId"_s), u"4"_s);
    QCOMPARE(request->queryValue(u"month"_s), u"2027-01"_s);
    const Json body = request->json();
    // The preview sends a fixed name in place of the rule's own.
    QCOMPARE(body["name"], "Vorschau");
    QCOMPARE(body["severity"], "WARNING");
    QVERIFY(body["source"].is_null());
    QCOMPARE(body["stationId"], 9);
    QCOMPARE(body["template"], "IN_ROW");
}

void CustomRuleTest::savesAnEditedRule()
{
    RuleConfigDto rule = rule_samples::customRule(T::InRow);
    // Slash, blank and umlaut all have to be encoded for the id to stay one segment of the path.
    rule.ruleId = u"C/1 ä"_s;
    rule.source = u"Eigene Regel"_s;
    CustomRuleBuilderInputs inputs = withStation();
    inputs.rule = rule;
    open(std::move(inputs));
    // The stored "Eigene Regel" shows as an empty field and is sent as null below, so saving does
    // not turn it into a source the user has typed.
    QCOMPARE(named<QLineEdit>(u"custom-source"_s)->text(), QString());
    QCOMPARE(named<QPushButton>(u"custom-save"_s)->text(), u"Speichern"_s);
    QVERIFY(clickNamed(m_window.get(), u"custom-save"_s));
    QTRY_VERIFY(m_saved);
    // An existing rule is saved with PUT on its own path, a new one with POST on the collection.
    const auto request = m_server->last("PUT", kCustom + u"/*"_s);
    QVERIFY(request);
    // Checked on the raw target, before any decoding: the slash becomes %2F, the blank %20, and ä
    // its two UTF-8 bytes C3 A4.
    QVERIFY2(request->rawTarget.endsWith("/rules/custom/C%2F1%20%C3%A4"), request->rawTarget.constData());
    const Json body = request->json();
    QVERIFY(body["source"].is_null());
    QCOMPARE(body["name"], "Höchstens 3 Nachtdienste in Folge");
    QCOMPARE(body["amount"], 3);
    QCOMPARE(body["shift"]["category"], "NIGHT");
}

void CustomRuleTest::failedSaveShowsTheServersMessage()
{
    // The answer carries a general message and one for a single field; the first belongs in the
    // notice, the second next to the amount.
    m_server->on("POST", kCustom, Reply::json(422, {{"error", "VALIDATION"},
                                                     {"message", "Bitte Eingaben prüfen."},
                                                     {"fieldErrors", {{"amount", "Zu viele für diese Station."}}}}));
    open(withStation());
    QVERIFY(typeInto(named<QLineEdit>(u"custom-source"_s), u"BV 10"_s));
    QVERIFY(clickNamed(m_window.get(), u"custom-save"_s));
    QTRY_VERIFY(shown(u"custom-error"_s));
    QCOMPARE(named<NoticeBox>(u"custom-error"_s)->message(), u"Bitte Eingaben prüfen."_s);
    // The 3 passes the builder's own checks, so this text can only come from the server.
    QTRY_COMPARE(text(u"custom-amount-error"_s), u"Zu viele für diese Station."_s);
    QVERIFY(!m_saved);
    // A failed save must not cost the user any input: the typed source and the amount are still
    // there.
    QCOMPARE(named<QLineEdit>(u"custom-source"_s)->text(), u"BV 10"_s);
    QCOMPARE(named<QLineEdit>(u"custom-amount"_s)->text(), u"3"_s);
    // A severity change is no change of the values; a tile is.
    auto *segments = m_window->findChild<RuleSeveritySegments *>();
    QVERIFY(click(segments->segment(RuleSeverity::Info)));
    QCOMPARE(text(u"custom-amount-error"_s), u"Zu viele für diese Station."_s);
    QVERIFY(clickNamed(m_window.get(), u"custom-template-MIN_IN_ROW"_s));
    // The server's message was about the old values, so it goes once a pick has changed them.
    QTRY_VERIFY(!shown(u"custom-amount-error"_s));
}

void CustomRuleTest::weekendTogetherDropsBlock()
{
    open(withStation());
    // The first preview has to be done before the requests are counted, or the 1 expected below
    // could still be a 0.
    QTRY_COMPARE(text(u"custom-preview-title"_s), u"Vorschau: keine Treffer im Jänner 2027"_s);
    auto *segments = m_window->findChild<RuleSeveritySegments *>();
    QVERIFY(segments);
    QVERIFY(click(segments->segment(RuleSeverity::Block)));
    QCOMPARE(m_builder->values().severity, RuleSeverity::Block);
    // The severity neither previews nor renames.
    QCOMPARE(m_server->count("POST", kPreview), 1);
    QCOMPARE(named<QLineEdit>(u"custom-name"_s)->text(), u"Höchstens 3 Nachtdienste in Folge"_s);
    QVERIFY(clickNamed(m_window.get(), u"custom-template-WEEKEND_TOGETHER"_s));
    // The row of severities is the same widget before and after the pick, so the pointer found
    // above is still good; only its options change.
    QTRY_COMPARE(segments->selected(), std::optional(RuleSeverity::Violation));
    QVERIFY(!segments->options().contains(RuleSeverity::Block));
    // A severity that is not offered has no segment, so the lookup gives null.
    QVERIFY(!segments->segment(RuleSeverity::Block));
    QTRY_COMPARE(m_server->count("POST", kPreview), 2);
}

VELMORANTHIX_TEST_MAIN(CustomRuleTest)

} // namespace custom_rule_test
#include "custom_rule_test.moc"
