// The rule drafts, the parameter functions and the weakening functions, as
// tables: reading, checking and showing each unit, the direction of a key,
// what weakens a rule, the summary line, and a draft's life.

#include "features/admin/rules/rule_draft.h"
#include "features/admin/rules/rule_weakening.h"

#include "support/samples/rule_samples.h"
#include "support/test_main.h"

#include <QTest>

#include <optional>

namespace rule_draft_test {

using namespace Qt::StringLiterals;
using namespace rule_samples;

using OptionalNumber = std::optional<qint64>;
using OptionalText = std::optional<QString>;

// Each _data slot supplies the rows for the slot named like it, which Qt Test runs once per row.
// The tables check free functions; the last group builds a RuleDraft from a sample rule and edits
// its public fields directly, as a form would. Nothing is shared between the tests, so their order
// does not matter.
class RuleDraftTest final : public QObject {
    Q_OBJECT

private slots:
    void paramInput_data();
    void paramInput();
    void inputTextOfValue_data();
    void inputTextOfValue();
    void formatParamValue_data();
    void formatParamValue();
    void direction_data();
    void direction();
    void weakeningChange_data();
    void weakeningChange();
    void defaultHint_data();
    void defaultHint();
    void describeWeakening_data();
    void describeWeakening();
    void deviatesFromDefaults_data();
    void deviatesFromDefaults();
    void valueSummary_data();
    void valueSummary();

