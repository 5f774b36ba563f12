// The account types section and form against the loopback server: the code
// check, the tile's texts and the next sort order as tables; what a save
// sends and refuses; the deactivation and the save after it; the section's
// counts, the new type's way into the list, server field errors and the
// narrow page.

#include "core/widgets/date_form_field.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/toggle_switch.h"
#include "features/admin/account_types/account_type_form.h"
#include "features/admin/account_types/account_types_section.h"
#include "features/admin/admin_providers.h"
#include "../station_accounts_env.h"
#include "support/accessibility_probe.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace account_types_test {

using namespace Qt::StringLiterals;
using namespace station_accounts_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;
using OptText = std::optional<QString>;

namespace {

const QString kTypesPath = u"/api/organizations/3/account-types"_s;

AccountTypeDto typeWith(qint64 id, const QString &code, bool active = true, qint64 sortOrder = 1)
{
    AccountTypeDto type = accountType(id, u"Konto "_s + code, active);
    type.code = code;
    type.sortOrder = sortOrder;
    return type;
}

// What the server answers a save with: the body, stored under that id.
Json storedFrom(const Json &body, qint64 id)
{
    Json stored = body;
    stored["id"] = id;
    stored["organizationId"] = 3;
    return stored;
}

AccrualRuleDto activeRule(qint64 id, qint64 typeId, const QString &summary, bool active = true)
{
    AccrualRuleDto rule;
    rule.id = id;
    rule.accountTypeId = typeId;
    rule.name = u"Regel %1"_s.arg(id);
    rule.summary = summary;
    rule.active = active;
    return rule;
}

} // namespace

class AccountTypesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StationAccountsEnv::prepareLook(); }
    void init()
    {
        m_env = std::make_unique<StationAccountsEnv>();
        m_env->server().on("GET", u"/api/organizations/3/accrual-rules"_s, Reply::json(Json::array()));
    }
    void cleanup() { m_env.reset(); }

    void codeCheck_data();
    void codeCheck();
    void describe_data();
    void describe();
    void nextSortOrder_data();
    void nextSortOrder();

    void aSaveSends_data();
    void aSaveSends();
    void storedCreditGoesBackAndNoTimeOffUse();
    void refusedInputs_data();
    void refusedInputs();
    void theCodeTurnsUpperCaseWhereTyped();
    void aServerFieldErrorStandsUnderItsInput();
    void theFormsStopsAreNamedInOrder();

    void deactivatingKeepsTheFormAndItsSwitchSaysSo();
    void theHeaderCountsOnlyActiveTypes();
    void aNewTypeWaitsForTheReloadedList();
    void theNarrowPageClosesAfterItsWrite_data();
    void theNarrowPageClosesAfterItsWrite();

private:
    AccountTypeForm *openForm(std::optional<AccountTypeDto> type, QList<AccountTypeDto> all = {}, qint64 next = 1)
    {
        return m_env->show(new AccountTypeForm(m_env->scope(), {3, std::move(type), std::move(all), next}));
    }
    AccountTypesSection *openSection(int width, const QList<AccountTypeDto> &types)
    {
        m_types = typesJson(types);
        m_env->server().on("GET", kTypesPath,
                           [this](const HttpTestServer::Request &) { return Reply::json(m_types).delayed(m_typesDelayMs); });
        m_env->window()->resize(width, 820);
        auto *section = m_env->show(new AccountTypesSection(m_env->scope(), 3));
        return waitForText(m_env->window(), u"Neue Kontoart"_s) ? section : nullptr;
    }
    QWidget *named(const QString &name) { return findWidget(m_env->window(), name); }
    template<typename T>
    T *named(const QString &name)
    {
        return findWidget<T>(m_env->window(), name);
    }
    // The message under the input of that object name.
    QString fieldError(const QString &input)
    {
        QWidget *edit = named(input);
        for (QWidget *up = edit; up; up = up->parentWidget()) {
            if (auto *frame = qobject_cast<FieldFrame *>(up))
                return frame->error().value_or(QString());
        }
        return u"<no frame>"_s;
    }
    std::optional<HttpTestServer::Request> lastWrite() const
    {
        const QList<HttpTestServer::Request> all = m_env->server().requests();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (it->method != "GET")
                return *it;
        }
        return std::nullopt;
    }
    bool typeName(const QString &name) { return typeIntoNamed(m_env->window(), u"account-type-name"_s, name); }

    std::unique_ptr<StationAccountsEnv> m_env;
    Json m_types = Json::array();
    int m_typesDelayMs = 0;
};

