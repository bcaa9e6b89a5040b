#pragma once

#include <QString>

#include <functional>

class QWidget;

// Small pieces the windows of this folder share.
namespace contacts {

// Fixes a window's size (it has a single border and cannot be resized), given in twips.
void fixSize(QWidget* window, int widthTwips, int heightTwips);

} // namespace contacts
