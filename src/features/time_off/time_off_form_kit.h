#pragma once

// The pieces the two time-off request sheets share: a slot whose content is
// replaced on every rebuild, the grey note, the comment box, the 48 px submit
// button and the result panel with its buttons.
//
//   m_bottom->setContent(column);                       // the old content goes after the event
//   auto *done = timeOffResultPanel(header, result, {.own = true, .label = u"NG"_s}, close, openMine);

#include "core/models/time_off_models.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class LimitedTextEdit;
class ProviderScope;
class QLabel;
struct TextStyle;
class QVBoxLayout;

// Holds one content widget; a new one replaces it, the old one is retired.
class TimeOffSlot final : public QWidget {
    Q_OBJECT
public:
    explicit TimeOffSlot(QWidget *parent = nullptr);
    void setContent(QWidget *content);
    void clear();
    [[nodiscard]] QWidget *content() const { return m_content; }

private:
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

// Minutes as hours and minutes with " h".
[[nodiscard]] QString timeOffMinutesText(qint64 minutes);

// Plain text in a style and colour, wrapping; taps go through to what holds it.
[[nodiscard]] QLabel *timeOffText(const QString &text, const TextStyle &style, const QColor &color, QWidget *parent);

// Small grey text, wrapping, plain.
[[nodiscard]] QLabel *timeOffNote(const QString &text, QWidget *parent);

// "Kommentar (optional)" over a text of one to three lines and at most 500
// characters, keyed "time-off-comment". Lives as long as its form.
class TimeOffCommentBox final : public QWidget {
    Q_OBJECT
public:
    explicit TimeOffCommentBox(QWidget *parent = nullptr);
    [[nodiscard]] LimitedTextEdit *edit() const { return m_edit; }
    // The trimmed text; none when empty.
    [[nodiscard]] std::optional<QString> comment() const;

private:
    LimitedTextEdit *m_edit;
};

// The filled "time-off-submit" button with a check icon; without action it is disabled.
[[nodiscard]] BusyButton *timeOffSubmitButton(const QString &label, bool busy, std::function<void()> action,
                                              QWidget *parent);

struct TimeOffResultOptions {
    bool own = true;
    std::optional<QString> personName{};
    // Shows "Meine <label>-Anträge".
    bool offerMine = false;
    QString label{};
};

// The header, the server's answer and the right-aligned buttons: "Meine …
// -Anträge" (closes, then opens the member's time-off screen) and "Fertig".
[[nodiscard]] QWidget *timeOffResultPanel(QWidget *header, const TimeOffResultDto &result,
                                          const TimeOffResultOptions &options, std::function<void()> onClose,
                                          std::function<void()> openMine, QWidget *parent = nullptr);

// Pushes the member's time-off screen through the scope's router; with an
// account, the screen of that account's requests.
void openMyTimeOffRequests(ProviderScope &scope, std::optional<qint64> accountTypeId = std::nullopt);

// Builds a sheet's form on the scope with the sheet's close action.
using TimeOffFormMaker = std::function<QWidget *(ProviderScope &scope, std::function<void()> close)>;
// An adaptive sheet of at most 520 px with the form; completes when it closes.
QCoro::Task<void> openTimeOffSheet(QWidget *context, ProviderScope &scope, TimeOffFormMaker make);

// What a send came back with: the answer, or the failure's text; a server
// field error for fieldName comes apart from the rest.
struct TimeOffSendOutcome {
    std::optional<TimeOffResultDto> result;
    std::optional<QString> error;
    std::optional<QString> fieldError;
};
// Through TimeOffCommands::create; never throws.
QCoro::Task<TimeOffSendOutcome> sendTimeOffRequest(QPointer<ProviderScope> scope, qint64 stationId, TimeOffCreate body,
                                                   QString fieldName = {});
