#pragma once

// The controls the staffing rule editor writes its sentences with: the menu
// chip (a tinted chip whose menu pops up under it), its entries, the effect
// card (one option of two), and the small shift-type chip that menus and
// drop-downs show before a type's name.
//
//   auto *bound = new StaffingMenuChip(u"staffing-bound"_s);
//   bound->setContent(u"Mindestens"_s, items, [](const QString &value) { … });
//   bound->setError(hasError);
//
// A chip without entries is grey and inert. Names and codes are plain text.

#include "core/models/shift_type_models.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QIcon;

// One entry of a menu chip: the value it chooses, its label and control key,
// the shift type whose chip it shows, and whether it is the current choice.
struct StaffingMenuItem {
    QString value{};
    QString label{};
    QString key{};
    std::optional<ShiftTypeDto> type{};
    bool current = false;
};

class StaffingMenuChip final : public QToolButton {
    Q_OBJECT
public:
    using Choose = std::function<void(const QString &value)>;

    explicit StaffingMenuChip(const QString &key, QWidget *parent = nullptr);

    // Text, entries and the action a choice runs; no entries make the chip inert.
    void setContent(const QString &text, QList<StaffingMenuItem> items, Choose choose);
    // 44 px high on the narrow page, else 38.
    void setTall(bool tall);
    // A red border while set.
    void setError(bool error);

    [[nodiscard]] QString chipText() const { return m_text; }
    [[nodiscard]] const QList<StaffingMenuItem> &items() const { return m_items; }
    [[nodiscard]] bool isInert() const { return m_items.isEmpty(); }
    [[nodiscard]] bool hasError() const { return m_error; }
    // The open menu, else nullptr.
    [[nodiscard]] QMenu *menu() const;
    // Pops the menu up under the chip (no nested event loop); nullptr when inert.
    QMenu *openMenu();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(const QString &value);

    QString m_text;
    QList<StaffingMenuItem> m_items;
    Choose m_choose;
    bool m_tall = false;
    bool m_error = false;
    QPointer<QMenu> m_menu;
};

// One of two exclusive options with a title and a description: outlined and
// tinted when selected, read out as the selected radio button. A tap only
// reports (clicked); the state is the caller's (setChecked).
class StaffingEffectCard final : public QRadioButton {
    Q_OBJECT
public:
    StaffingEffectCard(const QString &key, const QString &title, const QString &description,
                       QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString description() const { return m_description; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void nextCheckState() override {}
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_description;
};

// A shift type's small chip (at least minWidth wide) as an icon, for menus and drop-downs.
[[nodiscard]] QIcon staffingTypeChipIcon(const ShiftTypeDto &type, qreal minWidth, QSize *size = nullptr);
// "&" doubled, so that a menu or button shows a name as it is.
[[nodiscard]] QString staffingMenuText(const QString &text);
