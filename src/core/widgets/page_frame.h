#pragma once

// The frame of a screen's page: one content column of at most
// DesignTokens::kPageColumnWidth inside the page margins, in an area that
// scrolls vertically. The column is centred, or (StartWhenWide) at the start
// on wide layouts and centred on narrow ones; below the column width plus
// the margins it takes the whole width between them.
//
//   auto *page = new PageFrame(this);
//   page->columnLayout()->addWidget(AsyncValueView<Items>::watching(scope, itemsProvider, build));

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

class PageFrame final : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Centred, StartWhenWide };
    struct Options {
        Placement placement = Placement::Centred;
        // Around the column; pageMargins() unless set.
        QMargins margins = pageMargins();
        // False for a column inside a scrolling area of its own.
        bool scrolls = true;
        // The column's greatest width; 0 for DesignTokens::kPageColumnWidth.
        int columnWidth = 0;
    };

    explicit PageFrame(QWidget *parent = nullptr);
    explicit PageFrame(Options options, QWidget *parent = nullptr);

    // 16 at the sides and on top, 24 below.
    [[nodiscard]] static QMargins pageMargins();

    [[nodiscard]] QWidget *column() const { return m_column; }
    // The column's layout: no margins, no spacing.
    [[nodiscard]] QVBoxLayout *columnLayout() const { return m_columnLayout; }
    // Null when the frame does not scroll.
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }

private:
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
};
