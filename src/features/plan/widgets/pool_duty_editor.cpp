/*
 * Lets a planner enter, change or remove one duty of an external pool person on one day.
 * PoolDutyEditor keeps its state in members and redraws its whole content from them in rebuild(),
 * while the text fields live on between redraws in a hidden parking widget. fill() sets the
 * starting state once; after that the handlers for person, shift type and free time change members
 * and call rebuild(). save() and remove() run as coroutines that mark the editor busy, call the
 * plan controller, refresh the list of pool people and then either close the sheet or show the
 * errors. The small widgets at the top draw the avatar, the chips and the person rows.
 */
#include "features/plan/widgets/pool_duty_editor.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/wire_enum.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/editor_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// Field errors shown in place; every other one goes to the violation notice.
const QStringList kPlacedFields = {QStringLiteral("poolPersonId"), QStringLiteral("firstName"),
                                   QStringLiteral("lastName"),     QStringLiteral("qualification"),
                                   QStringLiteral("shiftTypeId"),  QStringLiteral("startTime"),
                                   QStringLiteral("endTime")};

// Gives an empty string unless both ends are known, so a chip never shows half a range.
QString timeRange(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    if (!start || !end)
        return {};
    return start->toString() + QStringLiteral("–") + end->toString();
}

// The label is created even without a message and is merely hidden then, so it can be found under
// its key at any time. Plain text format keeps markup characters in a message from being
// interpreted.
QLabel *errorLine(const QString &key, const std::optional<QString> &message, QWidget *parent)
{
    auto *label = new QLabel(message.value_or(QString()), parent);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextColor(label, DesignTokens::of(parent).fieldErrorText());
    label->setVisible(message.has_value());
    return label;
}

} // namespace

// The types offered for a pool duty, in the plan's order. A type needs a start and an end as well
// as the day or night category; one without times is dropped even if it is active.
QList<ShiftTypeDto> poolShiftTypes(const MonthPlanDto &plan)
{
    QList<ShiftTypeDto> out;
    for (const ShiftTypeDto &type : plan.shiftTypes()) {
        if (type.active && (type.category == ShiftCategory::Day || type.category == ShiftCategory::Night) &&
            type.startTime && type.endTime)
            out.append(type);
    }
    return out;
}

// Joins qualification, number of duties and last use. A count of 1 gives "1 Dienst", 3 gives "3
// Dienste", and 0 is left out, so somebody without duties or a last date reads as the
// qualification followed by "noch nie hier".
QString poolPersonLine(const PoolPersonDto &person)
{
    QStringList parts{enumLabel(person.qualification)};
    if (person.dutiesHere >= 1)
        parts << (person.dutiesHere == 1 ? QStringLiteral("1 Dienst")
                                         : QString::number(person.dutiesHere) + QStringLiteral(" Dienste"));
    parts << (person.lastUsedHere ? QStringLiteral("zuletzt ") + formatDayMonth(*person.lastUsedHere)
                                  : QStringLiteral("noch nie hier"));
    return parts.join(QStringLiteral(" · "));
}

// Explains what a free time will count as. There is no hint while a time cannot be parsed or both
// are equal, the same cases in which canSave() refuses a free time.
std::optional<QString> freeHint(const QString &start, const QString &end, const QList<ShiftTypeDto> &poolTypes)
{
    const std::optional<LocalTime> from = CustomTime::parseTime(start);
    const std::optional<LocalTime> to = CustomTime::parseTime(end);
    if (!from || !to || *from == *to)
        return std::nullopt;
    const QString duration = formatMinutes(CustomTime::durationMinutes(*from, *to), {.withUnit = true});
    const QString counts = QStringLiteral("zählt als ") +
                           (CustomTime::category(*from, *to) == ShiftCategory::Night ? QStringLiteral("Nachtdienst")
                                                                                      : QStringLiteral("Tagdienst"));
    // Without pool types there is nothing to recommend, and codes.last() below relies on the list
    // not being empty.
    if (poolTypes.isEmpty())
        return duration + QStringLiteral(" · ") + counts;
    QStringList codes;
    for (const ShiftTypeDto &type : poolTypes)
        codes << type.code;
    // With the codes D, K and N the choice becomes "D, K oder N" and the hint ends in "für
    // D/K/N-Vorgaben bitte D, K oder N wählen". A single code stands alone.
    QString choice = codes.last();
    if (codes.size() > 1)
        choice = codes.mid(0, codes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" oder ") + codes.last();
    return duration + QStringLiteral(" · ") + counts + QStringLiteral(" – für ") + codes.join(QLatin1Char('/')) +
           QStringLiteral("-Vorgaben bitte ") + choice + QStringLiteral(" wählen");
}

// The initials are worked out once here; a different name needs a new avatar.
PoolAvatar::PoolAvatar(const QString &name, int size, QWidget *parent)
    : QWidget(parent), m_initials(initialsOf(name).toUpper()), m_size(size)
{
    setObjectName(QStringLiteral("pool-avatar"));
    setFixedSize(size, size);
}

