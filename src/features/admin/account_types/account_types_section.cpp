/*
 * Turns the loaded account types of one organisation into a list of tiles and puts the form of the
 * chosen type beside it or on a pushed page. Two provider watches drive it: new types are stored
 * and handed to showData, new rules only rebuild the list. A tap ends in open, which offers the id
 * to openInDetail and pushes a page only if that declines. When the list changes, refreshDetail
 * updates a form that still fits the selection in place, and otherwise replaces it with what
 * detailFor builds.
 */
#include "features/admin/account_types/account_types_section.h"

#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/account_types/account_type_form.h"
#include "features/admin/admin_providers.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/format/formatters.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/state_views.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAccountTileIcon = 36;
constexpr int kAccountTypesEmptyHeight = 240;

} // namespace

// A type with two rules, an expiry of 1 month and payable set gives "2 Gutschrift-Regeln",
// "Verfall nach 1 Monat", "auszahlbar". Settings that are not set add nothing, so the list can be
// empty.
QStringList describeAccountType(const AccountTypeDto &type, const QList<AccrualRuleDto> &rules)
{
    QStringList parts;
    if (rules.size() == 1)
        parts << rules.first().summary;
    else if (rules.size() > 1)
        parts << u"%1 Gutschrift-Regeln"_s.arg(rules.size());
    // The test is for presence, not for the amount: a stored 0 would still be printed, as "Verfall
    // nach 0 Monaten".
    if (type.expiryMonths)
        parts << u"Verfall nach %1 %2"_s.arg(*type.expiryMonths).arg(*type.expiryMonths == 1 ? u"Monat"_s : u"Monaten"_s);
    if (type.capMinutes)
        parts << u"Obergrenze "_s + formatMinutes(*type.capMinutes, {.withUnit = true});
    if (type.validUntil)
        parts << u"gültig bis "_s + formatDate(*type.validUntil);
    if (type.payable)
        parts << u"auszahlbar"_s;
    if (type.allowNegative)
        parts << u"darf negativ werden"_s;
    return parts;
}

AccountTypeTile::AccountTypeTile(const AccountTypeDto &type, std::function<void()> onTap, bool selected,
                                 const QList<AccrualRuleDto> &rules, QWidget *parent)
    : AdminListTile(std::move(onTap), selected, !type.active, parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(u"account-type-%1"_s.arg(type.id));
    setAccessibleName(type.name + u" ("_s + type.code + u")"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(new AccountTypeIcon(type, kAccountTileIcon, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(DesignTokens::kSpaceS);
    auto *name = new ElidedTextLabel(type.name, this);
    name->setObjectName(u"account-type-tile-name"_s);
    name->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font(name->font()));
    // The name gives way (ellipsis) before the tags beside it do.
    titleRow->addWidget(name, 0);
    titleRow->addWidget(outlinedTagChip(type.code, t.textSecondary(), this));
    if (!type.active)
        titleRow->addWidget(tagChip(u"deaktiviert"_s, std::nullopt, std::nullopt, this));
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    const QStringList described = describeAccountType(type, rules);
    // Without any described setting the tile keeps the title row alone instead of an empty second
    // line.
    if (!described.isEmpty()) {
        auto *description = new ElidedTextLabel(described.join(u" · "_s), this);
        description->setObjectName(u"account-type-tile-description"_s);
        description->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font(description->font()));
        setTextColor(description, t.textSecondary());
        texts->addWidget(description);
    }
    row->addLayout(texts, 1);
}

// ---------------------------------------------------------------------------

AccountTypesSection::AccountTypesSection(ProviderScope &scope, qint64 organizationId, QWidget *parent)
    : AdminSplitSection(parent), m_scope(scope), m_organizationId(organizationId)
{
    setObjectName(u"account-types-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(AsyncValueView<QList<AccountTypeDto>>::watching(
        scope, accountTypesProvider(organizationId),
        [this](const QList<AccountTypeDto> &types, QWidget *current) {
            // fillList, detailFor and refreshDetail all read m_types, so the new list must be in
            // place before showData runs.
            m_types = types;
            return showData(current);
        },
        this, u"Kontoarten werden geladen"_s));
    // The rules only add texts to the tiles: while they load or fail the tiles go without.
    watchProvider(this, scope, accrualRulesProvider(organizationId), [this](const AsyncValue<QList<AccrualRuleDto>> &rules) {
        const QList<AccrualRuleDto> *list = rules.valueOrNull();
        m_rules = list ? *list : QList<AccrualRuleDto>{};
        // Rebuilding the list is enough, because the inputs of the form hold no rules.
        rebuildList();
    });
}

