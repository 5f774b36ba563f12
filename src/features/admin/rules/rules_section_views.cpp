/*
 * Builds the wide and the narrow layout of the rules section and keeps both in step with the
 * section's state. A layout switch makes a fresh View, and the functions that make the parts store
 * the widgets needed later in it, so it must exist before they run. Parts that change register an
 * update closure through onRefresh, and refreshView runs these closures after it has settled the
 * selection, the rows and the detail pane. User input goes the other way: handlers change filters,
 * search text, drafts or the builder state, and the widgets are brought up to date from there.
 */
#include "features/admin/rules/rules_section.h"

#include "features/admin/rules/rules_section_view.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rules/custom_rule_builder.h"
#include "features/admin/rules/relax_legal_rule_dialog.h"
#include "features/admin/rules/rule_editor.h"
#include "features/admin/rules/rule_weakening.h"
#include "features/admin/widgets/live_detail_page.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/shift_type_models.h"
#include "core/models/wire_enum.h"
#include "core/router/app_router.h"
#include "core/router/navigator_stack.h"
#include "core/session/session_controller.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QEvent>
#include <nlohmann/json.hpp>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Used twice: to place the floating button and to reserve room for it below the narrow list. Both
// must use the same value, or the button could cover the last row.
constexpr int kFloatingMargin = DesignTokens::kSpaceL;

QString categoryHeading(RuleCategory category)
{
    // Custom rules get a plural heading of their own; the other categories use their enum label as
    // it is.
    return category == RuleCategory::Custom ? u"Eigene Regeln"_s : enumLabel(category);
}

QString rulesWord(int count)
{
    // Only exactly one takes the singular, so 0 gives "Regeln" just as 2 does.
    return count == 1 ? u"Regel"_s : u"Regeln"_s;
}

// The button shows no text, so the tip also serves as its accessible name. The key becomes the
// object name.
QToolButton *iconButton(Icon icon, const QString &key, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setIcon(tintedIcon(icon, DesignTokens::of().textSecondary()));
    button->setIconSize(QSize(DesignTokens::kIconL, DesignTokens::kIconL));
    setPlainToolTip(button, tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The text may be empty at first: the filter sheet's apply button gets its words from an update
// closure. Without an icon the button shows text alone.
QPushButton *filledButton(const QString &text, const QString &key, std::optional<Icon> icon, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    setThemeVariant(button, ThemeVariant::FilledButton);
    if (icon)
        button->setIcon(tintedIcon(*icon, DesignTokens::of().textOnAccent()));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Makes the layout for the given width class and returns its root without a parent, for the caller
// to place. The steps depend on their order: the builder is kept before the old View goes, the new
// View exists before parts are made, and rows are built once the list's layout is there.
QWidget *RulesSection::build(bool wide)
{
    m_wide = wide;
    // An open builder and what was typed into it go over to the other layout.
    keepBuilder();
    // In the wide layout the builder belongs in the detail pane, so the narrow layout's page for
    // it is closed.
    if (wide && m_builderPage)
        m_builderPage->dismiss();
    // Replacing the View frees only the struct. Its widgets are plain pointers owned by their Qt
    // parents, so nothing may reach the old layout through m_view from here on.
    m_view = std::make_unique<View>();
    m_view->wide = wide;
    QWidget *root = wide ? buildWide() : buildNarrow();
    m_view->root = root;
    m_tabOrderStale = true;
    // The filter reports the root's resizes, which move the floating button, and its first
    // showing, which triggers the default selection.
    root->installEventFilter(this);
    // A new View has an empty builtIds, so loaded rules always get rows here. With no rules loaded
    // both lists are empty and nothing is built.
    rebuildRows();
    // The selected rule's own page belongs to the narrow layout; in the wide one the pane beside
    // the list shows the same editor.
    if (wide && m_page && m_page->page())
        m_page->page()->dismiss();
    // After the switch: the default selection and every part, and the builder's page on narrow windows.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, when the caller has had the chance to place and show the root.
        // applyDefaultSelection needs a visible root, so the refreshView call below cannot select
        // yet.
        stateChanged();
        if (!m_wide)
            showBuilderPage();
    });
    // Fills in texts, counts and check marks before the caller gets the root. Several parts are
    // made blank and would otherwise appear that way first.
    refreshView();
    return root;
}

// Header on top, below it the list and the detail pane side by side. The detail column holds just
// the save bar for now; refreshDetail inserts the changing content above it.
QWidget *RulesSection::buildWide()
{
    auto *root = new QWidget;
    root->setObjectName(u"rules-wide"_s);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wideHeader());
    column->addWidget(divider(Qt::Horizontal, {}, root));

    auto *detail = new QWidget;
    detail->setObjectName(u"rules-detail"_s);
    auto *detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    m_view->detailColumn = detailColumn;
    m_view->saveBar = saveBar(u"rules"_s);
    detailColumn->addWidget(m_view->saveBar);

    auto *row = new MasterDetailRow(wideList(), detail, kMasterMin, root);
    row->master()->setObjectName(u"rules-master"_s);
    // Half the width, kept between the two bounds.
    watchAvailableWidth(row, [row] {
        // The available width can be infinite, and converting that to int is undefined, so the
        // upper bound stands in for the half. For a finite width of 900 the half is 450, which the
        // clamp then holds between kMasterMin and kMasterMax.
        const qreal width = availableWidthOf(row);
        const int half = std::isfinite(width) ? int(width / 2) : kMasterMax;
        row->master()->setFixedWidth(std::clamp(half, kMasterMin, kMasterMax));
    });
    column->addWidget(row, 1);
    return root;
}