void PoolAvatar::paintEvent(QPaintEvent *)
{
    const RosterColors &c = DesignTokens::of(this).roster();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.poolFill);
    painter.drawEllipse(rect());
    QFont font = painter.font();
    // The letters take 40 % of the diameter, cut to whole pixels: 28 px gives 11. Below 20 px the
    // minimum of 8 applies.
    font.setPixelSize(qMax(8, int(m_size * 0.4)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(c.poolText);
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}

KindChip::KindChip(bool marked, const std::optional<ShiftChipData> &chip, const QString &text,
                   std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_chip(chip)
{
    // A click toggles a checkable button by itself. The editor's tap handlers then rebuild all
    // chips from its members, so the mark follows the editor's state and tapping the marked chip
    // does not leave it unmarked.
    setCheckable(true);
    setChecked(marked);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // The code is painted as a chip and is not part of text(), so it has to be added here for
    // screen readers.
    setAccessibleName(chip ? chip->code + (text.isEmpty() ? QString() : QStringLiteral(" ") + text) : text);
    exposeAsSelectable(this, SelectableRole::Button);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize KindChip::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Must match paintEvent(): 12 px on each side, the chip rounded up, and a gap of 6 px only
    // when text follows. A chip 20.4 px wide with 60 px of text asks for 24 + 21 + 6 + 60 = 111
    // px.
    const int chipWidth = m_chip ? int(std::ceil(m_chip->measure().width())) + (text().isEmpty() ? 0 : 6) : 0;
    return QSize(24 + chipWidth + textWidth, isWide(this) ? 36 : 44);
}

void KindChip::paintEvent(QPaintEvent *)
{
    const PanelColors &c = DesignTokens::of(this).panels();
    const DesignTokens &t = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool marked = isChecked();
    painter.setPen(QPen(marked ? c.optionSelectedBorder : c.optionBorder, marked ? 1.5 : 1));
    painter.setBrush(marked ? c.optionSelectedFill : c.optionFill);
    // The inset of 0.75 is half of the thicker 1.5 px pen, which keeps the border inside the
    // widget instead of being cut off at its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    // Set after the frame is drawn, so only the chip and the text fade when the button is
    // disabled. The opacity goes back to 1 before the focus ring.
    if (!isEnabled())
        painter.setOpacity(0.5);
    qreal x = 12;
    if (m_chip) {
        const QSizeF size = m_chip->measure();
        m_chip->paint(painter, QRectF(QPointF(x, (height() - size.height()) / 2), size));
        x += size.width() + 6;
    }
    painter.setPen(marked ? c.optionCheck : t.textPrimary());
    painter.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    painter.setOpacity(1);
    paintFocusRing(painter, *this, 6);
}

PersonOption::PersonOption(const QString &name, const QString &detail, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A fixed vertical policy holds the row at its sizeHint() height. searchPanel() adds up these
    // hints to decide whether the list has to scroll.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The visible texts are child labels and the button's own text is empty, so the name for
    // screen readers is put together here.
    setAccessibleName(name + QStringLiteral(", ") + detail);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceXsS, DesignTokens::kSpaceS,
                            DesignTokens::kSpaceXsS);
    row->setSpacing(DesignTokens::kSpaceSM);
    row->addWidget(new PoolAvatar(name, 28, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *nameLabel = plainLabel(name, this);
    nameLabel->setObjectName(QStringLiteral("pool-person-name"));
    QFont f = nameLabel->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    nameLabel->setFont(f);
    texts->addWidget(nameLabel);
    auto *detailLabel = plainLabel(detail, this, DesignTokens::of(this).textSecondary(), 12);
    detailLabel->setObjectName(QStringLiteral("pool-person-detail"));
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    for (QLabel *label : findChildren<QLabel *>()) {
        // One line each: a wrapping label would ask for more height than it takes.
        label->setWordWrap(false);
        // Without this the labels would take the mouse events, and a click on the name would
        // depend on them passing it on to the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize PersonOption::sizeHint() const
{
    // The size comes from the layout, as the button has no text of its own to measure. 44 px is
    // the least height, also for a row whose texts need less.
    QSize size = layout() ? layout()->sizeHint() : QSize(200, 44);
    return size.expandedTo(QSize(0, 44));
}

void PersonOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paints only the hover background and the focus ring; avatar and labels are child widgets and
    // draw themselves on top.
    if (underMouse() && isEnabled())
        painter.fillRect(rect(), DesignTokens::of(this).panels().optionSelectedFill);
    paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
}

PickedPerson::PickedPerson(const PickedPoolPerson &person, std::function<void()> onChange, bool busy, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pool-picked"));
    setThemeVariant(this, ThemeVariant::Card);
    setMinimumHeight(44);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceXsS, DesignTokens::kSpaceXsS,
                            DesignTokens::kSpaceXsS);
    row->setSpacing(DesignTokens::kSpaceSM);
    row->addWidget(new PoolAvatar(person.displayName, 28, this));
    auto *name = plainLabel(person.displayName, this);
    name->setObjectName(QStringLiteral("pool-picked-name"));
    QFont f = name->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    name->setWordWrap(false);
    row->addWidget(name);
    // A person chosen from the search list brings the line from poolPersonLine(). One set by
    // fill() has no detail, and the qualification stands in for it.
    auto *detail = plainLabel(QStringLiteral("· ") + person.detail.value_or(enumLabel(person.qualification)), this,
                              DesignTokens::of(this).textSecondary(), 12);
    detail->setObjectName(QStringLiteral("pool-picked-detail"));
    row->addWidget(detail, 1);
    auto *change = new QPushButton(QStringLiteral("Ändern"), this);
    change->setObjectName(QStringLiteral("pool-change-person"));
    setThemeVariant(change, ThemeVariant::TextButton);
    change->setEnabled(!busy);
    // onChange is called without a check, so the caller has to pass a function.
    connect(change, &QPushButton::clicked, this, [onChange = std::move(onChange)] { onChange(); });
    row->addWidget(change);
}

PoolDutyEditor::PoolDutyEditor(ProviderScope &scope, PlanKey key, QDate date, std::optional<qint64> poolPersonId,
                               std::optional<PoolDutyDto> existing, std::optional<StaffingStatusDto> preset,
                               std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_key(key), m_date(date), m_poolPersonId(poolPersonId),
      m_preset(std::move(preset)), m_onClose(std::move(onClose)), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("pool-editor"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The parent of the input fields whenever they are not part of the visible content. They are
    // created once and moved in and out by rebuild(), which keeps their text, cursor and
    // connections.
    m_fieldPark = new QWidget(this);
    m_fieldPark->hide();
    m_search = new QLineEdit(m_fieldPark);
    m_search->setObjectName(QStringLiteral("pool-search"));
    m_search->setPlaceholderText(QStringLiteral("Name suchen oder neu anlegen"));
    // textEdited fires for typing only. The clear() calls in pick() and unpick() therefore cause
    // no extra rebuild.
    connect(m_search, &QLineEdit::textEdited, this, [this] { rebuild(); });
    const auto nameField = [this](const QString &key, const QString &label, const QString &field) {
        auto *edit = new QLineEdit(m_fieldPark);
        edit->setObjectName(key);
        edit->setMaxLength(100);
        edit->setAccessibleName(label);
        // Typing normally leaves the content alone. A full rebuild is needed only when this field
        // shows an error, because its error line has to disappear.
        connect(edit, &QLineEdit::textEdited, this, [this, field] {
            if (m_fieldErrors.contains(field)) {
                clearErrors({field});
                rebuild();
            } else {
                // Only the save button follows the names.
                if (auto *save = findChild<QPushButton *>(QStringLiteral("pool-save")))
                    save->setEnabled(canSave());
            }
        });
        return edit;
    };
    m_first = nameField(QStringLiteral("pool-first"), QStringLiteral("Vorname"), QStringLiteral("firstName"));
    m_last = nameField(QStringLiteral("pool-last"), QStringLiteral("Nachname"), QStringLiteral("lastName"));
    // Runs when the section reports a change. It updates the error texts, the save button and the
    // hint in place, so the form is not rebuilt while somebody types a time.
    m_times = new CustomTimeSection(
        [this] {
            clearErrors({QStringLiteral("startTime"), QStringLiteral("endTime")});
            m_times->setFieldErrors(m_fieldErrors);
            if (auto *save = findChild<QPushButton *>(QStringLiteral("pool-save")))
                save->setEnabled(canSave());
            // Looked up by name each time because every rebuild() makes a new label, and none
            // exists while a shift type is chosen.
            if (auto *hint = findChild<QLabel *>(QStringLiteral("pool-free-hint"))) {
                const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
                const std::optional<QString> text =
                    plan ? freeHint(m_times->start()->text(), m_times->end()->text(), poolShiftTypes(*plan))
                         : std::nullopt;
                hint->setText(text.value_or(QString()));
                hint->setVisible(text.has_value());
            }
        },
        m_fieldPark);

    // A plan that arrives after opening fills nothing: the form only shows it.
    watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &) { rebuild(); }, false);
    // A reloaded list of people changes the search results, so the content is drawn again. The
    // kept fields preserve what has been typed.
    watchProvider(this, scope, poolPeopleProvider(key.stationId),
                  [this](const AsyncValue<QList<PoolPersonDto>> &) { rebuild(); }, false);
    // fill() only sets members and field texts and draws nothing, so it has to run before the
    // first rebuild(). It also needs the fields created above.
    fill();
    rebuild();
}

// Sets the starting state from the first source that applies: an existing duty, then the given
// person, and with it a preset from a staffing requirement. Runs once, from the constructor.
void PoolDutyEditor::fill()
{
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    std::optional<qint64> personId = m_poolPersonId;
    if (!personId && m_existing)
        personId = m_existing->poolPersonId;
    // Opened for a person who already has a duty that day, the editor turns into a change of that
    // duty. save() then sends its id instead of creating a second one.
    if (!m_existing && personId && plan) {
        if (const PoolDutyDto *duty = plan->poolDutyFor(*personId, m_date))
            m_existing = *duty;
    }
    if (m_existing) {
        m_picked = PickedPoolPerson{m_existing->poolPersonId, std::nullopt, m_existing->displayName,
                                    m_existing->qualification};
        // A duty with a shift type marks that type's chip; a custom one opens the free time with
        // its own times, leaving a missing time blank.
        if (!m_existing->custom) {
            m_selectedType = m_existing->shiftTypeId;
        } else {
            m_ownTime = true;
            m_times->start()->setText(m_existing->startTime ? m_existing->startTime->toString() : QString());
            m_times->end()->setText(m_existing->endTime ? m_existing->endTime->toString() : QString());
        }
        // An existing duty wins over the preset, which is not looked at in this case.
        return;
    }
    // If the plan has no row for this person, m_picked stays empty and the editor starts with the
    // search.
    if (personId && plan) {
        for (const PoolPersonRow &row : plan->poolPeople()) {
            if (row.poolPersonId == *personId) {
                m_picked = PickedPoolPerson{row.poolPersonId, std::nullopt, row.displayName, row.qualification};
                break;
            }
        }
    }
    // From here on only the kind of duty is prefilled. This needs the plan, since codes are
    // matched against its shift types.
    if (!m_preset || !plan)
        return;
    // Codes are compared without outer spaces and regardless of case, so " n1" in the preset
    // matches the type "N1".
    const QString code = m_preset->shiftCode.value_or(QString()).trimmed().toLower();
    if (!code.isEmpty()) {
        for (const ShiftTypeDto &type : poolShiftTypes(*plan)) {
            if (type.code.trimmed().toLower() == code) {
                m_selectedType = type.id;
                break;
            }
        }
        // A preset with a code never falls back to its time window. If no pool type has the code,
        // nothing is chosen and the user has to decide.
        return;
    }
    if (!m_preset->windowStart && !m_preset->windowEnd)
        return;
    // The first gap takes precedence over the whole window: for a window from 07:00 to 19:00 whose
    // first gap is 13:00 to 19:00, the fields get 13:00 and 19:00. Later gaps are not used.
    const StaffingGapDto *gap = m_preset->gaps.isEmpty() ? nullptr : &m_preset->gaps.first();
    const std::optional<LocalTime> start = gap ? std::optional<LocalTime>(gap->from) : m_preset->windowStart;
    const std::optional<LocalTime> end = gap ? std::optional<LocalTime>(gap->to) : m_preset->windowEnd;
    // Without gaps a window may have only one end, and that is not enough to fill in a time.
    if (!start || !end)
        return;
    m_ownTime = true;
    m_times->start()->setText(start->toString());
    m_times->end()->setText(end->toString());
}

// The one condition for both the save button and save() itself. It reads the fields directly, so
// it has to be asked again after each change to them.
bool PoolDutyEditor::canSave() const
{
    // A new person needs both names, and spaces alone do not count. Otherwise somebody must have
    // been picked.
    const bool personOk = m_creating ? !m_first->text().trimmed().isEmpty() && !m_last->text().trimmed().isEmpty()
                                     : m_picked.has_value();
    bool kindOk = m_selectedType.has_value();
    // The free time replaces the check for a shift type. Only equal times are refused; an end
    // before the start, such as 19:00 to 07:00, passes.
    if (m_ownTime) {
        const std::optional<LocalTime> start = CustomTime::parseTime(m_times->start()->text());
        const std::optional<LocalTime> end = CustomTime::parseTime(m_times->end()->text());
        kindOk = start && end && *start != *end;
    }
    return !m_busy && personOk && kindOk;
}

// Leaves m_existing alone, so picking somebody else while changing a duty moves that same duty to
// the new person when it is saved.
void PoolDutyEditor::pick(const PoolPersonDto &person)
{
    m_picked = PickedPoolPerson{person.id, poolPersonLine(person), person.displayName, person.qualification};
    m_creating = false;
    m_search->clear();
    // Errors about the person belong to the previous choice; those about the time still apply and
    // stay.
    clearErrors({QStringLiteral("poolPersonId"), QStringLiteral("firstName"), QStringLiteral("lastName"),
                 QStringLiteral("qualification")});
    rebuild();
}

void PoolDutyEditor::startCreate()
{
    // What was typed into the search becomes the suggestion for the two name fields, replacing any
    // names left there from an earlier attempt.
    const PoolName name = splitPoolName(m_search->text());
    m_first->setText(name.firstName);
    m_last->setText(name.lastName);
    m_creating = true;
    // m_creating and m_picked exclude each other: canSave() and save() look at only one of them,
    // depending on m_creating.
    m_picked.reset();
    clearErrors({QStringLiteral("poolPersonId")});
    rebuild();
}

// The way back to the search, both from a picked person and from the form for a new one. It does
// nothing during a request, whose result still refers to the current choice.
void PoolDutyEditor::unpick()
{
    if (m_busy)
        return;
    m_picked.reset();
    m_creating = false;
    m_search->clear();
    rebuild();
}

// The typed times stay in their fields and are merely ignored while m_ownTime is false, so they
// are there again when the free time is chosen later.
void PoolDutyEditor::chooseType(qint64 typeId)
{
    m_selectedType = typeId;
    m_ownTime = false;
    clearErrors({QStringLiteral("shiftTypeId"), QStringLiteral("startTime"), QStringLiteral("endTime")});
    rebuild();
}

void PoolDutyEditor::chooseFree()
{
    m_ownTime = true;
    // Dropped so that no shift type stays selected beside the free time. Going back to a type
    // needs a new tap on its chip.
    m_selectedType.reset();
    clearErrors({QStringLiteral("shiftTypeId")});
    rebuild();
}

// Changes the map only; the caller has to rebuild or update the widgets. The general message in
// m_error is not touched and stays until the next save or removal.
void PoolDutyEditor::clearErrors(const QStringList &names)
{
    for (const QString &name : names)
        m_fieldErrors.remove(name);
}

QString PoolDutyEditor::shortDay() const
{
    return formatWeekdayDayMonth(m_date);
}

// Sends the duty and closes the editor on success. The request carries either a new person or a
// person's id, and either a pair of times or a shift type.
void PoolDutyEditor::save()
{
    if (!canSave())
        return;
    PoolDutyUpsert upsert;
    // With an id the request changes the existing duty; without one it creates a new duty.
    if (m_existing)
        upsert.id = m_existing->id;
    // m_picked can be dereferenced in the else branch because canSave() has just made sure that it
    // holds a person.
    if (m_creating)
        upsert.newPerson = PoolPersonCreate{m_first->text().trimmed(), m_last->text().trimmed(), m_qualification};
    else
        upsert.poolPersonId = m_picked->id;
    upsert.date = m_date;
    if (m_ownTime) {
        upsert.startTime = CustomTime::parseTime(m_times->start()->text());
        upsert.endTime = CustomTime::parseTime(m_times->end()->text());
    } else {
        upsert.shiftTypeId = m_selectedType;
    }
    // No note field here: a changed duty keeps its note.
    if (m_existing && m_existing->note && !m_existing->note->trimmed().isEmpty())
        upsert.note = m_existing->note->trimmed();

    // Set before the request starts: canSave() is false from now on, so a second tap sends
    // nothing, and the rebuild draws the controls disabled.
    m_busy = true;
    m_error.reset();
    m_fieldErrors.clear();
    rebuild();
    // The editor and the scope can both disappear while the request runs. The coroutine therefore
    // works with guarded pointers and with copies of everything it sends or shows.
    QPointer<PoolDutyEditor> self(this);
    QPointer<ProviderScope> scope(&m_scope);
    const PlanKey key = m_key;
    const QString pickedName = m_picked ? m_picked->displayName : QString();
    runReported(this, [self, scope, key, upsert, pickedName]() -> QCoro::Task<void> {
        std::optional<PoolDutyChangeResponse> reply;
        std::exception_ptr failure;
        try {
            // Thrown inside the try block, so a missing scope takes the same path as a failed
            // request.
            if (!scope)
                throw PlanNotLoadedError();
            reply = co_await scope->controller(planControllerProvider(key)).savePoolDuty(upsert);
        } catch (...) {
            // Kept for later, since the code after the try block has to check first whether the
            // editor still exists.
            failure = std::current_exception();
        }
        // Comes before the check of self on purpose: the duty is saved even if the editor has gone
        // meanwhile, and the counts and last dates in the pool list have to be loaded again.
        if (reply && scope)
            scope->invalidate(poolPeopleProvider(key.stationId));
        if (!self)
            co_return;
        if (reply) {
            // The name in the reply is preferred. For a newly created person nobody was picked, so
            // pickedName is empty and the reply is the only source.
            QString name = pickedName;
            if (reply->poolDuty)
                name = reply->poolDuty->displayName;
            else if (reply->poolPerson)
                name = reply->poolPerson->displayName;
            const QString label = reply->poolDuty ? reply->poolDuty->label() : QString();
            // Window and day are fetched before m_onClose(), which may destroy the editor. After
            // that call self is not used any more.
            QPointer<QWidget> screen = self->window();
            const QString day = self->shortDay();
            self->m_onClose();
            if (screen)
                showInfoSnackBar(screen, name + (label.isEmpty() ? QString() : QStringLiteral(" · ") + label) +
                                             QStringLiteral(" am ") + day + QStringLiteral(" eingetragen"));
            co_return;
        }
        // The controls have to be released before the rebuild, or the form would be drawn disabled
        // and could not be corrected.
        self->m_busy = false;
        // Errors for the fields in kPlacedFields appear beside their inputs, the others in the
        // notice at the bottom.
        const FormErrors errors = spreadFieldErrors(failure, kPlacedFields);
        self->m_fieldErrors.insert(errors.fields);
        self->m_error = errors.general;
        self->rebuild();
    });
}

// Deletes the existing duty, following the same steps as save(): busy first, then the request,
// then close or show the error. Nothing happens for a duty that has not been saved yet.
void PoolDutyEditor::remove()
{
    if (!m_existing || m_busy)
        return;
    m_busy = true;
    m_error.reset();
    rebuild();
    QPointer<PoolDutyEditor> self(this);
    QPointer<ProviderScope> scope(&m_scope);
    const PlanKey key = m_key;
    // Copied because m_existing belongs to the editor, which may be gone by the time the request
    // is made.
    const qint64 dutyId = m_existing->id;
    runReported(this, [self, scope, key, dutyId]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            if (!scope)
                throw PlanNotLoadedError();
            co_await scope->controller(planControllerProvider(key)).deletePoolDuty(dutyId);
        } catch (...) {
            failure = std::current_exception();
        }
        // As in save(), the pool list is refreshed whether or not the editor is still open.
        if (!failure && scope)
            scope->invalidate(poolPeopleProvider(key.stationId));
        if (!self)
            co_return;
        if (!failure) {
            QPointer<QWidget> screen = self->window();
            const QString day = self->shortDay();
            self->m_onClose();
            if (screen)
                showInfoSnackBar(screen, QStringLiteral("Pool-Dienst am ") + day + QStringLiteral(" entfernt"));
            co_return;
        }
        self->m_busy = false;
        // A removal has no input to blame, so the whole error goes into the general notice.
        self->m_error = describeError(failure);
        self->rebuild();
    });
}

