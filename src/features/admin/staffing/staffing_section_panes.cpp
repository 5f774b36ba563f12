/*
 * Builds the staffing section's widgets for two layouts and keeps them in step with its state. The
 * wide layout puts the rule list beside a detail pane, while the narrow one shows the list alone
 * and leaves the detail to a separate page. Builder methods create the widgets once and register
 * an update function through onRefresh(); refreshView() then picks the detail content and runs
 * those functions, which read the drafts, selection, saving and dirty state afresh. User input
 * goes the other way, through signals into calls such as select(), edit() and save(). The builders
 * write into m_view, so a View has to exist before they run.
 */
#include "features/admin/staffing/staffing_section.h"

#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/staffing/staffing_preview.h"
#include "features/admin/staffing/staffing_rule_editor.h"
#include "features/admin/staffing/staffing_section_view.h"
#include "features/admin/staffing/staffing_templates.h"
#include "features/admin/widgets/live_detail_page.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/router/app_router.h"
#include "core/router/navigator_stack.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The section's panes: the list, the save bar, the notices, the detail
// and the page of the narrow layout, and their refresh.

using namespace Qt::StringLiterals;

namespace {

// The tip doubles as the accessible name because the button shows only an icon. The tint is read
// from the parent's tokens, so parent must not be null.
QToolButton *sectionIconButton(Icon icon, const QString &key, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setAutoRaise(true);
    button->setIcon(tintedIcon(icon, DesignTokens::of(parent).textSecondary()));
    button->setIconSize(QSize(DesignTokens::kIconL, DesignTokens::kIconL));
    setPlainToolTip(button, tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The four-iterator form of std::equal also compares lengths, so a list that only gained or lost a
// notice counts as different.
bool sameSectionNotices(const QList<StaffingListNotice> &a, const QList<StaffingListNotice> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const StaffingListNotice &x, const StaffingListNotice &y) {
        return x.message == y.message && x.tone == y.tone && x.key == y.key;
    });
}

} // namespace

// --- layouts

QWidget *StaffingSection::build(bool wide)
{
    // The old layout's widgets may still be alive here, and their update functions hold raw
    // pointers to them. Dropping the updaters of the old root and everything below it keeps a
    // later refresh from working on a layout that is no longer shown. Updaters of parts outside
    // that root, such as those of the narrow page, stay.
    if (m_view && m_view->root) {
        const QPointer<QWidget> old = m_view->root;
        m_updaters.removeIf([&old](const Updater &u) { return !u.part || old == u.part || old->isAncestorOf(u.part); });
    }
    // Both flags have to be set before any pane is built: the update functions read m_wide, and
    // listPane(), saveBar() and detailPane() belong to the new View.
    m_wide = wide;
    m_view = std::make_unique<View>();
    m_view->wide = wide;
    // The wide layout shows the detail beside the list, so an open narrow page would show the same
    // selection twice.
    if (wide && m_page && m_page->page())
        m_page->page()->dismiss();

    auto *root = new QWidget;
    root->setObjectName(wide ? u"staffing-wide"_s : u"staffing-narrow"_s);
    m_view->root = root;
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Made without a parent; the layout it is added to below adopts it, which is the detail column
    // when wide and the root column when narrow.
    m_view->saveBar = saveBar();
    if (wide) {
        auto *detailColumn = new QWidget;
        auto *detailLayout = new QVBoxLayout(detailColumn);
        detailLayout->setContentsMargins(0, 0, 0, 0);
        detailLayout->setSpacing(0);
        QScrollArea *scroll = verticalScrollArea(detailPane(), detailColumn);
        scroll->setObjectName(u"staffing-detail-scroll"_s);
        detailLayout->addWidget(scroll, 1);
        detailLayout->addWidget(divider(Qt::Horizontal, {}, detailColumn));
        detailLayout->addWidget(m_view->saveBar);
        column->addWidget(new MasterDetailRow(listPane(), detailColumn, kListWidth, root), 1);
    } else {
        column->addWidget(listPane(), 1);
        column->addWidget(m_view->saveBar);
    }
    // After the switch: the default selection and every part.
    QTimer::singleShot(0, this, [this] { stateChanged(); });
    // Fills the new parts at once. The root is not visible yet at this point, so the default
    // selection in refreshView() is left to the queued stateChanged() above, which runs when
    // control is back in the event loop.
    refreshView();
    return root;
}

