/*
 * Builds the legend as a sheet of rows, each pairing a 40 × 36 sample with a label and a
 * description. Most samples are closures that receive a painter and a box and run on each paint
 * event; the staffing samples are ready widgets, and both kinds end in the same row builder. The
 * content is thrown away and built anew when the right to see staffing changes, so nothing outside
 * the panel may keep pointers to its rows. The scope is held by reference and has to outlive the
 * panel.
 */
#include "features/plan/plan_legend.h"

#include "core/models/common_enums.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/divider.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/severity_marks.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/sick_marks.h"
#include "features/plan/plan_providers.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/roster/grid_cell_painter.h"
#include "features/roster/roster_marks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLegendWidth = 480;
constexpr QSize kSampleSize(40, 36);

using SamplePaint = std::function<void(QPainter &, const QRectF &)>;

// A sample drawn by the grid's own painters into 40 × 36.
class LegendSample final : public QWidget {
public:
    // The fixed size means that rect() is (0, 0, 40, 36) at every paint, which is the box the
    // sample closures are laid out for. The closure must not be empty, since paintEvent calls it
    // without a check.
    LegendSample(SamplePaint paint, QWidget *parent) : QWidget(parent), m_paint(std::move(paint))
    {
        setFixedSize(kSampleSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter, QRectF(rect()));
    }

private:
    SamplePaint m_paint;
};

// The one chip shared by the severity, additional duty, release and sick samples, so that they
// differ only in their mark. It is returned by value; a caller may change its copy without
// touching the others.
ShiftChipData dayChip()
{
    return ShiftChipData::hex(u"HD"_s, u"#1E7FE6"_s, ShiftChipSize::Regular);
}

void paintChip(QPainter &painter, const QRectF &box, const ShiftChipData &chip)
{
    chip.paint(painter, box);
}

SamplePaint severitySample(Severity severity)
{
    // The severity is captured by value because the closure runs long after this function has
    // returned. The frame is painted before the chip, otherwise it could cover the letters.
    return [severity](QPainter &painter, const QRectF &box) {
        SeverityFrame::paint(painter, box, severity);
        paintChip(painter, box, dayChip());
    };
}

SamplePaint chipSample(ShiftChipData chip)
{
    // The closure owns the chip, so a temporary or a local of rebuild() can be passed in.
    return [chip = std::move(chip)](QPainter &painter, const QRectF &box) { paintChip(painter, box, chip); };
}

SamplePaint ownTimeSample()
{
    return [](QPainter &painter, const QRectF &box) {
        // The times 7:00 to 13:00 are the same as in the keyboard example of this entry's
        // description.
        CustomTimeChipData{.start = LocalTime(7, 0), .end = LocalTime(13, 0), .layout = CustomTimeLayout::Stacked}
            .paint(painter, box);
    };
}

SamplePaint afterReleaseSample()
{
    return [](QPainter &painter, const QRectF &box) {
        const ShiftChipData chip = dayChip();
        paintChip(painter, box, chip);
        // The dot sits on the chip's top right corner, as a cell shows it.
        const QSizeF size = chip.measure();
        // Rebuilds the chip's rectangle from its measured size, taking it as centred in the box.
        // With a chip of 30 × 20 the centre (20, 18) gives a shape from (5, 8) to (35, 28), and
        // the dot covers x 31 to 37 and y 6 to 12, so it stands out 2 px at the top and at the
        // right.
        const QRectF shape(box.center() - QPointF(size.width(), size.height()) / 2, size);
        AfterReleaseDot::paint(painter, QRectF(shape.right() - 4, shape.top() - 2, 6, 6));
    };
}

SamplePaint sickSample()
{
    return [](QPainter &painter, const QRectF &box) {
        // The colours are read while painting, not while the closure is made, so a repaint uses
        // the tokens valid at that time.
        const RosterColors &c = DesignTokens::of().roster();
        // A copy, so that the alpha set next applies to the stripes alone; the outline and the
        // badge keep the full red.
        QColor stripes = c.sickRed;
        stripes.setAlphaF(0.6f);
        GridCellPainter{.fill = c.plainFill, .stripes = stripes, .outline = c.sickRed}.paint(painter, box);
        paintChip(painter, box, dayChip());
        // Painted last, so that neither the cell's stripes nor the chip can cover the badge.
        SickCornerBadge::paint(painter, QRectF(box.topLeft(), QSizeF(11, 11)), c.sickRed);
    };
}

SamplePaint noteSample()
{
    return [](QPainter &painter, const QRectF &box) {
        const RosterColors &c = DesignTokens::of().roster();
        GridCellPainter{.fill = c.plainFill, .innerBorder = c.line}.paint(painter, box);
        NoteCorner::paint(painter, QRectF(box.topLeft(), QSizeF(8, 8)));
    };
}

