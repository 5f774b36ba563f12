#pragma once

// The sheet in which a member asks a colleague for a swap within one month
// plan: the colleague, then one of the options the server found for the
// two, then the request with an optional message once the server has
// previewed it. The step follows from the state on every rebuild.
//
//   co_await openSwapWizard(this, scope, key, cell.date);                           // own duty
//   co_await openSwapWizard(this, scope, key, QDate(), cell.userId, cell.date);     // a colleague's
//   co_await openSwapWizard(this, scope, key);                                      // quick action

#include "core/models/swap_option_models.h"
#include "core/widgets/icons.h"
#include "features/roster/plan_keys.h"
#include "features/swaps/swap_option_views.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class BusyButton;
class LimitedTextEdit;
class QVBoxLayout;
class MonthPlanDto;
class ProviderScope;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
struct PlanEmployeeDto;
enum class Gender;

// Opens the wizard in an adaptive sheet of at most 620 px that scrolls its
// step between a fixed header and footer; completes when the sheet closes.
// myDate: the member's day to give; targetUserId with theirDate: the
// colleague's day to take.
QCoro::Task<void> openSwapWizard(QWidget *context, ProviderScope &scope, PlanKey key, QDate myDate = QDate(),
                                 std::optional<qint64> targetUserId = std::nullopt, QDate theirDate = QDate());

// The wizard's state and operations. Answers of superseded requests, and any
// answer once the state is gone, change nothing.
class SwapWizardState final : public QObject {
    Q_OBJECT
public:
    struct Fields {
        QDate myDate;
        QDate theirDate;
        std::optional<qint64> colleagueId;
        std::optional<SwapOptionsDto> options;
        std::exception_ptr optionsError;
        bool optionsLoading = false;
        int optionsRequestSeq = 0;
        bool onlyClean = false;
        std::optional<SwapOptionDto> option;
        std::optional<SwapPreviewDto> preview;
        std::exception_ptr previewError;
        bool previewLoading = false;
        int previewRequestSeq = 0;
        bool sending = false;
        QString searchText;
        QString messageText;
    };

    SwapWizardState(ProviderScope &scope, PlanKey key, QDate myDate, std::optional<qint64> targetUserId, QDate theirDate,
                    std::function<void()> close, QWidget *wizard);

    [[nodiscard]] const Fields &fields() const { return m_fields; }
    [[nodiscard]] const PlanKey &key() const { return m_key; }

    // The held plan, read without following it; null while none is.
    [[nodiscard]] std::shared_ptr<const MonthPlanDto> plan() const;
    [[nodiscard]] std::optional<qint64> myUserId() const;
    [[nodiscard]] bool colleagueFixed() const;
    [[nodiscard]] SwapOptionView optionView() const;
    [[nodiscard]] std::optional<QString> nameOf(qint64 userId) const;
    // nameOf the chosen colleague, or the empty text.
    [[nodiscard]] QString colleagueName() const;
    [[nodiscard]] bool colleagueIsFemale() const;
    // The plan's person line without hours; empty when not in the plan.
    [[nodiscard]] QString qualification(qint64 userId) const;
    [[nodiscard]] std::optional<SwapColleagueOptionsDto> colleagueEntry() const;
    [[nodiscard]] QList<SwapOptionDto> colleagueOptions() const;

    void loadOptions();
    void chooseColleague(std::optional<qint64> userId);
    void choose(std::optional<SwapOptionDto> option);
    void refreshPreview();
    void send();
    void setOnlyClean(bool on);
    void setSearchText(const QString &text);
    // No rebuild: the field shows the text already.
    void setMessageText(const QString &text) { m_fields.messageText = text; }

    [[nodiscard]] static bool sameOption(const SwapOptionDto &a, const SwapOptionDto &b);

signals:
    void changed();

private:
    QCoro::Task<void> runLoadOptions();
    QCoro::Task<void> runPreview();
    QCoro::Task<void> runSend();

    ProviderScope *m_scope;
    PlanKey m_key;
    std::optional<qint64> m_targetInput;
    std::function<void()> m_close;
    QPointer<QWidget> m_wizard;
    Fields m_fields;
};

class SwapWizard final : public QWidget {
    Q_OBJECT
public:
    SwapWizard(ProviderScope &scope, PlanKey key, QDate myDate, std::optional<qint64> targetUserId, QDate theirDate,
               std::function<void()> close, QWidget *parent = nullptr);

    [[nodiscard]] SwapWizardState &state() { return *m_state; }

private:
    enum class Step { Loading, Closed, Colleague, Option, Ready };

    void onPlan();
    void rebuild();
    [[nodiscard]] Step currentStep() const;
    [[nodiscard]] QWidget *colleagueStep();
    [[nodiscard]] QWidget *optionStep();
    [[nodiscard]] QWidget *readyStep();
    // The parts of the option and ready steps.
    [[nodiscard]] QWidget *optionLists(const QList<SwapOptionDto> &options, const QString &name, QWidget *parent);
    void addOptionFilters(QVBoxLayout *listColumn, const QList<SwapOptionDto> &options, QWidget *lists);
    void addOptionCards(QVBoxLayout *listColumn, const QList<SwapOptionDto> &options, const QString &name,
                        QWidget *lists);
    [[nodiscard]] QWidget *optionRulesNote(const QList<SwapOptionDto> &options, QWidget *parent);
    [[nodiscard]] QWidget *previewResult(QWidget *parent);
    void addOtherDays(QVBoxLayout *column, QWidget *content);
    [[nodiscard]] QWidget *closedNotice();
    // The footer's main button; without onPressed it is disabled.
    void primaryButton(const QString &label, std::optional<Icon> icon = std::nullopt,
                       std::function<void()> onPressed = {});
    [[nodiscard]] QWidget *optionsFallback(QWidget *parent);

    ProviderScope *m_scope;
    PlanKey m_key;
    std::function<void()> m_close;
    SwapWizardState *m_state;
    bool m_hadPlan = false;
    Step m_shownStep = Step::Loading;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_frame = nullptr;
    QLabel *m_month = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_footer = nullptr;
    BusyButton *m_primary = nullptr;
    // The text fields outlive every rebuild; between two they wait here.
    QWidget *m_park = nullptr;
    QLineEdit *m_search = nullptr;
    LimitedTextEdit *m_message = nullptr;
};