QWidget *StaffingSection::listPane()
{
    auto *list = new StaffingRuleList;
    m_view->list = list;
    // The list reports keys rather than rows. Each handler looks up what it needs by key at the
    // time of the signal, since the rows may have changed since the list was filled.
    connect(list, &StaffingRuleList::rowTapped, this, [this](qint64 key) { select(RuleSelection{key}); });
    connect(list, &StaffingRuleList::activeToggled, this, [this](qint64 key, bool active) {
        // A toggle is ignored when its row is gone or a save is running, so the drafts are not
        // changed by this path during a save.
        if (const std::optional<Row> row = rowWith(key); row && !m_save->isSaving())
            edit([&] { row->setActive(active); });
    });
    connect(list, &StaffingRuleList::addRequested, this, [this] { addFromTemplate(); });
    connect(list, &StaffingRuleList::calculatorRequested, this, [this] { openCalculator(); });
    QScrollArea *scroll = verticalScrollArea(list);
    scroll->setObjectName(u"staffing-list-scroll"_s);
    onRefresh(list, [this, list] {
        // The whole input is handed over on each refresh. Two fields depend on the layout: in the
        // narrow one no row is marked as selected, because the detail covers the list as a page,
        // and the notices appear in the list, because there is no detail pane whose noticeColumn()
        // could show them.
        list->setInput({.drafts = m_drafts,
                        .shiftTypes = m_allTypes,
                        .selectedKey = m_wide ? selectedKey() : std::nullopt,
                        .wide = m_wide,
                        .saving = m_save->isSaving(),
                        .validationShown = m_validationShown,
                        .appliedSuggestion = m_appliedSuggestion,
                        .appliedCount = m_appliedCount,
                        .stationName = m_stationName,
                        .canAdminister = m_canAdminister,
                        .notices = m_wide ? QList<StaffingListNotice>() : messages(),
                        .settings = m_settings->rows(m_loadedSettings.hasError() ? m_loadedSettings.error()
                                                                                 : std::exception_ptr())});
    });
    return scroll;
}

AdminSaveBar *StaffingSection::saveBar()
{
    auto *bar = new AdminSaveBar({.bar = u"staffing-save-bar"_s, .state = u"staffing-save-state"_s,
                                  .discard = u"discard-staffing"_s, .save = u"save-staffing"_s},
                                 [this] { save(); }, [this] { discard(); });
    // Three cases follow from the two flags. Clean and idle shows the quiet text with both actions
    // off; dirty and idle turns both on; dirty and saving turns discard off, so the drafts cannot
    // be thrown away through the bar while they are being saved.
    onRefresh(bar, [this, bar] {
        bar->setState({.text = m_dirty ? u"Ungespeicherte Änderung"_s : u"Gespeichert"_s,
                       .tone = m_dirty ? AdminSaveBar::Tone::Amber : AdminSaveBar::Tone::Quiet,
                       .canDiscard = m_dirty && !m_save->isSaving(),
                       .canSave = m_dirty,
                       .saving = m_save->isSaving()});
        // Narrow: only while there is something to save.
        bar->setVisible(m_wide || m_dirty || m_save->isSaving());
    });
    return bar;
}

QWidget *StaffingSection::noticeColumn()
{
    auto *holder = new QWidget;
    holder->setObjectName(u"staffing-notices"_s);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    // Remembers what the column shows now. The pointer is shared because std::function copies its
    // captures, and refreshView() runs copies of the updaters; a list captured by value would be
    // forgotten after each run.
    auto shown = std::make_shared<QList<StaffingListNotice>>();
    onRefresh(holder, [this, holder, column, shown] {
        const QList<StaffingListNotice> now = messages();
        holder->setVisible(!now.isEmpty());
        // Unchanged notices keep their boxes, so an ordinary refresh, for instance after typing in
        // an editor, does not rebuild them. Visibility is set before this check, which hides the
        // holder on the first run, when both lists are empty.
        if (sameSectionNotices(now, *shown))
            return;
        *shown = now;
        ContentSlot(column).clear();
        for (const StaffingListNotice &notice : now) {
            auto *box = new NoticeBox(notice.message, notice.tone, {}, std::nullopt, holder);
            box->setObjectName(notice.key);
            column->addWidget(box);
        }
    });
    return holder;
}

