/*
 * Shows a station's change log as key figures, a filter bar and a table with day headings.
 * LogStationFilters gets its state through setState() and reports the user's choices through the
 * callbacks it was given; it doesn't filter the changes itself. LogStationTable passes its changes
 * to a model that flattens them into day and change rows, which the delegate then measures and
 * paints. Header, row height and painting all take their columns from LogTableColumns::of(), which
 * keeps the edges aligned and the measured line breaks equal to the painted ones. The
 * before-and-after items are built on first use and kept in the model until the next setChanges().
 */
#include "features/activity/widgets/log_station_view.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "features/activity/widgets/log_view_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const LogViewColors &stationColors()
{
    return logViewColors();
}

// The key becomes the tile's object name, and with "-value" appended that of the figure, so both
// can be found by name.
QWidget *kpiTile(const QString &label, const QString &value, const QColor &valueColor, const QString &key,
                 QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(key);
    setThemeVariant(tile, ThemeVariant::Card);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceML,
                               DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *caption = new ElidedTextLabel(label, tile);
    caption->setFont(logFont(12, QFont::Normal));
    // Starting from the caption's own palette changes the text colour and leaves its other roles
    // as they are.
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, DesignTokens::of().textSecondary());
    caption->setPalette(palette);
    column->addWidget(caption);
    auto *figure = logLabel(value, 22, QFont::Bold, valueColor, tile);
    figure->setWordWrap(false);
    figure->setObjectName(key + u"-value"_s);
    column->addWidget(figure);
    return tile;
}

constexpr qreal kDayHeight = 32;
// Counted twice in a row's height, above and below the before-and-after text.
constexpr qreal kRowPaddingV = 10;
constexpr qreal kMinRowHeight = 56;
constexpr qreal kLineFont = 12.5;
constexpr qreal kAvatar = 28;

QFont tableHeaderFont()
{
    return logFont(11, QFont::Bold);
}

} // namespace

// The order of the checks decides: a refusal hides the kind, so a rejected vacation reads
// "Abgelehnt" even if it has an account label. After that, time off and vacation prefer the
// account's label over their fixed word, and the remaining kinds use their enum label.
QString logKindShort(const PlanChange &change)
{
    if (change.status == PlanChangeStatus::Rejected)
        return QStringLiteral("Abgelehnt");
    // True only when timeOff is present, which is why the branches below may dereference it
    // without another check.
    const bool labelled = change.timeOff && !change.timeOff->accountLabel.isEmpty();
    if (change.kind == PlanChangeKind::TimeOff)
        return labelled ? change.timeOff->accountLabel : QStringLiteral("NG");
    if (change.kind == PlanChangeKind::Vacation)
        return labelled ? change.timeOff->accountLabel : QStringLiteral("Urlaub");
    return enumLabel(change.kind);
}

// --- LogKpis

LogKpis::LogKpis(const PlanChangeStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"log-kpis"_s);
    const QColor dark = stationColors().figureText;
    auto *row = new QHBoxLayout(this);
    // The four tiles get the same stretch factor, so spare width is shared out evenly between
    // them.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(kpiTile(u"Änderungen"_s, QString::number(stats.changes), dark, u"log-kpi-changes"_s, this), 1);
    row->addWidget(kpiTile(u"Mitarbeiter betroffen"_s, QString::number(stats.people), dark, u"log-kpi-people"_s, this),
                   1);
    row->addWidget(kpiTile(u"Nach der Freigabe"_s, QString::number(stats.afterRelease),
                           afterReleaseColor(stats.afterRelease), u"log-kpi-after-release"_s, this),
                   1);
    row->addWidget(kpiTile(u"Stunden gesamt"_s, logDelta(stats.deltaMinutes), hoursColor(stats.deltaMinutes),
                           u"log-kpi-hours"_s, this),
                   1);
}

QColor LogKpis::afterReleaseColor(qint64 count)
{
    return count >= 1 ? stationColors().figureAmber : stationColors().figureText;
}

// Works on whole minutes, so the three cases leave no gap: 90 is green, -30 is red and 0 keeps the
// plain figure colour.
QColor LogKpis::hoursColor(qint64 deltaMinutes)
{
    if (deltaMinutes >= 1)
        return stationColors().figureGreen;
    if (deltaMinutes < 0)
        return stationColors().figureRed;
    return stationColors().figureText;
}