    void sameValueIsNotDirty_data();
    void sameValueIsNotDirty();
    void lettersMakeTheDraftInvalid();
    void numberBeyondIntegersNeverWraps();
    void resetKeepsTextsOfTheLoadedValue();
    void setParamWritesTheInputText();
    void effectiveTakesTheEdits();
};

// Value and message are separate results. A text can be read and still be refused, like 1666:41,
// which gives 100001 and a message; a text that cannot be read has no value and a message.
void RuleDraftTest::paramInput_data()
{
    QTest::addColumn<ParamUnit>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalNumber>("value");
    QTest::addColumn<OptionalText>("message");

    // No message at all, which is how an accepted text is reported.
    const OptionalText ok;
    // 11 × 60 = 660. The next two rows write the same duration as whole hours and with a decimal
    // comma and blanks around it.
    QTest::newRow("minutes h:mm") << ParamUnit::Minutes << u"11:00"_s << OptionalNumber(660) << ok;
    QTest::newRow("minutes whole hours") << ParamUnit::Minutes << u"11"_s << OptionalNumber(660) << ok;
    QTest::newRow("minutes decimal comma") << ParamUnit::Minutes << u" 11,0 "_s << OptionalNumber(660) << ok;
    // Half an hour is 30 minutes: 8 × 60 + 30 = 510.
    QTest::newRow("minutes half hour") << ParamUnit::Minutes << u"8,5"_s << OptionalNumber(510) << ok;
    // 1666 × 60 + 40 = 100000, the highest value allowed; one minute more is refused in the next
    // row.
    QTest::newRow("minutes at the limit") << ParamUnit::Minutes << u"1666:40"_s << OptionalNumber(100000) << ok;
    QTest::newRow("minutes above 100000") << ParamUnit::Minutes << u"1666:41"_s << OptionalNumber(100001)
                                          << OptionalText(u"Höchstens 1666:40 h."_s);
    // The minus sign is read and gives −60, so the message can name the real problem and not the
    // format.
    QTest::newRow("minutes negative") << ParamUnit::Minutes << u"-1:00"_s << OptionalNumber(-60)
                                      << OptionalText(u"Der Wert darf nicht negativ sein."_s);
    // Blanks alone count as empty and get the request to enter something, not the hint about the
    // format.
    QTest::newRow("minutes empty") << ParamUnit::Minutes << u"  "_s << OptionalNumber()
                                   << OptionalText(u"Bitte eine Dauer eingeben."_s);
    QTest::newRow("minutes letters") << ParamUnit::Minutes << u"elf"_s << OptionalNumber()
                                     << OptionalText(u"Bitte als h:mm oder in Stunden eingeben (z. B. 38:30 oder 38,5)."_s);
    // Digits only, but too large for a duration, so there is no value; unlike a count that is too
    // long, it gets the message about the format.
    QTest::newRow("minutes beyond int") << ParamUnit::Minutes << u"99999999999"_s << OptionalNumber()
                                        << OptionalText(u"Bitte als h:mm oder in Stunden eingeben (z. B. 38:30 oder 38,5)."_s);
    // Weeks start at 1, while percent and days accept 0.
    QTest::newRow("weeks 0") << ParamUnit::Weeks << u"0"_s << OptionalNumber(0) << OptionalText(u"Mindestens 1."_s);
    QTest::newRow("weeks 1") << ParamUnit::Weeks << u"1"_s << OptionalNumber(1) << ok;
    QTest::newRow("weeks 52") << ParamUnit::Weeks << u"52"_s << OptionalNumber(52) << ok;
    QTest::newRow("weeks 53") << ParamUnit::Weeks << u"53"_s << OptionalNumber(53) << OptionalText(u"Höchstens 52."_s);
    QTest::newRow("percent 0") << ParamUnit::Percent << u"0"_s << OptionalNumber(0) << ok;
    QTest::newRow("percent 100") << ParamUnit::Percent << u"100"_s << OptionalNumber(100) << ok;
    QTest::newRow("percent 101") << ParamUnit::Percent << u"101"_s << OptionalNumber(101)
                                 << OptionalText(u"Höchstens 100."_s);
    QTest::newRow("months 24") << ParamUnit::Months << u"24"_s << OptionalNumber(24) << ok;
    QTest::newRow("months 25") << ParamUnit::Months << u"25"_s << OptionalNumber(25) << OptionalText(u"Höchstens 24."_s);
    QTest::newRow("days 0") << ParamUnit::Days << u"0"_s << OptionalNumber(0) << ok;
    // The limit is shown grouped with a no-break space, although the text typed by the user has no
    // grouping.
    QTest::newRow("count grouped limit") << ParamUnit::Count << u"100001"_s << OptionalNumber(100001)
                                         << OptionalText(u"Höchstens 100\u00a0000."_s);
    QTest::newRow("count empty") << ParamUnit::Count << QString() << OptionalNumber()
                                 << OptionalText(u"Bitte eine Zahl eingeben."_s);
    QTest::newRow("days letters") << ParamUnit::Days << u"3 Tage"_s << OptionalNumber()
                                  << OptionalText(u"Bitte eine ganze Zahl eingeben."_s);
    QTest::newRow("days decimal") << ParamUnit::Days << u"1,5"_s << OptionalNumber()
                                  << OptionalText(u"Bitte eine ganze Zahl eingeben."_s);
    // Too long for 64 bits, so there is no value, but the message still names the limit, since the
    // text is a number and merely too large.
    QTest::newRow("count beyond 64 bits") << ParamUnit::Count << u"99999999999999999999"_s << OptionalNumber()
                                          << OptionalText(u"Höchstens 100\u00a0000."_s);
}

void RuleDraftTest::paramInput()
{
    QFETCH(ParamUnit, unit);
    QFETCH(QString, text);
    QFETCH(OptionalNumber, value);
    QFETCH(OptionalText, message);
    // Parsing does not judge the range: 53 weeks come back as 53. The validation on the next line
    // is what refuses them, so a caller needs both.
    QCOMPARE(parseParamInput(text, unit), value);
    QCOMPARE(validateParamInput(unit, text), message);
}

void RuleDraftTest::inputTextOfValue_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<ParamUnit>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("minutes") << qint64(660) << ParamUnit::Minutes << u"11:00"_s;
    // The hour is written even when it is 0.
    QTest::newRow("minutes below an hour") << qint64(45) << ParamUnit::Minutes << u"0:45"_s;
    // No grouping here, unlike in formatParamValue(), because this text goes into a field and is
    // read back from there.
    QTest::newRow("count ungrouped") << qint64(12000) << ParamUnit::Count << u"12000"_s;
    QTest::newRow("percent") << qint64(5) << ParamUnit::Percent << u"5"_s;
}

