/*
 * Holds one fixed set of colours, filled by makeTodoColors and handed out by const reference.
 */
#include "core/theme/todo_colors.h"

namespace {

TodoColors makeTodoColors()
{
    TodoColors c;
    c.sickAccent = QColor(0xB4, 0x23, 0x18);
    c.sickTile = QColor(0xFE, 0xE4, 0xE2);
    c.swapAccent = QColor(0x16, 0x66, 0xC2);
    c.swapTile = QColor(0xE6, 0xF0, 0xFC);
    c.timeOffAccent = QColor(0x2F, 0x4A, 0x63);
    c.timeOffTile = QColor(0xEA, 0xF0, 0xF5);
    c.done = QColor(0x1B, 0x6A, 0x3C);
    return c;
}

} // namespace

const TodoColors &todoColors()
{
    // Initialised once, on the first call, even when threads race for it.
    static const TodoColors colors = makeTodoColors();
    return colors;
}
