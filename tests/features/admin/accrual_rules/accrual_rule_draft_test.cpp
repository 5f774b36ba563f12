// The accrual rule draft: a new rule's checks, the amount bounds per mode, the
// trigger's own checks, reading a stored rule (and its duplicate), and the
// body it sends. Tables of cases throughout.

#include "features/admin/accrual_rules/accrual_rule_draft.h"

#include "core/models/json_utils.h"

#include "support/test_main.h"

#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>

namespace accrual_rule_draft_test {

using namespace Qt::StringLiterals;

namespace {

using W = StaffingWeekday;
using Edit = std::function<void(AccrualRuleDraft &)>;

// The month feeds create(), which starts a new rule on its first day, 2026-03-01. The date cases
// lean on that: 2026-02-28 is the last day before the start.
const YearMonth kMonth{2026, 3};

// Goes through fromJson() instead of filling fields, so a key that a case leaves out gets the
// DTO's own default. A rule without "amountMode", for example, is read as an amount per shift.
AccrualRuleDto ruleOf(const char *json)
{
    return AccrualRuleDto::fromJson(Json::parse(json));
}

// A valid new rule with a name, to which one edit is applied.
AccrualRuleDraft namedDraft(const Edit &edit = {})
{
    // With account type 4 set, the name is the one thing a fresh draft lacks. Once it is filled
    // in, validate() has nothing to report, and whatever a case finds comes from its own edit.
    AccrualRuleDraft draft = AccrualRuleDraft::create(4, kMonth);
    draft.name = u"Nachtgutschrift"_s;
    // The default argument is an empty std::function, which tests false; calling it would throw
    // std::bad_function_call.
    if (edit)
        edit(draft);
    return draft;
}

// "key: message" per entry, in order.
QStringList describe(const AccrualFieldErrors &errors)
{
    // The order of the entries is part of what the cases compare, so validate() reporting the same
    // messages in another sequence fails them.
    QStringList out;
    for (const auto &[key, message] : errors)
        out << key + u": "_s + message;
    return out;
}

} // namespace

class AccrualRuleDraftTest : public QObject {
    Q_OBJECT

private slots:
    // These defaults are what the later cases build on: a draft changed in one place is expected
    // to be valid everywhere else.
    void newDraftDefaults()
    {
        const AccrualRuleDraft draft = AccrualRuleDraft::create(4, kMonth);
        QCOMPARE(draft.trigger, AccrualTrigger::ShiftCategory);
        QCOMPARE(draft.categories, QSet<ShiftCategory>{ShiftCategory::Night});
        QCOMPARE(draft.windowStart, u"22:00"_s);
        QCOMPARE(draft.windowEnd, u"06:00"_s);
        QCOMPARE(draft.mode, AccrualAmountMode::PerShift);
        // The amount is worked out from the text of the current mode: the per-shift default "2:00"
        // gives 2 × 60 = 120 minutes.
        QCOMPARE(draft.amountValue(), std::optional<qint64>(120));
        QCOMPARE(draft.validFrom, std::optional<QDate>(QDate(2026, 3, 1)));
        QVERIFY(!draft.validUntil);
        QVERIFY(!draft.hasConditions());
        QVERIFY(!draft.sortOrder);
    }

    // A preview needs an account but no name, so validate(true) drops the name message and keeps
    // the one about the account. Without an account, saving reports both, name first.
    void newDraftValidation_data()
    {
        QTest::addColumn<std::optional<qint64>>("accountTypeId");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QStringList>("expected");
        const QString name = u"name: Bitte einen Namen eingeben."_s;
        const QString account = u"accountTypeId: Bitte ein Konto wählen."_s;
        QTest::newRow("with a type") << std::optional<qint64>(4) << false << QStringList{name};
        QTest::newRow("without a type") << std::optional<qint64>() << false << QStringList{name, account};
        QTest::newRow("preview with a type") << std::optional<qint64>(4) << true << QStringList{};
        QTest::newRow("preview without a type") << std::optional<qint64>() << true << QStringList{account};
    }
    void newDraftValidation()
    {
        QFETCH(std::optional<qint64>, accountTypeId);
        QFETCH(bool, preview);
        QFETCH(QStringList, expected);
        // The draft comes straight from create() and not from namedDraft(), because the missing
        // name is part of what is checked.
        QCOMPARE(describe(AccrualRuleDraft::create(accountTypeId, kMonth).validate(preview)), expected);
    }