QWidget *RulesSection::wideHeader()
{
    const DesignTokens &t = DesignTokens::of();
    auto *header = new QWidget;
    header->setObjectName(u"rules-header"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXs);
    QLabel *title = plainLabel(u"Prüfregeln"_s, header, t.textPrimary());
    title->setObjectName(u"rules-title"_s);
    title->setFont(t.textStyle(TextRole::TitleLarge).withWeight(600).font());
    texts->addWidget(title);
    QLabel *line = plainLabel(u"Regeln warnen – nur mit „Sperre“ wird ein Eintrag nicht gespeichert. Gesetzliche Regeln "
                              u"lockerst du nur mit Begründung."_s,
                              header, t.textSecondary());
    line->setObjectName(u"rules-lead"_s);
    line->setWordWrap(true);
    line->setFont(t.textStyle(TextRole::BodyMedium).font());
    texts->addWidget(line);
    row->addLayout(texts, 1);

    QPushButton *reset = outlinedButton(u"Alle auf Standard …"_s, DesignTokens::kControlHeight, header);
    reset->setObjectName(u"rules-reset"_s);
    reset->setIcon(tintedIcon(Icon::RestartAlt, t.textPrimary()));
    connect(reset, &QPushButton::clicked, this, [this] { resetAll(); });
    // The button is both the registered part and the captured pointer, so the closure is skipped
    // once the button is gone. Resetting is blocked while another reset or a save is running.
    onRefresh(reset, [this, reset] { reset->setEnabled(!m_resetting && !m_save->isSaving()); });
    row->addWidget(reset, 0, Qt::AlignVCenter);

    QPushButton *custom = filledButton(u"Eigene Regel"_s, u"rules-new-custom"_s, Icon::Add, header);
    custom->setMinimumHeight(DesignTokens::kControlHeight);
    // No rule means a new one; the editor's edit action passes a loaded rule instead.
    connect(custom, &QPushButton::clicked, this, [this] { openBuilder(std::nullopt); });
    onRefresh(custom, [this, custom] { custom->setEnabled(!m_save->isSaving()); });
    row->addWidget(custom, 0, Qt::AlignVCenter);
    return header;
}

// The filters stand outside the scroll area, so they stay in view while the grouped list scrolls
// under them.
QWidget *RulesSection::wideList()
{
    auto *master = new QWidget;
    auto *column = new QVBoxLayout(master);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *filters = new QWidget(master);
    filters->setObjectName(u"rules-filters"_s);
    auto *box = new QVBoxLayout(filters);
    box->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    box->setSpacing(DesignTokens::kSpaceS);
    box->addWidget(searchField());
    box->addWidget(statusSegments());
    box->addWidget(new RuleCapsLabel(u"Herkunft"_s, {}, filters));
    box->addWidget(originChips(false));
    box->addWidget(new RuleCapsLabel(u"Stufe"_s, {}, filters));
    QWidget *levels = severityChips(false);
    // The chip is made without a parent; adding it to the flow layout gives it one and lets it
    // wrap together with the level chips. The filter sheet puts the same kind of chip on a line of
    // its own.
    levels->layout()->addWidget(changedOnlyChip());
    box->addWidget(levels);
    box->addWidget(summary());
    column->addWidget(filters);
    column->addWidget(divider(Qt::Horizontal, {}, master));
    QScrollArea *scroll = verticalScrollArea(groupedList(), master);
    scroll->setObjectName(u"rules-list-scroll"_s);
    column->addWidget(scroll, 1);
    return master;
}

// A scrolling list with the save bar below it and a floating button above both. refreshView shows
// either the bar or the button, never the two together.
QWidget *RulesSection::buildNarrow()
{
    auto *root = new QWidget;
    root->setObjectName(u"rules-narrow"_s);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QScrollArea *scroll = verticalScrollArea(narrowList(), root);
    scroll->setObjectName(u"rules-list-scroll"_s);
    column->addWidget(scroll, 1);
    m_view->saveBar = saveBar(u"rules"_s);
    column->addWidget(m_view->saveBar);

    // The floating button lies over the list's lower right corner.
    m_view->floating = filledButton(u"Eigene Regel"_s, u"rules-new-custom"_s, Icon::Add, root);
    // The button is a child of the root but in no layout, so placeFloatingButton has to set its
    // size and position.
    m_view->floating->setMinimumHeight(DesignTokens::kControlHeightL);
    connect(m_view->floating, &QPushButton::clicked, this, [this] { openBuilder(std::nullopt); });
    return root;
}

