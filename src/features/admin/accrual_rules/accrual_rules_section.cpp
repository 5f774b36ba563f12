/*
 * Shows an organization's accrual rules as cards grouped by account type and, for organization
 * admins, offers switching, editing, duplicating, deleting and adding. Three watched sources feed
 * the section: the rule list arrives through showRules(), the session sets m_mayChange, and the
 * account types set m_types; each leads to rebuild(), which empties the column and creates its
 * widgets anew. A tile therefore lives only until the next rebuild, and its changes go out through
 * the admin commands instead of altering the tile's own texts. The section's CardActionTracker
 * outlives the tiles and is keyed by rule id, so a tile created during a running action still
 * finds its rule busy.
 */
#include "features/admin/accrual_rules/accrual_rules_section.h"

#include "core/widgets/paint_helpers.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/accrual_rules/accrual_rule_editor.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/divider.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/widget_tasks.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAccrualColumnWidth = 960;
constexpr int kAccrualGroupIcon = 28;
constexpr int kAccrualEmptyHeight = 200;
constexpr qreal kAccrualInactiveOpacity = 0.6;

// rebuild() appends a sentence to this text for users who may not change rules.
const QString kAccrualHint =
    u"Änderungen gelten sofort für offene Monate (Prognose). Abgeschlossene Monate behalten ihre Buchungen – erst nach "
    u"Rücknahme des Monatsabschlusses wird mit den neuen Regeln gerechnet."_s;

// The options tell the cases apart: empty for a new rule, accountTypeId from a group's add button,
// rule from a tile, and rule with copy set for a duplicate.
void openEditor(QWidget *context, ProviderScope &scope, qint64 organizationId, AccrualEditorOptions options)
{
    // Its saving refreshes the lists through AdminCommands; the answer is not needed here.
    runReported(context, showAccrualRuleEditor(context, scope, organizationId, std::move(options)));
}

// Hands back the same widget so that the call can be nested inside addWidget().
QWidget *limitedWidth(QWidget *widget)
{
    widget->setMaximumWidth(kAccrualColumnWidth);
    return widget;
}

} // namespace

// Groups follow the order of accountTypes; rules whose type is not in that list come after them in
// order of first appearance. For rules of types 7, 3, 7, 9 and account types 3, 7 the groups are
// 3, 7, 9. A type without rules gets no group.
QList<AccrualRuleGroup> accrualRuleGroups(const QList<AccrualRuleDto> &rules, const QList<AccountTypeDto> &accountTypes)
{
    // Kept beside the hash because QHash has no dependable order of its keys.
    QList<qint64> firstSeen;
    QHash<qint64, QList<AccrualRuleDto>> byType;
    for (const AccrualRuleDto &rule : rules) {
        // The check has to come before byType[...], since that operator inserts the missing key
        // and the type would no longer count as new.
        if (!byType.contains(rule.accountTypeId))
            firstSeen << rule.accountTypeId;
        byType[rule.accountTypeId] << rule;
    }
    QList<qint64> order;
    for (const AccountTypeDto &type : accountTypes) {
        if (byType.contains(type.id) && !order.contains(type.id))
            order << type.id;
    }
    // While the account types are not loaded their list is empty, and every group gets its place
    // here.
    for (qint64 id : std::as_const(firstSeen)) {
        if (!order.contains(id))
            order << id;
    }
    QList<AccrualRuleGroup> groups;
    for (qint64 id : std::as_const(order)) {
        AccrualRuleGroup group;
        group.accountTypeId = id;
        const auto found = std::find_if(accountTypes.cbegin(), accountTypes.cend(),
                                        [id](const AccountTypeDto &type) { return type.id == id; });
        if (found != accountTypes.cend())
            group.accountType = *found;
        group.rules = byType.value(id);
        // first() has an element here: an id enters the order only if byType holds it, and byType
        // gets a key together with its first rule.
        group.name = group.accountType ? group.accountType->name : group.rules.first().accountTypeName;
        // Sorts by sortOrder, then by name regardless of case: (2, "b"), (1, "z"), (2, "A")
        // becomes z, A, b. Rules equal in both keep the order in which they came. The names
        // compare by character code, not by locale, so a name starting with "ä" lands after "z".
        std::stable_sort(group.rules.begin(), group.rules.end(), [](const AccrualRuleDto &a, const AccrualRuleDto &b) {
            if (a.sortOrder != b.sortOrder)
                return a.sortOrder < b.sortOrder;
            return a.name.toLower() < b.name.toLower();
        });
        groups << group;
    }
    return groups;
}

