/*
 * Shows the months of a station's rotation as selectable rows and, beneath them, the full writing
 * order of the selected month as a list or a wheel. The months come from rotationPreviewProvider
 * or, while the caller hands in local ones, from those instead. Changes of data, group names,
 * viewer, selection or view mode end in setValue on m_view, whose builder calls build and then
 * content to make a new page. The page is not updated in place: state that must outlive a rebuild
 * lives in the members or is carried over by build.
 */
#include "features/admin/rotation/rotation_section.h"

#include "features/admin/rotation/rotation_parts.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rotation/rotation_logic.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/content_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/month_switcher.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/pill.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/widget_tasks.h"
#include "core/widgets/writing_order_view.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Size handed to WritingOrderView once a month of the preview has groups; such a month shows one
// wheel per group, so each is smaller.
constexpr qreal kRotationWheelGrouped = 300;
constexpr qreal kRotationWheelSingle = 380;
constexpr int kRotationMonthColumn = 112;       // "September 2026" in the preview's rows

} // namespace

// ---------------------------------------------------------------- preview

struct RotationPreview::Watch {
    using Months = FamilyWatch<FutureProviderFamily<QList<RotationMonthDto>, RotationPreviewKey>>;
    Watch(ProviderScope &scope, Months::Callback callback) : months(scope, rotationPreviewProvider, std::move(callback)) {}
    Months months;
};

RotationPreview::RotationPreview(ProviderScope &scope, qint64 stationId, YearMonth first,
                                 std::optional<QList<RotationMonthDto>> localMonths, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId), m_first(first), m_local(std::move(localMonths))
{
    setObjectName(u"rotation-preview"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // m_view has to exist before the two watches below, since their callbacks write to it, and
    // m_watch has to exist before follow uses it.
    m_view = new AsyncValueView<QList<RotationMonthDto>>(
        [this](const QList<RotationMonthDto> &months, QWidget *current) { return build(months, current); },
        [this] { m_scope.invalidateFamily(rotationPreviewProvider); }, this);
    m_view->setSkeleton(SkeletonVariant::List);
    m_view->setKeepDataOnError(true);
    column->addWidget(m_view);
    m_watch = std::make_unique<Watch>(scope, [this](const AsyncValue<QList<RotationMonthDto>> &v) {
        // m_saved takes each value even while local months cover it, so redraw and follow can show
        // the saved state once m_local is gone.
        m_saved = v;
        if (!m_local)
            m_view->setValue(v);
    });
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        const qint64 viewer = session ? session->user.id : 0;
        // Without a session the viewer is 0. A session change that leaves the user the same costs
        // no rebuild.
        if (viewer == m_viewerId)
            return;
        m_viewerId = viewer;
        redraw();
    });
    follow();
}

// Defined here because unique_ptr needs the complete Watch to delete it, and Watch is completed in
// this file.
RotationPreview::~RotationPreview() = default;

// Replaces both the first month and the source; passing no local months returns the view to the
// saved preview. m_selected stays, so the same row position remains chosen although it may now
// mean another month.
void RotationPreview::showMonths(YearMonth first, std::optional<QList<RotationMonthDto>> localMonths)
{
    m_first = first;
    m_local = std::move(localMonths);
    follow();
}

void RotationPreview::setGroupNames(QMap<qint64, QString> names)
{
    if (names == m_groupNames)
        return;
    m_groupNames = std::move(names);
    redraw();
}

void RotationPreview::follow()
{
    // The saved preview stays followed while local months show, so that it is ready when they go.
    const bool moved = m_watch->months.follow(RotationPreviewKey{m_stationId, m_first, kRotationPreviewMonths});
    // Local months win. Otherwise, if the key did not move, m_saved is still the right value and
    // is shown again. If it did move, m_saved may belong to the earlier key, so filling the view
    // is left to the Watch callback.
    if (m_local)
        m_view->setValue(AsyncValue<QList<RotationMonthDto>>::data(*m_local));
    else if (!moved)
        m_view->setValue(m_saved);
}

void RotationPreview::redraw()
{
    if (m_local)
        m_view->setValue(AsyncValue<QList<RotationMonthDto>>::data(*m_local));
    else
        m_view->setValue(m_saved);
}

void RotationPreview::select(int index)
{
    m_selected = index;
    redraw();
}