// Unlike in the wide layout, title, search and filters scroll away with the rows. Origin and level
// filters are left to the sheet behind the filter button.
QWidget *RulesSection::narrowList()
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    // Room for the floating button at the end of the list: its least height plus one margin below
    // it and one above, so that the last row can be scrolled clear of it.
    column->setContentsMargins(0, 0, 0, DesignTokens::kControlHeightL + 2 * kFloatingMargin);
    column->setSpacing(0);
    auto *top = new QWidget(list);
    auto *box = new QVBoxLayout(top);
    box->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    box->setSpacing(DesignTokens::kSpaceS);
    box->addWidget(narrowTitleRow());
    QLineEdit *search = searchField();
    box->addWidget(search);
    // A search text keeps the field visible even when the toggle was never pressed, for example
    // after text was typed in the wide layout. Otherwise a hidden search would narrow the list.
    onRefresh(search, [this, search] { search->setVisible(m_searchOpen || !m_search.isEmpty()); });
    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(DesignTokens::kSpaceS);
    filterRow->addWidget(statusSegments(), 1);
    filterRow->addWidget(filterButton());
    box->addLayout(filterRow);
    box->addWidget(summary());
    column->addWidget(top);
    column->addWidget(groupedList());
    column->addStretch(1);
    return list;
}

// Title, search toggle and reset in one line. The reset does the same as the wide header's button,
// but as an icon with the words in its tooltip.
QWidget *RulesSection::narrowTitleRow()
{
    const DesignTokens &t = DesignTokens::of();
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DesignTokens::kSpaceXs);
    QLabel *title = plainLabel(u"Prüfregeln"_s, row, t.textPrimary());
    title->setObjectName(u"rules-title"_s);
    title->setFont(t.textStyle(TextRole::TitleMedium).withWeight(600).font());
    line->addWidget(title, 1);
    QToolButton *toggle = iconButton(Icon::Search, u"rules-search-toggle"_s, u"Suchen"_s, row);
    connect(toggle, &QToolButton::clicked, this, [this] {
        if (m_searchOpen || !m_search.isEmpty()) {
            // Both values must be cleared: the field stays visible as long as either the flag or a
            // search text is set.
            m_searchOpen = false;
            m_search.clear();
        } else {
            m_searchOpen = true;
        }
        stateChanged();
        // Focus moves only when this click opened the search. m_view is tested again because
        // stateChanged has run in between.
        if (m_searchOpen && m_view && m_view->search)
            m_view->search->setFocus(Qt::OtherFocusReason);
    });
    onRefresh(toggle, [this, toggle] {
        const bool shown = m_searchOpen || !m_search.isEmpty();
        toggle->setIcon(tintedIcon(shown ? Icon::SearchOff : Icon::Search, DesignTokens::of().textSecondary()));
    });
    line->addWidget(toggle);
    QToolButton *reset = iconButton(Icon::RestartAlt, u"rules-reset"_s, u"Alle auf Standard …"_s, row);
    connect(reset, &QToolButton::clicked, this, [this] { resetAll(); });
    onRefresh(reset, [this, reset] { reset->setEnabled(!m_resetting && !m_save->isSaving()); });
    line->addWidget(reset);
    return row;
}

// Makes the empty frame of the list for both layouts: a column for headings and rows, and a holder
// for the "nothing found" state. rebuildRows fills the first, refreshRows the second.
QWidget *RulesSection::groupedList()
{
    auto *list = new QWidget;
    list->setObjectName(u"rules-list"_s);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceS);
    column->setSpacing(0);
    auto *groups = new QVBoxLayout;
    groups->setSpacing(0);
    // Hooking the layout in gives it a parent widget. rebuildRows asks for that widget to parent
    // the headings and rows, and would get null without this.
    column->addLayout(groups);
    m_view->groups = groups;
    m_view->emptyHolder = new QWidget(list);
    m_view->emptyColumn = new QVBoxLayout(m_view->emptyHolder);
    m_view->emptyColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL,
                                            DesignTokens::kSpaceXl);
    column->addWidget(m_view->emptyHolder);
    column->addStretch(1);
    return list;
}

// Makes headings and rows anew, but only when the set, the order or the categories of the rules
// changed. Changed values alone leave the widgets in place; refreshRows passes those on.
void RulesSection::rebuildRows()
{
    View &view = *m_view;
    QStringList ids;
    // The category is part of the key because it decides the heading a row stands under. A rule
    // that keeps its id but changes category therefore still causes a rebuild.
    for (const RuleConfigDto &rule : std::as_const(m_rules))
        ids.append(rule.ruleId + u'\n' + enumWire(rule.category));
    if (ids == view.builtIds)
        return;
    view.builtIds = ids;
    m_tabOrderStale = true;
    // The widgets and the two maps go together: refreshRows looks rows up by id and must not meet
    // pointers to rows that were cleared away.
    ContentSlot(view.groups).clear();
    view.rows.clear();
    view.headings.clear();
    QWidget *host = view.groups->parentWidget();
    // Groups follow the order of kRuleOrigins, and rules keep their order in m_rules within a
    // group. A category missing from kRuleOrigins gets no row, which refreshRows allows for.
    for (const RuleCategory category : kRuleOrigins) {
        bool any = false;
        for (const RuleConfigDto &rule : std::as_const(m_rules)) {
            if (rule.category != category)
                continue;
            // The heading is made with the first rule of its category, so a category without rules
            // has none.
            if (!any) {
                auto *heading = new RuleCapsLabel(categoryHeading(category),
                                                  category == RuleCategory::Legal
                                                      ? u"verbindlich – lockern nur mit Begründung"_s
                                                      : QString(),
                                                  host);
                heading->setObjectName(u"rules-group-"_s + enumWire(category).toLower());
                heading->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                            DesignTokens::kSpaceXs);
                view.groups->addWidget(heading);
                view.headings.insert(int(category), heading);
                any = true;
            }
            // A first input without callbacks or marks; refreshRows replaces it with the full one.
            // The map is keyed by rule id alone, so ids have to be unique across categories.
            auto *row = new RuleListRow({.rule = rule, .summary = ruleValueSummary(rule), .compact = !view.wide}, host);
            view.groups->addWidget(row);
            view.rows.insert(rule.ruleId, row);
        }
    }
}

