#include "windows/common/labelledcombobox.h"

#include "windows/common/announcer.h"

namespace tunelet {

LabelledComboBox::LabelledComboBox(QWidget* parent) : QComboBox(parent) {
    // Only the user's choices: an item selected from code is the window's to tell.
    connect(this, &QComboBox::activated, this, [this] {
        if (announcer_ != nullptr && hasFocus()) {
            announcer_->say(currentText());
        }
    });
}

}  // namespace tunelet
