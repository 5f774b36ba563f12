#pragma once

// One way to open a secondary panel: a dialog on wide windows (at least 840
// logical pixels), a modal bottom sheet over the whole shell on narrow ones,
// with the same content either way. The call returns at once; onClosed runs
// when the panel closes, with the value it was closed with (empty when it was
// dismissed or closed by the close action), and only while screen exists.
//
//   showAdaptiveSheet(this, [](ModalOverlay *sheet, std::function<void()> close) {
//       auto *editor = new CellEditor(...);
//       QObject::connect(editor, &CellEditor::saved, sheet, [sheet](int id) { sheet->finish(id); });
//       QObject::connect(editor, &CellEditor::cancelled, sheet, close);
//       return editor;
//   }, {.maxWidth = 520}, [](const std::any &result) { if (auto id = sheetResult<int>(result)) ... });

#include "core/widgets/modal_overlay.h"

#include <any>
#include <functional>
#include <optional>

struct AdaptiveSheetOptions {
    int maxWidth = 600;    // of the dialog; a sheet takes the window's width
    bool scrollable = true;
    std::optional<int> maxHeight{}; // of the dialog, in pixels, below its share of the window
    qreal sheetHeightShare = 0.92;  // of the window's height, for the sheet
    // Escape and taps outside close it; off for a panel that only its own
    // button may close (closing it loses what it shows).
    bool dismissible = true;
};

// Builds the panel's content; close closes the panel without a value.
using SheetBuilder = std::function<QWidget *(ModalOverlay *sheet, std::function<void()> close)>;

ModalOverlay *showAdaptiveSheet(QWidget *screen, const SheetBuilder &builder, const AdaptiveSheetOptions &options = {},
                                std::function<void(const std::any &)> onClosed = {});

template<typename T>
[[nodiscard]] std::optional<T> sheetResult(const std::any &result)
{
    if (const T *value = std::any_cast<T>(&result))
        return *value;
    return std::nullopt;
}