void AccountTypesTest::codeCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<qint64>>("edited");
    QTest::addColumn<OptText>("expected");
    const OptText pattern = u"Code: 1–30 Zeichen A–Z, 0–9 oder _."_s;
    QTest::newRow("lower case is taken as upper case") << u" nacht_2 "_s << std::optional<qint64>() << OptText();
    QTest::newRow("blanks only") << u"   "_s << std::optional<qint64>() << OptText(u"Bitte einen Code eingeben."_s);
    QTest::newRow("a hyphen") << u"ZEIT-A"_s << std::optional<qint64>() << pattern;
    QTest::newRow("an umlaut") << u"ÜBER"_s << std::optional<qint64>() << pattern;
    QTest::newRow("ß has no single upper letter") << u"MAß"_s << std::optional<qint64>() << pattern;
    QTest::newRow("31 characters") << QString(31, u'A') << std::optional<qint64>() << pattern;
    QTest::newRow("30 characters") << QString(30, u'A') << std::optional<qint64>() << OptText();
    QTest::newRow("another type's code in other case")
        << u"urlaub"_s << std::optional<qint64>() << OptText(u"Eine Kontoart mit dem Code „URLAUB“ gibt es bereits."_s);
    QTest::newRow("a deactivated type's code")
        << u"ALT"_s << std::optional<qint64>(1) << OptText(u"Eine Kontoart mit dem Code „ALT“ gibt es bereits."_s);
    QTest::newRow("the edited type's own code") << u"Urlaub"_s << std::optional<qint64>(2) << OptText();
}

void AccountTypesTest::codeCheck()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, edited);
    QFETCH(OptText, expected);
    const QList<AccountTypeDto> all{typeWith(1, u"NACHT"_s), typeWith(2, u"Urlaub"_s), typeWith(3, u"alt"_s, false)};
    QCOMPARE(validateAccountTypeCode(typed, all, edited), expected);
}

void AccountTypesTest::describe_data()
{
    QTest::addColumn<AccountTypeDto>("type");
    QTest::addColumn<QList<AccrualRuleDto>>("rules");
    QTest::addColumn<QStringList>("expected");
    AccountTypeDto plain = typeWith(1, u"A"_s);
    QTest::newRow("nothing to say") << plain << QList<AccrualRuleDto>{} << QStringList{};
    QTest::newRow("one rule: its summary")
        << plain << QList<AccrualRuleDto>{activeRule(1, 1, u"+2:00 h je Nachtdienst"_s)}
        << QStringList{u"+2:00 h je Nachtdienst"_s};
    QTest::newRow("two rules: their number")
        << plain << QList<AccrualRuleDto>{activeRule(1, 1, u"a"_s), activeRule(2, 1, u"b"_s)}
        << QStringList{u"2 Gutschrift-Regeln"_s};
    AccountTypeDto one = plain;
    one.expiryMonths = 1;
    QTest::newRow("one month") << one << QList<AccrualRuleDto>{} << QStringList{u"Verfall nach 1 Monat"_s};
    AccountTypeDto all = plain;
    all.expiryMonths = 6;
    all.capMinutes = 2310;
    all.validUntil = QDate(2026, 12, 31);
    all.payable = true;
    all.allowNegative = true;
    QTest::newRow("everything, in order")
        << all << QList<AccrualRuleDto>{activeRule(1, 1, u"Summe"_s)}
        << QStringList{u"Summe"_s, u"Verfall nach 6 Monaten"_s, u"Obergrenze 38:30 h"_s, u"gültig bis 31.12.2026"_s,
                       u"auszahlbar"_s, u"darf negativ werden"_s};
}

void AccountTypesTest::describe()
{
    QFETCH(AccountTypeDto, type);
    QFETCH(QList<AccrualRuleDto>, rules);
    QFETCH(QStringList, expected);
    QCOMPARE(describeAccountType(type, rules), expected);
}

