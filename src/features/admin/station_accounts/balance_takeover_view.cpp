/*
 * Lets an administrator type new balances, or changes to them, into a grid of people by active
 * account type and books them for a key date after a confirmation. Each edit goes through
 * cellEdited, which spreads a pasted table over several cells or refreshes the one cell and the
 * summary. The cell looks, the summary and the submitted list all rest on takeoverTarget, so tint,
 * count and booking follow the same arithmetic. Pressing submit evaluates the grid, asks through
 * confirmTakeover, sends the items and then closes the surrounding page. The coroutines check
 * through a QPointer that the view still exists before they touch it again.
 */
#include "features/admin/station_accounts/balance_takeover_view.h"

#include "core/format/formatters.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/raw_paste_line_edit.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/overview/clamped_label.h"
#include "features/admin/station_accounts/station_account_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 22;
constexpr int kHeaderHeight = 56;
constexpr int kConfirmWidth = 560;
constexpr int kDifferenceWidth = 90;
constexpr int kConfirmListHeight = 320;
// Pen width for invalid, changed and focused cells; the others are drawn with a pen of 1.
constexpr qreal kCellBorder = 1.5;

const QString kInvalidNote = u"Format: 12:30 oder 12,5"_s;

// Only exactly 1 takes the singular, so 0 gives "0 Buchungen" and 1 gives "1 Buchung". The caller
// passes both forms because some include a verb, such as "Wert ist" and "Werte sind".
QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// The same strings are the option values of the mode choice in buildControls. Both places must
// change together, otherwise setSelected would name an option that the choice does not have.
QString modeWire(BalanceTakeoverMode mode)
{
    return mode == BalanceTakeoverMode::Set ? u"SET"_s : u"ADD"_s;
}

QString explanation(BalanceTakeoverMode mode)
{
    const QString lead = mode == BalanceTakeoverMode::Set ? u"Trag den Stand ein, den das Konto am Stichtag haben soll."_s
                                                          : u"Trag nur die Veränderung ein, z. B. +12:00 oder -4:00."_s;
    return lead + u" Leere Zellen bleiben unverändert. Aus Excel: Bereich kopieren und in eine Zelle einfügen."_s;
}

// With no changes the label carries no number, so the untouched form never shows "(0)". Three
// changes give "Stände übernehmen (3)".
QString submitLabel(qsizetype changes)
{
    return changes == 0 ? u"Stände übernehmen"_s : u"Stände übernehmen ("_s + QString::number(changes) + u')';
}

QString doneMessage(qsizetype changes, QDate date)
{
    return u"Übernommen – "_s + counted(changes, u"Buchung"_s, u"Buchungen"_s) + u" „Übernahme“ zum "_s + formatDate(date)
        + u" angelegt."_s;
}

// Plain text of at most lines lines in font and color, cut with an ellipsis.
ClampedLabel *clampedText(const QString &text, int lines, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new ClampedLabel(text, lines, parent);
    label->setFont(font);
    // Works on a copy of the label's palette and replaces one role, so the remaining roles keep
    // their inherited colors.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Turns a typed text into the balance in minutes that the account would have afterwards. Empty and
// unreadable text both give nullopt, so callers that must tell them apart test for empty text
// first, as takeoverCellLook and evaluate do. With 600 minutes now, "12:30" gives 750 in Set mode,
// and "+2:30" gives 600 + 150 = 750 in Add mode.
std::optional<qint64> takeoverTarget(const QString &text, qint64 now, BalanceTakeoverMode mode)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<int> value = parseDurationInput(trimmed);
    if (!value)
        return std::nullopt;
    return mode == BalanceTakeoverMode::Set ? qint64(*value) : now + *value;
}

// The order of the tests matters: empty text must be caught before takeoverTarget, whose nullopt
// would otherwise mark every blank cell as invalid. The note of a changed cell shows the
// difference to be booked, not the new balance: with 600 minutes now and a target of 750 it shows
// 150 minutes with a plus sign.
TakeoverCellLook takeoverCellLook(const QString &text, qint64 now, BalanceTakeoverMode mode)
{
    if (text.trimmed().isEmpty())
        return {TakeoverCellState::Empty, u"jetzt "_s + formatMinutes(now, {.withUnit = true})};
    const std::optional<qint64> target = takeoverTarget(text, now, mode);
    if (!target)
        return {TakeoverCellState::Invalid, kInvalidNote};
    // An entry that leads to the present balance counts as no change, for example 0:00 in Add
    // mode. evaluate skips the same case, so such a cell adds nothing to the count on the button.
    if (*target == now)
        return {TakeoverCellState::Unchanged, u"unverändert"_s};
    return {TakeoverCellState::Changed, u"Buchung "_s + formatMinutes(*target - now, {.signedValue = true, .withUnit = true})};
}

