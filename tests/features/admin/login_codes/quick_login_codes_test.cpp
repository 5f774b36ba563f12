// Quick login codes: the rules of pasted lines, qualifications, hours, the
// summary and the result's texts as tables; then the view headless against
// the loopback server: the first row, lines pasted into a middle row, a run
// with a refused row, the result after a run without failures, two runs of
// different validity, the PDFs one at a time, and what closing leaves.

#include "features/admin/login_codes/quick_codes_result.h"
#include "features/admin/login_codes/quick_login_codes.h"
#include "features/admin/login_codes/qr_code_view.h"

#include "core/api/api_client.h"
#include "core/models/rotation_models.h"
#include "core/platform/platform_registry.h"
#include "core/qr/qr_image_decoder.h"
#include "core/state/async_value.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "features/admin/login_codes/login_code_actions.h"

#include "../login_code_samples.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFloat16>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace quick_login_codes_test {

using Reply = HttpTestServer::Reply;
using testing_support::FakePdfDocuments;
using testing_support::TestScope;
using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace login_code_samples;

namespace {

// Creating and listing share this path, so counts and filters have to look at the method as well.
const QString kCreate = u"/api/organizations/3/login-codes"_s;
const QString kPdf = u"/api/login-codes/pdf"_s;
// The dash matters: the texts under test show just the part before it, "Interne 3".
const QString kStationName = u"Interne 3 – Kardiologie"_s;
// The base of the expected dates: 14 days later is 15.3., 7 days later 8.3., and 6 days later
// 7.3.2026.
const QDateTime kIssued(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

using Quals = QList<std::optional<Qualification>>;

// Names are passed as they are, blanks included, so that trimming is left to the functions under
// test.
QuickCodeDraft draft(const QString &first, const QString &last, std::optional<Qualification> qualification = {},
                     std::optional<qint64> minutes = {})
{
    return {.firstName = first, .lastName = last, .qualification = qualification, .weeklyMinutes = minutes};
}

// Pairs the sample code of this id with a draft. The id shows in the code's text, 5 giving
// ABCD-EFGH-1005, which lets the expected texts tell codes apart. The default expiry is 15.3.2026.
QuickCodeCreated createdFor(qint64 id, const QuickCodeDraft &value, const QDateTime &expires = kIssued.addDays(14))
{
    LoginCodeCreatedDto code = created(id);
    code.expiresAt = expires;
    return {code, value};
}

// The groups and the switch are set apart, because a rotation can hold groups that are turned off,
// and the summary must then ignore them.
RotationDto rotationWith(bool enabled, const QualificationGroups &groups)
{
    RotationDto rotation;
    rotation.stationId = kStation;
    rotation.groupsEnabled = enabled;
    rotation.groups = RotationGroupDto::of(groups);
    return rotation;
}

// Renders the widget as it would be painted and encodes the pixels as PNG in memory, so a picture
// can be read back without a file.
QByteArray pngOf(QWidget *widget)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer has to be open for writing before the image can be saved into it.
    buffer.open(QIODevice::WriteOnly);
    widget->grab().toImage().save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The first half are tables over free functions and need neither window nor server. The second
// half opens the real view through open(), with serveCreations() answering its requests. Rows and
// buttons are reached by object names that end in the row's id. Such an id stays with its row for
// good, while the names in the result end in the position among the created codes.
class QuickLoginCodesTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pastedLines_data();
    void pastedLines();
    void qualifications_data();
    void qualifications();
    void hours_data();
    void hours();
    void summary_data();
    void summary();
    void nameAndDetails_data();
    void nameAndDetails();
    void copyText_data();
    void copyText();
    void shortDate_data();
    void shortDate();

    void opensWithOneRowOf40Hours();
    void linesPastedIntoAMiddleRow();
    void hoursBeyond80BlockCreating();
    void aRefusedRowStaysTheOthersGoOn();
    void allRowsCreatedShowTheResult();
    void twoRunsStateTheEarlierExpiry();
    void aResultPictureDecodes();
    void onePdfAtATime();
    void fertigReloadsTheListsAndLeavesNoCode();
    void closingThePageEndsTheRun();

private:
    ProviderScope &scope() { return m_env->scope(); }
    QuickLoginCodesView *open(QSize size = QSize(1280, 820));
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        // Gives null when nothing has that name, and several tests assert absence that way.
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<Json> createBodies() const;
    // Answers every creation with the next id and an expiry after the days asked; refuses the given calls (from 1).
    void serveCreations(QList<int> refused = {}, int delayMs = 0);
    [[nodiscard]] bool pasteInto(const QString &fieldName, const QString &text);

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    // Records the calls for printing and saving. It is shared with the registry, so the test can
    // read the calls while the view uses the same object.
    std::shared_ptr<FakePdfDocuments> m_documents;
    // The scope gets a plain pointer to it, so it has to outlive m_env.
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<QWidget> m_window;
    // Counts the creations the server has handled, refused ones included. It picks the refused
    // calls and forms the ids, so it starts at 0 in each test.
    int m_creations = 0;
};

void QuickLoginCodesTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // A fresh recorder for each test, so its list of calls starts empty.
    m_documents = std::make_shared<FakePdfDocuments>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<PdfDocuments>(m_documents);
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    m_server->on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(Json::array()));
    // Two groups exist but are switched off, so the view's summary lists qualifications by label.
    m_server->on("GET", u"/api/stations/7/rotation"_s, Reply::json(rotationWith(false, WritingGroups::defaults()).toJson()));
    m_creations = 0;
    // Not shown yet, because open() sets the size first. At 1280 pixels the view comes as a
    // dialog, at 400 as a page.
    m_window = std::make_unique<QWidget>();
}

void QuickLoginCodesTest::cleanup()
{
    // Reverse of the setup: the widgets use the scope, the scope holds the plain registry pointer,
    // and the client in it talks to the server.
    m_window.reset();
    m_env.reset();
    m_registry.reset();
    m_server.reset();
}