// Builds the search field, the list of matching people and the button for a new one. The field
// itself is the kept m_search, borrowed from the parking widget until the next rebuild.
QWidget *PoolDutyEditor::searchPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    column->addWidget(m_search);
    m_search->setEnabled(!m_busy);
    m_search->show();

    const AsyncValue<QList<PoolPersonDto>> people = m_scope.read(poolPeopleProvider(m_key.stationId));
    const QString query = m_search->text().trimmed();
    // While nothing is loaded the list is empty and the count reads 0; the bar or the message
    // below then tells why.
    const QList<PoolPersonDto> all = people.hasValue() ? people.value() : QList<PoolPersonDto>();
    const QList<PoolPersonDto> shown = filterPoolPeople(all, query);
    // With a query the title counts the hits: "1 TREFFER", "4 TREFFER". Without one it gives the
    // number of all saved people, not of the rows shown.
    const QString title = !query.isEmpty()
                              ? (shown.size() == 1 ? QStringLiteral("1 TREFFER")
                                                   : QString::number(shown.size()) + QStringLiteral(" TREFFER"))
                              : QStringLiteral("ZULETZT EINGESETZT · ") + QString::number(all.size()) +
                                    QStringLiteral(" GESPEICHERT");
    auto *titleLabel = textLabel(title, TextStyle {}.withPixelSize(12).withWeight(QFont::DemiBold), panel,
                                 {.color = DesignTokens::of(panel).textSecondary(), .wrap = false});
    titleLabel->setObjectName(QStringLiteral("pool-list-title"));
    column->addWidget(titleLabel);
    // Only a list without a value shows the bar or the error text. During a reload that still has
    // its old value the rows simply stay.
    if (!people.hasValue() && people.isLoading()) {
        auto *bar = new QProgressBar(panel);
        // A range from 0 to 0 makes Qt show a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setFixedHeight(3);
        bar->setTextVisible(false);
        column->addWidget(bar);
    } else if (!people.hasValue() && people.hasError()) {
        column->addWidget(plainLabel(QStringLiteral("Gespeicherte Poolkräfte konnten nicht geladen werden."), panel));
    }
    // Created without a parent, as only the height of the rows decides where it goes: into a
    // scroll area, directly into the panel, or nowhere.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    int listHeight = 0;
    for (const PoolPersonDto &person : shown) {
        // The person is captured by value, because the list it comes from ends with this method
        // while the row lives on.
        auto *option = new PersonOption(person.displayName, poolPersonLine(person), [this, person] { pick(person); }, list);
        option->setObjectName(QStringLiteral("pool-person-") + QString::number(person.id));
        option->setEnabled(!m_busy);
        rows->addWidget(option);
        listHeight += option->sizeHint().height();
    }
    // Rows are at least 44 px high. Five of that height make exactly 220 and fit; a sixth makes
    // 264 and the list scrolls.
    if (listHeight > 220) {
        // A long list of hits scrolls within 220 px.
        QScrollArea *scroll = fittingScrollArea(list, panel);
        scroll->setFixedHeight(220);
        column->addWidget(scroll);
    } else if (!shown.isEmpty()) {
        list->setParent(panel);
        column->addWidget(list);
    } else {
        // Without rows the list was never given a parent, so nobody else would delete it.
        delete list;
    }
    auto *create = new QPushButton(query.isEmpty() ? QStringLiteral("Neue Poolkraft anlegen")
                                                   : QStringLiteral("„") + query + QStringLiteral("“ als neue Poolkraft anlegen"),
                                   panel);
    create->setObjectName(QStringLiteral("pool-create"));
    create->setIcon(tintedIcon(Icon::Add, DesignTokens::of(this).primaryButton()));
    setThemeVariant(create, ThemeVariant::TextButton);
    create->setEnabled(!m_busy);
    connect(create, &QPushButton::clicked, this, [this] { startCreate(); });
    column->addWidget(create, 0, Qt::AlignLeft);
    return panel;
}

