// The highlights section end to end: "/admin/highlights" through the router
// with the signed-in fixture against the loopback server.

#include "core/widgets/busy_button.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "features/admin/highlights/highlight_editor.h"
#include "features/admin/highlights/highlights_section.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace highlights_app_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Both the loading GET and the saving PUT use this path, so each test registers its replies under
// the one constant. The 7 matches the station id in the shift types reply set up in init().
const QString kHighlights = u"/api/stations/7/highlights"_s;

// A rule in the order of the keys the client writes.
Json ruleJson(const char *kind, std::optional<qint64> shiftTypeId, const char *ring, const char *color,
              const char *hatch, bool badge)
{
    Json rule = {{"kind", kind}};
    // An absent shift type is written as an explicit null, not left out. A standard rule therefore
    // still carries the key, and the text comparison in the save test depends on that.
    rule["shiftTypeId"] = shiftTypeId ? Json(*shiftTypeId) : Json(nullptr);
    rule["ringStyle"] = ring;
    rule["ringColor"] = color;
    rule["hatchStyle"] = hatch;
    // One colour serves both ring and hatch, so this helper can't build a rule whose two colours
    // differ.
    rule["hatchColor"] = color;
    rule["badge"] = badge;
    return rule;
}

// The station's rules: an exception first, and no standard for three kinds.
Json storedRules()
{
    Json exception = ruleJson("TIME_OFF_REQUESTED", 2, "SOLID", "#7B4FC9", "NONE", true);
    // Only the stored reply carries this key. The body expected from the client has none, so a
    // client that sent rules back unchanged would fail the save test.
    exception["shiftTypeCode"] = "N";
    return {{"rules", Json::array({exception, ruleJson("SICK_FREE", std::nullopt, "NONE", "#2F4253", "NONE", true)})}};
}

} // namespace

// Each test gets its own fixture from init(), registers its replies for the highlights path, and
// only then calls open(), since the section loads from that path.
class HighlightsAppTest final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesTheWholeCopyInItsOrder();
    void aRefusedSaveKeepsTheEdit();
    void aFailedLoadOffersNoSave();

private:
    // Returns null when the start, the screen or the widget lookup fails, so callers check the
    // result before using it.
    [[nodiscard]] HighlightsSection *open();
    [[nodiscard]] QString snackText() const
    {
        // The bar is looked up on every call, and a missing one reads as an empty string. That
        // lets the tests poll this before any message has appeared.
        SnackBar *bar = SnackBar::current(m_app->window());
        return bar ? bar->text() : QString();
    }
    // Dashes the ring of the sick duty standard in the shown editor.
    [[nodiscard]] bool dashRing(HighlightsSection *section);

    std::unique_ptr<AppFixture> m_app;
};

void HighlightsAppTest::init()
{
    m_app = std::make_unique<AppFixture>();
    m_app->signIn({.role = OrgRole::OrgAdmin});
    // The id 2 is the shift type that the stored exception refers to.
    m_app->server().on("GET", u"/api/stations/7/shift-types"_s,
                       Reply::json(Json::array({{{"id", 2}, {"stationId", 7}, {"code", "N"}, {"name", "Nacht"},
                                                 {"category", "NIGHT"}, {"color", "#2F4253"}, {"sortOrder", 1}}})));
}

void HighlightsAppTest::cleanup()
{
    // Destroying the fixture here also covers a test that left early through a failed check.
    // Widget pointers taken from its window must not outlive this.
    m_app.reset();
}

HighlightsSection *HighlightsAppTest::open()
{
    if (!m_app->start(u"/admin/highlights"_s, QSize(1280, 820)))
        return nullptr;
    if (!m_app->waitForScreen(u"highlights-section"_s))
        return nullptr;
    return findWidget<HighlightsSection>(m_app->window(), u"highlights-section"_s);
}

bool HighlightsAppTest::dashRing(HighlightsSection *section)
{
    // The section may still switch from its first layout to the window's.
    QAbstractButton *dashed = nullptr;
    // The editor is fetched anew on each poll, because a pointer kept across the layout switch
    // could refer to one no longer shown.
    const bool shown = waitUntil([&] {
        if (!section->editor())
            return false;
        for (auto *ring : section->editor()->findChildren<SegmentedChoice *>(u"highlight-ring"_s)) {
            // The lookup can also return rings that are hidden, and clicking one of those would
            // not act on the shown editor.
            if (ring->isVisible())
                dashed = ring->segment(u"DASHED"_s);
        }
        return dashed != nullptr;
    });
    // The click runs only once a segment was found, so it never receives a null pointer.
    return shown && click(dashed);
}

