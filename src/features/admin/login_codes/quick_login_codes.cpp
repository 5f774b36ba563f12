/*
 * Collects a list of people in a form, makes a login code for each row one after another, and then
 * swaps the form for the view that hands the codes out. The rows in m_rows are the state;
 * refreshRows() carries them into the row cards and refresh() derives the notice, chips, summary
 * and buttons from them, so a change to the rows is followed by both. create() locks the form
 * through m_busy and starts runCreation(), which finds rows by id, since the view may close while
 * a call is pending. Failed rows stay for another run, while finished codes gather in m_created
 * until showResult() moves them on.
 */
#include "features/admin/login_codes/quick_login_codes.h"

#include "core/models/rotation_models.h"
#include "core/shell/shell_destinations.h"
#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/divider.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_providers.h"
#include "features/admin/login_codes/login_code_actions.h"
#include "features/admin/login_codes/quick_codes_parts.h"
#include "features/admin/login_codes/quick_codes_result.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These limits reach the ModalOverlay alone; the detail page is opened without them.
constexpr int kQuickDialogMaxWidth = 820;
constexpr int kQuickDialogMaxHeight = 780;

// Serves as the dialog's own heading and as the title given to the detail page, so both forms read
// the same.
const QString kQuickCodesTitle = u"Login-Codes erstellen"_s;

// Zero takes the plural as well: an emptied list gives "0 Login-Codes erstellen", one row "1
// Login-Code erstellen", three rows "3 Login-Codes erstellen".
QString quickCreateLabel(qsizetype rows)
{
    return rows == 1 ? u"1 Login-Code erstellen"_s : QString::number(rows) + u" Login-Codes erstellen"_s;
}

// The theme's plain button is the outlined one, as high as the filled one beside it.
QPushButton *quickOutlinedButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QuickLoginCodesView::QuickLoginCodesView(ProviderScope &scope, Input input, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_input(std::move(input))
{
    setObjectName(u"quick-login-codes"_s);
    m_layout = new QVBoxLayout(this);
    // The dialog's panel and the page's body keep their own padding.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = buildHeader();
    m_layout->addWidget(m_header);
    m_form = buildForm();
    m_layout->addWidget(m_form, 1);
    m_layout->addWidget(divider(Qt::Horizontal));
    m_footer = buildFooter();
    m_layout->addWidget(m_footer);

    // The first row comes after the footer is built: refreshRows() ends its Tab chain in the
    // footer's buttons, and refresh() writes to widgets of the header, the form and the footer.
    addRow(QuickCodeDraft::defaultValue(), 0);
    refreshRows();
    refresh();

    // Set up last, so that the callback finds the widgets it refreshes. A rotation without a value
    // leaves m_rotation null, and the summary is then made from the rows with a null rotation.
    // Once the result is shown there is no summary left to update.
    watchProvider(this, scope, rotationProvider(m_input.stationId), [this](const AsyncValue<RotationDto> &rotation) {
        const RotationDto *loaded = rotation.valueOrNull();
        m_rotation = loaded ? std::make_shared<const RotationDto>(*loaded) : nullptr;
        if (!m_result)
            refresh();
    });
}

// Covers a view that is destroyed without close(). Qt deletes the child widgets after this body,
// so the row editors and the result view still exist and can be cleared.
QuickLoginCodesView::~QuickLoginCodesView()
{
    forget();
}

// On the page the title comes from the DetailPage, so neither heading nor close icon is made here.
// m_closeIcon then stays null, which is why refreshRows() and refresh() test it.
QWidget *QuickLoginCodesView::buildHeader()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *header = new QWidget(this);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceXxs);
    if (!m_input.page) {
        auto *top = new QHBoxLayout;
        top->setSpacing(DesignTokens::kSpaceS);
        QLabel *title = textLabel(kQuickCodesTitle, TextRole::TitleLarge, header,
                                  {.color = tokens.textPrimary(), .weight = QFont::Bold, .objectName = u"quick-codes-title"_s});
        top->addWidget(title, 1);
        m_closeIcon = quickIconButton(Icon::Close, u"Schließen"_s, header);
        m_closeIcon->setObjectName(u"quick-codes-close"_s);
        connect(m_closeIcon, &QToolButton::clicked, this, [this] { close(); });
        top->addWidget(m_closeIcon, 0, Qt::AlignTop);
        column->addLayout(top);
    }
    QLabel *subtitle = textLabel(shortStationName(m_input.stationName)
                                     + u" · Namen sind optional – die Person ergänzt sie bei der ersten Anmeldung."_s,
                                 TextRole::BodyMedium, header,
                                 {.color = tokens.textSecondary(), .objectName = u"quick-codes-subtitle"_s});
    column->addWidget(subtitle);
    return header;
}

