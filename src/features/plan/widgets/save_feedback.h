#pragma once

// What a save or delete of a roster cell found: the short message after a
// quick save (showQuickSaveFeedback) and the card with every finding that
// its "Details" opens (SaveFeedback). Findings come from the server and are
// shown as plain text.
//
//   const AssignmentChangeResponse reply = co_await plan.saveAssignment(upsert);
//   if (screen) showQuickSaveFeedback(screen, reply);

#include <QFrame>

#include <functional>

class SnackBar;
struct AssignmentChangeResponse;

// Keyed "save-feedback": an icon after the worst finding (a green check mark
// for none), the title, and with findings a line and one card per finding,
// worst first; "Weiter bearbeiten" only with onContinue, and "Schließen"
// ("feedback-close"). Tinted red when the worst finding is a violation.
class SaveFeedback final : public QFrame {
    Q_OBJECT
public:
    SaveFeedback(const AssignmentChangeResponse &response, bool deleted, std::function<void()> onContinue,
                 std::function<void()> onClose, QWidget *parent = nullptr);
};

// Replaces the message shown now. Without findings a transient message
// without action; with findings a message that stays until dismissed or
// replaced, red for a violation, whose "Details" opens the SaveFeedback in a
// sheet of at most 520 px.
SnackBar *showQuickSaveFeedback(QWidget *screen, const AssignmentChangeResponse &response, bool deleted = false);