// The meaning of minutes depends on the mode: the new balance for Set, the difference for Add. A
// change from 600 to 750 is sent as 750 in Set mode and as 150 in Add mode. The mode given here
// must be the one under which the changes were evaluated and the one sent along with the items.
QList<BalanceTakeover::Item> takeoverItems(const QList<TakeoverChange> &changes, BalanceTakeoverMode mode)
{
    QList<BalanceTakeover::Item> items;
    items.reserve(changes.size());
    for (const TakeoverChange &change : changes) {
        items.append({.userId = change.row.userId,
                      .accountTypeId = change.type.id,
                      .minutes = mode == BalanceTakeoverMode::Set ? change.after : change.after - change.before});
    }
    return items;
}

// Invalid entries take precedence over the number of changes, because a single one is enough for
// refreshSummary to withhold the submit action.
QString takeoverSummary(const TakeoverEvaluation &evaluation, QDate date)
{
    if (evaluation.invalid > 0)
        return counted(evaluation.invalid, u"Wert ist"_s, u"Werte sind"_s) + u" ungültig – bitte korrigieren."_s;
    if (evaluation.changes.isEmpty())
        return u"Noch nichts geändert."_s;
    return counted(evaluation.changes.size(), u"Wert"_s, u"Werte"_s) + u" geändert · Stichtag "_s + formatDate(date);
}

// One cell: the field, and below it the note. The tint and border of the
// field's state are painted behind the frameless field.
class BalanceTakeoverView::Cell final : public QWidget {
public:
    // name: what a screen reader says of the field, "Urlaub, Anna Berger".
    Cell(const QString &key, const QString &name, QWidget *parent) : QWidget(parent)
    {
        setFixedWidth(kCellWidth);
        const DesignTokens &t = DesignTokens::of(parent);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS);
        column->setSpacing(DesignTokens::kSpaceXxs);
        m_field = new RawPasteLineEdit(this);
        // The object name is built from user id and account type id, and the note below gets the
        // same name with "-note" appended, so each pair can be found by name.
        m_field->setObjectName(key);
        m_field->setAccessibleName(name);
        m_field->setFrame(false);
        m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // These hints only steer an on-screen keyboard and reject nothing. Whether a text is valid
        // is decided later by takeoverTarget.
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
        m_field->setFixedHeight(DesignTokens::kControlHeightM);
        m_field->setTextMargins(DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS, 0);
        m_field->setFont(t.textStyle(TextRole::BodyLarge).font(m_field->font()));
        // Own sheet: the field without frame or fill inside the row's own box.
        m_field->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
        column->addWidget(m_field);
        m_note = plainLabel(QString(), this, t.textSecondary());
        m_note->setObjectName(key + u"-note"_s);
        // The note must stay on one line, because buildGrid measures the row once and then fixes
        // its height. A note that wrapped later would have no room.
        m_note->setWordWrap(false);
        m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_note->setFont(t.textStyle(TextRole::BodySmall).font(m_note->font()));
        column->addWidget(m_note);
    }

    [[nodiscard]] RawPasteLineEdit *field() const { return m_field; }
    [[nodiscard]] QLabel *note() const { return m_note; }

    // Takes over look and placeholder, touching only what differs, since refreshCells runs this
    // for the whole grid. The two parameters hide QWidget::show(), so a Cell cannot be shown
    // through a call without arguments; it becomes visible together with its parent.
    void show(const TakeoverCellLook &look, const QString &placeholder)
    {
        if (m_field->placeholderText() != placeholder)
            m_field->setPlaceholderText(placeholder);
        if (m_note->text() != look.note)
            m_note->setText(look.note);
        // The colors depend on the state alone, so a new note within the same state needs no new
        // palette. m_stateShown lets the first call through even though m_state already starts as
        // Empty; without it a blank cell would skip its first coloring.
        if (look.state == m_state && m_stateShown)
            return;
        m_state = look.state;
        m_stateShown = true;
        const StationAccountColors &c = stationAccountColors();
        const DesignTokens &t = DesignTokens::of(this);
        QColor noteColor = t.textSecondary();
        if (m_state == TakeoverCellState::Invalid)
            noteColor = c.invalidText;
        else if (m_state == TakeoverCellState::Changed)
            noteColor = c.changedText;
        QPalette palette = m_note->palette();
        palette.setColor(QPalette::WindowText, noteColor);
        m_note->setPalette(palette);
        update();
    }
    [[nodiscard]] TakeoverCellState state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Draws the rounded box behind the field, in the order state, then focus. The child field
        // is transparent and frameless, so fill and border painted here show through it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StationAccountColors &c = stationAccountColors();
        const DesignTokens &t = DesignTokens::of(this);
        QColor fill = t.canvas();
        QColor border = isEnabled() ? t.border() : t.divider();
        qreal width = 1;
        if (m_state == TakeoverCellState::Invalid) {
            fill = c.invalidFill;
            border = c.invalidBorder;
            width = kCellBorder;
        } else if (m_state == TakeoverCellState::Changed) {
            fill = c.changedFill;
            border = c.changedBorder;
            width = kCellBorder;
        }
        // Focus only recolors empty and unchanged cells. An invalid or changed cell keeps the
        // border of its state while being edited, so the warning or the mark does not vanish under
        // the cursor.
        if (m_field->hasFocus() && m_state != TakeoverCellState::Invalid && m_state != TakeoverCellState::Changed) {
            border = t.scheme().primary;
            width = kCellBorder;
        }
        // A pen straddles the path it draws. Moving the box inward by half the pen width, 0.75 for
        // a pen of 1.5, keeps the whole stroke inside the field's geometry.
        const QRectF box = QRectF(m_field->geometry()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(border, width));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
    }
    bool event(QEvent *event) override
    {
        // The border color in paintEvent depends on isEnabled(). setBusy disables the whole grid,
        // and Qt passes that on to each cell as this event.
        if (event->type() == QEvent::EnabledChange)
            update();
        return QWidget::event(event);
    }