// The form for a new person. The name fields are the kept ones, while the qualification box is
// made anew each time and takes its value from m_qualification.
QWidget *PoolDutyEditor::createForm(QWidget *parent)
{
    auto *form = new QWidget(parent);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    // Stacks title, input and error line. The line is named after the input, so "pool-first" gets
    // "pool-first-error", while errorKey is the field's name in m_fieldErrors.
    const auto field = [this, form](const QString &label, QWidget *input, const QString &errorKey) {
        auto *box = new QWidget(form);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(DesignTokens::kSpaceXxs);
        auto *title = textLabel(label, TextStyle {}.withPixelSize(12).withWeight(QFont::DemiBold), box,
                                {.color = DesignTokens::of(box).textSecondary(), .wrap = false});
        title->setBuddy(input);
        boxColumn->addWidget(title);
        boxColumn->addWidget(input);
        input->setEnabled(!m_busy);
        input->show();
        boxColumn->addWidget(errorLine(input->objectName() + QStringLiteral("-error"),
                                       m_fieldErrors.contains(errorKey) ? std::optional(m_fieldErrors.value(errorKey))
                                                                        : std::nullopt,
                                       box));
        return box;
    };
    auto *qualification = new QComboBox(form);
    qualification->setObjectName(QStringLiteral("pool-qualification"));
    for (const Qualification q : {Qualification::Dgkp, Qualification::Pfa, Qualification::Pa})
        qualification->addItem(enumLabel(q), QVariant::fromValue(int(q)));
    // findData() gives -1 for a qualification that is not among the three entries; the first entry
    // is shown then.
    qualification->setCurrentIndex(qMax(0, qualification->findData(int(m_qualification))));
    // activated reports choices by the user only, so setting the index above does not come back
    // here. The value must be stored at once, or the next rebuild would lose it.
    connect(qualification, &QComboBox::activated, this, [this, qualification](int index) {
        if (index >= 0)
            m_qualification = Qualification(qualification->itemData(index).toInt());
    });
    QWidget *first = field(QStringLiteral("Vorname"), m_first, QStringLiteral("firstName"));
    QWidget *last = field(QStringLiteral("Nachname"), m_last, QStringLiteral("lastName"));
    QWidget *choice = field(QStringLiteral("Qualifikation"), qualification, QStringLiteral("qualification"));
    auto *names = new QHBoxLayout;
    names->addWidget(first, 1);
    names->addWidget(last, 1);
    // The form has not been laid out yet and has no useful width of its own, so the width around
    // the editor decides. From 440 px the qualification sits beside the names, below that it gets
    // its own line.
    const int width = parentWidget() ? parentWidget()->width() : this->width();
    if (width >= 440) {
        choice->setFixedWidth(140);
        names->addWidget(choice);
        column->addLayout(names);
    } else {
        column->addLayout(names);
        column->addWidget(choice);
    }
    auto *back = new QPushButton(QStringLiteral("Doch eine gespeicherte Poolkraft wählen"), form);
    back->setObjectName(QStringLiteral("pool-pick-saved"));
    setThemeVariant(back, ThemeVariant::TextButton);
    back->setEnabled(!m_busy);
    connect(back, &QPushButton::clicked, this, [this] { unpick(); });
    column->addWidget(back, 0, Qt::AlignLeft);
    return form;
}

