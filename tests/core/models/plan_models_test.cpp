/*
 * Checks the month plan: reading it from JSON, looking up cells, the order in which people write,
 * and applying the answer to a saved change. Cases build a plan with planWith, which lays a few
 * keys over a minimal plan in the WRITING status, and then ask it questions or derive a new plan
 * from it. Lookups build their index on first use and copies start without one. Applying a change
 * returns a new plan with the version and validation of the answer and leaves the held plan as it
 * was. The order of entries often matters, so many cases compare whole id lists.
 */
#include "core/models/plan_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace plan_models_test {

namespace {
// Both days lie in March 2025, the month of the plan from planBase.
const QDate kMar3(2025, 3, 3);
const QDate kMar4(2025, 3, 4);

// Holds no lists, version or validation, so reading it shows their defaults. The writer cases rely
// on the status WRITING: in IN_REVIEW nobody counts as the current writer.
Json planBase()
{
    return jsonOf(R"({"id": 1, "stationId": 7, "year": 2025, "month": 3, "status": "WRITING"})");
}

// The shift type is set for every assignment made this way, so none of them is read as an own
// time. Sick and time-off marks are missing and are added by the cases that need them.
Json assignmentJson(qint64 id, qint64 userId, const char *date, const char *code = "T")
{
    return Json{{"id", id}, {"userId", userId}, {"date", date}, {"shiftTypeId", 1}, {"code", code}};
}

// The keys group and completedAt are added only when wanted, so a plain turn tests missing keys
// and not null values. The name is made from the id: user 3 becomes "P3".
Json turnJson(qint64 userId, qint64 position, std::optional<qint64> group = std::nullopt, bool completed = false)
{
    Json turn{{"userId", userId}, {"displayName", "P" + std::to_string(userId)}, {"position", position}};
    if (group)
        turn["group"] = *group;
    if (completed)
        turn["completedAt"] = "2025-02-03T10:00:00Z";
    return turn;
}

// A key given here replaces the one in the minimal plan. The pairs of an initializer list are
// const, so the values are copied, not moved, into the document.
MonthPlanDto planWith(std::initializer_list<std::pair<const char *, Json>> keys)
{
    Json json = planBase();
    for (const auto &[key, value] : keys)
        json[key] = value;
    return MonthPlanDto::fromJson(json);
}

// The ids come in list order, so comparing the result also checks where a changed assignment ends
// up.
QList<qint64> assignmentIds(const MonthPlanDto &plan)
{
    QList<qint64> ids;
    for (const auto &a : plan.assignments())
        ids.push_back(a.id);
    return ids;
}

QList<qint64> markerIds(const MonthPlanDto &plan)
{
    QList<qint64> ids;
    for (const auto &m : plan.timeOffRequests())
        ids.push_back(m.requestId);
    return ids;
}

// Without an assignment the answer holds an explicit null, which is how a deleted cell is
// reported. The validation object is empty but has to be there, because an answer without one is
// refused.
AssignmentChangeResponse changeAnswer(std::optional<Json> assignment, qint64 version = 9)
{
    Json json{{"planVersion", version}, {"validation", Json::object()}};
    json["assignment"] = assignment ? *assignment : Json(nullptr);
    return AssignmentChangeResponse::fromJson(json);
}
} // namespace