// Returns the view once it is in the window. Callers check the pointer before using it.
QuickLoginCodesView *QuickLoginCodesTest::open(QSize size)
{
    m_window->resize(size);
    m_window->show();
    showQuickLoginCodes(m_window.get(), scope(), kOrg, kStation, kStationName);
    return waitForWidget<QuickLoginCodesView>(m_window.get(), u"quick-login-codes"_s);
}

// Filters by path as well as method, because making a PDF is also a POST. The order is that of the
// requests, so index 1 is the second creation even if it was refused.
QList<Json> QuickLoginCodesTest::createBodies() const
{
    QList<Json> bodies;
    for (const auto &request : m_server->requests()) {
        if (request.method == "POST" && request.path == kCreate)
            bodies.append(request.json());
    }
    return bodies;
}

void QuickLoginCodesTest::serveCreations(QList<int> refused, int delayMs)
{
    // The handler keeps copies of the list and the delay, as it runs long after this function has
    // returned. It also uses this object, which outlives the server.
    m_server->on("POST", kCreate, [this, refused, delayMs](const HttpTestServer::Request &request) {
        const int call = ++m_creations;
        // A refused call has used up its number: with {2}, the calls 1 and 3 succeed and get the
        // ids 101 and 103.
        if (refused.contains(call))
            return Reply::json(409, {{"error", "CONFLICT"}, {"message", "Conflict"}}).delayed(delayMs);
        Json answer = createdJson(100 + call, barePayload());
        // The expiry follows the days that were asked for, so a test can see in the result which
        // validity was sent: 14 gives 15.3.2026, 7 gives 8.3.2026.
        const qint64 days = request.json().value("validDays", 0);
        answer["expiresAt"] = kIssued.addDays(days).toString(Qt::ISODate).toStdString();
        return Reply::json(answer).delayed(delayMs);
    });
}

// Goes through the clipboard and Ctrl+V instead of setText(), because the splitting into rows
// hangs on the field's own paste. The text lands at the cursor, so what was typed before stays in
// front of it.
bool QuickLoginCodesTest::pasteInto(const QString &fieldName, const QString &text)
{
    auto *field = named<QLineEdit>(fieldName);
    // A missing field reports false and so fails the caller's QVERIFY instead of crashing.
    if (!field)
        return false;
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    return pressKey(field, Qt::Key_V, Qt::ControlModifier);
}

// --- The rules

void QuickLoginCodesTest::pastedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QuickCodeDraft>>("values");
    // Without tabs a line is split at blanks: the last word is the last name, all before it are
    // first names.
    QTest::newRow("words: the last is the last name")
        << u"Anna Maria Meier\nBen Huber"_s << QList{draft(u"Anna Maria"_s, u"Meier"_s), draft(u"Ben"_s, u"Huber"_s)};
    // A single word is a first name, so "Cem" gets an empty last name. The carriage return must
    // not stick to the name, and the final line break adds no row.
    QTest::newRow("runs of blanks, one word, CR LF")
        << u"  Anna   Maria  Meier \r\nCem\r\n"_s << QList{draft(u"Anna Maria"_s, u"Meier"_s), draft(u"Cem"_s, {})};
    // With tabs the cells are first name, last name, qualification and hours. 30 hours become 30 ×
    // 60 = 1800 minutes.
    QTest::newRow("four cells") << u"Anna\tMeier\tdgkp\t30"_s
                                << QList{draft(u"Anna"_s, u"Meier"_s, Qualification::Dgkp, 1800)};
    // Empty cells leave their field empty without shifting the others: the second line has no
    // first name, and its 38,5 hours are 38.5 × 60 = 2310 minutes.
    QTest::newRow("cells trimmed, some missing")
        << u" Eva \t Berger \n\tLang\tSchülerin\t38,5\nOle\t\t\t"_s
        << QList{draft(u"Eva"_s, u"Berger"_s), draft({}, u"Lang"_s, Qualification::Student, 2310), draft(u"Ole"_s, {})};
    // 90 hours are kept as 5400 minutes although 80 is the limit, so the value survives for the
    // form to mark. Text that is no number and negative hours become "none", and the row itself
    // stays.
    QTest::newRow("hours: over 80 taken, unreadable and negative none")
        << u"A\tB\tPFA\t90\nC\tD\tkeine\tviel\nE\tF\tsonst\t-5"_s
        << QList{draft(u"A"_s, u"B"_s, Qualification::Pfa, 5400), draft(u"C"_s, u"D"_s),
                 draft(u"E"_s, u"F"_s, Qualification::Other)};
    // A tab alone also counts as blank, so no line yields a person.
    QTest::newRow("only blank lines") << u"\n  \r\n\t\n"_s << QList<QuickCodeDraft>{};
}

void QuickLoginCodesTest::pastedLines()
{
    QFETCH(QString, text);
    QFETCH(QList<QuickCodeDraft>, values);
    QCOMPARE(parseQuickCodePaste(text), values);
}

void QuickLoginCodesTest::qualifications_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Qualification>>("qualification");
    // Both the wire value and the label are understood, whatever the case and the blanks around
    // them.
    QTest::newRow("wire value, lower case") << u"dgkp"_s << std::optional(Qualification::Dgkp);
    QTest::newRow("label, blanks around") << u"  PFA "_s << std::optional(Qualification::Pfa);
    // The short word must not be caught by the longer one that shares its letters.
    QTest::newRow("PA is not PFA") << u"pa"_s << std::optional(Qualification::Pa);
    QTest::newRow("wire of trainees") << u"STUDENT"_s << std::optional(Qualification::Student);
    QTest::newRow("label of trainees") << u"auszubildender"_s << std::optional(Qualification::Student);
    QTest::newRow("Schülerin") << u"Schülerin"_s << std::optional(Qualification::Student);
    // Needs case folding beyond ASCII, for the capital Ü.
    QTest::newRow("SCHÜLER in capitals") << u"SCHÜLER"_s << std::optional(Qualification::Student);
    QTest::newRow("Auszubildende") << u"Auszubildende"_s << std::optional(Qualification::Student);
    QTest::newRow("label of others") << u"Sonstige"_s << std::optional(Qualification::Other);
    QTest::newRow("sonst.") << u"sonst."_s << std::optional(Qualification::Other);
    QTest::newRow("no match") << u"Ärztin"_s << std::optional<Qualification>();
    // The enum has a value for what it does not know, but typing its name must not select it.
    QTest::newRow("the unknown one is not offered") << u"unknown"_s << std::optional<Qualification>();
    QTest::newRow("empty") << u"   "_s << std::optional<Qualification>();
}

