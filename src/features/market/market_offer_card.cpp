/*
 * Draws one market offer as a card and runs the writes its buttons start. The card holds the
 * offer, the set of opened applicants and a busy state, and rebuild() creates the content anew
 * from these: a header, then the lead's or the member's section. The sections get callbacks and
 * leave the writes to the card. An action may first ask through a dialog, then hands its command
 * task to the state's run(), which locks the write buttons, awaits the server, shows a message and
 * rebuilds. New offer data arrives through setOffer().
 */
#include "features/market/market_offer_card.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"
#include "features/market/market_colors.h"
#include "features/market/market_commands.h"
#include "features/market/market_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCardPadding = 14;
constexpr int kHighlightOutline = 2;
constexpr int kCardRadius = 12;
constexpr int kAvatarSize = 32;
constexpr int kIconSize = 16;
constexpr int kDayColumnWidth = 34;
constexpr int kAssignDialogWidth = 480;

// Joins prefix and id to an object name: "market-offer-" and 7 give "market-offer-7".
QString key(const char *prefix, qint64 id)
{
    return QString::fromLatin1(prefix) + QString::number(id);
}

// An icon before a text that wraps.
QWidget *iconLine(Icon icon, const QColor &iconColor, QLabel *text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceXsS);
    layout->addWidget(iconLabel(icon, iconColor, kIconSize, row), 0, Qt::AlignTop);
    // Callers may create the label with no parent; here the row takes it over and so owns it. The
    // stretch below gives it the width the icon leaves.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

// Both decorations are optional: std::nullopt leaves out the icon, and iconColor then goes unused,
// while ThemeVariant::None sets no variant. Connecting the click is left to the caller.
QPushButton *button(const QString &text, const QString &name, std::optional<Icon> icon, const QColor &iconColor,
                    ThemeVariant variant, bool enabled, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (icon)
        b->setIcon(tintedIcon(*icon, iconColor));
    if (variant != ThemeVariant::None)
        setThemeVariant(b, variant);
    b->setEnabled(enabled);
    return b;
}

// Strips the default margins, so callers that want an inset set it afterwards. A null widget is
// allowed: it yields a free layout that must then be added to another one, as MarketCheckLine
// does.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Blocked has no colours of its own: it leaves the switch together with Violation and gets the
// final return. With no default label, a compiler that warns about unhandled enumerators points
// here when a result is added. The reference stays valid, as marketColors() returns a static.
const MarketCheckColors &checkColors(MarketCheckResult result)
{
    const MarketColors &c = marketColors();
    switch (result) {
    case MarketCheckResult::Ok:
        return c.checkOk;
    case MarketCheckResult::Warning:
        return c.checkWarning;
    case MarketCheckResult::Violation:
    case MarketCheckResult::Blocked:
        break;
    }
    return c.checkViolation;
}

Icon checkIcon(MarketCheckResult result)
{
    switch (result) {
    case MarketCheckResult::Ok:
        return Icon::CheckCircle;
    case MarketCheckResult::Warning:
        return Icon::Warning;
    case MarketCheckResult::Violation:
        return Icon::Error;
    case MarketCheckResult::Blocked:
        break;
    }
    return Icon::Block;
}

// Precondition: qualification must hold a value, since the final line dereferences it unchecked;
// the applicant tile tests it before calling. The one special case is a female student, who gets a
// fixed wording instead of the enum's label.
QString qualificationText(const MarketApplicantDto &applicant)
{
    if (applicant.qualification == Qualification::Student && applicant.user.gender == Gender::Female)
        return u"Auszubildende"_s;
    return enumLabel(*applicant.qualification);
}

// "Mo 01.12. · Frühdienst".
QString offerLine(const MarketOfferDto &offer)
{
    return formatWeekdayDayMonth(offer.date) + u" · "_s + offer.shift.description;
}

} // namespace

// --- The card

QCoro::Task<void> MarketOfferCardState::run(QCoro::Task<MarketOfferDto> action, QString successText)
{
    // The card may go while the write runs (a refreshed list replaces it):
    // only the pointer is used after the wait, never this state.
    const QPointer<MarketOfferCard> card = m_card;
    // The flag is set before the rebuild because rebuild() reads it: the new write buttons come up
    // disabled and stay so until the answer is in.
    if (card) {
        m_busy = true;
        card->rebuild();
    }
    std::optional<QString> failure;
    try {
        (void)co_await std::move(action);
    } catch (...) {
        // The text is made here, while the exception is still current, but shown only after the
        // check that the card exists. A failed write thus ends as a message and not as an
        // exception from this task.
        failure = describeError(std::current_exception(), marketErrorTexts);
    }
    if (!card)
        co_return;
    if (failure)
        showErrorMessage(card, *failure);
    else
        showInfoSnackBar(card, successText);
    // Clearing the flag must come before rebuild(), or the new buttons would be created disabled
    // and stay so.
    card->m_state.m_busy = false;
    card->rebuild();
}

