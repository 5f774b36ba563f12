#pragma once

// A small whole number typed or stepped: a minus button, a digits-only field
// and a plus button in one bordered box. The text is the caller's (a draft's
// editable text): the stepper shows what it is given and reports every edit,
// typed or pressed, with the new text.
//
//   auto *count = new NumberStepper({.key = u"staffing-count"_s, .floor = 1, .accessibleName = u"Anzahl"_s});
//   count->setText(draft->countInput);
//   connect(count, &NumberStepper::edited, this, [draft](const QString &text) { draft->countInput = text; });
//
// Minus is enabled while the field holds a number above the floor, plus
// while it holds none or one below the ceiling. A press starts from the floor
// when the field holds no number and clamps the result to floor and ceiling.

#include <QFrame>
#include <QString>

#include <optional>

class QLineEdit;
class QToolButton;

struct NumberStepperOptions {
    QString key{};  // names the field; the buttons are key + "-minus" and key + "-plus"
    qint64 floor = 0;
    qint64 ceiling = 100;
    int maxDigits = 3;
    int fieldWidth = 36;
    int height = 38;
    int buttonWidth = 0;  // 0: square buttons as high as the box
    // Whether a press clamps a typed number beyond the ceiling into range
    // (250 minus 1 writes 100); else it steps from the typed number.
    bool clampPress = true;
    QString accessibleName{};  // the field's name for assistive technology
    QString minusToolTip = QStringLiteral("Eins weniger");
    QString plusToolTip = QStringLiteral("Eins mehr");
};

class NumberStepper final : public QFrame {
    Q_OBJECT
public:
    explicit NumberStepper(NumberStepperOptions options, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    [[nodiscard]] QToolButton *minusButton() const { return m_minus; }
    [[nodiscard]] QToolButton *plusButton() const { return m_plus; }
    [[nodiscard]] const NumberStepperOptions &options() const { return m_options; }

    [[nodiscard]] QString text() const;
    // Shows text without reporting it; the same text keeps cursor and selection.
    void setText(const QString &text);
    void setFloor(qint64 floor);
    // Tall (the narrow page's 44 px) or not, and the buttons' width.
    void setMetrics(int height, int buttonWidth);
    // A red border while set.
    void setError(bool error);
    [[nodiscard]] bool hasError() const { return m_error; }

    // The whole number in the trimmed text, none for anything else.
    [[nodiscard]] static std::optional<qint64> numberOf(const QString &text);

signals:
    // After every change by the user: typing, pasting or a press.
    void edited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(int delta);
    void updateButtons();
    void applyMetrics();

    NumberStepperOptions m_options;
    QToolButton *m_minus;
    QLineEdit *m_edit;
    QToolButton *m_plus;
    bool m_error = false;
};
