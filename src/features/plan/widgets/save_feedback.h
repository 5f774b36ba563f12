#pragma once

// What a save or delete of a roster cell found: the short message after a
// quick save (showQuickSaveFeedback) and the card with every finding that
// its "Details" opens (SaveFeedback). Findings come from the server and are
// shown as plain text.
//
//   const AssignmentChangeResponse reply = co_await plan.saveAssignment(upsert);
//   if (screen) showQuickSaveFeedback(screen, reply);

#include "core/models/common_models.h"
#include "core/models/validation_models.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <optional>

class SnackBar;
struct AssignmentChangeResponse;

// Keyed "save-feedback": an icon after the worst finding (a green check mark
// for none), the title, and with findings a line and one card per finding,
// worst first; "Weiter bearbeiten" only with onContinue, and "Schließen"
// ("feedback-close"). Tinted red when the worst finding is a violation.
class SaveFeedback final : public QFrame {
    Q_OBJECT
public:
    // added: findings the save caused in other cells, listed after the cell's own.
    SaveFeedback(const AssignmentChangeResponse &response, bool deleted, std::function<void()> onContinue,
                 std::function<void()> onClose, QWidget *parent = nullptr, const QList<Finding> &added = {});
};

// The findings of the plan after a save that it did not have before, other
// than the saved cell's own: a rest time now too short on the next day.
[[nodiscard]] QList<Finding> findingsAddedElsewhere(const ValidationDto &before, const AssignmentChangeResponse &response);
// "1 neuer Verstoß am 03.01.", "2 neue Warnungen am 03.01., 04.01."; empty for none.
[[nodiscard]] QString addedFindingsText(const QList<Finding> &added);

// Replaces the message shown now. Without findings a transient message
// without action; with findings a message that stays until dismissed or
// replaced, red for a violation, whose "Details" opens the SaveFeedback in a
// sheet of at most 520 px. With the plan's findings before the save, the
// findings the save added to other cells count too.
SnackBar *showQuickSaveFeedback(QWidget *screen, const AssignmentChangeResponse &response, bool deleted = false,
                                const std::optional<ValidationDto> &before = std::nullopt);