void QuickLoginCodesTest::qualifications()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Qualification>, qualification);
    QCOMPARE(parseQuickCodeQualification(text), qualification);
}

// Reading and validity are two questions. 80:01 is read as 4801 minutes yet is invalid, and an
// empty text has no minutes yet is valid, so neither result can be derived from the other.
void QuickLoginCodesTest::hours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("minutes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("shown");  // quickCodeHoursText of the minutes
    QTest::newRow("40") << u"40"_s << std::optional<qint64>(2400) << true << u"40"_s;
    // 38 × 60 + 30 = 2310 minutes. The decimal 38,5 in the next row is the same time and is shown
    // as 38:30 too.
    QTest::newRow("38:30") << u" 38:30 "_s << std::optional<qint64>(2310) << true << u"38:30"_s;
    QTest::newRow("decimal comma") << u"38,5"_s << std::optional<qint64>(2310) << true << u"38:30"_s;
    // The limit itself, 80 × 60 = 4800, still counts as valid. Full hours are shown without ":00".
    QTest::newRow("80 is the most") << u"80:00"_s << std::optional<qint64>(4800) << true << u"80"_s;
    QTest::newRow("80:01") << u"80:01"_s << std::optional<qint64>(4801) << false << u"80:01"_s;
    QTest::newRow("81") << u"81"_s << std::optional<qint64>(4860) << false << u"81"_s;
    QTest::newRow("empty: none, valid") << u"  "_s << std::optional<qint64>() << true << QString();
    // No minutes, as with an empty text, but here there is text that could not be used, so it is
    // invalid.
    QTest::newRow("negative") << u"-5"_s << std::optional<qint64>() << false << QString();
    QTest::newRow("unreadable") << u"viel"_s << std::optional<qint64>() << false << QString();
}

void QuickLoginCodesTest::hours()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, minutes);
    QFETCH(bool, valid);
    QFETCH(QString, shown);
    QCOMPARE(parseQuickCodeHours(text), minutes);
    QCOMPARE(quickCodeHoursValid(text), valid);
    // Formats the parsed minutes, not the typed text, so each way of writing a time ends in one
    // form, and no minutes give an empty string.
    QCOMPARE(quickCodeHoursText(minutes), shown);
}

void QuickLoginCodesTest::summary_data()
{
    QTest::addColumn<Quals>("qualifications");
    QTest::addColumn<std::optional<RotationDto>>("rotation");
    QTest::addColumn<QString>("text");
    // Two DGKP and one each of the others, in mixed order, so that counts and ties both matter in
    // the rows that use it.
    const Quals rows{Qualification::Pfa, std::nullopt, Qualification::Dgkp, Qualification::Pa, Qualification::Dgkp};
    const RotationDto twoGroups = rotationWith(true, WritingGroups::defaults());
    // Without rows the rotation makes no difference.
    QTest::newRow("no rows") << Quals{} << std::optional(twoGroups) << u"Keine Personen"_s;
    QTest::newRow("one row") << Quals{std::nullopt} << std::optional<RotationDto>() << u"1 Person · 1 ohne Qualifikation"_s;
    // The highest count comes first, here 2 DGKP. The three with one person each keep the order in
    // which they first occur in the rows: PFA, none, PA.
    QTest::newRow("by labels, ties in first order")
        << rows << std::optional<RotationDto>() << u"5 Personen · 2 DGKP, 1 PFA, 1 ohne Qualifikation, 1 PA"_s;
    // Without a qualification a row counts for the last group.
    QTest::newRow("two groups") << rows << std::optional(twoGroups) << u"5 Personen · 3 PFA / PA, 2 DGKP"_s;
    // Both groups have one person, so the count settles nothing and the group's number does:
    // trainees are the first group here, DGKP / PFA the second.
    QTest::newRow("groups sorted by number")
        << Quals{Qualification::Student, Qualification::Dgkp}
        << std::optional(rotationWith(true, {{Qualification::Student}, {Qualification::Dgkp, Qualification::Pfa}}))
        << u"2 Personen · 1 Auszubildende, 1 DGKP / PFA"_s;
    // A single group would put all people into one figure, so the labels are used instead.
    QTest::newRow("one group: by labels")
        << Quals{Qualification::Dgkp, Qualification::Pa}
        << std::optional(rotationWith(true, {{Qualification::Dgkp, Qualification::Pfa, Qualification::Pa}}))
        << u"2 Personen · 1 DGKP, 1 PA"_s;
    // The groups are there but switched off, which has to count like having none.
    QTest::newRow("groups off: by labels") << Quals{Qualification::Dgkp, Qualification::Pa}
                                           << std::optional(rotationWith(false, WritingGroups::defaults()))
                                           << u"2 Personen · 1 DGKP, 1 PA"_s;
}

void QuickLoginCodesTest::summary()
{
    QFETCH(Quals, qualifications);
    QFETCH(std::optional<RotationDto>, rotation);
    QFETCH(QString, text);
    // Turning the list round proves that the summary goes by the groups' numbers and not by their
    // place in the list. With fewer than two there is nothing to turn.
    if (rotation && rotation->groups.size() >= 2) {
        // The groups come numbered; give them out of order.
        std::reverse(rotation->groups.begin(), rotation->groups.end());
    }
    // The function takes a pointer, and null stands for a rotation that is not there.
    QCOMPARE(quickCodeSummary(qualifications, rotation ? &*rotation : nullptr), text);
}