// The plan's pool duty types as chips (an inactive type the duty still has first), then "Zeit frei".
QWidget *PoolDutyEditor::kindChips(const MonthPlanDto &plan, const QList<ShiftTypeDto> &types, QWidget *body)
{
    auto *chips = new QWidget(body);
    auto *flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // The duty's type may be absent from the types on offer. It gets a chip of its own so that the
    // current choice stays visible and can be chosen again after trying another.
    if (m_existing && !m_existing->custom && m_existing->shiftTypeId) {
        const qint64 typeId = *m_existing->shiftTypeId;
        // Tells whether the type is on offer, which is more than its active flag: poolShiftTypes()
        // also drops types without times or of another category.
        const bool active = std::any_of(types.begin(), types.end(), [typeId](const ShiftTypeDto &type) {
            return type.id == typeId;
        });
        if (!active) {
            const ShiftTypeDto *type = plan.shiftTypeById(typeId);
            // The code stored with the duty comes first, then the one of the plan's type, and the
            // duty's label if the plan does not know the type either.
            const QString code = m_existing->code.value_or(type ? type->code : m_existing->label());
            const ShiftChipData chip = ShiftChipData::hex(code, type ? std::optional(type->color) : std::nullopt,
                                                          ShiftChipSize::Small);
            // Each end falls back on its own: the duty's time if it has one, else the type's. If
            // either is still missing, the chip shows no range.
            const QString text = timeRange(m_existing->startTime ? m_existing->startTime : (type ? type->startTime : std::nullopt),
                                           m_existing->endTime ? m_existing->endTime : (type ? type->endTime : std::nullopt));
            auto *inactive = new KindChip(!m_ownTime && m_selectedType == typeId, chip, text,
                                          [this, typeId] { chooseType(typeId); }, chips);
            inactive->setObjectName(QStringLiteral("pool-kind-inactive"));
            inactive->setEnabled(!m_busy);
            flow->addWidget(inactive);
        }
    }
    for (const ShiftTypeDto &type : types) {
        // A type's chip is marked only while the free time is off, so it is never marked together
        // with the free chip. The id is copied, as the type itself does not outlive the list.
        auto *chip = new KindChip(!m_ownTime && m_selectedType == type.id,
                                  ShiftChipData::hex(type.code, type.color, ShiftChipSize::Small),
                                  timeRange(type.startTime, type.endTime),
                                  [this, id = type.id] { chooseType(id); }, chips);
        chip->setObjectName(QStringLiteral("pool-kind-") + type.code);
        chip->setEnabled(!m_busy);
        flow->addWidget(chip);
    }
    auto *free = new KindChip(m_ownTime, std::nullopt, QStringLiteral("Zeit frei"), [this] { chooseFree(); }, chips);
    free->setObjectName(QStringLiteral("pool-kind-free"));
    free->setEnabled(!m_busy);
    flow->addWidget(free);
    return chips;
}