void RuleDraftTest::inputTextOfValue()
{
    QFETCH(qint64, value);
    QFETCH(ParamUnit, unit);
    QFETCH(QString, text);
    QCOMPARE(paramInputText(value, unit), text);
    // Reading the text back must give the same value, or a rule that was only loaded would count
    // as edited.
    QCOMPARE(parseParamInput(text, unit), OptionalNumber(value));
}

void RuleDraftTest::formatParamValue_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<ParamUnit>("unit");
    QTest::addColumn<QString>("shown");
    // Only 1 takes the singular; 0 is plural, as the next row shows.
    QTest::newRow("1 day") << qint64(1) << ParamUnit::Days << u"1 Tag"_s;
    QTest::newRow("0 days") << qint64(0) << ParamUnit::Days << u"0 Tage"_s;
    QTest::newRow("1 week") << qint64(1) << ParamUnit::Weeks << u"1 Woche"_s;
    QTest::newRow("2 weeks") << qint64(2) << ParamUnit::Weeks << u"2 Wochen"_s;
    QTest::newRow("1 month") << qint64(1) << ParamUnit::Months << u"1 Monat"_s;
    QTest::newRow("12 months") << qint64(12) << ParamUnit::Months << u"12 Monate"_s;
    // 90 = 1 × 60 + 30, written as hours and minutes with the unit after it.
    QTest::newRow("90 minutes") << qint64(90) << ParamUnit::Minutes << u"1:30 h"_s;
    QTest::newRow("5 percent") << qint64(5) << ParamUnit::Percent << u"5 %"_s;
    QTest::newRow("grouped count") << qint64(12000) << ParamUnit::Count << u"12\u00a0000"_s;
    // Four digits again, but without a separator, as grouping is kept for counts.
    QTest::newRow("only counts group") << qint64(1200) << ParamUnit::Days << u"1200 Tage"_s;
}

void RuleDraftTest::formatParamValue()
{
    QFETCH(qint64, value);
    QFETCH(ParamUnit, unit);
    QFETCH(QString, shown);
    // The leading :: is needed: inside the class the plain name means the test slot, which hides
    // the free function.
    QCOMPARE(::formatParamValue(value, unit), shown);
}

// Some keys have a fixed direction of their own. For others the prefix decides, where raising a
// max or lowering a min loosens the rule; a key that fits neither is Unknown.
void RuleDraftTest::direction_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<ParamDirection>("direction");
    // This key has no max or min prefix, so its direction has to be known by name.
    QTest::newRow("table: higher") << u"toleranceMinutes"_s << ParamDirection::HigherIsWeaker;
    QTest::newRow("table: lower") << u"combinedRestMinutes"_s << ParamDirection::LowerIsWeaker;
    QTest::newRow("table over prefix") << u"monthsAhead"_s << ParamDirection::LowerIsWeaker;
    QTest::newRow("maxX") << u"maxNightsInRow"_s << ParamDirection::HigherIsWeaker;
    QTest::newRow("minX") << u"minRestMinutes"_s << ParamDirection::LowerIsWeaker;
    QTest::newRow("MaxX is case-sensitive") << u"MaxNights"_s << ParamDirection::Unknown;
    QTest::newRow("another key") << u"pauseAfterMinutes"_s << ParamDirection::Unknown;
}

void RuleDraftTest::direction()
{
    QFETCH(QString, key);
    QFETCH(ParamDirection, direction);
    QCOMPARE(paramDirection(key), direction);
}

