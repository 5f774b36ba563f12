// The pure computations of the time accounts: one table per function, on
// calendar dates (the expiry buckets across the change to summer time with
// TZ=Europe/Vienna).

#include "features/accounts/account_insights.h"

#include "core/format/formatters.h"

#include "account_samples.h"
#include "support/test_main.h"

#include <QTest>

#include <ctime>

namespace account_insights_test {

using namespace Qt::StringLiterals;
using namespace account_samples;

namespace {

// Fixed day that the computations get as today, so results do not move with the clock. The tables
// place their dates around it: 24 March is 14 days ahead and 25 March 15, the two sides of the
// edge between soon and later expiries, and March 2025 is the current month of the month series.
// Moving this day means working out the expected texts again.
const QDate kToday(2025, 3, 10);

// Uses the program's own name for the kind, so a renamed kind makes the expected lines fail.
QString kindName(AccountAttentionKind kind)
{
    return accountAttentionKindName(kind);
}

// Joins one attention to "code kind|title|hint". The first bar must stay behind the kind, because
// attentions() cuts there for the rows that expect nothing but the order.
QStringList described(const QList<AccountAttention> &attentions)
{
    QStringList out;
    for (const AccountAttention &a : attentions)
        out.append(a.balance.accountType.code + u' ' + kindName(a.kind) + u'|' + a.title + u'|' + a.hint);
    return out;
}

// Writes five fields with blanks between them. A value without a first expiry ends in "-", so the
// number of fields stays the same: "2025-03 600 - 120 2025-03-25" is a booked month with 120
// expiring minutes, "2025-04 600 F 0 -" a forecast without expiry.
QStringList described(const QList<AccountMonthValue> &values)
{
    QStringList out;
    for (const AccountMonthValue &v : values) {
        out.append(u"%1 %2 %3 %4 %5"_s.arg(v.month.toString())
                       .arg(v.minutes)
                       .arg(v.isForecast ? u"F"_s : u"-"_s)
                       .arg(v.expiringMinutes)
                       .arg(v.firstExpiry ? v.firstExpiry->toString(Qt::ISODate) : u"-"_s));
    }
    return out;
}

// Order of the fields: key, badge, title, subtitle, minutes, status. Key and badge have to stay in
// front, since planned() cuts a line after the second field when a row names no more than those
// two.
QStringList described(const QList<PlannedItem> &items)
{
    QStringList out;
    for (const PlannedItem &i : items) {
        out.append(i.key + u'|' + i.badge + u'|' + i.title + u'|' + i.subtitle + u'|' + QString::number(i.minutes)
                   + u'|' + plannedStatusLabel(i.status));
    }
    return out;
}

// The balance is fixed at 600 whatever amount expires, so the account is not negative and the
// expiry is the one attention a row expects from it. The credit goes into upcomingExpiries, the
// list that takes precedence over expiring.
AccountBalanceDto expiring(const QString &code, qint64 minutes, const QDate &on)
{
    AccountBalanceDto b = balanceOf(accountType(code, code + u"-Konto"_s), 600);
    b.upcomingExpiries = {credit(minutes, on)};
    return b;
}

// Balance and projection are given separately, so that a row can make one of them negative and
// leave the other positive.
AccountBalanceDto negative(const QString &code, qint64 balance, qint64 projected, bool allowNegative = false)
{
    AccountTypeDto type = accountType(code, code + u"-Konto"_s);
    type.allowNegative = allowNegative;
    return balanceOf(type, balance, projected);
}

// Sets capExceeded by hand instead of deriving it from balance and cap. That lets a row combine
// the flag with an empty cap.
AccountBalanceDto overCap(const QString &code, qint64 balance, std::optional<qint64> cap)
{
    AccountTypeDto type = accountType(code, code + u"-Konto"_s);
    type.capMinutes = cap;
    AccountBalanceDto b = balanceOf(type, balance);
    b.capExceeded = true;
    return b;
}

} // namespace

// Qt Test calls initTestCase() first and then the slots in their declared order. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row. The
// tests keep no state in the object, so a new one needs no particular place. As the class stands
// in a .cpp file, its moc output has to be included at the end of that file.
class AccountInsightsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void attentions_data();
    void attentions();
    void expiriesAndNextExpiry();
    void quota_data();
    void quota();
    void requestsAndUsage();
    void monthSeries_data();
    void monthSeries();
    void chartSemantics_data();
    void chartSemantics();
    void planned_data();
    void planned();
    void creditTexts_data();
    void creditTexts();
    void groupsByMonth();
    void ruleText_data();
    void ruleText();
    void workdays_data();
    void workdays();
    void monthNumeric();
};

void AccountInsightsTest::initTestCase()
{
    // Day counts must not depend on the zone: Vienna moves to summer time on 30 March 2025.
    qputenv("TZ", "Europe/Vienna");
    // qputenv() changes nothing but the environment; tzset() makes the C library read TZ again.
    // Both have to happen before the first table builds or compares dates.
    tzset();
}

