/*
 * Builds the weekday presets, the day toggles, the month-day choice and the holiday list, and
 * turns a tap on one of them into a complete new filter. A handler copies m_days with one part
 * replaced and passes it to report(), which emits it; the handlers themselves leave m_days as it
 * is. The round closes when the caller answers with setDays(), which stores the value and lets
 * showDays() bring the controls into line. Handlers read m_days at the moment of the tap, so each
 * change builds on the filter set last.
 */
#include "features/admin/staffing/day_filter_editor.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/segmented_choice.h"
#include "features/admin/staffing/staffing_colors.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDayToggleHeight = DesignTokens::kTouchTarget;
constexpr int kDayToggleMinWidth = 32;  // seven side by side still fit a 400 px window
constexpr int kPresetMinWidth = DesignTokens::kTouchTarget;
constexpr int kPresetHeight = DesignTokens::kControlHeightM;
constexpr qreal kPresetPadding = 10;
constexpr qreal kDayLabelSize = 13;
constexpr qreal kGroupTitleSize = 12;

// Key and weekday set of each preset. The position ties three arrays together: entry i here
// belongs to label i in kDayFilterPresetLabels and to button i in m_presets, so a preset must be
// added or moved in all of them.
const std::array<std::pair<QString, StaffingWeekdaySet>, 3> &dayFilterPresets()
{
    using W = StaffingWeekday;
    // Built on the first call, so the weekday sets do not depend on the order in which global
    // objects are set up.
    static const std::array<std::pair<QString, StaffingWeekdaySet>, 3> presets{{
        {u"all"_s, StaffingWeekdaySet::everyDay()},
        {u"weekdays"_s, {W::Mon, W::Tue, W::Wed, W::Thu, W::Fri}},
        {u"weekend"_s, {W::Sat, W::Sun}},
    }};
    return presets;
}

const std::array<QString, 3> kDayFilterPresetLabels{u"Alle"_s, u"Mo–Fr"_s, u"Sa/So"_s};