void RuleDraftTest::weakeningChange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<bool>("weakens");
    QTest::newRow("max raised") << u"maxNightsInRow"_s << qint64(5) << qint64(6) << true;
    QTest::newRow("max lowered") << u"maxNightsInRow"_s << qint64(5) << qint64(4) << false;
    QTest::newRow("min lowered") << u"minRestMinutes"_s << qint64(660) << qint64(600) << true;
    QTest::newRow("min raised") << u"minRestMinutes"_s << qint64(660) << qint64(720) << false;
    // With an unknown direction a change either way counts as weakening, so that a possible
    // loosening is not passed over; an unchanged value, two rows down, does not count.
    QTest::newRow("unknown up") << u"pauseAfter"_s << qint64(1) << qint64(2) << true;
    QTest::newRow("unknown down") << u"pauseAfter"_s << qint64(2) << qint64(1) << true;
    QTest::newRow("unknown unchanged") << u"pauseAfter"_s << qint64(2) << qint64(2) << false;
}

void RuleDraftTest::weakeningChange()
{
    QFETCH(QString, key);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(bool, weakens);
    QCOMPARE(isWeakeningParamChange(key, from, to), weakens);
}

void RuleDraftTest::defaultHint_data()
{
    QTest::addColumn<RuleParamDto>("param");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<OptionalText>("hint");
    // The value to judge is handed over on its own, so the rows can try 600 and 720 against the
    // default 660 with one and the same parameter.
    const RuleParamDto rest = param(u"minRestMinutes"_s, u"Ruhezeit"_s, ParamUnit::Minutes, 660, 660);
    const RuleParamDto other = param(u"pauseAfter"_s, u"Pause"_s, ParamUnit::Days, 3, 3);
    QTest::newRow("default") << rest << qint64(660) << OptionalText();
    // For a min key less is weaker, so 600 is looser than 660 and 720 is stricter.
    QTest::newRow("looser") << rest << qint64(600) << OptionalText(u"Lockerer als der Standard (11:00 h)."_s);
    QTest::newRow("stricter") << rest << qint64(720) << OptionalText(u"Strenger als der Standard (11:00 h)."_s);
    // Nothing says which way is looser for this key, so the hint only states that the value
    // differs.
    QTest::newRow("unknown direction") << other << qint64(4) << OptionalText(u"Abweichend vom Standard (3 Tage)."_s);
}

void RuleDraftTest::defaultHint()
{
    QFETCH(RuleParamDto, param);
    QFETCH(qint64, value);
    QFETCH(OptionalText, hint);
    QCOMPARE(paramDefaultHint(param, value), hint);
}

void RuleDraftTest::describeWeakening_data()
{
    QTest::addColumn<RuleConfigDto>("rule");
    QTest::addColumn<RuleConfigUpdate>("update");
    QTest::addColumn<QList<Weakening>>("entries");
    using K = Weakening::Kind;
    const RuleConfigDto stored = nightsInRow();  // 5 nights, 17 weeks
    // Fills in both parameters of the sample rule, so each row changes just what it is about and
    // keeps the rest as stored.
    const auto update = [](bool enabled, RuleSeverity severity, qint64 nights, qint64 weeks) {
        return RuleConfigUpdate{enabled, severity, {{u"maxNightsInRow"_s, nights}, {u"weeks"_s, weeks}}, std::nullopt};
    };
    QTest::newRow("unchanged") << stored << update(true, RuleSeverity::Violation, 5, 17) << QList<Weakening>{};
    // Two changes give two entries, and as lists are compared in order, switching off has to come
    // before the severity.
    QTest::newRow("off and lower severity")
        << stored << update(false, RuleSeverity::Warning, 5, 17)
        << QList<Weakening>{{K::SwitchedOff, {}}, {K::SeverityLowered, {}}};
    RuleConfigDto off = stored;
    off.enabled = false;
    // Turning a rule on makes things stricter, so there is nothing to report.
    QTest::newRow("switching on") << off << update(true, RuleSeverity::Violation, 5, 17) << QList<Weakening>{};
    QTest::newRow("raising severity") << stored << update(true, RuleSeverity::Block, 5, 17) << QList<Weakening>{};
    // Together with the next row this pins down the rank of Unclear: below Warning and above Info.
    // Going from Warning to Unclear is a lowering, going from Info to Unclear is not.
    QTest::newRow("unclear ranks below warning")
        << rule(u"X"_s, u"X"_s, {}, RuleSeverity::Warning) << RuleConfigUpdate{true, RuleSeverity::Unclear, {}, std::nullopt}
        << QList<Weakening>{{K::SeverityLowered, {}}};
    QTest::newRow("unclear ranks above info")
        << rule(u"X"_s, u"X"_s, {}, RuleSeverity::Info) << RuleConfigUpdate{true, RuleSeverity::Unclear, {}, std::nullopt}
        << QList<Weakening>{};
    // 5 raised to 6 in a max key. The entry carries the key, so a reader can tell which parameter
    // it was.
    QTest::newRow("max raised") << stored << update(true, RuleSeverity::Violation, 6, 17)
                                << QList<Weakening>{{K::Param, u"maxNightsInRow"_s}};
    // Weeks go from 17 to 12. The key has neither prefix, and with an unknown direction any change
    // would be reported, so the empty list also shows that its direction is known.
    QTest::newRow("higherIsWeaker lowered") << stored << update(true, RuleSeverity::Violation, 5, 12)
                                            << QList<Weakening>{};
    // Against the stored values, not the catalogue's: 8 nights stored, 7 sent tightens.
    QTest::newRow("compared with the stored rule") << nightsInRow(8) << update(true, RuleSeverity::Violation, 7, 17)
                                                   << QList<Weakening>{};
}