// --- LogStationFilters

LogStationFilters::LogStationFilters(LogStationFilterActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(u"log-station-filters"_s);
    const DesignTokens &tokens = DesignTokens::of();
    // The flow layout moves chips that don't fit onto a further line, so the bar grows in height
    // instead of demanding width.
    auto *flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);

    m_person = new ContentButton(this);
    m_person->setObjectName(u"log-person-menu"_s);
    m_person->setToolTip(u"Mitarbeiter filtern"_s);
    m_person->setCursor(Qt::PointingHandCursor);
    // Caps the button when a name is long; the label inside takes the stretch and shortens its
    // text.
    m_person->setMaximumWidth(320);
    auto *face = new QHBoxLayout(m_person);
    face->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXs, DesignTokens::kSpaceXsS,
                             DesignTokens::kSpaceXs);
    face->setSpacing(DesignTokens::kSpaceXsS);
    face->addWidget(iconLabel(Icon::Person, tokens.textSecondary(), 18, m_person));
    // Button text and chip texts start empty; setState() fills them, so it has to run before the
    // bar shows anything useful.
    auto *text = new ElidedTextLabel(QString(), m_person);
    text->setObjectName(u"log-person-menu-text"_s);
    text->setFont(logFont(13, QFont::DemiBold));
    m_personText = text;
    face->addWidget(text, 1);
    face->addWidget(iconLabel(Icon::ArrowDropDown, tokens.textSecondary(), 20, m_person));
    connect(m_person, &QPushButton::clicked, this, &LogStationFilters::openPersonMenu);
    flow->addWidget(m_person);

    // The entry without a value is the "Alle" chip and must stay first: setState() and chip() find
    // a kind's chip at its position in LogKindFilter::values() plus one.
    QList<std::optional<LogKindFilter>> kinds{std::nullopt};
    for (const LogKindFilter kind : LogKindFilter::values())
        kinds << kind;
    for (const std::optional<LogKindFilter> &kind : kinds) {
        auto *chip = new ChoiceChip(QString(), this);
        chip->setObjectName(kind ? u"log-kind-chip-%1"_s.arg(int(kind->value())) : u"log-kind-chip-all"_s);
        // The signal is clicked, which setChecked() doesn't emit, so neither this loop nor
        // setState() can set off the callback.
        connect(chip, &QAbstractButton::clicked, this, [this, chip, kind] {
            // A second tap on the selected chip keeps it selected.
            for (ChoiceChip *other : std::as_const(m_chips))
                other->setChecked(other == chip);
            if (m_actions.setKind)
                m_actions.setKind(kind);
        });
        m_chips << chip;
        flow->addWidget(chip);
    }

    m_afterRelease = new QCheckBox(u"Nur nach der Freigabe"_s, this);
    m_afterRelease->setObjectName(u"log-after-release-only"_s);
    m_afterRelease->setCursor(Qt::PointingHandCursor);
    // stateChanged also fires when setState() sets the box from code. Without the m_updating
    // check, that would be reported back as if the user had clicked.
    connect(m_afterRelease, &QCheckBox::stateChanged, this, [this](int state) {
        if (!m_updating && m_actions.setAfterReleaseOnly)
            m_actions.setAfterReleaseOnly(state == Qt::Checked);
    });
    flow->addWidget(m_afterRelease);
}

QString LogStationFilters::personFace(const QList<std::pair<ActivityPerson, int>> &people, int total,
                                      std::optional<qint64> selected)
{
    // A selected id that isn't among the people falls through to the "Alle" text with the total,
    // so the button never shows an empty name.
    if (selected) {
        for (const auto &[person, count] : people) {
            if (person.id == *selected)
                return u"Mitarbeiter: "_s + person.displayName;
        }
    }
    return u"Mitarbeiter: Alle ("_s + QString::number(total) + u')';
}

