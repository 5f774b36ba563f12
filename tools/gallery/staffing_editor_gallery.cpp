/*
 * Draws the staffing rule editor in several states on one page. Rule drafts are made first,
 * wrapped in an EditorSample, and turned into editors by editorCard(); the page width then decides
 * which samples are shown and how they are arranged. Drafts are shared pointers, so a sample and
 * its editor can refer to the same draft object. Shift type ids link the parts: the drafts refer
 * to ids 1 and 3 of editorShiftTypes().
 */
#include "gallery/staffing_editor_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/skeletons.h"
#include "features/admin/staffing/staffing_rule_editor.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// Upper limit for an editor in the three-column layout; on a narrow page the window width takes
// its place.
constexpr int kEditorPaneWidth = 560;

// The times follow from the category alone: a night type runs 19:00 to 07:00, any other 06:45 to
// 14:15. FD and SD therefore get the same hours.
ShiftTypeDto editorShiftType(qint64 id, const QString &code, const QString &name, ShiftCategory category,
                             const QString &color)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = name;
    type.category = category;
    type.color = color;
    type.startTime = LocalTime(category == ShiftCategory::Night ? 19 : 6, category == ShiftCategory::Night ? 0 : 45);
    type.endTime = LocalTime(category == ShiftCategory::Night ? 7 : 14, category == ShiftCategory::Night ? 0 : 15);
    return type;
}

QList<ShiftTypeDto> editorShiftTypes()
{
    return {editorShiftType(1, QStringLiteral("FD"), QStringLiteral("Frühdienst"), ShiftCategory::Day, QStringLiteral("#4CAF50")),
            editorShiftType(2, QStringLiteral("SD"), QStringLiteral("Spätdienst"), ShiftCategory::Day, QStringLiteral("#FF9800")),
            editorShiftType(3, QStringLiteral("ND"), QStringLiteral("Nachtdienst"), ShiftCategory::Night, QStringLiteral("#3F51B5"))};
}

// Makes a draft for working days and one fixed qualification. The bound parameter overwrites
// whatever bound the passed options hold. Shift type 3, the night duty, is filled in just for the
// ShiftType target; window and category rules leave it empty.
StaffingRuleDraftPtr editorDraft(qint64 key, StaffingTarget target, StaffingBound bound, qint64 count,
                                 StaffingRuleDraftOptions options = {})
{
    options.bound = bound;
    return std::make_shared<StaffingRuleDraft>(StaffingDays::workingDays(), key, QString(), count, Qualification::Dgkp,
                                               target == StaffingTarget::ShiftType ? std::optional<qint64>(3) : std::nullopt,
                                               target, std::nullopt, std::nullopt, options);
}

// An editor whose caller keeps the drafts and refreshes it after each report.
struct EditorSample {
    QList<StaffingRuleDraftPtr> drafts;
    // Marks the drafts as lines of one dependency group.
    bool dependency = false;
    bool expanded = false;
};

// Builds an editor that is only looked at: adding and removing lines do nothing. The narrow flag
// and the width are separate, so the caller must pass a pair that fits together.
QWidget *editorCard(const EditorSample &sample, bool narrow, int width)
{
    StaffingRuleEditorInputs inputs;
    inputs.drafts = sample.drafts;
    inputs.shiftTypes = editorShiftTypes();
    inputs.month = YearMonth(2026, 12);
    inputs.dependency = sample.dependency;
    inputs.addLine = [] {};
    inputs.removeLine = [](const StaffingRuleDraftPtr &) {};
    inputs.narrow = narrow;
    auto *editor = new StaffingRuleEditor(inputs);
    editor->setMaximumWidth(width);
    if (sample.expanded) {
        // The options are opened by clicking the button, found by its object name. If that name
        // changes, the editor stays folded and the sample loses its point, without any error.
        if (auto *more = editor->findChild<QAbstractButton *>(QStringLiteral("staffing-more")))
            more->click();
    }
    return editor;
}

QWidget *buildStaffingEditorPage(int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Personalbedarf: Regel bearbeiten"), &layout);
    const bool wide = isWideWidth(width);

    StaffingRuleDraftOptions blocking;
    blocking.blocking = true;
    blocking.offersRange = true;
    const EditorSample ordinary{{editorDraft(1, StaffingTarget::ShiftType, StaffingBound::AtMost, 3, blocking)}};
    StaffingRuleDraftPtr window = editorDraft(2, StaffingTarget::Window, StaffingBound::AtLeast, 2);
    // The times are kept as typed text and are set on the draft before an editor is built from it.
    window->startInput = QStringLiteral("07:00");
    window->endInput = QStringLiteral("19:30");
    const EditorSample windowRule{{window}};
    StaffingRuleDraftOptions first;
    first.whenShiftTypeId = 1;
    first.whenCount = 1;
    // Copied after the condition is set, so both lines depend on shift type 1. Read together: with
    // 1 person on FD at least 1 on ND, with 2 on FD from 2 to 3 on ND.
    StaffingRuleDraftOptions second = first;
    second.whenCount = 2;
    second.offersRange = true;
    second.maxCount = 3;
    const EditorSample group{{editorDraft(3, StaffingTarget::ShiftType, StaffingBound::AtLeast, 1, first),
                              editorDraft(4, StaffingTarget::ShiftType, StaffingBound::Range, 2, second)},
                             true};
    StaffingRuleDraftPtr narrowRule = editorDraft(5, StaffingTarget::Category, StaffingBound::AtLeast, 2);
    // Not a dependency, but with the further options open.
    const EditorSample narrow{{narrowRule}, false, true};

    if (!wide) {
        layout->addWidget(gallerySection(QStringLiteral("Schmale Seite, mehr Optionen offen"), editorCard(narrow, true, width)));
        layout->addWidget(gallerySection(QStringLiteral("Abhängige Regeln"), editorCard(group, true, width)));
        layout->addStretch(1);
        return page;
    }
    // Three editors of different height share a row; aligning them to the top keeps the shorter
    // ones from being stretched or centred.
    auto *grid = new QGridLayout;
    grid->setSpacing(DesignTokens::kSpaceL);
    grid->addWidget(gallerySection(QStringLiteral("Höchstens, im Bereich neben der Liste"),
                                   editorCard(ordinary, false, kEditorPaneWidth)), 0, 0, Qt::AlignTop);
    grid->addWidget(gallerySection(QStringLiteral("Zeitfenster"), editorCard(windowRule, false, kEditorPaneWidth)), 0, 1,
                    Qt::AlignTop);
    grid->addWidget(gallerySection(QStringLiteral("Abhängige Regeln"), editorCard(group, false, kEditorPaneWidth)), 0, 2,
                    Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList staffingEditorGalleryPages()
{
    return {QStringLiteral("staffing-rule-editor")};
}

QImage renderStaffingEditorGalleryPage(const QString &page, QSize windowSize)
{
    if (!staffingEditorGalleryPages().contains(page))
        return {};
    // Asked for before the page is built, because editorCard() already clicks the options open
    // while building. The switch is static and is not set back here.
    ReducedMotion::setRequested(true);
    std::unique_ptr<QWidget> content(buildStaffingEditorPage(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerStaffingEditorGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, staffingEditorGalleryPages(), renderStaffingEditorGalleryPage);
}