QLineEdit *RulesSection::searchField()
{
    auto *field = new QLineEdit;
    field->setObjectName(u"rules-search"_s);
    field->setPlaceholderText(u"Regel, ID oder Quelle suchen"_s);
    field->setAccessibleName(u"Regel, ID oder Quelle suchen"_s);
    field->setClearButtonEnabled(true);
    field->setMinimumHeight(DesignTokens::kControlHeightM);
    // Named: the icon is a button to assistive technology.
    // The icon is a button to assistive technology: it needs a name.
    QAction *searchMark = field->addAction(tintedIcon(Icon::Search, DesignTokens::of().textSecondary()), QLineEdit::LeadingPosition);
    searchMark->setText(QStringLiteral("Suchen"));
    field->setText(m_search);
    // textEdited reports the user's typing but not setText, so the update closure below can write
    // to the field without starting a new search.
    connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { setSearch(text); });
    onRefresh(field, [this, field] {
        // Writing the same text again would move the cursor to the end and drop the undo history,
        // which would disturb typing in the middle of the text.
        if (field->text() != m_search)
            field->setText(m_search);
    });
    // Kept so that the narrow layout's search toggle can give the field the focus.
    m_view->search = field;
    return field;
}

// One segment for each status, with the number of rules it matches. Choosing one changes the
// shared filters, and the closure sets the selection back from them, so a filter reset shows here
// too.
QWidget *RulesSection::statusSegments()
{
    QList<SegmentedOption> options;
    for (const RuleStatusFilter::Value value : RuleStatusFilter::kAll)
        options.append({RuleStatusFilter(value).wire(), RuleStatusFilter(value).label()});
    auto *segments = new SegmentedChoice(u"rules-status"_s, options, m_filters.status.wire(), [this](const QString &wire) {
        changeFilters([&](RuleFilters &filters) { filters.status = RuleStatusFilter::fromWire(wire); });
    }, SegmentedChoice::Width::Full);
    segments->setAccessibleName(u"Status"_s);
    onRefresh(segments, [this, segments] {
        segments->setSelected(m_filters.status.wire());
        const QList<RuleConfigDto> effective = effectiveRules();
        for (const RuleStatusFilter::Value value : RuleStatusFilter::kAll) {
            const RuleStatusFilter status(value);
            // Only the status is tested, not search, origin or level. If a search leaves 2 of 30
            // rules in the list, the segments still count over all 30.
            const auto count = std::count_if(effective.cbegin(), effective.cend(),
                                             [&](const RuleConfigDto &rule) { return status.matches(rule); });
            segments->segment(status.wire())->setText(status.label() + u' ' + QString::number(count));
        }
    });
    return segments;
}

// Makes one filter chip per origin, for the wide list or for the sheet; inSheet only changes the
// box's object name. Both read and write the same m_filters.
QWidget *RulesSection::originChips(bool inSheet)
{
    auto *box = new QWidget;
    box->setObjectName(inSheet ? u"rules-sheet-origins"_s : u"rules-origins"_s);
    auto *flow = new FlowLayout(DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS, box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const RuleCategory category : kRuleOrigins) {
        auto *chip = new ChoiceChip(ruleOriginWord(category), box, ChoiceChip::Form::Filter);
        chip->setObjectName(u"rules-origin-"_s + enumWire(category).toLower());
        // clicked comes from user action and not from setChecked, so the closure can set the check
        // mark without changing the filters again.
        connect(chip, &QAbstractButton::clicked, this, [this, category](bool on) {
            changeFilters([&](RuleFilters &filters) { filters.setOrigin(category, on); });
        });
        flow->addWidget(chip);
        onRefresh(chip, [this, chip, category] {
            int count = 0;
            bool occurs = false;
            for (const RuleConfigDto &rule : m_rules) {
                const RuleConfigDto effective = effectiveOf(rule);
                if (effective.category != category)
                    continue;
                // Noted before the filters are tested: a chip disappears only when no rule has its
                // origin. If three rules have it and the status filter excludes them all, the chip
                // stays and shows 0.
                occurs = true;
                if (m_filters.status.matches(effective) && m_filters.matchesRest(effective))
                    ++count;
            }
            chip->setVisible(occurs);
            chip->setText(ruleOriginWord(category) + u' ' + QString::number(count));
            chip->setAccessibleName(chip->text());
            chip->setChecked(m_filters.origins.contains(category));
        });
    }
    return box;
}