QWidget *QuickLoginCodesView::buildForm()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *content = new QWidget;
    // Kept apart from the scroll area around it: heightForWidth() needs the height of the content
    // itself, and refresh() looks for the notice host among its direct children.
    m_formColumn = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *noticeHost = new QWidget(content);
    // refresh() finds the host by this name, so the two strings must stay equal; otherwise the
    // lookup gives null as soon as a notice is due.
    noticeHost->setObjectName(u"quick-codes-notice-host"_s);
    auto *noticeLayout = new QVBoxLayout(noticeHost);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(noticeHost);

    if (!m_input.page) {
        m_columnTitles = new QWidget(content);
        m_columnTitles->setObjectName(u"quick-codes-column-titles"_s);
        auto *titles = new QHBoxLayout(m_columnTitles);
        titles->setContentsMargins(0, 0, 0, 0);
        titles->setSpacing(DesignTokens::kSpaceS);
        const auto title = [&](const QString &text) {
            return textLabel(text, TextRole::LabelMedium, m_columnTitles,
                             {.color = tokens.textSecondary(), .weight = QFont::DemiBold, .wrap = false});
        };
        titles->addWidget(title(u"Vorname (optional)"_s), 1);
        titles->addWidget(title(u"Nachname (optional)"_s), 1);
        QLabel *qualification = title(u"Qualifikation"_s);
        qualification->setFixedWidth(kQuickQualificationBoxWidth);
        titles->addWidget(qualification);
        QLabel *hours = title(u"Wochenstunden"_s);
        hours->setFixedWidth(kQuickHoursFieldWidth);
        titles->addWidget(hours);
        // Above the remove icons.
        titles->addSpacing(DesignTokens::kIconL + DesignTokens::kSpaceS + DesignTokens::kSpaceXsS);
        column->addWidget(m_columnTitles);
    }

    m_rowList = new KeyedCardList(m_input.page ? DesignTokens::kSpaceM : DesignTokens::kSpaceXs, content);
    m_rowList->setObjectName(u"quick-codes-rows"_s);
    column->addWidget(m_rowList);

    // A new row goes in at index m_rows.size(), that is, at the end, with the default draft's
    // values.
    m_addRow = new QPushButton(u"weitere Person"_s, content);
    m_addRow->setObjectName(u"quick-codes-add"_s);
    setThemeVariant(m_addRow, ThemeVariant::TextButton);
    m_addRow->setIcon(tintedIcon(Icon::Add, tokens.scheme().primary, tokens.textDisabled()));
    m_addRow->setMinimumHeight(DesignTokens::kControlHeight);
    connect(m_addRow, &QPushButton::clicked, this, [this] {
        if (m_busy)
            return;
        addRow(QuickCodeDraft::defaultValue(), m_rows.size());
        refreshRows();
        refresh();
    });
    column->addWidget(m_addRow, 0, Qt::AlignLeft);

    if (!m_input.page) {
        QLabel *tip = textLabel(u"Tipp: Mehrere Namen (eine Zeile pro Person, auch Spalten aus Excel) in ein "
                                u"Vorname-Feld einfügen."_s,
                                TextRole::BodySmall, content,
                                {.color = tokens.textSecondary(), .objectName = u"quick-codes-tip"_s});
        column->addWidget(tip);
    }
    // Takes up the spare height, so a short list stays at the top of the scroll area.
    column->addStretch(1);
    return verticalScrollArea(content, this);
}

