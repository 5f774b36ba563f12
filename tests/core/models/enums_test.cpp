/*
 * Tests the shared machinery that maps enums to their wire texts, along with the labels, ranks and
 * groupings attached to single enums. For reading, a map from type name to function runs a strict
 * and a null-tolerant reader on the same JSON and joins both outcomes into one text, so rows of
 * different enums fit one table. Other slots cover unknown texts, choosing the worst severity and
 * the lenient cover result. A compile-time list of enums is checked for malformed or repeated
 * wires.
 */
#include "core/models/common_enums.h"
#include "core/models/absence_enums.h"
#include "core/models/activity_enums.h"
#include "core/models/auth_enums.h"
#include "core/models/json_utils.h"
#include "core/models/organization_enums.h"
#include "core/models/plan_enums.h"
#include "core/models/rule_enums.h"
#include "core/models/shift_type_enums.h"
#include "core/models/swap_enums.h"
#include "core/models/time_account_enums.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <map>

namespace enums_test {

namespace {
// One reader per row: what it gives, as text ("absent", the member's wire, or
// "error: <message> [<source>]"), so that rows of different enums share a table.
template<WireEnum E>
QString describe(const std::function<std::optional<E>()> &read)
{
    // An exception becomes a text like a normal outcome, so a row can expect an error just as it
    // expects a value.
    try {
        const auto got = read();
        return got ? enumWire(*got) : QStringLiteral("absent");
    } catch (const ModelError &e) {
        // The source is the rejected raw value. The suffix " type" appears for errors that aren't
        // format errors, so a row without it also asserts the kind of error.
        return QStringLiteral("error: %1 [%2]%3").arg(e.message(), e.source(), e.isFormatError() ? "" : " type");
    }
}

template<WireEnum E>
std::pair<QString, std::function<QString(const Json &)>> readers(const char *name)
{
    // Wraps the strict result in an optional, so that both readers fit describe. For SwapStatus
    // and null the joined text is "STALE|absent".
    return {QString::fromLatin1(name), [](const Json &raw) {
                return describe<E>([&] { return std::optional<E>(enumFromJson<E>(raw)); }) + u'|'
                    + describe<E>([&] { return enumFromJsonOrNull<E>(raw); });
            }};
}

// The keys must equal the type column in readers_data. An enum needs an entry here before a row
// can name it.
const std::map<QString, std::function<QString(const Json &)>> &enumReaders()
{
    // Built once on first use and then shared by all rows. Returning a reference is fine because
    // the static lives until the program ends.
    static const std::map<QString, std::function<QString(const Json &)>> kEnumTestReaders{
        readers<Severity>("Severity"),
        readers<SwapStatus>("SwapStatus"),
        readers<Gender>("Gender"),
        readers<Qualification>("Qualification"),
        readers<EmploymentLaw>("EmploymentLaw"),
        readers<HistoryUserRole>("HistoryUserRole"),
        readers<ShiftCategory>("ShiftCategory"),
        readers<AccountEntryKind>("AccountEntryKind"),
        readers<StationRole>("StationRole"),
        readers<AccountStatus>("AccountStatus"),
        readers<WeekStatus>("WeekStatus"),
        readers<MarketApplicationStatus>("MarketApplicationStatus"),
        readers<CustomRulePeriod>("CustomRulePeriod"),
        readers<PlanChangeStatus>("PlanChangeStatus"),
        readers<PlanOpenRequestStatus>("PlanOpenRequestStatus"),
    };
    return kEnumTestReaders;
}

// Every table: wires unique and in the server's upper-case form.
template<WireEnum... Es>
QStringList tableFaults()
{
    QStringList faults;
    // Upper-case words joined by single underscores: W_BEDG and ON_CALL pass, while lower case, a
    // doubled underscore or one at either end fails.
    static const QRegularExpression kWireForm(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)*$"));
    (
        [&] {
            // The fold over the comma operator runs this block once per enum. The set starts empty
            // each time, so two enums may share a wire such as UNKNOWN, but one enum may not
            // repeat it.
            QSet<QString> seen;
            for (const auto &member : wireMembers<Es>()) {
                const QString wire = enumWire(Es(member.value));
                // Faults are gathered with the type name instead of stopping at the first, so one
                // run shows them all.
                if (!kWireForm.match(wire).hasMatch())
                    faults << QString::fromLatin1(WireEnumTraits<Es>::kTypeName) + u' ' + wire;
                if (seen.contains(wire))
                    faults << QString::fromLatin1(WireEnumTraits<Es>::kTypeName) + QStringLiteral(" twice ") + wire;
                seen.insert(wire);
            }
        }(),
        ...);
    return faults;
}
} // namespace

class EnumsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("fromJson");
        QTest::addColumn<QString>("fromJsonOrNull");
        // Common start of the expected errors; each row adds the rejected value in brackets.
        const QString severityError = QStringLiteral("error: Unbekannter Wert für Severity");
        QTest::newRow("SwapStatus exact") << "SwapStatus" << R"("PENDING")" << "PENDING" << "PENDING";
        // Matching is case-sensitive, so the lower-case text counts as unknown and becomes the
        // fallback STALE.
        QTest::newRow("SwapStatus lower case") << "SwapStatus" << R"("pending")" << "STALE" << "STALE";
        QTest::newRow("SwapStatus unknown") << "SwapStatus" << R"("SOMETHING_NEW")" << "STALE" << "STALE";
        // The two readers part on null: the strict one uses the fallback, the other reports
        // absent.
        QTest::newRow("SwapStatus absent") << "SwapStatus" << "null" << "STALE" << "absent";
        QTest::newRow("SwapStatus inner capital") << "SwapStatus" << R"("AWAITING_APPROVAL")" << "AWAITING_APPROVAL"
                                                  << "AWAITING_APPROVAL";
        // Severity has no fallback, so an unknown text raises in both readers.
        QTest::newRow("Severity unknown") << "Severity" << R"("SEVERE")" << severityError + " [SEVERE]"
                                          << severityError + " [SEVERE]";
        // Null is an error for the strict reader, named as "null" in the source, but a plain
        // absent value for the other one.
        QTest::newRow("Severity absent") << "Severity" << "null" << severityError + " [null]" << "absent";
        // A number is handled as an unknown value and not as a type error, so the expected text
        // lacks the type suffix.
        QTest::newRow("Severity number") << "Severity" << "3" << severityError + " [3]" << severityError + " [3]";
        QTest::newRow("Gender absent") << "Gender" << "null" << "error: Unbekannter Wert für Gender [null]"
                                       << "absent";
        QTest::newRow("Gender unknown") << "Gender" << R"("DIVERSE")" << "error: Unbekannter Wert für Gender [DIVERSE]"
                                        << "error: Unbekannter Wert für Gender [DIVERSE]";
        QTest::newRow("Gender known") << "Gender" << R"("MALE")" << "MALE" << "MALE";
        // UNKNOWN is itself a wire of this enum as well as its fallback, so this row and the next
        // end alike.
        QTest::newRow("Qualification UNKNOWN") << "Qualification" << R"("UNKNOWN")" << "UNKNOWN" << "UNKNOWN";
        QTest::newRow("Qualification unknown") << "Qualification" << R"("NURSE")" << "UNKNOWN" << "UNKNOWN";
        QTest::newRow("Qualification absent") << "Qualification" << "null" << "UNKNOWN" << "absent";
        QTest::newRow("Qualification known") << "Qualification" << R"("PA")" << "PA" << "PA";
        QTest::newRow("EmploymentLaw DO") << "EmploymentLaw" << R"("DO")" << "DO" << "DO";
        QTest::newRow("EmploymentLaw W_BEDG") << "EmploymentLaw" << R"("W_BEDG")" << "W_BEDG" << "W_BEDG";
        // The wire counts, not a longer name: DO is known, DIENSTORDNUNG falls back to OTHER.
        QTest::newRow("EmploymentLaw by name") << "EmploymentLaw" << R"("DIENSTORDNUNG")" << "OTHER" << "OTHER";
        // Here the tolerant reader turns even an unknown text into absent, whereas for Severity
        // and Gender it raises.
        QTest::newRow("HistoryUserRole unknown") << "HistoryUserRole" << R"("ADMIN")"
                                                 << "error: Unbekannter Wert für HistoryUserRole [ADMIN]" << "absent";
        QTest::newRow("HistoryUserRole known") << "HistoryUserRole" << R"("STATION_ADMIN")" << "STATION_ADMIN"
                                               << "STATION_ADMIN";
        // With a fallback, a value that isn't text gives that fallback in both readers, as it
        // isn't null.
        QTest::newRow("ShiftCategory number") << "ShiftCategory" << "3" << "UNKNOWN" << "UNKNOWN";
        QTest::newRow("ShiftCategory ON_CALL") << "ShiftCategory" << R"("ON_CALL")" << "ON_CALL" << "ON_CALL";
        QTest::newRow("AccountEntryKind UNKNOWN") << "AccountEntryKind" << R"("UNKNOWN")" << "UNKNOWN" << "UNKNOWN";
        QTest::newRow("StationRole absent") << "StationRole" << "null" << "EMPLOYEE" << "absent";
        QTest::newRow("AccountStatus unknown") << "AccountStatus" << R"("X")" << "NO_EMAIL" << "NO_EMAIL";
        // Null and unknown are treated differently: null reads as OK in the strict reader, but an
        // unknown text raises in both.
        QTest::newRow("WeekStatus absent") << "WeekStatus" << "null" << "OK" << "absent";
        QTest::newRow("WeekStatus unknown") << "WeekStatus" << R"("FAR")"
                                            << "error: Unbekannter Wert für WeekStatus [FAR]"
                                            << "error: Unbekannter Wert für WeekStatus [FAR]";
        QTest::newRow("WeekStatus known") << "WeekStatus" << R"("NEAR")" << "NEAR" << "NEAR";
        QTest::newRow("MarketApplicationStatus absent") << "MarketApplicationStatus" << "null" << "CLOSED" << "absent";
        QTest::newRow("MarketApplicationStatus NOT_CHOSEN") << "MarketApplicationStatus" << R"("NOT_CHOSEN")"
                                                            << "NOT_CHOSEN" << "NOT_CHOSEN";
        // An unknown period becomes MONTH in both readers, while null does so just in the strict
        // one.
        QTest::newRow("CustomRulePeriod unknown") << "CustomRulePeriod" << R"("YEAR")" << "MONTH" << "MONTH";
        QTest::newRow("CustomRulePeriod absent") << "CustomRulePeriod" << "null" << "MONTH" << "absent";
        QTest::newRow("PlanChangeStatus unknown") << "PlanChangeStatus" << R"("X")" << "APPLIED" << "APPLIED";
        QTest::newRow("PlanOpenRequestStatus") << "PlanOpenRequestStatus" << R"("AWAITING_MY_ANSWER")"
                                               << "AWAITING_MY_ANSWER" << "AWAITING_MY_ANSWER";
    }
    void readers()
    {
        QFETCH(QString, type);
        QFETCH(QString, json);
        QFETCH(QString, fromJson);
        QFETCH(QString, fromJsonOrNull);
        const auto reader = enumReaders().find(type);
        // Stops on a misspelt type name before the iterator is used; dereferencing end() would be
        // undefined behaviour.
        QVERIFY(reader != enumReaders().end());
        // One comparison covers both readers, so a failure message shows the two outcomes side by
        // side.
        QCOMPARE(reader->second(Json::parse(json.toStdString())), fromJson + u'|' + fromJsonOrNull);
    }

    void explicitMembersAndFallback()
    {
        // The generic reader takes any members to search and any fallback.
        const auto all = wireMembers<Qualification>();
        // No fallback is needed, because UNKNOWN is found among the members.
        QCOMPARE(enumFromJson<Qualification>(all, Json("UNKNOWN"), std::nullopt), Qualification::Unknown);
        // Cuts the search to two members without PA, so a valid wire counts as unknown and the
        // fallback is returned.
        QCOMPARE(enumFromJson<Qualification>(all.first(2), Json("PA"), Qualification::Other), Qualification::Other);
        // Null stays absent even when a fallback is passed; the fallback covers unknown values.
        QVERIFY(!enumFromJsonOrNull<Qualification>(all, Json(nullptr), Qualification::Other));
        // Outside the searched members and without a fallback there is nothing to return, so it
        // raises.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)enumFromJson<Qualification>(all.first(2), Json("PA"), std::nullopt));
    }

    void wireValueKeepsUnknownRawText_data()
    {
        // The member travels as an int and is cast back in the test slot.
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("raw"); // "<none>" for absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown with raw") << int(Qualification::Unknown) << "NURSE" << "NURSE";
        // An empty raw text doesn't replace the wire, as that would leave nothing to show or send.
        QTest::newRow("unknown with empty raw") << int(Qualification::Unknown) << "" << "UNKNOWN";
        QTest::newRow("unknown without raw") << int(Qualification::Unknown) << "<none>" << "UNKNOWN";
        // The raw text matters for Unknown alone; a known member gives its own wire.
        QTest::newRow("known ignores raw") << int(Qualification::Pa) << "NURSE" << "PA";
    }
    void wireValueKeepsUnknownRawText()
    {
        QFETCH(int, member);
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        // The marker separates an absent raw text from an empty one, which has its own row.
        const auto rawText = raw == u"<none>" ? std::nullopt : std::optional<QString>(raw);
        QCOMPARE(wireValue(Qualification(member), rawText), expected);
    }

    void unknownWiresKeepsOrderAndDuplicates()
    {
        // Mixes known wires, a repeated unknown one, a number and null. The last two aren't texts
        // and are skipped without an error.
        const Json raw = Json::parse(R"(["DAY", 3, "XYZ", "NIGHT", "XYZ", null])");
        QCOMPARE(unknownWires<ShiftCategory>(raw), (QStringList{"XYZ", "XYZ"}));
        // With just the first member, DAY, to search, NIGHT becomes unknown too and keeps its
        // place between the two XYZ.
        QCOMPARE(unknownWires(raw, wireMembers<ShiftCategory>().first(1)), (QStringList{"XYZ", "NIGHT", "XYZ"}));
        // Null counts as an empty list, whereas the other values that aren't arrays, tried below,
        // raise a type error.
        QVERIFY(unknownWires<ShiftCategory>(Json(nullptr)).isEmpty());
        for (const char *bad : {R"("DAY")", R"({"a":"DAY"})", "7"}) {
            try {
                (void)unknownWires<ShiftCategory>(Json::parse(bad));
                // Reached when reading raised nothing; the message then names the JSON that was
                // wrongly accepted.
                QFAIL(bad);
            } catch (const ModelError &e) {
                QVERIFY(e.isTypeError());
            }
        }
    }

    void unknownWireLabels()
    {
        QCOMPARE(unknownWireLabel(QStringLiteral("NURSE")), QStringLiteral("Unbekannt (NURSE)"));
        // An empty text is treated like an absent one, so no empty brackets appear.
        QCOMPARE(unknownWireLabel(QString()), QStringLiteral("Unbekannt"));
        QCOMPARE(unknownWireLabel(std::nullopt), QStringLiteral("Unbekannt"));
    }

    void worstOfKeepsTheFirstOfEquals()
    {
        QCOMPARE(worstOf({Severity::Warning, Severity::Violation, Severity::Violation}), Severity::Violation);
        // The order is Info, Unclear, Warning, Violation, so the last element wins here over the
        // Unclear in the middle.
        QCOMPARE(worstOf({Severity::Info, Severity::Unclear, Severity::Warning}), Severity::Warning);
        QCOMPARE(worstOf({Severity::Info}), Severity::Info);
        // An empty list has no worst element, so the result is an empty optional and not the
        // mildest severity.
        QVERIFY(!worstOf(QList<Severity>{}));
        // The first of equals wins: with value types that is only visible by position.
        struct Tagged {
            Severity severity;
            int tag;
        };
        const QList<Tagged> findings{{Severity::Warning, 0}, {Severity::Violation, 1}, {Severity::Violation, 2}};
        // Passes a lazy view instead of a list, which worstOf must accept as a range.
        const auto severities = findings | std::views::transform(&Tagged::severity);
        QCOMPARE(worstOf(severities), Severity::Violation);
    }

    void labelsAndMemberFields()
    {
        QCOMPARE(enumLabel(Severity::Violation), QStringLiteral("Verstoß"));
        QCOMPARE(severityPluralLabel(Severity::Violation), QStringLiteral("Verstöße"));
        QCOMPARE(severityPluralLabel(Severity::Unclear), QStringLiteral("Ungeklärt"));
        // Ranks run from 0 for Info to 3 for Violation, and a higher number is worse.
        QCOMPARE(severityRank(Severity::Violation), 3);
        QCOMPARE(severityRank(Severity::Info), 0);
        // Rule severities have a scale of their own that reaches 4. Block has no counterpart among
        // findings and is reported as a Violation.
        QCOMPARE(ruleSeverityRank(RuleSeverity::Block), 4);
        QCOMPARE(ruleSeverityFinding(RuleSeverity::Block), Severity::Violation);
        QCOMPARE(ruleSeverityFinding(RuleSeverity::Unclear), Severity::Unclear);
        QCOMPARE(qualificationLongLabel(Qualification::Dgkp),
                 QStringLiteral("Diplomierte Gesundheits- und Krankenpflege"));
        QCOMPARE(enumLabel(Gender::Male), QStringLiteral("Männlich"));
        QCOMPARE(enumLabel(CreditMode::DailyTarget), QStringLiteral("Tagessoll (Mo–Fr ohne Feiertag)"));
        // Process has no letter of its own and shows an en dash, not a hyphen.
        QCOMPARE(ruleCategoryShortLabel(RuleCategory::Process), QStringLiteral("–"));
        QCOMPARE(ruleCategoryShortLabel(RuleCategory::Employer), QStringLiteral("W"));
        // Waiting for approval still counts as open, while Stale, the fallback for unknown
        // statuses, does not. A status this program doesn't know is therefore not treated as open.
        QVERIFY(swapStatusIsOpen(SwapStatus::AwaitingApproval));
        QVERIFY(!swapStatusIsOpen(SwapStatus::Stale));
        QVERIFY(timeOffStatusIsActive(TimeOffStatus::Approved));
        QVERIFY(!timeOffStatusIsActive(TimeOffStatus::Withdrawn));
        // Separates entries made by hand from automatic ones: a payout is manual, an automatic
        // night credit isn't.
        QVERIFY(accountEntryKindIsManual(AccountEntryKind::Payout));
        QVERIFY(!accountEntryKindIsManual(AccountEntryKind::AutoNightCredit));
        QCOMPARE(highlightKindMarker(HighlightKind::TimeOffRequested), QStringLiteral("NG?"));
        QCOMPARE(highlightKindDescription(HighlightKind::SickFree),
                 QStringLiteral("Krank an einem Tag ohne Dienst: In der Zelle steht „K“ in dieser Farbe."));
        QCOMPARE(enumWire(BalanceTakeoverMode::Set), QStringLiteral("SET"));
        // Gives the wire as a JSON string, the same text that enumWire returns for the member.
        QCOMPARE(enumToJson(BalanceTakeoverMode::Add), Json("ADD"));
        QCOMPARE(enumWire(LoginCodePdfLayout::Letter), QStringLiteral("LETTER"));
    }

    void activityTypeCategories_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("category");
        QTest::newRow("first") << int(ActivityType::ShiftAssigned) << int(ActivityCategory::Plan);
        QTest::newRow("timeOffEnteredByLead") << int(ActivityType::TimeOffEnteredByLead) << int(ActivityCategory::TimeOff);
        QTest::newRow("coverDeclined") << int(ActivityType::CoverDeclined) << int(ActivityCategory::Sick);
        QTest::newRow("stationJoined") << int(ActivityType::StationJoined) << int(ActivityCategory::Membership);
        QTest::newRow("removedForOther") << int(ActivityType::RemovedForOther) << int(ActivityCategory::ForOthers);
        // The fallback type has a category of its own, so an unknown activity isn't filed under a
        // real group.
        QTest::newRow("unknown") << int(ActivityType::Unknown) << int(ActivityCategory::Unknown);
    }
    void activityTypeCategories()
    {
        QFETCH(int, type);
        QFETCH(int, category);
        QCOMPARE(int(activityTypeCategory(ActivityType(type))), category);
        // Pins the number of members. Adding or removing an activity type means changing this
        // figure, and its category should be checked at the same time.
        QCOMPARE(wireMembers<ActivityType>().size(), std::size_t(37));
        QCOMPARE(enumWire(ActivityType::TimeOffEnteredByLead), QStringLiteral("TIME_OFF_ENTERED_BY_LEAD"));
    }

    void coverResultReadsLeniently_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("expected");
        QTest::newRow("violation") << R"("VIOLATION")" << int(CoverResult::Violation);
        QTest::newRow("warning") << R"("WARNING")" << int(CoverResult::Warning);
        // Differs from the severity reader: other case, null and numbers give Ok instead of
        // raising.
        QTest::newRow("lower case") << R"("violation")" << int(CoverResult::Ok);
        QTest::newRow("absent") << "null" << int(CoverResult::Ok);
        QTest::newRow("number") << "2" << int(CoverResult::Ok);
    }
    void coverResultReadsLeniently()
    {
        QFETCH(QString, json);
        QFETCH(int, expected);
        const CoverResult got = coverResultFromJson(Json::parse(json.toStdString()));
        QCOMPARE(int(got), expected);
        // Sends the result's own name back through the reader. Violation and Warning must match
        // exactly to survive this, as a differing name would turn into Ok.
        QCOMPARE(coverResultFromJson(Json(coverResultName(got).toStdString())), got);
    }

    void tablesAreWellFormed()
    {
        // The list is kept by hand, so a new enum is checked just after it is added here.
        const QStringList faults = tableFaults<
            Severity, ShiftCategory, Qualification, Gender, RuleSeverity, OrgRole, MembershipStatus, StationRole,
            InvitationStatus, EmploymentLaw, AbsenceKind, CreditMode, DayType, PlanStatus, PlanHistoryAction,
            HistoryUserRole, NightCreditCondition, AccountEntryKind, RuleCategory, ParamUnit, AccountStatus,
            MagicLinkStatus, SwapType, SwapStatus, SwapBox, SwapState, NotificationPriority, TimeOffKind, TimeOffStatus,
            BalanceTakeoverMode, AccrualTrigger, AccrualAmountMode, AnyYesNo, ActivityCategory, ActivityType,
            ActivityActorRole, ColleagueRelation, HighlightKind, LineStyle, JoinVia, LoginCodeKind, LoginCodeStatus,
            LoginCodePdfLayout, MarketOfferStatus, MarketApplicationStatus, MarketCheckResult, PlanChangeStatus,
            PlanOpenRequestType, PlanOpenRequestStatus, WeekStatus, CustomRulePeriod, SickReportStatus, SickDayState,
            CoverRequestStatus>();
        // Joins the faults into the failure message, for example a type name followed by the wire
        // that is malformed or repeated.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", ")));
    }

    void invalidUtf8NeverBreaksTheMessage()
    {
        // These two bytes can't occur in UTF-8, so writing them out strictly as JSON would fail.
        const Json raw = std::string("\xff\xfe");
        // The array makes the value something other than text, so the reader has to render it for
        // the error. That rendering must not raise an exception of another kind, which this catch
        // would let through.
        try {
            (void)enumFromJson<Severity>(Json::array({raw}));
            QFAIL("an array read as a severity");
        } catch (const ModelError &e) {
            // Compares just the start, leaving open how the undecodable bytes are shown.
            QVERIFY(e.message().startsWith(QStringLiteral("Unbekannter Wert für Severity")));
        }
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(EnumsTest)

} // namespace enums_test
#include "enums_test.moc"
