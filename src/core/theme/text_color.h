#pragma once

// The colour a widget writes its text in, through its palette: the window
// text, text and button text roles, in every state (what a style sheet's
// "color" sets). A label coloured this way needs no style sheet of its own.
//
//   setTextColor(caption, tokens.textSecondary());

class QColor;
class QWidget;

void setTextColor(QWidget *widget, const QColor &color);