MarketOfferCard::MarketOfferCard(ProviderScope &scope, MarketOfferDto offer, bool highlighted, QWidget *parent)
    : QFrame(parent), m_scope(scope), m_offer(std::move(offer)), m_highlighted(highlighted), m_state(*this)
{
    setObjectName(key("market-offer-", m_offer.id));
    setAttribute(Qt::WA_StyledBackground, false);
    // Room for the outline (2) and the border (1) is kept even when the card isn't highlighted, so
    // switching the highlight doesn't shift the content. Each margin is 14 + 3 = 17 pixels.
    const int inset = kHighlightOutline + 1;
    m_layout = column(this, 0);
    m_layout->setContentsMargins(kCardPadding + inset, kCardPadding + inset, kCardPadding + inset,
                                 kCardPadding + inset);
    rebuild();
}

MarketOfferCard::~MarketOfferCard() = default;

void MarketOfferCard::setOffer(MarketOfferDto offer, bool highlighted)
{
    // Opened applicants are remembered by user id, and the same person may have applied to another
    // offer too. The set is therefore kept across refreshes of one offer and emptied when the card
    // is given a different one.
    if (offer.id != m_offer.id)
        m_expanded.clear();
    m_offer = std::move(offer);
    m_highlighted = highlighted;
    setObjectName(key("market-offer-", m_offer.id));
    rebuild();
    // rebuild() replaces child widgets only. The frame's colours depend on status and highlight,
    // so the card itself needs a repaint as well.
    update();
}

