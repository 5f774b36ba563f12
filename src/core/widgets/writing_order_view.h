#pragma once

// The writing order of a plan: who writes after whom, whose turn it is, and
// who has finished or was skipped, as a rotation wheel or a plain list. The
// control only shows ready entries; it neither loads nor changes anything.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

enum class WritingOrderState { Waiting, Current, Done, Skipped };

// The short label of a state, used in the wheel's tooltips.
[[nodiscard]] QString writingOrderStateLabel(WritingOrderState state);

struct WritingOrderEntry {
    qint64 userId = 0;
    QString name;
    WritingOrderState state = WritingOrderState::Waiting;
    std::optional<QDateTime> completedAt;

    bool operator==(const WritingOrderEntry &) const = default;
};

class RotationWheel final : public QWidget {
    Q_OBJECT
public:
    RotationWheel(QList<WritingOrderEntry> entries, qint64 viewerId, std::optional<QString> groupName = std::nullopt,
                  qreal preferredSize = 300, QWidget *parent = nullptr);

    // The wheel's side: the preferred size within the available space, never below 160.
    [[nodiscard]] static qreal wheelSide(qreal preferred, qreal availableWidth,
                                         std::optional<qreal> availableHeight = std::nullopt);
    // 0.78 × (a/2 − 26) × 2π / n, kept between 20 and 48.
    [[nodiscard]] static qreal avatarDiameter(qreal side, int count);
    [[nodiscard]] static qreal ringRadius(qreal side, int count);
    // The share of entries that are done or skipped.
    [[nodiscard]] static qreal progress(const QList<WritingOrderEntry> &entries);
    // "3. Anna Huber (du) – fertig"
    [[nodiscard]] static QString entryLabel(int position, const WritingOrderEntry &entry, bool viewer);

    [[nodiscard]] qreal side() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<WritingOrderEntry> m_entries;
    qint64 m_viewerId;
    qreal m_preferred;
    QLabel *m_group = nullptr;
    QLabel *m_first = nullptr;
    QLabel *m_count = nullptr;
    QList<QWidget *> m_avatars;
};

class WritingOrderList final : public QWidget {
    Q_OBJECT
public:
    WritingOrderList(const QList<WritingOrderEntry> &entries, qint64 viewerId, QWidget *parent = nullptr);

    // "beginnt" for the first row, "fertig am …" for done entries with a time, joined by " · ".
    [[nodiscard]] static QString detailLine(int position, const WritingOrderEntry &entry);
};

class WritingOrderView final : public QWidget {
    Q_OBJECT
public:
    WritingOrderView(const QList<WritingOrderEntry> &entries, qint64 viewerId,
                     std::optional<QString> groupName = std::nullopt, bool wheel = true, qreal wheelSize = 300,
                     QWidget *parent = nullptr);
};
