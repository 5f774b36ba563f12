// The answer to a new time-off request: its headline in every case, the
// lists of requested and skipped days, and only the findings that matter.

#include "features/time_off/time_off_result_view.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"

#include "time_off_samples.h"

#include "support/test_main.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

namespace time_off_result_view_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;

namespace {

// 10 March 2025 really is a Monday, and the tests lean on it: the expected texts spell out "Mo
// 10.03.", and adding 5 days must land on "Sa 15.03.". Moving this date means rewriting those
// strings and the row names that contain the ISO date.
const QDate kMonday(2025, 3, 10);

// Sets just id, date and status. Minutes, kind and label stay at the defaults of day(), which the
// expected texts read as "ganzer Tag" and "8:00 h NG".
TimeOffRequestDto approved(qint64 id, QDate date)
{
    return day({.id = id, .date = date, .status = TimeOffStatus::Approved});
}

// The message carries markup on purpose, so a later comparison can show that the notice box hands
// the text back unchanged. Pass an empty title to get a finding without a heading.
Finding finding(const QString &ruleId, Severity severity, const QString &title = u"Ruhezeit"_s)
{
    Finding f;
    f.ruleId = ruleId;
    f.severity = severity;
    f.title = title;
    f.message = u"Zwischen zwei Diensten liegen <b>10</b> Stunden."_s;
    return f;
}

// findChildren searches the whole widget tree, so this returns the titles of every section in the
// view. Comparing with a one-element list therefore also proves that no other section was built.
QStringList sectionTitles(const QWidget *view)
{
    QStringList titles;
    for (const DetailSectionTitle *title : view->findChildren<DetailSectionTitle *>())
        titles.append(title->text());
    return titles;
}

// A missing label and a label with empty text both give an empty string here. A test that needs to
// know the label is absent has to call findChild itself, as the R02 check further down does.
QString noticeText(const NoticeBox *box, const QString &part)
{
    const auto *label = box->findChild<QLabel *>(part);
    return label ? label->text() : QString();
}

// Looks the widget up by object name as a plain QWidget and lets dynamic_cast check the real type,
// which works without DayRow having a meta-object of its own. The result is null if the name is
// unknown or belongs to another type, so callers verify it before use.
TimeOffResultView::DayRow *row(const QWidget *view, const QString &name)
{
    return dynamic_cast<TimeOffResultView::DayRow *>(view->findChild<QWidget *>(name));
}

} // namespace

// Qt Test finds the tests through the private slots. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TimeOffResultViewTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test, so each view is built with fonts and
    // theme in place. The theme is static so that it lives until the process ends rather than
    // until this function returns.
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void headline_data();
    void headline();
    void threeApprovedDaysForAnotherPerson();
    void skippedDaysWithoutRequests();
    void onlyViolationsAndWarningsAreShown_data();
    void onlyViolationsAndWarningsAreShown();
    void infoLineColoursOnlyItsIcon();
};

void TimeOffResultViewTest::headline_data()
{
    // The column types must match the QFETCH types in headline() exactly, and the streamed values
    // must have them too. That is why the rows wrap names in std::optional instead of streaming a
    // bare string.
    QTest::addColumn<QList<TimeOffRequestDto>>("requests");
    QTest::addColumn<bool>("own");
    QTest::addColumn<std::optional<QString>>("person");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<NoticeTone>("tone");
    // Covers the texts that differ from a full day: 90 minutes must read "1:30 h", the new end
    // "bis 13:30", and the unit must come from the label UR instead of NG. No status is given, and
    // the expected headline treats the request as still open.
    const TimeOffRequestDto early = day({.id = 3, .date = kMonday, .minutes = 90, .kind = TimeOffKind::EarlyEnd,
                                         .newEnd = LocalTime(13, 30), .label = u"UR"_s});
    QTest::newRow("nothing requested") << QList<TimeOffRequestDto>() << true << std::optional<QString>()
                                       << u"Kein Tag beantragt."_s << u"0 Tage · 0:00 h NG"_s << NoticeTone::Warning;
    QTest::newRow("one waiting for the lead, in its account's unit")
        << QList{early} << true << std::optional<QString>() << u"Beantragt – die Stationsleitung entscheidet."_s
        << u"Mo 10.03. · früher gehen bis 13:30 · 1:30 h UR"_s << NoticeTone::Success;
    // One open day is enough for the waiting headline, even though the other is approved and a
    // person is named. The two days of 8:00 h add up to 16:00 h, and with more than one day the
    // summary gives a count in place of the date.
    QTest::newRow("one of two still open")
        << QList{approved(1, kMonday), day({.id = 2, .date = kMonday.addDays(1)})} << false
        << std::optional(u"Maria Gruber"_s) << u"Beantragt – die Stationsleitung entscheidet."_s
        << u"2 Tage · 16:00 h NG"_s << NoticeTone::Success;
    QTest::newRow("own, approved") << QList{approved(1, kMonday)} << true << std::optional<QString>()
                                   << u"Genehmigt – gilt sofort."_s << u"Mo 10.03. · ganzer Tag · 8:00 h NG"_s
                                   << NoticeTone::Success;
    // Without a name the headline falls back to "Die Person", while the next test expects the name
    // itself in that place.
    QTest::newRow("entered for someone unnamed")
        << QList{approved(1, kMonday)} << false << std::optional<QString>()
        << u"Eingetragen – gilt sofort. Die Person wird benachrichtigt."_s << u"Mo 10.03. · ganzer Tag · 8:00 h NG"_s
        << NoticeTone::Success;
}

