/*
 * Checks the small panels around the plan: the message after a quick save or delete, the feedback
 * card with its findings, the note on a release despite violations, and the view for a
 * neighbouring day without a plan. The helpers at the top build replies and acknowledgements with
 * fixed values, so each expected text can be written out in full. Most tests either show a message
 * in the shared window and click through to the card, or build a widget directly and count its
 * callbacks. The display time of messages is a setting shared by all tests, so init and cleanup
 * set it around each of them.
 */
#include "core/models/plan_models.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/plan/widgets/save_feedback.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>

namespace plan_panels_test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace testing_support;

namespace {

// Rule, person and day are the same for all findings; tests tell the cards apart by title and
// severity.
Finding finding(Severity severity, const QString &title)
{
    Finding f;
    f.ruleId = u"R03"_s;
    f.severity = severity;
    f.userId = 7;
    f.date = QDate(2026, 3, 5);
    f.title = title;
    return f;
}

// Takes the list by value and moves it into the reply, so callers can pass a braced list or a
// temporary.
AssignmentChangeResponse reply(QList<Finding> findings)
{
    AssignmentChangeResponse r;
    r.planVersion = 4;
    r.cellFindings = std::move(findings);
    return r;
}

// One warning listed before two violations: the worst come first.
QList<Finding> mixedFindings()
{
    return {finding(Severity::Warning, u"Wunsch nicht erfüllt"_s), finding(Severity::Violation, u"Ruhezeit"_s),
            finding(Severity::Violation, u"Höchstarbeitszeit"_s)};
}

// Titles come in the order of the widget tree, so comparing the list also checks how the cards are
// sorted.
QStringList cardTitles(QWidget *root)
{
    QStringList titles;
    for (QLabel *title : root->findChildren<QLabel *>(u"finding-title"_s))
        titles << title->text();
    return titles;
}

// Without a name, ack.by stays unset. A blank name still sets it, so the two cases reach the note
// by different ways and must end in the same text.
ReleaseAcknowledgementDto acknowledgement(qint64 count, std::optional<QString> by)
{
    ReleaseAcknowledgementDto ack;
    // The angle brackets would vanish from view if a label took the text as rich text, so they
    // have to show up literally in the note.
    ack.comment = u"Personalmangel <Grippe>"_s;
    ack.violationCount = count;
    if (by) {
        UserRef ref;
        ref.id = 3;
        ref.displayName = *by;
        ack.by = ref;
    }
    ack.at = QDateTime(QDate(2026, 3, 5), QTime(7, 30));
    return ack;
}

} // namespace

class PlanPanelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void init()
    {
        // Long enough that no message runs out in the middle of a test; tests about passing
        // messages shorten it themselves.
        SnackBar::setDisplayTime(60s);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        // The setting outlives the window, so a shortened time would otherwise carry over beyond
        // the test.
        SnackBar::setDisplayTime(4000ms);
    }

    void quickSaveWithoutFindings_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("text");
        QTest::newRow("save") << false << u"Gespeichert – keine Auffälligkeiten"_s;
        QTest::newRow("delete") << true << u"Dienst gelöscht – keine Auffälligkeiten"_s;
    }

    // Transient and without action: it goes by itself.
    void quickSaveWithoutFindings()
    {
        QFETCH(bool, deleted);
        QFETCH(QString, text);

        // Set before the message is shown. With the 60 s from init, the wait at the end would give
        // up first, as QTRY_VERIFY tries for five seconds by default.
        SnackBar::setDisplayTime(50ms);
        SnackBar *bar = showQuickSaveFeedback(m_window.get(), reply({}), deleted);
        QVERIFY(bar);
        QCOMPARE(bar->text(), text);
        QVERIFY(!bar->message().persistent);
        QVERIFY(bar->message().actionLabel.isEmpty());
        QVERIFY(!findWidget(bar, u"snack-bar-action"_s));
        // No click happens here: the message has to leave on its own once its 50 ms are over.
        QTRY_VERIFY(!SnackBar::current(m_window.get()));
    }

    void quickSaveWithAViolationStaysRed()
    {
        // Short on purpose, to show that a persistent message ignores it. The wait below lasts 50
        // * 2 + 50 = 150 ms, three times what a passing message would get, and must end without a
        // change.
        SnackBar::setDisplayTime(50ms);
        SnackBar *bar = showQuickSaveFeedback(m_window.get(), reply(mixedFindings()));
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"Gespeichert – 2 Verstöße, 1 Warnung"_s);
        QVERIFY(bar->message().persistent);
        QCOMPARE(bar->message().actionLabel, u"Details"_s);
        // A message without a colour of its own falls back to an invalid QColor, so the comparison
        // fails cleanly instead of reading an empty optional.
        QCOMPARE(bar->message().background.value_or(QColor()), QColor(0x9B, 0x1C, 0x1F));
        QCOMPARE(bar->message().textColor.value_or(QColor()), QColor(Qt::white));
        // Past the time a passing message stays, it is still there.
        QVERIFY(!waitUntil([&] { return SnackBar::current(m_window.get()) != bar; },
                           int(SnackBar::displayTime().count()) * 2 + 50));
        QCOMPARE(SnackBar::current(m_window.get()), bar);

        QVERIFY(clickNamed(bar, u"snack-bar-action"_s));
        auto *feedback = waitForWidget<SaveFeedback>(m_window.get(), u"save-feedback"_s);
        QVERIFY(feedback);
        QVERIFY(feedback->property("alert").toBool());
        // The reply lists the warning first. The card puts both violations ahead of it and keeps
        // them in the order they came in.
        QCOMPARE(cardTitles(feedback), (QStringList{u"Ruhezeit"_s, u"Höchstarbeitszeit"_s, u"Wunsch nicht erfüllt"_s}));
        QCOMPARE(findWidget<QLabel>(feedback, u"save-feedback-title"_s)->text(),
                 u"Gespeichert – 2 Verstöße, 1 Warnung"_s);
        // The icon is read from a property as a number, so the test needs no comparison of drawn
        // pixels.
        QCOMPARE(findWidget(feedback, u"save-feedback-icon"_s)->property("icon").toInt(), int(Icon::Error));
        // The panel opened from the message has nothing to go on with.
        QVERIFY(!findWidget(feedback, u"feedback-continue"_s));
        QVERIFY(clickNamed(feedback, u"feedback-close"_s));
        QTRY_VERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
    }

    // Findings without a violation: persistent with details, in the theme's colours.
    void quickDeleteWithAWarning()
    {
        // With findings the text starts with "Gelöscht", while a delete without any says "Dienst
        // gelöscht".
        SnackBar *bar = showQuickSaveFeedback(m_window.get(), reply({finding(Severity::Warning, u"Wunsch"_s)}), true);
        QCOMPARE(bar->text(), u"Gelöscht – 1 Warnung"_s);
        QVERIFY(bar->message().persistent);
        // An empty optional means no colour was asked for; only the violation case above expects a
        // fixed red.
        QVERIFY(!bar->message().background);
        QCOMPARE(bar->message().actionLabel, u"Details"_s);
        QVERIFY(clickNamed(bar, u"snack-bar-action"_s));
        auto *feedback = waitForWidget<SaveFeedback>(m_window.get(), u"save-feedback"_s);
        // The alert flag is for violations. A warning alone keeps the message persistent but
        // doesn't raise it.
        QVERIFY(!feedback->property("alert").toBool());
        QCOMPARE(findWidget(feedback, u"save-feedback-icon"_s)->property("icon").toInt(), int(Icon::Warning));
    }

    void secondQuickSaveReplacesTheFirst()
    {
        // Held by QPointer because this message is destroyed during the test; the second one
        // stays, so a plain pointer will do.
        QPointer<SnackBar> first = showQuickSaveFeedback(m_window.get(), reply(mixedFindings()));
        SnackBar *second = showQuickSaveFeedback(m_window.get(), reply({}));
        QCOMPARE(SnackBar::current(m_window.get()), second);
        // Right after the replacement the first message may still exist, but it must no longer be
        // visible. Its deletion can take a turn of the event loop, so the next line waits for it
        // before the count.
        QVERIFY(!first || !first->isVisible());
        QTRY_VERIFY(!first);
        QCOMPARE(m_window->findChildren<SnackBar *>().size(), 1);
    }

    void saveFeedbackCard_data()
    {
        // The icon column is an int because the card exposes its icon as a number too.
        QTest::addColumn<QList<Finding>>("findings");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("alert");

        QTest::newRow("saved, nothing found") << QList<Finding>{} << false << u"Gespeichert – keine Auffälligkeiten"_s
                                              << int(Icon::CheckCircleFilled) << false;
        QTest::newRow("deleted, nothing found") << QList<Finding>{} << true
                                                << u"Dienst gelöscht – keine Auffälligkeiten"_s
                                                << int(Icon::CheckCircleFilled) << false;
        // The warning comes first in the list, yet icon, alert and text follow the violation: the
        // worst severity decides, not the first finding.
        QTest::newRow("warning and violation")
            << QList<Finding>{finding(Severity::Warning, u"W"_s), finding(Severity::Violation, u"V"_s)} << false
            << u"Gespeichert – 1 Verstoß, 1 Warnung"_s << int(Icon::Error) << true;
        // Neither unclear nor info findings raise the alert, though both get an icon of their own
        // instead of the check mark.
        QTest::newRow("unclear") << QList<Finding>{finding(Severity::Unclear, u"U"_s)} << false
                                 << u"Gespeichert – 1 Ungeklärt"_s << int(Icon::Help) << false;
        QTest::newRow("info") << QList<Finding>{finding(Severity::Info, u"I"_s)} << true << u"Gelöscht – 1 Hinweis"_s
                              << int(Icon::Info) << false;
    }

    void saveFeedbackCard()
    {
        QFETCH(QList<Finding>, findings);
        QFETCH(bool, deleted);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(bool, alert);

        // Declared before the card, so the counters outlive the callbacks that refer to them.
        int continued = 0;
        int closed = 0;
        SaveFeedback feedback(reply(findings), deleted, [&continued] { ++continued; }, [&closed] { ++closed; });
        QCOMPARE(findWidget<QLabel>(&feedback, u"save-feedback-title"_s)->text(), title);
        QCOMPARE(findWidget(&feedback, u"save-feedback-icon"_s)->property("icon").toInt(), icon);
        QCOMPARE(feedback.property("alert").toBool(), alert);
        // The line and the finding cards depend on the findings: with an empty list there is no
        // line and no card.
        QCOMPARE(findWidget(&feedback, u"save-feedback-line"_s) != nullptr, !findings.isEmpty());
        QCOMPARE(feedback.findChildren<FindingCard *>().size(), findings.size());

        feedback.show();
        // This button is there because a continue callback was passed; the panel opened from a
        // message has none.
        QVERIFY(clickNamed(&feedback, u"feedback-continue"_s));
        QVERIFY(clickNamed(&feedback, u"feedback-close"_s));
        QCOMPARE(continued, 1);
        // Still one after both clicks, so continuing doesn't call the close callback as well.
        QCOMPARE(closed, 1);
    }

    void releaseNote_data()
    {
        QTest::addColumn<ReleaseAcknowledgementDto>("ack");
        QTest::addColumn<QString>("text");

        // The count picks the form of the noun: 1 gives "Verstoß", 2 and 3 give "Verstößen".
        QTest::newRow("one, nobody named")
            << acknowledgement(1, std::nullopt)
            << u"Freigegeben trotz 1 Verstoß am 05.03.2026, 07:30 – Begründung: Personalmangel <Grippe>"_s;
        QTest::newRow("two, by a person")
            << acknowledgement(2, u"Eva Berger"_s)
            << u"Freigegeben trotz 2 Verstößen von Eva Berger am 05.03.2026, 07:30 – Begründung: Personalmangel <Grippe>"_s;
        // A name of two blanks is set but has nothing to show, so the "von" part is left out
        // entirely.
        QTest::newRow("a blank name counts as none")
            << acknowledgement(3, u"  "_s)
            << u"Freigegeben trotz 3 Verstößen am 05.03.2026, 07:30 – Begründung: Personalmangel <Grippe>"_s;
    }

    void releaseNote()
    {
        QFETCH(ReleaseAcknowledgementDto, ack);
        QFETCH(QString, text);

        ReleaseAcknowledgementNote note(ack);
        QCOMPARE(note.objectName(), u"release-acknowledgement"_s);
        auto *label = findWidget<QLabel>(&note, u"release-acknowledgement-text"_s);
        QCOMPARE(label->text(), text);
        // Plain text is what keeps "<Grippe>" readable as written.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void neighbourWithoutPlan()
    {
        int opened = 0;
        int closed = 0;
        // The last day of 2025 shows that the year in the heading comes from the day itself. The
        // button names the month alone: "Dezember 2025" above, "Im Dezember öffnen" below.
        NeighbourNoPlanView view(QDate(2025, 12, 31), [&opened] { ++opened; }, [&closed] { ++closed; });
        view.resize(480, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.objectName(), u"neighbour-no-plan"_s);
        auto *heading = findWidget<PanelHeading>(&view, u"panel-heading"_s);
        QCOMPARE(heading->eyebrow(), u"Dezember 2025 · kein Plan"_s);
        QCOMPARE(heading->title(), u"Mi 31.12."_s);
        QVERIFY(findByText(&view, u"Für Dezember 2025 gibt es noch keinen Dienstplan. Beim Öffnen wird er angelegt."_s));
        auto *open = findWidget<OpenMonthButton>(&view, u"no-plan-open-month"_s);
        QCOMPARE(open->text(), u"Im Dezember öffnen"_s);
        QVERIFY(click(open));
        QVERIFY(clickNamed(&view, u"panel-close"_s));
        QCOMPARE(opened, 1);
        QCOMPARE(closed, 1);
    }

    // Too narrow for its label, the button cuts it and keeps the whole name.
    void openMonthButtonCutsItsLabel()
    {
        QWidget host;
        // The host owns the button and deletes it when the test ends. No layout is involved, so
        // the width of 90 stays as set.
        auto *button = new OpenMonthButton(QDate(2026, 2, 1), {}, true, &host);
        button->setGeometry(0, 0, 90, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(button->text().endsWith(QChar(0x2026)));
        QCOMPARE(button->accessibleName(), u"Im Februar öffnen"_s);
        // The button is visible, so the resize reaches it at once and the full label can be
        // checked without waiting.
        button->resize(400, 30);
        QCOMPARE(button->text(), u"Im Februar öffnen"_s);
        // The preferred width is measured against the whole name, so a layout that grants it has
        // no need to cut the label.
        QVERIFY(button->sizeHint().width() >= button->fontMetrics().horizontalAdvance(u"Im Februar öffnen"_s));
    }

private:
    std::unique_ptr<QWidget> m_window;
};

VELMORANTHIX_TEST_MAIN(PlanPanelsTest)

} // namespace plan_panels_test
#include "plan_panels_test.moc"