// The column holds exactly three items in this order: the notices at index 0, the slot at 1 and
// the stretch at 2. refreshView() sets stretch factors by these indexes, so adding or moving an
// item here means changing them there.
QWidget *StaffingSection::detailPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(u"staffing-detail"_s);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceL, DesignTokens::kSpaceXl,
                               DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(noticeColumn());
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    column->addStretch(1);
    m_view->detailColumn = column;
    m_view->detailSlot = slot;
    return pane;
}

// Used by both layouts. The wide pane has a heading on the left, while the page puts a stretch
// there so that the buttons stay on the right; heading is then null and the update function has to
// check it.
QWidget *StaffingSection::ruleActions(bool page)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(DesignTokens::kSpaceXs);
    QLabel *heading = nullptr;
    if (!page) {
        heading = textLabel(u"Regel bearbeiten"_s, TextRole::TitleMedium, row,
                            {.color = DesignTokens::of(row).textPrimary(), .weight = 600});
        line->addWidget(heading, 1);
    } else {
        line->addStretch(1);
    }
    QToolButton *copy = sectionIconButton(Icon::ContentCopy, u"staffing-duplicate"_s, u"Duplizieren"_s, row);
    QToolButton *removeButton = sectionIconButton(Icon::Delete, u"staffing-remove"_s, u"Löschen"_s, row);
    line->addWidget(copy);
    line->addWidget(removeButton);
    // The selected row is read at the click, not captured, so the button acts on the current row
    // even if the drafts were regrouped after it was built.
    connect(copy, &QToolButton::clicked, this, [this] {
        if (const std::optional<Row> row = selectedRow())
            duplicate(row->first()->key);
    });
    connect(removeButton, &QToolButton::clicked, this, [this, page] {
        const std::optional<Row> row = selectedRow();
        if (!row)
            return;
        // The page is dismissed only after the removal, and only when this row of buttons sits on
        // the page; in the wide layout refreshView() finds new detail content instead.
        remove(row->first()->key);
        if (page && m_page && m_page->page())
            m_page->page()->dismiss();
    });
    onRefresh(row, [this, heading, copy, removeButton, page] {
        const std::optional<Row> row = selectedRow();
        // row can be empty here: an update function may still run for a detail whose rule has just
        // been removed or deselected.
        const bool dependency = row && row->group == StaffingRuleGroup::Dependency;
        // A rule not yet saved is new: nothing to copy, and removing it only drops the draft.
        const bool unsaved = selectedRowIsNew();
        if (heading)
            heading->setText(unsaved ? u"Neue Regel"_s : u"Regel bearbeiten"_s);
        const QString tip = dependency ? u"Abhängigkeiten über „+ Zeile“ erweitern"_s : u"Duplizieren"_s;
        // A dependency row cannot be duplicated as a whole. The wide pane keeps the button visible
        // but disabled, and its tip points to the way of adding a line.
        copy->setEnabled(!m_save->isSaving() && !dependency);
        setPlainToolTip(copy, tip);
        // The page shows no copy for a dependency row.
        copy->setVisible(!unsaved && (!page || !dependency));
        const QString removeTip = unsaved ? u"Neue Regel verwerfen"_s : u"Löschen"_s;
        setPlainToolTip(removeButton, removeTip);
        removeButton->setAccessibleName(removeTip);
        removeButton->setEnabled(!m_save->isSaving());
    });
    return row;
}

