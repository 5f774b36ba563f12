#pragma once

// One tab of a section's underlined tab bar: its label, an optional count
// badge (a Pill's look, its alert colours while the count asks for action)
// and the underline while selected. The section lays its tabs out (side by
// side, wrapping, or sharing a narrow row) and gives their fonts and colours.
//
//   auto *tab = new CountTab(look, bar);
//   tab->setLabel(u"Warten auf Kollegen"_s, u"Warten"_s);  // the short one in a narrow bar
//   tab->setCount(3, /*alert=*/false);                     // read as "Warten auf Kollegen, 3"
//   tab->setChecked(selected);

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

struct CountTabLook {
    enum class Placement {
        Start,   // the label at padX, the badge after it
        Centre,  // the label in the middle, padX on both sides
    };
    QFont font{};          // a tab not selected
    QFont selectedFont{};  // also the width a tab asks for
    // The fonts of a narrow tab (setNarrow); none: the wide ones.
    std::optional<QFont> narrowFont{};
    std::optional<QFont> narrowSelectedFont{};
    QColor text{};
    QColor selectedText{};
    QColor underline{};
    // The count badge, and its colours while the count asks for action.
    QColor badgeFill{};
    QColor badgeText{};
    QColor alertFill{};
    QColor alertText{};
    Placement placement = Placement::Start;
    int height = 44;
    int underlineHeight = 3;
    int labelBottomInset = 2;  // the label is centred in the height less this
    int padX = 12;
    int extraWidth = 0;        // beyond the label and padX on both sides
};

class CountTab final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CountTab(CountTabLook look, QWidget *parent = nullptr);

    // The label, and the shorter one a narrow tab shows (none: the label).
    void setLabel(const QString &label, const std::optional<QString> &narrowLabel = std::nullopt);
    // No count shows no badge; 0 shows "0".
    void setCount(std::optional<int> count, bool alert = false);
    // Narrow: the short label, cut when room runs out, centred with its badge;
    // wide, the tab is as wide as its label and badge.
    void setNarrow(bool narrow);

    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] std::optional<int> count() const { return m_count; }
    [[nodiscard]] bool badgeIsAlert() const { return m_count && m_alert; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QString shownLabel() const;
    [[nodiscard]] QFont fontFor(bool selected) const;
    void refresh();

    CountTabLook m_look;
    QString m_label;
    std::optional<QString> m_narrowLabel;
    std::optional<int> m_count;
    bool m_alert = false;
    bool m_narrow = false;
};
