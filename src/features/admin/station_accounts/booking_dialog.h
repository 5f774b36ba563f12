#pragma once

// The booking dialog: one manual entry on a time account (an allotment, a
// correction or a payout) for one person, or the same entry for several at
// once. It checks the amount, shows a one-line summary of what will be
// booked, sends through AdminCommands (which reloads the balances and
// bookings) and answers with the number of bookings made; 0 when it was
// closed without booking. An overlay in the window, awaited without a nested
// event loop. While the request runs nothing closes it, so the answer is the
// request's real outcome; a tap outside never closes it.
//
//   const int made = co_await showBookingDialog(this, scope, types, organizationId,
//                                               {.label = name, .userIds = {userId}}, chosenTypeId);

#include "core/models/account_models.h"
#include "core/models/time_account_enums.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class BusyButton;
class DateFormField;
class DurationFormField;
class ErrorLine;
class FieldFrame;
class ModalOverlay;
class NoticeBox;
class ProviderScope;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SegmentedChoice;
class ValidateOnSubmit;

// Whom a booking is for: the caller's label (a name, or a description of the group) and the user ids.
struct BookingPeople {
    QString label{};
    QList<qint64> userIds{};
};

// The largest amount either way: 100,000 minutes (1666:40 h).
inline constexpr qint64 kBookingLimitMinutes = 100000;

// The check of the amount for a kind: the shared duration check (negative only
// for a correction, within ±100,000 minutes), then "Bitte eine Dauer ungleich
// 0:00 eingeben." for 0.
[[nodiscard]] std::optional<QString> validateBookingMinutes(const QString &text, AccountEntryKind kind);
// The minutes a booking of that amount sends: a payout takes them off the balance.
[[nodiscard]] qint64 bookedMinutes(AccountEntryKind kind, qint64 typed);
// "Auszahlung: -40:00 h auf „Überstunden“ für Anna Huber buchen." — whatever the
// text reads as, valid or not; none without a type or without an amount other than 0.
[[nodiscard]] std::optional<QString> bookingSummary(AccountEntryKind kind, const QString &minutesText,
                                                    const AccountTypeDto *type, const BookingPeople &people);

// What the dialog holds from opening to closing.
struct BookingDialogState {
    std::optional<qint64> accountTypeId;
    AccountEntryKind kind = AccountEntryKind::Allotment;
    QDate date;
    bool busy = false;
    std::optional<QString> error;        // the general message of the last failed submit
    QHash<QString, QString> fieldErrors;  // the server's field messages of the last failed submit
};

struct BookingDialogInputs {
    QList<AccountTypeDto> accountTypes{};  // all of them; the dialog keeps the active ones
    qint64 organizationId = 0;
    BookingPeople people{};
    std::optional<qint64> initialAccountTypeId{};
};

class BookingDialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 480;
    static constexpr int kCommentLimit = 500;

    BookingDialog(ProviderScope &scope, BookingDialogInputs inputs, QWidget *parent = nullptr);

    [[nodiscard]] const BookingDialogState &state() const { return m_state; }
    [[nodiscard]] const QList<AccountTypeDto> &activeTypes() const { return m_types; }
    [[nodiscard]] std::optional<QString> summary() const;
    // Runs the submit; does nothing while busy or without a type.
    void submit();
    // "Abbrechen" and Escape: closes unless the booking runs.
    void requestCancel();

Q_SIGNALS:
    // After a successful booking, with the number of bookings made.
    void booked(int count);
    void cancelled();

private:
    [[nodiscard]] const AccountTypeDto *chosenType() const;
    void addAccountChoice(QVBoxLayout *column);
    void addKindChoice(QVBoxLayout *column);
    QWidget *buildAmountRow();
    void chooseType(int index);
    void chooseKind(AccountEntryKind kind);
    void applyKind();
    void refreshPayout();
    void refreshSummary();
    void refreshCommentHint();
    void showMessages();
    void setBusy(bool busy);
    QCoro::Task<void> send();

    ProviderScope &m_scope;
    BookingDialogInputs m_inputs;
    QList<AccountTypeDto> m_types;
    BookingDialogState m_state;
    ValidateOnSubmit *m_validation = nullptr;
    ErrorLine *m_errorLine = nullptr;
    FieldFrame *m_typeFrame = nullptr;
    QComboBox *m_typeChoice = nullptr;
    FieldFrame *m_kindFrame = nullptr;
    SegmentedChoice *m_kindChoice = nullptr;
    DurationFormField *m_minutes = nullptr;
    DateFormField *m_date = nullptr;
    FieldFrame *m_commentFrame = nullptr;
    QLineEdit *m_comment = nullptr;
    NoticeBox *m_summary = nullptr;
    QPushButton *m_cancel = nullptr;
    BusyButton *m_confirm = nullptr;
};

// Opens the dialog and returns its overlay, whose result is the count (an int)
// or empty; for callers that follow the overlay themselves.
ModalOverlay *openBookingDialog(QWidget *context, ProviderScope &scope, BookingDialogInputs inputs);

// The number of bookings made; 0 when cancelled, dismissed or gone with its page.
[[nodiscard]] QCoro::Task<int> showBookingDialog(QWidget *context, ProviderScope &scope,
                                                 QList<AccountTypeDto> accountTypes, qint64 organizationId,
                                                 BookingPeople people,
                                                 std::optional<qint64> initialAccountTypeId = std::nullopt);