// The expected order has four buckets: expiries up to 14 days ahead, negative accounts, exceeded
// caps, later expiries. The rows check the edges of these buckets first and their full order last.
void AccountInsightsTest::attentions_data()
{
    QTest::addColumn<QList<AccountBalanceDto>>("balances");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");

    // Stands in the bucket between soon and later expiries, so its place in the result shows on
    // which side an expiry was sorted.
    const AccountBalanceDto minus = negative(u"MI"_s, -60, -120);
    const QString minusText = u"MI negative|MI-Konto im Minus|Saldo -1:00 h – bitte mit der Stationsleitung klären."_s;
    // 10 March plus 14 days is 24 March, the last day that counts as soon. The negative account is
    // passed first and must come out second, so keeping the input order would fail.
    QTest::newRow("14 days ahead: soon, before the negatives")
        << QList{minus, expiring(u"ZA"_s, 120, QDate(2025, 3, 24))} << kToday
        << QStringList{u"ZA expiry|2:00 h ZA-Konto verfallen am 24.03.|Plane den Verbrauch vorher ein (R98)."_s,
                       minusText};
    // One day further the order turns round. Here the expiry is passed first, so again the input
    // order is not the expected one.
    QTest::newRow("15 days ahead: later, after the negatives")
        << QList{expiring(u"ZA"_s, 120, QDate(2025, 3, 25)), minus} << kToday
        << QStringList{minusText,
                       u"ZA expiry|2:00 h ZA-Konto verfallen am 25.03.|Plane den Verbrauch vorher ein (R98)."_s};
    // Local midnights 15 calendar days apart are only 14 days and 23 hours apart here.
    QTest::newRow("15 calendar days across the change to summer time")
        << QList{expiring(u"ZA"_s, 60, QDate(2025, 4, 4)), minus} << QDate(2025, 3, 20)
        << QStringList{minusText,
                       u"ZA expiry|1:00 h ZA-Konto verfallen am 04.04.|Plane den Verbrauch vorher ein (R98)."_s};
    // The account has a positive balance and nothing else to report, so dropping the past expiry
    // leaves an empty list.
    QTest::newRow("expired yesterday: not listed")
        << QList{expiring(u"ZA"_s, 60, kToday.addDays(-1))} << kToday << QStringList{};
    // A distance of 0 days still counts: the credit can be used up on its last day.
    QTest::newRow("expires today: soon")
        << QList{expiring(u"ZA"_s, 60, kToday)} << kToday
        << QStringList{u"ZA expiry|1:00 h ZA-Konto verfallen am 10.03.|Plane den Verbrauch vorher ein (R98)."_s};

    // With this code and time off allowed, the title says "NG" where the other accounts show their
    // name, and the hint suggests how to use the hours. The row sets code and flag together and
    // does not show which of them decides.
    AccountBalanceDto night = expiring(u"NACHT_GUT"_s, 90, QDate(2025, 3, 12));
    night.accountType.timeOffUsable = true;
    QTest::newRow("time off: the short name and its own hint")
        << QList{night} << kToday
        << QStringList{u"NACHT_GUT expiry|1:30 h NG verfallen am 12.03.|Plane sie vorher ein – zum Beispiel früher gehen "
                       u"nach einem Hauptdienst."_s};

    // Balance -60 and projection -120 would both qualify, but the account is reported once, with
    // the balance it already has.
    QTest::newRow("negative balance and projection: the balance alone") << QList{minus} << kToday
                                                                        << QStringList{minusText};
    // The balance of 60 is still positive, so the title speaks of the forecast. The hint gives the
    // size of the projected shortfall without its sign: -120 becomes 2:00 h.
    QTest::newRow("negative projection alone")
        << QList{negative(u"MI"_s, 60, -120)} << kToday
        << QStringList{u"MI negative|Prognose MI-Konto im Minus|Die geplanten Abwesenheiten übersteigen das Guthaben "
                       u"um 2:00 h."_s};
    // The account type's permission silences both the negative balance and the negative
    // projection.
    QTest::newRow("negative allowed") << QList{negative(u"MI"_s, -60, -120, true)} << kToday << QStringList{};
    // Without a cap there is no amount to name as exceeded, so the flag alone gives no attention.
    QTest::newRow("cap exceeded without a cap") << QList{overCap(u"UE"_s, 720, std::nullopt)} << kToday
                                                << QStringList{};
    // 720 - 600 = 120 minutes, shown as 2:00 h over the cap of 10:00 h.
    QTest::newRow("cap exceeded")
        << QList{overCap(u"UE"_s, 720, 600)} << kToday
        << QStringList{u"UE capExceeded|UE-Konto über der Obergrenze|2:00 h über 10:00 h – bitte Abbau planen (R94)."_s};

    // Distances from 10 March: F 3 days and E 10 days are soon, D is negative, C is over its cap,
    // B 22 days and A 41 days are later. Both expiry buckets are sorted by date, although the
    // input lists A before B and E before F. The expected lines have no bar, so titles and hints
    // are left out of the comparison.
    QTest::newRow("bucket order across accounts")
        << QList{expiring(u"A"_s, 60, QDate(2025, 4, 20)), expiring(u"B"_s, 60, QDate(2025, 4, 1)),
                 overCap(u"C"_s, 720, 600), negative(u"D"_s, -60, -60), expiring(u"E"_s, 60, QDate(2025, 3, 20)),
                 expiring(u"F"_s, 60, QDate(2025, 3, 13))}
        << kToday
        << QStringList{u"F expiry"_s, u"E expiry"_s, u"D negative"_s, u"C capExceeded"_s, u"B expiry"_s,
                       u"A expiry"_s};
}

void AccountInsightsTest::attentions()
{
    QFETCH(QList<AccountBalanceDto>, balances);
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    const QList<AccountAttention> attentions = accountAttentions(balances, today);
    QStringList got = described(attentions);
    // Rows that only name the order compare code and kind.
    if (!expected.isEmpty() && !expected.first().contains(u'|')) {
        // The first expected line decides for the whole row, so full and short lines cannot be
        // mixed in one row. An empty expectation skips the cut and fails on whatever line comes
        // back.
        for (QString &line : got)
            line = line.section(u'|', 0, 0);
    }
    QCOMPARE(got, expected);
    // Checked on the attentions themselves, since the described lines do not contain the date: an
    // expiry carries one, the other kinds do not.
    for (const AccountAttention &a : attentions)
        QCOMPARE(a.date.has_value(), a.kind == AccountAttentionKind::Expiry);
}

