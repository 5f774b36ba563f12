/*
 * Builds and paints the pieces that show time accounts: icons, chips, the consumption bar, the
 * overview and attention cards and the booking row. The constructors turn the passed data into
 * child labels once, while bars, icons and card backgrounds are drawn in their paint events. Fixed
 * colours come from accountColors(), an account's own colour from its type. Mouse, keyboard and
 * assistive technology reach the overview card's action through activate(); the attention card
 * hands its action to a button. Accessible interfaces are replaced at the end of a card's
 * constructor, once its texts and action are in place.
 */
#include "features/accounts/widgets/account_tiles.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "features/accounts/widgets/account_colors.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_palette.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBarHeight = 8;
constexpr qreal kBarRadius = 4;
constexpr qreal kStripeWidth = 3;
// Horizontal distance between two stripes. On their 45 degree slope this is about 4.2 from centre
// line to centre line, so a pen 3 wide leaves a gap of about 1.2.
constexpr int kStripeStep = 6;
constexpr qreal kStripeOpacity = 0.6;
// The bar's resolution: fractions become whole thousandths, so 0.25 turns into 250 shares, and a
// part below half a thousandth rounds to 0 and is not drawn.
constexpr int kBarShares = 1000;
constexpr qreal kIconShare = 0.55;
constexpr qreal kTypeIconRadius = 6;
constexpr int kOverviewIconSize = 40;
constexpr int kAttentionCircle = 36;
constexpr int kEntryIconBox = 32;
constexpr qreal kChipDash = 4;
constexpr qreal kChipGap = 3;
// Credits expiring within this window get the warning chip. The neutral chip with the next expiry
// takes its place when the window holds none.
constexpr int kExpiryWindowDays = 45;
constexpr int kBalancePixelSize = 20;