// Chips for the severity levels, built like the origin chips but without counts, and shown even
// when no rule has the level.
QWidget *RulesSection::severityChips(bool inSheet)
{
    auto *box = new QWidget;
    box->setObjectName(inSheet ? u"rules-sheet-levels"_s : u"rules-levels"_s);
    auto *flow = new FlowLayout(DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS, box);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const RuleSeverity severity : kRuleLevels) {
        auto *chip = new ChoiceChip(enumLabel(severity), box, ChoiceChip::Form::Filter);
        chip->setObjectName(u"rules-level-"_s + enumWire(severity).toLower());
        chip->setAccessibleName(enumLabel(severity));
        // The severity is captured by value because the mark is painted long after this loop has
        // ended.
        chip->setLeadingMark(RuleSeveritySquare::kSide, [severity](QPainter &painter, const QRectF &square) {
            RuleSeveritySquare::paint(painter, square, severity, true);
        });
        connect(chip, &QAbstractButton::clicked, this, [this, severity](bool on) {
            changeFilters([&](RuleFilters &filters) { filters.setLevel(severity, on); });
        });
        flow->addWidget(chip);
        onRefresh(chip, [this, chip, severity] { chip->setChecked(m_filters.levels.contains(severity)); });
    }
    return box;
}

// Returned without a parent; the caller's layout adopts it. The sheet also renames it, so its chip
// can be told apart from the wide list's.
QWidget *RulesSection::changedOnlyChip()
{
    auto *chip = new ChoiceChip(u"Nur geänderte"_s, nullptr, ChoiceChip::Form::Filter);
    chip->setObjectName(u"rules-changed-only"_s);
    chip->setAccessibleName(u"Nur geänderte"_s);
    connect(chip, &QAbstractButton::clicked, this, [this](bool on) {
        changeFilters([&](RuleFilters &filters) { filters.changedOnly = on; });
    });
    onRefresh(chip, [this, chip] { chip->setChecked(m_filters.changedOnly); });
    return chip;
}

QWidget *RulesSection::summary()
{
    const DesignTokens &t = DesignTokens::of();
    auto *row = new QWidget;
    row->setObjectName(u"rules-summary-row"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DesignTokens::kSpaceS);
    QLabel *text = plainLabel(QString(), row, t.textSecondary());
    text->setObjectName(u"rules-summary"_s);
    text->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font());
    text->setWordWrap(true);
    line->addWidget(text, 1);
    auto *reset = new QPushButton(u"Filter zurücksetzen"_s, row);
    reset->setObjectName(u"rules-reset-filters"_s);
    setThemeVariant(reset, ThemeVariant::TextButton);
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this, [this] { resetFilters(); });
    line->addWidget(reset, 0, Qt::AlignVCenter);
    // The row is the registered part, while the closure writes to two of its children. They are
    // destroyed with the row, so testing the row covers all three.
    onRefresh(row, [this, text, reset] {
        text->setText(ruleFilterSummary(int(visibleRules().size()), int(m_rules.size()), m_filters, m_search));
        // Search text counts here as well, unlike for the sheet's reset, which leaves search and
        // status alone.
        reset->setVisible(m_filters.narrowed() || !m_search.isEmpty());
    });
    return row;
}

QWidget *RulesSection::filterButton()
{
    QPushButton *button = outlinedButton(u"Filter"_s, DesignTokens::kControlHeightM, nullptr);
    button->setObjectName(u"rules-filter-button"_s);
    button->setIcon(tintedIcon(Icon::FilterList, DesignTokens::of().textPrimary()));
    connect(button, &QPushButton::clicked, this, [this] { openFilterSheet(); });
    onRefresh(button, [this, button] {
        // The number stands for filters that are otherwise out of sight in the sheet: 0 leaves the
        // plain word, 2 gives "Filter · 2".
        const int extra = m_filters.extraCount();
        button->setText(extra == 0 ? u"Filter"_s : u"Filter · "_s + QString::number(extra));
    });
    return button;
}

