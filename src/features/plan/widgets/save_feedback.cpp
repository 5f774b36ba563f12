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

#include <optional>
#include <ranges>

namespace {

constexpr int kFeedbackSheetWidth = 520;
constexpr int kFeedbackIconSize = 24;

QString feedbackTitle(const QList<Finding> &findings, bool deleted)
{
    if (!findings.isEmpty())
        return savedWithFindingsTitle(findings, deleted);
    return deleted ? QStringLiteral("Dienst gelöscht – keine Auffälligkeiten")
                   : QStringLiteral("Gespeichert – keine Auffälligkeiten");
}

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
    return worstOf(findings | std::views::transform(&Finding::severity));
}

} // namespace

SaveFeedback::SaveFeedback(const AssignmentChangeResponse &response, bool deleted, std::function<void()> onContinue,
                           std::function<void()> onClose, QWidget *parent)
    : QFrame(parent)
{
    const DesignTokens &t = DesignTokens::of(this);
    const PanelColors &c = t.panels();
    const QList<Finding> &findings = response.cellFindings;
    const std::optional<Severity> worst = worstFinding(findings);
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
    auto *title = new QLabel(feedbackTitle(findings, deleted), this);
    title->setObjectName(QStringLiteral("save-feedback-title"));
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
        for (const Finding &finding : sortedBySeverity(findings))
            column->addWidget(new FindingCard(finding, false, this));
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    if (onContinue) {
        auto *goOn = new QPushButton(QStringLiteral("Weiter bearbeiten"), this);
        goOn->setObjectName(QStringLiteral("feedback-continue"));
        connect(goOn, &QPushButton::clicked, this, [onContinue = std::move(onContinue)] { onContinue(); });
        buttons->addWidget(goOn);
    }
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("feedback-close"));
    setThemeVariant(close, ThemeVariant::FilledButton);
    connect(close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(close);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addLayout(buttons);
}

SnackBar *showQuickSaveFeedback(QWidget *screen, const AssignmentChangeResponse &response, bool deleted)
{
    if (!screen)
        return nullptr;
    const QList<Finding> &findings = response.cellFindings;
    SnackBarMessage message;
    message.text = feedbackTitle(findings, deleted);
    if (!findings.isEmpty()) {
        if (worstFinding(findings) == Severity::Violation) {
            const QColor background = DesignTokens::of(screen).severityText(Severity::Violation);
            message.background = background;
            message.textColor = contrastingTextColor(background);
        }
        message.persistent = true;
        message.actionLabel = QStringLiteral("Details");
        QPointer<QWidget> guard(screen);
        message.action = [guard, response, deleted] {
            if (!guard)
                return;
            showAdaptiveSheet(
                guard,
                [response, deleted](ModalOverlay *, std::function<void()> close) {
                    return new SaveFeedback(response, deleted, {}, std::move(close));
                },
                {.maxWidth = kFeedbackSheetWidth});
        };
    }
    return showSnackBar(screen, std::move(message));
}