void QuickLoginCodesTest::nameAndDetails_data()
{
    QTest::addColumn<QuickCodeDraft>("value");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("details");
    // The name is trimmed before joining, 2310 minutes read as 38:30, and the station is cut at
    // its dash.
    QTest::newRow("everything") << draft(u" Anna "_s, u"Meier"_s, Qualification::Dgkp, 2310) << kStationName
                                << u"Anna Meier"_s << u"DGKP · 38:30 h · Interne 3"_s;
    // A missing first name leaves no blank in front, and whole hours go without minutes.
    QTest::newRow("last name alone, whole hours") << draft({}, u"Huber"_s, {}, 2400) << kStationName << u"Huber"_s
                                                  << u"40 h · Interne 3"_s;
    // A first name of blanks counts as none.
    QTest::newRow("no names, a qualification") << draft(u"  "_s, {}, Qualification::Student) << kStationName
                                               << u"ohne Namen"_s << u"Auszubildender · Interne 3"_s;
    QTest::newRow("nothing but the station") << draft({}, {}) << kStationName << u"ohne Namen"_s << u"Interne 3"_s;
    // Missing parts take their separator with them: with no hours and no station just "PA"
    // remains.
    QTest::newRow("no station") << draft(u"Ben"_s, {}, Qualification::Pa) << QString() << u"Ben"_s << u"PA"_s;
}

void QuickLoginCodesTest::nameAndDetails()
{
    QFETCH(QuickCodeDraft, value);
    QFETCH(QString, station);
    QFETCH(QString, name);
    QFETCH(QString, details);
    QCOMPARE(quickCodeName(value), name);
    QCOMPARE(quickCodeDetails(value, station), details);
}

void QuickLoginCodesTest::copyText_data()
{
    QTest::addColumn<QList<QuickCodeCreated>>("codes");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("text");
    // One head line, one line for each code and one closing line. The second person has no name
    // and no details beyond the station.
    QTest::newRow("two codes, four lines")
        << QList{createdFor(5, draft(u"Anna"_s, u"Meier"_s, Qualification::Dgkp, 2400)), createdFor(6, draft({}, {}))}
        << kStationName
        << u"Velmoranthix – Login-Codes · Interne 3\nAnna Meier (DGKP · 40 h · Interne 3): ABCD-EFGH-1005\n"
           u"ohne Namen (Interne 3): ABCD-EFGH-1006\nGültig bis 15.3.2026 – jeder Code nur für eine Person."_s;
    // A person without any details keeps the empty brackets.
    QTest::newRow("no station: the head ends after the dot")
        << QList{createdFor(5, draft(u"Ben"_s, {}))} << QString()
        << u"Velmoranthix – Login-Codes · \nBen (): ABCD-EFGH-1005\nGültig bis 15.3.2026 – jeder Code nur für eine Person."_s;
    // Runs of different validity: what holds for every code.
    QTest::newRow("the earliest expiry")
        << QList{createdFor(5, draft(u"A"_s, {})), createdFor(6, draft(u"B"_s, {}), kIssued.addDays(6))} << u"Chirurgie"_s
        << u"Velmoranthix – Login-Codes · Chirurgie\nA (Chirurgie): ABCD-EFGH-1005\nB (Chirurgie): ABCD-EFGH-1006\n"
           u"Gültig bis 7.3.2026 – jeder Code nur für eine Person."_s;
    // Without codes there is no date to state, so the closing line is left out along with the
    // list.
    QTest::newRow("no codes") << QList<QuickCodeCreated>{} << kStationName << u"Velmoranthix – Login-Codes · Interne 3"_s;
}

void QuickLoginCodesTest::copyText()
{
    QFETCH(QList<QuickCodeCreated>, codes);
    QFETCH(QString, station);
    QFETCH(QString, text);
    QCOMPARE(quickCodesCopyText(codes, station), text);
}

void QuickLoginCodesTest::shortDate_data()
{
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("text");
    // Built in local time, since the function shows the local day. Noon keeps well away from any
    // change of day.
    QTest::newRow("no leading zeros") << QDateTime(QDate(2026, 3, 7), QTime(12, 0)) << u"7.3.2026"_s;
    QTest::newRow("two digits stay") << QDateTime(QDate(2026, 12, 24), QTime(12, 0)) << u"24.12.2026"_s;
    // Half past midnight local time, handed over in UTC. At UTC+1, for example, that is 23:30 on
    // 31.12.2026, and the text must still say 1.1.2027.
    QTest::newRow("local day of an instant")
        << QDateTime(QDate(2027, 1, 1), QTime(0, 30)).toUTC() << u"1.1.2027"_s;
}

void QuickLoginCodesTest::shortDate()
{
    QFETCH(QDateTime, instant);
    QFETCH(QString, text);
    QCOMPARE(quickCodeShortDate(instant), text);
}

// --- The view