void MarketOfferCard::rebuild()
{
    if (m_content) {
        // Out of the tree at once, so that nothing finds the old controls;
        // freed later, as a click on one of them may be what rebuilds.
        m_content->hide();
        // Changing the parent also takes the widget out of m_layout, so the new content is the
        // sole item there.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    QVBoxLayout *layout = column(m_content, 12);
    layout->addWidget(new OfferHeader(m_offer, m_content));
    layout->addWidget(divider(Qt::Horizontal, {}, m_content));
    const bool busy = m_state.busy();
    // canManage alone picks the side: apply and withdraw are wired only for members; assign,
    // cancel and details only for leads.
    if (m_offer.canManage) {
        layout->addWidget(new LeadSection(
            m_offer, busy, m_expanded, [this](const MarketApplicantDto &applicant) { assign(applicant); },
            [this] { cancelOffer(); }, [this](qint64 userId) { toggleDetails(userId); }, m_content));
    } else {
        layout->addWidget(new MemberSection(m_offer, busy, [this] { apply(); }, [this] { withdraw(); }, m_content));
    }
    m_layout->addWidget(m_content);
    // At once, not on the next turn: the card never shows an empty frame.
    if (isVisible())
        m_content->show();
}

void MarketOfferCard::toggleDetails(qint64 userId)
{
    // QSet::remove() returns true if the id was there, so one call both closes an open entry and
    // detects a closed one, which is then inserted.
    if (!m_expanded.remove(userId))
        m_expanded.insert(userId);
    rebuild();
}

void MarketOfferCard::apply()
{
    // Without the member's own part there is nothing to apply with. canApply isn't tested here:
    // the button is disabled without it.
    if (isBusy() || !m_offer.mine)
        return;
    QString message = offerLine(m_offer)
        + u"\nDie Stationsleitung entscheidet. Die anderen sehen, dass du dich gemeldet hast."_s;
    if (m_offer.mine->check && m_offer.mine->check->result != MarketCheckResult::Ok)
        message += u"\n\nHinweis: "_s + marketCheckText(*m_offer.mine->check);
    // The dialog answers later, and setOffer() may have replaced m_offer by then. The copy makes
    // the answer count for the offer the question showed.
    const MarketOfferDto offer = m_offer;
    showCommentDialog(this, u"Dienst übernehmen?"_s, message, u"Melden"_s,
                      u"Kommentar an die Stationsleitung (optional)"_s, {.requireComment = false},
                      [this, offer](std::optional<QString> comment) {
                          // No value ends the action, while an empty comment still sends. Busy is
                          // tested again because another write may have started since the dialog
                          // opened.
                          if (!comment || isBusy())
                              return;
                          // The command's task begins its work on this call, as QCoro tasks run
                          // until their first wait. The same holds for run(), so its own task can
                          // be dropped: it continues by itself and reports through the card.
                          QCoro::Task<MarketOfferDto> action =
                              m_scope.read(marketCommandsProvider)->apply(offer, *comment);
                          (void)m_state.run(std::move(action), u"Gemeldet – die Stationsleitung entscheidet."_s);
                      });
}

void MarketOfferCard::withdraw()
{
    if (isBusy())
        return;
    QCoro::Task<MarketOfferDto> action = m_scope.read(marketCommandsProvider)->withdraw(m_offer);
    (void)m_state.run(std::move(action), u"Meldung zurückgezogen."_s);
}

void MarketOfferCard::cancelOffer()
{
    if (isBusy())
        return;
    const qsizetype pending = m_offer.pendingApplicants().size();
    QString message = offerLine(m_offer);
    // With 0 pending the text ends at "Marktplatz."; 1 adds "Die gemeldete Person wird
    // benachrichtigt." and 3 adds "Die 3 gemeldeten Personen werden benachrichtigt."
    if (pending == 0) {
        message += u" ist dann nicht mehr im Marktplatz."_s;
    } else {
        message += u" ist dann nicht mehr im Marktplatz. "_s;
        message += pending == 1 ? u"Die gemeldete Person wird"_s
                                : u"Die %1 gemeldeten Personen werden"_s.arg(pending);
        message += u" benachrichtigt."_s;
    }
    const MarketOfferDto offer = m_offer;
    showConfirmDialog(this, u"Dienst zurückziehen?"_s, message, u"Zurückziehen"_s, {.destructive = true},
                      [this, offer](bool confirmed) {
                          if (!confirmed || isBusy())
                              return;
                          QCoro::Task<MarketOfferDto> action = m_scope.read(marketCommandsProvider)->cancel(offer);
                          (void)m_state.run(std::move(action), u"Dienst zurückgezogen."_s);
                      });
}

void MarketOfferCard::assign(const MarketApplicantDto &applicant)
{
    if (isBusy())
        return;
    // The callback keeps its own offer and applicant. The applicant reference points into a
    // button's closure, which goes when a rebuild frees the old tile, so capturing it by reference
    // would leave it dangling.
    const MarketOfferDto offer = m_offer;
    AssignDialog::open(this, offer, applicant, [this, offer, applicant](bool confirmed) {
        if (!confirmed || isBusy())
            return;
        QCoro::Task<MarketOfferDto> action = m_scope.read(marketCommandsProvider)->assign(offer, applicant.user.id);
        (void)m_state.run(std::move(action),
                          u"An "_s + applicant.user.displayName + u" vergeben – der Dienst steht im Dienstplan."_s);
    });
}

void MarketOfferCard::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of();
    const MarketColors &c = marketColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path. Inset by 1, the 2 pixel ring covers the outermost 0 to 2
    // pixels of the widget and isn't clipped.
    const QRectF outer = QRectF(rect()).adjusted(kHighlightOutline / 2.0, kHighlightOutline / 2.0,
                                                 -kHighlightOutline / 2.0, -kHighlightOutline / 2.0);
    // Inset by 2.5, the 1 pixel border covers 2 to 3, right inside the ring; the half pixel keeps
    // straight edges sharp under antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(kHighlightOutline + 0.5, kHighlightOutline + 0.5,
                                                 -kHighlightOutline - 0.5, -kHighlightOutline - 0.5);
    // The ring is see-through at 35 percent, and its radius is 2 larger than the border's, so the
    // two curves run side by side.
    if (m_highlighted) {
        QColor ring = c.highlightBorder;
        ring.setAlphaF(0.35);
        painter.setPen(QPen(ring, kHighlightOutline));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outer, kCardRadius + 2, kCardRadius + 2);
    }
    painter.setPen(QPen(m_highlighted ? c.highlightBorder : t.border(), 1));
    painter.setBrush(m_offer.isOpen() ? t.canvas() : c.closedCardFill);
    painter.drawRoundedRect(frame, kCardRadius, kCardRadius);
}

// --- Header