void RotationPreview::setWheel(bool wheel)
{
    m_wheel = wheel;
    redraw();
}

QList<RotationPreview::GroupColumn> RotationPreview::groupColumns(const QList<RotationMonthDto> &months)
{
    // QMap sorts by group number, so the columns run in ascending order however the months list
    // their groups. A group that appears in just one month still gets a column in the whole
    // preview.
    QMap<qint64, QString> names;
    for (const RotationMonthDto &month : months) {
        for (const RotationMonthGroupDto &group : month.groups)
            names.insert(group.group, group.name);  // a later month's name wins
    }
    QList<GroupColumn> columns;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        columns.append({it.key(), it.value()});
    return columns;
}

QString RotationPreview::marksOf(const RotationMonthDto &month, bool firstRow, bool grouped)
{
    // The first row bears the word here only in a grouped preview; without groups monthRow shows
    // it as a chip, so it is not said twice. A fixed first row with groups reads "aktuell ·
    // festgelegt – Schreibphase läuft".
    QStringList marks;
    if (firstRow && grouped)
        marks.append(u"aktuell"_s);
    if (month.fixed)
        marks.append(u"festgelegt – Schreibphase läuft"_s);
    return marks.join(u" · "_s);
}

QWidget *RotationPreview::build(const QList<RotationMonthDto> &months, QWidget *current)
{
    // If current is already the scroll area, it is kept along with its position, so choosing a row
    // does not jump back to the top. For null or another kind of widget a new one is made.
    auto *scroll = qobject_cast<QScrollArea *>(current);
    const int keep = scroll ? scroll->verticalScrollBar()->value() : 0;
    if (!scroll) {
        scroll = verticalScrollArea(nullptr);
        scroll->setObjectName(u"rotation-preview-scroll"_s);
    }
    // setWidget deletes a page that is still in place. A row's click gets here through select and
    // redraw, so that page holds the button still sending its signal; it is taken out first and
    // passed to retireContent.
    QWidget *old = scroll->takeWidget();
    if (old)
        retireContent(old);
    scroll->setWidget(content(months));
    // Set after the new page is in, as the bar's range depends on it; a shorter page caps the
    // value.
    scroll->verticalScrollBar()->setValue(keep);
    // Freshly made widgets join the end of the focus chain, so the order is set again after each
    // rebuild.
    rotationOrderTabs(this);
    return scroll;
}