QString withUnit(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

int shareOf(double fraction)
{
    return int(std::llround(fraction * kBarShares));
}

// A plain-text label in a text role of the theme.
QLabel *styledLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, int weight = 0,
                    bool numeric = false)
{
    // Plain text is set explicitly because QLabel otherwise guesses the format, and an account
    // name, rule name or booking comment containing markup would be rendered instead of shown as
    // typed.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    TextStyle style = DesignTokens::of(parent).textStyle(role);
    // Weight 0 means that the role keeps its own weight; a positive value replaces it.
    if (weight > 0)
        style = style.withWeight(weight);
    if (numeric)
        style = DesignTokens::numeric(style);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A part of a card that assistive technology does not read on its own: the card's one label says it all.
class SilentAccessible final : public QAccessibleWidget {
public:
    // NoRole together with the invisible state below is what makes assistive technology skip the
    // widget, although it stays visible on screen. This covers the one widget, not its siblings.
    explicit SilentAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// The overview card: a button with one label when it has an action, else a group with that label.
class OverviewCardAccessible final : public QAccessibleWidget {
public:
    // The role is fixed when the interface is created, so the caller must already know whether the
    // card has an action. Name and actions are asked from the card at each query.
    OverviewCardAccessible(AccountOverviewCard *card, bool button)
        : QAccessibleWidget(card, button ? QAccessible::Button : QAccessible::Grouping), m_card(card)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_card->spokenLabel() : QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        // The press action is offered just for cards that can be pressed. doAction() then takes
        // the same way as a click or a key, through activate(), and ignores other action names.
        return m_card->hasAction() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            m_card->activate();
    }

private:
    AccountOverviewCard *m_card;
};

// Left and right labels under a bar that is hidden from assistive technology.
QWidget *barBlock(AccountBar *bar, const QString &left, const QString &right, const QString &code, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    // The bar arrives without a parent, so the block adopts it here and deletes it with itself.
    // The object names carry the account code to tell the bars of several accounts apart.
    bar->setParent(block);
    bar->setObjectName(u"account-bar-"_s + code);
    replaceAccessibleInterface(bar, new SilentAccessible(bar));
    column->addWidget(bar);
    auto *labels = new QHBoxLayout;
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(DesignTokens::kSpaceS);
    auto *leftLabel = styledLabel(left, TextRole::BodySmall, tokens.textSecondary(), block, 0, true);
    leftLabel->setObjectName(u"account-bar-left-"_s + code);
    auto *rightLabel = styledLabel(right, TextRole::BodySmall, tokens.textSecondary(), block, 0, true);
    rightLabel->setObjectName(u"account-bar-right-"_s + code);
    // The left label takes the spare width, which pushes the right one, the full allotment or the
    // cap, to the end of the bar it belongs to.
    labels->addWidget(leftLabel, 1);
    labels->addWidget(rightLabel, 0, Qt::AlignRight);
    column->addLayout(labels);
    return block;
}

// The chips after the projection: a soon expiry, the cap, open requests, the next expiry.
void addOverviewChips(FlowLayout *row, const AccountBalanceDto &b, const QList<ExpiringCreditDto> &soon,
                      const std::optional<ExpiringCreditDto> &next, int openRequests, QWidget *parent)
{
    // The object name is the key plus the account code, so a chip can be found by its meaning and
    // account. The order of the calls below is the order on screen.
    const auto addChip = [&](const QString &key, const QString &label, AccountChipTone tone) {
        Pill *chip = accountChip(label, tone, false, parent);
        chip->setObjectName(key + b.accountType.code);
        row->addWidget(chip);
    };
    // One chip stands for the whole window: it names the first entry of the list, with that
    // entry's minutes and date, and neither adds up nor counts the others.
    if (!soon.isEmpty()) {
        addChip(u"account-chip-expiry-"_s,
                withUnit(soon.first().minutes) + u" verfallen "_s + formatDayMonth(soon.first().expiresOn),
                AccountChipTone::Warning);
    }
    if (b.capExceeded)
        addChip(u"account-chip-cap-"_s, u"Obergrenze überschritten"_s, AccountChipTone::Warning);
    if (openRequests > 0) {
        addChip(u"account-chip-requests-"_s,
                openRequests == 1 ? u"1 Antrag offen"_s : QString::number(openRequests) + u" Anträge offen"_s,
                AccountChipTone::Info);
    }
    // The caller looks for a next expiry just when soon is empty, so this chip and the expiry
    // warning above do not appear together.
    if (next)
        addChip(u"account-chip-next-"_s, u"nächster Verfall "_s + formatMonthNumeric(next->expiresOn),
                AccountChipTone::Neutral);
}

// The account's name over its rule text.
QVBoxLayout *overviewNames(const AccountTypeDto &t, const QString &ruleText, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    // The layout has no parent yet; the caller's addLayout() takes it over. The two labels belong
    // to the given parent from the start.
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(DesignTokens::kSpaceXxs);
    auto *name = new ElidedTextLabel(t.name, parent);
    name->setFont(tokens.textStyle(TextRole::TitleMedium).withWeight(600).font(name->font()));
    names->addWidget(name);
    auto *rule = new ElidedLinesLabel(ruleText, 2, parent);
    rule->setFont(tokens.textStyle(TextRole::BodySmall).font(rule->font()));
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::WindowText, tokens.textSecondary());
    rule->setPalette(rulePalette);
    rule->setObjectName(u"account-rule-"_s + t.code);
    names->addWidget(rule);
    // Takes up the height left over when the column of figures beside it is taller, so name and
    // rule text stay together at the top.
    names->addStretch(1);
    return names;
}

