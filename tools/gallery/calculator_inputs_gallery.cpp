/*
 * Draws the calculator's four input cards from one draft filled in by hand, stacked when narrow
 * and in a grid when wide. CalculatorSample owns the draft and the hints and gives the cards a
 * context that reads errors and hints from them on demand. Nothing is calculated or sent, and the
 * cards' change callbacks do nothing.
 */
#include "gallery/calculator_inputs_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/skeletons.h"
#include "features/admin/staffing/calculator/calculator_inputs.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// The context holds a pointer to the draft and lambdas that capture this, so a sample must stay in
// place and outlive the cards built from it.
struct CalculatorSample {
    CalculatorDraft draft;
    QList<CalculatorHintDto> hints;

    CalculatorSample()
    {
        const QList<qint64> residents{2, 5, 12, 18, 14, 9, 4, 1};
        // The list has eight entries and at() does not allow an index past the end, so levelCount
        // must not be greater than eight.
        for (int level = 0; level < CalculatorDraft::levelCount; ++level)
            draft.residents[level] = QString::number(residents.at(level));
        draft.ratios[4] = QStringLiteral("1,6");
        // Replaces the 4 that the loop put at index 6. The entries are texts as a user would type
        // them, with a decimal comma.
        draft.residents[6] = QStringLiteral("4,5");
        draft.additionalFte = QStringLiteral("0,5");
        draft.additionalFteNote = QStringLiteral("Demenzstation");
        draft.reductionPercent = QStringLiteral("4");
        draft.reductionReason = QStringLiteral("Stellen seit März ausgeschrieben");
        draft.dgkpMinShare = QStringLiteral("35");
        // The third value is the field key that hintsOf compares with. A hint whose key no card
        // asks for is not shown, without any message.
        hints = {CalculatorHintDto{QStringLiteral("DGKP_ABOVE_LEGAL"), Severity::Info, QStringLiteral("dgkpMinShare"),
                                   QStringLiteral("Mehr DGKP als gesetzlich verlangt.")},
                 CalculatorHintDto{QStringLiteral("REDUCTION_USED"), Severity::Warning,
                                   QStringLiteral("reductionPercent"),
                                   QStringLiteral("Die Unterschreitung wird im Bericht ausgewiesen.")}};
    }

    CalculatorInputContext context()
    {
        CalculatorInputContext context;
        context.draft = &draft;
        // Taken once, when the context is made, while errorOf validates the whole draft again at
        // each call.
        context.overrides = draft.overrides();
        context.errorOf = [this](const QString &key) -> std::optional<QString> {
            const auto messages = draft.validate();
            return messages.contains(key) ? std::optional(messages.value(key)) : std::nullopt;
        };
        context.hintsOf = [this](const QString &key) {
            QList<CalculatorHintDto> shown;
            for (const CalculatorHintDto &hint : std::as_const(hints)) {
                if (hint.field == key)
                    shown.append(hint);
            }
            return shown;
        };
        // Set to empty handlers so that a control reporting a change has something to call, while
        // the draft stays as filled.
        context.changed = [](const QString &, bool) {};
        context.reset = [](const QString &) {};
        context.switched = [](const QString &, bool) {};
        return context;
    }
};

QWidget *buildCalculatorInputsPage(CalculatorSample &sample, int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Personalrechner: Eingaben"), &layout);
    const CalculatorInputContext context = sample.context();
    if (!isWideWidth(width)) {
        layout->addWidget(new ResidentsCard(context));
        layout->addWidget(new AdjustmentsCard(context));
        layout->addWidget(new SharesCard(context));
        layout->addWidget(new NotesCard(context));
        layout->addStretch(1);
        return page;
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(DesignTokens::kSpaceL);
    // Aligned to the top so that the shorter of two neighbours keeps its own height. The two cards
    // below span both columns.
    grid->addWidget(new ResidentsCard(context), 0, 0, Qt::AlignTop);
    grid->addWidget(new AdjustmentsCard(context), 0, 1, Qt::AlignTop);
    grid->addWidget(new SharesCard(context), 1, 0, 1, 2, Qt::AlignTop);
    grid->addWidget(new NotesCard(context), 2, 0, 1, 2, Qt::AlignTop);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList calculatorInputsGalleryPages()
{
    return {QStringLiteral("calculator-inputs")};
}

QImage renderCalculatorInputsGalleryPage(const QString &page, QSize windowSize)
{
    if (!calculatorInputsGalleryPages().contains(page))
        return {};
    // Requested before the cards are built, so that the picture doesn't catch an animation
    // halfway.
    ReducedMotion::setRequested(true);
    CalculatorSample sample;
    // Declared after the sample and so destroyed first, while the draft its cards point to still
    // exists.
    std::unique_ptr<QWidget> content(buildCalculatorInputsPage(sample, windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerCalculatorInputsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, calculatorInputsGalleryPages(), renderCalculatorInputsGalleryPage);
}
