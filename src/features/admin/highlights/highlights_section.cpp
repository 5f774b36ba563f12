/*
 * Runs the admin page where a station's highlight rules are edited: a list of kinds beside the
 * editor, or chips above it when space is narrow. HighlightsSectionState holds a working copy of
 * the rules, the selection and the dirty and saving flags; the first loaded data fills it and
 * brings up the page. From then on user actions go through HighlightsSection::change, which runs
 * one step on the state and then refreshes list and editor from it. Saving sends a snapshot of the
 * copy and takes over the reply only if no rule has changed in the meantime.
 */
#include "features/admin/highlights/highlights_section.h"

#include "core/api/error_texts.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_button.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/highlights/highlight_editor.h"
#include "features/admin/highlights/highlight_preview.h"
#include "core/widgets/form_kit.h"
#include "features/admin/widgets/section_header.h"
#include "features/admin/widgets/split_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace {

// Sets the order of the working copy, the tiles and the chips. refreshList finds a chip's kind by
// its index here, and workingCopyOf drops rules of a kind that is not listed.
constexpr std::array kKinds{HighlightKind::SickDuty, HighlightKind::SickFree, HighlightKind::TimeOffRequested,
                            HighlightKind::VacationRequested};
constexpr int kMasterWidth = 360;

const QString kTitle = QStringLiteral("Hervorhebungen");
const QString kSubtitle = QStringLiteral(
    "Wie Krankmeldungen und offene Anträge im Dienstplan markiert werden – für diese Station, auf Wunsch je Dienstart.");

QString sampleCode(HighlightKind kind)
{
    return kind == HighlightKind::SickFree ? QStringLiteral("K") : QStringLiteral("HD");
}

// Picks singular or plural: 1 gives "1 Ausnahme", 3 gives "3 Ausnahmen". The tile leaves the text
// out at zero.
QString exceptionCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Ausnahme") : QStringLiteral(" Ausnahmen"));
}

// Makes the kind's wire text fit for object names: a text of the form "A_B" becomes "a-b".
QString kindKey(HighlightKind kind)
{
    return enumWire(kind).toLower().replace(u'_', u'-');
}

// A preview box and two lines of text, as one row of the list.
QHBoxLayout *tileRow(QWidget *tile, QWidget *cell, const QString &title, QLabel *&titleLabel, QLabel *&detail,
                     QWidget *titleTrailing = nullptr)
{
    // titleLabel and detail are handed back through the reference parameters; detail is left empty
    // for the caller to fill.
    const DesignTokens &t = DesignTokens::of(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceM);
    cell->setParent(tile);
    // Cell and labels let the mouse through, so that clicks and hovering count for the whole tile.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(cell, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    titleLabel = new QLabel(title, tile);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(t.textStyle(TextRole::TitleSmall).withWeight(600).font(titleLabel->font()));
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (titleTrailing) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(DesignTokens::kSpaceXs);
        titleRow->addWidget(titleLabel);
        titleTrailing->setParent(tile);
        titleRow->addWidget(titleTrailing);
        // The stretch keeps the trailing widget right next to the title instead of at the far
        // edge.
        titleRow->addStretch(1);
        texts->addLayout(titleRow);
    } else {
        texts->addWidget(titleLabel);
    }
    detail = new QLabel(tile);
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    detail->setFont(t.textStyle(TextRole::BodySmall).font(detail->font()));
    setTextColor(detail, t.textSecondary());
    detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(detail);
    // The texts take all the width the preview leaves, which gives the wrapping detail line its
    // room.
    row->addLayout(texts, 1);
    return row;
}

} // namespace