// Goes through one balance step by step. Each step builds on the lists left by the one before, so
// the order of the statements matters.
void AccountInsightsTest::expiriesAndNextExpiry()
{
    AccountBalanceDto b = balanceOf(accountType(u"ZA"_s));
    // Without upcoming expiries the expiring list counts.
    b.expiring = {credit(30, QDate(2025, 6, 1)), credit(60, QDate(2025, 3, 20)), credit(10, kToday.addDays(45)),
                  credit(20, kToday.addDays(46))};
    // The list is unsorted on purpose. From 10 March, day 45 is 24 April and still counts, day 46
    // is 25 April and does not; the result is sorted by date.
    QList<QDate> within;
    for (const ExpiringCreditDto &c : expiriesWithin(b, kToday, 45))
        within.append(c.expiresOn);
    QCOMPARE(within, (QList<QDate>{QDate(2025, 3, 20), kToday.addDays(45)}));
    // The earliest credit is meant, not the first in the list, which expires on 1 June.
    QCOMPARE(nextExpiry(b, kToday)->expiresOn, QDate(2025, 3, 20));
    // One upcoming expiry is enough to put the expiring list aside: the credit of 20 March is
    // still in b.expiring but no longer found. 1 September lies beyond the 45 days, while
    // nextExpiry() has no such limit and returns it.
    b.upcomingExpiries = {credit(5, QDate(2025, 9, 1))};
    QCOMPARE(expiriesWithin(b, kToday, 45).size(), 0);
    QCOMPARE(nextExpiry(b, kToday)->minutes, qint64(5));
    // A past credit in upcomingExpiries still hides the expiring list. There is no second look at
    // the credits of March and later, so nothing is left to name.
    b.upcomingExpiries = {credit(5, kToday.addDays(-1))};
    QVERIFY(!nextExpiry(b, kToday));
}

// Each expectation is a list of three numbers, or an empty list where no figures may come back at
// all.
void AccountInsightsTest::quota_data()
{
    QTest::addColumn<QList<AccountEntryDto>>("entries");
    QTest::addColumn<QList<ForecastEffectDto>>("forecast");
    QTest::addColumn<QList<qint64>>("expected");  // allotment, used, planned; empty for none

    // One debit and one credit: the planned figure counts the 240 minutes as a positive number and
    // does not offset the 60.
    const QList<ForecastEffectDto> forecast{effect({.date = QDate(2025, 4, 1), .minutes = -240}),
                                            effect({.date = QDate(2025, 5, 1), .minutes = 60,
                                                    .kind = AccountEntryKind::Adjustment})};
    // Allotment: 12000, without the negative correction of -60 and without the 9999 of 2024. Used:
    // 480 debited less 120 reversed is 360, and the debit of December 2024 stays out. Planned: 240
    // from the forecast.
    QTest::newRow("this year's allotments, debits and reversals")
        << QList{entry({.id = 1, .date = QDate(2025, 1, 1), .minutes = 12000, .kind = AccountEntryKind::Allotment}),
                 entry({.id = 2, .date = QDate(2025, 1, 2), .minutes = -60, .kind = AccountEntryKind::Allotment}),
                 entry({.id = 3, .date = QDate(2024, 1, 1), .minutes = 9999, .kind = AccountEntryKind::Allotment}),
                 entry({.id = 4, .date = QDate(2025, 2, 3), .minutes = -480, .kind = AccountEntryKind::AbsenceDebit}),
                 entry({.id = 5, .date = QDate(2025, 2, 4), .minutes = 120, .kind = AccountEntryKind::Reversal}),
                 entry({.id = 6, .date = QDate(2024, 12, 4), .minutes = -480,
                        .kind = AccountEntryKind::AbsenceDebit})}
        << forecast << QList<qint64>{12000, 360, 240};
    // The plain sum would be 0 - 120 = -120; the used figure is held at 0.
    QTest::newRow("more reversed than debited: nothing used")
        << QList{entry({.id = 1, .date = QDate(2025, 1, 1), .minutes = 600, .kind = AccountEntryKind::Allotment}),
                 entry({.id = 2, .date = QDate(2025, 2, 4), .minutes = 120, .kind = AccountEntryKind::Reversal})}
        << QList<ForecastEffectDto>{} << QList<qint64>{600, 0, 0};
    // The allotment of 2024 does not carry over. Without one in the year of today there are no
    // figures, even though the forecast holds a planned debit.
    QTest::newRow("no allotment this year")
        << QList{entry({.id = 1, .date = QDate(2024, 1, 1), .minutes = 600, .kind = AccountEntryKind::Allotment})}
        << forecast << QList<qint64>{};
}

void AccountInsightsTest::quota()
{
    QFETCH(QList<AccountEntryDto>, entries);
    QFETCH(QList<ForecastEffectDto>, forecast);
    QFETCH(QList<qint64>, expected);
    AccountBalanceDto b = balanceOf(accountType(u"URLAUB"_s));
    b.forecast = forecast;
    const std::optional<QuotaFigures> q = quotaFigures(b, entries, kToday);
    // Compared before the numbers, so a result that is absent or unexpected fails here and the
    // optional is not read while empty.
    QCOMPARE(q.has_value(), !expected.isEmpty());
    if (q)
        QCOMPARE((QList<qint64>{q->allotmentMinutes, q->usedMinutes, q->plannedMinutes}), expected);
}

