// The rules section end to end: "/admin/rules" and "/admin/accrual-rules"
// through the router with the signed-in organisation administrator against a
// loopback server that keeps the rule set (updates, resets and deletions
// change what the next GET delivers).

#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"
#include "features/admin/rules/rule_book_section.h"
#include "features/admin/rules/rules_section.h"

#include "core/models/wire_enum.h"
#include "core/router/app_router.h"
#include "core/state/provider.h"
#include "core/widgets/admin_save_bar.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/pill_tabs.h"
#include "core/widgets/snack_bar.h"

#include "support/app_fixture.h"
#include "support/samples/rule_samples.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace rules_section_app_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace rule_samples;
using Reply = HttpTestServer::Reply;
using Request = HttpTestServer::Request;

namespace {

// The id 3 in this path must be the one the tests pass to rulesProvider(3) when they force a
// reload; otherwise the invalidated provider and the served route would belong to different
// organisations.
const QString kRules = u"/api/organizations/3/rules"_s;

// Employer rules carry no parameters and start as warnings. Two expectations hang on these fixed
// values: the level filter "warning" has to match all four of them, and the source text must
// contain no "AZG", or searches for that word would list them too.
RuleConfigDto employerRule(const QString &id, const QString &name, bool enabled = true)
{
    RuleConfigDto r = rule(id, name, {}, RuleSeverity::Warning, std::nullopt, RuleCategory::Employer);
    r.enabled = enabled;
    r.source = u"BV Pflege"_s;
    return r;
}

// Two legal rules, four employer rules (one of them off), one custom rule.
QList<RuleConfigDto> sampleRules()
{
    // This sample arrives with the id C-1, under which the tests look up its row, editor and
    // delete button.
    RuleConfigDto custom = customRule(CustomRuleTemplate::InRow);
    // The order is part of the contract. Tests reach into the list by index (0 is AZG-04, 2 is
    // DG-01, 3 is DG-02, 4 is DG-03) and take the custom rule as the last entry. DG-04 is the one
    // disabled rule, which gives counts such as "6 von 7" and "Aus 1". Inserting or reordering a
    // rule shifts all of these.
    return {dailyRest(),
            nightsInRow(),
            employerRule(u"DG-01"_s, u"Wochenenden frei"_s),
            employerRule(u"DG-02"_s, u"Dienstwünsche"_s),
            employerRule(u"DG-03"_s, u"Fortbildung"_s),
            employerRule(u"DG-04"_s, u"Übergabezeit"_s, false),
            custom};
}

// The organisation's rule set as the server keeps it.
struct RulesBackend {
    // Tests write to this list directly, before the start to prepare a case or later to play a
    // change made by someone else. The section learns of a later change when rulesProvider is
    // invalidated and fetches again.
    QList<RuleConfigDto> rules = sampleRules();
    QStringList refused;  // updates of these ids are answered 422

    // Built anew on each call from the current rules, so a GET after an update or deletion
    // delivers the changed set.
    Json list() const
    {
        Json out = Json::array();
        for (const RuleConfigDto &r : rules)
            out.push_back(r.toJson());
        return out;
    }

    // The handlers capture this and read the members when a request arrives, so the backend has to
    // stay alive and in place for as long as the server may call them.
    void serve(HttpTestServer &server)
    {
        server.on("GET", kRules, [this](const Request &) { return Reply::json(list()); });
        server.on("PUT", kRules + u"/:id"_s, [this](const Request &request) {
            const QString id = request.param(u"id"_s);
            // Refusal is decided before the stored rule is touched. A 422 therefore leaves the
            // backend's copy as it was, which aFailedUpdateKeepsItsDraftAndTheOthersAreSent checks
            // for DG-02.
            if (refused.contains(id))
                return Reply::json(422, {{"code", "VALIDATION"}, {"message", "Wert nicht erlaubt."}});
            for (RuleConfigDto &r : rules) {
                if (r.ruleId != id)
                    continue;
                // A request must carry "enabled" and "severity": at() throws when a key is
                // missing, so an incomplete body does not pass as a successful update.
                const Json body = request.json();
                r.enabled = body.at("enabled").get<bool>();
                const QString severity = QString::fromStdString(body.at("severity").get<std::string>());
                // The wire text is mapped back by comparing it with the wire form of every listed
                // severity. A text that matches none of them leaves the stored severity unchanged.
                for (const RuleSeverity candidate : {RuleSeverity::Block, RuleSeverity::Violation, RuleSeverity::Warning,
                                                     RuleSeverity::Unclear, RuleSeverity::Info}) {
                    if (enumWire(candidate) == severity)
                        r.severity = candidate;
                }
                // Only parameters the rule already has are updated, and a key missing from the
                // body keeps its old value. The "params" object itself is looked up once per
                // stored parameter, so a rule without parameters, such as DG-01, accepts a body
                // without it.
                for (RuleParamDto &p : r.params) {
                    if (body.at("params").contains(p.key.toStdString()))
                        p.value = body.at("params").at(p.key.toStdString()).get<qint64>();
                }
                return Reply::json(r.toJson());
            }
            return Reply::json(404, {{"code", "NOT_FOUND"}});
        });
        // Deleting an id that is not in the list also answers 204, so a test that cares about the
        // request has to count it, as the deletion test does.
        server.on("DELETE", kRules + u"/custom/:id"_s, [this](const Request &request) {
            rules.removeIf([&](const RuleConfigDto &r) { return r.ruleId == request.param(u"id"_s); });
            return Reply::empty(204);
        });
    }
};

// Station 7 here and the shift types route in init() belong together: change one id and the other
// must follow.
FixtureUser orgAdmin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// The shown widget of that name (layouts and pages may hold hidden ones).
QWidget *shown(QWidget *root, const QString &name)
{
    // Searches again until a match is visible with a non-empty geometry, and returns null when the
    // wait runs out. If several match in one pass, the last one wins. Only descendants of root are
    // searched, and root must not be null. To show that a widget is absent, use findWidget
    // instead, as this call would first wait out its full time.
    QWidget *found = nullptr;
    (void)waitUntil([&] {
        for (QWidget *widget : root->findChildren<QWidget *>(name)) {
            if (widget->isVisible() && !widget->geometry().isEmpty())
                found = widget;
        }
        return found != nullptr;
    });
    return found;
}

// Null has two causes here: no such widget came up in time, or the one found is not a T.
template<typename T>
T *shownAs(QWidget *root, const QString &name)
{
    return qobject_cast<T *>(shown(root, name));
}

// Waits twice, first for the widget to appear and then for it to become enabled, because a click
// on a disabled button would do nothing. The result tells whether the click was made, not whether
// its effect has happened.
bool tapShown(QWidget *root, const QString &name)
{
    QWidget *widget = shown(root, name);
    return widget && waitUntil([&] { return widget->isEnabled(); }) && click(widget);
}

// Whether a label under root shows text as part of its own.
bool containsText(QWidget *root, const QString &text)
{
    // Looks once, without waiting, and hidden labels count as well. Callers that expect the text
    // to arrive later wrap this in waitUntil.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text().contains(text))
            return true;
    }
    return false;
}

// Keeps the order of the server's request log, which weakenedLegalRulesAskOneAfterTheOther reads
// as the order of sending.
QList<Request> puts(HttpTestServer &server)
{
    QList<Request> out;
    for (const Request &request : server.requests()) {
        // The added slash limits the match to single rules below the collection; a PUT to the
        // collection path itself would not be counted.
        if (request.method == "PUT" && request.path.startsWith(kRules + u'/'))
            out.append(request);
    }
    return out;
}