// The quota bar, else the cap bar, else none.
QWidget *overviewBar(const AccountBalanceDto &b, const std::optional<QuotaFigures> &quota, QWidget *parent)
{
    const AccountTypeDto &t = b.accountType;
    // A quota wins over a cap. With 2400 minutes used and 600 planned of 4800, the bar gets 0.5
    // and 0.125. A zero allotment gives fractions that are not finite, which partsOf() turns into
    // 0.
    if (quota) {
        const QuotaFigures &q = *quota;
        const double allotment = double(q.allotmentMinutes);
        QString left = formatHoursShort(q.usedMinutes) + u" konsumiert"_s;
        if (q.plannedMinutes >= 1)
            left += u" · "_s + formatHoursShort(q.plannedMinutes) + u" geplant"_s;
        return barBlock(new AccountBar(q.usedMinutes / allotment, q.plannedMinutes / allotment, accountColor(t)), left,
                        formatHoursShort(q.allotmentMinutes), t.code, parent);
    }
    // A cap below one minute counts as none, which also keeps the division below from meeting
    // zero.
    if (t.capMinutes && *t.capMinutes >= 1) {
        const qint64 cap = *t.capMinutes;
        const double share = double(b.balanceMinutes) / double(cap);
        // The label keeps the true percentage while the bar stops at its ends: 3000 minutes
        // against a cap of 2400 read 125 % over a full bar, and -600 minutes read -25 % over an
        // empty one.
        const qint64 percent = std::llround(share * 100.0);
        return barBlock(new AccountBar(share, 0, b.capExceeded ? accountColors().capBar : accountColor(t)),
                        QString::number(percent) + u" % der Obergrenze"_s, formatHoursShort(cap), t.code, parent);
    }
    return nullptr;
}

} // namespace

PillTone accountChipTone(AccountChipTone tone)
{
    // Covers the three tones of AccountChipTone. The green done tone has no value there, which is
    // why plannedStatusChip() sets it by hand.
    const AccountColors &c = accountColors();
    const AccountTone &t = tone == AccountChipTone::Warning ? c.warning : tone == AccountChipTone::Info ? c.info : c.neutral;
    return PillTone{t.fill, t.text, t.border};
}

Icon accountIcon(const QString &code)
{
    // Codes are compared exactly, including case. An account type with a code not listed here
    // falls through to the general savings icon, so new types work without a change.
    if (code == u"URLAUB"_s)
        return Icon::BeachAccess;
    if (code == u"UEBERSTUNDEN"_s)
        return Icon::MoreTime;
    if (code == u"NACHT_GUT"_s)
        return Icon::DarkMode;
    if (code == u"NSCHG"_s)
        return Icon::Bedtime;
    if (code == u"PFLEGEFREI"_s)
        return Icon::FamilyRestroom;
    if (code == u"UZ_ALT"_s)
        return Icon::History;
    return Icon::Savings;
}

Icon accountEntryIcon(AccountEntryKind kind)
{
    // There is no default on purpose of the fallback: Unknown leaves the switch and gets the
    // receipt icon, as does a value without a case, and a compiler that checks switches can point
    // out a missing kind.
    switch (kind) {
    case AccountEntryKind::Allotment:
        return Icon::AddTask;
    case AccountEntryKind::Adjustment:
        return Icon::Tune;
    case AccountEntryKind::Payout:
        return Icon::Payments;
    case AccountEntryKind::AutoNightCredit:
        return Icon::DarkModeFilled;
    case AccountEntryKind::AbsenceDebit:
        return Icon::EventBusy;
    case AccountEntryKind::Reversal:
        return Icon::Undo;
    case AccountEntryKind::Unknown:
        break;
    }
    return Icon::Receipt;
}

Icon accountAttentionIcon(AccountAttentionKind kind)
{
    switch (kind) {
    case AccountAttentionKind::Expiry:
        return Icon::HourglassBottom;
    case AccountAttentionKind::Negative:
        return Icon::TrendingDown;
    case AccountAttentionKind::CapExceeded:
        break;
    }
    return Icon::Warning;
}

QColor accountColor(const AccountTypeDto &type)
{
    return parseHexColor(type.color);
}

// --- AccountTypeIcon

AccountTypeIcon::AccountTypeIcon(const AccountTypeDto &type, int size, QWidget *parent)
    : QWidget(parent), m_type(type)
{
    // The size is fixed, so layouts neither stretch nor squeeze the icon. The account's name is
    // its accessible name because the symbol alone carries no text.
    setFixedSize(size, size);
    setAccessibleName(type.name);
}

