// The calculator draft: reading the typed numbers, its messages, the input
// it builds, what counts as a change or an override, putting values back,
// and defaults from the server with too few ratios.

#include "features/admin/staffing/calculator/calculator_draft.h"

#include "core/models/json_utils.h"
#include "core/models/staffing_calculator_models.h"

#include "support/test_main.h"

#include <QTest>

namespace calculator_draft_test {

using namespace Qt::StringLiterals;

namespace {

// Both texts are compared in full with what validate() returns, so a new wording there has to be
// made here too.
const QString kNumber = u"Bitte eine Zahl eingeben (Komma erlaubt)."_s;
const QString kReason = u"Begründung fehlt (§ 4 Abs. 2: Arbeitsmarkt- oder Ausbildungssituation oder besonders "
                        u"berücksichtigungswürdige Gründe)."_s;

}  // namespace

// Every case works on a draft of its own, without widgets or a server. QtTest runs a slot once for
// each row that the slot of the same name ending in _data adds, and finds the columns by the names
// given to addColumn, so these must match the QFETCH names.
class CalculatorDraftTest : public QObject {
    Q_OBJECT
private slots:
    void readsDecimals_data();
    void readsDecimals();
    void readsResidents_data();
    void readsResidents();
    void newDraftGivesDefaults();
    void reductionMessages_data();
    void reductionMessages();
    void ratioZeroAndOverrides();
    void signatureFollowsTyping();
    void resetClearsOverrideLimits();
    void loadFillsShortLists();
    void shortDefaultRatiosArePadded();
    void toJsonWritesWholeNumbers();
};

void CalculatorDraftTest::readsDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << u"1,75"_s << true << 1.75;
    QTest::newRow("point") << u"1.75"_s << true << 1.75;
    QTest::newRow("blank before comma") << u"1 ,75"_s << true << 1.75;
    QTest::newRow("leading comma") << u",5"_s << true << 0.5;
    QTest::newRow("trailing comma") << u"5,"_s << true << 5.0;
    // Two blanks count as empty and give the default. The 1.75 is level 4's legal ratio, so this
    // row depends on the level that readsDecimals() writes to.
    QTest::newRow("empty is the default") << u"  "_s << true << 1.75;
    // Rows that can't be read leave the 0.0 unused: the test returns before it compares the value.
    QTest::newRow("lone comma") << u","_s << false << 0.0;
    QTest::newRow("lone minus") << u"-"_s << false << 0.0;
    QTest::newRow("two commas") << u"1,2,3"_s << false << 0.0;
}

void CalculatorDraftTest::readsDecimals()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, value);
    CalculatorDraft draft;
    draft.ratios[4] = text;  // level 4's legal ratio is 1.75
    const auto messages = draft.validate();
    if (!readable) {
        // One unreadable text has four effects: no ratio, a message, a place among the overrides,
        // and the legal value in the input. The input alone therefore doesn't show that something
        // is wrong; validate() does.
        QVERIFY(!draft.ratioAt(4));
        QCOMPARE(messages.value(CalculatorField::ratios(4)), kNumber);
        QVERIFY(draft.overrides().contains(CalculatorField::ratios(4)));
        QCOMPARE(*draft.toInput().ratios.at(4), 1.75);  // the default stands in
        return;
    }
    QCOMPARE(draft.ratioAt(4), std::optional(value));
    QVERIFY(messages.isEmpty());
}

void CalculatorDraftTest::readsResidents_data()
{
    QTest::addColumn<QString>("text");
    // An empty optional stands for text that is no whole number, which differs from a readable 0.
    QTest::addColumn<std::optional<qint64>>("value");
    QTest::newRow("empty counts 0") << u""_s << std::optional<qint64>(0);
    QTest::newRow("trimmed") << u" 12 "_s << std::optional<qint64>(12);
    // A negative count is read and gets no message here: the total becomes -3 + 4 = 1, and the
    // input carries -3.
    QTest::newRow("sign") << u"-3"_s << std::optional<qint64>(-3);
    QTest::newRow("decimal") << u"2,5"_s << std::optional<qint64>();
    // Twenty digits exceed the largest qint64, 9223372036854775807; the text must then count as
    // unreadable and not be cut to some other number.
    QTest::newRow("too long for an integer") << u"99999999999999999999"_s << std::optional<qint64>();
}

