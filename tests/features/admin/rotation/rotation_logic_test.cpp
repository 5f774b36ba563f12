// How the writing-order wheel turns, as tables: one month's order, the next
// month a position writes first, the local twelve-month preview with fixed
// server months and writing groups, and members regrouped after new groups.

#include "features/admin/rotation/rotation_logic.h"

#include "support/test_main.h"

#include <QTest>

namespace rotation_logic_test {

using namespace Qt::StringLiterals;

// The anchor is the month in which position 1 writes first. The expected orders below follow from
// the whole months between it and the month asked for, taken modulo the size of the wheel, so
// another anchor would shift the tables.
constexpr YearMonth kAnchor(2025, 3);

QStringList letters(const QString &text)
{
    // Splitting an empty string gives a list with one empty string, not an empty list. Without
    // this case the empty wheel would be tested as a wheel of one person without a name.
    return text.isEmpty() ? QStringList() : text.split(u' ');
}

// A name outside the table comes back as Unknown instead of failing, so a misspelt name in a test
// row is grouped like an unknown qualification.
Qualification qualificationNamed(QStringView name)
{
    static const QHash<QString, Qualification> byName{{u"dgkp"_s, Qualification::Dgkp}, {u"pfa"_s, Qualification::Pfa},
        {u"pa"_s, Qualification::Pa}, {u"student"_s, Qualification::Student}, {u"other"_s, Qualification::Other},
        {u"unknown"_s, Qualification::Unknown}};
    return byName.value(name.toString(), Qualification::Unknown);
}

// The text is trimmed because groupsOf cuts at the bar and leaves the blanks beside it: they would
// otherwise split into extra empty names, each read as Unknown. Blank text gives an empty list.
QList<Qualification> qualificationsOf(const QString &text)
{
    QList<Qualification> out;
    for (const QString &name : letters(text.trimmed()))
        out.push_back(qualificationNamed(name));
    return out;
}

// "dgkp | pfa pa student other": group 1 first.
QualificationGroups groupsOf(const QString &text)
{
    QualificationGroups out;
    // The place of a part in the text decides its group number, counted from 1. A part with
    // nothing in it still takes a number, as a group without qualifications.
    for (const QString &group : text.split(u'|'))
        out.push_back(qualificationsOf(group));
    return out;
}

// The id doubles as the position. A test that needs ids and positions to differ sets the position
// afterwards, as regroupKeepsOrderAndIdentity does.
RotationMemberDto member(qint64 id, const QString &name, qint64 group = 1)
{
    RotationMemberDto out;
    out.userId = id;
    out.displayName = name;
    out.position = id;
    out.group = group;
    return out;
}

// One member per letter, ids from 1, all in group.
QList<RotationMemberDto> wheelOf(const QString &names, qint64 group = 1)
{
    QList<RotationMemberDto> out;
    // The id is read from the size before the push, so the first member gets 1 and the ids have no
    // gaps.
    for (const QString &name : letters(names))
        out.push_back(member(out.size() + 1, name, group));
    return out;
}

// Joins with single blanks, the form that letters splits again, so an order can be compared
// directly with the text in a table row.
QString namesOf(const QList<UserRef> &order)
{
    QStringList names;
    for (const UserRef &person : order)
        names.push_back(person.displayName);
    return names.join(u' ');
}

RotationGroupDto group(qint64 number, const QString &name, const QString &qualifications = {})
{
    return RotationGroupDto{number, name, qualificationsOf(qualifications)};
}

// Qt Test calls the private slots in turn; a slot with a partner ending in _data runs once for
// each row the partner adds. The class has no fields: each test builds its own members, months and
// groups, so no test depends on another.
class RotationLogicTest final : public QObject {
    Q_OBJECT

private slots:
    void orderOfMonth_data();
    void orderOfMonth();
    void nextFirstWriterMonth_data();
    void nextFirstWriterMonth();
    void previewRunsTwelveMonthsAcrossTheYearEnd();
    void previewTakesOnlyFixedServerMonths();
    void previewOfAnEmptyWheel_data();
    void previewOfAnEmptyWheel();
    void groupsTurnIndependently_data();
    void groupsTurnIndependently();
    void previewLeavesOutEmptyAndUnknownGroups();
    void previewWithoutGroupsTurnsTheWholeWheel();
    void regroupMembers_data();
    void regroupMembers();
    void regroupKeepsOrderAndIdentity();
};

void RotationLogicTest::orderOfMonth_data()
{
    QTest::addColumn<QString>("wheel");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("order");

    QTest::newRow("anchor month") << u"A B C D"_s << 2025 << 3 << u"A B C D"_s;
    QTest::newRow("one month later") << u"A B C D"_s << 2025 << 4 << u"B C D A"_s;
    QTest::newRow("two months later") << u"A B C D"_s << 2025 << 5 << u"C D A B"_s;
    // Months before the anchor count backwards and must wrap into the wheel: -2 modulo 4 is 2, so
    // C leads, just as it does two months after the anchor.
    QTest::newRow("two months before") << u"A B C D"_s << 2025 << 1 << u"C D A B"_s;
    QTest::newRow("before, across the year end") << u"A B C D"_s << 2024 << 12 << u"B C D A"_s;
    // June 2019 lies 69 months before the anchor. 69 is 17 full turns of four and one month more,
    // so the wheel stands one step back and D leads.
    QTest::newRow("far before") << u"A B C D"_s << 2019 << 6 << u"D A B C"_s;
    QTest::newRow("a year later") << u"A B C D"_s << 2026 << 3 << u"A B C D"_s;
    QTest::newRow("wheel of three, a year later") << u"A B C"_s << 2026 << 3 << u"A B C"_s;
    // Twelve months are a whole number of turns for wheels of three and four but not of five: 12
    // modulo 5 is 2, so C leads a year later.
    QTest::newRow("wheel of five, a year later") << u"A B C D E"_s << 2026 << 3 << u"C D E A B"_s;
    QTest::newRow("wheel of one") << u"A"_s << 2031 << 8 << u"A"_s;
    // An empty wheel has no size to take a remainder by, so it needs its own case and must give an
    // empty order.
    QTest::newRow("empty wheel") << QString() << 2025 << 7 << QString();
}

void RotationLogicTest::orderOfMonth()
{
    QFETCH(QString, wheel);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, order);