void AccountTypesTest::nextSortOrder_data()
{
    QTest::addColumn<QList<AccountTypeDto>>("types");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("no types") << QList<AccountTypeDto>{} << qint64(1);
    QTest::newRow("greatest is 5") << QList<AccountTypeDto>{typeWith(1, u"A"_s, true, 5), typeWith(2, u"B"_s, true, 2)}
                                   << qint64(6);
    QTest::newRow("a deactivated type counts")
        << QList<AccountTypeDto>{typeWith(1, u"A"_s, true, 2), typeWith(2, u"B"_s, false, 9)} << qint64(10);
    QTest::newRow("negative orders start from 0") << QList<AccountTypeDto>{typeWith(1, u"A"_s, true, -4)} << qint64(1);
}

void AccountTypesTest::nextSortOrder()
{
    QFETCH(QList<AccountTypeDto>, types);
    QFETCH(qint64, expected);
    QCOMPARE(nextAccountTypeSortOrder(types), expected);
}

void AccountTypesTest::aSaveSends_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<Json>("sent");
    QTest::newRow("a cap in decimal hours") << u"account-type-cap"_s << u"38,5"_s << u"capMinutes"_s << Json(2310);
    QTest::newRow("a cap in hours and minutes") << u"account-type-cap"_s << u"38:30"_s << u"capMinutes"_s << Json(2310);
    QTest::newRow("an empty cap") << u"account-type-cap"_s << QString() << u"capMinutes"_s << Json(nullptr);
    QTest::newRow("an expiry") << u"account-type-expiry"_s << u"12"_s << u"expiryMonths"_s << Json(12);
    QTest::newRow("an empty expiry") << u"account-type-expiry"_s << QString() << u"expiryMonths"_s << Json(nullptr);
    QTest::newRow("a description of blanks")
        << u"account-type-description"_s << u"   "_s << u"description"_s << Json(nullptr);
    QTest::newRow("a description, trimmed")
        << u"account-type-description"_s << u"  Für Nächte "_s << u"description"_s << Json("Für Nächte");
    QTest::newRow("a name, trimmed") << u"account-type-name"_s << u"  Nachtgut "_s << u"name"_s << Json("Nachtgut");
}

void AccountTypesTest::aSaveSends()
{
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(Json, sent);
    m_env->server().on("POST", kTypesPath, [](const HttpTestServer::Request &request) {
        return Reply::json(201, storedFrom(request.json(), 40));
    });
    AccountTypeForm *form = openForm(std::nullopt, {typeWith(1, u"URLAUB"_s, true, 5)}, 6);
    QVERIFY(typeIntoNamed(m_env->window(), u"account-type-code"_s, u"nacht"_s));
    if (input != u"account-type-name"_s)
        QVERIFY(typeName(u"Nachtgut"_s));
    if (!typed.isEmpty())
        QVERIFY(typeIntoNamed(m_env->window(), input, typed));
    std::optional<AccountTypeDto> saved;
    form->setOnSaved([&](const AccountTypeDto &type) { saved = type; });
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    QVERIFY(waitUntil([&] { return saved.has_value(); }));
    const Json body = m_env->server().last("POST", kTypesPath)->json();
    QCOMPARE(body.at(key.toStdString()), sent);
    // A new type: the code upper-cased, the next sort order, no night credit.
    QCOMPARE(body.at("code"), Json("NACHT"));
    QCOMPARE(body.at("sortOrder"), Json(6));
    QCOMPARE(body.at("nightCreditMinutes"), Json(0));
    QCOMPARE(body.at("nightCreditCondition"), Json("NONE"));
    QCOMPARE(body.at("active"), Json(true));
    QCOMPARE(m_env->snackText(), u"Kontoart „Nachtgut“ gespeichert."_s);
}

void AccountTypesTest::storedCreditGoesBackAndNoTimeOffUse()
{
    AccountTypeDto night = typeWith(7, u"NACHT_GUT"_s, true, 3);
    night.nightCreditMinutes = 120;
    night.nightCreditCondition = NightCreditCondition::NschgEligible;
    night.timeOffUsable = true;
    night.timeOffLabel = u"NG"_s;
    night.validUntil = QDate(2026, 6, 30);
    m_env->server().on("PUT", u"/api/account-types/7"_s, [](const HttpTestServer::Request &request) {
        return Reply::json(storedFrom(request.json(), 7));
    });
    AccountTypeForm *form = openForm(night, {night});
    QCOMPARE(form->validUntil(), std::optional(QDate(2026, 6, 30)));
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", u"/api/account-types/7"_s) == 1; }));
    const Json body = m_env->server().last("PUT", u"/api/account-types/7"_s)->json();
    QCOMPARE(body.at("nightCreditMinutes"), Json(120));
    QCOMPARE(body.at("nightCreditCondition"), Json("NSCHG_ELIGIBLE"));
    QCOMPARE(body.at("validUntil"), Json("2026-06-30"));
    QCOMPARE(body.at("code"), Json("NACHT_GUT"));
    QVERIFY(!body.contains("timeOffUsable"));
    QVERIFY(!body.contains("timeOffLabel"));
    // The other keys, the empty optional ones as null.
    for (const char *k : {"name", "description", "color", "expiryMonths", "capMinutes", "payable", "allowNegative",
                          "sortOrder", "active"})
        QVERIFY2(body.contains(k), k);
    QCOMPARE(body.at("description"), Json(nullptr));
}

