/*
 * Turns the selected target into the widgets beside the roster. setTarget and setPlan feed
 * PlanDetailPanel, whose rebuild swaps its content for the view of that target, or for the guide
 * when there is none. A move between cells first tries CellPanel::showCell, which refills the
 * present widgets and falls back to a rebuild when it refuses. CellPanel reads the held plan
 * itself, builds a frame from it and lets fill write the parts that depend on the cell. A chosen
 * tab travels back through tabChosen, so that the next CellPanel opens on it.
 */
#include "features/plan/widgets/plan_detail_panel.h"

#include "core/format/formatters.h"
#include "core/models/validation_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/content_button.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/pill.h"
#include "core/widgets/state_views.h"
#include "features/plan/cell_texts.h"
#include "features/plan/held_plan.h"
#include "features/plan/history/cell_history_sheet.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/cell_details.h"
#include "features/plan/widgets/day_details.h"
#include "features/plan/widgets/neighbour_days.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/roster/roster_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kInset = 16;

// True for a date anywhere outside the plan's month, not just the day before or after it. The year
// counts too: 05.03.2025 is a neighbour of the plan for March 2026.
bool isNeighbourOf(const PlanKey &key, const QDate &date)
{
    return date.year() != key.month.year() || date.month() != key.month.month();
}

// The key of the plan that holds the date, at the same station: from March 2026, 28.02.2026 gives
// February 2026. A date within the month gives the month's own key back, so callers apply it
// without asking isNeighbourOf first.
PlanKey keyOfDate(const PlanKey &key, const QDate &date)
{
    return PlanKey(key.stationId, YearMonth(date.year(), date.month()));
}

// One tab of the cell panel: label, an optional count pill, a 2 px underline when selected.
class PanelTab final : public ContentButton {
public:
    // The selected state is fixed at construction and decides colour, weight and underline.
    // Choosing another tab therefore means building new tabs, while the count may change on a
    // living one.
    PanelTab(const QString &label, bool selected, std::function<void()> onTap, std::optional<int> count,
             const QString &key, QWidget *parent)
        : ContentButton(parent), m_label(label), m_selected(selected)
    {
        const DesignTokens &t = DesignTokens::of(this);
        setObjectName(key);
        setCheckable(true);
        setChecked(selected);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(38);
        exposeAsSelectable(this, SelectableRole::PageTab);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceM, 0, DesignTokens::kSpaceM, DesignTokens::kSpaceXxs);
        row->setSpacing(DesignTokens::kSpaceXsS);
        row->addStretch(1);
        QLabel *text = detailText(label, 14, selected ? t.panels().tabSelectedText : t.textSecondary(), this,
                                  QStringLiteral("panel-tab-label"), selected ? 600 : 400);
        text->setWordWrap(false);
        // Mouse events pass through the label, and through the pill below, to the button under
        // them, so the whole tab reacts as one surface.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        m_pill = new Pill({.tone = {t.panels().tabCountFill, t.panels().tabCountText, QColor()},
                           .metrics = PillMetrics{.role = TextRole::LabelMedium,
                                                  .fontSize = 12,
                                                  .weight = 600,
                                                  .padX = 6,
                                                  .padY = 0,
                                                  .radius = 8,
                                                  .tabular = true}},
                          this);
        m_pill->setObjectName(QStringLiteral("panel-history-count"));
        m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_pill, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // Must follow the creation of the pill, which setCount uses. It also gives the button its
        // first accessible name; the button has no text of its own, since the label is a child.
        setCount(count);
        connect(this, &QPushButton::clicked, this, [this, onTap = std::move(onTap)] {
            // A checkable button has already toggled itself when clicked arrives. This puts the
            // check back to what the tab shows. It comes before onTap because onTap may have the
            // tab bar replaced.
            setChecked(m_selected);
            if (onTap)
                onTap();
        });
    }

    // No pill while none is known (history loading or failed).
    void setCount(std::optional<int> count)
    {
        // An unknown count and zero are different: nullopt hides the pill, while 0 shows a pill
        // reading "0".
        m_pill->setVisible(count.has_value());
        m_pill->setText(count ? QString::number(*count) : QString());
        // The pill's number is spoken as part of the tab's name: "Verlauf" with 3 becomes
        // "Verlauf, 3 Änderungen". The name is set only when it differs, as setting it notifies
        // assistive tools.
        const QString name = count ? QStringLiteral("%1, %2 Änderungen").arg(m_label, QString::number(*count)) : m_label;
        if (accessibleName() != name)
            setAccessibleName(name);
    }