// One kind in the wide list: its standard's preview and description.
class HighlightKindTile final : public ContentButton {
public:
    HighlightKindTile(HighlightKind kind, QWidget *parent) : ContentButton(parent), m_kind(kind)
    {
        setObjectName(QStringLiteral("highlight-kind-") + kindKey(kind));
        setCheckable(true);
        setAttribute(Qt::WA_StyledBackground);
        // The built-in standard is only a placeholder that gives the row its cell; show() puts in
        // the working copy's rule.
        m_cell = new HighlightPreviewCell(builtInHighlightRules().standardOf(kind), sampleCode(kind));
        m_row = tileRow(this, m_cell, enumLabel(kind), m_title, m_detail);
        const DesignTokens &t = DesignTokens::of(this);
        // Own sheet: a tile of a list, a line below and its own fill while chosen.
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-bottom: 1px solid %2;"
                                     " border-radius: 0; text-align: left; padding: 0; }"
                                     "QPushButton:checked { background: %3; }")
                          .arg(t.canvas().name(), t.divider().name(), t.panels().optionSelectedFill.name()));
    }

    [[nodiscard]] HighlightKind kind() const { return m_kind; }

    // Brings the tile in line with the state. A preview cell cannot change its rule, so each call
    // swaps in a new one at the same place in the row. This overload hides QWidget::show() for
    // callers that hold a HighlightKindTile.
    void show(const HighlightRuleDto &standard, qsizetype exceptions, bool selected)
    {
        auto *cell = new HighlightPreviewCell(standard, sampleCode(m_kind));
        // tileRow set this on the first cell only, so each replacement needs it again.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        delete m_row->replaceWidget(m_cell, cell); // the old widget's layout item is ours to delete
        cell->setParent(this);
        cell->show();
        m_cell->deleteLater();
        m_cell = cell;
        QString text = describeHighlight(standard);
        if (exceptions > 0)
            text += QStringLiteral(" · ") + exceptionCountText(exceptions);
        m_detail->setText(text);
        setChecked(selected);
        setAccessibleName(enumLabel(m_kind) + QStringLiteral(": ") + text);
    }

    [[nodiscard]] QString detailText() const { return m_detail->text(); }

private:
    HighlightKind m_kind;
    QHBoxLayout *m_row = nullptr;
    HighlightPreviewCell *m_cell = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
};

// --- The state

QList<HighlightRuleDto> HighlightsSectionState::workingCopyOf(const HighlightRules &rules)
{
    QList<HighlightRuleDto> out;
    // Builds a normalised list: for each kind one standard, directly followed by its exceptions.
    // Other methods may therefore count on a standard for every listed kind after loading, even if
    // the rules passed in lack one.
    for (HighlightKind kind : kKinds) {
        // standardOf takes the first standard of the kind, else the built-in one.
        out.push_back(rules.standardOf(kind));
        out.append(rules.exceptionsOf(kind));
    }
    return out;
}

bool HighlightsSectionState::load(const HighlightRules &rules)
{
    // Only the first call has an effect. Later data must not overwrite edits, so false tells the
    // caller that nothing was taken.
    if (workingCopy)
        return false;
    workingCopy = workingCopyOf(rules);
    return true;
}

// Returns the working copy's rule without a shift type. The built-in one serves before loading or
// if the copy has none, so callers always get a usable rule.
HighlightRuleDto HighlightsSectionState::standardOf(HighlightKind of) const
{
    if (workingCopy) {
        for (const HighlightRuleDto &rule : *workingCopy) {
            if (rule.kind == of && !rule.shiftTypeId)
                return rule;
        }
    }
    return builtInHighlightRules().standardOf(of);
}

QList<HighlightRuleDto> HighlightsSectionState::exceptionsOf(HighlightKind of) const
{
    QList<HighlightRuleDto> out;
    if (workingCopy) {
        for (const HighlightRuleDto &rule : *workingCopy) {
            if (rule.kind == of && rule.shiftTypeId)
                out.push_back(rule);
        }
    }
    return out;
}

// Looks for the exception of the selected shift type and falls back to the kind's standard, both
// when nothing is selected and when the selected type has no exception of this kind.
HighlightRuleDto HighlightsSectionState::currentRule() const
{
    if (shiftTypeId) {
        for (const HighlightRuleDto &rule : exceptionsOf(kind)) {
            if (rule.shiftTypeId == shiftTypeId)
                return rule;
        }
    }
    return standardOf(kind);
}

// The target is cleared as well, because an exception selected under the old kind need not exist
// under the new one.
void HighlightsSectionState::selectKind(HighlightKind to)
{
    kind = to;
    shiftTypeId.reset();
}

void HighlightsSectionState::selectTarget(std::optional<qint64> id)
{
    shiftTypeId = id;
}

