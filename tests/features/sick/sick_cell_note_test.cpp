// The note on sick cells: its title for each report state, the free-day
// line, and who it opens what for (a colleague without rights nothing, a
// lead the section with the focus set, the own note the own report).

#include "features/sick/widgets/sick_cell_note.h"

#include "features/sick/sick_providers.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_ui_env.h"

#include <QFloat16>
#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_cell_note_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// All expected texts count from this Monday: one day on is Di 11.03., seven days back is Mo 03.03.
// A changed date means rewriting every row of sinceText_data().
const QDateTime kNow(QDate(2025, 3, 10), QTime(23, 30)); // a Monday, late
// Must differ from kMe, because the rows use kMe for the own note and this id for somebody else's.
constexpr qint64 kColleague = 200;

} // namespace

class SickCellNoteTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs after every data row, so no row sees the focus, route or request log of the one before.
    // A note returned by place() must not be used past this point.
    void cleanup() { m_env.reset(); }

    void sinceText_data();
    void sinceText();
    void freeDayLine_data();
    void freeDayLine();
    void colleagueWithoutRightsOnlyNamesIt();
    void opening_data();
    void opening();

private:
    SickCellNote *place(Role role, qint64 userId, bool work = true);

    // Created in place() instead of an init(), since the session needs the role of the row. It
    // stays null in sinceText(), which needs no widget.
    std::unique_ptr<SickUiEnv> m_env;
};

// Builds a fresh environment for the role and places a note for report 5. The report's reply is
// registered before the note exists, so a note that loads at once finds it. The served period,
// 07.03. to 14.03., is the one freeDayLine() expects in the title.
SickCellNote *SickCellNoteTest::place(Role role, qint64 userId, bool work)
{
    m_env = std::make_unique<SickUiEnv>(session({.role = role}), kNow);
    m_env->server().on("GET", u"/api/sick-reports/5"_s,
                       Reply::json(report({.from = QDate(2025, 3, 7), .until = QDate(2025, 3, 14)}).toJson()));
    return m_env->place(new SickCellNote(m_env->scope(), 5, userId, work));
}

void SickCellNoteTest::sinceText_data()
{
    QTest::addColumn<SickReportDto>("report");
    QTest::addColumn<QString>("text");
    const QDate today = kNow.date();
    // A start after today reads "ab": 10.03. plus one day is Di 11.03., plus three is Do 13.03.
    QTest::newRow("starts tomorrow") << report({.from = today.addDays(1), .until = today.addDays(3)})
                                     << u"Krank gemeldet ab Di 11.03. (bis Do 13.03.)"_s;
    QTest::newRow("started today") << report({.from = today}) << u"Krank gemeldet seit Mo 10.03. (Ende offen)"_s;
    // An ended report without a last sick day names only its start, with neither "seit" nor a
    // remark about the end.
    QTest::newRow("ended without last day") << report({.status = SickReportStatus::Ended, .from = today.addDays(-7)})
                                            << u"Krank gemeldet ab Mo 03.03."_s;
    // With a last sick day the text becomes a closed range: seven days back is Mo 03.03., five
    // days back is Mi 05.03.
    QTest::newRow("ended with last day")
        << report({.status = SickReportStatus::Ended, .from = today.addDays(-7), .lastSickDay = today.addDays(-5)})
        << u"Krank gemeldet Mo 03.03. – Mi 05.03."_s;
    QTest::newRow("withdrawn reads as running")
        << report({.status = SickReportStatus::Withdrawn, .from = today.addDays(-1), .until = today})
        << u"Krank gemeldet seit So 09.03. (bis Mo 10.03.)"_s;
}

void SickCellNoteTest::sinceText()
{
    QFETCH(SickReportDto, report);
    QFETCH(QString, text);
    QCOMPARE(sickSinceText(report, kNow), text);
}

void SickCellNoteTest::freeDayLine_data()
{
    QTest::addColumn<bool>("work");
    QTest::newRow("duty") << true;
    QTest::newRow("free day") << false;
}

