// The time-off request card in both views: the shown status, which buttons
// and lines appear and how they read, busy marks, the balance block, and
// that every button only calls the host.

#include "features/time_off/time_off_request_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/models/wire_enum.h"
#include "core/widgets/breakpoint_box.h"
#include "core/widgets/pill.h"
#include "features/time_off/time_off_colors.h"
#include "features/time_off/time_off_result_view.h"
#include "features/time_off/time_off_texts.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"
#include "time_off_samples.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QFloat16>
#include <QTest>
#include <QVBoxLayout>

namespace time_off_request_card_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using namespace testing_support;

namespace {

// Takes the request by value, so the sample passed in stays as it was. Leaving out balanceBefore
// also clears a balance the sample may carry, so a row shows balance figures only when it asks for
// them.
TimeOffRequestDto with(TimeOffRequestDto r, TimeOffPermissionsDto p, std::optional<qint64> balanceBefore = std::nullopt)
{
    r.permissions = p;
    r.balanceBeforeMinutes = balanceBefore;
    return r;
}

// Builds one range: consecutive dates from 10 March 2025, ids counted from 1 and the shared group
// g-1. Only Requested days get p in full; a decided day keeps p.revoke alone. Two statuses give
// ids 1 and 2 on 10 and 11 March, and the widget names expected in the rows below end in these
// ids.
QList<TimeOffRequestDto> range(const QList<TimeOffStatus> &statuses, TimeOffPermissionsDto p)
{
    QList<TimeOffRequestDto> days;
    for (int i = 0; i < statuses.size(); ++i)
        days << with(day({.id = i + 1, .date = QDate(2025, 3, 10).addDays(i), .groupId = u"g-1"_s,
                          .status = statuses[i]}),
                     statuses[i] == TimeOffStatus::Requested ? p : permissions(false, false, p.revoke, false));
    return days;
}

// What the user reads on a piece of the card.
QString readOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    // Trimmed, so spaces padding a button's caption don't count; label texts are compared exactly
    // as they are.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text().trimmed();
    if (auto *line = qobject_cast<TimeOffInfoLine *>(widget))
        return line->text();
    if (auto *chip = qobject_cast<Pill *>(widget))
        return chip->text();
    return widget->accessibleName();
}

// The arguments stand for approving, rejecting, revoking and withdrawing, in this order. Since
// revoke is false here, range() gives a decided day no permission at all when it is handed
// kDecide.
const TimeOffPermissionsDto kDecide = permissions(true, true, false, false);
const TimeOffPermissionsDto kNone = permissions(false, false, false, false);

} // namespace

// Cards are built straight from sample requests, without a server or a controller. The table
// behind content() covers what a card shows for a given set of days, view and busy mark; the other
// tests each build their own cards for clicks, the width-dependent layout and the frame colours.
class TimeOffRequestCardTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme outlives this method and is still there when the later tests build
        // their cards.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void content_data();
    void content();
    void buttonsOnlyCallTheHost();
    void balanceBesideTheDetailsWhenWide();
    void frameFollowsHighlightAndRevocation();
};