// The order of the rules is kept, so comparing the result with a list checks the sorting along
// with the content.
QStringList ids(const QList<RuleConfigDto> &rules)
{
    QStringList out;
    for (const RuleConfigDto &r : rules)
        out.append(r.ruleId);
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each case
// has its own app, server and rule set. The class is declared in a .cpp file, which is why the
// generated .moc must be included at the end.
class RulesSectionAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init();
    void cleanup();

    void theSaveBarCountsTheDirtyRules_data();
    void theSaveBarCountsTheDirtyRules();
    void weakenedLegalRulesAskOneAfterTheOther();
    void cancellingTheSecondReasonSendsNothing();
    void aReloadDuringAReasonIsCheckedAfterIt();
    void aStricterLegalRuleSavesWithoutAReason_data();
    void aStricterLegalRuleSavesWithoutAReason();
    void aFailedUpdateKeepsItsDraftAndTheOthersAreSent();
    void aFailureBeforeTheRequestsLeavesTheSectionUsable();
    void anInvalidDraftSendsNothing();
    void anEditedRuleStaysListedUntilSaved();
    void newerDataKeepsTheEdits();
    void deletingTheSelectedCustomRuleSelectsTheFirstVisible();
    void aNewCustomRuleShowsUnderTheStatusFilter();
    void anEmptyListAndTheReset();
    void aFailedResetShowsTheError();
    void leavingWhileDirtyAsks_data();
    void leavingWhileDirtyAsks();
    void theNarrowPageClosesWhenItsRuleVanishes();
    void theFloatingButtonLeavesTheLastRowFree();
    void theCustomRuleBuilderFitsAndOutlivesAWidthChange();
    void tabFollowsTheReadingOrder();

    void filters_data();
    void filters();
    void theOriginCountIgnoresTheChosenOrigins();
    void theSheetResetKeepsStatusAndSearch();

    void accrualRulesOpenOnTheirTab();
    void aTabSwitchKeepsTheDrafts();

private:
    // The default size gives the wide layout with list and editor side by side. Tests of the
    // narrow layout pass a width of 400.
    [[nodiscard]] RulesSection *open(QSize size = QSize(1280, 820), const QString &location = u"/admin/rules"_s);
    [[nodiscard]] QString saveState() const;
    // These helpers report failure through their result, and the test has to check it. A QVERIFY
    // inside a helper would return from the helper alone, and the test would carry on after the
    // failure.
    [[nodiscard]] bool toggleRow(const QString &id);
    [[nodiscard]] bool saveAll();
    [[nodiscard]] bool giveReason(const QString &ruleId, const QString &reason);

    // Holds the server whose handlers point into m_backend, hence the fixed order in cleanup().
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<RulesBackend> m_backend;
};

// Prepares sign-in and routes but does not start the app. That leaves a test room to alter
// m_backend or add routes before open() triggers the first load.
void RulesSectionAppTest::init()
{
    m_app = std::make_unique<AppFixture>();
    m_app->signIn(orgAdmin());
    m_backend = std::make_unique<RulesBackend>();
    m_backend->serve(m_app->server());
    // A fixed reply with no shift types is enough here, since nothing in these tests depends on
    // their content.
    m_app->server().on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
}

// The app goes first, because its server's handlers hold a plain pointer to the backend. Leaving
// it to the destructor would reverse this: members are destroyed last to first, so m_backend would
// die before m_app.
void RulesSectionAppTest::cleanup()
{
    m_app.reset();
    m_backend.reset();
}

// Returns null if the start, the lookup, the first load or the settling fails, so a test checks
// the pointer before using it. A non-null section has its rules loaded.
RulesSection *RulesSectionAppTest::open(QSize size, const QString &location)
{
    if (!m_app->start(location, size))
        return nullptr;
    auto *section = shownAs<RulesSection>(m_app->window(), u"rules-section"_s);
    // The second condition is for an emptied backend: in anEmptyListAndTheReset the section's list
    // stays empty, and waiting for a first rule would end in a timeout.
    if (!section || !waitUntil([&] { return !section->rules().isEmpty() || m_backend->rules.isEmpty(); }))
        return nullptr;
    return m_app->settle() ? section : nullptr;
}

// A missing label gives an empty text, which equals none of the expected ones, so the comparison
// in the test fails instead of a null pointer being used.
QString RulesSectionAppTest::saveState() const
{
    auto *label = shownAs<QLabel>(m_app->window(), u"rules-save-state"_s);
    return label ? label->text() : QString();
}

// Works in the wide layout only, where rows have a switch. Each call flips the rule, so calling it
// twice for one id restores the loaded state and leaves a draft without changes.
bool RulesSectionAppTest::toggleRow(const QString &id)
{
    return tapShown(m_app->window(), u"rule-row-enabled-"_s + id);
}

// Returns after the click. The requests, or the reason dialogs before them, follow later, so
// callers wait for those themselves.
bool RulesSectionAppTest::saveAll()
{
    return tapShown(m_app->window(), u"rules-save"_s);
}

// Answers one reason dialog and checks that it is the one for ruleId. Calls must therefore follow
// the order in which the section asks, which is the order of the rule set and not that of the
// edits.
bool RulesSectionAppTest::giveReason(const QString &ruleId, const QString &reason)
{
    QWidget *dialog = shown(m_app->window(), u"relax-legal-rule-dialog"_s);
    if (!dialog || !waitUntil([&] { return containsText(dialog, ruleId); }))
        return false;
    auto *field = dialog->findChild<QPlainTextEdit *>(u"relax-reason"_s);
    auto *covered = dialog->findChild<QCheckBox *>(u"relax-covered"_s);
    if (!field || !covered || !typeInto(field, reason) || !click(covered))
        return false;
    // The dialog may be deleted once it closes, so the wait goes through a QPointer, where the raw
    // pointer would dangle. Waiting for it to vanish matters too: the next dialog has the same
    // object name, and a following lookup could otherwise find the closing one.
    QPointer<QWidget> guard(dialog);
    return clickNamed(dialog, u"relax-confirm"_s) && waitUntil([&] { return !guard || !guard->isVisible(); });
}

// Scrolled to its end, the narrow list shows its last row whole above the
// floating "Eigene Regel": its severity mark and arrow stay in reach.
void RulesSectionAppTest::theFloatingButtonLeavesTheLastRowFree()
{
    RulesSection *section = open(QSize(400, 700));
    QVERIFY(section);
    auto *scroll = shownAs<QScrollArea>(m_app->window(), u"rules-list-scroll"_s);
    QWidget *button = shown(m_app->window(), u"rules-new-custom"_s);
    QVERIFY(scroll && button);
    const QStringList visible = ids(section->visibleRules());
    QVERIFY(!visible.isEmpty());
    // With the default status "Aktiv" the last visible rule is C-1. Taking the id from the section
    // keeps the test independent of that.
    QWidget *last = shown(scroll, u"rule-row-"_s + visible.last());
    QVERIFY(last);
    // Without overflow there would be nothing to scroll and the check below would prove little, so
    // the list must be taller than its view at this size.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QWidget *window = m_app->window();
    // Row and button have different parents, so both are mapped to the window before comparing.
    // QRect::bottom() is the last pixel line inside the rectangle: a row at y 540 with height 60
    // ends at 599, and a button starting at 600 passes.
    QTRY_VERIFY(QRect(last->mapTo(window, QPoint(0, 0)), last->size()).bottom()
                < button->mapTo(window, QPoint(0, 0)).y());
    // Above the bottom of the list's own view too: nothing of the row is clipped away.
    QVERIFY(QRect(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size()).bottom() < scroll->viewport()->height());
}