// "Entfernen" for a duty there is, "Abbrechen" and "Eintragen".
void PoolDutyEditor::addActions(QHBoxLayout *row)
{
    // The buttons need the footer as their parent, and the row already belongs to it.
    QWidget *footer = row->parentWidget();
    if (m_existing) {
        auto *remove = new QPushButton(QStringLiteral("Entfernen"), footer);
        remove->setObjectName(QStringLiteral("pool-delete"));
        setButtonTone(remove, ButtonTone::ErrorOutlined);
        remove->setEnabled(!m_busy);
        // The local button hides the method of the same name, hence this->remove(). The same goes
        // for save below.
        connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
        row->addWidget(remove);
    }
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), footer);
    cancel->setObjectName(QStringLiteral("pool-cancel"));
    cancel->setEnabled(!m_busy);
    connect(cancel, &QPushButton::clicked, this, [this] { m_onClose(); });
    row->addWidget(cancel);
    auto *save = new QPushButton(m_busy ? QStringLiteral("Eintragen …") : QStringLiteral("Eintragen"), footer);
    save->setObjectName(QStringLiteral("pool-save"));
    setThemeVariant(save, ThemeVariant::FilledButton);
    // Only the starting state. While somebody types, the handlers of the fields find this button
    // by its name and update it.
    save->setEnabled(canSave());
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    row->addWidget(save);

}

