/*
 * Draws two pages from fixed sample requests. For the card page, small builders make request
 * groups, card() wraps each in a card for the lead or the member, and the finished tree goes to
 * the shared renderer. The revocation page needs a shown window and running events instead,
 * because a coroutine opens the dialog; the window is grabbed and then destroyed with the dialog
 * still unanswered.
 */
#include "gallery/time_off_cards_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/models/shift_type_models.h"
#include "features/time_off/time_off_actions.h"
#include "features/time_off/time_off_request_card.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TimeOffRequestDto request(qint64 id, QDate date, TimeOffStatus status, qint64 minutes)
{
    TimeOffRequestDto r;
    r.id = id;
    r.date = date;
    r.status = status;
    r.minutes = minutes;
    r.user.id = 100;
    r.user.displayName = u"Maria Gruber"_s;
    r.station = TimeOffStationRef{7, u"Interne 3"_s};
    r.accountType = TimeOffAccountRef{5, u"NACHT_GUT"_s, u"NG"_s, u"Nachtgutstunden"_s};
    return r;
}

// Twelve hours long, so a whole day off costs 720 minutes in the samples that use this shift.
TimeOffShiftDto dayShift()
{
    TimeOffShiftDto shift;
    shift.label = u"T1"_s;
    shift.category = ShiftCategory::Day;
    shift.start = LocalTime(7, 0);
    shift.end = LocalTime(19, 0);
    return shift;
}

UserRef lead()
{
    UserRef ref;
    ref.id = 7;
    ref.displayName = u"Lea Leitner"_s;
    return ref;
}

// Takes the flags in the order approve, reject, revoke, withdraw; four bare booleans are easily
// swapped without a compile error.
TimeOffPermissionsDto allow(bool approve, bool reject, bool revoke, bool withdraw)
{
    TimeOffPermissionsDto p;
    p.approve = approve;
    p.reject = reject;
    p.revoke = revoke;
    p.withdraw = withdraw;
    return p;
}

// The shift runs from 07:00 to 19:00 and is to end at 09:00, which costs 10 hours or 600 minutes.
// With 480 in the balance the request falls 120 minutes short.
TimeOffGroup earlyEndShort()
{
    TimeOffRequestDto r = request(11, QDate(2026, 3, 9), TimeOffStatus::Requested, 600);
    r.kind = TimeOffKind::EarlyEnd;
    r.newEnd = LocalTime(9, 0);
    r.originalShift = dayShift();
    r.balanceBeforeMinutes = 480;
    r.comment = u"Elternsprechtag in der Schule"_s;
    r.permissions = allow(true, true, false, false);
    return TimeOffGroup({r});
}

// Three days, 16 to 18 March, joined by one group id. They cost 3 times 720, so 2160 of the 4200
// minutes, and 2040 would be left.
TimeOffGroup openRange()
{
    QList<TimeOffRequestDto> days;
    for (int i = 0; i < 3; ++i) {
        TimeOffRequestDto r = request(21 + i, QDate(2026, 3, 16).addDays(i), TimeOffStatus::Requested, 720);
        r.groupId = u"g-7"_s;
        r.originalShift = dayShift();
        r.balanceBeforeMinutes = 4200;
        r.permissions = allow(true, true, false, false);
        days << r;
    }
    return TimeOffGroup(days);
}

// A range with a split decision: 23 and 25 March are approved and may be revoked, 24 March is
// rejected and may not.
TimeOffGroup approvedRange()
{
    QList<TimeOffRequestDto> days;
    for (int i = 0; i < 3; ++i) {
        TimeOffRequestDto r = request(31 + i, QDate(2026, 3, 23).addDays(i),
                                      i == 1 ? TimeOffStatus::Rejected : TimeOffStatus::Approved, 462);
        r.groupId = u"g-8"_s;
        r.permissions = allow(false, false, i != 1, false);
        days << r;
    }
    return TimeOffGroup(days);
}

// 1500 minutes less 720 leave 780. The request was created by the lead, not by the member it is
// for.
TimeOffGroup memberApproved()
{
    TimeOffRequestDto r = request(41, QDate(2026, 3, 12), TimeOffStatus::Approved, 720);
    r.originalShift = dayShift();
    r.balanceBeforeMinutes = 1500;
    r.createdBy = lead();
    r.permissions = allow(false, false, false, true);
    return TimeOffGroup({r});
}