void RulesSectionAppTest::theSaveBarCountsTheDirtyRules_data()
{
    QTest::addColumn<QStringList>("toggled");
    // The expected text pins both grammar and length: one edit uses the singular "Änderung", and
    // with five edits the first four ids are named while DG-03, last in rule set order, is
    // replaced by the ellipsis.
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QStringList{u"DG-02"_s} << u"1 ungespeicherte Änderung (DG-02)"_s;
    // Listed in the order of the rule set, not of the edits.
    QTest::newRow("five") << QStringList{u"DG-03"_s, u"DG-01"_s, u"AZG-07"_s, u"DG-02"_s, u"AZG-04"_s}
                          << u"5 ungespeicherte Änderungen (AZG-04, AZG-07, DG-01, DG-02 …)"_s;
}

// Follows one round from clean to dirty and back. The bar's text, the discard button and the mark
// in the leave guard have to change together, because the guard decides whether leaving asks.
void RulesSectionAppTest::theSaveBarCountsTheDirtyRules()
{
    QFETCH(QStringList, toggled);
    QFETCH(QString, text);
    RulesSection *section = open();
    QVERIFY(section);
    QCOMPARE(saveState(), u"Keine ungespeicherten Änderungen"_s);
    auto *discard = shownAs<QPushButton>(m_app->window(), u"rules-discard"_s);
    QVERIFY(discard && !discard->isEnabled());
    for (const QString &id : toggled)
        QVERIFY(toggleRow(id));
    QTRY_COMPARE(saveState(), text);
    QVERIFY(discard->isEnabled());
    QVERIFY(m_app->scope().read(adminLeaveGuardProvider)->isMarked(section));

    QVERIFY(click(discard));
    QTRY_COMPARE(saveState(), u"Keine ungespeicherten Änderungen"_s);
    QVERIFY(!m_app->scope().read(adminLeaveGuardProvider)->isMarked(section));
    // Toggling and discarding work on drafts alone; the server must not hear of either.
    QCOMPARE(puts(m_app->server()).size(), 0);
}

// The edits are made in reverse, DG-01 before AZG-07 before AZG-04, so that dialogs and requests
// in rule set order cannot come from the order of the edits.
void RulesSectionAppTest::weakenedLegalRulesAskOneAfterTheOther()
{
    RulesSection *section = open();
    QVERIFY(section);
    // Switching off weakens; the employer rule needs no reason whatever it changes.
    QVERIFY(toggleRow(u"DG-01"_s));
    QVERIFY(toggleRow(u"AZG-07"_s));
    QVERIFY(toggleRow(u"AZG-04"_s));
    QVERIFY(saveAll());

    // The blanks around the reason are deliberate input: the request further down must carry it
    // trimmed.
    QVERIFY(giveReason(u"AZG-04"_s, u"  BV vom 01.10.2026  "_s));
    QCOMPARE(puts(m_app->server()).size(), 0);  // nothing before every reason is given
    // Asking for reasons does not count as saving yet; that state begins with the requests.
    QVERIFY(!section->isSaving());
    QVERIFY(giveReason(u"AZG-07"_s, u"BV Nacht"_s));

    QTRY_COMPARE(puts(m_app->server()).size(), 3);
    const QList<Request> sent = puts(m_app->server());
    QCOMPARE(sent.at(0).path, kRules + u"/AZG-04"_s);
    QCOMPARE(sent.at(1).path, kRules + u"/AZG-07"_s);
    QCOMPARE(sent.at(2).path, kRules + u"/DG-01"_s);
    QCOMPARE(sent.at(0).json().value("reason", ""), "BV vom 01.10.2026");
    QCOMPARE(sent.at(1).json().value("reason", ""), "BV Nacht");
    // The key must be missing altogether. The value("reason", "") used for the other two could not
    // tell a missing reason from an empty one.
    QVERIFY(!sent.at(2).json().contains("reason"));
    // Only the change and the reason: the server records who did it.
    for (const Request &request : sent) {
        QVERIFY(!request.json().contains("changedBy"));
        QVERIFY(!request.json().contains("name"));
    }
    QTRY_VERIFY(section->dirtyIds().isEmpty());
    QTRY_COMPARE(m_app->snackText(), u"3 Regeln gespeichert."_s);
    QVERIFY(!m_app->scope().read(adminLeaveGuardProvider)->isMarked(section));
}

// The reasons are all or nothing. Cancelling the dialog for AZG-07 also drops the reason already
// given for AZG-04, and DG-01, which needs none, is not sent on its own.
void RulesSectionAppTest::cancellingTheSecondReasonSendsNothing()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleRow(u"AZG-04"_s));
    QVERIFY(toggleRow(u"AZG-07"_s));
    QVERIFY(toggleRow(u"DG-01"_s));
    QVERIFY(saveAll());
    QVERIFY(giveReason(u"AZG-04"_s, u"BV"_s));
    QWidget *second = shown(m_app->window(), u"relax-legal-rule-dialog"_s);
    // No wait is needed for the text: giveReason() returned after the first dialog had gone, so
    // this one belongs to AZG-07.
    QVERIFY(second && containsText(second, u"AZG-07"_s));
    QVERIFY(clickNamed(second, u"relax-cancel"_s));
    QVERIFY(waitForWidgetGone(m_app->window(), u"relax-legal-rule-dialog"_s));
    // A count of zero would hold at once even if a request were about to leave. Settling first
    // gives a stray one time to show up.
    QVERIFY(m_app->settle());
    QCOMPARE(puts(m_app->server()).size(), 0);
    QCOMPARE(section->dirtyIds(), (QStringList{u"AZG-04"_s, u"AZG-07"_s, u"DG-01"_s}));
    QVERIFY(!section->isSaving());
}

// Validation has to happen after the dialogs, not only before them, because the rule set can be
// replaced while a dialog is open.
void RulesSectionAppTest::aReloadDuringAReasonIsCheckedAfterIt()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleRow(u"AZG-04"_s));
    QVERIFY(toggleRow(u"DG-01"_s));
    QVERIFY(saveAll());
    QWidget *dialog = shown(m_app->window(), u"relax-legal-rule-dialog"_s);
    QVERIFY(dialog && containsText(dialog, u"AZG-04"_s));
    // While the reason is asked, the server gives DG-01 a parameter the draft has no value for.
    m_backend->rules[2].params = {param(u"maxWeekends"_s, u"Wochenenden"_s, ParamUnit::Count, 2, 2)};
    m_app->scope().invalidate(rulesProvider(3));
    QVERIFY(m_app->settle());
    // The reason is given only once the section holds the new rule set. Index 2 is DG-01, and its
    // parameter list was empty before.
    QTRY_VERIFY(!section->rules().at(2).params.isEmpty());
    QVERIFY(giveReason(u"AZG-04"_s, u"BV"_s));
    // Checked again: nothing goes out, and the rule that no longer reads is named.
    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"DG-01"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(puts(m_app->server()).size(), 0);
    QVERIFY(!section->isSaving());
    // The abandoned save costs nothing: both drafts are still there, including the one whose
    // reason was given.
    QCOMPARE(section->dirtyIds(), (QStringList{u"AZG-04"_s, u"DG-01"_s}));
}

void RulesSectionAppTest::aStricterLegalRuleSavesWithoutAReason_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("severity raised") << u"severity"_s;
    QTest::newRow("switched on") << u"enable"_s;
}