// Draws from its arguments alone, so the same icon can be painted into a box of another widget.
// The painter's state is saved and restored, which leaves the caller's pen, brush and render hints
// unchanged.
void AccountTypeIcon::paint(QPainter &painter, const QRectF &box, const AccountTypeDto &type)
{
    const ShiftChipPalette palette = DesignTokens::shiftChipPaletteFor(accountColor(type));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.fill);
    painter.drawRoundedRect(box, kTypeIconRadius, kTypeIconRadius);
    // The symbol is a centred square sized by the shorter side: a box of 40 by 40 gives a side of
    // 22 that starts at 9, 9.
    const qreal side = std::min(box.width(), box.height()) * kIconShare;
    const QRectF symbol(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    paintIcon(painter, symbol, accountIcon(type.code), palette.text);
    painter.restore();
}

void AccountTypeIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_type);
}

// --- chips

Pill *accountChip(const QString &label, AccountChipTone tone, bool dashed, QWidget *parent)
{
    PillTone colours = accountChipTone(tone);
    // A dashed chip swaps its fill for white and keeps the text and border colours of its tone, so
    // it still reads as the same kind of information.
    if (dashed)
        colours.fill = widgetColors().white;
    return new Pill({.text = label,
                     .tone = colours,
                     .style = PillStyle::Chip,
                     .outline = dashed ? PillOutline::Dashed : PillOutline::Solid,
                     .dash = dashed ? std::optional(PillDash{kChipDash, kChipGap}) : std::nullopt},
                    parent);
}

Pill *plannedStatusChip(PlannedStatus status, QWidget *parent)
{
    // Stays null for a status without a case below, so a new PlannedStatus needs its own branch
    // before callers can put the result into a layout.
    Pill *chip = nullptr;
    switch (status) {
    case PlannedStatus::Requested:
        chip = accountChip(plannedStatusLabel(status), AccountChipTone::Info, true, parent);
        break;
    case PlannedStatus::Planned:
        chip = accountChip(plannedStatusLabel(status), AccountChipTone::Info, false, parent);
        break;
    case PlannedStatus::Approved:
    case PlannedStatus::Credited: {
        const AccountTone &done = accountColors().done;
        chip = accountChip(plannedStatusLabel(status), AccountChipTone::Info, false, parent);
        // Built as an info chip first and recoloured afterwards, since the done colours cannot be
        // requested through AccountChipTone.
        chip->setTone({done.fill, done.text, done.border});
        break;
    }
    }
    return chip;
}

// --- AccountBar