    QCOMPARE(rotationOrderFor(letters(wheel), kAnchor, YearMonth(year, month)), letters(order));
}

// The index counts from 0 while the row names count positions from 1. The wait is the index minus
// the current offset, modulo the count: in May 2025 the offset is 2, so index 1 waits (1 - 2)
// modulo 4 = 3 months, until August.
void RotationLogicTest::nextFirstWriterMonth_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("currentYear");
    QTest::addColumn<int>("currentMonth");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");

    QTest::newRow("position 3 writes first now") << 2 << 4 << 2025 << 5 << 2025 << 5;
    QTest::newRow("position 4 next month") << 3 << 4 << 2025 << 5 << 2025 << 6;
    QTest::newRow("position 1") << 0 << 4 << 2025 << 5 << 2025 << 7;
    QTest::newRow("position 2, the longest wait") << 1 << 4 << 2025 << 5 << 2025 << 8;
    QTest::newRow("before the anchor, across the year end") << 0 << 4 << 2024 << 12 << 2025 << 3;
    // November 2027 is 32 months after the anchor, and 32 modulo 5 is 2. Index 4 therefore waits
    // two months, which crosses into January 2028.
    QTest::newRow("long after the anchor, across the year end") << 4 << 5 << 2027 << 11 << 2028 << 1;
    QTest::newRow("wheel of one") << 0 << 1 << 2026 << 9 << 2026 << 9;
}

void RotationLogicTest::nextFirstWriterMonth()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, currentYear);
    QFETCH(int, currentMonth);
    QFETCH(int, year);
    QFETCH(int, month);

    const YearMonth current(currentYear, currentMonth);
    // The leading colons are needed: inside this class the plain name means the test slot, which
    // hides the function under test.
    const YearMonth next = ::nextFirstWriterMonth(index, count, kAnchor, current);
    QCOMPARE(next, YearMonth(year, month));

    // The month agrees with the wheel's own order, and no earlier month does.
    QList<int> wheel;
    // The wheel holds its own indexes, so the first entry of a rotated order is directly the index
    // that writes first.
    for (int i = 0; i < count; ++i)
        wheel.push_back(i);
    QCOMPARE(rotationOrderFor(wheel, kAnchor, next).first(), index);
    // The loop stops before the found month and does not run at all when the position writes first
    // right now. It proves that the result is the nearest month, not just one that fits.
    for (YearMonth m = current; m < next; m = m.next())
        QVERIFY2(rotationOrderFor(wheel, kAnchor, m).first() != index, qPrintable(m.toString()));
}

