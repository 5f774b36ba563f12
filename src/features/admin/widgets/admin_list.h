#pragma once

// What the list sections of the administration share: the selection of the
// wide layout (nothing, a new entry or an existing one by id), the tappable
// row of a list (light blue while selected, faded while inactive) and the
// column the list is rebuilt in.
//
//   class StationTile final : public AdminListTile { ... };
//   m_selection = AdminSelection::existing(station.id);

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MasterDetailRow;
class QPainter;
class QRectF;
class QVBoxLayout;
class SplitBuilder;

struct AdminSelection {
    enum class Kind { Nothing, New, Existing };
    Kind kind = Kind::Nothing;
    qint64 id = 0;

    [[nodiscard]] static AdminSelection nothing() { return {}; }
    [[nodiscard]] static AdminSelection newEntry() { return {Kind::New, 0}; }
    [[nodiscard]] static AdminSelection existing(qint64 id) { return {Kind::Existing, id}; }
    [[nodiscard]] bool isExisting(qint64 other) const { return kind == Kind::Existing && id == other; }
    friend bool operator==(const AdminSelection &, const AdminSelection &) = default;
};

// The hover tint (while hovered) and the keyboard focus ring (while row has
// the focus) of a tappable row or menu entry, inside box.
void paintRowFeedback(QPainter &painter, const QWidget *row, const QRectF &box, qreal radius, bool hovered);

class AdminListTile : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] bool isSelected() const { return m_selected; }

protected:
    AdminListTile(std::function<void()> onTap, bool selected, bool faded, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
    bool m_selected;
};

// The frame of a list section: a SplitBuilder with the list alone (narrow)
// or the list beside the selected entry's detail (wide, 400 px of list).
// The section fills the list and makes the detail; data arriving again
// rebuilds the list in place and lets the section refresh its detail.
class AdminSplitSection : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] const AdminSelection &selection() const { return m_selection; }

protected:
    explicit AdminSplitSection(QWidget *parent);

    // For the AsyncValueView builder, after the section took the new data.
    QWidget *showData(QWidget *current);
    // Queued: the tap or success step that asks for it may go with it.
    void select(AdminSelection selection);
    void rebuildList();
    // Wide: selects the entry (none: a new one) unless it is selected already,
    // which keeps an open form as it is; true then. Narrow: false, the section pushes its page.
    bool openInDetail(std::optional<qint64> id);
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] MasterDetailRow *row() const;

    virtual void fillList(QVBoxLayout *column, QWidget *host) = 0;
    [[nodiscard]] virtual QWidget *detailFor(const AdminSelection &selection) = 0;
    // Keeps the open form where it still fits, else puts detailFor() there.
    virtual void refreshDetail() = 0;

private:
    QWidget *build(bool wide);

    AdminSelection m_selection;
    bool m_wide = false;
    SplitBuilder *m_split = nullptr;
    QPointer<QVBoxLayout> m_listColumn;
    QPointer<MasterDetailRow> m_row;
};

// The scrolling column of a section's list (header, switches, rows) with its
// outer spacing; the column's layout is given back to fill.
[[nodiscard]] QWidget *adminListColumn(QVBoxLayout **column, QWidget *parent = nullptr);