// Searches the deactivated types as well and returns a copy, which stays usable when a reload
// replaces m_types. An id that is not listed gives nullopt.
std::optional<AccountTypeDto> AccountTypesSection::typeOf(qint64 id) const
{
    const auto found = std::find_if(m_types.cbegin(), m_types.cend(), [id](const AccountTypeDto &t) { return t.id == id; });
    return found == m_types.cend() ? std::nullopt : std::optional(*found);
}

// Inactive rules are left out before the tile counts them: a type with one active and one inactive
// rule shows the summary of the active one, not "2 Gutschrift-Regeln".
QList<AccrualRuleDto> AccountTypesSection::activeRulesOf(qint64 typeId) const
{
    QList<AccrualRuleDto> rules;
    for (const AccrualRuleDto &rule : m_rules) {
        if (rule.active && rule.accountTypeId == typeId)
            rules << rule;
    }
    return rules;
}

void AccountTypesSection::fillList(QVBoxLayout *column, QWidget *host)
{
    // The heading counts active types only and the switch the others: with 5 types, 2 of them
    // deactivated, they show 3 and 2, whatever the switch is set to.
    const auto active = std::count_if(m_types.cbegin(), m_types.cend(), [](const AccountTypeDto &t) { return t.active; });
    const auto inactive = m_types.size() - active;
    const DesignTokens &t = DesignTokens::of(host);
    auto *add = new QPushButton(tintedIcon(Icon::Add, t.textOnAccent()), u"Neue Kontoart"_s);
    add->setObjectName(u"new-account-type"_s);
    setThemeVariant(add, ThemeVariant::FilledButton);
    connect(add, &QPushButton::clicked, this, [this] { open(std::nullopt); });
    column->addWidget(new SectionHeader(u"Kontoarten (%1)"_s.arg(active),
                                        u"Stundenkontingente der Organisation – frei anlegbar und für alle Stationen gültig."_s,
                                        {add}, {}, host));
    // With nothing deactivated there is no switch, but m_showInactive keeps its last value for
    // when one is needed again.
    if (inactive > 0) {
        auto *toggle = new SwitchRow(u"Deaktivierte anzeigen (%1)"_s.arg(inactive), {}, m_showInactive, host);
        toggle->setObjectName(u"show-inactive-account-types"_s);
        connect(toggle, &SwitchRow::toggled, this, [this](bool on) {
            // The state is kept in the section because each run of fillList makes a new switch and
            // starts it from this member.
            m_showInactive = on;
            rebuildList();
        });
        column->addWidget(toggle);
    }
    int shown = 0;
    for (const AccountTypeDto &type : std::as_const(m_types)) {
        if (!type.active && !m_showInactive)
            continue;
        // The tap handler captures the id by value; type is only a reference into m_types, which
        // the next load replaces.
        const qint64 id = type.id;
        // A tile is marked as selected only in the wide layout, where its form stands beside the
        // list.
        column->addWidget(new AccountTypeTile(type, [this, id] { open(id); }, isWide() && selection().isExisting(id),
                                              activeRulesOf(id), host));
        ++shown;
    }
    // Counts the tiles really added, so the empty state also appears when all types are
    // deactivated and the switch is off.
    if (shown == 0) {
        auto *empty = new EmptyState(Icon::Savings, u"Keine Kontoarten"_s, {}, std::nullopt, host);
        empty->setFixedHeight(kAccountTypesEmptyHeight);
        column->addWidget(empty);
    }
}