QWidget *QuickLoginCodesView::buildFooter()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *footer = new QWidget(this);
    footer->setObjectName(u"quick-codes-footer"_s);
    // A QBoxLayout rather than a fixed row or column, because refresh() turns its direction when
    // the first code exists.
    m_footerLine = new QBoxLayout(QBoxLayout::TopToBottom, footer);
    m_footerLine->setContentsMargins(0, DesignTokens::kSpaceM, 0, 0);
    m_footerLine->setSpacing(DesignTokens::kSpaceS);

    auto *choice = new QWidget(footer);
    auto *choiceColumn = new QVBoxLayout(choice);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(DesignTokens::kSpaceXs);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(DesignTokens::kSpaceS);
    QLabel *valid = textLabel(u"Gültig"_s, TextRole::LabelLarge, choice,
                              {.color = tokens.textPrimary(), .weight = QFont::DemiBold, .wrap = false});
    chips->addWidget(valid);
    for (const int days : kValidities) {
        auto *chip = new ChoiceChip(QString::number(days) + u" Tage"_s, choice);
        chip->setObjectName(u"quick-codes-valid-"_s + QString::number(days));
        connect(chip, &QAbstractButton::clicked, this, [this, days] { chooseValidity(days); });
        chips->addWidget(chip);
        // The chips are appended in the order of kValidities. refresh() pairs chip and value by
        // index, so a chip added elsewhere would show the wrong choice as checked.
        m_validityChips.append(chip);
    }
    chips->addStretch(1);
    choiceColumn->addLayout(chips);
    m_summary = textLabel({}, TextRole::BodySmall, choice,
                          {.color = tokens.textSecondary(), .tabular = true, .objectName = u"quick-codes-summary"_s});
    choiceColumn->addWidget(m_summary);
    m_footerLine->addWidget(choice, 1);

    // The buttons share one widget so that refresh() can align them as a group, and the flow
    // layout wraps them when the width is short.
    m_buttons = new QWidget(footer);
    auto *buttons = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cancel = quickOutlinedButton(u"Abbrechen"_s, m_buttons);
    m_cancel->setObjectName(u"quick-codes-cancel"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(m_cancel);
    // Has no text yet; refresh() sets the count and shows the button once at least one code is
    // held.
    m_showCreated = quickOutlinedButton({}, m_buttons);
    m_showCreated->setObjectName(u"quick-codes-show-created"_s);
    connect(m_showCreated, &QPushButton::clicked, this, [this] {
        if (!m_busy && !m_created.isEmpty())
            showResult();
    });
    buttons->addWidget(m_showCreated);
    // No action is connected here. refresh() sets it while creatingAllowed() holds and takes it
    // away when a row becomes invalid or the list is empty.
    m_create = new BusyButton(quickCreateLabel(1), Icon::QrCode, m_buttons);
    m_create->setObjectName(u"quick-codes-create"_s);
    buttons->addWidget(m_create);
    m_footerLine->addWidget(m_buttons, 0, Qt::AlignRight | Qt::AlignBottom);
    return footer;
}

// Asks the result first, because showResult() sets the form's pointers to null. For the form it
// adds header, unscrolled content, divider line and footer, so the answer is the height at which
// nothing has to scroll.
int QuickLoginCodesView::heightForWidth(int width) const
{
    if (m_result)
        return m_result->heightForWidth(width);
    const auto heightOf = [width](const QWidget *widget) {
        const QLayout *layout = widget->layout();
        // A layout whose height doesn't depend on the width yields -1 here, and the widget's size
        // hint is taken instead.
        const int height = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : -1;
        return height >= 0 ? height : widget->sizeHint().height();
    };
    return heightOf(m_header) + heightOf(m_formColumn) + DesignTokens::kLineWidth + heightOf(m_footer);
}