void LogStationFilters::setState(const QList<PlanChange> &changes, const LogStationFilter &filter)
{
    // Stays set until the end of the method, because the checkbox below emits its signal from
    // within setChecked().
    m_updating = true;
    // People and total come from the whole list passed in, regardless of the filter. Both are kept
    // because the person menu is only built when it is opened.
    m_people = logPeople(changes);
    m_total = int(changes.size());
    m_selectedPerson = filter.personId;
    const QString face = personFace(m_people, m_total, filter.personId);
    m_personText->setFullText(face);
    m_person->setAccessibleName(face);
    stylePerson(filter.personId.has_value());

    const LogKindCounts counts = logKindCounts(changes, filter);
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        ChoiceChip *chip = m_chips.at(i);
        // Undoes the constructor's order: chip 0 has no kind, and chip 3 belongs to
        // values().at(2).
        const std::optional<LogKindFilter> kind =
            i == 0 ? std::nullopt : std::optional<LogKindFilter>(LogKindFilter::values().at(i - 1));
        // Two empty optionals compare equal, so "Alle" is selected exactly when the filter has no
        // kind.
        const bool selected = filter.kind == kind;
        const int count = counts.count(kind);
        chip->setText((kind ? kind->label() : u"Alle"_s) + u' ' + QString::number(count));
        chip->setChecked(selected);
        // Only the Changed chip can disappear, and only at a count of 0. While selected it stays,
        // so that the active filter remains visible and can be left again. The other chips stay
        // even at 0.
        const bool hidden = kind == LogKindFilter(LogKindFilter::Changed) && count == 0 && !selected;
        chip->setVisible(!hidden);
        // The count changes the width of the text, so the flow layout is told to place the chips
        // anew.
        chip->updateGeometry();
    }
    m_afterRelease->setChecked(filter.afterReleaseOnly);
    m_updating = false;
}

// Gives null for a chip that setState() has hidden as well as for an index outside the list.
// isHidden() looks at the chip's own flag, so a chip is still found while the window around it
// isn't on screen.
ChoiceChip *LogStationFilters::chip(std::optional<LogKindFilter> kind) const
{
    const qsizetype index = kind ? LogKindFilter::values().indexOf(*kind) + 1 : 0;
    ChoiceChip *chip = m_chips.value(index);
    return chip && !chip->isHidden() ? chip : nullptr;
}

// The sheet's minimum height of 30 plus two border lines of 1 makes 32, twice the radius of 16,
// which gives fully round ends.
void LogStationFilters::stylePerson(bool highlighted)
{
    m_personHighlighted = highlighted;
    const DesignTokens &tokens = DesignTokens::of();
    const QColor fill = highlighted ? stationColors().personActiveFill : tokens.canvas();
    const QColor border = highlighted ? stationColors().personActiveBorder : tokens.border();
    const QColor text = highlighted ? stationColors().personActiveText : tokens.textPrimary();
    // Own sheet: a pill-shaped menu button in the log's colours, its height in the sheet.
    m_person->setStyleSheet(u"#log-person-menu { background: %1; border: 1px solid %2; border-radius: 16px; "
                            "min-height: 30px; padding: 0; }"_s.arg(fill.name(), border.name()));
    // The sheet's selector matches the button by name and not the label inside it, so the label
    // gets its colour through the palette.
    QPalette palette = m_personText->palette();
    palette.setColor(QPalette::WindowText, text);
    m_personText->setPalette(palette);
}

// The menu is built from the state of the last setState() and belongs to the given parent. Whoever
// calls this decides how it is shown and when it is deleted.
QMenu *LogStationFilters::buildPersonMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"log-person-menu-list"_s);
    // -1 stands for "Alle" inside the menu, since an action's data holds a plain number here. The
    // triggered handler turns it back into an empty optional, so -1 must not be a real person's
    // id.
    const qint64 current = m_selectedPerson.value_or(-1);
    const auto addEntry = [this, menu, current](const QString &text, qint64 value) {
        QAction *action = menu->addAction(text);
        // A click toggles the action's own tick, but openPersonMenu() builds a new menu each time,
        // so the ticks follow the filter that was last set.
        action->setCheckable(true);
        action->setChecked(value == current);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] {
            if (m_actions.setPerson)
                m_actions.setPerson(value == -1 ? std::nullopt : std::optional<qint64>(value));
        });
    };
    addEntry(u"Alle ("_s + QString::number(m_total) + u')', -1);
    for (const auto &[person, count] : m_people)
        addEntry(person.displayName + u" ("_s + QString::number(count) + u')', person.id);
    return menu;
}

void LogStationFilters::openPersonMenu()
{
    QMenu *menu = buildPersonMenu(this);
    // popup() returns at once, so the menu has to outlive this call. Without the attribute, each
    // opened menu would stay a child of this widget until the widget itself is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_person->mapToGlobal(QPoint(0, m_person->height() + 2)));
}