// Each row must stream its values in the order of these columns. Widgets are named by an id:
// card-wide ones end in the id of the first day, those of a single day in that day's own id.
void TimeOffRequestCardTest::content_data()
{
    QTest::addColumn<QList<TimeOffRequestDto>>("days");
    QTest::addColumn<bool>("forLead");
    QTest::addColumn<int>("busy"); // a TimeOffBusy, or -1 for idle
    QTest::addColumn<TimeOffStatus>("status");
    QTest::addColumn<QMap<QString, QString>>("texts"); // shown, with what they read ("" for any)
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("disabled");
    using Texts = QMap<QString, QString>;

    // Kept in a variable because the expected subtitle is worked out from the same days with
    // timeOffDays().
    const QList<TimeOffRequestDto> threeOpen =
        range({TimeOffStatus::Requested, TimeOffStatus::Requested, TimeOffStatus::Requested}, kDecide);
    // With several open days the approve button counts them, here 3. The minutes are those of the
    // whole range: three sample days of 8:00 h make 24:00 h.
    QTest::newRow("range, all open") << threeOpen << true << -1 << TimeOffStatus::Requested
                                     << Texts{{u"time-off-approve-1"_s, u"Alle 3 genehmigen"_s},
                                              {u"time-off-reject-1"_s, u"Ablehnen"_s},
                                              {u"time-off-card-subtitle-1"_s, u"Zeitraum · "_s + timeOffDays(threeOpen)},
                                              {u"time-off-card-minutes-1"_s, u"24:00 h NG"_s}}
                                     << QStringList{u"time-off-revoke-1"_s}
                                     << QStringList();
    // Decided days only: the first one's status; the rows show their own.
    QTest::newRow("range, approved and rejected")
        << range({TimeOffStatus::Approved, TimeOffStatus::Rejected}, kNone) << false << -1 << TimeOffStatus::Approved
        << Texts{{u"time-off-day-2"_s, QString()}, {u"time-off-status-REJECTED"_s, u"abgelehnt"_s}}
        << QStringList{u"time-off-approve-1"_s} << QStringList();
    // An open day decides the shown status even when it is not the first: day 1 is approved, day 2
    // requested, so the card reads as requested. A single open day drops the count from the
    // approve button.
    QTest::newRow("range, one requested among others")
        << range({TimeOffStatus::Approved, TimeOffStatus::Requested}, kDecide) << true << -1 << TimeOffStatus::Requested
        << Texts{{u"time-off-approve-1"_s, u"Genehmigen"_s}} << QStringList() << QStringList();
    // Alone on its card but of a range: revoked by its row only.
    QTest::newRow("range day alone")
        << QList<TimeOffRequestDto>{with(day({.id = 1, .groupId = u"g-1"_s, .status = TimeOffStatus::Approved}),
                                         permissions(false, false, true, false))}
        << true << -1 << TimeOffStatus::Approved
        << Texts{{u"time-off-card-subtitle-1"_s, u"Zeitraum · Mo 10.03."_s}, {u"time-off-revoke-day-1"_s, QString()}}
        << QStringList{u"time-off-revoke-1"_s} << QStringList();
    // Approving is not permitted here, yet both buttons are expected, and content() also checks
    // that both are enabled while idle.
    QTest::newRow("only rejecting allowed")
        << QList<TimeOffRequestDto>{with(day({.id = 1}), permissions(false, true, false, false))} << true << -1
        << TimeOffStatus::Requested << Texts{{u"time-off-approve-1"_s, u"Genehmigen"_s}, {u"time-off-reject-1"_s, u"Ablehnen"_s}}
        << QStringList() << QStringList();
    QList<TimeOffRequestDto> busyRange =
        range({TimeOffStatus::Requested, TimeOffStatus::Requested, TimeOffStatus::Approved}, kDecide);
    // Set by hand, because range() copies revoke from kDecide, where it is false. Only day 3 can
    // now be revoked.
    busyRange[2].permissions.revoke = true;
    // While the card is busy approving, both decision buttons stay but are disabled, and the
    // revoke button of day 3 is gone rather than disabled.
    QTest::newRow("approving") << busyRange << true << int(TimeOffBusy::Approve) << TimeOffStatus::Requested
                               << Texts{{u"time-off-approve-1"_s, u"Wird genehmigt …"_s}}
                               << QStringList{u"time-off-revoke-day-3"_s}
                               << QStringList{u"time-off-approve-1"_s, u"time-off-reject-1"_s};
    // The same days without the busy mark, which shows that the mark alone took the revoke button
    // away. Day 1 has none in either state, as it is not revocable.
    QTest::newRow("idle range shows the day's revoke") << busyRange << true << -1 << TimeOffStatus::Requested
                                                       << Texts{{u"time-off-revoke-day-3"_s, QString()}}
                                                       << QStringList{u"time-off-revoke-day-1"_s} << QStringList();
    // 480 minutes before minus 600 requested leaves -120, written as -2:00. The warning appears,
    // but the decision buttons must stay enabled, which content() checks for idle cards.
    QTest::newRow("balance short")
        << QList<TimeOffRequestDto>{with(day({.id = 1, .minutes = 600}), kDecide, 480)} << true << -1
        << TimeOffStatus::Requested
        << Texts{{u"time-off-card-after-1"_s, u"-2:00"_s}, {u"time-off-card-balance-1"_s, QString()},
                 {u"time-off-card-warning-1"_s, u"Reicht nicht – Hinweis P04, sperrt nicht"_s}}
        << QStringList{u"time-off-card-balance-line-1"_s} << QStringList();
    // Zero is a known balance, unlike an empty optional: 0 minus 600 minutes is -10:00, so the
    // block must still appear.
    QTest::newRow("no balance left")
        << QList<TimeOffRequestDto>{with(day({.id = 1, .minutes = 600}), kDecide, 0)} << true << -1 << TimeOffStatus::Requested
        << Texts{{u"time-off-card-after-1"_s, u"-10:00"_s}} << QStringList() << QStringList();
    // Nothing is left to decide on a rejected request, so the single balance line takes the place
    // of the block.
    QTest::newRow("lead, rejected with a balance")
        << QList<TimeOffRequestDto>{with(day({.id = 1, .status = TimeOffStatus::Rejected}), kNone, 480)} << true << -1
        << TimeOffStatus::Rejected << Texts{{u"time-off-card-balance-line-1"_s, timeOffBalanceLine(u"NG"_s, QDate(2025, 3, 10), 480)}}
        << QStringList{u"time-off-card-balance-1"_s, u"time-off-approve-1"_s} << QStringList();

    // Withdrawing is the only permission. The creator is someone other than the person the request
    // is for, which is what brings up the line naming who entered it.
    TimeOffRequestDto entered = with(day({.id = 1, .status = TimeOffStatus::Approved}), permissions(false, false, false, true));
    entered.createdBy = person(7, u"Lea Leitner"_s);
    // An empty comment must leave out the comment widget altogether, not show a blank line.
    entered.comment = QString();
    QTest::newRow("member, entered by the lead")
        << QList<TimeOffRequestDto>{entered} << false << -1 << TimeOffStatus::Approved
        << Texts{{u"time-off-card-created-1"_s, u"Eingetragen von Lea Leitner"_s},
                 {u"time-off-open-plan-1"_s, u"Im Dienstplan zeigen"_s},
                 {u"time-off-withdraw-1"_s, u"Zurückziehen"_s}}
        << QStringList{u"time-off-card-comment-1"_s} << QStringList();
    // The same request in the lead's view. Withdrawing is still permitted by the data, so it is
    // the view that hides the button and the line about who entered it.
    QTest::newRow("lead, entered by the lead") << QList<TimeOffRequestDto>{entered} << true << -1 << TimeOffStatus::Approved
                                               << Texts() << QStringList{u"time-off-card-created-1"_s,
                                                                         u"time-off-withdraw-1"_s}
                                               << QStringList();
    QTest::newRow("member, withdrawing") << QList<TimeOffRequestDto>{entered} << false << int(TimeOffBusy::Withdraw)
                                         << TimeOffStatus::Approved << Texts{{u"time-off-withdraw-1"_s, u"Wird zurückgezogen …"_s}}
                                         << QStringList() << QStringList{u"time-off-withdraw-1"_s};
    // content() hands every member card an onOpenPlan handler, so the button is missing here
    // because of the status, not for want of a handler.
    QTest::newRow("member, rejected single")
        << QList<TimeOffRequestDto>{with(day({.id = 1, .status = TimeOffStatus::Rejected}), kNone)} << false << -1
        << TimeOffStatus::Rejected << Texts() << QStringList{u"time-off-open-plan-1"_s} << QStringList();
}

