/*
 * Shows a station's phone contacts as editable cards with a switch for notifications, and writes
 * both together in one save. The first data from the provider becomes a list of shared drafts; a
 * card edits its draft in place and reports back by index through its Actions. The section then
 * changes its entries, the open index and the changed flag, and refresh carries that state to the
 * cards and controls. Saving checks the drafts, copies them into a list to send, and on success
 * replaces them with the answer. Text typed in a card lives in the draft, not in the widget, so a
 * card can be rebuilt or closed without losing it.
 */
#include "features/admin/station_contacts/station_contacts_section.h"

#include "core/widgets/form_kit.h"
#include "core/widgets/paint_helpers.h"
#include "features/admin/widgets/section_header.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/station_contact_models.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/draft_save.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "core/widgets/toggle_switch.h"
#include "core/widgets/widget_tasks.h"
#include "features/sick/sick_commands.h"
#include "features/sick/sick_providers.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageMaxWidth = 720;
constexpr int kPageSideSpace = 12;
constexpr int kAddHeight = 48;
constexpr int kSaveHeight = 52;
constexpr int kIconCircle = 36;
constexpr int kIconInset = 9;

// The phone in its light-blue circle: a pill of the icon alone.
Pill *phoneBadge(QWidget *parent)
{
    PillMetrics metrics = pillMetrics(PillStyle::Chip);
    metrics.height = kIconCircle;
    // The icon gets 36 - 2 * 9 = 18 pixels, and with the inset of 9 on both sides that adds up to
    // the circle's 36 again. Change the inset and the icon size follows.
    metrics.iconSize = kIconCircle - 2 * kIconInset;
    metrics.padX = kIconInset;
    metrics.padStart = kIconInset;
    metrics.gap = 0;
    auto *badge = new Pill({.tone = {.fill = sickColors().contactIconFill, .icon = sickColors().contactIcon},
                            .style = PillStyle::Chip,
                            .icon = Icon::Call,
                            .metrics = metrics},
                           parent);
    badge->setObjectName(u"contact-phone-badge"_s);
    badge->setFixedSize(kIconCircle, kIconCircle);
    return badge;
}

// The light-blue dashed frame around "Nummer hinzufügen".
class DashedFrame final : public QWidget {
public:
    explicit DashedFrame(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The corner radius is the one the contact cards are painted with, so the frame lines up
        // with the list above it.
        DashedRRectPainter::make(sickColors().contactAddFrame, DesignTokens::kRadius + 2, 1.5, 5, 4,
                                 sickColors().contactAddFill)
            .paint(painter, QRectF(rect()));
    }
};

