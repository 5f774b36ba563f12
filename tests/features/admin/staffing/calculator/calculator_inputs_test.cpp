// The calculator's input cards driven as a user would: the residents
// stepper, legal values marked and put back, the reduction with its slider
// and reason, where errors and hints show, the forms by width, and the cards
// locked while the page disables them.

#include "features/admin/staffing/calculator/calculator_inputs.h"

#include "core/format/formatters.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/toggle_switch.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace calculator_inputs_test {

using namespace Qt::StringLiterals;

namespace {

// The page's part: it holds the draft, the server's errors and hints, and
// draws the cards anew after every change, as the calculator page does.
struct Page {
    explicit Page(const CalculatorDefaults &defaults = builtInCalculatorDefaults()) : draft(defaults) {}

    // The cards get a pointer to this draft and callbacks that hold the page's address. The page
    // must therefore outlive its cards and stay where it is; the tests declare it first so that it
    // is destroyed last.
    CalculatorDraft draft;
    // By field key; shown only while the draft itself has no message for that field.
    QMap<QString, QString> serverErrors;
    QList<CalculatorHintDto> shownHints;
    // The keys reported by the cards, in order. A "!" at the end marks a change that asks for a
    // preview at once, as a reset does.
    QStringList changes;
    QStringList resets;
    // Read when a context is built, so a new value reaches a card when it is made or at the next
    // redraw().
    bool enabled = true;
    // Each entry holds a plain pointer to a card. Once a card is gone, its entry must not run
    // again.
    QList<std::function<void()>> redraws;

    // The overrides and the enabled state are copies from this moment, while the error and hint
    // callbacks read the page when called. Each refresh therefore needs a new context, or the
    // override markers would lag behind the draft.
    CalculatorInputContext context()
    {
        CalculatorInputContext context;
        context.draft = &draft;
        context.overrides = draft.overrides();
        context.errorOf = [this](const QString &key) -> std::optional<QString> {
            // The draft's own message comes first, so a server error on the same field appears
            // only once the typed value passes.
            const auto messages = draft.validate();
            if (messages.contains(key))
                return messages.value(key);
            if (serverErrors.contains(key))
                return serverErrors.value(key);
            return std::nullopt;
        };
        context.hintsOf = [this](const QString &key) {
            QList<CalculatorHintDto> hints;
            for (const CalculatorHintDto &hint : std::as_const(shownHints)) {
                if (hint.field == key)
                    hints.append(hint);
            }
            return hints;
        };
        // The card has already written the new value into the draft through its pointer; the page
        // only notes the key and redraws.
        context.changed = [this](const QString &key, bool now) {
            changes.append(key + (now ? u"!"_s : QString()));
            redraw();
        };
        // Here the page changes the draft, not the card. The redraw must come after draft.reset(),
        // since it carries the new text and overrides back to the card.
        context.reset = [this](const QString &key) {
            draft.reset(key);
            resets.append(key);
            changes.append(key + u"!"_s);  // a reset previews at once
            redraw();
        };
        // Any key other than overrideLimits is taken for the plan check, so a third switch would
        // need a branch of its own.
        context.switched = [this](const QString &key, bool on) {
            if (key == CalculatorField::overrideLimits)
                draft.overrideLimits = on;
            else
                draft.planCheck = on;
            changes.append(key);
            redraw();
        };
        context.enabled = enabled;
        return context;
    }

    // Redraws all cards made so far, not just the one that reported. This runs inside that card's
    // own callback, so refresh() has to update controls in place.
    void redraw()
    {
        for (const auto &draw : std::as_const(redraws))
            draw();
    }

    // The caller owns the card, while the page keeps a plain pointer to it for redraw(). A card
    // that dies earlier than the page is fine only if no redraw follows or the list is cleared.
    template <typename Card>
    std::unique_ptr<Card> make(int width = 700)
    {
        auto card = std::make_unique<Card>(context());
        Card *raw = card.get();
        redraws.append([this, raw] { raw->refresh(context()); });
        card->resize(width, card->sizeHint().height());
        card->show();
        return card;
    }
};

// Finds a control by its object name. A missing one gives null and a warning with the key, which a
// failed QVERIFY on the pointer alone would not name.
template <typename T = QWidget>
T *keyed(QWidget *root, const QString &key)
{
    T *found = root->findChild<T *>(key);
    if (!found)
        qWarning("no %s", qPrintable(key));
    return found;
}

// The message is built from the id, so "H1" reads "Hinweis H1", which errorsShowWhereTheyBelong()
// compares.
CalculatorHintDto hint(const QString &id, Severity severity, const QString &field)
{
    return CalculatorHintDto{id, severity, field, u"Hinweis "_s + id};
}

}  // namespace

