#pragma once

class QWidget;

namespace tunelet {

// Shows the widget's hint as the plain text it holds, within the screen: a hint that carries a
// file or folder name is never read as markup. The hint itself (toolTip()) stays as it was set.
void showToolTipAsPlainText(QWidget* widget);

}  // namespace tunelet
