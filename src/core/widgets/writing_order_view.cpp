/*
 * Shows a writing order as a wheel of avatars or as a list of rows, a choice made once in the
 * constructor of WritingOrderView. Both number people from 1 by their place in the given entries.
 * The wheel creates its labels and avatars in the constructor, and each resize runs place(), which
 * positions them; paintEvent draws the ring and the progress arc from the same side() and
 * ringRadius(), so ring and avatars stay aligned. The list leaves all placement to layouts.
 * Neither view can take new entries later, so a changed order needs a new widget.
 */
#include "core/widgets/writing_order_view.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr int kOrderEntryBottomPadding = 7;
// The "schreibt" tag: round at its height, with the room of a row's tag.
constexpr qreal kCurrentTagRadius = 9;
constexpr qreal kCurrentTagPadX = 9;
constexpr qreal kCurrentTagPadY = 2;
constexpr qreal kWheelMinSide = 160;

// 42 % of the avatar, held between 12 and 18: an avatar of 20 gives 8.4 and so 12, one of 40 gives
// 16.8, one of 48 gives 20.16 and so 18.
qreal badgeDiameter(qreal avatar)
{
    return qBound<qreal>(12, 0.42 * avatar, 18);
}

QLabel *orderLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // User names end up in these labels; without the plain format Qt could read a name containing
    // tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void paintBadge(QPainter &painter, const QRectF &box, const QColor &fill)
{
    painter.setPen(QPen(widgetColors().white, 1.5));
    painter.setBrush(fill);
    // The inset is half the pen width of 1.5, which keeps the outline inside box.
    painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
}

// One person on the wheel: the avatar with its rings and state badges.
class WheelAvatar final : public QWidget {
public:
    // position counts from 1. The widget has no size of its own until place() calls setDiameter().
    WheelAvatar(const WritingOrderEntry &entry, int position, bool viewer, QWidget *parent)
        : QWidget(parent), m_entry(entry), m_first(position == 1)
    {
        setObjectName(QStringLiteral("wheel-entry-%1").arg(entry.userId));
        const QString label = RotationWheel::entryLabel(position, entry, viewer);
        setPlainToolTip(this, label);
        setAccessibleName(label);
    }

