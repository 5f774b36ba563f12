/*
 * Takes a month plan out of the program, either as a PDF that goes to printing or opening, or as a
 * CSV file loaded through the browser. Both entry points return at once on a null screen or plan
 * and leave the slow part to a coroutine started with runReported. The print dialog collects the
 * orientation, fetches the PDF from the plan repository and passes the bytes to the shared PDF
 * output. Its coroutine may outlast the dialog, so it works on copies and checks a QPointer again
 * after the fetch and after the hand-over.
 */
#include "features/plan/widgets/plan_export.h"

#include "core/printing/export_download.h"
#include "core/printing/pdf_output.h"
#include "core/repositories/plan_repository.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPrintDialogWidth = 420;
// These two wire values tie the segments to the callback, which compares with kLandscape; another
// value would count as portrait.
const QString kLandscape = u"landscape"_s;
const QString kPortrait = u"portrait"_s;

QString orientationNote(bool landscape)
{
    return landscape ? u"A4 quer: der ganze Monat auf einer Seitenbreite."_s
                     : u"A4 hoch: der Monat in zwei Hälften (1.–15. und 16.–Monatsende) – größer lesbar."_s;
}

// The dialog's content: the orientation, the explanation and the three actions.
class PlanPrintDialog final : public QWidget {
public:
    // The overlay is held weakly and closed through dismiss() or finish(true); wide decides
    // nothing but the arrangement of the buttons.
    PlanPrintDialog(ProviderScope &scope, MonthPlanPtr plan, ModalOverlay *overlay, bool wide)
        : m_scope(&scope), m_plan(std::move(plan)), m_overlay(overlay),
          // Kept while the dialog is open.
          m_output(scope.read(pdfOutputProvider))
    {
        setObjectName(u"plan-print-dialog"_s);
        setMaximumWidth(kPrintDialogWidth);
        const DesignTokens &t = DesignTokens::of();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceML);
        auto *title = new QLabel(u"Dienstplan drucken"_s, this);
        setThemeVariant(title, ThemeVariant::DialogTitle);
        column->addWidget(title);
        auto *line = new QLabel(u"Der ganze Monat mit allen Personen – ohne Befunde, Notizen und Stunden."_s, this);
        line->setWordWrap(true);
        setThemeVariant(line, ThemeVariant::DialogContent);
        column->addWidget(line);
        // The starting segment, the first note text and the initial m_landscape all say landscape.
        // Change them together, because the callback is what keeps them in step later.
        m_choice = new SegmentedChoice(
            u"plan-print"_s,
            {{kLandscape, u"Querformat"_s, Icon::CropLandscape}, {kPortrait, u"Hochformat"_s, Icon::CropPortrait}},
            kLandscape, [this](const QString &wire) { setLandscape(wire == kLandscape); }, SegmentedChoice::Width::Full,
            this);
        m_choice->setObjectName(u"plan-print-orientation"_s);
        column->addWidget(m_choice);
        m_note = new QLabel(orientationNote(true), this);
        m_note->setObjectName(u"plan-print-note"_s);
        m_note->setWordWrap(true);
        m_note->setFont(t.textStyle(TextRole::BodySmall).font());
        column->addWidget(m_note);

        // Side by side on the right; stacked at full width where the window is too narrow.
        QBoxLayout *actions = wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
        actions->setSpacing(DesignTokens::kSpaceS);
        // The stretch pushes the buttons to the right in a row; in the stacked form it would just
        // add empty height.
        if (wide)
            actions->addStretch(1);
        m_cancel = new QPushButton(u"Abbrechen"_s, this);
        m_cancel->setObjectName(u"plan-print-cancel"_s);
        setThemeVariant(m_cancel, ThemeVariant::TextButton);
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_overlay)
                m_overlay->dismiss();
        });
        m_share = new QPushButton(tintedIcon(Icon::PictureAsPdf, t.textSecondary()), u"PDF öffnen"_s, this);
        m_share->setObjectName(u"plan-print-share"_s);
        connect(m_share, &QPushButton::clicked, this, [this] { run(false); });
        m_print = new QPushButton(tintedIcon(Icon::Print, t.textOnAccent()), u"Drucken"_s, this);
        m_print->setObjectName(u"plan-print-go"_s);
        setThemeVariant(m_print, ThemeVariant::FilledButton);
        connect(m_print, &QPushButton::clicked, this, [this] { run(true); });
        actions->addWidget(m_cancel);
        actions->addWidget(m_share);
        actions->addWidget(m_print);
        column->addLayout(actions);
    }