// Each case sets up a Page, makes the cards it needs, works them by mouse and keyboard or sets the
// page's state, and then compares three things: the draft, the keys reported, and what the cards
// show.
class CalculatorInputsTest : public QObject {
    Q_OBJECT
private slots:
    void residentsStepper_data();
    void residentsStepper();
    void ratioMarkerAndReset();
    void reasonFieldFollowsReduction();
    void sliderSteps();
    void widthThresholds_data();
    void widthThresholds();
    void hintTones_data();
    void hintTones();
    void errorsShowWhereTheyBelong_data();
    void errorsShowWhereTheyBelong();
    void defaultReductionNamesItself();
    void disabledLocksEveryControl();
};

void CalculatorInputsTest::residentsStepper_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("minusEnabled");
    QTest::addColumn<bool>("plusEnabled");
    QTest::addColumn<bool>("pressPlus");
    // The text after one click on the button that pressPlus chooses; fte is what the card shows
    // before that click.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("fte");
    QTest::newRow("0: plus writes 1") << u"0"_s << false << true << true << u"1"_s << u"0,00"_s;
    QTest::newRow("1: minus writes 0") << u"1"_s << true << true << false << u"0"_s << u"0,05"_s;
    // 10000 / 20 = 500. Plus stops at this count, and one step down gives 9999.
    QTest::newRow("10000: plus disabled") << u"10000"_s << true << false << false << u"9999"_s << u"500,00"_s;
    // A typed count beyond the stepper's end is kept: 12345 / 20 = 617.25, and minus goes to 12344
    // instead of jumping to 10000.
    QTest::newRow("typed 12345 steps down from itself") << u"12345"_s << true << false << false << u"12344"_s
                                                        << u"617,25"_s;
    // Without a whole number there is nothing to step down from or to divide, hence the disabled
    // minus and the dash; plus starts as if from 0.
    QTest::newRow("no whole number: plus writes 1") << u"2,5"_s << false << true << true << u"1"_s << u"–"_s;
}

void CalculatorInputsTest::residentsStepper()
{
    QFETCH(QString, text);
    QFETCH(bool, minusEnabled);
    QFETCH(bool, plusEnabled);
    QFETCH(bool, pressPlus);
    QFETCH(QString, written);
    QFETCH(QString, fte);
    Page page;
    page.draft.residents[0] = text;  // level 0: 20 residents per full-time equivalent
    auto card = page.make<ResidentsCard>();
    auto *minus = keyed<QAbstractButton>(card.get(), u"calc-residents-0-minus"_s);
    auto *plus = keyed<QAbstractButton>(card.get(), u"calc-residents-0-plus"_s);
    QVERIFY(minus && plus);
    QCOMPARE(keyed<QLabel>(card.get(), u"calc-fte-0"_s)->text(), fte);
    QCOMPARE(minus->isEnabled(), minusEnabled);
    QCOMPARE(plus->isEnabled(), plusEnabled);
    QCOMPARE(testing_support::toolTipAsRead(minus->toolTip()), u"Ein Bewohner weniger"_s);
    QCOMPARE(testing_support::toolTipAsRead(plus->toolTip()), u"Ein Bewohner mehr"_s);

    QTest::mouseClick(pressPlus ? plus : minus, Qt::LeftButton);
    QCOMPARE(page.draft.residents[0], written);
    // Exactly one entry and no "!": the redraw that follows the click must not report the field a
    // second time.
    QCOMPARE(page.changes, QStringList{u"residents[0]"_s});
    QCOMPARE(keyed<QLineEdit>(card.get(), u"calc-residents-0"_s)->text(), written);
    // The other levels hold 0, so the total is this level's count.
    QCOMPARE(keyed<QLabel>(card.get(), u"calc-total-residents"_s)->text(), formatCount(written.toLongLong()) + u" Bewohner"_s);
}