// A small grey semi-bold title with an optional row of controls at its right.
QWidget *dayFilterGroupTitle(const QString &title, QWidget *controls, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    auto *label = new QLabel(title, box);
    label->setTextFormat(Qt::PlainText);
    label->setFont(roleFont(TextRole::LabelMedium, kGroupTitleSize, 600));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, staffingColors().groupTitle);
    label->setPalette(palette);
    // The stretch of 1 gives the title all spare width, which pushes the controls to the right
    // edge.
    row->addWidget(label, 1, Qt::AlignVCenter);
    if (controls)
        row->addWidget(controls, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

// A day toggle or a weekday preset: a rounded box with one short label,
// chosen or not. It never changes itself on a tap (the editor is stateless):
// a tap only reports, and the editor sets the state it is given again.
class DayFilterToggle final : public QAbstractButton {
public:
    // A day grows with its row and turns bold when chosen; a preset is as wide as its label and
    // keeps its weight.
    enum class Kind { Day, Preset };

    DayFilterToggle(Kind kind, const QString &label, bool weekend, QWidget *parent)
        : QAbstractButton(parent), m_kind(kind), m_weekend(weekend)
    {
        setText(label);
        setCheckable(true);
        // Several days can be chosen at once, so buttons with the same parent must not uncheck
        // each other.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Has Qt repaint the button when the pointer enters or leaves; paintEvent() reads
        // underMouse() for the hover tint.
        setAttribute(Qt::WA_Hover);
        if (kind == Kind::Day) {
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            setMinimumSize(kDayToggleMinWidth, kDayToggleHeight);
        } else {
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            setMinimumSize(kPresetMinWidth, kPresetHeight);
        }
        exposeAsSelectable(this, SelectableRole::Button);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        if (m_kind == Kind::Day)
            return {DesignTokens::kTouchTarget, kDayToggleHeight};
        // labelFont(true) still gives a preset weight 500, the weight it is painted with, so
        // highlighting does not change its width. A label 40.3 wide needs 60.3 with padding,
        // rounded up to 61 so that it is not cut, unless kPresetMinWidth is larger.
        const qreal width = textAdvance(labelFont(true), text()) + 2 * kPresetPadding;
        return {std::max(kPresetMinWidth, int(std::ceil(width))), kPresetHeight};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return minimumSize(); }

protected:
    // Qt calls this on a click before it emits clicked, and the default would flip the checked
    // state. With an empty body only setChecked() in showDays() moves the mark, so a change the
    // caller does not take over leaves no trace.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent *) override
    {
        const StaffingColors &c = staffingColors();
        const bool selected = isChecked();
        const bool enabled = isEnabled();
        QColor fill = c.dayFill;
        QColor border = c.dayBorder;
        QColor ink = m_kind == Kind::Preset ? c.presetText : (m_weekend ? c.weekendText : c.dayText);
        // Disabled is tested before selected, so in holiday-only mode a chosen day loses its
        // selection colours and shows its state by the strike alone.
        if (!enabled) {
            fill = c.dayDisabledFill;
            border = c.dayDisabledBorder;
            ink = c.dayDisabledText;
        } else if (selected) {
            fill = c.daySelectedFill;
            // A highlighted preset takes its fill colour as border and so appears without an
            // outline, unlike a chosen day.
            border = m_kind == Kind::Day ? c.daySelectedBorder : c.daySelectedFill;
            ink = c.daySelectedText;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so the half-pixel inset keeps a one-pixel border from
        // being cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(border, DesignTokens::kLineWidth));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
        const DesignTokens &tokens = DesignTokens::of(this);
        if (enabled && underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(tokens.hoverOverlay());
            painter.drawRoundedRect(box, DesignTokens::kRadius, DesignTokens::kRadius);
        }
        paintFocusRing(painter, *this, DesignTokens::kRadius);
        drawCentredLine(painter, QRectF(rect()), text(), labelFont(selected && enabled), ink, !enabled && selected);
    }

private:
    // Bold for a chosen day; a disabled one keeps the weight, its mark is the strike.
    [[nodiscard]] QFont labelFont(bool bold) const
    {
        return roleFont(TextRole::LabelLarge, kDayLabelSize, bold && m_kind == Kind::Day ? 700 : 500);
    }

    Kind m_kind;
    bool m_weekend;
};

DayFilterEditor::DayFilterEditor(QString keyPrefix, StaffingDays days, std::optional<QString> errorText,
                                 QWidget *parent)
    : QWidget(parent), m_prefix(std::move(keyPrefix)), m_days(days)
{
    setObjectName(m_prefix + u"-day-filter"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *presetRow = new QWidget(this);
    auto *presetLayout = new QHBoxLayout(presetRow);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->setSpacing(DesignTokens::kSpaceXs);
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        auto *preset = new DayFilterToggle(DayFilterToggle::Kind::Preset, kDayFilterPresetLabels[i], false, presetRow);
        preset->setObjectName(m_prefix + u"-preset-"_s + dayFilterPresets()[i].first);
        // A preset replaces the weekdays instead of adding to them: with Sat chosen, "Mo–Fr"
        // reports Mon to Fri without Sat. Month days and holidays are carried over by copyWith().
        connect(preset, &QAbstractButton::clicked, this,
                [this, i] { report(m_days.copyWith({.weekdays = dayFilterPresets()[i].second})); });
        presetLayout->addWidget(preset);
        m_presets[i] = preset;
    }
    column->addWidget(dayFilterGroupTitle(u"Wochentage"_s, presetRow, this));

    auto *dayRow = new QHBoxLayout;
    dayRow->setContentsMargins(0, 0, 0, 0);
    dayRow->setSpacing(DesignTokens::kSpaceXs);
    for (const StaffingWeekday day : StaffingWeekday::all()) {
        auto *toggle = new DayFilterToggle(DayFilterToggle::Kind::Day, day.label(), day.isWeekend(), this);
        toggle->setObjectName(m_prefix + u"-day-"_s + day.wire());
        // Flips one day in the current set: with Mon and Tue chosen, a tap on Tue reports Mon, a
        // tap on Wed reports Mon, Tue and Wed. Taking away the last day reports an empty set; the
        // editor does not refuse it, and a message about it has to come from the caller through
        // setErrorText().
        connect(toggle, &QAbstractButton::clicked, this, [this, day] {
            const StaffingWeekdaySet weekdays = m_days.weekdays();
            report(m_days.copyWith({.weekdays = weekdays.contains(day) ? weekdays.without(day) : weekdays.with(day)}));
        });
        dayRow->addWidget(toggle, 1);
        // The weekday's number is its slot; showDays() finds the toggle by the same number.
        m_toggles[std::size_t(int(day))] = toggle;
    }
    column->addLayout(dayRow);

    m_error = new ErrorLine(ErrorLine::Look::Field, this, std::move(errorText));
    m_error->setObjectName(m_prefix + u"-days-error"_s);
    column->addWidget(m_error);

    m_onlyNote = new NoticeBox(u"Gilt nur an Feiertagen – die Wochentage zählen dann nicht."_s, NoticeTone::Info, {},
                               std::nullopt, this);
    m_onlyNote->setObjectName(m_prefix + u"-only-note"_s);
    column->addWidget(m_onlyNote);

    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(dayFilterGroupTitle(u"Monatstage"_s, nullptr, this));
    QList<SegmentedOption> monthOptions;
    for (const StaffingMonthDays value : StaffingMonthDays::all())
        monthOptions.append({.wire = value.wire(), .label = value.label()});
    m_monthDays = new SegmentedChoice(
        m_prefix + u"-monthdays"_s, monthOptions, m_days.monthDays().wire(),
        [this](const QString &wire) {
            // The choice has marked the tapped segment; the caller decides what shows.
            m_monthDays->setSelected(m_days.monthDays().wire());
            report(m_days.copyWith({.monthDays = StaffingMonthDays::fromWire(wire)}));
        },
        SegmentedChoice::Width::Compact, this);
    column->addWidget(m_monthDays);

    m_holidays = new QComboBox(this);
    m_holidays->setObjectName(m_prefix + u"-holidays"_s);
    // Entries are added in the order of all(), so that an entry's index equals int(holidays). The
    // handler below and showDays() both rely on this; the item data is only a key.
    for (const StaffingHolidays value : StaffingHolidays::all())
        m_holidays->addItem(value.label(), m_prefix + u"-holidays-"_s + value.wire());
    // activated comes from the user's choice only, not from setCurrentIndex(), so putting the
    // index back here or in showDays() does not report again.
    connect(m_holidays, &QComboBox::activated, this, [this](int index) {
        // Qt also sends activated when the entry already shown is picked; that is no change and is
        // dropped.
        if (index < 0 || index >= StaffingHolidays::kCount || index == int(m_days.holidays()))
            return;
        // The box has already moved to the tapped entry, so it goes back first. Going from entry 0
        // to 2 shows 0 again, reports all()[2], and moves to 2 once the caller sets it.
        m_holidays->setCurrentIndex(int(m_days.holidays()));
        report(m_days.copyWith({.holidays = StaffingHolidays::all()[std::size_t(index)]}));
    });
    auto *holidayField = new FieldFrame(u"Feiertage"_s, m_holidays, {}, nullptr, this);
    column->addWidget(holidayField);

    showDays();
}

void DayFilterEditor::setDays(const StaffingDays &days)
{
    m_days = days;
    showDays();
}

void DayFilterEditor::setErrorText(const std::optional<QString> &text)
{
    m_error->setMessage(text);
}

// Brings all controls into line with m_days, both at the end of the constructor and after
// setDays(). The buttons are wired to clicked, which setChecked() does not emit, so a caller may
// call setDays() from its daysChanged slot without starting a loop.
void DayFilterEditor::showDays()
{
    // Holiday-only mode disables the weekday controls but keeps their marks, because the weekdays
    // stay in the filter and count again when the mode is left.
    const bool holidayOnly = m_days.holidays() == StaffingHolidays::Only;
    const StaffingWeekdaySet weekdays = m_days.weekdays();
    for (std::size_t i = 0; i < m_presets.size(); ++i) {
        // Only an exact match highlights a preset: Mon to Fri plus Sat lights none of them.
        m_presets[i]->setChecked(weekdays == dayFilterPresets()[i].second);
        m_presets[i]->setEnabled(!holidayOnly);
        m_presets[i]->update();
    }
    for (const StaffingWeekday day : StaffingWeekday::all()) {
        DayFilterToggle *toggle = m_toggles[std::size_t(int(day))];
        toggle->setChecked(weekdays.contains(day));
        toggle->setEnabled(!holidayOnly);
        toggle->update();
    }
    m_onlyNote->setVisible(holidayOnly);
    m_monthDays->setSelected(m_days.monthDays().wire());
    m_holidays->setCurrentIndex(int(m_days.holidays()));
}

void DayFilterEditor::report(const StaffingDays &days)
{
    emit daysChanged(days);
}
