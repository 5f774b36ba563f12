/*
 * Offers starting points for a new staffing rule in a modal dialog and turns the chosen one into a
 * rule draft. showStaffingTemplateDialog() opens the overlay and waits; the dialog shows a card
 * for each template, and its confirm button finishes the overlay with the checked one, while
 * cancelling yields null. The cards share an exclusive button group whose ids are the enum values,
 * which is how a click leads back to a template. StaffingTemplate supplies a card's texts and
 * icon, and its create() builds the draft with the numbers the card's example names.
 */
#include "features/admin/staffing/staffing_templates.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/color_transition.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/staffing/staffing_colors.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Takes the first type of the category, else the first of the whole list, so null comes back only
// for an empty list. A station with day types alone gets a day type for the night templates.
std::optional<qint64> templateTypeOf(const QList<ShiftTypeDto> &types, ShiftCategory category)
{
    for (const ShiftTypeDto &type : types) {
        if (type.category == category)
            return type.id;
    }
    if (types.isEmpty())
        return std::nullopt;
    return types.first().id;
}

constexpr int kTemplateDialogWidth = 640;
// Compared with the grid's own width, not the dialog's: 480 gives two columns, 479 one.
constexpr int kTwoColumnsFrom = 480;

// One template as a selectable card: icon, title, description and example.
class TemplateCard final : public QAbstractButton {
public:
    TemplateCard(StaffingTemplate member, QWidget *parent) : QAbstractButton(parent), m_colors(this)
    {
        setObjectName(u"staffing-template-"_s + member.memberName());
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(member.title());
        setAccessibleDescription(member.description());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const StaffingColors &c = staffingColors();
        const DesignTokens &t = DesignTokens::of(parent);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
        row->setSpacing(DesignTokens::kSpaceM);
        auto *square = new QFrame(this);
        square->setObjectName(u"staffing-template-icon"_s);
        square->setFixedSize(36, 36);
        setFillLook(square, c.daySelectedFill, DesignTokens::kRadius);
        auto *squareLayout = new QVBoxLayout(square);
        squareLayout->setContentsMargins(0, 0, 0, 0);
        squareLayout->addWidget(iconLabel(member.icon(), c.daySelectedBorder, DesignTokens::kIconL, square), 0,
                                Qt::AlignCenter);
        row->addWidget(square, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(DesignTokens::kSpaceXxs);
        texts->addWidget(plainLabel(member.title(), this, t.textPrimary(), 14, true));
        texts->addWidget(plainLabel(member.description(), this, c.presetText, 12));
        texts->addWidget(plainLabel(u"„"_s + member.example() + u"“"_s, this, c.daySelectedText, 12));
        row->addLayout(texts, 1);
        // The labels take no mouse events, so a press on the text lands on the button itself.
        for (auto *label : findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // In the exclusive group a new choice toggles two cards, the chosen one and the one it
        // replaces, and each updates its own look.
        connect(this, &QAbstractButton::toggled, this, [this] { updateLook(); });
        updateLook();
    }

    // The sizes come from the inner layout, so the card grows with its texts. Height for width
    // lets a narrower column ask for a taller card where a label wraps.
    [[nodiscard]] QSize sizeHint() const override { return layout()->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    [[nodiscard]] int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal line = isChecked() ? 2 : 1;
        painter.setPen(QPen(m_colors.border(), line));
        painter.setBrush(m_colors.fill());
        // The pen is centred on its path, so the path moves in by half the line: 1 for the checked
        // line of 2, 0.5 for the line of 1. Without this the outer half would be cut off at the
        // widget's edge.
        const qreal inset = line / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), DesignTokens::kRadius,
                                DesignTokens::kRadius);
        // Painted last, so the card's fill does not cover it.
        paintFocusRing(painter, *this, DesignTokens::kRadius);
    }

private:
    // Runs once from the constructor for the first look and then on each toggle. paintEvent()
    // reads both colours from m_colors and sets only the line width itself.
    void updateLook()
    {
        const StaffingColors &c = staffingColors();
        if (isChecked())
            m_colors.moveTo(c.daySelectedFill, c.daySelectedBorder);
        else
            m_colors.moveTo(c.dayFill, c.dayBorder);
    }

    ColorTransition m_colors;
};

// The cards in one column, or in two from kTwoColumnsFrom on.
class TemplateGrid final : public QWidget {
public:
    explicit TemplateGrid(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(DesignTokens::kSpaceS);
    }
    // The column count is often unchanged here; place() still does its work, because the layout
    // holds one card fewer than the list.
    void addCard(QWidget *card)
    {
        m_cards << card;
        place(width() >= kTwoColumnsFrom ? 2 : 1);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width() >= kTwoColumnsFrom ? 2 : 1);
    }

