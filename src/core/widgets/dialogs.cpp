/*
 * Builds the confirm and comment dialogs as content of a ModalOverlay and passes the answer to a
 * callback. buildDialog makes the shared frame of title, empty body and buttons; each show
 * function fills the body, hands the content to an overlay, connects the buttons, opens it and
 * sets the focus. The answer travels as the overlay's result: a button stores it, and the finished
 * handler reads it and calls back if the context still exists. A missing result counts as a
 * refusal.
 */
#include "core/widgets/dialogs.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kConfirmDialogWidth = 440;
constexpr int kCommentContentWidth = 420;

QLabel *dialogLabel(const QString &text, ThemeVariant variant, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Titles and messages come from callers, so markup in them is shown as typed instead of being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setThemeVariant(label, variant);
    return label;
}

// Title, body, then the two buttons at the end of the last row.
struct DialogSkeleton {
    QWidget *content;
    QVBoxLayout *body;
    QPushButton *cancel;
    QPushButton *confirm;
};

// The content has no parent yet: the caller must hand it to an overlay. The body layout is
// returned empty, so whatever the caller adds is created after the buttons although it stands
// above them.
DialogSkeleton buildDialog(const QString &name, const QString &title, const QString &cancelLabel,
                           const QString &confirmLabel, bool destructive)
{
    auto *content = new QWidget;
    content->setObjectName(name);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceL);
    layout->addWidget(dialogLabel(title, ThemeVariant::DialogTitle, name + QStringLiteral("-title"), content));
    auto *body = new QVBoxLayout;
    body->setSpacing(0);
    layout->addLayout(body);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(DesignTokens::kSpaceS);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(cancelLabel, content);
    cancel->setObjectName(name + QStringLiteral("-cancel"));
    auto *confirm = new QPushButton(confirmLabel, content);
    confirm->setObjectName(name + QStringLiteral("-confirm"));
    setThemeVariant(confirm, ThemeVariant::FilledButton);
    if (destructive)
        applyDestructiveStyle(confirm);
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addSpacing(DesignTokens::kSpaceS);
    layout->addLayout(buttons);
    return {content, body, cancel, confirm};
}

// A plain text field that grows from two to five lines with its text.
class CommentField final : public QPlainTextEdit {
public:
    explicit CommentField(QWidget *parent) : QPlainTextEdit(parent)
    {
        setObjectName(QStringLiteral("comment-field"));
        // Tab moves on to the buttons instead of typing a tab character into the comment.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(this, &QPlainTextEdit::textChanged, this, &CommentField::fitLines);
        // Text can wrap differently when the width changes, without any textChanged; the document
        // size signal covers that case.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &CommentField::fitLines);
        fitLines();
    }

private:
    void fitLines()
    {
        // A QPlainTextEdit's layout gives the document height in lines, not in pixels. One line
        // gives 2, three give 3, and nine give 5, after which the field scrolls.
        const int lines = qBound(2, int(std::ceil(document()->documentLayout()->documentSize().height())), 5);
        const int lineHeight = fontMetrics().lineSpacing();
        const QMargins m = contentsMargins();
        // For three lines with a line spacing of 16, a document margin of 4 and contents margins
        // of 1, this is 48 + 8 + 2 + 4 = 62 pixels.
        const int height = lines * lineHeight + int(2 * document()->documentMargin()) + m.top() + m.bottom() + 4;
        // A new height resizes the field, which can lay the text out again and lead back here; an
        // unchanged height stops that.
        if (height != this->height())
            setFixedHeight(height);
    }
};

} // namespace

void applyDestructiveStyle(QWidget *button)
{
    setButtonTone(button, ButtonTone::ErrorFilled);
}