    void setDiameter(qreal d)
    {
        m_diameter = d;
        // The widget is larger than the avatar by one margin on each side. A diameter of 48 has a
        // badge of 18 and a margin of 5.5, so the side is 59.
        const int side = int(std::ceil(d + 2 * margin()));
        setFixedSize(side, side);
        update();
    }
    // Badges stick out of the avatar by a quarter of their diameter; the extra 1 is spare room. It
    // has to follow the offset named out in paintEvent, or the widget's edge would cut the badges.
    [[nodiscard]] qreal margin() const { return badgeDiameter(m_diameter) / 4 + 1; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const WidgetColors &c = widgetColors();
        const DesignTokens &t = DesignTokens::of();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal m = margin();
        const QRectF avatar(m, m, m_diameter, m_diameter);
        const bool current = m_entry.state == WritingOrderState::Current;
        const bool finished = m_entry.state == WritingOrderState::Done || m_entry.state == WritingOrderState::Skipped;

        // The saved state confines the reduced opacity to the avatar itself, so the ring and
        // badges of a finished person are drawn at full strength.
        painter.save();
        if (finished)
            painter.setOpacity(0.7);
        AvatarInitials::paint(painter, avatar, m_entry.name, std::nullopt, current);
        painter.restore();
        // The blue ring marks who begins, but gives way while that person is writing, when
        // AvatarInitials::paint gets the current flag. The inset of 1.25 is half the pen width.
        if (m_first && !current) {
            painter.setPen(QPen(c.brandBlue, 2.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(avatar.adjusted(1.25, 1.25, -1.25, -1.25));
        }

        const qreal s = badgeDiameter(m_diameter);
        const qreal out = s / 4;
        // The "1" takes the bottom left corner and the state badges the right side, so a first
        // person can carry both. With an avatar of 48 at margin 5.5, s is 18 and out is 4.5: the
        // box starts at x = 1 and ends at y = 58, inside the widget's 59.
        if (m_first) {
            const QRectF box(avatar.left() - out, avatar.bottom() + out - s, s, s);
            paintBadge(painter, box, c.brandBlue);
            drawCentredLine(painter, box, QStringLiteral("1"), roleFont(TextRole::LabelSmall, 0.62 * s, 800), c.white);
        }
        const QRectF bottomRight(avatar.right() + out - s, avatar.bottom() + out - s, s, s);
        if (m_entry.state == WritingOrderState::Done) {
            paintBadge(painter, bottomRight, c.green);
            paintIcon(painter, centred(bottomRight, 0.75 * s), Icon::Check, c.white);
        } else if (m_entry.state == WritingOrderState::Skipped) {
            paintBadge(painter, bottomRight, c.grey);
            paintIcon(painter, centred(bottomRight, 0.75 * s), Icon::Redo, c.white);
        } else if (current) {
            const QRectF topRight(avatar.right() + out - s, avatar.top() - out, s, s);
            paintBadge(painter, topRight, t.scheme().primary);
            paintIcon(painter, centred(topRight, 0.7 * s), Icon::Edit, c.white);
        }
    }

private:
    static QRectF centred(const QRectF &box, qreal side)
    {
        return {box.center().x() - side / 2, box.center().y() - side / 2, side, side};
    }

    WritingOrderEntry m_entry;
    bool m_first;
    qreal m_diameter = 20;
};

// The state tag at the end of a list row.
QWidget *writingStateTag(WritingOrderState state, QWidget *parent)
{
    const WidgetColors &c = widgetColors();
    const QFont font = roleFont(TextRole::LabelSmall, 11, 600);
    switch (state) {
    // The caller takes null as "no tag" and then leaves out the spacing in front of it too.
    case WritingOrderState::Waiting: return nullptr;
    case WritingOrderState::Current: {
        PillMetrics metrics = pillMetrics(PillStyle::Badge);
        metrics.padX = kCurrentTagPadX;
        metrics.padY = kCurrentTagPadY;
        metrics.radius = kCurrentTagRadius;
        return new Pill({.text = QStringLiteral("schreibt"),
                         .tone = {.fill = c.primaryDark, .text = c.white},
                         .style = PillStyle::Badge,
                         .metrics = metrics},
                        parent);
    }
    case WritingOrderState::Done: return orderLabel(QStringLiteral("fertig"), font, c.greenText, parent);
    case WritingOrderState::Skipped: return orderLabel(QStringLiteral("übersprungen"), font, c.grey, parent);
    }
    return nullptr;
}

// One line of text, cut with an ellipsis when the row is too narrow.
class OrderNameLabel final : public QLabel {
public:
    OrderNameLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
        : QLabel(text, parent), m_color(color)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        // The Ignored policy keeps a long name from asking for a wider row; the label takes the
        // width that is left over.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // A minimum width of 0 lets the layout squeeze the label below its text width; the height
    // still comes from QLabel.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // QLabel would clip a long text without an ellipsis, so the text is drawn here. It is
    // shortened anew for the current width at each paint, while text() keeps the full name.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    // Held separately because paintEvent sets its own pen.
    QColor m_color;
};

class OrderRow final : public QWidget {
public:
    OrderRow(const QColor &background, QWidget *parent) : QWidget(parent), m_background(background) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // An invalid colour stands for a row without a background, so whatever lies behind it
        // stays visible.
        if (m_background.isValid())
            painter.fillRect(rect(), m_background);
        painter.fillRect(QRect(0, height() - 1, width(), 1), widgetColors().divider);
    }

private:
    QColor m_background;
};

} // namespace

QString writingOrderStateLabel(WritingOrderState state)
{
    switch (state) {
    case WritingOrderState::Waiting: return QStringLiteral("wartet");
    case WritingOrderState::Current: return QStringLiteral("schreibt gerade");
    case WritingOrderState::Done: return QStringLiteral("fertig");
    case WritingOrderState::Skipped: return QStringLiteral("übersprungen");
    }
    return {};
}

