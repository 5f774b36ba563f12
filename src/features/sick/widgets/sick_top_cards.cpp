/*
 * Builds the sickness block and sends the member's answers. SickTopCards watches the active report
 * and the open requests; a change of either runs one rebuild that reads both again. The report
 * card is kept while the report id stays the same, and the requests go to a keyed list that makes
 * or updates cards through callbacks. Both kinds of card throw away their content and build it
 * anew from their DTO. An answer first takes a run from the tracker that the request cards share,
 * then a coroutine sends the command and shows the outcome; it changes no card itself, that
 * follows from the providers.
 */
#include "features/sick/widgets/sick_top_cards.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_dialogs.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_report_detail_screen.h"
#include "features/sick/sick_texts.h"
#include "features/sick/widgets/sick_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One gap for three places: between the report card and the list, between the requests, and below
// the whole block.
constexpr int kTopGap = 14;
constexpr int kTopRadius = 12;
constexpr int kTopPadding = 16;
constexpr int kTopIconCircle = 40;
// A fixed width for the date, so that the shift chips of cards below one another start at the same
// x.
constexpr int kTopDayWidth = 72;
// Limits the tiles only: the heading above them takes its severity from worstSeverity() of the
// request, not from the tiles shown.
constexpr int kTopShownFindings = 3;