// With a null context nothing is shown, onResult is not called and the return value is null, so a
// caller must not wait for an answer then.
ModalOverlay *showConfirmDialog(QWidget *context, const QString &title, const QString &message,
                                const QString &confirmLabel, const ConfirmDialogOptions &options,
                                std::function<void(bool)> onResult)
{
    if (!context)
        return nullptr;
    DialogSkeleton dialog = buildDialog(options.name, title, options.cancelLabel, confirmLabel, options.destructive);
    dialog.body->addWidget(
        dialogLabel(message, ThemeVariant::DialogContent, options.name + QStringLiteral("-message"), dialog.content));
    // The builder runs right away, during this call. Its parts are added in list order, each with
    // a gap above it.
    if (options.below) {
        for (QWidget *part : options.below(dialog.content)) {
            dialog.body->addSpacing(DesignTokens::kSpaceM);
            dialog.body->addWidget(part);
        }
    }

    ModalOverlay::Options overlayOptions;
    overlayOptions.maxWidth = kConfirmDialogWidth;
    auto *overlay = new ModalOverlay(context, overlayOptions);
    overlay->setContent(dialog.content);
    // Parts below the message are made after the buttons; Tab still reads top to bottom.
    if (options.below)
        setTabOrderByLayout(dialog.content);
    QObject::connect(dialog.confirm, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    QObject::connect(dialog.cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(overlay, &ModalOverlay::finished, overlay, [overlay, onResult = std::move(onResult)] {
        // Escape and the like leave no value, which is tested first and gives false. any_cast
        // throws on another type, so whoever calls finish on this overlay must pass a bool.
        const bool confirmed = overlay->result().has_value() && std::any_cast<bool>(overlay->result());
        if (overlay->hasContext() && onResult)
            onResult(confirmed);
    });
    overlay->open();
    dialog.confirm->setFocus(Qt::OtherFocusReason);
    return overlay;
}

// True means the changes may be dropped. As with the confirm dialog, a null context brings no
// callback at all, which is not the same as an answer of false.
ModalOverlay *showDiscardQuestion(QWidget *context, std::function<void(bool)> onResult)
{
    return showConfirmDialog(context, QStringLiteral("Änderungen verwerfen?"),
                             QStringLiteral("Es gibt ungespeicherte Änderungen. Beim Verlassen gehen sie verloren."),
                             QStringLiteral("Verwerfen"),
                             ConfirmDialogOptions{.cancelLabel = QStringLiteral("Weiter bearbeiten"), .destructive = true},
                             std::move(onResult));
}

// Follows the same pattern as showConfirmDialog, but the result is a QString, and a null context
// again means no dialog and no callback.
ModalOverlay *showCommentDialog(QWidget *context, const QString &title, const QString &message,
                                const QString &confirmLabel, const QString &commentLabel,
                                const CommentDialogOptions &options,
                                std::function<void(std::optional<QString>)> onResult)
{
    if (!context)
        return nullptr;
    DialogSkeleton dialog = buildDialog(QStringLiteral("comment-dialog"), title, QStringLiteral("Abbrechen"),
                                        confirmLabel, options.destructive);
    dialog.content->setMinimumWidth(kCommentContentWidth);
    dialog.body->addWidget(
        dialogLabel(message, ThemeVariant::DialogContent, QStringLiteral("comment-dialog-message"), dialog.content));
    dialog.body->addSpacing(DesignTokens::kSpaceL);
    auto *fieldLabel = new QLabel(commentLabel, dialog.content);
    fieldLabel->setObjectName(QStringLiteral("comment-field-label"));
    fieldLabel->setTextFormat(Qt::PlainText);
    setThemeVariant(fieldLabel, ThemeVariant::FieldHelp);
    dialog.body->addWidget(fieldLabel);
    dialog.body->addSpacing(DesignTokens::kSpaceXs);
    auto *field = new CommentField(dialog.content);
    field->setAccessibleName(commentLabel);
    fieldLabel->setBuddy(field);
    dialog.body->addWidget(field);

    const bool required = options.requireComment;
    // Captured by value because the lambda outlives this call, and with it the options reference
    // and the local dialog struct. A comment of spaces only trims to nothing and keeps a required
    // confirm disabled.
    const auto updateConfirm = [field, confirm = dialog.confirm, required] {
        confirm->setEnabled(!required || !field->toPlainText().trimmed().isEmpty());
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, dialog.confirm, updateConfirm);
    // No textChanged has fired for the empty field, so the starting state is set by hand.
    updateConfirm();

    ModalOverlay::Options overlayOptions;
    // Derived from the content's minimum width, 420 + 48 = 468, so the overlay's maximum stays
    // above it when the constant changes.
    overlayOptions.maxWidth = kCommentContentWidth + 48;
    auto *overlay = new ModalOverlay(context, overlayOptions);
    overlay->setContent(dialog.content);
    // The stored value must stay a QString, since the finished handler casts to exactly that type.
    QObject::connect(dialog.confirm, &QPushButton::clicked, overlay,
                     [overlay, field] { overlay->finish(field->toPlainText().trimmed()); });
    // Takes the overlay's own dismiss path instead of finishing with a value, so that a cancel
    // cannot be mistaken for a comment.
    QObject::connect(dialog.cancel, &QPushButton::clicked, overlay, [overlay] { overlay->requestDismiss(); });
    QObject::connect(overlay, &ModalOverlay::finished, overlay, [overlay, onResult = std::move(onResult)] {
        std::optional<QString> comment;
        // Keeps two cases apart: no value leaves comment unset, while a confirmed empty field
        // gives an empty string.
        if (overlay->result().has_value())
            comment = std::any_cast<QString>(overlay->result());
        if (overlay->hasContext() && onResult)
            onResult(comment);
    });
    overlay->open();
    // The focus goes to the field, not to the confirm button, which may be disabled at this point.
    field->setFocus(Qt::OtherFocusReason);
    return overlay;
}
