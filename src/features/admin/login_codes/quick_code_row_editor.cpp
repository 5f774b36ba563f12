/*
 * Holds the input controls for one person, laid out either as a single line or as a card. Edits
 * travel from a control through its change handler into the view's row, which is looked up by id
 * each time, and the view is then told about those changes that need a follow-up. In the other
 * direction showRow copies the row into the controls, under a flag that keeps the handlers from
 * taking that copy for typing. The constructor builds the controls both layouts share and then
 * hands over to buildLine or buildCard, so members belonging to the other layout stay null or
 * empty.
 */
#include "features/admin/login_codes/quick_codes_parts.h"

#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/raw_paste_line_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The page's chips; the others are in the menu beside them.
bool hasOwnQuickChip(Qualification qualification)
{
    // The two loops in buildCard split the list by this test, so each offered qualification lands
    // either on a chip or in the menu, not in both. showRow uses it too, to decide when the menu
    // chip must carry the choice.
    return qualification == Qualification::Dgkp || qualification == Qualification::Pfa
        || qualification == Qualification::Pa;
}

} // namespace

QToolButton *quickIconButton(Icon icon, const QString &tip, QWidget *parent)
{
    // The parent supplies the design tokens as well as owning the button.
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *button = new QToolButton(parent);
    button->setIcon(tintedIcon(icon, tokens.textSecondary(), tokens.textDisabled()));
    button->setIconSize(QSize(DesignTokens::kIconL, DesignTokens::kIconL));
    setPlainToolTip(button, tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

// The view is stored but not passed to QWidget as parent, so the editor has no parent until it is
// put into a layout or given one. The id stays with the person when rows move; the position shown
// comes in separately through showRow.
QuickCodeRowEditor::QuickCodeRowEditor(QuickLoginCodesView *view, int id, bool page)
    : m_view(view), m_id(id), m_page(page)
{
    const DesignTokens &tokens = DesignTokens::of(view);
    const QString suffix = QString::number(id);
    setObjectName(u"quick-code-row-"_s + suffix);

    const auto field = [&](QLineEdit *edit, const QString &key, const QString &name, const QString &hint) {
        edit->setObjectName(u"quick-code-"_s + key + u'-' + suffix);
        edit->setAccessibleName(name);
        edit->setPlaceholderText(hint);
        edit->setMinimumHeight(DesignTokens::kControlHeight);
        return edit;
    };
    // field returns the base type, so the cast restores the type of the object created in the same
    // expression.
    m_first = static_cast<RawPasteLineEdit *>(
        field(new RawPasteLineEdit(this), u"first"_s, u"Vorname"_s, page ? u"Vorname (optional)"_s : u"Vorname"_s));
    // textChanged also fires for texts set by code, hence the check of m_updating. Unlike the last
    // name, the first name is not written into the row here: the view receives the text and
    // decides what to do with it.
    connect(m_first, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_updating)
            m_view->firstNameEdited(m_id, text);
    });
    m_last = field(new QLineEdit(this), u"last"_s, u"Nachname"_s, page ? u"Nachname (optional)"_s : u"Nachname"_s);
    connect(m_last, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_updating)
            return;
        // The row is looked up at each edit instead of being kept as a pointer; if the view no
        // longer has it, the edit is dropped. A last name is stored without calling rowChanged.
        if (auto *row = m_view->rowOf(m_id))
            row->lastName = text;
    });
    m_hours = field(new QLineEdit(this), u"hours"_s, u"Wochenstunden"_s, page ? u"Wochenstunden"_s : QString());
    m_hours->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_hours, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_updating)
            return;
        // The text is stored as typed, even when it is no valid duration; showRow judges it later.
        if (auto *row = m_view->rowOf(m_id))
            row->hoursText = text;
        m_view->rowChanged(m_id);
    });
    auto *unit = plainLabel(u"h"_s, this, tokens.textSecondary());
    unit->setWordWrap(false);
    m_hoursFrame = new FieldFrame({}, m_hours, {}, unit, this);
    // Set again after the frame is built around the field, so this name is the last one given.
    m_hours->setAccessibleName(u"Wochenstunden"_s);

    m_remove = quickIconButton(Icon::PersonRemove, u"Person entfernen"_s, this);
    m_remove->setObjectName(u"quick-code-remove-"_s + suffix);
    connect(m_remove, &QToolButton::clicked, this, [this] { m_view->removeRow(m_id); });

    m_error = new ErrorLine(ErrorLine::Look::Field, this);
    m_error->setObjectName(u"quick-code-error-"_s + suffix);

    // Both builders place the controls created above, so this has to come last.
    if (page)
        buildCard(tokens);
    else
        buildLine();
}

