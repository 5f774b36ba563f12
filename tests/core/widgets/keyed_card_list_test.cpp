/*
 * Checks a list that keeps one card per key, its scrolling to a card, and the tracker that allows
 * one run per card at a time. The list tests feed items through show(), then compare widget
 * identity, screen position and deletion to see which cards were kept, built or dropped. Layout
 * and deletion happen in the event loop, so these results are polled with waitUntil() and not read
 * at once. The tracker test needs no widgets: there a run lasts as long as the object that
 * tryStart() returns.
 */
#include "core/widgets/card_action_tracker.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/layout_aids.h"

#include "support/test_main.h"
#include "support/wait.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace keyed_card_list_test {

using namespace Qt::StringLiterals;
using testing_support::waitUntil;

namespace {

// The key decides which card an item belongs to; the text may change from one call to the next.
struct Item {
    QString key;
    QString text;
};

// Cards are labels; an update sets the text, so a kept card shows the new one.
void show(KeyedCardList &list, const QList<Item> &items, int *made = nullptr)
{
    // Hands over the items with three functions: one for the key, one that builds a card for a new
    // key, and one that updates a card that stays.
    list.setItems<Item>(
        items, [](const Item &item) { return item.key; },
        [made](const Item &item) -> QWidget * {
            // Counts built cards only, so a test can tell a kept card from a rebuilt one.
            if (made)
                ++*made;
            auto *label = new QLabel(item.text);
            // A fixed height makes the scroll range predictable.
            label->setFixedHeight(120);
            return label;
        },
        [](QWidget *card, const Item &item) { static_cast<QLabel *>(card)->setText(item.text); });
}

QStringList shownOrder(KeyedCardList &list)
{
    // Sorts the cards by their position on screen, so the result shows what the layout did and not
    // just the order of the keys.
    QList<QWidget *> cards;
    for (const QString &key : list.keys())
        cards << list.widgetFor(key);
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList texts;
    for (QWidget *card : cards)
        texts << static_cast<QLabel *>(card)->text();
    return texts;
}

} // namespace

class KeyedCardListTest final : public QObject {
    Q_OBJECT

private slots:
    void staysUpdatesGoesAndFollowsTheOrder();
    void scrollsACardToTheFraction();
    void trackerRefusesASecondStartUntilTheRunEnds();
};

void KeyedCardListTest::staysUpdatesGoesAndFollowsTheOrder()
{
    QWidget window;
    auto *list = new KeyedCardList(8, &window);
    window.resize(300, 800);
    window.show();
    int made = 0;
    show(*list, {{u"a"_s, u"A1"_s}, {u"b"_s, u"B1"_s}, {u"c"_s, u"C1"_s}}, &made);
    QCOMPARE(made, 3);
    // A QPointer turns null when its widget is deleted, which tells a card that is only hidden
    // from one that is gone.
    QPointer<QWidget> a = list->widgetFor(u"a"_s);
    QPointer<QWidget> b = list->widgetFor(u"b"_s);
    QPointer<QWidget> c = list->widgetFor(u"c"_s);

    // b goes, d comes, a and c stay (updated, in the new order).
    show(*list, {{u"c"_s, u"C2"_s}, {u"d"_s, u"D1"_s}, {u"a"_s, u"A2"_s}}, &made);
    // One more than before: only d was built, while a and c kept their widgets.
    QCOMPARE(made, 4);
    QCOMPARE(list->widgetFor(u"a"_s), a.data());
    QCOMPARE(list->widgetFor(u"c"_s), c.data());
    QVERIFY(!list->widgetFor(u"b"_s));
    QCOMPARE(list->keys(), (QStringList{u"c"_s, u"d"_s, u"a"_s}));
    QVERIFY(b && b->isHidden());  // goes with deleteLater
    QVERIFY(waitUntil([&b] { return !b; }));
    // The new positions are there only once the layout has run.
    QVERIFY(waitUntil([&] { return shownOrder(*list) == QStringList{u"C2"_s, u"D1"_s, u"A2"_s}; }));
    QVERIFY(a && c);

    // A key twice keeps its first place; an empty list lets every card go.
    show(*list, {{u"a"_s, u"A3"_s}, {u"a"_s, u"A4"_s}});
    QCOMPARE(list->keys(), QStringList{u"a"_s});
    // The first of the two items wins with its text too: A3, not A4.
    QCOMPARE(static_cast<QLabel *>(a.data())->text(), u"A3"_s);
    show(*list, {});
    QVERIFY(list->keys().isEmpty());
    QVERIFY(waitUntil([&a] { return !a; }));
}