void RulesSectionAppTest::aStricterLegalRuleSavesWithoutAReason()
{
    QFETCH(QString, change);
    // Starting from a warning leaves room to go up to a violation. In the "enable" row the rule is
    // loaded switched off, in the other row it stays on, so each row makes exactly one stricter
    // change. Both are set before open(), so they count as the loaded state and not as an edit.
    m_backend->rules[0].severity = RuleSeverity::Warning;
    m_backend->rules[0].enabled = change != u"enable"_s;
    RulesSection *section = open();
    QVERIFY(section);
    // A switched-off AZG-04 is not listed under "Aktiv", so its row could not be reached without
    // this.
    QVERIFY(tapShown(m_app->window(), u"rules-status-all"_s));
    if (change == u"enable"_s) {
        QVERIFY(toggleRow(u"AZG-04"_s));
    } else {
        QVERIFY(click(shown(m_app->window(), u"rule-row-AZG-04"_s)));
        QVERIFY(tapShown(m_app->window(), u"rule-severity-AZG-04-VIOLATION"_s));
    }
    QTRY_COMPARE(section->dirtyIds(), QStringList{u"AZG-04"_s});
    QVERIFY(saveAll());
    QTRY_COMPARE(puts(m_app->server()).size(), 1);
    // The absence of the dialog means something only now that the request has arrived. findWidget
    // answers at once, where shown() would wait for a widget that is not expected.
    QVERIFY(!findWidget(m_app->window(), u"relax-legal-rule-dialog"_s));
    QVERIFY(!puts(m_app->server()).constFirst().json().contains("reason"));
    QTRY_COMPARE(m_app->snackText(), u"AZG-04 „Tägliche Ruhezeit“ gespeichert."_s);
}

// The refused rule sits in the middle, so the test shows that a failure stops neither what was
// sent before it nor what comes after: three requests go out, and one draft is left.
void RulesSectionAppTest::aFailedUpdateKeepsItsDraftAndTheOthersAreSent()
{
    m_backend->refused = {u"DG-02"_s};
    RulesSection *section = open();
    QVERIFY(section);
    for (const QString &id : {u"DG-01"_s, u"DG-02"_s, u"DG-03"_s})
        QVERIFY(toggleRow(id));
    QVERIFY(saveAll());
    QTRY_COMPARE(puts(m_app->server()).size(), 3);
    QTRY_VERIFY(!section->isSaving());
    QTRY_COMPARE(section->dirtyIds(), QStringList{u"DG-02"_s});
    const RuleDraft *failed = section->draftFor(u"DG-02"_s);
    QVERIFY(failed && failed->error);
    QVERIFY(failed->error->contains(u"Wert nicht erlaubt."_s));
    QVERIFY(!failed->enabled);  // the edit stays
    QTRY_COMPARE(m_app->snackText(), u"DG-02 wurde nicht gespeichert: "_s + *failed->error);
    // The selection jumps to the rule that failed, so its error can be read in the editor without
    // searching for it.
    QCOMPARE(section->selectedRuleId(), std::optional<QString>(u"DG-02"_s));
    // The editor shows the failure.
    QWidget *editor = shown(m_app->window(), u"rule-editor-DG-02"_s);
    QVERIFY(editor && containsText(editor, *failed->error));
    // On the server DG-01 and DG-03 are off while the refused DG-02 is still on, matching the one
    // draft that is left.
    QVERIFY(!m_backend->rules[2].enabled && m_backend->rules[3].enabled && !m_backend->rules[4].enabled);
}

void RulesSectionAppTest::aFailureBeforeTheRequestsLeavesTheSectionUsable()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleRow(u"DG-01"_s));
    // The write facade cannot be had: the save fails before any request.
    m_app->scope().overrideWith(adminCommandsProvider, [](Ref &) -> std::shared_ptr<AdminCommands> {
        // Reading the provider now throws inside the save itself, a path that a server error does
        // not reach.
        throw std::runtime_error("no commands");
    });
    QVERIFY(saveAll());
    QTRY_VERIFY(!m_app->snackText().isEmpty());
    // The saving state has to be cleared on this path as well; if it stayed set, the section would
    // take no further save.
    QVERIFY(!section->isSaving());
    QCOMPARE(puts(m_app->server()).size(), 0);
    QCOMPARE(section->dirtyIds(), QStringList{u"DG-01"_s});
    // "Speichern" takes the next try.
    QWidget *save = shown(m_app->window(), u"rules-save"_s);
    QVERIFY(save && save->isEnabled());
}

// DG-01 has a valid draft and is held back all the same: one unreadable value stops the whole save
// before the first request.
void RulesSectionAppTest::anInvalidDraftSendsNothing()
{
    RulesSection *section = open();
    QVERIFY(section);
    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"AZG-04"_s));
    QVERIFY(toggleRow(u"DG-01"_s));
    QVERIFY(click(shown(m_app->window(), u"rule-row-AZG-07"_s)));
    // The value 99 is meant to be rejected for this parameter. It is typed into the editor, so the
    // draft holds an input that does not validate.
    QVERIFY(typeInto(shown(m_app->window(), u"param-AZG-07-weeks"_s), u"99"_s));
    // Moving on to DG-03 makes the later check count: the failed save has to bring the selection
    // back to AZG-07, which would prove nothing if that rule were still selected.
    QVERIFY(click(shown(m_app->window(), u"rule-row-DG-03"_s)));
    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"DG-03"_s));

    QVERIFY(saveAll());
    QTRY_COMPARE(m_app->snackText(), u"AZG-07: Bitte die markierten Werte prüfen."_s);
    QCOMPARE(section->selectedRuleId(), std::optional<QString>(u"AZG-07"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(puts(m_app->server()).size(), 0);
    QCOMPARE(section->dirtyIds(), (QStringList{u"AZG-07"_s, u"DG-01"_s}));
}

// Follows DG-01 through three states under the "Aktiv" filter: switched off but unsaved it stays
// listed, a search that does not match hides it, and once saved it is an ordinary disabled rule
// and leaves the list.
void RulesSectionAppTest::anEditedRuleStaysListedUntilSaved()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleRow(u"DG-01"_s));
    // Off under "Aktiv", yet still listed while it has unsaved changes.
    QVERIFY(m_app->settle());
    QVERIFY(ids(section->visibleRules()).contains(u"DG-01"_s));
    QVERIFY(shown(m_app->window(), u"rule-row-DG-01"_s));
    // The search still applies to it.
    QVERIFY(typeInto(shown(m_app->window(), u"rules-search"_s), u"AZG"_s));
    QTRY_VERIFY(!ids(section->visibleRules()).contains(u"DG-01"_s));
    QVERIFY(tapShown(m_app->window(), u"rules-reset-filters"_s));
    QTRY_VERIFY(ids(section->visibleRules()).contains(u"DG-01"_s));

    QVERIFY(saveAll());
    QTRY_VERIFY(section->dirtyIds().isEmpty());
    QTRY_VERIFY(!ids(section->visibleRules()).contains(u"DG-01"_s));
    // The row must still exist here, since the result is dereferenced; it is expected to be
    // hidden, not deleted.
    QTRY_VERIFY(!findWidget(m_app->window(), u"rule-row-DG-01"_s)->isVisible());
}