TimeOffGroup memberRejected()
{
    TimeOffRequestDto r = request(42, QDate(2026, 3, 4), TimeOffStatus::Rejected, 462);
    r.decisionComment = u"Am 04.03. ist die Station schon knapp besetzt."_s;
    r.decidedBy = lead();
    return TimeOffGroup({r});
}

// Each role gets its own callbacks, which do nothing; the other role's stay unset. Inside this
// function lead is the flag and hides the function lead().
QWidget *card(const TimeOffGroup &group, bool lead, std::optional<TimeOffBusy> busy = std::nullopt,
              bool highlighted = false)
{
    TimeOffRequestCardFields fields{.forLead = lead, .busy = busy, .highlighted = highlighted};
    if (lead) {
        fields.onApprove = [] {};
        fields.onReject = [] {};
        fields.onRevoke = [](const TimeOffRequestDto &) {};
    } else {
        fields.onWithdraw = [] {};
        fields.onOpenPlan = [] {};
    }
    return new TimeOffRequestCard(group, fields);
}

QWidget *column(const QList<QWidget *> &cards)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget *c : cards)
        layout->addWidget(c);
    return box;
}

QWidget *buildCards(int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(u"NG-Anträge: Karten"_s, &layout);
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(24);
    cells->setVerticalSpacing(16);
    // From 1000 pixels the member's section stands in row 0, column 1; at 999 it moves to row 1,
    // column 0, below the lead's.
    const bool two = width >= 1000;
    QWidget *lead = gallerySection(u"Stationsleitung"_s,
                                   column({card(earlyEndShort(), true), card(openRange(), true, TimeOffBusy::Approve),
                                           card(approvedRange(), true)}));
    QWidget *member = gallerySection(u"Eigene Anträge"_s,
                                     column({card(memberApproved(), false, std::nullopt, true),
                                             card(openRange(), false), card(memberRejected(), false)}));
    cells->addWidget(lead, 0, 0, Qt::AlignTop);
    cells->addWidget(member, two ? 0 : 1, two ? 1 : 0, Qt::AlignTop);
    cells->setColumnStretch(0, 3);
    // Set just for two columns: an empty second column with a stretch would still claim two fifths
    // of the width.
    if (two)
        cells->setColumnStretch(1, 2);
    layout->addWidget(grid);
    layout->addStretch(1);
    return page;
}

QImage renderRevoke(QSize windowSize)
{
    auto window = std::make_unique<QWidget>();
    window->resize(windowSize);
    // Must be set before show(), so that the window is laid out and painted like a shown one
    // without appearing on the screen.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    TimeOffRequestDto free = request(51, QDate(2026, 3, 14), TimeOffStatus::Approved, 462);
    ShiftTypeDto t1;
    t1.id = 1;
    t1.code = u"T1"_s;
    t1.name = u"Tagdienst lang"_s;
    t1.category = ShiftCategory::Day;
    t1.startTime = LocalTime(7, 0);
    t1.endTime = LocalTime(19, 0);
    ShiftTypeDto n;
    n.id = 2;
    n.code = u"N"_s;
    n.name = u"Nachtdienst"_s;
    n.category = ShiftCategory::Night;
    n.startTime = LocalTime(19, 0);
    n.endTime = LocalTime(7, 0);
    // The task is kept but not awaited: nobody answers the dialog, so waiting for a decision would
    // not end.
    QCoro::Task<std::optional<RevokeDecision>> open = showRevokeDialog(window.get(), free, {t1, n});
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QImage picture = window->grab().toImage();
    // The picture is already a copy, so the window can go; the last round of events handles what
    // its destruction sets off.
    window.reset();
    QApplication::processEvents();
    return picture;
}

} // namespace

QStringList timeOffCardsGalleryPages()
{
    return {u"time-off-cards"_s, u"time-off-revoke"_s};
}

// Compares with its own literals, not with the list above, so a new page needs a name there and a
// branch here.
QImage renderTimeOffCardsGalleryPage(const QString &page, QSize windowSize)
{
    if (page == u"time-off-revoke"_s)
        return renderRevoke(windowSize);
    if (page != u"time-off-cards"_s)
        return {};
    const std::unique_ptr<QWidget> content(buildCards(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerTimeOffCardsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, timeOffCardsGalleryPages(), renderTimeOffCardsGalleryPage);
}