AccountBar::AccountBar(double used, double planned, const QColor &color, QWidget *parent)
    : QWidget(parent), m_used(used), m_planned(planned), m_color(color)
{
    // Takes the width it is given but keeps the height from sizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

AccountBar::Parts AccountBar::partsOf(double used, double planned)
{
    // Values that are not finite count as 0. Consumption is limited first and planned time gets
    // what is left of it, so the two cannot overlap: 0.75 used and 0.5 planned give 750, 250 and a
    // rest of 0.
    const double u = std::clamp(std::isfinite(used) ? used : 0.0, 0.0, 1.0);
    const double p = std::clamp(std::isfinite(planned) ? planned : 0.0, 0.0, 1.0 - u);
    Parts parts;
    parts.used = u > 0 ? shareOf(u) : 0;
    parts.planned = p > 0 ? shareOf(p) : 0;
    parts.rest = u + p < 1 ? shareOf(1 - u - p) : 0;
    return parts;
}

QSize AccountBar::sizeHint() const
{
    return {120, kBarHeight};
}

QSize AccountBar::minimumSizeHint() const
{
    return {24, kBarHeight};
}

void AccountBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track keeps its height of 8 and is centred if the widget is taller: in a height of 20 it
    // starts at 6.
    const QRectF track(0, (height() - kBarHeight) / 2.0, width(), kBarHeight);
    QPainterPath shape;
    shape.addRoundedRect(track, kBarRadius, kBarRadius);
    // The clip gives the coloured parts the track's rounded ends, so they can be filled as plain
    // rectangles.
    painter.setClipPath(shape);
    painter.fillRect(track, accountColors().barTrack);

    const Parts p = parts();
    // The parts are rounded one by one and may miss 1000: 0.0625 used and 0.0625 planned give 63,
    // 63 and 875, together 1001. Dividing by the real sum keeps them exactly within the track; the
    // minimum of 1 rules out a division by zero.
    const int total = std::max(p.used + p.planned + p.rest, 1);
    const qreal usedWidth = track.width() * p.used / total;
    const qreal plannedWidth = track.width() * p.planned / total;
    if (p.used > 0)
        painter.fillRect(QRectF(track.left(), track.top(), usedWidth, track.height()), m_color);
    if (p.planned <= 0)
        return;

    // The stripes are drawn once per colour (and again for a wider or taller bar), then only copied.
    const qreal ratio = devicePixelRatioF();
    // Wide enough for a planned part that fills the whole bar. A narrower bar keeps using the
    // wider pixmap and copies a piece of it.
    const QSize needed(width() + kBarHeight, kBarHeight);
    if (m_stripesColor != m_color || m_stripes.isNull() || m_stripes.devicePixelRatio() != ratio
        || m_stripes.width() < qRound(needed.width() * ratio)) {
        m_stripes = QPixmap(needed * ratio);
        m_stripes.setDevicePixelRatio(ratio);
        // The white ground makes the planned part opaque; otherwise the translucent lines would
        // mix with the grey of the track.
        m_stripes.fill(Qt::white);
        QPainter stripes(&m_stripes);
        stripes.setRenderHint(QPainter::Antialiasing);
        QColor line = m_color;
        line.setAlphaF(float(kStripeOpacity));
        stripes.setPen(QPen(line, kStripeWidth));
        const int h = kBarHeight;
        // Starting one bar height before the left edge and ending beyond the right one covers the
        // corners too, because each line moves sideways by the full height on its way up.
        for (int x = -h; x < needed.width() + h; x += kStripeStep)
            stripes.drawLine(QPointF(x, h), QPointF(x + h, 0));
        m_stripesColor = m_color;
    }
    const QRectF part(track.left() + usedWidth, track.top(), plannedWidth, track.height());
    // Intersecting keeps the rounded clip set above; replacing it would give the stripes square
    // corners at the end of the track.
    painter.setClipRect(part, Qt::IntersectClip);
    // The source rectangle counts in pixels of the pixmap, the target in logical units. At a ratio
    // of 2, a part 50 wide therefore reads 100 pixels.
    painter.drawPixmap(part.topLeft(), m_stripes, QRectF(QPointF(0, 0), part.size() * ratio));
}

// --- AccountOverviewCard

