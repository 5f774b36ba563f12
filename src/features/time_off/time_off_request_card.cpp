/*
 * Shows one group of time-off requests as a card, in one arrangement for the lead who decides and
 * another for the member who asked, and also offers the status chip and the headline as free
 * functions. The content is derived from m_group and m_fields in one pass from top to bottom:
 * header, details, then actions. Taps leave through the callbacks in m_fields; nothing here
 * changes a request itself. New data arrives through setGroup(), which throws the content away and
 * builds it again, while highlighting only moves the frame colours. The first request of the group
 * lends its id to the object names and its date, comment and reason to the texts.
 */
#include "features/time_off/time_off_request_card.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/color_transition.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "features/time_off/time_off_colors.h"
#include "features/time_off/time_off_result_view.h"
#include "features/time_off/time_off_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Threshold handed to the BreakpointBox in leadDetails(); its builder is told by a flag whether
// the plan and the balance share a row or are stacked.
constexpr qreal kBalanceBreakpoint = 640;

// Decides per request. The first day's answer steers where the forecast is shown and whether the
// link to the plan appears; anyInForce() asks it for the whole group before a shortage is
// mentioned.
bool inForce(TimeOffStatus status)
{
    return timeOffStatusIsActive(status);
}

// Builds the object names: the prefix "time-off-card-" with request id 42 gives
// "time-off-card-42". A group uses the id of its first request, so a name changes when another
// request becomes the first.
QString keyed(const QString &prefix, const TimeOffRequestDto &request)
{
    return prefix + QString::number(request.id);
}

// What the day asks for: the kind, the duty it replaces, or the daily target.
QString dayWhat(const TimeOffRequestDto &request)
{
    QStringList parts{upperFirst(timeOffWhat(request))};
    // The parts are joined with a middle dot at the end. An early end with a known duty adds
    // "statt", the duty's label and its times; without that duty only the kind remains.
    if (request.kind == TimeOffKind::EarlyEnd && request.originalShift)
        parts << u"statt "_s + request.originalShift->label + u" "_s
                + CustomTime::label(request.originalShift->start, request.originalShift->end);
    // A full day without a duty to replace is counted against the daily target, so that is named
    // instead. A full day with a duty gets no second part here.
    if (request.kind == TimeOffKind::FullDay && !request.originalShift)
        parts << u"Tagessoll"_s;
    return parts.join(u" · "_s);
}

// Without a colour the empty optional is passed on and TimeOffInfoLine chooses the look; the
// refusal reason is the one caller that sets a colour.
QWidget *infoLine(Icon icon, const QString &text, const QString &name, QWidget *parent,
                  std::optional<QColor> color = std::nullopt)
{
    auto *line = new TimeOffInfoLine(icon, text, color, parent);
    line->setObjectName(name);
    return line;
}

// An amber pill with a warning sign.
class WarningPill final : public QWidget {
public:
    // The text is also set as the accessible name of the pill itself, because the visible words
    // sit in a child label.
    WarningPill(const QString &text, const QString &name, QWidget *parent) : QWidget(parent)
    {
        setObjectName(name);
        const TimeOffColors &c = timeOffColors();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXs, DesignTokens::kSpaceM,
                                DesignTokens::kSpaceXs);
        row->setSpacing(DesignTokens::kSpaceXsS);
        row->addWidget(iconLabel(Icon::Warning, c.barShort, 14, this));
        m_label = textLabel(text, TextStyle {}.withPixelSize(12).withWeight(QFont::DemiBold), this,
                            {.objectName = name + u"-text"_s});
        setTextColor(m_label, c.warningText);
        row->addWidget(m_label, 1);
        setAccessibleName(text);
    }

    [[nodiscard]] QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TimeOffColors &c = timeOffColors();
        // The radius is half the height but at most 14: a pill 24 high gets 12 and fully round
        // ends, while one 40 high, with its text wrapped, stays at 14 and keeps its straight
        // sides.
        CardDecoration{c.warningFill, c.warningBorder, 1, qMin<qreal>(height() / 2.0, 14)}.paint(painter, rect());
    }

private:
    QLabel *m_label;
};

