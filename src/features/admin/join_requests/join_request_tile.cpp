/*
 * Draws a join request as a card from a bundle of fields and rebuilds its child widgets when the
 * fields change or the width crosses a layout limit. Fields come in through the constructor or
 * setFields; rebuild picks the layout, empties the column and lets buildRow or buildStacked fill
 * it again. Presses go out through the callbacks in the fields, so the card sends nothing itself
 * and learns of a running decision only from its next fields. The background is no child widget:
 * paintEvent draws it from the colours the transition holds at that moment.
 */
#include "features/admin/join_requests/join_request_tile.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/theme/palette.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/color_transition.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A row with a choice also carries the station button, up to kStationButtonMax wide, so it needs
// more room than one without.
constexpr int kRowFromWithChoice = 860;
constexpr int kRowFrom = 640;
constexpr int kAvatar = 40;
constexpr int kAgeSlot = 92;
constexpr int kStationButtonMax = 260;
constexpr int kStackedButtonWidth = 160;
constexpr int kTileRadius = 12;

JoinRequestColors makeColors()
{
    JoinRequestColors c;
    c.tileFill = QColor(palette::kWhite);
    c.tileBorder = QColor(palette::kBorderGrey);
    c.highlightFill = QColor(palette::kPaleBlue);
    c.highlightBorder = QColor(palette::kBrandBlue);
    c.nearbyFill = QColor(palette::kPaleBlue);
    c.nearbyBorder = QColor(palette::kPanelBoxBorder);
    c.nearbyText = QColor(palette::kNavy);
    c.viaFill = QColor(palette::kPageGrey);
    c.viaBorder = QColor(palette::kBorderGrey);
    c.viaText = QColor(palette::kInkSoft);
    c.selectedFill = QColor(palette::kPaleBlue);
    c.selectedMark = QColor(palette::kBrandBlue);
    return c;
}

// Shared by the plain chips, so the way of joining, the station and the membership note look alike
// beside the blue nearby chip.
PillTone greyTone()
{
    const JoinRequestColors &c = joinRequestColors();
    return {c.viaFill, c.viaText, c.viaBorder};
}

Pill *chip(const QString &text, Icon icon, const QString &name, QWidget *parent)
{
    auto *pill = new Pill({.text = text, .tone = greyTone(), .style = PillStyle::Chip, .icon = icon}, parent);
    pill->setObjectName(name);
    return pill;
}

// The Ignored policy keeps the text's length out of the layout's reckoning: a long name or address
// is cut with an ellipsis instead of widening the tile. The minimum of 40 keeps a few letters in
// view when space is short.
QLabel *elided(const QString &text, QWidget *parent, const QColor &color, int size, bool bold = false)
{
    auto *label = new ElidedTextLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setBold(bold);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    label->setMinimumWidth(40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const JoinRequestColors &joinRequestColors()
{
    static const JoinRequestColors colors = makeColors();
    return colors;
}

// Nearby gets the blue tone and the other ways the grey one. The object name is made from the wire
// value and not from the label, so a reworded label leaves it unchanged.
Pill *joinViaChip(JoinVia via, QWidget *parent)
{
    const JoinRequestColors &c = joinRequestColors();
    const PillTone tone = via == JoinVia::Nearby ? PillTone{c.nearbyFill, c.nearbyText, c.nearbyBorder} : greyTone();
    auto *pill = new Pill({.text = enumLabel(via), .tone = tone, .style = PillStyle::Chip}, parent);
    pill->setObjectName(u"join-via-"_s + enumWire(via));
    return pill;
}

// The column has to be in place before rebuild fills it. The width at this point need not be the
// one the parent's layout gives later; resizeEvent corrects the layout when it arrives.
JoinRequestTile::JoinRequestTile(JoinRequestTileFields fields, std::chrono::milliseconds colourDuration,
                                 QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields)), m_colours(new ColorTransition(this, colourDuration))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                 DesignTokens::kSpaceM);
    m_column->setSpacing(DesignTokens::kSpaceM);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rebuild();
}

// At 700 with a choice the first test fails (700 < 860) and the second finds 700 >= 640, so the
// result is Stacked. At 700 without a choice it is Row, and at 639 it is Compact either way.
// Without a choice both tests use 640, so Stacked cannot come out.
JoinTileLayout JoinRequestTile::layoutFor(int width, bool choiceOffered)
{
    if (width >= (choiceOffered ? kRowFromWithChoice : kRowFrom))
        return JoinTileLayout::Row;
    return width < kRowFrom ? JoinTileLayout::Compact : JoinTileLayout::Stacked;
}