// Opens the narrow layout's sheet for origin, level and changed rules. Each chip takes effect at
// once through changeFilters, so there is no separate draft of the filters to apply or throw away.
void RulesSection::openFilterSheet()
{
    const DesignTokens &t = DesignTokens::of();
    auto *sheet = new ModalOverlay(this, {.form = ModalOverlay::Form::BottomSheet, .scrollable = true,
                                          .padding = QMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS,
                                                              DesignTokens::kSpaceL, DesignTokens::kSpaceL)});
    auto *content = new QWidget;
    content->setObjectName(u"rules-filter-sheet"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *titleRow = new QHBoxLayout;
    QLabel *title = plainLabel(u"Filter"_s, content, t.textPrimary());
    title->setFont(t.textStyle(TextRole::TitleMedium).withWeight(600).font());
    titleRow->addWidget(title, 1);
    auto *clear = new QPushButton(u"Zurücksetzen"_s, content);
    clear->setObjectName(u"rules-sheet-reset"_s);
    setThemeVariant(clear, ThemeVariant::TextButton);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Status and search stay: they stand outside the sheet.
        changeFilters([](RuleFilters &filters) {
            filters.origins.clear();
            filters.levels.clear();
            filters.changedOnly = false;
        });
    });
    titleRow->addWidget(clear);
    column->addLayout(titleRow);
    column->addWidget(new RuleCapsLabel(u"Herkunft"_s, {}, content));
    column->addWidget(originChips(true));
    column->addWidget(new RuleCapsLabel(u"Stufe"_s, {}, content));
    column->addWidget(severityChips(true));
    QWidget *changed = changedOnlyChip();
    changed->setObjectName(u"rules-sheet-changed-only"_s);
    column->addWidget(changed, 0, Qt::AlignLeft);
    column->addSpacing(DesignTokens::kSpaceS);
    QPushButton *apply = filledButton(QString(), u"rules-sheet-apply"_s, std::nullopt, content);
    apply->setMinimumHeight(DesignTokens::kControlHeightL);
    // Closing is all that is left to do here, since the filters are already in force. The button's
    // text only announces how many rules that gives.
    connect(apply, &QPushButton::clicked, sheet, [sheet] { sheet->dismiss(); });
    onRefresh(apply, [this, apply] {
        const int count = applyCount();
        apply->setText(QString::number(count) + u' ' + rulesWord(count) + u" anzeigen"_s);
    });
    column->addWidget(apply);
    sheet->setContent(content);
    // Must come before opening: the chips have no counts or check marks yet, and the apply button
    // has no text until its closure has run.
    refreshView();
    sheet->open();
}

// Makes the editor on the rule's draft, for the wide pane and for the narrow page. The enabled and
// error flags are those of this moment; refreshDetail and pageContent pass on later changes.
QWidget *RulesSection::editorFor(const RuleConfigDto &rule)
{
    RuleDraft &draft = draftOf(rule);
    RuleEditorOptions options{
        .onChange = [this] { edited(); }, .enabled = !m_save->isSaving(), .showAllErrors = m_showErrors};
    if (rule.isCustom()) {
        // The callbacks keep the id and not the rule, and look it up when pressed. After a reload
        // they work on the current rule, and if it is gone they do nothing.
        const QString id = rule.ruleId;
        options.onEdit = [this, id] {
            if (const std::optional<RuleConfigDto> loaded = loadedRule(id))
                openBuilder(loaded);
        };
        options.onDelete = [this, id] {
            if (const std::optional<RuleConfigDto> loaded = loadedRule(id))
                deleteCustom(*loaded);
        };
    }
    auto *editor = new RuleEditor(draft, std::move(options));
    editor->setObjectName(u"rule-editor-"_s + rule.ruleId);
    return editor;
}

// Makes the builder for a new rule when there is no id, otherwise for the loaded rule with that
// id. The callbacks come from the caller, which decides what follows saving or cancelling.
QWidget *RulesSection::builderFor(const std::optional<QString> &ruleId,
                                  std::function<void(const RuleConfigDto &)> onSaved, std::function<void()> onCancel)
{
    CustomRuleBuilderInputs inputs{.organizationId = m_organizationId,
                                   .rule = ruleId ? loadedRule(*ruleId) : std::nullopt,
                                   .stationId = m_stationId,
                                   .stationName = m_stationId ? std::optional<QString>(m_stationName) : std::nullopt,
                                   .shiftCodes = m_shiftCodes,
                                   .onSaved = std::move(onSaved),
                                   .onCancel = std::move(onCancel)};
    return new CustomRuleBuilder(*m_scope, std::move(inputs));
}

// The prefix keeps object names apart: "rules" gives "rules-save-bar" and "rules-discard", while
// the rule page uses "rule-page". Both bars save and discard through the same methods and read the
// same list of unsaved rules, so they agree.
AdminSaveBar *RulesSection::saveBar(const QString &prefix)
{
    auto *bar = new AdminSaveBar({.bar = prefix + u"-save-bar"_s, .state = prefix + u"-save-state"_s,
                                  .discard = prefix + u"-discard"_s, .save = prefix + u"-save"_s},
                                 [this] { save(); }, [this] { discard(); });
    onRefresh(bar, [this, bar] {
        const QStringList dirty = dirtyIds();
        bar->setState({.text = ruleSaveBarText(dirty),
                       .tone = dirty.isEmpty() ? AdminSaveBar::Tone::Quiet : AdminSaveBar::Tone::Emphasised,
                       .canDiscard = !dirty.isEmpty(),
                       .canSave = !dirty.isEmpty(),
                       .saving = m_save->isSaving()});
    });
    return bar;
}