// The pointer leads into m_rows and holds only until rows are added or removed. Look the row up
// again after a co_await or an insertion; null means the row is gone.
QuickLoginCodesView::Row *QuickLoginCodesView::rowOf(int id)
{
    for (Row &row : m_rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// A snapshot for runCreation(): the ids stay usable while m_rows changes, where indexes would
// shift.
QList<int> QuickLoginCodesView::rowIds() const
{
    QList<int> ids;
    for (const Row &row : m_rows)
        ids.append(row.id);
    return ids;
}

// showResult() moves the codes from m_created to the result, so the sum counts a code once, before
// and after the change of view.
int QuickLoginCodesView::heldCodes() const
{
    return int(m_created.size()) + (m_result ? int(m_result->codes().size()) : 0);
}

// Changes the data alone; the caller runs refreshRows() and refresh() afterwards, which lets a
// paste add many rows with one update. The position is clamped to 0 through m_rows.size(), so the
// size itself appends. Ids come from a rising counter and aren't given out again, as the row cards
// are keyed by them.
int QuickLoginCodesView::addRow(const QuickCodeDraft &value, qsizetype at)
{
    Row row;
    row.id = m_nextRowId++;
    row.firstName = value.firstName;
    row.lastName = value.lastName;
    row.qualification = value.qualification;
    row.hoursText = quickCodeHoursText(value.weeklyMinutes);
    m_rows.insert(qBound(qsizetype(0), at, m_rows.size()), row);
    return row.id;
}

// The last row may go too. The list is then empty, the column titles hide and creatingAllowed()
// turns false until a person is added.
void QuickLoginCodesView::removeRow(int id)
{
    if (m_busy)
        return;
    m_rows.removeIf([id](const Row &row) { return row.id == id; });
    refreshRows();
    refresh();
}

// The id isn't needed: one row's hours decide whether the create button works, and its
// qualification enters the summary of the whole list.
void QuickLoginCodesView::rowChanged(int id)
{
    Q_UNUSED(id);
    refreshRows();
    refresh();
}

// Stores the text at once and treats a line feed or tab in it as a pasted list, which is spread
// over this row and new ones behind it.
void QuickLoginCodesView::firstNameEdited(int id, const QString &text)
{
    Row *row = rowOf(id);
    if (!row)
        return;
    row->firstName = text;
    if (!text.contains(u'\n') && !text.contains(u'\t'))
        return;
    // After the field's own change is done: the rows are laid out anew.
    QTimer::singleShot(0, this, [this, id] {
        // Looked up and tested anew, since the row may have been removed, a run started or the
        // text changed before the timer fires. Two edits in quick succession queue two calls;
        // after the first has split the text, the second finds no separator and returns.
        Row *pasted = rowOf(id);
        if (!pasted || m_busy || (!pasted->firstName.contains(u'\n') && !pasted->firstName.contains(u'\t')))
            return;
        const QList<QuickCodeDraft> values = parseQuickCodePaste(pasted->firstName);
        if (values.isEmpty()) {
            pasted->firstName.clear();
        } else {
            // The first person fills the row pasted into. Qualification and hours replace the
            // row's values only when the paste carries them. This is finished before addRow(),
            // because an insertion can move the rows and leave this pointer dangling.
            const QuickCodeDraft &first = values.first();
            pasted->firstName = first.firstName;
            pasted->lastName = first.lastName;
            if (first.qualification)
                pasted->qualification = first.qualification;
            if (first.weeklyMinutes)
                pasted->hoursText = quickCodeHoursText(first.weeklyMinutes);
            // Finds the place right behind the pasted row. With rows A, B, C and three people
            // pasted into B, the second goes to index 2, the third to index 3, and C ends up at
            // index 4.
            qsizetype at = 0;
            while (at < m_rows.size() && m_rows.at(at).id != id)
                ++at;
            ++at;
            for (qsizetype index = 1; index < values.size(); ++index) {
                QuickCodeDraft value = values.at(index);
                // New rows without hours get the default, as an empty weekly time would otherwise
                // go to quickCodeHoursText().
                if (!value.weeklyMinutes)
                    value.weeklyMinutes = QuickCodeDraft::kDefaultWeeklyMinutes;
                addRow(value, at++);
            }
        }
        refreshRows();
        refresh();
    });
}

void QuickLoginCodesView::chooseValidity(int days)
{
    if (m_busy)
        return;
    m_validDays = days;
    refresh();
}

// The test for an empty list is needed because std::all_of is true for no rows. One row with
// invalid hours holds back the whole run, not just its own code.
bool QuickLoginCodesView::creatingAllowed() const
{
    return !m_busy && !m_rows.isEmpty()
        && std::all_of(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return quickCodeHoursValid(row.hoursText); });
}

// The busy flag is set before the refreshes, so the cards and buttons are drawn locked. Errors of
// an earlier run are dropped first; otherwise refresh() would count them as failures of this one.
void QuickLoginCodesView::create()
{
    if (!creatingAllowed())
        return;
    m_busy = true;
    for (Row &row : m_rows)
        row.error.reset();
    refreshRows();
    refresh();
    runReported(this, runCreation(QPointer<QuickLoginCodesView>(this), rowIds(), m_validDays));
}

// Static and handed a QPointer, because the view can be destroyed while a call is pending. The ids
// and the validity are copies, and the values needed from the view before the loop are read up
// front. Calls run one after another, so the codes are kept in the order of the rows.
QCoro::Task<void> QuickLoginCodesView::runCreation(QPointer<QuickLoginCodesView> self, QList<int> ids, int validDays)
{
    const auto actions = self->m_scope.read(loginCodeActionsProvider);
    const qint64 organizationId = self->m_input.organizationId;
    const qint64 stationId = self->m_input.stationId;
    for (const int id : std::as_const(ids)) {
        const Row *row = self->rowOf(id);
        if (!row)
            continue;
        // Copied out of the row before the wait: the row pointer may be stale afterwards, and the
        // draft is stored beside its code for the result.
        const QuickCodeDraft value{.firstName = row->firstName.trimmed(),
                                   .lastName = row->lastName.trimmed(),
                                   .qualification = row->qualification,
                                   .weeklyMinutes = parseQuickCodeHours(row->hoursText)};
        try {
            // Named, not a temporary of the co_await (GCC destroys those twice).
            QCoro::Task<LoginCodeCreatedDto> creating = actions->createInvite(organizationId, value.prefill(), stationId,
                                                                              validDays);
            LoginCodeCreatedDto created = co_await std::move(creating);
            // Closed meanwhile: the run ends here and the code goes with the view.
            if (!self || self->m_closed)
                co_return;
            // Stored before the row is looked up, so the code is kept whether or not its row is
            // still there. The row is only marked here and removed after the loop.
            self->m_created.append({std::move(created), value});
            if (Row *done = self->rowOf(id))
                done->done = true;
        } catch (...) {
            // A failed call can also return after the view is gone or closed, and there is then no
            // row to show the error on.
            if (!self || self->m_closed)
                co_return;
            if (Row *failed = self->rowOf(id))
                failed->error = describeLoginCodeAdminError(std::current_exception());
        }
        // Brings the count in the notice up to date after each person; the row cards wait for
        // refreshRows() at the end.
        self->refresh();
    }
    self->m_busy = false;
    // Only failed rows remain, so a second run doesn't make codes twice. If the second of three
    // rows fails, two codes are held and one row is left; when its retry succeeds, the result
    // opens with three codes.
    self->m_rows.removeIf([](const Row &row) { return row.done; });
    if (self->m_rows.isEmpty() && !self->m_created.isEmpty()) {
        self->showResult();
        co_return;
    }
    self->refreshRows();
    self->refresh();
}

void QuickLoginCodesView::showResult()
{
    // No way back: the rows left go, the codes move to the result.
    m_rows.clear();
    m_result = new QuickCodesResultView(m_scope, std::move(m_created), m_input.stationName, m_input.page);
    m_created.clear();
    connect(m_result, &QuickCodesResultView::doneRequested, this, [this] { close(); });
    // The form's pointers go to null before its widgets are replaced. refreshRows(), forget() and
    // focusFirstRow() test m_rowList and skip the form from here on.
    m_header = m_form = m_formColumn = m_footer = m_buttons = m_columnTitles = nullptr;
    m_rowList = nullptr;
    m_closeIcon = nullptr;
    m_notice = nullptr;
    m_addRow = m_cancel = m_showCreated = nullptr;
    m_create = nullptr;
    m_summary = nullptr;
    m_footerLine = nullptr;
    m_validityChips.clear();
    ContentSlot(m_layout).replace(m_result);
    m_result->setFocus(Qt::OtherFocusReason);
    updateGeometry();
}

void QuickLoginCodesView::refreshRows()
{
    if (!m_rowList)
        return;
    QList<KeyedCardList::Entry> entries;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        // A copy, because the two functions below capture it and must not depend on where the row
        // lies in m_rows. The id as key lets a card stay with its person when rows before it are
        // added or removed.
        const Row row = m_rows.at(index);
        const bool busy = m_busy;
        entries.append({QString::number(row.id),
                        [this, row, index, busy]() -> QWidget * {
                            auto *editor = new QuickCodeRowEditor(this, row.id, m_input.page);
                            editor->showRow(row, index, busy);
                            return editor;
                        },
                        [row, index, busy](QWidget *card) {
                            static_cast<QuickCodeRowEditor *>(card)->showRow(row, index, busy);
                        }});
    }
    m_rowList->setEntries(entries);

    // New rows are made last; Tab goes through them in the order shown.
    QList<QWidget *> chain;
    if (m_closeIcon)
        chain.append(m_closeIcon);
    for (const Row &row : std::as_const(m_rows)) {
        if (auto *editor = static_cast<QuickCodeRowEditor *>(m_rowList->widgetFor(QString::number(row.id))))
            chain.append(editor->controls());
    }
    chain.append(m_addRow);
    for (ChoiceChip *chip : std::as_const(m_validityChips))
        chain.append(chip);
    chain << m_cancel << m_showCreated << m_create;
    // Links neighbours from front to back, since setTabOrder() places the second widget right
    // after the first: a, b, c needs a–b and then b–c.
    for (qsizetype index = 1; index < chain.size(); ++index)
        setTabOrder(chain.at(index - 1), chain.at(index));
}