// Compares two drafts across a reload. DG-02 was toggled twice, so it has a draft equal to its
// rule and follows the server, while DG-01 takes the new name but keeps its own "enabled".
void RulesSectionAppTest::newerDataKeepsTheEdits()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleRow(u"DG-01"_s));
    QVERIFY(toggleRow(u"DG-02"_s));
    QVERIFY(toggleRow(u"DG-02"_s));  // a draft without changes
    QTRY_COMPARE(section->dirtyIds(), QStringList{u"DG-01"_s});

    // Someone else changed both meanwhile.
    m_backend->rules[2].name = u"Freie Wochenenden"_s;
    m_backend->rules[3].severity = RuleSeverity::Info;
    m_app->scope().invalidate(rulesProvider(3));
    // Waits on the rule inside the draft, which shows that the reload has reached the drafts and
    // not just the list.
    QTRY_COMPARE(section->draftFor(u"DG-02"_s)->rule.severity, RuleSeverity::Info);
    QCOMPARE(section->draftFor(u"DG-02"_s)->severity, RuleSeverity::Info);  // clean: takes the new version
    const RuleDraft *edited = section->draftFor(u"DG-01"_s);
    QCOMPARE(edited->rule.name, u"Freie Wochenenden"_s);
    QVERIFY(!edited->enabled);  // dirty: keeps its edit against the new version
    QCOMPARE(section->dirtyIds(), QStringList{u"DG-01"_s});
    QVERIFY(containsText(shown(m_app->window(), u"rule-row-DG-01"_s), u"Freie Wochenenden"_s));
}

void RulesSectionAppTest::deletingTheSelectedCustomRuleSelectsTheFirstVisible()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(click(shown(m_app->window(), u"rule-row-C-1"_s)));
    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"C-1"_s));
    QVERIFY(tapShown(m_app->window(), u"custom-delete-C-1"_s));
    QWidget *dialog = shown(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    // The question quotes the id and the name; the name is read from the backend's last entry,
    // which is the custom rule until the deletion is confirmed.
    QVERIFY(findByText(dialog, u"C-1 „"_s + m_backend->rules.constLast().name + u"“ löschen?"_s));
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QTRY_COMPARE(m_app->snackText(), u"C-1 gelöscht."_s);
    QCOMPARE(m_app->server().count("DELETE", kRules + u"/custom/C-1"_s), 1);
    // AZG-04 is the first rule visible under the default filter, so the editor is not left on a
    // rule that no longer exists.
    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"AZG-04"_s));
    QTRY_VERIFY(!ids(section->rules()).contains(u"C-1"_s));
    QVERIFY(shown(m_app->window(), u"rule-editor-AZG-04"_s));
}

void RulesSectionAppTest::aNewCustomRuleShowsUnderTheStatusFilter()
{
    m_app->server().on("POST", kRules + u"/custom/preview"_s,
                       Reply::json({{"month", "2027-01"}, {"planExists", false}, {"count", 0}, {"hits", Json::array()}}));
    // Takes only the name from the request and fills the rest from the sample. Appending to the
    // backend matters as much as the reply: without it the next GET would lack C-2 and the new
    // rule would disappear again.
    m_app->server().on("POST", kRules + u"/custom"_s, [this](const Request &request) {
        RuleConfigDto stored = customRule(CustomRuleTemplate::InRow);
        stored.ruleId = u"C-2"_s;
        stored.name = QString::fromStdString(request.json().at("name").get<std::string>());
        m_backend->rules.append(stored);
        return Reply::json(stored.toJson());
    });
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(tapShown(m_app->window(), u"rules-status-off"_s));
    QVERIFY(tapShown(m_app->window(), u"rules-origin-legal"_s));
    // The combination is empty by design: the only disabled rule is DG-04, and it is an employer
    // rule, not a legal one. Neither filter lets C-2 through, so both have to give way.
    QTRY_COMPARE(ids(section->visibleRules()), QStringList());
    QVERIFY(tapShown(m_app->window(), u"rules-new-custom"_s));
    QWidget *builder = shown(m_app->window(), u"custom-rule-builder"_s);
    QVERIFY(builder);
    QVERIFY(!findWidget(m_app->window(), u"rules-save-bar"_s)->isVisible());  // the builder takes the whole pane
    // Saves with whatever the builder starts with. As no name is typed, the message is checked by
    // its beginning and end only.
    QVERIFY(tapShown(builder, u"custom-save"_s));

    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"C-2"_s));
    // An enabled rule under "Aus" would hide: the status opens up, the origin joins the chosen ones.
    QCOMPARE(section->filters().status, RuleStatusFilter(RuleStatusFilter::All));
    QCOMPARE(section->filters().origins, (QList<RuleCategory>{RuleCategory::Legal, RuleCategory::Custom}));
    QTRY_VERIFY(ids(section->visibleRules()).contains(u"C-2"_s));
    QVERIFY(m_app->snackText().startsWith(u"C-2 „"_s) && m_app->snackText().endsWith(u"“ angelegt."_s));
    QVERIFY(shown(m_app->window(), u"rule-editor-C-2"_s));
}

void RulesSectionAppTest::anEmptyListAndTheReset()
{
    // Emptied before open(), so the section sees an empty rule set from its first load.
    m_backend->rules.clear();
    m_app->server().on("POST", kRules + u"/reset"_s, [this](const Request &) {
        m_backend->rules = sampleRules();
        return Reply::json(m_backend->list());
    });
    RulesSection *section = open();
    QVERIFY(section);
    QWidget *placeholder = shown(m_app->window(), u"rules-detail-content"_s);
    QVERIFY(placeholder && findByText(placeholder, u"Regel auswählen"_s));
    QWidget *empty = shown(m_app->window(), u"rules-empty"_s);
    QVERIFY(empty && findByText(empty, u"Keine Regel gefunden"_s));
    // The hint to change the filters belongs to a list emptied by filters. Here the rule set
    // itself is empty, and clearing filters would not help.
    QVERIFY(!findByText(empty, u"Ändere die Filter oder setze sie zurück."_s));

    QVERIFY(tapShown(m_app->window(), u"rules-reset"_s));
    QWidget *dialog = shown(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog && findByText(dialog, u"Regelwerk auf Standard zurücksetzen?"_s));
    // Opening the question must not reset anything yet; the request goes out on confirmation,
    // exactly once.
    QCOMPARE(m_app->server().count("POST", kRules + u"/reset"_s), 0);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QTRY_COMPARE(m_app->snackText(), u"Regelwerk auf Standard zurückgesetzt."_s);
    QCOMPARE(m_app->server().count("POST", kRules + u"/reset"_s), 1);
    QTRY_COMPARE(section->rules().size(), sampleRules().size());
    // Nothing was selected while the list was empty. With rules back, the wide layout selects the
    // first visible one by itself.
    QTRY_COMPARE(section->selectedRuleId(), std::optional<QString>(u"AZG-04"_s));
}

void RulesSectionAppTest::aFailedResetShowsTheError()
{
    m_app->server().on("POST", kRules + u"/reset"_s,
                       Reply::json(409, {{"code", "CONFLICT"}, {"message", "Gerade wird geprüft."}}));
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(toggleRow(u"DG-01"_s));
    QVERIFY(tapShown(m_app->window(), u"rules-reset"_s));
    QVERIFY(clickNamed(shown(m_app->window(), u"confirm-dialog"_s), u"confirm-dialog-confirm"_s));
    QTRY_COMPARE(m_app->snackText(), u"Gerade wird geprüft."_s);
    // The drafts went before the request, and stay gone.
    QVERIFY(section->dirtyIds().isEmpty());
    // The button must come back after the failure, or a second try would need a restart of the
    // section.
    QTRY_VERIFY(shownAs<QPushButton>(m_app->window(), u"rules-reset"_s)->isEnabled());
}

// Each row names a size and a way of leaving. The size also decides how the edit is made, as the
// narrow layout needs the rule's own page for it.
void RulesSectionAppTest::leavingWhileDirtyAsks_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("way");
    QTest::newRow("back button") << QSize(400, 700) << u"button"_s;
    QTest::newRow("Alt+Left") << QSize(1280, 820) << u"alt-left"_s;
    QTest::newRow("mouse back") << QSize(1280, 820) << u"mouse"_s;
    // The current destination chosen again goes back to its first page: it asks too.
    QTest::newRow("rail tab") << QSize(1280, 820) << u"branch"_s;
    QTest::newRow("bar tab") << QSize(400, 700) << u"branch"_s;
}

