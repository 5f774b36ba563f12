/*
 * Shows what the rule check found in a month plan, as a row of severity badges and as a filterable
 * list grouped by person or by day. In the list view, a provider change, a toggled chip or a new
 * grouping leads to rebuild(), which hands the plan's state to the async view. For a plan, that
 * view calls showFindings(), which filters, groups and flattens the findings into rows for a model
 * that a delegate paints. The opening coroutine puts the view into an overlay and waits; a chosen
 * finding ends the overlay and becomes the coroutine's result.
 */
#include "features/plan/widgets/plan_findings.h"

#include "core/format/formatters.h"
#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/models/wire_enum.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/finding_cards.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_palette.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/editor_frame.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kValidationChipGap = 8;
constexpr int kPlanFindingsWidth = 760;
constexpr qreal kPlanFindingsHeightShare = 0.85;
constexpr int kHeaderHeight = 40;
constexpr int kAvatarSize = 26;
// Gives the order of the filter chips and the full starting filter. A severity left out here would
// have no chip and would be filtered out of the unfiltered view too.
constexpr std::array kSeverities{Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info};
constexpr int kCutCueWidth = 32;

// The mark on a cut edge of the compact chip row: the chips fade out under it
// and an arrow points to what lies beyond, so a cut chip reads as more to come.
class ChipRowCutCue final : public QWidget {
public:
    // Starts hidden, because refreshCutCues() decides when a side is cut. Mouse events pass
    // through, so the chip underneath can still be clicked.
    ChipRowCutCue(bool after, QWidget *parent) : QWidget(parent), m_after(after)
    {
        setObjectName(after ? u"chips-cut-after"_s : u"chips-cut-before"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const DesignTokens &t = DesignTokens::of(this);
        const QColor base = t.pageBackground();
        // The same colour with zero alpha, so the fade changes in opacity and not in hue.
        QColor clear = base;
        clear.setAlpha(0);
        // The gradient runs from the inner side to the outer edge, so its direction flips with
        // m_after. It reaches the full page colour halfway: at a width of 32 the outer 16 pixels
        // cover the chips behind the arrow.
        QLinearGradient fade(QPointF(m_after ? 0 : width(), 0), QPointF(m_after ? width() : 0, 0));
        fade.setColorAt(0, clear);
        fade.setColorAt(0.5, base);
        fade.setColorAt(1, base);
        painter.fillRect(rect(), fade);
        const qreal icon = DesignTokens::kIconM;
        const QRectF box(m_after ? width() - icon : 0, (height() - icon) / 2.0, icon, icon);
        paintIcon(painter, box, m_after ? Icon::ChevronRight : Icon::ChevronLeft, t.textSecondary());
    }

private:
    bool m_after;
};

// -- The filter chips

class SeverityFilterChip final : public QAbstractButton {
public:
    // The count is the one before filtering, so a chip that is switched off still tells how many
    // findings it hides. A click flips Qt's checked state and then calls onTap; the lasting state
    // is the view's filter, from which showFindings() builds new chips.
    SeverityFilterChip(Severity severity, int count, bool selected, std::function<void()> onTap, QWidget *parent)
        : QAbstractButton(parent), m_severity(severity), m_count(count)
    {
        setObjectName(u"filter-"_s + wireValue(severity));
        setText(SeverityBadge::badgeText(severity, count));
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(text());
        exposeAsSelectable(this, SelectableRole::Button);
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // Measured from the badge in both states, so a chip keeps its size when it is switched
        // off. Fractions round up, so 61.2 becomes 62 and the text is not cut.
        const QSizeF badge = SeverityBadge::measure(m_severity, m_count, false);
        return {int(std::ceil(badge.width())), int(std::ceil(badge.height()))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            SeverityBadge::paint(painter, QRectF(rect()), m_severity, m_count, false);
        } else {
            const ReviewColors &c = DesignTokens::of().review();
            DesignTokens::of().cardDecoration(widgetColors().white, c.chipOffBorder, 6).paint(painter, QRectF(rect()));
            QFont font = painter.font();
            font.setPixelSize(13);
            painter.setFont(font);
            painter.setPen(c.chipOffText);
            painter.drawText(rect(), Qt::AlignCenter, text());
        }
        paintFocusRing(painter, *this, 6);
    }

private:
    Severity m_severity;
    int m_count;
};

// -- The list: group headers and finding tiles, painted, no widget per row

// Asks for far more height than it gets: the dialog grows to its limit.
class FindingsList final : public QListView {
public:
    using QListView::QListView;
    [[nodiscard]] QSize sizeHint() const override { return {kPlanFindingsWidth, 4000}; }
};

// One line of the flat list. group is an index into the group list handed to the model in the same
// call, so rows and groups must not be mixed between two rebuilds.
struct FindingRow {
    int group = 0;
    std::optional<Finding> finding;  // none for the group's header
    // Filled when grouping by day, where the header does not name the person.
    std::optional<QString> personName;
    // Set when grouping by person, where the header does not name the day.
    bool showDate = false;
};

// One gives "1 Befund"; other counts take the plural, as in "5 Befunde".
QString headerCount(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" Befund"_s : u" Befunde"_s);
}

} // namespace