void CalculatorInputsTest::ratioMarkerAndReset()
{
    Page page;
    auto card = page.make<ResidentsCard>();
    auto *ratio = keyed<QLineEdit>(card.get(), u"calc-ratio-4"_s);
    auto *marker = keyed(card.get(), u"calc-override-ratios[4]"_s);
    QVERIFY(ratio && marker);

    // Emptied: the legal ratio stands in and shows as the hint.
    ratio->setFocus();
    // Selected first, so that a single Backspace empties the whole field.
    ratio->selectAll();
    QTest::keyClick(ratio, Qt::Key_Backspace);
    QCOMPARE(page.draft.ratios[4], QString());
    QCOMPARE(ratio->placeholderText(), u"1,75"_s);
    // An empty text is read as the legal ratio, so it is no override and gets no marker.
    QVERIFY(!marker->isVisibleTo(card.get()));

    QTest::keyClicks(ratio, u"1,8"_s);
    QCOMPARE(page.draft.ratios[4], u"1,8"_s);
    // Redrawn in place while typing: the cursor stays where the user is.
    QTest::keyClick(ratio, Qt::Key_Home);
    // The cursor now stands behind the 1, so typing 5 makes "15,8" and leaves it at 2. A refresh
    // that set the text again would move it to the end, at 4.
    QTest::keyClick(ratio, Qt::Key_Right);
    QTest::keyClick(ratio, Qt::Key_5);
    QCOMPARE(page.draft.ratios[4], u"15,8"_s);
    QCOMPARE(ratio->cursorPosition(), 2);
    // Takes the 5 away again; the "1,8" left over still differs from 1.75 and keeps its marker.
    QTest::keyClick(ratio, Qt::Key_Backspace);
    QVERIFY(marker->isVisibleTo(card.get()));
    auto *reset = keyed<QToolButton>(card.get(), u"calc-reset-ratios[4]"_s);
    QCOMPARE(testing_support::toolTipAsRead(reset->toolTip()), u"Auf Gesetzeswert 1,75 zurücksetzen"_s);

    // Drops the entries from typing, so that the list below shows what the reset alone reports.
    page.changes.clear();
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(page.resets, QStringList{u"ratios[4]"_s});
    // One entry only: when the redraw writes "1,75" into the field, that must not count as typing
    // and report another change.
    QCOMPARE(page.changes, QStringList{u"ratios[4]!"_s});
    QCOMPARE(ratio->text(), u"1,75"_s);
    QVERIFY(!marker->isVisibleTo(card.get()));
}

void CalculatorInputsTest::reasonFieldFollowsReduction()
{
    Page page;
    auto card = page.make<AdjustmentsCard>();
    auto *reduction = keyed<QLineEdit>(card.get(), u"calc-reduction"_s);
    auto *reason = keyed<LimitedTextEdit>(card.get(), u"calc-reduction-reason"_s);
    QVERIFY(!reason->isVisibleTo(card.get()));

    reduction->setFocus();
    QTest::keyClicks(reduction, u"5"_s);
    QVERIFY(reason->isVisibleTo(card.get()));
    // 5 is within the limit, so the line for the number stays empty although the reason is still
    // missing; that message belongs to the reason's own key.
    QCOMPARE(keyed<ErrorLine>(card.get(), u"calc-error-reductionPercent"_s)->message(), std::nullopt);

    reason->setFocus();
    QTest::keyClicks(reason, u"Stellen offen"_s);
    QCOMPARE(page.draft.reductionReason, u"Stellen offen"_s);
    QVERIFY(page.changes.contains(u"reductionReason"_s));

    reduction->setFocus();
    reduction->selectAll();
    QTest::keyClick(reduction, Qt::Key_Backspace);
    QCOMPARE(page.draft.reductionPercent, QString());
    QVERIFY(reason->isVisibleTo(card.get()));  // a reason remains

    // With the reduction empty and the reason gone, nothing is left to show, so the field hides.
    // While either is there it stays, as otherwise a reason could remain in the draft unseen.
    reason->clear();
    page.redraw();
    QVERIFY(!reason->isVisibleTo(card.get()));
}