void RuleDraftTest::describeWeakening()
{
    QFETCH(RuleConfigDto, rule);
    QFETCH(RuleConfigUpdate, update);
    QFETCH(QList<Weakening>, entries);
    QCOMPARE(::describeWeakening(rule, update), entries);
}

void RuleDraftTest::deviatesFromDefaults_data()
{
    QTest::addColumn<RuleConfigDto>("rule");
    QTest::addColumn<bool>("deviates");
    QTest::newRow("as catalogue") << dailyRest() << false;
    // One difference is enough; the two rows that follow do the same with the switch and with the
    // severity.
    QTest::newRow("other value") << dailyRest(600) << true;
    RuleConfigDto off = dailyRest();
    off.enabled = false;
    QTest::newRow("switched off") << off << true;
    RuleConfigDto severe = dailyRest();
    severe.severity = RuleSeverity::Block;
    QTest::newRow("other severity") << severe << true;
    // Differs from its default severity and is switched off as well, yet does not deviate: a
    // custom rule has no entry in the catalogue to be measured against.
    RuleConfigDto custom = customRule(CustomRuleTemplate::InRow, RuleSeverity::Block);
    custom.defaultSeverity = RuleSeverity::Info;
    custom.enabled = false;
    QTest::newRow("custom never") << custom << false;
}

void RuleDraftTest::deviatesFromDefaults()
{
    QFETCH(RuleConfigDto, rule);
    QFETCH(bool, deviates);
    QCOMPARE(::deviatesFromDefaults(rule), deviates);
}

void RuleDraftTest::valueSummary_data()
{
    QTest::addColumn<RuleConfigDto>("rule");
    QTest::addColumn<QString>("summary");
    // The name no longer says what the rule does, so the summary gives the sentence.
    RuleConfigDto renamed = customRule(CustomRuleTemplate::InRow);
    renamed.name = u"Nachtblöcke kurz halten"_s;
    QTest::newRow("custom sentence") << renamed << u"Höchstens 3 Nachtdienste in Folge"_s;
    // Here the name is the sentence already, so the summary falls back to a label and does not say
    // the same thing twice.
    QTest::newRow("custom named by its sentence") << customRule(CustomRuleTemplate::InRow) << u"Eigene Regel"_s;
    // Without parameters the source is shown; only a rule that has no source either, as in the
    // next row, gets the name of its category.
    RuleConfigDto sourced = rule(u"P-1"_s, u"Plan rechtzeitig"_s, {}, RuleSeverity::Info, {}, RuleCategory::Process);
    sourced.source = u"Dienstordnung"_s;
    QTest::newRow("no params, source") << sourced << u"Dienstordnung"_s;
    QTest::newRow("no params, category") << rule(u"E-1"_s, u"Wunschfrei"_s, {}, RuleSeverity::Info, {},
                                                 RuleCategory::Employer)
                                         << u"Dienstgeber"_s;
    QTest::newRow("two params") << nightsInRow() << u"Nächte 5 · Durchrechnung 17 Wochen"_s;
}