private:
    // Stores the choice for the next run(), which copies it when it starts.
    void setLandscape(bool landscape)
    {
        m_landscape = landscape;
        m_note->setText(orientationNote(landscape));
    }

    // Locks the orientation and all three buttons, Cancel included, and sets the flag that run()
    // tests.
    void setBusy(bool busy)
    {
        m_busy = busy;
        // The casts give the braced list one element type; the range loop could not deduce it from
        // three different pointer types.
        for (QWidget *control : {static_cast<QWidget *>(m_choice), static_cast<QWidget *>(m_cancel),
                                 static_cast<QWidget *>(m_share), static_cast<QWidget *>(m_print)})
            control->setEnabled(!busy);
    }

    // Busy covers the fetch and the hand-over; a failure keeps the dialog with its orientation.
    void run(bool printing)
    {
        if (m_busy || !m_scope)
            return;
        setBusy(true);
        // From here on the work may outlive the dialog, so the coroutine gets copies and reaches
        // members through self after testing it.
        QPointer<PlanPrintDialog> self(this);
        const auto repository = m_scope->read(planRepositoryProvider);
        // The copied shared_ptr keeps the output alive through the hand-over even if the dialog
        // and its own m_output are gone.
        const std::shared_ptr<PdfOutput> output = m_output;
        const qint64 planId = m_plan->id();
        const QString name = planExportName(*m_plan);
        const bool landscape = m_landscape;
        runReported(this, [self, repository, output, planId, name, landscape, printing]() -> QCoro::Task<void> {
            // The exception is carried out of the handler so that one test of self covers success
            // and failure alike.
            std::exception_ptr failure;
            try {
                const QByteArray pdf = co_await repository->exportPdf(planId, landscape);
                // If the dialog was closed during the fetch, the PDF is dropped and nothing is
                // printed or opened.
                if (!self)
                    co_return;
                if (printing)
                    co_await output->print(pdf, name, KeptFileAccess::Usual, self);
                else
                    co_await output->share(pdf, name, std::nullopt, KeptFileAccess::Usual, self);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure) {
                showErrorSnackBar(self, failure);
                self->setBusy(false);
                co_return;
            }
            self->setBusy(false);
            // The overlay has its own guard, apart from self, and is finished after the controls
            // are usable again.
            if (self->m_overlay)
                self->m_overlay->finish(true);
        });
    }

    QPointer<ProviderScope> m_scope;
    MonthPlanPtr m_plan;
    QPointer<ModalOverlay> m_overlay;
    std::shared_ptr<PdfOutput> m_output;
    SegmentedChoice *m_choice = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_share = nullptr;
    QPushButton *m_print = nullptr;
    bool m_landscape = true;
    bool m_busy = false;
};

// The guards are taken by value, so they live in the coroutine's frame. Returns false without
// asking for a link when screen or scope is already gone.
QCoro::Task<bool> exportCsv(QPointer<QWidget> screen, QPointer<ProviderScope> scope, qint64 planId)
{
    if (!screen || !scope)
        co_return false;
    const auto repository = scope->read(planRepositoryProvider);
    // The link is checked on its way: the repository's link rule, then only http and https
    // are opened (ExternalLinks). Named before the wait: GCC 12 destroys a closure made
    // inside a co_await expression twice.
    ExportLinkRequest request = [repository, planId]() { return repository->exportLink(planId); };
    co_return co_await downloadViaExportLink(screen, *scope, std::move(request),
                                             u"Kein Browser gefunden, um die CSV-Datei herunterzuladen."_s,
                                             u"Die CSV-Datei wird im Browser heruntergeladen (für Excel)."_s);
}

} // namespace

// Builds the file name from runs of letters and digits joined by single hyphens. "Interne 3 / Süd"
// for March 2025 becomes "Interne-3-Süd" and then "Dienstplan-Interne-3-Süd-2025-03.pdf". An empty
// station leaves its place empty: "Dienstplan--2025-03.pdf".
QString planExportName(const MonthPlanDto &plan)
{
    // NFC first: a decomposed umlaut is one letter, not a letter and a mark.
    const QString station = plan.stationName().normalized(QString::NormalizationForm_C);
    QString name;
    // True while the last thing appended is a hyphen, so " / " adds one hyphen and not three.
    bool gap = false;
    for (qsizetype i = 0; i < station.size(); ++i) {
        // A letter beyond the 16-bit range takes two QChars; it is joined to one code point here,
        // or each half would be judged a non-letter.
        const char32_t code = station.at(i).isHighSurrogate() && i + 1 < station.size()
            ? QChar::surrogateToUcs4(station.at(i), station.at(i + 1))
            : station.at(i).unicode();
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        if (QChar::isLetterOrNumber(code)) {
            name += station.mid(i, width);
            gap = false;
        } else if (!gap) {
            name += u'-';
            gap = true;
        }
        // Together with the loop's own step this moves two units past a surrogate pair and one
        // past everything else.
        i += width - 1;
    }
    // Runs were already reduced to one hyphen, so removing a single character at each end is
    // enough.
    if (name.startsWith(u'-'))
        name.remove(0, 1);
    if (name.endsWith(u'-'))
        name.chop(1);
    // The month is padded to two digits, so 3 gives "03" and the names of one year sort by month.
    return u"Dienstplan-%1-%2-%3.pdf"_s.arg(name, QString::number(plan.year()),
                                            QString::number(plan.month()).rightJustified(2, u'0'));
}

// Opens the dialog and returns without waiting; the overlay's result is not read here. The plan
// pointer moves into the dialog, which holds it until it is destroyed.
void showPlanPrintDialog(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan)
{
    if (!screen || !plan)
        return;
    auto *overlay = new ModalOverlay(screen, {.form = ModalOverlay::Form::Dialog,
                                              .maxWidth = kPrintDialogWidth + 48,
                                              .padding = QMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXl,
                                                                  DesignTokens::kSpaceXl, DesignTokens::kSpaceLXl)});
    overlay->setObjectName(u"plan-print-overlay"_s);
    overlay->setContent(new PlanPrintDialog(scope, std::move(plan), overlay, isWide(screen)));
    overlay->open();
}

// Wraps both pointers in guards before the coroutine starts. Just the plan's id goes along, so the
// download does not hold the plan.
void exportPlanCsv(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan)
{
    if (!screen || !plan)
        return;
    runReported(screen, exportCsv(QPointer<QWidget>(screen), QPointer<ProviderScope>(&scope), plan->id()));
}