OfferHeader::OfferHeader(const MarketOfferDto &offer, QWidget *parent) : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of();
    QVBoxLayout *layout = column(this, 8);

    auto *top = new QHBoxLayout;
    top->setSpacing(DesignTokens::kSpaceM);
    auto *day = new QWidget(this);
    day->setObjectName(key("market-day-", offer.id));
    day->setMinimumWidth(kDayColumnWidth);
    day->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QVBoxLayout *dayLayout = column(day, 0);
    QLabel *weekday = textLabel(weekdayShortName(offer.date.dayOfWeek()), TextRole::LabelMedium, day,
                                {.color = t.textSecondary(), .weight = 600, .wrap = false});
    QLabel *date = textLabel(formatDayMonth(offer.date), TextRole::LabelLarge, day,
                             {.color = t.textPrimary(), .weight = 700, .wrap = false});
    weekday->setAlignment(Qt::AlignHCenter);
    date->setAlignment(Qt::AlignHCenter);
    dayLayout->addWidget(weekday);
    dayLayout->addWidget(date);
    // Gives assistive tools the date as one phrase, where the two labels hold it in pieces.
    day->setAccessibleName(formatWeekdayDayMonth(offer.date));
    top->addWidget(day, 0, Qt::AlignVCenter);
    top->addWidget(marketShiftChip(offer.shift, this), 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    auto *name = new ElidedTextLabel(offer.shift.name, this);
    QFont nameFont = t.textStyle(TextRole::TitleSmall).font(name->font());
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setObjectName(u"market-shift-name"_s);
    titles->addWidget(name);
    const QString times = marketShiftTimes(offer.shift);
    if (!times.isEmpty())
        titles->addWidget(textLabel(times, TextRole::BodySmall, this, {.color = t.textSecondary(), .wrap = false}));
    top->addLayout(titles, 1);
    if (Pill *pill = statusPill(offer, this)) {
        // The short status keeps its width; the title gives way.
        pill->setMinimumWidth(pill->sizeHint().width());
        top->addWidget(pill, 0, Qt::AlignTop);
    }
    layout->addLayout(top);

    const QString note = offer.note.value_or(QString()).trimmed();
    if (!note.isEmpty()) {
        QWidget *row = iconLine(Icon::StickyNote, t.textSecondary(),
                                textLabel(note, TextRole::BodyMedium, nullptr, {.color = t.textPrimary()}), this);
        row->setObjectName(key("market-note-", offer.id));
        layout->addWidget(row);
    }
    layout->addWidget(textLabel(marketCreatedText(offer), TextRole::BodySmall, this, {.color = t.textSecondary()}));
}

// May return null, and the caller then leaves the corner empty. An open offer has a pill only for
// a lead with pending applications or a member whose own one is pending. Assigned and cancelled
// offers are labelled for both sides.
Pill *OfferHeader::statusPill(const MarketOfferDto &offer, QWidget *parent)
{
    const MarketColors &c = marketColors();
    Pill *pill = nullptr;
    switch (offer.status) {
    case MarketOfferStatus::Open:
        if (offer.canManage) {
            const qsizetype n = offer.pendingApplicants().size();
            // n = 0 leaves pill null, 1 gives "1 Meldung", 4 gives "4 Meldungen".
            if (n >= 1)
                pill = sickPill(n == 1 ? u"1 Meldung"_s : u"%1 Meldungen"_s.arg(n), c.applicantsFill,
                                    c.applicantsText, parent);
        } else if (offer.mine && offer.mine->status == MarketApplicationStatus::Pending) {
            pill = sickPill(u"Gemeldet"_s, c.appliedFill, c.appliedText, parent);
        }
        break;
    case MarketOfferStatus::Assigned:
        pill = sickPill(enumLabel(offer.status), c.assignedFill, c.assignedText, parent);
        break;
    case MarketOfferStatus::Cancelled:
        pill = sickPill(enumLabel(offer.status), c.closedFill, c.closedText, parent);
        break;
    }
    if (pill)
        pill->setObjectName(u"market-status-pill"_s);
    return pill;
}

QWidget *marketShiftChip(const MarketShiftDto &shift, QWidget *parent)
{
    // The code chip needs a shift that isn't custom and has a non-empty code; #9E9E9E steps in if
    // it carries no colour. A custom shift, even with a code, and a regular one without a code
    // fall through to the chip built from start and end.
    if (!shift.custom && shift.code && !shift.code->isEmpty()) {
        return ShiftChip::hex(*shift.code, shift.color.value_or(u"#9E9E9E"_s), ShiftChipSize::Large,
                              {.minWidth = 30, .tooltip = shift.description}, parent);
    }
    CustomTimeChipData data;
    data.start = shift.start;
    data.end = shift.end;
    data.night = shift.category == ShiftCategory::Night;
    data.layout = CustomTimeLayout::Inline;
    data.tooltip = shift.description;
    return new CustomTimeChip(data, parent);
}

// --- The member's part