AccountOverviewCard::AccountOverviewCard(AccountOverviewCardOptions options, QWidget *parent)
    : QWidget(parent), m_action(std::move(options.action)), m_capExceeded(options.balance.capExceeded)
{
    // These references point into options, which lives until the constructor ends, so nothing that
    // outlives it may capture them. The action has already been moved out; from here on m_action
    // is the one to ask.
    const AccountBalanceDto &b = options.balance;
    const AccountTypeDto &t = b.accountType;
    const QString &code = t.code;
    const DesignTokens &tokens = DesignTokens::of(parent);
    const AccountColors &colors = accountColors();
    setObjectName(u"account-card-"_s + code);
    // With this attribute Qt repaints the card when the pointer enters or leaves, which
    // paintEvent() needs for its hover overlay. Cards without an action have no overlay and go
    // without.
    setAttribute(Qt::WA_Hover, bool(m_action));

    // Decides the note under the balance, whether the planned line appears and whether planned
    // time is part of the spoken label, so that screen and speech agree.
    const bool holidayLike = isVacation(t) || t.timeOffUsable;
    const QString note = holidayLike ? u"gesamt"_s : u"Saldo"_s;
    // Only a holiday-like account shows its planned consumption.
    const qint64 planned = holidayLike ? plannedUsageMinutes(b) : 0;
    const QList<ExpiringCreditDto> soon = expiriesWithin(b, options.today, kExpiryWindowDays);
    // Looked up just when nothing expires within the window; otherwise the same credit could show
    // up in two chips.
    const std::optional<ExpiringCreditDto> next = soon.isEmpty() ? nextExpiry(b, options.today) : std::nullopt;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceML, DesignTokens::kSpaceL,
                               DesignTokens::kSpaceML);
    column->setSpacing(DesignTokens::kSpaceSM);

    // Header: icon, name and rule text, the balance with its note and the planned consumption.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(DesignTokens::kSpaceM);
    header->addWidget(new AccountTypeIcon(t, kOverviewIconSize, this), 0, Qt::AlignTop);
    header->addLayout(overviewNames(t, accountRuleText(t, options.quota, b.accrualRules), this), 1);

    auto *figures = new QVBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(DesignTokens::kSpaceXxs);
    auto *balance = styledLabel(withUnit(b.balanceMinutes), TextRole::TitleLarge,
                                b.balanceMinutes < 0 ? widgetColors().error : tokens.textPrimary(), this, 700, true);
    // Replaces the font that styledLabel() has just set, because the helper has no parameter for a
    // pixel size. Weight and numeric figures must be repeated here, or they would be lost.
    balance->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::TitleLarge).withWeight(700).withPixelSize(
                                               kBalancePixelSize))
                         .font(balance->font()));
    balance->setObjectName(u"account-balance-"_s + code);
    figures->addWidget(balance, 0, Qt::AlignRight);
    auto *noteLabel = styledLabel(note, TextRole::BodySmall, tokens.textSecondary(), this);
    noteLabel->setObjectName(u"account-note-"_s + code);
    figures->addWidget(noteLabel, 0, Qt::AlignRight);
    if (holidayLike) {
        auto *plannedLabel = styledLabel(u"geplant "_s + withUnit(planned), TextRole::BodySmall,
                                         planned >= 1 ? colors.plannedText : tokens.textSecondary(), this, 0, true);
        plannedLabel->setObjectName(u"account-planned-"_s + code);
        figures->addWidget(plannedLabel, 0, Qt::AlignRight);
    }
    figures->addStretch(1);
    header->addLayout(figures);
    column->addLayout(header);

    // An account with neither quota nor cap has no bar, and the column then closes up without a
    // gap.
    if (QWidget *bar = overviewBar(b, options.quota, this))
        column->addWidget(bar);

    // The projection and the chips, wrapping.
    auto *row = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceXs);
    // A differing projection is stressed by weight and colour and adds its signed difference: a
    // balance of 600 minutes with 480 projected appends the text for -120. An equal one stays a
    // plain secondary line.
    const bool projectionDiffers = b.projectedMinutes != b.balanceMinutes;
    QString projection = u"Prognose "_s + withUnit(b.projectedMinutes);
    if (projectionDiffers)
        projection += u" ("_s + formatMinutes(b.projectedMinutes - b.balanceMinutes, {.signedValue = true}) + u')';
    auto *projectionLabel = styledLabel(projection, TextRole::BodySmall,
                                        projectionDiffers ? colors.plannedText : tokens.textSecondary(), this,
                                        projectionDiffers ? 600 : 0, true);
    projectionLabel->setObjectName(u"account-projection-"_s + code);
    row->addWidget(projectionLabel);
    addOverviewChips(row, b, soon, next, options.openRequests, this);
    column->addLayout(row);

    // One sentence for assistive technology, in the order of the card. The projection joins it
    // just when it differs from the balance, since it would otherwise repeat the same figure.
    QStringList spoken{t.name, withUnit(b.balanceMinutes) + u' ' + note};
    if (holidayLike)
        spoken.append(u"geplant "_s + withUnit(planned));
    if (projectionDiffers)
        spoken.append(u"Prognose "_s + withUnit(b.projectedMinutes));
    m_spoken = spoken.join(u", "_s);
    setAccessibleName(m_spoken);
    // A card without an action is neither a tab stop nor shows the hand, so it does not look or
    // behave like a button.
    if (m_action) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    replaceAccessibleInterface(this, new OverviewCardAccessible(this, bool(m_action)));
}