private:
    RawPasteLineEdit *m_field = nullptr;
    QLabel *m_note = nullptr;
    TakeoverCellState m_state = TakeoverCellState::Empty;
    // False until show has applied its colors once; see the early return there.
    bool m_stateShown = false;
};

// The build order is binding. The types and the date must be set before the controls and the grid
// read them, and buildSideways needs the scroll area that buildGrid creates. The refreshes come
// last because they use the cells, the summary label and the button.
BalanceTakeoverView::BalanceTakeoverView(ProviderScope &scope, BalanceTakeoverInputs inputs, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_inputs(std::move(inputs))
{
    setObjectName(u"balance-takeover"_s);
    // Inactive account types get no column. All column indices in this class therefore refer to
    // m_types and not to m_inputs.accountTypes.
    for (const AccountTypeDto &type : std::as_const(m_inputs.accountTypes)) {
        if (type.active)
            m_types.append(type);
    }
    for (int i = 0; i < m_inputs.rows.size(); ++i)
        m_rowOfUser.insert(m_inputs.rows[i].userId, i);
    for (int j = 0; j < m_types.size(); ++j)
        m_columnOfType.insert(m_types[j].id, j);
    // The key date starts as today by the program's own clock, which is read through the scope.
    m_date = programNow(scope).date();

    const DesignTokens &t = DesignTokens::of(parent);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceL);

    QLabel *hint = textLabel(u"Für den Start unter dem Jahr: trag die aktuellen Guthaben aller Personen ein – "
                             u"Velmoranthix bucht die Differenz als Korrektur „Übernahme“."_s,
                             TextRole::BodyMedium, content, {.color = t.textPrimary()});
    hint->setObjectName(u"takeover-hint"_s);
    hint->setWordWrap(true);
    column->addWidget(hint);

    column->addWidget(buildControls(t, content));

    column->addWidget(buildGrid());
    column->addStretch(1);

    QWidget *bar = buildBar(t);

    buildSideways();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the scrolling content has a stretch, so it takes all spare height while the sideways
    // bar, the divider and the bottom bar stay at the lower edge.
    layout->addWidget(verticalScrollArea(content, this), 1);
    layout->addWidget(m_sideways);
    layout->addWidget(divider(Qt::Horizontal, {}, this));
    layout->addWidget(bar);

    // Gives the cells their first placeholder, note and color. The summary then finds no changes
    // and leaves the button without an action.
    refreshCells();
    refreshSummary();
}

// The key date, the mode and its explanation; they wrap on narrow windows.
QWidget *BalanceTakeoverView::buildControls(const DesignTokens &t, QWidget *parent)
{
    auto *controls = new QWidget(parent);
    auto *flow = new FlowLayout(DesignTokens::kSpaceXl, DesignTokens::kSpaceM, controls);
    // Stacks a caption above a control and adds the pair to the flow as one item, so both wrap
    // together. The control may arrive without a parent, as the date button does; it gets the box
    // as parent here, which then owns it.
    auto group = [&](const QString &label, QWidget *control) {
        auto *box = new QWidget(controls);
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(DesignTokens::kSpaceXs);
        stack->addWidget(textLabel(label, TextRole::LabelMedium, box, {.color = t.textSecondary()}));
        control->setParent(box);
        stack->addWidget(control, 0, Qt::AlignLeft);
        flow->addWidget(box);
    };
    m_dateButton = outlinedButton(formatDate(m_date), DesignTokens::kControlHeightM, nullptr);
    m_dateButton->setObjectName(u"takeover-date"_s);
    m_dateButton->setAccessibleName(u"Stand am"_s);
    m_dateButton->setIcon(tintedIcon(Icon::CalendarMonth, t.scheme().primary, t.textDisabled()));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { runReported(this, [this] { return pickDate(); }); });
    group(u"Stand am"_s, m_dateButton);
    // The callback turns the option's string back into the mode: "ADD" means Add and everything
    // else Set. The change itself is left to setMode, which also refreshes cells and summary.
    m_modeChoice = new SegmentedChoice(
        u"takeover-mode"_s, {{u"SET"_s, u"Neuer Stand"_s}, {u"ADD"_s, u"Veränderung (+/−)"_s}}, modeWire(m_mode),
        [this](const QString &wire) { setMode(wire == u"ADD"_s ? BalanceTakeoverMode::Add : BalanceTakeoverMode::Set); });
    m_modeChoice->setAccessibleName(u"Eingabe als"_s);
    group(u"Eingabe als"_s, m_modeChoice);
    m_explanation = textLabel(explanation(m_mode), TextRole::BodySmall, controls, {.color = t.textSecondary()});
    m_explanation->setObjectName(u"takeover-explanation"_s);
    m_explanation->setWordWrap(true);
    m_explanation->setMaximumWidth(kExplanationWidth);
    // Taking the smaller of the two values keeps the minimum from exceeding the maximum set just
    // before, should kExplanationWidth ever drop below 260.
    m_explanation->setMinimumWidth(qMin(kExplanationWidth, 260));
    flow->addWidget(m_explanation);
    return controls;
}