// Applies a change of look to the rule that currentRule() returns, replacing it at its place so
// that the order of the list stays. Does nothing before the rules are loaded.
void HighlightsSectionState::update(const HighlightRuleDto::Changes &changes)
{
    if (!workingCopy)
        return;
    const HighlightRuleDto current = currentRule();
    // A change of the rule's look only: kind and shift type stay.
    HighlightRuleDto::Changes look = changes;
    look.shiftTypeId.reset();
    look.shiftTypeCode.reset();
    const HighlightRuleDto changed = current.copyWith(look);
    QList<HighlightRuleDto> next = *workingCopy;
    // Kind and shift type together identify a rule; the same shift type may have an exception
    // under several kinds.
    const auto same = std::find_if(next.begin(), next.end(), [&](const HighlightRuleDto &rule) {
        return rule.kind == current.kind && rule.shiftTypeId == current.shiftTypeId;
    });
    if (same != next.end())
        *same = changed;
    else
        next.push_back(changed);
    workingCopy = std::move(next);
    dirty = true;
}

// Selects the type's exception, creating it first if there is none. For a type that already has
// one, only the selection moves and dirty stays as it was.
void HighlightsSectionState::addException(const ShiftTypeDto &type)
{
    if (!workingCopy)
        return;
    const QList<HighlightRuleDto> existing = exceptionsOf(kind);
    const bool present = std::any_of(existing.begin(), existing.end(),
                                     [&](const HighlightRuleDto &rule) { return rule.shiftTypeId == type.id; });
    if (!present) {
        HighlightRuleDto::Changes target;
        target.shiftTypeId = std::optional<qint64>(type.id);
        target.shiftTypeCode = std::optional<QString>(type.code);
        // The new exception starts with the look of the current standard, so at first nothing
        // changes in the plan's look. It goes to the end of the whole list, not behind its kind,
        // which does no harm as exceptionsOf filters by kind.
        workingCopy->push_back(standardOf(kind).copyWith(target));
        dirty = true;
    }
    shiftTypeId = type.id;
}

void HighlightsSectionState::removeException()
{
    if (!workingCopy || !shiftTypeId)
        return;
    // Must run before the selection is cleared, since the condition reads shiftTypeId. Exceptions
    // of the same shift type under other kinds stay.
    workingCopy->removeIf([this](const HighlightRuleDto &rule) {
        return rule.kind == kind && rule.shiftTypeId == shiftTypeId;
    });
    shiftTypeId.reset();
    dirty = true;
}

// Puts the built-in standard in place of the kind's own and drops its exceptions; other kinds keep
// their rules and order. With kind A selected, [A standard, A exception, B standard, B exception]
// becomes [A built-in, B standard, B exception]. The result is still unsaved.
void HighlightsSectionState::resetKind()
{
    if (!workingCopy)
        return;
    const HighlightRuleDto builtIn = builtInHighlightRules().standardOf(kind);
    QList<HighlightRuleDto> next;
    bool placed = false;
    for (const HighlightRuleDto &rule : *workingCopy) {
        if (rule.kind != kind) {
            next.push_back(rule);
        } else if (!rule.shiftTypeId && !placed) {
            next.push_back(builtIn);
            placed = true;
        }
    }
    // Without a standard in the copy there was no place to take over, so the built-in one goes to
    // the end.
    if (!placed)
        next.push_back(builtIn);
    workingCopy = std::move(next);
    shiftTypeId.reset();
    dirty = true;
}

void HighlightsSectionState::saved(const HighlightRules &reply)
{
    // The reply replaces the copy, which also puts exceptions appended since loading back behind
    // their kind's standard.
    workingCopy = workingCopyOf(reply);
    dirty = false;
    // An exception the server did not keep can no longer be selected.
    if (shiftTypeId) {
        const QList<HighlightRuleDto> exceptions = exceptionsOf(kind);
        const bool kept = std::any_of(exceptions.begin(), exceptions.end(),
                                      [this](const HighlightRuleDto &rule) { return rule.shiftTypeId == shiftTypeId; });
        if (!kept)
            shiftTypeId.reset();
    }
}

// --- The section

HighlightEditor *HighlightsSection::editor() const
{
    return m_editor;
}