private:
    // Lays out all cards again, row by row: with two columns the card at index 3 goes to row 1,
    // column 1. Resizing calls this each time, so it returns early when neither the columns nor
    // the number of cards changed.
    void place(int columns)
    {
        if (columns == m_columns && m_grid->count() == m_cards.size())
            return;
        m_columns = columns;
        // This only takes the cards out of the layout; they stay children of their parent and get
        // new cells below.
        for (QWidget *card : std::as_const(m_cards))
            m_grid->removeWidget(card);
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards[i], i / columns, i % columns);
        // Column 1 has to go back to stretch 0 for a single column, or the empty column would go
        // on claiming half the width.
        for (int column = 0; column < 2; ++column)
            m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    }

    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    // 0 matches no real layout, so the first call of place() goes through.
    int m_columns = 0;
};

// Records the choice but does not close anything: openStaffingTemplateDialog() connects the two
// buttons to the overlay.
class TemplateDialog final : public QWidget {
public:
    explicit TemplateDialog(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"staffing-templates"_s);
        const DesignTokens &t = DesignTokens::of(parent);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        column->addWidget(plainLabel(u"Neue Regel"_s, this, t.textPrimary(), 18, true));
        column->addWidget(
            plainLabel(u"Womit möchtest du anfangen? Alles lässt sich danach ändern."_s, this, staffingColors().hint, 13));

        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(u"staffing-templates-scroll"_s);
        // The grid follows the viewport's width, and the resize events this sends are what switch
        // it between one and two columns.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *grid = new TemplateGrid(scroll);
        m_group = new QButtonGroup(this);
        m_group->setExclusive(true);
        for (const StaffingTemplate member : StaffingTemplate::all()) {
            auto *card = new TemplateCard(member, grid);
            // One of an exclusive choice: its only action clicks it, as a tap
            // does (a check box's toggle would tick it without choosing).
            exposeAsSelectable(card, SelectableRole::Radio);
            // With the enum value as id, selected() can turn the checked button back into a
            // template without a table. The values must not be negative, since selected() reads a
            // negative id as no choice.
            m_group->addButton(card, int(member));
            grid->addCard(card);
        }
        scroll->setWidget(grid);
        column->addWidget(scroll, 1);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(DesignTokens::kSpaceS);
        buttons->addStretch(1);
        m_cancel = outlinedButton(u"Abbrechen"_s, DesignTokens::kControlHeight, this);
        m_cancel->setObjectName(u"staffing-template-cancel"_s);
        buttons->addWidget(m_cancel);
        m_next = new QPushButton(u"Weiter"_s, this);
        m_next->setObjectName(u"staffing-template-next"_s);
        m_next->setMinimumHeight(DesignTokens::kControlHeight);
        setThemeVariant(m_next, ThemeVariant::FilledButton);
        m_next->setEnabled(false);
        buttons->addWidget(m_next);
        column->addLayout(buttons);
        // Whichever way a card was chosen.
        connect(m_group, &QButtonGroup::idToggled, m_next, [this](int, bool checked) {
            // The card that loses the choice reports too, with checked false, and must not count.
            // Nothing disables the button again, as an exclusive group keeps one card checked once
            // a choice was made.
            if (checked)
                m_next->setEnabled(true);
        });
    }

    [[nodiscard]] QPushButton *next() const { return m_next; }
    [[nodiscard]] QPushButton *cancel() const { return m_cancel; }
    [[nodiscard]] std::optional<StaffingTemplate> selected() const
    {
        // The group gives -1 while no card is checked.
        const int id = m_group->checkedId();
        if (id < 0)
            return std::nullopt;
        return StaffingTemplate(StaffingTemplate::Value(id));
    }

private:
    QButtonGroup *m_group;
    QPushButton *m_cancel;
    QPushButton *m_next;
};

} // namespace

// Ends up in the card's object name, such as staffing-template-exact. AllDay leaves the switch and
// is answered by the last line, as in the methods below, so each path returns a value.
QString StaffingTemplate::memberName() const
{
    switch (m_value) {
    case MaxPerShift: return u"maxPerShift"_s;
    case Exact: return u"exact"_s;
    case Minimum: return u"minimum"_s;
    case Window: return u"window"_s;
    case Dependency: return u"dependency"_s;
    case AllDay: break;
    }
    return u"allDay"_s;
}

QString StaffingTemplate::title() const
{
    switch (m_value) {
    case MaxPerShift: return u"Höchstanzahl je Dienst"_s;
    case Exact: return u"Genaue Anzahl"_s;
    case Minimum: return u"Mindestbesetzung"_s;
    case Window: return u"Zeitfenster"_s;
    case Dependency: return u"Abhängigkeit"_s;
    case AllDay: break;
    }
    return u"Alle Tagdienste"_s;
}

QString StaffingTemplate::description() const
{
    switch (m_value) {
    case MaxPerShift: return u"Begrenzt, wie viele denselben Dienst eintragen."_s;
    case Exact: return u"Legt fest, wie viele einen Dienst haben."_s;
    case Minimum: return u"Warnt, wenn zu wenige eingetragen sind."_s;
    case Window: return u"Zu jeder Zeit genug Personen da."_s;
    case Dependency: return u"Eine Anzahl richtet sich nach einem anderen Dienst."_s;
    case AllDay: break;
    }
    return u"Zählt alle Tagdienste und Eigene Zeit zusammen."_s;
}

