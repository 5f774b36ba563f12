/*
 * Checks the tolerant reading of a month's plan change log. Entries that lack an id, a date or a
 * time are dropped, while wrong or missing values in other fields turn into defaults or absent
 * values, so one bad entry does not cost the rest of the log. The helper change() gives a minimal
 * readable entry, and logOf() puts a list of them into a document and reads it with March 2025 as
 * the fallback month. Later cases check the sorting of changes, history and swap days, and the
 * totals that are computed when the document brings none.
 */
#include "core/models/plan_change_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace plan_change_models_test {

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// A change that is read: every other field may be missing or wrong.
Json change(const char *extra = "{}")
{
    Json c = parse(R"({"id":"c1","date":"2025-03-04","at":"2025-03-04T08:00:00Z"})");
    // Keys from the extra text replace the three basic ones, which lets the sorting cases set
    // their own id, date and time.
    c.update(parse(extra));
    return c;
}

// The changes are set after the extra text is parsed, so they win over a "changes" key in it.
// Unless the extra text names a valid year and month, the log belongs to March 2025.
PlanChanges logOf(const Json &changes, const char *extra = "{}")
{
    Json doc = parse(extra);
    doc["changes"] = changes;
    return PlanChanges::fromJson(doc, YearMonth(2025, 3));
}

} // namespace

