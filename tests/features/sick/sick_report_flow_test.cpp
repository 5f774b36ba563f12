// End to end through the router: on the own shifts page the report card
// opens the report-sick screen; a picked file and the report are sent, the
// just-sent page of the new report follows, and the server saw the report
// before the file.

#include "features/sick/sick_platform.h"

#include "core/models/sick_models.h"

#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_screen_env.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace sick_report_flow_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

// Runs one session through a whole app: a fake picker and scripted replies go into the AppFixture,
// the app starts on a route, and from then on the test acts only by clicking named widgets. The
// outcome is read from two places, the widgets in the window and the server's request log. The
// clock, the override, the sign-in and the replies are all set before start(), so they are in
// place for the first request the pages send.
class SickReportFlowTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void cardOpensTheScreenAndSendingLandsOnTheReport();
};

void SickReportFlowTest::cardOpensTheScreenAndSendingLandsOnTheReport()
{
    const QDate today(2025, 2, 3);
    AppFixture app;
    app.setNow(QDateTime(today, QTime(6, 10)));
    auto picker = std::make_shared<sick_screen_env::FakeSickFilePicker>();
    picker->queueFile("%PDF-1.4 attest", u"attest.pdf"_s);
    // The lambda holds its own shared_ptr, so the picker lives as long as the setup that hands it
    // out. The explicit cast gives the override the interface type instead of the fake's.
    app.setScopeSetup([picker](ProviderScope &scope) {
        scope.overrideWithValue(sickFilePickerProvider, std::shared_ptr<SickFilePicker>(picker));
    });
    app.signIn(FixtureUser{});
    // Id 41 ties the replies together: the POST answers with it, and the detail and attachment
    // routes below exist under that number only. The flow gets through if the app takes the id
    // from the answer.
    SickReportDto created = sick_samples::report({.id = 41, .from = today});
    created.user.id = 4;
    SickReportResultDto answer;
    answer.report = created;
    app.server().on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    app.server().on("GET", u"/api/me/sick-reports"_s, Reply::json(Json::array()));
    app.server().on("POST", u"/api/me/sick-reports"_s, Reply::json(201, answer.toJson()));
    app.server().on("GET", u"/api/sick-reports/41"_s, Reply::json(created.toJson()));
    app.server().on("GET", u"/api/sick-reports/41/attachments"_s, Reply::json(Json::array()));
    app.server().on("POST", u"/api/me/sick-reports/41/attachments"_s,
                    Reply::json(201, Json{{"id", 7}, {"sickReportId", 41}, {"fileName", "attest.pdf"}}));
    QVERIFY(app.start(u"/my-shifts"_s, QSize(1280, 820)));

    QWidget *card = waitForWidget(app.window(), u"my-shifts-sick"_s, 10000);
    QVERIFY(card);
    QVERIFY(click(card));
    QWidget *screen = app.waitForScreen(u"sick-report"_s);
    QVERIFY(screen);
    QVERIFY(clickNamed(screen, u"sick-photo-file"_s));
    QVERIFY(waitForWidget(screen, u"sick-photo-row-0"_s));
    QVERIFY(clickNamed(screen, u"sick-send"_s));
    QVERIFY(app.waitForScreen(u"sick-sent-title"_s));
    QVERIFY(waitUntil([&] { return app.server().count("POST", u"/api/me/sick-reports/41/attachments"_s) == 1; }));
    int reportAt = -1;
    int uploadAt = -1;
    // Taken after the upload was counted, so both requests are already in the log. An index left
    // at -1 means the request was not found, and the check after the loop fails on it.
    const QList<HttpTestServer::Request> log = app.server().requests();
    for (int i = 0; i < log.size(); ++i) {
        if (log[i].method == "POST" && log[i].path == u"/api/me/sick-reports"_s)
            reportAt = i;
        if (log[i].method == "POST" && log[i].path == u"/api/me/sick-reports/41/attachments"_s)
            uploadAt = i;
    }
    QVERIFY(reportAt >= 0 && uploadAt > reportAt);
    QCOMPARE(log[uploadAt].part("file")->data, QByteArray("%PDF-1.4 attest"));
    // Hidden or destroyed both count as closed, so the widget is looked up again instead of using
    // the earlier pointer, which may be dangling by now.
    QVERIFY(!findWidget(app.window(), u"sick-report"_s) || !findWidget(app.window(), u"sick-report"_s)->isVisible());
}

VELMORANTHIX_TEST_MAIN(SickReportFlowTest)

} // namespace sick_report_flow_test
#include "sick_report_flow_test.moc"