// Small rules that need no table: the vacation code, the count of open requests and the sum of
// planned usage.
void AccountInsightsTest::requestsAndUsage()
{
    QVERIFY(isVacation(accountType(u"URLAUB"_s)));
    // The code is compared with its case, so a lower-case code is a different account.
    QVERIFY(!isVacation(accountType(u"urlaub"_s)));
    const AccountTypeDto type = accountType(u"NACHT_GUT"_s, {}, 1);
    const QList<TimeOffRequestDto> requests{
        request({.id = 1, .date = kToday}), request({.id = 2, .date = kToday, .accountTypeId = 2}),
        request({.id = 3, .date = kToday, .status = TimeOffStatus::Approved}), request({.id = 4, .date = kToday})};
    // Requests 1 and 4 count. Request 2 belongs to another account type and request 3 is already
    // decided.
    QCOMPARE(openRequestCount(type, requests), 2);
    AccountBalanceDto b = balanceOf(type);
    QCOMPARE(plannedUsageMinutes(b), qint64(0));
    // The sign decides, not the kind: 480 + 30 = 510, with the adjustment included and the credit
    // of 120 not offset.
    b.forecast = {effect({.date = kToday, .minutes = -480}),
                  effect({.date = kToday, .minutes = 120, .kind = AccountEntryKind::AutoNightCredit}),
                  effect({.date = kToday, .minutes = -30, .kind = AccountEntryKind::Adjustment})};
    QCOMPARE(plannedUsageMinutes(b), qint64(510));
}

// Without entries the series starts at the current month, because the earlier balances cannot be
// worked out. With entries it holds six months, which move from past to future as far as something
// is planned.
void AccountInsightsTest::monthSeries_data()
{
    QTest::addColumn<AccountBalanceDto>("balance");
    QTest::addColumn<bool>("withEntries");
    QTest::addColumn<QStringList>("expected");  // month, minutes, forecast, expiring minutes, first expiry

    const AccountTypeDto type = accountType(u"ZA"_s);
    // With no forecast and no entries the current balance is the one value known.
    QTest::newRow("without entries, nothing planned")
        << balanceOf(type, 600) << false << QStringList{u"2025-03 600 - 0 -"_s};

    // The balance of 600 already contains the credited 30 minutes, so March stays at 600. April
    // has no effect but is filled in, and May is 600 - 120 = 480.
    AccountBalanceDto planned = balanceOf(type, 600);
    planned.forecast = {effect({.date = QDate(2025, 5, 5), .minutes = -120})};
    planned.credited = {effect({.date = QDate(2025, 3, 5), .minutes = 30, .kind = AccountEntryKind::AutoNightCredit})};
    QTest::newRow("without entries, a forecast in May; credited already in the balance")
        << planned << false
        << QStringList{u"2025-03 600 - 0 -"_s, u"2025-04 600 F 0 -"_s, u"2025-05 480 F 0 -"_s};

    // An end date of the projection extends the series even without effects; the balance is
    // carried on unchanged.
    AccountBalanceDto until = balanceOf(type, 600);
    until.projectedUntil = QDate(2025, 5, 31);
    QTest::newRow("projected until May")
        << until << false << QStringList{u"2025-03 600 - 0 -"_s, u"2025-04 600 F 0 -"_s, u"2025-05 600 F 0 -"_s};

    // The entries are +600 in December and -120 in February: 0 up to November, 600 for December
    // and January, 480 from February on, which is also the current balance.
    QTest::newRow("with entries, nothing planned: six months back")
        << balanceOf(type, 480) << true
        << QStringList{u"2024-10 0 - 0 -"_s, u"2024-11 0 - 0 -"_s, u"2024-12 600 - 0 -"_s, u"2025-01 600 - 0 -"_s,
                       u"2025-02 480 - 0 -"_s, u"2025-03 480 - 0 -"_s};

    // With entries given, the credited 30 minutes do count: March is 480 + 30 = 510 and marked as
    // forecast. April is 510 - 120 = 390. The effect of November lies past August, the fifth month
    // ahead, and is cut off. The forecast is passed out of date order.
    AccountBalanceDto far = balanceOf(type, 480);
    far.forecast = {effect({.date = QDate(2025, 11, 2), .minutes = -60}),
                    effect({.date = QDate(2025, 4, 2), .minutes = -120})};
    far.credited = {effect({.date = QDate(2025, 3, 5), .minutes = 30, .kind = AccountEntryKind::AutoNightCredit})};
    QTest::newRow("with entries: six months, at most five ahead; credited effects count")
        << far << true
        << QStringList{u"2025-03 510 F 0 -"_s, u"2025-04 390 F 0 -"_s, u"2025-05 390 F 0 -"_s, u"2025-06 390 F 0 -"_s,
                       u"2025-07 390 F 0 -"_s, u"2025-08 390 F 0 -"_s};

    // The credit of 5 March is past and drops out, which leaves 90 + 30 = 120 minutes. The first
    // expiry is 25 March, because that credit stands first in the list, not the earlier 20 March.
    // April shows 0, since the expiring list is ignored beside upcoming expiries. Expiring minutes
    // do not lower the balance shown.
    AccountBalanceDto expiringMonths = balanceOf(type, 600);
    expiringMonths.projectedUntil = QDate(2025, 4, 30);
    expiringMonths.upcomingExpiries = {credit(60, QDate(2025, 3, 5)), credit(90, QDate(2025, 3, 25)),
                                       credit(30, QDate(2025, 3, 20))};
    expiringMonths.expiring = {credit(120, QDate(2025, 4, 10))};
    QTest::newRow("expiring minutes per month, from today on, first in list order")
        << expiringMonths << false << QStringList{u"2025-03 600 - 120 2025-03-25"_s, u"2025-04 600 F 0 -"_s};
}