// Replaces the child widgets even when little has changed, so pointers to labels or buttons inside
// the tile must not be kept across this call. The transition stays, which lets the colours move on
// from where they are.
void JoinRequestTile::setFields(JoinRequestTileFields fields)
{
    m_fields = std::move(fields);
    rebuild();
}

// Reads the transition and not the fields: right after a highlight is set this can still be the
// old colour.
QColor JoinRequestTile::borderShown() const
{
    return m_colours->border();
}

// Makes object names unique among tiles of different people: for user 42 the prefix
// "join-request-name-" gives "join-request-name-42". The station selector's style sheet also finds
// its button by such a name.
QString JoinRequestTile::keyed(const QString &prefix) const
{
    return prefix + QString::number(m_fields.member.userId);
}

// The one place where the fields turn into widgets. It runs for the first build, for new fields
// and for a change of layout, so it must work from m_fields and the present width alone.
void JoinRequestTile::rebuild()
{
    setObjectName(keyed(u"join-request-"_s));
    setAccessibleName(u"Beitrittsanfrage von "_s + m_fields.member.displayName);
    const JoinRequestColors &c = joinRequestColors();
    m_colours->moveTo(m_fields.highlighted ? c.highlightFill : c.tileFill,
                      m_fields.highlighted ? c.highlightBorder : c.tileBorder);
    setProperty("highlighted", m_fields.highlighted);
    // Stored before the build, since resizeEvent compares against it: a resize that comes during
    // or after the build then sees the new layout and starts no second rebuild.
    m_layout = layoutFor(width(), bool(m_fields.onChooseStation));
    m_built = true;
    // The column itself stays and only its contents go; without this the new widgets would be
    // added below the old ones.
    ContentSlot(m_column).clear();
    if (m_layout == JoinTileLayout::Row)
        buildRow(m_column);
    else
        buildStacked(m_column, m_layout == JoinTileLayout::Compact);
}

// Within one layout the Qt layouts adapt by themselves, so only a crossed limit costs a rebuild.
// With a choice, 900 to 870 keeps the row, while 870 to 850 switches to Stacked. Changes of height
// are passed over, because a rebuild can itself change the height.
void JoinRequestTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()
        && layoutFor(width(), bool(m_fields.onChooseStation)) != m_layout)
        rebuild();
}

void JoinRequestTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_colours->border(), DesignTokens::kLineWidth));
    painter.setBrush(m_colours->fill());
    // A pen paints half its width on each side of the path. Moving the path in by half a pixel
    // keeps a border of one pixel inside the widget, where it is not cut off at the edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
}

// Puts everything on one line. Only the text column has a stretch, so it takes the width the other
// parts leave and its two labels are shortened first when space runs out.
void JoinRequestTile::buildRow(QVBoxLayout *into)
{
    const DesignTokens &t = DesignTokens::of(this);
    const MemberDto &member = m_fields.member;
    const bool choice = bool(m_fields.onChooseStation);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new AvatarInitials(member.displayName, kAvatar, std::nullopt, false, this), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    QLabel *name = elided(member.displayName, this, t.textPrimary(), 15, true);
    name->setObjectName(keyed(u"join-request-name-"_s));
    texts->addWidget(name);
    QStringList parts{member.email.value_or(u"Keine E-Mail-Adresse"_s)};
    // With a choice the station button names the station, so the line leaves it out. Without one
    // the line can read "Keine E-Mail-Adresse · ohne Station · bereits Mitglied".
    if (!choice) {
        const std::optional<QString> requested = member.joinRequest ? member.joinRequest->stationName : std::nullopt;
        parts << requested.value_or(u"ohne Station"_s);
    }
    if (member.status != MembershipStatus::Pending)
        parts << u"bereits Mitglied"_s;
    QLabel *sub = elided(parts.join(u" · "_s), this, t.textSecondary(), 13);
    sub->setObjectName(keyed(u"join-request-sub-"_s));
    texts->addWidget(sub);
    row->addLayout(texts, 1);

    // A member without a joinRequest is shown as having come by code; buildStacked falls back the
    // same way.
    row->addWidget(joinViaChip(member.joinRequest ? member.joinRequest->via : JoinVia::Code, this), 0,
                   Qt::AlignVCenter);
    QLabel *age = textLabel(formatAgo(joinRequestTime(member), m_fields.now), TextStyle {}.withPixelSize(13), this,
                            {.color = t.textSecondary(), .wrap = false, .tabular = true});
    age->setObjectName(keyed(u"join-request-age-"_s));
    // A fixed width keeps the chips and buttons of rows below each other in line, however long the
    // age text is.
    age->setFixedWidth(kAgeSlot);
    age->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(age, 0, Qt::AlignVCenter);

    if (choice) {
        const QString target = m_fields.targetName.value_or(u"Ohne Station"_s);
        QPushButton *station = outlinedButton(QString(), DesignTokens::kControlHeight, this);
        station->setObjectName(keyed(u"join-request-station-"_s));
        station->setIcon(tintedIcon(Icon::Domain, t.scheme().primary, t.textDisabled()));
        station->setMaximumWidth(kStationButtonMax);
        // QPushButton does not shorten its text by itself. What is left for it is the greatest
        // width less the padding on both sides, the icon and the gap after it; the tooltip and the
        // accessible name keep the full station name.
        const int room = kStationButtonMax - 2 * DesignTokens::kSpaceL - DesignTokens::kIconL - DesignTokens::kSpaceS;
        station->setText(station->fontMetrics().elidedText(target, Qt::ElideRight, room));
        setPlainToolTip(station, target);
        station->setAccessibleName(u"Station: "_s + target + u". Ändern"_s);
        // Locked while a decision runs: the list fixes the target at the press, so a station
        // chosen now would not reach that decision.
        station->setEnabled(!m_fields.decision);
        // The button holds its own copy of the callback and does not look into m_fields, which
        // setFields replaces.
        connect(station, &QPushButton::clicked, this, [action = m_fields.onChooseStation] { action(); });
        row->addWidget(station, 0, Qt::AlignVCenter);
    }
    row->addWidget(decisionButtons(false, DesignTokens::kControlHeight, 0), 0, Qt::AlignVCenter);
    into->addLayout(row);
}

