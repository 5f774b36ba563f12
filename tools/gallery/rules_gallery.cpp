/*
 * Draws the gallery pages for the check rules: an editor that has the rule list beside it when
 * wide, the dialog that relaxes a legal rule, and the custom rule builder with its preview.
 * renderRulesGalleryPage() turns a page name into a call of one of three render functions. Each
 * builds its window on the stack, shows it, runs the event loop for a while and grabs the window
 * as an image. Only the builder page needs a loopback server and a provider scope. What a widget
 * works on is declared before its window, so the window is destroyed first.
 */
#include "gallery/rules_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "features/admin/rules/custom_rule_builder.h"
#include "features/admin/rules/relax_legal_rule_dialog.h"
#include "features/admin/rules/rule_draft.h"
#include "features/admin/rules/rule_editor.h"
#include "features/admin/rules/rule_list.h"
#include "features/admin/rules/rule_weakening.h"
#include "features/admin/widgets/admin_card.h"

#include "support/http_test_server.h"
#include "support/samples/rule_samples.h"
#include "support/widget_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <list>
#include <memory>

using namespace Qt::StringLiterals;
using namespace rule_samples;

namespace {

constexpr int kRulesGalleryListWidth = 420;

// Keep this alive for as long as an editor is built on one of its drafts.
struct Samples {
    std::list<RuleDraft> drafts;  // stable addresses for the editors

    // Appending to a std::list moves none of the earlier elements, so references handed out before
    // stay valid. A vector could reallocate here and leave them dangling.
    RuleDraft &draft(RuleConfigDto rule)
    {
        drafts.emplace_back(std::move(rule));
        return drafts.back();
    }
};

// The legal rule that two pages relax: the editor page and the dialog page. The 2160 minutes are
// the 36 hours of the description. Both callers edit the parameters by the ids given here, so
// rename an id in all three places.
RuleConfigDto weeklyRest()
{
    RuleConfigDto r = rule(u"AZG-05"_s, u"Wöchentliche Ruhezeit"_s,
                           {param(u"minWeeklyRestMinutes"_s, u"Ruhezeit"_s, ParamUnit::Minutes, 2160, 2160),
                            param(u"withinDays"_s, u"Innerhalb von"_s, ParamUnit::Days, 7, 7),
                            param(u"maxShortfallPercent"_s, u"Unterschreitung"_s, ParamUnit::Percent, 0, 0)});
    r.source = u"§ 19 AZG"_s;
    r.description = u"Jede Woche eine durchgehende Ruhe von 36 Stunden, auf Antrag in einem längeren Zeitraum."_s;
    r.history = {change(u"Ruhezeit auf 35:00 h"_s, u"Eva Berger"_s, u"Betriebsvereinbarung vom 01.10.2026"_s),
                 change(u"Angelegt"_s)};
    return r;
}

// Builds one row per rule, in list order, in a column without a parent; the caller's card takes
// it. A compact list marks no row as selected, even when the id matches. The unsaved mark is tied
// to the weekly rest rule's id and does not look at a draft.
QWidget *rowList(const QList<RuleConfigDto> &rules, const QString &selected, bool compact)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const RuleConfigDto &rule : rules) {
        layout->addWidget(new RuleListRow({.rule = rule, .summary = ruleValueSummary(rule),
                                           .changed = deviatesFromDefaults(rule), .unsaved = rule.ruleId == u"AZG-05"_s,
                                           .selected = !compact && rule.ruleId == selected, .compact = compact,
                                           .onTap = [] {}, .onToggle = [](bool) {}},
                                          column));
    }
    layout->addStretch(1);
    return column;
}