SamplePaint weekendHeaderSample()
{
    return [](QPainter &painter, const QRectF &box) {
        const RosterColors &c = DesignTokens::of().roster();
        GridCellPainter{.fill = c.holidayFill, .band = c.holidayBand, .bandHeight = 3}.paint(painter, box);
        // The bottom edge is raised by the band's height of 3, so the text is centred in the upper
        // 33 of the 36 px and not in the whole cell.
        drawCentredLine(painter, box.adjusted(0, 0, 0, -3), u"Sa"_s, roleFont(TextRole::LabelMedium, 12, QFont::DemiBold),
                        c.holidayRed);
    };
}

SamplePaint staffingMetSample()
{
    return [](QPainter &painter, const QRectF &box) {
        // Half of 18 is 9, so the icon is centred: from the box centre (20, 18) it reaches from
        // (11, 9) to (29, 27).
        paintIcon(painter, QRectF(box.center() - QPointF(9, 9), QSizeF(18, 18)), Icon::Check,
                  DesignTokens::of().roster().staffingMet);
    };
}

SamplePaint gapPlusSample()
{
    // Only the look of the button is drawn; the sample is a plain picture and reacts to no click.
    return [](QPainter &painter, const QRectF &box) { GapButton{}.paint(painter, box); };
}

SamplePaint poolSample()
{
    return [](QPainter &painter, const QRectF &box) { PoolDutyChip{.text = u"ND"_s}.paint(painter, box); };
}

