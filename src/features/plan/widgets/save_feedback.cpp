/*
 * Turns the server's reply to a roster save or delete into feedback: a snack bar at once and,
 * behind its "Details", a card with the findings. findingsAddedElsewhere compares the plan's
 * validation before and after the save, addedFindingsText puts that difference into words, and
 * feedbackTitle builds the headline that snack bar and card share. The cell's own findings and the
 * added ones stay apart for the headline but are joined for colour, icon and finding cards. No
 * state is kept between calls: the "Details" action carries copies of the reply and the added
 * findings, so it still shows that save after the plan has moved on.
 */
#include "features/plan/widgets/save_feedback.h"

#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/snack_bar.h"
#include "features/roster/roster_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <ranges>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFeedbackSheetWidth = 520;
constexpr int kFeedbackIconSize = 24;

// The cell's own findings lead, with the text about other cells after a dot. Without own findings
// that text follows "Gelöscht" or "Gespeichert" directly. The all-clear needs both parts to be
// empty, so a save that upsets another day cannot claim "keine Auffälligkeiten".
QString feedbackTitle(const QList<Finding> &findings, bool deleted, const QList<Finding> &added = {})
{
    const QString elsewhere = addedFindingsText(added);
    if (!findings.isEmpty())
        return savedWithFindingsTitle(findings, deleted) + (elsewhere.isEmpty() ? QString() : u" · "_s + elsewhere);
    if (!elsewhere.isEmpty())
        return (deleted ? u"Gelöscht – "_s : u"Gespeichert – "_s) + elsewhere;
    return deleted ? QStringLiteral("Dienst gelöscht – keine Auffälligkeiten")
                   : QStringLiteral("Gespeichert – keine Auffälligkeiten");
}

// What makes a finding the same one again: its message may carry new numbers.
bool sameFinding(const Finding &a, const Finding &b)
{
    // Severity is part of the identity: a warning that turns into a violation through the save
    // counts as a new finding.
    return a.ruleId == b.ruleId && a.severity == b.severity && a.userId == b.userId && a.date == b.date;
}

// An empty value means nothing was found and gets the check mark, which is different from a
// finding of severity Info.
Icon feedbackIcon(std::optional<Severity> worst)
{
    if (!worst)
        return Icon::CheckCircleFilled;
    switch (*worst) {
    case Severity::Violation:
        return Icon::Error;
    case Severity::Warning:
        return Icon::Warning;
    case Severity::Unclear:
        return Icon::Help;
    case Severity::Info:
        break;
    }
    return Icon::Info;
}

std::optional<Severity> worstFinding(const QList<Finding> &findings)
{
    // Reduces the findings to their severities before comparing them; the callers read an empty
    // result as "nothing found".
    return worstOf(findings | std::views::transform(&Finding::severity));
}

} // namespace

// A difference that respects duplicates. If the plan had two equal findings before and has three
// now, the first two use up the old ones and the third is reported as added.
QList<Finding> findingsAddedElsewhere(const ValidationDto &before, const AssignmentChangeResponse &response)
{
    // A working copy, because matched entries are taken out of it below.
    QList<Finding> earlier = before.findings();
    QList<Finding> added;
    for (const Finding &finding : response.validation.findings()) {
        const auto known = std::find_if(earlier.begin(), earlier.end(),
                                        [&finding](const Finding &old) { return sameFinding(old, finding); });
        if (known != earlier.end()) {
            earlier.erase(known); // each old finding accounts for one new one
            continue;
        }
        // The reply's validation covers the saved cell too. Its findings are already in
        // cellFindings, which the callers join with this result, so keeping them here would show
        // them twice.
        const bool ownCell = std::any_of(response.cellFindings.cbegin(), response.cellFindings.cend(),
                                         [&finding](const Finding &own) { return sameFinding(own, finding); });
        if (!ownCell)
            added.append(finding);
    }
    return added;
}

QString addedFindingsText(const QList<Finding> &added)
{
    if (added.isEmpty())
        return {};
    // Sets the order of the counts in the text, independent of the order in the list.
    static constexpr std::array kWorstFirst{Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info};
    QStringList counts;
    for (const Severity severity : kWorstFirst) {
        const auto count = std::count_if(added.cbegin(), added.cend(),
                                         [severity](const Finding &finding) { return finding.severity == severity; });
        if (count == 0)
            continue;
        // "neuer Verstoß", "neue Warnung", "neuer Hinweis", "neuer ungeklärter Befund".
        const bool one = count == 1;
        // "Warnung" is feminine and takes "neue" even in the singular; the other nouns take
        // "neuer" for one and "neue" for several.
        const QString adjective = one && severity != Severity::Warning ? u"neuer"_s : u"neue"_s;
        QString noun = one ? enumLabel(severity) : severityPluralLabel(severity);
        if (severity == Severity::Unclear)
            noun = one ? u"ungeklärter Befund"_s : u"ungeklärte Befunde"_s;
        counts.push_back(QString::number(count) + u' ' + adjective + u' ' + noun);
    }
    QList<QDate> days;
    for (const Finding &finding : added) {
        // A day is named once however many findings it has. A finding without a date is counted
        // above but adds no day.
        if (finding.date && !days.contains(*finding.date))
            days.append(*finding.date);
    }
    // Sorted as dates, before formatting: as texts, "03.02." would come before "31.01.".
    std::sort(days.begin(), days.end());
    QStringList dayTexts;
    for (const QDate &day : days)
        dayTexts << day.toString(u"dd.MM."_s);
    QString text = counts.join(u", "_s);
    if (!dayTexts.isEmpty())
        text += u" am "_s + dayTexts.join(u", "_s);
    return text;
}

