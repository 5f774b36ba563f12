#pragma once

// The two shared dialogs. Both are overlays in the main window (ModalOverlay)
// that return at once; the answer comes through the callback, and only while
// the context widget still exists.
//
//   showConfirmDialog(this, u"Plan freigeben?"_s, u"Alle sehen den Plan."_s, u"Freigeben"_s, {},
//                     [this](bool confirmed) { if (confirmed) m_commands->release(); });

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ModalOverlay;
class QWidget;

struct ConfirmDialogOptions {
    QString cancelLabel = QStringLiteral("Abbrechen");
    bool destructive = false;  // the confirm button in the error colours
    // The dialog's name; its parts add "-title", "-message", "-cancel" and "-confirm".
    QString name = QStringLiteral("confirm-dialog");
    // Builds what stands below the message (a warning, a hint), made as children of dialog.
    std::function<QList<QWidget *>(QWidget *dialog)> below{};
};

// onResult gets true only for the confirm button; cancel, Escape and a tap
// beside the dialog give false.
ModalOverlay *showConfirmDialog(QWidget *context, const QString &title, const QString &message,
                                const QString &confirmLabel, const ConfirmDialogOptions &options,
                                std::function<void(bool)> onResult);

// The one question before unsaved input is dropped: "Änderungen verwerfen?"
// with "Verwerfen" (true) and "Weiter bearbeiten"; dismissing it keeps editing.
ModalOverlay *showDiscardQuestion(QWidget *context, std::function<void(bool)> onResult);

struct CommentDialogOptions {
    bool destructive = false;
    bool requireComment = true;  // confirm stays disabled while the trimmed comment is empty
};

// onResult gets the trimmed comment (empty when none is required and none was
// typed), or none when the dialog was cancelled or dismissed.
ModalOverlay *showCommentDialog(QWidget *context, const QString &title, const QString &message,
                                const QString &confirmLabel, const QString &commentLabel,
                                const CommentDialogOptions &options,
                                std::function<void(std::optional<QString>)> onResult);

// The error colours on a filled button of a destructive action.
void applyDestructiveStyle(QWidget *button);