// ---------------------------------------------------------------------------

QString AccrualRuleTile::trackerKey(qint64 ruleId)
{
    // The same string serves as tracker key, as object name and as prefix of the child object
    // names; rule 12 gives "accrual-rule-12". setActive(), deleteRule() and isBusy() must all use
    // it, or a run would not block its tile.
    return u"accrual-rule-%1"_s.arg(ruleId);
}

// Lays out one state of the rule; a changed rule gets a new tile from the section's rebuild().
// Without mayChange the constructor stops after the texts, so such a tile has neither switch nor
// menu and refreshBusy() has to check both pointers.
AccrualRuleTile::AccrualRuleTile(ProviderScope &scope, qint64 organizationId, const AccrualRuleDto &rule, bool mayChange,
                                 CardActionTracker *tracker, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_rule(rule), m_mayChange(mayChange),
      m_tracker(tracker)
{
    const DesignTokens &t = DesignTokens::of(parent);
    const QString key = trackerKey(rule.id);
    setObjectName(key);
    setAccessibleName(rule.name);
    if (mayChange)
        setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM);
    row->setSpacing(DesignTokens::kSpaceM);
    auto *texts = new QWidget(this);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(DesignTokens::kSpaceS);
    auto *name = new ElidedTextLabel(rule.name, texts);
    name->setObjectName(key + u"-name"_s);
    name->setFont(t.textStyle(TextRole::BodyMedium).withWeight(700).font(name->font()));
    // With stretch 0 here and the stretch at the row's end, spare width goes behind the chip,
    // which stays next to the name.
    titleRow->addWidget(name, 0);
    if (!rule.active)
        titleRow->addWidget(tagChip(u"aus"_s, std::nullopt, std::nullopt, texts));
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    column->addWidget(textLabel(rule.summary, TextRole::BodySmall, texts,
                                {.color = t.textSecondary(), .tabular = true, .objectName = key + u"-summary"_s}));
    // The effect covers the tile with its children, so the switch and the menu button of an
    // inactive rule are dimmed too, though they still work. The widget takes ownership of the
    // effect.
    if (!rule.active) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kAccrualInactiveOpacity);
        setGraphicsEffect(effect);
    }
    row->addWidget(texts, 1);
    if (!mayChange)
        return;

    m_switch = new ToggleSwitch(this, ToggleSwitch::Size::ThreeQuarter);
    m_switch->setObjectName(key + u"-active"_s);
    m_switch->setAccessibleName(u"„%1“ aktiv"_s.arg(rule.name));
    m_switch->setChecked(rule.active);
    // The switch shows the stored value until the reloaded list arrives.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // The click has already flipped the switch, so it is set back first: with a stored "off",
        // on is true, the switch returns to off and setActive(true) runs. A failed save then needs
        // no rollback. setChecked() does not emit clicked, so this does not call itself again.
        m_switch->setChecked(m_rule.active);
        setActive(on);
    });
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(key + u"-menu"_s);
    m_menuButton->setToolTip(u"Aktionen"_s);
    m_menuButton->setAccessibleName(u"Aktionen"_s);
    m_menuButton->setIcon(tintedIcon(Icon::MoreVert, t.textSecondary()));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    hideMenuArrow(m_menuButton);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(key + u"-actions"_s);
    // key is captured by reference because entry runs only inside this constructor; the inner
    // lambda runs later and therefore holds action by value.
    const auto entry = [this, &key](const QString &label, const QString &id, AccrualRuleAction action) {
        QAction *item = m_menu->addAction(label);
        item->setObjectName(key + u"-"_s + id);
        connect(item, &QAction::triggered, this, [this, action] { act(action); });
    };
    entry(u"Bearbeiten"_s, u"edit"_s, AccrualRuleAction::Edit);
    entry(u"Duplizieren"_s, u"duplicate"_s, AccrualRuleAction::Duplicate);
    // A rule that was already booked is switched off instead of removed, and the label says so
    // before the click.
    entry(rule.booked ? u"Löschen (schaltet aus)"_s : u"Löschen"_s, u"delete"_s, AccrualRuleAction::Delete);
    // setMenu() does not take ownership; the menu is freed with the button because the button is
    // its parent.
    m_menuButton->setMenu(m_menu);
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    // The signal reports the key that changed, and the tiles share one tracker, so each tile
    // reacts to its own key alone.
    if (m_tracker) {
        connect(m_tracker, &CardActionTracker::changed, this, [this, key](const QString &changed) {
            if (changed == key)
                refreshBusy();
        });
    }
    // Needed at creation as well: a rebuild during a running save makes a new tile, which would
    // otherwise start with enabled controls.
    refreshBusy();
}