// Shows the editor on the relaxed weekly rest rule, or on the custom rule if custom is set. The
// window comes after the samples, so the editor is gone before the draft it was built on.
QImage renderEditorPage(QSize windowSize, bool custom)
{
    const bool wide = isWideWidth(windowSize.width());
    Samples samples;
    RuleConfigDto off = nightsInRow();
    off.enabled = false;
    RuleConfigDto relaxed = weeklyRest();
    RuleConfigDto named = customRule(CustomRuleTemplate::InRow, RuleSeverity::Block);
    named.name = u"Nachtblöcke kurz halten"_s;
    named.custom->qualifications = {u"DGKP"_s, u"PFA"_s};
    named.custom->stationId = 7;
    named.custom->stationName = u"Station 3B"_s;
    named.history = {change(u"Angelegt"_s, u"Eva Berger"_s)};
    RuleConfigDto weekends = customRule(CustomRuleTemplate::FreeWeekends);
    // Both custom rules come from the same helper. The list finds the selected row by id, so two
    // rules sharing one would both be highlighted.
    weekends.ruleId = u"C-2"_s;
    const QList<RuleConfigDto> rules{dailyRest(), relaxed, off, weekends, named};

    RuleDraft &draft = samples.draft(custom ? named : relaxed);
    // Changes the draft only, so the list row still shows the values of the untouched rule. The
    // parameters are set as text, the way an input field would hold them.
    if (!custom) {
        draft.paramTexts[u"minWeeklyRestMinutes"_s] = u"35"_s;
        draft.paramTexts[u"withinDays"_s] = u"14"_s;
        draft.severity = RuleSeverity::Warning;
    }

    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *row = new QHBoxLayout(&window);
    const int margin = wide ? DesignTokens::kSpaceXl : DesignTokens::kSpaceM;
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(DesignTokens::kSpaceL);
    auto *editor = new RuleEditor(draft, {.onChange = [] {}, .onEdit = [] {}, .onDelete = [] {}});
    auto *editorCard = new AdminCard(editor, DesignTokens::kSpaceXl);
    // The list has a fixed width and the editor takes the rest through its stretch of 1. A narrow
    // window builds no list at all.
    if (wide) {
        auto *list = new AdminCard(rowList(rules, draft.rule.ruleId, false), 0);
        list->setFixedWidth(kRulesGalleryListWidth);
        row->addWidget(list, 0, Qt::AlignTop);
        row->addWidget(verticalScrollArea(editorCard), 1);
    } else {
        row->addWidget(verticalScrollArea(editorCard), 1);
    }
    window.show();
    // Showing a widget only posts much of its layout and paint work. A fixed number of rounds lets
    // events that post further events run out before the grab.
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // No focus ring on whichever row took the first focus.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
    return window.grab().toImage();
}

// Opens the dialog as a user would reach it, with the rule before and after the edit, then fills
// in the reason and ticks the confirmation. Returns a null image if one of these steps fails.
QImage renderRelaxPage(QSize windowSize)
{
    using namespace testing_support;
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    const RuleConfigDto before = weeklyRest();
    RuleDraft draft(before);
    draft.paramTexts[u"minWeeklyRestMinutes"_s] = u"35"_s;
    draft.severity = RuleSeverity::Warning;
    // The order counts: the short circuit keeps the field and the box from being looked up when no
    // overlay came back.
    ModalOverlay *overlay = openRelaxLegalRuleDialog(&window, before, draft.effective());
    if (!overlay || !typeIntoNamed(&window, u"relax-reason"_s, u"Betriebsvereinbarung vom 01.10.2026, Abschnitt 4"_s)
        || !clickNamed(&window, u"relax-covered"_s)) {
        qWarning("admin-rule-relax: the dialog did not open");
        return {};
    }
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // The condition never holds, so this always waits out its limit while the dialog comes to
    // rest. The result says nothing and is dropped.
    Q_UNUSED(waitUntil([] { return false; }, 200));
    // Grab before dismissing, or the dialog could be missing from the picture.
    QImage image = window.grab().toImage();
    overlay->dismiss();
    return image;
}


