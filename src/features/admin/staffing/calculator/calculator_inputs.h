#pragma once

// The four input cards of the staffing calculator and their controls. Every
// control edits the draft's texts and flags in place and then tells the page
// which field changed; the cards keep nothing of their own and are refreshed
// in place from the draft and the page's lookups after every change (a field
// being typed into keeps its focus and cursor).
//
//   auto *residents = new ResidentsCard(context);
//   … after every change: residents->refresh(pageContext());

#include "features/admin/staffing/calculator/calculator_draft.h"

#include "core/widgets/notice_box.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class ErrorLine;
class LimitedTextEdit;
class NumberStepper;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QVBoxLayout;
class SwitchRow;
enum class Icon;

// What the page hands to every card, made anew at each drawing.
struct CalculatorInputContext {
    CalculatorDraft *draft = nullptr;
    QStringList overrides;                                             // CalculatorDraft::overrides
    std::function<std::optional<QString>(const QString &)> errorOf;    // the draft's message, else the server's
    std::function<QList<CalculatorHintDto>(const QString &)> hintsOf;  // the shown hints of a field
    std::function<void(const QString &key, bool now)> changed;
    std::function<void(const QString &key)> reset;
    std::function<void(const QString &key, bool on)> switched;
    bool enabled = true;  // false: every field, stepper, slider, switch and reset button is disabled

    [[nodiscard]] std::optional<QString> error(const QString &key) const;
    [[nodiscard]] QList<CalculatorHintDto> hints(const QString &key) const;
};

[[nodiscard]] NoticeTone hintTone(const CalculatorHintDto &hint);

// A notice with the hint's message (plain text) in its tone.
class HintLine final : public QWidget {
    Q_OBJECT
public:
    HintLine(const CalculatorHintDto &hint, const QString &fieldKey, QWidget *parent = nullptr);
    [[nodiscard]] NoticeBox *notice() const { return m_notice; }

private:
    NoticeBox *m_notice;
};

// A one-line decimal input: digits, ".", "," and "-", at most 9 characters.
struct DecimalFieldOptions {
    QString key{};
    QString label{};   // each of these four may be empty
    QString suffix{};
    QString hint{};
    QString help{};
    bool dense = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 0;   // 0: as wide as its place
};

class DecimalField final : public QWidget {
    Q_OBJECT
public:
    explicit DecimalField(DecimalFieldOptions options, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *lineEdit() const { return m_edit; }
    // Shows text without reporting it; the same text keeps cursor and selection.
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setHelp(const QString &help);
    // None: a normal field; empty: the error border only; else the border and the text under the field.
    void setErrorText(const std::optional<QString> &error);
    [[nodiscard]] bool hasErrorBorder() const { return m_errorBorder; }
    [[nodiscard]] ErrorLine *errorLine() const { return m_error; }

signals:
    void edited(const QString &text);

private:
    void applyLook();

    DecimalFieldOptions m_options;
    QLineEdit *m_edit;
    QLabel *m_help = nullptr;
    ErrorLine *m_error;
    bool m_errorBorder = false;
};

// "angepasst" and a reset button while the field departs from its legal value.
class OverrideMarker final : public QWidget {
    Q_OBJECT
public:
    OverrideMarker(const QString &fieldKey, QWidget *parent = nullptr);
    void refresh(const CalculatorInputContext &context, const QString &legalLabel);
    [[nodiscard]] QToolButton *resetButton() const { return m_reset; }

private:
    QString m_key;
    QToolButton *m_reset;
    std::function<void(const QString &)> m_onReset;
};

// The field's error (when shown) and its hints, below the field; nothing without either.
class FieldMessages final : public QWidget {
    Q_OBJECT
public:
    FieldMessages(const QString &fieldKey, bool showErrors, QWidget *parent = nullptr);
    void refresh(const CalculatorInputContext &context);

private:
    QString m_key;
    bool m_showErrors;
    QVBoxLayout *m_column;
    ErrorLine *m_error;
    QList<CalculatorHintDto> m_shownHints;
};

// A card of the calculator: icon, bold title, grey subtitle, then the body 12 apart.
class CalculatorCard : public QWidget {
    Q_OBJECT
public:
    CalculatorCard(const QString &title, const QString &subtitle, Icon icon, QWidget *parent = nullptr);
    [[nodiscard]] QVBoxLayout *body() const { return m_body; }
    // An element at the end of the title line (a tag).
    void addTrailing(QWidget *widget);
    // The width inside the card's padding.
    [[nodiscard]] int innerWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    virtual void arrange(int innerWidth) { Q_UNUSED(innerWidth) }

private:
    QBoxLayout *m_head;
    QVBoxLayout *m_body;
};

class CalculatorLevelRow;

class ResidentsCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit ResidentsCard(const CalculatorInputContext &context, QWidget *parent = nullptr);
    void refresh(const CalculatorInputContext &context);
    [[nodiscard]] bool isWide() const { return m_wide; }

protected:
    void arrange(int innerWidth) override;

private:
    CalculatorInputContext m_context;
    QWidget *m_header;
    std::array<CalculatorLevelRow *, CalculatorDraft::levelCount> m_rows{};
    QLabel *m_totalResidents;
    QLabel *m_totalFte;
    bool m_wide = true;
};

class AdjustmentsCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit AdjustmentsCard(const CalculatorInputContext &context, QWidget *parent = nullptr);
    void refresh(const CalculatorInputContext &context);
    [[nodiscard]] QSlider *slider() const { return m_slider; }

protected:
    void arrange(int innerWidth) override;

private:
    void sliderMoved(int position);

    CalculatorInputContext m_context;
    DecimalField *m_additional;
    QLineEdit *m_additionalNote;
    ErrorLine *m_additionalNoteError;
    QBoxLayout *m_additionalLine;
    FieldMessages *m_additionalMessages;
    OverrideMarker *m_reductionMarker;
    QLabel *m_maximumText;
    QSlider *m_slider;
    QLabel *m_sliderLabel;
    DecimalField *m_reduction;
    FieldMessages *m_reductionMessages;
    QWidget *m_reasonBox;
    LimitedTextEdit *m_reason;
    ErrorLine *m_reasonError;
    SwitchRow *m_overrideLimits;
    bool m_refreshing = false;
};

class SharesCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit SharesCard(const CalculatorInputContext &context, QWidget *parent = nullptr);
    void refresh(const CalculatorInputContext &context);

protected:
    void arrange(int innerWidth) override;

private:
    struct Share {
        QString key;
        QString helper;
        DecimalField *field;
        OverrideMarker *marker;
        FieldMessages *messages;
    };
    void field(const QString &fieldKey, const QString &keyName, const QString &label, const QString &suffix,
               const QString &helper);
    [[nodiscard]] double legalOf(const QString &key) const;

    CalculatorInputContext m_context;
    QBoxLayout *m_line;
    QList<Share> m_shares;
};

class NotesCard final : public CalculatorCard {
    Q_OBJECT
public:
    explicit NotesCard(const CalculatorInputContext &context, QWidget *parent = nullptr);
    void refresh(const CalculatorInputContext &context);

private:
    CalculatorInputContext m_context;
    LimitedTextEdit *m_notes;
    ErrorLine *m_notesError;
    SwitchRow *m_planCheck;
};
