#include "features/swaps/swap_card.h"

#include "core/format/formatters.h"
#include "core/models/swap_enums.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/swap_colors.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_tasks.h"
#include "features/swaps/swap_actions.h"
#include "features/swaps/swap_displays.h"
#include "features/swaps/swap_parts.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSwapCardTitleGap = 1;
constexpr int kAvatarSize = 32;
constexpr int kPillMaxWidth = 160;
constexpr int kDetailedButtonHeight = 44;

bool isViewer(const UserRef &user, std::optional<qint64> viewerId)
{
    return viewerId && user.id == *viewerId;
}

bool hasViolation(const SwapRequestDto &swap)
{
    return std::any_of(swap.previewFindings.cbegin(), swap.previewFindings.cend(),
                       [](const Finding &finding) { return finding.severity == Severity::Violation; });
}

// A text with a check mark: green when positive, else grey.
class CheckLine final : public QWidget {
public:
    CheckLine(const QString &text, bool positive, const QString &key, QWidget *parent) : QWidget(parent)
    {
        setObjectName(key);
        const QColor ink = positive ? swapColors().confirmedText : DesignTokens::of().textSecondary();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DesignTokens::kSpaceXsS);
        row->addWidget(iconLabel(Icon::CheckCircle, ink, 16, this), 0, Qt::AlignTop);
        row->addWidget(swapText(text, TextRole::BodyMedium, ink, this), 1);
    }
};

// A text with a shield symbol on a light blue ground.
class SwapHint final : public QWidget {
public:
    SwapHint(const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"swap-hint"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM,
                                DesignTokens::kSpaceS);
        row->setSpacing(DesignTokens::kSpaceS);
        row->addWidget(iconLabel(Icon::Shield, swapColors().hintIcon, 16, this), 0, Qt::AlignTop);
        row->addWidget(swapText(text, TextRole::BodySmall, swapColors().hintText, this), 1);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintSwapBlock(this, swapColors().hintFill); }
};

// The round marker of one step: a check, a clock, or the step's number in a ring.
class StepMarker final : public QWidget {
public:
    StepMarker(StepState state, int number, QWidget *parent) : QWidget(parent), m_state(state), m_number(number)
    {
        setFixedSize(22, 22);
        if (state == StepState::Waiting)
            setObjectName(u"swap-step-waiting"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const SwapColors &c = swapColors();
        const QString number = QString::number(m_number);
        switch (m_state) {
        case StepState::Done:
            paintSwapStepMark(this, {c.stepDone, std::nullopt, Icon::Check, Qt::white, {}});
            break;
        case StepState::Waiting:
            paintSwapStepMark(this, {c.stepWaitingFill, c.stepWaitingRing, Icon::Schedule, c.stepWaitingMark, {}});
            break;
        case StepState::Current:
            paintSwapStepMark(this, {QColor(Qt::white), c.stepCurrent, std::nullopt, c.stepCurrent, number});
            break;
        case StepState::Upcoming:
            paintSwapStepMark(this, {QColor(Qt::white), c.stepUpcomingRing, std::nullopt, c.stepUpcomingText, number});
            break;
        }
    }

private:
    StepState m_state;
    int m_number;
};

QWidget *captionedBlock(const QString &key, const QString &caption, QWidget *parent, QVBoxLayout **column)
{
    auto *block = new QWidget(parent);
    if (!key.isEmpty())
        block->setObjectName(key);
    *column = new QVBoxLayout(block);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(DesignTokens::kSpaceS);
    (*column)->addWidget(swapRule(block));
    (*column)->addWidget(swapText(caption, TextRole::LabelMedium, DesignTokens::of().textSecondary(), block, true));
    return block;
}

// "So geht es weiter": three numbered steps.
QWidget *swapStepsView(const QList<SwapStep> &steps, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QWidget *block = captionedBlock(u"swap-steps"_s, u"So geht es weiter"_s, parent, &column);
    const DesignTokens &t = DesignTokens::of();
    for (int i = 0; i < steps.size(); ++i) {
        const SwapStep &step = steps[i];
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        row->addWidget(new StepMarker(step.state, i + 1, block), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(kSwapCardTitleGap);
        const bool strong = step.state == StepState::Current || step.state == StepState::Waiting;
        const QColor titleInk = step.state == StepState::Upcoming ? swapColors().stepUpcomingText : t.textPrimary();
        QLabel *title = swapText(step.title, TextRole::BodyMedium, titleInk, block, false);
        if (strong) {
            QFont font = title->font();
            font.setWeight(QFont::DemiBold);
            title->setFont(font);
        }
        title->setObjectName(u"swap-step-title"_s);
        texts->addWidget(title);
        if (step.detail)
            texts->addWidget(swapText(*step.detail, TextRole::BodySmall, t.textSecondary(), block, false, true));
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    return block;
}

// "Verlauf": what has happened, with its times.
QWidget *swapTimelineView(const QList<SwapTimelineEntry> &entries, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QWidget *block = captionedBlock(u"swap-timeline"_s, u"Verlauf"_s, parent, &column);
    const DesignTokens &t = DesignTokens::of();
    for (const SwapTimelineEntry &entry : entries) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceM);
        QLabel *text = swapText(entry.text, TextRole::BodyMedium, t.textPrimary(), block);
        text->setObjectName(u"swap-timeline-entry"_s);
        row->addWidget(text, 1);
        row->addWidget(swapText(formatTimestamp(entry.at), TextRole::BodySmall, t.textSecondary(), block, false, true), 0,
                       Qt::AlignTop);
        column->addLayout(row);
    }
    return block;
}

struct ButtonSpec {
    bool allowed;
    const char *label;
    bool filled;
    const char *keyPrefix;
    int answer;
};

} // namespace