void SickCellNoteTest::freeDayLine()
{
    QFETCH(bool, work);
    SickCellNote *note = place(Role::Member, kMe, work);
    auto *line = findWidget<QLabel>(note, u"sick-cell-note-free"_s);
    // Checks presence in both directions: the line must be missing on a duty day and there on a
    // free one. Its text is compared only if it was found.
    QCOMPARE(line != nullptr, !work);
    if (line)
        QCOMPARE(line->text(), u"Freier Tag – die Krankmeldung gilt trotzdem ab sofort."_s);
    // The own note loads its report for the title.
    QVERIFY(waitUntil([&] { return note->title() == u"Krank gemeldet seit Fr 07.03. (bis Fr 14.03.)"_s; }));
}

void SickCellNoteTest::colleagueWithoutRightsOnlyNamesIt()
{
    SickCellNote *note = place(Role::Member, kColleague);
    QVERIFY(!note->canOpen());
    QVERIFY(findWidget(note, u"sick-cell-note-chevron"_s)->isHidden());
    QVERIFY(click(note));
    // The checks below are about things that must not happen, so pending work has to finish first;
    // a late request or page would otherwise slip past them.
    QVERIFY(settle(m_env->scope()));
    QCOMPARE(note->title(), u"Krank gemeldet"_s);
    QCOMPARE(m_env->server().count("GET", u"/api/sick-reports/5"_s), 0);
    QVERIFY(!findWidget(m_env->window(), u"sick-report-detail"_s));
    QCOMPARE(m_env->scope().read(sickReportFocusProvider), std::optional<qint64>());
    // A newly built router stands at the start location, so equality means that the click did not
    // navigate.
    QCOMPARE(m_env->router().location(), AppRouter().location());
}

void SickCellNoteTest::opening_data()
{
    QTest::addColumn<Role>("role");
    QTest::addColumn<qint64>("userId");
    QTest::addColumn<bool>("ownPage");

    // Whose note it is decides the target, not the role: a lead clicking the own note gets the own
    // report like any member.
    QTest::newRow("member, own note") << Role::Member << kMe << true;
    QTest::newRow("lead, own note") << Role::StationAdmin << kMe << true;
    QTest::newRow("lead, colleague") << Role::StationAdmin << kColleague << false;
    QTest::newRow("organisation admin, colleague") << Role::OrgAdmin << kColleague << false;
}

// The two targets exclude each other. The own note opens the report page in the window and leaves
// focus and route alone; a colleague's note sets the focus to report 5 and changes the route,
// without a report page.
void SickCellNoteTest::opening()
{
    QFETCH(Role, role);
    QFETCH(qint64, userId);
    QFETCH(bool, ownPage);
    SickCellNote *note = place(role, userId);
    QVERIFY(note->canOpen());
    QVERIFY(!findWidget(note, u"sick-cell-note-chevron"_s)->isHidden());
    QCOMPARE(note->accessibleName(), ownPage ? u"Meine Krankmeldung öffnen"_s : u"Zur Krankmeldung"_s);
    const QString before = m_env->router().location();
    QVERIFY(click(note));
    if (ownPage) {
        QVERIFY(waitForWidget(m_env->window(), u"sick-report-detail"_s));
        QCOMPARE(m_env->scope().read(sickReportFocusProvider), std::optional<qint64>());
        QCOMPARE(m_env->router().location(), before);
    } else {
        // Focus and route are read without waiting, so both must be set by the time the click
        // returns.
        QCOMPARE(m_env->scope().read(sickReportFocusProvider), std::optional<qint64>(5));
        QCOMPARE(m_env->router().location(), u"/admin/sick-reports"_s);
        QVERIFY(!findWidget(m_env->window(), u"sick-report-detail"_s));
    }
}

VELMORANTHIX_TEST_MAIN(SickCellNoteTest)

} // namespace sick_cell_note_test
#include "sick_cell_note_test.moc"
