#include "core/widgets/content_slot.h"

#include "support/test_main.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <memory>

namespace content_slot_test {

using namespace Qt::StringLiterals;

namespace {

// Layout items that count themselves: a slot that forgets to delete an item leaves the count above zero.
int g_liveItems = 0;

class CountedSpacer final : public QSpacerItem {
public:
    CountedSpacer() : QSpacerItem(8, 8, QSizePolicy::Minimum, QSizePolicy::Expanding) { ++g_liveItems; }
    ~CountedSpacer() override { --g_liveItems; }
};

class CountedWidgetItem final : public QWidgetItem {
public:
    explicit CountedWidgetItem(QWidget *widget) : QWidgetItem(widget) { ++g_liveItems; }
    ~CountedWidgetItem() override { --g_liveItems; }
};

enum class Shape { Single, ListWithSpacers, Nested, NestedTwice };

// What a region held before it was replaced: its widgets and its nested layouts.
struct Old {
    QList<QPointer<QWidget>> widgets;
    QList<QPointer<QLayout>> layouts;
};

QLabel *addLabel(QWidget *host, QBoxLayout *layout, const QString &text, Old &old)
{
    auto *label = new QLabel(text, host);
    layout->addItem(new CountedWidgetItem(label));
    old.widgets << label;
    return label;
}

QHBoxLayout *addRow(QBoxLayout *layout, Old &old)
{
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    old.layouts << row;
    return row;
}

Old fill(QWidget *host, QBoxLayout *layout, Shape shape)
{
    Old old;
    addLabel(host, layout, u"erste"_s, old);
    if (shape == Shape::Single)
        return old;
    layout->addItem(new CountedSpacer);
    addLabel(host, layout, u"zweite"_s, old);
    if (shape == Shape::ListWithSpacers) {
        layout->addItem(new CountedSpacer);
        return old;
    }
    QHBoxLayout *row = addRow(layout, old);
    addLabel(host, row, u"links"_s, old);
    row->addItem(new CountedSpacer);
    addLabel(host, row, u"rechts"_s, old);
    if (shape == Shape::NestedTwice) {
        QHBoxLayout *inner = addRow(row, old);
        addLabel(host, inner, u"innen"_s, old);
        inner->addItem(new CountedSpacer);
    }
    return old;
}

} // namespace

class ContentSlotTest : public QObject {
    Q_OBJECT

private slots:
    void init() { g_liveItems = 0; }

    void replacingFreesTheOldContent_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("one widget") << int(Shape::Single);
        QTest::newRow("a list with spacers") << int(Shape::ListWithSpacers);
        QTest::newRow("a nested layout") << int(Shape::Nested);
        QTest::newRow("a layout nested in a nested one") << int(Shape::NestedTwice);
    }

    void replacingFreesTheOldContent()
    {
        QFETCH(int, shape);
        auto host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        const Old old = fill(host.get(), layout, Shape(shape));
        host->show();

        auto *shown = ContentSlot(layout).replace(new QLabel(u"neu"_s));

        // At once: the region holds the new content alone, the old widgets are out of the tree and every
        // old layout item is gone (the items were what leaked before).
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0)->widget(), shown);
        QCOMPARE(shown->parentWidget(), host.get());
        QCOMPARE(host->findChildren<QWidget *>(), QList<QWidget *>{shown});
        QCOMPARE(g_liveItems, 0);
        for (const QPointer<QLayout> &nested : old.layouts)
            QVERIFY(!nested);
        for (const QPointer<QWidget> &widget : old.widgets) {
            QVERIFY(widget);
            QVERIFY(!widget->parentWidget());
            QVERIFY(widget->isHidden());
        }
        // Once the event is done, the old widgets are deleted.
        for (const QPointer<QWidget> &widget : old.widgets)
            QTRY_VERIFY(!widget);
    }

    void clearingEmptiesTheRegion()
    {
        auto host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        const Old old = fill(host.get(), layout, Shape::NestedTwice);

        ContentSlot(layout).clear();

        QCOMPARE(layout->count(), 0);
        QVERIFY(host->findChildren<QWidget *>().isEmpty());
        QCOMPARE(g_liveItems, 0);
        for (const QPointer<QWidget> &widget : old.widgets)
            QTRY_VERIFY(!widget);
    }

    // A tap in the old content is the usual reason to replace it: the button must outlive its own signal.
    void replacingFromASignalOfTheOldContent_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("the button is the content") << false;
        QTest::newRow("the button sits in a nested layout") << true;
    }

    void replacingFromASignalOfTheOldContent()
    {
        QFETCH(bool, nested);
        auto host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        QBoxLayout *into = layout;
        if (nested) {
            auto *row = new QHBoxLayout;
            layout->addLayout(row);
            into = row;
        }
        QPointer<QPushButton> button = new QPushButton(u"Weiter"_s, host.get());
        into->addWidget(button);
        QPointer<QLabel> next;
        connect(button, &QPushButton::clicked, host.get(), [&] { next = ContentSlot(layout).replace(new QLabel(u"Schritt 2"_s)); });
        // A handler after the replacing one still finds its sender alive.
        QString seenAfter;
        connect(button, &QPushButton::clicked, host.get(), [&] { seenAfter = button ? button->text() : u"weg"_s; });
        host->show();

        QTest::mouseClick(button, Qt::LeftButton);

        QVERIFY(next);
        QCOMPARE(seenAfter, u"Weiter"_s);
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0)->widget(), next.data());
        QVERIFY(button);
        QVERIFY(!button->parentWidget());
        QTRY_VERIFY(!button);
        QVERIFY(next);
    }

    // Placing the content a region already holds keeps it (a control that stays across a rebuild).
    void replacingWithTheHeldContentKeepsIt()
    {
        auto host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        Old old = fill(host.get(), layout, Shape::ListWithSpacers);
        QPointer<QWidget> kept = old.widgets.takeLast();

        ContentSlot(layout).replace(kept.data());

        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0)->widget(), kept.data());
        QCOMPARE(kept->parentWidget(), host.get());
        QVERIFY(!kept->isHidden());
        for (const QPointer<QWidget> &widget : old.widgets)
            QTRY_VERIFY(!widget);
        QVERIFY(kept);
    }
};

VELMORANTHIX_TEST_MAIN(ContentSlotTest)

} // namespace content_slot_test

#include "content_slot_test.moc"