void AccountInsightsTest::monthSeries()
{
    QFETCH(AccountBalanceDto, balance);
    QFETCH(bool, withEntries);
    QFETCH(QStringList, expected);
    // Stays empty for "no entries given", the case in which the series has no past.
    std::optional<QList<AccountEntryDto>> entries;
    if (withEntries) {
        // Together 480 minutes, the balance of the rows that use them, so history and current
        // balance agree.
        entries = QList{entry({.id = 1, .date = QDate(2024, 12, 1), .minutes = 600}),
                        entry({.id = 2, .date = QDate(2025, 2, 10), .minutes = -120})};
    }
    QCOMPARE(described(accountMonthSeries(balance, entries, kToday)), expected);
}

// The text is what a screen reader gets in place of the bars, so each month is spelled out with
// its balance.
void AccountInsightsTest::chartSemantics_data()
{
    QTest::addColumn<QList<AccountMonthValue>>("values");
    QTest::addColumn<QString>("expected");
    // The first month has its Austrian name, "Jänner". Without expiries the text ends after the
    // first sentence.
    QTest::newRow("one month") << QList{AccountMonthValue{.month = {2025, 1}, .minutes = 600}}
                               << u"Verlauf des Saldos: Jänner 10:00 h."_s;
    // Forecast months are marked one by one. The expiries follow as a sentence of their own,
    // joined by commas, and -30 minutes keep their sign as -0:30 h.
    QTest::newRow("forecast and expiries")
        << QList{AccountMonthValue{.month = {2025, 1}, .minutes = 600},
                 AccountMonthValue{.month = {2025, 2}, .minutes = -30, .isForecast = true, .expiringMinutes = 90,
                                   .firstExpiry = QDate(2025, 2, 20)},
                 AccountMonthValue{.month = {2025, 3}, .minutes = 0, .isForecast = true, .expiringMinutes = 60,
                                   .firstExpiry = QDate(2025, 3, 2)},
                 // Minutes without a date say nothing.
                 AccountMonthValue{.month = {2025, 4}, .minutes = 0, .isForecast = true, .expiringMinutes = 45}}
        << u"Verlauf des Saldos: Jänner 10:00 h, Februar -0:30 h (Prognose), März 0:00 h (Prognose), April 0:00 h "
           u"(Prognose). 1:30 h verfallen am 20.02., 1:00 h verfallen am 02.03."_s;
}

void AccountInsightsTest::chartSemantics()
{
    QFETCH(QList<AccountMonthValue>, values);
    QFETCH(QString, expected);
    QCOMPARE(accountChartSemantics(values), expected);
}

