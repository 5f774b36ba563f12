// The accrual rule editor against the loopback server: its two layouts, the
// first preview and its debounce, stale answers, when messages show, the
// conditions section on a server message, closing, and duplicating.

#include "core/models/json_utils.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "features/admin/accrual_rules/accrual_preview_card.h"
#include "features/admin/accrual_rules/accrual_rule_editor.h"
#include "features/admin/accrual_rules/account_type_rules_block.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "station_accounts_env.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace accrual_rule_editor_test {

using namespace Qt::StringLiterals;
using namespace station_accounts_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The 3 in both paths is the organization id that openInto() and the rules block tests pass in, so
// it has to change in all of these places together.
const QString kPreviewPath = u"/api/organizations/3/accrual-rules/preview"_s;
const QString kRulesPath = u"/api/organizations/3/accrual-rules"_s;

// Only the summary varies, so waiting for its text tells a test which preview answer is on screen.
// Examples and warnings stay empty, and the totals are left out.
Json previewJson(const QString &summary)
{
    return Json{{"summary", summary.toStdString()}, {"examples", Json::array()}, {"month", "2025-03"},
                {"warnings", Json::array()}};
}

// Inactive and with a sort order on purpose: duplicateCreatesANewRule() can then see that a copy
// is sent as active and without sortOrder. The amount is in minutes, so 120 stands for 2:00 h. No
// trigger is given, which is why the shift code test sets one itself.
AccrualRuleDto storedRule()
{
    return AccrualRuleDto::fromJson(Json::parse(
        R"({"id":41,"name":"Nachtgutschrift","accountTypeId":1,"active":false,"sortOrder":2,
            "categories":["NIGHT"],"amountValue":120,"shiftTypeCodes":["ZZ"]})"));
}

// Two fields, because an empty saved alone could mean either that the editor is still open or that
// it was closed without saving.
struct Outcome {
    bool done = false;
    std::optional<AccrualRuleDto> saved;
};

// The options and the outcome pointer are taken by value, so they live in the coroutine's frame
// while the editor is open. The context and scope are only referred to and must outlive it.
QCoro::Task<void> openInto(QWidget *context, ProviderScope &scope, AccrualEditorOptions options,
                           std::shared_ptr<Outcome> outcome)
{
    outcome->saved = co_await showAccrualRuleEditor(context, scope, 3, std::move(options));
    // Set after saved, so a test that has waited for done can read the result at once.
    outcome->done = true;
}

} // namespace

