/*
 * Pins how qualifications are split into numbered writing groups and how the rotation records read
 * and write those groups. A split is an ordered list of lists, and a group's number is its
 * position counted from 1. The first tests cover naming, lookup and building a split from chosen
 * numbers; the later ones check that the records carry the same numbers and names, and which
 * missing or odd keys get defaults or raise a model error.
 */
#include "core/models/rotation_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace rotation_models_test {

using Q = Qualification;

class RotationModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The name lists the members of a group, but Student and Other appear only when the group has
    // none of the other three: {Pa, Student, Other} is just "PA".
    void nameOf_data()
    {
        QTest::addColumn<QList<Qualification>>("group");
        QTest::addColumn<QString>("name");
        QTest::newRow("dgkp") << QList<Q>{Q::Dgkp} << "DGKP";
        QTest::newRow("default second group") << QList<Q>{Q::Pfa, Q::Pa, Q::Student, Q::Other} << "PFA / PA";
        QTest::newRow("pa with the rest") << QList<Q>{Q::Pa, Q::Student, Q::Other} << "PA";
        QTest::newRow("student") << QList<Q>{Q::Student} << "Auszubildende";
        QTest::newRow("student and other") << QList<Q>{Q::Student, Q::Other} << "Auszubildende / Sonstige";
        QTest::newRow("unknown counts as other") << QList<Q>{Q::Unknown} << "Sonstige";
        QTest::newRow("empty") << QList<Q>{} << "";
    }
    void nameOf()
    {
        QFETCH(QList<Qualification>, group);
        QFETCH(QString, name);
        QCOMPARE(WritingGroups::nameOf(group), name);
    }

    void groupOf()
    {
        const auto defaults = WritingGroups::defaults();
        QCOMPARE(WritingGroups::groupOf(defaults, Q::Dgkp), 1);
        QCOMPARE(WritingGroups::groupOf(defaults, Q::Student), 2);
        QCOMPARE(WritingGroups::groupOf(defaults, std::nullopt), 2);
        QCOMPARE(WritingGroups::groupOf(defaults, Q::Unknown), 2);
        // 0 means there is no group at all, since real numbers start at 1.
        QCOMPARE(WritingGroups::groupOf({}, Q::Dgkp), 0);
        // Pa is in groups 1 and 2, and the first match wins. Student, on the next line, is in no
        // list and ends up in group 3, the one with Other.
        QCOMPARE(WritingGroups::groupOf({{Q::Pa}, {Q::Pa, Q::Dgkp}, {Q::Other}}, Q::Pa), 1);
        QCOMPARE(WritingGroups::groupOf({{Q::Pa}, {Q::Pa, Q::Dgkp}, {Q::Other}}, Q::Student), 3);
    }

    void fromChoice_data()
    {
        QTest::addColumn<QList<Qualification>>("qualifications");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QualificationGroups>("groups");
        const QualificationGroups defaults = WritingGroups::defaults();
        QTest::newRow("empty choice") << QList<Q>{} << QList<int>{} << defaults;
        QTest::newRow("only a qualification outside the five") << QList<Q>{Q::Unknown} << QList<int>{4} << defaults;
        // Only the order of the numbers counts: 1 and 3 become groups 1 and 2. Qualifications
        // without a number, here Pa, Student and Other, join the last group.
        QTest::newRow("gap closes up") << QList<Q>{Q::Dgkp, Q::Pfa} << QList<int>{1, 3}
                                       << QualificationGroups{{Q::Dgkp}, {Q::Pfa, Q::Pa, Q::Student, Q::Other}};
        QTest::newRow("all in one") << QList<Q>{Q::Dgkp, Q::Pfa, Q::Pa, Q::Student, Q::Other}
                                    << QList<int>{1, 1, 1, 1, 1}
                                    << QualificationGroups{{Q::Dgkp, Q::Pfa, Q::Pa, Q::Student, Q::Other}};
        // Pa has the lower number and leads. Dgkp was not chosen, so it goes to the last group,
        // behind Pfa.
        QTest::newRow("numbers order the groups") << QList<Q>{Q::Pfa, Q::Pa} << QList<int>{2, 1}
                                                  << QualificationGroups{{Q::Pa}, {Q::Pfa, Q::Dgkp, Q::Student, Q::Other}};
        QTest::newRow("three groups") << QList<Q>{Q::Dgkp, Q::Pfa, Q::Pa, Q::Student, Q::Other}
                                      << QList<int>{5, 7, 9, 9, 9}
                                      << QualificationGroups{{Q::Dgkp}, {Q::Pfa}, {Q::Pa, Q::Student, Q::Other}};
    }
    void fromChoice()
    {
        QFETCH(QList<Qualification>, qualifications);
        QFETCH(QList<int>, numbers);
        QFETCH(QualificationGroups, groups);
        QMap<Qualification, int> choice;
        // Both lists are walked by the same index, so a row needs a number for each qualification.
        // QMap sorts by key, so the order within a row is lost.
        for (qsizetype i = 0; i < qualifications.size(); ++i)
            choice.insert(qualifications[i], numbers[i]);
        QCOMPARE(WritingGroups::fromChoice(choice), groups);
    }

    void groupRecordsOf()
    {
        const auto records = RotationGroupDto::of({{Q::Dgkp}, {Q::Pfa}, {Q::Pa, Q::Student, Q::Other}});
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].group, 1);
        QCOMPARE(records[0].name, QStringLiteral("DGKP"));
        QCOMPARE(records[1].name, QStringLiteral("PFA"));
        QCOMPARE(records[2].group, 3);
        QCOMPARE(records[2].name, QStringLiteral("PA"));
        QCOMPARE(records[2].toJson(), jsonOf(R"({"group":3,"name":"PA","qualifications":["PA","STUDENT","OTHER"]})"));
    }

    void rotationDefaults()
    {
        const auto bare = RotationDto::fromJson(
            jsonOf(R"({"stationId": 3, "anchorYear": 2025, "anchorMonth": 1, "members": [{"userId": 1, "displayName": "A", "position": 0}]})"));
        QVERIFY(bare.groupsEnabled);
        QCOMPARE(bare.groups.size(), 2);
        QCOMPARE(bare.groups[1].name, QStringLiteral("PFA / PA"));
        // The member has neither group nor qualification and falls to group 2, the one with Other.
        QCOMPARE(bare.members[0].group, 2);
        QVERIFY(bare.writingMonths.isEmpty());

        // An empty groups list is kept as it is; only a missing key, as above, brings in the two
        // defaults.
        const auto none = RotationDto::fromJson(
            jsonOf(R"({"stationId": 3, "anchorYear": 2025, "anchorMonth": 1, "groups": [], "groupsEnabled": false})"));
        QVERIFY(none.groups.isEmpty());
        QVERIFY(!none.groupsEnabled);
    }

    void groupQualificationsReadLeniently()
    {
        const auto group = RotationGroupDto::fromJson(jsonOf(R"({"group": 1, "name": "X", "qualifications": ["DGKP", "NURSE", 3, "UNKNOWN"]})"));
        // Entries that can't be read become Unknown instead of being dropped, so four in give four
        // out. The outer parentheses keep the macro from splitting its argument at the commas in
        // the braces.
        QCOMPARE(group.qualifications, (QList<Q>{Q::Dgkp, Q::Unknown, Q::Unknown, Q::Unknown}));
        QVERIFY(RotationGroupDto::fromJson(jsonOf(R"({"group": 1, "name": "X"})")).qualifications.isEmpty());
        QVERIFY(modelErrorOf([] { return RotationGroupDto::fromJson(jsonOf(R"({"group": 1, "name": "X", "qualifications": "DGKP"})")); }));
        QVERIFY(modelErrorOf([] { return RotationGroupDto::fromJson(jsonOf(R"({"group": 1})")); }));
    }

    void monthPreview()
    {
        const auto month = RotationMonthDto::fromJson(jsonOf(
            R"({"year": 2025, "month": 4, "firstWriter": {"id": 1, "displayName": "A"}, "order": [{"id": 1, "displayName": "A"}],
                "groups": [{"group": 1, "name": "DGKP", "order": []}]})"));
        QVERIFY(!month.fixed);
        QCOMPARE(month.firstWriter->id, 1);
        // A missing firstWriter stays unset, and the order list may be empty.
        QVERIFY(!month.groups[0].firstWriter);
        QCOMPARE(RotationMonthDto::fromJson(month.toJson()).toJson(), month.toJson());
        QVERIFY(modelErrorOf([] { return RotationMonthDto::fromJson(jsonOf(R"({"year": 2025})")); }));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(RotationModelsTest)

} // namespace rotation_models_test
#include "rotation_models_test.moc"