protected:
    // The base painting is not called: label and pill draw themselves as children, which leaves
    // the underline. At a height of 38 it fills the pixel rows 36 and 37.
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 2, width(), 2), DesignTokens::of(this).panels().tabUnderline);
    }

private:
    QString m_label;
    // Kept so that a click can restore the checked state; not changed after construction.
    bool m_selected;
    Pill *m_pill = nullptr;
};

// A button whose one-line text is cut with an ellipsis when it gets less than its width.
class ElidedButton final : public QPushButton {
public:
    explicit ElidedButton(QWidget *parent) : QPushButton(parent)
    {
        // Expanding lets the button take the row's spare width, and together with the small
        // minimumSizeHint lets it shrink below its text.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setFullText(const QString &text)
    {
        // Compared with m_full and not with text(), which may hold the cut form. An unchanged
        // label so causes no new layout.
        if (text == m_full)
            return;
        m_full = text;
        // Before its first layout the button has no width of its own to cut to.
        if (isVisible())
            elide();
        else
            setText(m_full);
    }

    // The usual minimum is as wide as the text, so a layout would never give less and nothing
    // would be cut. 48 px lets the button shrink; the height stays that of the style.
    [[nodiscard]] QSize minimumSizeHint() const override { return QSize(48, QPushButton::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const QFontMetrics metrics(font());
        // The whole text has to be back before measuring, since sizeHint goes by the current text.
        // The hint less the text's advance is what the style adds around it: a hint of 150 with a
        // text of 110 gives 40, so a button 120 wide has 80 left for text. A width below the
        // padding counts as 0.
        setText(m_full);
        const int padding = QPushButton::sizeHint().width() - metrics.horizontalAdvance(m_full);
        setText(metrics.elidedText(m_full, Qt::ElideRight, std::max(0, width() - padding)));
    }

    QString m_full;
};

// The guide with nothing selected: what a click does, the keys, the plan's deadline and status.
class PanelGuide final : public QWidget {
public:
    PanelGuide(ProviderScope &scope, PlanKey key, QWidget *parent) : QWidget(parent), m_scope(scope), m_key(key)
    {
        setObjectName(QStringLiteral("panel-guide"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // The plan supplies deadline and status, and the clock decides when the deadline turns
        // overdue, so a change of either builds the body again.
        watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
        watchProvider(this, scope, clockProvider, [this](const ProgramClock &) { rebuild(); }, false);
        rebuild();
    }

private:
    void rebuild()
    {
        // Deleted at once and not later: rebuild is called by the constructor and the two watches,
        // not from a widget inside the body. On the first call the pointer is null and nothing
        // happens.
        delete m_body;
        const DesignTokens &t = DesignTokens::of(this);
        m_body = new QWidget(this);
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceS);
        column->addWidget(new PanelHeading(QStringLiteral("Ausgewählt"), QStringLiteral("Keine Zelle gewählt"), {}, m_body));
        column->addWidget(detailText(QStringLiteral("Zelle anklicken, um Dienst und Prüfergebnis zu sehen. Ein zweiter "
                                                    "Klick oder „Dienst ändern“ öffnet den Editor."),
                                     13, t.textPrimary(), m_body));
        column->addWidget(detailText(QStringLiteral("Die grauen Randspalten zeigen den letzten Tag des Vormonats und den "
                                                    "ersten des Folgemonats – nur zur Ansicht."),
                                     12, t.textSecondary(), m_body));
        column->addWidget(new DetailSectionTitle(QStringLiteral("Tastatur"), m_body));
        static const QList<std::pair<QString, QString>> kKeys{
            {QStringLiteral("Pfeiltasten"), QStringLiteral("Auswahl bewegen (Tage des Monats)")},
            {QStringLiteral("Kürzel + Enter"), QStringLiteral("Dienst setzen, z. B. „ND“ + Enter")},
            {QStringLiteral("7-13 + Enter"), QStringLiteral("Eigene Zeit ohne Dienstart, z. B. „07:00-13:00“ + Enter")},
            {QStringLiteral("Enter"), QStringLiteral("Editor öffnen")},
            {QStringLiteral("Entf"), QStringLiteral("Dienst löschen")},
            {QStringLiteral("Esc"), QStringLiteral("Auswahl aufheben")},
        };
        // Painted caps: a style sheet each would polish six labels on every build.
        const PillTone keyCap{.fill = t.panels().keyCapFill, .text = t.textPrimary(), .border = t.panels().keyCapBorder};
        PillMetrics keyCapMetrics = pillMetrics(PillStyle::Badge);
        keyCapMetrics.weight = 500;
        keyCapMetrics.padX = 7;  // 6 inside the 1 px border
        keyCapMetrics.padY = 2;
        keyCapMetrics.radius = 4;
        for (const auto &[keyText, description] : kKeys) {
            auto *row = new QHBoxLayout;
            row->setSpacing(DesignTokens::kSpaceS);
            auto *cap = new Pill({.text = keyText, .tone = keyCap, .style = PillStyle::Badge, .metrics = keyCapMetrics},
                                 m_body);
            cap->setObjectName(QStringLiteral("guide-key"));
            row->addWidget(cap, 0, Qt::AlignTop);
            row->addWidget(detailText(description, 12, t.textSecondary(), m_body), 1);
            column->addLayout(row);
        }
        // The section needs a held plan with a deadline or a status time; otherwise its title
        // would stand above nothing.
        if (const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
            plan && (plan->deadline() || plan->statusChangedAt())) {
            column->addWidget(new DetailSectionTitle(QStringLiteral("Plan"), m_body));
            if (const std::optional<QDate> &deadline = plan->deadline()) {
                // Today comes from the program's clock. A plan whose status is neither Writing nor
                // InReview keeps the plain line even when its deadline has passed.
                if (isDeadlineOverdue(*plan, programNow(m_scope).date()))
                    column->addWidget(detailText(QStringLiteral("Planungsfrist (R09) überschritten: Freigabe bis ")
                                                     + formatDate(*deadline),
                                                 13, t.panels().overdueText, m_body, QStringLiteral("guide-deadline"), 600));
                else
                    column->addWidget(detailText(QStringLiteral("Freigabe bis %1 (R09)").arg(formatDate(*deadline)), 12,
                                                 t.textSecondary(), m_body, QStringLiteral("guide-deadline")));
            }
            if (const std::optional<QDateTime> &changed = plan->statusChangedAt()) {
                QString line = QStringLiteral("Status seit ") + formatTimestamp(*changed);
                // Who changed the status may be unknown; the line then ends with the time.
                if (plan->statusChangedBy())
                    line += QStringLiteral(" · ") + plan->statusChangedBy()->displayName;
                column->addWidget(detailText(line, 12, t.textSecondary(), m_body, QStringLiteral("guide-status")));
            }
        }
        // Releasing despite a finding is the lead's.
        if (const std::optional<Session> session = m_scope.read(sessionProvider);
            session && session->canAdministerStation()) {
            column->addSpacing(DesignTokens::kSpaceS);
            column->addWidget(new PanelNote(QStringLiteral("Regeln warnen – Freigabe trotz Verstoß braucht eine Begründung."),
                                            m_body));
        }
        m_column->addWidget(m_body);
    }

    ProviderScope &m_scope;
    PlanKey m_key;
    QVBoxLayout *m_column;
    // A QPointer turns null when the body is deleted, so rebuild can delete through it without
    // resetting it first.
    QPointer<QWidget> m_body;
};

} // namespace

// The deadline's own day is still in time: with a deadline of 05.03. the plan is not overdue on
// 05.03. but is on 06.03. A plan without deadline is never overdue.
bool isDeadlineOverdue(const MonthPlanDto &plan, const QDate &today)
{
    const bool open = plan.status() == PlanStatus::Writing || plan.status() == PlanStatus::InReview;
    return open && plan.deadline() && today > *plan.deadline();
}

// -- PlanDetailPanel -----------------------------------------------------------

PlanDetailPanel::PlanDetailPanel(ProviderScope &scope, PlanKey key, std::function<void()> onClose,
                                 EditActionFor editActionFor, OpenMonth openMonth, QWidget *parent)
    : QFrame(parent),
      m_scope(scope),
      m_key(key),
      m_onClose(std::move(onClose)),
      m_editActionFor(std::move(editActionFor)),
      m_openMonth(std::move(openMonth))
{
    setObjectName(QStringLiteral("plan-detail-panel"));
    setAccessibleName(QStringLiteral("Ausgewählte Zelle"));
    m_column = new QVBoxLayout(this);
    // Leaves the width of the card's line free on each side, so the children don't cover the
    // border drawn in paintEvent.
    m_column->setContentsMargins(DesignTokens::kLineWidth, DesignTokens::kLineWidth, DesignTokens::kLineWidth,
                                 DesignTokens::kLineWidth);
    m_column->setSpacing(0);
    rebuild();
}

void PlanDetailPanel::setTarget(std::optional<DetailTarget> target)
{
    // The same target again changes nothing, which keeps the widgets and their scroll position.
    if (target == m_target)
        return;
    // The chosen tab goes from cell to cell; anything else starts the next cell on its details.
    if (!target || !std::holds_alternative<CellTarget>(*target))
        m_tab = CellPanelTab::Details;
    // Stored before anything is shown, since rebuild picks the view from m_target.
    m_target = std::move(target);
    // A move from cell to cell keeps the panel's widgets where it can.
    if (const auto *cell = m_target ? std::get_if<CellTarget>(&*m_target) : nullptr) {
        // The cast gives null when the guide or another scrolled view is shown, and the way then
        // leads to rebuild. When showCell refuses, the actions moved into it are lost; rebuild
        // asks cellActions for new ones.
        if (auto *panel = qobject_cast<CellPanel *>(m_content)) {
            CellActions actions = cellActions(cell->cell);
            if (panel->showCell(keyOfDate(m_key, cell->cell.date), cell->cell, std::move(actions.edit),
                                std::move(actions.openMonth)))
                return;
        }
    }
    rebuild();
}

void PlanDetailPanel::setPlan(MonthPlanPtr plan)
{
    // Compares the pointers, not the contents: a new plan object counts as a change even if it
    // says the same. m_plan serves this comparison; the views read the held plan through the
    // scope.
    if (plan == m_plan)
        return;
    m_plan = std::move(plan);
    // Whether a cell may be edited follows the plan (writing limits, status);
    // the other views follow the held plan themselves.
    if (m_target && std::holds_alternative<CellTarget>(*m_target))
        rebuild();
}

void PlanDetailPanel::paintEvent(QPaintEvent *event)
{
    // Half a pixel inwards on each side, so a 1 px line centred on the edge covers whole pixels:
    // at a width of 300 the edges lie at 0.5 and 299.5, and the line fills the columns 0 and 299.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A key move repaints the inside only (title, body, footer).
    DesignTokens::of().cardDecoration().paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), event->region());
}