// The DraftSave callback copies its saving flag into the state by way of change(), so the editor
// is refreshed when saving starts or ends. It reads m_save and may therefore run only after that
// member is set.
HighlightsSection::HighlightsSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId),
      m_save(new DraftSave(this, [this] {
          change([saving = m_save->isSaving()](HighlightsSectionState &s) { s.saving = saving; });
      }))
{
    setObjectName(QStringLiteral("highlights-section"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // The retry does nothing once the scope is gone, as the QPointer is then null.
    QPointer<ProviderScope> scopeGuard(&scope);
    // This view is only for loading and failure. Data never reaches it, because the watcher below
    // switches to the section first, so the builder needs no real content.
    auto *loading = new AsyncValueView<HighlightRules>(
        [](const HighlightRules &, QWidget *current) -> QWidget * { return current ? current : new QWidget; },
        [scopeGuard, stationId] {
            if (scopeGuard)
                scopeGuard->invalidate(adminHighlightsProvider(stationId));
        },
        this);
    loading->setObjectName(QStringLiteral("highlights-loading"));
    loading->setLoadingLabel(QStringLiteral("Hervorhebungen werden geladen …"));
    m_loading = loading;
    m_layout->addWidget(loading);

    // Only the first data builds the working copy; a failure stays on screen
    // with its retry, so the built-in set never replaces the station's rules.
    watchProvider(this, scope, adminHighlightsProvider(stationId), [this, loading](const AsyncValue<HighlightRules> &value) {
        // Guards two things: later provider data cannot overwrite edits, and the captured loading
        // view, which showSection() has deleted, is not touched again.
        if (m_state.workingCopy)
            return;
        if (value.hasData()) {
            // Loading comes first, since the layout built by showSection() reads its rules from
            // the state.
            m_state.load(value.value());
            showSection();
            return;
        }
        loading->setValue(value);
    });
}

void HighlightsSection::showSection()
{
    if (m_loading) {
        // Hidden at once, because deleteLater() frees the view only when control is back in the
        // event loop.
        m_loading->hide();
        m_loading->deleteLater();
        m_loading = nullptr;
    }
    // Loading or failed shift types are no shift types: no exceptions to add, "HD" in the samples.
    watchProvider(this, m_scope, shiftTypesProvider(m_stationId), [this](const AsyncValue<QList<ShiftTypeDto>> &value) {
        const QList<ShiftTypeDto> types = value.hasData() || value.isRefreshing() ? value.value() : QList<ShiftTypeDto>{};
        m_shiftTypes = types;
        refresh();
    });
    m_split = new SplitBuilder([this](bool wide) { return buildLayout(wide); }, this);
    m_layout->addWidget(m_split);
    m_split->decide();
}

QWidget *HighlightsSection::buildHeader()
{
    return new SectionHeader(kTitle, kSubtitle);
}

// Builds the wide layout's list and records its tiles in m_tiles, from where refreshList() updates
// them. The tiles still show built-in rules when this returns.
QWidget *HighlightsSection::buildKindList()
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("highlight-kinds"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = buildHeader();
    auto *headerBox = new QWidget(list);
    auto *headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    headerLayout->addWidget(header);
    column->addWidget(headerBox);

    for (HighlightKind kind : kKinds) {
        auto *tile = new HighlightKindTile(kind, list);
        // A click toggles a checkable button by itself. The refresh in change() then sets the
        // checked state from the selection, so a second click on the chosen tile does not leave it
        // unchecked.
        connect(tile, &QAbstractButton::clicked, this, [this, kind] {
            change([kind](HighlightsSectionState &s) { s.selectKind(kind); });
        });
        m_tiles.push_back(tile);
        column->addWidget(tile);
    }

    // Rule violations always look the same; shown for comparison, not chosen.
    auto *violation = new QWidget(list);
    violation->setObjectName(QStringLiteral("highlight-violation-tile"));
    violation->setAutoFillBackground(true);
    // The automatic background is painted with the palette's Window colour, so that is the one to
    // replace.
    QPalette fill = violation->palette();
    fill.setColor(QPalette::Window, t.scheme().surfaceContainerLow);
    violation->setPalette(fill);
    auto *lock = iconLabel(Icon::Lock, t.textSecondary(), 14, violation);
    lock->setAccessibleName(QStringLiteral("fest"));
    QLabel *title = nullptr;
    QLabel *detail = nullptr;
    tileRow(violation, new ViolationPreviewCell, QStringLiteral("Regelverstoß"), title, detail, lock);
    detail->setText(QStringLiteral("Fest: rot hinterlegt, Rahmen rot, „!“"));
    column->addWidget(violation);
    column->addStretch(1);
    return verticalScrollArea(list);
}

// The narrow layout's counterpart of the kind list: one row of chips in kKinds order that scrolls
// sideways when it does not fit.
QWidget *HighlightsSection::buildKindChips()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("highlight-kind-chips"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    for (HighlightKind kind : kKinds) {
        auto *chip = new ChoiceChip(enumLabel(kind), strip);
        chip->setObjectName(QStringLiteral("highlight-chip-") + kindKey(kind));
        connect(chip, &QAbstractButton::clicked, this, [this, kind] {
            change([kind](HighlightsSectionState &s) { s.selectKind(kind); });
        });
        m_chips.push_back(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    m_chipScroll = scroll;
    scroll->setObjectName(QStringLiteral("highlight-kind-chips-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll area takes keyboard focus by default; without it, Tab goes straight to the chips.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(strip);
    // Measured after all chips are added. The height leaves room for the horizontal scroll bar,
    // since there is no vertical one to reach chips that it would cut off.
    scroll->setFixedHeight(strip->sizeHint().height() + DesignTokens::kScrollBarThickness + 2);
    return scroll;
}

// Builds all widgets anew for the wide or narrow form. Rules, selection and flags live in m_state
// and so survive the switch.
QWidget *HighlightsSection::buildLayout(bool wide)
{
    // These pointers belong to the previous layout. They are cleared first, and only the list or
    // the chips are filled again; the other stays empty and refreshList() skips it.
    m_tiles.clear();
    m_chips.clear();
    m_chipScroll = nullptr;
    m_editorHost = new QWidget;
    m_editorHost->setObjectName(QStringLiteral("highlight-editor-host"));
    auto *hostLayout = new QVBoxLayout(m_editorHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_editor = buildEditor();
    hostLayout->addWidget(m_editor);

    QWidget *content = nullptr;
    if (wide) {
        content = new MasterDetailRow(buildKindList(), m_editorHost, kMasterWidth);
    } else {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceS);
        auto *top = new QWidget(content);
        auto *topLayout = new QVBoxLayout(top);
        topLayout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, 0);
        topLayout->setSpacing(DesignTokens::kSpaceM);
        topLayout->addWidget(buildHeader());
        topLayout->addWidget(buildKindChips());
        column->addWidget(top);
        column->addWidget(m_editorHost, 1);
    }
    content->setObjectName(wide ? QStringLiteral("highlights-wide") : QStringLiteral("highlights-narrow"));
    // The list alone needs refreshing: buildEditor() has just read the current state.
    refreshList();
    return content;
}

// Creates an editor for the current selection. Its actions do not touch widgets themselves; each
// runs a state step through change(), except save, which starts the request.
HighlightEditor *HighlightsSection::buildEditor()
{
    HighlightEditorActions actions;
    actions.selectTarget = [this](std::optional<qint64> id) {
        change([id](HighlightsSectionState &s) { s.selectTarget(id); });
    };
    actions.addException = [this](const ShiftTypeDto &type) {
        change([type](HighlightsSectionState &s) { s.addException(type); });
    };
    actions.removeException = [this] { change([](HighlightsSectionState &s) { s.removeException(); }); };
    actions.update = [this](const HighlightRuleDto::Changes &changes) {
        change([changes](HighlightsSectionState &s) { s.update(changes); });
    };
    actions.resetKind = [this] { change([](HighlightsSectionState &s) { s.resetKind(); }); };
    actions.save = [this] { save(); };
    // The values follow the field order of HighlightEditorInputs. Dirty and saving are both bool,
    // so swapping them would still compile; refreshEditor() fills the same list and has to be kept
    // in step.
    HighlightEditorInputs inputs{m_state.kind, m_state.currentRule(), m_state.exceptionsOf(m_state.kind), m_shiftTypes,
                                 m_state.shiftTypeId, m_state.dirty, m_state.saving};
    return new HighlightEditor(std::move(inputs), std::move(actions));
}

// The one way to alter the state after loading: runs the step, counts a revision if the rules
// differ and refreshes the widgets. Selecting a kind or setting the saving flag leaves the
// revision alone, so neither keeps save() from taking over the reply.
void HighlightsSection::change(const std::function<void(HighlightsSectionState &)> &step)
{
    // Copying the QList is cheap, as its data is shared until the step writes to it.
    const std::optional<QList<HighlightRuleDto>> before = m_state.workingCopy;
    step(m_state);
    if (m_state.workingCopy != before)
        ++m_revision;
    refresh();
}

void HighlightsSection::refresh()
{
    refreshList();
    refreshEditor();
}

void HighlightsSection::refreshList()
{
    for (HighlightKindTile *tile : std::as_const(m_tiles))
        tile->show(m_state.standardOf(tile->kind()), m_state.exceptionsOf(tile->kind()).size(), tile->kind() == m_state.kind);
    // Chip i stands for kKinds[i], because buildKindChips() adds one chip per kind in that order.
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const bool selected = kKinds.at(std::size_t(i)) == m_state.kind;
        m_chips.at(i)->setChecked(selected);
        if (selected && m_chipScroll)
            m_chipScroll->ensureWidgetVisible(m_chips.at(i), DesignTokens::kSpaceL, 0);
    }
}

void HighlightsSection::refreshEditor()
{
    // The shift types are watched before the layout is built, so a refresh can come while there is
    // no host yet.
    if (!m_editorHost)
        return;
    HighlightEditorInputs inputs{m_state.kind, m_state.currentRule(), m_state.exceptionsOf(m_state.kind), m_shiftTypes,
                                 m_state.shiftTypeId, m_state.dirty, m_state.saving};
    // Going from the standard (no id) to shift type 7 fails this test and gives a new editor;
    // changing the ring of the same rule passes it and updates the editor in place.
    if (m_editor && m_editor->inputs().kind == m_state.kind && m_editor->inputs().shiftTypeId == m_state.shiftTypeId) {
        m_editor->setInputs(std::move(inputs));
        return;
    }
    // Another kind or target: a new editor (the old one may be sending the signal that led here).
    if (m_editor) {
        // Hidden now, so that the old editor does not show beside the new one until it is deleted.
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_editor = buildEditor();
    m_editorHost->layout()->addWidget(m_editor);
}

// Hands DraftSave the steps of one save: a check that there is something unsaved, a snapshot, the
// request, and the handling of success or failure. Editing may go on during the request, which is
// why the snapshot carries a revision.
void HighlightsSection::save()
{
    // What the write and the answer share: the rules sent and the edit they were taken at.
    struct Pending {
        // Held here so that the commands object lives until the request has been answered.
        std::shared_ptr<AdminCommands> commands;
        QList<HighlightRuleDto> rules;
        quint64 revision = 0;
        HighlightRules reply;
    };
    const auto pending = std::make_shared<Pending>();
    const qint64 stationId = m_stationId;
    m_save->run({
        .check = [this] { return m_state.workingCopy && m_state.dirty; },
        .begin = [this, pending] {
            pending->commands = m_scope.read(adminCommandsProvider);
            // Rules and revision are taken together; a change between the two would make the
            // comparison after the reply meaningless.
            pending->rules = *m_state.workingCopy;
            pending->revision = m_revision;
        },
        .write = [pending, stationId]() -> QCoro::Task<bool> {
            // Works on the snapshot and the station id without using the section. The rules are
            // moved out, so pending->rules must not be read after this.
            pending->reply = co_await pending->commands->saveHighlights(stationId, std::move(pending->rules));
            co_return true;
        },
        .saved = [this, pending] {
            // Edits made while the request ran are newer than the reply: they stay, still unsaved.
            if (m_revision == pending->revision)
                change([&reply = pending->reply](HighlightsSectionState &s) { s.saved(reply); });
            // The message appears even if newer edits remain, since the rules that were sent have
            // been stored.
            return QStringLiteral("Hervorhebungen gespeichert.");
        },
        .failed = [this](std::exception_ptr failure) {
            // Only the message is shown here; working copy and dirty flag stay, so the same edits
            // can be saved again.
            showErrorMessage(this, describeError(failure, summaryAndFieldErrorTexts));
        },
    });
}