// Cases with rows take them from the slot with the same name plus _data. Enums are often passed as
// int, which saves declaring them as metatypes for QFETCH.
class PlanModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- Reading the plan ---------------------------------------------------

    void planDefaults()
    {
        const auto plan = MonthPlanDto::fromJson(planBase());
        QCOMPARE(plan.version(), qint64(0));
        QCOMPARE(plan.workingDays(), qint64(0));
        QCOMPARE(plan.stationName(), QString());
        QCOMPARE(plan.validation().summary().violations, qint64(0));
        QVERIFY(plan.validation().findings().isEmpty());
        QCOMPARE(plan.yearMonth(), YearMonth(2025, 3));
        const Json j = plan.toJson();
        // A plan without validation still writes a full one, with every count at 0 and empty
        // lists, so readers of the output find the same shape each time.
        QCOMPARE(j["validation"], jsonOf(R"({"summary": {"violations": 0, "warnings": 0, "unclear": 0, "infos": 0},
                                             "findings": [], "employeeSummaries": [], "daySummaries": []})"));
        // The keys keep a fixed order. For a plan without the pool and market lists it runs from
        // id to sickDays.
        QCOMPARE(j.items().begin().key(), std::string("id"));
        QCOMPARE((--j.end()).key(), std::string("sickDays"));
        QVERIFY(modelErrorOf([] { return MonthPlanDto::fromJson(withKey(planBase(), "status", std::nullopt)); }));
        // A missing validation is filled in, but one of the wrong kind fails the whole plan. The
        // status has no default at all.
        QVERIFY(modelErrorOf([] { return MonthPlanDto::fromJson(withKey(planBase(), "validation", Json(3))); }));
    }

    // The writers come from the list if that key is present, otherwise from the single id. An
    // empty list is still present, so id 17 in that row is ignored.
    void currentWriterIds_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("derived from the single id") << R"({"currentWriterUserId": 17})" << false << QList<qint64>{17};
        QTest::newRow("neither") << R"({})" << false << QList<qint64>{};
        QTest::newRow("empty list wins over the single id")
            << R"({"currentWriterUserId": 17, "currentWriterUserIds": []})" << false << QList<qint64>{};
        QTest::newRow("decimals truncated") << R"({"currentWriterUserIds": [3.9, 4]})" << false
                                            << QList<qint64>{3, 4};
        // Elements are not skipped: one null or text element fails the reading of the whole plan,
        // while a decimal such as 3.9 is cut to 3.
        QTest::newRow("null element") << R"({"currentWriterUserIds": [null]})" << true << QList<qint64>{};
        QTest::newRow("text element") << R"({"currentWriterUserIds": ["3"]})" << true << QList<qint64>{};
    }
    void currentWriterIds()
    {
        QFETCH(QString, extra);
        QFETCH(bool, fails);
        QFETCH(QList<qint64>, expected);
        Json json = planBase();
        json.update(Json::parse(extra.toStdString()));
        // This first reading only finds out whether an error is raised. The plan is read again
        // below when none is expected, so a row that must fail never reaches the comparisons.
        const auto error = modelErrorOf([&] { return MonthPlanDto::fromJson(json); });
        QCOMPARE(error.has_value(), fails);
        if (!fails) {
            const auto plan = MonthPlanDto::fromJson(json);
            QCOMPARE(plan.currentWriterUserIds(), expected);
            // Reading the written plan again must give the same ids. For the empty list this means
            // that it must not turn back into the single id.
            QCOMPARE(MonthPlanDto::fromJson(plan.toJson()).currentWriterUserIds(), expected);
        }
    }

    // The flag depends on whether both keys are present, not on their content: null counts as
    // present and is read as an empty list.
    void poolAndMarketInclusion_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("included");
        QTest::addColumn<int>("poolDuties");
        QTest::newRow("both, one null") << R"({"poolDuties": null, "openMarketOffers": []})" << true << 0;
        // With one key missing the duty is still read, but the flag is false and toJson writes
        // neither list, so the duty does not survive a round trip.
        QTest::newRow("only pool duties")
            << R"({"poolDuties": [{"id": 1, "poolPersonId": 2, "date": "2025-03-03"}]})" << false << 1;
        QTest::newRow("neither") << R"({})" << false << 0;
    }
    void poolAndMarketInclusion()
    {
        QFETCH(QString, extra);
        QFETCH(bool, included);
        QFETCH(int, poolDuties);
        Json json = planBase();
        json.update(Json::parse(extra.toStdString()));
        const auto plan = MonthPlanDto::fromJson(json);
        QCOMPARE(plan.includesPoolAndMarket(), included);
        QCOMPARE(plan.poolDuties().size(), poolDuties);
        const Json j = plan.toJson();
        QCOMPARE(j.contains("poolDuties"), included);
        QCOMPARE(j.contains("openMarketOffers"), included);
        // A list that was read as null is written back as an empty array.
        if (included)
            QCOMPARE(j["poolDuties"], Json::array());
        QCOMPARE(MonthPlanDto::fromJson(j).includesPoolAndMarket(), included);
    }

    void embeddedRecords()
    {
        const auto e = PlanEmployeeDto::fromJson(jsonOf(R"({"userId": 3, "displayName": "Anna", "gender": "FEMALE"})"));
        QCOMPARE(e.role, StationRole::Employee);
        const Json ej = e.toJson();
        // An absent color is left out of the output, while the other absent values of an employee,
        // such as qualification, are written as null.
        QVERIFY(!ej.contains("color"));
        QCOMPARE(ej, jsonOf(R"({"userId": 3, "displayName": "Anna", "qualification": null, "weeklyMinutes": null,
                                "targetMinutes": null, "writingPosition": null, "role": "EMPLOYEE", "gender": "FEMALE"})"));
        // An unlisted gender raises an error, also for an employee inside a plan.
        QVERIFY(modelErrorOf(
            [] { return PlanEmployeeDto::fromJson(jsonOf(R"({"userId": 3, "displayName": "A", "gender": "X"})")); }));

        const auto t = WritingTurnDto::fromJson(jsonOf(R"({"userId": 3, "displayName": "Anna", "position": 2})"));
        QCOMPARE(t.toJson(), jsonOf(R"({"userId": 3, "displayName": "Anna", "position": 2, "completedAt": null,
                                        "skipped": false, "gender": null, "group": null, "groupName": null})"));

        // The comment alone is not enough: without the time the acknowledgement is refused.
        QVERIFY(modelErrorOf([] { return ReleaseAcknowledgementDto::fromJson(jsonOf(R"({"comment": "ok"})")); }));
        const auto ack = ReleaseAcknowledgementDto::fromJson(jsonOf(R"({"at": "2025-03-01T12:00:00+01:00"})"));
        // Noon at +01:00 is 11:00 in UTC, the form in which times are written.
        QCOMPARE(ack.toJson()["at"], Json("2025-03-01T11:00:00.000Z"));

        // If custom is missing it follows from the shift type: no type means true, type 5 means
        // false. A stated value wins, so the last offer is false although it has no type.
        QCOMPARE(MarketOfferMarkerDto::fromJson(jsonOf(R"({"id": 1, "date": "2025-03-03"})")).custom, true);
        QCOMPARE(MarketOfferMarkerDto::fromJson(jsonOf(R"({"id": 1, "date": "2025-03-03", "shiftTypeId": 5})")).custom,
                 false);
        QCOMPARE(MarketOfferMarkerDto::fromJson(jsonOf(R"({"id": 1, "date": "2025-03-03", "custom": false})")).custom,
                 false);
    }

    // --- Assignments and markers ------------------------------------------------

    void assignmentLabel_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("label");
        QTest::newRow("own times") << R"({"startTime": "07:00", "endTime": "13:30"})" << true
                                   << QStringLiteral("07:00–13:30");
        // With the end missing no range can be built, so the label is empty and not half a range.
        QTest::newRow("own time start only") << R"({"startTime": "07:00"})" << true << "";
        QTest::newRow("own time stored label") << R"({"startTime": "07:00", "endTime": "13:30", "label": "Kurs"})"
                                               << true << "Kurs";
        QTest::newRow("code over label") << R"({"shiftTypeId": 12, "code": "T", "label": "Tag"})" << false << "T";
        QTest::newRow("label without code") << R"({"shiftTypeId": 12, "label": "Tag"})" << false << "Tag";
        QTest::newRow("neither") << R"({"shiftTypeId": 12})" << false << "";
        // A stated custom flag wins over the shift type, and the entry is then labelled like an
        // own time.
        QTest::newRow("explicit custom with shift type") << R"({"shiftTypeId": 12, "custom": true, "label": "X"})"
                                                         << true << "X";
    }
    void assignmentLabel()
    {
        QFETCH(QString, json);
        QFETCH(bool, custom);
        QFETCH(QString, label);
        Json object = Json::parse(json.toStdString());
        // Adds the keys an assignment cannot be read without, so the rows state only what affects
        // the label.
        object.update(jsonOf(R"({"id": 1, "userId": 2, "date": "2025-03-03"})"));
        const auto a = AssignmentDto::fromJson(object);
        QCOMPARE(a.custom, custom);
        QCOMPARE(a.label(), label);
        const Json j = a.toJson();
        // The number of keys is the same for every row, so absent values are written too.
        QCOMPARE(j.size(), size_t(21));
        // The output holds the computed label, not the stored one: the row with code "T" and label
        // "Tag" writes "T".
        QCOMPARE(j["label"], Json(label.toStdString()));
    }

    // Only an own time gets its category from its times, and only if both are there. A shift type
    // without a category stays without one, even at 22:00 to 06:00.
    void assignmentEffectiveCategory_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<ShiftCategory>>("expected");
        QTest::newRow("own night times") << R"({"startTime": "22:00", "endTime": "06:00"})"
                                         << std::optional<ShiftCategory>(ShiftCategory::Night);
        QTest::newRow("own day times") << R"({"startTime": "07:00", "endTime": "15:00"})"
                                       << std::optional<ShiftCategory>(ShiftCategory::Day);
        // A stored category wins over the times, which alone would give Night.
        QTest::newRow("stored category kept") << R"({"startTime": "22:00", "endTime": "06:00", "category": "ON_CALL"})"
                                              << std::optional<ShiftCategory>(ShiftCategory::OnCall);
        // Text that is not listed stays Unknown and is not replaced by a guess from the times.
        QTest::newRow("unknown text stays unknown") << R"({"shiftTypeId": 1, "category": "EVENING"})"
                                                    << std::optional<ShiftCategory>(ShiftCategory::Unknown);
        QTest::newRow("shift type without category") << R"({"shiftTypeId": 1, "startTime": "22:00", "endTime": "06:00"})"
                                                     << std::optional<ShiftCategory>();
        QTest::newRow("own time without end") << R"({"startTime": "22:00"})" << std::optional<ShiftCategory>();
    }
    void assignmentEffectiveCategory()
    {
        QFETCH(QString, json);
        QFETCH(std::optional<ShiftCategory>, expected);
        Json object = Json::parse(json.toStdString());
        object.update(jsonOf(R"({"id": 1, "userId": 2, "date": "2025-03-03"})"));
        QCOMPARE(AssignmentDto::fromJson(object).effectiveCategory(), expected);
    }

    void assignmentDefaultsAndRoundTrip()
    {
        const auto a = AssignmentDto::fromJson(jsonOf(R"({"id": 1, "userId": 2, "date": "2025-03-03"})"));
        QCOMPARE(a.breakMinutes, qint64(0));
        QCOMPARE(a.workMinutes, qint64(0));
        QVERIFY(!a.overridden && !a.additional && !a.outOfTurn && !a.changedAfterRelease);
        // Fills the optional parts, nested marks included, with values that agree: 19:00 to 07:00
        // is 720 minutes, less a 30 minute break gives 690. The round trip then compares two
        // written forms.
        const auto full = AssignmentDto::fromJson(jsonOf(R"({"id": 1, "userId": 2, "date": "2025-03-03",
            "shiftTypeId": 4, "code": "N", "category": "NIGHT", "startTime": "19:00", "endTime": "07:00",
            "breakMinutes": 30, "workMinutes": 690, "note": "x", "updatedBy": {"id": 9, "displayName": "Lea"},
            "updatedAt": "2025-03-01T08:00:00.000Z", "sick": {"reportId": 55},
            "timeOff": {"requestId": 3, "userId": 2, "date": "2025-03-03", "kind": "EARLY_END",
                        "status": "APPROVED", "newEnd": "05:00"}})"));
        QCOMPARE(AssignmentDto::fromJson(full.toJson()).toJson(), full.toJson());
        QCOMPARE(full.sick, SickMarkDto{55});
        QVERIFY(modelErrorOf([] { return AssignmentDto::fromJson(jsonOf(R"({"id": 1, "userId": 2})")); }));
        // A sick mark has to be an object. A plain number is refused and fails the assignment, it
        // is not taken as the report id.
        QVERIFY(modelErrorOf(
            [] { return AssignmentDto::fromJson(jsonOf(R"({"id": 1, "userId": 2, "date": "2025-03-03", "sick": 5})")); }));
    }

    void assignmentUpsertBody()
    {
        // The values are given by position: user, day, shift type, start, end, break, additional,
        // note. Reordering the members would shift them, and the expected JSON would then no
        // longer match.
        AssignmentUpsert own{2, kMar3, std::nullopt, LocalTime(7, 0), LocalTime(13, 0), std::nullopt, false,
                             QStringLiteral("Kurs")};
        QCOMPARE(own.toJson(), jsonOf(R"({"userId": 2, "date": "2025-03-03", "shiftTypeId": null, "startTime": "07:00",
                                          "endTime": "13:00", "breakMinutes": null, "additional": false, "note": "Kurs"})"));
        AssignmentUpsert typed{2, kMar3, 4, std::nullopt, std::nullopt, 15, true, std::nullopt};
        // The break is written as given. Missing times appear as null, so the body has the same
        // keys for an own time and for a shift.
        QCOMPARE(typed.toJson()["breakMinutes"], Json(15));
        QCOMPARE(typed.toJson()["startTime"], Json(nullptr));
    }

    void timeOffMarker()
    {
        const auto m = TimeOffMarkerDto::fromJson(
            jsonOf(R"({"requestId": 1, "userId": 2, "date": "2025-03-03", "kind": "EARLY_END", "status": "NEW"})"));
        // Neither a label nor an account is given, so the general label "NG" is used.
        QCOMPARE(m.label, QStringLiteral("NG"));
        QCOMPARE(m.minutes, qint64(0));
        QVERIFY(!m.newEnd);
        // The unlisted status NEW reads as Withdrawn, so a marker with a status unknown to this
        // code does not count as requested or approved.
        QCOMPARE(m.status, TimeOffStatus::Withdrawn);
        // An unlisted kind becomes FullDay, so the marker then stands for the whole day.
        QCOMPARE(TimeOffMarkerDto::fromJson(jsonOf(R"({"requestId": 1, "userId": 2, "date": "2025-03-03",
                                                       "kind": "HALF_DAY"})")).kind,
                 TimeOffKind::FullDay);
        QVERIFY(!m.isVacation());
        auto vacation = m;
        // The account code is compared exactly, upper and lower case included: "URLAUB" is
        // vacation, "Urlaub" is not.
        vacation.accountTypeCode = QStringLiteral("URLAUB");
        QVERIFY(vacation.isVacation());
        vacation.accountTypeCode = QStringLiteral("Urlaub");
        QVERIFY(!vacation.isVacation());
        const auto full = TimeOffMarkerDto::fromJson(jsonOf(R"({"requestId": 1, "userId": 2, "date": "2025-03-03",
            "kind": "EARLY_END", "status": "APPROVED", "minutes": 90, "newEnd": "13:30", "label": "ZA",
            "stationId": 7, "accountTypeCode": "ZA"})"));
        QCOMPARE(TimeOffMarkerDto::fromJson(full.toJson()).toJson(), full.toJson());
        QCOMPARE(full.toJson().size(), size_t(10));
        QVERIFY(modelErrorOf([] { return TimeOffMarkerDto::fromJson(jsonOf(R"({"requestId": 1, "userId": 2})")); }));
    }

    // --- Lookups ------------------------------------------------------------

    void laterEntriesWin()
    {
        // Each list holds two entries for the same cell or the same shift type id. The lookups
        // return the later one, as happens when an index is filled in list order and later entries
        // overwrite earlier ones.
        const auto plan = planWith({
            {"assignments", Json::array({assignmentJson(1, 42, "2025-03-03", "T"), assignmentJson(2, 42, "2025-03-03", "N")})},
            {"timeOffRequests",
             jsonOf(R"([{"requestId": 1, "userId": 42, "date": "2025-03-04"}, {"requestId": 2, "userId": 42, "date": "2025-03-04"}])")},
            {"sickDays", jsonOf(R"([{"userId": 43, "date": "2025-03-03", "reportId": 1}, {"userId": 43, "date": "2025-03-03", "reportId": 2}])")},
            {"shiftTypes", jsonOf(R"([{"id": 5, "stationId": 7, "code": "A", "name": "A", "color": "grau"},
                                      {"id": 5, "stationId": 7, "code": "B", "name": "B", "color": "grau"}])")},
        });
        // Reading a plan builds no index. The first lookup does, even though the plan is const, so
        // a const plan changes its inner state when it is asked.
        QVERIFY(!plan.isAssignmentIndexBuilt());
        QCOMPARE(plan.assignmentFor(42, kMar3)->id, qint64(2));
        QVERIFY(plan.isAssignmentIndexBuilt());
        QVERIFY(!plan.assignmentFor(42, kMar4));
        QCOMPARE(plan.timeOffFor(42, kMar4)->requestId, qint64(2));
        // The later of the two reports for this cell is the one returned.
        QCOMPARE(plan.sickReportIdFor(43, kMar3), std::optional<qint64>(2));
        QVERIFY(plan.isSick(43, kMar3));
        QVERIFY(!plan.isSick(42, kMar3));
        QCOMPARE(plan.shiftTypeById(5)->code, QStringLiteral("B"));
        QVERIFY(!plan.shiftTypeById(6));
    }

    void planListAndAssignmentMarksPrecedence()
    {
        // The first cell has marks both in the assignment and in the lists of the plan, with
        // different ids, so the result shows which source wins. The second cell has only the mark
        // of its assignment.
        Json assignment = assignmentJson(1, 42, "2025-03-03");
        assignment["timeOff"] = jsonOf(R"({"requestId": 77, "userId": 42, "date": "2025-03-03"})");
        assignment["sick"] = jsonOf(R"({"reportId": 55})");
        Json other = assignmentJson(2, 42, "2025-03-04");
        other["timeOff"] = jsonOf(R"({"requestId": 78, "userId": 42, "date": "2025-03-04"})");
        const auto plan = planWith({
            {"assignments", Json::array({assignment, other})},
            {"timeOffRequests", jsonOf(R"([{"requestId": 5, "userId": 42, "date": "2025-03-03"}])")},
            {"sickDays", jsonOf(R"([{"userId": 42, "date": "2025-03-03", "reportId": 66}])")},
        });
        // The plan's time-off list wins; the assignment's own sick mark wins.
        QCOMPARE(plan.timeOffFor(42, kMar3)->requestId, qint64(5));
        // The list has no entry for this cell, so the lookup falls back to the mark inside the
        // assignment.
        QCOMPARE(plan.timeOffFor(42, kMar4)->requestId, qint64(78));
        QCOMPARE(plan.sickReportIdFor(42, kMar3), std::optional<qint64>(55));
        QVERIFY(!plan.timeOffFor(43, kMar3));
    }

    void shiftTypeByNoneBuildsNothing()
    {
        const auto plan = planWith({{"shiftTypes", jsonOf(R"([{"id": 5, "stationId": 7, "code": "A", "name": "A", "color": "grau"}])")}});
        // Without an id there is nothing to look up, so the call returns before the index is
        // built. The second lookup shows that a real id does build it.
        QVERIFY(!plan.shiftTypeById(std::nullopt));
        QVERIFY(!plan.isShiftTypeIndexBuilt());
        QVERIFY(plan.shiftTypeById(5));
        QVERIFY(plan.isShiftTypeIndexBuilt());
    }

    void copiesStartWithoutIndexes()
    {
        const auto plan = planWith({{"assignments", Json::array({assignmentJson(1, 42, "2025-03-03")})}});
        // Builds the index in the original first; otherwise the check on the copy below would
        // prove nothing.
        QVERIFY(plan.assignmentFor(42, kMar3));
        const MonthPlanDto copy = plan; // NOLINT(performance-unnecessary-copy-initialization)
        QVERIFY(!copy.isAssignmentIndexBuilt());
        QCOMPARE(copy.assignmentFor(42, kMar3)->id, qint64(1));
        // The copy's lookups point into the copy, not into the original.
        QCOMPARE(copy.assignmentFor(42, kMar3), &copy.assignments().first());
        // A plan made by copyWith also starts without an index, although the assignments
        // themselves are carried over.
        const auto patched = plan.copyWith(ValidationDto(), 3);
        QVERIFY(!patched.isAssignmentIndexBuilt());
    }

    void cellKeyText()
    {
        // The text form joins the user id and the ISO date with a bar.
        QCOMPARE((CellKey{42, kMar3}).toString(), QStringLiteral("42|2025-03-03"));
        QVERIFY((CellKey{42, kMar3}) == (CellKey{42, QDate(2025, 3, 3)}));
        // Equal keys made apart hash alike; a key of another day or person does not compare equal.
        QCOMPARE(qHash(CellKey{42, kMar3}), qHash(CellKey{42, QDate::fromString(QStringLiteral("2025-03-03"), Qt::ISODate)}));
        QVERIFY(!((CellKey{42, kMar3}) == (CellKey{42, kMar3.addDays(1)})));
        QVERIFY(!((CellKey{42, kMar3}) == (CellKey{43, kMar3})));
    }

    void dayLookups()
    {
        // Swaps are found for either side, requester or target. On March 3 person 42 is in swaps 1
        // and 2 but not in 3, which gives 2; on March 4 only swap 2 is left.
        const auto plan = planWith({
            {"openSwaps", jsonOf(R"([{"id": 1, "status": "PENDING", "requesterId": 42, "targetId": 43, "dates": ["2025-03-03"]},
                                    {"id": 2, "status": "PENDING", "requesterId": 44, "targetId": 42, "dates": ["2025-03-03", "2025-03-04"]},
                                    {"id": 3, "status": "PENDING", "requesterId": 45, "targetId": 46, "dates": ["2025-03-03"]}])")},
            {"appliedSwaps", jsonOf(R"([{"id": 9, "status": "APPLIED", "requesterId": 43, "targetId": 42, "dates": ["2025-03-04"]}])")},
            {"poolDuties", jsonOf(R"([{"id": 1, "poolPersonId": 5, "date": "2025-03-03"},
                                     {"id": 2, "poolPersonId": 6, "date": "2025-03-04"},
                                     {"id": 3, "poolPersonId": 5, "date": "2025-03-03"}])")},
            {"openMarketOffers", jsonOf(R"([{"id": 1, "date": "2025-03-04"}, {"id": 2, "date": "2025-03-03"}])")},
            {"employees", jsonOf(R"([{"userId": 42, "displayName": "A"}, {"userId": 42, "displayName": "B"}])")},
        });
        QCOMPARE(plan.openSwapsFor(42, kMar3).size(), 2);
        QCOMPARE(plan.openSwapsFor(42, kMar4).size(), 1);
        QCOMPARE(plan.appliedSwapsFor(42, kMar4).first().id, qint64(9));
        QVERIFY(plan.appliedSwapsFor(42, kMar3).isEmpty());
        QCOMPARE(plan.poolDutiesOn(kMar3).size(), 2);
        // Person 5 has duties 1 and 3 on this day and the first is returned, unlike the assignment
        // lookup, where the later entry wins.
        QCOMPARE(plan.poolDutyFor(5, kMar3)->id, qint64(1));
        QVERIFY(!plan.poolDutyFor(6, kMar3));
        QCOMPARE(plan.openOffersOn(kMar3).first().id, qint64(2));
        // For a repeated employee the first entry is returned as well.
        QCOMPARE(plan.employeeById(42)->displayName, QStringLiteral("A"));
        QVERIFY(!plan.employeeById(1));
    }

    // Five duties belong to four people, because person 9 has two. Rows are sorted by last name,
    // then first name, both without regard to case, and then by person id.
    void poolPeopleSorting()
    {
        const auto plan = planWith({{"poolDuties", jsonOf(R"([
            {"id": 1, "poolPersonId": 9, "firstName": "Eva", "lastName": "Zott", "date": "2025-03-03", "qualification": "PA"},
            {"id": 2, "poolPersonId": 3, "firstName": "Ida", "lastName": "Bauer", "date": "2025-03-03"},
            {"id": 3, "poolPersonId": 9, "firstName": "Eva", "lastName": "Zott-Neu", "date": "2025-03-04"},
            {"id": 4, "poolPersonId": 4, "firstName": "Max", "lastName": "adler", "date": "2025-03-04"},
            {"id": 5, "poolPersonId": 2, "firstName": "ida", "lastName": "Bauer", "date": "2025-03-05"}])")}});
        const auto rows = plan.poolPeople();
        QCOMPARE(rows.size(), 4);
        // A case-sensitive sort would put "adler" after "Zott", since small letters come after
        // capitals.
        QCOMPARE(rows[0].lastName, QStringLiteral("adler"));
        QCOMPARE(rows[1].poolPersonId, qint64(2)); // equal names: by person id
        QCOMPARE(rows[2].poolPersonId, qint64(3));
        // The second duty spells the name "Zott-Neu", but the row keeps the name from the first
        // one and only adds to the count.
        QCOMPARE(rows[3].lastName, QStringLiteral("Zott")); // names of the first duty
        QCOMPARE(rows[3].dutyCount, qint64(2));
        QCOMPARE(rows[3].qualification, Qualification::Pa);
        QCOMPARE(rows[3].displayName, QStringLiteral("Eva Zott"));
    }

    // A wish-free type must be in the category FREE and must also have the code W or the name
    // Wunschfrei, with case ignored for both.
    void wishFreeType_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("free, code w") << "FREE" << "w" << "Frei" << true;
        QTest::newRow("free, named Wunschfrei") << "FREE" << "X" << "WUNSCHFREI" << true;
        QTest::newRow("free, other name") << "FREE" << "F" << "Frei" << false;
        // The code fits, but the category is not free, so the answer is false. The code alone is
        // not enough.
        QTest::newRow("day shift with code W") << "DAY" << "W" << "Wunsch" << false;
    }
    void wishFreeType()
    {
        QFETCH(QString, category);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        ShiftTypeDto t;
        t.category = enumFromJson<ShiftCategory>(Json(category.toStdString()));
        t.code = code;
        t.name = name;
        QCOMPARE(isWishFreeType(&t), expected);
        // No type at all is accepted and gives false, so the caller needs no check of its own.
        QVERIFY(!isWishFreeType(nullptr));
    }

    // --- Writing order ------------------------------------------------------

    void writingGroups()
    {
        // One turn with a group makes the plan grouped. User 2 has no group and is then placed in
        // group 2, so each of the two groups has its own current writer.
        const auto plan = planWith({
            {"writingOrder", Json::array({turnJson(1, 3, 1), turnJson(2, 1), turnJson(3, 2, 1)})},
            {"currentWriterUserIds", Json::array({2, 3})},
        });
        QVERIFY(plan.isGrouped());
        const auto groups = plan.writingGroups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].group, qint64(1));
        QCOMPARE(groups[0].name, QStringLiteral("DGKP"));
        QCOMPARE(groups[0].turns.size(), 2);
        // Turns are sorted by position within the group: user 3 at position 2 comes before user 1
        // at position 3, although user 1 is first in the list.
        QCOMPARE(groups[0].turns[0].position, qint64(2));
        QCOMPARE(groups[0].turns[1].position, qint64(3));
        QCOMPARE(groups[0].current->userId, qint64(3));
        QCOMPARE(groups[1].group, qint64(2));
        QCOMPARE(groups[1].name, QStringLiteral("PFA / PA"));
        QCOMPARE(groups[1].current->userId, qint64(2));
        // Counts from 1 within the group and ignores the overall position: user 1 has position 3
        // but is second. Someone outside the group gets 0.
        QCOMPARE(groups[0].positionOf(1), 2);
        QCOMPARE(groups[0].positionOf(2), 0);
        QCOMPARE(plan.writingGroupOf(2)->group, qint64(2));
        QVERIFY(!plan.writingGroupOf(99));
    }

    void writingGroupNames()
    {
        Json named = turnJson(2, 2, 5);
        named["groupName"] = "Nacht";
        // Group 1 has a built-in name. Only one of the two turns of group 5 brings a name and the
        // whole group takes it. Group 7 has neither, so its name is made from the number.
        const auto plan = planWith({{"writingOrder", Json::array({turnJson(1, 1, 1), turnJson(3, 3, 5), named, turnJson(4, 4, 7)})}});
        const auto groups = plan.writingGroups();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].name, QStringLiteral("DGKP"));
        QCOMPARE(groups[1].name, QStringLiteral("Nacht"));
        QCOMPARE(groups[2].name, QStringLiteral("Gruppe 7"));
        QVERIFY(!groups[0].current); // not a current writer anywhere
        // With no group on any turn the plan is not grouped, and the result is empty instead of
        // one large group.
        QVERIFY(planWith({{"writingOrder", Json::array({turnJson(1, 1)})}}).writingGroups().isEmpty());
    }

    void currentWriters()
    {
        // The three listed writers differ: 7 has finished, 9 still has an open turn and 11 has no
        // turn at all. Only 9 counts as writing now.
        const auto plan = planWith({
            {"writingOrder", Json::array({turnJson(7, 1, std::nullopt, true), turnJson(9, 2)})},
            {"currentWriterUserIds", Json::array({7, 9, 11})},
        });
        QCOMPARE(plan.currentWriters().size(), 1);
        QCOMPARE(plan.currentWriter()->userId, qint64(9));
        // This question looks at the id list and the plan status, not at the turn, so 7 is still a
        // current writer after finishing. To know whether someone still has to write, ask
        // hasOpenTurn.
        QVERIFY(plan.isCurrentWriter(7));
        QVERIFY(plan.isCurrentWriter(9));
        QVERIFY(!plan.isCurrentWriter(8));
        // Listed but finished (7) or without a turn (11): no open turn.
        QVERIFY(!plan.hasOpenTurn(7));
        QVERIFY(plan.hasOpenTurn(9));
        QVERIFY(!plan.hasOpenTurn(11));

        // The writer and the open turn are in place, so only the status differs. Outside WRITING
        // the listed ids have no effect.
        Json review = planBase();
        review["status"] = "IN_REVIEW";
        review["writingOrder"] = Json::array({turnJson(9, 2)});
        review["currentWriterUserIds"] = Json::array({9});
        const auto inReview = MonthPlanDto::fromJson(review);
        QVERIFY(inReview.currentWriters().isEmpty());
        QVERIFY(!inReview.currentWriter());
        QVERIFY(!inReview.isCurrentWriter(9));
        QVERIFY(!inReview.hasOpenTurn(9));
        QCOMPARE(inReview.writingLimitFor(9, false), WritingLimit::Locked);
        // With true as the second argument nothing is limited, whatever the status is.
        QCOMPARE(inReview.writingLimitFor(9, true), WritingLimit::None);
    }

    // The writer is at position 4. Open turns at a later or the same position get Before, because
    // the writer comes first. An earlier or finished turn gets After, and someone without a turn
    // is treated like one still waiting.
    void writingLimitUngrouped_data()
    {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<int>("expected");
        QTest::newRow("later position") << qint64(6) << int(WritingLimit::Before);
        QTest::newRow("earlier, still open") << qint64(2) << int(WritingLimit::After);
        // Sharing position 4 does not let this person write: only the ids in the writer list are
        // free of the limit.
        QTest::newRow("same position, another person") << qint64(44) << int(WritingLimit::Before);
        QTest::newRow("the current writer") << qint64(4) << int(WritingLimit::None);
        QTest::newRow("completed") << qint64(1) << int(WritingLimit::After);
        QTest::newRow("no turn") << qint64(99) << int(WritingLimit::Before);
    }
    void writingLimitUngrouped()
    {
        QFETCH(qint64, userId);
        QFETCH(int, expected);
        // Ids equal positions, except 44 who shares position 4.
        const auto plan = planWith({
            {"writingOrder", Json::array({turnJson(1, 1, std::nullopt, true), turnJson(2, 2), turnJson(4, 4),
                                          turnJson(44, 4), turnJson(6, 6)})},
            {"currentWriterUserId", 4},
        });
        QCOMPARE(int(plan.writingLimitFor(userId, false)), expected);
        // The second argument lifts the limit for each row, also for the person without a turn.
        QCOMPARE(plan.writingLimitFor(userId, true), WritingLimit::None);
    }

    // In a grouped plan only writers of the person's own group can be ahead. Writer 20 has the
    // lower position 2, but sits in group 2 and so does not give Before.
    void writingLimitGrouped_data()
    {
        QTest::addColumn<QString>("writers");
        QTest::addColumn<int>("expected");
        QTest::newRow("writer of the same group ahead") << "[3]" << int(WritingLimit::Before);
        QTest::newRow("only writers of another group") << "[20]" << int(WritingLimit::After);
        QTest::newRow("same group, but behind") << "[7]" << int(WritingLimit::After);
        // There is a writing order but nobody may write at the moment, so the limit is Locked and
        // not Before or After.
        QTest::newRow("no current writers") << "[]" << int(WritingLimit::Locked);
    }
    void writingLimitGrouped()
    {
        QFETCH(QString, writers);
        QFETCH(int, expected);
        // Person 5 sits in group 1 at position 5; 3 and 7 are group 1, 20 is group 2.
        const auto plan = planWith({
            {"writingOrder", Json::array({turnJson(3, 3, 1), turnJson(5, 5, 1), turnJson(7, 7, 1), turnJson(20, 2, 2)})},
            {"currentWriterUserIds", Json::parse(writers.toStdString())},
        });
        QCOMPARE(int(plan.writingLimitFor(5, false)), expected);
    }

    void writingLimitEdges()
    {
        // A plan without a writing order sets no limit, even though it has no current writer
        // either.
        QCOMPARE(MonthPlanDto::fromJson(planBase()).writingLimitFor(5, false), WritingLimit::None);
        // A missing group matches only another missing group here, not group 2.
        const auto plan = planWith({
            {"writingOrder", Json::array({turnJson(3, 3, 2), turnJson(5, 5), turnJson(8, 8, 1)})},
            {"currentWriterUserIds", Json::array({3})},
        });
        // Writer 3 is ahead of person 5, so a shared group would give Before. Person 5 has no
        // group, and this check does not treat that as group 2, although writingGroups does.
        QCOMPARE(plan.writingLimitFor(5, false), WritingLimit::After);
    }

    // --- Applying saved changes -------------------------------------------------

    void deletingAssignedSickCellKeepsItSick()
    {
        // The sickness is recorded only in the assignment, and sickDays is empty. Deleting the
        // assignment would lose it, so the change moves report 55 into the list.
        Json sickAssignment = assignmentJson(1, 42, "2025-03-03");
        sickAssignment["sick"] = jsonOf(R"({"reportId": 55})");
        const auto plan = planWith({{"assignments", Json::array({sickAssignment, assignmentJson(2, 43, "2025-03-03")})}});
        const auto after = plan.applyAssignmentChange(42, kMar3, changeAnswer(std::nullopt, 12));
        QVERIFY(!after.assignmentFor(42, kMar3));
        QCOMPARE(after.sickDays().size(), 1);
        QCOMPARE(after.sickDays().first().reportId, qint64(55));
        QVERIFY(after.isSick(42, kMar3));
        QCOMPARE(after.version(), qint64(12));
        // The held plan is unchanged.
        QVERIFY(plan.assignmentFor(42, kMar3));
        QVERIFY(plan.sickDays().isEmpty());
    }

    void sickDayListAfterChanges()
    {
        // The list holds four marks: one on the cell that is deleted, one on a cell that has
        // another assignment, and two for the same person and day.
        const auto plan = planWith({
            {"assignments", Json::array({assignmentJson(1, 42, "2025-03-03"), assignmentJson(2, 44, "2025-03-04")})},
            {"sickDays", jsonOf(R"([{"userId": 42, "date": "2025-03-03", "reportId": 1},
                                   {"userId": 43, "date": "2025-03-04", "reportId": 2},
                                   {"userId": 44, "date": "2025-03-04", "reportId": 3},
                                   {"userId": 43, "date": "2025-03-04", "reportId": 4}])")},
        });
        // Deleting a cell whose sickness came from the list keeps the mark.
        const auto deleted = plan.applyAssignmentChange(42, kMar3, changeAnswer(std::nullopt));
        QVERIFY(deleted.isSick(42, kMar3));
        // Another cell holding an assignment loses its list mark; duplicates merge
        // at the first position with the later report.
        QCOMPARE(deleted.sickDays().size(), 2);
        QCOMPARE(deleted.sickDays()[0].userId, qint64(42));
        QCOMPARE(deleted.sickDays()[1].userId, qint64(43));
        QCOMPARE(deleted.sickDays()[1].reportId, qint64(4));
        // Assignment 2 has no sick mark of its own, and the list mark for its cell was dropped, so
        // person 44 is no longer sick on that day.
        QVERIFY(!deleted.isSick(44, kMar4));

        // Setting a duty in a sick-listed cell: sick afterwards only through the new assignment.
        const auto set = plan.applyAssignmentChange(43, kMar4, changeAnswer(assignmentJson(9, 43, "2025-03-04")));
        // The list had two marks for this cell, but the new assignment brings none, so neither
        // remains in force.
        QVERIFY(!set.isSick(43, kMar4));
        Json sickNew = assignmentJson(10, 43, "2025-03-04");
        sickNew["sick"] = jsonOf(R"({"reportId": 4})");
        const auto setSick = plan.applyAssignmentChange(43, kMar4, changeAnswer(sickNew));
        QCOMPARE(setSick.sickReportIdFor(43, kMar4), std::optional<qint64>(4));
    }

    void assignmentListAfterChange()
    {
        // The changed cell holds two assignments, 1 and 3, with one of another person between
        // them. Both are removed and the new one is added at the end, which gives 2, 7.
        const auto plan = planWith({{"assignments", Json::array({assignmentJson(1, 42, "2025-03-03"), assignmentJson(2, 43, "2025-03-03"),
                                                                 assignmentJson(3, 42, "2025-03-03")})}});
        const auto after = plan.applyAssignmentChange(42, kMar3, changeAnswer(assignmentJson(7, 42, "2025-03-03", "N")));
        QCOMPARE(assignmentIds(after), (QList<qint64>{2, 7}));
        QCOMPARE(after.assignmentFor(42, kMar3)->code, std::optional<QString>(QStringLiteral("N")));
        // The held plan keeps its list, so it can still be used if the change is not taken over.
        QCOMPARE(assignmentIds(plan), (QList<qint64>{1, 2, 3}));
    }

    // Only markers of the changed cell are touched. Without a new mark the approved one goes and
    // the requested one stays; with a new mark both go and the new one is added last.
    void timeOffMarkersAfterChange_data()
    {
        QTest::addColumn<bool>("answerHasMark");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("no new mark: requested stays, approved goes") << false << QList<qint64>{1, 3, 4};
        QTest::newRow("new mark: both go, new one last") << true << QList<qint64>{3, 4, 99};
    }
    void timeOffMarkersAfterChange()
    {
        QFETCH(bool, answerHasMark);
        QFETCH(QList<qint64>, expected);
        // Markers 1 and 2 lie in the changed cell. Marker 3 is of another person and marker 4 of
        // another day, so both must stay in each row.
        const auto plan = planWith({{"timeOffRequests", jsonOf(R"([
            {"requestId": 1, "userId": 42, "date": "2025-03-03", "status": "REQUESTED"},
            {"requestId": 2, "userId": 42, "date": "2025-03-03", "status": "APPROVED"},
            {"requestId": 3, "userId": 43, "date": "2025-03-03", "status": "APPROVED"},
            {"requestId": 4, "userId": 42, "date": "2025-03-04", "status": "APPROVED"}])")}});
        Json assignment = assignmentJson(7, 42, "2025-03-03");
        if (answerHasMark)
            assignment["timeOff"] = jsonOf(R"({"requestId": 99, "userId": 42, "date": "2025-03-03", "status": "APPROVED"})");
        const auto after = plan.applyAssignmentChange(42, kMar3, changeAnswer(assignment));
        QCOMPARE(markerIds(after), expected);
    }

    // The stored duties with the replaced id and with the id of the answer are removed, then the
    // duty of the answer is added at the end.
    void poolDutyChanges_data()
    {
        QTest::addColumn<std::optional<qint64>>("answerId");
        QTest::addColumn<std::optional<qint64>>("replacedId");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("new duty appended") << std::optional<qint64>(9) << std::optional<qint64>() << QList<qint64>{1, 2, 3, 9};
        QTest::newRow("edit with same id moves to the end") << std::optional<qint64>(2) << std::optional<qint64>(2)
                                                            << QList<qint64>{1, 3, 2};
        // Duty 3 is already in the list when it comes back in place of duty 1. Removing only the
        // replaced duty would leave duty 3 in the list twice.
        QTest::newRow("edit with a new id removes both") << std::optional<qint64>(3) << std::optional<qint64>(1)
                                                         << QList<qint64>{2, 3};
        QTest::newRow("deletion removes the replaced one") << std::optional<qint64>() << std::optional<qint64>(2)
                                                           << QList<qint64>{1, 3};
    }
    void poolDutyChanges()
    {
        QFETCH(std::optional<qint64>, answerId);
        QFETCH(std::optional<qint64>, replacedId);
        QFETCH(QList<qint64>, expected);
        const auto plan = planWith({
            {"poolDuties", jsonOf(R"([{"id": 1, "poolPersonId": 5, "date": "2025-03-03"},
                                     {"id": 2, "poolPersonId": 5, "date": "2025-03-04"},
                                     {"id": 3, "poolPersonId": 6, "date": "2025-03-04"}])")},
            {"openMarketOffers", Json::array()},
        });
        Json answer{{"planVersion", 4}, {"validation", jsonOf(R"({"summary": {"warnings": 2}})")}};
        // A deletion comes back as null, so the duty to remove is known only from the replaced id
        // passed beside the answer.
        answer["poolDuty"] = answerId ? Json{{"id", *answerId}, {"poolPersonId", 7}, {"date", "2025-03-05"}} : Json(nullptr);
        const auto after = plan.applyPoolDutyChange(PoolDutyChangeResponse::fromJson(answer), replacedId);
        QList<qint64> ids;
        for (const auto &duty : after.poolDuties())
            ids.push_back(duty.id);
        QCOMPARE(ids, expected);
        QCOMPARE(after.version(), qint64(4));
        QCOMPARE(after.validation().summary().warnings, qint64(2));
        QVERIFY(after.includesPoolAndMarket());
    }

    void copyWithKeepsTheRest()
    {
        // The lists and the writer are filled so that a value lost in copying shows. The version
        // is 20, which makes the lower versions given below stand out.
        const auto plan = planWith({
            {"version", 20},
            {"currentWriterUserId", 17},
            {"assignments", Json::array({assignmentJson(1, 42, "2025-03-03")})},
            {"sickDays", jsonOf(R"([{"userId": 43, "date": "2025-03-04", "reportId": 2}])")},
            {"poolDuties", Json::array()},
            {"openMarketOffers", Json::array()},
        });
        const auto v = ValidationDto::fromJson(jsonOf(R"({"summary": {"violations": 1}})"));
        // An older answer is still applied with its own version by these operations.
        const auto copy = plan.copyWith(v, 3);
        QCOMPARE(copy.version(), qint64(3));
        QCOMPARE(copy.validation().summary().violations, qint64(1));
        QCOMPARE(assignmentIds(copy), QList<qint64>{1});
        QCOMPARE(copy.sickDays().size(), 1);
        QVERIFY(copy.includesPoolAndMarket());
        // The writer was given as a single id and read into the list, and the copy keeps that
        // list.
        QCOMPARE(copy.currentWriterUserIds(), QList<qint64>{17});
        QCOMPARE(copy.applyAssignmentChange(42, kMar3, changeAnswer(std::nullopt, 2)).version(), qint64(2));
    }

    void changeResponseReading()
    {
        QVERIFY(modelErrorOf([] { return AssignmentChangeResponse::fromJson(jsonOf(R"({"planVersion": 3})")); }));
        // Null is refused just like a missing validation. A change answer must bring one, while a
        // plan may leave it out.
        QVERIFY(modelErrorOf(
            [] { return AssignmentChangeResponse::fromJson(jsonOf(R"({"planVersion": 3, "validation": null})")); }));
        QVERIFY(modelErrorOf([] { return AssignmentChangeResponse::fromJson(jsonOf(R"({"validation": {}})")); }));
        // A null assignment is allowed and stands for an emptied cell. The finding gives only a
        // rule and a severity, which is enough for it to be read.
        const auto r = AssignmentChangeResponse::fromJson(jsonOf(R"({"assignment": null, "planVersion": 3,
            "cellFindings": [{"ruleId": "R", "severity": "WARNING"}], "validation": {}})"));
        QVERIFY(!r.assignment);
        QCOMPARE(r.cellFindings.size(), 1);
        QCOMPARE(AssignmentChangeResponse::fromJson(r.toJson()).toJson(), r.toJson());
    }

    // --- Summaries and history ----------------------------------------------------

    void planSummary()
    {
        // Violations and warnings are missing from the input, but are written as 0 and not as
        // null.
        const auto s = PlanSummaryDto::fromJson(jsonOf(R"({"id": 1, "year": 2025, "month": 4, "status": "RELEASED"})"));
        QCOMPARE(s.violations, qint64(0));
        QCOMPARE(s.warnings, qint64(0));
        QCOMPARE(s.yearMonth(), YearMonth(2025, 4));
        QCOMPARE(s.toJson(), jsonOf(R"({"id": 1, "year": 2025, "month": 4, "status": "RELEASED", "violations": 0, "warnings": 0})"));
        // The status is required, and null does not count as a value.
        QVERIFY(modelErrorOf(
            [] { return PlanSummaryDto::fromJson(jsonOf(R"({"id": 1, "year": 2025, "month": 4, "status": null})")); }));
    }

    // An unlisted action is kept as Unknown, while an unlisted role is treated like no role. In
    // neither case is the entry lost.
    void historyEntry_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("hasRole");
        QTest::addColumn<int>("action");
        QTest::newRow("unknown action and role") << R"({"action": "MAGIC", "userRole": "ADMIN"})" << false
                                                 << int(PlanHistoryAction::Unknown);
        QTest::newRow("null role") << R"({"action": "POOL_SET", "userRole": null})" << false
                                   << int(PlanHistoryAction::PoolSet);
        QTest::newRow("known role") << R"({"action": "SICK_MARKED", "userRole": "STATION_ADMIN"})" << true
                                    << int(PlanHistoryAction::SickMarked);
    }
    void historyEntry()
    {
        QFETCH(QString, extra);
        QFETCH(bool, hasRole);
        QFETCH(int, action);
        // These two keys are the basis of every row. The last check leaves out the timestamp and
        // expects an error.
        Json json = jsonOf(R"({"id": 1, "timestamp": "2025-03-01T10:00:00Z"})");
        json.update(Json::parse(extra.toStdString()));
        const auto e = PlanHistoryEntryDto::fromJson(json);
        QCOMPARE(e.userRole.has_value(), hasRole);
        QCOMPARE(int(e.action), action);
        QVERIFY(!e.afterRelease);
        // The count is the same for every row, so an entry without a role writes as many keys as
        // one with a role.
        QCOMPARE(e.toJson().size(), size_t(11));
        QVERIFY(modelErrorOf([] { return PlanHistoryEntryDto::fromJson(jsonOf(R"({"id": 1})")); }));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(PlanModelsTest)

} // namespace plan_models_test
#include "plan_models_test.moc"