// The bottom bar, which stays while the rest scrolls: the summary and the button.
QWidget *BalanceTakeoverView::buildBar(const DesignTokens &t)
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"takeover-bar"_s);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    barRow->setSpacing(DesignTokens::kSpaceM);
    m_summary = textLabel(QString(), TextRole::BodyMedium, bar, {.color = t.textPrimary()});
    m_summary->setObjectName(u"takeover-summary"_s);
    m_summary->setWordWrap(true);
    barRow->addWidget(m_summary, 1);
    // The button starts without an action. refreshSummary attaches one as soon as there is
    // something valid to submit.
    m_submit = new BusyButton(submitLabel(0), Icon::Check, bar);
    m_submit->setObjectName(u"takeover-submit"_s);
    barRow->addWidget(m_submit);
    return bar;
}

// The grid's own sideways bar lies below its last person: on a narrow
// window a twin above the bottom bar keeps every column in reach.
void BalanceTakeoverView::buildSideways()
{
    QScrollBar *gridBar = m_gridArea->horizontalScrollBar();
    m_sideways = new QScrollBar(Qt::Horizontal, this);
    m_sideways->setObjectName(u"takeover-sideways"_s);
    m_sideways->setAccessibleName(u"Konten seitwärts blättern"_s);
    m_sideways->setFocusPolicy(Qt::NoFocus);
    // Copies the range from the grid's own bar and hides the twin when that range is empty, that
    // is, when all columns fit. It is run once by hand below, since the range may have been set
    // before the connection existed.
    const auto follow = [this, gridBar] {
        m_sideways->setRange(gridBar->minimum(), gridBar->maximum());
        m_sideways->setPageStep(gridBar->pageStep());
        m_sideways->setSingleStep(gridBar->singleStep());
        m_sideways->setVisible(gridBar->maximum() > gridBar->minimum());
    };
    connect(gridBar, &QScrollBar::rangeChanged, m_sideways, follow);
    // The two bars drive each other. This does not loop, because setValue emits valueChanged only
    // when the value really changes, so the echo ends after one step.
    connect(gridBar, &QScrollBar::valueChanged, m_sideways, &QScrollBar::setValue);
    connect(m_sideways, &QScrollBar::valueChanged, gridBar, &QScrollBar::setValue);
    follow();
}

BalanceTakeoverView::~BalanceTakeoverView() = default;