MemberSection::MemberSection(const MarketOfferDto &offer, bool busy, std::function<void()> onApply,
                             std::function<void()> onWithdraw, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of();
    const MarketColors &c = marketColors();
    QVBoxLayout *layout = column(this, 10);

    const std::optional<QString> applicants = marketApplicantsText(offer);
    QLabel *applicantsLabel = applicants
        ? textLabel(*applicants, TextRole::BodyMedium, nullptr, {.color = t.textPrimary(), .weight = 600})
        : textLabel(u"Noch hat sich niemand gemeldet."_s, TextRole::BodyMedium, nullptr, {.color = t.textSecondary()});
    QWidget *applicantsRow = iconLine(Icon::Group, t.textSecondary(), applicantsLabel, this);
    applicantsRow->setObjectName(key("market-applicants-", offer.id));
    layout->addWidget(applicantsRow);

    // On an open offer the member sees the waiting box or the apply button, on a closed one a
    // notice if the application was accepted. In the remaining cases, such as an application that
    // was turned down, the applicants line above is all there is.
    if (offer.mine && offer.isOpen()) {
        const MarketMineDto &mine = *offer.mine;
        const bool pending = mine.status == MarketApplicationStatus::Pending;
        if (mine.check && !pending)
            layout->addWidget(new MarketCheckLine(*mine.check, true, this));
        if (pending) {
            auto *box = new QFrame(this);
            box->setObjectName(key("market-applied-", offer.id));
            setFillLook(box, c.appliedFill, 8);
            auto *boxLayout = new QHBoxLayout(box);
            boxLayout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                                          DesignTokens::kSpaceSM);
            boxLayout->setSpacing(DesignTokens::kSpaceS);
            boxLayout->addWidget(iconLabel(Icon::Hourglass, c.appliedText, kIconSize, box), 0, Qt::AlignTop);
            boxLayout->addWidget(textLabel(u"Du hast dich gemeldet – die Stationsleitung entscheidet."_s,
                                           TextRole::BodyMedium, box, {.color = c.appliedText}),
                                 1);
            layout->addWidget(box);
            QPushButton *withdraw = button(u"Meldung zurückziehen"_s, key("market-withdraw-", offer.id), Icon::Undo,
                                           t.textPrimary(), ThemeVariant::None, !busy, this);
            // The lambda holds a copy of the callback, as the constructor's parameter is gone by
            // the time of a click. With the section as context, the connection ends when the
            // section is destroyed.
            QObject::connect(withdraw, &QPushButton::clicked, this, [onWithdraw] { onWithdraw(); });
            layout->addWidget(withdraw, 0, Qt::AlignLeft);
        } else {
            QPushButton *apply = button(u"Ich übernehme den Dienst"_s, key("market-apply-", offer.id), Icon::FrontHand,
                                        t.textOnAccent(), ThemeVariant::FilledButton, !busy && mine.canApply, this);
            QObject::connect(apply, &QPushButton::clicked, this, [onApply] { onApply(); });
            layout->addWidget(apply, 0, Qt::AlignLeft);
            const QString reason = mine.reason.value_or(QString()).trimmed();
            // A blocked check already has its line above the button, so the separate reason is
            // shown only for other refusals. With canApply true the reason is ignored, whatever it
            // says.
            const bool blocked = mine.check && mine.check->result == MarketCheckResult::Blocked;
            if (!mine.canApply && !reason.isEmpty() && !blocked) {
                QLabel *label = textLabel(reason, TextRole::BodySmall, this, {.color = c.dangerText});
                label->setObjectName(key("market-reason-", offer.id));
                layout->addWidget(label);
            }
        }
    } else if (offer.mine && offer.mine->status == MarketApplicationStatus::Accepted) {
        layout->addWidget(
            new NoticeBox(u"Du hast den Dienst bekommen – er steht im Dienstplan."_s, NoticeTone::Success, {},
                          std::nullopt, this));
    }
}

// --- The lead's part