void CalculatorDraftTest::readsResidents()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, value);
    CalculatorDraft draft;
    draft.residents[2] = text;
    // A second filled level shows that an unreadable one adds 0 and doesn't spoil the sum: "2,5"
    // at level 2 leaves a total of 4.
    draft.residents[3] = u"4"_s;
    QCOMPARE(draft.residentsAt(2), value);
    // value() gives an empty string for a field without a message, which is what the readable rows
    // expect.
    QCOMPARE(draft.validate().value(CalculatorField::residents(2)),
             value ? QString() : u"Bitte eine ganze Zahl eingeben."_s);
    QCOMPARE(draft.totalResidents(), value.value_or(0) + 4);
    QCOMPARE(draft.toInput().residents.at(2), value.value_or(0));
}

void CalculatorDraftTest::newDraftGivesDefaults()
{
    CalculatorDraft draft;
    QVERIFY(draft.validate().isEmpty());
    QVERIFY(draft.overrides().isEmpty());
    const CalculatorInput input = draft.toInput();
    QCOMPARE(input.residents, QList<qint64>(8, 0));
    // The place in the list is the level. These are the values that the other cases rely on as
    // legal ones, such as 20 for level 0 and 1.75 for level 4.
    const QList<std::optional<double>> ratios{20, 20, 7, 2, 1.75, 1.5, 1.25, 1};
    QCOMPARE(input.ratios, ratios);
    QCOMPARE(input.additionalFte, 0.0);
    QCOMPARE(input.reductionPercent, 0.0);
    QCOMPARE(input.dgkpMinShare, std::optional(30.0));
    QCOMPARE(input.supportMaxShare, std::optional(20.0));
    QCOMPARE(input.fullTimeHoursPerWeek, std::optional(40.0));
    // Texts left empty are absent from the input, not sent as empty strings.
    QVERIFY(!input.additionalFteNote && !input.reductionReason && !input.notes);
    QCOMPARE(draft.minFte(), 0.0);
}

void CalculatorDraftTest::reductionMessages_data()
{
    QTest::addColumn<QString>("reduction");
    QTest::addColumn<bool>("overrideLimits");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("reductionMessage");
    QTest::addColumn<QString>("reasonMessage");
    const QString beyond = u"Nach § 4 Abs. 2 höchstens 10 % – mehr nur mit „Grenzen überschreiben“."_s;
    // 12 is above the 10 allowed and has no reason, so both fields report at once; the first
    // message doesn't hold back the second.
    QTest::newRow("beyond the maximum") << u"12"_s << false << u""_s << beyond << kReason;
    // Overriding the limits lifts the maximum only; a reduction above 0 still needs its reason.
    QTest::newRow("beyond, limits overridden") << u"12"_s << true << u""_s << QString() << kReason;
    QTest::newRow("within, with a reason") << u"5,5"_s << false << u"Stellen offen"_s << QString() << QString();
    QTest::newRow("blank reason counts as none") << u"5"_s << false << u"   "_s << QString() << kReason;
    QTest::newRow("zero needs no reason") << u"0"_s << false << u""_s << QString() << QString();
    QTest::newRow("empty is the default 0") << u""_s << false << u""_s << QString() << QString();
    // Without a readable number it is unknown whether there is a reduction, so no reason is asked
    // for.
    QTest::newRow("unreadable: only the number") << u"1,2,3"_s << false << u""_s << kNumber << QString();
}

