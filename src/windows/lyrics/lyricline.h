#pragma once

#include "windows/common/statusbar.h"

namespace tunelet {

// The line of words being sung, its sung part marked as a selection is (the highlight behind it),
// wrapped within the widget. Plain text only. To screen readers a status line whose text is the
// line: a new line is heard as it comes, not each syllable.
class LyricLine : public StatusPanel {
    Q_OBJECT
  public:
    explicit LyricLine(QWidget* parent = nullptr);

    // Shows text with its first sungChars characters marked.
    void showLine(const QString& text, int sungChars);
    [[nodiscard]] int sungChars() const { return sungChars_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int sungChars_ = 0;
};

}  // namespace tunelet