// Gives the narrow rule page its content. The current widget is returned when it already shows the
// selected rule, a new one when the rule differs, and null when no rule is selected.
QWidget *RulesSection::pageContent(QWidget *current)
{
    const std::optional<RuleConfigDto> rule = selectedRule();
    if (!rule)
        return nullptr;
    const QString identity = u"rule-page-"_s + rule->ruleId;
    // The object name doubles as the identity. Keeping the widget keeps focus and scroll position;
    // the editor inside is only brought up to date.
    if (current && current->objectName() == identity) {
        if (auto *editor = current->findChild<RuleEditor *>()) {
            editor->setEditable(!m_save->isSaving());
            editor->setShowAllErrors(m_showErrors);
            editor->refresh();
        }
        return current;
    }
    auto *content = new QWidget;
    content->setObjectName(identity);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *holder = new QWidget;
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    inner->addWidget(editorFor(*rule));
    inner->addStretch(1);
    column->addWidget(verticalScrollArea(holder, content), 1);
    column->addWidget(saveBar(u"rule-page"_s));
    // The page's save bar has just registered its closure and shows no state until that has run.
    refreshView();
    setTabOrderByLayout(content);
    return content;
}

// --- refresh

void RulesSection::onRefresh(QWidget *part, std::function<void()> update)
{
    // The part is stored beside its closure so that refreshView can tell when the widget is gone
    // and drop the entry.
    m_updaters.append({part, std::move(update)});
}

// Brings the whole section up to date from its state. The selection comes first because rows and
// detail pane depend on it, and tab order comes last because the steps before it may add or
// replace widgets.
void RulesSection::refreshView()
{
    if (!m_view)
        return;
    applyDefaultSelection();
    refreshRows();
    refreshDetail();
    m_updaters.removeIf([](const Updater &updater) { return !updater.part; });
    // A copy: an update may add parts.
    const QList<Updater> updaters = m_updaters;
    for (const Updater &updater : updaters) {
        // Tested again although dead entries were just removed, because an earlier closure in this
        // pass may have destroyed the part.
        if (updater.part)
            updater.update();
    }
    if (m_view->floating) {
        // With nothing unsaved and no save running the button invites a new rule. One unsaved rule
        // is enough to put the save bar in its place.
        m_view->floating->setVisible(dirtyIds().isEmpty() && !m_save->isSaving());
        // isVisibleTo asks whether the button would show once the root does. Plain visibility
        // would be false during build, before the root is on screen, and the bar would show
        // wrongly.
        m_view->saveBar->setVisible(!m_view->floating->isVisibleTo(m_view->root));
        placeFloatingButton();
    }
    if (m_tabOrderStale && m_view->root) {
        m_tabOrderStale = false;
        setTabOrderByLayout(m_view->root);
    }
}

void RulesSection::applyDefaultSelection()
{
    // Only once the wide layout is shown: a first build before the width is known never selects.
    if (!m_wide || !m_view->root || !m_view->root->isVisible() || (m_selectedRuleId && loadedRule(*m_selectedRuleId)))
        return;
    // The selection is missing or names a rule that is no longer loaded. The first rule that
    // passes the filters takes over, in the order of m_rules, which need not be the order of the
    // groups on screen.
    m_selectedRuleId.reset();
    for (const RuleConfigDto &rule : std::as_const(m_rules)) {
        if (passes(effectiveOf(rule))) {
            m_selectedRuleId = rule.ruleId;
            return;
        }
    }
    // When the filters hide everything, the first loaded rule is selected anyway, so the pane
    // shows an editor beside an empty list. Without rules the selection stays empty.
    if (!m_rules.isEmpty())
        m_selectedRuleId = m_rules.constFirst().ruleId;
}

// Passes the current values to the existing rows, hides those the filters exclude, then shows or
// hides headings and the empty state to match. It makes no rows itself; rebuildRows must have done
// that.
void RulesSection::refreshRows()
{
    View &view = *m_view;
    QHash<int, bool> groupShown;
    int shown = 0;
    for (const RuleConfigDto &rule : std::as_const(m_rules)) {
        RuleListRow *row = view.rows.value(rule.ruleId);
        if (!row)
            continue;
        const RuleConfigDto effective = effectiveOf(rule);
        const bool visible = passes(effective);
        row->setVisible(visible);
        if (!visible)
            continue;
        ++shown;
        // Uses the loaded rule's category, the one rebuildRows grouped by, so that the mark
        // reaches the heading above this row.
        groupShown[int(rule.category)] = true;
        const QString id = rule.ruleId;
        // "changed" compares with the defaults and "unsaved" with what is stored, so a row can
        // carry either mark or both. No row is marked as selected in the narrow layout or while
        // the builder fills the pane.
        RuleListRowInput input{.rule = effective,
                               .summary = ruleValueSummary(effective),
                               .changed = deviatesFromDefaults(effective),
                               .unsaved = isDirty(id),
                               .selected = view.wide && !m_builderOpen && m_selectedRuleId == id,
                               .compact = !view.wide,
                               .onTap = [this, id] { select(id); }};
        // Without this callback the row cannot change the draft, so a rule is not switched on or
        // off while a save is under way.
        if (!m_save->isSaving()) {
            input.onToggle = [this, id](bool on) {
                if (const std::optional<RuleConfigDto> loaded = loadedRule(id)) {
                    draftOf(*loaded).enabled = on;
                    edited();
                }
            };
        }
        const QWidget *before = row->toggle();
        row->setInput(std::move(input));
        // A new input can replace the row's toggle. The tab order is then set again at the end of
        // refreshView; an earlier stale mark must survive, hence the or.
        m_tabOrderStale = m_tabOrderStale || row->toggle() != before;
    }
    // A category with no visible row is missing from the hash, and value() then gives false, which
    // hides its heading.
    for (auto heading = view.headings.cbegin(); heading != view.headings.cend(); ++heading)
        heading.value()->setVisible(groupShown.value(heading.key()));

    // Before the rules have loaded, an empty list does not mean that nothing was found.
    const bool empty = shown == 0 && m_loaded;
    view.emptyHolder->setVisible(empty);
    const bool withMessage = m_filters.narrowed() || !m_search.isEmpty();
    // An unset optional differs from both true and false, so the first empty list always builds
    // the state. After that it is built again only when the hint about filters appears or goes.
    if (empty && view.emptyWithMessage != withMessage) {
        view.emptyWithMessage = withMessage;
        ContentSlot(view.emptyColumn).clear();
        auto *state = new EmptyState(Icon::Search, u"Keine Regel gefunden"_s,
                                     withMessage ? u"Ändere die Filter oder setze sie zurück."_s : QString(), std::nullopt,
                                     view.emptyHolder);
        state->setObjectName(u"rules-empty"_s);
        view.emptyColumn->addWidget(state);
    }
}

