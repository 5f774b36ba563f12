#pragma once

// The card that frames the roster grid: sized to the grid's content and
// capped by the space it is given, framed with rounded corners, with the
// code the user is typing floating over the grid. The grid has the
// keyboard focus; every key goes to the plan view's handler.
//
//   auto *card = new RosterGridCard(parent);          // takes all the space, draws at its top left
//   card->setKeyHandler(handler);
//   card->setInputs(inputs);                           // builds the snapshot; overflowing is the card's
//   card->setTypedCode(u"F"_s);                        // "Kürzel F"

#include "core/widgets/pinned_grid_view.h"
#include "features/roster/roster_snapshot.h"

#include <QSize>
#include <QString>
#include <QWidget>

class RosterGridView;
enum class Severity;

// What the keyboard has collected so far: "Eigene Zeit 7" or "Kürzel F",
// then "Enter ↵". Hidden while there is nothing; it has no actions.
class TypedCodeChip final : public QWidget {
    Q_OBJECT

public:
    explicit TypedCodeChip(QWidget *parent = nullptr);

    void setCode(const QString &code);
    [[nodiscard]] QString code() const { return m_code; }
    // "Eigene Zeit " while an own time is typed (it begins with a digit), else "Kürzel ".
    [[nodiscard]] static QString leadOf(const QString &code);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
};

// A legend swatch that looks like a staffing footer cell: "ND −1" as a gap,
// "HD +1" over the maximum.
class StaffingSample final : public QWidget {
    Q_OBJECT

public:
    StaffingSample(QString label, Severity severity, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    Severity m_severity;
};

class RosterGridCard final : public QWidget {
    Q_OBJECT

public:
    // The card inside the space it is given.
    struct Geometry {
        QSize size;             // the card with its frame
        int contentHeight = 0;  // the grid's rows, without the frame
        bool scrolls = false;   // the content is taller than the space: the footer's extra pixel
    };
    [[nodiscard]] static Geometry geometryFor(const RosterMetrics &metrics, int personRows, int headingRows,
                                              int dayColumns, const QSize &space);

    explicit RosterGridCard(QWidget *parent = nullptr);

    // Builds the grid's snapshot; the card decides overflowing, and builds
    // again when a resize changes it.
    void setInputs(RosterSnapshotInputs inputs);
    void setTypedCode(const QString &code);
    void setKeyHandler(PinnedGridView::KeyHandler handler);

    [[nodiscard]] RosterGridView *grid() const { return m_grid; }
    [[nodiscard]] TypedCodeChip *typedCodeChip() const { return m_chip; }
    // Where the card is drawn: the top left of the widget, never stretched.
    [[nodiscard]] QRect cardRect() const { return m_cardRect; }
    [[nodiscard]] const Geometry &geometry() const { return m_geometry; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    [[nodiscard]] Geometry geometryIn(const QSize &space) const;
    void relayout();
    void placeChip();
    void updateCornerWedges();

    RosterSnapshotInputs m_inputs;
    RosterGridView *m_grid = nullptr;
    TypedCodeChip *m_chip = nullptr;
    Geometry m_geometry;
    QRect m_cardRect;
};