void AccountOverviewCard::activate()
{
    // Calling an empty std::function throws, and callers such as the accessible interface may
    // arrive here without having checked for an action.
    if (m_action)
        m_action();
}

void AccountOverviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const DesignTokens &tokens = DesignTokens::of(this);
    // An exceeded cap changes just the border; without one, cardDecoration() receives no colour
    // and decides for itself.
    const std::optional<QColor> border =
        m_capExceeded ? std::optional(accountColors().capCardBorder) : std::nullopt;
    CardDecoration card = tokens.cardDecoration(std::nullopt, border);
    card.paint(painter, QRectF(rect()));
    if (m_action && underMouse()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The overlay is inset by one pixel on each side, so the outermost line of the card keeps
        // its own colour while hovered.
        painter.setBrush(tokens.hoverOverlay());
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), card.radius, card.radius);
    }
    if (m_action)
        paintFocusRing(painter, *this, card.radius);
}

void AccountOverviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release, and just while the pointer is still inside, so dragging off the card
    // cancels the click. The event is accepted first and the card is not touched after activate(),
    // since the action is the caller's code.
    if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AccountOverviewCard::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Return and the keypad's Enter are separate keys in Qt, hence both. Other keys go on to the
    // base class, which leaves them to the parent widget, for example for scrolling.
    if (m_action && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AccountOverviewCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus ring is part of paintEvent(), so gaining or losing the focus asks for a repaint.
    update();
}

void AccountOverviewCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// --- AccountAttentionCard

namespace {

class IconCircle final : public QWidget {
public:
    // The circle fills the fixed square; the symbol is centred in it with the size of the theme's
    // large icons.
    IconCircle(Icon icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(kAttentionCircle, kAttentionCircle); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accountColors().attentionIconFill);
        painter.drawEllipse(QRectF(rect()));
        const qreal side = DesignTokens::kIconL;
        paintIcon(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_icon,
                  accountColors().attentionIcon);
    }

private:
    Icon m_icon;
};

class AttentionCardAccessible final : public QAccessibleWidget {
public:
    explicit AttentionCardAccessible(QWidget *card) : QAccessibleWidget(card, QAccessible::Grouping) {}
    QString text(QAccessible::Text t) const override
    {
        // The group carries a general name, while title, hint and button remain children that can
        // be read one by one.
        return t == QAccessible::Name ? u"Braucht Aufmerksamkeit"_s : QAccessibleWidget::text(t);
    }
};

} // namespace

AccountAttentionCard::AccountAttentionCard(const AccountAttention &attention, const QString &actionLabel,
                                           std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    const QString &code = attention.balance.accountType.code;
    const AccountColors &colors = accountColors();
    // Code and kind together, because one account can need attention for more than one reason at
    // the same time.
    setObjectName(u"account-attention-"_s + code + u'-' + accountAttentionKindName(attention.kind));
    setAccessibleName(u"Braucht Aufmerksamkeit"_s);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                            DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new IconCircle(accountAttentionIcon(attention.kind), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = styledLabel(attention.title, TextRole::TitleSmall, colors.attentionTitle, this, 700);
    title->setWordWrap(true);
    title->setObjectName(u"account-attention-title"_s);
    texts->addWidget(title);
    auto *hint = styledLabel(attention.hint, TextRole::BodySmall, colors.attentionTitle, this);
    hint->setWordWrap(true);
    hint->setObjectName(u"account-attention-hint"_s);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    m_button = linkButton(actionLabel + u" →"_s, this, colors.attentionTitle);
    m_button->setObjectName(u"account-attention-action-"_s + code);
    // Leaves out the arrow of the visible text, which a screen reader might otherwise read aloud.
    m_button->setAccessibleName(actionLabel);
    // The connection has the card as its context and ends with it. Without an action the button is
    // still shown, but clicking it does nothing.
    if (action)
        connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    replaceAccessibleInterface(this, new AttentionCardAccessible(this));
}

void AccountAttentionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AccountColors &colors = accountColors();
    DesignTokens::of(this).cardDecoration(colors.attentionFill, colors.attentionBorder).paint(painter, QRectF(rect()));
}