void CalculatorDraftTest::reductionMessages()
{
    QFETCH(QString, reduction);
    QFETCH(bool, overrideLimits);
    QFETCH(QString, reason);
    QFETCH(QString, reductionMessage);
    QFETCH(QString, reasonMessage);
    CalculatorDraft draft;
    draft.reductionPercent = reduction;
    draft.overrideLimits = overrideLimits;
    draft.reductionReason = reason;
    const auto messages = draft.validate();
    QCOMPARE(messages.value(CalculatorField::reductionPercent), reductionMessage);
    QCOMPARE(messages.value(CalculatorField::reductionReason), reasonMessage);
    // The size shows that no other field reports anything: "beyond the maximum" expects 1 + 1 = 2
    // messages, "zero needs no reason" expects 0.
    QCOMPARE(messages.size(), int(!reductionMessage.isEmpty()) + int(!reasonMessage.isEmpty()));
}

void CalculatorDraftTest::ratioZeroAndOverrides()
{
    CalculatorDraft draft;
    draft.residents[0] = u"40"_s;
    draft.residents[1] = u"10"_s;
    draft.ratios[1] = u"0"_s;      // passes, but the level gives nothing
    draft.ratios[0] = u"20,0"_s;   // the legal value, typed differently
    draft.ratios[4] = u"1,8"_s;
    draft.supportMaxShare = u"25"_s;
    draft.fullTimeHoursPerWeek = u"40,0000000001"_s;  // within the tolerance
    QVERIFY(draft.validate().isEmpty());
    QVERIFY(!draft.levelFte(1));
    // 40 residents at 20 for each full-time equivalent give 2.0. Level 1 has 10 residents but a
    // ratio of 0, so it has no value to add and the minimum stays at 2.0.
    QCOMPARE(draft.levelFte(0), std::optional(2.0));
    QCOMPARE(draft.minFte(), 2.0);
    // The order counts as well: ratios by level, then the shares. Residents are filled in above
    // but have no legal value to differ from, so they don't appear.
    QCOMPARE(draft.overrides(), (QStringList{u"ratios[1]"_s, u"ratios[4]"_s, u"supportMaxShare"_s}));
}

void CalculatorDraftTest::signatureFollowsTyping()
{
    CalculatorDraft draft;
    draft.ratios[0] = u"20"_s;
    const QString before = draft.signature();
    QVERIFY(before.startsWith(u"{\"residents\":"_s));
    QVERIFY(before.contains(u"\"raw\":[\"0\""_s));
    draft.ratios[0] = u"20,0"_s;
    // "20" and "20,0" give the same number and neither is an override, so only the raw texts in
    // the signature tell them apart.
    QVERIFY(draft.signature() != before);
    QVERIFY(draft.overrides().isEmpty());
    draft.ratios[0] = u" 20 "_s;  // blanks around are no change
    QCOMPARE(draft.signature(), before);
    draft.reductionPercent = u"x"_s;  // toInput replaces it, the raw text still counts
    QVERIFY(draft.signature() != before);
}

void CalculatorDraftTest::resetClearsOverrideLimits()
{
    CalculatorDraft draft;
    draft.reductionPercent = u"12"_s;
    draft.overrideLimits = true;
    draft.ratios[2] = u"8"_s;
    draft.residents[2] = u"9"_s;
    draft.additionalFte = u"1,5"_s;
    // Putting the reduction back also withdraws the permission to go beyond the limit, which would
    // otherwise stay on for the next number typed.
    draft.reset(CalculatorField::reductionPercent);
    QCOMPARE(draft.reductionPercent, u"0"_s);
    QVERIFY(!draft.overrideLimits);
    draft.reset(CalculatorField::residents(2));  // no legal value: nothing happens
    QCOMPARE(draft.residents[2], u"9"_s);

    draft.overrideLimits = true;  // no reduction override, still cleared
    // Only fields with a legal value go back, as ratio 2 does from "8" to "7"; the residents and
    // the additional staff are the user's own entries and stay.
    draft.resetAll();
    QVERIFY(!draft.overrideLimits);
    QCOMPARE(draft.ratios[2], u"7"_s);
    QCOMPARE(draft.residents[2], u"9"_s);
    QCOMPARE(draft.additionalFte, u"1,5"_s);
    QVERIFY(draft.overrides().isEmpty());
}