SaveFeedback::SaveFeedback(const AssignmentChangeResponse &response, bool deleted, std::function<void()> onContinue,
                           std::function<void()> onClose, QWidget *parent, const QList<Finding> &added)
    : QFrame(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    // The joined list decides icon, tint and cards, while the title below gets the two lists
    // separately because it words them differently.
    const QList<Finding> findings = response.cellFindings + added;
    const std::optional<Severity> worst = worstFinding(findings);
    // An empty optional is unequal to any severity, so a card without findings is not tinted.
    const bool alert = worst == Severity::Violation;

    setObjectName(QStringLiteral("save-feedback"));
    setProperty("alert", alert);
    setAttribute(Qt::WA_StyledBackground);
    const CardDecoration card = alert ? t.cardDecoration(c.alertFill, t.violationCardBorder()) : t.cardDecoration();
    setBoxLook(this, card);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceSM);
    const QColor iconColor = worst ? t.severityRing(*worst) : c.savedCheck;
    QLabel *icon = iconLabel(feedbackIcon(worst), iconColor, kFeedbackIconSize, this);
    icon->setObjectName(QStringLiteral("save-feedback-icon"));
    icon->setProperty("icon", QVariant::fromValue(int(feedbackIcon(worst))));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto *title = new QLabel(feedbackTitle(response.cellFindings, deleted, added), this);
    title->setObjectName(QStringLiteral("save-feedback-title"));
    // With QLabel's default format, text that looks like markup would be rendered instead of shown
    // as written.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(t.textStyle(TextRole::TitleMedium).withWeight(700).font(title->font()));
    head->addWidget(title, 1);
    column->addLayout(head);

    if (!findings.isEmpty()) {
        auto *line = new QLabel(
            QStringLiteral("Der Eintrag wurde übernommen. Bitte die Befunde prüfen und bei Bedarf anpassen."), this);
        line->setObjectName(QStringLiteral("save-feedback-line"));
        line->setWordWrap(true);
        line->setFont(t.textStyle(TextRole::BodyMedium).withPixelSize(13).font(line->font()));
        column->addWidget(line);
        // Sorting runs over the joined list, so a violation caused in another cell stands above a
        // mere warning of the saved cell.
        for (const Finding &finding : sortedBySeverity(findings))
            column->addWidget(new FindingCard(finding, false, this));
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    // An empty callback leaves the button out; the sheet opened from the snack bar uses this, as
    // it has no editor to return to.
    if (onContinue) {
        auto *goOn = new QPushButton(QStringLiteral("Weiter bearbeiten"), this);
        goOn->setObjectName(QStringLiteral("feedback-continue"));
        connect(goOn, &QPushButton::clicked, this, [onContinue = std::move(onContinue)] { onContinue(); });
        buttons->addWidget(goOn);
    }
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("feedback-close"));
    setThemeVariant(close, ThemeVariant::FilledButton);
    // The card does not close itself: whoever hosts it passes the closing as onClose, and without
    // it the click has no effect.
    connect(close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(close);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addLayout(buttons);
}

SnackBar *showQuickSaveFeedback(QWidget *screen, const AssignmentChangeResponse &response, bool deleted,
                                const std::optional<ValidationDto> &before)
{
    if (!screen)
        return nullptr;
    // Without the earlier validation, old and new findings in other cells cannot be told apart, so
    // nothing is said about them.
    const QList<Finding> added = before ? findingsAddedElsewhere(*before, response) : QList<Finding>();
    // The details list the cell's findings, then the ones it caused elsewhere.
    const QList<Finding> findings = response.cellFindings + added;
    SnackBarMessage message;
    message.text = feedbackTitle(response.cellFindings, deleted, added);
    if (!findings.isEmpty()) {
        if (worstFinding(findings) == Severity::Violation) {
            const QColor background = DesignTokens::of(screen).severityText(Severity::Violation);
            message.background = background;
            message.textColor = contrastingTextColor(background);
        }
        // Findings need time to read and to open, so the message must not vanish by itself.
        message.persistent = true;
        message.actionLabel = QStringLiteral("Details");
        // The message can outlast the screen; the guard turns a late click on "Details" into a
        // no-op instead of a use of a deleted widget.
        QPointer<QWidget> guard(screen);
        // Captured by value, because the reference to the reply may be gone by the time of the
        // click.
        message.action = [guard, response, deleted, added] {
            if (!guard)
                return;
            showAdaptiveSheet(
                guard,
                [response, deleted, added](ModalOverlay *, std::function<void()> close) {
                    // The sheet's own close function becomes onClose, so "Schließen" dismisses the
                    // sheet.
                    return new SaveFeedback(response, deleted, {}, std::move(close), nullptr, added);
                },
                {.maxWidth = kFeedbackSheetWidth});
        };
    }
    return showSnackBar(screen, std::move(message));
}