// Rows combine requests, forecast effects and credited effects of one account. Approved requests
// and the debit at the month's closing describe the same hours, so several rows check that these
// are not listed twice.
void AccountInsightsTest::planned_data()
{
    QTest::addColumn<QList<TimeOffRequestDto>>("requests");
    QTest::addColumn<QList<ForecastEffectDto>>("forecast");
    QTest::addColumn<QList<ForecastEffectDto>>("credited");
    QTest::addColumn<QString>("typeLabel");
    QTest::addColumn<QStringList>("expected");

    const QDate april7(2025, 4, 7);
    const TimeOffRequestDto approved =
        request({.id = 1, .date = april7, .status = TimeOffStatus::Approved, .decidedBy = u"Maria Berger"_s});
    const QString approvedLine =
        u"request-1|NG|Mo 07.04. · ganzer Tag|genehmigt von Maria Berger|-480|genehmigt"_s;
    const QString debitSubtitle = u"Abbuchung beim Monatsabschluss · Plan freigegeben"_s;

    // Matched by month, not by day: the request is for 7 April, the debit is dated 30 April. 480 -
    // 480 leaves 0, so the debit gets no line.
    QTest::newRow("approved request absorbed by the month's debit")
        << QList{approved} << QList{effect({.date = QDate(2025, 4, 30), .minutes = -480})}
        << QList<ForecastEffectDto>{} << QString() << QStringList{approvedLine};
    // 960 - 480 = 480 minutes remain for other absences. The debit has no comment, so the title is
    // a general one with the month and the badge a dash.
    QTest::newRow("a larger debit leaves the rest")
        << QList{approved} << QList{effect({.date = QDate(2025, 4, 30), .minutes = -960})}
        << QList<ForecastEffectDto>{} << QString()
        << QStringList{approvedLine,
                       u"effect-2025-04-ABSENCE_DEBIT|–|Weitere Abwesenheiten im April 2025|"_s + debitSubtitle
                           + u"|-480|geplant"_s};
    // The request uses up the first debit of April completely. The second keeps its full 240
    // minutes, and its badge "U" comes from the comment "1 × U".
    QTest::newRow("only the first debit of the month takes them up")
        << QList{approved}
        << QList{effect({.date = QDate(2025, 4, 20), .minutes = -480, .comment = u"2 × U"_s}),
                 effect({.date = QDate(2025, 4, 30), .minutes = -240, .comment = u"1 × U"_s})}
        << QList<ForecastEffectDto>{} << QString()
        << QStringList{approvedLine, u"effect-2025-04-ABSENCE_DEBIT|U|1 × U|"_s + debitSubtitle + u"|-240|geplant"_s};
    // 3 March is before today, but the debit of March is still to come, so the request is listed.
    // Without a decider the subtitle is just "genehmigt".
    QTest::newRow("approved without a decider; a past one in a month with a debit")
        << QList{request({.id = 2, .date = QDate(2025, 3, 3), .status = TimeOffStatus::Approved})}
        << QList{effect({.date = QDate(2025, 3, 31), .minutes = -480})} << QList<ForecastEffectDto>{} << QString()
        << QStringList{u"request-2|NG|Mo 03.03. · ganzer Tag|genehmigt|-480|genehmigt"_s};
    // Four reasons for no line: past without a debit in its month, rejected, withdrawn, and a
    // request of another account type.
    QTest::newRow("a past approved request without a debit, rejected and withdrawn ones")
        << QList{request({.id = 2, .date = QDate(2025, 3, 3), .status = TimeOffStatus::Approved}),
                 request({.id = 3, .date = april7, .status = TimeOffStatus::Rejected}),
                 request({.id = 4, .date = april7, .status = TimeOffStatus::Withdrawn}),
                 request({.id = 5, .date = april7, .accountTypeId = 2})}
        << QList<ForecastEffectDto>{} << QList<ForecastEffectDto>{} << QString() << QStringList{};
    // A label on the request itself becomes the badge. The subtitle says that the forecast does
    // not contain the request yet.
    QTest::newRow("requested, with the request's own label")
        << QList{request({.id = 6, .date = april7, .label = u"ZA"_s})} << QList<ForecastEffectDto>{}
        << QList<ForecastEffectDto>{} << QString()
        << QStringList{u"request-6|ZA|Mo 07.04. · ganzer Tag|wartet auf Stationsleitung · noch nicht in der Prognose|"
                       u"-480|beantragt"_s};
    // The request has no label of its own here, so the one of the account type is used.
    QTest::newRow("requested, the type's label")
        << QList{request({.id = 6, .date = april7})} << QList<ForecastEffectDto>{} << QList<ForecastEffectDto>{}
        << u"NGS"_s
        << QStringList{u"request-6|NGS|Mo 07.04. · ganzer Tag|wartet auf Stationsleitung · noch nicht in der Prognose|"
                       u"-480|beantragt"_s};

    // A ruleId of 0 stands for no rule, which the effect carries as an empty optional.
    const auto night = [](const QString &comment, std::optional<QString> rule, qint64 ruleId = 0) {
        return effect({.date = QDate(2025, 4, 2),
                       .minutes = 120,
                       .kind = AccountEntryKind::AutoNightCredit,
                       .comment = comment,
                       .ruleId = ruleId ? std::optional(ruleId) : std::nullopt,
                       .ruleName = std::move(rule),
                       .planStatus = PlanStatus::Writing});
    };
    const QString creditSubtitle = u"Gutschrift beim Monatsabschluss · Plan in Schreibphase"_s;
    // A comment that starts with "Nachtdienst" gives "ND", with or without a rule; a counted
    // comment under a rule gives "+". The rule's id is added to the key, which keeps credits of
    // the same month and kind apart, and its name opens the subtitle.
    QTest::newRow("badges of night credits")
        << QList<TimeOffRequestDto>{}
        << QList{night(u"Nachtdienst 02.04."_s, std::nullopt), night(u"2 × N"_s, u"Wochenende"_s, 12),
                 night(u"Nachtdienst am Wochenende"_s, u"WE"_s, 13)}
        << QList<ForecastEffectDto>{} << QString()
        << QStringList{u"effect-2025-04-AUTO_NIGHT_CREDIT|ND|Nachtdienst 02.04.|"_s + creditSubtitle + u"|120|geplant"_s,
                       u"effect-2025-04-AUTO_NIGHT_CREDIT-12|+|2 × N|Regel „Wochenende“ · "_s + creditSubtitle
                           + u"|120|geplant"_s,
                       u"effect-2025-04-AUTO_NIGHT_CREDIT-13|ND|Nachtdienst am Wochenende|Regel „WE“ · "_s
                           + creditSubtitle + u"|120|geplant"_s};

    // Effects without a rule, where the badge can come from nothing but the comment.
    const auto counted = [](const QString &comment) {
        return effect({.date = QDate(2025, 4, 3), .minutes = 60, .kind = AccountEntryKind::Adjustment,
                       .comment = comment, .planStatus = PlanStatus::InReview});
    };
    const QString reviewSubtitle = u"Gutschrift beim Monatsabschluss · Plan in Prüfung"_s;
    QStringList codes;
    // In order: the first code of several wins; a letter x is not the multiplication sign; a digit
    // outside ASCII and a no-break space do not match either; a plain count gives its code. The
    // keys are equal because month and kind are.
    for (const QString &badge : {u"N12"_s, u"–"_s, u"–"_s, u"–"_s, u"T"_s})
        codes.append(u"effect-2025-04-ADJUSTMENT|"_s + badge);
    QTest::newRow("badges of counted codes: ASCII digits and blanks only")
        << QList<TimeOffRequestDto>{}
        << QList{counted(u"3 × N12, 1 × ND"_s), counted(u"2 x N"_s), counted(u"\u0663 × N"_s),
                 counted(u"2\u00A0× N"_s), counted(u"1 × T"_s)}
        << QList<ForecastEffectDto>{} << QString() << codes;

    // Sorted by date first: 30 March leads although it is passed last. On 2 April the request
    // comes before the effect and the effect before the credited one. The effect of 1 April has 0
    // minutes and is dropped. Titles lose the closing's name and the rule, yet the first credited
    // line keeps the dash as badge although its title reads "1 × N".
    QTest::newRow("equal dates: requests, effects, credited; zero effects give no line")
        << QList{request({.id = 7, .date = QDate(2025, 4, 2)})}
        << QList{night(u"Nachtdienst 02.04."_s, std::nullopt),
                 effect({.date = QDate(2025, 4, 1), .minutes = 0, .kind = AccountEntryKind::Adjustment})}
        << QList{effect({.date = QDate(2025, 4, 2), .minutes = 60, .kind = AccountEntryKind::AutoNightCredit,
                         .comment = u"Monatsabschluss 1 × N (Regel „Wochenende“)"_s, .ruleId = 12,
                         .ruleName = u"Wochenende"_s}),
                 effect({.date = QDate(2025, 3, 30), .minutes = 60, .kind = AccountEntryKind::Adjustment,
                         .comment = u"Monatsabschluss 1 × N"_s})}
        << QString()
        << QStringList{u"credited-2025-03|–|Monatsabschluss 1 × N|Dienst absolviert · schon im Saldo, gebucht beim "
                       u"Monatsabschluss|60|gutgeschrieben"_s,
                       u"request-7|NG|Mi 02.04. · ganzer Tag|wartet auf Stationsleitung · noch nicht in der Prognose|"
                       u"-480|beantragt"_s,
                       u"effect-2025-04-AUTO_NIGHT_CREDIT|ND|Nachtdienst 02.04.|"_s + creditSubtitle + u"|120|geplant"_s,
                       u"credited-2025-04-12|+|1 × N|Dienst absolviert · schon im Saldo, gebucht beim "
                       u"Monatsabschluss|60|gutgeschrieben"_s};
}