void TimeOffRequestCardTest::content()
{
    QFETCH(QList<TimeOffRequestDto>, days);
    QFETCH(bool, forLead);
    QFETCH(int, busy);
    QFETCH(TimeOffStatus, status);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, disabled);
    using Texts = QMap<QString, QString>;
    // The alias is needed because QFETCH is a macro: the comma in QMap<QString, QString> would
    // split it into two arguments.
    QFETCH(Texts, texts);

    // Turns the table's int back into the optional: -1 becomes an empty one, meaning idle, and any
    // other value the TimeOffBusy it was cast from.
    TimeOffRequestCardFields fields{.forLead = forLead,
                                    .busy = busy < 0 ? std::nullopt : std::optional(TimeOffBusy(busy))};
    // Empty handlers stand in for the host. Each view gets only the ones that belong to it: three
    // for the lead, two for the member.
    if (forLead) {
        fields.onApprove = [] {};
        fields.onReject = [] {};
        fields.onRevoke = [](const TimeOffRequestDto &) {};
    } else {
        fields.onWithdraw = [] {};
        fields.onOpenPlan = [] {};
    }
    TimeOffRequestCard card{TimeOffGroup(days), fields};
    card.resize(520, card.sizeHint().height());
    card.show();

    // Checks the status twice: as the static function works it out from the group, and as the
    // status widget on the card, whose name ends in the wire form, such as REJECTED.
    QCOMPARE(TimeOffRequestCard::shownStatus(card.group()), status);
    QVERIFY(findWidget(&card, u"time-off-status-"_s + enumWire(status)));
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        QWidget *widget = findWidget(&card, it.key());
        QVERIFY2(widget, qPrintable(it.key()));
        // An empty expected text asks only that the widget exists, so a row can't use it to demand
        // a blank text.
        if (!it.value().isEmpty())
            QCOMPARE(readOf(widget), it.value());
    }
    for (const QString &name : absent)
        QVERIFY2(!findWidget(&card, name), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!findWidget(&card, name)->isEnabled(), qPrintable(name));
    // Idle buttons stay enabled, whatever the server allows of the two decisions.
    if (busy < 0) {
        // Either button may be missing, as on member cards; only those found are checked.
        for (const QString &name : {u"time-off-approve-1"_s, u"time-off-reject-1"_s}) {
            if (QWidget *button = findWidget(&card, name))
                QVERIFY2(button->isEnabled(), qPrintable(name));
        }
    }
    // Named with its days, as its headline shows them: one person's cards differ.
    QCOMPARE(card.accessibleName(), u"NG-Antrag von Anna Huber, "_s + timeOffGroupHeadline(card.group()));
}

