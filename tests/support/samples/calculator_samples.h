#pragma once

// The staffing calculator of station 7 as the server answers it: 35
// residents over the eight care levels with the legal ratios, half a
// full-time equivalent of § 5 surcharge, a team short of DGKP and in total,
// an uncounted qualification, one general hint and the whole legal basis.
// Tests change what their case needs.
//
//   StaffingCalculatorDto state = sampleCalculatorState();
//   state.saved = false;
//   server.on("GET", u"/api/stations/7/staffing-calculator"_s, Reply::json(state.toJson()));

#include "core/models/staffing_calculator_models.h"

#include <QDate>
#include <QDateTime>

namespace testing_support {

inline LegalBasisDto sampleLegalBasis()
{
    LegalBasisDto legal;
    legal.title = QStringLiteral("Durchführungsverordnung zum Wiener Wohn- und Pflegeheimgesetz");
    legal.shortTitle = QStringLiteral("WWPG-DVO");
    legal.citation = QStringLiteral("LGBl. für Wien Nr. 33/2023, § 4 bis § 6");
    legal.version = QStringLiteral("LGBl. Nr. 33/2023");
    legal.inForceSince = QDate(2023, 7, 1);
    legal.checkedAt = QDate(2026, 1, 15);
    legal.eli = QStringLiteral("https://www.ris.bka.gv.at/eli/lgbl/WI/2023/33/P4/NOR40254321");
    legal.consolidatedUrl =
        QStringLiteral("https://www.ris.bka.gv.at/GeltendeFassung.wxe?Abfrage=LrW&Gesetzesnummer=20000733");
    legal.sections = {
        {QStringLiteral("§ 4 Abs. 1"), QStringLiteral("Mindestpersonal aus Bewohnern je Pflegegeldstufe und Verhältniszahl.")},
        {QStringLiteral("§ 4 Abs. 2"), QStringLiteral("Unterschreitung um höchstens 10 % mit Begründung.")},
        {QStringLiteral("§ 5"), QStringLiteral("Mehrbedarf für besondere Betreuungsformen.")},
        {QStringLiteral("§ 6"), QStringLiteral("DGKP mindestens 30 %, Betreuung und Hilfe höchstens 20 %.")},
    };
    legal.interpretationNote = QStringLiteral("Die Aufteilung nach § 6 bezieht sich auf den Bedarf nach § 4 und § 5.");
    return legal;
}

inline StaffingCalculatorDto sampleCalculatorState()
{
    StaffingCalculatorDto state;
    state.stationId = 7;
    state.saved = true;
    state.input.residents = {0, 2, 4, 8, 10, 7, 3, 1};
    state.input.ratios = {20.0, 20.0, 7.0, 2.0, 1.75, 1.5, 1.25, 1.0};
    state.input.additionalFte = 0.5;
    state.input.additionalFteNote = QStringLiteral("Demenzwohngruppe");
    state.input.reductionPercent = 0;
    state.input.dgkpMinShare = 30;
    state.input.supportMaxShare = 20;
    state.input.fullTimeHoursPerWeek = 40;

    CalculatorResultDto &result = state.result;
    result.totalResidents = 35;
    result.minFte = 18.45;
    result.reductionPercent = 0;
    result.reductionFte = 0;
    result.additionalFte = 0.5;
    result.requiredFte = 18.95;
    result.weeklyHours = 758;
    result.dgkpMinFte = 5.69;
    result.dgkpMinWeeklyHours = 227.4;
    result.careMinFte = 9.47;
    result.careMinWeeklyHours = 379;
    result.supportMaxFte = 3.79;
    result.supportMaxWeeklyHours = 151.6;
    result.perDayHours = 108.29;
    result.perDay8h = 13.5;
    result.perDay12h = 9.0;
    result.perDayNote = QStringLiteral("Wochenstunden ÷ 7, ohne Urlaub, Krankenstand und Fortbildung.");

    CalculatorActualDto &actual = state.actual;
    actual.groups = {
        {QStringLiteral("DGKP"), QStringLiteral("DGKP"), {QStringLiteral("DGKP")}, 6, 5.2, 208},
        {QStringLiteral("CARE"), QStringLiteral("Pflege (PFA, PA)"), {QStringLiteral("PFA"), QStringLiteral("PA")}, 9, 7.8, 312},
        {QStringLiteral("SUPPORT"), QStringLiteral("Betreuung und Hilfe"), {QStringLiteral("HH")}, 1, 2.5, 100},
    };
    actual.unmapped = {{QStringLiteral("PRAKT"), QStringLiteral("Praktikum"), 2, 1.0, 40,
                        QStringLiteral("Praktikantinnen zählen nicht zum Mindestpersonal.")}};
    actual.totalFte = 16.5;
    actual.countableFte = 15.5;
    actual.nursingFte = 13.0;
    actual.weeklyHours = 620;
    actual.dgkpSharePercent = 27.44;

    state.checks = {
        {QStringLiteral("DGKP_MIN"), false, QStringLiteral("DGKP"), 5.69, 5.2,
         QStringLiteral("DGKP-Minimum um 0,49 VZÄ unterschritten.")},
        {QStringLiteral("SUPPORT_MAX"), true, QStringLiteral("Pflegepersonal"), 15.16, 13.0,
         QStringLiteral("Betreuung/Hilfe im erlaubten Rahmen.")},
        {QStringLiteral("TOTAL"), false, QStringLiteral("Gesamt"), 18.95, 15.5,
         QStringLiteral("Anrechenbares Personal um 3,45 VZÄ unter dem Bedarf.")},
    };
    state.hints = {{QStringLiteral("TEAM_INCOMPLETE"), Severity::Info, std::nullopt,
                    QStringLiteral("Zwei Mitglieder haben kein Wochenausmaß hinterlegt.")}};
    state.legal = sampleLegalBasis();
    state.updatedBy = UserRef{201, QStringLiteral("Eva Berger"), std::nullopt};
    state.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 15), Qt::UTC);
    return state;
}

} // namespace testing_support