void CalculatorInputsTest::sliderSteps()
{
    Page page;
    auto card = page.make<AdjustmentsCard>();
    QSlider *slider = card->slider();
    QCOMPARE(slider->objectName(), u"calc-reduction-slider"_s);
    QCOMPARE(slider->maximum(), 20);  // half a percent up to the maximum of 10

    auto *reduction = keyed<QLineEdit>(card.get(), u"calc-reduction"_s);
    reduction->setFocus();
    QTest::keyClicks(reduction, u"12"_s);
    // The slider can go no further than 20, its 10 %, but must not write that back: the field and
    // the draft keep the typed 12.
    QCOMPARE(slider->value(), 20);
    QCOMPARE(reduction->text(), u"12"_s);
    QCOMPARE(page.draft.reductionPercent, u"12"_s);

    slider->setFocus();
    // One step down from the slider's own place, 20, gives 19 half percents, so the typed 12
    // becomes 9,5.
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(page.draft.reductionPercent, u"9,5"_s);
    QCOMPARE(reduction->text(), u"9,5"_s);
    QCOMPARE(page.changes.last(), u"reductionPercent"_s);

    CalculatorDefaults wide = builtInCalculatorDefaults();
    wide.maxReductionPercent = 150;
    Page other(wide);
    // A maximum of 150 would need 300 half steps, but the slider ends at 200, which is 100 %. The
    // card is gone after this statement while its redraw entry remains, so this page must not be
    // redrawn.
    QCOMPARE(other.make<AdjustmentsCard>()->slider()->maximum(), 200);
}

void CalculatorInputsTest::widthThresholds_data()
{
    QTest::addColumn<int>("threshold");
    // Thresholds are inner widths, and each row picks the card to test: widthThresholds() branches
    // on the number itself, so a new threshold needs a branch there.
    QTest::newRow("level rows at 500") << 500;
    QTest::newRow("additional note at 440") << 440;
    QTest::newRow("shares at 560") << 560;
}

void CalculatorInputsTest::widthThresholds()
{
    QFETCH(int, threshold);
    Page page;
    const int padding = 32;  // the card's inner width is its width less 16 on each side
    // Both controls are mapped to the card, since they may have different parents. They share a
    // line when their heights overlap: 10 to 40 and 12 to 38 do, 10 to 40 and 50 to 80 don't.
    const auto sideBySide = [&](QWidget *card, const QString &first, const QString &second) {
        QWidget *a = keyed(card, first);
        QWidget *b = keyed(card, second);
        const QRect ra(a->mapTo(card, QPoint()), a->size());
        const QRect rb(b->mapTo(card, QPoint()), b->size());
        return ra.top() < rb.bottom() && rb.top() < ra.bottom();  // on one line
    };
    // One pixel below and the threshold itself: for 500, the card is 531 and then 532 wide, and
    // only the second must be wide.
    for (const int inner : {threshold - 1, threshold}) {
        const bool wide = inner >= threshold;
        if (threshold == 500) {
            auto card = page.make<ResidentsCard>(inner + padding);
            // Waits, because the layout may settle only after events are handled; the positions
            // are compared once the card has switched.
            QTRY_COMPARE(card->isWide(), wide);
            QCOMPARE(sideBySide(card.get(), u"calc-residents-3"_s, u"calc-fte-3"_s), wide);
        } else if (threshold == 440) {
            auto card = page.make<AdjustmentsCard>(inner + padding);
            QTRY_COMPARE(sideBySide(card.get(), u"calc-additional-fte"_s, u"calc-additional-note"_s), wide);
        } else {
            auto card = page.make<SharesCard>(inner + padding);
            QTRY_COMPARE(sideBySide(card.get(), u"calc-dgkp-share"_s, u"calc-full-time"_s), wide);
        }
        // This round's card has been destroyed at the end of its branch, so its redraw entry
        // points to nothing and has to go before the next one is made.
        page.redraws.clear();
    }
}