// --- Table layout

LogTableColumns LogTableColumns::of(qreal width)
{
    // Works from the left up to the before-and-after column, which takes whatever the fixed
    // columns leave. In lineWidth the separate kGap terms cancel out, leaving width - c.line -
    // fixedRight, so the actor column ends exactly kPadding before the right edge. Below the floor
    // of 80 that no longer holds and the right-hand columns move past the width, which is why
    // callers don't go under kMinimumWidth.
    LogTableColumns c;
    c.person = kPadding;
    c.kind = c.person + kPerson + kGap;
    c.line = c.kind + kKind + kGap;
    const qreal fixedRight = kHours + kGap + kActor + kGap + kPadding;
    c.lineWidth = std::max<qreal>(80, width - c.line - kGap - fixedRight + kGap);
    c.hours = c.line + c.lineWidth + kGap;
    c.actor = c.hours + kHours + kGap;
    return c;
}

// --- LogStationTableModel

LogStationTableModel::LogStationTableModel(QObject *parent) : QAbstractListModel(parent) {}

// Starts a new day whenever the date differs from that of the change before it, so the list has to
// arrive grouped by date; a day that comes back later gets a second heading. Two changes on one
// day and one on the next give five rows: day, change 0, change 1, day, change 2.
void LogStationTableModel::setChanges(QList<PlanChange> changes)
{
    beginResetModel();
    m_changes = std::move(changes);
    // The cache is keyed by position in m_changes, so old entries would describe the wrong changes
    // after a swap of the list.
    m_lineItems.clear();
    m_rows.clear();
    // Enough for the worst case, in which each change has a day of its own.
    m_rows.reserve(m_changes.size() * 2);
    QDate lastDay;
    for (int i = 0; i < m_changes.size(); ++i) {
        const QDate day = m_changes.at(i).date;
        // The empty check makes sure the first change gets a heading even if its date is invalid
        // and therefore equal to the default lastDay.
        const bool newDay = m_rows.isEmpty() || day != lastDay;
        if (newDay) {
            // A day row has no change, hence the -1. Check the row's kind before using its index
            // in changes().
            m_rows.append(Row{RowKind::Day, day, -1, false});
            lastDay = day;
        }
        // The flag marks the change right below a heading; the delegate then leaves out the
        // divider, as the day band already draws a line there.
        m_rows.append(Row{RowKind::Change, day, i, newDay});
    }
    endResetModel();
}

// The items are built the first time a row is measured or painted and reused for later layouts.
// Treat the reference as short-lived, because setChanges() empties the cache. The index counts
// changes, not table rows.
const QList<LogLineItem> &LogStationTableModel::lineItems(int change) const
{
    auto it = m_lineItems.find(change);
    if (it == m_lineItems.end())
        it = m_lineItems.insert(change, logChangeLineItems(m_changes.at(change)));
    return *it;
}

QString LogStationTableModel::dayHeading(const QDate &day)
{
    return (weekdayShortName(day.dayOfWeek()) + u' ' + formatDayMonth(day)).toUpper();
}

int LogStationTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LogStationTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == KindRole)
        return int(row.kind);
    // Both roles give the same text, a day's heading or a change's facts joined by commas. The
    // delegate doesn't paint from it but reads the row and the change directly.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (row.kind == RowKind::Day)
            return dayHeading(row.day);
        const PlanChange &change = m_changes.at(row.change);
        QStringList parts{change.user.displayName, logKindShort(change), logCardTitle(change)};
        // A change without a pill leaves the part out, so no empty entry ends up between two
        // commas.
        if (const auto pill = logPill(change))
            parts << pill->text;
        parts << logActorName(change.actor, {.withRole = false}) << logMoment(change.at);
        return parts.join(u", "_s);
    }
    return {};
}

// --- LogStationTableDelegate

qreal LogStationTableDelegate::dayHeight()
{
    return kDayHeight;
}

qreal LogStationTableDelegate::rowHeight(const LogStationTableModel &model, int change, qreal width)
{
    const LogTableColumns columns = LogTableColumns::of(width);
    const LogLineLayout line = LogLineLayout::of(model.lineItems(change), kLineFont, columns.lineWidth);
    return std::max(kMinRowHeight, std::ceil(line.size.height()) + 2 * kRowPaddingV);
}