void QuickLoginCodesTest::opensWithOneRowOf40Hours()
{
    QuickLoginCodesView *view = open();
    QVERIFY(view);
    // value(0) gives null instead of failing when no overlay is open, and the next line then
    // reports it.
    ModalOverlay *overlay = ModalOverlay::openOverlays(m_window.get()).value(0);
    QVERIFY(overlay);
    QCOMPARE(overlay->form(), ModalOverlay::Form::Dialog);
    // The view can hold codes and half-typed rows, so a stray press must not close it. The end of
    // this test tries Escape and a click outside.
    QVERIFY(!overlay->options().dismissible);
    const QRect panel = overlay->panel()->geometry();
    QCOMPARE(panel.width(), 820);
    // The window is 820 high, so the panel keeps at least 24 pixels free above and below. The 820
    // in the width check above is the dialog's own width.
    QVERIFY(panel.top() >= 24 && panel.bottom() <= 820 - 24);
    QCOMPARE(view->rowIds(), QList<int>{0});
    QCOMPARE(named<QLineEdit>(u"quick-code-hours-0"_s)->text(), u"40"_s);
    QVERIFY(named<ChoiceChip>(u"quick-codes-valid-14"_s)->isChecked());
    QVERIFY(!named<ChoiceChip>(u"quick-codes-valid-7"_s)->isChecked());
    QCOMPARE(view->validityDays(), 14);
    auto *create = named<BusyButton>(u"quick-codes-create"_s);
    QCOMPARE(create->label(), u"1 Login-Code erstellen"_s);
    QVERIFY(create->hasAction());
    QCOMPARE(named<QPushButton>(u"quick-codes-cancel"_s)->text(), u"Abbrechen"_s);
    // The button exists from the start but stays hidden until there are codes to show, hence the
    // check for visibility rather than absence.
    QVERIFY(!named(u"quick-codes-show-created"_s)->isVisible());
    QCOMPARE(named<QLabel>(u"quick-codes-subtitle"_s)->text(),
             u"Interne 3 · Namen sind optional – die Person ergänzt sie bei der ersten Anmeldung."_s);
    QCOMPARE(named<QLabel>(u"quick-codes-summary"_s)->text(), u"1 Person · 1 ohne Qualifikation"_s);

    // The qualification counts at once; a removed last row leaves nothing to create.
    auto *box = named<QComboBox>(u"quick-code-qualification-0"_s);
    QCOMPARE(box->itemText(0), u"Keine Angabe"_s);
    QCOMPARE(box->itemText(1), u"DGKP"_s);
    box->setCurrentIndex(2);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test sends it itself.
    emit box->activated(2);
    QCOMPARE(named<QLabel>(u"quick-codes-summary"_s)->text(), u"1 Person · 1 PFA"_s);
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-add"_s));
    QCOMPARE(create->label(), u"2 Login-Codes erstellen"_s);
    QVERIFY(clickNamed(m_window.get(), u"quick-code-remove-0"_s));
    QVERIFY(clickNamed(m_window.get(), u"quick-code-remove-1"_s));
    QCOMPARE(named<QLabel>(u"quick-codes-summary"_s)->text(), u"Keine Personen"_s);
    // With no rows the button stays but has nothing to do.
    QVERIFY(!create->hasAction());
    QVERIFY(!named(u"quick-codes-column-titles"_s)->isVisible());

    // Escape and a tap outside leave it open; the close icon closes.
    QVERIFY(pressKey(named(u"quick-codes-add"_s), Qt::Key_Escape));
    // A point in the overlay's corner, above the panel, which starts at 24 pixels or lower.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    // Gives a closing that was wrongly started time to run before the view is looked for.
    QCoreApplication::processEvents();
    QVERIFY(named(u"quick-login-codes"_s));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-close"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"quick-login-codes"_s));
}

void QuickLoginCodesTest::linesPastedIntoAMiddleRow()
{
    QuickLoginCodesView *view = open();
    QVERIFY(view);
    // Two more rows make the ids 0, 1 and 2, so that row 1 is in the middle.
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-add"_s));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-add"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"quick-code-first-2"_s, u"Dora"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"quick-code-hours-1"_s, u"20"_s));
    // Leaves the cursor behind the "x", so the paste must insert there and not replace the field.
    QVERIFY(typeIntoNamed(m_window.get(), u"quick-code-first-1"_s, u"x"_s));
    // Mixes lines split at blanks with one split at tabs, and ends in a line break that must not
    // make a fourth person.
    QVERIFY(pasteInto(u"quick-code-first-1"_s, u"Anna Maria Meier\r\nBen\tHuber\tPFA\r\nCem Kaya\r\n"_s));
    // Three lines for one existing row need two new ones: 3 + 2 = 5.
    QVERIFY(waitUntil([&] { return view->rowIds().size() == 5; }));
    // The new rows stand between the pasted row and the old third one.
    QCOMPARE(view->rowIds(), (QList<int>{0, 1, 3, 4, 2}));
    QCOMPARE(named<QLineEdit>(u"quick-code-first-1"_s)->text(), u"xAnna Maria"_s);
    // One typed letter plus the ten characters of "Anna Maria".
    QCOMPARE(named<QLineEdit>(u"quick-code-first-1"_s)->cursorPosition(), 11);
    QCOMPARE(named<QLineEdit>(u"quick-code-last-1"_s)->text(), u"Meier"_s);
    // The pasted row keeps its own hours; new rows take theirs or 40.
    QCOMPARE(named<QLineEdit>(u"quick-code-hours-1"_s)->text(), u"20"_s);
    QCOMPARE(named<QLineEdit>(u"quick-code-last-3"_s)->text(), u"Huber"_s);
    QCOMPARE(named<QComboBox>(u"quick-code-qualification-3"_s)->currentText(), u"PFA"_s);
    // Ben's line has no cell for hours, so the new row starts with the usual 40, not with the 20
    // of the row pasted into.
    QCOMPARE(named<QLineEdit>(u"quick-code-hours-3"_s)->text(), u"40"_s);
    QCOMPARE(named<QLineEdit>(u"quick-code-first-4"_s)->text(), u"Cem"_s);
    QCOMPARE(named<QLineEdit>(u"quick-code-first-2"_s)->text(), u"Dora"_s);
    QCOMPARE(named<BusyButton>(u"quick-codes-create"_s)->label(), u"5 Login-Codes erstellen"_s);
    // Tab follows the rows as shown.
    QWidget *hours1 = named(u"quick-code-hours-1"_s);
    // Qt sets the tab order by creation unless told otherwise, which would put rows 3 and 4 behind
    // row 2. The chain is followed widget by widget to show that it was set anew.
    QWidget *remove1 = hours1->nextInFocusChain();
    QCOMPARE(remove1->objectName(), u"quick-code-remove-1"_s);
    QCOMPARE(remove1->nextInFocusChain()->objectName(), u"quick-code-first-3"_s);

    // Blank lines only: the field is emptied, no row is added.
    named<QLineEdit>(u"quick-code-first-4"_s)->clear();
    QVERIFY(pasteInto(u"quick-code-first-4"_s, u"\n \n"_s));
    QVERIFY(waitUntil([&] { return named<QLineEdit>(u"quick-code-first-4"_s)->text().isEmpty(); }));
    // Blank lines parse to no person at all, so the count stays at 5.
    QCOMPARE(view->rowIds().size(), 5);
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-cancel"_s));
}