QString swapHeadline(const SwapRequestDto &swap, std::optional<qint64> viewerId)
{
    if (isViewer(swap.target, viewerId)) {
        switch (swap.type) {
        case SwapType::Swap:
            return swap.requester.displayName + u" möchte mit dir tauschen"_s;
        case SwapType::Takeover:
            return swap.requester.displayName + u" möchte deinen Dienst übernehmen"_s;
        case SwapType::Handover:
            return swap.requester.displayName + u" möchte mit dir einen Dienst tauschen"_s;
        }
    }
    if (isViewer(swap.requester, viewerId))
        return u"Anfrage an "_s + swap.target.displayName;
    return swap.requester.displayName + u" und "_s + swap.target.displayName + u" tauschen je einen Dienst"_s;
}

QString swapSubline(const SwapRequestDto &swap, bool detailed, bool showStation)
{
    if (detailed)
        return u"angefragt "_s + formatTimestamp(swap.createdAt);
    QStringList parts;
    if (showStation)
        parts << swap.stationName;
    parts << enumLabel(swap.type) << formatTimestamp(swap.createdAt);
    return parts.join(u" · "_s);
}

QString shortAuthor(const UserRef &user, std::optional<qint64> viewerId)
{
    return isViewer(user, viewerId) ? u"dir"_s : shortNameOf(user.displayName);
}

QString swapDeciderLabel(const std::optional<UserRef> &decidedBy)
{
    if (!decidedBy)
        return u"Stationsleitung"_s;
    const QString role = decidedBy->gender == Gender::Female ? u"Stationsleiterin"_s : u"Stationsleiter"_s;
    return role + u" · "_s + decidedBy->displayName;
}

QList<SwapQuoteLine> swapQuoteLines(const SwapRequestDto &swap, std::optional<qint64> viewerId)
{
    QList<SwapQuoteLine> lines;
    if (swap.message && !swap.message->trimmed().isEmpty()) {
        std::optional<QString> label;
        if (isViewer(swap.requester, viewerId))
            label = u"Deine Nachricht"_s;
        else if (!isViewer(swap.target, viewerId))
            label = shortNameOf(swap.requester.displayName);
        lines.append({u"message"_s, *swap.message, label});
    }
    if (swap.responseComment && !swap.responseComment->trimmed().isEmpty())
        lines.append({u"response"_s, *swap.responseComment, u"Antwort von "_s + shortAuthor(swap.target, viewerId)});
    if (swap.decisionComment && !swap.decisionComment->trimmed().isEmpty())
        lines.append({u"decision"_s, *swap.decisionComment, swapDeciderLabel(swap.decidedBy)});
    return lines;
}