QSize LogStationTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const LogStationTableModel *>(index.model());
    qreal available = option.rect.width();
    // The viewport's width leaves out the vertical scroll bar and is preferred to the option's
    // rectangle, which serves only when no item view is given.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        available = view->viewport()->width();
    const qreal width = std::max<qreal>(LogTableColumns::kMinimumWidth, available);
    // A model of another type, including a proxy around this one, gets the minimum height here and
    // is not painted at all in paint().
    if (!model)
        return {int(width), int(kMinRowHeight)};
    const LogStationTableModel::Row &row = model->row(index.row());
    if (row.kind == LogStationTableModel::RowKind::Day)
        return {int(width), int(kDayHeight)};
    return {int(width), int(rowHeight(*model, row.change, width))};
}

namespace {

// The change's kind on its colour's tint, the icon in the colour; a refused change in the deleted grey.
PillData kindPillData(const PlanChange &change)
{
    const QColor kindColor = logKindColor(change.kind);
    QColor tint = kindColor;
    tint.setAlphaF(0.12);
    // Only the text turns grey. Icon and tint keep the kind's colour, so a refused swap can still
    // be told from a refused vacation although both read "Abgelehnt".
    const bool rejected = change.status == PlanChangeStatus::Rejected;
    return {.text = logKindShort(change),
            .tone = {.fill = tint,
                     .text = rejected ? DesignTokens::of().log().deletedText : DesignTokens::of().textPrimary(),
                     .icon = kindColor},
            .icon = logKindIcon(change.kind),
            .metrics = PillMetrics{.role = TextRole::BodySmall,
                                   .fontSize = 12,
                                   .weight = QFont::DemiBold,
                                   .padX = 10,
                                   .height = 24,
                                   .iconSize = 14,
                                   .gap = 4,
                                   .padStart = 8,
                                   .tabular = true}};
}

// The header: painted labels at the rows' column edges (the rows' width,
// without the list's scroll bar).
class LogTableHeader final : public QWidget {
public:
    using QWidget::QWidget;
    // Set after the list has been created. While it is null, before that or once the list is gone,
    // the header falls back on its own width.
    QPointer<QListView> rows;
    [[nodiscard]] QSize sizeHint() const override { return {int(LogTableColumns::kMinimumWidth), 36}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Has to be the same width that sizeHint() uses for the rows, otherwise the labels drift
        // away from their columns as soon as the scroll bar takes up space.
        const qreal rowWidth = rows ? std::max<qreal>(LogTableColumns::kMinimumWidth, rows->viewport()->width())
                                    : width();
        const LogTableColumns c = LogTableColumns::of(rowWidth);
        const QFont font = tableHeaderFont();
        const QColor color = stationColors().headerText;
        const qreal h = height();
        paintElidedLine(painter, QRectF(c.person, 0, LogTableColumns::kPerson, h), u"MITARBEITER"_s, font, color);
        paintElidedLine(painter, QRectF(c.kind, 0, LogTableColumns::kKind, h), u"ÄNDERUNG"_s, font, color);
        paintElidedLine(painter, QRectF(c.line, 0, c.lineWidth, h), u"VORHER → JETZT"_s, font, color);
        // drawText() uses the painter's font and pen, so both are set here. This label is drawn
        // directly because it is right-aligned, like the hours in the rows below it.
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(c.hours, 0, LogTableColumns::kHours, h), Qt::AlignRight | Qt::AlignVCenter,
                         u"STUNDEN"_s);
        paintElidedLine(painter, QRectF(c.actor, 0, rowWidth - c.actor - LogTableColumns::kPadding, h),
                        u"GEÄNDERT VON · AM"_s, font, color);
    }
};

} // namespace

