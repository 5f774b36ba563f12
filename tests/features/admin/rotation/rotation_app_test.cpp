// The writing-order wheel in the whole signed-in program: a station lead
// opens "/admin/rotation", moves a member inside a group, saves from a month
// whose writing has begun and sees the reloaded wheel; the narrow window
// shows the editor and the preview as tabs.

#include "features/admin/rotation/rotation_section.h"

#include "core/widgets/pill_tabs.h"

#include "support/accessibility_probe.h"
#include "support/app_fixture.h"
#include "support/samples/rotation_samples.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAction>
#include <QFloat16>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

namespace rotation_app_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

const QString kRotation = u"/api/stations/7/rotation"_s;

FixtureUser stationLead()
{
    FixtureUser user;
    user.stations = {{7, u"Interne 3"_s, StationRole::StationAdmin}};
    return user;
}

// A control made anew is laid out a moment after it shows; a tap needs its place.
bool tap(QWidget *root, const QString &name)
{
    QPointer<QWidget> control;
    const bool placed = waitUntil([&] {
        control = root ? findWidget(root, name) : nullptr;
        return control && control->isVisible() && !control->size().isEmpty();
    });
    return placed && click(control);
}

RotationSection *shownSection(QWidget *window)
{
    for (auto *section : window->findChildren<RotationSection *>()) {
        if (section->isVisible())
            return section;
    }
    return nullptr;
}

} // namespace

class RotationAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void aLeadReordersAndSavesFromAFixedMonth();
    void narrowTheEditorAndThePreviewAreTabs();
};

void RotationAppTest::aLeadReordersAndSavesFromAFixedMonth()
{
    AppFixture app;
    app.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    app.signIn(stationLead());
    const RotationSampleOptions options{.fixed = {{2026, 3}}};
    serveRotationSamples(app.server(), options);
    QVERIFY(app.start(u"/admin/rotation"_s));
    QVERIFY(app.waitForScreen(u"rotation-section"_s));
    RotationSection *section = nullptr;
    QVERIFY(waitUntil([&] { return (section = shownSection(app.window())) && section->anchor().has_value(); }));
    QVERIFY(section->isWide());
    QVERIFY(waitForWidget(section, u"rotation-row-201"_s));
    // The saved preview: twelve months from March 2026, fixed March first.
    QVERIFY(waitForWidget(section, u"rotation-preview-row-11"_s));
    QVERIFY(!findWidget(section, u"rotation-preview-unsaved"_s));
    // Every stop is named, and Tab reads the editor, then the preview, then the save bar.
    QList<QWidget *> stops;
    for (QWidget *stop : tabStops(app.window())) {
        if (section->isAncestorOf(stop)) {
            QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName()));
            stops.append(stop);
        }
    }
    const auto at = [&](const QString &name) { return stops.indexOf(findWidget(section, name)); };
    QVERIFY(at(u"rotation-groups-switch"_s) >= 0);
    QVERIFY(at(u"rotation-groups-switch"_s) < at(u"rotation-move-201"_s));
    QVERIFY(at(u"rotation-move-201"_s) < at(u"rotation-preview-row-0"_s));
    QVERIFY(at(u"rotation-preview-row-0"_s) < at(u"rotation-save"_s) || !findWidget(section, u"rotation-save"_s)->isEnabled());

    // Eva Berger to the end of the DGKP group; the preview turns local.
    QAction *bottom = section->findChild<QAction *>(u"rotation-move-bottom-201"_s);
    QVERIFY(bottom && bottom->isEnabled());
    bottom->trigger();
    QVERIFY(section->isDirty());
    QVERIFY(waitForWidget(section, u"rotation-preview-unsaved"_s));

    // The server answers with the new order; the reload brings it again.
    Json saved = rotationSampleJson(options);
    std::swap(saved["members"][0]["position"], saved["members"][2]["position"]);
    app.server().on("PUT", kRotation, Reply::json(saved));
    QVERIFY(tap(section, u"rotation-save"_s));
    QWidget *dialog = waitForWidget(app.window(), u"rotation-apply-from-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(tap(dialog, u"rotation-apply-from-2026-03"_s));
    app.server().on("GET", kRotation, Reply::json(saved));
    QVERIFY(tap(dialog, u"rotation-apply-from-save"_s));
    QVERIFY(waitUntil([&] { return app.server().count("PUT", kRotation) == 1 && !section->isSaving(); }));
    const Json body = app.server().last("PUT", kRotation)->json();
    QCOMPARE(body.at("userIds"), Json::parse("[204, 206, 201, 202, 203, 205, 207]"));
    QCOMPARE(body.at("applyFromYear").get<int>(), 2026);
    QCOMPARE(body.at("applyFromMonth").get<int>(), 3);
    QVERIFY(!body.contains("groups"));
    QVERIFY(!section->isDirty());
    QVERIFY(waitForText(app.window(), u"Schreibreihenfolge gespeichert – gilt ab März 2026."_s));
    QCOMPARE(section->members().first().userId, 206);
}

void RotationAppTest::narrowTheEditorAndThePreviewAreTabs()
{
    AppFixture app;
    app.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    app.signIn(stationLead());
    serveRotationSamples(app.server());
    QVERIFY(app.start(u"/admin/rotation"_s, QSize(400, 700)));
    RotationSection *section = nullptr;
    QVERIFY(waitUntil([&] { return (section = shownSection(app.window())) && section->anchor().has_value(); }));
    QVERIFY(!section->isWide());
    QVERIFY(waitForWidget(section, u"rotation-tab-order"_s));
    QWidget *row = waitForWidget(section, u"rotation-row-201"_s);
    QVERIFY(row && row->isVisible());
    QVERIFY(tap(section, u"rotation-tab-preview"_s));
    QVERIFY(waitUntil([&] {
        QWidget *preview = findWidget(section, u"rotation-preview-row-0"_s);
        return preview && preview->isVisible() && !row->isVisible();
    }));
    auto *tabs = findWidget<PillTabs>(section, u"rotation-tabs"_s);
    QVERIFY(tabs);
    QCOMPARE(tabs->selected().toInt(), 1);
}

VELMORANTHIX_TEST_MAIN(RotationAppTest)

} // namespace rotation_app_test
#include "rotation_app_test.moc"