void TimeOffResultViewTest::headline()
{
    QFETCH(QList<TimeOffRequestDto>, requests);
    QFETCH(bool, own);
    QFETCH(std::optional<QString>, person);
    QFETCH(QString, title);
    QFETCH(QString, summary);
    QFETCH(NoticeTone, tone);
    // Skipped days and findings stay empty, so the headline depends on nothing but the requests,
    // the own flag and the person.
    TimeOffResultDto result;
    result.requests = requests;
    const TimeOffResultView view(result, own, person);
    QCOMPARE(view.objectName(), u"time-off-result"_s);
    const auto *box = view.findChild<NoticeBox *>(u"time-off-result-headline"_s);
    QVERIFY(box);
    QCOMPARE(noticeText(box, u"notice-title"_s), title);
    QCOMPARE(box->message(), summary);
    QCOMPARE(box->tone(), tone);
}

void TimeOffResultViewTest::threeApprovedDaysForAnotherPerson()
{
    TimeOffResultDto result;
    // Out of order: the view lists them by date.
    result.requests = {approved(3, kMonday.addDays(2)), approved(1, kMonday), approved(2, kMonday.addDays(1))};
    const TimeOffResultView view(result, false, u"Maria Gruber"_s);
    const auto *box = view.findChild<NoticeBox *>(u"time-off-result-headline"_s);
    QCOMPARE(noticeText(box, u"notice-title"_s), u"Eingetragen – gilt sofort. Maria Gruber wird benachrichtigt."_s);
    // Three days of 8:00 h make 24:00 h: the sum keeps counting in hours and does not roll over
    // into a day.
    QCOMPARE(box->message(), u"3 Tage · 24:00 h NG"_s);
    QCOMPARE(sectionTitles(&view), QStringList{u"Beantragte Tage"_s});
    QStringList labels;
    // Each row's object name ends in its ISO date, so a row can be fetched by day regardless of
    // the order in which the requests were passed in.
    for (const QString &key : {u"2025-03-10"_s, u"2025-03-11"_s, u"2025-03-12"_s}) {
        const TimeOffResultView::DayRow *r = row(&view, u"time-off-result-day-"_s + key);
        QVERIFY2(r, qPrintable(key));
        QCOMPARE(r->detail(), u"ganzer Tag"_s);
        QCOMPARE(r->trailing(), u"8:00 h"_s);
        QVERIFY(!r->muted());
        labels.append(r->label());
    }
    QCOMPARE(labels, (QStringList{u"Mo 10.03."_s, u"Di 11.03."_s, u"Mi 12.03."_s}));
    // A single request has no list of its own.
    result.requests = {approved(1, kMonday)};
    const TimeOffResultView single(result, false, u"Maria Gruber"_s);
    QVERIFY(sectionTitles(&single).isEmpty());
}