// Paints from back to front: hover tint and divider, then the columns, and the focus ring last.
// The painter is shared with the other rows, so both ways out after save() have to restore it.
void LogStationTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto *model = qobject_cast<const LogStationTableModel *>(index.model());
    if (!model)
        return;
    const DesignTokens &tokens = DesignTokens::of();
    const LogViewColors &c = stationColors();
    const LogStationTableModel::Row &row = model->row(index.row());
    const QRectF rect(option.rect);
    painter->save();
    // Day rows end here, before row.change is used: it is -1 for them.
    if (row.kind == LogStationTableModel::RowKind::Day) {
        painter->fillRect(rect, c.dayBandFill);
        painter->fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), c.dayBandLine);
        // The bottom of a QRectF is top plus height, so this line lies on the first pixel of the
        // change row below, which draws no divider of its own there.
        painter->fillRect(QRectF(rect.left(), rect.bottom(), rect.width(), 1), c.dayBandLine);
        paintElidedLine(*painter,
                        QRectF(rect.left() + LogTableColumns::kPadding, rect.top(),
                               rect.width() - 2 * LogTableColumns::kPadding, rect.height()),
                        LogStationTableModel::dayHeading(row.day), tableHeaderFont(), c.headerText);
        painter->restore();
        return;
    }
    const PlanChange &change = model->changes().at(row.change);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(rect, tokens.hoverOverlay());
    if (!row.firstOfDay)
        painter->fillRect(QRectF(rect.left() + LogTableColumns::kPadding, rect.top(),
                                 rect.width() - 2 * LogTableColumns::kPadding, 1),
                          c.rowDivider);
    // Columns are counted from 0, so each x position below adds the row's left edge.
    const LogTableColumns col = LogTableColumns::of(rect.width());
    const qreal x = rect.left();
    const qreal midY = rect.center().y();

    // Person
    const QRectF avatar(x + col.person, midY - kAvatar / 2, kAvatar, kAvatar);
    AvatarInitials::paint(*painter, avatar, change.user.displayName);
    const QFont nameFont = logFont(13, QFont::DemiBold);
    // The name gets what the avatar and the gap of 8 leave of the person column.
    paintElidedLine(*painter,
                    QRectF(avatar.right() + 8, rect.top(), LogTableColumns::kPerson - kAvatar - 8, rect.height()),
                    change.user.displayName, nameFont, tokens.textPrimary());

    // Kind pill, cut at its column
    {
        const PillData pill = kindPillData(change);
        const QSizeF size = pill.measure();
        // A long account label would make the pill wider than its column, so its width is limited
        // to keep it out of the before-and-after text.
        pill.paint(*painter, QRectF(x + col.kind, midY - size.height() / 2,
                                    std::min<qreal>(LogTableColumns::kKind, size.width()), size.height()));
    }

    // Before and after
    {
        // The layout is made again for each paint; only the items come from the model's cache. The
        // block is then centred on the row.
        const LogLineLayout line = LogLineLayout::of(model->lineItems(row.change), kLineFont, col.lineWidth);
        line.paint(*painter, QPointF(x + col.line, midY - line.size.height() / 2));
    }

    // Hours
    if (const auto pill = logPill(change)) {
        const QFont font = logFont(13, QFont::Bold);
        painter->setFont(font);
        painter->setPen(logToneColors(pill->tone).text);
        painter->drawText(QRectF(x + col.hours, rect.top(), LogTableColumns::kHours, rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, pill->text);
    }

    // Changed by and when
    {
        const QFont nameFontActor = logFont(13, QFont::Normal);
        const QFont small = logFont(11.5, QFont::Normal);
        const qreal nameHeight = std::ceil(QFontMetricsF(nameFontActor).height());
        const qreal smallHeight = std::ceil(QFontMetricsF(small).height());
        // Name and moment are centred as one block. With heights of 17 and 14 the block is 17 + 2
        // + 14 = 33 high and starts 16.5 above the middle.
        const qreal top = midY - (nameHeight + 2 + smallHeight) / 2;
        const qreal width = rect.right() - LogTableColumns::kPadding - (x + col.actor);
        paintElidedLine(*painter, QRectF(x + col.actor, top, width, nameHeight),
                        logActorName(change.actor, {.withRole = false}), nameFontActor, tokens.textPrimary());
        const QString moment = logMoment(change.at);
        const QRectF momentRect(x + col.actor, top + nameHeight + 2, width, smallHeight);
        paintElidedLine(*painter, momentRect, moment, small, tokens.textSecondary());
        if (change.afterRelease) {
            const PillData tag = logAfterReleaseTagData();
            const QSizeF size = tag.measure();
            const qreal left = momentRect.left() + QFontMetricsF(small).horizontalAdvance(moment) + 6;
            // The tag is painted whole or not at all. If the column runs from 600 to 760 and the
            // moment is 90 wide, the tag starts at 696: one 64 wide ends at 760 and is shown, one
            // 66 wide would end at 762 and is left out. The extra 1 absorbs rounding.
            if (left + size.width() <= momentRect.right() + 1)
                tag.paint(*painter, QRectF(QPointF(left, momentRect.center().y() - size.height() / 2), size));
        }
    }
    if (option.state & QStyle::State_HasFocus)
        paintFocusRing(*painter, rect.adjusted(1, 1, -1, -1), DesignTokens::kRadiusSmall);
    painter->restore();
}

