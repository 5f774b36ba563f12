#pragma once
// The finished swaps' list as one model row per day title or swap, painted by
// one delegate, so that thousands of swaps cost one viewport's painting.
#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>

struct SwapRequestDto;

class SwapDoneModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // "swap-done-day-2025-03-01" or "swap-done-12".
    static constexpr int KeyRole = Qt::UserRole + 1;
    static constexpr int TitleHeight = 36;

    // A day title (swap none, title set) or a swap of that day.
    struct Row {
        QDate day;
        QString title;
        const SwapRequestDto *swap = nullptr;
    };

    explicit SwapDoneModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setRows(QList<Row> rows);
    void setChosen(std::optional<qint64> id);
    void setChevrons(bool chevrons);
    [[nodiscard]] std::optional<qint64> chosen() const { return m_chosen; }
    [[nodiscard]] bool chevrons() const { return m_chevrons; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] const Row *rowAt(const QModelIndex &index) const;
    [[nodiscard]] std::optional<qint64> swapIdAt(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex indexOfKey(const QString &key) const;
    [[nodiscard]] QStringList keys() const;
    // The height of all rows, for the narrow list that does not scroll itself.
    [[nodiscard]] int contentHeight() const;

private:
    QList<Row> m_rows;
    std::optional<qint64> m_chosen;
    bool m_chevrons = false;
};

class SwapDoneDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