void HighlightsAppTest::savesTheWholeCopyInItsOrder()
{
    m_app->server().on("GET", kHighlights, Reply::json(storedRules()));
    // The server echoes the body, so the state after saving comes from what the client itself
    // sent.
    m_app->server().on("PUT", kHighlights, [](const HttpTestServer::Request &request) {
        return Reply::json(request.json());
    });
    HighlightsSection *section = open();
    QVERIFY(section);
    QVERIFY(dashRing(section));
    BusyButton *save = section->editor()->saveButton();
    QVERIFY(save->hasAction());
    QVERIFY(click(save));
    QVERIFY(waitUntil([&] { return snackText() == u"Hervorhebungen gespeichert."_s; }));

    QList<HttpTestServer::Request> puts;
    // The log also holds the GET requests made while loading, hence the filter by method.
    for (const HttpTestServer::Request &request : m_app->server().requests()) {
        if (request.method == "PUT")
            puts.push_back(request);
    }
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.first().path, kHighlights);
    const Json sent = puts.first().json();
    QCOMPARE(sent.size(), 1u);
    // Standard before exceptions, kind by kind; built-ins where the station had none; no codes.
    const Json expected = Json::array({
        ruleJson("SICK_DUTY", std::nullopt, "DASHED", "#E8343A", "SOLID", true),
        ruleJson("SICK_FREE", std::nullopt, "NONE", "#2F4253", "NONE", true),
        ruleJson("TIME_OFF_REQUESTED", std::nullopt, "DASHED", "#4A6A8A", "NONE", true),
        ruleJson("TIME_OFF_REQUESTED", 2, "SOLID", "#7B4FC9", "NONE", true),
        ruleJson("VACATION_REQUESTED", std::nullopt, "DASHED", "#34A65F", "NONE", true),
    });
    // Comparing the dumped text checks the order of rules as well as their values. Two stored
    // rules become five: the SICK_DUTY, TIME_OFF_REQUESTED and VACATION_REQUESTED standards are
    // added, and SICK_DUTY carries the DASHED ring from the click.
    QCOMPARE(QString::fromStdString(sent.at("rules").dump()), QString::fromStdString(expected.dump()));

    QVERIFY(!section->state().dirty);
    // The button is polled, not checked once, because the editor may catch up with the state
    // slightly later.
    QVERIFY(waitUntil([&] { return !section->editor()->saveButton()->hasAction(); }));
    QVERIFY(!section->editor()->saveButton()->isEnabled());
}

void HighlightsAppTest::aRefusedSaveKeepsTheEdit()
{
    m_app->server().on("GET", kHighlights, Reply::json(storedRules()));
    m_app->server().on("PUT", kHighlights,
                       Reply::json(422, {{"error", "VALIDATION"},
                                         {"message", "Ungültige Regeln."},
                                         {"fieldErrors", {{"rules[0].ringColor", "Farbe fehlt."}}}}));
    HighlightsSection *section = open();
    QVERIFY(section);
    QVERIFY(dashRing(section));
    QVERIFY(click(section->editor()->saveButton()));
    // The snack bar text is the reply's message and the field error joined by a space.
    QVERIFY(waitUntil([&] { return snackText() == u"Ungültige Regeln. Farbe fehlt."_s; }));
    // The message may appear before the save has finished, so the state is checked only after this
    // flag clears.
    QVERIFY(waitUntil([&] { return !section->state().saving; }));
    QVERIFY(section->state().dirty);
    QCOMPARE(section->state().currentRule().ringStyle, LineStyle::Dashed);
    // The button must still have its action, so that the kept edit can be sent again.
    QVERIFY(section->editor()->saveButton()->hasAction());
}

void HighlightsAppTest::aFailedLoadOffersNoSave()
{
    m_app->server().on("GET", kHighlights, Reply::json(500, {{"error", "INTERNAL"}, {"message", "Kaputt."}}));
    HighlightsSection *section = open();
    QVERIFY(section);
    // Waiting for the retry widget first gives the checks below their meaning: before the load has
    // failed, a missing save button would prove nothing.
    QVERIFY(waitForWidget(section, u"error-retry"_s));
    QVERIFY(!findWidget(section, u"highlight-save"_s));
    QVERIFY(!section->state().workingCopy);
    for (const HttpTestServer::Request &request : m_app->server().requests())
        QVERIFY(request.method != "PUT");
}

VELMORANTHIX_TEST_MAIN(HighlightsAppTest)

} // namespace highlights_app_test
#include "highlights_app_test.moc"