namespace {

// The pane's heading, and the warning while it shows unsaved months.
void addPreviewHeading(QVBoxLayout *column, QWidget *page, bool local, qsizetype monthCount)
{
    auto *header = new SectionHeader(u"Vorschau: wer schreibt zuerst"_s,
                                     local ? u"Mit deinen ungespeicherten Änderungen berechnet."_s
                                           : u"Die nächsten "_s + QString::number(monthCount)
                                               + u" Monate laut gespeichertem Rad."_s,
                                     {}, {}, page);
    header->setObjectName(u"rotation-preview-header"_s);
    column->addWidget(header);
    if (local) {
        auto *notice = new NoticeBox(u"Noch nicht gespeichert. Monate, deren Schreibphase begonnen hat, behalten ihre "
                                     u"Reihenfolge."_s,
                                     NoticeTone::Warning, {}, std::nullopt, page);
        notice->setObjectName(u"rotation-preview-unsaved"_s);
        column->addWidget(notice);
    }
}

// "Monat" and one heading per group above the grouped rows.
QWidget *previewGroupHeadings(const QList<RotationPreview::GroupColumn> &columns, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    auto *headings = new QWidget(parent);
    headings->setObjectName(u"rotation-preview-headings"_s);
    auto *line = new QHBoxLayout(headings);
    // Margins, spacing, the fixed month width and the equal stretch repeat those of monthRow and
    // addFirstWriters; change them together, or the headings no longer stand above their cells.
    line->setContentsMargins(DesignTokens::kSpaceM, 0, DesignTokens::kSpaceM, 0);
    line->setSpacing(DesignTokens::kSpaceS);
    QLabel *month = textLabel(u"Monat"_s, t.textStyle(TextRole::LabelSmall), headings,
                              {.color = t.textSecondary(), .objectName = u"rotation-preview-heading-month"_s});
    month->setFixedWidth(kRotationMonthColumn);
    line->addWidget(month);
    for (const RotationPreview::GroupColumn &group : columns) {
        auto *heading = new ElidedTextLabel(group.name, headings);
        heading->setObjectName(u"rotation-preview-heading-"_s + QString::number(group.group));
        heading->setFont(t.textStyle(TextRole::LabelSmall).font());
        setTextColor(heading, t.textSecondary());
        line->addWidget(heading, 1);
    }
    return headings;
}

// A month's first writers: one name without groups, else one cell per group
// column ("–" where the group has none). Each name joins what is spoken.
void addFirstWriters(QVBoxLayout *texts, const RotationMonthDto &month,
                     const QList<RotationPreview::GroupColumn> &columns, QStringList &spoken, QWidget *row)
{
    const DesignTokens &t = DesignTokens::of(row);
    // Asked of the month and not of the whole preview: a month without groups shows one name
    // across the row even where its neighbours have cells.
    if (month.groups.isEmpty()) {
        const QString first = month.firstWriter ? month.firstWriter->displayName : u"–"_s;
        auto *title = new ElidedTextLabel(first, row);
        title->setObjectName(u"rotation-preview-first"_s);
        title->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font());
        setTextColor(title, t.textPrimary());
        texts->addWidget(title);
        spoken.append(first);
        return;
    }
    auto *cells = new QHBoxLayout;
    cells->setSpacing(DesignTokens::kSpaceS);
    // Walks all columns and not the month's own groups, so that cells stay under their headings.
    // With columns 1 and 2 and a month that has only group 2, the first cell is "–" and the second
    // holds the writer's name.
    for (const RotationPreview::GroupColumn &group : columns) {
        QString first = u"–"_s;
        for (const RotationMonthGroupDto &g : month.groups) {
            if (g.group == group.group && g.firstWriter)
                first = g.firstWriter->displayName;
        }
        // Two lines where the column is narrow: namesakes differ after the first name.
        auto *cell = new ElidedLinesLabel(first, 2, row);
        cell->setObjectName(u"rotation-preview-cell-"_s + QString::number(group.group));
        cell->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font());
        setTextColor(cell, t.textPrimary());
        cells->addWidget(cell, 1, Qt::AlignTop);
        spoken.append(group.name + u": "_s + first);
    }
    texts->addLayout(cells);
}

QList<WritingOrderEntry> previewEntriesOf(const QList<UserRef> &order)
{
    // Everyone is Waiting without a completion time, since an order of UserRef tells nothing of
    // progress, not even in a fixed month.
    QList<WritingOrderEntry> entries;
    for (const UserRef &person : order)
        entries.append({.userId = person.id, .name = person.displayName, .state = WritingOrderState::Waiting,
                        .completedAt = std::nullopt});
    return entries;
}

} // namespace

QWidget *RotationPreview::content(const QList<RotationMonthDto> &given)
{
    // Works on a copy so that names from setGroupNames can replace those in the data. This comes
    // before groupColumns, so headings, spoken text and order titles agree. A group without an
    // entry there keeps its own name.
    QList<RotationMonthDto> months = given;
    for (RotationMonthDto &month : months) {
        for (RotationMonthGroupDto &group : month.groups)
            group.name = m_groupNames.value(group.group, group.name);
    }
    auto *page = new QWidget;
    page->setObjectName(u"rotation-preview-content"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceS);
    addPreviewHeading(column, page, m_local.has_value(), months.size());

    const bool grouped = std::any_of(months.cbegin(), months.cend(),
                                     [](const RotationMonthDto &m) { return !m.groups.isEmpty(); });
    const QList<GroupColumn> columns = groupColumns(months);
    if (grouped)
        column->addWidget(previewGroupHeadings(columns, page));

    // A selection beyond the end falls back to the last row: 11 with 6 months gives 5. The empty
    // case must be caught first, as clamp needs an upper bound not below the lower one; its -1
    // also skips the order below.
    const int selected = months.isEmpty() ? -1 : std::clamp(m_selected, 0, int(months.size()) - 1);
    for (int i = 0; i < months.size(); ++i)
        column->addWidget(monthRow(months.at(i), i, i == selected, grouped, columns, page));
    if (selected >= 0)
        addOrder(column, months.at(selected), grouped, page);
    column->addStretch(1);
    return page;
}