// A new custom rule against the loopback server; the preview answers with
// violations (warning) or none (success), scrolled to it unless top.
QImage renderCustomRulePage(QSize windowSize, bool violations, bool top)
{
    using namespace testing_support;
    using Reply = HttpTestServer::Reply;
    // Locals die in reverse order: the window with its builder first, then the scope with the
    // client, and the server last.
    HttpTestServer server;
    ProviderScope scope;
    scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(u"/api"_s), makeHttpClient()));
    // A fixed clock keeps the picture the same on every run. It stands in October 2026, while the
    // reply and the awaited title below are about November; change those two together.
    scope.overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(QDate(2026, 10, 14), QTime(9, 0)); }));
    Json hits = Json::array();
    if (violations) {
        const char *names[] = {"Eva Berger", "Paul Gruber", "Lena Huber"};
        // The day is put together as text: i = 0 gives 2026-11-12 and i = 2 gives 2026-11-14. More
        // than eight entries would break the date.
        for (int i = 0; i < 3; ++i)
            hits.push_back({{"userId", i + 1}, {"displayName", names[i]}, {"date", "2026-11-1" + std::to_string(i + 2)},
                            {"message", "4 Nachtdienste in Folge"}});
    }
    // The 3 in the path is the organizationId given to the builder below; if they differ, the
    // preview gets no such answer. The count is sent apart from the hits: 5 violations with three
    // listed, and the title waited for names the 5.
    server.on("POST", u"/api/organizations/3/rules/custom/preview"_s,
              Reply::json({{"month", "2026-11"}, {"planExists", true}, {"count", violations ? 5 : 0}, {"hits", hits}}));
    QWidget window;
    window.resize(windowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, DesignTokens::of().pageBackground());
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    const bool wide = isWideWidth(windowSize.width());
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    const int margin = wide ? 24 : 12;
    inner->setContentsMargins(margin, margin, margin, margin);
    auto *builder = new CustomRuleBuilder(scope, {.organizationId = 3, .stationId = 4, .stationName = u"3B Innere"_s,
                                                   .shiftCodes = {u"N"_s, u"T1"_s}},
                                          content);
    // The stretch of 100 against 1 on each side gives the builder nearly all the width until it
    // reaches 760. What is left goes to the sides in equal parts: of 960 free pixels, about 100
    // each.
    builder->setMaximumWidth(760);
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(builder, 100);
    centred->addStretch(1);
    inner->addLayout(centred);
    auto *scroll = verticalScrollArea(content, &window);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    window.show();
    const QString title = violations ? u"Vorschau: im November 2026 5× verletzt"_s : u"Vorschau: keine Treffer im November 2026"_s;
    // The reply arrives through the event loop, so the title is the sign that the preview is
    // there. After the time limit the page is given up with a null image.
    if (!waitForText(&window, title, 10000)) {
        qWarning("admin-custom-rule: the preview did not answer");
        return {};
    }
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
    // Scrolls only after the rounds above, when the preview has its final place, and keeps 80
    // pixels of room above and below it.
    if (!top) {
        QWidget *preview = findWidget(&window, u"custom-preview"_s);
        scroll->ensureWidgetVisible(preview, 0, 80);
        QApplication::processEvents();
    }
    return window.grab().toImage();
}

} // namespace

// Registration uses this list, and each name needs its branch in renderRulesGalleryPage(); a name
// without one yields a null image.
QStringList rulesGalleryPages()
{
    return {u"admin-rule-editor"_s, u"admin-rule-editor-custom"_s, u"admin-rule-relax"_s, u"admin-custom-rule"_s,
            u"admin-custom-rule-warning"_s, u"admin-custom-rule-success"_s};
}

QImage renderRulesGalleryPage(const QString &page, QSize windowSize)
{
    if (page == u"admin-rule-editor"_s)
        return renderEditorPage(windowSize, false);
    if (page == u"admin-rule-editor-custom"_s)
        return renderEditorPage(windowSize, true);
    if (page == u"admin-rule-relax"_s)
        return renderRelaxPage(windowSize);
    // This page and the warning page get the same violations. They differ only in the scroll
    // position: here the top of the form, there the preview.
    if (page == u"admin-custom-rule"_s)
        return renderCustomRulePage(windowSize, true, true);
    if (page == u"admin-custom-rule-warning"_s)
        return renderCustomRulePage(windowSize, true, false);
    if (page == u"admin-custom-rule-success"_s)
        return renderCustomRulePage(windowSize, false, false);
    return {};
}

void registerRulesGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, rulesGalleryPages(), renderRulesGalleryPage);
}