// Builds a fresh detail widget for the selection. Only the form for a new type gets a save
// callback here: it moves the selection on to the stored type, while the form of an existing type
// simply stays open.
QWidget *AccountTypesSection::detailFor(const AdminSelection &selection)
{
    if (selection.kind == AdminSelection::Kind::Nothing)
        return new DetailPlaceholder(Icon::Savings, u"Kontoart auswählen"_s,
                                     u"Gutschrift-Regeln, Verfall, Obergrenze und Auszahlung festlegen."_s);
    // With a highest sort order of 4 among all types, deactivated ones included, a new type is
    // offered 5; an empty list gives 1.
    AccountTypeFormInputs inputs{m_organizationId, std::nullopt, m_types, nextAccountTypeSortOrder(m_types)};
    if (selection.kind == AdminSelection::Kind::New) {
        auto *form = new AccountTypeForm(m_scope, inputs);
        form->setOnSaved([this](const AccountTypeDto &saved) { select(AdminSelection::existing(saved.id)); });
        return form;
    }
    // Deactivated types too, whatever the switch shows.
    inputs.accountType = typeOf(selection.id);
    if (!inputs.accountType)
        return new DetailPlaceholder(Icon::Help, u"Kontoart nicht gefunden"_s);
    return new AccountTypeForm(m_scope, inputs);
}

// Runs through three outcomes: no row, nothing to do; a form that matches the selection, new
// inputs for it; anything else, a new detail widget.
void AccountTypesSection::refreshDetail()
{
    if (!row())
        return;
    // A stored type's form stays open (and keeps its input) while its type is listed.
    const AdminSelection &selected = selection();
    // The cast gives null when a placeholder is shown, which then leads to the rebuild at the end.
    auto *current = qobject_cast<AccountTypeForm *>(row()->detail());
    if (current && selected.kind != AdminSelection::Kind::Nothing) {
        const std::optional<AccountTypeDto> found =
            selected.kind == AdminSelection::Kind::Existing ? typeOf(selected.id) : std::nullopt;
        // The form is recognised by its object name, so these strings must equal the names the
        // forms carry. If they drift apart, each refresh replaces the form and loses what was
        // typed; without the check, the form of type 7 could receive the data of type 8.
        const QString identity = selected.kind == AdminSelection::Kind::New ? u"new-account-type-form"_s
                                                                             : u"account-type-form-%1"_s.arg(selected.id);
        const bool available = selected.kind == AdminSelection::Kind::New || found.has_value();
        if (available && current->objectName() == identity) {
            // Starts from the form's own inputs so that the organisation, and for a new type the
            // missing accountType, carry over unchanged.
            AccountTypeFormInputs inputs = current->inputs();
            inputs.allTypes = m_types;
            inputs.nextSortOrder = nextAccountTypeSortOrder(m_types);
            if (found)
                inputs.accountType = found;
            current->setInputs(inputs);
            return;
        }
    }
    row()->setDetail(detailFor(selected));
}

// nullopt stands for a new type.
void AccountTypesSection::open(std::optional<qint64> id)
{
    if (openInDetail(id))
        return;
    // The page works on this snapshot; refreshDetail reaches only the form inside row(), so later
    // loads do not change these inputs.
    AccountTypeFormInputs inputs{m_organizationId, id ? typeOf(*id) : std::nullopt, m_types,
                                 nextAccountTypeSortOrder(m_types)};
    const QString title = inputs.accountType ? inputs.accountType->name : u"Neue Kontoart"_s;
    QPointer<ProviderScope> scope(&m_scope);
    pushDetailPage(this, title, [scope, inputs](DetailPage *page) -> QWidget * {
        auto *form = new AccountTypeForm(*scope, inputs);
        // The callbacks can fire after the page is gone. The guarded pointer is null by then, and
        // close does nothing.
        QPointer<DetailPage> guard(page);
        const auto close = [guard] {
            if (guard)
                guard->dismiss();
        };
        // On a page of its own the form has done its work after a save or a deactivation, so both
        // lead back to the list.
        form->setOnSaved([close](const AccountTypeDto &) { close(); });
        form->setOnDeactivated(close);
        return form;
    });
}
