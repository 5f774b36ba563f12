#pragma once

// The one way a region replaces what it shows. A slot works on the layout that
// holds the region's content, so it needs no widget of its own:
//
//   ContentSlot(m_body).replace(new DetailCard(record));  // one widget in place of everything
//   ContentSlot(m_rows).clear();                          // a list built again row by row
//   for (const Row &row : rows)
//       m_rows->addWidget(rowWidget(row));
//
// Every old widget, those of nested layouts too, leaves the tree at once and is
// deleted once the current event is done (retireContent): a tap inside the old
// content may be what replaces it. The layout items, spacers and nested layouts
// are deleted at once.

class QLayout;
class QWidget;

class ContentSlot final {
public:
    // The slot never owns the layout; it is a view on it for the call.
    explicit ContentSlot(QLayout *layout) : m_layout(layout) {}

    // Empties the layout.
    void clear() const;
    // Empties the layout from item first on; those before it stay (a heading
    // above its rows).
    void clearFrom(int first) const;
    // Takes every item out of the layout but keeps the widgets, children of
    // the layout's widget still, to be laid in again in a new order.
    void releaseItems() const;
    // The layout holds content alone from now on; content stays when it was
    // already in the layout. Gives content back.
    template <typename W>
    W *replace(W *content) const
    {
        show(content);
        return content;
    }

private:
    void show(QWidget *content) const;

    QLayout *m_layout;
};