void QuickLoginCodesTest::hoursBeyond80BlockCreating()
{
    QuickLoginCodesView *view = open();
    QVERIFY(view);
    auto *create = named<BusyButton>(u"quick-codes-create"_s);
    // Takes the first FieldFrame inside the row, which carries the message about the hours.
    auto *error = named(u"quick-code-row-0"_s)->findChild<FieldFrame *>();
    QVERIFY(error);
    QVERIFY(typeIntoNamed(m_window.get(), u"quick-code-hours-0"_s, u"80:01"_s));
    // 80:01 is 4801 minutes, one above the limit. The row is marked as soon as it is typed, and
    // the button loses its action.
    QCOMPARE(error->error(), std::optional<QString>(u"prüfen"_s));
    QVERIFY(!create->hasAction());
    QVERIFY(typeIntoNamed(m_window.get(), u"quick-code-hours-0"_s, u"80"_s));
    QCOMPARE(error->error(), std::optional<QString>());
    QVERIFY(create->hasAction());
    // Empty hours are fine and send no weekly minutes, nor names: no prefill at all.
    QVERIFY(typeIntoNamed(m_window.get(), u"quick-code-hours-0"_s, QString()));
    QVERIFY(create->hasAction());
    serveCreations();
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    QVERIFY(waitUntil([&] { return view->showsResult(); }));
    // The whole body is compared: with names, qualification and hours all empty, the key "prefill"
    // must be missing rather than hold an empty object.
    QCOMPARE(createBodies().value(0), Json::parse(R"({"kind":"PERSONAL_INVITE","stationId":7,"validDays":14})"));
    // The result is laid out a turn after it is made.
    QVERIFY(click(waitForWidget(m_window.get(), u"quick-codes-done"_s)));
}

void QuickLoginCodesTest::aRefusedRowStaysTheOthersGoOn()
{
    // The rows are sent from top to bottom, so the second call is Ben's, in row 1.
    serveCreations({2});
    QuickLoginCodesView *view = open();
    QVERIFY(view);
    // This line brings its own hours, which replace the 40 the row began with: 38,5 becomes the
    // 2310 minutes in the body below.
    QVERIFY(pasteInto(u"quick-code-first-0"_s, u"Anna\tMeier\tDGKP\t38,5\nBen Huber\nCem Kaya"_s));
    QVERIFY(waitUntil([&] { return view->rowIds().size() == 3; }));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-valid-30"_s));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    // Checked right after the click, without waiting: the view must lock before the first answer,
    // or rows could change during the run.
    QVERIFY(view->isBusy());
    QVERIFY(!named(u"quick-code-first-0"_s)->isEnabled());
    QVERIFY(!named(u"quick-codes-cancel"_s)->isEnabled());
    QVERIFY(waitUntil([&] { return !view->isBusy(); }));

    // Created rows leave the form, so pressing the button again cannot make a second code for
    // them. The refused one keeps its id and its text.
    QCOMPARE(view->rowIds(), QList<int>{1});
    QCOMPARE(named<ErrorLine>(u"quick-code-error-1"_s)->text(), u"Der Code wurde bereits eingelöst."_s);
    QCOMPARE(named<QLineEdit>(u"quick-code-last-1"_s)->text(), u"Huber"_s);
    auto *notice = named<NoticeBox>(u"quick-codes-notice"_s);
    QCOMPARE(notice->tone(), NoticeTone::Warning);
    QCOMPARE(notice->message(), u"2 Login-Codes erstellt – 1 Person nicht. Bitte prüfen und erneut versuchen."_s);
    // Once codes exist there is nothing left to cancel, so the label changes from "Abbrechen".
    QCOMPARE(named<QPushButton>(u"quick-codes-cancel"_s)->text(), u"Schließen"_s);
    QCOMPARE(named<QPushButton>(u"quick-codes-show-created"_s)->text(), u"Erstellte anzeigen (2)"_s);
    QCOMPARE(named<BusyButton>(u"quick-codes-create"_s)->label(), u"1 Login-Code erstellen"_s);
    QVERIFY(named<BusyButton>(u"quick-codes-create"_s)->hasAction());

    const QList<Json> bodies = createBodies();
    // Three requests show that the refusal of the second did not stop the third.
    QCOMPARE(bodies.size(), 3);
    QCOMPARE(bodies.at(0), Json::parse(R"({"kind":"PERSONAL_INVITE","stationId":7,
        "prefill":{"firstName":"Anna","lastName":"Meier","qualification":"DGKP","weeklyMinutes":2310},"validDays":30})"));
    // Cem has no qualification, so its key is left out, and the default 40 hours are sent as 2400
    // minutes.
    QCOMPARE(bodies.at(2)["prefill"], Json::parse(R"({"firstName":"Cem","lastName":"Kaya","weeklyMinutes":2400})"));

    // The shown codes are the two created ones; closing goes from there.
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-show-created"_s));
    QVERIFY(waitForWidget(m_window.get(), u"quick-codes-result"_s));
    QCOMPARE(named<QLabel>(u"quick-codes-result-title"_s)->text(), u"2 Login-Codes erstellt"_s);
    QCOMPARE(named<QLabel>(u"quick-codes-result-details-0"_s)->text(), u"DGKP · 38:30 h · Interne 3"_s);
    // Positions in the result count created codes: Cem is at 1, after Anna. His was the third
    // call, so the id is 103 and the code ends in 1103.
    QCOMPARE(named<QLabel>(u"quick-codes-result-code-1"_s)->text(), u"ABCD-EFGH-1103"_s);
    QVERIFY(click(waitForWidget(m_window.get(), u"quick-codes-done"_s)));
    QVERIFY(waitForWidgetGone(m_window.get(), u"quick-login-codes"_s));
}