// A full-width button; without an action disabled, with the spinner a ring before the label.
class ActionButton final : public QPushButton {
public:
    ActionButton(const QString &label, std::function<void()> action, bool spinner, bool filled, bool destructive,
                 const QString &name, QWidget *parent)
        : QPushButton(label, parent)
    {
        setObjectName(name);
        // An empty function is the way to ask for a disabled button, which is how a running action
        // blocks the others. This has to be read before the function is moved into the click
        // handler below.
        setEnabled(bool(action));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (filled)
            setThemeVariant(this, ThemeVariant::FilledButton);
        // A filled button keeps its theme variant, so the red look applies only to an unfilled
        // one. The sheet's selector is limited to the enabled state, so the red does not apply
        // while an action is running. HexArgb is needed for the border because the plain colour
        // name would drop the 0.6 alpha.
        if (destructive && !filled) {
            const QColor error = DesignTokens::of(this).scheme().error;
            QColor border = error;
            border.setAlphaF(0.6);
            // Own sheet: the red text over a lighter red border.
            setStyleSheet(u"QPushButton:enabled { color: %1; border: 1px solid %2; }"_s.arg(
                error.name(), border.name(QColor::HexArgb)));
        }
        if (spinner) {
            // The five leading spaces reserve room for the ring, which is drawn over the button
            // and is not part of its layout. resizeEvent() measures the text with these spaces, so
            // the two must be changed together.
            setText(u"     "_s + label);
            m_ring = new BusyRing({.size = 16, .color = palette().color(QPalette::ButtonText)}, this);
        }
        if (action)
            connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    }

    // The ring is created only when the spinner was asked for, so the pointer doubles as the flag.
    [[nodiscard]] bool spinning() const { return m_ring; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        if (!m_ring)
            return;
        // Before the label, in the room its leading spaces keep.
        const qreal left = (width() - textAdvance(font(), text())) / 2 - 6;
        // The text is centred, so its left edge is half of the free width. With a button of 200 by
        // 40 and a text 120 wide, left is 40 - 6 = 34, and the ring goes to x 33 and y 12.
        // Subtracting 8, half of the ring's 16, centres it vertically.
        m_ring->move(QPointF(left - 1, height() / 2.0 - 8).toPoint());
    }

private:
    BusyRing *m_ring = nullptr;
};

// The bar of the balance share, amber when the balance is short.
class ShareBar final : public QWidget {
public:
    // The share is expected between 0 and 1; balanceBlock() clamps it, and nothing here limits the
    // bar to its track. It is also exposed as a dynamic property, so it can be read without
    // painting.
    ShareBar(qreal share, bool shortBalance, QWidget *parent)
        : QWidget(parent), m_share(share), m_short(shortBalance)
    {
        setObjectName(u"time-off-balance-bar"_s);
        setFixedHeight(6);
        setProperty("share", share);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const TimeOffColors &c = timeOffColors();
        const QRectF track(rect());
        painter.setBrush(c.barTrack);
        painter.drawRoundedRect(track, 3, 3);
        // The fill lies over the full track. A share of 0 skips it, and a share of 0.25 on a track
        // 200 wide fills 50.
        if (m_share > 0) {
            painter.setBrush(m_short ? c.barShort : c.barFine);
            painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_share, track.height()), 3, 3);
        }
    }

private:
    qreal m_share;
    bool m_short;
};

// One day of a range: day, what, status, minutes and the day's revoke icon.
class RangeDay final : public QWidget {
public:
    RangeDay(const TimeOffRequestDto &request, bool first, bool showStatus, std::function<void()> revoke,
             QWidget *parent)
        : QWidget(parent), m_first(first)
    {
        setObjectName(keyed(u"time-off-day-"_s, request));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS,
                                DesignTokens::kSpaceXsS);
        row->setSpacing(DesignTokens::kSpaceS);
        auto *day = textLabel(formatWeekdayDayMonth(request.date),
                              TextStyle {}.withPixelSize(13).withWeight(QFont::DemiBold), this,
                              {.objectName = objectName() + u"-date"_s});
        day->setWordWrap(false);
        // A fixed width makes the second column start at the same place in each row, since the
        // rows are separate widgets with layouts of their own.
        day->setFixedWidth(76);
        const QFont tabular = styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodyMedium)),
                                        13, QFont::DemiBold);
        // Replaces the font that textLabel() set, keeping size 13 and the weight but with the
        // numeric style. The minutes use the same font.
        day->setFont(tabular);
        row->addWidget(day);
        auto *what = textLabel(timeOffWhat(request), TextStyle {}.withPixelSize(13).withWeight(QFont::Normal), this,
                               {.objectName = objectName() + u"-what"_s});
        what->setWordWrap(false);
        // Together with the Ignored policy this lets the description give way: its text no longer
        // sets a minimum width for the row, so a long one is cut off instead of pushing the
        // status, the minutes or the icon out of the card.
        what->setMinimumWidth(1);
        what->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(what, 1);
        if (showStatus)
            row->addWidget(timeOffStatusChip(request.status, this));
        auto *minutes = textLabel(formatMinutes(request.minutes, {.withUnit = true}),
                                  TextStyle {}.withPixelSize(13).withWeight(QFont::Normal), this,
                                  {.objectName = objectName() + u"-minutes"_s});
        minutes->setWordWrap(false);
        minutes->setFont(tabular);
        row->addWidget(minutes);
        // An empty function means that there is no icon at all, not a disabled one. revokeFor()
        // returns an empty one whenever the day may not be revoked at the moment.
        if (revoke) {
            auto *button = new QToolButton(this);
            button->setObjectName(keyed(u"time-off-revoke-day-"_s, request));
            button->setIcon(tintedIcon(Icon::Undo, DesignTokens::of(this).scheme().error));
            button->setToolTip(u"Diesen Tag widerrufen"_s);
            button->setAccessibleName(u"Diesen Tag widerrufen"_s);
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, this, [revoke = std::move(revoke)] { revoke(); });
            row->addWidget(button);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The row draws the divider at its own top edge. The first row leaves it out, because the
        // frame of the box already closes the list there.
        if (m_first)
            return;
        QPainter painter(this);
        painter.setPen(QPen(DesignTokens::of(this).divider(), 1));
        // The half pixel puts a line of width 1 in the middle of the first pixel row, so it fills
        // that row instead of straddling two.
        painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }

private:
    bool m_first;
};

// The box comes with an empty column without margins, so callers add their rows through
// box->layout() and bring their own padding. The colours are looked up from the parent that is
// passed in.
QFrame *framedBox(const QString &name, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    const DesignTokens &tokens = DesignTokens::of(parent);
    setBoxLook(box, tokens.cardDecoration(tokens.canvas(), tokens.divider(), 8));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return box;
}

// What the helper functions need to know about the card, gathered once in addDetails(). The group
// is held by reference, and copies of this struct live on in the builder of the BreakpointBox, so
// the reference must lead to the card's own m_group and never to a temporary. The other fields are
// copies.
struct CardFacts {
    const TimeOffGroup &group;
    QString label;
    bool range;
    bool mixed;
    bool forLead;
    bool anyBusy;
    std::function<void(const TimeOffRequestDto &)> onRevoke;

    // The day's revoke icon: lead view, allowed, a callback, nothing running.
    [[nodiscard]] std::function<void()> revokeFor(const TimeOffRequestDto &request) const
    {
        // While any action runs on the card the icons disappear from the rows, whichever action it
        // is. After it ends they return only with a new build.
        if (!forLead || !request.permissions.revoke || !onRevoke || anyBusy)
            return {};
        // The request and the callback are captured by value, so the click does not depend on the
        // group still holding this day when it happens.
        return [onRevoke = onRevoke, request] { onRevoke(request); };
    }
};

// Each row gets a status chip only if the days differ in status; otherwise the chip in the header
// speaks for all of them. The member's view passes withRevoke as false and so gets plain rows.
QWidget *rangeList(const CardFacts &facts, bool withRevoke, QWidget *parent)
{
    const TimeOffRequestDto &first = facts.group.first();
    QFrame *box = framedBox(keyed(u"time-off-card-days-"_s, first), parent);
    bool firstRow = true;
    for (const TimeOffRequestDto &request : facts.group.requests()) {
        box->layout()->addWidget(new RangeDay(request, firstRow, facts.mixed,
                                              withRevoke ? facts.revokeFor(request) : std::function<void()>(), box));
        firstRow = false;
    }
    return box;
}

// Keeps the shortage warning from showing for a group in which no day is in force any more. One
// such day is enough to keep the warning.
bool anyInForce(const TimeOffGroup &group)
{
    return std::any_of(group.requests().cbegin(), group.requests().cend(),
                       [](const TimeOffRequestDto &r) { return inForce(r.status); });
}

