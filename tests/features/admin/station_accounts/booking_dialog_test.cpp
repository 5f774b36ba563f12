// The booking dialog against the loopback server: the amount's check per
// kind (message, help text, minutes sent), the first type, the payout rule,
// the comment, a group booking, the server's refusals, and that nothing
// closes it while the booking runs nor a tap outside at all.

#include "core/models/json_utils.h"
#include "core/repositories/account_providers.h"
#include "core/state/provider.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/segmented_choice.h"
#include "features/admin/station_accounts/booking_dialog.h"

#include "../station_accounts_env.h"
#include "support/discard_question.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

namespace booking_dialog_test {

using namespace testing_support;
using namespace station_accounts_env;
using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// The ":user" part is a route parameter. The standard reply reads it, and counts on this path
// cover every person.
const QString kSinglePath = u"/api/organizations/3/users/:user/account-entries"_s;
const QString kBulkPath = u"/api/organizations/3/account-entries/bulk"_s;

// What the dialog answered, shared by the test and the running coroutine. The -1 stands until then
// and keeps "no answer yet" apart from 0, which is a dialog closed without a booking.
struct Answer {
    bool done = false;
    int count = -1;
};

// Inputs and answer are taken by value, so they live in the coroutine while the dialog is open,
// long after open() has returned. The context and the scope are only referred to and must outlive
// it.
QCoro::Task<void> bookInto(QWidget *context, ProviderScope &scope, BookingDialogInputs inputs,
                           std::shared_ptr<Answer> answer)
{
    QList<AccountTypeDto> types = std::move(inputs.accountTypes);
    BookingPeople people = std::move(inputs.people);
    // Resumes when the dialog has closed. The result is the number of bookings made, and done is
    // set after it so that a test seeing done can read the count.
    answer->count = co_await showBookingDialog(context, scope, std::move(types), inputs.organizationId,
                                               std::move(people), inputs.initialAccountTypeId);
    answer->done = true;
}

// A single user id makes it a single booking, with the person in the path; several ids go to the
// bulk path instead.
BookingPeople anna()
{
    return {.label = u"Anna Huber"_s, .userIds = {account_samples::kMe}};
}

// Names a segment by the kind's wire value, for instance "booking-kind-PAYOUT".
QString kindKey(AccountEntryKind kind)
{
    return u"booking-kind-"_s + wireValue(kind);
}

} // namespace

class BookingDialogTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StationAccountsEnv::prepareLook(); }

    void init()
    {
        m_env = std::make_unique<StationAccountsEnv>();
        // The standard reply: every single booking succeeds for the person named in the path. A
        // test that needs a refusal, a sequence or a delay sets its own reply over it.
        m_env->server().on("POST", kSinglePath, [](const HttpTestServer::Request &request) {
            return Reply::json(201, createdEntryJson(900, request.param(u"user"_s).toLongLong()));
        });
    }

    // The answer and the dialog pointer need no reset here, because open() replaces both.
    void cleanup() { m_env.reset(); }

    // QTest pairs a slot with its "_data" twin by name and passes no arguments, so each kind gets
    // a thin pair around the shared rows and the shared check.
    void allotmentAmount_data() { amountRows(AccountEntryKind::Allotment); }
    void allotmentAmount() { checkAmount(AccountEntryKind::Allotment); }
    void adjustmentAmount_data() { amountRows(AccountEntryKind::Adjustment); }
    void adjustmentAmount() { checkAmount(AccountEntryKind::Adjustment); }
    void payoutAmount_data() { amountRows(AccountEntryKind::Payout); }
    void payoutAmount() { checkAmount(AccountEntryKind::Payout); }

    void payoutOfFortySendsMinusFortyHours()
    {
        // The fourth argument makes the overtime payable; without it the payout segment could not
        // be chosen.
        open({.accountTypes = {accountType(1, u"Urlaub"_s), accountType(2, u"Überstunden"_s, true, true)},
              .organizationId = account_samples::kOrganization,
              .people = anna(),
              .initialAccountTypeId = 2});
        QVERIFY(clickNamed(dialog(), kindKey(AccountEntryKind::Payout)));
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"40"_s));
        // The hours are typed without a sign, but the summary already shows them as a withdrawal.
        QCOMPARE(summaryText(), u"Auszahlung: -40:00 h auf „Überstunden“ für Anna Huber buchen."_s);
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        QCOMPARE(m_answer->count, 1);
        const auto sent = m_env->server().last("POST", kSinglePath);
        QVERIFY(sent);
        QCOMPARE(sent->path, u"/api/organizations/3/users/100/account-entries"_s);
        // 40 hours are 2400 minutes, sent as -2400. The whole body is compared, so an extra field
        // fails too, and a missing comment must be sent as null.
        const Json expected = {{"accountTypeId", 2}, {"date", "2025-03-10"}, {"minutes", -2400},
                               {"kind", "PAYOUT"},   {"comment", nullptr}};
        QCOMPARE(sent->json(), expected);
    }

    // The first type: the initial one when it is active, else the first active one; only active ones are offered.
    void firstTypeIsTheActiveInitialOne_data()
    {
        // An optional column, so that "none given" is a case of its own beside an id nobody has,
        // such as 99.
        QTest::addColumn<std::optional<qint64>>("initial");
        QTest::addColumn<QString>("chosen");
        // Type 1 exists but is switched off, so the choice falls to type 2, the first active one,
        // and not to the first in the list.
        QTest::newRow("initial deactivated") << std::optional<qint64>(1) << u"Urlaub"_s;
        QTest::newRow("initial active") << std::optional<qint64>(3) << u"Überstunden"_s;
        QTest::newRow("none given") << std::optional<qint64>() << u"Urlaub"_s;
        QTest::newRow("initial unknown") << std::optional<qint64>(99) << u"Urlaub"_s;
    }

    void firstTypeIsTheActiveInitialOne()
    {
        QFETCH(std::optional<qint64>, initial);
        QFETCH(QString, chosen);
        open({.accountTypes = {accountType(1, u"Alt"_s, false), accountType(2, u"Urlaub"_s),
                               accountType(3, u"Überstunden"_s)},
              .organizationId = account_samples::kOrganization,
              .people = anna(),
              .initialAccountTypeId = initial});
        auto *types = findWidget<QComboBox>(dialog(), u"booking-account-type"_s);
        QVERIFY(types);
        // Three types go in and two are offered.
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), u"Urlaub"_s);
        QCOMPARE(types->currentText(), chosen);
        // The summary needs hours before it appears. It proves that the type shown in the choice
        // is also the one the booking would use.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"8"_s));
        QVERIFY(summaryText().contains(u"„"_s + chosen + u"“"_s));
    }

    void noActiveTypeShowsTheNoticeAndOnlyCancels()
    {
        open({.accountTypes = {accountType(1, u"Alt"_s, false)},
              .organizationId = account_samples::kOrganization,
              .people = anna()});
        auto *notice = findWidget<NoticeBox>(dialog(), u"booking-no-account-type"_s);
        QVERIFY(notice);
        QCOMPARE(notice->message(), u"Es gibt keine aktive Kontoart."_s);
        QCOMPARE(notice->tone(), NoticeTone::Warning);
        // Without an active type the choice is left out altogether, not shown empty.
        QVERIFY(!findWidget(dialog(), u"booking-account-type"_s));
        QVERIFY(!findWidget<BusyButton>(dialog(), u"confirm-booking"_s)->isEnabled());
        QVERIFY(!kindSegment(AccountEntryKind::Payout)->isEnabled());
        // Readable hours alone make no summary, as there is no account to book on. They do count
        // as input, which is why cancelling asks first.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"8"_s));
        QVERIFY(!summaryShown());
        QVERIFY(clickNamed(dialog(), u"booking-cancel"_s));
        QVERIFY(answerDiscardQuestion(m_env->window(), true));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        QCOMPARE(m_answer->count, 0);
        // Lets anything still pending finish, so that a stray request would be counted by the next
        // line.
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_env->server().requests().size(), 0);
    }

    void payoutFallsBackForATypeThatIsNotPayable()
    {
        open({.accountTypes = {accountType(2, u"Überstunden"_s, true, true), accountType(3, u"Nachtgutschrift"_s)},
              .organizationId = account_samples::kOrganization,
              .people = anna()});
        QVERIFY(kindSegment(AccountEntryKind::Payout)->isEnabled());
        QVERIFY(clickNamed(dialog(), kindKey(AccountEntryKind::Payout)));
        // The amount's label goes with the kind, and back to "Stunden" once the kind falls back.
        QCOMPARE(amountField()->frame()->label(), u"Auszuzahlen"_s);
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"10"_s));
        QVERIFY(summaryText().startsWith(u"Auszahlung: -10:00 h"_s));

        // Index 1 is the night credit, which is not payable, while "Auszahlung" is still chosen
        // with hours typed.
        chooseType(1);
        QAbstractButton *payout = kindSegment(AccountEntryKind::Payout);
        QVERIFY(!payout->isEnabled());
        QCOMPARE(toolTipAsRead(payout->toolTip()), u"Diese Kontoart ist nicht auszahlbar."_s);
        // A payout must not stay chosen behind a disabled segment, so the kind returns to the
        // allotment. The typed 10 stays, and its sign in the summary turns from -10:00 to +10:00.
        QVERIFY(kindSegment(AccountEntryKind::Allotment)->isChecked());
        QCOMPARE(amountField()->frame()->label(), u"Stunden"_s);
        QCOMPARE(summaryText(), u"Kontingent: +10:00 h auf „Nachtgutschrift“ für Anna Huber buchen."_s);
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        // The request has to carry the kind fallen back to, not the one clicked before.
        QCOMPARE(m_env->server().last("POST", kSinglePath)->json().at("kind"), Json("ALLOTMENT"));
    }

    void commentIsTrimmedAndBlankIsNone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");  // empty: null
        QTest::newRow("nothing") << QString() << QString();
        // Blanks alone must come out like an untouched field, as null and not as an empty text.
        QTest::newRow("blanks") << u"   "_s << QString();
        QTest::newRow("blanks around") << u"  Urlaub 2026  "_s << u"Urlaub 2026"_s;
    }

    void commentIsTrimmedAndBlankIsNone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        openForAnna();
        auto *comment = findWidget<QLineEdit>(dialog(), u"booking-comment"_s);
        // An allotment dated in 2025 suggests the holiday allotment of 2026.
        QCOMPARE(comment->placeholderText(), u"z. B. Urlaubskontingent 2026"_s);
        // A plain number means hours: 200 × 60 = 12000 minutes, as checked at the end.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"200"_s));
        // The "nothing" row leaves the field untouched, which is a different path from typing
        // blanks.
        if (!typed.isEmpty())
            QVERIFY(typeInto(comment, typed));
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        const Json body = m_env->server().last("POST", kSinglePath)->json();
        QCOMPARE(body.at("comment"), sent.isEmpty() ? Json(nullptr) : Json(sent.toStdString()));
        QCOMPARE(body.at("minutes"), Json(12000));
    }

    void groupBookingIsOneRequestCountedByTheAnswer()
    {
        // Answers with two bookings for three people, so that a count taken from the request would
        // be found out.
        m_env->server().on("POST", kBulkPath,
                           Reply::json(201, Json::array({createdEntryJson(901, 101), createdEntryJson(902, 102)})));
        open({.accountTypes = {accountType(2, u"Urlaub"_s)},
              .organizationId = account_samples::kOrganization,
              .people = {.label = u"3 Personen der Station Interne 3"_s, .userIds = {101, 102, 103}}});
        QCOMPARE(findWidget<QLabel>(dialog(), u"booking-title"_s)->text(), u"Sammelbuchung"_s);
        QCOMPARE(findWidget<QLabel>(dialog(), u"booking-people"_s)->text(), u"3 Personen der Station Interne 3"_s);
        auto *confirm = findWidget<BusyButton>(dialog(), u"confirm-booking"_s);
        // The button promises one booking per person before anything is sent, so it says 3 here
        // even though the answer will be 2.
        QCOMPARE(confirm->label(), u"3 Buchungen erstellen"_s);
        QVERIFY(clickNamed(dialog(), kindKey(AccountEntryKind::Adjustment)));
        // The correction takes a minus as typed: -1:30 is -90 minutes in the body.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"-1:30"_s));
        QCOMPARE(summaryText(), u"Korrektur: -1:30 h auf „Urlaub“ für 3 Personen buchen."_s);
        QVERIFY(click(confirm));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        // The count is what the server made, not what was asked for.
        QCOMPARE(m_answer->count, 2);
        QCOMPARE(m_env->server().count("POST", kBulkPath), 1);
        // The group must not be split into one request per person.
        QCOMPARE(m_env->server().count("POST", kSinglePath), 0);
        const Json body = m_env->server().last("POST", kBulkPath)->json();
        QCOMPARE(body.at("userIds"), Json::array({101, 102, 103}));
        QCOMPARE(body.at("minutes"), Json(-90));
        QCOMPARE(body.at("kind"), Json("ADJUSTMENT"));
    }

    // Each of the five messages under its field, others unshown, the server's text at the top;
    // all stays, with every input, until the next submit.
    void serverMessagesStandUnderTheirFieldsUntilTheNextSubmit()
    {
        // The first submit is refused with a message per field, the second accepted. "userIds"
        // belongs to no field of the form, so its text has no place to stand.
        m_env->server().onSequence(
            "POST", kSinglePath,
            {Reply::json(400, {{"code", "VALIDATION_ERROR"},
                               {"message", "Bitte die Eingaben prüfen."},
                               {"fieldErrors",
                                {{"accountTypeId", "Konto gesperrt."},
                                 {"kind", "Art nicht erlaubt."},
                                 {"minutes", "Über dem Deckel."},
                                 {"date", "Monat abgeschlossen."},
                                 {"comment", "Zu lang."},
                                 {"userIds", "Nicht in der Station."}}}}),
             Reply::json(201, createdEntryJson(903, account_samples::kMe))});
        openForAnna();
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"8"_s));
        QVERIFY(typeIntoNamed(dialog(), u"booking-comment"_s, u"Nachtrag"_s));
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        auto *top = findWidget<ErrorLine>(dialog(), u"booking-error"_s);
        // The server's answer arrives after the click, so all checks below wait for the top text
        // first.
        QVERIFY(waitUntil([&] { return top->message().has_value(); }));
        QCOMPARE(top->text(), u"Bitte die Eingaben prüfen."_s);
        QCOMPARE(frameOf(u"booking-account-type"_s)->error(), u"Konto gesperrt."_s);
        QCOMPARE(findWidget<FieldFrame>(dialog(), u"booking-kind-frame"_s)->error(), u"Art nicht erlaubt."_s);
        QCOMPARE(amountField()->frame()->error(), u"Über dem Deckel."_s);
        QCOMPARE(frameOf(u"booking-date"_s)->error(), u"Monat abgeschlossen."_s);
        QCOMPARE(frameOf(u"booking-comment"_s)->error(), u"Zu lang."_s);
        QVERIFY(!findByText(dialog(), u"Nicht in der Station."_s));
        // A refusal does not answer the caller: the dialog stays open and its coroutine goes on
        // waiting.
        QVERIFY(!m_answer->done);
        QCOMPARE(findWidget<QLineEdit>(dialog(), u"booking-minutes"_s)->text(), u"8"_s);
        QCOMPARE(findWidget<QLineEdit>(dialog(), u"booking-comment"_s)->text(), u"Nachtrag"_s);

        // Typing again checks the field (the form validates now) but keeps the server's word.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"9"_s));
        QCOMPARE(amountField()->frame()->error(), u"Über dem Deckel."_s);
        QCOMPARE(top->text(), u"Bitte die Eingaben prüfen."_s);
        // A check of its own wins over it.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"0"_s));
        QCOMPARE(amountField()->frame()->error(), u"Bitte eine Dauer ungleich 0:00 eingeben."_s);
        // The 0 would be stopped by the form's own check, so a valid value has to be back before
        // the second submit can reach the server.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"9"_s));

        // The server's messages from the first try still stand here. They must not count as errors
        // of the form, or it could never be sent again.
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        QCOMPARE(m_answer->count, 1);
    }

    void failureWithoutFieldsShowsOnlyTheTopText()
    {
        // A refusal without field errors. It takes the place of the reply set in init().
        m_env->server().on("POST", kSinglePath,
                           Reply::json(409, {{"code", "ACCOUNT_CLOSED"}, {"message", "Das Konto ist abgeschlossen."}}));
        openForAnna();
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"8"_s));
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        auto *top = findWidget<ErrorLine>(dialog(), u"booking-error"_s);
        QVERIFY(waitUntil([&] { return top->message().has_value(); }));
        QCOMPARE(top->text(), u"Das Konto ist abgeschlossen."_s);
        // With no message meant for it, the amount's field stays without an error.
        QCOMPARE(amountField()->frame()->error(), std::nullopt);
        // Not busy any more: the form can be sent again.
        QVERIFY(findWidget<BusyButton>(dialog(), u"confirm-booking"_s)->isEnabled());
        QVERIFY(findWidget(dialog(), u"booking-cancel"_s)->isEnabled());
    }

    // The summary reads the text as it is, even when the check refuses it.
    void summaryFollowsTheTextEvenWhenRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("summary");  // empty: none
        // The check refuses this for an allotment, yet the summary shows it with its minus, so the
        // user sees how the text was read.
        QTest::newRow("negative allotment") << u"-8:00"_s << u"Kontingent: -8:00 h auf „Urlaub“ für Anna Huber buchen."_s;
        // A decimal comma means parts of an hour: 7,5 is 7:30.
        QTest::newRow("decimal") << u"7,5"_s << u"Kontingent: +7:30 h auf „Urlaub“ für Anna Huber buchen."_s;
        // Zero can be read but books nothing, so it gives no summary, just like a text that cannot
        // be read.
        QTest::newRow("zero") << u"0:00"_s << QString();
        QTest::newRow("unreadable") << u"acht"_s << QString();
    }

    void summaryFollowsTheTextEvenWhenRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, summary);
        openForAnna();
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, typed));
        // Both directions are checked: a summary where one is expected, and none where the column
        // is empty.
        QCOMPARE(summaryShown(), !summary.isEmpty());
        if (!summary.isEmpty())
            QCOMPARE(summaryText(), summary);
    }

    void negativeAllotmentIsRefusedAndNothingSent()
    {
        openForAnna();
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"-8:00"_s));
        // The check runs on submit, puts its message under the amount and stops before anything is
        // sent.
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        QCOMPARE(amountField()->frame()->error(), u"Der Wert darf nicht negativ sein."_s);
        QVERIFY(summaryShown());
        // The kind that allows it takes the same text at once.
        QVERIFY(clickNamed(dialog(), kindKey(AccountEntryKind::Adjustment)));
        // Choosing another kind checks the text again by that kind's rule. A correction may be
        // negative, so the error goes without a new submit.
        QCOMPARE(amountField()->frame()->error(), std::nullopt);
        QCOMPARE(amountField()->hintText(), u"Mit „-“ abbuchen, z. B. -8:00"_s);
        // Waits until everything pending is done, as the count of 0 would mean little right after
        // the click.
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_env->server().count("POST", kSinglePath), 0);
    }

    // While the booking runs nothing closes the dialog, neither Escape nor a tap
    // outside: it answers with the booking made, and the lists reload.
    void noWayOutWhileTheRequestRunsAndTheAnswerIsTheBooking()
    {
        // The delay leaves time to press Escape and tap outside while the request is still on its
        // way.
        m_env->server().on("POST", kSinglePath, Reply::json(201, createdEntryJson(904, account_samples::kMe)).delayed(800));
        m_env->server().on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(Json::array()));
        const QString accountsPath = u"/api/organizations/3/users/100/accounts"_s;
        ProviderScope &scope = m_env->scope();
        // The listener set up on this owner lives to the end of the test and keeps the balances in
        // use; the reload expected at the end depends on it.
        const AccountOwner owner{account_samples::kOrganization, account_samples::kMe};
        // An open person view follows the balances.
        const ProviderSubscription balances = scope.listen(userAccountsProvider(owner), [](const auto &) {}, true);
        // The first load has to be over before the dialog opens, so that a second request can only
        // come from the booking.
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", accountsPath) == 1; }));

        openForAnna();
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"8"_s));
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        // Busy has to show right after the click, before the server has answered, or a second
        // click could send the booking twice.
        QVERIFY(findWidget<BusyButton>(dialog(), u"confirm-booking"_s)->isBusy());
        QVERIFY(!findWidget(dialog(), u"booking-cancel"_s)->isEnabled());
        // From here the request has reached the server, so what follows really tries to close the
        // dialog in the middle of it.
        QVERIFY(waitUntil([&] { return m_env->server().count("POST", kSinglePath) == 1; }));
        QVERIFY(pressKey(findWidget(dialog(), u"booking-comment"_s), Qt::Key_Escape));
        QVERIFY(clickOutside());
        // Lets a close that was only queued by the key or the tap run now, so the checks below
        // would notice it.
        QCoreApplication::processEvents();
        QVERIFY(!m_answer->done);
        QVERIFY(dialog() && dialog()->isVisible());
        // The lists must not reload before the booking is made, as they would fetch the old
        // balances.
        QCOMPARE(m_env->server().count("GET", accountsPath), 1);

        // Waits well beyond the 800 ms of the delayed answer.
        QVERIFY(waitUntil([&] { return m_answer->done; }, 5000));
        QCOMPARE(m_answer->count, 1);
        QVERIFY(waitForWidgetGone(m_env->window(), u"booking-dialog"_s));
        // The second request is the reload after the booking; the listener itself does nothing to
        // start it.
        QVERIFY(waitUntil([&] { return m_env->server().count("GET", accountsPath) == 2; }, 5000));
    }

    // The account choice reads as a choice: an arrow at its end, and a list
    // that shows all three accounts without scrolling.
    void theAccountChoiceShowsItsArrowAndEveryAccount()
    {
        open({.accountTypes = {accountType(1, u"Urlaub"_s), accountType(2, u"Überstunden"_s, true, true),
                               accountType(3, u"Nachtgutstunden"_s)},
              .organizationId = account_samples::kOrganization,
              .people = anna()});
        auto *choice = findWidget<QComboBox>(dialog(), u"booking-account-type"_s);
        QVERIFY(choice);
        // initFrom() copies only the general state of the widget, so the parts special to a combo
        // box are filled in by hand. Without them the style has no arrow to give a place for.
        QStyleOptionComboBox option;
        option.initFrom(choice);
        option.editable = false;
        option.subControls = QStyle::SC_All;
        const QRect arrow = choice->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, choice);
        QVERIFY(!arrow.isEmpty());
        // A place for the arrow does not prove that it is drawn, so the widget is painted into an
        // image and looked at.
        const QImage picture = choice->grab().toImage();
        int dark = 0;
        // Counts the pixels in the arrow's place darker than a grey of 160, which is how a drawn
        // arrow stands out from a light field.
        for (int y = arrow.top(); y <= arrow.bottom(); ++y)
            for (int x = arrow.left(); x <= arrow.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 160 ? 1 : 0;
        // A handful of dark pixels is enough, so the test does not hang on the arrow's exact
        // shape. On failure the count is printed.
        QVERIFY2(dark >= 6, qPrintable(QString::number(dark)));

        choice->showPopup();
        QAbstractItemView *list = choice->view();
        QTRY_VERIFY(list->isVisible());
        QTRY_VERIFY(list->height() > 0);
        // A scroll bar whose maximum is 0 has nowhere to scroll to; the loop then checks that each
        // row also lies wholly inside the visible part.
        QCOMPARE(list->verticalScrollBar()->maximum(), 0);
        for (int row = 0; row < 3; ++row)
            QVERIFY(list->viewport()->rect().contains(list->visualRect(choice->model()->index(row, 0))));
        // The list is a popup of its own and is closed before cleanup() takes the window away.
        choice->hidePopup();
    }

    // Escape, "Abbrechen" and a tap outside close at once while nothing was
    // typed and ask "Änderungen verwerfen?" once hours or a comment were;
    // "Weiter bearbeiten" keeps what was typed, "Verwerfen" books nothing.
    void closingAsksOnceSomethingWasTyped_data()
    {
        // An empty field name means that nothing is typed. Three ways times three states make nine
        // rows.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("way");
        for (const QString &way : {u"escape"_s, u"cancel"_s, u"tap"_s}) {
            QTest::addRow("nothing typed, %s", qPrintable(way)) << QString() << way;
            QTest::addRow("hours, %s", qPrintable(way)) << u"booking-minutes"_s << way;
            QTest::addRow("comment, %s", qPrintable(way)) << u"booking-comment"_s << way;
        }
    }

    void closingAsksOnceSomethingWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, way);
        openForAnna();
        if (!field.isEmpty())
            QVERIFY(typeIntoNamed(dialog(), field, u"7"_s));
        // The result says whether the key, click or tap could be carried out, not whether the
        // dialog closed; that is checked below.
        QVERIFY(closeBy(way));
        // With nothing typed there must be no question, so the answer comes without one and the
        // row ends here.
        if (field.isEmpty()) {
            QVERIFY(waitUntil([&] { return m_answer->done; }));
            QCOMPARE(m_answer->count, 0);
            return;
        }
        // False answers "Weiter bearbeiten". The question goes, and the dialog stays open with its
        // text.
        QVERIFY(answerDiscardQuestion(m_env->window(), false));
        QVERIFY(settle(m_env->scope()));
        QVERIFY(!m_answer->done);
        QCOMPARE(findWidget<QLineEdit>(dialog(), field)->text(), u"7"_s);
        // Tries the same way again, since keeping the text once must not switch the question off
        // for the next time.
        QVERIFY(closeBy(way));
        QVERIFY(answerDiscardQuestion(m_env->window(), true));
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        // Discarding counts as closing without a booking: the caller gets 0, and the server never
        // hears of the hours.
        QCOMPARE(m_answer->count, 0);
        QCOMPARE(m_env->server().count("POST", kSinglePath), 0);
    }

    // Written for a bug: Escape on the open "Konto" list closed the dialog and the 7 was gone.
    void escapeOnTheOpenAccountListClosesOnlyTheList()
    {
        open({.accountTypes = {accountType(1, u"Urlaub"_s), accountType(2, u"Überstunden"_s, true, true)},
              .organizationId = account_samples::kOrganization,
              .people = anna()});
        // Typed hours are what would be lost, so they are there before the list opens.
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"7"_s));
        auto *choice = findWidget<QComboBox>(dialog(), u"booking-account-type"_s);
        choice->setFocus(Qt::TabFocusReason);
        // F4 opens a combo box's list from the keyboard, which leaves the choice focused, as it is
        // for a user without the mouse.
        QVERIFY(pressKey(choice, Qt::Key_F4));
        QTRY_VERIFY(choice->view()->isVisible());
        // Names no widget, unlike the F4 above, because the open list and not the field has to
        // take this key.
        QVERIFY(pressKey(Qt::Key_Escape));
        QTRY_VERIFY(!choice->view()->isVisible());
        QVERIFY(settle(m_env->scope()));
        QVERIFY(!m_answer->done);
        QVERIFY(dialog() && dialog()->isVisible());
        // The topmost overlay is still the booking dialog, so the key neither closed it nor laid
        // the discard question over it.
        QCOMPARE(ModalOverlay::topmostOverlay(m_env->window())->content(), dialog());
        QCOMPARE(findWidget<QLineEdit>(dialog(), u"booking-minutes"_s)->text(), u"7"_s);
    }

    // Written for a bug: the first digit added the summary, the dialog centred
    // again and "Kommentar" moved up under the pointer.
    void theFirstDigitMovesNothingBelowIt()
    {
        openForAnna();
        // The dialog has to come to rest first, or the movement of its opening would be measured
        // as well.
        QVERIFY(settle(m_env->scope()));
        QWidget *comment = findWidget(dialog(), u"booking-comment"_s);
        QWidget *window = m_env->window();
        // Measured in the window and not in the dialog, so a dialog that moves as a whole is
        // noticed too.
        const QPoint before = comment->mapTo(window, QPoint(0, 0));
        QVERIFY(!summaryShown());
        QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, u"7"_s));
        // Waits for the summary, whose appearing is the very moment that could push the fields,
        // and then for the layout to settle before measuring again.
        QTRY_VERIFY(summaryShown());
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(comment->mapTo(window, QPoint(0, 0)), before);
    }

