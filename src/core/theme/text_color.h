#pragma once

// The colour a widget writes its text in, through its palette: the window
// text, text and button text roles, in every state (what a style sheet's
// "color" sets). A label coloured this way needs no style sheet of its own.
// Its weight and pixel size go into its font the same way ("font-weight",
// "font-size").
//
//   setTextColor(caption, tokens.textSecondary());
//   setTextWeight(title, QFont::DemiBold);

class QColor;
class QWidget;

void setTextColor(QWidget *widget, const QColor &color);
void setTextWeight(QWidget *widget, int weight);
void setTextPixelSize(QWidget *widget, int pixelSize);
