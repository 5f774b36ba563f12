/*
 * Renders the accrual rule editor in two situations and its preview card in several states. The
 * card page fills its widgets directly, while the editor pages open the real editor against a
 * local HTTP server whose address and clock are put into a provider scope first. The editor pages
 * wait for the preview to appear, and all pages let pending events and a short pause pass before
 * the pixels are taken. Both ways use the same preview figures.
 */
#include "gallery/accrual_rules_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/json_utils.h"
#include "core/models/shift_type_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/modal_overlay.h"
#include "features/admin/accrual_rules/accrual_preview_card.h"
#include "features/admin/accrual_rules/accrual_rule_editor.h"

#include "support/http_test_server.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The day that the overridden clock reports; it lies in the month that galleryPreview() describes.
const QDate kAccrualToday(2025, 3, 10);

// The organization id 3 has to match the one in the server's paths and in the call that opens the
// editor. The id doubles as the sort order.
AccountTypeDto galleryType(qint64 id, const QString &code, const QString &name, const QString &color)
{
    AccountTypeDto t;
    t.id = id;
    t.organizationId = 3;
    t.code = code;
    t.name = name;
    t.color = color;
    t.sortOrder = id;
    return t;
}

// Both editor pages refer to the type with id 1, so that id has to stay in this list.
Json galleryTypes()
{
    Json types = Json::array();
    for (const AccountTypeDto &t : {galleryType(1, u"NACHT_GUT"_s, u"Nachtgutstunden"_s, u"#4A6A8A"_s),
                                    galleryType(2, u"UEBERSTUNDEN"_s, u"Überstunden"_s, u"#1E7FE6"_s)})
        types.push_back(t.toJson());
    return types;
}

// Examples differ in label, credit and note; the calls with a credit of 0 add a note that gives
// the reason.
AccrualPreviewExampleDto example(const QString &label, qint64 credit, std::optional<QString> note = std::nullopt)
{
    return {.label = label, .shiftCode = u"N"_s, .date = QDate(2025, 3, 4), .minutesInScope = 480,
            .creditMinutes = credit, .note = std::move(note)};
}

// The figures agree with each other: the six people have 6 + 5 + 4 + 4 + 2 + 3 = 24 duties, and at
// 120 minutes each that makes the total of 2880. Change a person's line and the total has to
// follow.
AccrualPreviewDto galleryPreview()
{
    AccrualPreviewDto p;
    p.summary = u"+2:00 h je Nachtdienst"_s;
    p.examples = {example(u"N 19:00–07:00"_s, 120), example(u"ND 20:00–06:00"_s, 120),
                  example(u"T 07:00–19:00"_s, 0, u"kein Nachtdienst"_s)};
    p.month = YearMonth(2025, 3);
    p.stationId = 7;
    p.stationName = u"Interne 3"_s;
    p.personCount = 6;
    p.totalMinutes = 2880;
    p.monthTotals = QList<AccrualPreviewPersonDto>{{101, u"Anna Huber"_s, 6, 720}, {102, u"Bernd Gruber"_s, 5, 600},
                                                   {103, u"Clara Moser"_s, 4, 480}, {104, u"David Wagner"_s, 4, 480},
                                                   {105, u"Eva Bauer"_s, 2, 240}, {106, u"Felix Berger"_s, 3, 360}};
    p.warnings = {u"2 Nachtdienste im März liegen in einem abgeschlossenen Monat."_s};
    return p;
}

// Read from JSON, so the rule passes through the same fromJson as any other rule in that form. Its
// window ends earlier on the clock than it starts: 22:00 to 06:00 runs over midnight and lasts 8
// hours.
AccrualRuleDto windowRule()
{
    return AccrualRuleDto::fromJson(Json::parse(
        R"({"id":41,"name":"Nachtzeit 22–6 Uhr","accountTypeId":1,"active":true,"sortOrder":2,
            "trigger":"TIME_WINDOW","windowStart":"22:00","windowEnd":"06:00",
            "amountMode":"PERCENT","amountValue":20,"minMinutes":120,"weekdays":["MON","TUE","WED","THU","FRI"],
            "holidays":"EXCLUDE","qualifications":["DGKP","PFA"],"includeCustom":false,
            "monthlyCapMinutes":1200,"validFrom":"2025-01-01",
            "note":"Nach Betriebsvereinbarung 2025, § 4 (Nachtarbeit)."})"));
}

// The member order matters: members are destroyed in reverse, so the scope with its client goes
// before the server that the client points to.
struct AccrualBackend {
    HttpTestServer server;
    ProviderScope scope;

    AccrualBackend()
    {
        // The routes spell out the /api prefix that the client below has in its base URL. The
        // replies are set before any widget can send a request.
        server.on("GET", u"/api/organizations/3/account-types"_s, HttpTestServer::Reply::json(galleryTypes()));
        server.on("POST", u"/api/organizations/3/accrual-rules/preview"_s,
                  HttpTestServer::Reply::json(galleryPreview().toJson()));
        scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
        // Reports 10:00 on the fixed day at each call, so time stands still while the editor is
        // open.
        scope.overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(kAccrualToday, QTime(10, 0)); }));
    }
};

// Handling one event can post others, such as a new layout, hence several rounds. The condition in
// the middle never holds, so that wait runs for its full 300 ms and its result means nothing; the
// last rounds handle what is still queued after it.
void settleGallery()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    Q_UNUSED(testing_support::waitUntil([] { return false; }, 300));
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