QWidget *StaffingSection::ruleEditor(const Row &row, bool narrow)
{
    // Only the key is kept for later refreshes. The Row passed in is a snapshot, and the update
    // function fetches the current one by this key.
    const qint64 firstKey = row.first()->key;
    auto *stack = new QWidget;
    stack->setObjectName(StaffingRuleEditor::identityOf(row.drafts));
    auto *column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    auto *editor = new StaffingRuleEditor(editorInputs(row, narrow), stack);
    column->addWidget(editor);
    // Picks the drafts the load card reckons with: the active ones, or all of them if none is
    // active, so a switched-off rule still has a load to show. With three drafts of which one is
    // active the result is that one; with all three inactive it is all three.
    auto loadDrafts = [](const Row &r) {
        QList<StaffingRuleDraftPtr> active;
        for (const StaffingRuleDraftPtr &draft : r.drafts) {
            if (draft->active)
                active.append(draft);
        }
        return active.isEmpty() ? r.drafts : active;
    };
    StaffingLoadCard *card = nullptr;
    // Without a scope there is no load card, and card stays null for the update function below.
    if (m_scope) {
        card = new StaffingLoadCard(*m_scope, m_stationId, m_month, loadDrafts(row), editorTypes(row.drafts), narrow,
                                    stack);
        column->addWidget(card);
    }
    onRefresh(stack, [this, editor, card, firstKey, narrow, loadDrafts] {
        const std::optional<Row> now = rowWith(firstKey);
        // The replaced detail is deleted with deleteLater() and so lives through the refresh that
        // replaces it. Its key may then be gone, or may belong to a row that now starts with
        // another draft; in both cases the editor must not be fed with that row.
        if (!now || now->first()->key != firstKey)
            return;  // replaced in this refresh
        editor->setInputs(editorInputs(*now, narrow));
        if (card)
            card->setRequirements(loadDrafts(*now), editorTypes(now->drafts));
    });
    return stack;
}

// Returns current if it already shows the right thing, otherwise a new widget without a parent, or
// null when narrow with nothing to show. The caller compares the pointers to learn whether it has
// to swap. Keeping the same widget for the same identity is what preserves focus and half-typed
// input across refreshes.
QWidget *StaffingSection::detailContent(QWidget *current, bool narrow)
{
    // What is shown decides the content; the same identity is updated in place by its parts.
    QString identity;
    const std::optional<StaffingSetting> setting = selectedSetting();
    const std::optional<Row> row = selectedRow();
    // The month is part of a rule's identity because the load card receives it only on
    // construction. Key 7 in March 2025 gives "rule-7-2025-3"; moving to April gives another
    // identity and so a new card.
    const QString month = QString::number(m_month.year()) + u'-' + QString::number(m_month.month());
    if (setting && m_settings->isLoaded())
        identity = u"setting-"_s + QString::number(int(*setting));
    else if (row)
        identity = u"rule-"_s + QString::number(row->first()->key) + u'-' + month;
    // The placeholder carries the empty identity, so it too is kept as long as nothing is
    // selected.
    if (current && current->property("identity").toString() == identity)
        return current;
    if (identity.isEmpty()) {
        if (narrow)
            return nullptr;
        auto *placeholder = new DetailPlaceholder(Icon::Group, u"Regel auswählen"_s,
                                                  u"Oder mit „Neue Regel“ eine anlegen."_s);
        placeholder->setProperty("identity", identity);
        return placeholder;
    }
    auto *content = new QWidget;
    content->setProperty("identity", identity);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    if (setting) {
        if (!narrow)
            column->addWidget(textLabel(u"Einstellung bearbeiten"_s, TextRole::TitleMedium, content,
                                        {.color = DesignTokens::of(content).textPrimary(), .weight = 600}));
        const StaffingSetting which = *setting;
        // The update function captures the setting by value and asks m_settings again for its
        // input, so the editor stays tied to this setting even if the selection moves on before
        // the widget is deleted.
        auto *editor = new StaffingSettingsEditor(m_settings->editorInput(which), content);
        column->addWidget(editor);
        onRefresh(editor, [this, editor, which] { editor->setInput(m_settings->editorInput(which)); });
    } else {
        column->addWidget(ruleActions(narrow));
        column->addWidget(ruleEditor(*row, narrow));
    }
    return content;
}