// Can run at any time: it does nothing before the footer is built or after the result has taken
// over. It rebuilds no row cards.
void QuickLoginCodesView::refresh()
{
    if (m_result || !m_footer)
        return;
    const qsizetype created = m_created.size();
    const qsizetype failed = std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.error.has_value(); });

    auto *noticeHost = m_formColumn->findChild<QWidget *>(u"quick-codes-notice-host"_s, Qt::FindDirectChildrenOnly);
    if (created == 0) {
        if (m_notice)
            ContentSlot(noticeHost->layout()).clear();
        m_notice = nullptr;
    } else {
        const QString count = quickCountText(created, u"1 Login-Code"_s, u" Login-Codes"_s);
        const NoticeTone tone = failed == 0 ? NoticeTone::Success : NoticeTone::Warning;
        const QString text = failed == 0 ? count + u" erstellt."_s
                                         : count + u" erstellt – "_s + quickCountText(failed, u"1 Person"_s, u" Personen"_s)
                + u" nicht. Bitte prüfen und erneut versuchen."_s;
        // A change of tone, say when the first failure follows a success, needs a new box; with
        // the same tone the existing one just gets the new text.
        if (!m_notice || m_notice->tone() != tone) {
            m_notice = new NoticeBox(text, tone);
            m_notice->setObjectName(u"quick-codes-notice"_s);
            ContentSlot(noticeHost->layout()).replace(m_notice);
        } else {
            m_notice->setMessage(text);
        }
    }
    if (m_columnTitles)
        m_columnTitles->setVisible(!m_rows.isEmpty());
    m_addRow->setEnabled(!m_busy);
    if (m_closeIcon)
        m_closeIcon->setEnabled(!m_busy);

    for (qsizetype index = 0; index < m_validityChips.size(); ++index) {
        m_validityChips.at(index)->setChecked(kValidities[index] == m_validDays);
        m_validityChips.at(index)->setEnabled(!m_busy);
    }
    // One entry per row, with an empty one for a person without a qualification, so the summary
    // also sees those.
    QList<std::optional<Qualification>> qualifications;
    for (const Row &row : std::as_const(m_rows))
        qualifications.append(row.qualification);
    m_summary->setText(quickCodeSummary(qualifications, m_rotation.get()));

    m_cancel->setText(created == 0 ? u"Abbrechen"_s : u"Schließen"_s);
    m_cancel->setEnabled(!m_busy);
    m_showCreated->setVisible(created > 0);
    m_showCreated->setText(u"Erstellte anzeigen ("_s + QString::number(created) + u')');
    m_showCreated->setEnabled(!m_busy);
    m_create->setLabel(quickCreateLabel(m_rows.size()));
    m_create->setBusy(m_busy);
    // During a run creatingAllowed() is false, but the action is left as it is; create() turns
    // down a second start by itself.
    if (creatingAllowed())
        m_create->setAction([this] { create(); });
    else if (!m_busy)
        m_create->setAction({});

    // Dialog and no codes yet: chips and buttons stand side by side. The first code brings in
    // another button, so the buttons move below; the page has them there from the start.
    const bool oneLine = !m_input.page && created == 0;
    m_footerLine->setDirection(oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_footerLine->setAlignment(m_buttons, oneLine ? Qt::AlignRight | Qt::AlignBottom : Qt::AlignRight);
    updateGeometry();
}