// The person column stands beside the accounts, outside their sideways
// scroll, so a field's person stays in sight on a narrow window; each of its
// lines is as high as the accounts' line beside it.
QWidget *BalanceTakeoverView::buildGrid()
{
    // Builds two columns side by side, the names and the scrollable accounts. They are separate
    // layouts, so they line up only because each header, divider and row is added to both with
    // equal height. Whoever adds a line to one must add its counterpart to the other.
    const DesignTokens &t = DesignTokens::of(this);
    const StationAccountColors &colors = stationAccountColors();
    // Created without a parent: setWidget further down hands the grid to the scroll area, which
    // owns it from then on.
    m_grid = new QWidget;
    m_grid->setObjectName(u"takeover-grid"_s);
    const int width = kCellWidth * int(m_types.size());
    m_grid->setFixedWidth(width);
    auto *rows = new QVBoxLayout(m_grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *people = new QWidget;
    people->setObjectName(u"takeover-people"_s);
    people->setFixedWidth(kPersonWidth);
    auto *names = new QVBoxLayout(people);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);

    const QFont nameFont = [&] {
        QFont font = t.textStyle(TextRole::LabelLarge).font(m_grid->font());
        font.setWeight(QFont::Bold);
        return font;
    }();
    const QFont headFont = t.textStyle(TextRole::LabelMedium).font(m_grid->font());
    const auto personBox = [&](QWidget *parent, const QString &text, int lines, const QFont &font, const QColor &color) {
        auto *box = new QWidget(parent);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(DesignTokens::kSpaceM, 0, DesignTokens::kSpaceS, 0);
        boxLayout->addWidget(clampedText(text, lines, font, color, box));
        return box;
    };

    // This header and the accounts' header share kHeaderHeight. With different heights each name
    // below would be shifted against its row.
    auto *personHead = cardFrame(u"takeover-people-header"_s, people, colors.headerFill, colors.headerFill);
    personHead->setFixedHeight(kHeaderHeight);
    auto *personHeadRow = new QHBoxLayout(personHead);
    personHeadRow->setContentsMargins(0, 0, 0, 0);
    personHeadRow->addWidget(personBox(personHead, u"Person"_s, 1, headFont, t.textSecondary()));
    names->addWidget(personHead);

    auto *header = cardFrame(u"takeover-header"_s, m_grid, colors.headerFill, colors.headerFill);
    header->setFixedHeight(kHeaderHeight);
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    for (const AccountTypeDto &type : std::as_const(m_types)) {
        auto *box = new QWidget(header);
        box->setObjectName(u"takeover-type-"_s + QString::number(type.id));
        box->setFixedWidth(kCellWidth);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(DesignTokens::kSpaceS, 0, DesignTokens::kSpaceS, 0);
        boxRow->setSpacing(DesignTokens::kSpaceXsS);
        boxRow->addWidget(new AccountTypeIcon(type, kIconSize, box));
        boxRow->addWidget(clampedText(type.name, 2, headFont, t.textPrimary(), box), 1);
        headRow->addWidget(box);
    }
    headRow->addStretch(1);
    rows->addWidget(header);

    // The cells are appended person by person and, within a person, type by type. cellAt relies on
    // exactly this order.
    m_cells.reserve(m_inputs.rows.size() * m_types.size());
    for (int i = 0; i < m_inputs.rows.size(); ++i) {
        const StationAccountRowDto &row = m_inputs.rows[i];
        rows->addWidget(divider(Qt::Horizontal, {}, m_grid));
        names->addWidget(divider(Qt::Horizontal, {}, people));
        QWidget *nameBox = personBox(people, row.displayName, 2, nameFont, t.textPrimary());
        nameBox->setObjectName(u"takeover-person-"_s + QString::number(row.userId));
        auto *line = new QWidget(m_grid);
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(0);
        for (int j = 0; j < m_types.size(); ++j) {
            auto *cell = new Cell(u"takeover-%1-%2"_s.arg(row.userId).arg(m_types[j].id),
                                  m_types[j].name + u", "_s + row.displayName, line);
            // The connection keeps the row and column by value. They stay valid because rows and
            // types are not changed after the constructor.
            connect(cell->field(), &QLineEdit::textChanged, this,
                    [this, i, j](const QString &text) { cellEdited(i, j, text); });
            lineRow->addWidget(cell);
            // The list only points to the cell; the line widget is its Qt parent and deletes it.
            m_cells.append(cell);
        }
        lineRow->addStretch(1);
        // The taller side decides: a name on two lines can need more room than the cells, or the
        // other way round. Both are then fixed to the same height, so the two columns cannot drift
        // apart.
        const int height = qMax(line->sizeHint().height(), nameBox->sizeHint().height());
        line->setFixedHeight(height);
        nameBox->setFixedHeight(height);
        rows->addWidget(line);
        names->addWidget(nameBox);
    }

    m_gridArea = new QScrollArea;
    m_gridArea->setObjectName(u"takeover-matrix-area"_s);
    m_gridArea->setFrameShape(QFrame::NoFrame);
    m_gridArea->setWidget(m_grid);
    // The grid keeps its full width instead of being squeezed into the viewport, which is what
    // gives the area something to scroll sideways.
    m_gridArea->setWidgetResizable(false);
    // The bar is shown at all times, so the height it takes is constant. The fixed height of the
    // area and the spacing under the names both count on it.
    m_gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The area is made as high as the grid plus its bar, so it never needs to scroll vertically;
    // the view's outer scroll area does that for names and accounts together.
    m_gridArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->adjustSize();
    m_gridArea->setFixedHeight(m_grid->sizeHint().height() + m_gridArea->horizontalScrollBar()->sizeHint().height());
    // Stops the area from growing past its last column when there are few account types.
    m_gridArea->setMaximumWidth(width + 2);
    // Under the names, the room the accounts' own sideways bar takes.
    names->addSpacing(m_gridArea->horizontalScrollBar()->sizeHint().height());

    auto *card = cardFrame(u"takeover-matrix"_s, nullptr, t.canvas(), t.border());
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(people, 0, Qt::AlignTop);
    cardLayout->addWidget(divider(Qt::Vertical, {}, card));
    cardLayout->addWidget(m_gridArea, 1);
    // Holds the card to the width of its two columns plus a few pixels, 2 of which are the margins
    // set above. Without the limit it would stretch across a wide window.
    card->setMaximumWidth(kPersonWidth + width + 5);
    return card;
}

// The present balance in minutes. A person without a balance for this type counts as 0, so typing
// 0:00 there in Set mode is no change.
qint64 BalanceTakeoverView::now(int rowIndex, int columnIndex) const
{
    const StationAccountBalanceDto *balance = m_inputs.rows[rowIndex].balanceFor(m_types[columnIndex].id);
    return balance ? balance->balanceMinutes : 0;
}

// Finds a cell by its position in the row-by-row list: with 5 account types, row 2 and column 3
// give 2 * 5 + 3 = 13. Neither index is checked here, so callers must stay within the rows and
// m_types.
BalanceTakeoverView::Cell *BalanceTakeoverView::cellAt(int rowIndex, int columnIndex) const
{
    return m_cells[rowIndex * int(m_types.size()) + columnIndex];
}