// All three clicks go to the same card, one after the other. That works only if a click leaves the
// card as it is: had rejecting changed it, the approve button could be gone before its turn.
void TimeOffRequestCardTest::buttonsOnlyCallTheHost()
{
    QStringList calls;
    QList<TimeOffRequestDto> days =
        range({TimeOffStatus::Requested, TimeOffStatus::Approved, TimeOffStatus::Approved}, kDecide);
    // Days 2 and 3 are both approved, but only day 3 may be revoked, so the button is looked up by
    // the id 3.
    days[2].permissions.revoke = true;
    TimeOffRequestCard card{TimeOffGroup(days),
                            {.forLead = true,
                             .onApprove = [&] { calls << u"approve"_s; },
                             .onReject = [&] { calls << u"reject"_s; },
                             .onRevoke = [&](const TimeOffRequestDto &r) { calls << u"revoke %1"_s.arg(r.id); }}};
    card.resize(520, card.sizeHint().height());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(clickNamed(&card, u"time-off-reject-1"_s));
    QVERIFY(clickNamed(&card, u"time-off-approve-1"_s));
    QVERIFY(clickNamed(&card, u"time-off-revoke-day-3"_s));
    // The order is that of the clicks. The 3 comes from the request handed to onRevoke, which
    // proves that the day's own request is passed and not the first of the group.
    QCOMPARE(calls, QStringList({u"reject"_s, u"approve"_s, u"revoke 3"_s}));
}

void TimeOffRequestCardTest::balanceBesideTheDetailsWhenWide()
{
    const QList<TimeOffRequestDto> days{with(day({.id = 1, .minutes = 120}), kDecide, 600)};
    // Both widths lie far from the 700 at which the layout changes, so margins between the host
    // and the box can't tip the result.
    for (const int width : {900, 400}) {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // The host owns the card through the parent pointer and is itself destroyed at the end of
        // each pass, so the two widths never share a card.
        auto *card = new TimeOffRequestCard(TimeOffGroup(days), {.forLead = true}, &host);
        layout->addWidget(card);
        host.resize(width, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *box = card->findChild<BreakpointBox *>();
        QVERIFY(box);
        // The box has no answer until it has been laid out, hence the wait before the value is
        // read.
        QTRY_VERIFY(box->wide().has_value());
        QCOMPARE(*box->wide(), width >= 700);
        QWidget *block = findWidget(card, u"time-off-card-balance-1"_s);
        QVERIFY(block);
        // The share is the part of the balance the request uses up: 120 of 600 minutes is 0.2.
        // What remains is 480 minutes, the 8:00 expected next, and so there is no warning.
        QCOMPARE(block->property("share").toDouble(), 0.2);
        QCOMPARE(readOf(findWidget(card, u"time-off-card-after-1"_s)), u"8:00"_s);
        QVERIFY(!findWidget(card, u"time-off-card-warning-1"_s));
    }
}

void TimeOffRequestCardTest::frameFollowsHighlightAndRevocation()
{
    const TimeOffColors &c = timeOffColors();
    TimeOffRequestCard revoked{TimeOffGroup({day({.id = 1, .status = TimeOffStatus::Revoked})}), {}};
    QCOMPARE(revoked.frameBorder(), c.cardRevokedBorder);
    // The highlight goes on top of the revoked state: fill and border both change to the highlight
    // colours, and the revoked border gives way.
    revoked.setHighlighted(true);
    QCOMPARE(revoked.frameFill(), c.cardHighlightFill);
    QCOMPARE(revoked.frameBorder(), c.cardHighlightBorder);
    // The baseline: neither revoked nor highlighted, so the ordinary border applies.
    TimeOffRequestCard plain{TimeOffGroup({day({.id = 2, .status = TimeOffStatus::Approved})}), {}};
    QCOMPARE(plain.frameBorder(), c.cardBorder);
}

// Stands inside the namespace so that the class name resolves. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
VELMORANTHIX_TEST_MAIN(TimeOffRequestCardTest)

} // namespace time_off_request_card_test
#include "time_off_request_card_test.moc"