// The reading functions named fromJsonOrNull return an empty result for input they cannot use; the
// cases check it before reading fields, or rely on input known to be readable.
class PlanChangeModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Entries that lack what they need are dropped; the rest are read.
    void badEntriesAreDropped_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("kept");
        QTest::newRow("complete") << R"({"id":"x","date":"2025-03-01","at":"2025-03-01T08:00:00Z"})" << true;
        // A numeric id is accepted and kept as text; changeDefaults shows 12 becoming "12".
        QTest::newRow("number id") << R"({"id":12,"date":"2025-03-01","at":"2025-03-01T08:00:00Z"})" << true;
        QTest::newRow("no id") << R"({"date":"2025-03-01","at":"2025-03-01T08:00:00Z"})" << false;
        QTest::newRow("null id") << R"({"id":null,"date":"2025-03-01","at":"2025-03-01T08:00:00Z"})" << false;
        // A month without a day is not a full date, so the entry cannot be placed and is dropped.
        QTest::newRow("bad date") << R"({"id":"x","date":"2025-03","at":"2025-03-01T08:00:00Z"})" << false;
        QTest::newRow("date as number") << R"({"id":"x","date":20250301,"at":"2025-03-01T08:00:00Z"})" << false;
        QTest::newRow("bad at") << R"({"id":"x","date":"2025-03-01","at":"gestern"})" << false;
        QTest::newRow("not an object") << R"("x")" << false;
        // Only id, date and at decide whether an entry is kept. With those three readable, wrong
        // kinds in the remaining fields do no harm.
        QTest::newRow("wrong kinds everywhere")
            << R"({"id":"x","date":"2025-03-01","at":"2025-03-01T08:00:00Z","user":"Anna","station":[1],
                  "kind":5,"status":{},"title":7,"before":"N","after":[],"deltaMinutes":"30","actor":"x",
                  "afterRelease":"true","comment":false,"swap":3,"timeOff":"y","sick":[],"refs":[],"history":{}})"
            << true;
    }
    void badEntriesAreDropped()
    {
        QFETCH(QString, entry);
        QFETCH(bool, kept);
        Json changes = Json::array();
        changes.push_back(Json::parse(entry.toStdString()));
        // A good change follows the tested entry, so the count is 2 when the entry is kept and 1
        // when it is dropped. It would be 0 if a bad entry took its neighbour with it.
        changes.push_back(change());
        const PlanChanges log = logOf(changes);
        QCOMPARE(log.changes.size(), kept ? 2 : 1);
    }

    void changeDefaults()
    {
        // Values of the wrong kind are not converted: the user id "4" as text gives 0 and the text
        // "true" gives false. A decimal number is cut, so 29.9 becomes 29, and a title of blanks
        // becomes empty.
        const auto c = PlanChange::fromJsonOrNull(change(R"({"id":12,"user":{"id":"4"},"deltaMinutes":29.9,
            "afterRelease":"true","title":"   ","kind":"TELEPORTED","refs":[1]})"));
        QVERIFY(c);
        QCOMPARE(c->id, QStringLiteral("12"));
        QCOMPARE(c->user.id, qint64(0));
        QCOMPARE(c->user.displayName, QString());
        QCOMPARE(c->deltaMinutes, qint64(29));
        QVERIFY(!c->afterRelease);
        QCOMPARE(c->title, QString());
        QCOMPARE(c->status, PlanChangeStatus::Applied);
        QCOMPARE(c->kind, PlanChangeKind::Unknown);
        QCOMPARE(c->actor.role, ActivityActorRole::System);
        QVERIFY(!c->actor.id);
        const Json out = c->toJson();
        QCOMPARE(out["kind"], Json("UNKNOWN"));
        // The refs value was a list, yet it is written as an object with its six keys set to null.
        // Comparing text also fixes the key order.
        QCOMPARE(out["refs"].dump(), std::string(R"({"planId":null,"year":null,"month":null,"swapId":null,)"
                                                 R"("timeOffRequestId":null,"sickReportId":null})"));
        QCOMPARE(out.size(), std::size_t(21));
        QCOMPARE(enumLabel(PlanChangeKind::Unknown), enumLabel(PlanChangeKind::Changed));

        // Spaces around a real title are kept; only a title of nothing but blanks is emptied.
        const auto titled = PlanChange::fromJsonOrNull(change(R"({"title":"  x ","deltaMinutes":-45,
            "actor":{"role":"BOSS"}})"));
        QCOMPARE(titled->title, QStringLiteral("  x "));
        QCOMPARE(titled->deltaMinutes, qint64(-45));
        // An unlisted role on a given actor reads as Employee, while a missing actor above reads
        // as System.
        QCOMPARE(titled->actor.role, ActivityActorRole::Employee);
    }

    void cellValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name"); // "-" for absent
        QTest::newRow("own time with both times") << R"({"start":"07:00","end":"15:30"})" << "-" << "07:00–15:30";
        // A range needs both times. With one missing, the general name for an own time is used.
        QTest::newRow("own time, one time missing") << R"({"start":"07:00"})" << "-" << "Eigene Zeit";
        // The code marks this as a shift and not an own time, so no name is made from the times.
        QTest::newRow("code without name") << R"({"code":"N","start":"07:00","end":"15:30"})" << "-" << "-";
        QTest::newRow("code with name") << R"({"code":"N","name":"Nacht"})" << "-" << "Nacht";
        QTest::newRow("label loses own-time prefix") << R"({"code":"X","label":"Eigene Zeit 07:00–15:00"})"
                                                     << "07:00–15:00" << "-";
        // Cutting the prefix here would leave nothing, so the label stays whole.
        QTest::newRow("label alone stays") << R"({"code":"X","label":"Eigene Zeit"})" << "Eigene Zeit" << "-";
    }
    void cellValues()
    {
        QFETCH(QString, json);
        QFETCH(QString, label);
        QFETCH(QString, name);
        const auto value = PlanCellValue::fromJsonOrNull(Json::parse(json.toStdString()));
        QVERIFY(value);
        QCOMPARE(value->label.value_or(QStringLiteral("-")), label);
        QCOMPARE(value->name.value_or(QStringLiteral("-")), name);
    }

    void cellValueKinds()
    {
        // A number is no category and "7:5" is no accepted time, so both fields are absent instead
        // of failing the value.
        const auto value = PlanCellValue::fromJsonOrNull(parse(R"({"code":"N","category":5,"start":"7:5"})"));
        QVERIFY(!value->category);
        QVERIFY(!value->start);
        const Json out = value->toJson();
        // The two minute fields differ when missing: the break stays null, the work time becomes
        // 0.
        QCOMPARE(out["breakMinutes"], Json(nullptr));
        QCOMPARE(out["workMinutes"], Json(0));
        QCOMPARE(out.size(), std::size_t(11));
        QVERIFY(!PlanCellValue::fromJsonOrNull(parse("[1]")));
        // Text that is not listed gives Unknown, while the number above gave no category at all.
        QCOMPARE(PlanCellValue::fromJsonOrNull(parse(R"({"category":"LATE"})"))->category,
                 std::optional(ShiftCategory::Unknown));
    }

    void timeOffAndSick()
    {
        // The account code URLAUB decides: it sets vacation to true against the stated false and
        // supplies the label. The unlisted kind RANGE becomes FullDay, and missing days count as
        // 1.
        const auto holiday = PlanChangeTimeOff::fromJsonOrNull(parse(R"({"accountCode":"URLAUB","vacation":false,
            "kind":"RANGE"})"));
        QCOMPARE(holiday->accountLabel, QStringLiteral("Urlaub"));
        QVERIFY(holiday->vacation);
        QCOMPARE(holiday->kind, TimeOffKind::FullDay);
        QCOMPARE(holiday->days, qint64(1));
        const auto other = PlanChangeTimeOff::fromJsonOrNull(parse(R"({"accountCode":"ZA","kind":"EARLY_END"})"));
        // An account other than vacation that brings no label of its own gets the label "NG".
        QCOMPARE(other->accountLabel, QStringLiteral("NG"));
        QCOMPARE(other->kind, TimeOffKind::EarlyEnd);
        QCOMPARE(other->toJson()["kind"], Json("EARLY_END"));
        QCOMPARE(PlanChangeSick::fromJsonOrNull(parse("{}"))->days, qint64(1));
        QVERIFY(!PlanChangeSwap::fromJsonOrNull(parse("null")));
    }

    void historyIsSortedAndKeepsItsKindText()
    {
        // The entry without a time is dropped. The other two are sorted by time, so the one given
        // last, of March 1, comes first.
        const auto c = PlanChange::fromJsonOrNull(change(R"({"history":[
            {"at":"2025-03-03T10:00:00Z","kind":"TELEPORTED","phase":"ARCHIVED","changeId":77},
            {"kind":"ENTERED"},
            {"at":"2025-03-01T10:00:00+02:00","kind":"ENTERED","phase":"IN_REVIEW"}]})"));
        QCOMPARE(c->history.size(), 2);
        QCOMPARE(c->history[0].kind, PlanChangeKind::Entered);
        QCOMPARE(c->history[0].phase, std::optional(PlanStatus::InReview));
        QCOMPARE(c->history[1].kind, PlanChangeKind::Unknown);
        QVERIFY(!c->history[1].phase);
        QCOMPARE(c->history[1].changeId, std::optional(QStringLiteral("77")));
        // A history entry writes back the kind text it was given, although it is read as Unknown.
        // A change itself writes "UNKNOWN" for the same text, as changeDefaults shows.
        QCOMPARE(c->history[1].toJson()["kind"], Json("TELEPORTED"));
        // 10:00 at +02:00 is 08:00 in UTC, and times are written in UTC with milliseconds.
        QCOMPARE(c->history[0].toJson()["at"], Json("2025-03-01T08:00:00.000Z"));
    }

    void logMonth_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::newRow("document month") << R"({"year":2024,"month":12})" << 2024 << 12;
        QTest::newRow("month 13") << R"({"year":2025,"month":13})" << 2025 << 3;
        // A bad month also discards the year: 2026 is not combined with the fallback month, and
        // the whole pair becomes March 2025.
        QTest::newRow("month 0") << R"({"year":2026,"month":0})" << 2025 << 3;
        QTest::newRow("year as text") << R"({"year":"2024","month":5})" << 2025 << 3;
        // The number is far beyond the range of a year, so the fallback month is taken.
        QTest::newRow("year beyond any month key") << R"({"year":1e12,"month":5})" << 2025 << 3;
        QTest::newRow("empty") << "{}" << 2025 << 3;
    }
    void logMonth()
    {
        QFETCH(QString, doc);
        const PlanChanges log = PlanChanges::fromJson(Json::parse(doc.toStdString()), YearMonth(2025, 3));
        QTEST(log.month.year(), "year");
        QTEST(log.month.month(), "month");
    }

    void emptyLog()
    {
        const PlanChanges log = PlanChanges::fromJson(Json::object(), YearMonth(2025, 3));
        QVERIFY(log.plans.isEmpty() && log.openRequests.isEmpty() && log.changes.isEmpty());
        QCOMPARE(log.stats, PlanChangeStats());
        QCOMPARE(log.toJson().dump(), std::string(R"({"year":2025,"month":3,"plans":[],"openRequests":[],)"
                                                  R"("changes":[],"stats":{"changes":0,"people":0,"afterRelease":0,"deltaMinutes":0}})"));
    }

    void changesSortedByDateThenTime()
    {
        Json changes = Json::array();
        // This change has the earliest time but the latest date, so it comes last only if the date
        // is compared first. The other two share a date and are ordered by time.
        changes.push_back(change(R"({"id":"late","date":"2025-03-05","at":"2025-03-01T09:00:00Z"})"));
        changes.push_back(change(R"({"id":"b","date":"2025-03-02","at":"2025-03-02T12:00:00Z"})"));
        changes.push_back(change(R"({"id":"a","date":"2025-03-02","at":"2025-03-02T07:00:00Z"})"));
        const auto log = logOf(changes);
        QCOMPARE(log.changes[0].id, QStringLiteral("a"));
        QCOMPARE(log.changes[1].id, QStringLiteral("b"));
        QCOMPARE(log.changes[2].id, QStringLiteral("late"));
    }

    void computedStats()
    {
        // The minutes add up to 60 + 30 + 7 = 97. A missing status and the unlisted text SOMETHING
        // count as applied, while REJECTED and the literal UNKNOWN add nothing. The last entry has
        // no date and is dropped, which leaves 5 changes.
        Json changes = Json::array();
        changes.push_back(change(R"({"user":{"id":4},"deltaMinutes":60,"status":"APPLIED"})"));
        changes.push_back(change(R"({"user":{"id":4},"deltaMinutes":30})"));
        changes.push_back(change(R"({"deltaMinutes":500,"status":"REJECTED","afterRelease":true})"));
        changes.push_back(change(R"({"deltaMinutes":7,"status":"SOMETHING"})"));
        changes.push_back(change(R"({"deltaMinutes":1000,"status":"UNKNOWN"})"));
        changes.push_back(parse(R"({"id":"dropped"})"));
        const auto stats = logOf(changes).stats;
        QCOMPARE(stats.changes, qint64(5));
        QCOMPARE(stats.people, qint64(2)); // user 4 and the unnamed id 0
        // The rejected change is the one marked afterRelease, so this count and the number of
        // changes include rejected ones.
        QCOMPARE(stats.afterRelease, qint64(1));
        QCOMPARE(stats.deltaMinutes, qint64(97));

        // With a stats object in the document, people is taken from it and the missing
        // deltaMinutes reads as 0, not as the computed 97. The number of changes is still 5.
        const auto partial = logOf(changes, R"({"stats":{"people":9}})").stats;
        QCOMPARE(partial.changes, qint64(5));
        QCOMPARE(partial.people, qint64(9));
        QCOMPARE(partial.deltaMinutes, qint64(0));
    }

    void plansAndOpenRequests()
    {
        // The plan without planId, the request without a date and the request without an id are
        // dropped. An unlisted status or a numeric releasedAt only leaves that field absent.
        const auto log = PlanChanges::fromJson(parse(R"({
            "plans":[{"station":{"id":1}},{"planId":3,"status":"DRAFT"},{"planId":4,"status":"RELEASED","releasedAt":5}],
            "openRequests":[{"id":"r1"},{"date":"2025-03-02"},{"id":9,"date":"2025-03-02","type":"GIFT",
                "swap":{"days":[{"date":"2025-03-09","before":{"duty":true},"after":{"duty":true}},
                                {"date":"2025-03-01","before":{"duty":true}},{"date":"nope"}]}}]})"),
                                               YearMonth(2025, 3));
        QCOMPARE(log.plans.size(), 2);
        QVERIFY(!log.plans[0].status);
        QCOMPARE(log.plans[1].status, std::optional(PlanStatus::Released));
        QVERIFY(!log.plans[1].releasedAt);
        QCOMPARE(log.openRequests.size(), 1);
        const PlanOpenRequest &request = log.openRequests[0];
        QCOMPARE(request.id, QStringLiteral("9"));
        QCOMPARE(request.type, PlanOpenRequestType::Unknown);
        QCOMPARE(request.swap->days.size(), 2);
        QCOMPARE(request.swap->days[0].date, QDate(2025, 3, 1));
        // Both remaining days have a duty before the swap, so both are given. Only March 9 has one
        // afterwards, so one is received.
        QCOMPARE(request.swap->gives().size(), 2);
        QCOMPARE(request.swap->gets().size(), 1);
        QCOMPARE(request.swap->gets()[0].date, QDate(2025, 3, 9));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(PlanChangeModelsTest)

} // namespace plan_change_models_test
#include "plan_change_models_test.moc"