void RotationLogicTest::previewRunsTwelveMonthsAcrossTheYearEnd()
{
    const auto months = localRotationPreview(wheelOf(u"A B C D"_s), kAnchor, YearMonth(2025, 11), {}, {}, false);

    // The keys are made with the same toString as the expected values, so the test checks the
    // months without depending on how a month is written.
    QStringList keys;
    for (const RotationMonthDto &month : months)
        keys.push_back(YearMonth(int(month.year), int(month.month)).toString());
    // A failed QCOMPARE leaves the test function, so checking the size first keeps the accesses by
    // index below within the list.
    QCOMPARE(keys.size(), 12);
    QCOMPARE(keys.first(), YearMonth(2025, 11).toString());
    QCOMPARE(keys.at(2), YearMonth(2026, 1).toString());
    QCOMPARE(keys.last(), YearMonth(2026, 10).toString());
    // 2025-11 is eight months after the anchor: the wheel has turned twice.
    QCOMPARE(namesOf(months.first().order), u"A B C D"_s);
    // January 2026 is ten months after the anchor, and 10 modulo 4 is 2, so the third member
    // leads.
    QCOMPARE(months.at(2).firstWriter->displayName, u"C"_s);
}

void RotationLogicTest::previewTakesOnlyFixedServerMonths()
{
    RotationMonthDto fixed;
    fixed.year = 2025;
    fixed.month = 4;
    fixed.fixed = true;
    // Z is not in the wheel, so a month that shows Z can only have come from the server's months,
    // and one that shows A to D was computed.
    fixed.firstWriter = UserRef{9, u"Z"_s, std::nullopt};
    fixed.order = {*fixed.firstWriter};
    fixed.groups = {RotationMonthGroupDto{1, u"DGKP"_s, fixed.firstWriter, fixed.order}};
    // The open month copies the fixed one, Z included, and differs only in month and flag. If it
    // were taken over as well, May would show Z.
    RotationMonthDto open = fixed;
    open.month = 5;
    open.fixed = false;
    // Same month number in another year: not the same month.
    RotationMonthDto otherYear = fixed;
    otherYear.year = 2024;
    otherYear.month = 6;

    // The server months are passed out of calendar order and with one from another year, so they
    // have to be matched by year and month, not by their place in the list.
    const auto months = localRotationPreview(wheelOf(u"A B C D"_s), kAnchor, YearMonth(2025, 3),
        {open, fixed, otherYear}, {group(1, u"DGKP"_s)}, false);

    QCOMPARE(months.size(), 12);
    QCOMPARE(months.at(1).fixed, true);
    QCOMPARE(namesOf(months.at(1).order), u"Z"_s);
    // Groups are switched off in this call, yet the fixed month keeps the group the server gave
    // it; the computed month after it has none.
    QCOMPARE(months.at(1).groups.size(), 1);
    QCOMPARE(months.at(2).fixed, false);
    QCOMPARE(namesOf(months.at(2).order), u"C D A B"_s);
    QCOMPARE(namesOf(months.at(3).order), u"D A B C"_s);
    QVERIFY(months.at(2).groups.isEmpty());
}

void RotationLogicTest::previewOfAnEmptyWheel_data()
{
    QTest::addColumn<bool>("groupsEnabled");
    QTest::newRow("groups on") << true;
    QTest::newRow("groups off") << false;
}

void RotationLogicTest::previewOfAnEmptyWheel()
{
    QFETCH(bool, groupsEnabled);

    // The default groups are passed in both rows. With nobody in the wheel they must not appear
    // even when groups are on, and there are still twelve months.
    const auto months = localRotationPreview({}, kAnchor, YearMonth(2025, 3), {},
        RotationGroupDto::of(WritingGroups::defaults()), groupsEnabled);

    QCOMPARE(months.size(), 12);
    for (const RotationMonthDto &month : months) {
        QVERIFY(!month.firstWriter);
        QVERIFY(month.order.isEmpty());
        QVERIFY(month.groups.isEmpty());
        QVERIFY(!month.fixed);
    }
}

// Each group turns by its own size. One month before the anchor, -1 modulo 2 is 1 and gives B A,
// while -1 modulo 3 is 2 and gives E C D.
void RotationLogicTest::groupsTurnIndependently_data()
{
    QTest::addColumn<int>("monthsAfterAnchor");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // Group 1 holds A and B, group 2 holds C, D and E; the wheel mixes them.
    QTest::newRow("anchor month") << 0 << u"A B"_s << u"C D E"_s;
    QTest::newRow("one month later") << 1 << u"B A"_s << u"D E C"_s;
    QTest::newRow("two months later") << 2 << u"A B"_s << u"E C D"_s;
    QTest::newRow("one month before") << -1 << u"B A"_s << u"E C D"_s;
}

