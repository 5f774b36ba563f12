#pragma once

// The lead's form that puts one duty of one day on the station's market: a
// shift type that may be offered, or own times, and an optional note. The
// day defaults to the nearest day with a plan that is not closed; the picker
// offers only days of such months.
//
//   co_await openMarketOfferForm(this, &scope, stationId);                 // the market screen
//   co_await openMarketOfferForm(origin, scope, stationId, day, from, to); // a staffing gap

#include "core/models/calendar_types.h"
#include "core/models/shift_type_models.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class CustomTimeSection;
class ErrorLine;
class LimitedTextEdit;
class NoticeBox;
class ProviderScope;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ShiftTypePicker;

using MarketPlanMonths = std::optional<QList<YearMonth>>;

// Today without months (or with none); else the first day, or today when that
// lies earlier, of the first month in ascending order that still holds it;
// today when no month does.
[[nodiscard]] QDate marketDefaultDate(QDate today, const MarketPlanMonths &months);
// The last day of the latest month, or today + 365 without months; never before today.
[[nodiscard]] QDate marketLastPickDay(QDate today, const MarketPlanMonths &months);
// From today on; with months only days of those months.
[[nodiscard]] bool marketDaySelectable(QDate day, QDate today, const MarketPlanMonths &months);
// The form's own checks of the duty, by field key; a later message for a key replaces an earlier one.
[[nodiscard]] QHash<QString, QString> marketOfferChecks(bool ownTime, std::optional<qint64> shiftTypeId,
                                                        const QString &start, const QString &end);

class MarketOfferForm final : public QWidget {
    Q_OBJECT
public:
    MarketOfferForm(ProviderScope &scope, qint64 stationId, std::function<void()> close,
                    std::optional<QDate> date = std::nullopt, std::optional<LocalTime> start = std::nullopt,
                    std::optional<LocalTime> end = std::nullopt, QWidget *parent = nullptr);

    // The chosen day, or the default one while none is chosen.
    [[nodiscard]] QDate shownDate() const;
    [[nodiscard]] bool ownTime() const { return m_ownTime; }
    [[nodiscard]] std::optional<qint64> chosenShiftTypeId() const { return m_shiftTypeId; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const QHash<QString, QString> &fieldErrors() const { return m_fieldErrors; }
    [[nodiscard]] std::optional<QString> errorText() const { return m_errorText; }
    [[nodiscard]] CustomTimeSection *times() const { return m_times; }
    [[nodiscard]] LimitedTextEdit *note() const { return m_note; }

    void chooseType(const ShiftTypeDto &type);
    void timesChanged();
    // The picker for the shown day; a picked day becomes the chosen one.
    QCoro::Task<void> pickDay();
    // Checks, then sends the offer for the shown day; closes on success.
    QCoro::Task<void> submit();

private:
    void setMonths(const MarketPlanMonths &months);
    void setTypes(const std::optional<QList<ShiftTypeDto>> &types);
    void refresh();
    void addDayField(QVBoxLayout *layout);
    void addNoteField(QVBoxLayout *layout);
    void addButtons(QVBoxLayout *layout);
    [[nodiscard]] QDate today() const;

    QPointer<ProviderScope> m_scope;
    qint64 m_stationId;
    std::function<void()> m_close;
    std::optional<QDate> m_date;
    std::optional<qint64> m_shiftTypeId;
    bool m_ownTime = true;
    bool m_busy = false;
    QHash<QString, QString> m_fieldErrors;
    std::optional<QString> m_errorText;
    MarketPlanMonths m_months;
    std::optional<QList<ShiftTypeDto>> m_types;

    NoticeBox *m_noPlanNotice = nullptr;
    QPushButton *m_dateButton = nullptr;
    ErrorLine *m_dateError = nullptr;
    CustomTimeSection *m_times = nullptr;
    QVBoxLayout *m_typesBox = nullptr;
    QWidget *m_typesContent = nullptr;
    ShiftTypePicker *m_picker = nullptr;
    ErrorLine *m_shiftError = nullptr;
    LimitedTextEdit *m_note = nullptr;
    ErrorLine *m_noteError = nullptr;
    QVBoxLayout *m_errorBox = nullptr;
    NoticeBox *m_errorNotice = nullptr;
    QPushButton *m_cancel = nullptr;
    BusyButton *m_submit = nullptr;
};

// In an adaptive sheet of at most 620 px; completes when it closes.
[[nodiscard]] QCoro::Task<void> openMarketOfferForm(QWidget *context, ProviderScope *scope, qint64 stationId,
                                                    std::optional<QDate> date = std::nullopt,
                                                    std::optional<LocalTime> start = std::nullopt,
                                                    std::optional<LocalTime> end = std::nullopt);