QWidget *balanceBlock(const CardFacts &facts, qint64 before, QWidget *parent)
{
    const TimeOffRequestDto &first = facts.group.first();
    const TimeOffColors &c = timeOffColors();
    // The minutes of the whole group are set against the balance before its first day. Three days
    // of 480 are 1440; with 1200 before, 1200 - 1440 = -240 remain and the balance counts as
    // short.
    const qint64 total = facts.group.totalMinutes();
    const qint64 after = before - total;
    // Either sign is enough: the flag on the group can mark the balance as short even when the
    // subtraction here stays at zero or above.
    const bool shortBalance = facts.group.balanceInsufficient() || after < 0;
    // With 480 before and 120 asked for the share is 0.25. Asking for 1440 out of 1200 would give
    // 1.2 and is clamped to 1. A balance of zero or below shows a full bar, which also avoids the
    // division by zero.
    const qreal share = before > 0 ? std::clamp(qreal(total) / qreal(before), 0.0, 1.0) : 1.0;

    auto *block = new QFrame(parent);
    block->setObjectName(keyed(u"time-off-card-balance-"_s, first));
    block->setProperty("share", share);
    const DesignTokens &tokens = DesignTokens::of(parent);
    setBoxLook(block, tokens.cardDecoration(tokens.canvas(), tokens.divider(), 8));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceSM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceSM);
    column->setSpacing(DesignTokens::kSpaceXsS);
    auto *eyebrow = textLabel(facts.label.toUpper() + u"-GUTHABEN · AM "_s + formatDayMonth(first.date),
                              TextStyle {}.withPixelSize(11).withWeight(QFont::DemiBold), block,
                              {.objectName = block->objectName() + u"-caption"_s});
    setTextColor(eyebrow, DesignTokens::of(parent).textSecondary());
    column->addWidget(eyebrow);
    auto *line = new QHBoxLayout;
    line->setSpacing(DesignTokens::kSpaceXsS);
    auto *from = textLabel(formatMinutes(before) + u" →"_s, TextStyle {}.withPixelSize(15).withWeight(QFont::Normal),
                           block, {.objectName = block->objectName() + u"-before"_s});
    from->setWordWrap(false);
    line->addWidget(from);
    auto *rest = textLabel(formatMinutes(after), TextStyle {}.withPixelSize(15).withWeight(QFont::Bold), block,
                           {.objectName = keyed(u"time-off-card-after-"_s, first)});
    rest->setWordWrap(false);
    // Exposes the result as a property, so it can be told apart without comparing colours.
    rest->setProperty("short", shortBalance);
    setTextColor(rest, shortBalance ? c.warningText : c.strongText);
    line->addWidget(rest);
    line->addStretch(1);
    column->addLayout(line);
    column->addWidget(new ShareBar(share, shortBalance, block));
    auto *caption = textLabel(u"Prognose am ersten Tag, nach diesem Antrag"_s,
                              TextStyle {}.withPixelSize(12).withWeight(QFont::Normal), block,
                              {.objectName = block->objectName() + u"-note"_s});
    setTextColor(caption, DesignTokens::of(parent).textSecondary());
    column->addWidget(caption);
    if (shortBalance)
        column->addWidget(new WarningPill(u"Reicht nicht – Hinweis P04, sperrt nicht"_s,
                                          keyed(u"time-off-card-warning-"_s, first), block));
    return block;
}

// The lead's view of the plan: the days and, with a forecast, the balance beside or below.
QWidget *leadDetails(const CardFacts &facts, std::optional<qint64> balanceBefore, QWidget *parent)
{
    const TimeOffRequestDto &first = facts.group.first();
    // A builder rather than a widget, because the BreakpointBox asks for its content by layout and
    // each call must deliver a fresh tree under the given owner. It captures by value since it
    // runs after leadDetails() has returned; the parent serves only for looking up the design
    // tokens and must outlive the box.
    const auto details = [facts, parent](QWidget *owner) {
        auto *column = new QWidget(owner);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(DesignTokens::kSpaceXsS);
        auto *eyebrow = textLabel(u"IM DIENSTPLAN"_s, TextStyle {}.withPixelSize(11).withWeight(QFont::DemiBold),
                                  column, {.objectName = u"time-off-card-eyebrow"_s});
        setTextColor(eyebrow, DesignTokens::of(parent).textSecondary());
        layout->addWidget(eyebrow);
        // A range lists its days with the revoke icons in the rows. A single day gets one row with
        // the fuller text of dayWhat(), and its revoke button comes from addActions().
        if (facts.range) {
            layout->addWidget(rangeList(facts, true, column));
        } else {
            const TimeOffRequestDto &day = facts.group.first();
            QFrame *box = framedBox(keyed(u"time-off-card-days-"_s, day), column);
            auto *row = new QWidget(box);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM,
                                          DesignTokens::kSpaceS);
            rowLayout->setSpacing(DesignTokens::kSpaceS);
            auto *date = textLabel(formatWeekdayDayMonth(day.date),
                                   TextStyle {}.withPixelSize(13).withWeight(QFont::DemiBold), row,
                                   {.objectName = keyed(u"time-off-card-date-"_s, day)});
            date->setWordWrap(false);
            rowLayout->addWidget(date);
            rowLayout->addWidget(textLabel(dayWhat(day), TextStyle {}.withPixelSize(13).withWeight(QFont::Normal), row,
                                           {.objectName = keyed(u"time-off-card-what-"_s, day)}),
                                 1);
            auto *minutes = textLabel(formatMinutes(day.minutes, {.withUnit = true}),
                                      TextStyle {}.withPixelSize(13).withWeight(QFont::Normal), row,
                                      {.objectName = keyed(u"time-off-card-day-minutes-"_s, day)});
            minutes->setWordWrap(false);
            rowLayout->addWidget(minutes);
            box->layout()->addWidget(row);
            layout->addWidget(box);
        }
        layout->addStretch(1);
        return column;
    };

    auto *block = new QWidget(parent);
    block->setObjectName(keyed(u"time-off-card-plan-"_s, first));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    // Without a forecast there is no balance block that could carry the warning, so it goes below
    // the days here. With a forecast balanceBlock() adds it, which keeps it from appearing twice.
    // The two texts differ: this one names the account, since no caption does so.
    if (!balanceBefore) {
        column->addWidget(details(block));
        if (facts.group.balanceInsufficient() && anyInForce(facts.group))
            column->addWidget(new WarningPill(facts.label + u"-Guthaben reicht nicht – Hinweis P04, sperrt nicht"_s,
                                              keyed(u"time-off-card-warning-"_s, first), block));
        return block;
    }
    const qint64 before = *balanceBefore;
    column->addWidget(new BreakpointBox(
        kBalanceBreakpoint,
        [details, facts, before](bool wide) -> QWidget * {
            auto *content = new QWidget;
            if (wide) {
                auto *row = new QHBoxLayout(content);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(DesignTokens::kSpaceL);
                // Stretch 3 to 2 gives the days about three fifths of the row and the balance two
                // fifths. The balance is aligned to the top so that it keeps its own height beside
                // a long list of days.
                row->addWidget(details(content), 3);
                row->addWidget(balanceBlock(facts, before, content), 2, Qt::AlignTop);
            } else {
                auto *stack = new QVBoxLayout(content);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(DesignTokens::kSpaceSM);
                stack->addWidget(details(content));
                stack->addWidget(balanceBlock(facts, before, content));
            }
            return content;
        },
        block));
    return block;
}