QList<SwapStep> swapSteps(const SwapRequestDto &swap, std::optional<qint64> viewerId)
{
    QList<SwapStep> steps;
    steps.append({StepState::Done, u"Angefragt von "_s + firstNameOf(swap.requester.displayName),
                  formatTimestamp(swap.createdAt)});
    if (swap.status == SwapStatus::Pending) {
        if (isViewer(swap.target, viewerId))
            steps.append({StepState::Current, u"Deine Antwort"_s, u"jetzt"_s});
        else
            steps.append({StepState::Current, u"Antwort von "_s + shortNameOf(swap.target.displayName), u"ausstehend"_s});
    } else {
        std::optional<QString> at;
        if (swap.respondedAt)
            at = formatTimestamp(*swap.respondedAt);
        steps.append({StepState::Done, firstNameOf(swap.target.displayName) + u" hat angenommen"_s, at});
    }
    if (!swap.requiresApproval)
        steps.append({StepState::Upcoming, u"Danach sofort im Dienstplan"_s, std::nullopt});
    else if (swap.status == SwapStatus::AwaitingApproval && swap.permissions.approve)
        steps.append({StepState::Current, u"Deine Freigabe"_s, u"jetzt"_s});
    else if (swap.status == SwapStatus::AwaitingApproval)
        steps.append({StepState::Waiting, u"Freigabe durch die Stationsleitung"_s, u"In Prüfung"_s});
    else
        steps.append({StepState::Upcoming, u"Freigabe durch die Stationsleitung"_s, std::nullopt});
    return steps;
}

QList<SwapTimelineEntry> swapTimeline(const SwapRequestDto &swap)
{
    QList<SwapTimelineEntry> entries;
    entries.append({u"Angefragt von "_s + swap.requester.displayName, swap.createdAt});
    if (swap.respondedAt) {
        const QString text = swap.status == SwapStatus::Cancelled
            ? u"Zurückgezogen von "_s + swap.requester.displayName
            : swap.target.displayName + u" hat "_s + (swap.status == SwapStatus::Declined ? u"abgelehnt"_s : u"angenommen"_s);
        entries.append({text, *swap.respondedAt});
    }
    if (swap.decidedAt) {
        const QString verb = swap.status == SwapStatus::Rejected ? u"Abgelehnt"_s : u"Freigegeben"_s;
        const QString who = swap.decidedBy ? swap.decidedBy->displayName : u"der Stationsleitung"_s;
        entries.append({verb + u" von "_s + who, *swap.decidedAt});
    }
    if (swap.appliedAt)
        entries.append({u"Im Dienstplan eingetragen"_s, *swap.appliedAt});
    return entries;
}

namespace {

// The card's run step; nothing shown once the card is gone.
QCoro::Task<void> runAnswer(QPointer<SwapCard> card, int answer, SwapRequestDto swap, QPointer<ProviderScope> scope,
                            std::shared_ptr<CardActionTracker::Run> run)
{
    enum { Accept, Decline, Withdraw, Approve, Reject };
    if (!card || !scope)
        co_return;
    const SwapActions actions(card, *scope);
    const SwapActions::Busy busy = SwapActions::busyMark(std::move(run));
    switch (answer) {
    case Accept: (void)co_await actions.accept(swap, busy); break;
    case Decline: (void)co_await actions.decline(swap, busy); break;
    case Withdraw: (void)co_await actions.withdraw(swap, busy); break;
    case Approve: (void)co_await actions.approve(swap, busy); break;
    case Reject: (void)co_await actions.reject(swap, busy); break;
    }
}

} // namespace

SwapCard::SwapCard(ProviderScope &scope, SwapRequestDto swap, SwapCardOptions options, CardActionTracker *tracker,
                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_swap(std::move(swap)), m_options(std::move(options)),
      m_tracker(tracker ? tracker : new CardActionTracker(this)), m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_StyledBackground, false);
    m_layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                                 DesignTokens::kSpaceML);
    connect(m_tracker, &CardActionTracker::changed, this, [this](const QString &key) {
        if (key == trackerKey())
            applyBusy();
    });
    rebuild();
}

SwapCard::~SwapCard()
{
    // An answer that ends while the card goes must not rebuild it.
    if (m_tracker)
        disconnect(m_tracker, nullptr, this, nullptr);
}

void SwapCard::setSwap(const SwapRequestDto &swap)
{
    m_swap = swap;
    rebuild();
}

bool SwapCard::busy() const
{
    return m_tracker && m_tracker->busy(trackerKey()).has_value();
}