// Clears the codes, the result's copies and the typed names. The editors hold their own texts, so
// clearing m_rows alone would leave the names in the fields. Calling it twice does no harm, which
// close() followed by the destructor relies on.
void QuickLoginCodesView::forget()
{
    m_created.clear();
    if (m_result)
        m_result->forget();
    m_rows.clear();
    if (m_rowList) {
        for (const QString &key : m_rowList->keys()) {
            if (auto *editor = static_cast<QuickCodeRowEditor *>(m_rowList->widgetFor(key)))
                editor->clearTexts();
        }
    }
}

// Does nothing once the result is shown, as the row list is null by then. On the page the second
// of the row's controls gets the focus, in the dialog the first.
void QuickLoginCodesView::focusFirstRow()
{
    if (!m_rowList || m_rows.isEmpty())
        return;
    if (auto *editor = static_cast<QuickCodeRowEditor *>(m_rowList->widgetFor(QString::number(m_rows.first().id))))
        editor->controls().value(m_input.page ? 1 : 0)->setFocus(Qt::OtherFocusReason);
}

// May be entered twice, because the container's finished signal leads back here; m_closed lets the
// first call alone do the work. The flag is set before anything else so that a pending
// runCreation() stops when its call returns. It doesn't test m_busy, since the container can
// finish during a run.
void QuickLoginCodesView::close()
{
    if (m_closed)
        return;
    m_closed = true;
    forget();
    m_scope.invalidateFamily(loginCodesProvider);
    emit closeRequested();
}