// At most one of the two actions is set. A neighbour's cell gets openMonth and no edit, so it
// can't be edited from here. A cell of the month gets what m_editActionFor returns, which may be
// empty.
PlanDetailPanel::CellActions PlanDetailPanel::cellActions(const CellRef &ref) const
{
    CellActions actions;
    if (isNeighbourOf(m_key, ref.date)) {
        // Captures copies and not the panel, so the action holds its own callback and cell. It is
        // set even when no callback was given, and then does nothing.
        actions.openMonth = [openMonth = m_openMonth, ref] {
            if (openMonth)
                openMonth(ref.date, ref.userId);
        };
    } else if (m_editActionFor) {
        actions.edit = m_editActionFor(ref);
    }
    return actions;
}

QWidget *PlanDetailPanel::scrolled(QWidget *content)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    column->addWidget(content);
    // Takes the spare height, so short content stays at the top instead of being spread over the
    // panel.
    column->addStretch(1);
    QScrollArea *scroll = verticalScrollArea(holder, this);
    scroll->setObjectName(QStringLiteral("plan-detail-scroll"));
    // Neither viewport nor holder fills its background, so the card painted by the panel shows
    // through. The holder's fill is switched off after it went into the scroll area because
    // QScrollArea::setWidget switches it on.
    scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    return scroll;
}