void RulesSectionAppTest::leavingWhileDirtyAsks()
{
    QFETCH(QSize, size);
    QFETCH(QString, way);
    m_app->signIn(orgAdmin());
    // Starts on "/admin" and pushes the rules on top, so there is a page to go back to. Opening
    // "/admin/rules" directly, as open() does, would leave that to the router.
    QVERIFY(m_app->start(u"/admin"_s, size));
    m_app->router().push(u"/admin/rules"_s);
    auto *section = shownAs<RulesSection>(m_app->window(), u"rules-section"_s);
    QVERIFY(section);
    QTRY_VERIFY(!section->rules().isEmpty());
    QVERIFY(m_app->settle());
    // Narrow rows have no switch: the rule's page has it.
    if (size.width() < 760) {
        QVERIFY(click(shown(m_app->window(), u"rule-row-DG-01"_s)));
        QVERIFY(tapShown(m_app->window(), u"rule-enabled-DG-01"_s));
        QTRY_VERIFY(!section->dirtyIds().isEmpty());
        // The rule's page lies over the section and would take the first step back for itself. It
        // is dismissed, and the draft has to survive that, so that the next step back really
        // leaves the section.
        for (DetailPage *open : detailPagesOver(detailHostOf(section)))
            open->dismiss();
        QTRY_VERIFY(detailPagesOver(detailHostOf(section)).isEmpty());
    } else {
        QVERIFY(toggleRow(u"DG-01"_s));
    }
    QTRY_VERIFY(!section->dirtyIds().isEmpty());

    // Used twice, for the refused and for the confirmed attempt, so both take the same way out.
    const auto goBack = [&] {
        if (way == u"button"_s)
            return tapShown(m_app->window(), u"admin-back"_s);
        if (way == u"branch"_s)
            return tapShown(m_app->window(), u"nav-/admin"_s);
        // Key events go to the widget with the focus, as they would for a user; the window stands
        // in when nothing has it.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_app->window();
        if (way == u"alt-left"_s)
            QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(shown(m_app->window(), u"rules-title"_s), Qt::BackButton);
        return true;
    };
    QVERIFY(goBack());
    QWidget *dialog = shown(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog && findByText(dialog, u"Änderungen verwerfen?"_s));
    QVERIFY(clickNamed(dialog, u"confirm-dialog-cancel"_s));
    QVERIFY(waitForWidgetGone(m_app->window(), u"confirm-dialog"_s));
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->location(), u"/admin/rules"_s);
    QVERIFY(!section->dirtyIds().isEmpty());

    // Cancelling must not wear out the question: the same step asks again, and only confirming
    // leaves.
    QVERIFY(goBack());
    dialog = shown(m_app->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QTRY_COMPARE(m_app->location(), u"/admin"_s);
    QTRY_VERIFY(!m_app->scope().read(adminLeaveGuardProvider)->hasUnsavedChanges());
    // Confirming discards the edit. Leaving must not save it on the way out.
    QCOMPARE(puts(m_app->server()).size(), 0);
}

void RulesSectionAppTest::theNarrowPageClosesWhenItsRuleVanishes()
{
    RulesSection *section = open(QSize(400, 700));
    QVERIFY(section);
    QVERIFY(!section->isWide());
    QVERIFY(!section->selectedRuleId());  // narrow never selects by itself
    QVERIFY(click(shown(m_app->window(), u"rule-row-C-1"_s)));
    QTRY_VERIFY(section->isPageOpen());
    QWidget *title = shown(m_app->window(), u"detail-page-title"_s);
    QVERIFY(title && findByText(title->parentWidget(), u"Regel C-1"_s));
    QVERIFY(shown(m_app->window(), u"rule-editor-C-1"_s));

    // Deleted elsewhere: the next list lacks it.
    m_backend->rules.removeLast();
    // The reload is what brings the news: the page is closed because the next rule set lacks C-1,
    // not because of anything done on the page.
    m_app->scope().invalidate(rulesProvider(3));
    QTRY_VERIFY(!section->isPageOpen());
    QTRY_VERIFY(detailPagesOver(detailHostOf(section)).isEmpty());
    QVERIFY(shown(m_app->window(), u"rules-narrow"_s));
}

// Moves one open builder from the pane to a page and back, then closes it in two ways. In between,
// the typed name must survive both changes of width.
void RulesSectionAppTest::theCustomRuleBuilderFitsAndOutlivesAWidthChange()
{
    RulesSection *section = open();
    QVERIFY(section);
    QVERIFY(tapShown(m_app->window(), u"rules-new-custom"_s));
    auto *name = shownAs<QLineEdit>(m_app->window(), u"custom-name"_s);
    QVERIFY(name);
    QVERIFY(typeInto(name, u"Meine Regel"_s));
    // The QPointer serves as proof of identity: if the builder were rebuilt on a width change it
    // would turn null, so a visible builder behind it is the same widget moved elsewhere.
    QPointer<QWidget> builder = shown(m_app->window(), u"custom-rule-builder"_s);
    QVERIFY(builder);

    // Narrowed: the same rule with what was typed, on a page of its own that scrolls.
    m_app->window()->resize(400, 700);
    QTRY_VERIFY(!section->isWide());
    QTRY_VERIFY(builder && builder->isVisible());
    QTRY_VERIFY(!detailPagesOver(detailHostOf(section)).isEmpty());
    QCOMPARE(shownAs<QLineEdit>(m_app->window(), u"custom-name"_s)->text(), u"Meine Regel"_s);
    // Climbs from the builder to the enclosing scroll area. A scroll area's content hangs below
    // its viewport, so the search begins two levels up and goes on until the cast succeeds or the
    // parents run out.
    auto *scroll = builder->parentWidget() ? builder->parentWidget()->parentWidget() : nullptr;
    while (scroll && !qobject_cast<QScrollArea *>(scroll))
        scroll = scroll->parentWidget();
    QVERIFY(scroll);
    // Nothing squashed: every part has at least the height it asks for, and the fields are as wide as the page.
    for (const QString &part : {u"custom-title"_s, u"custom-intro"_s, u"custom-name"_s, u"custom-source"_s}) {
        QWidget *w = findWidget(builder, part);
        QVERIFY2(w, qPrintable(part));
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(part));
    }
    QWidget *title = findWidget(builder, u"custom-title"_s);
    QWidget *intro = findWidget(builder, u"custom-intro"_s);
    // Both positions are mapped into the builder, because the two labels may have different
    // parents. The intro has to start at or below the lower edge of the title, so the texts cannot
    // overlap.
    QVERIFY(intro->mapTo(builder, QPoint(0, 0)).y() >= title->mapTo(builder, QPoint(0, title->height())).y());
    QVERIFY(findWidget(builder, u"custom-name"_s)->width() >= builder->width() / 2);

    // Widened again: the pane shows it, still with the name.
    m_app->window()->resize(1280, 820);
    QTRY_VERIFY(section->isWide());
    QTRY_VERIFY(detailPagesOver(detailHostOf(section)).isEmpty());
    QTRY_VERIFY(builder && builder->isVisible());
    QCOMPARE(shownAs<QLineEdit>(m_app->window(), u"custom-name"_s)->text(), u"Meine Regel"_s);
    // "Abbrechen" closes it for good.
    QVERIFY(tapShown(m_app->window(), u"custom-cancel"_s));
    // The pointer turns null when the widget is destroyed, so this asks for more than hiding.
    QTRY_VERIFY(!builder);

    // Narrow, the page's back button closes it too.
    m_app->window()->resize(400, 700);
    QTRY_VERIFY(!section->isWide());
    QVERIFY(tapShown(m_app->window(), u"rules-new-custom"_s));
    // The assignment is intended: it stores the newly made builder and tests it in one step, as
    // the old pointer is null by now.
    QTRY_VERIFY(builder = shown(m_app->window(), u"custom-rule-builder"_s));
    for (DetailPage *open : detailPagesOver(detailHostOf(section)))
        open->dismiss();
    QTRY_VERIFY(!builder);
}