// --- AccountEntryTile

namespace {

class EntryIcon final : public QWidget {
public:
    EntryIcon(Icon icon, QColor color, QWidget *parent) : QWidget(parent), m_icon(icon), m_color(std::move(color))
    {
        // The same box for each kind of booking keeps the titles of successive rows aligned.
        setFixedSize(kEntryIconBox, kEntryIconBox);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accountColors().entryIconFill);
        painter.drawRoundedRect(QRectF(rect()), DesignTokens::kRadius, DesignTokens::kRadius);
        const qreal side = DesignTokens::kIconM;
        paintIcon(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_icon, m_color);
    }

private:
    Icon m_icon;
    QColor m_color;
};

} // namespace

QString AccountEntryTile::titleOf(const AccountEntryDto &entry)
{
    // The rule's name enters the title just for automatic credits and reversals. Other kinds, and
    // these two without a rule name, fall back to the general label of the kind.
    if (entry.ruleName && entry.kind == AccountEntryKind::AutoNightCredit)
        return u"Gutschrift „"_s + *entry.ruleName + u"“"_s;
    if (entry.ruleName && entry.kind == AccountEntryKind::Reversal)
        return u"Storno · Regel „"_s + *entry.ruleName + u"“"_s;
    return enumLabel(entry.kind);
}

AccountEntryTile::AccountEntryTile(const AccountEntryDto &entry, bool withDivider, QWidget *parent)
    : QWidget(parent),
      m_iconColor(entry.minutes >= 0 ? accountColors().entryGain : widgetColors().error)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    setObjectName(u"account-entry-"_s + QString::number(entry.id));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, DesignTokens::kSpaceSM, 0, DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new EntryIcon(accountEntryIcon(entry.kind), m_iconColor, this), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = styledLabel(titleOf(entry), TextRole::BodyMedium, tokens.textPrimary(), this, 600);
    title->setWordWrap(true);
    title->setObjectName(u"account-entry-title"_s);
    texts->addWidget(title);
    if (entry.comment) {
        // For a booking made by a rule the comment goes through creditText() together with the
        // rule's name; the result may be empty, and then no label is added that would leave a
        // blank line.
        const QString comment = entry.ruleName ? creditText(*entry.comment, entry.ruleName) : *entry.comment;
        if (!comment.isEmpty()) {
            auto *commentLabel = styledLabel(comment, TextRole::BodySmall, tokens.textPrimary(), this);
            commentLabel->setWordWrap(true);
            commentLabel->setObjectName(u"account-entry-comment"_s);
            texts->addWidget(commentLabel);
        }
    }
    // The date is the fixed first part, so the line is not empty even when expiry and author are
    // missing. The separator appears just between parts that exist.
    QStringList detail{formatDate(entry.date)};
    if (entry.expiresOn)
        detail.append(u"verfällt am "_s + formatDate(*entry.expiresOn));
    if (entry.createdBy)
        detail.append(u"gebucht von "_s + entry.createdBy->displayName);
    auto *detailLabel = styledLabel(detail.join(u" · "_s), TextRole::BodySmall, tokens.textSecondary(), this);
    detailLabel->setWordWrap(true);
    detailLabel->setObjectName(u"account-entry-detail"_s);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);

    auto *minutes = new MinutesText(entry.minutes,
                                    {.withUnit = true,
                                     .signedValue = true,
                                     .coloured = true,
                                     .style = tokens.textStyle(TextRole::BodyMedium).withWeight(700)},
                                    this);
    minutes->setObjectName(u"account-entry-minutes"_s);
    row->addWidget(minutes, 0, Qt::AlignTop);
    column->addLayout(row);
    if (withDivider) {
        // Belongs to the outer column, below the row's padding, so it spans the full width
        // including the icon. The caller decides about it, for example to leave it out after the
        // last booking.
        auto *line = divider(Qt::Horizontal, {.color = accountColors().barTrack}, this);
        line->setObjectName(u"account-entry-divider"_s);
        column->addWidget(line);
    }
}
