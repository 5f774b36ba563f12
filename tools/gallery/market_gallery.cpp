/*
 * Draws the market's offer cards and assign dialogs from offers made up in code, in three
 * sections: the member's view, the lead's view and the dialogs. Small builders make the parts,
 * base() makes an open offer, and each named offer then changes what sets its state apart. The
 * page builder places them side by side or stacked, depending on the width. The provider scope
 * handed to the cards has to outlive them.
 */
#include "gallery/market_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "features/market/market_offer_card.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// From 7:00 to 13:30 is 390 minutes, of which 360 count as work, so 30 are left out.
MarketShiftDto early()
{
    MarketShiftDto s;
    s.shiftTypeId = 1;
    s.code = QStringLiteral("F");
    s.name = QStringLiteral("Frühdienst");
    s.description = QStringLiteral("Frühdienst 07:00–13:30");
    s.color = QStringLiteral("#5AA9F0");
    s.category = ShiftCategory::Day;
    s.start = LocalTime(7, 0);
    s.end = LocalTime(13, 30);
    s.workMinutes = 360;
    return s;
}

// A shift with its own times, so it has no type id, code or colour. It ends on the next day: 19:00
// to 7:30 is 750 minutes, of which 690 count as work. The long name shows how the card copes with
// text that doesn't fit one line.
MarketShiftDto ownNight()
{
    MarketShiftDto s;
    s.custom = true;
    s.name = QStringLiteral("Eigene Zeit: Nachtdienst mit Übergabe an den Frühdienst der Intensivstation");
    s.description = QStringLiteral("Eigene Zeit 19:00–07:30");
    s.category = ShiftCategory::Night;
    s.start = LocalTime(19, 0);
    s.end = LocalTime(7, 30);
    s.workMinutes = 690;
    return s;
}

UserRef person(qint64 id, const QString &name, std::optional<Gender> gender = std::nullopt)
{
    UserRef u;
    u.id = id;
    u.displayName = name;
    u.gender = gender;
    return u;
}

// The common start of every offer here: open, at station 7, created by the same person. Callers
// overwrite the status and add what the member or the lead sees.
MarketOfferDto base(qint64 id, QDate date, MarketShiftDto shift)
{
    MarketOfferDto o;
    o.id = id;
    o.stationId = 7;
    o.date = date;
    o.status = MarketOfferStatus::Open;
    o.shift = std::move(shift);
    o.createdBy = person(1, QStringLiteral("Petra Lang"));
    o.createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0));
    return o;
}

// The minutes are the same for every check: 9000 planned against 9600 is 600 short, so the
// difference is negative. A caller that changes one of the three has to keep the sum right.
MarketCheckDto check(MarketCheckResult result, const QString &summary)
{
    MarketCheckDto c;
    c.result = result;
    c.summary = summary;
    c.plannedMinutes = 9000;
    c.targetMinutes = 9600;
    c.differenceMinutes = -600;
    return c;
}

// The rule and the message are fixed, so findings differ only in title and severity.
Finding finding(const QString &title, Severity severity)
{
    Finding f;
    f.ruleId = QStringLiteral("R1");
    f.severity = severity;
    f.title = title;
    f.message = QStringLiteral("Zwischen dem Spätdienst am Vortag und diesem Dienst liegen 9:30 h.");
    return f;
}

// The member can still apply: canApply and the check are set, while the application status is left
// unset.
MarketOfferDto memberOpen()
{
    MarketOfferDto o = base(1, QDate(2025, 3, 12), early());
    o.note = QStringLiteral("Bitte mit Erfahrung auf der Überwachung.");
    MarketMineDto mine;
    mine.canApply = true;
    mine.check = check(MarketCheckResult::Ok, QStringLiteral("Passt in deinen Plan"));
    o.mine = mine;
    return o;
}

// The member's own application stands in two places, as the status in mine and as an entry in the
// applicants, and the two have to agree.
MarketOfferDto memberApplied()
{
    MarketOfferDto o = base(2, QDate(2025, 3, 15), ownNight());
    MarketMineDto mine;
    mine.status = MarketApplicationStatus::Pending;
    o.mine = mine;
    MarketApplicantDto me;
    me.user = person(100, QStringLiteral("Anna Huber"));
    me.status = MarketApplicationStatus::Pending;
    o.applicants = {me};
    return o;
}