void CalculatorDraftTest::loadFillsShortLists()
{
    CalculatorInput input;
    input.residents = {3, 4, 5};
    input.ratios = {20, 20, 7, 2, 1.75, std::nullopt, 1.25, 1};
    input.additionalFte = 1.5;
    input.reductionPercent = 2.5;
    input.reductionReason = u"Ausbildung"_s;
    input.supportMaxShare = 25;
    input.planCheck = true;
    CalculatorDefaults defaults = builtInCalculatorDefaults();
    // Differs from the built-in 1.5, so the "1,4" below shows that the gap at level 5 is filled
    // from the defaults passed to load().
    defaults.ratios[5] = 1.4;
    CalculatorDraft draft;
    draft.load(input, defaults);
    QCOMPARE(draft.residents[2], u"5"_s);
    for (int level = 3; level < 8; ++level)
        QCOMPARE(draft.residents[level], u"0"_s);
    QCOMPARE(draft.ratios[4], u"1,75"_s);
    QCOMPARE(draft.ratios[5], u"1,4"_s);
    QCOMPARE(draft.additionalFte, u"1,5"_s);
    QCOMPARE(draft.reductionPercent, u"2,5"_s);
    QCOMPARE(draft.dgkpMinShare, u"30"_s);  // absent: the default, so no override
    QCOMPARE(draft.supportMaxShare, u"25"_s);
    QCOMPARE(draft.notes, QString());
    QVERIFY(draft.planCheck);
    // Overrides are measured against the loaded defaults: 2.5 against 0 and 25 against 20 differ,
    // while level 5 took its 1.4 from them and doesn't.
    QCOMPARE(draft.overrides(), (QStringList{u"reductionPercent"_s, u"supportMaxShare"_s}));
}

void CalculatorDraftTest::shortDefaultRatiosArePadded()
{
    CalculatorDefaults defaults = builtInCalculatorDefaults();
    // Five ratios for eight levels: levels 5 to 7 come from the built-in defaults, 1.5, 1.25 and
    // 1, and then count as legal values themselves. Level 4 keeps the given 1.5, not the built-in
    // 1.75.
    defaults.ratios = {10, 10, 5, 2, 1.5};
    CalculatorDraft draft(defaults);
    QCOMPARE(draft.defaults().ratios.size(), 8);
    QCOMPARE(draft.ratioAt(4), std::optional(1.5));
    QCOMPARE(draft.ratioAt(5), std::optional(1.5));
    QCOMPARE(draft.ratioAt(6), std::optional(1.25));
    QCOMPARE(draft.ratioAt(7), std::optional(1.0));
    QVERIFY(draft.overrides().isEmpty());

    // Too many ratios are cut to eight: level 7 gets 8, while 9 and 10 are dropped.
    defaults.ratios = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    draft.load(CalculatorInput{}, defaults);
    QCOMPARE(draft.defaults().ratios.size(), 8);
    QCOMPARE(draft.ratios[7], u"8"_s);
}

void CalculatorDraftTest::toJsonWritesWholeNumbers()
{
    CalculatorDraft draft;
    draft.ratios[0] = u"20,0"_s;
    const QString json = QString::fromStdString(draft.toInput().toJson().dump());
    // Whole numbers go out without a decimal part, 20 and not 20.0, however they were typed;
    // fractions such as 1.75 stay. The whole JSON is printed when this fails.
    QVERIFY2(json.contains(u"\"ratios\":[20,20,7,2,1.75,1.5,1.25,1]"_s), qPrintable(json));
    QVERIFY(json.contains(u"\"fullTimeHoursPerWeek\":40"_s));
}

VELMORANTHIX_TEST_MAIN(CalculatorDraftTest)

} // namespace calculator_draft_test

#include "calculator_draft_test.moc"
