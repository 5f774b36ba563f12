#include "features/admin/overview/todo_colors.h"

#include "core/theme/palette.h"

namespace {

TodoColors makeTodoColors()
{
    TodoColors c;
    c.sickAccent = QColor(palette::kCrimson);
    c.sickTile = QColor(palette::kCoralFill);
    c.swapAccent = QColor(palette::kBrandBlueDark);
    c.swapTile = QColor(palette::kPaleBlue);
    c.timeOffAccent = QColor(palette::kSteelInk);
    c.timeOffTile = QColor(palette::kMistBlue);
    c.done = QColor(palette::kDarkGreen);
    return c;
}

} // namespace

const TodoColors &todoColors()
{
    static const TodoColors colors = makeTodoColors();
    return colors;
}