void QuickLoginCodesTest::allRowsCreatedShowTheResult()
{
    serveCreations();
    QuickLoginCodesView *view = open();
    QVERIFY(view);
    QVERIFY(pasteInto(u"quick-code-first-0"_s, u"Anna Meier\nBen Huber\nCem Kaya"_s));
    QVERIFY(waitUntil([&] { return view->rowIds().size() == 3; }));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"quick-codes-result"_s));
    QCOMPARE(named<QLabel>(u"quick-codes-result-title"_s)->text(), u"3 Login-Codes erstellt"_s);
    // The preselected 14 days after 1 March.
    QCOMPARE(named<QLabel>(u"quick-codes-result-valid"_s)->text(), u"Gültig bis 15.3.2026 · jeder Code nur für eine Person"_s);
    QCOMPARE(named<BusyButton>(u"quick-codes-print"_s)->label(), u"Alle als PDF drucken (3 Seiten)"_s);
    // The dialog shows the picture 76 pixels wide. The narrow result further down has 64.
    QCOMPARE(named<QrCodeView>(u"login-code-qr"_s)->width(), 76);
    // The result takes the form's place, so the create button is gone and the same people cannot
    // be sent again.
    QVERIFY(!named(u"quick-codes-create"_s));
    QCOMPARE(view->heldCodes(), 3);
    // A screen reader hears the code as it is shown.
    QCOMPARE(named(u"quick-codes-result-code-0"_s)->accessibleName(),
             u"Login-Code "_s + named<QLabel>(u"quick-codes-result-code-0"_s)->text());
    QVERIFY(named<QLabel>(u"quick-codes-result-code-0"_s)->text().startsWith(u"ABCD-"_s));

    QVERIFY(clickNamed(m_window.get(), u"quick-codes-result-copy-1"_s));
    // Position 1 is the second call, id 102.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"ABCD-EFGH-1102"_s);
    QVERIFY(waitForText(m_window.get(), u"Code kopiert."_s));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-copy-all"_s));
    // One head line, three codes and the line on validity.
    QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n').size(), 5);
    QVERIFY(waitForText(m_window.get(), u"Alle Codes kopiert."_s));
    QVERIFY(click(waitForWidget(m_window.get(), u"quick-codes-done"_s)));
}

void QuickLoginCodesTest::twoRunsStateTheEarlierExpiry()
{
    // Anna's code comes from the first run, Ben's from the second, and the first run ends with his
    // refusal.
    serveCreations({2});
    QuickLoginCodesView *view = open();
    QVERIFY(view);
    QVERIFY(pasteInto(u"quick-code-first-0"_s, u"Anna Meier\nBen Huber"_s));
    QVERIFY(waitUntil([&] { return view->rowIds().size() == 2; }));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    QVERIFY(waitUntil([&] { return !view->isBusy(); }));
    QCOMPARE(view->rowIds(), QList<int>{1});
    // The second run, shorter: the first code's date would promise Ben too much.
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-valid-7"_s));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"quick-codes-result"_s));
    QCOMPARE(createBodies().value(0)["validDays"].get<int>(), 14);
    // Index 1 is Ben's refused request, so his second attempt is at 2.
    QCOMPARE(createBodies().value(2)["validDays"].get<int>(), 7);
    // Anna's code runs to 15.3., Ben's to 8.3. The one date shown for both has to be the earlier,
    // so that it holds for each of them.
    QCOMPARE(named<QLabel>(u"quick-codes-result-valid"_s)->text(), u"Gültig bis 8.3.2026 · jeder Code nur für eine Person"_s);
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-copy-all"_s));
    QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n').last(),
             u"Gültig bis 8.3.2026 – jeder Code nur für eine Person."_s);
    QVERIFY(click(waitForWidget(m_window.get(), u"quick-codes-done"_s)));
}

void QuickLoginCodesTest::aResultPictureDecodes()
{
    const QString payload = QString::fromStdString(localPayload());
    LoginCodeCreatedDto code = created(5, localPayload());
    // Built on its own, without window or server, as nothing here sends a request.
    QuickCodesResultView result(scope(), {{code, draft(u"Anna"_s, {})}}, kStationName, true);
    result.resize(400, 500);
    auto *qr = findWidget<QrCodeView>(&result, u"login-code-qr"_s);
    QVERIFY(qr);
    QCOMPARE(qr->size(), QSize(64, 64));
    // Each module needs at least one whole pixel. Below that neighbouring modules would merge and
    // the picture could not be read.
    QVERIFY(qr->moduleSize() >= 1);
    // Reads the code back from the painted pixels, so the size, the margin and the payload are
    // tested together.
    QCOMPARE(decodeQrImageBytes(pngOf(qr)), std::optional<QString>(payload));
    QCOMPARE(findWidget<BusyButton>(&result, u"quick-codes-print"_s)->label(), u"Alle als PDF drucken (1 Seite)"_s);
    QCOMPARE(findWidget<QLabel>(&result, u"quick-codes-result-title"_s)->text(), u"1 Login-Code erstellt"_s);
}