// Chooses what the wide pane shows: the builder if open, else the selected rule's editor, else a
// placeholder. The identity string tells whether that is already on screen. The narrow layout has
// no pane and returns at once.
void RulesSection::refreshDetail()
{
    View &view = *m_view;
    if (!view.wide || !view.detailColumn)
        return;
    QString identity;
    std::optional<RuleConfigDto> rule = selectedRule();
    if (m_builderOpen)
        identity = u"builder-"_s + m_builderRuleId.value_or(u"new"_s);
    else if (rule)
        identity = u"editor-"_s + rule->ruleId;
    else
        identity = u"placeholder"_s;
    // The bar belongs to the rule drafts, so it is hidden while the builder is open.
    view.saveBar->setVisible(!m_builderOpen);
    // The same content stays in place and is refreshed, so focus and scroll position survive each
    // edit. The QPointer is tested too, since the widget may have been destroyed elsewhere.
    if (identity == view.detailIdentity && view.detail) {
        if (auto *editor = view.detail->findChild<RuleEditor *>()) {
            editor->setEditable(!m_save->isSaving());
            editor->setShowAllErrors(m_showErrors);
            editor->refresh();
        }
        return;
    }
    view.detailIdentity = identity;
    // Comes before the old pane content is deleted, because the builder may sit inside it and has
    // to outlive it.
    keepBuilder();
    if (view.detail) {
        // Deletion waits for the event loop, as this call may come from a button inside the old
        // content. Hiding it now keeps old and new from showing together until then.
        view.detail->hide();
        view.detail->deleteLater();
    }
    QWidget *content = nullptr;
    if (m_builderOpen)
        content = builder();
    else if (rule)
        content = editorFor(*rule);
    QWidget *detail = nullptr;
    if (content) {
        detail = scrollingDetail(content);
    } else {
        detail = new DetailPlaceholder(Icon::Gavel, u"Regel auswählen"_s);
    }
    detail->setObjectName(u"rules-detail-content"_s);
    view.detail = detail;
    // Position 0 puts the content above the save bar, and the stretch gives it the remaining
    // height.
    view.detailColumn->insertWidget(0, detail, 1);
    m_tabOrderStale = true;
}

void RulesSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The builder's narrow page hides the list below it, so the list does not
    // see the window widen: the page goes, the builder stays for the pane.
    if (!m_wide && m_builderPage && width() >= SplitBuilder::kBreakpoint) {
        // The builder is taken out first; otherwise it would still belong to the page being
        // dismissed.
        keepBuilder();
        m_builderPage->dismiss();
    }
}

// Listens to the current root only, so late events of a root from an earlier layout have no
// effect. Events are passed on and not swallowed.
bool RulesSection::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && watched == m_view->root) {
        // The floating button is in no layout, so a resize of the root would leave it at its old
        // place.
        if (event->type() == QEvent::Resize)
            placeFloatingButton();
        else if (event->type() == QEvent::Show && m_view->wide)
            QTimer::singleShot(0, this, [this] { stateChanged(); });  // the default selection
    }
    return QWidget::eventFilter(watched, event);
}

// Puts the narrow layout's button into the root's lower right corner. Called on each refresh and
// each resize; in the wide layout there is no such button and it returns.
void RulesSection::placeFloatingButton()
{
    if (!m_view || !m_view->floating || !m_view->root)
        return;
    QPushButton *button = m_view->floating;
    // The width follows the text, while the height is raised to kControlHeightL if the hint is
    // lower.
    const QSize size = button->sizeHint().expandedTo(QSize(0, DesignTokens::kControlHeightL));
    button->resize(size);
    // Counted back from the right and lower edges: in a root 400 wide, a button 150 wide gets its
    // left edge at 250 less the margin.
    button->move(m_view->root->width() - size.width() - kFloatingMargin,
                 m_view->root->height() - size.height() - kFloatingMargin);
    // Keeps the button above the scroll area, its sibling, which covers the same corner.
    button->raise();
}