// Looks a field up by ids instead of positions. The result is null for an unknown person and for
// an account type without a column, which includes the inactive ones.
RawPasteLineEdit *BalanceTakeoverView::cell(qint64 userId, qint64 accountTypeId) const
{
    const auto row = m_rowOfUser.constFind(userId);
    const auto column = m_columnOfType.constFind(accountTypeId);
    if (row == m_rowOfUser.cend() || column == m_columnOfType.cend())
        return nullptr;
    return cellAt(*row, *column)->field();
}

// Reads the whole grid anew from the texts of the fields, so there is no second record of the
// changes to keep in step. Blank and unchanged cells appear in neither the count nor the list;
// unreadable ones are only counted. Each change carries its row and type, which lets the
// confirmation and the items do without the grid.
TakeoverEvaluation BalanceTakeoverView::evaluate() const
{
    TakeoverEvaluation result;
    for (int i = 0; i < m_inputs.rows.size(); ++i) {
        for (int j = 0; j < m_types.size(); ++j) {
            const QString text = cellAt(i, j)->field()->text();
            if (text.trimmed().isEmpty())
                continue;
            const qint64 before = now(i, j);
            const std::optional<qint64> after = takeoverTarget(text, before, m_mode);
            if (!after)
                ++result.invalid;
            else if (*after != before)
                result.changes.append({.after = *after, .before = before, .row = m_inputs.rows[i], .type = m_types[j]});
        }
    }
    return result;
}

// Spreads a copied table from this cell to the right and downward and returns false for plain
// text, which the caller then treats as an ordinary edit. Pasting "8:00⇥-1:30" and a second line
// "4:00" into row 0, column 1, where ⇥ is a tab, fills columns 1 and 2 of row 0 and column 1 of
// row 1.
bool BalanceTakeoverView::paste(int rowIndex, int columnIndex, const QString &text)
{
    if (!text.contains(u'\t') && !text.contains(u'\n'))
        return false;
    QString plain = text;
    // Lines may end in a carriage return and a newline; dropping the former leaves one separator
    // to split at.
    plain.remove(u'\r');
    QStringList lines = plain.split(u'\n');
    // A copied range often ends with a newline, which yields one empty last line. Kept, it would
    // blank a cell in the row below the pasted block. Empty lines further up remain and do clear
    // their first cell.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        // Lines past the last person are dropped, as are values past the last account type;
        // nothing wraps around to the next row.
        if (rowIndex + i >= m_inputs.rows.size())
            break;
        const QStringList values = lines[i].split(u'\t');
        for (int j = 0; j < values.size() && columnIndex + j < m_types.size(); ++j) {
            RawPasteLineEdit *field = cellAt(rowIndex + i, columnIndex + j)->field();
            // setText emits textChanged and so runs cellEdited for the target cell. The value has
            // no tab or newline left, so that nested call takes the plain path and refreshes the
            // cell; the recursion ends there. An empty value clears what the cell held before.
            field->setText(values[j].trimmed());
            field->deselect();
        }
    }
    // The cell pasted into holds its first value, even when no line reached it.
    RawPasteLineEdit *own = cellAt(rowIndex, columnIndex)->field();
    if (own->text().contains(u'\t') || own->text().contains(u'\n')) {
        static const QRegularExpression kBreak(u"[\t\n]"_s);
        own->setText(own->text().section(kBreak, 0, 0).trimmed());
    }
    return true;
}

void BalanceTakeoverView::cellEdited(int rowIndex, int columnIndex, const QString &text)
{
    if (paste(rowIndex, columnIndex, text))
        return;  // the cells it filled have reported themselves
    // An edit changes the look of this one cell only, whereas the summary counts over the whole
    // grid.
    refreshCell(rowIndex, columnIndex);
    refreshSummary();
}

void BalanceTakeoverView::refreshCell(int rowIndex, int columnIndex)
{
    Cell *cell = cellAt(rowIndex, columnIndex);
    const qint64 current = now(rowIndex, columnIndex);
    // In Set mode the placeholder shows the present balance, which is what a blank cell leaves in
    // place. In Add mode it shows the neutral change.
    const QString placeholder = m_mode == BalanceTakeoverMode::Set ? formatMinutes(current) : u"+0:00"_s;
    cell->show(takeoverCellLook(cell->field()->text(), current, m_mode), placeholder);
}

void BalanceTakeoverView::refreshCells()
{
    for (int i = 0; i < m_inputs.rows.size(); ++i) {
        for (int j = 0; j < m_types.size(); ++j)
            refreshCell(i, j);
    }
}

