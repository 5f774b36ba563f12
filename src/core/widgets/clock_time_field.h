#pragma once

// Typing times of day: ClockTimeField (one field with a clock button),
// CustomTimeSection (the own times "Beginn" and "Ende" with the server's
// field errors), TimeBox (the framed box of the times), and pickClockTime
// (the clock's time picker).
//
// A field normalises what was typed when Enter submits it and when it loses
// the focus: "730" becomes "07:30", "24:00" becomes "00:00"; text that does
// not read as a time ("7.5", "25:00") stays as typed for the form's own
// checks. The change action runs on every edit and once more when the field
// rewrites its text, never when the text already has its form.
//
//   auto *times = new CustomTimeSection([this] { clearTimeErrors(); });
//   times->start()->setText(u"07:00"_s);
//   times->setFieldErrors({{u"endTime"_s, u"Ende fehlt"_s}});

#include "core/models/calendar_types.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ModalOverlay;
class QAction;
class QLabel;
class QLineEdit;

// A dialog with a 24-hour time field ("HH:mm") preset to initial, titled
// helpText; onPicked runs with the confirmed time (not on cancel), and only
// while parent exists.
ModalOverlay *pickClockTime(QWidget *parent, LocalTime initial, const QString &helpText,
                            std::function<void(LocalTime)> onPicked);

class ClockTimeField final : public QWidget {
    Q_OBJECT
public:
    // key names the text field ("custom-start"); label is its caption, the
    // clock button's tooltip (label + " wählen") and the picker's title.
    ClockTimeField(const QString &key, const QString &label, std::function<void()> onChange,
                   QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    [[nodiscard]] QAction *clockAction() const { return m_clock; }
    [[nodiscard]] QString text() const;
    // Sets the text without running the change action (a form filling itself).
    void setText(const QString &text);
    // Up to three lines under the field; none hides it.
    void setError(const std::optional<QString> &error);
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    // Where the picker starts when the text is no time; 07:00 unless set.
    void setFallbackTime(LocalTime time) { m_fallback = time; }
    // The picker's title; the label unless set.
    void setPickerHelpText(const QString &text) { m_helpText = text; }

    // Rewrites a text that reads as a time in its "HH:MM" form; true when it did.
    bool normalize();
    // The picker at the typed time (else the fallback); nullptr while disabled.
    ModalOverlay *openPicker();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *m_edit;
    QLabel *m_errorLabel;
    QAction *m_clock;
    QString m_label;
    QString m_helpText;
    std::function<void()> m_onChange;
    std::optional<QString> m_error;
    LocalTime m_fallback{7, 0};
};

// "Beginn" and "Ende" side by side (keys "custom-start", "custom-end"), with
// the field errors "startTime" and "endTime" under them, then one line each
// for "breakMinutes" and "shiftTypeId" (both keyed "custom-error", in that
// order). Keyed "editor-custom".
class CustomTimeSection final : public QWidget {
    Q_OBJECT
public:
    explicit CustomTimeSection(std::function<void()> onChange, QWidget *parent = nullptr);

    [[nodiscard]] ClockTimeField *start() const { return m_start; }
    [[nodiscard]] ClockTimeField *end() const { return m_end; }
    // Busy: both fields and their clocks take no input.
    void setBusy(bool busy);
    // Field name to message, as the server reported them; what was typed stays.
    void setFieldErrors(const QHash<QString, QString> &errors);

private:
    ClockTimeField *m_start;
    ClockTimeField *m_end;
    QLabel *m_breakError;
    QLabel *m_typeError;
};

// A pale framed box (keyed "editor-time-box") with a bold title and the
// elements below it at its full width.
class TimeBox final : public QFrame {
    Q_OBJECT
public:
    TimeBox(const QString &title, const QList<QWidget *> &elements, QWidget *parent = nullptr);
};