void AccountTypesTest::refusedInputs_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("expiry 0") << u"account-type-expiry"_s << u"0"_s << u"Mindestens 1."_s;
    QTest::newRow("expiry 121") << u"account-type-expiry"_s << u"121"_s << u"Höchstens 120."_s;
    QTest::newRow("a negative cap") << u"account-type-cap"_s << u"-1"_s << u"Der Wert darf nicht negativ sein."_s;
    QTest::newRow("no sort order") << u"account-type-sort"_s << QString() << u"Bitte eine Zahl eingeben."_s;
    QTest::newRow("sort order 10000") << u"account-type-sort"_s << u"10000"_s << u"Höchstens 9\u00A0999."_s;
    QTest::newRow("a code with a hyphen") << u"account-type-code"_s << u"ZA-1"_s << u"Code: 1–30 Zeichen A–Z, 0–9 oder _."_s;
    QTest::newRow("no name") << u"account-type-name"_s << u"  "_s << u"Bitte einen Namen eingeben."_s;
}

void AccountTypesTest::refusedInputs()
{
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    openForm(std::nullopt);
    QVERIFY(typeIntoNamed(m_env->window(), u"account-type-code"_s, u"ZA"_s));
    QVERIFY(typeName(u"Zeitausgleich"_s));
    auto *edit = named(input);
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->clear();
    if (!typed.isEmpty())
        QVERIFY(typeIntoNamed(m_env->window(), input, typed));
    // Nothing is checked before the first save.
    QCOMPARE(fieldError(input), QString());
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    QCOMPARE(fieldError(input), message);
    QVERIFY(!lastWrite());
}

void AccountTypesTest::theCodeTurnsUpperCaseWhereTyped()
{
    openForm(std::nullopt);
    auto *code = named<QLineEdit>(u"account-type-code"_s);
    QVERIFY(typeInto(code, u"nachtgut"_s));
    code->setCursorPosition(5);
    QVERIFY(typeInto(code, u"_x"_s, true));
    QCOMPARE(code->text(), u"NACHT_XGUT"_s);
    QCOMPARE(code->cursorPosition(), 7);
    QCOMPARE(named<QLabel>(u"account-type-code-counter"_s)->text(), u"10/30"_s);
}

void AccountTypesTest::aServerFieldErrorStandsUnderItsInput()
{
    m_env->server().on("POST", kTypesPath,
                       Reply::json(422, {{"code", "VALIDATION_ERROR"},
                                         {"message", "Bitte Eingaben prüfen."},
                                         {"fieldErrors", {{"code", "Code schon vergeben."}}}}));
    AccountTypeForm *form = openForm(std::nullopt);
    bool saved = false;
    form->setOnSaved([&](const AccountTypeDto &) { saved = true; });
    QVERIFY(typeIntoNamed(m_env->window(), u"account-type-code"_s, u"UR"_s));
    QVERIFY(typeName(u"Urlaub"_s));
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    auto *formError = form->findChildren<ErrorLine *>().first();
    QVERIFY(waitUntil([&] { return formError->message().has_value(); }));
    QCOMPARE(formError->message(), OptText(u"Bitte Eingaben prüfen."_s));
    QCOMPARE(fieldError(u"account-type-code"_s), u"Code schon vergeben."_s);
    QCOMPARE(fieldError(u"account-type-name"_s), QString());
    QVERIFY(!saved);
    QCOMPARE(named<QLineEdit>(u"account-type-name"_s)->text(), u"Urlaub"_s);
    QVERIFY(waitUntil([&] { return named(u"save-account-type"_s)->isEnabled(); }));
}