// A round icon on a pale fill.
class TopIconCircle final : public QWidget {
public:
    TopIconCircle(Icon icon, QColor fill, QColor color, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_fill(std::move(fill)), m_color(std::move(color))
    {
        setFixedSize(kTopIconCircle, kTopIconCircle);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(QRectF(rect()));
        // The inset of 9 on each side leaves 40 - 18 = 22 px for the icon.
        paintIcon(painter, QRectF(rect()).adjusted(9, 9, -9, -9), m_icon, m_color);
    }

private:
    Icon m_icon;
    QColor m_fill;
    QColor m_color;
};

// The shared background of both card kinds. It opens a painter on the card, so it may be called
// only from that card's paintEvent().
void topPaintCard(QWidget *card, const QColor &border)
{
    QPainter painter(card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(sickColors().cardFill);
    // A 1 px pen is centred on its path. With the inset of 0.5 the border of a 100 px wide card
    // runs at 0.5 and 99.5 and covers 0 to 1 and 99 to 100; without it half the line would be cut
    // off.
    painter.drawRoundedRect(QRectF(card->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTopRadius, kTopRadius);
    // Comes last, so that the fill doesn't cover the ring.
    paintFocusRing(painter, *card, kTopRadius);
}

// Replaces the card's content widget and returns an empty column in the new one. The content
// pointer is a reference, so the caller's member already names the new widget on return, and
// children made after the call can take it as parent. On the first call it is null and nothing is
// retired. Pointers to children of the old content have to be set again by the caller.
QVBoxLayout *topFreshColumn(QWidget *card, QWidget *&content, QVBoxLayout *outer)
{
    if (content) {
        // Out of the layout first, so that old and new content never share the card's space.
        outer->removeWidget(content);
        retireContent(content);
    }
    content = new QWidget(card);
    outer->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    return column;
}

// Still on screen after a wait: messages go only there.
bool topStillShown(const QPointer<QWidget> &widget)
{
    // The QPointer is null once the card is destroyed. isHidden() looks at the card's own state
    // only: a card that is not visible just because its page is hidden still counts as shown here.
    return widget && !widget->isHidden();
}

QPushButton *topOutlinedButton(const QString &text, const QString &key, QWidget *parent,
                            std::optional<ButtonTone> tone = std::nullopt)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    // Expanding lets two buttons with equal stretch share the row's width; the height stays at the
    // hint.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (tone)
        setButtonTone(button, *tone);
    return button;
}

// The request and the run are held by value in the coroutine's frame, so a card that is rebuilt or
// deleted during the wait takes neither away. The card itself is a QPointer and is checked again
// after the wait.
QCoro::Task<void> topRunAccept(QPointer<QWidget> card, ProviderScope *scope, CoverRequestDto request,
                            std::shared_ptr<CardActionTracker::Run> run)
{
    run->setBusy();
    // The local shared pointer keeps the commands alive until the call has come back.
    const std::shared_ptr<SickCommands> commands = scope->read(sickCommandsProvider);
    try {
        // The message below names the shift and date from the answer, not those of the request
        // that was sent.
        const CoverRequestDto answer = co_await commands->acceptCover(request);
        if (topStillShown(card))
            showInfoSnackBar(card, u"Danke! "_s + answer.shift.label + u" am "_s + formatWeekdayDayMonth(answer.date)
                                       + u" ist bei dir eingetragen."_s);
    } catch (...) {
        // Also reached when the command throws before it first waits. Accepting has its own table
        // of error texts; declining uses the general one for sickness.
        if (topStillShown(card))
            showErrorMessage(card, describeError(std::current_exception(), coverAcceptErrorTexts));
    }
}

// The run is taken before the dialog opens, but it is marked busy only once the member has
// confirmed. Leaving the dialog ends the coroutine and with it this hold on the run.
QCoro::Task<void> topRunDecline(QPointer<QWidget> card, QPointer<ProviderScope> scope, CoverRequestDto request,
                             std::shared_ptr<CardActionTracker::Run> run)
{
    // Two results must be kept apart: no value stops the answer, while an empty string is a
    // decline without a comment and goes on.
    const std::optional<QString> comment = co_await awaitCommentDialog(
        card, u"Einspringen ablehnen?"_s, u"Die Stationsleitung erfährt es und fragt jemand anderen."_s,
        u"Ablehnen"_s, u"Kommentar (optional)"_s, {.requireComment = false});
    // The dialog can stay open for long. By now the card and the scope may both be gone, and the
    // scope is used right below.
    if (!comment || !topStillShown(card) || !scope)
        co_return;
    run->setBusy();
    const std::shared_ptr<SickCommands> commands = scope->read(sickCommandsProvider);
    try {
        // Named before the wait: GCC 12 destroys a temporary of the awaited
        // call's arguments twice.
        std::optional<QString> sent = comment->isEmpty() ? std::nullopt : comment;
        // An empty comment travels as no value: "" becomes nullopt, "Arzttermin" is sent as typed.
        co_await commands->declineCover(request, std::move(sent));
        if (topStillShown(card))
            showInfoSnackBar(card, u"Abgelehnt – die Stationsleitung wurde informiert."_s);
    } catch (...) {
        if (topStillShown(card))
            showErrorMessage(card, describeError(std::current_exception(), sickErrorTexts));
    }
}

} // namespace

// --- SickActiveCard -------------------------------------------------------

SickActiveCard::SickActiveCard(ProviderScope &scope, SickReportDto report, QWidget *parent)
    : QFrame(parent), m_scope(scope), m_report(std::move(report))
{
    setObjectName(u"sick-active-card"_s);
    setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key but not focused by a click; keyPressEvent() does the opening from
    // there.
    setFocusPolicy(Qt::TabFocus);
    // The frame has no text of its own that a screen reader could read out for the click on the
    // whole card.
    setAccessibleName(u"Meine Krankmeldung öffnen"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kTopPadding, kTopPadding, kTopPadding, kTopPadding);
    rebuild();
}

// Nothing is compared: the content is built anew even for an equal report, so child widgets must
// not be kept across this call.
void SickActiveCard::setReport(const SickReportDto &report)
{
    m_report = report;
    rebuild();
}

// Reads everything from m_report, so that must be set first. Which buttons appear depends on the
// report's permissions alone. The wording of the title is settled against the program clock at
// this moment and stays until the next rebuild.
void SickActiveCard::rebuild()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    QVBoxLayout *column = topFreshColumn(this, m_content, m_column);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceM);
    header->addWidget(new TopIconCircle(Icon::MedicalServices, colors.activeIconFill, colors.red.text, m_content));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    // A report that starts on a later day is not one yet.
    const bool ahead = m_report.from > programNow(m_scope).date();
    // The comparison is strict: on 10 May a report from 12 May reads "ab", one from 10 May already
    // reads "seit".
    QLabel *title = sickPlainLabel((ahead ? u"Krank gemeldet ab "_s : u"Krank gemeldet seit "_s)
                                       + formatWeekdayDayMonth(m_report.from),
                                   15, 700, tokens.textPrimary(), m_content);
    title->setObjectName(u"sick-active-title"_s);
    title->setWordWrap(true);
    texts->addWidget(title);
    // A report without an end date says so in words. The count of marked shifts is added only
    // above zero, so no "0" is ever shown.
    QString subtitle = m_report.until ? u"voraussichtlich bis "_s + formatWeekdayDayMonth(*m_report.until) : u"Ende offen"_s;
    if (const qsizetype affected = m_report.affectedDays().size(); affected > 0)
        subtitle += u" · "_s + sickShifts(affected) + u" krank markiert"_s;
    QLabel *sub = sickPlainLabel(subtitle, 13, 400, colors.hintText, m_content);
    sub->setObjectName(u"sick-active-subtitle"_s);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The stretch gives the texts all spare width, which pushes the chevron to the right edge.
    header->addLayout(texts, 1);
    header->addWidget(iconLabel(Icon::ChevronRight, colors.hintText, 24, m_content), 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Offered only while the report has no attachment at all and the member may add one. The
    // button uploads nothing itself, it opens the same report page as a click on the card.
    if (m_report.attachmentCount == 0 && m_report.permissions.uploadAttachment) {
        auto *upload = new QPushButton(tintedIcon(Icon::PhotoCamera, tokens.scheme().primary),
                                       u"Krankenstandsbestätigung hochladen"_s, m_content);
        upload->setObjectName(u"sick-active-upload"_s);
        setThemeVariant(upload, ThemeVariant::TextButton);
        connect(upload, &QPushButton::clicked, this, &SickActiveCard::open);
        column->addWidget(upload, 0, Qt::AlignLeft);
    }

    // The row exists only if it gets at least one button, else an empty layout would add spacing.
    // A single button fills the full width through its stretch.
    if (m_report.permissions.extend || m_report.permissions.end) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(DesignTokens::kSpaceS);
        if (m_report.permissions.extend) {
            QPushButton *extend = topOutlinedButton(u"Verlängern"_s, u"sick-active-extend"_s, m_content);
            // The report is copied at the click: setReport() may replace m_report while the dialog
            // is open, and the action has to stay with the report that the member saw. The scope
            // is guarded, as it can be gone when the task runs.
            connect(extend, &QPushButton::clicked, this, [this] {
                runReported(this, [this, scope = QPointer<ProviderScope>(&m_scope), report = m_report]() -> QCoro::Task<void> {
                    if (scope)
                        co_await extendSickReport(this, *scope, report);
                });
            });
            buttons->addWidget(extend, 1);
        }
        if (m_report.permissions.end) {
            QPushButton *end =
                topOutlinedButton(u"Gesund melden"_s, u"sick-active-end"_s, m_content, ButtonTone::SuccessOutlined);
            // Same pattern as for extending: a copy of the report and a guarded scope.
            connect(end, &QPushButton::clicked, this, [this] {
                runReported(this, [this, scope = QPointer<ProviderScope>(&m_scope), report = m_report]() -> QCoro::Task<void> {
                    if (scope)
                        co_await endSickReport(this, *scope, report);
                });
            });
            buttons->addWidget(end, 1);
        }
        column->addLayout(buttons);
    }
    // Made while the card may be shown already: show it, so that the card's size counts it now.
    m_content->show();
}