// Without a tracker a tile is never busy, but setActive() and deleteRule() then do nothing either.
bool AccrualRuleTile::isBusy() const
{
    return m_tracker && m_tracker->busy(trackerKey(m_rule.id)).has_value();
}

void AccrualRuleTile::refreshBusy()
{
    const bool busy = isBusy();
    if (m_switch)
        m_switch->setEnabled(!busy);
    if (m_menuButton)
        m_menuButton->setEnabled(!busy);
}

// A left release inside the tile opens the editor; dragging out of it before releasing does not.
// During a running action on this rule the click goes to the base class instead.
void AccrualRuleTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_mayChange && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !isBusy()) {
        act(AccrualRuleAction::Edit);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Common target of the menu entries and of a click on the tile. Edit and Duplicate open the editor
// without a tracker run; only deleting and switching claim one.
void AccrualRuleTile::act(AccrualRuleAction action)
{
    switch (action) {
    case AccrualRuleAction::Edit:
        openEditor(host(), m_scope, m_organizationId, {.rule = m_rule});
        break;
    case AccrualRuleAction::Duplicate:
        openEditor(host(), m_scope, m_organizationId, {.rule = m_rule, .copy = true});
        break;
    case AccrualRuleAction::Delete:
        deleteRule();
        break;
    }
}

// Dialogs and snack bars hang on the section, found as the tracker's parent, because a rebuild can
// remove this tile while its action is still running. The tile itself stands in when there is no
// such parent.
QWidget *AccrualRuleTile::host()
{
    auto *section = m_tracker ? qobject_cast<QWidget *>(m_tracker->parent()) : nullptr;
    return section ? section : this;
}

// Saves the rule with its new active state. The task captures copies and a guarded host but not
// this, since the reloaded list may replace the tile before the task ends.
void AccrualRuleTile::setActive(bool on)
{
    if (!m_tracker)
        return;
    // A null run ends the call, so no second request goes out for the rule.
    std::shared_ptr<CardActionTracker::Run> run = m_tracker->tryStart(trackerKey(m_rule.id));
    if (!run)
        return;
    // Set before the request starts, as nothing is asked first; deleteRule() waits for the
    // confirmation.
    run->setBusy();
    QPointer<QWidget> host(this->host());
    const auto commands = m_scope.read(adminCommandsProvider);
    const qint64 organizationId = m_organizationId;
    const AccrualRuleDto rule = m_rule;
    runReported(host, [host, commands, organizationId, rule, on, run]() -> QCoro::Task<void> {
        // The command takes a whole upsert, so it is built from the displayed rule and the new
        // state is put in.
        const AccrualRuleUpsert upsert = AccrualRuleUpsert::fromRule(rule).copyWith(on);
        try {
            const AccrualRuleDto saved = co_await commands->saveAccrualRule(organizationId, rule.id, upsert);
            Q_UNUSED(saved);
        } catch (...) {
            // The section may have been closed during the wait, which leaves host null; the error
            // then goes unshown. current_exception() has to be called inside the catch block.
            if (host)
                showErrorSnackBar(host, std::current_exception());
            co_return;
        }
        if (host)
            showInfoSnackBar(host, u"Regel „%1“ %2."_s.arg(rule.name, on ? u"eingeschaltet"_s : u"ausgeschaltet"_s));
    });
}

// Claims the rule's run, asks for confirmation, deletes, and reports the outcome. As in
// setActive(), the task works on copies because the tile may be gone by then.
void AccrualRuleTile::deleteRule()
{
    if (!m_tracker)
        return;
    std::shared_ptr<CardActionTracker::Run> run = m_tracker->tryStart(trackerKey(m_rule.id));
    if (!run)
        return;
    QPointer<QWidget> host(this->host());
    const auto commands = m_scope.read(adminCommandsProvider);
    const qint64 organizationId = m_organizationId;
    const AccrualRuleDto rule = m_rule;
    runReported(host, [host, commands, organizationId, rule, run]() -> QCoro::Task<void> {
        const QString title = u"Regel „%1“ löschen?"_s.arg(rule.name);
        // The booked flag picks the wording of the question and of its button; the request below
        // is the same in both cases.
        const QString message =
            rule.booked ? u"Nach dieser Regel wurde schon gebucht – sie wird daher nur ausgeschaltet. Gebuchte "
                          u"Gutschriften bleiben."_s
                        : u"Offene Monate erhalten danach keine Gutschrift mehr aus dieser Regel."_s;
        const QString confirm = rule.booked ? u"Ausschalten"_s : u"Löschen"_s;
        const ConfirmDialogOptions options{.destructive = true};
        const bool confirmed = co_await awaitConfirmDialog(host, title, message, confirm, options);
        // Declining ends the task without a request, and so does a section that vanished while the
        // dialog was open.
        if (!confirmed || !host)
            co_return;
        // Only now do the switch and menu lock; the run itself was claimed before the question, so
        // it covers the dialog too.
        run->setBusy();
        bool deleted = true;
        try {
            const AccrualRuleDeleteResult answer = co_await commands->deleteAccrualRule(organizationId, rule.id);
            deleted = answer.deleted;
        } catch (...) {
            if (host)
                showErrorSnackBar(host, std::current_exception());
            co_return;
        }
        // The answer says what happened; the rule's flag only chose the words above.
        if (host)
            showInfoSnackBar(host, deleted ? u"Regel „%1“ gelöscht."_s.arg(rule.name)
                                                  : u"Regel „%1“ ausgeschaltet (schon gebucht)."_s.arg(rule.name));
    });
}

// ---------------------------------------------------------------------------

AccrualRulesSection::AccrualRulesSection(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_tracker(new CardActionTracker(this))
{
    setObjectName(u"accrual-rules-section"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view hands showRules() the loaded list together with the widget it shows at present,
    // which lets the scroll area be reused.
    auto *view = AsyncValueView<QList<AccrualRuleDto>>::watching(
        scope, accrualRulesProvider(organizationId),
        [this](const QList<AccrualRuleDto> &rules, QWidget *current) { return showRules(rules, current); }, this,
        u"Gutschrift-Regeln werden geladen"_s);
    layout->addWidget(view);
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) {
        // No session counts as no right to change. An unchanged answer returns below, so other
        // session updates do not recreate the list.
        const bool may = session && session->isOrgAdmin();
        if (may == m_mayChange)
            return;
        m_mayChange = may;
        rebuild();
    });
    // Without types (loading or failed) the groups go without type details.
    watchProvider(this, scope, accountTypesProvider(organizationId), [this](const AsyncValue<QList<AccountTypeDto>> &types) {
        const QList<AccountTypeDto> *list = types.valueOrNull();
        // With an empty list the groups take their names from the rules and lose icon, code chip
        // and add button, and the line of types without a rule disappears.
        m_types = list ? *list : QList<AccountTypeDto>{};
        rebuild();
    });
}

// Fills the existing scroll area again if current is one, so that a reload does not replace it;
// otherwise it creates one and points m_column at the new column. Rules and column must both be
// set before rebuild(), which reads them.
QWidget *AccrualRulesSection::showRules(const QList<AccrualRuleDto> &rules, QWidget *current)
{
    m_rules = rules;
    auto *scroll = qobject_cast<QScrollArea *>(current);
    if (!scroll) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL,
                                   DesignTokens::kSpaceXl);
        column->setSpacing(DesignTokens::kSpaceM);
        m_column = column;
        scroll = verticalScrollArea(content);
        scroll->setObjectName(u"accrual-rules-list"_s);
    }
    rebuild();
    return scroll;
}