QString SwapCard::trackerKey() const
{
    return QString::number(m_swap.id);
}

CardDecoration SwapCard::decoration() const
{
    const SwapColors &c = swapColors();
    const DesignTokens &t = DesignTokens::of(this);
    const bool violation = swapStatusIsOpen(m_swap.status) && hasViolation(m_swap);
    if (m_swap.status == SwapStatus::Applied)
        return t.cardDecoration(c.cardAppliedFill, c.cardAppliedBorder, 10);
    if (m_swap.status == SwapStatus::AwaitingApproval)
        return t.cardDecoration(c.cardAwaitingFill, violation ? c.cardViolationBorder : c.cardAwaitingBorder, 10);
    return t.cardDecoration(std::nullopt, violation ? std::optional<QColor>(c.cardViolationBorder) : std::nullopt, 10);
}

void SwapCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    decoration().paint(painter, QRectF(rect()));
}

void SwapCard::rebuild()
{
    setObjectName(u"swap-card-%1"_s.arg(m_swap.id));
    m_progress = nullptr;
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
    }
    const DesignTokens &t = DesignTokens::of(this);
    std::optional<qint64> viewerId;
    if (const std::optional<Session> session = m_scope.read(sessionProvider))
        viewerId = session->user.id;
    const SwapRequestDto &s = m_swap;
    const bool viewerIsTarget = isViewer(s.target, viewerId);
    const bool viewerIsRequester = isViewer(s.requester, viewerId);
    const bool open = swapStatusIsOpen(s.status);
    const bool detailed = m_options.detailed;

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    // Head row.
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceSM);
    const UserRef &counterpart = viewerIsRequester ? s.target : s.requester;
    head->addWidget(new AvatarInitials(counterpart.displayName, kAvatarSize, std::nullopt, false, content), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    QLabel *title = swapText(swapHeadline(s, viewerId), TextRole::TitleSmall, t.textPrimary(), content, true);
    title->setObjectName(u"swap-card-title"_s);
    titles->addWidget(title);
    QLabel *sub = swapText(swapSubline(s, detailed, m_options.showStation), TextRole::BodySmall, t.textSecondary(),
                           content, false, true);
    sub->setObjectName(u"swap-card-subline"_s);
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto *pill = swapStatusPill(s.status, std::nullopt,
                                    s.status == SwapStatus::Applied || s.status == SwapStatus::AwaitingApproval, content);
    pill->setMaximumWidth(kPillMaxWidth);
    head->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(head);

    // Body.
    column->addWidget(new SwapExchange(s.items, s.requester.displayName, s.target.displayName, viewerIsRequester,
                                       viewerIsTarget, s.status == SwapStatus::Applied,
                                       s.status == SwapStatus::AwaitingApproval,
                                       s.status == SwapStatus::Rejected || s.status == SwapStatus::Declined, content));
    if (!detailed && s.status == SwapStatus::Applied && s.decidedAt) {
        QLabel *confirmed = swapText(u"Von der Stationsleitung bestätigt · "_s + formatTimestamp(*s.decidedAt),
                                     TextRole::BodySmall, swapColors().confirmedText, content, false, true);
        confirmed->setObjectName(u"swap-confirmed-%1"_s.arg(s.id));
        column->addWidget(confirmed);
    }
    const QList<SwapQuoteLine> quotes = swapQuoteLines(s, viewerId);
    const auto addQuote = [&](const QString &key) {
        for (const SwapQuoteLine &line : quotes) {
            if (line.key == key) {
                auto *quote = new SwapQuote(line.text, line.label, content);
                quote->setObjectName(u"swap-quote-"_s + key);
                column->addWidget(quote);
            }
        }
    };
    addQuote(u"message"_s);
    if (open && !s.previewFindings.isEmpty()) {
        QHash<qint64, QString> names{{s.requester.id, s.requester.displayName}, {s.target.id, s.target.displayName}};
        column->addWidget(new SwapFindings(s.previewFindings, names, content));
    }
    if (detailed && open && s.previewFindings.isEmpty())
        column->addWidget(new CheckLine(u"Keine Regelverstöße für dich nach dem Tausch"_s, true, u"swap-rules-ok"_s, content));
    if (!detailed && open && s.requiresApproval) {
        column->addWidget(new SwapHint(
            s.status == SwapStatus::AwaitingApproval
                ? u"In Prüfung – ohne Bestätigung der Stationsleitung wird der Tausch nicht übernommen."_s
                : u"Nach der Zustimmung ist der Tausch in Prüfung, bis die Stationsleitung ihn freigibt."_s,
            content));
    }
    addQuote(u"response"_s);
    addQuote(u"decision"_s);
    if (detailed && open)
        column->addWidget(swapStepsView(swapSteps(s, viewerId), content));
    if (detailed && !open)
        column->addWidget(swapTimelineView(swapTimeline(s), content));
    if (QWidget *actions = buildActions(content))
        column->addWidget(actions);

    m_content = content;
    m_layout->addWidget(content);
    update();
}