void AccountInsightsTest::planned()
{
    QFETCH(QList<TimeOffRequestDto>, requests);
    QFETCH(QList<ForecastEffectDto>, forecast);
    QFETCH(QList<ForecastEffectDto>, credited);
    QFETCH(QString, typeLabel);
    QFETCH(QStringList, expected);
    // The type has id 1, the one the samples' requests are expected to belong to; the row with
    // accountTypeId 2 depends on the difference.
    AccountTypeDto type = accountType(u"NACHT_GUT"_s, u"Nachtgut"_s, 1);
    // An empty column leaves the type as the sample made it, for which the rows expect "NG".
    if (!typeLabel.isEmpty())
        type.timeOffLabel = typeLabel;
    AccountBalanceDto b = balanceOf(type, 600);
    b.forecast = forecast;
    b.credited = credited;
    QStringList got = described(plannedItems(b, requests, kToday));
    // Rows that only name key and badge compare those.
    if (!expected.isEmpty() && expected.first().count(u'|') == 1) {
        // Exactly one bar in the first expected line marks a row that names key and badge; other
        // rows compare the full line.
        for (QString &line : got)
            line = line.section(u'|', 0, 1);
    }
    QCOMPARE(got, expected);
}

// Two parts can be cut from a credit's comment: the leading name of the closing and the mention of
// the credit's own rule.
void AccountInsightsTest::creditTexts_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("rule");  // empty: no rule name
    QTest::addColumn<QString>("expected");
    QTest::newRow("rule and closing cut") << u"Monatsabschluss 2 × N (Regel „WE“)"_s << u"WE"_s << u"2 × N"_s;
    // Without a rule name there is nothing to look for, so the mention in brackets stays.
    QTest::newRow("without the rule only the closing")
        << u"Monatsabschluss 2 × N (Regel „WE“)"_s << QString() << u"2 × N (Regel „WE“)"_s;
    // The mention must name the credit's own rule; that of another rule is part of the text.
    QTest::newRow("another rule") << u"2 × N (Regel „WE“)"_s << u"Nacht"_s << u"2 × N (Regel „WE“)"_s;
    // The cut takes one blank along, so "A" and "B" stay one blank apart, and the second mention
    // remains.
    QTest::newRow("only the first mention")
        << u"A (Regel „WE“) B (Regel „WE“)"_s << u"WE"_s << u"A B (Regel „WE“)"_s;
    // The part cut off is the word with its blank behind it. A comment that is just the word would
    // otherwise become empty.
    QTest::newRow("the closing needs its blank") << u"Monatsabschluss"_s << QString() << u"Monatsabschluss"_s;
}

void AccountInsightsTest::creditTexts()
{
    QFETCH(QString, comment);
    QFETCH(QString, rule);
    QFETCH(QString, expected);
    // The empty column is passed on as no rule, not as a rule with an empty name.
    QCOMPARE(creditText(comment, rule.isEmpty() ? std::nullopt : std::optional(rule)), expected);
}

// Entries are passed out of order. Months come newest first, and within a month the later date
// leads: 15 March (4) before 1 March (2). Entries 1 and 3 share 10 February and come out as 3,1.
// March 2024 is a group apart from March 2025.
void AccountInsightsTest::groupsByMonth()
{
    const QList<AccountEntryDto> entries{
        entry({.id = 1, .date = QDate(2025, 2, 10)}), entry({.id = 2, .date = QDate(2025, 3, 1)}),
        entry({.id = 3, .date = QDate(2025, 2, 10)}), entry({.id = 4, .date = QDate(2025, 3, 15)}),
        entry({.id = 5, .date = QDate(2024, 3, 15)})};
    QStringList got;
    for (const AccountEntryGroup &group : groupEntriesByMonth(entries)) {
        QStringList ids;
        for (const AccountEntryDto &e : group.entries)
            ids.append(QString::number(e.id));
        got.append(group.month.toString() + u": "_s + ids.join(u','));
    }
    QCOMPARE(got, (QStringList{u"2025-03: 4,2"_s, u"2025-02: 3,1"_s, u"2024-03: 5"_s}));
    QVERIFY(groupEntriesByMonth({}).isEmpty());
}