struct StatusLook {
    QColor fill, border, text;
};

// Rejected and revoked share one look. Withdrawn leaves the switch and gets the colours below it,
// as would any value without a case; there is no default label, so compilers can point out a
// status that was added later.
StatusLook statusLook(TimeOffStatus status)
{
    const TimeOffColors &c = timeOffColors();
    switch (status) {
    case TimeOffStatus::Requested: return {c.requestedFill, c.requestedBorder, c.requestedText};
    case TimeOffStatus::Approved: return {c.approvedFill, c.approvedBorder, c.approvedText};
    case TimeOffStatus::Rejected:
    case TimeOffStatus::Revoked: return {c.refusedFill, c.refusedBorder, c.refusedText};
    case TimeOffStatus::Withdrawn: break;
    }
    return {c.withdrawnFill, c.withdrawnBorder, c.withdrawnText};
}

} // namespace

Pill *timeOffStatusChip(TimeOffStatus status, QWidget *parent)
{
    const StatusLook look = statusLook(status);
    // Only an open request gets a dashed outline, so it differs from a decided one by more than
    // colour.
    auto *chip = new Pill({.text = enumLabel(status),
                           .tone = {look.fill, look.text, look.border},
                           .style = PillStyle::Status,
                           .outline = status == TimeOffStatus::Requested ? PillOutline::Dashed : PillOutline::Solid},
                          parent);
    // Named after the status and not after the request, so several chips on one card can carry the
    // same name; look them up within their row.
    chip->setObjectName(u"time-off-status-"_s + enumWire(status));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// The member's card uses this as its title, the lead's as its subtitle, and it is part of the
// accessible name. A range is summed up by its days, a single request by its kind and date.
QString timeOffGroupHeadline(const TimeOffGroup &group)
{
    const TimeOffRequestDto &first = group.first();
    if (group.isRange())
        return u"Zeitraum · "_s + timeOffDays(group.requests());
    return (first.kind == TimeOffKind::EarlyEnd ? u"Früher gehen"_s : u"Ganzer Tag"_s) + u" · "_s + formatWeekdayDayMonth(first.date);
}

// One status for the whole group. If all days agree it is theirs. In a mixed group an open day
// wins, so approved and requested show as requested, which tells that something is still to be
// decided. Without an open day the first request counts: approved and then revoked show as
// approved.
TimeOffStatus TimeOffRequestCard::shownStatus(const TimeOffGroup &group)
{
    QSet<TimeOffStatus> statuses;
    for (const TimeOffRequestDto &request : group.requests())
        statuses.insert(request.status);
    if (statuses.size() == 1)
        return *statuses.cbegin();
    if (statuses.contains(TimeOffStatus::Requested))
        return TimeOffStatus::Requested;
    return group.first().status;
}

TimeOffRequestCard::TimeOffRequestCard(TimeOffGroup group, TimeOffRequestCardFields fields, QWidget *parent)
    : QFrame(parent), m_group(std::move(group)), m_fields(std::move(fields))
{
    setObjectName(keyed(u"time-off-card-"_s, m_group.first()));
    // Must exist before updateFrame(), which sets its target colours, and before the first paint,
    // which reads them.
    m_colors = new ColorTransition(this, std::chrono::milliseconds(250));
    build();
    updateFrame();
}

TimeOffRequestCard::~TimeOffRequestCard() = default;

// Changes the frame alone. The content stays as it is, so this can be called often and does not
// disturb a button that is being pressed.
void TimeOffRequestCard::setHighlighted(bool highlighted)
{
    m_fields.highlighted = highlighted;
    updateFrame();
}

// Both arguments are taken by value, so they remain valid even if they were copied from what the
// card holds now. Everything derived from the fields, such as busy labels and enabled buttons,
// changes only through this rebuild.
void TimeOffRequestCard::setGroup(TimeOffGroup group, TimeOffRequestCardFields fields)
{
    m_group = std::move(group);
    m_fields = std::move(fields);
    // The old content leaves the tree at once; a tap in it may be what asked for this.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A widget accepts a new layout only once the old one is gone, so this must come before
    // build(). Deleting it also removes the nested layouts but not the widgets, which belong to
    // the card. They were listed beforehand and are retired one by one; listing them after build()
    // would catch the new ones too.
    delete layout();
    for (QWidget *child : children)
        retireContent(child);
    // The new group may start with another request, so the name has to be derived again.
    setObjectName(keyed(u"time-off-card-"_s, m_group.first()));
    build();
    updateFrame();
}

// Gives the colour the frame is moving to, not the one being painted at this moment, so the answer
// is the same during and after the transition. The same holds for the border.
QColor TimeOffRequestCard::frameFill() const
{
    return m_colors->targetFill();
}

QColor TimeOffRequestCard::frameBorder() const
{
    return m_colors->targetBorder();
}

void TimeOffRequestCard::updateFrame()
{
    const TimeOffColors &c = timeOffColors();
    // Highlighting outranks the status: a revoked card shows its own border only while it is not
    // highlighted.
    if (m_fields.highlighted)
        m_colors->moveTo(c.cardHighlightFill, c.cardHighlightBorder);
    else
        m_colors->moveTo(DesignTokens::of(this).canvas(),
                         shownStatus(m_group) == TimeOffStatus::Revoked ? c.cardRevokedBorder : c.cardBorder);
}

void TimeOffRequestCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    CardDecoration{m_colors->fill(), m_colors->border(), 1, 12}.paint(painter, rect());
}