void CalculatorInputsTest::hintTones_data()
{
    QTest::addColumn<CalculatorHintDto>("given");
    QTest::addColumn<NoticeTone>("tone");
    QTest::newRow("violation") << hint(u"X"_s, Severity::Violation, {}) << NoticeTone::Violation;
    // This id is shown as a violation although its severity is only a warning; the next row shows
    // that another warning keeps its tone.
    QTest::newRow("reduction beyond the limit")
        << hint(u"REDUCTION_BEYOND_LIMIT"_s, Severity::Warning, {}) << NoticeTone::Violation;
    QTest::newRow("another warning") << hint(u"LOW_DGKP"_s, Severity::Warning, {}) << NoticeTone::Warning;
    // Unclear shares the tone of a warning, so the tone alone doesn't tell the two apart.
    QTest::newRow("unclear") << hint(u"X"_s, Severity::Unclear, {}) << NoticeTone::Warning;
    QTest::newRow("info") << hint(u"X"_s, Severity::Info, {}) << NoticeTone::Info;
}

void CalculatorInputsTest::hintTones()
{
    QFETCH(CalculatorHintDto, given);
    QFETCH(NoticeTone, tone);
    QCOMPARE(hintTone(given), tone);
}

void CalculatorInputsTest::errorsShowWhereTheyBelong_data()
{
    QTest::addColumn<QString>("fieldKey");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("errorUnder");    // the field's own text under it
    QTest::addColumn<bool>("errorMessages"); // FieldMessages shows the error
    QTest::addColumn<bool>("hintShown");
    // The first three rows show the error in the messages area, the last three right under the
    // field. In no row does it show in both places.
    QTest::newRow("ratio: border, messages") << u"ratios[2]"_s << u"calc-ratio-2"_s << false << true << true;
    QTest::newRow("residents: border, messages") << u"residents[2]"_s << u"calc-residents-2"_s << false << true << true;
    QTest::newRow("reduction: border, messages") << u"reductionPercent"_s << u"calc-reduction"_s << false << true << true;
    QTest::newRow("additional: in full, hints") << u"additionalFte"_s << u"calc-additional-fte"_s << true << false
                                                << true;
    QTest::newRow("share: in full, hints") << u"supportMaxShare"_s << u"calc-support-share"_s << true << false << true;
    // The same hint is given for this field too, but the card has no place for it, so none may
    // show.
    QTest::newRow("note: in full, no hints") << u"additionalFteNote"_s << u"calc-additional-note"_s << true << false
                                             << false;
}

void CalculatorInputsTest::errorsShowWhereTheyBelong()
{
    QFETCH(QString, fieldKey);
    QFETCH(QString, control);
    QFETCH(bool, errorUnder);
    QFETCH(bool, errorMessages);
    QFETCH(bool, hintShown);
    Page page;
    // The tag at the end must come through as plain characters: the lines below are compared with
    // this exact text.
    const QString message = u"Vom Server abgelehnt <b>"_s;
    // The draft is untouched and valid, so no message of its own hides the server's.
    page.serverErrors.insert(fieldKey, message);
    page.shownHints = {hint(u"H1"_s, Severity::Info, fieldKey)};
    auto residents = page.make<ResidentsCard>();
    auto adjustments = page.make<AdjustmentsCard>();
    auto shares = page.make<SharesCard>();
    QWidget *cards[] = {residents.get(), adjustments.get(), shares.get()};
    QWidget *owner = nullptr;
    // All three cards are made, but only the one holding the control is examined below.
    for (QWidget *card : cards) {
        if (card->findChild<QWidget *>(control))
            owner = card;
    }
    QVERIFY(owner);

    // Cards keep error lines hidden while they have nothing to say, so only visible ones count.
    // Comparing the whole list also catches an error shown twice or at another field: the ratio
    // row expects just "calc-error-ratios[2]".
    QStringList shownErrors;
    for (ErrorLine *line : owner->findChildren<ErrorLine *>()) {
        if (line->isVisibleTo(owner))
            shownErrors.append(line->objectName());
    }
    QStringList expected;
    if (errorUnder)
        expected.append(u"field-error"_s);
    if (errorMessages)
        expected.append(u"calc-error-"_s + fieldKey);
    QCOMPARE(shownErrors, expected);
    for (ErrorLine *line : owner->findChildren<ErrorLine *>()) {
        if (line->isVisibleTo(owner))
            QCOMPARE(line->message(), std::optional(message));
    }
    auto *hintLine = owner->findChild<HintLine *>(u"calc-hint-H1-"_s + fieldKey);
    // A line that doesn't exist counts as not shown, which is how the note's row can pass.
    QCOMPARE(hintLine && hintLine->isVisibleTo(owner), hintShown);
    if (hintLine)
        QCOMPARE(hintLine->notice()->message(), u"Hinweis H1"_s);
    // The border is checked only where the control sits directly in a DecimalField; for other
    // parents the cast gives null and the check is skipped.
    if (auto *field = owner->findChild<QWidget *>(control); auto *decimal = qobject_cast<DecimalField *>(field->parentWidget()))
        QVERIFY(decimal->hasErrorBorder());
}