void AccountTypesTest::theFormsStopsAreNamedInOrder()
{
    AccountTypeDto stored = typeWith(2, u"ZA"_s);
    openForm(stored, {stored});
    QVERIFY(waitForWidget(m_env->window(), u"account-type-add-rule"_s));
    const QList<QWidget *> stops = tabStops(m_env->window());
    for (QWidget *stop : stops)
        QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName()));
    const auto at = [&](const QString &name) { return stops.indexOf(named(name)); };
    QVERIFY(at(u"account-type-code"_s) >= 0);
    QVERIFY(at(u"account-type-code"_s) < at(u"account-type-name"_s));
    QVERIFY(at(u"account-type-name"_s) < at(u"account-type-description"_s));
    QVERIFY(at(u"account-type-expiry"_s) < at(u"account-type-cap"_s));
    QVERIFY(at(u"account-type-cap"_s) < at(u"account-type-valid-until"_s));
    QVERIFY(at(u"account-type-sort"_s) < at(u"deactivate-account-type"_s));
    QVERIFY(at(u"deactivate-account-type"_s) < at(u"save-account-type"_s));
}

void AccountTypesTest::deactivatingKeepsTheFormAndItsSwitchSaysSo()
{
    const AccountTypeDto overtime = typeWith(2, u"ZA"_s);
    QVERIFY(openSection(1280, {typeWith(1, u"UR"_s), overtime}));
    m_env->server().on("DELETE", u"/api/account-types/2"_s, [this](const HttpTestServer::Request &) {
        AccountTypeDto gone = typeWith(2, u"ZA"_s, false);
        m_types = typesJson({typeWith(1, u"UR"_s), gone});
        return Reply::empty();
    });
    m_env->server().on("PUT", u"/api/account-types/2"_s, [](const HttpTestServer::Request &request) {
        return Reply::json(storedFrom(request.json(), 2));
    });
    QVERIFY(clickNamed(m_env->window(), u"account-type-2"_s));
    auto *form = waitForWidget<AccountTypeForm>(m_env->window(), u"account-type-form-2"_s);
    QVERIFY(form);
    QVERIFY(typeName(u"Zeitausgleich neu"_s));
    QVERIFY(clickNamed(m_env->window(), u"deactivate-account-type"_s));
    QVERIFY(waitForText(m_env->window(), u"Kontoart „Konto ZA“ deaktivieren?"_s));
    QVERIFY(clickNamed(m_env->window(), u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return m_env->snackText() == u"Kontoart „Konto ZA“ deaktiviert."_s; }));
    // The tile leaves the list; the same form stays with what was typed, its switch off, without the button.
    QVERIFY(waitUntil([&] { return !named(u"account-type-2"_s) || !named(u"account-type-2"_s)->isVisible(); }));
    QCOMPARE(named<AccountTypeForm>(u"account-type-form-2"_s), form);
    QCOMPARE(named<QLineEdit>(u"account-type-name"_s)->text(), u"Zeitausgleich neu"_s);
    QVERIFY(!named<SwitchRow>(u"account-type-active"_s)->isChecked());
    QVERIFY(!named(u"deactivate-account-type"_s)->isVisible());

    // The next save keeps it deactivated.
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", u"/api/account-types/2"_s) == 1; }));
    Json body = m_env->server().last("PUT", u"/api/account-types/2"_s)->json();
    QCOMPARE(body.at("active"), Json(false));
    QCOMPARE(body.at("name"), Json("Zeitausgleich neu"));
    // Switched on again, a save makes it active again.
    QVERIFY(waitUntil([&] { return !form->isBusy(); }));
    named<SwitchRow>(u"account-type-active"_s)->setChecked(true);
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    QVERIFY(waitUntil([&] { return m_env->server().count("PUT", u"/api/account-types/2"_s) == 2; }));
    body = m_env->server().last("PUT", u"/api/account-types/2"_s)->json();
    QCOMPARE(body.at("active"), Json(true));
}