// The legend's content; it follows whether the staffing is shown.
class PlanLegend final : public QWidget {
public:
    PlanLegend(ProviderScope &scope, std::function<void()> onClose, QWidget *parent = nullptr)
        : QWidget(parent), m_scope(scope), m_onClose(std::move(onClose))
    {
        setObjectName(u"plan-legend"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The callback ignores the new value because rebuild() reads the provider itself. The
        // first build is the direct call below.
        watchProvider(this, scope, planShowsStaffingProvider, [this](const bool &) { rebuild(); }, false);
        rebuild();
    }

private:
    void rebuild()
    {
        const DesignTokens &t = DesignTokens::of(this);
        // Null on the first run, where delete does nothing. Later it takes all rows with it and
        // removes the old content from the layout; m_column dangles from here until it is set
        // again, so no entry may be added in between.
        delete m_content;
        m_content = new QWidget(this);
        layout()->addWidget(m_content);
        m_column = new QVBoxLayout(m_content);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(DesignTokens::kSpaceM);

        // The close callback is copied, not moved, since every rebuild needs it again.
        m_column->addWidget(new PanelHeading(QString(), u"Legende"_s, m_onClose, m_content));
        m_column->addWidget(textLabel(u"Die schwerste Stufe färbt die Zelle. Jeder Eintrag wird gespeichert – "
                                      u"auch gesetzeswidrige."_s,
                                      TextRole::BodyMedium, m_content,
                                      {.color = t.textSecondary(), .objectName = u"legend-intro"_s}));

        addEntry({}, severitySample(Severity::Violation), enumLabel(Severity::Violation),
                 u"gesetzeswidrig, rot – der Eintrag bleibt trotzdem gespeichert"_s);
        addEntry({}, severitySample(Severity::Warning), enumLabel(Severity::Warning),
                 u"Frist, Besetzung, Soll – bitte prüfen"_s);
        addEntry({}, severitySample(Severity::Unclear), enumLabel(Severity::Unclear),
                 u"Daten fehlen (gestrichelter Rand)"_s);
        addEntry({}, severitySample(Severity::Info), enumLabel(Severity::Info),
                 u"z. B. außer der Reihe eingetragen (Punkt)"_s);
        addDivider();

        ShiftChipData additional = dayChip();
        additional.additional = true;
        addEntry({}, chipSample(additional), u"Zusatzdienst"_s, u"„+“ am Kürzel: IST-Dienst zusätzlich zum Soll."_s);
        addEntry({}, ownTimeSample(), u"Eigene Zeit"_s,
                 u"Ohne Dienstart: die Uhrzeit steht klein in der Zelle (über Mitternacht dunkler getönt). "
                 u"Tastatur: „7-13“ oder „07:00-13:00“ + Enter."_s);
        addEntry({}, chipSample(ShiftChipData::hex(u"X"_s, u"#C3CED9"_s, ShiftChipSize::Regular, {.free = true})),
                 u"Frei"_s, u"„–“ = frei; Wunschfrei (W) mit gestricheltem Rahmen."_s);
        addEntry({}, afterReleaseSample(), u"Nach der Freigabe geändert"_s,
                 u"Orangener Punkt rechts oben: der Eintrag wurde nach der Freigabe geändert."_s);
        addEntry(u"legend-sick"_s, sickSample(), u"Krank gemeldet"_s,
                 u"Roter Rahmen, rote Streifen und „K“: der Dienst bleibt stehen, gilt aber als nicht geleistet "
                 u"(zählt nicht zur Besetzung). An einem freien Tag steht „krank“ in der Zelle."_s);
        addEntry({}, noteSample(), u"Notiz"_s, u"Kleines Dreieck links oben: zum Eintrag gibt es eine Notiz."_s);
        addEntry({}, weekendHeaderSample(), u"Wochenende und Feiertag"_s,
                 u"Roter Tageskopf, Zellen leicht getönt; der Feiertag steht im Tooltip."_s);
        addEntry({}, staffingMetSample(), u"Besetzung"_s,
                 u"Fußzeile: ✓ Vorgabe erfüllt, „ND −1“ = im Nachtdienst fehlt eine Person."_s);

        // A plain read is enough here: the watch set up in the constructor calls rebuild() when
        // the value changes.
        if (m_scope.read(planShowsStaffingProvider)) {
            // Made without a parent; addEntry() gives it one and thereby an owner.
            addEntry(u"legend-staffing-gap"_s, new StaffingSample(u"ND −1"_s, Severity::Violation),
                     u"Besetzung nicht erfüllt"_s, u"Rot: es fehlen Personen für die Vorgabe."_s);
            addEntry({}, new StaffingSample(u"HD +1"_s, Severity::Warning), u"mehr als nötig"_s,
                     u"Orange: mehr Personen als die Höchstanzahl."_s);
            addEntry(u"legend-gap-plus"_s, gapPlusSample(), u"Lücke füllen – Marktplatz oder Pool"_s,
                     u"Das rote „+“ unter einer Lücke stellt den Dienst auf den Marktplatz oder trägt einen "
                     u"Pool-Dienst ein."_s);
            addEntry(u"legend-pool"_s, poolSample(), u"Pool-Dienst (extern), zählt zur Besetzung"_s,
                     u"Externe Kraft ohne Konto in der lila Zeile unter dem Team – ohne Pause, auf keinem "
                     u"Stundenkonto."_s);
        }
        // Takes up spare height, so that the entries stay together at the top.
        m_column->addStretch(1);
    }

    // Wraps the closure in a widget and passes it on. The overloads cannot be confused, as a
    // widget pointer is not callable and a closure is no widget.
    void addEntry(const QString &key, const SamplePaint &paint, const QString &label, const QString &description)
    {
        addEntry(key, new LegendSample(paint, nullptr), label, description);
    }

    // Takes ownership of the sample. It appends to m_content and m_column, so both must already
    // belong to the current build. An empty key leaves the row without an object name.
    void addEntry(const QString &key, QWidget *sample, const QString &label, const QString &description)
    {
        const DesignTokens &t = DesignTokens::of(this);
        auto *entry = new QWidget(m_content);
        if (!key.isEmpty())
            entry->setObjectName(key);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DesignTokens::kSpaceM);
        sample->setParent(entry);
        // Repeats the size for samples that are not a LegendSample, so that the texts of all rows
        // start at the same x.
        sample->setFixedSize(kSampleSize);
        row->addWidget(sample, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(DesignTokens::kSpaceXxs);
        texts->addWidget(
            textLabel(label, TextRole::TitleSmall, entry, {.color = t.textPrimary(), .objectName = u"legend-label"_s}));
        texts->addWidget(textLabel(description, TextRole::BodySmall, entry,
                                   {.color = t.textSecondary(), .objectName = u"legend-description"_s}));
        // The text column gets its owner only here; the stretch of 1 gives it the width left
        // beside the sample.
        row->addLayout(texts, 1);
        m_column->addWidget(entry);
    }

    void addDivider()
    {
        auto *line = divider(Qt::Horizontal, {}, m_content);
        line->setObjectName(u"legend-divider"_s);
        m_column->addWidget(line);
    }

    ProviderScope &m_scope;
    std::function<void()> m_onClose;
    QPointer<QWidget> m_content;
    // Belongs to m_content and is valid only as long as that widget lives.
    QVBoxLayout *m_column = nullptr;
};

}  // namespace

ModalOverlay *showPlanLegend(QWidget *context, ProviderScope &scope)
{
    // The sheet's builder may run when the scope is already gone; the guard is then null and an
    // empty widget is returned instead of a legend bound to a dead scope.
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        context,
        [guard](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            return new PlanLegend(*guard, std::move(close));
        },
        {.maxWidth = kLegendWidth});
}