// The offer's status and the member's own status change together: Assigned for the offer, Accepted
// for the member who got it.
MarketOfferDto memberGiven()
{
    MarketOfferDto o = base(3, QDate(2025, 3, 3), early());
    o.status = MarketOfferStatus::Assigned;
    MarketMineDto mine;
    mine.status = MarketApplicationStatus::Accepted;
    o.mine = mine;
    return o;
}

// Starts every applicant as pending with a check. Callers then change the status or drop the check
// for the other states.
MarketApplicantDto applicant(qint64 id, const QString &name, MarketCheckDto c, std::optional<Gender> gender = {})
{
    MarketApplicantDto a;
    a.user = person(id, name, gender);
    a.status = MarketApplicationStatus::Pending;
    a.appliedAt = QDateTime(QDate(2025, 3, 2), QTime(18, 40));
    a.check = std::move(c);
    return a;
}

// One open offer with four applicants in different states: a check with two findings, a
// qualification that doesn't fit, a blocked one and a withdrawn one. The page builder relies on
// Bernd's id 12 and on Bernd and Lea being first and second, so keep both when adding applicants.
MarketOfferDto leadOpen()
{
    MarketOfferDto o = base(4, QDate(2025, 3, 12), early());
    o.canManage = true;
    MarketCheckDto warning = check(MarketCheckResult::Violation, QStringLiteral("Ruhezeit unter 11 Stunden"));
    warning.findings = {finding(QStringLiteral("Ruhezeit unter 11 Stunden"), Severity::Violation),
                        finding(QStringLiteral("Sechs Dienste in Folge"), Severity::Warning)};
    MarketApplicantDto bernd = applicant(12, QStringLiteral("Bernd Maier"), warning);
    bernd.qualification = Qualification::Dgkp;
    bernd.comment = QStringLiteral("Kann gern, wenn ich um 13 Uhr gehen darf.");
    MarketCheckDto ok = check(MarketCheckResult::Ok, {});
    // The qualification is a flag apart from the result, so a check can be Ok and still carry this
    // mark.
    ok.qualificationOk = false;
    MarketApplicantDto lea = applicant(13, QStringLiteral("Lea Gruber"), ok, Gender::Female);
    lea.qualification = Qualification::Student;
    MarketCheckDto blocked = check(MarketCheckResult::Blocked, {});
    blocked.blockers = {QStringLiteral("An dem Tag krank gemeldet")};
    MarketApplicantDto chris = applicant(14, QStringLiteral("Chris Ober"), blocked);
    MarketApplicantDto gone = applicant(15, QStringLiteral("Dana Wolf"), check(MarketCheckResult::Ok, {}));
    gone.status = MarketApplicationStatus::Withdrawn;
    o.applicants = {bernd, lea, chris, gone};
    return o;
}

// The same offer type after the decision. The id in assignedTo is that of the one accepted
// applicant, and the other is marked as not chosen.
MarketOfferDto leadAssigned()
{
    MarketOfferDto o = base(5, QDate(2025, 3, 4), early());
    o.canManage = true;
    o.status = MarketOfferStatus::Assigned;
    o.assignedTo = person(12, QStringLiteral("Bernd Maier"));
    o.decidedBy = person(1, QStringLiteral("Petra Lang"));
    o.decidedAt = QDateTime(QDate(2025, 3, 2), QTime(9, 5));
    MarketApplicantDto bernd = applicant(12, QStringLiteral("Bernd Maier"), check(MarketCheckResult::Ok, {}));
    bernd.status = MarketApplicationStatus::Accepted;
    // applicant() always fills in a check, so it is taken out again here for applicants who are
    // already decided.
    bernd.check.reset();
    MarketApplicantDto lea = applicant(13, QStringLiteral("Lea Gruber"), check(MarketCheckResult::Ok, {}));
    lea.status = MarketApplicationStatus::NotChosen;
    lea.check.reset();
    o.applicants = {bernd, lea};
    return o;
}

