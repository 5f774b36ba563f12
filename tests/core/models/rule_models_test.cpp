/*
 * Pins the German wording, the JSON form and the limits of the shift rules. ShiftMatch supplies
 * the inflected duty words, CustomRuleDto puts them into the sentence of its template,
 * CustomRuleRequest sends a definition with only the keys its template uses, and RuleConfigDto
 * carries a rule with its severity, parameters, history and optional definition. Reading is
 * lenient with unknown texts, which fall back to a usable value, but a wrong JSON type raises a
 * ModelError. For template, period, shift category and severity the unknown text is also kept and
 * written back.
 */
#include "core/models/rule_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

#include <set>
#include <string>

namespace rule_models_test {

namespace {

// Malformed text throws the JSON parser's own exception, so a typo in a test literal can't pass
// for an expected ModelError.
Json parse(const char *text)
{
    return Json::parse(text);
}

// A set compares keys without regard to their order. Where the order matters, the tests compare
// dump() or look at the first key.
std::set<std::string> keysOf(const Json &object)
{
    std::set<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.insert(key);
    return keys;
}

} // namespace

class RuleModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The dative singular brings its article along ("einem Dienst"), the dative plural has none.
    // Sentences rely on this and add no article themselves.
    void shiftMatchWordForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("plural");
        QTest::addColumn<QString>("dative");
        QTest::addColumn<QString>("dativePlural");
        QTest::newRow("any duty") << "{}" << "Dienst" << "Dienste" << "einem Dienst" << "Diensten";
        QTest::newRow("day") << R"({"category":"DAY"})" << "Tagdienst" << "Tagdienste" << "einem Tagdienst"
                             << "Tagdiensten";
        QTest::newRow("night") << R"({"category":"NIGHT"})" << "Nachtdienst" << "Nachtdienste"
                               << "einem Nachtdienst" << "Nachtdiensten";
        // A category without a word of its own takes the same general forms as a match for any
        // duty.
        QTest::newRow("other category") << R"({"category":"ON_CALL"})" << "Dienst" << "Dienste" << "einem Dienst"
                                        << "Diensten";
        // With both keys set the code wins over the category. It is used as it stands in all four
        // forms and gets no article in the dative.
        QTest::newRow("code is never inflected") << R"({"category":"NIGHT","code":"N"})" << "N" << "N" << "N" << "N";
    }
    void shiftMatchWordForms()
    {
        QFETCH(QString, json);
        const ShiftMatch match = ShiftMatch::fromJson(Json::parse(json.toStdString()));
        // QTEST fetches the expected value from the named column itself, so only the input needs a
        // QFETCH.
        QTEST(match.singular(), "singular");
        QTEST(match.plural(), "plural");
        QTEST(match.dative(), "dative");
        QTEST(match.dativePlural(), "dativePlural");
    }

    void shiftMatchCounts()
    {
        const auto night = ShiftMatch::ofCategory(ShiftCategory::Night);
        QCOMPARE(night.count(1), QStringLiteral("1 Nachtdienst"));
        // Only 1 takes the singular, so 0 is followed by the plural.
        QCOMPARE(night.count(0), QStringLiteral("0 Nachtdienste"));
        QCOMPARE(night.dativeCount(3), QStringLiteral("3 Nachtdiensten"));
        // After a number the article is dropped: dative() gives "einem Nachtdienst", but the count
        // reads "1 Nachtdienst".
        QCOMPARE(night.dativeCount(1), QStringLiteral("1 Nachtdienst"));
        QCOMPARE(ShiftMatch::ofCode(QStringLiteral("N")).count(2), QStringLiteral("2 N"));
    }

    void shiftMatchReadingAndEquality()
    {
        const auto unknown = ShiftMatch::fromJson(parse(R"({"category":"LATE","code":null})"));
        // An unknown text sets the category to Unknown and does not leave it empty. The match is
        // therefore not "any duty", which changes the wording of the max hours sentence below.
        QCOMPARE(unknown.category, std::optional(ShiftCategory::Unknown));
        // The unknown text goes back unchanged.
        QCOMPARE(unknown.toJson().dump(), std::string(R"({"category":"LATE","code":null})"));
        QCOMPARE(ShiftMatch::anyDuty().toJson().dump(), std::string(R"({"category":null,"code":null})"));

        const auto a = ShiftMatch::fromJson(parse(R"({"category":"NIGHT"})"));
        const auto b = ShiftMatch::ofCategory(ShiftCategory::Night);
        QVERIFY(a == b);
        // Equal matches must have equal hashes, or lookups in a QHash or QSet would miss them. One
        // side is read from text and the other built from the enum, so both ways must give the
        // same value.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(ShiftMatch::ofCode(QStringLiteral("N")) == b));

        // A code may be null, as above, but a number is not turned into text. The cast to void
        // marks the result as dropped on purpose.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)ShiftMatch::fromJson(parse(R"({"code":5})")));
    }

    // The German sentences of every template.
    void sentences_data()
    {
        // The amount picks the noun form: 1 gives the singular, while 0 and the larger amounts
        // give the plural. Adjectives follow along, as in "1 freier Tag" and "2 freie Tage".
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("in row") << R"({"template":"IN_ROW","shift":{"category":"NIGHT"},"amount":3})"
                                << "Höchstens 3 Nachtdienste in Folge";
        QTest::newRow("in row, one") << R"({"template":"IN_ROW","shift":{"category":"DAY"},"amount":1})"
                                     << "Höchstens 1 Tagdienst in Folge";
        QTest::newRow("min in row") << R"({"template":"MIN_IN_ROW","shift":{"category":"NIGHT"},"amount":2})"
                                    << "Mindestens 2 Nachtdienste am Stück";
        // The two amounts count different things: amount is the length of the block, in the dative
        // after "Nach", and amount2 the free days that follow. With 3 and 2 this gives "3
        // Nachtdiensten" and "2 freie Tage".
        QTest::newRow("free after block")
            << R"({"template":"FREE_AFTER_BLOCK","shift":{"category":"NIGHT"},"amount":3,"amount2":2})"
            << "Nach 3 Nachtdiensten in Folge mindestens 2 freie Tage";
        QTest::newRow("free after block, ones")
            << R"({"template":"FREE_AFTER_BLOCK","shift":{"category":"NIGHT"},"amount":1,"amount2":1})"
            << "Nach 1 Nachtdienst in Folge mindestens 1 freier Tag";
        QTest::newRow("free after block, no days")
            << R"({"template":"FREE_AFTER_BLOCK","shift":{"code":"N"},"amount":4,"amount2":0})"
            << "Nach 4 N in Folge mindestens 0 freie Tage";
        // The sentence turns the order around: next, the duty that is ruled out, is named first,
        // and shift, the duty before it, comes last in the dative.
        QTest::newRow("not after")
            << R"({"template":"NOT_AFTER","shift":{"category":"NIGHT"},"next":{"category":"DAY"}})"
            << "Kein Tagdienst direkt nach einem Nachtdienst";
        // No "einem" appears before the N, since the dative form of a code is the bare code.
        QTest::newRow("not after, codes")
            << R"({"template":"NOT_AFTER","shift":{"code":"N"},"next":{"code":"F"}})" << "Kein F direkt nach N";
        // Here the amount is a number of hours, not of duties, so it does not affect the noun.
        QTest::newRow("rest after") << R"({"template":"REST_AFTER","shift":{"category":"NIGHT"},"amount":24})"
                                    << "Nach einem Nachtdienst mindestens 24 h frei";
        QTest::newRow("per period, month")
            << R"({"template":"PER_PERIOD","shift":{"category":"NIGHT"},"amount":6,"period":"MONTH"})"
            << "Höchstens 6 Nachtdienste pro Monat";
        // A missing period reads as a month. CustomRuleRequest sends the same default, so the
        // sentence and the stored rule agree.
        QTest::newRow("per period, no period says month")
            << R"({"template":"PER_PERIOD","shift":{"category":"NIGHT"},"amount":6})"
            << "Höchstens 6 Nachtdienste pro Monat";
        QTest::newRow("min per period, week")
            << R"({"template":"MIN_PER_PERIOD","shift":{"category":"NIGHT"},"amount":1,"period":"WEEK"})"
            << "Mindestens 1 Nachtdienst pro Woche";
        // Hours for any duty use the singular "Dienst" as a general word. As soon as a category is
        // set, the plural follows instead.
        QTest::newRow("max hours, any duty")
            << R"({"template":"MAX_HOURS_PER_PERIOD","amount":48,"period":"WEEK"})"
            << "Höchstens 48 h Dienst pro Woche";
        // LATE is unknown but still counts as set, so this reads "Dienste" where the row above has
        // "Dienst". Treating Unknown like an empty category would break this row.
        QTest::newRow("max hours, unknown category is set")
            << R"({"template":"MAX_HOURS_PER_PERIOD","shift":{"category":"LATE"},"amount":40,"period":"WEEK"})"
            << "Höchstens 40 h Dienste pro Woche";
        QTest::newRow("max hours, night")
            << R"({"template":"MAX_HOURS_PER_PERIOD","shift":{"category":"NIGHT"},"amount":100})"
            << "Höchstens 100 h Nachtdienste pro Monat";
        QTest::newRow("free weekends, one") << R"({"template":"FREE_WEEKENDS","amount":1})"
                                            << "Mindestens 1 freies Wochenende pro Monat";
        // Free weekends are counted per month whatever the period says, which is why the request
        // for this template sends no period.
        QTest::newRow("free weekends, two, week ignored")
            << R"({"template":"FREE_WEEKENDS","amount":2,"period":"WEEK"})"
            << "Mindestens 2 freie Wochenenden pro Monat";
        QTest::newRow("min free days") << R"({"template":"MIN_FREE_DAYS_PER_PERIOD","amount":2,"period":"WEEK"})"
                                       << "Mindestens 2 freie Tage pro Woche";
        QTest::newRow("min free days, one") << R"({"template":"MIN_FREE_DAYS_PER_PERIOD","amount":1})"
                                            << "Mindestens 1 freier Tag pro Monat";
        // This template has no amount, so the 9 must not show up in the sentence.
        QTest::newRow("no single free day") << R"({"template":"NO_SINGLE_FREE_DAY","amount":9})"
                                            << "Kein einzelner freier Tag zwischen zwei Diensten";
        QTest::newRow("weekend together")
            << R"({"template":"WEEKEND_TOGETHER"})"
            << "Wochenende nicht teilen: Samstag und Sonntag beide frei oder beide im Dienst";
        QTest::newRow("not on days") << R"({"template":"NOT_ON_DAYS","shift":{"category":"NIGHT"},"weekdays":["SUN"]})"
                                     << "Kein Nachtdienst am So";
        // Days come out in week order, Monday first, and each one once: SUN, MON, MON gives "Mo,
        // So". The lower-case "sat" and the unknown "XYZ" do not appear, so the day texts are case
        // sensitive. Holidays follow after "und".
        QTest::newRow("not on days, week order and holidays")
            << R"({"template":"NOT_ON_DAYS","shift":{"category":"NIGHT"},"weekdays":["SUN","MON","MON","sat","XYZ"],"holidays":true})"
            << "Kein Nachtdienst am Mo, So und an Feiertagen";
        // With no weekdays the "und" falls away and the holidays stand alone.
        QTest::newRow("not on days, holidays only")
            << R"({"template":"NOT_ON_DAYS","shift":{"code":"N"},"holidays":true})" << "Kein N an Feiertagen";
        QTest::newRow("not on days, nothing") << R"({"template":"NOT_ON_DAYS","shift":{"category":"NIGHT"}})"
                                              << "Kein Nachtdienst ";
        QTest::newRow("only qualified")
            << R"({"template":"ONLY_QUALIFIED","shift":{"category":"NIGHT"},"qualifications":["DGKP"]})"
            << "Nachtdienste nur für DGKP";
        // The sentence opens with the plural form, which for a code is the code itself. The
        // qualifications are joined with commas.
        QTest::newRow("only qualified, two")
            << R"({"template":"ONLY_QUALIFIED","shift":{"code":"N"},"qualifications":["DGKP","PFA"]})"
            << "N nur für DGKP, PFA";
        QTest::newRow("only qualified, none") << R"({"template":"ONLY_QUALIFIED","shift":{"category":"NIGHT"}})"
                                              << "Nachtdienste nur für ";
        // Each key is optional: the template falls back to in row, the amount to 0 and the shift
        // to any duty.
        QTest::newRow("empty object") << "{}" << "Höchstens 0 Dienste in Folge";
        // Only the template falls back here. The amount of 2 is still read and used.
        QTest::newRow("unknown template reads as in row") << R"({"template":"SOMETHING_NEW","amount":2})"
                                                          << "Höchstens 2 Dienste in Folge";
    }
    void sentences()
    {
        QFETCH(QString, json);
        const CustomRuleDto rule = CustomRuleDto::fromJson(Json::parse(json.toStdString()));
        QTEST(rule.sentence(), "sentence");
    }

    void emptyDefinitionAndWriting()
    {
        // An empty object must be readable and yields the default of each field. Writing it then
        // gives the full set of keys, with null or an empty list where nothing is set.
        const CustomRuleDto rule = CustomRuleDto::fromJson(parse("{}"));
        QCOMPARE(rule.ruleTemplate, CustomRuleTemplate::InRow);
        QVERIFY(rule.shift.isAnyDuty());
        QCOMPARE(rule.amount, qint64(0));
        QVERIFY(!rule.period);
        QVERIFY(!rule.holidays);
        // Comparing the dump pins the order of the keys as well as their values. The adjacent raw
        // strings join into one text.
        QCOMPARE(rule.toJson().dump(),
                 std::string(R"({"template":"IN_ROW","shift":{"category":null,"code":null},)"
                             R"("next":{"category":null,"code":null},"amount":0,"amount2":0,"period":null,)"
                             R"("weekdays":[],"holidays":false,"qualifications":[],"stationId":null,"stationName":null})"));
    }

    void fallbackTextsGoBackUnchanged()
    {
        // The fallback values drive the sentence, while the texts that were read are kept beside
        // them for writing. Otherwise reading and saving a rule with an unknown template would
        // turn it into an in row rule.
        const CustomRuleDto rule = CustomRuleDto::fromJson(parse(R"({"template":"NEW_TEMPLATE","period":"YEAR"})"));
        QCOMPARE(rule.ruleTemplate, CustomRuleTemplate::InRow);
        // An unknown period is set to Month, whereas a missing one stays empty, as the empty
        // definition shows.
        QCOMPARE(rule.period, std::optional(CustomRulePeriod::Month));
        QCOMPARE(rule.sentence(), QStringLiteral("Höchstens 0 Dienste in Folge"));
        const Json out = rule.toJson();
        QCOMPARE(out["template"], Json("NEW_TEMPLATE"));
        QCOMPARE(out["period"], Json("YEAR"));

        // Known texts must come back as themselves and not as the fallback.
        const CustomRuleDto known = CustomRuleDto::fromJson(parse(R"({"template":"NOT_AFTER","period":"WEEK"})"));
        QCOMPARE(known.toJson()["template"], Json("NOT_AFTER"));
        QCOMPARE(known.toJson()["period"], Json("WEEK"));
    }

    // There is no column for a result because each row must throw. The leniency for unknown texts
    // does not reach to values of the wrong JSON type.
    void definitionTypeErrors_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("shift not an object") << R"({"shift":"NIGHT"})";
        QTest::newRow("amount as text") << R"({"amount":"3"})";
        // 1 is not taken for true; the flag must be a JSON boolean.
        QTest::newRow("holidays as number") << R"({"holidays":1})";
        QTest::newRow("weekdays not a list") << R"({"weekdays":"MON"})";
        QTest::newRow("station name as number") << R"({"stationName":5})";
    }
    void definitionTypeErrors()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CustomRuleDto::fromJson(Json::parse(json.toStdString())));
    }

    void amountRanges_data()
    {
        // The enums travel as plain int, which QTest can store in a column without registering a
        // type. The test casts them back.
        QTest::addColumn<int>("templ");
        QTest::addColumn<int>("period"); // -1 none, 0 week, 1 month
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        auto row = [](const char *name, CustomRuleTemplate t, int period, int min, int max) {
            QTest::newRow(name) << int(t) << period << min << max;
        };
        row("in row", CustomRuleTemplate::InRow, -1, 1, 31);
        // The range starts at 2 because a minimum of 1 would hold for any block.
        row("min in row", CustomRuleTemplate::MinInRow, 0, 2, 14);
        row("rest after", CustomRuleTemplate::RestAfter, 0, 1, 168);
        // Without a period the bounds of a month apply, so the maximum is 31; the week in the next
        // row lowers it to 7. The minimum of 0 allows a rule that permits no such duty at all,
        // while the min per period rule starts at 1.
        row("per period, none", CustomRuleTemplate::PerPeriod, -1, 0, 31);
        row("per period, week", CustomRuleTemplate::PerPeriod, 0, 0, 7);
        row("min per period, week", CustomRuleTemplate::MinPerPeriod, 0, 1, 7);
        row("min free days, month", CustomRuleTemplate::MinFreeDaysPerPeriod, 1, 1, 31);
        // The maximum is the number of hours in the period: 7 × 24 = 168 for a week and, in the
        // next row, 31 × 24 = 744 for the longest month.
        row("max hours, week", CustomRuleTemplate::MaxHoursPerPeriod, 0, 1, 168);
        row("max hours, month", CustomRuleTemplate::MaxHoursPerPeriod, 1, 1, 744);
        row("free weekends", CustomRuleTemplate::FreeWeekends, 0, 1, 5);
        // A range of 0 to 0 marks a template without an amount.
        row("only qualified", CustomRuleTemplate::OnlyQualified, -1, 0, 0);
    }
    void amountRanges()
    {
        QFETCH(int, templ);
        QFETCH(int, period);
        // The cast relies on the enum values 0 for week and 1 for month. Reordering the enum would
        // make these rows check the wrong period.
        const std::optional<CustomRulePeriod> p = period < 0 ? std::nullopt
                                                             : std::optional(CustomRulePeriod(period));
        const auto [minimum, maximum] = customRuleTemplateAmountRange(CustomRuleTemplate(templ), p);
        QTEST(minimum, "minimum");
        QTEST(maximum, "maximum");
    }

    void templateTable()
    {
        // A new template must raise this count, and the count of 9 below if it has an amount.
        QCOMPARE(wireMembers<CustomRuleTemplate>().size(), std::size_t(14));
        int withAmount = 0;
        for (const auto &member : wireMembers<CustomRuleTemplate>()) {
            const auto [minimum, maximum] = customRuleTemplateAmountRange(member.value, std::nullopt);
            // A template carries an amount exactly when it has a range.
            QCOMPARE(customRuleTemplateHasAmount(member.value), maximum > 0);
            withAmount += customRuleTemplateHasAmount(member.value) ? 1 : 0;
            // A structured binding has to name both parts, and the lower bound is not needed here.
            Q_UNUSED(minimum);
        }
        QCOMPARE(withAmount, 9);
        QCOMPARE(customRuleTemplateTitle(CustomRuleTemplate::OnlyQualified), QStringLiteral("Dienst nur für Qualifikation"));
        // The example is a fixed text: it says 4 although the default amount, checked below, is 2.
        QCOMPARE(customRuleTemplateExample(CustomRuleTemplate::MinPerPeriod),
                 QStringLiteral("Mindestens 4 Nachtdienste pro Monat"));
        QCOMPARE(customRuleTemplateDefaultAmount(CustomRuleTemplate::MinPerPeriod), 2);
        QCOMPARE(customRuleTemplateGroupCaption(customRuleTemplateGroup(CustomRuleTemplate::FreeWeekends)),
                 QStringLiteral("Freizeit"));
        QCOMPARE(customRuleTemplateGroupCaption(CustomRuleTemplateGroup::Amounts), QStringLiteral("Anzahl & Stunden"));
    }

    // Each template sends only the keys it uses.
    void requestKeySets_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QStringList>("keys");
        // These keys go out for every template, even when their value is null. stationName is not
        // among them: the server gets the id only.
        const QStringList always{QStringLiteral("template"), QStringLiteral("shift"), QStringLiteral("qualifications"),
                                 QStringLiteral("stationId"), QStringLiteral("name"), QStringLiteral("source"),
                                 QStringLiteral("severity"), QStringLiteral("enabled")};
        QTest::newRow("in row") << "IN_ROW" << always + QStringList{QStringLiteral("amount")};
        QTest::newRow("rest after") << "REST_AFTER" << always + QStringList{QStringLiteral("amount")};
        QTest::newRow("free after block")
            << "FREE_AFTER_BLOCK" << always + QStringList{QStringLiteral("amount"), QStringLiteral("amount2")};
        QTest::newRow("not after") << "NOT_AFTER" << always + QStringList{QStringLiteral("next")};
        QTest::newRow("per period") << "PER_PERIOD"
                                    << always + QStringList{QStringLiteral("amount"), QStringLiteral("period")};
        QTest::newRow("min free days") << "MIN_FREE_DAYS_PER_PERIOD"
                                       << always + QStringList{QStringLiteral("amount"), QStringLiteral("period")};
        // No period here, although it is a rule per month; the month is implied by the template.
        QTest::newRow("free weekends") << "FREE_WEEKENDS" << always + QStringList{QStringLiteral("amount")};
        // The shared keys are enough for this template, so amounts, days and period all stay out.
        QTest::newRow("weekend together") << "WEEKEND_TOGETHER" << always;
        QTest::newRow("not on days") << "NOT_ON_DAYS"
                                     << always + QStringList{QStringLiteral("weekdays"), QStringLiteral("holidays")};
        QTest::newRow("only qualified") << "ONLY_QUALIFIED" << always;
    }
    void requestKeySets()
    {
        QFETCH(QString, templ);
        QFETCH(QStringList, keys);
        // The definition fills the amounts, days, holidays and the next duty for each template
        // alike. A key that a template does not use would thus reach the body and show up as a
        // difference if the request failed to filter it.
        Json definition = parse(R"({"shift":{"category":"NIGHT"},"next":{"category":"DAY"},"amount":3,"amount2":2,
                                    "weekdays":["SUN"],"holidays":true,"qualifications":["DGKP"],
                                    "stationId":4,"stationName":"Station 4"})");
        definition["template"] = templ.toStdString();
        CustomRuleRequest request;
        request.definition = CustomRuleDto::fromJson(definition);
        request.name = QStringLiteral("Regel");
        request.severity = RuleSeverity::Warning;
        const Json body = request.toJson();
        std::set<std::string> expected;
        for (const QString &key : keys)
            expected.insert(key.toStdString());
        // Comparing the whole sets catches both a missing and a surplus key.
        QCOMPARE(keysOf(body), expected);
        // The set above ignores order, so the place of the template at the front is checked on its
        // own.
        QCOMPARE(body.begin().key(), std::string("template"));
        QCOMPARE(body["severity"], Json("WARNING"));
        QCOMPARE(body["source"], Json(nullptr));
        QCOMPARE(body["stationId"], Json(4));
    }

    void requestPeriodDefaultsToMonth()
    {
        CustomRuleRequest request;
        request.definition.ruleTemplate = CustomRuleTemplate::PerPeriod;
        // The period was never set, yet a per period rule can't go out without one, so the request
        // fills in the month.
        QCOMPARE(request.toJson()["period"], Json("MONTH"));
    }

    void preview()
    {
        const auto preview = CustomRulePreviewDto::fromJson(parse(
            R"({"month":"2025-03","hits":[{"userId":4,"displayName":"Anna","date":"2025-03-02"},{"message":"m"}]})"));
        QVERIFY(!preview.planExists);
        // The count is read from its own key and not taken from the hits: it stays 0 although two
        // hits are listed.
        QCOMPARE(preview.count, qint64(0));
        QCOMPARE(preview.hits.size(), 2);
        QCOMPARE(preview.hits[0].date, std::optional(QDate(2025, 3, 2)));
        QCOMPARE(preview.hits[0].message, QString());
        // A hit may consist of a message alone, without a user or a date.
        QCOMPARE(preview.hits[1].message, QStringLiteral("m"));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CustomRulePreviewDto::fromJson(parse(R"({"count":1})")));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)
                                 CustomRulePreviewDto::fromJson(parse(R"({"month":"x","hits":[{"userId":"4"}]})")));
    }

    void ruleConfigDefaults()
    {
        const auto rule = RuleConfigDto::fromJson(parse(R"({"ruleId":"R1","name":"Ruhezeit","category":"WHATEVER",
            "severity":"WARNING","params":[{"key":"minutes","unit":"MINUTES","value":90.7,"defaultValue":660}]})"));
        // An unknown category becomes Process and, unlike an unknown severity, its text is not
        // kept: PROCESS is written below.
        QCOMPARE(rule.category, RuleCategory::Process);
        QVERIFY(rule.enabled);
        QCOMPARE(rule.severity, RuleSeverity::Warning);
        // A missing default severity takes over the severity that was read.
        QCOMPARE(rule.defaultSeverity, RuleSeverity::Warning);
        QCOMPARE(rule.params.size(), 1);
        // Without a label the key stands in for it.
        QCOMPARE(rule.params[0].label, QStringLiteral("minutes"));
        // The fraction is cut off, not rounded: 90.7 gives 90, where rounding would give 91.
        QCOMPARE(rule.params[0].value, qint64(90));
        const Json out = rule.toJson();
        QCOMPARE(out["category"], Json("PROCESS"));
        QCOMPARE(out["source"], Json(nullptr));
        // For a built-in rule the custom key is left out altogether, while an unset source is
        // written as null.
        QVERIFY(!out.contains("custom"));

        const auto bare = RuleConfigDto::fromJson(parse(R"({"ruleId":"R2","name":"x"})"));
        // With neither severity given, both fall back to Violation.
        QCOMPARE(bare.severity, RuleSeverity::Violation);
        QCOMPARE(bare.defaultSeverity, RuleSeverity::Violation);
    }

    void ruleSeverityTextGoesBackUnchanged()
    {
        const auto rule = RuleConfigDto::fromJson(parse(R"({"ruleId":"R1","name":"x","severity":"CRITICAL"})"));
        QCOMPARE(rule.severity, RuleSeverity::Violation);
        QCOMPARE(rule.toJson()["severity"], Json("CRITICAL"));
        // The default severity inherits the unknown text along with the value, so both go back as
        // CRITICAL.
        QCOMPARE(rule.toJson()["defaultSeverity"], Json("CRITICAL"));
    }

    void ruleWithCustomDefinitionAndHistory()
    {
        const auto rule = RuleConfigDto::fromJson(parse(R"({"ruleId":"C1","name":"x","custom":{"template":"IN_ROW"},
            "history":[{"changedAt":"2025-03-01T10:00:00Z"}]})"));
        QVERIFY(rule.isCustom());
        // A definition read with only a template is written with all 11 keys, the same ones as in
        // the test of the empty definition.
        QCOMPARE(rule.toJson()["custom"].size(), std::size_t(11));
        QCOMPARE(rule.history[0].summary, QString());
        // Times are written with milliseconds even if they were read without them, so the text is
        // not always the same as the one read.
        QCOMPARE(rule.history[0].toJson().dump(),
                 std::string(R"({"changedAt":"2025-03-01T10:00:00.000Z","changedBy":null,"summary":"","reason":null})"));
        // A history entry needs its changedAt; the missing summary and author above were accepted.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)RuleConfigDto::fromJson(parse(R"({"ruleId":"C1","name":"x","history":[{}]})")));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)RuleConfigDto::fromJson(parse(R"({"name":"x"})")));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)RuleConfigDto::fromJson(parse(R"({"ruleId":"C1","name":"x","enabled":"yes"})")));
    }

    void ruleUpdateBody()
    {
        RuleConfigUpdate update;
        update.enabled = false;
        update.severity = RuleSeverity::Info;
        // Putting z before a shows that the parameters keep the order they were given in and are
        // not sorted by key.
        update.params = {{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}};
        // Without a reason the key is missing from the body rather than null; it appears once a
        // reason is set, as checked next.
        QCOMPARE(update.toJson().dump(),
                 std::string(R"({"enabled":false,"severity":"INFO","params":{"z":1,"a":2}})"));
        update.reason = QStringLiteral("Teamvereinbarung");
        QCOMPARE(update.toJson()["reason"], Json("Teamvereinbarung"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(RuleModelsTest)

} // namespace rule_models_test
#include "rule_models_test.moc"
