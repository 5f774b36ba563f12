/*
 * Opens the plan legend over a shown window and checks three things: which entries a member and a
 * station admin get, that an open legend follows a change of role, and that its close button
 * removes it. Each test starts with a fresh scope whose session is built from a shared flag.
 * setSession writes that flag and then invalidates the session provider, so tests set the role
 * through it, before opening the legend or while it is open.
 */
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "features/plan/plan_legend.h"
#include "features/plan/plan_providers.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace plan_legend_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Three names stand against the four labels below, so the two lists don't pair up by index.
const QStringList kStaffingKeys{u"legend-staffing-gap"_s, u"legend-gap-plus"_s, u"legend-pool"_s};
// The order counts: for an admin the whole list is compared with the end of the legend.
const QStringList kStaffingLabels{u"Besetzung nicht erfüllt"_s, u"mehr als nötig"_s,
                                  u"Lücke füllen – Marktplatz oder Pool"_s,
                                  u"Pool-Dienst (extern), zählt zur Besetzung"_s};

// Searches the whole subtree, not just direct children. The result follows the order of the widget
// tree, which the checks by position rely on.
QStringList labelsIn(QWidget *root)
{
    QStringList labels;
    for (QLabel *label : root->findChildren<QLabel *>(u"legend-label"_s))
        labels.append(label->text());
    return labels;
}

}  // namespace

class PlanLegendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme outlives this function while the widgets of later tests use it.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void init()
    {
        m_env = std::make_unique<TestScope>();
        m_admin = std::make_shared<bool>(false);
        // The lambda holds its own share of the flag and reads it when the session is built.
        // Changing the flag alone therefore leaves an already built session as it was.
        m_env->scope().overrideWith(sessionProvider, [admin = m_admin](Ref &) {
            Session session;
            session.user.id = 7;
            session.user.displayName = u"Anna Huber"_s;
            session.station = StationChoice{4, u"Chirurgie 2"_s,
                                            *admin ? StationRole::StationAdmin : StationRole::Employee};
            return std::optional<Session>(session);
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes first, since the legend inside it was opened with the scope.
        m_window.reset();
        m_env.reset();
    }

    void entriesFollowTheRole_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("member") << false;
        QTest::newRow("station admin") << true;
    }

    void entriesFollowTheRole()
    {
        QFETCH(bool, admin);
        setSession(admin);
        QPointer<ModalOverlay> sheet = showPlanLegend(m_window.get(), m_env->scope());
        QVERIFY(sheet);
        QWidget *legend = waitForWidget(m_window.get(), u"plan-legend"_s);
        QVERIFY(legend);

        // An admin's 16 labels are the member's 12 plus the four staffing ones, which is why
        // mid(12) below must give exactly kStaffingLabels.
        const QStringList labels = labelsIn(legend);
        // The severities first, worst first.
        QCOMPARE(labels.mid(0, 4), (QStringList{u"Verstoß"_s, u"Warnung"_s, u"Ungeklärt"_s, u"Hinweis"_s}));
        QVERIFY(labels.contains(u"Krank gemeldet"_s));
        QVERIFY(findWidget(legend, u"legend-sick"_s));
        QCOMPARE(labels.size(), admin ? 16 : 12);
        for (const QString &label : kStaffingLabels)
            QCOMPARE(labels.contains(label), admin);
        for (const QString &key : kStaffingKeys)
            QCOMPARE(findWidget(legend, key) != nullptr, admin);
        if (admin)
            QCOMPARE(labels.mid(12), kStaffingLabels);

        // Texts are the legend's, never rich text.
        for (QLabel *label : legend->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // Every sample is the cell's size.
        for (const QString &key : {u"legend-sick"_s, u"legend-staffing-gap"_s, u"legend-pool"_s}) {
            // A member has no staffing entries, so a missing one is skipped here; the loops above
            // have already checked presence.
            if (QWidget *entry = findWidget(legend, key)) {
                // value(0) gives null for an entry without children, so the check below fails
                // instead of reading past an empty list.
                QWidget *sample = entry->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).value(0);
                QVERIFY(sample);
                QCOMPARE(sample->size(), QSize(40, 36));
            }
        }
    }

    void followsTheSessionWhileOpen()
    {
        setSession(false);
        showPlanLegend(m_window.get(), m_env->scope());
        QWidget *legend = waitForWidget(m_window.get(), u"plan-legend"_s);
        QVERIFY(legend);
        QVERIFY(!findWidget(legend, u"legend-pool"_s));

        setSession(true);
        // The same legend pointer is searched again: the open legend has to gain the entry in
        // place, not be replaced by a new one.
        QTRY_VERIFY(findWidget(legend, u"legend-pool"_s));
    }

    void closeButtonCloses()
    {
        setSession(true);
        QPointer<ModalOverlay> sheet = showPlanLegend(m_window.get(), m_env->scope());
        QWidget *legend = waitForWidget(m_window.get(), u"plan-legend"_s);
        QVERIFY(legend);
        auto *close = findWidget<QToolButton>(legend, u"panel-close"_s);
        QVERIFY(close);
        QCOMPARE(close->toolTip(), u"Schließen"_s);
        QVERIFY(findByText(legend, u"Legende"_s));
        QVERIFY(click(close));
        QVERIFY(waitForWidgetGone(m_window.get(), u"plan-legend"_s));
        // Waits for the overlay object itself to be destroyed, which may come after its content
        // has gone from view.
        QTRY_VERIFY(!sheet);
    }

private:
    // The session is read through the flag, so a test may change the role while the legend is open.
    void setSession(bool admin)
    {
        *m_admin = admin;
        // Must follow the write above, because the rebuild reads the flag.
        m_env->scope().invalidate(sessionProvider);
    }

    // Declared before the window, so the window is also destroyed first when the members are torn
    // down in reverse order.
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<bool> m_admin;
};

VELMORANTHIX_TEST_MAIN(PlanLegendTest)

} // namespace plan_legend_test
#include "plan_legend_test.moc"
