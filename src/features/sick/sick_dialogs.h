#pragma once

// The whole change of an existing sick report from any screen that shows
// one: the question, the command and the one-line outcome. Each reads the
// clock once, and after every wait ends silently when its screen has gone.
//
//   runReported(this, [this, report] { return extendSickReport(this, *m_scope, report); });

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class ProviderScope;
class QWidget;
struct SickReportDto;
struct SickReportResultDto;

struct SickExtendChoice {
    std::optional<QDate> until; // none: an open end
};

[[nodiscard]] QCoro::Task<void> extendSickReport(QWidget *context, ProviderScope &scope, SickReportDto report);
// Before the first sick day this withdraws instead.
[[nodiscard]] QCoro::Task<void> endSickReport(QWidget *context, ProviderScope &scope, SickReportDto report);
[[nodiscard]] QCoro::Task<void> withdrawSickReport(QWidget *context, ProviderScope &scope, SickReportDto report);

// The choice dialogs; none when closed without a choice.
[[nodiscard]] QCoro::Task<std::optional<SickExtendChoice>> showSickExtendDialog(QWidget *context, SickReportDto report,
                                                                               QDate today);
[[nodiscard]] QCoro::Task<std::optional<QDate>> showSickEndDialog(QWidget *context, SickReportDto report, QDate today);

// "head · 2 Dienste krank markiert · 1 Tag nicht mehr krank · für 1 Dienst ist schon jemand eingesprungen – bitte prüfen"
[[nodiscard]] QString sickResultText(const SickReportResultDto &answer, const QString &head);