void RuleDraftTest::valueSummary()
{
    QFETCH(RuleConfigDto, rule);
    QFETCH(QString, summary);
    QCOMPARE(ruleValueSummary(rule), summary);
}

// Dirty is decided by the value and not by the text: "11" and "11,0" both mean 660 minutes, the
// value loaded as "11:00".
void RuleDraftTest::sameValueIsNotDirty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("as loaded") << u"11:00"_s << false;
    QTest::newRow("whole hours") << u"11"_s << false;
    QTest::newRow("decimal") << u"11,0"_s << false;
    QTest::newRow("other value") << u"10:30"_s << true;
    // 75 is no valid number of minutes, so the text has no value that could equal the loaded one,
    // and the draft counts as changed.
    QTest::newRow("unreadable") << u"11:75"_s << true;
}

void RuleDraftTest::sameValueIsNotDirty()
{
    QFETCH(QString, text);
    QFETCH(bool, dirty);
    RuleDraft draft(dailyRest());
    // The draft starts with the texts a field would show, made from the loaded values.
    QCOMPARE(draft.paramTexts.value(u"minRestMinutes"_s), u"11:00"_s);
    QVERIFY(!draft.dirty());
    draft.paramTexts[u"minRestMinutes"_s] = text;
    QCOMPARE(draft.dirty(), dirty);
}

void RuleDraftTest::lettersMakeTheDraftInvalid()
{
    RuleDraft draft(nightsInRow());
    draft.paramTexts[u"weeks"_s] = u"viele"_s;
    QVERIFY(draft.dirty());
    QVERIFY(!draft.valid());
    QCOMPARE(draft.validate(draft.rule.params.at(1)), OptionalText(u"Bitte eine ganze Zahl eingeben."_s));
    // One text that cannot be read is enough to have no update at all, so a half-valid draft
    // cannot be sent.
    QVERIFY(!draft.toUpdate());
    // For display the loaded 17 stands in for the unreadable text, whereas valueOf() below reports
    // that there is no value.
    QCOMPARE(draft.effective().params.at(1).value, qint64(17));
    QCOMPARE(draft.valueOf(draft.rule.params.at(1)), OptionalNumber());
}

void RuleDraftTest::numberBeyondIntegersNeverWraps()
{
    // A text too long for 64 bits would wrap into a small number with a plain conversion.
    RuleDraft draft(nightsInRow());
    // This is 2^64 + 5. Wrapped to 64 bits it would be 5, the very value that is stored, and the
    // wrong input would pass as unchanged.
    draft.paramTexts[u"maxNightsInRow"_s] = u"18446744073709551621"_s;
    QCOMPARE(draft.valueOf(draft.rule.params.at(0)), OptionalNumber());
    QCOMPARE(draft.validate(draft.rule.params.at(0)), OptionalText(u"Höchstens 100\u00a0000."_s));
    QVERIFY(!draft.toUpdate());

    // Correcting the text is enough to make the same draft valid again; nothing remains of the
    // earlier error.
    draft.paramTexts[u"maxNightsInRow"_s] = u"6"_s;
    draft.severity = RuleSeverity::Warning;
    const std::optional<RuleConfigUpdate> update = draft.toUpdate();
    QVERIFY(update);
    // The update holds all parameters in the order of the rule, including the 17 weeks nobody has
    // edited.
    QCOMPARE(update->params, (QList<QPair<QString, qint64>>{{u"maxNightsInRow"_s, 6}, {u"weeks"_s, 17}}));
    QCOMPARE(update->severity, RuleSeverity::Warning);
    QVERIFY(update->enabled);
    // The draft knows no reason, so whoever sends the update has to add one where it is needed.
    QVERIFY(!update->reason);
}

