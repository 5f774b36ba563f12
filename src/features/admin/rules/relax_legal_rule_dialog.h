#pragma once

// The dialog that asks for the reason before a legal rule is made less
// strict: the rule's state before and after the change side by side, the
// reason (at most 500 characters) and the confirmation that an agreement
// covers it. An overlay in the window, awaited without a nested event loop.
//
//   const std::optional<QString> reason = co_await showRelaxLegalRuleDialog(this, draft.rule, draft.effective());
//   if (!reason)
//       co_return;  // cancelled, Escape, or a click beside it

#include "core/models/rule_models.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>

#include <optional>

class LimitedTextEdit;
class ModalOverlay;
class QCheckBox;
class QPushButton;

// The trimmed reason once confirmed; none when cancelled or dismissed.
[[nodiscard]] QCoro::Task<std::optional<QString>> showRelaxLegalRuleDialog(QWidget *context, RuleConfigDto before,
                                                                           RuleConfigDto after);
// Opens the same dialog and returns its overlay, whose result is the reason
// (a QString) or empty; for callers that follow the overlay themselves.
ModalOverlay *openRelaxLegalRuleDialog(QWidget *context, const RuleConfigDto &before, const RuleConfigDto &after);

// One side of the comparison: caption, values, severity or "ausgeschaltet".
class RelaxStateBox final : public QFrame {
    Q_OBJECT
public:
    RelaxStateBox(const QString &caption, const RuleConfigDto &rule, bool highlight, QWidget *parent = nullptr);
};

class RelaxLegalRuleDialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 520;
    static constexpr int kReasonLimit = 500;

    RelaxLegalRuleDialog(const RuleConfigDto &before, const RuleConfigDto &after, QWidget *parent = nullptr);

    // Ticked, and a reason that is more than blanks.
    [[nodiscard]] bool ready() const;
    [[nodiscard]] QString reason() const;
    [[nodiscard]] LimitedTextEdit *reasonField() const { return m_reason; }

Q_SIGNALS:
    void confirmed(const QString &reason);
    void cancelled();

private:
    void updateReady();

    LimitedTextEdit *m_reason;
    QCheckBox *m_covered;
    QPushButton *m_confirm;
};