// A flat list in which headers and findings are rows of equal standing. Both lists change together
// in setRows(), which keeps the group index of each row valid.
class FindingRowsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    enum Role { FindingRole = Qt::UserRole + 1, HeaderRole };

    void setRows(QList<FindingGroup> groups, QList<FindingRow> rows)
    {
        // The reset makes views drop their old indexes. Both lists have to be replaced inside it,
        // or a repaint could pair a new row with an old group.
        beginResetModel();
        m_groups = std::move(groups);
        m_rows = std::move(rows);
        endResetModel();
    }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat model has no children, so a valid parent reports zero rows.
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    // Supplies the texts for display and accessibility; the delegate paints from row() and group()
    // instead. A header reads like "Plan und Tage, Ohne Personenbezug, 3 Befunde", a finding like
    // its severity label, a colon and its title.
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const FindingRow &row = m_rows.at(index.row());
        if (role == HeaderRole)
            return !row.finding.has_value();
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            if (!row.finding) {
                const FindingGroup &group = m_groups.at(row.group);
                return group.title + (group.subtitle ? u", "_s + *group.subtitle : QString()) + u", "_s
                    + headerCount(group.findings.size());
            }
            return enumLabel(row.finding->severity) + u": "_s + row.finding->title;
        }
        if (role == Qt::AccessibleDescriptionRole && row.finding)
            return row.finding->message;
        return {};
    }

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Headers are enabled but not selectable. The view's choose callback also tests for a
        // finding itself and does not rely on these flags.
        return m_rows.at(index.row()).finding ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
    }

    // Neither accessor checks the range, so callers must pass a row from a valid index of this
    // model, or the group of such a row.
    [[nodiscard]] const FindingRow &row(int index) const { return m_rows.at(index); }
    [[nodiscard]] const FindingGroup &group(int index) const { return m_groups.at(index); }

private:
    QList<FindingGroup> m_groups;
    QList<FindingRow> m_rows;
};

namespace {

// Paints the shared FindingTile from one stamp per paint, so hundreds of
// findings cost no widgets; heights are remembered per tile and width.
class FindingRowDelegate final : public QStyledItemDelegate {
public:
    FindingRowDelegate(const FindingRowsModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // Headers and tiles change pen, brush, font and render hints, so the painter is saved around
    // both and the next row starts from the same state.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const FindingRow &row = m_model->row(index.row());
        painter->save();
        if (!row.finding)
            paintHeader(*painter, option.rect, m_model->group(row.group));
        else
            paintTile(*painter, option, row);
        painter->restore();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const FindingRow &row = m_model->row(index.row());
        // An option without a usable width, such as 0, is measured at 200, so the tile's text is
        // not wrapped to nothing; 720 stays 720.
        const int width = std::max(option.rect.width(), 200);
        if (!row.finding)
            return {width, kHeaderHeight};
        return {width, tileHeight(row, width)};
    }

private:
    // Joins the width with the texts the tile shows. The same finding at widths 700 and 720 gets
    // two entries, and the date counts just when the tile shows it.
    [[nodiscard]] static QString tileKey(const FindingRow &row, int width)
    {
        const Finding &f = *row.finding;
        return QString::number(width) + u'|' + f.ruleId + u'|' + f.title + u'|' + f.message + u'|'
            + f.source.value_or(QString()) + u'|' + row.personName.value_or(QString()) + u'|'
            + (row.showDate && f.date ? f.date->toString(Qt::ISODate) : QString());
    }

    // Measures with a temporary tile that is never shown and remembers the result. The map lives
    // as long as the delegate, so heights are found again after the filter was changed and changed
    // back.
    [[nodiscard]] int tileHeight(const FindingRow &row, int width) const
    {
        const QString key = tileKey(row, width);
        if (const auto it = m_heights.constFind(key); it != m_heights.cend())
            return *it;
        FindingTile stamp(*row.finding, row.personName, row.showDate, {});
        // A widget that is never shown is not polished by Qt on its own; without this the height
        // could be taken before the style's fonts apply.
        stamp.ensurePolished();
        const int height = stamp.heightForWidth(width);
        m_heights.insert(key, height);
        return height;
    }