void AccountTypesTest::theHeaderCountsOnlyActiveTypes()
{
    AccountTypesSection *section = openSection(1280, {typeWith(1, u"UR"_s), typeWith(2, u"ZA"_s), typeWith(3, u"ALT"_s, false)});
    QVERIFY(section);
    QVERIFY(waitForText(m_env->window(), u"Kontoarten (2)"_s));
    auto *toggle = waitForWidget<SwitchRow>(m_env->window(), u"show-inactive-account-types"_s);
    QVERIFY(toggle);
    QCOMPARE(toggle->title(), u"Deaktivierte anzeigen (1)"_s);
    QVERIFY(!named(u"account-type-3"_s) || !named(u"account-type-3"_s)->isVisible());
    toggle->setChecked(true);
    QVERIFY(waitUntil([&] { return named(u"account-type-3"_s) && named(u"account-type-3"_s)->isVisible(); }));
    QVERIFY(section->showsInactive());
    QVERIFY(findByText(m_env->window(), u"Kontoarten (2)"_s));

    // Without a deactivated type there is no switch.
    m_types = typesJson({typeWith(1, u"UR"_s)});
    m_env->scope().invalidate(accountTypesProvider(3));
    QVERIFY(waitForText(m_env->window(), u"Kontoarten (1)"_s));
    QVERIFY(!named(u"show-inactive-account-types"_s) || !named(u"show-inactive-account-types"_s)->isVisible());
}

void AccountTypesTest::aNewTypeWaitsForTheReloadedList()
{
    QVERIFY(openSection(1280, {typeWith(1, u"UR"_s)}));
    QVERIFY(waitForText(m_env->window(), u"Kontoart auswählen"_s));
    // The reload after the save comes late: until then the pane says the type is not (yet) there.
    m_env->server().on("POST", kTypesPath, [this](const HttpTestServer::Request &request) {
        const Json stored = storedFrom(request.json(), 50);
        m_types.push_back(stored);
        m_typesDelayMs = 400;
        return Reply::json(201, stored);
    });
    QVERIFY(clickNamed(m_env->window(), u"new-account-type"_s));
    QVERIFY(waitForWidget(m_env->window(), u"new-account-type-form"_s));
    QCOMPARE(named<QLineEdit>(u"account-type-sort"_s)->text(), u"2"_s);
    QVERIFY(typeIntoNamed(m_env->window(), u"account-type-code"_s, u"ng"_s));
    QVERIFY(typeName(u"Nachtgut"_s));
    QVERIFY(clickNamed(m_env->window(), u"save-account-type"_s));
    QVERIFY(waitForText(m_env->window(), u"Kontoart nicht gefunden"_s));
    QVERIFY(!named(u"account-type-form-50"_s));
    auto *form = waitForWidget<AccountTypeForm>(m_env->window(), u"account-type-form-50"_s);
    QVERIFY(form);
    QCOMPARE(named<QLineEdit>(u"account-type-code"_s)->text(), u"NG"_s);
    QVERIFY(waitUntil([&] {
        auto *tile = named<AdminListTile>(u"account-type-50"_s);
        return tile && tile->isSelected();
    }));
    QVERIFY(findByText(m_env->window(), u"Kontoarten (2)"_s));
}

void AccountTypesTest::theNarrowPageClosesAfterItsWrite_data()
{
    QTest::addColumn<bool>("deactivate");
    QTest::newRow("save") << false;
    QTest::newRow("deactivation") << true;
}

void AccountTypesTest::theNarrowPageClosesAfterItsWrite()
{
    QFETCH(bool, deactivate);
    m_env->server().on("PUT", u"/api/account-types/1"_s, [](const HttpTestServer::Request &request) {
        return Reply::json(storedFrom(request.json(), 1));
    });
    m_env->server().on("DELETE", u"/api/account-types/1"_s, Reply::empty());
    QVERIFY(openSection(500, {typeWith(1, u"UR"_s)}));
    QVERIFY(clickNamed(m_env->window(), u"account-type-1"_s));
    auto *page = waitForWidget<DetailPage>(m_env->window(), u"detail-page"_s);
    QVERIFY(page);
    QCOMPARE(page->title(), u"Konto UR"_s);
    QVERIFY(waitForWidget(page, u"account-type-form-1"_s));
    const QPointer<DetailPage> guard(page);
    if (deactivate) {
        QVERIFY(clickNamed(page, u"deactivate-account-type"_s));
        QVERIFY(clickNamed(m_env->window(), u"confirm-dialog-confirm"_s));
    } else {
        QVERIFY(clickNamed(page, u"save-account-type"_s));
    }
    QVERIFY(waitUntil([&] { return !guard || !guard->isVisible(); }));
    QCOMPARE(m_env->server().count(deactivate ? "DELETE" : "PUT", u"/api/account-types/1"_s), 1);
}

VELMORANTHIX_TEST_MAIN(AccountTypesTest)

} // namespace account_types_test
#include "account_types_test.moc"