// --- LogStationTable

LogStationTable::LogStationTable(std::function<void(const PlanChange &)> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_model(new LogStationTableModel(this))
{
    // The card holds a scroll area for sideways movement, and in it a sheet with header and list.
    // Header and rows therefore move sideways together, while the list alone scrolls up and down
    // under a header that stays in place.
    setObjectName(u"log-station-table"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *card = new QFrame(this);
    card->setObjectName(u"logStationTableCard"_s);
    setThemeVariant(card, ThemeVariant::Card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                   DesignTokens::kLineWidth);
    outer->addWidget(card);

    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    m_sheet = new QWidget;
    m_sheet->setObjectName(u"log-station-table-sheet"_s);
    // Below this width the sheet stops shrinking and the outer scroll area shows its horizontal
    // bar.
    m_sheet->setMinimumWidth(int(LogTableColumns::kMinimumWidth));
    auto *column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new LogTableHeader(m_sheet);
    head->setObjectName(u"log-station-table-header"_s);
    head->setFixedHeight(36);
    column->addWidget(head);

    m_view = new QListView(m_sheet);
    m_view->setObjectName(u"log-station-table-rows"_s);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new LogStationTableDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights depend on the width because the before-and-after text wraps, so a resize has to
    // lay the rows out again.
    m_view->setResizeMode(QListView::Adjust);
    // Lays out 200 rows at a time and lets events through in between, so a long log doesn't block
    // the window while its rows are measured.
    m_view->setLayoutMode(QListView::Batched);
    m_view->setBatchSize(200);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse tracking and the hover attribute make the view follow the pointer without a pressed
    // button; the delegate's hover tint depends on it.
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->viewport()->setCursor(Qt::PointingHandCursor);
    m_view->setAccessibleName(u"Änderungen der Station"_s);
    column->addWidget(m_view, 1);
    head->rows = m_view;
    // The rows narrow when their scroll bar comes: the header follows.
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, head, [head] { head->update(); });
    // One handler for mouse, keyboard and accessibility. Day rows are ignored, and so is
    // everything while no callback is set.
    const auto tap = [this](const QModelIndex &index) {
        if (!index.isValid() || !m_onTap)
            return;
        const LogStationTableModel::Row &row = m_model->row(index.row());
        if (row.kind == LogStationTableModel::RowKind::Change)
            m_onTap(m_model->changes().at(row.change));
    };
    connect(m_view, &QListView::clicked, this, tap);
    connect(m_view, &QListView::activated, this, tap);
    LogStationTableModel *model = m_model;
    exposeListRows(m_view, {.kind = [model](const QModelIndex &index) {
                                return model->row(index.row()).kind == LogStationTableModel::RowKind::Day
                                           ? ListRowKind::Heading
                                           : ListRowKind::Item;
                            },
                            .opens = {},
                            .open = tap,
                            .selected = {}});

    m_sideways = new QScrollArea(card);
    m_sideways->setObjectName(u"log-station-table-scroll"_s);
    m_sideways->setFrameShape(QFrame::NoFrame);
    // The sheet fills the area while there is room and keeps its minimum width when there isn't.
    m_sideways->setWidgetResizable(true);
    m_sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Keeps Tab from stopping at the scroll area, so keyboard focus goes to the list inside.
    m_sideways->setFocusPolicy(Qt::NoFocus);
    m_sideways->setWidget(m_sheet);
    m_sideways->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the sheet's background filling on; otherwise the
    // sheet would cover the card's own background.
    m_sheet->setAutoFillBackground(false);
    cardLayout->addWidget(m_sideways);
}

void LogStationTable::setChanges(QList<PlanChange> changes)
{
    // This resets the model, so the view drops its current row and a keyboard user starts afresh
    // in the new list.
    m_model->setChanges(std::move(changes));
}