// The numbers repeat those in create(), for instance 3 persons from 07:00 to 19:30 for Window, so
// a change in one place has to be made in the other.
QString StaffingTemplate::example() const
{
    switch (m_value) {
    case MaxPerShift: return u"Höchstens 2 Hauptdienste"_s;
    case Exact: return u"Genau 2 Nachtdienste an geraden Tagen"_s;
    case Minimum: return u"Mindestens 1 DGKP im Nachtdienst"_s;
    case Window: return u"Mindestens 3 Personen 07:00–19:30"_s;
    case Dependency: return u"Bei 1 ND genau 2 HD"_s;
    case AllDay: break;
    }
    return u"Höchstens 4 Personen im Tagdienst"_s;
}

Icon StaffingTemplate::icon() const
{
    switch (m_value) {
    case MaxPerShift: return Icon::Group;
    case Exact: return Icon::FormatListNumbered;
    case Minimum: return Icon::Verified;
    case Window: return Icon::Schedule;
    case Dependency: return Icon::SwapHoriz;
    case AllDay: break;
    }
    return Icon::Today;
}

// Each case sets what its template needs and leaves the other options at their defaults, such as
// bound and blocking for Minimum. The key is passed on to the draft as given.
std::shared_ptr<StaffingRuleDraft> StaffingTemplate::create(qint64 key, const QList<ShiftTypeDto> &shiftTypes) const
{
    const auto dayType = templateTypeOf(shiftTypes, ShiftCategory::Day);
    const auto nightType = templateTypeOf(shiftTypes, ShiftCategory::Night);

    StaffingDays days;
    qint64 count = 0;
    std::optional<Qualification> qualification;
    std::optional<qint64> counted;
    StaffingTarget target = StaffingTarget::ShiftType;
    StaffingRuleDraftOptions options;
    switch (m_value) {
    case MaxPerShift:
        counted = dayType;
        options.bound = StaffingBound::AtMost;
        count = 2;
        options.blocking = true;
        break;
    case Exact:
        counted = nightType;
        // Restricts the rule to even days of the month, as the card's example says.
        days = days.copyWith({.monthDays = StaffingMonthDays::Even});
        options.bound = StaffingBound::Exactly;
        count = 2;
        options.blocking = true;
        break;
    case Minimum:
        counted = nightType;
        count = 1;
        qualification = Qualification::Dgkp;
        break;
    case Window:
        target = StaffingTarget::Window;
        count = 3;
        break;
    case Dependency:
        counted = dayType;
        options.bound = StaffingBound::Exactly;
        count = 2;
        // The condition of the rule: with 1 of the night type, exactly 2 of the day type are asked
        // for.
        options.whenShiftTypeId = nightType;
        options.whenCount = 1;
        break;
    case AllDay:
        // Counts a category instead of one shift type, so the fallback below does not apply to it.
        target = StaffingTarget::Category;
        options.bound = StaffingBound::AtMost;
        count = 4;
        options.blocking = true;
        break;
    }
    // A station without shift types still gets a rule it can save.
    if (target == StaffingTarget::ShiftType && !counted)
        target = StaffingTarget::Window;

    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    // Has to follow the fallback, so that a rule just turned into a window gets its times as well.
    // For the other targets both times stay null.
    if (target == StaffingTarget::Window) {
        start = LocalTime(7, 0);
        end = LocalTime(19, 30);
        counted.reset();
    }
    return std::make_shared<StaffingRuleDraft>(days, key, QString(), count, qualification, counted, target, end, start,
                                               std::move(options));
}

// Returns the overlay already open, or null when there is no context to show it in.
ModalOverlay *openStaffingTemplateDialog(QWidget *context)
{
    if (!context)
        return nullptr;
    auto *dialog = new TemplateDialog;
    ModalOverlay::Options options;
    options.maxWidth = kTemplateDialogWidth;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(dialog);
    QObject::connect(dialog->next(), &QPushButton::clicked, overlay, [overlay, dialog] {
        // The overlay is finished with a StaffingTemplate itself, because
        // showStaffingTemplateDialog() looks for exactly that type in the result.
        if (const auto chosen = dialog->selected())
            overlay->finish(*chosen);
    });
    QObject::connect(dialog->cancel(), &QPushButton::clicked, overlay, [overlay] { overlay->requestDismiss(); });
    overlay->open();
    return overlay;
}

// Null stands for no choice, be it a null context, a cancel or another end without a template.
QCoro::Task<std::optional<StaffingTemplate>> showStaffingTemplateDialog(QWidget *context)
{
    ModalOverlay *overlay = openStaffingTemplateDialog(context);
    if (!overlay)
        co_return std::nullopt;
    const std::any result = co_await awaitModalOverlay(overlay);
    // The pointer form of any_cast gives null for an empty result or another type, where the value
    // form would throw.
    if (const auto *chosen = std::any_cast<StaffingTemplate>(&result))
        co_return *chosen;
    co_return std::nullopt;
}