// Recreates the whole content from m_rules, m_types and m_mayChange, so callers update their
// member first and then call this.
void AccrualRulesSection::rebuild()
{
    // Session or account types may arrive before the rules; what they stored is picked up by the
    // rebuild() in showRules().
    if (!m_column || !m_rules)
        return;
    QWidget *host = m_column->parentWidget();
    const DesignTokens &t = DesignTokens::of(host);
    ContentSlot(m_column).clear();
    const QList<AccrualRuleDto> &rules = *m_rules;
    // The title counts active rules only: five rules with two switched off show "(3)", although
    // all five are listed.
    const auto active = std::count_if(rules.cbegin(), rules.cend(), [](const AccrualRuleDto &r) { return r.active; });
    QList<QWidget *> actions;
    if (m_mayChange) {
        auto *add = new QPushButton(tintedIcon(Icon::Add, t.textOnAccent()), u"Neue Regel"_s, host);
        add->setObjectName(u"new-accrual-rule"_s);
        setThemeVariant(add, ThemeVariant::FilledButton);
        connect(add, &QPushButton::clicked, this, [this] { openEditor(this, m_scope, m_organizationId, {}); });
        actions << add;
    }
    m_column->addWidget(limitedWidth(new SectionHeader(
        u"Gutschrift-Regeln (%1)"_s.arg(active),
        u"Wofür es auf den Konten Gutschriften gibt, z. B. je Nachtdienst 2 Nachtdienst-Gutstunden. Der "
        u"Monatsabschluss bucht je Person und Regel eine Gutschrift."_s,
        actions, {}, host)));
    auto *hint = new NoticeBox(m_mayChange ? kAccrualHint : kAccrualHint + u" Ändern können nur Organisations-Admins."_s,
                               NoticeTone::Info, {}, std::nullopt, host);
    hint->setObjectName(u"accrual-rules-hint"_s);
    m_column->addWidget(limitedWidth(hint));

    const QList<AccrualRuleGroup> groups = accrualRuleGroups(rules, m_types);
    if (groups.isEmpty()) {
        auto *empty = new EmptyState(Icon::Schedule, u"Keine Gutschrift-Regeln"_s,
                                     u"Ohne Regeln entstehen beim Monatsabschluss keine Gutschriften."_s, std::nullopt, host);
        empty->setFixedHeight(kAccrualEmptyHeight);
        m_column->addWidget(limitedWidth(empty));
    }
    for (const AccrualRuleGroup &group : groups)
        m_column->addWidget(limitedWidth(groupCard(group, host)));

    // Names the active account types that have no rule at all. A type whose rules are all switched
    // off still has a group above and is not listed here.
    QStringList without;
    for (const AccountTypeDto &type : std::as_const(m_types)) {
        const bool hasRule = std::any_of(rules.cbegin(), rules.cend(),
                                         [&type](const AccrualRuleDto &rule) { return rule.accountTypeId == type.id; });
        if (type.active && !hasRule)
            without << type.name;
    }
    if (!without.isEmpty()) {
        auto *line = plainLabel(u"Ohne Regel: "_s + without.join(u", "_s), host, t.textSecondary(), 12);
        line->setObjectName(u"accrual-rules-without"_s);
        line->setWordWrap(true);
        m_column->addWidget(limitedWidth(line));
    }
    m_column->addStretch(1);
    // Shown now, not a turn later as the layout would: the old content has already gone.
    for (int i = 0; i < m_column->count(); ++i) {
        // The closing stretch is a layout item without a widget, hence the null check.
        if (QWidget *widget = m_column->itemAt(i)->widget())
            widget->show();
    }
    // Has to come last, when the new widgets are in their layouts, because the order is taken from
    // there.
    setTabOrderByLayout(this);
}