QWidget *StaffingSection::pageContent(QWidget *current)
{
    // The same conditions that give detailContent() an identity. Past this point it returns a
    // widget and not null, even with narrow set.
    if (!selectedRow() && !(selectedSetting() && m_settings->isLoaded()))
        return nullptr;
    // The body is found again through the holder's object name and its "content" property, so no
    // member has to track the page. The names set below must match these lookups.
    QWidget *shownBody = current ? current->findChild<QWidget *>(u"staffing-page-content"_s) : nullptr;
    QWidget *body = detailContent(shownBody ? shownBody->property("content").value<QWidget *>() : nullptr, true);
    // The same body means the same page, which is kept with its scroll position. A different body
    // leads to a whole new page around it, including notices and save button.
    if (current && shownBody && shownBody->property("content").value<QWidget *>() == body)
        return current;

    auto *page = new QWidget;
    page->setObjectName(u"staffing-page-root"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *inner = new QWidget;
    inner->setObjectName(u"staffing-page"_s);
    auto *innerColumn = new QVBoxLayout(inner);
    // The page's body has its own side margins.
    innerColumn->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceL);
    innerColumn->setSpacing(DesignTokens::kSpaceM);
    innerColumn->addWidget(noticeColumn());
    auto *holder = new QWidget(inner);
    holder->setObjectName(u"staffing-page-content"_s);
    holder->setProperty("content", QVariant::fromValue<QWidget *>(body));
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(body);
    innerColumn->addWidget(holder);
    innerColumn->addStretch(1);
    column->addWidget(verticalScrollArea(inner, page), 1);

    auto *bottom = new QWidget(page);
    auto *bottomLine = new QVBoxLayout(bottom);
    bottomLine->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceL);
    auto *saveButton = new BusyButton(u"Speichern"_s, std::nullopt, bottom);
    saveButton->setObjectName(u"save-staffing"_s);
    saveButton->setMinimumHeight(kPageSaveHeight);
    bottomLine->addWidget(saveButton);
    column->addWidget(divider(Qt::Horizontal, {}, page));
    column->addWidget(bottom);
    // With nothing to save the button gets an empty action and so cannot call save().
    onRefresh(saveButton, [this, saveButton] {
        saveButton->setBusy(m_save->isSaving());
        if (m_dirty)
            saveButton->setAction([this] { save(); });
        else
            saveButton->setAction({});
    });
    // Fills the parts just registered. If a refresh is already running, this call returns at once
    // because of m_refreshing.
    refreshView();
    setTabOrderByLayout(page);
    return page;
}

// --- refresh

void StaffingSection::onRefresh(QWidget *part, std::function<void()> update)
{
    // The part is the key to the updater's lifetime: entries whose part is gone are removed in
    // refreshView(), so a pane needs no call to unregister. The function may therefore use raw
    // pointers only to widgets that live as long as the part.
    m_updaters.append({part, std::move(update)});
}

void StaffingSection::refreshView()
{
    // Update functions and builders can lead back here, as pageContent() does; the flag turns such
    // nested calls into no-ops instead of a recursion.
    if (!m_view || m_refreshing)
        return;
    m_refreshing = true;
    // The settings get their view first, since the list's update asks them for rows and the detail
    // asks them for editor input later in this pass. The default selection below is a rule, so it
    // does not change the selected setting passed here.
    m_settings->setView({.wide = m_wide, .saving = m_save->isSaving(), .validationShown = m_validationShown,
                         .selected = selectedSetting()});
    // Only once the wide layout is shown: a first build before the width is known never selects.
    if (m_wide && m_view->root && m_view->root->isVisible() && std::holds_alternative<std::monostate>(m_selection)
        && !m_drafts.isEmpty()) {
        if (const QList<Row> all = rows(); !all.isEmpty())
            m_selection = RuleSelection{all.constFirst().first()->key};
    }
    // The content is swapped before the updaters run, so parts registered while building it are
    // updated in this same pass.
    if (m_view->wide && m_view->detailSlot) {
        QWidget *before = m_view->detail;
        QWidget *content = detailContent(before, false);
        if (content != before) {
            if (before) {
                // deleteLater() takes effect only in the event loop, so the old content is hidden
                // to keep it from showing together with the new one.
                before->hide();
                before->deleteLater();
            }
            m_view->detail = content;
            m_view->detailSlot->addWidget(content);
            // The placeholder fills the pane; an editor stands at its top.
            const bool fills = qobject_cast<DetailPlaceholder *>(content) != nullptr;
            // Index 1 is the slot and index 2 the stretch below it; exactly one of them takes the
            // spare height.
            m_view->detailColumn->setStretch(1, fills ? 1 : 0);
            m_view->detailColumn->setStretch(2, fills ? 0 : 1);
            if (m_view->root)
                setTabOrderByLayout(m_view->root);
        }
    }
    m_updaters.removeIf([](const Updater &updater) { return !updater.part; });
    // A copy: an update may add parts.
    const QList<Updater> updaters = m_updaters;
    for (const Updater &updater : updaters) {
        // Checked again inside the loop, because an earlier update may have deleted this part.
        // Parts added during the loop are in m_updaters but not in the copy, and get their first
        // update with the next refresh.
        if (updater.part)
            updater.update();
    }
    m_refreshing = false;
}
