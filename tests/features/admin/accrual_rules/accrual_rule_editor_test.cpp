// The accrual rule editor against the loopback server: its two layouts, the
// first preview and its debounce, stale answers, when messages show, the
// conditions section on a server message, closing, and duplicating; the
// account and shift-type choices, the station of the preview, the window's
// description and the conditions' summary.

#include "core/auth/session_providers.h"
#include "core/models/json_utils.h"
#include "core/session/session_controller.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "features/admin/accrual_rules/accrual_preview_card.h"
#include "features/admin/accrual_rules/accrual_rule_editor.h"
#include "features/admin/accrual_rules/account_type_rules_block.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "../station_accounts_env.h"
#include "support/accessibility_probe.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace accrual_rule_editor_test {

using namespace Qt::StringLiterals;
using namespace station_accounts_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The organisation number 3 must match the one that openInto() hands to the editor, or the
// requests would miss the prepared answers.
const QString kPreviewPath = u"/api/organizations/3/accrual-rules/preview"_s;
// This path is the start of the preview's path. The tests count the two apart, so "nothing was
// saved" can be checked although previews have been posted.
const QString kRulesPath = u"/api/organizations/3/accrual-rules"_s;

// The summary is what tells one answer from another on screen; "alt" and "neu" in the tests mark
// the older and the newer. The lists stay empty because no test here looks at them.
Json previewJson(const QString &summary)
{
    return Json{{"summary", summary.toStdString()}, {"examples", Json::array()}, {"month", "2025-03"},
                {"warnings", Json::array()}};
}

// Inactive and with a position, so that a duplicate has something to reset. The code "ZZ" has no
// effect while the rule goes by category; tests that switch the trigger to shift types use it as a
// code that no shift type of the station stands behind.
AccrualRuleDto storedRule()
{
    return AccrualRuleDto::fromJson(Json::parse(
        R"({"id":41,"name":"Nachtgutschrift","accountTypeId":1,"active":false,"sortOrder":2,
            "categories":["NIGHT"],"amountValue":120,"shiftTypeCodes":["ZZ"]})"));
}

ShiftTypeDto shiftType(const QString &code, const QString &name, ShiftCategory category, bool active = true)
{
    ShiftTypeDto type;
    // The first character's code serves as the id, "N" giving 78 for instance. That is unique as
    // long as no two types start with the same letter.
    type.id = code.front().unicode();
    // Has to be the station that sessionAt() selects, since the editor asks for that station's
    // types.
    type.stationId = 7;
    type.code = code;
    type.name = name;
    type.category = category;
    type.color = u"#3F51B5"_s;
    type.active = active;
    return type;
}

// The station's types in the server's order: two that the chips offer, one
// inactive and one absence that they leave out.
Json stationShiftTypes()
{
    // The order N, F, K, T is not alphabetical, so a list that the client had sorted could be told
    // from one kept as the server sent it.
    Json array = Json::array();
    for (const ShiftTypeDto &type : {shiftType(u"N"_s, u"Nacht"_s, ShiftCategory::Night),
                                     shiftType(u"F"_s, u"Früh alt"_s, ShiftCategory::Day, false),
                                     shiftType(u"K"_s, u"Krank"_s, ShiftCategory::Absence),
                                     shiftType(u"T"_s, u"Tag"_s, ShiftCategory::Day)})
        array.push_back(type.toJson());
    return array;
}

// A user of organisation 3 with station 7 selected.
Session sessionAt(OrgRole orgRole, std::optional<StationRole> stationRole)
{
    // Only the two roles vary between callers. A station role of nullopt stands for a user who has
    // the station selected without holding a role there.
    Session session;
    session.user.id = 5;
    MeOrganization organization;
    organization.organizationId = 3;
    organization.organizationName = u"Klinikum"_s;
    organization.role = orgRole;
    organization.status = MembershipStatus::Active;
    session.organization = organization;
    session.station = StationChoice{7, u"Interne 3"_s, stationRole};
    return session;
}

using DraftEdit = std::function<void(AccrualRuleDraft &)>;

// Closing without saving also ends with an empty saved, so done is needed to tell a closed editor
// from one that is still open.
struct Outcome {
    bool done = false;
    std::optional<AccrualRuleDto> saved;
};

// The outcome is passed by value: the coroutine's frame keeps its own share and can write to it
// long after open() has returned. The context and the scope are held by pointer and reference only
// and must outlive the editor.
QCoro::Task<void> openInto(QWidget *context, ProviderScope &scope, AccrualEditorOptions options,
                           std::shared_ptr<Outcome> outcome)
{
    outcome->saved = co_await showAccrualRuleEditor(context, scope, 3, std::move(options));
    // Set last, so whoever waits for done can read saved straight away.
    outcome->done = true;
}

} // namespace

class AccrualRuleEditorTest final : public QObject {
    Q_OBJECT

private slots:
    // The timings are shared by all tests of this class. A test that needs another debounce has to
    // put the old value back.
    void initTestCase()
    {
        StationAccountsEnv::prepareLook();
        // Short enough to keep the tests quick, yet long enough for several simulated key presses
        // to fall within one pause.
        accrualEditorTimings().previewDebounceMs = 60;
    }