// The dialog's panel as the overlay shows it.
QWidget *dialogPanel(const MarketOfferDto &offer, const MarketApplicantDto &applicant)
{
    auto *panel = new QFrame;
    // The style sheet selects by this name. Without it the border and background would also apply
    // to the frames inside the dialog.
    panel->setObjectName(QStringLiteral("market-gallery-dialog"));
    panel->setStyleSheet(QStringLiteral("QFrame#market-gallery-dialog { background: %1; border: 1px solid %2; "
                                        "border-radius: 16px; }")
                             .arg(DesignTokens::of().canvas().name(), DesignTokens::of().border().name()));
    panel->setMaximumWidth(480);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new AssignDialog(offer, applicant, panel));
    return panel;
}

QWidget *buildMarketGallery(ProviderScope &scope, int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Marktplatz: Angebotskarte"), &layout);
    const bool wide = width >= 840;

    auto *member = new QWidget;
    auto *memberGrid = new QGridLayout(member);
    memberGrid->setContentsMargins(0, 0, 0, 0);
    memberGrid->setSpacing(12);
    const QList<MarketOfferDto> memberOffers{memberOpen(), memberApplied(), memberGiven()};
    for (int i = 0; i < memberOffers.size(); ++i) {
        // The third argument is true only for index 1, the offer the member has applied for, so it
        // depends on the order of the list above.
        auto *card = new MarketOfferCard(scope, memberOffers[i], i == 1, member);
        if (wide) {
            memberGrid->addWidget(card, 0, i, Qt::AlignTop);
            // Equal stretch gives the three cards columns of the same width.
            memberGrid->setColumnStretch(i, 1);
        }
        else
            memberGrid->addWidget(card, i, 0);
    }
    layout->addWidget(gallerySection(QStringLiteral("Für Mitarbeitende: offen, gemeldet, bekommen"), member));

    auto *lead = new QWidget;
    auto *leadGrid = new QGridLayout(lead);
    leadGrid->setContentsMargins(0, 0, 0, 0);
    leadGrid->setSpacing(12);
    auto *open = new MarketOfferCard(scope, leadOpen(), false, lead);
    // Bernd's details open, as after a click on "Details".
    for (QAbstractButton *button : open->findChildren<QAbstractButton *>()) {
        // The name ends in the applicant's id, 12 for Bernd. If no button has it, the details stay
        // closed and nothing reports it.
        if (button->objectName() == QStringLiteral("market-details-12"))
            button->click();
    }
    auto *assigned = new MarketOfferCard(scope, leadAssigned(), false, lead);
    if (wide) {
        leadGrid->addWidget(open, 0, 0, Qt::AlignTop);
        leadGrid->addWidget(assigned, 0, 1, Qt::AlignTop);
        // The open offer has more to show and gets three fifths of the width: of 1000 px without
        // the spacing, 600 against 400, as far as the cards' minimum widths allow.
        leadGrid->setColumnStretch(0, 3);
        leadGrid->setColumnStretch(1, 2);
    } else {
        leadGrid->addWidget(open, 0, 0);
        leadGrid->addWidget(assigned, 1, 0);
    }
    layout->addWidget(gallerySection(QStringLiteral("Für die Leitung: Meldungen, vergeben"), lead));

    auto *dialogs = new QWidget;
    auto *dialogGrid = new QGridLayout(dialogs);
    dialogGrid->setContentsMargins(0, 0, 0, 0);
    dialogGrid->setSpacing(12);
    const MarketOfferDto offer = leadOpen();
    // Bernd's dialog shows a check with findings, Lea's the qualification that doesn't fit.
    dialogGrid->addWidget(dialogPanel(offer, offer.applicants.at(0)), 0, 0, Qt::AlignTop);
    // The second dialog goes to row 0, column 1 when wide and to row 1, column 0 when narrow.
    dialogGrid->addWidget(dialogPanel(offer, offer.applicants.at(1)), wide ? 0 : 1, wide ? 1 : 0, Qt::AlignTop);
    layout->addWidget(gallerySection(QStringLiteral("Dienst vergeben?"), dialogs));
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList marketGalleryPages()
{
    return {QStringLiteral("market-offer-card")};
}

QImage renderMarketGalleryPage(const QString &page, QSize windowSize)
{
    if (!marketGalleryPages().contains(page))
        return {};
    ProviderScope scope;
    // The page stays owned here and is only lent to the renderer. It is declared after the scope,
    // so the cards are destroyed before it.
    const std::unique_ptr<QWidget> content(buildMarketGallery(scope, windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerMarketGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, marketGalleryPages(), renderMarketGalleryPage);
}
