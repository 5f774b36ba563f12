/*
 * Turns a station's staffing rules into editable drafts and writes them back as one list, followed
 * by the settings. The provider watches store what they receive and end in reconsider, which syncs
 * the drafts, picks between loading, error and content, and schedules a waiting suggestion. User
 * edits of the rules run through edit, which marks the section dirty and refreshes the view; from
 * then on reconsider leaves drafts and settings alone. A save checks, takes a snapshot, sends, and
 * syncs from the answer. Drafts are addressed by local keys that each sync hands out anew, so
 * operations look rows up by key.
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
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/divider.h"
#include "core/widgets/draft_save.h"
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

using namespace Qt::StringLiterals;

namespace {

// Bounds for a head count taken from the calculator: applySuggestion clamps to them, so 0 becomes
// 1 and 130 becomes 100.
constexpr qint64 kSuggestedLeast = 1;
constexpr qint64 kSuggestedMost = 100;



// Removes the field's messages and those that an edit of it makes stale.
void dropStaleServerErrors(StaffingRuleDraft &draft, const QString &key)
{
    // An edit of windowEnd drops the messages of windowEnd and shiftTypeId but keeps that of
    // windowStart; an edit of shiftTypeId drops all four linked keys.
    QStringList keys{key};
    if (key == u"shiftTypeId"_s)
        keys << u"windowStart"_s << u"windowEnd"_s << u"countCategory"_s;
    else if (key == u"windowStart"_s || key == u"windowEnd"_s)
        keys << u"shiftTypeId"_s;
    draft.serverErrors.removeIf([&keys](const std::pair<QString, QString> &error) { return keys.contains(error.first); });
}

// Gives the first message stored for the key; further ones for the same field are passed over, and
// a field without a message gives nullopt.
std::optional<QString> sectionMessageOf(const StaffingFieldErrors &errors, const QString &key)
{
    for (const auto &[field, message] : errors) {
        if (field == key)
            return message;
    }
    return std::nullopt;
}

} // namespace

StaffingSection::StaffingSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_stationId(stationId), m_guard(scope.read(adminLeaveGuardProvider)),
      m_month(YearMonth::fromDate(QDate::currentDate())), m_save(new DraftSave(this, [this] { stateChanged(); }))
{
    setObjectName(u"staffing-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callbacks below go through this pointer, so one that arrives after the section is gone
    // does nothing.
    const QPointer<StaffingSection> self(this);
    m_settings = new StaffingSettingsState(
        scope, stationId,
        {.changed = [self] { if (self) self->stateChanged(); },
         .setDirty = [self](bool dirty) { if (self) self->setDirty(dirty); },
         .select = [self](StaffingSetting setting) { if (self) self->select(SettingSelection{setting}); },
         .setErrorText = [self](const std::optional<QString> &text) { if (self) self->m_errorText = text; },
         .openPage = [self] { if (self) self->openPage(); }},
        this);

    // The bool carries no data, it only says that everything is there. Handing back the current
    // widget keeps the built layout on later values; its parts are brought up to date by
    // refreshView.
    m_loading = new AsyncValueView<bool>(
        [this](const bool &, QWidget *current) -> QWidget * {
            if (current)
                return current;
            return new SplitBuilder([this](bool wide) { return build(wide); });
        },
        [self] {
            if (!self || !self->m_scope)
                return;
            // A retry reloads only the two lists the content cannot do without; failed settings do
            // not block it, see isReady.
            self->m_scope->invalidate(staffingProvider(self->m_stationId));
            self->m_scope->invalidate(shiftTypesProvider(self->m_stationId));
        },
        this);
    m_loading->setSkeleton(SkeletonVariant::Cards);
    m_loading->setLoadingLabel(u"Besetzungsregeln werden geladen"_s);
    column->addWidget(m_loading);

    // The watches come after m_settings and m_loading are created, because reconsider dereferences
    // both.
    watchProvider(this, scope, staffingProvider(stationId), [this](const AsyncValue<QList<StaffingRequirementDto>> &v) {
        // Lists are told apart by delivery: a reload keeps the previous one until the next arrives.
        if (v.hasData())
            ++m_deliveries;
        m_requirements = v;
        reconsider();
    });
    watchProvider(this, scope, shiftTypesProvider(stationId), [this](const AsyncValue<QList<ShiftTypeDto>> &v) {
        m_shiftTypes = v;
        reconsider();
    });
    watchProvider(this, scope, staffingSettingsProvider(stationId), [this](const AsyncValue<StaffingSettingsDto> &v) {
        m_loadedSettings = v;
        reconsider();
    });
    watchProvider(this, scope, planMonthProvider, [this](const CursorMonth &month) {
        m_month = month;
        reconsider();
    });
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        // No session counts as no right to administer.
        m_canAdminister = session && session->canAdministerStation();
        reconsider();
    });
    watchProvider(this, scope, availableStationsProvider, [this](const QList<StationChoice> &stations) {
        // Cleared first, so that a station missing from the new list does not keep its old name.
        m_stationName.reset();
        for (const StationChoice &station : stations) {
            if (station.id == m_stationId)
                m_stationName = station.name;
        }
        reconsider();
    });
    watchProvider(this, scope, pendingStaffingSuggestionProvider,
                  [this](const std::optional<StaffingSuggestion> &pending) {
                      m_pending = pending;
                      reconsider();
                  });

    // A back step while dirty asks first.
    NavigatorStack::guardBack(this, [this] {
        // True holds the step back: the answer comes later, and confirmPopFlow then does the
        // navigation itself.
        if (!m_dirty)
            return false;
        confirmPop();
        return true;
    });
}

// Defaulted here because the header only declares View, and the unique_ptr needs the complete type
// to delete it.
StaffingSection::~StaffingSection() = default;

bool StaffingSection::isSaving() const
{
    return m_save->isSaving();
}

LiveDetailPage *StaffingSection::page() const
{
    return m_page;
}

// --- derived values

std::optional<qint64> StaffingSection::selectedKey() const
{
    if (const auto *rule = std::get_if<RuleSelection>(&m_selection))
        return rule->key;
    return std::nullopt;
}

// Keys only grow, and sync notes the next free one. After a sync that gave keys 0 to 2,
// m_firstNewKey is 3, so a copy with key 3 is new. The row's first draft decides, so a line of a
// row can be new while the row is not.
bool StaffingSection::selectedRowIsNew() const
{
    const std::optional<Row> row = selectedRow();
    return row && row->first()->key >= m_firstNewKey;
}

std::optional<StaffingSetting> StaffingSection::selectedSetting() const
{
    if (const auto *setting = std::get_if<SettingSelection>(&m_selection))
        return setting->setting;
    return std::nullopt;
}

QList<StaffingSection::Row> StaffingSection::rows() const
{
    return StaffingRuleList::rows(m_drafts, m_allTypes);
}

// Any draft of a row finds it, so a key need not be that of the row's first draft. A key from
// before the last sync finds nothing.
std::optional<StaffingSection::Row> StaffingSection::rowWith(qint64 key) const
{
    for (const Row &row : rows()) {
        if (row.contains(key))
            return row;
    }
    return std::nullopt;
}

std::optional<StaffingSection::Row> StaffingSection::selectedRow() const
{
    const std::optional<qint64> key = selectedKey();
    return key ? rowWith(*key) : std::nullopt;
}

// An error counts as an answer for the settings only: the rules can be edited without them, but
// not without the list and the shift types.
bool StaffingSection::isReady() const
{
    return m_requirements.hasValue() && m_shiftTypes.hasValue()
        && (m_loadedSettings.hasValue() || m_loadedSettings.hasError());
}

// A draft may refer to a type that is inactive or no work type. Without the extra entries the
// editor would be handed an id that is not among its types. They go behind the work types, and the
// check against the list keeps a type from appearing twice.
QList<ShiftTypeDto> StaffingSection::editorTypes(const QList<StaffingRuleDraftPtr> &drafts) const
{
    QList<ShiftTypeDto> types = m_workTypes;
    auto listed = [&types](qint64 id) {
        return std::any_of(types.cbegin(), types.cend(), [id](const ShiftTypeDto &type) { return type.id == id; });
    };
    for (const ShiftTypeDto &type : m_allTypes) {
        if (listed(type.id))
            continue;
        const bool referred = std::any_of(drafts.cbegin(), drafts.cend(), [&type](const StaffingRuleDraftPtr &draft) {
            return draft->shiftTypeId == type.id || draft->whenShiftTypeId == type.id;
        });
        if (referred)
            types.append(type);
    }
    return types;
}

std::optional<QString> StaffingSection::errorFor(const StaffingRuleDraft &draft, const QString &key) const
{
    // Validation runs afresh on each call, so a local message goes away as soon as the field is
    // right; a server message still stored for the same key then shows through.
    if (m_validationShown) {
        if (std::optional<QString> local = sectionMessageOf(draft.validate(), key))
            return local;
    }
    return sectionMessageOf(draft.serverErrors, key);
}

// Until a save has been tried, an incomplete draft is not marked unless the server complained
// about it.
bool StaffingSection::hasError(const StaffingRuleDraft &draft) const
{
    return !draft.serverErrors.isEmpty() || (m_validationShown && !draft.validate().isEmpty());
}

QList<StaffingListNotice> StaffingSection::messages() const
{
    QList<StaffingListNotice> notices;
    if (m_errorText)
        notices.append({*m_errorText, NoticeTone::Violation, u"staffing-error"_s});
    if (!m_validationShown)
        return notices;
    // Counts drafts, not rows: two incomplete lines of one dependency row count as 2. The notice
    // about the settings appears only when no rule is incomplete, so at most one validation notice
    // joins the error text.
    const auto invalid = std::count_if(m_drafts.cbegin(), m_drafts.cend(),
                                       [](const StaffingRuleDraftPtr &draft) { return !draft->validate().isEmpty(); });
    if (invalid == 1) {
        notices.append({u"Eine Regel ist unvollständig – bitte die markierten Felder prüfen."_s, NoticeTone::Violation,
                        u"staffing-invalid"_s});
    } else if (invalid > 1) {
        notices.append({QString::number(invalid) + u" Regeln sind unvollständig – bitte die markierten Felder prüfen."_s,
                        NoticeTone::Violation, u"staffing-invalid"_s});
    } else if (m_settings->isLoaded() && !m_settings->validate().isEmpty()) {
        notices.append({u"Die Einstellungen sind unvollständig – bitte die markierten Felder prüfen."_s,
                        NoticeTone::Violation, u"staffing-settings-invalid"_s});
    }
    return notices;
}

StaffingRuleEditorInputs StaffingSection::editorInputs(const Row &row, bool narrow) const
{
    // The method is const, but the callbacks edit the section later on, hence the cast. The
    // guarded pointer covers an editor that outlives the section.
    const QPointer<StaffingSection> target(const_cast<StaffingSection *>(this));
    // The callbacks carry the key instead of the row, because rows are computed anew from the
    // drafts and a kept one would go stale.
    const qint64 rowKey = row.first()->key;
    StaffingRuleEditorInputs inputs{
        .drafts = row.drafts,
        .shiftTypes = editorTypes(row.drafts),
        .month = m_month,
        .errorAt = [target](const StaffingRuleDraft &draft, const QString &key) -> std::optional<QString> {
            return target ? target->errorFor(draft, key) : std::nullopt;
        },
        .changed = [target](const StaffingRuleDraftPtr &draft, const QString &key) {
            if (target)
                target->fieldChanged(draft, key);
        },
        .dependency = row.group == StaffingRuleGroup::Dependency,
        .narrow = narrow,
        // Nothing typed while a save runs could survive the sync from its answer.
        .enabled = !m_save->isSaving(),
    };
    // During a save the two callbacks stay empty, so the editor has nothing to call for adding or
    // removing lines.
    if (!m_save->isSaving()) {
        inputs.addLine = [target, rowKey] {
            if (target)
                target->addDependencyRow(rowKey);
        };
        inputs.removeLine = [target, rowKey](const StaffingRuleDraftPtr &draft) {
            if (target)
                target->removeDependencyRow(rowKey, draft);
        };
    }
    return inputs;
}

// --- loading and sync

void StaffingSection::reconsider()
{
    // m_syncedDelivery starts empty, so the first list is taken. If delivery 4 arrives while dirty
    // and delivery 3 is the synced one, the numbers stay apart and the first call after the edits
    // are gone takes it.
    if (m_requirements.hasValue() && m_syncedDelivery != m_deliveries && !m_dirty)
        sync(m_requirements.value());
    // The settings, unlike the rules, are compared by content: a reload that brings equal values
    // leaves their state untouched.
    if (m_loadedSettings.hasValue() && !m_dirty
        && (!m_settings->isLoaded() || *m_settings->synced() != m_loadedSettings.value()))
        m_settings->sync(m_loadedSettings.value());

    // Rebuilt on each call and before the refresh below, since rows, editor and templates read
    // these lists. Without a value both end up empty.
    m_allTypes = m_shiftTypes.hasValue() ? m_shiftTypes.value() : QList<ShiftTypeDto>();
    m_workTypes.clear();
    for (const ShiftTypeDto &type : std::as_const(m_allTypes)) {
        if (type.active && type.category != ShiftCategory::Absence && type.category != ShiftCategory::Free)
            m_workTypes.append(type);
    }

    // Only an error without a value replaces the content, so a failed reload that still holds the
    // previous list goes on showing it. The branches that return early also leave a suggestion
    // waiting until everything is loaded.
    if (isReady()) {
        m_loading->setValue(AsyncValue<bool>::data(true));
    } else if (m_requirements.hasError() && !m_requirements.hasValue()) {
        m_loading->setValue(AsyncValue<bool>::error(m_requirements.error()));
        return;
    } else if (m_shiftTypes.hasError() && !m_shiftTypes.hasValue()) {
        m_loading->setValue(AsyncValue<bool>::error(m_shiftTypes.error()));
        return;
    } else {
        m_loading->setValue(AsyncValue<bool>::loading());
        return;
    }

    // The calculator's suggestion: taken over once, after this frame.
    if (m_pending && m_pending->stationId == m_stationId && !m_suggestionScheduled) {
        // While the flag is set, further calls queue no second timer. The timer is bound to this
        // section and is dropped with it.
        m_suggestionScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_suggestionScheduled = false;
            applySuggestion();
        });
    }
    stateChanged();
}

// Replaces all drafts by new ones from the given list. Since the keys change, the selection is
// carried over by position: with the third draft selected, the third new one is selected
// afterwards, or nothing if the list has become shorter. A selected setting stays selected.
void StaffingSection::sync(const QList<StaffingRequirementDto> &requirements)
{
    std::optional<qsizetype> selectedIndex;
    if (const std::optional<qint64> key = selectedKey()) {
        for (qsizetype i = 0; i < m_drafts.size(); ++i) {
            if (m_drafts.at(i)->key == *key)
                selectedIndex = i;
        }
    }
    // The old drafts leave the member before new ones are added. m_nextKey is not reset, so a key
    // from before the sync cannot hit a new draft.
    retire(std::exchange(m_drafts, {}));
    m_syncedDelivery = m_deliveries;
    for (const StaffingRequirementDto &requirement : requirements)
        m_drafts.append(StaffingRuleDraft::fromDto(takeKey(), requirement));
    // Read after the loop, so the drafts just built count as known to the server and later ones as
    // new.
    m_firstNewKey = m_nextKey;
    if (std::holds_alternative<RuleSelection>(m_selection)) {
        if (selectedIndex && *selectedIndex < m_drafts.size())
            m_selection = RuleSelection{m_drafts.at(*selectedIndex)->key};
        else
            m_selection = std::monostate();
    }
    m_rulesEdited = false;
    // This clears the mark for the settings as well; a caller that still has unsent settings must
    // set it again, as save does.
    setDirty(false);
    m_validationShown = false;
    m_errorText.reset();
    m_appliedSuggestion.reset();
    m_appliedCount = 0;
}

// The timer's empty function owns the drafts until control is back in the event loop, and they are
// released with it. It hangs on the application object, so that destroying the section in between
// does not release them early.
void StaffingSection::retire(QList<StaffingRuleDraftPtr> drafts)
{
    // Controls of the frame being drawn may still read them.
    if (!drafts.isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), [drafts = std::move(drafts)] {});
}

// --- state changes

void StaffingSection::setDirty(bool dirty)
{
    // Flag and leave guard change together here; setting m_dirty directly would leave the guard
    // with an old mark.
    m_dirty = dirty;
    m_guard->markObject(this, dirty);
}

void StaffingSection::stateChanged()
{
    // The section's own parts are current before the signal reaches followers such as the narrow
    // page.
    refreshView();
    Q_EMIT changed();
}

// The change may touch drafts and selection together, and a single refresh follows once both
// agree. m_rulesEdited is what makes save send the list; edits of the settings only call setDirty,
// so they do not cause the rules to be sent.
void StaffingSection::edit(const std::function<void()> &change)
{
    change();
    m_rulesEdited = true;
    setDirty(true);
    stateChanged();
}

void StaffingSection::fieldChanged(const StaffingRuleDraftPtr &draft, const QString &key)
{
    // The new value is not written here: this only drops outdated messages, marks the edit and
    // refreshes.
    edit([&] { dropStaleServerErrors(*draft, key); });
}

// --- operations

void StaffingSection::select(Selection selection)
{
    // The selection is stored and shown before a page opens, because the page takes its title from
    // it. A page already open just follows the change.
    m_selection = selection;
    stateChanged();
    if (!m_wide)
        openPage();
}

void StaffingSection::openPage()
{
    // At most one page is open at a time. A wide window shows the editor beside the list, and a
    // hidden section must not push a page.
    if (m_pageOpen || m_wide || !isVisible())
        return;
    // Set before the push, so that a call arriving during it returns at the check above.
    m_pageOpen = true;
    const QPointer<StaffingSection> self(this);
    // Title and content are functions, so the page turns to whatever is selected now, for instance
    // from a rule to a setting.
    m_page = LiveDetailPage::push(this, {
        .title = [self] {
            if (!self)
                return QString();
            if (self->selectedSetting())
                return u"Einstellung bearbeiten"_s;
            return self->selectedRowIsNew() ? u"Neue Regel"_s : u"Regel bearbeiten"_s;
        },
        .content = [self](QWidget *current) -> QWidget * { return self ? self->pageContent(current) : nullptr; },
        .onClosed = [self] {
            if (!self)
                return;
            self->m_pageOpen = false;
            self->stateChanged();
        },
    });
    if (m_page)
        m_page->follow(this, &StaffingSection::changed);
}

void StaffingSection::addFromTemplate()
{
    if (m_save->isSaving())
        return;
    runReported(this, [self = QPointer<StaffingSection>(this)] { return addFromTemplateFlow(self); });
}

// Static with a guarded pointer, because the section can be destroyed while the dialog is open. A
// save may also have begun by then, so both are checked again after the wait.
QCoro::Task<void> StaffingSection::addFromTemplateFlow(QPointer<StaffingSection> self)
{
    QCoro::Task<std::optional<StaffingTemplate>> asking = showStaffingTemplateDialog(self);
    const std::optional<StaffingTemplate> chosen = co_await std::move(asking);
    if (!chosen || !self || self->m_save->isSaving())
        co_return;
    // Only a chosen template takes a key.
    const StaffingRuleDraftPtr draft = chosen->create(self->takeKey(), self->m_workTypes);
    // Appended first, so that the selection finds its row. Going through select also opens the
    // page on a narrow window, which duplicate does not do.
    self->edit([&] { self->m_drafts.append(draft); });
    self->select(RuleSelection{draft->key});
}

void StaffingSection::duplicate(qint64 rowKey)
{
    const std::optional<Row> row = rowWith(rowKey);
    if (!row || m_save->isSaving())
        return;
    const StaffingRuleDraftPtr first = row->first();
    const StaffingRuleDraftPtr copy = first->duplicate(takeKey());
    edit([&] {
        // Only the row's first draft is copied, and the copy goes right behind it: with the
        // original at position 2 it lands at 3.
        m_drafts.insert(m_drafts.indexOf(first) + 1, copy);
        m_selection = RuleSelection{copy->key};
    });
}

void StaffingSection::remove(qint64 rowKey)
{
    if (m_save->isSaving())
        return;
    const QList<Row> all = rows();
    const auto at = std::find_if(all.cbegin(), all.cend(), [rowKey](const Row &row) { return row.contains(rowKey); });
    if (at == all.cend())
        return;
    const qsizetype index = at - all.cbegin();
    // The neighbour is found in row order and before the removal: of rows A, B and C, removing B
    // selects C and removing C selects B. Removing the only row leaves nothing selected.
    std::optional<qint64> neighbour;
    if (index + 1 < all.size())
        neighbour = all.at(index + 1).first()->key;
    else if (index > 0)
        neighbour = all.at(index - 1).first()->key;
    const QList<StaffingRuleDraftPtr> removed = at->drafts;
    edit([&] {
        // A dependency row can hold several drafts, and all of them go.
        m_drafts.removeIf([&removed](const StaffingRuleDraftPtr &draft) { return removed.contains(draft); });
        m_selection = neighbour ? Selection(RuleSelection{*neighbour}) : Selection(std::monostate());
    });
    retire(removed);
}

void StaffingSection::addDependencyRow(qint64 rowKey)
{
    const std::optional<Row> row = rowWith(rowKey);
    if (!row || m_save->isSaving())
        return;
    const StaffingRuleDraftPtr last = row->drafts.last();
    const StaffingRuleDraftPtr copy = last->duplicate(takeKey());
    bool ok = false;
    // The new line asks for one more than the last: "3" gives "4". Empty or unreadable input
    // counts as 0 and gives "1".
    const qint64 count = last->whenCountInput.trimmed().toLongLong(&ok);
    copy->whenCountInput = QString::number((ok ? count : 0) + 1);
    edit([&] { m_drafts.insert(m_drafts.indexOf(last) + 1, copy); });
}

void StaffingSection::removeDependencyRow(qint64 rowKey, const StaffingRuleDraftPtr &draft)
{
    const std::optional<Row> row = rowWith(rowKey);
    // The draft must still belong to the row, since a control may hand in one that a sync has
    // replaced meanwhile.
    if (!row || m_save->isSaving() || !row->drafts.contains(draft))
        return;
    edit([&] {
        m_drafts.removeAll(draft);
        // Only the loss of the selected line moves the selection, and it goes to another line of
        // the same row so that the editor stays on that rule. The row was read before the removal
        // and still lists the draft, hence the comparison.
        if (selectedKey() == draft->key) {
            const auto rest = std::find_if(row->drafts.cbegin(), row->drafts.cend(),
                                           [&draft](const StaffingRuleDraftPtr &d) { return d != draft; });
            m_selection = rest != row->drafts.cend() ? Selection(RuleSelection{(*rest)->key})
                                                     : Selection(std::monostate());
        }
    });
    retire({draft});
}

// Selects the first incomplete entry (a rule, else a setting) and shows the
// errors; false when everything is complete.
bool StaffingSection::showIncomplete()
{
    StaffingRuleDraftPtr firstInvalid;
    for (const StaffingRuleDraftPtr &draft : std::as_const(m_drafts)) {
        if (!draft->validate().isEmpty()) {
            firstInvalid = draft;
            break;
        }
    }
    // Settings that are not loaded count as complete, so that a failed load of them does not block
    // saving the rules.
    const StaffingFieldErrors settingsErrors = m_settings->isLoaded() ? m_settings->validate() : StaffingFieldErrors();
    if (firstInvalid || !settingsErrors.isEmpty()) {
        // Stays on until the next sync, so the marks disappear one by one as the fields are
        // completed.
        m_validationShown = true;
        m_errorText.reset();
        if (firstInvalid)
            m_selection = RuleSelection{firstInvalid->key};
        else
            m_selection = SettingSelection{sectionMessageOf(settingsErrors, QString::fromUtf16(kMinDutyKey))
                                               ? StaffingSetting::MinDuty
                                               : StaffingSetting::WishFree};
        stateChanged();
        if (!m_wide)
            openPage();
        return true;
    }
    return false;
}

void StaffingSection::save()
{
    // What the save sends and what it tells afterwards.
    struct Pending {
        std::shared_ptr<AdminCommands> commands;
        // Kept in the order sent, because applySaveFailure matches the server's field messages by
        // position in this list.
        QList<StaffingRuleDraftPtr> snapshot;
        bool rulesEdited = false;
        std::optional<StaffingSettingsDto> settingsDraft;
        // Set only when the list was sent and stored; it decides which message the user gets.
        std::optional<qsizetype> savedCount;
    };
    const auto pending = std::make_shared<Pending>();
    const QPointer<StaffingSection> self(this);
    m_save->run({
        // Nothing goes out while an entry is incomplete.
        .check = [this] { return m_scope && !showIncomplete(); },
        .begin = [this, pending] {
            pending->commands = m_scope->read(adminCommandsProvider);
            pending->snapshot = m_drafts;
            pending->rulesEdited = m_rulesEdited;
            // Settings changed and then put back by hand do not differ from the synced ones and
            // are not sent.
            if (m_settings->isLoaded() && m_settings->differsFromSynced())
                pending->settingsDraft = m_settings->draft();
            m_errorText.reset();
            m_settings->clearFieldErrors();
            // Messages of an earlier attempt are cleared, so that those shown afterwards belong to
            // this one.
            for (const StaffingRuleDraftPtr &draft : std::as_const(pending->snapshot))
                draft->serverErrors.clear();
        },
        .write = [this, self, pending]() -> QCoro::Task<bool> {
            const std::shared_ptr<AdminCommands> commands = pending->commands;
            // The two writes follow each other and are not one unit. If the settings fail after
            // the rules went through, the rules stay stored, and since sync cleared m_rulesEdited
            // a second attempt sends only the settings.
            if (pending->rulesEdited) {
                QList<StaffingRequirementDto> requirements;
                for (const StaffingRuleDraftPtr &draft : std::as_const(pending->snapshot))
                    requirements.append(draft->toDto());
                QCoro::Task<QList<StaffingRequirementDto>> work =
                    commands->replaceStaffing(m_stationId, std::move(requirements));
                const QList<StaffingRequirementDto> saved = co_await std::move(work);
                // The section may be gone after the wait, and then no member may be touched.
                if (!self)
                    co_return false;
                sync(saved);
                // The provider was refreshed by the command: until its new list arrives it still holds
                // the old one, which counts as synced; the new one is synced when it comes.
                m_syncedDelivery = m_deliveries;
                // The sync has just cleared the mark although the settings are still unsent.
                // Without this the leave guard would let the user go, and reconsider could
                // overwrite the typed settings with the loaded ones.
                if (pending->settingsDraft)
                    setDirty(true);
                pending->savedCount = saved.size();
                stateChanged();
            }
            if (!pending->settingsDraft)
                co_return true;
            // A refusal of the settings words itself on their fields.
            QCoro::Task<bool> work = m_settings->save(commands, *pending->settingsDraft);
            co_return co_await std::move(work);
        },
        .saved = [this, pending] {
            if (!pending->rulesEdited && !pending->settingsDraft)
                setDirty(false);  // changes undone by hand: nothing was sent
            // A refreshed list that came while the settings were on their way is taken now.
            reconsider();
            if (m_pageOpen && m_page && m_page->page())
                m_page->page()->dismiss();
            // With five rules stored this reads "Regeln gespeichert (5)."; when no list was sent,
            // the general text is used.
            return pending->savedCount ? u"Regeln gespeichert ("_s + QString::number(*pending->savedCount) + u")."_s
                                       : u"Besetzung gespeichert."_s;
        },
        .failed = [this, pending](std::exception_ptr failure) {
            // On a narrow window the messages sit on the page, so it is opened when a draft has
            // received some.
            if (applySaveFailure(failure, pending->snapshot) && !m_wide) {
                stateChanged();
                openPage();
            }
        },
    });
}

bool StaffingSection::applySaveFailure(std::exception_ptr error, const QList<StaffingRuleDraftPtr> &snapshot)
{
    const std::optional<ApiException> api = asApiException(unwrapError(error));
    // Without field messages there is nothing to attach to a draft, so the whole error becomes the
    // text above the editor and the selection stays.
    if (!api || api->fieldErrors().isEmpty()) {
        m_errorText = describeError(error, summaryAndFieldErrorTexts);
        return false;
    }
    const StaffingFieldErrorSplit split = splitStaffingFieldErrors(api->fieldErrors());
    QStringList other = split.general;
    std::optional<int> first;
    for (auto it = split.byPosition.cbegin(); it != split.byPosition.cend(); ++it) {
        const int index = it.key();
        // A position outside the sent list, such as 7 with five rules, has no draft; its messages
        // join the general text instead of being lost.
        if (index < 0 || index >= snapshot.size()) {
            for (const auto &[field, message] : it.value())
                other.append(message);
            continue;
        }
        snapshot.at(index)->serverErrors = it.value();
        // The lowest position is the one selected, whatever order the map is walked in.
        if (!first || index < *first)
            first = index;
    }
    if (first)
        m_selection = RuleSelection{snapshot.at(*first)->key};
    QStringList parts;
    if (!api->message().isEmpty())
        parts.append(api->message());
    parts.append(other);
    // The server's own message comes first, then the general ones, then those without a draft.
    m_errorText = parts.join(u' ');
    return first.has_value();
}

void StaffingSection::discard()
{
    if (m_save->isSaving())
        return;
    // Goes back to the list last delivered, without a new request. The sync is called directly,
    // because reconsider would skip a delivery that is already synced.
    if (m_requirements.hasValue())
        sync(m_requirements.value());
    if (m_loadedSettings.hasValue())
        m_settings->sync(m_loadedSettings.value());
    // Also covers the case where no list is there to sync from.
    setDirty(false);
    stateChanged();
}

void StaffingSection::confirmPop()
{
    runReported(this, [self = QPointer<StaffingSection>(this)] { return confirmPopFlow(self); });
}

QCoro::Task<void> StaffingSection::confirmPopFlow(QPointer<StaffingSection> self)
{
    if (!self)
        co_return;
    // An own reference keeps the guard alive should the section be destroyed while the question is
    // open.
    const std::shared_ptr<AdminLeaveGuard> guard = self->m_guard;
    if (guard->hasUnsavedChanges()) {
        QCoro::Task<bool> asking = guard->confirmLeave(self);
        if (!co_await std::move(asking))
            co_return;
    }
    if (!self || !self->m_scope)
        co_return;
    // Cleared before navigating: the back guard set in the constructor tests m_dirty and would
    // otherwise hold this step and ask again.
    self->setDirty(false);
    const std::shared_ptr<AppRouter> router = self->m_scope->read(appRouterProvider);
    // Opened directly, the section has nothing beneath it to go back to, so the admin start page
    // is shown instead.
    if (router->canPop())
        router->pop();
    else
        router->go(u"/admin"_s);
}

void StaffingSection::openCalculator()
{
    if (!m_scope)
        return;
    m_scope->read(appRouterProvider)->push(u"/admin/staffing/calculator"_s);
}

void StaffingSection::applySuggestion()
{
    if (!m_scope)
        return;
    // Asked for again because this runs from a timer, and the suggestion may have gone since it
    // was scheduled.
    const std::optional<StaffingSuggestion> suggestion =
        m_scope->controller(pendingStaffingSuggestionProvider).take(m_stationId);
    if (!suggestion)
        return;
    const StaffingSuggestionWindow window = StaffingSuggestion::window();
    // Builds a rule for every day over the suggested window. Its key comes from takeKey, so it
    // counts as new until the next sync.
    auto requirement = [&](qint64 count, std::optional<Qualification> qualification) {
        return std::make_shared<StaffingRuleDraft>(StaffingDays::everyDay(), takeKey(), QString(),
                                                   std::clamp(count, kSuggestedLeast, kSuggestedMost), qualification,
                                                   std::nullopt, StaffingTarget::Window, window.end, window.start);
    };
    // For 4 persons of whom 2 are Dgkp, this adds a rule for 4 without a qualification and one for
    // 2 with it. A Dgkp count of 0 adds no second rule, so the clamp cannot raise it to 1.
    QList<StaffingRuleDraftPtr> added{requirement(suggestion->persons, std::nullopt)};
    if (suggestion->dgkpPersons > 0)
        added.append(requirement(suggestion->dgkpPersons, Qualification::Dgkp));
    // Only appended: nothing existing changes, nothing is written before "Speichern".
    edit([&] {
        // Unsaved edits stay as they are. The noted suggestion and its count last until the next
        // sync clears them.
        m_drafts.append(added);
        m_appliedSuggestion = suggestion;
        m_appliedCount = int(added.size());
        m_selection = RuleSelection{added.constFirst()->key};
    });
}