// A widget's palette can be read but not changed in place, so a changed copy is set back.
void paintPage(QWidget &window)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

// The card on its own in its four states: computing, loading over a preview,
// outdated with a message, and the whole preview.
QImage renderCards(QSize windowSize)
{
    // The window is the parent of the cards and owns the layouts, so all of them go when it leaves
    // scope, after the image has been taken.
    QWidget window;
    window.resize(windowSize);
    paintPage(window);
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    row->setSpacing(DesignTokens::kSpaceL);
    // Cut down as a whole so that it still adds up: one person, a total of 0 and a single example
    // without credit.
    AccrualPreviewDto small = galleryPreview();
    small.monthTotals = QList<AccrualPreviewPersonDto>{{101, u"Anna Huber"_s, 1, 0}};
    small.personCount = 1;
    small.totalMinutes = 0;
    small.warnings.clear();
    small.examples = {example(u"T 07:00–19:00"_s, 0, u"kein Nachtdienst"_s)};
    const struct {
        std::optional<AccrualPreviewDto> preview;
        bool loading;
        std::optional<QString> message;
    } states[] = {
        {std::nullopt, false, std::nullopt},
        {small, true, std::nullopt},
        {galleryPreview(), false, u"Vorschau nach vollständiger Eingabe – Gutschrift muss größer als 0:00 h sein."_s},
        {galleryPreview(), false, std::nullopt},
    };
    for (const auto &state : states) {
        // The stretch below the card takes the spare height. Without it a card could grow to the
        // height of the window, and the search for the lowest card edge would no longer find where
        // the content ends.
        auto *column = new QVBoxLayout;
        auto *card = new AccrualPreviewCard(&window);
        card->setFixedWidth(300);
        card->setPreview(state.preview, state.loading, state.message);
        column->addWidget(card);
        column->addStretch(1);
        row->addLayout(column);
    }
    row->addStretch(1);
    // The cards get their final geometry only when the layout has run, so showing and settling
    // must come before the measuring below.
    window.show();
    settleGallery();
    // Down to the tallest card: the states need no empty page below them.
    int bottom = 0;
    for (const AccrualPreviewCard *card : window.findChildren<AccrualPreviewCard *>())
        bottom = std::max(bottom, card->geometry().bottom());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a card whose bottom is
    // 399 needs 400 rows plus the margin. The window's height is the upper limit, so a card that
    // is too tall is cut off.
    return window.grab(QRect(0, 0, window.width(), std::min(window.height(), bottom + DesignTokens::kSpaceL + 1)))
        .toImage();
}

} // namespace

QStringList accrualRulesGalleryPages()
{
    return {u"admin-accrual-rule-editor"_s, u"admin-accrual-rule-conditions"_s, u"admin-accrual-preview-card"_s};
}

QImage renderAccrualRulesGalleryPage(const QString &page, QSize windowSize)
{
    using namespace testing_support;
    if (!accrualRulesGalleryPages().contains(page))
        return {};
    if (page == u"admin-accrual-preview-card"_s)
        return renderCards(windowSize);
    // Declared before the window so that it outlives the window and the editor in it, which use
    // its scope.
    AccrualBackend backend;
    QWidget window;
    window.resize(windowSize);
    paintPage(window);
    window.show();
    const bool conditions = page == u"admin-accrual-rule-conditions"_s;
    // Setting a rule opens the editor on that rule; otherwise only the account type is given and
    // the rule is new.
    AccrualEditorOptions options;
    if (conditions)
        options.rule = windowRule();
    else
        options.accountTypeId = 1;
    ModalOverlay *overlay = openAccrualRuleEditor(&window, backend.scope, 3, options);
    if (!overlay)
        return {};
    // The new rule has no name yet, while windowRule() brings its own. A failure gives a null
    // image and not a picture of a half-filled form.
    if (!conditions && !typeIntoNamed(&window, u"accrual-name"_s, u"Nachtdienst-Gutstunden"_s)) {
        qWarning("%s: the editor did not take the name", qPrintable(page));
        return {};
    }
    // The preview comes from the server after the editor has opened, so its summary may take a
    // while to appear; after 10 seconds the page is given up.
    if (!waitForWidget(&window, u"accrual-preview-summary"_s, 10000)) {
        qWarning("%s: no preview", qPrintable(page));
        return {};
    }
    settleGallery();
    // The narrow page holds the card inside the form: scrolled to it, or to the conditions.
    auto *scroll = findWidget<QScrollArea>(&window, u"accrual-editor-scroll"_s);
    QWidget *shown = findWidget(&window, conditions ? u"accrual-conditions"_s : u"accrual-preview"_s);
    // The conditions are always scrolled to. The preview is scrolled to only if it lies inside the
    // scroll area's content, since ensureWidgetVisible works on descendants of that content;
    // beside the form it needs no scrolling.
    if (scroll && shown && (conditions || scroll->widget()->isAncestorOf(shown))) {
        scroll->ensureWidgetVisible(shown, 0, DesignTokens::kSpaceL);
        settleGallery();
    }
    // Taken before the overlay is dismissed, as the editor has to be on screen for it. The image
    // does not depend on the window afterwards.
    QImage image = window.grab().toImage();
    overlay->dismiss();
    return image;
}

void registerAccrualRulesGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, accrualRulesGalleryPages(), renderAccrualRulesGalleryPage);
}