QWidget *RotationPreview::monthRow(const RotationMonthDto &month, int index, bool selected, bool grouped,
                                   const QList<GroupColumn> &columns, QWidget *page)
{
    const DesignTokens &t = DesignTokens::of(this);
    const YearMonth ym(int(month.year), int(month.month));
    ContentButton *row = rotationChoiceButton(u"rotation-preview-row-"_s + QString::number(index), selected, page);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    line->setSpacing(DesignTokens::kSpaceS);
    QLabel *name = textLabel(rotationMonthText(ym), DesignTokens::numeric(t.textStyle(TextRole::BodyMedium)), row,
                             {.color = t.textSecondary(), .objectName = u"rotation-preview-month"_s});
    name->setFixedWidth(kRotationMonthColumn);
    line->addWidget(name, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QStringList spoken{rotationMonthText(ym)};
    addFirstWriters(texts, month, columns, spoken, row);
    const QString marks = marksOf(month, index == 0, grouped);
    if (!marks.isEmpty()) {
        texts->addWidget(textLabel(marks, t.textStyle(TextRole::BodySmall), row,
                                   {.color = t.textSecondary(), .objectName = u"rotation-preview-marks"_s}));
        spoken.append(marks);
    }
    line->addLayout(texts, 1);
    if (!grouped && index == 0) {
        line->addWidget(rotationBlueChip(u"aktuell"_s, u"rotation-preview-current"_s, row), 0, Qt::AlignVCenter);
        spoken.append(u"aktuell"_s);
    }
    // Must follow the last label or chip: it marks the children that exist at the time of the
    // call, and one added later would be left out.
    rotationLetClicksThrough(row);
    row->setAccessibleName(spoken.join(u", "_s));
    connect(row, &QPushButton::clicked, this, [this, index] { select(index); });
    return row;
}

void RotationPreview::addOrder(QVBoxLayout *column, const RotationMonthDto &month, bool grouped, QWidget *page)
{
    const DesignTokens &t = DesignTokens::of(this);
    const QString monthText = rotationMonthText(YearMonth(int(month.year), int(month.month)));
    // The choice is built anew with the page: a switch goes through setWheel, which stores m_wheel
    // and redraws, and m_wheel then presets the new control. The words list and wheel must
    // therefore match in the options, the preset and the callback.
    auto *views = new SegmentedChoice(u"rotation-view"_s,
                                      {{u"list"_s, u"Liste"_s, Icon::FormatListNumbered},
                                       {u"wheel"_s, u"Rad"_s, Icon::DonutLarge}},
                                      m_wheel ? u"wheel"_s : u"list"_s,
                                      [this](const QString &wire) { setWheel(wire == u"wheel"_s); },
                                      SegmentedChoice::Width::Compact, page);
    views->setAccessibleName(u"Ansicht"_s);
    column->addSpacing(DesignTokens::kSpaceM);
    auto *orderHeader = new SectionHeader(u"Reihenfolge "_s + monthText, {}, {views}, {}, page);
    orderHeader->setObjectName(u"rotation-preview-order-header"_s);
    column->addWidget(orderHeader);
    // grouped speaks for the whole preview, so a month without groups among grouped ones shows its
    // single wheel at 300, not 380.
    const qreal wheelSize = grouped ? kRotationWheelGrouped : kRotationWheelSingle;
    // The wheel sits centred at its size; the list takes the whole row, so names are cut only where the row ends.
    const Qt::Alignment orderAlignment = m_wheel ? Qt::AlignHCenter : Qt::Alignment();
    if (month.groups.isEmpty()) {
        auto *view = new WritingOrderView(previewEntriesOf(month.order), m_viewerId, monthText, m_wheel, wheelSize, page);
        view->setObjectName(u"rotation-preview-order"_s);
        column->addWidget(view, 0, orderAlignment);
        return;
    }
    // Groups appear in the order the month lists them, which need not be the ascending order of
    // the columns above.
    for (const RotationMonthGroupDto &group : month.groups) {
        QLabel *name = textLabel(group.name, t.textStyle(TextRole::TitleSmall).withWeight(700), page,
                                 {.color = t.textPrimary(),
                                  .objectName = u"rotation-preview-group-"_s + QString::number(group.group)});
        column->addWidget(name);
        auto *view = new WritingOrderView(previewEntriesOf(group.order), m_viewerId, monthText, m_wheel, wheelSize, page);
        view->setObjectName(u"rotation-preview-order-"_s + QString::number(group.group));
        column->addWidget(view, 0, orderAlignment);
    }
}