RotationWheel::RotationWheel(QList<WritingOrderEntry> entries, qint64 viewerId, std::optional<QString> groupName,
                             qreal preferredSize, QWidget *parent)
    : QWidget(parent), m_entries(std::move(entries)), m_viewerId(viewerId), m_preferred(preferredSize)
{
    setObjectName(QStringLiteral("rotation-wheel"));
    const DesignTokens &t = DesignTokens::of();
    const WidgetColors &c = widgetColors();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Without a group name m_group stays null, and place() leaves null labels out of the column.
    if (groupName) {
        m_group = orderLabel(*groupName, t.textStyle(TextRole::TitleSmall).font(), c.ink, this);
        m_group->setObjectName(QStringLiteral("wheel-group"));
        m_group->setAlignment(Qt::AlignCenter);
    }
    // With no entries m_first carries the notice instead of a name and m_count stays null. Code
    // that uses m_first as a name must therefore check m_entries first, as place() does.
    if (m_entries.isEmpty()) {
        m_first = orderLabel(QStringLiteral("Noch niemand im Rad"), t.textStyle(TextRole::BodySmall).font(), c.slate,
                             this);
        m_first->setAlignment(Qt::AlignCenter);
        m_first->setWordWrap(true);
    } else {
        m_first = orderLabel(QStringLiteral("1. ") + m_entries.first().name,
                             t.textStyle(TextRole::BodySmall).withWeight(700).font(), c.navy, this);
        m_first->setObjectName(QStringLiteral("wheel-first"));
        m_first->setAlignment(Qt::AlignCenter);
        m_first->setWordWrap(true);
        // Each comparison adds 0 or 1, and skipped people count as finished: one done, one skipped
        // and two waiting give "2/4 fertig".
        int finished = 0;
        for (const WritingOrderEntry &entry : std::as_const(m_entries))
            finished += entry.state == WritingOrderState::Done || entry.state == WritingOrderState::Skipped;
        m_count = orderLabel(QStringLiteral("%1/%2 fertig").arg(finished).arg(m_entries.size()),
                             DesignTokens::numeric(t.textStyle(TextRole::LabelSmall)).font(), c.slate, this);
        m_count->setObjectName(QStringLiteral("wheel-count"));
        m_count->setAlignment(Qt::AlignCenter);
    }
    // m_avatars has the same order and length as m_entries. place() indexes both with one counter
    // and casts each widget to WheelAvatar, so nothing else may be added to this list.
    for (int i = 0; i < m_entries.size(); ++i)
        m_avatars.append(new WheelAvatar(m_entries.at(i), i + 1, m_entries.at(i).userId == viewerId, this));
}

// The lower limit is applied last and so beats the available space. With 300 preferred, 400 by 250
// gives 250, but a width of 120 gives 160, which is wider than the space.
qreal RotationWheel::wheelSide(qreal preferred, qreal availableWidth, std::optional<qreal> availableHeight)
{
    qreal side = qMin(preferred, availableWidth);
    if (availableHeight)
        side = qMin(side, *availableHeight);
    return qMax(kWheelMinSide, side);
}

qreal RotationWheel::avatarDiameter(qreal side, int count)
{
    // Also prevents a division by zero for an empty wheel.
    if (count < 1)
        return 48;
    // Each person gets an equal part of a circle 26 inside the edge, and the avatar fills 78 % of
    // that part. With a side of 300 the circle's radius is 124 and its length about 779: 8 people
    // would get 76 and are held to 48, 20 people get about 30, and 40 would get 15 and are raised
    // to 20.
    const qreal d = 0.78 * (side / 2 - 26) * 2 * std::numbers::pi / count;
    return qBound<qreal>(20, d, 48);
}

// Leaves 8 between the avatars and the edge of the wheel, enough for the avatar widget's margin of
// at most 5.5. A side of 300 with 8 people gives 150 - 24 - 8 = 118.
qreal RotationWheel::ringRadius(qreal side, int count)
{
    return side / 2 - avatarDiameter(side, count) / 2 - 8;
}

qreal RotationWheel::progress(const QList<WritingOrderEntry> &entries)
{
    // An empty order counts as no progress rather than dividing by zero.
    if (entries.isEmpty())
        return 0;
    int finished = 0;
    for (const WritingOrderEntry &entry : entries)
        finished += entry.state == WritingOrderState::Done || entry.state == WritingOrderState::Skipped;
    // The cast avoids integer division, which would turn 3 of 4 into 0 instead of 0.75.
    return qreal(finished) / entries.size();
}

QString RotationWheel::entryLabel(int position, const WritingOrderEntry &entry, bool viewer)
{
    // The three texts are filled in by one call, so a name that itself contains something like
    // "%4" is not replaced in a later step.
    return QStringLiteral("%1. %2%3 – %4")
        .arg(position)
        .arg(entry.name, viewer ? QStringLiteral(" (du)") : QString(), writingOrderStateLabel(entry.state));
}

qreal RotationWheel::side() const
{
    // Uses the actual size, so a widget lower than it is wide gets a smaller wheel;
    // heightForWidth() knows only the width.
    return wheelSide(m_preferred, width(), height());
}