// Most tests call open() and then drive the editor like a user, by typing and clicking on named
// widgets. Since answers arrive through the event loop, they wait for a request count, a text or a
// state before they check anything. The recorded request bodies show what was sent, and m_outcome
// shows how the editor ended. The two rules block tests at the end show AccountTypeRulesBlock
// without an editor.
class AccrualRuleEditorTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        StationAccountsEnv::prepareLook();
        // Fixed before the first editor opens. The stale answer test depends on this pause being
        // far shorter than its 600 ms reply delay.
        accrualEditorTimings().previewDebounceMs = 60;
    }

    // Qt Test runs this before every test function and every data row, so request counts start at
    // zero each time. Tests that need other replies register them before calling open().
    void init()
    {
        m_env = std::make_unique<StationAccountsEnv>();
        // One active and one inactive type; the third argument of accountType() is the active
        // flag.
        m_env->server().on("GET", u"/api/organizations/3/account-types"_s,
                           Reply::json(typesJson({accountType(1, u"Nachtgutstunden"_s), accountType(2, u"Alt"_s, false)})));
        m_env->server().on("POST", kPreviewPath, Reply::json(previewJson(u"+2:00 h je Nachtdienst"_s)));
    }

    void cleanup() { m_env.reset(); }

    // The two rows sit on either side of the switch: 899 px still gives the page, 900 px already
    // the dialog.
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
        // Resized before opening, so the editor meets the width under test from its first layout.
        m_env->window()->resize(width, 820);
        open({.accountTypeId = 1});
        auto *overlay = ModalOverlay::openOverlays(m_env->window()).value(0);
        QVERIFY(overlay);
        QCOMPARE(overlay->form(), wide ? ModalOverlay::Form::Dialog : ModalOverlay::Form::Page);
        QCOMPARE(findWidget(editor(), u"accrual-cancel"_s) != nullptr, wide);
        auto *scroll = findWidget<QScrollArea>(editor(), u"accrual-editor-scroll"_s);
        auto *card = findWidget(editor(), u"accrual-preview"_s);
        QVERIFY(scroll && card);
        // On the page the preview card scrolls along with the form. In the dialog it lies outside
        // the scrolled content and stays in view, hence the negated flag.
        QCOMPARE(scroll->widget()->isAncestorOf(card), !wide);
    }

    // Only the account type is passed in. The night category, the mode, the amount and the start
    // date are the editor's own presets, and they are complete enough for a preview without any
    // typing. The name is still empty at this point.
    void newRuleFromATypeAsksAtOnce()
    {
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        const Json body = m_env->server().last("POST", kPreviewPath)->json();
        const Json &rule = body.at("rule");
        QCOMPARE(rule.at("accountTypeId"), Json(1));
        QCOMPARE(rule.at("categories"), Json::array({"NIGHT"}));
        QCOMPARE(rule.at("amountMode"), Json("PER_SHIFT"));
        QCOMPARE(rule.at("amountValue"), Json(120));
        QCOMPARE(rule.at("validFrom"), Json("2025-03-01"));
        // A missing ruleId and a null one both mean a rule that is not stored yet, so either form
        // is accepted.
        QVERIFY(!body.contains("ruleId") || body.at("ruleId").is_null());
        QVERIFY(waitForText(editor(), u"+2:00 h je Nachtdienst"_s));
        QCOMPARE(findWidget<QAbstractButton>(editor(), u"accrual-category-NIGHT"_s)->isChecked(), true);
        // The same 120 minutes as in the request, shown in the field as hours and minutes.
        QCOMPARE(findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s)->text(), u"2:00"_s);
    }

    // The local check fails on the missing account, so its message takes the place of a request.
    // The label joins a fixed lead-in with the text of that check.
    void withoutATypeNothingIsSent()
    {
        open({});
        QVERIFY(waitUntil([&] {
            auto *message = findWidget<QLabel>(editor(), u"accrual-preview-error"_s);
            return message && message->text() == u"Vorschau nach vollständiger Eingabe – Bitte ein Konto wählen."_s;
        }));
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 0);
    }

    void typingWithinTheDebounceSendsOnce()
    {
        open({.accountTypeId = 1});
        // The opening request has to be out first. Otherwise it could merge with the typing below
        // and the count of two would not be reached.
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        // Selecting the preset 2:00 makes the typed text replace it instead of being added to it.
        amount->selectAll();
        QVERIFY(typeInto(amount, u"1:45"_s));
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 2; }));
        // 1:45 is 1 × 60 + 45 = 105 minutes, so the request carries the finished entry and not a
        // state from halfway through the typing.
        QCOMPARE(m_env->server().last("POST", kPreviewPath)->json().at("rule").at("amountValue"), Json(105));
        // Counted again once the answer is in, to catch a further request that came after the
        // second.
        QVERIFY(waitUntil([&] { return !editor()->state().previewLoading; }));
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 2);
    }

    void aStaleAnswerIsIgnored()
    {
        // Replaces the reply from init(). The first request is answered with "alt" after 600 ms,
        // the second with "neu" at once, so the answers arrive in reverse order.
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
        // previewSeq 2 belongs to the request sent after typing. Loading ends with that answer,
        // even though the first one may still be on its way.
        QVERIFY(waitUntil([&] { return editor()->state().previewSeq == 2 && !editor()->state().previewLoading; }));
        // This wait is meant to run out. Its 900 ms outlast the 600 ms delay, so the old answer
        // has arrived by the end and had its chance to show up.
        QVERIFY(!waitForText(editor(), u"alt"_s, 900));
        QCOMPARE(findWidget<QLabel>(editor(), u"accrual-preview-summary"_s)->text(), u"neu"_s);
    }

    // The preview does not need a name, although saving does. It does need an amount above zero,
    // so clearing that field brings up a message instead of a third request.
    void clearingTheNameKeepsThePreviewClearingTheAmountStopsIt()
    {
        open({.accountTypeId = 1});
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        auto *name = findWidget<QLineEdit>(editor(), u"accrual-name"_s);
        QVERIFY(typeInto(name, u"X"_s));
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        // Typing X and deleting it fall within one debounce, so they add a single request to the
        // opening one.
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 2; }));
        auto *amount = findWidget<QLineEdit>(editor(), u"accrual-amount-shift"_s);
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Backspace);
        QVERIFY(waitUntil([&] {
            auto *message = findWidget<QLabel>(editor(), u"accrual-preview-error"_s);
            return message
                   && message->text() == u"Vorschau nach vollständiger Eingabe – Gutschrift muss größer als 0:00 h sein."_s;
        }));
        QCOMPARE(m_env->server().count("POST", kPreviewPath), 2);
        // The last preview stays under the message.
        QVERIFY(findWidget(editor(), u"accrual-preview-summary"_s));
    }

    void localMessagesOnlyAfterTheFirstSave()
    {
        open({.accountTypeId = 1});
        auto *banner = findWidget<NoticeBox>(editor(), u"accrual-error"_s);
        QVERIFY(banner->isHidden());
        QVERIFY(findWidget(editor(), u"accrual-name"_s));
        // The name is already empty here, so its message is being held back and is not merely
        // without cause.
        QVERIFY(!findByText(editor(), u"Bitte einen Namen eingeben."_s));
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitForText(editor(), u"Bitte einen Namen eingeben."_s));
        QVERIFY(!banner->isHidden());
        QCOMPARE(banner->message(), u"Bitte die markierten Eingaben prüfen."_s);
        // The local check stops the save before anything is sent. Preview requests go to their own
        // path and do not count here.
        QCOMPARE(m_env->server().count("POST", kRulesPath), 0);
        // From now on they follow every change.
        QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"Nacht"_s));
        // The label may be removed or only hidden once the name is valid; both count as gone.
        QVERIFY(waitUntil([&] {
            QWidget *message = findByText(editor(), u"Bitte einen Namen eingeben."_s);
            return !message || !message->isVisible();
        }));
    }

    void serverMessageOnWeekdaysOpensTheConditions()
    {
        m_env->server().on("POST", kRulesPath,
                           Reply::json(400, {{"code", "VALIDATION_ERROR"},
                                             {"message", "Bitte die Eingaben prüfen."},
                                             {"fieldErrors", {{"weekdays", "Kein Tag übrig."}}}}));
        open({.accountTypeId = 1});
        // Checked first, so that the open section further down can only come from the server's
        // answer.
        QVERIFY(!editor()->state().conditionsOpen);
        // Without a name the local check would hold the save back and the server's message would
        // never arrive.
        QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"Nacht"_s));
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitUntil([&] { return editor()->state().serverErrors.contains(u"weekdays"_s); }));
        QVERIFY(editor()->state().conditionsOpen);
        auto *days = editor()->findChild<DayFilterEditor *>();
        QVERIFY(days->isVisible());
        QVERIFY(waitForText(days, u"Kein Tag übrig."_s));
        // Changing the days drops only the message on that field. The general error of the failed
        // save remains, as the last check shows.
        QVERIFY(clickNamed(days, u"accrual-day-SAT"_s));
        QVERIFY(!editor()->state().serverErrors.contains(u"weekdays"_s));
        QVERIFY(editor()->state().error.has_value());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("escape");
        QTest::newRow("unchanged, close button") << false << false;
        QTest::newRow("changed, close button") << true << false;
        QTest::newRow("changed, Escape") << true << true;
    }
    // An untouched editor closes straight away with nothing saved. After a single typed letter,
    // both the button and Escape ask first.
    void closing()
    {
        QFETCH(bool, change);
        QFETCH(bool, escape);
        open({.accountTypeId = 1});
        if (change)
            QVERIFY(typeIntoNamed(editor(), u"accrual-name"_s, u"N"_s));
        if (escape)
            QVERIFY(pressKey(editor(), Qt::Key_Escape));
        else
            QVERIFY(clickNamed(editor(), u"accrual-close"_s));
        if (!change) {
            QVERIFY(waitUntil([&] { return m_outcome->done; }));
            QVERIFY(!m_outcome->saved);
            return;
        }
        QVERIFY(waitForText(m_env->window(), u"Änderungen verwerfen?"_s));
        // While the question is open, openInto() is still waiting for the editor, so done must not
        // be set yet.
        QVERIFY(!m_outcome->done);
        QVERIFY(clickText(m_env->window(), u"Verwerfen"_s));
        QVERIFY(waitUntil([&] { return m_outcome->done; }));
        QVERIFY(!m_outcome->saved);
    }

    void duplicateCreatesANewRule()
    {
        AccrualRuleDto created = storedRule();
        // An id that differs from the stored 41 proves that the result is taken from the server's
        // answer and not from the rule that was copied.
        created.id = 77;
        created.name = u"Nachtgutschrift (Kopie)"_s;
        m_env->server().on("POST", kRulesPath, Reply::json(201, created.toJson()));
        open({.rule = storedRule(), .copy = true});
        QCOMPARE(findWidget<QLabel>(editor(), u"accrual-title"_s)->text(), u"Regel duplizieren"_s);
        QCOMPARE(findWidget<BusyButton>(editor(), u"accrual-save"_s)->label(), u"Anlegen"_s);
        QCOMPARE(findWidget<QLineEdit>(editor(), u"accrual-name"_s)->text(), u"Nachtgutschrift (Kopie)"_s);
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kPreviewPath) == 1; }));
        const Json preview = m_env->server().last("POST", kPreviewPath)->json();
        // The copy must not carry the id 41 into the preview, or it would be treated as an edit of
        // the original.
        QVERIFY(!preview.contains("ruleId") || preview.at("ruleId").is_null());
        QVERIFY(clickNamed(editor(), u"accrual-save"_s));
        QVERIFY(waitUntil([&] { return m_outcome->done; }));
        QCOMPARE(m_env->server().count("POST", kRulesPath), 1);
        const Json sent = m_env->server().last("POST", kRulesPath)->json();
        // The original is inactive with sort order 2. The copy goes out active and leaves the
        // order out.
        QCOMPARE(sent.at("active"), Json(true));
        QVERIFY(!sent.contains("sortOrder"));
        QVERIFY(m_outcome->saved);
        QCOMPARE(m_outcome->saved->id, 77);
    }

    void aMissingShiftCodeIsARemovableChip()
    {
        AccrualRuleDto rule = storedRule();
        // The stored rule has the code ZZ but no trigger; with this one the editor shows its codes
        // as chips.
        rule.trigger = AccrualTrigger::ShiftTypes;
        open({.rule = rule});
        auto *chip = findWidget<ChoiceChip>(editor(), u"accrual-code-ZZ"_s);
        QVERIFY(chip);
        QVERIFY(chip->isChecked());
        QVERIFY(click(chip));
        // Unchecking removes the chip altogether instead of leaving it unchecked, and the draft
        // loses its only code.
        QVERIFY(waitForWidgetGone(editor(), u"accrual-code-ZZ"_s));
        QVERIFY(editor()->draft().codes.isEmpty());
    }

    void rulesBlockListsTheTypesRules_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active type") << true;
        QTest::newRow("inactive type") << false;
    }
    void rulesBlockListsTheTypesRules()
    {
        QFETCH(bool, active);
        AccrualRuleDto other = storedRule();
        other.id = 42;
        other.accountTypeId = 2;
        // The server returns rules of both types, so picking out those of type 1 is left to the
        // block.
        m_env->server().on("GET", kRulesPath, Reply::json(Json::array({storedRule().toJson(), other.toJson()})));
        auto *block = m_env->show(new AccountTypeRulesBlock(m_env->scope(), 3, accountType(1, u"Nacht"_s, active)));
        // Waiting for the list comes first; before it has loaded, the check that rule 42 is absent
        // would prove nothing. "(aus)" marks the rule as inactive.
        QVERIFY(waitForText(block, u"Nachtgutschrift (aus)"_s));
        QVERIFY(findWidget(block, u"account-type-rule-41"_s));
        QVERIFY(!findWidget(block, u"account-type-rule-42"_s));
        // An inactive type still lists its rules but takes no new ones.
        QCOMPARE(findWidget<QAbstractButton>(block, u"account-type-add-rule"_s)->isEnabled(), active);
    }

    // Without a type there is nothing to attach a rule to, so a hint stands in for the button. It
    // is there from construction and needs no waiting.
    void rulesBlockBeforeTheTypeExists()
    {
        auto *block = m_env->show(new AccountTypeRulesBlock(m_env->scope(), 3, std::nullopt));
        QVERIFY(findByText(block, u"Nach dem Anlegen kannst du hier Gutschrift-Regeln hinzufügen."_s));
        QVERIFY(!findWidget(block, u"account-type-add-rule"_s));
    }

private:
    void open(AccrualEditorOptions options)
    {
        m_outcome = std::make_shared<Outcome>();
        // A QCoro task starts at once and runs on after its Task object is gone. The editor
        // therefore stays open when running goes out of scope, and the result arrives later
        // through m_outcome.
        auto running = openInto(m_env->window(), m_env->scope(), std::move(options), m_outcome);
        Q_UNUSED(running);
        m_editor = waitForWidget<AccrualRuleEditor>(m_env->window(), u"accrual-editor"_s);
        QVERIFY(m_editor);
    }
    AccrualRuleEditor *editor() const { return m_editor.data(); }

    std::unique_ptr<StationAccountsEnv> m_env;
    std::shared_ptr<Outcome> m_outcome;
    // Becomes null by itself when Qt deletes the editor, for example after closing.
    QPointer<AccrualRuleEditor> m_editor;
};

VELMORANTHIX_TEST_MAIN(AccrualRuleEditorTest)

} // namespace accrual_rule_editor_test
#include "accrual_rule_editor_test.moc"