// Spreads the parts over several lines for narrow tiles. Unlike the row, the name and address are
// wrapping labels here, and the chips flow onto further lines when they do not fit side by side.
void JoinRequestTile::buildStacked(QVBoxLayout *into, bool compact)
{
    const DesignTokens &t = DesignTokens::of(this);
    const MemberDto &member = m_fields.member;
    const bool choice = bool(m_fields.onChooseStation);

    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceM);
    head->addWidget(new AvatarInitials(member.displayName, kAvatar, std::nullopt, false, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    QLabel *name = plainLabel(member.displayName, this, t.textPrimary(), 15, true);
    name->setObjectName(keyed(u"join-request-name-"_s));
    // Room for two lines and two pixels to spare: with a line spacing of 18 the limit is 38. A
    // longer name is cut there, so it cannot push the tile's other parts far down.
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
    texts->addWidget(name);
    QLabel *mail = plainLabel(member.email.value_or(u"Keine E-Mail-Adresse"_s), this, t.textSecondary(), 13);
    mail->setObjectName(keyed(u"join-request-sub-"_s));
    texts->addWidget(mail);
    head->addLayout(texts, 1);
    QLabel *age = textLabel(formatAgo(joinRequestTime(member), m_fields.now), TextStyle {}.withPixelSize(13), this,
                            {.color = t.textSecondary(), .wrap = false, .tabular = true});
    age->setObjectName(keyed(u"join-request-age-"_s));
    head->addWidget(age, 0, Qt::AlignTop);
    into->addLayout(head);

    auto *chips = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    chips->addWidget(joinViaChip(member.joinRequest ? member.joinRequest->via : JoinVia::Code, this));
    if (!choice) {
        const std::optional<QString> requested = member.joinRequest ? member.joinRequest->stationName : std::nullopt;
        // The target's name comes first, then the requested station's, then the text for none.
        const QString station = m_fields.targetName ? *m_fields.targetName : requested.value_or(u"ohne Station"_s);
        chips->addWidget(chip(station, Icon::Domain, keyed(u"join-request-station-chip-"_s), this));
    }
    if (member.status != MembershipStatus::Pending)
        chips->addWidget(chip(u"bereits Mitglied"_s, Icon::Person, keyed(u"join-request-member-chip-"_s), this));
    into->addLayout(chips);

    if (choice)
        into->addWidget(stationSelector());
    // Compact buttons share the full width equally. Stacked ones have a fixed width and stand at
    // the right edge.
    if (compact)
        into->addWidget(decisionButtons(true, DesignTokens::kControlHeightL, 0));
    else
        into->addWidget(decisionButtons(false, DesignTokens::kTouchTarget, kStackedButtonWidth), 0, Qt::AlignRight);
}

// Call it only when onChooseStation is set, as buildStacked does: the press calls the function
// unchecked, and an empty std::function throws.
QWidget *JoinRequestTile::stationSelector()
{
    const DesignTokens &t = DesignTokens::of(this);
    const MemberDto &member = m_fields.member;
    const std::optional<QString> requested = member.joinRequest ? member.joinRequest->stationName : std::nullopt;
    const QString main = m_fields.targetName.value_or(u"Noch keiner Station zuordnen"_s);
    // Tells how the target relates to the request. If "Nord" was requested and the target is
    // "Süd", the line reads "angefragt: Nord"; if both are the same it reads "angefragte Station".
    const QString second = !requested ? u"keine Station angefragt"_s
        : m_fields.targetDiffers      ? u"angefragt: "_s + *requested
                                      : u"angefragte Station"_s;

    auto *field = new ContentButton(this);
    // Named before the style sheet is made, since the sheet's selectors take this name. The rules
    // then apply to this button and not to others inside the tile.
    field->setObjectName(keyed(u"join-request-station-"_s));
    field->setCursor(Qt::PointingHandCursor);
    // At least 48 high with its border, in the style sheet: the theme's button rule would set it otherwise.
    field->setStyleSheet(u"QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: %4px; padding: 0; "
                         "min-height: 46px; text-align: left; } QPushButton#%1:hover { background: %5; }"_s
                             .arg(field->objectName(), t.canvas().name(), t.border().name())
                             .arg(DesignTokens::kRadius)
                             .arg(joinRequestColors().viaFill.name()));
    // The visible words sit in child labels and the button has no text of its own, so a screen
    // reader needs them joined here.
    field->setAccessibleName(u"Station: "_s + main + u", "_s + second + u". Ändern"_s);
    field->setEnabled(!m_fields.decision);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(iconLabel(Icon::Domain, t.scheme().primary, DesignTokens::kIconL, field), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *mainLine = plainLabel(main, field, t.textPrimary(), 14, true);
    mainLine->setObjectName(keyed(u"join-request-target-"_s));
    texts->addWidget(mainLine);
    texts->addWidget(plainLabel(second, field, t.textSecondary(), 12));
    row->addLayout(texts, 1);
    row->addWidget(plainLabel(u"Ändern"_s, field, t.scheme().primary, 13, true), 0, Qt::AlignVCenter);
    row->addWidget(iconLabel(Icon::ChevronRight, t.scheme().primary, DesignTokens::kIconL, field), 0, Qt::AlignVCenter);
    // Has to come after the last label is added, because findChildren sees only those already
    // there. Mouse events then go past the labels to the button, so the whole field reacts as one.
    for (QLabel *label : field->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(field, &QPushButton::clicked, this, [action = m_fields.onChooseStation] { action(); });
    return field;
}

// A width above 0 fixes both buttons and wins over compact; with 0, compact buttons expand and the
// others keep their natural width. The filled button's style sheet height excludes padding and
// border, hence height - 14: twice 6 of padding and 2 for the border, so 48 gives 34.
QWidget *JoinRequestTile::decisionButtons(bool compact, int height, int width)
{
    // An empty decision equals neither value, so both flags are false when nothing runs.
    const bool declining = m_fields.decision == JoinDecision::Decline;
    const bool approving = m_fields.decision == JoinDecision::Approve;
    const bool idle = !m_fields.decision;
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);

    auto *decline = new BusyButton(declining ? u"Wird abgelehnt …"_s : u"Ablehnen"_s, Icon::Close, box);
    decline->setObjectName(keyed(u"join-request-decline-"_s));
    decline->setOutlined(height);
    // While one decision runs both buttons lose their action, but only the pressed one shows the
    // busy look.
    decline->setAction(idle ? m_fields.onDecline : std::function<void()>());
    decline->setBusy(declining);
    auto *approve = new BusyButton(approving ? u"Wird bestätigt …"_s : u"Bestätigen"_s, Icon::Check, box);
    approve->setObjectName(keyed(u"join-request-approve-"_s));
    approve->setAction(idle ? m_fields.onApprove : std::function<void()>());
    approve->setBusy(approving);
    // Heights by style sheet: the theme's button rule sets the minimum otherwise. The filled look keeps
    // the theme's padding of 6 and its border.
    approve->setStyleSheet(u"QPushButton { min-height: %1px; max-height: %1px; }"_s.arg(height - 14));
    for (BusyButton *button : {decline, approve}) {
        if (width > 0)
            button->setFixedWidth(width);
        else if (compact)
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, compact ? 1 : 0);
    }
    return box;
}