QWidget *AccrualRulesSection::groupCard(const AccrualRuleGroup &group, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    QFrame *card = cardFrame(u"accrual-group-%1"_s.arg(group.accountTypeId), parent);
    auto *column = new QVBoxLayout(card);
    // The margin of one line width keeps band and tiles off the card's border.
    column->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                               DesignTokens::kLineWidth);
    column->setSpacing(0);

    auto *band = new QWidget(card);
    band->setObjectName(u"accrual-group-%1-header"_s.arg(group.accountTypeId));
    // A plain QWidget does not paint its palette's window colour by itself; without this the
    // colour set below would not show.
    band->setAutoFillBackground(true);
    QPalette bandPalette = band->palette();
    bandPalette.setColor(QPalette::Window, t.pageBackground());
    band->setPalette(bandPalette);
    auto *header = new QHBoxLayout(band);
    header->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceSM, DesignTokens::kSpaceS,
                               DesignTokens::kSpaceSM);
    header->setSpacing(DesignTokens::kSpaceSM);
    if (group.accountType)
        header->addWidget(new AccountTypeIcon(*group.accountType, kAccrualGroupIcon, band), 0, Qt::AlignVCenter);
    auto *name = new ElidedTextLabel(group.name, band);
    name->setObjectName(u"accrual-group-%1-name"_s.arg(group.accountTypeId));
    name->setFont(t.textStyle(TextRole::BodyMedium).withWeight(700).font(name->font()));
    header->addWidget(name, 0);
    if (group.accountType) {
        header->addWidget(outlinedTagChip(group.accountType->code, t.textSecondary(), band));
        if (!group.accountType->active)
            header->addWidget(tagChip(u"deaktiviert"_s, std::nullopt, std::nullopt, band));
    }
    header->addStretch(1);
    // New rules can be started here only for a known, active type; existing rules of a deactivated
    // type stay editable through their tiles.
    if (m_mayChange && group.accountType && group.accountType->active) {
        auto *add = new QToolButton(band);
        add->setObjectName(u"accrual-add-%1"_s.arg(group.accountTypeId));
        const QString tip = u"Regel für „%1“ hinzufügen"_s.arg(group.name);
        setPlainToolTip(add, tip);
        add->setAccessibleName(tip);
        add->setIcon(tintedIcon(Icon::Add, t.textSecondary()));
        add->setAutoRaise(true);
        // Copied because group refers to a local list of rebuild() that no longer exists when the
        // button is clicked.
        const qint64 typeId = group.accountTypeId;
        connect(add, &QToolButton::clicked, this,
                [this, typeId] { openEditor(this, m_scope, m_organizationId, {.accountTypeId = typeId}); });
        header->addWidget(add, 0, Qt::AlignVCenter);
    }
    column->addWidget(band);
    column->addWidget(divider(Qt::Horizontal, {}, card));
    for (qsizetype i = 0; i < group.rules.size(); ++i) {
        column->addWidget(new AccrualRuleTile(m_scope, m_organizationId, group.rules.at(i), m_mayChange, m_tracker, card));
        // Dividers stand between tiles only: three rules get two, a single rule none.
        if (i + 1 < group.rules.size())
            column->addWidget(divider(Qt::Horizontal, {}, card));
    }
    return card;
}
