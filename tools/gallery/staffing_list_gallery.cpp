// The staffing list pane and the settings editors for review by eye: the
// pane wide (a selected row, a duplicate pair, a dependency row, an inactive
// row, the calculator's notice) and narrow (compact rows, the section's
// notice), and the editors of both settings, one of them switched off with
// a message under its field.

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/models/json_utils.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/layout_aids.h"
#include "features/admin/staffing/staffing_rule_list.h"
#include "features/admin/staffing/staffing_settings_editor.h"
#include "features/admin/widgets/admin_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Fills only id, code, name, category and colour; the other fields keep the DTO's defaults. The
// texts are read as UTF-8, which the umlauts in the names need.
ShiftTypeDto galleryType(qint64 id, const char *code, const char *name, ShiftCategory category, const char *color)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = QString::fromUtf8(code);
    type.name = QString::fromUtf8(name);
    type.category = category;
    type.color = QString::fromUtf8(color);
    return type;
}

// The ids 1 to 3 are what shiftTypeId and whenShiftTypeId in galleryDrafts() refer to, so renumber
// both together.
QList<ShiftTypeDto> galleryTypes()
{
    return {galleryType(1, "FD", "Frühdienst", ShiftCategory::Day, "#4CAF50"),
            galleryType(2, "SD", "Spätdienst", ShiftCategory::Day, "#FF9800"),
            galleryType(3, "ND", "Nachtdienst", ShiftCategory::Night, "#3F51B5")};
}

// Builds the rules from JSON through the DTO's own parser, so a rule can leave out the keys it
// does not use. The order of the texts decides the number a draft gets, and buildListPage()
// selects by such a number.
QList<StaffingRuleDraftPtr> galleryDrafts()
{
    // The third and fourth texts are identical and form the duplicate pair; a change to just one
    // of them would dissolve it. The last two are conditional on shift type 1, with 4 and 6 as
    // their whenCount.
    const char *const jsons[] = {
        R"({"shiftTypeId":1,"minCount":3,"qualification":"DGKP","weekdays":["MON","TUE","WED","THU","FRI"],"holidays":"EXCLUDE"})",
        R"({"shiftTypeId":2,"maxCount":4,"blocking":true})",
        R"({"countCategory":"NIGHT","minCount":2})",
        R"({"countCategory":"NIGHT","minCount":2})",
        R"({"shiftTypeId":3,"minCount":1,"qualification":"DGKP","active":false})",
        R"({"windowStart":"07:00","windowEnd":"19:30","minCount":5})",
        R"({"shiftTypeId":3,"minCount":1,"whenShiftTypeId":1,"whenCount":4})",
        R"({"shiftTypeId":3,"minCount":2,"whenShiftTypeId":1,"whenCount":6,"weekdays":["SAT","SUN"]})",
    };
    QList<StaffingRuleDraftPtr> drafts;
    // The size is read before the append, so the drafts are numbered 0 to 7 in the order of the
    // texts. A malformed text makes the parser throw, and nothing here catches that.
    for (const char *json : jsons)
        drafts << StaffingRuleDraft::fromDto(drafts.size(), StaffingRequirementDto::fromJson(Json::parse(json)));
    return drafts;
}

