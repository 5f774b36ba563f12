#pragma once

// What the files of the quick login codes share: the offered qualifications,
// the column widths of the dialog's lines, the icon buttons, and the editor
// of one row (quick_code_row_editor.cpp) that the view lays out.

#include "features/admin/login_codes/quick_login_codes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <optional>

class ChoiceChip;
class DesignTokens;
class ErrorLine;
class FieldFrame;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class RawPasteLineEdit;
enum class Icon;

// The dialog's qualification box and hours field, and their column titles above them.
inline constexpr int kQuickQualificationBoxWidth = 150;
inline constexpr int kQuickHoursFieldWidth = 92;

// The qualifications offered, in the order of the known list.
[[nodiscard]] QList<Qualification> quickCodeQualifications();
// one for 1, else the number followed by many: "1 Person", "3 Personen".
[[nodiscard]] QString quickCountText(qsizetype n, const QString &one, const QString &many);
// A flat icon button whose tip is also its name.
[[nodiscard]] QToolButton *quickIconButton(Icon icon, const QString &tip, QWidget *parent);

// The controls of one person: a line in the dialog, a card on the page. It
// writes every change into the view's row and shows what the view says.
class QuickCodeRowEditor final : public QWidget {
public:
    QuickCodeRowEditor(QuickLoginCodesView *view, int id, bool page);

    // Shows the row; texts only where they differ, so a field being typed into keeps its cursor.
    void showRow(const QuickLoginCodesView::Row &row, qsizetype position, bool busy);
    // In reading order, for the Tab chain.
    [[nodiscard]] QList<QWidget *> controls() const;
    // Releases the typed texts.
    void clearTexts();

private:
    static void setText(QLineEdit *edit, const QString &text);
    void choose(std::optional<Qualification> qualification);
    void buildLine();
    void buildCard(const DesignTokens &tokens);

    QuickLoginCodesView *m_view;
    int m_id;
    bool m_page;
    bool m_updating = false;
    RawPasteLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QLineEdit *m_hours = nullptr;
    FieldFrame *m_hoursFrame = nullptr;
    QComboBox *m_box = nullptr;
    QMap<Qualification, ChoiceChip *> m_chips;
    ChoiceChip *m_more = nullptr;
    QLabel *m_position = nullptr;
    QToolButton *m_remove = nullptr;
    ErrorLine *m_error = nullptr;
};