private:
    // The rows all three kinds share. The message, the help and the sign of the sent minutes
    // depend on the kind; in rows with a message the last column is never read, because nothing is
    // sent.
    void amountRows(AccountEntryKind kind)
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("help");
        QTest::addColumn<qint64>("sent");
        const bool adjustment = kind == AccountEntryKind::Adjustment;
        const bool payout = kind == AccountEntryKind::Payout;
        // The help text for a text that needs no translation into hours and minutes, which is also
        // what an empty field shows.
        const QString help = adjustment ? u"Mit „-“ abbuchen, z. B. -8:00"_s
                             : payout   ? u"Wird vom Saldo abgebucht"_s
                                        : u"z. B. 200:00 oder 200"_s;
        const QString zero = u"Bitte eine Dauer ungleich 0:00 eingeben."_s;
        QTest::newRow("empty") << QString() << u"Bitte eine Dauer eingeben."_s << help << qint64(0);
        // A number without a colon is echoed as hours and minutes, so "0" shows "= 0:00 h", while
        // "0:00" in the next row keeps the general help.
        QTest::newRow("0") << u"0"_s << zero << u"= 0:00 h"_s << qint64(0);
        QTest::newRow("0:00") << u"0:00"_s << zero << help << qint64(0);
        // Only a correction accepts a minus and sends it as typed, -480. A payout refuses it
        // although it is sent as a negative number, because its sign is set by the kind.
        QTest::newRow("-8:00") << u"-8:00"_s << (adjustment ? QString() : u"Der Wert darf nicht negativ sein."_s) << help
                               << qint64(-480);
        // The limit itself is still allowed: 1666 × 60 + 40 is exactly 100000 minutes, sent as
        // -100000 for a payout.
        QTest::newRow("1666:40") << u"1666:40"_s << QString() << help << qint64(payout ? -100000 : 100000);
        // One minute over the limit is refused, which fixes the edge together with the row above.
        QTest::newRow("1666:41") << u"1666:41"_s << u"Höchstens 1666:40 h."_s << help << qint64(0);
        // 12.5 × 60 is 750 minutes. The echo shows a plus only for a correction, the one kind
        // where the sign is the user's choice.
        QTest::newRow("12,5") << u"12,5"_s << QString() << (adjustment ? u"= +12:30 h"_s : u"= 12:30 h"_s)
                              << qint64(payout ? -750 : 750);
        // The lower limit exists only where negative values are allowed; the other kinds already
        // refuse the minus.
        if (adjustment)
            QTest::newRow("-1666:41") << u"-1666:41"_s << u"Mindestens -1666:40 h."_s << help << qint64(0);
    }

    // Types one row's text and compares the help, the check by itself, and then either the message
    // under the field or the body that was sent.
    void checkAmount(AccountEntryKind kind)
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, help);
        QFETCH(qint64, sent);
        // The type is payable so that the payout segment can be clicked; the other kinds do not
        // mind.
        open({.accountTypes = {accountType(2, u"Überstunden"_s, true, true)},
              .organizationId = account_samples::kOrganization,
              .people = anna()});
        // The dialog starts with the allotment, so only the other kinds need a click.
        if (kind != AccountEntryKind::Allotment)
            QVERIFY(clickNamed(dialog(), kindKey(kind)));
        if (!typed.isEmpty())
            QVERIFY(typeIntoNamed(dialog(), u"booking-minutes"_s, typed));
        QCOMPARE(amountField()->hintText(), help);
        // Asks the check directly too. It gives no value for an accepted text, which stands as an
        // empty message in the table.
        QCOMPARE(validateBookingMinutes(typed, kind).value_or(QString()), message);
        QVERIFY(clickNamed(dialog(), u"confirm-booking"_s));
        if (!message.isEmpty()) {
            QCOMPARE(amountField()->frame()->error(), message);
            // A refused amount must send nothing, and that can be counted only once everything
            // pending is done.
            QVERIFY(settle(m_env->scope()));
            QCOMPARE(m_env->server().count("POST", kSinglePath), 0);
            return;
        }
        QVERIFY(waitUntil([&] { return m_answer->done; }));
        QCOMPARE(m_answer->count, 1);
        const Json body = m_env->server().last("POST", kSinglePath)->json();
        // The minutes carry the sign the server expects, so a payout is compared with its negative
        // value.
        QCOMPARE(body.at("minutes"), Json(sent));
        QCOMPARE(body.at("kind"), Json(wireValue(kind).toStdString()));
    }

    void open(BookingDialogInputs inputs)
    {
        // A fresh answer each time, so a coroutine left over from an earlier dialog writes into
        // its own and not into this one.
        m_answer = std::make_shared<Answer>();
        // The coroutine starts at once and goes on after this handle is gone. Its result reaches
        // the test only through m_answer.
        auto running = bookInto(m_env->window(), m_env->scope(), std::move(inputs), m_answer);
        Q_UNUSED(running);
        // Looks in the window, where the dialog opens as an overlay, and waits, since it need not
        // be there yet.
        m_dialog = waitForWidget(m_env->window(), u"booking-dialog"_s);
        QVERIFY(m_dialog);
    }

    void openForAnna()
    {
        open({.accountTypes = {accountType(1, u"Urlaub"_s)}, .organizationId = account_samples::kOrganization,
              .people = anna()});
    }

    // Null once the dialog has been destroyed, which is why some tests ask for the pointer before
    // its visibility.
    QWidget *dialog() const { return m_dialog.data(); }

    // A tap on the dim layer in the window's top left corner, outside the dialog.
    bool clickOutside() const
    {
        // Gives up when there is no overlay or when the dialog covers the corner, because a tap on
        // the dialog itself would prove nothing.
        ModalOverlay *overlay = ModalOverlay::topmostOverlay(m_env->window());
        if (!overlay || overlay->panel()->geometry().contains(QPoint(4, 4)))
            return false;
        // The click goes to the overlay itself, with the point in the overlay's own coordinates.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
        return true;
    }

    // Tries one of the three ways out and tells whether it could be done. Anything but "escape"
    // and "cancel" is the tap outside.
    bool closeBy(const QString &way) const
    {
        // Escape reaches the dialog that has the keyboard: the comment field takes it (nothing typed).
        if (way == u"escape"_s)
            return typeIntoNamed(dialog(), u"booking-comment"_s, QString(), true)
                   && pressKey(findWidget(dialog(), u"booking-comment"_s), Qt::Key_Escape);
        if (way == u"cancel"_s)
            return clickNamed(dialog(), u"booking-cancel"_s);
        return clickOutside();
    }

    // Found by its type, not by a name, so it relies on the amount being the dialog's only
    // duration field.
    DurationFormField *amountField() const { return dialog()->findChild<DurationFormField *>(); }

    // Climbs from the input through its parents to the nearest frame, which holds the label and
    // the error. Null when the input is missing or stands in no frame.
    FieldFrame *frameOf(const QString &inputName) const
    {
        for (QWidget *w = findWidget(dialog(), inputName); w; w = w->parentWidget()) {
            if (auto *frame = qobject_cast<FieldFrame *>(w))
                return frame;
        }
        return nullptr;
    }

    QAbstractButton *kindSegment(AccountEntryKind kind) const
    {
        return findWidget<SegmentedChoice>(dialog(), u"booking-kind"_s)->segment(wireValue(kind));
    }

    // Picks the type at that index with the keyboard, as a user without the mouse does.
    void chooseType(int index)
    {
        auto *types = findWidget<QComboBox>(dialog(), u"booking-account-type"_s);
        QVERIFY(types);
        // Each key press moves the choice by one entry, and the loops run until the index is
        // reached. It must therefore exist: at the end of the list a further Down moves nothing.
        while (types->currentIndex() < index)
            QVERIFY(pressKey(types, Qt::Key_Down));
        while (types->currentIndex() > index)
            QVERIFY(pressKey(types, Qt::Key_Up));
    }

    // The box may exist while it is hidden, so being found is not enough.
    bool summaryShown() const
    {
        auto *summary = findWidget<NoticeBox>(dialog(), u"booking-summary"_s);
        return summary && summary->isVisible();
    }

    // Gives an empty text while the summary is hidden, so a comparison fails instead of passing on
    // a message nobody sees.
    QString summaryText() const
    {
        auto *summary = findWidget<NoticeBox>(dialog(), u"booking-summary"_s);
        return summary && summary->isVisible() ? summary->message() : QString();
    }

    std::unique_ptr<StationAccountsEnv> m_env;
    // Shared with the coroutine, which holds its own reference and can still write its answer
    // safely when the test has moved on.
    std::shared_ptr<Answer> m_answer;
    QPointer<QWidget> m_dialog;
};

VELMORANTHIX_TEST_MAIN(BookingDialogTest)

} // namespace booking_dialog_test
#include "booking_dialog_test.moc"