void RotationLogicTest::groupsTurnIndependently()
{
    QFETCH(int, monthsAfterAnchor);
    QFETCH(QString, first);
    QFETCH(QString, second);

    // C stands between A and B in the list, so the expected orders come out only if the members
    // are first sorted into groups and then turned.
    const QList<RotationMemberDto> members{member(1, u"A"_s, 1), member(3, u"C"_s, 2), member(2, u"B"_s, 1),
        member(4, u"D"_s, 2), member(5, u"E"_s, 2)};
    const QList<RotationGroupDto> groups{group(1, u"DGKP"_s), group(2, u"PFA / PA"_s)};
    const YearMonth month = kAnchor.addMonths(monthsAfterAnchor);

    // The preview starts at the month it is given, so its first entry is the month under test.
    const RotationMonthDto computed = localRotationPreview(members, kAnchor, month, {}, groups, true).first();

    // The order of the whole month is the groups' orders one after the other, and its first writer
    // is the first writer of the first group.
    QCOMPARE(namesOf(computed.order), first + u' ' + second);
    QCOMPARE(computed.firstWriter->displayName, letters(first).first());
    QCOMPARE(computed.groups.size(), 2);
    QCOMPARE(computed.groups.at(0).group, qint64(1));
    QCOMPARE(computed.groups.at(0).name, u"DGKP"_s);
    QCOMPARE(namesOf(computed.groups.at(0).order), first);
    QCOMPARE(computed.groups.at(0).firstWriter->displayName, letters(first).first());
    QCOMPARE(computed.groups.at(1).name, u"PFA / PA"_s);
    QCOMPARE(namesOf(computed.groups.at(1).order), second);
    QCOMPARE(computed.groups.at(1).firstWriter->displayName, letters(second).first());
}

void RotationLogicTest::previewLeavesOutEmptyAndUnknownGroups()
{
    // Listed in display order 3, 1, 2: group 2 has nobody, X's group 7 is none of them.
    const QList<RotationMemberDto> members{member(1, u"A"_s, 1), member(2, u"X"_s, 7), member(3, u"C"_s, 3),
        member(4, u"B"_s, 1)};
    const QList<RotationGroupDto> groups{group(3, u"Sonstige"_s), group(1, u"DGKP"_s), group(2, u"PFA / PA"_s)};

    const RotationMonthDto computed = localRotationPreview(members, kAnchor, kAnchor, {}, groups, true).first();

    // The groups follow the order of the group list, not their numbers, so C of group 3 leads. X
    // belongs to no listed group and drops out of the order altogether.
    QCOMPARE(namesOf(computed.order), u"C A B"_s);
    QCOMPARE(computed.firstWriter->displayName, u"C"_s);
    QCOMPARE(computed.groups.size(), 2);
    QCOMPARE(computed.groups.at(0).group, qint64(3));
    QCOMPARE(computed.groups.at(1).group, qint64(1));
}

void RotationLogicTest::previewWithoutGroupsTurnsTheWholeWheel()
{
    const QList<RotationMemberDto> members{member(1, u"A"_s, 1), member(2, u"B"_s, 2), member(3, u"C"_s, 7)};

    // With groups off the group numbers are ignored, even the unlisted 7: all three members turn
    // as one wheel, one month on, which gives B C A.
    const RotationMonthDto computed = localRotationPreview(members, kAnchor, kAnchor.next(), {},
        RotationGroupDto::of(WritingGroups::defaults()), false).first();

    QCOMPARE(namesOf(computed.order), u"B C A"_s);
    QCOMPARE(computed.firstWriter->id, qint64(2));
    QVERIFY(computed.groups.isEmpty());
}