void RulesSectionAppTest::tabFollowsTheReadingOrder()
{
    RulesSection *section = open();
    QVERIFY(section);
    QWidget *window = m_app->window();
    QVERIFY(shown(window, u"rule-editor-AZG-04"_s));
    QVERIFY(toggleRow(u"DG-01"_s));  // a row made again, and a save bar that takes the focus
    // Tab passes over disabled widgets, so the save button has to be enabled before it can be a
    // stop on the way.
    QTRY_VERIFY(shownAs<QPushButton>(window, u"rules-save"_s)->isEnabled());
    // The editor and the rows are made after the filters and the save bar: Tab still reads top down, list first.
    const auto next = [](QWidget *from) {
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    QWidget *search = shown(window, u"rules-search"_s);
    QVERIFY(search);
    QCOMPARE(next(search)->objectName(), u"rules-status-active"_s);
    // Each row, then its switch; after the last one the editor.
    QWidget *lastRow = shown(window, u"rule-row-C-1"_s);
    QVERIFY(lastRow);
    QCOMPARE(next(lastRow)->objectName(), u"rule-row-enabled-C-1"_s);
    QWidget *after = next(shown(window, u"rule-row-enabled-C-1"_s));
    QVERIFY(after && after->objectName() != u"rules-discard"_s);
    QVERIFY2(shown(window, u"rules-detail-content"_s)->isAncestorOf(after), qPrintable(after->objectName()));
    QWidget *editorSwitch = shown(window, u"rule-enabled-AZG-04"_s);
    QVERIFY(editorSwitch);
    QWidget *step = editorSwitch;
    // Walks on from the editor's switch until the save button turns up. The limit of 20 steps ends
    // the loop if Tab runs in a circle that never gets there, and no step may fall back into the
    // list.
    for (int i = 0; i < 20 && step && step->objectName() != u"rules-save"_s; ++i) {
        step = next(step);
        QVERIFY2(!step || !step->objectName().startsWith(u"rule-row"_s), qPrintable(step->objectName()));
    }
    QVERIFY(step && step->objectName() == u"rules-save"_s);
    // The switch of a row made again keeps its place between its neighbours.
    QWidget *rebuilt = shown(window, u"rule-row-enabled-DG-01"_s);
    QVERIFY(rebuilt);
    QCOMPARE(next(rebuilt)->objectName(), u"rule-row-DG-02"_s);
}

// The summary counts each chosen origin, "changed only" and a real search as a further filter; the
// status is named separately. The button leaves the search out because it counts what the sheet
// offers. Two origins plus changed-only plus "AZG" therefore give 4 in the summary and 3 on the
// button.
void RulesSectionAppTest::filters_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("origins");
    QTest::addColumn<bool>("changedOnly");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("resetShown");

    // Everything except DG-04, in rule set order; this is what the default status shows.
    const QStringList active{u"AZG-04"_s, u"AZG-07"_s, u"DG-01"_s, u"DG-02"_s, u"DG-03"_s, u"C-1"_s};
    QTest::newRow("nothing chosen") << u"active"_s << QStringList() << false << QString() << active
                                    << u"6 von 7 Regeln · nur aktive"_s << u"Filter"_s << false;
    QTest::newRow("off alone") << u"off"_s << QStringList() << false << QString() << QStringList{u"DG-04"_s}
                               << u"1 von 7 Regeln · nur ausgeschaltete"_s << u"Filter"_s << true;
    // Switched off deviates from the catalogue as well.
    QTest::newRow("two origins and changed-only")
        << u"all"_s << QStringList{u"legal"_s, u"employer"_s} << true << QString() << QStringList{u"DG-04"_s}
        << u"1 von 7 Regeln · alle · 3 weitere Filter"_s << u"Filter · 3"_s << true;
    // Empty because the conditions add up: "AZG" matches the two legal rules, but neither deviates
    // from the catalogue, and DG-04, which does, does not match the search.
    QTest::newRow("with a search that makes four")
        << u"all"_s << QStringList{u"legal"_s, u"employer"_s} << true << u"AZG"_s << QStringList()
        << u"0 von 7 Regeln · alle · 4 weitere Filter"_s << u"Filter · 3"_s << true;
    // Blanks count neither as a filter nor in the summary, yet the reset is offered, since the
    // field still holds text that can be cleared.
    QTest::newRow("a search of blanks") << u"active"_s << QStringList() << false << u"   "_s << active
                                        << u"6 von 7 Regeln · nur aktive"_s << u"Filter"_s << true;
    QTest::newRow("part of a source in another case")
        << u"active"_s << QStringList() << false << u"§ 12 azg"_s << QStringList{u"AZG-04"_s}
        << u"1 von 7 Regeln · nur aktive · 1 weiterer Filter"_s << u"Filter"_s << true;
    QTest::newRow("one origin") << u"active"_s << QStringList{u"legal"_s} << false << QString()
                                << QStringList{u"AZG-04"_s, u"AZG-07"_s}
                                << u"2 von 7 Regeln · nur aktive · 1 weiterer Filter"_s << u"Filter · 1"_s << true;
}

void RulesSectionAppTest::filters()
{
    QFETCH(QString, status);
    QFETCH(QStringList, origins);
    QFETCH(bool, changedOnly);
    QFETCH(QString, search);
    QFETCH(QStringList, visible);
    QFETCH(QString, summary);
    QFETCH(QString, button);
    QFETCH(bool, resetShown);
    // The narrow layout is the one with the filter button, the sheet and the search toggle that
    // this test goes through.
    RulesSection *section = open(QSize(400, 700));
    QVERIFY(section);
    QWidget *window = m_app->window();
    // "Aktiv" is the status after opening, so it needs no tap.
    if (status != u"active"_s)
        QVERIFY(tapShown(window, u"rules-status-"_s + status));
    if (!origins.isEmpty() || changedOnly) {
        QVERIFY(tapShown(window, u"rules-filter-button"_s));
        QWidget *sheet = shown(window, u"rules-filter-sheet"_s);
        QVERIFY(sheet);
        for (const QString &origin : origins)
            QVERIFY(tapShown(sheet, u"rules-origin-"_s + origin));
        if (changedOnly)
            QVERIFY(tapShown(sheet, u"rules-sheet-changed-only"_s));
        QVERIFY(tapShown(sheet, u"rules-sheet-apply"_s));
        QVERIFY(waitForWidgetGone(window, u"rules-filter-sheet"_s));
    }
    if (!search.isEmpty()) {
        QVERIFY(tapShown(window, u"rules-search-toggle"_s));
        QVERIFY(typeInto(shown(window, u"rules-search"_s), search));
    }
    QTRY_COMPARE(ids(section->visibleRules()), visible);
    QTRY_COMPARE(shownAs<QLabel>(window, u"rules-summary"_s)->text(), summary);
    QCOMPARE(shownAs<QPushButton>(window, u"rules-filter-button"_s)->text(), button);
    // Looked up with findWidget because the button is meant to be hidden in one of the rows.
    // isVisibleTo() asks about its own state below the section.
    QCOMPARE(findWidget(window, u"rules-reset-filters"_s)->isVisibleTo(section), resetShown);
    // Blanks filter nothing, yet the field stays open with what was typed.
    if (!search.isEmpty())
        QCOMPARE(shownAs<QLineEdit>(window, u"rules-search"_s)->text(), search);
    if (visible.isEmpty()) {
        QWidget *empty = shown(window, u"rules-empty"_s);
        QVERIFY(empty && findByText(empty, u"Ändere die Filter oder setze sie zurück."_s));
    }
    if (resetShown) {
        QVERIFY(tapShown(window, u"rules-reset-filters"_s));
        // A reset returns the status to "Aktiv" and not to "Alle", and clears origins,
        // changed-only and search along with it.
        QTRY_COMPARE(section->filters().status, RuleStatusFilter(RuleStatusFilter::Active));
        QVERIFY(section->searchText().isEmpty());
        QVERIFY(section->filters().origins.isEmpty() && !section->filters().changedOnly);
    }
}