void BalanceTakeoverView::refreshSummary()
{
    // Derives text, color, label and action from one evaluation, so they cannot contradict each
    // other. It has to run after anything that touches a cell, the date, the mode or m_busy.
    const TakeoverEvaluation evaluation = evaluate();
    m_summary->setText(takeoverSummary(evaluation, m_date));
    QPalette palette = m_summary->palette();
    palette.setColor(QPalette::WindowText, evaluation.invalid > 0 ? stationAccountColors().invalidText
                                                                  : DesignTokens::of(this).textPrimary());
    m_summary->setPalette(palette);
    m_submit->setLabel(submitLabel(evaluation.changes.size()));
    // One invalid entry blocks the whole takeover, even if other cells hold valid changes.
    if (m_busy || evaluation.invalid > 0 || evaluation.changes.isEmpty()) {
        m_submit->setAction({});
        return;
    }
    // The grid is evaluated again at the moment of the press, so the action carries no list from
    // an earlier refresh.
    m_submit->setAction([this] {
        runReported(this, [this, changes = evaluate().changes] { return submit(changes); });
    });
}

void BalanceTakeoverView::setMode(BalanceTakeoverMode mode)
{
    // Ignored while a takeover is under way, since submit reads m_mode for the items it sends. The
    // comparison also stops a repeated call for the current mode.
    if (m_busy || mode == m_mode)
        return;
    m_mode = mode;
    m_modeChoice->setSelected(modeWire(mode));
    m_explanation->setText(explanation(mode));
    // The typed texts stay and are read anew under the other mode. With 600 minutes now, "12:30"
    // means a change of 150 in Set mode but of 750 in Add mode.
    refreshCells();
    refreshSummary();
}

void BalanceTakeoverView::setBusy(bool busy)
{
    // Must be set before refreshSummary, which looks at m_busy to take the action away or to give
    // it back. Disabling the grid leaves the typed values in the fields.
    m_busy = busy;
    m_dateButton->setEnabled(!busy);
    m_modeChoice->setEnabled(!busy);
    m_grid->setEnabled(!busy);
    m_submit->setBusy(busy);
    refreshSummary();
}

QCoro::Task<void> BalanceTakeoverView::pickDate()
{
    if (m_busy)
        co_return;
    // The view can be destroyed while the dialog is open. The QPointer then turns null and the
    // coroutine ends without touching a member.
    QPointer<BalanceTakeoverView> self(this);
    DatePickerOptions options;
    options.helpText = u"Stand am"_s;
    options.first = QDate(2000, 1, 1);
    options.last = QDate(2100, 1, 1);
    options.initial = m_date;
    options.name = u"takeover-date"_s;
    // The leading colons are needed: inside the class the plain name would find this method and
    // not the free function that opens the dialog.
    const std::optional<QDate> picked = co_await ::pickDate(this, std::move(options));
    if (!picked || !self)
        co_return;
    m_date = *picked;
    m_dateButton->setText(formatDate(m_date));
    // Only the summary names the date. The cells compare with the balances handed in at
    // construction, so another date does not change them.
    refreshSummary();
}