    // Each test, and each data row, gets a fresh environment, so request counts start at zero. The
    // answers prepared here are defaults that a test can replace before it opens the editor.
    void init()
    {
        m_env = std::make_unique<StationAccountsEnv>();
        // One active and one inactive account type; accountChoice() depends on that difference.
        m_env->server().on("GET", u"/api/organizations/3/account-types"_s,
                           Reply::json(typesJson({accountType(1, u"Nachtgutstunden"_s), accountType(2, u"Alt"_s, false)})));
        m_env->server().on("POST", kPreviewPath, Reply::json(previewJson(u"+2:00 h je Nachtdienst"_s)));
    }

    void cleanup() { m_env.reset(); }

    // The two widths lie on either side of the limit: 900 is the first that gets the dialog.
    void layoutFollowsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("899: full-window page") << 899 << false;
        QTest::newRow("900: dialog") << 900 << true;
    }
    void layoutFollowsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // The size is set before opening, because the form is checked as it was chosen for the
        // window at that moment.
        m_env->window()->resize(width, 820);
        open({.accountTypeId = 1});
        // value(0) returns a null pointer for an empty list, so a missing overlay fails the check
        // below instead of reading out of range.
        auto *overlay = ModalOverlay::openOverlays(m_env->window()).value(0);
        QVERIFY(overlay);
        QCOMPARE(overlay->form(), wide ? ModalOverlay::Form::Dialog : ModalOverlay::Form::Page);
        // Only the dialog has a cancel button; the page makes do without one.
        QCOMPARE(findWidget(editor(), u"accrual-cancel"_s) != nullptr, wide);
        auto *scroll = findWidget<QScrollArea>(editor(), u"accrual-editor-scroll"_s);
        auto *card = findWidget(editor(), u"accrual-preview"_s);
        QVERIFY(scroll && card);
        // On the page the preview card scrolls along with the form. In the dialog it stands
        // outside the scrolled part and stays in view.
        QCOMPARE(scroll->widget()->isAncestorOf(card), !wide);
    }

    // A new rule with an account is complete enough for a preview, so the request goes out without
    // any input. The name is still empty then, which a preview does not mind.
    void newRuleFromATypeAsksAtOnce()
    {
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        const Json body = m_env->server().last("POST", kPreviewPath)->json();
        const Json &rule = body.at("rule");
        QCOMPARE(rule.at("accountTypeId"), Json(1));
        QCOMPARE(rule.at("categories"), Json::array({"NIGHT"}));
        QCOMPARE(rule.at("amountMode"), Json("PER_SHIFT"));
        // The field shows "2:00" while the request carries minutes, 2 × 60 = 120.
        QCOMPARE(rule.at("amountValue"), Json(120));
        QCOMPARE(rule.at("validFrom"), Json("2025-03-01"));
        // A rule that isn't stored yet has no id to name. Leaving the key out and sending null are
        // both accepted.
        QVERIFY(!body.contains("ruleId") || body.at("ruleId").is_null());
        QVERIFY(waitForText(editor(), u"+2:00 h je Nachtdienst"_s));
        QCOMPARE(findWidget<QAbstractButton>(editor(), u"accrual-category-NIGHT"_s)->isChecked(), true);
        QCOMPARE(findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s)->text(), u"2:00"_s);
    }

    // Without an account the draft fails even the preview's lighter check, so the card shows the
    // reason in place of a result.
    void withoutATypeNothingIsSent()
    {
        open({});
        // The message consists of a fixed beginning and the validation text for the account. The
        // missing name is not mentioned, since the preview leaves that check out.
        QVERIFY(waitUntil([&] {
            auto *message = findWidget<QLabel>(editor(), u"accrual-preview-error"_s);
            return message && message->text() == u"Vorschau nach vollständiger Eingabe – Bitte ein Konto wählen."_s;
        }));
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 0);
    }

    // Each key press changes the draft and starts the pause again, so typing four characters must
    // lead to one further request, not four.
    void typingWithinTheDebounceSendsOnce()
    {
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        // The old text is selected first so that typing replaces it instead of adding to "2:00".
        amount->selectAll();
        QVERIFY(typeInto(amount, u"1:45"_s));
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 2; }));
        // The request has the finished text, 1:45 = 105 minutes, and not one of the steps on the
        // way there.
        QCOMPARE(m_env->server().last("POST", kPreviewPath)->json().at("rule").at("amountValue"), Json(105));
        // Waiting for the answer before counting again gives a surplus request the time to turn
        // up.
        QVERIFY(waitUntil([&] { return !editor()->state().previewLoading; }));
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 2);
    }

    // Two requests overlap and the older one is answered last. What counts is the order of asking,
    // not the order in which the answers come in.
    void aStaleAnswerIsIgnored()
    {
        // The first answer takes 600 ms and the second comes at once, which turns their order
        // around.
        m_env->server().onSequence("POST", kPreviewPath,
                                   {Reply::json(previewJson(u"alt"_s)).delayed(600), Reply::json(previewJson(u"neu"_s))});
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        amount->selectAll();
        QVERIFY(typeInto(amount, u"1:30"_s));
        QVERIFY(waitForText(editor(), u"neu"_s));
        // The first answer comes late and must not replace the newer one.
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 2; }));
        QVERIFY(waitUntil([&] { return !editor()->state().previewLoading; }));
        // The wait of 900 ms is longer than the first answer's delay, so the late answer has come
        // in by the time this gives up.
        QVERIFY(!waitForText(editor(), u"alt"_s, 900));
        QCOMPARE(findWidget<QLabel>(editor(), u"accrual-preview-summary"_s)->text(), u"neu"_s);
    }

    // Input made incomplete while a preview runs: that answer is for input
    // that is gone and neither replaces the preview nor clears the message.
    void anAnswerForInputThatIsGoneIsIgnored()
    {
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        // The first preview has to be finished before the prepared answer is replaced; the test
        // needs a result on screen that the late one could overwrite.
        QVERIFY(waitUntil([&] { return !editor()->state().previewLoading; }));
        // The delay leaves time to clear the amount while this request is still under way.
        m_env->server().on("POST", kPreviewPath, Reply::json(previewJson(u"alt"_s)).delayed(500));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        amount->selectAll();
        QVERIFY(typeInto(amount, u"3:00"_s));
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 2; }));
        amount->selectAll();
        // The empty amount makes the draft incomplete. No newer request follows that could
        // supersede the running one, so the edit itself has to make its answer void.
        QTest::keyClick(amount, Qt::Key_Backspace);
        const QString incomplete = u"Vorschau nach vollständiger Eingabe – Gutschrift muss größer als 0:00 h sein."_s;
        const auto message = [&] {
            auto *label = findWidget<QLabel>(editor(), u"accrual-preview-error"_s);
            return label ? label->text() : QString();
        };
        QVERIFY(waitUntil([&] { return message() == incomplete; }));
        // Waits for 1000 ms, twice the answer's delay, so that it has certainly had its chance to
        // appear.
        QVERIFY(!waitForText(editor(), u"alt"_s, 1000));
        QCOMPARE(message(), incomplete);
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 2);
    }

    // An edit retires the answer under way at once, not only when the next
    // request starts: the answer that comes in within the debounce, before
    // the next request goes out, is for the input before the edit.
    void anAnswerWithinTheDebounceAfterAnEditIsIgnored_data()
    {
        QTest::addColumn<QString>("typed");  // into the amount; empty clears it
        QTest::addColumn<int>("requests");   // once the debounce has run
        QTest::addColumn<QString>("shown");  // the summary or the message at the end
        // A complete edit leads to a second request and its summary; an incomplete one stays at a
        // single request and ends with the message.
        QTest::newRow("complete edit") << u"1:30"_s << 2 << u"neu"_s;
        QTest::newRow("incomplete edit")
            << QString() << 1 << u"Vorschau nach vollständiger Eingabe – Gutschrift muss größer als 0:00 h sein."_s;
    }
    void anAnswerWithinTheDebounceAfterAnEditIsIgnored()
    {
        QFETCH(QString, typed);
        QFETCH(int, requests);
        QFETCH(QString, shown);
        // The long pause opens a gap: the first answer needs 150 ms, the next request goes out
        // only after 1500 ms. std::exchange() returns the usual value for restoring it later.
        const int debounce = std::exchange(accrualEditorTimings().previewDebounceMs, 1500);
        // A failing QVERIFY returns from the function early, so the value is restored by a guard
        // and not by a last line that might be skipped.
        const auto restore = qScopeGuard([debounce] { accrualEditorTimings().previewDebounceMs = debounce; });
        m_env->server().onSequence("POST", kPreviewPath,
                                   {Reply::json(previewJson(u"alt"_s)).delayed(150), Reply::json(previewJson(u"neu"_s))});
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        amount->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(amount, Qt::Key_Backspace);
        else
            QVERIFY(typeInto(amount, typed));
        // The first answer is in while the debounce still runs.
        QVERIFY(settle(scope()));
        // Still one request: the answer came in within the pause, before anything newer was asked.
        // Without this check the test could pass for the wrong reason.
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 1);
        // The state is checked as well as the text, because an answer could be stored without
        // being shown yet.
        QVERIFY(!editor()->state().preview);
        QVERIFY(!findByText(editor(), u"alt"_s));
        // The limit must exceed the pause of 1500 ms, after which the second request or the
        // message first appears.
        QVERIFY(waitForText(editor(), shown, 5000));
        QCOMPARE(m_env->server().count("POST", kPreviewPath), requests);
        QVERIFY(!findByText(editor(), u"alt"_s));
    }

    // The name plays no part in the preview's validation, so clearing it still leads to a request.
    // The amount does, so clearing it leads to a message and no request.
    void clearingTheNameKeepsThePreviewClearingTheAmountStopsIt()
    {
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        auto *name = findWidget<QLineEdit>(editor(), u"accrual-name"_s);
        QVERIFY(typeInto(name, u"X"_s));
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        // Typing the letter and deleting it fall within one pause and therefore add a single
        // request to the first.
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 2; }));
        // Its answer is in before the amount changes: a later one would be for input that is gone.
        QVERIFY(waitUntil([&] { return !editor()->state().previewLoading && findWidget(editor(), u"accrual-preview-summary"_s); }));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Backspace);
        QVERIFY(waitUntil([&] {
            auto *message = findWidget<QLabel>(editor(), u"accrual-preview-error"_s);
            return message
                   && message->text() == u"Vorschau nach vollständiger Eingabe – Gutschrift muss größer als 0:00 h sein."_s;
        }));
        // The count has not moved since the name was changed: the incomplete amount was held back
        // before it reached the server.
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 2);
        // The last preview stays under the message.
        QVERIFY(findWidget(editor(), u"accrual-preview-summary"_s));
    }

    // A new form should not greet the user with messages. They are held back until a save is
    // tried, although the draft lacks its name from the start.
    void localMessagesOnlyAfterTheFirstSave()
    {
        // The name is left empty on purpose; with the account given, it is the only input that
        // blocks saving.
        open({.accountTypeId = 1});
        auto *banner = findWidget<NoticeBox>(editor(), u"accrual-error"_s);
        QVERIFY(banner->isHidden());
        QVERIFY(findWidget(editor(), u"accrual-name"_s));
        QVERIFY(!findByText(editor(), u"Bitte einen Namen eingeben."_s));
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitForText(editor(), u"Bitte einen Namen eingeben."_s));
        QVERIFY(!banner->isHidden());
        QCOMPARE(banner->message(), u"Bitte die markierten Eingaben prüfen."_s);
        // Local validation stops the save before a request is made.
        QCOMPARE(m_env->server().count("POST", kRulesPath), 0);
        // From now on they follow every change.
        QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"Nacht"_s));
        // The label may be removed or merely hidden once the name is there; either is accepted.
        QVERIFY(waitUntil([&] {
            QWidget *message = findByText(editor(), u"Bitte einen Namen eingeben."_s);
            return !message || !message->isVisible();
        }));
    }

    // A message on a field in a folded section would go unnoticed, so a server message on the
    // weekdays has to unfold the conditions by itself.
    void serverMessageOnWeekdaysOpensTheConditions()
    {
        // The draft passes the local checks, so the request does go out and only the server
        // objects.
        m_env->server().on("POST", kRulesPath,
                           Reply::json(400, {{"code", "VALIDATION_ERROR"},
                                             {"message", "Bitte die Eingaben prüfen."},
                                             {"fieldErrors", {{"weekdays", "Kein Tag übrig."}}}}));
        open({.accountTypeId = 1});
        QVERIFY(!editor()->state().conditionsOpen);
        // Without a name the save would stop at the local check and the prepared answer would not
        // be reached.
        QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"Nacht"_s));
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitUntil([&] { return editor()->state().serverErrors.contains(u"weekdays"_s); }));
        QVERIFY(editor()->state().conditionsOpen);
        auto *days = editor()->findChild<DayFilterEditor *>();
        QVERIFY(days->isVisible());
        QVERIFY(waitForText(days, u"Kein Tag übrig."_s));
        // Changing the weekdays takes away the message on that field, because it was about the
        // earlier choice. The general error remains, as the last save has still failed.
        QVERIFY(clickNamed(days, u"accrual-day-SAT"_s));
        QVERIFY(!editor()->state().serverErrors.contains(u"weekdays"_s));
        QVERIFY(editor()->state().error.has_value());
    }

    // Three ways of closing lead to the same question once something has been changed. Unchanged
    // input closes at once.
    void closing_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("via");  // "button", "escape" or "window"
        QTest::addColumn<bool>("discard");
        // The last column has no effect in this row: the test returns before any question could be
        // answered.
        QTest::newRow("unchanged, close button") << false << u"button"_s << true;
        QTest::newRow("changed, close button") << true << u"button"_s << true;
        QTest::newRow("changed, Escape") << true << u"escape"_s << true;
        QTest::newRow("changed, the window's close") << true << u"window"_s << true;
        QTest::newRow("changed, kept on asking") << true << u"button"_s << false;
        QTest::newRow("changed, window kept on asking") << true << u"window"_s << false;
    }
    // Only the way via the window may close the window itself; the other ways end just the editor.
    // The last check therefore waits up to 5000 ms for the window to go, but only 300 ms where it
    // is expected to stay.
    void closing()
    {
        QFETCH(bool, change);
        QFETCH(QString, via);
        QFETCH(bool, discard);
        open({.accountTypeId = 1});
        if (change)
            QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"N"_s));
        // For the window, close() must return false: the request is refused for now, and the
        // answer to the question decides whether the window closes after all.
        if (via == u"escape"_s)
            QVERIFY(pressKey(editor(), Qt::Key_Escape));
        else if (via == u"window"_s)
            QVERIFY(!m_env->window()->close());  // refused while the question is open
        else
            QVERIFY(clickNamed(editor(), u"accrual-close"_s));
        // Without a change the editor ends with an empty result and no question.
        if (!change) {
            QVERIFY(waitUntil([&] { return m_outcome->done; }));
            QVERIFY(!m_outcome->saved);
            return;
        }
        QVERIFY(waitForText(m_env->window(), u"Änderungen verwerfen?"_s));
        QVERIFY(!m_outcome->done);
        QVERIFY(m_env->window()->isVisible());
        // The question lies above the editor as a second overlay, so it is the last in the list.
        // The button is looked for only inside it.
        QWidget *question = ModalOverlay::openOverlays(m_env->window()).constLast();
        QVERIFY(clickText(question, discard ? u"Verwerfen"_s : u"Abbrechen"_s));
        if (!discard) {
            // One overlay left means that the question has gone and the editor is still there.
            QVERIFY(waitUntil([&] { return ModalOverlay::openOverlays(m_env->window()).size() == 1; }));
            QVERIFY(!m_outcome->done);
            // The editor has survived and so has the window, even where closing the window was
            // what raised the question.
            QVERIFY(editor() && m_env->window()->isVisible());
            return;
        }
        QVERIFY(waitUntil([&] { return m_outcome->done; }));
        QVERIFY(!m_outcome->saved);
        // Closing the window after the question closes it for good.
        QCOMPARE(waitUntil([&] { return !m_env->window()->isVisible(); }, via == u"window"_s ? 5000 : 300),
                 via == u"window"_s);
    }

    void duplicateCreatesANewRule()
    {
        // The server's answer has an id of its own, 77, which lets the test tell the saved rule
        // from the original with id 41.
        AccrualRuleDto created = storedRule();
        created.id = 77;
        created.name = u"Nachtgutschrift (Kopie)"_s;
        m_env->server().on("POST", kRulesPath, Reply::json(201, created.toJson()));
        // The copy flag turns a stored rule into the starting point of a new one: the title, the
        // button and the path of the save all have to follow.
        open({.rule = storedRule(), .copy = true});
        QCOMPARE(findWidget<QLabel>(editor(), u"accrual-title"_s)->text(), u"Regel duplizieren"_s);
        QCOMPARE(findWidget<BusyButton>(editor(), u"accrual-save"_s)->label(), u"Anlegen"_s);
        QCOMPARE(findWidget<QLineEdit>(editor(), u"accrual-name"_s)->text(), u"Nachtgutschrift (Kopie)"_s);
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        const Json preview = m_env->server().last("POST", kPreviewPath)->json();
        // The preview must not name rule 41 either, since the duplicate is a rule of its own.
        QVERIFY(!preview.contains("ruleId") || preview.at("ruleId").is_null());
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitUntil([&] { return m_outcome->done; }));
        QCOMPARE(m_env->server().count("POST", kRulesPath), 1);
        const Json sent = m_env->server().last("POST", kRulesPath)->json();
        // The original is switched off, but its duplicate starts switched on.
        QCOMPARE(sent.at("active"), Json(true));
        // The original's position 2 is not carried over, and the key is left out entirely.
        QVERIFY(!sent.contains("sortOrder"));
        QVERIFY(m_outcome->saved);
        // What the caller gets back is the rule from the server's answer, including the new id,
        // and not the draft that was sent.
        QCOMPARE(m_outcome->saved->id, 77);
    }

    // A code without a matching shift type must stay visible, or the user could neither see nor
    // remove it.
    void aMissingShiftCodeIsARemovableChip()
    {
        AccrualRuleDto rule = storedRule();
        // storedRule() goes by category; only with this trigger are the chips for codes shown.
        rule.trigger = AccrualTrigger::ShiftTypes;
        open({.rule = rule});
        auto *chip = findWidget<ChoiceChip>(editor(), u"accrual-code-ZZ"_s);
        QVERIFY(chip);
        QVERIFY(chip->isChecked());
        QVERIFY(click(chip));
        // Unchecking removes the chip entirely, because nothing but the rule's own choice gave it
        // a place. A chip with a shift type behind it would stay.
        QVERIFY(waitForWidgetGone(editor(), u"accrual-code-ZZ"_s));
        QVERIFY(editor()->draft().codes.isEmpty());
    }

    // The block filters the organisation's rules by account type itself. Rules can be read for an
    // inactive type too, but none can be added to it.
    void rulesBlockListsTheTypesRules_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active type") << true;
        QTest::newRow("inactive type") << false;
    }
    void rulesBlockListsTheTypesRules()
    {
        QFETCH(bool, active);
        // Differs from the first rule only in id and account type, so the filter has nothing else
        // to go by.
        AccrualRuleDto other = storedRule();
        other.id = 42;
        other.accountTypeId = 2;
        m_env->server().on("GET", kRulesPath, Reply::json(Json::array({storedRule().toJson(), other.toJson()})));
        auto *block = m_env->show(new AccountTypeRulesBlock(m_env->scope(), 3, accountType(1, u"Nacht"_s, active)));
        // The suffix "(aus)" marks a rule that is switched off, as storedRule() is.
        QVERIFY(waitForText(block, u"Nachtgutschrift (aus)"_s));
        QVERIFY(findWidget(block, u"account-type-rule-41"_s));
        QVERIFY(!findWidget(block, u"account-type-rule-42"_s));
        QCOMPARE(findWidget<QAbstractButton>(block, u"account-type-add-rule"_s)->isEnabled(), active);
    }

    void shiftTypeChipsComeFromTheSelectedStation()
    {
        // The session is replaced before the editor opens, so its first request for shift types
        // already goes to station 7.
        scope().overrideWithValue(sessionProvider,
                                  std::optional<Session>(sessionAt(OrgRole::OrgAdmin, StationRole::StationAdmin)));
        m_env->server().on("GET", u"/api/stations/7/shift-types"_s, Reply::json(stationShiftTypes()));
        AccrualRuleDto rule = storedRule();
        rule.trigger = AccrualTrigger::ShiftTypes;
        // The codes are given out of order, "ZZ" before "AB", so the test can see that the unknown
        // ones are sorted.
        rule.shiftTypeCodes = {u"ZZ"_s, u"AB"_s};
        open({.rule = rule});
        QVERIFY(waitForWidget(editor(), u"accrual-code-N"_s));
        // Active duty types only, in the server's order, then the unknown codes sorted.
        QStringList shown;
        // findChildren() follows the object tree, which need not match the screen. The chips are
        // therefore collected first and then sorted by position.
        for (ChoiceChip *chip : editor()->findChildren<ChoiceChip *>()) {
            if (chip->objectName().startsWith(u"accrual-code-"_s) && chip->isVisible())
                shown << chip->objectName().mid(13);
        }
        // Compares y first and x second, which is the reading order of chips that wrap into rows.
        // Positions count from the parent's corner, so this works for chips that share one parent.
        std::sort(shown.begin(), shown.end(), [&](const QString &a, const QString &b) {
            const auto place = [&](const QString &code) {
                const QWidget *chip = findWidget(editor(), u"accrual-code-"_s + code);
                return std::pair(chip->y(), chip->x());
            };
            return place(a) < place(b);
        });
        // N and T come from the station in its own order. F is missing because it is inactive and
        // K because it is an absence; the rule's unknown codes follow in alphabetical order.
        QCOMPARE(shown, (QStringList{u"N"_s, u"T"_s, u"AB"_s, u"ZZ"_s}));
        auto *night = findWidget<ChoiceChip>(editor(), u"accrual-code-N"_s);
        QCOMPARE(night->text(), u"Nacht"_s);
        // Known chips show whether the rule has chosen their type, and this rule has chosen
        // neither. Unknown ones are there only because they were chosen.
        QVERIFY(!night->isChecked());
        QVERIFY(findWidget<ChoiceChip>(editor(), u"accrual-code-ZZ"_s)->isChecked());

        QVERIFY(click(night));
        // Compared as sets, since the draft keeps the codes without an order.
        QCOMPARE(editor()->draft().codes, (QSet<QString>{u"N"_s, u"ZZ"_s, u"AB"_s}));
        QVERIFY(clickNamed(editor(), u"accrual-code-ZZ"_s));
        QVERIFY(waitForWidgetGone(editor(), u"accrual-code-ZZ"_s));
        // Polls the latest request instead of counting, because the two clicks may fall within one
        // pause or lead to a request each. The codes are sent sorted, "AB" before "N", although
        // "N" was added last.
        QVERIFY(waitUntil([&] {
            const std::optional<HttpTestServer::Request> sent = m_env->server().last("POST", kPreviewPath);
            return sent && sent->json().at("rule").at("shiftTypeCodes") == Json::array({"AB", "N"});
        }));
        QVERIFY(findWidget<ChoiceChip>(editor(), u"accrual-code-N"_s)->isChecked());
    }

    // The preview names the selected station only for users who administer it, through either
    // role. An employee's request leaves it out but is still sent.
    void previewNamesTheStationOnlyToItsAdministrators_data()
    {
        QTest::addColumn<int>("orgRole");
        // The roles travel as plain int so that -1 can stand for "none"; the test turns that back
        // into nullopt.
        QTest::addColumn<int>("stationRole");  // -1: no role there
        QTest::addColumn<bool>("sent");
        // The organisation's administrator needs no role at the station for it to be named.
        QTest::newRow("organisation administrator") << int(OrgRole::OrgAdmin) << -1 << true;
        QTest::newRow("the station's administrator") << int(OrgRole::Member) << int(StationRole::StationAdmin) << true;
        QTest::newRow("an employee of the station") << int(OrgRole::Member) << int(StationRole::Employee) << false;
    }
    void previewNamesTheStationOnlyToItsAdministrators()
    {
        QFETCH(int, orgRole);
        QFETCH(int, stationRole);
        QFETCH(bool, sent);
        const std::optional<StationRole> role =
            stationRole < 0 ? std::nullopt : std::optional<StationRole>(StationRole(stationRole));
        scope().overrideWithValue(sessionProvider, std::optional<Session>(sessionAt(OrgRole(orgRole), role)));
        // With this session the editor asks for the station's types; an empty list is enough here.
        m_env->server().on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        const Json body = m_env->server().last("POST", kPreviewPath)->json();
        // A missing key and null both count as "not named".
        const bool named = body.contains("stationId") && !body.at("stationId").is_null();
        QCOMPARE(named, sent);
        if (sent)
            QCOMPARE(body.at("stationId"), Json(7));
    }

    // New rules are offered active types only. A rule that already belongs to an inactive type
    // must still find it in the list, or opening the rule would lose its account.
    void accountChoice_data()
    {
        QTest::addColumn<bool>("onInactiveType");
        QTest::addColumn<QList<qint64>>("offered");
        QTest::addColumn<int>("chosen");
        QTest::newRow("a new rule: the active types") << false << QList<qint64>{1} << 0;
        // Type 2 comes second in the list and is the rule's own, hence index 1.
        QTest::newRow("a rule of an inactive type keeps it") << true << QList<qint64>{1, 2} << 1;
    }
    void accountChoice()
    {
        QFETCH(bool, onInactiveType);
        QFETCH(QList<qint64>, offered);
        QFETCH(int, chosen);
        AccrualRuleDto rule = storedRule();
        rule.accountTypeId = 2;
        open(onInactiveType ? AccrualEditorOptions{.rule = rule} : AccrualEditorOptions{.accountTypeId = 1});
        auto *account = findWidget<QComboBox>(editor(), u"accrual-account"_s);
        // The list is filled once the server's answer is in, so the test waits for the first entry
        // before reading them all.
        QVERIFY(waitUntil([&] { return account->count() > 0; }));
        QList<qint64> ids;
        for (int i = 0; i < account->count(); ++i) {
            // The type's id is the item's data, so the comparison doesn't depend on the names
            // shown.
            ids << account->itemData(i).toLongLong();
            QVERIFY(!account->itemIcon(i).isNull());
        }
        QCOMPARE(ids, offered);
        QCOMPARE(account->currentIndex(), chosen);
        QCOMPARE(account->iconSize(), QSize(22, 22));
    }

    // The description and the label of the minimum both depend on the trigger, and the description
    // also follows each change of the times.
    void theWindowsDescriptionFollowsTheTimes()
    {
        open({.accountTypeId = 1});
        QVERIFY(findByText(editor(), u"Mindest-Arbeitszeit je Dienst"_s));
        QVERIFY(clickNamed(editor(), u"accrual-trigger-TIME_WINDOW"_s));
        QVERIFY(waitForWidget(editor(), u"accrual-window-end"_s));
        // Looks the label up on each call instead of keeping a pointer, so the checks also hold if
        // the form rebuilds its fields in between.
        auto text = [&] { return findWidget<QLabel>(editor(), u"accrual-window-text"_s); };
        QVERIFY(text() && text()->isVisible());
        // The expected text comes from the same helper that describes windows elsewhere. The check
        // after it pins the beginning separately, so the test doesn't rest on the helper alone.
        QCOMPARE(text()->text(), staffingWindowText(LocalTime(22, 0), LocalTime(6, 0)));
        QVERIFY(text()->text().startsWith(u"22:00–06:00"_s));
        // The minimum now counts time inside the window.
        QVERIFY(findByText(editor(), u"Mindestzeit im Zeitfenster"_s));
        QVERIFY(typeIntoNamed(editor(), u"accrual-window-end"_s, u"05:00"_s));
        QVERIFY(text()->text().startsWith(u"22:00–05:00"_s));
        // "25" is no time of day, so there is no window to describe and the label is hidden
        // instead of showing the old text.
        QVERIFY(typeIntoNamed(editor(), u"accrual-window-start"_s, u"25"_s));
        QVERIFY(!text()->isVisible());
    }

    // Qt's tab order follows the creation of the widgets unless it is set, so fields added later
    // would come last. The editor has to put the order right when the trigger changes.
    void tabFollowsTheFormAfterTheTriggerChanges()
    {
        open({.accountTypeId = 1});
        QVERIFY(clickNamed(editor(), u"accrual-trigger-TIME_WINDOW"_s));
        QVERIFY(waitForWidget(editor(), u"accrual-window-end"_s));
        QStringList order;
        // The stops without an object name are left out of the order but must still have an
        // accessible name.
        for (QWidget *stop : tabStops(editor())) {
            if (!stop->objectName().isEmpty())
                order << stop->objectName();
            QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->metaObject()->className()));
        }
        // The window's fields, made after the rest, stand where the form shows them.
        const qsizetype start = order.indexOf(u"accrual-window-start"_s);
        QVERIFY(start > order.indexOf(u"accrual-trigger-TIME_WINDOW"_s));
        // The end of the window directly follows its start, with no other named stop in between.
        QCOMPARE(order.indexOf(u"accrual-window-end"_s), start + 1);
        QVERIFY(order.indexOf(u"accrual-mode-PER_SHIFT"_s) > start + 1);
        QVERIFY(order.indexOf(u"accrual-save"_s) > order.indexOf(u"accrual-conditions-toggle"_s));
    }

    // The summary shows only what restricts the rule. If nothing does, it says that the rule
    // applies to all people and days.
    void conditionsSummary_data()
    {
        QTest::addColumn<DraftEdit>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << DraftEdit([](AccrualRuleDraft &) {}) << u"Keine – gilt für alle Personen und Tage"_s;
        // A minimum of zero excludes no shift and is left out of the text. A cap of zero does
        // limit the credit, to nothing, so the next case expects it to be shown.
        QTest::newRow("a minimum of 0 is none") << DraftEdit([](AccrualRuleDraft &d) { d.min = u"0:00"_s; })
                                                << u"Keine – gilt für alle Personen und Tage"_s;
        QTest::newRow("a cap of 0 counts") << DraftEdit([](AccrualRuleDraft &d) { d.cap = u"0:00"_s; })
                                           << u"höchstens 0:00 h im Monat"_s;
        QTest::newRow("qualifications in the known order, then the unknown")
            << DraftEdit([](AccrualRuleDraft &d) {
                   // The set is filled with Pa first; the text still puts DGKP before PA, and the
                   // unknown name comes last.
                   d.qualifications = {Qualification::Pa, Qualification::Dgkp};
                   d.unknownQualifications = {u"HELPER"_s};
               })
            << u"DGKP/PA/HELPER"_s;
        QTest::newRow("every part in its order")
            << DraftEdit([](AccrualRuleDraft &d) {
                   // The fields are set roughly from back to front, while the text keeps the order
                   // minimum, days, night-work entitlement, qualifications, additional duties, own
                   // times, cap.
                   d.cap = u"20:00"_s;
                   d.includeCustom = false;
                   d.additional = AnyYesNo::No;
                   d.qualifications = {Qualification::Pfa};
                   d.nschgEligible = AnyYesNo::Yes;
                   d.days = StaffingDays::workingDays();
                   d.min = u"6:00"_s;
               })
            << u"mind. 6:00 h · "_s + staffingDayLabel(StaffingDays::workingDays())
                   + u" · mit NSchG-Anspruch · PFA · ohne Zusatzdienste · ohne eigene Zeiten · höchstens 20:00 h im Monat"_s;
        QTest::newRow("the other sides") << DraftEdit([](AccrualRuleDraft &d) {
            // The two yes/no conditions have a wording for each side. Here they take the opposite
            // values from the case above.
            d.nschgEligible = AnyYesNo::No;
            d.additional = AnyYesNo::Yes;
        }) << u"ohne NSchG-Anspruch · nur Zusatzdienste"_s;
    }
    void conditionsSummary()
    {
        QFETCH(DraftEdit, edit);
        QFETCH(QString, text);
        // The text depends on the draft alone, so neither an editor nor a request is needed.
        AccrualRuleDraft draft = AccrualRuleDraft::create(1, YearMonth(2025, 3));
        edit(draft);
        QCOMPARE(accrualConditionText(draft), text);
    }

    // Folding only hides the fields; their input stays and still counts, which is why the summary
    // has to show it.
    void theConditionsPanelFoldsAndKeepsItsInput()
    {
        open({.accountTypeId = 1});
        // The day filter stands for the whole folded section. It exists from the start and is
        // merely hidden, so the pointer stays good while the panel opens and closes.
        auto *body = editor()->findChild<DayFilterEditor *>();
        auto *summary = findWidget<QLabel>(editor(), u"accrual-conditions-summary"_s);
        QVERIFY(!body->isVisible());
        QCOMPARE(summary->text(), u"Keine – gilt für alle Personen und Tage"_s);
        QVERIFY(clickNamed(editor(), u"accrual-conditions-toggle"_s));
        QVERIFY(body->isVisible());
        QVERIFY(editor()->state().conditionsOpen);
        QVERIFY(typeIntoNamed(editor(), u"accrual-min"_s, u"6:00"_s));
        // The summary follows the input at once, while the section is still open.
        QCOMPARE(summary->text(), u"mind. 6:00 h"_s);
        QVERIFY(clickNamed(editor(), u"accrual-conditions-toggle"_s));
        QVERIFY(!body->isVisible());
        QVERIFY(!editor()->state().conditionsOpen);
        // Read after folding: the text field has kept its value although it is hidden.
        QCOMPARE(findWidget<QLineEdit>(editor(), u"accrual-min"_s)->text(), u"6:00"_s);
    }

    // The length that the server objects to here isn't exceeded at all; the prepared answer only
    // serves to put a message on the note.
    void theNoteHasItsCounterAndTheServersMessage()
    {
        m_env->server().on("POST", kRulesPath,
                           Reply::json(400, {{"code", "VALIDATION_ERROR"},
                                             {"message", "Bitte die Eingaben prüfen."},
                                             {"fieldErrors", {{"note", "Notiz zu lang."}}}}));
        open({.accountTypeId = 1});
        QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"Nacht"_s));
        auto *note = findWidget<QPlainTextEdit>(editor(), u"accrual-note"_s);
        QVERIFY(typeInto(note, u"Zeile"_s));
        QCOMPARE(editor()->draft().note, u"Zeile"_s);
        // "Zeile" has five characters, out of the 500 that the counter gives as the limit.
        QVERIFY(findByText(editor(), u"5/500"_s));
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitForText(editor(), u"Notiz zu lang."_s));
        QCOMPARE(m_env->server().last("POST", kRulesPath)->json().at("note"), Json("Zeile"));
        // Typing in the note takes its message away.
        QVERIFY(typeInto(note, u"!"_s, true));
        // As with the name, the message may be removed or hidden; both count as gone.
        QVERIFY(waitUntil([&] {
            QWidget *message = findByText(editor(), u"Notiz zu lang."_s);
            return !message || !message->isVisible();
        }));
    }

    // Rules hang on an account type's id, so before the type is created the block offers a hint
    // and no button.
    void rulesBlockBeforeTheTypeExists()
    {
        auto *block = m_env->show(new AccountTypeRulesBlock(m_env->scope(), 3, std::nullopt));
        QVERIFY(findByText(block, u"Nach dem Anlegen kannst du hier Gutschrift-Regeln hinzufügen."_s));
        QVERIFY(!findWidget(block, u"account-type-add-rule"_s));
    }