void TimeOffResultViewTest::skippedDaysWithoutRequests()
{
    TimeOffResultDto result;
    // The Saturday comes before the Monday, so keeping the given order and sorting by date would
    // lead to different results. The markup in the first reason serves the plain-text check at the
    // end.
    result.skipped = {TimeOffSkippedDayDto{kMonday.addDays(5), u"Wochenende <i>frei</i>"_s},
                      TimeOffSkippedDayDto{kMonday, u"Krank gemeldet"_s}};
    const TimeOffResultView view(result, true, std::nullopt);
    const auto *box = view.findChild<NoticeBox *>(u"time-off-result-headline"_s);
    QCOMPARE(noticeText(box, u"notice-title"_s), u"Kein Tag beantragt."_s);
    QCOMPARE(box->tone(), NoticeTone::Warning);
    QCOMPARE(sectionTitles(&view), QStringList{u"Übersprungen"_s});
    const TimeOffResultView::DayRow *saturday = row(&view, u"time-off-skipped-2025-03-15"_s);
    const TimeOffResultView::DayRow *monday = row(&view, u"time-off-skipped-2025-03-10"_s);
    QVERIFY(saturday && monday);
    QCOMPARE(saturday->label(), u"Sa 15.03."_s);
    QCOMPARE(saturday->detail(), u"Wochenende <i>frei</i>"_s);
    QVERIFY(saturday->muted());
    QVERIFY(saturday->trailing().isEmpty());
    // The server's order, and its texts never as rich text.
    const auto *card = view.findChild<QWidget *>(u"time-off-result-skipped"_s);
    QVERIFY(card && card->layout());
    // The indexes count from the first item of the card's layout, so the card must hold the rows
    // directly, with nothing placed before them.
    QCOMPARE(card->layout()->itemAt(0)->widget(), saturday);
    QCOMPARE(card->layout()->itemAt(1)->widget(), monday);
    // QLabel starts out with Qt::AutoText, which would render the <i> tags as formatting. Each
    // label in the row therefore has to be set to plain text explicitly.
    for (const QLabel *label : saturday->findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TimeOffResultViewTest::onlyViolationsAndWarningsAreShown_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("withShown");
    QTest::addColumn<QString>("note");
    QTest::newRow("own request") << true << true << u"Hinweise sperren nie – die Stationsleitung sieht sie bei der Entscheidung."_s;
    QTest::newRow("entered by a lead") << false << true << u"Hinweise sperren nie – der Eintrag gilt trotzdem."_s;
    // The note stays empty because the test returns before comparing it when no finding is to be
    // shown.
    QTest::newRow("only unclear and info") << true << false << QString();
}

void TimeOffResultViewTest::onlyViolationsAndWarningsAreShown()
{
    QFETCH(bool, own);
    QFETCH(bool, withShown);
    QFETCH(QString, note);
    TimeOffResultDto result;
    result.requests = {day({.id = 1, .date = kMonday})};
    result.findings = {finding(u"R09"_s, Severity::Info), finding(u"R10"_s, Severity::Unclear)};
    if (withShown) {
        // Inserting at index 1 gives the order R09, R02, R10, R01, so the shown findings are mixed
        // with hidden ones. R02 must then get position 0 and R01 position 1, not their list
        // indexes 1 and 3.
        result.findings.insert(1, finding(u"R02"_s, Severity::Warning, QString()));
        result.findings.append(finding(u"R01"_s, Severity::Violation));
    }
    const TimeOffResultView view(result, own, std::nullopt);
    const QList<NoticeBox *> boxes = view.findChildren<NoticeBox *>();
    if (!withShown) {
        QCOMPARE(boxes.size(), 1); // the headline alone
        QVERIFY(!sectionTitles(&view).contains(u"Hinweise"_s));
        QVERIFY(!view.findChild<QLabel *>(u"time-off-result-note"_s));
        return;
    }
    // The one request adds no day list and nothing was skipped, so the findings section stands
    // alone.
    QCOMPARE(sectionTitles(&view), QStringList{u"Hinweise"_s});
    // Positions count among the shown findings only.
    const auto *warning = view.findChild<NoticeBox *>(u"time-off-warning-R02-0"_s);
    const auto *violation = view.findChild<NoticeBox *>(u"time-off-warning-R01-1"_s);
    QVERIFY(warning && violation);
    QCOMPARE(warning->tone(), NoticeTone::Warning);
    QCOMPARE(violation->tone(), NoticeTone::Violation);
    QVERIFY(!warning->findChild<QLabel *>(u"notice-title"_s)); // an empty title shows none
    QCOMPARE(noticeText(violation, u"notice-title"_s), u"Ruhezeit"_s);
    QCOMPARE(violation->message(), u"Zwischen zwei Diensten liegen <b>10</b> Stunden."_s);
    // The headline plus the two shown findings; a box for R09 or R10 would raise the count.
    QCOMPARE(boxes.size(), 3);
    const auto *closing = view.findChild<QLabel *>(u"time-off-result-note"_s);
    QVERIFY(closing);
    QCOMPARE(closing->text(), note);
}

// The colour argument is optional: left out, the icon takes the secondary text colour of the
// design tokens; given, it takes exactly that colour.
void TimeOffResultViewTest::infoLineColoursOnlyItsIcon()
{
    const TimeOffInfoLine plain(Icon::Info, u"NG-Guthaben am 10.03.: 12:30 h (Prognose)"_s);
    QCOMPARE(plain.text(), u"NG-Guthaben am 10.03.: 12:30 h (Prognose)"_s);
    QCOMPARE(plain.iconColor(), DesignTokens::of().textSecondary());
    const TimeOffInfoLine warned(Icon::Info, u"Zu wenig Guthaben"_s, QColor(Qt::red));
    QCOMPARE(warned.iconColor(), QColor(Qt::red));
}

// The test class is declared in a .cpp file, so its moc output has to be included at the end. The
// include stands outside the namespace because the generated code names the namespace itself.
VELMORANTHIX_TEST_MAIN(TimeOffResultViewTest)

} // namespace time_off_result_view_test
#include "time_off_result_view_test.moc"