void PlanDetailPanel::rebuild()
{
    if (m_content) {
        // Later: the tap that changed the target may come from inside it.
        m_column->removeWidget(m_content);
        // Until the event loop deletes it the old content still exists, and hiding it keeps it
        // from showing beside the new one.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    ProviderScope &scope = m_scope;
    const OpenMonth openMonth = m_openMonth;
    if (!m_target) {
        m_content = scrolled(new PanelGuide(scope, m_key, nullptr));
    } else if (const auto *cell = std::get_if<CellTarget>(&*m_target)) {
        const CellRef ref = cell->cell;
        CellActions actions = cellActions(ref);
        // Not wrapped by scrolled: CellPanel scrolls just its middle, so heading, tabs and footer
        // stay in view. For a neighbour's cell the key is that of the other month.
        auto *panel = new CellPanel(scope, keyOfDate(m_key, ref.date), ref, std::move(actions.edit),
                                    std::move(actions.openMonth), m_tab, this);
        // The panel remembers the tab because a CellPanel lives only until the next rebuild, for
        // example when a new plan arrives.
        connect(panel, &CellPanel::tabChosen, this, [this](CellPanelTab tab) { m_tab = tab; });
        m_content = panel;
    } else if (const auto *day = std::get_if<DayTarget>(&*m_target)) {
        const QDate date = day->date;
        std::function<void()> open;
        // Just a day outside the month gets an action that opens its month; for a day of the plan
        // the function stays empty. No user is passed, as a day belongs to nobody.
        if (isNeighbourOf(m_key, date)) {
            open = [openMonth, date] {
                if (openMonth)
                    openMonth(date, std::nullopt);
            };
        }
        m_content = scrolled(new DayDetailsView(scope, keyOfDate(m_key, date), date, m_onClose, std::move(open)));
    } else if (const auto *missing = std::get_if<NoPlanTarget>(&*m_target)) {
        const QDate date = missing->date;
        m_content = scrolled(new NeighbourNoPlanView(
            date,
            [openMonth, date] {
                if (openMonth)
                    openMonth(date, std::nullopt);
            },
            m_onClose));
    } else if (const auto *row = std::get_if<RowTarget>(&*m_target)) {
        m_content = scrolled(new EmployeeMonthDetails(scope, m_key, row->userId, m_onClose));
    }
    if (m_content)
        m_column->addWidget(m_content);
    updateGeometry();
}

// -- CellPanel -------------------------------------------------------------------

CellPanel::CellPanel(ProviderScope &scope, PlanKey key, CellRef cell, std::function<void()> edit,
                     std::function<void()> openMonth, CellPanelTab tab, QWidget *parent)
    : QWidget(parent),
      m_scope(scope),
      m_key(key),
      m_cell(cell),
      m_edit(std::move(edit)),
      m_openMonth(std::move(openMonth)),
      m_tab(tab)
{
    setObjectName(QStringLiteral("panel-cell"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The watch is tied to this key for the panel's life, which is why showCell turns down a cell
    // of another month.
    watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    watchProvider(this, scope, planShowsHistoryProvider, [this](const bool &) { rebuild(); }, false);
    rebuild();
}

// m_tab keeps the user's choice while the history is not offered, so the chosen tab returns once
// it is offered again.
CellPanelTab CellPanel::shownTab() const
{
    return m_scope.read(planShowsHistoryProvider) ? m_tab : CellPanelTab::Details;
}

bool CellPanel::showCell(const PlanKey &key, CellRef cell, std::function<void()> edit, std::function<void()> openMonth)
{
    // What counts is whether each action exists, not what it does: that decides which footer
    // buttons there are and how they are laid out. The check comes before any assignment, so a
    // refusal leaves the shown cell and its actions as they were.
    if (key != m_key || bool(edit) != bool(m_edit) || bool(openMonth) != bool(m_openMonth))
        return false;
    m_cell = cell;
    m_edit = std::move(edit);
    m_openMonth = std::move(openMonth);
    if (!m_heading)
        return true;  // loading: the plan's arrival builds the body for this cell
    // Without a held plan the cell is still stored, and the rebuild on the next plan shows it.
    if (const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key))) {
        fill(*plan);
        // The scroll area is kept from cell to cell, so the position of the previous cell would
        // otherwise carry over.
        m_scroll->verticalScrollBar()->setValue(0);
    }
    return true;
}

void CellPanel::rebuild()
{
    retireBody(m_column, m_body);
    // These point into the body just retired. Elsewhere null has a meaning: showCell takes a
    // missing heading for loading, and fill skips tab and button that are null. A stale
    // m_countWatch would be deleted by fill although it belongs to the old tab.
    m_heading = nullptr;
    m_historyTab = nullptr;
    m_countWatch = nullptr;
    m_scroll = nullptr;
    m_holderColumn = nullptr;
    m_content = nullptr;
    m_editButton = nullptr;
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    if (!plan) {
        m_body = new QWidget(this);
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(kInset, kInset, kInset, kInset);
        column->addWidget(new LoadingView(QString(), SkeletonVariant::Cards, 1, m_body));
        column->addStretch(1);
        m_column->addWidget(m_body);
        return;
    }
    const bool history = m_scope.read(planShowsHistoryProvider);
    const CellPanelTab tab = history ? m_tab : CellPanelTab::Details;

    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *heading = new QWidget(m_body);
    auto *headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(kInset, kInset, kInset, history ? DesignTokens::kSpaceXs : DesignTokens::kSpaceM);
    // Built without texts, which fill sets. This way a new body and a move to another cell take
    // the same path.
    m_heading = new PanelHeading(QString(), QString(), {}, heading);
    headingColumn->addWidget(m_heading);
    column->addWidget(heading);

    if (history)
        column->addWidget(tabBar(tab));
    column->addWidget(detailDivider(m_body));

    auto *holder = new QWidget;
    m_holderColumn = new QVBoxLayout(holder);
    m_holderColumn->setContentsMargins(kInset, kInset, kInset, kInset);
    // The stretch goes in first; fill later inserts the content at index 0, above it.
    m_holderColumn->addStretch(1);
    m_scroll = verticalScrollArea(holder, m_body);
    m_scroll->viewport()->setAutoFillBackground(false);
    holder->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // The whole month's history is offered for cells of the plan's own month; a neighbour's cell
    // has the button that opens its month instead. With none of the three there is neither divider
    // nor footer.
    const bool monthHistory = history && !m_openMonth;
    if (m_openMonth || m_edit || monthHistory) {
        column->addWidget(detailDivider(m_body));
        column->addWidget(footer(monthHistory));
    }
    // Comes after heading, tabs, scroll area and footer are made, because fill writes into them.
    fill(*plan);
    m_column->addWidget(m_body);
}

// "Details" and "Verlauf"; a tab chosen builds the panel again.
QWidget *CellPanel::tabBar(CellPanelTab tab)
{
    auto *bar = new QWidget(m_body);
    bar->setObjectName(QStringLiteral("panel-tabs"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(kInset - 4, 0, kInset - 4, 0);
    row->setSpacing(DesignTokens::kSpaceXs);
    QPointer<CellPanel> self(this);
    // Returns the click handler of one tab. A tap on the tab already chosen does nothing, so it
    // costs neither a rebuild nor the scroll position.
    const auto choose = [self](CellPanelTab chosen) {
        return [self, chosen] {
            if (!self || self->m_tab == chosen)
                return;
            // Set before rebuild, which reads it to pick the tab. The rebuild comes last since it
            // retires the very tab whose click is being handled.
            self->m_tab = chosen;
            emit self->tabChosen(chosen);
            self->rebuild();
        };
    };
    row->addWidget(new PanelTab(QStringLiteral("Details"), tab == CellPanelTab::Details,
                                choose(CellPanelTab::Details), std::nullopt, QStringLiteral("panel-tab-details"), bar),
                   1);
    // Kept in a member because its count arrives later, from fill.
    m_historyTab = new PanelTab(QStringLiteral("Verlauf"), tab == CellPanelTab::History,
                                choose(CellPanelTab::History), std::nullopt, QStringLiteral("panel-tab-history"), bar);
    row->addWidget(m_historyTab, 1);
    return bar;
}

// The shown cell's actions: its month's plan, the editor, and the whole month's history.
QWidget *CellPanel::footer(bool monthHistory)
{
    auto *footer = new QWidget(m_body);
    footer->setObjectName(QStringLiteral("panel-footer"));
    // The panel is too narrow for both of the editor's buttons side by side.
    const bool stacked = !m_openMonth && m_edit && monthHistory;
    // The buttons stand one above the other when the cell can be edited and the month's history is
    // offered; in the other cases they share a row.
    auto *row = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, footer);
    row->setContentsMargins(kInset, DesignTokens::kSpaceM, kInset, DesignTokens::kSpaceM);
    row->setSpacing(DesignTokens::kSpaceS);
    // The actions are the shown cell's: showCell replaces them.
    if (m_openMonth) {
        auto *open = new OpenMonthButton(m_cell.date, [this] {
            // Read at the click, so the action is that of the cell shown then. It runs from a copy
            // because it may change the selection, and showCell would then replace the member
            // while its function is still running.
            if (const std::function<void()> run = m_openMonth)
                run();
        }, false, footer);
        open->setObjectName(QStringLiteral("panel-open-month"));
        row->addWidget(open, 1);
    } else if (m_edit) {
        // Has no text yet; fill chooses it by whether the cell has an assignment.
        m_editButton = new ElidedButton(footer);
        m_editButton->setObjectName(QStringLiteral("panel-edit"));
        setThemeVariant(m_editButton, ThemeVariant::FilledButton);
        connect(m_editButton, &QPushButton::clicked, this, [this] {
            if (const std::function<void()> run = m_edit)
                run();
        });
        row->addWidget(m_editButton, 1);
    } else {
        // Reached only when the month history is the footer's one button, which the stretch pushes
        // to the right.
        row->addStretch(1);
    }
    if (monthHistory) {
        auto *month = new QPushButton(QStringLiteral("Ganzer Monat"), footer);
        month->setObjectName(QStringLiteral("panel-month-history"));
        month->setSizePolicy(stacked ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        QPointer<ProviderScope> scope(&m_scope);
        // A copy is enough here: showCell accepts no other key, so the month stays the same for
        // the panel's life.
        const PlanKey key = m_key;
        connect(month, &QPushButton::clicked, this, [scope, key] {
            if (scope)
                openPlanHistory(*scope, key);
        });
        row->addWidget(month);
    }
    return footer;
}

void CellPanel::fill(const MonthPlanDto &plan)
{
    const CalendarDayDto day = planDay(&plan, m_cell.date);
    // Null when the plan doesn't list the user; the title then says "Mitarbeiter" in place of a
    // name.
    const PlanEmployeeDto *person = plan.employeeById(m_cell.userId);
    QStringList eyebrow{QStringLiteral("Ausgewählt")};
    if (m_openMonth)
        eyebrow.append(formatYearMonth(m_key.month));
    if (day.holiday && !day.holiday->isEmpty())
        eyebrow.append(*day.holiday);
    m_heading->setTexts(eyebrow.join(QStringLiteral(" · ")),
                        cellTitle(person ? person->displayName : QStringLiteral("Mitarbeiter"), m_cell.date));

    if (m_historyTab) {
        // The count follows this cell's history only.
        delete m_countWatch;
        // Owner of the watch for one cell. Deleting the old one above ends the previous cell's
        // watch, whose late counts would otherwise appear on this tab. As a child of the tab it
        // also goes when the tab does.
        m_countWatch = new QObject(m_historyTab);
        auto *historyTab = static_cast<PanelTab *>(m_historyTab);
        QPointer<PanelTab> guardTab(historyTab);
        // The returned count is shown at once; later ones come through the callback, which checks
        // that the tab still exists.
        historyTab->setCount(watchCellHistoryCount(m_countWatch, m_scope, plan, m_cell, [guardTab](std::optional<int> count) {
            if (guardTab)
                guardTab->setCount(count);
        }));
    }

    // A details view is moved to the new cell in place. It can't be a leftover from the other tab,
    // since a change of tab goes through rebuild, which clears m_content. A timeline belongs to
    // one cell and is built anew.
    if (auto *details = qobject_cast<CellDetailsView *>(m_content)) {
        details->setCell(m_cell);
    } else {
        QWidget *content = nullptr;
        if (shownTab() == CellPanelTab::History) {
            content = new EntryHistoryTimeline(m_scope, m_key, m_cell, HistoryTimelineVariant::Panel);
            content->setObjectName(QStringLiteral("panel-history"));
        } else {
            content = new CellDetailsView(m_scope, m_cell, m_key.stationId, bool(m_openMonth));
        }
        // Set here when a timeline of the previous cell is being replaced; after a rebuild it is
        // null.
        if (m_content) {
            m_holderColumn->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_holderColumn->insertWidget(0, content);
        m_content = content;
    }

    if (m_editButton) {
        const QString label = plan.assignmentFor(m_cell.userId, m_cell.date) ? QStringLiteral("Dienst ändern")
                                                                             : QStringLiteral("Dienst eintragen");
        // The cast holds because footer puts nothing but an ElidedButton into m_editButton. The
        // accessible name gets the whole label, even when the visible text is cut.
        static_cast<ElidedButton *>(m_editButton)->setFullText(label);
        m_editButton->setAccessibleName(label);
    }
}