void CalculatorInputsTest::defaultReductionNamesItself()
{
    CalculatorDefaults defaults = builtInCalculatorDefaults();
    // The legal reduction need not be 0: here 4 is the override, and the tooltip must name the 2,5
    // % of these defaults.
    defaults.reductionPercent = 2.5;
    Page page(defaults);
    page.draft.reductionPercent = u"4"_s;
    page.draft.reductionReason = u"Ausbildung"_s;
    auto card = page.make<AdjustmentsCard>();
    auto *reset = keyed<QToolButton>(card.get(), u"calc-reset-reductionPercent"_s);
    QVERIFY(reset && reset->isVisibleTo(card.get()));
    QCOMPARE(testing_support::toolTipAsRead(reset->toolTip()), u"Auf Gesetzeswert 2,5 % zurücksetzen"_s);
    // Set straight in the draft, without a redraw. The click reaches draft.reset() through the
    // page, which must clear this together with the number.
    page.draft.overrideLimits = true;
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(page.draft.reductionPercent, u"2,5"_s);
    QVERIFY(!page.draft.overrideLimits);
    QVERIFY(!reset->isVisibleTo(card.get()));
}

void CalculatorInputsTest::disabledLocksEveryControl()
{
    Page page;
    page.draft.ratios[1] = u"19"_s;  // a reset button on show
    page.draft.reductionPercent = u"3"_s;  // the reason field on show
    page.enabled = false;
    auto residents = page.make<ResidentsCard>();
    auto adjustments = page.make<AdjustmentsCard>();
    auto shares = page.make<SharesCard>();
    auto notes = page.make<NotesCard>();
    // The names of the controls looked at. Without this list the loop would also pass if it found
    // none; the keys below prove that controls on each card were reached.
    QStringList checked;
    // The casts give the list a single type, which a range-for over braces needs.
    for (QWidget *card : {static_cast<QWidget *>(residents.get()), static_cast<QWidget *>(adjustments.get()),
                          static_cast<QWidget *>(shares.get()), static_cast<QWidget *>(notes.get())}) {
        for (QWidget *widget : card->findChildren<QWidget *>()) {
            // Hidden controls are left out, which is why the ratio and the reduction are set
            // above: they bring the reset button and the reason field into view.
            if (!widget->isVisibleTo(card))
                continue;
            // Only what a user can operate is checked; labels and containers may stay enabled.
            if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractButton *>(widget)
                || qobject_cast<QSlider *>(widget) || qobject_cast<QPlainTextEdit *>(widget)) {
                checked.append(widget->objectName());
                QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
            }
        }
    }
    for (const QString &key : {u"calc-residents-0-plus"_s, u"calc-residents-7"_s, u"calc-ratio-7"_s,
                               u"calc-reset-ratios[1]"_s, u"calc-additional-note"_s, u"calc-reduction-slider"_s,
                               u"calc-reduction-reason"_s, u"calc-override-limits"_s, u"calc-full-time"_s,
                               u"calc-notes"_s, u"calc-plan-check"_s})
        QVERIFY2(checked.contains(key), qPrintable(key));
    auto *planCheck = keyed<QAbstractButton>(notes.get(), u"calc-plan-check"_s);
    // A click on the locked switch must not reach the draft, where the plan check is off from the
    // start.
    QTest::mouseClick(planCheck, Qt::LeftButton);
    QVERIFY(!page.draft.planCheck);
}

VELMORANTHIX_TEST_MAIN(CalculatorInputsTest)

} // namespace calculator_inputs_test

#include "calculator_inputs_test.moc"