void TimeOffRequestCard::build()
{
    const TimeOffRequestDto &first = m_group.first();
    // An account type without a label falls back to this short form. The label then appears in the
    // header, the forecast, the warnings and the accessible name.
    const QString label = first.accountType.label.isEmpty() ? u"NG"_s : first.accountType.label;
    const QString headline = timeOffGroupHeadline(m_group);

    // The days tell one person's cards apart.
    setAccessibleName(label + u"-Antrag von "_s + m_group.user().displayName + u", "_s + headline);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceML);
    column->setSpacing(DesignTokens::kSpaceSM);
    column->addLayout(buildHeader(label, headline));
    addDetails(column, label);
    addActions(column);
}

// 1. Who or what, the station or the days, the minutes and the status.
QLayout *TimeOffRequestCard::buildHeader(const QString &label, const QString &headline)
{
    const DesignTokens &t = DesignTokens::of(this);
    const TimeOffRequestDto &first = m_group.first();
    const bool lead = m_fields.forLead;
    auto *header = new QHBoxLayout;
    header->setSpacing(DesignTokens::kSpaceM);
    // The lead sees the person first, with avatar and name, and the headline below. The member
    // knows whose card it is and gets the headline as title and the station below. The minutes are
    // the sum over the group in both cases.
    if (lead)
        header->addWidget(new AvatarInitials(first.user.displayName, 36, std::nullopt, false, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = textLabel(lead ? first.user.displayName : headline,
                            TextStyle {}.withPixelSize(15).withWeight(QFont::Bold), this,
                            {.objectName = keyed(u"time-off-card-title-"_s, first)});
    titles->addWidget(title);
    auto *subtitle = textLabel(lead ? headline : first.station.name,
                               TextStyle {}.withPixelSize(13).withWeight(QFont::Normal), this,
                               {.objectName = keyed(u"time-off-card-subtitle-"_s, first)});
    setTextColor(subtitle, t.textSecondary());
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(DesignTokens::kSpaceXs);
    auto *minutes = textLabel(formatMinutes(m_group.totalMinutes(), {.withUnit = true}) + u" "_s + label,
                              TextStyle {}.withPixelSize(14).withWeight(QFont::DemiBold), this,
                              {.objectName = keyed(u"time-off-card-minutes-"_s, first)});
    minutes->setWordWrap(false);
    minutes->setAlignment(Qt::AlignRight);
    trailing->addWidget(minutes, 0, Qt::AlignRight);
    trailing->addWidget(timeOffStatusChip(shownStatus(m_group), this), 0, Qt::AlignRight);
    header->addLayout(trailing);
    // The widgets already belong to the card, but the layout itself has no owner until build()
    // adds it to the column.
    return header;

}

// 2.–10. What is asked for, the forecast, the warning and the notes of the request.
void TimeOffRequestCard::addDetails(QVBoxLayout *column, const QString &label)
{
    const DesignTokens &t = DesignTokens::of(this);
    const TimeOffRequestDto &first = m_group.first();
    const bool lead = m_fields.forLead;
    const bool range = m_group.isRange();
    const TimeOffStatus shown = shownStatus(m_group);
    // Collects the distinct statuses. More than one makes the group mixed, and then each day of a
    // range shows its own chip.
    QSet<TimeOffStatus> statuses;
    for (const TimeOffRequestDto &request : m_group.requests())
        statuses.insert(request.status);
    const bool firstInForce = inForce(first.status);
    // The values are matched to the fields by position, and several of them are plain booleans, so
    // a swapped order would still compile. Keep it in step with CardFacts.
    const CardFacts facts{m_group, label, range, statuses.size() > 1, lead, m_fields.busy.has_value(),
                          m_fields.onRevoke};

    // 2.–4. What is asked for.
    if (lead) {
        // The forecast reaches the balance block only if the first day is in force; otherwise the
        // lead gets the days alone, and the forecast follows as a line below.
        column->addWidget(leadDetails(facts, firstInForce ? first.balanceBeforeMinutes : std::nullopt, this));
    } else if (!range) {
        column->addWidget(infoLine(first.kind == TimeOffKind::EarlyEnd ? Icon::Logout : Icon::EventBusy, dayWhat(first),
                                   keyed(u"time-off-card-what-"_s, first), this));
    } else {
        column->addWidget(rangeList(facts, false, this));
    }

    // 5. The forecast as a line.
    if (first.balanceBeforeMinutes && (!lead || !firstInForce)) {
        const qint64 before = *first.balanceBeforeMinutes;
        const QString text = range ? label + u"-Guthaben am "_s + formatDayMonth(first.date) + u": "_s
                + formatMinutes(before, {.withUnit = true}) + u" (Prognose)"_s
                                   : timeOffBalanceLine(label, first.date, before);
        column->addWidget(infoLine(Icon::Inventory, text, keyed(u"time-off-card-balance-line-"_s, first), this));
    }
    // 6.
    if (!lead && m_group.balanceInsufficient() && anyInForce(m_group))
        column->addWidget(new WarningPill(label + u"-Guthaben reicht nicht – Hinweis P04, sperrt nicht"_s,
                                          keyed(u"time-off-card-warning-"_s, first), this));
    // 7.
    if (const QString comment = first.comment.value_or(QString()); !comment.isEmpty())
        column->addWidget(infoLine(Icon::Forum, germanQuoted(comment), keyed(u"time-off-card-comment-"_s, first), this));
    // 8.
    if (const std::optional<QString> reason = timeOffReason(first); reason && !reason->isEmpty()) {
        // Judged by the status shown for the group, so icon and colour agree with the chip in the
        // header. If an open day makes the group show as requested, the reason appears as neutral
        // information.
        const bool refused = shown == TimeOffStatus::Rejected || shown == TimeOffStatus::Revoked;
        column->addWidget(infoLine(refused ? Icon::Report : Icon::Info, *reason, keyed(u"time-off-card-reason-"_s, first),
                                   this, refused ? std::optional(t.scheme().error) : std::nullopt));
    }
    // 9.
    if (!lead && first.createdBy && first.createdBy->id != first.user.id)
        column->addWidget(infoLine(Icon::Person, u"Eingetragen von "_s + first.createdBy->displayName,
                                   keyed(u"time-off-card-created-"_s, first), this));
    // 10.
    if (lead && first.decidedBy && first.status == TimeOffStatus::Approved && !range)
        column->addWidget(infoLine(Icon::Verified, u"Genehmigt von "_s + first.decidedBy->displayName,
                                   keyed(u"time-off-card-decided-"_s, first), this));

}

// 11.–14. The decision, revoking, withdrawing and the way to the plan, as far as allowed.
void TimeOffRequestCard::addActions(QVBoxLayout *column)
{
    const DesignTokens &t = DesignTokens::of(this);
    const TimeOffRequestDto &first = m_group.first();
    const QList<TimeOffRequestDto> &requests = m_group.requests();
    const bool lead = m_fields.forLead;
    const bool range = m_group.isRange();
    const QList<TimeOffRequestDto> open = m_group.open();
    QList<TimeOffRequestDto> revocable;
    // Permissions are set per request, so the list can be shorter than the group.
    for (const TimeOffRequestDto &request : requests) {
        if (request.permissions.revoke)
            revocable.append(request);
    }
    // One open day with either permission brings up both buttons. Days that are already decided do
    // not count, whatever their permissions say.
    const bool decisionAllowed = lead && std::any_of(open.cbegin(), open.cend(), [](const TimeOffRequestDto &r) {
        return r.permissions.approve || r.permissions.reject;
    });
    const bool withdrawAllowed = !lead && std::any_of(requests.cbegin(), requests.cend(), [](const TimeOffRequestDto &r) {
        return r.permissions.withdraw;
    });
    const bool firstInForce = inForce(first.status);
    const std::optional<TimeOffBusy> busy = m_fields.busy;

    // While something runs each action becomes empty, and ActionButton turns that into a disabled
    // button. It captures busy by reference and is therefore for use within this function only;
    // the functions it returns are copies.
    const auto unlessBusy = [&busy](const std::function<void()> &action) {
        return busy ? std::function<void()>() : action;
    };
    // 11.
    if (decisionAllowed) {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        // An empty optional equals none of the values, so both are false when nothing runs. At
        // most one is true, and only that button changes its label and gets the ring.
        const bool rejecting = busy == TimeOffBusy::Reject;
        const bool approving = busy == TimeOffBusy::Approve;
        // The number counts the open days, not the whole range: five days with three open read
        // "Alle 3 genehmigen". With a single open day the plain label is used.
        const QString approveLabel = approving ? u"Wird genehmigt …"_s
            : range && open.size() >= 2        ? u"Alle "_s + QString::number(open.size()) + u" genehmigen"_s
                                               : u"Genehmigen"_s;
        row->addWidget(new ActionButton(rejecting ? u"Wird abgelehnt …"_s : u"Ablehnen"_s,
                                        unlessBusy(m_fields.onReject), rejecting, false, false,
                                        keyed(u"time-off-reject-"_s, first), this),
                       1);
        row->addWidget(new ActionButton(approveLabel, unlessBusy(m_fields.onApprove), approving, true, false,
                                        keyed(u"time-off-approve-"_s, first), this),
                       1);
        column->addLayout(row);
    }
    // 12.
    if (lead && !range && !revocable.isEmpty() && m_fields.onRevoke) {
        const bool revoking = busy == TimeOffBusy::Revoke;
        // Copied because the click comes long after this function has returned and its local list
        // is gone.
        const TimeOffRequestDto target = revocable.first();
        const auto onRevoke = m_fields.onRevoke;
        column->addWidget(new ActionButton(revoking ? u"Wird widerrufen …"_s : u"Widerrufen"_s,
                                           unlessBusy([onRevoke, target] { onRevoke(target); }), revoking, false, true,
                                           keyed(u"time-off-revoke-"_s, first), this));
    }
    // 13.
    if (withdrawAllowed && m_fields.onWithdraw) {
        auto *button = new QPushButton(tintedIcon(Icon::Undo, t.textPrimary()),
                                       busy == TimeOffBusy::Withdraw ? u"Wird zurückgezogen …"_s : u"Zurückziehen"_s,
                                       this);
        button->setObjectName(keyed(u"time-off-withdraw-"_s, first));
        // This button is no ActionButton, so the block during a running action has to be set by
        // hand. It shows its progress in the label alone.
        button->setEnabled(!busy);
        connect(button, &QPushButton::clicked, this, [action = m_fields.onWithdraw] { action(); });
        column->addWidget(button, 0, Qt::AlignRight);
    }
    // 14.
    if (m_fields.onOpenPlan && !range && firstInForce) {
        auto *link = new QPushButton(tintedIcon(Icon::CalendarMonth, t.scheme().primary), u"Im Dienstplan zeigen"_s, this);
        link->setObjectName(keyed(u"time-off-open-plan-"_s, first));
        setThemeVariant(link, ThemeVariant::TextButton);
        connect(link, &QPushButton::clicked, this, [action = m_fields.onOpenPlan] { action(); });
        column->addWidget(link, 0, Qt::AlignLeft);
    }
}