void RuleDraftTest::resetKeepsTextsOfTheLoadedValue()
{
    RuleDraft draft(nightsInRow());
    draft.enabled = false;
    draft.severity = RuleSeverity::Info;
    draft.paramTexts[u"maxNightsInRow"_s] = u" 5"_s;  // the loaded value, typed
    // Unlike the text above, 9 is a different value from the loaded 17, so reset() has to write
    // this one anew.
    draft.paramTexts[u"weeks"_s] = u"9"_s;
    // Errors are stored under "params." plus the key; reset() has to clear them along with the
    // general error.
    draft.fieldErrors.insert(u"params.weeks"_s, u"Zu kurz."_s);
    draft.error = u"Nicht gespeichert."_s;
    draft.reset();
    QVERIFY(draft.enabled);
    QCOMPARE(draft.severity, RuleSeverity::Violation);
    // Still with its blank: the text means the loaded value, so it is left as the user typed it.
    QCOMPARE(draft.paramTexts.value(u"maxNightsInRow"_s), u" 5"_s);
    QCOMPARE(draft.paramTexts.value(u"weeks"_s), u"17"_s);
    QVERIFY(draft.fieldErrors.isEmpty());
    QVERIFY(!draft.error);
    QVERIFY(!draft.dirty());

    // A text the draft lost is made again.
    draft.paramTexts.remove(u"weeks"_s);
    draft.reset();
    QCOMPARE(draft.paramTexts.value(u"weeks"_s), u"17"_s);
}

void RuleDraftTest::setParamWritesTheInputText()
{
    // Loaded with 600 while the default is 660, so going back to the default is a real change.
    RuleDraft draft(dailyRest(600));
    const RuleParamDto rest = draft.rule.params.at(0);
    // Returns the text it has written, 660 as "11:00", so the caller can put the same text into
    // its field.
    QCOMPARE(draft.setParam(rest, rest.defaultValue), OptionalText(u"11:00"_s));
    QCOMPARE(draft.paramTexts.value(rest.key), u"11:00"_s);
    // Dirty is measured against the loaded 600 and not against the default.
    QVERIFY(draft.dirty());

    const RuleParamDto foreign = param(u"other"_s, u"Anderes"_s, ParamUnit::Days, 1, 1);
    // A parameter the rule does not have gives no text and must not add an entry, which the next
    // line checks.
    QCOMPARE(draft.setParam(foreign, 2), OptionalText());
    QVERIFY(!draft.paramTexts.contains(u"other"_s));
    // Leaves the draft without texts, so it is not to be used for editing after this.
    draft.dispose();
    QVERIFY(draft.paramTexts.isEmpty());
}

void RuleDraftTest::effectiveTakesTheEdits()
{
    RuleConfigDto loaded = nightsInRow();
    // An entry in the history, to see below that effective() carries over what the draft does not
    // edit.
    loaded.history = {change(u"Angelegt"_s)};
    RuleDraft draft(loaded);
    draft.enabled = false;
    draft.severity = RuleSeverity::Block;
    draft.paramTexts[u"maxNightsInRow"_s] = u"4"_s;
    // A copy of the loaded rule with the edits laid over it: switch, severity and values change,
    // while the defaults, the history and the source stay.
    const RuleConfigDto shown = draft.effective();
    QVERIFY(!shown.enabled);
    QCOMPARE(shown.severity, RuleSeverity::Block);
    QCOMPARE(shown.defaultSeverity, RuleSeverity::Violation);
    QCOMPARE(shown.params.at(0).value, qint64(4));
    QCOMPARE(shown.params.at(0).defaultValue, qint64(5));
    QCOMPARE(shown.history.size(), 1);
    QCOMPARE(shown.source, loaded.source);
    // The loaded rule stays the base.
    QCOMPARE(draft.rule.params.at(0).value, qint64(5));
}

VELMORANTHIX_TEST_MAIN(RuleDraftTest)

} // namespace rule_draft_test
#include "rule_draft_test.moc"