    // Each mode is tried at its upper limit, just above it and at zero. The limits themselves are
    // valid: 24:00 is 1440 minutes and passes, 24:01 is 1441 and does not.
    void amountBounds_data()
    {
        QTest::addColumn<AccrualAmountMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // empty: valid
        using M = AccrualAmountMode;
        QTest::newRow("per duty at 24:00") << M::PerShift << u"24:00"_s << QString();
        QTest::newRow("per duty one above") << M::PerShift << u"24:01"_s << u"Höchstens 24:00 h je Dienst."_s;
        QTest::newRow("per duty 0:00") << M::PerShift << u"0:00"_s << u"Gutschrift muss größer als 0:00 h sein."_s;
        // Text that can't be read as a time gets the same message as zero; there is no separate
        // one for the format.
        QTest::newRow("per duty unreadable") << M::PerShift << u"zwei"_s << u"Gutschrift muss größer als 0:00 h sein."_s;
        QTest::newRow("per hour at 1:00") << M::PerHour << u"1:00"_s << QString();
        QTest::newRow("per hour one above") << M::PerHour << u"1:01"_s << u"Höchstens 1:00 h je Stunde."_s;
        QTest::newRow("per hour 0") << M::PerHour << u"0"_s << u"Gutschrift muss größer als 0:00 h sein."_s;
        // The surrounding spaces are deliberate: the text is trimmed before it is read as a
        // number.
        QTest::newRow("percent at 100") << M::Percent << u" 100 "_s << QString();
        QTest::newRow("percent one above") << M::Percent << u"101"_s << u"Höchstens 100 %."_s;
        QTest::newRow("percent 0") << M::Percent << u"0"_s << u"Prozentsatz muss größer als 0 sein."_s;
        // Only whole percentages are read. "12,5" counts as unreadable and so falls under the
        // message for zero, not under the one for the upper limit.
        QTest::newRow("percent a fraction") << M::Percent << u"12,5"_s << u"Prozentsatz muss größer als 0 sein."_s;
    }
    void amountBounds()
    {
        QFETCH(AccrualAmountMode, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The conditional picks the text member that belongs to the mode and assigns to it. The
        // other two keep their valid defaults, so a message can only stem from the text under
        // test. The edit runs inside namedDraft(), while the captured locals are still alive.
        const AccrualRuleDraft draft = namedDraft([&](AccrualRuleDraft &d) {
            d.mode = mode;
            (mode == AccrualAmountMode::PerShift ? d.perShift : mode == AccrualAmountMode::PerHour ? d.perHour : d.percent) = text;
        });
        // One key, "amountValue", serves all three modes although each has its own text member. A
        // valid amount must leave the whole list empty, not merely this key.
        QCOMPARE(describe(draft.validate()),
                 expected.isEmpty() ? QStringList{} : QStringList{u"amountValue: "_s + expected});
    }

    // Only the checks of the chosen trigger may run; input left behind under another trigger must
    // not block saving.
    void triggerChecks_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("window ignores empty categories and codes") << Edit([](AccrualRuleDraft &d) {
            d.trigger = AccrualTrigger::TimeWindow;
            d.categories.clear();
            d.codes.clear();
        }) << QStringList{};
        // The two times fail for different reasons: blank text counts as missing, while "25:99" is
        // present but no time of day and gets the hint on the format. Both are reported at once,
        // start before end.
        QTest::newRow("window without times") << Edit([](AccrualRuleDraft &d) {
            d.trigger = AccrualTrigger::TimeWindow;
            d.windowStart = u"  "_s;
            d.windowEnd = u"25:99"_s;
        }) << QStringList{u"windowStart: Beginn des Zeitfensters fehlt."_s,
                          u"windowEnd: Uhrzeit als HH:mm eingeben, z. B. 22:00."_s};
        QTest::newRow("no category") << Edit([](AccrualRuleDraft &d) { d.categories.clear(); })
                                     << QStringList{u"categories: Mindestens eine Dienstkategorie wählen."_s};
        // A category name that the client doesn't know still counts as a choice. Otherwise a
        // stored rule made up of such names alone could not be saved again.
        QTest::newRow("no category but an unknown wire") << Edit([](AccrualRuleDraft &d) {
            d.categories.clear();
            d.unknownCategories = {u"STANDBY"_s};
        }) << QStringList{};
        // Switching the trigger is enough to get the message, since create() leaves the codes
        // empty.
        QTest::newRow("no shift type") << Edit([](AccrualRuleDraft &d) { d.trigger = AccrualTrigger::ShiftTypes; })
                                       << QStringList{u"shiftTypeCodes: Mindestens eine Dienstart wählen."_s};
    }
    void triggerChecks()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(namedDraft(edit).validate()), expected);
    }

    // The conditions are optional, so these cases separate values that are allowed, such as zero,
    // from those that are unreadable or contradict one another.
    void conditionChecks_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        // Zero is valid for both fields, and a bare "0" is read just like "0:00".
        QTest::newRow("minimum 0 and cap 0") << Edit([](AccrualRuleDraft &d) {
            d.min = u"0:00"_s;
            d.cap = u"0"_s;
        }) << QStringList{};
        QTest::newRow("minimum at 24:00") << Edit([](AccrualRuleDraft &d) { d.min = u"24:00"_s; }) << QStringList{};
        QTest::newRow("minimum above 24:00") << Edit([](AccrualRuleDraft &d) { d.min = u"24:01"_s; })
                                             << QStringList{u"minMinutes: Mindestzeit höchstens 24:00 h."_s};
        // A negative minimum is treated as unreadable and answered with the format hint, unlike a
        // negative cap, which is read and then refused with a message of its own.
        QTest::newRow("minimum negative") << Edit([](AccrualRuleDraft &d) { d.min = u"-1:00"_s; })
                                          << QStringList{u"minMinutes: Bitte als h:mm eingeben, z. B. 6:00."_s};
        QTest::newRow("cap unreadable") << Edit([](AccrualRuleDraft &d) { d.cap = u"viel"_s; })
                                        << QStringList{u"monthlyCapMinutes: Bitte als h:mm eingeben, z. B. 20:00."_s};
        QTest::newRow("cap negative") << Edit([](AccrualRuleDraft &d) { d.cap = u"-5:00"_s; })
                                      << QStringList{u"monthlyCapMinutes: Obergrenze darf nicht negativ sein."_s};
        // The period includes its last day, so a rule valid for a single day is allowed.
        QTest::newRow("same day for both dates") << Edit([](AccrualRuleDraft &d) { d.validUntil = d.validFrom; })
                                                 << QStringList{};
        QTest::newRow("end before start") << Edit([](AccrualRuleDraft &d) { d.validUntil = QDate(2026, 2, 28); })
                                          << QStringList{u"validUntil: Ende liegt vor dem Beginn."_s};
        // copyWith() replaces just the weekdays; the month days and holidays keep the new draft's
        // values, under which an empty set of weekdays matches nothing.
        QTest::newRow("no weekday") << Edit([](AccrualRuleDraft &d) {
            d.days = d.days.copyWith({.weekdays = StaffingWeekdaySet()});
        }) << QStringList{u"weekdays: Mindestens einen Wochentag wählen."_s};
        // With holidays only, the weekdays don't decide, so the same empty set is valid here.
        QTest::newRow("no weekday, holidays only") << Edit([](AccrualRuleDraft &d) {
            d.days = StaffingDays(StaffingWeekdaySet(), StaffingMonthDays::All, StaffingHolidays::Only);
        }) << QStringList{};
    }
    void conditionChecks()
    {
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(namedDraft(edit).validate()), expected);
    }

    // Each mode has its own text, so switching back and forth loses no input and mixes no units:
    // "1:15" becomes 75 minutes per shift, while "40" stays 40 percent.
    void switchingModeKeepsEachText()
    {
        AccrualRuleDraft draft = namedDraft();
        draft.perShift = u"1:15"_s;
        draft.mode = AccrualAmountMode::Percent;
        draft.percent = u"40"_s;
        QCOMPARE(draft.amountValue(), std::optional<qint64>(40));
        draft.mode = AccrualAmountMode::PerShift;
        QCOMPARE(draft.amountValue(), std::optional<qint64>(75));
        draft.mode = AccrualAmountMode::Percent;
        QCOMPARE(draft.percent, u"40"_s);
        // The hourly text was not touched by either switch and still holds its default.
        QCOMPARE(draft.perHour, u"0:10"_s);
    }

    // All seven days are sent as null, meaning no restriction, rather than as a list of seven
    // names. A partial set goes out in week order from Monday, whatever order it was built in.
    void weekdaysSent_data()
    {
        QTest::addColumn<StaffingWeekdaySet>("weekdays");
        QTest::addColumn<QString>("expected");  // the JSON of "weekdays"
        QTest::newRow("all seven") << StaffingWeekdaySet::everyDay() << u"null"_s;
        QTest::newRow("Sunday and Monday") << StaffingWeekdaySet{W::Sun, W::Mon} << uR"(["MON","SUN"])"_s;
    }
    void weekdaysSent()
    {
        QFETCH(StaffingWeekdaySet, weekdays);
        QFETCH(QString, expected);
        const AccrualRuleDraft draft = namedDraft([&](AccrualRuleDraft &d) { d.days = d.days.copyWith({.weekdays = weekdays}); });
        // Comparing the dumped text lets one column hold both null and an array, and it checks the
        // order of the names too.
        QCOMPARE(QString::fromStdString(draft.toUpsert().toJson()["weekdays"].dump()), expected);
    }

    // One stored rule is read in two ways. Editing keeps its name, state and position; duplicating
    // adds "(Kopie)" to the name, switches the rule on and drops the position.
    void readsStoredRule_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("active");
        QTest::addColumn<std::optional<qint64>>("sortOrder");
        // The rule is inactive and has a position so that the copy has something to reset. Its 90
        // minutes must show as "1:30" in both cases.
        const QString inactive = uR"({"id":9,"name":"Nacht","accountTypeId":3,"active":false,"sortOrder":5,"categories":["NIGHT"],"amountValue":90})"_s;
        QTest::newRow("edited") << inactive << false << u"Nacht"_s << false << std::optional<qint64>(5);
        QTest::newRow("duplicated") << inactive << true << u"Nacht (Kopie)"_s << true << std::optional<qint64>();
    }
    void readsStoredRule()
    {
        QFETCH(QString, json);
        QFETCH(bool, copy);
        QFETCH(QString, name);
        QFETCH(bool, active);
        QFETCH(std::optional<qint64>, sortOrder);
        const AccrualRuleDraft draft = AccrualRuleDraft::of(ruleOf(json.toUtf8().constData()), copy);
        QCOMPARE(draft.name, name);
        QCOMPARE(draft.active, active);
        QCOMPARE(draft.sortOrder, sortOrder);
        QCOMPARE(draft.perShift, u"1:30"_s);
        // A rule without window times shows the defaults.
        QCOMPARE(draft.windowStart, u"22:00"_s);
        QCOMPARE(draft.windowEnd, u"06:00"_s);
        const Json sent = draft.toUpsert().toJson();
        // A missing position must leave the key out of the body altogether; sending null would not
        // pass.
        QCOMPARE(sent.contains("sortOrder"), sortOrder.has_value());
    }

    // The stored amount goes only into the text of the rule's own mode. The other two show the
    // defaults of a new rule, ready for a switch of mode.
    void percentRuleKeepsOtherDefaults()
    {
        const AccrualRuleDraft draft = AccrualRuleDraft::of(
            ruleOf(R"({"id":1,"name":"Zuschlag","accountTypeId":3,"amountMode":"PERCENT","amountValue":30,
                       "minMinutes":360,"monthlyCapMinutes":1200,"weekdays":["SAT","SUN","XYZ"],"holidays":"ONLY"})"),
            false);
        QCOMPARE(draft.percent, u"30"_s);
        QCOMPARE(draft.perShift, u"2:00"_s);
        QCOMPARE(draft.perHour, u"0:10"_s);
        // Minutes become text and must come back unchanged: 360 shows as "6:00" and 1200 as
        // "20:00", and toUpsert() returns 360 and 1200 again.
        QCOMPARE(draft.min, u"6:00"_s);
        QCOMPARE(draft.cap, u"20:00"_s);
        // The unknown weekday "XYZ" is dropped, unlike unknown categories and qualifications,
        // which are kept.
        QCOMPARE(draft.days, StaffingDays({W::Sat, W::Sun}, StaffingMonthDays::All, StaffingHolidays::Only));
        QVERIFY(draft.hasConditions());
        const AccrualRuleUpsert upsert = draft.toUpsert();
        QCOMPARE(upsert.minMinutes, std::optional<qint64>(360));
        QCOMPARE(upsert.monthlyCapMinutes, std::optional<qint64>(1200));
    }

    void unknownWiresAndAllCategoriesRoundTrip()
    {
        // Absences and free days have no chip in the editor but must survive an edit.
        const AccrualRuleDraft draft = AccrualRuleDraft::of(
            ruleOf(R"({"id":1,"name":"Alles","accountTypeId":3,"amountValue":120,
                       "categories":["FREE","STANDBY","ABSENCE","NIGHT"],
                       "qualifications":["PA","ROBOT","DGKP"]})"),
            false);
        QCOMPARE(describe(draft.validate()), QStringList{});
        const AccrualRuleUpsert upsert = draft.toUpsert();
        // The typed list holds the known categories only, in a fixed order and not in the stored
        // one. "STANDBY" travels separately and shows up again in the JSON.
        QCOMPARE(upsert.categories, (QList<ShiftCategory>{ShiftCategory::Night, ShiftCategory::Absence, ShiftCategory::Free}));
        const Json sent = upsert.toJson();
        // Unknown names follow the known ones, so "STANDBY" moves from second place to last.
        QCOMPARE(QString::fromStdString(sent["categories"].dump()), uR"(["NIGHT","ABSENCE","FREE","STANDBY"])"_s);
        QCOMPARE(QString::fromStdString(sent["qualifications"].dump()), uR"(["DGKP","PA","ROBOT"])"_s);
    }

    // Neither category can be picked in the editor, yet together they satisfy the check for at
    // least one category and are sent back as they came.
    void onlyAbsenceAndFreeStillSendsThem()
    {
        const AccrualRuleDraft draft = AccrualRuleDraft::of(
            ruleOf(R"({"id":1,"name":"Frei","accountTypeId":3,"amountValue":60,"categories":["ABSENCE","FREE"]})"), false);
        QCOMPARE(describe(draft.validate()), QStringList{});
        QCOMPARE(QString::fromStdString(draft.toUpsert().toJson()["categories"].dump()), uR"(["ABSENCE","FREE"])"_s);
    }

    void unreadableWindowSendsNullTimes()
    {
        // The draft is invalid on purpose. A body can be built without validate() having passed,
        // so the conversion must cope with unreadable text.
        const AccrualRuleDraft draft = namedDraft([](AccrualRuleDraft &d) {
            d.trigger = AccrualTrigger::TimeWindow;
            d.windowStart = u"spät"_s;
        });
        const Json sent = draft.toUpsert().toJson();
        // The unreadable start is sent as null under its key, and the readable end beside it is
        // unaffected.
        QVERIFY(sent["windowStart"].is_null());
        QCOMPARE(QString::fromStdString(sent["windowEnd"].dump()), uR"("06:00")"_s);
    }

    // The server gets the keys of the chosen trigger only. The other triggers' keys must be
    // absent, not null, even where the draft still holds values for them.
    void jsonKeysPerTrigger_data()
    {
        QTest::addColumn<AccrualTrigger>("trigger");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("category") << AccrualTrigger::ShiftCategory << QStringList{u"categories"_s}
                                  << QStringList{u"shiftTypeCodes"_s, u"windowStart"_s, u"windowEnd"_s};
        QTest::newRow("shift types") << AccrualTrigger::ShiftTypes << QStringList{u"shiftTypeCodes"_s}
                                     << QStringList{u"categories"_s, u"windowStart"_s, u"windowEnd"_s};
        QTest::newRow("window") << AccrualTrigger::TimeWindow << QStringList{u"windowStart"_s, u"windowEnd"_s}
                                << QStringList{u"categories"_s, u"shiftTypeCodes"_s};
    }
    void jsonKeysPerTrigger()
    {
        QFETCH(AccrualTrigger, trigger);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Codes are filled in for every trigger, and categories and times have defaults, so the
        // checks for absent keys face a draft that has something to leak.
        const AccrualRuleDraft draft = namedDraft([&](AccrualRuleDraft &d) {
            d.trigger = trigger;
            d.codes = {u"N2"_s, u"N1"_s};
        });
        const Json sent = draft.toUpsert().toJson();
        for (const QString &key : present)
            QVERIFY2(sent.contains(key.toStdString()), qPrintable(key));
        for (const QString &key : absent)
            QVERIFY2(!sent.contains(key.toStdString()), qPrintable(key));
        // The codes live in an unordered QSet, so the body has to sort them to be the same on each
        // run: N2 and N1 go in, N1 and N2 come out.
        if (trigger == AccrualTrigger::ShiftTypes)
            QCOMPARE(QString::fromStdString(sent["shiftTypeCodes"].dump()), uR"(["N1","N2"])"_s);
    }
};

VELMORANTHIX_TEST_MAIN(AccrualRuleDraftTest)

} // namespace accrual_rule_draft_test
#include "accrual_rule_draft_test.moc"
