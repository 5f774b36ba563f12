// Writes the fuzz seeds that come from the test samples, so that they stay in
// step with them: the replies of the loopback server's fixtures, the roster
// and history fixtures, every sample set of tests/support, and pictures,
// stored secrets and download exchanges built from them.
//   fuzz_seed_writer <folder>     (one sub-folder a target, written anew)
// The checked-in corpora hold the hand-made seeds beside these.

#include "core/models/rule_models.h"
#include "core/notifications/system_notifier.h"
#include "core/auth/stored_accounts.h"
#include "core/qr/qr_encoder.h"
#include "support/samples/admin_samples.h"
#include "support/samples/admin_todo_samples.h"
#include "support/samples/calculator_samples.h"
#include "support/history_fixture.h"
#include "support/http_test_server.h"
#include "support/samples/market_samples.h"
#include "support/roster_fixture.h"
#include "support/samples/rotation_samples.h"
#include "support/samples/rule_samples.h"
#include "support/update_fixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Holds the seed folder of one fuzz target. The constructor empties the folder and write() fills
// it, so each writer function below makes one SeedFolder and sends its files through it. A second
// SeedFolder for the same target in one run would delete what the first had written.
class SeedFolder {
public:
    SeedFolder(const QString &root, const QString &target) : m_dir(QDir(root).filePath(target))
    {
        // Clearing first drops seeds whose names are no longer written, such as those of a renamed
        // route. Whatever else lies in the folder goes too, so nothing made by hand may be kept
        // there. mkpath then creates it again, with parents that do not exist yet.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(m_dir).filePath(name));
        // A short write counts as a failure, like a file that cannot be opened. The exit ends the
        // whole run with code 1, so folders not yet reached keep their earlier contents.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    }
    void write(const QString &name, const Json &json) const { write(name, QByteArray::fromStdString(json.dump())); }

private:
    QString m_dir;
};

// A file name from a route: "GET /api/stations/:id/plans" -> "GET_api_stations_id_plans".
QString routeName(const QString &route)
{
    QString name;
    // One character gives one character: neighbouring separators are not merged, so the " /" after
    // the method becomes two underscores. Different routes can end up with the same name, which is
    // why the caller puts a number in front.
    for (const QChar c : route)
        name.append(c.isLetterOrNumber() ? c : u'_');
    return name;
}

// Draws on two sources: first the replies that the serve functions set up on the loopback server,
// then sample records turned into JSON directly. The serve calls have to come before
// sampleReplies(), which is asked for the result.
void writeServerReplies(const QString &root)
{
    const SeedFolder seeds(root, QStringLiteral("server_replies"));
    HttpTestServer server;
    testing_support::serveAdminSamples(server);
    testing_support::serveAccountTypeSamples(server);
    testing_support::serveJoinRequestSamples(server);
    testing_support::serveOverviewSamples(server);
    testing_support::serveRotationSamples(server, {.fixed = {{2026, 3}}});
    int index = 0;
    for (const auto &[route, reply] : server.sampleReplies(QStringLiteral("7"))) {
        // The index grows only for a reply that has a body, so the numbers run without gaps: 01,
        // 02 and so on. A new route can shift the numbers after it; the emptied folder keeps the
        // old names from staying behind.
        if (!reply.body.isEmpty())
            seeds.write(QStringLiteral("loopback-%1-%2.json").arg(++index, 2, 10, QLatin1Char('0')).arg(routeName(route)),
                        reply.body);
    }

    // The roster fixture, small but with every kind of cell, and released.
    const MonthPlanPtr plan = rosterFixturePlan({.people = 8, .groups = 2, .poolPeople = 2});
    seeds.write(QStringLiteral("roster-plan.json"), plan->toJson());
    seeds.write(QStringLiteral("roster-plan-ungrouped.json"),
                rosterFixturePlan({.people = 5, .groups = 0, .filled = 0.9, .poolPeople = 1, .seed = 3})->toJson());
    // Built from the plan written above, and the history below is built from this one, so the
    // three seeds describe the same roster.
    const MonthPlanPtr released = historyFixturePlan(plan);
    seeds.write(QStringLiteral("roster-plan-released.json"), released->toJson());
    seeds.write(QStringLiteral("history.json"), admin_todo_samples::listJson(historyFixtureEntries(*released, {.count = 60})));

    seeds.write(QStringLiteral("account-types.json"), admin_todo_samples::listJson(testing_support::sampleAccountTypeCatalogue()));
    seeds.write(QStringLiteral("accrual-rules.json"), admin_todo_samples::listJson(testing_support::sampleAccrualRules()));
    seeds.write(QStringLiteral("calculator.json"), testing_support::sampleCalculatorState().toJson());
    seeds.write(QStringLiteral("rotation-preview.json"), testing_support::rotationSamplePreviewJson(2026, 3, 4));
    seeds.write(QStringLiteral("rotation-members.json"), testing_support::rotationSampleStationMembersJson());

    using namespace market_samples;
    seeds.write(QStringLiteral("market-offers.json"),
                admin_todo_samples::listJson(QList<MarketOfferDto>{
                    memberOffer(1),
                    leadOffer(2, {applicant(11, QStringLiteral("Eva Berger"), MarketApplicationStatus::Pending),
                                  applicant(12, QStringLiteral("Max Moser"), MarketApplicationStatus::Accepted)}),
                    offer(3, QDate(2025, 3, 14), MarketOfferStatus::Open)}));

    // Two fixed rules, then one custom rule for each template listed in kMembers. A template added
    // to that table reaches the seed without a change here.
    QList<RuleConfigDto> rules{rule_samples::dailyRest(), rule_samples::nightsInRow()};
    for (const auto &member : WireEnumTraits<CustomRuleTemplate>::kMembers)
        rules.push_back(rule_samples::customRule(member.value, RuleSeverity::Violation));
    seeds.write(QStringLiteral("rules.json"), admin_todo_samples::listJson(rules));

    using namespace admin_todo_samples;
    // The second report differs on purpose: it has ended, and its day is given std::nullopt for
    // both optional values.
    seeds.write(QStringLiteral("sick-reports.json"),
                admin_todo_samples::listJson(QList<SickReportDto>{
                    sickReport(1, QStringLiteral("Eva Berger"), false, {sickDay(kToday), sickDay(kToday.addDays(1), true)}),
                    sickReport(2, QStringLiteral("Max Moser"), true, {sickDay(kToday, std::nullopt, std::nullopt)},
                               SickReportStatus::Ended)}));
    seeds.write(QStringLiteral("swaps.json"),
                admin_todo_samples::listJson(QList<SwapRequestDto>{swap(1), swap(2, SwapStatus::Applied, 2)}));
    seeds.write(QStringLiteral("time-off.json"),
                admin_todo_samples::listJson(QList<TimeOffRequestDto>{request(1, kLedStation, kToday, QStringLiteral("g-1")),
                                                request(2, kOtherStation, kToday.addDays(3))}));
    // The 3 agrees with the values of the two stations, 2 + 1; change them together.
    seeds.write(QStringLiteral("approvals.json"), approvalsJson(3, {{kLedStation, 2}, {kOtherStation, 1}}));
}

// Three answers: the fixture's defaults, a mandatory release without notes, and no release at all.
// Each call names only the fields that differ from the defaults.
void writeUpdates(const QString &root)
{
    const SeedFolder seeds(root, QStringLiteral("updates"));
    HttpTestServer server;
    seeds.write(QStringLiteral("offer.json"), testing_support::updateAnswer(server, {}));
    seeds.write(QStringLiteral("offer-mandatory.json"),
                testing_support::updateAnswer(server, {.version = QStringLiteral("2.0.0+17"), .mandatory = true,
                                                       .notes = std::nullopt}));
    seeds.write(QStringLiteral("no-offer.json"), testing_support::updateAnswer(server, {.available = false}));
}

// The download target reads "status", header lines, an empty line and the
// body; "x-part" and "x-size" set the partial file and the release size.
void writeUpdateDownloads(const QString &root)
{
    const SeedFolder seeds(root, QStringLiteral("update_download"));
    // The ranges and sizes written out below rest on this length of 2048 bytes and must change
    // with it.
    const QByteArray package = testing_support::updatePackage(2048);
    // Joins a head to the package from the given offset to its end: 0 gives all 2048 bytes, 1000
    // the last 1048, 1500 the last 548. The head must not hold an empty line itself, because the
    // target splits at the first one.
    const auto exchange = [&](const QByteArray &head, qsizetype from) {
        return head + "\n\n" + package.mid(from);
    };
    seeds.write(QStringLiteral("whole.txt"), exchange("200\ncontent-type: application/octet-stream", 0));
    // The 1000 bytes already there and the 1048 sent make 2048, as the range says. The next seed
    // announces a range from 0 although 1000 bytes are there.
    seeds.write(QStringLiteral("resumed.txt"), exchange("206\nx-part: 1000\ncontent-range: bytes 1000-2047/2048", 1000));
    seeds.write(QStringLiteral("wrong-range.txt"), exchange("206\nx-part: 1000\ncontent-range: bytes 0-2047/2048", 0));
    seeds.write(QStringLiteral("restarted.txt"), exchange("200\nx-part: 1000", 0));
    // Without "x-size" the target takes the larger of body and partial file as the release size,
    // here max(0, 2048) = 2048, so nothing is left to fetch.
    seeds.write(QStringLiteral("complete.txt"), QByteArray("416\nx-part: 2048\n\n"));
    seeds.write(QStringLiteral("too-long.txt"), exchange("200\nx-size: 100", 0));
    // With no "x-size" the release counts as the 548 bytes sent, so only the error number marks
    // this transfer as broken.
    seeds.write(QStringLiteral("cut.txt"), exchange("200\nx-error: 2", 1500));
    seeds.write(QStringLiteral("server-error.txt"), QByteArray("503\n\nBusy"));
    seeds.write(QStringLiteral("short.txt"), exchange("200\nx-size: 4096", 0));
    seeds.write(QStringLiteral("range-done.txt"), QByteArray("416\nx-part: 1000\nx-size: 2048\n\n"));
    seeds.write(QStringLiteral("finished-before.txt"), QByteArray("200\nx-target: 2048\n\n") + package);
    seeds.write(QStringLiteral("damaged-before.txt"), exchange("200\nx-target: 100", 0));
    seeds.write(QStringLiteral("part-too-long.txt"), exchange("200\nx-part: 3000\nx-size: 2048", 0));
    seeds.write(QStringLiteral("cancelled.txt"), exchange("200\nx-cancel: 1", 0));
    // The empty first line does not parse as a number, so the exchange has no status at all, only
    // an error.
    seeds.write(QStringLiteral("no-answer.txt"), QByteArray("\nx-error: 99\n\n"));
}

// Encodes in memory: the buffer writes straight into the returned array. The format has to be
// named, since a buffer has no file name to derive it from.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The text must be one that the encoder can hold. The 8 extra modules leave a margin of 4 on each
// side: a symbol of 21 modules at 5 pixels gives (21 + 8) * 5 = 145 pixels.
QImage qrPicture(const QString &text, int moduleSize, QImage::Format format)
{
    const std::optional<QrModules> modules = encodeQrModules(text, QrErrorLevel::Medium);
    const int side = (modules->side + 8) * moduleSize;
    QImage image(side, side, format);
    // A new QImage has undefined pixels, so it must be filled. In ARGB32 the margin and the light
    // modules stay transparent, and a reader that ignores alpha sees no white there.
    image.fill(format == QImage::Format_ARGB32 ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules->side; ++y) {
        for (int x = 0; x < modules->side; ++x) {
            // Only dark modules are painted; the + 4 steps over the margin, so at 4 pixels module
            // (0, 0) starts at pixel (16, 16).
            if (modules->isDark(x, y))
                painter.fillRect((x + 4) * moduleSize, (y + 4) * moduleSize, moduleSize, moduleSize, Qt::black);
        }
    }
    return image;
}

void writePictures(const QString &root)
{
    const SeedFolder seeds(root, QStringLiteral("pictures"));
    // The server value is percent-encoded because it is an address inside the query of another
    // one.
    const QString join = QStringLiteral("velmoranthix://join?code=AB12-CD34&server=https%3A%2F%2Fapi.example.at%2Fapi");
    seeds.write(QStringLiteral("qr.png"), encoded(qrPicture(join, 4, QImage::Format_RGB32), "PNG"));
    seeds.write(QStringLiteral("qr-transparent.png"), encoded(qrPicture(join, 3, QImage::Format_ARGB32), "PNG"));
    seeds.write(QStringLiteral("qr.jpg"), encoded(qrPicture(QStringLiteral("AB12-CD34"), 5, QImage::Format_RGB32), "JPEG"));
    // Wider and taller than the search works on: scaled first.
    QImage wide(1700, 40, QImage::Format_Grayscale8);
    wide.fill(Qt::gray);
    seeds.write(QStringLiteral("wide.png"), encoded(wide, "PNG"));
    QImage tall(30, 1800, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    seeds.write(QStringLiteral("tall.jpg"), encoded(tall, "JPEG"));
    // A single colour without a code, so the search has nothing to find.
    QImage photo(200, 120, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    seeds.write(QStringLiteral("photo.bmp"), encoded(photo, "BMP"));
    seeds.write(QStringLiteral("photo.gif"), encoded(photo, "GIF"));
}

void writeStoredPayloads(const QString &root)
{
    const SeedFolder seeds(root, QStringLiteral("stored_payloads"));
    NotificationDto notification;
    notification.id = 42;
    notification.typeWire = QStringLiteral("SWAP_REQUESTED");
    notification.title = QStringLiteral("Neue Tauschanfrage");
    notification.body = QStringLiteral("Eva Berger möchte mit dir tauschen");
    // Fixed dates instead of the current time keep the seed the same from run to run.
    notification.createdAt = QDateTime(QDate(2025, 3, 4), QTime(8, 0), Qt::UTC);
    notification.data.stationId = 7;
    notification.data.date = QDate(2025, 3, 12);
    notification.data.swapId = 5;
    notification.priority = NotificationPriority::High;
    seeds.write(QStringLiteral("notification-tap.json"),
                SystemNotificationTap{notification, QStringLiteral("2f1c9a4e-0d7b-4c55-9e1a-3b8f6d2a7c10")}.toPayload().toUtf8());
    StoredAccount account;
    account.id = QStringLiteral("2f1c9a4e-0d7b-4c55-9e1a-3b8f6d2a7c10");
    account.serverBaseUrl = QStringLiteral("https://api.velmoranthix.at/api");
    account.userId = 4;
    account.email = QStringLiteral("anna@example.at");
    account.displayName = QStringLiteral("Anna Huber");
    // Far in the future, so that the tokens do not count as expired; the refresh token ends 30
    // days later, on 31 January 2099.
    const QDateTime later(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC);
    account.tokens = StoredTokens{QStringLiteral("access-1"), later, QStringLiteral("refresh-1"), later.addDays(30)};
    StoredAccounts accounts;
    // The list takes the account as it is now, so its fields and tokens must be set before. The
    // active id below names this same account.
    accounts.accounts = {account};
    accounts.activeId = account.id;
    seeds.write(QStringLiteral("accounts.json"), accounts.toJson());
    seeds.write(QStringLiteral("tokens.json"), account.tokens->toJson());
}

} // namespace

int main(int argc, char **argv)
{
    // Made before argc is checked, because Qt removes the options it knows, such as -platform,
    // from argc and argv; only the folder should then be left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // The writers share nothing but the root, and each fills its own sub-folder, so their order is
    // free.
    writeServerReplies(root);
    writeUpdates(root);
    writeUpdateDownloads(root);
    writePictures(root);
    writeStoredPayloads(root);
    return 0;
}