void QuickLoginCodesTest::onePdfAtATime()
{
    // The delay keeps the first request open long enough for the checks and the extra presses
    // below.
    m_server->on("POST", kPdf, Reply::bytes(200, "%PDF-1.7 all", "application/pdf").delayed(300));
    m_window->resize(400, 700);
    m_window->show();
    // The window is the parent and deletes the view in cleanup().
    auto *result = new QuickCodesResultView(
        scope(), {createdFor(5, draft(u"Anna"_s, {})), createdFor(6, draft(u"Ben"_s, {}))}, kStationName, true,
        m_window.get());
    result->resize(400, 700);
    result->show();
    auto *print = findWidget<BusyButton>(result, u"quick-codes-print"_s);
    QVERIFY(clickNamed(result, u"quick-codes-print"_s));
    QVERIFY(print->isBusy());
    // Printing all also blocks the buttons of the single codes, since the view makes one PDF at a
    // time.
    QVERIFY(!findWidget(result, u"quick-codes-result-pdf-0"_s)->isEnabled());
    // A press of the disabled button and a second print do nothing.
    QTest::mouseClick(findWidget(result, u"quick-codes-result-pdf-0"_s), Qt::LeftButton);
    (void)clickNamed(result, u"quick-codes-print"_s);
    QVERIFY(waitUntil([&] { return !print->isBusy(); }));
    // The two extra presses must not have led to a request of their own.
    QCOMPARE(m_server->count("POST", kPdf), 1);
    QCOMPARE(m_documents->calls.size(), 1);
    QCOMPARE(m_documents->calls.at(0).kind, u"print"_s);
    QCOMPARE(m_documents->calls.at(0).name, u"Velmoranthix-Login-Codes"_s);
    // size() of the JSON array is unsigned, and QCOMPARE wants the same type on both sides.
    QCOMPARE(m_server->requests().last().json()["items"].size(), size_t(2));

    // One code's PDF is shared, without an anchor, with that code alone.
    QVERIFY(clickNamed(result, u"quick-codes-result-pdf-1"_s));
    QVERIFY(waitUntil([&] { return m_documents->calls.size() == 2; }));
    QCOMPARE(m_documents->calls.at(1).kind, u"save"_s);
    // The saved document has a file name with its ending, the print job above a bare title.
    QCOMPARE(m_documents->calls.at(1).name, u"Velmoranthix-Login-Codes.pdf"_s);
    QVERIFY(!m_documents->calls.at(1).anchor);
    // Position 1 is the code with id 6. Its secret goes along, and the first code's must not.
    QCOMPARE(m_server->requests().last().json()["items"], Json::parse(R"([{"codeId":6,"secret":"SECRET-6"}])"));

    // A refusal reaches the snack bar and the buttons come back.
    m_server->on("POST", kPdf, Reply::json(409, {{"error", "LOGIN_CODE_USED"}, {"message", "Used"}}));
    // The save was recorded before the view necessarily came to rest. Pressing print while it is
    // still busy would do nothing.
    QVERIFY(waitUntil([&] { return !result->isPdfBusy(); }));
    QVERIFY(clickNamed(result, u"quick-codes-print"_s));
    QVERIFY(waitForText(m_window.get(), u"Dieser Code ist nicht mehr gültig – erstelle einfach einen neuen."_s));
    // The buttons have to come back after a failure as well, or no further PDF could be made.
    QVERIFY(waitUntil([&] { return findWidget(result, u"quick-codes-result-pdf-0"_s)->isEnabled(); }));
}

void QuickLoginCodesTest::fertigReloadsTheListsAndLeavesNoCode()
{
    serveCreations();
    QObject watcher;
    // Someone must be watching the list, so that a reload shows up as a request that can be
    // counted. The watch hangs on the local watcher, which is gone before cleanup() drops the
    // scope.
    watchProvider(&watcher, scope(), loginCodesProvider(LoginCodeQuery{.organizationId = kOrg, .status = {}, .stationId = {}, .userId = {}}),
                  [](const AsyncValue<QList<LoginCodeDto>> &) {});
    const auto lists = [&] { return m_server->count("GET", u"/api/organizations/3/login-codes"_s); };
    QVERIFY(waitUntil([&] { return lists() == 1; }));
    // Becomes null when the view is deleted, so the checks after closing can look at it without
    // touching freed memory.
    QPointer<QuickLoginCodesView> view = open();
    QVERIFY(view);
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"quick-codes-result"_s));
    QCOMPARE(view->heldCodes(), 1);
    // The creation itself reloaded them once.
    QVERIFY(settle(scope()));
    const int afterCreation = lists();
    QVERIFY(click(waitForWidget(m_window.get(), u"quick-codes-done"_s)));
    // Gone at once: no code waits for the frame to go.
    QCOMPARE(view ? view->heldCodes() : 0, 0);
    QVERIFY(waitUntil([&] { return lists() == afterCreation + 1; }));
    QVERIFY(waitForWidgetGone(m_window.get(), u"quick-login-codes"_s));
    QVERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());

    // "Abbrechen" reloads them as well.
    QVERIFY(open());
    // Cancelled without a single creation, and still the lists are fetched once more, which makes
    // two reloads since the count was taken.
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-cancel"_s));
    QVERIFY(waitUntil([&] { return lists() == afterCreation + 2; }));
}

void QuickLoginCodesTest::closingThePageEndsTheRun()
{
    // The delay keeps the first of three creations unanswered while the page is closed.
    serveCreations({}, 200);
    QPointer<QuickLoginCodesView> view = open(QSize(400, 700));
    QVERIFY(view);
    // At 400 pixels the view sits in a detail page instead of an overlay. The page's bar carries
    // the title, so the view must not show its own.
    const QList<DetailPage *> pages = detailPagesOver(m_window.get());
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first()->title(), u"Login-Codes erstellen"_s);
    QVERIFY(!named(u"quick-codes-title"_s));
    QVERIFY(!named(u"quick-codes-column-titles"_s));
    QCOMPARE(named<QLineEdit>(u"quick-code-first-0"_s)->placeholderText(), u"Vorname (optional)"_s);
    // The page's chips: the selected one clears, the menu chip names another choice.
    QVERIFY(clickNamed(m_window.get(), u"quick-code-qualification-0-PFA"_s));
    QCOMPARE(named<QLabel>(u"quick-codes-summary"_s)->text(), u"1 Person · 1 PFA"_s);
    QVERIFY(clickNamed(m_window.get(), u"quick-code-qualification-0-PFA"_s));
    QCOMPARE(named<QLabel>(u"quick-codes-summary"_s)->text(), u"1 Person · 1 ohne Qualifikation"_s);

    QVERIFY(pasteInto(u"quick-code-first-0"_s, u"Anna Meier\nBen Huber\nCem Kaya"_s));
    QVERIFY(waitUntil([&] { return view->rowIds().size() == 3; }));
    QVERIFY(clickNamed(m_window.get(), u"quick-codes-create"_s));
    // Closes only once the first request has reached the server, so that the run is truly under
    // way.
    QVERIFY(waitUntil([&] { return m_server->count("POST", kCreate) == 1; }));
    // The page's own back button still closes it while the run is under way.
    pages.first()->dismiss();
    // Waits until the view itself is deleted, not merely hidden.
    QVERIFY(waitUntil([&] { return !view; }));
    QVERIFY(waitUntil([&] { return m_creations == 1; }));
    QVERIFY(settle(scope()));
    // After everything has settled the count is still 1: the request under way was not recalled,
    // but Ben's and Cem's were never sent.
    QCOMPARE(m_server->count("POST", kCreate), 1);
}

VELMORANTHIX_TEST_MAIN(QuickLoginCodesTest)

} // namespace quick_login_codes_test
#include "quick_login_codes_test.moc"
