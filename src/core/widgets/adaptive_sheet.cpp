/*
 * Shows caller-built content above a screen, as a dialog where the screen is wide and as a bottom
 * sheet otherwise. The form is chosen once per call, then the content is built, the closing
 * handler connected and the overlay opened, in that order.
 */
#include "core/widgets/adaptive_sheet.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"

#include <QPointer>

namespace {

constexpr qreal kDialogHeightShare = 0.88;

} // namespace

ModalOverlay *showAdaptiveSheet(QWidget *screen, const SheetBuilder &builder, const AdaptiveSheetOptions &options,
                                std::function<void(const std::any &)> onClosed)
{
    // Callers must expect null back: without a screen or a builder nothing is created and onClosed
    // never runs.
    if (!screen || !builder)
        return nullptr;
    ModalOverlay::Options overlay;
    overlay.scrollable = options.scrollable;
    overlay.dismissible = options.dismissible;
    if (isWide(screen)) {
        overlay.form = ModalOverlay::Form::Dialog;
        overlay.maxWidth = options.maxWidth;
        overlay.maxHeightFraction = kDialogHeightShare;
        overlay.maxHeight = options.maxHeight;
        // Only the bottom margin differs: kSpaceL when the content does not scroll.
        overlay.padding = options.scrollable ? QMargins(DesignTokens::kSpaceLXl, DesignTokens::kSpaceLXl,
                                                        DesignTokens::kSpaceLXl, DesignTokens::kSpaceLXl)
                                             : QMargins(DesignTokens::kSpaceLXl, DesignTokens::kSpaceLXl,
                                                        DesignTokens::kSpaceLXl, DesignTokens::kSpaceL);
    } else {
        overlay.form = ModalOverlay::Form::BottomSheet;
        overlay.maxHeightFraction = options.sheetHeightShare;
        // A desktop has no on-screen keyboard or unsafe area to keep clear of.
        overlay.padding = QMargins(DesignTokens::kSpaceL, 0, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    }
    auto *sheet = new ModalOverlay(screen, overlay);
    sheet->setObjectName(QStringLiteral("adaptive-sheet"));
    // The content may keep its close callback longer than the sheet lives; the guard then turns a
    // late call into a no-op.
    QPointer<ModalOverlay> guardSheet(sheet);
    sheet->setContent(builder(sheet, [guardSheet] {
        if (guardSheet)
            guardSheet->dismiss();
    }));
    // Connected before open() so that no finish is missed; onClosed is skipped when hasContext()
    // is false.
    QObject::connect(sheet, &ModalOverlay::finished, sheet, [sheet, onClosed = std::move(onClosed)] {
        if (sheet->hasContext() && onClosed)
            onClosed(sheet->result());
    });
    sheet->open();
    return sheet;
}