// The button shows an icon without text, so the hint has to serve as the accessible name as well
// as the tooltip.
QToolButton *cardIconButton(Icon icon, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(tintedIcon(icon, DesignTokens::of().textSecondary()));
    button->setIconSize(QSize(20, 20));
    setPlainToolTip(button, hint);
    button->setAccessibleName(hint);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Text of spaces alone counts as empty: " 4B " gives "4B", while "   " gives the fallback.
QString trimmedOr(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

// --- StationContactDraft

bool StationContactDraft::isBlank() const
{
    // A blank entry passes the check before saving and is then left out of what is sent, so a card
    // that was added and never filled in does not block the save.
    return label.trimmed().isEmpty() && phone.trimmed().isEmpty() && availability.trimmed().isEmpty();
}

// With a stored "+43140400" shown as "+43 1 40400", the untouched field sends "+43140400"; after
// an edit the typed text goes out as it stands, and typing the shown form again brings back the
// stored one. An added entry has no shown number, so its typed text is what is sent.
QString StationContactDraft::phoneToSend() const
{
    return !shownPhone.isEmpty() && phone == shownPhone ? storedPhone : phone;
}

// The availability is optional. An entry with nothing but an availability is neither blank nor
// complete, and that is the kind of entry that stops a save.
bool StationContactDraft::isComplete() const
{
    return !label.trimmed().isEmpty() && !phone.trimmed().isEmpty();
}

// --- StationContactCard

StationContactCard::StationContactCard(std::shared_ptr<StationContactDraft> draft, Actions actions, QWidget *parent)
    : QFrame(parent), m_draft(std::move(draft)), m_actions(std::move(actions))
{
    // The card starts with an empty column; its content is built by the first setState, because
    // open or closed is not known before.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void StationContactCard::setState(int index, int count, bool expanded, bool busy)
{
    // Compared before m_expanded is overwritten. Building on every call would replace the input
    // being typed in, since the first keystroke already leads through changed and refresh back to
    // this method.
    const bool rebuild = !m_built || expanded != m_expanded;
    m_index = index;
    m_count = count;
    m_expanded = expanded;
    m_busy = busy;
    if (rebuild)
        build();
    applyState();
}

void StationContactCard::build()
{
    m_built = true;
    // The old content is taken out of the layout and retired instead of deleted on the spot: a
    // rebuild can start from a click on the edit button, which is a child of that very content.
    if (m_content) {
        layout()->removeWidget(m_content);
        retireContent(m_content);
    }
    // These inputs belonged to the old content. A closed card leaves the list empty.
    m_inputs.clear();
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    if (m_expanded)
        buildExpanded(column);
    else
        buildCollapsed(column);
    layout()->addWidget(m_content);
    // The border's width and colour depend on m_expanded, so the card itself has to be painted
    // again too.
    update();
}

// The texts are read from the draft once, while building. That is enough because a closed card
// offers no inputs, and opening or closing it builds the content anew.
void StationContactCard::buildCollapsed(QVBoxLayout *column)
{
    const DesignTokens &t = DesignTokens::of();
    column->setContentsMargins(DesignTokens::kSpaceML, DesignTokens::kSpaceM, DesignTokens::kSpaceS,
                               DesignTokens::kSpaceM);
    auto *row = new QHBoxLayout;
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(phoneBadge(m_content), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = new ElidedTextLabel(trimmedOr(m_draft->label, u"(ohne Bezeichnung)"_s), m_content);
    title->setObjectName(u"contact-title"_s);
    title->setFont(t.textStyle(TextRole::TitleSmall).withWeight(700).font(title->font()));
    texts->addWidget(title);
    QStringList parts;
    // Empty parts are dropped before joining, so the separator stands only between two texts: a
    // number without an availability shows the number alone.
    for (const QString &part : {m_draft->phone.trimmed(), m_draft->availability.trimmed()})
        if (!part.isEmpty())
            parts.append(part);
    auto *subtitle = new ElidedTextLabel(parts.join(u" · "_s), m_content);
    subtitle->setObjectName(u"contact-subtitle"_s);
    subtitle->setFont(t.textStyle(TextRole::BodySmall).font(subtitle->font()));
    QPalette palette = subtitle->palette();
    palette.setColor(QPalette::WindowText, sickColors().hintText);
    subtitle->setPalette(palette);
    subtitle->setVisible(!parts.isEmpty());
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_edit = cardIconButton(Icon::Edit, u"Bearbeiten"_s, m_content);
    // The index is read at the time of the click, not captured here, because the same card gets a
    // new index when entries are moved or removed.
    connect(m_edit, &QToolButton::clicked, this, [this] { m_actions.toggle(m_index); });
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    column->addLayout(row);
}

void StationContactCard::buildExpanded(QVBoxLayout *column)
{
    const DesignTokens &t = DesignTokens::of();
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceM,
                               DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);
    // The heading with the toggle, then the actions: both fit a narrow window.
    auto *head = new QHBoxLayout;
    head->setSpacing(DesignTokens::kSpaceXs);
    // The heading stays empty here; applyState writes its text, which depends on the position and
    // must change on a move without a rebuild.
    auto *heading = new QLabel(m_content);
    heading->setObjectName(u"contact-heading"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setFont(t.textStyle(TextRole::TitleSmall).withWeight(700).font(heading->font()));
    head->addWidget(heading, 1);
    m_heading = heading;
    m_edit = cardIconButton(Icon::Edit, u"Bearbeiten"_s, m_content);
    // The checked look marks the card as open. Closing builds the content again, and the closed
    // card's button is not checkable.
    m_edit->setCheckable(true);
    m_edit->setChecked(true);
    connect(m_edit, &QToolButton::clicked, this, [this] { m_actions.toggle(m_index); });
    head->addWidget(m_edit, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceXs);
    m_up = cardIconButton(Icon::ArrowUpward, u"Nach oben"_s, m_content);
    // The card passes only its position and a direction; the section works out the target and
    // checks its bounds.
    connect(m_up, &QToolButton::clicked, this, [this] { m_actions.move(m_index, -1); });
    actions->addWidget(m_up);
    m_down = cardIconButton(Icon::ArrowDownward, u"Nach unten"_s, m_content);
    connect(m_down, &QToolButton::clicked, this, [this] { m_actions.move(m_index, +1); });
    actions->addWidget(m_down);
    actions->addStretch(1);
    m_delete = new QPushButton(u"Nummer löschen"_s, m_content);
    setThemeVariant(m_delete, ThemeVariant::TextButton);
    m_delete->setIcon(tintedIcon(Icon::Delete, sickColors().contactDelete));
    // Own sheet: the contact list's own red for deleting.
    m_delete->setStyleSheet(u"color: %1;"_s.arg(sickColors().contactDelete.name()));
    m_delete->setCursor(Qt::PointingHandCursor);
    connect(m_delete, &QPushButton::clicked, this, [this] { m_actions.remove(m_index); });
    actions->addWidget(m_delete);
    column->addLayout(actions);

    addInput(column, u"Bezeichnung"_s, u"label"_s, u"z. B. Stationszimmer 4B"_s, &StationContactDraft::label);
    QLineEdit *phone = addInput(column, u"Telefonnummer"_s, u"phone"_s, u"z. B. +43 1 40400 1234"_s,
                                &StationContactDraft::phone);
    // This is a hint to on-screen keyboards and no validation: the line edit still accepts other
    // characters.
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    addInput(column, u"Erreichbar"_s, u"availability"_s, u"z. B. rund um die Uhr"_s,
             &StationContactDraft::availability);
}

// The member pointer selects which text of the draft this input shows and writes, so one handler
// serves all three inputs. The field name is kept beside the input for the object names that
// applyState sets.
QLineEdit *StationContactCard::addInput(QVBoxLayout *column, const QString &label, const QString &field,
                                        const QString &hint, QString StationContactDraft::*text)
{
    auto *input = new QLineEdit(m_draft.get()->*text);
    input->setPlaceholderText(hint);
    // The page scrolls instead of squeezing its inputs.
    input->setFixedHeight(input->sizeHint().height());
    auto *frame = new FieldFrame(label, input, {}, nullptr, m_content);
    column->addWidget(frame);
    // The draft holds the text: a card closed and opened again shows it.
    connect(input, &QLineEdit::textEdited, this, [this, text](const QString &value) {
        // The draft is written on each edit, ahead of the report to the section. Saving can
        // therefore read the drafts alone and needs no card to be open.
        m_draft.get()->*text = value;
        m_actions.changed();
    });
    m_inputs.append({input, field});
    return input;
}

// Runs on each setState, with or without a rebuild, because index, count and busy can change while
// the content stays. The object names carry the index, so after a move they name the new position.
void StationContactCard::applyState()
{
    const QString n = QString::number(m_index);
    setObjectName(u"contact-"_s + n);
    if (m_edit) {
        m_edit->setObjectName(u"contact-edit-"_s + n);
        m_edit->setEnabled(!m_busy);
    }
    // The widgets below exist only in the open content; in a closed card their pointers may be
    // null.
    if (!m_expanded)
        return;
    // Positions count from 0 inside and from 1 on screen: index 2 reads "Nummer 3".
    if (m_heading)
        m_heading->setText(m_index == 0 ? u"Nummer 1 · zuerst angezeigt"_s : u"Nummer "_s + QString::number(m_index + 1));
    // A single entry has nowhere to go, so both arrows are hidden. With three entries index 0 can
    // only go down, index 1 both ways and index 2 only up, as 2 < 3 - 1 is false.
    const bool movable = m_count >= 2;
    m_up->setObjectName(u"contact-up-"_s + n);
    m_up->setVisible(movable);
    m_up->setEnabled(!m_busy && m_index > 0);
    m_down->setObjectName(u"contact-down-"_s + n);
    m_down->setVisible(movable);
    m_down->setEnabled(!m_busy && m_index < m_count - 1);
    m_delete->setObjectName(u"contact-delete-"_s + n);
    m_delete->setEnabled(!m_busy);
    for (const auto &[input, field] : std::as_const(m_inputs)) {
        if (!input)
            continue;
        // Gives names such as contact-phone-0, from the field name stored by addInput and the
        // current index.
        input->setObjectName(u"contact-"_s + field + u"-"_s + n);
        input->setEnabled(!m_busy);
    }
}

void StationContactCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = m_expanded ? 2 : 1;
    const QColor border = m_expanded ? sickColors().contactOpenBorder : sickColors().cardBorder;
    painter.setPen(QPen(border, width));
    painter.setBrush(sickColors().cardFill);
    // A pen is drawn centred on its path, so the rectangle shrinks by half the pen width: 1 for
    // the open card's border of 2, 0.5 for the closed one. Otherwise the outer half of the line
    // would be cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2),
                            DesignTokens::kRadius + 2, DesignTokens::kRadius + 2);
}

// --- StationContactsSection

StationContactsSection::StationContactsSection(ProviderScope &scope, qint64 stationId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_stationId(stationId), m_saveStep(new DraftSave(this, [this] { refresh(); }))
{
    setObjectName(u"station-contacts-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    using View = AsyncValueView<StationContactsDto>;
    auto *view = View::watching(
        scope, stationContactsProvider(stationId),
        [this](const StationContactsDto &data, QWidget *current) {
            // Loading comes first because buildPage takes the switch's initial value from m_notify
            // and ends with a refresh that needs the entries. On later data the page already
            // exists and is handed back as it is.
            load(data);
            return current ? current : buildPage();
        },
        this, u"Telefonnummern werden geladen …"_s);
    // Once the entries are there, a failed reload changes nothing on the page.
    view->setKeepDataOnError(true);
    column->addWidget(view, 1);
}

StationContactsSection::~StationContactsSection() = default;

QWidget *StationContactsSection::buildPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, DesignTokens::kSpaceL, 0, DesignTokens::kSpaceXl);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(new SectionHeader(
        u"Erreichbarkeit"_s,
        u"Diese Nummern sehen alle Mitarbeiter der Station bei „Krank melden“ und können sie direkt anrufen."_s, {},
        {}, content));

    // The list starts empty; refresh gives it the cards.
    m_cards = new KeyedCardList(12, content);
    m_cards->setObjectName(u"contacts-list"_s);
    column->addWidget(m_cards);

    m_addFrame = new DashedFrame(content);
    auto *addRow = new QVBoxLayout(m_addFrame);
    addRow->setContentsMargins(DesignTokens::kSpaceXxs, DesignTokens::kSpaceXxs, DesignTokens::kSpaceXxs,
                               DesignTokens::kSpaceXxs);
    m_add = new QPushButton(u"Nummer hinzufügen"_s, m_addFrame);
    m_add->setObjectName(u"contacts-add"_s);
    setThemeVariant(m_add, ThemeVariant::TextButton);
    m_add->setIcon(tintedIcon(Icon::Add, DesignTokens::of().scheme().primary));
    // 48 - 4 = 44, which leaves 4 pixels of the frame's fixed height for its top and bottom
    // margins together.
    m_add->setMinimumHeight(kAddHeight - 4);
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    addRow->addWidget(m_add);
    m_addFrame->setFixedHeight(kAddHeight);
    column->addWidget(m_addFrame);

    auto *notifyCard = new QFrame(content);
    notifyCard->setObjectName(u"contacts-notify-card"_s);
    setThemeVariant(notifyCard, ThemeVariant::Card);
    auto *notifyColumn = new QVBoxLayout(notifyCard);
    notifyColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceS, DesignTokens::kSpaceL,
                                     DesignTokens::kSpaceS);
    m_switch = new SwitchRow(u"Bei Krankmeldung benachrichtigen"_s, u"alle Stationsleitungen, sofort"_s, m_notify,
                             notifyCard);
    m_switch->toggle()->setObjectName(u"contacts-notify"_s);
    // The title label is looked up by its object name; if it is not found, the row simply keeps
    // its own font.
    if (auto *title = m_switch->findChild<QLabel *>(u"switch-row-title"_s))
        title->setFont(DesignTokens::of().textStyle(TextRole::BodyMedium).withWeight(700).font(title->font()));
    connect(m_switch, &SwitchRow::toggled, this, [this](bool on) { setNotify(on); });
    notifyColumn->addWidget(m_switch);
    column->addWidget(notifyCard);

    m_save = new BusyButton(u"Speichern"_s, std::nullopt, content);
    m_save->setObjectName(u"contacts-save"_s);
    m_save->setFixedHeight(kSaveHeight);
    column->addWidget(m_save);
    column->addStretch(1);

    auto *centred = new ResponsiveCenter(content, kPageMaxWidth, QMargins(kPageSideSpace, 0, kPageSideSpace, 0));
    QScrollArea *area = verticalScrollArea(centred);
    area->setObjectName(u"station-contacts"_s);
    // The refresh inside load could do nothing while there was no card list, so this one fills the
    // page for the first time. It has to come after all controls are made: refresh tests only
    // m_cards and then uses the others as well.
    refresh();
    return area;
}

void StationContactsSection::load(const StationContactsDto &data)
{
    // Entries that exist mark the section as loaded. Without this return a reload of the provider
    // would overwrite what is being edited.
    if (m_entries)
        return;
    replaceEntries(data);
    // The first card opens if there is one. For an empty list the default index 0 has to go, as no
    // entry stands behind it.
    m_expanded = m_entries->isEmpty() ? std::nullopt : std::optional<int>(0);
    refresh();
}

void StationContactsSection::replaceEntries(const StationContactsDto &data)
{
    // The entries are rebuilt with fresh identities from a counter that only grows, so after a
    // save the keyed list sees new keys for all of them. The phone text and shownPhone both start
    // as the display form, with the stored value beside them; that equality is what phoneToSend
    // tests.
    QList<std::shared_ptr<StationContactDraft>> entries;
    for (const StationContactDto &contact : data.contacts)
        entries.append(std::make_shared<StationContactDraft>(StationContactDraft{
            m_nextIdentity++, contact.label, contact.phoneDisplay, contact.availability.value_or(QString()),
            contact.phone, contact.phoneDisplay}));
    // Cards still on screen share ownership of their old drafts, so dropping the list here leaves
    // them no dangling pointer.
    m_entries = std::move(entries);
    m_notify = data.notifyOnSickReport;
}

void StationContactsSection::add()
{
    // The limit is tested here as well as in refresh, which hides the add button at ten entries.
    if (!m_entries || m_saveStep->isSaving() || m_entries->size() >= kMaxEntries)
        return;
    m_entries->append(std::make_shared<StationContactDraft>(StationContactDraft{m_nextIdentity++, {}, {}, {}, {}, {}}));
    // The new entry is the last one and opens at once: with three entries before, it gets index 3.
    m_expanded = int(m_entries->size()) - 1;
    m_changed = true;
    refresh();
}

void StationContactsSection::move(int index, int step)
{
    if (!m_entries || m_saveStep->isSaving())
        return;
    // The bounds are checked on both ends, so a step beyond the first or last entry does nothing.
    const int target = index + step;
    if (index < 0 || index >= m_entries->size() || target < 0 || target >= m_entries->size())
        return;
    m_entries->move(index, target);
    // The open state follows the moved entry: open at 2 and moved up, it is open at 1. The
    // neighbour needs no correction, because only the open card has arrows and at most one card is
    // open.
    if (m_expanded == index)
        m_expanded = target;
    m_changed = true;
    refresh();
}

void StationContactsSection::remove(int index)
{
    if (!m_entries || m_saveStep->isSaving() || index < 0 || index >= m_entries->size())
        return;
    m_entries->removeAt(index);
    // Only the open card offers deletion, so nothing is left to stay open. Keeping the index would
    // open the entry that slides into its place.
    m_expanded.reset();
    m_changed = true;
    refresh();
}

void StationContactsSection::toggle(int index)
{
    if (m_saveStep->isSaving())
        return;
    // One optional index holds the open card, so opening one closes another, and a second click on
    // the same card closes it. This does not count as a change to save.
    m_expanded = m_expanded == index ? std::nullopt : std::optional<int>(index);
    refresh();
}

void StationContactsSection::changed()
{
    // Only the first edit has an effect outside the card, which is to give "Speichern" its action.
    // Later keystrokes return here and spare a refresh of all cards.
    if (m_changed)
        return;
    m_changed = true;
    refresh();
}

void StationContactsSection::setNotify(bool on)
{
    // The comparison also ends the circle should the setChecked in refresh report back as a
    // toggle: m_notify already holds that value then.
    if (m_saveStep->isSaving() || on == m_notify)
        return;
    m_notify = on;
    m_changed = true;
    refresh();
}

void StationContactsSection::refresh()
{
    // Runs before the data or the page exist end here, such as the one from load.
    if (!m_entries || !m_cards)
        return;
    const int count = int(m_entries->size());
    QList<KeyedCardList::Entry> cards;
    for (int index = 0; index < count; ++index) {
        const std::shared_ptr<StationContactDraft> draft = m_entries->at(index);
        const bool expanded = m_expanded == index;
        const bool busy = m_saveStep->isSaving();
        // The closure holds plain values of this refresh. It serves new and kept cards alike, and
        // the cast relies on the factory below making nothing but StationContactCard.
        auto state = [index, count, expanded, busy](QWidget *card) {
            static_cast<StationContactCard *>(card)->setState(index, count, expanded, busy);
        };
        // The key is the identity, not the index, so a moved entry keeps its card and merely
        // receives another position.
        cards.append({QString::number(draft->identity),
                      [this, draft, state] {
                          // The card takes a share in the draft, so card and section edit the same
                          // object.
                          auto *card = new StationContactCard(
                              draft, {.toggle = [this](int i) { toggle(i); },
                                      .remove = [this](int i) { remove(i); },
                                      .move = [this](int i, int step) { move(i, step); },
                                      .changed = [this] { changed(); }});
                          state(card);
                          return card;
                      },
                      state});
    }
    m_cards->setEntries(cards);
    m_addFrame->setVisible(count < kMaxEntries);
    m_add->setEnabled(!m_saveStep->isSaving());
    m_switch->setChecked(m_notify);
    m_switch->setEnabled(!m_saveStep->isSaving());
    m_save->setBusy(m_saveStep->isSaving());
    // The button has an action only while there is something to save and no save is running.
    if (m_changed && !m_saveStep->isSaving())
        m_save->setAction([this] { save(); });
    else
        m_save->setAction({});
}

void StationContactsSection::save()
{
    if (!m_entries || !m_changed)
        return;
    // What the write and the answer share.
    struct Pending {
        std::shared_ptr<SickCommands> commands;
        QList<StationContactUpsert> contacts;
        bool notify = true;
        StationContactsDto saved;
    };
    // The steps run at different times, after this function has returned, so they share their data
    // through a counted pointer.
    const auto pending = std::make_shared<Pending>();
    // Copied so that the write step needs no access to the section, which may be gone before the
    // answer arrives.
    const qint64 stationId = m_stationId;
    m_saveStep->run({
        .check = [this] {
            // The search stops at the first entry that is partly filled in without both a label
            // and a number.
            std::optional<int> incomplete;
            for (int index = 0; index < m_entries->size() && !incomplete; ++index) {
                const StationContactDraft &draft = *m_entries->at(index);
                if (!draft.isBlank() && !draft.isComplete())
                    incomplete = index;
            }
            if (!incomplete)
                return true;
            // Opening that card puts the missing field in front of the user, and returning false
            // ends the save with the drafts unchanged.
            m_expanded = incomplete;
            refresh();
            showErrorMessage(this, u"Bitte Bezeichnung und Telefonnummer ausfüllen."_s);
            return false;
        },
        .begin = [this, pending] {
            pending->commands = m_scope.read(sickCommandsProvider);
            // The drafts are copied in list order, without the blank ones. The number goes through
            // phoneToSend so that an untouched one returns in its stored form.
            for (const auto &draft : std::as_const(*m_entries))
                if (!draft->isBlank())
                    pending->contacts.append({draft->label, draft->phoneToSend(), draft->availability});
            pending->notify = m_notify;
        },
        .write = [pending, stationId]() -> QCoro::Task<bool> {
            // The list is moved out since it is sent just once.
            pending->saved = co_await pending->commands->saveContacts(stationId, std::move(pending->contacts),
                                                                       pending->notify);
            co_return true;
        },
        .saved = [this, pending] {
            // The answer becomes the new state to edit, so blank entries that were not sent
            // disappear and numbers get their current display form.
            replaceEntries(pending->saved);
            m_expanded.reset();
            m_changed = false;
            return u"Erreichbarkeit gespeichert."_s;
        },
        .failed = [this](std::exception_ptr failure) {
            // A failure leaves entries and changed flag as they were, so the same edits can be
            // saved again. A failure due to a changed account shows no message.
            if (!isAccountChanged(failure))
                showErrorMessage(this, describeError(failure, summaryAndFieldErrorTexts));
        },
    });
}
