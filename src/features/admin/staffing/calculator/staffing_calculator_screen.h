#pragma once

// The staffing calculator at "/admin/staffing/calculator": the selected
// station's residents per care level in, the server's minimum staff out.
// Every change is previewed on the server (debounced, only the newest answer
// counts), "Speichern" stores the input, and the result can be handed to the
// staffing section as two suggested requirements. The page checks the right
// itself, since the route lies outside the administration's section body.
//
//   pages.set(RouteId::StaffingCalculator, [](const RoutePage &, ProviderScope &scope) {
//       return new StaffingCalculatorScreen(scope);
//   });

#include "features/admin/staffing/calculator/calculator_draft.h"
#include "features/admin/staffing/calculator/calculator_inputs.h"

#include "core/models/staffing_calculator_models.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class AdminLeaveGuard;
class AdminSaveBar;
class AdjustmentsCard;
class CalculatorLegalCard;
class DraftSave;
class NotesCard;
class PerDayCard;
class QLabel;
class QPushButton;
class QRegularExpression;
class QScrollArea;
class QVBoxLayout;
class RequiredStaffCard;
class ResidentsCard;
class SharesCard;
class StaffMixCard;
class TargetActualCard;
struct Session;
template<typename T>
class AsyncValueView;

// How long a typed change waits before its preview; tests shorten it.
struct CalculatorTimings {
    std::chrono::milliseconds previewDebounce{300};
    std::chrono::milliseconds showResults{250};
    std::chrono::milliseconds showLegal{200};
};
[[nodiscard]] CalculatorTimings &calculatorTimings();

// From this width of the content the inputs and results stand side by side.
inline constexpr int kCalculatorWideFrom = 980;

// "residents[0]" … "ratios[7]".
[[nodiscard]] const QRegularExpression &calculatorIndexedField();
// The keys shown at a field; every other key goes into the error notice.
[[nodiscard]] bool isKnownCalculatorField(const QString &key);
// "Rechtsgrundlage: WWPG-DVO § 4 · <version>".
[[nodiscard]] QString calculatorLegalReference(const LegalBasisDto &legal);

// The bar below the page: the save state, "Speichern", and in the one-column
// layout the required staff above the state, which scrolls to the results.
class CalculatorBottomBar final : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool dirty = false;
        bool saving = false;
        const StaffingCalculatorDto *shown = nullptr;
        bool showResultLink = false;
    };

    CalculatorBottomBar(std::function<void()> showResults, std::function<void()> save, QWidget *parent = nullptr);
    void setState(const State &state);
    [[nodiscard]] AdminSaveBar *saveBar() const { return m_bar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elide();

    QString m_stateText;
    AdminSaveBar *m_bar;
    QPushButton *m_result;
    QLabel *m_resultFigure;
};

class CalculatorPage final : public QWidget {
    Q_OBJECT
public:
    CalculatorPage(ProviderScope &scope, qint64 stationId, std::optional<QString> stationName,
                    QWidget *parent = nullptr);
    ~CalculatorPage() override;

    [[nodiscard]] qint64 stationId() const { return m_stationId; }
    [[nodiscard]] CalculatorDraft *draft() const { return m_draft.get(); }
    [[nodiscard]] const std::optional<StaffingCalculatorDto> &shownState() const { return m_shown; }
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] bool isUpdating() const { return m_updating; }
    [[nodiscard]] bool isSaving() const;
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] const QMap<QString, QString> &serverFieldErrors() const { return m_serverErrors; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_error; }

    void sync(const StaffingCalculatorDto &state);
    void _setDirty(bool dirty);
    void _changed(const QString &key, bool now = false);
    void _switch(const QString &key, bool on);
    void _reset(const QString &key);
    void _resetAll();
    void _schedulePreview(std::chrono::milliseconds delay);
    void _preview();
    void save();
    void applyError(std::exception_ptr failure);
    void _leave();
    void _close();
    void _adopt();
    void _showResults();
    void _showLegal();
    // Ends the page's work before it goes: the timer, the guard's mark, late answers.
    void retire();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeValue(const AsyncValue<StaffingCalculatorDto> &value);
    void takePending();
    void build();
    [[nodiscard]] QWidget *_inputs();
    [[nodiscard]] QWidget *_results();
    void arrange(bool wide);
    void redraw();
    void drawLegal();
    [[nodiscard]] CalculatorInputContext context();
    [[nodiscard]] QScrollArea *scrollController() const;
    void scrollTo(QScrollArea *area, int value, std::chrono::milliseconds duration);
    QCoro::Task<void> resetAllTask();
    QCoro::Task<void> previewTask();
    QCoro::Task<void> leaveTask();
    QCoro::Task<void> adoptTask();

    QPointer<ProviderScope> m_scope;
    qint64 m_stationId;
    std::optional<QString> m_stationName;
    std::shared_ptr<AdminLeaveGuard> m_guard;
    std::unique_ptr<CalculatorDraft> m_draft;
    DraftSave *m_save;
    std::optional<StaffingCalculatorDto> m_pending;  // the provider's newest value
    std::optional<QByteArray> m_lastTaken;           // of the provider's value last taken over
    std::optional<StaffingCalculatorDto> m_shown;
    QString m_savedSignature;
    bool m_dirty = false;
    QMap<QString, QString> m_serverErrors;
    std::optional<QString> m_error;
    QTimer m_timer;
    int m_counter = 0;
    bool m_updating = false;
    bool m_legalOpen = false;
    bool m_wide = false;
    int m_shownVersion = 0;
    int m_drawnVersion = -1;
    std::optional<QString> m_drawnError;

    AsyncValueView<StaffingCalculatorDto> *m_view = nullptr;
    QWidget *m_editor = nullptr;
    QScrollArea *m_inputsScroll = nullptr;
    QScrollArea *m_resultsScroll = nullptr;
    QVBoxLayout *m_inputsColumn = nullptr;
    QVBoxLayout *m_resultsColumn = nullptr;
    QWidget *m_inputsBlock = nullptr;
    QWidget *m_resultsBlock = nullptr;
    QLabel *m_heading = nullptr;
    QPushButton *m_legalLink = nullptr;
    QLabel *m_legalLinkText = nullptr;
    QPushButton *m_resetAll = nullptr;
    QLabel *m_overrideCount = nullptr;
    QVBoxLayout *m_errorSlot = nullptr;
    ResidentsCard *m_residents = nullptr;
    AdjustmentsCard *m_adjustments = nullptr;
    SharesCard *m_shares = nullptr;
    NotesCard *m_notes = nullptr;
    RequiredStaffCard *m_required = nullptr;
    StaffMixCard *m_mix = nullptr;
    TargetActualCard *m_actual = nullptr;
    PerDayCard *m_perDay = nullptr;
    CalculatorLegalCard *m_legal = nullptr;
    CalculatorBottomBar *m_bar = nullptr;

    FamilyWatch<FutureProviderFamily<StaffingCalculatorDto, qint64>> m_calculator;
};

class StaffingCalculatorScreen final : public QWidget {
    Q_OBJECT
public:
    explicit StaffingCalculatorScreen(ProviderScope &scope, QWidget *parent = nullptr);
    // The page of the selected station; null while the lock state shows.
    [[nodiscard]] CalculatorPage *page() const { return m_page; }

private:
    void follow(const std::optional<Session> &session);

    ProviderScope &m_scope;
    QVBoxLayout *m_holder;
    QPointer<CalculatorPage> m_page;
    QString m_key;
};