// A member in the map goes to the new group that lists their qualification, or to the last group
// without one. A member absent from the map follows the old group: if its qualifications all land
// in one new group, that one, otherwise the last.
void RotationLogicTest::regroupMembers_data()
{
    QTest::addColumn<QString>("known");          // the map's entry: a name, "none", or empty when absent
    QTest::addColumn<qint64>("oldGroup");        // the member's group before the change
    QTest::addColumn<QString>("newGroups");
    QTest::addColumn<qint64>("group");

    const QString defaults = u"dgkp | pfa pa student other"_s;
    const QString three = u"dgkp | pfa | pa student other"_s;
    // The old groups are 1 (dgkp), 2 (pfa pa), 3 (dgkp pfa) and 4 (none).
    QTest::newRow("known pfa") << u"pfa"_s << qint64(1) << defaults << qint64(2);
    QTest::newRow("known dgkp") << u"dgkp"_s << qint64(2) << defaults << qint64(1);
    QTest::newRow("known without qualification") << u"none"_s << qint64(1) << three << qint64(3);
    // The second group lists Unknown by name, but the member must still go to the last group, 3,
    // because Unknown is treated as having no qualification.
    QTest::newRow("known unknown counts as none") << u"unknown"_s << qint64(1) << u"dgkp | unknown | pfa pa student other"_s
                                                  << qint64(3);
    QTest::newRow("known pfa in a first group") << u"pfa"_s << qint64(1) << u"pfa | dgkp"_s << qint64(1);
    QTest::newRow("absent, old group splits") << QString() << qint64(2) << three << qint64(3);
    QTest::newRow("absent, old group lands in one") << QString() << qint64(2) << u"pfa pa | dgkp | student other"_s
                                                    << qint64(1);
    QTest::newRow("absent, old group of one") << QString() << qint64(1) << three << qint64(1);
    // Old group 3 held dgkp and pfa, which now lie in groups 1 and 2. The answer is still 3: a
    // split leads to the last group, not to the last of the groups it split into.
    QTest::newRow("absent, old group splits before the last") << QString() << qint64(3) << three << qint64(3);
    QTest::newRow("absent, old group without qualifications") << QString() << qint64(4) << three << qint64(3);
    QTest::newRow("absent, no such old group") << QString() << qint64(9) << defaults << qint64(2);
}

void RotationLogicTest::regroupMembers()
{
    QFETCH(QString, known);
    QFETCH(qint64, oldGroup);
    QFETCH(QString, newGroups);
    QFETCH(qint64, group);

    // The fetched variable named group hides the helper function of that name, so the calls here
    // are qualified with the namespace.
    const QList<RotationGroupDto> oldGroups{rotation_logic_test::group(1, u"DGKP"_s, u"dgkp"_s),
        rotation_logic_test::group(2, u"PFA / PA"_s, u"pfa pa"_s),
        rotation_logic_test::group(3, u"DGKP / PFA"_s, u"dgkp pfa"_s), rotation_logic_test::group(4, QString())};
    // The map already holds another user, so a member who is absent from it is tested against a
    // map with entries. The member under test, 7, is then added with no value, with a
    // qualification, or not at all.
    MemberQualifications qualifications{{99, Qualification::Dgkp}};
    if (known == u"none")
        qualifications.insert(7, std::nullopt);
    else if (!known.isEmpty())
        qualifications.insert(7, qualificationNamed(known));

    const auto regrouped = ::regroupMembers({member(7, u"A"_s, oldGroup)}, oldGroups, groupsOf(newGroups),
        qualifications);

    QCOMPARE(regrouped.size(), 1);
    QCOMPARE(regrouped.first().group, group);
}

void RotationLogicTest::regroupKeepsOrderAndIdentity()
{
    // The ids run 3, 1, 2 while the positions run 1, 2, 3, so sorting by id would be noticed.
    QList<RotationMemberDto> members{member(3, u"C"_s, 2), member(1, u"A"_s, 1), member(2, u"B"_s, 2)};
    members[0].position = 1;
    members[1].position = 2;
    members[2].position = 3;
    const MemberQualifications qualifications{{3, Qualification::Dgkp}, {1, Qualification::Pa}, {2, Qualification::Dgkp}};

    const auto regrouped = ::regroupMembers(members, RotationGroupDto::of(WritingGroups::defaults()),
        WritingGroups::defaults(), qualifications);

    QCOMPARE(regrouped.size(), 3);
    for (qsizetype i = 0; i < regrouped.size(); ++i) {
        QCOMPARE(regrouped.at(i).userId, members.at(i).userId);
        QCOMPARE(regrouped.at(i).displayName, members.at(i).displayName);
        QCOMPARE(regrouped.at(i).position, members.at(i).position);
    }
    // Each member changes group here: the two from group 2 go to group 1 and the one from group 1
    // to group 2. The group is the only field that may differ from the input.
    QCOMPARE(regrouped.at(0).group, qint64(1));
    QCOMPARE(regrouped.at(1).group, qint64(2));
    QCOMPARE(regrouped.at(2).group, qint64(1));
}

VELMORANTHIX_TEST_APPLESS_MAIN(RotationLogicTest)

} // namespace rotation_logic_test

#include "rotation_logic_test.moc"