// Draws the whole content anew from the members. Every change of state that affects more than the
// save button and the hint ends here, so a new input must either keep its value in a member or be
// one of the kept fields.
void PoolDutyEditor::rebuild()
{
    // Remembered before anything moves, because a field loses the focus when it is taken out of
    // the old content.
    QWidget *focused = QApplication::focusWidget();
    const QList<QWidget *> kept = {m_search, m_first, m_last, m_times};
    // Has to happen before the old content is retired; the fields are its children until then and
    // would go down with it.
    parkFields(kept, m_fieldPark);
    retireContent(m_content);
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto *outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const DesignTokens &t = DesignTokens::of(this);
    const MonthPlanPtr plan = m_scope.read(heldPlanProvider(m_key));
    // Without a plan there are neither shift types nor a station name to show. The fields stay
    // parked, and the watcher on the plan calls rebuild() again when it arrives.
    if (!plan) {
        outer->addWidget(new LoadingView(QString(), SkeletonVariant::Form, std::nullopt, m_content));
        m_content->show();
        return;
    }
    const auto error = [this](const QString &name) {
        return m_fieldErrors.contains(name) ? std::optional<QString>(m_fieldErrors.value(name)) : std::nullopt;
    };

    auto *heading = new PanelHeading(plan->stationName() + QStringLiteral(" · ") + shortDay() + QStringLiteral(" · extern"),
                                     m_existing ? QStringLiteral("Pool-Dienst ändern") : QStringLiteral("Pool-Dienst eintragen"),
                                     [this] {
                                         // Checked at the time of the tap, so the heading cannot
                                         // close the editor in the middle of a request.
                                         if (!m_busy)
                                             m_onClose();
                                     },
                                     m_content);
    if (auto *close = heading->findChild<QWidget *>(QStringLiteral("panel-close")))
        close->setEnabled(!m_busy);
    outer->addWidget(heading);
    outer->addSpacing(DesignTokens::kSpaceS);

    // Has no parent yet; addBodyAndFooter() puts it in its place at the end, together with the row
    // for the buttons.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, DesignTokens::kSpaceS);
    column->setSpacing(DesignTokens::kSpaceS);

    column->addWidget(textLabel(QStringLiteral("Poolkraft"), TextStyle {}.withPixelSize(12).withWeight(QFont::DemiBold),
                                body, {.color = DesignTokens::of(body).textSecondary(), .wrap = false}));
    // Exactly one of the three is shown: the picked person, the form for a new one, or the search.
    if (m_picked && !m_creating)
        column->addWidget(new PickedPerson(*m_picked, [this] { unpick(); }, m_busy, body));
    else if (m_creating)
        column->addWidget(createForm(body));
    else
        column->addWidget(searchPanel(body));
    column->addWidget(errorLine(QStringLiteral("pool-person-error"), error(QStringLiteral("poolPersonId")), body));

    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(textLabel(QStringLiteral("Dienst am ") + shortDay(),
                                TextStyle {}.withPixelSize(12).withWeight(QFont::DemiBold), body,
                                {.color = DesignTokens::of(body).textSecondary(), .wrap = false}));
    const QList<ShiftTypeDto> types = poolShiftTypes(*plan);
    column->addWidget(kindChips(*plan, types, body));
    // A missing or refused shift type is reported here only while a type is being chosen. With the
    // free time, the errors belong to the two time fields.
    if (!m_ownTime)
        column->addWidget(errorLine(QStringLiteral("pool-kind-error"), error(QStringLiteral("shiftTypeId")), body));
    if (m_ownTime) {
        m_times->setFieldErrors(m_fieldErrors);
        m_times->setBusy(m_busy);
        column->addWidget(m_times);
        m_times->show();
        const std::optional<QString> hint = freeHint(m_times->start()->text(), m_times->end()->text(), types);
        // Created even without a hint and hidden then, so that the handler of the time fields can
        // find it and fill it in during typing.
        auto *hintLabel = plainLabel(hint.value_or(QString()), body, t.textSecondary(), 12);
        hintLabel->setObjectName(QStringLiteral("pool-free-hint"));
        hintLabel->setVisible(hint.has_value());
        column->addWidget(hintLabel);
    }
    if (m_error) {
        auto *notice = new NoticeBox(*m_error, NoticeTone::Violation, {}, std::nullopt, body);
        notice->setObjectName(QStringLiteral("pool-error"));
        column->addWidget(notice);
    }
    column->addStretch(1);
    QHBoxLayout *row = addBodyAndFooter(outer, body, QStringLiteral("pool-editor-scroll"),
                                        QStringLiteral("pool-actions"), m_content);
    addActions(row);

    m_content->show();
    // Focus returns to the kept field that had it. The search field takes it only if nothing had
    // the focus, nobody is chosen yet and the window is wide; during a request it is disabled and
    // left out.
    if (!restoreFieldFocus(focused, kept) && !focused && !m_picked && !m_creating && isWide(this) &&
        m_search->isEnabled())
        m_search->setFocus();
}

ModalOverlay *openPoolDutyEditor(QWidget *screen, ProviderScope &scope, PlanKey key, QDate date,
                                 PoolDutyEditorOptions options)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, key, date, options](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            // The sheet itself does not scroll, because the editor scrolls its body and keeps the
            // buttons in a footer below it.
            return new PoolDutyEditor(*guard, key, date, options.poolPersonId, options.existing, options.preset,
                                      std::move(close));
        },
        {.maxWidth = 600, .scrollable = false});
}