QWidget *SwapCard::buildActions(QWidget *parent)
{
    const SwapPermissionsDto &p = m_swap.permissions;
    const ButtonSpec specs[] = {
        {p.cancel, "Zurückziehen", false, "swap-cancel-", int(Answer::Withdraw)},
        {p.decline, "Ablehnen", false, "swap-decline-", int(Answer::Decline)},
        {p.reject, "Ablehnen", false, "swap-reject-", int(Answer::Reject)},
        {p.accept, "Annehmen", true, "swap-accept-", int(Answer::Accept)},
        {p.approve, "Freigeben", true, "swap-approve-", int(Answer::Approve)},
    };
    const bool busy = this->busy();
    QList<QPushButton *> buttons;
    m_answerButtons.clear();
    for (const ButtonSpec &spec : specs) {
        if (!spec.allowed)
            continue;
        auto *button = new QPushButton(QString::fromUtf8(spec.label));
        button->setObjectName(QString::fromUtf8(spec.keyPrefix) + QString::number(m_swap.id));
        if (spec.filled)
            setThemeVariant(button, ThemeVariant::FilledButton);
        button->setEnabled(!busy);
        const auto answer = Answer(spec.answer);
        connect(button, &QPushButton::clicked, this, [this, answer] { start(answer); });
        buttons.append(button);
        m_answerButtons.append(button);
    }
    if (buttons.isEmpty() && (m_options.detailed || !m_options.onOpen))
        return nullptr;

    auto *actions = new QWidget(parent);
    actions->setObjectName(u"swap-card-actions"_s);
    if (m_options.detailed) {
        auto *column = new QVBoxLayout(actions);
        column->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
        column->setSpacing(DesignTokens::kSpaceS);
        m_progress = swapProgressLine(actions);
        m_progress->setVisible(busy);
        column->addWidget(m_progress);
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceSM);
        for (QPushButton *button : buttons) {
            button->setParent(actions);
            button->setMinimumHeight(kDetailedButtonHeight);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(button, 1);
        }
        column->addLayout(row);
        return actions;
    }
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    if (m_options.onOpen) {
        auto *details = new QPushButton(u"Details"_s, actions);
        details->setObjectName(u"swap-open-%1"_s.arg(m_swap.id));
        setThemeVariant(details, ThemeVariant::TextButton);
        connect(details, &QPushButton::clicked, this, [this] {
            if (m_options.onOpen)
                m_options.onOpen();
        });
        row->addWidget(details, 0, Qt::AlignTop);
    }
    m_progress = swapBusyRing(actions);
    m_progress->setVisible(busy);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (!buttons.isEmpty()) {
        auto *wrap = new QWidget(actions);
        auto *flow = new FlowLayout(8, 8, wrap);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QPushButton *button : buttons) {
            button->setParent(wrap);
            flow->addWidget(button);
        }
        row->addWidget(wrap, 0);
    }
    return actions;
}

void SwapCard::applyBusy()
{
    const bool busy = this->busy();
    for (const QPointer<QPushButton> &button : std::as_const(m_answerButtons))
        if (button)
            button->setEnabled(!busy);
    if (m_progress)
        m_progress->setVisible(busy);
}

void SwapCard::start(Answer answer)
{
    if (!m_tracker)
        return;
    std::unique_ptr<CardActionTracker::Run> run = m_tracker->tryStart(trackerKey());
    if (!run)
        return;  // this card runs an answer already
    runReported(this, runAnswer(QPointer<SwapCard>(this), int(answer), m_swap, QPointer<ProviderScope>(&m_scope),
                                std::shared_ptr<CardActionTracker::Run>(std::move(run))));
}