// The one way to the report page, for click, keys and upload button. It passes the report at hand
// along with the id.
void SickActiveCard::open()
{
    openSickReportDetail(this, m_scope, m_report.id, m_report);
}

// Acts on release, so dragging out of the card before letting go cancels the click. The buttons
// inside take their own mouse events, which therefore don't arrive here.
void SickActiveCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Accepted here because the base class would ignore the event and let it travel on to the
        // parent.
        event->accept();
        open();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Key_Return is the main key and Key_Enter the one on the number pad. Other keys go to the base
// class, so that a parent can still use them.
void SickActiveCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SickActiveCard::paintEvent(QPaintEvent *)
{
    topPaintCard(this, sickColors().activeCardBorder);
}

// --- CoverRequestCard -----------------------------------------------------

CoverRequestCard::CoverRequestCard(ProviderScope &scope, CardActionTracker *tracker, CoverRequestDto request,
                                   QWidget *parent)
    : QFrame(parent), m_scope(scope), m_tracker(tracker), m_request(std::move(request))
{
    // The id in the name is set once and not renewed by setRequest(). That fits because the list
    // uses the same id as its key.
    setObjectName(u"cover-request-%1"_s.arg(m_request.id));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kTopPadding, kTopPadding, kTopPadding, kTopPadding);
    // The tracker reports the key of whichever card changed, so each card picks out its own.
    // Without a tracker the card still shows the request, but accept() and decline() return at
    // once.
    if (m_tracker)
        connect(m_tracker, &CardActionTracker::changed, this, [this](const QString &key) {
            if (key == trackerKey())
                applyBusy();
        });
    rebuild();
}