// Brings the controls in line with the row and can be repeated at will: unchanged texts and an
// unchanged box index are left alone. The position counts from zero.
void QuickCodeRowEditor::showRow(const QuickLoginCodesView::Row &row, qsizetype position, bool busy)
{
    // Must be set before the first text changes, otherwise the handlers would write these values
    // back and report them to the view as edits.
    m_updating = true;
    setText(m_first, row.firstName);
    setText(m_last, row.lastName);
    setText(m_hours, row.hoursText);
    if (m_box) {
        // Entry 0 of the box is "Keine Angabe", so the list is shifted by one: the third
        // qualification has list index 2 and box index 3. One that is not in the list gives -1 + 1
        // = 0 and shows as "Keine Angabe".
        const int index = row.qualification ? int(quickCodeQualifications().indexOf(*row.qualification)) + 1 : 0;
        if (m_box->currentIndex() != index)
            m_box->setCurrentIndex(index);
    }
    // Without a qualification the comparison is false for every key, which unchecks all chips. In
    // the line layout the map is empty.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setChecked(row.qualification == it.key());
    if (m_more) {
        // A choice from the menu has no chip of its own, so this chip takes over its label and the
        // checked look; otherwise it returns to "mehr …".
        const bool other = row.qualification && !hasOwnQuickChip(*row.qualification);
        m_more->setText(other ? enumLabel(*row.qualification) : u"mehr …"_s);
        m_more->setChecked(other);
        // The label may have become longer or shorter, so the flow layout has to place the chips
        // anew.
        m_more->updateGeometry();
    }
    m_updating = false;

    if (m_position)
        m_position->setText(u"Person "_s + QString::number(position + 1));
    // Only marks the field; the typed text stays for the person to correct. An empty field counts
    // as valid.
    m_hoursFrame->setError(quickCodeHoursValid(row.hoursText) ? std::nullopt : std::optional<QString>(u"prüfen"_s));
    m_error->setText(row.error.value_or(QString()));
    for (QWidget *control : controls())
        control->setEnabled(!busy);
}

// The order follows the two layouts: the remove button stands in the card's top row but at the end
// of the line. showRow also uses this list to lock the controls while busy.
QList<QWidget *> QuickCodeRowEditor::controls() const
{
    QList<QWidget *> out;
    if (m_page)
        out.append(m_remove);
    out << m_first << m_last;
    if (m_box)
        out.append(m_box);
    // Walks the offered list, not the map, because QMap sorts by key and the chips were laid out
    // in list order. Qualifications without a chip give null and are skipped.
    for (const Qualification qualification : quickCodeQualifications()) {
        if (auto *chip = m_chips.value(qualification))
            out.append(chip);
    }
    if (m_more)
        out.append(m_more);
    out.append(m_hours);
    if (!m_page)
        out.append(m_remove);
    return out;
}

// Empties the fields under the same flag as showRow, so the view's row keeps its texts and hears
// of no edit.
void QuickCodeRowEditor::clearTexts()
{
    m_updating = true;
    m_first->clear();
    m_last->clear();
    m_hours->clear();
    m_updating = false;
}

void QuickCodeRowEditor::setText(QLineEdit *edit, const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and drops selection and undo history, even
    // for an equal text.
    if (edit->text() != text)
        edit->setText(text);
}

// The common end of box, chips and menu; nullopt clears the choice. The row is written first so
// that rowChanged finds the new value.
void QuickCodeRowEditor::choose(std::optional<Qualification> qualification)
{
    if (auto *row = m_view->rowOf(m_id))
        row->qualification = qualification;
    m_view->rowChanged(m_id);
}