// The rows follow the precedence of the text: quota, cap, accrual rules, night credit,
// description, validity, expiry. The samples often set a lower one as well, to show that it gives
// way.
void AccountInsightsTest::ruleText_data()
{
    QTest::addColumn<AccountTypeDto>("type");
    QTest::addColumn<bool>("withQuota");
    QTest::addColumn<int>("rules");
    QTest::addColumn<QString>("expected");

    // Each type below is a copy with one or two fields changed. withDescription and valid start
    // from sixMonths, so both also carry an expiry that their texts must not mention.
    AccountTypeDto plain = accountType(u"ZA"_s);
    AccountTypeDto capped = plain;
    capped.capMinutes = 2400;
    capped.expiryMonths = 3;
    AccountTypeDto monthly = plain;
    monthly.expiryMonths = 1;
    AccountTypeDto sixMonths = plain;
    sixMonths.expiryMonths = 6;
    AccountTypeDto night = plain;
    night.nightCreditMinutes = 120;
    AccountTypeDto nightExpiring = night;
    nightExpiring.expiryMonths = 3;
    AccountTypeDto withDescription = sixMonths;
    withDescription.description = u"Für Mehrstunden"_s;
    withDescription.validUntil = QDate(2025, 12, 31);
    AccountTypeDto valid = sixMonths;
    valid.validUntil = QDate(2025, 12, 31);
    AccountTypeDto blankDescription = plain;
    blankDescription.description = QString();

    // The type has a cap and an expiry and there is a rule, but the quota wins: 12000 minutes are
    // 200:00 h.
    QTest::newRow("quota") << capped << true << 1 << u"Jahreskontingent 200:00 h"_s;
    // 2400 minutes are 40:00 h. Neither the expiry of 3 months nor the rule is added behind a cap.
    QTest::newRow("cap") << capped << false << 1 << u"Obergrenze 40:00 h"_s;
    // A single rule is shown with its own text; the expiry follows in the singular for 1 month.
    QTest::newRow("one rule, one month") << monthly << false << 1 << u"Nachtdienste +2 h · verfällt nach 1 Monat"_s;
    // From two rules on they are counted instead of quoted.
    QTest::newRow("two rules, six months") << sixMonths << false << 2 << u"2 Gutschrift-Regeln · verfällt nach 6 Monaten"_s;
    QTest::newRow("one rule, no expiry") << plain << false << 1 << u"Nachtdienste +2 h"_s;
    // With no rules given, the night credit of the type itself is used: 120 minutes per night
    // duty.
    QTest::newRow("night credit") << night << false << 0 << u"+2:00 h je Nachtdienst"_s;
    QTest::newRow("night credit with expiry") << nightExpiring << false << 0
                                              << u"+2:00 h je Nachtdienst · verfällt nach 3 Monaten"_s;
    QTest::newRow("description alone") << withDescription << false << 0 << u"Für Mehrstunden"_s;
    // The validity is shown and the expiry of 6 months is not.
    QTest::newRow("valid until alone") << valid << false << 0 << u"gültig bis 31.12.2025"_s;
    QTest::newRow("expiry alone") << sixMonths << false << 0 << u"verfällt nach 6 Monaten"_s;
    QTest::newRow("nothing") << blankDescription << false << 0 << QString();
}

void AccountInsightsTest::ruleText()
{
    QFETCH(AccountTypeDto, type);
    QFETCH(bool, withQuota);
    QFETCH(int, rules);
    QFETCH(QString, expected);
    QList<AccrualRuleRefDto> refs;
    // The rules share one text, so a row can tell one rule from several just by the count.
    for (int i = 0; i < rules; ++i)
        refs.append(AccrualRuleRefDto{i + 1, u"Regel"_s, u"Nachtdienste +2 h"_s});
    const std::optional<QuotaFigures> quota =
        withQuota ? std::optional(QuotaFigures{12000, 0, 0}) : std::nullopt;
    QCOMPARE(accountRuleText(type, quota, refs), expected);
}

void AccountInsightsTest::workdays_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("target");  // below 0: none
    QTest::addColumn<QString>("expected");  // empty: none
    QTest::newRow("two days") << qint64(960) << qint64(480) << u"≈ 2 Tage"_s;
    // 720 / 480 = 1.5, written with a decimal comma.
    QTest::newRow("a day and a half") << qint64(720) << qint64(480) << u"≈ 1,5 Tage"_s;
    QTest::newRow("one day") << qint64(480) << qint64(480) << u"≈ 1 Tag"_s;
    // Zero days take the plural.
    QTest::newRow("nothing") << qint64(0) << qint64(480) << u"≈ 0 Tage"_s;
    // 500 / 480 is about 1.04 and rounds to 1. The singular goes by the rounded number, and no
    // ",0" is shown.
    QTest::newRow("rounded to a tenth") << qint64(500) << qint64(480) << u"≈ 1 Tag"_s;
    // A target of 0 would be a division by zero, so no text comes back.
    QTest::newRow("target 0") << qint64(480) << qint64(0) << QString();
    QTest::newRow("no target") << qint64(480) << qint64(-1) << QString();
}

void AccountInsightsTest::workdays()
{
    QFETCH(qint64, minutes);
    QFETCH(qint64, target);
    QFETCH(QString, expected);
    const std::optional<QString> text = formatWorkdays(minutes, target < 0 ? std::nullopt : std::optional(target));
    QCOMPARE(text.has_value(), !expected.isEmpty());
    if (text)
        QCOMPARE(*text, expected);
}

// The day is dropped and the month keeps two digits, so March is "03".
void AccountInsightsTest::monthNumeric()
{
    QCOMPARE(formatMonthNumeric(QDate(2026, 3, 5)), u"03/2026"_s);
    QCOMPARE(formatMonthNumeric(QDate(2025, 12, 31)), u"12/2025"_s);
}

VELMORANTHIX_TEST_GUILESS_MAIN(AccountInsightsTest)

} // namespace account_insights_test
#include "account_insights_test.moc"