// Returns a page without a visible owner; the caller has to delete it. The width is used just to
// choose between the wide and the narrow layout, not to size the page.
QWidget *buildListPage(ProviderScope &scope, int width)
{
    const bool wide = isWideWidth(width);
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Personalbedarf: Regeln der Station"), &layout);
    // The page is the parent, so the state lives as long as the widgets on it and is deleted with
    // them. It is synced and told its view before settings->rows() is read for the input below,
    // because the rows are taken at that moment.
    auto *settings = new StaffingSettingsState(scope, 7, {}, page);
    settings->sync({.minDutyMinutes = 300, .minDutyActive = true, .maxWishFreePerMonth = std::nullopt});
    settings->setView({.wide = wide});
    auto *list = new StaffingRuleList;
    StaffingRuleListInput input{
        .drafts = galleryDrafts(),
        .shiftTypes = galleryTypes(),
        .selectedKey = wide ? std::optional<qint64>(1) : std::nullopt,
        .wide = wide,
        .appliedSuggestion = StaffingSuggestion{.stationId = 7, .persons = 5, .dgkpPersons = 2, .perDay8h = 4.2},
        .appliedCount = 1,
        .stationName = QStringLiteral("3 Nord"),
        .canAdminister = true,
        .settings = settings->rows(),
    };
    if (!wide)
        input.notices = {{.message = QStringLiteral("Ungespeicherte Änderungen – „Speichern“ nicht vergessen."),
                          .tone = NoticeTone::Info}};
    // The input is moved from here and must not be read afterwards, so the notices have to be
    // added before this line.
    list->setInput(std::move(input));
    auto *card = new AdminCard(list, 0);
    // As wide as the section's list column; a row, so that the height follows that width.
    auto *row = new QHBoxLayout;
    // In the narrow layout the card takes the whole row through its stretch of 1. In the wide one
    // it stays at its fixed 400 pixels, and the stretch added behind it takes up the rest.
    row->addWidget(card, wide ? 0 : 1);
    if (wide) {
        card->setFixedWidth(400);
        row->addStretch(1);
    }
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

// Two independent states each feed two editors: one with the minimum duty switched on and
// accepted-looking values, one with it switched off and values out of range. Both belong to the
// page and go with it.
QWidget *buildSettingsPage(ProviderScope &scope, int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Personalbedarf: Einstellungen"), &layout);
    auto *on = new StaffingSettingsState(scope, 7, {}, page);
    on->sync({.minDutyMinutes = 300, .minDutyActive = true, .maxWishFreePerMonth = 4});
    auto *off = new StaffingSettingsState(scope, 7, {}, page);
    // 10 minutes stays stored although the setting is inactive, and 40 lies above the 31 named in
    // the section's title.
    off->sync({.minDutyMinutes = 10, .minDutyActive = false, .maxWishFreePerMonth = 40});
    // Has to come before the editors are built, since they are constructed from the input that the
    // state hands out at that time.
    off->setView({.validationShown = true});
    // Sets an upper limit, not a fixed width, so the editor can still shrink in a narrow window.
    const auto editor = [](StaffingSettingsState *state, StaffingSetting setting) {
        auto *widget = new StaffingSettingsEditor(state->editorInput(setting));
        widget->setMaximumWidth(DesignTokens::kSheetWidth);
        return widget;
    };
    const QList<QWidget *> sections{
        gallerySection(QStringLiteral("Mindestdauer, an"), editor(on, StaffingSetting::MinDuty)),
        gallerySection(QStringLiteral("Wunschfrei, höchstens 4"), editor(on, StaffingSetting::WishFree)),
        gallerySection(QStringLiteral("Mindestdauer aus, gespeicherter Wert zu kurz"), editor(off, StaffingSetting::MinDuty)),
        gallerySection(QStringLiteral("Wunschfrei über 31"), editor(off, StaffingSetting::WishFree)),
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(DesignTokens::kSpaceL);
    const int columns = isWideWidth(width) ? 2 : 1;
    // Fills the grid row by row: with two columns index 3 lands in row 1, column 1; with one
    // column it lands in row 3, column 0.
    for (int i = 0; i < sections.size(); ++i)
        grid->addWidget(sections.at(i), i / columns, i % columns, Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

QStringList staffingListGalleryPages()
{
    return {QStringLiteral("staffing-rule-list"), QStringLiteral("staffing-settings")};
}

// Checks the name first, so an unknown page builds nothing and returns a null image. Reduced
// motion is requested before the first widget exists.
QImage renderStaffingListGalleryPage(const QString &page, QSize windowSize)
{
    if (!staffingListGalleryPages().contains(page))
        return {};
    ReducedMotion::setRequested(true);
    // Declared before the content, so it is destroyed after it; the states inside the page were
    // built on this scope.
    ProviderScope scope;
    // Every accepted name except "staffing-settings" ends up at the list page, so a further page
    // name needs its own branch here.
    std::unique_ptr<QWidget> content(page == QStringLiteral("staffing-settings")
                                         ? buildSettingsPage(scope, windowSize.width())
                                         : buildListPage(scope, windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

} // namespace

void registerStaffingListGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, staffingListGalleryPages(), renderStaffingListGalleryPage);
}