LeadSection::LeadSection(const MarketOfferDto &offer, bool busy, const QSet<qint64> &expanded,
                         std::function<void(const MarketApplicantDto &)> onAssign, std::function<void()> onCancel,
                         std::function<void(qint64)> onToggleDetails, QWidget *parent)
    : QWidget(parent)
{
    const DesignTokens &t = DesignTokens::of();
    const MarketColors &c = marketColors();
    QVBoxLayout *layout = column(this, 10);

    // Collects the decision from whatever parts the offer holds and joins them with blanks. With
    // no decidedAt and a known decidedBy, a cancelled offer reads "Zurückgezogen von " and the
    // name; an assigned one without assignedTo shows a dash in place of the name.
    if (!offer.isOpen()) {
        const bool assigned = offer.status == MarketOfferStatus::Assigned;
        QStringList parts;
        if (assigned)
            parts << u"Vergeben an "_s + (offer.assignedTo ? offer.assignedTo->displayName : u"–"_s);
        else
            parts << u"Zurückgezogen"_s;
        if (offer.decidedAt)
            parts << u"am "_s + marketMoment(*offer.decidedAt);
        if (offer.decidedBy)
            parts << u"von "_s + offer.decidedBy->displayName;
        QLabel *decided = textLabel(parts.join(QLatin1Char(' ')), TextRole::BodyMedium, this,
                                    {.color = assigned ? c.assignedText : c.closedText, .weight = 600});
        decided->setObjectName(key("market-decided-", offer.id));
        layout->addWidget(decided);
    }

    // Counts the whole list, whatever each application's status, while the header's pill counts
    // pendingApplicants(), so the two numbers may differ.
    const QString heading = offer.applicants.isEmpty() ? u"Noch keine Meldungen."_s
                                                       : u"Meldungen (%1)"_s.arg(offer.applicants.size());
    layout->addWidget(textLabel(heading, TextRole::TitleSmall, this,
                                {.color = offer.applicants.isEmpty() ? t.textSecondary() : t.textPrimary(),
                                 .weight = offer.applicants.isEmpty() ? 0 : 600}));

    for (const MarketApplicantDto &applicant : offer.applicants) {
        const qint64 userId = applicant.user.id;
        layout->addWidget(new MarketApplicantTile(
            offer, applicant, busy, expanded.contains(userId), [onAssign, applicant] { onAssign(applicant); },
            [onToggleDetails, userId] { onToggleDetails(userId); }, this));
    }

    if (offer.isOpen()) {
        QPushButton *cancel = button(u"Zurückziehen"_s, key("market-cancel-", offer.id), Icon::Remove, c.dangerText,
                                     ThemeVariant::TextButton, !busy, this);
        setButtonTone(cancel, ButtonTone::ErrorText);
        QObject::connect(cancel, &QPushButton::clicked, this, [onCancel] { onCancel(); });
        layout->addWidget(cancel, 0, Qt::AlignLeft);
    }
}