// Page or dialog is decided once, when opening, and stays so if the window is resized later. The
// scope is held by reference and must outlive the view.
void showQuickLoginCodes(QWidget *context, ProviderScope &scope, qint64 organizationId, qint64 stationId,
                         const QString &stationName)
{
    if (!context)
        return;
    QuickLoginCodesView::Input input{
        .organizationId = organizationId, .stationId = stationId, .stationName = stationName, .page = !isWide(context)};
    if (input.page) {
        pushDetailPage(
            context, kQuickCodesTitle,
            [&scope, input](DetailPage *page) -> QWidget * {
                auto *view = new QuickLoginCodesView(scope, input);
                QObject::connect(view, &QuickLoginCodesView::closeRequested, page, [page] { page->dismiss(); });
                // The back button closes as the view's own buttons do.
                QObject::connect(page, &DetailPage::finished, view, [view] { view->close(); });
                // Put off to the next event loop pass, because the view has not been returned to
                // the page yet and has no place in a window to take the focus.
                QTimer::singleShot(0, view, [view] { view->focusFirstRow(); });
                return view;
            },
            DetailPlacement::Window);
        return;
    }
    // Closing forgets the codes: a tap outside or Escape must not.
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog,
                                               .maxWidth = kQuickDialogMaxWidth,
                                               .maxHeightFraction = 1.0,
                                               .maxHeight = kQuickDialogMaxHeight,
                                               .scrollable = false,
                                               .dismissible = false});
    auto *view = new QuickLoginCodesView(scope, input);
    // Both directions are connected: the view's closing dismisses the overlay, and an overlay that
    // ends by other means still makes the view forget its codes.
    QObject::connect(view, &QuickLoginCodesView::closeRequested, overlay, [overlay] { overlay->dismiss(); });
    QObject::connect(overlay, &ModalOverlay::finished, view, [view] { view->close(); });
    overlay->setContent(view);
    overlay->open();
    view->focusFirstRow();
}