// The same text that SickTopCards uses as list key: id 42 gives "42". Two cards with one key would
// share their busy state.
QString CoverRequestCard::trackerKey() const
{
    return QString::number(m_request.id);
}

// Asks the tracker each time instead of keeping a flag, so a new card for the same request starts
// with the right state.
bool CoverRequestCard::isBusy() const
{
    return m_tracker && m_tracker->busy(trackerKey()).has_value();
}

void CoverRequestCard::setRequest(const CoverRequestDto &request)
{
    m_request = request;
    rebuild();
}

// Follows the order of the card from top to bottom: who asks, the duty, the message, the findings
// and the two buttons. It also renews m_accept and m_decline, which point into the retired content
// after a call of topFreshColumn().
void CoverRequestCard::rebuild()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const SickColors &colors = sickColors();
    QVBoxLayout *column = topFreshColumn(this, m_content, m_column);

    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceM);
    header->addWidget(new TopIconCircle(Icon::VolunteerActivism, colors.coverIconFill, colors.coverIcon, m_content));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    QLabel *title = sickPlainLabel(u"Kannst du einspringen?"_s, 15, 700, tokens.textPrimary(), m_content);
    texts->addWidget(title);
    // Either part may be missing. Two parts are joined with a dot, one stands alone, and with none
    // the line is left out.
    QStringList from;
    if (m_request.requestedBy)
        from.append(u"Anfrage von "_s + m_request.requestedBy->displayName);
    if (!m_request.stationName.isEmpty())
        from.append(m_request.stationName);
    if (!from.isEmpty()) {
        QLabel *line = sickPlainLabel(from.join(u" · "_s), 13, 400, colors.hintText, m_content);
        line->setObjectName(u"cover-request-from"_s);
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto *duty = new QHBoxLayout;
    duty->setSpacing(DesignTokens::kSpaceM);
    QLabel *day = sickPlainLabel(formatWeekdayDayMonth(m_request.date), 14, 600, tokens.textPrimary(), m_content);
    day->setFixedWidth(kTopDayWidth);
    duty->addWidget(day);
    const CoverShiftDto &shift = m_request.shift;
    // A missing code and an empty one are treated alike: the chip then shows the label.
    const QString code = shift.code && !shift.code->isEmpty() ? *shift.code : shift.label;
    // The gray stands in only for a missing colour; a colour that is set is passed on as it is.
    duty->addWidget(ShiftChip::hex(code, shift.color ? shift.color : std::optional<QString>(u"#9E9E9E"_s),
                                   ShiftChipSize::Large, {}, m_content),
                    0, Qt::AlignVCenter);
    QLabel *description = sickPlainLabel(shift.description, 13, 400, tokens.textPrimary(), m_content);
    description->setObjectName(u"cover-request-shift"_s);
    description->setWordWrap(true);
    duty->addWidget(description, 1);
    column->addLayout(duty);

    if (m_request.message && !m_request.message->isEmpty()) {
        QLabel *message = sickPlainLabel(u"„"_s + *m_request.message + u"“"_s, 13, 400, colors.hintText, m_content);
        message->setObjectName(u"cover-request-message"_s);
        message->setWordWrap(true);
        column->addWidget(message);
    }

    // The findings decide between two endings: heading with tiles, or one green line. Should the
    // request name no worst severity, the heading falls back to the milder wording.
    if (!m_request.findings.isEmpty()) {
        const Severity worst = m_request.worstSeverity().value_or(Severity::Warning);
        QLabel *heading = sickPlainLabel(worst == Severity::Violation ? u"Wenn du annimmst – Verstoß:"_s
                                                                      : u"Wenn du annimmst – Hinweis:"_s,
                                         13, 700, tokens.severityText(worst), m_content);
        heading->setObjectName(u"cover-request-findings"_s);
        column->addWidget(heading);
        auto *tiles = new QVBoxLayout;
        tiles->setSpacing(0);
        // Five findings give three tiles, two give two. The type is spelled out because the
        // constant is an int and size() is a qsizetype, which std::min would not take together.
        for (qsizetype i = 0; i < std::min<qsizetype>(kTopShownFindings, m_request.findings.size()); ++i)
            tiles->addWidget(new FindingTile(m_request.findings[i], std::nullopt, false, {}, m_content));
        column->addLayout(tiles);
    } else {
        auto *ok = new QHBoxLayout;
        ok->setSpacing(DesignTokens::kSpaceXsS);
        ok->addWidget(iconLabel(Icon::CheckCircle, colors.green.text, 18, m_content));
        QLabel *text = sickPlainLabel(u"Passt – Ruhezeit und Regeln ohne Hinweis"_s, 13, 400, colors.green.text,
                                      m_content);
        text->setObjectName(u"cover-request-ok"_s);
        ok->addWidget(text, 1);
        column->addLayout(ok);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    m_decline = topOutlinedButton(u"Ablehnen"_s, u"cover-decline-%1"_s.arg(m_request.id), m_content);
    connect(m_decline, &QPushButton::clicked, this, &CoverRequestCard::decline);
    buttons->addWidget(m_decline, 1);
    m_accept = new QPushButton(u"Annehmen"_s, m_content);
    m_accept->setObjectName(u"cover-accept-%1"_s.arg(m_request.id));
    m_accept->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setThemeVariant(m_accept, ThemeVariant::FilledButton);
    connect(m_accept, &QPushButton::clicked, this, &CoverRequestCard::accept);
    buttons->addWidget(m_accept, 1);
    column->addLayout(buttons);
    m_content->show();
    // New buttons start enabled. Without this step a rebuild during a running answer would make
    // them clickable again.
    applyBusy();
}

// Runs on a change in the tracker and at the end of rebuild(). Both buttons are locked whichever
// answer is under way. The pointers are checked because they are null until the first rebuild has
// made the buttons.
void CoverRequestCard::applyBusy()
{
    const bool busy = isBusy();
    if (m_accept)
        m_accept->setEnabled(!busy);
    if (m_decline)
        m_decline->setEnabled(!busy);
}

// Starting the run comes first and decides: only the caller that gets one may send. The request is
// copied into the coroutine, so a later setRequest() doesn't change what is being accepted.
void CoverRequestCard::accept()
{
    if (!m_tracker)
        return;
    std::unique_ptr<CardActionTracker::Run> run = m_tracker->tryStart(trackerKey());
    if (!run)
        return; // this card answers already
    runReported(this, topRunAccept(QPointer<QWidget>(this), &m_scope, m_request,
                                   std::shared_ptr<CardActionTracker::Run>(std::move(run))));
}

// Uses the same key as accept(), so the two answers of one request exclude each other, also while
// the comment dialog is open.
void CoverRequestCard::decline()
{
    if (!m_tracker)
        return;
    std::unique_ptr<CardActionTracker::Run> run = m_tracker->tryStart(trackerKey());
    if (!run)
        return;
    runReported(this, topRunDecline(QPointer<QWidget>(this), QPointer<ProviderScope>(&m_scope), m_request,
                                    std::shared_ptr<CardActionTracker::Run>(std::move(run))));
}

void CoverRequestCard::paintEvent(QPaintEvent *)
{
    topPaintCard(this, sickColors().coverCardBorder);
}

// --- SickTopCards ---------------------------------------------------------

SickTopCards::SickTopCards(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(u"sick-top-cards"_s);
    // Owned by the block and not by a card, so the state survives a card that is replaced.
    // Tracker, column and list have to exist before the watches below, since rebuild() uses all
    // three.
    m_tracker = new CardActionTracker(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_covers = new KeyedCardList(kTopGap, this);
    m_covers->setObjectName(u"sick-cover-requests"_s);
    m_column->addWidget(m_covers);
    // Both callbacks ignore the value they get, because the gap, the margin and the visibility
    // depend on the two providers together.
    watchProvider(this, scope, myActiveSickReportProvider,
                  [this](const std::optional<SickReportDto> &) { rebuild(); });
    watchProvider(this, scope, openCoverRequestsProvider, [this](const QList<CoverRequestDto> &) { rebuild(); });
}

// Asks the layout directly, since the widget itself reports no height for width. Wrapped labels
// make the layout depend on the width; otherwise its plain hint is enough.
int SickTopCards::heightAt(int width) const
{
    return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height();
}

// Before its first resize a widget has a default width that means nothing, hence the test of
// WA_Resized. With a maximum of 600 the hint is 600 wide, and as high as the cards are at 600;
// once resized to 360 it is still 600 wide, but as high as they are at 360.
QSize SickTopCards::sizeHint() const
{
    const int hintWidth = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : m_column->totalSizeHint().width();
    return {hintWidth, heightAt(width() > 0 && testAttribute(Qt::WA_Resized) ? width() : hintWidth)};
}

// The full height is also the minimum, only the width may shrink.
QSize SickTopCards::minimumSizeHint() const
{
    return {m_column->totalMinimumSize().width(), sizeHint().height()};
}

bool SickTopCards::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A card that grew (its texts wrapped, its findings came) raises the block's floor.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void SickTopCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The new minimum height can itself cause a resize. Looking at the width alone keeps that from
    // coming back here.
    if (event->size().width() != event->oldSize().width())
        fitHeight(); // the height follows the width
}

// Sets the minimum height to what the cards need at the present width, or to 0 while the block is
// hidden, so that it leaves no empty strip.
void SickTopCards::fitHeight()
{
    // A page that squeezes its column to the window must not squeeze the cards' texts.
    const int height = isHidden() ? 0 : heightAt(width() > 0 ? width() : sizeHint().width());
    // Written only on a difference: a new minimum asks for another layout pass, which leads back
    // here through event().
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

// Brings cards, gaps and visibility in line with both providers. It may run at any time and any
// number of times, as it starts from the present state and not from what changed.
void SickTopCards::rebuild()
{
    const std::optional<SickReportDto> active = m_scope.read(myActiveSickReportProvider);
    const QList<CoverRequestDto> requests = m_scope.read(openCoverRequestsProvider);

    if (active) {
        // The same report keeps its card, and with it the keyboard focus on the card; another id
        // gets a new one.
        if (m_active && m_active->report().id == active->id) {
            m_active->setReport(*active);
        } else {
            if (m_active) {
                // Hidden at once, so that it takes no space beside its successor, but deleted only
                // later from the event loop, as one of its own handlers may still be running.
                m_active->hide();
                m_active->deleteLater();
            }
            m_active = new SickActiveCard(m_scope, *active, this);
            // Index 0 keeps the report above the list, which has been in the column since the
            // constructor.
            m_column->insertWidget(0, m_active);
        }
    } else if (m_active) {
        // The pointer is cleared by hand because a QPointer turns null only on the actual
        // deletion. Until then a further rebuild would update the card that is on its way out.
        m_active->hide();
        m_active->deleteLater();
        m_active = nullptr;
    }
    // The gap between the active card and the first request.
    m_column->setSpacing(active && !requests.isEmpty() ? kTopGap : 0);

    // Copied to locals so that the callbacks hold these two pointers and not the block itself.
    ProviderScope *scope = &m_scope;
    CardActionTracker *tracker = m_tracker;
    // Takes the key, a maker and an updater. The cast in the updater is sound because the maker
    // creates nothing but CoverRequestCards.
    m_covers->setItems<CoverRequestDto>(
        requests, [](const CoverRequestDto &r) { return QString::number(r.id); },
        [scope, tracker](const CoverRequestDto &r) -> QWidget * { return new CoverRequestCard(*scope, tracker, r); },
        [](QWidget *card, const CoverRequestDto &r) { static_cast<CoverRequestCard *>(card)->setRequest(r); });
    m_covers->setVisible(!requests.isEmpty());

    const bool any = active || !requests.isEmpty();
    // With a report and two requests there are 14 px after each of the three cards; with neither
    // the margin is 0 as well.
    m_column->setContentsMargins(0, 0, 0, any ? kTopGap : 0);
    if (!any)
        hide();
    else if (parentWidget())
        show();
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false); // shown with the parent it gets; never a window of its own
}