// Takes the part before the first blank, for the short button text. Trimming first means that a
// blank can't sit at index 0: " Vor Nach" becomes "Vor Nach", the blank is at 3 and left(3) is
// "Vor". A name without a blank is returned whole, and an empty one stays empty.
QString MarketApplicantTile::firstName(const QString &displayName)
{
    const QString name = displayName.trimmed();
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

MarketApplicantTile::MarketApplicantTile(const MarketOfferDto &offer, const MarketApplicantDto &applicant, bool busy,
                                         bool expanded, std::function<void()> onAssign,
                                         std::function<void()> onToggleDetails, QWidget *parent)
    : QFrame(parent), m_expanded(expanded)
{
    const DesignTokens &t = DesignTokens::of();
    const MarketColors &c = marketColors();
    const qint64 userId = applicant.user.id;
    setObjectName(key("market-applicant-", userId));
    setBoxLook(this, t.cardDecoration(Qt::transparent, t.divider(), 10));
    QVBoxLayout *layout = column(this, 8);
    layout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);

    const std::optional<MarketCheckDto> &check = applicant.check;
    const bool pending = applicant.status == MarketApplicationStatus::Pending;
    // Both must hold: a decided offer takes no more assignments, and an application already
    // decided can't be chosen again.
    const bool assignable = offer.isOpen() && pending;
    // A missing check is not clean. Neither is an Ok result with a qualification that doesn't fit,
    // as the two are separate values.
    const bool clean = check && check->result == MarketCheckResult::Ok && check->qualificationOk;
    // Details get a button if there are findings or if either count of minutes is above zero: no
    // findings with target 0 and planned 0 leave it out, planned 480 alone brings it in.
    const bool withDetails =
        check && (!check->findings.isEmpty() || check->targetMinutes > 0 || check->plannedMinutes > 0);

    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceSM);
    row->addWidget(new AvatarInitials(applicant.user.displayName, kAvatarSize, std::nullopt, false, this), 0,
                   Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(DesignTokens::kSpaceXxs);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(DesignTokens::kSpaceS);
    auto *name = new ElidedTextLabel(applicant.user.displayName, this);
    QFont nameFont = t.textStyle(TextRole::BodyMedium).font(name->font());
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    nameRow->addWidget(name, 0);
    if (applicant.qualification) {
        auto *pill = sickPill(qualificationText(applicant), c.closedFill, c.closedText, this);
        pill->setObjectName(u"market-qualification"_s);
        nameRow->addWidget(pill, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch(1);
    who->addLayout(nameRow);
    if (applicant.appliedAt) {
        QLabel *at = textLabel(marketAppliedAt(*applicant.appliedAt), TextRole::BodySmall, this,
                               {.color = t.textSecondary()});
        at->setObjectName(key("market-applied-at-", userId));
        who->addWidget(at);
    }
    row->addLayout(who, 1);
    if (!pending) {
        const bool accepted = applicant.status == MarketApplicationStatus::Accepted;
        auto *status = sickPill(enumLabel(applicant.status), accepted ? c.assignedFill : c.closedFill,
                                    accepted ? c.assignedText : c.closedText, this);
        status->setObjectName(u"market-application-status"_s);
        row->addWidget(status, 0, Qt::AlignTop);
    }
    layout->addLayout(row);

    const QString comment = applicant.comment.value_or(QString()).trimmed();
    if (!comment.isEmpty()) {
        QLabel *quote = textLabel(germanQuoted(comment), TextRole::BodyMedium, this, {.color = t.textPrimary()});
        QFont italic = quote->font();
        italic.setItalic(true);
        quote->setFont(italic);
        quote->setObjectName(u"market-comment"_s);
        layout->addWidget(quote);
    }
    // False leaves the findings out of the line; the lead gets them as cards once the details are
    // open.
    if (check)
        layout->addWidget(new MarketCheckLine(*check, false, this));
    // The id may still be in the card's opened set after a refresh has taken the check away, hence
    // the second test.
    if (expanded && check) {
        for (const Finding &finding : check->findings)
            layout->addWidget(new FindingCard(finding, true, this));
        QLabel *month = textLabel(marketMonthText(*check), TextRole::BodySmall, this, {.color = t.textSecondary()});
        month->setObjectName(key("market-month-", userId));
        layout->addWidget(month);
    }

    if (assignable || withDetails) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(DesignTokens::kSpaceS);
        if (assignable) {
            const QString text = u"Vergeben an "_s + firstName(applicant.user.displayName);
            const bool blocked = check && check->result == MarketCheckResult::Blocked;
            // Only a clean applicant gets the filled button. Others get a plain one that still
            // works for a warning, a violation or a missing check, since a dialog asks before the
            // write; Blocked disables it, as does a running write.
            QPushButton *assign = clean ? button(text, key("market-assign-", userId), std::nullopt, {},
                                                 ThemeVariant::FilledButton, !busy, this)
                                        : button(text, key("market-assign-", userId), std::nullopt, {},
                                                 ThemeVariant::None, !busy && !blocked, this);
            QObject::connect(assign, &QPushButton::clicked, this, [onAssign] { onAssign(); });
            buttons->addWidget(assign);
        }
        if (withDetails) {
            // Stays enabled during a write, as opening the details touches local state alone. The
            // rebuild it causes reads the busy flag again, so the write buttons remain locked.
            QPushButton *details = button(expanded ? u"Weniger"_s : u"Details"_s, key("market-details-", userId),
                                          expanded ? Icon::KeyboardArrowUp : Icon::KeyboardArrowDown, t.primaryButton(),
                                          ThemeVariant::TextButton, true, this);
            QObject::connect(details, &QPushButton::clicked, this, [onToggleDetails] { onToggleDetails(); });
            buttons->addWidget(details);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
    }
}

// --- The check

MarketCheckLine::MarketCheckLine(const MarketCheckDto &check, bool listFindings, QWidget *parent)
    : QFrame(parent), m_result(check.result)
{
    const MarketCheckColors &colors = checkColors(check.result);
    setObjectName(u"market-check-"_s + wireValue(check.result));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM,
                               DesignTokens::kSpaceS);
    layout->setSpacing(DesignTokens::kSpaceS);
    layout->addWidget(iconLabel(checkIcon(check.result), colors.icon, kIconSize, this), 0, Qt::AlignTop);
    QVBoxLayout *lines = column(nullptr, 2);
    lines->addWidget(
        textLabel(marketCheckText(check), TextRole::BodyMedium, this, {.color = colors.text, .weight = 600}));
    if (listFindings) {
        // A finding whose title equals the summary is skipped; both sides are trimmed first, so
        // blanks at the ends don't defeat the comparison. The other titles are printed as they
        // are, each behind a dot.
        const QString summary = check.summary.trimmed();
        for (const Finding &finding : check.findings) {
            if (finding.title.trimmed() != summary)
                lines->addWidget(textLabel(u"· "_s + finding.title, TextRole::BodySmall, this, {.color = colors.text}));
        }
    }
    // Independent of the result, so it can stand under an Ok line too.
    if (!check.qualificationOk) {
        QLabel *qualification = textLabel(u"Qualifikation passt nicht zur Dienstart"_s, TextRole::BodySmall, this,
                                          {.color = marketColors().qualificationText, .weight = 600});
        qualification->setObjectName(u"market-check-qualification"_s);
        lines->addWidget(qualification);
    }
    layout->addLayout(lines, 1);
}

void MarketCheckLine::paintEvent(QPaintEvent *)
{
    // Looked up again from m_result, which the constructor keeps for this purpose, as the check
    // itself is only a reference there.
    const MarketCheckColors &colors = checkColors(m_result);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// --- The assignment's question

AssignDialog::AssignDialog(const MarketOfferDto &offer, const MarketApplicantDto &applicant, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"market-assign-dialog"_s);
    const std::optional<MarketCheckDto> &check = applicant.check;
    // A missing check counts as Ok, so the dialog then asks without a warning and with the plain
    // confirm text.
    const MarketCheckResult result = check ? check->result : MarketCheckResult::Ok;
    // Blocked isn't among them: the tile disables its assign button for a blocked applicant, so
    // the question isn't opened from there.
    const bool warned = result == MarketCheckResult::Warning || result == MarketCheckResult::Violation;
    const QString &name = applicant.user.displayName;

    QVBoxLayout *layout = column(this, 16);
    auto *title = new QLabel(u"Dienst vergeben?"_s, this);
    title->setTextFormat(Qt::PlainText);
    setThemeVariant(title, ThemeVariant::DialogTitle);
    layout->addWidget(title);
    auto *text = new QLabel(offerLine(offer) + u" an "_s + name
                                + u" vergeben? Der Dienst wird im Dienstplan eingetragen; alle anderen Meldungen "
                                  u"werden abgesagt."_s,
                            this);
    text->setObjectName(u"market-assign-text"_s);
    // Name and shift description are data. As plain text a "<" in them is shown as typed, whereas
    // QLabel's automatic mode could read it as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    setThemeVariant(text, ThemeVariant::DialogContent);
    layout->addWidget(text);

    if (warned && check) {
        QStringList lines{marketCheckText(*check)};
        for (const Finding &finding : check->findings)
            lines << u"· "_s + finding.title;
        const bool violation = result == MarketCheckResult::Violation;
        auto *notice = new NoticeBox(lines.join(QLatin1Char('\n')),
                                     violation ? NoticeTone::Violation : NoticeTone::Warning,
                                     (violation ? u"Achtung: Regelverstoß bei "_s : u"Achtung: Warnung bei "_s) + name,
                                     std::nullopt, this);
        notice->setObjectName(u"market-assign-warning"_s);
        layout->addWidget(notice);
    }
    // Stands apart from the warning above, so both notices can appear. This one can also come with
    // an Ok result, where the confirm button keeps its normal text.
    if (check && !check->qualificationOk) {
        auto *notice = new NoticeBox(u"Die Qualifikation passt nicht zur Dienstart."_s, NoticeTone::Warning, {},
                                     std::nullopt, this);
        notice->setObjectName(u"market-assign-qualification"_s);
        layout->addWidget(notice);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Abbrechen"_s, this);
    cancel->setObjectName(u"market-assign-cancel"_s);
    auto *confirm = new QPushButton(warned ? u"Trotzdem vergeben"_s : u"Vergeben"_s, this);
    confirm->setObjectName(u"market-assign-confirm"_s);
    setThemeVariant(confirm, ThemeVariant::FilledButton);
    // The look rises with the result: Ok has the normal text, Warning reads "Trotzdem vergeben",
    // and Violation adds the destructive style to that.
    if (result == MarketCheckResult::Violation)
        applyDestructiveStyle(confirm);
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { emit answered(false); });
    connect(confirm, &QPushButton::clicked, this, [this] { emit answered(true); });
}

// Shows the question in an overlay over context and returns without waiting; onResult gets the
// answer later. With no context it returns null and onResult is never called.
ModalOverlay *AssignDialog::open(QWidget *context, const MarketOfferDto &offer, const MarketApplicantDto &applicant,
                                 std::function<void(bool)> onResult)
{
    if (!context)
        return nullptr;
    auto *dialog = new AssignDialog(offer, applicant);
    ModalOverlay::Options options;
    options.maxWidth = kAssignDialogWidth;
    options.scrollable = true;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(dialog);
    // Both buttons end in finish() with their answer, so they and the other ways of closing meet
    // in the one finished handler below.
    connect(dialog, &AssignDialog::answered, overlay, [overlay](bool confirmed) { overlay->finish(confirmed); });
    // Escape, a tap beside it or a gone card: no.
    connect(overlay, &ModalOverlay::finished, overlay, [overlay, onResult = std::move(onResult)] {
        // std::any_cast throws on an empty std::any, so has_value() must be tested first; an
        // overlay closed without an answer thus counts as false.
        const bool confirmed = overlay->result().has_value() && std::any_cast<bool>(overlay->result());
        // The card's callback holds the card as a bare pointer. If the context is gone it must not
        // run, or it would touch a destroyed card.
        if (overlay->hasContext() && onResult)
            onResult(confirmed);
    });
    overlay->open();
    return overlay;
}
