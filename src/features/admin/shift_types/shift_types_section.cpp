/*
 * Shows a station's shift types as a list of tiles and edits the chosen one in a ShiftTypeForm,
 * beside the list or on a pushed page. The constructor watches the station's provider; each loaded
 * list is stored in m_types, from which the tiles, the form inputs and the next sort order are
 * built. A tap goes to open, which first offers the id to the detail pane and pushes a page only
 * if that declines. After a reload, refreshDetail hands new inputs to the form that is already
 * open, so that typed text is kept, and builds a new detail only when the selection no longer
 * matches it.
 */
#include "features/admin/shift_types/shift_types_section.h"

#include "core/theme/text_color.h"
#include "features/admin/admin_providers.h"
#include "features/admin/shift_types/shift_type_form.h"
#include "core/widgets/form_kit.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"
#include "features/admin/widgets/tag_chip.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/state_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Collects the parts that apply to the category and joins them with " · ". An absence with a start
// time gives its kind, the times and the credit mode; without a start time the middle part is left
// out.
QString describeShiftType(const ShiftTypeDto &type)
{
    QStringList parts;
    switch (type.category) {
    case ShiftCategory::Absence:
        parts << (type.absenceKind ? enumLabel(*type.absenceKind) : u"Abwesenheit"_s);
        if (type.startTime)
            parts << formatShiftTimes(type.startTime, type.endTime);
        parts << u"Anrechnung: "_s + enumLabel(type.creditMode);
        break;
    case ShiftCategory::Free:
        parts << u"Frei"_s;
        break;
    default:
        parts << enumLabel(type.category) << formatShiftTimes(type.startTime, type.endTime)
              << formatMinutes(type.workMinutes, {.withUnit = true}) + u" Arbeit"_s;
        break;
    }
    // QString() compares equal to any empty string, so a formatter that returns no text leaves no
    // doubled separator behind.
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

// Deactivated types count too, and gaps are not filled: orders 1, 5 and 3 give 6. An empty list
// gives 1, as do orders that are all negative, because the search starts at 0.
qint64 nextShiftSortOrder(const QList<ShiftTypeDto> &types)
{
    qint64 largest = 0;
    for (const ShiftTypeDto &type : types)
        largest = std::max(largest, type.sortOrder);
    return largest + 1;
}

ShiftTypeTile::ShiftTypeTile(const ShiftTypeDto &type, std::function<void()> onTap, bool selected, QWidget *parent)
    : AdminListTile(std::move(onTap), selected, !type.active, parent)
{
    const DesignTokens &t = DesignTokens::of(parent);
    setObjectName(u"shift-type-%1"_s.arg(type.id));
    setAccessibleName(type.code + u" – "_s + type.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceM, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceM);
    // A slot of one width, so that the names line up also beside the bare dash of a free type.
    auto *slot = new QWidget(this);
    auto *slotRow = new QHBoxLayout(slot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    ShiftChip *chip = ShiftChip::forType(type, {.minWidth = 32, .size = ShiftChipSize::Small}, slot);
    slotRow->addWidget(chip, 0, Qt::AlignCenter);
    // 40 is the least width: a chip that asks for 34 gets 40, while one that asks for 52 gets 52
    // and is not cut.
    slot->setFixedWidth(std::max(40, chip->sizeHint().width()));
    row->addWidget(slot, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(DesignTokens::kSpaceS);
    auto *name = new ElidedTextLabel(type.name, this);
    name->setObjectName(u"shift-type-tile-name"_s);
    name->setFont(t.textStyle(TextRole::BodyMedium).withWeight(600).font(name->font()));
    titleRow->addWidget(name, 1);
    if (!type.active)
        titleRow->addWidget(tagChip(u"deaktiviert"_s, std::nullopt, std::nullopt, this));
    texts->addLayout(titleRow);
    auto *description = new ElidedTextLabel(describeShiftType(type), this);
    description->setObjectName(u"shift-type-tile-description"_s);
    description->setFont(DesignTokens::numeric(t.textStyle(TextRole::BodySmall)).font(description->font()));
    setTextColor(description, t.textSecondary());
    texts->addWidget(description);
    row->addLayout(texts, 1);
    // The tile shows only the number of warnings; their texts stand in the tooltip, one per line.
    if (!type.catalogWarnings.isEmpty()) {
        auto *warning = new QWidget(this);
        warning->setObjectName(u"shift-type-warnings"_s);
        auto *mark = new QHBoxLayout(warning);
        mark->setContentsMargins(0, 0, 0, 0);
        mark->setSpacing(DesignTokens::kSpaceXxs);
        const QColor amber = t.panels().adminAmber;
        mark->addWidget(iconLabel(Icon::Warning, amber, 18, warning));
        auto *count = new QLabel(QString::number(type.catalogWarnings.size()), warning);
        setTextColor(count, amber);
        mark->addWidget(count);
        setPlainToolTip(warning, type.catalogWarnings.join(QLatin1Char('\n')));
        row->addWidget(warning, 0, Qt::AlignVCenter);
    }
}

// ---------------------------------------------------------------------------

ShiftTypesSection::ShiftTypesSection(ProviderScope &scope, qint64 organizationId, qint64 stationId, QWidget *parent)
    : AdminSplitSection(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId)
{
    setObjectName(u"shift-types-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(AsyncValueView<QList<ShiftTypeDto>>::watching(
        scope, shiftTypesProvider(stationId),
        [this](const QList<ShiftTypeDto> &types, QWidget *current) {
            // Stored before showData, because fillList, detailFor and refreshDetail read m_types
            // and are not handed the new list.
            m_types = types;
            return showData(current);
        },
        this, u"Dienstarten werden geladen"_s));
}

// Builds heading, switch and tiles from m_types. The heading counts active types only, whatever
// the switch says: of 12 types with 9 active it shows 9, and the switch shows 3.
void ShiftTypesSection::fillList(QVBoxLayout *column, QWidget *host)
{
    const auto active = std::count_if(m_types.cbegin(), m_types.cend(), [](const ShiftTypeDto &t) { return t.active; });
    const auto inactive = m_types.size() - active;
    auto *add = new QPushButton(u"Neue Dienstart"_s);
    add->setObjectName(u"new-shift-type"_s);
    setThemeVariant(add, ThemeVariant::FilledButton);
    connect(add, &QPushButton::clicked, this, [this] { open(std::nullopt); });
    column->addWidget(new SectionHeader(
        u"Dienstarten (%1)"_s.arg(active),
        u"Hinweise aus dem QZW-Dienstkatalog (R21) sind Warnungen – gespeichert wird immer."_s, {add}, {}, host));
    // Without deactivated types there is no switch, but m_showInactive keeps its value and applies
    // again once a type is deactivated.
    if (inactive > 0) {
        auto *toggle = new SwitchRow(u"Deaktivierte anzeigen (%1)"_s.arg(inactive), {}, m_showInactive, host);
        toggle->setObjectName(u"show-inactive-shift-types"_s);
        connect(toggle, &SwitchRow::toggled, this, [this](bool on) {
            m_showInactive = on;
            rebuildList();
        });
        column->addWidget(toggle);
    }
    int shown = 0;
    for (const ShiftTypeDto &type : std::as_const(m_types)) {
        if (!type.active && !m_showInactive)
            continue;
        // The tap handler outlives this loop and m_types is replaced on reload, so it captures the
        // id and not the reference.
        const qint64 id = type.id;
        // A tile is marked as selected only in the wide layout, where its form stands beside the
        // list.
        column->addWidget(new ShiftTypeTile(type, [this, id] { open(id); }, isWide() && selection().isExisting(id), host));
        ++shown;
    }
    // Counts tiles, not types: the empty state also appears when types exist but all are
    // deactivated and hidden.
    if (shown == 0)
        column->addWidget(new EmptyState(Icon::Schedule, u"Keine Dienstarten"_s, {}, std::nullopt, host));
}

// Builds a fresh widget for the selection: a hint for nothing, an empty form for a new type, a
// filled form for an existing one.
QWidget *ShiftTypesSection::detailFor(const AdminSelection &selection)
{
    if (selection.kind == AdminSelection::Kind::Nothing)
        return new DetailPlaceholder(Icon::Schedule, u"Dienstart auswählen"_s,
                                     u"Kürzel, Zeiten, Pause, Farbe und Abwesenheitskonto bearbeiten."_s);
    ShiftTypeFormInputs inputs{m_organizationId, m_stationId, std::nullopt, m_types, nextShiftSortOrder(m_types)};
    if (selection.kind == AdminSelection::Kind::New) {
        auto *form = new ShiftTypeForm(m_scope, inputs);
        // Once saved, the new type has an id; selecting it moves the pane from the "new" form to
        // that type's own form.
        form->setOnSaved([this](const ShiftTypeDto &saved) { select(AdminSelection::existing(saved.id)); });
        return form;
    }
    const auto found = std::find_if(m_types.cbegin(), m_types.cend(),
                                    [&](const ShiftTypeDto &type) { return type.id == selection.id; });
    // The selected id may be absent from the list loaded last, so a placeholder takes the form's
    // place.
    if (found == m_types.cend())
        return new DetailPlaceholder(Icon::Schedule, u"Dienstart nicht gefunden"_s);
    inputs.shiftType = *found;
    return new ShiftTypeForm(m_scope, inputs);
}

// Decides whether the open form can stay. It stays if its object name fits the selection,
// "shift-type-form-7" for id 7, and the type is still in m_types; otherwise the detail is rebuilt.
void ShiftTypesSection::refreshDetail()
{
    if (!row())
        return;
    // The same form stays open (and keeps its input) while its identity holds.
    const AdminSelection &selected = selection();
    // Null when a placeholder is open, which then leads to the rebuild below.
    auto *current = qobject_cast<ShiftTypeForm *>(row()->detail());
    if (current && selected.kind != AdminSelection::Kind::Nothing) {
        const auto found = std::find_if(m_types.cbegin(), m_types.cend(),
                                        [&](const ShiftTypeDto &type) { return selected.isExisting(type.id); });
        const QString identity = selected.kind == AdminSelection::Kind::New ? u"new-shift-type-form"_s
                                                                             : u"shift-type-form-%1"_s.arg(selected.id);
        // A new type is not in the list yet, so it counts as available without being found.
        const bool available = selected.kind == AdminSelection::Kind::New || found != m_types.cend();
        if (available && current->objectName() == identity) {
            // Starts from the form's own inputs, so the organization and station ids carry over
            // and only what the reload can change is replaced.
            ShiftTypeFormInputs inputs = current->inputs();
            inputs.allTypes = m_types;
            inputs.nextSortOrder = nextShiftSortOrder(m_types);
            if (found != m_types.cend())
                inputs.shiftType = *found;
            current->setInputs(inputs);
            return;
        }
    }
    row()->setDetail(detailFor(selected));
}

// Opens a type by id, or an empty form for std::nullopt. The pushed page works on a copy of the
// inputs taken here; refreshDetail reaches only the form in the split row.
void ShiftTypesSection::open(std::optional<qint64> id)
{
    if (openInDetail(id))
        return;
    ShiftTypeFormInputs inputs{m_organizationId, m_stationId, std::nullopt, m_types, nextShiftSortOrder(m_types)};
    if (id) {
        const auto found = std::find_if(m_types.cbegin(), m_types.cend(),
                                        [&](const ShiftTypeDto &type) { return type.id == *id; });
        if (found != m_types.cend())
            inputs.shiftType = *found;
    }
    const QString title = inputs.shiftType ? inputs.shiftType->code + u" – "_s + inputs.shiftType->name
                                           : u"Neue Dienstart"_s;
    QPointer<ProviderScope> scope(&m_scope);
    pushDetailPage(this, title, [scope, inputs](DetailPage *page) -> QWidget * {
        auto *form = new ShiftTypeForm(*scope, inputs);
        // The answer to a save or deactivation can arrive after the page was closed, so both
        // callbacks check the guard before they dismiss it.
        QPointer<DetailPage> guard(page);
        form->setOnSaved([guard](const ShiftTypeDto &) {
            if (guard)
                guard->dismiss();
        });
        form->setOnDeactivated([guard] {
            if (guard)
                guard->dismiss();
        });
        return form;
    });
}