void QuickCodeRowEditor::buildLine()
{
    m_box = new QComboBox(this);
    m_box->setObjectName(u"quick-code-qualification-"_s + QString::number(m_id));
    m_box->setAccessibleName(u"Qualifikation"_s);
    m_box->setFixedWidth(kQuickQualificationBoxWidth);
    m_box->setMinimumHeight(DesignTokens::kControlHeight);
    m_box->addItem(u"Keine Angabe"_s);
    for (const Qualification qualification : quickCodeQualifications())
        m_box->addItem(enumLabel(qualification), enumWire(qualification));
    // activated fires for a choice by the user, not for setCurrentIndex, so showRow needs no guard
    // for the box.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        const QList<Qualification> known = quickCodeQualifications();
        // Undoes the shift by one: box index 1 is list index 0, and box index 0 means no
        // qualification.
        choose(index > 0 ? std::optional<Qualification>(known.value(index - 1)) : std::nullopt);
    });
    m_hoursFrame->setFixedWidth(kQuickHoursFieldWidth);
    m_remove->setFixedHeight(DesignTokens::kControlHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *line = new QHBoxLayout;
    line->setSpacing(DesignTokens::kSpaceS);
    // Top alignment keeps the controls on a common upper edge when one of them grows taller than
    // the rest.
    line->addWidget(m_first, 1, Qt::AlignTop);
    line->addWidget(m_last, 1, Qt::AlignTop);
    line->addWidget(m_box, 0, Qt::AlignTop);
    line->addWidget(m_hoursFrame, 0, Qt::AlignTop);
    line->addWidget(m_remove, 0, Qt::AlignTop);
    column->addLayout(line);
    column->addWidget(m_error);
}

// The shared controls were created as children of the editor; adding them to the card's layout
// makes the card their parent.
void QuickCodeRowEditor::buildCard(const DesignTokens &tokens)
{
    QFrame *card = cardFrame(u"quick-code-card-"_s + QString::number(m_id), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceS,
                               DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceS);
    auto *top = new QHBoxLayout;
    top->setSpacing(DesignTokens::kSpaceS);
    m_position = textLabel({}, TextRole::TitleSmall, card, {.color = tokens.textPrimary(), .weight = QFont::DemiBold});
    top->addWidget(m_position, 1);
    top->addWidget(m_remove);
    column->addLayout(top);
    column->addWidget(m_first);
    column->addWidget(m_last);

    auto *chipHost = new QWidget(card);
    auto *chips = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, chipHost);
    chips->setContentsMargins(0, 0, 0, 0);
    QMenu *menu = nullptr;
    for (const Qualification qualification : quickCodeQualifications()) {
        if (!hasOwnQuickChip(qualification))
            continue;
        auto *chip = new ChoiceChip(enumLabel(qualification), chipHost);
        chip->setObjectName(u"quick-code-qualification-"_s + QString::number(m_id) + u'-' + enumWire(qualification));
        // Asks the row instead of the chip's check state, which a click may already have flipped.
        // A click on the chosen chip clears the choice; with Pfa in the row, a click on Dgkp
        // replaces it.
        connect(chip, &QAbstractButton::clicked, this, [this, qualification] {
            const QuickLoginCodesView::Row *row = m_view->rowOf(m_id);
            const bool chosen = row && row->qualification == qualification;
            choose(chosen ? std::nullopt : std::optional<Qualification>(qualification));
        });
        chips->addWidget(chip);
        m_chips.insert(qualification, chip);
    }
    m_more = new ChoiceChip(u"mehr …"_s, chipHost);
    m_more->setObjectName(u"quick-code-qualification-"_s + QString::number(m_id) + u"-more"_s);
    m_more->setToolTip(u"Weitere Qualifikationen"_s);
    m_more->setAccessibleName(u"Weitere Qualifikationen"_s);
    menu = new QMenu(m_more);
    menu->setObjectName(u"quick-code-qualification-menu-"_s + QString::number(m_id));
    for (const Qualification qualification : quickCodeQualifications()) {
        if (hasOwnQuickChip(qualification))
            continue;
        connect(menu->addAction(enumLabel(qualification)), &QAction::triggered, this,
                [this, qualification] { choose(qualification); });
    }
    // The way back to no qualification for a choice made in the menu, which has no chip to click a
    // second time.
    connect(menu->addAction(u"Keine Angabe"_s), &QAction::triggered, this, [this] { choose(std::nullopt); });
    connect(m_more, &QAbstractButton::clicked, this, [this, menu] {
        // The chip only opens the menu; its look follows the row.
        m_more->setChecked(!m_more->isChecked());
        // Opens at the chip's lower left corner. popup returns at once, and the choice arrives
        // later through the action's handler.
        menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    chips->addWidget(m_more);
    column->addWidget(chipHost);

    column->addWidget(textLabel(u"Wochenstunden"_s, TextRole::LabelMedium, card, {.color = tokens.textSecondary()}));
    column->addWidget(m_hoursFrame);
    column->addWidget(m_error);
}