void RulesSectionAppTest::theOriginCountIgnoresTheChosenOrigins()
{
    RulesSection *section = open();
    QVERIFY(section);
    QWidget *window = m_app->window();
    // No rule of that origin, no chip.
    QVERIFY(!findWidget(window, u"rules-origin-recommendation"_s)->isVisibleTo(section));
    // The employer chip must keep its 3 (DG-01 to DG-03) although the list now holds legal rules
    // alone. It tells what choosing it would add.
    QVERIFY(tapShown(window, u"rules-origin-legal"_s));
    QTRY_COMPARE(ids(section->visibleRules()), (QStringList{u"AZG-04"_s, u"AZG-07"_s}));
    // Three active employer rules: counted by status and the rest, not by the chosen origin.
    QCOMPARE(shownAs<ChoiceChip>(window, u"rules-origin-employer"_s)->text(), u"Dienstgeber 3"_s);
    QCOMPARE(shownAs<ChoiceChip>(window, u"rules-origin-legal"_s)->text(), u"Gesetz 2"_s);
    // Nor by the search; the status counts ignore every other filter.
    QVERIFY(typeInto(shown(window, u"rules-search"_s), u"AZG-04"_s));
    QTRY_COMPARE(ids(section->visibleRules()), QStringList{u"AZG-04"_s});
    QCOMPARE(shownAs<ChoiceChip>(window, u"rules-origin-employer"_s)->text(), u"Dienstgeber 3"_s);
    QCOMPARE(shownAs<QAbstractButton>(window, u"rules-status-off"_s)->text(), u"Aus 1"_s);
    QCOMPARE(shownAs<QAbstractButton>(window, u"rules-status-all"_s)->text(), u"Alle 7"_s);
    // With "Aus" the count drops to 1, for DG-04. The status does enter the origin counts, while
    // the search "AZG-04", still in place, does not.
    QVERIFY(tapShown(window, u"rules-status-off"_s));
    QTRY_COMPARE(shownAs<ChoiceChip>(window, u"rules-origin-employer"_s)->text(), u"Dienstgeber 1"_s);
}

void RulesSectionAppTest::theSheetResetKeepsStatusAndSearch()
{
    RulesSection *section = open(QSize(400, 700));
    QVERIFY(section);
    QWidget *window = m_app->window();
    QVERIFY(tapShown(window, u"rules-status-all"_s));
    QVERIFY(tapShown(window, u"rules-search-toggle"_s));
    QVERIFY(typeInto(shown(window, u"rules-search"_s), u"DG"_s));
    QVERIFY(tapShown(window, u"rules-filter-button"_s));
    QWidget *sheet = shown(window, u"rules-filter-sheet"_s);
    QVERIFY(sheet);
    QVERIFY(tapShown(sheet, u"rules-origin-employer"_s));
    // All four employer rules are warnings and the status is "Alle", so DG-04 counts too and the
    // sheet offers 4. The button shows 2 for one origin and one level; the search "DG" is not part
    // of it.
    QVERIFY(tapShown(sheet, u"rules-level-warning"_s));
    // The sheet counts without the exception for edited rules, and the list behind follows at once.
    QTRY_COMPARE(shownAs<QPushButton>(sheet, u"rules-sheet-apply"_s)->text(), u"4 Regeln anzeigen"_s);
    QTRY_COMPARE(shownAs<QPushButton>(window, u"rules-filter-button"_s)->text(), u"Filter · 2"_s);
    // This reset covers what the sheet itself offers. Status and search are set outside it and
    // stay, unlike with the "rules-reset-filters" button, which clears them as well.
    QVERIFY(tapShown(sheet, u"rules-sheet-reset"_s));
    QTRY_VERIFY(section->filters().origins.isEmpty() && section->filters().levels.isEmpty());
    QCOMPARE(section->filters().status, RuleStatusFilter(RuleStatusFilter::All));
    QCOMPARE(section->searchText(), u"DG"_s);
    QVERIFY(!shownAs<ChoiceChip>(sheet, u"rules-origin-employer"_s)->isChecked());
}

void RulesSectionAppTest::accrualRulesOpenOnTheirTab()
{
    // open() cannot be used here: it waits for the rules section, which does not exist while the
    // other tab is showing.
    QVERIFY(m_app->start(u"/admin/accrual-rules"_s, QSize(1280, 820)));
    auto *book = shownAs<RuleBookSection>(m_app->window(), u"rule-book-section"_s);
    QVERIFY(book);
    QCOMPARE(book->currentTab(), RuleBookTab(RuleBookTab::Accruals));
    QCOMPARE(book->tabBar()->selected().toInt(), int(RuleBookTab::Accruals));
    QVERIFY(shown(book, u"accrual-rules-section"_s));
    // The check rules are made only when their tab is first shown.
    QVERIFY(!book->view(RuleBookTab::Rules));
    // Confirms it from the server's side: the rule set has not been requested while its tab was
    // unopened.
    QCOMPARE(m_app->server().count("GET", kRules), 0);
    QVERIFY(tapShown(book, u"rule-book-tab-pruefregeln"_s));
    QVERIFY(shownAs<RulesSection>(book, u"rules-section"_s));
}

void RulesSectionAppTest::aTabSwitchKeepsTheDrafts()
{
    RulesSection *section = open();
    QVERIFY(section);
    auto *book = shownAs<RuleBookSection>(m_app->window(), u"rule-book-section"_s);
    QVERIFY(book && book->currentTab() == RuleBookTab::Rules);
    // "Alle" differs from the default status, so finding it again after the switch shows that the
    // filters were kept and not set up afresh.
    QVERIFY(tapShown(m_app->window(), u"rules-status-all"_s));
    QVERIFY(toggleRow(u"DG-02"_s));
    QTRY_VERIFY(section->wantsKeepAlive());
    // If the section were destroyed on the tab switch and built again, this pointer would be null
    // and the comparison with the shown section would fail.
    const QPointer<RulesSection> kept(section);

    QVERIFY(tapShown(book, u"rule-book-tab-gutschriften"_s));
    QVERIFY(shown(book, u"accrual-rules-section"_s));
    QVERIFY(tapShown(book, u"rule-book-tab-pruefregeln"_s));
    QVERIFY(shownAs<RulesSection>(book, u"rules-section"_s) == kept.data());
    QCOMPARE(kept->dirtyIds(), QStringList{u"DG-02"_s});
    QCOMPARE(kept->filters().status, RuleStatusFilter(RuleStatusFilter::All));
    QCOMPARE(saveState(), u"1 ungespeicherte Änderung (DG-02)"_s);
}

VELMORANTHIX_TEST_MAIN(RulesSectionAppTest)

} // namespace rules_section_app_test
#include "rules_section_app_test.moc"