void KeyedCardListTest::scrollsACardToTheFraction()
{
    QWidget window;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *list = new KeyedCardList(8);
    column->addWidget(list);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QScrollArea *area = verticalScrollArea(content, &window);
    layout->addWidget(area);
    window.resize(300, 400);
    window.show();
    QList<Item> items;
    for (int i = 0; i < 20; ++i)
        items << Item{QString::number(i), u"Karte %1"_s.arg(i)};
    show(*list, items);
    // Twenty cards of 120 are at least 2400 high in a window of 400, so passing 1000 shows that
    // the layout has settled. Card 10 starts at 1200 or lower and can then be scrolled to its
    // place.
    QVERIFY(waitUntil([area] { return area->verticalScrollBar()->maximum() > 1000; }));
    QVERIFY(!list->scrollToKey(u"nope"_s));
    QVERIFY(list->scrollToKey(u"10"_s, 0.25, 50));
    QWidget *card = list->widgetFor(u"10"_s);
    QVERIFY(waitUntil([&] {
        const int top = card->mapTo(area->viewport(), QPoint()).y();
        // A quarter of a viewport 400 high is 100 from its top edge, with one pixel of slack for
        // rounding.
        return std::abs(top - area->viewport()->height() / 4) <= 1;
    }));
}

void KeyedCardListTest::trackerRefusesASecondStartUntilTheRunEnds()
{
    CardActionTracker tracker;
    QSignalSpy changed(&tracker, &CardActionTracker::changed);
    std::unique_ptr<CardActionTracker::Run> run = tracker.tryStart(u"7"_s);
    QVERIFY(run);
    QVERIFY(tracker.isRunning(u"7"_s));
    // Running and busy are separate states: a run has no busy value until it sets one.
    QVERIFY(!tracker.busy(u"7"_s));
    QVERIFY(!tracker.tryStart(u"7"_s));
    // The returned run is a temporary, so it ends with this statement.
    QVERIFY(tracker.tryStart(u"8"_s));  // another card; ends at once
    QVERIFY(!tracker.isRunning(u"8"_s));
    run->setBusy(2);
    QCOMPARE(tracker.busy(u"7"_s), std::optional<int>(2));
    // Takes back the busy value only; the card stays locked until the run itself is destroyed.
    run->clearBusy();
    QVERIFY(!tracker.busy(u"7"_s));
    QVERIFY(tracker.isRunning(u"7"_s));
    run.reset();
    QVERIFY(!tracker.isRunning(u"7"_s));
    QVERIFY(tracker.tryStart(u"7"_s));
    // A lower bound: the steps above start or end a run or change its busy value eight times.
    QVERIFY(changed.count() >= 6);

    // A run that outlives its tracker ends quietly.
    auto gone = std::make_unique<CardActionTracker>();
    std::unique_ptr<CardActionTracker::Run> late = gone->tryStart(u"1"_s);
    gone.reset();
    // With the tracker gone, neither this call nor the end of the run may reach back into it.
    late->setBusy();
    late.reset();
}

VELMORANTHIX_TEST_MAIN(KeyedCardListTest)

} // namespace keyed_card_list_test
#include "keyed_card_list_test.moc"
