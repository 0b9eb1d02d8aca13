#pragma once

#include <QLabel>

#include <array>

namespace tunelet {

// One panel of a status bar: to screen readers a status line, whose text changes they hear.
class StatusPanel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
};

// A status bar of fixed panels that only shows text: it never reacts to the mouse or keys.
class StatusBar : public QWidget {
    Q_OBJECT
  public:
    struct PanelSpec {
        int width;
        Qt::Alignment alignment;
    };
    static constexpr int kPanels = 3;

    StatusBar(const std::array<PanelSpec, kPanels>& panels, QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    [[nodiscard]] QString panelText(int panel) const;
    [[nodiscard]] QLabel* panel(int index) const { return labels_.at(static_cast<size_t>(index)); }

  signals:
    // Every text set, also an unchanged one, in order: a command's steps can be followed.
    void panelTextSet(int panel, const QString& text);

  private:
    std::array<QLabel*, kPanels> labels_{};
};

}  // namespace tunelet