// Takes the list by value, because the coroutine's frame must keep it alive across the waits. The
// sequence is confirmation, busy state, request, and then either the rethrown failure or the
// message and the closing of the page.
QCoro::Task<void> BalanceTakeoverView::submit(QList<TakeoverChange> changes)
{
    if (m_busy || changes.isEmpty())
        co_return;
    QPointer<BalanceTakeoverView> self(this);
    // Kept in a local so that the date shown in the confirmation is the very one that is sent and
    // named in the final message.
    const QDate date = m_date;
    const bool confirmed = co_await confirmTakeover(this, changes, date);
    if (!confirmed || !self)
        co_return;
    // Set only after the confirmation, so cancelling leaves the view exactly as it was.
    setBusy(true);
    BalanceTakeover takeover;
    takeover.date = date;
    takeover.mode = m_mode;
    takeover.items = takeoverItems(changes, m_mode);
    // Everything the request and the message need is collected before the wait, so nothing has to
    // be read from the view while it may be gone.
    const qint64 stationId = m_inputs.stationId;
    const QString done = doneMessage(changes.size(), date);
    const auto commands = m_scope.read(adminCommandsProvider);
    std::exception_ptr failure;
    try {
        // The created entries are not shown; the reloads bring them.
        const QList<AccountEntryDto> created = co_await commands->takeOverBalances(stationId, std::move(takeover));
        Q_UNUSED(created);
    } catch (...) {
        // The exception is kept rather than handled here, so that the busy state can be lifted
        // first and the failure passed on afterwards.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The typed values stay for another try; the press that started this reports the failure.
        setBusy(false);
        std::rethrow_exception(failure);
    }
    // Climbs the parent chain to the nearest DetailPage. The view also works outside such a page:
    // the message then appears in its own window and nothing is dismissed.
    DetailPage *page = nullptr;
    for (QWidget *w = parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<DetailPage *>(w);
    QWidget *host = page && page->host() ? page->host() : window();
    // The message goes to the page's host and is shown before the dismissal, while page and view
    // are certain to exist.
    showInfoSnackBar(host, done);
    if (page)
        page->dismiss();
}

namespace {

// The confirmation's content: the title, the message, one line per change and the two buttons.
class ConfirmTakeover final : public QWidget {
public:
    // Builds everything from the list during construction and keeps no reference to it. The only
    // result is the bool given to overlay->finish, which confirmTakeover reads.
    ConfirmTakeover(const QList<TakeoverChange> &changes, QDate date, ModalOverlay *overlay) : QWidget(nullptr)
    {
        setObjectName(u"takeover-confirm"_s);
        const DesignTokens &t = DesignTokens::of(overlay);
        const StationAccountColors &colors = stationAccountColors();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        QLabel *title = textLabel(counted(changes.size(), u"Stand"_s, u"Stände"_s) + u" übernehmen?"_s,
                                  TextRole::TitleLarge, this, {.color = t.textPrimary()});
        title->setObjectName(u"takeover-confirm-title"_s);
        setThemeVariant(title, ThemeVariant::DialogTitle);
        column->addWidget(title);
        QLabel *message = textLabel(
            u"Zum "_s + formatDate(date)
                + u" wird je geändertem Wert eine Korrektur „Übernahme“ mit der Differenz zum "
                  u"bisherigen Stand gebucht. Vorhandene Buchungen bleiben; jede Übernahme kannst "
                  u"du einzeln löschen."_s,
            TextRole::BodyMedium, this, {.color = t.dialogContentText()});
        message->setObjectName(u"takeover-confirm-message"_s);
        message->setWordWrap(true);
        column->addWidget(message);

        auto *list = new QWidget;
        auto *lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(DesignTokens::kSpaceXs);
        for (const TakeoverChange &change : changes) {
            auto *line = new QWidget(list);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(DesignTokens::kSpaceS);
            ClampedLabel *who = clampedText(change.row.displayName + u" · "_s + change.type.name, 1,
                                            t.textStyle(TextRole::BodyMedium).font(font()), t.textPrimary(), line);
            // With the width hint ignored, a long name is cut with an ellipsis instead of pushing
            // the dialog wider or squeezing the numbers.
            who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(who, 3);
            QLabel *fromTo = textLabel(formatMinutes(change.before, {.withUnit = true}) + u" → "_s
                                           + formatMinutes(change.after, {.withUnit = true}),
                                       TextRole::BodyMedium, line, {.color = t.textSecondary()});
            fromTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(fromTo, 2);
            // Shows the signed difference in both modes, also where the new balance itself is
            // sent. From 600 to 540 gives minus 60 minutes in the loss color. A difference of zero
            // does not come up, since evaluate leaves unchanged cells out.
            QLabel *difference = textLabel(
                formatMinutes(change.after - change.before, {.signedValue = true, .withUnit = true}),
                TextRole::BodyMedium, line,
                {.color = change.after < change.before ? colors.loss : colors.gain, .weight = 700});
            difference->setObjectName(u"takeover-confirm-difference"_s);
            difference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The equal width lines the differences up in a column across all lines.
            difference->setFixedWidth(kDifferenceWidth);
            row->addWidget(difference);
            lines->addWidget(line);
        }
        lines->addStretch(1);
        auto *scroll = verticalScrollArea(list, this);
        scroll->setObjectName(u"takeover-confirm-list"_s);
        // As high as its lines, up to a third of a small window; then it scrolls.
        const int lineHeight = QFontMetrics(t.textStyle(TextRole::BodyMedium).font(font())).height() + DesignTokens::kSpaceXs;
        // Each change counts as one text line plus the gap below it. If that came to 24 pixels, 5
        // changes would need 120 plus the small extra, while 14 would need 336 and be held at 320,
        // from where the list scrolls.
        scroll->setMaximumHeight(qMin(int(changes.size()) * lineHeight + DesignTokens::kSpaceS, kConfirmListHeight));
        scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        column->addWidget(scroll);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(DesignTokens::kSpaceS);
        actions->addStretch(1);
        QPushButton *back = linkButton(u"Zurück"_s, this);
        back->setObjectName(u"takeover-confirm-back"_s);
        actions->addWidget(back);
        auto *confirm = new QPushButton(counted(changes.size(), u"Buchung"_s, u"Buchungen"_s) + u" anlegen"_s, this);
        confirm->setObjectName(u"takeover-confirm-submit"_s);
        setThemeVariant(confirm, ThemeVariant::FilledButton);
        confirm->setCursor(Qt::PointingHandCursor);
        actions->addWidget(confirm);
        column->addLayout(actions);
        // Using the overlay as context ties both connections to its lifetime, as the lambdas hold
        // a bare pointer to it.
        connect(back, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
        connect(confirm, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    }

};

} // namespace

// Without a context there is nothing to open the dialog over, and the answer is no. The list is a
// by-value parameter, so it lives in the coroutine's frame and not with the caller.
QCoro::Task<bool> confirmTakeover(QWidget *context, QList<TakeoverChange> changes, QDate date)
{
    if (!context)
        co_return false;
    ModalOverlay::Options options;
    options.maxWidth = kConfirmWidth;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(new ConfirmTakeover(changes, date, overlay));
    overlay->open();
    const std::any answer = co_await awaitModalOverlay(overlay);
    // The pointer form of any_cast gives null instead of throwing when the answer is empty or
    // holds another type. A dialog closed without a bool thus counts as not confirmed, and only
    // finish(true) leads to a booking.
    const bool *yes = std::any_cast<bool>(&answer);
    co_return yes && *yes;
}
