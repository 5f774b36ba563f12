/*
 * Builds the sheet with one person's calendar weeks. showWeeksSheet opens an adaptive panel whose
 * builder creates a WeeksSheet, and the sheet fills itself from two providers, the plan held for
 * its key and the session. A change in either runs rebuild, which discards the single content
 * widget and makes a new one from the current values, so nothing is patched in place. The rows and
 * the hours line are widgets from writing_hours, while weekLimitSentence words the weekly maximum
 * above them.
 */
#include "features/plan/widgets/weeks_sheet.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/divider.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/state_views.h"
#include "features/plan/held_plan.h"
#include "features/plan/widgets/writing_hours.h"

#include <QFrame>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr int kWeeksSheetWidth = 520;
// Compared with each finding's ruleId in rebuild. If the id no longer matches, the average section
// is simply left out, with no error to point at the cause.
const QString kAverageRuleId = QStringLiteral("R28D");

QFrame *weeksCard(const QList<WeekSummaryDto> &weeks, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("weeks-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    setBoxLook(card, t.cardDecoration(t.canvas(), t.panels().weekLine));
    auto *column = new QVBoxLayout(card);
    // Children paint over their parent, so the inset of one line width leaves room for the card's
    // border.
    column->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                               DesignTokens::kLineWidth);
    column->setSpacing(0);
    for (qsizetype i = 0; i < weeks.size(); ++i) {
        // The line goes in front of each row but the first, so three weeks get two dividers and
        // none touches the card's edge.
        if (i > 0) {
            column->addWidget(divider(Qt::Horizontal, {.color = t.panels().weekLine}, card));
        }
        column->addWidget(new WeekRow(weeks.at(i), card));
    }
    return card;
}

} // namespace

// Equal maxima collapse in the set, so five weeks of 2880 minutes leave one entry and give the
// sentence with 48 h. Weeks of 2880 and 2400 leave two entries, and 2880 beside a week without a
// maximum sets unchecked; both cases fall through to the last sentence.
QString weekLimitSentence(const QList<WeekSummaryDto> &weeks)
{
    QSet<qint64> maxima;
    bool unchecked = false;
    for (const WeekSummaryDto &week : weeks) {
        if (week.maxMinutes)
            maxima.insert(*week.maxMinutes);
        else
            unchecked = true;
    }
    if (maxima.size() == 1 && !unchecked)
        return QStringLiteral("Höchstens ") + formatHoursShort(*maxima.cbegin())
            + QStringLiteral(" Arbeit pro Kalenderwoche (Mo–So).");
    if (maxima.isEmpty())
        return QStringLiteral("Die Wochenhöchstarbeitszeit wird nicht geprüft.");
    return QStringLiteral("Wochenhöchstarbeitszeit je Woche siehe unten.");
}

WeeksSheet::WeeksSheet(ProviderScope &scope, PlanKey key, qint64 userId, std::function<void()> onClose,
                       QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key), m_userId(userId), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("weeks-sheet"));
    // rebuild adds its content through layout(), so this layout has to exist before the first
    // call.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Both callbacks ignore the value they are given. rebuild reads the two providers itself, so
    // either change is shown together with the present state of the other.
    watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) { rebuild(); }, false);
    rebuild();
}

void WeeksSheet::rebuild()
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    // Deleting the content also removes its children and its item in the layout, so there is one
    // content at a time. On the first call the pointer is null and the delete does nothing.
    delete m_content;
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout()->addWidget(m_content);

    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    // Without a held plan the sheet shows only the loading view, with no heading. The next rebuild
    // replaces it.
    if (!plan) {
        column->addWidget(new LoadingView(QString(), SkeletonVariant::Cards, 3, m_content));
        return;
    }
    const std::optional<Session> session = m_scope.read(sessionProvider);
    // Without a session the sheet counts as someone else's and shows the name next to the month.
    const bool own = session && session->user.id == m_userId;
    const QString month = formatYearMonth(m_key.month);
    QString eyebrow = month;
    if (!own) {
        const PlanEmployeeDto *person = plan->employeeById(m_userId);
        eyebrow = (person ? person->displayName : QStringLiteral("Mitarbeiter")) + QStringLiteral(" · ") + month;
    }
    column->addWidget(new PanelHeading(eyebrow, own ? QStringLiteral("Meine Wochen") : QStringLiteral("Wochen"),
                                       m_onClose, m_content));

    // A person without a summary gets an empty week list, which leads to the sentence for
    // unchecked weeks and the text for missing values below.
    const EmployeeSummaryDto *summary = plan->validation().summaryFor(m_userId);
    const QList<WeekSummaryDto> weeks = summary ? summary->weeks : QList<WeekSummaryDto>();
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(textLabel(weekLimitSentence(weeks), TextRole::BodySmall, m_content,
                                {.color = c.weekOkText, .objectName = QStringLiteral("weeks-limit")}));
    if (summary && summary->targetMinutes > 0) {
        column->addSpacing(DesignTokens::kSpaceM);
        column->addWidget(new WritingHoursLine(*summary, m_content));
    }
    column->addSpacing(DesignTokens::kSpaceM);
    if (!weeks.isEmpty()) {
        column->addWidget(weeksCard(weeks, m_content));
    } else {
        column->addWidget(textLabel(QStringLiteral("Für diesen Monat liegen noch keine Wochenwerte vor."),
                                    TextRole::BodySmall, m_content,
                                    {.color = t.textSecondary(), .objectName = QStringLiteral("weeks-empty")}));
    }

    QList<Finding> average;
    for (const Finding &finding : plan->validation().rowFindings(m_userId)) {
        if (finding.ruleId == kAverageRuleId)
            average.append(finding);
    }
    if (!average.isEmpty()) {
        column->addWidget(new DetailSectionTitle(QStringLiteral("Durchschnitt Ø 48 h über 17 Wochen"), m_content));
        column->addWidget(new FindingCardList(average, QStringLiteral("Keine Auffälligkeiten."), m_content));
    }
    column->addSpacing(DesignTokens::kSpaceM);
    column->addWidget(textLabel(
        QStringLiteral("Gezählt wird die Arbeit nach tatsächlicher Zeit – ein Nachtdienst von Sonntag auf Montag "
                       "zählt anteilig in beiden Wochen –, auch aus dem Nachbarmonat und von anderen Stationen. "
                       "Urlaub, Krankenstand und Zeitausgleich zählen nicht als Arbeit. Es wird nie gesperrt."),
        TextRole::BodySmall, m_content, {.color = c.quietText, .objectName = QStringLiteral("weeks-counting")}));
}

ModalOverlay *showWeeksSheet(QWidget *screen, ProviderScope &scope, PlanKey key, qint64 userId)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, key, userId](ModalOverlay *, std::function<void()> close) -> QWidget * {
            // The guard turns null when the scope is destroyed. A builder that runs after that
            // returns an empty widget instead of using a dead reference.
            if (!guard)
                return new QWidget;
            return new WeeksSheet(*guard, key, userId, std::move(close));
        },
        {.maxWidth = kWeeksSheetWidth});
}
