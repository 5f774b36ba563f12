#pragma once

// Dialogs, bottom sheets and placed popups as overlays of our own inside the main window: a
// scrim over the whole window and a panel on it. Nothing here runs a nested
// event loop: open() shows the overlay and returns, finished() reports the
// end, and the overlay deletes itself afterwards. An overlay whose context
// widget is destroyed closes without a value.
//
//   auto *overlay = new ModalOverlay(screen, {.form = ModalOverlay::Form::Dialog, .maxWidth = 480});
//   overlay->setContent(form);
//   connect(overlay, &ModalOverlay::finished, screen, [overlay] { ... overlay->result() ... });
//   overlay->open();

#include <QMargins>
#include <QRect>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

class ModalOverlay final : public QWidget {
    Q_OBJECT
public:
    // Page: a full-window page above everything, without corners or handle.
    // Placed: a popup at the rectangle that place() gives, over a clear
    // barrier (a click outside still closes it when dismissible).
    enum class Form { Dialog, BottomSheet, Page, Placed };
    // The popup's rectangle in the window from the window's size and the
    // panel's natural size (maxWidth wide, capped at maxHeightFraction).
    using Placement = std::function<QRect(const QSize &window, const QSize &panel)>;

    struct Options {
        Form form = Form::Dialog;
        int maxWidth = 600;                // dialogs only; a sheet takes the window's width
        qreal maxHeightFraction = 0.88;    // of the window's height
        std::optional<int> maxHeight{};    // a cap in pixels below that share
        bool scrollable = false;           // the content scrolls when it does not fit
        QMargins padding{24, 24, 24, 24};  // around the content, inside the panel
        bool dismissible = true;           // Escape and taps on the scrim close it
        // Escape, taps on the scrim and requestDismiss() ask "Änderungen verwerfen?"
        // once something was typed into the content; off for a panel whose fields
        // hold nothing worth keeping.
        bool askBeforeDiscard = true;
        Placement place{};                 // Placed only
    };

    ModalOverlay(QWidget *context, Options options);
    ~ModalOverlay() override;

    // Takes ownership. Call before open().
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] QWidget *panel() const { return m_panel; }
    [[nodiscard]] Form form() const { return m_options.form; }
    [[nodiscard]] const Options &options() const { return m_options; }

    // Shows the overlay above everything in the window and focuses the content.
    void open();
    // Closes with a value; later calls do nothing.
    void finish(std::any result);
    // Closes without a value.
    void dismiss() { finish(std::any()); }
    // The cancel of the content ("Abbrechen", Escape, a tap beside it): closes
    // with result at once while nothing was typed, else after "Verwerfen".
    void requestFinish(std::any result);
    void requestDismiss() { requestFinish(std::any()); }
    // A cancel inside a content: runs action at once, unless the overlay that
    // holds widget asks and the answer is "Weiter bearbeiten".
    static void discardThen(const QWidget *widget, std::function<void()> action);
    // Whether closing now loses what the user typed: a field of the content
    // whose text differs from what it held when it first took the focus, or
    // changes the content reported.
    [[nodiscard]] bool holdsTypedInput() const;
    // For changes that are no typing (a choice made), or false once the
    // content has kept what was typed (sent, saved): the fields count again
    // from what they hold now.
    void setUnsavedChanges(bool changed);
    // Escape and taps on the scrim call this in place of requestDismiss()
    // (a dialog that stays open while its request runs).
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }
    // A field whose text is no input to keep (a search or filter).
    static void ignoreTyping(QWidget *field);

    [[nodiscard]] bool isFinished() const { return m_finished; }
    // False once the context widget is gone (or going): answers are then not delivered.
    [[nodiscard]] bool hasContext() const { return !m_contextGone && m_context; }
    [[nodiscard]] const std::any &result() const { return m_result; }
    // The widget it was opened from; null once gone.
    [[nodiscard]] QWidget *contextWidget() const { return m_contextGone ? nullptr : m_context.data(); }

    // The overlays open in the window of widget, bottom first.
    [[nodiscard]] static QList<ModalOverlay *> openOverlays(const QWidget *widget);
    // The topmost of them; null without one.
    [[nodiscard]] static ModalOverlay *topmostOverlay(const QWidget *widget);

    // What assistive technology calls it: its accessible name, else the
    // first text it shows (its title).
    [[nodiscard]] QString titleText() const;
    // Its Tab stops in the order Tab visits them.
    [[nodiscard]] QList<QWidget *> tabStops() const;

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab cycle through the overlay's own controls.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void relayout();
    void keepFocusInside(QWidget *now);
    void watchTyping(QWidget *target);
    void askThen(std::function<void()> action);
    void focusFirst();
    [[nodiscard]] bool isTopmost() const;

    Options m_options;
    QPointer<QWidget> m_window;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_context;
    // Where the focus was when it opened; it goes back there on close.
    QPointer<QWidget> m_focusBefore;
    bool m_contextGone = false;
    // Dropped first on destruction: focus moves while the children go.
    QMetaObject::Connection m_focusWatch;
    QMetaObject::Connection m_contextWatch;
    std::any m_result;
    bool m_finished = false;
    // Fields the user has typed into, with the text they held before.
    struct WatchedField {
        QPointer<QWidget> field;
        QString baseline;
    };
    QList<WatchedField> m_fields;
    bool m_unsavedChanges = false;
    bool m_asking = false;
    bool m_popupTookEscape = false;
    // Set once the panel was placed: a dialog that grows keeps its top edge.
    std::optional<int> m_panelTop;
    QSize m_placedIn;
    std::function<void()> m_cancelHandler;
};