private:
    // Opens the editor the way the application does, through showAccrualRuleEditor(), and returns
    // once it is on screen. The result arrives later in m_outcome, when the editor closes.
    void open(AccrualEditorOptions options)
    {
        // A new outcome for each opening, so that a coroutine left over from an earlier one writes
        // to its own object and not to this test's.
        m_outcome = std::make_shared<Outcome>();
        // A QCoro task starts running at once and goes on after its Task object is gone, so the
        // handle can be dropped here. Waiting for it would block the test, since the editor closes
        // only through what the test does next.
        auto running = openInto(m_env->window(), m_env->scope(), std::move(options), m_outcome);
        Q_UNUSED(running);
        m_editor = waitForWidget<AccrualRuleEditor>(m_env->window(), u"accrual-editor"_s);
        QVERIFY(m_editor);
    }
    AccrualRuleEditor *editor() const { return m_editor.data(); }
    ProviderScope &scope() { return m_env->scope(); }

    std::unique_ptr<StationAccountsEnv> m_env;
    std::shared_ptr<Outcome> m_outcome;
    // Turns null by itself when the editor is deleted, so editor() can be asked whether it is
    // still there after a close was tried.
    QPointer<AccrualRuleEditor> m_editor;
};

VELMORANTHIX_TEST_MAIN(AccrualRuleEditorTest)

} // namespace accrual_rule_editor_test
#include "accrual_rule_editor_test.moc"