QSize RotationWheel::sizeHint() const
{
    const int side = int(std::ceil(qMax(kWheelMinSide, m_preferred)));
    return {side, side};
}

QSize RotationWheel::minimumSizeHint() const
{
    return {int(kWheelMinSide), int(kWheelMinSide)};
}

int RotationWheel::heightForWidth(int width) const
{
    // Grows with the width up to the preferred size: with 300 preferred, a width of 250 asks for
    // 250 and a width of 500 for 300.
    return int(std::ceil(wheelSide(m_preferred, width)));
}

void RotationWheel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Sizes and positions every child from the current widget size. Avatars come first, then the
// labels in two passes: one measures them, the other stacks them.
void RotationWheel::place()
{
    const qreal a = side();
    // Centred across the width but measured from the top, so spare height stays below the wheel.
    // paintEvent uses the same centre; the two must change together.
    const QPointF centre(width() / 2.0, a / 2);
    const int n = int(m_entries.size());
    const qreal d = avatarDiameter(a, n);
    const qreal r = ringRadius(a, n);
    for (int i = 0; i < n; ++i) {
        auto *avatar = static_cast<WheelAvatar *>(m_avatars.at(i));
        avatar->setDiameter(d);
        // Subtracting a quarter turn puts the first entry at 12 o'clock. As y grows downwards,
        // larger angles run clockwise: four entries sit at the top, right, bottom and left.
        const qreal angle = i * 2 * std::numbers::pi / n - std::numbers::pi / 2;
        const QPointF at(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        // move() sets the top left corner, so half the widget is subtracted. The margin is equal
        // on all sides, which puts the avatar's centre on the ring.
        avatar->move(int(std::round(at.x() - avatar->width() / 2.0)), int(std::round(at.y() - avatar->height() / 2.0)));
    }
    // The centre column, stacked around the middle.
    const int columnWidth = int(qMax(1.3 * r, 80.0));
    QList<QLabel *> labels;
    for (QLabel *label : {m_group, m_first, m_count})
        if (label)
            labels.append(label);
    if (m_first && !m_entries.isEmpty()) {
        // At most two lines: a long name is cut with an ellipsis before it wraps.
        const QString full = QStringLiteral("1. ") + m_entries.first().name;
        // The text is rebuilt from the entry because the label may still hold a version cut for a
        // smaller size. With a column of 153, a name wider than 306 is cut to 275; the difference
        // leaves room for a first line that breaks early at a word. The accessible name stays
        // complete.
        const QFontMetrics metrics(m_first->font());
        m_first->setText(metrics.horizontalAdvance(full) > 2 * columnWidth
                             ? metrics.elidedText(full, Qt::ElideRight, int(1.8 * columnWidth))
                             : full);
        m_first->setAccessibleName(full);
    }
    int total = 0;
    QList<int> heights;
    for (QLabel *label : labels) {
        // Labels with word wrap report a height for the given width; the others have a fixed hint.
        int h = label->hasHeightForWidth() ? label->heightForWidth(columnWidth) : label->sizeHint().height();
        // Caps the name at two lines even if its word breaks would need a third. The notice of an
        // empty wheel is not capped.
        if (label == m_first && !m_entries.isEmpty())
            h = qMin(h, 2 * label->fontMetrics().lineSpacing());
        heights.append(h);
        total += h;
    }
    // Has to match the gaps of 4 and 2 added in the loop below, or the column would sit off
    // centre. Heights of 20, 32 and 14 make 72 with both gaps, so the column starts 36 above the
    // centre.
    total += m_entries.isEmpty() ? 0 : (m_group ? 4 : 0) + 2;
    int y = int(centre.y() - total / 2.0);
    for (int i = 0; i < labels.size(); ++i) {
        if (labels.at(i) == m_first && m_group && !m_entries.isEmpty())
            y += 4;
        if (labels.at(i) == m_count)
            y += 2;
        labels.at(i)->setGeometry(int(centre.x() - columnWidth / 2.0), y, columnWidth, heights.at(i));
        y += heights.at(i);
    }
    update();
}

void RotationWheel::paintEvent(QPaintEvent *)
{
    const WidgetColors &c = widgetColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal a = side();
    const QPointF centre(width() / 2.0, a / 2);
    const qreal r = ringRadius(a, int(m_entries.size()));
    const QRectF ring(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter.setPen(QPen(c.divider, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    // Qt measures arcs in sixteenths of a degree: a share of 0.75 is 270 degrees, a span of 4320,
    // made negative to run clockwise.
    const qreal share = progress(m_entries);
    if (share > 0) {
        painter.setPen(QPen(c.green, 4, Qt::SolidLine, Qt::RoundCap));
        // From 12 o'clock clockwise: Qt counts angles anticlockwise from 3 o'clock.
        painter.drawArc(ring, 90 * 16, -int(std::round(share * 360 * 16)));
    }
}

// A first person who is done gets both parts. When neither applies, as for a done entry without a
// time further down, the result is empty and the list adds no second line.
QString WritingOrderList::detailLine(int position, const WritingOrderEntry &entry)
{
    QStringList parts;
    if (position == 1)
        parts << QStringLiteral("beginnt");
    if (entry.state == WritingOrderState::Done && entry.completedAt)
        parts << QStringLiteral("fertig am ") + formatTimestamp(*entry.completedAt);
    return parts.join(QStringLiteral(" · "));
}

WritingOrderList::WritingOrderList(const QList<WritingOrderEntry> &entries, qint64 viewerId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("writing-order-list"));
    const DesignTokens &t = DesignTokens::of();
    const WidgetColors &c = widgetColors();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (entries.isEmpty()) {
        auto *empty = orderLabel(QStringLiteral("Noch niemand in der Schreibreihenfolge."),
                                 t.textStyle(TextRole::BodyMedium).font(), c.ink, this);
        empty->setWordWrap(true);
        // Rows bring their own padding, so the layout has none; the lone notice needs it here.
        layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceL);
        layout->addWidget(empty);
        return;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const WritingOrderEntry &entry = entries.at(i);
        const bool viewer = entry.userId == viewerId;
        const bool current = entry.state == WritingOrderState::Current;
        // The current writer's colour wins over the viewer's, so a viewer whose turn it is gets
        // the pale blue row. Other rows pass an invalid colour, which OrderRow does not fill.
        auto *row = new OrderRow(current ? c.paleBlue : viewer ? c.viewerRow : QColor(), this);
        row->setObjectName(QStringLiteral("order-entry-%1").arg(entry.userId));
        row->setMinimumHeight(DesignTokens::kTouchTarget);
        row->setAccessibleName(RotationWheel::entryLabel(i + 1, entry, viewer));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceM,
                                      kOrderEntryBottomPadding);
        rowLayout->setSpacing(0);

        auto *position = orderLabel(QStringLiteral("%1.").arg(i + 1), t.textStyle(TextRole::LabelSmall).font(), c.grey, row);
        // A fixed width lines up the avatars whether the number has one digit or two.
        position->setFixedWidth(26);
        rowLayout->addWidget(position);
        rowLayout->addWidget(new AvatarInitials(entry.name, 28, std::nullopt, current, row));
        rowLayout->addSpacing(DesignTokens::kSpaceSM);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new OrderNameLabel(entry.name + (viewer ? QStringLiteral(" (du)") : QString()),
                                        roleFont(TextRole::BodyMedium, 13, 600), c.ink, row);
        name->setObjectName(QStringLiteral("order-entry-name"));
        texts->addWidget(name);
        const QString detail = detailLine(i + 1, entry);
        if (!detail.isEmpty()) {
            auto *line = orderLabel(detail, t.textStyle(TextRole::BodySmall).font(), c.slate, row);
            line->setObjectName(QStringLiteral("order-entry-detail"));
            texts->addWidget(line);
        }
        // The stretch gives the texts all the width left by the other parts, which is the width
        // OrderNameLabel shortens the name to.
        rowLayout->addLayout(texts, 1);
        if (QWidget *tag = writingStateTag(entry.state, row)) {
            rowLayout->addSpacing(DesignTokens::kSpaceS);
            tag->setObjectName(QStringLiteral("order-entry-state"));
            rowLayout->addWidget(tag, 0, Qt::AlignVCenter);
        }
        layout->addWidget(row);
    }
}

WritingOrderView::WritingOrderView(const QList<WritingOrderEntry> &entries, qint64 viewerId,
                                   std::optional<QString> groupName, bool wheel, qreal wheelSize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("writing-order-view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // groupName and wheelSize matter only for the wheel; the list shows neither.
    if (wheel)
        layout->addWidget(new RotationWheel(entries, viewerId, std::move(groupName), wheelSize, this));
    else
        layout->addWidget(new WritingOrderList(entries, viewerId, this));
}