    // Builds a tile for this one paint, lays it out at the row's size and renders it at the row's
    // position. The tile gets no real events; clicks are handled by the list.
    void paintTile(QPainter &painter, const QStyleOptionViewItem &option, const FindingRow &row) const
    {
        const QRect rect = option.rect;
        FindingTile stamp(*row.finding, row.personName, row.showDate, {});
        stamp.setAttribute(Qt::WA_DontShowOnScreen);
        stamp.ensurePolished();
        stamp.resize(rect.width(), rect.height());
        // A hidden widget gets no layout pass from the event loop, so the children are placed by
        // hand before rendering.
        stamp.layout()->activate();
        painter.save();
        painter.translate(rect.topLeft());
        // Rendering with DrawChildren alone leaves out the tile's own window background, so the
        // row is filled first.
        painter.fillRect(QRect(QPoint(), rect.size()), widgetColors().white);
        stamp.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
        // Hover and focus go on top, since the tile would cover anything painted before it. A row
        // that is both hovered and focused gets both layers.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter.fillRect(rect, DesignTokens::of().hoverOverlay());
        if (option.state & QStyle::State_HasFocus)
            painter.fillRect(rect, DesignTokens::of().focusOverlay());
    }

    // Works from the right edge inwards: count, dot, then title and subtitle in what is left. In a
    // row from 0 to 759 with a count 60 wide, the count starts at 683 and the dot at 669. With an
    // avatar the title starts at 52 and has 669 - 12 - 52 = 605 pixels.
    static void paintHeader(QPainter &painter, const QRect &rect, const FindingGroup &group)
    {
        const DesignTokens &t = DesignTokens::of();
        const ReviewColors &c = t.review();
        painter.fillRect(rect, c.groupBand);
        // QRect::bottom() is the last row inside the rectangle, so the line stays within the
        // header and does not touch the tile below.
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), c.groupLine);
        painter.setRenderHint(QPainter::Antialiasing);
        int x = rect.left() + 16;
        // Set for the groups of single people; the plan group and the day groups have no id and
        // start directly with the title.
        if (group.personId) {
            const QRectF avatar(x, rect.center().y() - kAvatarSize / 2.0 + 0.5, kAvatarSize, kAvatarSize);
            AvatarInitials::paint(painter, avatar, group.title);
            x += kAvatarSize + 10;
        }
        // Right: the worst severity's dot and the count.
        QList<Severity> severities;
        for (const Finding &finding : group.findings)
            severities.append(finding.severity);
        const QFont countFont = t.textStyle(TextRole::LabelMedium).font();
        const QString count = headerCount(group.findings.size());
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
        int right = rect.right() - 16 - countWidth;
        painter.setFont(countFont);
        painter.setPen(widgetColors().slate);
        painter.drawText(QRect(right, rect.top(), countWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, count);
        if (const std::optional<Severity> worst = worstOf(severities)) {
            // The dot is 8 wide with a gap of 6 before the count. Without a worst severity the
            // space goes to the title.
            right -= 8 + 6;
            painter.setPen(Qt::NoPen);
            painter.setBrush(t.severityRing(*worst));
            painter.drawEllipse(QRectF(right, rect.center().y() - 3.5, 8, 8));
        }
        // Left: the title, two blanks and the muted subtitle, cut before the count.
        const int available = std::max(0, right - 12 - x);
        const QFont titleFont = t.textStyle(TextRole::TitleSmall).font();
        const QFontMetrics titleMetrics(titleFont);
        const QString title = titleMetrics.elidedText(group.title, Qt::ElideRight, available);
        painter.setFont(titleFont);
        painter.setPen(widgetColors().ink);
        painter.drawText(QRect(x, rect.top(), available, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        if (group.subtitle) {
            // Measured from the cut title, not the full one, so the subtitle follows what was
            // really drawn. With 605 available, a title of 180 and blanks of 8, it starts 188 to
            // the right and has 417 left.
            const int used = titleMetrics.horizontalAdvance(title) + titleMetrics.horizontalAdvance(u"  "_s);
            const QFont subtitleFont = t.textStyle(TextRole::BodySmall).font();
            const QString subtitle =
                QFontMetrics(subtitleFont).elidedText(*group.subtitle, Qt::ElideRight, std::max(0, available - used));
            painter.setFont(subtitleFont);
            painter.setPen(widgetColors().slate);
            painter.drawText(QRect(x + used, rect.top(), std::max(0, available - used), rect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, subtitle);
        }
    }

    // Not owned. buildList() gives model and delegate the same parent, the list.
    const FindingRowsModel *m_model;
    mutable QHash<QString, int> m_heights;
};

} // namespace

// --- ValidationChips

ValidationChips::ValidationChips(ValidationSummaryDto summary, std::function<void(std::optional<Severity>)> onTap,
                                 bool compact, QWidget *parent)
    : QWidget(parent), m_row(nullptr), m_onTap(std::move(onTap)), m_compact(compact)
{
    setObjectName(u"validation-chips"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout created above, and finds m_row still null, so there is no old row to retire
    // on this first call.
    setSummary(summary);
}

// Builds the whole row anew on each call. m_row then points to a scroll area in compact form, a
// plain widget in wrapping form, or an empty placeholder when there is nothing to show.
void ValidationChips::setSummary(const ValidationSummaryDto &summary)
{
    if (m_row) {
        // The old row leaves the layout and is hidden right away, so it cannot appear beside its
        // successor.
        layout()->removeWidget(m_row);
        m_row->hide();
        retireContent(m_row);
    }
    const std::array counts{std::pair{Severity::Violation, summary.violations},
                            std::pair{Severity::Warning, summary.warnings},
                            std::pair{Severity::Unclear, summary.unclear}, std::pair{Severity::Info, summary.infos}};
    if (!hasAny(summary)) {
        // The placeholder takes no space but keeps m_row set, so the next call has something to
        // replace. It is no scroll area, so the event filter and both refresh methods pass it by.
        m_row = new QWidget(this);
        m_row->setObjectName(u"summary-clean"_s);
        m_row->setFixedSize(0, 0);
        layout()->addWidget(m_row);
        updateGeometry();
        return;
    }
    // Has no parent yet; the scroll area adopts it in compact form, and setParent() does so
    // otherwise.
    auto *badges = new QWidget;
    QLayout *row = m_compact ? static_cast<QLayout *>(new QHBoxLayout(badges))
                             : static_cast<QLayout *>(new FlowLayout(kValidationChipGap, kValidationChipGap, badges));
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kValidationChipGap);
    m_texts.clear();
    // Severities without findings get no badge: 2 violations, 0 warnings, 0 unclear and 5 infos
    // make two badges. The texts are collected in the same order for the tool tip.
    for (const auto &[severity, count] : counts) {
        if (count <= 0)
            continue;
        m_texts << SeverityBadge::badgeText(severity, int(count));
        auto *chip = new SeverityBadge(
            severity, int(count), m_compact,
            [this, severity] {
                if (m_onTap)
                    m_onTap(severity);
            },
            badges);
        chip->setObjectName(u"summary-"_s + wireValue(severity));
        row->addWidget(chip);
    }
    if (m_compact) {
        // One row that scrolls sideways when the window is too narrow for it.
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // The page fills a wide area but does not shrink below its minimum size. In a narrow area
        // this is what gives the scroll bar a range.
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A hidden bar still holds value and range, and both the wheel handling and the cues work
        // with them.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->viewport()->setAutoFillBackground(false);
        badges->setAutoFillBackground(false);
        scroll->setWidget(badges);
        scroll->setFixedHeight(badges->sizeHint().height());
        // The wheel turns it sideways, and a cut row tells all in its tool tip.
        scroll->installEventFilter(this);
        scroll->viewport()->installEventFilter(this);
        // The cues belong to the scroll area and not to the page, so they stay at the edges while
        // the chips slide beneath them.
        m_cutBefore = new ChipRowCutCue(false, scroll);
        m_cutAfter = new ChipRowCutCue(true, scroll);
        QScrollBar *bar = scroll->horizontalScrollBar();
        // The value changes when the row is scrolled, the range when the area or its content
        // changes size; either can make a cue appear or vanish.
        connect(bar, &QScrollBar::valueChanged, this, &ValidationChips::refreshCutCues);
        connect(bar, &QScrollBar::rangeChanged, this, &ValidationChips::refreshCutCues);
        m_row = scroll;
    } else {
        badges->setParent(this);
        m_row = badges;
    }
    layout()->addWidget(m_row);
    updateGeometry();
    // Must follow the assignment of m_row, which it reads.
    refreshCutTip();
}

// Handles events of the current scroll area and its viewport. Once m_row has moved on, events from
// a retired row go to the base class.
bool ValidationChips::eventFilter(QObject *watched, QEvent *event)
{
    auto *scroll = qobject_cast<QScrollArea *>(m_row);
    if (!scroll || (watched != scroll && watched != scroll->viewport()))
        return QWidget::eventFilter(watched, event);
    // The resize is watched on the area and not consumed, so the area still handles it itself.
    if (event->type() == QEvent::Resize && watched == scroll) {
        refreshCutTip();
        refreshCutCues();
    } else if (event->type() == QEvent::Wheel && watched == scroll->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Pixel deltas are preferred where the device reports them, and a sideways movement wins
        // over a vertical one. A wheel notch of -120 moves the row from 0 to 120, limited by the
        // bar's maximum.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
        QScrollBar *bar = scroll->horizontalScrollBar();
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        // With nothing to scroll, the event is not consumed and can reach a scrolling parent. A
        // row that can scroll keeps the wheel, even at its end.
        if (bar->maximum() > 0 && step != 0) {
            bar->setValue(bar->value() - step);
            wheel->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the tip when the chips need more room than the area has: chips of 410 in an area of 360 get
// all badge texts joined, while in an area of 500 the tip is cleared.
void ValidationChips::refreshCutTip()
{
    auto *scroll = qobject_cast<QScrollArea *>(m_row);
    if (!scroll)
        return;
    const QWidget *badges = scroll->widget();
    // The area's own width: its page is laid out only after this resize.
    const bool cut = badges && badges->sizeHint().width() > scroll->contentsRect().width();
    scroll->setToolTip(plainToolTip(cut ? m_texts.join(u" · "_s) : QString()));
}

void ValidationChips::refreshCutCues()
{
    auto *scroll = qobject_cast<QScrollArea *>(m_row);
    if (!scroll || !m_cutBefore || !m_cutAfter)
        return;
    const QScrollBar *bar = scroll->horizontalScrollBar();
    const QRect area = scroll->contentsRect();
    m_cutBefore->setGeometry(area.left(), area.top(), kCutCueWidth, area.height());
    // right() is the last pixel inside, hence the + 1: in an area from 0 to 359 the cue starts at
    // 328 and ends at 359.
    m_cutAfter->setGeometry(area.right() + 1 - kCutCueWidth, area.top(), kCutCueWidth, area.height());
    // With a range of 0 to 50, value 0 shows just the right cue, 20 shows both and 50 just the
    // left one. A row that fits has equal limits and shows none.
    m_cutBefore->setVisible(bar->value() > bar->minimum());
    m_cutAfter->setVisible(bar->value() < bar->maximum());
    // The viewport is a sibling within the same scroll area, so the cues are lifted above it.
    m_cutBefore->raise();
    m_cutAfter->raise();
}

// Uses the same test as the badge loop in setSummary(), so true means that at least one badge will
// be built.
bool ValidationChips::hasAny(const ValidationSummaryDto &summary)
{
    return summary.violations > 0 || summary.warnings > 0 || summary.unclear > 0 || summary.infos > 0;
}

// --- The view

QString findingGroupingLabel(FindingGrouping grouping)
{
    return grouping == FindingGrouping::Person ? u"Nach Person"_s : u"Nach Tag"_s;
}

// Undated findings come first, then earlier dates, then the higher severity rank within a day.
// Equal ones compare false both ways, as sorting demands, and keep their order under the stable
// sort.
bool PlanFindingsView::byDateThenSeverity(const Finding &a, const Finding &b)
{
    // After this test both findings have a date or neither has one, which is what allows b.date to
    // be read below.
    if (a.date.has_value() != b.date.has_value())
        return !a.date.has_value();
    if (a.date && *a.date != *b.date)
        return *a.date < *b.date;
    return severityRank(a.severity) > severityRank(b.severity);
}

// Groups follow the order of the plan's employees, with the group for findings without a person in
// front. People without findings are dropped at the end.
QList<FindingGroup> PlanFindingsView::byPerson(const MonthPlanDto &plan, const QList<Finding> &findings)
{
    FindingGroup planGroup{u"Plan und Tage"_s, u"Ohne Personenbezug"_s, std::nullopt, {}};
    QList<FindingGroup> people;
    QHash<qint64, qsizetype> indexOf;
    for (const PlanEmployeeDto &employee : plan.employees()) {
        // A person listed twice keeps the group, name and subtitle of the first entry.
        if (indexOf.contains(employee.userId))
            continue;
        std::optional<QString> subtitle;
        if (employee.qualification == Qualification::Student && employee.gender == Gender::Female)
            subtitle = u"Auszubildende"_s;
        else if (employee.qualification)
            subtitle = enumLabel(*employee.qualification);
        // The size before the append is the position the new group is about to take.
        indexOf.insert(employee.userId, people.size());
        people.append({employee.displayName, subtitle, employee.userId, {}});
    }
    for (const Finding &finding : findings) {
        if (!finding.userId) {
            planGroup.findings.append(finding);
            continue;
        }
        auto it = indexOf.constFind(*finding.userId);
        // A finding can name someone who is not among the plan's employees. It still gets a group,
        // such as "Mitarbeiter 17", placed after the listed people, and later findings for that id
        // join it.
        if (it == indexOf.cend()) {
            it = indexOf.insert(*finding.userId, people.size());
            people.append({u"Mitarbeiter "_s + QString::number(*finding.userId), std::nullopt, *finding.userId, {}});
        }
        people[*it].findings.append(finding);
    }
    QList<FindingGroup> result;
    // Must wait until all findings are assigned: it shifts each group by one, and the positions in
    // indexOf no longer fit afterwards.
    people.prepend(std::move(planGroup));
    for (FindingGroup &group : people) {
        if (group.findings.isEmpty())
            continue;
        std::ranges::stable_sort(group.findings, &PlanFindingsView::byDateThenSeverity);
        result.append(std::move(group));
    }
    return result;
}

// Undated findings form the first group, then the days follow by date. Days without findings do
// not appear, since a group is made by its first finding.
QList<FindingGroup> PlanFindingsView::byDay(const MonthPlanDto &plan, const QList<Finding> &findings)
{
    FindingGroup undated{u"Ohne Datum"_s, u"Monat, Zeile oder Plan"_s, std::nullopt, {}};
    QMap<QString, FindingGroup> days;  // keyed by the day's text, which sorts by date
    for (const Finding &finding : findings) {
        if (!finding.date) {
            undated.findings.append(finding);
            continue;
        }
        // Year, month and day with fixed digits sort correctly as text: "2025-03-09" comes before
        // "2025-03-10".
        const QString key = finding.date->toString(u"yyyy-MM-dd"_s);
        auto it = days.find(key);
        if (it == days.end()) {
            // Looked up once per day, when its group is created; a holiday without a name gives no
            // subtitle.
            std::optional<QString> holiday;
            for (const CalendarDayDto &day : plan.days()) {
                if (day.date == *finding.date && day.holiday && !day.holiday->isEmpty())
                    holiday = *day.holiday;
            }
            it = days.insert(key, {formatDateWithWeekday(*finding.date), holiday, std::nullopt, {}});
        }
        it->findings.append(finding);
    }
    QList<FindingGroup> result;
    // Within one group the dates are equal or missing, so the severity is enough; the stable sort
    // keeps the given order for equal ranks.
    auto bySeverity = [](const Finding &a, const Finding &b) { return severityRank(a.severity) > severityRank(b.severity); };
    if (!undated.findings.isEmpty()) {
        std::ranges::stable_sort(undated.findings, bySeverity);
        result.append(std::move(undated));
    }
    for (FindingGroup &group : days) {
        std::ranges::stable_sort(group.findings, bySeverity);
        result.append(std::move(group));
    }
    return result;
}

PlanFindingsView::PlanFindingsView(ProviderScope &scope, PlanKey key, std::optional<Severity> startingSeverity,
                                   std::function<void(const Finding &)> onSelect, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key), m_onSelect(std::move(onSelect))
{
    setObjectName(u"plan-findings"_s);
    // A starting severity shows that one alone, for instance after a tap on its badge; without one
    // the filter begins with everything switched on.
    if (startingSeverity)
        m_filter.insert(*startingSeverity);
    else
        m_filter = QSet<Severity>(kSeverities.begin(), kSeverities.end());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_controls = new QWidget(this);
    auto *controls = new FlowLayout(8, 8, m_controls);
    controls->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    m_chips = controls;
    m_groupingChoice = new SegmentedChoice(
        u"findings-grouping"_s,
        {{u"person"_s, findingGroupingLabel(FindingGrouping::Person), Icon::Person},
         {u"day"_s, findingGroupingLabel(FindingGrouping::Day), Icon::Event}},
        u"person"_s,
        [this](const QString &wire) { setGrouping(wire == u"day"_s ? FindingGrouping::Day : FindingGrouping::Person); },
        SegmentedChoice::Width::Compact, m_controls);
    column->addWidget(m_controls);
    column->addWidget(divider(Qt::Horizontal, {}, this));

    // The plan's loading and error views in place of the list; a failed reload keeps the findings.
    QPointer<ProviderScope> scopeGuard(&scope);
    m_view = new AsyncValueView<MonthPlanPtr>(
        [this](const MonthPlanPtr &plan, QWidget *current) { return showFindings(*plan, current); },
        [scopeGuard, key] {
            if (scopeGuard)
                scopeGuard->invalidate(planControllerProvider(key));
        },
        this);
    m_view->setLoadingLabel(u"Befunde werden geladen"_s);
    m_view->setSkeleton(SkeletonVariant::Cards);
    m_view->setKeepDataOnError(true);
    connect(m_view, &AsyncValueViewBase::stateShown, this, [this](AsyncValueViewBase::Shown shown) {
        if (shown == AsyncValueViewBase::Shown::Data)
            return;
        // Without a list, the chips would show counts that belong to nothing, so the controls are
        // hidden and the groups dropped. showFindings() brings both back.
        m_controls->setVisible(false);
        m_groups.clear();
    });
    column->addWidget(m_view, 1);

    watchProvider(this, scope, planControllerProvider(key), [this](const AsyncValue<MonthPlanPtr> &) { rebuild(); },
                  false);
    // The staffing switch changes which findings are visible at all, so it leads to the same
    // rebuild as a new plan.
    watchProvider(this, scope, planShowsStaffingProvider, [this](const bool &) { rebuild(); }, false);
    // Fills the view for the first time, and has to come after m_view and the controls exist.
    rebuild();
}

PlanFindingsView::~PlanFindingsView() = default;

// Any combination is allowed, even switching off the last severity; the list then gives way to the
// message about the filter.
void PlanFindingsView::toggle(Severity severity)
{
    if (m_filter.contains(severity))
        m_filter.remove(severity);
    else
        m_filter.insert(severity);
    rebuild();
}

void PlanFindingsView::setGrouping(FindingGrouping grouping)
{
    if (grouping == m_grouping)
        return;
    // Stored before setSelected(), so a callback with the same grouping would end at the test
    // above and not start another rebuild.
    m_grouping = grouping;
    m_groupingChoice->setSelected(grouping == FindingGrouping::Day ? u"day"_s : u"person"_s);
    rebuild();
}

QListView *PlanFindingsView::list() const
{
    return m_list;
}

// Called when the async view has no content yet. List, model and delegate then stay, and later
// plans merely replace the rows and the optional state page beside the list.
QWidget *PlanFindingsView::buildList()
{
    auto *stackHolder = new QWidget;
    m_stack = new QStackedLayout(stackHolder);
    m_list = new FindingsList(stackHolder);
    m_list->setObjectName(u"findings-list"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    // Own sheet: the list without the theme's frame, on white.
    m_list->setStyleSheet(u"QListView { border: none; background: %1; }"_s.arg(DesignTokens::of().canvas().name()));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Tracking and the hover attribute let the viewport notice the pointer without a pressed
    // button; the delegate's hover overlay depends on it.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setAccessibleName(u"Befunde"_s);
    m_model = new FindingRowsModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FindingRowDelegate(m_model, m_list));
    // The shared way to choose a row, for mouse, keyboard and assistive technology. Headers and a
    // missing callback are ignored.
    auto choose = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        const FindingRow &row = m_model->row(index.row());
        if (row.finding && m_onSelect)
            m_onSelect(*row.finding);
    };
    connect(m_list, &QListView::clicked, this, choose);
    const FindingRowsModel *model = m_model;
    exposeListRows(m_list, {.kind = [model](const QModelIndex &index) {
                                return model->row(index.row()).finding ? ListRowKind::Item : ListRowKind::Heading;
                            },
                            .opens = {},
                            .open = choose,
                            .selected = {}});
    connect(m_list, &QListView::activated, this, [this, choose](const QModelIndex &index) {
        // A click already chose; activated alone comes from the keyboard.
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
            choose(index);
    });
    m_stack->addWidget(m_list);
    // The new stack has no state page yet; a pointer from an earlier stack would make showState()
    // remove a foreign widget.
    m_state = nullptr;
    return stackHolder;

}

void PlanFindingsView::rebuild()
{
    AsyncValue<MonthPlanPtr> held = m_scope.read(planControllerProvider(m_key));
    // A plan not there yet, even as an empty pointer, is still loading.
    if (held.hasValue() && !held.value())
        held = held.hasError() ? AsyncValue<MonthPlanPtr>::error(held.error()) : AsyncValue<MonthPlanPtr>::loading();
    m_view->setValue(held);
}

// Refreshes controls, groups and rows for a plan. current is the widget returned last time, or
// null on the first call; returning the same one keeps the list in place.
QWidget *PlanFindingsView::showFindings(const MonthPlanDto &plan, QWidget *current)
{
    if (!current)
        current = buildList();
    // Swaps the page that replaces the list. The previous page is taken out first, and null brings
    // the list back to the front.
    auto showState = [this](QWidget *state) {
        if (m_state) {
            m_stack->removeWidget(m_state);
            m_state->hide();
            retireContent(m_state);
        }
        m_state = state;
        if (state) {
            m_stack->addWidget(state);
            m_stack->setCurrentWidget(state);
        } else {
            m_stack->setCurrentWidget(m_list);
        }
    };
    // Taken before the severity filter: the chip counts and the choice between the two empty
    // messages below depend on it.
    const QList<Finding> base = visibleFindings(plan.validation(), m_scope.read(planShowsStaffingProvider));
    QList<Finding> shown;
    for (const Finding &finding : base) {
        if (m_filter.contains(finding.severity))
            shown.append(finding);
    }

    // Controls: the four chips with the counts before the filter, then the grouping.
    m_controls->setVisible(true);
    // The grouping choice stays across the rebuild, after the chips.
    m_chips->removeWidget(m_groupingChoice);
    ContentSlot(m_chips).clear();
    // Each severity keeps its chip even at a count of 0, so the filters do not jump around when
    // the plan changes.
    for (const Severity severity : kSeverities) {
        const int count = int(std::ranges::count(base, severity, &Finding::severity));
        m_chips->addWidget(new SeverityFilterChip(severity, count, m_filter.contains(severity),
                                                  [this, severity] { toggle(severity); }, m_controls));
    }
    m_chips->addWidget(m_groupingChoice);

    m_groups = m_grouping == FindingGrouping::Person ? byPerson(plan, shown) : byDay(plan, shown);
    QHash<qint64, QString> names;
    for (const PlanEmployeeDto &employee : plan.employees())
        names.insert(employee.userId, employee.displayName);
    QList<FindingRow> rows;
    // Each group adds its header and then its findings. Groups with 2 and 1 findings give five
    // rows with the group indexes 0, 0, 0, 1, 1.
    for (int g = 0; g < m_groups.size(); ++g) {
        rows.append({g, std::nullopt, std::nullopt, false});
        for (const Finding &finding : m_groups.at(g).findings) {
            std::optional<QString> person;
            // A user id that is not among the plan's employees leaves the name out.
            if (m_grouping == FindingGrouping::Day && finding.userId && names.contains(*finding.userId))
                person = names.value(*finding.userId);
            rows.append({g, finding, person, m_grouping == FindingGrouping::Person});
        }
    }
    m_model->setRows(m_groups, std::move(rows));

    // No groups means no findings passed the filter. If none were there before it either, the plan
    // is reported as fine; otherwise the message points to the filter.
    if (m_groups.isEmpty()) {
        auto *empty = base.isEmpty()
            ? new EmptyState(Icon::TaskAlt, u"Keine Auffälligkeiten"_s, u"Der Plan erfüllt alle geprüften Regeln."_s)
            : new EmptyState(Icon::TaskAlt, u"Keine Befunde für diesen Filter"_s);
        empty->setObjectName(u"findings-empty"_s);
        showState(empty);
    } else {
        showState(nullptr);
    }
    return current;
}

// --- Opening

namespace {

// On a page, a back arrow stands before the title; in a dialog, a closing cross stands after it.
// Both run the same close callback.
QWidget *findingsHead(const QString &title, std::function<void()> close, bool page, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    auto *head = new QWidget(parent);
    head->setObjectName(page ? u"findings-app-bar"_s : u"findings-head"_s);
    if (page)
        setThemeVariant(head, ThemeVariant::AppBar);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(page ? DesignTokens::kSpaceXs : 0, page ? DesignTokens::kSpaceXs : 0,
                            page ? DesignTokens::kSpaceM : 0, page ? DesignTokens::kSpaceXs : DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceXs);
    auto *closeButton = new QToolButton(head);
    closeButton->setObjectName(u"findings-close"_s);
    closeButton->setIcon(tintedIcon(page ? Icon::ArrowBack : Icon::Close, t.textSecondary()));
    closeButton->setIconSize(QSize(20, 20));
    closeButton->setToolTip(page ? u"Zurück"_s : u"Schließen"_s);
    closeButton->setAccessibleName(closeButton->toolTip());
    // With head as the context object, Qt drops the connection when the head is destroyed.
    QObject::connect(closeButton, &QToolButton::clicked, head, std::move(close));
    auto *label = new QLabel(title, head);
    label->setObjectName(u"findings-title"_s);
    if (page)
        setThemeVariant(label, ThemeVariant::AppBarTitle);
    else
        label->setFont(t.textStyle(TextRole::TitleLarge).font());
    if (page) {
        row->addWidget(closeButton);
        row->addWidget(label, 1);
    } else {
        row->addWidget(label, 1);
        row->addWidget(closeButton);
    }
    return head;
}

} // namespace

// Returns the finding the user chose, or nothing if the overlay was closed or context is already
// gone. The view keeps a reference to scope, so scope must outlive the overlay.
QCoro::Task<std::optional<Finding>> showPlanFindings(QPointer<QWidget> context, ProviderScope &scope, PlanKey key,
                                                     std::optional<Severity> severity)
{
    if (!context)
        co_return std::nullopt;
    // Decided once at opening; it sets the form of the overlay, the head and the margins together.
    const bool wide = isWide(context);
    ModalOverlay::Options options;
    if (wide) {
        options.form = ModalOverlay::Form::Dialog;
        options.maxWidth = kPlanFindingsWidth;
        options.maxHeightFraction = kPlanFindingsHeightShare;
        options.padding = QMargins(DesignTokens::kSpaceLXl, DesignTokens::kSpaceL, DesignTokens::kSpaceLXl,
                                   DesignTokens::kSpaceS);
    } else {
        options.form = ModalOverlay::Form::Page;
        options.padding = QMargins(0, 0, 0, 0);
    }
    auto *overlay = new ModalOverlay(context, options);
    overlay->setObjectName(u"plan-findings-overlay"_s);
    // The close button and the view call back through this guard, so a late call after the
    // overlay's end has no effect.
    QPointer<ModalOverlay> guard(overlay);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(findingsHead(u"Befunde – "_s + formatYearMonth(key.month),
                                   [guard] {
                                       if (guard)
                                           guard->dismiss();
                                   },
                                   !wide, content));
    auto *view = new PlanFindingsView(scope, key, severity, [guard](const Finding &finding) {
        if (guard)
            guard->finish(finding);
    }, content);
    auto *body = new QWidget(content);
    auto *bodyLayout = new QVBoxLayout(body);
    // The page form has no padding of its own so that its bar can reach the edges; the margin goes
    // around the body instead.
    bodyLayout->setContentsMargins(wide ? 0 : DesignTokens::kSpaceM, wide ? 0 : DesignTokens::kSpaceM,
                                   wide ? 0 : DesignTokens::kSpaceM, 0);
    bodyLayout->addWidget(view);
    column->addWidget(body, 1);
    overlay->setContent(content);
    overlay->open();
    const std::any result = co_await awaitModalOverlay(overlay);
    // The pointer form of any_cast gives null for an empty or different value and does not throw,
    // so a dismissed overlay falls through to the empty result.
    if (const Finding *finding = std::any_cast<Finding>(&result))
        co_return *finding;
    co_return std::nullopt;
}
