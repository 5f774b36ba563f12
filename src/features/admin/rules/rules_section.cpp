/*
 * Manages one organisation's check rules: the loaded list, a draft per edited rule, and the
 * saving, resetting and deleting that go to the server. Rules arrive through setRules, edits live
 * in m_drafts under the rule id, and the list and its filters see both merged through effectiveOf.
 * State changes meet in stateChanged, which updates the leave guard and the keep-alive flag before
 * it refreshes the view and emits changed. The long operations are coroutines that hold the
 * section through a QPointer and test it after waiting, because the widget may be destroyed
 * meanwhile. The form for custom rules is one widget that moves between the wide pane and the
 * narrow page.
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

constexpr int kShownDirtyIds = 4;

QString quotedRule(const RuleConfigDto &rule)
{
    return rule.ruleId + u" „"_s + rule.name + u"“"_s;
}

} // namespace

QString ruleSaveBarText(const QStringList &dirtyIds)
{
    const auto n = dirtyIds.size();
    if (n == 0)
        return u"Keine ungespeicherten Änderungen"_s;
    // Only the ids are cut, the number still counts them all: four ids are listed in full, while
    // seven read "7 ungespeicherte Änderungen (A, B, C, D …)".
    const QString ids = n <= kShownDirtyIds ? dirtyIds.join(u", "_s)
                                            : dirtyIds.mid(0, kShownDirtyIds).join(u", "_s) + u" …"_s;
    return QString::number(n) + u" ungespeicherte "_s + (n == 1 ? u"Änderung"_s : u"Änderungen"_s) + u" ("_s + ids
        + u")"_s;
}

bool ruleMatchesSearch(const RuleConfigDto &rule, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return rule.ruleId.toLower().contains(needle) || rule.name.toLower().contains(needle)
        || (rule.source && rule.source->toLower().contains(needle));
}

QString ruleFilterSummary(int visible, int total, const RuleFilters &filters, const QString &search)
{
    QString text = QString::number(visible) + u" von "_s + QString::number(total) + u" Regeln · "_s
        + filters.status.summaryWord();
    // A non-blank search counts as one more filter: an extraCount() of 1 plus a search gives 2 and
    // so the plural "2 weitere Filter".
    const int extra = filters.extraCount() + (search.trimmed().isEmpty() ? 0 : 1);
    if (extra > 0)
        text += u" · "_s + QString::number(extra) + (extra == 1 ? u" weiterer Filter"_s : u" weitere Filter"_s);
    return text;
}

// ---------------------------------------------------------------------------

struct RulesSection::ShiftCodesWatch {
    using Watch = FamilyWatch<FutureProviderFamily<QList<ShiftTypeDto>, qint64>>;
    ShiftCodesWatch(ProviderScope &scope, Watch::Callback callback) : watch(scope, shiftTypesProvider, std::move(callback))
    {
    }
    Watch watch;
};

RulesSection::RulesSection(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_organizationId(organizationId), m_guard(scope.read(adminLeaveGuardProvider)),
      m_save(new DraftSave(this, [this] { stateChanged(); }))
{
    setObjectName(u"rules-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Must exist before the session is watched below, because that callback dereferences
    // m_shiftTypes. The codes are cleared first, so a state without a value leaves none behind
    // from an earlier station.
    m_shiftTypes = std::make_unique<ShiftCodesWatch>(scope, [this](const AsyncValue<QList<ShiftTypeDto>> &types) {
        m_shiftCodes.clear();
        if (!types.hasValue())
            return;
        for (const ShiftTypeDto &type : types.value()) {
            if (type.category == ShiftCategory::Day || type.category == ShiftCategory::Night)
                m_shiftCodes.append(type.code);
        }
    });
    // Without a session or a station the id is empty and follow() is told so. The codes are
    // dropped here too, as they belong to the station that is gone.
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        const std::optional<StationChoice> station = session ? session->station : std::nullopt;
        m_stationId = station ? std::optional<qint64>(station->id) : std::nullopt;
        m_stationName = station ? station->name : QString();
        if (!m_stationId)
            m_shiftCodes.clear();
        m_shiftTypes->watch.follow(m_stationId);
    });

    auto *view = AsyncValueView<QList<RuleConfigDto>>::watching(
        scope, rulesProvider(organizationId),
        [this](const QList<RuleConfigDto> &rules, QWidget *current) -> QWidget * {
            // Every list the provider delivers, also one carried through a reload.
            setRules(rules);
            // setRules has already brought the new list into the rows, so the existing split is
            // kept and a reload does not rebuild the layout.
            if (current)
                return current;
            m_split = new SplitBuilder([this](bool wide) { return build(wide); });
            return m_split;
        },
        this, u"Prüfregeln werden geladen"_s);
    // A failed reload keeps the list and the drafts on it; only a first failure shows the error view.
    view->setKeepDataOnError(true);
    column->addWidget(view);

    // A back step while drafts are dirty asks first.
    NavigatorStack::guardBack(this, [this] {
        // False lets the back step through. True holds it back, and confirmPop then leaves by
        // itself once the user agrees.
        if (dirtyIds().isEmpty())
            return false;
        confirmPop();
        return true;
    });
}

RulesSection::~RulesSection()
{
    // The guard is shared and knows the section by its address; the mark has to go before that
    // address becomes invalid.
    m_guard->mark(this, false);
    for (const Draft &draft : std::as_const(m_drafts))
        draft->dispose();
}

bool RulesSection::isSaving() const
{
    return m_save->isSaving();
}

// --- derived values

std::optional<RuleConfigDto> RulesSection::loadedRule(const QString &ruleId) const
{
    for (const RuleConfigDto &rule : m_rules) {
        if (rule.ruleId == ruleId)
            return rule;
    }
    return std::nullopt;
}

RuleConfigDto RulesSection::effectiveOf(const RuleConfigDto &rule) const
{
    // value() yields a null pointer for an unknown id and, unlike operator[], adds no empty entry
    // to the map.
    const Draft draft = m_drafts.value(rule.ruleId);
    return draft ? draft->effective() : rule;
}

bool RulesSection::isDirty(const QString &ruleId) const
{
    const Draft draft = m_drafts.value(ruleId);
    return draft && draft->dirty();
}

QStringList RulesSection::dirtyIds() const
{
    QStringList ids;
    // Walking m_rules instead of the map gives the ids in list order and leaves out drafts whose
    // rule is no longer in the list, so such a draft does not keep the section marked as dirty.
    for (const RuleConfigDto &rule : m_rules) {
        if (isDirty(rule.ruleId))
            ids.append(rule.ruleId);
    }
    return ids;
}

QList<RuleConfigDto> RulesSection::effectiveRules() const
{
    QList<RuleConfigDto> effective;
    effective.reserve(m_rules.size());
    for (const RuleConfigDto &rule : m_rules)
        effective.append(effectiveOf(rule));
    return effective;
}

bool RulesSection::passes(const RuleConfigDto &effective) const
{
    // A rule being edited never drops out because of a filter; the search still applies to it.
    return ruleMatchesSearch(effective, m_search) && (m_filters.matches(effective) || isDirty(effective.ruleId));
}

QList<RuleConfigDto> RulesSection::visibleRules() const
{
    QList<RuleConfigDto> visible;
    for (const RuleConfigDto &rule : m_rules) {
        const RuleConfigDto effective = effectiveOf(rule);
        if (passes(effective))
            visible.append(effective);
    }
    return visible;
}

int RulesSection::applyCount() const
{
    int count = 0;
    for (const RuleConfigDto &rule : m_rules) {
        const RuleConfigDto effective = effectiveOf(rule);
        // Leaves out the exception that passes() makes for dirty rules. With the filter on
        // switched-off rules, an active rule being edited is still in visibleRules() but is not
        // counted here.
        if (m_filters.matches(effective) && ruleMatchesSearch(effective, m_search))
            ++count;
    }
    return count;
}

std::optional<RuleConfigDto> RulesSection::selectedRule() const
{
    return m_selectedRuleId ? loadedRule(*m_selectedRuleId) : std::nullopt;
}

const RuleDraft *RulesSection::draftFor(const QString &ruleId) const
{
    // Lent, not owned: the pointer holds as long as the draft stays in m_drafts, and deleteFlow
    // takes a draft out. Null when the rule has none.
    return m_drafts.value(ruleId).get();
}

// --- state changes

void RulesSection::stateChanged()
{
    const bool dirty = !dirtyIds().isEmpty();
    m_guard->mark(this, dirty);
    if (dirty != m_keepAlive) {
        // Set before the signal, so that a slot asking wantsKeepAlive() already gets the new
        // answer. The signal goes out only when the flag flips, not on each edit.
        m_keepAlive = dirty;
        Q_EMIT keepAliveChanged(dirty);
    }
    refreshView();
    Q_EMIT changed();
}

void RulesSection::setRules(const QList<RuleConfigDto> &rules)
{
    // Newer versions go into the drafts: a clean draft takes them, a dirty one keeps its edits against them.
    for (const RuleConfigDto &rule : rules) {
        const Draft draft = m_drafts.value(rule.ruleId);
        // Compared in their JSON form; a draft whose rule came back the same is left untouched.
        if (!draft || draft->rule.toJson() == rule.toJson())
            continue;
        // Asked before the rule is replaced, because what counts is whether there were edits
        // against the old version. Only a clean draft is reset, so typed values survive a reload.
        const bool wasDirty = draft->dirty();
        draft->rule = rule;
        if (!wasDirty)
            draft->reset();
    }
    m_rules = rules;
    m_loaded = true;
    // The first list arrives before the split has built a view, and then there are no rows to
    // rebuild yet.
    if (m_view)
        rebuildRows();
    stateChanged();
}

void RulesSection::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    stateChanged();
}

void RulesSection::changeFilters(const std::function<void(RuleFilters &)> &change)
{
    change(m_filters);
    stateChanged();
}

void RulesSection::resetFilters()
{
    m_filters.reset();
    m_search.clear();
    stateChanged();
}

// --- operations

void RulesSection::select(const QString &ruleId)
{
    m_selectedRuleId = ruleId;
    // An open builder gives way to the selected rule. It is closed without a refresh of its own,
    // since stateChanged follows directly.
    closeBuilder(false);
    stateChanged();
    if (!m_wide)
        openPage();
}

void RulesSection::openPage()
{
    // A hidden section must not push a page over whatever is shown instead, and m_pageOpen
    // prevents a second page when select() runs again while one is open.
    if (m_wide || m_pageOpen || !isVisible())
        return;
    m_pageOpen = true;
    const QPointer<RulesSection> self(this);
    // Title and content read the selection each time they are called, so selecting another rule
    // changes the open page instead of stacking a new one. The callbacks test self because they
    // can run after the section is gone.
    m_page = LiveDetailPage::push(this, {
        .title = [self] { return self && self->m_selectedRuleId ? u"Regel "_s + *self->m_selectedRuleId : QString(); },
        .content = [self](QWidget *current) -> QWidget * { return self ? self->pageContent(current) : nullptr; },
        .onClosed = [self] {
            if (self)
                self->m_pageOpen = false;
        },
    });
    if (m_page)
        m_page->follow(this, &RulesSection::changed);
}

RuleDraft &RulesSection::draftOf(const RuleConfigDto &rule)
{
    Draft &draft = m_drafts[rule.ruleId];
    if (!draft) {
        // The rule passed in may be an effective one that already contains edits. Starting from
        // the loaded version keeps the server's values as the base of the draft; the argument
        // serves only when the list does not have the rule. An existing draft is returned with its
        // edits.
        const std::optional<RuleConfigDto> loaded = loadedRule(rule.ruleId);
        draft = std::make_shared<RuleDraft>(loaded.value_or(rule));
    }
    return *draft;
}

void RulesSection::edited()
{
    stateChanged();
}

bool RulesSection::stopAtInvalid(const QList<Draft> &drafts)
{
    for (const Draft &draft : drafts) {
        if (draft->valid())
            continue;
        // Set before select(), whose stateChanged refreshes the parts that show the marks.
        m_showErrors = true;
        const QString id = draft->rule.ruleId;
        select(id);
        showErrorMessage(this, id + u": Bitte die markierten Werte prüfen."_s);
        return true;
    }
    return false;
}

// Hands DraftSave the steps of one save: gather and check the dirty drafts, ask for reasons, clear
// old errors, send, then report. The steps share one Pending through a shared pointer, because
// they can go on after this function has returned.
void RulesSection::save()
{
    // The dirty drafts in list order, what goes out for each, and how it went.
    struct Pending {
        std::shared_ptr<AdminCommands> commands;
        QList<Draft> collected;
        // Parallel to collected: updates.at(i) belongs to collected.at(i).
        QList<RuleConfigUpdate> updates;
        QList<RuleConfigDto> savedRules;
        std::optional<QString> firstFailed;
    };
    const auto pending = std::make_shared<Pending>();
    const QPointer<RulesSection> self(this);
    m_save->run({
        .check = [this, pending] {
            for (const RuleConfigDto &rule : std::as_const(m_rules)) {
                if (const Draft draft = m_drafts.value(rule.ruleId); draft && draft->dirty())
                    pending->collected.append(draft);
            }
            // stopAtInvalid comes last because it has side effects: it selects the rule and shows
            // a message.
            return m_scope && !pending->collected.isEmpty() && !stopAtInvalid(pending->collected);
        },
        .ask = [self, pending]() -> QCoro::Task<bool> {
            return askReasons(self, pending->collected, pending->updates);
        },
        .begin = [this, pending] {
            pending->commands = m_scope->read(adminCommandsProvider);
            for (const Draft &draft : std::as_const(pending->collected)) {
                // Messages of an earlier attempt go first, so what a draft shows afterwards comes
                // from this save.
                draft->error.reset();
                draft->fieldErrors.clear();
            }
        },
        .write = [this, self, pending]() -> QCoro::Task<bool> {
            const qint64 organizationId = m_organizationId;
            // Taken before the first wait together with the organisation id, so that sending needs
            // nothing from the section itself.
            const std::shared_ptr<AdminCommands> commands = pending->commands;
            std::exception_ptr firstFailure;
            // One request at a time, and a failure does not stop the rest. If the second of three
            // drafts fails, the first and third are stored and clean, the second keeps its edits
            // and its message, and the exception is rethrown only after the loop.
            for (qsizetype i = 0; i < pending->collected.size(); ++i) {
                const Draft &draft = pending->collected.at(i);
                const QString ruleId = draft->rule.ruleId;
                // Only the update and the reason go out: the server detects a weakening and records the author itself.
                std::exception_ptr failure;
                std::optional<RuleConfigDto> answer;
                try {
                    answer = co_await commands->updateRule(organizationId, ruleId, pending->updates.at(i));
                } catch (...) {
                    failure = unwrapError(std::current_exception());
                }
                if (!self)
                    co_return false;  // gone: nothing further is sent or shown
                if (answer) {
                    // The server's answer becomes the base before reset(), so the draft falls back
                    // to what is now stored and not to the values from before the save.
                    draft->rule = *answer;
                    draft->reset();
                    pending->savedRules.append(*answer);
                } else {
                    draft->error = describeError(failure, summaryAndFieldErrorTexts);
                    draft->fieldErrors.clear();
                    // Messages for single fields come only with an ApiException; after another
                    // kind of failure the draft has just the summary text.
                    if (const std::optional<ApiException> api = asApiException(failure)) {
                        for (const auto &[key, message] : api->fieldErrors())
                            draft->fieldErrors.insert(key, message);
                    }
                    if (!pending->firstFailed) {
                        pending->firstFailed = ruleId;
                        firstFailure = failure;
                    }
                }
                stateChanged();
            }
            if (firstFailure)
                std::rethrow_exception(firstFailure);
            co_return true;
        },
        .saved = [this, pending] {
            m_showErrors = false;
            stateChanged();
            // A successful save closes the narrow rule page. Both tests are needed, as m_page is
            // empty without an opened page and page() may be null.
            if (m_page && m_page->page())
                m_page->page()->dismiss();
            const QList<RuleConfigDto> &saved = pending->savedRules;
            return saved.size() == 1 ? quotedRule(saved.constFirst()) + u" gespeichert."_s
                                     : QString::number(saved.size()) + u" Regeln gespeichert."_s;
        },
        .failed = [this, pending](std::exception_ptr) {
            // Each draft holds its own message; the first one that failed is shown.
            const QString ruleId = *pending->firstFailed;
            // The id is set in the same branch as the exception that the write step rethrows.
            // Selecting the rule brings its draft, with the error texts, into view before the
            // message appears.
            select(ruleId);
            const Draft failed = m_drafts.value(ruleId);
            showErrorMessage(this, ruleId + u" wurde nicht gespeichert: "_s
                                       + (failed ? failed->error.value_or(QString()) : QString()));
        },
    });
}

// The list is taken by value, so the coroutine frame owns it while dialogs are open; updates
// refers into the Pending that the save keeps alive. It is filled only after the last reason is
// in, so a cancelled question leaves it empty and nothing is sent.
QCoro::Task<bool> RulesSection::askReasons(QPointer<RulesSection> self, QList<Draft> collected,
                                           QList<RuleConfigUpdate> &updates)
{
    // Every weakened legal rule asks for its reason, one after the other, before anything is sent.
    // A reload while a question is open may give a rule new parameters: every draft is checked again after it.
    QList<std::optional<QString>> reasons;
    for (const Draft &draft : std::as_const(collected)) {
        const std::optional<RuleConfigUpdate> update = draft->toUpdate();
        if (!update) {
            self->stopAtInvalid(collected);
            co_return false;
        }
        std::optional<QString> reason;
        if (draft->rule.category == RuleCategory::Legal && !describeWeakening(draft->rule, *update).isEmpty()) {
            // In the wide layout the rule is shown beside the list while its question is open. In
            // the narrow one select() would push a page, so it is left out.
            if (self->m_wide)
                self->select(draft->rule.ruleId);
            reason = co_await showRelaxLegalRuleDialog(self, draft->rule, draft->effective());
            // The order matters: self is tested before it is used, since the section may have gone
            // while the dialog was open. A cancelled dialog ends the whole save, not just this
            // rule.
            if (!reason || !self || self->stopAtInvalid(collected))
                co_return false;
        }
        // Added for rules without a question too, as an empty reason, so that the indexes match
        // those of collected.
        reasons.append(reason);
    }
    // Nothing waited since the last check: every draft reads.
    for (qsizetype i = 0; i < collected.size(); ++i) {
        // Built anew instead of kept from the first loop, because a reload during a question may
        // have replaced the rule under the draft.
        RuleConfigUpdate update = *collected.at(i)->toUpdate();
        update.reason = reasons.at(i);
        updates.append(std::move(update));
    }
    co_return self->m_scope != nullptr;
}

void RulesSection::discard()
{
    // The drafts stay in the map and only lose their edits, so pointers handed out by draftFor()
    // remain valid.
    for (const Draft &draft : std::as_const(m_drafts))
        draft->reset();
    m_showErrors = false;
    stateChanged();
}

void RulesSection::resetAll()
{
    if (m_resetting || m_save->isSaving())
        return;
    // The flow is static and gets a QPointer by value: its frame outlives this call, and the
    // section may be destroyed while it waits.
    runReported(this, [self = QPointer<RulesSection>(this)] { return resetFlow(self); });
}

QCoro::Task<void> RulesSection::resetFlow(QPointer<RulesSection> self)
{
    const bool confirmed = co_await awaitConfirmDialog(
        self, u"Regelwerk auf Standard zurücksetzen?"_s,
        u"Alle Regeln werden wieder aktiviert und erhalten die Standard-Schweregrade und -Grenzwerte des Katalogs. "
        u"Alle Pläne werden danach neu geprüft."_s,
        u"Zurücksetzen"_s, {.destructive = true});
    // The conditions of resetAll are tested again, because a save or another reset can have
    // started while the dialog was open. A section hidden in the meantime resets nothing.
    if (!confirmed || !self || !self->m_scope || !self->isVisible() || self->m_resetting || self->m_save->isSaving())
        co_return;
    // The drafts go before the request; a failed reset leaves them gone.
    self->discard();
    self->m_resetting = true;
    self->stateChanged();
    const std::shared_ptr<AdminCommands> commands = self->m_scope->read(adminCommandsProvider);
    std::exception_ptr failure;
    try {
        co_await commands->resetRules(self->m_organizationId);
    } catch (...) {
        // Only stored here, so that self can be tested before the section is touched or a message
        // is shown.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared after success and failure alike; otherwise resetAll would refuse each later attempt.
    // m_rules is not changed here, new values come in through setRules.
    self->m_resetting = false;
    self->stateChanged();
    if (failure)
        showErrorSnackBar(self, failure);
    else
        showInfoSnackBar(self, u"Regelwerk auf Standard zurückgesetzt."_s);
}

void RulesSection::deleteCustom(const RuleConfigDto &rule)
{
    runReported(this, [self = QPointer<RulesSection>(this), rule] { return deleteFlow(self, rule); });
}

// The rule is a copy in the coroutine frame, as the list it came from can be replaced while the
// dialog or the request is waiting.
QCoro::Task<void> RulesSection::deleteFlow(QPointer<RulesSection> self, RuleConfigDto rule)
{
    const bool confirmed = co_await awaitConfirmDialog(
        self, quotedRule(rule) + u" löschen?"_s,
        u"Die Regel prüft danach keinen Plan mehr. Ihre bisherigen Befunde verschwinden."_s, u"Löschen"_s,
        {.destructive = true});
    if (!confirmed || !self || !self->m_scope)
        co_return;
    const std::shared_ptr<AdminCommands> commands = self->m_scope->read(adminCommandsProvider);
    std::exception_ptr failure;
    try {
        co_await commands->deleteCustomRule(self->m_organizationId, rule.ruleId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showErrorSnackBar(self, failure);
        co_return;
    }
    if (self->m_page && self->m_page->page())
        self->m_page->page()->dismiss();
    // The editor of the last frame may still read the draft: it goes after this event.
    if (const Draft draft = self->m_drafts.take(rule.ruleId)) {
        // take() has already removed the draft from the map, so it no longer counts as dirty. The
        // lambda's shared pointer keeps it alive until then, and with no context object the timer
        // fires even if the section is destroyed first.
        QTimer::singleShot(0, [draft] { draft->dispose(); });
    }
    // Cleared only if it is still this rule; the user may have selected another one during the
    // request.
    if (self->m_selectedRuleId == rule.ruleId)
        self->m_selectedRuleId.reset();
    // The server has it no more; the reload says the same.
    self->m_rules.removeIf([&](const RuleConfigDto &r) { return r.ruleId == rule.ruleId; });
    if (self->m_view)
        self->rebuildRows();
    self->stateChanged();
    showInfoSnackBar(self, rule.ruleId + u" gelöscht."_s);
}

void RulesSection::openBuilder(const std::optional<RuleConfigDto> &rule)
{
    if (m_save->isSaving())
        return;
    // builder() makes a new form only when there is none, so the old one has to go first or it
    // would stay open with the previous rule.
    closeBuilder(false);
    m_builderOpen = true;
    m_builderRuleId = rule ? std::optional<QString>(rule->ruleId) : std::nullopt;
    if (m_wide)
        stateChanged();
    else
        showBuilderPage();
}

CustomRuleBuilder *RulesSection::builder()
{
    // Made on first use and then handed out again, so typed values are not lost when a layout asks
    // for the form once more.
    if (!m_builder && m_builderOpen) {
        const QPointer<RulesSection> self(this);
        // Decided now, because closeBuilder clears m_builderRuleId before saved() runs and an
        // edited rule would then be reported as newly created.
        const bool created = !m_builderRuleId;
        m_builder = static_cast<CustomRuleBuilder *>(builderFor(
            m_builderRuleId,
            [self, created](const RuleConfigDto &stored) {
                if (!self)
                    return;
                self->closeBuilder(true);
                self->saved(stored, created);
            },
            [self] {
                if (self)
                    self->closeBuilder(true);
            }));
        m_builder->setParent(this);
        m_builder->hide();
    }
    return m_builder;
}

// The builder or an editor with its margins in a scrolling page, as wide as the room.
QWidget *RulesSection::scrollingDetail(QWidget *builder)
{
    auto *holder = new QWidget;
    auto *inner = new QVBoxLayout(holder);
    // The narrow page has its own margin already.
    const int side = m_wide ? DesignTokens::kSpaceXl : 0;
    inner->setContentsMargins(side, DesignTokens::kSpaceL, side, DesignTokens::kSpaceL);
    inner->addWidget(builder);
    inner->addStretch(1);
    // builder() and keepBuilder() leave the form explicitly hidden, so being put into a visible
    // parent would not show it.
    builder->show();
    QScrollArea *scroll = verticalScrollArea(holder);
    scroll->setObjectName(u"custom-rule-scroll"_s);
    return scroll;
}

void RulesSection::keepBuilder()
{
    if (!m_builder)
        return;
    // The pane or page deletes its children when it goes. Back under the section, the form and
    // what was typed into it survive the change of layout.
    m_builder->hide();
    m_builder->setParent(this);
}

void RulesSection::showBuilderPage()
{
    if (!m_builderOpen || m_builderPage)
        return;
    const QPointer<RulesSection> self(this);
    const QString title = m_builderRuleId ? u"Regel "_s + *m_builderRuleId : u"Eigene Regel"_s;
    // The close callback needs the page, but the pointer exists only once pushDetailPage has
    // returned. This shared holder is filled right after the push.
    const auto opened = std::make_shared<QPointer<DetailPage>>();
    m_builderPage = pushDetailPage(
        this, title,
        [self](DetailPage *page) -> QWidget * {
            CustomRuleBuilder *builder = self ? self->builder() : nullptr;
            return builder ? self->scrollingDetail(builder) : new QWidget(page);
        },
        DetailPlacement::BranchPage, [self, opened](const std::any &) {
            // Closed with the builder on it: its back button. A builder taken over for the pane stays.
            if (self && self->m_builder && *opened && (*opened)->isAncestorOf(self->m_builder))
                self->closeBuilder(false);
        });
    *opened = m_builderPage;
}

void RulesSection::closeBuilder(bool refresh)
{
    const bool wasOpen = m_builderOpen;
    m_builderOpen = false;
    m_builderRuleId.reset();
    if (m_builder) {
        m_builder->hide();
        // Deleted later because this can be called from the form's own saved or cancel callback,
        // which still has to return into it.
        m_builder->deleteLater();
    }
    // Emptied before the page is dismissed: the page's close callback tests m_builder, and finding
    // it null it does not call closeBuilder again.
    m_builder = nullptr;
    if (m_builderPage)
        m_builderPage->dismiss();
    if (refresh && wasOpen)
        stateChanged();
}

void RulesSection::saved(const RuleConfigDto &rule, bool created)
{
    m_selectedRuleId = rule.ruleId;
    // The filters are loosened just enough to let the stored rule through. With the filter on
    // active rules, a rule stored as switched off sets the status to All; a set origin filter
    // gains the rule's category, while an empty one already lets it pass.
    if ((m_filters.status == RuleStatusFilter::Active && !rule.enabled)
        || (m_filters.status == RuleStatusFilter::Off && rule.enabled))
        m_filters.status = RuleStatusFilter::All;
    if (!m_filters.origins.isEmpty() && !m_filters.origins.contains(rule.category))
        m_filters.origins.append(rule.category);
    // Shown at once; the reload brings the server's list.
    if (!loadedRule(rule.ruleId)) {
        // Only a rule the list does not have yet is added; an edited one keeps its old entry until
        // the next list arrives.
        m_rules.append(rule);
        if (m_view)
            rebuildRows();
    }
    stateChanged();
    showInfoSnackBar(this, quotedRule(rule) + (created ? u" angelegt."_s : u" gespeichert."_s));
}

void RulesSection::confirmPop()
{
    runReported(this, [self = QPointer<RulesSection>(this)] { return confirmPopFlow(self); });
}

QCoro::Task<void> RulesSection::confirmPopFlow(QPointer<RulesSection> self)
{
    if (!self)
        co_return;
    const std::shared_ptr<AdminLeaveGuard> guard = self->m_guard;
    // The question is skipped when the guard knows of no unsaved changes. The guard is held in a
    // local, so it lives through the wait even if the section does not.
    if (guard->hasUnsavedChanges() && !co_await guard->confirmLeave(self))
        co_return;
    if (!self || !self->isVisible() || !self->m_scope)
        co_return;
    // With the drafts clean, the back guard set in the constructor finds nothing dirty and does
    // not ask a second time when the router pops.
    self->discard();
    const std::shared_ptr<AppRouter> router = self->m_scope->read(appRouterProvider);
    // Without a page beneath, for example when this one was opened directly, there is nothing to
    // pop and the admin start page is shown instead.
    if (router->canPop())
        router->pop();
    else
        router->go(u"/admin"_s);
}

// --- layouts
